/*
 * Runs four small network services, each on a NetPeer of its own: a relay between clients and
 * servers, an introducer for NAT punch-through, a connection tester and a registry of host rows.
 * Start has to succeed first; after that the owner must keep calling Update, which empties the
 * receive queue and acts on each packet on the calling thread. What a service remembers sits in
 * maps filled by requests and pruned by disconnect events, so the order of arrival matters.
 * Malformed or unexpected messages are mostly dropped without an answer.
 */
#include "Runtime/Networking/Legacy/NetServices.h"

#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"

namespace
{
bool StartServicePeer(NetPeer& peer, uint16_t port, uint16_t maxConnections)
{
    if (!peer.Startup(maxConnections, port))
        return false;
    // A peer silent for 2 s is gone (ENet pings every 500 ms): the service forgets it soon.
    peer.SetConnectionTimeout(2000);
    return true;
}

// Hands every waiting packet that has an identifier to the handler; returns how many arrived.
template <typename Handler>
int DrainServicePeer(NetPeer& peer, Handler&& handle)
{
    int handled = 0;
    while (NetPacket* packet = peer.Receive())
    {
        // The relay's handler reads data[0] without a length check of its own, so empty packets
        // must be stopped here.
        if (packet->length > 0)
            handle(*packet);
        // The packet goes back as soon as the handler returns, so a handler must copy what it
        // wants to keep, as they do with the sender's address.
        peer.DeallocatePacket(packet);
        ++handled;
    }
    return handled;
}
}  // namespace

bool NetProxyService::Start(uint16_t port, uint16_t maxConnections)
{
    return StartServicePeer(m_Peer, port, maxConnections);
}

int NetProxyService::Update()
{
    return DrainServicePeer(m_Peer, [this](const NetPacket& packet) { Handle(packet); });
}

// Undoes whichever role the address had. A lost client is reported to its server as a wrapped
// disconnect; a lost server has its clients closed, since nothing is left to relay them to. An
// address with neither role changes nothing.
void NetProxyService::DropPeer(const NetSystemAddress& address)
{
    const auto client = m_ClientServer.find(Key(address));
    if (client != m_ClientServer.end())
    {
        BitStream notice;
        notice.WriteU8(kIdProxyServerMessage);
        notice.WriteAddress(address);
        notice.WriteU8(kIdDisconnectionNotification);
        m_Peer.Send(notice, kNetPriorityHigh, kNetReliableOrdered, 0, client->second, false);
        m_ClientServer.erase(client);
        return;
    }
    if (m_RelayPorts.erase(Key(address)) == 0)
        return;
    for (auto it = m_ClientServer.begin(); it != m_ClientServer.end();)
    {
        if (it->second == address)
        {
            // The client's address is unpacked from the map key, which holds the address above the
            // 16 port bits: 0x7F0000015DC0 gives address 0x7F000001 and port 0x5DC0, or 24000.
            NetSystemAddress gone;
            gone.binaryAddress = uint32_t(it->first >> 16);
            gone.port = uint16_t(it->first);
            m_Peer.CloseConnection(gone, true);
            it = m_ClientServer.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void NetProxyService::Handle(const NetPacket& packet)
{
    const NetSystemAddress sender = packet.sender;
    const uint8_t identifier = packet.data[0];
    if (identifier == kIdDisconnectionNotification || identifier == kIdConnectionLost)
    {
        DropPeer(sender);
        return;
    }
    if (identifier < kIdStateUpdate && identifier != kIdRpc && identifier != kIdTimestamp)
        return;  // connection events: nothing to relay
    BitStream in(packet.data, packet.length);
    in.SkipBits(8);
    if (identifier == kIdProxyInitServer)
    {
        // The value is not used, but reading it makes Ok fail on a message too short to hold it.
        in.ReadI32();
        if (!in.Ok())
            return;
        // A new sender's entry starts at 0, which stands for no port yet. A repeated request finds
        // its entry filled and gets the same port again.
        uint16_t& port = m_RelayPorts[Key(sender)];
        if (port == 0)
            port = m_NextRelayPort++;
        BitStream reply;
        reply.WriteU8(kIdProxyInitServer);
        reply.WriteU32(kVersion);
        reply.WriteU16(port);
        m_Peer.Send(reply, kNetPriorityHigh, kNetReliableOrdered, 0, sender, false);
        return;
    }
    if (identifier == kIdProxyInitClient)
    {
        in.ReadI32();
        const NetSystemAddress server = in.ReadAddress();
        // The named server must have registered before, and the sender must not be a server
        // itself; this keeps the two roles in DropPeer apart. A refused client is disconnected.
        if (!in.Ok() || m_RelayPorts.count(Key(server)) == 0 || m_RelayPorts.count(Key(sender)) != 0)
        {
            m_Peer.CloseConnection(sender, true);
            return;
        }
        // From here on this entry steers both directions: it picks the server for the client's
        // packets and decides whose messages may reach the client. Asking again replaces the
        // server.
        m_ClientServer[Key(sender)] = server;
        BitStream request;
        request.WriteU8(kIdProxyServerMessage);
        request.WriteAddress(sender);
        request.WriteU8(kIdRequestClientInit);
        request.WriteU32(kVersion);
        request.WriteU32(NetworkManager::kProtocolVersion);
        m_Peer.Send(request, kNetPriorityHigh, kNetReliableOrdered, 0, server, false);
        return;
    }
    if (identifier == kIdProxyClientMessage)
    {
        // A server's message for one of its clients.
        const NetSystemAddress client = in.ReadAddress();
        const auto found = m_ClientServer.find(Key(client));
        // Only the server a client is mapped to may send to it. The header is 7 bytes, one of
        // identifier and six of address, so a 20-byte message passes on 13 and one of 7 or less
        // has nothing to deliver.
        if (!in.Ok() || packet.length <= 7 || found == m_ClientServer.end() || found->second != sender)
            return;
        m_Peer.Send(packet.data + 7, packet.length - 7, kNetPriorityHigh, kNetReliableOrdered, 0, client, false);
        return;
    }
    // Anything else from a client goes to its server, wrapped.
    const auto found = m_ClientServer.find(Key(sender));
    if (found == m_ClientServer.end())
        return;
    // A kIdProxyClientState byte is just an envelope and is cut off, while any other identifier
    // belongs to the message and stays: of 10 bytes, 9 or 10 are forwarded.
    const size_t skip = identifier == kIdProxyClientState ? 1 : 0;
    if (packet.length <= skip)
        return;
    BitStream wrapped;
    wrapped.WriteU8(kIdProxyServerMessage);
    wrapped.WriteAddress(sender);
    wrapped.WriteBytes(packet.data + skip, packet.length - skip);
    // Relayed data shares channel 0, reliable and ordered, with the init request and the
    // disconnect notice, so the server sees a client's messages between the two.
    m_Peer.Send(wrapped, kNetPriorityHigh, kNetReliableOrdered, 0, found->second, false);
}

bool NetFacilitatorService::Start(uint16_t port, uint16_t maxConnections)
{
    return StartServicePeer(m_Peer, port, maxConnections);
}

int NetFacilitatorService::Update()
{
    return DrainServicePeer(m_Peer, [this](const NetPacket& packet) { Handle(packet); });
}

// Keeps a directory from GUID to the address each peer was seen at, and uses it to introduce two
// connected peers to each other.
void NetFacilitatorService::Handle(const NetPacket& packet)
{
    BitStream in(packet.data, packet.length);
    const uint8_t identifier = in.ReadU8();
    if (identifier == kIdNewIncomingConnection)
    {
        // A GUID that connects again overwrites its old address.
        m_Peers[packet.guid.value] = packet.sender;
        return;
    }
    if (identifier == kIdDisconnectionNotification || identifier == kIdConnectionLost)
    {
        // The map is keyed by GUID but peers leave by address, hence the search. The loop must end
        // after the erase, which invalidates the iterator.
        for (auto it = m_Peers.begin(); it != m_Peers.end(); ++it)
            if (it->second == packet.sender)
            {
                m_Peers.erase(it);
                break;
            }
        return;
    }
    if (identifier != kIdNatOpenRequest)
        return;
    const uint64_t target = in.ReadU64();
    if (!in.Ok())
        return;
    const auto found = m_Peers.find(target);
    // Asking for oneself is answered like asking for an unknown GUID.
    if (found == m_Peers.end() || found->second == packet.sender)
    {
        BitStream missing;
        missing.WriteU8(kIdNatTargetNotConnected);
        missing.WriteU64(target);
        m_Peer.Send(missing, kNetPriorityHigh, kNetReliableOrdered, 0, packet.sender, false);
        return;
    }
    // Each side learns the other's GUID and address, so both can open their NAT at about the same
    // time. The last byte tells the roles apart: 1 for the peer that asked, 0 for its target.
    BitStream toTarget, toClient;
    toTarget.WriteU8(kIdNatConnectAt);
    toTarget.WriteU64(packet.guid.value);
    toTarget.WriteAddress(packet.sender);
    toTarget.WriteU8(0);
    toClient.WriteU8(kIdNatConnectAt);
    toClient.WriteU64(target);
    toClient.WriteAddress(found->second);
    toClient.WriteU8(1);
    m_Peer.Send(toTarget, kNetPriorityHigh, kNetReliableOrdered, 0, found->second, false);
    m_Peer.Send(toClient, kNetPriorityHigh, kNetReliableOrdered, 0, packet.sender, false);
    ++m_Introductions;
}

// Starts the peer directly, so unlike the other services it keeps ENet's own time-outs.
bool NetTesterService::Start(uint16_t port, uint16_t maxConnections) { return m_Peer.Startup(maxConnections, port); }

int NetTesterService::Update()
{
    int handled = 0;
    while (NetPacket* packet = m_Peer.Receive())
    {
        ++handled;
        BitStream in(packet->data, packet->length);
        const uint8_t identifier = in.ReadU8();
        const NetSystemAddress sender = packet->sender;
        m_Peer.DeallocatePacket(packet);
        if (identifier == 107)
        {
            BitStream reply;
            reply.WriteU8(108);
            reply.WriteU8(m_NatType);
            m_Peer.Send(reply, kNetPriorityHigh, kNetReliable, 0, sender, false);
        }
        else if (identifier == 253)
        {
            const int32_t port = in.ReadI32();
            // The range is checked before the cast to 16 bits, which would turn 65536 into 0.
            if (!in.Ok() || port <= 0 || port > 65535)
                continue;
            const std::string host = sender.ToString(false);
            // Connects back to the sender's host at the port it asked about, with 12 attempts 500
            // ms apart. The outcome comes back through Receive as an event that this loop counts
            // and otherwise ignores.
            m_Peer.Connect(host.c_str(), uint16_t(port), "", 0, 12, 500);
        }
    }
    return handled;
}

bool NetMasterService::Start(uint16_t port, uint16_t maxConnections)
{
    return StartServicePeer(m_Peer, port, maxConnections);
}

int NetMasterService::Update()
{
    return DrainServicePeer(m_Peer, [this](const NetPacket& packet) { Handle(packet); });
}

size_t NetMasterService::RowCount(const std::string& table) const
{
    // Uses find because indexing would create the table, and Reply answers differently for a
    // missing table than for an empty one.
    const auto it = m_Tables.find(table);
    return it == m_Tables.end() ? 0 : it->second.size();
}

void NetMasterService::Handle(const NetPacket& packet)
{
    const NetSystemAddress sender = packet.sender;
    BitStream in(packet.data, packet.length);
    const uint8_t identifier = in.ReadU8();
    if (identifier == kIdDisconnectionNotification || identifier == kIdConnectionLost)
    {
        // Rows live as long as their owner's connection. The emptied table itself stays, and its
        // next row may set new columns.
        for (auto& [name, rows] : m_Tables)
            std::erase_if(rows, [&](const Row& row) { return row.owner == sender; });
        return;
    }
    if (identifier != kIdDatabaseQueryRequest && identifier != kIdDatabaseUpdateRow &&
        identifier != kIdDatabaseRemoveRow)
        return;
    // Remove requests carry no version bytes, so reading them there would shift every later field.
    if (identifier != kIdDatabaseRemoveRow)
    {
        uint8_t version[3];
        if (!in.ReadBytes(version, 3) || std::memcmp(version, MasterServerInterface::kProtocolVersion, 3) != 0)
            return;
    }
    std::string table;
    if (!ReadMasterServerString(in, table, MasterServerCell::kMaxNameBytes) || in.ReadBool() || !in.Ok())
        return;  // no passwords here
    if (identifier == kIdDatabaseQueryRequest)
    {
        Reply(table, sender);
        return;
    }
    if (identifier == kIdDatabaseRemoveRow)
    {
        const uint32_t id = in.ReadU32();
        // Both id and owner must match, so a peer cannot remove another's row.
        if (in.Ok())
            std::erase_if(m_Tables[table], [&](const Row& row) { return row.id == id && row.owner == sender; });
        return;
    }
    in.ReadU8();  // update mode
    const bool hasId = in.ReadBool();
    const uint32_t id = hasId ? in.ReadU32() : 0;
    if (in.ReadU8() != MasterServerInterface::kHostCells || !in.Ok())
        return;
    // The cells are read into a local list first, so a message that breaks off halfway leaves the
    // tables untouched.
    std::vector<MasterServerCell> cells(MasterServerInterface::kHostCells);
    for (MasterServerCell& cell : cells)
    {
        ReadMasterServerString(in, cell.name, MasterServerCell::kMaxNameBytes);
        cell.type = in.ReadU8();
        if (!in.Ok() || !cell.ReadValue(in))
            return;
    }
    MasterServerCell& addresses = cells[5];
    // A host that sends no address gets the one it was seen at. The slot is zeroed and the copy
    // stops one byte short of its end, so the text always stays zero-terminated.
    if (addresses.type == MasterServerCell::kBinary && addresses.binary.empty())
    {
        const std::string text = sender.ToString(false);
        addresses.binary.assign(MasterServerInterface::kAddressSlotBytes, 0);
        std::memcpy(addresses.binary.data(), text.data(),
                    std::min(text.size(), MasterServerInterface::kAddressSlotBytes - 1));
    }
    std::vector<Row>& rows = m_Tables[table];
    // The first row sets the table's columns: a row of other columns would not read back.
    if (!rows.empty())
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].name != rows.front().cells[i].name || cells[i].type != rows.front().cells[i].type)
                return;
    ++m_Updates;
    for (Row& row : rows)
    {
        // A replaced row keeps its id and GUID, and no answer is sent. An id that is unknown or
        // belongs to another owner falls through and makes a new row with a new id.
        if (hasId && row.id == id && row.owner == sender)
        {
            row.cells = std::move(cells);
            return;
        }
    }
    // The limit stops new rows only; updates of existing ones have returned above.
    if (rows.size() >= kMaxRowsPerTable)
        return;
    Row row;
    row.id = m_NextId++;
    row.owner = sender;
    row.guid = m_Peer.GetGuidOf(sender);
    row.cells = std::move(cells);
    rows.push_back(std::move(row));
    BitStream answer;
    answer.WriteU8(kIdMasterServerHostIdentifier);
    answer.WriteU32(rows.back().id);
    m_Peer.Send(answer, kNetPriorityHigh, kNetReliableOrdered, 0, sender, false);
}

void NetMasterService::Reply(const std::string& table, const NetSystemAddress& to)
{
    const auto found = m_Tables.find(table);
    if (found == m_Tables.end())
    {
        const uint8_t unknown = kIdDatabaseUnknownTable;
        m_Peer.Send(&unknown, 1, kNetPriorityHigh, kNetReliableOrdered, 0, to, false);
        return;
    }
    static const char* const kOwnColumns[4] = {"Row ID", "System address", "Last update", "Row password"};
    static const uint8_t kOwnTypes[4] = {MasterServerCell::kNumeric, MasterServerCell::kText,
                                         MasterServerCell::kNumeric, MasterServerCell::kText};
    BitStream out;
    out.WriteU8(kIdDatabaseQueryReply);
    // Four own columns, the host cells and the GUID. Readers rely on this count, so the column
    // headers and each row below must match it in number and order.
    out.WriteU8(4 + MasterServerInterface::kHostCells + 1);
    for (int i = 0; i < 4; ++i)
    {
        WriteMasterServerString(out, kOwnColumns[i], MasterServerCell::kMaxNameBytes);
        out.WriteU8(kOwnTypes[i]);
    }
    const std::vector<Row>& rows = found->second;
    // An empty table still announces its host columns, with blank names, to keep the count right.
    // The conditional yields a temporary list in both cases, which the reference keeps alive to
    // the end of the method.
    const std::vector<MasterServerCell>& names =
        rows.empty() ? std::vector<MasterServerCell>(MasterServerInterface::kHostCells) : rows.front().cells;
    for (const MasterServerCell& cell : names)
    {
        WriteMasterServerString(out, cell.name, MasterServerCell::kMaxNameBytes);
        out.WriteU8(cell.type);
    }
    WriteMasterServerString(out, "GUID", MasterServerCell::kMaxNameBytes);
    out.WriteU8(MasterServerCell::kText);
    out.WriteU32(uint32_t(rows.size()));
    for (const Row& row : rows)
    {
        out.WriteU32(row.id);
        MasterServerCell own;
        own.type = MasterServerCell::kNumeric;
        own.number = row.id;
        // A flag precedes every cell: true when a value follows, false for an empty cell with no
        // bytes after it. Leaving one out would misalign the rest of the reply.
        out.WriteBool(true);
        own.WriteValue(out);
        own.type = MasterServerCell::kText;
        own.text = row.owner.ToString();
        out.WriteBool(true);
        own.WriteValue(out);
        out.WriteBool(false);  // last update
        out.WriteBool(false);  // row password
        for (const MasterServerCell& cell : row.cells)
        {
            out.WriteBool(true);
            cell.WriteValue(out);
        }
        // The type is still kText from the owner's address, so only the text changes.
        own.text = row.guid.ToString();
        out.WriteBool(true);
        own.WriteValue(out);
    }
    m_Peer.Send(out, kNetPriorityHigh, kNetReliableOrdered, 0, to, false);
}
