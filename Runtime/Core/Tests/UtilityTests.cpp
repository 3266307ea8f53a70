// Version numbers, the compression front end, index pools and handle tables, video audio
// buffers, the particle collision cache, SHA-1 digest strings, the copy buffer and unique ids.
#include <gtest/gtest.h>

#include <cstring>
#include <lzma.h>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/IndexPool.h"
#include "Runtime/Core/Containers/VersionedHandleTable.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/CopyBuffer.h"
#include "Runtime/Core/Utilities/ParticleCollisionCache.h"
#include "Runtime/Core/Utilities/SHA1Digest.h"
#include "Runtime/Core/Utilities/UniqueIDGenerator.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Core/Utilities/VideoAudioTracks.h"

namespace
{
// Both conversions pass the length along with the pointer, so the text does not have to end at a
// zero byte.
core::string ToCoreString(const std::string& s) { return core::string(s.data(), s.size()); }
std::string ToStdString(const core::string& s) { return std::string(s.data(), s.size()); }

// Compares the five parsed fields. The type is a number: the cases below show 1 for b, 2 for a
// plain release and 4 for x.
void ExpectVersion(const VersionNumber& v, int major, int minor, int patch, int type, int number)
{
    EXPECT_EQ(v.major, major);
    EXPECT_EQ(v.minor, minor);
    EXPECT_EQ(v.patch, patch);
    EXPECT_EQ(v.type, type);
    EXPECT_EQ(v.number, number);
}

// A pattern of 17 values that drifts up by one every 100 bytes: it compresses well but is not
// constant. Byte 100, for example, is 15 * 3 + 1 = 46. The largest size used, 20000, stays below
// 256, so no value wraps.
std::vector<uint8_t> SampleData(size_t n)
{
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>((i % 17) * 3 + (i / 100));
    return data;
}
}

TEST(VersionNumber, ParsesAndCompares)
{
    // Parts that are absent read as 0, and an absent release type reads as 2, a final release.
    ExpectVersion(VersionNumber("3"), 3, 0, 0, 2, 0);
    ExpectVersion(VersionNumber("3.2"), 3, 2, 0, 2, 0);
    ExpectVersion(VersionNumber("2.3.1b4"), 2, 3, 1, 1, 4);
    ExpectVersion(VersionNumber("2.3.1B4"), 2, 3, 1, 1, 4);
    // The digits after x are not kept as the number, unlike those after b.
    ExpectVersion(VersionNumber("2017.1.0x7"), 2017, 1, 0, 4, 0);
    // A suffix is accepted once the version is complete; the same dash directly after the major
    // number is an error in the next test.
    ExpectVersion(VersionNumber("2.3.1b4-custom"), 2, 3, 1, 1, 4);
    EXPECT_TRUE(VersionNumber("1.0.0a1") < VersionNumber("1.0.0b1"));
    EXPECT_TRUE(VersionNumber("1.0.0b1") < VersionNumber("1.0.0"));
    EXPECT_TRUE(VersionNumber("1.0.0") < VersionNumber("1.0.0p1"));
    // A version without a type equals the same one with f0, so neither is less than the other.
    EXPECT_FALSE(VersionNumber("1.0.0") < VersionNumber("1.0.0f0"));
    // The parts compare as numbers; as text, 9.9 would come after 10.0.
    EXPECT_TRUE(VersionNumber("9.9") < VersionNumber("10.0"));
    EXPECT_FALSE(CurrentEngineVersion() < VersionNumber(GetEngineVersionString()));
}

TEST(VersionNumber, UnparsableTextReportsAndKeepsWhatWasParsed)
{
    // One malformed text, the single error it must log, and the fields read before the parser
    // stopped.
    struct Case
    {
        const char* text;
        const char* message;
        int major, minor, patch, type, number;
    };
    // Where parsing fails before a release type is read, the type stays 0 instead of the 2 of a
    // well-formed short version. In the last row the b was already taken, so the type is 1 and
    // only the number is missing.
    const Case cases[] = {
        {"3-2", "Invalid version provided - separator (.) or end of string expected, got -", 3, 0, 0, 0, 0},
        {"2.3.1q", "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q", 2, 3, 1, 0, 0},
        {"3.x", "Invalid version provided - number digit(0 - 9) or end of string expected, got x", 3, 0, 0, 0, 0},
        {"v1", "Invalid version provided - number digit(0 - 9) or end of string expected, got v", 0, 0, 0, 0, 0},
        {"1.2.3bz", "Invalid version provided - number digit(0 - 9) or end of string expected, got z", 1, 2, 3, 1, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        const VersionNumber v(c.text);
        ExpectVersion(v, c.major, c.minor, c.patch, c.type, c.number);
        // Parsing stops at the first bad character, so one text gives one message.
        ASSERT_EQ(log.Count(), 1u) << c.text;
        EXPECT_EQ(log.Messages()[0].message, c.message);
        EXPECT_EQ(log.Messages()[0].mode, kLogModeError);
    }
    // An unparsable version compares below any real release.
    LogCapture log;
    // The text fails at its first letter and leaves all fields 0, which is already lower at the
    // patch number.
    EXPECT_TRUE(VersionNumber("junk") < VersionNumber("0.0.1"));
}

TEST(Compression, FactoriesAndMessages)
{
    LogCapture log;
    // Asking for no compression gives null without a message, so a caller must tell this null from
    // the failures below by the type it asked for.
    EXPECT_EQ(CreateCompressor(kCompressionNone, MemLabel::Default), nullptr);
    EXPECT_EQ(CreateDecompressor(kCompressionNone, MemLabel::Default), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // LZMA and LZ4HC can be decompressed here but not produced, so the compressor factory refuses
    // both and logs the type number.
    EXPECT_EQ(CreateCompressor(kCompressionLzma, MemLabel::Default), nullptr);
    EXPECT_EQ(CreateCompressor(kCompressionLz4HC, MemLabel::Default), nullptr);
    EXPECT_EQ(CreateDecompressor(4, MemLabel::Default), nullptr);
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Messages()[0].message, "Compressing this format (1) is not supported on this platform.");
    EXPECT_EQ(log.Messages()[1].message, "Compressing this format (3) is not supported on this platform.");
    EXPECT_EQ(log.Messages()[2].message, "Decompressing this format (4) is not supported on this platform.");
    EXPECT_EQ(log.Messages()[2].mode, kLogModeError);

    ICompressor* c = CreateCompressor(kCompressionLz4, MemLabel::File);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCompressionType(), kCompressionLz4);
    // The bound is n + n / 255 + 16, so 0 gives 16 and 255 gives 255 + 1 + 16 = 272.
    EXPECT_EQ(c->GetMaxCompressedSize(0), 16u);
    EXPECT_EQ(c->GetMaxCompressedSize(255), 272u);
    // One byte above the largest input LZ4 accepts; the bound 0 says that such a size cannot be
    // compressed.
    EXPECT_EQ(c->GetMaxCompressedSize(0x7E000001u), 0u);
    EXPECT_FALSE(c->BeginStreaming());
    // The label given here is the one the object was created with, as for the other objects in
    // this test.
    VEXRA_DELETE(c, MemLabel::File);

    // LZ4HC differs only in how hard the compressor searches; its blocks have the LZ4 format, so
    // the plain LZ4 decompressor is returned.
    IDecompressor* hc = CreateDecompressor(kCompressionLz4HC, MemLabel::File);
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->GetCompressionType(), kCompressionLz4);
    VEXRA_DELETE(hc, MemLabel::File);
    IDecompressor* lzma = CreateDecompressor(kCompressionLzma, MemLabel::File);
    ASSERT_NE(lzma, nullptr);
    EXPECT_EQ(lzma->GetCompressionType(), kCompressionLzma);
    VEXRA_DELETE(lzma, MemLabel::File);
}

TEST(Compression, Lz4RoundTripAndBadInput)
{
    const std::vector<uint8_t> data = SampleData(5000);
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    std::vector<uint8_t> packed(compressor.GetMaxCompressedSize(data.size()));
    // The size works both ways: the capacity goes in and the number of bytes written comes out.
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), packed.data(), &packedSize));
    EXPECT_LT(packedSize, data.size());

    std::vector<uint8_t> out(data.size());
    // Both sizes are updated by the call: the source size becomes the bytes consumed, the
    // destination size the bytes produced. They must be set again before a call that needs the
    // full capacity.
    size_t srcSize = packedSize, dstSize = out.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &srcSize, out.data(), &dstSize));
    EXPECT_EQ(dstSize, data.size());
    EXPECT_EQ(srcSize, packedSize);
    EXPECT_EQ(out, data);

    // A destination too small for the data fails and keeps its size.
    std::vector<uint8_t> small(100);
    dstSize = small.size();
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &srcSize, small.data(), &dstSize));
    EXPECT_EQ(dstSize, 100u);

    // Corrupted blocks never read or write out of bounds (checked under the sanitizer build).
    for (size_t flip = 0; flip < packedSize; flip += 7)
    {
        // Each round starts from an undamaged copy, so just one byte is wrong at a time.
        std::vector<uint8_t> bad(packed.begin(), packed.begin() + static_cast<long>(packedSize));
        bad[flip] ^= 0xA5;
        // The target has exactly 64 bytes on the heap, so a write beyond it leaves the allocation,
        // where a sanitizer can notice it.
        std::vector<uint8_t> target(64);
        size_t badSize = bad.size(), targetSize = target.size();
        EXPECT_FALSE(decompressor.Decompress(bad.data(), &badSize, target.data(), &targetSize));
        EXPECT_EQ(targetSize, 64u);
    }
    // Truncated input and an empty result fail too.
    size_t truncated = packedSize / 2;
    dstSize = out.size();
    // The first half of the block ends before all the data is described, so this fails although
    // the destination is large enough.
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &truncated, out.data(), &dstSize));
    // Even an LZ4 block for empty data has one token byte, so a source of zero bytes is not a
    // valid block.
    size_t zero = 0, room = out.size();
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &zero, out.data(), &room));
}

// The raw LZMA1 encoding archives store: 5 property bytes, then the stream with its end marker.
std::vector<uint8_t> PackLzma(const std::vector<uint8_t>& data)
{
    lzma_options_lzma options;
    // This liblzma function returns true on failure, hence the check for false.
    EXPECT_FALSE(lzma_lzma_preset(&options, 6));
    // The entry with LZMA_VLI_UNKNOWN ends the filter chain. The first entry points at the
    // options, which must stay alive until the encoding is done.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The extra 1024 bytes leave room for the end marker and for small inputs that grow when
    // packed.
    std::vector<uint8_t> packed(LzmaDecompressor::kPropertiesSize + data.size() + 1024);
    uint32_t propsSize = 0;
    EXPECT_EQ(lzma_properties_size(&propsSize, &filters[0]), LZMA_OK);
    EXPECT_EQ(propsSize, 5u);
    EXPECT_EQ(lzma_properties_encode(&filters[0], packed.data()), LZMA_OK);
    // The encoder starts writing at this position and moves it forward, so the stream lands behind
    // the properties and the final value is the total length.
    size_t outPos = LzmaDecompressor::kPropertiesSize;
    EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), packed.data(), &outPos, packed.size()),
              LZMA_OK);
    // Cuts off the unused room, so the size of the vector is the exact length of the encoding.
    packed.resize(outPos);
    return packed;
}

TEST(Compression, LzmaOneShotAndStreaming)
{
    const std::vector<uint8_t> data = SampleData(20000);
    std::vector<uint8_t> packed = PackLzma(data);
    const size_t outPos = packed.size();

    LzmaDecompressor lzma;
    std::vector<uint8_t> out(data.size());
    // The source size includes 100 extra bytes; the call must reduce it to the real length, which
    // the check against outPos shows.
    size_t srcSize = packed.size() + 100, dstSize = out.size();
    packed.resize(packed.size() + 100);  // trailing bytes are not consumed
    ASSERT_TRUE(lzma.Decompress(packed.data(), &srcSize, out.data(), &dstSize));
    EXPECT_EQ(dstSize, data.size());
    EXPECT_EQ(srcSize, outPos);
    EXPECT_EQ(out, data);
    packed.resize(outPos);

    // Streaming in small chunks, the first one the property bytes.
    DecompressionStream stream;
    ASSERT_TRUE(lzma.BeginStreaming(stream));
    std::vector<uint8_t> streamed;
    size_t at = 0;
    bool finished = false;
    // The case where all input is used up stays in the loop, because the decoder may still hold
    // output that did not fit in the last buffer.
    while (!finished && at <= packed.size())
    {
        // The first piece is the 5 property bytes, which must arrive together; after that the
        // stream comes 3 bytes at a time, or less at the end.
        size_t piece = std::min<size_t>(at == 0 ? LzmaDecompressor::kPropertiesSize : 3, packed.size() - at);
        // An LZMA match can be up to 273 bytes long, so even a 3-byte piece can fill this buffer
        // and leave output for the next call.
        uint8_t buffer[257];
        size_t room = sizeof(buffer);
        ASSERT_TRUE(lzma.DecompressStreaming(stream, packed.data() + at, &piece, buffer, &room, &finished));
        streamed.insert(streamed.end(), buffer, buffer + room);
        at += piece;
        // A call that neither reads nor writes would repeat forever; leaving the loop lets the
        // check of finished below report it.
        if (piece == 0 && room == 0 && !finished)
            break;
    }
    lzma.EndStreaming(stream);
    EXPECT_TRUE(finished);
    EXPECT_EQ(streamed, data);

    // Corrupt data fails cleanly.
    std::vector<uint8_t> bad = packed;
    // Damage starts at byte 20, behind the properties, so the stream itself is what the decoder
    // has to cope with.
    for (size_t i = 20; i < bad.size(); i += 5)
        bad[i] ^= 0x5A;
    size_t badSize = bad.size(), room = out.size();
    // Raw LZMA has no checksum, so damaged data may decode without an error. The test therefore
    // accepts either a failure or a result that differs from the original.
    EXPECT_FALSE(lzma.Decompress(bad.data(), &badSize, out.data(), &room) && out == data);
    // Three bytes are fewer than the five property bytes, so decoding cannot even begin.
    size_t tiny = 3;
    room = out.size();
    EXPECT_FALSE(lzma.Decompress(packed.data(), &tiny, out.data(), &room));
}

TEST(Compression, LzmaEdgeCases)
{
    LzmaDecompressor lzma;
    // Even with no data this holds the properties and an end marker, so it is a valid stream and
    // not an empty buffer.
    const std::vector<uint8_t> empty = PackLzma({});
    const std::vector<uint8_t> data = SampleData(3000);
    const std::vector<uint8_t> packed = PackLzma(data);

    // One shot: a valid empty stream is a success with nothing produced, whatever the room.
    for (size_t capacity : {size_t(0), size_t(16)})
    {
        // One element more than the capacity keeps the vector from being empty when the capacity
        // is 0, so data() points at real storage.
        std::vector<uint8_t> out(capacity + 1, 0xEE);
        size_t source = empty.size(), target = capacity;
        EXPECT_TRUE(lzma.Decompress(empty.data(), &source, out.data(), &target)) << capacity;
        EXPECT_EQ(target, 0u) << capacity;
        EXPECT_EQ(source, empty.size()) << capacity;
    }
    // Fewer than the property bytes: refused, nothing written, the lengths kept.
    for (size_t size = 0; size < LzmaDecompressor::kPropertiesSize; ++size)
    {
        // The fill value shows whether a refused call wrote anything.
        uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        size_t source = size, target = sizeof(out);
        EXPECT_FALSE(lzma.Decompress(packed.data(), &source, out, &target)) << size;
        EXPECT_EQ(source, size);
        EXPECT_EQ(target, sizeof(out));
        EXPECT_EQ(out[0], 0xEE);
    }

    // Streaming: a first chunk short of the property bytes is refused and nothing of it is
    // consumed; offered again whole, the stream decodes from its start.
    DecompressionStream stream;
    ASSERT_TRUE(lzma.BeginStreaming(stream));
    for (size_t size = 0; size < LzmaDecompressor::kPropertiesSize; ++size)
    {
        uint8_t out[64];
        size_t source = size, target = sizeof(out);
        // It starts as true so that the check below proves that the refused call sets it to false.
        bool finished = true;
        EXPECT_FALSE(lzma.DecompressStreaming(stream, packed.data(), &source, out, &target, &finished)) << size;
        // Streaming reports the amounts used, so a refusal gives 0 and 0. The one-shot call above
        // leaves both lengths as they were.
        EXPECT_EQ(source, 0u) << size;
        EXPECT_EQ(target, 0u) << size;
        EXPECT_FALSE(finished);
    }
    // A target that fills before the input ends: consumption short of the source, the next call
    // goes on from there.
    std::vector<uint8_t> out(data.size());
    // The target has room for only 100 of the 3000 bytes, so the call stops on output and not on
    // input.
    size_t source = packed.size(), target = 100;
    bool finished = false;
    ASSERT_TRUE(lzma.DecompressStreaming(stream, packed.data(), &source, out.data(), &target, &finished));
    EXPECT_EQ(target, 100u);
    EXPECT_LT(source, packed.size());
    EXPECT_FALSE(finished);
    // A stream state made again from a started one takes new properties: a fresh stream decodes.
    ASSERT_TRUE(lzma.BeginStreaming(stream));
    size_t taken = 0, produced = 0;
    while (!finished && taken < packed.size())
    {
        // Each round offers all the input and room that are left, and the call reduces both to
        // what it used.
        size_t piece = packed.size() - taken, room = out.size() - produced;
        ASSERT_TRUE(lzma.DecompressStreaming(stream, packed.data() + taken, &piece, out.data() + produced, &room, &finished));
        // Each round must make progress, otherwise the loop would not end.
        ASSERT_TRUE(piece != 0 || room != 0);
        taken += piece;
        produced += room;
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(produced, data.size());
    EXPECT_EQ(out, data);
    // An empty stream streamed: finished at once with nothing produced.
    ASSERT_TRUE(lzma.BeginStreaming(stream));
    source = empty.size();
    target = out.size();
    ASSERT_TRUE(lzma.DecompressStreaming(stream, empty.data(), &source, out.data(), &target, &finished));
    EXPECT_TRUE(finished);
    EXPECT_EQ(target, 0u);
    lzma.EndStreaming(stream);
}

TEST(IndexPool, AllocateFreeAndGrow)
{
    IndexPool pool;
    // The second argument is the value an index gets when it is allocated: this array counts live
    // indices, while the one below, with 0, stays clear.
    IndexPoolBitArray bits(pool, 1);
    IndexPoolFlagArray flags(pool, 0);
    int32_t* data = nullptr;
    const int32_t initial = 7, reset = -1;
    // The pool is given the address of the pointer and not just its value, so it can update data
    // when the storage grows and set it to null on removal. Allocate writes the initial value into
    // the element and Free writes the reset value.
    pool.AddDataArray(sizeof(int32_t), reinterpret_cast<void**>(&data), &initial, &reset);

    EXPECT_EQ(pool.Allocate(), 0u);
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(pool.Allocate(), 2u);
    EXPECT_EQ(bits.GetSetCount(), 3);
    EXPECT_EQ(flags.GetSetCount(), 0);
    EXPECT_EQ(data[1], 7);
    pool.Free(1);
    EXPECT_FALSE(bits.Get(1));
    EXPECT_EQ(bits.GetSetCount(), 2);
    EXPECT_EQ(data[1], -1);
    // A freed index is used again before a new one is taken, and its element gets the initial
    // value back in place of -1.
    EXPECT_EQ(pool.Allocate(), 1u);
    EXPECT_EQ(data[1], 7);
    EXPECT_TRUE(bits.Get(1));

    // Thirty more allocations take the indices 3 to 32, so 33 are live and the capacity has to be
    // 64.
    for (int i = 3; i < 33; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetCapacity(), 64);
    EXPECT_EQ(bits.GetSetCount(), 33);
    EXPECT_TRUE(bits.Get(32));
    // data is read through the pointer the pool maintains; a copy of it made before the growth
    // could be stale.
    EXPECT_EQ(data[32], 7);
    pool.RemoveDataArray(reinterpret_cast<void**>(&data));
    EXPECT_EQ(data, nullptr);

    // Every byte becomes 0xFF, which reads as -1 or, unsigned, as 0xFFFFFFFF.
    uint32_t table[3];
    FillWithMinusOne(table, 3);
    EXPECT_EQ(table[2], 0xFFFFFFFFu);
}

TEST(UniqueIDGenerator, IdsStartAtOneAndReleasedOnesComeBackLastFirst)
{
    UniqueIDGenerator ids;
    EXPECT_EQ(ids.Create(), 1u);
    EXPECT_EQ(ids.Create(), 2u);
    EXPECT_EQ(ids.Create(), 3u);
    ids.Release(0);   // "none": ignored
    // Released as 1 and then 3, so 3 comes back first and then 1. With none left to reuse, the
    // next id is the new number 4.
    ids.Release(1);
    ids.Release(3);
    EXPECT_EQ(ids.Create(), 3u);
    EXPECT_EQ(ids.Create(), 1u);
    EXPECT_EQ(ids.Create(), 4u);
    // Other code may hold ids of the shared generator, so only the range is checked and not a
    // particular value.
    const uint32_t shared = GetUniqueIDGenerator().Create();
    EXPECT_NE(shared, 0u);
    EXPECT_LE(shared, UniqueIDGenerator::kMaxID);
    // Handing the id back keeps the shared generator from losing one on each run.
    GetUniqueIDGenerator().Release(shared);
}

TEST(VersionedHandleTable, GenerationsRejectStaleHandles)
{
    VersionedHandleTable table(MemLabel::GfxDevice);
    const uint32_t first = table.Allocate();
    // The top 8 bits are the generation and the low 24 the index. Both start at 1 here, so a
    // handle of 0 is not given out first.
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(table.IsValid(first));
    table.Free(first);
    EXPECT_FALSE(table.IsValid(first));
    const uint32_t again = table.Allocate();
    // The same index 1 comes back with generation 2, which is what makes the old handle invalid.
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_FALSE(table.IsValid(first));

    const uint32_t h2 = table.Allocate();
    EXPECT_EQ(h2 & 0xFFFFFF, 2u);
    table.Free(again);
    table.Free(h2);
    // AllocateIndex returns the bare index without a generation. Index 1 was freed first and 2
    // after it, and the last one freed comes out first.
    EXPECT_EQ(table.AllocateIndex(), 2u);
    EXPECT_EQ(table.AllocateIndex(), 1u);
    table.FreeAll();
    EXPECT_FALSE(table.IsValid(h2));
    // Generation 0 with an index far beyond the table: it must be rejected by range before any
    // entry is read.
    EXPECT_FALSE(table.IsValid(0x00FFFFFFu));
    table.Free(0x00123456u);  // out of range: ignored
}

namespace
{
// The callbacks below capture nothing, so they reach the provider of the running test through this
// global.
AudioSampleProvider* g_TestProvider = nullptr;
// Only the id 42 counts as an audio source, and the second callback hands out the test's provider
// whatever its arguments are.
const VideoAudioOutput kTestOutput = {
    [](int32_t id) { return id == 42; },
    [](int32_t, uint16_t, uint32_t) { return g_TestProvider; },
};

// Owns the bytes of a ring buffer. The ring keeps a raw pointer into storage, so storage must not
// be resized while the provider is in use.
struct RingFixture
{
    AudioSampleProvider provider;
    std::vector<uint8_t> storage;
    explicit RingFixture(uint32_t capacity) : storage(capacity)
    {
        provider.ring.buffer = storage.data();
        provider.ring.capacity = capacity;
    }
};
}

TEST(VideoAudioTracks, PushesIntoTheSourcesRingBuffer)
{
    RingFixture ring(2048);  // room for 256 stereo frames
    g_TestProvider = &ring.provider;
    SetVideoAudioOutput(&kTestOutput);

    VideoAudioTracks tracks;
    tracks.SetTrackCount(2);
    tracks.GetTrack(0).audioSource = 42;
    tracks.GetTrack(0).enabled = 1;
    EXPECT_TRUE(tracks.HasAudioSource(0));
    EXPECT_FALSE(tracks.HasAudioSource(1));
    // An index beyond the track count answers false; callers need no range check of their own
    // here.
    EXPECT_FALSE(tracks.HasAudioSource(5));
    EXPECT_TRUE(tracks.IsTrackEnabled(0));
    EXPECT_FALSE(tracks.IsTrackEnabled(1));

    // With 0 as the last argument the call succeeds but leaves the track without a provider and
    // with no channels.
    EXPECT_TRUE(tracks.SetupTrack(0, 2, 0));
    EXPECT_EQ(tracks.GetTrack(0).provider, nullptr);
    EXPECT_EQ(tracks.GetTrack(0).channelCount, 0);
    EXPECT_TRUE(tracks.SetupTrack(0, 2, 48000));
    EXPECT_EQ(tracks.GetTrack(0).provider, &ring.provider);

    // 1024 floats are 512 stereo frames, twice what the ring can hold, and nobody reads from it,
    // so the push must overflow.
    std::vector<float> samples(1024);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i);
    {
        LogCapture log;
        EXPECT_TRUE(tracks.PushSamples(0, samples.data(), 512));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, "VideoPlayback audio buffer overflow.  512 sample frames discarded.");
        EXPECT_EQ(log.Messages()[0].mode, kLogModeWarning);
    }
    // The position counts bytes: 256 frames of two 4-byte floats fill the 2048 exactly.
    EXPECT_EQ(ring.provider.ring.writePosition.load(), 2048u);
    // Pushing nothing succeeds even though the ring is full.
    EXPECT_TRUE(tracks.PushSamples(0, samples.data(), 0) == true);
    // Track 1 has no audio source and track 7 does not exist; both give false without any effect
    // the test has to undo.
    EXPECT_FALSE(tracks.PushSamples(1, samples.data(), 4));
    EXPECT_FALSE(tracks.PushSamples(7, samples.data(), 4));
    // The track worked until now, so this false comes from the stopped provider alone.
    ring.provider.stopped = true;
    EXPECT_FALSE(tracks.PushSamples(0, samples.data(), 4));
    // The provider lives on this test's stack, so the output and the global are cleared before it
    // goes away.
    SetVideoAudioOutput(nullptr);
    g_TestProvider = nullptr;
}

TEST(VideoAudioTracks, OddChannelCountsNeverSplitAFrame)
{
    // Three channels (12-byte frames) in a 64-byte buffer: frames wrap around the end of the
    // buffer, whole, and the reader gets exactly the samples in order.
    RingFixture ring(64);
    AudioSampleRingBuffer& r = ring.provider.ring;
    // next is the value written next and expect the value read next; samples are numbered, so a
    // lost, doubled or shifted one breaks the comparison.
    float next = 0.0f, expect = 0.0f;
    for (int round = 0; round < 40; ++round)
    {
        float frames[9];
        for (float& s : frames)
            s = next++;
        const uint32_t taken = r.Write(frames, 9, 3);
        // 64 bytes hold five whole frames of 12 bytes with 4 bytes over, so a nearly full ring
        // must refuse a frame rather than take one or two of its samples.
        EXPECT_EQ(taken % 3, 0u);
        // Samples that were refused are offered again: if 6 of 9 were taken, next goes back by 3.
        next -= static_cast<float>(9 - taken);
        // The position grows without wrapping at 64; a wrapped value such as 72 - 64 = 8 would not
        // be a multiple of 12.
        EXPECT_EQ(r.writePosition.load() % 12, 0u);  // only whole frames were ever written
        float out[7];
        // Reads alternate between 3 and 7 samples. 7 is not a multiple of 3, so the reader also
        // stops inside a frame. It asks for 5 samples a round on average against 9 offered, so the
        // ring fills up.
        const uint32_t read = r.Read(out, round % 2 ? 7 : 3);
        for (uint32_t i = 0; i < read; ++i)
            EXPECT_EQ(out[i], expect++);
    }
    // Without this the test would pass if the reads returned nothing.
    EXPECT_GT(expect, 50.0f);
}

TEST(ParticleCollisionCache, CellsDirectionsAndRecords)
{
    // At scale 1 a cell is 1 wide in x and z and 4 high, so y = 0.1 and y = 3.9 share a key while
    // 4.1 below falls in the next cell.
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), 1.0f),
              ParticleCollisionCache::ComputeKey(Vector3f(0.9f, 3.9f, 0.9f), Vector3f(1, 0, 0), 1.0f));
    EXPECT_NE(ParticleCollisionCache::ComputeKey(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), 1.0f),
              ParticleCollisionCache::ComputeKey(Vector3f(0.1f, 4.1f, 0.1f), Vector3f(1, 0, 0), 1.0f));
    // The index is twice the dominant axis, plus 1 when that component is not positive. On a tie
    // the earlier axis wins: x before y, and y before z.
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(1, 1, 0)), 0);
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(1, 0.5f, 0)), 0);
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(0, 1, 1)), 2);
    // No component is larger than another, so x is chosen, and since 0 is not positive the result
    // is 1.
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(0, 0, 0)), 1);
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(0, -1, 0.5f)), 3);
    EXPECT_EQ(ParticleCollisionCache::DirectionIndex(Vector3f(0, 0.2f, -1)), 5);
    int32_t cell[3];
    // Cells round down, so -0.5 falls in cell -1 and not in 0. A value too large for an int is
    // clamped, and for the NaN no particular cell is demanded.
    ParticleCollisionCache::ComputeCell(Vector3f(-0.5f, 1e30f, std::nanf("")), 1.0f, cell);
    EXPECT_EQ(cell[0], -1);
    EXPECT_EQ(cell[1], INT32_MAX);

    ParticleCollisionCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    Vector3f point, normal;
    int32_t a = 0, b = 0;
    EXPECT_FALSE(cache.Find(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, point, normal, a, b));
    cache.Store(Vector3f(0.2f, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 2, 3), Vector3f(0, 1, 0), 5, 6, 1.0f);
    // Position and main direction match the record before it, so this one replaces it and the
    // count stays 1.
    cache.Store(Vector3f(0.7f, 0, 0), Vector3f(1, 0.1f, 0), Vector3f(4, 5, 6), Vector3f(0, 0, 1), 7, 8, 1.0f);
    EXPECT_EQ(cache.GetCount(), 1u);
    // Only the cell and the dominant direction matter: another point in the cell and a vector
    // twice as long find the same record.
    ASSERT_TRUE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(2, 0, 0), 1.0f, point, normal, a, b));
    EXPECT_EQ(point, Vector3f(4, 5, 6));
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    // The opposite direction has its own key, so a plane hit from one side is not returned for
    // motion from the other.
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-2, 0, 0), 1.0f, point, normal, a, b));

    // 200 different cells under +z, far more than the 32 buckets at the start; with the earlier +x
    // record that makes 201.
    for (int i = 0; i < 200; ++i)
        cache.Store(Vector3f(static_cast<float>(i), 0, 0), Vector3f(0, 0, 1), point, normal, i, i, 1.0f);
    EXPECT_EQ(cache.GetCount(), 201u);
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.Release();
    // A released cache can still be asked and answers that it has nothing.
    EXPECT_FALSE(cache.Find(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1.0f, point, normal, a, b));
    EXPECT_NE(ParticleCollisionCache::kRemappedKey, ParticleCollisionCache::kEmptyKey);
}

// A hit lent to the cells around it answers only the axis it was found on, only in its own cell
// and the four neighbours beside the plane, and only where a cell keeps nothing of its own.
TEST(ParticleCollisionCache, LentHitsAnswerTheNeighboursBesideThePlaneWhereTheyKeepNothing)
{
    ParticleCollisionCache cache;
    // A floor found at (0.5, 0.05, 0.5) by a ray going down: lent under -y (cells 1 x 4 x 1).
    cache.StoreNearby(Vector3f(0.5f, 0.05f, 0.5f), Vector3f(0, -1, 0), Vector3f(0.5f, 0.05f, 0.5f), Vector3f(0, 1, 0),
                      3, 4, 1.0f);
    // Lent hits have their own counter: the cell of the hit and its four side neighbours give 5,
    // while the count of own hits stays 0.
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetNearbyCount(), 5u);
    // Mostly downward but with some x and z motion, so those axes are probed as well and must add
    // nothing.
    const Vector3f down(0.3f, -1, 0.2f);
    // The hit lies in cell (0, 0, 0). Each row gives a position and how many records a downward
    // motion finds there.
    const struct
    {
        Vector3f at;
        int found;
    } cells[] = {
        {Vector3f(0.5f, 1.0f, 0.5f), 1},   // its own cell
        {Vector3f(1.5f, 1.0f, 0.5f), 1},   // +x
        {Vector3f(-0.5f, 1.0f, 0.5f), 1},  // -x
        {Vector3f(0.5f, 1.0f, 1.5f), 1},   // +z
        {Vector3f(0.5f, 1.0f, -0.5f), 1},  // -z
        {Vector3f(1.5f, 1.0f, 1.5f), 0},   // diagonal
        {Vector3f(2.5f, 1.0f, 0.5f), 0},   // two cells away
        {Vector3f(0.5f, 5.0f, 0.5f), 0},   // the cell above
    };
    for (const auto& c : cells)
    {
        ParticleCollisionCache::Record out[3];
        const int n = cache.FindAlongMotion(c.at, down, 1.0f, out);
        ASSERT_EQ(n, c.found) << c.at.x << " " << c.at.y << " " << c.at.z;
        if (n == 1)
        {
            EXPECT_EQ(out[0].normal, Vector3f(0, 1, 0));
            EXPECT_EQ(out[0].wordA, 3);
        }
        // Moving up or sideways asks other axes: nothing lent there.
        EXPECT_EQ(cache.FindAlongMotion(c.at, Vector3f(0, 1, 0), 1.0f, out), 0);
        EXPECT_FALSE(cache.FindAlongMotion(c.at, Vector3f(1, 0, 0), 1.0f, out) > 0);
    }
    // A hit of the cell's own answers before what was lent to it; Find asks only the own hits.
    cache.Store(Vector3f(1.5f, 1.0f, 0.5f), Vector3f(0, -1, 0), Vector3f(1.5f, 0.55f, 0.5f), Vector3f(0, 1, 0), 7, 8,
                1.0f);
    ParticleCollisionCache::Record out[3];
    // This point lies in cell (1, 0, 0), which had a lent hit and now has its own.
    ASSERT_EQ(cache.FindAlongMotion(Vector3f(1.2f, 2.0f, 0.8f), down, 1.0f, out), 1);
    EXPECT_EQ(out[0].wordA, 7);
    EXPECT_EQ(out[0].kind, ParticleCollisionCache::kOwnHit);
    EXPECT_EQ(cache.GetCount(), 1u);
    // The cell's own hit took the place of the one lent to it, so the nearby count drops from 5 to
    // 4.
    EXPECT_EQ(cache.GetNearbyCount(), 4u);
    // Another plane lent from the cell beside it replaces the lent one, never the own hit.
    // (its neighbours: the own cell (1, 0, 0) and the lent cell (0, 0, 1)).
    cache.StoreNearby(Vector3f(1.5f, 0.5f, 1.5f), Vector3f(0, -1, 0), Vector3f(1.5f, 0.5f, 1.5f), Vector3f(0, 1, 0), 9,
                      9, 1.0f);
    // Cell (1, 0, 0) is a neighbour of the new hit's cell (1, 0, 1), yet it still answers with its
    // own record 7.
    ASSERT_EQ(cache.FindAlongMotion(Vector3f(1.2f, 2.0f, 0.8f), down, 1.0f, out), 1);
    EXPECT_EQ(out[0].wordA, 7);
    // Cell (0, 0, 1) had only the lent record 3, so the newer lent record 9 has replaced it.
    ASSERT_EQ(cache.FindAlongMotion(Vector3f(0.5f, 1.0f, 1.5f), down, 1.0f, out), 1);
    EXPECT_EQ(out[0].wordA, 9);
    EXPECT_EQ(out[0].kind, ParticleCollisionCache::kLentHit);
    Vector3f point, normal;
    int32_t a = 0, b = 0;
    EXPECT_FALSE(cache.Find(Vector3f(0.5f, 1.0f, 1.5f), down, 1.0f, point, normal, a, b));
    // Clear drops the lent hits together with the own ones.
    cache.Clear();
    EXPECT_EQ(cache.GetNearbyCount(), 0u);
    EXPECT_EQ(cache.FindAlongMotion(Vector3f(0.5f, 1.0f, 0.5f), down, 1.0f, out), 0);
}

TEST(ParticleCollisionCache, FindAlongMotionProbesEachMovingAxisDominantFirst)
{
    // One cell with a plane under -y, +z and +x (each stored by an axis vector), a far cell with -y.
    ParticleCollisionCache cache;
    // The first integer of each record serves as its id, 1 to 4, so a result can be checked by the
    // order of the ids.
    cache.Store(Vector3f(0.5f, 1, 0.5f), Vector3f(0, -1, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1, 0, 1.0f);
    cache.Store(Vector3f(0.5f, 1, 0.5f), Vector3f(0, 0, 1), Vector3f(0, 0, 3), Vector3f(0, 0, -1), 2, 0, 1.0f);
    cache.Store(Vector3f(0.5f, 1, 0.5f), Vector3f(1, 0, 0), Vector3f(3, 0, 0), Vector3f(-1, 0, 0), 3, 0, 1.0f);
    cache.Store(Vector3f(5.5f, 1, 0.5f), Vector3f(0, -1, 0), Vector3f(5, 0, 0), Vector3f(0, 1, 0), 4, 0, 1.0f);
    // In the first row z is dominant and comes first. The remaining axes follow in the order x, y
    // and not by size: y moves by 0.2 and x by only 0.1, yet x is probed before y.
    const struct
    {
        Vector3f position, motion;
        std::vector<int32_t> ids;  // wordA of the records, in order
    } cases[] = {
        {Vector3f(0.1f, 3.9f, 0.9f), Vector3f(0.1f, -0.2f, 1), {2, 3, 1}},  // +z dominant, then x, then y
        {Vector3f(0.1f, 3.9f, 0.9f), Vector3f(0, -1, 0.5f), {1, 2}},        // x does not move: not probed
        {Vector3f(0.1f, 3.9f, 0.9f), Vector3f(-1, 1, 0), {}},               // -x and +y hold nothing
        {Vector3f(0.1f, 3.9f, 0.9f), Vector3f(0, 0, 0), {}},                // at rest: nothing
        {Vector3f(5.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), {4}},              // another cell's own plane
    };
    for (const auto& c : cases)
    {
        // Three records are enough, because each axis is probed in one direction only and yields
        // at most one.
        ParticleCollisionCache::Record found[3];
        const int n = cache.FindAlongMotion(c.position, c.motion, 1.0f, found);
        std::vector<int32_t> ids;
        for (int k = 0; k < n; ++k)
            ids.push_back(found[k].wordA);
        EXPECT_EQ(ids, c.ids) << c.motion.x << " " << c.motion.y << " " << c.motion.z;
    }
}

TEST(SHA1Digest, StandardDigests)
{
    EXPECT_EQ(ToStdString(ComputeSHA1HexString("abc", 3)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A null pointer is accepted when the length is 0 and gives the digest of the empty message.
    EXPECT_EQ(ToStdString(ComputeSHA1HexString(nullptr, 0)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These 56 bytes leave no room for the padding and length in one 64-byte block, so a second
    // block has to be processed.
    const char* longer = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const core::string digest = ComputeSHA1HexString(longer, std::strlen(longer));
    EXPECT_EQ(ToStdString(digest), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A SHA-1 digest has 20 bytes, each written as two hex digits.
    EXPECT_EQ(digest.size(), 40u);
    EXPECT_EQ(digest.get_label(), MemLabel::String);
}

TEST(CopyBuffer, HoldsACopyOfTheText)
{
    // The copy buffer is shared state, so its text is saved here and put back at the end.
    const core::string saved = GUIUtility::GetSystemCopyBuffer();
    // Long enough to need heap storage in the string, where a buffer that kept only a pointer
    // would be found out.
    std::string text = "a longer text that does not fit inline";
    GUIUtility::SetSystemCopyBuffer(ToCoreString(text));
    text[0] = 'X';   // the buffer keeps its own copy
    EXPECT_EQ(ToStdString(GUIUtility::GetSystemCopyBuffer()), "a longer text that does not fit inline");
    // Setting an empty text empties the buffer; it does not leave the former text in place.
    GUIUtility::SetSystemCopyBuffer(ToCoreString(""));
    EXPECT_TRUE(GUIUtility::GetSystemCopyBuffer().empty());
    GUIUtility::SetSystemCopyBuffer(saved);
}
