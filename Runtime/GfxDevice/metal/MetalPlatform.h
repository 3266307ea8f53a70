#pragma once
// What the Metal device asks of the platform: the system's default device, the main display's
// command queue, the frame's start and end, and the main display's colour and depth surfaces.
// Until the platform sets its display (MetalPlatformSetDisplay) one headless main display answers
// (a kit layer of a settable size whose drawable is acquired per frame, with a depth and a stencil
// texture) and nothing reaches a screen; once set, every question goes to the platform's display,
// the headless one answering only what it cannot answer yet (no queue, no surface built).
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

// The platform's display. Each entry may be null; a null answer (false from the frame's start and
// end: the platform has no display to drive yet) falls back to the headless display.
struct MetalPlatformDisplay
{
    mtl::MTLCommandQueue* (*commandQueue)();
    // Takes the frame's drawables.
    bool (*startFrame)();
    // Presents the frame on the command buffer (null when none was made) and lets the drawables go.
    bool (*endFrame)(mtl::MTLCommandBuffer* commandBuffer);
    RenderSurfaceMetal* (*colorSurface)();
    RenderSurfaceMetal* (*depthSurface)();
};
// Null goes back to the headless display. The table must outlive its use.
void MetalPlatformSetDisplay(const MetalPlatformDisplay* display);

// The platform's present notification: every presented frame hands it a snapshot of the frame's
// draw statistics and its timing (the frame's start and duration) before the drawable is presented.
// What it does with them is the platform's; none is set until the platform sets one.
using MetalPresentNotification = void (*)(const GfxDeviceStats::Frame& frame, double frameStartTime, float frameTime);
void MetalPlatformSetPresentNotification(MetalPresentNotification notification);
void MetalPlatformNotifyPresent(const GfxDeviceStats& stats);
