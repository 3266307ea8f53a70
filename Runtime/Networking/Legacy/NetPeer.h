#pragma once
// The peer adapter of the multiplayer layer over ENet: start-up, connect, shut-down, sends of
// a bit stream with priority, reliability and ordering channel, receive, connection queries,
// close, own address, incoming password, round-trip times, and RPCs by name. ENet carries the
// reliability, the ordering channels and the round-trip times; the adapter adds the message
// identifiers, time stamps (identifier 27, also behind a relay header 134/135 or the state prefix
// 133), RPC framing (identifier 11), the password handshake
// and the peers' 64-bit GUIDs.
//
// One network thread per peer owns the ENet host: the main thread hands it sends and commands
// through the host's queues (NetHost.h) and takes received packets and connection events (one
// packet each, [identifier]) from it. Receive never runs an RPC: ExecuteRpc runs one explicitly.
//
// The handshake: a connecting peer sends its GUID, clock and password on ENet channel 0; the
// accepting peer compares the password in constant time (it is never logged) and answers with its
// own GUID and clock or a refusal code. Only then does either side report the connection (14 to
// the connecting side, 17 to the accepting side). Ordering channel c is ENet channel c + 1.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetHost.h"

// The library's message identifiers (the numbers the dispatch keeps).
enum NetMessageId : uint8_t
{
    kIdInternalPing = 0,
    kIdPing = 1,
    kIdRpc = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdRsaPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
    kIdNatTargetNotConnected = 69,
    kIdNatConnectionToTargetLost = 71,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    // Our facilitator's protocol (Tools/NetServices, NetFacilitatorService in NetServices.h).
    kIdNatOpenRequest = 64,
    kIdNatConnectAt = 65,
    kIdNatPunch = 66,
};

enum NetPriority : int32_t { kNetPriorityImmediate = 0, kNetPriorityHigh = 1, kNetPriorityMedium = 2, kNetPriorityLow = 3 };
enum NetReliability : int32_t
{
    kNetUnreliable = 0,
    kNetUnreliableSequenced = 1,
    kNetReliable = 2,
    kNetReliableOrdered = 3,
};

// What an RPC handler receives: the argument bits, the sender and the time stamp (0 without).
struct NetRpcParameters
{
    std::string name;
    BitStream* input = nullptr;
    NetSystemAddress sender;
    uint32_t timestamp = 0;
    bool hasTimestamp = false;
    class NetPeer* peer = nullptr;
};
using NetRpcHandler = std::function<void(NetRpcParameters&)>;

class NetPeer
{
public:
    static constexpr int kOrderingChannels = 32;
    static constexpr size_t kMaxPasswordBytes = 256;
    static constexpr size_t kMaxRpcNameBytes = 255;
    // Received packets the network thread keeps waiting for the main thread at most; past it
    // ENet holds (and in the end drops) what arrives.
    static constexpr int32_t kMaxQueuedReceived = 8192;
    // How long the network thread keeps polling (yielding between polls) after traffic before it
    // sleeps, in milliseconds.
    static constexpr uint32_t kBusyWindowMs = 2;

    NetPeer();
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    // Binds 0.0.0.0:port (0: an ephemeral port) and starts the network thread; false when it is
    // already active or the port cannot be bound.
    bool Startup(uint16_t maxConnections, uint16_t port);
    // Disconnects every connection with a notice, lets the thread flush for up to blockMs, stops it.
    void Shutdown(uint32_t blockMs);
    bool IsActive() const { return m_Host != nullptr; }

    // Starts a connection attempt; the outcome arrives as 14, 15, 18 or 23. False when the peer
    // is not active, the host is not an IPv4 text or resolvable name, or the password is too long.
    bool Connect(const char* host, uint16_t port, const char* password, size_t passwordBytes, int attempts,
                 int intervalMs);
    // Sends the stream's bytes to the target or, broadcast, to every connection but the target.
    // False when the peer is not active or the arguments are bad; a send to an address with no
    // connection is dropped by the network thread.
    bool Send(const BitStream& stream, int32_t priority, int32_t reliability, int32_t channel,
              const NetSystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, size_t bytes, int32_t priority, int32_t reliability, int32_t channel,
              const NetSystemAddress& target, bool broadcast);
    // Deferred wake (off by default): a send leaves a sleeping network thread asleep until Flush
    // (or its few-millisecond poll), so that the sends of one frame leave in one pass and share
    // datagrams instead of waking the thread, and going out, one by one. Commands still wake it.
    void SetDeferredWake(bool deferred) { m_DeferredWake = deferred; }
    // Wakes the network thread when a deferred send waits.
    void Flush();
    // The next received packet or event, null when none; every packet goes back by DeallocatePacket.
    NetPacket* Receive();
    void DeallocatePacket(NetPacket* packet);
    void CloseConnection(const NetSystemAddress& target, bool sendNotification);
    // The punch-through towards an address a facilitator named: a few one-byte datagrams ([66],
    // which ENet drops as too short) from this peer's own socket open the path through a NAT; then
    // the result arrives as a packet from the target: [74][initiated] when they left, [73] with its
    // initiated bit (the byte's top bit) when the socket refused them.
    void PunchThrough(const NetSystemAddress& target, bool initiated);

    bool IsConnected(const NetSystemAddress& target) const;
    int32_t NumberOfConnections() const;
    uint16_t GetMaximumNumberOfPeers() const { return m_MaxConnections; }
    // The bound address; 0.0.0.0 reads as 127.0.0.1 (the loopback the tests and services use).
    NetSystemAddress GetInternalID() const;
    NetGuid GetGuid() const { return m_Guid; }
    NetGuid GetGuidOf(const NetSystemAddress& target) const;
    // The last round-trip time ENet measured, -1 when not connected.
    int32_t GetAveragePing(const NetSystemAddress& target) const;

    // How long a connection may stay silent before it is reported lost (20), for connections made
    // after the call; 0 (the default) keeps ENet's own time-outs (5 to 30 s).
    void SetConnectionTimeout(uint32_t milliseconds);
    void SetIncomingPassword(const char* password, size_t bytes);
    std::string GetIncomingPassword() const;

    void RegisterAsRemoteProcedureCall(const char* name, NetRpcHandler handler);
    // The handler of every name not registered that does not begin with "__" (the built-in names).
    void SetFallbackRpcHandler(NetRpcHandler handler) { m_FallbackRpc = std::move(handler); }
    // Writes an RPC message ([27][time] when stamped, then [11][name length][name][bit count][bits]).
    static void WriteRpc(BitStream& out, const char* name, const BitStream* arguments, const uint32_t* timestamp);
    bool Rpc(const char* name, const BitStream* arguments, int32_t priority, int32_t reliability, int32_t channel,
             const NetSystemAddress& target, bool broadcast, const uint32_t* timestamp);
    // The RPC wrapped in the relay header [134][destination] and sent to the proxy.
    bool RpcThroughProxy(const char* name, const BitStream* arguments, int32_t priority, int32_t reliability,
                         int32_t channel, const NetSystemAddress& proxy, const NetSystemAddress& destination,
                         const uint32_t* timestamp);
    // Runs the handler the message names; an error text for a malformed message or unknown name.
    std::string ExecuteRpc(const uint8_t* data, size_t bytes, const NetSystemAddress& sender);

    struct Impl;

private:
    bool m_DeferredWake = false;
    bool m_SendWaiting = false;
    std::unique_ptr<Impl> m_Impl;
    NetHost* m_Host = nullptr;
    uint16_t m_MaxConnections = 0;
    NetGuid m_Guid;
    std::map<std::string, NetRpcHandler> m_Rpcs;
    NetRpcHandler m_FallbackRpc;
};
