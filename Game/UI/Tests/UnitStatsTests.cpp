// The statistics of a character unit from fixture rows and bonus sets, the cell orders of the
// area patterns, skill values at levels and the skill slot rules.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleRegistry.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Model/AccountBonusTable.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Data/Model/StatTexts.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Tests/WornPiece.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// The tests build units by hand from small round rows, so that the expected numbers can be worked
// on paper. The singletons still hold shared state: the tunables sit in ModelTable, and bonuses in
// BattleRegistry and AccountBonusTable. A test that runs several cases therefore has to reset them
// between cases.
class UnitStatsTest : public GameTests::MasterDataTest
{
protected:
    // Some tests call this again by hand after ResetSingletonsForTests, because the reset applies
    // to the store these tunables were written to. Building a unit without that second call would
    // leave the formulas without the factors the expected numbers assume.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ModelTable* store = ModelTable::get_Instance();
        // The growth values apply per level above 1. At level 4 the stat A multiplier is 1 + 0.5 *
        // 3 = 2.5, giving 250 from a base of 100, and the stat B multiplier is 1 + 0.25 * 3 =
        // 1.75, giving 350 from 200. Stat A then adds the whole of total 1, and stat B adds half
        // of total 3.
        const std::pair<const System::String*, const char*> tunables[] = {
            {&MasterTexts::kParamClassStat1Growth, "0.5"}, {&MasterTexts::kParamClassStat1Factor, "1"},
            {&MasterTexts::kParamClassStat2Growth, "0.25"}, {&MasterTexts::kParamClassStat2Factor, "0.5"},
            {&MasterTexts::kParamDerived1Factor, "1"},     {&MasterTexts::kParamDerived2Factor, "1"},
            {&MasterTexts::kParamDerived3Factor, "0.1"},   {&MasterTexts::kParamDerived4Rate, "1"},
            {&MasterTexts::kParamDerived5Factor, "0.1"},   {&MasterTexts::kParamDerived6Factor, "0.1"}};
        for (auto [key, value] : tunables)
            store->Set(RowText(key), cv::Str(value));
    }

    // Parameters 40, 30, 20 growing 3, 2, 1 a level, band bonus 5, 1, 2, 3 points allocated;
    // class stat A base 100, B base 200, class value 7, element 1; level 4, state 0.
    CharacterUnitModel* FixtureUnit(int64_t key = 900)
    {
        // The rows are created here and hung on the unit directly, so a test may change one field
        // without touching any table. The ids still have to agree with each other, because bonus
        // sets are looked up by character id 100002 and class id 77.
        auto* character = cv::New<CharacterRecord>();
        character->id = 100002;
        character->baseValueA = 40;
        character->baseValueB = 30;
        character->baseValueC = 20;
        auto* growth = cv::New<CharacterRarityRecord>();
        growth->growthA = 3;
        growth->growthB = 2;
        growth->growthC = 1;
        auto* classRow = cv::New<CharacterClassRecord>();
        classRow->id = 77;
        classRow->baseStatA = 100;
        classRow->baseStatB = 200;
        classRow->baseStatC = 7;
        classRow->familyKey = RowText(&MasterTexts::kFamily1);
        // The band row and data->band both carry number 3. The row supplies the attribute bonus of
        // 5, while the slot rules compare the number kept in the data.
        auto* band = cv::New<LevelBandRecord>();
        band->no = 3;
        band->attributeBonus = 5;
        auto* data = cv::New<UserUnitData>();
        data->characterId = character->id;
        data->level = 4;
        data->band = 3;
        data->allocated1 = 1;
        data->allocated2 = 2;
        data->allocated3 = 3;
        // Every slot at skill level 1, as a created or stored unit has them.
        for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
            data->SkillLevels()->Add(1);
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data = data;
        unit->character = character;
        unit->growth = growth;
        unit->classRow = classRow;
        unit->band = band;
        // The key tells units built from the same rows apart. It is also the value UIManager
        // records when a stat change is announced.
        data->unitKey = key;
        // Holds the totals of placed objects for this character. They add nothing until a test
        // writes into bonusTotals.
        unit->characterRecord = cv::New<CharacterPlacedObjects>(character->id);
        return unit;
    }
};

// Expected values in the order the tables below write them: three bases, three totals, stats A and
// B, six derived statistics, the class statistic, then the first and fourth battle extras.
struct Golden
{
    int32_t base[3], total[3], statA, statB, derived[6], classStat, extraA, extraD;
};

// Checks a unit along two routes: the one-pass ComputeStatistics and the separate getters. Both
// are held against the same fixed numbers rather than against each other, so an error shared by
// the two routes still fails.
void ExpectStatistics(CharacterUnitModel* unit, const Golden& g, const std::string& what)
{
    CharacterUnitModel::Statistics s;
    unit->ComputeStatistics(s);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s.paramBase[i], g.base[i]) << what << " base " << i + 1;
        EXPECT_EQ(s.paramTotal[i], g.total[i]) << what << " total " << i + 1;
    }
    EXPECT_EQ(s.statA, g.statA) << what;
    EXPECT_EQ(s.statB, g.statB) << what;
    for (int32_t n = 0; n < 6; ++n)
        EXPECT_EQ(s.derived[n], g.derived[n]) << what << " derived " << n + 1;
    EXPECT_EQ(s.classStat, g.classStat) << what;
    EXPECT_EQ(s.battleExtra[0], g.extraA) << what;
    // Index 3 is the fourth extra, the one GetBattleExtraD answers. The second and third are not
    // compared here.
    EXPECT_EQ(s.battleExtra[3], g.extraD) << what;
    // The single operations give the same values.
    const int32_t bases[] = {unit->GetParam1Base(), unit->GetParam2Base(), unit->GetParam3Base()};
    const int32_t totals[] = {unit->GetParam1Total(), unit->GetParam2Total(), unit->GetParam3Total()};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bases[i], g.base[i]) << what;
        EXPECT_EQ(totals[i], g.total[i]) << what;
    }
    EXPECT_EQ(unit->ComputeStatA(), g.statA) << what;
    EXPECT_EQ(unit->ComputeStatB(), g.statB) << what;
    const int32_t derived[] = {unit->GetDerivedStat1(), unit->GetDerivedStat2(), unit->GetDerivedStat3(),
                               unit->GetDerivedStat4(), unit->GetDerivedStat5(), unit->GetDerivedStat6()};
    // The scaled and flat parts are whole numbers, so truncation has to happen before the sum for
    // the parts to match the full value. With derived 3 at 0.1 * 32 and a flat bonus of 1, the
    // parts are 3 and 1 and the total is 4.
    const int32_t parts[] = {unit->GetDerivedStat1Scaled() + unit->GetDerivedStat1Flat(),
                             unit->GetDerivedStat2Scaled() + unit->GetDerivedStat2Flat(),
                             unit->GetDerivedStat3Scaled() + unit->GetDerivedStat3Flat(),
                             unit->GetDerivedStat4Scaled() + unit->GetDerivedStat4Flat(),
                             unit->GetDerivedStat5Scaled() + unit->GetDerivedStat5Flat(),
                             unit->GetDerivedStat6Scaled() + unit->GetDerivedStat6Flat()};
    for (int32_t n = 0; n < 6; ++n)
    {
        EXPECT_EQ(derived[n], g.derived[n]) << what << " derived " << n + 1;
        EXPECT_EQ(parts[n], g.derived[n]) << what << " parts of derived " << n + 1;
    }
    EXPECT_EQ(unit->GetClassStat(), g.classStat) << what;
    EXPECT_EQ(unit->GetBattleExtraA(), g.extraA) << what;
    EXPECT_EQ(unit->GetBattleExtraD(), g.extraD) << what;
}

// Each case changes one group of inputs against the first row, so a difference points at the bonus
// slot or rounding step responsible. Derived 1 follows total 1, derived 3 a tenth of total 3, and
// derived 2, 4, 5 and 6 follow total 2: with 43 the last two give int(4.3) = 4.
TEST_F(UnitStatsTest, GoldenStatisticsFromRowsAndBonusSets)
{
    // Bases: 40 + 5 + 3 * 3 + 1 = 55, 30 + 5 + 2 * 3 + 2 = 43, 20 + 5 + 1 * 3 + 3 = 31.
    // Stat A: int(1.5 * 100) + 55; stat B: int(1.75 * 200) + int(0.5 * 31).
    struct Case
    {
        const char* what;
        std::function<void(CharacterUnitModel*)> set;
        Golden expected;
    };
    // The case lambdas capture this variable by reference, so they use whatever it points at when
    // they run, not when the table is built.
    BattleRegistry* registry = BattleRegistry::get_Instance();
    const Case cases[] = {
        {"no bonuses", [](CharacterUnitModel*) {},
         {{55, 43, 31}, {55, 43, 31}, 305, 365, {55, 43, 3, 43, 4, 4}, 7, 0, 0}},
        {"flat slots of the own set and of the registry's sets",
         [&](CharacterUnitModel* unit) {
             // Each fractional bonus is cut to a whole number by slot before it is added. Total 1
             // is 55 + int(2.7) + int(1.5) = 58; cutting the sum 4.2 once would give 59.
             StatBlock* u = unit->GetBonuses();
             u->set_Primary1(2.7f);   // int 2 on total 1
             u->set_ClassStatA(10);   // 17
             u->set_Secondary1(5);    // 3: derived 1
             u->set_Secondary3(1);    // 8: derived 3
             u->set_Secondary7(3);    // 15: derived 5
             u->set_Secondary5(2);    // 12: class stat
             u->set_Battle35(1.9f);   // extra A
             StatBlock* base = registry->CommonBonus;
             base->set_Primary2(1);
             base->set_PrimaryAll(1.5f);  // 47: int 1 on every total
             base->set_ClassStatB(4);     // 19
             base->set_Secondary2(6);     // 6: derived 2
             base->set_Secondary6(2);     // 13: derived 4
             base->set_Secondary4(1);     // 10: derived 6
             // The class set is found under id 77, the fixture's class row. It joins the unit's
             // own set and the common set, so the class statistic becomes 7 + 2 + 1 = 10.
             auto* byClass = cv::New<StatBlock>();
             byClass->set_Primary2(2);  // with the base set's 1: 3 on total 2
             byClass->set_Secondary5(1);
             byClass->set_Battle38(2.5f);
             registry->ClassBonuses->set_Item(77, byClass);
         },
         {{55, 43, 31}, {58, 47, 32}, 318, 370, {63, 53, 4, 49, 7, 5}, 10, 1, 2}},
        {"percents 2.5 + 2.5 on stats A and B: factor 1.05 for both",
         [&](CharacterUnitModel* unit) {
             // The percents of the two sets are summed before they multiply. 305 * 1.05 = 320.25
             // gives 320 and 365 * 1.05 = 383.25 gives 383.
             unit->GetBonuses()->set_ClassStatAPercent(2.5f);
             unit->GetBonuses()->set_ClassStatBPercent(2.5f);
             registry->CommonBonus->set_ClassStatAPercent(2.5f);
             registry->CommonBonus->set_ClassStatBPercent(2.5f);
         },
         {{55, 43, 31}, {55, 43, 31}, 320, 383, {55, 43, 3, 43, 4, 4}, 7, 0, 0}},
        {"percents 2.4 + 2.4: 1.048 for stat A, int(4.8) = 4 percent for stat B",
         [&](CharacterUnitModel* unit) {
             // Pins the different rounding of the two stats. Stat A keeps the fraction: 305 *
             // 1.048 = 319.64, so 319. Stat B drops it first: 365 * 1.04 = 379.6, so 379, where
             // 1.048 would have given 382.
             unit->GetBonuses()->set_ClassStatAPercent(2.4f);
             unit->GetBonuses()->set_ClassStatBPercent(2.4f);
             registry->CommonBonus->set_ClassStatAPercent(2.4f);
             registry->CommonBonus->set_ClassStatBPercent(2.4f);
         },
         {{55, 43, 31}, {55, 43, 31}, 319, 379, {55, 43, 3, 43, 4, 4}, 7, 0, 0}},
        {"10 percent on all parameter bases and the derived percents",
         [&](CharacterUnitModel* unit) {
             // This percent changes the bases themselves, so it flows on into everything built
             // from them. Stat A becomes 250 + 60 = 310, derived 1 is 60 * 1.5 = 90, derived 2 is
             // int(47 * 1.1) = 51 and derived 4 is 47 * 2 = 94.
             unit->GetBonuses()->set_PrimaryAllPercent(6);
             registry->CommonBonus->set_PrimaryAllPercent(4);  // 1.1: 60.5, 47.3, 34.1
             unit->GetBonuses()->set_Secondary1Percent(50);   // 4: derived 1 * 1.5
             registry->CommonBonus->set_Secondary2Percent(10.9f); // 7: int(10.9) = 10 percent
             unit->GetBonuses()->set_Secondary6Percent(100);  // 14: the rate of derived 4 becomes 2
         },
         {{60, 47, 34}, {60, 47, 34}, 310, 367, {90, 51, 3, 94, 4, 4}, 7, 0, 0}},
        {"level 1 and the player's own unit: no growth, no band bonus",
         [](CharacterUnitModel* unit) {
             // With level - 1 at zero the multipliers of stats A and B are 1. What remains of
             // parameter 1 is 40 + 1 allocated = 41, so stat A is 100 + 41 and stat B is 200 +
             // int(0.5 * 23) = 211.
             unit->data->level = 1;
             unit->data->state = 2;
         },
         {{41, 32, 23}, {41, 32, 23}, 141, 211, {41, 32, 2, 32, 3, 3}, 7, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Bonuses set by the previous case live in the singletons and would add to this one. The
        // order matters: reset, set the tunables again, then fetch the registry, and only then
        // build the unit and run the case.
        ResetSingletonsForTests();
        SetUp();
        registry = BattleRegistry::get_Instance();
        CharacterUnitModel* unit = FixtureUnit();
        c.set(unit);
        ExpectStatistics(unit, c.expected, c.what);
        // The fold gives what the combined set holds.
        StatBlock* combined = registry->CollectBonuses(unit);
        float folded[StatBlock::kCount];
        // The fold writes into a plain array owned by the caller, while CollectBonuses returns a
        // StatBlock. Exact float equality is intended: the two have to add the same sets in a way
        // that gives identical results, not merely close ones.
        registry->FoldBonuses(unit, folded);
        for (int32_t i = 0; i < StatBlock::kCount; ++i)
            EXPECT_EQ(folded[i], combined->GetAt(i)) << c.what << " slot " << i;
    }
}

// Uses a different value for nearly every source, so that a bonus sent to the wrong statistic or
// counted twice changes a total. For the own unit, stat A is 250 + 60 + 20 account + 5 placed =
// 335.
TEST_F(UnitStatsTest, PlacedObjectsAndAccountBonusesAddToTheTable)
{
    struct Case
    {
        const char* what;
        bool remote;
        int32_t adjust3;
        Golden expected;
    };
    // Account: parameter 1 +3 and +2 for element 1, parameter 2 +4, parameter 3 +1, stat A 20,
    // stat B 30, derived 10 (+1 for element 1), 7, 2, 3, 4, 5, conversion rate 3. Placed kinds
    // 1-8: 5, 6, 7, 8, 11, 10, 9, 12 (stat A, stat B, derived 1, 2, 5, 4, 3, 6).
    const Case cases[] = {
        {"an own unit: every bonus", false, 170,
         {{55, 43, 31}, {60, 47, 202}, 335, 487, {78, 68, 31, 60, 19, 21}, 7, 0, 0}},
        // Only derived 1's account bonus; the conversion is int(1.5 * (199 / 100)) = 1.
        {"a loaded player's unit: the gated account bonuses left out", true, 168,
         {{55, 43, 31}, {55, 43, 199}, 310, 455, {73, 52, 28, 53, 15, 16}, 7, 0, 0}},
    };
    for (const Case& c : cases)
    {
        ResetSingletonsForTests();
        SetUp();
        AccountBonusTable* account = AccountBonusTable::get_Instance();
        // The entry for element 2 is a decoy. The fixture's unit has element 1, so if the 100
        // shows up in total 1 the element filter has failed; the right sum is 55 + 3 + 2 = 60.
        const std::pair<const char*, int32_t> bonuses[] = {
            {"param1", 3},   {"param1_element1", 2}, {"param2_all", 4}, {"param3", 1},   {"param1_element2", 100},
            {"stat_a", 20},  {"stat_b", 30},         {"derived1", 10},  {"derived1_element1", 1},
            {"derived2", 7}, {"derived3", 2},        {"derived4", 3},   {"derived5", 4}, {"derived6", 5},
            {"param3_conversion", 3}};
        for (auto [key, value] : bonuses)
            account->Set(cv::Str(key), value);
        CharacterUnitModel* unit = FixtureUnit();
        unit->remoteUnit = c.remote;
        unit->battleAdjust3 = c.adjust3;
        // The share behind the conversion of parameter 3 into derived 2. For the own unit 47 + 7
        // account + 8 placed makes 62, and the remaining 6 of the expected 68 comes from the
        // conversion.
        unit->GetBonuses()->set_Primary3Share(1.5f);
        // A remote unit's registry answer is the neutral set: the base set does not reach it.
        BattleRegistry::get_Instance()->CommonBonus->set_Secondary1(c.remote ? 1000 : 0);
        // Kinds count from 1 and the totals from index 0. The kinds do not follow the order of the
        // derived statistics: kind 5 feeds derived 5 and kind 7 feeds derived 3, so derived 3 of
        // the own unit is 20 + 2 + 9 = 31.
        const int32_t placed[] = {5, 6, 7, 8, 11, 10, 9, 12};
        for (int32_t kind = 1; kind <= 8; ++kind)
            (*unit->characterRecord->bonusTotals->totals)[kind - 1] = placed[kind - 1];
        ExpectStatistics(unit, c.expected, c.what);
    }
}

// Covers two limits on what reaches a unit: one without its slot set has no statistics at all, and
// the party's bonus set applies by membership in the roster's party list.
TEST_F(UnitStatsTest, IncompleteUnitsAnswerZeroAndThePartySetReachesMembersOnly)
{
    CharacterUnitModel* loose = FixtureUnit();
    loose->linkedSet = nullptr;  // no slot set: incomplete
    loose->GetBonuses()->set_Battle36(3);
    CharacterUnitModel::Statistics s;
    loose->ComputeStatistics(s);
    EXPECT_EQ(s.paramTotal[0], 0);
    EXPECT_EQ(s.statA, 0);
    EXPECT_EQ(s.derived[5], 0);
    EXPECT_EQ(loose->ComputeStatB(), 0);
    EXPECT_EQ(loose->GetClassStat(), 0);
    EXPECT_EQ(loose->GetBattleExtraB(), 3) << "the extras do not test completeness";

    // Two units alike but for their key, so the difference between 59 and 55 can come only from
    // being in the party.
    CharacterUnitModel* member = FixtureUnit(901);
    CharacterUnitModel* other = FixtureUnit(902);
    UnitRosterManager::get_Instance()->partyUnits->Add(member);
    BattleRegistry::get_Instance()->get_PartyBonus()->set_Primary1(4);
    EXPECT_EQ(member->GetParam1Total(), 59);
    EXPECT_EQ(other->GetParam1Total(), 55);
    // The party bonus is not copied into the member. Clearing the side sets takes the 4 away at
    // the next read, without touching the unit.
    BattleRegistry::get_Instance()->ResetSideBonuses();
    EXPECT_EQ(member->GetParam1Total(), 55);
}

// Follows one unit through changes of its current stats. The steps build on each other, since
// current values, state and the recorded UI calls carry over from one block to the next.
TEST_F(UnitStatsTest, CurrentStatsStayWithinTheirFullValues)
{
    CharacterUnitModel* unit = FixtureUnit(42);
    UIManager* ui = UIManager::get_Instance();
    struct Case
    {
        int32_t state, current;
        float delta;
        int32_t expected;
    };
    // Stat A is 305.
    const Case cases[] = {{0, 100, 50.9f, 150}, {0, 300, 10, 305}, {0, 10, -20.5f, 0},
                          {0, 0, 3e10f, 305},  // beyond 32 bits: the nearest bound
                          {0, 7, -3e10f, 0},   {-1, 200, 5, 0}};
    for (const Case& c : cases)
    {
        unit->data->state = c.state;
        unit->SetCurrentStatA(c.current);
        unit->AdjustStatA(false, c.delta);
        EXPECT_EQ(unit->GetCurrentStatA(), c.expected) << c.current << " " << c.delta;
    }
    // One announcement for each of the six cases, so a change that is held at a bound is announced
    // too, and setting the current value directly is not.
    EXPECT_EQ(ui->CountOf(UIManager::kStatAChanged), 6);
    EXPECT_EQ((*ui->calls)[0]->value, 42);
    unit->data->state = 0;
    unit->SetCurrentStatB(100);
    // 100 + 1000 is held at the full stat B of 365, which is why the ratio checked below is
    // exactly 1.
    unit->AdjustStatB(true, 1000);
    EXPECT_EQ(unit->GetCurrentStatB(), 365);
    // The unit items request that a saved change sends is tested in the bindings' roster suite,
    // where the roster holds the unit and sends.
    unit->AdjustStatA(true, -1);
    EXPECT_EQ(unit->GetCurrentStatA(), 0) << "held at 0";
    EXPECT_FLOAT_EQ(unit->GetStatBRatio(), 1.0f);

    // A loaded player's unit tells the screens nothing.
    unit->remoteUnit = true;
    unit->AdjustStatB(false, -1);
    // The one call counted is the earlier adjustment made before the unit became remote.
    EXPECT_EQ(ui->CountOf(UIManager::kStatBChanged), 1);

    // A refill needs a state above 0; property 18 is cleared in every case.
    unit->remoteUnit = false;
    unit->SetCurrentStatA(1);
    unit->data->property18 = 9;
    unit->RefillStats();
    EXPECT_EQ(unit->GetCurrentStatA(), 1);
    EXPECT_EQ(unit->data->property18, 0);
    unit->data->state = 2;
    unit->RefillStats();
    // Compared with the computed value instead of 305, because that number was worked for state 0
    // and the unit now has state 2.
    EXPECT_EQ(unit->GetCurrentStatA(), unit->ComputeStatA());
    EXPECT_EQ(unit->GetCurrentStatB(), unit->ComputeStatB());

    // Bonus sets add up and reset to zero.
    auto* set = cv::New<StatBlock>();
    // The set is added by value: adding it twice gives 2 + 2 = 4 in slot 0, the slot of
    // set_Primary1, and a null set leaves the sum as it is.
    set->set_Primary1(2);
    unit->AddBonuses(set);
    unit->AddBonuses(set);
    unit->AddBonuses(nullptr);
    EXPECT_EQ(unit->GetBonuses()->GetAt(0), 4);
    unit->ResetBonuses();
    EXPECT_EQ(unit->GetBonuses()->GetAt(0), 0);
}

// The expected offsets of the repeated orders.
using Offsets = std::vector<std::pair<int32_t, int32_t>>;
// The full square of radius r without its centre, (2r + 1) * (2r + 1) - 1 cells, going through dy
// for one dx before the next. Square(1) begins (-1, -1), (-1, 0), (-1, 1), (0, -1).
Offsets Square(int32_t r)
{
    Offsets cells;
    for (int32_t dx = -r; dx <= r; ++dx)
        for (int32_t dy = -r; dy <= r; ++dy)
            if (dx != 0 || dy != 0)
                cells.emplace_back(dx, dy);
    return cells;
}
// Cells whose distances |dx| + |dy| equal each radius, 4r cells to a ring, in the order the radii
// are given. Radius 2 gives (2, 0), (1, 1), (1, -1), (0, 2), (0, -2), (-1, 1), (-1, -1), (-2, 0).
Offsets Rings(std::initializer_list<int32_t> radii)
{
    Offsets cells;
    for (int32_t r : radii)
        for (int32_t dx = r; dx >= -r; --dx)
        {
            const int32_t h = r - (dx < 0 ? -dx : dx);
            cells.emplace_back(dx, h);
            // At the two tips h is 0, and the mirrored cell would be the same one again.
            if (h > 0)
                cells.emplace_back(dx, -h);
        }
    return cells;
}
// Appends the lists in order and keeps duplicates, since the comparison is by sequence and not by
// set.
Offsets Join(std::initializer_list<Offsets> parts)
{
    Offsets all;
    for (const Offsets& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
// Four arms of length n, nearest cells first: at each distance one cell of every arm comes before
// the next distance. This gives 4n cells, straight or diagonal.
Offsets Cross(int32_t n, bool diagonal)
{
    Offsets cells;
    for (int32_t k = 1; k <= n; ++k)
    {
        if (diagonal)
            cells.insert(cells.end(), {{k, k}, {k, -k}, {-k, k}, {-k, -k}});
        else
            cells.insert(cells.end(), {{0, k}, {0, -k}, {k, 0}, {-k, 0}});
    }
    return cells;
}

// The order is part of the expectation, so patterns covering similar shapes are still written
// differently. Patterns 4, 6 and 8 are diamonds of radius 2, 3 and 4 listed from the inside out,
// while 10 and 12 are diamonds listed from the outer ring inwards.
Offsets ExpectedPattern(int32_t pattern)
{
    const Offsets p4 = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1},
                        {0, 2}, {0, -2}, {2, 0}, {-2, 0}};
    // Pattern 6 is pattern 4 followed by the 12 cells at distance 3, and pattern 8 continues it
    // with the 16 at distance 4. A change to p4 therefore changes all three.
    const Offsets p6 = Join({p4, {{0, 3}, {0, -3}, {3, 0}, {-3, 0}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2},
                                  {2, 1}, {2, -1}, {-2, 1}, {-2, -1}}});
    switch (pattern)
    {
    case 1: return {{0, 0}};
    case 2: return {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    case 3: return Square(1);
    case 4: return p4;
    case 5: return Square(2);
    case 6: return p6;
    case 7: return Square(3);
    case 8:
        return Join({p6, {{1, 3}, {1, -3}, {-1, 3}, {-1, -3}, {3, 1}, {3, -1}, {-3, 1}, {-3, -1},
                          {2, 2}, {2, -2}, {-2, 2}, {-2, -2}, {0, 4}, {0, -4}, {4, 0}, {-4, 0}}});
    case 9: return Square(4);
    case 10: return Rings({5, 4, 3, 2, 1});
    case 11: return Square(5);
    case 12: return Rings({6, 5, 4, 3, 2, 1});
    case 31: return Rings({2});
    case 32: return Rings({3, 2});
    case 33: return {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    case 34:
        return {{-2, -2}, {-2, 2}, {2, 2},  {2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-1, 2},
                {0, 2},   {1, 2},  {2, 1},  {2, 0},  {2, -1},  {1, -2}, {0, -2}, {-1, -2}};
    case 35: return {{2, 0}, {3, 0}, {-2, 0}, {-3, 0}, {0, 2}, {0, 3}, {0, -2}, {0, -3}};
    case 36:
        return {{2, 0}, {3, 0}, {4, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {0, 2}, {0, 3}, {0, 4}, {0, -2}, {0, -3}, {0, -4}};
    default:
        // Patterns 13 to 17 are straight crosses with arms of 2 to 6, and 18 to 22 diagonal
        // crosses with arms of 1 to 5. So 13 gives 4 * 2 = 8 cells and 22 gives 4 * 5 = 20.
        if (pattern >= 13 && pattern <= 17)
            return Cross(pattern - 11, false);
        if (pattern >= 18 && pattern <= 22)
            return Cross(pattern - 17, true);
        return {};
    }
}

// Turns absolute field cells back into offsets and keeps their order. With a centre of (0, 0) the
// result is the cells themselves, which the target cell test uses.
Offsets OffsetsOf(cv::List<GridCell>* cells, GridCell centre)
{
    Offsets offsets;
    for (GridCell cell : *cells)
        offsets.emplace_back(cell.x - centre.x, cell.y - centre.y);
    return offsets;
}

TEST_F(UnitStatsTest, AreaPatternsGiveTheirCellsInOrder)
{
    BattleCalc* calc = BattleCalc::get_Instance();
    // A centre near the field's corner: offsets are applied as they are, without clipping.
    const GridCell centres[] = {{5, 5}, {0, 1}};
    // A second count, written by hand, that guards the helper functions above: a slip in Rings or
    // Cross shows here even if the calculation had the same slip. Numbers 0 and 23 to 30 are not
    // patterns and have no cells.
    const size_t counts[] = {0, 1, 4, 8, 12, 24, 24, 48, 40, 80, 60, 120, 84, 8, 12, 16, 20, 24, 4, 8, 12, 16, 20,
                             0, 0, 0, 0, 0, 0, 0, 0, 8, 20, 4, 16, 8, 12};
    for (GridCell centre : centres)
        for (int32_t pattern = 0; pattern <= 37; ++pattern)
        {
            const Offsets expected = ExpectedPattern(pattern);
            // The count table ends at 36. Pattern 37 is still run, to check that the number after
            // the last pattern is empty as well.
            if (pattern <= 36)
            {
                EXPECT_EQ(expected.size(), counts[pattern]) << pattern;
            }
            EXPECT_EQ(OffsetsOf(calc->GetAreaCells(pattern, centre, false), centre), expected) << pattern;
            EXPECT_EQ(OffsetsOf(calc->GetArea(pattern, centre), centre), expected) << pattern;
            // With the centre first: the centre, then the same cells; pattern 1 is the centre once.
            Offsets first = pattern == 1 ? Offsets{} : expected;
            // For a number that is no pattern this leaves the centre alone, so asking for the
            // centre gives one cell even when the pattern has none.
            first.insert(first.begin(), {0, 0});
            EXPECT_EQ(OffsetsOf(calc->GetAreaCells(pattern, centre, true), centre), first) << pattern;
            // 1000 on: the pattern without the centre, whatever the flag.
            const Offsets without = pattern == 1 ? Offsets{{0, 0}} : expected;
            EXPECT_EQ(OffsetsOf(calc->GetAreaCells(pattern + 1000, centre, false), centre), without) << pattern;
            EXPECT_EQ(OffsetsOf(calc->GetAreaCells(pattern + 1000, centre, true), centre),
                      pattern == 1 ? Offsets{} : expected)
                << pattern;
        }
    // Only a single 1000 is taken as the prefix. 2036 does not fall back to pattern 36, and the
    // flag adds no centre to it.
    EXPECT_EQ(calc->GetAreaCells(2036, centres[0], true)->get_Count(), 0);
    // A negative number behaves like an unknown pattern: empty without the flag, just the centre
    // with it.
    EXPECT_EQ(calc->GetAreaCells(-4, centres[0], false)->get_Count(), 0);
    EXPECT_EQ(OffsetsOf(calc->GetAreaCells(-4, centres[0], true), centres[0]), (Offsets{{0, 0}}));
    cv::List<GridCell>* ten = calc->GetAreaCells(10, centres[1], false);
    // Pattern 10 starts at the tip of its outer ring and ends at the opposite tip of the
    // innermost. From centre (0, 1) the offset (5, 0) gives x 5, and the sixtieth cell is (-1, 0)
    // away, at (-1, 1).
    EXPECT_EQ((*ten)[0].x, 5);
    EXPECT_EQ((*ten)[59].x, -1);
    EXPECT_EQ((*ten)[59].y, 1);
    EXPECT_EQ(OffsetsOf(calc->GetAreaCells(12, centres[1], false), centres[1]).front(), std::make_pair(6, 0));
    cv::List<GridCell>* edge = calc->GetAreaCells(2, centres[1], false);
    EXPECT_EQ((*edge)[1].y, 0);
    EXPECT_EQ((*edge)[3].x, -1) << "no clipping at the field's edge";
}

// Some pattern numbers take their cells from the units on the field instead of a shape. The target
// (9, 9) is kept away from all units, to show that 99 and 100 do not depend on it.
TEST_F(UnitStatsTest, TargetCellsFollowTheUnitLists)
{
    BattleCalc* calc = BattleCalc::get_Instance();
    BattleUnitList* list = BattleUnitList::get_Instance();
    BattleUnit* actor = list->Add(nullptr, 0, {0, 0});
    list->Add(nullptr, 0, {4, 4});
    // A second unit on the same cell, so that the answer for 100 has to list the cell twice: cells
    // are given per unit, in the order of adding.
    list->Add(nullptr, 0, {4, 4});
    list->Add(nullptr, 2, {7, 1});
    EXPECT_EQ(OffsetsOf(calc->GetTargetCells(99, {9, 9}, actor), {0, 0}), (Offsets{{7, 1}}));
    EXPECT_EQ(OffsetsOf(calc->GetTargetCells(100, {9, 9}, actor), {0, 0}), (Offsets{{0, 0}, {4, 4}, {4, 4}}));
    // The target is the shared cell (4, 4), and both units standing there are absent from the
    // answer, which leaves (0, 0).
    EXPECT_EQ(OffsetsOf(calc->GetTargetCells(1000, {4, 4}, actor), {0, 0}), (Offsets{{0, 0}})) << "both on the origin";
    // An ordinary pattern number still works through this call. It is laid around the target cell,
    // not the actor, and the centre comes first.
    EXPECT_EQ(OffsetsOf(calc->GetTargetCells(2, {1, 1}, actor), {1, 1}),
              (Offsets{{0, 0}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}}));
}

// Builds a skill whose first block is chosen by the test, while the second block and the cost stay
// fixed. The second block is 1 + (level - 1) and the cost 30 + 6 * (level - 1).
SkillRecord* MakeSkill(int32_t id, float base, float growth, const System::String* stat, float rate, float rateGrowth)
{
    auto* skill = cv::New<SkillRecord>();
    skill->id = id;
    skill->mainBase = base;
    skill->mainGrowth = growth;
    skill->mainStat = stat != nullptr ? RowText(stat) : cv::Str(cv::EmptyString());
    skill->mainRate = rate;
    skill->mainRateGrowth = rateGrowth;
    skill->subBase = 1;
    skill->subGrowth = 1;
    skill->costBase = 30;
    skill->costGrowth = 6;
    return skill;
}

// Both parts of an effect grow from level 1: base + growth * (level - 1), plus the stat times rate
// + rateGrowth * (level - 1). The base value is the first part alone, as a whole number.
TEST_F(UnitStatsTest, SkillValuesAtLevels)
{
    CharacterUnitModel* unit = FixtureUnit();
    // Parameter totals 55, 43, 31 for the three stat names.
    struct Case
    {
        const System::String* stat;
        float base, growth, rate, rateGrowth;
        int32_t level, block;
        float effect;
        int32_t baseValue;
    };
    // The first row's rates of 9 must have no effect, because no stat is named. In the third, -10
    // + 2.5 = -7.5 is cut towards zero to -7. The fourth has a rate of 0.5 + 0.25 * 2 = 1, so it
    // is 7 + 55.
    const Case cases[] = {
        {nullptr, 10, 2.5f, 9, 9, 3, 1, 15, 15},
        {nullptr, 10, 2.5f, 0, 0, 1, 1, 10, 10},
        {nullptr, -10, 2.5f, 0, 0, 2, 1, -7.5f, -7},
        {&StatTexts::kStat01, 5, 1, 0.5f, 0.25f, 3, 1, 7 + 55 * 1.0f, 7},
        {&StatTexts::kStat02, 5, 1, 0.5f, 0, 1, 1, 5 + 43 * 0.5f, 5},
        {&StatTexts::kStat03, 0, 0, 2, 0, 1, 1, 62, 0},
        {&StatTexts::kStat03, 0, 0, 2, 0, 4, 2, 1 + 3, 4},  // the second block: 1 + 1 * 3, no stat
    };
    BattleCalc* calc = BattleCalc::get_Instance();
    for (const Case& c : cases)
    {
        SkillRecord* skill = MakeSkill(1, c.base, c.growth, c.stat, c.rate, c.rateGrowth);
        EXPECT_FLOAT_EQ(calc->GetEffectValue(unit, skill, c.level, c.block), c.effect) << c.base << " " << c.level;
        EXPECT_EQ(calc->GetEffectValueInt(unit, skill, c.level, c.block), int32_t(c.effect));
        EXPECT_EQ(BattleCalc::GetBaseValue(skill, c.level, c.block), c.baseValue) << c.base << " " << c.level;
    }
    EXPECT_EQ(BattleCalc::GetBaseValue(nullptr, 3, 1), 0);

    // Slot values: base 30 and 6 a level; the scaled value never drops below the base.
    SkillRecord* skill = MakeSkill(311, 10, 2, &StatTexts::kStat02, 1, 0);
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {311, 0, 0, 0})
        ids->Add(id);
    unit->SetSkills(ids);
    (*unit->skills)[0] = skill;
    // Level 4 gives 30 + 6 * 3 = 48. Level 0 would give 24 and level -3 would give 6, and both are
    // raised to the base of 30.
    const std::pair<int32_t, int32_t> levels[] = {{1, 30}, {4, 48}, {0, 30}, {-3, 30}};
    for (auto [level, value] : levels)
    {
        (*unit->data->SkillLevels())[0] = level;
        EXPECT_EQ(unit->GetSkillScaledValue(0), value) << level;
    }
    EXPECT_EQ(CharacterUnitModel::GetSkillValueAt(skill, 0), 24) << "no lower bound";
    EXPECT_EQ(CharacterUnitModel::GetSkillValueAt(skill, 3), 42);
    (*unit->data->SkillLevels())[0] = 3;
    // The level comes from the slot, now 3: 10 + 2 * 2 = 14, plus the whole of parameter 2. The
    // next call takes its level as an argument instead and reads the second block, 1 + 4 = 5.
    EXPECT_FLOAT_EQ(unit->GetSkillEffectAtSlotLevel(0, 1), 14 + 43);
    EXPECT_EQ(unit->GetSkillEffectValueAt(0, 2, 5), 5);
    EXPECT_EQ(unit->GetSkillEffect(1, 1, 3), 0) << "an empty slot";
    // An empty slot answers 0, but an index past the slots is an error, so callers have to keep
    // the index in range. GetSkillLevel differs: it answers 0 for slot 4.
    EXPECT_ANY_THROW(unit->GetSkillEffect(4, 1, 1)) << "beyond the four slots";
    EXPECT_EQ(unit->FindSkillRow(311), skill);
    EXPECT_EQ(unit->FindSkillRow(5), nullptr);
    EXPECT_EQ(unit->GetSkillCategory(0), 3);
    EXPECT_EQ(unit->GetSkillCategory(1), 0);
    // A filled slot is not enough. The search goes by the row's activeFlag and answers -1 when no
    // slot has it set.
    EXPECT_EQ(unit->FindFirstActiveSlot(), -1);
    skill->activeFlag = 1;
    EXPECT_EQ(unit->FindFirstActiveSlot(), 0);

    // A record without its level list (a stored one that lacks it) reads level 1 in each slot.
    unit->data->skillLevels = nullptr;
    for (int32_t slot = 0; slot < CharacterUnitModel::kSlotCount; ++slot)
        EXPECT_EQ(unit->GetSkillLevel(slot), 1) << slot;
    EXPECT_EQ(unit->GetSkillLevel(4), 0);
}

// The rule depends on the state: the unit with state 2 is measured by its level against the stored
// parameters, the one with state 0 by its band number. In both, a slot without a skill id stays
// closed.
TEST_F(UnitStatsTest, SlotsOpenByUnlockLevelOrBandNumber)
{
    ModelTable* store = ModelTable::get_Instance();
    for (const System::String* key : {&MasterTexts::kParamLeaderSlot1Level, &MasterTexts::kParamLeaderSlot2Level,
                                      &MasterTexts::kParamLeaderSlot3Level})
        store->Set(RowText(key), cv::Str("999"));
    CharacterUnitModel* own = FixtureUnit(5);
    own->data->state = 2;
    own->data->level = 998;
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {310501, 310501, 310501, 0})
        ids->Add(id);
    own->SetSkills(ids);
    EXPECT_TRUE(own->IsSlotEnabled(0)) << "the class skill needs level 0";
    // Slots 1 and 2 fail by one level, slot 3 has no skill id, and 4 and -1 lie outside the slots
    // and answer false instead of throwing.
    for (int32_t slot : {1, 2, 3, 4, -1})
        EXPECT_FALSE(own->IsSlotEnabled(slot)) << slot;
    // The limit is inclusive: reaching 999 exactly opens the slot.
    own->data->level = 999;
    EXPECT_TRUE(own->IsSlotEnabled(1));
    EXPECT_FALSE(own->IsSlotEnabled(3)) << "no skill id";

    // Any other unit: the band number against the band table's slot bands.
    CharacterUnitModel* unit = FixtureUnit(6);
    unit->SetSkills(ids);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // Slot 3 is left out because its id in the shared list is 0, so no band would open it.
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        unit->data->band = roster->GetLevelBandNumber(slot);
        EXPECT_TRUE(unit->IsSlotEnabled(slot)) << slot;
        // Checks the step just below the limit, which exists only if the slot's band is above 0.
        if (unit->data->band > 0)
        {
            unit->data->band -= 1;
            EXPECT_FALSE(unit->IsSlotEnabled(slot)) << slot;
        }
    }
    // The paid slot actions (level up, reset) and their answers are tested with the player's
    // stored profile and roster, in the bindings' reward suite.
}

// Passive bonuses go into the unit's own set, so applying them again would make the unit stronger
// with every refresh. The test pins the reset before reapplying and the flag that blocks the slot
// path afterwards.
TEST_F(UnitStatsTest, RefreshEffectsAppliesSelfSkillsOnceAndOnlyPassivesThroughSlots)
{
    // 310501 is a passive self skill: parameters +2 at level 1.
    CharacterUnitModel* unit = FixtureUnit();
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {310501, 310501, 0, 0})
        ids->Add(id);
    unit->SetSkills(ids);
    // For a unit with state 0 the slot rule reads this number, so it decides whether the skills
    // are in force.
    unit->data->band = 5;
    // Two slots with the same skill give 2 + 2 = 4. The second round has to give 4 again, where a
    // refresh without a reset would reach 8.
    for (int32_t round = 0; round < 2; ++round)
    {
        unit->RefreshEffects();
        EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4) << round;
    }
    EXPECT_EQ(unit->GetParam1Total(), 55 + 4);
    // After the refresh the slot path applies nothing more, and an active row never.
    unit->ApplySlotSkill(0);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4);
    // With the flag lowered, the slot path may apply again. That isolates the activeFlag check:
    // the active row adds nothing, and the same row made passive adds its 2, for 6.
    unit->set_EffectsApplied(false);
    (*unit->skills)[1]->activeFlag = 1;
    unit->ApplySlotSkill(1);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4);
    (*unit->skills)[1]->activeFlag = 0;
    unit->ApplySlotSkill(1);
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 6);
}

// The stats a battle unit of the model starts with, as the stage builders make one: the lists
// emptied for the stage, the unit added and its stats copied.
struct BattleStart
{
    int32_t maxHp, maxSp, derived[6], classStat;
};

// The position in the list links each battle field to a derived statistic: attack is 1, defense 2,
// and critical rate 6. A field moved here would be compared with the wrong row. The casts are
// written out because braces do not accept an implicit narrowing.
BattleStart StatsOf(BattleUnit* unit)
{
    return {unit->MaxHp,
            unit->MaxSp,
            {int32_t(unit->Attack), unit->Defense, int32_t(unit->MagicDefense), int32_t(unit->StatusPower),
             int32_t(unit->StatusResistance), int32_t(unit->CriticalRate)},
            int32_t(unit->CriticalDamage)};
}

// The status tab's rows: stat A and B in full (rows 0 and 1), derived statistics 1-6 (rows 2-7),
// and the class statistic the battle reads as its critical damage, against the battle's copies.
void ExpectScreenEqualsBattle(const CharacterUnitModel::Statistics& screen, const BattleStart& battle,
                              const std::string& what)
{
    EXPECT_EQ(battle.maxHp, screen.statA) << what << ": row 0";
    EXPECT_EQ(battle.maxSp, screen.statB) << what << ": row 1";
    // The message numbers follow the screen's rows, where the derived statistics begin at row 2.
    for (int32_t n = 0; n < 6; ++n)
        EXPECT_EQ(battle.derived[n], screen.derived[n]) << what << ": row " << n + 2;
    EXPECT_EQ(battle.classStat, screen.classStat) << what << ": class statistic";
}

// Guards against the screen and the battle reading different bonus sources. Each case first fixes
// two screen values as numbers, then compares the complete set with a battle unit made from the
// same character unit.
TEST_F(UnitStatsTest, ScreenTotalsAreTheTotalsABattleUnitStartsWith)
{
    // Each case: what the unit wears and holds, and the screen's row 0 (stat A) and row 2 (derived
    // 1) worked from the fixture's 305 and 55, so a source both sides drop still shows.
    struct Case
    {
        const char* what;
        std::function<void(CharacterUnitModel*)> set;
        bool inParty;
        int32_t statA, derived1;
    };
    // Parameter 1 +12, derived 1 +9.
    auto wear = [](CharacterUnitModel* unit) { GameTests::WearPiece(unit, 12, 9); };
    // Filling the slots applies nothing yet. The bonuses arrive with RefreshEffects, which the
    // loop calls after the case has finished its setup.
    auto skills = [](CharacterUnitModel* unit, std::initializer_list<int32_t> slotIds) {
        auto* ids = cv::New<cv::List<int32_t>>();
        for (int32_t id : slotIds)
            ids->Add(id);
        unit->SetSkills(ids);
        unit->data->band = 5;
    };
    // The records a collection completed: derived 1 +6 for the character, parameter 2 +3 for
    // the class, derived 3 +2 for the element, stat A +4 for every unit.
    auto collection = [](CharacterUnitModel*) {
        // Fetched when the case runs, since the loop resets the singletons after this lambda is
        // created.
        BattleRegistry* registry = BattleRegistry::get_Instance();
        registry->GetOrAddCharacterBonusById(100002)->set_Secondary1(6);
        registry->GetOrAddClassBonus(77)->set_Primary2(3);
        registry->GetOrAddElementBonus(1)->set_Secondary3(2);
        registry->CommonBonus->set_ClassStatA(4);
    };
    // The piece raises stat A through parameter 1 alone, 305 + 12 = 317, but derived 1 twice, 55 +
    // 12 + 9 = 76. The party skill moves only stat A, 305 + 35 = 340, and the same skill outside
    // the party leaves 305.
    const Case cases[] = {
        {"no bonuses", [](CharacterUnitModel*) {}, true, 305, 55},
        {"a worn piece", wear, true, 317, 76},
        {"collection records", collection, true, 309, 61},
        // 310501: parameters +2 each at level 1.
        {"an own passive skill", [&](CharacterUnitModel* unit) { skills(unit, {310501, 0, 0, 0}); }, true, 307, 57},
        // 312114: the party's side record gets stat A +35.
        {"a party skill, in the party", [&](CharacterUnitModel* unit) { skills(unit, {312114, 0, 0, 0}); }, true, 340, 55},
        {"a party skill, out of the party", [&](CharacterUnitModel* unit) { skills(unit, {312114, 0, 0, 0}); }, false, 305, 55},
        {"everything at level 9",
         [&](CharacterUnitModel* unit) {
             wear(unit);
             collection(unit);
             skills(unit, {312114, 310501, 0, 0});
             unit->data->level = 9;
         },
         // Parameter 1: 40 + 5 + 3 * 8 + 1 = 70, the piece's 12 and the skill's 2; stat A
         // int(5 * 100) + 84 + 4 + 35; derived 1: 9 + 84 + 6.
         true, 623, 99},
    };
    for (const Case& c : cases)
    {
        ResetSingletonsForTests();
        SetUp();
        CharacterUnitModel* unit = FixtureUnit();
        c.set(unit);
        // Joined before the refresh, so that the party is already in place when a party skill is
        // applied.
        if (c.inParty)
            UnitRosterManager::get_Instance()->partyUnits->Add(unit);
        // The detail screen shows a unit whose effects are applied.
        unit->RefreshEffects();
        CharacterUnitModel::Statistics screen;
        unit->ComputeStatistics(screen);
        // Checked before the battle is involved, so a failure here points to the statistics or the
        // bonuses, and one further down to the copy.
        EXPECT_EQ(screen.statA, c.statA) << c.what;
        EXPECT_EQ(screen.derived[0], c.derived1) << c.what;

        BattleUnitList* units = BattleUnitList::get_Instance();
        units->Clear();
        // The battle unit is made after the screen's values were taken. If adding it or refreshing
        // its stats applied a bonus a second time, the copies would differ from the screen.
        BattleUnit* fighter = units->Add(unit, 0, GridCell{2, 3});
        fighter->stats.RefreshStats();
        ExpectScreenEqualsBattle(screen, StatsOf(fighter), std::string(c.what) + ", at the start");
    }
}
}  // namespace
