// The request manager's cost on the game's calls: 1,000 round trips of a guarded call through the
// call gate and the manager's Send (its admission checks, then the request layer) against the same
// calls sent straight through the request layer's PrepareSocketRequest and Send, on the same
// loopback game server in the same run; and one manager tick (the connection step and the
// watchdog over 50 outstanding tracked requests) against a plain walk of 50 map entries. Prints
// the ratio of each pair (medians).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "Benchmarks/InterleavedComparison.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
// Writes one field and reads one integer back.
class ServerMessage9302 final : public ServerMessage
{
public:
    ServerMessage9302() : ServerMessage(9302, nullptr) {}
    void WriteRequest(ServerUrlConfig* writer, ParamBag*) override { writer->WriteInt(CV_LIT(u"mainArg"), 7); }
    void ReadResponse(ResponseReader* reader) override
    {
        resultBag = cv::New<ResponseBag>();
        resultBag->Set(CV_LIT(u"value"), cv::BoxValue<int32_t>(reader->ReadInt32()));
    }
    CV_CLASS(ServerMessage9302, ServerMessage);
};
}  // namespace Game

namespace
{
constexpr int kRoundTrips = 1000;
constexpr int kOutstanding = 50;

void RegisterBenchClasses(cv::Image* image)
{
    Game::RegisterServerClasses(image);
    cv::RegisterClass<Game::ServerMessage9302>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"ManagerBench.dll", "ManagerBench", &RegisterBenchClasses}};

int32_t Reachable() { return 1; }
double FixedClock() { return 1000.0; }

int g_Completed = 0;

struct Session
{
    GameTests::LoopbackGameServer* server = nullptr;
    Game::ServerClient* client = nullptr;
};

// One server and one connected client for the whole run, the manager admitting the game's calls.
Session& Connected()
{
    static Session session = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Server Request Manager Benchmark");
        cv::OpenAssembly("ManagerBench.dll");
        Game::MessageFactory::SetScriptAssembly("ManagerBench.dll");
        Game::SocketConnection::SetReachabilityProbe(&Reachable);
        Session made;
        made.server = new GameTests::LoopbackGameServer();
        made.server->SetPayload(9302, std::string("\x07\x00\x00\x00", 4));
        const std::string address = made.server->Address();
        Game::ServerUrlConfig::ConfigureSocket(cv::Str(address.c_str()));
        Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
        manager->SocketEndpoint()->defaultAddress = cv::Str(address.c_str());
        manager->playerStateReady = true;
        made.client = cv::New<Game::ServerClient>();
        cv::NewStrongHandle(cv::ObjectOf(made.client));
        made.client->Init();
        Game::ServerClient::SetInstance(made.client);
        made.client->EnsureConnection();
        made.client->connection->Connect();
        return made;
    }();
    return session;
}

Game::RequestListener* Completed()
{
    static Game::RequestListener* listener = [] {
        auto* made = Game::RequestListener::FromLambda([](Game::ServerRequest*) { ++g_Completed; });
        cv::NewStrongHandle(cv::ObjectOf(made));
        return made;
    }();
    return listener;
}

Game::ResultHandler* Handler()
{
    static Game::ResultHandler* handler = [] {
        auto* made = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks*) {});
        cv::NewStrongHandle(cv::ObjectOf(made));
        return made;
    }();
    return handler;
}

// Waits for the reply as a main thread that has nothing else to do.
bool Await(Game::ServerClient* client, int before)
{
    for (int spins = 0; g_Completed == before; ++spins)
    {
        client->Update();
        if (g_Completed != before)
            break;
        if (spins > 100000)
            return false;
        client->connection->WaitForDelivery(100);
    }
    return true;
}

void BM_GuardedCalls(benchmark::State& state)
{
    Session& session = Connected();
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i)
        {
            const int before = g_Completed;
            if (!Game::ServerCallGate::Send(9302, nullptr, false, Handler(), Completed(), nullptr, nullptr) ||
                !Await(session.client, before))
            {
                state.SkipWithError("the guarded call did not complete");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
// 25 repetitions a side: a round trip on the loopback follows the machine's load (cv 14-19% over 9
// repetitions), and the checks the pair tells apart cost a few field reads.
constexpr int kCallRepetitions = 25;
BENCHMARK(BM_GuardedCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kCallRepetitions)->ReportAggregatesOnly(true);

void BM_RequestLayerCalls(benchmark::State& state)
{
    Session& session = Connected();
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i)
        {
            const int before = g_Completed;
            Game::SocketRequest* request =
                session.client->PrepareSocketRequest(9302, nullptr, false, Handler(), Completed(), nullptr, nullptr);
            if (request == nullptr || !session.client->Send(request) || !Await(session.client, before))
            {
                state.SkipWithError("the call did not complete");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_RequestLayerCalls)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kCallRepetitions)->ReportAggregatesOnly(true);

// The tick over 50 tracked requests that are pending and unanswered, within the time-out.
void BM_TickWithOutstanding(benchmark::State& state)
{
    Session& session = Connected();
    Game::ServerClient::SetClock(&FixedClock);
    Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
    session.client->ClearPending();
    for (int i = 0; i < kOutstanding; ++i)
        session.client->RegisterPending(
            session.client->PrepareSocketRequest(9302, nullptr, true, Handler(), nullptr, nullptr, nullptr));
    const int32_t holds = session.client->loadingHolds;
    for (auto _ : state)
    {
        manager->Tick();
        benchmark::DoNotOptimize(manager->watchdogArmed);
    }
    if (session.client->PendingCount() != kOutstanding || manager->watchdogTimeouts != 0)
        state.SkipWithError("the tick changed the outstanding requests");
    state.counters["outstanding"] = session.client->PendingCount();
    session.client->ClearPending();
    session.client->loadingHolds = holds - kOutstanding;
    Game::ServerClient::SetClock(nullptr);
}
BENCHMARK(BM_TickWithOutstanding)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The plain peer: a walk over 50 map entries comparing each one's time with a limit.
void BM_PlainWalkOfFifty(benchmark::State& state)
{
    std::map<int64_t, double> sent;
    for (int i = 0; i < kOutstanding; ++i)
        sent[i + 1] = 1000.0 - i;
    for (auto _ : state)
    {
        int late = 0;
        for (const auto& [key, at] : sent)
            late += 1000.0 - at > 10.0;
        benchmark::DoNotOptimize(late);
    }
}
BENCHMARK(BM_PlainWalkOfFifty)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedComparisons("ServerRequestManagerBenchmark", argc, argv,
                                     {{"BM_GuardedCalls", "BM_RequestLayerCalls"},
                                      {"BM_TickWithOutstanding", "BM_PlainWalkOfFifty"}});
}
