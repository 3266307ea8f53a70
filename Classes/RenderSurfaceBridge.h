#pragma once
// The engine-side layer the display surfaces call: native GL objects turned into the device's
// render-surface records, placeholder records, their destruction, cameras pointed away from a
// disappearing display, a display's buffers made the render target, the copy of an offscreen
// frame to the screen, and the three settings that decide how surfaces are built. Main thread;
// the real device (the OpenGL ES device here).
#include <cstdint>

struct RenderSurfaceBase;

// What a display surface asks for a record: width, height, depth (1), samples, back buffer (1).
struct RenderSurfaceDescriptor
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t backBuffer;
};

bool ReadDisableDepthAndStencilSetting();
// The current quality level's anti-aliasing (defaultCount without quality settings), clamped to 0..4.
int32_t ReadDisplayMSAASampleCount(int32_t defaultCount);
// The clamp: negative -> 0, above 4 -> 4.
int32_t ClampDisplayMSAASampleCount(int32_t antiAliasing);
// Where the quality settings' anti-aliasing comes from (null: no quality settings).
void SetQualityAntiAliasingSource(int32_t (*source)());
int32_t ReadSRGBRequested();
bool HasPendingScreenshot();
void CapturePendingScreenshot();

// A record over a GL texture (textureName) or renderbuffer, made or updated in place (existing).
RenderSurfaceBase* CreateRenderSurfaceFromGLES(RenderSurfaceBase* existing, bool isColor, uint32_t textureName,
                                               uint32_t renderbufferName, uint32_t format,
                                               const RenderSurfaceDescriptor& descriptor);
// Without existing: a new record without storage (none when the interface is neither OpenGL ES
// nor Metal). With existing: its texture id's texture deleted first, then re-initialised.
RenderSurfaceBase* CreatePlaceholderRenderSurface(RenderSurfaceBase* existing, bool isColor,
                                                  const RenderSurfaceDescriptor& descriptor);
void DestroyDisplayRenderSurface(RenderSurfaceBase* surface);
// Waits for the GPU, then detaches every camera that renders into color or depth.
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Where cameras are found (null: no camera exists): calls detach for each camera targeting either.
using CameraDetachHook = void (*)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetCameraDetachHook(CameraDetachHook hook);
void SetDisplayRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Records the display's framebuffer as the one of the pair in the current context's cache.
void IOSRegisterSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// Draws source over the whole destination (cleared first) through the copy program.
void CopyToSystemBuffers(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth);
// The texture id that stands for the frame being copied to the screen (made on first use).
uint32_t GetBlitSourceTextureID();
void ReleaseBlitSourceTexture();
