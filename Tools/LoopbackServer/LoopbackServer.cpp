// vexra-loopback-server: the tests' loopback game server as a program, for scripted runs of the
// player. It listens on 127.0.0.1 (an ephemeral port, printed as "listening on 127.0.0.1:PORT"),
// answers each request code from the scenario's fixture file (codes it does not name get an empty
// answer) and prints one line per request it reads ("request CODE rid=N"), so a scenario's golden
// text can check the traffic. Beside it the account server speaks HTTP on a port of its own
// (printed as "account server on http://127.0.0.1:PORT/account"): the scenario's account answers
// (101, 102) and text downloads, one line per request ("request account 101", "request text KEY"),
// and the content server on the same port (printed as "content server on
// http://127.0.0.1:PORT/content"): the scenario's content files by path ("request content PATH"),
// and the game's requests over HTTP, "/web/PATH", their signatures checked with the scenario's
// signing value ("request web PATH POST", " bad signature" added to a wrong one, then one
// "body web PATH KEY=VALUE" line per field).
//
//     vexra-loopback-server --scenario Game/Server/Tests/Fixtures/exchanges.scenario [--requests N]
//
// --requests N ends the run after N requests, once their answers have gone out (a game request
// after the N-th is neither answered nor printed: its connection is closed); otherwise it runs
// until SIGINT or SIGTERM. With --hold it keeps running (and answering) past the N-th request until
// SIGINT or SIGTERM, so that the player never sees its connection closed: a run whose later frames
// would show the game's notice of a lost connection, at a frame that follows how soon the player
// reads the close, holds. Any host other than the loopback address is refused: this server is
// never reachable from outside.
//
// The developer commands (the user action 1400 of command 9999, which grants rewards, and the
// text commands, 5001 of kind 100) are answered only with --development; otherwise each is
// answered with result code 10403 and no payload, and the program prints "refused CODE rid=N".
//
// --hostile KIND makes it a hostile server for the connection's first answers (the first
// --hostile-count N of them, 1 when absent, every one with "all"); the later ones are the
// scenario's. KIND is one of:
//   truncated    the session answer (1001) loses the second half of its payload
//   wrong-types  the account server's login answer (101) has every value of the other JSON type
//                (texts become numbers, numbers texts)
//   missing-ids  the session answer's user id (its leading value) is 0
//   bad-address  the login answer names the game server as 127.0.0.1:-1
//   drip         the session answer is written a byte at a time, a millisecond apart
//   reset        the session request is answered by a reset connection
// and the program prints "hostile KIND" once it applies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackAccountServer.h"
#include "Game/Server/Tests/LoopbackGameServer.h"

namespace
{
volatile std::sig_atomic_t gStop = 0;
// How long a log line or the stop waits for the game server to read what was sent to it: only a
// serving thread held up in a scripted delay takes more than a moment.
constexpr int kReadUpMilliseconds = 10000;
void OnSignal(int) { gStop = 1; }

int Usage(const char* why)
{
    std::fprintf(stderr, "vexra-loopback-server: %s\n", why);
    std::fprintf(stderr,
                 "usage: vexra-loopback-server --scenario FILE [--host 127.0.0.1] [--requests N] [--hold] "
                 "[--body CODE]... [--development] [--hostile KIND [--hostile-count N|all]]\n");
    return 2;
}

// The login answer's data object with every member of the other JSON type: a text becomes the
// number 0, a number its decimal text (other kinds stay).
std::string SwapJsonTypes(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return "0";
    for (auto& member : document.GetObject())
    {
        if (member.value.IsString())
            member.value.SetInt(0);
        else if (member.value.IsNumber())
        {
            const std::string text = member.value.IsInt64() ? std::to_string(member.value.GetInt64())
                                                            : std::to_string(member.value.GetDouble());
            member.value.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), document.GetAllocator());
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

bool IsHostileKind(const std::string& kind)
{
    for (const char* known : {"truncated", "wrong-types", "missing-ids", "bad-address", "drip", "reset"})
        if (kind == known)
            return true;
    return false;
}

// Makes the servers hostile for the connection's first `count` answers of the kind.
void MakeHostile(const std::string& kind, size_t count, GameTests::LoopbackGameServer& server,
                 GameTests::LoopbackAccountServer& account, const std::function<void(const std::string&)>& print)
{
    using Delivery = GameTests::LoopbackGameServer::Delivery;
    const auto noted = [kind, print](std::function<std::string(const std::string&)> mutate) {
        return [kind, print, mutate](const std::string& answer) {
            print("hostile " + kind);
            return mutate(answer);
        };
    };
    const auto same = [](const std::string& answer) { return answer; };
    if (kind == "truncated")
        server.SetHostile(1001, count, noted([](const std::string& p) { return p.substr(0, p.size() / 2); }), Delivery::Whole);
    else if (kind == "missing-ids")
        server.SetHostile(1001, count, noted([](const std::string& p) {
                              std::string zeroed = p;
                              std::fill_n(zeroed.begin(), std::min<size_t>(4, zeroed.size()), '\0');
                              return zeroed;
                          }),
                          Delivery::Whole);
    else if (kind == "drip")
        server.SetHostile(1001, count, noted(same), Delivery::Drip);
    else if (kind == "reset")
        server.SetHostile(1001, count, noted(same), Delivery::Reset);
    else if (kind == "wrong-types")
        account.SetHostile(101, count, noted(&SwapJsonTypes));
    else if (kind == "bad-address")
    {
        const std::string address = server.Address();
        account.SetHostile(101, count, noted([address](const std::string& json) {
                               std::string bad = json;
                               for (size_t at = bad.find(address); at != std::string::npos; at = bad.find(address, at + 1))
                                   bad.replace(at, address.size(), "127.0.0.1:-1");
                               return bad;
                           }));
    }
}
// The answer's result code of a developer command outside the development mode.
constexpr int32_t kDeveloperRefusal = 10403;

// The requests only the development mode answers: the reward grants (command 9999 of the user
// action) and the typed commands (text messages of kind 100).
bool IsDeveloperCommand(const GameTests::SeenFrame& frame)
{
    const int32_t code = frame.Int("code");
    return (code == 1400 && frame.Int("mainArg") == 9999) || (code == 5001 && frame.Int("kindCode") == 100);
}
}  // namespace

int main(int argc, char** argv)
{
    std::string scenarioPath;
    long requests = -1;
    std::set<int32_t> bodyCodes;
    bool development = false;
    bool hold = false;
    std::string hostile;
    size_t hostileCount = 1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--development")
        {
            development = true;
            continue;
        }
        if (arg == "--hold")
        {
            hold = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage(("missing the value of " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--scenario")
            scenarioPath = value;
        else if (arg == "--host")
        {
            if (value != "127.0.0.1" && value != "localhost")
                return Usage(("refused host '" + value + "': the server listens on 127.0.0.1 only").c_str());
        }
        else if (arg == "--requests")
        {
            char* end = nullptr;
            requests = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || requests < 1)
                return Usage(("not a request count: '" + value + "'").c_str());
        }
        else if (arg == "--hostile")
        {
            if (!IsHostileKind(value))
                return Usage(("unknown hostile kind '" + value + "'").c_str());
            hostile = value;
        }
        else if (arg == "--hostile-count")
        {
            char* end = nullptr;
            const long count = std::strtol(value.c_str(), &end, 10);
            if (value == "all")
                hostileCount = SIZE_MAX;
            else if (value.empty() || *end != 0 || count < 1 || count > 1000)
                return Usage(("not a hostile count (1 to 1000 or all): '" + value + "'").c_str());
            else
                hostileCount = static_cast<size_t>(count);
        }
        else if (arg == "--body")
        {
            char* end = nullptr;
            const long code = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || code < 1 || code > 99999)
                return Usage(("not a request code: '" + value + "'").c_str());
            bodyCodes.insert(static_cast<int32_t>(code));
        }
        else
            return Usage(("unknown option " + arg).c_str());
    }
    if (scenarioPath.empty())
        return Usage("no scenario given");
    const GameTests::Scenario scenario = GameTests::LoadScenario(scenarioPath);
    if (!scenario.ok)
    {
        std::fprintf(stderr, "vexra-loopback-server: %s\n", scenario.error.c_str());
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::atomic<long> seen{0};
    std::mutex printLock;
    const auto print = [&](const std::string& line) {
        std::lock_guard<std::mutex> guard(printLock);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    // With --requests N (and no --hold) the run ends at the N-th request: a later one is not taken
    // and its connection is closed, as the stop closes it, so that what a run sees does not follow
    // how soon the player sends its next request after the N-th.
    GameTests::LoopbackGameServer* gameServer = nullptr;
    GameTests::LoopbackGameServer server([&](const GameTests::SeenFrame& frame) {
        if (requests > 0 && !hold && seen.load() >= requests)
        {
            gameServer->DropClient();
            return;
        }
        print("request " + std::to_string(frame.Int("code")) + " rid=" + std::to_string(frame.Int("rid")));
        // The body's fields of the codes asked for, by name, the request's own numbering and
        // signature left out (they change from run to run).
        if (bodyCodes.count(frame.Int("code")) != 0)
            for (const auto& [key, value] : frame.fields)
                if (key != "rid" && key != "code" && key != "sig" && key != "time")
                    print("body " + std::to_string(frame.Int("code")) + " " + key + "=" + value);
        seen += 1;
    });
    gameServer = &server;
    // The two servers' lines are one log in the order the player sent the requests: before an
    // account request is noted, the game server reads what the player sent it until then (a
    // request to a silent game server is not waited for by the player, so its line would
    // otherwise come whenever the serving thread next runs).
    GameTests::LoopbackAccountServer account([&](const std::string& line) {
        server.WaitUntilRead(kReadUpMilliseconds);
        print("request " + line);
        seen += 1;
    });
    // A web request's fields, every one (its address, not its text, names what it asks), its
    // numbering, session and signature left out.
    account.SetWebLog([&](const std::string& path, const GameTests::SeenFrame& frame) {
        for (const auto& [key, value] : frame.fields)
            if (key != "rid" && key != "sig" && key != "time" && key != "skey" && key != "stoken")
                print("body web " + path + " " + key + "=" + value);
    });
    GameTests::ApplyScenario(scenario, server, &account);
    if (!hostile.empty())
        MakeHostile(hostile, hostileCount, server, account, print);
    if (!development)
        server.SetRefusal([&](const GameTests::SeenFrame& frame) {
            if (!IsDeveloperCommand(frame))
                return 0;
            print("refused " + std::to_string(frame.Int("code")) + " rid=" + std::to_string(frame.Int("rid")) +
                  ": developer commands are answered only with --development");
            return kDeveloperRefusal;
        });
    print("listening on " + server.Address());
    print("account server on " + account.BaseUrl());
    print("content server on " + account.ContentUrl());
    while (gStop == 0 && (requests < 0 || hold || seen.load() < requests))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The last answer leaves whole before the server closes, however long a large one takes to
    // write on a loaded machine (a minute at most, for a client that stopped reading), and the
    // account server's last answer goes out with its stop.
    if (gStop == 0)
        server.WaitUntilSent(60000);
    // Stopped by a signal, the game server first reads what was sent to it (a run stops it once its
    // player has ended), so the last requests' lines do not depend on how soon it ran before.
    else
        server.WaitUntilRead(kReadUpMilliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
