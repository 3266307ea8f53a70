#pragma once
// The master-server client: a server registers a row describing its game (kept up to date every
// update-rate seconds when it changed) through the game's own peer, so that the master server sees
// the game's address; clients ask for the rows of a game type through a peer of their own. Results
// reach scripts as OnMasterServerEvent, OnFailedToConnectToMasterServer and
// OnDisconnectedFromMasterServer through the network manager's script messages.
//
// Wire (our own between our peers and NetMasterService; strings are [uint16 length][bytes] with a
// maximum length, numbers are 64-bit floats):
//   75 query   [75][version 3 bytes][table, max 32][bit 0][uint8 0][uint8 0][uint8 0]
//   76 update  [76][version 3 bytes][table, max 32][bit 0][uint8 1][bit has id][uint32 id][uint8 8][cells]
//   77 remove  [77][table, max 32][bit 0][uint32 id]
//   78 reply   [78][uint8 columns]{[name, max 32][uint8 type]}[uint32 rows]{[uint32 id]{[bit present][value]}}
//   79, 80     identifier only;  200 [200][uint32 host id];  201 [201][master][facilitator];
//   202        [202][uint32 length][bytes]
// A cell is [name, max 32][uint8 type][value]; a value is a number (type 0), a text (1, max 4096) or
// [uint32 size][bytes] (2, at most 4096). A reply is read against the bits left; rows past
// kMaxHostRows and addresses past kMaxAddresses are dropped, the first ones kept.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetPeer.h"
#include "Runtime/Objects/GameManager.h"

class NetworkManager;

enum MasterServerMessageId : uint8_t
{
    kIdDatabaseQueryRequest = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    kIdMasterServerHostIdentifier = 200,
    kIdMasterServerRedirect = 201,
    kIdMasterServerTextMessage = 202,
};

// One database cell: a column name, its type and a value of that type.
struct MasterServerCell
{
    enum Type : uint8_t { kNumeric = 0, kText = 1, kBinary = 2 };
    std::string name;
    uint8_t type = kNumeric;
    bool present = true;
    double number = 0;
    std::string text;
    std::vector<uint8_t> binary;

    static constexpr size_t kMaxNameBytes = 32;
    static constexpr size_t kMaxValueBytes = 4096;
    void WriteValue(BitStream& out) const;
    // False (stream marked bad) when the value does not fit the bits left or its bounds.
    bool ReadValue(BitStream& in);
    bool operator==(const MasterServerCell& o) const
    {
        return type == o.type && number == o.number && text == o.text && binary == o.binary;
    }
};

// Strings of the master-server wire: [uint16 length][bytes], refused above maxBytes.
void WriteMasterServerString(BitStream& out, const std::string& text, size_t maxBytes);
bool ReadMasterServerString(BitStream& in, std::string& text, size_t maxBytes);

struct HostData
{
    int32_t useNat = 0;
    std::string gameType, gameName;
    int32_t connectedPlayers = 0, playerLimit = 0;
    std::vector<std::string> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment, guid;
};

// The game manager of slot 14. It works over the network manager of slot 13 (or the one
// SetNetworkManager gives); without one, its operations do nothing.
class MasterServerInterface : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr uint8_t kProtocolVersion[3] = {2, 0, 0};
    static constexpr size_t kMaxHostRows = 1024;
    static constexpr size_t kMaxAddresses = 10;
    static constexpr size_t kAddressSlotBytes = 16;
    static constexpr int kHostCells = 8;

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;
    void MainThreadCleanup() override;
    void ManagerUpdate() override { Update(); }
    void ManagerOnQuit() override { OnApplicationQuit(); }

    // The network manager to work over; it hands this the packets its peer gets from the master
    // server while both live.
    void SetNetworkManager(NetworkManager* manager);
    void Update();
    void OnApplicationQuit();
    void ProcessPacket(const uint8_t* data, size_t bytes, const NetSystemAddress& sender);

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    void RequeryHostList() { QueryHostList(std::string(m_GameType)); }
    void UnregisterHost();

    // The master server's host name (a dotted IPv4 text or a name), resolved when the address is 0.
    void SetHostName(const std::string& name) { m_HostName = name; }
    const std::string& GetHostName() const { return m_HostName; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    bool IsDedicatedServer() const { return m_DedicatedServer; }
    void ClearHostList() { m_HostList.clear(); }
    void SetAddress(const NetSystemAddress& address) { m_Address = address; }
    NetSystemAddress GetAddress() const { return m_Address; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    using RealTimeClock = double (*)();
    void SetRealTimeClock(RealTimeClock clock) { m_Clock = clock; }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int32_t GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    const std::vector<MasterServerCell>& GetHostRow() const { return m_Cells; }

    // Up to kMaxAddresses IPv4 texts of the interfaces that are up, loopback left out, each in a
    // NUL-padded slot of 16 bytes; returns the count.
    static int GetInternalIPv4Addresses(char (&slots)[kMaxAddresses][kAddressSlotBytes]);

private:
    // The network manager, found in slot 13 when none was given; false without one.
    bool Attach();
    bool Resolve();
    void ConnectForQuery();
    bool EnsureGamePeerConnected();
    void ConnectGamePeer();
    bool BuildHostRow();
    void SendRow(bool withIdentifier);
    void ReadQueryReply(BitStream& in);
    void Event(const char* message, int32_t code);

    NetworkManager* m_Manager = nullptr;
    NetPeer m_OwnPeer;
    bool m_RegistrationPending = false, m_QueryPending = false;
    std::string m_GameType, m_GameName, m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_HostIdentifier = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0;
    NetSystemAddress m_Address{0, kDefaultPort};
    std::string m_HostName = "127.0.0.1";
    int32_t m_UpdateRate = 10;
    std::vector<MasterServerCell> m_Cells;
    bool m_DedicatedServer = false;
    RealTimeClock m_Clock;
    double m_LastQueryTime = 0;
};
