/*
 * Answers advertisement calls from a script held in one process-wide state. Initialize finds the
 * script file, reads it and parses it over the script already there; IsReady and Show then work
 * from the result, with Show moving a cursor through the scripted entries. SetScript and Reset
 * replace the whole state, so they belong before Initialize: calling them later leaves the service
 * uninitialised again.
 */
#include "Kits/Ads/Advertisement.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ads
{
namespace
{
// Reset assigns a fresh value of this type, so a field added here needs a default that means
// "nothing has happened yet".
struct ServiceState
{
    Script script;
    // Index of the entry the next ready show takes; once it equals the size of script.shows,
    // afterShows answers instead.
    size_t nextShow = 0;
    bool initialised = false;
    std::string error;
    Counts counts;
};

ServiceState& State()
{
    static ServiceState state;
    return state;
}

// Files larger than this are no script.
constexpr std::streamoff kMaxScriptBytes = 64 * 1024;

bool ParseResult(const std::string& word, ShowResult& result)
{
    if (word == "finished")
        result = ShowResult::Finished;
    else if (word == "skipped")
        result = ShowResult::Skipped;
    else if (word == "failed")
        result = ShowResult::Failed;
    else
        return false;
    return true;
}

// The file's text; false when there is no readable file (nothing to read is no error).
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // True with error set means a file was found but refused, so the caller has to check error as
    // well. Returning false would make Initialize carry on with the script it already has. A file
    // of exactly 65536 bytes still passes.
    if (size > kMaxScriptBytes)
    {
        error = path + ": larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return true;
    }
    in.seekg(0, std::ios::beg);
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}
}  // namespace

std::string ScriptFilePath()
{
    if (const char* file = std::getenv("VEXRA_ADS_SCRIPT"); file != nullptr && *file != '\0')
        return file;
    const char* sandbox = std::getenv("VEXRA_SANDBOX_PATH");
    if (sandbox == nullptr || *sandbox == '\0')
        sandbox = std::getenv("HOME");
    if (sandbox == nullptr || *sandbox == '\0')
        return std::string();
    return std::string(sandbox) + "/Library/AdsService.txt";
}

bool ParseScript(const std::string& text, Script& script, std::string& error)
{
    // Work goes into a copy, so a bad line leaves the caller's script untouched. Starting from
    // that script keeps its placements when no ready line appears, and show lines are added after
    // the shows it already has.
    Script parsed = script;
    bool listedReady = false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // The word splitting below skips a carriage return anyway; removing it keeps it out of the
        // error text that quotes the whole line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string command;
        // Blank and comment lines are skipped after the line number was advanced, so errors give
        // the line as an editor shows it.
        if (!(words >> command) || command[0] == '#')
            continue;
        std::vector<std::string> arguments;
        for (std::string word; words >> word;)
            arguments.push_back(word);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (command == "ready" && arguments.size() == 1)
        {
            // Just the first ready line drops the inherited placements; later ones add to the
            // list.
            if (!listedReady)
                parsed.readyPlacements.clear();
            listedReady = true;
            parsed.readyPlacements.push_back(arguments[0]);
        }
        else if (command == "show" && arguments.size() == 1 && arguments[0] == "never")
        {
            // "never" has to stand alone: "show never finished" reaches the next branch and is
            // refused, because "never" is no result.
            parsed.shows.emplace_back();
        }
        else if (command == "show" && !arguments.empty())
        {
            std::vector<ShowResult> results(arguments.size());
            for (size_t i = 0; i < arguments.size(); ++i)
                if (!ParseResult(arguments[i], results[i]))
                {
                    error = where + "\"" + arguments[i] + "\" is no result (finished, skipped or failed)";
                    return false;
                }
            parsed.shows.push_back(results);
        }
        else if (command == "after" && arguments.size() == 1)
        {
            if (!ParseResult(arguments[0], parsed.afterShows))
            {
                error = where + "\"" + arguments[0] + "\" is no result (finished, skipped or failed)";
                return false;
            }
        }
        else
        {
            error = where + "\"" + line + "\" is no instruction (ready, show or after)";
            return false;
        }
    }
    script = parsed;
    return true;
}

void SetScript(const Script& script)
{
    // Reset comes first because it overwrites the script along with everything else.
    Reset();
    State().script = script;
}

void Reset() { State() = ServiceState(); }

void Initialize(const std::string& gameId)
{
    ServiceState& state = State();
    // A failed attempt leaves this flag false, so a later call reads the file again and is counted
    // again.
    if (state.initialised)
        return;
    ++state.counts.initialisations;
    state.counts.gameId = gameId;
    state.error.clear();
    std::string text;
    const std::string path = ScriptFilePath();
    if (!path.empty() && ReadScriptFile(path, text, state.error))
    {
        if (!state.error.empty())
            return;
        std::string why;
        if (!ParseScript(text, state.script, why))
        {
            state.error = path + ": " + why;
            return;
        }
        state.nextShow = 0;
    }
    state.initialised = true;
}

bool IsInitialized() { return State().initialised; }

const std::string& LastError() { return State().error; }

bool IsReady(const std::string& placementId)
{
    const ServiceState& state = State();
    const std::vector<std::string>& ready = state.script.readyPlacements;
    return state.initialised && std::find(ready.begin(), ready.end(), placementId) != ready.end();
}

void Show(const std::string& placementId, const ShowOptions& options)
{
    ServiceState& state = State();
    std::vector<ShowResult> results;
    if (!IsReady(placementId))
    {
        results.push_back(ShowResult::Failed);
    }
    else
    {
        ++state.counts.shows;
        state.counts.lastPlacement = placementId;
        // With two scripted entries the cursor goes 0, 1, 2; the third show finds 2 < 2 false and
        // gets afterShows.
        if (state.nextShow < state.script.shows.size())
            results = state.script.shows[state.nextShow++];
        else
            results.push_back(state.script.afterShows);
    }
    // The entry was copied and the cursor moved before the first callback, so a callback may
    // itself call Show or Reset without disturbing this loop.
    for (const ShowResult result : results)
        if (options.resultCallback)
            options.resultCallback(result);
}

const Counts& GetCounts() { return State().counts; }
}  // namespace ads
