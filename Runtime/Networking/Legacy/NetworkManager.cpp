/*
 * Runs one peer's multiplayer session, as server or as client. Update receives packets and
 * DispatchPacket passes them to the master server interface or to ProcessPacket, whose handlers
 * change the player table, the view id batches and the registered views; Update then sends view
 * state at the send rate. Handlers share m_CurrentPacket and the scratch stream m_Stream, so a
 * handler loads or resets m_Stream before using it, and a nested call may overwrite it. A session
 * starts in InitializeServer, or in Connect followed by the server's init message, and Disconnect
 * returns the fields to idle. View ownership follows from which player a view id's batch was
 * allocated to.
 */
#include "Runtime/Networking/Legacy/NetworkManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetClock.h"
#include "Runtime/Networking/Legacy/NetPing.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/StatePacker.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// Passed with the interval below to each Connect made on m_Peer here: 12 attempts spaced 500 ms
// apart span about 6 seconds.
constexpr int kConnectAttempts = 12;
constexpr int kConnectIntervalMs = 500;
constexpr int32_t kHigh = kNetPriorityHigh;
constexpr int32_t kLow = kNetPriorityLow;

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition. The attribute makes the compiler check the arguments against the format string.
void Report(uint32_t mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(uint32_t mode, const char* format, ...)
{
    // Longer messages are cut: vsnprintf writes at most 1023 characters and the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ReportMessage(text, 0, "", 0, mode, 0);
}
#define NET_ERROR(...) Report(kLogModeError, __VA_ARGS__)
#define NET_LOG(...) Report(kLogModeLog, __VA_ARGS__)

// Gives the message identifier at an offset, looking past a timestamp header of one identifier
// byte and eight time bytes. For a relayed message at offset 7 that starts with a timestamp, the
// real identifier is byte 16, so the packet needs at least 17 bytes. A packet that ends before the
// offset gives 0, and one cut inside the header gives kIdTimestamp itself, which the dispatching
// switches treat as unhandled.
uint8_t IdentifierAt(const uint8_t* data, uint32_t length, uint32_t at)
{
    if (length <= at)
        return 0;
    if (data[at] == kIdTimestamp)
        return length >= at + 10 ? data[at + 9] : uint8_t(kIdTimestamp);
    return data[at];
}
}  // namespace

// The gated logs inside the manager: their arguments are not even formatted below the level.
#define NET_LOG_INFO(...)             \
    do                                \
    {                                 \
        if (m_DebugLevel >= 1)        \
            NetworkLogInfo(__VA_ARGS__); \
    } while (0)
// The do/while (0) makes the macro a single statement, so it can stand unbraced between an if and
// its else, as ProcessPacket uses its sibling. Both macros read m_DebugLevel and so work only
// inside the manager's methods.
#define NET_LOG_FULL(...)             \
    do                                \
    {                                 \
        if (m_DebugLevel >= 2)        \
            NetworkLogFull(__VA_ARGS__); \
    } while (0)

VEXRA_IMPLEMENT_OBJECT_CLASS(NetworkManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(NetworkManager)

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Clock(&GetTimeSinceStartup)
{
    // The engine's prefabs and network view components, unless a test or tool sets its own.
    static NetworkPrefabFactory engineFactory;
    // The factory is a function-local static, so all managers share it and the pointer stays valid
    // however long a manager lives.
    m_Factory = &engineFactory;
    // The built-in calls carry names starting with two underscores. RPC() refuses such names from
    // its callers, so a script call cannot be sent under one of these; other names end up in
    // ReceiveScriptRPC through the fallback handler below.
    m_Peer.RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", [this](NetRpcParameters& p) { ReceiveViewIDBatch(p); });
    m_Peer.RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", [this](NetRpcParameters& p) { RequestViewIDBatch(p); });
    m_Peer.RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", [this](NetRpcParameters& p) { ReceiveInstantiate(p); });
    m_Peer.RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", [this](NetRpcParameters& p) { ReceiveDestroy(p); });
    m_Peer.SetFallbackRpcHandler([this](NetRpcParameters& p) { ReceiveScriptRPC(p); });
    // Sends wait for the end of the update (or the next one) to wake the network thread.
    m_Peer.SetDeferredWake(true);
    // The arguments are batch size, minimum of available ids, server player ID and own player ID.
    // The -1 says that this peer has no player ID yet; InitializeServer and HandleClientInit
    // initialise the allocator again with real ones.
    m_ViewIDAllocator.Initialise(50, 100, 0, -1);
    m_MinimumAllocatableViewIDs = 100;
    // Reuses the end-of-session code to give the session fields their idle values. It leaves the
    // service addresses alone, so those are set afterwards.
    Disconnect(0, true);
    // Address 0 means that no host was configured. ConnectToFacilitator replaces it with the local
    // host the first time it is needed.
    m_FacilitatorAddress = NetSystemAddress{0, kDefaultFacilitatorPort};
    m_TesterAddress = NetSystemAddress{0, kDefaultTesterPort};
    m_ProxyAddress = NetSystemAddress{0, kDefaultProxyPort};
}

// The tester holds a reference to this manager, so it goes while the manager is still whole. After
// MainThreadCleanup the pointer is null and the delete does nothing.
NetworkManager::~NetworkManager()
{
    delete m_Tester;
    m_Peer.Shutdown(0);
}

// Starting a test discards one that is still running. The status stays at -1 until Update copies
// the new tester's result. A peer that is not active passes 0 as its listening port.
void NetworkManager::StartConnectionTest(bool natTest)
{
    delete m_Tester;
    m_TesterStatus = -1;
    m_Tester = new ConnectionTester(*this, m_TesterAddress, natTest, GetOwnListeningPort());
}

uint16_t NetworkManager::GetOwnListeningPort() const
{
    return m_Peer.IsActive() ? m_Peer.GetInternalID().port : 0;
}

// Takes a reference for as long as the ping waits. Update removes a ping from the queue without
// releasing it, so that reference goes along with the job; MainThreadCleanup releases those that
// were still waiting.
void NetworkManager::QueuePing(PingTime* ping)
{
    ping->AddRef();
    m_PingQueue.push_back(ping);
}

// Waits for the ping job first, so that none is running while the rest is torn down. The views are
// not owned here and may outlive the manager, so their back pointers are cleared; RegisterView
// would otherwise follow a stale pointer when such a view is entered in another manager.
void NetworkManager::MainThreadCleanup()
{
    if (!m_PingFence.IsEmpty())
        JobFence::Sync(m_PingFence);
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    delete m_Tester;
    m_Tester = nullptr;
    m_Peer.Shutdown(0);
    for (NetworkViewState* view : m_AllViews)
        view->manager = nullptr;
    m_SynchronisedViews.clear();
    m_OtherViews.clear();
    m_AllViews.clear();
    Super::MainThreadCleanup();
}

void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = 0;
    // State updates per second: at 15, Update sends view state about every 67 ms.
    m_SendRate = 15.0f;
}

// Shared body of the three logging methods. Errors pass level 0, so they appear even at the
// default debug level, while info needs 1 and full needs 2. The argument list is consumed here
// once; the caller that started it also ends it.
void NetworkManager::LogAt(int32_t minimumLevel, uint32_t mode, int32_t instanceID, const char* format, va_list args)
{
    if (m_DebugLevel < minimumLevel)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    ReportMessage(text, 0, "", 0, mode, instanceID);
}

void NetworkManager::NetworkLogInfo(int32_t instanceID, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogAt(1, kLogModeLog, instanceID, format, args);
    va_end(args);
}

void NetworkManager::NetworkLogFull(int32_t instanceID, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogAt(2, kLogModeLog, instanceID, format, args);
    va_end(args);
}

void NetworkManager::NetworkLogError(int32_t instanceID, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogAt(0, kLogModeError, instanceID, format, args);
    va_end(args);
}

namespace
{
// Constant initialisation means the pointer is already null before any dynamic initialiser runs,
// so a delivery function set early in startup is not overwritten later. While it is null and no
// sink is set, script messages are dropped.
constinit NetworkManager::ScriptMessageDelivery s_Delivery = nullptr;

// Maps a message name to its engine identifier by comparing text, and gives null for an unknown
// name. A new message sent through SendScriptMessage needs an entry in this table, or it trips the
// assert there and is not delivered.
MessageIdentifier* FindNetworkMessage(const char* name)
{
    static MessageIdentifier* const kMessages[] = {&kOnServerInitialized,    &kOnConnectedToServer,
                                                   &kOnPlayerConnected,      &kOnPlayerDisconnected,
                                                   &kOnDisconnectedFromServer, &kOnFailedToConnect,
                                                   &kOnMasterServerEvent,    &kOnFailedToConnectToMasterServer,
                                                   &kOnDisconnectedFromMasterServer};
    for (MessageIdentifier* message : kMessages)
        if (std::strcmp(message->name, name) == 0)
            return message;
    return nullptr;
}
}  // namespace

void NetworkManager::SetScriptMessageDelivery(ScriptMessageDelivery delivery) { s_Delivery = delivery; }

// A sink, when set, takes the message instead of the scripts: the two are never both called. The
// sink gets the name with a flag telling whether an argument follows, here false with 0 as filler.
void NetworkManager::SendScriptMessage(const char* message)
{
    if (m_Sink != nullptr)
    {
        m_Sink(m_SinkUser, message, false, 0);
        return;
    }
    MessageIdentifier* identifier = FindNetworkMessage(message);
    VEXRA_ASSERT(identifier != nullptr);
    if (s_Delivery != nullptr && identifier != nullptr)
    {
        MessageData data;
        s_Delivery(*identifier, data);
    }
}

// As the overload above, but carrying one integer, such as a player ID or the reason for a
// disconnect.
void NetworkManager::SendScriptMessage(const char* message, int32_t argument)
{
    if (m_Sink != nullptr)
    {
        m_Sink(m_SinkUser, message, true, argument);
        return;
    }
    MessageIdentifier* identifier = FindNetworkMessage(message);
    VEXRA_ASSERT(identifier != nullptr);
    if (s_Delivery != nullptr && identifier != nullptr)
    {
        MessageData data;
        data.SetInt(argument, FindTypeByClassID(100000));
        s_Delivery(*identifier, data);
    }
}

// Gives an empty text when no packet is being handled, so error paths may call it at any time.
std::string NetworkManager::SenderText() const
{
    return m_CurrentPacket != nullptr ? m_CurrentPacket->sender.ToString() : std::string();
}

// Loads the packet being handled into the shared stream, with the identifier byte first. It needs
// a current packet and replaces whatever the stream held. Most callers then skip 8 bits to pass
// the identifier; ReceiveState's caller does not, because that method reads the identifier itself.
void NetworkManager::CopyCurrentPacketToStream()
{
    m_Stream.SetData(m_CurrentPacket->data, m_CurrentPacket->length);
}

// Starts listening and becomes player 0. True means that the listening peer is up: a failed
// connect to the proxy or the facilitator is reported but does not undo the server, and the relay
// port arrives later in a kIdProxyInitServer message.
bool NetworkManager::InitializeServer(int32_t connections, uint16_t port, const std::string& password, bool useNat)
{
    // The peer takes the count as 16 bits, so 65535 is the largest accepted; a larger value would
    // be cut by the cast below.
    if (connections < 0 || connections > 0xFFFF)
    {
        NET_ERROR("Invalid number of connections %d for a server", connections);
        return false;
    }
    // A running session, of either kind, is ended first. The player table, the buffered calls and
    // the views' sent flags would otherwise leak into the new one.
    if (m_Peer.IsActive())
        Disconnect(100, false);
    if (!m_Peer.Startup(static_cast<uint16_t>(connections), port))
    {
        NET_ERROR("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_Peer.SetIncomingPassword(password.data(), password.size());
    m_MaxConnections = connections;
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    // One bit for each of the 32 groups, all open. Disconnect sets the mask to 0.
    m_SendingGroups = ~0u;
    if (m_UseProxy)
    {
        // The proxy's reply to the server's init request (136) grants the relay port.
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        if (!m_Peer.Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.data(), m_ProxyPassword.size(),
                            kConnectAttempts, kConnectIntervalMs))
            NET_ERROR("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
    }
    if (useNat)
    {
        m_NatPluginAttached = true;
        if (!ConnectToFacilitator())
            NET_ERROR("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    }
    m_ViewIDAllocator.Initialise(50, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), 0, 0);
    // Rounds up to whole batches: a minimum of 100 with batches of 50 gives 99 / 50 + 1 = 2, and
    // 101 gives 3. InitialiseNewClient does the same sum, so a client starts with as many ids as
    // the server.
    const uint32_t batches = (static_cast<uint32_t>(m_MinimumAllocatableViewIDs) - 1) / m_ViewIDAllocator.GetBatchSize() + 1;
    for (uint32_t i = 0; i < batches; ++i)
        m_ViewIDAllocator.FeedAvailableBatch(m_ViewIDAllocator.AllocateBatch(0));
    NET_LOG_INFO(0, "Running as server. Player ID is 0.");
    return true;
}

// Returns 0 when the request is under way, which is not yet a connection: the client counts as
// connected once HandleClientInit accepts the server's answer. Failures are -1 for starting the
// peer, -2 for the proxy and -3 for a direct connect. A peer that is already active is used as it
// is.
int32_t NetworkManager::Connect(const char* host, uint16_t port, const std::string& password)
{
    if (!m_Peer.IsActive() && !m_Peer.Startup(2, 0))
    {
        NET_ERROR("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    return ConnectToServer(host, port, password);
}

// The fallback is stored in the member and not just used for the call, because later handlers
// recognise the facilitator by comparing a sender with m_FacilitatorAddress.
bool NetworkManager::ConnectToFacilitator()
{
    if (m_FacilitatorAddress.binaryAddress == 0)
        m_FacilitatorAddress.FromString("127.0.0.1", m_FacilitatorAddress.port);
    const std::string host = m_FacilitatorAddress.ToString(false);
    return m_Peer.Connect(host.c_str(), m_FacilitatorAddress.port, "", 0, kConnectAttempts, kConnectIntervalMs);
}

// Starts a chain that runs over several messages. OnConnectionAccepted asks the facilitator for
// the target, OnNatConnectAt punches towards the address it names, and OnNatPunchthroughSucceeded
// makes the real connection with the password kept here. Returns 0 when the chain has started, -1
// when the peer does not start and -4 when the facilitator connect fails.
int32_t NetworkManager::ConnectThroughFacilitator(const NetGuid& target, const std::string& password)
{
    if (!m_Peer.IsActive() && !m_Peer.Startup(2, 0))
    {
        NET_ERROR("Failed to initialize network interface. Is the listen port already in use?");
        return -1;
    }
    m_NatTarget = target;
    m_ConnectPassword = password;
    m_NatPluginAttached = true;
    if (!ConnectToFacilitator())
    {
        NET_ERROR("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return -4;
    }
    // Set only once the facilitator connect is under way, so the time limit in Update does not
    // report a second failure for an attempt that already returned an error.
    m_AwaitingNatTarget = true;
    m_NatWaitStart = static_cast<int64_t>(std::floor(m_Clock()));
    NET_LOG_INFO(0, "Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::ChangeFacilitator(const NetSystemAddress& address)
{
    m_Peer.CloseConnection(m_FacilitatorAddress, true);
    // Remembered before the address is replaced: the old facilitator's disconnect message may
    // arrive later, and OnDisconnection on a server ignores it by this address instead of removing
    // a player or reconnecting.
    m_PreviousFacilitator = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (m_Peer.IsConnected(m_PreviousFacilitator) && !ConnectToFacilitator())
        NET_ERROR("Internal problem connecting to new facilitator address");
}

// Handles the facilitator's introduction: the other peer's GUID, its address, and a byte that is
// nonzero on the side that asked. Both sides punch, but the asking side alone goes on to connect.
void NetworkManager::OnNatConnectAt(const NetSystemAddress& sender)
{
    CopyCurrentPacketToStream();
    m_Stream.SkipBits(8);
    const NetGuid other = m_Stream.ReadGuid();
    const NetSystemAddress address = m_Stream.ReadAddress();
    const bool initiated = m_Stream.ReadU8() != 0;
    // Only the facilitator this peer uses may name where it punches to.
    if (!m_Stream.Ok() || !m_NatPluginAttached || sender != m_FacilitatorAddress || address.IsUnassigned())
    {
        NetworkLogError(0, "Unhandled message %d from %s", m_CurrentPacket->data[0], sender.ToString().c_str());
        return;
    }
    // The asking side knows whom it asked for and can compare. The other side is told of a client
    // it has not heard of before, so there is nothing to check the GUID against.
    if (initiated && !(other == m_NatTarget))
    {
        NetworkLogError(0, "NAT facilitator %s named %s, which is not the NAT target. Packet was ignored.",
                        sender.ToString().c_str(), other.ToString().c_str());
        return;
    }
    // OnNatPunchthroughSucceeded connects to this address and no other, so it is recorded before
    // the punching starts.
    if (initiated)
        m_PunchTarget = address;
    m_Peer.PunchThrough(address, initiated);
}

// The second byte tells which side started the punch-through. On the accepting side there is
// nothing to do but wait for the other peer to connect.
void NetworkManager::OnNatPunchthroughSucceeded(const NetSystemAddress& sender)
{
    const bool initiated = m_CurrentPacket->length >= 2 && m_CurrentPacket->data[1] != 0;
    if (!initiated)
    {
        NET_LOG_INFO(0, "Successfully accepted NAT punchthrough connection from %s\n", sender.ToString().c_str());
        return;
    }
    // Only the punch-through this peer started makes it connect: a peer sending the identifier
    // itself could otherwise send it anywhere.
    if (m_PunchTarget.IsUnassigned() || sender != m_PunchTarget)
    {
        NetworkLogError(0, "Unhandled message %d from %s", m_CurrentPacket->data[0], sender.ToString().c_str());
        return;
    }
    // Cleared before connecting, so that a repeated success message for the same punch-through is
    // refused by the check above instead of starting a second connect.
    m_PunchTarget = NetSystemAddress::Unassigned();
    // The target is reached: the wait for it is over.
    m_AwaitingNatTarget = false;
    NET_LOG_INFO(0, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
    m_ServerAddress = sender;
    const std::string host = sender.ToString(false);
    if (!m_Peer.Connect(host.c_str(), sender.port, m_ConnectPassword.data(), m_ConnectPassword.size(), kConnectAttempts,
                        kConnectIntervalMs))
        NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
}

// With a proxy the connection goes to the proxy, and the real server's address and password are
// kept for the init request that OnConnectionAccepted sends through it. Without one the password
// goes straight to the peer's connect.
int32_t NetworkManager::ConnectToServer(const char* host, uint16_t port, const std::string& password)
{
    if (m_UseProxy)
    {
        const std::string proxyHost = m_ProxyAddress.ToString(false);
        if (!m_Peer.Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.data(), m_ProxyPassword.size(),
                            kConnectAttempts, kConnectIntervalMs))
        {
            NET_ERROR("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NET_LOG_INFO(0, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // A host that does not parse as an address leaves the server unassigned rather than
        // keeping the address of an earlier attempt.
        if (!m_ServerAddress.FromString(host, port))
            m_ServerAddress = NetSystemAddress::Unassigned();
        // An empty argument keeps the password already stored, for example the one
        // ConnectThroughFacilitator saved.
        if (!password.empty())
            m_ConnectPassword = password;
    }
    else if (!m_Peer.Connect(host, port, password.data(), password.size(), kConnectAttempts, kConnectIntervalMs))
    {
        NET_ERROR("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    NET_LOG_INFO(0, "Running as client. No player ID set yet.");
    return 0;
}

// One step of the session: flush earlier sends, check the NAT wait, handle received packets up to
// a budget, then send view state when it is due. While the message queue is stopped no packet is
// taken from the peer, yet state is still sent.
void NetworkManager::Update()
{
    // The sends made since the last update (RPCs, instantiations) leave together.
    m_Peer.Flush();
    // Both times are whole seconds, so the wait lasts between 5 and 6 seconds. Started at 10.9 it
    // counts from 10 and ends at 16.0, after 5.1 seconds; started at 10.0 it also ends at 16.0,
    // after 6.
    if (m_AwaitingNatTarget && static_cast<int64_t>(std::floor(m_Clock())) - m_NatWaitStart > 5)
    {
        m_AwaitingNatTarget = false;
        NetworkLogError(0, "Unable to connect internally to NAT target(s), no response.");
        FailedToConnect(-5);
    }
    m_CurrentPacket = nullptr;
    if (m_MessageQueueRunning)
        m_CurrentPacket = m_Peer.Receive();
    if (m_Tester != nullptr)
        m_TesterStatus = m_Tester->Update();
    // One ping job in flight at a time, behind its fence.
    if (!m_PingQueue.empty() && JobQueueExists() && (m_PingFence.IsEmpty() || IsJobFenceDone(m_PingFence)))
    {
        // The ping leaves the queue before its job is scheduled, so it cannot be scheduled twice.
        // Further pings wait until a later update finds the fence done.
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        ScheduleJob(m_PingFence, &PingTime::Run, ping);
    }
    // The budget keeps a flood of packets from holding the frame: after kReceiveBudget packets the
    // rest wait with the peer for the next update. The loop also ends as soon as a handler stops
    // the message queue, so a message that pauses it is the last one handled.
    for (int32_t handled = 0; m_CurrentPacket != nullptr;)
    {
        // DispatchPacket sets m_CurrentPacket to null when it is done, so this copy is what the
        // packet is released through.
        NetPacket* packet = m_CurrentPacket;
        DispatchPacket(packet);
        m_Peer.DeallocatePacket(packet);
        m_CurrentPacket = nullptr;
        if (!m_MessageQueueRunning || ++handled >= kReceiveBudget)
            break;
        m_CurrentPacket = m_Peer.Receive();
    }
    // A handler may have ended the session and shut the peer down, and then there is nothing to
    // send state with.
    if (!m_Peer.IsActive())
        return;
    const double now = m_Clock();
    // With a rate of 15 the next send is due 0.067 seconds after the last. Disconnect sets the
    // last time to -1, so a new session's first send is due at once. A rate of 0 makes the
    // interval infinite and stops state updates altogether.
    if (now > double(m_LastSendTime) + 1.0 / double(m_SendRate) && !m_Players.empty())
    {
        const NetSystemAddress own = m_Peer.GetInternalID();
        // Walks a copy of the list, so a view registered or unregistered during the sends does not
        // invalidate the iteration.
        for (NetworkViewState* view : std::vector<NetworkViewState*>(m_SynchronisedViews))
        {
            // The test for 32 comes first because shifting a 32-bit value by 32 or more is
            // undefined.
            if (view->group >= 32 || (m_SendingGroups & (1u << view->group)) == 0)
                continue;
            // A server sends every synchronised view in an open group to the players, passing the
            // owner as the address to leave out. A client sends the views it owns, and those to
            // its server alone.
            if (m_PeerType == kServer)
                SendState(*view, view->owner, true);
            else if (view->owner == own)
                SendState(*view, m_ServerAddress, false);
        }
        m_LastSendTime = static_cast<float>(now);
    }
    // Sends made above do not wake the network thread by themselves, since the constructor
    // deferred that. Without this flush they would wait for the next update.
    m_Peer.Flush();
    std::this_thread::yield();
}

// Traffic from the master server's address goes to its interface whole and does not reach
// ProcessPacket, so identifiers are interpreted by whoever sent them. The current packet is set
// for the handlers and cleared afterwards, which is what makes SenderText and ReceiveState test it
// for null.
void NetworkManager::DispatchPacket(NetPacket* packet)
{
    m_CurrentPacket = packet;
    if (m_MasterServer != nullptr && packet->sender == m_MasterServer->GetAddress())
        m_MasterServer->ProcessPacket(packet->data, packet->length, packet->sender);
    else
        ProcessPacket(IdentifierAt(packet->data, packet->length, 0));
    m_CurrentPacket = nullptr;
}

void NetworkManager::ProcessPacket(uint8_t identifier)
{
    if (m_CurrentPacket == nullptr || m_CurrentPacket->length == 0)
        return;
    const NetSystemAddress sender = m_CurrentPacket->sender;
    // Formatted only for the messages that name the sender.
    struct SenderText
    {
        const NetSystemAddress& address;
        std::string text;
        const char* c_str()
        {
            if (text.empty())
                text = address.ToString();
            return text.c_str();
        }
    } senderText{sender, {}};
    switch (identifier)
    {
    case kIdPing: break;
    // ExecuteRpc finds the handler by the name inside the packet, among those the constructor
    // registered, and returns an error text that is empty on success.
    case kIdRpc:
    {
        const std::string error = m_Peer.ExecuteRpc(m_CurrentPacket->data, m_CurrentPacket->length, sender);
        if (!error.empty())
            NetworkLogError(0, "%s", error.c_str());
        break;
    }
    case kIdConnectionRequestAccepted: OnConnectionAccepted(sender); break;
    case kIdConnectionAttemptFailed:
        NET_ERROR("The connection request to %s failed. Are you sure the server can be connected to?", senderText.c_str());
        FailedToConnect(15);
        break;
    case kIdAlreadyConnected:
        NetworkLogError(0, "Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).", senderText.c_str());
        FailedToConnect(16);
        break;
    case kIdNewIncomingConnection:
        if (sender == m_TesterAddress)
        {
            // The tester reached this peer from outside.
            if (m_Tester != nullptr)
            {
                // Set in both places: Update overwrites m_TesterStatus with what the tester
                // returns, so the tester has to know the result as well.
                m_TesterStatus = 2;
                m_Tester->SetStatus(2);
                m_Tester->StopRunning();
                m_Tester->GetPeer().Shutdown(200);
            }
            break;
        }
        // A new connection is not yet a player. The table entry is made when the peer sends its
        // init request, in InitialiseNewClient.
        if (m_PeerType == kServer)
            NET_LOG_INFO(0, "New connection established (%s)", senderText.c_str());
        else
        {
            m_Peer.CloseConnection(sender, true);
            NetworkLogError(0, "New incoming connection but not a server.");
        }
        break;
    case kIdNoFreeIncomingConnections:
        NET_ERROR("The system we attempted to connect to is not accepting new connections.");
        FailedToConnect(18);
        break;
    case kIdDisconnectionNotification:
    case kIdConnectionLost: OnDisconnection(identifier, sender); break;
    case kIdRsaPublicKeyMismatch:
        NET_ERROR("We preset an RSA public key which does not match what the system we connected to is using.");
        FailedToConnect(21);
        break;
    case kIdConnectionBanned:
        NET_ERROR("We are banned from the system we attempted to connect to.");
        FailedToConnect(22);
        break;
    case kIdInvalidPassword:
        if (sender == m_ProxyAddress)
            NET_ERROR("The proxy server is using a password and has refused our connection because we did not set it correctly.");
        else
            NET_ERROR("The remote system is using a password and has refused our connection because we did not set the correct password.");
        FailedToConnect(23);
        break;
    case kIdModifiedPacket: NET_ERROR("A packet has been tampered with in transit."); break;
    case kIdPong:
        NET_LOG("Received pong from %s", senderText.c_str());
        // A pong that comes during the NAT wait counts as the target answering, and the session
        // connects to its sender with the saved password. The flag is cleared first so that
        // Update's time limit does not also report a failure.
        if (m_AwaitingNatTarget)
        {
            m_AwaitingNatTarget = false;
            const std::string host = sender.ToString(false);
            ConnectToServer(host.c_str(), sender.port, m_ConnectPassword);
        }
        break;
    case kIdNatConnectAt: OnNatConnectAt(sender); break;
    case kIdNatTargetNotConnected:
    case kIdNatConnectionToTargetLost:
    {
        CopyCurrentPacketToStream();
        m_Stream.SkipBits(8);
        const NetGuid target = m_Stream.ReadGuid();
        if (!m_Stream.Ok())
        {
            NetworkLogError(0, "Unhandled message %d from %s", identifier, senderText.c_str());
            break;
        }
        if (identifier == kIdNatTargetNotConnected)
            NET_ERROR("NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), senderText.c_str());
        else
            NET_ERROR("Connection to target %s lost\n", target.ToString().c_str());
        FailedToConnect(identifier);
        break;
    }
    // The top bit of the second byte marks an attempt that this peer started. Only that one ends
    // the connect; a failed attempt by someone else is reported and changes nothing here.
    case kIdNatPunchthroughFailed:
        if (m_CurrentPacket->length >= 2 && (m_CurrentPacket->data[1] & 0x80) != 0)
        {
            NET_ERROR("Initiating NAT punchthrough attempt to target %s failed\n", m_CurrentPacket->guid.ToString().c_str());
            FailedToConnect(kIdNatPunchthroughFailed);
        }
        else
            NET_ERROR("Receiving NAT punchthrough attempt from target %s failed\n", m_CurrentPacket->guid.ToString().c_str());
        break;
    case kIdNatPunchthroughSucceeded: OnNatPunchthroughSucceeded(sender); break;
    // The stream is handed over from its first byte, because a state message may begin with a
    // timestamp that ReceiveState has to read.
    case kIdStateUpdate:
    case kIdStateInitial:
        CopyCurrentPacketToStream();
        ReceiveState(sender);
        break;
    case kIdClientInit: HandleClientInit(); break;
    case kIdRemoveRpcs: ReceiveRemoveRPCs(); break;
    // The unassigned address means that the client is not behind a proxy; its own address is then
    // taken from the packet.
    case kIdRequestClientInit:
        CopyCurrentPacketToStream();
        m_Stream.SkipBits(8);
        InitialiseNewClient(NetSystemAddress::Unassigned());
        break;
    case kIdProxyServerMessage: OnProxyServerMessage(sender); break;
    // The proxy's answer to the registration sent in OnConnectionAccepted: a version and a relay
    // port, where port 0 means that none was free. Scripts get OnServerInitialized with -2 for a
    // working relay and -1 for a failed one.
    case kIdProxyInitServer:
    {
        CopyCurrentPacketToStream();
        m_Stream.SkipBits(8);
        const uint32_t version = m_Stream.ReadU32();
        const uint16_t port = m_Stream.ReadU16();
        if (!m_Stream.Ok() || sender != m_ProxyAddress)
        {
            NetworkLogError(0, "Unhandled message %d from %s", m_CurrentPacket->data[0], senderText.c_str());
            break;
        }
        NET_LOG_FULL(0, "Proxy version %d", int(version));
        if (port != 0)
        {
            m_RelayPort = port;
            NET_LOG_FULL(0, "Successfully initialized relay service from proxy server. Using port %u.", port);
            SendScriptMessage("OnServerInitialized", -2);
        }
        else
        {
            NET_LOG_FULL(0, "Failed to initialize relay service from proxy server. No available ports reported.");
            SendScriptMessage("OnServerInitialized", -1);
        }
        break;
    }
    default: NetworkLogError(0, "Unhandled message %d from %s", m_CurrentPacket->data[0], senderText.c_str()); break;
    }
}

// Who accepted the connection decides what comes next. A facilitator gets the request for the NAT
// target from a client and nothing from a server; a proxy gets a server's registration; in the
// remaining case this peer is a client and asks to be made a player, directly or through the
// proxy. The tests run in that order, and the last part relies on the earlier ones having
// returned.
void NetworkManager::OnConnectionAccepted(const NetSystemAddress& sender)
{
    if (m_NatPluginAttached && sender == m_FacilitatorAddress && m_PeerType != kServer)
    {
        NET_LOG_INFO(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
        NET_LOG_INFO(0, "Doing NAT punch through to %s using %s\n", m_NatTarget.ToString().c_str(),
                     m_FacilitatorAddress.ToString().c_str());
        m_Stream.Reset();
        m_Stream.WriteU8(kIdNatOpenRequest);
        m_Stream.WriteGuid(m_NatTarget);
        if (!m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, m_FacilitatorAddress, false))
            NET_ERROR("Failed to send the NAT punch through request to the facilitator.");
        return;
    }
    if (sender == m_FacilitatorAddress && m_PeerType == kServer)
    {
        NET_LOG_INFO(0, "Connected to facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress && m_PeerType == kServer)
    {
        if (!m_UseProxy)
        {
            NET_ERROR("Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_Stream.Reset();
        m_Stream.WriteU8(kIdProxyInitServer);
        m_Stream.WriteI32(1);
        if (!m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, m_ProxyAddress, false))
        {
            NET_ERROR("Failed to send server init to proxy server.");
            return;
        }
        NET_LOG_INFO(0, "Sending init req. to proxy server at %s", m_ProxyAddress.ToString().c_str());
        return;
    }
    m_Stream.Reset();
    bool sent;
    // Here the proxy is what accepted, not the server, so the request names the server by address.
    // The password length and bytes are written only when the bit before them is set, and a reader
    // must follow the same rule.
    if (m_UseProxy)
    {
        NET_LOG_INFO(0, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        m_Stream.WriteU8(kIdProxyInitClient);
        m_Stream.WriteI32(1);
        m_Stream.WriteAddress(m_ServerAddress);
        m_Stream.WriteBool(!m_ConnectPassword.empty());
        if (!m_ConnectPassword.empty())
        {
            m_Stream.WriteU64(m_ConnectPassword.size());
            m_Stream.WriteBytes(m_ConnectPassword.data(), m_ConnectPassword.size());
        }
        m_Stream.WriteBool(false);  // no NAT plug-in
        m_Stream.WriteI32(1);
        sent = m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, m_ProxyAddress, false);
    }
    else
    {
        m_Stream.WriteU8(kIdRequestClientInit);
        m_Stream.WriteU32(kProtocolVersion);
        // HandleClientInit accepts the answer from this address alone, so it is recorded as the
        // address that really accepted, which may be written differently from the host passed to
        // Connect.
        m_ServerAddress = sender;
        sent = m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, sender, false);
    }
    if (!sent)
        NET_ERROR("Failed to send client init to server.");
    NET_LOG_INFO(0, "Connected to %s\n", sender.ToString().c_str());
}

// The identifier doubles as the reason handed to scripts. The services are tested before the peer
// type, because a lost facilitator, proxy or tester is not a player and would otherwise reach
// RemovePlayer or end a client's session.
void NetworkManager::OnDisconnection(uint8_t identifier, const NetSystemAddress& sender)
{
    if ((sender == m_PreviousFacilitator && m_PeerType == kServer) || sender == m_TesterAddress)
        return;
    // A server needs the facilitator for as long as it runs, since new clients are introduced
    // through it, so it connects again.
    if (sender == m_FacilitatorAddress && m_PeerType == kServer)
    {
        if (ConnectToFacilitator())
            NET_LOG("Connection lost to NAT facilitator, reconnecting.\n");
        else
            NET_ERROR("Failed to reconnect to NAT facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    // A client's facilitator is not its server: losing it ends no session.
    if (sender == m_FacilitatorAddress && m_NatPluginAttached)
    {
        NET_LOG_FULL(0, "Lost connection to NAT facilitator at %s", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NET_LOG_FULL(0, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (m_PeerType == kClient)
            SendScriptMessage("OnDisconnectedFromServer", identifier);
        return;
    }
    if (m_PeerType == kServer)
    {
        NET_LOG_INFO(0, "A client has disconnected from this server. Player ID %d, IP %s", FindPlayerID(sender),
                       sender.ToString().c_str());
        RemovePlayer(sender);
    }
    else
    {
        NET_LOG("The server has disconnected from the client. Most likely the server has shut down.");
        HandleServerDisconnect(identifier);
    }
}

// Unwraps what the proxy relays from a client: one identifier byte, six address bytes, then the
// client's own message. That puts the inner message at byte 7 and makes 8 bytes the shortest
// packet. The inner message is handled as if it came from the client's address, so the player
// lookups work the same for direct and relayed players.
void NetworkManager::OnProxyServerMessage(const NetSystemAddress& sender)
{
    CopyCurrentPacketToStream();
    m_Stream.SkipBits(8);
    const NetSystemAddress client = m_Stream.ReadAddress();
    if (!m_Stream.Ok() || m_CurrentPacket->length < 8)
    {
        NetworkLogError(0, "Unhandled message %d from %s", m_CurrentPacket->data[0], sender.ToString().c_str());
        return;
    }
    // Only the proxy this server uses relays for clients: anyone else could claim any client.
    if (m_PeerType != kServer || !m_UseProxy || sender != m_ProxyAddress)
    {
        NetworkLogError(0, "Relayed message from %s, which is not the proxy server. Packet was ignored.",
                        sender.ToString().c_str());
        return;
    }
    const uint8_t inner = IdentifierAt(m_CurrentPacket->data, m_CurrentPacket->length, 7);
    const PlayerTableEntry* entry = FindPlayerEntry(client);
    // The init request is the one message allowed from an unknown client, because it is what
    // creates the entry. The relayed flag also keeps the proxy from speaking for a player who is
    // connected directly.
    if (inner != kIdRequestClientInit && (entry == nullptr || !entry->relayed))
    {
        NetworkLogError(0, "Relayed message %d for %s, which is not a proxied player. Packet was ignored.", inner,
                        client.ToString().c_str());
        return;
    }
    switch (inner)
    {
    case kIdRpc:
    {
        const std::string error = m_Peer.ExecuteRpc(m_CurrentPacket->data + 7, m_CurrentPacket->length - 7, client);
        if (!error.empty())
            NetworkLogError(0, "Error receiving proxy RPC: %s", error.c_str());
        break;
    }
    case kIdDisconnectionNotification:
        NET_LOG_INFO(0, "A proxied client has disconnected from this server. Player ID %d, IP %s", FindPlayerID(client),
                       client.ToString().c_str());
        RemovePlayer(client);
        break;
    // The stream already stands at the inner message, after the address read above, which is where
    // ReceiveState expects it.
    case kIdStateUpdate:
    case kIdStateInitial:
        NET_LOG_FULL(0, "State update from client %s, through proxy", client.ToString().c_str());
        ReceiveState(client);
        break;
    case kIdRequestClientInit:
    {
        // The relayed request holds the identifier, the proxy's version and one more 32-bit value.
        // The first two are consumed here, and InitialiseNewClient reads the last as the protocol
        // version.
        m_Stream.SkipBits(8);
        const uint32_t version = m_Stream.ReadU32();
        NET_LOG_FULL(0, "Proxy version %d", int(version));
        InitialiseNewClient(client);
        break;
    }
    default: NetworkLogError(0, "Unhandled relayed message %d from %s", inner, sender.ToString().c_str()); break;
    }
}

// Makes a player of the peer that asked: gives it an ID, an init index and its first view id
// batches, then sends the buffered calls and tells the scripts. The stream must stand at the
// protocol version, which is logged and not compared. An unassigned address means a direct client.
void NetworkManager::InitialiseNewClient(const NetSystemAddress& proxiedAddress)
{
    const uint32_t version = m_Stream.ReadU32();
    if (!m_Stream.Ok() || m_PeerType != kServer)
    {
        NetworkLogError(0, "Unhandled message %d from %s", kIdRequestClientInit, SenderText().c_str());
        return;
    }
    const NetSystemAddress address = proxiedAddress.IsUnassigned() ? m_CurrentPacket->sender : proxiedAddress;
    if (FindPlayerID(address) != -1)
    {
        NetworkLogError(0, "Initialization request from %s, which is already a player. Packet was ignored.",
                        address.ToString().c_str());
        return;
    }
    // IDs count up for the whole session and are not reused when a player leaves, so old buffered
    // calls and view ids cannot be taken for a newcomer's.
    const int32_t playerID = ++m_HighestPlayerID;
    NET_LOG_FULL(0, "Network protocol version %d connected", int(version));
    m_Stream.Reset();
    PlayerTableEntry entry;
    entry.playerID = playerID;
    // Unlike the player ID, the init index is reused: it is the player's position in each view's
    // scope and sent flags, which therefore stay as short as the largest number of players at one
    // time.
    entry.initIndex = AllocateInitIndex();
    entry.guid = m_CurrentPacket->guid.ToString();
    entry.address = address;
    // For a relayed client the reply starts with a header naming it, and the proxy forwards what
    // follows. The rest of the message is the same for both kinds.
    if (!proxiedAddress.IsUnassigned())
    {
        entry.relayed = true;
        NET_LOG_INFO(0, "Registering new proxied client %s", proxiedAddress.ToString().c_str());
        m_Stream.WriteU8(kIdProxyClientMessage);
        m_Stream.WriteAddress(proxiedAddress);
    }
    m_Players.push_back(entry);
    // HandleClientInit reads these fields in exactly this order: a constant 1, the server's player
    // ID, the new player's ID, the batch size, the batch count and then the batches. AllocateBatch
    // also records the player as the owner of the batch, which SetViewID relies on.
    m_Stream.WriteU8(kIdClientInit);
    m_Stream.WriteI32(1);
    m_Stream.WriteI32(m_PlayerID);
    m_Stream.WriteI32(playerID);
    const uint32_t size = m_ViewIDAllocator.GetBatchSize();
    const uint32_t count = (static_cast<uint32_t>(m_MinimumAllocatableViewIDs) - 1) / size + 1;
    m_Stream.WriteU32(size);
    m_Stream.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Stream.WriteU32(m_ViewIDAllocator.AllocateBatch(playerID));
    NET_LOG_FULL(0, "Allocated %d batches of size %d for player %d", int(count), int(size), playerID);
    if (m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, m_CurrentPacket->sender, false))
        NET_LOG_INFO(0, "Sent initalization to player %d", playerID);
    else
        NET_ERROR("Failed to send initialization message to new client");
    // Sent after the init message with the same reliability and channel, so the client knows its
    // player ID and server before the first buffered call arrives. Scripts are told last, with the
    // player already in the table.
    SendBufferedRPCs(m_Players.back());
    SendScriptMessage("OnPlayerConnected", playerID);
}

// Turns a peer that is still unconnected into a client, from the message InitialiseNewClient
// wrote. The first integer is read merely to step over it.
void NetworkManager::HandleClientInit()
{
    CopyCurrentPacketToStream();
    m_Stream.SkipBits(8);
    m_Stream.ReadI32();
    const int32_t serverPlayerID = m_Stream.ReadI32();
    const int32_t ownPlayerID = m_Stream.ReadI32();
    const uint32_t batchSize = m_Stream.ReadU32();
    const uint32_t batchCount = m_Stream.ReadU32();
    // Everything is checked before anything changes: a bad init leaves the client as it was.
    const bool fits = m_Stream.Ok() && batchCount <= m_Stream.BitsLeft() / 32;
    // A relayed init comes from the proxy's address. The test below also refuses a second init,
    // since the peer type is no longer kDisconnected after the first. The batch count was limited
    // by the bits left at 32 per batch, so 2 batches need 64 bits and a huge count cannot drive
    // the loop.
    const NetSystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (!fits || batchSize == 0 || m_PeerType != kDisconnected || m_CurrentPacket->sender != expected)
    {
        NetworkLogError(0, "Malformed client initialization from %s. Packet was ignored.", SenderText().c_str());
        return;
    }
    m_PlayerID = ownPlayerID;
    m_ViewIDAllocator.Initialise(batchSize, static_cast<uint32_t>(m_MinimumAllocatableViewIDs), serverPlayerID, ownPlayerID);
    for (uint32_t i = 0; i < batchCount; ++i)
        m_ViewIDAllocator.FeedAvailableBatch(m_Stream.ReadU32());
    // A client's table has this single entry, so its state and call lookups go through the same
    // code as a server's. Its address is the packet's sender, which is the proxy for a relayed
    // client.
    PlayerTableEntry server;
    server.playerID = serverPlayerID;
    server.initIndex = 0;
    server.address = m_CurrentPacket->sender;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = ~0u;
    // From here on the real address is no longer needed: a relayed client's messages to its server
    // all go to the proxy, and the sends to m_ServerAddress elsewhere then need no special case.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendScriptMessage("OnConnectedToServer");
    NET_LOG_INFO(0, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::RemovePlayer(const NetSystemAddress& address)
{
    const int32_t playerID = FindPlayerID(address);
    if (playerID == -1)
    {
        NET_ERROR("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The entry stays in the table while scripts are told, so they can still look the player up,
    // but the flag makes SendRPCToPlayers leave the departing player out of any call they make.
    FindPlayerEntry(address)->disconnecting = true;
    SendScriptMessage("OnPlayerDisconnected", playerID);
    // Searches again by address instead of using the entry found above, because a script reacting
    // to the message may have changed the table. If it disconnected, both the table and the index
    // list are empty, and the loop and the range test cope with that.
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        const int32_t index = m_Players[i].initIndex;
        if (index >= 0 && size_t(index) < m_UsedInitIndices.size())
            m_UsedInitIndices[size_t(index)] = false;
        m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
}

// Scripts hear of it while the peer type and the player table still describe the old session; both
// are cleared afterwards.
void NetworkManager::HandleServerDisconnect(int32_t reason)
{
    SendScriptMessage("OnDisconnectedFromServer", reason);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

// Ends the session, if there is one, and gives the session fields their idle values. The host is
// unregistered before the peer shuts down, while the connection can still carry it. The timeout is
// passed on to the peer's shutdown, and the incoming password survives unless resetSecurity is
// set.
void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetSecurity)
{
    if (m_MasterServer != nullptr)
        m_MasterServer->UnregisterHost();
    m_NatPluginAttached = false;
    m_PunchTarget = NetSystemAddress::Unassigned();
    m_Peer.Shutdown(timeoutMs);
    // Only a peer that was really in a session tells its scripts, and it does so before the peer
    // type is reset below. The 19 is the same value a relayed disconnect notification carries.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendScriptMessage("OnDisconnectedFromServer", 19);
    if (resetSecurity)
        m_Peer.SetIncomingPassword("", 0);
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_RPCBuffer.clear();
    m_SendingGroups = 0;
    m_ServerAddress = NetSystemAddress::Unassigned();
    m_ConnectPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0f;
    m_AwaitingNatTarget = false;
    m_UsedInitIndices.clear();
    // Forgetting what was sent makes each view start the next session with an initial state. An
    // owner address of 0 marks the view as not owned by this peer, which ReceiveState tests on a
    // client.
    for (NetworkViewState* view : m_AllViews)
    {
        view->initialStateSent.clear();
        view->owner.binaryAddress = 0;
    }
}

// Besides the session, this restores the settings that Disconnect leaves alone, such as the
// service addresses, the proxy use and the minimum of view ids, to the values the constructor
// gives them. It waits for a ping job in flight; pings still queued stay queued.
void NetworkManager::OnApplicationQuit()
{
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    m_FacilitatorAddress = NetSystemAddress{0, kDefaultFacilitatorPort};
    m_TesterAddress = NetSystemAddress{0, kDefaultTesterPort};
    delete m_Tester;
    m_Tester = nullptr;
    m_TesterStatus = -1;
    m_MaxConnections = 0;
    if (!m_PingFence.IsEmpty())
        JobFence::Sync(m_PingFence);
    m_ProxyAddress = NetSystemAddress{0, kDefaultProxyPort};
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// Gives -1 for an address that is not in the table. That includes a server's own address, since
// its table holds clients alone; InstantiateFromStream handles that case itself.
int32_t NetworkManager::FindPlayerID(const NetSystemAddress& address) const
{
    for (const PlayerTableEntry& entry : m_Players)
        if (entry.address == address)
            return entry.playerID;
    return -1;
}

// The pointer leads into the vector, so it is valid only until a player is added or removed.
// Callers use it at once or copy what they need.
PlayerTableEntry* NetworkManager::FindPlayerEntry(const NetSystemAddress& address)
{
    for (PlayerTableEntry& entry : m_Players)
        if (entry.address == address)
            return &entry;
    return nullptr;
}

// Tests the player's own send mask, which is separate from m_SendingGroups: a view's state passes
// both, while a call passes this one alone. An unknown address or a group of 32 or more may not be
// sent to.
bool NetworkManager::MaySendToPlayerGroup(const NetSystemAddress& address, uint32_t group)
{
    const PlayerTableEntry* entry = FindPlayerEntry(address);
    if (entry == nullptr)
    {
        NET_LOG_INFO(0, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
        return false;
    }
    return group < 32 && (entry->sendGroups & (1u << group)) != 0;
}

// The manager keeps plain pointers and does not own its views, so a view has to be unregistered
// before it is destroyed.
void NetworkManager::RegisterView(NetworkViewState* view)
{
    VEXRA_ASSERT(view != nullptr);
    // Entered again (a component entered on its awake, then given its instantiated id; or its mode
    // changed): filed once, in the list of its current mode.
    if (view->manager != nullptr)
        view->manager->UnregisterView(view);
    view->manager = this;
    m_AllViews.push_back(view);
    (view->stateSynchronization != kStateSyncOff ? m_SynchronisedViews : m_OtherViews).push_back(view);
}

// Looks through both mode lists rather than the one for the current mode, since the mode may have
// changed after the view was filed. For a view that is in no list only the back pointer is
// cleared.
void NetworkManager::UnregisterView(NetworkViewState* view)
{
    for (std::vector<NetworkViewState*>* list : {&m_SynchronisedViews, &m_OtherViews, &m_AllViews})
        list->erase(std::remove(list->begin(), list->end(), view), list->end());
    view->manager = nullptr;
}

NetworkViewState* NetworkManager::FindView(const NetworkViewID& viewID)
{
    // The two lists together hold every registered view, because RegisterView puts each into
    // exactly one of them.
    for (std::vector<NetworkViewState*>* list : {&m_SynchronisedViews, &m_OtherViews})
        for (NetworkViewState* view : *list)
            if (view->viewID == viewID)
                return view;
    return nullptr;
}

// Takes an id and then tops up the supply, so that it rarely runs dry. Ids already asked for count
// as present: with a minimum of 100 and batches of 50, a client left with 99 asks for one batch,
// counts 149 from then on and does not ask again with every allocation. A server feeds itself a
// batch at once.
NetworkViewID NetworkManager::AllocateViewID()
{
    const uint32_t id = m_ViewIDAllocator.AllocateViewID();
    const uint32_t left = m_ViewIDAllocator.AvailableCount() +
                          uint32_t(m_ViewIDAllocator.GetRequestedBatches()) * m_ViewIDAllocator.GetBatchSize();
    if (left < static_cast<uint32_t>(m_MinimumAllocatableViewIDs))
    {
        if (m_PeerType == kServer)
            m_ViewIDAllocator.FeedAvailableBatch(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
        else if (m_PeerType == kClient &&
                 m_Peer.Rpc("__RPCRequestViewIDBatch", nullptr, kHigh, kNetReliableOrdered, 0, m_ServerAddress, false, nullptr))
            m_ViewIDAllocator.AddRequestedBatches(1);
    }
    // An id of 0 means that the supply is empty, which can happen on a client that allocates
    // faster than the server answers. Callers test the result for being unassigned.
    if (id == 0)
        NET_ERROR("No view ids are left to allocate. Wait for the server to send another batch.");
    return NetworkViewID::Allocated(id);
}

// The server's side of the request made in AllocateViewID. The batch is recorded under the asking
// player, so later FindOwner can tell from an id whose object it belongs to; an address without a
// player therefore gets none.
void NetworkManager::RequestViewIDBatch(NetRpcParameters& parameters)
{
    const int32_t playerID = FindPlayerID(parameters.sender);
    if (playerID == -1 || m_PeerType != kServer)
    {
        NetworkLogError(0, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = m_ViewIDAllocator.AllocateBatch(playerID);
    BitStream payload;
    payload.WriteU32(batch);
    if (m_Peer.Rpc("__RPCReceiveViewIDBatch", &payload, kHigh, kNetReliableOrdered, 0, parameters.sender, false, nullptr))
        NET_LOG_FULL(0, "Sent batch %d of size %d to %d\n", int(batch), int(m_ViewIDAllocator.GetBatchSize()), playerID);
    else
        NetworkLogError(0, "Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatch(NetRpcParameters& parameters)
{
    const uint32_t batch = parameters.input->ReadU32();
    if (!parameters.input->Ok() || parameters.sender != m_ServerAddress)
    {
        NetworkLogError(0, "Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.FeedAvailableBatch(batch);
    // Moves the batch from requested to available, so the sum that AllocateViewID tests stays the
    // same: 50 fewer requested, 50 more in hand. The sender check above keeps anyone but the
    // server from adding ids.
    m_ViewIDAllocator.AddRequestedBatches(-1);
}

// Gives the lowest free index, or a new one at the end. If players hold 0, 1 and 2 and the one at
// 1 leaves, the next player gets 1.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndices.size(); ++i)
    {
        if (m_UsedInitIndices[i])
            continue;
        m_UsedInitIndices[i] = true;
        for (NetworkViewState* view : m_AllViews)
        {
            // The flag still describes the player who had this index before. Left set, the new
            // player would get updates without the initial state that they build on.
            view->SetInitialStateSent(int32_t(i), false);
            view->SetScope(int32_t(i), true);
        }
        return int32_t(i);
    }
    m_UsedInitIndices.push_back(true);
    const int32_t index = int32_t(m_UsedInitIndices.size() - 1);
    for (NetworkViewState* view : m_AllViews)
        view->SetScope(index, true);
    return index;
}

// Sorts the players who should get this view into those who have its initial state and those who
// do not, and sends each set its own kind of message. The address is the one left out when
// broadcasting and the sole receiver otherwise; a client ignores it, because its only player is
// the server.
void NetworkManager::SendState(NetworkViewState& view, const NetSystemAddress& address, bool broadcast)
{
    const std::vector<PlayerTableEntry> players = m_Players;
    std::vector<PlayerTableEntry> updates, initials;
    for (const PlayerTableEntry& entry : players)
    {
        // A server never sends a view to its owner, whatever the broadcast's excluded address.
        if (m_PeerType == kServer && entry.address == view.owner)
            continue;
        const bool qualifies =
            m_PeerType == kClient ||
            (MaySendToPlayerGroup(entry.address, view.group) && (broadcast ? entry.address != address : entry.address == address));
        if (!qualifies || !view.IsInScope(entry.initIndex))
            continue;
        if (view.WasInitialStateSent(entry.initIndex))
            updates.push_back(entry);
        else
        {
            initials.push_back(entry);
            view.SetInitialStateSent(entry.initIndex, true);
        }
    }
    // Updates must go before initial states. SendStateTo replaces lastSentState with the current
    // state, so if the initial one went first, a delta-compressed update would find no difference
    // and the older players would miss the change.
    if (!updates.empty())
        SendStateTo(view, updates, kIdStateUpdate);
    if (!initials.empty())
        SendStateTo(view, initials, kIdStateInitial);
}

// Writes the message once and sends the same bits to each player. A previous state is passed only
// for a delta-compressed update; an initial state is written in full.
void NetworkManager::SendStateTo(NetworkViewState& view, const std::vector<PlayerTableEntry>& players, uint8_t identifier)
{
    const bool initial = identifier == kIdStateInitial;
    const bool delta = view.IsDeltaCompressed();
    std::vector<uint8_t> newState;
    newState.reserve(view.lastSentState.size());
    BitStream message;
    // A client behind a proxy has one destination and lets WriteState put the prefix in front. A
    // server cannot do that, since each relayed player needs its own address there, so it wraps
    // the message in the loop below.
    const bool proxyPrefix = m_UseProxy && m_PeerType == kClient;
    const bool changed = view.WriteState(message, identifier, proxyPrefix, GetNetworkTimeMs(),
                                         initial || !delta ? nullptr : &view.lastSentState, delta ? &newState : nullptr);
    if (!initial && !changed)
        return;
    // A delta builds on the one before it, so a lost or reordered one would spoil those that
    // follow, and an initial state is what they all start from. A full update is replaced by the
    // next one and may be lost.
    const int32_t reliability = initial || delta ? kNetReliableOrdered : kNetUnreliableSequenced;
    for (const PlayerTableEntry& entry : players)
    {
        if (entry.relayed)
        {
            NET_LOG_FULL(0, initial ? "Sending initial state relay message through proxy, destination is %s"
                                      : "Sending state update relay message through proxy, destination is %s",
                           entry.address.ToString().c_str());
            BitStream relayed;
            relayed.WriteU8(kIdProxyClientMessage);
            relayed.WriteAddress(entry.address);
            relayed.WriteStream(message);
            if (!m_Peer.Send(relayed, kHigh, reliability, 0, m_ProxyAddress, false))
                NetworkLogError(0, initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
        }
        else if (!m_Peer.Send(message, kHigh, reliability, 0, entry.address, false))
        {
            NetworkLogError(0, initial ? "Failed to send initial update" : "Failed to send state update");
        }
    }
    NET_LOG_FULL(0, initial ? "Sending generic initial state update, broadcast %s, view ID '%s'\n"
                              : "Sending generic state update, broadcast %s, view ID '%s'\n",
                   players.size() > 1 ? "on" : "off", view.viewID.ToString().c_str());
    // Becomes the base of the next delta. Without delta compression newState is empty, so the
    // stored state is emptied as well.
    view.lastSentState.swap(newState);
}

// Expects m_Stream at the identifier or at a timestamp before it. The source is the player the
// state counts as coming from, which for a relayed client differs from the packet's sender. The
// message is applied only when the view exists, the source may send in its group and the ownership
// rules below hold.
void NetworkManager::ReceiveState(const NetSystemAddress& source)
{
    NetworkMessageInfo info;
    uint8_t identifier = m_Stream.ReadU8();
    if (identifier == kIdTimestamp)
    {
        // The wire carries milliseconds and scripts get seconds: 12500 becomes 12.5.
        info.timestamp = double(m_Stream.ReadU64()) / 1000.0;
        identifier = m_Stream.ReadU8();
    }
    NetworkViewID viewID;
    if (!m_Stream.Ok() || (identifier != kIdStateUpdate && identifier != kIdStateInitial) ||
        !NetworkViewID::Read(viewID, m_Stream))
    {
        NetworkLogError(0, "Malformed state message from %s. Packet was ignored.", source.ToString().c_str());
        return;
    }
    info.sender = FindPlayerID(source);
    info.viewID = viewID;
    NetworkViewState* view = FindView(viewID);
    if (view == nullptr)
    {
        NET_ERROR("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
        NetworkLogError(0, "Received state update for view id' %s' but the NetworkView doesn't exist", viewID.ToString().c_str());
        return;
    }
    const PlayerTableEntry* entry = FindPlayerEntry(source);
    if (entry == nullptr || view->group >= 32 || (entry->receiveGroups & (1u << view->group)) == 0)
    {
        NET_LOG_INFO(0, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                       viewID.ToString().c_str(), int(view->group));
        return;
    }
    if (m_PeerType == kClient)
    {
        // On a client the owner address is 0 for other players' views and the peer's own address
        // for its own, as SetViewID sets it. State for its own view is refused, since this peer is
        // the source of it.
        if (view->owner.binaryAddress != 0)
        {
            NetworkLogError(0, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const NetSystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (m_CurrentPacket != nullptr && m_CurrentPacket->sender != expected)
        {
            NetworkLogError(0, "State update was received from someone else than the server. Packet was ignored. Sender was %s",
                            m_CurrentPacket->sender.ToString().c_str());
            return;
        }
    }
    else if (m_PeerType == kServer && view->owner != source)
    {
        // A client may only send the state of the views it owns.
        NetworkLogError(0, "State update for view '%s' from %s, which does not own it. Packet was ignored.",
                        viewID.ToString().c_str(), source.ToString().c_str());
        return;
    }
    ApplyState(*view, m_Stream, info, identifier);
}

// Hands the values to the observed object and keeps the new state as the base for the next delta.
// The stream must stand just after the view id.
void NetworkManager::ApplyState(NetworkViewState& view, BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    // An initial state starts the delta chain afresh, so the old base is dropped. A delta that
    // arrives before any initial state has no base to be read against and is ignored.
    if (identifier == kIdStateInitial)
    {
        view.initialStateReceived = true;
        view.lastReceivedState.clear();
    }
    else if (view.IsDeltaCompressed() && !view.initialStateReceived)
    {
        NetworkLogError(0, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                        view.viewID.ToString().c_str());
        return;
    }
    std::vector<uint8_t> newState;
    const bool delta = view.IsDeltaCompressed();
    StatePacker packer(stream, true, delta ? &view.lastReceivedState : nullptr, delta ? &newState : nullptr);
    if (view.observed == nullptr)
    {
        NET_LOG("Receiving state for an object whose network view exists but the observed object no longer exists");
        return;
    }
    view.observed->SerializeState(packer, &info);
    if (!packer.IsOk())
        NetworkLogError(0, "State update for view ID %s ended early; the values missing keep their previous values.",
                        view.viewID.ToString().c_str());
    NET_LOG_FULL(0, "Received state update for view ID %s\n", view.viewID.ToString().c_str());
    view.lastReceivedState.swap(newState);
}

// Script RPCs: the peer's RPC of the method's name, whose parameters are [uint8 mode][view id] and
// then the method's arguments.
namespace
{
void WriteScriptRPCStream(BitStream& out, int32_t mode, const NetworkViewID& viewID, const BitStream& arguments)
{
    out.Reserve(1 + 4 + arguments.GetNumberOfBytesUsed());
    out.WriteU8(static_cast<uint8_t>(mode));
    NetworkViewID::Write(viewID, out);
    out.WriteWhole(arguments);
}
}  // namespace

// Runs a call on this peer, whether it was made here or arrived from another. The arguments are
// read from the stream's current position, so callers pass a stream of their own that holds
// nothing but the arguments.
bool NetworkManager::InvokeLocally(NetworkViewState& view, const std::string& name, BitStream& arguments,
                                   const NetworkMessageInfo& info)
{
    // Only a method of the view's observed scripts, by its exact name: nothing else is callable.
    if (view.rpcTarget == nullptr || !view.rpcTarget->HasRpcMethod(name))
    {
        NetworkLogError(0, "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                        name.c_str(), view.viewID.ToString().c_str());
        return false;
    }
    if (!view.rpcTarget->InvokeRpc(name, arguments, info))
    {
        NET_ERROR("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                  name.c_str(), view.viewID.ToString().c_str());
        return false;
    }
    return true;
}

// Sends a script call and, where the mode includes this peer, also runs it here. On a client the
// result tells whether the send to the server was taken; a server returns true, because failures
// for single players are logged as they happen.
bool NetworkManager::RPC(const char* name, NetworkViewState& view, int32_t mode, const BitStream& arguments)
{
    // The low two bits of the mode choose the receivers, with 3 unused, and the bit worth 4 asks
    // for buffering. So mode 6 is receiver choice 2 with buffering, while 3 and 7 are refused.
    // Names with two leading underscores belong to the built-in calls.
    if (name == nullptr || std::strlen(name) > NetPeer::kMaxRpcNameBytes || std::strncmp(name, "__", 2) == 0 ||
        mode < 0 || mode > 7 || (mode & 3) == 3)
    {
        NET_ERROR("Invalid RPC call '%s' with mode %d", name != nullptr ? name : "", mode);
        return false;
    }
    if (m_PeerType == kDisconnected)
    {
        NET_ERROR("Can't send RPC function since no connection was started.");
        return false;
    }
    BitStream stream;
    WriteScriptRPCStream(stream, mode, view.viewID, arguments);
    const uint32_t now = GetNetworkTimeMs();
    NetworkMessageInfo info;
    info.timestamp = now / 1000.0;
    info.sender = m_PlayerID;
    info.viewID = view.viewID;
    const int32_t receivers = mode & 3;
    bool sent = true;
    if (m_PeerType == kServer)
    {
        // A call meant for the server alone goes to no player when the server itself makes it; it
        // is just run below.
        if (receivers != kRPCServer)
            SendRPCToPlayers(name, stream, kHigh, NetSystemAddress::Unassigned(), &now, view.group);
        // Only the server keeps the buffer. A client's buffered call is stored when it arrives
        // there, in RelayRPC.
        if (mode & kRPCBuffered)
            AddRPCToBuffer(name, m_PlayerID, view.viewID, view.group, stream);
    }
    else
    {
        // A proxied client's server address is the proxy, which wraps what it relays.
        sent = m_Peer.Rpc(name, &stream, kHigh, kNetReliableOrdered, 0, m_ServerAddress, false, &now);
        if (!sent)
            NetworkLogError(0, "Couldn't send RPC function '%s'\n", name);
    }
    if (receivers == kRPCAll || (receivers == kRPCServer && m_PeerType == kServer))
    {
        // Running the method consumes the stream, and the caller's arguments are const, so a copy
        // is rewound and read instead.
        BitStream copy = arguments;
        copy.SetReadOffset(0);
        InvokeLocally(view, name, copy, info);
    }
    return sent;
}

// The one place that chooses between a direct and a relayed send of a call, so callers need not
// know how a player is connected.
bool NetworkManager::SendRPCTo(const PlayerTableEntry& entry, const char* name, const BitStream& stream, int32_t priority,
                               const uint32_t* timestamp)
{
    if (entry.relayed)
        return m_Peer.RpcThroughProxy(name, &stream, priority, kNetReliableOrdered, 0, m_ProxyAddress, entry.address, timestamp);
    return m_Peer.Rpc(name, &stream, priority, kNetReliableOrdered, 0, entry.address, false, timestamp);
}

// The excluded address is normally the player the call came from; an unassigned one leaves nobody
// out. Players who are being removed are skipped, and the table is copied so that a change to it
// during the sends does no harm to the loop.
void NetworkManager::SendRPCToPlayers(const char* name, const BitStream& stream, int32_t priority,
                                      const NetSystemAddress& excluded, const uint32_t* timestamp, uint32_t group)
{
    for (const PlayerTableEntry& entry : std::vector<PlayerTableEntry>(m_Players))
    {
        if (entry.address == excluded || entry.disconnecting || !MaySendToPlayerGroup(entry.address, group))
            continue;
        if (!SendRPCTo(entry, name, stream, priority, timestamp))
            NetworkLogError(0, entry.relayed ? "Couldn't send RPC function '%s' through proxy\n" : "Couldn't send RPC function '%s'\n", name);
    }
}

// Passes a client's call on, which only a server does. The sender is left out, having run its own
// copy if the mode asked for it. A call for the server alone is not forwarded, but it can still be
// buffered.
void NetworkManager::RelayRPC(const char* name, int32_t mode, const NetworkViewID& viewID, uint32_t group, uint32_t timestamp,
                              const NetSystemAddress& sender, const BitStream& stream)
{
    NET_LOG_FULL(0, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str());
    if (m_PeerType != kServer)
        return;
    if ((mode & 3) == kRPCOthers || (mode & 3) == kRPCAll)
        SendRPCToPlayers(name, stream, kHigh, sender, &timestamp, group);
    // Buffered under the client that made the call, not under the server, so that RemoveRPCs for
    // that player finds it.
    if (mode & kRPCBuffered)
        AddRPCToBuffer(name, FindPlayerID(sender), viewID, group, stream);
}

// Calls are kept in the order they were made and replayed in that order to each new player. The
// stream is the whole payload, rewound, so that a replay looks the same as the first send.
void NetworkManager::AddRPCToBuffer(const char* name, int32_t senderPlayerID, const NetworkViewID& viewID, uint32_t group,
                                    const BitStream& stream)
{
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.senderPlayerID = senderPlayerID;
    entry.group = group;
    entry.stream = stream;
    entry.stream.SetReadOffset(0);
    m_RPCBuffer.push_back(std::move(entry));
    NET_LOG_INFO(0, "Added RPC '%s' to buffer.", name);
}

// The calls carry the time of this replay, not the time they were first made.
void NetworkManager::SendBufferedRPCs(const PlayerTableEntry& entry)
{
    const uint32_t now = GetNetworkTimeMs();
    for (const BufferedRPC& rpc : m_RPCBuffer)
        if (!SendRPCTo(entry, rpc.name.c_str(), rpc.stream, kHigh, &now))
            NET_ERROR(entry.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
}

// On a client this only asks the server, which holds the buffer. On the server a call goes when
// all three conditions match: its group is in the mask, its view is the given one, and its maker
// is the given player, with -1 standing for any player. A mask of 8 selects group 3 alone.
void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        m_Stream.Reset();
        m_Stream.WriteU8(kIdRemoveRpcs);
        m_Stream.WriteI32(playerID);
        NetworkViewID::Write(viewID, m_Stream);
        m_Stream.WriteU32(groupMask);
        if (!m_Peer.Send(m_Stream, kHigh, kNetReliableOrdered, 0, m_ServerAddress, false))
            NetworkLogError(0, "Failed to send remove RPCs command to network");
        else
            NET_LOG_INFO(0, "Sent remove RPCs player command to server");
        return;
    }
    // A view id of all zeros stands for any view. DropBufferedCallsOf guards against passing one
    // by accident.
    const bool anyView = viewID.levelPrefix == 0 && viewID.id == 0 && viewID.kind == 0;
    int32_t removed = 0;
    // The index moves on only when nothing was erased, since erasing shifts the next call into the
    // same place. The log line comes before the erase because rpc refers to the element itself.
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        const BufferedRPC& rpc = m_RPCBuffer[i];
        const bool match = rpc.group < 32 && (groupMask & (1u << rpc.group)) != 0 && (anyView || rpc.viewID == viewID) &&
                           (playerID == -1 || rpc.senderPlayerID == playerID);
        if (!match)
        {
            ++i;
            continue;
        }
        NET_LOG_INFO(0, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", rpc.name.c_str(),
                       rpc.viewID.ToString().c_str(), rpc.senderPlayerID, int(rpc.group));
        m_RPCBuffer.erase(m_RPCBuffer.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    NET_LOG_INFO(0, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::ReceiveRemoveRPCs()
{
    CopyCurrentPacketToStream();
    m_Stream.SkipBits(8);
    int32_t playerID = m_Stream.ReadI32();
    NetworkViewID viewID;
    NetworkViewID::Read(viewID, m_Stream);
    const uint32_t mask = m_Stream.ReadU32();
    if (!m_Stream.Ok() || m_PeerType != kServer)
    {
        NetworkLogError(0, "Unhandled message %d from %s", kIdRemoveRpcs, SenderText().c_str());
        return;
    }
    // A client removes only its own calls.
    const int32_t sender = FindPlayerID(m_CurrentPacket->sender);
    // A client may name itself or -1. The -1 would mean every player in RemoveRPCs, so it is
    // narrowed to the sender below.
    if (sender == -1 || (playerID != -1 && playerID != sender))
    {
        NetworkLogError(0, "Remove RPCs request from %s for player %d, which it is not. Request was ignored.",
                        SenderText().c_str(), playerID);
        return;
    }
    playerID = sender;
    RemoveRPCs(playerID, viewID, mask);
}

// Handles a script call from another peer: checks the mode, the player, the view and the player's
// receive mask for the view's group, runs the method here and, on a server, passes the call on. A
// call that fails one of those checks is neither run nor relayed.
void NetworkManager::ReceiveScriptRPC(NetRpcParameters& parameters)
{
    BitStream& in = *parameters.input;
    const int32_t mode = in.ReadU8();
    NetworkViewID viewID;
    if (!in.Ok() || !NetworkViewID::Read(viewID, in) || mode > 7 || (mode & 3) == 3)
    {
        NetworkLogError(0, "Malformed RPC '%s' from %s. Call was ignored.", parameters.name.c_str(),
                        parameters.sender.ToString().c_str());
        return;
    }
    const PlayerTableEntry* entry = FindPlayerEntry(parameters.sender);
    if (entry == nullptr)
    {
        NetworkLogError(0, "RPC '%s' from %s, which is not a connected player. Call was ignored.", parameters.name.c_str(),
                        parameters.sender.ToString().c_str());
        return;
    }
    NetworkViewState* view = FindView(viewID);
    if (view == nullptr)
    {
        NetworkLogError(0, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                        parameters.name.c_str(), viewID.ToString().c_str());
        return;
    }
    if (view->group >= 32 || (entry->receiveGroups & (1u << view->group)) == 0)
    {
        NET_LOG_INFO(0, "RPC '%s' was ignored since the group of the network view is disabled.", parameters.name.c_str());
        return;
    }
    NetworkMessageInfo info;
    // A timestamp of -1 tells the method that the call carried none.
    info.timestamp = parameters.hasTimestamp ? parameters.timestamp / 1000.0 : -1.0;
    info.sender = entry->playerID;
    info.viewID = viewID;
    {
        BitStream arguments;
        // Copies what is left after the mode and the view id, so the method reads its arguments
        // from bit 0 of a stream of its own.
        arguments.WriteBitsFrom(in, in.BitsLeft());
        InvokeLocally(*view, parameters.name, arguments, info);
    }
    if (m_PeerType == kServer)
    {
        // The relayed payload is the whole message from its start, because the receivers parse the
        // mode and the view id again.
        BitStream stream = in;
        stream.SetReadOffset(0);
        RelayRPC(parameters.name.c_str(), mode, viewID, view->group, parameters.timestamp, parameters.sender, stream);
    }
}

namespace
{
// The largest number of view ids one instantiate call may carry (each takes at least 16 bits).
constexpr int32_t kMaxInstantiatedViews = 1024;

// InstantiateFromStream reads these fields back in the same order, so the two must change
// together. The group has to stay first and take a plain 32 bits, because ReceiveInstantiate reads
// it on its own before the rest is parsed.
void WriteInstantiatePayload(BitStream& out, uint32_t group, const NetworkAssetGUID& guid, uint8_t componentIndex,
                             const float* position, const float* rotation, const std::vector<NetworkViewID>& ids)
{
    StatePacker packer(out, false, nullptr, nullptr);
    int32_t value = int32_t(group);
    packer.SerializeInt(value);
    for (uint32_t word : guid.words)
    {
        // The packer takes its values by reference, since the same calls serve for reading, so
        // constants are first copied into locals.
        int32_t w = int32_t(word);
        packer.SerializeInt(w);
    }
    uint8_t index = componentIndex;
    packer.SerializeByte(index);
    float pose[7] = {position[0], position[1], position[2], rotation[0], rotation[1], rotation[2], rotation[3]};
    packer.SerializeVector3(pose, 0);
    packer.SerializeQuaternion(pose + 3, 0);
    int32_t count = int32_t(ids.size());
    packer.SerializeInt(count);
    for (NetworkViewID id : ids)
        packer.SerializeViewID(id);
}
}  // namespace

// Gives a view its id and works out its owner from the player the id's batch was allocated to. An
// own view gets this peer's address. A server stores the address of the owning player, or
// unassigned if that player is gone. A client marks all other views with 0. ReceiveState and
// Update decide by these values who may send the state.
void NetworkManager::SetViewID(NetworkViewState& view, const NetworkViewID& viewID)
{
    NET_LOG_FULL(0, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", view.viewID.ToString().c_str(),
                 viewID.ToString().c_str());
    const int32_t owner = m_ViewIDAllocator.FindOwner(viewID);
    if (owner == m_PlayerID)
        view.owner = m_Peer.GetInternalID();
    else if (m_PeerType == kServer)
    {
        view.owner = NetSystemAddress::Unassigned();
        for (const PlayerTableEntry& entry : m_Players)
            if (entry.playerID == owner)
                view.owner = entry.address;
    }
    else
        view.owner.binaryAddress = 0;
    // One flag for each init index in use. A new view starts in scope for those players.
    view.scope.resize(m_UsedInitIndices.size(), true);
    view.viewID = viewID;
}

// Searches the asset map backwards by value, so its cost grows with the number of prefabs. A
// prefab of 0 matches nothing, and guid is left untouched when the result is false.
bool NetworkManager::FindPrefabAsset(int32_t prefab, NetworkAssetGUID& guid) const
{
    for (const auto& [asset, instance] : m_AssetToPrefab)
        if (instance == prefab && prefab != 0)
        {
            guid = asset;
            return true;
        }
    return false;
}

// Creates a prefab on this peer and tells the others. The ids are allocated here and travel with
// the call, so each peer gives the clone's views the same ids. True means that the local clone was
// made; a send that fails is only logged.
bool NetworkManager::Instantiate(const NetworkAssetGUID& guid, uint8_t componentIndex, const float* position,
                                 const float* rotation, uint32_t group, int32_t* clone)
{
    const auto prefab = m_AssetToPrefab.find(guid);
    if (m_Factory == nullptr || prefab == m_AssetToPrefab.end() || group >= 32 || m_PeerType == kDisconnected)
    {
        NET_ERROR("Network.Instantiate failed: the asset is not a prefab of the network manager or no connection was started.");
        return false;
    }
    const int32_t count = m_Factory->CountViews(prefab->second);
    if (count < 0 || count > kMaxInstantiatedViews)
        return false;
    std::vector<NetworkViewID> ids;
    for (int32_t i = 0; i < count; ++i)
    {
        const NetworkViewID id = AllocateViewID();
        // A clone with some views unnumbered could not be synchronised, so running out of ids
        // gives up before anything is made or sent.
        if (id.IsUnassigned())
            return false;
        ids.push_back(id);
    }
    BitStream payload;
    WriteInstantiatePayload(payload, group, guid, componentIndex, position, rotation, ids);
    // Made here first, then sent: a server buffers and sends it to every player, a client to its
    // server, which relays and buffers it.
    BitStream local = payload;
    const uint32_t now = GetNetworkTimeMs();
    // Goes through the same code as a receiving peer, reading a copy because parsing moves the
    // read position. If it fails here, nothing is sent.
    if (!InstantiateFromStream(local, m_Peer.GetInternalID(), now / 1000.0, nullptr, clone))
        return false;
    if (m_PeerType == kServer)
    {
        SendRPCToPlayers("__RPCNetworkInstantiate", payload, kHigh, NetSystemAddress::Unassigned(), &now, group);
        // Buffered under its first view, so that removing that view's calls removes the clone too.
        AddRPCToBuffer("__RPCNetworkInstantiate", m_PlayerID, ids.empty() ? NetworkViewID{} : ids.front(), group, payload);
    }
    else if (!m_Peer.Rpc("__RPCNetworkInstantiate", &payload, kHigh, kNetReliableOrdered, 0, m_ServerAddress, false, &now))
        NetworkLogError(0, "Couldn't send RPC function '%s'\n", "__RPCNetworkInstantiate");
    return true;
}

// Parses the payload, makes the clone and registers its views with the ids that came along. The
// sender is this peer's own address for a local instantiate. On success firstView, if wanted,
// holds the id the call is to be buffered under, or an empty one for a prefab without views.
bool NetworkManager::InstantiateFromStream(BitStream& stream, const NetSystemAddress& sender, double timestamp,
                                           NetworkViewID* firstView, int32_t* clone)
{
    StatePacker packer(stream, true, nullptr, nullptr);
    int32_t group = 0, count = 0;
    NetworkAssetGUID guid;
    uint8_t componentIndex = 0;
    float pose[7] = {};
    packer.SerializeInt(group);
    for (uint32_t& word : guid.words)
    {
        int32_t w = 0;
        packer.SerializeInt(w);
        word = uint32_t(w);
    }
    packer.SerializeByte(componentIndex);
    packer.SerializeVector3(pose, 0);
    packer.SerializeQuaternion(pose + 3, 0);
    packer.SerializeInt(count);
    // Every count is checked against the bits left before anything is made of it.
    if (!packer.IsOk() || count < 0 || count > kMaxInstantiatedViews || size_t(count) * 16 > stream.BitsLeft())
    {
        NetworkLogError(0, "Network.Instantiate from %s is malformed. Call was ignored.", sender.ToString().c_str());
        return false;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        packer.SerializeViewID(id);
    if (!packer.IsOk())
    {
        NetworkLogError(0, "Network.Instantiate from %s is malformed. Call was ignored.", sender.ToString().c_str());
        return false;
    }
    if (firstView != nullptr)
        *firstView = ids.empty() ? NetworkViewID{} : ids.front();
    // The asset map decides what can be made: a GUID that is not in it creates nothing, whoever
    // asks.
    const auto prefab = m_AssetToPrefab.find(guid);
    if (prefab == m_AssetToPrefab.end() || m_Factory == nullptr)
    {
        NetworkLogError(0, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return false;
    }
    // A position or rotation value that is NaN or infinite becomes 0 before it reaches the
    // factory.
    for (float& value : pose)
        if (!std::isfinite(value))
            value = 0;
    std::vector<NetworkViewState*> views;
    const INetworkObjectFactory::Result result = m_Factory->Instantiate(prefab->second, componentIndex, pose, pose + 3, views);
    if (result == INetworkObjectFactory::kNotAPrefab)
    {
        NetworkLogError(0, "Network.Instantiate sent component but found asset is not a prefab.");
        return false;
    }
    if (result == INetworkObjectFactory::kComponentOutOfBounds)
    {
        NetworkLogError(0, "Network.Instantiate component index is out of bounds.");
        return false;
    }
    // If the prefab here has a different number of views than the sender's, the first ones are
    // paired and the rest go without an id from the call. That is logged below, but the clone
    // stays.
    const size_t assigned = std::min(views.size(), ids.size());
    for (size_t i = 0; i < assigned; ++i)
    {
        // The id and the group are set before the view is registered, so it can be found under its
        // new id as soon as it is listed. A group outside 0 to 31 becomes 0.
        SetViewID(*views[i], ids[i]);
        views[i]->group = uint32_t(group) < 32 ? uint32_t(group) : 0;
        RegisterView(views[i]);
    }
    if (views.size() != ids.size())
        NetworkLogError(0, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    if (clone != nullptr)
        *clone = m_Factory->LastClone();
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    // This peer's own address is not in its player table, so its ID is taken directly.
    info.sender = sender == m_Peer.GetInternalID() ? m_PlayerID : FindPlayerID(sender);
    // Called last, when the views have their ids, owners and groups, so that scripts reacting to
    // it can already use them.
    m_Factory->CallOnNetworkInstantiate(info);
    return true;
}

void NetworkManager::ReceiveInstantiate(NetRpcParameters& parameters)
{
    BitStream& in = *parameters.input;
    // Looks at the group ahead of the parsing, so that a call in a group closed for this sender
    // makes nothing. The stream is rewound afterwards for the full read.
    const uint32_t group = in.ReadU32();
    const PlayerTableEntry* entry = FindPlayerEntry(parameters.sender);
    if (!in.Ok() || entry == nullptr || group >= 32 || (entry->receiveGroups & (1u << group)) == 0)
    {
        NetworkLogInfo(0, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    in.SetReadOffset(0);
    // Only what could be made is relayed: an instantiate of an asset outside the map, or a
    // malformed one, goes no further.
    NetworkViewID firstView;
    if (!InstantiateFromStream(in, parameters.sender, parameters.hasTimestamp ? parameters.timestamp / 1000.0 : -1.0,
                               &firstView))
        return;
    // Rewound again so that the whole payload is relayed and buffered. On a client RelayRPC
    // returns at once, so only a server passes it on.
    in.SetReadOffset(0);
    RelayRPC("__RPCNetworkInstantiate", kRPCAll | kRPCBuffered, firstView, group, parameters.timestamp, parameters.sender,
             in);
}

// Removes an object here and on the other peers. Without a connection it is only removed here.
void NetworkManager::Destroy(NetworkViewState& view)
{
    BitStream payload;
    NetworkViewID::Write(view.viewID, payload);
    // The group, and the view id further down, are copied because the view may no longer exist
    // once the factory has destroyed its object.
    const uint32_t group = view.group;
    if (m_PeerType == kServer)
        SendRPCToPlayers("__RPCNetworkDestroy", payload, kHigh, NetSystemAddress::Unassigned(), nullptr, group);
    else if (m_PeerType == kClient)
        m_Peer.Rpc("__RPCNetworkDestroy", &payload, kHigh, kNetReliableOrdered, 0, m_ServerAddress, false, nullptr);
    const NetworkViewID viewID = view.viewID;
    // Unregistered first, so that the lists hold no pointer to the view while it is being
    // destroyed.
    UnregisterView(&view);
    if (m_Factory != nullptr)
        m_Factory->Destroy(view);
    // Otherwise a player joining later would be sent the calls of a view that is gone, including
    // the instantiate that made it. When a client destroys something, the server does this in
    // ReceiveDestroy.
    if (m_PeerType == kServer)
        DropBufferedCallsOf(viewID);
}

void NetworkManager::DropBufferedCallsOf(const NetworkViewID& viewID)
{
    // RemoveRPCs takes an all-zero view id for any view, so letting an unassigned one through
    // would empty the whole buffer.
    if (viewID.IsUnassigned())
        return;
    RemoveRPCs(-1, viewID, ~0u);
}

// Destroys the views whose ids came from the player's batches, and returns how many destroy calls
// that took, which may be fewer than the views removed. Views whose ids were not allocated at run
// time are left alone.
int32_t NetworkManager::DestroyPlayerObjects(int32_t playerID)
{
    // Destroying a view destroys its game object with the views below it: look again each time.
    int32_t destroyed = 0;
    // The search starts over after each destroy, because the list may have changed at several
    // places. It ends because Destroy unregisters at least the view that was found.
    for (;;)
    {
        NetworkViewState* found = nullptr;
        for (NetworkViewState* view : m_AllViews)
            if (view->viewID.kind == NetworkViewID::kAllocated && !view->viewID.IsUnassigned() &&
                m_ViewIDAllocator.FindOwner(view->viewID) == playerID)
            {
                found = view;
                break;
            }
        if (found == nullptr)
            break;
        Destroy(*found);
        ++destroyed;
    }
    NET_LOG_INFO(0, "Destroyed %d objects of player %d", destroyed, playerID);
    return destroyed;
}

// Handles another peer's destroy. A view that is not here is reported, yet a server still relays
// the call and drops the view's buffered calls, since other players may have the object.
void NetworkManager::ReceiveDestroy(NetRpcParameters& parameters)
{
    BitStream& in = *parameters.input;
    NetworkViewID viewID;
    if (!NetworkViewID::Read(viewID, in) || FindPlayerEntry(parameters.sender) == nullptr)
    {
        NetworkLogError(0, "Network.Destroy from %s is malformed. Call was ignored.", parameters.sender.ToString().c_str());
        return;
    }
    NET_LOG_FULL(0, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // Stands in for the group when the view is not found, so the call is then relayed to the
    // players open for group 0.
    uint32_t group = 0;
    NetworkViewState* view = FindView(viewID);
    if (view != nullptr)
    {
        group = view->group;
        UnregisterView(view);
        if (m_Factory != nullptr)
            m_Factory->Destroy(*view);
    }
    else
    {
        NetworkLogError(0, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                        viewID.ToString().c_str());
    }
    if (m_PeerType == kServer)
    {
        // Rewound so that the relayed payload holds the view id again. The sender is left out, as
        // it destroyed its own object before sending.
        in.SetReadOffset(0);
        SendRPCToPlayers("__RPCNetworkDestroy", in, kHigh, parameters.sender, nullptr, group);
        DropBufferedCallsOf(viewID);
    }
}
