// Fuzz target of the multiplayer layer's packet handling: any bytes as a packet from a connected
// player of a server, from the server of a client, or from the client's master server (the first
// byte picks the source), dispatched
// as the network manager's update dispatches them, with views of both synchronisation modes, a view
// of a real transform and a script RPC target registered; then the views' states are written again. Built with clang's
// -fsanitize=fuzzer (VEXRA_FUZZ) it is a libFuzzer target; otherwise its own main runs the files
// named on the command line, then random mutations of seed packets (every engine message kind,
// RPCs, relays and connection events).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Tools/Fuzz/FuzzMainThread.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
long g_StatesRead = 0, g_RpcsCalled = 0, g_Clones = 0;

struct Observed : INetworkObserved, INetworkRpcTarget
{
    float xyz[3] = {};
    bool flag = false;
    int32_t count = 0;
    uint8_t text[8] = {};
    NetworkViewID other;
    void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) override
    {
        g_StatesRead += info != nullptr ? 1 : 0;
        packer.SerializeVector3(xyz, 1e-5f);
        packer.SerializeBool(flag);
        packer.SerializeInt(count);
        packer.SerializeBytes(text, sizeof text);
        packer.SerializeViewID(other);
    }
    bool HasRpcMethod(const std::string& name) const override { return name == "Go"; }
    bool InvokeRpc(const std::string&, BitStream& arguments, const NetworkMessageInfo&) override
    {
        arguments.ReadI32();
        ++g_RpcsCalled;
        return arguments.Ok();
    }
};

// Clones of prefab 1 (two views each), at most 64 views alive; prefab 2 is no prefab.
struct Factory : INetworkObjectFactory
{
    std::list<NetworkViewState> views;
    Result Instantiate(int32_t prefab, uint8_t componentIndex, const float*, const float*, std::vector<NetworkViewState*>& out) override
    {
        if (prefab != 1 || views.size() >= 64)
            return kNotAPrefab;
        if (componentIndex != 255 && componentIndex > 3)
            return kComponentOutOfBounds;
        ++g_Clones;
        for (int i = 0; i < 2; ++i)
        {
            views.emplace_back();
            out.push_back(&views.back());
        }
        return kCreated;
    }
    int32_t CountViews(int32_t prefab) override { return prefab == 1 ? 2 : 0; }
    void Destroy(NetworkViewState& view) override
    {
        for (auto it = views.begin(); it != views.end(); ++it)
            if (&*it == &view)
            {
                views.erase(it);
                return;
            }
    }
};

struct Side
{
    Factory factory;
    NetworkManager* manager = nullptr;
    Observed observed[2];
    NetworkViewState views[2];
    // View 3 observes a real transform through the state serialisers.
    ObservedComponent* transformState = nullptr;
    NetworkViewState transformView;
    NetSystemAddress peer;  // the player (of the server) or the server (of the client)
};

Side g_Sides[2];
MasterServerInterface* g_Master = nullptr;  // over the client's manager

NetSystemAddress FakeAddress(uint16_t port)
{
    NetSystemAddress address;
    address.FromString("127.0.0.1", port);
    return address;
}

void Deliver(Side& side, const std::vector<uint8_t>& bytes)
{
    NetPacket packet;
    std::vector<uint8_t> copy = bytes;
    packet.data = copy.data();
    packet.length = uint32_t(copy.size());
    packet.sender = side.peer;
    side.manager->DispatchPacket(&packet);
}

void AdmitClient(Side& client)
{
    Deliver(client, {kIdConnectionRequestAccepted});
    Deliver(client, {kIdClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2});
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartFuzzMainThread();
    static std::vector<ClassListEntry> entries;
    entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
    entries.push_back({149, "NetworkManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &NetworkManager::MakeRegistration});
    entries.push_back({155, "MasterServerInterface", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &MasterServerInterface::MakeRegistration});
    StartObjectModelWithClasses(entries);
    LogCapture quiet;
    for (int s = 0; s < 2; ++s)
    {
        Side& side = g_Sides[s];
        side.manager = Object::Produce<NetworkManager>();
        side.manager->SetDebugLevel(2);
        side.manager->SetObjectFactory(&side.factory);
        side.manager->SetAssetToPrefab(NetworkAssetGUID{{1, 2, 3, 4}}, 1);
        side.manager->SetAssetToPrefab(NetworkAssetGUID{{5, 6, 7, 8}}, 2);
        for (int v = 0; v < 2; ++v)
        {
            side.views[v].viewID = NetworkViewID::Scene(uint32_t(v + 1), 0);
            side.views[v].observed = &side.observed[v];
            side.views[v].rpcTarget = &side.observed[v];
            side.views[v].stateSynchronization = v == 0 ? kStateSyncReliableDeltaCompressed : kStateSyncUnreliable;
            side.manager->RegisterView(&side.views[v]);
        }
    }
    for (Side& side : g_Sides)
    {
        GameObject* cube = CreateGameObjectWithComponents("Cube", {"Transform"});
        side.transformState = new ObservedComponent(cube->GetTransform()->GetInstanceID(), side.manager);
        side.transformView.viewID = NetworkViewID::Scene(3, 0);
        side.transformView.observed = side.transformState;
        side.manager->RegisterView(&side.transformView);
    }
    // The server with one player (admitted by its request), whose address owns views 2 and 3.
    Side& server = g_Sides[0];
    server.manager->InitializeServer(4, 0);
    server.peer = FakeAddress(40001);
    server.views[1].owner = server.peer;
    server.transformView.owner = server.peer;
    Deliver(server, {kIdRequestClientInit, 0, 0, 0, 1});
    // The client, accepted by its server and initialised.
    Side& client = g_Sides[1];
    client.manager->GetPeer().Startup(2, 0);
    client.peer = FakeAddress(40002);
    AdmitClient(client);
    g_Master = Object::Produce<MasterServerInterface>();
    g_Master->SetNetworkManager(client.manager);
    g_Master->SetAddress(FakeAddress(40003));
}

std::vector<uint8_t> StateMessage(uint8_t identifier, uint32_t sceneID, bool stamped)
{
    BitStream out;
    if (stamped)
    {
        out.WriteU8(27);
        out.WriteU64(1234);
    }
    out.WriteU8(identifier);
    NetworkViewID::Write(NetworkViewID::Scene(sceneID, 0), out);
    Observed values;
    values.xyz[0] = 1;
    values.count = 3;
    values.text[0] = 'a';
    std::vector<uint8_t> previous, next;
    StatePacker packer(out, false, identifier == kIdStateUpdate ? &previous : nullptr, sceneID == 1 ? &next : nullptr);
    values.SerializeState(packer, nullptr);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
}

std::vector<std::string> Seeds()
{
    Start();
    std::vector<std::vector<uint8_t>> packets;
    for (uint32_t view : {1u, 2u, 3u})
        for (uint8_t id : {uint8_t(kIdStateInitial), uint8_t(kIdStateUpdate)})
        {
            packets.push_back(StateMessage(id, view, true));
            packets.push_back(StateMessage(id, view, false));
        }
    BitStream rpcArguments;
    rpcArguments.WriteU8(kRPCOthers | kRPCBuffered);
    NetworkViewID::Write(NetworkViewID::Scene(1, 0), rpcArguments);
    rpcArguments.WriteI32(7);
    BitStream rpc;
    const uint32_t stamp = 99;
    NetPeer::WriteRpc(rpc, "Go", &rpcArguments, &stamp);
    packets.emplace_back(rpc.GetData(), rpc.GetData() + rpc.GetNumberOfBytesUsed());
    BitStream batch;
    batch.WriteU32(3);
    BitStream batchRpc;
    NetPeer::WriteRpc(batchRpc, "__RPCReceiveViewIDBatch", &batch, nullptr);
    packets.emplace_back(batchRpc.GetData(), batchRpc.GetData() + batchRpc.GetNumberOfBytesUsed());
    BitStream remove;
    remove.WriteU8(kIdRemoveRpcs);
    remove.WriteI32(-1);
    NetworkViewID::Write(NetworkViewID{}, remove);
    remove.WriteU32(~0u);
    packets.emplace_back(remove.GetData(), remove.GetData() + remove.GetNumberOfBytesUsed());
    BitStream relay;
    relay.WriteU8(kIdProxyServerMessage);
    relay.WriteAddress(FakeAddress(40001));
    relay.WriteStream(rpc);
    packets.emplace_back(relay.GetData(), relay.GetData() + relay.GetNumberOfBytesUsed());
    for (uint32_t guidWord : {1u, 5u})
    {
        BitStream instantiate;
        instantiate.WriteU32(0);
        for (uint32_t word = guidWord; word < guidWord + 4; ++word)
            instantiate.WriteU32(word);
        instantiate.WriteU8(255);
        for (int i = 0; i < 7; ++i)
            instantiate.WriteFloat(i == 6 ? 1.0f : 0.0f);
        instantiate.WriteI32(2);
        NetworkViewID::Write(NetworkViewID::Allocated(60), instantiate);
        NetworkViewID::Write(NetworkViewID::Allocated(61), instantiate);
        BitStream rpcInstantiate;
        NetPeer::WriteRpc(rpcInstantiate, "__RPCNetworkInstantiate", &instantiate, &stamp);
        packets.emplace_back(rpcInstantiate.GetData(), rpcInstantiate.GetData() + rpcInstantiate.GetNumberOfBytesUsed());
    }
    BitStream destroyed;
    NetworkViewID::Write(NetworkViewID::Allocated(60), destroyed);
    BitStream rpcDestroy;
    NetPeer::WriteRpc(rpcDestroy, "__RPCNetworkDestroy", &destroyed, nullptr);
    packets.emplace_back(rpcDestroy.GetData(), rpcDestroy.GetData() + rpcDestroy.GetNumberOfBytesUsed());
    packets.push_back({kIdClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 9});
    packets.push_back({kIdRequestClientInit, 0, 0, 0, 1});
    packets.push_back({kIdProxyInitServer, 0, 0, 0, 1, 0x12, 0x34});
    packets.push_back({kIdNatPunchthroughFailed, 0x80});
    // The punch-through's messages: an introduction, results, a missing and a lost target, a pong.
    packets.push_back({kIdNatConnectAt, 0, 0, 0, 0, 0, 0, 0, 9, 0xF5, 0xFF, 0xFF, 0xFE, 0x9C, 0x41, 1});
    packets.push_back({kIdNatPunchthroughSucceeded, 1});
    packets.push_back({kIdNatTargetNotConnected, 0, 0, 0, 0, 0, 0, 0, 9});
    packets.push_back({kIdNatConnectionToTargetLost, 0, 0, 0, 0, 0, 0, 0, 9});
    packets.push_back({kIdPong});
    packets.push_back({kIdConnectionLost});
    std::vector<std::string> seeds;
    for (const std::vector<uint8_t>& packet : packets)
        for (char side : {'\0', '\1'})
            seeds.push_back(std::string(1, side) + std::string(packet.begin(), packet.end()));
    // Master-server replies: a table of one host row, the identifier, a text message.
    BitStream reply;
    reply.WriteU8(kIdDatabaseQueryReply);
    reply.WriteU8(13);
    const uint8_t types[13] = {0, 1, 0, 1, 0, 1, 0, 0, 0, 2, 0, 1, 1};
    for (uint8_t type : types)
    {
        WriteMasterServerString(reply, "c", 32);
        reply.WriteU8(type);
    }
    reply.WriteU32(1);
    reply.WriteU32(1);
    for (uint8_t type : types)
    {
        MasterServerCell cell;
        cell.type = type;
        cell.number = 25000;
        cell.text = "game";
        cell.binary.assign(16, 0);
        std::memcpy(cell.binary.data(), "10.0.0.1", 8);
        reply.WriteBool(true);
        cell.WriteValue(reply);
    }
    BitStream text;
    text.WriteU8(kIdMasterServerTextMessage);
    text.WriteU32(4);
    text.WriteBytes("news", 4);
    for (const BitStream* stream : {&reply, &text})
        seeds.push_back(std::string(1, '\2') +
                        std::string(stream->GetData(), stream->GetData() + stream->GetNumberOfBytesUsed()));
    seeds.push_back(std::string("\2") + char(kIdMasterServerHostIdentifier) + std::string("\0\0\0\7", 4));
    return seeds;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    if (size < 2)
        return;
    // What the manager reports about bad packets is expected here; it is kept off the console.
    LogCapture quiet;
    const std::vector<uint8_t> packet(data + 1, data + size);
    if ((data[0] & 2) != 0)
    {
        // Through the client's dispatch, which hands packets from the master's address over.
        Side& client = g_Sides[1];
        const NetSystemAddress server = client.peer;
        client.peer = g_Master->GetAddress();
        Deliver(client, packet);
        client.peer = server;
        g_Master->SetAddress(FakeAddress(40003));  // a redirect moves it
        return;
    }
    Side& side = g_Sides[data[0] & 1];
    Deliver(side, packet);
    // What a packet may change is put back, so that every input meets the same peers.
    if (side.manager->GetRPCBuffer().size() > 64)
        side.manager->RemoveRPCs(-1, NetworkViewID{}, ~0u);
    if (&side == &g_Sides[0] && side.manager->FindPlayerID(side.peer) == -1)
        Deliver(side, {kIdRequestClientInit, 0, 0, 0, 1});
    if (&side == &g_Sides[1] && side.manager->GetPeerType() != kClient)
        AdmitClient(side);
    for (NetworkViewState& view : side.views)
    {
        BitStream out;
        std::vector<uint8_t> next;
        view.WriteState(out, kIdStateUpdate, false, 0, &view.lastReceivedState, &next);
    }
}

void Stop()
{
    // How far the inputs got: a run that never reaches a view or a script method tests little.
    std::printf("network packet fuzz: %ld states read, %ld script RPCs called, %ld clones made\n", g_StatesRead,
                g_RpcsCalled, g_Clones);
    for (Side& side : g_Sides)
    {
        for (NetworkViewState& view : side.views)
            side.manager->UnregisterView(&view);
        for (NetworkViewState& view : side.factory.views)
            side.manager->UnregisterView(&view);
        Object::Delete(side.manager);
        side.manager = nullptr;
    }
    StopObjectModel();
}

const FuzzTarget kTarget{"network packet", &Run, &Seeds, 2000, &MutateEdits, &Stop};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
