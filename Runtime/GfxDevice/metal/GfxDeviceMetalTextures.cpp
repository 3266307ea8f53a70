// The Metal device's textures: uploads of every dimension from engine pixel data (compressed
// formats the GPU lacks decoded in software), copies, and the read-backs of rendered pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/TextureDecompression.h"

namespace
{
// Texture dimensions as the upload operations name them.
enum : int32_t { kTexDim2D = 2, kTexDim3D = 3, kTexDimCube = 4, kTexDim2DArray = 5, kTexDimCubeArray = 6 };

// Pairs the format a Metal texture is created in with the engine format its rows must be in when
// they are handed over. When uploadFormat equals the stored format, the bytes go to the kit
// straight from the caller's data.
struct UploadFormat
{
    mtl::MTLPixelFormat pixelFormat;
    int32_t uploadFormat;   // what the pixels are turned into first (the format itself: as they are)
};

// The kit stores no compressed format: every compressed level is decoded to RGBA32.
UploadFormat UploadFormatOf(int32_t format)
{
    // Tested before the switch, so compressed formats never reach the row converter probe in the
    // default case: they are decoded by blocks, not by rows.
    if (IsCompressedTextureFormat(format))
        return {mtl::MTLPixelFormatRGBA8Unorm, kTexFormatRGBA32};
    switch (format)
    {
        case kTexFormatRGBA32: return {mtl::MTLPixelFormatRGBA8Unorm, kTexFormatRGBA32};
        case kTexFormatRGB24:
        case kTexFormatARGB32:
        case kTexFormatBGR24: return {mtl::MTLPixelFormatRGBA8Unorm, kTexFormatRGBA32};
        case kTexFormatBGRA32: return {mtl::MTLPixelFormatBGRA8Unorm, kTexFormatBGRA32};
        case kTexFormatRGBAHalf: return {mtl::MTLPixelFormatRGBA16Float, kTexFormatRGBAHalf};
        case kTexFormatRFloat: return {mtl::MTLPixelFormatR32Float, kTexFormatRFloat};
        // 16-bit red goes in as 32-bit float (exact): the image area converts it to nothing else.
        case kTexFormatR16: return {mtl::MTLPixelFormatR32Float, kTexFormatRFloat};
        // Shared-exponent colour goes in as half floats (its 9-bit mantissas fit them).
        case kTexFormatRGB9e5Float: return {mtl::MTLPixelFormatRGBA16Float, kTexFormatRGBAHalf};
        case kTexFormatRGBAFloat: return {mtl::MTLPixelFormatRGBA32Float, kTexFormatRGBAFloat};
        // Source and upload format are the same here, so these texels go in without conversion.
        case 62: return {mtl::MTLPixelFormatRG8Unorm, 62};
        case 63: return {mtl::MTLPixelFormatR8Unorm, 63};
        default:
            // Formats the kit has no pixel format for go in as RGBA32 when the image area converts
            // them (16-bit packed, alpha-only, half and float channels: precision beyond 8 bits a
            // channel is lost); the others are refused.
            if (ImageRowConverter(format, kTexFormatRGBA32).IsValid())
                return {mtl::MTLPixelFormatRGBA8Unorm, kTexFormatRGBA32};
            // The invalid pixel format is the refusal signal: UploadTextureElements reports an
            // error on it, and UploadTextureSubData2D skips its conversion step.
            return {mtl::MTLPixelFormatInvalid, 0};
    }
}

// Rows of texels from the stored format into the upload format UploadFormatOf gave: 16-bit red
// exactly into 32-bit float, shared-exponent colour into half floats (alpha 1), the rest by the
// image area's converter.
class UploadRowConverter
{
public:
    // m_Rows is built for whatever pair arrives, but Convert reaches it only when neither flag is
    // set, so the two special formats do not depend on the image area knowing their conversion.
    UploadRowConverter(int32_t format, int32_t uploadFormat)
        : m_Red16(format == kTexFormatR16), m_SharedExponent(format == kTexFormatRGB9e5Float), m_Rows(format, uploadFormat)
    {
    }
    // Converts one row of width texels. The source comes first here, while the image area's
    // converter takes the destination first, so the arguments swap places in the call below.
    void Convert(const uint8_t* from, uint8_t* to, int32_t width)
    {
        if (m_SharedExponent)
        {
            for (int32_t i = 0; i < width; ++i)
            {
                uint32_t packed;
                // Copied out byte by byte because the source is plain file data with no promise of
                // 4-byte alignment.
                std::memcpy(&packed, from + 4 * i, 4);
                // Nine bits each of red, green and blue from bit 0, the exponent (bias 15) on top.
                const float scale = std::ldexp(1.0f, static_cast<int32_t>(packed >> 27) - 15 - 9);
                // With exponent 16 and a red field of 256, scale is 2^(16-15-9) = 1/256 and red
                // comes out as 1.0. The largest input, 511 with exponent 31, gives 511 * 128 =
                // 65408, still below the largest finite half float, 65504.
                const float rgba[4] = {static_cast<float>(packed & 0x1FF) * scale,
                                       static_cast<float>((packed >> 9) & 0x1FF) * scale,
                                       static_cast<float>((packed >> 18) & 0x1FF) * scale, 1.0f};
                for (int32_t c = 0; c < 4; ++c)
                {
                    const Half half = FloatToHalfFast(rgba[c]);
                    // A destination texel is four halves, 8 bytes, against 4 bytes in the source,
                    // so the two offsets advance at different rates.
                    std::memcpy(to + 8 * i + 2 * c, &half, 2);
                }
            }
            return;
        }
        if (!m_Red16)
        {
            m_Rows.Convert(to, from, width);
            return;
        }
        for (int32_t i = 0; i < width; ++i)
        {
            uint16_t value;
            std::memcpy(&value, from + 2 * i, 2);
            // Normalises the full 16-bit range: 0 gives 0.0, 65535 gives 1.0 and 32768 gives about
            // 0.500008. A float's 24-bit precision keeps neighbouring values distinct.
            const float red = static_cast<float>(value) / 65535.0f;
            std::memcpy(to + 4 * i, &red, 4);
        }
    }

private:
    bool m_Red16;
    bool m_SharedExponent;
    ImageRowConverter m_Rows;
};

// The sRGB pixel format of a linear one where the kit has it (RGBA8 and BGRA8), else the format.
mtl::MTLPixelFormat SRGBPixelFormat(mtl::MTLPixelFormat format)
{
    // Formats without an sRGB twin in this table come back unchanged, so asking for sRGB on, say,
    // a half-float texture has no effect and is no error.
    switch (format)
    {
        case mtl::MTLPixelFormatRGBA8Unorm: return mtl::MTLPixelFormatRGBA8Unorm_sRGB;
        case mtl::MTLPixelFormatBGRA8Unorm: return mtl::MTLPixelFormatBGRA8Unorm_sRGB;
        default: return format;
    }
}

// The linear pixel format of the same storage.
mtl::MTLPixelFormat LinearPixelFormat(mtl::MTLPixelFormat format)
{
    // Undoes SRGBPixelFormat. Copies compare formats after this step, so an sRGB texture and a
    // linear one of the same channel order count as equal.
    switch (format)
    {
        case mtl::MTLPixelFormatRGBA8Unorm_sRGB: return mtl::MTLPixelFormatRGBA8Unorm;
        case mtl::MTLPixelFormatBGRA8Unorm_sRGB: return mtl::MTLPixelFormatBGRA8Unorm;
        default: return format;
    }
}

// The engine image format a read-back of a pixel format comes out in.
int32_t ImageFormatOf(mtl::MTLPixelFormat format)
{
    // An sRGB format maps to the same image format as its linear twin, since a read-back delivers
    // the stored bytes without decoding them. Both BGRA8 variants are covered by the default.
    switch (format)
    {
        case mtl::MTLPixelFormatRGBA8Unorm:
        case mtl::MTLPixelFormatRGBA8Unorm_sRGB: return kTexFormatRGBA32;
        case mtl::MTLPixelFormatRGBA16Float: return kTexFormatRGBAHalf;
        case mtl::MTLPixelFormatRGBA32Float: return kTexFormatRGBAFloat;
        default: return kTexFormatBGRA32;
    }
}

// Tells whether CopyTextureElements may use the drawn blit, which renders into the destination.
// The list holds the pixel formats UploadFormatOf can give, plus the two sRGB variants; a
// destination outside it goes through a format view instead.
bool IsBlitDrawable(mtl::MTLPixelFormat format)
{
    switch (format)
    {
        case mtl::MTLPixelFormatR8Unorm:
        case mtl::MTLPixelFormatRG8Unorm:
        case mtl::MTLPixelFormatR32Float:
        case mtl::MTLPixelFormatRGBA8Unorm:
        case mtl::MTLPixelFormatRGBA8Unorm_sRGB:
        case mtl::MTLPixelFormatBGRA8Unorm:
        case mtl::MTLPixelFormatBGRA8Unorm_sRGB:
        case mtl::MTLPixelFormatRGBA16Float:
        case mtl::MTLPixelFormatRGBA32Float: return true;
        default: return false;
    }
}

// Counts the 2D images a texture holds per level, which is how copies number their elements. A
// cube's arrayLength counts cubes, not faces: two cubes give 12 elements, while a 2D array of five
// slices gives 5.
uint64_t ElementsOf(const mtl::MTLTexture& texture)
{
    return texture.textureType() == mtl::MTLTextureTypeCube ? 6 * texture.arrayLength() : texture.arrayLength();
}

// A texture seen in its linear pixel format for a copy (a view of all its levels and elements when
// it is sRGB), so that texels move as they are stored: a drawn copy neither decodes nor encodes.
struct LinearCopyView
{
    // The parameter hides the member of the same name, hence the explicit this-> below. A texture
    // that is already linear is used directly and no view is made.
    explicit LinearCopyView(mtl::MTLTexture* texture) : texture(texture)
    {
        const mtl::MTLPixelFormat linear = LinearPixelFormat(texture->pixelFormat());
        if (linear == texture->pixelFormat())
            return;
        view = texture->newTextureViewWithPixelFormat(linear, texture->textureType(),
                                                      mtl::NSRange{0, texture->mipmapLevelCount()},
                                                      mtl::NSRange{0, ElementsOf(*texture)});
        VEXRA_ASSERT(view != nullptr);   // the two formats share their texel size
        // If the view could not be made, the member keeps the original texture and the copy goes
        // on with its sRGB format.
        if (view != nullptr)
            this->texture = view;
    }
    // Only the view is owned. The texture passed in is borrowed and must outlive this object.
    ~LinearCopyView() { mtl::MTLRelease(view); }
    // A copied object would release the same view a second time.
    LinearCopyView(const LinearCopyView&) = delete;
    LinearCopyView& operator=(const LinearCopyView&) = delete;

    // The texture to copy with: either the one passed in or its linear view.
    mtl::MTLTexture* texture;
    mtl::MTLTexture* view = nullptr;
};
}  // namespace

// --- Uploads -----------------------------------------------------------------------------------

void GfxDeviceMetal::UploadTextureElements(TextureID id, int32_t dimension, const uint8_t* data, size_t size,
                                           int32_t format, int32_t width, int32_t height, int32_t count,
                                           int32_t mipCount, uint32_t uploadFlags)
{
    UploadFormat upload = UploadFormatOf(format);
    // Only the pixel format changes, not the format the rows are converted to: the stored bytes
    // are the same, and the GPU decodes them when it samples. 3D textures stay linear whatever the
    // flags say.
    if ((uploadFlags & kUploadTextureSRGB) != 0 && dimension != kTexDim3D)
        upload.pixelFormat = SRGBPixelFormat(upload.pixelFormat);
    if (width <= 0 || height <= 0 || count <= 0 || upload.pixelFormat == mtl::MTLPixelFormatInvalid)
    {
        ErrorString("Metal: texture upload refused: unsupported format or empty size");
        return;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // count is a depth for 3D textures and a number of slices or cubes for arrays, so it is held
    // against the larger of the two limits. Bounding the sizes here also keeps the products below
    // small.
    if (width > caps.maxTextureSize || height > caps.maxTextureSize || count > std::max(caps.maxTextureArraySlices, caps.maxTextureSize))
    {
        ErrorString("Metal: texture upload refused: larger than the device's textures");
        return;
    }
    const bool decode = IsCompressedTextureFormat(format);
    if (decode)
        PrintDecompressionWarning(format);
    // count is given its meaning here. For 3D it is the depth of a single element, for a 2D array
    // the number of elements, and for a cube array the number of cubes, so 2 cubes make 12
    // elements. A plain cube ignores it and has 6.
    const int32_t depth = dimension == kTexDim3D ? count : 1;
    const int32_t elements = dimension == kTexDim2DArray ? count
                             : dimension == kTexDimCubeArray ? 6 * count
                             : dimension == kTexDimCube      ? 6
                                                             : 1;
    // A mipCount of zero or less still gives one level, and one longer than the full chain is cut
    // to that chain. Depth takes part in the chain length only for 3D textures, because it is 1
    // for the rest.
    const int32_t levels = std::max(1, std::min(CalculateMipMapCount(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                                      static_cast<uint32_t>(depth)),
                                                 std::max(1, mipCount)));
    // The data must hold every level before anything is made for it (sizes come from files).
    uint64_t required = 0;
    // Adds up one element's whole mip chain, then multiplies by the elements. At 4 bytes a texel,
    // a 4x4 image with three levels needs 64 + 16 + 4 = 84 bytes, and a cube of such faces 504.
    // Depth halves along with width and height.
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
        // A negative size is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        required += static_cast<uint64_t>(std::max<int64_t>(0, ComputeImageSize(w, h, format))) * static_cast<uint64_t>(d);
    }
    required *= static_cast<uint64_t>(elements);
    // Null data is allowed and asks for storage only: the texture is made and registered, and no
    // level is written.
    if (data != nullptr && required > size)
    {
        ErrorString("Metal: texture upload refused: the data is shorter than its levels");
        return;
    }
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = upload.pixelFormat;
    descriptor.width = static_cast<uint64_t>(width);
    descriptor.height = static_cast<uint64_t>(height);
    descriptor.depth = static_cast<uint64_t>(depth);
    descriptor.mipmapLevelCount = static_cast<uint64_t>(levels);
    // Counts cubes, not faces, for a cube array, as ElementsOf expects when it multiplies by 6.
    descriptor.arrayLength = dimension == kTexDim2DArray ? static_cast<uint64_t>(count)
                             : dimension == kTexDimCubeArray ? static_cast<uint64_t>(count)
                                                             : 1;
    // Cubes and cube arrays share one texture type here, and arrayLength alone tells them apart.
    descriptor.textureType = dimension == kTexDim3D          ? mtl::MTLTextureType3D
                             : dimension == kTexDimCube || dimension == kTexDimCubeArray ? mtl::MTLTextureTypeCube
                             : dimension == kTexDim2DArray   ? mtl::MTLTextureType2DArray
                                                             : mtl::MTLTextureType2D;
    // Beyond sampling, the texture must be usable as a render target, since BlitTexture draws into
    // copy destinations, and must allow format views, which LinearCopyView and CopyTextureElements
    // create on it.
    if (GetGraphicsCaps().metal.hasTextureUsage)
        descriptor.usage = mtl::MTLTextureUsageShaderRead | mtl::MTLTextureUsageRenderTarget | mtl::MTLTextureUsagePixelFormatView;
    mtl::MTLTexture* texture = m_Device->newTextureWithDescriptor(&descriptor);
    // On failure the id is deleted too, so that it does not go on naming a texture from an earlier
    // upload.
    if (texture == nullptr)
    {
        DeleteTexture(id);
        return;
    }
    // The creation reference is given up right after registering, yet the texture is still written
    // below. From here on the reference held by the record keeps it alive, so the release must not
    // move ahead of the registration.
    RegisterTexture(id, texture);
    texture->release();
    if (data == nullptr)
        return;
    // Declared outside the loops so that its storage is reused from level to level.
    std::vector<uint8_t> converted;
    size_t offset = 0;
    // The data is laid out element by element, each with its full mip chain, largest level first.
    // With the 84-byte chain of a 4x4 image at 4 bytes a texel, element 1 starts at byte 84.
    // Swapping the loops would read the wrong bytes.
    for (int32_t element = 0; element < elements; ++element)
        for (int32_t level = 0; level < levels; ++level)
        {
            // Each level halves with rounding down and stops at 1: a width of 5 goes 5, 2, 1.
            const int32_t w = std::max(1, width >> level), h = std::max(1, height >> level), d = std::max(1, depth >> level);
            const int64_t sliceBytes = ComputeImageSize(w, h, format);
            const uint64_t bytes = static_cast<uint64_t>(sliceBytes) * static_cast<uint64_t>(d);
            // The total above counted a level of zero or negative size as nothing, so such a level
            // is caught here. The texture stays registered with the levels written so far.
            if (sliceBytes <= 0 || offset + bytes > size)
            {
                ErrorString("Metal: texture upload refused: the data is shorter than its levels");
                return;
            }
            const uint8_t* source = data + offset;
            offset += bytes;
            // The row pitch of the upload format, not of the stored one: it sizes the conversion
            // buffer and is what replaceRegion is told.
            const uint64_t rowBytes = static_cast<uint64_t>(GetRowBytesFromWidthAndFormat(w, upload.uploadFormat));
            if (decode || upload.uploadFormat != format)
            {
                converted.resize(rowBytes * static_cast<uint64_t>(h) * static_cast<uint64_t>(d));
                for (int32_t z = 0; z < d; ++z)
                {
                    // Depth slices follow each other without gaps, in the source at the stored
                    // format's slice size and in the target at the upload format's.
                    const uint8_t* slice = source + static_cast<uint64_t>(sliceBytes) * z;
                    uint8_t* target = converted.data() + rowBytes * static_cast<uint64_t>(h) * z;
                    if (decode)
                    {
                        // Compressed data is decoded a whole slice at a time, because its blocks
                        // span several rows. The output is RGBA32 rows at the pitch computed
                        // above.
                        if (!DecompressNativeTextureFormat(format, w, h, slice, static_cast<size_t>(sliceBytes), w, h, target))
                        {
                            ErrorString("Metal: texture upload refused: a level could not be decoded");
                            return;
                        }
                        // The decoded slice is already in the upload format, so the row conversion
                        // is skipped.
                        continue;
                    }
                    UploadRowConverter converter(format, upload.uploadFormat);
                    const int32_t sourceRow = GetRowBytesFromWidthAndFormat(w, format);
                    for (int32_t y = 0; y < h; ++y)
                        converter.Convert(slice + static_cast<int64_t>(sourceRow) * y, target + rowBytes * y, w);
                }
                source = converted.data();
            }
            mtl::MTLRegion region{{0, 0, 0}, {static_cast<uint64_t>(w), static_cast<uint64_t>(h), static_cast<uint64_t>(d)}};
            // The element becomes Metal's slice index, which for cubes counts faces. The last
            // argument is the size of one depth image, which a 3D level needs to find its next
            // slice.
            texture->replaceRegion(region, static_cast<uint64_t>(level), static_cast<uint64_t>(element), source, rowBytes,
                                   rowBytes * static_cast<uint64_t>(h));
        }
}

// A zero width or height returns quietly here, while a negative one goes on and is reported as an
// error by UploadTextureElements.
void GfxDeviceMetal::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                                     int32_t height, int32_t mipCount, uint32_t uploadFlags)
{
    if (width == 0 || height == 0)
        return;
    UploadTextureElements(texture, kTexDim2D, data, size, format, width, height, 1, mipCount, uploadFlags);
}

// Faces are square, so the one size serves as width and height. The count of 1 is not read for
// this dimension; the six faces follow from the dimension itself.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                       int32_t faceSize, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTextureElements(texture, kTexDimCube, data, size, format, faceSize, faceSize, 1, mipCount, uploadFlags);
}

// The flags are dropped, so a 3D texture is always made in a linear format.
void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                                     int32_t height, int32_t depth, int32_t mipCount, uint32_t)
{
    UploadTextureElements(texture, kTexDim3D, data, size, format, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                          int32_t width, int32_t height, int32_t slices, int32_t mipCount,
                                          uint32_t uploadFlags)
{
    UploadTextureElements(texture, kTexDim2DArray, data, size, format, width, height, slices, mipCount, uploadFlags);
}

// The data holds 6 * cubes faces one after another, each with its mips, so the first face of the
// second cube is element 6.
void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t size, int32_t format,
                                            int32_t faceSize, int32_t cubes, int32_t mipCount, uint32_t uploadFlags)
{
    UploadTextureElements(texture, kTexDimCubeArray, data, size, format, faceSize, faceSize, cubes, mipCount,
                          uploadFlags);
}

// Replaces a rectangle of one level in the first slice. The data holds only the rectangle's own
// rows, packed at its width, not at the width of the level. Compressed formats are turned away
// because their blocks cannot be addressed by single texels; this and other unusable arguments
// return without a message.
void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& rect,
                                            int32_t format)
{
    const MetalTextureRecord* record = FindTexture(texture);
    if (record == nullptr || record->texture == nullptr || data == nullptr || rect.width <= 0 || rect.height <= 0 ||
        rect.x < 0 || rect.y < 0 || mipLevel < 0 || IsCompressedTextureFormat(format))
        return;
    // The rectangle goes in as the whole texture's upload did: a format the kit lacks is
    // converted row by row into the one its texture was made in.
    const UploadFormat upload = UploadFormatOf(format);
    const auto sourceRow = static_cast<uint64_t>(GetRowBytesFromWidthAndFormat(rect.width, format));
    const auto rowBytes = static_cast<uint64_t>(GetRowBytesFromWidthAndFormat(rect.width, upload.uploadFormat));
    std::vector<uint8_t> converted;
    const uint8_t* rows = data;
    // Without a conversion the two pitches are equal, since both are computed from the same
    // format, and the caller's rows are used directly.
    if (upload.pixelFormat != mtl::MTLPixelFormatInvalid && upload.uploadFormat != format)
    {
        converted.resize(rowBytes * static_cast<uint64_t>(rect.height));
        UploadRowConverter converter(format, upload.uploadFormat);
        for (int32_t y = 0; y < rect.height; ++y)
            converter.Convert(data + sourceRow * y, converted.data() + rowBytes * y, rect.width);
        rows = converted.data();
    }
    // A 2D region is a single image, so no image size is needed and 0 is passed.
    record->texture->replaceRegion(mtl::MTLRegionMake2D(static_cast<uint64_t>(rect.x), static_cast<uint64_t>(rect.y),
                                                        static_cast<uint64_t>(rect.width), static_cast<uint64_t>(rect.height)),
                                   static_cast<uint64_t>(mipLevel), 0, rows, rowBytes, 0);
}

void GfxDeviceMetal::GenerateMips(TextureID texture)
{
    const MetalTextureRecord* record = FindTexture(texture);
    // BeginOutsidePass stands last in the test so that a call with nothing to generate does not
    // disturb the current pass. It has to come before the blit encoder, because a Metal command
    // buffer allows only one open encoder at a time.
    if (record == nullptr || record->texture == nullptr || record->texture->mipmapLevelCount() < 2 || !BeginOutsidePass())
        return;
    mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(record->texture);
    blit->endEncoding();
}

// The handle is an MTLTexture pointer carried as an integer. Unlike in an upload there is no
// release after registering, because no reference was created here: the caller's stays the
// caller's.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, uintptr_t nativeHandle, int32_t)
{
    RegisterTexture(texture, reinterpret_cast<mtl::MTLTexture*>(nativeHandle));
}

int32_t GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    // Looked up before the deletion, since afterwards the id could no longer tell whether it had
    // been known.
    const bool known = FindTexture(texture) != nullptr;
    DeleteTexture(texture);
    return known ? 1 : 0;
}

// The pointer is handed out without an added reference, so it is good only as long as something
// else keeps the texture alive. An unknown id gives null.
void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    const MetalTextureRecord* record = FindTexture(texture);
    return record != nullptr ? record->texture : nullptr;
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    const MetalTextureRecord* record = FindTexture(texture);
    // A null name clears the label to an empty string.
    if (record != nullptr && record->texture != nullptr)
        record->texture->setLabel(name != nullptr ? name : "");
}

// --- Resolves ----------------------------------------------------------------------------------

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // A source without a resolve texture leaves the destination untouched. Otherwise no pixels are
    // copied here, only references change hands.
    auto* from = static_cast<RenderSurfaceMetal*>(source);
    auto* to = static_cast<RenderSurfaceMetal*>(destination);
    if (from == nullptr || to == nullptr || from->resolveTexture == nullptr)
        return;
    // The pass resolved already: the destination shares the resolve texture.
    mtl::MTLAssign(to->texture, from->resolveTexture);
    // The record under the destination's id has to follow, or lookups by id would still find the
    // texture the surface held before. An id of 0 means the surface has none.
    if (to->textureID != 0)
        RegisterTexture(to->textureID, from->resolveTexture);
}

// The source handle is ignored: the depth comes from the surface that is active now, so this must
// be called while that surface is still bound.
void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle destination)
{
    auto* depth = static_cast<RenderSurfaceMetal*>(m_Active.depth);
    auto* to = static_cast<RenderSurfaceMetal*>(destination);
    if (depth == nullptr || depth->texture == nullptr || to == nullptr || to->texture == nullptr || !BeginOutsidePass())
        return;
    mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
    // Copies level 0 of slice 0 at the depth surface's recorded size, with each side raised to at
    // least 1 so that the copy is never empty.
    blit->copyFromTexture(depth->texture, 0, 0, mtl::MTLOrigin{},
                          mtl::MTLSize{static_cast<uint64_t>(std::max(1, depth->width)), static_cast<uint64_t>(std::max(1, depth->height)), 1},
                          to->texture, 0, 0, mtl::MTLOrigin{});
    blit->endEncoding();
}

// --- Copies ------------------------------------------------------------------------------------

void GfxDeviceMetal::CopyTextureElements(TextureID sourceID, int32_t sourceElement, int32_t sourceMip,
                                         TextureID destinationID, int32_t destinationElement, int32_t destinationMip,
                                         int32_t elements, int32_t mips, const RectInt* rect, int32_t x, int32_t y)
{
    // After the checks, three ways lead on. Differing formats without a rectangle are drawn by
    // BlitTexture, which converts channels; other differing formats copy through a view of the
    // destination; equal formats copy directly on the blit encoder.
    const MetalTextureRecord* sourceRecord = FindTexture(sourceID);
    const MetalTextureRecord* destinationRecord = FindTexture(destinationID);
    if (sourceRecord == nullptr || destinationRecord == nullptr || sourceRecord->texture == nullptr ||
        destinationRecord->texture == nullptr)
        return;
    mtl::MTLTexture* source = sourceRecord->texture;
    mtl::MTLTexture* destination = destinationRecord->texture;
    // Negative indices are tested first, because the casts below would wrap them. Elements are
    // faces for cubes: copying 3 elements from element 4 of a single cube asks for 7 of 6 and is
    // refused, and nothing is copied at all.
    if (sourceElement < 0 || destinationElement < 0 || sourceMip < 0 || destinationMip < 0 ||
        static_cast<uint64_t>(sourceElement + elements) > ElementsOf(*source) ||
        static_cast<uint64_t>(destinationElement + elements) > ElementsOf(*destination) ||
        static_cast<uint64_t>(sourceMip + mips) > source->mipmapLevelCount() ||
        static_cast<uint64_t>(destinationMip + mips) > destination->mipmapLevelCount())
    {
        ErrorString("Metal: a texture copy names elements or mip levels the textures do not have");
        return;
    }
    // Both views must live until the copies are encoded, which they do as locals of the whole
    // function. With them in place, a copy between RGBA8 and its sRGB twin finds equal formats
    // below and moves raw bytes.
    const LinearCopyView linearSource(source), linearDestination(destination);
    source = linearSource.texture;
    destination = linearDestination.texture;
    // BlitTexture takes no rectangle, so a region copy cannot go this way even when its formats
    // differ.
    if (source->pixelFormat() != destination->pixelFormat() && rect == nullptr && IsBlitDrawable(destination->pixelFormat()))
    {
        // Formats differ: the built-in blit draws each element and level, converting the channels.
        for (int32_t e = 0; e < elements; ++e)
            for (int32_t k = 0; k < mips; ++k)
                BlitTexture(source, sourceElement + e, sourceMip + k, destination, destinationElement + e, destinationMip + k);
        return;
    }
    // Formats the blit cannot draw, or a region copy: the destination seen in the source's format
    // (a view of all its levels and elements), which only pixel formats of one texel size allow.
    mtl::MTLTexture* view = nullptr;
    if (source->pixelFormat() != destination->pixelFormat())
    {
        // The view only relabels the destination's storage. Bytes arrive unchanged, with no
        // conversion or reordering of channels, in contrast to the drawn path above.
        view = destination->newTextureViewWithPixelFormat(source->pixelFormat(), destination->textureType(),
                                                          mtl::NSRange{0, destination->mipmapLevelCount()},
                                                          mtl::NSRange{0, ElementsOf(*destination)});
        if (view == nullptr)
        {
            ErrorString("Metal: a texture copy between formats of different texel sizes was refused");
            return;
        }
        destination = view;
    }
    if (!BeginOutsidePass())
    {
        // This early way out has to release the view as well, as nothing else owns it.
        mtl::MTLRelease(view);
        return;
    }
    mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
    for (int32_t e = 0; e < elements; ++e)
        for (int32_t k = 0; k < mips; ++k)
        {
            const int32_t level = sourceMip + k;
            mtl::MTLOrigin from{0, 0, 0};
            // The whole source level, each side at least 1: a 16x8 texture at level 2 copies 4x2.
            // Depth shrinks likewise, so one command moves a full 3D level.
            mtl::MTLSize size{std::max<uint64_t>(1, source->width() >> level), std::max<uint64_t>(1, source->height() >> level),
                              std::max<uint64_t>(1, source->depth() >> level)};
            mtl::MTLOrigin to{0, 0, 0};
            // A rectangle is given in texels of the chosen level and replaces the full-level size.
            // Negative values become 0 before the cast, which would otherwise turn -1 into an
            // enormous offset.
            if (rect != nullptr)
            {
                from = mtl::MTLOrigin{static_cast<uint64_t>(std::max(0, rect->x)), static_cast<uint64_t>(std::max(0, rect->y)), 0};
                size = mtl::MTLSize{static_cast<uint64_t>(std::max(0, rect->width)), static_cast<uint64_t>(std::max(0, rect->height)), 1};
                to = mtl::MTLOrigin{static_cast<uint64_t>(std::max(0, x)), static_cast<uint64_t>(std::max(0, y)), 0};
            }
            blit->copyFromTexture(source, static_cast<uint64_t>(sourceElement + e), static_cast<uint64_t>(level), from, size,
                                  destination, static_cast<uint64_t>(destinationElement + e),
                                  static_cast<uint64_t>(destinationMip + k), to);
        }
    blit->endEncoding();
    // Released only after the encoder has ended, when every copy that uses the view has been
    // recorded.
    mtl::MTLRelease(view);
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    const MetalTextureRecord* record = FindTexture(source);
    if (record == nullptr || record->texture == nullptr)
        return;
    // The counts come from the source, so a destination with fewer elements or levels fails the
    // range check and gets nothing, not a partial copy.
    CopyTextureElements(source, 0, 0, destination, 0, 0, static_cast<int32_t>(ElementsOf(*record->texture)),
                        static_cast<int32_t>(record->texture->mipmapLevelCount()), nullptr, 0, 0);
}

// Copies one level of one element. In a cube array the element counts faces across cubes: face 2
// of the second cube is 6 + 2 = 8.
void GfxDeviceMetal::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                                       int32_t destinationElement, int32_t destinationMip)
{
    CopyTextureElements(source, sourceElement, sourceMip, destination, destinationElement, destinationMip, 1, 1, nullptr,
                        0, 0);
}

void GfxDeviceMetal::CopyTextureRegionEx(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                         const RectInt& sourceRect, TextureID destination, int32_t destinationElement,
                                         int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    // Passing a rectangle rules out the drawn path, so between differing formats this copies raw
    // bytes through a view, or is refused when the texel sizes differ.
    CopyTextureElements(source, sourceElement, sourceMip, destination, destinationElement, destinationMip, 1, 1,
                        &sourceRect, destinationX, destinationY);
}

// --- Read-backs --------------------------------------------------------------------------------

bool GfxDeviceMetal::ReadSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                 std::vector<uint8_t>& pixels, ImageReference& image)
{
    auto* metal = static_cast<RenderSurfaceMetal*>(surface);
    // A surface with a resolve texture is read from that one, since its samples are already
    // combined there into single pixels the CPU can fetch.
    mtl::MTLTexture* texture = metal == nullptr ? nullptr : (metal->resolveTexture != nullptr ? metal->resolveTexture : metal->texture);
    // The sums are made in 64 bits, so a large x plus a large width cannot overflow and slip under
    // the limit.
    if (texture == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        static_cast<uint64_t>(x) + static_cast<uint64_t>(width) > texture->width() ||
        static_cast<uint64_t>(y) + static_cast<uint64_t>(height) > texture->height())
    {
        ErrorString("Metal: a read-back rectangle lies outside its surface");
        return false;
    }
    // What was drawn stays for the rest of the frame.
    surface->loadAction = kLoadActionLoad;
    // getBytes reads memory on the CPU at once, so the drawing must be submitted first, and Metal
    // does not accept a command buffer with an encoder still open. A new command buffer is then
    // set up for whatever is encoded next.
    EndRenderPass();
    EndComputeEncoder();
    SubmitCommandBuffer(true);
    EnsureCommandBuffer();
    // y counts from the bottom while Metal's rows count from the top: in a texture 100 high, y 10
    // with height 20 starts at row 70. When the projection is inverted, y is used as it stands.
    const int32_t top = m_InvertProjectionMatrix ? y : static_cast<int32_t>(texture->height()) - y - height;
    image.format = ImageFormatOf(texture->pixelFormat());
    image.width = width;
    image.height = height;
    image.rowBytes = GetRowBytesFromWidthAndFormat(width, image.format);
    // image.data points into the caller's vector, so the image is usable only while that vector
    // lives and is not resized.
    pixels.resize(static_cast<size_t>(image.rowBytes) * static_cast<size_t>(height));
    image.data = pixels.data();
    // Rows arrive in the texture's own order, top row first. Callers that need the other order
    // flip them afterwards.
    return texture->getBytes(pixels.data(), static_cast<uint64_t>(image.rowBytes), 0,
                             mtl::MTLRegionMake2D(static_cast<uint64_t>(x), static_cast<uint64_t>(top),
                                                  static_cast<uint64_t>(width), static_cast<uint64_t>(height)),
                             0, 0);
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    std::vector<uint8_t> pixels;
    ImageReference source;
    // The null test comes first, so a call without a buffer does not force a submit. The back
    // buffer is read whatever surface is active.
    if (rgba32 == nullptr || !ReadSurface(&m_BackBufferColorRecord, x, y, width, height, pixels, source))
        return false;
    // Describes the caller's memory as tightly packed rows, so it must hold width * height * 4
    // bytes: 20000 for 100x50.
    const ImageReference destination{kTexFormatRGBA32, width, height, width * 4, rgba32};
    // Reverses the row order and at the same time goes from the back buffer's format to RGBA32.
    BlitImageFlippedAt(source, destination, 0, 0);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t destinationX, int32_t destinationY)
{
    std::vector<uint8_t> pixels;
    ImageReference source;
    // Reads the first active colour surface, not the back buffer as CaptureScreenshot does. An
    // empty image is turned away before anything is submitted.
    if (image.IsEmpty() || !ReadSurface(m_Active.color[0], x, y, width, height, pixels, source))
        return false;
    BlitImageFlippedAt(source, image, destinationX, destinationY);
    // ReadSurface ended the encoder, and a new Metal encoder starts without the old one's
    // bindings, so remembered state must not be taken as still set.
    InvalidateState();
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    // Opens the active surface's pass before anything is tested; if there is still no encoder
    // after this, the grab is dropped.
    EnsureRenderPass();
    auto* active = static_cast<RenderSurfaceMetal*>(m_Active.color[0]);
    auto* to = static_cast<RenderSurfaceMetal*>(color);
    if (m_RenderEncoder == nullptr || active == nullptr || to == nullptr || to->texture == nullptr)
        return;
    mtl::MTLTexture* source = active->resolveTexture != nullptr ? active->resolveTexture : active->texture;
    // The rectangle must fit the source at its offset, but the destination only by size, because
    // it is written at the destination's origin.
    if (source == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        static_cast<uint64_t>(x) + static_cast<uint64_t>(width) > source->width() ||
        static_cast<uint64_t>(y) + static_cast<uint64_t>(height) > source->height() ||
        static_cast<uint64_t>(width) > to->texture->width() || static_cast<uint64_t>(height) > to->texture->height())
    {
        ErrorString("Metal: a grab rectangle lies outside its surfaces");
        return;
    }
    // The grab interrupts the pass. Loading when it resumes keeps what was drawn so far, so this
    // is set before the pass is ended below.
    active->loadAction = kLoadActionLoad;
    // The comparison is exact: a linear format and its sRGB twin count as different and take the
    // CPU path.
    if (source->pixelFormat() == to->texture->pixelFormat())
    {
        if (!BeginOutsidePass())
            return;
        // Turns the bottom-up y into Metal's top-down row: with a source 480 high, y 0 and height
        // 100 start at row 380.
        const uint64_t top = source->height() - static_cast<uint64_t>(y) - static_cast<uint64_t>(height);
        mtl::MTLBlitCommandEncoder* blit = m_CommandBuffer->blitCommandEncoder();
        blit->copyFromTexture(source, 0, 0, mtl::MTLOrigin{static_cast<uint64_t>(x), top, 0},
                              mtl::MTLSize{static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1}, to->texture, 0,
                              0, mtl::MTLOrigin{});
        blit->endEncoding();
    }
    else
    {
        // Another format: read back and converted on the CPU into the destination's format.
        std::vector<uint8_t> pixels;
        ImageReference image;
        // Submits the commands recorded so far and fetches the pixels, so this path is much slower
        // than the copy above.
        if (!ReadSurface(active, x, y, width, height, pixels, image))
            return;
        const int32_t format = ImageFormatOf(to->texture->pixelFormat());
        const int32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
        std::vector<uint8_t> converted(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
        const ImageReference target{format, width, height, rowBytes, converted.data()};
        // Converts without flipping, unlike the screenshot: the rows go back into a texture and
        // must keep the order they were read in, as they do in the GPU copy.
        BlitImage(image, target, kBlitCopy);
        // Written by the CPU directly into level 0, so the converted buffer is needed only until
        // this call returns.
        to->texture->replaceRegion(mtl::MTLRegionMake2D(0, 0, static_cast<uint64_t>(width), static_cast<uint64_t>(height)),
                                   0, 0, converted.data(), static_cast<uint64_t>(rowBytes), 0);
    }
    // Both paths ended the render encoder, so cached state has to be set again on the next one.
    InvalidateState();
}
