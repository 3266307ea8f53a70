#pragma once
// The head-mounted viewer SDK as the player reaches it: an integration class looked up by name at
// run time answers three selectors, and its "loadPlugin:withName:" fills a table of 126 SDK entry
// points. No SDK exists on this platform, so no class is registered and every lookup fails;
// tests register an integration of their own that fills the table with functions they control.
//
//     const VRSDKIntegrationClass* integration = VRSDKLookUpClass("VexraGoogleVRCardboardIntegration");
//     VRSDKTable table{};
//     bool loaded = integration != nullptr && integration->loadPluginWithName != nullptr &&
//                   integration->loadPluginWithName(&table, "gvr");
#include <cstddef>
#include <cstdint>

inline constexpr size_t kVRSDKTableEntries = 126;

// The entry table (1008 bytes). Entries are addressed by index; two positions inside the table
// area carry data rather than functions: the byte at 976 (call entry 11 at shutdown) and the
// handle at 992.
struct VRSDKTable
{
    void* entries[kVRSDKTableEntries];
};
static_assert(sizeof(VRSDKTable) == 1008);
inline constexpr size_t kVRSDKShutdownFlagOffset = 976;
inline constexpr size_t kVRSDKSecondHandleOffset = 992;

inline uint8_t VRSDKShutdownFlag(const VRSDKTable& table)
{
    return reinterpret_cast<const uint8_t*>(&table)[kVRSDKShutdownFlagOffset];
}

struct VRSDKMatrix
{
    float m[16];  // column-major 4 x 4
};
struct VRSDKSize
{
    int32_t width, height;
};
struct VRSDKAngles
{
    float left, right, bottom, top;  // degrees
};
struct VRSDKPoint
{
    float x, y;  // 0-1 across the eye's half of the display
};

// The entries the player calls, by index, with their signatures.
enum VRSDKEntry : size_t
{
    kVRSDKCreateContext = 0,        // void* ()
    kVRSDKDestroyContext = 11,      // void (void** context)
    kVRSDKInitializeGL = 12,        // void (void* context)
    kVRSDKGetViewports = 14,        // void (void* context, void* list)
    kVRSDKGetRenderSize = 16,       // VRSDKSize (void* context)
    kVRSDKSetMultiview = 20,        // bool (void* context, int32_t on)
    kVRSDKCreateViewport = 21,      // void* (void* context)
    kVRSDKDestroyViewport = 22,     // void (void** viewport)
    kVRSDKResetViewportSource = 23, // void (void* viewport)
    kVRSDKSetViewportSource = 24,   // void (void* viewport, float left, float right, float bottom, float top)
    kVRSDKViewportAngles = 25,      // VRSDKAngles (void* viewport)
    kVRSDKSetViewportLayer = 32,    // void (void* viewport, int32_t layer)
    kVRSDKSetViewportEye = 37,      // void (void* viewport, int32_t eye)
    kVRSDKCreateViewportList = 41,  // void* (void* context)
    kVRSDKDestroyViewportList = 42, // void (void** list)
    kVRSDKGetListViewport = 44,     // void (void* list, int32_t eye, void* viewport)
    kVRSDKSetListViewport = 45,     // void (void* list, int32_t eye, void* viewport)
    kVRSDKCreateBufferSpec = 46,    // void* (void* context)
    kVRSDKDestroyBufferSpec = 47,   // void (void** spec)
    kVRSDKSetBufferSize = 49,       // void (void* spec, VRSDKSize size)
    kVRSDKSetBufferSamples = 51,    // void (void* spec, int32_t samples)
    kVRSDKSetBufferColorFormat = 52,// void (void* spec, int32_t format) 0: 32-bit, 1: 16-bit
    kVRSDKSetBufferDepthFormat = 53,// void (void* spec, int32_t format) 255: none
    kVRSDKSetBufferLayers = 54,     // void (void* spec, int32_t layers)
    kVRSDKCreateSwapChain = 55,     // void* (void* context, void** specs, int32_t count)
    kVRSDKDestroySwapChain = 56,    // void (void** swapChain)
    kVRSDKAcquireFrame = 60,        // void* (void* swapChain); null: no frame yet
    kVRSDKBindFrame = 62,           // void (void* frame)
    kVRSDKFrameBuffer = 64,         // int32_t (void* frame, int32_t index)
    kVRSDKSubmitFrame = 66,         // void (void* frame, void* list, VRSDKMatrix head)
    kVRSDKNow = 68,                 // int64_t () nanoseconds
    kVRSDKHeadPoseAt = 69,          // VRSDKMatrix (void* context, int64_t time)
    kVRSDKApplyNeckModel = 71,      // VRSDKMatrix (void* context, VRSDKMatrix head, float factor)
    kVRSDKPause = 72,               // void (void* context)
    kVRSDKResume = 73,              // void (void* context)
    kVRSDKDeviceEvent14 = 74,       // void (void* context, intptr_t value): the device's event 14
    kVRSDKRefreshViewer = 77,       // void (void* context)
    kVRSDKVendor = 78,              // const char* (void* context)
    kVRSDKModel = 79,               // const char* (void* context)
    kVRSDKEyeFromHead = 81,         // VRSDKMatrix (void* context, int32_t eye)
    kVRSDKDistortPoint = 83,        // VRSDKPoint (void* context, int32_t eye, VRSDKPoint point)
};

// An integration class: a null selector is one the class does not respond to.
struct VRSDKIntegrationClass
{
    // "loadPlugin:withName:": fills the table; the success.
    bool (*loadPluginWithName)(VRSDKTable* table, const char* name);
    // "onVRChangedEnableStatus:"
    void (*onVRChangedEnableStatus)(bool enabled);
    // "setEnableTransitionView:"
    void (*setEnableTransitionView)(bool enabled);
};

// The class registered under the name, or null (always null unless a test registered one).
const VRSDKIntegrationClass* VRSDKLookUpClass(const char* name);
// Registers (or with null removes) a class under a name; the caller keeps it alive.
void VRSDKRegisterClass(const char* name, const VRSDKIntegrationClass* integration);
