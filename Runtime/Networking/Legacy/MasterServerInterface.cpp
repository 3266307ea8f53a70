/*
 * Announces a running game to a master server and fetches the lists of games announced there.
 * Registration goes through the game's peer and list queries through m_OwnPeer, but both share
 * m_Address, m_GameType and one pattern: a call sends at once when the link is up, otherwise it
 * starts connecting, sets a pending flag and returns. ProcessPacket repeats the pending call when
 * the accepting packet arrives. Update must run regularly, since it resends a changed row, drains
 * m_OwnPeer and closes it when idle. Operations that talk to the server start with Attach, which
 * the private helpers rely on for a non-null m_Manager.
 */
#include "Runtime/Networking/Legacy/MasterServerInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Objects/ManagerContext.h"

namespace
{
double WallClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Indexed by HostCell, as is kColumnTypes. SendRow writes the cells in this order, so a new column
// needs the same position in both tables and the enum, and a matching kHostCells.
const char* const kColumnNames[MasterServerInterface::kHostCells] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const uint8_t kColumnTypes[MasterServerInterface::kHostCells] = {
    MasterServerCell::kNumeric, MasterServerCell::kText,    MasterServerCell::kNumeric, MasterServerCell::kNumeric,
    MasterServerCell::kNumeric, MasterServerCell::kBinary,  MasterServerCell::kNumeric, MasterServerCell::kText};
enum HostCell { kCellNat, kCellName, kCellPlayers, kCellLimit, kCellPassword, kCellAddresses, kCellPort, kCellComment };

constexpr int32_t kPriority = kNetPriorityHigh;
constexpr int32_t kReliability = kNetReliableOrdered;

void WriteVersion(BitStream& out)
{
    for (uint8_t b : MasterServerInterface::kProtocolVersion)
        out.WriteU8(b);
}
}  // namespace

void WriteMasterServerString(BitStream& out, const std::string& text, size_t maxBytes)
{
    // Longer text is cut, not refused: with a limit of 32, a 40-byte game type goes out as its
    // first 32 bytes. The limit has to stay within 65535 for the length to fit its 16 bits.
    const size_t bytes = text.size() < maxBytes ? text.size() : maxBytes;
    out.WriteU16(uint16_t(bytes));
    out.WriteBytes(text.data(), bytes);
}

bool ReadMasterServerString(BitStream& in, std::string& text, size_t maxBytes)
{
    const size_t bytes = in.ReadU16();
    // The length comes from the sender, so it is checked against the limit and the remaining data
    // before the string grows. A length of 20 needs 160 bits left; with 100 the read fails and
    // text keeps its old value.
    if (!in.Ok() || bytes > maxBytes || bytes * 8 > in.BitsLeft())
    {
        in.Fail();
        return false;
    }
    text.resize(bytes);
    return in.ReadBytes(text.data(), bytes);
}

void MasterServerCell::WriteValue(BitStream& out) const
{
    if (type == kNumeric)
    {
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        out.WriteU64(bits);
    }
    else if (type == kText)
    {
        WriteMasterServerString(out, text, kMaxValueBytes);
    }
    else
    {
        const size_t bytes = binary.size() < kMaxValueBytes ? binary.size() : kMaxValueBytes;
        out.WriteU32(uint32_t(bytes));
        out.WriteBytes(binary.data(), bytes);
    }
}

bool MasterServerCell::ReadValue(BitStream& in)
{
    if (type == kNumeric)
    {
        const uint64_t bits = in.ReadU64();
        std::memcpy(&number, &bits, sizeof number);
        return in.Ok();
    }
    if (type == kText)
        return ReadMasterServerString(in, text, kMaxValueBytes);
    // The size of an unknown type can't be known, so nothing after this cell could be located.
    // Failing the stream makes ReadQueryReply give up the rest of the reply.
    if (type != kBinary)
    {
        in.Fail();
        return false;
    }
    const uint32_t bytes = in.ReadU32();
    if (!in.Ok() || bytes > kMaxValueBytes || size_t(bytes) * 8 > in.BitsLeft())
    {
        in.Fail();
        return false;
    }
    binary.resize(bytes);
    return in.ReadBytes(binary.data(), bytes);
}

VEXRA_IMPLEMENT_OBJECT_CLASS(MasterServerInterface)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(MasterServerInterface)

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Clock(&WallClock)
{
    m_Cells.resize(kHostCells);
    for (int i = 0; i < kHostCells; ++i)
    {
        m_Cells[size_t(i)].name = kColumnNames[i];
        m_Cells[size_t(i)].type = kColumnTypes[i];
    }
    m_LastQueryTime = m_Clock();
}

MasterServerInterface::~MasterServerInterface()
{
    // Detaching clears the manager's pointer back to this object, which would otherwise dangle.
    SetNetworkManager(nullptr);
    m_OwnPeer.Shutdown(0);
}

void MasterServerInterface::MainThreadCleanup()
{
    SetNetworkManager(nullptr);
    m_OwnPeer.Shutdown(0);
    Super::MainThreadCleanup();
}

void MasterServerInterface::SetNetworkManager(NetworkManager* manager)
{
    // The link runs both ways. The old manager's pointer is cleared only while it still names this
    // object, because another interface may have replaced it since.
    if (m_Manager != nullptr && m_Manager->m_MasterServer == this)
        m_Manager->m_MasterServer = nullptr;
    m_Manager = manager;
    if (m_Manager != nullptr)
        m_Manager->m_MasterServer = this;
}

bool MasterServerInterface::Attach()
{
    if (m_Manager == nullptr)
        SetNetworkManager(static_cast<NetworkManager*>(GetGameManagerIfExists(kNetworkManager)));
    return m_Manager != nullptr;
}

void MasterServerInterface::Event(const char* message, int32_t code) { m_Manager->SendScriptMessage(message, code); }

// Fills m_Address from m_HostName and then reuses it: a non-zero address returns at once, so a
// changed host name takes effect only after the address is back at 0. The name is tried as address
// text first, then through a blocking lookup. On failure m_Address is left as it was and the next
// call tries again.
bool MasterServerInterface::Resolve()
{
    if (m_Address.binaryAddress != 0 && !m_Address.IsUnassigned())
        return true;
    NetSystemAddress resolved;
    if (!resolved.FromString(m_HostName.c_str(), m_Address.port))
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(m_HostName.c_str(), nullptr, &hints, &found) == 0 && found != nullptr)
        {
            resolved.binaryAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
            resolved.port = m_Address.port;
        }
        if (found != nullptr)
            freeaddrinfo(found);
    }
    if (resolved.IsUnassigned() || resolved.binaryAddress == 0)
    {
        m_Manager->NetworkLogError(0, "Cannot resolve master server address, you must be connected to the internet "
                                     "before using it or set the address to something accessible to you.");
        return false;
    }
    m_Address = resolved;
    return true;
}

void MasterServerInterface::Update()
{
    if (!Attach())
        return;
    const double now = m_Clock();
    // m_LastUpdateTime moves only when a row is sent. With a rate of 10, a row sent at 100 s and
    // nothing changed since, calls after 110 s keep rebuilding the row, and the first difference
    // goes out at once. A rate below 1 turns these periodic updates off.
    if (m_UpdateRate >= 1 && m_Registered && now - m_LastUpdateTime > double(m_UpdateRate) &&
        m_GameName.size() >= 2 && !m_RegistrationPending)
        SendHostUpdate();
    if (!m_OwnPeer.IsActive())
        return;
    // The query peer is closed once no query has come for more than 20 seconds and no registration
    // is active or pending. ConnectForQuery starts it again when needed.
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > 20.0)
    {
        m_OwnPeer.Shutdown(50);
        return;
    }
    while (NetPacket* packet = m_OwnPeer.Receive())
    {
        ProcessPacket(packet->data, packet->length, packet->sender);
        m_OwnPeer.DeallocatePacket(packet);
    }
}

// Handles packets from both links: Update passes those of m_OwnPeer, the network manager those of
// the game's peer. The first byte is the message id, so the stream skips it and starts at the
// body.
void MasterServerInterface::ProcessPacket(const uint8_t* data, size_t bytes, const NetSystemAddress& sender)
{
    if (!Attach())
        return;
    if (bytes == 0)
        return;
    const std::string from = sender.ToString();
    BitStream in(data, bytes);
    in.SkipBits(8);
    switch (data[0])
    {
    case kIdConnectionRequestAccepted:
        m_Manager->NetworkLogInfo(0, "Connected to master server at %s", from.c_str());
        // The flag has to be cleared first, because RegisterHost returns at once while it is set.
        // The arguments are copies, since the call assigns to the members they come from. The
        // query below works the same way.
        if (m_RegistrationPending)
        {
            m_RegistrationPending = false;
            RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            QueryHostList(std::string(m_GameType));
        }
        break;
    case kIdConnectionAttemptFailed:
        m_Manager->NetworkLogError(0, "Failed to connect to master server at %s", from.c_str());
        Event("OnFailedToConnectToMasterServer", kIdConnectionAttemptFailed);
        m_RegistrationPending = m_Registered = false;
        break;
    case kIdAlreadyConnected:
        m_Manager->NetworkLogError(0, "Already connected to the master server, the server probably hasn't cleaned up "
                                     "because of an abrupt disconnection.");
        Event("OnFailedToConnectToMasterServer", kIdAlreadyConnected);
        m_QueryPending = false;
        break;
    case kIdDisconnectionNotification:
        m_Manager->NetworkLogInfo(0, "Disconnected from master server");
        Event("OnDisconnectedFromMasterServer", kIdDisconnectionNotification);
        m_QueryPending = false;
        break;
    case kIdConnectionLost:
        if (m_Manager->GetPeerType() == kServer)
        {
            m_Manager->NetworkLogInfo(0, "Lost connection to master server, reconnecting and resending host info");
            // Clearing the flags lets the registration start over: with the link gone,
            // SendHostUpdate connects and sets m_RegistrationPending, and the accepting packet
            // then sends the row through RegisterHost.
            m_RegistrationPending = m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            m_Manager->NetworkLogError(0, "Connection with master server lost");
            Event("OnDisconnectedFromMasterServer", kIdConnectionLost);
            m_QueryPending = false;
        }
        break;
    case kIdConnectionBanned:
        m_Manager->NetworkLogError(0, "Temporarily banned from the master server");
        Event("OnFailedToConnectToMasterServer", kIdConnectionBanned);
        break;
    case kIdDatabaseQueryReply:
        m_Manager->NetworkLogInfo(0, "Incoming host list query response from master server.");
        ReadQueryReply(in);
        // Raised after the list is filled, so that a script handling it can read the new hosts. A
        // reply cut short raises it as well, with the complete rows before the cut.
        Event("OnMasterServerEvent", 4);
        break;
    case kIdDatabaseUnknownTable: m_Manager->NetworkLogError(0, "Unkown game type"); break;
    case kIdDatabaseIncorrectPassword: m_Manager->NetworkLogError(0, "Incorrect master server password"); break;
    case kIdMasterServerHostIdentifier:
    {
        const uint32_t identifier = in.ReadU32();
        if (!in.Ok())
            break;
        m_Manager->NetworkLogInfo(0, "Received identifier %u from master server", identifier);
        Event("OnMasterServerEvent", 3);
        m_HostIdentifier = int32_t(identifier);
        break;
    }
    case kIdMasterServerRedirect:
    {
        const NetSystemAddress master = in.ReadAddress();
        const NetSystemAddress facilitator = in.ReadAddress();
        // Both addresses are read before either is stored, so a truncated redirect leaves the
        // current servers in place.
        if (!in.Ok())
        {
            m_Manager->NetworkLogError(0, "Unknown message from master server (%s) %d", from.c_str(), data[0]);
            break;
        }
        m_Manager->m_FacilitatorAddress = facilitator;
        const NetSystemAddress old = m_Address;
        m_Address = master;
        m_RegistrationPending = m_Registered = false;
        if (m_Manager->GetPeerType() == kServer)
        {
            m_Manager->GetPeer().CloseConnection(old, true);
            m_Manager->NetworkLogInfo(0, "Redirecting master server host updates to %s", master.ToString().c_str());
            m_Manager->NetworkLogInfo(0, "Changing facilitator location to %s", facilitator.ToString().c_str());
            SendHostUpdate();
        }
        else
        {
            m_Manager->NetworkLogInfo(0, "Redirecting master server host list queries to %s", master.ToString().c_str());
            m_Manager->NetworkLogInfo(0, "Changing facilitator location to %s", facilitator.ToString().c_str());
            m_OwnPeer.Shutdown(200);
            RequeryHostList();
        }
        break;
    }
    case kIdMasterServerTextMessage:
    {
        const uint32_t length = in.ReadU32();
        if (!in.Ok() || length == 0)
            break;
        if (size_t(length) * 8 > in.BitsLeft())
        {
            m_Manager->NetworkLogError(0, "Unknown message from master server (%s) %d", from.c_str(), data[0]);
            break;
        }
        std::string text(length, '\0');
        in.ReadBytes(text.data(), length);
        m_Manager->NetworkLogInfo(0, "Message from master server: %.*s", int(length), text.c_str());
        break;
    }
    default: m_Manager->NetworkLogError(0, "Unknown message from master server (%s) %d", from.c_str(), data[0]); break;
    }
}

// Replaces the host list with the rows of a reply; an unreadable header leaves it empty. Column
// names are read, but fields are picked by position. The columns a host registers begin at index
// 4, so kCellPort, 6 in BuildHostRow, is read at 10, and index 12 holds the guid.
void MasterServerInterface::ReadQueryReply(BitStream& in)
{
    m_HostList.clear();
    const uint8_t columns = in.ReadU8();
    if (!in.Ok())
        return;
    std::vector<MasterServerCell> header(columns);
    for (MasterServerCell& column : header)
    {
        ReadMasterServerString(in, column.name, MasterServerCell::kMaxNameBytes);
        column.type = in.ReadU8();
    }
    const uint32_t rows = in.ReadU32();
    if (!in.Ok())
        return;
    std::vector<MasterServerCell> row;
    // The row count is only the sender's claim. Each pass reads a 32-bit id, so an exaggerated
    // count ends at the in.Ok() test once the data runs out. Malformed rows are skipped without
    // counting towards kMaxHostRows.
    for (uint32_t r = 0; r < rows && m_HostList.size() < kMaxHostRows; ++r)
    {
        in.ReadU32();  // the row id
        row = header;
        for (MasterServerCell& cell : row)
        {
            cell.present = in.ReadBool();
            if (cell.present)
                cell.ReadValue(in);
        }
        if (!in.Ok())
            return;  // the rows read so far stay
        // Treats a missing column, an absent value and a wrong type alike, so a reply with fewer
        // columns than expected can be examined without indexing past the row.
        auto text = [&](size_t i) -> const std::string* {
            return i < row.size() && row[i].present && row[i].type == MasterServerCell::kText ? &row[i].text
                                                                                               : nullptr;
        };
        auto number = [&](size_t i) -> double {
            return i < row.size() && row[i].present && row[i].type == MasterServerCell::kNumeric ? row[i].number : 0;
        };
        // A count or port of the reply: the number saturated to the int range (NaN reads as 0), since
        // the server's doubles can hold anything.
        auto integer = [&](size_t i) -> int32_t {
            const double value = number(i);
            // Casting a double outside the int range is undefined in C++, so 3e9 skips this return
            // and gives INT32_MAX below. NaN fails these comparisons too and falls through to 0.
            if (value >= double(INT32_MIN) && value <= double(INT32_MAX))
                return int32_t(value);
            return value > 0 ? INT32_MAX : value < 0 ? INT32_MIN : 0;
        };
        const bool ipOk = row.size() > 9 && row[9].present && row[9].type == MasterServerCell::kBinary &&
                          !row[9].binary.empty();
        // Name, addresses, a non-zero port and guid are required, while the comment is optional. A
        // row refused here was still read completely, so the stream stands at the next one and the
        // loop can go on.
        if (text(5) == nullptr || !ipOk || number(10) == 0 || text(12) == nullptr)
        {
            m_Manager->NetworkLogError(0, "Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = integer(4);
        host.gameType = m_GameType;
        host.gameName = *text(5);
        host.connectedPlayers = integer(6);
        host.playerLimit = integer(7);
        host.passwordProtected = number(8) != 0;
        const std::vector<uint8_t>& ip = row[9].binary;
        // Addresses come as whole 16-byte slots: 32 bytes make two, while 40 leave a remainder of
        // 8 and are rejected. The host is still listed in that case, with an empty ip list.
        if (ip.size() % kAddressSlotBytes != 0)
        {
            m_Manager->NetworkLogError(0, "Malformed data inside IP information packet. Size was %f", double(ip.size()));
        }
        else
        {
            for (size_t at = 0; at < ip.size() && host.ip.size() < kMaxAddresses; at += kAddressSlotBytes)
            {
                const char* slot = reinterpret_cast<const char*>(ip.data() + at);
                // A text filling all 16 bytes has no terminator, so the search stops at the slot's
                // end. An empty slot ends the list.
                const size_t length = strnlen(slot, kAddressSlotBytes);
                if (length == 0)
                    break;
                host.ip.emplace_back(slot, length);
            }
        }
        host.port = integer(10);
        if (const std::string* comment = text(11))
            host.comment = *comment;
        host.guid = *text(12);
        m_HostList.push_back(std::move(host));
    }
}

void MasterServerInterface::ConnectForQuery()
{
    Resolve();
    if (!m_OwnPeer.IsActive() && !m_OwnPeer.Startup(1, 0))
        Event("OnFailedToConnectToMasterServer", -2);
    const std::string host = m_Address.ToString(false);
    if (!m_OwnPeer.Connect(host.c_str(), m_Address.port, "", 0, 12, 500))
    {
        if (m_OwnPeer.NumberOfConnections() >= m_OwnPeer.GetMaximumNumberOfPeers() && m_OwnPeer.IsActive())
        {
            m_Manager->NetworkLogError(0, "Internal error while connecting to master server. Too many connected peers.");
        }
        else
        {
            m_Manager->NetworkLogError(0, "Internal error while attempting to connect to master server.");
            Event("OnFailedToConnectToMasterServer", -3);
        }
    }
}

// Sends the query if m_OwnPeer is connected to the master server; otherwise stores the type,
// begins connecting and leaves it to kIdConnectionRequestAccepted to call again. While such a
// query waits, further calls are dropped, even for another game type.
void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    if (!Attach())
        return;
    m_LastQueryTime = m_Clock();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        m_Manager->NetworkLogError(0, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    Resolve();
    if (m_OwnPeer.IsActive() && m_OwnPeer.IsConnected(m_Address))
    {
        BitStream out;
        out.WriteU8(kIdDatabaseQueryRequest);
        WriteVersion(out);
        WriteMasterServerString(out, m_GameType, MasterServerCell::kMaxNameBytes);
        out.WriteBool(false);
        out.WriteU8(0);
        out.WriteU8(0);
        out.WriteU8(0);
        m_OwnPeer.Send(out, kPriority, kReliability, 0, m_Address, false);
        return;
    }
    ConnectForQuery();
    m_QueryPending = true;
}

// True only when a row can be sent right now. On false a connection attempt has been made and the
// caller must return; the accepting packet resumes the work through RegisterHost.
bool MasterServerInterface::EnsureGamePeerConnected()
{
    Resolve();
    NetPeer& peer = m_Manager->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_Address))
        return true;
    ConnectGamePeer();
    return false;
}

void MasterServerInterface::ConnectGamePeer()
{
    const std::string host = m_Address.ToString(false);
    if (!m_Manager->GetPeer().Connect(host.c_str(), m_Address.port, "", 0, 12, 500))
    {
        m_Manager->NetworkLogError(0, "Internal error while attempting to connect to master server\n");
        Event("OnFailedToConnectToMasterServer", -5);
    }
    m_Manager->NetworkLogInfo(0, "Attempting to connect to master server at %s:%d", host.c_str(), int(m_Address.port));
    m_RegistrationPending = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (!Attach())
        return;
    // Calls within 2 seconds of the last sent row are ignored without an event: after a row at
    // 50.0 s, one at 51.5 s is dropped and one at 52.0 s goes ahead.
    if (m_RegistrationPending || m_Clock() - m_LastUpdateTime < 2.0)
        return;
    if (gameType.empty())
    {
        m_Manager->NetworkLogError(0, "Empty game type given during host registration, aborting");
        Event("OnMasterServerEvent", 0);
        return;
    }
    if (gameName.empty())
    {
        m_Manager->NetworkLogError(0, "Empty game name given during host registration, aborting");
        Event("OnMasterServerEvent", 1);
        return;
    }
    if (m_Manager->GetOwnListeningPort() == 0)
    {
        m_Manager->NetworkLogError(0, "It's not possible to register a host until it is running.");
        Event("OnMasterServerEvent", 2);
        return;
    }
    // Stored before the connection check, because ProcessPacket repeats the call from these
    // members once the link is up.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!EnsureGamePeerConnected())
        return;
    // The result isn't checked: a registration has to go out even when the row equals the last
    // one, for example after a reconnect.
    BuildHostRow();
    m_LastUpdateTime = m_Clock();
    SendRow(false);
    m_Manager->NetworkLogFull(0,
                             "Sent host registration to master server, registering a %sNAT assisted game as\n "
                             "\"%s\", %d, %d, %s, \"%s\"",
                             "non-", m_GameName.c_str(), int(m_Cells[kCellPlayers].number),
                             int(m_Cells[kCellLimit].number),
                             m_Cells[kCellPassword].number != 0 ? "password protected" : "not password protected",
                             m_Comment.c_str());
    m_Registered = true;
}

// Writes the message from m_Cells, so BuildHostRow must have run before. The bit written for
// withIdentifier tells the reader whether 32 bits of identifier follow.
void MasterServerInterface::SendRow(bool withIdentifier)
{
    BitStream out;
    out.WriteU8(kIdDatabaseUpdateRow);
    WriteVersion(out);
    WriteMasterServerString(out, m_GameType, MasterServerCell::kMaxNameBytes);
    out.WriteBool(false);
    out.WriteU8(1);
    out.WriteBool(withIdentifier);
    if (withIdentifier)
        out.WriteU32(uint32_t(m_HostIdentifier));
    out.WriteU8(kHostCells);
    for (const MasterServerCell& cell : m_Cells)
    {
        WriteMasterServerString(out, cell.name, MasterServerCell::kMaxNameBytes);
        out.WriteU8(cell.type);
        cell.WriteValue(out);
    }
    m_Manager->GetPeer().Send(out, kPriority, kReliability, 0, m_Address, false);
}

void MasterServerInterface::SendHostUpdate()
{
    if (!Attach())
        return;
    // The order matters: BuildHostRow stores the new row as the one to compare with next time, so
    // running it without a link would make the change look sent, and later calls would skip it.
    if (!EnsureGamePeerConnected() || !BuildHostRow())
        return;
    m_LastUpdateTime = m_Clock();
    const bool withIdentifier = m_HostIdentifier != -1;
    SendRow(withIdentifier);
    if (withIdentifier)
        m_Manager->NetworkLogInfo(0, "Sent host update to master server with identifier %d", m_HostIdentifier);
    else
        m_Manager->NetworkLogInfo(0, "Sent new host update to master server");
    m_Registered = true;
}

// Collects the current state and compares it with m_Cells, the last row built. Returns false when
// nothing differs, which keeps SendHostUpdate quiet; otherwise stores the new row and returns
// true. Finding no address counts as a change. Cell names aren't compared, as they are constant
// here.
bool MasterServerInterface::BuildHostRow()
{
    char slots[kMaxAddresses][kAddressSlotBytes];
    const int count = GetInternalIPv4Addresses(slots);
    if (count == 0)
        m_Manager->NetworkLogError(0, "Could not retrieve internal IP address. Host registration failed.");
    // Counts the hosting player in unless the server is dedicated: with 3 entries from
    // GetPlayers() a normal host reports 4, a dedicated one 3. The limit shifts by the same
    // amount.
    const int32_t extra = m_DedicatedServer ? 0 : 1;
    MasterServerCell values[kHostCells];
    for (int i = 0; i < kHostCells; ++i)
    {
        values[i].name = kColumnNames[i];
        values[i].type = kColumnTypes[i];
    }
    values[kCellNat].number = 0;  // no NAT punch-through plug-in on the game peer yet
    values[kCellName].text = m_GameName;
    values[kCellPlayers].number = double(int32_t(m_Manager->GetPlayers().size()) + extra);
    values[kCellLimit].number = double(m_Manager->m_MaxConnections + extra);
    values[kCellPassword].number = m_Manager->GetPeer().GetIncomingPassword().empty() ? 0 : 1;
    const uint8_t* first = reinterpret_cast<const uint8_t*>(&slots[0][0]);
    values[kCellAddresses].binary.assign(first, first + size_t(count) * kAddressSlotBytes);
    values[kCellPort].number = m_Manager->GetOwnListeningPort();
    values[kCellComment].text = m_Comment;
    bool changed = count == 0;
    for (int i = 0; i < kHostCells && !changed; ++i)
        changed = !(values[i] == m_Cells[size_t(i)]);
    if (!changed)
        return false;
    m_Cells.assign(values, values + kHostCells);
    return true;
}

int MasterServerInterface::GetInternalIPv4Addresses(char (&slots)[kMaxAddresses][kAddressSlotBytes])
{
    // BuildHostRow compares the slots byte for byte, so leftover bytes behind a text would look
    // like a change.
    std::memset(slots, 0, sizeof slots);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::fprintf(stderr, "Error getting interface addresses\n");
        return 0;
    }
    int count = 0;
    for (ifaddrs* it = list; it != nullptr && count < int(kMaxAddresses); it = it->ifa_next)
    {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_UP) == 0)
            continue;
        char* slot = slots[count];
        const in_addr address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &address, slot, kAddressSlotBytes) == nullptr)
        {
            std::printf("%s: inet_ntop failed!\n", it->ifa_name);
            std::memset(slot, 0, kAddressSlotBytes);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0)
        {
            // count stays put, so the next address reuses this slot; clearing it keeps the end of
            // a longer text from remaining behind a shorter one.
            std::memset(slot, 0, kAddressSlotBytes);
            continue;
        }
        ++count;
    }
    freeifaddrs(list);
    return count;
}

void MasterServerInterface::UnregisterHost()
{
    if (!Attach())
        return;
    NetPeer& peer = m_Manager->GetPeer();
    // The removal needs the identifier and game type, so it goes out before they are cleared
    // below. Without a link no message is sent, but the local registration ends all the same.
    if (peer.IsActive() && peer.IsConnected(m_Address))
    {
        BitStream out;
        out.WriteU8(kIdDatabaseRemoveRow);
        WriteMasterServerString(out, m_GameType, MasterServerCell::kMaxNameBytes);
        out.WriteBool(false);
        out.WriteU32(uint32_t(m_HostIdentifier));
        peer.Send(out, kPriority, kReliability, 0, m_Address, false);
    }
    m_HostIdentifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Puts the settings and session state back to the defaults of a new object. m_HostName, the
// manager and the clock stay, so with the address at 0 the next Resolve looks up the same host
// name again.
void MasterServerInterface::OnApplicationQuit()
{
    m_OwnPeer.Shutdown(100);
    m_HostList.clear();
    m_Address = NetSystemAddress{0, kDefaultPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = m_QueryPending = false;
    m_HostIdentifier = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}
