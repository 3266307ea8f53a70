/*
 * Builds and presents a display on a CAMetalLayer, with textures and back-buffer records in place
 * of framebuffers. The system part configures the layer, the rendering part and depth make the
 * textures, and the engine buffers wrap them in records, in that order. StartFrameMTL then fetches
 * a drawable and points records at it, PreparePresentMTL takes screenshots and copies an offscreen
 * frame over, PresentMTL schedules the drawable, and EndFrameMTL lets it go. The layer's present
 * handler holds the surface's address, so a surface must not move between InitSurfaceMTL and
 * ReleaseSurfaceMTL.
 */
#include "Classes/DisplaySurfaceMTL.h"

#include "Classes/CVTextureCache.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/ShellFlags.h"
#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"

namespace
{
constinit MetalSurfaceCaps s_MetalCaps = {};
constinit FrameSinkFunctionMTL s_SinkMTL = nullptr;
constinit void* s_SinkMTLData = nullptr;

// The surface pointer is the handler data given by InitSurfaceMTL. The sink is looked up at each
// present, so it can be set or removed after the layer was set up.
void OnDrawablePresented(mtl::CAMetalLayer&, mtl::MTLTexture& presented, void* surface)
{
    if (s_SinkMTL != nullptr)
        s_SinkMTL(*static_cast<const VexraDisplaySurfaceMTL*>(surface), presented, s_SinkMTLData);
}

GfxDeviceMetal* SurfaceMetalDevice()
{
    if (!IsGfxDevice() || GetRealGfxDevice().GetRendererType() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(&GetRealGfxDevice());
}

mtl::MTLPixelFormat MetalColorFormat(const VexraDisplaySurfaceMTL& surface)
{
    return surface.srgb != 0 ? mtl::MTLPixelFormatBGRA8Unorm_sRGB : mtl::MTLPixelFormatBGRA8Unorm;
}

// Falls back to 4 when the device refuses the request: 8 on a device that supports 1, 2 and 4
// gives 4. Multisampled colour, depth and stencil all get their count here, so they agree, as one
// render pass requires.
uint64_t MetalSampleCount(const VexraDisplaySurfaceMTL& surface)
{
    const auto requested = static_cast<uint64_t>(surface.msaaSamples);
    return MetalSupportsSampleCount(surface.device, requested) ? requested : 4;
}

mtl::MTLTexture* NewSurfaceTexture(const VexraDisplaySurfaceMTL& surface, const mtl::MTLTextureDescriptor& descriptor,
                            const char* label)
{
    mtl::MTLTexture* texture = surface.device->newTextureWithDescriptor(&descriptor);
    if (texture != nullptr && label != nullptr)
        texture->setLabel(label);
    return texture;
}

mtl::MTLTextureDescriptor Descriptor2D(mtl::MTLPixelFormat format, uint32_t width, uint32_t height, uint64_t usage)
{
    mtl::MTLTextureDescriptor descriptor;
    descriptor.textureType = mtl::MTLTextureType2D;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = 1;
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = 1;
    if (s_MetalCaps.descriptorUsage)
        descriptor.usage = usage;
    return descriptor;
}

void MakeMultisampleDescriptor(const VexraDisplaySurfaceMTL& surface, mtl::MTLTextureDescriptor& descriptor)
{
    descriptor.textureType = mtl::MTLTextureType2DMultisample;
    descriptor.sampleCount = MetalSampleCount(surface);
}

// A record of the device's layout over the surface's textures, made or updated in place. The
// records are back-buffer records: the device never releases their textures.
RenderSurfaceBase* MetalRecord(RenderSurfaceBase* existing, bool color, mtl::MTLTexture* texture, mtl::MTLTexture* resolve,
                          mtl::MTLTexture* stencil, uint32_t width, uint32_t height, int32_t samples)
{
    // The device is needed just to allocate a missing record. An existing one keeps its address,
    // so pointers to it stay good while its textures change from frame to frame.
    if (existing == nullptr)
    {
        GfxDeviceMetal* device = SurfaceMetalDevice();
        if (device == nullptr)
            return nullptr;
        existing = device->AllocRenderSurface(color);
    }
    auto& record = *static_cast<RenderSurfaceMetal*>(existing);
    record.width = static_cast<int32_t>(width);
    record.height = static_cast<int32_t>(height);
    record.depth = 1;
    record.samples = samples > 1 ? samples : 1;
    record.dimension = 2;
    record.colorSurface = color ? 1 : 0;
    record.backBuffer = 1;
    // A record without a texture is marked as failed. That is the state of the drawable's records
    // between CreateEngineBuffersMTL and the first StartFrameMTL; a later call with a texture
    // clears the mark.
    record.flags = texture != nullptr ? 0u : static_cast<uint32_t>(kSurfaceCreationFailed);
    record.texture = texture;
    record.resolveTexture = resolve;
    record.stencilTexture = stencil;
    // Gives 0 for a colour record or a missing texture, 1 for depth alone and 2 for depth with
    // stencil. If CreateSharedDepthMTL got its depth texture but no stencil texture, the result is
    // 1.
    record.depthFormat = color || texture == nullptr ? 0 : (stencil != nullptr ? 2 : 1);
    return existing;
}

void ReleaseMetalRecord(RenderSurfaceBase*& record)
{
    DestroyDisplayRenderSurface(record);
    record = nullptr;
}

void ReleaseSurfaceCacheObjects(VexraDisplaySurfaceBase& surface)
{
    // Texture, pixel buffer, then the cache.
    av::CFRelease(static_cast<av::CFObject*>(surface.cvTextureCacheTexture));
    av::CFRelease(static_cast<av::CFObject*>(surface.cvPixelBuffer));
    av::CFRelease(static_cast<av::CFObject*>(surface.cvTextureCache));
    surface.cvTextureCacheTexture = surface.cvPixelBuffer = surface.cvTextureCache = nullptr;
}

// Read from the texture and not from msaaSamples, because MetalSampleCount may have replaced the
// request: with 2 asked for and 4 made, the records must say 4.
int32_t MetalTargetSamples(const VexraDisplaySurfaceMTL& surface)
{
    return surface.targetAAColorRT != nullptr ? static_cast<int32_t>(surface.targetAAColorRT->sampleCount()) : 1;
}
}  // namespace

// --- Capabilities -------------------------------------------------------------------------------

const MetalSurfaceCaps& GetMetalSurfaceCaps() { return s_MetalCaps; }

void InitRenderingMetal()
{
    s_MetalCaps.multisampling = true;
    const mtl::MTLClassObject* descriptorClass = mtl::MTLBundleClassNamed("MTLTextureDescriptor");
    s_MetalCaps.descriptorUsage = descriptorClass != nullptr && descriptorClass->hasProperty("usage");
    GetShellFlags().multisampleSupported = true;
}

// A null device, or one that cannot answer the query, is taken to support 1 and 4, so there
// MetalSampleCount turns a request for 2 into 4.
bool MetalSupportsSampleCount(mtl::MTLDevice* device, uint64_t count)
{
    if (device != nullptr && device->respondsToSupportsTextureSampleCount())
        return device->supportsTextureSampleCount(count);
    return count == 1 || count == 4;
}

void InitSurfaceMTL(VexraDisplaySurfaceMTL& surface, mtl::CAMetalLayer* layer, mtl::MTLDevice* device)
{
    VEXRA_ASSERT(layer != nullptr && device != nullptr && surface.layer == nullptr);
    surface.api = 4;
    mtl::MTLAssign(surface.layer, layer);
    mtl::MTLAssign(surface.device, device);
    surface.commandQueue = device->newCommandQueue();
    // The frame sink sees what the layer presents.
    layer->setPresentHandler(&OnDrawablePresented, &surface);
}

void ReleaseSurfaceMTL(VexraDisplaySurfaceMTL& surface)
{
    // Users go before what they use: the drawable's texture first, then the records, then the
    // textures those point at, with queue, device and layer at the end.
    EndFrameMTL(surface);
    DestroyEngineBuffersMTL(surface);
    DestroySharedDepthMTL(surface);
    DestroyRenderingPartMTL(surface);
    DestroySystemPartMTL(surface);
    mtl::MTLRelease(surface.commandQueue);
    mtl::MTLRelease(surface.device);
    // The layer may live longer than the surface, and its handler holds the surface's address. The
    // check leaves the handler alone if another surface has taken the layer over.
    if (surface.layer != nullptr && surface.layer->presentHandlerData() == &surface)
        surface.layer->setPresentHandler(nullptr, nullptr);
    mtl::MTLRelease(surface.layer);
}

// --- System part --------------------------------------------------------------------------------

void CreateSystemPartMTL(VexraDisplaySurfaceMTL& surface)
{
    DestroySystemPartMTL(surface);
    mtl::CAMetalLayer& layer = *surface.layer;
    // Not presented inside a transaction, drawn asynchronously, over opaque black; readable drawables.
    layer.setPresentsWithTransaction(false);
    layer.setDrawsAsynchronously(true);
    layer.setBackgroundColor(mtl::MTLClearColor{0, 0, 0, 1});
    layer.setDevice(surface.device);
    layer.setPixelFormat(MetalColorFormat(surface));
    // A framebuffer-only drawable can serve as a render attachment but cannot be read back, which
    // ReadDrawablePixels needs.
    layer.setFramebufferOnly(false);
    layer.setDrawableSize(surface.systemW, surface.systemH);
    surface.colorFormat = static_cast<uint32_t>(MetalColorFormat(surface));
}

void DestroySystemPartMTL(VexraDisplaySurfaceMTL& surface) { mtl::MTLRelease(surface.systemColorRB); }

// --- Rendering part -----------------------------------------------------------------------------

void CreateRenderingPartMTL(VexraDisplaySurfaceMTL& surface)
{
    DestroyRenderingPartMTL(surface);
    const mtl::MTLPixelFormat format = MetalColorFormat(surface);
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH || surface.useCVTextureCache != 0)
    {
        if (surface.useCVTextureCache != 0)
            surface.cvTextureCache = CreateVideoTextureCache();
        if (surface.cvTextureCache != nullptr)
        {
            av::CVPixelBuffer* pixels = nullptr;
            av::CFObject* texture = CreateVideoCacheRenderTarget(static_cast<av::CFObject*>(surface.cvTextureCache),
                                                                 static_cast<int32_t>(surface.targetW),
                                                                 static_cast<int32_t>(surface.targetH), &pixels);
            surface.cvPixelBuffer = pixels;
            surface.cvTextureCacheTexture = texture;
            if (texture != nullptr)
                mtl::MTLAssign(surface.targetColorRT, GetMetalTextureFromCVTextureCache(texture));
        }
        // Without a cache (or when it failed): a plain texture.
        if (surface.targetColorRT == nullptr)
        {
            const mtl::MTLTextureDescriptor descriptor =
                Descriptor2D(format, surface.targetW, surface.targetH,
                             mtl::MTLTextureUsageShaderRead | mtl::MTLTextureUsageShaderWrite | mtl::MTLTextureUsageRenderTarget);
            surface.targetColorRT = NewSurfaceTexture(surface, descriptor, nullptr);
        }
        if (surface.targetColorRT != nullptr)
            surface.targetColorRT->setLabel("targetColorRT");
    }
    if (surface.msaaSamples > 1)
    {
        mtl::MTLTextureDescriptor descriptor = Descriptor2D(
            format, surface.targetW, surface.targetH, mtl::MTLTextureUsageShaderRead | mtl::MTLTextureUsageRenderTarget);
        MakeMultisampleDescriptor(surface, descriptor);
        surface.targetAAColorRT = NewSurfaceTexture(surface, descriptor, "targetAAColorRT");
        // The resolve target: with multisampling there is always an offscreen single-sample target.
        if (surface.targetColorRT == nullptr)
        {
            // The multisample descriptor is turned back to one sample, so format and size match
            // the source, as a Metal resolve requires. A target already made above, for a
            // different size or the texture cache, serves as the resolve target instead.
            descriptor.textureType = mtl::MTLTextureType2D;
            descriptor.sampleCount = 1;
            surface.targetColorRT = NewSurfaceTexture(surface, descriptor, nullptr);
        }
    }
}

void DestroyRenderingPartMTL(VexraDisplaySurfaceMTL& surface)
{
    // The colour target may come from the cache's texture, so it is released before the cache
    // objects. CreateRenderingPartMTL tests targetColorRT for null after this call, so a pointer
    // left behind would stop a new target from being made.
    mtl::MTLRelease(surface.targetColorRT);
    mtl::MTLRelease(surface.targetAAColorRT);
    ReleaseSurfaceCacheObjects(surface);
}

// --- Shared depth -------------------------------------------------------------------------------

void CreateSharedDepthMTL(VexraDisplaySurfaceMTL& surface)
{
    // Depth and stencil are always made on Metal (disableDepthAndStencil does not apply).
    DestroySharedDepthMTL(surface);
    mtl::MTLTextureDescriptor depth =
        Descriptor2D(mtl::MTLPixelFormatDepth32Float, surface.targetW, surface.targetH, mtl::MTLTextureUsageRenderTarget);
    mtl::MTLTextureDescriptor stencil =
        Descriptor2D(mtl::MTLPixelFormatStencil8, surface.targetW, surface.targetH, mtl::MTLTextureUsageRenderTarget);
    if (surface.msaaSamples > 1)
    {
        MakeMultisampleDescriptor(surface, depth);
        MakeMultisampleDescriptor(surface, stencil);
    }
    surface.depthRB = NewSurfaceTexture(surface, depth, nullptr);
    surface.stencilRB = NewSurfaceTexture(surface, stencil, nullptr);
}

void DestroySharedDepthMTL(VexraDisplaySurfaceMTL& surface)
{
    mtl::MTLRelease(surface.depthRB);
    mtl::MTLRelease(surface.stencilRB);
}

// --- Engine buffers -----------------------------------------------------------------------------

void CreateEngineBuffersMTL(VexraDisplaySurfaceMTL& surface)
{
    const int32_t samples = MetalTargetSamples(surface);
    // The engine draws into the multisample texture with targetColorRT as its resolve texture, or
    // into targetColorRT itself. With neither, its target is a drawable that has not been fetched
    // yet, so the record starts without a texture.
    if (surface.targetAAColorRT != nullptr)
        surface.engineColorBuffer = MetalRecord(surface.engineColorBuffer, true, surface.targetAAColorRT, surface.targetColorRT,
                                           nullptr, surface.targetW, surface.targetH, samples);
    else if (surface.targetColorRT != nullptr)
        surface.engineColorBuffer = MetalRecord(surface.engineColorBuffer, true, surface.targetColorRT, nullptr, nullptr,
                                           surface.targetW, surface.targetH, 1);
    else   // pointed at the drawable every frame
        surface.engineColorBuffer =
            MetalRecord(surface.engineColorBuffer, true, nullptr, nullptr, nullptr, surface.systemW, surface.systemH, 1);
    surface.engineDepthBuffer = MetalRecord(surface.engineDepthBuffer, false, surface.depthRB, nullptr, surface.stencilRB,
                                       surface.targetW, surface.targetH, samples);
    // Both system records start without a texture and are marked failed. StartFrameMTL fills in
    // the colour one; the depth one stays empty, as a drawable has no depth.
    surface.systemColorBuffer =
        MetalRecord(surface.systemColorBuffer, true, nullptr, nullptr, nullptr, surface.systemW, surface.systemH, 1);
    surface.systemDepthBuffer =
        MetalRecord(surface.systemDepthBuffer, false, nullptr, nullptr, nullptr, surface.systemW, surface.systemH, 1);
}

// The records go but the textures stay: they belong to the other layers, which release them in
// their own destroy steps.
void DestroyEngineBuffersMTL(VexraDisplaySurfaceMTL& surface)
{
    ReleaseMetalRecord(surface.engineColorBuffer);
    ReleaseMetalRecord(surface.systemColorBuffer);
    ReleaseMetalRecord(surface.engineDepthBuffer);
    ReleaseMetalRecord(surface.systemDepthBuffer);
}

// --- Frames -------------------------------------------------------------------------------------

void StartFrameMTL(VexraDisplaySurfaceMTL& surface)
{
    // nextDrawable returns null when no drawable becomes free in time. PresentMTL tests the field
    // and then presents nothing for this frame.
    surface.drawable = surface.layer != nullptr ? surface.layer->nextDrawable() : nullptr;
    if (surface.drawable == nullptr)
        return;
    mtl::MTLAssign(surface.systemColorRB, surface.drawable->texture());
    if (surface.systemColorRB == nullptr)
    {
        DetachCamerasFromSurfaces(surface.engineColorBuffer, surface.engineDepthBuffer);
        return;
    }
    surface.systemColorBuffer =
        MetalRecord(surface.systemColorBuffer, true, surface.systemColorRB, nullptr, nullptr, surface.systemW, surface.systemH, 1);
    // With an offscreen target the engine record does not depend on the drawable and is left
    // alone. Otherwise it is pointed at this frame's texture, directly or as the resolve texture
    // of the multisample one.
    if (surface.targetColorRT == nullptr)
    {
        if (surface.targetAAColorRT != nullptr)
            surface.engineColorBuffer = MetalRecord(surface.engineColorBuffer, true, surface.targetAAColorRT, surface.systemColorRB,
                                               nullptr, surface.targetW, surface.targetH, MetalTargetSamples(surface));
        else
            surface.engineColorBuffer = MetalRecord(surface.engineColorBuffer, true, surface.systemColorRB, nullptr, nullptr,
                                               surface.targetW, surface.targetH, 1);
    }
}

void EndFrameMTL(VexraDisplaySurfaceMTL& surface)
{
    // Lets go of the texture that StartFrameMTL assigned. PresentMTL still needs the drawable, so
    // this must come after it.
    mtl::MTLRelease(surface.systemColorRB);
    surface.drawable = nullptr;
}

void PreparePresentMTL(VexraDisplaySurfaceMTL& surface)
{
    GfxDeviceMetal* device = SurfaceMetalDevice();
    // With -unread-frames drop, a frame that no screenshot takes and no frame sink sees is not
    // copied to the drawable (nothing reads the drawable before a read frame copies its own).
    const bool read = !DropsUnreadFrames() || s_SinkMTL != nullptr || HasPendingScreenshot();
    // A pending screenshot takes the engine's picture of the frame (before it goes to the drawable).
    if (surface.allowScreenshot != 0 && device != nullptr && HasPendingScreenshot())
        CapturePendingScreenshot();
    // The value of read was worked out before the screenshot was taken, so a frame whose one
    // reader was that screenshot is still copied.
    if (surface.targetColorRT != nullptr && surface.systemColorRB != nullptr && device != nullptr && read)
    {
        // The offscreen frame (resolved into targetColorRT when multisampled) drawn over the drawable.
        device->EndRenderPass();
        // The pass is closed first, as Metal allows one open encoder per command buffer. Ending it
        // is also what writes a multisample frame's resolve into targetColorRT, the texture read
        // here.
        device->BlitTexture(surface.targetColorRT, 0, 0, surface.systemColorRB, 0, 0);
    }
    SendFrameResolvedToRenderDelegate();
}

void PresentMTL(VexraDisplaySurfaceMTL& surface)
{
    GfxDeviceMetal* device = SurfaceMetalDevice();
    if (surface.drawable == nullptr || device == nullptr)
        return;
    // A drawable must be scheduled on a command buffer that has not been committed yet;
    // EnsureCommandBuffer covers a frame that left none open.
    device->EndRenderPass();
    device->EnsureCommandBuffer();
    if (mtl::MTLCommandBuffer* commands = device->GetCommandBuffer())
        commands->presentDrawable(surface.drawable);
}

void SetFrameSinkMTL(FrameSinkFunctionMTL sink, void* userData)
{
    s_SinkMTL = sink;
    s_SinkMTLData = userData;
}

bool ReadDrawablePixels(mtl::MTLTexture& drawable, std::vector<uint8_t>& rgba)
{
    // Cleared first, so a failure below leaves an empty buffer and not the pixels of an earlier
    // read.
    rgba.clear();
    const mtl::MTLPixelFormat format = drawable.pixelFormat();
    const bool bgra = format == mtl::MTLPixelFormatBGRA8Unorm || format == mtl::MTLPixelFormatBGRA8Unorm_sRGB;
    if (!bgra && format != mtl::MTLPixelFormatRGBA8Unorm && format != mtl::MTLPixelFormatRGBA8Unorm_sRGB)
        return false;
    const uint64_t width = drawable.width(), height = drawable.height();
    std::vector<uint8_t> rows(static_cast<size_t>(width * height * 4));
    // getBytes does not wait for the GPU, so the work that draws the texture must have finished
    // before this function is called.
    if (!drawable.getBytes(rows.data(), width * 4, 0, mtl::MTLRegionMake2D(0, 0, width, height), 0, 0))
        return false;
    rgba.resize(rows.size());
    for (uint64_t y = 0; y < height; ++y)
    {
        // Metal's first row is the top one, so rows are taken from the end to give the bottom row
        // first, as glReadPixels does. With height 4, output row 0 comes from input row 3 and
        // output row 3 from input row 0.
        const uint8_t* from = &rows[static_cast<size_t>((height - 1 - y) * width * 4)];
        uint8_t* to = &rgba[static_cast<size_t>(y * width * 4)];
        for (uint64_t x = 0; x < width; ++x, from += 4, to += 4)
        {
            // For BGRA, red and blue change places: stored bytes 10, 20, 30, 255 become 30, 20,
            // 10, 255. RGBA bytes pass straight through, and sRGB values are copied as stored,
            // without conversion.
            to[0] = from[bgra ? 2 : 0];
            to[1] = from[1];
            to[2] = from[bgra ? 0 : 2];
            to[3] = from[3];
        }
    }
    return true;
}
