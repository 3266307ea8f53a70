// Scripts handing geometry to a mesh and reading a texture's pixels: Mesh.SetVertices of 65,000
// positions through the mesh's channel row (Mesh.SetArrayForChannelImpl: the forwarder, the cache
// slot, the array checks and the mesh's SetVertices) against the mesh area's own SetVertices of the
// same positions, and Texture2D.GetPixels32 of a 1024 x 1024 RGBA texture through its row (the
// readable rule, the level arithmetic, a new managed Color32 array filled by the texture) against
// the texture area's GetPixels32 into a destination of the same size made for each call, as the
// row makes one. Interleaved repetitions in one run; the ratios of the medians are printed with the
// load average. Before timing, both forms' results are checked equal. Goal: the rows within 1.2x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// The most a mesh takes (the mesh area refuses more than 65,000 vertices).
constexpr int32_t kVertices = 65000;
constexpr int32_t kSide = 1024;

// Process globals: the collector scans static data, so the managed objects stay alive.
VexraEngine::Mesh* s_ScriptMesh = nullptr;
cv::Array<Vector3f>* s_Positions = nullptr;
Mesh* s_Mesh = nullptr;
VexraEngine::Texture2D* s_ScriptTexture = nullptr;
Texture2D* s_Texture = nullptr;

bool Prepare()
{
    s_ScriptMesh = cv::New<VexraEngine::Mesh>();
    s_ScriptMesh->Construct();
    s_Positions = cv::Array<Vector3f>::New(kVertices);
    for (int32_t i = 0; i < kVertices; ++i)
        (*s_Positions)[i] = Vector3f(static_cast<float>(i % 256), static_cast<float>(i / 256), 0.5f);
    s_Mesh = Object::Produce<Mesh>();
    s_Mesh->Reset();

    s_ScriptTexture = cv::New<VexraEngine::Texture2D>();
    s_ScriptTexture->Construct(kSide, kSide, 4, false, false);
    s_Texture = static_cast<Texture2D*>(Scripting::NativePointerOfWrapper(s_ScriptTexture));
    cv::Array<ColorRGBA32>* pattern = cv::Array<ColorRGBA32>::New(kSide * kSide);
    for (int32_t i = 0; i < kSide * kSide; ++i)
        (*pattern)[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16), 255);
    s_ScriptTexture->SetPixels32(pattern);

    // Both forms give the same results.
    s_ScriptMesh->SetArrayForChannelImpl(0, 0, 3, s_Positions, kVertices);
    s_Mesh->SetVertices(s_Positions->Elements(), kVertices);
    auto* direct = static_cast<VexraEngine::Mesh*>(Scripting::WrapperForObject(s_Mesh));
    System::Array* a = s_ScriptMesh->GetAllocArrayFromChannelImpl(0, 0, 3);
    System::Array* b = direct->GetAllocArrayFromChannelImpl(0, 0, 3);
    if (a == nullptr || b == nullptr || a->Length() != kVertices || b->Length() != kVertices ||
        std::memcmp(a->Data(), b->Data(), kVertices * sizeof(Vector3f)) != 0 ||
        std::memcmp(a->Data(), s_Positions->Elements(), kVertices * sizeof(Vector3f)) != 0)
        return false;
    cv::Array<ColorRGBA32>* scripted = s_ScriptTexture->GetPixels32(0);
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(kSide) * kSide);
    if (scripted == nullptr || scripted->Length() != kSide * kSide ||
        !s_Texture->GetPixels32(0, pixels.data(), static_cast<int64_t>(pixels.size())))
        return false;
    return std::memcmp(scripted->Elements(), pixels.data(), pixels.size() * sizeof(ColorRGBA32)) == 0 &&
           std::memcmp(scripted->Elements(), pattern->Elements(), pixels.size() * sizeof(ColorRGBA32)) == 0;
}

void BM_MeshSetVerticesRow(benchmark::State& state)
{
    for (auto _ : state)
        s_ScriptMesh->SetArrayForChannelImpl(0, 0, 3, s_Positions, kVertices);
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MeshSetVerticesRow)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_MeshSetVerticesDirect(benchmark::State& state)
{
    for (auto _ : state)
        s_Mesh->SetVertices(s_Positions->Elements(), kVertices);
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MeshSetVerticesDirect)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Texture2DGetPixels32Row(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_ScriptTexture->GetPixels32(0));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Texture2DGetPixels32Row)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Texture2DGetPixels32Direct(benchmark::State& state)
{
    for (auto _ : state)
    {
        dynamic_array<ColorRGBA32> pixels(static_cast<size_t>(kSide) * kSide, ColorRGBA32(), MemLabel::TempAlloc);
        benchmark::DoNotOptimize(s_Texture->GetPixels32(0, pixels.data(), static_cast<int64_t>(pixels.size())));
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Texture2DGetPixels32Direct)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("GraphicsBindingsBenchmark", &RegisterEngineScriptingClasses,
                                      &InstallBindingsInternalCalls))
        return 1;
    if (!Prepare())
    {
        std::fprintf(stderr, "GraphicsBindingsBenchmark: the rows and the areas' calls disagree\n");
        return 1;
    }
    return RunInterleavedComparisons("GraphicsBindingsBenchmark", argc, argv,
                                     {{"BM_MeshSetVerticesRow", "BM_MeshSetVerticesDirect"},
                                      {"BM_Texture2DGetPixels32Row", "BM_Texture2DGetPixels32Direct"}});
}
