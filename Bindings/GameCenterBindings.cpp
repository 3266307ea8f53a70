// The native side of VexraEngine.SocialPlatforms.GameCenter's GameCenterPlatform and GcLeaderboard
// over the platform's social gaming service (Runtime/GameCenter/GameCenterPlatform.h). The
// internal calls convert their arguments and forward; every callback object a request passes is
// held by a strong GC handle that the service owns until it calls back (or until it shuts down).
// The service's script calls reach the managed classes through InvokeGameCenterScript, which
// makes the managed records from the native ones (texts as managed strings by the engine's UTF-8
// rules, lists sized by what the service delivered). Main thread only.
#include <string>
#include <variant>
#include <vector>

#include "Bindings/BindingsCalls.h"
#include "Bindings/GameCenterTextures.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GameCenter/GameCenterPlatform.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
namespace SocialManaged = VexraEngine::SocialPlatforms::GameCenter;

// Passes the byte count along with the data, so the text is not measured up to a terminating zero.
// It asks for a string in every case; callers whose text can be null test isNull first and use
// nullptr instead.
ScriptingStringPtr NewString(const std::string& text)
{
    return Scripting::NewStringWithLength(text.data(), text.size());
}

// The request's own strong handle on its callback.
ScriptingGCHandle HoldCallback(ScriptingObject* callback)
{
    ScriptingGCHandle handle;
    // AcquireStrong fills the local handle, which is then returned by value and moves on into the
    // service call. No binding here keeps a copy or frees it, so the release is up to the service.
    ScriptingGCHandle::AcquireStrong(handle, callback);
    return handle;
}

// Turns a managed string array into native texts, one entry per element in the same order, so
// duplicates stay. A null array gives an empty list, and the request that uses it still goes out.
std::vector<std::string> Identifiers(ScriptingArrayPtr array)
{
    std::vector<std::string> identifiers;
    auto* strings = static_cast<cv::Array<cv::Str>*>(array);
    if (strings == nullptr)
        return identifiers;
    identifiers.reserve(static_cast<size_t>(strings->Length()));
    for (int32_t i = 0; i < strings->Length(); ++i)
        identifiers.push_back(Scripting::StringToStdString((*strings)[i].Get()));
    return identifiers;
}

// The downcast holds because MakeGameCenterTexture makes a Texture2D and the wrapper is the one
// for that object. Each call makes a new texture, so two records do not share one.
VexraEngine::Texture2D* NewTexture(const GcImageRecord& image)
{
    return static_cast<VexraEngine::Texture2D*>(Scripting::WrapperForObject(MakeGameCenterTexture(image)));
}

// A null name or ID stays null for the script, distinct from an empty text. The description, score
// and achievement records below have no such flag on their texts, so those always go through
// NewString.
SocialManaged::GcUserProfileData* NewProfile(const GcUserProfileRecord& record)
{
    auto* profile = cv::New<SocialManaged::GcUserProfileData>();
    profile->userName = cv::Str(record.userName.isNull ? nullptr : NewString(record.userName.text));
    profile->userID = cv::Str(record.userID.isNull ? nullptr : NewString(record.userID.text));
    profile->isFriend = record.isFriend;
    // Nothing from the profile record goes into the image: the profile starts with a texture made
    // from a default image record, a new one for each profile.
    profile->image = NewTexture(GcImageRecord());
    return profile;
}

SocialManaged::GcAchievementDescriptionData* NewDescription(const GcAchievementDescriptionRecord& record)
{
    auto* description = cv::New<SocialManaged::GcAchievementDescriptionData>();
    description->identifier = cv::Str(NewString(record.identifier));
    description->title = cv::Str(NewString(record.title));
    description->achievedDescription = cv::Str(NewString(record.achievedDescription));
    description->unachievedDescription = cv::Str(NewString(record.unachievedDescription));
    description->hidden = record.hidden;
    description->points = record.points;
    return description;
}

// The value is handed over in its two parts, valueLow and valueHigh, just as the record stores
// them; nothing is combined or range-checked here.
SocialManaged::GcScoreData* NewScore(const GcScoreRecord& record)
{
    auto* score = cv::New<SocialManaged::GcScoreData>();
    score->leaderboardID = cv::Str(NewString(record.leaderboardID));
    score->valueLow = record.valueLow;
    score->valueHigh = record.valueHigh;
    score->date = record.date;
    score->formattedValue = cv::Str(NewString(record.formattedValue));
    score->playerID = cv::Str(NewString(record.playerID));
    score->rank = record.rank;
    return score;
}

// The array length is fixed from the record count before the loop, and record i lands in element
// i, so the order the service delivered is kept. With no records the loop does not run and the
// script gets an array of length 0.
cv::Array<SocialManaged::GcAchievementData*>* NewAchievements(const std::vector<GcAchievementRecord>& records)
{
    auto* achievements = cv::Array<SocialManaged::GcAchievementData*>::New(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        auto* achievement = cv::New<SocialManaged::GcAchievementData>();
        achievement->identifier = cv::Str(NewString(records[i].identifier));
        achievement->percentCompleted = records[i].percentCompleted;
        achievement->completed = records[i].completed;
        achievement->hidden = records[i].hidden;
        achievement->lastReportedDate = records[i].lastReportedDate;
        (*achievements)[static_cast<int32_t>(i)] = achievement;
    }
    return achievements;
}

// Works as NewAchievements does, with NewScore building each element; three records give an array
// of length 3 with elements 0 to 2.
cv::Array<SocialManaged::GcScoreData*>* NewScores(const std::vector<GcScoreRecord>& records)
{
    auto* scores = cv::Array<SocialManaged::GcScoreData*>::New(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        (*scores)[static_cast<int32_t>(i)] = NewScore(records[i]);
    return scores;
}

// The visitor for one argument of a script call. std::visit picks the overload by the type the
// variant holds at that moment, and each overload converts the value and appends exactly one
// managed argument. A new type in GameCenterArgument needs its own overload here.
struct AddArgument
{
    // A reference, because InvokeGameCenterScript makes a new visitor for each argument while all
    // of them must append to the same invocation.
    ScriptingInvocation& invocation;
    void operator()(int32_t value) const { invocation.AddInt(value); }
    void operator()(const GameCenterText& text) const
    {
        // A null text is passed as a null string, so the script can tell it from an empty one.
        invocation.AddManagedString(text.isNull ? nullptr : NewString(text.text));
    }
    void operator()(const GcUserProfileRecord& record) const { invocation.AddObject(NewProfile(record)); }
    void operator()(const GcImageRecord& record) const { invocation.AddObject(NewTexture(record)); }
    void operator()(const GcAchievementDescriptionRecord& record) const
    {
        invocation.AddObject(NewDescription(record));
    }
    void operator()(const std::vector<GcAchievementRecord>& records) const
    {
        invocation.AddArray(NewAchievements(records));
    }
    void operator()(const std::vector<GcScoreRecord>& records) const { invocation.AddArray(NewScores(records)); }
    void operator()(const GcScoreRecord& record) const { invocation.AddObject(NewScore(record)); }
};

// The service's script calls: the named static method of GameCenterPlatform, or the method of the
// GcLeaderboard the request serves. An exception is logged by the invocation, not propagated.
void InvokeGameCenterScript(const GameCenterScriptCall& call, ScriptingObject* target, ScriptingObject* callback)
{
    ScriptingInvocation invocation;
    // The two branches differ in what the method is looked up on: a leaderboard call needs the
    // target object, while a platform call is static and leaves target unused.
    if (call.onLeaderboard)
        invocation.InitForObjectAndName(target, call.method);
    else
        invocation.InitForClassAndName(SocialManaged::GameCenterPlatform::StaticClass(), call.method);
    // Without a method there is nothing to build arguments for, so the call is logged and dropped
    // before any managed record is made.
    if (invocation.method == nullptr)
    {
        core::string message("Social gaming call has no script method: ");
        message.append(call.method);
        ErrorString(message.c_str());
        return;
    }
    // Arguments are positional: the callback, if the call has one, comes first, then the list in
    // its own order. A call with a callback and two arguments therefore needs a script method with
    // three parameters in that order.
    if (call.hasCallback)
        invocation.AddObject(callback);
    for (const GameCenterArgument& argument : call.arguments)
        std::visit(AddArgument{invocation}, argument);
    invocation.Invoke();
}

// Views the managed field as a native pointer and returns it by reference, so an assignment
// through the result writes straight into the managed object. The field must be as wide as a
// pointer. Callers check self for null before they come here.
GameCenterLeaderboard*& LeaderboardField(ScriptingObject* self)
{
    return reinterpret_cast<GameCenterLeaderboard*&>(static_cast<SocialManaged::GcLeaderboard*>(self)->m_InternalLeaderboard);
}
}  // namespace

// Hands the service the function through which it reaches script. It has to run before the service
// delivers a result that should arrive in the managed classes.
void InstallGameCenterScriptInvoker()
{
    SetGameCenterScriptInvoker(&InvokeGameCenterScript);
}

void GameCenterPlatform_Internal_Authenticate()
{
    GameCenterAuthenticate();
}

// Booleans cross to the managed side as 32-bit integers, so the answer becomes exactly 1 or 0.
int32_t GameCenterPlatform_Internal_Authenticated()
{
    return GameCenterAuthenticated() ? 1 : 0;
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    return NewString(GameCenterUserName());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return NewString(GameCenterUserID());
}

int32_t GameCenterPlatform_Internal_Underage()
{
    return GameCenterUnderage() ? 1 : 0;
}

ScriptingObject* GameCenterPlatform_Internal_UserImage()
{
    VexraEngine::Texture2D*& cached = SocialManaged::GameCenterPlatform::s_LocalUserImage;
    // The cached texture is reused only while the user is authenticated. Otherwise each call makes
    // a new texture and overwrites the cache, so the static field holds the one returned last.
    if (cached != nullptr && GameCenterAuthenticated())
        return cached;
    cached = NewTexture(GameCenterUserImage());
    return cached;
}

void GameCenterPlatform_Internal_LoadFriends(ScriptingObject* callback)
{
    GameCenterLoadFriends(HoldCallback(callback));
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions(ScriptingObject* callback)
{
    GameCenterLoadAchievementDescriptions(HoldCallback(callback));
}

void GameCenterPlatform_Internal_LoadAchievements(ScriptingObject* callback)
{
    GameCenterLoadAchievements(HoldCallback(callback));
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr identifier, double progress, ScriptingObject* callback)
{
    GameCenterReportProgress(Scripting::StringToStdString(identifier), progress, HoldCallback(callback));
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr leaderboardID, ScriptingObject* callback)
{
    GameCenterReportScore(score, Scripting::StringToStdString(leaderboardID), HoldCallback(callback));
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr category, ScriptingObject* callback)
{
    GameCenterLoadScores(Scripting::StringToStdString(category), HoldCallback(callback));
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    GameCenterShowAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    GameCenterShowLeaderboardUI();
}

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs, ScriptingObject* callback)
{
    GameCenterLoadUsers(Identifiers(userIDs), HoldCallback(callback));
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    GameCenterResetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(int32_t show)
{
    GameCenterShowDefaultAchievementBanner(show != 0);
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope)
{
    GameCenterShowSpecificLeaderboardUI(Scripting::StringToStdString(leaderboardID), timeScope);
}

void GcLeaderboard_Internal_LoadScores(ScriptingObject* self, ScriptingStringPtr category, int32_t from, int32_t count,
                                       ScriptingArrayPtr userIDs, int32_t playerScope, int32_t timeScope,
                                       ScriptingObject* callback)
{
    // The raise must not return, since everything below uses self without another check.
    if (self == nullptr)
        Scripting::RaiseNullReferenceException("(null)");
    ScriptingGCHandle weakSelf;
    // The native record refers to its leaderboard through a handle instead of a raw pointer. The
    // handle is taken with Acquire, not with AcquireStrong as the callbacks are.
    ScriptingGCHandle::Acquire(weakSelf, self, 1);
    GameCenterLeaderboard* record = GameCenterCreateLeaderboard(weakSelf);
    GameCenterLeaderboard*& field = LeaderboardField(self);
    // A second load on the same leaderboard replaces the record of the first. Disposing the old
    // one here keeps one record per leaderboard; without it the old pointer would be lost when the
    // field is overwritten.
    if (field != nullptr)
        GameCenterDisposeLeaderboard(field);
    // Stored before the request starts, so GcLeaderboard_Loading and GcLeaderboard_Dispose already
    // work on the new record, even if the service answers at once.
    field = record;
    GameCenterLeaderboardLoadScores(record, Scripting::StringToStdString(category), from, count, Identifiers(userIDs), playerScope, timeScope,
                                    HoldCallback(callback));
}

// A null leaderboard, one that never loaded and one already disposed all answer 0, without asking
// the service.
int32_t GcLeaderboard_Loading(ScriptingObject* self)
{
    GameCenterLeaderboard* record = self != nullptr ? LeaderboardField(self) : nullptr;
    return record != nullptr && GameCenterLeaderboardLoading(record) ? 1 : 0;
}

void GcLeaderboard_Dispose(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    GameCenterLeaderboard*& field = LeaderboardField(self);
    GameCenterLeaderboard* record = field;
    // The field is cleared before the record goes, so a second Dispose finds null and does
    // nothing, and no caller can reach the record through the leaderboard while it is being
    // disposed.
    field = nullptr;
    if (record != nullptr)
        GameCenterDisposeLeaderboard(record);
}
