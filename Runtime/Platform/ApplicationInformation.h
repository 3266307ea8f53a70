#pragma once
// Questions about the application package and the device: the bundle's identifier and version
// (its "Info.plist"), the install mode (its "embedded.mobileprovision"), the launch storyboard,
// internet reachability, the system version and language.
//
// Usage: the shell sets uikit::Bundle::Main() at launch; scripts and the analytics module then
// ask GetBundleIdentifier(), GetInstallMode() ... from the main thread. The install mode is
// computed once under std::call_once and may be asked from any thread; the strings are kept once
// they are non-empty. Each cached query has a pure form for callers (and tests) with their own input.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

namespace uikit { class Bundle; }

enum InstallMode : int32_t
{
    kInstallModeStore = 1,
    kInstallModeDevelopment = 2,
    kInstallModeAdHoc = 3,
    kInstallModeEnterprise = 4,
};

core::string GetBundleIdentifier();
// "CFBundleShortVersionString", else "CFBundleVersion".
core::string GetApplicationVersion();
core::string ApplicationVersionOf(const uikit::Bundle& bundle);
// "Apple Store" in the store mode, else empty.
core::string GetInstallerName();
int32_t GetInstallMode();
// The mode of a bundle folder: 1 without "embedded.mobileprovision" or a readable profile in it.
int32_t InstallModeForBundle(const char* bundlePath);
// "UILaunchStoryboardName" of the main bundle, read once; null when absent.
const char* GetLaunchStoryboardName();

// 0 not reachable, 1 through the carrier network, 2 through a local network.
enum InternetReachability : int32_t
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2,
};
// A network interface as reachability sees it.
struct NetworkInterface
{
    core::string name;
    bool up = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};
// Interfaces up with an address and not loopback make the network reachable; one whose name
// says it is a cellular modem ("wwan", "rmnet", "ppp" ...) counts as the carrier network unless
// a local one is also up.
int32_t ReachabilityForInterfaces(const std::vector<NetworkInterface>& interfaces);
// The machine's interfaces (getifaddrs), or what the override answers.
using NetworkInterfaceProvider = std::vector<NetworkInterface> (*)();
void SetNetworkInterfaceProvider(NetworkInterfaceProvider provider);  // null: the machine's list
int32_t GetInternetReachability();

// Numeric comparison of dotted versions ("10.3" >= "9.0"): true unless `system` sorts before `version`.
bool IsVersionAtLeast(const char* system, const char* version);
bool IsSystemVersionAtLeast(const char* version);

// The engine's language number of a language code ("zh-Hant-HK" 41, "pt-BR" 28); 42 unknown or null.
int32_t SystemLanguageForCode(const char* code);
// For the preferred language of the user defaults, read once.
int32_t GetSystemLanguage();

// The negation of the application's idle-timer setting (true when no application runs).
bool IsScreenSleepAllowed();
void SetScreenSleepAllowed(bool allowed);
