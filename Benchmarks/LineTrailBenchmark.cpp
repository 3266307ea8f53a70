// The strips of 500 lines and 500 trails of 50 positions each (rounded corners and caps, camera
// facing) built by the geometry jobs into one dynamic-vertex-buffer chunk, on a queue of 4 workers
// against a queue of 1 worker in the same run. Real time is what counts: the main thread waits
// for the jobs (and, as every waiting thread does, runs queued ones meanwhile, so the two runs have
// up to 5 and 2 threads building). Each iteration is a frame: the dynamic vertex buffer starts a
// new frame first, so the chunk reuses the memory of the frame before, as the player's does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/LineGeometryJobs.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/TrailPoints.h"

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
        // Every other renderer is a trail of 49 live points (and its head).
        std::vector<std::unique_ptr<TrailPointRing>> trails;
        for (int i = 0; i < kLines / 2; ++i)
        {
            trails.push_back(std::make_unique<TrailPointRing>(MemLabel::Default));
            for (int k = 0; k < kPoints - 1; ++k)
                trails.back()->AddPoint(points[(2 * i + 1) * kPoints + k], 0.0f, 0.0f);
        }
        std::vector<LineGeometryItem> items(kLines);
        std::vector<DynamicVBOGeometryJobTask> tasks(kLines);
        uint32_t frame = 0;
        for (auto _ : state)
        {
            // A new frame, as the player starts one: the chunk memory of the frame before is reused.
            device.GetDynamicVBO().ResetFrame(++frame);
            params->RetainMany(kLines);
            for (int i = 0; i < kLines; ++i)
            {
                items[i] = LineGeometryItem{params, nullptr, points.data() + i * kPoints, kPoints, false,
                                            Matrix4x4f::identity, Matrix4x4f::identity, 0};
                if (i % 2 == 1)
                {
                    const TrailPointRing& trail = *trails[i / 2];
                    items[i].trail = trail.RetainStore();
                    items[i].pointsOwner = const_cast<TrailPointStore*>(items[i].trail);
                    items[i].trailTail = trail.GetTail();
                    items[i].trailHead = points[i * kPoints + kPoints - 1];
                    items[i].pointCount = trail.GetCount() + 1;
                }
            }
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
