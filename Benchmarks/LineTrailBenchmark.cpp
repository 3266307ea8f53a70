// The strips of 1,000 lines of 50 points each (rounded corners and caps, camera facing) built by
// the geometry jobs into one dynamic-vertex-buffer chunk, on a queue of 4 workers against a queue
// of 1 worker in the same run. Real time is what counts: the main thread waits for the jobs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineParameters.h"

namespace
{
constexpr int kLines = 1000;
constexpr int kPoints = 50;

void BuildLinesOnWorkers(benchmark::State& state, int workers)
{
    CreateJobQueue(workers);
    {
        SpyGfxDevice device;
        std::vector<Vector3f> points;
        for (int i = 0; i < kLines * kPoints; ++i)
            points.push_back(Vector3f(0.1f * (i % kPoints), std::sin(0.3f * i), -5.0f - 0.01f * (i / kPoints)));
        LineParameters* params = VEXRA_NEW(LineParameters, MemLabel::Default)(MemLabel::Default);
        params->numCornerVertices = 2;
        params->numCapVertices = 2;
        std::vector<LineGeometryItem> items(kLines);
        std::vector<DynamicVBOGeometryJobTask> tasks(kLines);
        for (auto _ : state)
        {
            params->RetainMany(kLines);
            for (int i = 0; i < kLines; ++i)
                items[i] = LineGeometryItem{params, nullptr, points.data() + i * kPoints, kPoints, false,
                                            Matrix4x4f::identity, Matrix4x4f::identity, 0};
            DynamicVBOChunkHandle chunk;
            ScheduleLineGeometryJobs(device, items.data(), tasks.data(), kLines, &chunk);
            device.ReleaseSharedGeometryJobChunk();
            benchmark::DoNotOptimize(chunk.vertexData);
        }
        params->Release();
    }
    DestroyJobQueue();
}

void BM_LineGeometryFourWorkers(benchmark::State& state)
{
    BuildLinesOnWorkers(state, 4);
}
void BM_LineGeometryOneWorker(benchmark::State& state)
{
    BuildLinesOnWorkers(state, 1);
}
BENCHMARK(BM_LineGeometryFourWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LineGeometryOneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    const int result = RunInterleavedComparisons("LineTrailBenchmark", argc, argv,
                                                 {{"BM_LineGeometryFourWorkers", "BM_LineGeometryOneWorker"}});
    GetMemoryManager().DetachThread();
    return result;
}
