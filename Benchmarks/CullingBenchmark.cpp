// Renderer culling: the bounds of 10,000 renderers (a 100 x 100 grid of unit cubes, about a third
// inside the view) culled on the job queue (ScheduleRendererCullingJobs over the scene's dynamic
// source: visibility, planes, layer distance, ranges packed into one list) against a plain
// single-threaded loop of sphere-plane tests over the same bounds, both timed in every iteration
// of the same run (a block of eight cullings each). The argument is the job queue's worker count;
// the counters are the medians in microseconds ("jobs_us", "plain_us") and "plain_over_jobs", the
// plain loop's time over the jobs'.
//
// Camera culling: the same grid as 10,000 mesh renderers seen by a camera at the same place, set up
// as a loaded scene has them: one unit cube mesh with its buffers on the (stand-in) device, one
// material whose shared data is built: Camera::CullWithFlags (the culling jobs, the per-type filter jobs, the callbacks)
// and the render nodes of the visible renderers (GetOrCreateSharedRendererScene: the node jobs),
// against the plain sphere-plane loop over the scene's same bounds, both in each iteration. The
// argument is the worker count; the counters are as above, "nodes" the node count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Materials/Material.h"

namespace
{
constexpr int kGridSide = 100;
constexpr int kRenderers = kGridSide * kGridSide;

Plane NormalizedPlane(const Vector3f& normal, float distance)
{
    Plane plane(normal, distance);
    plane.Normalize();
    return plane;
}

// A perspective view from (100, 20, 10) down -z: 60 degrees vertically, aspect 1.5, 0.3 to 150.
CullingParameters MakeView()
{
    CullingParameters params;
    const Vector3f p(100, 20, 10);
    const float tv = std::tan(30.0f * 3.14159265f / 180.0f);
    const float th = tv * 1.5f;
    params.position = p;
    params.cullingPlanes[kCullingPlaneLeft] = NormalizedPlane(Vector3f(1, 0, -th), -p.x + p.z * th);
    params.cullingPlanes[kCullingPlaneRight] = NormalizedPlane(Vector3f(-1, 0, -th), p.x + p.z * th);
    params.cullingPlanes[kCullingPlaneBottom] = NormalizedPlane(Vector3f(0, 1, -tv), -p.y + p.z * tv);
    params.cullingPlanes[kCullingPlaneTop] = NormalizedPlane(Vector3f(0, -1, -tv), p.y + p.z * tv);
    params.cullingPlanes[kCullingPlaneNear] = Plane(Vector3f(0, 0, -1), p.z - 0.3f);
    params.cullingPlanes[kCullingPlaneFar] = Plane(Vector3f(0, 0, 1), 150.0f - p.z);
    params.cullingPlaneCount = 6;
    return params;
}

struct GridScene
{
    GridScene() : nodes(kRenderers), bounds(kRenderers)
    {
        for (int i = 0; i < kRenderers; ++i)
        {
            nodes[i].renderer = &renderer;
            bounds[i] = AABB(Vector3f(2.0f * (i % kGridSide), 0.5f, -2.0f * (i / kGridSide)), Vector3f(0.5f, 0.5f, 0.5f));
        }
    }
    CullingTestScene::StubRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// The plain loop: a sphere around each box against the six planes, one at a time.
int32_t PlainSphereCull(const CullingParameters& params, const AABB* bounds, int32_t count, int32_t* out)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f& c = bounds[i].GetCenter();
        const float radius = Magnitude(bounds[i].GetExtent());
        bool inside = true;
        for (int32_t p = 0; p < params.cullingPlaneCount && inside; ++p)
            inside = params.cullingPlanes[p].GetDistanceToPoint(c) >= -radius;
        if (inside)
            out[kept++] = i;
    }
    return kept;
}

double Median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One iteration's block of rounds: the jobs from start to jobsDone (the manual time), the plain
// loop from jobsDone to plainDone, per round in microseconds.
using Clock = std::chrono::steady_clock;
struct RoundTimes
{
    std::vector<double> jobs, plain;

    void Add(benchmark::State& state, Clock::time_point start, Clock::time_point jobsDone, Clock::time_point plainDone,
             int rounds)
    {
        const double jobSeconds = std::chrono::duration<double>(jobsDone - start).count() / rounds;
        state.SetIterationTime(jobSeconds);
        jobs.push_back(jobSeconds * 1e6);
        plain.push_back(std::chrono::duration<double>(plainDone - jobsDone).count() / rounds * 1e6);
    }
    // The medians and their ratio as counters.
    void Report(benchmark::State& state)
    {
        const double j = Median(jobs), p = Median(plain);
        state.counters["jobs_us"] = j;
        state.counters["plain_us"] = p;
        state.counters["plain_over_jobs"] = j > 0.0 ? p / j : 0.0;
    }
};

void BM_RendererCulling(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    CreateJobQueue(workers);
    const GridScene scene;
    const CullingParameters params = MakeView();
    CullingInput input;
    input.parameters = &params;
    input.sources[kRendererSourceDynamic] =
        RendererCullingSource{scene.bounds.data(), scene.nodes.data(), static_cast<uint32_t>(kRenderers)};
    std::vector<int32_t> jobIndices(kRenderers), plainIndices(kRenderers);
    VisibleRendererList lists[kRendererSourceCount];
    lists[kRendererSourceDynamic].indices = jobIndices.data();

    RoundTimes times;
    int32_t plainCount = 0;
    // Each iteration culls a block of kRounds with the jobs, then the same with the plain loop, so
    // that the workers stay awake through the block as they do through a frame's cameras.
    constexpr int kRounds = 8;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
        {
            JobFence fence;
            ScheduleRendererCullingJobs(fence, JobFence(), input, lists);
            JobFence::Sync(fence);
        }
        const Clock::time_point jobsDone = Clock::now();
        for (int round = 0; round < kRounds; ++round)
        {
            plainCount = PlainSphereCull(params, scene.bounds.data(), kRenderers, plainIndices.data());
            benchmark::DoNotOptimize(plainIndices.data());
        }
        times.Add(state, start, jobsDone, Clock::now(), kRounds);
    }
    times.Report(state);
    state.counters["visible"] = lists[kRendererSourceDynamic].count;
    state.counters["visible_plain"] = plainCount;
    DestroyJobQueue();
}
BENCHMARK(BM_RendererCulling)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->MinTime(1.0);

// The grid as mesh renderers sharing one material, and the camera of MakeView (looking down -z:
// turned about y).
struct MeshGridScene
{
    MeshGridScene()
    {
        SetGfxDevice(&device);
        mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        const Vector3f corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                     {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
        const uint32_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        mesh->SetVertices(corners, 8);
        mesh->SetIndices(faces, 36, 0, kPrimitiveTriangles);
        mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        mesh->CreateGpuBuffers();   // loading uploads a mesh before anything draws it
        // A loaded scene's materials have their shared data built before the first camera culls
        // (the shader's defaults applied); the benchmark has no shaders, so it marks it built.
        material = Object::Produce<Material>(MemLabel::Material);
        SharedMaterialData* data = material->GetSharedMaterialData();
        data->m_PropertiesValid = true;
        data->Release();
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Cube", {"Transform", "MeshFilter"});
            static_cast<Transform*>(go->GetTransform())
                ->SetPosition(Vector3f(2.0f * (i % kGridSide), 0.5f, -2.0f * (i / kGridSide)));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
            AddComponentsByName(*go, {"MeshRenderer"});
            go->QueryComponent<MeshRenderer>()->SetMaterial(PPtr<Material>(material), 0);
            objects.push_back(go);
        }
        GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
        static_cast<Transform*>(go->GetTransform())->SetPosition(Vector3f(100, 20, 10));
        static_cast<Transform*>(go->GetTransform())->SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
        objects.push_back(go);
        camera = go->QueryComponent<Camera>();
        camera->SetFieldOfView(60.0f);
        camera->SetAspect(1.5f);
        camera->SetNear(0.3f);
        camera->SetFar(150.0f);
    }
    ~MeshGridScene()
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        DestroyObject(mesh);
        DestroyObject(material);
        SetGfxDevice(nullptr);
    }
    SpyGfxDevice device;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    Camera* camera = nullptr;
    std::vector<GameObject*> objects;
};

void BM_CameraCullingAndNodes(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    CreateJobQueue(workers);
    MeshGridScene scene;
    std::vector<int32_t> plainIndices(kRenderers);
    RoundTimes times;
    int32_t plainCount = 0;
    uint32_t visible = 0;
    size_t nodes = 0;
    {
        CullResults warm;   // the first cull brings the renderers' boxes into the scene
        scene.camera->CullWithFlags(warm, 0);
    }
    constexpr int kRounds = 4;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
        {
            CullResults results;
            scene.camera->CullWithFlags(results, 0);
            SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
            visible = results.GetVisibleList(kRendererSourceDynamic).count;
            nodes = shared != nullptr ? shared->GetRenderNodeQueue().GetNodeCount() : 0;
        }
        const Clock::time_point jobsDone = Clock::now();
        // The plain loop reads the same boxes, in the same planes.
        RendererScene& rendererScene = GetRendererScene();
        CullingParameters params;
        scene.camera->FillCullingParameters(params);
        for (int round = 0; round < kRounds; ++round)
        {
            plainCount = PlainSphereCull(params, rendererScene.GetDynamicBounds(), static_cast<int32_t>(rendererScene.GetDynamicCount()),
                                         plainIndices.data());
            benchmark::DoNotOptimize(plainIndices.data());
        }
        times.Add(state, start, jobsDone, Clock::now(), kRounds);
    }
    times.Report(state);
    state.counters["visible"] = visible;
    state.counters["visible_plain"] = plainCount;
    state.counters["nodes"] = static_cast<double>(nodes);
    DestroyJobQueue();
}
BENCHMARK(BM_CameraCullingAndNodes)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->MinTime(1.0);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartRendererObjectModel({}, true, true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopObjectModel();
    Object::CleanupObjectModel();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
