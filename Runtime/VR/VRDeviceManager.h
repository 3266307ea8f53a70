#pragma once
// Which VR device the player drives: plug-ins register descriptors (only names in the build's
// enabled list are kept, matched ASCII case-insensitively), and the manager turns the wanted names
// (the enabled list, with the "-vrmode a,b" argument's names in front) into at most one VRDevice,
// initialises it, swaps it when asked at the next frame start, and keeps each device's render
// scales across swaps. "None" is the no-device entry.
//
//     VRDeviceManager& manager = GetVRDeviceManager();
//     manager.SetEnabledDevices(buildSettings.GetEnabledVRDevices());
//     manager.OnGraphicsStartup();   // registers the built-in entries, makes the device uninitialised
//     manager.EnsureDevice();        // first scene load: initialise and enter VR mode
//     manager.FrameStart();          // every frame, early
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/VR/VRDeviceBlocks.h"

class VRDevice;

// The table plug-ins register their devices through (key halves below, in this order).
struct VRDeviceRegistrationInterface
{
    void (*registerDevice)(const VRDeviceDescriptor* descriptor);
    void (*requestEyeTextureRebuild)();
};
inline constexpr uint64_t kVRDeviceRegistrationKeyHigh = 0x3C1FEEFF22F14E65ull;
inline constexpr uint64_t kVRDeviceRegistrationKeyLow = 0x80CCBA4F19682DF3ull;
// Forwards to GetVRDeviceManager().
const VRDeviceRegistrationInterface& GetVRDeviceRegistrationInterface();

class VRDeviceManager
{
public:
    VRDeviceManager();
    ~VRDeviceManager();
    VRDeviceManager(const VRDeviceManager&) = delete;
    VRDeviceManager& operator=(const VRDeviceManager&) = delete;

    // The build's enabledVRDevices.
    void SetEnabledDevices(std::vector<std::string> names) { m_Enabled = std::move(names); }
    const std::vector<std::string>& GetEnabledDevices() const { return m_Enabled; }

    // Keeps a copy of the descriptor when its name is enabled, replacing one of the same name.
    void RegisterDevice(const VRDeviceDescriptor& descriptor);
    const VRDeviceDescriptor* FindDevice(const std::string& name) const;
    // The enabled list ("None" when empty), with the -vrmode names in front.
    std::vector<std::string> GetRequestedDevices() const;
    void RegisterBuiltInDevices();

    void LoadDevice(const std::vector<std::string>& names, bool initialise);
    void UnloadDevice();
    // Swap devices at the next frame start (refused when the current device cannot be unloaded).
    void RequestLoad(const std::vector<std::string>& names, bool enable);
    void EnsureDevice();
    // The first scene load: EnsureDevice, then the VR splash when the device needs one. True when
    // the splash took over the first scene's load (the player then neither loads it nor shows its
    // own splash).
    bool OnFirstSceneLoad();

    // Global events.
    void OnGraphicsStartup();
    void OnPlayerShutdown();
    void OnAudioConfigurationChanged();
    void FrameStart();

    bool IsLoadPending() const { return m_LoadPending; }
    bool IsInitialized() const { return m_Initialized; }
    // The current device's name, "None" without one.
    std::string GetCurrentDeviceName() const;
    // Whether the loaded device was asked to be enabled (false without one).
    bool GetEnabled() const;

private:
    bool EnableRule() const { return !(m_LoadPending && !m_EnableOnLoad); }
    void DestroyDevice();

    struct SavedScales
    {
        float renderScale;
        float viewportScale;
    };
    std::vector<std::string> m_Enabled;
    std::vector<std::unique_ptr<VRDeviceDescriptor>> m_Registry;
    // Replaced descriptors a live device may still point at.
    std::vector<std::unique_ptr<VRDeviceDescriptor>> m_Retired;
    std::vector<std::string> m_PendingNames;
    std::map<std::string, SavedScales> m_SavedScales;
    const VRDeviceDescriptor* m_Current = nullptr;
    std::unique_ptr<VRDevice> m_Device;
    bool m_LoadPending = false;
    bool m_EnableOnLoad = false;
    bool m_Initialized = false;
};

VRDeviceManager& GetVRDeviceManager();

// The process manager's handlers in the engine's global event arrays: graphics device ready
// (registry and the device made uninitialised), before the first scene load and the end of play
// (EnsureDevice), player quit (the device deactivated), audio configuration changed (its audio
// devices applied) and a single scene's awake (its tracked nodes reset). Registered once by the
// player's start-up; unregistering leaves the device as it is.
void RegisterVRDeviceManagerCallbacks();
void UnregisterVRDeviceManagerCallbacks();
