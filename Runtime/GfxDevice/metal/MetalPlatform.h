#pragma once
// What the Metal device asks of the platform, in its least form until the shell's Metal display
// surface is built: the system's default device, the main display's command queue, and one
// headless main display (a kit layer of a settable size whose drawable is acquired per frame,
// with a depth and a stencil texture) whose colour and depth surfaces the device renders into.
// The shell will take these over when its display surface exists; until then the device uses
// this display and nothing reaches a screen.
//
// Everything here runs on the device's thread.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace mtl
{
class CAMetalLayer;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
}  // namespace mtl

// A render surface record with the Metal device's part (colour and depth records use the same
// layout; the depth fields are empty on colour records and the resolve texture on depth ones).
struct RenderSurfaceMetal : RenderSurfaceBase
{
    mtl::MTLTexture* texture;          // colour or depth texture (kept by the surface's owner)
    uint32_t deviceFlags;              // 0x4: the single-sample fallback of a multisampled surface
    mtl::MTLTexture* resolveTexture;   // single-sample texture of a multisampled colour surface
    mtl::MTLTexture* stencilTexture;
    int32_t depthFormat;               // 0 none, 1 16-bit, 2 24-bit with stencil
    mtl::MTLTexture* singleSampleDepth;
    mtl::MTLTexture* singleSampleStencil;
};

// Creates the default device, its command queue and the main display (false, nothing made, when
// the system has no device); the display's size is the one last set (64 x 64 at first).
bool MetalPlatformInitRendering();
void MetalPlatformShutdownRendering();
mtl::MTLDevice* MetalPlatformDevice();
mtl::MTLCommandQueue* MetalPlatformCommandQueue();
// Re-made at the new size at the next frame start.
void MetalPlatformSetDisplaySize(int32_t width, int32_t height);
// Acquires the main display's next drawable and wraps its texture into the colour surface.
void MetalPlatformStartFrameRendering();
// Presents the frame's drawable on the command buffer.
void MetalPlatformEndFrameRendering(mtl::MTLCommandBuffer* commandBuffer);
RenderSurfaceMetal* MetalPlatformMainColorSurface();
RenderSurfaceMetal* MetalPlatformMainDepthSurface();
mtl::CAMetalLayer* MetalPlatformMainLayer();

// The platform's present notification: every presented frame hands it a snapshot of the frame's
// draw statistics and its timing (the frame's start and duration) before the drawable is presented.
// What it does with them is the platform's; none is set until the platform sets one.
using MetalPresentNotification = void (*)(const GfxDeviceStats::Frame& frame, double frameStartTime, float frameTime);
void MetalPlatformSetPresentNotification(MetalPresentNotification notification);
void MetalPlatformNotifyPresent(const GfxDeviceStats& stats);
