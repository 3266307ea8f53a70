// The player's possessions on the client: the capacities of the profile's levels, the weighted
// pick and its two neighbours, the item and material stacks (the inventories over them, which keep
// state in the encrypted preferences, are tested in GameEngineTests: InventoryTests.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Records/ListEntry.h"

namespace
{
using namespace Game;
using GameTests::Utf8;

// Every draw gives the next scripted value (the lower bound once the script is used up); the
// bounds asked are recorded.
class ScriptedSource final : public RandomSource
{
public:
    // Values are handed out as they stand, without a check against the requested bounds, so a test
    // must script values that fit.
    std::vector<int32_t> script;
    // Has to go back to 0 whenever a new script is set; otherwise the old position skips the new
    // values.
    size_t next = 0;
    // One pair per draw, so an empty list proves that the code under test decided without asking
    // the generator.
    std::vector<std::pair<int32_t, int32_t>> bounds;
    double NextDouble() override { return 0; }
    int32_t Next(int32_t low, int32_t high) override
    {
        bounds.emplace_back(low, high);
        return next < script.size() ? script[next++] : low;
    }
};

cv::List<int32_t>* Weights(std::initializer_list<int32_t> values)
{
    auto* list = cv::New<cv::List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

// Loads the master data, then routes random draws to the scripted source and log errors to the
// shared list. Tests can therefore dictate each draw and read back what was logged.
class PossessionTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        RandomUtil::SetSource(&source);
        // The error list is shared between tests, so lines left by an earlier one are dropped
        // before the sink starts recording.
        GameTests::Errors().clear();
        GameLog::SetSink(GameTests::RecordErrors);
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        // The source is a member of the fixture and dies with it, so RandomUtil must let go of the
        // pointer first.
        RandomUtil::SetSource(nullptr);
    }
    static std::string ErrorsText()
    {
        std::string all;
        for (const std::string& line : GameTests::Errors())
            all += line + "\n";
        return all;
    }
    ScriptedSource source;
};

// --- Capacities ---------------------------------------------------------------------------------

TEST_F(PossessionTest, CapacitiesFollowTheLevelRowsWithTheirFallbacks)
{
    auto* info = cv::New<PlayerLevelInfo>();
    // Distinct amounts make a bonus added to the wrong capacity visible: C gains 1 + 2 = 3, B
    // gains 10 + 20 = 30 and A gains 100.
    info->bonusC1 = 1, info->bonusC2 = 2, info->bonusB1 = 10, info->bonusB2 = 20, info->bonusA = 100;
    struct Case
    {
        const char* what;
        int32_t levelC, levelB, levelA;
        int32_t capacityC, capacityB, capacityA;
    };
    // The rows of steps 1 to 3 grant 20, 25 and 30 in each table.
    const Case cases[] = {
        {"rows found: capacity and adders", 2, 3, 1, 25 + 3, 30 + 30, 20 + 100},
        {"no row: the first row, no adders", 99, 0, -1, 20, 20, 20},
    };
    // With levels C 2, B 3 and A 1 the capacities come to 28, 60 and 120. Levels 99, 0 and -1 have
    // no row, so each capacity falls back to the 20 of the first row and the bonuses are left out.
    for (const Case& c : cases)
    {
        info->record->LevelC = c.levelC, info->record->LevelB = c.levelB, info->record->LevelA = c.levelA;
        info->Recalculate();
        EXPECT_EQ(info->CapacityC, c.capacityC) << c.what;
        EXPECT_EQ(info->CapacityB, c.capacityB) << c.what;
        EXPECT_EQ(info->CapacityA, c.capacityA) << c.what;
    }
    // Empty tables: 16 for B and C, 100 for A.
    data->get_LevelCostTableA()->Clear();
    data->get_LevelCostTableB()->Clear();
    data->get_LevelCostTableC()->Clear();
    // The bonuses are still set, yet B and C give exactly 16, so the fixed defaults take no adders
    // either.
    info->Recalculate();
    EXPECT_EQ(info->CapacityA, 100);
    EXPECT_EQ(info->CapacityB, 16);
    EXPECT_EQ(info->CapacityC, 16);
}

TEST_F(PossessionTest, ANewProfileRecordChangesNoCapacityUntilRecalculate)
{
    auto* info = cv::New<PlayerLevelInfo>();
    // The constructor has already calculated: a fresh profile gets the 20 of the first row without
    // a Recalculate call.
    EXPECT_EQ(info->CapacityB, 20);
    auto* other = cv::New<UserProfileData>();
    other->LevelB = 3;
    info->set_ProfileData(other);
    EXPECT_EQ(info->get_ProfileData(), other);
    EXPECT_EQ(info->CapacityB, 20) << "stale until recalculated";
    // Callers that swap the record have to recalculate themselves; only then does level 3 give its
    // 30.
    info->Recalculate();
    EXPECT_EQ(info->CapacityB, 30);
    info->set_ProfileData(nullptr);
    ASSERT_NE(info->get_ProfileData(), nullptr) << "null adopts a fresh record";
}

// --- Weighted pick, per-mille roll, rounding down ----------------------------------------------

TEST_F(PossessionTest, TheWeightedPickWalksTheRunningTotal)
{
    struct Case
    {
        std::vector<int32_t> weights;
        std::vector<int32_t> draws;  // every draw asked of the generator, one pick per draw
        int32_t expected;
        // Whether the generator is asked at all. A list of one weight is settled without a draw,
        // but {0, 5} still draws although only one index can win.
        bool draws_;
    };
    // The pick is the first index whose running total exceeds the draw. For {1, 3} the totals are
    // 1 and 4, so draw 0 gives index 0 and draws 1 to 3 give index 1. For {0, 5} draw 0 does not
    // exceed the first total of 0, so a zero weight cannot win.
    const Case cases[] = {
        {{0, 0, 0}, {0}, -1, false}, {{3}, {0}, 0, false}, {{0}, {0}, -1, false},
        {{0, 5}, {0, 1, 2, 3, 4}, 1, true}, {{1, 3}, {0}, 0, true}, {{1, 3}, {1, 2, 3}, 1, true},
    };
    for (const Case& c : cases)
        for (int32_t draw : c.draws)
        {
            source.script = {draw};
            source.next = 0;
            source.bounds.clear();
            auto* weights = cv::New<cv::List<int32_t>>();
            int32_t sum = 0;
            for (int32_t w : c.weights)
                weights->Add(w), sum += w;
            EXPECT_EQ(WeightedPick::PickWeightedIndex(weights), c.expected) << c.weights.size() << " weights, draw " << draw;
            if (c.draws_)
            {
                ASSERT_EQ(source.bounds.size(), 1u);
                // The upper bound is exclusive: a sum of 4 allows the draws 0 to 3.
                EXPECT_EQ(source.bounds[0], std::make_pair(0, sum));
            }
            else
            {
                EXPECT_TRUE(source.bounds.empty()) << "nothing can be drawn";
            }
        }
    EXPECT_EQ(WeightedPick::PickWeightedIndex(nullptr), -1);
}

TEST_F(PossessionTest, ANegativeWeightCountsAsZeroAndNamesItsPool)
{
    source.script = {0};
    // With -7 counted as 0 the running totals are 0 and 2, so draw 0 falls to index 1.
    EXPECT_EQ(PickWeightedIndex(Weights({-7, 2}), CV_LIT(u"material_pool_9")), 1);
    EXPECT_NE(ErrorsText().find("The pool \"material_pool_9\" holds a negative weight (-7); it counts as 0."),
              std::string::npos)
        << ErrorsText();
    ASSERT_EQ(source.bounds.size(), 1u);
    EXPECT_EQ(source.bounds[0], std::make_pair(0, 2)) << "the draw is over the positive weights";
    GameTests::Errors().clear();
    EXPECT_EQ(PickWeightedIndex(Weights({-7, -1}), CV_LIT(u"p")), -1) << "a negative total gives no pick, no throw";
    // Both weights are negative, yet only one error is logged for the call.
    EXPECT_EQ(GameTests::Errors().size(), 1u) << "one line per pick";
}

TEST_F(PossessionTest, TheRollPerThousandAndTheRoundingDown)
{
    struct Roll
    {
        int32_t chance, draw;
        bool expected, draws;
    };
    // The draw runs from 1 to 1000 and wins when it exceeds 1000 - chance: a chance of 500 wins
    // with 501 and loses with 500. Chances of 1000, 0 and below are settled without a draw.
    const Roll rolls[] = {{1000, 1, true, false}, {0, 1000, false, false}, {-5, 1000, false, false},
                          {1, 1000, true, true},  {1, 999, false, true},   {500, 501, true, true},
                          {500, 500, false, true}};
    for (const Roll& r : rolls)
    {
        source.script = {r.draw};
        source.next = 0;
        source.bounds.clear();
        EXPECT_EQ(WeightedPick::RollPerThousand(r.chance), r.expected) << r.chance << " with draw " << r.draw;
        EXPECT_EQ(source.bounds.size(), r.draws ? 1u : 0u) << r.chance;
        if (r.draws)
        {
            EXPECT_EQ(source.bounds[0], std::make_pair(1, 1001));
        }
    }
    // Each row holds value, step and result. A value below the step is kept, so 3 by 5 stays 3 and
    // does not drop to 0; a step of 0 gives 0 without dividing.
    const int32_t rounds[][3] = {{11, 10, 10}, {10, 10, 10}, {17, 5, 15},       {17, 0, 0},
                                 {17, -1, 17}, {3, 5, 3},    {INT32_MAX, 2, INT32_MAX - 1}};
    for (const auto& r : rounds)
        EXPECT_EQ(WeightedPick::RoundDownToMultiple(r[0], r[1]), r[2]) << r[0] << " by " << r[1];
}

// --- Stacks ---------------------------------------------------------------------------------------

TEST_F(PossessionTest, AnItemStackKeepsItsCountWithinTheRowsLimit)
{
    // The arguments are slot code, unique id, item id and count. The count of 3 exceeds the row's
    // limit of 1 and is cut instead of refused.
    auto* stack = cv::New<ListEntry>(1, 7001, 203001, 3);
    EXPECT_TRUE(stack->Resolve()) << "a count cut down still resolves";
    EXPECT_EQ(stack->GetCountIfValid(), 1) << "every item row holds one piece a stack";
    EXPECT_EQ(stack->GetIdIfValid(), 203001);
    EXPECT_EQ(stack->GetUniqueIdIfValid(), 7001);
    EXPECT_EQ(stack->GetSlotCodeIfValid(), 1);

    // No master row: unresolved, every valid-only getter 0 or null.
    auto* unknown = cv::New<ListEntry>(2, 7002, 209999, 1);
    EXPECT_FALSE(unknown->IsValid());
    EXPECT_FALSE(unknown->Resolve());
    EXPECT_EQ(unknown->GetIdIfValid(), 0);
    EXPECT_EQ(unknown->GetUniqueIdIfValid(), 0);
    EXPECT_EQ(unknown->GetCountIfValid(), 0);
    EXPECT_EQ(unknown->GetSlotCodeIfValid(), 0);
    EXPECT_EQ(unknown->get_Value(), nullptr);
    // Even adding nothing is refused when there is no row to take a limit from.
    EXPECT_FALSE(unknown->CanAdd(0));

    // SetData with an unknown id keeps the old record; SetId refuses it; SetCount of an unknown id
    // clears the stack.
    UserItemData* before = stack->get_Data();
    // A refused record leaves the stack as it was, so callers must check the result to learn that
    // nothing changed.
    EXPECT_FALSE(stack->SetData(cv::New<UserItemData>(1, 7003, 209999, 1)));
    EXPECT_EQ(stack->get_Data(), before);
    EXPECT_EQ(stack->GetIdIfValid(), 203001);
    EXPECT_FALSE(stack->SetId(209999));
    EXPECT_EQ(stack->get_Id(), 203001);
    EXPECT_TRUE(stack->SetData(cv::New<UserItemData>(1, 7004, 203002, 1)));
    EXPECT_EQ(stack->get_Value()->id, 203002) << "the row follows the new record";

    struct Add
    {
        int32_t delta;
        bool can;
    };
    // The stack holds 1 of at most 1, and the new count must stay between 0 and 1: -1 leaves 0 and
    // fits, while -2 would give -1 and +1 would give 2.
    for (const Add& a : {Add{0, true}, Add{-1, true}, Add{-2, false}, Add{1, false}})
        EXPECT_EQ(stack->CanAdd(a.delta), a.can) << a.delta;
    EXPECT_TRUE(stack->Add(-1));
    EXPECT_EQ(stack->GetCountIfValid(), 0);

    auto* broken = cv::New<ListEntry>(1, 7005, 203001, 1);
    // Writing the id straight into the record bypasses the check in SetId, so the unknown id only
    // comes to light in the next SetCount.
    broken->get_Data()->itemId = 209999;
    EXPECT_FALSE(broken->SetCount(1));
    EXPECT_EQ(broken->get_UniqueId(), 0) << "cleared";
    EXPECT_FALSE(broken->IsValid());
}

TEST_F(PossessionTest, AMaterialStackHoldsUpToItsMaxStack)
{
    // Lowers the limit before the stack is made, so the 25 pieces given to the constructor are cut
    // to 10.
    Patch(data->get_MaterialTable(), 220001, "\"maxStack\":999999", "\"maxStack\":10");
    auto* stack = cv::New<ServerDataEntry>(1, 9001, 220001, 25);
    EXPECT_TRUE(stack->IsValid());
    EXPECT_EQ(stack->GetValueIfValid(), 10);
    EXPECT_TRUE(stack->CanAdd(0));
    EXPECT_FALSE(stack->CanAdd(1));
    // From 10 pieces, -11 would leave -1 and is refused, while -10 empties the stack exactly and
    // is allowed.
    EXPECT_FALSE(stack->CanAdd(-11));
    EXPECT_TRUE(stack->CanAdd(-10));
    EXPECT_TRUE(stack->SetCount(4));
    // 4 + 6 reaches the limit of 10 exactly, which is still allowed.
    EXPECT_TRUE(stack->Add(6));
    EXPECT_EQ(stack->GetValueIfValid(), 10);
    // 10 + INT32_MAX does not fit in an int32, so a wrapped sum must not be taken for a valid
    // count.
    EXPECT_FALSE(stack->CanAdd(INT32_MAX)) << "no overflow of the count";
    // Building from another stack's record copies it, so a later change to one stack's record does
    // not reach the other.
    auto* copy = cv::New<ServerDataEntry>(stack->get_Data());
    EXPECT_NE(copy->get_Data(), stack->get_Data()) << "the stack owns a copy";
    EXPECT_EQ(copy->GetValueIfValid(), 10);
}

}  // namespace
