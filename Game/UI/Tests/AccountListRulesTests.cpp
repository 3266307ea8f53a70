// The account list's rules: the tab of a record, the rows that show, the records that can be
// chosen, the marks and the lines.
#include <gtest/gtest.h>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/UI/Account/AccountListRules.h"

namespace
{
using Game::AccountListRules;
using GameTests::Utf8;

class AccountListRulesTest : public ::testing::Test
{
protected:
    // The rules take and return runtime texts, so the runtime must be up before each test body.
    void SetUp() override { GameTests::EnsureRuntime(); }
};

// The match is exact and case-sensitive: "guest" gives tab 1 and "Guest" gives 0. Empty and null
// texts also fall to tab 0.
TEST_F(AccountListRulesTest, ARecordGoesToTheWholeCodeTabOnlyWithThatCodeKind)
{
    EXPECT_EQ(AccountListRules::TabOf(CV_LIT(u"guest")), 1);
    EXPECT_EQ(AccountListRules::TabOf(CV_LIT(u"Guest")), 0);
    EXPECT_EQ(AccountListRules::TabOf(CV_LIT(u"other")), 0);
    EXPECT_EQ(AccountListRules::TabOf(cv::EmptyString()), 0);
    EXPECT_EQ(AccountListRules::TabOf(cv::Str()), 0);
}

TEST_F(AccountListRulesTest, RowsThatShowAndRecordsThatCanBeChosen)
{
    struct Case
    {
        int32_t status, type;
        bool summary, extraMenu;
        bool shown, choosable;
    };
    // Status 9 hides a row unless it has a summary or the extra menu is on. Without a summary,
    // status 2 or type 3 bars choosing; a summary lifts both bars. The two answers are
    // independent: the first status 9 case is hidden yet choosable, the last is shown yet not
    // choosable.
    const Case cases[] = {
        {0, 0, false, false, true, true},  {2, 0, false, false, true, false}, {2, 0, true, false, true, true},
        {0, 3, false, false, true, false}, {0, 3, true, false, true, true},   {9, 0, false, false, false, true},
        {9, 0, false, true, true, true},   {9, 0, true, false, true, true},   {9, 3, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AccountListRules::IsRowShown(c.status, c.summary, c.extraMenu), c.shown)
            << c.status << " " << c.type << " " << c.summary << " " << c.extraMenu;
        EXPECT_EQ(AccountListRules::CanChoose(c.status, c.type, c.summary), c.choosable)
            << c.status << " " << c.type << " " << c.summary;
    }
}

TEST_F(AccountListRulesTest, MarksAndLines)
{
    // The first and last arguments agree here (7 and 7) and differ in the unmarked case (7 and 8).
    // A third argument of 1 or 2 sets mode, while 3 does not.
    const AccountListRules::Marks marks = AccountListRules::MarksOf(7, 2, 1, 7);
    EXPECT_TRUE(marks.current && marks.locked && marks.mode);
    const AccountListRules::Marks none = AccountListRules::MarksOf(7, 9, 3, 8);
    EXPECT_FALSE(none.current || none.locked || none.mode);
    EXPECT_TRUE(AccountListRules::MarksOf(1, 0, 2, 0).mode);
    EXPECT_EQ(Utf8(AccountListRules::SummaryLine(true, 42, CV_LIT(u"Rin"))), "No.42 Rin");
    // Without a summary the line is empty, even though a number and a name are given.
    EXPECT_EQ(Utf8(AccountListRules::SummaryLine(false, 42, CV_LIT(u"Rin"))), "");
    EXPECT_EQ(Utf8(AccountListRules::TypeKey(3)), "account_type_3");
}
}  // namespace
