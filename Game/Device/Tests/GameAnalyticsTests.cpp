// The analytics wrapper's events as the recording SDK receives them: every operation's name and
// parameters in order, group members numbered in their parameter names, the flag as text, and
// null members refused before anything is sent.
#include <gtest/gtest.h>

#include "Game/Device/GameAnalytics.h"
#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Analytics/Analytics.h"

namespace
{
// The seven numbers rise by one from `base`, so Member(10) holds 10 to 16 and a swapped or skipped
// field shows in the recorded event.
GameTests::GroupMember* Member(int32_t base)
{
    auto* m = cv::New<GameTests::GroupMember>();
    m->name = cv::Str("x");
    m->a = base, m->b = base + 1, m->c = base + 2, m->d = base + 3, m->e = base + 4, m->f = base + 5, m->g = base + 6;
    return m;
}

// Builds the text expected for Member(base) as the n-th member, counted from 1: n = 1 and base =
// 10 start with member_a1_value = 10 and end with member_g1_value = 16. Each entry brings its own
// leading comma, since the group_id parameter always stands before it.
std::string MemberParameters(int32_t n, int32_t base)
{
    std::string text;
    for (int32_t k = 0; k < 7; ++k)
        text += ",{\"name\":\"member_" + std::string(1, static_cast<char>('a' + k)) + std::to_string(n) +
                "_value\",\"integer\":" + std::to_string(base + k) + "}";
    return text;
}
}  // namespace

TEST(GameAnalytics, EachGameMomentSendsItsEventWithItsParametersInOrder)
{
    GameTests::EnsureRuntime();
    // Empties the recorder, so that lines left by an earlier test do not count in the exact
    // comparison at the end.
    analytics::TakeRecordedLines();
    auto* one = cv::New<cv::List<System::Object*>>();
    one->Add(Member(10));
    auto* two = cv::New<cv::List<System::Object*>>();
    two->Add(Member(10));
    two->Add(Member(20));
    // This one call records two lines, first the user id and then the login event; the ten calls
    // therefore give eleven lines.
    Game::GameAnalytics::LogLogin(cv::Str("player-9"), 3, -4);
    // The arguments come as character, level, value, while the event lists the level first. Three
    // different numbers make a mix-up visible.
    Game::GameAnalytics::LogLevelUp(101, 12, 7);
    Game::GameAnalytics::LogTutorialBegin();
    Game::GameAnalytics::LogTutorialComplete(false);
    // An empty member list is legal, unlike a null one: the event goes out with the group id
    // alone.
    Game::GameAnalytics::LogJoinGroup(cv::Str("g1"), cv::New<cv::List<System::Object*>>());
    Game::GameAnalytics::LogJoinGroup(cv::Str("g1"), one);
    Game::GameAnalytics::LogJoinGroup(cv::Str("g2"), two);
    Game::GameAnalytics::LogCustomEventA(5, cv::Str("t"), 1, 2, 3, 4);
    Game::GameAnalytics::LogCustomEventB(5, 6);
    // This call is expected under the event name custom_event_b as well; its single parameter,
    // custom_d, tells it from the line before.
    Game::GameAnalytics::LogCustomEventC(8);
    const std::vector<std::string> expected = {
        R"({"userId":"player-9"})",
        R"({"event":"login","parameters":[{"name":"login_a","integer":3},{"name":"login_b","integer":-4}]})",
        R"({"event":"level_up","parameters":[{"name":"level","integer":12},{"name":"character","integer":101},)"
        R"({"name":"level_up_value","integer":7}]})",
        R"({"event":"tutorial_begin"})",
        R"({"event":"tutorial_complete","parameters":[{"name":"tutorial_done","text":"False"}]})",
        R"({"event":"join_group","parameters":[{"name":"group_id","text":"g1"}]})",
        R"({"event":"join_group","parameters":[{"name":"group_id","text":"g1"})" + MemberParameters(1, 10) + "]}",
        R"({"event":"join_group","parameters":[{"name":"group_id","text":"g2"})" + MemberParameters(1, 10) +
            MemberParameters(2, 20) + "]}",
        R"({"event":"custom_event_a","parameters":[{"name":"level","integer":5},{"name":"custom_text","text":"t"},)"
        R"({"name":"custom_b","integer":1},{"name":"custom_c","integer":2},{"name":"login_a","integer":3},)"
        R"({"name":"login_b","integer":4}]})",
        R"({"event":"custom_event_b","parameters":[{"name":"level","integer":5},{"name":"level_up_value","integer":6}]})",
        R"({"event":"custom_event_b","parameters":[{"name":"custom_d","integer":8}]})",
    };
    EXPECT_EQ(analytics::TakeRecordedLines(), expected);
}

TEST(GameAnalytics, ANullMemberListOrMemberSendsNothing)
{
    GameTests::EnsureRuntime();
    analytics::TakeRecordedLines();
    // The valid member comes first, so the test also shows that the whole list is checked before
    // anything is sent.
    auto* withNull = cv::New<cv::List<System::Object*>>();
    withNull->Add(Member(1));
    withNull->Add(nullptr);
    // The list takes any object, so a text fits in it; the wrong type is found only when the
    // members are read, and gives an ArgumentException.
    auto* notAMember = cv::New<cv::List<System::Object*>>();
    notAMember->Add(cv::Str("text").Get());
    // The runtime's exceptions are thrown as pointers, so the expected types must be pointer types
    // too.
    EXPECT_THROW(Game::GameAnalytics::LogJoinGroup(cv::Str("g"), nullptr), System::NullReferenceException*);
    EXPECT_THROW(Game::GameAnalytics::LogJoinGroup(cv::Str("g"), withNull), System::NullReferenceException*);
    EXPECT_THROW(Game::GameAnalytics::LogJoinGroup(cv::Str("g"), notAMember), System::ArgumentException*);
    EXPECT_TRUE(analytics::TakeRecordedLines().empty());
}
