#pragma once
// The game's analytics events over the analytics SDK (Kits/Analytics/Analytics.h): login,
// level-up, tutorial start and end, joining a group and three game-defined events, each sent at
// once with its parameters in a fixed order (integers widened to 64 bits). No state.
//
//     Game::GameAnalytics::LogLevelUp(character, level, value);
//
// LogJoinGroup's members are records of seven 32-bit integer fields, read in field order (base
// class fields first); a null list or member raises NullReferenceException, a record with fewer
// than seven such fields ArgumentException, both before anything is sent.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class GameAnalytics final : public System::Object
{
public:
    static void LogLogin(cv::Str userId, int32_t a, int32_t b);
    // "level" carries `level`, "character" the character and the game's level-up parameter `value`.
    static void LogLevelUp(int32_t character, int32_t level, int32_t value);
    static void LogTutorialBegin();
    static void LogTutorialComplete(bool flag);
    static void LogJoinGroup(cv::Str groupId, cv::List<System::Object*>* members);
    static void LogCustomEventA(int32_t level, cv::Str text, int32_t b, int32_t c, int32_t d, int32_t e);
    static void LogCustomEventB(int32_t level, int32_t b);
    static void LogCustomEventC(int32_t a);
    CV_CLASS(GameAnalytics, System::Object);
};
}  // namespace Game
