/*
 * Carries packets and send entries between the main thread and the network thread, and takes them
 * back for reuse. The main thread fills an entry and queues it; the network thread pops it, drops
 * its packet's reference and recycles the entry through a second queue running the other way.
 * Packets return to their pool by reference count, from whichever thread drops the last one. The
 * destructor works both ends of the queues itself, so the network thread must have ended before it
 * runs.
 */
#include "Runtime/Networking/Legacy/NetHost.h"

#include <cstdlib>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

struct NetNodeQueue::Node
{
    // The one field both threads use at the same time; a node's item is written before the store
    // that links the node and read after the load that finds it.
    std::atomic<Node*> next{nullptr};
    void* item = nullptr;
};

NetNodeQueue::NetNodeQueue() : m_Head(new Node), m_Tail(m_Head) {}

NetNodeQueue::~NetNodeQueue() { FreeChain(); }

void NetNodeQueue::FreeChain()
{
    Node* node = m_Head;
    while (node != nullptr)
    {
        Node* next = node->next.load(std::memory_order_relaxed);
        delete node;
        node = next;
    }
    m_Head = m_Tail = nullptr;
}

void NetNodeQueue::Push(void* item)
{
    Node* node = new Node;
    node->item = item;
    // From this store on the consumer may free the old tail, so afterwards only m_Tail is written,
    // not the old node.
    m_Tail->next.store(node, std::memory_order_release);
    m_Tail = node;
}

// With the dummy D linked to A, this returns A's item, frees D and leaves A as the new dummy. A
// null item would look like an empty queue.
void* NetNodeQueue::Pop()
{
    Node* next = m_Head->next.load(std::memory_order_acquire);
    if (next == nullptr)
        return nullptr;
    void* item = next->item;
    next->item = nullptr;
    delete m_Head;
    m_Head = next;
    return item;
}

bool NetNodeQueue::Empty() const { return m_Head->next.load(std::memory_order_acquire) == nullptr; }

NetPacketPool::~NetPacketPool()
{
    NetPacket* lists[2] = {m_Free, m_Returned.exchange(nullptr)};
    for (NetPacket* packet : lists)
        while (packet != nullptr)
        {
            NetPacket* next = packet->nextFree;
            VEXRA_FREE(MemLabel::Network, packet->data);
            delete packet;
            packet = next;
        }
}

NetPacket* NetPacketPool::Allocate(uint32_t bytes)
{
    NetPacket* packet = nullptr;
    if (bytes <= kBlockBytes)
    {
        // Taking the whole list with one exchange avoids the ABA problem that popping single
        // packets from a shared list would have.
        if (m_Free == nullptr)
            m_Free = m_Returned.exchange(nullptr, std::memory_order_acquire);
        if (m_Free != nullptr)
        {
            packet = m_Free;
            m_Free = packet->nextFree;
            packet->nextFree = nullptr;
        }
        else
        {
            packet = new NetPacket;
            packet->data = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::Network, kBlockBytes));
            packet->capacity = kBlockBytes;
        }
        packet->ownerKind = 0;
    }
    else
    {
        packet = new NetPacket;
        packet->data = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::Network, bytes));
        packet->capacity = bytes;
        packet->ownerKind = 1;
    }
    // A reused packet comes back with its count at 0, so it is set anew.
    packet->refCount.store(1);
    packet->length = bytes;
    packet->sender = NetSystemAddress::Unassigned();
    packet->guid = NetGuid{};
    m_Outstanding.fetch_add(1);
    return packet;
}

void NetPacketPool::Release(NetPacket* packet)
{
    if (packet == nullptr)
        return;
    // fetch_sub gives the old count: of two holders one sees 2 - 1 = 1 and leaves, the other sees
    // 1 - 1 = 0 and hands back.
    if (packet->refCount.fetch_sub(1, std::memory_order_seq_cst) - 1 <= 0)
        HandBack(packet);
}

void NetPacketPool::HandBack(NetPacket* packet)
{
    m_Outstanding.fetch_sub(1);
    if (packet->ownerKind == 1)
    {
        m_AllocatorHandBacks.fetch_add(1);
        VEXRA_FREE(MemLabel::Network, packet->data);
        delete packet;
        return;
    }
    m_PoolHandBacks.fetch_add(1);
    // A push onto the returned list (only the allocating thread takes from it, all at once).
    NetPacket* head = m_Returned.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into head, so nextFree has to be set again before
    // each try.
    do
        packet->nextFree = head;
    while (!m_Returned.compare_exchange_weak(head, packet, std::memory_order_release, std::memory_order_relaxed));
}

NetHost::NetHost() = default;

NetHost::~NetHost()
{
    DrainPendingSends();
    ReleaseChannelPackets();
    while (NetPacket* packet = PopReceived())
        m_ReceivedPackets.Release(packet);
    // Comes last, because DrainPendingSends pushes recycled entries onto this queue.
    while (void* entry = m_FreeEntries.Pop())
        delete static_cast<NetSendEntry*>(entry);
}

NetSendEntry* NetHost::TakeEntry()
{
    NetSendEntry* entry = static_cast<NetSendEntry*>(m_FreeEntries.Pop());
    if (entry == nullptr)
    {
        entry = new NetSendEntry;
        entry->ownerKind = 1;
    }
    else
    {
        entry->ownerKind = 0;
    }
    const int32_t ownerKind = entry->ownerKind;
    *entry = NetSendEntry{};
    entry->ownerKind = ownerKind;
    m_EntriesOut.fetch_add(1);
    return entry;
}

void NetHost::RecycleEntry(NetSendEntry* entry)
{
    m_EntriesOut.fetch_sub(1);
    entry->packet = nullptr;
    m_FreeEntries.Push(entry);
}

void NetHost::ReleaseEntry(NetSendEntry* entry)
{
    const bool command = entry->marker == NetSendEntry::kMarkerCommand && entry->value != 0;
    if (!command && entry->packet != nullptr)
        m_SendPackets.Release(entry->packet);
    entry->packet = nullptr;
    m_EntriesOut.fetch_sub(1);
    if (command || entry->ownerKind == 1)
    {
        m_AllocatorEntryReturns.fetch_add(1);
        delete entry;
        return;
    }
    m_FreeEntries.Push(entry);
}

void NetHost::DrainPendingSends()
{
    NetSendEntry* entry = m_CurrentEntry != nullptr ? m_CurrentEntry : PopEntry();
    while (entry != nullptr)
    {
        ReleaseEntry(entry);
        entry = PopEntry();
    }
    m_CurrentEntry = nullptr;
}

// The caller needs a reference of its own: the slot's old one is dropped first, and it may be for
// the same packet.
void NetHost::HoldOnChannel(int channel, NetPacket* packet)
{
    VEXRA_ASSERT(channel >= 0 && channel < kChannelSlots);
    ReleaseChannel(channel);
    m_SendPackets.AddRef(packet);
    m_Channels[channel] = packet;
    // Holds the highest used slot plus one: channel 5 makes it 6.
    if (channel + 1 > m_ChannelsInUse)
        m_ChannelsInUse = static_cast<uint8_t>(channel + 1);
}

void NetHost::ReleaseChannel(int channel)
{
    VEXRA_ASSERT(channel >= 0 && channel < kChannelSlots);
    if (m_Channels[channel] != nullptr)
        m_SendPackets.Release(m_Channels[channel]);
    m_Channels[channel] = nullptr;
}

void NetHost::ReleaseChannelPackets()
{
    for (int i = 0; i < m_ChannelsInUse; ++i)
        ReleaseChannel(i);
    m_ChannelsInUse = 0;
}
