// The UI framework's event-system frame against the ray casts it stands on, in one run: one frame
// of the active event system with the standalone module and a physics raycaster on the camera,
// 10 fingers held over a grid of 200 box colliders (every touch read, cast through the raycaster
// registry and the query cache, the hits sorted, hover and drag handled), against the same 10 ray
// casts issued directly through the managed interface (Camera.ScreenPointToRay and
// Physics.RaycastAll with the raycaster's reach and mask). Randomly interleaved repetitions; the
// ratio of the medians at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/UiBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Bindings/InputBindings.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "ScriptingAPI/EngineClasses.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"
#include "UI/UIFramework.h"

namespace
{
using namespace VexraEngine::EventSystems;

constexpr int kTouches = 10;
constexpr int kTargets = 200;

struct Scene
{
    EventSystem* system = nullptr;
    VexraEngine::Camera* camera = nullptr;
    PhysicsRaycaster* raycaster = nullptr;
    std::vector<VexraEngine::Touch> touches;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

int32_t TouchCount() { return static_cast<int32_t>(GetScene().touches.size()); }
bool TouchAt(int32_t index, void* record)
{
    if (index < 0 || index >= TouchCount())
        return false;
    std::memcpy(record, &GetScene().touches[static_cast<size_t>(index)], sizeof(VexraEngine::Touch));
    return true;
}

VexraEngine::GameObject* MakeObject(const char* name)
{
    VexraEngine::GameObject* object = cv::New<VexraEngine::GameObject>();
    cv::NewStrongHandle(object);
    object->Construct(cv::Str(name));
    return object;
}

bool MakeScene()
{
    Scene& scene = GetScene();
    PhysicsManager::InitializeClass();
    SetGameManager(kPhysicsManager, Object::Produce<PhysicsManager>());
    InputManager* input = Object::Produce<InputManager>();
    input->Reset();
    SetGameManager(kInputManager, input);
    SetGameManager(kTimeManager, Object::Produce<TimeManager>());
    GetFixedSizeScreenManager().SetSize(640, 400);
    SetScriptTouchSource({&TouchCount, &TouchAt, nullptr});
    VexraEngine::GameObject* host = MakeObject("EventSystem");
    scene.system = host->AddComponent<EventSystem>();
    host->AddComponent<StandaloneInputModule>();
    VexraEngine::GameObject* eye = MakeObject("Camera");
    eye->get_transform()->set_position(Vector3f(0, 0, -30));
    scene.camera = eye->AddComponent<VexraEngine::Camera>();
    scene.raycaster = eye->AddComponent<PhysicsRaycaster>();
    // 200 unit boxes on a 20 x 10 grid facing the camera.
    for (int i = 0; i < kTargets; ++i)
    {
        VexraEngine::GameObject* box = MakeObject("Target");
        box->get_transform()->set_position(Vector3f(static_cast<float>(i % 20) * 1.5f - 14.25f,
                                                    static_cast<float>(i / 20) * 1.5f - 6.75f, 0.0f));
        box->AddComponent<VexraEngine::BoxCollider>();
    }
    // Ten fingers held on ten targets (each of them began once, in the frames before the runs).
    for (int f = 0; f < kTouches; ++f)
    {
        const Vector3f at = scene.camera->WorldToScreenPoint(
            Vector3f(static_cast<float>(f * 2) * 1.5f - 14.25f, static_cast<float>(f % 10) * 1.5f - 6.75f, 0.0f));
        VexraEngine::Touch touch{};
        touch.m_FingerId = f;
        touch.m_Phase = 0;
        touch.m_Position = touch.m_RawPosition = Vector2f(at.x, at.y);
        scene.touches.push_back(touch);
    }
    scene.system->Update();  // the module becomes active
    scene.system->Update();  // the fingers go down
    for (VexraEngine::Touch& touch : scene.touches)
        touch.m_Phase = 2;   // held from now on
    scene.system->Update();
    // Every finger is over a target.
    Ray ray = scene.camera->ScreenPointToRay(Vector3f(scene.touches[0].m_Position.x, scene.touches[0].m_Position.y, 0));
    return VexraEngine::Physics::RaycastAll(ray, 1000.0f, -1, 0)->Length() == 1;
}

void BM_EventSystemFrame(benchmark::State& state)
{
    EventSystem* system = GetScene().system;
    for (auto _ : state)
        system->Update();
    state.SetItemsProcessed(state.iterations() * kTouches);
}
BENCHMARK(BM_EventSystemFrame)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_DirectRayCasts(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (const VexraEngine::Touch& touch : scene.touches)
        {
            const Ray ray = scene.camera->ScreenPointToRay(Vector3f(touch.m_Position.x, touch.m_Position.y, 0.0f));
            const float reach = PhysicsRaycaster::ReachAlong(ray.GetDirection().z, scene.camera->get_nearClipPlane(),
                                                             scene.camera->get_farClipPlane());
            benchmark::DoNotOptimize(
                VexraEngine::Physics::RaycastAll(ray, reach, scene.raycaster->get_effectiveMask(), 0));
        }
    }
    state.SetItemsProcessed(state.iterations() * kTouches);
}
BENCHMARK(BM_DirectRayCasts)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    if (!StartUiBenchmark("UiEventSystemBenchmark") || !MakeScene())
        return 1;
    return RunInterleavedComparisons("UiEventSystemBenchmark", argc, argv,
                                     {{"BM_EventSystemFrame", "BM_DirectRayCasts"}});
}
