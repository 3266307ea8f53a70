/*
 * Turns compressed texture levels into RGBA rows on the CPU, choosing the PVRTC, ETC or ASTC
 * decoder by the format number. DecompressNativeTextureFormat is the main way in: it turns away
 * unhandled formats and null pointers, has the source length checked, and then calls one decoder.
 * The ASTC path uses a shared table of codec contexts, built on demand and locked during a decode,
 * and a scratch image that is then copied to the caller's stride. The remaining helpers derive
 * block sizes and print console messages.
 */
#include "Runtime/Image/TextureDecompression.h"

#include <astcenc.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Image/ETCDecoder.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/PVRTCDecoder.h"

namespace
{
// Square footprints in format order, indexed by (format - 48) % 6: formats 50 and 56 both give
// index 2, a 6 x 6 block. The same index picks the entry of g_ASTCContexts, so both arrays need
// the same length.
const int32_t kASTCSides[6] = {4, 5, 6, 8, 10, 12};

// One decompress-only codec context per block size, made on first use under the set-up lock and
// then used under its own lock.
struct ASTCContext
{
    Mutex lock;
    astcenc_context* context = nullptr;
    // Says that set-up was tried, not that it worked: after a failure this is true and context
    // stays null.
    bool done = false;
};
ASTCContext g_ASTCContexts[6];
Mutex g_ASTCSetupLock;

astcenc_context* GetASTCContext(int32_t index)
{
    ASTCContext& slot = g_ASTCContexts[index];
    // The acquire load pairs with the release store below: a thread that sees done also sees the
    // context pointer written before it, without taking the set-up lock.
    if (__atomic_load_n(&slot.done, __ATOMIC_ACQUIRE))
        return slot.context;
    Mutex::AutoLock lock(g_ASTCSetupLock);
    // Tested again under the lock, because another thread may have finished the set-up while this
    // one waited.
    if (!slot.done)
    {
        astcenc_config config;
        const uint32_t side = static_cast<uint32_t>(kASTCSides[index]);
        astcenc_context* context = nullptr;
        if (astcenc_config_init(ASTCENC_PRF_LDR, side, side, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                                &config) != ASTCENC_SUCCESS ||
            astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        {
            // The failure is kept as a null context with done set, so later calls return null at
            // once and neither retry nor print again.
            ASTCErrorHandler(__FILE__, __LINE__);
            context = nullptr;
        }
        slot.context = context;
        __atomic_store_n(&slot.done, true, __ATOMIC_RELEASE);
    }
    return slot.context;
}

// Bytes the decoder of the format reads for a level: whole blocks of ETC and ASTC (the stored
// size rule counts ETC levels by texels, which is short for sides that are not multiples of 4),
// and PVRTC's grid of at least 2 x 2 blocks.
uint64_t DecodedSourceBytes(int32_t format, int32_t width, int32_t height)
{
    // PVRTC blocks take 8 bytes and cover 8 x 4 texels in formats 30 and 31, 4 x 4 in 32 and 33. A
    // 16 x 16 level of format 30 needs 2 * 4 * 8 = 64 bytes; an 8 x 8 one is raised from one
    // column to two and needs 2 * 2 * 8 = 32.
    if (format >= 30 && format <= 33)
    {
        const int32_t blockWidth = format <= 31 ? 8 : 4;
        return static_cast<uint64_t>(std::max(width / blockWidth, 2)) * static_cast<uint64_t>(std::max(height / 4, 2)) * 8;
    }
    // Partial blocks at the right and bottom edges count as whole ones. A 10 x 10 level of format
    // 34 has 3 x 3 blocks of 8 bytes, 72 in all; in format 50 it has 2 x 2 blocks of 16 bytes, 64
    // in all.
    const int64_t side = format >= 48 ? kASTCSides[(format - 48) % 6] : 4;
    const int64_t blockBytes = format == 34 || format == 45 || format == 46 ? 8 : 16;
    return static_cast<uint64_t>((width + side - 1) / side) * static_cast<uint64_t>((height + side - 1) / side) *
           static_cast<uint64_t>(blockBytes);
}

bool CheckSourceSize(int32_t format, int32_t width, int32_t height, size_t sourceSize)
{
    // Must come before the size arithmetic, where a negative side would turn into a huge unsigned
    // count.
    if (width < 1 || height < 1)
        return false;
    // Takes the larger of what the decoder reads and what the stored size rule gives, so the
    // source has to satisfy both.
    const uint64_t needed = std::max<uint64_t>(DecodedSourceBytes(format, width, height),
                                               static_cast<uint64_t>(ComputeImageSize(width, height, format)));
    if (needed > sourceSize)
    {
        char text[192];
        snprintf(text, sizeof(text),
                 "Compressed texture data is too short: %d x %d of format %d needs %" PRIu64 " bytes, %zu given",
                 width, height, format, needed, sourceSize);
        ErrorString(text);
        return false;
    }
    return true;
}
}  // namespace

int32_t GetCompressedBlockSide(int32_t format)
{
    return format >= 48 && format <= 59 ? kASTCSides[(format - 48) % 6] : 4;
}

// Prints and returns without stopping anything, so the caller still has to take its own failure
// path.
void ASTCErrorHandler(const char* file, int32_t line)
{
    PrintConsole("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

bool DecompressASTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height, int32_t destinationWidth,
                    int32_t destinationHeight, uint8_t* destination, int32_t blockWidth, int32_t blockHeight)
{
    if (source == nullptr || destination == nullptr || width < 1 || height < 1 || blockWidth != blockHeight)
        return false;
    // The codec contexts exist for the six listed sides alone. The distance of the match from the
    // start of the table becomes the context index.
    const int32_t* side = std::find(kASTCSides, kASTCSides + 6, blockWidth);
    if (side == kASTCSides + 6)
        return false;
    const uint64_t blocks = static_cast<uint64_t>((width + blockWidth - 1) / blockWidth) *
                            static_cast<uint64_t>((height + blockHeight - 1) / blockHeight);
    // Repeated here because this function can also be called directly, without CheckSourceSize
    // having run.
    if (sourceSize < blocks * 16)
        return false;
    ASTCContext& slot = g_ASTCContexts[side - kASTCSides];
    astcenc_context* context = GetASTCContext(static_cast<int32_t>(side - kASTCSides));
    if (context == nullptr)
        return false;

    // The codec writes rows of exactly width texels and takes no stride, so the level is decoded
    // whole into scratch memory and then copied row by row.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    uint8_t* scratch = static_cast<uint8_t*>(VEXRA_MALLOC_NULL(MemLabel::TempAlloc, rowBytes * static_cast<size_t>(height), 16));
    if (scratch == nullptr)
        return false;
    void* slices[1] = {scratch};
    astcenc_image image{static_cast<unsigned int>(width), static_cast<unsigned int>(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error result;
    {
        // The context was allocated for one thread, so decodes of the same block size take turns
        // here while other sizes run in parallel. The reset stays under the lock, so the next
        // holder finds the context ready for a new image.
        Mutex::AutoLock lock(slot.lock);
        result = astcenc_decompress_image(context, source, static_cast<size_t>(blocks * 16), &image, &swizzle, 0);
        astcenc_decompress_reset(context);
    }
    if (result != ASTCENC_SUCCESS)
    {
        ASTCErrorHandler(__FILE__, __LINE__);
        VEXRA_FREE(MemLabel::TempAlloc, scratch);
        return false;
    }
    // Rows of the level into the destination's stride; a narrower destination takes what fits.
    const size_t copyBytes = static_cast<size_t>(std::min(width, destinationWidth)) * 4;
    // With a level 10 texels wide and a destination of 8, each row copies 32 of its 40 bytes. In a
    // larger destination, the texels beyond the level are left untouched.
    const int32_t rows = std::min(height, destinationHeight);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * static_cast<size_t>(destinationWidth) * 4,
                    scratch + static_cast<size_t>(y) * rowBytes, copyBytes);
    VEXRA_FREE(MemLabel::TempAlloc, scratch);
    return true;
}

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceSize, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination)
{
    const bool handled = (format >= 30 && format <= 34) || (format >= 45 && format <= 59);
    if (!handled || source == nullptr || destination == nullptr || destinationWidth < 1 || destinationHeight < 1)
        return false;
    // This has to precede the switch: the ETC decoders below are given no source length and could
    // not notice a short stream themselves.
    if (!CheckSourceSize(format, width, height, sourceSize))
        return false;
    switch (format)
    {
        case 30: case 31:
            return DecodePVRTC(source, sourceSize, width, height, true, destination, destinationWidth, destinationHeight);
        case 32: case 33:
            return DecodePVRTC(source, sourceSize, width, height, false, destination, destinationWidth, destinationHeight);
        case 34: case 45:
            DecodeETC2RGBImage(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        case 46:
            DecodeETC2RGBA1Image(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        case 47:
            DecodeETC2RGBA8Image(destination, source, width, height, destinationWidth, destinationHeight);
            return true;
        // Just 48 to 59 can arrive here, since the handled test has already turned away the other
        // numbers without a case.
        default:
        {
            const int32_t side = GetCompressedBlockSide(format);
            return DecompressASTC(source, sourceSize, width, height, destinationWidth, destinationHeight, destination,
                                  side, side);
        }
    }
}

bool DecompressTextureBlocks(int32_t format, int32_t destinationFormat, int32_t width, int32_t height,
                             const uint8_t* source, size_t sourceSize, int32_t destinationWidth,
                             int32_t destinationHeight, uint8_t* destination)
{
    if (destinationFormat != kTexFormatRGBA32)
        return false;
    return DecompressNativeTextureFormat(format, width, height, source, sourceSize, destinationWidth,
                                         destinationHeight, destination);
}

void PrintDecompressionWarning(int32_t format)
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if (format >= 45 && format <= 47)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    if (family != nullptr)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}
