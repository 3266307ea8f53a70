/*
 * Runs an ENet host on a thread of its own and gives the main thread a packet interface to it.
 * Main-thread calls fill an entry, queue it and wake the network thread, which turns it into ENet
 * calls; messages and connection events travel back as packets that Receive hands out. A
 * connection carries data only after a hello and welcome exchange on channel 0, which also passes
 * the password, guids and clocks. The mutex guards the connection list, which the network thread
 * changes and the main thread reads. Shutdown joins the thread before it frees what the thread
 * uses.
 */
#include "Runtime/Networking/Legacy/NetPeer.h"

#include <enet/enet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Networking/Legacy/NetClock.h"

namespace
{
// Handshake messages on ENet channel 0.
enum : uint8_t
{
    kHello = 0xF0,     // [F0][u64 guid][u32 clock][u16 password bytes][password]
    kWelcome = 0xF1,   // [F1][u64 guid][u32 clock]
    kRefused = 0xF2,   // [F2][u8 identifier]
};
// Values start at 1, because NetHost::ReleaseEntry takes an entry for a command only when its
// value is not 0.
enum : uint16_t
{
    kCommandConnect = 1,
    kCommandClose = 2,
    kCommandPunch = 3,
};
constexpr int kPunchDatagrams = 3;
// ENet's disconnect data: a notice the other side sent (19); anything else is a lost link (20).
constexpr uint32_t kDisconnectNotice = 1;
// One more than the ordering channels: channel 0 carries the handshake, and ordering channel n
// travels on ENet channel n + 1.
constexpr uint32_t kEnetChannels = NetPeer::kOrderingChannels + 1;

std::once_flag s_EnetInit;
bool s_EnetReady = false;

NetSystemAddress FromEnet(const ENetAddress& address) { return NetSystemAddress{address.host, address.port}; }

// The loop runs to the longer length without leaving early, so its time does not tell where the
// first difference is. Missing bytes count as 0, and the size difference in diff keeps that from
// matching: two bytes against the same two plus a zero byte start with 2 ^ 3 = 1.
bool ConstantTimeEqual(const std::string& a, const std::string& b)
{
    uint32_t diff = static_cast<uint32_t>(a.size() ^ b.size());
    const size_t n = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t x = i < a.size() ? static_cast<uint8_t>(a[i]) : 0;
        const uint8_t y = i < b.size() ? static_cast<uint8_t>(b[i]) : 0;
        diff |= static_cast<uint32_t>(x ^ y);
    }
    return diff == 0;
}
}  // namespace

struct NetPeer::Impl
{
    // An outgoing connection starts in kConnecting, an incoming one in kHandshaking; hello and
    // welcome take both to kConnected. kClosing marks a refusal or a requested close, for which
    // OnDisconnect raises no event.
    enum State { kConnecting, kHandshaking, kConnected, kClosing };
    struct Connection
    {
        ENetPeer* peer = nullptr;
        NetSystemAddress address;
        NetGuid guid;
        State state = kConnecting;
        bool outgoing = false;
        int32_t clockOffset = 0;  // local clock minus the remote one
        uint32_t rtt = 0;
    };

    NetPeer* owner = nullptr;
    NetHost* host = nullptr;
    ENetHost* enet = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
    uint32_t shutdownBlockMs = 0;
    std::atomic<int32_t> queuedReceived{0};
    std::atomic<bool> sleeping{false};
    uint32_t lastRttUpdate = 0;
    uint32_t connectionTimeoutMs = 0;  // 0: ENet's own
    int wake = -1;  // eventfd the main thread writes when it queued an entry

    mutable std::mutex mutex;  // guards connections, passwords
    std::vector<Connection> connections;
    std::map<uint64_t, std::string> outgoingPasswords;  // by address key
    std::string incomingPassword;

    // The port fills the low 16 bits, so no two address and port pairs share a key: 0x0100007F
    // with port 0x1E61 gives 0x0100007F1E61.
    static uint64_t Key(const NetSystemAddress& a) { return (uint64_t(a.binaryAddress) << 16) | a.port; }

    Connection* Find(ENetPeer* peer)
    {
        for (Connection& c : connections)
            if (c.peer == peer)
                return &c;
        return nullptr;
    }
    const Connection* Find(const NetSystemAddress& address) const
    {
        for (const Connection& c : connections)
            if (c.address == address)
                return &c;
        return nullptr;
    }

    // Queues a connection event as a one-byte packet, so the main thread gets events and messages
    // in one order. Takes no lock, so RunCommand can call it with the mutex held. Network thread
    // only, as the one that allocates from this pool.
    void Deliver(uint8_t identifier, const NetSystemAddress& sender, const NetGuid& guid)
    {
        NetPacket* packet = host->ReceivedPackets().Allocate(1);
        packet->data[0] = identifier;
        packet->sender = sender;
        packet->guid = guid;
        // Counted before it is queued: the main thread could otherwise pop it and subtract first,
        // taking the count below 0.
        queuedReceived.fetch_add(1);
        host->QueueReceived(packet);
    }

    void DeliverTwo(uint8_t identifier, uint8_t second, const NetSystemAddress& sender)
    {
        NetPacket* packet = host->ReceivedPackets().Allocate(2);
        packet->data[0] = identifier;
        packet->data[1] = second;
        packet->sender = sender;
        packet->guid = NetGuid{};
        queuedReceived.fetch_add(1);
        host->QueueReceived(packet);
    }

    void SendRaw(ENetPeer* peer, const BitStream& stream)
    {
        // ENet takes over the packet only when enet_peer_send succeeds, so a failed send has to
        // destroy it here.
        ENetPacket* packet = enet_packet_create(stream.GetData(), stream.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(peer, 0, packet) != 0)
            enet_packet_destroy(packet);
    }

    void Run()
    {
        uint32_t lastBusy = GetNetworkTimeMs();
        while (!stop.load())
        {
            const bool sent = RunCommands();
            ENetEvent event;
            // At most 256 events a pass, so that steady traffic does not hold up the queued sends.
            int budget = 256;
            // Received packets wait in ENet while the main thread is behind.
            const bool room = queuedReceived.load() < kMaxQueuedReceived;
            if (enet_host_service(enet, &event, 0) > 0)
            {
                do
                {
                    Handle(event);
                } while (--budget > 0 && queuedReceived.load() < kMaxQueuedReceived &&
                         enet_host_check_events(enet, &event) > 0);
                lastBusy = GetNetworkTimeMs();
            }
            else if (sent)
            {
                lastBusy = GetNetworkTimeMs();
                std::this_thread::yield();
            }
            else if (room && GetNetworkTimeMs() - lastBusy < kBusyWindowMs)
            {
                // Traffic moves in bursts (a window of reliable packets, then their
                // acknowledgements and the answers): right after one the thread keeps polling
                // instead of sleeping, so that what comes next does not wait for its wake-up.
                std::this_thread::yield();
            }
            else
            {
                Sleep(room);
            }
            UpdateRtts();
        }
        // Entries queued before the stop was seen are still run and flushed ahead of the
        // disconnect notices.
        RunCommands();
        Close();
    }

    // Until the socket has something (when there is room for it), the main thread queued an entry
    // (it writes the wake-up descriptor), or a few milliseconds passed for ENet's own timers.
    void Sleep(bool watchSocket)
    {
        // The flag goes up before the queue is checked, so an entry queued after the check finds
        // it up and Wake writes the descriptor. In the other order such an entry could go
        // unnoticed until the poll times out.
        sleeping.store(true);
        if (host->HasPendingEntries())
        {
            sleeping.store(false);
            return;
        }
        pollfd fds[2] = {{wake, POLLIN, 0}, {enet->socket, POLLIN, 0}};
        // Without room the socket is left out, since its unread data would end the poll at once.
        poll(fds, watchSocket ? 2 : 1, 5);
        sleeping.store(false);
        if (fds[0].revents & POLLIN)
        {
            uint64_t count;
            [[maybe_unused]] const ssize_t r = read(wake, &count, sizeof count);
        }
    }

    void Wake()
    {
        // The exchange lets one write through per sleep: while the thread is busy or already
        // woken, a queued entry costs no system call.
        if (sleeping.exchange(false))
        {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t r = write(wake, &one, sizeof one);
        }
    }

    // Copies ENet's round-trip times into the records at most every 100 ms, so that GetAveragePing
    // reads them under the lock and not from an ENetPeer the network thread is using. The unsigned
    // difference stays right when the clock wraps: 50 - 4294967246 is 100.
    void UpdateRtts()
    {
        const uint32_t now = GetNetworkTimeMs();
        if (now - lastRttUpdate < 100)
            return;
        lastRttUpdate = now;
        std::lock_guard<std::mutex> lock(mutex);
        for (Connection& c : connections)
            c.rtt = c.peer->roundTripTime;
    }

    // Runs every queued entry under one hold of the connection lock.
    // True when it ran an entry.
    bool RunCommands()
    {
        // Held over the whole batch, so nothing called from RunCommand or RunSend may lock this
        // mutex again; std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex);
        bool ran = false;
        while (NetSendEntry* entry = host->PopEntry())
        {
            ran = true;
            if (entry->marker == NetSendEntry::kMarkerCommand)
                RunCommand(*entry);
            else
                RunSend(*entry);
            // Drops the reference the entry has carried since Send; for a command the packet is
            // null and Release does nothing. Has to come before RecycleEntry, which clears the
            // pointer.
            host->SendPackets().Release(entry->packet);
            host->RecycleEntry(entry);
        }
        enet_host_flush(enet);
        return ran;
    }

    // Called with the connection lock held.
    void RunCommand(const NetSendEntry& entry)
    {
        if (entry.value == kCommandConnect)
        {
            ENetAddress address{entry.target.binaryAddress, entry.target.port};
            ENetPeer* peer = enet_host_connect(enet, &address, kEnetChannels, 0);
            if (peer == nullptr)
            {
                Deliver(kIdConnectionAttemptFailed, entry.target, NetGuid{});
                return;
            }
            // The attempts and their interval bound how long the attempt may take.
            enet_peer_timeout(peer, 0, entry.argument, entry.argument);
            Connection c;
            c.peer = peer;
            c.address = entry.target;
            c.outgoing = true;
            connections.push_back(c);
        }
        else if (entry.value == kCommandPunch)
        {
            // The datagrams leave through the host's own socket, so that a NAT opens the mapping
            // the ENet traffic will use. Success means that all three were handed to the socket,
            // not that anything arrived.
            const ENetAddress address{entry.target.binaryAddress, entry.target.port};
            const uint8_t punch = kIdNatPunch;
            const ENetBuffer buffer{const_cast<uint8_t*>(&punch), 1};
            bool sent = true;
            // The call stands before && sent, so the remaining datagrams still go out after one
            // has failed.
            for (int i = 0; i < kPunchDatagrams; ++i)
                sent = enet_socket_send(enet->socket, &address, &buffer, 1) == 1 && sent;
            const bool initiated = entry.argument != 0;
            if (sent)
                DeliverTwo(kIdNatPunchthroughSucceeded, initiated ? 1 : 0, entry.target);
            else
                DeliverTwo(kIdNatPunchthroughFailed, initiated ? 0x80 : 0, entry.target);
        }
        else if (entry.value == kCommandClose)
        {
            for (size_t i = 0; i < connections.size(); ++i)
            {
                if (connections[i].address != entry.target)
                    continue;
                // With a notice, the record stays until ENet reports the disconnect, after the
                // queued packets are out. Meanwhile kClosing keeps RunSend and OnReceive from
                // passing data for it.
                if (entry.argument != 0)
                {
                    enet_peer_disconnect_later(connections[i].peer, kDisconnectNotice);
                    connections[i].state = kClosing;
                }
                else
                {
                    // enet_peer_reset tells the other side nothing and raises no event, so
                    // OnDisconnect will not remove the record and it has to go here. The break
                    // then leaves the loop before the shifted index is used.
                    enet_peer_reset(connections[i].peer);
                    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            }
        }
    }

    // Called with the connection lock held.
    void RunSend(const NetSendEntry& entry)
    {
        // From kNetReliable up packets are resent until acknowledged and kept in order;
        // kNetUnreliable ones may overtake each other; flags of 0 mean unreliable but sequenced,
        // so a late packet is dropped.
        const uint32_t flags = entry.reliability >= kNetReliable ? uint32_t(ENET_PACKET_FLAG_RELIABLE)
                               : entry.reliability == kNetUnreliable ? uint32_t(ENET_PACKET_FLAG_UNSEQUENCED) : 0u;
        const uint8_t channel = static_cast<uint8_t>(1 + entry.channel);
        host->HoldOnChannel(entry.channel, entry.packet);
        for (Connection& c : connections)
        {
            if (c.state != kConnected)
                continue;
            // For a broadcast the target is the address left out: with A, B and C connected and
            // target B, it goes to A and C. Otherwise only B gets it.
            const bool match = c.address == entry.target;
            if (entry.broadcast ? match : !match)
                continue;
            // With these flags enet_packet_create copies the data, so each peer gets a packet of
            // its own and the pooled buffer can be released after the loop.
            ENetPacket* packet = enet_packet_create(entry.packet->data, entry.packet->length, flags);
            if (enet_peer_send(c.peer, channel, packet) != 0)
                enet_packet_destroy(packet);
        }
        host->ReleaseChannel(entry.channel);
    }

    void Handle(ENetEvent& event)
    {
        switch (event.type)
        {
        case ENET_EVENT_TYPE_CONNECT: OnConnect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: OnDisconnect(event.peer, event.data); break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(event.peer, event.channelID, event.packet);
            enet_packet_destroy(event.packet);
            break;
        default: break;
        }
    }

    // ENet raises the same event for both directions. A peer without a record is incoming and is
    // left to send its hello; one that RunCommand recorded is outgoing and gets our hello now,
    // with the password stored for its address.
    void OnConnect(ENetPeer* peer)
    {
        std::unique_lock<std::mutex> lock(mutex);
        Connection* c = Find(peer);
        if (c == nullptr)
        {
            Connection incoming;
            incoming.peer = peer;
            incoming.address = FromEnet(peer->address);
            incoming.state = kHandshaking;
            connections.push_back(incoming);
            // Silent peers are dropped by ENet's own time-out.
            return;
        }
        c->state = kHandshaking;
        BitStream hello;
        hello.WriteU8(kHello);
        hello.WriteU64(owner->m_Guid.value);
        hello.WriteU32(GetNetworkTimeMs());
        const auto password = outgoingPasswords.find(Key(c->address));
        const std::string text = password != outgoingPasswords.end() ? password->second : std::string();
        hello.WriteU16(static_cast<uint16_t>(text.size()));
        hello.WriteBytes(text.data(), text.size());
        lock.unlock();
        SendRaw(peer, hello);
    }

    void OnDisconnect(ENetPeer* peer, uint32_t data)
    {
        std::unique_lock<std::mutex> lock(mutex);
        Connection* c = Find(peer);
        if (c == nullptr)
            return;
        // Copied before the erase, which leaves c pointing at another record or past the end.
        const Connection gone = *c;
        connections.erase(connections.begin() + (c - connections.data()));
        lock.unlock();
        // An established connection ends as a notice or as a lost link, and an outgoing attempt
        // that did not get that far as a failed one. An incoming peer that never finished the
        // handshake raises nothing.
        if (gone.state == kConnected)
            Deliver(data == kDisconnectNotice ? kIdDisconnectionNotification : kIdConnectionLost, gone.address, gone.guid);
        else if (gone.outgoing && gone.state != kClosing)
            Deliver(kIdConnectionAttemptFailed, gone.address, gone.guid);
    }

    // Channel 0 takes a hello only on the accepting side and a welcome or refusal only on the
    // connecting side, each while the handshake is open, so a repeated one is ignored. The other
    // channels pass data on as a copy, and only once the connection is established.
    void OnReceive(ENetPeer* peer, uint8_t channel, ENetPacket* packet)
    {
        std::unique_lock<std::mutex> lock(mutex);
        Connection* c = Find(peer);
        if (c == nullptr || packet->dataLength == 0)
            return;
        if (channel == 0)
        {
            BitStream in(packet->data, packet->dataLength);
            const uint8_t kind = in.ReadU8();
            if (kind == kHello && !c->outgoing && c->state == kHandshaking)
                OnHello(*c, in, lock);
            else if (kind == kWelcome && c->outgoing && c->state == kHandshaking)
                OnWelcome(*c, in, lock);
            else if (kind == kRefused && c->outgoing && c->state == kHandshaking)
            {
                const uint8_t code = in.ReadU8();
                const NetSystemAddress address = c->address;
                c->state = kClosing;
                enet_peer_disconnect_later(peer, 0);
                lock.unlock();
                // The code comes from the other side, so only the listed refusal identifiers are
                // passed on; anything else becomes a plain failed attempt.
                if (in.Ok() && (code == kIdInvalidPassword || code == kIdNoFreeIncomingConnections ||
                                code == kIdConnectionBanned || code == kIdAlreadyConnected))
                    Deliver(code, address, NetGuid{});
                else
                    Deliver(kIdConnectionAttemptFailed, address, NetGuid{});
            }
            return;
        }
        if (c->state != kConnected || channel > NetPeer::kOrderingChannels)
            return;
        const NetSystemAddress sender = c->address;
        const NetGuid guid = c->guid;
        const int32_t offset = c->clockOffset;
        lock.unlock();
        NetPacket* out = host->ReceivedPackets().Allocate(static_cast<uint32_t>(packet->dataLength));
        std::memcpy(out->data, packet->data, packet->dataLength);
        out->sender = sender;
        out->guid = guid;
        // A time stamp arrives in the sender's clock: move it into ours. It stands first, after a
        // relay header ([134] or [135] and an address) or after a proxied client's state prefix.
        uint32_t at = 0;
        // The relay header is one byte and a 6-byte address, so the stamp's identifier stands at 7
        // and the message needs 7 + 9 = 16 bytes to hold it. After 133 it stands at 1 and needs
        // 10.
        if (out->length >= 8 && (out->data[0] == 134 || out->data[0] == 135))
            at = 7;
        else if (out->length >= 2 && out->data[0] == 133)
            at = 1;
        if (out->length >= at + 9 && out->data[at] == kIdTimestamp)
        {
            BitStream stamp(out->data + at + 1, 8);
            const uint64_t remote = stamp.ReadU64();
            // The offset is sign-extended to 64 bits, so a negative one subtracts by wrapping:
            // remote 1000 with offset -300 gives 700. The loop below writes the result back high
            // byte first.
            const uint64_t local = remote + static_cast<uint64_t>(static_cast<int64_t>(offset));
            for (int i = 0; i < 8; ++i)
                out->data[at + 1 + i] = static_cast<uint8_t>(local >> (56 - 8 * i));
        }
        queuedReceived.fetch_add(1);
        host->QueueReceived(out);
    }

    // Answers a hello with a welcome or a refusal. It is entered with the lock held and gives it
    // up before sending; c is not to be used after that, which is why the peer and the address are
    // copied first.
    void OnHello(Connection& c, BitStream& in, std::unique_lock<std::mutex>& lock)
    {
        const NetGuid guid = in.ReadGuid();
        const uint32_t clock = in.ReadU32();
        const uint16_t bytes = in.ReadU16();
        std::string password;
        // The length is checked against the limit and the bytes left before the string is sized. A
        // bad length is marked as a failed read, so the one test below covers it together with a
        // cut-off message.
        if (in.Ok() && bytes <= NetPeer::kMaxPasswordBytes && in.BitsLeft() / 8 >= bytes)
        {
            password.resize(bytes);
            in.ReadBytes(password.data(), bytes);
        }
        else
        {
            in.Fail();
        }
        uint8_t refusal = 0;
        if (!in.Ok())
            refusal = kIdConnectionAttemptFailed;
        else if (!ConstantTimeEqual(password, incomingPassword))
            refusal = kIdInvalidPassword;
        else
        {
            int32_t established = 0;
            for (const Connection& other : connections)
                established += other.state == kConnected ? 1 : 0;
            // This connection is still in kHandshaking and not counted: with a limit of 4, the
            // fourth peer finds 3 established and gets in, the fifth finds 4 and is refused.
            if (established >= owner->m_MaxConnections)
                refusal = kIdNoFreeIncomingConnections;
        }
        ENetPeer* peer = c.peer;
        BitStream reply;
        if (refusal != 0)
        {
            reply.WriteU8(kRefused);
            reply.WriteU8(refusal);
            c.state = kClosing;
            lock.unlock();
            SendRaw(peer, reply);
            // Lets the queued refusal go out first; enet_peer_disconnect would drop it.
            enet_peer_disconnect_later(peer, 0);
            return;
        }
        c.guid = guid;
        // Taken modulo 2^32, so clocks on either side of a wrap still work: local 100 and remote
        // 4294967290 give 106. The time the hello was under way is part of the offset.
        c.clockOffset = static_cast<int32_t>(GetNetworkTimeMs() - clock);
        c.state = kConnected;
        enet_peer_timeout(c.peer, 0, connectionTimeoutMs, connectionTimeoutMs);
        const NetSystemAddress address = c.address;
        reply.WriteU8(kWelcome);
        reply.WriteU64(owner->m_Guid.value);
        reply.WriteU32(GetNetworkTimeMs());
        lock.unlock();
        SendRaw(peer, reply);
        Deliver(kIdNewIncomingConnection, address, guid);
    }

    void OnWelcome(Connection& c, BitStream& in, std::unique_lock<std::mutex>& lock)
    {
        const NetGuid guid = in.ReadGuid();
        const uint32_t clock = in.ReadU32();
        if (!in.Ok())
            return;
        c.guid = guid;
        c.clockOffset = static_cast<int32_t>(GetNetworkTimeMs() - clock);
        c.state = kConnected;
        // Back to the connection time-out (ENet's usual ones by default) once connected.
        enet_peer_timeout(c.peer, 0, connectionTimeoutMs, connectionTimeoutMs);
        const NetSystemAddress address = c.address;
        lock.unlock();
        Deliver(kIdConnectionRequestAccepted, address, guid);
    }

    // The thread's end: notices to every connection, up to the block time to send them.
    void Close()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (Connection& c : connections)
                enet_peer_disconnect(c.peer, kDisconnectNotice);
        }
        enet_host_flush(enet);
        const uint32_t start = GetNetworkTimeMs();
        // A block time of 0 skips the loop: the notices have been flushed once, and nothing waits
        // for the answers.
        while (GetNetworkTimeMs() - start < shutdownBlockMs)
        {
            ENetEvent event;
            event.type = ENET_EVENT_TYPE_NONE;
            int left;
            {
                std::lock_guard<std::mutex> lock(mutex);
                left = static_cast<int>(connections.size());
            }
            if (left == 0)
                break;
            if (enet_host_service(enet, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (Connection* c = Find(event.peer))
                    connections.erase(connections.begin() + (c - connections.data()));
            }
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                // Messages arriving now are not passed on, but ENet still leaves their packets to
                // the caller to destroy.
                enet_packet_destroy(event.packet);
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        connections.clear();
    }
};

NetPeer::NetPeer() : m_Impl(new Impl) { m_Impl->owner = this; }

NetPeer::~NetPeer()
{
    // The thread uses the wake descriptor, so it has to be joined before the descriptor is closed.
    Shutdown(0);
    if (m_Impl->wake != -1)
        close(m_Impl->wake);
}

bool NetPeer::Startup(uint16_t maxConnections, uint16_t port)
{
    if (m_Host != nullptr)
        return false;
    std::call_once(s_EnetInit, [] { s_EnetReady = enet_initialize() == 0; });
    if (!s_EnetReady)
        return false;
    ENetAddress address{ENET_HOST_ANY, port};
    // One slot over the limit, so that a peer past it is answered with a refusal.
    ENetHost* enet = enet_host_create(&address, static_cast<size_t>(maxConnections) + 1, kEnetChannels, 0, 0);
    if (enet == nullptr)
        return false;
    m_Guid.value = (uint64_t(NetworkRandom()) << 32) | NetworkRandom();
    m_MaxConnections = maxConnections;
    if (m_Impl->wake == -1)
        m_Impl->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_Impl->wake == -1)
    {
        enet_host_destroy(enet);
        return false;
    }
    m_Host = new NetHost;
    m_Impl->host = m_Host;
    m_Impl->enet = enet;
    // Has to go back to false after an earlier Shutdown, or Run would leave its loop at once. The
    // thread starts last, when all it reads is set.
    m_Impl->stop = false;
    m_Impl->queuedReceived = 0;
    m_Impl->thread = std::thread([impl = m_Impl.get()] { impl->Run(); });
    return true;
}

void NetPeer::Shutdown(uint32_t blockMs)
{
    if (m_Host == nullptr)
        return;
    m_Impl->shutdownBlockMs = blockMs;
    m_Impl->stop = true;
    // Raising the flag by hand makes Wake write the descriptor whether or not the thread is
    // asleep, so one just about to poll is woken too. stop is set first, so the woken thread sees
    // it.
    m_Impl->sleeping = true;
    m_Impl->Wake();
    m_Impl->thread.join();
    // Only after the join, since the thread uses the ENet host and the NetHost up to its last
    // step. Deleting the NetHost then releases the entries and packets still queued.
    enet_host_destroy(m_Impl->enet);
    m_Impl->enet = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->outgoingPasswords.clear();
    }
    delete m_Host;
    m_Host = nullptr;
    m_Impl->host = nullptr;
}

// True means that the attempt was queued; how it ends comes later as a packet from Receive.
bool NetPeer::Connect(const char* host, uint16_t port, const char* password, size_t passwordBytes, int attempts,
                      int intervalMs)
{
    if (m_Host == nullptr || host == nullptr || passwordBytes > kMaxPasswordBytes)
        return false;
    NetSystemAddress target;
    if (!target.FromString(host, port))
    {
        // IPv4 only, which the cast to sockaddr_in relies on. The lookup can block on DNS, so it
        // runs before the lock is taken and does not hold up the network thread.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
            return false;
        target.binaryAddress = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
        target.port = port;
        freeaddrinfo(found);
    }
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        if (m_Impl->Find(target) != nullptr)
            return false;
        // Stored before the entry is queued, because OnConnect looks the password up as soon as
        // the link is made.
        m_Impl->outgoingPasswords[Impl::Key(target)] =
            std::string(password != nullptr ? password : "", password != nullptr ? passwordBytes : 0);
    }
    NetSendEntry* entry = m_Host->TakeEntry();
    entry->marker = NetSendEntry::kMarkerCommand;
    entry->value = kCommandConnect;
    entry->target = target;
    // Multiplied in 64 bits with both factors raised to at least 1: 12 attempts at 500 ms give
    // 6000 ms, and 0 attempts count as one.
    const int64_t total = int64_t(attempts < 1 ? 1 : attempts) * (intervalMs < 1 ? 1 : intervalMs);
    entry->argument = static_cast<uint32_t>(total);
    m_Host->QueueEntry(entry);
    m_Impl->Wake();
    return true;
}

bool NetPeer::Send(const BitStream& stream, int32_t priority, int32_t reliability, int32_t channel,
                   const NetSystemAddress& target, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, target, broadcast);
}

bool NetPeer::Send(const uint8_t* data, size_t bytes, int32_t, int32_t reliability, int32_t channel,
                   const NetSystemAddress& target, bool broadcast)
{
    if (m_Host == nullptr || bytes == 0 || bytes > 0x7FFFFFFF || channel < 0 || channel >= kOrderingChannels)
        return false;
    // The network thread drops a send to an address it has no connection for; looking the
    // connection up here would take its lock for every send.
    if (!broadcast && target.IsUnassigned())
        return false;
    // The bytes are copied, so the caller may reuse its buffer on return. The packet's first
    // reference passes to the entry, and RunCommands drops it after the send.
    NetPacket* packet = m_Host->SendPackets().Allocate(static_cast<uint32_t>(bytes));
    std::memcpy(packet->data, data, bytes);
    NetSendEntry* entry = m_Host->TakeEntry();
    entry->packet = packet;
    entry->target = target;
    entry->channel = static_cast<uint8_t>(channel);
    entry->reliability = static_cast<uint8_t>(reliability);
    entry->broadcast = broadcast;
    m_Host->QueueEntry(entry);
    // With the wake deferred, several sends share the one wake-up made by Flush. Until then an
    // entry goes out only if the thread comes round by itself, as it does when its 5 ms poll ends.
    if (m_DeferredWake)
        m_SendWaiting = true;
    else
        m_Impl->Wake();
    return true;
}

void NetPeer::Flush()
{
    if (m_SendWaiting && m_Host != nullptr)
        m_Impl->Wake();
    m_SendWaiting = false;
}

NetPacket* NetPeer::Receive()
{
    if (m_Host == nullptr)
        return nullptr;
    NetPacket* packet = m_Host->PopReceived();
    if (packet != nullptr)
        m_Impl->queuedReceived.fetch_sub(1);
    return packet;
}

// Packets from Receive have to come back before Shutdown: without a host this does nothing, and
// the pool they belong to is gone.
void NetPeer::DeallocatePacket(NetPacket* packet)
{
    if (packet != nullptr && m_Host != nullptr)
        m_Host->ReceivedPackets().Release(packet);
}

void NetPeer::CloseConnection(const NetSystemAddress& target, bool sendNotification)
{
    if (m_Host == nullptr)
        return;
    NetSendEntry* entry = m_Host->TakeEntry();
    entry->marker = NetSendEntry::kMarkerCommand;
    entry->value = kCommandClose;
    entry->target = target;
    entry->argument = sendNotification ? 1 : 0;
    m_Host->QueueEntry(entry);
    m_Impl->Wake();
}

void NetPeer::PunchThrough(const NetSystemAddress& target, bool initiated)
{
    if (m_Host == nullptr)
        return;
    NetSendEntry* entry = m_Host->TakeEntry();
    entry->marker = NetSendEntry::kMarkerCommand;
    entry->value = kCommandPunch;
    entry->target = target;
    entry->argument = initiated ? 1 : 0;
    m_Host->QueueEntry(entry);
    m_Impl->Wake();
}

bool NetPeer::IsConnected(const NetSystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    const Impl::Connection* c = m_Impl->Find(target);
    return c != nullptr && c->state == Impl::kConnected;
}

int32_t NetPeer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    int32_t count = 0;
    for (const Impl::Connection& c : m_Impl->connections)
        count += c.state == Impl::kConnected ? 1 : 0;
    return count;
}

NetSystemAddress NetPeer::GetInternalID() const
{
    if (m_Impl->enet == nullptr)
        return NetSystemAddress::Unassigned();
    NetSystemAddress address = FromEnet(m_Impl->enet->address);
    // A host bound to all interfaces has no single address to report, so loopback stands in; htonl
    // gives the network byte order ENet uses.
    if (address.binaryAddress == ENET_HOST_ANY)
        address.binaryAddress = htonl(INADDR_LOOPBACK);
    return address;
}

NetGuid NetPeer::GetGuidOf(const NetSystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    const Impl::Connection* c = m_Impl->Find(target);
    return c != nullptr ? c->guid : NetGuid{};
}

int32_t NetPeer::GetAveragePing(const NetSystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    const Impl::Connection* c = m_Impl->Find(target);
    return c != nullptr && c->state == Impl::kConnected ? static_cast<int32_t>(c->rtt) : -1;
}

// Read when a handshake completes, so connections already established keep their time-out; 0
// selects ENet's defaults.
void NetPeer::SetConnectionTimeout(uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->connectionTimeoutMs = milliseconds;
}

void NetPeer::SetIncomingPassword(const char* password, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->incomingPassword.assign(password != nullptr ? password : "", password != nullptr ? bytes : 0);
}

std::string NetPeer::GetIncomingPassword() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->incomingPassword;
}

void NetPeer::RegisterAsRemoteProcedureCall(const char* name, NetRpcHandler handler)
{
    m_Rpcs[name] = std::move(handler);
}

// Writes [stamp identifier][u64 time] if there is a time stamp, then [RPC identifier][u8 name
// length][name][u32 argument bits][arguments]. The stamp stands first and is widened to 64 bits,
// because OnReceive corrects an 8-byte value there.
void NetPeer::WriteRpc(BitStream& out, const char* name, const BitStream* arguments, const uint32_t* timestamp)
{
    if (timestamp != nullptr)
    {
        out.WriteU8(kIdTimestamp);
        out.WriteU64(*timestamp);
    }
    const size_t length = std::strlen(name);
    VEXRA_ASSERT(length <= kMaxRpcNameBytes);
    out.Reserve(out.GetNumberOfBytesUsed() + 9 + 2 + length + 4 + (arguments != nullptr ? arguments->GetNumberOfBytesUsed() : 0));
    out.WriteU8(kIdRpc);
    out.WriteU8(static_cast<uint8_t>(length));
    out.WriteBytes(name, length);
    // Counted in bits, since the arguments need not fill their last byte: 10 bits take 2 bytes,
    // and ExecuteRpc takes just the 10.
    const uint32_t bits = arguments != nullptr ? static_cast<uint32_t>(arguments->GetNumberOfBitsUsed()) : 0;
    out.WriteU32(bits);
    if (arguments != nullptr)
        out.WriteWhole(*arguments);
}

bool NetPeer::Rpc(const char* name, const BitStream* arguments, int32_t priority, int32_t reliability,
                  int32_t channel, const NetSystemAddress& target, bool broadcast, const uint32_t* timestamp)
{
    BitStream out;
    WriteRpc(out, name, arguments, timestamp);
    return Send(out, priority, reliability, channel, target, broadcast);
}

bool NetPeer::RpcThroughProxy(const char* name, const BitStream* arguments, int32_t priority, int32_t reliability,
                              int32_t channel, const NetSystemAddress& proxy, const NetSystemAddress& destination,
                              const uint32_t* timestamp)
{
    BitStream out;
    // The message goes to the proxy, and the final destination travels in this header. It puts a
    // time stamp at index 7, where OnReceive looks for it.
    out.WriteU8(134);
    out.WriteAddress(destination);
    WriteRpc(out, name, arguments, timestamp);
    return Send(out, priority, reliability, channel, proxy, false);
}

// Reads back what WriteRpc wrote and calls the handler, so the data must start with the time stamp
// or the RPC identifier, not with a relay header. Returns what was wrong, or an empty string once
// the handler has run.
std::string NetPeer::ExecuteRpc(const uint8_t* data, size_t bytes, const NetSystemAddress& sender)
{
    BitStream in(data, bytes);
    NetRpcParameters parameters;
    uint8_t id = in.ReadU8();
    if (id == kIdTimestamp)
    {
        // The low 32 bits are enough: the sum made in OnReceive can carry past them when a clock
        // wraps, as 4294967290 + 106 does, and the low part is then 100.
        parameters.timestamp = static_cast<uint32_t>(in.ReadU64());
        parameters.hasTimestamp = true;
        id = in.ReadU8();
    }
    if (!in.Ok() || id != kIdRpc)
        return "RPC message without its identifier";
    const uint8_t nameLength = in.ReadU8();
    std::string name(nameLength, '\0');
    if (!in.Ok() || !in.ReadBytes(name.data(), nameLength))
        return "RPC message cut off in its name";
    const uint32_t bits = in.ReadU32();
    if (!in.Ok() || bits > in.BitsLeft())
        return "RPC message cut off in its arguments";
    const auto found = m_Rpcs.find(name);
    // An unknown name that starts with two underscores is reported as unknown and does not reach
    // the fallback handler.
    const bool builtIn = name.compare(0, 2, "__") == 0;
    if (found == m_Rpcs.end() && (builtIn || !m_FallbackRpc))
        return "Unknown RPC " + name;
    const NetRpcHandler& handler = found != m_Rpcs.end() ? found->second : m_FallbackRpc;
    // Copied into a stream of their own, so the handler starts at the first argument bit and the
    // stream ends with the last.
    BitStream arguments;
    arguments.WriteBitsFrom(in, bits);
    parameters.name = name;
    parameters.input = &arguments;
    parameters.sender = sender;
    parameters.peer = this;
    handler(parameters);
    return std::string();
}
