// Renderer transform synchronisation: 10,000 renderers whose transforms all moved, brought up to
// date in one gathered step (the change dispatch hands the changed transforms to the renderer
// type's handler in batches on the job queue; each renderer gets its world matrix, previous
// matrix, world box and transform type), against a plain loop that computes the same matrix and
// box for each renderer from its transform with no change tracking. Time per renderer is the
// "per_renderer" counter.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"

// A mesh-type renderer with the standard transform handler.
class BenchRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(BenchRenderer, Renderer)
public:
    BenchRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererMesh) {}
    // Registration for kRendererMesh is what lets changes to these transforms reach
    // StandardHandler. The batch, single and destroy job-data functions are handed over together
    // with it, as one set for the type.
    static void InitializeClass()
    {
        RendererTransformSync::Get()->RegisterType(kRendererMesh, &RendererTransformSync::StandardHandler,
                                                   &RendererTransformSync::CreateBatchJobData,
                                                   &RendererTransformSync::CreateSingleJobData,
                                                   &RendererTransformSync::DestroyJobData);
    }
    static void CleanupClass() {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(BenchRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BenchRenderer)

namespace
{
// MoveAll lays this count out as 100 columns by 100 rows.
constexpr int kRenderers = 10000;

struct Scene
{
    // The three vectors run in parallel: index i in each belongs to the same object. Transforms
    // and renderers are borrowed from the game objects, which the destructor destroys.
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    std::vector<BenchRenderer*> renderers;

    Scene()
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("R", {"Transform", "BenchRenderer"});
            objects.push_back(go);
            transforms.push_back(static_cast<Transform*>(go->GetTransform()));
            renderers.push_back(go->QueryComponent<BenchRenderer>());
            // This must equal the `local` box in BM_PlainMatrixAndBoxLoop, so that both sides
            // transform the same input.
            renderers.back()->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        }
    }
    ~Scene()
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    // Only y depends on the frame, cycling through 0 to 0.99, so two successive frames always give
    // every transform a different position. For example, object 1234 in frame 7 goes to (34, 0.07,
    // 12), the 12 coming from integer division.
    void MoveAll(int frame)
    {
        const float step = static_cast<float>(frame % 100) * 0.01f;
        for (size_t i = 0; i < transforms.size(); ++i)
            transforms[i]->SetPosition(Vector3f(static_cast<float>(i % 100), step, static_cast<float>(i / 100)));
    }
};

void BM_RendererTransformSync(benchmark::State& state)
{
    Scene scene;
    RendererTransformSync& sync = *RendererTransformSync::Get();
    // This takes in the changes left by creating the scene, so that the first timed pass handles
    // only what MoveAll changed.
    sync.Update(GetRendererScene());
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The increment comes first, so the frames start at 1; frame 0 would put object 0 at the
        // origin. Moving is set-up for the measurement and stays outside the timing.
        scene.MoveAll(++frame);
        state.ResumeTiming();
        sync.Update(GetRendererScene());
        sync.AdvanceFrame();
    }
    benchmark::DoNotOptimize(scene.renderers[kRenderers / 2]->GetTransformCache().worldAABB);
    // The rate flag multiplies the count by the iterations and divides by the time, and the invert
    // flag turns that into seconds per renderer. An iteration of 500 microseconds over 10,000
    // renderers reads as 50 ns.
    state.counters["per_renderer"] =
        benchmark::Counter(static_cast<double>(kRenderers), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

// The peer: every renderer's matrix and box from its transform, in one loop on this thread.
void BM_PlainMatrixAndBoxLoop(benchmark::State& state)
{
    Scene scene;
    std::vector<Matrix4x4f> matrices(kRenderers), previous(kRenderers);
    std::vector<AABB> boxes(kRenderers);
    const AABB local(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        scene.MoveAll(++frame);
        state.ResumeTiming();
        for (int i = 0; i < kRenderers; ++i)
        {
            // The old matrix has to be saved before the next line overwrites it, matching the
            // previous matrix that the synchronisation keeps.
            previous[i] = matrices[i];
            matrices[i] = scene.transforms[i]->GetLocalToWorldMatrix();
            boxes[i] = TransformAABB(local, matrices[i]);
        }
        // Letting the buffer's address escape keeps the compiler from treating the boxes as unused
        // results.
        benchmark::DoNotOptimize(boxes.data());
    }
    state.counters["per_renderer"] =
        benchmark::Counter(static_cast<double>(kRenderers), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

BENCHMARK(BM_RendererTransformSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMatrixAndBoxLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

// The thread and memory set-up comes before any object exists, and the classes are registered
// before a Scene creates them by name. Each Scene is local to its benchmark function, so all
// objects are gone before the teardown below starts.
int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartRendererObjectModel({RendererTestClassEntry(90260, "BenchRenderer", 25, &BenchRenderer::MakeRegistration)});
    CreateJobQueue();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The job queue, started last, is stopped first; the thread is detached from the memory
    // manager only after the object model has been cleaned up.
    DestroyJobQueue();
    StopObjectModel();
    Object::CleanupObjectModel();
    GetMemoryManager().DetachThread();
    return 0;
}
