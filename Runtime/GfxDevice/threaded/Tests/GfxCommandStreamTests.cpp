// The command stream's encoding, checked byte for byte in the ring: the wrap to offset 0, the
// 8-alignment after an id, streamed uploads with their markers, strings and empty blocks; and
// streams the worker must refuse without reading outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedObjects.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadableRecordingDevice.h"

namespace
{
uint32_t WordAt(const ThreadedStreamBuffer& stream, uint32_t offset)
{
    uint32_t value = 0;
    memcpy(&value, static_cast<const char*>(stream.GetBuffer()) + offset, 4);
    return value;
}

// A threaded client whose worker has no thread: what it records stays in the ring to be read.
struct CapturedClient
{
    ThreadableRecordingDevice* real = new ThreadableRecordingDevice();
    GfxDeviceClient client{real, true, kGfxCreateDeviceNoRenderThread, 1 << 20};

    const ThreadedStreamBuffer& Ring() const { return client.GetCommandStream(); }
    uint32_t Position() const { return Ring().GetWritePosition(); }
    // Replays what was recorded on this thread.
    void Replay()
    {
        while (client.GetCommandStream().HasDataToRead())
            ASSERT_TRUE(client.GetWorker().RunCommand());
    }
};
}  // namespace

TEST(GfxCommandStream, UnitPastTheRingEndIsWrittenAtOffsetZeroAndFoundThere)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64, MemLabel::GfxThread);
    GfxCommandWriter writer(&ring);
    GfxCommandReader reader(&ring);
    for (uint32_t id = 0; id < 14; ++id)
        writer.WriteId(10001 + id);
    writer.Submit();
    for (uint32_t id = 0; id < 14; ++id)
    {
        uint32_t read = 0;
        ASSERT_TRUE(reader.ReadValue(read));
        EXPECT_EQ(read, 10001 + id);
    }
    reader.Release();
    // 56 + 16 passes 64: the rectangle goes to offset 0.
    const RectInt rect{1, 2, 3, 4};
    writer.WriteValue(rect);
    writer.Submit();
    EXPECT_EQ(WordAt(ring, 0), 1u);
    EXPECT_EQ(WordAt(ring, 12), 4u);
    const void* found = reader.ReadUnit(sizeof(RectInt), false);
    EXPECT_EQ(found, ring.GetBuffer());
}

TEST(GfxCommandStream, EightAlignedUnitAfterAnIdStartsFourBytesLater)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 256, MemLabel::GfxThread);
    GfxCommandWriter writer(&ring);
    writer.WriteId(10012);
    const void* pointer = reinterpret_cast<const void*>(uintptr_t{0x1122334455667788ull});
    writer.WritePointer(pointer);
    EXPECT_EQ(ring.GetWritePosition(), 16u);
    EXPECT_EQ(WordAt(ring, 8), 0x55667788u);
    EXPECT_EQ(WordAt(ring, 12), 0x11223344u);
    writer.Submit();
    GfxCommandReader reader(&ring);
    uint32_t id = 0;
    reader.ReadValue(id);
    EXPECT_EQ(reader.ReadPointer<const void>(), pointer);
}

TEST(GfxCommandStream, UploadOfTwentyThousandBytesIsStreamedInMarkedPieces)
{
    CapturedClient captured;
    std::vector<uint8_t> pixels(20000);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    const uint32_t start = captured.Position();
    captured.client.UploadTexture2D(42, pixels.data(), pixels.size(), 4, 100, 50, 1, 0);
    const ThreadedStreamBuffer& ring = captured.Ring();
    EXPECT_EQ(WordAt(ring, start), 10068u);
    EXPECT_EQ(WordAt(ring, start + 4), 42u);   // the header unit: texture id, size, ...
    EXPECT_EQ(WordAt(ring, start + 8), 20000u);
    uint32_t at = start + 4 + 28;
    EXPECT_EQ(WordAt(ring, at), 20000u);   // the streamed block's size
    at += 4;
    const uint32_t pieces[] = {4096, 4096, 4096, 4096, 3616};
    size_t done = 0;
    for (uint32_t piece : pieces)
    {
        EXPECT_EQ(memcmp(static_cast<const char*>(ring.GetBuffer()) + at, pixels.data() + done, piece), 0);
        at += piece;
        EXPECT_EQ(WordAt(ring, at), 1234u);
        at += 4;
        done += piece;
    }
    EXPECT_EQ(captured.Position(), at);
    // And the worker hands the same bytes to the device.
    captured.real->SetLogging(true);
    captured.Replay();
    ThreadableRecordingDevice reference;
    reference.SetLogging(true);
    reference.UploadTexture2D(42, pixels.data(), pixels.size(), 4, 100, 50, 1, 0);
    EXPECT_EQ(captured.real->GetLog(), reference.GetLog());
}

TEST(GfxCommandStream, NamesAreTheirLengthPlusOneAndTheBytesPaddedToFour)
{
    struct Case
    {
        const char* name;
        uint32_t lengthField;
        uint32_t units;   // bytes after the length field
    };
    const Case cases[] = {{"hello", 6, 8}, {"", 1, 4}, {"abc", 4, 4}};
    for (const Case& c : cases)
    {
        CapturedClient captured;
        const uint32_t start = captured.Position();
        captured.client.SetTextureName(7, c.name);
        EXPECT_EQ(WordAt(captured.Ring(), start), 10176u) << c.name;
        EXPECT_EQ(WordAt(captured.Ring(), start + 4), 7u) << c.name;
        EXPECT_EQ(WordAt(captured.Ring(), start + 8), c.lengthField) << c.name;
        const char* text = static_cast<const char*>(captured.Ring().GetBuffer()) + start + 12;
        EXPECT_STREQ(text, c.name);
        for (uint32_t i = c.lengthField; i < c.units; ++i)
            EXPECT_EQ(text[i], 0) << c.name;
        EXPECT_EQ(captured.Position(), start + 12 + c.units) << c.name;
    }
}

// An empty block is written in place as an empty unit, between two submits; its own trailing
// submit is the second one (not a third).
TEST(GfxCommandStream, EmptyDataBlockCostsTwoSubmitsAndNoBytes)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 256, MemLabel::GfxThread);
    GfxCommandWriter writer(&ring);
    writer.WriteId(10110);
    const uint64_t submits = writer.GetSubmitCount();
    const uint8_t none = 0;
    writer.WriteDataBlock(&none, 0, false);
    EXPECT_EQ(writer.GetSubmitCount() - submits, 2u);
    EXPECT_EQ(ring.GetWritePosition(), 4u);
    EXPECT_EQ(ring.GetPublishedWriteTotal(), 4u);
    GfxCommandReader reader(&ring);
    dynamic_array<uint8_t> temporary;
    uint32_t id = 0;
    reader.ReadValue(id);
    EXPECT_NE(reader.ReadDataBlock(0, false, temporary), nullptr);
    EXPECT_EQ(reader.GetPosition(), 4u);
}

// Streams the worker refuses: it reports the id and the position, stops, and reads nothing past
// the stream's end.
TEST(GfxCommandStream, HostileStreamsStopTheReplayWithTheIdAndPosition)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
        const char* expected;   // a piece of the error
    };
    const Case cases[] = {
        {"reserved id", {10021, 10001}, "command 10021 at stream position 0"},
        {"unknown id after a command", {10001, 77777}, "command 77777 at stream position 4"},
        // UploadTexture2D of 100 bytes whose streamed size field says 5000.
        {"lying streamed size", {10068, 1, 100, 4, 10, 10, 1, 0, 5000, 0, 0}, "command 10068 at stream position 0"},
        // The right size, a wrong marker after the piece.
        {"bad marker", {10068, 1, 8, 4, 1, 1, 1, 0, 8, 0xAAAAAAAA, 0xBBBBBBBB, 4321}, "command 10068"},
        // A texture binding count that would read far past the data.
        {"truncated", {10031, 0, 200}, "command 10031 at stream position 0"},
        // The end of a job stream (its address 8-aligned after the id) while none is replayed.
        {"job stream end outside one", {10173, 0, 0x1000, 0}, "command 10173 at stream position 0"},
    };
    for (const Case& c : cases)
    {
        ThreadableRecordingDevice device;
        ThreadedStreamBuffer view;
        view.InitForReading(c.words.data(), static_cast<uint32_t>(c.words.size() * 4));
        GfxDeviceWorker worker(&device, &view);
        LogCapture capture;
        worker.Run();
        EXPECT_TRUE(worker.HasFailed()) << c.what;
        bool reported = false;
        for (const CapturedMessage& message : capture.Messages())
            reported |= message.message.find(c.expected) != std::string::npos &&
                        message.message.find("Gfx command stream stopped") != std::string::npos;
        EXPECT_TRUE(reported) << c.what << ": " << capture.Console();
        EXPECT_LE(view.GetReadPosition(), view.GetBufferSize()) << c.what;
        // Nothing more is replayed.
        EXPECT_FALSE(worker.RunCommand()) << c.what;
    }
}

// A buffer write outside its buffer, the offset near 2^64 included, writes nothing; the stream
// stays in step and the next command replays.
TEST(GfxCommandStream, IllegalBufferWriteIsReportedAndWritesNothing)
{
    struct Case
    {
        uint64_t offset;
        uint64_t bytes;
    };
    const Case cases[] = {{0xFFFFFFFFFFFFFFF8ull, 16}, {60, 8}, {65, 0}, {8, 57}};
    for (const Case& c : cases)
    {
        ThreadableRecordingDevice device;
        ThreadedGfxBuffer proxy;
        proxy.desc.size = 64;
        proxy.real = device.CreateBuffer(proxy.desc, nullptr, 0);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::GfxThread);
        GfxCommandWriter writer(&stream);
        writer.WriteId(10110);
        writer.WritePointer(&proxy);
        writer.WriteValue(c.offset);
        writer.WriteValue(c.bytes);
        std::vector<uint8_t> data(c.bytes, 0xEE);
        writer.WriteDataBlock(data.data(), data.size(), false);
        writer.WriteId(10030);   // DisableScissor
        writer.Submit();
        ThreadedStreamBuffer view;
        view.InitForReading(stream.GetBuffer(), stream.GetWrittenSize());
        GfxDeviceWorker worker(&device, &view);
        device.SetScissorRect(RectInt{0, 0, 1, 1});
        LogCapture capture;
        EXPECT_TRUE(worker.RunCommand());
        EXPECT_TRUE(capture.Contains("Illegal offset/size in BeginBufferWrite()")) << c.offset << " " << c.bytes;
        EXPECT_TRUE(worker.RunCommand());
        EXPECT_FALSE(device.IsScissorEnabled());
        const uint8_t* bytes = device.GetBufferData(proxy.real);
        for (uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(bytes[i], 0) << c.offset << " " << c.bytes;
    }
}
