// The character group list's order: 500 groups (400 member groups of 2 to 4 members over bands 1
// to 5, 100 collection groups, ids spread over the 32-bit range) with the player's progress (a
// third open with a record, a sixth claimable, a sixth claimed) and a party of 60 units of the
// members' characters, ordered through `CharacterGroupOrder::Filter` with band -1 (every group:
// each group's state, completability and member share read from `CharacterGroupManager`, then the
// sort by them). The peer in the same run is std::sort of the same 500 groups by the
// (state, completable, share, id) key computed beforehand, over a plain array; goal: at most 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"

namespace
{
using Game::CharacterGroupRecord;
using GroupList = cv::List<CharacterGroupRecord*>;

constexpr int32_t kGroups = 500;
constexpr int32_t kMemberGroups = 400;
constexpr int32_t kPartyUnits = 60;

GroupList* s_Groups = nullptr;

void Prepare()
{
    Game::MasterDataRegistry* tables = Game::MasterDataRegistry::get_Instance();
    // The characters the shipped groups name: the members drawn from them exist in the table.
    std::vector<int32_t> characters;
    for (CharacterGroupRecord* row : *Game::CharacterGroupManager::GetGroupsOfTypeA())
        for (int32_t id : *Game::CharacterGroupManager::MemberIds(row))
            if (tables->get_CharacterTable()->Get(id) != nullptr &&
                std::find(characters.begin(), characters.end(), id) == characters.end())
                characters.push_back(id);
    if (characters.size() < 8)
        std::abort();
    std::mt19937 random(159);
    s_Groups = cv::New<GroupList>();
    cv::NewStrongHandle(s_Groups);
    auto* progress = cv::New<cv::List<Game::Response1228Entry*>>();
    cv::NewStrongHandle(progress);
    for (int32_t i = 0; i < kGroups; ++i)
    {
        auto* group = cv::New<CharacterGroupRecord>();
        group->id = static_cast<int32_t>(random());
        group->level = 1 + static_cast<int32_t>(random() % 5);
        group->bonusValue = 10;
        if (i < kMemberGroups)
        {
            group->categoryKey = cv::Str(CV_LIT(Game::CharacterGroupManager::TypeA));
            const int32_t members = 2 + static_cast<int32_t>(random() % 3);
            int32_t* slots[] = {&group->member1, &group->member2, &group->member3, &group->member4};
            for (int32_t m = 0; m < members; ++m)
                *slots[m] = characters[random() % characters.size()];
        }
        else
        {
            group->categoryKey = cv::Str(CV_LIT(Game::CharacterGroupManager::TypeB));
            group->member1 = (*s_Groups)[random() % kMemberGroups]->id;
        }
        s_Groups->Add(group);
        const int32_t draw = static_cast<int32_t>(random() % 6);
        if (draw < 4)
        {
            auto* record = cv::New<Game::Response1228Entry>();
            record->MasterId = group->id;
            record->State = draw < 2 ? 0 : (draw == 2 ? 1 : 2);
            record->Count = 1;
            progress->Add(record);
        }
    }
    Game::CharacterGroupManager::get_Instance()->LoadProgress(progress);
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    for (int32_t i = 0; i < kPartyUnits; ++i)
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = 9000000000LL + i;
        unit->data->characterId = characters[random() % characters.size()];
        unit->data->band = 1 + static_cast<int32_t>(random() % 5);
        unit->data->level = 1 + static_cast<int32_t>(random() % 60);
        roster->unitsByKey->set_Item(unit->data->unitKey, unit);
        roster->mainUnits->Add(unit);
        roster->GetPartyUnitList()->Add(unit);
    }
}

void BM_FilterAndSortGroups(benchmark::State& state)
{
    int32_t shown = 0;
    for (auto _ : state)
    {
        GroupList* sorted = Game::CharacterGroupOrder::Filter(s_Groups, -1);
        shown = sorted->get_Count();
        benchmark::DoNotOptimize(sorted->_items);
    }
    if (shown != kGroups)
        state.SkipWithError("the filter dropped groups");
}
BENCHMARK(BM_FilterAndSortGroups)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One group of the peer's array: its order's key, computed beforehand, and the group.
struct KeyedGroup
{
    int32_t rank;
    bool completable;
    float share;
    int32_t id;
    CharacterGroupRecord* group;
};

void BM_PeerSortByPrecomputedKey(benchmark::State& state)
{
    std::vector<KeyedGroup> base;
    for (CharacterGroupRecord* group : *s_Groups)
    {
        const Game::CharacterGroupOrder::SortFacts facts = Game::CharacterGroupOrder::FactsOf(group);
        base.push_back({Game::CharacterGroupOrder::StateRank(facts.state), facts.completable,
                        facts.memberKind ? facts.share : 0.0f, facts.id, group});
    }
    std::vector<KeyedGroup> work(base.size());
    for (auto _ : state)
    {
        std::copy(base.begin(), base.end(), work.begin());
        std::sort(work.begin(), work.end(), [](const KeyedGroup& a, const KeyedGroup& b) {
            return std::make_tuple(-a.rank, !a.completable, -a.share, a.id) <
                   std::make_tuple(-b.rank, !b.completable, -b.share, b.id);
        });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_PeerSortByPrecomputedKey)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunCharacterGroups(int argc, char** argv)
{
    return RunInterleavedComparisons("CharacterGroupBenchmark", argc, argv,
                                     {{"BM_FilterAndSortGroups", "BM_PeerSortByPrecomputedKey"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"CharacterGroupBenchmark", nullptr, nullptr, &Prepare, &RunCharacterGroups});
}
