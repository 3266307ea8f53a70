// Throughput of the threaded stream buffer against plain memcpy.
//
// Each iteration moves kBytesPerIteration bytes as records of the given size:
// - Memcpy: one thread copies the records into a 1 MiB ring and out again (the floor cost of
//   writing and reading the bytes once each).
// - Threaded: a writer thread writes records into a 1 MiB threaded buffer while this thread
//   reads and copies them out (what the graphics worker and batch deletion do).
// - ThreadedStreaming: 1 MiB payloads moved with WriteStreamingData / ReadStreamingData in
//   chunks of 4096 bytes through a 256 KiB ring.
// - Growable: single-thread recording into a growable buffer, rewound every iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

namespace
{
// 16 MiB, which each registered record size divides exactly: 1,048,576 records of 16 bytes, 65,536
// of 256 or 4,096 of 4096.
constexpr uint32_t kBytesPerIteration = 16u << 20;
constexpr uint32_t kRingSize = 1u << 20;

// Handed to the writer thread by address. It owns nothing, so the struct, the buffer and the
// source bytes must all outlive that thread.
struct WriterArgs
{
    ThreadedStreamBuffer* buffer;
    const unsigned char* source;
    uint32_t recordSize;
    uint32_t records;
};

// Thread entry point. It must write exactly as many bytes as the reader loop in BM_Threaded
// consumes, since both sides work from the same record count and size.
void* WriteRecords(void* data)
{
    WriterArgs& args = *static_cast<WriterArgs*>(data);
    for (uint32_t i = 0; i < args.records; ++i)
    {
        args.buffer->WriteData(args.source, args.recordSize);
        // Submits after every 16th record (i = 15, 31, 47 and so on), which spreads the cost of
        // publishing over a batch.
        if ((i & 15) == 15)
            args.buffer->SubmitWrites();
    }
    // Covers the records left over when the count is not a multiple of 16, so that the reader is
    // not left waiting for them.
    args.buffer->SubmitWrites();
    return nullptr;
}

void BM_Memcpy(benchmark::State& state)
{
    const uint32_t recordSize = static_cast<uint32_t>(state.range(0));
    const uint32_t records = kBytesPerIteration / recordSize;
    std::vector<unsigned char> source(recordSize, 0x5A), destination(recordSize);
    std::vector<unsigned char> ring(kRingSize);
    for (auto _ : state)
    {
        uint32_t position = 0;
        for (uint32_t i = 0; i < records; ++i)
        {
            // A record is never split across the end of the ring. With 4096-byte records, 256 fill
            // it exactly and the 257th starts again at 0.
            if (position + recordSize > kRingSize)
                position = 0;
            memcpy(ring.data() + position, source.data(), recordSize);
            memcpy(destination.data(), ring.data() + position, recordSize);
            position += recordSize;
        }
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat memory as observed, so the copies into the ring cannot be
        // removed as dead stores.
        benchmark::ClobberMemory();
    }
    // Each byte is counted once although it is copied twice. The cast comes first so that the
    // whole product is computed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * recordSize);
}

void BM_Threaded(benchmark::State& state)
{
    const uint32_t recordSize = static_cast<uint32_t>(state.range(0));
    const uint32_t records = kBytesPerIteration / recordSize;
    std::vector<unsigned char> source(recordSize, 0x5A), destination(recordSize);
    // One buffer serves all iterations, so each iteration must read everything it wrote; a
    // leftover would shift every record of the next one.
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, kRingSize, MemLabel::Default);
    double readerBlocked = 0.0;
    for (auto _ : state)
    {
        // Lives on this thread's stack for one iteration, which is valid because the writer is
        // joined before the iteration ends. Starting and joining the thread are part of the
        // measured time.
        WriterArgs args{&buffer, source.data(), recordSize, records};
        Thread writer;
        writer.Run(&WriteRecords, &args);
        for (uint32_t i = 0; i < records; ++i)
        {
            buffer.ReadData(destination.data(), recordSize);
            // Reads are submitted in the same batches of 16 as the writes, with a last call after
            // the loop for any remainder.
            if ((i & 15) == 15)
                buffer.SubmitReads();
        }
        buffer.SubmitReads();
        // Joined before args goes out of scope and before the next iteration starts its own
        // writer, so the buffer has one writer at a time.
        writer.WaitForExit();
        benchmark::DoNotOptimize(destination.data());
    }
    readerBlocked = buffer.GetReaderBlockedTime();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * recordSize);
    // Plain counters, reported as they are and not divided by the number of iterations.
    state.counters["readerBlockedSeconds"] = readerBlocked;
    state.counters["writerBlockedSeconds"] = buffer.GetWriterBlockedTime();
}

struct StreamArgs
{
    ThreadedStreamBuffer* buffer;
    const unsigned char* payload;
    uint32_t size;
    uint32_t count;
};

void BM_ThreadedStreaming(benchmark::State& state)
{
    // Four times the 256 KiB ring, so a payload cannot sit in it whole: the writer can finish only
    // while this thread is reading. An iteration moves 16 payloads.
    constexpr uint32_t kPayload = 1u << 20;
    const uint32_t count = kBytesPerIteration / kPayload;
    std::vector<unsigned char> payload(kPayload, 0x3C), destination(kPayload);
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256u << 10, MemLabel::Default);
    for (auto _ : state)
    {
        StreamArgs args{&buffer, payload.data(), kPayload, count};
        Thread writer;
        // The lambda captures nothing, so it converts to the plain function pointer a thread entry
        // needs; its inputs arrive through args.
        writer.Run(
            [](void* data) -> void*
            {
                StreamArgs& a = *static_cast<StreamArgs*>(data);
                for (uint32_t i = 0; i < a.count; ++i)
                    a.buffer->WriteStreamingData(a.payload, a.size, 4, 4096);
                return nullptr;
            },
            &args);
        // Size and the last two arguments match the writer's call, so that both sides step through
        // the stream alike.
        for (uint32_t i = 0; i < count; ++i)
            buffer.ReadStreamingData(destination.data(), kPayload, 4, 4096);
        writer.WaitForExit();
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count * kPayload);
}

void BM_Growable(benchmark::State& state)
{
    const uint32_t recordSize = static_cast<uint32_t>(state.range(0));
    const uint32_t records = kBytesPerIteration / recordSize;
    std::vector<unsigned char> source(recordSize, 0x5A);
    // Starts at size 0 and lives outside the loop, so recording restarts by rewinding and not by
    // building a new buffer.
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::Default);
    for (auto _ : state)
    {
        buffer.Rewind();
        for (uint32_t i = 0; i < records; ++i)
            buffer.WriteData(source.data(), recordSize);
        buffer.SubmitWrites();
        benchmark::DoNotOptimize(buffer.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * records * recordSize);
}
}

BENCHMARK(BM_Memcpy)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
// Wall-clock time is used because this thread's CPU time would leave out the writer's work and the
// time spent blocked.
BENCHMARK(BM_Threaded)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedStreaming)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Growable)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
