/*
 * Turns PNG and JPEG bytes into texture pixels and pixel views into PNG bytes. A decode runs in
 * two stages: Open reads the header and publishes the size, the texture is prepared to that size,
 * then Decode writes rows straight into its memory. The decoder's library state lives in a heap
 * record between the stages, so it can be released after a library error jumps out of either one.
 * The first error text is carried out to the loader, which falls back to the placeholder picture.
 * Encoding converts the view to RGB or RGBA first if needed, then streams it into a growing array.
 */
#include "Runtime/Textures/ImageDecoder.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

// The state must point to the MemorySource itself, which is advanced in place. With 5 bytes
// remaining, a request for 8 copies 5 and returns 5, and the next request returns 0; callers
// recognise the end of the data by the short count.
size_t MemorySource::Read(void* state, uint8_t* buffer, size_t count)
{
    auto* source = static_cast<MemorySource*>(state);
    const size_t n = count < source->remaining ? count : source->remaining;
    // An empty source may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n != 0)
        memcpy(buffer, source->data, n);
    source->data += n;
    source->remaining -= n;
    return n;
}

// The first reason wins: a generic text passed after a library error leaves the library's own
// message in place. The size is zeroed so that a failed decoder reports no usable dimensions.
void ImageDecoder::Fail(const char* reason)
{
    m_Failed = true;
    m_Width = m_Height = 0;
    if (m_Error.empty())
        m_Error = reason;
}

// Records the size only when it is accepted. On refusal it writes the message but does not mark
// the decoder failed, so the caller has to follow up with Fail.
bool ImageDecoder::CheckSize(uint32_t width, uint32_t height)
{
    // The product is taken in 64 bits so that it cannot wrap. The budget is 1 << 26 = 67108864
    // pixels: 8192 x 8192 meets it exactly and passes that test, while 8192 x 8193 does not.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(Texture2D::kMaxTextureSide) ||
        height > static_cast<uint32_t>(Texture2D::kMaxTextureSide) ||
        static_cast<int64_t>(width) * height > kImageDecodePixelBudget)
    {
        m_Error = Format("image size %u x %u is outside the limits (sides 1 to %d, at most %lld pixels)", width, height,
                         Texture2D::kMaxTextureSide, static_cast<long long>(kImageDecodePixelBudget));
        return false;
    }
    m_Width = static_cast<int32_t>(width);
    m_Height = static_cast<int32_t>(height);
    return true;
}

// ---- PNG ----------------------------------------------------------------------------------------

struct PngDecoder::Records
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Row pointer table, owned here rather than by a local in Decode, because a jump out of libpng
    // would lose the local and leak the table.
    png_bytep* rows = nullptr;
};

namespace
{
// Must not return, since libpng requires its error handler to leave by a jump. The error pointer
// is the decoder's m_Error, handed over when the read struct was created.
void KeepPngError(png_structp png, png_const_charp message)
{
    auto* error = static_cast<core::string*>(png_get_error_ptr(png));
    if (error->empty())
        *error = message;
    png_longjmp(png, 1);
}

void IgnorePngWarning(png_structp, png_const_charp)
{
}

}  // namespace

PngDecoder::~PngDecoder()
{
    Destroy();
}

// Can be called at any stage and more than once: each resource is tested first, and m_Records ends
// up null, which also turns a later Decode into a no-op.
void PngDecoder::Destroy()
{
    if (m_Records == nullptr)
        return;
    // Still set only when an error jumped out of the row reading; a completed Decode has already
    // freed the table and cleared the pointer.
    if (m_Records->rows != nullptr)
        VEXRA_FREE(MemLabel::TempAlloc, m_Records->rows);
    if (m_Records->png != nullptr)
        png_destroy_read_struct(&m_Records->png, m_Records->info != nullptr ? &m_Records->info : nullptr, nullptr);
    VEXRA_DELETE(m_Records, MemLabel::TempAlloc);
    m_Records = nullptr;
}

namespace
{
// libpng reads through its own callback; this one forwards to the decoder's source and stops
// the read when the bytes run out.
void ReadPngThroughSource(png_structp png, png_bytep data, png_size_t length)
{
    // The pointer has to be read back as ImageDecoder, the exact type it was registered with. A
    // short read becomes a libpng error, so this function does not return normally in that case.
    auto* decoder = static_cast<ImageDecoder*>(png_get_io_ptr(png));
    if (decoder->ReadSource(data, length) != length)
        png_error(png, "Read Error");
}
}  // namespace

void PngDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Records = VEXRA_NEW(Records, MemLabel::TempAlloc)();
    // libpng compares the version text with its own and returns null if the two are incompatible.
    m_Records->png = png_create_read_struct("1.6.10", &m_Error, &KeepPngError, &IgnorePngWarning);
    if (m_Records->png != nullptr)
        m_Records->info = png_create_info_struct(m_Records->png);
    // info stays null when the read struct itself was not created, so this one test covers both
    // failures.
    if (m_Records->info == nullptr)
    {
        Fail("the PNG reader could not be created");
        Destroy();
        return;
    }
    // Between here and the end nothing with a destructor is live: a library error jumps back.
    if (setjmp(png_jmpbuf(m_Records->png)))
    {
        Fail("PNG error");
        Destroy();
        return;
    }
    // A header larger than a texture may be is refused while it is read, before any row memory.
    png_set_user_limits(m_Records->png, Texture2D::kMaxTextureSide, Texture2D::kMaxTextureSide);
    png_set_chunk_malloc_max(m_Records->png, 8u << 20);
    // Chunks with bad checksums are used without complaint, the header's included.
    png_set_crc_action(m_Records->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    // The cast to the base comes before the conversion to void*, because the callback casts back
    // to ImageDecoder and both ends must agree on the type.
    png_set_read_fn(m_Records->png, static_cast<ImageDecoder*>(this), &ReadPngThroughSource);
    png_read_info(m_Records->png, m_Records->info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(m_Records->png, m_Records->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!CheckSize(width, height))
    {
        // CheckSize has already stored the message, so the empty reason only sets the failed state
        // and clears the size.
        Fail("");
        Destroy();
    }
}

void PngDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Failed || m_Records == nullptr)
        return;
    png_structp png = m_Records->png;
    png_infop info = m_Records->info;
    // The jump point has to be set again here: the one from ReadHeader belongs to a stack frame
    // that has already returned, and jumping to it would be undefined.
    if (setjmp(png_jmpbuf(png)))
    {
        Fail("PNG error");
        Destroy();
        return;
    }
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Reflects the colour type stored in the file, before any of the transformations requested
    // below.
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (format)
    {
        case kTexFormatBGRA32:
            png_set_bgr(png);
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            break;
        // Alpha comes first in this layout. Pixels without alpha get an opaque filler byte in
        // front, while for pixels that carry alpha the swap moves it from last place to first.
        case kTexFormatARGB32:
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
            break;
        case kTexFormatRGBA32:
            if (!hasAlpha)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            break;
        default: png_error(png, "unsupported destination format");
    }
    // This and the following requests bring the file's colour types to 8-bit channels with three
    // colours. A 1-bit grey pixel, for instance, is expanded to one 8-bit grey value, copied to R,
    // G and B, and completed with the 0xFF alpha requested above, making 4 bytes.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double gamma = 0.0;
    // Only files with a gAMA chunk are corrected, for a display exponent of 2.0; without the chunk
    // no gamma correction is requested.
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    // Gives 1 pass for a plain file and 7 for an interlaced one. It must be requested before the
    // info update below.
    const int passes = png_set_interlace_handling(png);
    // Applies the requested transformations to the info record; until then png_get_rowbytes would
    // report the size of the file's untransformed rows.
    png_read_update_info(png, info);
    // The transformed row must fit the destination's row, whatever the file claimed.
    if (png_get_rowbytes(png, info) > static_cast<size_t>(rowBytes) || rowBytes < m_Width * 4)
        png_error(png, "decoded rows do not fit the destination");
    m_Records->rows = static_cast<png_bytep*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; ++i)
    {
        // With a height of 4 and flipping on, file row 0 goes to destination row 3 and file row 3
        // to row 0.
        const size_t row = flipVertically ? height - 1 - i : i;
        m_Records->rows[i] = destination + row * static_cast<size_t>(rowBytes);
    }
    // Each pass of an interlaced file fills in further pixels of the same rows, so the whole table
    // is handed over again each time.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, m_Records->rows, nullptr, height);
    VEXRA_FREE(MemLabel::TempAlloc, m_Records->rows);
    m_Records->rows = nullptr;
    // Reads on to the end of the file, so an error behind the pixel data still fails the decode
    // even though the rows are already written.
    png_read_end(png, nullptr);
}

// ---- JPEG ---------------------------------------------------------------------------------------

namespace
{
constexpr size_t kJpegSourceBufferSize = 65536;

// The manager must stay the first member: the library passes around a pointer to it, and the
// callbacks cast that pointer back to the whole block.
struct JpegErrorBlock
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    core::string* error;
};

// As with the error block, the callbacks cast the library's manager pointer to this struct, so
// manager has to come first.
struct JpegSourceManager
{
    jpeg_source_mgr manager;
    ImageDecoder* decoder;
    // Room for the end-of-image marker a short read appends.
    JOCTET buffer[kJpegSourceBufferSize + 2];
};

// Formats the library's message into the decoder's error string instead of letting it go to
// stderr, keeping only the first one.
void KeepJpegMessage(j_common_ptr info)
{
    auto* block = reinterpret_cast<JpegErrorBlock*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    if (block->error->empty())
        *block->error = text;
}

// libjpeg does not expect this handler to return. The message is stored before the jump, so the
// generic text given to Fail at the landing point does not replace it.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JpegErrorBlock*>(info->err)->jump, 1);
}

// Serves as both the init and the term callback, since the source needs no opening or closing.
void JpegSourceNothing(j_decompress_ptr)
{
}

// Always delivers at least two bytes, even from an exhausted source, and always returns TRUE, so
// the library never sees a suspended read.
boolean FillJpegSource(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegSourceManager*>(info->src);
    size_t count = source->decoder->ReadSource(source->buffer, kJpegSourceBufferSize);
    if (count < kJpegSourceBufferSize)
    {
        // Truncated data ends at an end-of-image marker; the library finishes what it has.
        source->buffer[count++] = 0xFF;
        source->buffer[count++] = JPEG_EOI;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

// Skips across buffer refills. With 65536 bytes buffered, a skip of 100000 consumes them, refills,
// and moves 34464 into the new buffer if it was filled completely. The loop ends even on truncated
// data because each refill supplies at least the two marker bytes.
void SkipJpegSource(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<JpegSourceManager*>(info->src);
    size_t n = static_cast<size_t>(count);
    while (n > source->manager.bytes_in_buffer)
    {
        n -= source->manager.bytes_in_buffer;
        FillJpegSource(info);
    }
    source->manager.next_input_byte += n;
    source->manager.bytes_in_buffer -= n;
}
}  // namespace

struct JpegDecoder::Records
{
    jpeg_decompress_struct info;
    JpegErrorBlock error;
    JpegSourceManager source;
    // Set once the decompressor exists, so that Release does not destroy a struct the library
    // never finished creating.
    bool created;
};

JpegDecoder::~JpegDecoder()
{
    Release();
}

// Safe to repeat, as m_Records is cleared. The library's own allocations must go first, because
// its struct lies inside the block being freed.
void JpegDecoder::Release()
{
    if (m_Records == nullptr)
        return;
    if (m_Records->created)
        jpeg_destroy_decompress(&m_Records->info);
    VEXRA_FREE(MemLabel::TempAlloc, m_Records);
    m_Records = nullptr;
}

void JpegDecoder::ReadHeader()
{
    if (m_Failed)
        return;
    m_Records = static_cast<Records*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(Records)));
    memset(m_Records, 0, sizeof(Records));
    // The error handlers must be in place before the decompressor is created, since creation
    // itself can report an error through them.
    m_Records->info.err = jpeg_std_error(&m_Records->error.manager);
    m_Records->error.manager.error_exit = &JpegErrorExit;
    m_Records->error.manager.output_message = &KeepJpegMessage;
    m_Records->error.error = &m_Error;
    // Between here and the end nothing with a destructor is live: a library error jumps back.
    if (setjmp(m_Records->error.jump))
    {
        Fail("JPEG error");
        Release();
        return;
    }
    // The library checks the version number and the struct size against its own build and raises
    // an error on a mismatch. It also clears the struct apart from the error pointer, so the
    // source is attached only afterwards.
    jpeg_CreateDecompress(&m_Records->info, 62, sizeof(jpeg_decompress_struct));
    m_Records->created = true;
    JpegSourceManager& source = m_Records->source;
    source.decoder = this;
    source.manager.init_source = &JpegSourceNothing;
    source.manager.term_source = &JpegSourceNothing;
    source.manager.fill_input_buffer = &FillJpegSource;
    source.manager.skip_input_data = &SkipJpegSource;
    source.manager.resync_to_restart = &jpeg_resync_to_restart;
    m_Records->info.src = &source.manager;
    // Loads the first block by hand, because the init callback leaves the buffer empty.
    FillJpegSource(&m_Records->info);
    const int result = jpeg_read_header(&m_Records->info, TRUE);
    if (result != JPEG_HEADER_OK)
    {
        Fail("the data holds no JPEG image");
        Release();
        return;
    }
    if (!CheckSize(m_Records->info.image_width, m_Records->info.image_height))
    {
        Fail("");
        Release();
    }
}

void JpegDecoder::Decode(uint8_t* destination, int32_t rowBytes, bool flipVertically, int32_t format)
{
    if (m_Failed || m_Records == nullptr)
        return;
    jpeg_decompress_struct& info = m_Records->info;
    // Replaces the jump point set in ReadHeader, whose stack frame no longer exists.
    if (setjmp(m_Records->error.jump))
    {
        Fail("JPEG error");
        Release();
        return;
    }
    // The output layout has to be chosen after the header was read, which sets the library's
    // default, and before decompression starts. The four-channel layouts get an opaque alpha from
    // libjpeg-turbo.
    switch (format)
    {
        case kTexFormatRGB24: info.out_color_space = JCS_RGB; break;
        case kTexFormatRGBA32: info.out_color_space = JCS_EXT_RGBA; break;
        case kTexFormatARGB32: info.out_color_space = JCS_EXT_ARGB; break;
        case kTexFormatBGR24: info.out_color_space = JCS_EXT_BGR; break;
        case kTexFormatBGRA32: info.out_color_space = JCS_EXT_BGRA; break;
        default:
            Fail("unsupported destination format");
            Release();
            return;
    }
    if (!jpeg_start_decompress(&info))
    {
        Fail("the JPEG decompression did not start");
        Release();
        return;
    }
    // The scaled output must be exactly the header's size and fit the destination's rows.
    if (info.output_width != static_cast<JDIMENSION>(m_Width) || info.output_height != static_cast<JDIMENSION>(m_Height) ||
        static_cast<int64_t>(info.output_width) * info.output_components > rowBytes)
    {
        Fail("decoded rows do not fit the destination");
        Release();
        return;
    }
    // jpeg_read_scanlines advances output_scanline, which both drives the loop and selects the
    // destination row. Leaving early makes jpeg_finish_decompress raise an error, which lands on
    // the setjmp above.
    while (info.output_scanline < info.output_height)
    {
        const size_t k = flipVertically ? info.output_height - 1 - info.output_scanline : info.output_scanline;
        JSAMPROW row = destination + k * static_cast<size_t>(rowBytes);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
    }
    jpeg_finish_decompress(&info);
    // The record is gone after a successful decode, so calling Decode again does nothing; the
    // width and height remain available.
    Release();
}

// ---- The placeholder, loading and encoding ------------------------------------------------------

const uint8_t* GetPlaceholderImagePixels()
{
    // Rows bottom first; R red, . white.
    static const char* const kRows[kPlaceholderImageSide] = {
        "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
    };
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid and must not be freed.
    static const struct Pixels
    {
        uint8_t bytes[kPlaceholderImageSide * kPlaceholderImageSide * 3];
        Pixels()
        {
            for (int32_t y = 0; y < kPlaceholderImageSide; ++y)
                for (int32_t x = 0; x < kPlaceholderImageSide; ++x)
                {
                    // Pixel x = 3, y = 3 starts at byte (3 * 8 + 3) * 3 = 81 and is an R, so it is
                    // stored as 255, 0, 0.
                    uint8_t* pixel = bytes + (y * kPlaceholderImageSide + x) * 3;
                    const bool red = kRows[y][x] == 'R';
                    pixel[0] = 255;
                    pixel[1] = pixel[2] = red ? 0 : 255;
                }
        }
    } kPixels;
    return kPixels.bytes;
}

bool PrepareTextureForDecode(Texture2D& texture, int32_t format, int32_t width, int32_t height, ImageReference& out)
{
    // Read before InitTexture, which is given new flags and would otherwise lose the mipmap
    // setting.
    const bool mips = (texture.GetInitFlags() & Texture2D::kMipmapMask) != 0 || texture.HasMipMap();
    const SharedTextureData* data = texture.GetCPUData();
    if (data == nullptr || data->GetWidth() != width || data->GetHeight() != height || data->GetFormat() != format)
    {
        if (!texture.InitTexture(width, height, format, (mips ? Texture2D::kMipmapMask : 0) | Texture2D::kNoFillMask, 1,
                                 -1, 0))
            return false;
    }
    // The decoder writes straight into this memory, so it must not be shared with another holder.
    // The CPU data is fetched again below instead of reusing the pointer taken before these calls.
    texture.UnshareTextureData();
    if (texture.GetCPUData() == nullptr)
        return false;
    out = texture.GetCPUData()->GetImage(0, 0);
    return !out.IsEmpty();
}

namespace
{
// Opens first because the texture can only be sized once the header is known. On a later pixel
// error the texture has already been re-initialised or partly overwritten, so its former content
// cannot be relied on after false.
bool DecodeIntoTexture(ImageDecoder& decoder, Texture2D& texture, const uint8_t* data, size_t size, int32_t format,
                       core::string& error)
{
    MemorySource source{data, size};
    decoder.Open(&source, &MemorySource::Read);
    ImageReference view;
    if (!decoder.IsFailed() &&
        !PrepareTextureForDecode(texture, format, decoder.GetWidth(), decoder.GetHeight(), view))
    {
        error = "the texture could not take the image";
        return false;
    }
    // Also reached when Open failed: the view is then still empty, but Decode returns at once for
    // a failed decoder and the error is copied below.
    decoder.Decode(view.data, view.rowBytes, true, view.format);
    if (decoder.IsFailed())
        error = decoder.GetError();
    return !decoder.IsFailed();
}
}  // namespace

bool DecodePngIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t format, core::string& error)
{
    PngDecoder decoder;
    return DecodeIntoTexture(decoder, texture, data, size, format, error);
}

bool DecodeJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t format, core::string& error)
{
    JpegDecoder decoder;
    return DecodeIntoTexture(decoder, texture, data, size, format, error);
}

bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int32_t compressRequest,
                          bool markNonReadable)
{
    texture.UnshareTextureData();
    // A block-compressed target receives plain RGBA32 pixels rather than a compressed format
    // whose blocks nothing would fill.
    const bool plainRGBA = compressRequest != 0;
    bool decoded = false;
    core::string error;
    if (data != nullptr && size > 0)
    {
        // The first byte alone picks the decoder, so at most one of the two runs.
        if (data[0] == 0xFF)
            decoded = DecodeJpegIntoTexture(texture, data, size, plainRGBA ? kTexFormatRGBA32 : kTexFormatRGB24, error);
        if (!decoded && data[0] == 0x89)
            decoded = DecodePngIntoTexture(texture, data, size, plainRGBA ? kTexFormatRGBA32 : kTexFormatARGB32, error);
        // A decoder that ran and failed has left its own message, so an empty error here means
        // that neither signature byte matched.
        if (!decoded && error.empty())
            error = "neither PNG nor JPEG data";
    }
    else
        error = "no data";
    if (!decoded)
    {
        WarningStringObject(
            Format("The image data could not be decoded (%s); the placeholder picture was loaded instead.", error.c_str())
                .c_str(),
            texture.GetInstanceID());
        if (!texture.InitTexture(kPlaceholderImageSide, kPlaceholderImageSide, kTexFormatRGB24, 0, 1, -1, 0))
            return false;
        texture.UnshareTextureData();
        // Copies 8 * 8 * 3 = 192 bytes. The rows need no flipping, as the built-in picture is
        // already stored bottom first.
        memcpy(texture.GetCPUData()->GetData(), GetPlaceholderImagePixels(),
               kPlaceholderImageSide * kPlaceholderImageSide * 3);
    }
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
        return false;
    // Decoding and the placeholder write only the top level, so the smaller levels are rebuilt
    // from it before the upload.
    texture.RebuildMipMap();
    texture.Apply(false, markNonReadable);
    return true;
}

namespace
{
// Grows the capacity by half, or to the exact need if that is larger. With 4000 of 4096 bytes
// used, adding 200 reserves 6144, while adding 8192 reserves 12192. This keeps many small writes
// from reallocating each time.
void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t size = out->size();
    if (out->capacity() < size + length)
    {
        const size_t grown = out->capacity() + out->capacity() / 2;
        out->reserve(grown > size + length ? grown : size + length);
    }
    out->resize_uninitialized(size + length);
    memcpy(out->data() + size, data, length);
}

void FlushNothing(png_structp)
{
}

// Expects 8-bit RGB or RGBA rows matching the alpha flag, as it converts nothing itself. After
// false, out may hold part of a stream, so callers must go by the result.
bool WritePNG(const ImageReference& image, bool alpha, dynamic_array<uint8_t>& out)
{
    png_structp png = png_create_write_struct("1.6.10", nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports its errors by jumping back here; nothing with a destructor is live between
    // this point and the end of the encoding.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, &AppendPNGBytes, &FlushNothing);
    // Level 1 is zlib's fastest compression, at the price of larger output.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = image.height - 1; y >= 0; --y)
        png_write_row(png, image.GetRow(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
}  // namespace

bool EncodeImageToPNG(const ImageReference& view, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (view.IsEmpty() || !IsPlainPixelFormat(view.format))
        return false;
    const bool alpha = HasAlphaTextureFormat(view.format);
    const int32_t target = alpha ? kTexFormatRGBA32 : kTexFormatRGB24;
    out.reserve(4096);
    if (view.format == target)
        return WritePNG(view, alpha, out) && !out.empty();
    // Owned here, outside WritePNG, so a libpng error jump inside that function never crosses this
    // buffer's destructor.
    PixelBuffer converted;
    converted.Reshape(view.width, view.height, target, true);
    if (converted.IsEmpty())
        return false;
    BlitImage(view, converted, kBlitCopy);
    return WritePNG(converted, alpha, out) && !out.empty();
}

bool SaveImageAsPNGFile(const ImageReference& view, const core::string& path)
{
    // Encoding completes in memory before the file is touched, so a failed encode writes nothing
    // to the path.
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    if (!EncodeImageToPNG(view, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
