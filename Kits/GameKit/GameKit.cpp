/*
 * Plays the part of a Game Center service from a local property list: LoadFramework reads
 * Service.plist into one shared Service, and the player, achievement, score and leaderboard calls
 * answer from that data. A request does not call its handler directly; it queues a closure with a
 * delay in milliseconds, and one service thread runs the closures in order of due time. The
 * service mutex guards the data and the queue, and it is released while a client's handler runs,
 * so a handler may issue new requests. Failures listed in the file turn a request into an error.
 * UnloadFramework stops the thread, drops what is queued and empties the data.
 */
#include "Kits/GameKit/GameKit.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Kits/UIKit/PropertyList.h"

namespace gamekit
{
namespace
{
// HasClass answers from this list alone, so a class missing here is reported as absent even when
// the framework is loaded.
constexpr const char* kClassNames[] = {
    "GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
    "GKPlayer", "GKAchievementViewController", "GKGameCenterViewController", "GKLocalPlayer",
};

// Read and written without the service lock, so it belongs in place before another thread can load
// the framework.
constinit DiagnosticHandler s_Diagnostics = nullptr;

// LoadFramework calls this while it holds the service lock, so a diagnostic handler that calls
// back into this API would deadlock on the mutex.
void Report(const std::string& text)
{
    if (s_Diagnostics != nullptr)
        s_Diagnostics(text.c_str());
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

// Wall clock time in whole seconds. Scheduling uses the steady clock instead, so changing the
// system time moves report dates but not pending handlers.
double NowSeconds() { return static_cast<double>(std::time(nullptr)); }

// One player as read from the file, used both for the local player and for the entries of
// "Players". The objects given to clients are built from it by MakePlayer.
struct PlayerData
{
    std::string playerID, alias, photo;
    bool isFriend = false;
    // Milliseconds; a negative value means the player has no delay of its own and the selector's
    // delay applies.
    int64_t photoDelay = -1;
};

struct AchievementData
{
    // The same object is handed to clients by LoadAchievementDescriptions, so it is shared with
    // them rather than copied.
    AchievementDescriptionRef description;
    double percentComplete = 0;
    double lastReported = 0;
    // Tells an achievement with recorded progress, even 0 percent, from one without any. Only
    // reported ones are returned by LoadAchievements.
    bool reported = false;
};

// One entry of a leaderboard. The player is held by identifier only and looked up at query time;
// entries whose player is unknown are then left out.
struct ScoreData
{
    std::string playerID;
    int64_t value = 0;
    double date = 0;
};

struct LeaderboardData
{
    std::string identifier, title;
    // Kept in file order followed by added entries; ranking happens on a filtered copy in each
    // LoadScores call.
    std::vector<ScoreData> scores;
};

using Clock = std::chrono::steady_clock;
}  // namespace

// The service: its data and the thread its handlers run on, behind one lock.
struct Service
{
    // Not recursive: code that holds it must use ScheduleLocked, not Schedule, and must not call
    // public functions that lock it themselves. It also guards the m_Loading counter of each
    // Leaderboard.
    std::mutex mutex;
    bool loaded = false;
    PlayerData local;
    // The first two come from the file, the last two change at run time. signInShown is set when
    // the sign-in view is scheduled, not when it is delivered, so a second request made in between
    // does not schedule another view.
    bool underage = false, signInView = false, authenticated = false, signInShown = false;
    std::shared_ptr<LocalPlayer> localPlayer;
    std::vector<PlayerData> players;
    std::vector<AchievementData> achievements;
    std::vector<LeaderboardData> leaderboards;
    // Milliseconds by selector. The key "signIn" is also looked up here for the time between
    // showing the sign-in view and completing the sign-in.
    std::map<std::string, int64_t> delays;
    int64_t defaultDelay = 0;
    // Selector to error message. An entry makes every request that asks FailureOf for that
    // selector fail.
    std::map<std::string, std::string> failures;
    // Consulted by RespondsTo only; calling a listed method still works as usual.
    std::set<std::string> unavailable;

    // The service thread sleeps on wake, which signals new work or a stop. Callers of
    // WaitUntilIdle sleep on idle.
    std::condition_variable wake, idle;
    // Due time -> handler; handlers due at one time run in the order they were scheduled.
    std::multimap<Clock::time_point, std::function<void()>> pending;
    bool stopping = false;
    // Counts handlers taken from the queue but not finished. Without it the queue could look empty
    // while the last handler is still executing outside the lock.
    int32_t running = 0;
    std::thread thread;

    // The instance is created on first use, and the language makes that initialisation safe
    // against concurrent first calls.
    static Service& Get()
    {
        static Service s_Service;
        return s_Service;
    }

    // Caller holds the lock.
    int64_t DelayOf(const char* selector) const
    {
        // The selector must match the file's key exactly, colons included. With a default of 50
        // and an entry of 200 for one selector, that selector gets 200 and the others 50. An
        // explicit 0 also overrides the default.
        auto found = delays.find(selector);
        return found != delays.end() ? found->second : defaultDelay;
    }
    // Null means success. Caller holds the lock. Failures configured in the file carry code 1; the
    // codes from 2 up are made by the individual requests when data is missing.
    ErrorRef FailureOf(const char* selector) const
    {
        auto found = failures.find(selector);
        if (found == failures.end())
            return nullptr;
        return std::make_shared<const Error>(Error{1, found->second});
    }
    // Caller holds the lock, and the pointer is good only while it is held, since loading or
    // unloading replaces the records. The local player is checked first and so wins over an entry
    // in "Players" with the same identifier.
    const PlayerData* FindPlayer(const std::string& id) const
    {
        if (id == local.playerID)
            return &local;
        for (const PlayerData& player : players)
            if (player.playerID == id)
                return &player;
        return nullptr;
    }
    PlayerRef MakePlayer(const PlayerData& data) const
    {
        // Compares addresses, not identifiers, so the argument must be the service's own record as
        // returned by FindPlayer. A copy of the local record would yield a plain Player instead of
        // the shared LocalPlayer object.
        if (&data == &local)
            return localPlayer;
        return std::make_shared<Player>(data.playerID, data.alias, data.isFriend);
    }
    // Caller holds the lock. With duplicate identifiers the first board in the file is the one
    // found, for reporting as well as for loading.
    LeaderboardData* FindLeaderboard(const std::string& id)
    {
        for (LeaderboardData& board : leaderboards)
            if (board.identifier == id)
                return &board;
        return nullptr;
    }
    AchievementData* FindAchievement(const std::string& id)
    {
        for (AchievementData& achievement : achievements)
            if (achievement.description->identifier == id)
                return &achievement;
        return nullptr;
    }

    // Caller holds the lock. Runs `handler` on the service thread after `delay` milliseconds.
    void ScheduleLocked(int64_t delay, std::function<void()> handler)
    {
        // The thread starts with the first request, and again with the first request after Stop
        // has taken the old one away. The new thread cannot touch the queue before the caller
        // releases the lock.
        if (!thread.joinable())
        {
            stopping = false;
            thread = std::thread([this] { Run(); });
        }
        // A negative delay counts as 0, which makes the handler due at once but still runs it on
        // the service thread, never inside this call.
        pending.emplace(Clock::now() + std::chrono::milliseconds(std::max<int64_t>(delay, 0)), std::move(handler));
        // The thread may be sleeping until a later due time. Waking it makes it look at the front
        // of the queue again: with one handler due in 5000 ms and a new one in 100 ms, it now
        // waits for the 100 ms one.
        wake.notify_all();
    }
    // For callers that do not hold the lock; it takes the mutex itself.
    void Schedule(const char* selector, std::function<void()> handler)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ScheduleLocked(DelayOf(selector), std::move(handler));
    }

    // Body of the service thread. It holds the lock except while waiting and while a handler runs,
    // and goes back to the loop's start after every wake-up, because the queue, the stop flag or
    // the earliest due time may have changed meanwhile.
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping)
        {
            if (pending.empty())
            {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            auto first = pending.begin();
            if (first->first > Clock::now())
            {
                wake.wait_until(lock, first->first);
                continue;
            }
            // Taken out of the queue before the unlock, since other threads may change the queue
            // while the handler runs.
            std::function<void()> handler = std::move(first->second);
            pending.erase(first);
            ++running;
            lock.unlock();
            handler();
            // Destroys the captured state while the lock is free, as destructors of client objects
            // may call back into the service. It also comes before the decrement of running, so
            // once WaitUntilIdle returns the captures are gone too.
            handler = nullptr;
            lock.lock();
            --running;
        }
        idle.notify_all();
    }

    // Ends the thread and discards queued handlers without calling them; a handler already running
    // is finished first. The caller must not hold the lock, and must not be a handler, because the
    // thread cannot join itself.
    void Stop()
    {
        std::thread stopped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_all();
            // Moving the thread out under the lock lets the join happen without it, which the
            // thread needs in order to leave Run. It also makes thread non-joinable, which
            // releases callers of WaitUntilIdle.
            stopped = std::move(thread);
        }
        if (stopped.joinable())
            stopped.join();
        // Declared before the lock guard so that it is destroyed after the unlock: the captures of
        // the discarded handlers then die without the mutex held.
        std::multimap<Clock::time_point, std::function<void()>> dropped;
        std::lock_guard<std::mutex> lock(mutex);
        dropped.swap(pending);
        stopping = false;
    }
};

namespace
{
// A missing key and a value of another kind both read as empty, so a wrongly typed entry in the
// file is ignored rather than reported. The other readers below treat such values in the same way,
// with their own fallback.
std::string StringOf(const uikit::PropertyValue& dict, const char* key)
{
    const uikit::PropertyValue* value = dict.Find(key);
    return value != nullptr && value->GetKind() == uikit::PropertyValue::Kind::String ? value->GetString() : "";
}

std::string DataOf(const uikit::PropertyValue& dict, const char* key)
{
    const uikit::PropertyValue* value = dict.Find(key);
    return value != nullptr && value->GetKind() == uikit::PropertyValue::Kind::Data ? value->GetString() : "";
}

// Accepts an integer as well as a boolean, so both true and 1 switch a flag on.
bool BoolOf(const uikit::PropertyValue& dict, const char* key)
{
    const uikit::PropertyValue* value = dict.Find(key);
    return value != nullptr &&
           (value->GetKind() == uikit::PropertyValue::Kind::Boolean ||
            value->GetKind() == uikit::PropertyValue::Kind::Integer) &&
           value->GetInteger() != 0;
}

// Integers are accepted too, so a percentage written as 50 reads the same as 50.0.
double RealOf(const uikit::PropertyValue& dict, const char* key, double fallback)
{
    const uikit::PropertyValue* value = dict.Find(key);
    if (value == nullptr)
        return fallback;
    if (value->GetKind() == uikit::PropertyValue::Kind::Real || value->GetKind() == uikit::PropertyValue::Kind::Date)
        return value->GetReal();
    if (value->GetKind() == uikit::PropertyValue::Kind::Integer)
        return static_cast<double>(value->GetInteger());
    return fallback;
}

int64_t IntegerOf(const uikit::PropertyValue& dict, const char* key, int64_t fallback)
{
    const uikit::PropertyValue* value = dict.Find(key);
    return value != nullptr && value->GetKind() == uikit::PropertyValue::Kind::Integer ? value->GetInteger() : fallback;
}

const std::vector<uikit::PropertyValue>& ArrayOf(const uikit::PropertyValue& dict, const char* key)
{
    // The function returns a reference, so the empty result needs an object that outlives the
    // call. A found array belongs to dict and is valid only as long as dict is.
    static const std::vector<uikit::PropertyValue> s_None;
    const uikit::PropertyValue* value = dict.Find(key);
    return value != nullptr && value->GetKind() == uikit::PropertyValue::Kind::Array ? value->GetArray() : s_None;
}

PlayerData ReadPlayer(const uikit::PropertyValue& dict)
{
    PlayerData player;
    player.playerID = StringOf(dict, "PlayerID");
    player.alias = StringOf(dict, "Alias");
    player.photo = DataOf(dict, "Photo");
    player.isFriend = BoolOf(dict, "Friend");
    player.photoDelay = IntegerOf(dict, "PhotoDelay", -1);
    return player;
}

// Caller holds the lock; the service is empty.
void ReadService(Service& service, const uikit::PropertyValue& root)
{
    if (const uikit::PropertyValue* local = root.Find("LocalPlayer"))
    {
        service.local = ReadPlayer(*local);
        service.underage = BoolOf(*local, "Underage");
        service.signInView = BoolOf(*local, "SignInView");
    }
    for (const uikit::PropertyValue& entry : ArrayOf(root, "Players"))
        service.players.push_back(ReadPlayer(entry));
    for (const uikit::PropertyValue& entry : ArrayOf(root, "Achievements"))
    {
        auto description = std::make_shared<AchievementDescription>();
        description->identifier = StringOf(entry, "Identifier");
        description->title = StringOf(entry, "Title");
        description->achievedDescription = StringOf(entry, "AchievedDescription");
        description->unachievedDescription = StringOf(entry, "UnachievedDescription");
        description->isHidden = BoolOf(entry, "Hidden");
        description->maximumPoints = static_cast<int32_t>(IntegerOf(entry, "MaximumPoints", 0));
        description->imagePNG = DataOf(entry, "Image");
        AchievementData achievement;
        achievement.description = std::move(description);
        // Out of range values are pulled in: 130 becomes 100 and -5 becomes 0.
        achievement.percentComplete = std::clamp(RealOf(entry, "PercentComplete", 0), 0.0, 100.0);
        achievement.lastReported = RealOf(entry, "LastReported", 0);
        // The presence of the key decides, not its value: an entry with 0 percent counts as
        // reported, one without the key does not.
        achievement.reported = entry.Find("PercentComplete") != nullptr;
        service.achievements.push_back(std::move(achievement));
    }
    for (const uikit::PropertyValue& entry : ArrayOf(root, "Leaderboards"))
    {
        LeaderboardData board;
        board.identifier = StringOf(entry, "Identifier");
        board.title = StringOf(entry, "Title");
        for (const uikit::PropertyValue& score : ArrayOf(entry, "Scores"))
            board.scores.push_back({StringOf(score, "PlayerID"), IntegerOf(score, "Value", 0), RealOf(score, "Date", 0)});
        service.leaderboards.push_back(std::move(board));
    }
    if (const uikit::PropertyValue* delays = root.Find("Delays"))
        for (const auto& [selector, value] : delays->GetDictionary())
            if (value.GetKind() == uikit::PropertyValue::Kind::Integer)
                service.delays[selector] = value.GetInteger();
    service.defaultDelay = IntegerOf(root, "DefaultDelay", 0);
    if (const uikit::PropertyValue* failures = root.Find("Failures"))
        for (const auto& [selector, value] : failures->GetDictionary())
            service.failures[selector] = value.GetString();
    for (const uikit::PropertyValue& entry : ArrayOf(root, "Unavailable"))
        service.unavailable.insert(entry.GetString());
    // Built even when the file has no "LocalPlayer", in which case its identifier and alias are
    // empty.
    service.localPlayer = std::make_shared<LocalPlayer>(service.local.playerID, service.local.alias, false);
}

// The caller must make sure that at + 4 does not exceed the size. Bytes 00 00 01 40 give 1 * 256 +
// 64 = 320. The cast to uint8_t comes first because a plain char may be signed, and a byte such as
// 0x80 would otherwise spread its sign over the upper bits.
uint32_t ReadBigEndian32(const std::string& bytes, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}
}  // namespace

// Reads only the dimensions and decodes no pixels. Data that does not start like a PNG still gives
// a non-null image holding the bytes, with width and height left at their initial values.
ImageRef MakeImageFromPNG(std::string png)
{
    auto image = std::make_shared<Image>();
    // The signature, then the header chunk: length, "IHDR", width, height.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and 4 each for width
    // and height, so the reads at 16 and 20 stay inside the string.
    if (png.size() >= 24 && png.compare(0, 8, kSignature, 8) == 0 && png.compare(12, 4, "IHDR") == 0)
    {
        const uint32_t width = ReadBigEndian32(png, 16), height = ReadBigEndian32(png, 20);
        // Both must fit into int32_t, or neither is stored.
        if (width <= 0x7fffffffu && height <= 0x7fffffffu)
        {
            image->width = static_cast<int32_t>(width);
            image->height = static_cast<int32_t>(height);
        }
    }
    image->png = std::move(png);
    return image;
}

// Returns true without reading anything when already loaded, even for another path; call
// UnloadFramework first to switch. The path must name an existing directory. The lock is held
// throughout, so other calls wait until the file has been read.
bool LoadFramework(const std::string& bundlePath)
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    if (service.loaded)
        return true;
    struct stat info;
    if (bundlePath.empty() || stat(bundlePath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    uikit::PropertyValue root = uikit::PropertyValue::Dictionary();
    std::string error;
    bool missing = false;
    const std::string file = bundlePath + "/Service.plist";
    if (!uikit::ReadPropertyListFile(file, root, error, &missing))
    {
        // A bundle without the file is valid and gives a service with no data. Only a file that
        // exists but cannot be read makes loading fail.
        if (!missing)
        {
            Report("The social gaming service's file " + file + " cannot be read: " + error);
            return false;
        }
        root = uikit::PropertyValue::Dictionary();
    }
    if (root.GetKind() != uikit::PropertyValue::Kind::Dictionary)
    {
        Report("The social gaming service's file " + file + " holds no dictionary");
        return false;
    }
    // The file is read into a separate object whose members are then moved over one by one, since
    // a Service holds a mutex and a thread and cannot be assigned whole. The queue and thread of
    // the real service stay untouched, and fresh never starts a thread of its own.
    Service fresh;
    ReadService(fresh, root);
    service.local = std::move(fresh.local);
    service.underage = fresh.underage;
    service.signInView = fresh.signInView;
    service.authenticated = service.signInShown = false;
    service.localPlayer = std::move(fresh.localPlayer);
    service.players = std::move(fresh.players);
    service.achievements = std::move(fresh.achievements);
    service.leaderboards = std::move(fresh.leaderboards);
    service.delays = std::move(fresh.delays);
    service.defaultDelay = fresh.defaultDelay;
    service.failures = std::move(fresh.failures);
    service.unavailable = std::move(fresh.unavailable);
    service.loaded = true;
    return true;
}

bool IsFrameworkLoaded()
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.loaded;
}

bool HasClass(const char* name)
{
    if (!IsFrameworkLoaded() || name == nullptr)
        return false;
    // Compares the text through string_view; comparing two char pointers would only compare
    // addresses.
    for (const char* known : kClassNames)
        if (std::string_view(known) == name)
            return true;
    return false;
}

// Every selector not listed as unavailable counts as present, including names this code does not
// know. The selector must not be null, because it is turned into a std::string for the lookup.
bool RespondsTo(const char* selector)
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.loaded && service.unavailable.count(selector) == 0;
}

void UnloadFramework()
{
    Service& service = Service::Get();
    // Must come before the lock is taken: Stop locks the mutex itself and waits for a thread that
    // needs it too. For the same reason as Stop, this function cannot be called from a handler.
    service.Stop();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.loaded = false;
    service.local = PlayerData();
    service.localPlayer.reset();
    service.players.clear();
    service.achievements.clear();
    service.leaderboards.clear();
    service.delays.clear();
    service.failures.clear();
    service.unavailable.clear();
    service.defaultDelay = 0;
    service.underage = service.signInView = service.authenticated = service.signInShown = false;
}

// Blocks until the queue is empty and no handler is running, or no service thread exists. Handlers
// due later are waited for as well, and so are requests they issue in turn. Called from a handler
// it would never return, as that handler itself keeps running at 1.
void WaitUntilIdle()
{
    Service& service = Service::Get();
    std::unique_lock<std::mutex> lock(service.mutex);
    service.idle.wait(lock, [&] { return (service.pending.empty() && service.running == 0) || !service.thread.joinable(); });
}

void SetDiagnosticHandler(DiagnosticHandler handler) { s_Diagnostics = handler; }

// --- Players ------------------------------------------------------------------------------------
void Player::LoadPhotoForSize(int32_t, std::function<void(ImageRef, ErrorRef)> handler) const
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    const PlayerData* data = service.FindPlayer(m_PlayerID);
    // The player's own delay beats the selector's, and 0 counts as set: with a default of 500, a
    // player with a photoDelay of 0 gets the answer at once, one with -1 after 500 ms.
    int64_t delay = service.DelayOf("loadPhotoForSize:withCompletionHandler:");
    if (data != nullptr && data->photoDelay >= 0)
        delay = data->photoDelay;
    ErrorRef error = service.FailureOf("loadPhotoForSize:withCompletionHandler:");
    std::string photo = data != nullptr ? data->photo : std::string();
    // A configured failure takes precedence over the missing photo. An unknown player ends here
    // too, since its photo is empty.
    if (error == nullptr && photo.empty())
        error = std::make_shared<const Error>(Error{2, "The requested photo is not available."});
    // Result and error are fixed when the request is made, so the closure needs no lock. It is
    // mutable because it moves the photo out, which is fine as each queued closure runs once.
    service.ScheduleLocked(delay, [handler = std::move(handler), photo = std::move(photo), error]() mutable {
        handler(error != nullptr ? nullptr : MakeImageFromPNG(std::move(photo)), error);
    });
}

// Data and failure are looked up when the closure runs, not when the request is made. Players come
// back in the order asked for, and unknown identifiers are skipped. Error 3 appears only if none
// was found, which includes an empty request.
void Player::LoadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler)
{
    Service& service = Service::Get();
    service.Schedule("loadPlayersForIdentifiers:withCompletionHandler:",
                     [&service, identifiers = std::move(identifiers), handler = std::move(handler)] {
                         std::vector<PlayerRef> players;
                         ErrorRef error;
                         {
                             std::lock_guard<std::mutex> lock(service.mutex);
                             error = service.FailureOf("loadPlayersForIdentifiers:withCompletionHandler:");
                             if (error == nullptr)
                                 for (const std::string& id : identifiers)
                                     if (const PlayerData* data = service.FindPlayer(id))
                                         players.push_back(service.MakePlayer(*data));
                             if (error == nullptr && players.empty())
                                 error = std::make_shared<const Error>(Error{3, "The requested players were not found."});
                         }
                         // Called after the inner block has released the lock, so the client may
                         // call back into the service from here.
                         handler(error != nullptr ? std::vector<PlayerRef>() : std::move(players), error);
                     });
}

std::shared_ptr<LocalPlayer> LocalPlayer::Local()
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    // Before loading, callers get a player with an empty identifier. LoadFramework later installs
    // a new object, so a pointer obtained earlier does not turn into the loaded player; fetch it
    // again after loading.
    if (service.localPlayer == nullptr)
        service.localPlayer = std::make_shared<LocalPlayer>("", "", false);
    return service.localPlayer;
}

bool LocalPlayer::isAuthenticated() const
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.loaded && service.authenticated;
}

bool LocalPlayer::isUnderage() const
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.underage;
}

// The handler can be called twice: first with a view controller, then with a null one once the
// sign-in is done. With delays of 100 for this selector and 2000 for "signIn", these calls come
// after about 100 and 2100 ms. Without a sign-in view, or with a configured failure, there is only
// the second kind of call.
void LocalPlayer::SetAuthenticateHandler(std::function<void(ViewControllerRef, ErrorRef)> handler)
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    const int64_t delay = service.DelayOf("setAuthenticateHandler:");
    ErrorRef error = service.FailureOf("setAuthenticateHandler:");
    // Shared so that both closures call the same function object, and state it keeps from the
    // first call is there in the second.
    auto shared = std::make_shared<std::function<void(ViewControllerRef, ErrorRef)>>(std::move(handler));
    auto signIn = [&service, shared, error] {
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            if (error == nullptr)
                service.authenticated = true;
        }
        (*shared)(nullptr, error);
    };
    // A configured failure skips the view and is delivered straight away. The view appears at most
    // once per load, since signInShown is reset only by loading and unloading.
    if (error == nullptr && service.signInView && !service.authenticated && !service.signInShown)
    {
        // The sign-in view first; the user signs in after the "signIn" delay.
        service.signInShown = true;
        service.ScheduleLocked(delay, [&service, shared, signIn] {
            (*shared)(std::make_shared<ViewController>(), nullptr);
            // Taken only after the client's handler has returned, and the sign-in delay starts
            // counting from here.
            std::lock_guard<std::mutex> lock(service.mutex);
            service.ScheduleLocked(service.DelayOf("signIn"), signIn);
        });
        return;
    }
    service.ScheduleLocked(delay, signIn);
}

// Signs in directly, without the sign-in view, whatever the file says about it.
void LocalPlayer::AuthenticateWithCompletionHandler(std::function<void(ErrorRef)> handler)
{
    Service& service = Service::Get();
    service.Schedule("authenticateWithCompletionHandler:", [&service, handler = std::move(handler)] {
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("authenticateWithCompletionHandler:");
            if (error == nullptr)
                service.authenticated = true;
        }
        handler(error);
    });
}

// Having no friends is not an error: the handler then gets an empty list and a null error. The
// local player is not part of the list unless "Players" has an entry for it.
void LocalPlayer::LoadFriendPlayers(PlayersHandler handler)
{
    Service& service = Service::Get();
    service.Schedule("loadFriendPlayersWithCompletionHandler:", [&service, handler = std::move(handler)] {
        std::vector<PlayerRef> friends;
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("loadFriendPlayersWithCompletionHandler:");
            if (error == nullptr)
                for (const PlayerData& player : service.players)
                    if (player.isFriend)
                        friends.push_back(service.MakePlayer(player));
        }
        handler(std::move(friends), error);
    });
}

// Selects the same players as LoadFriendPlayers but returns identifiers only.
void LocalPlayer::LoadFriends(std::function<void(std::vector<std::string>, ErrorRef)> handler)
{
    Service& service = Service::Get();
    service.Schedule("loadFriendsWithCompletionHandler:", [&service, handler = std::move(handler)] {
        std::vector<std::string> ids;
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("loadFriendsWithCompletionHandler:");
            if (error == nullptr)
                for (const PlayerData& player : service.players)
                    if (player.isFriend)
                        ids.push_back(player.playerID);
        }
        handler(std::move(ids), error);
    });
}

// --- Achievements -------------------------------------------------------------------------------
void Achievement::LoadAchievements(std::function<void(std::vector<AchievementRef>, ErrorRef)> handler)
{
    Service& service = Service::Get();
    service.Schedule("loadAchievementsWithCompletionHandler:", [&service, handler = std::move(handler)] {
        std::vector<AchievementRef> achievements;
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("loadAchievementsWithCompletionHandler:");
            if (error == nullptr)
                for (const AchievementData& data : service.achievements)
                    if (data.reported)
                    {
                        // A fresh object for each request, so a client can change it without
                        // affecting the stored progress until it reports it.
                        auto achievement = std::make_shared<Achievement>(data.description->identifier);
                        achievement->percentComplete = data.percentComplete;
                        achievement->isHidden = data.description->isHidden;
                        achievement->lastReportedDate = data.lastReported;
                        achievements.push_back(std::move(achievement));
                    }
        }
        handler(std::move(achievements), error);
    });
}

namespace
{
// Shared by both ways of reporting. The list must hold no null entries, and selector must live
// until the closure has run, as only the pointer is captured; the callers pass string literals.
void ReportAchievementsAs(const char* selector, std::vector<AchievementRef> achievements, std::function<void(ErrorRef)> handler)
{
    Service& service = Service::Get();
    // The progress travels as it is when reported.
    std::vector<std::pair<std::string, double>> progress;
    // Copied now, so a client that changes an achievement after the call does not change what this
    // report stores.
    for (const AchievementRef& achievement : achievements)
        progress.emplace_back(achievement->identifier, achievement->percentComplete);
    service.Schedule(selector, [&service, selector, progress = std::move(progress), handler = std::move(handler)] {
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf(selector);
            // All identifiers are checked before anything is written, so a report with one unknown
            // achievement changes nothing. This check is also what makes the unchecked pointer
            // below valid.
            for (size_t i = 0; error == nullptr && i < progress.size(); ++i)
                if (service.FindAchievement(progress[i].first) == nullptr)
                    error = std::make_shared<const Error>(Error{4, "The requested achievement does not exist."});
            if (error == nullptr)
                for (const auto& [identifier, percent] : progress)
                {
                    AchievementData* data = service.FindAchievement(identifier);
                    // Overwrites the stored value even with a lower one: 80 followed by 30 leaves
                    // 30. If the same identifier occurs twice in a report, the later entry wins.
                    data->percentComplete = std::clamp(percent, 0.0, 100.0);
                    data->lastReported = NowSeconds();
                    data->reported = true;
                }
        }
        handler(error);
    });
}
}  // namespace

void Achievement::ReportAchievements(std::vector<AchievementRef> achievements, std::function<void(ErrorRef)> handler)
{
    ReportAchievementsAs("reportAchievements:withCompletionHandler:", std::move(achievements), std::move(handler));
}

void Achievement::Report(std::function<void(ErrorRef)> handler)
{
    // Reports through a copy of this object, so it need not be owned by a shared_ptr or outlive
    // the call.
    ReportAchievementsAs("reportAchievementWithCompletionHandler:",
                         {std::make_shared<Achievement>(*this)}, std::move(handler));
}

void Achievement::ResetAchievements(std::function<void(ErrorRef)> handler)
{
    Service& service = Service::Get();
    service.Schedule("resetAchievementsWithCompletionHandler:", [&service, handler = std::move(handler)] {
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("resetAchievementsWithCompletionHandler:");
            if (error == nullptr)
                for (AchievementData& data : service.achievements)
                {
                    data.percentComplete = 0;
                    // Hides the achievement from LoadAchievements until it is reported again; its
                    // old report date is then overwritten.
                    data.reported = false;
                }
        }
        handler(error);
    });
}

// Returns all achievements, hidden and unreported ones included; the client gets the service's own
// description objects.
void AchievementDescription::LoadAchievementDescriptions(
    std::function<void(std::vector<AchievementDescriptionRef>, ErrorRef)> handler)
{
    Service& service = Service::Get();
    service.Schedule("loadAchievementDescriptionsWithCompletionHandler:", [&service, handler = std::move(handler)] {
        std::vector<AchievementDescriptionRef> descriptions;
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf("loadAchievementDescriptionsWithCompletionHandler:");
            if (error == nullptr)
                for (const AchievementData& data : service.achievements)
                    descriptions.push_back(data.description);
        }
        handler(std::move(descriptions), error);
    });
}

// Uses the bytes held by this object and does not search the service, which supplies only the
// delay and the failure. The image is copied into the closure, so the description may go away
// before the handler runs.
void AchievementDescription::LoadImage(std::function<void(ImageRef, ErrorRef)> handler) const
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    ErrorRef error = service.FailureOf("loadImageWithCompletionHandler:");
    if (error == nullptr && imagePNG.empty())
        error = std::make_shared<const Error>(Error{5, "The requested image is not available."});
    service.ScheduleLocked(service.DelayOf("loadImageWithCompletionHandler:"),
                           [handler = std::move(handler), image = imagePNG, error]() mutable {
                               handler(error != nullptr ? nullptr : MakeImageFromPNG(std::move(image)), error);
                           });
}

// --- Scores and leaderboards --------------------------------------------------------------------
namespace
{
// Works like ReportAchievementsAs: values are copied at the call, all boards are checked first,
// and one unknown board rejects the whole report. The same conditions hold for null entries and
// the selector's lifetime.
void ReportScoresAs(const char* selector, std::vector<ScoreRef> scores, std::function<void(ErrorRef)> handler)
{
    Service& service = Service::Get();
    std::vector<std::pair<std::string, int64_t>> reports;
    for (const ScoreRef& score : scores)
        reports.emplace_back(score->leaderboardIdentifier, score->value);
    service.Schedule(selector, [&service, selector, reports = std::move(reports), handler = std::move(handler)] {
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            error = service.FailureOf(selector);
            for (size_t i = 0; error == nullptr && i < reports.size(); ++i)
                if (service.FindLeaderboard(reports[i].first) == nullptr)
                    error = std::make_shared<const Error>(Error{6, "The requested leaderboard does not exist."});
            if (error == nullptr)
                for (const auto& [identifier, value] : reports)
                {
                    LeaderboardData* board = service.FindLeaderboard(identifier);
                    auto mine = std::find_if(board->scores.begin(), board->scores.end(), [&](const ScoreData& score) {
                        return score.playerID == service.local.playerID;
                    });
                    // Adds an entry for the local player, or replaces it only when the new value
                    // is higher. With 500 stored, 400 and 500 change nothing and keep the old
                    // date, while 600 replaces both value and date.
                    if (mine == board->scores.end())
                        board->scores.push_back({service.local.playerID, value, NowSeconds()});
                    else if (mine->value < value)
                        *mine = {service.local.playerID, value, NowSeconds()};
                }
        }
        handler(error);
    });
}
}  // namespace

void Score::ReportScores(std::vector<ScoreRef> scores, std::function<void(ErrorRef)> handler)
{
    ReportScoresAs("reportScores:withCompletionHandler:", std::move(scores), std::move(handler));
}

void Score::Report(std::function<void(ErrorRef)> handler)
{
    ReportScoresAs("reportScoreWithCompletionHandler:", {std::make_shared<Score>(*this)}, std::move(handler));
}

// Takes the service lock because the service thread lowers the counter.
bool Leaderboard::isLoading() const
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    return m_Loading > 0;
}

// The object must be owned by a shared_ptr, since shared_from_this keeps it alive until the
// closure has run. Identifier, scopes and range are read at that later time, so changes made while
// loading affect the result.
void Leaderboard::LoadScores(std::function<void(std::vector<ScoreRef>, ErrorRef)> handler)
{
    Service& service = Service::Get();
    std::lock_guard<std::mutex> lock(service.mutex);
    // A counter rather than a flag, so that isLoading stays true until the last of several
    // overlapping loads is done.
    ++m_Loading;
    service.ScheduleLocked(service.DelayOf("loadScoresWithCompletionHandler:"), [&service, self = shared_from_this(),
                                                                               handler = std::move(handler)] {
        Leaderboard& query = *self;
        std::vector<ScoreRef> scores;
        ErrorRef error;
        {
            std::lock_guard<std::mutex> lock(service.mutex);
            // Lowered before the handler is called, so isLoading is already false inside it if no
            // other load is under way.
            --query.m_Loading;
            error = service.FailureOf("loadScoresWithCompletionHandler:");
            const LeaderboardData* board = error == nullptr ? service.FindLeaderboard(query.identifier) : nullptr;
            if (error == nullptr && board == nullptr)
                error = std::make_shared<const Error>(Error{6, "The requested leaderboard does not exist."});
            if (error == nullptr)
            {
                const double now = NowSeconds();
                // Today means the last 86400 seconds, not the calendar day, and a week is seven
                // times that. Other scopes use a bound so low that every realistic date passes.
                const double since = query.timeScope == kTimeScopeToday  ? now - 86400.0
                                     : query.timeScope == kTimeScopeWeek ? now - 7 * 86400.0
                                                                   : -1e300;
                std::vector<ScoreData> kept;
                for (const ScoreData& score : board->scores)
                {
                    const PlayerData* player = service.FindPlayer(score.playerID);
                    if (player == nullptr || score.date < since)
                        continue;
                    // m_Restricted is tested separately, so a restricted query with an empty list
                    // keeps nothing instead of everything.
                    if (query.m_Restricted && std::find(query.m_PlayerIDs.begin(), query.m_PlayerIDs.end(), score.playerID) == query.m_PlayerIDs.end())
                        continue;
                    // The local player always stays in a friends-only list. The comparison by
                    // address works because FindPlayer returns the service's own record.
                    if (query.playerScope == kPlayerScopeFriendsOnly && player != &service.local && !player->isFriend)
                        continue;
                    kept.push_back(score);
                }
                // Higher values come first, and of equal values the earlier date. Entries equal in
                // both keep their order on the board.
                std::stable_sort(kept.begin(), kept.end(), [](const ScoreData& a, const ScoreData& b) {
                    return a.value != b.value ? a.value > b.value : a.date < b.date;
                });
                query.title = board->title;
                // Counts the entries left after filtering but before the range is cut out, so a
                // client can tell how far it can page. After an error, title, maxRange and
                // localPlayerScore keep their previous values.
                query.maxRange = static_cast<int32_t>(kept.size());
                query.localPlayerScore.reset();
                for (size_t i = 0; i < kept.size(); ++i)
                {
                    auto score = std::make_shared<Score>(query.identifier);
                    score->value = kept[i].value;
                    score->date = kept[i].date;
                    score->formattedValue = std::to_string(kept[i].value);
                    // FindPlayer cannot return null here: the filter above dropped entries without
                    // a known player, and the lock has been held since.
                    score->player = service.MakePlayer(*service.FindPlayer(kept[i].playerID));
                    // Ranks follow the position in the filtered list, so they depend on the
                    // scopes, and equal values get different ranks. Values 300, 500 and 500 give
                    // ranks 3, 1 and 2 if the second entry has the earlier date.
                    score->rank = static_cast<int32_t>(i + 1);
                    // Set even when the local player lies outside the requested range, and done
                    // before score is moved into the result below.
                    if (kept[i].playerID == service.local.playerID)
                        query.localPlayerScore = score;
                    const int64_t rank = static_cast<int64_t>(i) + 1;
                    // The range counts from 1: location 11 and length 10 select ranks 11 to 20.
                    // The sum is formed in 64 bits so that a large location plus length cannot
                    // overflow.
                    if (rank >= query.rangeLocation && rank < static_cast<int64_t>(query.rangeLocation) + query.rangeLength)
                        scores.push_back(std::move(score));
                }
            }
        }
        handler(std::move(scores), error);
    });
}
}  // namespace gamekit
