// The SDK stand-in: each analytics operation as one JSON line (texts escaped), kept in memory and
// appended to the record file; tokens and messages reach every handler in the order added.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Kits/Analytics/Analytics.h"

TEST(Analytics, EachOperationIsOneJsonLineInMemoryAndInTheRecordFile)
{
    // mkstemp writes the chosen name into this array, so it has to be writable and not a pointer
    // to a literal.
    char pattern[] = "/tmp/analytics-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the name is needed: each record opens the file by path and appends to it.
    close(fd);
    setenv("VEXRA_ANALYTICS_RECORD", pattern, 1);
    analytics::SetUserId("u\"1");
    analytics::LogEvent(analytics::kEventTutorialBegin);
    analytics::LogEvent(analytics::kEventLevelUp, {analytics::Parameter::Integer(analytics::kParameterLevel, -5),
                                                   analytics::Parameter::Text("note", "a\\b\nc")});
    // An empty list still picks the overload with parameters, so the line has an empty array,
    // unlike the tutorial event's.
    analytics::LogEvent("empty", {});
    unsetenv("VEXRA_ANALYTICS_RECORD");
    const std::vector<std::string> expected = {
        R"({"userId":"u\"1"})",
        R"({"event":"tutorial_begin"})",
        R"({"event":"level_up","parameters":[{"name":"level","integer":-5},{"name":"note","text":"a\\b\u000ac"}]})",
        R"({"event":"empty","parameters":[]})",
    };
    EXPECT_EQ(analytics::TakeRecordedLines(), expected);
    // The first call took the lines away, so a second one finds nothing.
    EXPECT_TRUE(analytics::TakeRecordedLines().empty());
    std::ifstream file(pattern);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, expected);
    unlink(pattern);
}

TEST(Analytics, TokensAndMessagesReachEveryHandlerInOrderOnce)
{
    // Static because the handlers are plain function pointers: their lambdas cannot capture a
    // local. It is cleared next so that a repeated run starts empty.
    static std::vector<std::string> seen;
    seen.clear();
    analytics::AddTokenReceivedHandler([](void* tag, const std::string& token) {
        seen.push_back(std::string(static_cast<const char*>(tag)) + " token " + token);
    }, const_cast<char*>("a"));
    analytics::AddMessageReceivedHandler([](void* tag, const analytics::Message& message) {
        seen.push_back(std::string(static_cast<const char*>(tag)) + " message " + message.data.at("id") +
                       (message.notificationOpened ? " opened" : ""));
    }, const_cast<char*>("b"));
    // Held in a variable so that both adds pass the same pointer; two separately written lambdas
    // would count as two handlers.
    const analytics::MessageHandler c = [](void*, const analytics::Message&) { seen.push_back("c message"); };
    analytics::AddMessageReceivedHandler(c, nullptr);
    analytics::AddMessageReceivedHandler(c, nullptr);  // a second subscription of the same handler
    analytics::InjectToken("t1");
    analytics::InjectMessage({true, {{"id", "7"}}});
    // The handler lists are process-wide, so this also keeps later tests from calling these
    // handlers. "t2" then reaches nobody and is absent from the expected list.
    analytics::RemoveAllHandlers();
    analytics::InjectToken("t2");
    EXPECT_EQ(seen, (std::vector<std::string>{"a token t1", "b message 7 opened", "c message"}));
}
