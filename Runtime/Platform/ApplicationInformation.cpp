/*
 * Answers questions about the running application and its device: its identifier and version, how
 * it was installed, the network it can reach, the system version and language, and whether the
 * screen may sleep. Most decisions sit in functions that take their input as arguments, and the
 * getters feed them the main bundle, the machine's interfaces or the preferred language. Install
 * mode, storyboard name and language are worked out once per process, while reachability and
 * screen sleep are asked anew on each call. The installer name depends on the install mode, which
 * in turn comes from the provisioning profile in the bundle.
 */
#include "Runtime/Platform/ApplicationInformation.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <iterator>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>

#include "Kits/UIKit/Application.h"
#include "Kits/UIKit/Bundle.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Platform/SystemInformation.h"

namespace
{
// An empty string means "not read yet", so a value that is missing from the bundle is looked up
// again on each call.
core::string s_BundleIdentifier, s_Version, s_Installer;
// Null selects the machine's own interfaces. Constant initialisation means that no later start-up
// code can overwrite a provider that was set early.
constinit NetworkInterfaceProvider s_InterfaceProvider = nullptr;

// Property lists may hold a switch as a boolean or as a number, and both count. A missing key or
// any other kind, such as the string "true", is false.
bool IsTrue(const uikit::PropertyValue* value)
{
    return value != nullptr && (value->GetKind() == uikit::PropertyValue::Kind::Boolean ||
                                value->GetKind() == uikit::PropertyValue::Kind::Integer) &&
           value->GetInteger() != 0;
}

// The system lists one entry per address, so an interface can appear several times. If the query
// fails the result is empty, which later reads as not reachable.
std::vector<NetworkInterface> MachineInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return interfaces;
    for (struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        NetworkInterface item;
        // The name must not point into the system's list, which is freed before the vector is
        // returned.
        item.name = core::string(entry->ifa_name != nullptr ? entry->ifa_name : "");
        // Up means switched on and also running: an interface that is enabled but has no link does
        // not count.
        item.up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry may have no address at all, and link-layer entries have one that is not IPv4 or
        // IPv6. Neither can carry internet traffic by itself.
        item.hasAddress = entry->ifa_addr != nullptr &&
                          (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        interfaces.push_back(item);
    }
    ::freeifaddrs(list);
    return interfaces;
}

// Matches by prefix because the system numbers its interfaces: "pdp_ip0" is a carrier name, while
// "en0" is not and counts as local.
bool IsCarrierName(const core::string& name)
{
    static const char* const kPrefixes[] = {"wwan", "rmnet", "ppp", "ccmni", "pdp_ip"};
    for (const char* prefix : kPrefixes)
        if (std::strncmp(name.c_str(), prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}
}  // namespace

core::string GetBundleIdentifier()
{
    if (s_BundleIdentifier.empty())
        s_BundleIdentifier = core::string(uikit::Bundle::Main().GetInfoString("CFBundleIdentifier", "").c_str());
    return s_BundleIdentifier;
}

// The public version string is preferred and the build version is the fallback. With neither
// present the result is empty.
core::string ApplicationVersionOf(const uikit::Bundle& bundle)
{
    std::string version = bundle.GetInfoString("CFBundleShortVersionString", "");
    if (version.empty())
        version = bundle.GetInfoString("CFBundleVersion", "");
    return core::string(version.c_str());
}

core::string GetApplicationVersion()
{
    if (s_Version.empty())
        s_Version = ApplicationVersionOf(uikit::Bundle::Main());
    return s_Version;
}

// Only a store install gets a name. For the other modes the string stays empty.
core::string GetInstallerName()
{
    if (s_Installer.empty() && GetInstallMode() == kInstallModeStore)
        s_Installer = core::string("Apple Store");
    return s_Installer;
}

// Decides from the embedded provisioning profile. A missing, unreadable or incomplete profile
// means a store install, so each early exit gives that answer.
int32_t InstallModeForBundle(const char* bundlePath)
{
    if (bundlePath == nullptr)
        return kInstallModeStore;
    const core::string path = AppendPathName(core::string(bundlePath), core::string("embedded.mobileprovision"));
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
        return kInstallModeStore;
    // The profile is a signed container with the property list inside as text: cut out
    // "<plist" ... "</plist>" (the bytes are read as Latin-1, so any byte is kept as it is).
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The tag is searched without its closing bracket because attributes follow the name. The end
    // is searched from there on, so an earlier match cannot give a negative length.
    const size_t begin = bytes.find("<plist");
    if (begin == std::string::npos)
        return kInstallModeStore;
    const size_t end = bytes.find("</plist>", begin);
    if (end == std::string::npos)
        return kInstallModeStore;
    // The cut stops before the closing tag, so the tag is put back to keep the text well formed.
    const std::string text = bytes.substr(begin, end - begin) + "</plist>";
    uikit::PropertyValue profile;
    std::string error;
    if (!uikit::DecodePropertyList(text, profile, error) || profile.GetKind() != uikit::PropertyValue::Kind::Dictionary)
        return kInstallModeStore;
    // This comes before the device list: a profile valid for all devices is an enterprise one
    // whatever else it holds.
    if (IsTrue(profile.Find("ProvisionsAllDevices")))
        return kInstallModeEnterprise;
    const uikit::PropertyValue* devices = profile.Find("ProvisionedDevices");
    if (devices != nullptr && devices->GetKind() == uikit::PropertyValue::Kind::Array && !devices->GetArray().empty())
    {
        // With a list of devices, the debugging entitlement separates development from ad hoc. A
        // missing entitlement counts as false and gives ad hoc.
        const uikit::PropertyValue* entitlements = profile.Find("Entitlements");
        const bool debuggable = entitlements != nullptr && IsTrue(entitlements->Find("get-task-allow"));
        return debuggable ? kInstallModeDevelopment : kInstallModeAdHoc;
    }
    return kInstallModeStore;
}

int32_t GetInstallMode()
{
    static std::once_flag s_Once;
    static int32_t s_Mode = 0;
    std::call_once(s_Once, [] {
        // The fallback path is used when the bundle has none. A null from it is accepted by
        // InstallModeForBundle and gives the store mode.
        const std::string& bundle = uikit::Bundle::Main().GetPath();
        s_Mode = InstallModeForBundle(bundle.empty() ? IOSGetBundlePath() : bundle.c_str());
    });
    return s_Mode;
}

// Null means that the key is missing or is not a string. Otherwise the pointer stays valid, so
// callers may keep it and must not free it.
const char* GetLaunchStoryboardName()
{
    static std::once_flag s_Once;
    static std::string* s_Name = nullptr;  // kept for the life of the process
    std::call_once(s_Once, [] {
        const uikit::PropertyValue* value = uikit::Bundle::Main().GetInfoDictionary().Find("UILaunchStoryboardName");
        if (value != nullptr && value->GetKind() == uikit::PropertyValue::Kind::String)
            s_Name = new std::string(value->GetString());
    });
    return s_Name != nullptr ? s_Name->c_str() : nullptr;
}

// A local network wins over a carrier one: with "en0" and "pdp_ip0" both usable the answer is
// local. Interfaces that are down, loopback or without an address are ignored.
int32_t ReachabilityForInterfaces(const std::vector<NetworkInterface>& interfaces)
{
    bool carrier = false, local = false;
    for (const NetworkInterface& item : interfaces)
    {
        if (!item.up || item.loopback || !item.hasAddress)
            continue;
        (IsCarrierName(item.name) ? carrier : local) = true;
    }
    if (local)
        return kReachableViaLocalAreaNetwork;
    return carrier ? kReachableViaCarrierDataNetwork : kNotReachable;
}

void SetNetworkInterfaceProvider(NetworkInterfaceProvider provider) { s_InterfaceProvider = provider; }

int32_t GetInternetReachability()
{
    return ReachabilityForInterfaces(s_InterfaceProvider != nullptr ? s_InterfaceProvider() : MachineInterfaces());
}

// True when system is equal to or newer than version. "10.2" is at least "9.3" because 10 and 9
// are compared as numbers. "13.0" is at least "13", but "13" is not at least "13.0", since text is
// left over in the second one.
bool IsVersionAtLeast(const char* system, const char* version)
{
    if (system == nullptr || version == nullptr)
        return false;
    // Numeric comparison: runs of digits compare by value, other characters by byte.
    const char* a = system;
    const char* b = version;
    while (*a != 0 && *b != 0)
    {
        if (*a >= '0' && *a <= '9' && *b >= '0' && *b <= '9')
        {
            // Leading zeros are skipped so that the lengths below can be compared: "05" equals
            // "5", and a run of zeros has length 0, below any other number.
            while (*a == '0')
                ++a;
            while (*b == '0')
                ++b;
            const char* startA = a;
            const char* startB = b;
            while (*a >= '0' && *a <= '9')
                ++a;
            while (*b >= '0' && *b <= '9')
                ++b;
            const ptrdiff_t lengthA = a - startA, lengthB = b - startB;
            // Without leading zeros the longer run is the larger number. Nothing is converted to
            // an integer, so long runs cannot overflow.
            if (lengthA != lengthB)
                return lengthA > lengthB;
            const int order = std::strncmp(startA, startB, static_cast<size_t>(lengthA));
            if (order != 0)
                return order > 0;
            // Both pointers already stand behind their runs, so the single-character step below
            // must not be made.
            continue;
        }
        if (*a != *b)
            return static_cast<unsigned char>(*a) > static_cast<unsigned char>(*b);
        ++a;
        ++b;
    }
    return *b == 0;
}

bool IsSystemVersionAtLeast(const char* version) { return IsVersionAtLeast(uikit::kPlatformInterfaceVersion, version); }

// Gives 42 for a null, empty or unknown code. The longer Chinese prefixes are tried first, as the
// plain "zh" row would otherwise catch them and return 6 for "zh-Hans" instead of 40.
int32_t SystemLanguageForCode(const char* code)
{
    if (code == nullptr || code[0] == 0)
        return 42;
    static const struct { const char* prefix; int32_t language; } kPrefixes[] = {
        {"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    for (const auto& row : kPrefixes)
        if (std::strncmp(code, row.prefix, std::strlen(row.prefix)) == 0)
            return row.language;
    static const struct { char code[3]; int32_t language; } kCodes[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};
    // Only two letters are compared, so a region does not matter: "en-GB" gives 10 and "pt-BR"
    // gives 28.
    for (const auto& row : kCodes)
        if (std::strncmp(code, row.code, 2) == 0)
            return row.language;
    return 42;
}

// The language is fixed at the first call, so a later change of the preference is not seen.
int32_t GetSystemLanguage()
{
    static std::once_flag s_Once;
    static int32_t s_Language = 42;
    std::call_once(s_Once, [] { s_Language = SystemLanguageForCode(GetPreferredLanguageCode().c_str()); });
    return s_Language;
}

// The system's flag has the opposite sense: a disabled idle timer means that the screen stays on.
// Without a running application sleep counts as allowed.
bool IsScreenSleepAllowed()
{
    return !uikit::PlatformApplication::IsRunning() || !uikit::PlatformApplication::Get().IsIdleTimerDisabled();
}

void SetScreenSleepAllowed(bool allowed)
{
    // Before the application runs the request is dropped, not remembered, so it must be made again
    // afterwards.
    if (uikit::PlatformApplication::IsRunning())
        uikit::PlatformApplication::Get().SetIdleTimerDisabled(!allowed);
}
