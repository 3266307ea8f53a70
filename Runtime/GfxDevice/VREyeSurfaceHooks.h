#pragma once
// The VR device's part in making render surfaces: a render texture marked to be allocated through
// the VR device (colour surface flag kSurfaceVRDevice) is offered to the device before the back end
// makes its colour surface, and again before the back end deletes it. The VR area sets the hooks
// while a device is published; while they are unset every surface is made as usual.
//
// The device may answer a native texture (a GL texture name on OpenGL ES) that the back end then
// renders into instead of making its own; a true answer on destroy means the device owns that
// texture, so the back end must not delete it.
#include <cstdint>

struct RenderSurfaceBase;

// The colour surface flag of a render texture allocated through the VR device.
enum : uint32_t { kSurfaceVRDevice = 0x400 };

// The surface's size as the device reads it (16 bytes).
struct VREyeSurfaceSize
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;
    int32_t depth = 1;
};
static_assert(sizeof(VREyeSurfaceSize) == 16);

struct VREyeSurfaceHooks
{
    // True when the device took the surface; *outNotIntermediate tells whether the surface is the
    // one cameras render into (no intermediate set), *outNativeTexture the device's texture (0 for
    // none: the back end makes its own).
    bool (*create)(const RenderSurfaceBase* surface, const VREyeSurfaceSize& size, bool flag,
                   bool* outNotIntermediate, uint32_t* outNativeTexture) = nullptr;
    bool (*destroy)(const RenderSurfaceBase* surface) = nullptr;
};

// Null clears them.
void SetVREyeSurfaceHooks(const VREyeSurfaceHooks* hooks);
const VREyeSurfaceHooks& GetVREyeSurfaceHooks();

// The native texture attached as colour attachment 0 of a framebuffer of the current back end
// (a GL framebuffer name on OpenGL ES); 0 when the back end gives none. The back end installs the
// query while it exists.
using FramebufferColorTextureQuery = uint32_t (*)(uint32_t framebuffer);
void SetFramebufferColorTextureQuery(FramebufferColorTextureQuery query);
uint32_t GetFramebufferColorTexture(uint32_t framebuffer);
