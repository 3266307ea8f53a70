// The managed logic of the social gaming classes: the requests that keep their callbacks, and the
// callback methods the service calls by name, which fill the lists it sized and invoke the
// request's callback.
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::SocialPlatforms::GameCenter
{
namespace
{
template <class D, class... A>
void InvokeIf(System::Object* callback, A... arguments)
{
    if (auto* delegate = dynamic_cast<D*>(callback))
        delegate->Invoke(arguments...);
}

// A list of `size` empty slots (a negative size gives an empty list).
template <class T>
cv::Array<T*>* NewList(int32_t size)
{
    return cv::Array<T*>::New(size > 0 ? size : 0);
}

// The cache sized for `size` entries: one of that length already there is kept with what it holds.
template <class T>
void SafeClearArray(cv::Array<T*>*& cache, int32_t size)
{
    if (cache == nullptr || cache->Length() != (size > 0 ? size : 0))
        cache = NewList<T>(size);
}

// The records the service handed over; a null array from the platform is logged and answered as
// empty, since nothing raised here may unwind into the service's callback.
template <class T>
cv::Array<T*>* RecordsOrEmpty(cv::Array<T*>* records, const char* what)
{
    if (records != nullptr)
        return records;
    Debug::Log(cv::Concat({cv::Str("GameCenter: the platform returned no "), cv::Str(what), cv::Str(" array; answering with none.")}));
    return NewList<T>(0);
}

template <class T>
void SetAt(cv::Array<T*>* list, int32_t number, T* value)
{
    if (list != nullptr && number >= 0 && number < list->Length())
        (*list)[number] = value;
}

// The image of entry `number`, when the entry was set.
template <class T>
void SetImageAt(cv::Array<T*>* list, int32_t number, Texture2D* texture)
{
    if (list != nullptr && number >= 0 && number < list->Length() && (*list)[number] != nullptr)
        (*list)[number]->image = texture;
}
}  // namespace

void GameCenterPlatform::Authenticate(BoolCallback* callback)
{
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    s_ResetAchievementCallback = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, cv::Str error)
{
    s_LastAuthenticationError = error;
    if (result == 1)
        PopulateLocalUser();
    if (s_AuthenticateCallback != nullptr)
        s_AuthenticateCallback->Invoke(result == 1);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    SafeClearArray(s_Friends, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData* data, int32_t number)
{
    SetAt(s_Friends, number, data);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    SetImageAt(s_Friends, number, texture);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(System::Object* callback, int32_t result)
{
    InvokeIf<BoolCallback>(callback, result == 1);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    SafeClearArray(s_Users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData* data, int32_t number)
{
    SetAt(s_Users, number, data);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    SetImageAt(s_Users, number, texture);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper(System::Object* callback)
{
    InvokeIf<UsersCallback>(callback, s_Users != nullptr ? s_Users : NewList<GcUserProfileData>(0));
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    s_AchievementDescriptions = NewList<GcAchievementDescriptionData>(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData* data, int32_t number)
{
    SetAt(s_AchievementDescriptions, number, data);
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    SetImageAt(s_AchievementDescriptions, number, texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(System::Object* callback)
{
    InvokeIf<DescriptionsCallback>(callback, s_AchievementDescriptions != nullptr
                                                 ? s_AchievementDescriptions
                                                 : NewList<GcAchievementDescriptionData>(0));
}

void GameCenterPlatform::AchievementCallbackWrapper(System::Object* callback, cv::Array<GcAchievementData*>* achievements)
{
    InvokeIf<AchievementsCallback>(callback, RecordsOrEmpty(achievements, "achievement"));
}

void GameCenterPlatform::ProgressCallbackWrapper(System::Object* callback, int32_t success)
{
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::ScoreCallbackWrapper(System::Object* callback, int32_t success)
{
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(System::Object* callback, cv::Array<GcScoreData*>* scores)
{
    InvokeIf<ScoresCallback>(callback, RecordsOrEmpty(scores, "score"));
}

void GameCenterPlatform::LeaderboardCallbackWrapper(System::Object* callback, int32_t success)
{
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    if (s_ResetAchievementCallback != nullptr)
        s_ResetAchievementCallback->Invoke(result == 1);
}

void GameCenterPlatform::PopulateLocalUser()
{
    // The local user's texts are read on demand (Internal_UserName, ...); only the image is kept.
    s_LocalUserImage = nullptr;
}

void GameCenterPlatform::SafeSetUserImage(Texture2D* texture)
{
    s_LocalUserImage = texture;
}

void GameCenterPlatform::ClearState()
{
    s_AuthenticateCallback = nullptr;
    s_ResetAchievementCallback = nullptr;
    s_Friends = nullptr;
    s_Users = nullptr;
    s_AchievementDescriptions = nullptr;
    s_LocalUserImage = nullptr;
    s_LastAuthenticationError = cv::Str();
}

void GcLeaderboard::SetScores(cv::Array<GcScoreData*>* scores)
{
    m_Scores = RecordsOrEmpty(scores, "score");
}

void GcLeaderboard::SetLocalScore(GcScoreData* score)
{
    m_LocalScore = score;
}

void GcLeaderboard::SetMaxRange(int32_t maxRange)
{
    m_MaxRange = maxRange;
}

void GcLeaderboard::SetTitle(cv::Str title)
{
    m_Title = title;
}

void GcLeaderboard::Finalize()
{
    ReleaseFromFinalizer("GcLeaderboard: its leaderboard request could not be released.", [&] { Dispose(); });
}

void RegisterSocialPlatformsClasses(cv::Image* image)
{
    cv::RegisterClass<GcUserProfileData>(image);
    cv::RegisterClass<GcAchievementDescriptionData>(image);
    cv::RegisterClass<GcAchievementData>(image);
    cv::RegisterClass<GcScoreData>(image);
    cv::RegisterClass<GameCenterPlatform>(image);
    cv::RegisterClass<GcLeaderboard>(image);
}
}  // namespace VexraEngine::SocialPlatforms::GameCenter
