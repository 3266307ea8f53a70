// vexra-loopback-server: the tests' loopback game server as a program, for scripted runs of the
// player. It listens on 127.0.0.1 (an ephemeral port, printed as "listening on 127.0.0.1:PORT"),
// answers each request code from the scenario's fixture file (codes it does not name get an empty
// answer) and prints one line per request it reads ("request CODE rid=N"), so a scenario's golden
// text can check the traffic. Beside it the account server speaks HTTP on a port of its own
// (printed as "account server on http://127.0.0.1:PORT/account"): the scenario's account answers
// (101, 102) and text downloads, one line per request ("request account 101", "request text KEY"),
// and the content server on the same port (printed as "content server on
// http://127.0.0.1:PORT/content"): the scenario's content files by path ("request content PATH").
//
//     vexra-loopback-server --scenario Game/Server/Tests/Fixtures/exchanges.scenario [--requests N]
//
// --requests N ends the run after N requests, once their answers have gone out; otherwise it runs
// until SIGINT or SIGTERM. With --hold it keeps running (and answering) past the N-th request until
// SIGINT or SIGTERM, so that the player never sees its connection closed: a run whose later frames
// would show the game's notice of a lost connection, at a frame that follows how soon the player
// reads the close, holds. Any host other than the loopback address is refused: this server is
// never reachable from outside.
//
// The developer commands (the user action 1400 of command 9999, which grants rewards, and the
// text commands, 5001 of kind 100) are answered only with --development; otherwise each is
// answered with result code 10403 and no payload, and the program prints "refused CODE rid=N".
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackAccountServer.h"
#include "Game/Server/Tests/LoopbackGameServer.h"

namespace
{
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage(const char* why)
{
    std::fprintf(stderr, "vexra-loopback-server: %s\n", why);
    std::fprintf(stderr,
                 "usage: vexra-loopback-server --scenario FILE [--host 127.0.0.1] [--requests N] [--hold] "
                 "[--body CODE]... [--development]\n");
    return 2;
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
    GameTests::LoopbackGameServer server([&](const GameTests::SeenFrame& frame) {
        print("request " + std::to_string(frame.Int("code")) + " rid=" + std::to_string(frame.Int("rid")));
        // The body's fields of the codes asked for, by name, the request's own numbering and
        // signature left out (they change from run to run).
        if (bodyCodes.count(frame.Int("code")) != 0)
            for (const auto& [key, value] : frame.fields)
                if (key != "rid" && key != "code" && key != "sig" && key != "time")
                    print("body " + std::to_string(frame.Int("code")) + " " + key + "=" + value);
        seen += 1;
    });
    GameTests::LoopbackAccountServer account([&](const std::string& line) {
        print("request " + line);
        seen += 1;
    });
    GameTests::ApplyScenario(scenario, server, &account);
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
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
