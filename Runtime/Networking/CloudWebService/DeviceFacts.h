#pragma once
// The device, build and graphics facts of the deviceInfo event, in the form the event carries,
// and the rules that turn the platform's answers into that form, and their gathering from the
// platform services, the screen, the graphics caps and what only the shell holds (the hooks the
// shell sets, since the shell sits above this area).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

namespace VexraEngine
{
namespace CloudWebService
{
struct DeviceFacts
{
    // The cheap part, hashed into "device_info_hash".
    core::string osVersion, appVersion, engineVersion;
    bool debugBuild = false;
    core::string vrDeviceName, vrDeviceModel;
    // The collect step.
    std::vector<core::string> vrDevices, buildTags;
    core::string make{"iPhonePlayer"}, model, deviceName, cpu;
    uint32_t cpuCount = 0, cpuFrequency = 0, ram = 0, vram = 0;
    core::string screen;
    uint32_t dpi = 0;
    core::string language;
    uint32_t sensors = 0, flags = 0;
    core::string appName, appInstallMode, appInstallStore, appBuildVersion;
    int32_t gfxDeviceId = 0, gfxVendorId = 0;
    core::string gfxName, gfxVendor, gfxVersion, gfxDriver;
    uint32_t gfxShader = 0, gfxApi = 0, gfxTex = 0, gfxRt = 0, gfxFlags = 0;
    int32_t maxTextureSize = 0;
    uint32_t copyTextureSupport = 0;
    int32_t maxCubemapSize = 0, renderTargetCount = 0;
};

// What only the shell knows of the device. A null member, or no hooks at all, gives an empty text
// or 0.
struct DeviceFactsHooks
{
    const char* (*osVersion)() = nullptr;
    const char* (*model)() = nullptr;
    const char* (*deviceName)() = nullptr;
    const char* (*cpu)() = nullptr;
    int32_t (*cpuCount)() = nullptr;
    int32_t (*ramMegabytes)() = nullptr;
    const char* (*deviceIdentifier)() = nullptr;  // the session header's "deviceid"
    bool (*gyroscopeAvailable)() = nullptr;       // the motion service reports a gyroscope
    bool (*compassAvailable)() = nullptr;         // compass heading data is available
};
// The shell's hooks (null: none); the caller keeps them alive. Main thread, at start-up.
void SetDeviceFactsHooks(const DeviceFactsHooks* hooks);

// What the player holds of the build and the VR device (the player sits above this area): the
// build settings' development flag, VR device list, build tags, version and GUID (32 lowercase
// hex digits), and the name and model of the VR device when one is active.
struct BuildFacts
{
    bool developmentBuild = false;
    std::vector<core::string> vrDevices, buildTags;
    core::string buildVersion, buildGuid;
    core::string vrDeviceName, vrDeviceModel;
};
// Fills out; false (out untouched) when there are no build settings.
using BuildFactsSource = bool (*)(BuildFacts& out);
// The player's source (null: none, as without build settings). Main thread, at start-up.
void SetBuildFactsSource(BuildFactsSource source);
// The build facts, all empty and false without build settings.
BuildFacts GetBuildFacts();
// The shell's device identifier; empty without one.
core::string GetDeviceIdentifier();

// The "sensors" bits: 1, 2 and 7 always; 0 with a gyroscope, 3 with a compass, 5 for a model
// text that begins with "iPhone" (4, the view's multi-touch, and 6 are not kept).
uint32_t SensorBits(bool gyroscope, bool compass, const core::string& model);

// Fills every fact this area can ask for: the shell's (above, the sensors included), the engine version, the build
// facts (debug flag, VR devices, build tags, build version, VR device), the application's
// ("app_ver", "app_name", install mode and store), "lang" (the language code), the screen, and
// the graphics caps and device; "cpu_freq" stays 0, as do the caps this engine does not keep
// (video memory, device and vendor ids, copy-texture support).
void GatherDeviceFacts(DeviceFacts& facts);

// "app_install_mode" of the platform's install kind: 1 "store", 2 "dev_release", 3 "adhoc",
// 4 "enterprise", 5 "editor", anything else empty; "app_install_store" is "Apple Store" for 1.
const char* InstallModeText(int32_t installKind);
const char* InstallStoreText(int32_t installKind);
// "gfx_ver": the version text without the driver text and the character before it, when the
// driver text is found at index 2 or later; else the version text unchanged.
core::string GraphicsVersionText(const core::string& version, const core::string& driver);
// "flags": bits 6, 11, 30 and 31 always; 24 and 25 from the two render-texture capabilities.
uint32_t DeviceFlagBits(bool renderTextureFormat1, bool renderTextureFormat3);
// "screen": "<width> x <height>".
core::string ScreenText(uint32_t width, uint32_t height);
}  // namespace CloudWebService
}  // namespace VexraEngine
