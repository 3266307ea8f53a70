// 10,000 custom events of 10 parameters each through the analytics object into a queue of
// records, against RapidJSON's writer building the same records directly in the same run.
// Goal: at most 2x the peer.
//
// BM_AnalyticsCustomEvents builds each UserCustomEvent (name and ten parameters of the six kinds),
// sends it through SendCustomEvent (the switches, the name, count and size limits and the hourly
// window) and queues it as the connect client does: the record's text in the versioned form with
// the "analytics" prefix, appended to the queue. BM_RapidJsonRecords writes the same record texts
// from the same values with one writer each and appends them to a queue of strings.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Networking/VexraAnalytics.h"

namespace
{
constexpr int kEvents = 10000;
const char* const kZones[] = {"forest", "desert", "harbour", "castle"};
uint64_t g_Now = 1700000000000ull;
uint64_t BenchClock() { return g_Now; }

class QueueingAnalytics final : public VexraAnalytics
{
public:
    QueueingAnalytics()
    {
        SetWallClock(&BenchClock);
        GetConfig().maxEventsPerHour.store(UINT32_MAX);
    }
    std::vector<core::string> queue;

protected:
    void Queue(const VexraEngine::CloudWebService::CloudServiceEvent& event) override
    {
        const_cast<VexraEngine::CloudWebService::CloudServiceEvent&>(event).SetTimestamp(g_Now);
        queue.emplace_back();
        event.ToJson(queue.back(), 1, "analytics");
    }
};

void BM_AnalyticsCustomEvents(benchmark::State& state)
{
    QueueingAnalytics* analytics = new QueueingAnalytics();
    for (auto _ : state)
    {
        analytics->queue.clear();
        analytics->queue.reserve(kEvents);
        for (int i = 0; i < kEvents; ++i)
        {
            UserCustomEvent event("level_up");
            event.AddInt("level", i % 90);
            event.AddString("zone", kZones[i % 4]);
            event.AddUInt32("coins", static_cast<uint32_t>(i) * 3u);
            event.AddInt64("score", static_cast<int64_t>(i) * 1000);
            event.AddDouble("time", i * 0.25);
            event.AddBool("boss", (i & 1) != 0);
            event.AddInt("deaths", i % 7);
            event.AddString("weapon", "sword");
            event.AddUInt32("xp", static_cast<uint32_t>(i));
            event.AddBool("hard", (i & 2) != 0);
            if (analytics->SendCustomEvent(event) != kResultOk)
                state.SkipWithError("an event was refused");
        }
        benchmark::DoNotOptimize(analytics->queue.data());
    }
    analytics->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}

void BM_RapidJsonRecords(benchmark::State& state)
{
    std::vector<std::string> queue;
    for (auto _ : state)
    {
        queue.clear();
        queue.reserve(kEvents);
        for (int i = 0; i < kEvents; ++i)
        {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.StartObject();
            writer.Key("type");
            writer.String("analytics.custom.v1");
            writer.Key("msg");
            writer.StartObject();
            writer.Key("ts");
            writer.Uint64(g_Now);
            writer.Key("name");
            writer.String("level_up");
            writer.Key("custom_params");
            writer.StartObject();
            writer.Key("level");
            writer.Int(i % 90);
            writer.Key("zone");
            writer.String(kZones[i % 4]);
            writer.Key("coins");
            writer.Uint(static_cast<uint32_t>(i) * 3u);
            writer.Key("score");
            writer.Uint64(static_cast<uint64_t>(i) * 1000);
            writer.Key("time");
            writer.Double(i * 0.25);
            writer.Key("boss");
            writer.Bool((i & 1) != 0);
            writer.Key("deaths");
            writer.Int(i % 7);
            writer.Key("weapon");
            writer.String("sword");
            writer.Key("xp");
            writer.Uint(static_cast<uint32_t>(i));
            writer.Key("hard");
            writer.Bool((i & 2) != 0);
            writer.EndObject();
            writer.EndObject();
            writer.EndObject();
            queue.emplace_back(buffer.GetString(), buffer.GetSize());
        }
        benchmark::DoNotOptimize(queue.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
}  // namespace

BENCHMARK(BM_AnalyticsCustomEvents)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RapidJsonRecords)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunInterleavedComparisons("AnalyticsBenchmark", argc, argv,
                                     {{"BM_AnalyticsCustomEvents", "BM_RapidJsonRecords"}});
}
