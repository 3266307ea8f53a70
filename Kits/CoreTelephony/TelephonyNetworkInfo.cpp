/*
 * Answers the carrier's country from an in-process override or an environment variable, and the
 * locale's country by cutting it out of a locale name. The override is a flag and a value that
 * change together under one mutex. The environment is read again on each call that needs it, so no
 * answer is cached.
 */
#include "Kits/CoreTelephony/TelephonyNetworkInfo.h"

#include <cstdlib>
#include <mutex>

namespace coretelephony
{
namespace
{
std::mutex g_Mutex;
// Kept apart from g_Code because the override itself may be none: true with an empty g_Code means
// no provider, not "ask the environment".
bool g_Overridden = false;
std::optional<std::string> g_Code;
}  // namespace

std::optional<std::string> CarrierIsoCountryCode()
{
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        if (g_Overridden)
            return g_Code;
    }
    const char* configured = std::getenv("VEXRA_CARRIER_COUNTRY");
    if (configured == nullptr)
        return std::nullopt;
    // A variable that is set but empty gives an empty string, not none.
    return std::string(configured);
}

void SetCarrierIsoCountryCode(std::optional<std::string> code)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Overridden = true;
    g_Code = std::move(code);
}

void ResetCarrierIsoCountryCode()
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Overridden = false;
    g_Code.reset();
}

std::optional<std::string> CountryOfLocale(const std::string& locale)
{
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos)
        return std::nullopt;
    // For "sr_RS@latin" the underscore is at 2 and the end at 5, so 5 - 2 - 1 = 2 characters are
    // taken from 3: "RS".
    const size_t end = locale.find_first_of(".@", underscore + 1);
    std::string country = locale.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
    if (country.empty())
        return std::nullopt;
    return country;
}

std::optional<std::string> LocaleCountryCode()
{
    // The first non-empty variable decides, even when its value names no country.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return CountryOfLocale(value);
    return std::nullopt;
}
}  // namespace coretelephony
