// LZMA decoding over liblzma's raw LZMA1 filter. LZMA data here begins with the 5 property
// bytes (properties byte and little-endian dictionary size) followed directly by the coded data;
// the stream need not carry an end mark.
#include <cstring>
#include <lzma.h>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"

namespace
{
// Size of the header that both decoding paths take off the front of the input before liblzma sees
// the rest.
constexpr size_t kPropertiesSize = 5;

void* LzmaAlloc(void*, size_t count, size_t size)
{
    // Refuses a product that would wrap: with a 64-bit size_t, 2^60 items of 16 bytes come to
    // 2^64, which wraps to 0 and would yield a block far too small.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return VEXRA_MALLOC_NULL(MemLabel::File, count * size, 16);
}

void LzmaFree(void*, void* block)
{
    if (block != nullptr)
        VEXRA_FREE(MemLabel::File, block);
}

// Serves both the decoder and the filter options, so the options decoded in SetUpDecoder are
// released through the same pair of functions.
const lzma_allocator g_Allocator = {&LzmaAlloc, &LzmaFree, nullptr};

struct LzmaStreamState
{
    lzma_stream stream;
    bool setUp;
};

// A raw LZMA1 decoder from the 5 property bytes.
bool SetUpDecoder(lzma_stream& stream, const uint8_t* properties)
{
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    // Ends the filter chain; liblzma reads entries until it meets this id.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], &g_Allocator, properties, kPropertiesSize) != LZMA_OK)
        return false;
    // The initialiser also clears the allocator field, so the allocator is set after it.
    stream = LZMA_STREAM_INIT;
    stream.allocator = &g_Allocator;
    const lzma_ret result = lzma_raw_decoder(&stream, filters);
    // The decoder keeps no pointer to the options once it is set up, so they are freed whether or
    // not that worked.
    g_Allocator.free(nullptr, filters[0].options);
    return result == LZMA_OK;
}

class LzmaDecompressor : public IDecompressor
{
public:
    int GetCompressionType() const override { return kCompressionLzma; }

    // Decodes in one go. Both lengths go in as capacities and come out as bytes used and written,
    // the header included: 105 source bytes read to the end give 100 + 5. On failure they stay as
    // they were.
    bool Decompress(const void* source, size_t* sourceLength, void* target, size_t* targetLength) override
    {
        if (*sourceLength < kPropertiesSize)
            return false;
        lzma_stream stream;
        if (!SetUpDecoder(stream, static_cast<const uint8_t*>(source)))
            return false;
        stream.next_in = static_cast<const uint8_t*>(source) + kPropertiesSize;
        stream.avail_in = *sourceLength - kPropertiesSize;
        stream.next_out = static_cast<uint8_t*>(target);
        stream.avail_out = *targetLength;
        lzma_ret result = LZMA_OK;
        // Without an end mark the decoder still says LZMA_OK when the target is full, so running
        // out of either buffer also ends the loop and counts as success.
        while (result == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0)
            result = lzma_code(&stream, LZMA_RUN);
        const bool ok = result == LZMA_OK || result == LZMA_STREAM_END;
        if (ok)
        {
            *sourceLength = stream.total_in + kPropertiesSize;
            *targetLength = stream.total_out;
        }
        lzma_end(&stream);
        return ok;
    }

    // Makes a new state, or resets the one passed in so that it can serve another stream. The
    // decoder itself waits for the first DecompressStream, since its properties arrive with the
    // data.
    bool CreateStreamState(void** state) override
    {
        LzmaStreamState* current = static_cast<LzmaStreamState*>(*state);
        if (current == nullptr)
        {
            current = static_cast<LzmaStreamState*>(VEXRA_MALLOC(MemLabel::File, sizeof(LzmaStreamState)));
            // The block is raw memory and no constructor runs, so both fields are set by hand.
            current->stream = LZMA_STREAM_INIT;
            current->setUp = false;
            *state = current;
        }
        else if (current->setUp)
        {
            lzma_end(&current->stream);
            current->stream = LZMA_STREAM_INIT;
            current->setUp = false;
        }
        return true;
    }

    void ReleaseStreamState(void* state) override
    {
        LzmaStreamState* current = static_cast<LzmaStreamState*>(state);
        if (current == nullptr)
            return;
        if (current->setUp)
            lzma_end(&current->stream);
        VEXRA_FREE(MemLabel::File, current);
    }

    // Decodes as much as the two buffers allow and reports the amounts used. The first call must
    // bring all 5 property bytes at once. Input that was not consumed has to be offered again in
    // the next call.
    bool DecompressStream(void* state, const void* source, size_t* sourceLength, void* target, size_t* targetLength,
                          bool) override
    {
        LzmaStreamState* current = static_cast<LzmaStreamState*>(state);
        if (current == nullptr)
            return false;
        const uint8_t* in = static_cast<const uint8_t*>(source);
        size_t consumed = 0;
        if (!current->setUp)
        {
            if (*sourceLength < kPropertiesSize || !SetUpDecoder(current->stream, in))
                return false;
            current->setUp = true;
            consumed = kPropertiesSize;
        }
        lzma_stream& stream = current->stream;
        stream.next_in = in + consumed;
        stream.avail_in = *sourceLength - consumed;
        stream.next_out = static_cast<uint8_t*>(target);
        stream.avail_out = *targetLength;
        while (stream.avail_out > 0)
        {
            const lzma_ret result = lzma_code(&stream, LZMA_RUN);
            if (result == LZMA_STREAM_END)
                break;
            if (result == LZMA_BUF_ERROR)
                break;   // no progress possible with what was given
            if (result != LZMA_OK)
                return false;
            if (stream.avail_in == 0)
                break;   // needs more input
        }
        // The right side still uses the old value: with 5 header bytes taken and 900 of the
        // following bytes decoded, it adds 900 and gives 905.
        consumed += static_cast<size_t>(stream.next_in - (in + consumed));
        *sourceLength = consumed;
        *targetLength = static_cast<size_t>(stream.next_out - static_cast<uint8_t*>(target));
        return true;
    }
};
}  // namespace

IDecompressor* CreateLzmaDecompressor(MemoryLabel label)
{
    return VEXRA_NEW(LzmaDecompressor, label)();
}
