/*
 * Turns transform edits into news for others over three paths. Deferred changes are bits in the
 * hierarchies: a gathering splits the queue of changed hierarchies over jobs, hands one system its
 * changed entries, clears that system's bits and rebuilds the queue from the hierarchies other
 * systems still wait for. Structural changes go out at once, by walking a subtree or an ancestor
 * chain and calling the interested systems. Messages to game objects first spread pending flags
 * down the subtree, then snapshot the receivers before the first handler runs. InitializeClass
 * must run before the two dispatchers are fetched.
 */
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/ClassList.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformMath.h"

namespace
{
constinit TransformChangeDispatch* gChangeDispatch = nullptr;
constinit TransformHierarchyChangeDispatch* gHierarchyDispatch = nullptr;
constinit int32_t gHasChangedSystem = -1;
// Counts the gatherings, so that each gathering job's world-value token is unique.
constinit uint64_t gGatherSerial = 0;

// The token of the job that walks one range of a gathering (never 0).
uint64_t WriterToken(uint64_t serial, uint32_t rangeIndex)
{
    // The stride of kMaxJobRanges + 1 keeps gatherings apart: serial 1 ends at 2 * kMaxJobRanges +
    // 1 for its last range, and serial 2 starts at 2 * kMaxJobRanges + 3.
    return serial * (kMaxJobRanges + 1) + rangeIndex + 1;
}

// Record buffers: on the stack up to 124 records, else from the temporary allocator.
constexpr uint32_t kStackRecords = 124;

// Holds raw storage: heap elements are neither constructed nor destroyed, so T must be a plain
// record type, and an element has to be written before it is read.
template <class T>
class RecordBuffer
{
public:
    explicit RecordBuffer(uint32_t count)
        : m_Heap(count > kStackRecords ? static_cast<T*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(T) * count)) : nullptr)
    {
    }
    ~RecordBuffer()
    {
        if (m_Heap != nullptr)
            VEXRA_FREE(MemLabel::TempAlloc, m_Heap);
    }
    // A copy would free the same heap block a second time.
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    T* data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    T m_Stack[kStackRecords];
    T* m_Heap;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// TransformChangeDispatch

TransformChangeDispatch::TransformChangeDispatch()
    : m_Queue(MemLabel::DynamicArray), m_KindMasks{0, 0, 0, 0}, m_RegisteredSystems(0), m_UnqueuedSystems(0)
{
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // A queued hierarchy remembers its slot in this queue; -1 marks it as not queued, so it does
    // not refer to a slot that no longer exists.
    for (TransformHierarchy* h : m_Queue)
        h->dispatchQueueIndex = -1;
}

TransformChangeDispatch* TransformChangeDispatch::Get()
{
    return gChangeDispatch;
}

int32_t TransformChangeDispatch::GetHasChangedSystem()
{
    return gHasChangedSystem;
}

void TransformChangeDispatch::InitializeClass()
{
    if (gChangeDispatch != nullptr)
        return;
    gChangeDispatch = VEXRA_NEW(TransformChangeDispatch, MemLabel::Default)();
    // The first registration in a new dispatcher gets slot 0, so the unqueued mask below becomes
    // 1. The order matters, as the shift needs the index returned here.
    gHasChangedSystem = gChangeDispatch->RegisterSystem(kTransformChangePosition | kTransformChangeRotation |
                                                        kTransformChangeScale);
    gChangeDispatch->m_UnqueuedSystems = 1u << gHasChangedSystem;
    gHierarchyDispatch = VEXRA_NEW(TransformHierarchyChangeDispatch, MemLabel::Default)();
}

void TransformChangeDispatch::CleanupClass()
{
    if (gChangeDispatch != nullptr)
    {
        gChangeDispatch->m_Queue.clear_dealloc();
        VEXRA_DELETE(gChangeDispatch, MemLabel::Default);
    }
    gChangeDispatch = nullptr;
    VEXRA_DELETE(gHierarchyDispatch, MemLabel::Default);
    gHierarchyDispatch = nullptr;
    gHasChangedSystem = -1;
}

// Claims the lowest clear bit and enters it in the mask of each requested kind. Kinds 5 (position
// and scale), for example, put the bit into m_KindMasks[0] and m_KindMasks[2]. Hierarchies hold
// copies of these masks, which registering does not update; CopyInterestMasks does that.
int32_t TransformChangeDispatch::RegisterSystem(uint32_t kinds)
{
    for (int32_t s = 0; s < kMaxSystems; ++s)
    {
        const uint32_t bit = 1u << s;
        if ((m_RegisteredSystems & bit) != 0)
            continue;
        m_RegisteredSystems |= bit;
        for (int32_t j = 0; j < 4; ++j)
            if ((kinds & (1u << j)) != 0)
                m_KindMasks[j] |= bit;
        return s;
    }
    ReportMessage("Only up to 32 systems are supported in TransformChangeDispatch", 0, __FILE__, __LINE__, kLogModeError,
                  0);
    return -1;
}

uint32_t TransformChangeDispatch::GetSystemsForKinds(uint32_t kinds) const
{
    uint32_t mask = 0;
    for (int32_t j = 0; j < 4; ++j)
        if ((kinds & (1u << j)) != 0)
            mask |= m_KindMasks[j];
    return mask;
}

// The fourth kind is not copied; its systems are found through GetSystemsForKinds or GetKindMask.
void TransformChangeDispatch::CopyInterestMasks(TransformHierarchy& h) const
{
    h.positionInterestMask = m_KindMasks[0];
    h.rotationInterestMask = m_KindMasks[1];
    h.scaleInterestMask = m_KindMasks[2];
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t entry, int32_t system, bool interested)
{
    CopyInterestMasks(h);
    const uint32_t bit = 1u << system;
    // A gathering sets this bit once it has cleared the system's change bits in the hierarchy. Any
    // change of interest withdraws it, for both values of interested.
    h.closedChangeBits &= ~bit;
    if (interested)
    {
        h.systemInterested[entry] |= bit;
        h.interestedSystems |= bit;
    }
    else
    {
        // interestedSystems keeps its bit, since other entries may still be interested. The
        // entry's change bit has to go too, or the next gathering would still report the entry to
        // this system.
        h.systemInterested[entry] &= ~bit;
        h.systemChanged[entry] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t entry, int32_t system) const
{
    return (h.systemInterested[entry] & (1u << system)) != 0;
}

void TransformChangeDispatch::RemoveTransformHierarchy(TransformHierarchy& h)
{
    const int32_t index = h.dispatchQueueIndex;
    // The stored index is believed only if that slot really holds this hierarchy, so -1, the -2 of
    // a running gathering and an outdated index all end here without touching the queue.
    if (index < 0 || static_cast<size_t>(index) >= m_Queue.size() || m_Queue[index] != &h)
    {
        h.dispatchQueueIndex = -1;
        return;
    }
    // With five hierarchies queued, removing slot 1 moves the one from slot 4 into it and shortens
    // the queue to four. If h is itself the last, it briefly gets its own index back, which is why
    // its -1 is written at the end.
    TransformHierarchy* last = m_Queue[m_Queue.size() - 1];
    m_Queue[index] = last;
    last->dispatchQueueIndex = index;
    m_Queue.pop_back();
    h.dispatchQueueIndex = -1;
}

// Shared by all jobs of one gathering and kept alive until every fence is synced. A job writes
// only to its own element of ranges; the other fields are fixed before the jobs start.
struct TransformChangeDispatch::GatherContext
{
    // A job receives a single pointer, so each range needs its own argument holding both the
    // context and the range number.
    struct JobArgument
    {
        GatherContext* context;
        uint32_t rangeIndex;
    };
    int32_t system;
    TransformChangeDispatch* dispatch;
    void* userData;
    TransformChangedCallback callback;
    TransformChangedFinishCallback finish;
    int32_t rangeCount;
    uint32_t unqueuedSystems;
    uint64_t serial;
    JobRange ranges[kMaxJobRanges];
    JobArgument arguments[kMaxJobRanges];
    JobFence fences[kMaxJobRanges];
};

void TransformChangeDispatch::ProcessQueueRangeJob(void* argument)
{
    auto* job = static_cast<GatherContext::JobArgument*>(argument);
    ProcessQueueRange(job->context, job->rangeIndex);
}

void TransformChangeDispatch::ProcessQueueRange(void* contextPointer, uint32_t rangeIndex)
{
    GatherContext& context = *static_cast<GatherContext*>(contextPointer);
    JobRange& range = context.ranges[rangeIndex];
    TransformHierarchy** queue = context.dispatch->m_Queue.data();
    const uint32_t bit = 1u << context.system;
    TransformAccess batch[kGatherBatchSize];
    uint32_t batchCount = 0;
    // Number of hierarchies kept so far. It never exceeds i, so compacting within the range
    // overwrites only slots that have already been read.
    int64_t kept = 0;
    // The callbacks of this job may store world values of the hierarchies it walks: entries come
    // parent first, so each changed entry composes its world values from its parent's.
    // The hierarchies of the range carry this job's token from before the jobs started.
    const uint64_t token = WriterToken(context.serial, rangeIndex);
    const uint64_t previousWriter = TransformMath::SetWorldWriter(token);
    for (int64_t i = 0; i < range.itemCount; ++i)
    {
        TransformHierarchy& h = *queue[range.startIndex + i];
        // Unqueued systems are masked out, so they neither start a walk nor keep a hierarchy
        // queued. With combined bits 7, unqueued mask 1 and system 1 gathering, 6 remains here and
        // 4 after the walk, so the hierarchy stays queued for system 2.
        uint32_t combined = h.combinedSystemChanged & ~context.unqueuedSystems;
        if ((combined & bit) != 0)
        {
            for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
            {
                if ((h.systemChanged[e] & bit) == 0)
                    continue;
                h.systemChanged[e] &= ~bit;
                // A batch may mix entries of several hierarchies, because it is handed over when
                // full and not at the end of a hierarchy. The callback must read the hierarchy
                // from each record.
                batch[batchCount++] = TransformAccess{&h, static_cast<uint32_t>(e)};
                if (batchCount == kGatherBatchSize)
                {
                    context.callback(context.userData, static_cast<int32_t>(rangeIndex), batch, batchCount);
                    batchCount = 0;
                }
            }
            combined &= ~bit;
            h.combinedSystemChanged = combined;
            h.closedChangeBits |= bit;
        }
        if (combined != 0)
        {
            // The final slot is unknown until all ranges are merged. Being different from -1, this
            // value stops QueueTransformHierarchy from adding the hierarchy a second time.
            h.dispatchQueueIndex = -2;
            queue[range.startIndex + kept++] = &h;
        }
        else
        {
            h.dispatchQueueIndex = -1;
        }
    }
    // The partly filled last batch must go out before the writer token is put back, since its
    // callback may store world values as well.
    if (batchCount > 0)
        context.callback(context.userData, static_cast<int32_t>(rangeIndex), batch, batchCount);
    TransformMath::SetWorldWriter(previousWriter);
    // Reports the kept count to the merge on the calling thread. It is written after the loop
    // because the loop is bounded by the same field.
    range.itemCount = kept;
}

// Blocks until all jobs are done, despite running them on workers: on return the callback has seen
// every batch and finish has run. The callback can run on several threads at once, told apart by
// the job index, so shared user data needs one part per job or its own locking.
void TransformChangeDispatch::GetAndClearChangedAsBatchedJobs(int32_t system, TransformChangedCallback callback,
                                                              void* userData, TransformChangedFinishCallback finish)
{
    // A failed registration's -1 is caught here as well. finish still runs, so a caller may rely
    // on it even when nothing was gathered.
    if (m_Queue.empty() || system < 0 || system >= kMaxSystems || callback == nullptr)
    {
        if (finish != nullptr)
            finish(userData);
        return;
    }
    auto* context = static_cast<GatherContext*>(VEXRA_MALLOC(MemLabel::TempJobAlloc, sizeof(GatherContext)));
    new (context) GatherContext();
    context->system = system;
    context->dispatch = this;
    context->userData = userData;
    context->callback = callback;
    context->finish = finish;
    context->unqueuedSystems = m_UnqueuedSystems;
    context->serial = ++gGatherSerial;
    TransformMath::SetGatherRunning(true);
    context->rangeCount = SplitJobRanges(context->ranges, static_cast<int32_t>(m_Queue.size()), 1);
    // Each hierarchy learns which job walks it before any job runs: the jobs only read the tokens,
    // and a job asking about a hierarchy of another range never touches its stored world values.
    for (int32_t r = 0; r < context->rangeCount; ++r)
        for (int64_t i = 0; i < context->ranges[r].itemCount; ++i)
            m_Queue[context->ranges[r].startIndex + i]->worldWriter = WriterToken(context->serial, r);
    {
        JobBatchDispatcher dispatcher(kJobModeQueue, -1);
        for (int32_t r = 0; r < context->rangeCount; ++r)
        {
            context->arguments[r] = GatherContext::JobArgument{context, static_cast<uint32_t>(r)};
            dispatcher.ScheduleJob(context->fences[r], &ProcessQueueRangeJob, &context->arguments[r]);
        }
        dispatcher.KickJobs();
    }
    // The jobs use the queue's storage and the context, so neither may be changed or freed before
    // the last fence is synced.
    for (int32_t r = context->rangeCount; r-- > 0;)
        JobFence::Sync(context->fences[r]);
    TransformMath::SetGatherRunning(false);

    // The kept hierarchies of each range, in order, make up the new queue.
    size_t write = 0;
    // Ranges of three slots each that kept one and two hierarchies move slots 0, 3 and 4 to 0, 1
    // and 2. Going through the ranges in ascending order keeps the write position at or below the
    // slot being read.
    for (int32_t r = 0; r < context->rangeCount; ++r)
    {
        const JobRange& range = context->ranges[r];
        for (int64_t i = 0; i < range.itemCount; ++i)
            m_Queue[write++] = m_Queue[range.startIndex + i];
    }
    m_Queue.resize(write);
    // Replaces the -2 left by the jobs with real slots, which RemoveTransformHierarchy depends on.
    for (size_t i = 0; i < m_Queue.size(); ++i)
        m_Queue[i]->dispatchQueueIndex = static_cast<int32_t>(i);

    // Runs once the queue and its indices are consistent again, so finish may queue or remove
    // hierarchies.
    if (finish != nullptr)
        finish(userData);
    context->~GatherContext();
    VEXRA_FREE(MemLabel::TempJobAlloc, context);
}

// ---------------------------------------------------------------------------------------------
// TransformHierarchyChangeDispatch

TransformHierarchyChangeDispatch* TransformHierarchyChangeDispatch::Get()
{
    return gHierarchyDispatch;
}

// kinds must not be 0: a slot with kinds 0 counts as free, and the next registration would take it
// over.
int32_t TransformHierarchyChangeDispatch::RegisterSystem(int32_t kinds, TransformHierarchyChangedCallback callback)
{
    for (int32_t s = 0; s < kMaxSystems; ++s)
    {
        if (m_Systems[s].kinds != 0)
            continue;
        m_Systems[s].kinds = kinds;
        m_Systems[s].callback = callback;
        m_RegisteredSystems |= 1u << s;
        return s;
    }
    ReportMessage("TransformHierarchyChangeDispatch only supports up to 31 systems", 0, __FILE__, __LINE__,
                  kLogModeError, 0);
    return -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t entry, int32_t system,
                                                           bool interested)
{
    if (interested)
        h.hierarchySystemInterested[entry] |= 1u << system;
    else
        h.hierarchySystemInterested[entry] &= ~(1u << system);
}

// Calls the systems in slot order, each with its interested entries in the order given. One buffer
// is refilled for each system, so a callback must not keep the record pointer after it returns.
void TransformHierarchyChangeDispatch::Dispatch(const TransformAccess*, uint32_t count, TransformHierarchy& h,
                                                const uint32_t* entries, int32_t kinds)
{
    if (count == 0)
        return;
    RecordBuffer<TransformAccess> buffer(count);
    TransformAccess* records = buffer.data();
    for (int32_t s = 0; s < kMaxSystems; ++s)
    {
        // One shared bit is enough. kHierarchyMovedToOtherHierarchy is 5, so it reaches systems
        // registered for kHierarchyReallocated (1) or kHierarchyParentChangedSameHierarchy (4),
        // but not those with only kHierarchyChildrenChanged (2).
        if ((m_Systems[s].kinds & kinds) == 0 || m_Systems[s].callback == nullptr)
            continue;
        const uint32_t bit = 1u << s;
        uint32_t collected = 0;
        for (uint32_t i = 0; i < count; ++i)
            if ((h.hierarchySystemInterested[entries[i]] & bit) != 0)
                records[collected++] = TransformAccess{&h, entries[i]};
        if (collected > 0)
            m_Systems[s].callback(records, collected);
    }
}

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& h, uint32_t entry, int32_t kinds)
{
    if (m_RegisteredSystems == 0)
        return;
    // The count includes the entry itself: an entry with two leaf children has 3. Its subtree is
    // the run of that many entries along nextIndices, starting at the entry.
    const uint32_t n = h.deepChildCounts[entry];
    RecordBuffer<uint32_t> entries(n);
    int32_t e = static_cast<int32_t>(entry);
    uint32_t count = 0;
    for (uint32_t i = 0; i < n && e >= 0; ++i, e = h.nextIndices[e])
        entries.data()[count++] = static_cast<uint32_t>(e);
    Dispatch(nullptr, count, h, entries.data(), kinds);
}

void TransformHierarchyChangeDispatch::DispatchAncestors(TransformHierarchy& h, int32_t entry, int32_t kinds)
{
    if (entry < 0 || m_RegisteredSystems == 0)
        return;
    // The chain is walked twice, first to size the buffer and then to fill it. It starts with the
    // entry itself and ends at the root, so a root gives one record.
    uint32_t depth = 0;
    for (int32_t e = entry; e >= 0; e = h.parentIndices[e])
        ++depth;
    RecordBuffer<uint32_t> entries(depth);
    uint32_t count = 0;
    for (int32_t e = entry; e >= 0; e = h.parentIndices[e])
        entries.data()[count++] = static_cast<uint32_t>(e);
    Dispatch(nullptr, count, h, entries.data(), kinds);
}

// ---------------------------------------------------------------------------------------------
// Announcing

namespace
{
// The int pseudo-type's record, the data type of "OnTransformChanged": looked up again only when
// the current class list changes (the search walks the whole list, once per moved transform).
const ClassType* TransformChangeFlagsType()
{
    thread_local const ClassList* s_List = nullptr;
    thread_local const ClassType* s_Type = nullptr;
    const ClassList* list = GetCurrentClassList();
    // A lookup that returned null is tried again on the next call, even with the same class list.
    if (list != s_List || s_Type == nullptr)
    {
        s_Type = GetClassRecord(100000);
        s_List = list;
    }
    return s_Type;
}
}  // namespace

namespace TransformChanges
{
void SendTransformChangedMessages(TransformHierarchy& h, uint32_t entry, uint32_t flags)
{
    const uint32_t n = h.deepChildCounts[entry];
    // Only the low six flags are stored and spread. Higher ones such as kParentingChanged (0x80)
    // still reach each receiver, because flags is merged into its record below.
    h.pendingChangeFlags[entry] |= static_cast<uint8_t>(flags & 0x3F);

    // Propagation: each descendant carries its ancestors' flags; one without changes of its own
    // also gets kParentTransformChanged.
    int32_t e = h.nextIndices[entry];
    // Parents come before their children in this order, so the parent's flags are already final
    // when a child reads them.
    for (uint32_t i = 1; i < n && e >= 0; ++i, e = h.nextIndices[e])
    {
        const uint32_t p = h.pendingChangeFlags[e];
        const uint32_t q = h.pendingChangeFlags[h.parentIndices[e]];
        // If the entry has 0x2, a child with no flags gets 0x2 | 0x11 = 0x13. A child with 0x1 of
        // its own also reaches 0x13, then loses 0x10 and ends with 0x3. Position is always
        // included, since a rotated or scaled ancestor can move its descendants.
        uint32_t value = p | q | (kParentTransformChanged | kPositionChanged);
        if (p != 0)
            value &= ~static_cast<uint32_t>(kParentTransformChanged);
        h.pendingChangeFlags[e] = static_cast<uint8_t>(value);
    }

    struct Record
    {
        Transform* transform;
        int32_t instanceID;
        uint32_t flags;
    };
    RecordBuffer<Record> buffer(n);
    Record* records = buffer.data();
    uint32_t count = 0;
    e = static_cast<int32_t>(entry);
    for (uint32_t i = 0; i < n && e >= 0; ++i, e = h.nextIndices[e])
    {
        if (h.IsMessageReceiver(static_cast<uint32_t>(e)))
        {
            Transform* transform = h.mainTransforms[e];
            records[count++] = Record{transform, transform->GetInstanceID(), flags | h.pendingChangeFlags[e]};
        }
        // Cleared for non-receivers too, and before any handler runs, so a change made inside a
        // handler starts from empty flags and is announced by itself.
        h.pendingChangeFlags[e] = 0;
    }

    if (count == 0)
        return;
    // Handlers may change or destroy transforms: each receiver is checked to still exist.
    const ClassType* intType = TransformChangeFlagsType();
    // The hierarchy is not used from here on, because a handler may restructure it; the records
    // carry all that is needed.
    for (uint32_t i = 0; i < count; ++i)
    {
        // The stored pointer is compared before it is dereferenced, as an earlier handler in this
        // loop may have destroyed the transform.
        if (Object::IDToPointer(records[i].instanceID) != records[i].transform)
            continue;
        GameObject* gameObject = records[i].transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        MessageData data;
        data.SetInt(static_cast<int32_t>(records[i].flags), intType);
        gameObject->SendMessage(kOnTransformChanged, data);
    }
}
}  // namespace TransformChanges
