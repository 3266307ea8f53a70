// The OpenGL ES device's render surfaces and the copies between surfaces and textures: surface
// creation (a texture of the surface's texture id, or renderbuffers for multisampled and
// texture-less surfaces), aliases sharing one surface's GL objects by an owner count, resolves,
// grabs of the bound target into a render texture, read-back into CPU images, and GPU copies
// between textures by id. Everything runs on the thread that owns the GL contexts; the texture id
// map is shared and takes its own lock.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlErrors.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/PixelBuffer.h"

namespace
{
// The cast is unchecked, so it holds only for surfaces this device allocated as RenderSurfaceGLES.
// A null pointer stays null, which GrabIntoRenderTexture and ReadbackImage rely on: they cast the
// bound colour target first and test it for null afterwards.
RenderSurfaceGLES* GlesSurface(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceGLES*>(surface); }

// The row of the separate stencil renderbuffer of a depth-stencil surface without packed
// depth-stencil storage (GL_STENCIL_INDEX8).
constexpr int32_t kStencilOnlyRow = 37;
// Two uses depend on this row: it stands in where a surface has no usable format row, and it is
// the one destination format that GrabIntoRenderTexture can fill through the CPU.
constexpr int32_t kRGBA8Row = 3;
// The first three are bits of a surface's flags, kNoStorage is a bit of the createFlags argument,
// and kSurfaceShadowCompare is accepted from either.
constexpr uint32_t kSurfaceHasMips = 0x02, kSurfaceSRGB = 0x04, kSurfaceShadowCompare = 0x08, kNoStorage = 0x40;

// A rectangle of positive size inside a width x height area, computed without overflow.
bool RectInside(int64_t x, int64_t y, int64_t width, int64_t height, int64_t areaWidth, int64_t areaHeight)
{
    // Callers pass 32-bit values that widen to 64 bits before the sums. With x = 2147483647 and
    // width = 1 the sum is 2147483648 and is compared correctly, where a 32-bit sum would
    // overflow. Touching the edge is allowed: x = 192 with width 64 fits an area of 256, x = 193
    // does not.
    return width > 0 && height > 0 && x >= 0 && y >= 0 && x + width <= areaWidth && y + height <= areaHeight;
}

// The bytes of a pixel of the image formats read-back writes; 0 for the others.
int32_t ReadbackBytesPerPixel(int32_t format)
{
    // The sizes serve two checks in ReadbackImage: 0 refuses the image before GL is touched, and
    // the others give the least row length an image must have.
    switch (format)
    {
        case kTexFormatAlpha8: return 1;
        case kTexFormatRGB24: return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32: return 4;
        case kTexFormatRGB565: return 2;
        case kTexFormatRGBAHalf: return 8;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat: return 16;
        default: return 0;
    }
}

// Colour components and alpha of a row's GL format; false when the format says nothing of them.
bool FormatComponents(const GlTranslation& translation, int32_t row, int32_t& colour, bool& alpha)
{
    // Both outputs are reset before the row is checked, so a false result leaves no colour and no
    // alpha rather than the caller's old values.
    colour = 0;
    alpha = false;
    if (row < 0 || row >= kGlFormatRowCount)
        return false;
    switch (translation.FormatRow(row).format)
    {
        // Depth formats are known formats without colour: the result is true while the count stays
        // 0 and alpha stays false.
        case GL_DEPTH_COMPONENT:
        case GL_DEPTH_STENCIL: return true;
        case GL_RED:
        case GL_RED_INTEGER: colour = 1; return true;
        // An alpha-only format has zero colour components but does have alpha, so in
        // ComponentsCover an RGBA source covers it and an RGB source does not.
        case GL_ALPHA: alpha = true; return true;
        case GL_RG:
        case GL_RG_INTEGER: colour = 2; return true;
        case GL_RGB:
        case GL_RGB_INTEGER: colour = 3; return true;
        case GL_RGBA:
        case GL_RGBA_INTEGER:
            colour = 3;
            alpha = true;
            return true;
        default: return false;
    }
}

// The range check comes first because callers may hand over a row that is not in the table. Such a
// row counts as not floating-point instead of indexing past the table.
bool RowIsFloatOrHalf(const GlTranslation& translation, int32_t row)
{
    return row >= 0 && row < kGlFormatRowCount &&
           (translation.FormatRow(row).flags & (kGlFormatFloat | kGlFormatHalf)) != 0;
}

// As with RowIsFloatOrHalf, a row outside the table answers false, so a surface of unknown format
// is treated as a non-integer one.
bool RowIsIntegerFormat(const GlTranslation& translation, int32_t row)
{
    return row >= 0 && row < kGlFormatRowCount && translation.RowIsInteger(row);
}

// Whether the source's pixels fit the destination's format without losing a channel it has.
bool ComponentsCover(const GlTranslation& translation, int32_t sourceRow, int32_t destinationRow)
{
    // Worked through: RGBA into RG compares 3 >= 2 and needs no alpha, so it is covered. RGB into
    // RGBA compares 3 >= 3 but lacks the alpha the destination has, so it is not. If either format
    // is unknown the answer is false.
    int32_t sourceColour = 0, destinationColour = 0;
    bool sourceAlpha = false, destinationAlpha = false;
    return FormatComponents(translation, sourceRow, sourceColour, sourceAlpha) &&
           FormatComponents(translation, destinationRow, destinationColour, destinationAlpha) &&
           sourceColour >= destinationColour && (sourceAlpha || !destinationAlpha);
}
}  // namespace

// --- Creation and release -----------------------------------------------------------------------

size_t GfxDeviceGLES::RenderSurfaceStructMemorySize(bool) const { return sizeof(RenderSurfaceGLES); }

// Gives a surface its owner count and brings its sample count into range. It must run before
// CreateSurfaceObjects, which picks a texture or a renderbuffer by the sample count, and before
// the VR device is told the surface's size.
void GfxDeviceGLES::SetupRenderSurface(RenderSurfaceGLES& s)
{
    // The count starts at 1 for the surface itself. One that is already there is kept, since
    // aliases may share it. ReleaseSurfaceObjects reads a null count as a surface that takes no
    // part in the counting.
    if (s.owners == nullptr)
        s.owners = VEXRA_NEW(std::atomic<int32_t>, MemLabel::GfxDevice)(1);
    // The inner max keeps the upper bound at 1 or more, as std::clamp requires a lower bound no
    // greater than the upper. With a limit of 4, a request for 8 becomes 4 and a request for 0
    // becomes 1.
    s.samples = std::clamp(s.samples, 1, std::max(GetGraphicsCaps().gles.maxAASamples, 1));
    s.arraySize = 1;
}

// Makes the GL storage by one of two routes: a texture registered under the surface's texture id
// when it has one and is single-sampled, otherwise renderbuffers. A multisampled surface with a
// texture id therefore gets a renderbuffer and no texture here. False means that the dimension has
// no GL target or that no GL object came back.
bool GfxDeviceGLES::CreateSurfaceObjects(RenderSurfaceGLES& s)
{
    const GlTranslation& translation = m_Api.Translation();
    if (s.textureID != 0 && s.samples <= 1)
    {
        const int32_t dimension = s.dimension > 0 ? s.dimension : kGlTexDim2D;
        const uint32_t target = translation.TextureTarget(dimension);
        if (target == kGlInvalidMarker)
        {
            ErrorString(Format("GLES: render surfaces of texture dimension %d are not supported", dimension).c_str());
            return false;
        }
        // The record may already exist, for example when the surface is created again under the
        // same id. The GL texture it owns is then deleted before the name is overwritten, as it
        // would leak otherwise. A name the record does not own is left to its owner.
        TextureRecordGLES* record = FindOrCreateTexture(s.textureID, target);
        if (record->name != 0 && record->name != kGlInvalidName && record->ownsName)
            m_Api.DeleteGlTexture(record->name);
        const bool volume = dimension == kGlTexDim3D;
        const bool layered = dimension == kGlTexDim2DArray || dimension == kGlTexDimCubeArray;
        // The depth counts just for 3D textures and arrays, and is at least 1 there. Other
        // dimensions are created with depth 1 whatever the surface says.
        const int32_t depth = volume || layered ? std::max(s.depth, 1) : 1;
        // A 3D texture's depth shrinks from level to level, so it takes part in the length of the
        // mip chain. The layers of an array do not shrink, so they are passed as 1.
        const int32_t mips = (s.flags & kSurfaceHasMips) != 0
                                 ? CalculateMipMapCount(static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height),
                                                        volume ? static_cast<uint32_t>(depth) : 1u)
                                 : 1;
        record->name = m_Api.CreateTexture(target, s.formatRow, mips, s.width, s.height, depth);
        record->target = target;
        record->ownsName = true;
        record->internalFormat = translation.FormatRow(s.formatRow).internalFormat;
        record->width = s.width;
        record->height = s.height;
        // A cube is created with depth 1 but recorded with 6, because CopyTextureElements checks
        // element numbers against this field: faces 0 to 5 pass and 6 is refused.
        record->depth = dimension == kGlTexDimCube ? 6 : depth;
        record->mipCount = mips;
        record->formatRow = s.formatRow;
        // Plain 2D surfaces get their first sampler settings here, in the terms SetTextureParams
        // uses: filter 1 is bilinear, wrap 1 clamps, the anisotropy is 1 and there is no mip bias.
        // The texture has to be bound first, since the call names a target and not a texture.
        if (dimension == kGlTexDim2D)
        {
            m_Api.BindTexture(record->name, target);
            m_Api.SetTextureParameters(target, 1, 1, 1, mips > 1, 1, 0.0f, false);
        }
        return record->name != 0;
    }
    // Multisampled or texture-less: renderbuffers.
    if (s.renderbuffer == 0)
        s.renderbuffer = m_Api.CreateRenderbuffer(s.samples, s.formatRow, s.width, s.height);
    // Where the context cannot store depth and stencil together, the stencil part goes into a
    // renderbuffer of its own. It takes the same sample count and size as the depth part, as
    // attachments of one framebuffer have to agree in samples.
    if (s.stencilRenderbuffer == 0 && translation.RowHasDepthAndStencil(s.formatRow) &&
        !GetGraphicsCaps().gles.hasPackedDepthStencil)
        s.stencilRenderbuffer = m_Api.CreateRenderbuffer(s.samples, kStencilOnlyRow, s.width, s.height);
    return s.renderbuffer != 0;
}

// Finds the format row, sets up the owner count, offers the surface to the VR device if it is
// flagged for that, and otherwise makes the storage itself. The row is set even for a surface
// without storage, where it may be the unsupported one.
bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags)
{
    RenderSurfaceGLES& s = *GlesSurface(surface);
    s.formatRow = m_Api.Translation().RowOfRenderTextureFormat(s.format, (s.flags & kSurfaceSRGB) != 0);
    s.arraySize = 1;
    // A colour surface without storage (a depth-only target's, whose format may be a depth format)
    // has nothing to create.
    if ((createFlags & kNoStorage) != 0)
    {
        // The owner count is made although there is no storage, so that aliasing and releasing
        // this surface follow the same counted path as for other colour surfaces.
        SetupRenderSurface(s);
        return true;
    }
    // This test comes before SetupRenderSurface, so a refused format leaves no newly allocated
    // owner count behind.
    if (s.formatRow == kGlFormatUnsupported)
        return false;
    SetupRenderSurface(s);
    // A false answer from the VR device is not a failure. It covers a missing hook, a device that
    // offers no texture and a surface the device's texture cannot serve, and in each case the
    // surface gets storage of its own below.
    if ((s.flags & kSurfaceVRDevice) != 0 && OfferSurfaceToVRDevice(s))
        return true;
    return CreateSurfaceObjects(s);
}

// A render texture allocated through the VR device: the device learns of its surface, and when it
// answers a texture of its own (a single-sampled 2D surface only) the surface renders into that
// texture, which the device keeps owning.
bool GfxDeviceGLES::OfferSurfaceToVRDevice(RenderSurfaceGLES& s)
{
    const VREyeSurfaceHooks& hooks = GetVREyeSurfaceHooks();
    if (hooks.create == nullptr)
        return false;
    // The samples passed on are those already clamped by SetupRenderSurface, so the device is told
    // what the surface will really use and not what was asked for.
    const VREyeSurfaceSize size{s.width, s.height, s.samples, s.depth};
    bool notIntermediate = false;
    uint32_t native = 0;
    if (!hooks.create(&s, size, (s.flags & kSurfaceSRGB) != 0, &notIntermediate, &native) || native == 0)
        return false;
    const int32_t dimension = s.dimension > 0 ? s.dimension : kGlTexDim2D;
    // This check follows the hook on purpose: the device has then heard of the surface even when
    // its texture cannot be used, as for a multisampled surface, which goes on to renderbuffers of
    // its own.
    if (s.textureID == 0 || s.samples > 1 || dimension != kGlTexDim2D)
        return false;
    const GlTranslation& translation = m_Api.Translation();
    const uint32_t target = translation.TextureTarget(kGlTexDim2D);
    TextureRecordGLES* record = FindOrCreateTexture(s.textureID, target);
    // The comparison with native matters when the device answers the texture the record already
    // holds: deleting it here would leave the surface rendering into a dead name.
    if (record->name != 0 && record->name != kGlInvalidName && record->ownsName && record->name != native)
        m_Api.DeleteGlTexture(record->name);
    record->name = native;
    record->target = target;
    // With this false, replacing the record's name later does not delete the device's texture.
    // DestroyRenderSurfacePlatform turns it to true if the device gives the texture up.
    record->ownsName = false;
    record->internalFormat = translation.FormatRow(s.formatRow).internalFormat;
    record->width = s.width;
    record->height = s.height;
    // One layer and one level are recorded, so CopyTextureElements accepts just element 0 and mip
    // 0 of a device texture.
    record->depth = 1;
    record->mipCount = 1;
    record->formatRow = s.formatRow;
    return true;
}

// Answers the GL name of the texture at a framebuffer's first colour attachment. The result is 0
// for framebuffer 0, for a name that is no framebuffer, for an empty attachment and for a
// renderbuffer. It works through the global GL API and does not touch the device's own state.
uint32_t GfxDeviceGLES::FramebufferColorTexture(uint32_t framebuffer)
{
    if (gGlApi == nullptr || framebuffer == 0)
        return 0;
    const GlEntryPoints& gl = gGlApi->gl;
    if (gl.glGetFramebufferAttachmentParameteriv == nullptr)
        return 0;
    GLint previous = 0, bound = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The binding is read back because glBindFramebuffer reports a bad name just as a GL error and
    // leaves the old framebuffer bound. Without this check the attachment of that other
    // framebuffer would be returned.
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint type = GL_NONE, name = 0;
    // A name that is no framebuffer binds nothing; the bound one's attachment is not asked then.
    if (static_cast<uint32_t>(bound) == framebuffer)
    {
        gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // The object's name is asked for once its type is known to be a texture. Renderbuffers are
        // numbered separately, so a renderbuffer's name could equal that of an unrelated texture.
        if (type == GL_TEXTURE)
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                     GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<uint32_t>(previous));
    // Errors raised by probing a bad name are taken out of GL's queue here, so that the next error
    // check does not blame other code for them. The limit of 8 ends the loop even if GL keeps
    // reporting errors.
    for (int32_t i = 0; i < 8 && gl.glGetError() != GL_NO_ERROR; ++i) {}
    return type == GL_TEXTURE ? static_cast<uint32_t>(name) : 0;
}

// Works like the colour version but has no VR step, and sets up depth comparison for shadow maps.
// A format of 0 or less, or one without a row, counts as success without storage. That return
// comes before SetupRenderSurface, so such a surface gets no owner count here, and aliasing one
// without a count does nothing.
bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t createFlags)
{
    RenderSurfaceGLES& s = *GlesSurface(surface);
    s.arraySize = 1;
    s.formatRow = s.format > 0 ? m_Api.Translation().RowOfDepthFormat(s.format) : kGlFormatUnsupported;
    if (s.formatRow == kGlFormatUnsupported)
        return true;   // no depth wanted: a surface without storage
    SetupRenderSurface(s);
    if (!CreateSurfaceObjects(s))
        return false;
    // The comparison is a texture setting, so it needs a texture: a multisampled depth surface
    // lives in a renderbuffer and is left out by the sample test.
    const TextureRecordGLES* record = FindTexture(s.textureID);
    if (record != nullptr && record->name != 0 && ((s.flags | createFlags) & kSurfaceShadowCompare) != 0 &&
        s.samples < 2)
    {
        m_Api.BindTexture(record->name, record->target);
        // With these two settings a shadow sampler returns the result of a comparison instead of
        // the depth. The test passes when the reference is not greater than the stored depth:
        // reference 0.4 against stored 0.5 passes, 0.6 fails.
        m_Api.gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.gl.glTexParameteri(record->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

// The order matters. The VR device answers first who owns its texture, as that decides the
// record's ownsName. Then the contexts are told, while the surface still has its id and GL names.
// The GL objects go last.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    RenderSurfaceGLES& s = *GlesSurface(surface);
    if ((s.flags & kSurfaceVRDevice) != 0 && s.colorSurface != 0)
        if (const VREyeSurfaceHooks& hooks = GetVREyeSurfaceHooks(); hooks.destroy != nullptr)
        {
            // A device texture stays with the device when it says it owns it; one it gives up is
            // deleted with the surface.
            const bool deviceOwns = hooks.destroy(surface);
            TextureRecordGLES* record = s.textureID != 0 ? FindTexture(s.textureID) : nullptr;
            if (!deviceOwns && record != nullptr && !record->ownsName)
                record->ownsName = true;
        }
    if (m_ContextMap != nullptr)
        m_ContextMap->NotifySurfaceDestroyed(s);
    ReleaseSurfaceObjects(s);
}

// Drops one owner of the surface's GL objects and deletes them with the last one. The surface
// structure itself is not freed here; RestoreAfterCopy, for one, does that afterwards with
// DeallocRenderSurface.
void GfxDeviceGLES::ReleaseSurfaceObjects(RenderSurfaceGLES& s)
{
    // The waiting list holds plain pointers. A surface left in it would be read by
    // GenerateWaitingMips after it is gone.
    m_WaitingMips.erase(std::remove(m_WaitingMips.begin(), m_WaitingMips.end(), &s), m_WaitingMips.end());
    if (s.owners == nullptr)
    {
        // Surfaces over the shell's GL objects: the back buffer's are left to the shell.
        if (s.backBuffer == 0)
        {
            m_Api.DeleteRenderbuffer(s.renderbuffer);
            m_Api.DeleteRenderbuffer(s.stencilRenderbuffer);
        }
        return;
    }
    // fetch_sub returns the count before the subtraction, hence the extra - 1: with two owners it
    // returns 2, 1 remains and the objects stay; with one it returns 1, 0 remains and they are
    // deleted. Taking the answer from the atomic operation itself means that just one owner can
    // see 0.
    if (s.owners->fetch_sub(1) - 1 > 0)
    {
        // Other owners keep the GL objects; only this surface's texture id goes.
        if (s.textureID != 0)
            ForgetTextureRecord(s.textureID);
        // The pointer is dropped but the counter is not freed, as the remaining owners still count
        // with it.
        s.owners = nullptr;
        return;
    }
    // This was the last owner, so the counter goes along with the texture and the renderbuffers.
    VEXRA_DELETE(s.owners, MemLabel::GfxDevice);
    s.owners = nullptr;
    if (s.textureID != 0)
        DeleteTexture(s.textureID);
    m_Api.DeleteRenderbuffer(s.renderbuffer);
    m_Api.DeleteRenderbuffer(s.stencilRenderbuffer);
}

// Adds an owner to the count the surface points at, and lets the surface's own texture id find the
// GL texture that previousTexture names. Each call has to be matched by one release, or the GL
// objects outlive their surfaces. Surfaces without a count are left alone.
void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previousTexture)
{
    RenderSurfaceGLES& s = *GlesSurface(surface);
    if (s.owners == nullptr)
        return;
    s.owners->fetch_add(1);
    // The alias's own id names the same GL texture as the surface's.
    if (s.textureID == 0 || s.textureID == previousTexture)
        return;
    if (const TextureRecordGLES* original = FindTexture(previousTexture))
    {
        // The whole record is copied, ownsName included, so whichever surface is released last can
        // delete the GL texture. Those released earlier go through ForgetTextureRecord, which
        // leaves the GL texture alone.
        TextureRecordGLES* alias = FindOrCreateTexture(s.textureID, original->target);
        *alias = *original;
    }
}

// Removes a texture id and its record without deleting the GL texture, for ids whose texture has
// another owner: an alias, or a native texture registered from outside.
void GfxDeviceGLES::ForgetTextureRecord(TextureID texture)
{
    TextureRecordGLES* record = FindTexture(texture);
    if (record == nullptr)
        return;
    // The id leaves the shared map before the record is freed, so a lookup from another thread
    // cannot be handed a record that has just been deleted. Records that are not in m_OwnedRecords
    // are unmapped and not freed.
    TextureHandleMap::Remove(texture);
    if (auto it = std::find(m_OwnedRecords.begin(), m_OwnedRecords.end(), record); it != m_OwnedRecords.end())
    {
        m_OwnedRecords.erase(it);
        VEXRA_DELETE(record, MemLabel::GfxDevice);
    }
}

// Notes that a surface's mips have to be made again. A surface is queued once however often it is
// prepared, so GenerateWaitingMips does the work for it a single time.
void GfxDeviceGLES::PrepareColorSurface(RenderSurfaceGLES& surface)
{
    if (std::find(m_WaitingMips.begin(), m_WaitingMips.end(), &surface) == m_WaitingMips.end())
        m_WaitingMips.push_back(&surface);
}

// Runs the queue filled by PrepareColorSurface and empties it. A surface whose texture id has no
// record or no GL name is passed over, and leaves the queue with the rest.
void GfxDeviceGLES::GenerateWaitingMips()
{
    for (RenderSurfaceGLES* surface : m_WaitingMips)
        if (const TextureRecordGLES* record = FindTexture(surface->textureID); record != nullptr && record->name != 0)
            m_Api.GenerateMipmaps(record->name, record->target);
    m_WaitingMips.clear();
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle surface)
{
    if (surface != nullptr && m_ContextMap != nullptr)
        GetCurrentFramebufferCache().InitSurfaceActions(*GlesSurface(surface));
}

// --- Resolves -----------------------------------------------------------------------------------

int32_t GfxDeviceGLES::SurfaceFormatRow(const RenderSurfaceGLES& surface) const
{
    // The default render texture format stands in just for a back buffer without a row of its own.
    // Another surface without a row gets the unsupported row back, and the caller has to deal with
    // it, as ResolveIntoTemporary does.
    if (surface.formatRow != kGlFormatUnsupported || surface.backBuffer == 0)
        return surface.formatRow;
    return m_Api.Translation().RowOfRenderTextureFormat(GetDefaultRenderTextureFormat(), (surface.flags & kSurfaceSRGB) != 0);
}

// Tells whether the bound target has to be blitted into another surface before its pixels can be
// copied or read. For a back buffer it asks the framebuffer bound at the moment, so the source has
// to be the current target, as it is in both callers.
bool GfxDeviceGLES::NeedsResolveBeforeCopy(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSampleRenderTextures || caps.hasAutoResolveMultiSample)
        return false;
    const GlTranslation& translation = m_Api.Translation();
    // This can be true for single-sampled surfaces too: a half-float target grabbed into an 8-bit
    // texture needs a conversion, and the blit into a temporary of the destination's format does
    // it.
    if (destination != nullptr && caps.gles.hasBlitFramebuffer &&
        RowIsFloatOrHalf(translation, SurfaceFormatRow(source)) !=
            RowIsFloatOrHalf(translation, SurfaceFormatRow(*destination)))
        return true;
    if (source.backBuffer != 0)
    {
        // A back buffer's sample count is asked from GL and not taken from the surface. GL_SAMPLES
        // describes the draw framebuffer, so the current one is bound there for the query and the
        // earlier binding is put back.
        const GlContextObject saved = m_Api.GetBoundFramebuffer(0);
        m_Api.BindFramebuffer(0, GetCurrentFramebufferCache().CurrentFramebuffer());
        const int32_t samples = m_Api.GetInteger(GL_SAMPLES);
        m_Api.BindFramebuffer(0, saved);
        // GL reports 0 samples for a framebuffer without multisampling, while a surface's own
        // field is 1 in that case. That is why this line compares with 0 and the one for ordinary
        // surfaces with 1.
        return samples > 0;
    }
    return source.samples > 1;
}

// Returns a temporary single-sampled copy of the bound target, or nullptr when none is needed.
// With a copy, framebuffer is replaced by the copy's framebuffer; without one it keeps the
// caller's value. The caller owns the copy and hands it to RestoreAfterCopy, which accepts nullptr
// as well.
RenderSurfaceGLES* GfxDeviceGLES::ResolveIntoTemporary(const RenderSurfaceGLES& source,
                                                       const RenderSurfaceGLES* destination, GlContextObject& framebuffer)
{
    if (!NeedsResolveBeforeCopy(source, destination))
        return nullptr;
    RenderSurfaceGLES* temporary = GlesSurface(AllocRenderSurface(true));
    temporary->textureID = CreateTextureID();
    temporary->width = source.width;
    temporary->height = source.height;
    temporary->depth = 1;
    temporary->samples = 1;
    temporary->dimension = kGlTexDim2D;
    // Taking the destination's format makes the later copy one between equal rows, which is the
    // simplest case in GrabIntoRenderTexture. Without a destination the copy keeps the source's
    // format, so ReadbackImage can go on judging by the source's row.
    temporary->formatRow = destination != nullptr ? SurfaceFormatRow(*destination) : SurfaceFormatRow(source);
    if (temporary->formatRow == kGlFormatUnsupported)
        temporary->formatRow = kRGBA8Row;
    // The temporary has a texture id and one sample, so CreateSurfaceObjects gives it a texture.
    // The owner count made first lets DestroyRenderSurfacePlatform delete that texture as the last
    // owner.
    SetupRenderSurface(*temporary);
    CreateSurfaceObjects(*temporary);
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    framebuffer = cache.GetFramebufferForColorSurface(temporary);
    // The whole source is blitted even if the caller wants a part of it, so the caller's x and y
    // mean the same pixels in the copy.
    m_Api.BlitFramebuffer(cache.CurrentFramebuffer(), 3, framebuffer, NullGlContextObject(),
                          GlRect{0, 0, source.width, source.height}, GlRect{0, 0, source.width, source.height}, 0);
    return temporary;
}

// Ends a copy: slot 1 is the read framebuffer and slot 0 the draw framebuffer, both as saved by
// the caller. They are bound again before the temporary is destroyed, so its framebuffer is not in
// use when its objects go. The temporary's GL objects are released before its structure is freed.
void GfxDeviceGLES::RestoreAfterCopy(const GlContextObject& draw, const GlContextObject& read,
                                     RenderSurfaceGLES* temporary)
{
    m_Api.BindFramebuffer(1, read);
    m_Api.BindFramebuffer(0, draw);
    if (temporary == nullptr)
        return;
    DestroyRenderSurfacePlatform(temporary);
    DeallocRenderSurface(temporary);
}

// Resolves a multisampled colour surface into a texture. The source must have a renderbuffer, so a
// single-sampled surface drawn straight into its texture gets the warning about NULL buffers.
// Nothing is blitted where GL resolves such surfaces by itself.
void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    if (source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const TextureRecordGLES* record = FindTexture(destination->textureID);
    if (record == nullptr || record->name == 0 || GlesSurface(source)->renderbuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    // The destination may have been written by shaders. The barrier orders those writes before the
    // framebuffer work that follows.
    m_Barriers.IssueNow(m_Api, kGlBarrierFramebuffer, record->writeTime);
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    cache.ApplyPending();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSampleRenderTextures || caps.hasAutoResolveMultiSample)
        return;
    const GlContextObject from = cache.GetFramebufferForColorSurface(GlesSurface(source));
    const GlContextObject to = cache.GetFramebufferForColorSurface(GlesSurface(destination));
    // Both rectangles take the source's size, because OpenGL ES resolves multisampled pixels only
    // between identical rectangles.
    m_Api.BlitFramebuffer(from, 3, to, NullGlContextObject(), GlRect{0, 0, source->width, source->height},
                          GlRect{0, 0, source->width, source->height}, 0);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr || !GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    if (const TextureRecordGLES* record = FindTexture(destination->textureID))
        m_Barriers.IssueNow(m_Api, kGlBarrierFramebuffer, record->writeTime);
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    cache.ApplyPending();
    const GlContextObject from = cache.GetFramebufferForDepthSurface(GlesSurface(source));
    const GlContextObject to = cache.GetFramebufferForDepthSurface(GlesSurface(destination));
    // The destination's size is used on both sides, so depth values are copied one to one and not
    // scaled. OpenGL does not allow depth to be filtered in a blit.
    const GlRect whole{0, 0, destination->width, destination->height};
    m_Api.BlitFramebuffer(from, 1, to, NullGlContextObject(), whole, whole, 1);
}

namespace
{
// A 2D surface (dimension 0 is taken as 2D) of one layer.
bool IsPlain2D(const RenderSurfaceGLES& surface)
{
    return (surface.dimension == 0 || surface.dimension == kGlTexDim2D) && (surface.flags & kSurfaceMultiview) == 0;
}
}  // namespace

// Copies one colour surface into another by a framebuffer blit. False means that nothing was
// copied because the pair does not qualify, so the caller can still take another way; no error is
// logged.
bool GfxDeviceGLES::CopyColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (source == nullptr || destination == nullptr || source == destination || !GetGraphicsCaps().gles.hasBlitFramebuffer)
        return false;
    const RenderSurfaceGLES& from = *GlesSurface(source);
    const RenderSurfaceGLES& to = *GlesSurface(destination);
    // A framebuffer blit copies texels as they are only between single-sampled surfaces of one
    // size and one GL format; a multisampled destination cannot be blitted into at all.
    if (from.colorSurface == 0 || to.colorSurface == 0 || from.backBuffer != 0 || to.backBuffer != 0 ||
        !IsPlain2D(from) || !IsPlain2D(to) || from.samples > 1 || to.samples > 1 ||
        from.width != to.width || from.height != to.height || from.format != to.format ||
        from.formatRow != to.formatRow || from.formatRow == kGlFormatUnsupported)
        return false;
    // Matching formats and sizes are not enough: both surfaces must have a GL texture by now,
    // which a surface without storage does not have.
    const TextureRecordGLES* fromRecord = FindTexture(from.textureID);
    const TextureRecordGLES* toRecord = FindTexture(to.textureID);
    if (fromRecord == nullptr || fromRecord->name == 0 || toRecord == nullptr || toRecord->name == 0)
        return false;
    // One barrier serves both surfaces, so it is given the later of their write times: with writes
    // at 5 and 9 it is passed 9.
    m_Barriers.IssueNow(m_Api, kGlBarrierFramebuffer, std::max(fromRecord->writeTime, toRecord->writeTime));
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    cache.ApplyPending();
    const GlRect whole{0, 0, from.width, from.height};
    m_Api.BlitFramebuffer(cache.GetFramebufferForColorSurface(GlesSurface(source)), 3,
                          cache.GetFramebufferForColorSurface(GlesSurface(destination)), NullGlContextObject(), whole, whole, 0);
    return true;
}

// --- Grab and read-back -------------------------------------------------------------------------

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                          int32_t width, int32_t height)
{
    // The back buffer has no texture to copy into, so it is refused as a destination. It is
    // accepted as the source, which is whatever colour target is bound first after the pending
    // setup is applied.
    if (color == nullptr || color->backBuffer != 0)
        return;
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    cache.ApplyPending();
    RenderSurfaceGLES& destination = *GlesSurface(color);
    const TextureRecordGLES* record = FindTexture(destination.textureID);
    const RenderSurfaceGLES* source = GlesSurface(cache.CurrentSetup().color[0]);
    if (record == nullptr || record->name == 0 || source == nullptr)
    {
        ErrorString("GrabIntoRenderTexture: the render texture or the bound target has no pixels to copy");
        return;
    }
    // The offset x, y applies to the source; the pixels land at 0, 0 of the destination. A 64 x 64
    // grab at (100, 50) therefore needs a source of at least 164 x 114 and a destination of at
    // least 64 x 64.
    if (!RectInside(x, y, width, height, source->width, source->height) ||
        !RectInside(0, 0, width, height, destination.width, destination.height))
    {
        ErrorString(Format("GrabIntoRenderTexture: the rectangle (%d, %d, %d x %d) lies outside the %d x %d target "
                           "or does not fit the %d x %d render texture",
                           x, y, width, height, source->width, source->height, destination.width, destination.height)
                        .c_str());
        return;
    }
    const GlTranslation& translation = m_Api.Translation();
    // Both bindings are saved before the cache is asked for framebuffers and before a temporary is
    // made, since that work and the copies below may change them.
    const GlContextObject savedDraw = m_Api.GetBoundFramebuffer(0);
    const GlContextObject savedRead = m_Api.GetBoundFramebuffer(1);
    const int32_t destinationRow = destination.formatRow;
    GlContextObject readFrom = cache.CurrentFramebuffer();
    const GlContextObject destinationFramebuffer = cache.GetFramebufferForColorSurface(&destination);
    RenderSurfaceGLES* temporary = nullptr;
    // A multisampled source, or one that differs from the destination in being floating-point,
    // takes one of two ways. The whole target goes straight into the destination with one blit. A
    // part of it goes through a temporary first, as a multisampled blit cannot move or cut out a
    // rectangle in OpenGL ES.
    if (NeedsResolveBeforeCopy(*source, &destination))
    {
        m_Barriers.IssueNow(m_Api, kGlBarrierFramebuffer, record->writeTime);
        const int32_t sourceRow = SurfaceFormatRow(*source);
        if (x == 0 && y == 0 && width == source->width && height == source->height &&
            (sourceRow == destinationRow || ComponentsCover(translation, sourceRow, destinationRow)))
        {
            // The whole target: resolved straight into the render texture.
            m_Api.BlitFramebuffer(readFrom, 3, destinationFramebuffer, NullGlContextObject(),
                                  GlRect{0, 0, width, height}, GlRect{0, 0, width, height}, 0);
            RestoreAfterCopy(savedDraw, savedRead, nullptr);
            return;
        }
        temporary = ResolveIntoTemporary(*source, &destination, readFrom);
    }
    // From here on the format that counts is that of the framebuffer really read. After a resolve
    // this is the temporary's row, which matches the destination's unless that one is unsupported.
    const int32_t readRow = temporary != nullptr ? temporary->formatRow : SurfaceFormatRow(*source);
    m_Api.BindFramebuffer(1, readFrom);
    // True when both formats are integer or neither is. GL does not convert between the two kinds,
    // in a texture copy or in a blit.
    const bool sameInteger = RowIsIntegerFormat(translation, readRow) == RowIsIntegerFormat(translation, destinationRow);
    const bool anyFloat = RowIsFloatOrHalf(translation, readRow) || RowIsFloatOrHalf(translation, destinationRow);
    const bool desktop = m_Level >= kGlLevelGL32;
    // glCopyTexSubImage2D is taken when the formats are equal, on desktop levels for formats of
    // the same kind, and on OpenGL ES when neither is floating-point and the source has each
    // channel of the destination. RGBA8 into RG8 qualifies; RGB8 into RGBA8 lacks alpha and goes
    // on to the blit.
    if (readRow == destinationRow || (sameInteger && desktop) ||
        (sameInteger && !anyFloat && ComponentsCover(translation, readRow, destinationRow)))
    {
        // The copy reads from the read framebuffer bound above and writes level 0 of the texture
        // bound here, so both have to be in place.
        m_Api.BindTexture(record->name, GL_TEXTURE_2D);
        m_Api.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (GetGraphicsCaps().gles.hasBlitFramebuffer && sameInteger)
        m_Api.BlitFramebuffer(readFrom, temporary != nullptr || readFrom.name != 0 ? 3 : 1, destinationFramebuffer,
                              NullGlContextObject(), GlRect{x, y, width, height}, GlRect{0, 0, width, height}, 0);
    else if (destinationRow == kRGBA8Row)
    {
        // GL reads floating-point buffers only as floats: those are converted to 8-bit here.
        m_Barriers.IssueNow(m_Api, kGlBarrierPixelBuffer, record->writeTime);
        PixelBuffer pixels;
        pixels.Allocate(width, height, kTexFormatRGBA32);
        // Rows are packed without padding, as the buffer handed to UploadTextureRect is sized
        // width x height x 4. Under an alignment of 8, a row of 3 pixels would take 16 bytes
        // instead of 12.
        m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (RowIsFloatOrHalf(translation, readRow))
        {
            PixelBuffer floats;
            floats.Allocate(width, height, kTexFormatRGBAFloat);
            m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, floats.data);
            CopyPixels(pixels, floats, kCopyPixelsCopy);
        }
        else
            m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data);
        // The size is multiplied as size_t, so that a large rectangle does not overflow a 32-bit
        // int. A 640 x 360 grab uploads 921600 bytes.
        m_Api.UploadTextureRect(record->name, GL_TEXTURE_2D, kRGBA8Row, 0, 0, 0, 0, width, height, 1,
                                static_cast<size_t>(width) * static_cast<size_t>(height) * 4, pixels.data);
    }
    else
        ErrorString(Format("Unsupported render texture format :%d", destinationRow).c_str());
    // The ways that may hold a temporary all meet here, the unsupported format included, so it is
    // freed and the caller's bindings return even when nothing was copied.
    RestoreAfterCopy(savedDraw, savedRead, temporary);
    VEXRA_CHECK_GL_ERRORS(m_Api, "GrabIntoRenderTexture");
}

// Reads a rectangle of the bound colour target into a CPU image, converting to the image's format
// where needed. Bad arguments are logged and answered with false before any framebuffer binding is
// changed.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t destinationX, int32_t destinationY)
{
    GlFramebufferCache& cache = GetCurrentFramebufferCache();
    cache.ApplyPending();
    RenderSurfaceGLES* source = GlesSurface(cache.CurrentSetup().color[0]);
    const int32_t bytesPerPixel = ReadbackBytesPerPixel(image.format);
    if (source == nullptr || bytesPerPixel == 0 || image.IsEmpty())
    {
        ErrorString(Format("ReadbackImage: nothing to read from, or an image of format %d it cannot write",
                           image.format)
                        .c_str());
        return false;
    }
    // A negative row length is accepted and compared by its size. It is widened before the sign
    // changes, since the smallest 32-bit value has no positive counterpart in 32 bits.
    const int64_t rowBytes = image.rowBytes < 0 ? -static_cast<int64_t>(image.rowBytes) : image.rowBytes;
    // The last condition makes sure that a row of the image can hold its pixels: an RGB24 image
    // 100 pixels wide needs 300 bytes or more per row.
    if (!RectInside(x, y, width, height, source->width, source->height) ||
        !RectInside(destinationX, destinationY, width, height, image.width, image.height) ||
        rowBytes < static_cast<int64_t>(image.width) * bytesPerPixel)
    {
        ErrorString(Format("ReadbackImage: the rectangle (%d, %d, %d x %d) at (%d, %d) lies outside the %d x %d "
                           "target or the %d x %d image",
                           x, y, width, height, destinationX, destinationY, source->width, source->height, image.width,
                           image.height)
                        .c_str());
        return false;
    }
    const GlTranslation& translation = m_Api.Translation();
    // The fallback row is stored in the surface and not just used here, so later copies from this
    // surface see it as RGBA8 as well.
    if (source->formatRow == kGlFormatUnsupported && source->backBuffer == 0)
        source->formatRow = kRGBA8Row;
    const int32_t sourceRow = SurfaceFormatRow(*source);
    // Integer targets can be read just with GL's integer formats, and both reads below use
    // GL_RGBA, which GL would answer with an error.
    if (RowIsIntegerFormat(translation, sourceRow))
    {
        ErrorString("ReadbackImage: integer render targets cannot be read into images");
        return false;
    }
    const GlContextObject savedDraw = m_Api.GetBoundFramebuffer(0);
    const GlContextObject savedRead = m_Api.GetBoundFramebuffer(1);
    GlContextObject readFrom = cache.CurrentFramebuffer();
    // Without a destination there is no format to convert to, so the resolve depends on
    // multisampling alone and sourceRow still describes the pixels in the temporary.
    RenderSurfaceGLES* temporary = ResolveIntoTemporary(*source, nullptr, readFrom);
    m_Api.BindFramebuffer(1, readFrom);
    m_Api.gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // Floating-point targets read as RGBA floats, the others as 8-bit RGBA: the pairs GL reads from
    // every colour buffer of those kinds. Rows come bottom first, the engine's order.
    const bool floatRead = RowIsFloatOrHalf(translation, sourceRow);
    const int32_t readFormat = floatRead ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    const uint32_t readType = floatRead ? GL_FLOAT : GL_UNSIGNED_BYTE;
    // GL writes straight into the image when the format matches and the rows follow each other
    // without gaps. A width equal to the image's leaves 0 as the only destinationX that passed the
    // check above, so no neighbouring pixels are touched. A negative row length fails this test.
    if (image.format == readFormat && width == image.width && image.rowBytes == width * bytesPerPixel)
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, readType,
                              image.GetRow(destinationY) + static_cast<size_t>(destinationX) * bytesPerPixel);
    else
    {
        // In the other cases the pixels are read into a tight buffer first. CopyPixels then
        // converts them, for example from RGBA32 to RGB24, and follows the image's own row length,
        // so pixels outside the rectangle keep their values.
        PixelBuffer pixels;
        pixels.Allocate(width, height, readFormat);
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, readType, pixels.data);
        const PixelBufferView whole(image.width, image.height, image.rowBytes, image.format, image.data);
        CopyPixels(GetSubImageView(whole, destinationX, destinationY, width, height), pixels, kCopyPixelsCopy);
    }
    RestoreAfterCopy(savedDraw, savedRead, temporary);
    return VEXRA_CHECK_GL_ERRORS(m_Api, "ReadbackImage");
}

// --- Texture objects and copies -----------------------------------------------------------------

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, uintptr_t nativeHandle, int32_t dimension)
{
    // Makes a texture id stand for a GL texture created elsewhere. The device does not take
    // ownership: replacing or unregistering the id leaves that texture alive.
    if (texture == 0)
        return;
    if (dimension < kGlTexDim2D || dimension > kGlTexDimBuffer)
    {
        ErrorString(Format("RegisterNativeTexture: texture dimension %d is not one GL has", dimension).c_str());
        return;
    }
    const uint32_t name = static_cast<uint32_t>(nativeHandle);
    // An existing texture is asked for its target, with the dimension given along. For a handle of
    // 0 there is nothing to ask and the target follows from the dimension.
    const uint32_t target = name != 0 ? m_Api.QueryTextureTarget(dimension, name) : m_Api.Translation().TextureTarget(dimension);
    TextureRecordGLES* record = FindOrCreateTexture(texture, target);
    // Registering the same name again must not delete it, hence the last comparison. The record is
    // then rewritten whole, so a size, mip count or format noted earlier for this id does not
    // survive.
    if (record->name != 0 && record->name != kGlInvalidName && record->ownsName && record->name != name)
        m_Api.DeleteGlTexture(record->name);
    *record = TextureRecordGLES{name, target, false};
}

// Returns 1 when the id was known and 0 when it was not. The GL texture itself is not deleted.
int32_t GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    if (FindTexture(texture) == nullptr)
        return 0;
    ForgetTextureRecord(texture);
    return 1;
}

// Makes the mips at once, unlike PrepareColorSurface, which queues a surface for
// GenerateWaitingMips. An unknown id or one without a GL texture is ignored.
void GfxDeviceGLES::GenerateMips(TextureID texture)
{
    if (const TextureRecordGLES* record = FindTexture(texture); record != nullptr && record->name != 0)
        m_Api.GenerateMipmaps(record->name, record->target);
}


// The common body of the three copy calls below. With wholeTexture it copies the levels both
// textures have and ignores the element, mip and rectangle arguments; otherwise it copies one
// rectangle of one element and one mip. Whatever does not fit is logged and nothing is copied.
void GfxDeviceGLES::CopyTextureElements(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                        const RectInt* sourceRect, TextureID destination, int32_t destinationElement,
                                        int32_t destinationMip, int32_t destinationX, int32_t destinationY,
                                        bool wholeTexture)
{
    const TextureRecordGLES* from = FindTexture(source);
    const TextureRecordGLES* to = FindTexture(destination);
    if (from == nullptr || from->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is "
                    "not created yet?");
        return;
    }
    if (to == nullptr || to->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture "
                    "that is not created yet?");
        return;
    }
    const GlTranslation& translation = m_Api.Translation();
    // Compares the size of a format's unit and not the format, as GL copies the raw bits between
    // formats of equal unit size. A record without a valid row gives 0, so two such records pass
    // this test together.
    auto blockSize = [&](const TextureRecordGLES& record) {
        return record.formatRow >= 0 && record.formatRow < kGlFormatRowCount
                   ? static_cast<int32_t>(translation.FormatRow(record.formatRow).unitSize)
                   : 0;
    };
    if (blockSize(*from) != blockSize(*to))
    {
        ErrorString(Format("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal "
                           "formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
                           static_cast<int32_t>(from->internalFormat), blockSize(*from),
                           static_cast<int32_t>(to->internalFormat), blockSize(*to))
                        .c_str());
        return;
    }
    const bool volume = from->target == GL_TEXTURE_3D;
    if (wholeTexture)
    {
        if (from->width != to->width || from->height != to->height || from->depth != to->depth)
        {
            ErrorString(Format("Graphics.CopyTexture called with textures of different sizes (%d x %d x %d and "
                               "%d x %d x %d)",
                               from->width, from->height, from->depth, to->width, to->height, to->depth)
                            .c_str());
            return;
        }
        // Slices of a volume are passed as depth and those of other textures as layers: 32 slices
        // of a 3D texture give 32 and 1, an array of 4 gives 1 and 4. With 9 levels on one side
        // and 1 on the other, one level is copied.
        m_Api.CopyTextureImage(from->name, from->target, 0, 0, 0, 0, 0, to->name, to->target, 0, 0, 0, 0, 0,
                               from->width, from->height, volume ? from->depth : 1, volume ? 1 : from->depth,
                               std::min(from->mipCount, to->mipCount));
        return;
    }
    // A level's side halves with each mip and stops at 1: a side of 256 at mip 3 is 32, and a side
    // of 5 at mip 3 is 1 instead of 0.
    auto levelSide = [](int32_t side, int32_t mip) { return std::max(side >> mip, 1); };
    const bool elementsFit = sourceElement >= 0 && destinationElement >= 0 && sourceElement < from->depth &&
                             destinationElement < to->depth;
    // The limit of 31 keeps the shift in levelSide defined for a 32-bit side, even if a record
    // claims more levels than that.
    const bool mipsFit = sourceMip >= 0 && destinationMip >= 0 && sourceMip < from->mipCount && destinationMip < to->mipCount &&
                         sourceMip < 31 && destinationMip < 31;
    // A mip that does not fit is not used for a shift at all; its sides become 0 and the call is
    // refused below.
    const int32_t sourceWidth = mipsFit ? levelSide(from->width, sourceMip) : 0;
    const int32_t sourceHeight = mipsFit ? levelSide(from->height, sourceMip) : 0;
    const RectInt region = sourceRect != nullptr ? *sourceRect : RectInt{0, 0, sourceWidth, sourceHeight};
    // The order of the tests matters: levelSide is called for the destination mip at the end,
    // after mipsFit has ended the evaluation for a bad mip.
    if (!elementsFit || !mipsFit ||
        !RectInside(region.x, region.y, region.width, region.height, sourceWidth, sourceHeight) ||
        !RectInside(destinationX, destinationY, region.width, region.height, levelSide(to->width, destinationMip),
                    levelSide(to->height, destinationMip)))
    {
        ErrorString(Format("Graphics.CopyTexture called with a region (%d, %d, %d x %d) of element %d, mip %d that "
                           "does not fit the source or its destination (element %d, mip %d, at %d, %d)",
                           region.x, region.y, region.width, region.height, sourceElement, sourceMip,
                           destinationElement, destinationMip, destinationX, destinationY)
                        .c_str());
        return;
    }
    // The three ones at the end are the depth, the layer count and the mip count, in the same
    // order as in the whole-texture call.
    m_Api.CopyTextureImage(from->name, from->target, sourceMip, sourceElement, region.x, region.y, sourceElement,
                           to->name, to->target, destinationMip, destinationElement, destinationX, destinationY,
                           destinationElement, region.width, region.height, 1, 1, 1);
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    CopyTextureElements(source, 0, 0, nullptr, destination, 0, 0, 0, 0, true);
}

// Without a rectangle the full source level is copied to 0, 0 of the destination level. The levels
// may differ in number: mip 1 of a 256 x 256 texture fits mip 0 of a 128 x 128 one.
void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                                      int32_t destinationElement, int32_t destinationMip)
{
    CopyTextureElements(source, sourceElement, sourceMip, nullptr, destination, destinationElement, destinationMip, 0, 0,
                        false);
}

void GfxDeviceGLES::CopyTextureRegionEx(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                        const RectInt& sourceRect, TextureID destination, int32_t destinationElement,
                                        int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    CopyTextureElements(source, sourceElement, sourceMip, &sourceRect, destination, destinationElement, destinationMip,
                        destinationX, destinationY, false);
}
