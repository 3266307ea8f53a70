// The player data's master-data patches, against their peer measured in the same run: applying a
// 1402 answer whose patch carries about 1 MB of JSON (one whole-table merge of DurationTierRecord
// rows through the result handlers) against RapidJSON's DOM parse of the same text. Goal: at most
// 3x the peer.
#include <benchmark/benchmark.h>

#include <string>


#include "Benchmarks/RapidJsonPeer.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Data/DataClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterDataClasses(image);
}
constexpr cv::ModuleEntry kModules[] = {{"Game.dll", "Game", &RegisterGameAssembly}};

// About 1 MB of rows, in the table's own JSON form.
const std::string& PatchText()
{
    static std::string text = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Player Data Benchmark");
        cv::OpenAssembly("Game.dll");
        Game::MasterDataRegistry::get_Instance();
        std::string json = "[";
        for (int i = 0; json.size() < 1000000; ++i)
        {
            if (i > 0)
                json += ",";
            json += R"({"id":)" + std::to_string(610000 + i) + R"(,"no":)" + std::to_string(i % 97) + R"(,"tier":)" +
                    std::to_string(i % 5) + R"(,"durationSeconds":)" + std::to_string(60 * i) +
                    R"(,"itemKey":"item_clock_)" + std::to_string(i) + R"(","value3":)" + std::to_string(i % 3600) +
                    "}";
        }
        return json + "]";
    }();
    return text;
}

void BM_Apply1402Patch(benchmark::State& state)
{
    const std::string& text = PatchText();
    auto* patches = cv::New<cv::List<Game::MasterTablePatch*>>();
    auto* patch = cv::New<Game::MasterTablePatch>();
    patch->tableName = cv::Str("DurationTierRecord");
    patch->mode = Game::MasterTablePatch::kWholeTable;
    patch->json = cv::Str(text.c_str());
    patches->Add(patch);
    for (auto _ : state)
        Game::ServerResultHandlers::ApplyMasterPatches(patches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Apply1402Patch)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse(benchmark::State& state) { RunRapidJsonDomParse(state, PatchText()); }
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
