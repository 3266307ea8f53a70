#pragma once
// The active render target: turns "draw into these render textures (or the back buffer), at this
// mip level, cube face and depth slice" into a GfxRenderTargetSetup for the device, resolves
// anti-aliased render textures that stop being targets, sets the viewport that fits the new
// target and tells the device whether to flip its projection for it.
//
//     RenderTexture::SetActive(target, 0, -1, 0, 0);     // draw into target (created if needed)
//     ...
//     RenderTexture::SetActive(nullptr, 0, -1, 0, 0);    // back to the back buffer
//     RenderTexture* bound = RenderTexture::GetActive(0); // null on the back buffer
//
// Pending load and store actions live in the surfaces (RenderSurfaceBase::loadAction and
// storeAction); whoever builds a setup takes them out of the surfaces into the setup and resets
// them to 0, so each pending action is used by exactly one binding.
//
// The viewport of a target with a rendering camera or while rendering stereo comes from the
// camera code through SetRenderingCameraQuery; without one the whole target (or the screen) is
// the viewport. Main thread only; the device may be a recording client.
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class RenderTexture;

// Bits of RenderTexture::SetActive and RenderTexture::SetActiveSurfaces.
enum : uint32_t
{
    kActiveKeepViewport = 0x1,        // do not set a viewport
    kActiveForceResolve = 0x2,        // resolve anti-aliased colour targets even when they stay bound
    kActiveColorDontCare = 0x4,       // every colour load action becomes "don't care"
    kActiveDepthDontCare = 0x8,       // the depth load action becomes "don't care"
    kActiveBackEndHint = 0x10,        // handed on as the setup's kRTSetupBackEndHint
    kActiveSkipResolve = 0x20,        // leave the previous targets unresolved
};

// What the rendering camera tells the active target: its pixel rectangle, its normalized
// viewport and the VR device's eye viewport scale.
struct RenderingCameraViewport
{
    Rectf pixelRect;
    Rectf normalizedRect = {0.0f, 0.0f, 1.0f, 1.0f};
    float vrViewportScale = 1.0f;
};
// True, with the camera's rectangles filled in, while a camera is the current one and in the
// middle of rendering.
using RenderingCameraQuery = bool (*)(RenderingCameraViewport& out);
// Installed by the camera code (null: no camera ever renders).
void SetRenderingCameraQuery(RenderingCameraQuery query);
// Asks the installed query: false when no camera is rendering (or none is installed).
bool QueryRenderingCamera(RenderingCameraViewport& out);

// Binds the setup: resolves the outgoing anti-aliased render textures (unless the setup says
// kRTSetupSkipResolve), hands the setup to the device, sets the viewport (unless
// kActiveKeepViewport) and the projection flip. textures are the render textures of the colour
// targets (null entries for the back buffer or unknown surfaces). Always true.
bool ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* const* textures, uint32_t flags);

// Fills a setup with the surfaces and their pending actions (resetting them) and hands it straight
// to the device: no resolve, viewport or projection handling. For re-binding the back buffer.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceHandle const* colors,
                                  RenderSurfaceHandle depth, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice,
                                  uint32_t setupFlags);

// The scripts' view of one render surface: the instance id of its render texture (0 for the back
// buffer) and the surface.
struct RenderBuffer
{
    int32_t instanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};

namespace Graphics
{
// The first problem of the scripts' arguments as the text of the ArgumentException the managed
// entry raises, or null when they are fine. depth may be null.
const char* ValidateRenderTargetBuffers(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer* depth);
// Takes the pending actions out of the buffers' surfaces, then SetRenderTargetBuffers.
void SetRenderTargetSimple(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer& depth, int32_t mipLevel,
                           int32_t cubeFace, int32_t depthSlice);
// Binds at most 8 colour buffers and the depth buffer with the given actions; the mip level is
// used as given.
void SetRenderTargetBuffers(int32_t colorCount, const RenderBuffer* colors, const RenderBuffer& depth,
                            int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, const uint8_t* colorLoadActions,
                            const uint8_t* colorStoreActions, uint8_t depthLoadAction, uint8_t depthStoreAction);
}  // namespace Graphics
