#pragma once
// Who learns of transform changes, and how.
//
// TransformChangeDispatch: up to 32 systems that keep derived data per transform register with
// the kinds they care about (position 1, rotation 2, scale 4, an extra kind 8). A change only
// sets bits in the hierarchy (systemChanged per entry, combinedSystemChanged per hierarchy) and
// queues the hierarchy; each system later collects and clears its bits with
// GetAndClearChangedAsBatchedJobs, which walks the queued hierarchies on worker jobs and hands
// the changed entries to the system's callback in batches of 32 records. System 0 is the
// "has changed" flag that scripts read; its changes alone never queue a hierarchy.
//
// TransformHierarchyChangeDispatch: up to 31 systems called back at once when the structure of a
// hierarchy changes (entries copied to another block, children changed, re-parenting, about to
// be destroyed), with the records of the entries they are interested in.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/Transform/TransformHierarchy.h"

// (user data, job index, records, record count); runs on worker threads.
using TransformChangedCallback = void (*)(void* userData, int32_t jobIndex, const TransformAccess* records,
                                          uint32_t count);
using TransformChangedFinishCallback = void (*)(void* userData);
// (records, record count); runs on the main thread.
using TransformHierarchyChangedCallback = void (*)(const TransformAccess* records, uint32_t count);

enum TransformHierarchyChangeKind : int32_t
{
    kHierarchyReallocated = 1,
    kHierarchyChildrenChanged = 2,
    kHierarchyParentChangedSameHierarchy = 4,
    kHierarchyMovedToOtherHierarchy = 5,
    kHierarchyWillDestroy = 8,
};

class TransformChangeDispatch
{
public:
    enum
    {
        kMaxSystems = 32,
        kGatherBatchSize = 32,
    };

    TransformChangeDispatch();
    ~TransformChangeDispatch();

    static TransformChangeDispatch* Get();
    // The class callbacks of Transform: create / free both dispatchers.
    static void InitializeClass();
    static void CleanupClass();
    static int32_t GetHasChangedSystem();

    // The lowest free index 0..31, or -1 with an error.
    int32_t RegisterSystem(uint32_t kinds);
    uint32_t GetSystemsForKinds(uint32_t kinds) const;
    uint32_t GetKindMask(int32_t kindBit) const { return m_KindMasks[kindBit]; }
    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t entry, int32_t system, bool interested);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t entry, int32_t system) const;
    // Queues a hierarchy that has changes of a queued system (every write asks: the answer is
    // mostly "already queued" or "nothing to queue", so it is inline).
    void QueueTransformHierarchy(TransformHierarchy& hierarchy)
    {
        if (hierarchy.dispatchQueueIndex != -1 || (hierarchy.combinedSystemChanged & ~m_UnqueuedSystems) == 0)
            return;
        hierarchy.dispatchQueueIndex = static_cast<int32_t>(m_Queue.size());
        m_Queue.push_back(&hierarchy);
    }
    // Swap-with-last removal of a queued hierarchy (it gets -1).
    void RemoveTransformHierarchy(TransformHierarchy& hierarchy);
    // Main thread: collects and clears system's changes on worker jobs (batches of 32 records),
    // then calls finish (when given).
    void GetAndClearChangedAsBatchedJobs(int32_t system, TransformChangedCallback callback, void* userData,
                                         TransformChangedFinishCallback finish);
    // Copies the kind masks of position, rotation and scale into the hierarchy.
    void CopyInterestMasks(TransformHierarchy& hierarchy) const;

    size_t GetQueueLength() const { return m_Queue.size(); }
    TransformHierarchy* GetQueued(size_t position) const { return m_Queue[position]; }
    uint32_t GetUnqueuedSystems() const { return m_UnqueuedSystems; }

private:
    struct GatherContext;
    static void ProcessQueueRange(void* context, uint32_t rangeIndex);
    static void ProcessQueueRangeJob(void* context);

    dynamic_array<TransformHierarchy*> m_Queue;
    uint32_t m_KindMasks[4];
    uint32_t m_RegisteredSystems;
    uint32_t m_UnqueuedSystems;
};

class TransformHierarchyChangeDispatch
{
public:
    enum
    {
        kMaxSystems = 31,
    };
    static TransformHierarchyChangeDispatch* Get();

    // The first slot with kinds 0, or -1 with an error.
    int32_t RegisterSystem(int32_t kinds, TransformHierarchyChangedCallback callback);
    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t entry, int32_t system, bool interested);
    void DispatchSubtree(TransformHierarchy& hierarchy, uint32_t entry, int32_t kinds);
    void DispatchAncestors(TransformHierarchy& hierarchy, int32_t entry, int32_t kinds);

private:
    friend class TransformChangeDispatch;
    struct System
    {
        int32_t kinds;
        TransformHierarchyChangedCallback callback;
    };
    void Dispatch(const TransformAccess* records, uint32_t count, TransformHierarchy& hierarchy,
                  const uint32_t* entries, int32_t kinds);

    uint32_t m_RegisteredSystems = 0;
    System m_Systems[kMaxSystems] = {};
};

// Marks, announces and flushes (the change messages to game objects).
namespace TransformChanges
{
// Adds the flags to the entry's pending flags, propagates them down the subtree, sends
// "OnTransformChanged" to every receiving game object of the subtree and clears the pending
// flags of the subtree.
void SendTransformChangedMessages(TransformHierarchy& hierarchy, uint32_t entry, uint32_t flags);
}  // namespace TransformChanges
