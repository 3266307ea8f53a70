/*
 * Holds the out-of-line parts of the lock-free containers: creation, destruction and the queue's
 * placeholder setup. Memory comes from the Thread label and must return under it. Destroying a
 * container does not free nodes still linked in it, apart from the queue's tail node.
 */
#include "Runtime/Core/Threads/AtomicContainers.h"

#include <new>
#include "Runtime/Core/Allocator/MemoryManager.h"

bool AtomicOps::CompareExchange128NoInline(uint64_t* pair, uint64_t& expectedLow, uint64_t& expectedHigh,
                                           uint64_t newLow, uint64_t newHigh)
{
    return CompareExchange128(pair, expectedLow, expectedHigh, newLow, newHigh);
}

AtomicNode* AtomicNode::Create()
{
    void* memory = VEXRA_MALLOC_ALIGNED(MemLabel::Thread, sizeof(AtomicNode), 16);
    AtomicNode* node = static_cast<AtomicNode*>(memory);
    // Plain writes suffice here because no other thread can see the node yet.
    node->next = nullptr;
    node->data[0] = node->data[1] = node->data[2] = nullptr;
    return node;
}

void AtomicNode::Destroy(AtomicNode* node)
{
    VEXRA_FREE(MemLabel::Thread, node);
}

AtomicStack* AtomicStack::Create()
{
    return new (VEXRA_MALLOC_ALIGNED(MemLabel::Thread, sizeof(AtomicStack), 16)) AtomicStack();
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    stack->~AtomicStack();
    VEXRA_FREE(MemLabel::Thread, stack);
}

AtomicQueue::AtomicQueue()
{
    AtomicNode* placeholder = AtomicNode::Create();
    // Head and tail start on the same node, whose null next marks the queue as empty.
    m_Head[0] = reinterpret_cast<uint64_t>(placeholder);
    m_Head[1] = 0;
    __atomic_store_n(&m_Tail, placeholder, __ATOMIC_RELEASE);
}

AtomicQueue::~AtomicQueue()
{
    // Once drained, head and tail meet on the placeholder, so freeing the tail releases the last
    // node.
    AtomicNode::Destroy(__atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE));
}

AtomicQueue* AtomicQueue::Create()
{
    return new (VEXRA_MALLOC_ALIGNED(MemLabel::Thread, sizeof(AtomicQueue), alignof(AtomicQueue))) AtomicQueue();
}

void AtomicQueue::Destroy(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    queue->~AtomicQueue();
    VEXRA_FREE(MemLabel::Thread, queue);
}
