// The game's JSON library on a list of 5,000 records (about 1 MB of text), each against its peer
// measured in the same run: Deserialize against RapidJSON's own DOM parse of the same text, and
// Serialize against RapidJSON's writer producing the same text from the same values. Goal: at
// most 2x the peer for each.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/RapidJsonPeer.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
CV_NAMESPACE("Bench");

class Item final : public System::Object
{
public:
    int32_t id = 0;
    int32_t no = 0;
    int64_t unitKey = 0;
    float rate = 0;
    cv::Str name;
    cv::Str description;
    CV_CLASS(Item, System::Object, CV_SERIALIZED(id, no, unitKey, rate, name, description));
};

void RegisterBenchClasses(cv::Image* image)
{
    Game::RegisterJsonClasses(image);
    cv::RegisterClass<Item>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"GameJsonBench.dll", "GameJsonBench", &RegisterBenchClasses}};

constexpr int kRecords = 5000;

// The list's text, made once by the library from records with varied values.
const std::string& ListText()
{
    static std::string text = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Game JSON Benchmark");
        cv::OpenAssembly("GameJsonBench.dll");
        auto* list = cv::New<cv::List<Item*>>();
        for (int i = 0; i < kRecords; ++i)
        {
            auto* item = cv::New<Item>();
            item->id = 600000 + i;
            item->no = i % 37;
            item->unitKey = 17000000000000000 + i * 7919;
            item->rate = 0.1f * static_cast<float>(i % 100);
            item->name = cv::Str(("name of the item number " + std::to_string(i)).c_str());
            item->description = cv::Str(std::string(120 + i % 40, static_cast<char>('a' + i % 26)).c_str());
            list->Add(item);
        }
        char* bytes = cv::StringToUTF8Malloc(Game::JsonUtil::Serialize(list));
        std::string out(bytes);
        std::free(bytes);
        return out;
    }();
    return text;
}

void BM_GameJsonDeserialize(benchmark::State& state)
{
    cv::Str text(ListText().c_str());  // starts the runtime first
    const cv::Class* type = cv::List<Item*>::StaticClass();
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::DeserializeAs(text, type));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ListText().size()));
}
BENCHMARK(BM_GameJsonDeserialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse(benchmark::State& state) { RunRapidJsonDomParse(state, ListText()); }
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);

void BM_GameJsonSerialize(benchmark::State& state)
{
    ListText();  // starts the runtime first
    const cv::Class* type = cv::List<Item*>::StaticClass();
    System::Object* list = Game::JsonUtil::DeserializeAs(cv::Str(ListText().c_str()), type);
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::Serialize(list).Get());
}
BENCHMARK(BM_GameJsonSerialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWriter(benchmark::State& state)
{
    rapidjson::Document document;
    document.Parse(ListText().c_str(), ListText().size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_RapidJsonWriter)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
