// The scripts' value-type arithmetic against glm in the same run, interleaved: one million Vector3,
// Quaternion and Matrix4x4 operations an iteration (for each of 200000 inputs: Normalize, Cross,
// the rotation of a vector by a quaternion, Lerp and MultiplyPoint3x4, each result kept), and
// Quaternion.Slerp through its internal call (the forwarder, the cache slot and the binding's
// body) against glm::slerp, 64 pairs an iteration.
#include <benchmark/benchmark.h>

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Inputs repeat with a period of 1000, so the count sets how much memory a sweep walks through,
// not how many distinct values it sees.
constexpr int kInputs = 200000;  // five operations each: one million an iteration
constexpr int kSlerps = 64;

// Each array is held twice, once in the engine's types and once in glm's, with equal values at
// equal indices, so both sides of a comparison compute from the same numbers.
struct Inputs
{
    std::vector<Vector3f> a, b;
    std::vector<Quaternionf> q;
    std::vector<float> t;
    Matrix4x4f m;
    std::vector<glm::vec3> ga, gb;
    std::vector<glm::quat> gq;
    glm::mat4 gm;
};

// The static is built on the first call and shared by all four benchmarks. Building it calls the
// script-side AngleAxis and TRS, so the first call has to come after the runtime has started.
const Inputs& Values()
{
    static const Inputs inputs = [] {
        Inputs made;
        for (int i = 0; i < kInputs; ++i)
        {
            // s runs from 0 to 0.999 and starts again every 1000 inputs; used as t it already lies
            // between 0 and 1.
            const float s = 0.001f * static_cast<float>(i % 1000);
            made.a.emplace_back(1.0f + s, -0.5f + s, 2.0f - s);
            made.b.emplace_back(-s, 1.0f, 0.25f + s);
            const Quaternionf q = VexraEngine::Quaternion::AngleAxis(360.0f * s, Vector3f(s, 1.0f, 0.5f));
            made.q.push_back(q);
            made.t.push_back(s);
            made.ga.emplace_back(made.a.back().x, made.a.back().y, made.a.back().z);
            made.gb.emplace_back(made.b.back().x, made.b.back().y, made.b.back().z);
            // The glm::quat constructor takes w first, unlike the x, y, z, w order of the engine's
            // type.
            made.gq.emplace_back(q.w, q.x, q.y, q.z);
        }
        made.m = VexraEngine::Matrix4x4::TRS(Vector3f(1, 2, 3), made.q[123], Vector3f(2, 1, 0.5f));
        // Copies the sixteen floats in memory order. glm stores columns one after another, so
        // element 13 lands in gm[3][1]; the copy is right only while m_Data uses the same layout.
        for (int i = 0; i < 16; ++i)
            (&made.gm[0][0])[i] = made.m.m_Data[i];
        return made;
    }();
    return inputs;
}

void BM_VectorOpsInterface(benchmark::State& state)
{
    using namespace VexraEngine;
    const Inputs& in = Values();
    for (auto _ : state)
    {
        Vector3f sum(0, 0, 0);
        for (int i = 0; i < kInputs; ++i)
        {
            // Each result feeds the next operation and the last one feeds the sum, so no step can
            // be dropped as unused.
            const Vector3f n = Vector3::Normalize(in.a[i]);
            const Vector3f c = Vector3::Cross(n, in.b[i]);
            const Vector3f r = Quaternion::op_Multiply(in.q[i], c);
            const Vector3f l = Vector3::Lerp(r, in.a[i], in.t[i]);
            sum = Vector3::op_Addition(sum, Matrix4x4::MultiplyPoint3x4(in.m, l));
        }
        benchmark::DoNotOptimize(sum);
    }
    // Five operations are counted per input; the addition into the sum is left out here and in the
    // glm version alike.
    state.SetItemsProcessed(state.iterations() * kInputs * 5);
}
BENCHMARK(BM_VectorOpsInterface)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_VectorOpsGlm(benchmark::State& state)
{
    const Inputs& in = Values();
    for (auto _ : state)
    {
        glm::vec3 sum(0.0f);
        for (int i = 0; i < kInputs; ++i)
        {
            const glm::vec3 n = glm::normalize(in.ga[i]);
            const glm::vec3 c = glm::cross(n, in.gb[i]);
            const glm::vec3 r = in.gq[i] * c;
            // glm::mix extrapolates outside 0 to 1, so the clamp is written out. With these inputs
            // it changes no value and only adds its cost.
            const glm::vec3 l = glm::mix(r, in.ga[i], glm::clamp(in.t[i], 0.0f, 1.0f));
            // The w of 1 makes the matrix's translation apply; the product's fourth component is
            // dropped.
            sum += glm::vec3(in.gm * glm::vec4(l, 1.0f));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kInputs * 5);
}
BENCHMARK(BM_VectorOpsGlm)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_QuaternionSlerpInterface(benchmark::State& state)
{
    const Inputs& in = Values();
    for (auto _ : state)
    {
        float sum = 0.0f;
        // Partners 500 apart differ by 0.5 in s, which is 180 degrees of rotation angle. The
        // highest indices read are 563 for q and 441 for t, well inside the arrays.
        for (int i = 0; i < kSlerps; ++i)
            sum += VexraEngine::Quaternion::Slerp(in.q[i], in.q[i + 500], in.t[i * 7]).w;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSlerps);
}
BENCHMARK(BM_QuaternionSlerpInterface)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_QuaternionSlerpGlm(benchmark::State& state)
{
    const Inputs& in = Values();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSlerps; ++i)
            sum += glm::slerp(in.gq[i], in.gq[i + 500], glm::clamp(in.t[i * 7], 0.0f, 1.0f)).w;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSlerps);
}
BENCHMARK(BM_QuaternionSlerpGlm)->Repetitions(9)->ReportAggregatesOnly(true);

// Every reading is zero, so time stands still for the runtime during the run.
DelayedCallClock ReadClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }
}  // namespace

int main(int argc, char** argv)
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses}};
    static const char* const kAssemblies[] = {"VexraEngine.dll"};
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    ManagedBenchmarkSetup setup{"MathApiBenchmark", kModules, 1, kAssemblies, 1, &ReadClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    // Builds the inputs before the first benchmark asks for them, and after the start-up above has
    // put the internal calls in place.
    Values();
    // The process ends here: the runtime goes with it.
    return RunInterleavedComparisons("MathApiBenchmark", argc, argv,
                                     {{"BM_VectorOpsInterface", "BM_VectorOpsGlm"},
                                      {"BM_QuaternionSlerpInterface", "BM_QuaternionSlerpGlm"}});
}
