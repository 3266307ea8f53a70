#pragma once
// The two blocks a VR device plug-in shares with the engine, byte for byte: the descriptor a
// plug-in registers (1216 bytes, zero-filled before the plug-in fills it; the registry keeps its own
// copy) and the state block its initialise callback fills (384 bytes, zero-filled when the device
// is made). Both are standard-layout; the engine reads no other offsets than the ones asserted
// below, and every callback may be null (the feature is then absent).
//
// The 64-byte texts come from the plug-in and need not be terminated: read them only through
// VRBoundedName.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

struct VRDeviceState;

inline constexpr size_t kVRNameLength = 64;

// The text of a 64-byte name field, never reading past its 64 bytes.
std::string VRBoundedName(const char (&name)[kVRNameLength]);
// Writes text into a 64-byte name field, cut to 63 characters and zero-filled after it.
void VRSetName(char (&name)[kVRNameLength], const char* text);
// ASCII case-insensitive comparison (letters A-Z lowered).
bool VREqualsIgnoringCase(const std::string& a, const std::string& b);
// ASCII case-insensitive comparison of a name field (bounded by 64) with a text.
bool VRNameEquals(const char (&name)[kVRNameLength], const std::string& text);

// Supported and requested eye-texture layouts (a bit mask).
enum : int32_t
{
    kVREyeLayoutSeparate = 1,
    kVREyeLayoutDoubleWide = 2,
    kVREyeLayoutArray = 4,
};

// Bits of VRDeviceState::eyeTextureFlags.
enum : int32_t
{
    kVREyeFlagIntermediate = 1,
    kVREyeFlagNoDeviceSurfaces = 2,
    kVREyeFlagArrayInMode3 = 4,
    kVREyeFlagNoWidthAlignment = 8,
};

// A named pose the plug-in reports (92 bytes).
struct VRTrackedNodeState
{
    char name[kVRNameLength];
    float position[3];
    float rotation[4];  // x, y, z, w
};

// One controller's buttons and axes (196 bytes): an empty name ends the list; an axis of 255 or
// more and a button of 255 are not provided; a button other than 0 is down.
inline constexpr int32_t kVRControllerAxes = 28;
inline constexpr int32_t kVRControllerButtons = 20;
inline constexpr int32_t kVRMaxControllers = 12;
struct VRControllerState
{
    char name[kVRNameLength];
    float axes[kVRControllerAxes];
    uint8_t buttons[kVRControllerButtons];
};

struct VRDeviceState
{
    char modelName[kVRNameLength];
    float fieldOfView;
    float aspect;
    float eyeViewport[4];
    float mirrorRect[4];
    float refreshRate;
    int32_t frameIndex;
    int32_t supportedLayouts;
    int32_t eyeTextureWidth;
    int32_t eyeTextureHeight;
    int32_t eyeTextureCount;
    int32_t eyeTextureColorFormat;
    int32_t eyeTextureDepthFormat;
    int32_t eyeTextureFlags;
    int32_t presentMode;
    int32_t presentFitMode;
    uint8_t controlsFramePacing;
    uint8_t presentsFrame;
    uint8_t reserved150[2];
    int32_t fenceMode;
    uint8_t reserved156[4];
    uint8_t customSkyboxOff;
    uint8_t swapEyeOffsets;
    uint8_t wantsTrackedNodes;
    uint8_t providesFieldOfView;
    uint8_t providesAspect;
    uint8_t providesSeparation;
    uint8_t providesEyeViewport;
    uint8_t providesMirrorRect;
    uint8_t pauseEvenInBackground;
    uint8_t cannotUnload;
    uint8_t reserved170[26];
    float renderScaleOffset;
    void* pluginContext;
    void (*onEvent)(int32_t code, intptr_t value);
    void (*onRenderThreadEvent)(int32_t code, intptr_t value);
    bool (*getTrackedNode)(int32_t index, VRTrackedNodeState* out);
    void (*onSessionStart)(VRDeviceState* state);
    // A ring texture's surface: the device may write its own native texture (0 leaves the back
    // end's); `size` is the surface's 16-byte size record (width, height, samples, depth).
    bool (*createEyeSurface)(int32_t eye, int32_t setIndex, uint32_t* outNativeTexture, int32_t layout,
                             const void* size, bool flag);
    bool (*destroyEyeSurface)(int32_t eye, int32_t setIndex);
    bool (*getProjection)(int32_t eye, float* outMatrix, float nearPlane, float farPlane);
    bool (*shouldPause)();
    bool (*quitRequested)();
    void (*waitWhilePaused)();
    void (*getOcclusionMesh)(int32_t eye, const float** vertices, const uint16_t** indices, int32_t* count);
    void (*getDistortionMesh)(int32_t eye, int32_t columns, int32_t rows, float* positions, float* uvs,
                              uint16_t* indices);
    bool (*distortionMaterialChanged)(void* material);
    void (*beforeOcclusionMesh)(int32_t eye);
    void (*onCameraTracked)(int32_t cameraInstanceID);
    void (*onTrackingReset)();
    bool (*placeSplash)(void* texture, const float* position, float scale);
    void (*splashFinished)();
    void (*getControllerStates)(VRControllerState* buffer, int32_t count);
    bool (*needsRestart)();
    uint8_t reserved368[16];
};

struct VRDeviceDescriptor
{
    char deviceName[kVRNameLength];
    char productName[kVRNameLength];
    char libraries[5][kVRNameLength];
    int32_t libraryCount;
    uint8_t reserved452[329];
    uint8_t flagA;
    uint8_t usesStereoBackBuffer;
    uint8_t flagB;
    uint8_t splashNotViewLocked;
    uint8_t reserved785[7];
    bool (*initialize)(VRDeviceState* state, bool enable);
    bool (*isUserPresent)();
    void* (*createWindowContext)(void* argument);
    const uint8_t* (*getAudioOutputId)();
    const uint8_t* (*getAudioInputId)();
    uint8_t reserved832[384];
};

static_assert(std::is_standard_layout_v<VRDeviceState>);
static_assert(std::is_standard_layout_v<VRDeviceDescriptor>);
static_assert(sizeof(VRDeviceState) == 384);
static_assert(sizeof(VRDeviceDescriptor) == 1216);

static_assert(sizeof(VRTrackedNodeState) == 92);
static_assert(sizeof(VRControllerState) == 196);
static_assert(offsetof(VRControllerState, axes) == 64);
static_assert(offsetof(VRControllerState, buttons) == 176);

static_assert(offsetof(VRDeviceState, modelName) == 0);
static_assert(offsetof(VRDeviceState, fieldOfView) == 64);
static_assert(offsetof(VRDeviceState, aspect) == 68);
static_assert(offsetof(VRDeviceState, eyeViewport) == 72);
static_assert(offsetof(VRDeviceState, mirrorRect) == 88);
static_assert(offsetof(VRDeviceState, refreshRate) == 104);
static_assert(offsetof(VRDeviceState, frameIndex) == 108);
static_assert(offsetof(VRDeviceState, supportedLayouts) == 112);
static_assert(offsetof(VRDeviceState, eyeTextureWidth) == 116);
static_assert(offsetof(VRDeviceState, eyeTextureHeight) == 120);
static_assert(offsetof(VRDeviceState, eyeTextureCount) == 124);
static_assert(offsetof(VRDeviceState, eyeTextureColorFormat) == 128);
static_assert(offsetof(VRDeviceState, eyeTextureDepthFormat) == 132);
static_assert(offsetof(VRDeviceState, eyeTextureFlags) == 136);
static_assert(offsetof(VRDeviceState, presentMode) == 140);
static_assert(offsetof(VRDeviceState, presentFitMode) == 144);
static_assert(offsetof(VRDeviceState, controlsFramePacing) == 148);
static_assert(offsetof(VRDeviceState, presentsFrame) == 149);
static_assert(offsetof(VRDeviceState, fenceMode) == 152);
static_assert(offsetof(VRDeviceState, customSkyboxOff) == 160);
static_assert(offsetof(VRDeviceState, swapEyeOffsets) == 161);
static_assert(offsetof(VRDeviceState, wantsTrackedNodes) == 162);
static_assert(offsetof(VRDeviceState, providesFieldOfView) == 163);
static_assert(offsetof(VRDeviceState, providesAspect) == 164);
static_assert(offsetof(VRDeviceState, providesSeparation) == 165);
static_assert(offsetof(VRDeviceState, providesEyeViewport) == 166);
static_assert(offsetof(VRDeviceState, providesMirrorRect) == 167);
static_assert(offsetof(VRDeviceState, pauseEvenInBackground) == 168);
static_assert(offsetof(VRDeviceState, cannotUnload) == 169);
static_assert(offsetof(VRDeviceState, renderScaleOffset) == 196);
static_assert(offsetof(VRDeviceState, pluginContext) == 200);
static_assert(offsetof(VRDeviceState, onEvent) == 208);
static_assert(offsetof(VRDeviceState, onRenderThreadEvent) == 216);
static_assert(offsetof(VRDeviceState, getTrackedNode) == 224);
static_assert(offsetof(VRDeviceState, onSessionStart) == 232);
static_assert(offsetof(VRDeviceState, createEyeSurface) == 240);
static_assert(offsetof(VRDeviceState, destroyEyeSurface) == 248);
static_assert(offsetof(VRDeviceState, getProjection) == 256);
static_assert(offsetof(VRDeviceState, shouldPause) == 264);
static_assert(offsetof(VRDeviceState, quitRequested) == 272);
static_assert(offsetof(VRDeviceState, waitWhilePaused) == 280);
static_assert(offsetof(VRDeviceState, getOcclusionMesh) == 288);
static_assert(offsetof(VRDeviceState, getDistortionMesh) == 296);
static_assert(offsetof(VRDeviceState, distortionMaterialChanged) == 304);
static_assert(offsetof(VRDeviceState, beforeOcclusionMesh) == 312);
static_assert(offsetof(VRDeviceState, onCameraTracked) == 320);
static_assert(offsetof(VRDeviceState, onTrackingReset) == 328);
static_assert(offsetof(VRDeviceState, placeSplash) == 336);
static_assert(offsetof(VRDeviceState, splashFinished) == 344);
static_assert(offsetof(VRDeviceState, getControllerStates) == 352);
static_assert(offsetof(VRDeviceState, needsRestart) == 360);

static_assert(offsetof(VRDeviceDescriptor, deviceName) == 0);
static_assert(offsetof(VRDeviceDescriptor, productName) == 64);
static_assert(offsetof(VRDeviceDescriptor, libraries) == 128);
static_assert(offsetof(VRDeviceDescriptor, libraryCount) == 448);
static_assert(offsetof(VRDeviceDescriptor, flagA) == 781);
static_assert(offsetof(VRDeviceDescriptor, usesStereoBackBuffer) == 782);
static_assert(offsetof(VRDeviceDescriptor, flagB) == 783);
static_assert(offsetof(VRDeviceDescriptor, splashNotViewLocked) == 784);
static_assert(offsetof(VRDeviceDescriptor, initialize) == 792);
static_assert(offsetof(VRDeviceDescriptor, isUserPresent) == 800);
static_assert(offsetof(VRDeviceDescriptor, createWindowContext) == 808);
static_assert(offsetof(VRDeviceDescriptor, getAudioOutputId) == 816);
static_assert(offsetof(VRDeviceDescriptor, getAudioInputId) == 824);
