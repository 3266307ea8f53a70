#pragma once
// The loopback game server's answers from text: a scenario names, per request code, the fixture
// file whose values make that code's answer payload; a fixture holds one value per line.
//
//     # scenario.txt: code and fixture file (relative to the scenario's folder)
//     1204 answer-1204.txt
//     fault 1105 result 10003   scripted faults: that code answered with the result code,
//     fault 1302 drop           or never answered
//     account 101 account-101.json   the account server's JSON answer (data object) of 101 or 102
//     text version version.json      a text download's body by key (letters, digits, "_.-")
//     fault account 101 result 10003 an account request answered with a result code
//     fault text terms status 404    a text answered with an HTTP status (400 to 599)
//     fault text terms stall         a text whose download never ends
//     content notices/a.json a.json  a content file's body by path (segments of letters, digits,
//                                    "_.-", none of them "." or "..", joined by '/')
//     push 5001 5002 line.txt        after each answer of 5001, a frame of 5002 the server pushes
//                                    (sequence 0) with the fixture's first answer
//     web api echo.json [gzip N]     the game's requests over HTTP to "/web/api" (a content path):
//                                    the file is the whole answer body, gzip-wrapped N times (1 to
//                                    64); its "{request.KEY}" marks become the request's fields
//     signing VALUE                  the value the web requests' signatures are checked with
//     fault web api status 500       a web answer's HTTP status (400 to 599)
//     fault web stall stall          a web answer that never finishes (one byte, then nothing)
//     fault web bomb bomb            a web answer of 64 MiB of spaces, gzip-wrapped once
//
//     # answer-1204.txt
//     long 7                 int, long, float, text (the rest of the line; "text" alone is empty)
//     int 1                  a list count is an int like any other
//     part                   a length-prefixed element, closed by "end"
//       long 9000000000000001
//     end
//     cut 3                  the payload so far loses its last 3 bytes (a truncated answer)
//     next                   the answer ends; the lines after make the code's next answer
//
// A fixture with "next" lines answers the code's requests in order, its last answer repeating for
// every later request (an action answered one way the first time, another the second). Blank
// lines and lines starting with '#' are skipped. A line that is none of these, a number that does
// not parse or does not fit, an unclosed part (also before "next"), a "cut" longer than its answer
// or a "next" with no answer after it is an error naming the file and the line.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/Tests/ServerReplyWriter.h"

namespace GameTests
{
struct FixtureResult
{
    bool ok = false;
    std::string error;    // "file:line: why"
    std::string payload;  // the (first) answer's payload bytes
    std::vector<std::string> answers;  // every answer's payload, in the order they are served
};

namespace FixtureText
{
inline bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

inline bool ParseInteger(const std::string& text, int64_t low, int64_t high, int64_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != 0 || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

inline std::string Trim(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace FixtureText

// The payload of a fixture text (name: for the errors).
inline FixtureResult ParseAnswerFixture(const std::string& text, const std::string& name)
{
    FixtureResult result;
    ReplyWriter writer;
    int64_t cut = 0;
    int32_t open = 0;
    std::istringstream lines(text);
    std::string raw;
    int32_t number = 0;
    int32_t nextLine = 0;  // the last "next" with no value after it yet
    auto fail = [&](const std::string& why) {
        result.error = name + ":" + std::to_string(number) + ": " + why;
        return result;
    };
    // The answer so far ends (false: its cut removes more than it holds).
    auto finish = [&]() {
        std::string payload = writer.Get();
        if (static_cast<size_t>(cut) > payload.size())
            return false;
        payload.resize(payload.size() - static_cast<size_t>(cut));
        result.answers.push_back(std::move(payload));
        writer = ReplyWriter();
        cut = 0;
        return true;
    };
    while (std::getline(lines, raw))
    {
        ++number;
        const std::string line = FixtureText::Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find_first_of(" \t");
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : FixtureText::Trim(line.substr(space));
        int64_t value = 0;
        if (word == "next")
        {
            if (!rest.empty())
                return fail("'next' takes no value");
            if (open != 0)
                return fail("'next' inside a part");
            if (!finish())
                return fail("'cut' removes more than the answer holds");
            nextLine = number;
            continue;
        }
        nextLine = 0;
        if (word == "int")
        {
            if (!FixtureText::ParseInteger(rest, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value))
                return fail("not a 32-bit integer: '" + rest + "'");
            writer.Int32(static_cast<int32_t>(value));
        }
        else if (word == "long")
        {
            if (!FixtureText::ParseInteger(rest, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value))
                return fail("not a 64-bit integer: '" + rest + "'");
            writer.Int64(value);
        }
        else if (word == "float")
        {
            char* end = nullptr;
            const float parsed = std::strtof(rest.c_str(), &end);
            if (rest.empty() || *end != 0)
                return fail("not a number: '" + rest + "'");
            writer.Single(parsed);
        }
        else if (word == "text")
            writer.Text(rest);
        else if (word == "part")
        {
            writer.BeginPart();
            ++open;
        }
        else if (word == "end")
        {
            if (open == 0)
                return fail("'end' without a part");
            writer.EndPart();
            --open;
        }
        else if (word == "cut")
        {
            if (!FixtureText::ParseInteger(rest, 0, std::numeric_limits<int32_t>::max(), value))
                return fail("not a byte count: '" + rest + "'");
            cut += value;
        }
        else
            return fail("unknown value kind '" + word + "'");
    }
    if (open != 0)
        return fail("a part is not closed");
    if (nextLine != 0)
    {
        number = nextLine;
        return fail("'next' with no answer after it");
    }
    if (!finish())
        return fail("'cut' removes more than the answer holds");
    result.payload = result.answers.front();
    result.ok = true;
    return result;
}

inline FixtureResult LoadAnswerFixture(const std::string& path)
{
    std::string text;
    if (!FixtureText::ReadFile(path, text))
    {
        FixtureResult result;
        result.error = path + ": cannot be read";
        return result;
    }
    return ParseAnswerFixture(text, path);
}

struct Scenario
{
    bool ok = false;
    std::string error;
    std::map<int32_t, std::vector<std::string>> answers;  // request code: its answers' payloads in order
    std::map<int32_t, int32_t> results;       // request code: scripted result code
    std::vector<int32_t> dropped;             // request codes never answered
    std::map<int32_t, int32_t> delays;        // request code: milliseconds before its answer
    int32_t dropAllAfter = 0;                 // after this code's answer every answer is dropped
    std::map<int32_t, std::pair<int32_t, std::string>> pushes;  // request code: the frame pushed after its answer
    // The account server's side (LoopbackAccountServer.h).
    std::map<int32_t, std::string> accountAnswers;  // 101 or 102: the answer's JSON data object
    std::map<int32_t, int32_t> accountResults;      // 101 or 102: scripted result code
    std::map<std::string, std::string> texts;       // text key: the download's body
    std::map<std::string, int32_t> textStatus;      // text key: scripted HTTP status (400-599)
    std::vector<std::string> stalledTexts;          // text keys whose download never ends
    std::map<std::string, std::string> contents;    // content path: the file's body
    // The game's requests over HTTP (LoopbackAccountServer.h's "/web/PATH").
    struct WebAnswer
    {
        std::string body;        // the whole answer body, its "{request.KEY}" marks unreplaced
        int32_t gzipLayers = 0;  // gzip wrappers around the body (Content-Encoding: gzip when any)
        int32_t status = 200;
        bool stall = false;      // one byte of the body, then nothing
        bool bomb = false;       // 64 MiB of spaces, gzip-wrapped once, in place of the body
    };
    std::map<std::string, WebAnswer> webAnswers;  // web path: its answer
    std::string signingValue;                     // empty: the web requests' signatures go unchecked
};

// A content path as the scenario and the server take it: segments of letters, digits, '_', '.'
// and '-' joined by single '/', none of them "." or "..", 200 characters at most.
inline bool IsContentPath(const std::string& path)
{
    if (path.empty() || path.size() > 200)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (const char c : segment)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-')
                return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// The longest scripted delay of one answer.
inline constexpr int64_t kMaxDelayMs = 60000;

// Every "code fixture" line of a scenario, each fixture loaded with its answers (a later line for a
// code wins).
inline Scenario LoadScenario(const std::string& path)
{
    Scenario scenario;
    std::string text;
    if (!FixtureText::ReadFile(path, text))
    {
        scenario.error = path + ": cannot be read";
        return scenario;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::istringstream lines(text);
    std::string raw;
    int32_t number = 0;
    while (std::getline(lines, raw))
    {
        ++number;
        const std::string line = FixtureText::Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find_first_of(" \t");
        int64_t code = 0;
        const std::string word = line.substr(0, space);
        std::istringstream words(space == std::string::npos ? "" : line.substr(space));
        std::string first, second, third, fourth;
        words >> first >> second >> third >> fourth;
        const auto fail = [&](const std::string& why) {
            scenario.error = path + ":" + std::to_string(number) + ": " + why;
            return scenario;
        };
        const auto isKey = [](const std::string& key) {
            if (key.empty() || key.size() > 64)
                return false;
            for (const char c : key)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-')
                    return false;
            return true;
        };
        if (word == "content")
        {
            std::string body;
            if (!IsContentPath(first) || second.empty() || !third.empty())
                return fail("expected 'content PATH FILE' (PATH: segments of letters, digits and \"_.-\" joined by '/')");
            if (!FixtureText::ReadFile(second[0] == '/' ? second : folder + second, body))
                return fail(second + " cannot be read");
            scenario.contents[first] = body;
            continue;
        }
        if (word == "signing")
        {
            if (first.empty() || !second.empty())
                return fail("expected 'signing VALUE' (one word)");
            scenario.signingValue = first;
            continue;
        }
        if (word == "web")
        {
            int64_t layers = 0;
            const bool gzipOk = third.empty() || (third == "gzip" && FixtureText::ParseInteger(fourth, 1, 64, layers));
            std::string rest;
            words >> rest;
            if (!IsContentPath(first) || second.empty() || !gzipOk || !rest.empty())
                return fail("expected 'web PATH FILE [gzip 1-64]' (PATH: segments of letters, digits and \"_.-\" joined by '/')");
            Scenario::WebAnswer& answer = scenario.webAnswers[first];
            if (!FixtureText::ReadFile(second[0] == '/' ? second : folder + second, answer.body))
                return fail(second + " cannot be read");
            answer.gzipLayers = static_cast<int32_t>(layers);
            continue;
        }
        if (word == "fault" && first == "web")
        {
            int64_t value = 0;
            std::string rest;
            words >> rest;
            const bool pathOk = IsContentPath(second) && rest.empty();
            Scenario::WebAnswer& answer = scenario.webAnswers[second];
            if (pathOk && third == "status" && FixtureText::ParseInteger(fourth, 400, 599, value))
                answer.status = static_cast<int32_t>(value);
            else if (pathOk && third == "stall" && fourth.empty())
                answer.stall = true;
            else if (pathOk && third == "bomb" && fourth.empty())
                answer.bomb = true;
            else
                return fail("expected 'fault web PATH status 400-599', 'fault web PATH stall' or 'fault web PATH bomb'");
            continue;
        }
        if (word == "account" || word == "text")
        {
            std::string body;
            const std::string file = second;
            const bool keyOk = word == "text" ? isKey(first)
                                              : FixtureText::ParseInteger(first, 101, 102, code);
            if (!keyOk || file.empty() || !third.empty())
                return fail("expected 'account 101|102 FILE' or 'text KEY FILE'");
            if (!FixtureText::ReadFile(file[0] == '/' ? file : folder + file, body))
                return fail(file + " cannot be read");
            if (word == "account")
            {
                const std::string trimmed = FixtureText::Trim(body);
                if (trimmed.empty() || trimmed.front() != '{' || trimmed.back() != '}')
                    return fail(file + " is not a JSON object");
                scenario.accountAnswers[static_cast<int32_t>(code)] = trimmed;
            }
            else
                scenario.texts[first] = body;
            continue;
        }
        if (word == "fault" && (first == "account" || first == "text"))
        {
            int64_t value = 0;
            if (first == "account" && FixtureText::ParseInteger(second, 101, 102, code) && third == "result" &&
                FixtureText::ParseInteger(fourth, 1, std::numeric_limits<int32_t>::max(), value))
                scenario.accountResults[static_cast<int32_t>(code)] = static_cast<int32_t>(value);
            else if (first == "text" && isKey(second) && third == "status" && FixtureText::ParseInteger(fourth, 400, 599, value))
                scenario.textStatus[second] = static_cast<int32_t>(value);
            else if (first == "text" && isKey(second) && third == "stall" && fourth.empty())
                scenario.stalledTexts.push_back(second);
            else
                return fail("expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'");
            continue;
        }
        if (word == "push")
        {
            int64_t pushed = 0;
            if (!FixtureText::ParseInteger(first, 1, std::numeric_limits<int32_t>::max(), code) ||
                !FixtureText::ParseInteger(second, 1, std::numeric_limits<int32_t>::max(), pushed) || third.empty() ||
                !fourth.empty())
                return fail("expected 'push CODE PUSHED_CODE FILE'");
            FixtureResult answer = LoadAnswerFixture(third[0] == '/' ? third : folder + third);
            if (!answer.ok)
            {
                scenario.error = answer.error;
                return scenario;
            }
            scenario.pushes[static_cast<int32_t>(code)] = {static_cast<int32_t>(pushed), answer.payload};
            continue;
        }
        if (word == "fault" && first == "after")
        {
            if (!FixtureText::ParseInteger(second, 1, std::numeric_limits<int32_t>::max(), code) || third != "drop" ||
                !fourth.empty())
                return fail("expected 'fault after CODE drop'");
            scenario.dropAllAfter = static_cast<int32_t>(code);
            continue;
        }
        if (word == "fault")
        {
            const std::string& codeText = first;
            const std::string& kind = second;
            const std::string valueText = fourth.empty() ? third : std::string("?");
            int64_t value = 0;
            const bool codeOk = FixtureText::ParseInteger(codeText, 1, std::numeric_limits<int32_t>::max(), code);
            if (codeOk && kind == "drop" && valueText.empty())
                scenario.dropped.push_back(static_cast<int32_t>(code));
            else if (codeOk && kind == "result" &&
                     FixtureText::ParseInteger(valueText, 1, std::numeric_limits<int32_t>::max(), value))
                scenario.results[static_cast<int32_t>(code)] = static_cast<int32_t>(value);
            else if (codeOk && kind == "delay" && FixtureText::ParseInteger(valueText, 1, kMaxDelayMs, value))
                scenario.delays[static_cast<int32_t>(code)] = static_cast<int32_t>(value);
            else
            {
                scenario.error = path + ":" + std::to_string(number) + ": expected 'fault CODE drop', 'fault CODE result N' or 'fault CODE delay MS' (1 to " +
                             std::to_string(kMaxDelayMs) + ")";
                return scenario;
            }
            continue;
        }
        const std::string file = space == std::string::npos ? "" : FixtureText::Trim(line.substr(space));
        if (!FixtureText::ParseInteger(line.substr(0, space), 1, std::numeric_limits<int32_t>::max(), code) ||
            file.empty())
        {
            scenario.error = path + ":" + std::to_string(number) + ": expected a request code and a fixture file";
            return scenario;
        }
        FixtureResult answer = LoadAnswerFixture(file[0] == '/' ? file : folder + file);
        if (!answer.ok)
        {
            scenario.error = answer.error;
            return scenario;
        }
        scenario.answers[static_cast<int32_t>(code)] = std::move(answer.answers);
    }
    scenario.ok = true;
    return scenario;
}
}  // namespace GameTests
