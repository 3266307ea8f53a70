#pragma once
// The engine assembly's social gaming classes: the records scripts read (VexraEngine.SocialPlatforms: profiles, achievements,
// scores, score boards), the facade SocialService with the slot of the one back end, and VexraEngine.SocialPlatforms.GameCenter's static GameCenterPlatform, whose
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
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine::SocialPlatforms
{
CV_NAMESPACE("VexraEngine.SocialPlatforms");

namespace GameCenter
{
class GameCenterPlatform;
}

// The texts the records start with. The default id is shared: a score's default user id is the
// same text, and the back end refreshes the local player while its id is still this one.
struct SocialDefaults
{
    static cv::Str UserName() { return cv::Str("Uninitialized"); }
    static cv::Str Id() { return cv::Str("0"); }
    static cv::Str AchievementId() { return cv::Str("unknown"); }
    static cv::Str BoardId() { return cv::Str("unkown_other"); }
    static cv::Str FormattedValue() { return cv::Str("0"); }
};

struct ScoreWindow;

// The operation sets scripts work against; the records below and the back end implement them.
class IPlayerProfile : public System::Interface
{
public:
    virtual cv::Str get_userName() = 0;
    virtual cv::Str get_id() = 0;
    virtual bool get_isFriend() = 0;
    virtual int32_t get_state() = 0;
    CV_INTERFACE(IPlayerProfile, CV_METHODS(get_userName, get_id, get_isFriend, get_state));

protected:
    ~IPlayerProfile() = default;
};

// The local player's own operations (its profile ones are IPlayerProfile's, which every local
// player also implements).
class ILocalPlayer : public System::Interface
{
public:
    virtual void Authenticate(cv::Delegate<void(bool)>* callback) = 0;
    virtual bool get_authenticated() = 0;
    virtual bool get_underage() = 0;
    CV_INTERFACE(ILocalPlayer, CV_METHODS(Authenticate, get_authenticated, get_underage));

protected:
    ~ILocalPlayer() = default;
};

// A player as the platform describes one. State 3 is the presence code every profile made here
// gets.
class PlayerProfile : public System::Object, public IPlayerProfile
{
public:
    cv::Str m_UserName, m_ID;
    bool m_IsFriend = false;
    int32_t m_State = 3;
    Texture2D* m_Image = nullptr;

    // The defaults: the default name and id, no friend, state 3, a new 32 x 32 image.
    static PlayerProfile* Create();
    static PlayerProfile* Create(cv::Str userName, cv::Str id, bool isFriend, int32_t state, Texture2D* image);
    cv::Str get_userName() override { return m_UserName; }
    cv::Str get_id() override { return m_ID; }
    bool get_isFriend() override { return m_IsFriend; }
    int32_t get_state() override { return m_State; }
    System::Object* CvObject() noexcept override { return this; }
    Texture2D* get_image() { return m_Image; }
    void SetUserName(cv::Str name) { m_UserName = name; }
    void SetUserID(cv::Str id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
    // id, user name, friend, state with " - " between them.
    cv::Str ToString();
    CV_CLASS(PlayerProfile, System::Object, CV_INTERFACES(IPlayerProfile),
             CV_NONSERIALIZED(m_UserName, m_ID, m_IsFriend, m_State, m_Image),
             CV_METHODS(get_userName, get_id, get_isFriend, get_state, ToString));

protected:
    void InitDefaults();
};

// The player signed in on this device, with the friends the back end loaded.
class LocalPlayerProfile final : public PlayerProfile, public ILocalPlayer
{
public:
    cv::Array<PlayerProfile*>* m_Friends = nullptr;
    bool m_Authenticated = false;
    bool m_Underage = false;

    static LocalPlayerProfile* Create();
    cv::Array<PlayerProfile*>* get_friends() { return m_Friends; }
    bool get_authenticated() override { return m_Authenticated; }
    bool get_underage() override { return m_Underage; }
    System::Object* CvObject() noexcept override { return this; }
    void SetFriends(cv::Array<PlayerProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    // Signs in through the active back end; the callback gets the result on a later frame.
    void Authenticate(cv::Delegate<void(bool)>* callback) override;
    CV_CLASS(LocalPlayerProfile, PlayerProfile, CV_INTERFACES(ILocalPlayer), CV_NONSERIALIZED(m_Friends, m_Authenticated, m_Underage),
             CV_METHODS(get_friends, get_authenticated, get_underage));
};

// One achievement's state for the local player.
class AchievementEntry final : public System::Object
{
public:
    cv::Str m_Identifier;
    double m_PercentCompleted = 0;
    bool m_Completed = false, m_Hidden = false;
    System::DateTime m_LastReportedDate;

    static AchievementEntry* Create(cv::Str id, double progress, bool completed, bool hidden, System::DateTime lastReported);
    // Not completed, not hidden, last reported at the earliest date (tick 0).
    static AchievementEntry* Create(cv::Str id, double progress);
    static AchievementEntry* Create() { return Create(SocialDefaults::AchievementId(), 0.0); }
    cv::Str get_id() { return m_Identifier; }
    void set_id(cv::Str id) { m_Identifier = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    void set_percentCompleted(double value) { m_PercentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    System::DateTime get_lastReportedDate() { return m_LastReportedDate; }
    cv::Str ToString();
    CV_CLASS(AchievementEntry, System::Object,
             CV_NONSERIALIZED(m_Identifier, m_PercentCompleted, m_Completed, m_Hidden, m_LastReportedDate),
             CV_METHODS(get_id, get_percentCompleted, get_completed, get_hidden, ToString));
};

// The description of one achievement; its image comes later, when the platform delivers it.
class AchievementInfo final : public System::Object
{
public:
    cv::Str m_Identifier, m_Title;
    Texture2D* m_Image = nullptr;
    cv::Str m_AchievedDescription, m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;

    static AchievementInfo* Create(cv::Str id, cv::Str title, Texture2D* image, cv::Str achieved, cv::Str unachieved,
                                   bool hidden, int32_t points);
    cv::Str get_id() { return m_Identifier; }
    void set_id(cv::Str id) { m_Identifier = id; }
    cv::Str get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    void SetImage(Texture2D* image) { m_Image = image; }
    cv::Str get_achievedDescription() { return m_AchievedDescription; }
    cv::Str get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    // id, title, achieved text, unachieved text, points, hidden (no image).
    cv::Str ToString();
    CV_CLASS(AchievementInfo, System::Object,
             CV_NONSERIALIZED(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden,
                              m_Points),
             CV_METHODS(get_id, get_title, get_points, ToString));
};

// A score on a board; rank -1 when the platform gives none.
class ScoreEntry final : public System::Object
{
public:
    cv::Str m_Category;
    int64_t m_Value = 0;
    cv::Str m_PlayerID;
    System::DateTime m_Date;
    cv::Str m_FormattedValue;
    int32_t m_Rank = -1;

    // The default user id, the current date and time, the default formatted value, rank -1.
    static ScoreEntry* Create(cv::Str boardId, int64_t value);
    static ScoreEntry* Create(cv::Str boardId, int64_t value, cv::Str userId, System::DateTime date, cv::Str formattedValue,
                              int32_t rank);
    cv::Str get_leaderboardID() { return m_Category; }
    void set_leaderboardID(cv::Str id) { m_Category = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    cv::Str get_userID() { return m_PlayerID; }
    System::DateTime get_date() { return m_Date; }
    cv::Str get_formattedValue() { return m_FormattedValue; }
    int32_t get_rank() { return m_Rank; }
    // "Rank: '...' Value: '...' Category: '...' PlayerID: '...' Date: '...'".
    cv::Str ToString();
    CV_CLASS(ScoreEntry, System::Object,
             CV_NONSERIALIZED(m_Category, m_Value, m_PlayerID, m_Date, m_FormattedValue, m_Rank),
             CV_METHODS(get_leaderboardID, get_value, get_userID, get_rank, ToString));
};

// Which ranks a score query loads: from `first`, `count` entries.
struct ScoreWindow
{
    int32_t from = 0;
    int32_t count = 0;
    CV_STRUCT(ScoreWindow, CV_NONSERIALIZED(from, count));
};

// What a score query asks for.
class IScoreBoardQuery : public System::Interface
{
public:
    virtual cv::Str get_id() = 0;
    virtual int32_t get_userScope() = 0;
    virtual ScoreWindow get_range() = 0;
    virtual int32_t get_timeScope() = 0;
    CV_INTERFACE(IScoreBoardQuery, CV_METHODS(get_id, get_userScope, get_range, get_timeScope));

protected:
    ~IScoreBoardQuery() = default;
};

// A score board query and what it loaded. A new one asks for ranks 1 to 10 of every player (user
// scope 0) of all time (time scope 2), with no user filter.
class ScoreBoard final : public System::Object, public IScoreBoardQuery
{
public:
    bool m_Loading = false;
    ScoreEntry* m_LocalUserScore = nullptr;
    uint32_t m_MaxRange = 0;
    cv::Array<ScoreEntry*>* m_Scores = nullptr;
    cv::Str m_Title;
    cv::Array<cv::Str>* m_UserIDs = nullptr;
    cv::Str m_ID;
    int32_t m_UserScope = 0;
    int32_t m_RangeFrom = 1, m_RangeCount = 10;
    int32_t m_TimeScope = 2;

    static ScoreBoard* Create();
    cv::Str get_id() override { return m_ID; }
    void set_id(cv::Str id) { m_ID = id; }
    int32_t get_userScope() override { return m_UserScope; }
    void set_userScope(int32_t scope) { m_UserScope = scope; }
    ScoreWindow get_range() override { return ScoreWindow{m_RangeFrom, m_RangeCount}; }
    void set_range(ScoreWindow window)
    {
        m_RangeFrom = window.from;
        m_RangeCount = window.count;
    }
    int32_t get_timeScope() override { return m_TimeScope; }
    void set_timeScope(int32_t scope) { m_TimeScope = scope; }
    System::Object* CvObject() noexcept override { return this; }
    cv::Array<cv::Str>* GetUserFilter() { return m_UserIDs; }
    void SetUserFilter(cv::Array<cv::Str>* ids) { m_UserIDs = ids; }
    bool get_loading() { return m_Loading; }
    ScoreEntry* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    cv::Array<ScoreEntry*>* get_scores() { return m_Scores; }
    cv::Str get_title() { return m_Title; }
    void SetLocalUserScore(ScoreEntry* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(cv::Array<ScoreEntry*>* scores) { m_Scores = scores; }
    void SetTitle(cv::Str title) { m_Title = title; }
    // Ten labelled values; a null scores or user-filter array raises NullReferenceException.
    cv::Str ToString();
    CV_CLASS(ScoreBoard, System::Object, CV_INTERFACES(IScoreBoardQuery),
             CV_NONSERIALIZED(m_Loading, m_LocalUserScore, m_MaxRange, m_Scores, m_Title, m_UserIDs, m_ID, m_UserScope,
                              m_RangeFrom, m_RangeCount, m_TimeScope),
             CV_METHODS(get_id, get_userScope, get_timeScope, get_loading, get_title, ToString));
};

// The social service's back end: its local player and the sign-in; the other requests (friends,
// achievements, scores, users, views) are the implementation's own.
class ISocialBackend : public System::Interface
{
public:
    virtual LocalPlayerProfile* get_localPlayer() = 0;
    virtual void Authenticate(ILocalPlayer* player, cv::Delegate<void(bool)>* callback) = 0;
    virtual void Authenticate(ILocalPlayer* player, cv::Delegate<void(bool, cv::Str)>* callback) = 0;
    CV_INTERFACE(ISocialBackend, CV_METHODS(get_localPlayer));

protected:
    ~ISocialBackend() = default;
};
}  // namespace VexraEngine::SocialPlatforms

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

class GcLeaderboard;

class GameCenterPlatform final : public System::Object, public ISocialBackend
{
public:
    using BoolCallback = cv::Delegate<void(bool)>;
    using UsersCallback = cv::Delegate<void(cv::Array<GcUserProfileData*>*)>;
    using DescriptionsCallback = cv::Delegate<void(cv::Array<GcAchievementDescriptionData*>*)>;
    using AchievementsCallback = cv::Delegate<void(cv::Array<GcAchievementData*>*)>;
    using ScoresCallback = cv::Delegate<void(cv::Array<GcScoreData*>*)>;
    // What a script's request of the social service gets: the records converted.
    using BoolTextCallback = cv::Delegate<void(bool, cv::Str)>;
    using ProfilesCallback = cv::Delegate<void(cv::Array<PlayerProfile*>*)>;
    using InfosCallback = cv::Delegate<void(cv::Array<AchievementInfo*>*)>;
    using EntriesCallback = cv::Delegate<void(cv::Array<AchievementEntry*>*)>;
    using ScoreEntriesCallback = cv::Delegate<void(cv::Array<ScoreEntry*>*)>;

#include "ScriptingAPI/Members/GameCenterPlatformMembers.h"
    // Process globals: the collector scans static data, so what they hold stays alive while set.
    // The sign-in callback (a BoolCallback or a BoolTextCallback), run once by the result.
    static inline System::Object* s_AuthenticateCallback = nullptr;
    static inline LocalPlayerProfile* s_LocalPlayer = nullptr;
    // Every companion a board query made; never shortened.
    static inline cv::List<GcLeaderboard*>* s_Leaderboards = nullptr;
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
    static void ShowDefaultAchievementBanner(bool value) { Internal_ShowDefaultAchievementBanner(value); }
    static void ShowSpecificLeaderboardUI(cv::Str boardId, int32_t timeScope)
    {
        Internal_ShowSpecificLeaderboardUI(boardId, timeScope);
    }
    // True while the local player is signed in; otherwise one logged message and false.
    static bool VerifyAuthentication();

    // The social service's operations (SocialService::current). Those that need a signed-in player
    // answer at once with failure or an empty array otherwise, after VerifyAuthentication's message,
    // and never reach the platform. Every callback may be null.
    LocalPlayerProfile* get_localPlayer() override;
    void Authenticate(ILocalPlayer* player, BoolCallback* callback) override;
    void Authenticate(ILocalPlayer* player, BoolTextCallback* callback) override;
    System::Object* CvObject() noexcept override { return this; }
    void LoadFriends(LocalPlayerProfile* player, BoolCallback* callback);
    void LoadAchievementDescriptions(InfosCallback* callback);
    void ReportProgress(cv::Str id, double progress, BoolCallback* callback);
    void LoadAchievements(EntriesCallback* callback);
    void ReportScore(int64_t score, cv::Str boardId, BoolCallback* callback);
    void LoadScores(cv::Str boardId, ScoreEntriesCallback* callback);
    // A board query: a new companion fills the board (a user filter only when it has entries).
    void LoadScores(ScoreBoard* board, BoolCallback* callback);
    // Whether the earliest companion made for the board is still loading.
    bool GetLoading(ScoreBoard* board);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void LoadUsers(cv::Array<cv::Str>* userIds, ProfilesCallback* callback);
    ScoreBoard* CreateScoreBoard() { return ScoreBoard::Create(); }
    AchievementEntry* CreateAchievement() { return AchievementEntry::Create(); }

    // The records as scripts get them.
    static PlayerProfile* ToProfile(GcUserProfileData* data);
    static AchievementEntry* ToEntry(GcAchievementData* data);
    static AchievementInfo* ToInfo(GcAchievementDescriptionData* data);
    static ScoreEntry* ToScore(GcScoreData* data);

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

    CV_CLASS(GameCenterPlatform, System::Object, CV_INTERFACES(ISocialBackend),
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
    // The board a script's query fills (null for a companion made on its own).
    ScoreBoard* m_GenericLeaderboard = nullptr;
#include "ScriptingAPI/Members/GcLeaderboardMembers.h"
    static GcLeaderboard* Create(ScoreBoard* board);
    bool Contains(ScoreBoard* board) { return m_GenericLeaderboard == board; }
    // Called by the service by name on the leaderboard the request serves.
    void SetScores(cv::Array<GcScoreData*>* scores);
    void SetLocalScore(GcScoreData* score);
    void SetMaxRange(int32_t maxRange);
    void SetTitle(cv::Str title);
    void Finalize();
    CV_CLASS(GcLeaderboard, System::Object, CV_NATIVE(m_InternalLeaderboard),
             CV_NONSERIALIZED(m_Scores, m_LocalScore, m_MaxRange, m_Title, m_GenericLeaderboard), CV_FINALIZER(),
             CV_METHODS(SetScores, SetLocalScore, SetMaxRange, SetTitle));
};
CV_ASSERT_OFFSET(GcLeaderboard, m_InternalLeaderboard, 16)

// Registers the classes above and the records and facade (part of RegisterEngineScriptingClasses).
void RegisterSocialPlatformsClasses(cv::Image* image);
}  // namespace VexraEngine::SocialPlatforms::GameCenter

namespace VexraEngine::SocialPlatforms
{
// Holds the active back end, made on first use and kept for the life of the process.
class BackendSlot final : public System::Object
{
public:
    static inline GameCenter::GameCenterPlatform* s_Instance = nullptr;
    static GameCenter::GameCenterPlatform* get_instance();
    // The only back end there is.
    static GameCenter::GameCenterPlatform* ChooseBackend() { return cv::New<GameCenter::GameCenterPlatform>(); }
    CV_CLASS(BackendSlot, System::Object);
};

// Where scripts reach social gaming:
//
//     SocialService::get_localPlayer()->Authenticate(cv::Delegate<void(bool)>::FromLambda([](bool ok) { ... }));
//     SocialService::get_current()->ReportScore(120, cv::Str("board"), callback);
class SocialService final : public System::Object
{
public:
    static GameCenter::GameCenterPlatform* get_current() { return BackendSlot::get_instance(); }
    static LocalPlayerProfile* get_localPlayer() { return BackendSlot::get_instance()->get_localPlayer(); }
    CV_CLASS(SocialService, System::Object, CV_METHODS(get_current, get_localPlayer));
};
}  // namespace VexraEngine::SocialPlatforms

#undef VEXRA_ROW
