// The Metal back end's CPU-side costs on the Metal kit, each against a plain peer in the same run:
// - BM_ScratchAllocate64 (4096 constant blocks of 64 bytes per frame from the device's scratch
//   buffer: a frame tick, then each block allocated 16-byte aligned and written) against
//   BM_BumpAllocate64 (the same blocks bumped out of one buffer and written). Goal: within 2x.
// - BM_KitBlitCopy2048 (a kit blit copy of a 2048 x 2048 RGBA8 texture into another, encoded,
//   committed and completed) against BM_Memcpy2048 (memcpy of the same 16 MiB). Goal: within 1.2x.
// Medians of interleaved repetitions, with their ratios and the load average.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Kits/Metal/MTLCommands.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace
{
constexpr int32_t kBlocksPerFrame = 4096;
constexpr uint32_t kBlockBytes = 64;
constexpr uint64_t kTextureSize = 2048;

struct ConstantBlock
{
    float values[16];
};

const ConstantBlock& SourceBlock()
{
    static const ConstantBlock block = [] {
        ConstantBlock b{};
        for (int32_t i = 0; i < 16; ++i)
            b.values[i] = static_cast<float>(i) * 0.25f;
        return b;
    }();
    return block;
}

void BM_ScratchAllocate64(benchmark::State& state)
{
    metal::ResetFrameIndices();
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    metal::MetalDeferredReleaseQueue deferred;
    {
        metal::MetalScratchBuffer scratch(device, 0, 4 * 1024 * 1024, 16, 4, &deferred);
        const ConstantBlock& block = SourceBlock();
        for (auto _ : state)
        {
            // A new frame; the GPU has finished the one before the last.
            const int32_t frame = metal::AdvanceCurrentFrameIndex();
            metal::SetLastCompletedFrameIndex(frame - 2);
            scratch.FrameTick();
            for (int32_t i = 0; i < kBlocksPerFrame; ++i)
            {
                void* cpu = scratch.Allocate(kBlockBytes, nullptr, 16);
                std::memcpy(cpu, &block, sizeof(block));
                benchmark::DoNotOptimize(cpu);
            }
        }
    }
    deferred.ReleaseAll();
    device->release();
    metal::ResetFrameIndices();
    state.SetItemsProcessed(state.iterations() * kBlocksPerFrame);
}
BENCHMARK(BM_ScratchAllocate64)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_BumpAllocate64(benchmark::State& state)
{
    std::vector<uint8_t> buffer(4 * 1024 * 1024);
    const ConstantBlock& block = SourceBlock();
    for (auto _ : state)
    {
        uint32_t used = 0;
        for (int32_t i = 0; i < kBlocksPerFrame; ++i)
        {
            const uint32_t offset = (used + 15) / 16 * 16;
            if (offset + kBlockBytes > buffer.size())
                used = 0;
            uint8_t* cpu = buffer.data() + offset;
            used = offset + kBlockBytes;
            std::memcpy(cpu, &block, sizeof(block));
            benchmark::DoNotOptimize(cpu);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlocksPerFrame);
}
BENCHMARK(BM_BumpAllocate64)->Repetitions(9)->ReportAggregatesOnly(true);

mtl::MTLTexture* MakeTexture(mtl::MTLDevice& device)
{
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = mtl::MTLPixelFormatRGBA8Unorm;
    descriptor.width = descriptor.height = kTextureSize;
    return device.newTextureWithDescriptor(&descriptor);
}

void BM_KitBlitCopy2048(benchmark::State& state)
{
    mtl::MTLDevice* device = mtl::MTLCreateSystemDefaultDevice();
    device->log().setEnabled(false);
    mtl::MTLCommandQueue* queue = device->newCommandQueue();
    mtl::MTLTexture* source = MakeTexture(*device);
    mtl::MTLTexture* target = MakeTexture(*device);
    std::memset(source->texelData(0, 0), 0x5A, source->imageBytes(0));
    std::memset(target->texelData(0, 0), 0, target->imageBytes(0));
    for (auto _ : state)
    {
        mtl::MTLCommandBuffer* commands = queue->commandBuffer();
        mtl::MTLBlitCommandEncoder* blit = commands->blitCommandEncoder();
        blit->copyFromTexture(source, 0, 0, mtl::MTLOrigin{}, mtl::MTLSize{kTextureSize, kTextureSize, 1}, target, 0, 0,
                              mtl::MTLOrigin{});
        blit->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        commands->release();
    }
    if (target->texelData(0, 0)[12345] != 0x5A)
        state.SkipWithError("the copy did not arrive");
    source->release();
    target->release();
    queue->release();
    device->release();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextureSize * kTextureSize * 4));
}
BENCHMARK(BM_KitBlitCopy2048)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_Memcpy2048(benchmark::State& state)
{
    std::vector<uint8_t> source(kTextureSize * kTextureSize * 4, 0x5A), target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_Memcpy2048)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result = RunInterleavedComparisons("MetalKitBenchmark", argc, argv,
                                                 {{"BM_ScratchAllocate64", "BM_BumpAllocate64"},
                                                  {"BM_KitBlitCopy2048", "BM_Memcpy2048"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
