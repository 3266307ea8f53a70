#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

namespace
{
// Small deterministic generator shared by writer and reader, so both sides derive the same
// record sizes and contents.
struct Random
{
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
};

std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

struct StreamArgs
{
    ThreadedStreamBuffer* buffer;
    const std::vector<unsigned char>* payload;
    uint32_t alignment;
    uint32_t chunk;
    int repeats;
};
}

// One million records of random size (1..300 bytes, each with a length word and a content
// derived from its index) cross from a writer thread to a reader thread through a 64 KiB ring;
// every byte must arrive unchanged and in order.
TEST(ThreadedStreamBuffer, MillionRandomRecordsArriveExactly)
{
    constexpr uint32_t kRecords = 1000000;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 65536, MemLabel::Test);

    Thread writer;
    writer.SetName("StreamWriter");
    writer.Run(
        [](void* data) -> void*
        {
            ThreadedStreamBuffer& b = *static_cast<ThreadedStreamBuffer*>(data);
            Random random(1);
            for (uint32_t i = 0; i < kRecords; ++i)
            {
                const uint32_t size = 1 + random.Next() % 300;
                b.WriteValueType<uint32_t>(size);
                unsigned char* bytes = static_cast<unsigned char*>(b.GetWriteDataPointer(size, 1));
                for (uint32_t k = 0; k < size; ++k)
                    bytes[k] = static_cast<unsigned char>(i * 31 + k);
                if ((i & 15) == 0 || size > 250)
                    b.SubmitWrites();
            }
            b.SubmitWrites();
            return nullptr;
        },
        &buffer);

    Random random(1);
    uint32_t badSizes = 0, badBytes = 0;
    for (uint32_t i = 0; i < kRecords; ++i)
    {
        const uint32_t expectedSize = 1 + random.Next() % 300;
        const uint32_t size = buffer.ReadValueType<uint32_t>();
        if (size != expectedSize)
        {
            ++badSizes;
            break;
        }
        const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetReadDataPointer(size, 1));
        for (uint32_t k = 0; k < size; ++k)
            badBytes += bytes[k] != static_cast<unsigned char>(i * 31 + k);
        if ((i & 7) == 0)
            buffer.SubmitReads();
    }
    buffer.SubmitReads();
    writer.WaitForExit();
    EXPECT_EQ(badSizes, 0u);
    EXPECT_EQ(badBytes, 0u);
    EXPECT_FALSE(buffer.HasDataToRead());
    EXPECT_EQ(buffer.GetPublishedReadTotal(), buffer.GetPublishedWriteTotal());
}

// The 1 MiB ring: after 1048572 bytes went through, an 8-byte record does not fit the 4 bytes
// left, so both sides place it at offset 0 of the next lap.
TEST(ThreadedStreamBuffer, RecordThatDoesNotFitMovesToNextLap)
{
    constexpr uint32_t kSize = 1048576;
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kSize, MemLabel::Test);
    const std::vector<unsigned char> first = Pattern(kSize - 4, 3);
    buffer.WriteData(first.data(), kSize - 4);
    buffer.SubmitWrites();
    std::vector<unsigned char> readBack(kSize - 4);
    ASSERT_TRUE(buffer.ReadData(readBack.data(), kSize - 4));
    EXPECT_EQ(readBack, first);
    buffer.SubmitReads();

    const uint64_t record = 0x1122334455667788ull;
    buffer.WriteValueType(record);
    EXPECT_EQ(buffer.GetWritePosition(), 8u);
    EXPECT_EQ(buffer.GetWriteBase(), kSize);
    buffer.SubmitWrites();
    EXPECT_EQ(buffer.GetPublishedWriteTotal(), kSize + 8);

    const void* where = buffer.GetReadDataPointer(8, 1);
    EXPECT_EQ(where, buffer.GetBuffer());
    uint64_t value;
    memcpy(&value, where, 8);
    EXPECT_EQ(value, record);
    EXPECT_EQ(buffer.GetReadBase(), kSize);
    buffer.SubmitReads();
    EXPECT_FALSE(buffer.HasDataToRead());
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsByRequestOrMinimum)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::Test);
    EXPECT_EQ(buffer.GetBufferSize(), 0u);
    buffer.WriteValueType<uint32_t>(7);
    EXPECT_EQ(buffer.GetBufferSize(), 8192u);
    const std::vector<unsigned char> big = Pattern(20000, 1);
    buffer.WriteData(big.data(), 20000);
    EXPECT_EQ(buffer.GetBufferSize(), 8192u + 20000u);
    EXPECT_EQ(buffer.GetWrittenSize(), 20004u);
    buffer.SubmitWrites();

    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 7u);
    std::vector<unsigned char> readBack(20000);
    ASSERT_TRUE(buffer.ReadData(readBack.data(), 20000));
    EXPECT_EQ(readBack, big);

    // Later growth at least doubles the storage (a long recording is not copied once per
    // 8 KiB step).
    for (int i = 0; i < 3; ++i)
        buffer.WriteData(big.data(), 20000);
    EXPECT_EQ(buffer.GetBufferSize(), 28192u * 4);
    EXPECT_EQ(buffer.GetWrittenSize(), 80004u);

    // Re-recording starts over in the storage it already has.
    buffer.Rewind();
    EXPECT_EQ(buffer.GetWrittenSize(), 0u);
    buffer.WriteValueType<uint32_t>(9);
    EXPECT_EQ(buffer.GetBufferSize(), 28192u * 4);
    buffer.SubmitWrites();
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(), 9u);
}

// 10000 bytes stream as pieces of 4096, 4096 and 1808: the recorded layout is the size word,
// then each piece followed by the marker 1234.
TEST(ThreadedStreamBuffer, StreamingLayoutInChunks)
{
    const std::vector<unsigned char> payload = Pattern(10000, 5);
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::Test);
    buffer.WriteStreamingData(payload.data(), 10000, 4, 4096);
    ASSERT_EQ(buffer.GetWrittenSize(), 4u + (4096 + 4) + (4096 + 4) + (1808 + 4));

    const unsigned char* bytes = static_cast<const unsigned char*>(buffer.GetBuffer());
    uint32_t word;
    memcpy(&word, bytes, 4);
    EXPECT_EQ(word, 10000u);
    const uint32_t pieces[] = {4096, 4096, 1808};
    uint32_t offset = 4, source = 0;
    for (uint32_t piece : pieces)
    {
        EXPECT_EQ(memcmp(bytes + offset, payload.data() + source, piece), 0);
        memcpy(&word, bytes + offset + piece, 4);
        EXPECT_EQ(word, 1234u);
        offset += piece + 4;
        source += piece;
    }

    std::vector<unsigned char> readBack(10000);
    EXPECT_TRUE(buffer.ReadStreamingData(readBack.data(), 10000, 4, 4096));
    EXPECT_EQ(readBack, payload);
    EXPECT_FALSE(buffer.HasDataToRead());

    // Alignment 16: pieces start on 16-byte positions and are reserved in multiples of 16.
    ThreadedStreamBuffer aligned(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::Test);
    aligned.WriteValueType<uint8_t>(1);
    aligned.WriteStreamingData(payload.data(), 100, 16, 64);
    // 1 + 4 (size) = 5 -> 16: 64 + 4 (marker) = 84 -> 96: 36 reserved as 48 = 144, + 4 (marker).
    EXPECT_EQ(aligned.GetWrittenSize(), 148u);
    EXPECT_EQ(memcmp(static_cast<const char*>(aligned.GetBuffer()) + 96, payload.data() + 64, 36), 0);
}

// Payloads larger than the ring cross between threads in chunks, for several alignments
// and chunk sizes, each followed by a plain record to check both sides stay in step.
TEST(ThreadedStreamBuffer, StreamingThroughSmallerRing)
{
    struct Case
    {
        uint32_t ring;
        uint32_t payload;
        uint32_t alignment;
        uint32_t chunk;
    };
    const Case cases[] = {
        {6000, 10000, 4, 4096},
        {4200, 10000, 4, 4096},   // each lap ends with a tail the next piece skips
        {4102, 10000, 4, 4096},   // a marker that moves to the next lap on its own
        {4100, 9000, 4, 4096},
        {1024, 50001, 16, 256},
        {8192, 100000, 64, 1000},
        {512, 3, 4, 4096},
        {100000, 300000, 4, 4096},   // publication batches that fit the ring, and ones that wait
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << " payload " << c.payload << " alignment "
                                        << c.alignment << " chunk " << c.chunk);
        const std::vector<unsigned char> payload = Pattern(c.payload, c.chunk);
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, c.ring, MemLabel::Test);
        buffer.SetSpinCount(50);   // exercise the sleeping paths too
        StreamArgs args{&buffer, &payload, c.alignment, c.chunk, 20};
        Thread writer;
        writer.Run(
            [](void* data) -> void*
            {
                StreamArgs& a = *static_cast<StreamArgs*>(data);
                for (int r = 0; r < a.repeats; ++r)
                {
                    a.buffer->WriteStreamingData(a.payload->data(), static_cast<uint32_t>(a.payload->size()),
                                                 a.alignment, a.chunk);
                    a.buffer->WriteValueType<uint32_t>(0xC0FFEE00u + r);
                    a.buffer->SubmitWrites();
                }
                return nullptr;
            },
            &args);
        std::vector<unsigned char> readBack(c.payload);
        int mismatches = 0;
        for (int r = 0; r < args.repeats; ++r)
        {
            std::fill(readBack.begin(), readBack.end(), 0);
            buffer.ReadStreamingData(readBack.data(), c.payload, c.alignment, c.chunk);
            mismatches += readBack != payload;
            mismatches += buffer.ReadValueType<uint32_t>() != 0xC0FFEE00u + r;
            buffer.SubmitReads();
        }
        writer.WaitForExit();
        EXPECT_EQ(mismatches, 0);
    }
}

// A side that sleeps records the time it spent asleep; the other side's publication wakes it.
TEST(ThreadedStreamBuffer, SleepingReaderIsWokenAndCountsBlockedTime)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256, MemLabel::Test);
    buffer.SetSpinCount(10);
    Thread writer;
    writer.Run(
        [](void* data) -> void*
        {
            ThreadedStreamBuffer& b = *static_cast<ThreadedStreamBuffer*>(data);
            for (uint32_t i = 0; i < 200; ++i)
            {
                if (i % 50 == 0)
                    Thread::Sleep(0.01);
                b.WriteValueType<uint32_t>(i);
                b.WriteValueType<uint64_t>(i * 3ull);
                b.SubmitWrites();
            }
            return nullptr;
        },
        &buffer);
    uint32_t errors = 0;
    for (uint32_t i = 0; i < 200; ++i)
    {
        errors += buffer.ReadValueType<uint32_t>() != i;
        errors += buffer.ReadValueType<uint64_t>() != i * 3ull;
        buffer.SubmitReads();
    }
    writer.WaitForExit();
    EXPECT_EQ(errors, 0u);
    EXPECT_GT(buffer.GetReaderBlockedTime(), 0.0);
    buffer.ResetReaderBlockedTime();
    EXPECT_EQ(buffer.GetReaderBlockedTime(), 0.0);
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReadsExactlyItsBytes)
{
    const std::vector<unsigned char> bytes = Pattern(64, 9);
    ThreadedStreamBuffer view;
    EXPECT_EQ(view.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    view.InitForReading(bytes.data(), 64);
    EXPECT_EQ(view.GetBuffer(), bytes.data());
    EXPECT_EQ(view.GetPublishedWriteTotal(), 64u);
    const void* all = view.GetReadDataPointer(64, 1);
    EXPECT_EQ(all, bytes.data());
    EXPECT_FALSE(view.HasDataToRead());

    // Past the end: reported, and a clean failure instead of a read beyond the memory.
    LogCapture capture;
    EXPECT_EQ(view.GetReadDataPointer(1, 1), nullptr);
    uint32_t value = 77;
    EXPECT_FALSE(view.ReadData(&value, 4));
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Messages()[0].message, "ThreadedStreamBuffer: reading past the end of the data");

    // Release leaves the borrowed memory alone and returns to the constructed state.
    view.Release();
    EXPECT_EQ(view.GetBuffer(), nullptr);
    EXPECT_EQ(view.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(bytes, Pattern(64, 9));
}

TEST(ThreadedStreamBuffer, CreateReleaseAndRecreate)
{
    ThreadedStreamBuffer buffer;
    buffer.Create(ThreadedStreamBuffer::kModeThreaded, 1024, MemLabel::Test);
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeThreaded);
    EXPECT_EQ(buffer.GetBufferSize(), 1024u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBuffer()) % 64, 0u);
    EXPECT_EQ(buffer.GetInlineSizeLimitHalf(), 0u);
    buffer.WriteValueType<uint32_t>(5);
    buffer.SubmitWrites();
    EXPECT_EQ(buffer.GetWrittenSize(), 0u);   // the inline-size field outside growable mode

    // Creating again releases the old storage first (the sanitizer build checks for leaks).
    buffer.Create(ThreadedStreamBuffer::kModeGrowable, 16, MemLabel::Test);
    EXPECT_EQ(buffer.GetPublishedWriteTotal(), 0u);
    buffer.Release();
    EXPECT_EQ(buffer.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    EXPECT_EQ(buffer.GetBuffer(), nullptr);
}

TEST(ThreadedStreamBufferDeathTest, RequestLargerThanRingFailsLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256, MemLabel::Test);
            buffer.GetWriteDataPointer(257, 1);
        },
        "");
}

// A reader that meets a size field other than its own, a wrong marker or the end of the data stops
// there with false and zeroes what it could not fill, never reading past the written bytes.
TEST(ThreadedStreamBuffer, StreamingReadRefusesAWrongSizeMarkerOrEnd)
{
    struct Case
    {
        const char* what;
        uint32_t readSize;       // what the reader expects
        uint32_t corruptAt;      // byte offset of a word to overwrite (0: none)
        uint32_t corruptValue;
        uint32_t truncateTo;     // bytes the reader sees (0: all)
        uint32_t filled;         // bytes of the destination that keep the payload
    };
    const Case cases[] = {
        {"size field differs", 5000, 0, 0, 0, 0},
        {"second marker wrong", 10000, 4 + 4096 + 4 + 4096, 4321, 0, 8192},
        {"data ends in a piece", 10000, 0, 0, 4 + 4096 + 4 + 100, 4096},
    };
    std::vector<unsigned char> payload(10000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 31 + 1);
    for (const Case& c : cases)
    {
        ThreadedStreamBuffer written(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::Test);
        written.WriteStreamingData(payload.data(), 10000, 4, 4096);
        std::vector<unsigned char> bytes(static_cast<const unsigned char*>(written.GetBuffer()),
                                         static_cast<const unsigned char*>(written.GetBuffer()) + written.GetWrittenSize());
        if (c.corruptAt != 0)
            memcpy(bytes.data() + c.corruptAt, &c.corruptValue, 4);
        ThreadedStreamBuffer view;
        view.InitForReading(bytes.data(), c.truncateTo != 0 ? c.truncateTo : static_cast<uint32_t>(bytes.size()));
        std::vector<unsigned char> readBack(c.readSize, 0xEE);
        LogCapture capture;
        EXPECT_FALSE(view.ReadStreamingData(readBack.data(), c.readSize, 4, 4096)) << c.what;
        EXPECT_EQ(memcmp(readBack.data(), payload.data(), c.filled), 0) << c.what;
        for (uint32_t i = c.filled; i < c.readSize; ++i)
            ASSERT_EQ(readBack[i], 0) << c.what << " byte " << i;
        EXPECT_LE(view.GetReadPosition(), view.GetBufferSize()) << c.what;
    }
}
