#pragma once
// The network manager (manager slot 13): the game's one peer, its role (disconnected, server,
// client), the player table, the per-frame receive and dispatch by message identifier, the
// client initialisation handshake, the proxy relay, state sends at the send rate, the view-id
// batches and the three log functions gated by the debug level.
//
// Every packet is input from another peer: lengths, ids and counts are checked before use, and a
// bad packet is reported and dropped. On a server, a state message is taken only from the owner of
// its view, and a relayed message only from the proxy the server uses.
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"
#include "Runtime/Networking/Legacy/NetPeer.h"
#include "Runtime/Networking/Legacy/NetworkViewState.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeGUID.h"
#include "Runtime/Serialize/StoredPair.h"

struct MessageData;
struct MessageIdentifier;

// The engine's own message identifiers.
enum NetworkMessageIdentifier : uint8_t
{
    kIdStateUpdate = 127,
    kIdStateInitial = 128,
    kIdClientInit = 129,
    kIdRemoveRpcs = 130,
    kIdRequestClientInit = 131,
    kIdProxyInitClient = 132,
    kIdProxyClientState = 133,
    kIdProxyClientMessage = 134,
    kIdProxyServerMessage = 135,
    kIdProxyInitServer = 136,
};

struct PlayerTableEntry
{
    int32_t playerID = -1;
    int32_t initIndex = 0;
    NetSystemAddress address;
    uint32_t receiveGroups = ~0u;
    uint32_t sendGroups = ~0u;
    bool disconnecting = false;
    bool relayed = false;
    std::string guid;
};

// An RPC kept by a server for the players that join later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int32_t senderPlayerID = -1;
    uint32_t group = 0;
    BitStream stream;
};

// RPC modes: the low two bits choose the receivers, bit value 4 asks for buffering.
enum NetworkRPCMode : int32_t
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCBuffered = 4,
};

enum NetworkPeerType : int32_t { kDisconnected = 0, kServer = 1, kClient = 2 };

inline GUID NetworkAssetToGUID(const NetworkAssetGUID& guid)
{
    GUID out;
    for (int i = 0; i < 4; ++i)
        out.data[i] = guid.words[i];
    return out;
}
inline NetworkAssetGUID GUIDToNetworkAsset(const GUID& guid)
{
    NetworkAssetGUID out;
    for (int i = 0; i < 4; ++i)
        out.words[i] = guid.data[i];
    return out;
}

class NetworkManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(NetworkManager, GlobalGameManager)
    friend class MasterServerInterface;  // registers through this peer and sends its script messages
public:
    static constexpr uint32_t kProtocolVersion = 1;
    // Packets handled per frame at most; the rest wait in the peer for the next frame.
    static constexpr int32_t kReceiveBudget = 1024;
    static constexpr uint16_t kDefaultFacilitatorPort = 50005;
    static constexpr uint16_t kDefaultProxyPort = 10746;
    static constexpr uint16_t kDefaultTesterPort = 10737;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;
    void MainThreadCleanup() override;
    void Reset() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_DebugLevel, "m_DebugLevel");
        transfer.Transfer(m_SendRate, "m_Sendrate");
        // Stored as a "map" of "GUID" to "PPtr<GameObject>"; in memory the prefab is its
        // instance id. Readers replace the map (of two equal GUIDs the first read stays); a
        // remapping pass that wrote new ids back takes them too.
        std::vector<StoredPair<GUID, PPtr<GameObject>>> stored;
        if (!transfer.IsReading())
            for (const auto& [guid, prefab] : m_AssetToPrefab)
                stored.push_back({NetworkAssetToGUID(guid), PPtr<GameObject>::FromInstanceID(prefab)});
        transfer.TransferWithTypeString(stored, "m_AssetToPrefab", "map");
        if (transfer.IsReading() || transfer.IsReadingPPtr())
        {
            m_AssetToPrefab.clear();
            for (const auto& entry : stored)
                m_AssetToPrefab.emplace(GUIDToNetworkAsset(entry.first), entry.second.GetInstanceID());
        }
    }
    const std::map<NetworkAssetGUID, int32_t>& GetAssetToPrefab() const { return m_AssetToPrefab; }

    void ManagerUpdate() override { Update(); }
    void ManagerOnQuit() override { OnApplicationQuit(); }

    void Update();
    void ProcessPacket(uint8_t identifier);
    // One received packet as the update handles it: its identifier (after a time stamp when the
    // packet holds one) and the dispatch. The packet stays the caller's.
    void DispatchPacket(NetPacket* packet);
    void Disconnect(uint32_t timeoutMs, bool resetSecurity);
    int32_t ConnectToServer(const char* host, uint16_t port, const std::string& password);
    void OnApplicationQuit();

    // Starts a server on the port (0: ephemeral) for up to the given connections: peer type 1,
    // own player id 0, the view-id batches of the server itself. False when the peer cannot start.
    // With useNat the server also attaches the punch-through client and connects to the
    // facilitator, so that clients behind a NAT can reach it by its GUID.
    bool InitializeServer(int32_t connections, uint16_t port, const std::string& password = std::string(),
                          bool useNat = false);
    // A client's connection to the server of the GUID through the facilitator: the peer starts
    // (when not started), the punch-through client is attached, the facilitator connected and the
    // wait for the target begun (5 whole seconds of the real-time clock, then OnFailedToConnect(-5)).
    // Once the facilitator names the target's address and the punch-through succeeds, the client
    // connects to it as ConnectToServer would. -1 when the peer cannot start, -4 when the
    // facilitator cannot be connected.
    int32_t ConnectThroughFacilitator(const NetGuid& target, const std::string& password = std::string());
    // The facilitator's address (IPv4 0: 127.0.0.1 when first needed) and its change: the
    // connection to the old one is closed and, when it was up, the new one connected.
    void SetFacilitatorAddress(const NetSystemAddress& address) { m_FacilitatorAddress = address; }
    NetSystemAddress GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void ChangeFacilitator(const NetSystemAddress& address);
    bool IsNatPluginAttached() const { return m_NatPluginAttached; }
    bool IsAwaitingNatTarget() const { return m_AwaitingNatTarget; }
    // Starts the peer as a client (when not started) and connects; ConnectToServer's codes, and
    // -1 when the peer cannot start.
    int32_t Connect(const char* host, uint16_t port, const std::string& password = std::string());

    int32_t FindPlayerID(const NetSystemAddress& address) const;
    PlayerTableEntry* FindPlayerEntry(const NetSystemAddress& address);
    bool MaySendToPlayerGroup(const NetSystemAddress& address, uint32_t group);

    // Views: synchronised views send state each tick; every registered view has scopes.
    void RegisterView(NetworkViewState* view);
    void UnregisterView(NetworkViewState* view);
    NetworkViewState* FindView(const NetworkViewID& viewID);
    // A fresh allocated view id from this peer's batches (0 when none is left); asks the server
    // for another batch when fewer than the minimum remain.
    NetworkViewID AllocateViewID();
    int32_t AllocateInitIndex();
    void SendState(NetworkViewState& view, const NetSystemAddress& address, bool broadcast);
    void ReceiveState(const NetSystemAddress& source);

    // Calls a script method of the view's observed scripts on the receivers the mode names; the
    // server relays and buffers what clients send (RelayRPC). False when nothing could be sent.
    bool RPC(const char* name, NetworkViewState& view, int32_t mode, const BitStream& arguments);
    void SendRPCToPlayers(const char* name, const BitStream& stream, int32_t priority, const NetSystemAddress& excluded,
                          const uint32_t* timestamp, uint32_t group);
    void RelayRPC(const char* name, int32_t mode, const NetworkViewID& viewID, uint32_t group, uint32_t timestamp,
                  const NetSystemAddress& sender, const BitStream& stream);
    void AddRPCToBuffer(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID, uint32_t group,
                        const BitStream& stream);
    void SendBufferedRPCs(const PlayerTableEntry& entry);
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }

    // Network instantiation: only prefabs of the asset map ("m_AssetToPrefab"; here prefab ids
    // the factory knows) can be made, by anyone.
    void SetAssetToPrefab(const NetworkAssetGUID& guid, int32_t prefab) { m_AssetToPrefab[guid] = prefab; }
    // The engine's NetworkPrefabFactory (NetworkView.h) until another is set.
    void SetObjectFactory(INetworkObjectFactory* factory) { m_Factory = factory; }
    // Makes the prefab here and on every other peer (buffered for later players, under the id of
    // the clone's first view); the clone's views get fresh ids of this peer. False when nothing
    // was made; the clone's instance id (the factory's, 0 when it names none) goes to `clone`.
    bool Instantiate(const NetworkAssetGUID& guid, uint8_t componentIndex, const float* position, const float* rotation,
                     uint32_t group, int32_t* clone = nullptr);
    // The asset GUID under which the prefab (its instance id) is in the asset map; false when it
    // is in none.
    bool FindPrefabAsset(int32_t prefab, NetworkAssetGUID& guid) const;
    // Destroys the view's object here and on the other peers. A server also drops the buffered
    // calls of the view (its instantiation among them), so that later players do not make it.
    void Destroy(NetworkViewState& view);
    // Destroys every view of allocated ids whose batch is the player's (Destroy each); the number.
    int32_t DestroyPlayerObjects(int32_t playerID);
    // How long a silent connection lasts before it is lost (0: the peer's default), for
    // connections made after the call.
    void SetConnectionTimeout(uint32_t milliseconds)
    {
        m_ConnectionTimeoutMs = milliseconds;
        m_Peer.SetConnectionTimeout(milliseconds);
    }
    uint32_t GetConnectionTimeout() const { return m_ConnectionTimeoutMs; }
    // Starts a connection test against the tester address (the NAT-type test, or the test of
    // this peer's listening port from outside); the update polls it into the tester status.
    void StartConnectionTest(bool natTest);
    int32_t GetTesterStatus() const { return m_TesterStatus; }
    void SetTesterAddress(const NetSystemAddress& address) { m_TesterAddress = address; }
    uint16_t GetOwnListeningPort() const;
    // Queues a ping (the queue takes a reference); the update runs one at a time as a job.
    void QueuePing(class PingTime* ping);
    size_t QueuedPings() const { return m_PingQueue.size(); }
    // Gives the view an id and the owner address that id's owner has.
    void SetViewID(NetworkViewState& view, const NetworkViewID& viewID);

    void NetworkLogInfo(int32_t instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetworkLogFull(int32_t instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void NetworkLogError(int32_t instanceID, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // How the script messages (OnServerInitialized, OnConnectedToServer, OnPlayerConnected,
    // OnPlayerDisconnected, OnDisconnectedFromServer, OnFailedToConnect) reach the game objects:
    // the player sets the broadcast to every active game object; an int argument goes as the
    // message's int data.
    using ScriptMessageDelivery = void (*)(const MessageIdentifier& message, MessageData& data);
    static void SetScriptMessageDelivery(ScriptMessageDelivery delivery);
    // A sink that takes the messages instead (tests): the name and, when it has one, the argument.
    using ScriptMessageSink = void (*)(void* user, const char* message, bool hasArgument, int32_t argument);
    void SetScriptMessageSink(ScriptMessageSink sink, void* user)
    {
        m_Sink = sink;
        m_SinkUser = user;
    }
    // The real-time clock of the send ticks, in seconds (tests replace it).
    using RealTimeClock = double (*)();
    void SetRealTimeClock(RealTimeClock clock) { m_Clock = clock; }

    NetPeer& GetPeer() { return m_Peer; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    const std::vector<PlayerTableEntry>& GetPlayers() const { return m_Players; }
    ViewIDBatchAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    NetSystemAddress GetServerAddress() const { return m_ServerAddress; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetSendRate(float rate) { m_SendRate = rate; }
    float GetSendRate() const { return m_SendRate; }
    float GetLastSendTime() const { return m_LastSendTime; }
    void SetMinimumAllocatableViewIDs(int32_t count) { m_MinimumAllocatableViewIDs = count; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    void SetProxyAddress(const NetSystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    bool HasConnectionTest() const { return m_Tester != nullptr; }
    NetSystemAddress GetTesterAddress() const { return m_TesterAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    void SetSendingGroups(uint32_t mask) { m_SendingGroups = mask; }
    // The packet being dispatched (null outside the update loop); tests hand one in.
    void SetCurrentPacket(NetPacket* packet) { m_CurrentPacket = packet; }

private:
    void SendScriptMessage(const char* message);
    void SendScriptMessage(const char* message, int32_t argument);
    void FailedToConnect(int32_t code) { SendScriptMessage("OnFailedToConnect", code); }
    void OnConnectionAccepted(const NetSystemAddress& sender);
    void OnDisconnection(uint8_t identifier, const NetSystemAddress& sender);
    void OnProxyServerMessage(const NetSystemAddress& sender);
    bool ConnectToFacilitator();
    void OnNatConnectAt(const NetSystemAddress& sender);
    void OnNatPunchthroughSucceeded(const NetSystemAddress& sender);
    void InitialiseNewClient(const NetSystemAddress& proxiedAddress);
    void HandleClientInit();
    void RemovePlayer(const NetSystemAddress& address);
    void HandleServerDisconnect(int32_t reason);
    void ApplyState(NetworkViewState& view, BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);
    void SendStateTo(NetworkViewState& view, const std::vector<PlayerTableEntry>& players, uint8_t identifier);
    void RequestViewIDBatch(NetRpcParameters& parameters);
    void ReceiveScriptRPC(NetRpcParameters& parameters);
    void ReceiveInstantiate(NetRpcParameters& parameters);
    void ReceiveDestroy(NetRpcParameters& parameters);
    bool InstantiateFromStream(BitStream& stream, const NetSystemAddress& sender, double timestamp,
                               NetworkViewID* firstView = nullptr, int32_t* clone = nullptr);
    void DropBufferedCallsOf(const NetworkViewID& viewID);
    void ReceiveRemoveRPCs();
    bool InvokeLocally(NetworkViewState& view, const std::string& name, BitStream& arguments, const NetworkMessageInfo& info);
    bool SendRPCTo(const PlayerTableEntry& entry, const char* name, const BitStream& stream, int32_t priority,
                   const uint32_t* timestamp);
    void ReceiveViewIDBatch(NetRpcParameters& parameters);
    void CopyCurrentPacketToStream();
    void LogAt(int32_t minimumLevel, uint32_t mode, int32_t instanceID, const char* format, va_list args);
    std::string SenderText() const;

    bool m_MessageQueueRunning = true;
    float m_SendRate = 15.0f;
    float m_LastSendTime = -1.0f;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    NetPeer m_Peer;
    NetPacket* m_CurrentPacket = nullptr;
    BitStream m_Stream;
    NetSystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    std::vector<NetworkViewState*> m_SynchronisedViews, m_OtherViews, m_AllViews;
    std::vector<PlayerTableEntry> m_Players;
    std::vector<BufferedRPC> m_RPCBuffer;
    std::map<NetworkAssetGUID, int32_t> m_AssetToPrefab;
    std::deque<class PingTime*> m_PingQueue;
    class ConnectionTester* m_Tester = nullptr;
    class MasterServerInterface* m_MasterServer = nullptr;  // gets this peer's packets from its address
    int32_t m_TesterStatus = -1;
    JobFence m_PingFence;
    INetworkObjectFactory* m_Factory = nullptr;
    int32_t m_DebugLevel = 0;
    ViewIDBatchAllocator m_ViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    NetSystemAddress m_FacilitatorAddress{0, kDefaultFacilitatorPort};
    NetSystemAddress m_PreviousFacilitator;
    NetGuid m_NatTarget;
    NetSystemAddress m_PunchTarget;  // the address a punch-through this peer initiated goes to
    bool m_NatPluginAttached = false;
    bool m_AwaitingNatTarget = false;
    int64_t m_NatWaitStart = 0;  // whole seconds of the real-time clock
    NetSystemAddress m_TesterAddress{0, kDefaultTesterPort};
    std::vector<bool> m_UsedInitIndices;
    int32_t m_MaxConnections = 0;
    NetSystemAddress m_ProxyAddress{0, kDefaultProxyPort};
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    uint32_t m_ConnectionTimeoutMs = 0;
    ScriptMessageSink m_Sink = nullptr;
    void* m_SinkUser = nullptr;
    RealTimeClock m_Clock;
};
