// The player data against their peers measured in the same run:
// - the master-data patches: applying a 1402 answer whose patch carries about 1 MB of JSON (one
//   whole-table merge of DurationTierRecord rows through the result handlers) against RapidJSON's
//   DOM parse of the same text. Goal: at most 3x the peer.
// - the profile's save (the record's JSON, its encryption and the preference write, in memory)
//   against the JSON serialisation alone plus the plain preference store's set of the same text.
//   Goal: at most 2x the peer.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

#include "Benchmarks/RapidJsonPeer.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Data/DataClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Kits/Corvic/Runtime.h"

namespace
{

// About 1 MB of rows, in the table's own JSON form.
const std::string& PatchText()
{
    static std::string text = [] {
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

// A profile as a player's looks after some play: every member set.
Game::UserProfile* FilledProfile()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    Game::UserProfileData* record = profile->levelInfo->record;
    record->PlayerId = 1734480000123;
    record->Name = CV_LIT(u"Player1734480000123");
    record->CurrencyA = 123456;
    record->CurrencyB = 789;
    record->LevelA = record->LevelB = record->LevelC = 4;
    record->ModeCode = 1;
    record->StateCode = 2;
    record->ProgressStep = 12;
    record->Stamina = 3;
    record->CreatedAt = record->StaminaTime = record->DateStamp = System::DateTime(2024, 3, 31, 1, 30, 0);
    record->TagText = CV_LIT(u"Guild");
    return profile;
}

void BM_ProfileSave(benchmark::State& state)
{
    Game::UserProfile* profile = FilledProfile();
    for (auto _ : state)
        profile->Save();
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

// The peer: the same record's JSON and the plain store's set of that text.
void BM_ProfileJsonAndPlainSet(benchmark::State& state)
{
    Game::UserProfileData* record = FilledProfile()->levelInfo->record;
    const cv::Str key = CV_LIT(u"bench.profile.plain");
    for (auto _ : state)
        VexraEngine::PlayerPrefs::SetString(key, Game::JsonUtil::Serialize(record));
}
BENCHMARK(BM_ProfileJsonAndPlainSet)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunGameBenchmarks(argc, argv, {"PlayerDataBenchmark"}); }
