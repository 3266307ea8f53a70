// Two processes on loopback: this test program is the server and starts itself again as the
// client (NetworkClientProcess.Run, which only acts when VEXRA_NET_CLIENT_PORT is set), directly
// through `vexra-netservices proxy` in a third process, or reaching the server by its GUID through
// `vexra-netservices facilitator` in a third process. The client
// reports what it saw as lines on its standard output: "CONNECTED <batches>", "CALL <value>",
// "MOVED <x>" (each state received), "MADE <views>", "GONE", "BAD <what>".
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Networking/Legacy/Tests/NetworkTestClasses.h"

// Plays a server in the test process against a client in a second process, and checks the client
// purely by the text it prints. ChildProcess starts the same binary again, or a service tool, with
// its standard output on a pipe; environment variables tell the client which route to take.
// RunServerWithClientProcess holds the scenario shared by the three routes: its runUntil loop
// updates the server and drains the client's lines until a condition holds. The order is fixed: a
// service announces its port, the server starts, then the client. The master service test instead
// keeps both managers in this process and spawns just the service.
extern char** environ;

namespace
{
// Multiples up to 30 * 0.125 = 3.75 carry no rounding, which lets stepOf turn a printed position
// back into the step that produced it.
constexpr float kStep = 0.125f;  // the cube's movement per update, exact in binary

// One method serves both directions, the packer deciding whether xyz is written or read. The info
// pointer is what separates them here: a call without it prints nothing.
struct Cube : INetworkObserved
{
    float xyz[3] = {};
    void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) override
    {
        packer.SerializeVector3(xyz, 1e-5f);
        if (info != nullptr)
            std::printf("MOVED %.6f\n", double(xyz[0]));
    }
};

struct Script : INetworkRpcTarget
{
    bool HasRpcMethod(const std::string& name) const override { return name == "Hit"; }
    // Reads a single 32-bit value, the same layout the server writes before its RPC. The result is
    // the stream's own state after the read, so the caller learns whether the argument was really
    // there.
    bool InvokeRpc(const std::string&, BitStream& arguments, const NetworkMessageInfo&) override
    {
        const int32_t value = arguments.ReadI32();
        std::printf("CALL %d\n", value);
        return arguments.Ok();
    }
};

struct Factory : INetworkObjectFactory
{
    // A list, because Instantiate hands out the address of the new element and Destroy later finds
    // it by that address. Adding or removing other elements must not move it, which a vector would
    // do.
    std::list<NetworkViewState> views;
    Result Instantiate(int32_t prefab, uint8_t, const float*, const float*, std::vector<NetworkViewState*>& out) override
    {
        if (prefab != 1)
            return kNotAPrefab;
        views.emplace_back();
        // The new view observes nothing, so it is kept out of state sending.
        views.back().stateSynchronization = kStateSyncOff;
        out.push_back(&views.back());
        // The count includes the new view, so the first clone prints "MADE 1", the exact line the
        // server waits for.
        std::printf("MADE %zu\n", views.size());
        return kCreated;
    }
    // Has to agree with Instantiate, which puts one view into out for prefab 1 and refuses other
    // numbers.
    int32_t CountViews(int32_t prefab) override { return prefab == 1 ? 1 : 0; }
    void Destroy(NetworkViewState& view) override
    {
        // Matches by address, not by value. The element is gone after this line, so view must not
        // be read below it.
        views.remove_if([&](const NetworkViewState& v) { return &v == &view; });
        std::printf("GONE\n");
    }
};
// Both processes map this GUID to their local prefab number 1, the one number Factory accepts.
const NetworkAssetGUID kPrefab{{7, 7, 7, 7}};

// What each process has: the cube's view (scene id 1) with its script, and the prefab's factory.
struct Side
{
    Cube cube;
    Script script;
    Factory factory;
    NetworkViewState view;
    // Hands the manager plain addresses of the view and the factory, so a Side has to outlive
    // their use by the manager. Both processes register the same scene id, and that is what pairs
    // the server's cube with the client's.
    void Register(NetworkManager& manager)
    {
        view.viewID = NetworkViewID::Scene(1, 0);
        view.observed = &cube;
        view.rpcTarget = &script;
        manager.RegisterView(&view);
        manager.SetObjectFactory(&factory);
        manager.SetAssetToPrefab(kPrefab, 1);
    }
};
}  // namespace

// The client process's body; a plain run of the tests passes through it.
TEST(NetworkClientProcess, Run)
{
    const char* port = std::getenv("VEXRA_NET_CLIENT_PORT");
    if (port == nullptr)
        GTEST_SKIP() << "the client of NetworkProcessTest, started by it";
    // Standard output is a pipe here, which the C library would buffer in full blocks. Flushing at
    // each newline gets a line to the server at once; otherwise lines would wait in the buffer and
    // be lost when the process is killed.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    StartNetworkObjects();
    NetworkManager* client = Object::Produce<NetworkManager>();
    Side side;
    side.Register(*client);
    bool reported = false;
    // The proxy is set before Connect below, which the proxied client still calls with the
    // server's own port.
    if (const char* proxy = std::getenv("VEXRA_NET_PROXY_PORT"))
    {
        NetSystemAddress proxyAddress;
        proxyAddress.FromString("127.0.0.1", uint16_t(std::atoi(proxy)));
        client->SetUseProxy(true);
        client->SetProxyAddress(proxyAddress);
    }
    const char* facilitator = std::getenv("VEXRA_NET_FACILITATOR_PORT");
    const char* target = std::getenv("VEXRA_NET_TARGET_GUID");
    // Both variables are needed for the facilitator route; with either one absent the client falls
    // through to the plain Connect.
    if (facilitator != nullptr && target != nullptr)
    {
        NetSystemAddress facilitatorAddress;
        facilitatorAddress.FromString("127.0.0.1", uint16_t(std::atoi(facilitator)));
        client->SetFacilitatorAddress(facilitatorAddress);
        if (client->ConnectThroughFacilitator(NetGuid{std::strtoull(target, nullptr, 10)}) != 0)
            std::printf("BAD connect\n");
    }
    else if (client->Connect("127.0.0.1", uint16_t(std::atoi(port))) != 0)
        std::printf("BAD connect\n");
    // Until the server kills it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The time limit matters when the server process dies first: without it an orphaned client
    // would keep running.
    while (std::chrono::steady_clock::now() < end)
    {
        client->Update();
        // The flag keeps this to one line, printed in the first update after which the peer is a
        // client. The server expects two batches at that moment.
        if (!reported && client->GetPeerType() == kClient)
        {
            reported = true;
            std::printf("CONNECTED %zu\n", client->GetViewIDAllocator().ReceivedBatches().size());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached when nobody killed the client in time, hence the failure status. Leaves without
    // running destructors or the test framework's summary.
    std::_Exit(1);
}

namespace
{
class ChildProcess
{
public:
    // The test program again as the client of the server at the port, with the extra environment
    // (the proxy's or the facilitator's port, the target GUID); or, with a tool, that program
    // running the service on port 0.
    bool Start(uint16_t port, const std::vector<std::string>& extraEnvironment = {}, const char* tool = nullptr,
               const char* service = "proxy")
    {
        // out[0] stays here for reading; out[1] becomes the child's standard output.
        int out[2];
        if (pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The strings own the text that envp points into, so all of them are added before the
        // first pointer is taken. Growing env afterwards could move them and leave envp dangling.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        if (tool == nullptr)
            env.push_back("VEXRA_NET_CLIENT_PORT=" + std::to_string(port));
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // The link is resolved before the new program replaces the child's image, so it still
        // names this test binary.
        char self[] = "/proc/self/exe";
        // Limits the child to the client body. Without the filter it would run the whole suite,
        // including the tests that start further children.
        char filter[] = "--gtest_filter=NetworkClientProcess.Run";
        std::string program = tool != nullptr ? tool : self;
        std::string serviceName = service;
        // Port 0 lets the system choose a free port, which ListeningPort then reads from the
        // service's output.
        char portFlag[] = "--port", zero[] = "0";
        char* clientArguments[] = {self, filter, nullptr};
        char* toolArguments[] = {program.data(), serviceName.data(), portFlag, zero, nullptr};
        char** arguments = tool != nullptr ? toolArguments : clientArguments;
        const bool started = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, arguments, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copy of the write end. Closing this one lets the pipe reach end of
        // file once the child is gone.
        close(out[1]);
        m_Out = out[0];
        // Lines() is called between server updates; a blocking read on a quiet child would stop
        // the server.
        fcntl(m_Out, F_SETFL, O_NONBLOCK);
        return started;
    }
    // A failed ASSERT returns early from the test, and this is what ends the child on that path.
    ~ChildProcess() { Kill(); }
    // Can be called again, as the test does by calling it before the destructor runs: both members
    // go back to -1 and the second call does nothing. Waiting after the signal reaps the child, so
    // no zombie stays behind.
    void Kill()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
        if (m_Out != -1)
            close(m_Out);
        m_Out = -1;
    }
    // The complete lines that arrived since the last call.
    std::vector<std::string> Lines()
    {
        char buffer[4096];
        ssize_t n;
        while (m_Out != -1 && (n = read(m_Out, buffer, sizeof buffer)) > 0)
            m_Pending.append(buffer, size_t(n));
        std::vector<std::string> lines;
        for (size_t at; (at = m_Pending.find('\n')) != std::string::npos;)
        {
            lines.push_back(m_Pending.substr(0, at));
            m_Pending.erase(0, at + 1);
        }
        return lines;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Pending;
};

struct ServerSide
{
    std::vector<std::string> messages;
    // A static function because the sink takes a plain function pointer; user carries the object.
    // The argument is joined with a space, so "OnPlayerConnected" with 1 is stored as
    // "OnPlayerConnected 1".
    static void Record(void* user, const char* message, bool hasArgument, int32_t argument)
    {
        static_cast<ServerSide*>(user)->messages.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument)
                                                                       : std::string(message));
    }
    // Compares whole entries, and entries are not removed, so a message counts even if it came
    // before the wait for it began.
    bool Has(const std::string& m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
};

// The server's time moves only when the test sets it, so the pace of state updates does not depend
// on how fast the machine runs.
double g_ServerClock = 0;
double ServerClock() { return g_ServerClock; }
}  // namespace

namespace
{
// The port a service process says it listens on, 0 when it says nothing within 5 s.
uint16_t ListeningPort(ChildProcess& service)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        // The prefix is 18 characters long, so "listening on port 40123" yields 40123. Other lines
        // read here are consumed and dropped.
        for (const std::string& line : service.Lines())
            if (line.rfind("listening on port ", 0) == 0)
                return uint16_t(std::atoi(line.c_str() + 18));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// How the client reaches the server.
enum class Route
{
    kDirect,
    kProxy,        // both through the proxy service's process
    kFacilitator,  // the client by the server's GUID through the facilitator service's process
};

// The server here and the client in its own process, directly or through a service process.
void RunServerWithClientProcess(Route route)
{
    const bool throughProxy = route == Route::kProxy;
    StartNetworkObjects();
    NetworkManager* server = Object::Produce<NetworkManager>();
    ServerSide side;
    server->SetScriptMessageSink(&ServerSide::Record, &side);
    // The clock is a global and stands at 30 * 0.07 = 2.1 after an earlier run in the same
    // process.
    g_ServerClock = 0;
    server->SetRealTimeClock(&ServerClock);
    ChildProcess proxy;
    uint16_t proxyPort = 0;
    if (throughProxy)
    {
        ASSERT_TRUE(proxy.Start(0, {}, VEXRA_NETSERVICES_PATH));
        proxyPort = ListeningPort(proxy);
        ASSERT_NE(proxyPort, 0);
        NetSystemAddress proxyAddress;
        proxyAddress.FromString("127.0.0.1", proxyPort);
        server->SetUseProxy(true);
        server->SetProxyAddress(proxyAddress);
    }
    ChildProcess facilitator;
    uint16_t facilitatorPort = 0;
    if (route == Route::kFacilitator)
    {
        ASSERT_TRUE(facilitator.Start(0, {}, VEXRA_NETSERVICES_PATH, "facilitator"));
        facilitatorPort = ListeningPort(facilitator);
        ASSERT_NE(facilitatorPort, 0);
        NetSystemAddress facilitatorAddress;
        facilitatorAddress.FromString("127.0.0.1", facilitatorPort);
        server->SetFacilitatorAddress(facilitatorAddress);
    }
    ASSERT_TRUE(server->InitializeServer(4, 0, std::string(), route == Route::kFacilitator));
    // The client is killed at the end and says no goodbye, so its loss shows only through this
    // timeout, which has to expire within the 5 seconds allowed for OnPlayerDisconnected.
    server->GetPeer().SetConnectionTimeout(1000);
    Side peer;
    // The server owns the cube's view; the owner is set before Register passes the view to the
    // manager.
    peer.view.owner = server->GetPeer().GetInternalID();
    peer.Register(*server);
    Cube& cube = peer.cube;
    Factory& factory = peer.factory;
    NetworkViewState& view = peer.view;
    // Buffered before anybody joined.
    BitStream arguments;
    arguments.WriteI32(42);
    ASSERT_TRUE(server->RPC("Hit", view, kRPCAll | kRPCBuffered, arguments));

    ChildProcess client;
    std::vector<std::string> seen;
    // Each round updates the server, collects the client's lines and only then tests the
    // condition, so the condition sees the newest output. It also works before the client is
    // started, when there are no lines to collect.
    auto runUntil = [&](const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            server->Update();
            for (std::string& line : client.Lines())
                seen.push_back(line);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // Looks through the client's output alone. What this process's own Script or Factory prints
    // goes to the test's output, so it cannot satisfy a wait for "CALL 42" or "MADE 1".
    auto saw = [&](const std::string& line) { return std::find(seen.begin(), seen.end(), line) != seen.end(); };
    if (throughProxy)
    {
        ASSERT_TRUE(runUntil([&] { return side.Has("OnServerInitialized -2"); }, 5)) << "the proxy's relay port";
    }
    std::vector<std::string> clientEnvironment;
    if (throughProxy)
        clientEnvironment.push_back("VEXRA_NET_PROXY_PORT=" + std::to_string(proxyPort));
    if (route == Route::kFacilitator)
    {
        // The client will ask for the server by GUID, so the server must already be known to the
        // facilitator when the client starts.
        ASSERT_TRUE(runUntil([&] { return server->GetPeer().IsConnected(server->GetFacilitatorAddress()); }, 5))
            << "the server's connection to the facilitator";
        clientEnvironment.push_back("VEXRA_NET_FACILITATOR_PORT=" + std::to_string(facilitatorPort));
        clientEnvironment.push_back("VEXRA_NET_TARGET_GUID=" + server->GetPeer().GetGuid().ToString());
    }
    // The port is passed on all routes because its variable is also what keeps the child's test
    // from being skipped. On the facilitator route the client does not connect by it.
    ASSERT_TRUE(client.Start(server->GetPeer().GetInternalID().port, clientEnvironment));
    ASSERT_TRUE(runUntil([&] { return saw("CONNECTED 2") && side.Has("OnPlayerConnected 1"); }, 5));
    ASSERT_TRUE(runUntil([&] { return saw("CALL 42"); }, 3)) << "the buffered call is replayed";

    // The cube moves one step per update; every state the client reads is one of the steps, in
    // order, and each step reaches it. A slow client (a sanitizer's, or one behind the proxy) may
    // read a step's state again or late, after the next step began: never a value that was not sent.
    int lastStep = 0;
    int stepsSeen = 0;
    // Skips the 6 characters of "MOVED " and finds the nearest step: 0.375 / 0.125 gives 3. A
    // value off the grid gives -1: 0.3 rounds to step 2, but 0.25 is 0.05 away. As lastStep is at
    // least 0, -1 fails the range check below.
    auto stepOf = [&](const std::string& line) {
        const double x = std::atof(line.c_str() + 6);
        const int k = int(std::lround(x / kStep));
        return std::fabs(x - kStep * k) < 1e-5 ? k : -1;
    };
    // States received while joining are left out, since the cube had not moved yet.
    size_t checked = seen.size();
    for (int tick = 1; tick <= 30; ++tick)
    {
        cube.xyz[0] = kStep * float(tick);
        g_ServerClock = tick * 0.07;  // a little over the 15 Hz interval
        // Holds the cube still until this step has been read, so no step can be overwritten before
        // it arrives. The scan leaves checked alone; the loop after it then examines all new
        // lines, including those before the match.
        ASSERT_TRUE(runUntil([&] {
            for (size_t i = checked; i < seen.size(); ++i)
                if (seen[i].rfind("MOVED ", 0) == 0 && stepOf(seen[i]) == tick)
                    return true;
            return false;
        }, 3)) << tick;
        for (; checked < seen.size(); ++checked)
            if (seen[checked].rfind("MOVED ", 0) == 0)
            {
                const int k = stepOf(seen[checked]);
                EXPECT_TRUE(k >= lastStep && k <= tick) << "update " << tick << ": " << seen[checked];
                // Repeats are allowed but count once: reading 4, 5, 5, 6 adds three. A total of 30
                // therefore means that each of the 30 steps arrived.
                if (k > lastStep)
                    ++stepsSeen;
                lastStep = std::max(lastStep, k);
            }
    }
    EXPECT_EQ(stepsSeen, 30);

    const float position[3] = {0, 1, 0}, rotation[4] = {0, 0, 0, 1};
    ASSERT_TRUE(server->Instantiate(kPrefab, 255, position, rotation, 0));
    // The server's own clone exists as soon as Instantiate returns; the client's needs updates to
    // get there.
    ASSERT_EQ(factory.views.size(), 1u);
    ASSERT_TRUE(runUntil([&] { return saw("MADE 1"); }, 3));
    server->Destroy(factory.views.front());
    ASSERT_TRUE(runUntil([&] { return saw("GONE"); }, 3));

    client.Kill();
    ASSERT_TRUE(runUntil([&] { return side.Has("OnPlayerDisconnected 1"); }, 5));
    // Done last, over all collected lines, so a BAD from an early phase fails the test even when
    // the later waits succeeded.
    for (const std::string& line : seen)
        EXPECT_NE(line.rfind("BAD", 0), 0u) << line;
    // The view is a member of a local Side and is taken out before the manager goes; the object
    // model is stopped after both.
    server->UnregisterView(&view);
    Object::Delete(server);
    StopObjectModel();
}
}  // namespace

TEST(NetworkProcessTest, AClientProcessJoinsGetsTheBufferFollowsTheCubeSeesTheCloneAndItsDeathIsNoticed)
{
    RunServerWithClientProcess(Route::kDirect);
}

TEST(NetworkProcessTest, TheSameThroughTheProxyServiceProcess)
{
    RunServerWithClientProcess(Route::kProxy);
}

TEST(NetworkProcessTest, TheSameWithTheClientReachingTheServerThroughTheFacilitatorServiceProcess)
{
    RunServerWithClientProcess(Route::kFacilitator);
}

TEST(NetworkProcessTest, AHostRegisteredWithTheMasterServiceProcessIsReturnedByAQuery)
{
    StartNetworkObjects();
    ChildProcess service;
    ASSERT_TRUE(service.Start(0, {}, VEXRA_NETSERVICES_PATH, "master"));
    const uint16_t port = ListeningPort(service);
    ASSERT_NE(port, 0);
    NetSystemAddress address;
    address.FromString("127.0.0.1", port);
    NetworkManager* server = Object::Produce<NetworkManager>();
    NetworkManager* client = Object::Produce<NetworkManager>();
    MasterServerInterface* registering = Object::Produce<MasterServerInterface>();
    MasterServerInterface* querying = Object::Produce<MasterServerInterface>();
    // Each interface gets a manager of its own, so registering and querying act as two separate
    // participants.
    registering->SetNetworkManager(server);
    querying->SetNetworkManager(client);
    {
        MasterServerInterface& registration = *registering;
        MasterServerInterface& query = *querying;
        registration.SetAddress(address);
        query.SetAddress(address);
        ASSERT_TRUE(server->InitializeServer(4, 0));
        registration.RegisterHost("vexra-process-test", "Hosted game", "");
        // Drives all four objects, because both the managers and the master server interfaces make
        // progress only when updated.
        auto runUntil = [&](const std::function<bool()>& done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < end)
            {
                for (NetworkManager* manager : {server, client})
                    manager->Update();
                registration.Update();
                query.Update();
                if (done())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return false;
        };
        // The identifier stays -1 until the registration is through. The query is sent once, so
        // sending it earlier could fetch a list without the host.
        ASSERT_TRUE(runUntil([&] { return registration.GetHostIdentifier() != -1; }));
        query.QueryHostList("vexra-process-test");
        ASSERT_TRUE(runUntil([&] { return !query.GetHostList().empty(); }));
        EXPECT_EQ(query.GetHostList()[0].gameName, "Hosted game");
        EXPECT_EQ(query.GetHostList()[0].port, server->GetOwnListeningPort());
    }
    // The interfaces refer to the managers, so they are deleted first.
    Object::Delete(querying);
    Object::Delete(registering);
    Object::Delete(client);
    Object::Delete(server);
    StopObjectModel();
}
