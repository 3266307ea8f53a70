// Framebuffer and renderbuffer objects, attachments, blits and completeness checks.
#include <cstdio>
#include <string>
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

namespace
{
// Blit filter token for a multisampled source whose size changes. BlitFramebuffer selects it, and
// it reaches GL only when hasScaledResolveBlit is set.
constexpr GLenum kGlScaledResolveNicest = 0x90BB;
constexpr GLenum kGlCoverageBuffersNV = 0x8ED4;
constexpr GLenum kGlCoverageSamplesNV = 0x8ED3;

// Returns string literals, so the caller frees nothing. GL_FRAMEBUFFER_COMPLETE has no case here,
// and the 0 that glCheckFramebufferStatus returns on an error also ends up as "unknown error".
const char* FramebufferStatusName(GLenum status)
{
    switch (status)
    {
        case 0x8CD6: return "INCOMPLETE_ATTACHMENT";
        case 0x8CD7: return "INCOMPLETE_MISSING_ATTACHMENT";
        case 0x8CD9: return "INCOMPLETE_DIMENSIONS";
        case 0x8CDA: return "INCOMPLETE_FORMATS";
        case 0x8CDB: return "INCOMPLETE_DRAW_BUFFER";
        case 0x8CDC: return "INCOMPLETE_READ_BUFFER";
        case 0x8CDD: return "UNSUPPORTED";
        case 0x8D56: return "INCOMPLETE_MULTISAMPLE";
        case 0x9633: return "INCOMPLETE_VIEW_TARGETS_OVR";
        default: return "unknown error";
    }
}

const char* AttachmentTypeName(GLint type)
{
    if (type == GL_RENDERBUFFER)
        return "GL_RENDERBUFFER";
    if (type == GL_TEXTURE)
        return "GL_TEXTURE";
    return "GL_NONE";
}
}  // namespace

// Framebuffer names belong to one context, so the name is stored with the current context;
// BindFramebuffer and DeleteFramebuffer compare that context before they hand the name to GL.
GlContextObject GlApi::GenFramebuffer()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return GlContextObject{name, m_CurrentContext};
}

// Kind 0 selects the draw binding, any other value the read binding. The two cached members mirror
// GL's state and let repeated binds skip the GL call, so a bind made around this method would
// leave them stale.
void GlApi::BindFramebuffer(int32_t kind, const GlContextObject& framebuffer)
{
    GlContextObject& cached = kind == 0 ? m_DrawFramebuffer : m_ReadFramebuffer;
    // Two zero names both mean the default framebuffer, so they match here without a look at their
    // contexts.
    if (framebuffer.name == 0 && cached.name == 0)
        return;
    if (cached == framebuffer)
        return;
    const GLenum target = m_Translation->FramebufferTarget(kind);
    // GL_FRAMEBUFFER changes the draw and read bindings together, so both cache entries must
    // follow. If one were left behind, a later bind of that kind could be skipped by mistake.
    if (target == GL_FRAMEBUFFER)
        m_DrawFramebuffer = m_ReadFramebuffer = framebuffer;
    else
        cached = framebuffer;
    // In another context the same number may belong to an unrelated framebuffer, so kGlInvalidName
    // is bound instead. The cache still holds the object the caller passed.
    const GLuint name =
        framebuffer.name != 0 && framebuffer.context != m_CurrentContext ? kGlInvalidName : framebuffer.name;
    gl.glBindFramebuffer(target, name);
}

// Unbinds the framebuffer wherever it is cached, deletes it and resets the caller's handle, so a
// second call with that handle returns at once.
void GlApi::DeleteFramebuffer(GlContextObject& framebuffer, const GlContextObject& fallback)
{
    if (framebuffer.name == 0 || framebuffer == NullGlContextObject())
        return;
    // A fallback equal to the dying framebuffer would bind it again, so name 0 takes its place.
    const GlContextObject replacement = fallback == framebuffer ? GlContextObject{0, kGlDeadContext} : fallback;
    // GL drops the binding of a deleted framebuffer by itself, but the cache would not notice.
    // Rebinding before the delete keeps both in step.
    if (m_DrawFramebuffer == framebuffer)
        BindFramebuffer(0, replacement);
    if (m_ReadFramebuffer == framebuffer)
        BindFramebuffer(1, replacement);
    // The same context check as in BindFramebuffer: a foreign name must not delete a framebuffer
    // of the current context that happens to share its number.
    const GLuint name = framebuffer.context != m_CurrentContext ? kGlInvalidName : framebuffer.name;
    gl.glDeleteFramebuffers(1, &name);
    framebuffer = NullGlContextObject();
}

void GlApi::SetDrawBuffers(int32_t count, const uint32_t* buffers)
{
    // Several buffers, an ES context or a missing glDrawBuffer need the array call. The other
    // branch reads buffers[0] without testing count, so the array must hold at least one entry.
    if (count > 1 || IsGlLevelES(GetGraphicsCaps().gles.level) || gl.glDrawBuffer == nullptr)
        gl.glDrawBuffers(count, buffers);
    else
        gl.glDrawBuffer(buffers[0]);
}

// The row is an index into the translation's format table, which supplies the internal format.
// Without multisample support a request for 4 samples silently yields single-sampled storage. The
// renderbuffer binding is 0 on return.
uint32_t GlApi::CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height)
{
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internal = m_Translation->FormatRow(row).internalFormat;
    if (samples > 1 && GetGraphicsCaps().gles.hasMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// The name becomes kGlInvalidName after the delete, which makes a repeated call harmless to a
// renderbuffer that later reuses the number.
void GlApi::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kGlInvalidName)
        return;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &name);
    name = kGlInvalidName;
}

// Attaches to whatever framebuffer is bound at attachTarget, so the caller binds it first. A
// depthSlice of -1 asks for all layers at once; where no layered call is available, a single face
// or layer is attached instead.
void GlApi::AttachTexture(const GfxRenderTargetSetup& setup, const RenderSurfaceGLES& surface, uint32_t attachment,
                          uint32_t texture, uint32_t attachTarget, bool multiview)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    int32_t level = setup.mipLevel;
    if (level != 0 && !caps.hasFboRenderMipmap)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    const int32_t layer = setup.depthSlice;
    switch (surface.dimension)
    {
        case kGlTexDimCube:
        {
            if (layer == -1 && gl.glFramebufferTexture != nullptr)
            {
                gl.glFramebufferTexture(attachTarget, attachment, texture, level);
                return;
            }
            // Out-of-range faces are clamped: -1 gives POSITIVE_X, 3 gives POSITIVE_X + 3, which
            // is NEGATIVE_Y, and 9 gives NEGATIVE_Z.
            const int32_t face = setup.cubemapFace;
            const GLenum faceTarget = face < 0    ? GL_TEXTURE_CUBE_MAP_POSITIVE_X
                                      : face <= 5 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                  : GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
            gl.glFramebufferTexture2D(attachTarget, attachment, faceTarget, texture, level);
            return;
        }
        case kGlTexDim3D:
        case kGlTexDim2DArray:
        case kGlTexDimCubeArray:
        {
            // Multiview covers views 0 to arraySize - 1 and needs a 2D array with all layers
            // requested. This path attaches to GL_DRAW_FRAMEBUFFER and does not use attachTarget.
            if (surface.dimension == kGlTexDim2DArray && layer == -1 && multiview && caps.hasMultiview)
            {
                auto attach = [&](GLenum point) {
                    if (surface.samples > 1 && caps.hasMultiviewMultisample)
                        gl.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture, level,
                                                                       surface.samples, 0, surface.arraySize);
                    else
                        gl.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, texture, level, 0,
                                                            surface.arraySize);
                };
                attach(attachment);
                // The combined attachment point sets depth as well as stencil, so the depth
                // attachment ends up on this same texture.
                if (attachment == GL_STENCIL_ATTACHMENT)
                    attach(GL_DEPTH_STENCIL_ATTACHMENT);
                return;
            }
            if (layer == -1 && gl.glFramebufferTexture != nullptr)
                gl.glFramebufferTexture(attachTarget, attachment, texture, level);
            else
                gl.glFramebufferTextureLayer(attachTarget, attachment, texture, level, layer == -1 ? 0 : layer);
            return;
        }
        default:
            // With auto resolve the texture itself stays single-sampled: the driver renders with
            // surface.samples samples and resolves them into it.
            if (surface.samples > 1 && caps.hasMultisampleAutoResolve)
                gl.glFramebufferTexture2DMultisampleEXT(attachTarget, attachment, GL_TEXTURE_2D, texture, level,
                                                        surface.samples);
            else
                gl.glFramebufferTexture2D(attachTarget, attachment, GL_TEXTURE_2D, texture, level);
            return;
    }
}

// Copies rectangle s of source to rectangle d of destination, then puts back the earlier bindings.
// The intermediate is used only for a scaled multisample blit without driver support; it must then
// be single-sampled and cover s at its original coordinates.
void GlApi::BlitFramebuffer(const GlContextObject& source, int32_t readBuffer, const GlContextObject& destination,
                            const GlContextObject& intermediate, const GlRect& s, const GlRect& d, int32_t bufferKind)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const GlContextObject savedRead = m_ReadFramebuffer;
    const GlContextObject savedDraw = m_DrawFramebuffer;

    // GL_SAMPLES describes the draw framebuffer, so source is bound for drawing just to be
    // queried.
    BindFramebuffer(0, source);
    GLint samples = 0;
    gl.glGetIntegerv(GL_SAMPLES, &samples);

    const bool sameSize = s.width == d.width && s.height == d.height;
    const GLenum filter = sameSize ? GL_NEAREST : (samples == 0 ? GL_LINEAR : kGlScaledResolveNicest);
    const GLbitfield mask = kGlBufferBits[bufferKind];

    // The decision is kept in a local so that the end re-enables sRGB writes only if they were
    // turned off here.
    const bool srgbOff = caps.hasSRGB && caps.disableSRGBWriteForBlit && (bufferKind & 1) != 0 &&
                         (m_EnabledCapabilities & (1u << kGlCapFramebufferSRGB)) != 0;
    if (srgbOff)
        Disable(kGlCapFramebufferSRGB);

    GLint savedReadBuffer = GL_NONE;
    // The read buffer is state of the bound read framebuffer, so the query has to come before
    // source is bound for reading.
    gl.glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    BindFramebuffer(1, source);
    // The default framebuffer has no colour attachment points, so name 0 uses table entry 2
    // whatever readBuffer says. A readBuffer of 1 leaves the current selection alone.
    if (readBuffer != 1)
        gl.glReadBuffer(kGlReadDrawBuffer[source.name == 0 ? 2 : readBuffer]);

    if (sameSize || samples == 0 || caps.hasScaledResolveBlit)
    {
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width, d.y + d.height, mask,
                             filter);
    }
    else
    {
        // A plain multisample resolve may not scale. With 4 samples, 1920x1080 to 960x540 is first
        // resolved at 1920x1080 into the intermediate, then shrunk with linear filtering.
        BindFramebuffer(0, intermediate);
        gl.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, s.x, s.y, s.x + s.width, s.y + s.height, mask,
                             GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width, d.y + d.height, mask,
                             GL_LINEAR);
    }

    // glReadBuffer acts on the framebuffer bound for reading, so savedRead must be bound before
    // its read buffer is restored.
    BindFramebuffer(1, savedRead);
    if (readBuffer != 1)
        gl.glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    BindFramebuffer(0, savedDraw);
    if (srgbOff)
        Enable(kGlCapFramebufferSRGB);
}

void GlApi::BlitWholeFramebuffer(const GlContextObject& source, int32_t readBuffer, const GlContextObject& destination,
                                 int32_t width, int32_t height, int32_t bufferKind)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    const GlRect whole{0, 0, width, height};
    // Both rectangles are the same, so BlitFramebuffer takes its direct path and never touches the
    // intermediate; a dead placeholder is enough.
    BlitFramebuffer(source, readBuffer, destination, GlContextObject{0, kGlDeadContext}, whole, whole, bufferKind);
}

// Binds the framebuffer for drawing, because a GL_FRAMEBUFFER query looks at the draw binding, and
// restores the old one before returning. Bit 0 of verbose adds an error log listing the
// attachments.
bool GlApi::CheckFramebufferStatus(const GlContextObject& framebuffer, uint32_t verbose)
{
    const GlContextObject saved = m_DrawFramebuffer;
    BindFramebuffer(0, framebuffer);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && (verbose & 1) != 0)
    {
        char line[160];
        snprintf(line, sizeof(line), "Framebuffer fail: %s\nDetailed description:\n", FramebufferStatusName(status));
        std::string message = line;
        // Attachments with name 0 are left out. An index of 0 or more is passed as the first
        // format argument, so such a format needs a leading %d; the -1 callers must omit it.
        auto describe = [&](GLenum attachment, const char* format, int32_t index) {
            GLint type = 0, name = 0;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                     &type);
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                     &name);
            if (name == 0)
                return;
            if (index >= 0)
                snprintf(line, sizeof(line), format, index, AttachmentTypeName(type), name);
            else
                snprintf(line, sizeof(line), format, AttachmentTypeName(type), name);
            message += line;
        };
        for (int32_t i = 0; i < GetGraphicsCaps().gles.maxColorAttachments; ++i)
            describe(GL_COLOR_ATTACHMENT0 + i, "GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i);
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", -1);
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", -1);
        ErrorString(message.c_str());
    }
    BindFramebuffer(0, saved);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

GlApi::AttachmentInfo GlApi::GetAttachmentInfo(const GlContextObject& framebuffer, uint32_t attachment)
{
    const GlContextObject saved = m_DrawFramebuffer;
    BindFramebuffer(0, framebuffer);
    // Zero initial values make a query that GL rejects read as an empty attachment.
    GLint type = 0, name = 0;
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    BindFramebuffer(0, saved);
    return AttachmentInfo{type, GL_FRAMEBUFFER, name};
}

// Reads the framebuffer currently bound for drawing. Slots 0 to 5 follow the order of the names
// array, so reordering it changes what callers receive; slots whose capability is missing stay 0.
void GlApi::GetFramebufferBits(int32_t bits[10])
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    for (int32_t i = 0; i < 10; ++i)
        bits[i] = 0;
    const GLenum names[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int32_t i = 0; i < 6; ++i)
        gl.glGetIntegerv(names[i], &bits[i]);
    if (caps.hasMultisample)
    {
        gl.glGetIntegerv(GL_SAMPLES, &bits[6]);
        gl.glGetIntegerv(GL_SAMPLE_BUFFERS, &bits[7]);
    }
    if (caps.hasCoverageSample)
    {
        gl.glGetIntegerv(kGlCoverageBuffersNV, &bits[8]);
        gl.glGetIntegerv(kGlCoverageSamplesNV, &bits[9]);
    }
}
