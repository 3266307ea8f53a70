#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <link.h>
#include <vector>

#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Sanitizers.h"

namespace
{
#if !defined(VEXRA_THREAD_SANITIZER) && !defined(VEXRA_ADDRESS_SANITIZER)
// Whether the machine code at `code` contains `lock cmpxchg16b` (F0, a REX prefix with W set,
// 0F C7 with ModRM reg field 1) before its first `ret`, and no call before that instruction.
bool CodeHasInlineCmpxchg16b(const unsigned char* code, size_t limit, bool& callBefore)
{
    callBefore = false;
    for (size_t i = 0; i + 4 < limit; ++i)
    {
        if (code[i] == 0xF0 && (code[i + 1] & 0xF8) == 0x48 && code[i + 2] == 0x0F && code[i + 3] == 0xC7 &&
            ((code[i + 4] >> 3) & 7) == 1)
            return true;
        if (code[i] == 0xE8 || (code[i] == 0xFF && ((code[i + 1] >> 3) & 7) == 2))
            callBefore = true;
        if (code[i] == 0xC3)
            break;
    }
    return false;
}
#endif

int FindLibatomic(dl_phdr_info* info, size_t, void* found)
{
    if (info->dlpi_name != nullptr && strstr(info->dlpi_name, "libatomic") != nullptr)
        *static_cast<bool*>(found) = true;
    return 0;
}

struct TestNode : AtomicListNode
{
    int value = 0;
    int visits = 0;
};
}

TEST(AtomicOps, CompareExchange128IsInlineCmpxchg16b)
{
    // Compile-time: the 128-bit __sync builtins are inline only with this macro (-mcx16).
    static_assert(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16, "-mcx16 is required");
#if defined(VEXRA_THREAD_SANITIZER) || defined(VEXRA_ADDRESS_SANITIZER)
    GTEST_SKIP() << "sanitizer builds instrument atomic operations";
#else
    bool callBefore = true;
    const unsigned char* code = reinterpret_cast<const unsigned char*>(&AtomicOps::CompareExchange128NoInline);
    EXPECT_TRUE(CodeHasInlineCmpxchg16b(code, 256, callBefore));
    EXPECT_FALSE(callBefore) << "the exchange calls out (libatomic?) instead of using the instruction";
#endif
    bool libatomicLoaded = false;
    dl_iterate_phdr(&FindLibatomic, &libatomicLoaded);
    EXPECT_FALSE(libatomicLoaded);
}

TEST(AtomicOps, CompareExchange128Semantics)
{
    alignas(16) uint64_t pair[2] = {10, 20};
    uint64_t low = 10, high = 21;
    EXPECT_FALSE(AtomicOps::CompareExchange128(pair, low, high, 1, 2));
    EXPECT_EQ(low, 10u);
    EXPECT_EQ(high, 20u);
    EXPECT_TRUE(AtomicOps::CompareExchange128(pair, low, high, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull));
    uint64_t readLow, readHigh;
    AtomicOps::Load128(pair, readLow, readHigh);
    EXPECT_EQ(readLow, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(readHigh, 0x8000000000000000ull);
}

TEST(AtomicStack, LifoAndTags)
{
    AtomicStack* stack = AtomicStack::Create();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 16, 0u);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->GetTag(), 0u);

    // Pop on an empty stack: none, tag unchanged. PopAll on an empty stack: none, tag advances.
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->GetTag(), 0u);
    EXPECT_EQ(stack->PopAll(), nullptr);
    EXPECT_EQ(stack->GetTag(), 1u);

    TestNode a, b, c, d;
    stack->Push(&a);
    stack->Push(&b);
    EXPECT_EQ(stack->GetTag(), 3u);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->GetTag(), 4u);

    // A chain c -> d goes on top in one step, keeping its order.
    c.next = &d;
    stack->PushChain(&c, &d);
    EXPECT_EQ(d.next, &a);
    EXPECT_EQ(stack->GetTag(), 5u);
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &d);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), nullptr);

    stack->Push(&a);
    stack->Push(&b);
    AtomicListNode* chain = stack->PopAll();
    EXPECT_EQ(chain, &b);
    EXPECT_EQ(chain->next, &a);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    AtomicStack::Destroy(stack);
}

TEST(AtomicQueue, FifoReturnsNodesCarryingPayload)
{
    AtomicQueue* queue = AtomicQueue::Create();
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    AtomicNode* a = AtomicNode::Create();
    AtomicNode* b = AtomicNode::Create();
    a->SetData(0, reinterpret_cast<void*>(0xA0));
    a->SetData(2, reinterpret_cast<void*>(0xA2));
    b->SetData(0, reinterpret_cast<void*>(0xB0));
    queue->Enqueue(a);
    queue->Enqueue(b);
    EXPECT_FALSE(queue->IsEmpty());

    AtomicNode* first = queue->Dequeue();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, a);   // the old placeholder comes back, carrying A's payload
    EXPECT_EQ(first->GetData(0), reinterpret_cast<void*>(0xA0));
    EXPECT_EQ(first->GetData(2), reinterpret_cast<void*>(0xA2));
    AtomicNode* second = queue->Dequeue();
    EXPECT_EQ(second, a);  // the node that carries B's payload is the node enqueued as A
    EXPECT_EQ(second->GetData(0), reinterpret_cast<void*>(0xB0));
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->GetHeadTag(), 2u);

    // A chain goes in as one step, in order.
    first->SetNext(second);
    first->SetData(0, reinterpret_cast<void*>(1));
    second->SetData(0, reinterpret_cast<void*>(2));
    queue->EnqueueChain(first, second);
    AtomicNode* x = queue->Dequeue();
    AtomicNode* y = queue->Dequeue();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(x->GetData(0), reinterpret_cast<void*>(1));
    EXPECT_EQ(y->GetData(0), reinterpret_cast<void*>(2));
    EXPECT_EQ(queue->Dequeue(), nullptr);
    AtomicNode::Destroy(x);
    AtomicNode::Destroy(y);
    AtomicQueue::Destroy(queue);   // frees the placeholder (b by now)
}

TEST(TaggedListHead, Operations)
{
    TaggedListHead head;
    head.Clear();
    TestNode a, b, c;
    AtomicListNode* first = &a;
    uint64_t tag = 99;
    head.Load(first, tag);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(tag, 0u);

    head.Store(&a, 4);
    a.next = nullptr;
    EXPECT_EQ(head.LoadFirst(), &a);
    EXPECT_EQ(head.LoadTag(), 4u);

    // A stale tag pushes nothing.
    b.next = &c;
    EXPECT_FALSE(head.TryPushChain(&b, &c, 3));
    EXPECT_EQ(head.LoadFirst(), &a);
    // The right tag links the chain in front and keeps the tag.
    EXPECT_TRUE(head.TryPushChain(&b, &c, 4));
    EXPECT_EQ(head.LoadFirst(), &b);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(head.LoadTag(), 4u);

    // The right pointer with a stale tag takes nothing.
    EXPECT_EQ(head.TryTakeAndAdvance(&b, 3), nullptr);
    EXPECT_EQ(head.LoadFirst(), &b);
    EXPECT_EQ(head.TryTakeAndAdvance(&a, 4), nullptr);
    EXPECT_EQ(head.TryTakeAndAdvance(&b, 4), &b);
    head.Load(first, tag);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(tag, 5u);

    head.Store(&c, 5);
    EXPECT_EQ(head.TakeAndSetTag(42), &c);
    EXPECT_EQ(head.LoadFirst(), nullptr);
    EXPECT_EQ(head.LoadTag(), 42u);

    AtomicListNode* expectedFirst = &a;
    uint64_t expectedTag = 42;
    EXPECT_FALSE(head.CompareExchange(expectedFirst, expectedTag, &b, 43));
    EXPECT_EQ(expectedFirst, nullptr);
    EXPECT_EQ(expectedTag, 42u);
    EXPECT_TRUE(head.CompareExchange(expectedFirst, expectedTag, &b, 43));
    EXPECT_EQ(head.LoadFirst(), &b);
    EXPECT_EQ(head.LoadTag(), 43u);

    TestNode* p = &a;
    EXPECT_EQ(ExchangePointer(p, &b), &a);
    EXPECT_EQ(p, &b);
}

// Threads pop nodes, work on them exclusively and push them back: with a working tag no node
// is ever held by two threads, lost, or duplicated.
TEST(AtomicStack, ConcurrentPopPushKeepsEveryNodeOnce)
{
    constexpr int kNodes = 8;
    constexpr int kThreads = 4;
    constexpr int kRounds = 50000;
    struct Shared
    {
        AtomicStack stack;
        TestNode nodes[kNodes];
        std::atomic<int> conflicts{0};
        std::atomic<bool> go{false};
    };
    Shared* shared = new Shared;
    for (TestNode& node : shared->nodes)
        shared->stack.Push(&node);

    Thread threads[kThreads];
    for (Thread& t : threads)
        t.Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                while (!s->go)
                    CpuYield();
                for (int round = 0; round < kRounds; ++round)
                {
                    TestNode* node = static_cast<TestNode*>(s->stack.Pop());
                    if (node == nullptr)
                        continue;
                    // Exclusive ownership: nobody else may touch the node now.
                    if (__atomic_fetch_add(&node->value, 1, __ATOMIC_RELAXED) != 0)
                        s->conflicts.fetch_add(1);
                    ++node->visits;
                    __atomic_fetch_sub(&node->value, 1, __ATOMIC_RELAXED);
                    if (round % 7 == 0)
                    {
                        // Sometimes return two at once as a chain.
                        TestNode* other = static_cast<TestNode*>(s->stack.Pop());
                        if (other != nullptr)
                        {
                            node->SetNext(other);
                            s->stack.PushChain(node, other);
                            continue;
                        }
                    }
                    s->stack.Push(node);
                }
                return nullptr;
            },
            shared);
    shared->go = true;
    for (Thread& t : threads)
        t.WaitForExit();

    EXPECT_EQ(shared->conflicts.load(), 0);
    std::vector<bool> seen(kNodes, false);
    int count = 0;
    int visits = 0;
    while (TestNode* node = static_cast<TestNode*>(shared->stack.Pop()))
    {
        const ptrdiff_t index = node - shared->nodes;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kNodes);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        visits += node->visits;
        ++count;
    }
    EXPECT_EQ(count, kNodes);
    EXPECT_GT(visits, 0);
    delete shared;
}

// Several producers and consumers: every item arrives exactly once, and each producer's
// items arrive in the order it sent them. Nodes are recycled through a free stack.
TEST(AtomicQueue, ConcurrentProducersAndConsumers)
{
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr int kItems = 30000;   // per producer
    struct Shared
    {
        AtomicQueue queue;
        AtomicStack freeNodes;
        std::atomic<int> received{0};
        std::atomic<int> orderErrors{0};
        std::atomic<int> duplicates{0};
        std::atomic<uint8_t> seen[kProducers][kItems] = {};
    };
    Shared* shared = new Shared;

    struct ProducerArgs
    {
        Shared* shared;
        int id;
    } producerArgs[kProducers];
    Thread producers[kProducers];
    Thread consumers[kConsumers];
    for (int c = 0; c < kConsumers; ++c)
        consumers[c].Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                int last[kProducers];
                for (int& l : last)
                    l = -1;
                while (s->received.load() < kProducers * kItems)
                {
                    AtomicNode* node = s->queue.Dequeue();
                    if (node == nullptr)
                    {
                        CpuYield();
                        continue;
                    }
                    const int producer = static_cast<int>(reinterpret_cast<intptr_t>(node->GetData(0)));
                    const int item = static_cast<int>(reinterpret_cast<intptr_t>(node->GetData(1)));
                    if (item <= last[producer])
                        s->orderErrors.fetch_add(1);
                    last[producer] = item;
                    if (s->seen[producer][item].exchange(1) != 0)
                        s->duplicates.fetch_add(1);
                    s->received.fetch_add(1);
                    s->freeNodes.Push(node);
                }
                return nullptr;
            },
            shared);
    for (int p = 0; p < kProducers; ++p)
    {
        producerArgs[p] = {shared, p};
        producers[p].Run(
            [](void* data) -> void*
            {
                ProducerArgs* args = static_cast<ProducerArgs*>(data);
                for (int i = 0; i < kItems; ++i)
                {
                    AtomicNode* node = static_cast<AtomicNode*>(args->shared->freeNodes.Pop());
                    if (node == nullptr)
                        node = AtomicNode::Create();
                    node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(args->id)));
                    node->SetData(1, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                    args->shared->queue.Enqueue(node);
                }
                return nullptr;
            },
            &producerArgs[p]);
    }
    for (Thread& t : producers)
        t.WaitForExit();
    for (Thread& t : consumers)
        t.WaitForExit();

    EXPECT_EQ(shared->received.load(), kProducers * kItems);
    EXPECT_EQ(shared->orderErrors.load(), 0);
    EXPECT_EQ(shared->duplicates.load(), 0);
    EXPECT_TRUE(shared->queue.IsEmpty());
    while (AtomicListNode* node = shared->freeNodes.Pop())
        AtomicNode::Destroy(static_cast<AtomicNode*>(node));
    delete shared;
}

// A dequeuer holding a head that was recycled meanwhile follows its `next` to whatever node the
// new owner linked there, here a node fresh from AtomicNode::Create, and reads that node's fields
// before its exchange fails. The link alone must order the node's making before those reads (the
// thread sanitizer build reports them racing with the allocation otherwise).
TEST(AtomicQueue, StaleReaderFollowsALinkToAFreshNode)
{
    struct Shared
    {
        AtomicNode* recycled = nullptr;
        void* read[4] = {};
    } shared;
    shared.recycled = AtomicNode::Create();
    Thread reader;
    reader.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            AtomicNode* fresh;
            while ((fresh = s->recycled->GetNextNode()) == nullptr)
                CpuYield();
            for (int i = 0; i < 3; ++i)
                s->read[i] = fresh->GetData(i);
            s->read[3] = fresh->GetNext();
            return nullptr;
        },
        &shared);
    AtomicNode* fresh = AtomicNode::Create();
    shared.recycled->SetNext(fresh);
    reader.WaitForExit();
    for (void* field : shared.read)
        EXPECT_EQ(field, nullptr);
    AtomicNode::Destroy(fresh);
    AtomicNode::Destroy(shared.recycled);
}
