/*
 * Implements the Metal graphics device: it records rendering into a command buffer, opens render
 * passes lazily, and keeps the textures, samplers and render states that drawing refers to.
 * SetRenderTargetsImpl just notes the targets in m_Active; an encoder opens at the first Clear or
 * EnsureRenderPass, and EndRenderPass closes it. PresentFrame commits the buffer, and
 * BeginNextFrame starts another with the back buffer bound. The m_InFlight semaphore limits
 * unfinished frames, its permits coming back from completion handlers. Texture records are
 * published by address through TextureHandleMap, so a record has to leave that map before its
 * memory is reused.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalConstantRing.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"
#include "Runtime/Platform/SystemInformation.h"

using namespace metal;

namespace
{
// The number of presented frames that may be unfinished on the GPU. PresentFrame takes one permit
// per frame, so with four still running the fifth present blocks until a completion handler gives
// a permit back.
constexpr int32_t kQueuedFrames = 4;
constexpr uint32_t kScratchPageSize = 4 * 1024 * 1024;
constexpr uint32_t kScratchWaitingLimit = 16;
constexpr uint32_t kScratchMinimumWaiting = 4;

// The sixteen descriptor classes the device makes its descriptors from.
constexpr const char* kDescriptorClasses[] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLComputePipelineDescriptor", "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor",
    "MTLVertexDescriptor", "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor",
    "MTLCompileOptions",
};

// An unchecked cast: surfaces handed to this device must have been allocated as
// RenderSurfaceMetal, the size that RenderSurfaceStructMemorySize reports. Null stays null.
RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

// A format code without a case of its own becomes RGBA8Unorm, so surface creation goes on with
// that layout instead of failing.
mtl::MTLPixelFormat ColorFormatOf(int32_t renderTextureFormat)
{
    switch (renderTextureFormat)
    {
        case 0:
        case 20: return mtl::MTLPixelFormatBGRA8Unorm;
        case 25: return mtl::MTLPixelFormatRG8Unorm;
        case 2: return mtl::MTLPixelFormatRGBA16Float;
        case 11: return mtl::MTLPixelFormatRGBA32Float;
        case 14: return mtl::MTLPixelFormatR32Float;
        case 16: return mtl::MTLPixelFormatR8Unorm;
        default: return mtl::MTLPixelFormatRGBA8Unorm;
    }
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }
}  // namespace

// memset clears the padding between the fields as well as the fields, so a new key has no
// indeterminate bytes that could upset a comparison or hash over its raw memory.
RenderPipelineKey MakeRenderPipelineKey()
{
    RenderPipelineKey key;
    std::memset(&key, 0, sizeof(key));
    return key;
}

DepthStencilKey MakeDepthStencilKey()
{
    DepthStencilKey key;
    std::memset(&key, 0, sizeof(key));
    return key;
}

// The order follows the dependencies: the scratch buffer needs the device and the deferred list,
// the ring allocates from the scratch buffer, and the hook hears of the device last, when its
// members are set up. The device is retained here and released at the end of the destructor, so
// the caller keeps its own reference.
GfxDeviceMetal::GfxDeviceMetal(mtl::MTLDevice* device) : GfxThreadableDevice(MemLabel::GfxDevice), m_Device(device), m_InFlight(0, kQueuedFrames)
{
    m_Device->retain();
    m_Renderer = kGfxRendererMetal;
    m_MaxBufferedFrames = kQueuedFrames;
    // The semaphore is built with a count of 0 and filled here to its four permits.
    m_InFlight.Signal(kQueuedFrames);
    for (RenderSurfaceMetal* record : {&m_BackBufferColorRecord, &m_BackBufferDepthRecord})
    {
        record->samples = 1;
        record->depth = 1;
        record->dimension = 2;
        // This mark makes MirrorForBackBuffer flip rectangles and keeps
        // DestroyRenderSurfacePlatform from releasing textures that belong to the platform.
        // AliasRenderSurface preserves it when it overwrites the record.
        record->backBuffer = 1;
    }
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColor = &m_BackBufferColorRecord;
    m_BackBufferDepth = &m_BackBufferDepthRecord;
    m_Scratch = VEXRA_NEW(MetalScratchBuffer, MemLabel::GfxDevice)(m_Device, 0, kScratchPageSize, kScratchWaitingLimit,
                                                                   kScratchMinimumWaiting, &m_Deferred);
    m_Ring = VEXRA_NEW(MetalConstantRing, MemLabel::GfxDevice)(*m_Scratch);
    m_Ring->BeginFrame();
    m_Declarations = VEXRA_NEW(VertexDeclarationCacheMetal, MemLabel::GfxDevice)();
    SetMetalProgramDevice(m_Device);
    ClearRandomWriteTargets();
    InvalidateState();
    ResetFrameStats();
    if (const GfxDeviceHooks& hooks = GetGfxDeviceHooks(); hooks.deviceEvent != nullptr)
        hooks.deviceEvent(m_Device, kGfxRendererMetal, 0);
}

// Tears down in dependency order: the hook is told first, while everything still exists; then the
// open pass and the buffers go, the GPU is drained, and only after that are the ring, scratch
// memory, samplers, textures and pipelines released. Releasing them before the drain could take
// resources from frames still running. EndRenderPass reads the back-buffer pointers, so those are
// cleared near the end.
GfxDeviceMetal::~GfxDeviceMetal()
{
    if (const GfxDeviceHooks& hooks = GetGfxDeviceHooks(); hooks.deviceEvent != nullptr)
        hooks.deviceEvent(nullptr, kGfxRendererMetal, 1);
    EndRenderPass();
    ReleaseBuiltinShaders();
    EndGeometryJobFrame();
    ReleaseDynamicVBO();
    ReleaseDefaultBuffers();
    while (GetBufferListHead() != nullptr)
        DeleteBuffer(GetBufferListHead());
    // Destroying a buffer changes the container, so the loop takes the first entry afresh on each
    // turn instead of holding an iterator.
    while (!m_ComputeBuffers.empty())
        DestroyComputeBuffer(m_ComputeBuffers.begin()->first);
    VEXRA_DELETE(m_Declarations, MemLabel::GfxDevice);
    m_Declarations = nullptr;
    // The last frame's work goes to the GPU, and the device waits for every frame it submitted: the
    // completion handlers signal this device's semaphore.
    if (m_CommandBuffer != nullptr)
        SubmitCommandBuffer(false);
    // A manual timeline has to be stepped by hand until nothing is pending; otherwise one call
    // blocks until the GPU is idle. Both paths must finish before m_InFlight is destroyed, because
    // the handlers hold a bare pointer to it.
    if (mtl::MTLTimelineIsManual())
        while (mtl::MTLTimelineCompleteNext())
        {
        }
    else
        mtl::MTLTimelineWaitIdle();
    // The ring was built on a reference to the scratch buffer, so it is deleted first.
    VEXRA_DELETE(m_Ring, MemLabel::GfxDevice);
    m_Ring = nullptr;
    VEXRA_DELETE(m_Scratch, MemLabel::GfxDevice);
    m_Scratch = nullptr;
    mtl::MTLRelease(m_Fallback);
    mtl::MTLRelease(m_DefaultVertexBuffer);
    for (auto& entry : m_Samplers)
        mtl::MTLRelease(entry.second);
    // The scratch buffer was given a pointer to this list. Emptying the list after the scratch
    // buffer is gone also releases anything that its deletion may have queued.
    m_Deferred.ReleaseAll();
    // DropTexture erases the entry it is given, which is why this loop restarts from begin(); a
    // range-for would step from an erased element.
    while (!m_Textures.empty())
        DropTexture(m_Textures.begin()->first);
    for (auto& entry : m_DepthStencilStates)
        mtl::MTLRelease(entry.second);
    for (auto& entry : m_ComputePipelines)
        mtl::MTLRelease(entry.second);
    for (auto& entry : m_Pipelines)
        mtl::MTLRelease(entry.second);
    mtl::MTLRelease(m_PassDescriptor);
    // The program device is process-wide. It is cleared only if it still names this device, so a
    // device set later by someone else is left in place.
    if (GetMetalProgramDevice() == m_Device)
        SetMetalProgramDevice(nullptr);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    m_Device->release();
}

// --- Creation ------------------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceMetal()
{
    // The descriptor classes are looked up before anything is initialised, so a missing one ends
    // in a logged error and a null result with nothing to undo.
    for (const char* name : kDescriptorClasses)
    {
        if (mtl::MTLBundleClassNamed(name) == nullptr)
        {
            ErrorString((std::string("Metal: the framework has no class ") + name).c_str());
            return nullptr;
        }
    }
    if (!MetalPlatformInitRendering())
        return nullptr;
    mtl::MTLDevice* device = MetalPlatformDevice();
    if (device == nullptr)
        return nullptr;
    ResetFrameIndices();
    // The capabilities must be filled in before the device starts its first frame, because
    // BeginNextFrame already reads hasDepthResolve from them.
    InitMetalGraphicsCaps(GetGraphicsCaps(), *device);
    GetGraphicsCaps().PostInitialize(GetPhysicalMemoryMB());
    auto* metal = VEXRA_NEW(GfxDeviceMetal, MemLabel::GfxDevice)(device);
    // The display surface exists: its surfaces are the first frame's back buffer.
    metal->BeginNextFrame(MetalPlatformMainColorSurface(), MetalPlatformMainDepthSurface());
    return metal;
}

void InstallGfxDeviceMetalFactory(GfxDevice* (*openGLES)(int32_t renderer), GpuProgramFactory glsl)
{
    // Only the addresses of these tables are passed on, so they are static to outlive the call. A
    // second call overwrites the same objects with the new functions.
    static GfxDeviceFactories factories;
    factories = GfxDeviceFactories{openGLES, &CreateGfxDeviceMetal, nullptr};
    SetGfxDeviceFactories(&factories);
    static GpuProgramFactories programs;
    programs = GpuProgramFactories{glsl, &CreateGpuProgramMetal};
    SetGpuProgramFactories(&programs);
}

// --- Command buffers and frames -----------------------------------------------------------------

void GfxDeviceMetal::EnsureCommandBuffer()
{
    // Does nothing while a buffer is being recorded. If the platform has no queue, m_CommandBuffer
    // stays null, and callers have to allow for that.
    if (m_CommandBuffer != nullptr)
        return;
    mtl::MTLCommandQueue* queue = MetalPlatformCommandQueue();
    if (queue == nullptr)
        return;
    m_CommandBuffer = queue->commandBuffer();
    // Enqueuing reserves the buffer's place in the queue now, so the execution order is the order
    // of creation even if another buffer is committed earlier.
    m_CommandBuffer->enqueue();
}

// Ends a compute encoder that is still open, then commits and releases the buffer. A render pass
// is not ended here: callers run EndRenderPass first, because Metal does not accept a commit while
// an encoder is open.
void GfxDeviceMetal::SubmitCommandBuffer(bool wait)
{
    if (m_ComputeEncoder != nullptr)
    {
        m_ComputeEncoder->endEncoding();
        m_ComputeEncoder = nullptr;
    }
    if (m_CommandBuffer == nullptr)
        return;
    // The ring gives up its current allocation before the commit, so data for the next command
    // buffer does not continue in memory the GPU is about to read.
    if (m_Ring != nullptr)
        m_Ring->DropAllocation();
    m_CommandBuffer->commit();
    if (wait)
        m_CommandBuffer->waitUntilCompleted();
    // MTLRelease has to leave the member null, since that is the sign by which EnsureCommandBuffer
    // makes a new buffer.
    mtl::MTLRelease(m_CommandBuffer);
}

void GfxDeviceMetal::BeginFrame()
{
    // Runs once per frame index, however often BeginFrame is called within a frame. The platform
    // starts its frame before the surfaces are read, and the two records then take on those
    // surfaces.
    if (m_BackBufferFrame != GetCurrentFrameIndex())
    {
        MetalPlatformStartFrameRendering();
        AliasRenderSurface(&m_BackBufferColorRecord, MetalPlatformMainColorSurface());
        AliasRenderSurface(&m_BackBufferDepthRecord, MetalPlatformMainDepthSurface());
        m_BackBufferFrame = GetCurrentFrameIndex();
    }
    EnsureCommandBuffer();
    m_InsideFrame = true;
}

void GfxDeviceMetal::EndFrame() { m_InsideFrame = false; }

void GfxDeviceMetal::PresentFrame(int32_t)
{
    // The pass is closed first so that its work, including any mipmap blit, is in the command
    // buffer before the platform adds its end-of-frame work and the buffer is committed.
    EndRenderPass();
    InvalidateState();
    MetalPlatformNotifyPresent(m_Stats);
    MetalPlatformEndFrameRendering(m_CommandBuffer);
    // Takes this frame's permit before the commit, so the CPU stops here when it is four frames
    // ahead of the GPU.
    m_InFlight.Wait();
    if (m_CommandBuffer != nullptr)
    {
        // The index is copied because BeginNextFrame advances the global one, possibly before the
        // handler runs. The handler must be added before the commit, as Metal takes none
        // afterwards.
        const int32_t frame = GetCurrentFrameIndex();
        LightweightSemaphore* inFlight = &m_InFlight;
        m_CommandBuffer->addCompletedHandler([frame, inFlight](mtl::MTLCommandBuffer*) {
            SetLastCompletedFrameIndex(frame);
            inFlight->Signal(1);
        });
    }
    else
        m_InFlight.Signal(1);
    // Without a command buffer no handler will return the permit, so the branch above has given it
    // back at once; otherwise four such frames would use up the permits and the next present would
    // wait for ever.
    SubmitCommandBuffer(false);
    BeginNextFrame(MetalPlatformMainColorSurface(), MetalPlatformMainDepthSurface());
}

void GfxDeviceMetal::BeginNextFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Advancing the index first makes the next BeginFrame see a new frame and fetch the platform's
    // surfaces again.
    AdvanceCurrentFrameIndex();
    EnsureCommandBuffer();
    SetBackBufferColorDepthSurface(color, depth);
    // The clear codes have to be in place before BindBackBuffer, which moves the load and store
    // codes of the current back-buffer surfaces into the target setup.
    m_BackBufferColorRecord.loadAction = kLoadActionClear;
    m_BackBufferDepthRecord.loadAction = kLoadActionClear;
    if (GetGraphicsCaps().metal.hasDepthResolve)
        m_BackBufferColorRecord.deviceFlags = m_BackBufferDepthRecord.deviceFlags = 0;
    BindBackBuffer();
    // The ring allocates from the scratch buffer, so the scratch buffer moves on to the new frame
    // before the ring begins its own.
    m_Scratch->FrameTick();
    m_Deferred.SweepAtFrameStart();
    m_Ring->BeginFrame();
}

void GfxDeviceMetal::BindBackBuffer()
{
    // The surfaces' one-shot load and store codes go into the setup and are reset on the surfaces.
    GfxRenderTargetSetup setup;
    setup.color[0] = m_BackBufferColor;
    setup.depth = m_BackBufferDepth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.depthSlice = 0;
    setup.colorLoadAction[0] = m_BackBufferColor->loadAction;
    setup.colorStoreAction[0] = m_BackBufferColor->storeAction;
    setup.depthLoadAction = m_BackBufferDepth->loadAction;
    setup.depthStoreAction = m_BackBufferDepth->storeAction;
    m_BackBufferColor->loadAction = m_BackBufferColor->storeAction = 0;
    m_BackBufferDepth->loadAction = m_BackBufferDepth->storeAction = 0;
    SetRenderTargets(setup);
}

void GfxDeviceMetal::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
    // EndRenderPass points m_Active at the back buffer, so it comes after the base class has been
    // given the new surfaces.
    EndRenderPass();
}

void GfxDeviceMetal::AliasRenderSurface(RenderSurfaceMetal* destination, const RenderSurfaceMetal* source)
{
    // The copy below overwrites the whole destination, so what has to survive is saved first. With
    // the same texture id and size the record still describes the same surface: it keeps its
    // deviceFlags, and a depth record also keeps its depthFormat. A change of size, say from 1920
    // to 1280 wide, takes both from the source.
    const bool same = destination->textureID == source->textureID && destination->width == source->width &&
                      destination->height == source->height;
    const uint32_t flags = destination->deviceFlags;
    const int32_t depthFormat = destination->depthFormat;
    const uint8_t backBuffer = destination->backBuffer;
    // The texture pointers are copied without taking references, so the alias does not own them.
    std::memcpy(destination, source, sizeof(RenderSurfaceMetal));
    destination->backBuffer = backBuffer | source->backBuffer;
    if (same)
    {
        destination->deviceFlags = flags;
        if (!destination->colorSurface)
            destination->depthFormat = depthFormat;
    }
}

void GfxDeviceMetal::SetRenderSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal* metal = AsMetal(surface);
    if ((flags & 0x4) != 0 && !GetGraphicsCaps().metal.hasStoreAndResolve)
    {
        // Without store-and-resolve, bit 0x4 makes BeginRenderPass attach the single-sample
        // texture in place of the multisampled one. It is dropped for a surface that is among the
        // active targets. Textures are compared instead of record addresses because aliased
        // records can share one texture.
        bool active = m_Active.depth != nullptr && AsMetal(m_Active.depth)->texture == metal->texture;
        for (int32_t i = 0; i < m_Active.colorCount && !active; ++i)
            active = m_Active.color[i] != nullptr && AsMetal(m_Active.color[i])->texture == metal->texture;
        if (active)
            flags &= ~0x4u;
    }
    metal->deviceFlags = flags;
}

void* GfxDeviceMetal::GetNativeGfxDevice() { return m_Device; }

// --- Render targets and passes ------------------------------------------------------------------

void GfxDeviceMetal::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Compares surfaces, mip level, face and slice. A setup that differs from the active one in
    // nothing but load and store actions counts as the same and is ignored.
    bool same = setup.depth == m_Active.depth && setup.colorCount == m_Active.colorCount &&
                setup.mipLevel == m_Active.mipLevel && setup.cubemapFace == m_Active.cubemapFace &&
                setup.depthSlice == m_Active.depthSlice;
    for (int32_t i = 0; i < 8 && same; ++i)
        same = setup.color[i] == m_Active.color[i];
    if (same)
        return;
    ++m_Stats.frame.renderTargetChanges;
    InvalidateState();
    // Multisampled surfaces that are being unbound lose their deviceFlags. This has to precede
    // EndRenderPass, which replaces the first colour target and the depth target in m_Active.
    if (GetGraphicsCaps().metal.isBelowFamily3)
    {
        for (int32_t i = 0; i < 8; ++i)
            if (m_Active.color[i] != nullptr && m_Active.color[i]->samples > 1 && setup.color[i] != m_Active.color[i])
                AsMetal(m_Active.color[i])->deviceFlags = 0;
        if (m_Active.depth != nullptr && m_Active.depth->samples > 1 && setup.depth != m_Active.depth)
            AsMetal(m_Active.depth)->deviceFlags = 0;
    }
    // The old pass must end before m_Active is replaced: EndRenderPass uses it to find surfaces
    // that need mipmaps and then writes the back buffer into it, which would overwrite the new
    // targets.
    EndRenderPass();
    m_Active = setup;
    const RenderSurfaceBase* first = m_Active.color[0];
    // The rectangles restart at the full size of the chosen level: a 1024 by 512 surface at mip 2
    // gives 256 by 128. A negative level counts as 0.
    const int32_t mip = m_Active.mipLevel > 0 ? m_Active.mipLevel : 0;
    const RectInt full = first != nullptr ? RectInt{0, 0, first->width >> mip, first->height >> mip} : RectInt{};
    m_Viewport = m_Scissor = m_UserViewport = m_UserScissor = full;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index) const
{
    return index >= 0 && index < 8 ? m_Active.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface() const { return m_Active.depth; }

int32_t GfxDeviceMetal::GetActiveRenderTargetCount() const { return m_Active.colorCount; }

void GfxDeviceMetal::EnsureRenderPass()
{
    // Opens the pass without clear flags, so the surfaces' own load actions decide. Where one of
    // those asks for a clear, the colour is transparent black, stencil is 0 and depth is 1.0 - 1.0
    // = 0.
    if (!m_PassOpen)
        BeginRenderPass(0, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
}

namespace
{
// Level and slice of an attachment from the setup (clamped to what the texture has).
void PlaceAttachment(mtl::MTLRenderPassAttachmentDescriptor& attachment, const RenderSurfaceBase& surface,
                     const GfxRenderTargetSetup& setup)
{
    // Reads the level count from the attachment's texture, so the texture must be set before this
    // call. With 3 levels, a request for mip 5 gives 2 and one for -1 gives 0. The depth slice is
    // kept from going below zero but not checked against the texture, so the caller must give a
    // valid one.
    const int32_t levels = attachment.texture != nullptr ? static_cast<int32_t>(attachment.texture->mipmapLevelCount()) : 1;
    attachment.level = attachment.texture != nullptr ? static_cast<uint64_t>(Clamp(setup.mipLevel, 0, levels - 1)) : 0;
    attachment.slice = 0;
    attachment.depthPlane = 0;
    if (surface.dimension == 3)
        attachment.depthPlane = static_cast<uint64_t>(setup.depthSlice > 0 ? setup.depthSlice : 0);
    else if (surface.dimension == 5)
        attachment.slice = static_cast<uint64_t>(setup.depthSlice > 0 ? setup.depthSlice : 0);
    else if (surface.dimension == 4)
        attachment.slice = static_cast<uint64_t>(Clamp(setup.cubemapFace, 0, 5));
}

mtl::MTLLoadAction LoadActionOf(bool clearFlag, uint8_t code)
{
    // An explicit clear wins over the stored code, and a code that is neither clear nor don't-care
    // loads the old contents.
    if (clearFlag || code == kLoadActionClear)
        return mtl::MTLLoadActionClear;
    return code == kLoadActionDontCare ? mtl::MTLLoadActionDontCare : mtl::MTLLoadActionLoad;
}
}  // namespace

// Builds a pass descriptor from m_Active and opens the encoder on it. Bits 1, 2 and 4 of
// clearFlags clear colour, depth and stencil through the load actions, so no draw is needed.
// Targets without a texture are left out.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, int32_t stencil, float depth)
{
    const GraphicsCaps::Metal& caps = GetGraphicsCaps().metal;
    mtl::MTLRelease(m_PassDescriptor);
    m_PassDescriptor = mtl::MTLRenderPassDescriptor::renderPassDescriptor();
    for (int32_t i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        RenderSurfaceBase* base = m_Active.color[i];
        if (base == nullptr || AsMetal(base)->texture == nullptr)
            continue;
        RenderSurfaceMetal& surface = *AsMetal(base);
        mtl::MTLRenderPassAttachmentDescriptor& attachment = m_PassDescriptor->colorAttachments[i];
        mtl::MTLTexture* texture = surface.texture;
        mtl::MTLTexture* resolve = surface.samples < 2 ? nullptr : surface.resolveTexture;
        // The surface asked for single-sample rendering and the GPU cannot store and resolve in
        // one pass, so the pass draws straight into the resolve texture and has nothing left to
        // resolve.
        if (resolve != nullptr && (surface.deviceFlags & 0x4) != 0 && !caps.hasStoreAndResolve)
        {
            texture = resolve;
            resolve = nullptr;
        }
        attachment.setTexture(texture);
        PlaceAttachment(attachment, surface, m_Active);
        attachment.clearColor = mtl::MTLClearColorMake(color.r, color.g, color.b, color.a);
        attachment.loadAction = LoadActionOf((clearFlags & 1) != 0, m_Active.colorLoadAction[i]);
        // Don't-care wins even over a resolve. Otherwise a multisampled target is resolved; its
        // samples are also kept where the GPU supports storing and resolving together, and are
        // lost where it does not.
        if (m_Active.colorStoreAction[i] == kStoreActionDontCare)
            attachment.storeAction = mtl::MTLStoreActionDontCare;
        else if (resolve != nullptr)
            attachment.storeAction = caps.hasStoreAndResolve ? mtl::MTLStoreActionStoreAndMultisampleResolve
                                                             : mtl::MTLStoreActionMultisampleResolve;
        else
            attachment.storeAction = mtl::MTLStoreActionStore;
        attachment.setResolveTexture(resolve);
        attachment.resolveLevel = attachment.level;
        attachment.resolveSlice = attachment.slice;
    }
    if (m_Active.depth != nullptr)
    {
        RenderSurfaceMetal& d = *AsMetal(m_Active.depth);
        const bool fallback = (d.deviceFlags & 0x4) != 0 && !caps.hasStoreAndResolve;
        // Multisampled depth and stencil are not stored after the pass. The change is made in
        // m_Active, so it also holds if the pass is reopened on the same targets.
        if (d.samples > 1)
            m_Active.depthStoreAction = kStoreActionDontCare;
        if (d.texture != nullptr)
        {
            mtl::MTLRenderPassAttachmentDescriptor& attachment = m_PassDescriptor->depthAttachment;
            attachment.setTexture(fallback && d.singleSampleDepth != nullptr ? d.singleSampleDepth : d.texture);
            PlaceAttachment(attachment, d, m_Active);
            // Depth runs reversed here: a clear to the far value 1.0 writes 0.0, and 0.25 writes
            // 0.75.
            attachment.clearDepth = 1.0 - static_cast<double>(depth);
            attachment.loadAction = LoadActionOf((clearFlags & 2) != 0, m_Active.depthLoadAction);
            attachment.storeAction = m_Active.depthStoreAction == kStoreActionDontCare ? mtl::MTLStoreActionDontCare
                                                                                         : mtl::MTLStoreActionStore;
            // Replaces the store action chosen above: the multisampled depth is resolved into its
            // single-sample copy, which a later pass can attach once bit 0x4 is set.
            if (d.singleSampleDepth != nullptr && !fallback && (d.deviceFlags & 0x4) == 0 && caps.hasDepthResolve &&
                !caps.hasStoreAndResolve)
            {
                attachment.storeAction = mtl::MTLStoreActionMultisampleResolve;
                attachment.setResolveTexture(d.singleSampleDepth);
            }
        }
        if (d.stencilTexture != nullptr)
        {
            mtl::MTLRenderPassAttachmentDescriptor& attachment = m_PassDescriptor->stencilAttachment;
            attachment.setTexture(fallback && d.singleSampleStencil != nullptr ? d.singleSampleStencil : d.stencilTexture);
            PlaceAttachment(attachment, d, m_Active);
            attachment.clearStencil = static_cast<uint32_t>(stencil);
            attachment.loadAction = LoadActionOf((clearFlags & 4) != 0, m_Active.depthLoadAction);
            attachment.storeAction = m_Active.depthStoreAction == kStoreActionDontCare ? mtl::MTLStoreActionDontCare
                                                                                         : mtl::MTLStoreActionStore;
            // Only depth is given a resolve texture in this method, so the single-sample stencil
            // attached here has received nothing from the multisampled pass. It is cleared instead
            // of loaded.
            if (d.singleSampleStencil != nullptr && (d.deviceFlags & 0x4) != 0 && caps.hasDepthResolve &&
                !caps.hasStoreAndResolve)
                attachment.loadAction = mtl::MTLLoadActionClear;
        }
    }
    EnsureCommandBuffer();
    // Without a command buffer the pass stays closed. The descriptor is kept until the next
    // BeginRenderPass or the destructor releases it.
    if (m_CommandBuffer == nullptr)
        return;
    m_RenderEncoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(m_PassDescriptor);
    // A new encoder inherits no bindings from the previous one, so cached state is dropped to have
    // it set again. m_PassOpen must be true before the viewport is applied, as
    // ApplyViewportAndScissor returns early otherwise.
    InvalidateState();
    m_PassOpen = true;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    // With no pass open the rectangles simply stay in the members, and BeginRenderPass applies
    // them later.
    if (!m_PassOpen || m_RenderEncoder == nullptr)
        return;
    mtl::MTLViewport viewport;
    viewport.originX = m_Viewport.x;
    viewport.originY = m_Viewport.y;
    viewport.width = m_Viewport.width;
    viewport.height = m_Viewport.height;
    viewport.znear = 0.0;
    viewport.zfar = 1.0;
    m_RenderEncoder->setViewport(viewport);
    // Negative values are raised to 0 because the cast to an unsigned type would turn them into
    // huge numbers.
    if (m_ScissorEnabled)
        m_RenderEncoder->setScissorRect(mtl::MTLScissorRect{static_cast<uint64_t>(std::max(0, m_Scissor.x)),
                                                            static_cast<uint64_t>(std::max(0, m_Scissor.y)),
                                                            static_cast<uint64_t>(std::max(0, m_Scissor.width)),
                                                            static_cast<uint64_t>(std::max(0, m_Scissor.height))});
}

void GfxDeviceMetal::EndRenderPass()
{
    if (!m_PassOpen)
        return;
    // Metal allows one open encoder per command buffer, so the render encoder ends before the blit
    // encoders below begin.
    if (m_RenderEncoder != nullptr)
        m_RenderEncoder->endEncoding();
    m_RenderEncoder = nullptr;
    mtl::MTLRelease(m_PassDescriptor);
    for (int32_t i = 0; i < m_Active.colorCount && i < 8; ++i)
    {
        // Mipmaps are generated for colour surfaces that carry both flag bits, 0x2 and 0x80, now
        // that their top level is finished.
        RenderSurfaceMetal* surface = AsMetal(m_Active.color[i]);
        if (surface != nullptr && surface->texture != nullptr && (surface->flags & 0x2) != 0 &&
            (surface->flags & 0x80) != 0 && m_CommandBuffer != nullptr)
        {
            mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
            blit->generateMipmapsForTexture(surface->texture);
            blit->endEncoding();
        }
    }
    // The first colour target and the depth target fall back to the back buffer, with viewport and
    // scissor at its full size. The user rectangles are untouched, so GetViewport still answers
    // what was last asked for.
    m_Active.color[0] = m_BackBufferColor;
    m_Active.depth = m_BackBufferDepth;
    m_Active.mipLevel = 0;
    m_Viewport = m_Scissor = RectInt{0, 0, m_BackBufferColor->width, m_BackBufferColor->height};
    m_PassOpen = false;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    // Before a pass opens, the clear becomes the load action of the new pass. Once one is open its
    // load actions are fixed, so the clear has to be done inside it.
    if (!m_PassOpen)
        BeginRenderPass(clearFlags, color, stencil, depth);
    else
        ClearInOpenPass(clearFlags, color);
}

// --- Viewport and scissor ---------------------------------------------------------------------------

RectInt GfxDeviceMetal::MirrorForBackBuffer(const RectInt& rect) const
{
    // Turns a rectangle measured from the bottom into one measured from the top, for the back
    // buffer only. With height 1080, y 100 and height 200, a is 780 and b is 980, giving y 780 and
    // height 200. A rectangle with negative height swaps a and b and comes out positive. One
    // reaching past the top is cut: y 1000 and height 200 give -120 and 80, hence y 0 and height
    // 80.
    const RenderSurfaceBase* first = m_Active.color[0];
    if (first == nullptr || !first->backBuffer)
        return rect;
    const int32_t h = first->height;
    const int32_t a = h - rect.y - rect.height, b = h - rect.y;
    const int32_t y = std::max(0, std::min(a, b));
    return RectInt{rect.x, y, rect.width, std::max(0, std::max(a, b) - y)};
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The caller's rectangle is kept unmirrored for GetViewport. Mirroring uses the target that is
    // active now, so render targets have to be set before the viewport.
    m_UserViewport = rect;
    m_Viewport = MirrorForBackBuffer(rect);
    ApplyViewportAndScissor();
}

RectInt GfxDeviceMetal::GetViewport() const { return m_UserViewport; }

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_UserScissor = rect;
    m_Scissor = MirrorForBackBuffer(rect);
    m_ScissorEnabled = true;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* first = m_Active.color[0];
    m_Scissor = first != nullptr ? RectInt{0, 0, first->width, first->height} : RectInt{};
    // Metal has no switch for the scissor test, so turning it off means widening the rectangle to
    // the whole target. This is needed only if a smaller one may be set on the open encoder.
    // GetScissorRect still returns the last rectangle asked for.
    if (m_PassOpen && m_RenderEncoder != nullptr && m_ScissorEnabled)
        m_RenderEncoder->setScissorRect(mtl::MTLScissorRect{0, 0, static_cast<uint64_t>(std::max(0, m_Scissor.width)),
                                                            static_cast<uint64_t>(std::max(0, m_Scissor.height))});
    m_ScissorEnabled = false;
}

bool GfxDeviceMetal::IsScissorEnabled() const { return m_ScissorEnabled; }

RectInt GfxDeviceMetal::GetScissorRect() const { return m_UserScissor; }

// --- Render-state and sampler caches --------------------------------------------------------------

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    // try_emplace returns the existing entry for a state seen before, so equal states share one
    // object. Callers receive the entry's address, so entries must not move or be erased while in
    // use. The depth, stencil and raster versions work the same way.
    return &m_BlendStates.try_emplace(state, DeviceBlendState{state}).first->second;
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return &m_DepthStates.try_emplace(state, DeviceDepthState{state}).first->second;
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return &m_StencilStates.try_emplace(state, DeviceStencilState{state}).first->second;
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return &m_RasterStates.try_emplace(state, DeviceRasterState{state}).first->second;
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int32_t, const GfxTextureSettings& settings)
{
    auto it = m_Textures.find(texture);
    if (it == m_Textures.end())
        return;
    // Only the key changes here; GetSamplerState makes the sampler object when it is asked for
    // one. Values are clamped to fit the key's bytes, so an anisotropy of 300 is kept as 255. The
    // last line replaces bit 0 of the flags and preserves the others.
    MetalSamplerKey& key = it->second->sampler;
    key.filter = static_cast<uint8_t>(Clamp(settings.filterMode, 0, 2));
    key.wrap = static_cast<uint8_t>(settings.wrapU != 0 ? 1 : 0);
    key.anisotropy = static_cast<uint8_t>(Clamp(settings.anisotropy, 0, 255));
    key.flags = static_cast<uint8_t>(settings.hasMipMaps ? (key.flags | 1) : (key.flags & ~1));
}

mtl::MTLSamplerState* GfxDeviceMetal::GetSamplerState(const MetalSamplerKey& key)
{
    // Samplers are shared by key and stay in the map until the destructor releases them, so
    // callers must not release the result.
    if (auto it = m_Samplers.find(key); it != m_Samplers.end())
        return it->second;
    mtl::MTLSamplerDescriptor descriptor;
    // Filter 0 is nearest throughout, 1 is linear within a level but nearest between levels, and 2
    // is linear in both.
    descriptor.minFilter = descriptor.magFilter =
        key.filter == 0 ? mtl::MTLSamplerMinMagFilterNearest : mtl::MTLSamplerMinMagFilterLinear;
    descriptor.mipFilter = key.filter == 2 ? mtl::MTLSamplerMipFilterLinear : mtl::MTLSamplerMipFilterNearest;
    // An anisotropy of 0 leaves the descriptor's default; larger values are capped at 16, so a key
    // holding 255 gives 16.
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint64_t>(key.anisotropy, 16);
    descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode =
        key.wrap == 0 ? mtl::MTLSamplerAddressModeRepeat : mtl::MTLSamplerAddressModeClampToEdge;
    char label[64];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", key.filter, key.wrap);
    descriptor.label = label;
    mtl::MTLSamplerState* sampler = m_Device->newSamplerStateWithDescriptor(&descriptor);
    m_Samplers.emplace(key, sampler);
    return sampler;
}

const MetalTextureRecord* GfxDeviceMetal::FindTexture(TextureID texture) const
{
    auto it = m_Textures.find(texture);
    return it != m_Textures.end() ? it->second : nullptr;
}

void GfxDeviceMetal::RegisterTexture(TextureID id, mtl::MTLTexture* texture)
{
    static_assert(sizeof(MetalTextureRecord) <= MetalTextureRecordPool::kRecordSize, "a texture record fits the pool");
    // operator[] inserts a null pointer for a new id, which is the sign to make a record. An id
    // that is registered again keeps its record, so the address published in TextureHandleMap
    // stays valid and only the texture inside changes.
    MetalTextureRecord*& slot = m_Textures[id];
    if (slot == nullptr)
    {
        slot = new (m_TexturePool.Allocate()) MetalTextureRecord{nullptr, MetalSamplerKey{}};
        if (TextureHandleMap::Exists())
            TextureHandleMap::Set(id, reinterpret_cast<uintptr_t>(slot));
    }
    MetalTextureRecord& record = *slot;
    // The record needs a reference of its own, because DropTexture releases it separately from the
    // surface that may hold the same texture.
    mtl::MTLAssign(record.texture, texture);
    // Registration resets the sampler key, so settings made earlier through SetTextureParams are
    // lost and have to be set again.
    record.sampler = MetalSamplerKey{1, 0, 1, static_cast<uint8_t>(texture != nullptr && texture->mipmapLevelCount() > 1 ? 1 : 0)};
}

TextureID GfxDeviceMetal::RegisterExternalTexture(TextureID id, mtl::MTLTexture* texture)
{
    if (id == 0)
        id = CreateTextureID();
    RegisterTexture(id, texture);
    return id;
}

RenderSurfaceMetal* GfxDeviceMetal::DescribeExternalSurface(RenderSurfaceMetal* surface, bool color, TextureID texture,
                                                            uint32_t flags, const ExternalSurfaceDesc& desc)
{
    // Thread ownership is taken just for the allocation. A surface passed in by the caller is
    // wiped instead, without releasing textures it may still point to.
    if (surface == nullptr)
    {
        AcquireThreadOwnership();
        surface = static_cast<RenderSurfaceMetal*>(AllocRenderSurface(color));
        ReleaseThreadOwnership();
    }
    std::memset(static_cast<void*>(surface), 0, sizeof(RenderSurfaceMetal));
    surface->dimension = 2;   // a 2D texture
    surface->colorSurface = color ? 1 : 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->backBuffer = desc.backBuffer ? 1 : 0;
    surface->flags = flags;
    surface->samples = 1;
    // With this flag the surface is described by size and flags alone: no texture, and one sample.
    if ((flags & 0x40u) != 0)
        return surface;
    surface->textureID = texture;
    // The sample count is held between 1 and 4, so 8 becomes 4. The texture must already be
    // registered, as an unknown id leaves the surface's texture null.
    surface->samples = std::clamp(desc.samples, 1, 4);
    const MetalTextureRecord* record = FindTexture(texture);
    surface->texture = record != nullptr ? record->texture : nullptr;
    return surface;
}

// --- Remaining operations -----------------------------------------------------------------------

void GfxDeviceMetal::SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
bool GfxDeviceMetal::GetSRGBWrite() { return m_SRGBWrite; }
bool GfxDeviceMetal::GetWireframe() const { return m_Wireframe; }
void GfxDeviceMetal::SetBackfaceMode(bool) {}
void GfxDeviceMetal::SetShadersMainThread(SubProgram* const* subPrograms, const ShaderPropertySheet* localProperties,
                                          const ShaderPropertySheet* globalProperties)
{
    GfxThreadableDevice::SetShadersMainThread(subPrograms, localProperties, globalProperties);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle surface)
{
    // This marks the surface alone; the code takes effect when a target setup is next built from
    // it, as BindBackBuffer does.
    if (surface != nullptr)
        surface->loadAction = kLoadActionDontCare;
}

size_t GfxDeviceMetal::RenderSurfaceStructMemorySize(bool) const { return sizeof(RenderSurfaceMetal); }

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t)
{
    RenderSurfaceMetal& metal = *AsMetal(surface);
    // A surface with this flag is reported as made although no texture is created for it.
    // BeginRenderPass skips colour surfaces whose texture is null.
    if ((surface->flags & kSurfaceCreationFailed) != 0)
        return true;
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = ColorFormatOf(surface->format);
    descriptor.width = static_cast<uint64_t>(std::max(1, surface->width));
    descriptor.height = static_cast<uint64_t>(std::max(1, surface->height));
    descriptor.usage = mtl::MTLTextureUsageRenderTarget | mtl::MTLTextureUsageShaderRead;
    descriptor.textureType = surface->dimension == 4 ? mtl::MTLTextureTypeCube : mtl::MTLTextureType2D;
    // The single-sample texture is made first, while the descriptor still describes it. For a
    // multisampled surface the same descriptor is then changed to make the render target, and the
    // single-sample one becomes the resolve target.
    mtl::MTLTexture* single = m_Device->newTextureWithDescriptor(&descriptor);
    if (surface->samples > 1)
    {
        descriptor.sampleCount = static_cast<uint64_t>(surface->samples);
        descriptor.textureType = mtl::MTLTextureType2DMultisample;
        metal.texture = m_Device->newTextureWithDescriptor(&descriptor);
        metal.resolveTexture = single;
    }
    else
        metal.texture = single;
    // The single-sample texture is what the id stands for, so shaders read the resolved image and
    // not the multisampled one.
    if (surface->textureID != 0)
        RegisterTexture(surface->textureID, single);
    return metal.texture != nullptr;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t)
{
    RenderSurfaceMetal& metal = *AsMetal(surface);
    metal.depthFormat = surface->format;
    // Format 0 means no depth buffer, which counts as success with no texture.
    if (surface->format == 0)
        return true;
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = mtl::MTLPixelFormatDepth32Float;
    descriptor.width = static_cast<uint64_t>(std::max(1, surface->width));
    descriptor.height = static_cast<uint64_t>(std::max(1, surface->height));
    descriptor.sampleCount = static_cast<uint64_t>(std::max(1, surface->samples));
    descriptor.textureType = surface->samples > 1 ? mtl::MTLTextureType2DMultisample : mtl::MTLTextureType2D;
    descriptor.usage = mtl::MTLTextureUsageRenderTarget;
    metal.texture = m_Device->newTextureWithDescriptor(&descriptor);
    // Format 2 adds stencil as a separate texture of the same size and sample count, which
    // BeginRenderPass attaches on its own.
    if (surface->format == 2)
    {
        descriptor.pixelFormat = mtl::MTLPixelFormatStencil8;
        metal.stencilTexture = m_Device->newTextureWithDescriptor(&descriptor);
    }
    return metal.texture != nullptr;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Back-buffer records borrow the platform's textures, so nothing is released for them.
    if (surface == nullptr || surface->backBuffer)
        return;
    // An open pass may still be drawing into this surface, so it is ended before the textures are
    // released.
    EndRenderPass();
    RenderSurfaceMetal& metal = *AsMetal(surface);
    if (surface->colorSurface && surface->textureID != 0)
    {
        DropTexture(surface->textureID);
    }
    for (mtl::MTLTexture** texture : {&metal.texture, &metal.resolveTexture, &metal.stencilTexture,
                                      &metal.singleSampleDepth, &metal.singleSampleStencil})
        mtl::MTLRelease(*texture);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture) { DropTexture(texture); }

void GfxDeviceMetal::DropTexture(TextureID id)
{
    // An id that is not registered is ignored, so dropping a texture twice does no harm.
    auto it = m_Textures.find(id);
    if (it == m_Textures.end())
        return;
    // The id leaves the shared map before its record returns to the pool; otherwise a later lookup
    // could find a record already reused for another texture.
    if (TextureHandleMap::Exists())
        TextureHandleMap::Remove(id);
    mtl::MTLRelease(it->second->texture);
    m_TexturePool.Free(it->second);
    // The erase comes last because the iterator is still needed to reach the record above.
    m_Textures.erase(it);
}

bool GfxDeviceMetal::SkipsPlayerLoopRender() const { return false; }
void GfxDeviceMetal::ReloadResources() {}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    // The new object refers to the device and its scratch buffer, so it must be gone before the
    // scratch buffer is deleted; the destructor calls ReleaseDynamicVBO early for that reason.
    return VEXRA_NEW(MetalDynamicVBO, m_MemLabel)(*this, *m_Scratch);
}
