// The UI framework's graphics rebuilt each frame against filling the same quads directly, in one
// run: 2,000 graphics on one canvas, every one marked geometry-dirty and rebuilt in the canvas
// will-render pass (the rebuild queue, Graphic.Rebuild, the shared vertex builder filling the
// shared mesh, CanvasRenderer.SetMesh), against two peers handing the same 2,000 quads to the same
// canvas renderers: the canvas area's own path (the canvas benchmark's, CanvasBatchBenchmark.cpp:
// a native mesh filled through the engine's mesh calls and given to each native renderer), and the
// same quads written into one managed mesh through the managed Mesh list calls. Randomly
// interleaved repetitions; the ratio of the medians at the end, one line a peer.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/UiBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/Graphics/Graphic.h"
#include "UI/UIFramework.h"

namespace
{
using namespace VexraEngine::UI;

constexpr int kGraphics = 2000;

// A graphic of the vertex path with the base's quad.
class BenchGraphic final : public Graphic
{
public:
    void Construct()
    {
        Graphic::Construct();
        m_UseMeshPath = false;
    }
    CV_CLASS(BenchGraphic, Graphic, CV_METHOD_AS(Construct, ".ctor"));
};

struct Scene
{
    std::vector<BenchGraphic*> graphics;
    std::vector<VexraEngine::CanvasRenderer*> renderers;
    std::vector<UI::CanvasRenderer*> nativeRenderers;
    ::Mesh* nativeMesh = nullptr;
    VexraEngine::Mesh* mesh = nullptr;
    cv::List<Vector3f>* positions = nullptr;
    cv::List<ColorRGBA32>* colors = nullptr;
    cv::List<Vector2f>* uvs = nullptr;
    cv::List<int32_t>* indices = nullptr;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

VexraEngine::GameObject* MakeObject(const char* name, VexraEngine::GameObject* parent)
{
    VexraEngine::GameObject* object = cv::New<VexraEngine::GameObject>();
    cv::NewStrongHandle(object);
    object->Construct(cv::Str(name));
    object->AddComponent<VexraEngine::RectTransform>();
    if (parent != nullptr)
        object->get_transform()->SetParent(parent->get_transform(), false);
    return object;
}

bool MakeScene()
{
    Scene& scene = GetScene();
    SetGameManager(kTimeManager, Object::Produce<TimeManager>());
    VexraEngine::GameObject* root = MakeObject("Canvas", nullptr);
    root->AddComponent<VexraEngine::Canvas>();
    for (int i = 0; i < kGraphics; ++i)
    {
        VexraEngine::GameObject* object = MakeObject("Graphic", root);
        scene.renderers.push_back(object->AddComponent<VexraEngine::CanvasRenderer>());
        scene.nativeRenderers.push_back(static_cast<UI::CanvasRenderer*>(scene.renderers.back()->m_CachedPtr));
        scene.graphics.push_back(object->AddComponent<BenchGraphic>());
    }
    scene.nativeMesh = Object::Produce<::Mesh>();
    scene.nativeMesh->Reset();
    scene.mesh = cv::New<VexraEngine::Mesh>();
    cv::NewStrongHandle(scene.mesh);
    scene.mesh->Construct();
    scene.positions = cv::New<cv::List<Vector3f>>();
    scene.colors = cv::New<cv::List<ColorRGBA32>>();
    scene.uvs = cv::New<cv::List<Vector2f>>();
    scene.indices = cv::New<cv::List<int32_t>>();
    for (System::Object* list : {static_cast<System::Object*>(scene.positions), static_cast<System::Object*>(scene.colors),
                                 static_cast<System::Object*>(scene.uvs), static_cast<System::Object*>(scene.indices)})
        cv::NewStrongHandle(list);
    VexraEngine::Canvas::SendWillRenderCanvases();
    return CanvasRebuildQueue::get_Instance()->get_graphicCount() == 0;
}

void BM_GraphicsRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (BenchGraphic* graphic : scene.graphics)
            graphic->MarkGeometryDirty();
        VexraEngine::Canvas::SendWillRenderCanvases();
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
BENCHMARK(BM_GraphicsRebuild)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DirectQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        for (VexraEngine::CanvasRenderer* renderer : scene.renderers)
        {
            scene.positions->Clear();
            scene.colors->Clear();
            scene.uvs->Clear();
            scene.indices->Clear();
            const float corners[4][2] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
            for (const auto& corner : corners)
            {
                scene.positions->Add(Vector3f(corner[0], corner[1], 0.0f));
                scene.colors->Add(white);
                scene.uvs->Add(Vector2f(corner[0] > 0 ? 1.0f : 0.0f, corner[1] > 0 ? 1.0f : 0.0f));
            }
            for (int32_t index : {0, 1, 2, 2, 3, 0})
                scene.indices->Add(index);
            scene.mesh->Clear();
            scene.mesh->SetVertices(scene.positions);
            scene.mesh->SetColors(scene.colors);
            scene.mesh->SetUVs(0, scene.uvs);
            scene.mesh->SetTriangles(scene.indices, 0, true);
            renderer->SetMesh(scene.mesh);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
BENCHMARK(BM_DirectQuads)->Repetitions(9)->ReportAggregatesOnly(true);

// The canvas area's path: the quad's streams written natively into one engine mesh, handed to each
// native renderer (which takes the mesh's data, as from the framework's shared mesh).
void BM_NativeQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    const Vector3f positions[4] = {{-50, -50, 0}, {-50, 50, 0}, {50, 50, 0}, {50, -50, 0}};
    const uint32_t colors[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    ::Mesh& mesh = *scene.nativeMesh;
    for (auto _ : state)
    {
        for (UI::CanvasRenderer* renderer : scene.nativeRenderers)
        {
            mesh.Clear(true);
            mesh.SetVertices(positions, 4);
            mesh.SetColors32(colors, 4);
            mesh.SetUVs(0, uvs, 2, 4);
            mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
            renderer->SetMesh(&mesh);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
BENCHMARK(BM_NativeQuads)->Repetitions(9)->ReportAggregatesOnly(true);

void RegisterBenchmarkClasses(cv::Image* image)
{
    RegisterUIFrameworkClasses(image);
    cv::RegisterClass<BenchGraphic>(image);
}
}  // namespace

int main(int argc, char** argv)
{
    if (!StartUiBenchmark<&RegisterBenchmarkClasses>("UiGraphicsBenchmark") || !MakeScene())
        return 1;
    return RunInterleavedComparisons("UiGraphicsBenchmark", argc, argv,
                                     {{"BM_GraphicsRebuild", "BM_NativeQuads"}, {"BM_GraphicsRebuild", "BM_DirectQuads"}});
}
