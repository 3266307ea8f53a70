/*
 * Connects script code to Game Kit. Request functions check that the framework is loaded, start
 * work on the service, and turn its completion into script calls queued for the main thread; the
 * call that ends a request carries the script's callback handle, which is released afterwards.
 * When the service is missing, the answer is given at once instead of being queued. The support
 * flag, user photo, presented view and achievement cache live in one shared state, with separate
 * locks for the photo and the cache. The script invoker has to be set before queued calls run, or
 * they are logged and dropped.
 */
#include "Runtime/GameCenter/GameCenterPlatform.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GameCenter/GameCenterResults.h"
#include "Runtime/Platform/PlatformFolders.h"

namespace
{
// Constant-initialised, so a hook installed while other static objects are being constructed is
// not overwritten later.
constinit GameCenterScriptInvoker s_ScriptInvoker = nullptr;
constinit GameCenterFocusHandler s_FocusHandler = nullptr;

// Shared by the whole platform layer. The two mutexes guard different fields and are not held
// together here, so there is no lock order to keep.
struct PlatformState
{
    // Guards the support flags and the user image below, not the cache or the atomics.
    std::mutex mutex;
    // `loaded` says that loading was tried, even if it failed; `supported` holds the outcome.
    bool loaded = false, supported = false;
    // True as well when the stored image is blank, so a failed photo load still counts as an
    // answer.
    bool hasUserImage = false;
    GcImageRecord userImage;
    gamekit::ViewControllerRef presented;  // main thread only
    // Set while a login view has been handed over for presenting; the next result without a view
    // clears it and queues the dismissal.
    std::atomic<bool> loginView{false};
    // Atomic because reports read it under the cache lock while the setter takes no lock.
    std::atomic<bool> banner{false};

    // The player's achievements by identifier; absent until loaded once.
    std::mutex cacheMutex;
    // Kept apart from `cache.empty()`: a player with no achievements has a loaded but empty map,
    // which must not cause another load on the next report.
    bool cacheLoaded = false;
    std::map<std::string, gamekit::AchievementRef> cache;
};

PlatformState& State()
{
    // Built on first use with thread-safe initialisation, so callers do not depend on the order in
    // which static objects are constructed.
    static PlatformState s_State;
    return s_State;
}

GameCenterText Text(const std::string& text) { return GameCenterText{false, text}; }

// Dereferences without a check: callers test for null first, as PhotoResult does.
GcImageRecord ImageFrom(const gamekit::ImageRef& image)
{
    GcImageRecord record;
    record.width = image->width;
    record.height = image->height;
    record.png = image->png;
    return record;
}

// A photo load's result: the photo, or a blank image when none came (the load failed).
GcImageRecord PhotoResult(const gamekit::ImageRef& photo)
{
    return photo != nullptr ? ImageFrom(photo) : GcImageRecord();
}

// No error and an error without a description both give an empty string, so callers that must tell
// them apart test the pointer itself.
std::string ErrorText(const gamekit::ErrorRef& error) { return error != nullptr ? error->localizedDescription : std::string(); }

// Formats seconds since the Unix epoch as UTC, dropping the fraction: 86400.5 becomes "1970-01-02
// 00:00:00 +0000".
std::string DateText(double seconds)
{
    const time_t time = static_cast<time_t>(seconds);
    struct tm parts;
    // Starts empty so that a time gmtime_r cannot convert comes back as an empty string.
    char text[40] = "";
    if (gmtime_r(&time, &parts) != nullptr)
        strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

void Focus(bool focused)
{
    if (s_FocusHandler != nullptr)
        s_FocusHandler(focused);
}

// The native state of one GcLeaderboard (see the header's GameCenterLeaderboard).
struct LeaderboardState
{
    // Guards `board`, which each load replaces while GameCenterLeaderboardLoading may be reading
    // it.
    std::mutex mutex;
    // The board of the most recently configured load; null until the first one.
    gamekit::LeaderboardRef board;
    ScriptingGCHandle self;  // weak; released on the main thread by the dispose
};
}  // namespace

struct GameCenterLeaderboard
{
    // Shared with the loads in flight, which keep the state alive after this object has been
    // deleted.
    std::shared_ptr<LeaderboardState> state;
};

namespace
{
// Releases a callback handle when the step that owns it goes (on the main thread).
struct OwnedCallback
{
    ScriptingGCHandle handle;
    explicit OwnedCallback(ScriptingGCHandle owned) : handle(owned) {}
    // A copy would release the same handle a second time. With moves ruled out too, the object is
    // passed around through a shared pointer.
    OwnedCallback(const OwnedCallback&) = delete;
    ~OwnedCallback()
    {
        // Kind 0 stands for "no handle", as with calls that carry no callback.
        if (handle.kind != 0)
            ScriptingGCHandle::Release(handle);
    }
};

// Makes the script call. Handles are resolved only here, just before the call, so the objects are
// looked up as they are when the step runs rather than when it was queued.
void Invoke(const GameCenterScriptCall& call, const std::shared_ptr<LeaderboardState>& board, const ScriptingGCHandle& callback)
{
    ScriptingObject* target = nullptr;
    if (call.onLeaderboard)
    {
        if (board == nullptr || board->self.kind == 0)
            return;  // the GcLeaderboard was disposed meanwhile
        // The handle is weak, so it can resolve to null once the script object has been collected.
        // There is then nothing left to fill in and the call is dropped.
        target = ScriptingGCHandle::Resolve(board->self);
        if (target == nullptr)
            return;
    }
    // The missing invoker is logged with the method's name. The callback handle is still released
    // by whoever owns it, so the dropped call does not leak it.
    if (s_ScriptInvoker == nullptr)
    {
        core::string message("Social gaming call has no script side: ");
        message.append(call.method);
        ErrorString(message.c_str());
        return;
    }
    s_ScriptInvoker(call, target, callback.kind != 0 ? ScriptingGCHandle::Resolve(callback) : nullptr);
}

// Queues a script call for the main thread. `callback` (owned from here on) marks the call that
// ends its request: that frame's one result.
void QueueCall(GameCenterScriptCall call, std::shared_ptr<LeaderboardState> board = nullptr,
               const ScriptingGCHandle* callback = nullptr)
{
    // Read before the lambda below moves `call` away.
    const bool ends = call.hasCallback;
    // Copies of the queued step share this one owner, so the handle is released once, when the
    // last copy goes, whether or not the call got through.
    auto owned = std::make_shared<OwnedCallback>(callback != nullptr ? *callback : ScriptingGCHandle());
    QueueGameCenterStep(
        [call = std::move(call), board = std::move(board), owned = std::move(owned)] { Invoke(call, board, owned->handle); },
        ends);
}

// For the calls in the middle of a request: no leaderboard target and no callback, so the request
// stays open after them.
void QueueStatic(const char* method, std::vector<GameCenterArgument> arguments)
{
    GameCenterScriptCall call;
    call.method = method;
    call.arguments = std::move(arguments);
    QueueCall(std::move(call));
}

// A call that ends a request at once, on the main thread (the service is missing).
void AnswerNow(const char* method, ScriptingGCHandle callback, bool hasInt, int32_t value)
{
    GameCenterDelivery delivery{method, true, hasInt, false, nullptr, value, nullptr};
    // The handle is resolved for the delivery and released only after it has run, since no queued
    // step owns it on this path.
    delivery.callback = callback.kind != 0 ? ScriptingGCHandle::Resolve(callback) : nullptr;
    InvokeGameCenterResultNow(delivery);
    if (callback.kind != 0)
        ScriptingGCHandle::Release(callback);
}

// Counterpart of AnswerNow for results that carry a list of records. It passes no board, so a call
// marked `onLeaderboard` would be dropped by Invoke. `hasCallback` is set here, so callers need
// not do it.
void AnswerCallNow(GameCenterScriptCall call, ScriptingGCHandle callback)
{
    call.hasCallback = true;
    Invoke(call, nullptr, callback);
    if (callback.kind != 0)
        ScriptingGCHandle::Release(callback);
}

// --- Presenting the service's views -------------------------------------------------------------
// Main thread.
void Present(gamekit::ViewControllerRef view)
{
    // The stored reference keeps the view alive until Dismiss; presenting another view replaces
    // it.
    State().presented = std::move(view);
    Focus(false);
}

// Also works with no view presented: the reset does nothing and the focus handler is still told
// that focus is back.
void Dismiss()
{
    State().presented.reset();
    Focus(true);
}

// --- Authentication -----------------------------------------------------------------------------
void AuthenticationResult(const std::shared_ptr<gamekit::LocalPlayer>& player, gamekit::ViewControllerRef view,
                          gamekit::ErrorRef error)
{
    // Handles both authentication APIs. A view means that the player has yet to log in, so no
    // result is sent and the handler is expected to be called again; without a view the attempt is
    // over and ends in 1 or 0.
    PlatformState& state = State();
    if (view != nullptr)
    {
        // Set before the presentation is queued, so a result arriving right afterwards sees it and
        // queues its dismissal behind the Present step.
        state.loginView = true;
        QueueGameCenterStep([view = std::move(view)] { Present(view); }, false);
        return;
    }
    // Testing and clearing in one atomic step queues one dismissal per login view. It comes before
    // the outcome is examined, so the view closes on success and failure alike.
    if (state.loginView.exchange(false))
        QueueGameCenterStep([] { Dismiss(); }, false);
    // `player` is null when the weak reference held by the handler has expired; that counts as not
    // authenticated.
    if (player != nullptr && player->isAuthenticated())
    {
        // Success is announced only once the photo load has finished, even if it failed, so a
        // script that hears 1 can ask for the user image straight away.
        player->LoadPhotoForSize(gamekit::kPhotoSizeSmall, [](gamekit::ImageRef photo, gamekit::ErrorRef) {
            {
                // The inner scope drops the lock before the result is queued.
                PlatformState& state = State();
                std::lock_guard<std::mutex> lock(state.mutex);
                state.userImage = PhotoResult(photo);
                state.hasUserImage = true;
            }
            QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 1, nullptr);
        });
        return;
    }
    // The string has to live in a local while its `c_str()` is passed on. Without an error the
    // text is null rather than empty.
    const std::string text = ErrorText(error);
    QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 0, error != nullptr ? text.c_str() : nullptr);
}

// --- Users and friends --------------------------------------------------------------------------
struct UsersRequest
{
    // Chooses between the friends list and the users list on the script side.
    bool friends = false;
    ScriptingGCHandle callback;  // owned until Done queues it
    // Counts finished photo loads; atomic because the completions may run on different threads.
    std::atomic<int32_t> photos{0};

    // Ends the request and hands the callback to the queue, so it must run once per request. The
    // friends wrapper also takes a result of 1; the users wrapper takes none.
    void Done()
    {
        if (friends)
            QueueGameCenterCallbackAndInt("TriggerFriendsCallbackWrapper", callback, 1);
        else
            QueueGameCenterCallback("TriggerUsersCallbackWrapper", callback);
    }
};
using UsersRequestRef = std::shared_ptr<UsersRequest>;
using IsFriendTest = std::function<bool(const gamekit::Player&)>;

// An empty alias or id becomes a default GameCenterText, whereas Text would pass it on as a
// string.
GameCenterText TextOrNull(const std::string& text) { return text.empty() ? GameCenterText() : Text(text); }

// Works in two passes so that a profile is queued before its photo. For two users the queue gets
// ClearUsers(2), SetUser 0, SetUser 1, then the two images in whichever order they load, then the
// callback.
void ProcessUsers(const UsersRequestRef& request, const std::vector<gamekit::PlayerRef>& players, const IsFriendTest& isFriend)
{
    const int32_t total = static_cast<int32_t>(players.size());
    QueueStatic(request->friends ? "ClearFriends" : "ClearUsers", {total});
    for (int32_t i = 0; i < total; ++i)
    {
        const gamekit::Player& player = *players[static_cast<size_t>(i)];
        GcUserProfileRecord record;
        record.userName = TextOrNull(player.alias());
        record.userID = TextOrNull(player.playerID());
        record.isFriend = isFriend(player) ? 1 : 0;
        QueueStatic(request->friends ? "SetFriends" : "SetUser", {record, i});
    }
    for (int32_t i = 0; i < total; ++i)
        players[static_cast<size_t>(i)]->LoadPhotoForSize(
            gamekit::kPhotoSizeSmall, [request, i, total](gamekit::ImageRef photo, gamekit::ErrorRef) {
                // Queued before the counter goes up, so the images are all in the queue by the
                // time the last completion queues the callback behind them.
                QueueStatic(request->friends ? "SetFriendImage" : "SetUserImage", {PhotoResult(photo), i});
                // The increment returns the new value, so only one completion sees the total: with
                // three users they get 1, 2 and 3, and the third ends the request.
                if (++request->photos == total)
                    request->Done();
            });
    // With no users no photo completion would ever run, so the request ends here.
    if (total == 0)
        request->Done();
}

// Marks which of the requested users are friends by comparing ids with the friends list. If that
// list is empty, the users are all reported as non-friends.
void ProcessNonFriendUsers(const UsersRequestRef& request, const std::vector<gamekit::PlayerRef>& players,
                           const std::vector<gamekit::PlayerRef>& friends)
{
    std::vector<std::string> ids;
    for (const gamekit::PlayerRef& player : friends)
        ids.push_back(player->playerID());
    // Sorting serves both steps that follow: `unique` removes only neighbouring duplicates and
    // `binary_search` needs order. For example b, a, b becomes a, b, b and then a, b.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ProcessUsers(request, players, [ids = std::move(ids)](const gamekit::Player& player) {
        // An empty id is never a match, even if a friend's id is empty too.
        return !player.playerID().empty() && std::binary_search(ids.begin(), ids.end(), player.playerID());
    });
}

// Resolves ids to players, for GameCenterLoadUsers and for the friends path that gets only ids.
// Each way out leads to one Done, directly or through ProcessUsers.
void LoadUserIds(const UsersRequestRef& request, std::vector<std::string> ids)
{
    if (ids.empty())
    {
        request->Done();
        return;
    }
    gamekit::Player::LoadPlayersForIdentifiers(std::move(ids), [request](std::vector<gamekit::PlayerRef> players,
                                                                         gamekit::ErrorRef error) {
        // An error outweighs players that came with it. The request ends without queueing a clear
        // or a profile.
        if (players.empty() || error != nullptr)
        {
            request->Done();
            return;
        }
        // Players loaded for the friends list are friends by definition. For other users the
        // friends list is fetched and compared where the service offers it; otherwise each player
        // is asked.
        if (request->friends)
            ProcessUsers(request, players, [](const gamekit::Player&) { return true; });
        else if (gamekit::RespondsTo("loadFriendPlayersWithCompletionHandler:"))
            gamekit::LocalPlayer::Local()->LoadFriendPlayers(
                [request, players](std::vector<gamekit::PlayerRef> friends, gamekit::ErrorRef) {
                    ProcessNonFriendUsers(request, players, friends);
                });
        else
            ProcessUsers(request, players, [](const gamekit::Player& player) { return player.isFriend(); });
    });
}

// --- Achievements -------------------------------------------------------------------------------
GcAchievementRecord AchievementRecord(const gamekit::Achievement& achievement)
{
    GcAchievementRecord record;
    record.identifier = achievement.identifier;
    record.percentCompleted = achievement.percentComplete;
    record.completed = achievement.isCompleted() ? 1 : 0;
    record.hidden = achievement.isHidden ? 1 : 0;
    // The fraction of a second is dropped: 1000.9 becomes 1000.
    record.lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
    return record;
}

// Caller holds the cache lock.
void RebuildCache(PlatformState& state, const std::vector<gamekit::AchievementRef>& achievements)
{
    state.cache.clear();
    for (const gamekit::AchievementRef& achievement : achievements)
        state.cache[achievement->identifier] = achievement;
    state.cacheLoaded = true;
}

void ReportSingleAchievement(gamekit::AchievementRef achievement, std::function<void(int32_t)> done)
{
    // Turns the service's error into the scripts' result, 1 for no error and 0 otherwise, so both
    // reporting APIs can share it.
    auto handler = [done = std::move(done)](gamekit::ErrorRef error) { done(error == nullptr ? 1 : 0); };
    if (gamekit::RespondsTo("reportAchievements:withCompletionHandler:"))
        gamekit::Achievement::ReportAchievements({std::move(achievement)}, std::move(handler));
    else
        achievement->Report(std::move(handler));
}

// Expects a loaded cache and sends only progress that raises the cached value. With 40 cached, 30
// or 40 gives 0 without contacting the service, while 60 is stored and reported; from 100 on,
// nothing more is sent.
void ReportProgressWithCache(const std::string& identifier, double progress, std::function<void(int32_t)> done)
{
    PlatformState& state = State();
    // Still null after the locked block means that there is nothing to send.
    gamekit::AchievementRef report;
    {
        std::lock_guard<std::mutex> lock(state.cacheMutex);
        auto found = state.cache.find(identifier);
        if (found != state.cache.end())
        {
            gamekit::Achievement& cached = *found->second;
            if (cached.percentComplete >= 100.0 || progress <= cached.percentComplete)
                report = nullptr;
            else
            {
                // The banner setting is taken at the time of the report, so a later change affects
                // only later reports.
                cached.showsCompletionBanner = state.banner;
                cached.percentComplete = progress;
                report = std::make_shared<gamekit::Achievement>(cached);
            }
        }
        else
        {
            // An achievement missing from the cache has no earlier progress to compare with, so it
            // is reported whatever the value, even 0, and remembered for the next call.
            auto created = std::make_shared<gamekit::Achievement>(identifier);
            created->percentComplete = progress;
            created->showsCompletionBanner = state.banner;
            state.cache[identifier] = created;
            report = std::make_shared<gamekit::Achievement>(*created);
        }
    }
    // `done` is called after the cache lock has been released, so its work does not run under it.
    if (report == nullptr)
    {
        done(0);
        return;
    }
    // The report travels as a copy made under the cache's lock: later reports change the cached one.
    ReportSingleAchievement(std::move(report), std::move(done));
}

// --- Scores -------------------------------------------------------------------------------------
GcScoreRecord ScoreRecord(const gamekit::Score& score)
{
    GcScoreRecord record;
    record.leaderboardID = score.leaderboardIdentifier;
    // Scripts receive the 64-bit score as two 32-bit halves. Going through unsigned types keeps
    // the bits intact: 5000000000 gives high 1 and low 705032704, and -1 gives -1 in both.
    const uint64_t value = static_cast<uint64_t>(score.value);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = score.formattedValue;
    // A score without a player gets an empty id.
    record.playerID = score.player != nullptr ? score.player->playerID() : std::string();
    record.rank = score.rank;
    return record;
}

// Loads the board's scores; `record` set: leaderboard mode (the GcLeaderboard's calls), else plain.
void LoadBoardScores(gamekit::LeaderboardRef board, std::shared_ptr<LeaderboardState> record, ScriptingGCHandle callback)
{
    // Capturing `board` keeps it alive until the completion, which reads the local score, range
    // and title from it. The callback handle goes to exactly one final call in either mode.
    board->LoadScores([board, record, callback](std::vector<gamekit::ScoreRef> scores, gamekit::ErrorRef error) {
        std::vector<GcScoreRecord> records;
        if (error != nullptr)
            PrintConsole("Failed to load scores %s\n", ErrorText(error).c_str());
        else
            for (size_t i = 0; i < scores.size(); ++i)
            {
                const gamekit::Score& score = *scores[i];
                records.push_back(ScoreRecord(score));
                // The id comes from the record just added, where a missing player has already been
                // turned into an empty string.
                PrintConsole("Nr %d: %s - %s - %s\n", static_cast<int>(i), records.back().playerID.c_str(),
                             score.formattedValue.c_str(), DateText(score.date).c_str());
            }
        // In plain mode the scores travel in the call that ends the request, so a failed load
        // reaches the script as an empty list.
        if (record == nullptr)
        {
            GameCenterScriptCall call;
            call.method = "ScoreLoaderCallbackWrapper";
            call.hasCallback = true;
            call.arguments.push_back(std::move(records));
            QueueCall(std::move(call), nullptr, &callback);
            return;
        }
        // After an error none of the setters are queued, and the script learns of the failure from
        // the 0 passed to the callback.
        if (error == nullptr)
        {
            // Queues one setter call on the GcLeaderboard object. Capturing `record` by reference
            // is enough because the lambda is used only inside this completion; the queued call
            // gets its own copy.
            auto onBoard = [&record](const char* method, GameCenterArgument argument) {
                GameCenterScriptCall call;
                call.method = method;
                call.onLeaderboard = true;
                call.arguments.push_back(std::move(argument));
                QueueCall(std::move(call), record);
            };
            // The setters are queued ahead of the callback, so the script object is filled in
            // before its callback runs.
            onBoard("SetScores", std::move(records));
            // Without a score of the local player, SetLocalScore is left out altogether.
            if (board->localPlayerScore != nullptr)
                onBoard("SetLocalScore", ScoreRecord(*board->localPlayerScore));
            onBoard("SetMaxRange", board->maxRange);
            onBoard("SetTitle", Text(board->title));
        }
        QueueGameCenterCallbackAndInt("LeaderboardCallbackWrapper", callback, error == nullptr ? 1 : 0);
    });
}

// The view's delegate: the user closed it ("gameCenterViewControllerDidFinish:"), on any thread.
void ViewFinished(gamekit::GameCenterViewController*)
{
    // On the main thread the view closes at once. From other threads the step is queued with false
    // because closing a view ends no request.
    if (CurrentThreadIsMainThread())
        Dismiss();
    else
        QueueGameCenterStep([] { Dismiss(); }, false);
}

// With a null id the view opens without a chosen leaderboard and `timeScope` is ignored. Runs on
// the main thread, as Present requires.
void ShowLeaderboard(const std::string* leaderboardID, int32_t timeScope)
{
    auto view = std::make_shared<gamekit::GameCenterViewController>();
    view->viewState = gamekit::kViewStateLeaderboards;
    if (leaderboardID != nullptr)
    {
        view->leaderboardIdentifier = *leaderboardID;
        view->leaderboardTimeScope = timeScope;
    }
    // Set before the view is presented, so that closing it leads back to Dismiss.
    view->gameCenterDelegate = &ViewFinished;
    Present(std::move(view));
}
}  // namespace

// Passing null detaches the scripts; calls run after that are logged and dropped.
void SetGameCenterScriptInvoker(GameCenterScriptInvoker invoker) { s_ScriptInvoker = invoker; }
void SetGameCenterFocusHandler(GameCenterFocusHandler handler) { s_FocusHandler = handler; }

// The environment variable takes precedence; otherwise the path lies inside the sandbox, so "/a"
// gives "/a/System/Library/Frameworks/GameKit.framework". Without a sandbox path the result is
// empty.
std::string GetGameKitFrameworkPath()
{
    const char* configured = std::getenv("VEXRA_GAMEKIT_FRAMEWORK");
    // A variable that is set but empty counts as unset.
    if (configured != nullptr && configured[0] != 0)
        return configured;
    const std::string sandbox = IOSGetSandboxPath();
    return sandbox.empty() ? std::string() : sandbox + "/System/Library/Frameworks/GameKit.framework";
}

// Loads the framework on the first call and remembers the outcome, including a failure, until
// ResetGameCenterPlatform. The lock is held during the load, so a second caller waits for the
// answer instead of loading again.
bool IsGameCenterSupported()
{
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.loaded)
    {
        state.loaded = true;
        // The class is looked up only after the framework has loaded.
        state.supported = gamekit::LoadFramework(GetGameKitFrameworkPath()) && gamekit::HasClass("GKLocalPlayer");
    }
    return state.supported;
}

// Returns the state to its starting values, so the next support check loads the framework again.
// The script invoker and focus handler stay installed. It belongs on the main thread because it
// drops the presented view.
void ResetGameCenterPlatform()
{
    gamekit::UnloadFramework();
    PlatformState& state = State();
    {
        // This scope ends before the cache lock is taken below, which keeps the two locks from
        // being nested.
        std::lock_guard<std::mutex> lock(state.mutex);
        state.loaded = state.supported = state.hasUserImage = false;
        state.userImage = GcImageRecord();
    }
    state.presented.reset();
    state.loginView = false;
    state.banner = false;
    std::lock_guard<std::mutex> lock(state.cacheMutex);
    state.cacheLoaded = false;
    state.cache.clear();
}

// Answers at once when the service is missing or the player is already signed in. Otherwise it
// installs a handler, and the result comes later through AuthenticationResult.
void GameCenterAuthenticate()
{
    if (!IsGameCenterSupported())
    {
        InvokeGameCenterResultNow({"AuthenticateCallbackWrapper", false, true, true, nullptr, 0, "GameCenter is not supported"});
        return;
    }
    std::shared_ptr<gamekit::LocalPlayer> local = gamekit::LocalPlayer::Local();
    if (local->isAuthenticated())
    {
        InvokeGameCenterResultNow({"AuthenticateCallbackWrapper", false, true, true, nullptr, 1, nullptr});
        return;
    }
    // The player holds the handler, so a strong reference inside it would form a cycle and keep
    // the player alive for good.
    std::weak_ptr<gamekit::LocalPlayer> weak = local;
    // The handler form can pass a login view; the completion form has none, so null is passed in
    // its place.
    if (gamekit::RespondsTo("setAuthenticateHandler:"))
        local->SetAuthenticateHandler([weak](gamekit::ViewControllerRef view, gamekit::ErrorRef error) {
            AuthenticationResult(weak.lock(), std::move(view), std::move(error));
        });
    else
        local->AuthenticateWithCompletionHandler(
            [weak](gamekit::ErrorRef error) { AuthenticationResult(weak.lock(), nullptr, std::move(error)); });
}

// The order matters here and in the getters below: the local player is touched only once the
// framework is known to be loaded.
bool GameCenterAuthenticated() { return IsGameCenterSupported() && gamekit::LocalPlayer::Local()->isAuthenticated(); }

std::string GameCenterUserName() { return IsGameCenterSupported() ? gamekit::LocalPlayer::Local()->alias() : std::string(); }

std::string GameCenterUserID()
{
    return IsGameCenterSupported() ? gamekit::LocalPlayer::Local()->playerID() : std::string();
}

bool GameCenterUnderage() { return IsGameCenterSupported() && gamekit::LocalPlayer::Local()->isUnderage(); }

// Returns the photo stored by the last authentication, or a blank image if nobody is signed in.
GcImageRecord GameCenterUserImage()
{
    if (!IsGameCenterSupported())
        return GcImageRecord();
    // Asked before taking the lock, so the service is not called while it is held.
    const bool authenticated = gamekit::LocalPlayer::Local()->isAuthenticated();
    PlatformState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (authenticated && state.hasUserImage)
        return state.userImage;
    // Overwrites the stored photo when no player is signed in, so an earlier player's picture is
    // not returned later. The blank image then stays until the next authentication stores a new
    // one.
    state.userImage = GcImageRecord();
    state.hasUserImage = true;
    return state.userImage;
}

// Where the service can load friends as players, they go straight to ProcessUsers; otherwise it
// gives only ids, which LoadUserIds resolves first.
void GameCenterLoadFriends(ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        // Here 0 tells the script that the service is missing; a request that ran its course ends
        // with 1.
        AnswerNow("TriggerFriendsCallbackWrapper", callback, true, 0);
        return;
    }
    auto request = std::make_shared<UsersRequest>();
    request->friends = true;
    request->callback = callback;
    std::shared_ptr<gamekit::LocalPlayer> local = gamekit::LocalPlayer::Local();
    if (gamekit::RespondsTo("loadFriendPlayersWithCompletionHandler:"))
        local->LoadFriendPlayers([request](std::vector<gamekit::PlayerRef> friends, gamekit::ErrorRef) {
            ProcessUsers(request, friends, [](const gamekit::Player&) { return true; });
        });
    else
        local->LoadFriends([request](std::vector<std::string> ids, gamekit::ErrorRef) { LoadUserIds(request, std::move(ids)); });
}

// `friends` stays false, so the results go to the users list and the callback gets no number, here
// as in UsersRequest::Done.
void GameCenterLoadUsers(std::vector<std::string> userIDs, ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        AnswerNow("TriggerUsersCallbackWrapper", callback, false, 0);
        return;
    }
    auto request = std::make_shared<UsersRequest>();
    request->callback = callback;
    LoadUserIds(request, std::move(userIDs));
}

// Queues the description texts first and starts the images afterwards; the last image to finish
// ends the request.
void GameCenterLoadAchievementDescriptions(ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        AnswerNow("TriggerAchievementDescriptionCallback", callback, false, 0);
        return;
    }
    gamekit::AchievementDescription::LoadAchievementDescriptions(
        [callback](std::vector<gamekit::AchievementDescriptionRef> descriptions, gamekit::ErrorRef error) {
            if (error != nullptr)
            {
                PrintConsole("Failed to load achievement descriptions %s\n", ErrorText(error).c_str());
                // A failed load clears the script's list before the callback, so the script does
                // not go on showing older descriptions.
                QueueStatic("ClearAchievementDescriptions", {int32_t(0)});
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback", callback);
                return;
            }
            const int32_t total = static_cast<int32_t>(descriptions.size());
            if (total == 0)
            {
                QueueGameCenterCallback("TriggerAchievementDescriptionCallback", callback);
                return;
            }
            QueueStatic("ClearAchievementDescriptions", {total});
            // On the heap because the image completions can outlive this handler, and they all
            // count on the same number.
            auto images = std::make_shared<std::atomic<int32_t>>(0);
            for (int32_t i = 0; i < total; ++i)
            {
                const gamekit::AchievementDescription& description = *descriptions[static_cast<size_t>(i)];
                GcAchievementDescriptionRecord record{description.identifier, description.title,
                                                      description.achievedDescription, description.unachievedDescription,
                                                      description.isHidden ? 1 : 0, description.maximumPoints};
                QueueStatic("SetAchievementDescription", {std::move(record), i});
            }
            // A second loop, so that the texts are all queued before an image for one of them can
            // be.
            for (int32_t i = 0; i < total; ++i)
                descriptions[static_cast<size_t>(i)]->LoadImage(
                    [callback, images, i, total](gamekit::ImageRef image, gamekit::ErrorRef imageError) {
                        // Unlike the user photos, a failed image queues nothing in its place, but
                        // it is still counted below so that the request can end.
                        if (imageError == nullptr && image != nullptr)
                            QueueStatic("SetAchievementDescriptionImage", {ImageFrom(image), i});
                        if (++*images == total)
                            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", callback);
                    });
        });
}

// Both paths finish the same call: an empty list when the service is missing or the load fails,
// otherwise the achievements, which also refill the cache.
void GameCenterLoadAchievements(ScriptingGCHandle callback)
{
    GameCenterScriptCall call;
    call.method = "AchievementCallbackWrapper";
    call.hasCallback = true;
    if (!IsGameCenterSupported())
    {
        call.arguments.push_back(std::vector<GcAchievementRecord>());
        AnswerCallNow(std::move(call), callback);
        return;
    }
    gamekit::Achievement::LoadAchievements(
        [call, callback](std::vector<gamekit::AchievementRef> achievements, gamekit::ErrorRef error) mutable {
            std::vector<GcAchievementRecord> records;
            if (error != nullptr)
                PrintConsole("Failed to load achievements %s\n", ErrorText(error).c_str());
            else
            {
                PlatformState& state = State();
                {
                    std::lock_guard<std::mutex> lock(state.cacheMutex);
                    RebuildCache(state, achievements);
                }
                for (size_t i = 0; i < achievements.size(); ++i)
                {
                    const gamekit::Achievement& achievement = *achievements[i];
                    PrintConsole("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier.c_str(),
                                 achievement.isCompleted() ? 1 : 0, DateText(achievement.lastReportedDate).c_str());
                    records.push_back(AchievementRecord(achievement));
                }
            }
            call.arguments.push_back(std::move(records));
            QueueCall(std::move(call), nullptr, &callback);
        });
}

// Compares new progress with the cached achievements, so the first report loads them from the
// service and sends its progress only when they arrive.
void GameCenterReportProgress(std::string identifier, double progress, ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        AnswerNow("ProgressCallbackWrapper", callback, true, 0);
        return;
    }
    auto done = [callback](int32_t result) { QueueGameCenterCallbackAndInt("ProgressCallbackWrapper", callback, result); };
    PlatformState& state = State();
    bool cached;
    {
        std::lock_guard<std::mutex> lock(state.cacheMutex);
        // The flag is copied out so the lock is free again before ReportProgressWithCache, which
        // takes the same non-recursive mutex.
        cached = state.cacheLoaded;
    }
    if (cached)
    {
        ReportProgressWithCache(identifier, progress, std::move(done));
        return;
    }
    gamekit::Achievement::LoadAchievements([identifier = std::move(identifier), progress, done = std::move(done)](
                                               std::vector<gamekit::AchievementRef> achievements, gamekit::ErrorRef error) {
        // The report fails without being sent, and the cache stays unloaded, so the next report
        // tries the load again.
        if (error != nullptr)
        {
            done(0);
            return;
        }
        {
            PlatformState& state = State();
            std::lock_guard<std::mutex> lock(state.cacheMutex);
            // Two early reports can each start a load. If the first has already raised an
            // achievement to 50, rebuilding from the second's older list with 20 would lose that,
            // so a loaded cache is kept.
            if (!state.cacheLoaded)
                RebuildCache(state, achievements);
        }
        ReportProgressWithCache(identifier, progress, done);
    });
}

// The result goes to a fixed script method and no callback handle is involved, so the missing
// service is answered directly with 0.
void GameCenterResetAllAchievements()
{
    if (!IsGameCenterSupported())
    {
        InvokeGameCenterResultNow({"TriggerResetAchievementCallback", false, true, false, nullptr, 0, nullptr});
        return;
    }
    gamekit::Achievement::ResetAchievements([](gamekit::ErrorRef error) {
        // Only a successful reset empties the cache; after a failure the cached progress still
        // stands.
        if (error == nullptr)
        {
            // The cached progress is gone with the reset: the next report loads it again.
            PlatformState& state = State();
            std::lock_guard<std::mutex> lock(state.cacheMutex);
            state.cacheLoaded = false;
            state.cache.clear();
        }
        QueueGameCenterInt("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

// Takes effect for achievements reported from now on, since each report copies the value when it
// is made.
void GameCenterShowDefaultAchievementBanner(bool show) { State().banner = show; }

bool GameCenterShowsDefaultAchievementBanner() { return State().banner; }

void GameCenterShowAchievementsUI()
{
    // There is no callback to answer, so without the service the request is simply ignored.
    if (!IsGameCenterSupported())
        return;
    auto view = std::make_shared<gamekit::GameCenterViewController>();
    view->viewState = gamekit::kViewStateAchievements;
    view->gameCenterDelegate = &ViewFinished;
    Present(std::move(view));
}

void GameCenterReportScore(int64_t value, std::string leaderboardID, ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        AnswerNow("ScoreCallbackWrapper", callback, true, 0);
        return;
    }
    auto score = std::make_shared<gamekit::Score>(std::move(leaderboardID));
    score->value = value;
    // One handler serves both reporting APIs. Only one branch runs, so moving it in each is fine.
    auto handler = [callback](gamekit::ErrorRef error) {
        QueueGameCenterCallbackAndInt("ScoreCallbackWrapper", callback, error == nullptr ? 1 : 0);
    };
    if (gamekit::RespondsTo("reportScores:withCompletionHandler:"))
        gamekit::Score::ReportScores({score}, std::move(handler));
    else
        score->Report(std::move(handler));
}

// Loads in plain mode: the callback receives a list of scores and no GcLeaderboard object takes
// part.
void GameCenterLoadScores(std::string leaderboardID, ScriptingGCHandle callback)
{
    if (!IsGameCenterSupported())
    {
        GameCenterScriptCall call;
        call.method = "ScoreLoaderCallbackWrapper";
        call.arguments.push_back(std::vector<GcScoreRecord>());
        AnswerCallNow(std::move(call), callback);
        return;
    }
    auto board = std::make_shared<gamekit::Leaderboard>();
    board->identifier = std::move(leaderboardID);
    board->timeScope = gamekit::kTimeScopeAllTime;
    // Ranks start at 1, so this range asks for the top entry alone.
    board->rangeLocation = 1;
    board->rangeLength = 1;
    LoadBoardScores(std::move(board), nullptr, callback);
}

void GameCenterShowLeaderboardUI()
{
    if (IsGameCenterSupported())
        ShowLeaderboard(nullptr, gamekit::kTimeScopeAllTime);
}

void GameCenterShowSpecificLeaderboardUI(std::string leaderboardID, int32_t timeScope)
{
    // Passing the parameter's address is enough because ShowLeaderboard copies the string into the
    // view before returning.
    if (IsGameCenterSupported())
        ShowLeaderboard(&leaderboardID, timeScope);
}

// Null when nothing is presented, and also when the presented view is of another type, such as a
// login view. Main thread, like the field it reads.
std::shared_ptr<gamekit::GameCenterViewController> GetPresentedGameCenterView()
{
    return std::dynamic_pointer_cast<gamekit::GameCenterViewController>(State().presented);
}

// Takes over the weak handle. The result must go back through GameCenterDisposeLeaderboard, which
// releases the handle and deletes with the same memory label.
GameCenterLeaderboard* GameCenterCreateLeaderboard(ScriptingGCHandle weakSelf)
{
    GameCenterLeaderboard* record = VEXRA_NEW(GameCenterLeaderboard, MemLabel::Network)();
    record->state = std::make_shared<LeaderboardState>();
    record->state->self = weakSelf;
    return record;
}

void GameCenterLeaderboardLoadScores(GameCenterLeaderboard* record, std::string leaderboardID, int32_t from,
                                     int32_t count, std::vector<std::string> userIDs, int32_t playerScope,
                                     int32_t timeScope, ScriptingGCHandle callback)
{
    if (record == nullptr || !IsGameCenterSupported())
    {
        AnswerNow("LeaderboardCallbackWrapper", callback, true, 0);
        return;
    }
    // The completions hold this state and not `record`, which may be disposed of while a load is
    // under way.
    std::shared_ptr<LeaderboardState> state = record->state;
    // Copied into the completion below when player ids have to be resolved first; whichever path
    // is taken, it runs once per load.
    auto configureAndLoad = [state, leaderboardID = std::move(leaderboardID), from, count, playerScope, timeScope,
                             callback](gamekit::LeaderboardRef board) {
        board->identifier = leaderboardID;
        board->timeScope = timeScope;
        board->playerScope = playerScope;
        board->rangeLocation = from;
        board->rangeLength = count;
        {
            // Stored before the load starts, so GameCenterLeaderboardLoading can see the new board
            // from the beginning.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->board = board;
        }
        LoadBoardScores(std::move(board), state, callback);
    };
    // Without ids the board covers the requested range. With ids they are resolved to players
    // first where the service allows it, and otherwise passed to the board as they are.
    if (userIDs.empty())
        configureAndLoad(std::make_shared<gamekit::Leaderboard>());
    else if (gamekit::HasClass("GKPlayer") && gamekit::RespondsTo("loadPlayersForIdentifiers:withCompletionHandler:"))
        gamekit::Player::LoadPlayersForIdentifiers(
            userIDs, [configureAndLoad](std::vector<gamekit::PlayerRef> players, gamekit::ErrorRef error) {
                if (error != nullptr)
                {
                    PrintConsole("Failed to init leaderboard with player ids %s\n", ErrorText(error).c_str());
                    // If the players cannot be resolved, a board without a player list is loaded
                    // instead, so the callback is still answered.
                    configureAndLoad(std::make_shared<gamekit::Leaderboard>());
                    return;
                }
                // Taken from the players the service returned, so ids it did not resolve are left
                // out.
                std::vector<std::string> ids;
                for (const gamekit::PlayerRef& player : players)
                    ids.push_back(player->playerID());
                configureAndLoad(std::make_shared<gamekit::Leaderboard>(std::move(ids)));
            });
    else
        configureAndLoad(std::make_shared<gamekit::Leaderboard>(std::move(userIDs)));
}

bool GameCenterLeaderboardLoading(GameCenterLeaderboard* record)
{
    if (record == nullptr)
        return false;
    // The reference is copied under the lock and asked outside it; the copy keeps the board alive
    // even if a new load replaces it meanwhile.
    gamekit::LeaderboardRef board;
    {
        std::lock_guard<std::mutex> lock(record->state->mutex);
        board = record->state->board;
    }
    return board != nullptr && board->isLoading();
}

// Accepts null. Releases the script handle and then the record; loads in progress keep the shared
// state until they finish.
void GameCenterDisposeLeaderboard(GameCenterLeaderboard* record)
{
    if (record == nullptr)
        return;
    if (record->state->self.kind != 0)
        ScriptingGCHandle::Release(record->state->self);
    VEXRA_DELETE(record, MemLabel::Network);
}
