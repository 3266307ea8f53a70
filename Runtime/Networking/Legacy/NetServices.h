#pragma once
// The services the multiplayer layer talks to, played on our own peers (the services tool,
// Tools/NetServices, runs them; tests run them in process):
//
// NetProxyService relays between servers and the clients that cannot reach them directly. A
// server registers with [136][int32 1] and gets [136][uint32 version][uint16 relay port]; a client
// names its server with [132][int32 1][server address][password bit ...][NAT bit][int32 1] and the
// proxy hands the server [135][client address][131][uint32 version][uint32 1]. From then on it
// forwards a server's [134][client][message] to that client, and wraps what a client sends
// ([133] state prefix dropped) as [135][client][message] for its server; a client that leaves is
// reported to its server as a relayed 19, and a server that leaves takes its clients' connections
// with it. Anything from a peer that is neither a registered server nor a client of one, or that
// names another server's client, is dropped.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Networking/Legacy/NetPeer.h"

class NetProxyService
{
public:
    static constexpr uint32_t kVersion = 1;
    // port 0: an ephemeral port (Port() tells it).
    bool Start(uint16_t port, uint16_t maxConnections = 64);
    void Stop() { m_Peer.Shutdown(100); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    // Handles what arrived; returns the number of packets handled.
    int Update();

    size_t ServerCount() const { return m_RelayPorts.size(); }
    size_t ClientCount() const { return m_ClientServer.size(); }

private:
    static uint64_t Key(const NetSystemAddress& a) { return (uint64_t(a.binaryAddress) << 16) | a.port; }
    void Handle(const NetPacket& packet);
    void DropPeer(const NetSystemAddress& address);

    NetPeer m_Peer;
    std::map<uint64_t, uint16_t> m_RelayPorts;  // registered servers
    std::map<uint64_t, NetSystemAddress> m_ClientServer;  // client -> its server
    uint16_t m_NextRelayPort = 20000;
};

// NetTesterService answers connection tests: [107] gets [108][the NAT type it is set to report]
// (0 none by default); [253][int32 port] makes it connect from its own port to that port of the
// asking address, which the asking peer sees as a new incoming connection from the tester.
class NetTesterService
{
public:
    bool Start(uint16_t port, uint16_t maxConnections = 64);
    void Stop() { m_Peer.Shutdown(100); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    int Update();
    void SetReportedNatType(uint8_t type) { m_NatType = type; }

private:
    NetPeer m_Peer;
    uint8_t m_NatType = 0;
};
