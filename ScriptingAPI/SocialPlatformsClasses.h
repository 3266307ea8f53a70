// The engine assembly's social gaming classes (included by EngineClasses.h, inside its row
// declarations): VexraEngine.SocialPlatforms.GameCenter's static GameCenterPlatform, whose
// requests go to the platform's social gaming service and whose results come back later, on the
// main thread, through the callback methods below (the service calls them by name), and
// GcLeaderboard, an object that owns a native leaderboard request. The records the service hands
// over (GcUserProfileData, GcAchievementData, ...) are made by the native side.
//
//     GameCenterPlatform::Authenticate(cv::Delegate<void(bool)>::FromLambda([](bool ok) { ... }));
//     GameCenterPlatform::LoadFriends(cv::Delegate<void(bool)>::FromLambda([](bool ok) {
//         auto* friends = GameCenterPlatform::s_Friends; ... }));
//
// A request's callback is any managed object; a delegate of the kind named at each request is
// invoked, anything else is ignored. Lists the service fills (friends, users, descriptions) are
// sized by its Clear call and filled by index; an index outside the list is ignored.
// No #pragma once: a part of EngineClasses.h, included there once (so the header check leaves it out).

namespace VexraEngine::SocialPlatforms::GameCenter
{
CV_NAMESPACE("VexraEngine.SocialPlatforms.GameCenter");

class GcUserProfileData final : public System::Object
{
public:
    cv::Str userName, userID;
    int32_t isFriend = 0;
    Texture2D* image = nullptr;
    CV_CLASS(GcUserProfileData, System::Object, CV_NONSERIALIZED(userName, userID, isFriend, image));
};

class GcAchievementDescriptionData final : public System::Object
{
public:
    cv::Str identifier, title, achievedDescription, unachievedDescription;
    int32_t hidden = 0, points = 0;
    Texture2D* image = nullptr;
    CV_CLASS(GcAchievementDescriptionData, System::Object,
             CV_NONSERIALIZED(identifier, title, achievedDescription, unachievedDescription, hidden, points, image));
};

class GcAchievementData final : public System::Object
{
public:
    cv::Str identifier;
    double percentCompleted = 0;
    int32_t completed = 0, hidden = 0, lastReportedDate = 0;
    CV_CLASS(GcAchievementData, System::Object,
             CV_NONSERIALIZED(identifier, percentCompleted, completed, hidden, lastReportedDate));
};

class GcScoreData final : public System::Object
{
public:
    cv::Str leaderboardID;
    int32_t valueLow = 0, valueHigh = 0, date = 0;
    cv::Str formattedValue, playerID;
    int32_t rank = 0;
    CV_CLASS(GcScoreData, System::Object,
             CV_NONSERIALIZED(leaderboardID, valueLow, valueHigh, date, formattedValue, playerID, rank));
};

class GameCenterPlatform final : public System::Object
{
public:
    using BoolCallback = cv::Delegate<void(bool)>;
    using UsersCallback = cv::Delegate<void(cv::Array<GcUserProfileData*>*)>;
    using DescriptionsCallback = cv::Delegate<void(cv::Array<GcAchievementDescriptionData*>*)>;
    using AchievementsCallback = cv::Delegate<void(cv::Array<GcAchievementData*>*)>;
    using ScoresCallback = cv::Delegate<void(cv::Array<GcScoreData*>*)>;

#include "ScriptingAPI/Members/GameCenterPlatformMembers.h"
    // Process globals: the collector scans static data, so what they hold stays alive while set.
    static inline BoolCallback* s_AuthenticateCallback = nullptr;
    static inline BoolCallback* s_ResetAchievementCallback = nullptr;
    static inline cv::Array<GcUserProfileData*>* s_Friends = nullptr;
    static inline cv::Array<GcUserProfileData*>* s_Users = nullptr;
    static inline cv::Array<GcAchievementDescriptionData*>* s_AchievementDescriptions = nullptr;
    static inline Texture2D* s_LocalUserImage = nullptr;
    // The last authentication's error text (null when it succeeded or none came).
    static inline cv::Str s_LastAuthenticationError;

    // The requests (each forwards to its internal call).
    static void Authenticate(BoolCallback* callback);
    static void ResetAllAchievements(BoolCallback* callback);

    // Called by the service by name, on the main thread.
    static void AuthenticateCallbackWrapper(int32_t result, cv::Str error);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData* data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(System::Object* callback, int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData* data, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerUsersCallbackWrapper(System::Object* callback);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData* data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback(System::Object* callback);
    static void AchievementCallbackWrapper(System::Object* callback, cv::Array<GcAchievementData*>* achievements);
    static void ProgressCallbackWrapper(System::Object* callback, int32_t success);
    static void ScoreCallbackWrapper(System::Object* callback, int32_t success);
    static void ScoreLoaderCallbackWrapper(System::Object* callback, cv::Array<GcScoreData*>* scores);
    static void LeaderboardCallbackWrapper(System::Object* callback, int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);
    static void PopulateLocalUser();
    static void SafeSetUserImage(Texture2D* texture);
    // Forgets the lists and callbacks (shut-down, tests).
    static void ClearState();

    CV_CLASS(GameCenterPlatform, System::Object,
             CV_METHODS(AuthenticateCallbackWrapper, ClearFriends, SetFriends, SetFriendImage,
                        TriggerFriendsCallbackWrapper, ClearUsers, SetUser, SetUserImage, TriggerUsersCallbackWrapper,
                        ClearAchievementDescriptions, SetAchievementDescription, SetAchievementDescriptionImage,
                        TriggerAchievementDescriptionCallback, AchievementCallbackWrapper, ProgressCallbackWrapper,
                        ScoreCallbackWrapper, ScoreLoaderCallbackWrapper, LeaderboardCallbackWrapper,
                        TriggerResetAchievementCallback, PopulateLocalUser, SafeSetUserImage));
};

class GcLeaderboard final : public System::Object
{
public:
    void* m_InternalLeaderboard = nullptr;
    cv::Array<GcScoreData*>* m_Scores = nullptr;
    GcScoreData* m_LocalScore = nullptr;
    int32_t m_MaxRange = 0;
    cv::Str m_Title;
#include "ScriptingAPI/Members/GcLeaderboardMembers.h"
    // Called by the service by name on the leaderboard the request serves.
    void SetScores(cv::Array<GcScoreData*>* scores);
    void SetLocalScore(GcScoreData* score);
    void SetMaxRange(int32_t maxRange);
    void SetTitle(cv::Str title);
    void Finalize();
    CV_CLASS(GcLeaderboard, System::Object, CV_NATIVE(m_InternalLeaderboard),
             CV_NONSERIALIZED(m_Scores, m_LocalScore, m_MaxRange, m_Title), CV_FINALIZER(),
             CV_METHODS(SetScores, SetLocalScore, SetMaxRange, SetTitle));
};
CV_ASSERT_OFFSET(GcLeaderboard, m_InternalLeaderboard, 16)

// Registers the classes above (part of RegisterEngineScriptingClasses).
void RegisterSocialPlatformsClasses(cv::Image* image);
}  // namespace VexraEngine::SocialPlatforms::GameCenter
