// The statistics of one character unit against its peer measured in the same run:
// - every statistic of one unit (CharacterUnitModel::ComputeStatistics: parameters, stats A and B,
//   derived 1-6, the class stat and the battle extras) with bonuses in the unit's own set, the
//   battle registry's base, party, character, element and class sets, the account table and the
//   placed-object totals, against a bare loop summing the same six bonus rows into a plain float
//   array; goal: at most 2x, and no allocation in the measured loop (the managed bytes and the
//   C++ heap calls made during it are reported as counters and must both be 0).
#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "Benchmarks/Peers/CountingHeap.h"
#include "Game/Battle/BattleRegistry.h"
#include "Game/Common/CommonUtil.h"
#include "Game/UI/GameClasses.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterGameClasses(image);
}
// The engine's vector classes first: the game's classes hold fields of them.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                        {"Game.dll", "Game", &RegisterGameAssembly}};

constexpr int32_t kSlots = Game::StatBlock::kCount;

// A bonus set with every slot filled (a different value per set and slot).
Game::StatBlock* FilledSet(float seed)
{
    auto* set = cv::New<Game::StatBlock>();
    for (int32_t i = 0; i < kSlots; ++i)
        (*set->values)[i] = seed + 0.25f * static_cast<float>(i % 7);
    return set;
}

struct Fixture
{
    Game::CharacterUnitModel* unit = nullptr;
    // The six bonus rows the statistics read, in plain arrays.
    std::vector<std::vector<float>> rows;
};

Fixture& Unit()
{
    static Fixture fixture = [] {
        cv::SetModules(kModules, 2);
        cv::Initialize("Unit Stats Benchmark");
        cv::OpenAssembly("VexraEngine.dll");
        cv::OpenAssembly("Game.dll");
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        Fixture f;
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->character = data->get_CharacterTable()->Get(100002);
        unit->growth = data->get_CharacterRarityTable()->Get(unit->character->rarityId);
        unit->classRow = data->get_CharacterClassTable()->Get(unit->character->classId);
        unit->band = data->get_LevelBandTable()->GetByNumber(3);
        auto* record = cv::New<Game::UserUnitData>();
        record->characterId = unit->character->id;
        record->level = 40;
        record->band = 3;
        record->allocated1 = 4;
        record->allocated2 = 5;
        record->allocated3 = 6;
        record->unitKey = 7;
        unit->data = record;
        Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
        roster->AddUnit(unit, false);
        roster->GetPartyUnitList()->Add(unit);
        unit->characterRecord = cv::New<Game::CharacterPlacedObjects>(unit->character->id);
        for (int32_t kind = 1; kind <= 8; ++kind)
            (*unit->characterRecord->bonusTotals->totals)[kind - 1] = kind * 3;
        unit->bonuses = FilledSet(1.5f);
        Game::BattleRegistry* registry = Game::BattleRegistry::get_Instance();
        registry->CommonBonus = FilledSet(0.5f);
        Game::StatBlock* party = registry->get_PartyBonus();
        for (int32_t i = 0; i < kSlots; ++i)
            (*party->values)[i] = 2.0f + 0.5f * static_cast<float>(i % 3);
        registry->CharacterBonuses->set_Item(unit->character->id, FilledSet(1.0f));
        registry->ElementBonuses->set_Item(Game::CharacterUnitModel::GetElementCode(unit->classRow), FilledSet(0.75f));
        registry->ClassBonuses->set_Item(unit->classRow->id, FilledSet(0.25f));
        Game::AccountBonusTable* account = Game::AccountBonusTable::get_Instance();
        for (int32_t k = 0; k < Game::AccountBonusTable::kKnownCount; ++k)
            account->Set(Game::AccountBonusTable::KeyOf(k), k + 1);
        for (Game::StatBlock* set : {unit->bonuses, registry->CommonBonus, party,
                                     registry->CharacterBonuses->get_Item(unit->character->id),
                                     registry->ElementBonuses->get_Item(Game::CharacterUnitModel::GetElementCode(unit->classRow)),
                                     registry->ClassBonuses->get_Item(unit->classRow->id)})
            f.rows.emplace_back(set->values->begin(), set->values->begin() + kSlots);
        f.unit = unit;
        // The tunables are read (and stored) once before the measured loops.
        Game::CharacterUnitModel::Statistics warm;
        unit->ComputeStatistics(warm);
        return f;
    }();
    return fixture;
}

void BM_UnitAllStatistics(benchmark::State& state)
{
    Fixture& f = Unit();
    Game::CharacterUnitModel::Statistics out;
    const size_t managedBefore = GC_get_total_bytes();
    CountingHeap::calls.store(0);
    CountingHeap::counting.store(true);
    for (auto _ : state)
    {
        f.unit->ComputeStatistics(out);
        benchmark::DoNotOptimize(out);
    }
    CountingHeap::counting.store(false);
    state.counters["managed_bytes"] = static_cast<double>(GC_get_total_bytes() - managedBefore);
    state.counters["heap_calls"] = static_cast<double>(CountingHeap::calls.load());
    if (GC_get_total_bytes() != managedBefore || CountingHeap::calls.load() != 0)
        state.SkipWithError("the statistics allocated");
}
BENCHMARK(BM_UnitAllStatistics);

void BM_BareBonusRowSum(benchmark::State& state)
{
    Fixture& f = Unit();
    for (auto _ : state)
    {
        float sum[kSlots] = {};
        for (const std::vector<float>& row : f.rows)
        {
            benchmark::DoNotOptimize(row.data());
            for (int32_t i = 0; i < kSlots; ++i)
                sum[i] += row[i];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareBonusRowSum);
}  // namespace

BENCHMARK_MAIN();
