/*
 * Runs NetworkManager instances against each other over loopback sockets in one process, and
 * checks connecting, view ids, state, RPCs, instantiation and the helper services. The fixture
 * owns one server and one client, records their script messages as strings, and pumps both from
 * Run until a condition holds. Send ticks follow the hand-set g_Clock, while Run's own deadline
 * follows real time, so a test that wants state sent must move g_Clock forward. Other packets are
 * fed straight into ProcessPacket, without a connection. Managers keep pointers to registered
 * views, so views are unregistered before they go out of scope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/NetClock.h"
#include "Runtime/Networking/Legacy/NetServices.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkViewSerializers.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Networking/Legacy/Tests/NetworkTestClasses.h"

namespace
{
// A position that the server writes and the client reads.
struct Position : INetworkObserved
{
    float xyz[3] = {};
    // Goes up only for calls that carry message info, which is how the tests tell an arriving
    // state from one being written.
    int reads = 0;
    // Runs inside the packet handler, after xyz has been filled, so a test can change the manager
    // in the middle of its receive loop.
    std::function<void()> onRead;
    // The same call serves both directions: the packer either writes xyz or fills it. The
    // precision 1e-5 is the tolerance the movement tests compare with.
    void SerializeState(StatePacker& packer, const NetworkMessageInfo* info) override
    {
        packer.SerializeVector3(xyz, 1e-5f);
        if (info != nullptr)
        {
            ++reads;
            if (onRead)
                onRead();
        }
    }
};

// Seconds, moved by hand. The fixture's two managers read it; the extra managers some tests create
// are not given it and keep their own clock.
double g_Clock = 0;
double TestClock() { return g_Clock; }

class NetworkManagerTest : public ::testing::Test
{
protected:
    struct Side
    {
        NetworkManager* manager = nullptr;
        // One entry for each message, with the argument appended after a space where there is one,
        // as in "OnPlayerConnected 1".
        std::vector<std::string> messages;
    };
    Side server, client;

    void SetUp() override
    {
        // The object model has to run before Produce can make a manager, and TearDown stops it
        // only after both managers are deleted.
        StartNetworkObjects();
        for (Side* side : {&server, &client})
        {
            side->manager = Object::Produce<NetworkManager>();
            // The side's address travels as the user pointer and comes back in Record; the sides
            // are fixture members, so it stays valid for the whole test.
            side->manager->SetScriptMessageSink(&Record, side);
            side->manager->SetRealTimeClock(&TestClock);
        }
        // The clock is a global and would otherwise keep the value the previous test left.
        g_Clock = 0;
    }
    void TearDown() override
    {
        Object::Delete(client.manager);
        Object::Delete(server.manager);
        StopObjectModel();
    }
    // Static because it is passed as a plain function pointer. A message "OnFailedToConnect" with
    // argument 23 is stored as "OnFailedToConnect 23".
    static void Record(void* user, const char* message, bool hasArgument, int32_t argument)
    {
        Side* side = static_cast<Side*>(user);
        side->messages.push_back(hasArgument ? std::string(message) + " " + std::to_string(argument) : message);
    }
    // Compares whole strings, so "OnPlayerConnected" does not match the stored "OnPlayerConnected
    // 1".
    static bool Has(const Side& side, const std::string& message)
    {
        return std::find(side.messages.begin(), side.messages.end(), message) != side.messages.end();
    }
    // Updates server and client in turn until done returns true, or fails after 3 seconds of real
    // time. The condition is tested after the updates, so at least one round runs even if it holds
    // from the start. Tests that have more participants update them inside done.
    bool Run(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            server.manager->Update();
            client.manager->Update();
            if (done())
                return true;
            // Gives packets time to travel between the sockets before the next round.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Listens on port 0, so the system picks a free one and tests do not collide; the result is
    // the port really bound.
    uint16_t StartServer(const std::string& password = std::string())
    {
        EXPECT_TRUE(server.manager->InitializeServer(8, 0, password));
        return server.manager->GetPeer().GetInternalID().port;
    }
    void ConnectClient()
    {
        const uint16_t port = StartServer();
        ASSERT_EQ(client.manager->Connect("127.0.0.1", port), 0);
        // Waits for both ends, so that a test going on from here finds player 1 in the server's
        // list as well as a connected client.
        ASSERT_TRUE(Run([&] { return Has(client, "OnConnectedToServer") && Has(server, "OnPlayerConnected 1"); }));
    }
    // The client's own view of its address. Over loopback it equals the address the server stores
    // for the player, which the first test checks.
    NetSystemAddress ClientAddress() { return client.manager->GetPeer().GetInternalID(); }
};

// A packet handed to ProcessPacket directly, as the update would.
struct FakePacket
{
    NetPacket packet;
    std::vector<uint8_t> bytes;
    FakePacket(std::vector<uint8_t> data, const char* from = "10.0.0.9", uint16_t port = 4000) : bytes(std::move(data))
    {
        // The packet points into bytes, not into the parameter, which has been moved from by now.
        // The FakePacket must therefore outlive the handling of its packet.
        packet.data = bytes.data();
        packet.length = uint32_t(bytes.size());
        packet.sender.FromString(from, port);
    }
};
// A server-owned view and its copy on the client, registered while the pair lives.
struct MirroredView
{
    Position source, mirror;
    // sent belongs to the server and shown to the client; they are tied together only by their
    // equal view id.
    NetworkViewState sent, shown;
    NetworkManager& server;
    NetworkManager& client;
    // Both managers receive pointers to the members, so the object has to stay where it was built.
    MirroredView(NetworkManager& s, NetworkManager& c, uint32_t sceneID, int32_t mode) : server(s), client(c)
    {
        sent.viewID = shown.viewID = NetworkViewID::Scene(sceneID, 0);
        sent.observed = &source;
        shown.observed = &mirror;
        sent.stateSynchronization = shown.stateSynchronization = mode;
        // Only the server's state is given an owner, the server itself, which makes the server the
        // side that sends.
        sent.owner = server.GetPeer().GetInternalID();
        server.RegisterView(&sent);
        client.RegisterView(&shown);
    }
    // Runs at the end of the test body, before TearDown deletes the managers, and while the two
    // states still exist.
    ~MirroredView()
    {
        server.UnregisterView(&sent);
        client.UnregisterView(&shown);
    }
};
}  // namespace

TEST_F(NetworkManagerTest, ANewClientGetsItsPlayerIdAndExactlyTwoBatchesOfFiftyViewIds)
{
    ConnectClient();
    EXPECT_EQ(client.manager->GetPeerType(), kClient);
    EXPECT_EQ(client.manager->GetPlayerID(), 1);
    ViewIDBatchAllocator& ids = client.manager->GetViewIDAllocator();
    EXPECT_EQ(ids.GetBatchSize(), 50u);
    // Two batches of 50 give the 100 ids counted below.
    ASSERT_EQ(ids.ReceivedBatches().size(), 2u);
    EXPECT_EQ(ids.AvailableCount(), 100u);
    // The server knows whose batches they are.
    const NetworkViewID first = client.manager->AllocateViewID();
    // The server answers from its own record of handed-out batches, so no packet has to be
    // exchanged after the allocation.
    EXPECT_EQ(server.manager->GetViewIDAllocator().FindOwner(first), 1);
    ASSERT_EQ(server.manager->GetPlayers().size(), 1u);
    EXPECT_EQ(server.manager->GetPlayers()[0].address, ClientAddress());
    EXPECT_EQ(server.manager->GetPlayers()[0].guid, client.manager->GetPeer().GetGuid().ToString());
    // Falling under the minimum asks the server for one more batch, which arrives.
    EXPECT_EQ(ids.GetRequestedBatches(), 1);
    // Taking one id left 99 of 100, which is already under the minimum, so one request is open
    // until the server's reply is processed.
    ASSERT_TRUE(Run([&] { return ids.GetRequestedBatches() == 0; }));
    EXPECT_EQ(ids.ReceivedBatches().size(), 3u);
    // A batch number times 50 is the first id in that batch: batch 3, for example, would cover ids
    // 150 to 199.
    EXPECT_EQ(server.manager->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(ids.ReceivedBatches()[2] * 50)), 1);
}

TEST_F(NetworkManagerTest, LeavingClientsAreReportedOnTheServerAndDisconnectingTwiceSendsOneMessage)
{
    ConnectClient();
    // Closes the peer underneath the manager, so the server learns of the departure from the
    // connection and not from a call to Disconnect.
    client.manager->GetPeer().Shutdown(200);
    ASSERT_TRUE(Run([&] { return Has(server, "OnPlayerDisconnected 1"); }));
    EXPECT_TRUE(server.manager->GetPlayers().empty());

    server.manager->Disconnect(0, true);
    server.manager->Disconnect(0, true);
    // The count covers both calls above: the second finds the server already disconnected and adds
    // no message.
    EXPECT_EQ(std::count(server.messages.begin(), server.messages.end(), "OnDisconnectedFromServer 19"), 1);
    EXPECT_EQ(server.manager->GetPeerType(), kDisconnected);
}

TEST_F(NetworkManagerTest, AWrongPasswordReachesTheScriptsAsCode23)
{
    const uint16_t port = StartServer("right");
    LogCapture log;
    // Connect returns 0 because the attempt was started; the refusal arrives later as a packet,
    // during Run.
    ASSERT_EQ(client.manager->Connect("127.0.0.1", port, "wrong"), 0);
    ASSERT_TRUE(Run([&] { return Has(client, "OnFailedToConnect 23"); }));
    EXPECT_TRUE(log.Contains("The remote system is using a password and has refused our connection because we did not set the correct password."));
    EXPECT_TRUE(server.manager->GetPlayers().empty());
    // The server's password must not show up in any captured log line, whichever side wrote it.
    for (const CapturedMessage& m : log.Messages())
        EXPECT_EQ(m.message.find("right"), std::string::npos) << m.message;
}

TEST_F(NetworkManagerTest, ConnectionEventsGiveTheirTextsAndCodes)
{
    struct Case
    {
        uint8_t identifier;
        const char* text;
        // The number after the name is the packet's identifier, passed on unchanged as the script
        // argument.
        const char* message;  // null: none
    } cases[] = {
        {15, "The connection request to 10.0.0.9:4000 failed. Are you sure the server can be connected to?", "OnFailedToConnect 15"},
        {18, "The system we attempted to connect to is not accepting new connections.", "OnFailedToConnect 18"},
        {21, "We preset an RSA public key which does not match what the system we connected to is using.", "OnFailedToConnect 21"},
        {22, "We are banned from the system we attempted to connect to.", "OnFailedToConnect 22"},
        {26, "A packet has been tampered with in transit.", nullptr},
        {17, "New incoming connection but not a server.", nullptr},
        {19, "The server has disconnected from the client. Most likely the server has shut down.", "OnDisconnectedFromServer 19"},
        {20, "The server has disconnected from the client. Most likely the server has shut down.", "OnDisconnectedFromServer 20"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so the comparison below also catches a second, unwanted message.
        client.messages.clear();
        LogCapture log;
        FakePacket fake({c.identifier});
        client.manager->SetCurrentPacket(&fake.packet);
        client.manager->ProcessPacket(c.identifier);
        client.manager->SetCurrentPacket(nullptr);
        EXPECT_TRUE(log.Contains(c.text)) << int(c.identifier);
        if (c.message != nullptr)
            EXPECT_EQ(client.messages, std::vector<std::string>{c.message}) << int(c.identifier);
        else
            EXPECT_TRUE(client.messages.empty()) << int(c.identifier);
    }
}

TEST_F(NetworkManagerTest, HostilePacketsFromAConnectedPeerAreReportedAndChangeNothing)
{
    const uint16_t port = StartServer();
    // A bare peer without a manager. It connects on the transport level but does not go through
    // client initialization, so the server holds a connection that is not a player.
    NetPeer attacker;
    ASSERT_TRUE(attacker.Startup(1, 0));
    ASSERT_TRUE(attacker.Connect("127.0.0.1", port, "", 0, 12, 500));
    ASSERT_TRUE(Run([&] { return attacker.NumberOfConnections() == 1; }));
    NetSystemAddress serverAddress;
    serverAddress.FromString("127.0.0.1", port);
    // The server's log names senders by this text, so the expected errors are built from it at run
    // time.
    const std::string from = attacker.GetInternalID().ToString();

    // A server-owned view the attacker would like to move.
    Position position;
    NetworkViewState view;
    // The id comes from the server's own allocator and the owner is the server, so no other peer
    // has a right to send state for this view.
    view.viewID = server.manager->AllocateViewID();
    view.observed = &position;
    view.owner = server.manager->GetPeer().GetInternalID();
    server.manager->RegisterView(&view);
    // A well-formed head, identifier and view id, followed by 40 one bits as payload, which would
    // change the position if it were ever read.
    BitStream forgedState;
    forgedState.WriteU8(kIdStateUpdate);
    NetworkViewID::Write(view.viewID, forgedState);
    forgedState.WriteBits(~0ull, 40);

    // An envelope as the proxy would send it: its identifier, a client address, then the wrapped
    // message, here a request for client initialization.
    BitStream forgedRelay;
    forgedRelay.WriteU8(kIdProxyServerMessage);
    forgedRelay.WriteAddress(NetSystemAddress{0x0100007F, 9999});
    forgedRelay.WriteU8(kIdRequestClientInit);
    forgedRelay.WriteU32(1);
    forgedRelay.WriteU32(1);

    // Copies whole bytes, including a last one that is only partly used.
    auto bytes = [](const BitStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); };
    // The length byte promises 255 characters, but the packet is cut to 40 bytes, leaving 38 after
    // the identifier and the length.
    std::vector<uint8_t> hugeName = {kIdRpc, 255};
    hugeName.resize(40, 'x');
    struct Case
    {
        const char* name;
        // The state of an unknown view shows the short id form: 0x40 0x05 is a 0 bit for short, a
        // 1 bit for allocated and 14 bits holding 5, hence "AllocatedID: 5" in the error.
        std::vector<uint8_t> packet;
        std::string error;
    } cases[] = {
        {"short time stamp", {27, 0, 0, 0}, "Unhandled message 27 from " + from},
        {"proxy-only identifier", {132, 1}, "Unhandled message 132 from " + from},
        {"truncated RPC", {kIdRpc, 10, 'a', 'b'}, "RPC message cut off in its name"},
        {"oversized RPC name", hugeName, "RPC message cut off in its name"},
        {"unknown built-in RPC", {kIdRpc, 3, '_', '_', 'x', 0, 0, 0, 0}, "Unknown RPC __x"},
        {"script RPC without its view", {kIdRpc, 3, 'a', 'b', 'c', 0, 0, 0, 0}, "Malformed RPC 'abc' from " + from + ". Call was ignored."},
        {"script RPC from a non-player", {kIdRpc, 3, 'a', 'b', 'c', 0, 0, 0, 24, 1, 0x00, 0x09},
         "RPC 'abc' from " + from + ", which is not a connected player. Call was ignored."},
        {"client init to a server", {kIdClientInit, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, "Malformed client initialization from " + from + ". Packet was ignored."},
        {"init request without version", {kIdRequestClientInit}, "Unhandled message 131 from " + from},
        {"relay from a non-proxy", bytes(forgedRelay), "Relayed message from " + from + ", which is not the proxy server. Packet was ignored."},
        {"empty state", {kIdStateUpdate}, "Malformed state message from " + from + ". Packet was ignored."},
        {"state of an unknown view", {kIdStateInitial, 0x40, 0x05}, "View ID AllocatedID: 5 not found during lookup. Strange behaviour may occur"},
        {"proxy reply from a non-proxy", {kIdProxyInitServer, 0, 0, 0, 1, 0x12, 0x34}, "Unhandled message 136 from " + from},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Reliable and ordered, so each case is handled after the ones before it, and a missing
        // error means it was not reported rather than that the packet got lost.
        ASSERT_TRUE(attacker.Send(c.packet.data(), c.packet.size(), kNetPriorityHigh, kNetReliableOrdered, 0, serverAddress, false));
        EXPECT_TRUE(Run([&] { return log.Contains(c.error); })) << c.name;
    }
    {
        // The attacker is not a player: its state is ignored before anything is read.
        LogCapture log;
        // The line about ignored state is looked for with debug output switched on.
        server.manager->SetDebugLevel(1);
        const std::vector<uint8_t> state = bytes(forgedState);
        ASSERT_TRUE(attacker.Send(state.data(), state.size(), kNetPriorityHigh, kNetReliableOrdered, 0, serverAddress, false));
        EXPECT_TRUE(Run([&] {
            return log.Contains("Received state update for view '" + view.viewID.ToString() +
                                "' and ignored it because the channel 0 is disabled.\n");
        }));
    }
    // Checked after the error of each packet was seen, so the packets have been handled and not
    // merely not arrived yet.
    EXPECT_EQ(position.reads, 0);
    EXPECT_EQ(position.xyz[0], 0.0f);
    EXPECT_TRUE(server.manager->GetPlayers().empty());
    EXPECT_TRUE(server.messages.empty());
    server.manager->UnregisterView(&view);
}

TEST_F(NetworkManagerTest, AClientMayNotMoveAViewItDoesNotOwn)
{
    ConnectClient();
    Position serverSide;
    NetworkViewState view;
    view.viewID = NetworkViewID::Scene(3, 0);
    view.observed = &serverSide;
    // The client is a real player here, unlike in the test above, so the ownership of the view is
    // what decides.
    view.owner = server.manager->GetPeer().GetInternalID();
    server.manager->RegisterView(&view);
    LogCapture log;
    BitStream forged;
    // The initial form carries the values in full, so it would need no earlier state to be
    // applied.
    forged.WriteU8(kIdStateInitial);
    NetworkViewID::Write(view.viewID, forged);
    forged.WriteFloat(5);
    forged.WriteFloat(5);
    forged.WriteFloat(5);
    // Sent through the peer, past the client's manager, which holds no such view and would not
    // send one it does not own.
    ASSERT_TRUE(client.manager->GetPeer().Send(forged, kNetPriorityHigh, kNetReliableOrdered, 0,
                                               client.manager->GetServerAddress(), false));
    const std::string error = "State update for view 'SceneID: 3 Level Prefix: 0' from " + ClientAddress().ToString() +
                              ", which does not own it. Packet was ignored.";
    // Waiting for the error first makes the zero reads below meaningful: the packet has arrived
    // and was turned away.
    EXPECT_TRUE(Run([&] { return log.Contains(error); }));
    EXPECT_EQ(serverSide.reads, 0);
    server.manager->UnregisterView(&view);
}

TEST_F(NetworkManagerTest, AServerViewMovesOnTheClientWithinItsPrecisionAfterEachUpdate)
{
    ConnectClient();
    MirroredView pair(*server.manager, *client.manager, 1, kStateSyncReliableDeltaCompressed);
    Position& source = pair.source;
    Position& mirror = pair.mirror;
    float x = 0;
    for (int tick = 1; tick <= 20; ++tick)
    {
        // Every third tick moves by 4e-6, less than the precision of 1e-5, so nothing is sent.
        // After tick 3 the source is at about 0.100004 while the client still shows 0.1. The next
        // step of 0.05 brings it up to date.
        x += tick % 3 == 0 ? 0.000004f : 0.05f;
        source.xyz[0] = x;
        source.xyz[1] = -x;
        // The clock moves 0.1 s for each step, so that a send becomes due every time.
        g_Clock = tick * 0.1;
        const int before = mirror.reads;
        server.manager->Update();
        // Waiting on a held-back tick would run into Run's time limit, because no read is coming.
        if (tick == 1 || tick % 3 != 0)
        {
            ASSERT_TRUE(Run([&] { return mirror.reads > before; })) << tick;
        }
        // Also holds on the ticks without a send, since the difference held back stays within the
        // precision. The extra 0.0001e-5 leaves room for float rounding.
        EXPECT_NEAR(mirror.xyz[0], x, 1.0001e-5f) << tick;
        EXPECT_NEAR(mirror.xyz[1], -x, 1.0001e-5f) << tick;
    }
    EXPECT_TRUE(pair.shown.initialStateReceived);
}

TEST_F(NetworkManagerTest, AnObservedTransformOnTheServerIsFollowedByItsMirrorOnTheClient)
{
    ConnectClient();
    GameObject* cube = CreateGameObjectWithComponents("Cube", {"Transform"});
    GameObject* copy = CreateGameObjectWithComponents("Cube copy", {"Transform"});
    auto* moved = static_cast<Transform*>(cube->GetTransform());
    auto* shown = static_cast<Transform*>(copy->GetTransform());
    // Each observer names its transform by instance id and belongs to the manager of its own side,
    // so one object model can hold both the original and the copy.
    ObservedComponent source(moved->GetInstanceID(), server.manager), mirror(shown->GetInstanceID(), client.manager);
    NetworkViewState sent, seen;
    sent.viewID = seen.viewID = NetworkViewID::Scene(21, 0);
    sent.observed = &source;
    seen.observed = &mirror;
    sent.owner = server.manager->GetPeer().GetInternalID();
    server.manager->RegisterView(&sent);
    client.manager->RegisterView(&seen);
    // Set once before the first tick and not changed again, so the later rounds show that an
    // unchanged scale stays intact while the position moves.
    moved->SetLocalScale(Vector3f(1, 2, 1));
    for (int tick = 1; tick <= 10; ++tick)
    {
        // Multiples of a quarter and a half are exact in float, so the comparison measures the
        // transfer and not the arithmetic. Tick 10 gives (2.5, 1, -5).
        const Vector3f at(0.25f * float(tick), 1.0f, -0.5f * float(tick));
        moved->SetLocalPosition(at);
        g_Clock = tick * 0.1;
        server.manager->Update();
        ASSERT_TRUE(Run([&] { return Magnitude(shown->GetLocalPosition() - at) <= 1e-5f; })) << tick;
        EXPECT_LE(Magnitude(shown->GetLocalScale() - Vector3f(1, 2, 1)), 1e-5f) << tick;
    }
    EXPECT_TRUE(seen.initialStateReceived);
    // The views point to observers that point to the transforms, so they are unregistered before
    // the objects are destroyed.
    server.manager->UnregisterView(&sent);
    client.manager->UnregisterView(&seen);
    DestroyGameObjectHierarchy(*cube);
    DestroyGameObjectHierarchy(*copy);
}

TEST_F(NetworkManagerTest, TheSendTickIsStrictAndNeedsAPlayer)
{
    const uint16_t port = StartServer();
    Position source;
    NetworkViewState view;
    view.viewID = NetworkViewID::Scene(2, 0);
    view.observed = &source;
    server.manager->RegisterView(&view);
    g_Clock = 100;
    server.manager->Update();
    // The value -1 means no tick has been taken. Leaving it there lets the first player get state
    // at once instead of waiting for another interval.
    EXPECT_EQ(server.manager->GetLastSendTime(), -1.0f) << "no players: nothing sent, the tick not taken";

    ASSERT_EQ(client.manager->Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(Run([&] { return Has(server, "OnPlayerConnected 1"); }));
    // The clock still stands at 100; the tick refused earlier was taken as soon as there was a
    // player.
    EXPECT_EQ(server.manager->GetLastSendTime(), 100.0f);
    server.manager->SetSendRate(4);  // a tick every 0.25 s
    // Here 100 + 1/4 is exactly 100.25 and exact in binary, so this tests the comparison itself: a
    // tick needs the time to be greater, not equal.
    g_Clock = 100.25;
    server.manager->Update();
    EXPECT_EQ(server.manager->GetLastSendTime(), 100.0f) << "exactly one interval later is not yet later";
    g_Clock = 100.2501;
    server.manager->Update();
    // Compared as floats because the stored send time is a float while the clock is a double.
    EXPECT_FLOAT_EQ(server.manager->GetLastSendTime(), 100.2501f);
    server.manager->UnregisterView(&view);
}

TEST_F(NetworkManagerTest, ViewsGoOnlyWhereTheyMayAndADeltaBeforeTheInitialStateIsRejected)
{
    ConnectClient();
    // A server view owned by the client is not sent back to it; a client view it does not own is
    // never sent.
    Position ownedByClient, notOwned, clientCopy, serverCopy;
    NetworkViewState serverView, clientView, clientOther, serverOther;
    serverView.viewID = clientView.viewID = NetworkViewID::Scene(4, 0);
    clientOther.viewID = serverOther.viewID = NetworkViewID::Scene(5, 0);
    // The server's copy of view 4 belongs to the client, so sending it there would overwrite the
    // owner's own values.
    serverView.owner = ClientAddress();
    serverView.observed = &ownedByClient;
    clientView.observed = &clientCopy;
    clientOther.observed = &notOwned;
    serverOther.observed = &serverCopy;
    serverOther.owner = ClientAddress();
    server.manager->RegisterView(&serverView);
    client.manager->RegisterView(&clientView);
    client.manager->RegisterView(&clientOther);
    server.manager->RegisterView(&serverOther);
    // Values other than the defaults, so a state sent by mistake would have something to carry.
    ownedByClient.xyz[0] = notOwned.xyz[0] = 1;
    // One second for each round makes a send due each time, and the short sleep lets a wrongly
    // sent packet arrive. Thirty rounds with no read are the evidence that nothing was sent.
    for (int tick = 1; tick <= 30; ++tick)
    {
        g_Clock = tick;
        server.manager->Update();
        client.manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(clientCopy.reads, 0);
    EXPECT_EQ(serverCopy.reads, 0);

    // Server state marked as already sent: its first message is an update, which the client,
    // having no initial state, rejects.
    MirroredView pair(*server.manager, *client.manager, 6, kStateSyncReliableDeltaCompressed);
    // The flag is kept per player, under the player's initIndex. Setting it by hand makes the
    // server skip the full state and begin with an update.
    pair.sent.SetInitialStateSent(server.manager->GetPlayers()[0].initIndex, true);
    pair.source.xyz[0] = 3;
    LogCapture log;
    // Later than the 30 the loop above ended with, so the next send is due.
    g_Clock = 50;
    EXPECT_TRUE(Run([&] {
        return log.Contains("Received state update for view ID SceneID: 6 Level Prefix: 0 but no initial state has ever been sent. Ignoring message.\n");
    }));
    // The client has registered the view, so the missing initial state is the reason it was not
    // read.
    EXPECT_EQ(pair.mirror.reads, 0);
    for (NetworkViewState* v : {&serverView, &serverOther})
        server.manager->UnregisterView(v);
    for (NetworkViewState* v : {&clientView, &clientOther})
        client.manager->UnregisterView(v);
}

TEST_F(NetworkManagerTest, StoppingTheMessageQueueInAHandlerEndsTheLoopAfterThatPacket)
{
    ConnectClient();
    MirroredView pair(*server.manager, *client.manager, 7, kStateSyncUnreliable);
    Position& source = pair.source;
    Position& mirror = pair.mirror;
    // Stops the queue from inside the first state's handler, while two more packets are waiting.
    mirror.onRead = [&] { client.manager->SetMessageQueueRunning(false); };
    // Only the server is updated here, so the three states pile up on the client's side unhandled.
    for (int i = 1; i <= 3; ++i)
    {
        source.xyz[0] = float(i);
        g_Clock = i;
        server.manager->Update();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the three states reach the client's queue
    // Three packets are waiting, but the loop ends after the one whose handler stopped the queue.
    client.manager->Update();
    EXPECT_EQ(mirror.reads, 1);
    client.manager->Update();
    EXPECT_EQ(mirror.reads, 1) << "a stopped queue receives nothing";
    // The hook has to go first, or the next state would stop the queue again.
    mirror.onRead = nullptr;
    client.manager->SetMessageQueueRunning(true);
    client.manager->Update();
    // The two packets kept back are handled in one update, 1 + 2 = 3, and in order, as the last
    // value shows.
    EXPECT_EQ(mirror.reads, 3);
    EXPECT_EQ(mirror.xyz[0], 3.0f);
}

namespace
{
// The observed script of a view in these tests: one method "Hit" taking an int.
struct HitScript : INetworkRpcTarget
{
    struct Call
    {
        int32_t value;
        double timestamp;
        // The player id of the caller; calls made by the server itself arrive with 0.
        int32_t sender;
    };
    std::vector<Call> calls;
    // An exact, case-sensitive match, so "hit" is not a method of this script.
    bool HasRpcMethod(const std::string& name) const override { return name == "Hit"; }
    bool InvokeRpc(const std::string&, BitStream& arguments, const NetworkMessageInfo& info) override
    {
        const int32_t value = arguments.ReadI32();
        // A missing argument fails the read, and a whole unread byte means too many arguments. Up
        // to 7 spare bits are accepted, as a message is padded to full bytes. Two ints leave 32
        // bits and are refused.
        if (!arguments.Ok() || arguments.BitsLeft() >= 8)
            return false;
        calls.push_back({value, info.timestamp, info.sender});
        return true;
    }
};

// A manager beside the fixture's two, for the tests with more players.
struct ExtraClient
{
    // Made when the struct is constructed, so an ExtraClient needs a running object model and must
    // be gone before TearDown stops it.
    NetworkManager* manager = Object::Produce<NetworkManager>();
    HitScript script;
    NetworkViewState view;
    ExtraClient()
    {
        // The same scene id as the server's view in the RPC test, which is how a call finds its
        // counterpart on each machine.
        view.viewID = NetworkViewID::Scene(9, 0);
        view.rpcTarget = &script;
        view.stateSynchronization = kStateSyncOff;
        manager->RegisterView(&view);
    }
    ~ExtraClient()
    {
        // The manager is still alive here; its pointer to the view must be dropped before either
        // of them goes.
        manager->UnregisterView(&view);
        Object::Delete(manager);
    }
};
}  // namespace

TEST_F(NetworkManagerTest, RPCModesAreRelayedAndBufferedAndLateJoinersGetTheBufferAtTheirJoinTime)
{
    const uint16_t port = StartServer();
    HitScript serverScript;
    NetworkViewState serverView;
    serverView.viewID = NetworkViewID::Scene(9, 0);
    serverView.rpcTarget = &serverScript;
    serverView.stateSynchronization = kStateSyncOff;
    server.manager->RegisterView(&serverView);
    ExtraClient caller, other;
    // Updates the extra managers inside the condition, after the server, and only then tests it.
    // late takes part once that client exists.
    auto runAll = [&](const std::function<bool()>& done, ExtraClient* late = nullptr) {
        return Run([&] {
            caller.manager->Update();
            other.manager->Update();
            if (late != nullptr)
                late->manager->Update();
            return done();
        });
    };
    // The caller joins first: it is player 1.
    for (ExtraClient* c : {&caller, &other})
    {
        ASSERT_EQ(c->manager->Connect("127.0.0.1", port), 0);
        // Each client is fully connected before the next one starts, which fixes the player ids as
        // 1 for caller and 2 for other.
        ASSERT_TRUE(runAll([&] { return c->manager->GetPeerType() == kClient; }));
    }
    ASSERT_EQ(caller.manager->GetPlayerID(), 1);

    struct Case
    {
        int32_t mode;
        // What the mode should cause: the caller runs the call itself, the other client receives
        // it, the server keeps it for later players. Modes 4 to 6 repeat 0 to 2 with buffering
        // added.
        bool atCaller, relayed, buffered;
    } cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, true, false},
                 {4, false, false, true},  {5, false, true, true},  {6, true, true, true}};
    for (const Case& c : cases)
    {
        BitStream arguments;
        // The value names the mode, so a call found later, even in the replay, can be traced to
        // its case.
        arguments.WriteI32(100 + c.mode);
        const size_t buffered = server.manager->GetRPCBuffer().size();
        // The scripts collect calls over all cases, so each check works with the growth since this
        // point.
        const size_t atServer = serverScript.calls.size(), atOther = other.script.calls.size(), atCaller = caller.script.calls.size();
        ASSERT_TRUE(caller.manager->RPC("Hit", caller.view, c.mode, arguments)) << c.mode;
        ASSERT_TRUE(runAll([&] { return serverScript.calls.size() > atServer; })) << c.mode;
        // A marker call from the server to everybody: once it arrived, anything relayed did too.
        BitStream marker;
        // No case sends -1, so the marker cannot be taken for a call under test.
        marker.WriteI32(-1);
        server.manager->RPC("Hit", serverView, kRPCOthers, marker);
        // Needs both growth and the marker in last place, since the marker of the previous case is
        // still in the list.
        auto markerArrived = [](const HitScript& script, size_t before) {
            return script.calls.size() > before && script.calls.back().value == -1;
        };
        ASSERT_TRUE(runAll([&] { return markerArrived(other.script, atOther) && markerArrived(caller.script, atCaller); })) << c.mode;
        EXPECT_EQ(serverScript.calls.back().value, 100 + c.mode);
        EXPECT_EQ(serverScript.calls.back().sender, 1) << "the caller's player id";
        // The marker accounts for one new call, so two mean that the case's own call was relayed
        // as well.
        const bool relayed = other.script.calls.size() - atOther == 2;
        EXPECT_EQ(relayed, c.relayed) << c.mode;
        // Subtracting the marker leaves the caller's own copy: for mode 2 that is 2 - 1 = 1, for
        // mode 0 it is 1 - 1 = 0.
        EXPECT_EQ(caller.script.calls.size() - atCaller - 1 == 1, c.atCaller) << c.mode;
        EXPECT_EQ(server.manager->GetRPCBuffer().size() - buffered, c.buffered ? 1u : 0u) << c.mode;
        if (relayed)
        {
            // The relay keeps the caller's stamp: the same moment the server saw.
            EXPECT_NEAR(other.script.calls[atOther].timestamp, serverScript.calls.back().timestamp, 0.05) << c.mode;
        }
    }

    // Puts clear distance between the original calls and the join, far more than the 0.01 s
    // tolerance used below, so an old stamp would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double joined = GetNetworkTimeMs() / 1000.0;
    ExtraClient late;
    ASSERT_EQ(late.manager->Connect("127.0.0.1", port), 0);
    // Three calls are expected, from modes 4, 5 and 6. The unbuffered calls and the markers are
    // not replayed.
    ASSERT_TRUE(runAll([&] { return late.script.calls.size() == 3; }, &late));
    EXPECT_EQ(late.script.calls[0].value, 104);
    EXPECT_EQ(late.script.calls[1].value, 105);
    EXPECT_EQ(late.script.calls[2].value, 106);
    for (const HitScript::Call& call : late.script.calls)
        EXPECT_GE(call.timestamp, joined - 0.01) << "a replay carries the replay time";
    // The two earlier clients hold ids 1 and 2, so the late one is player 3.
    EXPECT_TRUE(std::find(server.messages.begin(), server.messages.end(), "OnPlayerConnected 3") != server.messages.end());
    server.manager->UnregisterView(&serverView);
}

TEST_F(NetworkManagerTest, RemoveRPCsMatchesGroupViewAndPlayerAndMaskZeroRemovesNothing)
{
    StartServer();
    server.manager->SetDebugLevel(1);
    BitStream none;
    // The rows give view, player and group in this order, while AddRPCToBuffer takes the player
    // before the view.
    for (const auto& [name, view, player, group] :
         std::vector<std::tuple<const char*, uint32_t, int32_t, uint32_t>>{{"A", 1, 0, 0}, {"B", 2, 0, 1}, {"C", 1, 2, 0}, {"D", 3, 2, 5}})
        server.manager->AddRPCToBuffer(name, player, NetworkViewID::Scene(view, 0), group, none);
    {
        LogCapture log;
        // Player -1 and the default view id match anything, so the empty group mask alone keeps
        // the four entries.
        server.manager->RemoveRPCs(-1, NetworkViewID{}, 0);
        EXPECT_TRUE(log.Contains("0 RPC function were removed with RemoveRPC"));
        EXPECT_EQ(server.manager->GetRPCBuffer().size(), 4u);
    }
    // The conditions must hold together: A shares the view but belongs to player 0, and D shares
    // the player but has view 3.
    server.manager->RemoveRPCs(2, NetworkViewID::Scene(1, 0), ~0u);  // C
    // The mask has one bit for each group, so 1 << 1 selects group 1. The entries A and C of group
    // 0 would not be touched by it.
    server.manager->RemoveRPCs(-1, NetworkViewID{}, 1u << 1);           // B
    ASSERT_EQ(server.manager->GetRPCBuffer().size(), 2u);
    // Removing from the middle keeps the order of the remaining entries, which is also the order
    // in which they would be replayed.
    EXPECT_EQ(server.manager->GetRPCBuffer()[0].name, "A");
    EXPECT_EQ(server.manager->GetRPCBuffer()[1].name, "D");
    LogCapture log;
    server.manager->RemoveRPCs(-1, NetworkViewID{}, ~0u);
    EXPECT_TRUE(server.manager->GetRPCBuffer().empty());
    EXPECT_TRUE(log.Contains("2 RPC function were removed with RemoveRPC"));
}

TEST_F(NetworkManagerTest, OnlyTheViewsScriptMethodsWithMatchingArgumentsCanBeCalled)
{
    ConnectClient();
    HitScript serverScript, clientScript;
    NetworkViewState serverView, clientView;
    serverView.viewID = clientView.viewID = NetworkViewID::Scene(11, 0);
    serverView.rpcTarget = &serverScript;
    clientView.rpcTarget = &clientScript;
    serverView.stateSynchronization = clientView.stateSynchronization = kStateSyncOff;
    server.manager->RegisterView(&serverView);
    client.manager->RegisterView(&clientView);
    // Two ints for a method that takes one: the first is read correctly and the 32 bits left over
    // make HitScript refuse the call.
    BitStream wide;
    wide.WriteI32(1);
    wide.WriteI32(2);
    struct Case
    {
        const char* name;
        BitStream arguments;
        std::string error;
    } cases[] = {
        {"Quit", BitStream(), "RPC call failed because the function 'Quit' does not exist in any script attached to'SceneID: 11 Level Prefix: 0'"},
        {"hit", BitStream(), "RPC call failed because the function 'hit' does not exist in any script attached to'SceneID: 11 Level Prefix: 0'"},
        {"Hit", BitStream(), "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Hit' of 'SceneID: 11 Level Prefix: 0'."},
        {"Hit", wide, "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Hit' of 'SceneID: 11 Level Prefix: 0'."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // The client sends the call without judging its name or arguments, so RPC succeeds here
        // and the error comes from the receiving server.
        ASSERT_TRUE(client.manager->RPC(c.name, clientView, kRPCServer, c.arguments));
        EXPECT_TRUE(Run([&] { return log.Contains(c.error); })) << c.name;
    }
    // Also covers the call with too many arguments: its first int was readable, but nothing was
    // recorded.
    EXPECT_TRUE(serverScript.calls.empty());
    // The built-in names cannot be called as script methods.
    EXPECT_FALSE(client.manager->RPC("__RPCRequestViewIDBatch", clientView, kRPCServer, BitStream()));
    server.manager->UnregisterView(&serverView);
    client.manager->UnregisterView(&clientView);
}

TEST_F(NetworkManagerTest, AClientThroughTheProxyIsInitialisedGetsStateAndRPCsAndItsDepartureIsRelayed)
{
    NetProxyService proxy;
    ASSERT_TRUE(proxy.Start(0));
    NetSystemAddress proxyAddress;
    proxyAddress.FromString("127.0.0.1", proxy.Port());
    for (Side* side : {&server, &client})
    {
        // Set on both sides before the server starts and the client connects, since those steps
        // decide whether the proxy is used.
        side->manager->SetUseProxy(true);
        side->manager->SetProxyAddress(proxyAddress);
    }
    const uint16_t port = StartServer();
    // The proxy is a third participant with its own queue; without its updates nothing would be
    // passed on between the two managers.
    auto runAll = [&](const std::function<bool()>& done) {
        return Run([&] {
            proxy.Update();
            return done();
        });
    };
    ASSERT_TRUE(runAll([&] { return Has(server, "OnServerInitialized -2"); }));
    // The port on the proxy that stands for this server, as opposed to the port the server itself
    // is bound to.
    EXPECT_EQ(server.manager->GetRelayPort(), 20000);

    ASSERT_EQ(client.manager->Connect("127.0.0.1", port), 0);
    // The client connected with the server's port, yet from here on its server address is the
    // proxy's, as checked below.
    ASSERT_TRUE(runAll([&] { return Has(client, "OnConnectedToServer") && Has(server, "OnPlayerConnected 1"); }));
    ASSERT_EQ(server.manager->GetPlayers().size(), 1u);
    EXPECT_TRUE(server.manager->GetPlayers()[0].relayed);
    EXPECT_EQ(server.manager->GetPlayers()[0].address, ClientAddress()) << "the client as the proxy sees it";
    EXPECT_EQ(client.manager->GetServerAddress(), proxyAddress);
    EXPECT_EQ(client.manager->GetViewIDAllocator().ReceivedBatches().size(), 2u);

    // State from the server, an RPC each way.
    MirroredView pair(*server.manager, *client.manager, 12, kStateSyncReliableDeltaCompressed);
    HitScript serverScript, clientScript;
    // The pair has already registered its states, but the managers hold pointers to them, so a
    // target set now is still found.
    pair.sent.rpcTarget = &serverScript;
    pair.shown.rpcTarget = &clientScript;
    pair.source.xyz[2] = 4.5f;
    // Moves the clock off 0, so that a send is due in the next server update.
    g_Clock = 10;
    ASSERT_TRUE(runAll([&] { return pair.mirror.reads > 0; }));
    // Exact equality is right here, because a first state carries its values in full and not
    // within a precision.
    EXPECT_EQ(pair.mirror.xyz[2], 4.5f);
    BitStream seven;
    seven.WriteI32(7);
    ASSERT_TRUE(client.manager->RPC("Hit", pair.shown, kRPCServer, seven));
    ASSERT_TRUE(runAll([&] { return !serverScript.calls.empty(); }));
    EXPECT_EQ(serverScript.calls[0].value, 7);
    // The proxy sits in between, but the call is still credited to the player and not to the
    // proxy.
    EXPECT_EQ(serverScript.calls[0].sender, 1);
    ASSERT_TRUE(server.manager->RPC("Hit", pair.sent, kRPCOthers, seven));
    ASSERT_TRUE(runAll([&] { return !clientScript.calls.empty(); }));
    EXPECT_EQ(clientScript.calls[0].sender, 0);

    // The connection that ends is the one to the proxy, which has to tell the server about it.
    client.manager->GetPeer().Shutdown(200);
    ASSERT_TRUE(runAll([&] { return Has(server, "OnPlayerDisconnected 1"); }));
    EXPECT_EQ(proxy.ClientCount(), 0u);
    proxy.Stop();
}

namespace
{
// Clones of prefab 1 have `viewsPerClone` views; prefab 2 is no prefab.
struct FakeFactory : INetworkObjectFactory
{
    int32_t viewsPerClone = 2;
    // A list, because the managers keep pointers to these views and adding more must not move the
    // earlier ones.
    std::list<NetworkViewState> views;
    std::vector<uint8_t> componentIndices;
    int destroyed = 0;
    // Makes the views for one clone and hands their addresses out; the manager gives them ids and
    // owners afterwards. Nothing is created for another prefab.
    Result Instantiate(int32_t prefab, uint8_t componentIndex, const float*, const float*, std::vector<NetworkViewState*>& out) override
    {
        if (prefab != 1)
            return kNotAPrefab;
        componentIndices.push_back(componentIndex);
        for (int32_t i = 0; i < viewsPerClone; ++i)
        {
            views.emplace_back();
            views.back().stateSynchronization = kStateSyncOff;
            out.push_back(&views.back());
        }
        return kCreated;
    }
    int32_t CountViews(int32_t prefab) override { return prefab == 1 ? viewsPerClone : 0; }
    // Only counts. The view stays in the list, so a test can still look at its id and unregister
    // it.
    void Destroy(NetworkViewState&) override { ++destroyed; }
};
const NetworkAssetGUID kPrefabGUID{{1, 2, 3, 4}};
}  // namespace

TEST_F(NetworkManagerTest, AnInstantiatedPrefabAppearsEverywhereIncludingLaterPlayersAndIsDestroyedEverywhere)
{
    ConnectClient();
    FakeFactory serverFactory, clientFactory;
    for (auto [side, factory] : {std::pair{&server, &serverFactory}, std::pair{&client, &clientFactory}})
    {
        side->manager->SetObjectFactory(factory);
        // Both sides need the mapping, since the message names the asset by GUID and each side
        // looks up its own prefab.
        side->manager->SetAssetToPrefab(kPrefabGUID, 1);
        side->manager->SetAssetToPrefab(NetworkAssetGUID{{9, 9, 9, 9}}, 2);
    }
    const float position[3] = {1, 2, 3}, rotation[4] = {0, 0, 0, 1};
    ASSERT_TRUE(server.manager->Instantiate(kPrefabGUID, 255, position, rotation, 0));
    // Checked without running any updates: the server's clone exists as soon as Instantiate
    // returns.
    ASSERT_EQ(serverFactory.views.size(), 2u);
    ASSERT_TRUE(Run([&] { return clientFactory.views.size() == 2; }));
    EXPECT_EQ(clientFactory.componentIndices, std::vector<uint8_t>{255}) << "255: the whole prefab";
    auto serverView = serverFactory.views.begin();
    auto clientView = clientFactory.views.begin();
    // Views are matched by their position in the clone, so both factories must hand them out in
    // the same order for the ids to agree.
    for (int i = 0; i < 2; ++i, ++serverView, ++clientView)
    {
        EXPECT_EQ(serverView->viewID, clientView->viewID) << i;
        EXPECT_EQ(serverView->owner, server.manager->GetPeer().GetInternalID()) << i;
        // The clone belongs to the server, and the client leaves the owner unset instead of taking
        // itself.
        EXPECT_EQ(clientView->owner.binaryAddress, 0u) << "not the client's own" << i;
        EXPECT_EQ(client.manager->FindView(clientView->viewID), &*clientView) << i;
    }

    // A later player gets the clone from the buffer, with fewer views than ids: reported.
    NetworkManager* late = Object::Produce<NetworkManager>();
    FakeFactory lateFactory;
    // The buffered call carries two ids, but this clone offers one view. The mismatch is logged
    // and the clone is still made.
    lateFactory.viewsPerClone = 1;
    late->SetObjectFactory(&lateFactory);
    late->SetAssetToPrefab(kPrefabGUID, 1);
    // Stays active until the end of the test, so the later check for the missing asset uses the
    // same capture.
    LogCapture log;
    ASSERT_EQ(late->Connect("127.0.0.1", server.manager->GetPeer().GetInternalID().port), 0);
    ASSERT_TRUE(Run([&] {
        late->Update();
        return lateFactory.views.size() == 1;
    }));
    EXPECT_TRUE(log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));

    // A client asking for an asset outside the map, or for a non-prefab, makes nothing anywhere.
    EXPECT_FALSE(client.manager->Instantiate(NetworkAssetGUID{{5, 5, 5, 5}}, 0, position, rotation, 0));
    // Written by hand, because the client's own Instantiate has just refused this asset and would
    // send nothing.
    BitStream forged;
    forged.WriteU32(0);
    for (uint32_t word : {5u, 5u, 5u, 5u})
        forged.WriteU32(word);
    forged.WriteU8(255);
    // Three floats of position and four of rotation.
    for (int i = 0; i < 7; ++i)
        forged.WriteFloat(0);
    forged.WriteI32(0);
    ASSERT_TRUE(client.manager->GetPeer().Rpc("__RPCNetworkInstantiate", &forged, kNetPriorityHigh, kNetReliableOrdered, 0,
                                             client.manager->GetServerAddress(), false, nullptr));
    ASSERT_TRUE(Run([&] {
        late->Update();
        return log.Contains("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
    }));
    // Unchanged counts show that the unknown asset created no clone on the server or on the later
    // player.
    EXPECT_EQ(serverFactory.views.size(), 2u);
    EXPECT_EQ(lateFactory.views.size(), 1u);

    server.manager->Destroy(serverFactory.views.front());
    ASSERT_TRUE(Run([&] {
        late->Update();
        // Both receivers must have destroyed their clone; the server's own count is checked after
        // the wait.
        return clientFactory.destroyed == 1 && lateFactory.destroyed == 1;
    }));
    EXPECT_EQ(serverFactory.destroyed, 1);
    EXPECT_EQ(client.manager->FindView(clientFactory.views.front().viewID), nullptr);
    // The factories are locals and still hold their views, so the managers let go of them before
    // the lists disappear.
    for (NetworkViewState& v : serverFactory.views)
        server.manager->UnregisterView(&v);
    for (NetworkViewState& v : clientFactory.views)
        client.manager->UnregisterView(&v);
    for (NetworkViewState& v : lateFactory.views)
        late->UnregisterView(&v);
    // Not a fixture member, so TearDown would leave this manager behind.
    Object::Delete(late);
}

namespace
{
std::vector<std::pair<std::string, int32_t>> g_Delivered;
// Keeps the name and the integer argument, cut to 32 bits, so both can be compared in one list.
void RecordDelivery(const MessageIdentifier& message, MessageData& data)
{
    g_Delivered.push_back({message.name, int32_t(data.value)});
}
}  // namespace

TEST_F(NetworkManagerTest, WithoutASinkTheMessagesGoToTheEnginesDeliveryWithTheirIntArgument)
{
    g_Delivered.clear();
    // Set on the class and therefore shared by its managers, which is why it is put back to null
    // below.
    NetworkManager::SetScriptMessageDelivery(&RecordDelivery);
    // The fixture installed a sink in SetUp; with it in place the messages would go to Record and
    // not reach the delivery function.
    client.manager->SetScriptMessageSink(nullptr, nullptr);
    for (uint8_t identifier : {uint8_t(15), uint8_t(23)})
    {
        FakePacket fake({identifier});
        LogCapture quiet;
        // Hands over the whole packet in one call, where other tests set the current packet and
        // call ProcessPacket themselves.
        client.manager->DispatchPacket(&fake.packet);
    }
    NetworkManager::SetScriptMessageDelivery(nullptr);
    EXPECT_EQ(g_Delivered, (std::vector<std::pair<std::string, int32_t>>{{"OnFailedToConnect", 15}, {"OnFailedToConnect", 23}}));
}

TEST_F(NetworkManagerTest, AClientsOwnViewGetsItsOwnerAndMovesOnTheServer)
{
    ConnectClient();
    Position own, atServer;
    NetworkViewState clientView, serverView;
    // The id comes from a batch the server gave to this client, and that is what ties it to its
    // owner on both sides.
    clientView.viewID = serverView.viewID = client.manager->AllocateViewID();
    clientView.observed = &own;
    serverView.observed = &atServer;
    // Setting the id also works out the owner, so the test sets none by hand. It is done before
    // the view is registered.
    client.manager->SetViewID(clientView, clientView.viewID);
    server.manager->SetViewID(serverView, serverView.viewID);
    EXPECT_EQ(clientView.owner, ClientAddress()) << "the client's own view";
    EXPECT_EQ(serverView.owner, ClientAddress()) << "the server knows its owner's address";
    client.manager->RegisterView(&clientView);
    server.manager->RegisterView(&serverView);
    own.xyz[1] = 2.25f;
    g_Clock = 5;
    // State travels from client to server here, which is accepted because the sender owns the
    // view.
    ASSERT_TRUE(Run([&] { return atServer.reads > 0; }));
    EXPECT_EQ(atServer.xyz[1], 2.25f);
    client.manager->UnregisterView(&clientView);
    server.manager->UnregisterView(&serverView);
}

TEST_F(NetworkManagerTest, AFloodingPeerIsHandledAtMostTheReceiveBudgetPerFrame)
{
    const uint16_t port = StartServer();
    NetPeer flooder;
    ASSERT_TRUE(flooder.Startup(1, 0));
    ASSERT_TRUE(flooder.Connect("127.0.0.1", port, "", 0, 12, 500));
    ASSERT_TRUE(Run([&] { return flooder.NumberOfConnections() == 1; }));
    NetSystemAddress serverAddress;
    serverAddress.FromString("127.0.0.1", port);
    const uint8_t junk[] = {200, 1, 2, 3};
    // Two full budgets and 100 more, so at least three frames are needed, for example budget,
    // budget and 100.
    const int total = NetworkManager::kReceiveBudget * 2 + 100;
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE(flooder.Send(junk, sizeof junk, kNetPriorityHigh, kNetReliableOrdered, 0, serverAddress, false));
    // Each junk packet logs this line once, so counting it in a frame gives the number of packets
    // handled in that frame.
    const std::string error = "Unhandled message 200 from " + flooder.GetInternalID().ToString();
    // Until all of them wait in the server's peer (none is taken while no update runs).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t handled = 0;
    std::vector<size_t> perFrame;
    while (handled < size_t(total) && std::chrono::steady_clock::now() < end)
    {
        // Lets the server's queue fill up between updates, so that the budget and not the arrival
        // rate limits a frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        LogCapture log;
        server.manager->Update();
        perFrame.push_back(log.CountOf(error));
        handled += perFrame.back();
    }
    // The rest of a full queue waits for later frames and is not dropped.
    EXPECT_EQ(handled, size_t(total));
    for (size_t count : perFrame)
        EXPECT_LE(count, size_t(NetworkManager::kReceiveBudget));
    // Without this, the check above would also pass if packets merely trickled in. One frame must
    // have reached the limit exactly.
    EXPECT_NE(std::find(perFrame.begin(), perFrame.end(), size_t(NetworkManager::kReceiveBudget)), perFrame.end())
        << "a frame with a full queue stops at the budget";
}

namespace
{
// Whole seconds for the connection tester, separate from g_Clock, which drives the managers.
int64_t g_Wall = 1000;
int64_t TestWall() { return g_Wall; }
}  // namespace

TEST_F(NetworkManagerTest, TheConnectionTesterReportsTheNatTypeReachabilityAndItsTimeOut)
{
    NetTesterService tester;
    ASSERT_TRUE(tester.Start(0));
    NetSystemAddress testerAddress;
    testerAddress.FromString("127.0.0.1", tester.Port());
    server.manager->SetTesterAddress(testerAddress);
    ASSERT_TRUE(server.manager->InitializeServer(4, 0));
    auto runTester = [&](const std::function<bool()>& done) {
        return Run([&] {
            tester.Update();
            return done();
        });
    };
    struct Case
    {
        uint8_t natType;
        // What the manager should report for that NAT type. Type 5 is outside the accepted values
        // and gives -2 with an error in the log.
        int32_t status;
    } cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {5, -2}};
    for (const Case& c : cases)
    {
        LogCapture log;
        tester.SetReportedNatType(c.natType);
        server.manager->StartConnectionTest(true);
        // A status of -1 means the test is still running.
        EXPECT_TRUE(runTester([&] { return server.manager->GetTesterStatus() != -1; })) << int(c.natType);
        EXPECT_EQ(server.manager->GetTesterStatus(), c.status) << int(c.natType);
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), c.status == -2) << int(c.natType);
    }
    // The external-port test: the tester connects to the server's port from its own.
    server.manager->StartConnectionTest(false);
    // The last case left -2 behind, so a 2 seen here can only come from the new test.
    EXPECT_TRUE(runTester([&] { return server.manager->GetTesterStatus() == 2; }));
    EXPECT_TRUE(server.manager->GetPlayers().empty()) << "the tester is no player";

    // Nobody answers: after 60 s of wall-clock time, not at 60.
    ConnectionTester::SetWallClock(&TestWall);
    g_Wall = 1000;
    // The loopback address with port 1, where no tester is listening.
    server.manager->SetTesterAddress(NetSystemAddress{0x0100007F, 1});
    server.manager->StartConnectionTest(true);
    LogCapture log;
    // Exactly 60 seconds after the start at 1000, which must not count as a time-out yet; 1061 is
    // the first whole second that does.
    g_Wall = 1060;
    server.manager->Update();
    EXPECT_EQ(server.manager->GetTesterStatus(), -1);
    g_Wall = 1061;
    server.manager->Update();
    EXPECT_EQ(server.manager->GetTesterStatus(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    // The wall clock is set on the class, so it would stay in force for later tests.
    ConnectionTester::SetWallClock(nullptr);
    tester.Stop();
}

namespace
{
// The helper services listen on a port chosen at start, so their address is put together from
// loopback and that port.
NetSystemAddress LoopbackAt(uint16_t port)
{
    NetSystemAddress address;
    address.FromString("127.0.0.1", port);
    return address;
}
}  // namespace

TEST_F(NetworkManagerTest, AClientReachesItsServerByGuidThroughTheFacilitatorAndTheWaitEndsThere)
{
    NetFacilitatorService facilitator;
    ASSERT_TRUE(facilitator.Start(0));
    const NetSystemAddress facilitatorAddress = LoopbackAt(facilitator.Port());
    server.manager->SetFacilitatorAddress(facilitatorAddress);
    client.manager->SetFacilitatorAddress(facilitatorAddress);
    ASSERT_TRUE(server.manager->InitializeServer(8, 0, "secret", true));
    EXPECT_TRUE(server.manager->IsNatPluginAttached());
    // Update stands inside the condition so that the facilitator is pumped in each round before
    // its peers are counted. The server must be known there before a client can ask for it.
    ASSERT_TRUE(Run([&] { return facilitator.Update() >= 0 && facilitator.PeerCount() == 1; }));

    LogCapture log;
    client.manager->SetDebugLevel(1);
    // The client gives only the server's GUID and password; the address comes from the
    // facilitator.
    ASSERT_EQ(client.manager->ConnectThroughFacilitator(server.manager->GetPeer().GetGuid(), "secret"), 0);
    EXPECT_TRUE(client.manager->IsAwaitingNatTarget());
    ASSERT_TRUE(Run([&] {
        facilitator.Update();
        return Has(client, "OnConnectedToServer") && Has(server, "OnPlayerConnected 1");
    }));
    EXPECT_EQ(facilitator.Introductions(), 1u);
    // The client ends up connected to the server itself, with the facilitator out of the path.
    EXPECT_EQ(client.manager->GetServerAddress(), server.manager->GetPeer().GetInternalID());
    EXPECT_EQ(client.manager->GetPlayerID(), 1);
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to " +
                             server.manager->GetPeer().GetInternalID().ToString() + "\n"));
    // Reaching the target ends the wait: its time-out never fires on a session that runs.
    EXPECT_FALSE(client.manager->IsAwaitingNatTarget());
    // More than the 5 seconds a wait for a target may last, so a wait that had not ended would
    // report its time-out in the next update.
    g_Clock = 10;
    // A condition that is true at once gives exactly one round of updates.
    ASSERT_TRUE(Run([&] { return true; }));
    EXPECT_FALSE(Has(client, "OnFailedToConnect -5"));
    // Losing the facilitator is not losing the server.
    facilitator.Stop();
    // Leaves at least 300 ms for the lost connection to be noticed and reported on either side.
    for (int frame = 0; frame < 300; ++frame)
    {
        client.manager->Update();
        server.manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Has(client, "OnDisconnectedFromServer 20") || Has(client, "OnDisconnectedFromServer 19"))
        << "the client took the facilitator's departure for its server's";
    EXPECT_EQ(client.manager->GetPeerType(), kClient);
}

TEST_F(NetworkManagerTest, AnUnknownTargetAndASilentFacilitatorReachOnFailedToConnect)
{
    {
        NetFacilitatorService facilitator;
        ASSERT_TRUE(facilitator.Start(0));
        const NetSystemAddress address = LoopbackAt(facilitator.Port());
        client.manager->SetFacilitatorAddress(address);
        LogCapture log;
        // No peer with this GUID has registered, so the facilitator answers that the target is not
        // connected, and the GUID returns in the log text.
        ASSERT_EQ(client.manager->ConnectThroughFacilitator(NetGuid{12345}), 0);
        ASSERT_TRUE(Run([&] {
            facilitator.Update();
            return Has(client, "OnFailedToConnect 69");
        }));
        EXPECT_TRUE(log.Contains("NAT target 12345 not connected to NAT facilitator " + address.ToString() + "\n"));
        // Ends the first attempt completely, so the second half starts without a waiting target or
        // an attached plugin.
        client.manager->Disconnect(0, true);
        EXPECT_FALSE(client.manager->IsAwaitingNatTarget());
        EXPECT_FALSE(client.manager->IsNatPluginAttached());
    }
    // A facilitator that never answers: the wait ends strictly after 5 whole seconds, once.
    NetTesterService silent;
    ASSERT_TRUE(silent.Start(0));
    client.manager->SetFacilitatorAddress(LoopbackAt(silent.Port()));
    client.messages.clear();
    // The wait counts in whole seconds, so this start counts as 100. At 105.99 the difference is
    // 105 - 100 = 5, not yet more than 5; at 106.0 it is 6 and the wait ends.
    g_Clock = 100.9;
    ASSERT_EQ(client.manager->ConnectThroughFacilitator(NetGuid{7}), 0);
    LogCapture log;
    g_Clock = 105.99;
    client.manager->Update();
    EXPECT_FALSE(Has(client, "OnFailedToConnect -5")) << "5 whole seconds later is not yet later";
    g_Clock = 106.0;
    client.manager->Update();
    // A second update after the time-out shows that it is reported once and not in each frame.
    client.manager->Update();
    EXPECT_EQ(std::count(client.messages.begin(), client.messages.end(), "OnFailedToConnect -5"), 1);
    EXPECT_TRUE(log.Contains("Unable to connect internally to NAT target(s), no response."));
    EXPECT_FALSE(client.manager->IsAwaitingNatTarget());
}

TEST_F(NetworkManagerTest, PunchThroughMessagesGiveTheirTextsAndOnlyTheFacilitatorAndOwnPunchesAreFollowed)
{
    NetSystemAddress facilitator;
    // Nothing runs at this address. The packets are made up below, and it serves to tell the
    // facilitator's messages from those of other senders.
    facilitator.FromString("10.0.0.5", 50005);
    client.manager->SetFacilitatorAddress(facilitator);
    client.manager->SetDebugLevel(1);
    // Sets 99 as the target being waited for, which is why an introduction naming 98 is turned
    // away.
    ASSERT_EQ(client.manager->ConnectThroughFacilitator(NetGuid{99}), 0);
    // Builds the message in the order it is read: identifier, 64-bit GUID, address, and a flag for
    // the side that started the punch.
    auto introduction = [](uint64_t guid, const char* host, uint16_t port, uint8_t initiated) {
        BitStream out;
        out.WriteU8(kIdNatConnectAt);
        out.WriteU64(guid);
        NetSystemAddress address;
        address.FromString(host, port);
        out.WriteAddress(address);
        out.WriteU8(initiated);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    };
    std::vector<uint8_t> cut = introduction(99, "10.0.0.7", 7000, 1);
    // One identifier byte and 8 bytes of GUID remain, so the message ends just before the address.
    cut.resize(9);
    struct Case
    {
        std::vector<uint8_t> bytes;
        // The sender matters as much as the bytes: the same introduction is unhandled when it
        // comes from any address but the facilitator's.
        const char* from;
        uint16_t port;
        const char* text;
        // A failed punch reaches the scripts only when this side started it. With 0x80 the first
        // bit is set and code 73 follows; a clear bit or a missing flag counts as the other side's
        // attempt and is only logged.
        const char* message;  // null: none
    } cases[] = {
        {introduction(99, "10.0.0.7", 7000, 1), "10.0.0.9", 4000, "Unhandled message 65 from 10.0.0.9:4000", nullptr},
        {cut, "10.0.0.5", 50005, "Unhandled message 65 from 10.0.0.5:50005", nullptr},
        {introduction(98, "10.0.0.7", 7000, 1), "10.0.0.5", 50005,
         "NAT facilitator 10.0.0.5:50005 named 98, which is not the NAT target. Packet was ignored.", nullptr},
        {{kIdNatPunchthroughSucceeded, 1}, "10.0.0.7", 7000, "Unhandled message 74 from 10.0.0.7:7000", nullptr},
        {{kIdNatPunchthroughSucceeded, 0}, "10.0.0.7", 7000,
         "Successfully accepted NAT punchthrough connection from 10.0.0.7:7000\n", nullptr},
        {{kIdNatPunchthroughFailed, 0x80}, "10.0.0.7", 7000, "Initiating NAT punchthrough attempt to target 0 failed\n",
         "OnFailedToConnect 73"},
        {{kIdNatPunchthroughFailed, 0}, "10.0.0.7", 7000, "Receiving NAT punchthrough attempt from target 0 failed\n", nullptr},
        {{kIdNatPunchthroughFailed}, "10.0.0.7", 7000, "Receiving NAT punchthrough attempt from target 0 failed\n", nullptr},
        {{kIdNatConnectionToTargetLost, 0, 0, 0, 0, 0, 0, 0, 3}, "10.0.0.5", 50005, "Connection to target 3 lost\n",
         "OnFailedToConnect 71"},
        {{kIdNatTargetNotConnected, 0, 0}, "10.0.0.5", 50005, "Unhandled message 69 from 10.0.0.5:50005", nullptr},
    };
    for (const Case& c : cases)
    {
        client.messages.clear();
        LogCapture log;
        FakePacket fake(c.bytes, c.from, c.port);
        // Failed punches name the sender's GUID in their text, hence "target 0" in the expected
        // lines.
        fake.packet.guid = NetGuid{0};
        client.manager->SetCurrentPacket(&fake.packet);
        client.manager->ProcessPacket(c.bytes[0]);
        client.manager->SetCurrentPacket(nullptr);
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
        if (c.message != nullptr)
            EXPECT_EQ(client.messages, std::vector<std::string>{c.message}) << c.text;
        else
            EXPECT_TRUE(client.messages.empty()) << c.text;
        // None of these packets may make the client accept a server address, not even the one that
        // reports an accepted punch.
        EXPECT_TRUE(client.manager->GetServerAddress().IsUnassigned()) << c.text;
    }
}
