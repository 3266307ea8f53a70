/*
 * Gathers the client's identity through static methods; the only state held here is the
 * replaceable interface source. GetDeviceId asks its sources in a fixed order and stops at the
 * first that gives a non-empty text. One of them is GetNetworkAddress, which takes the first
 * interface that passes IsUsable. The version and hash methods stand apart and give a defined
 * result for null.
 */
#include "Game/Device/PlatformIdentity.h"

#include <utility>

#include "Game/Common/CryptoUtil.h"
#include "Game/Device/DevicePluginBinding.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Network.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
constexpr char kOsPrefix[] = "Linux ";
constexpr char kBuildText[] = "vexra-client-1";

// The runtime's network interfaces (NetworkInterface.GetAllNetworkInterfaces) with their
// hardware addresses.
std::vector<PlatformIdentity::Interface> SystemInterfaces()
{
    std::vector<PlatformIdentity::Interface> interfaces;
    // The entries are taken by non-const reference so that each address can be moved out of the
    // temporary list.
    for (cv::net::NetworkInterface& entry : cv::net::GetAllNetworkInterfaces())
        interfaces.push_back({std::move(entry.physicalAddress), entry.loopback});
    return interfaces;
}

PlatformIdentity::InterfaceSource g_InterfaceSource = nullptr;

// Loopback, an empty address and one whose bytes are all alike (all zero on loopback and on
// interfaces without hardware) say nothing of this device.
bool IsUsable(const PlatformIdentity::Interface& entry)
{
    if (entry.loopback || entry.hardwareAddress.empty())
        return false;
    // Looks for a byte that differs from the first. 00 00 00 00 00 00 has none and is refused; 02
    // 00 00 00 00 01 has one and passes.
    return entry.hardwareAddress.find_first_not_of(entry.hardwareAddress[0]) != std::string::npos;
}

cv::Str HexText(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The bytes are read as unsigned so that b >> 4 stays within 0 to 15 as an index. Each byte
    // gives two digits, 0x0A giving "0A".
    for (const unsigned char b : bytes)
        text.push_back(kDigits[b >> 4]), text.push_back(kDigits[b & 15]);
    return cv::Str(text.c_str());
}

cv::Str NewGuidText() { return System::Guid::NewGuid().ToString(); }
}  // namespace

void PlatformIdentity::SetInterfaceSource(InterfaceSource source) { g_InterfaceSource = source; }

cv::Str PlatformIdentity::GetNetworkAddress()
{
    for (const Interface& entry : (g_InterfaceSource != nullptr ? g_InterfaceSource : &SystemInterfaces)())
        if (IsUsable(entry))
            return HexText(entry.hardwareAddress);
    return CV_LIT(u"");
}

cv::Str PlatformIdentity::GetDeviceId()
{
    VEXRA_ASSERT_MAIN_THREAD();
    using VexraEngine::PlayerPrefs;
    const cv::Str idKey = CV_LIT(kDeviceIdKey), flagKey = CV_LIT(kGeneratedKey);
    // An absent flag counts as 0, so a found id on a fresh install causes no write below.
    const int32_t storedFlag = PlayerPrefs::GetString(flagKey, CV_LIT(u"0")) == "1" ? 1 : 0;
    cv::Str id = PlayerPrefs::GetString(idKey, CV_LIT(u""));
    // A stored id ends the search at once and leaves the flag as it is, which keeps the 1 of an id
    // generated on an earlier launch.
    if (!cv::Str::IsNullOrEmpty(id))
        return id;
    bool generated = false;
    id = DevicePluginBinding::GetDeviceId();
    // An id found here or in the plugin is not stored in the preferences, so the next call
    // searches again.
    if (cv::Str::IsNullOrEmpty(id))
        id = GetNetworkAddress();
    if (cv::Str::IsNullOrEmpty(id))
    {
        id = NewGuidText();
        PlayerPrefs::SetString(idKey, id);
        DevicePluginBinding::SetDeviceId(id);
        generated = true;
    }
    // Written only on a change: a stored 1 falls back to 0 when an id is now found rather than
    // generated.
    if ((generated ? 1 : 0) != storedFlag)
        PlayerPrefs::SetString(flagKey, generated ? CV_LIT(u"1") : CV_LIT(u"0"));
    return id;
}

void PlatformIdentity::NewDeviceId() { VexraEngine::PlayerPrefs::SetString(CV_LIT(kDeviceIdKey), NewGuidText()); }

cv::Str PlatformIdentity::BuildText() { return cv::Str(kBuildText); }

float PlatformIdentity::ParseOsMajorVersion(cv::Str osText)
{
    if (osText.IsNull())
        return 0;
    const std::u16string prefix(kOsPrefix, kOsPrefix + sizeof kOsPrefix - 1);
    std::u16string text(osText.Chars(), static_cast<size_t>(osText.Length()));
    // The search resumes where the prefix was cut out, so repeated prefixes go too. "Linux 11.4"
    // becomes "11.4".
    for (size_t at = text.find(prefix); at != std::u16string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    float major = 0;
    // Stops at the first character that is not a digit. The bound on major ends the loop on a very
    // long run of digits.
    for (size_t i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && major < 1e9f; ++i)
        major = major * 10 + static_cast<float>(text[i] - u'0');
    return major;
}

float PlatformIdentity::GetOsMajorVersion() { return ParseOsMajorVersion(VexraEngine::SystemInfo::get_operatingSystem()); }

cv::Str PlatformIdentity::HashText(cv::Str text) { return CryptoUtil::Md5HexOfText(text.IsNull() ? cv::Str(CV_LIT(u"")) : text); }
}  // namespace Game
