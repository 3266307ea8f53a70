/*
 * Sizes, owns, converts and scales plain-format pixel images, handing scaling and format
 * conversion to BlitImage and ResamplePixels. Byte counts are worked out in 64 bits and stop at
 * UINT64_MAX on overflow, so a caller can compare them with what it holds. Every PixelBuffer block
 * comes from AllocateBlock, and a shape it refuses leaves the header set with data null. That null
 * is the shared signal: the copy, sub-view and padding functions test it before they touch pixels.
 * Mip levels are built in place, each one read from the level written just before it.
 */
#include "Runtime/Image/PixelBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/Log.h"

bool IsPlainPixelFormat(int32_t format)
{
    // Formats 9 to 12 fall between the two ranges and are refused. This one test decides whether a
    // view keeps its pointer, whether a block is allocated and whether mips are generated.
    return (format >= 1 && format <= 8) || (format >= 13 && format <= 23) || format == 62 || format == 63 ||
           format == kTexFormatRGBA64Converter;
}

PixelBufferView::PixelBufferView(int32_t inWidth, int32_t inHeight, int32_t inRowBytes, int32_t inFormat, void* inData)
{
    format = inFormat;
    width = inWidth;
    height = inHeight;
    rowBytes = inRowBytes;
    // The other header fields are stored even when the pointer is dropped, so a refused view still
    // reports the size and format it was asked for.
    data = IsPlainPixelFormat(inFormat) && inWidth >= 1 && inHeight >= 1 ? static_cast<uint8_t*>(inData) : nullptr;
}

// ---- sizes ----

uint64_t ComputeLevelByteSize(int32_t width, int32_t height, int32_t format)
{
    if (width < 1 || height < 1)
        return 0;
    if (IsCompressedTextureFormat(format) || format == kTexFormatYUY2)
        return static_cast<uint64_t>(ComputeImageSize(width, height, format));
    uint64_t bytes;
    // Two positive 32-bit sides multiply to less than 2^62, so only the step by bytes per pixel
    // can overflow.
    if (__builtin_mul_overflow(static_cast<uint64_t>(width) * static_cast<uint64_t>(height),
                               static_cast<uint64_t>(GetImageBytesPerPixel(format)), &bytes))
        return UINT64_MAX;   // no caller can hold it
    return bytes;
}

uint64_t ComputeMipChainByteSize(int32_t width, int32_t height, int32_t format, int32_t levelCount)
{
    // Needed because ComputeMipLevelByteSize raises each side to at least 1, which would count an
    // empty image as one pixel per level.
    if (width == 0 || height == 0)
        return 0;
    uint64_t total = 0;
    // Once a level or the sum reaches UINT64_MAX it stays there, since adding any further bytes
    // overflows and returns the same value.
    for (int32_t i = 0; i < levelCount && i < 32; ++i)
        if (__builtin_add_overflow(total, ComputeMipLevelByteSize(width, height, format, i), &total))
            return UINT64_MAX;
    return total;
}

uint64_t ComputeFullMipChainByteSize(int32_t width, int32_t height, int32_t format)
{
    return ComputeMipChainByteSize(width, height, format,
                                   CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1));
}

uint64_t ComputeMipLevelByteSize(int32_t width, int32_t height, int32_t format, int32_t level)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, hence the clamp.
    // A 5 x 3 image is 2 x 1 at level 1 and 1 x 1 from level 2 on.
    const int32_t shift = std::clamp(level, 0, 31);
    return ComputeLevelByteSize(std::max(1, width >> shift), std::max(1, height >> shift), format);
}

// ---- PixelBuffer ----

PixelBuffer::~PixelBuffer()
{
    Free();
}

void PixelBuffer::Free()
{
    if (data != nullptr)
        VEXRA_FREE(MemLabel::NewDelete, data);
    // Clearing the pointer lets the destructor run after an explicit Free without releasing twice.
    // The header keeps its old size and format.
    data = nullptr;
}

// Returns a new block or null and never touches the object's current one, which lets Convert hold
// both at once. rowBytes is written even when the request is refused.
uint8_t* PixelBuffer::AllocateBlock(int32_t width, int32_t height, int32_t format, int32_t& rowBytes)
{
    // Computed in 64 bits so that a row too long for the 32-bit rowBytes is detected and refused
    // below.
    const int64_t row = static_cast<int64_t>(width) * GetImageBytesPerPixel(format);
    rowBytes = static_cast<int32_t>(row);
    if (!IsPlainPixelFormat(format) || width < 1 || height < 1 || row > INT32_MAX)
        return nullptr;
    const uint64_t bytes = static_cast<uint64_t>(row) * static_cast<uint64_t>(height);
    uint8_t* block = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::NewDelete, bytes + 16, 16));
    if (block == nullptr)
    {
        ErrorString("Could not allocate memory for the image");
        return nullptr;
    }
    std::memset(block + bytes, 0, 16);
    return block;
}

void PixelBuffer::Allocate(int32_t inWidth, int32_t inHeight, int32_t inFormat)
{
    // The old block goes first, so both are never held together, and the old pixels are lost even
    // if the new allocation fails.
    Free();
    width = inWidth;
    height = inHeight;
    format = inFormat;
    data = AllocateBlock(inWidth, inHeight, inFormat, rowBytes);
}

void PixelBuffer::Reshape(int32_t inWidth, int32_t inHeight, int32_t inFormat, bool exactSize)
{
    // The sizes of the old and the new block, as the stored rule counts them (64-bit here, so that
    // large sides compare correctly).
    const int64_t oldSize = data != nullptr
                                ? static_cast<int64_t>(height) * rowBytes + GetImageBytesPerPixel(format)
                                : -1;
    const int32_t bpp = GetImageBytesPerPixel(inFormat);
    const int64_t newSize = static_cast<int64_t>(inHeight) * (static_cast<int64_t>(inWidth) * bpp) + bpp;
    width = inWidth;
    height = inHeight;
    format = inFormat;
    rowBytes = static_cast<int32_t>(static_cast<int64_t>(inWidth) * bpp);
    const bool usable = IsPlainPixelFormat(inFormat) && inWidth >= 1 && inHeight >= 1;
    // 64 x 64 at 4 bytes counts 64 x 256 + 4 = 16388 and 32 x 32 counts 4100, so shrinking keeps
    // the block unless exactSize is set. The old size comes from the current header, not from the
    // block, so growing back to 64 x 64 afterwards allocates again.
    if (usable && data != nullptr && (exactSize ? oldSize == newSize : oldSize >= newSize))
        return;
    Free();
    data = AllocateBlock(inWidth, inHeight, inFormat, rowBytes);
}

void PixelBuffer::Assign(const PixelBuffer& source, bool exactSize)
{
    if (&source == this)
        return;
    Reshape(source.width, source.height, source.format, exactSize);
    if (data != nullptr && source.data != nullptr)
        BlitImage(source, *this, kBlitCopy);
}

void PixelBuffer::Convert(int32_t inWidth, int32_t inHeight, int32_t inFormat, int32_t copyMode)
{
    // With an unchanged shape the copy mode plays no part and the block stays where it is.
    if (inWidth == width && inHeight == height && inFormat == format)
        return;
    int32_t newRowBytes = 0;
    uint8_t* block = AllocateBlock(inWidth, inHeight, inFormat, newRowBytes);
    const PixelBufferView target(inWidth, inHeight, newRowBytes, inFormat, block);
    // The old block must live until this copy has read it. If the new block is null the copy does
    // nothing, and the buffer ends with the new header and no pixels.
    CopyPixels(target, *this, copyMode);
    Free();
    width = inWidth;
    height = inHeight;
    format = inFormat;
    rowBytes = newRowBytes;
    data = block;
}

// ---- mip chains ----

namespace
{
// Averages other into destination channel by channel, in place; pixels counts pixels, not bytes.
// GenerateMipChain uses it to merge two scaled slices of a volume.
void AverageSlices(uint8_t* destination, const uint8_t* other, int64_t pixels, int32_t format)
{
    const int32_t bpp = GetImageBytesPerPixel(format);
    if (IsHalfFormat(format))
    {
        const int64_t n = pixels * bpp / 2;
        for (int64_t i = 0; i < n; ++i)
        {
            uint16_t a, b;
            std::memcpy(&a, destination + 2 * i, 2);
            std::memcpy(&b, other + 2 * i, 2);
            const uint16_t h = FloatToHalfFast((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            std::memcpy(destination + 2 * i, &h, 2);
        }
    }
    else if (IsFloatFormat(format))
    {
        const int64_t n = pixels * bpp / 4;
        for (int64_t i = 0; i < n; ++i)
        {
            float a, b;
            std::memcpy(&a, destination + 4 * i, 4);
            std::memcpy(&b, other + 4 * i, 4);
            const float v = (a + b) * 0.5f;
            std::memcpy(destination + 4 * i, &v, 4);
        }
    }
    else
    {
        const int64_t n = pixels * bpp;
        // The sum is formed as int, so it cannot wrap, and the shift rounds down: 254 and 255 give
        // 254.
        for (int64_t i = 0; i < n; ++i)
            destination[i] = static_cast<uint8_t>((destination[i] + other[i]) >> 1);
    }
}
}  // namespace

void GenerateMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    if (width == 0 || height == 0)
    {
        char text[128];
        snprintf(text, sizeof(text), "Invalid width (%d) or height (%d) used for creating mipmaps.", width, height);
        WarningString(text);
        return;
    }
    if (pixels == nullptr || width < 0 || height < 0 || depth < 1 || !IsPlainPixelFormat(format))
        return;
    const int32_t levels = CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                static_cast<uint32_t>(depth));
    if (levels < 2)
        return;
    const int32_t bpp = GetImageBytesPerPixel(format);
    uint8_t* scratch = nullptr;
    int32_t w = width, h = height, d = depth;
    uint8_t* level = pixels;
    for (int32_t i = 0; i < levels - 1; ++i)
    {
        const int64_t slice = static_cast<int64_t>(w) * h * bpp;
        const int32_t nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const int64_t nextSlice = static_cast<int64_t>(nw) * nh * bpp;
        // Levels lie back to back without padding. A 4 x 4 image of 4 bytes per pixel puts level 1
        // at byte 64 and level 2 at byte 80.
        uint8_t* next = level + slice * d;
        if (d == 1)
        {
            BlitImage(PixelBufferView(w, h, w * bpp, format, level), PixelBufferView(nw, nh, nw * bpp, format, next),
                      kBlitBilinear);
        }
        else
        {
            // Allocated once, at the first level with depth, and reused: later slices are never
            // larger than this one.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(nextSlice + bpp)));
            // Output slice j is the mean of input slices 2j and 2j + 1, each scaled to the new
            // width and height first. With d = 5, nd is 2 and slice 4 is not read.
            for (int32_t j = 0; j < nd; ++j)
            {
                const PixelBufferView target(nw, nh, nw * bpp, format, next + j * nextSlice);
                BlitImage(PixelBufferView(w, h, w * bpp, format, level + (2 * j) * slice), target, kBlitBilinear);
                if (2 * j + 1 < d)
                {
                    BlitImage(PixelBufferView(w, h, w * bpp, format, level + (2 * j + 1) * slice),
                              PixelBufferView(nw, nh, nw * bpp, format, scratch), kBlitBilinear);
                    AverageSlices(next + j * nextSlice, scratch, static_cast<int64_t>(nw) * nh, format);
                }
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, scratch);
}

// ---- copies ----

namespace
{
// Picks the format to resample in: the first in kOrder that equals the source, or equals the
// destination when no alpha would be lost. If source 4 has alpha and destination 3 has none, 3 is
// passed over and 4 is returned. The order of the table therefore decides between two candidates.
int32_t HighQualityWorkingFormat(int32_t source, int32_t destination)
{
    const bool alphaKept = !HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination);
    static const int32_t kOrder[] = {1, 3, 8, 4, 14, 5, 23, 6, 20};
    for (int32_t format : kOrder)
        if (format == source || (format == destination && alphaKept))
            return format;
    // Reached when neither side qualified above; these formats are resampled through a listed one.
    // A result of 0 makes CopyPixels leave the destination untouched.
    if (source == 2 || destination == 2)
        return 5;
    if (source == 13 || destination == 13)
        return 4;
    if (source == 7 || destination == 7)
        return 3;
    return 0;
}
}  // namespace

void CopyPixels(const PixelBufferView& destination, const PixelBufferView& source, int32_t mode)
{
    if (destination.data == nullptr || source.data == nullptr)
        return;
    if (mode >= kCopyPixelsCopy && mode <= kCopyPixelsBilinear)
    {
        // The mode is passed on unchanged, so the first three CopyPixelsMode values must match the
        // blit modes. BlitImage takes the source first, the reverse of this function.
        BlitImage(source, destination, mode);
        return;
    }
    if (mode != kCopyPixelsHighQuality)
        return;
    // Equal sizes need no resampling, only a format conversion.
    if (source.width == destination.width && source.height == destination.height)
    {
        BlitImage(source, destination, kBlitCopy);
        return;
    }
    const int32_t working = HighQualityWorkingFormat(source.format, destination.format);
    if (working == 0)
        return;
    // ResamplePixels works between two images of one format, so conversion blits are placed before
    // it, after it or on both sides, depending on which end already has the working format.
    const bool isSource = working == source.format;
    const bool isDestination = working == destination.format;
    if (isSource && isDestination)
    {
        ResamplePixels(source, destination);
    }
    else if (isSource)
    {
        PixelBuffer resized;
        resized.Allocate(destination.width, destination.height, working);
        ResamplePixels(source, resized);
        BlitImage(resized, destination, kBlitCopy);
    }
    else if (isDestination)
    {
        PixelBuffer converted;
        converted.Allocate(source.width, source.height, working);
        BlitImage(source, converted, kBlitCopy);
        ResamplePixels(converted, destination);
    }
    else
    {
        PixelBuffer converted;
        converted.Allocate(source.width, source.height, working);
        BlitImage(source, converted, kBlitCopy);
        PixelBuffer resized;
        resized.Allocate(destination.width, destination.height, working);
        ResamplePixels(converted, resized);
        BlitImage(resized, destination, kBlitCopy);
    }
}

void CopyPixelsAt(const PixelBufferView& destination, int32_t x, int32_t y, const PixelBufferView& source)
{
    if (x == 0 && y == 0)
        CopyPixels(destination, source, kCopyPixelsCopy);
    else
        BlitImageAt(source, destination, x, y);
}

PixelBufferView GetSubImageView(const PixelBufferView& view, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (view.data == nullptr)
        return PixelBufferView(0, 0, 0, view.format, nullptr);
    // The origin is clamped first and the size is then cut from there, not shortened by the part
    // that was outside. In a view 10 wide, x = -2 with w = 5 gives columns 0 to 4, and x = 8 gives
    // 2 columns.
    const int64_t x0 = x < 0 ? 0 : std::min(x, view.width);
    const int64_t y0 = y < 0 ? 0 : std::min(y, view.height);
    const int64_t w1 = std::max<int64_t>(0, std::min<int64_t>(x0 + w, view.width) - x0);
    const int64_t h1 = std::max<int64_t>(0, std::min<int64_t>(y0 + h, view.height) - y0);
    // The parent's rowBytes is kept so that rows still step through the full image. An empty
    // result has a side of 0, for which the constructor drops the pointer.
    return PixelBufferView(static_cast<int32_t>(w1), static_cast<int32_t>(h1), view.rowBytes, view.format,
                           view.data + x0 * GetImageBytesPerPixel(view.format) + y0 * view.rowBytes);
}

void PadImageBorder(const PixelBufferView& view, int32_t validWidth, int32_t validHeight)
{
    if (view.data == nullptr || validWidth < 1 || validHeight < 1)
        return;
    // A valid region larger than the view is cut to it, and that direction then needs no padding.
    const int32_t vw = std::min(validWidth, view.width);
    const int32_t vh = std::min(validHeight, view.height);
    const int32_t p = GetImageBytesPerPixel(view.format);
    if (vw < view.width)
    {
        for (int32_t y = 0; y < vh; ++y)
        {
            uint8_t* row = view.GetRow(y);
            for (int32_t x = vw; x < view.width; ++x)
                std::memcpy(row + static_cast<int64_t>(x) * p, row + static_cast<int64_t>(vw - 1) * p, p);
        }
    }
    if (vh < view.height)
    {
        // In a 4 x 4 view with 3 x 2 valid, column 3 of rows 0 and 1 repeats column 2, then rows 2
        // and 3 repeat row 1, with its last valid pixel filling the corner.
        const uint8_t* last = view.GetRow(vh - 1);
        for (int32_t y = vh; y < view.height; ++y)
        {
            uint8_t* row = view.GetRow(y);
            std::memcpy(row, last, static_cast<size_t>(vw) * p);
            for (int32_t x = vw; x < view.width; ++x)
                std::memcpy(row + static_cast<int64_t>(x) * p, last + static_cast<int64_t>(vw - 1) * p, p);
        }
    }
}

void ClearImage(const PixelBufferView& view, const ColorRGBA32& color, int32_t clearFlags)
{
    // The cast to the base selects the ImageReference overload, which takes the colour as a packed
    // 32-bit value.
    ClearImage(static_cast<const ImageReference&>(view), color.AsUInt32(), clearFlags);
}
