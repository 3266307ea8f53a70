// The particle modules' per-particle passes on 100,000 particles: the velocity pass with gravity,
// a constant velocity module, a constant force and a limit velocity of 5 with dampen 0.5, against a
// plain scalar loop computing the same formulas on the same arrays; and the render-data pass with a
// two-key colour gradient over lifetime and a size ramp over lifetime, against a plain scalar loop
// doing the same lookups, tints and scales. Interleaved; the main prints the ratio of the medians.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Benchmarks/InterleavedComparison.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"

namespace
{
// Builds one particle system on first use and times two of its passes, each beside a scalar loop
// over the same store. The scalar loops have the module settings written in as numbers, so a
// change in System() must be carried into them, or the pairs stop computing the same thing. The
// velocity pair changes the store, so speeds are put back with the timer paused; the scalar
// render-data loop only reads the store and writes to buffers of its own.
constexpr size_t kCount = 100000;
constexpr float kStep = 1.0f / 60.0f;

// One system (never played) with kCount particles moving at 4 to 12 units a second.
ParticleSystem& System()
{
    // The lambda runs once, at the first call, which comes from a benchmark after main has started
    // the object model; later calls return the same system.
    static ParticleSystem* system = [] {
        GameObject* go = CreateGameObject("Particles");
        auto* made = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
        ParticleSystemModules& m = made->GetModules();
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 1.0f);
        m.velocity.enabled = true;
        m.velocity.x.SetScalarAndMode(kMinMaxConstant, 0.5f);
        m.velocity.y.SetScalarAndMode(kMinMaxConstant, 0.25f);
        m.velocity.z.SetScalarAndMode(kMinMaxConstant, -0.5f);
        m.force.enabled = true;
        m.force.x.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.force.y.SetScalarAndMode(kMinMaxConstant, 1.0f);
        m.force.z.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.clampVelocity.enabled = true;
        m.clampVelocity.magnitude.SetScalarAndMode(kMinMaxConstant, 5.0f);
        m.clampVelocity.dampen = 0.5f;
        m.color.enabled = true;
        m.color.gradient.Initialize(1);
        const Gradient::ColorKey keys[2] = {{ColorRGBAf(1, 0.5f, 0.25f, 1), 0.0f}, {ColorRGBAf(0.25f, 0.5f, 1, 1), 1.0f}};
        m.color.gradient.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
        m.size.enabled = true;
        m.size.curve.SetScalarAndMode(kMinMaxCurve, 2.0f);
        ParticleStore& store = made->GetStore();
        store.Reserve(kCount);
        store.Resize(kCount);
        for (size_t i = 0; i < kCount + 3; ++i)
        {
            const float f = static_cast<float>(i % 1000) / 1000.0f;
            store.velocityX[i] = 4.0f + 8.0f * f;
            store.velocityY[i] = 1.0f - f;
            store.velocityZ[i] = 0.5f * f;
            store.animatedVelocityX[i] = store.animatedVelocityY[i] = store.animatedVelocityZ[i] = 0.0f;
            store.agePercent[i] = 100.0f * f;
            store.invStartLifetime[i] = 0.2f;
            // Multiplying by an odd number modulo 2^32 gives different indices different seeds and
            // moves neighbours far apart.
            store.randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u;
            store.color[i] = 0xFFC08040u;
            store.sizeX[i] = 1.0f;
        }
        return made;
    }();
    return *system;
}

// Speeds back to 4..12 so that the limit has work in every repetition.
void RestoreSpeeds(ParticleStore& store)
{
    // A pass takes about 29% off the excess over 5, so without this reset a speed of 12 would be
    // close to 5 after a dozen passes and the limit would have little left to do.
    for (size_t i = 0; i < kCount; ++i)
        store.velocityX[i] = 4.0f + 8.0f * static_cast<float>(i % 1000) / 1000.0f;
}

void BM_VelocityPass(benchmark::State& state)
{
    ParticleSystem& system = System();
    ParticleStore& store = system.GetStore();
    const ParticleSystemModules& m = system.GetModules();
    const Vector3f gravity = GetParticleGravity(m);
    for (auto _ : state)
    {
        state.PauseTiming();
        RestoreSpeeds(store);
        state.ResumeTiming();
        UpdateModules(m, system.GetSettings(), system.GetPlayback(), store, 0, kCount, kStep, gravity);
        benchmark::DoNotOptimize(store.velocityX.data());
    }
}
BENCHMARK(BM_VelocityPass)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ScalarVelocityLoop(benchmark::State& state)
{
    ParticleStore& store = System().GetStore();
    // Dampen is applied as a power of the time passed, so the result does not hang on the step
    // length: a step of 1/60 gives 1 - 0.5^0.5, about 0.293, and two such steps together remove
    // one half.
    const float k = 1.0f - std::pow(0.5f, 30.0f * kStep);
    for (auto _ : state)
    {
        state.PauseTiming();
        RestoreSpeeds(store);
        state.ResumeTiming();
        float* vx = store.velocityX.data();
        float* vy = store.velocityY.data();
        float* vz = store.velocityZ.data();
        float* ax = store.animatedVelocityX.data();
        float* ay = store.animatedVelocityY.data();
        float* az = store.animatedVelocityZ.data();
        for (size_t i = 0; i < kCount; ++i)
        {
            // Gravity and force add to the stored velocity, while the velocity module's values are
            // assigned to separate arrays and so do not build up from pass to pass. The force is 0
            // in x and z, which is why y alone has a term.
            vy[i] += -9.81f * kStep;
            ax[i] = 0.5f;
            ay[i] = 0.25f;
            az[i] = -0.5f;
            vy[i] += 1.0f * kStep;
            const float tx = vx[i] + ax[i], ty = vy[i] + ay[i], tz = vz[i] + az[i];
            const float q = tx * tx + ty * ty + tz * tz;
            const float speed = std::sqrt(q);
            const float limited = speed > 5.0f ? speed + k * (5.0f - speed) : speed;
            // The limit acts on the total speed: 12 becomes 12 + 0.293 * (5 - 12), about 9.95. The
            // threshold keeps a particle at rest from dividing by zero. Taking the animated part
            // off afterwards leaves stored plus animated equal to the limited total.
            const float scale = q > 1e-5f ? limited / speed : 0.0f;
            vx[i] = tx * scale - ax[i];
            vy[i] = ty * scale - ay[i];
            vz[i] = tz * scale - az[i];
        }
        benchmark::DoNotOptimize(vx);
    }
}
BENCHMARK(BM_ScalarVelocityLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RenderDataPass(benchmark::State& state)
{
    ParticleSystem& system = System();
    ParticleRenderAttributes out;
    for (auto _ : state)
    {
        ComputeRenderAttributes(system.GetModules(), system.GetStore(), out);
        benchmark::DoNotOptimize(out.color.data());
    }
}
BENCHMARK(BM_RenderDataPass)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ScalarRenderDataLoop(benchmark::State& state)
{
    const ParticleStore& store = System().GetStore();
    // The gradient's two colour keys as bytes, red first: 0.5 * 255 rounds to 128 and 0.25 * 255
    // to 64.
    const uint8_t from[4] = {255, 128, 64, 255}, to[4] = {64, 128, 255, 255};
    dynamic_array<uint32_t, 16> color(MemLabel::TempJobAlloc);
    dynamic_array<float, 16> size(MemLabel::TempJobAlloc);
    for (auto _ : state)
    {
        color.resize_uninitialized(kCount);
        size.resize_uninitialized(kCount);
        for (size_t i = 0; i < kCount; ++i)
        {
            const float t = store.agePercent[i] * 0.01f;
            const float wf = t * 255.0f;
            // Clamped to 0..255 and cut to a whole number: an age of 50 percent gives 127.5 and so
            // a weight of 127.
            const int32_t w = wf > 0.0f ? (wf < 255.0f ? static_cast<int32_t>(wf) : 255) : 0;
            const uint32_t c = store.color[i];
            uint32_t tinted = 0;
            for (int ch = 0; ch < 4; ++ch)
            {
                // Fixed-point blend whose shift rounds down for negative differences too. Red at
                // weight 127 is 255 + ((-191 * 127 + 128) >> 8) = 255 - 95 = 160.
                const int32_t g = from[ch] + (((to[ch] - from[ch]) * w + 128) >> 8);
                // Together with the next line this divides by 255 with rounding, using shifts
                // alone. For a channel of 64 and g of 160, u is 10368 and (10368 + 40) >> 8 gives
                // 40.
                const uint32_t u = ((c >> (8 * ch)) & 0xFFu) * static_cast<uint32_t>(g) + 128u;
                tinted |= ((u + (u >> 8)) >> 8) << (8 * ch);
            }
            color[i] = tinted;
            // The ramp 0 .. 1 (tangents 1) times 2 is the cubic 2t; sizes never below 0.
            size[i] = std::fmax(store.sizeX[i] * 2.0f * t, 0.0f);
        }
        benchmark::DoNotOptimize(color.data());
        benchmark::DoNotOptimize(size.data());
    }
}
BENCHMARK(BM_ScalarRenderDataLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartParticleObjectModel();
    const int result = RunInterleavedComparisons("ParticleModulesBenchmark", argc, argv,
                                                 {{"BM_VelocityPass", "BM_ScalarVelocityLoop"},
                                                  {"BM_RenderDataPass", "BM_ScalarRenderDataLoop"}});
    // Detached only after the runner returns, since the benchmarks allocate on this thread while
    // it works.
    GetMemoryManager().DetachThread();
    return result;
}
