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
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/MasterServerInterface.h"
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

// NetFacilitatorService introduces peers that cannot reach each other directly. Servers and
// clients stay connected to it; a client's [64][uint64 target GUID] is answered, when a peer of
// that GUID is connected, by [65][uint64 GUID][address][uint8 1] to the client (the target's GUID
// and address as the facilitator sees it) and [65][client GUID][client address][uint8 0] to the
// target, upon which both punch towards each other; a GUID no connected peer has (the asker's own
// included) gets [69][uint64 GUID]. Anything else is dropped.
class NetFacilitatorService
{
public:
    bool Start(uint16_t port, uint16_t maxConnections = 64);
    void Stop() { m_Peer.Shutdown(100); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    int Update();
    size_t PeerCount() const { return m_Peers.size(); }
    // Introductions made so far.
    size_t Introductions() const { return m_Introductions; }

private:
    void Handle(const NetPacket& packet);
    NetPeer m_Peer;
    std::map<uint64_t, NetSystemAddress> m_Peers;             // connected peers by GUID
    size_t m_Introductions = 0;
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

// NetMasterService keeps the host rows of each game type (table) in memory. A [76] row update
// without an id makes a new row owned by the sender and answers [200][id]; with an id it updates
// that row when the sender owns it (else a new row). [77] removes the sender's row, [75] answers
// [78] with the table: columns 0 to 3 are its own ("Row ID", "System address", "Last update",
// "Row password"), then the 8 cells of the update, then 12 "GUID" (the sender's peer GUID). An
// address cell that came empty is filled with the sender's address. A peer that leaves takes its
// rows with it. Updates of another protocol version or with a cell count other than 8 are dropped.
class NetMasterService
{
public:
    static constexpr size_t kMaxRowsPerTable = 4096;
    bool Start(uint16_t port, uint16_t maxConnections = 64);
    void Stop() { m_Peer.Shutdown(100); }
    uint16_t Port() const { return m_Peer.GetInternalID().port; }
    int Update();
    size_t RowCount(const std::string& table) const;
    // Row updates taken so far (new rows and updates).
    size_t UpdatesTaken() const { return m_Updates; }

private:
    struct Row
    {
        uint32_t id = 0;
        NetSystemAddress owner;
        NetGuid guid;
        std::vector<MasterServerCell> cells;
    };
    void Handle(const NetPacket& packet);
    void Reply(const std::string& table, const NetSystemAddress& to);

    NetPeer m_Peer;
    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextId = 1;
    size_t m_Updates = 0;
};
