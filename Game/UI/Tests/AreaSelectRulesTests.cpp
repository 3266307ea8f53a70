// The area select screen's rules: the mode a showing takes, the locks of both lists, the special
// rows' requirement holder and the row the list opens centred on.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Screens/Misc/AreaSelectRules.h"

namespace
{
using Game::AreaSelectRules;

class AreaSelectRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

// Offline, a request for the main mode is turned into the special mode, and switching away from
// the special mode has no effect.
TEST_F(AreaSelectRulesTest, OfflineShowsTheSpecialAreasWhateverWasAsked)
{
    EXPECT_EQ(AreaSelectRules::ShownMode(AreaSelectRules::kMainMode, false), AreaSelectRules::kSpecialMode);
    EXPECT_EQ(AreaSelectRules::ShownMode(AreaSelectRules::kMainMode, true), AreaSelectRules::kMainMode);
    EXPECT_EQ(AreaSelectRules::SwitchedMode(AreaSelectRules::kMainMode, true), AreaSelectRules::kSpecialMode);
    EXPECT_EQ(AreaSelectRules::SwitchedMode(AreaSelectRules::kSpecialMode, true), AreaSelectRules::kMainMode);
    EXPECT_EQ(AreaSelectRules::SwitchedMode(AreaSelectRules::kSpecialMode, false), AreaSelectRules::kSpecialMode);
    // The row indexes count from zero, so 19 is the last of 20 main rows and 14 the last of 15
    // special ones.
    EXPECT_EQ(AreaSelectRules::AreaNumber(AreaSelectRules::kMainMode, 19), AreaSelectRules::kLastMainArea);
    EXPECT_EQ(AreaSelectRules::AreaNumber(AreaSelectRules::kSpecialMode, 14), AreaSelectRules::kLastSpecialArea);
}

TEST_F(AreaSelectRulesTest, OnlyTheFirstTwoSpecialRowsCanEverUnlock)
{
    // Even with 14 as the second argument, rows 2 to 14 stay locked. Row 1 depends on that
    // argument, being locked at 0, and row 0 is open even then.
    for (int32_t r = 0; r < 15; ++r)
        EXPECT_EQ(AreaSelectRules::IsSpecialRowLocked(r, 14), r > 1) << r;
    EXPECT_TRUE(AreaSelectRules::IsSpecialRowLocked(1, 0));
    EXPECT_FALSE(AreaSelectRules::IsSpecialRowLocked(0, 0));
    // Main rows unlock one past the cleared count.
    EXPECT_FALSE(AreaSelectRules::IsMainRowLocked(3, 3));
    // With three cleared, index 3 is the next area and open, while index 4 is still locked.
    EXPECT_TRUE(AreaSelectRules::IsMainRowLocked(4, 3));
}

TEST_F(AreaSelectRulesTest, TheNewestSpecialRowShowsTheLevelOrThePartyLimit)
{
    using Holder = AreaSelectRules::Holder;
    // A holder shows only in cases where r equals p; the last case is hidden although its level is
    // short. The level test comes first and is met by equality: 5 of 10 gives LevelRequirement, 10
    // of 10 gives PartyLimit on row 1 and Hidden on row 0.
    struct Case
    {
        int32_t r, p, level, required;
        Holder expected;
    } cases[] = {
        {1, 1, 5, 10, Holder::LevelRequirement}, {1, 1, 10, 10, Holder::PartyLimit},
        {0, 0, 10, 10, Holder::Hidden},           {0, 0, 1, 10, Holder::LevelRequirement},
        {0, 1, 1, 10, Holder::Hidden},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaSelectRules::SpecialRowHolder(c.r, c.p, c.level, c.required), c.expected) << c.r << "/" << c.p;
}

TEST_F(AreaSelectRulesTest, TheListOpensOnTheStoredAreaOrPastTheClearedOnes)
{
    // The third argument is a stored area counted from 1, with 0 for none. Stored 2 opens index 1,
    // none opens index 3 after three cleared areas, and 25 cleared is held to the last index, 19.
    EXPECT_EQ(AreaSelectRules::MainOpeningIndex(20, 3, 0), 3);
    EXPECT_EQ(AreaSelectRules::MainOpeningIndex(20, 3, 2), 1);
    EXPECT_EQ(AreaSelectRules::MainOpeningIndex(20, 25, 0), 19);
    // A stored value outside the list (a damaged preference) is ignored.
    EXPECT_EQ(AreaSelectRules::MainOpeningIndex(20, 3, 21), 3);
    EXPECT_EQ(AreaSelectRules::MainOpeningIndex(20, 3, -4), 3);

    // A first argument of 0 leaves a single row, so the index is 0 whatever was asked. Otherwise
    // all 15 rows count and the asked 40 is held to 14.
    AreaSelectRules::Opening empty = AreaSelectRules::SpecialOpening(0, 15, 4);
    EXPECT_EQ(empty.count, 1);
    EXPECT_EQ(empty.index, 0);
    AreaSelectRules::Opening some = AreaSelectRules::SpecialOpening(2, 15, 40);
    EXPECT_EQ(some.count, 15);
    EXPECT_EQ(some.index, 14);
}

TEST_F(AreaSelectRulesTest, ThePartyIsCheckedAgainstTheArea)
{
    using Refusal = AreaSelectRules::Refusal;
    const int32_t own = AreaSelectRules::kOwnCharacterProperty;
    // The parties differ in where a negative entry stands: ahead of a filled place it is refused
    // as PartyOrder, after the first member it is accepted.
    std::vector<int32_t> four{own, 0, 0, 0};
    std::vector<int32_t> negativeFirst{-1, own, 0};
    std::vector<int32_t> negativeAfter{own, -1, 0};
    std::vector<int32_t> noOwn{0, 0};
    // The last number of a check is the party limit: four members fail against 1 and pass against
    // 4, and -1 means no limit. A false first flag lifts the limit but not the order check. A
    // level of 3 fails against the required 5, and the second flag decides whether the own
    // character must be present.
    struct Case
    {
        AreaSelectRules::PartyCheck check;
        const std::vector<int32_t>* party;
        Refusal expected;
    } cases[] = {
        {{true, true, 10, 5, 1}, &four, Refusal::PartyLimit},
        {{false, true, 10, 5, 1}, &four, Refusal::None},
        {{true, true, 10, 5, 4}, &four, Refusal::None},
        {{true, true, 3, 5, 4}, &four, Refusal::LevelRequirement},
        {{true, true, 10, 5, 4}, &noOwn, Refusal::OwnCharacterMissing},
        {{true, false, 10, 5, 4}, &noOwn, Refusal::None},
        {{true, true, 10, 5, 4}, &negativeFirst, Refusal::PartyOrder},
        {{false, true, 10, 5, 4}, &negativeFirst, Refusal::PartyOrder},
        {{true, true, 10, 5, 4}, &negativeAfter, Refusal::None},
        {{true, true, 10, 5, -1}, &four, Refusal::None},
    };
    // The index is printed on failure because the cases have no names.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(AreaSelectRules::CheckParty(cases[i].check, *cases[i].party), cases[i].expected) << i;

    // The large-party popup starts at 4; a value of 3 still takes the ordinary one.
    EXPECT_EQ(AreaSelectRules::ConfirmPopup(3), AreaSelectRules::kConfirmPopup);
    EXPECT_EQ(AreaSelectRules::ConfirmPopup(4), AreaSelectRules::kLargePartyConfirmPopup);
}

TEST_F(AreaSelectRulesTest, EveryUnitIsCheckedBeforeThePartySwitches)
{
    // A unit is ready from 1 upwards. In the second party, 0 at index 2 is found before -2 at
    // index 3. The result -1 means no unready unit, which also holds for an empty party.
    EXPECT_EQ(AreaSelectRules::FirstUnreadyUnit(std::vector<int32_t>{3, 1, 2}), -1);
    EXPECT_EQ(AreaSelectRules::FirstUnreadyUnit(std::vector<int32_t>{3, 1, 0, -2}), 2);
    EXPECT_EQ(AreaSelectRules::FirstUnreadyUnit({}), -1);
}
}  // namespace
