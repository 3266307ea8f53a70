// The loopback server's fixture answers from text: the values in wire form, elements and cuts, and
// a clean error naming the file and line for text that is no fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Tests/AnswerFixture.h"

namespace
{
using GameTests::ParseAnswerFixture;
using GameTests::ReplyWriter;

TEST(AnswerFixtureTest, ValuesElementsAndCutsInWireForm)
{
    const GameTests::FixtureResult answer =
        ParseAnswerFixture("# a comment\n\nint -3\nlong 9000000000000001\npart\n  text two words\n  text\n  float 1.5\nend\ncut 2\n",
                           "f.txt");
    ASSERT_TRUE(answer.ok) << answer.error;
    ReplyWriter expected;
    expected.Int32(-3).Int64(9000000000000001).BeginPart().Text("two words").Text("").Single(1.5f).EndPart();
    const std::string whole = expected.Get();
    EXPECT_EQ(answer.payload, whole.substr(0, whole.size() - 2));
}

TEST(AnswerFixtureTest, TextThatIsNoFixtureNamesTheFileAndLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"int 1\nint abc\n", "f.txt:2: not a 32-bit integer: 'abc'"},
        {"int 3000000000\n", "f.txt:1: not a 32-bit integer: '3000000000'"},
        {"long 99999999999999999999\n", "f.txt:1: not a 64-bit integer: '99999999999999999999'"},
        {"float x\n", "f.txt:1: not a number: 'x'"},
        {"part\nint 1\n", "f.txt:2: a part is not closed"},
        {"end\n", "f.txt:1: 'end' without a part"},
        {"int 1\ncut 5\n", "f.txt:2: 'cut' removes more than the answer holds"},
        {"bool 1\n", "f.txt:1: unknown value kind 'bool'"},
    };
    for (const auto& c : cases)
    {
        const GameTests::FixtureResult answer = ParseAnswerFixture(c.text, "f.txt");
        EXPECT_FALSE(answer.ok) << c.text;
        EXPECT_EQ(answer.error, c.error) << c.text;
    }
    EXPECT_FALSE(GameTests::LoadScenario("/nonexistent/scenario").ok);
}

TEST(AnswerFixtureTest, ScenarioFaultLines)
{
    char pattern[] = "/tmp/scenario-faults-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const auto write = [&](const std::string& text) {
        std::ofstream(folder + "/s.scenario") << text;
        return GameTests::LoadScenario(folder + "/s.scenario");
    };
    const GameTests::Scenario faults =
        write("# faults\nfault 1105 result 10003\nfault 1302 drop\nfault 1102 delay 3\nfault 1309 delay 60000\n");
    ASSERT_TRUE(faults.ok) << faults.error;
    EXPECT_EQ(faults.results, (std::map<int32_t, int32_t>{{1105, 10003}}));
    EXPECT_EQ(faults.dropped, std::vector<int32_t>{1302});
    EXPECT_EQ(faults.delays, (std::map<int32_t, int32_t>{{1102, 3}, {1309, 60000}}));
    EXPECT_TRUE(faults.payloads.empty());
    const char* refused[] = {"fault 1105\n", "fault 1105 result\n", "fault 1105 result x\n", "fault x drop\n",
                             "fault 1105 drop 3\n", "fault 1105 delay\n", "fault 1105 delay 0\n",
                             "fault 1105 delay 60001\n", "fault 1105 delay x\n", "fault 1105 wait 3\n"};
    for (const char* text : refused)
    {
        const GameTests::Scenario scenario = write(text);
        EXPECT_FALSE(scenario.ok) << text;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: expected 'fault CODE drop', 'fault CODE result N' or "
                                           "'fault CODE delay MS' (1 to 60000)")
            << text;
    }
    // The server going silent after a code's answer.
    const GameTests::Scenario silent = write("fault after 1302 drop\n");
    ASSERT_TRUE(silent.ok) << silent.error;
    EXPECT_EQ(silent.dropAllAfter, 1302);
    for (const char* text : {"fault after drop\n", "fault after x drop\n", "fault after 1302\n", "fault after 1302 drop 2\n"})
    {
        const GameTests::Scenario scenario = write(text);
        EXPECT_FALSE(scenario.ok) << text;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: expected 'fault after CODE drop'") << text;
    }
    std::filesystem::remove_all(folder);
}

TEST(AnswerFixtureTest, ScenarioAccountServerLines)
{
    char pattern[] = "/tmp/scenario-account-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/login.json") << "  {\"token\":\"t\"}\n";
    std::ofstream(folder + "/list.json") << "[1]";
    std::ofstream(folder + "/doc.txt") << "any text";
    const auto write = [&](const std::string& text) {
        std::ofstream(folder + "/s.scenario") << text;
        return GameTests::LoadScenario(folder + "/s.scenario");
    };
    const GameTests::Scenario account =
        write("account 101 login.json\ntext version doc.txt\nfault account 102 result 10003\n"
              "fault text terms status 404\nfault text notes stall\n");
    ASSERT_TRUE(account.ok) << account.error;
    EXPECT_EQ(account.accountAnswers, (std::map<int32_t, std::string>{{101, "{\"token\":\"t\"}"}}));
    EXPECT_EQ(account.texts, (std::map<std::string, std::string>{{"version", "any text"}}));
    EXPECT_EQ(account.accountResults, (std::map<int32_t, int32_t>{{102, 10003}}));
    EXPECT_EQ(account.textStatus, (std::map<std::string, int32_t>{{"terms", 404}}));
    EXPECT_EQ(account.stalledTexts, std::vector<std::string>{"notes"});
    const struct
    {
        const char* line;
        const char* why;
    } refused[] = {
        {"account 1001 login.json\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"account 101\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"text ../up doc.txt\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"account 101 list.json\n", "list.json is not a JSON object"},
        {"text version missing.txt\n", "missing.txt cannot be read"},
        {"fault text terms status 200\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
        {"fault text terms stall 3\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
        {"fault account 1105 result 3\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
    };
    for (const auto& c : refused)
    {
        const GameTests::Scenario scenario = write(c.line);
        EXPECT_FALSE(scenario.ok) << c.line;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: " + c.why) << c.line;
    }
    std::filesystem::remove_all(folder);
}
}  // namespace
