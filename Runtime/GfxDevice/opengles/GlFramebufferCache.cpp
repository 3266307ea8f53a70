/*
 * Turns render-target setups into GL framebuffers, one cached per distinct setup, and switches
 * between them lazily. A setup is first recorded as pending, which discards unneeded contents of
 * the target being left and picks the framebuffer. Applying it later makes it current, binds it,
 * sends viewport and scissor, and carries out the load actions. Framebuffers belong to one GL
 * context, so the context map keeps a record with its own cache per context. When a surface dies,
 * the current context's cache deletes the framebuffers using it at once, while the other caches
 * queue the ids until ResetToBackBuffer.
 */
#include "Runtime/GfxDevice/opengles/GlFramebufferCache.h"

#include <algorithm>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"

namespace
{
// The cast is unchecked: every surface in a setup must really be a RenderSurfaceGLES. A null
// pointer stays null, which the callers test for.
RenderSurfaceGLES* AsGlesSurface(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

const TextureRecordGLES* FindTexture(TextureID id)
{
    return reinterpret_cast<const TextureRecordGLES*>(TextureHandleMap::Find(id));
}

// False for an unsupported row, which must not be used as a table index, and for a row with a
// depth or stencil flag.
bool RowHasColour(const GlApi& api, int32_t row)
{
    return row != kGlFormatUnsupported && (api.Translation().FormatRow(row).flags & (kGlFormatDepth | kGlFormatStencil)) == 0;
}
}  // namespace

// Orders the keys of the framebuffer map. Every field that tells two framebuffers apart has to be
// compared here, or two different setups would share one entry.
std::strong_ordering GlFramebufferKey::operator<=>(const GlFramebufferKey& other) const
{
    for (auto order : {face <=> other.face, mipLevel <=> other.mipLevel, layer <=> other.layer,
                       colorCount <=> other.colorCount})
        if (order != 0)
            return order;
    // All eight slots are compared, whatever colorCount is, so unused slots must hold the same
    // default values in every key.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 2; ++j)
            if (auto order = color[i][j] <=> other.color[i][j]; order != 0)
                return order;
    for (auto order : {hasDepth <=> other.hasDepth, depthRenderbuffer <=> other.depthRenderbuffer,
                       depthTexture <=> other.depthTexture, stencilRenderbuffer <=> other.stencilRenderbuffer,
                       depthExtra <=> other.depthExtra})
        if (order != 0)
            return order;
    return std::strong_ordering::equal;
}

// The key copies ids and GL names instead of surface pointers, so it can still be compared after a
// surface is gone, and equal setups built in different places find the same framebuffer. Slots of
// null surfaces keep their defaults.
GlFramebufferKey GlFramebufferKey::FromSetup(const GfxRenderTargetSetup& setup)
{
    GlFramebufferKey key;
    key.colorCount = setup.colorCount;
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        if (const RenderSurfaceGLES* s = AsGlesSurface(setup.color[i]))
        {
            key.color[i][0] = s->textureID;
            key.color[i][1] = s->renderbuffer;
        }
    // A depth surface whose ids are all zero still differs from no depth surface, because hasDepth
    // is part of the key.
    if (const RenderSurfaceGLES* d = AsGlesSurface(setup.depth))
    {
        key.hasDepth = 1;
        key.depthRenderbuffer = d->renderbuffer;
        key.depthTexture = d->textureID;
        key.stencilRenderbuffer = d->stencilRenderbuffer;
    }
    key.face = setup.cubemapFace;
    key.layer = setup.depthSlice;
    key.mipLevel = setup.mipLevel;
    return key;
}

// Id 0 means no texture. Without the early return it would match every slot that holds only a
// renderbuffer, and OnSurfaceDestroyed does pass 0 for surfaces without a texture.
bool GlFramebufferKey::RefersToTexture(uint32_t textureID) const
{
    if (textureID == 0)
        return false;
    for (int32_t i = 0; i < colorCount && i < 8; ++i)
        if (color[i][0] == textureID)
            return true;
    return hasDepth != 0 && depthTexture == textureID;
}

// Zero is refused for the same reason as in RefersToTexture. Depth and stencil are both tested,
// since the stencil may have a renderbuffer of its own.
bool GlFramebufferKey::RefersToRenderbuffer(uint32_t renderbuffer) const
{
    if (renderbuffer == 0)
        return false;
    for (int32_t i = 0; i < colorCount && i < 8; ++i)
        if (color[i][1] == renderbuffer)
            return true;
    return hasDepth != 0 && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer);
}

// Until real back-buffer surfaces are set, the unsupported row keeps Discard and ApplyForClear
// from looking up a format for them.
GlFramebufferCache::GlFramebufferCache(GlApi& api) : m_Api(api)
{
    m_BackColor.formatRow = kGlFormatUnsupported;
    m_BackDepth.formatRow = kGlFormatUnsupported;
}

// Framebuffers listed in m_Foreign are skipped as well, because their owner deletes them. The
// GlApi must still be usable here.
GlFramebufferCache::~GlFramebufferCache()
{
    // Only framebuffers of the current context can be deleted; the others go with their context.
    for (auto& [key, handle] : m_Framebuffers)
        if (handle.context == m_Api.GetCurrentContext() &&
            std::find(m_Foreign.begin(), m_Foreign.end(), handle) == m_Foreign.end())
            m_Api.DeleteFramebuffer(handle, GlContextObject{0, m_Api.GetCurrentContext()});
    m_Framebuffers.clear();
    DestroyBlitProgram(m_Blit, m_Api);
}

// A later registration for an equal setup replaces the handle in the map. The entry in m_Foreign
// is what stops this cache from deleting a framebuffer it did not make.
void GlFramebufferCache::RegisterFramebuffer(const GfxRenderTargetSetup& setup, const GlContextObject& framebuffer)
{
    m_Framebuffers[GlFramebufferKey::FromSetup(setup)] = framebuffer;
    if (std::find(m_Foreign.begin(), m_Foreign.end(), framebuffer) == m_Foreign.end())
        m_Foreign.push_back(framebuffer);
}

// On a miss, generates a framebuffer, binds it, attaches the surfaces, sets the draw buffers and
// stores it under the key. The caller's binding is restored, so a lookup does not change the
// current target.
GlContextObject GlFramebufferCache::GetOrCreateFramebuffer(const GfxRenderTargetSetup& setup)
{
    const GlFramebufferKey key = GlFramebufferKey::FromSetup(setup);
    if (auto found = m_Framebuffers.find(key); found != m_Framebuffers.end())
        return found->second;

    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const GlContextObject framebuffer = m_Api.GenFramebuffer();
    // Must be read before the new framebuffer is bound, as it is put back at the end.
    const GlContextObject saved = m_Api.GetBoundFramebuffer(0);
    m_Api.BindFramebuffer(0, framebuffer);
    const GLenum attachTarget = m_Api.Translation().FramebufferTarget(0);

    bool multiview = false;
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
    {
        const RenderSurfaceGLES* s = AsGlesSurface(setup.color[i]);
        // A missing or failed surface leaves its attachment point empty. The others keep their own
        // index, so surface 2 remains at attachment 2.
        if (s == nullptr || (s->flags & kSurfaceCreationFailed) != 0)
            continue;
        const TextureRecordGLES* texture = FindTexture(s->textureID);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        // A surface with a live texture and a known format is attached as a texture. Everything
        // else goes through its renderbuffer, where name 0 attaches nothing.
        if (texture != nullptr && texture->name != 0 && s->formatRow != kGlFormatUnsupported)
        {
            // The value from the last textured colour surface is also used for depth below, since
            // GL wants the same view layout on all attachments. A depth-only setup passes false.
            multiview = (s->flags & kSurfaceMultiview) != 0;
            m_Api.AttachTexture(setup, *s, attachment, texture->name, attachTarget, multiview);
        }
        else
            m_Api.gl.glFramebufferRenderbuffer(attachTarget, attachment, GL_RENDERBUFFER, s->renderbuffer);
    }

    const RenderSurfaceGLES* d = AsGlesSurface(setup.depth);
    if (d != nullptr && (d->flags & kSurfaceCreationFailed) == 0)
    {
        const TextureRecordGLES* texture = FindTexture(d->textureID);
        const uint32_t rowFlags =
            d->formatRow != kGlFormatUnsupported ? m_Api.Translation().FormatRow(d->formatRow).flags : 0;
        // Needs both flags: a depth-only or stencil-only row counts as having no stencil here.
        const bool hasStencil = (rowFlags & kGlFormatDepth) != 0 && (rowFlags & kGlFormatStencil) != 0;
        if (texture != nullptr && texture->name != 0)
        {
            m_Api.AttachTexture(setup, *d, GL_DEPTH_ATTACHMENT, texture->name, attachTarget, multiview);
            // With stencil in the format, a separate stencil renderbuffer wins; otherwise the
            // packed depth texture is attached a second time as stencil. In the remaining cases
            // texture 0 leaves the stencil point empty.
            if (hasStencil && !caps.noStencilTextureAttachment)
            {
                if (d->stencilRenderbuffer != 0)
                    m_Api.gl.glFramebufferRenderbuffer(attachTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                       d->stencilRenderbuffer);
                else
                    m_Api.AttachTexture(setup, *d, GL_STENCIL_ATTACHMENT, texture->name, attachTarget, multiview);
            }
            else
                m_Api.gl.glFramebufferTexture2D(attachTarget, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        else
        {
            m_Api.gl.glFramebufferRenderbuffer(attachTarget, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderbuffer);
            // Without stencil this is 0, which detaches. For a packed format with renderbuffer 7
            // and stencilRenderbuffer 0, 7 goes to both points; with stencilRenderbuffer 9, depth
            // gets 7 and stencil 9.
            const uint32_t stencil = !hasStencil ? 0 : (d->stencilRenderbuffer != 0 ? d->stencilRenderbuffer : d->renderbuffer);
            m_Api.gl.glFramebufferRenderbuffer(attachTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }

    if (setup.colorCount > 0 && caps.hasDrawBuffers)
    {
        uint32_t buffers[8];
        for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        {
            const RenderSurfaceGLES* s = AsGlesSurface(setup.color[i]);
            // Entry i may only name attachment i or GL_NONE in OpenGL ES. Colour formats, and
            // unsupported rows that do have a renderbuffer, are enabled. For colour, null, colour
            // the list is attachment 0, GL_NONE, attachment 2.
            buffers[i] = s != nullptr && RowHasColour(m_Api, s->formatRow) ? GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i)
                         : s != nullptr && s->formatRow == kGlFormatUnsupported && s->renderbuffer != 0
                             ? GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i)
                             : GL_NONE;
        }
        m_Api.SetDrawBuffers(setup.colorCount < 8 ? setup.colorCount : 8, buffers);
    }
    else if (setup.colorCount == 0 && caps.needsDrawBufferNone)
    {
        // With no colour attachment, some drivers have to be told that nothing is drawn to colour,
        // as the caps flag requests.
        const uint32_t none = GL_NONE;
        m_Api.SetDrawBuffers(1, &none);
    }

    m_Api.BindFramebuffer(0, saved);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// Builds a one-surface setup and goes through the same cache, so an equal setup from elsewhere
// shares the framebuffer.
GlContextObject GlFramebufferCache::GetFramebufferForColorSurface(RenderSurfaceGLES* surface)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = surface;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    return GetOrCreateFramebuffer(setup);
}

GlContextObject GlFramebufferCache::GetFramebufferForDepthSurface(RenderSurfaceGLES* surface)
{
    // colorCount is left at its default, so the framebuffer is looked up by the depth surface
    // alone.
    GfxRenderTargetSetup setup;
    setup.depth = surface;
    setup.cubemapFace = -1;
    return GetOrCreateFramebuffer(setup);
}

// The setup points at the member surfaces themselves. SetPendingRenderTargets recognises the back
// buffer by that address, so copies of the surfaces must not be used instead.
GfxRenderTargetSetup GlFramebufferCache::BackBufferSetup()
{
    GfxRenderTargetSetup setup;
    setup.color[0] = &m_BackColor;
    setup.colorCount = 1;
    setup.depth = &m_BackDepth;
    setup.cubemapFace = -1;
    return setup;
}

void GlFramebufferCache::SetBackBufferSurfaces(const RenderSurfaceGLES& colour, const RenderSurfaceGLES& depth,
                                               const GlContextObject& framebuffer)
{
    // Assigning in place keeps the addresses, so setups that already point at the back buffer see
    // the new values.
    m_BackColor = colour;
    m_BackDepth = depth;
    m_DefaultFramebuffer = framebuffer;
}

void GlFramebufferCache::SetBackBufferSurfacesOwnFramebuffer(const RenderSurfaceGLES& colour,
                                                             const RenderSurfaceGLES& depth)
{
    m_BackColor = colour;
    m_BackDepth = depth;
    // The surfaces must be stored first, because BackBufferSetup points at them and the key is
    // read from them.
    m_DefaultFramebuffer = GetOrCreateFramebuffer(BackBufferSetup());
}

// Tells GL that the listed contents of the bound framebuffer are no longer needed. It decides by
// m_Current and m_CurrentFramebuffer, so these must match what is bound. Does nothing where
// invalidation is not supported.
void GlFramebufferCache::Discard(const bool colour[8], bool depth, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    // GL names the buffers of framebuffer 0 differently: GL_COLOR, GL_DEPTH and GL_STENCIL instead
    // of attachment points.
    const bool isDefault = m_CurrentFramebuffer.name == 0;
    // Room for the worst case: eight colours, depth and stencil.
    GLenum list[10];
    GLsizei count = 0;
    for (int32_t j = 0; j < 8; ++j)
        if (colour[j])
            list[count++] = isDefault ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(j);
    const RenderSurfaceGLES* d = AsGlesSurface(m_Current.depth);
    const bool depthPresent = d != nullptr && d->formatRow != kGlFormatUnsupported &&
                              (m_Api.Translation().FormatRow(d->formatRow).flags & kGlFormatDepth) != 0;
    // For framebuffer 0, depth is listed only if its surface has a depth format. For other
    // framebuffers no test is needed, as GL ignores attachment points that are empty.
    if (depth && (!isDefault || depthPresent))
    {
        list[count++] = isDefault ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        const GLenum stencil = isDefault ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        // Stencil goes in a call of its own where the caller asks for it. Otherwise colour 0 with
        // depth on a non-default framebuffer gives one call with three entries.
        if (separateStencil)
            m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &stencil);
        else
            list[count++] = stencil;
    }
    if (count > 0)
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

void GlFramebufferCache::DiscardDepthStencil(bool onlyBackBuffer, bool separateStencil)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    // The back buffer is recognised by GL name 0, so one that has its own framebuffer object does
    // not pass this test.
    if (onlyBackBuffer && m_CurrentFramebuffer.name != 0)
        return;
    const bool none[8] = {};
    Discard(none, true, separateStencil);
}

// Chooses the back buffer for 0, the pending setup for 1 and the current one for any other value,
// then makes it pending again.
void GlFramebufferCache::ReapplySetup(int32_t which, bool dontCare)
{
    // A copy is needed, since SetPendingRenderTargets writes m_Pending while it still reads its
    // argument.
    GfxRenderTargetSetup setup = which == 0 ? BackBufferSetup() : (which == 1 ? m_Pending : m_Current);
    if (dontCare)
    {
        // Load action 2 marks contents as not needed, which ApplyPendingSetup acts on. It is
        // written to the surface itself, and only for colour 0 and depth.
        if (setup.colorCount > 0 && setup.color[0] != nullptr)
            setup.color[0]->loadAction = 2;
        if (setup.depth != nullptr)
            setup.depth->loadAction = 2;
    }
    SetPendingRenderTargets(setup);
}

// Sets the starting actions of a surface. Store action 1, which makes SetPendingRenderTargets
// discard it when the target is left, is given only to a surface in the pending setup and where
// invalidation exists.
void GlFramebufferCache::InitSurfaceActions(RenderSurfaceGLES& surface)
{
    bool inPending = false;
    if (surface.colorSurface != 0)
    {
        for (int32_t i = 0; i < m_Pending.colorCount && i < 8; ++i)
            inPending = inPending || m_Pending.color[i] == &surface;
    }
    else
        inPending = m_Pending.depth == &surface;
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    surface.storeAction = caps.hasInvalidateFramebuffer && inPending ? 1 : 0;
    surface.loadAction = caps.loadActionDontCare ? 2 : 0;
}

// Records the next target without switching to it. The discard for the old target has to come
// first, while m_Current still describes it and its framebuffer is bound.
void GlFramebufferCache::SetPendingRenderTargets(const GfxRenderTargetSetup& setup)
{
    bool colour[8] = {};
    bool any = false;
    // m_CurrentValid is tested before the surface is read, because an invalid setup may point at a
    // destroyed surface. Resetting storeAction makes the discard happen once per request.
    for (int32_t i = 0; i < m_Current.colorCount && i < 8; ++i)
        if (RenderSurfaceGLES* s = AsGlesSurface(m_Current.color[i]); s != nullptr && m_CurrentValid && s->storeAction == 1)
        {
            colour[i] = any = true;
            s->storeAction = 0;
        }
    bool depth = false;
    if (RenderSurfaceGLES* d = AsGlesSurface(m_Current.depth); d != nullptr && m_CurrentValid && d->storeAction == 1)
    {
        depth = true;
        d->storeAction = 0;
    }
    if (any || depth)
        Discard(colour, depth, GetGraphicsCaps().gles.invalidateSeparateStencil);

    m_Pending = setup;
    m_PendingValid = m_PendingUnapplied = true;
    // The first colour surface gives the size, or the depth surface if there are no colours. If
    // that surface is null, the rectangles are empty. A caller wanting a smaller viewport must
    // request it after this call.
    const RenderSurfaceGLES* first = AsGlesSurface(setup.colorCount > 0 ? setup.color[0] : setup.depth);
    const RectInt whole{0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
    m_RequestedViewport = m_RequestedScissor = whole;
    // The back buffer's surfaces are the default framebuffer's, never attachments of a new one.
    const bool backBuffer = setup.colorCount == 1 && setup.color[0] == &m_BackColor;
    m_PendingFramebuffer = backBuffer ? m_DefaultFramebuffer : GetOrCreateFramebuffer(m_Pending);
}

// Makes the pending setup current and carries out its load actions. Binding comes first, since the
// discard and the clear below act on the bound framebuffer.
void GlFramebufferCache::ApplyPendingSetup()
{
    Activate(1);
    if (m_Listener != nullptr)
        m_Listener->OnRenderTargetChanged();
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    bool colour[8] = {};
    bool any = false;
    for (int32_t i = 0; i < m_Current.colorCount && i < 8; ++i)
        if (RenderSurfaceGLES* s = AsGlesSurface(m_Current.color[i]))
        {
            // Each load action is read once and reset to 0, so applying the same setup again keeps
            // what has been drawn since.
            colour[i] = s->loadAction == 2;
            any = any || colour[i];
            s->loadAction = 0;
        }
    bool depth = false;
    if (RenderSurfaceGLES* d = AsGlesSurface(m_Current.depth))
    {
        depth = d->loadAction == 2;
        d->loadAction = 0;
    }
    if (m_Listener != nullptr)
        for (int32_t i = 0; i < m_Current.colorCount && i < 8; ++i)
            if (RenderSurfaceGLES* s = AsGlesSurface(m_Current.color[i]);
                s != nullptr && (s->flags & kSurfaceNeedsPreparation) == kSurfaceNeedsPreparation)
                m_Listener->PrepareColorSurface(*s);
    if (caps.invalidateOnLoad && (any || depth))
        Discard(colour, depth, caps.invalidateSeparateStencil);
    // Where the previous contents are undefined after a switch, the attachments whose contents
    // are not needed are cleared, so that they never show what another target left.
    if (caps.clearOnLoad && (any || depth))
    {
        static constexpr float kClearColour[4] = {0, 0, 0, 0};
        // Depth is cleared to 1 and stencil to 0, both whenever the depth surface's contents are
        // not needed.
        m_Api.ClearBuffers((any ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0u),
                           kClearColour, false, 0, 1.0f);
    }
    // From here on viewport and scissor requests go straight to GL.
    m_PendingUnapplied = false;
}

// Binds the pending setup for 1, otherwise the back buffer. It leaves m_PendingUnapplied alone, so
// load actions and listener calls still wait for ApplyPendingSetup.
void GlFramebufferCache::Activate(int32_t which)
{
    if (which == 1)
    {
        m_Current = m_Pending;
        m_CurrentFramebuffer = m_PendingFramebuffer;
    }
    else
    {
        m_Current = BackBufferSetup();
        m_CurrentFramebuffer = m_DefaultFramebuffer;
    }
    m_CurrentValid = true;
    m_Api.BindFramebuffer(0, m_CurrentFramebuffer);
    ApplyViewportAndScissor();
}

void GlFramebufferCache::ClearTargets(uint32_t flags, const float colour[4], float depth, int32_t stencil)
{
    // ApplyForClear runs as an argument, so the pending target is in place before the clear is
    // issued.
    m_Api.ClearBuffers(ApplyForClear(flags), colour, false, stencil, depth);
}

// Translates the clear flags (1 colour, 2 depth, 4 stencil) into GL bits and drops those the
// current target cannot take.
uint32_t GlFramebufferCache::ApplyForClear(uint32_t flags)
{
    // A clear of the whole pending target replaces its contents: clearing them on load first
    // would be wasted.
    if (GetGraphicsCaps().gles.clearOnLoad && m_PendingUnapplied && m_RequestedViewport.x == 0 &&
        m_RequestedViewport.y == 0)
    {
        RenderSurfaceGLES* first = AsGlesSurface(m_Pending.colorCount > 0 ? m_Pending.color[0] : nullptr);
        // With a 1280x720 surface, a viewport of 1280x720 at the origin cancels the load action,
        // while 640x720 keeps it because part of the surface would stay uncleared.
        if (first != nullptr && m_RequestedViewport.width == first->width && m_RequestedViewport.height == first->height)
        {
            first->loadAction = 0;
            if (RenderSurfaceGLES* d = AsGlesSurface(m_Pending.depth))
                d->loadAction = 0;
        }
    }
    // Must come before the bits are worked out, as they are read from m_Current.
    ApplyPending();
    uint32_t bits = 0;
    // A colour surface without storage (flags 0x40) has nothing to clear.
    if ((flags & 1) != 0 && m_Current.colorCount > 0 &&
        (m_Current.color[0] == nullptr || (m_Current.color[0]->flags & 0x40) == 0))
        bits |= GL_COLOR_BUFFER_BIT;
    const RenderSurfaceGLES* d = AsGlesSurface(m_Current.depth);
    const uint32_t depthFlags =
        d != nullptr && d->formatRow != kGlFormatUnsupported ? m_Api.Translation().FormatRow(d->formatRow).flags : 0;
    // A depth renderbuffer, a depth format or use of the default framebuffer each suffices, but
    // there must be a depth surface.
    const bool hasDepth = d != nullptr && (d->renderbuffer != 0 || (depthFlags & kGlFormatDepth) != 0 ||
                                           m_CurrentFramebuffer == m_DefaultFramebuffer);
    if ((flags & 2) != 0 && hasDepth)
        bits |= GL_DEPTH_BUFFER_BIT;
    // hasDepth also guarantees that d is not null here. With flags 7 and a depth format without
    // stencil on a non-default framebuffer, the result is colour and depth only.
    if ((flags & 4) != 0 && hasDepth && ((depthFlags & kGlFormatStencil) != 0 || d->stencilRenderbuffer != 0 ||
                                         m_CurrentFramebuffer == m_DefaultFramebuffer))
        bits |= GL_STENCIL_BUFFER_BIT;
    return bits;
}

// Sends a rectangle only if it differs from the last one sent. The remembered values must be reset
// when GL state is changed elsewhere, which ForgetApplied does.
void GlFramebufferCache::ApplyViewportAndScissor()
{
    if (!(m_RequestedViewport == m_CurrentViewport))
    {
        m_CurrentViewport = m_RequestedViewport;
        m_Api.gl.glViewport(m_CurrentViewport.x, m_CurrentViewport.y, m_CurrentViewport.width, m_CurrentViewport.height);
    }
    if (!(m_RequestedScissor == m_CurrentScissor))
    {
        m_CurrentScissor = m_RequestedScissor;
        m_Api.gl.glScissor(m_CurrentScissor.x, m_CurrentScissor.y, m_CurrentScissor.width, m_CurrentScissor.height);
    }
}

void GlFramebufferCache::RequestViewport(const RectInt& rect)
{
    m_RequestedViewport = rect;
    // While a switch is waiting, the bound framebuffer is still the old one, so the rectangle is
    // only recorded and Activate sends it later.
    if (!m_PendingUnapplied)
        ApplyViewportAndScissor();
}

void GlFramebufferCache::RequestScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    // Same rule as for the viewport: a waiting switch delays the call.
    if (!m_PendingUnapplied)
        ApplyViewportAndScissor();
}

// Repairs the state after a setup has become invalid. With no valid current setup, the pending one
// or else the back buffer is bound at once. If only the pending one is invalid, the back buffer
// becomes pending. If both are valid, nothing happens.
void GlFramebufferCache::Reactivate()
{
    if (!m_CurrentValid)
        Activate(m_PendingValid ? 1 : 0);
    else if (!m_PendingValid)
        SetPendingRenderTargets(BackBufferSetup());
}

void GlFramebufferCache::ForgetApplied()
{
    // No valid request has a negative size, so the next comparison fails and both rectangles are
    // sent again.
    m_CurrentViewport = m_CurrentScissor = RectInt{-1, -1, -1, -1};
    if (m_PendingUnapplied || !m_CurrentValid)
        return;
    // Makes the current setup pending again, so that the next apply rebinds it. If another setup
    // is already waiting, it will be bound anyway, hence the return above.
    m_Pending = m_Current;
    m_PendingFramebuffer = m_CurrentFramebuffer;
    m_PendingValid = true;
    m_PendingUnapplied = true;
}

void GlFramebufferCache::ResetToBackBuffer()
{
    m_Pending = BackBufferSetup();
    m_PendingFramebuffer = m_DefaultFramebuffer;
    m_PendingValid = true;
    m_PendingUnapplied = true;
    // Makes Reactivate bind the pending setup directly. The old current setup is overwritten
    // without reading its surfaces, which may be gone.
    m_CurrentValid = false;
    m_CurrentFramebuffer = m_Api.GetBoundFramebuffer(0);
    m_CurrentViewport = m_CurrentScissor = RectInt{};
    const RectInt whole{0, 0, m_BackColor.width, m_BackColor.height};
    m_RequestedViewport = m_RequestedScissor = whole;
    Reactivate();
    // Comes last, when the back buffer is bound and the framebuffers to delete are no longer in
    // use by this cache.
    ProcessDeferredDeletions();
}

// Removes each cached framebuffer whose key the predicate accepts, and restores the earlier
// binding unless that framebuffer was itself deleted.
template <class Picks>
void GlFramebufferCache::DeleteFramebuffers(Picks picks)
{
    const GlContextObject saved = m_Api.GetBoundFramebuffer(0);
    bool savedDeleted = false;
    const GLenum attachTarget = m_Api.Translation().FramebufferTarget(0);
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!picks(it->first))
        {
            ++it;
            continue;
        }
        GlContextObject handle = it->second;
        if (auto foreign = std::find(m_Foreign.begin(), m_Foreign.end(), handle); foreign != m_Foreign.end())
        {
            // A framebuffer registered by its owner is only forgotten: the owner deletes it.
            m_Foreign.erase(foreign);
            it = m_Framebuffers.erase(it);
            continue;
        }
        // Bound so that its attachments can be detached first, which ends its hold on the textures
        // and renderbuffers before it is deleted.
        m_Api.BindFramebuffer(0, handle);
        for (int32_t i = 0; i < it->first.colorCount && i < 8; ++i)
            m_Api.gl.glFramebufferTexture2D(attachTarget, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D, 0, 0);
        if (it->first.hasDepth != 0)
        {
            m_Api.gl.glFramebufferRenderbuffer(attachTarget, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.gl.glFramebufferRenderbuffer(attachTarget, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        savedDeleted = savedDeleted || handle == saved;
        m_Api.DeleteFramebuffer(handle, m_DefaultFramebuffer);
        it = m_Framebuffers.erase(it);
    }
    // Binding a deleted name would not bring the framebuffer back, so in that case the binding
    // stays as the deletion left it.
    if (!savedDeleted)
        m_Api.BindFramebuffer(0, saved);
}

// Deletes the framebuffers whose surfaces were destroyed while another context was current. It
// must run with this cache's own context current.
void GlFramebufferCache::ProcessDeferredDeletions()
{
    if (m_DestroyedTextures.empty() && m_DestroyedRenderbuffers.empty())
        return;
    DeleteFramebuffers([&](const GlFramebufferKey& key) {
        for (uint32_t id : m_DestroyedTextures)
            if (key.RefersToTexture(id))
                return true;
        for (uint32_t rb : m_DestroyedRenderbuffers)
            if (key.RefersToRenderbuffer(rb))
                return true;
        return false;
    });
    // GL may hand out a freed renderbuffer name again. An id left in the list would then remove
    // new framebuffers on the next run.
    m_DestroyedTextures.clear();
    m_DestroyedRenderbuffers.clear();
}

// Compares addresses only and never reads the surfaces in the setup, so stale pointers in it do no
// harm.
bool GlFramebufferCache::SetupRefersTo(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface) const
{
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        if (setup.color[i] == &surface)
            return true;
    return setup.depth == &surface;
}

// Runs on the cache of the current context. Other contexts' framebuffers cannot be deleted from
// here, so their caches only get invalid marks and queued ids.
void GlFramebufferCache::OnSurfaceDestroyed(const RenderSurfaceGLES& surface, GlContextMap& contexts)
{
    for (const auto& [context, record] : contexts.Records())
    {
        GlFramebufferCache& other = *record->cache;
        if (&other == this)
            continue;
        if (SetupRefersTo(other.m_Pending, surface))
            other.m_PendingValid = false;
        if (SetupRefersTo(other.m_Current, surface))
            other.m_CurrentValid = false;
        // Ids are queued instead of the surface, which will not exist any more when the queue is
        // processed.
        if (surface.textureID != 0)
            other.m_DestroyedTextures.push_back(surface.textureID);
        if (surface.renderbuffer != 0)
            other.m_DestroyedRenderbuffers.push_back(surface.renderbuffer);
        if (surface.stencilRenderbuffer != 0)
            other.m_DestroyedRenderbuffers.push_back(surface.stencilRenderbuffer);
    }
    DeleteFramebuffers([&](const GlFramebufferKey& key) {
        return key.RefersToTexture(surface.textureID) || key.RefersToRenderbuffer(surface.renderbuffer) ||
               key.RefersToRenderbuffer(surface.stencilRenderbuffer);
    });
    // The deletion may have removed the bound framebuffer, so the remembered one is read again
    // from the API.
    m_CurrentFramebuffer = m_Api.GetBoundFramebuffer(0);
    const bool pendingReferred = m_PendingValid && SetupRefersTo(m_Pending, surface);
    m_PendingValid = m_PendingValid && !pendingReferred;
    m_CurrentValid = m_CurrentValid && !SetupRefersTo(m_Current, surface);
    if (pendingReferred)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // The waiting switch pointed at the dying surface and must not be applied. Reactivate then
        // chooses a replacement.
        m_PendingUnapplied = false;
    }
    Reactivate();
}

GlBlitProgram& GlFramebufferCache::GetBlitProgram(GfxDevice& device)
{
    BuildBlitProgram(m_Blit, m_Api, device, 1, false);
    // The program belongs to this cache and is destroyed with it, so the reference must not
    // outlive the cache.
    return m_Blit;
}

// The cache destructors call into the GlApi, so it has to outlive this map.
GlContextMap::~GlContextMap()
{
    for (auto& [context, record] : m_Records)
    {
        // Vertex arrays of other contexts go with those contexts.
        const GlContextObject& vertexArray = record->defaultVertexArray;
        if (vertexArray.name != 0 && vertexArray.name != kGlInvalidName &&
            vertexArray.context == record->api->GetCurrentContext())
            record->api->gl.glDeleteVertexArrays(1, &vertexArray.name);
        delete record->cache;
        delete record;
    }
    m_Records.clear();
}

void GlContextMap::Reset(GlApi& api, GlContextRecord& record)
{
    api.ResetState(record.defaultVertexArray);
    // ResetState takes the context current on the thread; a record made for a given context keeps
    // that one as the owner of what it makes.
    if (record.context != UseCurrent())
        api.SetCurrentContext(record.context);
}

// Selects or creates the record of a context and resets the GL state for it. The first record made
// becomes the master, which later UseCurrent calls return to. The state is reset even if the
// context has not changed.
GlContextRecord& GlContextMap::MakeCurrent(GlApi& api, GlPlatformContext context)
{
    if (context == UseCurrent())
    {
        api.SetCurrentContext(GetCurrentPlatformContext());
        // On the very first call there is no master yet, so control falls through and a record is
        // made under the UseCurrent key.
        if (!m_Records.empty())
        {
            m_CurrentContext = m_MasterContext;
            m_Current = m_Master;
            Reset(api, *m_Current);
            return *m_Current;
        }
    }
    else
        api.SetCurrentContext(context);
    // The null test covers the first call, when the requested context may equal the initial value
    // of m_CurrentContext.
    if (context != m_CurrentContext || m_Current == nullptr)
    {
        auto found = m_Records.find(context);
        if (found == m_Records.end())
        {
            auto* record = new GlContextRecord;
            record->context = context;
            record->api = &api;
            record->cache = new GlFramebufferCache(api);
            record->cache->SetListener(m_Listener);
            if (GetGraphicsCaps().gles.hasVertexArrayObjects)
            {
                // Vertex arrays are not shared between contexts, so each record gets its own
                // default one.
                GLuint vertexArray = 0;
                api.gl.glGenVertexArrays(1, &vertexArray);
                record->defaultVertexArray = GlContextObject{vertexArray, api.GetCurrentContext()};
            }
            found = m_Records.emplace(context, record).first;
            if (m_Master == nullptr)
            {
                m_Master = record;
                m_MasterContext = context;
            }
        }
        m_Current = found->second;
        m_CurrentContext = context;
    }
    Reset(api, *m_Current);
    return *m_Current;
}

// MakeCurrent must have run before, since m_Current is used without a test. If GL does not
// recognise the stored name as a vertex array, a new one is generated and kept in the record
// through the reference.
GlContextObject GlContextMap::GetDefaultVertexArray()
{
    GlContextObject& vertexArray = m_Current->defaultVertexArray;
    if (GetGraphicsCaps().gles.hasVertexArrayObjects && m_Current->api->gl.glIsVertexArray(vertexArray.name) == GL_FALSE)
    {
        GLuint name = 0;
        m_Current->api->gl.glGenVertexArrays(1, &name);
        vertexArray = GlContextObject{name, m_Current->api->GetCurrentContext()};
    }
    return vertexArray;
}

void GlContextMap::NotifySurfaceDestroyed(const RenderSurfaceGLES& surface)
{
    // With no current context there is no cache to start from, and nothing is done.
    if (m_Current != nullptr)
        m_Current->cache->OnSurfaceDestroyed(surface, *this);
}

void GlContextMap::SetListener(GlFramebufferCacheListener* listener)
{
    // Kept for records made later, which take it in MakeCurrent; the loop updates those that
    // already exist.
    m_Listener = listener;
    for (auto& [context, record] : m_Records)
        record->cache->SetListener(listener);
}
