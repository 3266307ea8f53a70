// The unit list's rules: the sort table (rank and level buckets, the list-sort kinds, the
// direction flip, the settings saved per mode and a damaged saved text, a thousand equal units),
// the party rules, the level-up and release picks, and the timer and boost texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Game/UI/Units/UnitSorters.h"

namespace
{
using namespace Game;
using GameTests::Errors;
using GameTests::Utf8;
using UnitList = cv::List<CharacterUnitModel*>;

// A sort of a list of units and the serials it gives.
struct SortCase
{
    const char* name;
    // The sort kind handed to UnitSorters::Create. The cases below use 0 for rank, 1 for level, 3
    // for party first and 4 for state.
    int32_t key;
    // True keeps the direction the sorter starts with, false is the state a second tap on the same
    // sort button leaves it in.
    bool defaultOrder;
    std::vector<int64_t> expected;
};

// Shorthand for one roster unit. Specs that leave out the character all get 100002, so they count
// as the same character under the party rules; tests that fill a party have to give distinct ids.
struct UnitSpec
{
    int64_t serial;
    int32_t rank, level, character = 100002, state = 0;
};

// Gives each test a new list model and an error recorder on top of the master data. Units go into
// the shared roster, because some model calls and tests look a unit up there by its serial.
class UnitListTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        GameLog::SetSink(&GameTests::RecordErrors);
        // The error list is shared between tests, so it is emptied here; otherwise the checks that
        // nothing was logged would also see what an earlier test left.
        Errors().clear();
        roster = UnitRosterManager::get_Instance();
        model = cv::New<UnitListModel>();
        // The handle holds the model for the length of the test and is given back in TearDown, so
        // the two calls must stay paired.
        handle = cv::NewStrongHandle(model);
        // Loading comes before any test body because several tests read SettingOf(mode)->sorter at
        // once, and that needs the per-mode settings to exist.
        model->LoadSortSettings(cv::Str());
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        cv::FreeHandle(handle);
    }

    // A unit held by the roster (its key, character, rank, level and state).
    CharacterUnitModel* Unit(const UnitSpec& spec)
    {
        // Fields are written straight into the record instead of going through
        // CharacterUnitModel::Create, so ranks such as 0 or 9 and arbitrary levels are possible.
        // The serial is set on the record alone, and GetUnitKey gives it back in Serials.
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = spec.serial;
        unit->data->band = spec.rank;
        unit->data->level = spec.level;
        unit->data->characterId = spec.character;
        unit->data->state = spec.state;
        // The unit is entered in both the key lookup and the main list. A reused serial replaces
        // the lookup entry but adds a second entry to the main list, so a test that builds the
        // same units repeatedly clears mainUnits first.
        roster->unitsByKey->set_Item(spec.serial, unit);
        roster->mainUnits->Add(unit);
        return unit;
    }
    // Creates the units in the order given and returns them as a list; that order is the "previous
    // order" which the stable sorts are measured against. As a side effect every unit is also
    // added to the roster.
    UnitList* Units(std::initializer_list<UnitSpec> specs)
    {
        auto* list = cv::New<UnitList>();
        for (const UnitSpec& spec : specs)
            list->Add(Unit(spec));
        return list;
    }
    static std::vector<int64_t> Serials(UnitList* list)
    {
        std::vector<int64_t> serials;
        for (CharacterUnitModel* unit : *list)
            serials.push_back(unit->GetUnitKey());
        return serials;
    }
    static std::vector<int64_t> Serials(cv::List<int64_t>* list)
    {
        return std::vector<int64_t>(list->begin(), list->end());
    }

    UnitRosterManager* roster = nullptr;
    UnitListModel* model = nullptr;
    uint32_t handle = 0;
};

// --- sort table ----------------------------------------------------------------------------------------

TEST_F(UnitListTest, RankAndLevelBucketsOrderByTheirKeyThenTheOtherThenThePreviousOrder)
{
    // 1: rank 3 level 20; 2: rank 3 level 35; 3: rank 5 level 1; 4: rank 3 level 20 (after 1);
    // 5: rank 9 (no bucket); 6: rank 1 level 35.
    const std::vector<SortCase> cases = {
        {"rank, high first", 0, true, {3, 2, 1, 4, 6}},
        {"rank, low first", 0, false, {6, 2, 1, 4, 3}},
        {"level, high first", 1, true, {2, 6, 1, 4, 3}},
        {"level, low first", 1, false, {3, 1, 4, 2, 6}},
    };
    // The direction turns only the order of the buckets. In both rank cases the rank 3 units read
    // 2, 1, 4: level 35 before level 20, and the two level 20 units in their given order. The
    // level sort works the same way, with the higher rank first inside a level.
    for (const SortCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        roster->mainUnits->Clear();
        // The list is rebuilt for each case because Apply works in place and also drops units.
        // Unit 5 with rank 9 is missing from all four results, even from the level sort, where its
        // level 50 would otherwise have put it first or last.
        UnitList* list = Units({{1, 3, 20}, {2, 3, 35}, {3, 5, 1}, {4, 3, 20}, {5, 9, 50}, {6, 1, 35}});
        UnitSorter* sorter = UnitSorters::Create(c.key, model);
        sorter->defaultOrder = c.defaultOrder;
        ASSERT_TRUE(UnitSorters::Apply(list, sorter));
        EXPECT_EQ(Serials(list), c.expected);
    }
}

// Units a and d differ only in state and serial, c stands out by rank and b by character id, so
// each tie-breaker decides at least one pair. With the state sort, c and d share state 0 and c
// comes first for its rank 4; reversing swaps the states 1 and -1 at the ends but leaves c before
// d.
TEST_F(UnitListTest, ListSortKindsCompareTheirKeyThenRankCharacterAndSerial)
{
    CharacterUnitModel* a = Unit({1, 3, 10, 100003, 1});
    CharacterUnitModel* b = Unit({2, 3, 10, 100004, -1});
    CharacterUnitModel* c = Unit({3, 4, 10, 100003, 0});
    CharacterUnitModel* d = Unit({4, 3, 10, 100003, 0});
    model->mode = 0;
    // The serial goes directly into the party list, without TogglePartyMember and its rules, since
    // the sorter needs just the membership. Unit 4 then leads, and the rest follow by rank (3),
    // then by the higher character id (2 before 1).
    model->partySerials->Add(4);
    const std::vector<SortCase> cases = {
        // State low first; equal states by rank, then the higher character id, then the serial.
        {"state", 4, true, {2, 3, 4, 1}},
        {"state reversed", 4, false, {1, 3, 4, 2}},
        {"party first", 3, true, {4, 3, 2, 1}},
        {"party first ignores the direction", 3, false, {4, 3, 2, 1}},
    };
    for (const SortCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        auto* list = cv::New<UnitList>();
        for (CharacterUnitModel* unit : {a, b, c, d})
            list->Add(unit);
        UnitSorter* sorter = UnitSorters::Create(k.key, model);
        sorter->defaultOrder = k.defaultOrder;
        ASSERT_TRUE(UnitSorters::Apply(list, sorter));
        EXPECT_EQ(Serials(list), k.expected);
        // Neighbours have to compare strictly below zero, so a comparer that called two different
        // units equal would fail here even if the resulting order happened to be right.
        for (int32_t i = 0; i + 1 < list->get_Count(); ++i)
            EXPECT_LT(sorter->Compare((*list)[i], (*list)[i + 1]), 0) << "the sort follows the comparer";
    }
    // Two different units never compare equal, and no pair is "less" both ways.
    for (int32_t key = 0; key <= 4; ++key)
    {
        UnitSorter* sorter = UnitSorters::Create(key, model);
        for (CharacterUnitModel* x : {a, b, c, d})
            for (CharacterUnitModel* y : {a, b, c, d})
            {
                EXPECT_EQ(sorter->Compare(x, y) == 0, x == y) << key;
                EXPECT_EQ(sorter->Compare(x, y), -sorter->Compare(y, x)) << key;
            }
    }
}

// The three units have state 0, which mode 2 shows, and levels 5, 30 and 12, so the first tap on
// level gives 2, 3, 1 and the second 1, 3, 2. The sort key and the button index are different
// numbers: key 1 (level) is button 0 and key 0 (rank) is button 1.
TEST_F(UnitListTest, TappingTheSameSortTwiceFlipsItAndAnotherKindStartsInItsDefaultOrder)
{
    model->SetMode(2);
    model->BuildList(Units({{1, 2, 5, 100002, 0}, {2, 2, 30, 100003, 0}, {3, 2, 12, 100004, 0}}), nullptr, nullptr,
                     nullptr);
    EXPECT_EQ(model->SortIndex(), 0) << "no sorter yet";
    model->ChangeSort(1);
    EXPECT_EQ(Serials(model->shownUnits), (std::vector<int64_t>{2, 3, 1}));
    model->ChangeSort(1);
    EXPECT_EQ(Serials(model->shownUnits), (std::vector<int64_t>{1, 3, 2})) << "the second tap: ascending levels";
    EXPECT_FALSE(model->currentSorter->defaultOrder);
    EXPECT_EQ(model->SortIndex(), 0) << "the level button is index 0";
    model->ChangeSort(0);
    EXPECT_TRUE(model->currentSorter->defaultOrder) << "the rank sorter starts again in its default order";
    EXPECT_EQ(model->SortIndex(), 1) << "the rank button is index 1";
    // The mode's setting and currentSorter refer to the same object, so a direction flipped
    // through one is seen through the other.
    EXPECT_EQ(model->SettingOf(2)->sorter, model->currentSorter);
    EXPECT_EQ(model->ChangeSort(9), nullptr) << "an unknown key makes no sorter";
    // The unknown key also empties the mode's setting, so the rank sorter chosen before is not
    // kept as a fallback.
    EXPECT_EQ(model->SettingOf(2)->sorter, nullptr);
}

// KeepsPosition depends on the mode being opened matching the one recorded at the last close,
// which is why the test writes previousMode by hand before calling SetMode again.
TEST_F(UnitListTest, ReopeningInTheSameModeKeepsTheSorterAndAnotherModeDropsIt)
{
    UnitList* units = Units({{1, 1, 5}, {2, 5, 3}});
    model->SetMode(0);
    model->BuildList(units, nullptr, nullptr, nullptr);
    model->ChangeSort(0);
    UnitSorter* sorter = model->currentSorter;
    model->previousMode = model->mode;  // the screen closed in mode 0
    model->SetMode(0);
    EXPECT_TRUE(model->KeepsPosition());
    EXPECT_EQ(model->currentSorter, sorter);
    model->SetMode(3);
    EXPECT_FALSE(model->KeepsPosition());
    // Changing to mode 3, which has no saved sorter here, clears the current one; the sorter of
    // mode 0 lives on in that mode's setting.
    EXPECT_EQ(model->currentSorter, nullptr);
    EXPECT_EQ(model->SettingOf(0)->sorter, sorter) << "the setting keeps its sorter for mode 0's next build";
}

TEST_F(UnitListTest, SavedSettingsRestoreEachModesSorterInItsDefaultOrder)
{
    const char* names[] = {"RankSorter", "LevelSorter", "ClassSorter", "PartyFirstSorter", "FlagSorter"};
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        // The model is passed along because a sorter can depend on it: the party-first sorter
        // keeps it to ask who is in the party.
        model->SettingOf(mode)->sorter = UnitSorters::FromName(cv::Str(names[mode]), model);
        // Every sorter is turned away from its default, so a direction that did get saved would
        // show up as false after the reload.
        model->SettingOf(mode)->sorter->defaultOrder = false;
    }
    const std::string saved = Utf8(model->SaveSortSettings());
    // The whole text is compared, which fixes the member names, their order and the mode order.
    // Renaming a sorter or a member changes this format, and texts already stored would stop
    // matching.
    EXPECT_EQ(saved, "[{\"mode\":0,\"sorter\":\"RankSorter\"},{\"mode\":1,\"sorter\":\"LevelSorter\"},"
                     "{\"mode\":2,\"sorter\":\"ClassSorter\"},{\"mode\":3,\"sorter\":\"PartyFirstSorter\"},"
                     "{\"mode\":4,\"sorter\":\"FlagSorter\"}]");
    auto* restored = cv::New<UnitListModel>();
    const uint32_t restoredHandle = cv::NewStrongHandle(restored);
    restored->LoadSortSettings(cv::Str(saved.c_str()));
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        UnitSorter* sorter = restored->SettingOf(mode)->sorter;
        ASSERT_NE(sorter, nullptr) << mode;
        EXPECT_EQ(Utf8(sorter->Name()), names[mode]);
        EXPECT_TRUE(sorter->defaultOrder) << "the direction is not saved";
    }
    EXPECT_EQ(UnitSorters::SortIndex(restored->SettingOf(4)->sorter), 0) << "the flag sorter selects index 0";
    // The party-first sorter must be bound to the model that loaded the text, not to the one that
    // saved it, or it would sort by another model's party. The cast relies on the name check in
    // the loop above.
    EXPECT_EQ(static_cast<PartyFirstSorter*>(restored->SettingOf(3)->sorter)->Party(), restored);
    cv::FreeHandle(restoredHandle);
}

// Whatever the text holds, loading must end with exactly five non-null settings, because other
// code indexes them by mode. A text that does not parse as an array of entries is logged; a sorter
// name that is not known is dropped without a log.
TEST_F(UnitListTest, ADamagedSavedTextLeavesOneSettingPerModeWithoutForeignSorters)
{
    struct Case
    {
        const char* name;
        const char* text;
        // How many of the five settings hold a sorter after the load. In the seven-entry case it
        // is 1: the RankSorter in first place counts despite its mode 9, while both LevelSorter
        // entries stand sixth and seventh, past the five that are kept.
        int32_t sorters;
        // Whether the load is expected to record an error.
        bool logged;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{{garbage", 0, true},
        {"an object", "{\"mode\":0,\"sorter\":\"RankSorter\"}", 0, true},
        {"an array of numbers", "[1,2,3]", 0, true},
        {"a foreign name", "[{\"mode\":0,\"sorter\":\"System.Diagnostics.Process\"}]", 0, false},
        {"fewer than five", "[{\"mode\":0,\"sorter\":\"StateSorter\"}]", 1, false},
        {"seven entries, stray modes",
         "[{\"mode\":9,\"sorter\":\"RankSorter\"},{\"mode\":-3,\"sorter\":\"\"},{\"mode\":2},{},{},"
         "{\"mode\":5,\"sorter\":\"LevelSorter\"},{\"mode\":6,\"sorter\":\"LevelSorter\"}]",
         1, false},
        {"a null entry", "[null,{\"mode\":1,\"sorter\":\"ClassSorter\"}]", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Errors().clear();
        // The same model is loaded again for each case, so a sorter surviving from the case before
        // would raise the count and fail the test.
        model->LoadSortSettings(cv::Str(c.text));
        ASSERT_EQ(model->sortSettings->get_Count(), 5);
        int32_t sorters = 0;
        for (int32_t mode = 0; mode < 5; ++mode)
        {
            ASSERT_NE(model->SettingOf(mode), nullptr);
            sorters += model->SettingOf(mode)->sorter != nullptr ? 1 : 0;
        }
        EXPECT_EQ(sorters, c.sorters);
        EXPECT_EQ(!Errors().empty(), c.logged);
    }
    // Reads what the last case left behind: the null entry in front still takes up position 0, so
    // the ClassSorter stays at position 1.
    EXPECT_EQ(Utf8(model->SettingOf(1)->sorter->Name()), "ClassSorter") << "position 1 is mode 1";
}

// With rank, level, character and state all equal and nobody in the party, only the input order or
// the serial is left to decide. The serials start at 5000000000, above the 32-bit range, so one
// cut to 32 bits would not match the expected values.
TEST_F(UnitListTest, AThousandEqualUnitsSortStableAndBySerial)
{
    std::vector<int64_t> serials;
    for (int64_t i = 0; i < 1000; ++i)
        serials.push_back(5000000000LL + i * 7);
    std::vector<int64_t> shuffled = serials;
    // The fixed seed makes the shuffle repeat from run to run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(158));
    auto* inSerialOrder = cv::New<UnitList>();
    auto* inShuffledOrder = cv::New<UnitList>();
    for (int64_t serial : serials)
        inSerialOrder->Add(Unit({serial, 3, 40}));
    // The second list takes the same unit objects out of the roster; calling Unit again would make
    // a second object for each serial.
    for (int64_t serial : shuffled)
        inShuffledOrder->Add(roster->TryGet(serial));
    for (int32_t key = 0; key <= 4; ++key)
        for (bool defaultOrder : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "key " << key << (defaultOrder ? "" : " reversed"));
            // The bucket kinds keep the given order; the list-sort kinds end on the serial.
            const bool bucket = key <= 1;
            auto* list = cv::New<UnitList>();
            for (CharacterUnitModel* unit : *(bucket ? inSerialOrder : inShuffledOrder))
                list->Add(unit);
            UnitSorter* sorter = UnitSorters::Create(key, model);
            sorter->defaultOrder = defaultOrder;
            ASSERT_TRUE(UnitSorters::Apply(list, sorter));
            // One expectation serves both groups. The bucket kinds start in serial order and must
            // leave it alone, the others start shuffled and must restore it, in both directions,
            // which shows that the reversal does not touch the serial tie-breaker.
            EXPECT_EQ(Serials(list), serials);
            if (bucket)
            {
                // The bucket kinds get the shuffled order as well: if they sorted by serial in
                // secret, the check above would still pass, but this one would not.
                list->Clear();
                for (CharacterUnitModel* unit : *inShuffledOrder)
                    list->Add(unit);
                UnitSorters::Apply(list, sorter);
                EXPECT_EQ(Serials(list), shuffled) << "stable";
            }
        }
    EXPECT_TRUE(Errors().empty());
}

// --- party rules --------------------------------------------------------------------------------------

TEST_F(UnitListTest, PartyRulesRefuseBusyDuplicateAndFullAndAnEmptySlotGivesWay)
{
    CharacterUnitModel* a = Unit({1, 3, 10, 100002});
    CharacterUnitModel* twin = Unit({2, 5, 40, 100002});
    CharacterUnitModel* b = Unit({3, 3, 10, 100003});
    CharacterUnitModel* c = Unit({4, 3, 10, 100004});
    CharacterUnitModel* d = Unit({5, 3, 10, 100005});
    CharacterUnitModel* e = Unit({6, 3, 10, 100006});
    CharacterUnitModel* away = Unit({7, 3, 10, 100007, -2});
    // An engaged unit is one whose second flag is set. EnsureFlagList comes first because index 1
    // can be written only when the list has two places.
    CharacterUnitModel* engaged = Unit({8, 3, 10, 100008});
    engaged->EnsureFlagList();
    (*engaged->data->FlagList())[1] = 1;
    // Outside the roster, so clearing its engagement sends nothing here (the request is the
    // roster's, tested with it).
    CharacterUnitModel* released = Unit({9, 3, 10, 100009});
    roster->unitsByKey->Remove(int64_t(9));
    roster->mainUnits->Remove(released);
    released->EnsureFlagList();
    (*released->data->FlagList())[1] = 1;
    model->mode = 0;
    // The calls from here on build on each other. The party grows from 1 to 1, 8; unit 9 joins and
    // leaves; then 3 and 4 make it 1, 8, 3, 4, so that unit 5 finds it full.
    EXPECT_EQ(model->TogglePartyMember(a, 0, 4), PartyToggle::Added);
    EXPECT_EQ(model->TogglePartyMember(twin, 0, 4), PartyToggle::SameCharacter) << "another serial, same character";
    EXPECT_EQ(model->TogglePartyMember(away, 0, 4), PartyToggle::CannotJoin);
    // The engagement holds while a mission is under way.
    MissionBoard::get_Instance()->currentMission = [] { auto* m = cv::New<MissionBoardEntry>(); m->id = 1; m->state = 1; return m; }();
    EXPECT_EQ(model->TogglePartyMember(engaged, 1, 4), PartyToggle::Unavailable);
    // A refusal during a mission must leave the flag as it was, since the engagement is still
    // running.
    EXPECT_EQ((*engaged->data->FlagList())[1], 1);
    EXPECT_EQ(model->TogglePartyMember(engaged, 0, 4), PartyToggle::Added) << "the engagement matters in 1 and 6";
    // Once no mission is under way the engagement is over: cleared on the read, the unit joins.
    MissionBoard::get_Instance()->currentMission = nullptr;
    EXPECT_EQ(model->TogglePartyMember(released, 6, 4), PartyToggle::Added);
    EXPECT_EQ((*released->data->FlagList())[1], 0);
    // A second toggle takes the unit out again, which frees the place that the next two additions
    // need.
    model->TogglePartyMember(released, 6, 4);
    EXPECT_EQ(model->TogglePartyMember(b, 0, 4), PartyToggle::Added);
    EXPECT_EQ(model->TogglePartyMember(c, 0, 4), PartyToggle::Added);
    EXPECT_EQ(model->TogglePartyMember(d, 0, 4), PartyToggle::Full);
    EXPECT_EQ(Utf8(UnitListModel::PartyMessageKey(PartyToggle::Full)), "msg_unit_list_party_full");
    // A drag left an empty slot in the full list: the next unit takes its place.
    auto* dragged = cv::New<cv::List<int64_t>>();
    // Serial 0 marks an empty slot. Units 3, 1 and 4 remain from the old party and 8 is gone,
    // because SetPartyOrder replaces the whole list.
    for (int64_t serial : {int64_t(3), int64_t(0), int64_t(1), int64_t(4)})
        dragged->Add(serial);
    model->SetPartyOrder(dragged);
    // The duplicate check has to come before the empty slot is removed. Otherwise a refused unit
    // would still change the party, which the next line rules out.
    EXPECT_EQ(model->TogglePartyMember(twin, 0, 4), PartyToggle::SameCharacter) << "nothing given way";
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{3, 0, 1, 4}));
    EXPECT_EQ(model->TogglePartyMember(d, 0, 4), PartyToggle::FilledEmpty);
    // The new member does not take over the slot's position: the 0 is removed, the others move up
    // and serial 5 goes to the end.
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{3, 1, 4, 5}));
    EXPECT_EQ(model->TogglePartyMember(e, 0, 4), PartyToggle::Full);
    // Removal works on a full party too, so membership is tested before the limit.
    EXPECT_EQ(model->TogglePartyMember(b, 0, 4), PartyToggle::Removed);
    EXPECT_TRUE(model->IsInParty(1));
    EXPECT_FALSE(model->IsInParty(3));
    EXPECT_EQ(UnitListModel::PartyLimit(), 4) << "the parameter's default";
}

TEST_F(UnitListTest, AutoFillTakesTheHighestLevelsOfDistinctCharactersAndStopsAtFour)
{
    // The levels fall from 90 to 30 along with the serials, so the expected order reads as highest
    // level first. Unit 2 repeats the character of unit 1 and unit 3 has state -1; the next ones
    // taken are 4, 5 and 6.
    model->SetMode(0);
    model->BuildList(Units({{1, 1, 90, 100002, 0},
                            {2, 1, 80, 100002, 0},
                            {3, 1, 70, 100003, -1},
                            {4, 1, 60, 100004, 1},
                            {5, 1, 50, 100005, 0},
                            {6, 1, 40, 100006, 0},
                            {7, 1, 30, 100007, 0}}),
                     nullptr, nullptr, nullptr);
    EXPECT_EQ(UnitListModel::SlotCount(2, 0), 8);
    // Eight slots are offered, yet unit 7 stays out although it is eligible: the party limit of
    // four holds regardless of the slot count.
    model->AutoFill(2, UnitListModel::SlotCount(2, 0));
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{1, 4, 5, 6}))
        << "the twin and the idle unit are passed over; four members with eight slots";
    EXPECT_TRUE(model->partyChanged);
    // A second fill starts from an empty party instead of adding to the old one. Unit 4 is the one
    // unit with a state above 0, so it ends up alone.
    model->AutoFill(3, 4);
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{4})) << "state value 3 takes units above 0 only";
}

// Both conditions must hold: 0.1 s with a move of 60 fails on distance alone, 0.4 s with a move of
// 40 on time alone. The -40 case shows that the distance counts by size, so dragging either way is
// treated alike.
TEST_F(UnitListTest, ASlotReleasedSoonAndNearIsATapAndAnythingElseReorders)
{
    EXPECT_TRUE(UnitListModel::IsSlotTap(0.2f, 40.0f)) << "0.2 s, moved 40: the action menu";
    EXPECT_TRUE(UnitListModel::IsSlotTap(0.2f, -40.0f));
    EXPECT_FALSE(UnitListModel::IsSlotTap(0.4f, 40.0f)) << "0.4 s: a reorder";
    EXPECT_FALSE(UnitListModel::IsSlotTap(0.1f, 60.0f)) << "moved past 50: a reorder";
}

TEST_F(UnitListTest, TheModeZeroBuildTakesFourPartyMembersAndTheSaveSeesOnlyAChangedOrder)
{
    UnitList* units = Units({{1, 1, 9}, {2, 1, 8, 100003}, {3, 1, 7, 100004}, {4, 1, 6, 100005}, {5, 1, 5, 100006}});
    model->SetMode(0);
    // The second argument supplies the party that mode 0 starts with. Five units are given and the
    // first four are taken in their order.
    model->BuildList(units, units, nullptr, nullptr);
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{1, 2, 3, 4}));
    auto* stored = cv::New<cv::List<int64_t>>();
    for (int64_t serial : {1, 2, 3, 4})
        stored->Add(serial);
    EXPECT_FALSE(model->PartyDiffers(stored));
    auto* swapped = cv::New<cv::List<int64_t>>();
    for (int64_t serial : {2, 1, 3, 4})
        swapped->Add(serial);
    model->SetPartyOrder(swapped);
    // The members are the same and just 1 and 2 have changed places, so the comparison goes
    // position by position and not by membership.
    EXPECT_TRUE(model->PartyDiffers(stored));
    // The model receives the three-entry list, and 4 is added to that same list afterwards. The
    // lengths can differ, three against four, only if SetPartyOrder took a copy.
    stored->RemoveAt(3);
    model->SetPartyOrder(stored);
    stored->Add(4);
    EXPECT_TRUE(model->PartyDiffers(stored)) << "a different count";
}

// Serials 1 to 5 carry the states 2 down to -2, so each expected list shows a mode's filter: mode
// 0 takes everything, mode 1 the negative states, mode 2 the states 0 and -1, mode 3 all but state
// 2.
TEST_F(UnitListTest, EachModeShowsItsUnitsAndRowsPastThemAreEmpty)
{
    UnitList* units = Units({{1, 1, 1, 100002, 2}, {2, 1, 1, 100003, 1}, {3, 1, 1, 100004, 0},
                             {4, 1, 1, 100005, -1}, {5, 1, 1, 100006, -2}});
    const std::vector<std::vector<int64_t>> expected = {
        {1, 2, 3, 4, 5}, {4, 5}, {3, 4}, {2, 3, 4, 5}};
    for (int32_t mode = 0; mode < 4; ++mode)
    {
        model->SetMode(mode);
        model->BuildList(units, nullptr, nullptr, nullptr);
        EXPECT_EQ(Serials(model->shownUnits), expected[mode]) << "mode " << mode;
    }
    model->SetMode(4);
    auto* candidates = cv::New<UnitList>();
    candidates->Add(Unit({9, 1, 1, 100009}));  // held by the roster, not in the list given
    candidates->Add((*units)[3]);
    candidates->Add((*units)[0]);
    // In mode 4 the shown units are the candidates that also occur in the first list. Serial 9 is
    // dropped, and the order 4, 1 is that of the candidates, not of the units.
    model->BuildList(units, nullptr, candidates, candidates);
    EXPECT_EQ(Serials(model->shownUnits), (std::vector<int64_t>{4, 1}));
    EXPECT_EQ(Serials(model->partySerials), (std::vector<int64_t>{4, 1}));
    EXPECT_EQ(model->UnitAtRow(1), (*units)[0]);
    // Rows outside the shown units, negative ones included, give null, so a caller has to check
    // for it before using the unit.
    EXPECT_EQ(model->UnitAtRow(2), nullptr);
    EXPECT_EQ(model->UnitAtRow(-1), nullptr);
}

// --- level-up and release ------------------------------------------------------------------------------

TEST_F(UnitListTest, TheLevelUpRefusesARankAboveTheLeadersLevelWithTheRequirementAndRank)
{
    CharacterUnitModel* low = Unit({1, 2, 1});
    CharacterUnitModel* rank3 = Unit({2, 3, 1, 100003});
    model->SetMode(2);
    model->TogglePick(low, UnitListModel::kLevelUpPickLimit);
    model->TogglePick(rank3, UnitListModel::kLevelUpPickLimit);
    int32_t shown = 0, rank = 0;
    ASSERT_TRUE(model->FindTooLowPick(10, shown, rank));
    // The requirement is a level to be exceeded: at leader level 10 the rank 3 pick is refused and
    // 10 is reported, at 11 it passes. The rank 2 pick is no obstacle at 10.
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(rank, 3);
    EXPECT_FALSE(model->FindTooLowPick(11, shown, rank));
    CharacterUnitModel* odd = Unit({3, 0, 1, 100004});
    model->TogglePick(odd, UnitListModel::kLevelUpPickLimit);
    EXPECT_TRUE(model->FindTooLowPick(99, shown, rank)) << "a rank outside 1-5 is refused";
    // The offending rank is reported as it stands, even when it is outside the known range, and
    // this case also leaves an entry in the error log.
    EXPECT_EQ(rank, 0);
    EXPECT_FALSE(Errors().empty());
}

TEST_F(UnitListTest, AGainEqualToTheNeedKeepsTheLevelAndShowsNothingLeft)
{
    CharacterUnitModel* leader = Unit({1, 1, 5, 100000, 2});
    leader->data->levelCap = 50;
    // Starting 10 XP into level 5 makes the need differ from the full gap between the levels, so a
    // calculation that ignored the XP already earned would fail.
    leader->data->xp = leader->GetExpForLevel(5) + 10;
    const int32_t need = leader->GetExpForLevel(6) - leader->data->xp;
    ASSERT_GT(need, 0);
    // The preview moves up only when the gain exceeds the need; an equal gain stays at level 5
    // with 0 left. CharacterUnitModel::TryLevelUp has a different boundary and rises at exactly
    // the requirement, so the two must not be swapped for each other.
    LevelReach reach = UnitListModel::ComputeLevelReach(leader, 5, need);
    EXPECT_EQ(reach.level, 5);
    EXPECT_EQ(reach.next, 6);
    EXPECT_EQ(reach.need, 0);
    EXPECT_FALSE(reach.maxed);
    reach = UnitListModel::ComputeLevelReach(leader, 5, need + 1);
    EXPECT_EQ(reach.level, 6);
    EXPECT_EQ(reach.next, 7);
    // The one point above the requirement already counts toward level 7, hence the gap between
    // levels 6 and 7 less 1.
    EXPECT_EQ(reach.need, leader->GetExpForLevel(7) - leader->GetExpForLevel(6) - 1);
    leader->data->levelCap = 6;
    EXPECT_TRUE(UnitListModel::ComputeLevelReach(leader, 5, need + 1).maxed) << "the cap is reached";
}

TEST_F(UnitListTest, PicksStopAtFiveAndTenAndAHighRankReleaseAsksAgain)
{
    auto* units = cv::New<UnitList>();
    // Serials 1 to 10 have rank 1 and serial 11 has rank 5, so the last unit alone can trigger the
    // second question on release.
    for (int64_t i = 1; i <= 11; ++i)
        units->Add(Unit({i, i == 11 ? 5 : 1, 1, static_cast<int32_t>(100000 + i)}));
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(model->TogglePick((*units)[i], UnitListModel::kLevelUpPickLimit), PickToggle::Added);
    EXPECT_EQ(model->TogglePick((*units)[5], UnitListModel::kLevelUpPickLimit), PickToggle::Ignored);
    EXPECT_EQ(model->pickedUnits->get_Count(), 5);
    // Picking a unit again at the limit removes it, so the check for an existing pick comes before
    // the limit check.
    EXPECT_EQ(model->TogglePick((*units)[0], UnitListModel::kLevelUpPickLimit), PickToggle::Removed);
    model->pickedUnits->Clear();
    for (int32_t i = 0; i < 10; ++i)
        model->TogglePick((*units)[i], UnitListModel::kReleasePickLimit);
    EXPECT_FALSE(model->HasHighRankPick());
    EXPECT_EQ(model->TogglePick((*units)[10], UnitListModel::kReleasePickLimit), PickToggle::Ignored);
    // One pick is given up so that the rank 5 unit, ignored a moment ago at ten picks, now fits;
    // the total is ten again.
    model->TogglePick((*units)[9], UnitListModel::kReleasePickLimit);
    model->TogglePick((*units)[10], UnitListModel::kReleasePickLimit);
    EXPECT_TRUE(model->HasHighRankPick()) << "a rank-5 release asks a second time";
    EXPECT_EQ(model->PickedSerials()->get_Count(), 10);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UnitListTest, ReleaseYieldsCentreOneSlotPerMaterial)
{
    model->TogglePick(Unit({1, 1, 1}), 10);
    model->TogglePick(Unit({2, 1, 1, 100003}), 10);
    model->TogglePick(Unit({3, 2, 1, 100004}), 10);
    ReleaseYield yields[5];
    // Three picks give two entries, because equal materials are added up in one slot. Only the
    // entries up to the returned count are filled in for reading.
    ASSERT_EQ(model->ReleaseYields(yields), 2);
    EXPECT_EQ(yields[0].slot, 0);
    EXPECT_EQ(yields[0].amount, 4);
    // The entries are centred on 0: two of them lie 58 apart, at -29 and 29.
    EXPECT_FLOAT_EQ(yields[0].x, -29.0f);
    EXPECT_EQ(yields[1].slot, 1);
    EXPECT_EQ(yields[1].amount, 2);
    EXPECT_FLOAT_EQ(yields[1].x, 29.0f);
}

// --- timers and the boost ------------------------------------------------------------------------------

TEST_F(UnitListTest, CountdownsReadDaysAndHoursFromADayOnAndHoursAndMinutesBelow)
{
    const System::DateTime now(2027, 1, 1, 12, 0, 0);
    struct Case
    {
        // Distance from now to the end time in seconds. The first case is 27 hours 20 minutes,
        // shown as 1 day 3 hours with the minutes dropped; exactly 24 hours already reads as days,
        // and 0 still counts as running, while -1 is finished.
        int64_t seconds;
        TimerCountdown::Kind kind;
        int32_t first, second;
    };
    const std::vector<Case> cases = {
        {((24 + 3) * 60 + 20) * 60, TimerCountdown::DaysHours, 1, 3},
        {(3 * 60 + 20) * 60, TimerCountdown::HoursMinutes, 3, 20},
        {24 * 3600, TimerCountdown::DaysHours, 1, 0},
        {0, TimerCountdown::HoursMinutes, 0, 0},
        {-1, TimerCountdown::Finished, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TimerCountdown countdown = UnitListModel::CountdownOf(now.AddSeconds(double(c.seconds)), now);
        EXPECT_EQ(countdown.kind, c.kind) << c.seconds;
        EXPECT_EQ(countdown.first, c.first) << c.seconds;
        EXPECT_EQ(countdown.second, c.second) << c.seconds;
    }
    // The override fixes the text pattern, so the result does not depend on the loaded language.
    Localization::SetOverride(UnitListModel::TimerDaysHoursKey(), CV_LIT(u"{0}d {1}h"));
    EXPECT_EQ(Utf8(UnitListModel::CountdownText(cases[0].kind == TimerCountdown::DaysHours
                                                    ? UnitListModel::CountdownOf(now.AddHours(27.5), now)
                                                    : TimerCountdown())),
              "1d 3h");
}

TEST_F(UnitListTest, TheBoostSelectionCountsWholeHoursUpToTheHeldItems)
{
    // The selection starts at the remaining hours rounded up, 3.5 to 4, but no higher than the
    // held items. With 10 held, 4 already covers the time, so plus is grey and also refused.
    BoostSelection s = UnitListModel::StartBoost(3.5 * 3600, 10);
    EXPECT_EQ(s.selected, 4);
    EXPECT_TRUE(s.plusGrey);
    EXPECT_FALSE(UnitListModel::BoostPlus(s));
    EXPECT_EQ(s.selected, 4);
    s = UnitListModel::StartBoost(3.5 * 3600, 2);
    EXPECT_EQ(s.selected, 2);
    // Grey means that the time is covered, not that plus is impossible. With 2 held the button is
    // not grey, yet BoostPlus still refuses, so callers need its result.
    EXPECT_FALSE(s.plusGrey);
    EXPECT_FALSE(UnitListModel::BoostPlus(s)) << "at the held count";
    // Minus goes from 2 to 1 and stops there; plus then works again, since 1 is below the held
    // count.
    EXPECT_TRUE(UnitListModel::BoostMinus(s));
    EXPECT_FALSE(UnitListModel::BoostMinus(s)) << "at 1";
    EXPECT_TRUE(UnitListModel::BoostPlus(s));
    s = UnitListModel::StartBoost(3.5 * 3600, -1);
    EXPECT_EQ(s.selected, 0) << "no item entry";
    EXPECT_FALSE(UnitListModel::BoostPlus(s));
    Localization::SetOverride(UnitListModel::BoostHoursKey(), CV_LIT(u"{0} h"));
    Localization::SetOverride(UnitListModel::BoostDaysKey(), CV_LIT(u"{0} d {1} h"));
    // Exactly 24 still reads as hours and days start at 25, unlike the countdown above, which
    // shows 24 hours as 1 day 0 hours.
    EXPECT_EQ(Utf8(UnitListModel::BoostAmountText(24)), "24 h");
    EXPECT_EQ(Utf8(UnitListModel::BoostAmountText(25)), "1 d 1 h");
}
}  // namespace
