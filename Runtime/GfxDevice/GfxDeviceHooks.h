#pragma once
// The services of higher layers the graphics device calls: the player settings' graphics-jobs
// switches, the native plug-in event dispatcher, the texture code (the texture lookup map,
// activating the back buffer, reloading, the asynchronous upload queue), the shader system's
// device data, the dynamic-VBO frame value of the meshes, the VR device's stereo matrices and the
// shell's "graphics are ready" notice.
//
// The player (or the shell) installs one record at start-up (SetGfxDeviceHooks); tests install
// their own. While a hook is unset the device does without it: no plug-in event, no lookup map,
// graphics jobs off, frame value 0, no stereo matrix.
#include <cstdint>

class GfxDevice;
struct AsyncUploadCommand;
class Matrix4x4f;

struct GfxDeviceHooks
{
    // "force-gfx-jobs": enabled as given; mode -1 keeps the current mode.
    void (*setGraphicsJobs)(bool enabled, int32_t mode) = nullptr;
    bool (*graphicsJobsEnabled)() = nullptr;
    void (*pluginEvent)(int32_t eventID) = nullptr;
    void (*createTextureLookupMap)() = nullptr;
    void (*destroyTextureLookupMap)() = nullptr;
    void (*activateBackBuffer)() = nullptr;
    void (*releaseShaderDeviceData)() = nullptr;
    void (*finishGraphicsCapsSetup)() = nullptr;
    void (*reloadAllTextures)() = nullptr;
    void (*reloadAllRenderTextures)() = nullptr;
    // The asynchronous upload's step and its wait for one command (the device's AsyncResourceUpload
    // and SyncAsyncResourceUpload run them where the device executes).
    void (*asyncResourceUpload)(GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB, uint32_t stopAfter) = nullptr;
    void (*syncAsyncResourceUpload)(GfxDevice& device, uint32_t texture, AsyncUploadCommand* command, uint32_t sequence,
                                    int32_t stagingSizeMB) = nullptr;
    uint32_t (*dynamicVBOFrameValue)() = nullptr;
    // The built-in default texture of a dimension (0 while unset).
    uint32_t (*defaultTextureForDimension)(int32_t dimension) = nullptr;
    bool (*stereoMatrix)(int32_t kind, int32_t eye, Matrix4x4f& matrix) = nullptr;
    void (*notifyGfxInited)() = nullptr;
    // A back end's initialise (0) and shutdown (1) events for the native plug-ins' listeners.
    void (*deviceEvent)(void* device, int32_t rendererType, int32_t eventType) = nullptr;
};

// Null restores the empty record.
void SetGfxDeviceHooks(const GfxDeviceHooks* hooks);
const GfxDeviceHooks& GetGfxDeviceHooks();
