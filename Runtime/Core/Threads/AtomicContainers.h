#pragma once
// Lock-free building blocks: an intrusive stack, an intrusive multi-producer multi-consumer
// queue, and a tagged list head (a pointer and a 64-bit tag updated together).
//
// Every update is a 128-bit compare-and-exchange of a (pointer, tag) pair and advances the tag,
// so a node that is popped and pushed back between a reader's load and its exchange never
// passes for an unchanged head.
//
// Rules for callers:
// - A node is in at most one structure at a time, and is never freed while another thread may
//   still read its `next` (recycle nodes through free stacks instead).
// - Stale readers may still read `next` (and a queue node's payload) of a node that has left a
//   structure. Write those fields through SetNext / AtomicNode::SetData so that such reads are
//   well-defined; plain writes work on x86-64 but are reported by the thread sanitizer.
// - A dequeuer still holding a head that has since been recycled follows that node's `next`
//   wherever the node's new owner linked it (a free stack, a chain, a new node) and reads the
//   payload there before its exchange fails. SetNext therefore publishes (a release store, a
//   plain move on x86-64): whoever follows a link synchronises with the thread that wrote it,
//   and so with the making and filling of the node it leads to.
// - Queue nodes change roles: Dequeue returns a different node from the one enqueued (the old
//   placeholder, carrying the front element's payload), and the queue frees whichever node is
//   its placeholder when destroyed. Queue nodes therefore all come from AtomicNode::Create
//   (memory label Thread, alignment 16).
#include <cstdint>
#include "Runtime/Core/Threads/AtomicOps.h"

// Any record whose first field is `next` (none at the end of a chain). Derive from it.
struct AtomicListNode
{
    AtomicListNode* next;

    AtomicListNode* GetNext() const { return __atomic_load_n(&next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicListNode* node) { __atomic_store_n(&next, node, __ATOMIC_RELEASE); }
};

// Queue node: `next` and a payload of three 64-bit words (32 bytes).
struct AtomicNode : AtomicListNode
{
    void* data[3];

    void* GetData(int index) const { return __atomic_load_n(&data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&data[index], value, __ATOMIC_RELAXED); }
    AtomicNode* GetNextNode() const { return static_cast<AtomicNode*>(GetNext()); }

    // A node with next and payload cleared (memory label Thread, alignment 16).
    static AtomicNode* Create();
    static void Destroy(AtomicNode* node);
};
static_assert(sizeof(AtomicNode) == 32, "queue nodes are 32 bytes");

// Intrusive lock-free stack (16 bytes: top and tag).
class alignas(16) AtomicStack
{
public:
    AtomicStack() : m_Pair{0, 0} {}
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    // An empty stack from the memory manager (label Thread, alignment 16); Destroy frees it
    // (the caller empties it first).
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    bool IsEmpty() const { return __atomic_load_n(&m_Pair[0], __ATOMIC_ACQUIRE) == 0; }

    void Push(AtomicListNode* node)
    {
        uint64_t top, tag;
        AtomicOps::LoadSeparately(m_Pair, top, tag);
        do
            node->SetNext(reinterpret_cast<AtomicListNode*>(top));
        while (!AtomicOps::CompareExchange128(m_Pair, top, tag, reinterpret_cast<uint64_t>(node), tag + 1));
    }

    // Pushes the chain first..last (linked through next) in one step.
    void PushChain(AtomicListNode* first, AtomicListNode* last)
    {
        uint64_t top, tag;
        AtomicOps::LoadSeparately(m_Pair, top, tag);
        do
            last->SetNext(reinterpret_cast<AtomicListNode*>(top));
        while (!AtomicOps::CompareExchange128(m_Pair, top, tag, reinterpret_cast<uint64_t>(first), tag + 1));
    }

    // The top node, or null when empty (the tag is then left unchanged).
    AtomicListNode* Pop()
    {
        uint64_t top, tag;
        AtomicOps::LoadSeparately(m_Pair, top, tag);
        for (;;)
        {
            if (top == 0)
            {
                // A torn read could show an empty stack that is not: confirm with one pair read.
                AtomicOps::Load128(m_Pair, top, tag);
                if (top == 0)
                    return nullptr;
            }
            AtomicListNode* node = reinterpret_cast<AtomicListNode*>(top);
            const uint64_t next = reinterpret_cast<uint64_t>(node->GetNext());
            if (AtomicOps::CompareExchange128(m_Pair, top, tag, next, tag + 1))
                return node;
        }
    }

    // The whole chain (null when empty); the tag advances even when empty.
    AtomicListNode* PopAll()
    {
        uint64_t top, tag;
        AtomicOps::LoadSeparately(m_Pair, top, tag);
        while (!AtomicOps::CompareExchange128(m_Pair, top, tag, 0, tag + 1))
        {
        }
        return reinterpret_cast<AtomicListNode*>(top);
    }

    uint64_t GetTag() const { return AtomicOps::LoadTagWord(m_Pair); }

private:
    uint64_t m_Pair[2];   // top, tag
};
static_assert(sizeof(AtomicStack) == 16 && alignof(AtomicStack) == 16);

// Intrusive lock-free multi-producer multi-consumer queue of AtomicNode. It always holds one
// placeholder node: head points to it and the front element's payload sits in the node after.
class alignas(64) AtomicQueue
{
public:
    // Allocates the placeholder node.
    AtomicQueue();
    // Frees the node tail points to (the placeholder once the caller has emptied the queue).
    ~AtomicQueue();
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    // A queue from the memory manager (label Thread, alignment 16); Destroy frees it.
    static AtomicQueue* Create();
    static void Destroy(AtomicQueue* queue);

    bool IsEmpty() const
    {
        const AtomicNode* head = reinterpret_cast<const AtomicNode*>(__atomic_load_n(&m_Head[0], __ATOMIC_ACQUIRE));
        return head->GetNext() == nullptr;
    }

    // Any number of threads may enqueue at once.
    void Enqueue(AtomicNode* node)
    {
        node->SetNext(nullptr);
        AtomicNode* previous = __atomic_exchange_n(&m_Tail, node, __ATOMIC_ACQ_REL);
        __atomic_store_n(&previous->next, node, __ATOMIC_RELEASE);
    }

    // Enqueues the chain first..last (linked through next) in one step.
    void EnqueueChain(AtomicNode* first, AtomicNode* last)
    {
        last->SetNext(nullptr);
        AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
        __atomic_store_n(&previous->next, first, __ATOMIC_RELEASE);
    }

    // A node carrying the front element's payload, or null when empty. The returned node is
    // the old placeholder; the node that carried the payload becomes the new placeholder.
    // Any number of threads may dequeue at once.
    AtomicNode* Dequeue()
    {
        uint64_t head, tag;
        AtomicOps::LoadSeparately(m_Head, head, tag);
        for (;;)
        {
            AtomicNode* headNode = reinterpret_cast<AtomicNode*>(head);
            AtomicNode* next = headNode->GetNextNode();
            if (next == nullptr)
            {
                // Confirm emptiness: head and then tag read again (plain reads, which leave the
                // line shared with the other dequeuers) still equal to what was read before
                // `next`. The tag only grows and every change of head raises it, so equal
                // values mean head did not move from the first reading of the tag to the second
                // one, and `next` was read in between: the queue was empty then, even when the
                // first reading was torn.
                uint64_t checkHead, checkTag;
                AtomicOps::LoadSeparately(m_Head, checkHead, checkTag);
                if (checkHead == head && checkTag == tag)
                    return nullptr;
                head = checkHead;
                tag = checkTag;
                continue;
            }
            void* const payload0 = next->GetData(0);
            void* const payload1 = next->GetData(1);
            void* const payload2 = next->GetData(2);
            if (AtomicOps::CompareExchange128(m_Head, head, tag, reinterpret_cast<uint64_t>(next), tag + 1))
            {
                headNode->SetData(0, payload0);
                headNode->SetData(1, payload1);
                headNode->SetData(2, payload2);
                return headNode;
            }
        }
    }

    uint64_t GetHeadTag() const { return AtomicOps::LoadTagWord(m_Head); }

private:
    // Dequeuers and enqueuers work on separate cache lines.
    uint64_t m_Head[2];   // head node, head tag
    alignas(64) AtomicNode* m_Tail;
};

// A list head whose first pointer and 64-bit tag change together (128-bit, 16-byte aligned).
class alignas(16) TaggedListHead
{
public:
    TaggedListHead() : m_Pair{0, 0} {}

    // (none, 0).
    void Clear() { Store(nullptr, 0); }

    AtomicListNode* LoadFirst() const
    {
        return reinterpret_cast<AtomicListNode*>(__atomic_load_n(&m_Pair[0], __ATOMIC_ACQUIRE));
    }
    uint64_t LoadTag() const { return AtomicOps::LoadTagWord(m_Pair); }
    // Both, read as one 128-bit pair.
    void Load(AtomicListNode*& outFirst, uint64_t& outTag) const
    {
        uint64_t first;
        AtomicOps::Load128(m_Pair, first, outTag);
        outFirst = reinterpret_cast<AtomicListNode*>(first);
    }

    // Stores the pair atomically.
    void Store(AtomicListNode* first, uint64_t tag)
    {
        uint64_t currentFirst, currentTag;
        AtomicOps::LoadSeparately(m_Pair, currentFirst, currentTag);
        while (!AtomicOps::CompareExchange128(m_Pair, currentFirst, currentTag, reinterpret_cast<uint64_t>(first), tag))
        {
        }
    }

    // Replaces first and keeps the tag, with one plain atomic store: only for a head that no
    // other thread changes meanwhile (readers see the old or the new first with the same tag).
    void StoreFirst(AtomicListNode* first)
    {
        __atomic_store_n(&m_Pair[0], reinterpret_cast<uint64_t>(first), __ATOMIC_RELEASE);
    }

    // Both words read separately (see AtomicOps::LoadSeparately): a consistent pair only when no
    // other thread changes the head meanwhile.
    void LoadSeparately(AtomicListNode*& outFirst, uint64_t& outTag) const
    {
        uint64_t first;
        AtomicOps::LoadSeparately(m_Pair, first, outTag);
        outFirst = reinterpret_cast<AtomicListNode*>(first);
    }

    // Stores (none, newTag) unconditionally; returns the old first.
    AtomicListNode* TakeAndSetTag(uint64_t newTag)
    {
        uint64_t first, tag;
        AtomicOps::LoadSeparately(m_Pair, first, tag);
        while (!AtomicOps::CompareExchange128(m_Pair, first, tag, 0, newTag))
        {
        }
        return reinterpret_cast<AtomicListNode*>(first);
    }

    // When the pair equals (expectedFirst, expectedTag): stores (none, expectedTag + 1) and
    // returns the old first. Otherwise null.
    AtomicListNode* TryTakeAndAdvance(AtomicListNode* expectedFirst, uint64_t expectedTag)
    {
        uint64_t first = reinterpret_cast<uint64_t>(expectedFirst);
        uint64_t tag = expectedTag;
        if (AtomicOps::CompareExchange128(m_Pair, first, tag, 0, expectedTag + 1))
            return expectedFirst;
        return nullptr;
    }

    // While the tag equals expectedTag: links last.next to the current first and stores
    // (first, expectedTag). True when pushed; false as soon as the tag differs.
    bool TryPushChain(AtomicListNode* first, AtomicListNode* last, uint64_t expectedTag)
    {
        uint64_t currentFirst, tag;
        AtomicOps::LoadSeparately(m_Pair, currentFirst, tag);
        for (;;)
        {
            if (tag != expectedTag)
            {
                AtomicOps::Load128(m_Pair, currentFirst, tag);   // rule out a torn read
                if (tag != expectedTag)
                    return false;
            }
            last->SetNext(reinterpret_cast<AtomicListNode*>(currentFirst));
            if (AtomicOps::CompareExchange128(m_Pair, currentFirst, tag, reinterpret_cast<uint64_t>(first), expectedTag))
                return true;
        }
    }

    // General form: when the pair equals the expectation, store (first, tag) and return true;
    // otherwise the expectation receives the current pair and the result is false.
    bool CompareExchange(AtomicListNode*& expectedFirst, uint64_t& expectedTag, AtomicListNode* first, uint64_t tag)
    {
        uint64_t currentFirst = reinterpret_cast<uint64_t>(expectedFirst);
        const bool exchanged =
            AtomicOps::CompareExchange128(m_Pair, currentFirst, expectedTag, reinterpret_cast<uint64_t>(first), tag);
        expectedFirst = reinterpret_cast<AtomicListNode*>(currentFirst);
        return exchanged;
    }

private:
    uint64_t m_Pair[2];   // first, tag
};
static_assert(sizeof(TaggedListHead) == 16 && alignof(TaggedListHead) == 16);
