// The legacy multiplayer layer between two processes, and its state compression.
//
// RPCs: this program starts itself again as the far process (--network-peer), which runs a server
// network manager with a view whose script method counts calls, and beside it a plain ENet host.
// BM_Rpc64Bytes sends 1,000 RPCs with 64 bytes of arguments from a client network manager, then
// an "End" call that the far side answers once it ran the 1,000 (an "Ack" RPC); its peer
// BM_RawEnetReliable64Bytes sends 1,000 reliable 64-byte ENet packets from a plain ENet client to
// the plain host, then an end packet the host answers. Each side pumps the same way: one yield a
// pass of its loops (the manager's update ends with its own). Items are calls (packets) per second; the
// goal is at least 0.7 of the peer's rate (the time ratio the main prints at most 1.43).
//
// State: 100 views of a transform's values (position, rotation, scale) written 15 times a second
// for 10 s of play, a third of them moving (position and rotation change every tick), the rest at
// rest, as the manager's state tick writes them: delta compressed (an update only when something
// changed, one bit per unchanged value) against the same states sent in full every tick. The
// counter "ratio" is delta bytes over full bytes; the goal is at most 0.5.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

extern char** environ;

namespace
{
constexpr int kBatch = 1000;
constexpr size_t kPayload = 64;
const NetworkViewID kViewID = NetworkViewID::Scene(1, 0);

void StartObjects()
{
    static std::vector<ClassListEntry> entries;
    entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
    entries.push_back({149, "NetworkManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &NetworkManager::MakeRegistration});
    StartObjectModelWithClasses(entries);
}

// The far side's script: counts "Hit" calls and answers "End" with "Ack".
struct CountingScript : INetworkRpcTarget
{
    NetworkManager* manager = nullptr;
    NetworkViewState* view = nullptr;
    long hits = 0;
    bool ackDue = false;
    bool HasRpcMethod(const std::string& name) const override { return name == "Hit" || name == "End" || name == "Ack"; }
    bool InvokeRpc(const std::string& name, BitStream&, const NetworkMessageInfo&) override
    {
        if (name == "Hit")
            ++hits;
        else if (name == "End")
            ackDue = true;
        else if (name == "Ack")
            ackDue = true;
        return true;
    }
};

void RegisterCountingView(NetworkManager& manager, NetworkViewState& view, CountingScript& script)
{
    view.viewID = kViewID;
    view.rpcTarget = &script;
    view.stateSynchronization = kStateSyncOff;
    manager.RegisterView(&view);
}

// A plain ENet client connected to the far process's plain host (null peer when it did not connect).
ENetPeer* ConnectRaw(ENetHost*& host, uint16_t port)
{
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
    ENetEvent event;
    if (enet_host_service(host, &event, 5000) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT)
        return nullptr;
    return peer;
}

int RunPeer()
{
    StartObjects();
    NetworkManager* server = Object::Produce<NetworkManager>();
    if (!server->InitializeServer(4, 0))
        return 1;
    CountingScript script;
    NetworkViewState view;
    RegisterCountingView(*server, view, script);
    ENetAddress any{ENET_HOST_ANY, 0};
    ENetHost* raw = enet_host_create(&any, 4, 2, 0, 0);
    if (raw == nullptr)
        return 1;
    std::printf("%u %u\n", server->GetPeer().GetInternalID().port, raw->address.port);
    std::fflush(stdout);
    bool running = true;
    long rawPackets = 0;
    while (running)
    {
        server->Update();
        if (script.ackDue)
        {
            script.ackDue = false;
            server->RPC("Ack", view, kRPCOthers, BitStream());
        }
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                const bool end = event.packet->dataLength == 1 && event.packet->data[0] == 0xFF;
                const bool quit = event.packet->dataLength == 1 && event.packet->data[0] == 0xFE;
                ++rawPackets;
                if (end)
                {
                    ENetPacket* ack = enet_packet_create("\xFF", 1, ENET_PACKET_FLAG_RELIABLE);
                    enet_peer_send(event.peer, 0, ack);
                    enet_host_flush(raw);
                }
                running = !quit;
                enet_packet_destroy(event.packet);
            }
        }
        // One yield a pass for both: the manager's update ends with its own.
    }
    enet_host_destroy(raw);
    server->UnregisterView(&view);
    Object::Delete(server);
    StopObjectModel();
    return 0;
}

struct Far
{
    pid_t pid = -1;
    uint16_t managerPort = 0, rawPort = 0;
};

Far& GetFar()
{
    static Far far;
    if (far.pid != -1)
        return far;
    int out[2];
    if (pipe(out) != 0)
        return far;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    char flag[] = "--network-peer";
    char* arguments[] = {self, flag, nullptr};
    if (posix_spawn(&far.pid, self, &actions, nullptr, arguments, environ) != 0)
        far.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    unsigned a = 0, b = 0;
    if (in == nullptr || std::fscanf(in, "%u %u", &a, &b) != 2)
        std::fprintf(stderr, "the far process did not start\n");
    far.managerPort = uint16_t(a);
    far.rawPort = uint16_t(b);
    return far;
}

void BM_Rpc64Bytes(benchmark::State& state)
{
    Far& far = GetFar();
    NetworkManager* client = Object::Produce<NetworkManager>();
    CountingScript script;
    NetworkViewState view;
    RegisterCountingView(*client, view, script);
    bool connected = client->Connect("127.0.0.1", far.managerPort) == 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The manager's update ends with a yield of the thread: a pass of these loops yields once, as
    // a pass of the plain client's loop does.
    while (connected && client->GetPeerType() != kClient && std::chrono::steady_clock::now() < until)
        client->Update();
    if (client->GetPeerType() != kClient)
        state.SkipWithError("the client did not connect");
    BitStream arguments;
    for (size_t i = 0; i < kPayload; ++i)
        arguments.WriteU8(uint8_t(i));
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            client->RPC("Hit", view, kRPCServer, arguments);
        client->RPC("End", view, kRPCServer, BitStream());
        while (!script.ackDue)
            client->Update();
        script.ackDue = false;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    client->Disconnect(100, true);
    client->UnregisterView(&view);
    Object::Delete(client);
}
BENCHMARK(BM_Rpc64Bytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RawEnetReliable64Bytes(benchmark::State& state)
{
    Far& far = GetFar();
    ENetHost* host = nullptr;
    ENetPeer* peer = ConnectRaw(host, far.rawPort);
    ENetEvent event;
    if (peer == nullptr)
        state.SkipWithError("the raw client did not connect");
    uint8_t payload[kPayload];
    for (size_t i = 0; i < kPayload; ++i)
        payload[i] = uint8_t(i);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            enet_peer_send(peer, 0, enet_packet_create(payload, kPayload, ENET_PACKET_FLAG_RELIABLE));
        enet_peer_send(peer, 0, enet_packet_create("\xFF", 1, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
        bool acked = false;
        while (!acked)
        {
            while (!acked && enet_host_service(host, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    acked = event.packet->dataLength == 1 && event.packet->data[0] == 0xFF;
                    enet_packet_destroy(event.packet);
                }
            }
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(host);
}
BENCHMARK(BM_RawEnetReliable64Bytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// A transform's values as the state writer serialises them.
struct TransformValues : INetworkObserved
{
    float position[3] = {};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    void SerializeState(StatePacker& packer, const NetworkMessageInfo*) override
    {
        packer.SerializeVector3(position, 1e-5f);
        packer.SerializeQuaternion(rotation, 1e-4f);
        packer.SerializeVector3(scale, 1e-5f);
    }
};

void BM_StateBytes100ViewsAt15Hz(benchmark::State& state)
{
    constexpr int kViews = 100, kTicks = 150;
    double deltaBytes = 0, fullBytes = 0;
    for (auto _ : state)
    {
        std::vector<TransformValues> values(kViews);
        std::vector<NetworkViewState> views(kViews);
        deltaBytes = fullBytes = 0;
        for (int v = 0; v < kViews; ++v)
        {
            views[size_t(v)].viewID = NetworkViewID::Scene(uint32_t(v + 1), 0);
            views[size_t(v)].observed = &values[size_t(v)];
        }
        for (int tick = 0; tick < kTicks; ++tick)
        {
            for (int v = 0; v < kViews; ++v)
            {
                TransformValues& t = values[size_t(v)];
                if (v % 3 == 0)
                {
                    const float angle = 0.01f * float(tick + v);
                    t.position[0] += 0.1f;
                    t.position[2] = std::sin(angle);
                    t.rotation[1] = std::sin(angle / 2);
                    t.rotation[3] = std::cos(angle / 2);
                }
                NetworkViewState& view = views[size_t(v)];
                BitStream delta;
                std::vector<uint8_t> next;
                const bool initial = tick == 0;
                const bool changed = view.WriteState(delta, initial ? kIdStateInitial : kIdStateUpdate, false, uint32_t(tick),
                                                     initial ? nullptr : &view.lastSentState, &next);
                if (initial || changed)
                {
                    deltaBytes += double(delta.GetNumberOfBytesUsed());
                    view.lastSentState.swap(next);
                }
                BitStream full;
                view.WriteState(full, kIdStateUpdate, false, uint32_t(tick), nullptr, nullptr);
                fullBytes += double(full.GetNumberOfBytesUsed());
            }
        }
        benchmark::DoNotOptimize(deltaBytes);
    }
    state.counters["delta_bytes"] = deltaBytes;
    state.counters["full_bytes"] = fullBytes;
    state.counters["ratio"] = deltaBytes / fullBytes;
}
BENCHMARK(BM_StateBytes100ViewsAt15Hz)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--network-peer") == 0)
    {
        Thread::SetMainThreadID(Thread::CurrentThreadID());
        GetMemoryManager().AttachMainThread();
        enet_initialize();
        return RunPeer();
    }
    enet_initialize();
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    StartObjects();
    // The RPCs' time over the plain packets' time: at most 1 / 0.7 = 1.43 meets the rate goal.
    const int result = RunInterleavedComparisons("NetworkBenchmark", argc, argv, {{"BM_Rpc64Bytes", "BM_RawEnetReliable64Bytes"}});
    Far& far = GetFar();
    if (far.pid != -1)
    {
        // The quit packet ends the far process.
        ENetHost* host = nullptr;
        if (ENetPeer* peer = ConnectRaw(host, far.rawPort))
        {
            ENetEvent event;
            enet_peer_send(peer, 0, enet_packet_create("\xFE", 1, ENET_PACKET_FLAG_RELIABLE));
            enet_host_flush(host);
            enet_host_service(host, &event, 100);
        }
        enet_host_destroy(host);
        int status = 0;
        waitpid(far.pid, &status, 0);
    }
    StopObjectModel();
    return result;
}
