// The roster's save of 300 units (the units' JSON list, its encryption and the preference write,
// in memory, and the party units' extra states beside it) against RapidJSON's writer over the
// same records plus the plain preference store's set of that text, in the same run. Goal: at most
// 2x the peer. The save after one change (a unit's level) writes the whole list again; it is the
// same cost, measured once more as the case the game meets. The units' JSON alone is measured
// beside them, for the share of the save that is the game's JSON writer.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "Benchmarks/ManagedBenchmarkStartup.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/DataClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Player/UserProfileData.h"
#include "Game/Server/RequestCallbacks.h"
#include "Game/Server/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kUnits = 300;

void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterServerClasses(image);
    Game::RegisterDataClasses(image);
}
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};
DelayedCallClock ReadClock() { return DelayedCallClock{0.0, 0.0, 0.0, 0}; }

// A roster of 300 units of the table's characters, keys as the game makes them, four in the party.
Game::UnitRosterManager* FilledRoster()
{
    static Game::UnitRosterManager* roster = [] {
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->levelInfo->CapacityA = kUnits;
        Game::UnitRosterManager* made = Game::UnitRosterManager::get_Instance();
        made->Reset();
        Game::CharacterTable* characters = data->get_CharacterTable();
        for (int i = 0; i < kUnits; ++i)
        {
            const int32_t id = characters->GetAt(2 + i % (characters->Count() - 2))->id;
            Game::CharacterUnitModel* unit =
                Game::CharacterUnitModel::Create(int64_t{17000000000000000} + 1000 * i, id, 0, 0, 1 + i % 5, 40);
            unit->get_UnitData()->set_Level(1 + i % 60);
            unit->get_UnitData()->set_Xp(1000 * i);
            made->AddUnit(unit, true);
        }
        made->parties->ResetAndFill();
        made->ActivateParty(1, 0, false, false);
        for (Game::CharacterUnitModel* unit : *made->GetPartyUnitList())
            unit->get_ExtraState()->set_UnitKey(unit->get_UnitData()->get_UnitKey());
        return made;
    }();
    return roster;
}

void BM_RosterSave300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    if (roster->GetMainCount() != kUnits)
        state.SkipWithError("the roster was not filled");
    for (auto _ : state)
        roster->SaveUnits();
}
BENCHMARK(BM_RosterSave300)->Unit(benchmark::kMicrosecond);

// One change, then the save the change asks for.
void BM_RosterChangeAndSave300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    Game::UserUnitData* data = roster->GetUnitAt(0, kUnits / 2)->get_UnitData();
    for (auto _ : state)
    {
        data->set_Xp(data->get_Xp() + 1);
        roster->SaveUnits();
    }
}
BENCHMARK(BM_RosterChangeAndSave300)->Unit(benchmark::kMicrosecond);

// The share of the save that is the units' JSON alone (the rest is the encryption and the write).
void BM_RosterUnitsJsonOnly300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    auto* records = cv::New<cv::List<Game::UserUnitData*>>();
    roster->unitsByKey->ForEach([&](int64_t, Game::CharacterUnitModel* unit) { records->Add(unit->get_UnitData()); });
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::Serialize(records).Length());
}
BENCHMARK(BM_RosterUnitsJsonOnly300)->Unit(benchmark::kMicrosecond);

void WriteText(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, cv::Str text)
{
    writer.Key(name);
    if (text.IsNull())
        writer.Null();
    else
    {
        // The texts here are ASCII (decimal keys, area names).
        std::string ascii(static_cast<size_t>(text.Length()), '\0');
        for (int32_t i = 0; i < text.Length(); ++i)
            ascii[static_cast<size_t>(i)] = static_cast<char>(text.Chars()[i]);
        writer.String(ascii.c_str(), static_cast<rapidjson::SizeType>(ascii.size()));
    }
}

// The peer: RapidJSON's writer over the same records (the same members in the same order, also the
// party units' extra states), and the plain store's set of the two texts. The peer writes the
// record's numbered members that every form of the record has; the record itself may carry more.
void BM_RapidJsonWriterAndPlainSet300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    const cv::Str unitsKey = CV_LIT(u"bench.roster.units"), extrasKey = CV_LIT(u"bench.roster.extras");
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        roster->unitsByKey->ForEach([&](int64_t, Game::CharacterUnitModel* unit) {
            Game::UserUnitData* d = unit->get_UnitData();
            writer.StartObject();
            writer.Key("unitKey");
            writer.Int64(d->get_UnitKey());
            const std::pair<const char*, int32_t> ints[] = {
                {"category", d->get_Category()}, {"characterId", d->get_CharacterId()}, {"state", d->get_State()},
                {"level", d->get_Level()},       {"statA", d->get_StatA()},             {"xp", d->get_Xp()},
                {"band", d->get_Band()},         {"levelCap", d->get_LevelCap()},       {"growthPoints", d->get_GrowthPoints()},
                {"skillPoints", d->get_SkillPoints()}, {"condition", d->get_Property17()}};
            for (const auto& [name, value] : ints)
            {
                writer.Key(name);
                writer.Int(value);
            }
            writer.Key("skillLevels");
            writer.StartArray();
            for (int32_t level : *d->SkillLevels())
                writer.Int(level);
            writer.EndArray();
            writer.EndObject();
        });
        writer.EndArray();
        VexraEngine::PlayerPrefs::SetString(unitsKey, cv::Str(buffer.GetString()));

        rapidjson::StringBuffer extras;
        rapidjson::Writer<rapidjson::StringBuffer> extrasWriter(extras);
        extrasWriter.StartArray();
        for (Game::CharacterUnitModel* unit : *roster->GetPartyUnitList())
        {
            Game::UnitExtraState* e = unit->get_ExtraState();
            extrasWriter.StartObject();
            extrasWriter.Key("unitKey");
            extrasWriter.Int64(e->unitKey);
            extrasWriter.Key("cellX");
            extrasWriter.Int(e->cellX);
            extrasWriter.Key("cellY");
            extrasWriter.Int(e->cellY);
            extrasWriter.Key("order");
            extrasWriter.Int(e->order);
            WriteText(extrasWriter, "areaName", e->areaName);
            extrasWriter.EndObject();
        }
        extrasWriter.EndArray();
        VexraEngine::PlayerPrefs::SetString(extrasKey, cv::Str(extras.GetString()));
    }
}
BENCHMARK(BM_RapidJsonWriterAndPlainSet300)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    static const char* const kAssemblies[] = {"VexraEngine.dll", "Game.dll"};
    ManagedBenchmarkSetup setup{"UnitRosterBenchmark", kModules, 2, kAssemblies, 2, &ReadClock};
    setup.installers = kInstallers;
    setup.installerCount = 1;
    if (!StartManagedBenchmark(setup))
        return 1;
    // The preference store in memory: nothing reaches the disk in the loops.
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        LogCapture quiet;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    // The process ends here: the objects and the runtime go with it.
    return 0;
}
