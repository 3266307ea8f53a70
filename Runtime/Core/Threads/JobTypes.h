#pragma once
// Records of the job system: job records, job groups and fences.
//
// A group's tag (kept in its list head together with the list's first record) tells its state:
// even (T) while the group is idle or waits to start, T + 1 while it runs, T + 2 once its last
// job has finished; the next use of the record starts from T + 2. A fence is (group, T + 2): the
// group is pending while its tag is F - 2, running while it is F - 1 and done for any other
// value, so a fence stays valid after its group record has been recycled.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Threads/AtomicContainers.h"

struct JobGroup;
class JobQueue;

// Job functions: a plain job gets its user data; a for-each job also gets its index.
using JobFunc = void (*)(void* userData);
using JobForEachFunc = void (*)(void* userData, unsigned index);

enum : uint32_t
{
    // Record flags.
    kJobFlagIndexMask = 0x3FFFFFFFu,   // the index passed to a for-each job
    kJobFlagHasIndex = 0x40000000u,    // call function (user data, index)
    kJobFlagMultiJobGroup = 0x80000000u,   // a record of a group with several jobs (informative)

    // JobGroup::remaining: bit 31 set while the group queue still references the group.
    kJobGroupQueueReference = 0x80000000u,
    kJobGroupCountMask = 0x7FFFFFFFu,
};

// Scheduling modes: kJobModeRunNow puts the jobs into play at once; any other mode hands the
// group to a worker through the group queue. Bit 1 only selects a dispatcher's default
// dependency and is ignored otherwise.
enum : int32_t
{
    kJobModeQueue = 0,
    kJobModeRunNow = 1,
    kJobModeDefaultDependency = 2,
};

// One job (40 bytes, pooled). A waiter record (group none) stands for a thread sleeping until a
// group completes: its user data is that thread's semaphore.
struct JobRecord : AtomicListNode
{
    union
    {
        JobFunc function;                // plain jobs and the waiter's signal
        JobForEachFunc forEachFunction;  // with kJobFlagHasIndex
    };
    void* userData;
    uint32_t flags;
    JobGroup* group;

    JobRecord* GetNextRecord() const { return static_cast<JobRecord*>(GetNext()); }
};
static_assert(sizeof(JobRecord) == 40, "job records are 40 bytes");

// A group of jobs (80 bytes, pooled).
struct JobGroup
{
    // While pending: the group's jobs. While running: the records waiting for it (dependent
    // jobs and waiter records). The tag is the group's state (see above).
    TaggedListHead head;
    // Jobs still to finish, plus 1 while a completion function is due; kJobGroupQueueReference
    // while the group queue references the group. Accessed atomically.
    uint32_t remaining;
    JobRecord* lastJob;
    JobFunc completion;
    void* completionUserData;
    // Represents the group on the group queue and on the free-group stack; data[0] is the group.
    AtomicNode* node;
    // The group this one waits for, and that dependency's fence tag.
    JobGroup* dependency;
    uint32_t dependencyTag;
    int32_t kickMode;
    // The queue the group was created on: its jobs go to that queue's ready stack and count in
    // its pending jobs, whichever thread starts or finishes them.
    JobQueue* queue;
};
static_assert(sizeof(JobGroup) == 80, "job groups are 80 bytes");
static_assert(offsetof(JobGroup, remaining) == 16 && offsetof(JobGroup, lastJob) == 24 &&
              offsetof(JobGroup, node) == 48 && offsetof(JobGroup, dependency) == 56 &&
              offsetof(JobGroup, kickMode) == 68 && offsetof(JobGroup, queue) == 72);

// Handle of scheduled work. The empty fence (none, 0) counts as done. A fence may also hold a
// batch of fences (BeginFenceBatch); it then carries kJobFenceBatchTag, which no group fence
// has (group fence tags are even).
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t tag = 0;

    bool IsEmpty() const { return group == nullptr; }
    bool IsBatch() const { return tag == kJobFenceBatchTag; }
    void Clear()
    {
        group = nullptr;
        tag = 0;
    }

    // Waits for the work behind the fence (helping with other jobs meanwhile), then clears it.
    static void Sync(JobFence& fence);

    enum : uint32_t { kJobFenceBatchTag = 1 };
};

// One entry of ScheduleDifferentJobs.
struct JobFunctionAndData
{
    JobFunc function;
    void* userData;
};
