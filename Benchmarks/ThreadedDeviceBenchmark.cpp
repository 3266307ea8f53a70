// The threaded graphics device against its peers in the same run:
// - BulkUpload: 64 MiB of texture uploads (4 MiB each, streamed through the ring in 4 KiB pieces)
//   through the client and the render-thread worker, against memcpy of the same bytes. Goal: at
//   least 1 GB/s and within 4 times the memcpy time.
// - SmallCommands: SetViewport recorded by the client and replayed by the worker; items per
//   second (aim 20 million).
// - Frame: a 2,000-call frame (world matrix, viewport and a draw per object, then a present) on
//   the recording device, through the threaded client against calling the device directly.
// The recording device keeps recording off: it runs every operation without growing its log.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
constexpr size_t kUploadSize = 4u << 20;
constexpr int kUploadsPerIteration = 16;
constexpr int kSmallCommands = 100000;
constexpr int kFrameObjects = 666;   // three calls each, and the frame's own two

void BM_BulkUploadMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kUploadSize, 0x5A), destination(kUploadSize);
    for (auto _ : state)
    {
        for (int i = 0; i < kUploadsPerIteration; ++i)
        {
            memcpy(destination.data(), source.data(), kUploadSize);
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kUploadsPerIteration * kUploadSize);
}

void BM_BulkUploadThreaded(benchmark::State& state)
{
    GfxDeviceClient client(new RecordingGfxDevice(), true, 0);
    std::vector<uint8_t> pixels(kUploadSize, 0x5A);
    for (auto _ : state)
    {
        for (int i = 0; i < kUploadsPerIteration; ++i)
            client.UploadTexture2D(1, pixels.data(), pixels.size(), 4, 1024, 1024, 1, 0);
        client.FinishRendering();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kUploadsPerIteration * kUploadSize);
}

void BM_SmallCommandsThreaded(benchmark::State& state)
{
    GfxDeviceClient client(new RecordingGfxDevice(), true, 0);
    for (auto _ : state)
    {
        for (int i = 0; i < kSmallCommands; ++i)
            client.SetViewport(RectInt{i, 0, 640, 480});
        client.FinishRendering();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallCommands);
}

void DrawFrame(GfxDevice& device, uint32_t frame)
{
    device.BeginFrame();
    Matrix4x4f world = Matrix4x4f::identity;
    VertexStreamSource stream;
    stream.stride = 32;
    DrawBuffersRange range;
    range.indexCount = 36;
    range.vertexCount = 24;
    for (int i = 0; i < kFrameObjects; ++i)
    {
        world.m_Data[12] = static_cast<float>(i);
        device.SetWorldMatrix(world);
        device.SetViewport(RectInt{0, 0, 640 + static_cast<int32_t>(frame & 1), 480});
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr);
    }
    device.EndFrame();
    device.PresentFrame(0);
}

void BM_FrameDirect(benchmark::State& state)
{
    RecordingGfxDevice device;
    uint32_t frame = 0;
    for (auto _ : state)
        DrawFrame(device, ++frame);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kFrameObjects * 3 + 2));
}

void BM_FrameThreaded(benchmark::State& state)
{
    GfxDeviceClient client(new RecordingGfxDevice(), true, 0);
    uint32_t frame = 0;
    for (auto _ : state)
        DrawFrame(client, ++frame);
    client.FinishRendering();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kFrameObjects * 3 + 2));
}
}  // namespace

BENCHMARK(BM_BulkUploadMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BulkUploadThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallCommandsThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FrameThreaded)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
