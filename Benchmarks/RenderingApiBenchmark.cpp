// The scripts' rendering interface against what it stands for, in one run: 10,000
// Material.SetFloat / SetColor by property id an iteration (half of each over 8 ids; the forwarder,
// the cache slot, the binding's body and the material's write) against the same values set on a
// native property sheet directly; and Camera.WorldToScreenPoint on 10,000 points against the same
// product (view, projection, divide, viewport) in glm with the camera's own matrices. Randomly
// interleaved repetitions; the ratios of the medians at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/glm.hpp>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/ScreenManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Counts both kinds of write: an iteration makes 5,000 float and 5,000 colour sets, which is 625
// of each per id.
constexpr int kSets = 10000;
constexpr int kIds = 8;
constexpr int kPoints = 10000;

// MakeSetup fills this once before any benchmark runs, and both sides of each comparison read the
// same ids, points and camera values from it.
struct Setup
{
    VexraEngine::Material* material = nullptr;
    ShaderPropertySheet sheet;
    int32_t floatIds[kIds] = {};
    int32_t colorIds[kIds] = {};
    VexraEngine::Camera* camera = nullptr;
    // The same points are held in both vector types, index for index, so that no conversion falls
    // inside a timed loop.
    std::vector<Vector3f> points;
    std::vector<glm::vec3> glmPoints;
    glm::mat4 view{1.0f}, projection{1.0f};
    // Holds x, y, width and height in that order, so ProjectGlm reads the width from z and the
    // height from w.
    glm::vec4 viewport{0.0f};
};

Setup& Get()
{
    static Setup setup;
    return setup;
}

// Copies the sixteen floats in storage order without transposing. That is right only while both
// types share glm's column-major layout; the point check in MakeSetup would show a mismatch.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    glm::mat4 out;
    for (int i = 0; i < 16; ++i)
        (&out[0][0])[i] = m.m_Data[i];
    return out;
}

// Takes a world point through eye and clip space, then maps -1..1 to pixels. With a viewport 640
// wide starting at 0, a divided x of 0.5 gives (0.25 + 0.5) * 640 = 480. The returned z is the
// distance in front of the camera, negated because eye space looks along -z. The caller must pass
// points whose clip w is not zero.
glm::vec3 ProjectGlm(const Setup& s, const glm::vec3& p)
{
    const glm::vec4 eye = s.view * glm::vec4(p, 1.0f);
    const glm::vec4 clip = s.projection * eye;
    const float inverseW = 1.0f / clip.w;
    return glm::vec3((clip.x * inverseW * 0.5f + 0.5f) * s.viewport.z + s.viewport.x,
                     (clip.y * inverseW * 0.5f + 0.5f) * s.viewport.w + s.viewport.y, -eye.z);
}

// Returns false when the camera cannot be made or the two projections disagree, and main then
// exits before measuring anything.
bool MakeSetup()
{
    Setup& s = Get();
    s.material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
    char name[32];
    for (int i = 0; i < kIds; ++i)
    {
        std::snprintf(name, sizeof(name), "_Float%d", i);
        // Names are resolved to ids here, so the timed loops contain no string lookup.
        s.floatIds[i] = ShaderPropertyName::Find(name);
        std::snprintf(name, sizeof(name), "_Color%d", i);
        s.colorIds[i] = ShaderPropertyName::Find(name);
    }

    // The screen size and the clip planes must be set before the matrices and the pixel rectangle
    // are read, since those depend on them.
    GetFixedSizeScreenManager().SetSize(640, 360);
    GameObject* eye = CreateGameObjectWithComponents("Eye", {"Camera"});
    if (eye == nullptr)
        return false;
    s.camera = static_cast<VexraEngine::Camera*>(Scripting::WrapperForObject(eye->QueryComponentByType(
        FindTypeByName("Camera"))));
    if (s.camera == nullptr)
        return false;
    s.camera->set_nearClipPlane(0.3f);
    s.camera->set_farClipPlane(500.0f);
    // These are copies taken once. A later change to the camera would reach WorldToScreenPoint but
    // not the glm side.
    s.view = ToGlm(s.camera->get_worldToCameraMatrix());
    s.projection = ToGlm(s.camera->get_projectionMatrix());
    const Rectf pixels = s.camera->get_pixelRect();
    s.viewport = glm::vec4(pixels.x, pixels.y, pixels.width, pixels.height);
    for (int i = 0; i < kPoints; ++i)
    {
        const float f = static_cast<float>(i % 100) / 100.0f;
        // Spreads x over -20 to 19.6, y over -10 to 9.2 and z over 5 to about 305, between the
        // clip planes at 0.3 and 500. Point 250, for example, is (0, 1.2, 12.5).
        s.points.emplace_back(-20.0f + 40.0f * f, -10.0f + 0.2f * static_cast<float>(i % 97), 5.0f + 0.03f * i);
        s.glmPoints.emplace_back(s.points.back().x, s.points.back().y, s.points.back().z);
    }
    // Both sides compute the same points.
    for (int i = 0; i < kPoints; i += 997)
    {
        const Vector3f a = s.camera->WorldToScreenPoint(s.points[i]);
        const glm::vec3 b = ProjectGlm(s, s.glmPoints[i]);
        // Every 997th point is compared, eleven in all. Screen positions may differ by 0.05 pixel
        // and depth by 0.001, which leaves room for float rounding in two separate computations.
        if (std::abs(a.x - b.x) > 0.05f || std::abs(a.y - b.y) > 0.05f || std::abs(a.z - b.z) > 1e-3f)
        {
            std::fprintf(stderr, "RenderingApiBenchmark: point %d is (%g, %g, %g) against glm's (%g, %g, %g)\n", i,
                         a.x, a.y, a.z, b.x, b.y, b.z);
            return false;
        }
    }
    return true;
}

void BM_MaterialSetByIdInterface(benchmark::State& state)
{
    Setup& s = Get();
    VexraEngine::Material* material = s.material;
    for (auto _ : state)
    {
        for (int i = 0; i < kSets / 2; ++i)
        {
            const float value = static_cast<float>(i);
            // Within the loop an id comes round every eight steps with a value eight higher, and a
            // new iteration starts again from 0, so successive writes to one id always differ.
            material->SetFloat(s.floatIds[i % kIds], value);
            material->SetColor(s.colorIds[i % kIds], ColorRGBAf(value, 0.5f, 0.25f, 1.0f));
        }
        benchmark::ClobberMemory();
    }
    // Counts single sets, not iterations, so the reported rate compares directly with the sheet's.
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_MaterialSetByIdInterface)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_MaterialSetByIdSheet(benchmark::State& state)
{
    Setup& s = Get();
    ShaderPropertySheet& sheet = s.sheet;
    for (auto _ : state)
    {
        for (int i = 0; i < kSets / 2; ++i)
        {
            const float value = static_cast<float>(i);
            sheet.SetFloat(s.floatIds[i % kIds], value);
            // The same four numbers as the interface's colour, written as a plain vector.
            sheet.SetVector(s.colorIds[i % kIds], Vector4f(value, 0.5f, 0.25f, 1.0f));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_MaterialSetByIdSheet)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_WorldToScreenPointInterface(benchmark::State& state)
{
    Setup& s = Get();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector3f& p : s.points)
        {
            const Vector3f screen = s.camera->WorldToScreenPoint(p);
            // Adding all three components makes each of them part of the result, so the compiler
            // cannot drop a part of the projection.
            sum += screen.x + screen.y + screen.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WorldToScreenPointInterface)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_WorldToScreenPointGlm(benchmark::State& state)
{
    const Setup& s = Get();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const glm::vec3& p : s.glmPoints)
        {
            // Uses the matrices saved by MakeSetup, so this side pays for the arithmetic alone and
            // not for fetching camera state.
            const glm::vec3 screen = ProjectGlm(s, p);
            sum += screen.x + screen.y + screen.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_WorldToScreenPointGlm)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    // The engine has to be running with its scripting classes and bindings registered before
    // MakeSetup can create the material, the camera and their wrappers.
    if (!StartEngineAssemblyBenchmark("RenderingApiBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    if (!MakeSetup())
        return 1;
    // Each pair names the interface benchmark and then its peer. The strings must match the
    // registered function names, so renaming a function means changing it here too.
    return RunInterleavedComparisons("RenderingApiBenchmark", argc, argv,
                                     {{"BM_MaterialSetByIdInterface", "BM_MaterialSetByIdSheet"},
                                      {"BM_WorldToScreenPointInterface", "BM_WorldToScreenPointGlm"}});
}
