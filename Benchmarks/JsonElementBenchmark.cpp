// The JSON element tree against RapidJSON in the same run, on one text of about 1 MB (a list of
// 3,000 records: numbers, texts with escapes, a nested list and map each): parsing the text into the
// element tree against RapidJSON's DOM parse of the same text (RapidJsonPeer.h), and writing the
// tree back compact against RapidJSON's writer of its parsed document. Goals: parsing at most 8x the
// peer, writing at most 5x (the tree is managed objects: every value is a text element, every map a
// dictionary of the collector's).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/RapidJsonPeer.h"
#include "Game/Scene/Json/JsonElement.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
void RegisterElementClasses(cv::Image* image) { Game::RegisterJsonElementClasses(image); }
constexpr cv::ModuleEntry kElementModules[] = {{"Game.dll", "Game", &RegisterElementClasses}};

constexpr int kElementRecords = 3000;

// The text, written once by the element tree from records with varied values (the runtime starts
// first).
const std::string& ElementText()
{
    static std::string text = [] {
        cv::SetModules(kElementModules, 1);
        cv::Initialize("JSON element benchmark");
        cv::OpenAssembly("Game.dll");
        std::string out = "[";
        for (int i = 0; i < kElementRecords; ++i)
        {
            if (i > 0)
                out += ",";
            out += "{\"id\":" + std::to_string(700000 + i) + ",\"rank\":" + std::to_string(i % 7) +
                   ",\"rate\":" + std::to_string(0.25 * (i % 40)) + ",\"name\":\"record number " + std::to_string(i) +
                   "\",\"note\":\"a \\\"quoted\\\" word and a tab\\t here\",\"text\":\"" +
                   std::string(180 + i % 50, static_cast<char>('a' + i % 26)) + "\",\"tags\":[\"alpha\",\"beta\"," +
                   std::to_string(i % 3) + "],\"flags\":{\"active\":" + (i % 2 ? "true" : "false") +
                   ",\"level\":" + std::to_string(1 + i % 90) + "}}";
        }
        out += "]";
        return out;
    }();
    return text;
}

void BM_JsonElementParse(benchmark::State& state)
{
    const cv::Str text(ElementText().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonElement::Parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ElementText().size()));
}
BENCHMARK(BM_JsonElementParse)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RapidJsonDomParse(benchmark::State& state) { RunRapidJsonDomParse(state, ElementText()); }
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_JsonElementWrite(benchmark::State& state)
{
    Game::JsonElement* tree = Game::JsonElement::Parse(cv::Str(ElementText().c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->ToText().Get());
    benchmark::DoNotOptimize(tree);
}
BENCHMARK(BM_JsonElementWrite)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RapidJsonWriter(benchmark::State& state)
{
    rapidjson::Document document;
    document.Parse(ElementText().c_str(), ElementText().size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_RapidJsonWriter)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedComparisons(
        "JsonElementBenchmark", argc, argv,
        {{"BM_JsonElementParse", "BM_RapidJsonDomParse"}, {"BM_JsonElementWrite", "BM_RapidJsonWriter"}});
}
