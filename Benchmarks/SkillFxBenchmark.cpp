// The homing volley's flight, against its peer measured in the same run:
// - 64 shots of SkillFxHomingVolley stepped frame by frame (SkillFxHomingVolley::StepShot over the
//   shots' managed transforms: the forward and the position written, the flight kept as the
//   volley's coroutine keeps it, started as the launch does) for 60
//   frames of 1/60 s, against a plain loop computing the same steering positions over arrays of
//   vectors (the heading normalised as the forward write does); goal: at most 3x, the difference
//   being the transform writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Scene/SkillFx/SkillFxVolleys.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
constexpr int kShots = 64;
constexpr int kFrames = 60;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kSteerRate = 10;
constexpr int32_t kAcceleration = 4;

std::vector<VexraEngine::Transform*> gShots;
std::vector<uint32_t> gKept;

Vector3f StartOf(int i) { return Vector3f(float(i % 8) * 0.5f, 0.6f, float(i / 8) * 0.5f); }
Vector3f HeadingOf(int i) { return Vector3f(i % 2 == 0 ? 5.0f : -5.0f, 8.0f, -2.0f); }
const Vector3f kTarget(3.0f, 0.7f, 12.0f);

void Prepare()
{
    for (int i = 0; i < kShots; ++i)
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str("Shot"));
        gKept.push_back(cv::NewStrongHandle(object));
        gShots.push_back(object->get_transform());
    }
}

void BM_HomingVolleyFrames(benchmark::State& state)
{
    for (auto _ : state)
    {
        Game::SkillFxHomingVolley::ShotFlight flights[kShots];
        for (int i = 0; i < kShots; ++i)
        {
            gShots[size_t(i)]->set_position(StartOf(i));
            gShots[size_t(i)]->set_forward(HeadingOf(i));
            flights[i].position = StartOf(i);
            flights[i].forward = gShots[size_t(i)]->get_forward();
            flights[i].steer = -1.0f;
            flights[i].speed = 10.0f;
        }
        for (int frame = 0; frame < kFrames; ++frame)
            for (int i = 0; i < kShots; ++i)
                benchmark::DoNotOptimize(Game::SkillFxHomingVolley::StepShot(gShots[size_t(i)], kTarget, kFrame, kSteerRate,
                                                                             kAcceleration, flights[i]));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kShots * kFrames);
}
BENCHMARK(BM_HomingVolleyFrames)->Repetitions(9)->ReportAggregatesOnly(true);

Vector3f Normalised(Vector3f v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 1.0f);
}

void BM_PlainSteeringLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        Vector3f position[kShots], forward[kShots];
        float steer[kShots], speed[kShots];
        for (int i = 0; i < kShots; ++i)
        {
            position[i] = StartOf(i);
            forward[i] = Normalised(HeadingOf(i));
            steer[i] = -1.0f;
            speed[i] = 10.0f;
        }
        for (int frame = 0; frame < kFrames; ++frame)
            for (int i = 0; i < kShots; ++i)
            {
                const Vector3f rest = kTarget - position[i];
                steer[i] += kFrame * float(kSteerRate);
                if (steer[i] > 0.0f)
                    forward[i] = Normalised(forward[i] + (rest - forward[i]) * (kFrame * steer[i]));
                speed[i] += kFrame * float(kAcceleration);
                position[i] = position[i] + forward[i] * (kFrame * std::fabs(speed[i]));
                benchmark::DoNotOptimize(rest);
            }
        benchmark::DoNotOptimize(position);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kShots * kFrames);
}
BENCHMARK(BM_PlainSteeringLoop)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {.program = "SkillFxBenchmark", .prepare = &Prepare, .run = [](int count, char** values) {
                                              return RunInterleavedComparisons("SkillFxBenchmark", count, values,
                                                                               {{"BM_HomingVolleyFrames", "BM_PlainSteeringLoop"}});
                                          }});
}
