/*
 * Turns device names into one live VRDevice and drives it through start-up, scene loads, frames
 * and quit; the free functions at the top forward global events and plug-in calls to the single
 * manager. Graphics start-up fills the registry and makes a device without initialising it,
 * EnsureDevice initialises it or moves on to the next name, and FrameStart carries out swaps that
 * RequestLoad only recorded. The enabled list must be set before any registration, because
 * RegisterDevice drops names that are not in it. The device is published through SetVRDevice, so
 * creating and destroying it has to keep that pointer in step.
 */
#include "Runtime/VR/VRDeviceManager.h"

#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/VR/CardboardDevice.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/VRTrackedNodes.h"

namespace
{
void RegisterThroughInterface(const VRDeviceDescriptor* descriptor)
{
    if (descriptor != nullptr)
        GetVRDeviceManager().RegisterDevice(*descriptor);
}

void OnGraphicsDeviceReady()
{
    GetVRDeviceManager().OnGraphicsStartup();
}

void OnFirstSceneLoadOrPlayEnd()
{
    GetVRDeviceManager().EnsureDevice();
}

void OnPlayerQuit()
{
    GetVRDeviceManager().OnPlayerShutdown();
}

void OnAudioConfigurationChanged()
{
    GetVRDeviceManager().OnAudioConfigurationChanged();
}

void OnBeforeSceneAwake(int32_t, AwakeFromLoadQueue&, int32_t loadMode)
{
    // Loads with a non-zero mode keep the tracked nodes as they are.
    if (loadMode != 0)
        return;
    if (VRDevice* device = GetVRDevice(); device != nullptr && device->GetTrackedNodes() != nullptr)
        device->GetTrackedNodes()->ResetNodes();
}

void RequestRebuildThroughInterface()
{
    if (VRDevice* device = GetVRDevice())
        device->RequestEyeTextureRebuild();
}
}  // namespace

const VRDeviceRegistrationInterface& GetVRDeviceRegistrationInterface()
{
    static const VRDeviceRegistrationInterface kInterface = {RegisterThroughInterface,
                                                             RequestRebuildThroughInterface};
    return kInterface;
}

VRDeviceManager& GetVRDeviceManager()
{
    static VRDeviceManager manager;
    return manager;
}

VRDeviceManager::VRDeviceManager() = default;

VRDeviceManager::~VRDeviceManager()
{
    // Runs at process exit for the static manager, so a device still loaded then is shut down
    // here.
    UnloadDevice();
}

// With an empty enabled list nothing is kept, not even the built-in "None"; LoadDevice then finds
// no descriptor and the current name still reads "None", because m_Current is null.
void VRDeviceManager::RegisterDevice(const VRDeviceDescriptor& descriptor)
{
    bool enabled = false;
    for (const std::string& name : m_Enabled)
        enabled = enabled || VRNameEquals(descriptor.deviceName, name);
    if (!enabled)
        return;
    const std::string name = VRBoundedName(descriptor.deviceName);
    for (auto it = m_Registry.begin(); it != m_Registry.end(); ++it)
    {
        if (VRNameEquals((*it)->deviceName, name))
        {
            // Moving the unique_ptr leaves the old descriptor at its address, so m_Current and a
            // live device can go on using it. Freeing it here would leave them dangling.
            m_Retired.push_back(std::move(*it));
            m_Registry.erase(it);
            break;
        }
    }
    m_Registry.push_back(std::make_unique<VRDeviceDescriptor>(descriptor));
}

const VRDeviceDescriptor* VRDeviceManager::FindDevice(const std::string& name) const
{
    for (const auto& descriptor : m_Registry)
        if (VRNameEquals(descriptor->deviceName, name))
            return descriptor.get();
    return nullptr;
}

std::vector<std::string> VRDeviceManager::GetRequestedDevices() const
{
    // An empty enabled list returns before the argument is read, so -vrmode cannot bring in a
    // device for a build that enables none.
    std::vector<std::string> list = m_Enabled;
    if (list.empty())
        return {"None"};
    const char* value = GetFirstValueForARGV("vrmode");
    if (value == nullptr || *value == '\0')
        return list;
    std::vector<std::string> front;
    const std::string text = value;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without a further comma, find gives npos and min turns it into the text's end. For "a,b"
        // the pieces are [0,1) and [2,3), then start becomes 4, past the size of 3, and the loop
        // ends. Empty pieces, as in "a,,b" or after a trailing comma, are dropped.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, comma - start);
        if (!piece.empty())
        {
            front.push_back(piece);
            if (FindDevice(piece) == nullptr)
                ReportMessage(Format("[VRDevice] The device %s given with -vrmode is not available; it is skipped.",
                                     piece.c_str())
                                  .c_str(),
                              0, "", 0, kLogModeWarning, 0);
        }
        start = comma + 1;
    }
    // Duplicates and unavailable names stay in the list: enabled {A, B} with "-vrmode B,C" gives
    // {B, C, A, B}. LoadDevice passes over names it cannot find.
    list.insert(list.begin(), front.begin(), front.end());
    return list;
}

void VRDeviceManager::RegisterBuiltInDevices()
{
    // Both built-in entries go through the same enabled filter as plug-ins.
    RegisterDevice(MakeCardboardDescriptor());
    VRDeviceDescriptor none{};
    VRSetName(none.deviceName, "None");
    VRSetName(none.productName, "None");
    RegisterDevice(none);
}

void VRDeviceManager::DestroyDevice()
{
    if (!m_Device)
        return;
    // Shutdown runs while the device is still published, and the global pointer is cleared before
    // the object is freed so that it never dangles. The scales are not saved here; UnloadDevice
    // does that first, while LoadDevice calls this directly to discard a candidate that failed to
    // initialise.
    m_Device->Shutdown();
    SetVRDevice(nullptr);
    m_Device.reset();
}

void VRDeviceManager::LoadDevice(const std::vector<std::string>& names, bool initialise)
{
    // Unloading first stores the old device's scales, so reloading the same device finds them
    // again below.
    UnloadDevice();
    const SavedScales* saved = nullptr;
    for (const std::string& name : names)
    {
        const VRDeviceDescriptor* descriptor = FindDevice(name);
        if (descriptor == nullptr)
            continue;
        // "None" ends the search successfully without a VRDevice, so names after it are not tried.
        if (VRNameEquals(descriptor->deviceName, "None"))
        {
            m_Current = descriptor;
            m_Initialized = false;
            m_LoadPending = false;
            return;
        }
        const auto found = m_SavedScales.find(VRBoundedName(descriptor->deviceName));
        // Set anew for each candidate, so the scales of one that failed are not applied to the
        // next.
        saved = found != m_SavedScales.end() ? &found->second : nullptr;
        m_Device = std::make_unique<VRDevice>(*descriptor);
        SetVRDevice(m_Device.get());
        // Without initialise the first registered name wins untested; EnsureDevice does the
        // initialising later.
        if (!initialise || m_Device->Initialize(EnableRule()))
            break;
        DestroyDevice();
    }
    if (!m_Device)
        return;
    m_Current = &m_Device->GetDescriptor();
    m_Initialized = initialise;
    // Cleared only after Initialize, because EnableRule reads it: a pending request with enable
    // false must pass false, and clearing the flag earlier would turn that into true.
    m_LoadPending = false;
    if (saved != nullptr)
    {
        m_Device->SetRenderScale(saved->renderScale);
        m_Device->SetRenderViewportScale(saved->viewportScale);
    }
    if (initialise)
        PrintConsole("[VRDevice] Successfully created device %s.\n", m_Device->GetDeviceName().c_str());
}

void VRDeviceManager::UnloadDevice()
{
    // Reset even without a device, since "None" sets m_Current while m_Device stays null.
    m_Current = nullptr;
    m_Initialized = false;
    if (!m_Device)
        return;
    m_SavedScales[m_Device->GetDeviceName()] = {m_Device->GetRenderScale(), m_Device->GetRenderViewportScale()};
    DestroyDevice();
}

void VRDeviceManager::RequestLoad(const std::vector<std::string>& names, bool enable)
{
    if (m_Device && m_Device->GetState().cannotUnload != 0)
    {
        // The request may name no device at all.
        const std::string requested = names.empty() ? std::string("None") : names.front();
        ReportMessage(Format("VRDevice %s cannot be unloaded on this platform. Requested VRDevice %s will not be "
                             "loaded.",
                             m_Device->GetDeviceName().c_str(), requested.c_str())
                          .c_str(),
                      0, "", 0, kLogModeWarning, 0);
        return;
    }
    // Only recorded here; FrameStart does the swap. A second request before then replaces the
    // names and the enable choice of the first.
    m_LoadPending = true;
    if (names != m_PendingNames)
        m_PendingNames = names;
    m_EnableOnLoad = enable;
}

void VRDeviceManager::EnsureDevice()
{
    const std::vector<std::string> requested = GetRequestedDevices();
    // Only the first requested name is compared. On a mismatch the unload also clears
    // m_Initialized, which leads into the load below.
    if (m_Device && !requested.empty() && !VREqualsIgnoringCase(m_Device->GetDeviceName(), requested.front()))
        UnloadDevice();
    if (!m_Initialized)
    {
        if (m_Device)
            m_Initialized = m_Device->Initialize(EnableRule());
        // A device made at start-up that cannot initialise is dropped for the next name, as a
        // load does; kept, it would stand uninitialised in place of the devices after it.
        if (!m_Initialized)
            LoadDevice(requested, true);
    }
    if (m_Device)
        m_Device->EnterVRMode();
}

void VRDeviceManager::OnGraphicsStartup()
{
    // Must come before the load, which finds devices only in the registry.
    RegisterBuiltInDevices();
    LoadDevice(GetRequestedDevices(), false);
}

void VRDeviceManager::OnPlayerShutdown()
{
    if (m_Device)
        m_Device->Deactivate();
}

void VRDeviceManager::OnAudioConfigurationChanged()
{
    if (m_Device)
        m_Device->ApplyAudioDevices();
}

void VRDeviceManager::FrameStart()
{
    if (m_Device)
    {
        const VRDeviceState& state = m_Device->GetState();
        // A quit request from an active device takes the place of this frame's pause update.
        if (m_Device->IsActive() && state.quitRequested != nullptr && state.quitRequested())
        {
            InputManagerServices::SetQuitRequested();
        }
        else
            m_Device->UpdateDevicePause();
    }
    if (m_Device)
    {
        m_Device->UpdatePresence();
        // Checked before the pending load below, so an accepted reload happens in this same frame.
        if (m_Device->TakeReloadRequest())
        {
            // Present again after a loss: load this device once more by name.
            const bool enable = m_Device->GetEnableRequested();
            RequestLoad({m_Device->GetDeviceName()}, enable);
        }
    }
    if (m_LoadPending)
        LoadDevice(m_PendingNames, true);
    // The load above may have replaced or removed the device, hence the new check. The flag stays
    // set until the device reports itself active, so entering VR mode is tried again each frame.
    if (m_EnableOnLoad && m_Device)
    {
        m_Device->EnterVRMode();
        if (m_Device->IsActive())
            m_EnableOnLoad = false;
    }
    if (m_Device)
        m_Device->UpdateSplash();
}

bool VRDeviceManager::OnFirstSceneLoad()
{
    EnsureDevice();
    if (!m_Device || !m_Device->NeedsSplash())
        return false;
    m_Device->CreateSplash();
    return true;
}

std::string VRDeviceManager::GetCurrentDeviceName() const
{
    return m_Current != nullptr ? VRBoundedName(m_Current->deviceName) : std::string("None");
}

bool VRDeviceManager::GetEnabled() const
{
    return m_Device && m_Device->GetEnableRequested();
}

void RegisterVRDeviceManagerCallbacks()
{
    auto& arrays = GetGlobalCallbackArrays();
    // The first array stands for all six registrations, so handlers must be added and removed
    // together for this guard to hold.
    if (arrays.graphicsDeviceReady.IsRegistered(&OnGraphicsDeviceReady))
        return;
    arrays.graphicsDeviceReady.Register(&OnGraphicsDeviceReady);
    arrays.beforeFirstSceneLoad.Register(&OnFirstSceneLoadOrPlayEnd);
    arrays.exitPlayMode.Register(&OnFirstSceneLoadOrPlayEnd);
    arrays.playerQuit.Register(&OnPlayerQuit);
    arrays.audioConfigurationChanged.Register(&OnAudioConfigurationChanged);
    arrays.beforeSceneAwake.Register(&OnBeforeSceneAwake);
}

void UnregisterVRDeviceManagerCallbacks()
{
    auto& arrays = GetGlobalCallbackArrays();
    arrays.graphicsDeviceReady.Unregister(&OnGraphicsDeviceReady);
    arrays.beforeFirstSceneLoad.Unregister(&OnFirstSceneLoadOrPlayEnd);
    arrays.exitPlayMode.Unregister(&OnFirstSceneLoadOrPlayEnd);
    arrays.playerQuit.Unregister(&OnPlayerQuit);
    arrays.audioConfigurationChanged.Unregister(&OnAudioConfigurationChanged);
    arrays.beforeSceneAwake.Unregister(&OnBeforeSceneAwake);
}
