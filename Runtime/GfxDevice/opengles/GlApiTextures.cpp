// Texture creation, storage, upload, parameters, samplers, copies and the targets of textures made
// outside the engine.
#include <algorithm>
#include <cstdio>
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

// Saves the active unit's binding and binds it back (through the cache) when it goes.
class GlActiveBindingScope
{
public:
    // The unit, name and target come from the cached arrays, so GL is not queried. Members
    // initialise in declaration order, so m_Unit must stay declared before m_Name and m_Target,
    // which index with it. A negative active unit falls back to slot 0.
    explicit GlActiveBindingScope(GlApi& api)
        : m_Api(api),
          m_Unit(api.m_ActiveUnit >= 0 ? api.m_ActiveUnit : 0),
          m_Name(api.m_BoundTexture[m_Unit]),
          m_Target(api.m_BoundTarget[m_Unit])
    {
    }
    // BindTexture is given no unit, so code inside the scope has to leave the same unit active as
    // it found, or the old texture lands on another unit.
    ~GlActiveBindingScope() { m_Api.BindTexture(m_Name, m_Target); }

private:
    GlApi& m_Api;
    int32_t m_Unit;
    uint32_t m_Name;
    uint32_t m_Target;
};

namespace
{
// Index of the highest set bit, counted by shifting until nothing is left: 16 gives 4, 8 gives 3,
// 1 gives 0, and 0 gives -1.
int32_t HighestBit(uint32_t value)
{
    int32_t bit = -1;
    while (value != 0)
    {
        value >>= 1;
        ++bit;
    }
    return bit;
}

// The edge of the smallest level a compressed row stores.
uint32_t MinimumBlockEdge(int32_t row, uint32_t flags, int32_t dimension)
{
    // These row numbers are the 2 bpp PVRTC rows that TextureLevelBytes also lists; the two lists
    // have to change together. The flags are read only for rows outside 50 to 57.
    if (row == 50 || row == 51 || row == 54 || row == 55)
        return 16;
    if (row == 52 || row == 53 || row == 56 || row == 57)
        return dimension == kGlTexDim2D ? 8 : 16;
    return (flags & kGlFormatBlockMin4) ? 4 : 1;
}

bool IsLayered(int32_t dimension)
{
    // A plain cube is not layered: its faces are reached through six face targets, while array
    // layers are reached through the z offset of the 3D calls.
    return dimension == kGlTexDim2DArray || dimension == kGlTexDimCubeArray;
}

uint64_t BlockCount(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight)
{
    // Both divisions round up, so a partly covered block is stored whole: 10x10 texels in 4x4
    // blocks take 3 * 3 = 9 blocks.
    return static_cast<uint64_t>((width + blockWidth - 1) / blockWidth) *
           static_cast<uint64_t>((height + blockHeight - 1) / blockHeight);
}
}  // namespace

// Bytes of one tightly packed level, summed in 64 bits before the cast to size_t; an empty extent
// gives 0. The row is used without a range check, which CheckUploadSize does before it calls this.
size_t GlApi::TextureLevelBytes(int32_t row, int32_t width, int32_t height, int32_t depth) const
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const GlFormatRow& r = m_CurrentTranslation->FormatRow(row);
    uint64_t bytes = 0;
    if ((r.flags & kGlFormatCompressed) == 0)
        bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * r.unitSize;
    else if (row >= 50 && row <= 57)
    {
        // PVRTC: 2 bpp rows store at least 16x8 texels, 4 bpp rows at least 8x8.
        const bool twoBpp = row == 50 || row == 51 || row == 54 || row == 55;
        // The minimum applies to each edge separately. A 4x4 level at 2 bpp counts as 16x8, so 128
        // * 2 / 8 = 32 bytes, and at 4 bpp as 8x8, so 64 * 4 / 8 = 32 bytes.
        const uint64_t w = static_cast<uint64_t>(std::max(width, twoBpp ? 16 : 8));
        const uint64_t h = static_cast<uint64_t>(std::max(height, 8));
        bytes = w * h * (twoBpp ? 2 : 4) / 8;
    }
    else if (row >= 72 && row <= 83)
    {
        static const int32_t kAstcEdge[6] = {4, 5, 6, 8, 10, 12};
        // Two neighbouring rows share one block edge: rows 76 and 77 both give index 2, an edge of
        // 6. A 10x10 level then takes 2 * 2 blocks of 16 bytes, 64 in all.
        const int32_t edge = kAstcEdge[(row - 72) / 2];
        bytes = BlockCount(width, height, edge, edge) * 16;
    }
    else
    {
        // 4x4 blocks: 8 bytes for the one- and three-channel forms, 16 for the others.
        static const int32_t kEightByteRows[] = {39, 40, 45, 58, 60, 61, 62, 63, 64, 65, 68, 69};
        // Every compressed row outside the two ranges above ends here and is measured in 4x4
        // blocks, so a format with another block size needs its own branch. An 8x8 level has 4
        // blocks: 32 bytes for a listed row, 64 for the others.
        const bool eight = std::find(std::begin(kEightByteRows), std::end(kEightByteRows), row) != std::end(kEightByteRows);
        bytes = BlockCount(width, height, 4, 4) * (eight ? 8 : 16);
    }
    return static_cast<size_t>(bytes * static_cast<uint64_t>(depth));
}

bool GlApi::CheckUploadSize(int32_t row, int32_t width, int32_t height, int32_t depth, size_t imageSize, const void* data) const
{
    // The row is checked first because TextureLevelBytes looks it up in the format table. Row 0 is
    // refused like an out-of-range one, while a size of 0 passes and needs no bytes.
    if (row <= 0 || row >= kGlFormatRowCount || width < 0 || height < 0 || depth < 0)
    {
        ErrorString("GLES: texture upload refused: unsupported format or negative size");
        return false;
    }
    const size_t needed = TextureLevelBytes(row, width, height, depth);
    // Null data has no bytes to measure and passes with any imageSize. More data than needed
    // passes too; only a shortfall is refused.
    if (data == nullptr || imageSize >= needed)
        return true;
    char text[256];
    snprintf(text, sizeof(text),
             "GLES: texture upload refused: %zu bytes of data for a %dx%dx%d level of format row %d, which needs %zu",
             imageSize, width, height, depth, row, needed);
    ErrorString(text);
    return false;
}

// Only reserves a name. GL gives the texture its type when the name is first bound to a target,
// which the target probes below depend on.
uint32_t GlApi::GenTexture()
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    return name;
}

// The caller owns the returned name and frees it with DeleteGlTexture. The level count that
// AllocateTextureStorage returns, which can be lower than mipCount, is not passed on.
uint32_t GlApi::CreateTexture(uint32_t target, int32_t row, int32_t mipCount, int32_t width, int32_t height, int32_t depth)
{
    const uint32_t name = GenTexture();
    AllocateTextureStorage(name, target, row, mipCount, width, height, depth);
    return name;
}

void GlApi::DeleteGlTexture(uint32_t& name)
{
    // The name is set to kGlInvalidName at the end, so a second call with the same variable does
    // nothing.
    if (name == 0 || name == kGlInvalidName)
        return;
    const int32_t previous = m_ActiveUnit;
    // Bounded by both the device's unit count and the size of the cache arrays. Deleting makes GL
    // drop its own bindings without the cache knowing, and GL may hand the number out again; a
    // stale entry would then pass for the new texture.
    const int32_t units = std::min(GetGraphicsCaps().gles.maxTextureUnits, static_cast<int32_t>(kGlMaxTextureUnits));
    for (int32_t unit = 0; unit < units; ++unit)
        if (m_BoundTexture[unit] == name)
            BindTextureOnUnit(unit, 0, m_BoundTarget[unit]);
    // Unbinding may have moved the active unit, so it is put back. With caching off it is set
    // again even when the tracked number already agrees; a negative number means there is nothing
    // to put back.
    if (previous >= 0 && (!m_Caching || m_ActiveUnit != previous))
        SetActiveTextureUnit(previous);
    // GL gets a copy of the number, since the caller's variable is about to be overwritten.
    GLuint doomed = name;
    gl.glDeleteTextures(1, &doomed);
    name = kGlInvalidName;
}

// Gives the texture storage and default sampling state, and returns how many levels are usable. It
// may run again on a texture with immutable storage, which is then left as it is. The caller's
// binding comes back on every return path through the scope object.
int32_t GlApi::AllocateTextureStorage(uint32_t name, uint32_t target, int32_t row, int32_t mipCount, int32_t width,
                                      int32_t height, int32_t depth)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const GlTranslation& t = *m_CurrentTranslation;
    const int32_t dimension = t.DimensionOfTarget(target);
    const GlFormatRow& r = t.FormatRow(row);

    int32_t levels = mipCount;
    if (mipCount >= 2)
    {
        // Levels smaller than the minimum block edge are dropped, counting from a chain that ends
        // at 1x1. A 512x512 2D texture in row 52 has edge 8, so smallMips is 3 + 1 = 4 and 10 mips
        // become 10 - 4 + 1 = 7 levels, the last one 8x8. With 3 mips only one level remains. An
        // edge of 1 keeps them all.
        const int32_t smallMips = HighestBit(MinimumBlockEdge(row, r.flags, dimension)) + 1;
        levels = smallMips > mipCount ? 1 : mipCount - smallMips + 1;
    }
    // Some devices get storage for the whole chain, but the return value and the maximum level
    // still go by the shortened count.
    const int32_t storageLevels = caps.storageUsesFullMipCount ? mipCount : levels;

    GlActiveBindingScope restore(*this);
    BindTexture(name, target);
    if (caps.hasTextureStorage)
    {
        GLint immutable = 0;
        // Immutable storage can't be specified a second time; GL would raise an error. The
        // returned count comes from the arguments, not from the existing texture.
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
            return levels;
    }
    // GL's default minification filter reads mipmaps, which would leave a texture with a single
    // level incomplete unless its level range is limited.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows stored in other channels than they are read from (Alpha8 kept in red, BGRA kept as
    // RGBA) are sampled through their swizzle where the context has texture swizzles.
    if (caps.swizzleSupport == 2)
        SetTextureSwizzle(target, static_cast<int32_t>(r.swizzleLayout));
    if (caps.hasTextureBaseLevel)
        gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // Keeps sampling within the usable levels: 7 levels give a maximum level of 6. Extra levels
    // stored for storageUsesFullMipCount stay outside the range.
    if (caps.hasMaxMipLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);

    // Immutable storage reserves all levels in one call, and for a cube all six faces, so no loop
    // over faces is needed here.
    if (r.flags & kGlFormatImmutable)
    {
        if (dimension == kGlTexDim3D || IsLayered(dimension))
            gl.glTexStorage3D(target, storageLevels, r.internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, storageLevels, r.internalFormat, width, height);
        return levels;
    }

    const bool cube = dimension == kGlTexDimCube;
    const int32_t faces = cube ? 6 : 1;
    if (r.flags & kGlFormatCompressed)
    {
        // Compressed 3D and array textures without immutable storage have no allocation entry
        // point in the table; they are allocated by their first upload.
        if (dimension != kGlTexDim2D && !cube)
            return levels;
        // The six cube face targets are consecutive enum values, so adding the face index to the
        // positive X target reaches each of them.
        for (int32_t face = 0; face < faces; ++face)
            gl.glCompressedTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, r.internalFormat, width,
                                      height, 0, 0, nullptr);
    }
    else
    {
        // OpenGL ES 2.0 wants the internal format to equal the unsized format, while later levels
        // take the sized one. UploadTextureLevel makes the same choice so that both describe the
        // texture alike.
        const GLint internal = static_cast<GLint>(caps.level == kGlLevelES20 ? r.format : r.internalFormat);
        if (dimension == kGlTexDim3D || IsLayered(dimension))
            gl.glTexImage3D(target, 0, internal, width, height, depth, 0, r.format, r.type, nullptr);
        else
            for (int32_t face = 0; face < faces; ++face)
                gl.glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target, 0, internal, width, height, 0,
                                r.format, r.type, nullptr);
    }
    // Only level 0 has been specified so far; for uncompressed rows this defines the smaller
    // levels below it.
    if (mipCount >= 2)
        gl.glGenerateMipmap(target);
    return levels;
}

// Replaces a whole level. The face is a cube face or an array layer and is ignored for 2D and 3D
// textures; in a cube array it counts faces through all cubes, so face 3 of cube 2 is 15. A true
// result means the upload call was issued, not that GL was asked for errors.
bool GlApi::UploadTextureLevel(uint32_t name, uint32_t target, int32_t face, int32_t row, int32_t level, int32_t width,
                               int32_t height, int32_t depth, size_t imageSize, const void* data)
{
    const GlTranslation& t = *m_CurrentTranslation;
    const int32_t dimension = t.DimensionOfTarget(target);
    const bool layered = IsLayered(dimension);
    // A layered upload writes one layer (face) of depth texels; a 3D upload all depth slices.
    if (!CheckUploadSize(row, width, height, dimension == kGlTexDim3D || layered ? depth : 1, imageSize, data))
        return false;
    // Read only now, since CheckUploadSize has just proved that the row is in range.
    const GlFormatRow& r = t.FormatRow(row);
    // Has to follow the same flag as AllocateTextureStorage: immutable storage accepts only
    // sub-image calls, while mutable levels may be specified anew by the full image calls.
    const bool storage = (r.flags & kGlFormatImmutable) != 0;
    const bool compressed = (r.flags & kGlFormatCompressed) != 0;
    const GLenum uploadTarget = dimension == kGlTexDimCube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
    const GLint internal = static_cast<GLint>(GetGraphicsCaps().gles.level == kGlLevelES20 ? r.format : r.internalFormat);
    const GLsizei size = static_cast<GLsizei>(imageSize);

    GlActiveBindingScope restore(*this);
    BindTexture(name, target);
    if (compressed)
    {
        if (storage && layered)
            gl.glCompressedTexSubImage3D(target, level, 0, 0, face, width, height, depth, r.internalFormat, size, data);
        else if (storage)
            gl.glCompressedTexSubImage2D(uploadTarget, level, 0, 0, width, height, r.internalFormat, size, data);
        else if (dimension == kGlTexDim2D || dimension == kGlTexDimCube)
            gl.glCompressedTexImage2D(uploadTarget, level, r.internalFormat, width, height, 0, size, data);
        else
        {
            ErrorString("GLES: compressed 3D and array textures need immutable storage on this device");
            return false;
        }
        return true;
    }
    // A mutable 3D level can be specified again because all its slices arrive together. A layered
    // upload brings only one layer, so it takes the sub-image call for either kind of storage;
    // specifying the level again would discard the other layers.
    if (dimension == kGlTexDim3D)
    {
        if (storage)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, r.format, r.type, data);
        else
            gl.glTexImage3D(target, level, internal, width, height, depth, 0, r.format, r.type, data);
    }
    else if (layered)
        gl.glTexSubImage3D(target, level, 0, 0, face, width, height, depth, r.format, r.type, data);
    else if (storage)
        gl.glTexSubImage2D(uploadTarget, level, 0, 0, width, height, r.format, r.type, data);
    else
        gl.glTexImage2D(uploadTarget, level, internal, width, height, 0, r.format, r.type, data);
    return true;
}

// Overwrites part of a level whose storage already exists. The data holds just the rectangle,
// tightly packed, and the offsets are in texels of that level. For a compressed row the rectangle
// has to follow the format's block grid.
bool GlApi::UploadTextureRect(uint32_t name, uint32_t target, int32_t row, int32_t level, int32_t x, int32_t y, int32_t z,
                              int32_t width, int32_t height, int32_t depth, size_t imageSize, const void* data)
{
    const GlTranslation& t = *m_CurrentTranslation;
    const int32_t dimension = t.DimensionOfTarget(target);
    // Depth counts only for 3D textures, since the 2D calls below read a single slice whatever
    // depth says.
    if (!CheckUploadSize(row, width, height, dimension == kGlTexDim3D ? depth : 1, imageSize, data))
        return false;
    const GlFormatRow& r = t.FormatRow(row);
    GlActiveBindingScope restore(*this);
    BindTexture(name, target);
    // Compressed calls are told the byte count; for the others GL works it out from the size,
    // format and type.
    if (r.flags & kGlFormatCompressed)
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, r.internalFormat, static_cast<GLsizei>(imageSize), data);
    else if (dimension == kGlTexDim3D)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, r.format, r.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, r.format, r.type, data);
    return true;
}

void GlApi::GenerateMipmaps(uint32_t name, uint32_t target)
{
    // The smaller levels are computed from the base level, so that one must hold its final
    // contents before the call.
    GlActiveBindingScope restore(*this);
    BindTexture(name, target);
    gl.glGenerateMipmap(target);
}

// Acts on whatever texture is bound to the target on the active unit, so the caller binds it
// first. Filter and wrap index the lookup tables directly, which is why their ranges are asserted.
void GlApi::SetTextureParameters(uint32_t target, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips,
                                 int32_t compareMode, float mipBias, bool skipSRGBDecode)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    VEXRA_ASSERT(filter >= 0 && filter < 3 && wrap >= 0 && wrap < 2);
    const GLint wrapMode = static_cast<GLint>(kGlWrapMode[wrap]);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    // The R coordinate has a wrap mode only where 3D textures exist.
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrapMode);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(kGlMagFilter[filter]));
    // A texture without mips gets a filter from the table's first row; a mipmapped one would make
    // it incomplete.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(kGlMinFilter[hasMips ? 1 : 0][filter]));
    // A value of 0 or less leaves the texture's present anisotropy alone. Larger values are
    // capped, so 16 on a device with a maximum of 8 sets 8.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, static_cast<float>(anisotropy)));
    if (caps.hasMipLodBias)
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, mipBias);
    if (caps.hasShadowCompare)
    {
        // Mode 0 turns depth comparison on, mode 1 turns it off, and other values leave it as it
        // was.
        if (compareMode == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    if (caps.hasSRGBDecode)
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, static_cast<GLint>(kGlSRGBDecode[skipSRGBDecode ? 1 : 0]));
}

void GlApi::SetTextureSwizzle(uint32_t target, int32_t layout)
{
    VEXRA_ASSERT(layout >= 0 && layout < 9);
    // Set one channel at a time, because OpenGL ES has no combined RGBA swizzle parameter. The
    // texture must already be bound to the target.
    const GLenum pnames[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int32_t i = 0; i < 4; ++i)
        gl.glTexParameteri(target, pnames[i], static_cast<GLint>(kGlSwizzleTable[layout][i]));
}

void GlApi::SetTextureBuffer(uint32_t name, int32_t row, uint32_t buffer)
{
    // A buffer texture has no texels of its own: it reads the buffer's memory in the row's
    // internal format, so later writes to the buffer show through it.
    GlActiveBindingScope restore(*this);
    BindTexture(name, GL_TEXTURE_BUFFER);
    gl.glTexBufferEXT(GL_TEXTURE_BUFFER, m_CurrentTranslation->FormatRow(row).internalFormat, buffer);
}

// Makes a sampler object whose settings replace those of the texture while it is bound to the same
// unit. The caller owns it and frees it with DeleteSampler.
uint32_t GlApi::CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    VEXRA_ASSERT(filter >= 0 && filter < 3 && wrap >= 0 && wrap < 2);
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    const GLint wrapMode = static_cast<GLint>(kGlWrapMode[wrap]);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(kGlMagFilter[filter]));
    // Row 0 of the table is the one SetTextureParameters uses without mips, so a texture read
    // through this sampler uses no smaller levels.
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(kGlMinFilter[0][filter]));
    // The capped value is passed as an integer, so a fractional device maximum loses its fraction.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                               static_cast<GLint>(std::min(caps.maxAnisotropy, static_cast<float>(anisotropy))));
    return sampler;
}

void GlApi::DeleteSampler(uint32_t& sampler)
{
    // Safe to repeat, since the variable ends as kGlInvalidName. Unlike DeleteGlTexture this
    // touches no cached binding.
    if (sampler == 0 || sampler == kGlInvalidName)
        return;
    GLuint doomed = sampler;
    gl.glDeleteSamplers(1, &doomed);
    sampler = kGlInvalidName;
}

void GlApi::CopyTextureImage(uint32_t srcName, uint32_t srcTarget, int32_t srcLevel, int32_t srcLayer, int32_t srcX,
                             int32_t srcY, int32_t srcZ, uint32_t dstName, uint32_t dstTarget, int32_t dstLevel,
                             int32_t dstLayer, int32_t dstX, int32_t dstY, int32_t dstZ, int32_t width, int32_t height,
                             int32_t depth, int32_t layerCount, int32_t mipCount)
{
    // Returns without an error when the device can't copy images, so a caller that needs a
    // fallback has to check hasCopyImage itself. A mipCount below 1 also copies nothing.
    if (!GetGraphicsCaps().gles.hasCopyImage || layerCount < 1)
        return;
    // GL addresses slices and layers through the same z argument: a 3D texture starts at its z
    // offset, the others at their layer.
    const int32_t srcZ0 = srcTarget == GL_TEXTURE_3D ? srcZ : srcLayer;
    const int32_t dstZ0 = dstTarget == GL_TEXTURE_3D ? dstZ : dstLayer;
    for (int32_t i = 0; i < layerCount; ++i)
        for (int32_t j = 0; j < mipCount; ++j)
        {
            // Depth halves with each level only in a 3D texture; array layers are as many on every
            // level. The max keeps small levels at one slice: a depth of 4 at j = 3 shifts to 0
            // and becomes 1.
            const int32_t regionDepth = dstTarget == GL_TEXTURE_3D ? std::max(depth >> j, 1) : depth;
            gl.glCopyImageSubData(srcName, srcTarget, srcLevel + j, srcX, srcY, srcZ0 + i, dstName, dstTarget,
                                  dstLevel + j, dstX, dstY, dstZ0 + i, std::max(width >> j, 1),
                                  std::max(height >> j, 1), regionDepth);
        }
}

// Works on the texture bound to the target, which must not have storage yet. On refusal the tile
// sizes still tell the caller what the format needs, and sparseLevels is 0.
bool GlApi::AllocateSparseTexture(uint32_t target, int32_t row, int32_t levels, int32_t width, int32_t height,
                                  int32_t* tileWidth, int32_t* tileHeight, int32_t* sparseLevels)
{
    const GLenum internal = m_CurrentTranslation->FormatRow(row).internalFormat;
    *tileWidth = 0;
    *tileHeight = 0;
    *sparseLevels = 0;
    // The outputs were zeroed first because a query that fails leaves them untouched; a tile size
    // of 0 then fits no real texture.
    gl.glGetInternalformativ(target, internal, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, tileWidth);
    gl.glGetInternalformativ(target, internal, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, tileHeight);
    auto fits = [](int32_t tile, int32_t size) {
        // A tile of -1 accepts any size. Otherwise the size must divide evenly: with 128 texel
        // tiles 256 fits, while 300 leaves 44 and is refused.
        if (tile == -1)
            return true;
        if (tile == 0)
            return size == 0;
        return size % tile == 0;
    };
    if (!fits(*tileWidth, width) || !fits(*tileHeight, height))
    {
        char text[256];
        snprintf(text, sizeof(text),
                 "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is %ix%i; trying to "
                 "create texture of size %ix%i",
                 *tileWidth, *tileHeight, width, height);
        ErrorString(text);
        return false;
    }
    // GL reads the sparse flag when the storage is made, so it has to be set before
    // glTexStorage2D. The number of sparse levels is known only after that call.
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, 1);
    gl.glTexStorage2D(target, levels, internal, width, height);
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, sparseLevels);
    // Levels from sparseLevels on are too small for separate tiles and form the mip tail, which is
    // committed as one. With a width of 1024 and 3 sparse levels the call names level 3, 128
    // texels wide.
    if (*sparseLevels < levels)
        gl.glTexPageCommitmentARB(target, *sparseLevels, 0, 0, 0, std::max(width >> *sparseLevels, 1),
                                  std::max(height >> *sparseLevels, 1), 1, GL_TRUE);
    return true;
}

void GlApi::CommitSparsePages(uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                              int32_t height, int32_t depth, bool commit)
{
    // Applies to the texture bound to the target. Offsets and sizes go by the tile size that
    // AllocateSparseTexture reports, and newly committed pages have undefined contents until they
    // are written.
    gl.glTexPageCommitmentARB(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

uint32_t GlApi::QueryTextureTarget(int32_t dimension, uint32_t name)
{
    // Each dimension has its own slot, 2D at index 0, and the assert guards that index. A slot
    // holding ProbeOnFirstUse replaces itself during its first call, so later calls go straight to
    // the chosen probe.
    VEXRA_ASSERT(dimension >= kGlTexDim2D && dimension <= kGlTexDimBuffer);
    return m_TargetProbes[dimension - kGlTexDim2D](*this, dimension, name);
}

uint32_t GlApi::ProbeDefault(GlApi& api, int32_t dimension, uint32_t)
{
    // Doesn't look at the texture: it is exact for a dimension with one target and a guess for one
    // with several.
    return api.m_CurrentTranslation->TextureTarget(dimension);
}

uint32_t GlApi::ProbeDirectStateAccess(GlApi& api, int32_t dimension, uint32_t name)
{
    // 0 is no texture target, so without this feature the probe fails its trial in ProbeOnFirstUse
    // and is not chosen.
    if (!GetGraphicsCaps().gles.hasDirectStateAccess)
        return 0;
    GLint target = 0;
    api.gl.glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
    const GlTranslation& t = *api.m_CurrentTranslation;
    // A target that belongs to another dimension is not passed on; the dimension's usual target is
    // given instead.
    return t.DimensionOfTarget(static_cast<uint32_t>(target)) == dimension ? static_cast<uint32_t>(target) : t.TextureTarget(dimension);
}

// Finds the target by trial: GL refuses to bind a texture to a target other than that of its first
// bind. The name must therefore have been bound before, or the first candidate would be accepted
// and become its type.
uint32_t GlApi::ProbeBindAndTest(GlApi& api, int32_t dimension, uint32_t name)
{
    const GlTranslation& t = *api.m_CurrentTranslation;
    const int32_t unit = api.m_ActiveUnit >= 0 ? api.m_ActiveUnit : 0;
    const uint32_t savedName = api.m_BoundTexture[unit];
    const uint32_t savedTarget = api.m_BoundTarget[unit];
    // Errors left by earlier calls would be taken for a refused bind, so they are read off and
    // dropped first.
    while (api.gl.glGetError() != GL_NO_ERROR)
    {
    }
    uint32_t answer = 0;
    for (int32_t i = 0; i < t.TargetCount(dimension) && answer == 0; ++i)
    {
        const uint32_t candidate = t.TargetAt(dimension, i);
        // Calls GL directly, so the cache arrays keep the old binding; the bind after the loop
        // makes GL agree with them again.
        api.gl.glBindTexture(candidate, name);
        if (api.gl.glGetError() == GL_NO_ERROR)
            answer = candidate;
    }
    api.gl.glBindTexture(savedTarget, savedName);
    return answer;
}

uint32_t GlApi::ProbeFramebufferAttachment(GlApi& api, int32_t dimension, uint32_t name)
{
    // Other dimensions get 0, which fails the trial and leaves them to a different probe.
    if (dimension != kGlTexDim2D && dimension != kGlTexDim3D)
        return 0;
    const GlTranslation& t = *api.m_CurrentTranslation;
    // The framebuffer is made once and kept with its context, because framebuffer objects are not
    // shared between contexts.
    if (api.m_ProbeFramebuffer.name == kGlInvalidName)
    {
        GLuint fbo = 0;
        api.gl.glGenFramebuffers(1, &fbo);
        api.m_ProbeFramebuffer = GlContextObject{fbo, api.m_CurrentContext};
    }
    const GLenum readTarget = t.FramebufferTarget(1);
    api.gl.glBindFramebuffer(readTarget, api.m_ProbeFramebuffer.name);
    uint32_t answer = 0;
    for (int32_t i = 0; i < t.TargetCount(dimension) && answer == 0; ++i)
    {
        const uint32_t candidate = t.TargetAt(dimension, i);
        // The 2D call names the candidate target and fails to attach when the texture has another
        // one, so a complete framebuffer confirms the candidate.
        if (dimension == kGlTexDim2D)
            api.gl.glFramebufferTexture2D(readTarget, GL_COLOR_ATTACHMENT0, candidate, name, 0);
        else
            api.gl.glFramebufferTextureLayer(readTarget, GL_COLOR_ATTACHMENT0, name, 0, 0);
        if (api.gl.glCheckFramebufferStatus(readTarget) == GL_FRAMEBUFFER_COMPLETE)
            answer = candidate;
        // Detached after each try so that the next candidate starts from an empty attachment and
        // the kept framebuffer holds on to no texture.
        if (dimension == kGlTexDim2D)
            api.gl.glFramebufferTexture2D(readTarget, GL_COLOR_ATTACHMENT0, candidate, 0, 0);
        else
            api.gl.glFramebufferTextureLayer(readTarget, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    }
    // The probe bound its framebuffer directly, so the tracked read framebuffer has to be bound
    // again for GL to match the tracking.
    api.gl.glBindFramebuffer(readTarget, api.m_ReadFramebuffer.name);
    return answer;
}

uint32_t GlApi::ProbeOnFirstUse(GlApi& api, int32_t dimension, uint32_t name)
{
    TargetProbe& slot = api.m_TargetProbes[dimension - kGlTexDim2D];
    // Set before any trial, so a dimension with one target, or one where all strategies fail, ends
    // with ProbeDefault.
    slot = &GlApi::ProbeDefault;
    const GlTranslation& t = *api.m_CurrentTranslation;
    const int32_t count = t.TargetCount(dimension);
    if (count > 1)
    {
        // The scope closes before the final probe call, so that call runs with the caller's
        // texture bound again.
        GlActiveBindingScope restore(api);
        uint32_t tests[8] = {};
        const int32_t made = std::min(count, 8);
        for (int32_t i = 0; i < made; ++i)
        {
            // Each test texture has a known target for the strategies to find. An external texture
            // takes its image from outside and can't be given storage here, so binding alone sets
            // its type.
            const uint32_t target = t.TargetAt(dimension, i);
            tests[i] = api.GenTexture();
            if (target != GL_TEXTURE_EXTERNAL_OES)
                api.AllocateTextureStorage(tests[i], target, 1, 1, 1, 1, 1);
            api.BindTexture(tests[i], target);
        }
        const TargetProbe strategies[3] = {&GlApi::ProbeDirectStateAccess, &GlApi::ProbeBindAndTest,
                                           &GlApi::ProbeFramebufferAttachment};
        for (TargetProbe strategy : strategies)
        {
            bool allRight = true;
            // One wrong answer rules a strategy out, and the first that names every test target
            // correctly is kept.
            for (int32_t i = 0; i < made && allRight; ++i)
                allRight = strategy(api, dimension, tests[i]) == t.TargetAt(dimension, i);
            if (allRight)
            {
                slot = strategy;
                break;
            }
        }
        for (int32_t i = 0; i < made; ++i)
        {
            if (t.TargetAt(dimension, i) == GL_TEXTURE_EXTERNAL_OES)
            {
                // Unbind it from the cache's view as well before the plain delete.
                for (uint32_t& bound : api.m_BoundTexture)
                    if (bound == tests[i])
                        bound = 0;
                GLuint doomed = tests[i];
                api.gl.glDeleteTextures(1, &doomed);
            }
            else
                api.DeleteGlTexture(tests[i]);
        }
    }
    // The slot is a reference and no longer holds this function, so this runs the chosen probe and
    // can't recurse.
    return slot(api, dimension, name);
}
