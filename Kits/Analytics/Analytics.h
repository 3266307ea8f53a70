#pragma once
// The analytics and push-messaging SDK as the game calls it. No such service exists here: the
// analytics operations are recorded, one JSON line each, in memory (TakeRecordedLines) and, when
// VEXRA_ANALYTICS_RECORD names a file, appended to it; the messaging side delivers the tokens and
// data messages that InjectToken and InjectMessage hand it (tests, scenarios) to the handlers
// added so far, in the order they were added.
//
//     analytics::LogEvent(analytics::kEventLevelUp, {analytics::Parameter::Integer("level", 5)});
//     // {"event":"level_up","parameters":[{"name":"level","integer":5}]}
//
// Line forms: {"userId":"..."}, {"event":"..."} (no parameter array) and
// {"event":"...","parameters":[{"name":"...","integer":N} or {"name":"...","text":"..."}, ...]}.
// Main thread only (the SDK's events arrive there).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace analytics
{
// The standard event and parameter names.
inline constexpr const char kEventLogin[] = "login";
inline constexpr const char kEventLevelUp[] = "level_up";
inline constexpr const char kEventTutorialBegin[] = "tutorial_begin";
inline constexpr const char kEventTutorialComplete[] = "tutorial_complete";
inline constexpr const char kEventJoinGroup[] = "join_group";
inline constexpr const char kParameterLevel[] = "level";
inline constexpr const char kParameterCharacter[] = "character";
inline constexpr const char kParameterGroupId[] = "group_id";

struct Parameter
{
    std::string name;
    bool isText = false;
    int64_t integer = 0;
    std::string text;

    static Parameter Integer(std::string name, int64_t value) { return {std::move(name), false, value, {}}; }
    static Parameter Text(std::string name, std::string value) { return {std::move(name), true, 0, std::move(value)}; }
};

void SetUserId(const std::string& id);
void LogEvent(const std::string& name);
void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
// The lines recorded since the last call, oldest first.
std::vector<std::string> TakeRecordedLines();

// --- Push messaging -----------------------------------------------------------------------------

struct Message
{
    bool notificationOpened = false;  // the message opened the application through a notification
    std::map<std::string, std::string> data;
};
using TokenHandler = void (*)(void* userData, const std::string& token);
using MessageHandler = void (*)(void* userData, const Message& message);
// A handler added again with the same data is kept once.
void AddTokenReceivedHandler(TokenHandler handler, void* userData);
void AddMessageReceivedHandler(MessageHandler handler, void* userData);
void RemoveAllHandlers();
void InjectToken(const std::string& token);
void InjectMessage(const Message& message);
}  // namespace analytics
