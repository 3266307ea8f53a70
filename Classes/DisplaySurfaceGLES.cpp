/*
 * Builds, resolves, reads and presents the framebuffers of an OpenGL ES display, layer by layer.
 * The system part comes first because it sets the colour format the rendering part uses; depth
 * attaches to whichever framebuffer those two left for drawing, and the engine buffers then wrap
 * the GL names in records, so the layers are made in that order. Per frame, PreparePresentGLES
 * resolves, captures, copies and discards, and PresentGLES hands the system framebuffer to the
 * frame sink. The draw filter notes dropped and drawn frames in process-wide flags, which
 * PreparePresentGLES reads and clears.
 */
#include "Classes/DisplaySurfaceGLES.h"

#include <xxhash.h>

#include "Classes/DisplaySurfaceMTL.h"
#include "Classes/EngineInterface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellFlags.h"
#include "Classes/RenderSurfaceBridge.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Kits/Metal/MTLDevice.h"

namespace
{
constinit GlesSurfaceCaps s_Caps = {};
constinit FrameSinkFunction s_Sink = nullptr;
constinit void* s_SinkData = nullptr;
// Counts the hashed frames of OpenGL ES and Metal together, since HashFrame and HashDrawable print
// through the same PrintFrameHash; SetFrameSink sets it back to 0.
constinit int32_t s_HashedFrames = 0;

// The cast is unchecked, so the helpers below may be called only while the real device is the
// OpenGL ES one.
GfxDeviceGLES& Device() { return static_cast<GfxDeviceGLES&>(GetRealGfxDevice()); }
GlApi& Api() { return Device().GetApi(); }

// A framebuffer of the surface's context, as the GlApi keeps bindings.
GlContextObject Framebuffer(uint32_t name) { return GlContextObject{name, Api().GetCurrentContext()}; }
// Kind 0 is the draw binding and kind 1 the read binding. The name is paired with the current
// context, so the surface's context scope must be open before this is called.
void BindFramebuffer(int32_t kind, uint32_t name) { Api().BindFramebuffer(kind, Framebuffer(name)); }
// The name is zeroed after the delete, so a second call does nothing; 0 is also how the other
// layers tell that a framebuffer does not exist.
void DeleteFramebuffer(uint32_t& name)
{
    if (name == 0)
        return;
    GlContextObject handle = Framebuffer(name);
    Api().DeleteFramebuffer(handle, Framebuffer(0));
    name = 0;
}
void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        Api().gl.glDeleteRenderbuffers(1, &name);
    name = 0;
}

// GL_FRAMEBUFFER means the draw binding here, so the framebuffer to discard must first be bound
// with kind 0. Where the entry point is absent the contents are simply kept.
void Invalidate(const GLenum* attachments, int32_t count)
{
    GlApi& api = Api();
    if (api.gl.glInvalidateFramebuffer != nullptr)
        api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

RenderSurfaceDescriptor Descriptor(uint32_t width, uint32_t height, int32_t samples)
{
    return RenderSurfaceDescriptor{static_cast<int32_t>(width), static_cast<int32_t>(height), 1, samples, 1};
}

void ReleaseSurfaceRecord(RenderSurfaceBase*& record)
{
    DestroyDisplayRenderSurface(record);
    record = nullptr;
}

// The unread frames' filter (DropUnreadFrames): whether this frame dropped a draw into the main
// display, whether it drew or cleared there, and whether the display holds no picture of the
// frames before (one was dropped and no read frame has cleared all of its colour since).
constinit bool s_DropUnreadFrames = false;
// This flag and s_FrameDrawn last for one frame of the main display: FilterUnreadDraw sets them
// and PreparePresentGLES clears them. Both can be true, when a screenshot is asked for after the
// frame's first draws were dropped.
constinit bool s_FrameDropped = false;
constinit bool s_FrameDrawn = false;
constinit bool s_PictureStale = false;

// Returning true drops the draw. The choice is made per draw, so a screenshot requested halfway
// through a frame lets the later draws through while the earlier ones are already lost.
bool FilterUnreadDraw(bool clearsWholeColour, void*)
{
    if (s_Sink == nullptr && !HasPendingScreenshot())
    {
        s_FrameDropped = s_PictureStale = true;
        return true;
    }
    // Tested on the frame's first draw that passes. After dropped frames a full colour clear makes
    // the picture whole again, while a plain draw would mix with an older picture. Example: frames
    // 1 to 3 are dropped and frame 4 is read; if it starts with a textured quad the error is
    // logged, if it starts with a full clear it is not.
    if (!s_FrameDrawn && s_PictureStale && !clearsWholeColour)
        ErrorString("-unread-frames drop: a read frame drew over the picture of dropped frames without clearing its colour "
                    "first; run it with -unread-frames draw");
    s_FrameDrawn = true;
    s_PictureStale = false;
    return false;
}

void PrintFrameHash(const std::vector<uint8_t>& rgba, uint64_t width, uint64_t height)
{
    // The count is raised before printing, so the first frame after SetFrameSink is frame 1.
    PrintConsole("-> frame %d hash %08x (%llux%llu)\n", ++s_HashedFrames, FrameHash(rgba),
                 static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
}

// Relies on PresentGLES having bound the system framebuffer for reading: glReadPixels takes from
// that binding and gives the bottom row first.
void HashFrame(const VexraDisplaySurfaceGLES& surface, void*)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(surface.systemW) * surface.systemH * 4);
    // With alignment 1 the rows follow each other without padding, which the buffer size above
    // assumes. An alignment of 8 would pad a 3-pixel row from 12 to 16 bytes.
    Api().gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Api().gl.glReadPixels(0, 0, static_cast<GLsizei>(surface.systemW), static_cast<GLsizei>(surface.systemH), GL_RGBA,
                          GL_UNSIGNED_BYTE, rgba.data());
    PrintFrameHash(rgba, surface.systemW, surface.systemH);
}

void HashDrawable(const VexraDisplaySurfaceMTL&, mtl::MTLTexture& drawable, void*)
{
    std::vector<uint8_t> rgba;
    if (ReadDrawablePixels(drawable, rgba))
        PrintFrameHash(rgba, drawable.width(), drawable.height());
}
}  // namespace

// --- Context scope ------------------------------------------------------------------------------

GlesContextScope::GlesContextScope(EglSurfacelessContext* context)
{
    if (context == nullptr || context->GetContext() == nullptr)
        return;
    m_SavedDisplay = EglSurfacelessContext::CurrentDisplay();
    m_SavedContext = EglSurfacelessContext::CurrentContext();
    // A nested scope for the same context stops here with m_Switched still false. The outer scope
    // does the restoring, so an inner one that ends early does not take the context away from it.
    if (m_SavedContext == context->GetContext())
        return;
    m_Switched = context->MakeCurrent();
    if (m_Switched)
        IOSSetCurrentGLContext(context->GetContext());
}

// An api value of 4 marks a Metal surface (InitSurfaceMTL sets it), which must not be cast to the
// OpenGL ES type. It and a null surface pass null on to the other constructor.
GlesContextScope::GlesContextScope(const VexraDisplaySurfaceBase* surface)
    : GlesContextScope(surface != nullptr && surface->api != 4 ? static_cast<const VexraDisplaySurfaceGLES*>(surface)->context
                                                               : nullptr)
{
}

GlesContextScope::~GlesContextScope()
{
    if (!m_Switched)
        return;
    EglSurfacelessContext::MakeContextCurrent(m_SavedDisplay, m_SavedContext);
    if (m_SavedContext != nullptr)
        IOSSetCurrentGLContext(m_SavedContext);
}

// --- Capabilities -------------------------------------------------------------------------------

const GlesSurfaceCaps& GetGlesSurfaceCaps() { return s_Caps; }

void InitRenderingGLES()
{
    const int32_t api = IOSGetRenderingAPI();
    VEXRA_ASSERT(api == 2 || api == 3);
    // On interface 2 these features are extensions and have to be looked up. OpenGL ES 3.0 has
    // framebuffer invalidation, multisample renderbuffers and packed depth-stencil in its core, so
    // the other branch sets all three.
    if (api == 2)
    {
        GlApi& gl = Api();
        s_Caps.discard = gl.HasExtension("GL_EXT_discard_framebuffer");
        s_Caps.multisampling = gl.HasExtension("GL_APPLE_framebuffer_multisample");
        s_Caps.packedDepthStencil = gl.HasExtension("GL_OES_packed_depth_stencil");
    }
    else
        s_Caps = GlesSurfaceCaps{true, true, true};
    GetShellFlags().multisampleSupported = s_Caps.multisampling;
}

// --- System part --------------------------------------------------------------------------------

void CreateSystemPartGLES(VexraDisplaySurfaceGLES& surface)
{
    DestroySystemPartGLES(surface);
    GlesContextScope scope(surface.context);
    GlApi& api = Api();
    surface.colorFormat = GL_RGBA8;
    api.gl.glGenRenderbuffers(1, &surface.systemColorRB);
    api.gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB);
    // The drawable's storage: the view's pixel size, opaque RGBA8, not retained between frames.
    api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(surface.systemW),
                                 static_cast<GLsizei>(surface.systemH));
    const GlContextObject framebuffer = api.GenFramebuffer();
    surface.systemFB = framebuffer.name;
    api.BindFramebuffer(0, framebuffer);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRB);
}

void DestroySystemPartGLES(VexraDisplaySurfaceGLES& surface)
{
    GlesContextScope scope(surface.context);
    Api().gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    BindFramebuffer(0, 0);
    DeleteRenderbuffer(surface.systemColorRB);
    // Without an offscreen target the depth buffer was attached to the system framebuffer.
    if (surface.targetFB == 0 && surface.msaaFB == 0)
        DeleteRenderbuffer(surface.depthRB);
    DeleteFramebuffer(surface.systemFB);
}

// --- Rendering part -----------------------------------------------------------------------------

void CreateRenderingPartGLES(VexraDisplaySurfaceGLES& surface)
{
    DestroyRenderingPartGLES(surface);
    GlesContextScope scope(surface.context);
    GlApi& api = Api();
    // No pixel-buffer texture cache exists here: a requested one is a plain texture.
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH || surface.useCVTextureCache != 0)
    {
        // One differing dimension is enough: a 1280x720 target on a 1920x1080 screen gets this
        // texture and framebuffer. At equal sizes and without the cache flag targetFB stays 0, and
        // PreparePresentGLES has no copy to make.
        surface.targetColorRT = api.GenTexture();
        // The unit's texture binding is saved through the GlApi and put back at the end, so the
        // renderer's texture state is not disturbed by a rebuild.
        const uint32_t saved = api.GetBoundTexture(api.GetActiveTextureUnit());
        const uint32_t savedTarget = api.GetBoundTarget(api.GetActiveTextureUnit());
        api.BindTexture(surface.targetColorRT, GL_TEXTURE_2D);
        // The texture has a single level, and GL's default minification filter would need mipmaps
        // before it could be sampled. Clamping keeps samples at an edge from taking in the
        // opposite side.
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(surface.targetW),
                            static_cast<GLsizei>(surface.targetH), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const GlContextObject framebuffer = api.GenFramebuffer();
        surface.targetFB = framebuffer.name;
        api.BindFramebuffer(0, framebuffer);
        api.gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorRT, 0);
        api.BindTexture(saved, savedTarget != 0 ? savedTarget : GL_TEXTURE_2D);
    }
    // The multisample buffer has the target's size, since PreparePresentGLES resolves it one to
    // one. With msaaSamples at 0 or 1, or without the capability, msaaFB stays 0 and the later
    // steps choose targetFB or systemFB.
    if (s_Caps.multisampling && surface.msaaSamples > 1)
    {
        api.gl.glGenRenderbuffers(1, &surface.msaaColorRB);
        api.gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaColorRB);
        const GlContextObject framebuffer = api.GenFramebuffer();
        surface.msaaFB = framebuffer.name;
        api.BindFramebuffer(0, framebuffer);
        if (surface.api > 2)
            api.gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, surface.colorFormat,
                                                    static_cast<GLsizei>(surface.targetW), static_cast<GLsizei>(surface.targetH));
        api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRB);
    }
}

void DestroyRenderingPartGLES(VexraDisplaySurfaceGLES& surface)
{
    GlesContextScope scope(surface.context);
    GlApi& api = Api();
    api.DeleteGlTexture(surface.targetColorRT);
    surface.targetColorRT = 0;
    BindFramebuffer(0, 0);
    BindFramebuffer(1, 0);
    surface.cvTextureCacheTexture = surface.cvPixelBuffer = surface.cvTextureCache = nullptr;
    DeleteFramebuffer(surface.targetFB);
    DeleteRenderbuffer(surface.msaaColorRB);
    DeleteFramebuffer(surface.msaaFB);
}

// --- Shared depth -------------------------------------------------------------------------------

void CreateSharedDepthGLES(VexraDisplaySurfaceGLES& surface)
{
    DestroySharedDepthGLES(surface);
    // The old buffer is already destroyed at this point, so turning depth off on an existing
    // surface leaves depthRB at 0, and CreateEngineBuffersGLES then makes a placeholder depth
    // record.
    if (surface.disableDepthAndStencil != 0)
        return;
    GlesContextScope scope(surface.context);
    GlApi& api = Api();
    // Without the packed format there is no stencil at all: the buffer holds depth alone and the
    // stencil attachment below is skipped.
    surface.depthFormat = s_Caps.packedDepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    api.gl.glGenRenderbuffers(1, &surface.depthRB);
    api.gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRB);
    const GLsizei w = static_cast<GLsizei>(surface.targetW), h = static_cast<GLsizei>(surface.targetH);
    // The condition mirrors the one in CreateRenderingPartGLES, because GL treats a framebuffer
    // whose attachments differ in sample count as incomplete.
    if (!s_Caps.multisampling || surface.msaaSamples <= 1)
        api.gl.glRenderbufferStorage(GL_RENDERBUFFER, surface.depthFormat, w, h);
    else if (surface.api > 2)
        api.gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, surface.depthFormat, w, h);
    // The same order of choice as in CreateEngineBuffersGLES and FilterUnreadFramesOf:
    // multisample, then offscreen, then system framebuffer. The three must agree, or depth would
    // be attached to a framebuffer the engine does not draw into.
    const uint32_t target = surface.msaaFB != 0 ? surface.msaaFB : (surface.targetFB != 0 ? surface.targetFB : surface.systemFB);
    BindFramebuffer(0, target);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB);
    if (s_Caps.packedDepthStencil)
        api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB);
}

void DestroySharedDepthGLES(VexraDisplaySurfaceGLES& surface)
{
    GlesContextScope scope(surface.context);
    DeleteRenderbuffer(surface.depthRB);
}

// --- Engine buffers -----------------------------------------------------------------------------

void CreateEngineBuffersGLES(VexraDisplaySurfaceGLES& surface)
{
    GlesContextScope scope(surface.context);
    const RenderSurfaceDescriptor target = Descriptor(surface.targetW, surface.targetH, surface.msaaSamples);
    const RenderSurfaceDescriptor system = Descriptor(surface.systemW, surface.systemH, 1);
    // Starts from the plain case, drawing straight into the system buffers, and the branches below
    // override it. The colour record gets either a texture or a renderbuffer, with 0 for the
    // other.
    uint32_t framebuffer = surface.systemFB, texture = 0, renderbuffer = surface.systemColorRB;
    if (surface.msaaFB != 0)
    {
        framebuffer = surface.msaaFB;
        renderbuffer = surface.msaaColorRB;
    }
    else if (surface.targetFB != 0)
    {
        framebuffer = surface.targetFB;
        texture = surface.targetColorRT;
        renderbuffer = 0;
    }
    surface.engineColorBuffer =
        CreateRenderSurfaceFromGLES(surface.engineColorBuffer, true, texture, renderbuffer, surface.colorFormat, target);
    // Placeholder and real depth records are told apart by kSurfaceCreationFailed. When the kind
    // changes, in either direction, the old record is destroyed first; when it stays the same, the
    // existing record is passed to the create call again.
    if (surface.depthRB != 0)
    {
        if (surface.engineDepthBuffer != nullptr && (surface.engineDepthBuffer->flags & kSurfaceCreationFailed) != 0)
            ReleaseSurfaceRecord(surface.engineDepthBuffer);   // a placeholder becomes a real record
        surface.engineDepthBuffer =
            CreateRenderSurfaceFromGLES(surface.engineDepthBuffer, false, 0, surface.depthRB, surface.depthFormat, target);
    }
    else
    {
        if (surface.engineDepthBuffer != nullptr && (surface.engineDepthBuffer->flags & kSurfaceCreationFailed) == 0)
            ReleaseSurfaceRecord(surface.engineDepthBuffer);
        surface.engineDepthBuffer = CreatePlaceholderRenderSurface(surface.engineDepthBuffer, false, target);
    }
    IOSRegisterSurfaceFramebuffer(surface.engineColorBuffer, surface.engineDepthBuffer, framebuffer);
    // Once the engine draws elsewhere, its own pair of records no longer describes the screen, so
    // the system buffers need a pair too; PreparePresentGLES asserts that it exists before
    // copying. When the engine draws straight to the screen the extra records are released.
    if (surface.msaaFB != 0 || surface.targetFB != 0)
    {
        surface.systemColorBuffer = CreateRenderSurfaceFromGLES(surface.systemColorBuffer, true, 0, surface.systemColorRB,
                                                                surface.colorFormat, system);
        surface.systemDepthBuffer = CreatePlaceholderRenderSurface(surface.systemDepthBuffer, false, system);
        IOSRegisterSurfaceFramebuffer(surface.systemColorBuffer, surface.systemDepthBuffer, surface.systemFB);
        // With both framebuffers the engine record wraps the multisample renderbuffer, so the copy
        // to the screen needs this record of the resolved texture. With multisampling alone the
        // resolve goes straight into systemFB.
        if (surface.msaaFB != 0 && surface.targetFB != 0)
            surface.resolvedColorBuffer = CreateRenderSurfaceFromGLES(surface.resolvedColorBuffer, true,
                                                                      surface.targetColorRT, 0, surface.colorFormat, target);
        else
            ReleaseSurfaceRecord(surface.resolvedColorBuffer);
    }
    else
    {
        ReleaseSurfaceRecord(surface.systemColorBuffer);
        ReleaseSurfaceRecord(surface.systemDepthBuffer);
        ReleaseSurfaceRecord(surface.resolvedColorBuffer);
    }
}

void DestroyEngineBuffersGLES(VexraDisplaySurfaceGLES& surface)
{
    GlesContextScope scope(surface.context);
    ReleaseSurfaceRecord(surface.engineColorBuffer);
    ReleaseSurfaceRecord(surface.systemColorBuffer);
    ReleaseSurfaceRecord(surface.engineDepthBuffer);
    ReleaseSurfaceRecord(surface.systemDepthBuffer);
    ReleaseSurfaceRecord(surface.resolvedColorBuffer);
}

// --- Frames -------------------------------------------------------------------------------------

void PreparePresentGLES(VexraDisplaySurfaceGLES& surface)
{
    // A frame whose every draw into the display was dropped (-unread-frames drop) has nothing to
    // resolve or copy to the system buffers either: no one reads them before a read frame draws
    // and copies its own picture (at a target size other than the screen's, the copy was the most
    // a dropped frame cost).
    const bool dropped = surface.allowScreenshot != 0 && s_FrameDropped && !s_FrameDrawn;
    {
        GlesContextScope scope(surface.context);
        GlApi& api = Api();
        if (s_Caps.multisampling && surface.msaaSamples > 1 && surface.msaaFB != 0 && !dropped)
        {
            const uint32_t destination = surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
            BindFramebuffer(1, surface.msaaFB);
            BindFramebuffer(0, destination);
            // The resolve takes colour alone, so depth and stencil are given up before the blit
            // and the driver need not store them.
            static constexpr GLenum kDepthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (api.gl.glInvalidateFramebuffer != nullptr)
                api.gl.glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, kDepthStencil);
            // A multisample blit in OpenGL ES 3.0 needs equal source and destination rectangles.
            // That also holds for systemFB as the destination, because without targetFB the target
            // and system sizes are the same.
            const GLint w = static_cast<GLint>(surface.targetW), h = static_cast<GLint>(surface.targetH);
            api.gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // Comes after the resolve, as glReadPixels cannot read a multisample framebuffer, and
        // before the discards below, which leave the contents of targetFB undefined.
        if (surface.allowScreenshot != 0 && HasPendingScreenshot())
        {
            if (s_FrameDropped)
                ErrorString("-unread-frames drop: a screenshot was asked for after its frame's drawing had been dropped; "
                            "run it with -unread-frames draw");
            BindFramebuffer(1, surface.targetFB != 0 ? surface.targetFB : surface.systemFB);
            CapturePendingScreenshot();
        }
    }
    // Surfaces without allowScreenshot leave the flags alone, so presenting another display does
    // not end the main display's frame.
    if (surface.allowScreenshot != 0)
        s_FrameDropped = s_FrameDrawn = false;
    SendFrameResolvedToRenderDelegate();
    if (surface.targetColorRT != 0 && !dropped)
    {
        GlesContextScope scope(IOSGetMainDisplaySurfaceContext());
        RenderSurfaceBase* source = surface.resolvedColorBuffer != nullptr ? surface.resolvedColorBuffer : surface.engineColorBuffer;
        VEXRA_ASSERT(surface.systemColorBuffer != nullptr && surface.systemDepthBuffer != nullptr);
        CopyToSystemBuffers(source, surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    // The discards come last because the copy above still reads the target.
    if (s_Caps.discard)
    {
        GlesContextScope scope(surface.context);
        static constexpr GLenum kAll[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface.msaaFB != 0)
        {
            BindFramebuffer(1, surface.msaaFB);
            if (Api().gl.glInvalidateFramebuffer != nullptr)
                Api().gl.glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 3, kAll);
        }
        if (surface.targetFB != 0)
        {
            BindFramebuffer(0, surface.targetFB);
            Invalidate(kAll, 3);
        }
        BindFramebuffer(0, surface.systemFB);
        // Skipping the first entry names depth and stencil alone. The system colour must survive,
        // as PresentGLES gives it to the sink next.
        Invalidate(kAll + 1, 2);
    }
}

void PresentGLES(VexraDisplaySurfaceGLES& surface)
{
    if (surface.context == nullptr || surface.systemColorRB == 0 || !IsGfxDevice())
        return;
    GlesContextScope scope(surface.context);
    Api().gl.glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB);
    // Presenting the renderbuffer: the frame goes to the frame sink, read from the system framebuffer.
    if (s_Sink != nullptr)
    {
        // The read binding is saved and put back around the sink, so later reads find the
        // framebuffer they had bound.
        const GlContextObject read = Api().GetBoundFramebuffer(1);
        BindFramebuffer(1, surface.systemFB);
        s_Sink(surface, s_SinkData);
        Api().BindFramebuffer(1, read);
    }
}

void SetFrameSink(FrameSinkFunction sink, void* userData)
{
    s_Sink = sink;
    s_SinkData = userData;
    s_HashedFrames = 0;
}

void InstallFrameHashSink()
{
    SetFrameSink(&HashFrame, nullptr);
    SetFrameSinkMTL(&HashDrawable, nullptr);
}

void DropUnreadFrames(bool drop) { s_DropUnreadFrames = drop; }

bool DropsUnreadFrames() { return s_DropUnreadFrames; }

void FilterUnreadFramesOf(VexraDisplaySurfaceGLES& surface)
{
    if (!s_DropUnreadFrames || surface.context == nullptr)
        return;
    GlesContextScope scope(surface.context);
    // The framebuffer the engine draws the display's frames into (CreateEngineBuffersGLES).
    const uint32_t framebuffer = surface.msaaFB != 0 ? surface.msaaFB : (surface.targetFB != 0 ? surface.targetFB : surface.systemFB);
    // The filter is tied to a framebuffer name, so it has to be set again whenever a rebuild makes
    // a new framebuffer.
    Api().SetDrawFilter(Framebuffer(framebuffer), static_cast<int32_t>(surface.targetW), static_cast<int32_t>(surface.targetH),
                        &FilterUnreadDraw, nullptr);
    s_PictureStale = false;
}

// The seed is part of the result: changing it, or the row order of the readers, changes the hash
// of the same picture.
uint32_t FrameHash(const std::vector<uint8_t>& rgba) { return XXH32(rgba.data(), rgba.size(), 0); }

bool ReadDisplaySurfacePixels(VexraDisplaySurfaceGLES& surface, std::vector<uint8_t>& rgba)
{
    if (surface.systemFB == 0 || !IsGfxDevice())
        return false;
    GlesContextScope scope(surface.context);
    GlApi& api = Api();
    // Done before the read binding is saved, so the saved value already includes any binding this
    // changes.
    Device().GetCurrentFramebufferCache().ApplyPending();
    rgba.assign(static_cast<size_t>(surface.systemW) * surface.systemH * 4, 0);
    const GlContextObject read = api.GetBoundFramebuffer(1);
    BindFramebuffer(1, surface.systemFB);
    api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    api.gl.glReadPixels(0, 0, static_cast<GLsizei>(surface.systemW), static_cast<GLsizei>(surface.systemH), GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.data());
    api.BindFramebuffer(1, read);
    return true;
}
