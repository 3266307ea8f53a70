// The analytics bindings' cost: building a 10-key custom event through the scripts' classes
// (CustomEventData's adders, one key of each common type) and sending it through the handler,
// against building the same native event directly and sending it to the same recording analytics
// object, in the same run (the aim: at most 2 times the direct path). The managed path runs the
// pending finalizers every 64 events, as the player's frame does, and counts them.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Networking/VexraAnalytics.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
using VexraEngine::Analytics::CustomEventData;
using VexraEngine::Analytics::VexraAnalyticsHandler;

// Keeps what it was sent, so the work of the sends cannot be dropped.
class RecordingAnalytics final : public VexraAnalytics
{
public:
    size_t parameters = 0;
    int32_t SendCustomEvent(const UserCustomEvent& event) override
    {
        parameters += event.GetParameters().size();
        return 0;
    }
};

struct RecordingManager final : VexraAnalyticsProvider
{
    VexraAnalytics* analytics = nullptr;
    VexraAnalytics* GetAnalytics() override { return analytics; }
};

RecordingAnalytics* g_Analytics = nullptr;

void BM_CustomEventThroughBindings(benchmark::State& state)
{
    VexraAnalyticsHandler* handler = VexraAnalyticsHandler::Create();
    const cv::Str name("level_up"), text("dragon");
    const cv::Str keys[10] = {cv::Str("k0"), cv::Str("k1"), cv::Str("k2"), cv::Str("k3"), cv::Str("k4"),
                              cv::Str("k5"), cv::Str("k6"), cv::Str("k7"), cv::Str("k8"), cv::Str("k9")};
    int frame = 0;
    for (auto _ : state)
    {
        // The frame's finalizer point, as the player runs it (counted: the managed event's cost).
        if (++frame % 64 == 0)
            Scripting::RunPendingFinalizers();
        CustomEventData* event = CustomEventData::Create(name);
        event->AddString(keys[0], text);
        event->AddBool(keys[1], true);
        event->AddInt32(keys[2], 42);
        event->AddUInt32(keys[3], 7u);
        event->AddInt64(keys[4], -5);
        event->AddUInt64(keys[5], 9u);
        event->AddDouble(keys[6], 0.5);
        event->AddChar(keys[7], u'A');
        event->AddInt16(keys[8], -3);
        event->AddByte(keys[9], 200);
        benchmark::DoNotOptimize(handler->SendCustomEvent(event));
        event->Dispose();
    }
    handler->Dispose();
}
BENCHMARK(BM_CustomEventThroughBindings)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_CustomEventDirect(benchmark::State& state)
{
    const std::string name("level_up"), text("dragon");
    const std::string keys[10] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
    for (auto _ : state)
    {
        auto* event = new UserCustomEvent(name);
        event->AddString(keys[0], text);
        event->AddBool(keys[1], true);
        event->AddInt(keys[2], 42);
        event->AddUInt32(keys[3], 7u);
        event->AddInt64(keys[4], -5);
        event->AddInt64(keys[5], 9);
        event->AddDouble(keys[6], 0.5);
        event->AddInt(keys[7], 65);
        event->AddInt(keys[8], -3);
        event->AddInt(keys[9], 200);
        benchmark::DoNotOptimize(g_Analytics->SendCustomEvent(*event));
        delete event;
    }
}
BENCHMARK(BM_CustomEventDirect)->Repetitions(9)->ReportAggregatesOnly(true);

constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses}};
DelayedCallClock ReadClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }
}  // namespace

int main(int argc, char** argv)
{
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    static const char* const kAssemblies[] = {"VexraEngine.dll"};
    ManagedBenchmarkSetup setup{"PlatformBindingsBenchmark", kModules, 1, kAssemblies, 1, &ReadClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    g_Analytics = new RecordingAnalytics();
    RecordingManager manager;
    manager.analytics = g_Analytics;
    SetVexraAnalyticsManager(&manager);
    const int code = RunInterleavedComparisons("PlatformBindingsBenchmark", argc, argv,
                                               {{"BM_CustomEventThroughBindings", "BM_CustomEventDirect"}});
    SetVexraAnalyticsManager(nullptr);
    // The process ends here: the objects and the runtime go with it.
    return code;
}
