// The platform services' per-message costs: reading a received remote notification of 1,000
// entries (the depth check and the split into the record and its user info) and converting it to
// managed objects (as the scripts read its user info), each against RapidJSON's DOM parse of the
// same payload written as JSON, in the same run; and the social gaming result queue's round trip
// (queue from a handler, deliver on the main thread).
#include <benchmark/benchmark.h>

#include <string>

#include <rapidjson/document.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Bindings/NotificationConversions.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Platform/GameCenter/GameCenterResults.h"
#include "Runtime/Platform/Notifications.h"

namespace
{
constexpr int kEntries = 1000;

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

std::string MakeJson()
{
    std::string json = "{\"aps\":{\"alert\":\"Hello\",\"badge\":3}";
    for (int i = 0; i < kEntries; ++i)
    {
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
        RemoteNotificationRecord record;
        benchmark::DoNotOptimize(ParseRemoteNotification(payload, record));
        benchmark::DoNotOptimize(record.userInfo.GetDictionary().size());
    }
}
BENCHMARK(BM_RemoteNotificationPayload1000)->Unit(benchmark::kMicrosecond);

void RegisterNothing(cv::Image*) {}
constexpr cv::ModuleEntry kModules[] = {{"PlatformServicesBench.dll", "PlatformServicesBench", &RegisterNothing}};

void BM_NotificationPayloadToManaged1000(benchmark::State& state)
{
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
        rapidjson::Document document;
        document.Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(document.MemberCount());
    }
}
BENCHMARK(BM_RapidJsonDomParse1000)->Unit(benchmark::kMicrosecond);

void IgnoreResult(const GameCenterDelivery& delivery) { benchmark::DoNotOptimize(delivery.value); }

void BM_GameCenterResultRoundTrip(benchmark::State& state)
{
    SetGameCenterResultInvoker(&IgnoreResult);
    for (auto _ : state)
    {
        QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 1, "done");
        benchmark::DoNotOptimize(DeliverOneGameCenterResult());
    }
    SetGameCenterResultInvoker(nullptr);
}
BENCHMARK(BM_GameCenterResultRoundTrip);
}  // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
