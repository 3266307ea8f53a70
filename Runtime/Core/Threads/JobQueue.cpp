#include "Runtime/Core/Threads/JobQueue.h"

#include <new>
#include <sched.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/PlatformProcessor.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
enum : uint64_t
{
    kJobWorkerTempAllocatorSize = 262144,
    kBackgroundWorkerTempAllocatorSize = 32768,
};
enum : int32_t
{
    kMaxJobQueueWorkers = 128,
    // How long after the last work it saw come an idle worker of the global queue watches for
    // more before it sleeps: long enough to cover the gaps between the jobs of a burst and
    // between the groups that a thread schedules and waits for one after the other; the gaps
    // between a frame's stages (tens of microseconds of main-thread work) are left to wake-ups,
    // which cost less than spinning workers through them. The background worker's threads run
    // long, rare jobs and sleep at once.
    kJobWorkerIdleSpinMicroseconds = 5,
    // How long the main thread spins on a group that runs on a worker before it sleeps: the
    // frame waits for that group, and waking it takes tens of microseconds.
    kJobWaitSpinMicroseconds = 50,
    // Spin iterations between two readings of the clock.
    kSpinIterationsPerClockRead = 16,
    // Spin iterations of an idle worker before it counts itself as spinning.
    kSpinIterationsBeforeCounting = 16,
    // Idle workers that spin for more of the work that keeps coming (not for announced work);
    // the others sleep.
    kMaxFlowSpinners = 2,
    // Sleepers a worker woken from sleep wakes at most: each wake-up costs the waker several
    // microseconds, so the woken wake the others as a tree rather than one after the other.
    kWakeFanOut = 2,
};

// Process-wide pools shared by every queue: free group nodes (data[0] = the group) and free job
// records. They live while at least one queue exists; records and groups are never freed before.
constinit AtomicStack* s_FreeGroups = nullptr;
constinit AtomicStack* s_FreeRecords = nullptr;
constinit int32_t s_QueueCount = 0;   // queues alive; changed on the thread that creates queues
// The root group: an empty group that never runs; depending on it means no dependency. One
// serves every queue, so that telling it apart needs no look at any queue.
constinit JobGroup* s_RootGroup = nullptr;   // accessed atomically

constinit JobQueue* s_JobQueue = nullptr;                   // accessed atomically
constinit BackgroundWorker* s_BackgroundWorker = nullptr;   // accessed atomically

JobRecord* AllocateRecord();
AtomicNode* TakeFreeGroupNode();
void ReturnMainThreadStock();

// Pops and dequeues look at the (acquiring) emptiness check first: it spares idle threads the
// locked pair read with which an empty stack or queue confirms that it is empty.
AtomicListNode* PopNode(AtomicStack* stack)
{
    return stack->IsEmpty() ? nullptr : stack->Pop();
}

AtomicNode* DequeueNode(AtomicQueue* queue)
{
    return queue->IsEmpty() ? nullptr : queue->Dequeue();
}

// A pending group of jobCount jobs, from the free-group stack when it has one.
JobGroup* CreateGroupRecord(JobQueue* queue, int32_t jobCount, JobGroup* dependency, uint32_t dependencyTag)
{
    AtomicNode* node = TakeFreeGroupNode();
    JobGroup* group;
    if (node != nullptr)
    {
        group = static_cast<JobGroup*>(node->GetData(0));
    }
    else
    {
        node = AtomicNode::Create();
        void* block = MemoryAllocate(sizeof(JobGroup), 16, MemLabel::Thread, 0, __FILE__, __LINE__);
        group = new (block) JobGroup();
        group->head.Clear();
        node->SetData(0, group);
    }
    node->SetNext(nullptr);

    JobRecord* first = nullptr;
    JobRecord* last = nullptr;
    for (int32_t i = 0; i < jobCount; ++i)
    {
        JobRecord* record = AllocateRecord();
        record->function = nullptr;
        record->userData = nullptr;
        record->flags = 0;
        record->group = group;
        if (last != nullptr)
            last->SetNext(record);
        else
            first = record;
        last = record;
    }
    if (last != nullptr)
        last->SetNext(nullptr);

    group->lastJob = last;
    __atomic_store_n(&group->remaining, static_cast<uint32_t>(jobCount < 0 ? 0 : jobCount), __ATOMIC_RELAXED);
    group->completion = nullptr;
    group->completionUserData = nullptr;
    group->node = node;
    group->dependency = dependency;
    group->dependencyTag = dependencyTag;
    group->kickMode = 0;
    // Stored atomically: a thread waiting on a fence of the record's last use may still read it
    // (JobQueue::WaitForJobGroup), and its start then fails on the tag.
    __atomic_store_n(&group->queue, queue, __ATOMIC_RELAXED);
    // The tag a recycled record carries is its previous done tag: the new pending tag. Until the
    // group is scheduled no other thread changes its head (stale fences only read the tag).
    group->head.StoreFirst(first);
    return group;
}

void AcquireSharedPools()
{
    if (s_QueueCount++ == 0)
    {
        s_FreeGroups = AtomicStack::Create();
        s_FreeRecords = AtomicStack::Create();
        __atomic_store_n(&s_RootGroup, CreateGroupRecord(nullptr, 0, nullptr, 0), __ATOMIC_RELEASE);
    }
}

void ReleaseSharedPools()
{
    if (--s_QueueCount != 0)
        return;
    ReturnMainThreadStock();
    JobGroup* root = s_RootGroup;
    __atomic_store_n(&s_RootGroup, static_cast<JobGroup*>(nullptr), __ATOMIC_RELEASE);
    s_FreeGroups->Push(root->node);
    for (AtomicListNode* node = s_FreeGroups->PopAll(); node != nullptr;)
    {
        AtomicNode* groupNode = static_cast<AtomicNode*>(node);
        node = node->GetNext();
        JobGroup* group = static_cast<JobGroup*>(groupNode->GetData(0));
        group->~JobGroup();
        MemoryFree(group, MemLabel::Thread);
        AtomicNode::Destroy(groupNode);
    }
    for (AtomicListNode* node = s_FreeRecords->PopAll(); node != nullptr;)
    {
        AtomicListNode* next = node->GetNext();
        static_cast<JobRecord*>(node)->~JobRecord();
        MemoryFree(node, MemLabel::Thread);
        node = next;
    }
    AtomicStack::Destroy(s_FreeGroups);
    AtomicStack::Destroy(s_FreeRecords);
    s_FreeGroups = nullptr;
    s_FreeRecords = nullptr;
}

// A worker's own stock of recycled records and groups. The thread that finishes a job recycles
// its record, and the worker that takes a group off the group queue usually recycles the group,
// while new jobs are mostly created on the thread that schedules them: a worker hands what it
// recycles to the shared pools in chains rather than one by one, so that the pools' cache lines
// do not travel with every job, and takes from its stock first. The stock is handed back when
// the worker ends, before the pools can be released; threads that are not workers use the shared
// pools directly. Groups scheduled to run at once go back to the pool at once: the scheduling
// thread typically waits for them and schedules again right away.
struct StockList
{
    AtomicListNode* first;
    AtomicListNode* last;
    int32_t count;
};
struct WorkerStock
{
    StockList records;
    StockList groups;
    bool active;
};
constinit thread_local WorkerStock t_WorkerStock = {};
enum : int32_t
{
    kStockChain = 32,   // entries a worker collects before it hands them on
};

void HandOn(AtomicStack* pool, StockList& list)
{
    if (list.first != nullptr)
        pool->PushChain(list.first, list.last);
    list = StockList{};
}

// Keeps node in the list; hands the list on once it holds a whole chain.
void Keep(AtomicStack* pool, StockList& list, AtomicListNode* node)
{
    node->SetNext(list.first);
    list.first = node;
    if (list.last == nullptr)
        list.last = node;
    if (++list.count >= kStockChain)
        HandOn(pool, list);
}

AtomicListNode* TakeKept(StockList& list)
{
    AtomicListNode* node = list.first;
    if (node == nullptr)
        return nullptr;
    list.first = node->GetNext();
    if (list.first == nullptr)
        list.last = nullptr;
    --list.count;
    return node;
}

// The main thread schedules most jobs and finishes few of them: it takes what the shared pools
// hold as a whole chain (one exchange instead of a contended pop per record and group) and
// draws on it until it is used up. Only the main thread touches these; the chains go back to the
// pools before the pools are released (no queue exists then, so nothing schedules).
//
// The entries were last written by the workers that recycled them, so each one is a cache miss
// (the group node, the group's two lines, the record): while the main thread fills one entry the
// next one's lines are already on their way. `ahead` is the entry after the one taken last; its
// lines were requested when it became `ahead`, so reading its link there costs no wait.
struct MainThreadChain
{
    AtomicListNode* first;   // the entry taken next
    AtomicListNode* ahead;   // first's successor once the chain runs (requested already), or none
};
constinit MainThreadChain s_MainThreadRecords = {};
constinit MainThreadChain s_MainThreadGroups = {};

// Asks for the lines of size bytes at address, to be written soon (no wait).
void PrefetchForWrite(const void* address, uint32_t size)
{
    const char* first = static_cast<const char*>(address);
    const char* last = first + size - 1;
    __asm__ volatile("prefetchw %0" : : "m"(*first));
    if ((reinterpret_cast<uintptr_t>(first) ^ reinterpret_cast<uintptr_t>(last)) >= 64)
        __asm__ volatile("prefetchw %0" : : "m"(*last));
}

void PrefetchRecord(const AtomicListNode* record)
{
    PrefetchForWrite(record, sizeof(JobRecord));
}

// A free group node and the group it carries (data[0]; the node's line is at hand).
void PrefetchGroupNode(const AtomicListNode* node)
{
    PrefetchForWrite(node, sizeof(AtomicNode));
}

void PrefetchNodeGroup(const AtomicListNode* node)
{
    PrefetchForWrite(static_cast<const AtomicNode*>(node)->GetData(0), sizeof(JobGroup));
}

// groups: the chain holds group nodes, whose groups are requested one entry ahead too.
AtomicListNode* TakeFromPool(AtomicStack* pool, MainThreadChain& chain, bool groups)
{
    if (!CurrentThreadIsMainThread())
        return PopNode(pool);
    if (chain.first == nullptr)
    {
        if (pool->IsEmpty())
            return nullptr;
        chain.first = pool->PopAll();
        if (chain.first == nullptr)
            return nullptr;
        chain.ahead = nullptr;
    }
    AtomicListNode* node = chain.first;
    AtomicListNode* next = chain.ahead != nullptr ? chain.ahead : node->GetNext();
    chain.first = next;
    chain.ahead = nullptr;
    if (next != nullptr)
    {
        // next's own lines are in by now, or on their way since the last call; its successor's
        // (and, for group nodes, next's group) are requested for the calls to come.
        if (groups)
            PrefetchNodeGroup(next);
        chain.ahead = next->GetNext();
        if (chain.ahead != nullptr)
        {
            if (groups)
                PrefetchGroupNode(chain.ahead);
            else
                PrefetchRecord(chain.ahead);
        }
    }
    return node;
}

void ReturnChain(AtomicStack* pool, MainThreadChain& chain)
{
    AtomicListNode* first = chain.first;
    chain = MainThreadChain{};
    if (first == nullptr)
        return;
    AtomicListNode* last = first;
    while (last->GetNext() != nullptr)
        last = last->GetNext();
    pool->PushChain(first, last);
}

void ReturnMainThreadStock()
{
    ReturnChain(s_FreeRecords, s_MainThreadRecords);
    ReturnChain(s_FreeGroups, s_MainThreadGroups);
}

void BeginWorkerStock()
{
    t_WorkerStock = WorkerStock{};
    t_WorkerStock.active = true;
}

void EndWorkerStock()
{
    HandOn(s_FreeRecords, t_WorkerStock.records);
    HandOn(s_FreeGroups, t_WorkerStock.groups);
    t_WorkerStock.active = false;
}

// mayKeep: the group came through the group queue (see above).
void FreeGroupNode(AtomicNode* node, bool mayKeep)
{
    if (mayKeep && t_WorkerStock.active)
        Keep(s_FreeGroups, t_WorkerStock.groups, node);
    else
        s_FreeGroups->Push(node);
}

AtomicNode* TakeFreeGroupNode()
{
    if (AtomicListNode* node = TakeKept(t_WorkerStock.groups))
        return static_cast<AtomicNode*>(node);
    return static_cast<AtomicNode*>(TakeFromPool(s_FreeGroups, s_MainThreadGroups, true));
}

JobRecord* AllocateRecord()
{
    if (AtomicListNode* node = TakeKept(t_WorkerStock.records))
        return static_cast<JobRecord*>(node);
    if (AtomicListNode* node = TakeFromPool(s_FreeRecords, s_MainThreadRecords, false))
        return static_cast<JobRecord*>(node);
    void* block = MemoryAllocate(sizeof(JobRecord), 16, MemLabel::Thread, 0, __FILE__, __LINE__);
    // Not value-initialised: stale readers of the free and ready stacks read `next` atomically,
    // so it is only ever written atomically.
    JobRecord* record = new (block) JobRecord;
    record->SetNext(nullptr);
    return record;
}

void FreeRecord(JobRecord* record)
{
    if (t_WorkerStock.active)
        Keep(s_FreeRecords, t_WorkerStock.records, record);
    else
        s_FreeRecords->Push(record);
}

void CallJob(JobRecord* record)
{
    if ((record->flags & kJobFlagHasIndex) != 0)
        record->forEachFunction(record->userData, record->flags & kJobFlagIndexMask);
    else
        record->function(record->userData);
}

// A waiter record's function: wakes the thread that sleeps on the semaphore.
void SignalWaiter(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

// The calling thread's wait semaphore, made on its first blocking wait and released when the
// thread ends.
struct WaitSemaphoreHolder
{
    Semaphore* semaphore = nullptr;
    ~WaitSemaphoreHolder()
    {
        if (semaphore != nullptr)
            VEXRA_DELETE(semaphore, MemLabel::Thread);
    }
};
thread_local WaitSemaphoreHolder t_WaitSemaphore;

Semaphore* GetWaitSemaphore()
{
    if (t_WaitSemaphore.semaphore == nullptr)
        t_WaitSemaphore.semaphore = VEXRA_NEW(Semaphore, MemLabel::Thread)();
    return t_WaitSemaphore.semaphore;
}

JobQueue* LoadJobQueue()
{
    return __atomic_load_n(&s_JobQueue, __ATOMIC_ACQUIRE);
}

// A root group of any queue stands for "no dependency".
bool IsAnyRootGroup(const JobGroup* group)
{
    return group == __atomic_load_n(&s_RootGroup, __ATOMIC_RELAXED);
}

bool HasRealDependency(const JobGroup* group)
{
    return group->dependency != nullptr && !IsAnyRootGroup(group->dependency);
}

bool IsRunNowMode(int32_t mode)
{
    return (mode & ~kJobModeDefaultDependency) == kJobModeRunNow;
}

int32_t MinInt(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t MaxInt(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int64_t MinInt64(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

// Adds to a counter that only the calling thread writes (others read it): no locked instruction.
template <class T>
void AddOwnedCount(T& counter, T value)
{
    __atomic_store_n(&counter, __atomic_load_n(&counter, __ATOMIC_RELAXED) + value, __ATOMIC_RELAXED);
}

// Fence batches: the fence's group pointer points at one of these.
struct JobFenceBatch
{
    int32_t count;
    int32_t capacity;
    JobFence fences[1];   // capacity entries
};

JobFenceBatch* AllocateFenceBatch(int32_t capacity)
{
    if (capacity < 1)
        capacity = 1;
    const uint64_t size = sizeof(JobFenceBatch) + sizeof(JobFence) * static_cast<uint64_t>(capacity - 1);
    JobFenceBatch* batch = static_cast<JobFenceBatch*>(MemoryAllocate(size, 16, MemLabel::TempJobAlloc, 0, __FILE__, __LINE__));
    batch->count = 0;
    batch->capacity = capacity;
    return batch;
}

JobFenceBatch* GetFenceBatch(const JobFence& fence)
{
    return reinterpret_cast<JobFenceBatch*>(fence.group);
}

void WaitForFenceBatch(const JobFenceBatch* batch)
{
    for (int32_t i = 0; i < batch->count; ++i)
        WaitForJobFence(batch->fences[i]);
}

// The job EndFenceBatch schedules: waits for every fence of the batch in order, then frees it.
void WaitForFenceBatchJob(void* userData)
{
    JobFenceBatch* batch = static_cast<JobFenceBatch*>(userData);
    WaitForFenceBatch(batch);
    MemoryFree(batch, MemLabel::TempJobAlloc);
}

// A dependency that is a batch (not yet ended) is waited for here; what is left to depend on is
// a plain group fence or nothing.
JobFence ResolveDependency(const JobFence& dependsOn)
{
    if (dependsOn.IsBatch())
    {
        WaitForFenceBatch(GetFenceBatch(dependsOn));
        return JobFence();
    }
    return dependsOn;
}

// The queue a waiting thread helps: the global one, else the background worker's.
JobQueue* WaitingQueue()
{
    if (JobQueue* queue = LoadJobQueue())
        return queue;
    if (BackgroundWorker* background = __atomic_load_n(&s_BackgroundWorker, __ATOMIC_ACQUIRE))
        return &background->GetQueue();
    return nullptr;
}

bool IsGroupFenceDone(const JobGroup* group, uint32_t fenceTag)
{
    if (group == nullptr || IsAnyRootGroup(group))
        return true;
    const uint32_t tag = static_cast<uint32_t>(group->head.LoadTag());
    return tag != fenceTag - 2 && tag != fenceTag - 1;
}
}

// ---------------------------------------------------------------------------------------------
// JobQueue

JobQueue::JobQueue(int32_t workerCount, const char* queueName, const char* threadName, uint64_t tempAllocatorSize,
                   int32_t priority, int32_t idleSpinMicroseconds, int32_t waitSpinMicroseconds)
    : m_WorkerCount(workerCount < 1 ? 1 : workerCount),
      m_IdleSpinNanoseconds(idleSpinMicroseconds > 0 ? static_cast<int64_t>(idleSpinMicroseconds) * 1000 : 0),
      m_WaitSpinNanoseconds(waitSpinMicroseconds < 0   ? m_IdleSpinNanoseconds
                            : waitSpinMicroseconds > 0 ? static_cast<int64_t>(waitSpinMicroseconds) * 1000
                                                       : 0),
      m_Name(queueName), m_ThreadName(threadName), m_Semaphore(m_WorkerCount)
{
    AcquireSharedPools();
    m_ReadyStack = AtomicStack::Create();
    m_GroupQueue = AtomicQueue::Create();
    m_RootGroup = s_RootGroup;
    m_RootTag = static_cast<uint32_t>(m_RootGroup->head.LoadTag()) + 2;

    m_Threads = static_cast<Thread*>(
        MemoryAllocate(sizeof(Thread) * static_cast<uint64_t>(m_WorkerCount), alignof(Thread) < 16 ? 16 : alignof(Thread),
                       MemLabel::Thread, 0, __FILE__, __LINE__));
    for (int32_t i = 0; i < m_WorkerCount; ++i)
    {
        Thread* thread = new (&m_Threads[i]) Thread();
        thread->SetName(threadName);
        thread->SetTempAllocatorSize(tempAllocatorSize);
        thread->SetPriority(priority);
    }
    m_IdleCounters = static_cast<WorkerIdleCounters*>(MemoryAllocate(
        sizeof(WorkerIdleCounters) * static_cast<uint64_t>(m_WorkerCount), alignof(WorkerIdleCounters), MemLabel::Thread, 0,
        __FILE__, __LINE__));
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        new (&m_IdleCounters[i]) WorkerIdleCounters{};
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitImmediately);
    MemoryFree(m_IdleCounters, MemLabel::Thread);
}

JobQueueIdleStatistics JobQueue::GetIdleStatistics() const
{
    JobQueueIdleStatistics statistics;
    for (int32_t i = 0; i < m_WorkerCount; ++i)
    {
        const WorkerIdleCounters& counters = m_IdleCounters[i];
        statistics.workerSpinNanoseconds += __atomic_load_n(&counters.spinNanoseconds, __ATOMIC_RELAXED);
        statistics.workerSpins += __atomic_load_n(&counters.spins, __ATOMIC_RELAXED);
        statistics.workerSleeps += __atomic_load_n(&counters.sleeps, __ATOMIC_RELAXED);
    }
    statistics.waiterSpinNanoseconds = __atomic_load_n(&m_WaiterSpinNanoseconds, __ATOMIC_RELAXED);
    return statistics;
}

void JobQueue::Shutdown(int32_t quitMode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;

    __atomic_store_n(&m_QuitMode, quitMode, __ATOMIC_SEQ_CST);
    // No worker starts once the quit mode is set (StartWorkers checks it under the lock).
    int32_t started;
    {
        Mutex::AutoLock lock(m_StartMutex);
        started = __atomic_load_n(&m_StartedWorkers, __ATOMIC_ACQUIRE);
    }
    m_Semaphore.Signal(m_WorkerCount);
    for (int32_t i = 0; i < started; ++i)
        m_Threads[i].WaitForExit(true);
    while (__atomic_load_n(&m_HandOvers, __ATOMIC_ACQUIRE) != 0)
        CpuYield();
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].~Thread();
    MemoryFree(m_Threads, MemLabel::Thread);
    m_Threads = nullptr;

    // Work left behind (quit mode 1 stops with work queued): its records and groups go back to
    // the pools, and groups that never started are marked done so that no later use of the
    // record passes for them.
    while (AtomicNode* node = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->node = node;
        AtomicListNode* first;
        uint64_t tag;
        group->head.Load(first, tag);
        if ((tag & 1) == 0 && first != nullptr &&
            group->head.TryTakeAndAdvance(first, tag) != nullptr)
        {
            s_FreeRecords->PushChain(first, group->lastJob);
            group->head.Store(nullptr, tag + 2);
            __atomic_store_n(&group->remaining, 0, __ATOMIC_SEQ_CST);
            s_FreeGroups->Push(node);
        }
        else
        {
            ClearQueueReference(group);
        }
    }
    for (AtomicListNode* node = m_ReadyStack->PopAll(); node != nullptr;)
    {
        AtomicListNode* next = node->GetNext();
        FreeRecord(static_cast<JobRecord*>(node));
        node = next;
    }

    AtomicQueue::Destroy(m_GroupQueue);
    AtomicStack::Destroy(m_ReadyStack);
    m_GroupQueue = nullptr;
    m_ReadyStack = nullptr;
    ReleaseSharedPools();
}

void JobQueue::SetThreadsPriority(int32_t priority)
{
    if (m_Threads == nullptr)
        return;
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].SetPriority(priority);
}

JobGroup* JobQueue::CreateGroup(int32_t jobCount, JobGroup* dependency, uint32_t dependencyTag)
{
    return CreateGroupRecord(this, jobCount, dependency, dependencyTag);
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int32_t mode)
{
    // The group is still the calling thread's alone: its fields need no locked access until it
    // is in play.
    AtomicListNode* first;
    uint64_t tag;
    group->head.LoadSeparately(first, tag);
    if (first == nullptr)
        return JobFence();

    const uint32_t remainingWord = __atomic_load_n(&group->remaining, __ATOMIC_RELAXED);
    const uint32_t remaining = remainingWord & kJobGroupCountMask;
    const int32_t jobCount = static_cast<int32_t>(remaining - (group->completion != nullptr ? 1 : 0));
    JobRecord* last = group->lastJob;
    const bool hasDependency = HasRealDependency(group);
    group->kickMode = mode;
    __atomic_add_fetch(&m_ScheduledJobs, static_cast<uint64_t>(jobCount), __ATOMIC_SEQ_CST);

    // Nothing of the group may be touched once it is in play: workers may finish and recycle it.
    // Jobs pushed as ready signal the workers themselves (PushReady).
    if (IsRunNowMode(mode))
    {
        group->head.Store(nullptr, tag + 1);
        if (hasDependency)
            AddJobsBehindDependency(group, static_cast<JobRecord*>(first), last);
        else
            PushReady(static_cast<JobRecord*>(first), last);
    }
    else
    {
        // Published with the node by the enqueue.
        __atomic_store_n(&group->remaining, remainingWord | kJobGroupQueueReference, __ATOMIC_RELAXED);
        m_GroupQueue->Enqueue(group->node);
        SignalWorkers(jobCount);
    }
    return JobFence{group, static_cast<uint32_t>(tag + 2)};
}

void JobQueue::KickGroupChain(AtomicNode* firstNode, AtomicNode* lastNode, int32_t jobCount)
{
    __atomic_add_fetch(&m_ScheduledJobs, static_cast<uint64_t>(jobCount), __ATOMIC_SEQ_CST);
    m_GroupQueue->EnqueueChain(firstNode, lastNode);
    SignalWorkers(jobCount);
}

void JobQueue::SignalWorkers(int32_t jobCount)
{
    if (jobCount <= 0)
        return;
    // The work is published before the spinning workers are counted, and a worker stops
    // counting itself before its last look for work. The count is read with a read-modify-write,
    // so that it is ordered with the workers' changes of it: either a worker that stops spinning
    // sees this work, or this call sees it gone and wakes a sleeper instead.
    const int32_t spinning = __atomic_fetch_add(&m_SpinningWorkers, 0, __ATOMIC_SEQ_CST);
    int32_t wake = MinInt(m_WorkerCount, jobCount) - spinning;
    if (wake <= 0)
        return;
    // Workers not started yet start instead of being woken: a new worker looks for work first.
    if (__atomic_load_n(&m_StartedWorkers, __ATOMIC_ACQUIRE) < m_WorkerCount)
        wake -= StartWorkers(wake);
    // Of the sleepers only one is woken here, and it wakes the others the work still needs
    // (WakeMoreWorkers): each wake-up costs the waking thread several microseconds in the kernel,
    // and the scheduling thread, usually the main thread, goes on with its own work (or helps
    // with these jobs) meanwhile.
    if (wake > 0)
        m_Semaphore.Signal(1);
}

void JobQueue::WakeMoreWorkers()
{
    // The jobs pending that neither this worker (which takes one of them) nor a spinning one
    // covers; jobs done before this worker woke need no one.
    const int32_t pending = static_cast<int32_t>(MinInt64(LoadPendingJobs(), m_WorkerCount));
    int32_t wake = pending - 1 - __atomic_load_n(&m_SpinningWorkers, __ATOMIC_SEQ_CST);
    // While announced work (ExpectWork) has not come: the workers it wants that are neither
    // awake nor already being woken.
    if (GetMonotonicNanoseconds() < AnnouncedWorkEnd())
        wake = MaxInt(wake, __atomic_load_n(&m_ExpectedWorkers, __ATOMIC_RELAXED) - CountAwakeOrWakingWorkers());
    if (wake > 0)
        m_Semaphore.Signal(MinInt(wake, kWakeFanOut));
}

int32_t JobQueue::GetSleepingWorkerCount() const
{
    // The semaphore's negative count is the sleepers no signal has reached yet.
    return MaxInt(-m_Semaphore.GetCount(), 0);
}

int32_t JobQueue::CountAwakeOrWakingWorkers() const
{
    return __atomic_load_n(&m_StartedWorkers, __ATOMIC_ACQUIRE) - GetSleepingWorkerCount();
}

void JobQueue::ExpectWork(int32_t workerCount, int32_t microseconds)
{
    if (m_IdleSpinNanoseconds <= 0 || workerCount <= 0 || microseconds <= 0)
        return;
    const int32_t count = MinInt(workerCount, m_WorkerCount);
    const int64_t deadline = GetMonotonicNanoseconds() + static_cast<int64_t>(microseconds) * 1000;
    // The count and the jobs that fulfil the announcement before the deadline: a woken worker
    // that sees the new deadline sees these.
    __atomic_store_n(&m_ExpectedWorkers, count, __ATOMIC_RELAXED);
    __atomic_store_n(&m_ExpectScheduledEnd, LoadScheduledJobs() + static_cast<uint64_t>(count), __ATOMIC_RELEASE);
    int64_t old = __atomic_load_n(&m_ExpectDeadline, __ATOMIC_RELAXED);
    while (old < deadline && !__atomic_compare_exchange_n(&m_ExpectDeadline, &old, deadline, true, __ATOMIC_ACQ_REL,
                                                          __ATOMIC_RELAXED))
    {
    }
    // Awake workers (running a job or spinning) spin on once idle until the work comes; only the
    // rest are woken, one by this call and the others by the woken ones (WakeMoreWorkers).
    int32_t wake = count - CountAwakeOrWakingWorkers();
    if (wake <= 0)
        return;
    if (__atomic_load_n(&m_StartedWorkers, __ATOMIC_ACQUIRE) < m_WorkerCount)
        wake -= StartWorkers(wake);
    if (wake > 0)
        m_Semaphore.Signal(1);
}

int32_t JobQueue::StartWorkers(int32_t count)
{
    Mutex::AutoLock lock(m_StartMutex);
    if (__atomic_load_n(&m_QuitMode, __ATOMIC_SEQ_CST) != kQuitNone)
        return 0;
    int32_t started = 0;
    for (int32_t i = m_StartedWorkers; i < m_WorkerCount && started < count; ++i, ++started)
        StartThread(m_Threads[i], &JobQueue::WorkerEntry, this, 0, -1);
    __atomic_add_fetch(&m_StartedWorkers, started, __ATOMIC_RELEASE);
    return started;
}

int64_t JobQueue::LoadPendingJobs() const
{
    // Taken first: both only grow, so the difference never falls below the jobs pending when
    // the scheduled count is read (an idle check never passes while work is still owed).
    const uint64_t taken = __atomic_load_n(&m_TakenJobs, __ATOMIC_SEQ_CST);
    const uint64_t scheduled = __atomic_load_n(&m_ScheduledJobs, __ATOMIC_SEQ_CST);
    return static_cast<int64_t>(scheduled - taken);
}

bool JobQueue::HasVisibleWork() const
{
    return !m_ReadyStack->IsEmpty() || !m_GroupQueue->IsEmpty();
}

uint64_t JobQueue::LoadScheduledJobs() const
{
    return __atomic_load_n(&m_ScheduledJobs, __ATOMIC_RELAXED);
}

// Whether new work was scheduled since the worker last compared; a change counts as work that
// came at `now`. The count sits on the scheduling thread's line: it is read only once the
// worker's window has run out.
bool JobQueue::SawNewWork(FlowWatch& watch, int64_t now) const
{
    const uint64_t scheduled = LoadScheduledJobs();
    if (scheduled == watch.scheduledSeen)
        return false;
    watch.scheduledSeen = scheduled;
    watch.lastArrival = now;
    return true;
}

int64_t JobQueue::AnnouncedWorkEnd() const
{
    const int64_t deadline = __atomic_load_n(&m_ExpectDeadline, __ATOMIC_ACQUIRE);
    if (deadline == 0 || LoadScheduledJobs() >= __atomic_load_n(&m_ExpectScheduledEnd, __ATOMIC_RELAXED))
        return 0;
    return deadline;
}

int64_t JobQueue::SpinEnd(FlowWatch& watch, int64_t now) const
{
    const int64_t flowEnd = watch.lastArrival + m_IdleSpinNanoseconds;
    if (now < flowEnd)
        return flowEnd;
    if (SawNewWork(watch, now))
        return now + m_IdleSpinNanoseconds;
    // Announced work that has not come yet: looked at again after each spin time.
    const int64_t announced = AnnouncedWorkEnd();
    return announced > now ? MinInt64(announced, now + m_IdleSpinNanoseconds) : now;
}

bool JobQueue::SpinForWork(WorkerIdleCounters& counters, FlowWatch& watch)
{
    if (m_IdleSpinNanoseconds <= 0)
        return false;
    // Work is expected soon while it keeps coming (some came, to this worker or to another
    // thread, less than the spin time ago) or while announced work (ExpectWork) has not come.
    // Otherwise the worker sleeps at once: one woken for work that another thread has taken
    // meanwhile, or one whose group has run out, has nothing coming.
    const int64_t start = GetMonotonicNanoseconds();
    int64_t until = SpinEnd(watch, start);
    if (start >= until)
        return false;
    // The first look goes without counting this worker as spinning: within a burst the next job
    // is usually there by then, and the count's cache line stays with the scheduling thread.
    bool counted = false;
    bool found = false;
    int64_t now = start;
    for (int32_t i = 1;; ++i)
    {
        if (HasVisibleWork() || __atomic_load_n(&m_QuitMode, __ATOMIC_RELAXED) != kQuitNone)
        {
            found = true;
            break;
        }
        CpuYield();
        if (i == kSpinIterationsBeforeCounting)
        {
            counted = true;
            // A flow of work from one thread keeps a few workers busy at most; more of them
            // watching only contend for the same cache lines, so the others sleep. Announced
            // work wants every worker it named.
            if (__atomic_add_fetch(&m_SpinningWorkers, 1, __ATOMIC_SEQ_CST) > kMaxFlowSpinners &&
                AnnouncedWorkEnd() <= now)
                break;
        }
        if (i % kSpinIterationsPerClockRead == 0)
        {
            now = GetMonotonicNanoseconds();
            if (now >= until)
            {
                until = SpinEnd(watch, now);
                if (now >= until)
                    break;
            }
        }
    }
    if (counted)
    {
        __atomic_sub_fetch(&m_SpinningWorkers, 1, __ATOMIC_SEQ_CST);
        // The last look, after this worker no longer counts as spinning (see SignalWorkers).
        found = found || HasVisibleWork();
    }
    now = GetMonotonicNanoseconds();
    if (found)
        watch.lastArrival = now;
    AddOwnedCount(counters.spinNanoseconds, now - start);
    AddOwnedCount(counters.spins, uint64_t{1});
    return found;
}

bool JobQueue::SpinWhileGroupRuns(const JobGroup* group, uint32_t fenceTag)
{
    if (m_WaitSpinNanoseconds <= 0)
        return false;
    const int64_t start = GetMonotonicNanoseconds();
    const int64_t deadline = start + m_WaitSpinNanoseconds;
    bool found = false;
    for (int32_t i = 1;; ++i)
    {
        if (static_cast<uint32_t>(group->head.LoadTag()) != fenceTag - 1 || !m_ReadyStack->IsEmpty())
        {
            found = true;
            break;
        }
        CpuYield();
        if (i % kSpinIterationsPerClockRead == 0 && GetMonotonicNanoseconds() >= deadline)
            break;
    }
    AddOwnedCount(m_WaiterSpinNanoseconds, GetMonotonicNanoseconds() - start);
    return found;
}

void JobQueue::PushReady(JobRecord* first, JobRecord* last)
{
    // A chain holds the jobs of one group. Jobs of another queue's group (a dependency started
    // from here) go to that queue. Either way the workers are told: a worker woken for these
    // jobs may have looked before they were visible and gone back to sleep. Counted before the
    // push (from then on the records may already be running elsewhere), up to the most workers
    // that a signal considers.
    JobQueue* target = first->group->queue;
    int32_t count = 1;
    for (const JobRecord* record = first; record != last && count < target->m_WorkerCount;
         record = record->GetNextRecord())
        ++count;
    if (target != this)
    {
        target->HandOverReady(first, last, count);
        return;
    }
    m_ReadyStack->PushChain(first, last);
    SignalWorkers(count);
}

void JobQueue::HandOverReady(JobRecord* first, JobRecord* last, int32_t count)
{
    // Once the chain is pushed, this queue's workers may run the jobs and, shutting down when
    // idle, destroy the queue before the signal: Shutdown waits for hand-overs in progress.
    // The queue is alive at the start, as the chain's jobs still count as pending on it.
    __atomic_add_fetch(&m_HandOvers, 1, __ATOMIC_SEQ_CST);
    m_ReadyStack->PushChain(first, last);
    SignalWorkers(count);
    __atomic_sub_fetch(&m_HandOvers, 1, __ATOMIC_RELEASE);
}

void JobQueue::AddJobsBehindDependency(JobGroup* group, JobRecord* first, JobRecord* last)
{
    JobGroup* dependency = group->dependency;
    uint32_t fenceTag = group->dependencyTag;
    for (;;)
    {
        if (dependency == nullptr || IsAnyRootGroup(dependency))
        {
            PushReady(first, last);
            return;
        }
        AtomicListNode* dependencyFirst;
        uint64_t tag;
        dependency->head.Load(dependencyFirst, tag);
        const uint32_t state = static_cast<uint32_t>(tag);
        if (state == fenceTag - 1)
        {
            // Running: wait in its list; when it finished meanwhile, the jobs are free to run.
            if (!dependency->head.TryPushChain(first, last, tag))
                PushReady(first, last);
            return;
        }
        if (state != fenceTag - 2)
        {
            PushReady(first, last);   // done
            return;
        }
        // Pending: start it ourselves so that our jobs are not stuck behind a group nobody starts.
        JobRecord* dependencyJobs = static_cast<JobRecord*>(dependency->head.TryTakeAndAdvance(dependencyFirst, tag));
        if (dependencyJobs == nullptr)
        {
            // Someone else started it: it runs now, or is already done.
            if (!dependency->head.TryPushChain(first, last, tag + 1))
                PushReady(first, last);
            return;
        }
        // We hold its jobs, so it cannot finish before our chain is in its list.
        JobRecord* dependencyLast = dependency->lastJob;
        JobGroup* next = dependency->dependency;
        const uint32_t nextTag = dependency->dependencyTag;
        if (!dependency->head.TryPushChain(first, last, tag + 1))
            PushReady(first, last);
        first = dependencyJobs;
        last = dependencyLast;
        dependency = next;
        fenceTag = nextTag;
    }
}

bool JobQueue::ExecuteJob(JobRecord* record, uint64_t doneTag, uint32_t decrement)
{
    JobGroup* group = record->group;
    __atomic_add_fetch(&group->queue->m_TakenJobs, 1, __ATOMIC_SEQ_CST);
    if (HasRealDependency(group))
        WaitForJobGroup(group->dependency, group->dependencyTag);

    // Read before our share is counted off: once it is, another thread may finish and recycle
    // the group unless the completion is still due.
    const JobFunc completion = group->completion;
    void* const completionUserData = group->completionUserData;

    CallJob(record);

    uint32_t remaining = __atomic_sub_fetch(&group->remaining, decrement, __ATOMIC_SEQ_CST);
    if (completion != nullptr && (remaining & kJobGroupCountMask) == 1)
    {
        completion(completionUserData);
        remaining = __atomic_sub_fetch(&group->remaining, 1, __ATOMIC_SEQ_CST);
    }
    const bool finished = (remaining & kJobGroupCountMask) == 0;
    if (finished)
    {
        JobRecord* waiting = static_cast<JobRecord*>(group->head.TakeAndSetTag(doneTag));
        // Dependent jobs are collected into one ready chain per queue (consecutive records of the
        // same queue; the list holds whole chains of dependent groups).
        JobQueue* readyQueue = nullptr;
        JobRecord* readyFirst = nullptr;
        JobRecord* readyLast = nullptr;
        int32_t readyCount = 0;
        JobRecord* freeFirst = nullptr;
        JobRecord* freeLast = nullptr;
        while (waiting != nullptr)
        {
            JobRecord* next = waiting->GetNextRecord();
            if (waiting->group == nullptr)
            {
                waiting->function(waiting->userData);
                waiting->SetNext(freeFirst);
                freeFirst = waiting;
                if (freeLast == nullptr)
                    freeLast = waiting;
            }
            else
            {
                JobQueue* queue = waiting->group->queue;
                if (queue != readyQueue && readyFirst != nullptr)
                {
                    readyQueue->HandOverReady(readyFirst, readyLast, readyCount);
                    readyFirst = nullptr;
                    readyLast = nullptr;
                    readyCount = 0;
                }
                readyQueue = queue;
                waiting->SetNext(readyFirst);
                readyFirst = waiting;
                if (readyLast == nullptr)
                    readyLast = waiting;
                ++readyCount;
            }
            waiting = next;
        }
        if (readyFirst != nullptr)
        {
            readyQueue->HandOverReady(readyFirst, readyLast, readyCount);
        }
        if (freeFirst != nullptr)
            s_FreeRecords->PushChain(freeFirst, freeLast);
        // With the queue reference still set, whoever clears it recycles the group.
        if (remaining == 0)
            FreeGroupNode(group->node, (decrement & kJobGroupQueueReference) != 0);
    }
    FreeRecord(record);
    return finished;
}

void JobQueue::ClearQueueReference(JobGroup* group)
{
    const uint32_t remaining = __atomic_and_fetch(&group->remaining, ~kJobGroupQueueReference, __ATOMIC_SEQ_CST);
    if (remaining != 0)
        return;
    // Its last job has been counted off; wait until the finishing thread has marked it done.
    while ((group->head.LoadTag() & 1) != 0)
        CpuYield();
    FreeGroupNode(group->node, true);
}

// Takes the group's jobs (pending to running): 1 when its only job ran here, -1 when its first job
// ran here and the rest are ready, 2 when its jobs are ready or wait for its dependency, 0 when
// another thread had taken them.
int32_t JobQueue::StartGroup(JobGroup* group, JobRecord* first, uint64_t tag, uint32_t decrement, bool runFirstHere)
{
    if (first != nullptr && group->head.TryTakeAndAdvance(first, tag) != nullptr)
        return StartTakenGroup(group, first, tag, decrement, runFirstHere);
    if ((decrement & kJobGroupQueueReference) != 0)
        ClearQueueReference(group);
    return 0;
}

// The rest of StartGroup once the group's jobs (first, pending tag) are this thread's.
int32_t JobQueue::StartTakenGroup(JobGroup* group, JobRecord* first, uint64_t tag, uint32_t decrement, bool runFirstHere)
{
    JobRecord* last = group->lastJob;
    int32_t result = 2;
    if (HasRealDependency(group))
    {
        AddJobsBehindDependency(group, first, last);
    }
    else if (runFirstHere)
    {
        JobRecord* rest = first->GetNextRecord();
        if (rest != nullptr)
            PushReady(rest, last);
        result = rest != nullptr ? -1 : 1;
        ExecuteJob(first, tag + 2, decrement);
        return result;
    }
    else
    {
        PushReady(first, last);
    }
    if ((decrement & kJobGroupQueueReference) != 0)
        ClearQueueReference(group);
    return result;
}

bool JobQueue::StartQueuedNode(AtomicNode* node)
{
    // The node handed back is not the one that was enqueued (that one is now the queue's
    // placeholder); from here on it is the one that represents the group.
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->node = node;
    // The head read in two plain halves: a torn reading only fails the exchange, which then
    // hands back the pair as it is.
    AtomicListNode* first;
    uint64_t tag;
    group->head.LoadSeparately(first, tag);
    while ((tag & 1) == 0 && first != nullptr)
    {
        AtomicListNode* current = first;
        uint64_t currentTag = tag;
        if (group->head.CompareExchange(current, currentTag, nullptr, tag + 1))
            return StartTakenGroup(group, static_cast<JobRecord*>(first), tag, kJobGroupQueueReference | 1u, true) != 0;
        first = current;
        tag = currentTag;
    }
    ClearQueueReference(group);
    return false;
}

bool JobQueue::RunOneReadyJob(JobGroup* waitedGroup, bool* finishedWaited)
{
    JobRecord* record = static_cast<JobRecord*>(PopNode(m_ReadyStack));
    if (record == nullptr)
        return false;
    JobGroup* group = record->group;
    const bool finished = ExecuteJob(record, group->head.LoadTag() + 1, 1);
    if (finishedWaited != nullptr)
        *finishedWaited = finished && group == waitedGroup;
    return true;
}

bool JobQueue::StartOneQueuedGroup(bool* started)
{
    AtomicNode* node = DequeueNode(m_GroupQueue);
    if (node == nullptr)
        return false;
    const bool groupStarted = StartQueuedNode(node);
    if (started != nullptr)
        *started = groupStarted;
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr)
        return false;
    return queue->RunOneReadyJob(nullptr, nullptr) || queue->StartOneQueuedGroup();
}

void* JobQueue::WorkerEntry(void* self)
{
    static_cast<JobQueue*>(self)->WorkerLoop();
    return nullptr;
}

void JobQueue::WorkerLoop()
{
    WorkerIdleCounters& counters = m_IdleCounters[Thread::GetCurrentThread() - m_Threads];
    FlowWatch watch{0, LoadScheduledJobs()};
    bool woken = false;   // just woken from sleep
    BeginWorkerStock();
    __atomic_add_fetch(&m_ActiveWorkers, 1, __ATOMIC_SEQ_CST);
    for (;;)
    {
        const int32_t quitMode = __atomic_load_n(&m_QuitMode, __ATOMIC_SEQ_CST);
        if (quitMode == kQuitImmediately)
            break;
        bool found = RunOneReadyJob(nullptr, nullptr);
        // A group that another thread has started meanwhile leaves only its node here.
        if (found || StartOneQueuedGroup(&found))
        {
            // Work found on waking came as this worker watched: more may follow it.
            if (woken && found)
            {
                watch.lastArrival = GetMonotonicNanoseconds();
                woken = false;
            }
            continue;
        }
        woken = false;
        if (quitMode == kQuitWhenIdle)
        {
            // Idle only when every job scheduled here has been taken: jobs still waiting for a
            // dependency (possibly on another queue) arrive on the ready stack later.
            if (LoadPendingJobs() <= 0)
                break;
            Thread::Sleep(0);
            continue;
        }
        if (SpinForWork(counters, watch))
            continue;
        if (LoadPendingJobs() < __atomic_load_n(&m_ActiveWorkers, __ATOMIC_SEQ_CST))
        {
            AddOwnedCount(counters.sleeps, uint64_t{1});
            __atomic_sub_fetch(&m_ActiveWorkers, 1, __ATOMIC_SEQ_CST);
            m_Semaphore.Wait();
            __atomic_add_fetch(&m_ActiveWorkers, 1, __ATOMIC_SEQ_CST);
            // The work this worker was woken for came before it woke: only finding it is a sign
            // of more (another thread may have taken it meanwhile).
            watch.scheduledSeen = LoadScheduledJobs();
            woken = true;
            WakeMoreWorkers();
        }
        else
        {
            // Jobs are owed that wait for a dependency running elsewhere: this worker yields
            // until they come, which counts as waiting too.
            const int64_t start = GetMonotonicNanoseconds();
            Thread::Sleep(0);
            AddOwnedCount(counters.spinNanoseconds, GetMonotonicNanoseconds() - start);
        }
    }
    __atomic_sub_fetch(&m_ActiveWorkers, 1, __ATOMIC_SEQ_CST);
    EndWorkerStock();
}

void JobQueue::WaitForJobGroup(JobGroup* group, uint32_t fenceTag)
{
    if (IsGroupFenceDone(group, fenceTag))
        return;
    const bool mayBlock = CurrentThreadIsMainThread();
    for (;;)
    {
        AtomicListNode* first;
        uint64_t tag;
        group->head.Load(first, tag);
        const uint32_t state = static_cast<uint32_t>(tag);
        if (state == fenceTag - 2)
        {
            if (first == nullptr)
                return;   // a group without jobs never runs (the root group)
            // Still pending: start it here. A group of this queue runs its first job on this
            // thread; a group of another queue (the background worker's, whose jobs keep to their
            // own threads and priority) goes to that queue's ready jobs, and this thread waits.
            // The group may finish and its record be reused for a new group meanwhile: its queue
            // is then the new group's, and the start below fails on the changed tag.
            const bool ownQueue = __atomic_load_n(&group->queue, __ATOMIC_RELAXED) == this;
            if (StartGroup(group, static_cast<JobRecord*>(first), tag, 1, ownQueue) == 1)
                return;
            continue;
        }
        if (state != fenceTag - 1)
            return;

        bool finishedWaited = false;
        if (RunOneReadyJob(group, &finishedWaited))
        {
            if (finishedWaited)
                return;
            continue;
        }
        if (mayBlock)
        {
            // A group that is about to finish, or new ready work, is worth a short spin.
            if (SpinWhileGroupRuns(group, fenceTag))
                continue;
            // Sleep until the thread that finishes the group signals us.
            Semaphore* semaphore = GetWaitSemaphore();
            JobRecord* waiter = AllocateRecord();
            waiter->function = &SignalWaiter;
            waiter->userData = semaphore;
            waiter->flags = 0;
            waiter->group = nullptr;
            if (group->head.TryPushChain(waiter, waiter, tag))
                semaphore->WaitForSignal();
            else
                FreeRecord(waiter);
        }
        else
        {
            sched_yield();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The global queue

int32_t ComputeJobQueueWorkerCount(int32_t processorCount)
{
    int32_t count = processorCount - 1;
    if (count < 1)
        count = 1;
    if (count > kMaxJobQueueWorkers)
        count = kMaxJobQueueWorkers;
    return count;
}

void CreateJobQueue(int32_t workerCount)
{
    if (LoadJobQueue() != nullptr)
        return;
    int32_t count = workerCount > 0 ? workerCount : ComputeJobQueueWorkerCount(GetProcessorCount());
    if (count > kMaxJobQueueWorkers)
        count = kMaxJobQueueWorkers;
    JobQueue* queue = VEXRA_NEW(JobQueue, MemLabel::JobScheduler)(count, "Vexra Job System", "Worker Thread",
                                                                  kJobWorkerTempAllocatorSize, kNormalPriority,
                                                                  kJobWorkerIdleSpinMicroseconds, kJobWaitSpinMicroseconds);
    __atomic_store_n(&s_JobQueue, queue, __ATOMIC_RELEASE);
    BackgroundWorker* background = VEXRA_NEW(BackgroundWorker, MemLabel::JobScheduler)();
    __atomic_store_n(&s_BackgroundWorker, background, __ATOMIC_RELEASE);
}

namespace
{
constexpr int32_t kMaxJobQueueShutdownHooks = 4;
constinit JobQueueShutdownHook s_JobQueueShutdownHooks[kMaxJobQueueShutdownHooks] = {};
}  // namespace

void AddJobQueueShutdownHook(JobQueueShutdownHook hook)
{
    VEXRA_ASSERT(hook != nullptr);
    for (JobQueueShutdownHook& slot : s_JobQueueShutdownHooks)
        if (slot == hook)
            return;
    for (JobQueueShutdownHook& slot : s_JobQueueShutdownHooks)
        if (slot == nullptr)
        {
            slot = hook;
            return;
        }
    VEXRA_ASSERT_MSG(false, "more job queue shutdown hooks than kMaxJobQueueShutdownHooks");
}

void RemoveJobQueueShutdownHook(JobQueueShutdownHook hook)
{
    for (JobQueueShutdownHook& slot : s_JobQueueShutdownHooks)
        if (slot == hook)
            slot = nullptr;
}

void DestroyJobQueue()
{
    if (LoadJobQueue() != nullptr)
        for (JobQueueShutdownHook hook : s_JobQueueShutdownHooks)
            if (hook != nullptr)
                hook();
    if (BackgroundWorker* background = __atomic_load_n(&s_BackgroundWorker, __ATOMIC_ACQUIRE))
    {
        // Its workers may still wait for fences (and so look up the queues) while they finish.
        background->GetQueue().Shutdown(JobQueue::kQuitWhenIdle);
        __atomic_store_n(&s_BackgroundWorker, static_cast<BackgroundWorker*>(nullptr), __ATOMIC_RELEASE);
        VEXRA_DELETE(background, MemLabel::JobScheduler);
    }
    if (JobQueue* queue = LoadJobQueue())
    {
        queue->Shutdown(JobQueue::kQuitImmediately);
        __atomic_store_n(&s_JobQueue, static_cast<JobQueue*>(nullptr), __ATOMIC_RELEASE);
        VEXRA_DELETE(queue, MemLabel::JobScheduler);
    }
}

JobQueue* GetJobQueue()
{
    return LoadJobQueue();
}

bool JobQueueExists()
{
    return LoadJobQueue() != nullptr;
}

int32_t GetJobQueueThreadCount()
{
    JobQueue* queue = LoadJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}

// ---------------------------------------------------------------------------------------------
// Scheduling

namespace
{
// Creates and fills a for-each group (count > 0) on the queue.
JobGroup* CreateForEachGroup(JobQueue& queue, JobForEachFunc function, void* userData, int32_t count,
                             const JobFence& dependency, JobFunc combine)
{
    JobGroup* group = queue.CreateGroup(count, dependency.group, dependency.tag);
    const uint32_t multi = count > 1 ? kJobFlagMultiJobGroup : 0u;
    uint32_t index = 0;
    for (JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst()); record != nullptr;
         record = record->GetNextRecord(), ++index)
    {
        record->forEachFunction = function;
        record->userData = userData;
        record->flags = kJobFlagHasIndex | multi | (index & kJobFlagIndexMask);
    }
    if (combine != nullptr)
    {
        group->completion = combine;
        group->completionUserData = userData;
        __atomic_add_fetch(&group->remaining, 1, __ATOMIC_RELAXED);
    }
    return group;
}

JobGroup* CreateSingleJobGroup(JobQueue& queue, JobFunc function, void* userData, const JobFence& dependency)
{
    JobGroup* group = queue.CreateGroup(1, dependency.group, dependency.tag);
    JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst());
    record->function = function;
    record->userData = userData;
    record->flags = 0;
    return group;
}
}

void JobFence::Sync(JobFence& fence)
{
    if (fence.IsEmpty())
        return;
    if (!fence.IsBatch() && IsGroupFenceDone(fence.group, fence.tag))
    {
        fence.Clear();
        return;
    }
    if (fence.IsBatch())
    {
        JobFenceBatch* batch = GetFenceBatch(fence);
        fence.Clear();
        WaitForFenceBatch(batch);
        MemoryFree(batch, MemLabel::TempJobAlloc);
        return;
    }
    WaitForJobFence(fence);
    fence.Clear();
}

void WaitForJobFence(const JobFence& fence)
{
    if (fence.IsEmpty())
        return;
    if (fence.IsBatch())
    {
        WaitForFenceBatch(GetFenceBatch(fence));
        return;
    }
    if (JobQueue* queue = WaitingQueue())
    {
        queue->WaitForJobGroup(fence.group, fence.tag);
        return;
    }
    while (!IsGroupFenceDone(fence.group, fence.tag))
        sched_yield();
}

bool IsJobFenceDone(const JobFence& fence)
{
    if (fence.IsEmpty())
        return true;
    if (fence.IsBatch())
    {
        const JobFenceBatch* batch = GetFenceBatch(fence);
        for (int32_t i = 0; i < batch->count; ++i)
        {
            if (!IsJobFenceDone(batch->fences[i]))
                return false;
        }
        return true;
    }
    return IsGroupFenceDone(fence.group, fence.tag);
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t mode)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), mode);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int32_t mode)
{
    const JobFence dependency = dependsOn;   // copied first: dependsOn may be the fence itself
    JobFence::Sync(fence);
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr)
    {
        WaitForJobFence(dependency);
        function(userData);
        return;
    }
    JobGroup* group = CreateSingleJobGroup(*queue, function, userData, ResolveDependency(dependency));
    fence = queue->ScheduleGroup(group, mode);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count, JobFunc combine,
                        int32_t mode)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, mode);
}

// With no queue, or nothing to hand out, a for-each runs on the calling thread (a for-each over
// nothing still owes its combine).
static void RunForEachHere(const JobFence& dependency, JobForEachFunc function, void* userData, int32_t count,
                           JobFunc combine)
{
    WaitForJobFence(dependency);
    for (int32_t i = 0; i < count; ++i)
        function(userData, static_cast<unsigned>(i));
    if (combine != nullptr)
        combine(userData);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                               const JobFence& dependsOn, JobFunc combine, int32_t mode)
{
    const JobFence dependency = dependsOn;
    JobFence::Sync(fence);
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr || count <= 0)
    {
        RunForEachHere(dependency, function, userData, count, combine);
        return;
    }
    JobGroup* group = CreateForEachGroup(*queue, function, userData, count, ResolveDependency(dependency), combine);
    fence = queue->ScheduleGroup(group, mode);
}

void ScheduleDifferentJobs(JobFence& fence, const JobFunctionAndData* jobs, int32_t count, const JobFence& dependsOn,
                           int32_t mode)
{
    if (count <= 0)
        return;
    const JobFence dependency = dependsOn;
    JobFence::Sync(fence);
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr)
    {
        WaitForJobFence(dependency);
        for (int32_t i = 0; i < count; ++i)
            jobs[i].function(jobs[i].userData);
        return;
    }
    const JobFence resolved = ResolveDependency(dependency);
    JobGroup* group = queue->CreateGroup(count, resolved.group, resolved.tag);
    const uint32_t multi = count > 1 ? kJobFlagMultiJobGroup : 0u;
    int32_t index = 0;
    for (JobRecord* record = static_cast<JobRecord*>(group->head.LoadFirst()); record != nullptr;
         record = record->GetNextRecord(), ++index)
    {
        record->function = jobs[index].function;
        record->userData = jobs[index].userData;
        record->flags = multi;
    }
    fence = queue->ScheduleGroup(group, mode);
}

// ---------------------------------------------------------------------------------------------
// Fence batches

void BeginFenceBatch(JobFence& fence, int32_t capacity)
{
    JobFence::Sync(fence);
    fence.group = reinterpret_cast<JobGroup*>(AllocateFenceBatch(capacity));
    fence.tag = JobFence::kJobFenceBatchTag;
}

void ScheduleJobForEachIntoBatch(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                                 const JobFence& dependsOn, JobFunc combine, int32_t mode)
{
    if (!fence.IsBatch())
    {
        ScheduleJobForEachDepends(fence, function, userData, count, dependsOn, combine, mode);
        return;
    }
    JobFence scheduled;
    ScheduleJobForEachDepends(scheduled, function, userData, count, dependsOn, combine, mode);
    if (scheduled.IsEmpty())
        return;
    JobFenceBatch* batch = GetFenceBatch(fence);
    if (batch->count == batch->capacity)
    {
        // Full: move to a batch twice the size rather than dropping the fence.
        JobFenceBatch* bigger = AllocateFenceBatch(batch->capacity * 2);
        for (int32_t i = 0; i < batch->count; ++i)
            bigger->fences[i] = batch->fences[i];
        bigger->count = batch->count;
        MemoryFree(batch, MemLabel::TempJobAlloc);
        batch = bigger;
        fence.group = reinterpret_cast<JobGroup*>(batch);
    }
    batch->fences[batch->count++] = scheduled;
}

void EndFenceBatch(JobFence& fence, int32_t mode)
{
    if (!fence.IsBatch())
        return;
    JobFenceBatch* batch = GetFenceBatch(fence);
    fence.Clear();
    if (batch->count == 0)
    {
        MemoryFree(batch, MemLabel::TempJobAlloc);
        return;
    }
    const JobFence first = batch->fences[0];
    ScheduleJobDepends(fence, &WaitForFenceBatchJob, batch, first, mode);
}

// ---------------------------------------------------------------------------------------------
// JobBatchDispatcher

JobBatchDispatcher::JobBatchDispatcher(int32_t mode, int32_t maximumJobs)
{
    if (maximumJobs == -2)
    {
        maximumJobs = GetJobQueueThreadCount();
        if (maximumJobs < 1)
            maximumJobs = 1;
    }
    m_MaximumJobs = maximumJobs;
    if ((mode & kJobModeDefaultDependency) != 0)
    {
        if (JobQueue* queue = LoadJobQueue())
            m_DefaultDependency = queue->GetRootFence();
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::Add(JobGroup* group, int32_t jobCount, JobFence& fence)
{
    // Marked as referenced by the group queue from the start: a dependent job or a wait may
    // start it before the kick, and then the kick's dequeue only drops the reference.
    __atomic_or_fetch(&group->remaining, kJobGroupQueueReference, __ATOMIC_SEQ_CST);
    group->kickMode = kJobModeQueue;
    const uint32_t tag = static_cast<uint32_t>(group->head.LoadTag());
    if (m_LastGroup != nullptr)
        m_LastGroup->node->SetNext(group->node);
    else
        m_FirstGroup = group;
    m_LastGroup = group;
    fence = JobFence{group, tag + 2};
    m_PendingJobs += jobCount;
    if (m_MaximumJobs >= 0 && m_PendingJobs >= m_MaximumJobs)
        KickJobs();
}

void JobBatchDispatcher::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn)
{
    const JobFence dependency = dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn;
    JobFence::Sync(fence);
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr)
    {
        WaitForJobFence(dependency);
        function(userData);
        return;
    }
    JobGroup* group = CreateSingleJobGroup(*queue, function, userData, ResolveDependency(dependency));
    Add(group, 1, fence);
}

void JobBatchDispatcher::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                                            JobFunc combine, const JobFence& dependsOn)
{
    const JobFence dependency = dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn;
    JobFence::Sync(fence);
    JobQueue* queue = LoadJobQueue();
    if (queue == nullptr || count <= 0)
    {
        RunForEachHere(dependency, function, userData, count, combine);
        return;
    }
    JobGroup* group = CreateForEachGroup(*queue, function, userData, count, ResolveDependency(dependency), combine);
    Add(group, count, fence);
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    JobQueue* queue = LoadJobQueue();
    if (queue != nullptr)
        queue->KickGroupChain(m_FirstGroup->node, m_LastGroup->node, m_PendingJobs);
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobs = 0;
}

// ---------------------------------------------------------------------------------------------
// BackgroundWorker

BackgroundWorker::BackgroundWorker(int32_t threadCount)
{
    m_Queue = VEXRA_NEW(JobQueue, MemLabel::JobScheduler)(threadCount, "BackgroundWorker", "BackgroundWorker",
                                                          kBackgroundWorkerTempAllocatorSize, kLowPriority);
    m_MainThreadJobs = AtomicQueue::Create();
    m_FreeMainThreadNodes = AtomicStack::Create();
}

BackgroundWorker::~BackgroundWorker()
{
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    VEXRA_DELETE(m_Queue, MemLabel::JobScheduler);
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        AtomicNode::Destroy(node);
    AtomicQueue::Destroy(m_MainThreadJobs);
    for (AtomicListNode* node = m_FreeMainThreadNodes->PopAll(); node != nullptr;)
    {
        AtomicListNode* next = node->GetNext();
        AtomicNode::Destroy(static_cast<AtomicNode*>(node));
        node = next;
    }
    AtomicStack::Destroy(m_FreeMainThreadNodes);
}

JobFence BackgroundWorker::ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn)
{
    JobGroup* group = CreateSingleJobGroup(*m_Queue, function, userData, ResolveDependency(dependsOn));
    return m_Queue->ScheduleGroup(group, kJobModeQueue);
}

void BackgroundWorker::ScheduleMainThreadJob(JobFunc function, void* userData)
{
    AtomicNode* node = static_cast<AtomicNode*>(PopNode(m_FreeMainThreadNodes));
    if (node == nullptr)
        node = AtomicNode::Create();
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    node->SetData(2, nullptr);
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundWorker::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = DequeueNode(m_MainThreadJobs))
    {
        const JobFunc function = reinterpret_cast<JobFunc>(node->GetData(0));
        void* const userData = node->GetData(1);
        m_FreeMainThreadNodes->Push(node);
        function(userData);
    }
}

BackgroundWorker* GetBackgroundWorker()
{
    return __atomic_load_n(&s_BackgroundWorker, __ATOMIC_ACQUIRE);
}
