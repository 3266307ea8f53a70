// The canvases' per-frame work for 2,000 UI elements (quads of four materials on a grid, half of
// them overlapping a neighbour) on a recording device: one element's colour changed a frame (the
// canvas rebuilds its batches: the job chain and the vertex writer), and every element moved a
// frame (all records updated, then the same rebuild), on one and on four job workers.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkMain.h"

#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
constexpr int kElements = 2000;

// Build must run before Frame, and Destroy after the last one. There is no destructor, so each
// benchmark calls Destroy itself while the device member, which Build passes to SetGfxDevice,
// still exists.
struct UIScene
{
    SpyGfxDevice device;
    GameObject* root = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> elements;
    // The one mesh and four materials that the elements share; Destroy deletes them.
    std::vector<Object*> assets;

    void Build(int workers)
    {
        CreateJobQueue(workers);
        SetGfxDevice(&device);
        root = CreateGameObjectWithComponents("Canvas", {"RectTransform"});
        canvas = static_cast<UI::Canvas*>(AddComponent(*root, UI::Canvas::GetClassTypeStatic()));
        Mesh* quad = Object::Produce<Mesh>();
        quad->Reset();
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(0, 12, 0), Vector3f(12, 12, 0), Vector3f(12, 0, 0)};
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        quad->SetVertices(positions, 4);
        quad->SetIndices(indices, 6, 0, 0);
        assets.push_back(quad);
        Material* materials[4];
        for (Material*& material : materials)
        {
            material = Object::Produce<Material>(MemLabel::Material);
            assets.push_back(material);
        }
        Transform& parent = *static_cast<Transform*>(root->GetTransform());
        for (int i = 0; i < kElements; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Element", {"RectTransform"});
            auto& transform = *static_cast<Transform*>(go->GetTransform());
            transform.SetParent(&parent, kLocalPositionStays);
            // Fifty columns make 40 rows: element 57 is in column 7 of row 1, at (70, 16). The
            // quads are 12 units a side, so neighbours in a row overlap by 2 units, while rows 16
            // apart leave a gap of 4.
            transform.SetLocalPosition(Vector3f(10.0f * static_cast<float>(i % 50), 16.0f * static_cast<float>(i / 50), 0));
            auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*go, UI::CanvasRenderer::GetClassTypeStatic()));
            renderer->SetMesh(quad);
            renderer->SetMaterialCount(1);
            // Runs of seven consecutive elements share a material: 0 to 6 take the first, 7 to 13
            // the second, and 28 starts again with the first. As 50 is no multiple of 7, runs
            // carry on across row ends.
            renderer->SetMaterial(materials[(i / 7) % 4], 0);
            elements.push_back(renderer);
        }
        // One frame ahead of the timed loop, so that the first build of the whole canvas is not
        // measured.
        Frame();
    }
    void Frame()
    {
        UI::CanvasManager::Get().WillRenderCanvases();
        // Ends the frame with the canvas's jobs, so their time counts in the iteration that
        // started them.
        canvas->SyncJobs();
    }
    void Destroy()
    {
        // The elements go before the mesh and materials they were given; the device and job queue,
        // which Build set up first, go last.
        DestroyGameObjectHierarchy(*root);
        for (Object* asset : assets)
            Object::Delete(asset);
        assets.clear();
        elements.clear();
        SetGfxDevice(nullptr);
        DestroyJobQueue();
    }
};

// Must run before a scene is built, as objects need their types registered. The library may call a
// benchmark function several times, and both benchmarks start here, so the static flag lets the
// registration happen once per process.
void StartEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    RegisterBuiltinMessages();
    MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
    CallInitializeClassCallbacks(*GetTypeRegistry());
    MessageHandler::Get().InitializeClasses();
    Object::InitializeObjectModel();
}

void BM_CanvasOneColourChanged(benchmark::State& state)
{
    StartEngine();
    UIScene scene;
    scene.Build(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state)
    {
        const size_t changed = static_cast<size_t>(frame % kElements);
        ++frame;
        scene.elements[changed]->SetColor(ColorRGBAf(1, 1, 1, (frame & 1) != 0 ? 0.5f : 1.0f));
        scene.Frame();
    }
    // Read before Destroy, which takes the canvas down with its root object.
    state.counters["drawItems"] = scene.canvas->GetBatchData().drawItemCount;
    scene.Destroy();
}
// The argument is the worker count given to Build. Real time is used because the main thread's CPU
// time would leave out work done on the workers.
BENCHMARK(BM_CanvasOneColourChanged)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasEveryElementMoved(benchmark::State& state)
{
    StartEngine();
    UIScene scene;
    scene.Build(static_cast<int>(state.range(0)));
    float offset = 0.0f;
    for (auto _ : state)
    {
        // Flips between 1 and 0, so the elements step 0.5 right in one frame and back in the next:
        // x goes 10, 10.5, 10. Positions never drift, however many iterations run, and the
        // elements keep their distances to each other.
        offset = offset == 0.0f ? 1.0f : 0.0f;
        for (UI::CanvasRenderer* element : scene.elements)
        {
            auto& transform = *static_cast<Transform*>(element->GetGameObject().GetTransform());
            Vector3f position = transform.GetLocalPosition();
            position.x += offset != 0.0f ? 0.5f : -0.5f;
            transform.SetLocalPosition(position);
        }
        scene.Frame();
    }
    scene.Destroy();
}
BENCHMARK(BM_CanvasEveryElementMoved)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) { return RunEngineBenchmarks(argc, argv); }
