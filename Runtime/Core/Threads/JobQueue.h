#pragma once
// The job system: one global job queue with "Worker Thread" threads, job groups with
// dependencies, fences, a dispatcher that batches groups and a background worker with
// long-running low-priority threads and a queue of work for the main thread.
//
//     JobFence fence;
//     ScheduleJobForEach(fence, &CullRange, &context, rangeCount, &CombineRanges);
//     ...                      // the main thread carries on
//     JobFence::Sync(fence);   // helps with queued jobs while it waits
//
// Everything is lock-free except the sleeping of idle workers (and of the main thread while it
// waits for a group that other threads are finishing). Any thread may schedule, wait and
// execute. A thread other than the main thread that waits never sleeps: it runs other jobs, or
// yields the processor when none is ready.
//
// Idle workers spin only while work is expected soon, and sleep otherwise. A worker that runs out
// of work watches for more while work keeps coming: until a short while (the global queue's
// workers 5 us) after it last saw work come, whichever thread took it, two workers at most (the
// others sleep). Scheduling wakes sleepers only for the jobs that the spinning workers do not
// cover, so a burst of jobs costs at most one wake-up per worker, and a worker woken for work
// that another thread has taken meanwhile, or one whose group has run out, goes back to sleep at
// once: between the stages of a frame the workers sleep. Jobs that become visible later (the
// rest of a group that a thread starts, jobs whose dependency is done) signal the workers again,
// so that a worker woken before them misses none. Of those sleepers the scheduling thread wakes
// one; a worker woken from sleep wakes up to two of the others the jobs still pending need (the
// woken wake on as a tree), so that the scheduling thread pays for one wake-up per call however
// large the group. Waking takes tens of microseconds: a caller that knows work is coming says so
// with ExpectWork, which wakes the workers the work will need the same way and keeps idle
// workers spinning until the work has come. The main thread spins a while longer (50 us on the
// global queue) before it sleeps on a group that is running elsewhere: the frame waits for it.
// Sync and IsJobFenceDone on a fence that is done read its tag and return without a locked
// instruction. GetIdleStatistics tells how long the queue's threads spent spinning.
//
// Workers start when work first needs them: scheduling starts as many of the threads not yet
// running as it would otherwise wake (under a lock taken only while some are still unstarted),
// so a queue nothing is scheduled on never starts a thread.
#include <cstdint>

#include "Runtime/Core/Threads/JobSemaphore.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

// What a queue's threads spent waiting for work, counted from the queue's creation (a snapshot:
// a spin counts once it has ended). Spins are timed with the monotonic clock; a spinning thread
// keeps its processor, so the time is also the processor time it took (more, when the thread was
// descheduled in its spin).
struct JobQueueIdleStatistics
{
    int64_t workerSpinNanoseconds = 0;   // idle workers watching for work (or yielding for it)
    int64_t waiterSpinNanoseconds = 0;   // the main thread spinning on a group running elsewhere
    uint64_t workerSpins = 0;            // spins of idle workers
    uint64_t workerSleeps = 0;           // idle workers that went to sleep on the semaphore
};

class JobQueue
{
public:
    // quitMode values.
    enum : int32_t
    {
        kQuitNone = 0,
        kQuitImmediately = 1,      // workers stop after their current job
        kQuitWhenIdle = 2,         // workers stop once no work is left
    };

    // Sets up workerCount threads (at least 1) named threadName, each with a temporary
    // allocator of tempAllocatorSize bytes and the given priority, started as work comes. An idle
    // worker spins for new work while work keeps coming, up to idleSpinMicroseconds after the
    // last it saw come, and while announced work (ExpectWork) has not come; then it sleeps (0: it
    // sleeps at once). The main thread waiting on a group of this queue that runs elsewhere spins
    // waitSpinMicroseconds (-1: idleSpinMicroseconds) before it sleeps.
    JobQueue(int32_t workerCount, const char* queueName, const char* threadName, uint64_t tempAllocatorSize,
             int32_t priority, int32_t idleSpinMicroseconds = 0, int32_t waitSpinMicroseconds = -1);
    // Shuts down with kQuitImmediately when Shutdown was not called.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Only the first call acts: sets the quit mode, wakes and joins every worker and releases
    // the queue's structures.
    void Shutdown(int32_t quitMode);

    // A pending group of jobCount jobs (records linked in order, none filled in yet) that runs
    // after dependency's group (none: no dependency).
    JobGroup* CreateGroup(int32_t jobCount, JobGroup* dependency, uint32_t dependencyTag);
    // Puts a created group into play; the fence of a group without jobs is empty.
    JobFence ScheduleGroup(JobGroup* group, int32_t mode);

    // Says that work for workerCount workers (at most the worker count) will be scheduled
    // within microseconds: the workers short of that count that are neither awake nor being
    // woken are woken (one wake-up paid here, the woken wake the rest), and idle workers spin
    // until the work has come (workerCount jobs scheduled after this call) or the time has
    // passed, so that the work finds them awake. A later call replaces the count and the work
    // awaited and never shortens the time. Nothing happens on a queue whose workers do not spin.
    void ExpectWork(int32_t workerCount, int32_t microseconds);
    // Waits until the group behind (group, fenceTag) is done, running jobs meanwhile.
    void WaitForJobGroup(JobGroup* group, uint32_t fenceTag);
    // On the global queue: runs one ready job or starts one queued group; true when it did.
    static bool ExecuteOneJob();

    void SetThreadsPriority(int32_t priority);

    int32_t GetWorkerCount() const { return m_WorkerCount; }
    // Workers started so far (they start as work needs them, and stay until shutdown).
    int32_t GetStartedWorkerCount() const { return __atomic_load_n(&m_StartedWorkers, __ATOMIC_ACQUIRE); }
    // Idle workers spinning for work (a snapshot).
    int32_t GetSpinningWorkerCount() const { return __atomic_load_n(&m_SpinningWorkers, __ATOMIC_ACQUIRE); }
    // Started workers asleep on the queue, no signal on its way to them (a snapshot).
    int32_t GetSleepingWorkerCount() const;
    // The sum over the queue's workers and the main thread (see JobQueueIdleStatistics).
    JobQueueIdleStatistics GetIdleStatistics() const;
    // Jobs scheduled on this queue and not yet taken (a snapshot; 0 once all work is done).
    int32_t GetPendingJobCount() const { return static_cast<int32_t>(LoadPendingJobs()); }
    const char* GetName() const { return m_Name; }
    const char* GetThreadName() const { return m_ThreadName; }
    Thread& GetWorker(int32_t index) { return m_Threads[index]; }
    // The root group's fence: depending on it means no dependency (one empty root group, which
    // never runs, serves every queue).
    JobFence GetRootFence() const { return JobFence{m_RootGroup, m_RootTag}; }
    bool IsRootGroup(const JobGroup* group) const { return group == m_RootGroup; }

    // Queue internals used by the batch dispatcher.
    void KickGroupChain(AtomicNode* firstNode, AtomicNode* lastNode, int32_t jobCount);

private:
    // One worker's idle counters, on a cache line of its own; only that worker writes them.
    struct alignas(64) WorkerIdleCounters
    {
        int64_t spinNanoseconds;   // accessed atomically
        uint64_t spins;            // accessed atomically
        uint64_t sleeps;           // accessed atomically
    };

    // What an idle worker knows of the flow of work (its own).
    struct FlowWatch
    {
        int64_t lastArrival;      // when work last came while it watched (monotonic ns)
        uint64_t scheduledSeen;   // the scheduled-job count it last compared with
    };

    static void* WorkerEntry(void* self);
    void WorkerLoop();
    bool RunOneReadyJob(JobGroup* waitedGroup, bool* finishedWaited);
    bool StartOneQueuedGroup(bool* started = nullptr);
    bool ExecuteJob(JobRecord* record, uint64_t doneTag, uint32_t decrement);
    int32_t StartGroup(JobGroup* group, JobRecord* first, uint64_t tag, uint32_t decrement, bool runFirstHere);
    int32_t StartTakenGroup(JobGroup* group, JobRecord* first, uint64_t tag, uint32_t decrement, bool runFirstHere);
    bool StartQueuedNode(AtomicNode* node);
    void ClearQueueReference(JobGroup* group);
    void AddJobsBehindDependency(JobGroup* group, JobRecord* first, JobRecord* last);
    void PushReady(JobRecord* first, JobRecord* last);
    void SignalWorkers(int32_t jobCount);
    void WakeMoreWorkers();
    int32_t CountAwakeOrWakingWorkers() const;
    int32_t StartWorkers(int32_t count);
    void HandOverReady(JobRecord* first, JobRecord* last, int32_t count);
    bool HasVisibleWork() const;
    int64_t LoadPendingJobs() const;
    uint64_t LoadScheduledJobs() const;
    bool SawNewWork(FlowWatch& watch, int64_t now) const;
    int64_t AnnouncedWorkEnd() const;
    int64_t SpinEnd(FlowWatch& watch, int64_t now) const;
    bool SpinForWork(WorkerIdleCounters& counters, FlowWatch& watch);
    bool SpinWhileGroupRuns(const JobGroup* group, uint32_t fenceTag);

    AtomicStack* m_ReadyStack;
    AtomicQueue* m_GroupQueue;
    JobGroup* m_RootGroup;
    uint32_t m_RootTag;
    int32_t m_WorkerCount;
    Thread* m_Threads;
    WorkerIdleCounters* m_IdleCounters;   // one per worker
    int64_t m_IdleSpinNanoseconds;
    int64_t m_WaitSpinNanoseconds;
    int32_t m_QuitMode = kQuitNone;   // accessed atomically
    int32_t m_StartedWorkers = 0;     // accessed atomically; raised under m_StartMutex
    bool m_ShutDown = false;
    Mutex m_StartMutex;
    const char* m_Name;
    const char* m_ThreadName;
    // The counters every scheduling call and every job change, each on a cache line of its own
    // so that the read-mostly fields above (which spinning workers read) stay shared. Jobs
    // pending are those scheduled minus those taken: the scheduling thread and the workers
    // each count on a line of their own instead of passing one line back and forth per job.
    alignas(64) uint64_t m_ScheduledJobs = 0;   // accessed atomically
    int32_t m_HandOvers = 0;   // threads handing ready jobs to this queue; accessed atomically
    alignas(64) uint64_t m_TakenJobs = 0;       // accessed atomically
    alignas(64) int32_t m_SpinningWorkers = 0;   // idle workers watching for work; accessed atomically
    int32_t m_ActiveWorkers = 0;   // accessed atomically
    // Announced work (ExpectWork): workers wanted awake, until when (monotonic ns), and the
    // scheduled-job count at which the work has come.
    int32_t m_ExpectedWorkers = 0;        // accessed atomically
    int64_t m_ExpectDeadline = 0;         // accessed atomically
    uint64_t m_ExpectScheduledEnd = 0;    // accessed atomically
    // The main thread's spins on groups running elsewhere (only the main thread adds to it).
    int64_t m_WaiterSpinNanoseconds = 0;   // accessed atomically
    alignas(64) JobSemaphore m_Semaphore;
};

// The worker count for a device with this many processors: processors - 1, clamped to 1..128.
int32_t ComputeJobQueueWorkerCount(int32_t processorCount);

// Creates the global queue "Vexra Job System" and then the background worker. workerCount 0
// takes ComputeJobQueueWorkerCount (GetProcessorCount ()); a positive count is used as given
// (at most 128). Does nothing when the queue exists.
void CreateJobQueue(int32_t workerCount = 0);
// Runs the shutdown hooks (below) while the queue still works, then destroys the background
// worker (letting it finish its queued work), then the global queue (workers stop after their
// current job) and the shared record pools.
void DestroyJobQueue();
// A fence kept past the call that scheduled its work (the particles' geometry-job fences, kept for
// the next update) points into the queue's groups: the area that keeps it adds a hook that syncs
// and clears it, so nothing follows a freed group once the queue is gone. Hooks are added by the
// class set-up of that area and removed by its clean-up, on the main thread; adding one that is
// there already does nothing. Without hooks DestroyJobQueue only destroys.
using JobQueueShutdownHook = void (*)();
void AddJobQueueShutdownHook(JobQueueShutdownHook hook);
void RemoveJobQueueShutdownHook(JobQueueShutdownHook hook);
JobQueue* GetJobQueue();
bool JobQueueExists();
// The global queue's worker count; 0 when there is no queue.
int32_t GetJobQueueThreadCount();

// Scheduling. Each call first waits for and clears the fence's previous work, then stores the
// new fence. Without a global queue the work runs at once on the calling thread and the fence
// stays empty.
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int32_t mode = kJobModeQueue);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                        int32_t mode = kJobModeQueue);
// count jobs calling function (userData, i) for i = 0..count-1; combine (when given) runs once
// with userData after all of them, on the thread that finished the last one. With count 0 the
// combine function runs at once (after the dependency) and the fence stays empty.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                        JobFunc combine = nullptr, int32_t mode = kJobModeQueue);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                               const JobFence& dependsOn, JobFunc combine = nullptr, int32_t mode = kJobModeQueue);
// One group of count plain jobs; nothing when count is 0.
void ScheduleDifferentJobs(JobFence& fence, const JobFunctionAndData* jobs, int32_t count, const JobFence& dependsOn,
                           int32_t mode = kJobModeQueue);

// Waiting.
void WaitForJobFence(const JobFence& fence);
bool IsJobFenceDone(const JobFence& fence);

// Fence batches: a fence that collects the fences of several for-each groups.
// BeginFenceBatch turns the fence into a batch with room for capacity fences (it grows when
// more are added); EndFenceBatch replaces the batch by the fence of one job that waits for every
// fence of the batch in order. Sync, WaitForJobFence and IsJobFenceDone also accept a batch.
void BeginFenceBatch(JobFence& fence, int32_t capacity);
void ScheduleJobForEachIntoBatch(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                                 const JobFence& dependsOn, JobFunc combine = nullptr, int32_t mode = kJobModeQueue);
void EndFenceBatch(JobFence& fence, int32_t mode = kJobModeQueue);

// Collects groups and hands them to the workers as one chain with one wake-up.
class JobBatchDispatcher
{
public:
    // maximumJobs: kick once this many jobs are pending; -2 = the worker count (at least 1),
    // -1 = only on KickJobs and at destruction. Bit 1 of mode makes dependency-free groups
    // depend on the root group (which means no dependency).
    explicit JobBatchDispatcher(int32_t mode = kJobModeQueue, int32_t maximumJobs = -2);
    // Kicks what is pending.
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn = JobFence());
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int32_t count,
                            JobFunc combine = nullptr, const JobFence& dependsOn = JobFence());
    void KickJobs();

    int32_t GetPendingJobs() const { return m_PendingJobs; }

private:
    void Add(JobGroup* group, int32_t jobCount, JobFence& fence);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobFence m_DefaultDependency;
    int32_t m_MaximumJobs;
    int32_t m_PendingJobs = 0;
};

// Long-running low-priority work on 16 "BackgroundWorker" threads, and a queue of work for the
// main thread.
class BackgroundWorker
{
public:
    enum { kThreadCount = 16 };
    explicit BackgroundWorker(int32_t threadCount = kThreadCount);
    // Lets the workers finish the jobs already queued; main-thread work still queued is dropped.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // One job on the background queue, run after dependsOn.
    JobFence ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn = JobFence());
    // Any thread: queues function (userData) for the main thread.
    void ScheduleMainThreadJob(JobFunc function, void* userData);
    // Main thread: runs every queued main-thread job in order (also ones queued meanwhile).
    void ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }

private:
    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeMainThreadNodes;
};

// The background worker of the global queue; null when there is none.
BackgroundWorker* GetBackgroundWorker();
