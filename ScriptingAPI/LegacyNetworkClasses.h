#pragma once
// The engine assembly's legacy multiplayer classes: the value types a script's network messages and RPCs carry (NetworkPlayer,
// NetworkViewID, NetworkMessageInfo), the stream a script's OnSerializeNetworkView packs and reads
// its state through (BitStream) and the static Network over the network manager.
//
//     void OnSerializeNetworkView(BitStream* stream, NetworkMessageInfo info)
//     {
//         Vector3f position = transform->get_position();
//         stream->Serialize(position);      // written when the view sends, read when it receives
//         if (stream->get_isReading())
//             transform->set_position(position);
//     }
//
// The layouts are the ones the network layer reads and fills (Runtime/Networking/Legacy): a player
// is its 4-byte id, a view id 12 bytes (level prefix, id, kind), a message info 24 (time stamp in
// seconds, sender, view id), each static_assert'ed below. A BitStream is valid only during the
// call it is handed to: afterwards its native pointer is cleared and every Serialize raises
// NullReferenceException.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A player of the session by its id (0 the server, -1 none). The address, port and GUID come from
// the network manager's player table (empty text and port 0 for an id it does not know).
struct NetworkPlayer
{
    int32_t index = 0;
#include "ScriptingAPI/Members/NetworkPlayerMembers.h"
    cv::Str get_ipAddress() { return Internal_GetIPAddress(index); }
    int32_t get_port() { return Internal_GetPort(index); }
    cv::Str get_guid() { return Internal_GetGUID(index); }
    // The id as decimal text ("0" for the server).
    cv::Str ToString();
    static bool op_Equality(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
    static bool op_Inequality(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    bool Equals(NetworkPlayer other) { return index == other.index; }
    int32_t GetHashCode() { return index; }
    CV_STRUCT(NetworkPlayer, CV_FIELD(index, {cv::kFieldAttrPrivate}), CV_METHODS(ToString));
};

// A network view's id: scene ids (kind 1) with their level prefix, allocated ids (kind 0); id 0 is
// no view (unassigned). isMine and owner ask the network manager which player's batch the id is of.
struct NetworkViewID
{
    int32_t a = 0;  // level prefix
    int32_t b = 0;  // id
    int32_t c = 0;  // kind
#include "ScriptingAPI/Members/NetworkViewIDMembers.h"
    static NetworkViewID get_unassigned() { return NetworkViewID(); }
    bool get_isMine() { return Internal_IsMine(this); }
    NetworkPlayer get_owner()
    {
        NetworkPlayer player;
        player.index = Internal_GetOwner(this);
        return player;
    }
    // "AllocatedID: n" or "SceneID: n Level Prefix: p".
    cv::Str ToString() { return Internal_GetString(this); }
    static bool op_Equality(NetworkViewID x, NetworkViewID y) { return x.a == y.a && x.b == y.b && x.c == y.c; }
    static bool op_Inequality(NetworkViewID x, NetworkViewID y) { return !op_Equality(x, y); }
    bool Equals(NetworkViewID other) { return op_Equality(*this, other); }
    int32_t GetHashCode() { return a ^ b ^ c; }
    CV_STRUCT(NetworkViewID, CV_PRIVATE(a, b, c), CV_METHODS(ToString));
};
static_assert(sizeof(NetworkPlayer) == 4 && sizeof(NetworkViewID) == 12);

// What a network message's receiver learns of it: the time stamp in seconds of the sender's
// network clock moved into this peer's (-1 when the message had none), the sender (-1 when it has
// no player entry) and the view the message is for (unassigned for a network instantiation).
struct NetworkMessageInfo
{
    double m_TimeStamp = 0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;
    double get_timestamp() { return m_TimeStamp; }
    NetworkPlayer get_sender() { return m_Sender; }
    NetworkViewID get_viewID() { return m_ViewID; }
    CV_STRUCT(NetworkMessageInfo, CV_PRIVATE(m_TimeStamp, m_Sender, m_ViewID));
};
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, m_ViewID) == 12);

// The state stream of OnSerializeNetworkView: each Serialize writes the value when the view sends
// (isWriting) and reads it into the variable when the view receives (isReading); with delta
// compression only what changed crosses, a float (and each part of a vector or rotation) counting
// as unchanged while it stays within maxDelta of the last value sent. A script writes and reads
// the same values in the same order.
class BitStream final : public System::Object
{
public:
    void* m_Ptr = nullptr;  // the view's state packer while the call lasts
#include "ScriptingAPI/Members/BitStreamMembers.h"
    void Serialize(bool& value)
    {
        int32_t bit = value ? 1 : 0;
        Serializeb(&bit);
        value = bit != 0;
    }
    void Serialize(int32_t& value) { Serializei(&value); }
    void Serialize(float& value, float maxDelta = 0.00001f) { Serializef(&value, maxDelta); }
    void Serialize(Vector3f& value, float maxDelta = 0.00001f) { Serializev(&value, maxDelta); }
    void Serialize(Quaternionf& value, float maxDelta = 0.00001f) { Serializeq(&value, maxDelta); }
    void Serialize(NetworkPlayer& value) { Serializei(&value.index); }
    void Serialize(NetworkViewID& value) { Serializen(&value); }
    // A char travels whole (16 bits), a short in 16 bits.
    void Serialize(char16_t& value) { Serializec(&value); }
    void Serialize(int16_t& value) { Serializes(&value); }
    // A string as its UTF-8 bytes, at most 4096 of them (a longer one is sent empty, with an
    // error); a null string is sent empty.
    void Serialize(cv::Str& value) { value = Internal_SerializeString(value); }
    bool get_isWriting() { return !get_isReading(); }
    CV_CLASS(BitStream, System::Object, CV_NATIVE(m_Ptr));
};
CV_ASSERT_OFFSET(BitStream, m_Ptr, 16)

// Who receives an RPC: the server only, every other peer or everyone (this peer at once), the
// buffered forms kept by the server for the players that join later.
enum class RPCMode : int32_t
{
    Server = 0,
    Others = 1,
    All = 2,
    OthersBuffered = 5,
    AllBuffered = 6,
};
CV_ENUM(RPCMode)

// The network view component: its view id, owner, state synchronisation (0 off, 1 reliable delta
// compressed, 2 unreliable), group and observed component (a script observed is the one whose
// OnSerializeNetworkView sends the state and whose methods the view's RPCs call), and the RPCs a
// script sends through it. An RPC's arguments
// are bool, int, float, string, NetworkPlayer, NetworkViewID, Vector3 and Quaternion values (as
// the receiving method's parameters read them); a call naming a built-in ("__") method, with an
// argument of another type or before the view has an id sends nothing and logs why.
class NetworkView final : public Behaviour
{
public:
#include "ScriptingAPI/Members/NetworkViewMembers.h"
    bool get_isMine() { return get_viewID().get_isMine(); }
    NetworkPlayer get_owner() { return get_viewID().get_owner(); }
    void RPC(cv::Str name, RPCMode mode, cv::Array<System::Object*>* arguments = nullptr)
    {
        Internal_RPC(name, static_cast<int32_t>(mode), arguments);
    }
    // SetScope(player, relevant): whether the view's state goes to that player (a player it is
    // out of scope for gets nothing, and its initial state again once back in); false for a player
    // the session does not have. Find: the network view of the id in the running session, or null.
    static NetworkView* Find(NetworkViewID viewID) { return Internal_Find(viewID); }
    CV_CLASS(NetworkView, Behaviour);
};

// The codes of OnFailedToConnect and OnFailedToConnectToMasterServer (and the start calls'
// results): the negative ones this layer's own, the others the connection events'.
enum class NetworkConnectionError : int32_t
{
    NoError = 0,
    PeerStartFailed = -1,
    ProxyUnreachable = -2,
    ConnectCallFailed = -3,
    FacilitatorUnreachable = -4,
    NatTargetSilent = -5,
    AttemptFailed = 15,
    AlreadyConnected = 16,
    ServerFull = 18,
    KeyMismatch = 21,
    Banned = 22,
    WrongPassword = 23,
    NatTargetNotConnected = 69,
    NatTargetLost = 71,
    NatPunchthroughFailed = 73,
};
CV_ENUM(NetworkConnectionError)

// How a connection ended (OnDisconnectedFromServer, OnDisconnectedFromMasterServer): a notice the
// other side sent, or a lost link.
enum class NetworkDisconnection : int32_t
{
    Notified = 19,
    Lost = 20,
};
CV_ENUM(NetworkDisconnection)

// OnMasterServerEvent's events.
enum class MasterServerEvent : int32_t
{
    EmptyGameType = 0,
    EmptyGameName = 1,
    HostNotRunning = 2,
    Registered = 3,
    HostListReceived = 4,
};
CV_ENUM(MasterServerEvent)

// The peer's role (the network manager's peer type).
enum class NetworkPeerType : int32_t
{
    Disconnected = 0,
    Server = 1,
    Client = 2,
    Connecting = 3,
};
CV_ENUM(NetworkPeerType)

// What the connection test found (Network.TestConnection): -2 an error, -1 not known yet (the
// test runs), then the reachability of this peer and, for a NAT, its kind.
enum class ConnectionTesterStatus : int32_t
{
    Error = -2,
    Undetermined = -1,
    PrivateIPNoNATPunchthrough = 0,
    PrivateIPHasNATPunchThrough = 1,
    PublicIPIsConnectable = 2,
    PublicIPPortBlocked = 3,
    PublicIPNoServerStarted = 4,
    LimitedNATPunchthroughPortRestricted = 5,
    LimitedNATPunchthroughSymmetric = 6,
    NATpunchthroughFullCone = 7,
    NATpunchthroughAddressRestrictedCone = 8,
};
CV_ENUM(ConnectionTesterStatus)

// The session as scripts drive it, over the network manager of the running game (without one
// every getter answers the disconnected values and every call fails). InitializeServer(players,
// port) starts a server (port 0: an ephemeral one); Connect(host, port, password) starts a
// client's connection and answers 0 or the manager's error code; Disconnect(timeout in ms).
// UseProxy(host, port) relays the next server or client through the proxy service (an empty host:
// directly); SetFacilitator(host, port) names the NAT facilitator service. connectionTimeout (ms,
// 0: the layer's default of up to 30 s) is how long a silent peer stays connected, for connections
// made after it is set.
class Network final : public System::Object
{
public:
#include "ScriptingAPI/Members/NetworkMembers.h"
    static bool get_isServer() { return get_peerType() == NetworkPeerType::Server; }
    static bool get_isClient() { return get_peerType() == NetworkPeerType::Client; }
    static NetworkPlayer get_player()
    {
        NetworkPlayer player;
        player.index = Internal_GetPlayer();
        return player;
    }
    // The connected players (on a client, the server alone), in the order they joined.
    static cv::Array<NetworkPlayer>* get_connections();
    // With useNat the server also keeps a connection to the facilitator (SetFacilitator), so that
    // clients reach it by its GUID: Connect(guid, password).
    static bool InitializeServer(int32_t connections, int32_t port, bool useNat)
    {
        return useNat ? Internal_InitializeServerWithNat(connections, port) : InitializeServer(connections, port);
    }
    static int32_t Connect(cv::Str guid, cv::Str password) { return Internal_ConnectToGuid(guid, password); }
    // Makes the prefab (a game object, or a component of one: then the clone's component of that
    // index is answered) here and on every other peer, in the group (0 to 31); the prefab must be
    // one of the network manager's prefabs. A server buffers the call for the players that join
    // later. Null, with the reason logged, when nothing was made.
    static VexraEngine::Object* Instantiate(VexraEngine::Object* prefab, Vector3f position, Quaternionf rotation, int32_t group)
    {
        return Internal_Instantiate(prefab, position, rotation, group);
    }
    // Destroys the view's game object here and on every other peer; a server also drops the
    // view's buffered calls (its instantiation among them).
    static void Destroy(NetworkViewID viewID) { Internal_DestroyViewID(viewID); }
    // The same for the first network view of the game object (or of the component's).
    static void Destroy(VexraEngine::Object* gameObject) { Internal_DestroyObject(gameObject); }
    // Destroys every object whose network view ids are of the player's batches.
    static void DestroyPlayerObjects(NetworkPlayer player) { Internal_DestroyPlayerObjects(player.index); }
    // Drop buffered calls on the server (a client asks its server, for its own calls only): the
    // player's, the player's in one group, those of a view, those of a group.
    static void RemoveRPCs(NetworkPlayer player) { Internal_RemoveRPCs(player.index, NetworkViewID::get_unassigned(), -1); }
    static void RemoveRPCs(NetworkPlayer player, int32_t group)
    {
        Internal_RemoveRPCs(player.index, NetworkViewID::get_unassigned(), group);
    }
    static void RemoveRPCs(NetworkViewID viewID) { Internal_RemoveRPCs(-1, viewID, -1); }
    static void RemoveRPCsInGroup(int32_t group) { Internal_RemoveRPCs(-1, NetworkViewID::get_unassigned(), group); }
    // The connection test against the tester service (SetConnectionTester; 127.0.0.1:10737 by
    // default): the first call (or one forced) starts it, every call answers its status so far.
    // TestConnectionNAT asks the tester for the NAT's kind instead of this peer's reachability.
    static ConnectionTesterStatus TestConnection(bool forceTest = false) { return Internal_TestConnection(forceTest, false); }
    static ConnectionTesterStatus TestConnectionNAT(bool forceTest = false) { return Internal_TestConnection(forceTest, true); }
    CV_CLASS(Network, System::Object);
};

// One row of a host list reply (MasterServer.PollHostList).
class HostData final : public System::Object
{
public:
    bool useNat = false;
    cv::Str gameType, gameName;
    int32_t connectedPlayers = 0, playerLimit = 0;
    cv::Array<cv::Str>* ip = nullptr;
    int32_t port = 0;
    bool passwordProtected = false;
    cv::Str comment, guid;
    CV_CLASS(HostData, System::Object,
             CV_NONSERIALIZED(useNat, gameType, gameName, connectedPlayers, playerLimit, ip, port, passwordProtected, comment,
                              guid));
};

// The master server as scripts use it, over the manager of slot 14 (none: nothing happens): its
// address (ipAddress, port), a server's registration (RegisterHost, kept up to date every
// updateRate seconds, UnregisterHost), the host list query (RequestHostList; the reply's rows by
// PollHostList once OnMasterServerEvent(HostListReceived) came) and ClearHostList.
class MasterServer final : public System::Object
{
public:
#include "ScriptingAPI/Members/MasterServerMembers.h"
    static void RegisterHost(cv::Str gameType, cv::Str gameName) { RegisterHost(gameType, gameName, cv::Str("")); }
    static cv::Array<HostData*>* PollHostList();
    CV_CLASS(MasterServer, System::Object);
};

// One ping of an address (IPv4 text) over ICMP, run by the network manager one at a time: isDone
// once it ended, time in ms (-1 when it got no answer). DestroyPing lets the record go at once.
class Ping final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/PingMembers.h"
    static Ping* Create(cv::Str address);
    void Finalize();
    CV_CLASS(Ping, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHODS(DestroyPing));
};
CV_ASSERT_OFFSET(Ping, m_Ptr, 16)

void RegisterLegacyNetworkClasses(cv::Image* image);
}  // namespace VexraEngine

#undef VEXRA_ROW
