// The managed logic of the social gaming classes: the requests that keep their callbacks, and the
// callback methods the service calls by name, which fill the lists it sized and invoke the
// request's callback.
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::SocialPlatforms::GameCenter
{
namespace
{
// The cast yields null for a null callback and for an object of another type, so both are skipped
// quietly. That lets a wrapper offer the same object to two delegate types in a row and have only
// the matching one run.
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
    // The stored length is compared with the clamped size, so a size of -1 matches an empty list
    // already there. Records kept from an earlier round stay in their slots until SetAt overwrites
    // them.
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

// The records converted one by one, in order.
template <class R, class T>
cv::Array<R*>* Converted(cv::Array<T*>* records, R* (*convert)(T*))
{
    // A null array counts as zero records. The converters answer null for a null record, so a slot
    // the service never filled stays null in the result and the others keep their index.
    const int32_t count = records != nullptr ? records->Length() : 0;
    auto* converted = cv::Array<R*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*converted)[i] = convert((*records)[i]);
    return converted;
}

// False after answering the callback (when there is one) with `answer`, when nobody is signed in.
template <class D, class A>
bool SignedInOrAnswered(D* callback, A answer)
{
    // The refusal is delivered inside the caller's own request, before it returns. Callers pass
    // the answer by value, so the empty arrays some of them give are made even when the player is
    // signed in.
    if (GameCenterPlatform::VerifyAuthentication())
        return true;
    if (callback != nullptr)
        callback->Invoke(answer);
    return false;
}

template <class T>
bool InsideList(cv::Array<T*>* list, int32_t number)
{
    // Valid numbers run from 0 to Length() - 1; with 5 slots, 4 is stored and 5 is logged and
    // refused. A missing list is reported as one of 0 entries.
    if (list != nullptr && number >= 0 && number < list->Length())
        return true;
    Debug::Log(cv::Concat({cv::Str("GameCenter: index "), cv::DecimalText(number), cv::Str(" is outside the list of "),
                           cv::DecimalText(list != nullptr ? list->Length() : 0), cv::Str("; nothing stored.")}));
    return false;
}

template <class T>
void SetAt(cv::Array<T*>* list, int32_t number, T* value)
{
    if (InsideList(list, number))
        (*list)[number] = value;
}

// The image of entry `number`, when the entry was set.
template <class T>
void SetImageAt(cv::Array<T*>* list, int32_t number, Texture2D* texture)
{
    // The image is written into the record itself, so the record must be stored first. An image
    // for a slot that is still empty is dropped without a message, while a bad index is logged by
    // InsideList.
    if (InsideList(list, number) && (*list)[number] != nullptr)
        (*list)[number]->image = texture;
}
}  // namespace

void GameCenterPlatform::Authenticate(BoolCallback* callback)
{
    // There is one slot for the pending callback, so a second sign-in before the result replaces
    // the first callback. It is filled before the internal call, so a result delivered during that
    // call would find it.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

bool GameCenterPlatform::VerifyAuthentication()
{
    // The player comes through the back end's getter, which makes it on first use and may refresh
    // it from the platform, so the flag tested next is the refreshed one.
    LocalPlayerProfile* player = BackendSlot::get_instance()->get_localPlayer();
    if (player->get_authenticated())
        return true;
    Debug::Log(cv::Str("GameCenter: the local player is not authenticated; sign in through Social.localUser first."));
    return false;
}

LocalPlayerProfile* GameCenterPlatform::get_localPlayer()
{
    if (s_LocalPlayer == nullptr)
        s_LocalPlayer = LocalPlayerProfile::Create();
    // A player still carrying the default id has not been filled in yet. Once PopulateLocalUser
    // has stored a real id, later calls skip the refresh; PopulateLocalUser reads the static
    // directly, so the two do not call each other in a loop.
    if (Internal_Authenticated() && s_LocalPlayer->get_id() == SocialDefaults::Id())
        PopulateLocalUser();
    return s_LocalPlayer;
}

void GameCenterPlatform::Authenticate(ILocalPlayer*, BoolCallback* callback)
{
    // The script's callback is stored as it is: the result calls it with the flag alone.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

void GameCenterPlatform::Authenticate(ILocalPlayer*, BoolTextCallback* callback)
{
    // Both delegate kinds share this untyped slot; AuthenticateCallbackWrapper tells them apart by
    // their dynamic type.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

void GameCenterPlatform::LoadFriends(LocalPlayerProfile*, BoolCallback* callback)
{
    if (!SignedInOrAnswered(callback, false))
        return;
    // Unlike sign-in, the callback is not kept in a static: it goes along with the request, and
    // TriggerFriendsCallbackWrapper takes a callback as its argument.
    Internal_LoadFriends(callback);
}

void GameCenterPlatform::LoadAchievementDescriptions(InfosCallback* callback)
{
    if (!SignedInOrAnswered(callback, cv::Array<AchievementInfo*>::New(0)))
        return;
    Internal_LoadAchievementDescriptions(callback);
}

void GameCenterPlatform::ReportProgress(cv::Str id, double progress, BoolCallback* callback)
{
    if (!SignedInOrAnswered(callback, false))
        return;
    Internal_ReportProgress(id, progress, callback);
}

void GameCenterPlatform::LoadAchievements(EntriesCallback* callback)
{
    if (!SignedInOrAnswered(callback, cv::Array<AchievementEntry*>::New(0)))
        return;
    Internal_LoadAchievements(callback);
}

void GameCenterPlatform::ReportScore(int64_t score, cv::Str boardId, BoolCallback* callback)
{
    if (!SignedInOrAnswered(callback, false))
        return;
    Internal_ReportScore(score, boardId, callback);
}

void GameCenterPlatform::LoadScores(cv::Str boardId, ScoreEntriesCallback* callback)
{
    if (!SignedInOrAnswered(callback, cv::Array<ScoreEntry*>::New(0)))
        return;
    Internal_LoadScores(boardId, callback);
}

void GameCenterPlatform::LoadScores(ScoreBoard* board, BoolCallback* callback)
{
    // The sign-in check precedes the null check, so with nobody signed in a null board is answered
    // with false instead of raising.
    if (!SignedInOrAnswered(callback, false))
        return;
    if (board == nullptr)
        cv::ThrowNullReference();
    GcLeaderboard* companion = GcLeaderboard::Create(board);
    if (s_Leaderboards == nullptr)
        s_Leaderboards = cv::New<cv::List<GcLeaderboard*>>();
    // The companion is listed before its load starts, so GetLoading can find it at once and the
    // static list keeps it reachable while the request runs.
    s_Leaderboards->Add(companion);
    // An empty filter is passed on as null, the same as having none, so it does not ask for the
    // scores of nobody.
    cv::Array<cv::Str>* filter = board->GetUserFilter();
    if (filter != nullptr && filter->Length() == 0)
        filter = nullptr;
    const ScoreWindow window = board->get_range();
    companion->Internal_LoadScores(board->get_id(), window.from, window.count, filter,
                                   board->get_userScope(), board->get_timeScope(), callback);
}

bool GameCenterPlatform::GetLoading(ScoreBoard* board)
{
    // The sign-in check runs first and logs its message even when no board was ever queried. A
    // board without a companion also ends up as false.
    if (!VerifyAuthentication() || s_Leaderboards == nullptr)
        return false;
    for (int32_t i = 0; i < s_Leaderboards->get_Count(); ++i)
    {
        GcLeaderboard* companion = s_Leaderboards->get_Item(i);
        if (companion->Contains(board))
            return companion->Loading();
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    if (VerifyAuthentication())
        Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (VerifyAuthentication())
        Internal_ShowLeaderboardUI();
}

void GameCenterPlatform::LoadUsers(cv::Array<cv::Str>* userIds, ProfilesCallback* callback)
{
    if (!SignedInOrAnswered(callback, cv::Array<PlayerProfile*>::New(0)))
        return;
    Internal_LoadUsers(userIds, callback);
}

namespace
{
System::DateTime FromUnixSeconds(int32_t seconds)
{
    // The platform's dates are whole seconds since the start of 1970; 86400 becomes midnight on 2
    // January 1970.
    return System::DateTime(1970, 1, 1, 0, 0, 0).AddSeconds(static_cast<double>(seconds));
}
}  // namespace

PlayerProfile* GameCenterPlatform::ToProfile(GcUserProfileData* data)
{
    if (data == nullptr)
        return nullptr;
    // Only an isFriend of exactly 1 counts as a friend. The image is taken as it is at this
    // moment, so one set on the record after the conversion does not reach the profile.
    return PlayerProfile::Create(data->userName, data->userID, data->isFriend == 1, 3, data->image);
}

AchievementEntry* GameCenterPlatform::ToEntry(GcAchievementData* data)
{
    if (data == nullptr)
        return nullptr;
    return AchievementEntry::Create(data->identifier, data->percentCompleted, data->completed != 0, data->hidden != 0,
                                    FromUnixSeconds(data->lastReportedDate));
}

AchievementInfo* GameCenterPlatform::ToInfo(GcAchievementDescriptionData* data)
{
    if (data == nullptr)
        return nullptr;
    return AchievementInfo::Create(data->identifier, data->title, data->image, data->achievedDescription,
                                   data->unachievedDescription, data->hidden != 0, data->points);
}

ScoreEntry* GameCenterPlatform::ToScore(GcScoreData* data)
{
    if (data == nullptr)
        return nullptr;
    // The halves become unsigned before they are joined; otherwise a negative low half would be
    // sign-extended over the high one. High 1 and low -1 give 0x1FFFFFFFF, which is 8589934591,
    // and high -1 with low -2 gives -2.
    const int64_t value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(data->valueHigh)) << 32) |
                                               static_cast<uint32_t>(data->valueLow));
    return ScoreEntry::Create(data->leaderboardID, value, data->playerID, FromUnixSeconds(data->date), data->formattedValue,
                              data->rank);
}

void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    // This request makes no sign-in check of its own. The callback waits in a static because the
    // result method receives only a number.
    s_ResetAchievementCallback = callback;
    Internal_ResetAllAchievements();
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, cv::Str error)
{
    s_LastAuthenticationError = error;
    // The local player is refreshed before any callback runs, so a script that reads the player in
    // its callback sees the new flag, name and id.
    PopulateLocalUser();
    // The slot is emptied before the callback is invoked. A callback that starts another sign-in
    // stores its own callback there, and clearing afterwards would lose it.
    System::Object* callback = s_AuthenticateCallback;
    s_AuthenticateCallback = nullptr;  // one result per sign-in
    InvokeIf<BoolTextCallback>(callback, result == 1, error);
    InvokeIf<BoolCallback>(callback, result == 1);
}

void GameCenterPlatform::ClearFriends(int32_t size)
{
    // A friends load arrives in steps: this call sizes the list, SetFriends and SetFriendImage
    // fill it by index, and TriggerFriendsCallbackWrapper converts it and reports the result.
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
    // The converted friends are attached before the callback runs, so it can read them from the
    // local player. This happens whatever the result says; without a list or a local player it is
    // skipped and the callback still runs.
    if (s_Friends != nullptr && s_LocalPlayer != nullptr)
        s_LocalPlayer->SetFriends(Converted(s_Friends, &ToProfile));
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
    // A script's delegate gets a new array of converted profiles. The raw kind gets the cached
    // list itself, or an empty one when there is none, and a later ClearUsers of the same size
    // keeps using that array.
    if (dynamic_cast<ProfilesCallback*>(callback) != nullptr)
        InvokeIf<ProfilesCallback>(callback, Converted(s_Users, &ToProfile));
    else
        InvokeIf<UsersCallback>(callback, s_Users != nullptr ? s_Users : NewList<GcUserProfileData>(0));
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // Unlike the friends and users lists, this one is made anew each time, so no old description
    // survives and an array already given to a raw callback is left alone.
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
    if (dynamic_cast<InfosCallback*>(callback) != nullptr)
    {
        // A missing list and an empty one are treated alike here: the message is logged and the
        // callback still gets an empty array.
        if (s_AchievementDescriptions == nullptr || s_AchievementDescriptions->Length() == 0)
            Debug::Log(cv::Str("GameCenter: no achievement descriptions came back."));
        InvokeIf<InfosCallback>(callback, Converted(s_AchievementDescriptions, &ToInfo));
        return;
    }
    InvokeIf<DescriptionsCallback>(callback, s_AchievementDescriptions != nullptr
                                                 ? s_AchievementDescriptions
                                                 : NewList<GcAchievementDescriptionData>(0));
}

void GameCenterPlatform::AchievementCallbackWrapper(System::Object* callback, cv::Array<GcAchievementData*>* achievements)
{
    // With nobody to answer, the method returns before anything is logged or converted.
    if (callback == nullptr)
        return;
    cv::Array<GcAchievementData*>* records = RecordsOrEmpty(achievements, "achievement");
    // The test looks at the array as it came in, not at the replacement. A null array has already
    // been logged by RecordsOrEmpty and so does not produce a second message.
    if (achievements != nullptr && achievements->Length() == 0)
        Debug::Log(cv::Str("GameCenter: no achievements came back."));
    if (dynamic_cast<EntriesCallback*>(callback) != nullptr)
        InvokeIf<EntriesCallback>(callback, Converted(records, &ToEntry));
    else
        InvokeIf<AchievementsCallback>(callback, records);
}

void GameCenterPlatform::ProgressCallbackWrapper(System::Object* callback, int32_t success)
{
    // Only 1 means success; 0, 2 or -1 all reach the callback as false.
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::ScoreCallbackWrapper(System::Object* callback, int32_t success)
{
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(System::Object* callback, cv::Array<GcScoreData*>* scores)
{
    if (callback == nullptr)
        return;
    cv::Array<GcScoreData*>* records = RecordsOrEmpty(scores, "score");
    // The delegate's type selects the form of the answer: converted score entries for a script's
    // request, the service's own records otherwise. An empty array is passed on without a message,
    // unlike achievements.
    if (dynamic_cast<ScoreEntriesCallback*>(callback) != nullptr)
        InvokeIf<ScoreEntriesCallback>(callback, Converted(records, &ToScore));
    else
        InvokeIf<ScoresCallback>(callback, records);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(System::Object* callback, int32_t success)
{
    // Only the outcome passes through here; the board's scores, title and range arrive through the
    // GcLeaderboard setters.
    InvokeIf<BoolCallback>(callback, success == 1);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    // The slot is already typed, so the delegate is invoked directly, without InvokeIf, and needs
    // its own null test.
    if (s_ResetAchievementCallback != nullptr)
        s_ResetAchievementCallback->Invoke(result == 1);
}

void GameCenterPlatform::PopulateLocalUser()
{
    s_LocalUserImage = nullptr;
    // Nothing is lost by leaving here: a player made later starts with the default id, and
    // get_localPlayer fills it in if the platform reports a signed-in user.
    if (s_LocalPlayer == nullptr)
        return;  // every sign-in through the service makes the local player first
    // The values are read back from the platform instead of being passed in, so a failed sign-in
    // also overwrites the flag that was there before.
    s_LocalPlayer->SetAuthenticated(Internal_Authenticated());
    s_LocalPlayer->SetUserName(Internal_UserName());
    s_LocalPlayer->SetUserID(Internal_UserID());
    s_LocalPlayer->SetUnderage(Internal_Underage());
    s_LocalPlayer->SetImage(Internal_UserImage());
}

void GameCenterPlatform::SafeSetUserImage(Texture2D* texture)
{
    s_LocalUserImage = texture;
}

void GameCenterPlatform::ClearState()
{
    // A sign-in or reset still pending loses its callback and its result will reach nobody. With
    // the lists null, a late Set call is logged and stores nothing. The back end in BackendSlot
    // stays in place.
    s_AuthenticateCallback = nullptr;
    s_ResetAchievementCallback = nullptr;
    s_Friends = nullptr;
    s_Users = nullptr;
    s_AchievementDescriptions = nullptr;
    s_LocalUserImage = nullptr;
    s_LastAuthenticationError = cv::Str();
    s_LocalPlayer = nullptr;
    s_Leaderboards = nullptr;
}

GcLeaderboard* GcLeaderboard::Create(ScoreBoard* board)
{
    auto* companion = cv::New<GcLeaderboard>();
    // This link makes the setters below pass what they receive on to the script's board; with a
    // null board they fill only the companion.
    companion->m_GenericLeaderboard = board;
    return companion;
}

void GcLeaderboard::SetScores(cv::Array<GcScoreData*>* scores)
{
    // The companion keeps the service's records, never a null array, while the board gets its own
    // converted array that replaces the earlier one.
    m_Scores = RecordsOrEmpty(scores, "score");
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetScores(Converted(m_Scores, &GameCenterPlatform::ToScore));
}

void GcLeaderboard::SetLocalScore(GcScoreData* score)
{
    m_LocalScore = score;
    // A null score converts to null, so it clears the board's local score instead of leaving the
    // previous one.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(GameCenterPlatform::ToScore(score));
}

void GcLeaderboard::SetMaxRange(int32_t maxRange)
{
    m_MaxRange = maxRange;
    // The board holds the range unsigned, and the cast works modulo 2^32, so -1 would be stored as
    // 4294967295.
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(static_cast<uint32_t>(maxRange));
}

void GcLeaderboard::SetTitle(cv::Str title)
{
    m_Title = title;
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

void GcLeaderboard::Finalize()
{
    // Dispose is passed as a callable instead of being called directly, so the helper runs it and
    // has this text at hand for a release that fails.
    ReleaseFromFinalizer("GcLeaderboard: its leaderboard request could not be released.", [&] { Dispose(); });
}

void RegisterSocialPlatformsClasses(cv::Image* image)
{
    // Base types come before the types built on them: the interfaces before their implementers,
    // and PlayerProfile before LocalPlayerProfile. Keep that order when adding a class.
    cv::RegisterClass<IPlayerProfile>(image);
    cv::RegisterClass<ILocalPlayer>(image);
    cv::RegisterClass<IScoreBoardQuery>(image);
    cv::RegisterClass<PlayerProfile>(image);
    cv::RegisterClass<LocalPlayerProfile>(image);
    cv::RegisterClass<AchievementEntry>(image);
    cv::RegisterClass<AchievementInfo>(image);
    cv::RegisterClass<ScoreEntry>(image);
    cv::RegisterClass<ScoreWindow>(image);
    cv::RegisterClass<ScoreBoard>(image);
    cv::RegisterClass<ISocialBackend>(image);
    cv::RegisterClass<GcUserProfileData>(image);
    cv::RegisterClass<GcAchievementDescriptionData>(image);
    cv::RegisterClass<GcAchievementData>(image);
    cv::RegisterClass<GcScoreData>(image);
    cv::RegisterClass<GameCenterPlatform>(image);
    cv::RegisterClass<GcLeaderboard>(image);
    cv::RegisterClass<BackendSlot>(image);
    cv::RegisterClass<SocialService>(image);
}
}  // namespace VexraEngine::SocialPlatforms::GameCenter
