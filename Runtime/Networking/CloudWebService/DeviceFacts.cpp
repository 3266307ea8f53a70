/*
 * Turns what the shell, the player, the application, the screen and the graphics caps report into
 * the plain values of a DeviceFacts. GatherDeviceFacts drives it: it asks each source in turn and
 * passes the raw answers through the small rule functions, which depend on their arguments alone.
 * Two file-wide pointers, the shell's hooks and the player's build source, are read without a
 * lock, so both have to be set before anything gathers facts. Either may stay null, and its facts
 * then come out empty, false or 0.
 */
#include "Runtime/Networking/CloudWebService/DeviceFacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Platform/ApplicationInformation.h"
#include "Runtime/Platform/PlatformIdentity.h"
#include "Runtime/Textures/ScreenManager.h"

namespace VexraEngine
{
namespace CloudWebService
{
const char* InstallModeText(int32_t installKind)
{
    switch (installKind)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        default: return "";
    }
}

const char* InstallStoreText(int32_t installKind) { return installKind == 1 ? "Apple Store" : ""; }

// Cuts the driver text and the one character before it out of the version. With version "ES 3.0 D7
// x" and driver "D7" the match is at 7, so the first 6 characters and everything from index 9 are
// joined to "ES 3.0 x".
core::string GraphicsVersionText(const core::string& version, const core::string& driver)
{
    if (driver.empty())
        return version;
    const std::string_view text(version.data(), version.size());
    const size_t at = text.find(std::string_view(driver.data(), driver.size()));
    // Besides the no-match case this keeps at - 1 below from wrapping around when the driver text
    // stands at index 0.
    if (at == std::string_view::npos || at < 2)
        return version;
    core::string out(MemLabel::CloudService);
    out.append(version.data(), at - 1);
    out.append(version.data() + at + driver.size(), version.size() - at - driver.size());
    return out;
}

uint32_t DeviceFlagBits(bool renderTextureFormat1, bool renderTextureFormat3)
{
    // The fixed bits give 0xC0000840, and both capabilities together raise it to 0xC3000840. The
    // literals are unsigned because bit 31 does not fit a signed int.
    uint32_t flags = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
    if (renderTextureFormat1)
        flags |= 1u << 24;
    if (renderTextureFormat3)
        flags |= 1u << 25;
    return flags;
}

core::string ScreenText(uint32_t width, uint32_t height) { return Format("%u x %u", width, height); }
}  // namespace CloudWebService
}  // namespace VexraEngine

namespace VexraEngine
{
namespace CloudWebService
{
namespace
{
const DeviceFactsHooks* g_DeviceFactsHooks = nullptr;

// A missing hook and a hook that answers null both end as "", so the string is never built from a
// null pointer.
core::string HookText(const char* (*hook)())
{
    const char* text = hook != nullptr ? hook() : nullptr;
    return core::string(text != nullptr ? text : "");
}

uint32_t HookCount(int32_t (*hook)())
{
    const int32_t value = hook != nullptr ? hook() : 0;
    // A negative answer becomes 0 here; cast directly, -1 would turn into 4294967295.
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}
}  // namespace

void SetDeviceFactsHooks(const DeviceFactsHooks* hooks) { g_DeviceFactsHooks = hooks; }

namespace
{
BuildFactsSource g_BuildFactsSource = nullptr;
}

void SetBuildFactsSource(BuildFactsSource source) { g_BuildFactsSource = source; }

BuildFacts GetBuildFacts()
{
    BuildFacts facts;
    // A source that returns false may have written some fields already, so the facts are reset to
    // their defaults instead of being returned half filled.
    if (g_BuildFactsSource != nullptr && !g_BuildFactsSource(facts))
        facts = BuildFacts();
    return facts;
}

core::string GetDeviceIdentifier()
{
    return g_DeviceFactsHooks != nullptr ? HookText(g_DeviceFactsHooks->deviceIdentifier) : core::string();
}

uint32_t SensorBits(bool gyroscope, bool compass, const core::string& model)
{
    // The fixed bits make 134; a gyroscope, a compass and an "iPhone" model add 1, 8 and 32,
    // giving 175.
    uint32_t bits = (1u << 1) | (1u << 2) | (1u << 7);
    if (gyroscope)
        bits |= 1u << 0;
    if (compass)
        bits |= 1u << 3;
    // The size test comes first so that memcmp never reads past a shorter model text. The
    // comparison is case-sensitive.
    if (model.size() >= 6 && std::memcmp(model.data(), "iPhone", 6) == 0)
        bits |= 1u << 5;
    return bits;
}

// Fields not assigned here, such as vram, gfxTex and copyTextureSupport, keep what the caller's
// struct held, so pass a fresh DeviceFacts to get 0 for them.
void GatherDeviceFacts(DeviceFacts& facts)
{
    // With no hooks set, this instance, whose members are all null, stands in, so the lines below
    // need no separate null test for the table itself.
    static const DeviceFactsHooks kNone;
    const DeviceFactsHooks& shell = g_DeviceFactsHooks != nullptr ? *g_DeviceFactsHooks : kNone;
    facts.osVersion = HookText(shell.osVersion);
    facts.model = HookText(shell.model);
    facts.deviceName = HookText(shell.deviceName);
    facts.cpu = HookText(shell.cpu);
    facts.cpuCount = HookCount(shell.cpuCount);
    facts.ram = HookCount(shell.ramMegabytes);
    facts.cpuFrequency = 0;
    // Needs facts.model, which is why the model is fetched above.
    facts.sensors = SensorBits(shell.gyroscopeAvailable != nullptr && shell.gyroscopeAvailable(),
                               shell.compassAvailable != nullptr && shell.compassAvailable(), facts.model);

    facts.engineVersion = GetEngineVersionString();
    BuildFacts build = GetBuildFacts();
    facts.debugBuild = build.developmentBuild;
    facts.vrDevices = std::move(build.vrDevices);
    facts.buildTags = std::move(build.buildTags);
    facts.appBuildVersion = build.buildVersion;
    facts.vrDeviceName = build.vrDeviceName;
    facts.vrDeviceModel = build.vrDeviceModel;

    facts.make = "iPhonePlayer";
    facts.appVersion = GetApplicationVersion();
    facts.appName = GetBundleIdentifier();
    const int32_t installKind = GetInstallMode();
    facts.appInstallMode = InstallModeText(installKind);
    facts.appInstallStore = InstallStoreText(installKind);
    facts.language = GetSystemLanguageCode(GetSystemLanguage());

    const ScreenManager& screen = GetScreenManager();
    // Clamped before the cast, or a negative size would be printed as a huge unsigned number.
    facts.screen = ScreenText(static_cast<uint32_t>(std::max(screen.GetWidth(), 0)),
                              static_cast<uint32_t>(std::max(screen.GetHeight(), 0)));
    const float dpi = screen.GetDPI();
    // Converting NaN, infinity or a negative value to unsigned is undefined, so those give 0; a
    // fraction is cut off, 326.7 becoming 326.
    facts.dpi = std::isfinite(dpi) && dpi > 0.0f ? static_cast<uint32_t>(dpi) : 0;

    const GraphicsCaps& caps = GetGraphicsCaps();
    facts.gfxName = caps.rendererString;
    facts.gfxVendor = caps.vendorString;
    facts.gfxDriver = caps.driverVersionString;
    facts.gfxVersion = GraphicsVersionText(caps.deviceVersionString, caps.driverVersionString);
    facts.gfxShader = static_cast<uint32_t>(std::max(caps.graphicsShaderLevel, 0));
    // The device is asked for its renderer type only once one exists; until then the value is 0.
    facts.gfxApi = IsGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRendererType()) : 0;
    facts.maxTextureSize = caps.maxTextureSize;
    facts.maxCubemapSize = caps.maxCubeMapSize;
    facts.renderTargetCount = caps.maxRenderTargets;
    facts.flags = DeviceFlagBits(caps.supportsRenderTextureFormat[1], caps.supportsRenderTextureFormat[3]);
}
}  // namespace CloudWebService
}  // namespace VexraEngine
