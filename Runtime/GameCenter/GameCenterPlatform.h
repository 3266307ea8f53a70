#pragma once
// The social gaming service's native side over the platform framework (Kits/GameKit): loading the
// framework, authentication and the local user, users and friends with their photos, achievement
// descriptions and progress, scores and leaderboards, and the service's views. The internal calls
// of `GameCenterPlatform` and `GcLeaderboard` (Bindings/GameCenterBindings.cpp) call these on the
// main thread.
//
//     GameCenterLoadFriends(callbackHandle);   // main thread; the handle is strong and owned here
//     ...                                      // the framework answers on its own thread
//     DeliverOneGameCenterResult();            // each frame: "ClearFriends", "SetFriends" ... then
//                                              // "TriggerFriendsCallbackWrapper" reach the scripts
//
// Contract:
// - The framework is looked for once, on first use, at GetGameKitFrameworkPath(); without it every
//   call answers its "not supported" value at once (false, the empty string, a blank image, the
//   authentication callback with 0 and "GameCenter is not supported").
// - Scripts are called on the main thread only: every script call the framework's answers cause is
//   queued in order as a step of the result queue (GameCenterResults.h), and the call that ends a
//   request counts as that frame's one result. No lock of this file is held while a script runs.
// - A request counts its own answers (photos, description images), so overlapping requests never
//   share a count; the achievement cache is guarded by its own lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "Kits/GameKit/GameKit.h"
#include "Runtime/Mono/ScriptingAPI.h"

// --- Records handed to the scripts, in native form (the script side makes the managed values) ---
struct GameCenterText
{
    bool isNull = true;
    std::string text;
};

// `GcUserProfileData`.
struct GcUserProfileRecord
{
    GameCenterText userName, userID;
    int32_t isFriend = 0;
    // `image`: always a blank image here; the photo arrives through its own call.
};

// A texture for the scripts: a blank 76 x 76 image in texture format 5 when `png` is empty, else
// one of the given size filled from the PNG bytes.
struct GcImageRecord
{
    int32_t width = 76, height = 76;
    std::string png;
    bool IsBlank() const { return png.empty(); }
};

// `GcAchievementDescriptionData` (its image is null; it arrives through its own call).
struct GcAchievementDescriptionRecord
{
    std::string identifier, title, achievedDescription, unachievedDescription;
    int32_t hidden = 0, points = 0;
};

// `GcAchievementData`.
struct GcAchievementRecord
{
    std::string identifier;
    double percentCompleted = 0;
    int32_t completed = 0, hidden = 0, lastReportedDate = 0;
};

// `GcScoreData`.
struct GcScoreRecord
{
    std::string leaderboardID;
    int32_t valueLow = 0, valueHigh = 0, date = 0;
    std::string formattedValue, playerID;
    int32_t rank = 0;
};

using GameCenterArgument = std::variant<int32_t, GameCenterText, GcUserProfileRecord, GcImageRecord,
                                        GcAchievementDescriptionRecord, std::vector<GcAchievementRecord>,
                                        std::vector<GcScoreRecord>, GcScoreRecord>;

// One script call: a static method of `GameCenterPlatform`, or (`onLeaderboard`) a method of the
// `GcLeaderboard` object the request serves; the callback object first when `hasCallback`, then the
// arguments in order.
struct GameCenterScriptCall
{
    const char* method = nullptr;
    bool onLeaderboard = false;
    bool hasCallback = false;
    std::vector<GameCenterArgument> arguments;
};

// Main thread. `target` is the `GcLeaderboard` (null when it went); `callback` the request's
// callback object (null for none). Set by the bindings; tests set a recorder. Unset: the call is
// logged as an error.
using GameCenterScriptInvoker = void (*)(const GameCenterScriptCall& call, ScriptingObject* target,
                                         ScriptingObject* callback);
void SetGameCenterScriptInvoker(GameCenterScriptInvoker invoker);

// What the service does to the shell on the main thread: "OnApplicationFocus" for the scripts when
// its views come and go (set by the shell; unset: nothing), and where it presents its views (unset:
// nothing; the view stays up until the framework finishes it).
using GameCenterFocusHandler = void (*)(bool focused);
void SetGameCenterFocusHandler(GameCenterFocusHandler handler);

// --- The framework ------------------------------------------------------------------------------
// The framework's bundle: "/System/Library/Frameworks/GameKit.framework" inside the sandbox
// folder (VEXRA_SANDBOX_PATH, else HOME), or VEXRA_GAMEKIT_FRAMEWORK when set.
std::string GetGameKitFrameworkPath();
// Whether the framework has the local player's class (loads it on first use).
bool IsGameCenterSupported();
// Stops the framework's thread and forgets every state of the service (shut-down, tests): the
// next call loads the framework again.
void ResetGameCenterPlatform();

// --- Internal calls of GameCenterPlatform (main thread) -----------------------------------------
// Each `callback` is a strong handle on the script's callback taken by the caller; the service owns
// it from then on and releases it after the call that ends the request.
void GameCenterAuthenticate();
bool GameCenterAuthenticated();
std::string GameCenterUserName();
std::string GameCenterUserID();
bool GameCenterUnderage();
GcImageRecord GameCenterUserImage();
void GameCenterLoadFriends(ScriptingGCHandle callback);
void GameCenterLoadUsers(std::vector<std::string> userIDs, ScriptingGCHandle callback);
void GameCenterLoadAchievementDescriptions(ScriptingGCHandle callback);
void GameCenterLoadAchievements(ScriptingGCHandle callback);
void GameCenterReportProgress(std::string identifier, double progress, ScriptingGCHandle callback);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
// Whether reported achievements show the default completion banner (the last request; tests).
bool GameCenterShowsDefaultAchievementBanner();
void GameCenterShowAchievementsUI();
void GameCenterReportScore(int64_t value, std::string leaderboardID, ScriptingGCHandle callback);
void GameCenterLoadScores(std::string leaderboardID, ScriptingGCHandle callback);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(std::string leaderboardID, int32_t timeScope);
// The service's view on screen (null when none): the framework's user closes it with Finish().
std::shared_ptr<gamekit::GameCenterViewController> GetPresentedGameCenterView();

// --- GcLeaderboard ------------------------------------------------------------------------------
// The native record of one `GcLeaderboard`: the platform leaderboard and a weak handle on the
// managed object it serves. Made by GameCenterCreateLeaderboard, freed by GameCenterDisposeLeaderboard
// (which releases the handle; results still queued then find no object and are dropped).
struct GameCenterLeaderboard;
GameCenterLeaderboard* GameCenterCreateLeaderboard(ScriptingGCHandle weakSelf);
void GameCenterLeaderboardLoadScores(GameCenterLeaderboard* record, std::string leaderboardID, int32_t from,
                                     int32_t count, std::vector<std::string> userIDs, int32_t playerScope,
                                     int32_t timeScope, ScriptingGCHandle callback);
bool GameCenterLeaderboardLoading(GameCenterLeaderboard* record);
void GameCenterDisposeLeaderboard(GameCenterLeaderboard* record);
