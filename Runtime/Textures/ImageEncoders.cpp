// The JPEG encoder over libjpeg-turbo and the EXR encoder over tinyexr (ImageDecoder.h declares
// them beside the PNG encoder).
#include <setjmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <tinyexr.h>

#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/PixelAccess.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Textures/ImageDecoder.h"

// ---- JPEG ---------------------------------------------------------------------------------------

namespace
{
// The output grows by this many bytes whenever libjpeg runs out of room. The destination callbacks
// work out the encoded size from it, so they must all use the same value.
constexpr size_t kJpegOutputChunk = 16384;

struct JpegWriteError
{
    // Must stay the first member: libjpeg hands back only a pointer to manager, and
    // JpegWriteErrorExit casts that to the whole struct to reach jump.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

struct JpegDestination
{
    // Must stay first as well, because the callbacks cast info->dest to JpegDestination.
    jpeg_destination_mgr manager;
    dynamic_array<uint8_t>* out;
    size_t used;   // bytes of out holding encoded data
};

// libjpeg requires that error_exit does not return to it, so control leaves by longjmp to the
// setjmp in WriteJPEG.
void JpegWriteErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegWriteError*>(info->err)->jump, 1);
}

// Replaces libjpeg's default, which prints its messages to stderr.
void JpegWriteMessageNothing(j_common_ptr)
{
}

// Gives the library the next chunk of out to fill, behind what it has written.
void NextJpegChunk(JpegDestination& destination)
{
    dynamic_array<uint8_t>& out = *destination.out;
    const size_t wanted = destination.used + kJpegOutputChunk;
    // Capacity grows by half or to the wanted size, whichever is more, so a large image is not
    // moved for each chunk. With a full capacity of 49152, wanted is 65536 and 73728 bytes are
    // reserved.
    if (out.capacity() < wanted)
        out.reserve(wanted > out.capacity() * 3 / 2 ? wanted : out.capacity() * 3 / 2);
    out.resize_uninitialized(wanted);
    // Set again after each resize, since growth can move the array and the library would go on
    // writing to the old memory.
    destination.manager.next_output_byte = out.data() + destination.used;
    destination.manager.free_in_buffer = kJpegOutputChunk;
}

// Called by the library from jpeg_start_compress, before it writes the first byte.
void StartJpegDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->used = 0;
    NextJpegChunk(*destination);
}

boolean EmptyJpegDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // The library asks only when the whole chunk is full.
    destination->used += kJpegOutputChunk;
    NextJpegChunk(*destination);
    // TRUE tells the library to go on; FALSE would suspend the compression, and WriteJPEG has no
    // code to resume it.
    return TRUE;
}

void TermJpegDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // The last chunk is usually only partly filled. After one full chunk and with 6384 bytes still
    // free, used becomes 16384 + 10000 = 26384, and out is cut to that length.
    destination->used += kJpegOutputChunk - destination->manager.free_in_buffer;
    destination->out->resize_uninitialized(destination->used);
}

// An RGB24 image; rows written from its last to its first. Nothing with a destructor is live
// between the jump point and the end.
bool WriteJPEG(const ImageReference& image, int32_t quality, dynamic_array<uint8_t>& out)
{
    jpeg_compress_struct info;
    JpegWriteError error;
    JpegDestination destination;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors. jpeg_std_error fills in the defaults, so the two overrides come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegWriteErrorExit;
    error.manager.output_message = &JpegWriteMessageNothing;
    bool created = false;
    if (setjmp(error.jump))
    {
        if (created)
            jpeg_destroy_compress(&info);
        out.clear();
        return false;
    }
    jpeg_create_compress(&info);
    created = true;
    destination.manager.init_destination = &StartJpegDestination;
    destination.manager.empty_output_buffer = &EmptyJpegDestination;
    destination.manager.term_destination = &TermJpegDestination;
    destination.out = &out;
    destination.used = 0;
    // Set after jpeg_create_compress, which clears the struct except for a few fields such as err.
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space, so that must be set first. It also sets a default quality, which is
    // why jpeg_set_quality follows it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int32_t y = image.height - 1; y >= 0; --y)
    {
        JSAMPROW row = image.GetRow(y);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
}  // namespace

bool EncodeImageToJPG(const ImageReference& view, int32_t quality, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (view.IsEmpty() || !IsPlainPixelFormat(view.format))
        return false;
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    if (view.format == kTexFormatRGB24)
        return WriteJPEG(view, quality, out) && !out.empty();
    // Lives in this frame and not in WriteJPEG, so an error jump there does not skip its
    // destructor.
    PixelBuffer converted;
    converted.Reshape(view.width, view.height, kTexFormatRGB24, true);
    if (converted.IsEmpty())
        return false;
    BlitImage(view, converted, kBlitCopy);
    return WriteJPEG(converted, quality, out) && !out.empty();
}

// ---- EXR ----------------------------------------------------------------------------------------

bool EncodeImageToEXR(const ImageReference& view, int32_t flags, dynamic_array<uint8_t>& out)
{
    out.clear();
    if (view.IsEmpty() || !IsPlainPixelFormat(view.format))
        return false;
    // Channels in the file's (alphabetical) order; planes of floats, the file's first row being
    // the image's last.
    const bool alpha = HasAlphaTextureFormat(view.format);
    const int32_t channelCount = alpha ? 4 : 3;
    static constexpr const char* kNames[4] = {"A", "B", "G", "R"};
    // Start in kNames and in values: without alpha, channel 0 is entry 1, "B", and the "A" entry
    // is passed over.
    const int32_t first = alpha ? 0 : 1;
    const size_t pixels = static_cast<size_t>(view.width) * static_cast<size_t>(view.height);
    dynamic_array<float> planes(MemLabel::TempAlloc);
    // One whole plane after another: a 4 x 2 image without alpha takes 24 floats, and its R plane
    // (c = 2) starts at 16. The loop below writes each of them, so they need no initial value.
    planes.resize_uninitialized(pixels * channelCount);
    const int32_t bytesPerPixel = GetImageBytesPerPixel(view.format);
    for (int32_t y = 0; y < view.height; ++y)
    {
        const uint8_t* row = view.GetRow(view.height - 1 - y);
        for (int32_t x = 0; x < view.width; ++x)
        {
            const ColorRGBAf color = UnpackPixelToColor(row + static_cast<size_t>(x) * bytesPerPixel, view.format);
            const float values[4] = {color.a, color.b, color.g, color.r};
            const size_t index = static_cast<size_t>(y) * view.width + x;
            for (int32_t c = 0; c < channelCount; ++c)
                planes[c * pixels + index] = values[first + c];
        }
    }
    EXRChannelInfo channels[4] = {};
    int pixelTypes[4];
    int requestedTypes[4];
    float* planePointers[4];
    for (int32_t c = 0; c < channelCount; ++c)
    {
        // Copies at most one byte less than the array holds; the zero-filled channels supply the
        // terminator.
        std::strncpy(channels[c].name, kNames[first + c], sizeof(channels[c].name) - 1);
        pixelTypes[c] = TINYEXR_PIXELTYPE_FLOAT;
        // The planes stay 32-bit floats in memory; tinyexr converts them to 16-bit halves while
        // saving unless full floats are asked for.
        requestedTypes[c] = (flags & kEncodeEXRFloat32) != 0 ? TINYEXR_PIXELTYPE_FLOAT : TINYEXR_PIXELTYPE_HALF;
        planePointers[c] = planes.data() + c * pixels;
    }
    EXRHeader header;
    InitEXRHeader(&header);
    header.num_channels = channelCount;
    // The header and the image point at this function's local arrays, so they must not be passed
    // to tinyexr's Free functions, which would call free on them.
    header.channels = channels;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requestedTypes;
    // With several compression flags set, ZIP wins over RLE and RLE over PIZ.
    header.compression_type = (flags & kEncodeEXRZip) != 0   ? TINYEXR_COMPRESSIONTYPE_ZIP
                              : (flags & kEncodeEXRRle) != 0 ? TINYEXR_COMPRESSIONTYPE_RLE
                              : (flags & kEncodeEXRPiz) != 0 ? TINYEXR_COMPRESSIONTYPE_PIZ
                                                             : TINYEXR_COMPRESSIONTYPE_NONE;
    EXRImage image;
    InitEXRImage(&image);
    image.num_channels = channelCount;
    image.width = view.width;
    image.height = view.height;
    // tinyexr takes planes of any pixel type as byte pointers and goes by pixel_types to read
    // them.
    image.images = reinterpret_cast<unsigned char**>(planePointers);
    unsigned char* memory = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&image, &header, &memory, &error);
    if (error != nullptr)
        FreeEXRErrorMessage(error);
    if (size == 0 || memory == nullptr)
    {
        std::free(memory);
        return false;
    }
    out.resize_uninitialized(size);
    std::memcpy(out.data(), memory, size);
    // tinyexr allocates the result with malloc, so it is copied to out and released with free.
    std::free(memory);
    return true;
}
