#pragma once
// The social gaming service's platform framework: a local service whose local player, players,
// friends, achievements and leaderboards come from one property list, "Service.plist", inside the
// framework's bundle folder. The framework is loaded at run time: a program asks for it by path and
// looks its classes up by name, so a program also runs where the framework is missing (every class
// is then absent).
//
//     if (gamekit::LoadFramework(bundlePath) && gamekit::HasClass("GKLocalPlayer"))
//         gamekit::LocalPlayer::Local()->SetAuthenticateHandler([](gamekit::ViewControllerRef view,
//                                                                  gamekit::ErrorRef error) { ... });
//
// Contract:
// - Completion handlers run on the service's own thread, one at a time, after the delay the
//   service file gives the selector ("Delays": selector -> milliseconds, "DefaultDelay"); a player's
//   "PhotoDelay" overrides the photo load's. A selector listed under "Failures" (selector -> text)
//   answers that error. A selector listed under "Unavailable" is one objects do not respond to
//   (`RespondsTo`), as on an older system; its older counterpart is then the one to call.
// - Calls may come from any thread; the service's data sit behind one lock that is never held
//   while a handler runs. Reports change the service's data for the running process only.
// - `UnloadFramework` stops the service thread and drops the handlers not yet run (shut-down,
//   tests); `WaitUntilIdle` returns once every scheduled handler has run (tests).
//
// The service file (a dictionary; every key optional):
//   "LocalPlayer": {"PlayerID", "Alias", "Underage" (bool), "Photo" (PNG data),
//                   "SignInView" (bool: authentication first shows the sign-in view)}
//   "Players":     [{"PlayerID", "Alias", "Friend" (bool), "Photo" (PNG data), "PhotoDelay"}]
//   "Achievements": [{"Identifier", "Title", "AchievedDescription", "UnachievedDescription",
//                     "Hidden" (bool), "MaximumPoints", "Image" (PNG data),
//                     "PercentComplete" (real), "LastReported" (seconds since 1970)}]
//   "Leaderboards": [{"Identifier", "Title", "Scores": [{"PlayerID", "Value", "Date"}]}]
//   "Delays", "DefaultDelay", "Failures", "Unavailable" as above.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gamekit
{
struct Error
{
    int32_t code = 0;
    std::string localizedDescription;
};
using ErrorRef = std::shared_ptr<const Error>;  // null: no error

// A platform image: its size in points and its PNG representation.
struct Image
{
    int32_t width = 0, height = 0;
    std::string png;
};
using ImageRef = std::shared_ptr<const Image>;
// The image of PNG bytes (its size from the header; 0 x 0 when the bytes are no PNG).
ImageRef MakeImageFromPNG(std::string png);

inline constexpr int32_t kPhotoSizeSmall = 0;
inline constexpr int32_t kPhotoSizeNormal = 1;

// --- Framework loading --------------------------------------------------------------------------
// Loads the framework bundle at `bundlePath` (a folder holding "Service.plist"); false when the
// folder is missing or its service file is damaged (reported through the diagnostics handler).
// Loading again after a success does nothing and answers true.
bool LoadFramework(const std::string& bundlePath);
bool IsFrameworkLoaded();
// The framework's classes by name ("GKLocalPlayer", "GKPlayer", "GKScore", ...): false for every
// name while the framework is not loaded.
bool HasClass(const char* name);
// Whether the service's objects respond to the selector ("setAuthenticateHandler:", ...).
bool RespondsTo(const char* selector);
void UnloadFramework();
void WaitUntilIdle();

// Where the service reports a damaged service file; standard error while none is set. Any thread.
using DiagnosticHandler = void (*)(const char* text);
void SetDiagnosticHandler(DiagnosticHandler handler);

// --- Players ------------------------------------------------------------------------------------
class Player;
using PlayerRef = std::shared_ptr<Player>;
using PlayersHandler = std::function<void(std::vector<PlayerRef> players, ErrorRef error)>;

class Player
{
public:
    Player(std::string playerID, std::string alias, bool isFriend) :
        m_PlayerID(std::move(playerID)), m_Alias(std::move(alias)), m_IsFriend(isFriend)
    {
    }
    virtual ~Player() = default;
    const std::string& playerID() const { return m_PlayerID; }
    const std::string& alias() const { return m_Alias; }
    // The older friend test ("isFriend"): whether the local player counts this player as a friend.
    bool isFriend() const { return m_IsFriend; }
    // "loadPhotoForSize:withCompletionHandler:": the photo, or an error for a player without one.
    void LoadPhotoForSize(int32_t size, std::function<void(ImageRef photo, ErrorRef error)> handler) const;

    // "loadPlayersForIdentifiers:withCompletionHandler:": the known players among the ids, in the
    // order asked (unknown ids are left out; none known is an error).
    static void LoadPlayersForIdentifiers(std::vector<std::string> identifiers, PlayersHandler handler);

private:
    std::string m_PlayerID, m_Alias;
    bool m_IsFriend;
};

// A view controller the service hands out (the sign-in view) or the program presents.
class ViewController
{
public:
    virtual ~ViewController() = default;
};
using ViewControllerRef = std::shared_ptr<ViewController>;

class LocalPlayer final : public Player
{
public:
    using Player::Player;
    static std::shared_ptr<LocalPlayer> Local();

    bool isAuthenticated() const;
    bool isUnderage() const;
    // "setAuthenticateHandler:": the handler runs once the service answered; with "SignInView" it
    // first gets the sign-in view, then, once the user signed in, runs again without one.
    void SetAuthenticateHandler(std::function<void(ViewControllerRef view, ErrorRef error)> handler);
    // "authenticateWithCompletionHandler:", the older form (the sign-in view is the service's own).
    void AuthenticateWithCompletionHandler(std::function<void(ErrorRef error)> handler);
    // "loadFriendPlayersWithCompletionHandler:" and the older "loadFriendsWithCompletionHandler:"
    // (identifiers only).
    void LoadFriendPlayers(PlayersHandler handler);
    void LoadFriends(std::function<void(std::vector<std::string> identifiers, ErrorRef error)> handler);
};

// --- Achievements -------------------------------------------------------------------------------
class Achievement;
using AchievementRef = std::shared_ptr<Achievement>;

// A snapshot of the player's progress on one achievement; reporting it stores its progress.
class Achievement
{
public:
    explicit Achievement(std::string identifier) : identifier(std::move(identifier)) {}
    std::string identifier;
    double percentComplete = 0;
    bool isHidden = false;
    double lastReportedDate = 0;  // seconds since 1970
    bool showsCompletionBanner = false;
    bool isCompleted() const { return percentComplete >= 100.0; }

    // "loadAchievementsWithCompletionHandler:": the achievements the player has progress on.
    static void LoadAchievements(std::function<void(std::vector<AchievementRef>, ErrorRef)> handler);
    // "reportAchievements:withCompletionHandler:" and the older "reportAchievementWithCompletionHandler:".
    static void ReportAchievements(std::vector<AchievementRef> achievements, std::function<void(ErrorRef)> handler);
    void Report(std::function<void(ErrorRef)> handler);
    // "resetAchievementsWithCompletionHandler:": clears the player's progress on every achievement.
    static void ResetAchievements(std::function<void(ErrorRef)> handler);
};

class AchievementDescription;
using AchievementDescriptionRef = std::shared_ptr<AchievementDescription>;

class AchievementDescription
{
public:
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool isHidden = false;
    int32_t maximumPoints = 0;

    // "loadAchievementDescriptionsWithCompletionHandler:".
    static void LoadAchievementDescriptions(
        std::function<void(std::vector<AchievementDescriptionRef>, ErrorRef)> handler);
    // "loadImageWithCompletionHandler:": an error for a description without an image.
    void LoadImage(std::function<void(ImageRef image, ErrorRef error)> handler) const;

    std::string imagePNG;  // what LoadImage answers with (PNG bytes; empty: no image)
};

// --- Scores and leaderboards --------------------------------------------------------------------
class Score;
using ScoreRef = std::shared_ptr<Score>;

class Score
{
public:
    Score() = default;
    // "initWithLeaderboardIdentifier:" and the older "initWithCategory:" (the same field).
    explicit Score(std::string leaderboardIdentifier) : leaderboardIdentifier(std::move(leaderboardIdentifier)) {}
    std::string leaderboardIdentifier;
    int64_t value = 0;
    double date = 0;  // seconds since 1970
    std::string formattedValue;
    PlayerRef player;
    int32_t rank = 0;
    const std::string& category() const { return leaderboardIdentifier; }

    // "reportScores:withCompletionHandler:" and the older "reportScoreWithCompletionHandler:": the
    // local player's score (a leaderboard keeps each player's best).
    static void ReportScores(std::vector<ScoreRef> scores, std::function<void(ErrorRef)> handler);
    void Report(std::function<void(ErrorRef)> handler);
};

inline constexpr int32_t kTimeScopeToday = 0;
inline constexpr int32_t kTimeScopeWeek = 1;
inline constexpr int32_t kTimeScopeAllTime = 2;
inline constexpr int32_t kPlayerScopeGlobal = 0;
inline constexpr int32_t kPlayerScopeFriendsOnly = 1;

class Leaderboard;
using LeaderboardRef = std::shared_ptr<Leaderboard>;

// Made with std::make_shared: a score load keeps the leaderboard alive until its handler ran.
class Leaderboard : public std::enable_shared_from_this<Leaderboard>
{
public:
    Leaderboard() = default;
    // "initWithPlayers:" and the older "initWithPlayerIDs:": scores of these players only.
    explicit Leaderboard(std::vector<std::string> playerIDs) : m_PlayerIDs(std::move(playerIDs)), m_Restricted(true) {}

    std::string identifier;  // "identifier", the older "category"
    int32_t timeScope = kTimeScopeAllTime;
    int32_t playerScope = kPlayerScopeGlobal;
    int32_t rangeLocation = 1, rangeLength = 25;  // 1-based ranks

    // Filled by a score load.
    std::string title;
    int32_t maxRange = 0;
    ScoreRef localPlayerScore;
    bool isLoading() const;

    // "loadScoresWithCompletionHandler:": the ranked scores in the range.
    void LoadScores(std::function<void(std::vector<ScoreRef>, ErrorRef)> handler);

private:
    std::vector<std::string> m_PlayerIDs;
    bool m_Restricted = false;
    int32_t m_Loading = 0;  // guarded by the service's lock
};

// --- Views --------------------------------------------------------------------------------------
inline constexpr int32_t kViewStateLeaderboards = 0;
inline constexpr int32_t kViewStateAchievements = 1;

// The service's own view of achievements and leaderboards; `Finish` is the user closing it, which
// tells the delegate ("gameCenterViewControllerDidFinish:").
class GameCenterViewController final : public ViewController
{
public:
    int32_t viewState = kViewStateLeaderboards;
    std::string leaderboardIdentifier;  // "leaderboardIdentifier", the older "leaderboardCategory"
    int32_t leaderboardTimeScope = kTimeScopeAllTime;
    std::function<void(GameCenterViewController*)> gameCenterDelegate;

    void Finish()
    {
        if (gameCenterDelegate)
            gameCenterDelegate(this);
    }
};
}  // namespace gamekit
