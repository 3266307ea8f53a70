/*
 * Copies texels between two textures in four forms: the whole texture, one element with its mips,
 * one mip level, or a rectangle of a level. A call first checks its arguments and returns false
 * with a logged error if they do not match. It then repeats the copy in CPU memory when both
 * textures have a CPU copy, and finally asks the graphics device to copy by texture id. For the
 * CPU part, GetTextureElementData finds the bytes of an element, GetCpuLevel narrows them to a mip
 * level, and LevelView presents that level as an image. The element form runs the mip form once
 * per level.
 */
#include "Runtime/Textures/CopyTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
// The textures that keep a CPU copy, by how it is laid out.
enum CopyFamily
{
    kFamilyNone,
    kFamily2D,      // Texture2D and its subclasses: images back to back, each with its chain
    kFamilyArray,   // slices back to back, each with its chain
    kFamilyVolume,  // one chain of levels, each of depth slices
};

// The callers cast the texture to a concrete class on the strength of this answer, so a new family
// needs a test here and a matching cast there. A texture of no family is copied on the device
// alone.
CopyFamily FamilyOf(const Texture& texture)
{
    if (texture.Is<Texture2D>())
        return kFamily2D;
    if (texture.Is<Texture2DArray>())
        return kFamilyArray;
    if (texture.Is<Texture3D>())
        return kFamilyVolume;
    return kFamilyNone;
}

// Halves the side once per level and stops at 1: 100 at mip 3 is 12, and 5 at mip 3 is 1. From 31
// on the answer is 1 without shifting, since shifting a 32-bit value by 32 or more is undefined.
// The mip must not be negative.
int32_t MipSide(int32_t side, int32_t mip)
{
    return mip >= 31 ? 1 : std::max(1, side >> mip);
}

// The bytes of one mip level of an element's CPU copy, viewable as an image (the first slice of a
// volume's level). Empty when there is no CPU copy or the level would run past it.
struct CpuLevel
{
    // Points into the texture's own storage and is not owned. Null means that the level cannot be
    // used, and the other fields then hold their defaults.
    uint8_t* data = nullptr;
    // The bytes of one image at this level; for a volume that is a single slice.
    int64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = -1;
};

CpuLevel GetCpuLevel(const Texture& texture, const TextureElementData& element, int32_t mip)
{
    CpuLevel level;
    if (element.data == nullptr)
        return level;
    // Offsets follow the stored data, so they are worked out from the data size of the texture and
    // not from the GL size that the copy functions compare. In an 8x8 texture with four bytes per
    // pixel, mip 2 starts at 256 + 64 = 320 and takes 16 bytes.
    const int32_t width = texture.GetDataWidth();
    const int32_t height = texture.GetDataHeight();
    // A volume's levels hold all their slices, so the offset of a level counts them.
    const int64_t offset = FamilyOf(texture) == kFamilyVolume
                               ? (mip == 0 ? 0 : ComputeTexture3DSize(width, height, texture.GetDataDepth(), element.format, mip))
                               : ComputeMipChainSize(width, height, element.format, mip);
    level.width = MipSide(width, mip);
    level.height = MipSide(height, mip);
    level.size = ComputeImageSize(level.width, level.height, element.format);
    // The sign tests come first because the sum is unsigned, where a negative number would turn
    // into a huge one. The limit is the end of the whole CPU copy, as available counts the
    // elements that follow too.
    if (offset < 0 || level.size <= 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(level.size) > element.available)
        return CpuLevel();
    level.data = element.data + offset;
    level.format = element.format;
    return level;
}

// Rows are taken as tightly packed, with the row size worked out from width and format. The caller
// must have checked that the level has data.
PixelBufferView LevelView(const CpuLevel& level)
{
    return PixelBufferView(level.width, level.height, GetRowBytesFromWidthAndFormat(level.width, level.format),
                           level.format, level.data);
}

// Has to run before any other check, since those read from both textures. With no object to name,
// the message goes out without an instance id.
bool NullTest(const Texture* source, const Texture* destination)
{
    if (source == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null destination texture");
        return false;
    }
    return true;
}

// Shared by the element, mip and region forms. The order counts: null pointers first, then the
// index ranges, then the test for copying a level onto itself.
bool ValidateCopyTextureArgs(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                             int32_t destinationElement, int32_t destinationMip)
{
    if (!NullTest(source, destination))
        return false;
    // Valid levels run from 0 to CountMipmaps() - 1, so a texture with one level accepts only 0.
    if (sourceMip < 0 || sourceMip >= source->CountMipmaps())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)",
                                 sourceMip, source->CountMipmaps())
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination->CountMipmaps())
    {
        ErrorStringObject(
            Format("Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                   destinationMip, destination->CountMipmaps())
                .c_str(),
            destination->GetInstanceID());
        return false;
    }
    // An element is one image of the texture, such as a cube map face or an array slice, and is
    // counted from 0.
    if (sourceElement < 0 || sourceElement >= source->GetImageCount())
    {
        ErrorStringObject(
            Format("Graphics.CopyTexture called with invalid source element index (got %i, have %i elements/layers)",
                   sourceElement, source->GetImageCount())
                .c_str(),
            source->GetInstanceID());
        return false;
    }
    if (destinationElement < 0 || destinationElement >= destination->GetImageCount())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with invalid destination element index (got %i, have "
                                 "%i elements/layers)",
                                 destinationElement, destination->GetImageCount())
                              .c_str(),
                          destination->GetInstanceID());
        return false;
    }
    // Compares texture ids and not pointers, as the device copies by id. Two different levels or
    // elements of one texture are allowed. Two rectangles in the same level are refused even when
    // they do not overlap.
    if (sourceMip == destinationMip && sourceElement == destinationElement &&
        source->GetTextureID() == destination->GetTextureID())
    {
        // The source indices are printed for both sides, which is right because they equal the
        // destination's at this point.
        ErrorStringObject(Format("Graphics.CopyTexture called with identical source and destination element "
                                 "(srcElement %i, srcMip %i, dstElement %i, dstMip %i).",
                                 sourceElement, sourceMip, sourceElement, sourceMip)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    return true;
}

// Whether x, y with width x height lies inside a side x side level; 64-bit sums.
bool RegionFits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t levelWidth, int32_t levelHeight)
{
    // The sums are made in 64 bits so that a large width cannot wrap around to a small number. On
    // a level 8 wide, x = 4 with width 4 fits and x = 5 does not; an empty region at x = 8 still
    // fits. Negative values must be ruled out by the caller.
    return int64_t{x} + width <= levelWidth && int64_t{y} + height <= levelHeight && x <= levelWidth &&
           y <= levelHeight;
}

// The whole CPU copy of a texture for the whole-texture form: every image of a Texture2D-family
// texture (all six faces of a cube map), the block of an array or volume. Null without one.
uint8_t* WholeCpuData(Texture& texture, CopyFamily family, int64_t& size)
{
    // The size has a meaning only when the returned pointer is not null.
    size = 0;
    if (family == kFamily2D)
    {
        Texture2D& texture2D = static_cast<Texture2D&>(texture);
        // Runs for the source as well as the destination, and before the data pointer is read, so
        // the pointer belongs to the storage in use afterwards.
        texture2D.UnshareTextureData();
        SharedTextureData* data = texture2D.GetCPUData();
        if (data == nullptr || data->GetData() == nullptr)
            return nullptr;
        size = data->GetImageSize() * texture.GetImageCount();
        // The image count comes from the texture and the image size from the CPU data, so the
        // product is checked against what is stored. If it is larger, the texture counts as having
        // no CPU copy.
        return static_cast<uint64_t>(size) <= data->GetDataSize() ? data->GetData() : nullptr;
    }
    if (family == kFamilyArray || family == kFamilyVolume)
    {
        // Arrays and volumes share the block pointer through their base class, but the size is
        // asked of the concrete class.
        BlockTexture& block = static_cast<BlockTexture&>(texture);
        if (block.GetImageData() == nullptr)
            return nullptr;
        size = static_cast<int64_t>(family == kFamilyArray ? static_cast<Texture2DArray&>(texture).GetDataSize()
                                                           : static_cast<Texture3D&>(texture).GetDataSize());
        return block.GetImageData();
    }
    return nullptr;
}
}  // namespace

// Finds where an element's bytes start and how many follow up to the end of the CPU copy. With no
// CPU copy, or with an index outside a 2D or array texture, the result comes back as it was
// constructed, and callers test its data pointer for null. The pointer is borrowed from the
// texture.
TextureElementData GetTextureElementData(Texture& texture, int32_t element)
{
    TextureElementData result;
    switch (FamilyOf(texture))
    {
    case kFamily2D:
    {
        Texture2D& texture2D = static_cast<Texture2D&>(texture);
        texture2D.UnshareTextureData();
        SharedTextureData* data = texture2D.GetCPUData();
        if (data == nullptr || data->GetData() == nullptr || element < 0 || element >= data->GetImageCount())
            return result;
        const uint64_t imageSize = static_cast<uint64_t>(data->GetImageSize());
        result.data = data->GetData() + element * imageSize;
        // Counts this image and the ones after it: element 4 of a six-face cube map has two image
        // sizes available.
        result.available = imageSize * static_cast<uint64_t>(data->GetImageCount() - element);
        result.format = texture2D.GetTextureFormat();
        return result;
    }
    case kFamilyArray:
    {
        Texture2DArray& array = static_cast<Texture2DArray&>(texture);
        // A negative element wraps to a huge offset here, but the test below rejects it before the
        // offset is used.
        const uint64_t offset = static_cast<uint64_t>(element) * array.GetSliceSize();
        if (array.GetImageData() == nullptr || element < 0 || offset >= array.GetDataSize())
            return result;
        result.data = array.GetImageData() + offset;
        result.available = array.GetDataSize() - offset;
        result.format = array.GetTextureFormat();
        return result;
    }
    case kFamilyVolume:
    {
        // A volume has one element; the index is not applied.
        Texture3D& volume = static_cast<Texture3D&>(texture);
        if (volume.GetImageData() == nullptr)
            return result;
        result.data = volume.GetImageData();
        result.available = volume.GetDataSize();
        result.format = volume.GetTextureFormat();
        return result;
    }
    case kFamilyNone:
        break;
    }
    return result;
}

namespace Graphics
{
// Needs equal dimension, size, image count and mip count, but not the same format. The checks that
// return false come before the first write, so a refused call leaves both textures unchanged.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!NullTest(source, destination))
        return false;
    // Errors that concern the pair are logged against the source texture.
    const int32_t id = source->GetInstanceID();
    if (source->GetDimension() != destination->GetDimension())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                                 source->GetDimension(), destination->GetDimension())
                              .c_str(),
                          id);
        return false;
    }
    // Compares the size of the top level only; with equal mip counts, the smaller levels then
    // match too.
    if (source->GetGLWidth() != destination->GetGLWidth() || source->GetGLHeight() != destination->GetGLHeight() ||
        source->GetImageCount() != destination->GetImageCount())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                                 source->GetGLWidth(), source->GetGLHeight(), source->GetImageCount(),
                                 destination->GetGLWidth(), destination->GetGLHeight(), destination->GetImageCount())
                              .c_str(),
                          id);
        return false;
    }
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                                 source->CountMipmaps(), destination->CountMipmaps())
                              .c_str(),
                          id);
        return false;
    }
    // Two different objects may carry the same texture id, so the ids are compared and not the
    // pointers.
    if (source->GetTextureID() == destination->GetTextureID())
    {
        ErrorStringObject("Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.",
                          id);
        return false;
    }
    // Both sides must have the same layout, because the CPU copy is one block move with no regard
    // to levels or slices. Equal dimensions alone do not show that the classes match.
    const CopyFamily family = FamilyOf(*source);
    if (family != kFamilyNone && family == FamilyOf(*destination))
    {
        int64_t sourceSize = 0, destinationSize = 0;
        uint8_t* from = WholeCpuData(*source, family, sourceSize);
        uint8_t* to = WholeCpuData(*destination, family, destinationSize);
        // If either side has no CPU copy, this part is skipped without an error and the device
        // copy still goes ahead. A CPU copy on the destination then keeps its old bytes.
        if (from != nullptr && to != nullptr)
        {
            // Tests byte counts, not formats: two formats with four bytes per pixel pass, and the
            // bytes are moved without conversion. The test depends on both CPU copies; without
            // them a format mismatch is left to the device call.
            if (sourceSize != destinationSize)
            {
                ErrorStringObject(Format("Graphics.CopyTexture called with mismatching texture data sizes, perhaps "
                                         "formats are incompatible? (srcsize=%i dstsize=%i)",
                                         static_cast<int32_t>(sourceSize), static_cast<int32_t>(destinationSize))
                                      .c_str(),
                                  id);
                return false;
            }
            std::memcpy(to, from, static_cast<size_t>(sourceSize));
        }
    }
    // Comes last, after the CPU sizes were found to agree, so the device is not asked for a copy
    // that this function refuses.
    GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

bool CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    // Validated with mip 0 on both sides, which settles the null, element and same-element cases
    // before the loop.
    if (!ValidateCopyTextureArgs(source, sourceElement, 0, destination, destinationElement, 0))
        return false;
    // The loop pairs level k with level k, so both chains must have the same length.
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                                 source->CountMipmaps(), destination->CountMipmaps())
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    // Each level goes through the full checks of the mip form. A difference in size shows at mip
    // 0, before anything is copied, but a failure at a later level leaves the earlier ones already
    // copied.
    for (int32_t mip = 0; mip < source->CountMipmaps(); ++mip)
        if (!CopyTexture(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                 int32_t destinationElement, int32_t destinationMip)
{
    if (!ValidateCopyTextureArgs(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    // The sides of the chosen levels are compared, not those of the textures. Mip 2 of a 256x256
    // texture can therefore go to mip 0 of a 64x64 one.
    const int32_t sourceWidth = MipSide(source->GetGLWidth(), sourceMip);
    const int32_t sourceHeight = MipSide(source->GetGLHeight(), sourceMip);
    const int32_t destinationWidth = MipSide(destination->GetGLWidth(), destinationMip);
    const int32_t destinationHeight = MipSide(destination->GetGLHeight(), destinationMip);
    if (sourceWidth != destinationWidth || sourceHeight != destinationHeight)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)", sourceWidth,
                                 sourceHeight, destinationWidth, destinationHeight)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    const CpuLevel from = GetCpuLevel(*source, GetTextureElementData(*source, sourceElement), sourceMip);
    const CpuLevel to = GetCpuLevel(*destination, GetTextureElementData(*destination, destinationElement), destinationMip);
    if (from.data != nullptr && to.data != nullptr)
    {
        // Width and height already agree, so a difference in bytes points to the formats. The call
        // stops here, before the CPU or the device has copied anything.
        if (from.size != to.size)
        {
            ErrorStringObject(Format("Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are "
                                     "incompatible? (srcsize=%i dstsize=%i)",
                                     static_cast<int32_t>(from.size), static_cast<int32_t>(to.size))
                                  .c_str(),
                              source->GetInstanceID());
            return false;
        }
        std::memcpy(to.data, from.data, static_cast<size_t>(from.size));
    }
    GetGfxDevice().CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip, destination->GetTextureID(),
                                     destinationElement, destinationMip);
    return true;
}

bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                 int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                 int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    if (!ValidateCopyTextureArgs(source, sourceElement, sourceMip, destination, destinationElement, destinationMip))
        return false;
    // RegionFits relies on this check, as a negative width would let a start beyond the edge pass
    // its sums.
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY "
                                 "%i, srcWidth %i, srcHeight %i, dstX %i, dstY %i)",
                                 sourceX, sourceY, width, height, destinationX, destinationY)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    // The limits are those of the chosen level: at mip 2 a texture 64 wide has 16 columns, so x =
    // 8 with width 8 just fits.
    if (!RegionFits(sourceX, sourceY, width, height, MipSide(source->GetGLWidth(), sourceMip),
                    MipSide(source->GetGLHeight(), sourceMip)))
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with region not fitting in source element (srcX %i, "
                                 "srcY %i, srcWidth %i, srcHeight %i, srcMip %i)",
                                 sourceX, sourceY, width, height, sourceMip)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    // One width and height serve both sides, so the region is moved without scaling and has to fit
    // in the destination level as well.
    if (!RegionFits(destinationX, destinationY, width, height, MipSide(destination->GetGLWidth(), destinationMip),
                    MipSide(destination->GetGLHeight(), destinationMip)))
    {
        ErrorStringObject(Format("Graphics.CopyTexture called with region not fitting in destination element (dstX "
                                 "%i, dstY %i, srcWidth %i, srcHeight %i, dstMip %i)",
                                 destinationX, destinationY, width, height, destinationMip)
                              .c_str(),
                          source->GetInstanceID());
        return false;
    }
    // Fetched before the levels are worked out, because the format decides whether the CPU copy
    // can be done at all.
    const TextureElementData fromElement = GetTextureElementData(*source, sourceElement);
    const TextureElementData toElement = GetTextureElementData(*destination, destinationElement);
    if (fromElement.data != nullptr && toElement.data != nullptr)
    {
        // Compressed formats store blocks of pixels, so a rectangle cannot be moved pixel by
        // pixel. This is a warning and not an error: the CPU copy is left out and the device copy
        // still runs. If both sides are compressed, only the source is reported.
        if (IsCompressedTextureFormat(fromElement.format))
            WarningStringObject(Format("Graphics.CopyTexture with a region will not copy readable texture data for "
                                       "compressed formats (source texture format %i)",
                                       fromElement.format)
                                    .c_str(),
                                source->GetInstanceID());
        else if (IsCompressedTextureFormat(toElement.format))
            WarningStringObject(Format("Graphics.CopyTexture with a region will not copy readable texture data for "
                                       "compressed formats (destination texture format %i)",
                                       toElement.format)
                                    .c_str(),
                                destination->GetInstanceID());
        else
        {
            // Either level can still come back empty if it would run past the stored data, hence
            // the second null test.
            const CpuLevel from = GetCpuLevel(*source, fromElement, sourceMip);
            const CpuLevel to = GetCpuLevel(*destination, toElement, destinationMip);
            if (from.data != nullptr && to.data != nullptr)
                BlitImage(GetSubImageView(LevelView(from), sourceX, sourceY, width, height),
                          GetSubImageView(LevelView(to), destinationX, destinationY, width, height), kBlitCopy);
        }
    }
    // Reached whether or not the CPU copy took place, so the return value true says nothing about
    // the CPU side.
    GetGfxDevice().CopyTextureRegionEx(source->GetTextureID(), sourceElement, sourceMip,
                                       RectInt{sourceX, sourceY, width, height}, destination->GetTextureID(),
                                       destinationElement, destinationMip, destinationX, destinationY);
    return true;
}
}  // namespace Graphics
