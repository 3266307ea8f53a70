// The scripts' mesh and text interface against what it stands for, in one run:
// - a mesh of 10,000 vertices filled from lists the way the UI framework fills its canvas meshes
//   (Mesh.SetVertices, SetColors of Color32, SetUVs of set 0 and SetTriangles of sub-mesh 0, each
//   handing the list's own array and count through the readable and sub-mesh checks, the row and
//   the binding's body) against the mesh area's setters called with the same buffers;
// - TextGenerator.Populate of a string and settings equal to the last ones (the cache hit) against
//   the same text laid out again after Invalidate (the miss).
// Randomly interleaved repetitions; the ratios of the medians at the end.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Bindings/Tests/TestFont.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int32_t kVertices = 10000;
template <class T>
using ManagedList = System::Collections::Generic::List<T>;

struct World
{
    VexraEngine::Mesh* scriptMesh = nullptr;
    Mesh* mesh = nullptr;
    ManagedList<Vector3f>* positions = nullptr;
    ManagedList<ColorRGBA32>* colors = nullptr;
    ManagedList<Vector2f>* uvs = nullptr;
    ManagedList<int32_t>* triangles = nullptr;
    VexraEngine::TextGenerator* generator = nullptr;
    VexraEngine::TextGenerationSettings settings;
    cv::Str text;
    std::vector<int32_t> made;
};

World& GetWorld()
{
    static World world;
    return world;
}

template <class T>
ManagedList<T>* NewList(int32_t capacity)
{
    auto* list = cv::New<ManagedList<T>>();
    list->EnsureCapacity(capacity);
    return list;
}

bool MakeWorld()
{
    World& w = GetWorld();
    w.positions = NewList<Vector3f>(kVertices);
    w.colors = NewList<ColorRGBA32>(kVertices);
    w.uvs = NewList<Vector2f>(kVertices);
    w.triangles = NewList<int32_t>(kVertices / 4 * 6);
    for (int32_t i = 0; i < kVertices; ++i)
    {
        const float x = static_cast<float>(i % 100), y = static_cast<float>(i / 100);
        w.positions->Add(Vector3f(x, y, 0));
        w.colors->Add(ColorRGBA32(static_cast<uint8_t>(i), 128, 255, 255));
        w.uvs->Add(Vector2f(x / 100, y / 100));
    }
    for (int32_t quad = 0; quad < kVertices / 4; ++quad)
        for (int32_t corner : {0, 1, 2, 2, 3, 0})
            w.triangles->Add(quad * 4 + corner);
    w.scriptMesh = cv::New<VexraEngine::Mesh>();
    w.scriptMesh->Construct();
    w.scriptMesh->set_subMeshCount(1);
    w.mesh = Object::Produce<Mesh>();
    w.mesh->Reset();
    w.mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    w.mesh->SetSubMeshCount(1);

    TextRendering::Font* font = testfont::MakeFont(w.made);
    if (font->GetImpl().m_FontData.empty())
        return false;
    w.generator = VexraEngine::TextGenerator::Create();
    w.settings.font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(font));
    w.settings.color = ColorRGBAf(1, 1, 1, 1);
    w.settings.fontSize = 16;
    w.settings.lineSpacing = 1.0f;
    w.settings.scaleFactor = 1.0f;
    w.settings.extents = Vector2f(300, 100);
    w.settings.pivot = Vector2f(0.5f, 0.5f);
    w.text = cv::Str(Scripting::NewString("The quick brown fox jumps over the lazy dog 0123456789"));
    return w.generator->Populate(w.text, w.settings) && w.generator->get_verts()->get_Count() > 0;
}

void BM_MeshListsThroughTheInterface(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
    {
        w.scriptMesh->SetVertices(w.positions);
        w.scriptMesh->SetColors(w.colors);
        w.scriptMesh->SetUVs(0, w.uvs);
        w.scriptMesh->SetTriangles(w.triangles, 0);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MeshListsThroughTheInterface)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_MeshNativeSetters(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
    {
        w.mesh->SetVertices(w.positions->_items->Elements(), kVertices);
        w.mesh->SetColors32(reinterpret_cast<const uint32_t*>(w.colors->_items->Elements()), kVertices);
        w.mesh->SetUVs(0, reinterpret_cast<const float*>(w.uvs->_items->Elements()), 2, kVertices);
        w.mesh->SetIndices(reinterpret_cast<const uint32_t*>(w.triangles->_items->Elements()),
                           static_cast<uint32_t>(w.triangles->get_Count()), 0, kPrimitiveTriangles, true);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MeshNativeSetters)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PopulateCacheHit(benchmark::State& state)
{
    World& w = GetWorld();
    w.generator->Populate(w.text, w.settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.generator->Populate(w.text, w.settings));
}
BENCHMARK(BM_PopulateCacheHit)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PopulateCacheMiss(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
    {
        w.generator->Invalidate();
        benchmark::DoNotOptimize(w.generator->Populate(w.text, w.settings));
    }
}
BENCHMARK(BM_PopulateCacheMiss)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartEngineAssemblyBenchmark("MeshApiBenchmark", &RegisterEngineScriptingClasses, &InstallBindingsInternalCalls))
        return 1;
    static SpyGfxDevice device;
    GetGraphicsCaps().maxTextureSize = 4096;
    GetGraphicsCaps().npotSupport = 2;
    SetGfxDevice(&device);
    if (!MakeWorld())
        return 1;
    return RunInterleavedComparisons("MeshApiBenchmark", argc, argv,
                                     {{"BM_MeshListsThroughTheInterface", "BM_MeshNativeSetters"},
                                      {"BM_PopulateCacheHit", "BM_PopulateCacheMiss"}});
}
