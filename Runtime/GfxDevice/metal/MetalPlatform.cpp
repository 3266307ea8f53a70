/*
 * Drives the display side of the Metal device through one file-wide headless display and an
 * optional platform table. Initialisation makes device, queue and layer, then the depth and
 * stencil textures. Each frame start takes a drawable and puts its texture in the colour surface,
 * and the frame end presents that drawable and forgets it. Queue, surface and frame calls ask the
 * platform table first and fall back to the headless state when the entry or its answer is
 * missing.
 */
#include "Runtime/GfxDevice/metal/MetalPlatform.h"

#include <cstring>

#include "Kits/Metal/MTLCommands.h"

namespace
{
struct HeadlessDisplay
{
    mtl::MTLDevice* device = nullptr;
    mtl::MTLCommandQueue* queue = nullptr;
    mtl::CAMetalLayer* layer = nullptr;
    // Set only between a frame's start and its end; null means there is nothing to present.
    mtl::CAMetalDrawable* drawable = nullptr;
    mtl::MTLTexture* depth = nullptr;
    mtl::MTLTexture* stencil = nullptr;
    RenderSurfaceMetal color{};
    RenderSurfaceMetal depthSurface{};
    int32_t width = 64, height = 64;
    bool resized = false;
};
HeadlessDisplay s_Display;
constinit const MetalPlatformDisplay* s_PlatformDisplay = nullptr;

// Needs the device to exist already. The caller owns the returned texture and releases it.
mtl::MTLTexture* MakeTexture(mtl::MTLPixelFormat format, int32_t width, int32_t height, const char* label)
{
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = static_cast<uint64_t>(width);
    descriptor.height = static_cast<uint64_t>(height);
    descriptor.usage = mtl::MTLTextureUsageRenderTarget;
    mtl::MTLTexture* texture = s_Display.device->newTextureWithDescriptor(&descriptor);
    texture->setLabel(label);
    return texture;
}

void FillSurface(RenderSurfaceMetal& surface, bool color)
{
    // Clearing the whole record also nulls its texture pointers, so the caller has to set them
    // again afterwards.
    std::memset(&surface, 0, sizeof(surface));
    surface.width = s_Display.width;
    surface.height = s_Display.height;
    surface.depth = 1;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.backBuffer = 1;
}

// Needs device and layer. It serves both the first creation and a resize, which is why the old
// textures are released first. The colour surface is left without a texture until the next frame
// start supplies one.
void MakeDisplayTextures()
{
    s_Display.layer->setDrawableSize(static_cast<uint64_t>(s_Display.width), static_cast<uint64_t>(s_Display.height));
    mtl::MTLRelease(s_Display.depth);
    mtl::MTLRelease(s_Display.stencil);
    s_Display.depth = MakeTexture(mtl::MTLPixelFormatDepth32Float, s_Display.width, s_Display.height, "BackBufferDepth");
    s_Display.stencil = MakeTexture(mtl::MTLPixelFormatStencil8, s_Display.width, s_Display.height, "BackBufferStencil");
    FillSurface(s_Display.color, true);
    FillSurface(s_Display.depthSurface, false);
    s_Display.depthSurface.texture = s_Display.depth;
    s_Display.depthSurface.stencilTexture = s_Display.stencil;
    s_Display.depthSurface.depthFormat = 2;
    // A drawable taken earlier would still have the old size.
    s_Display.drawable = nullptr;
}
}  // namespace

bool MetalPlatformInitRendering()
{
    // A repeated call keeps the existing objects and reports success.
    if (s_Display.device != nullptr)
        return true;
    s_Display.device = mtl::MTLCreateSystemDefaultDevice();
    if (s_Display.device == nullptr)
        return false;
    s_Display.queue = s_Display.device->newCommandQueue();
    s_Display.layer = new mtl::CAMetalLayer(s_Display.device);
    s_Display.layer->setPixelFormat(mtl::MTLPixelFormatBGRA8Unorm);
    MakeDisplayTextures();
    return true;
}

void MetalPlatformShutdownRendering()
{
    mtl::MTLRelease(s_Display.depth);
    mtl::MTLRelease(s_Display.stencil);
    mtl::MTLRelease(s_Display.layer);
    mtl::MTLRelease(s_Display.queue);
    mtl::MTLRelease(s_Display.device);
    // The size outlives the reset, so a later initialisation builds the display at the size last
    // set. The platform table and the present notification are separate variables and stay set
    // too.
    const int32_t width = s_Display.width, height = s_Display.height;
    s_Display = HeadlessDisplay{};
    s_Display.width = width;
    s_Display.height = height;
}

mtl::MTLDevice* MetalPlatformDevice() { return s_Display.device; }

mtl::MTLCommandQueue* MetalPlatformCommandQueue()
{
    if (s_PlatformDisplay != nullptr && s_PlatformDisplay->commandQueue != nullptr)
        if (mtl::MTLCommandQueue* queue = s_PlatformDisplay->commandQueue())
            return queue;
    return s_Display.queue;
}

void MetalPlatformSetDisplay(const MetalPlatformDisplay* display) { s_PlatformDisplay = display; }

void MetalPlatformSetDisplaySize(int32_t width, int32_t height)
{
    // Zero and negative sizes become 1, so 0 x 720 is stored as 1 x 720 and no empty texture is
    // requested.
    s_Display.width = width > 0 ? width : 1;
    s_Display.height = height > 0 ? height : 1;
    s_Display.resized = true;
}

void MetalPlatformStartFrameRendering()
{
    // When the platform takes the frame, the headless drawable is not acquired and a pending
    // resize stays pending.
    if (s_PlatformDisplay != nullptr && s_PlatformDisplay->startFrame != nullptr && s_PlatformDisplay->startFrame())
        return;
    if (s_Display.layer == nullptr)
        return;
    if (s_Display.resized)
    {
        s_Display.resized = false;
        // Must come before nextDrawable, so that the drawable is acquired at the new layer size
        // and matches the new depth and stencil textures.
        MakeDisplayTextures();
    }
    s_Display.drawable = s_Display.layer->nextDrawable();
    s_Display.color.texture = s_Display.drawable->texture();
}

void MetalPlatformEndFrameRendering(mtl::MTLCommandBuffer* commandBuffer)
{
    if (s_PlatformDisplay != nullptr && s_PlatformDisplay->endFrame != nullptr && s_PlatformDisplay->endFrame(commandBuffer))
        return;
    // Without a command buffer nothing is presented, yet the drawable is still forgotten below.
    if (commandBuffer != nullptr && s_Display.drawable != nullptr)
        commandBuffer->presentDrawable(s_Display.drawable);
    s_Display.drawable = nullptr;
}

RenderSurfaceMetal* MetalPlatformMainColorSurface()
{
    if (s_PlatformDisplay != nullptr && s_PlatformDisplay->colorSurface != nullptr)
        if (RenderSurfaceMetal* surface = s_PlatformDisplay->colorSurface())
            return surface;
    // The record is refilled in place on a resize, so its address stays the same while its texture
    // changes from frame to frame.
    return &s_Display.color;
}

RenderSurfaceMetal* MetalPlatformMainDepthSurface()
{
    if (s_PlatformDisplay != nullptr && s_PlatformDisplay->depthSurface != nullptr)
        if (RenderSurfaceMetal* surface = s_PlatformDisplay->depthSurface())
            return surface;
    return &s_Display.depthSurface;
}

mtl::CAMetalLayer* MetalPlatformMainLayer() { return s_Display.layer; }

namespace
{
constinit MetalPresentNotification s_PresentNotification = nullptr;
}

void MetalPlatformSetPresentNotification(MetalPresentNotification notification) { s_PresentNotification = notification; }

void MetalPlatformNotifyPresent(const GfxDeviceStats& stats)
{
    if (s_PresentNotification != nullptr)
        s_PresentNotification(stats.frame, stats.frameStartTime, stats.frameTime);
}
