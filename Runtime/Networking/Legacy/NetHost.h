#pragma once
// The network layer's host record: pooled packet buffers shared by reference count, the
// send entries, and the single-producer single-consumer queues between the main thread and the
// network thread. The peer adapter (NetPeer.h) runs one host per peer.
//
// Packets: whoever drops the last reference hands the buffer back to where it came from, exactly
// once (owner kind 0: the host's shared packet pool; 1: the buffer allocator, for packets larger
// than a pool block). Reference counts change only with atomic, fully ordered decrements.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Networking/Legacy/BitStream.h"

struct NetPacket
{
    std::atomic<int32_t> refCount{1};
    int32_t ownerKind = 0;  // 0 the shared pool, 1 the buffer allocator
    uint32_t length = 0;    // bytes of data
    uint32_t capacity = 0;
    NetSystemAddress sender;
    NetGuid guid;
    uint8_t* data = nullptr;
    NetPacket* nextFree = nullptr;  // the pool's list of handed-back packets
};

// Queue of pointers, one producer thread and one consumer thread, over a chain of nodes whose
// first node always exists (the dummy the consumer stands on).
class NetNodeQueue
{
public:
    NetNodeQueue();
    ~NetNodeQueue();
    NetNodeQueue(const NetNodeQueue&) = delete;
    NetNodeQueue& operator=(const NetNodeQueue&) = delete;
    void Push(void* item);
    // The next item, or null when the queue is empty.
    void* Pop();
    bool Empty() const;

private:
    struct Node;
    // Frees the first node and each node after it (the chain's end), items not touched.
    void FreeChain();
    Node* m_Head;  // consumer side: the dummy
    Node* m_Tail;  // producer side
};

// A packet pool of a host: fixed-size blocks kept for reuse, larger packets from the buffer
// allocator. One thread allocates from a pool (the main thread the sends, the network thread the
// received packets); any thread hands back, onto a lock-free list the allocating thread takes
// whole when its own list is empty. Counts what is handed back, for the teardown's checks.
class NetPacketPool
{
public:
    static constexpr uint32_t kBlockBytes = 1500;
    NetPacketPool() = default;
    ~NetPacketPool();
    NetPacketPool(const NetPacketPool&) = delete;
    NetPacketPool& operator=(const NetPacketPool&) = delete;

    // A packet with one reference and room for the bytes (the pool's allocating thread only).
    NetPacket* Allocate(uint32_t bytes);
    // Drops one reference; the thread whose decrement reaches 0 hands the packet back.
    void Release(NetPacket* packet);
    void AddRef(NetPacket* packet) { packet->refCount.fetch_add(1, std::memory_order_seq_cst); }

    int32_t Outstanding() const { return m_Outstanding.load(); }
    int32_t PoolHandBacks() const { return m_PoolHandBacks.load(); }
    int32_t AllocatorHandBacks() const { return m_AllocatorHandBacks.load(); }

private:
    void HandBack(NetPacket* packet);
    NetPacket* m_Free = nullptr;                   // the allocating thread's own list
    std::atomic<NetPacket*> m_Returned{nullptr};   // handed back, not yet taken
    std::atomic<int32_t> m_Outstanding{0};
    std::atomic<int32_t> m_PoolHandBacks{0};
    std::atomic<int32_t> m_AllocatorHandBacks{0};
};

// A send or a command for the network thread. A command (marker 255, value = its code) owns no
// packet.
struct NetSendEntry
{
    enum : uint8_t { kMarkerCommand = 255 };
    uint16_t value = 0;
    uint8_t marker = 0;
    uint8_t channel = 0;
    uint8_t reliability = 0;
    bool broadcast = false;
    int32_t ownerKind = 0;  // 0 recycled through the free-entry queue, 1 the entry allocator
    NetPacket* packet = nullptr;
    NetSystemAddress target;
    uint32_t argument = 0;
};

class NetHost
{
public:
    static constexpr int kChannelSlots = 32;
    NetHost();
    // Drains the pending sends, releases the channel packets and the queued received packets.
    ~NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    // Sends are allocated on the main thread, received packets and events on the network thread.
    NetPacketPool& SendPackets() { return m_SendPackets; }
    NetPacketPool& ReceivedPackets() { return m_ReceivedPackets; }

    // Main thread: an entry to fill and queue (from the free-entry queue when one is there).
    NetSendEntry* TakeEntry();
    void QueueEntry(NetSendEntry* entry) { m_PendingSends.Push(entry); }
    // Network thread: the next queued entry, and giving one back once done.
    NetSendEntry* PopEntry() { return static_cast<NetSendEntry*>(m_PendingSends.Pop()); }
    bool HasPendingEntries() const { return !m_PendingSends.Empty(); }
    void RecycleEntry(NetSendEntry* entry);

    // Network thread -> main thread: received packets and connection events.
    void QueueReceived(NetPacket* packet) { m_Received.Push(packet); }
    NetPacket* PopReceived() { return static_cast<NetPacket*>(m_Received.Pop()); }

    // The packet a channel is sending (the network thread holds one reference in the slot while
    // a broadcast fans out); Hold takes a reference of its own.
    void HoldOnChannel(int channel, NetPacket* packet);
    void ReleaseChannel(int channel);

    // Hands back every pending entry and its packet's reference.
    void DrainPendingSends();
    // Releases every channel slot's reference and clears the slots.
    void ReleaseChannelPackets();

    int32_t EntriesOut() const { return m_EntriesOut.load(); }
    int32_t AllocatorEntryReturns() const { return m_AllocatorEntryReturns.load(); }

private:
    void ReleaseEntry(NetSendEntry* entry);
    NetPacketPool m_SendPackets;
    NetPacketPool m_ReceivedPackets;
    NetNodeQueue m_PendingSends;
    NetNodeQueue m_FreeEntries;
    NetNodeQueue m_Received;
    NetSendEntry* m_CurrentEntry = nullptr;
    NetPacket* m_Channels[kChannelSlots] = {};
    uint8_t m_ChannelsInUse = 0;
    std::atomic<int32_t> m_EntriesOut{0};
    std::atomic<int32_t> m_AllocatorEntryReturns{0};
};
