// The skill screens' rules: the unit arrows, the requirement colour and the inheritance cost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Game/UI/Screens/Character/SkillScreenRules.h"

namespace
{
using Game::SkillScreenRules;

TEST(SkillScreenRulesTest, ArrowsWrapAndSkipTheOwnCharacter)
{
    struct Case
    {
        std::vector<bool> own;
        int32_t index;
        bool forward;
        int32_t expected;
    };
    const Case cases[] = {
        {{false, false, false}, 2, true, 0},   // the last wraps to the first
        {{false, false, false}, 0, false, 2},  // the first wraps to the last
        {{true, false, false}, 2, true, 1},    // the first is the own character: the second shows
        {{false, true}, 0, true, 0},           // the unit and the own character only
        {{false, true}, 0, false, 0},
        {{false, false}, -1, true, 0},         // not in the list
        {{false, false}, -1, false, 1},
        {{}, 0, true, -1},                     // an empty list stays
    };
    for (const Case& c : cases)
    {
        int32_t count = static_cast<int32_t>(c.own.size());
        EXPECT_EQ(SkillScreenRules::StepUnit(c.index, count, c.forward, c.own), c.expected)
            << "index " << c.index << " forward " << c.forward << " count " << count;
    }
    EXPECT_TRUE(SkillScreenRules::ArrowsMove(0));
    EXPECT_FALSE(SkillScreenRules::ArrowsMove(1));
}

TEST(SkillScreenRulesTest, RequirementColourFollowsTheNeed)
{
    // Level 3's row needs 5 skill points.
    EXPECT_TRUE(SkillScreenRules::RequirementShort(4, 5));
    EXPECT_FALSE(SkillScreenRules::RequirementShort(5, 5));
}

TEST(SkillScreenRulesTest, InheritCostIsTruncatedAndRefusedOutsideTheRange)
{
    SkillScreenRules::InheritCost cost = SkillScreenRules::ComputeInheritCost(2000.0, 3);
    EXPECT_TRUE(cost.valid);
    EXPECT_EQ(cost.amount, 6000);
    EXPECT_EQ(SkillScreenRules::ComputeInheritCost(2000.9, 1).amount, 2000);
    EXPECT_TRUE(SkillScreenRules::Affordable(6000, cost));   // equal to the balance is enough
    EXPECT_FALSE(SkillScreenRules::Affordable(5999, cost));

    const double bad[] = {1e30, std::numeric_limits<double>::quiet_NaN(), -1.0,
                          std::numeric_limits<double>::infinity()};
    for (double perLevel : bad)
    {
        SkillScreenRules::InheritCost refused = SkillScreenRules::ComputeInheritCost(perLevel, 3);
        EXPECT_FALSE(refused.valid) << perLevel;
        EXPECT_FALSE(SkillScreenRules::Affordable(std::numeric_limits<int64_t>::max(), refused));
    }
    // The largest level: 2000 × (2^31 − 1) leaves the range.
    EXPECT_FALSE(SkillScreenRules::ComputeInheritCost(2000.0, INT32_MAX).valid);
    EXPECT_TRUE(SkillScreenRules::ComputeInheritCost(1.0, INT32_MAX).valid);
}
} // namespace

namespace
{
using SkillRefusal = Game::SkillScreenRules::InheritRefusal;
using SkillEquippedSlot = Game::SkillScreenRules::EquippedSlot;

TEST(SkillScreenRulesTest, CandidateSlotsFollowTheTarget)
{
    EXPECT_EQ(SkillScreenRules::FirstCandidateSlot(0), 0);
    EXPECT_EQ(SkillScreenRules::LastCandidateSlot(0), 0);
    for (int32_t target = 1; target <= 3; ++target)
    {
        EXPECT_EQ(SkillScreenRules::FirstCandidateSlot(target), 1);
        EXPECT_EQ(SkillScreenRules::LastCandidateSlot(target), 3);
    }
}

TEST(SkillScreenRulesTest, InheritChecksRefuseInOrder)
{
    // Slot 0 the class skill, slot 1 an active skill, slot 2 a passive one at level 2, slot 3 empty.
    const SkillEquippedSlot equipped[4] = {{500, 1, false}, {601, 3, true}, {602, 2, false}, {0, 0, false}};
    const SkillScreenRules::InheritCost cost = SkillScreenRules::ComputeInheritCost(2000.0, 3);
    struct Case
    {
        int32_t target;
        int32_t skillId;
        int32_t level;
        bool active;
        int64_t balance;
        SkillRefusal expected;
    };
    const Case cases[] = {
        {2, 602, 2, false, 6000, SkillRefusal::AlreadyLearnt},  // held at an equal level
        {2, 602, 3, false, 6000, SkillRefusal::None},           // held lower: on to the cost, equal balance
        {2, 602, 3, false, 5999, SkillRefusal::Shortage},
        {3, 700, 3, true, 6000, SkillRefusal::OneActiveSkill},  // a second active skill
        {1, 700, 3, true, 6000, SkillRefusal::None},            // replaces the active skill in its own slot
        {3, 701, 3, false, 6000, SkillRefusal::None},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SkillScreenRules::CheckInherit(equipped, c.target, 1, c.skillId, c.level, c.active, cost, c.balance),
                  c.expected)
            << "skill " << c.skillId << " target " << c.target;
    }
    EXPECT_EQ(SkillScreenRules::CheckInherit(equipped, 3, 1, 701, 3, false,
                                             SkillScreenRules::ComputeInheritCost(1e30, 3), INT64_MAX),
              SkillRefusal::Shortage);
}

TEST(SkillScreenRulesTest, LevelCostViewReadsTheRowOfTheLevel)
{
    using Row = SkillScreenRules::LevelCostRow;
    const std::vector<Row> rows = {{1, 3, 1000, 100}, {2, 5, 2500, 65}, {3, 5, 5000, 55},  {3, 9, 9, 9},
                                   {9, 20, 100000, 10}, {10, 25, 150000, 5}};
    SkillScreenRules::LevelCostView view = SkillScreenRules::ViewOfLevel(rows, 3, 4);
    ASSERT_TRUE(view.found);
    EXPECT_EQ(view.row.rate, 55);  // the first row of the level in row order
    EXPECT_EQ(view.row.cost, 5000);
    EXPECT_EQ(view.row.need, 5);
    EXPECT_TRUE(view.requirementShort);
    EXPECT_EQ(view.currentLevel, 3);
    EXPECT_EQ(view.nextLevel, 4);
    EXPECT_FALSE(SkillScreenRules::ViewOfLevel(rows, 3, 5).requirementShort);

    SkillScreenRules::LevelCostView top = SkillScreenRules::ViewOfLevel(rows, 10, 30);
    EXPECT_TRUE(top.found);
    EXPECT_EQ(top.nextLevel, 11);  // the second level row shows the next level also at the top
    EXPECT_FALSE(SkillScreenRules::ViewOfLevel(rows, 11, 30).found);

    EXPECT_EQ(SkillScreenRules::RequirementText(4, 5),
              std::u16string(SkillScreenRules::kShortColour) + u"4" + SkillScreenRules::kRequirementSeparator + u"5");
    EXPECT_EQ(SkillScreenRules::RequirementText(5, 5),
              std::u16string(SkillScreenRules::kEnoughColour) + u"5" + SkillScreenRules::kRequirementSeparator + u"5");
}
} // namespace
