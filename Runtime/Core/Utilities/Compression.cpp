/*
 * Wraps liblz4 and liblzma behind the codec interfaces, and the two factories at the end choose
 * the class from the stored type number. LZ4 works on one whole block per call. LZMA first decodes
 * its property bytes in BeginLzma, which both the one-shot and the streaming path use, then runs
 * the raw decoder over the rest. A stream needs BeginStreaming, then repeated DecompressStreaming
 * calls on the same DecompressionStream, then EndStreaming to release the decoder state it holds.
 */
#include "Runtime/Core/Utilities/Compression.h"

#include <lz4.h>
#include <lzma.h>
#include <cstdlib>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// The LZ4 functions take int sizes; this bound lets the casts below keep their value.
constexpr size_t kMaxLz4Size = 0x7FFFFFFE;
}

size_t Lz4Compressor::GetMaxCompressedSize(size_t n) const
{
    if (n > static_cast<size_t>(LZ4_MAX_INPUT_SIZE))
        return 0;
    // Worst case for data that does not compress: 1000 bytes give 1000 + 3 + 16 = 1019.
    return n + n / 255 + 16;
}

bool Lz4Compressor::Compress(const void* src, size_t srcSize, void* dst, size_t* dstSize)
{
    if (srcSize > kMaxLz4Size || *dstSize > kMaxLz4Size)
        return false;
    const int written = LZ4_compress_default(static_cast<const char*>(src), static_cast<char*>(dst),
                                             static_cast<int>(srcSize), static_cast<int>(*dstSize));
    // LZ4 answers 0 when the result does not fit the destination; *dstSize then still holds the
    // capacity.
    if (written <= 0)
        return false;
    *dstSize = static_cast<size_t>(written);
    return true;
}

bool Lz4Decompressor::Decompress(const void* src, size_t* srcSize, void* dst, size_t* dstSize)
{
    if (*srcSize > kMaxLz4Size || *dstSize > kMaxLz4Size)
        return false;
    // The safe decoder never reads past the source nor writes past the capacity.
    const int written = LZ4_decompress_safe(static_cast<const char*>(src), static_cast<char*>(dst),
                                            static_cast<int>(*srcSize), static_cast<int>(*dstSize));
    // Negative means malformed data or too little room. A block that decodes to 0 bytes is refused
    // as well, unlike an empty LZMA stream.
    if (written <= 0)
        return false;
    *dstSize = static_cast<size_t>(written);
    return true;
}

namespace
{
// Sets up a raw LZMA1 decoder from the 5 property bytes.
bool BeginLzma(lzma_stream& stream, const uint8_t* properties)
{
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    // liblzma reads the filter chain up to this terminating id, so the second entry is required.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], nullptr, properties, LzmaDecompressor::kPropertiesSize) != LZMA_OK)
        return false;
    const lzma_ret ret = lzma_raw_decoder(&stream, filters);
    // Freed whether or not the decoder started, because the options are needed only during its
    // setup.
    free(filters[0].options);  // liblzma allocates the options with malloc
    return ret == LZMA_OK;
}

// The decoder kept between streaming calls; started records that the property bytes have been
// taken, so later chunks go to the decoder whole.
struct LzmaStreamState
{
    lzma_stream stream;
    bool started;
};
}

bool LzmaDecompressor::Decompress(const void* src, size_t* srcSize, void* dst, size_t* dstSize)
{
    if (*srcSize < kPropertiesSize)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    if (!BeginLzma(stream, static_cast<const uint8_t*>(src)))
    {
        lzma_end(&stream);
        return false;
    }
    stream.next_in = static_cast<const uint8_t*>(src) + kPropertiesSize;
    stream.avail_in = *srcSize - kPropertiesSize;
    stream.next_out = static_cast<uint8_t*>(dst);
    stream.avail_out = *dstSize;

    // The stream carries no size of its own: it ends at its end marker or when the destination,
    // sized by the caller to the uncompressed size, is full.
    const lzma_ret ret = lzma_code(&stream, LZMA_RUN);
    // LZMA_OK with room left means the input ran out early: if a 100-byte destination has received
    // only 60 bytes, avail_out is 40 and the call fails.
    const bool ok = (ret == LZMA_OK && stream.avail_out == 0) || ret == LZMA_STREAM_END;
    if (ok)
    {
        *srcSize = static_cast<size_t>(stream.total_in) + kPropertiesSize;
        *dstSize = static_cast<size_t>(stream.total_out);
    }
    lzma_end(&stream);
    // A valid empty stream (its end marker at once) is a success with nothing produced.
    return ok;
}

bool LzmaDecompressor::BeginStreaming(DecompressionStream& s)
{
    // Releases a stream still open in s, so beginning again does not leak it; s.state must
    // therefore be null or come from an earlier begin.
    EndStreaming(s);
    LzmaStreamState* state = VEXRA_NEW(LzmaStreamState, MemLabel::Default)();
    // Gives lzma_end a valid stream even if EndStreaming comes before the first chunk.
    state->stream = LZMA_STREAM_INIT;
    state->started = false;
    s.state = state;
    return true;
}

void LzmaDecompressor::EndStreaming(DecompressionStream& s)
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(s.state);
    if (state == nullptr)
        return;
    lzma_end(&state->stream);
    VEXRA_DELETE(state, MemLabel::Default);
    // Makes a second EndStreaming do nothing and a later DecompressStreaming return false.
    s.state = nullptr;
}

bool LzmaDecompressor::DecompressStreaming(DecompressionStream& s, const void* src, size_t* srcSize, void* dst,
                                           size_t* dstSize, bool* finished)
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(s.state);
    *finished = false;
    if (state == nullptr)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(src);
    size_t available = *srcSize;
    size_t consumed = 0;

    // The first chunk carries the five property bytes whole: a shorter one is refused and
    // nothing of it is consumed, so that the caller can offer it again with more bytes.
    if (!state->started)
    {
        if (available < kPropertiesSize)
        {
            *srcSize = 0;
            *dstSize = 0;
            return false;
        }
        if (!BeginLzma(state->stream, in))
            return false;
        state->started = true;
        in += kPropertiesSize;
        available -= kPropertiesSize;
        // Counted apart because the decoder never sees these bytes: of a 105-byte first chunk it
        // gets 100, and if it leaves 30 the caller is told 5 + 70 = 75.
        consumed = kPropertiesSize;
    }

    state->stream.next_in = in;
    state->stream.avail_in = available;
    state->stream.next_out = static_cast<uint8_t*>(dst);
    state->stream.avail_out = *dstSize;
    const lzma_ret ret = lzma_code(&state->stream, LZMA_RUN);
    // LZMA_BUF_ERROR only says that no progress was possible with this input and room, so it
    // passes as success and the caller can go on with more of either.
    if (ret != LZMA_OK && ret != LZMA_STREAM_END && ret != LZMA_BUF_ERROR)
        return false;
    *srcSize = consumed + (available - state->stream.avail_in);
    *dstSize = *dstSize - state->stream.avail_out;
    *finished = ret == LZMA_STREAM_END;
    return true;
}

ICompressor* CreateCompressor(int32_t type, MemoryLabel label)
{
    // LZ4HC is not accepted here, although CreateDecompressor takes it; it falls through to the
    // error report.
    if (type == kCompressionLz4)
        return VEXRA_NEW(Lz4Compressor, label)();
    if (type == kCompressionNone)
        return nullptr;
    const core::string message = Format("Compressing this format (%d) is not supported on this platform.", type);
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
    return nullptr;
}

IDecompressor* CreateDecompressor(int32_t type, MemoryLabel label)
{
    switch (type)
    {
    case kCompressionLzma: return VEXRA_NEW(LzmaDecompressor, label)();
    case kCompressionLz4:
    // Both LZ4 variants produce the same block format, so one decoder serves them.
    case kCompressionLz4HC: return VEXRA_NEW(Lz4Decompressor, label)();
    case kCompressionNone: return nullptr;
    default: break;
    }
    const core::string message = Format("Decompressing this format (%d) is not supported on this platform.", type);
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
    return nullptr;
}
