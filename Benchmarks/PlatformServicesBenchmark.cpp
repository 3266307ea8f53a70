// The platform services' per-message costs: reading a received remote notification of 1,000
// entries (the depth check and the split into the record and its user info) and converting it to
// managed objects (as the scripts read its user info), each against RapidJSON's DOM parse of the
// same payload written as JSON, in the same run; the social gaming result queue's round trip
// (queue from a handler, deliver on the main thread); and the render-group update of 10,000
// renderers in 100 groups (every renderer attached again, then the frame's update refreshing the
// groups and writing their records), beside the same frame's update with nothing queued.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Bindings/NotificationConversions.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Graphics/RenderGroupRegistry.h"
#include "Runtime/Graphics/RendererSortGroup.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/GameCenter/GameCenterResults.h"
#include "Runtime/Platform/Notifications.h"

// A mesh-type renderer with the standard transform handler.
class GroupBenchRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(GroupBenchRenderer, Renderer)
public:
    GroupBenchRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererMesh) {}
    static void InitializeClass() { RegisterMeshTestRendererType(); }
    static void CleanupClass() {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Adds no fields of its own, so what it serialises is exactly what the base class
        // transfers.
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GroupBenchRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GroupBenchRenderer)

namespace
{
// Shared by MakePayload and MakeJson. The "aps" entry comes on top of these, so both forms hold
// 1,001 top-level keys.
constexpr int kEntries = 1000;

// Entry i takes its kind from i % 3: key0 is the integer 0, key1 the string "value 1", key2 the
// array [1.0, true]. That makes 334 integers, 333 strings and 333 arrays. MakeJson repeats the
// same choice, so a change here must be made there too or the rows stop comparing equal content.
uikit::PropertyValue MakePayload()
{
    uikit::PropertyValue payload = uikit::PropertyValue::Dictionary();
    auto& entries = payload.GetDictionary();
    entries.emplace("aps", uikit::PropertyValue::Dictionary({{"alert", uikit::PropertyValue::String("Hello")},
                                                            {"badge", uikit::PropertyValue::Integer(3)}}));
    for (int i = 0; i < kEntries; ++i)
    {
        const std::string key = "key" + std::to_string(i);
        if (i % 3 == 0)
            entries.emplace(key, uikit::PropertyValue::Integer(i));
        else if (i % 3 == 1)
            entries.emplace(key, uikit::PropertyValue::String("value " + std::to_string(i)));
        else
            entries.emplace(key, uikit::PropertyValue::Array({uikit::PropertyValue::Real(i * 0.5),
                                                              uikit::PropertyValue::Boolean(true)}));
    }
    return payload;
}

// The text twin of MakePayload. std::to_string writes a double with six decimals, so entry 5
// becomes "key5":[2.500000,true]. Nothing is escaped, because the keys and strings hold only
// letters, digits and spaces.
std::string MakeJson()
{
    std::string json = "{\"aps\":{\"alert\":\"Hello\",\"badge\":3}";
    for (int i = 0; i < kEntries; ++i)
    {
        // The comma can lead each entry because "aps" is already in the object, which also leaves
        // no trailing comma before the closing brace.
        json += ",\"key" + std::to_string(i) + "\":";
        if (i % 3 == 0)
            json += std::to_string(i);
        else if (i % 3 == 1)
            json += "\"value " + std::to_string(i) + "\"";
        else
            json += "[" + std::to_string(i * 0.5) + ",true]";
    }
    return json + "}";
}

void BM_RemoteNotificationPayload1000(benchmark::State& state)
{
    const uikit::PropertyValue payload = MakePayload();
    for (auto _ : state)
    {
        // A new record each pass keeps one parse's user info out of the next; its construction and
        // destruction are part of the measured time.
        RemoteNotificationRecord record;
        benchmark::DoNotOptimize(ParseRemoteNotification(payload, record));
        benchmark::DoNotOptimize(record.userInfo.GetDictionary().size());
    }
}
BENCHMARK(BM_RemoteNotificationPayload1000)->Unit(benchmark::kMicrosecond);

// The module brings no classes, since the benchmark calls only the conversion and the dictionary's
// count.
void RegisterNothing(cv::Image*) {}
constexpr cv::ModuleEntry kModules[] = {{"PlatformServicesBench.dll", "PlatformServicesBench", &RegisterNothing}};

void BM_NotificationPayloadToManaged1000(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count. The
    // static initialiser starts the runtime on the first call only, ahead of the timed loop and of
    // the first conversion.
    static const bool started = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Platform Services Benchmark");
        return true;
    }();
    benchmark::DoNotOptimize(started);
    const uikit::PropertyValue payload = MakePayload();
    for (auto _ : state)
    {
        auto* managed = ToManagedDictionary(payload);
        benchmark::DoNotOptimize(managed->get_Count());
    }
}
BENCHMARK(BM_NotificationPayloadToManaged1000)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonDomParse1000(benchmark::State& state)
{
    const std::string json = MakeJson();
    for (auto _ : state)
    {
        // A new document each pass makes every parse pay for its own allocations and their
        // release. Parse with a const pointer leaves the text unchanged, so all passes read the
        // same input. MemberCount requires an object at the root, which MakeJson writes.
        rapidjson::Document document;
        document.Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(document.MemberCount());
    }
}
BENCHMARK(BM_RapidJsonDomParse1000)->Unit(benchmark::kMicrosecond);

void IgnoreResult(const GameCenterDelivery& delivery) { benchmark::DoNotOptimize(delivery.value); }

void BM_GameCenterResultRoundTrip(benchmark::State& state)
{
    // The invoker is set before the first delivery and cleared after the loop. Queueing and
    // delivering both happen on this one thread, so the row includes no wait for another thread.
    SetGameCenterResultInvoker(&IgnoreResult);
    for (auto _ : state)
    {
        QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 1, "done");
        benchmark::DoNotOptimize(DeliverOneGameCenterResult());
    }
    SetGameCenterResultInvoker(nullptr);
}
BENCHMARK(BM_GameCenterResultRoundTrip);

constexpr int kGroups = 100;
// Keep this a multiple of kGroups: the scene makes kGroupedRenderers / kGroups children per root
// (10000 / 100 = 100), and a remainder would be dropped while SetPerRenderer still divided by the
// full number.
constexpr int kGroupedRenderers = 10000;

// 100 group roots, each with 100 renderer children.
struct GroupedScene
{
    std::vector<GameObject*> roots;
    // Plain pointers into the hierarchies under the roots, usable only until the destructor
    // destroys those.
    std::vector<Renderer*> renderers;

    GroupedScene()
    {
        for (int g = 0; g < kGroups; ++g)
        {
            GameObject* root = CreateGameObjectWithComponents("Group", {"Transform", "RendererSortGroup"});
            Transform& rootTransform = *static_cast<Transform*>(root->GetTransform());
            rootTransform.SetPosition(Vector3f(static_cast<float>(g), 0.0f, 0.0f));
            // Sorting orders run from 0 to 6 and repeat, so groups 1 and 8 both get 1.
            static_cast<RendererSortGroup*>(root->QueryComponent<RendererSortGroup>())->SetSortingOrder(g % 7);
            roots.push_back(root);
            for (int r = 0; r < kGroupedRenderers / kGroups; ++r)
            {
                GameObject* child = CreateGameObjectWithComponents("Renderer", {"Transform", "GroupBenchRenderer"});
                static_cast<Transform*>(child->GetTransform())->SetParent(&rootTransform);
                renderers.push_back(child->QueryComponent<GroupBenchRenderer>());
            }
        }
        // Handles what building the scene left to update, so that the first timed pass does not
        // pay for it. The registry must already exist here.
        GetRenderGroupRegistry()->Update();
    }
    ~GroupedScene()
    {
        // Only the roots are destroyed by name; their renderer children go with the hierarchy.
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
    }
};

void SetPerRenderer(benchmark::State& state)
{
    // The rate flag gives renderers per second over all iterations, and the inversion turns it
    // into seconds per renderer: an iteration of 2 ms shows as 2 ms / 10,000 = 200 ns.
    state.counters["per_renderer"] = benchmark::Counter(
        static_cast<double>(kGroupedRenderers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenderGroupUpdate10000(benchmark::State& state)
{
    GroupedScene scene;
    for (auto _ : state)
    {
        // Repeated in every pass, because otherwise only the first update would have renderers to
        // refresh and the rest would measure the same as the nothing-queued row.
        for (Renderer* renderer : scene.renderers)
            RendererSortGroup::RefreshForRenderer(*renderer);
        UpdateRenderGroups();
        benchmark::DoNotOptimize(GetRenderGroupRegistry()->GetRecords().data());
    }
    SetPerRenderer(state);
}
BENCHMARK(BM_RenderGroupUpdate10000)->Unit(benchmark::kMicrosecond);

void BM_RenderGroupUpdateNothingQueued10000(benchmark::State& state)
{
    GroupedScene scene;
    for (auto _ : state)
    {
        // With no refresh before it, this is the update's fixed cost, to be set against the row
        // above.
        UpdateRenderGroups();
        benchmark::DoNotOptimize(GetRenderGroupRegistry()->GetRecords().data());
    }
}
BENCHMARK(BM_RenderGroupUpdateNothingQueued10000)->Unit(benchmark::kMicrosecond);
}  // namespace

// The memory manager, and the object model with the renderer and sort-group classes and the
// render-group registry for the render-group rows.
int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // Comes before any scene is built, since GroupedScene creates its components by these class
    // names.
    StartRendererObjectModel({RendererTestClassEntry(90280, "GroupBenchRenderer", 25, &GroupBenchRenderer::MakeRegistration),
                              RendererTestClassEntry(90281, "RendererSortGroup", 8, &RendererSortGroup::MakeRegistration)});
    CreateRenderGroupRegistry();

    // Initialize takes the flags it knows out of argv, so whatever is left counts as unrecognised
    // and ends the run before any benchmark starts.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each scene was destroyed when its benchmark function returned, so no grouped renderers
    // remain when the registry goes. The object model stops next, and this thread leaves the
    // memory manager last, after the final maintenance pass.
    DestroyRenderGroupRegistry();
    StopObjectModel();
    Object::CleanupObjectModel();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
