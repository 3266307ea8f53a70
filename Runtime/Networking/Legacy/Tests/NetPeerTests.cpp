/*
 * Connects two real peers over the loopback address and checks connecting, refusals, data in both
 * directions, disconnecting, timestamps and remote calls. A test starts both peers through
 * StartServer, connects, and then waits by pumping: Pump copies received packets into one list per
 * peer, and WaitUntil repeats that until the lists show what is expected. Since lists only grow
 * unless a test clears them, the first entry after Connect is the handshake's result. The remote
 * call test needs no connection and passes its messages straight to ExecuteRpc.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Networking/Legacy/NetPeer.h"

namespace
{
// A copy of what a packet held, kept because the packet itself goes back to its peer straight
// after it is received.
struct Received
{
    std::vector<uint8_t> bytes;
    NetSystemAddress sender;
    NetGuid guid;
};

// Pumps the peers' receive queues into their lists until the condition holds (3 s at most).
class LoopbackPeers : public ::testing::Test
{
protected:
    NetPeer server, client;
    std::vector<Received> atServer, atClient;

    // Starts both peers, not just the server. Port 0 lets the system choose, so the returned port
    // is the one to connect to. The default empty password has length 0, which lets a client in
    // without one.
    uint16_t StartServer(uint16_t maxConnections = 4, const char* password = "")
    {
        EXPECT_TRUE(server.Startup(maxConnections, 0));
        server.SetIncomingPassword(password, std::strlen(password));
        EXPECT_TRUE(client.Startup(2, 0));
        return server.GetInternalID().port;
    }

    void Pump()
    {
        // Empties both queues in one go. The bytes must be copied before DeallocatePacket, and a
        // packet goes back to the same peer that returned it.
        for (auto [peer, list] : {std::pair{&server, &atServer}, std::pair{&client, &atClient}})
            while (NetPacket* packet = peer->Receive())
            {
                list->push_back({std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->sender,
                                 packet->guid});
                peer->DeallocatePacket(packet);
            }
    }

    // Pumps before testing the condition, and tests it again after each pause of 1 ms. Conditions
    // should ask whether something has arrived at some point, as several packets may come in
    // during one round.
    bool WaitUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end)
        {
            Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The first byte of a packet is its identifier. Empty packets are skipped so that the byte is
    // not read from nothing.
    static bool Has(const std::vector<Received>& list, uint8_t id)
    {
        for (const Received& r : list)
            if (!r.bytes.empty() && r.bytes[0] == id)
                return true;
        return false;
    }

    void Connect(uint16_t port, const char* password = "")
    {
        ASSERT_TRUE(client.Connect("127.0.0.1", port, password, std::strlen(password), 12, 500));
        // Waits for both ends, because either one may learn of the connection first. Afterwards
        // the sender of atClient[0] is the server's address and that of atServer[0] the client's,
        // and the tests send to these.
        ASSERT_TRUE(WaitUntil([&] { return Has(atClient, kIdConnectionRequestAccepted) && Has(atServer, kIdNewIncomingConnection); }));
    }
};
}  // namespace

TEST_F(LoopbackPeers, AClientConnectsBothSidesLearnTheOthersGuidAndDataFlowsBothWays)
{
    const uint16_t port = StartServer();
    Connect(port);
    EXPECT_EQ(atClient[0].guid, server.GetGuid());
    EXPECT_EQ(atServer[0].guid, client.GetGuid());
    EXPECT_EQ(atServer[0].sender, client.GetInternalID());
    EXPECT_EQ(server.NumberOfConnections(), 1);
    EXPECT_TRUE(client.IsConnected(atClient[0].sender));

    const uint8_t hello[] = {200, 1, 2, 3};
    ASSERT_TRUE(client.Send(hello, sizeof hello, kNetPriorityHigh, kNetReliableOrdered, 0, atClient[0].sender, false));
    ASSERT_TRUE(WaitUntil([&] { return Has(atServer, 200); }));
    EXPECT_EQ(atServer.back().bytes, std::vector<uint8_t>(hello, hello + 4));
    // A broadcast goes to every connection but the one named.
    const uint8_t reply[] = {201};
    // With true as the last argument the address names the one to leave out; Unassigned matches no
    // connection, so the client gets it. With false the address is the receiver.
    ASSERT_TRUE(server.Send(reply, 1, kNetPriorityHigh, kNetReliable, 5, NetSystemAddress::Unassigned(), true));
    ASSERT_TRUE(WaitUntil([&] { return Has(atClient, 201); }));
    const uint8_t none[] = {202};
    // The sole connection is the one left out, so this goes to nobody. The 203 sent after it does
    // arrive, and that marks the moment to check that 202 did not.
    ASSERT_TRUE(server.Send(none, 1, kNetPriorityHigh, kNetReliable, 5, atServer[0].sender, true));
    const uint8_t marker[] = {203};
    ASSERT_TRUE(server.Send(marker, 1, kNetPriorityHigh, kNetReliable, 5, atServer[0].sender, false));
    ASSERT_TRUE(WaitUntil([&] { return Has(atClient, 203); }));
    EXPECT_FALSE(Has(atClient, 202));
}

TEST_F(LoopbackPeers, RefusalsReachTheConnectingSideAndTheAcceptingSideReportsNothing)
{
    // The wrong passwords cover a last letter in another case, none at all, and one that has the
    // right password as its beginning, so neither a prefix nor a caseless match may pass. A limit
    // of 0 connections makes the server full from the start.
    struct Case
    {
        const char* name;
        const char* serverPassword;
        const char* clientPassword;
        uint16_t maxConnections;
        uint8_t expected;
    } cases[] = {
        {"wrong password", "secret", "secreT", 4, kIdInvalidPassword},
        {"missing password", "secret", "", 4, kIdInvalidPassword},
        {"longer password", "secret", "secret2", 4, kIdInvalidPassword},
        {"server full", "", "", 0, kIdNoFreeIncomingConnections},
    };
    for (const Case& c : cases)
    {
        atServer.clear();
        atClient.clear();
        const uint16_t port = StartServer(c.maxConnections, c.serverPassword);
        ASSERT_TRUE(client.Connect("127.0.0.1", port, c.clientPassword, std::strlen(c.clientPassword), 12, 500));
        ASSERT_TRUE(WaitUntil([&] { return !atClient.empty(); })) << c.name;
        // The refusal is the identifier byte alone, and it is the first thing the client receives.
        EXPECT_EQ(atClient[0].bytes, std::vector<uint8_t>{c.expected}) << c.name;
        EXPECT_TRUE(atServer.empty()) << c.name;
        // Both peers are used again by the next case, which calls Startup on them once more with
        // another limit and password.
        client.Shutdown(0);
        server.Shutdown(0);
    }
}

TEST_F(LoopbackPeers, ShutdownWithANoticeGives19AndAnUnansweredAttemptGives15)
{
    const uint16_t port = StartServer();
    Connect(port, "");
    client.Shutdown(200);
    ASSERT_TRUE(WaitUntil([&] { return Has(atServer, kIdDisconnectionNotification); }));
    EXPECT_EQ(server.NumberOfConnections(), 0);

    // An attempt towards a port nobody answers on fails after its attempts.
    NetPeer lonely;
    ASSERT_TRUE(lonely.Startup(1, 0));
    // Takes the port next to the server's, stepping down at 65535, since 65536 does not fit into
    // 16 bits and would wrap to 0.
    ASSERT_TRUE(lonely.Connect("127.0.0.1", port == 65535 ? 65534 : port + 1, "", 0, 4, 100));
    bool failed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!failed && std::chrono::steady_clock::now() < end)
    {
        if (NetPacket* packet = lonely.Receive())
        {
            failed = packet->data[0] == kIdConnectionAttemptFailed;
            lonely.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(failed);
}

TEST_F(LoopbackPeers, ATimeStampArrivesInTheReceiversClock)
{
    const uint16_t port = StartServer();
    Connect(port);
    BitStream stamped;
    // The stamp must come first: identifier, then 8 bytes of time, then the actual message with
    // its own identifier 210. The receiving peer changes the time and leaves the rest.
    stamped.WriteU8(kIdTimestamp);
    stamped.WriteU64(1000);
    stamped.WriteU8(210);
    ASSERT_TRUE(client.Send(stamped, kNetPriorityHigh, kNetReliable, 0, atClient[0].sender, false));
    ASSERT_TRUE(WaitUntil([&] { return atServer.size() >= 2; }));
    // Entry 0 is the notice of the new connection, so the stamped message is entry 1.
    BitStream in(atServer[1].bytes.data(), atServer[1].bytes.size());
    EXPECT_EQ(in.ReadU8(), kIdTimestamp);
    const uint64_t stamp = in.ReadU64();
    // Both clocks are the process's clock here: the offset measured is the handshake's transit.
    EXPECT_GE(stamp, 1000u);
    EXPECT_LT(stamp, 1000u + 500u);
    EXPECT_EQ(in.ReadU8(), 210);
}

TEST(NetRpcTest, AnRpcRunsItsHandlerWithItsArgumentsAndMalformedOnesGiveErrors)
{
    NetPeer peer;
    std::vector<uint32_t> got;
    uint32_t stamp = 0;
    // Arguments have to be read in the order and widths they were written: 32 bits, then 3. The
    // handler runs inside ExecuteRpc, so its results can be checked as soon as the call returns.
    peer.RegisterAsRemoteProcedureCall("Echo", [&](NetRpcParameters& p) {
        got.push_back(p.input->ReadU32());
        got.push_back(uint32_t(p.input->ReadBits(3)));
        stamp = p.timestamp;
    });
    BitStream arguments;
    arguments.WriteU32(0xDEADBEEF);
    arguments.WriteBits(5, 3);
    BitStream message;
    const uint32_t time = 777;
    NetPeer::WriteRpc(message, "Echo", &arguments, &time);
    // An empty string means success; a failure returns its text, which the table below compares.
    EXPECT_EQ(peer.ExecuteRpc(message.GetData(), message.GetNumberOfBytesUsed(), NetSystemAddress()), "");
    EXPECT_EQ(got, (std::vector<uint32_t>{0xDEADBEEF, 5}));
    EXPECT_EQ(stamp, 777u);

    BitStream unknown;
    // Null for arguments and time writes a call with neither. The message is well formed, and it
    // fails only because the name was not registered.
    NetPeer::WriteRpc(unknown, "Nope", nullptr, nullptr);
    const std::vector<uint8_t> full(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    // The cases cut a message at successive points. In the fourth, two bytes are missing at the
    // end while the bit count still promises the full 35 bits, so the call must be refused before
    // its handler runs.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "RPC message without its identifier"},
        {"stamp only", {27, 0, 0}, "RPC message without its identifier"},
        {"name cut off", {11, 10, 'E', 'c'}, "RPC message cut off in its name"},
        {"bit count past the end", std::vector<uint8_t>(full.begin(), full.end() - 2), "RPC message cut off in its arguments"},
        {"unknown name", std::vector<uint8_t>(unknown.GetData(), unknown.GetData() + unknown.GetNumberOfBytesUsed()), "Unknown RPC Nope"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peer.ExecuteRpc(c.bytes.data(), c.bytes.size(), NetSystemAddress()), c.error) << c.name;
    // Still the two values of the good call: the handler did not run for a malformed message, not
    // even for the one that names "Echo" correctly.
    EXPECT_EQ(got.size(), 2u);
}
