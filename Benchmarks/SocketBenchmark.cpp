// The game's socket transport: 1,000 request and reply round trips through the request client
// (request text, signed body, the connection's receive thread, sequence matching, the per-frame
// pump and the message's read) against a bare blocking POSIX client exchanging the same frames
// with the same loopback server, interleaved in the same run. Two pumps: one waits in
// WaitForDelivery between frames, which reads the reply off the socket itself while the receiver
// stands aside for it, as the bare client sleeps in recv ("byWaiter": the share of replies it read
// so); the other is the game's own frame pump alone, the client's per-frame Update in frames run
// back to back, each frame giving the processor up as a frame's wait would ("framesPerTrip": the
// frames a round trip took; the receive thread hands each reply over). A pump held to a frame rate
// takes at least one frame a round trip, whatever the transport does: that is the frame rate's
// cost, not the session's. Prints the ratio of each pump to the bare client (medians).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Benchmarks/InterleavedComparison.h"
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
class ServerMessage9301 final : public ServerMessage
{
public:
    ServerMessage9301() : ServerMessage(9301, nullptr) {}
    void WriteRequest(ServerUrlConfig* writer, ParamBag*) override { writer->WriteInt(CV_LIT(u"mainArg"), 7); }
    void ReadResponse(ResponseReader* reader) override
    {
        resultBag = cv::New<ResponseBag>();
        resultBag->Set(CV_LIT(u"value"), cv::BoxValue<int32_t>(reader->ReadInt32()));
    }
    CV_CLASS(ServerMessage9301, ServerMessage);
};
}  // namespace Game

namespace
{
constexpr int kRoundTrips = 1000;

void RegisterBenchClasses(cv::Image* image)
{
    Game::RegisterServerClasses(image);
    cv::RegisterClass<Game::ServerMessage9301>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"SocketBench.dll", "SocketBench", &RegisterBenchClasses}};

int32_t Reachable() { return 1; }

GameTests::LoopbackGameServer& Server()
{
    static GameTests::LoopbackGameServer* server = [] {
        cv::SetModules(kModules, 1);
        cv::Initialize("Socket Benchmark");
        cv::OpenAssembly("SocketBench.dll");
        Game::MessageFactory::SetScriptAssembly("SocketBench.dll");
        Game::SocketConnection::SetReachabilityProbe(&Reachable);
        auto* made = new GameTests::LoopbackGameServer();
        made->SetPayload(9301, std::string("\x07\x00\x00\x00", 4));
        return made;
    }();
    return *server;
}

int g_Completed = 0;

enum class Waiting
{
    kAsleep,     // in WaitForDelivery until the reply is in, as the bare client sleeps in recv
    kFramePump,  // frames back to back, each giving the processor up as a frame's wait would
};

void ClientRoundTrips(benchmark::State& state, Waiting waiting)
{
    GameTests::LoopbackGameServer& server = Server();
    const std::string address = server.Address();
    Game::ServerUrlConfig::ConfigureSocket(cv::Str(address.c_str()));
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = cv::Str(address.c_str());
    auto* client = cv::New<Game::ServerClient>();
    const uint32_t handle = cv::NewStrongHandle(cv::ObjectOf(client));
    client->Init();
    auto* completed = Game::RequestListener::FromLambda([](Game::ServerRequest*) { ++g_Completed; });
    auto* handler = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks*) {});
    int64_t frames = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            const int before = g_Completed;
            Game::SocketRequest* request = client->PrepareSocketRequest(9301, nullptr, false, handler, completed, nullptr, nullptr);
            if (request == nullptr || !client->Send(request))
            {
                state.SkipWithError("the request was not sent");
                break;
            }
            // The pump handles the reply once the receiver queued it.
            while (g_Completed == before)
            {
                client->Update();
                ++frames;
                if (g_Completed != before)
                    break;
                if (waiting == Waiting::kAsleep)
                    client->connection->WaitForDelivery(100);
                else
                    std::this_thread::yield();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    const double trips = static_cast<double>(std::max<int64_t>(1, state.iterations() * kRoundTrips));
    state.counters["byWaiter"] = static_cast<double>(client->connection->FramesReadByWaiter()) / trips;
    state.counters["framesPerTrip"] = static_cast<double>(frames) / trips;
    client->Disconnect();
    cv::FreeHandle(handle);
}

void BM_ClientRoundTrips(benchmark::State& state) { ClientRoundTrips(state, Waiting::kAsleep); }
BENCHMARK(BM_ClientRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ClientRoundTripsFramePump(benchmark::State& state) { ClientRoundTrips(state, Waiting::kFramePump); }
BENCHMARK(BM_ClientRoundTripsFramePump)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// The same frames (one request body, sent as it is every time) through a blocking socket.
void BM_BareBlockingClient(benchmark::State& state)
{
    GameTests::LoopbackGameServer& server = Server();
    Game::ServerUrlConfig::ConfigureSocket(cv::Str(server.Address().c_str()));
    auto* message = Game::MessageFactory::Create(9301);
    message->BuildBody(nullptr);
    Game::ServerUrlConfig::ResetRequestText();
    const std::string body(reinterpret_cast<const char*>(message->Body->Elements()), static_cast<size_t>(message->Body->Length()));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        state.SkipWithError("no connection");
        return;
    }
    std::string reply;
    auto readExact = [&](size_t n) {
        reply.resize(n);
        size_t got = 0;
        while (got < n)
        {
            const ssize_t r = ::recv(fd, reply.data() + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<size_t>(r);
        }
        return true;
    };
    for (auto _ : state)
    {
        for (int i = 0; i < kRoundTrips; ++i)
        {
            if (::send(fd, body.data(), body.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(body.size()) || !readExact(4))
            {
                state.SkipWithError("the exchange failed");
                break;
            }
            int32_t length = 0;
            std::memcpy(&length, reply.data(), 4);
            if (!readExact(static_cast<size_t>(length)))
            {
                state.SkipWithError("the reply was cut short");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    ::close(fd);
}
BENCHMARK(BM_BareBlockingClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedComparisons("SocketBenchmark", argc, argv,
                                     {{"BM_ClientRoundTrips", "BM_BareBlockingClient"},
                                      {"BM_ClientRoundTripsFramePump", "BM_BareBlockingClient"}});
}
