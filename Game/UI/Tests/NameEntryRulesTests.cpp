// The name entry's rules: what of a typed name is sent, the request's parameters in both modes,
// the error codes' message keys and the cards a mode takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/UI/Account/NameEntryRules.h"

namespace
{
using Game::NameEntryRules;
using GameTests::Utf8;

// Takes the UTF-16 units with their count rather than through UTF-8, which has no form for half a
// surrogate pair, so the cases can hand over broken pairs as they stand.
cv::Str Units(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

class NameEntryRulesTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(NameEntryRulesTest, ATypedNameLosesControlCharactersAndIsCutToTheLimit)
{
    struct Case
    {
        const char* name;
        std::u16string typed;
        int32_t limit;
        std::u16string sent;
    };
    // The limit counts UTF-16 units, not characters. The text "abc" plus one pair is five units; a
    // cut at 4 would leave the pair's first half, so that half goes too and three units remain.
    // With "ab" the pair ends exactly at 4 and stays whole.
    const std::vector<Case> cases = {
        {"plain", u"Rin", 12, u"Rin"},
        {"control characters dropped", u"R\ti\nn\x7F\x85\x01", 12, u"Rin"},
        {"cut to the limit", u"abcdefghijklmnop", 12, u"abcdefghijkl"},
        {"10,000 characters", std::u16string(10000, u'x'), 12, std::u16string(12, u'x')},
        {"a pair the cut would split is dropped", u"abc\xD83D\xDE00", 4, u"abc"},
        {"a pair within the limit is kept", u"ab\xD83D\xDE00", 4, u"ab\xD83D\xDE00"},
        {"an unpaired surrogate is dropped", u"a\xDE00" u"b\xD83D", 12, u"ab"},
        {"only control characters: empty", u"\r\n\t", 12, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(NameEntryRules::CleanName(Units(c.typed), c.limit)), Utf8(Units(c.sent))) << c.name;
    EXPECT_EQ(Utf8(NameEntryRules::CleanName(cv::Str())), "");
}

TEST_F(NameEntryRulesTest, TheRequestCarriesTheNameTheCardAndTheModeAndAnEmptyNameSendsNothing)
{
    // A null name, an empty one and one that cleaning empties all give no request, in either mode.
    EXPECT_EQ(NameEntryRules::BuildRequest(cv::Str(), 1, false), nullptr);
    EXPECT_EQ(NameEntryRules::BuildRequest(CV_LIT(u""), 1, true), nullptr);
    EXPECT_EQ(NameEntryRules::BuildRequest(CV_LIT(u"\n\t"), 1, true), nullptr);
    for (bool secondMode : {false, true})
    {
        // Cleaning comes before the cut: the line feed goes first, leaving "Rin" and twenty a's,
        // 23 units, and the cut to 12 keeps "Rin" and nine of them.
        Game::ParamBag* params = NameEntryRules::BuildRequest(Units(u"Ri\nn" + std::u16string(20, u'a')), 1, secondMode);
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->get_Count(), 3);
        EXPECT_EQ(Utf8(cv::Str(static_cast<System::String*>(params->Get(CV_LIT(u"nameText"))))), "Rin" + std::string(9, 'a'));
        EXPECT_EQ(params->GetInt(CV_LIT(u"nameNumber")), 1);
        // The mode travels inverted: 1 for the first mode, 0 for the second.
        EXPECT_EQ(params->GetInt(CV_LIT(u"mainArg")), secondMode ? 0 : 1);
    }
}

TEST_F(NameEntryRulesTest, OnlyTheFourNameCodesHaveAMessageAndACardCountsInItsOwnModeOnly)
{
    // 20000 and 20005 border the known codes on both sides, and -20001 shows that the sign counts.
    const std::vector<std::pair<int32_t, std::string>> codes = {
        {20001, "name_entry_error_20001"}, {20002, "name_entry_error_20002"}, {20003, "name_entry_error_20003"},
        {20004, "name_entry_error_20004"}, {20000, ""},                        {20005, ""},
        {0, ""},                           {-20001, ""},
    };
    for (const auto& [code, key] : codes)
    {
        const cv::Str got = NameEntryRules::ErrorKey(code);
        // A null key and an empty one both pass as "no message".
        EXPECT_EQ(got.IsNull() ? "" : Utf8(got), key) << code;
    }
    EXPECT_TRUE(NameEntryRules::IsOwnGroup(false, false));
    EXPECT_TRUE(NameEntryRules::IsOwnGroup(true, true));
    EXPECT_FALSE(NameEntryRules::IsOwnGroup(false, true));
    EXPECT_FALSE(NameEntryRules::IsOwnGroup(true, false));
}
}  // namespace
