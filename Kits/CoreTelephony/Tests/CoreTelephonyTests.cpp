// The provider's country (none without a configured one) and the locale fallback's country from
// the environment's locale names, in their order of precedence.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Kits/CoreTelephony/TelephonyNetworkInfo.h"

TEST(CoreTelephony, TheCarrierCountryIsNoneUnlessConfigured)
{
    unsetenv("VEXRA_CARRIER_COUNTRY");
    EXPECT_FALSE(coretelephony::CarrierIsoCountryCode());
    setenv("VEXRA_CARRIER_COUNTRY", "fi", 1);
    EXPECT_EQ(coretelephony::CarrierIsoCountryCode(), "fi");
    // An override of none hides the variable, which still holds "fi"; the reset below lets it
    // through again.
    coretelephony::SetCarrierIsoCountryCode(std::nullopt);
    EXPECT_FALSE(coretelephony::CarrierIsoCountryCode());
    coretelephony::ResetCarrierIsoCountryCode();
    EXPECT_EQ(coretelephony::CarrierIsoCountryCode(), "fi");
    unsetenv("VEXRA_CARRIER_COUNTRY");
}

TEST(CoreTelephony, TheLocaleCountryFollowsTheEnvironmentsLocaleNames)
{
    // "en_.UTF-8" has an underscore but no text before the dot, and that empty country counts as
    // none. "ja_JP.eucJP@x" has both end marks, and the first one ends the country.
    const struct
    {
        const char* locale;
        const char* country;  // null: none
    } cases[] = {
        {"de_DE.UTF-8", "DE"}, {"pt_BR", "BR"},  {"sr_RS@latin", "RS"}, {"C", nullptr},
        {"POSIX", nullptr},    {"en", nullptr},  {"en_.UTF-8", nullptr}, {"ja_JP.eucJP@x", "JP"},
    };
    for (const auto& c : cases)
    {
        const std::optional<std::string> country = coretelephony::CountryOfLocale(c.locale);
        EXPECT_EQ(country.has_value(), c.country != nullptr) << c.locale;
        // A failed EXPECT does not stop the test, so country is tested again before it is
        // dereferenced.
        if (c.country != nullptr && country)
        {
            EXPECT_EQ(*country, c.country) << c.locale;
        }
    }
    // LC_ALL is asked first, so a value inherited from the outer environment would hide the two
    // names set below.
    unsetenv("LC_ALL");
    // Set but empty counts as not set, so the search goes on to LANG.
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(coretelephony::LocaleCountryCode(), "FR");
    setenv("LC_MESSAGES", "it_IT", 1);
    EXPECT_EQ(coretelephony::LocaleCountryCode(), "IT");
    // "C" is not empty and so wins; the answer is none although LC_MESSAGES still holds "it_IT".
    setenv("LC_ALL", "C", 1);
    EXPECT_FALSE(coretelephony::LocaleCountryCode());
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_FALSE(coretelephony::LocaleCountryCode());
}
