#pragma once
// The ads service's stand-in: what the game's rewarded advertisements call (initialisation with a
// game id, readiness per placement, a show that answers finished, skipped or failed through the
// show options' result callback), answering from a script instead of a network service.
//
//     ads::Initialize("1740231");
//     if (ads::IsReady("rewardedVideo"))
//         ads::Show("rewardedVideo", ads::ShowOptions{[](ads::ShowResult result) { ... }});
//
// Contract:
// - Every call answers at once, on the caller's thread, before it returns; main thread only.
// - Initialize reads the script file (ScriptFilePath) when there is one: a file that does not
//   parse leaves the service uninitialised and keeps the reason (LastError); no file keeps the
//   script that was set (SetScript), or the default one. Initialising again does nothing.
// - A placement is ready when the service is initialised and the script lists it.
// - A show of a placement that is not ready answers Failed. Otherwise it takes the script's next
//   entry and answers each of its results in order (two results for one show are possible; an
//   empty entry never answers); once the entries are used up every show answers `afterShows`.
//
// The script file (text; "#" starts a comment line; one instruction a line):
//   ready <placement>                  the placement is ready (any number of lines)
//   show <result> [<result> ...]       the next show's results; "show never" answers nothing
//   after <result>                     what a show answers once the show lines are used up
// where <result> is finished, skipped or failed. A file with a "ready" line lists every ready
// placement itself; without one the script's placements stay.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ads
{
enum class ShowResult : int32_t
{
    Failed = 0,
    Skipped = 1,
    Finished = 2,
};

struct ShowOptions
{
    std::function<void(ShowResult)> resultCallback;
};

struct Script
{
    std::vector<std::string> readyPlacements = {"rewardedVideo"};
    std::vector<std::vector<ShowResult>> shows;
    ShowResult afterShows = ShowResult::Finished;
};

// The file Initialize reads: $VEXRA_ADS_SCRIPT when set, else the sandbox's
// "Library/AdsService.txt" ($VEXRA_SANDBOX_PATH, else $HOME), else none (empty).
std::string ScriptFilePath();
// Parses a script file's text; false with the reason ("line 3: ...") when it does not parse.
bool ParseScript(const std::string& text, Script& script, std::string& error);

// Replaces the script and forgets the service's state (not initialised, counts zero, no error).
void SetScript(const Script& script);
void Reset();

void Initialize(const std::string& gameId);
bool IsInitialized();
// Why the last initialisation failed (empty when it did not).
const std::string& LastError();
bool IsReady(const std::string& placementId);
void Show(const std::string& placementId, const ShowOptions& options);

// What the service was asked, for the tests.
struct Counts
{
    int initialisations = 0;
    int shows = 0;  // shows of a ready placement
    std::string gameId;
    std::string lastPlacement;
};
const Counts& GetCounts();
}  // namespace ads
