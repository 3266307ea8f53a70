/*
 * Unregisters objects on the committing thread and passes their memory on for freeing, either to a
 * worker thread through a stream or on the spot. A batch is begun, filled and committed; the
 * commit then publishes its stream record, holds its heap block or frees it, depending on where
 * the slots live and whether a hold is open. File-level counters of open batches, unpublished
 * records and holds decide when freeing may start. A second pair of counters, sent and freed, lets
 * a caller wait for the worker to catch up.
 */
#include "Runtime/Objects/BatchDelete.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
constexpr uint32_t kStreamSize = 0x100000;
constexpr uint32_t kPointerAlignment = 8;

struct BatchDeleteThreadState
{
    Thread thread;
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, kStreamSize, MemLabel::GarbageCollector};
};

// Null means no thread is running, and batches then use heap slots.
constinit BatchDeleteThreadState* gState = nullptr;
constinit std::atomic<uint64_t> gBatchesSent{0};
constinit std::atomic<uint64_t> gBatchesFreed{0};
// Batches begun and not committed yet. A main-thread clean-up may begin and commit a batch of its
// own while an outer batch is being committed; records are published only when no batch is open,
// so the thread never reads a record whose main-thread phase has not finished.
constinit size_t gOpenBatches = 0;
constinit uint64_t gBatchesUnpublished = 0;
// Heap blocks of batches committed under a hold, in commit order, with their capacities.
struct HeldBatch
{
    Object** objects;
    size_t capacity;
};
constinit size_t gHolds = 0;
constinit HeldBatch* gHeld = nullptr;
constinit size_t gHeldCount = 0;
constinit size_t gHeldCapacity = 0;
constinit BatchDeleteObserver gObserver = nullptr;
constinit void* gObserverUserData = nullptr;

void FreeObjects(Object* const* objects, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr)
            Object::FreeWithoutUnregister(objects[i]);
}

void* BatchDeleteThreadEntry(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const uint32_t count = stream.ReadValueType<uint32_t>();
        if (count == 0)
            break;
        // The pointers are read in place from the stream, so the size and alignment must match
        // what the writer reserved.
        const auto* objects = static_cast<Object* const*>(
            stream.GetReadDataPointer(count * static_cast<uint32_t>(sizeof(Object*)), kPointerAlignment));
        FreeObjects(objects, count);
        // Comes after the frees because the slots still lie in the stream; releasing them earlier
        // would let the writer overwrite them.
        stream.SubmitReads();
        // Counted only once the objects are gone; the release pairs with the acquire load in
        // WaitForBatchDeleteIdle.
        gBatchesFreed.fetch_add(1, std::memory_order_release);
    }
    stream.SubmitReads();
    return nullptr;
}

// A record written to the stream goes to the thread once no batch is open any more.
void PublishRecord()
{
    ++gBatchesUnpublished;
    // Example: batch B is begun and committed while A is being committed. B's commit leaves one
    // batch open, so its record only raises the unpublished count to 1; A's commit makes it 2,
    // adds 2 to the sent count and submits both records together.
    if (gOpenBatches == 0)
    {
        gBatchesSent.fetch_add(gBatchesUnpublished, std::memory_order_relaxed);
        gBatchesUnpublished = 0;
        gState->stream.SubmitWrites();
    }
}

// Frees a heap block of slots whose main-thread phase is done: through the thread when it runs
// (the slots copied into a record), else at once.
void FreeHeapBatch(Object** objects, size_t capacity)
{
    if (gState != nullptr)
    {
        const uint32_t bytes = static_cast<uint32_t>(capacity * sizeof(Object*));
        // The count is the capacity, not the number of objects added; it is at least 1, so it
        // can't be mistaken for the stop record.
        gState->stream.WriteValueType(static_cast<uint32_t>(capacity));
        memcpy(gState->stream.GetWriteDataPointer(bytes, kPointerAlignment), objects, bytes);
        PublishRecord();
    }
    else
    {
        FreeObjects(objects, capacity);
    }
    VEXRA_FREE(MemLabel::GarbageCollector, objects);
}

void HoldBatch(Object** objects, size_t capacity)
{
    if (gHeldCount == gHeldCapacity)
    {
        // Capacity grows 8, 16, 32 and so on.
        gHeldCapacity = gHeldCapacity == 0 ? 8 : gHeldCapacity * 2;
        gHeld = static_cast<HeldBatch*>(
            VEXRA_REALLOC(MemLabel::GarbageCollector, gHeld, gHeldCapacity * sizeof(HeldBatch), alignof(HeldBatch)));
    }
    gHeld[gHeldCount++] = HeldBatch{objects, capacity};
}
}  // namespace

void BeginBatchDelete(BatchDeleteBatch& batch, size_t count)
{
    // 0 gives 1, 88 stays 88 and 600 gives 256. The minimum of 1 keeps a zero count reserved for
    // stopping the thread.
    batch.capacity = count == 0 ? 1 : (count < kBatchDeleteCapacity ? count : kBatchDeleteCapacity);
    batch.count = 0;
    const uint32_t bytes = static_cast<uint32_t>(batch.capacity * sizeof(Object*));
    // Decided once and remembered in the batch, since the thread or a hold may change before the
    // commit.
    batch.inStream = gState != nullptr && gHolds == 0;
    if (batch.inStream)
    {
        gState->stream.WriteValueType(static_cast<uint32_t>(batch.capacity));
        batch.objects = static_cast<Object**>(gState->stream.GetWriteDataPointer(bytes, kPointerAlignment));
    }
    else
    {
        batch.objects = static_cast<Object**>(VEXRA_MALLOC(MemLabel::GarbageCollector, bytes));
    }
    // Heap batches count too, so they also delay publication while open.
    ++gOpenBatches;
}

void AddToBatchDelete(Object* object, BatchDeleteBatch& batch)
{
    // Done before the commit, while the object still has the instance ID that the manager is
    // given.
    if (object != nullptr && object->IsPersistent())
        if (PersistentManager* manager = GetPersistentManager())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    // Also true for a batch already committed (0 == 0): the commit then does nothing and a new
    // batch is begun.
    if (batch.count == batch.capacity)
    {
        CommitBatchDelete(batch);
        BeginBatchDelete(batch, kBatchDeleteCapacity);
    }
    batch.objects[batch.count++] = object;
}

void CommitBatchDelete(BatchDeleteBatch& batch)
{
    // A batch never begun, or already committed, must not lower gOpenBatches.
    if (batch.objects == nullptr)
        return;
    if (gObserver != nullptr)
        gObserver(batch.count, batch.capacity, gObserverUserData);
    {
        ObjectCreationAutoLock lock;
        for (size_t i = 0; i < batch.count; ++i)
            if (batch.objects[i] != nullptr)
                Object::UnregisterBeforeDelete(batch.objects[i]);
        // Reserved slots start with no defined content, and freeing walks the whole capacity, so
        // leftovers must be null.
        for (size_t i = batch.count; i < batch.capacity; ++i)
            batch.objects[i] = nullptr;
    }
    // Lowered after the unregistering and before PublishRecord, which would otherwise never see
    // zero for the outermost batch.
    --gOpenBatches;
    if (batch.inStream)
        PublishRecord();
    else if (gHolds > 0)
        HoldBatch(batch.objects, batch.capacity);
    else
        FreeHeapBatch(batch.objects, batch.capacity);
    // Forgets the slots, which now belong to the thread, the held list or nobody.
    batch = BatchDeleteBatch{};
}

void BeginBatchDeleteHold()
{
    ++gHolds;
}

void EndBatchDeleteHold()
{
    VEXRA_ASSERT(gHolds > 0);
    if (--gHolds > 0)
        return;
    // Freeing runs no clean-up that could commit under a new hold, but the list is taken first
    // all the same.
    HeldBatch* held = gHeld;
    const size_t count = gHeldCount;
    gHeld = nullptr;
    gHeldCount = 0;
    gHeldCapacity = 0;
    for (size_t i = 0; i < count; ++i)
        FreeHeapBatch(held[i].objects, held[i].capacity);
    VEXRA_FREE(MemLabel::GarbageCollector, held);
}

void BatchDelete(const int32_t* instanceIDs, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        BatchDeleteBatch batch;
        // Example: 600 ids give batches of 256, 256 and 88. The remainder is at least 1 here, so
        // the capacity never exceeds the ids left.
        BeginBatchDelete(batch, count - done);
        for (size_t i = 0; i < batch.capacity; ++i)
            batch.objects[i] = Object::IDToPointer(instanceIDs[done + i]);
        batch.count = batch.capacity;
        done += batch.capacity;
        CommitBatchDelete(batch);
    }
}

void CreateBatchDeleteThread()
{
    if (gState != nullptr)
        return;
    gState = VEXRA_NEW(BatchDeleteThreadState, MemLabel::GarbageCollector)();
    gState->thread.SetName("BatchDeleteObjects");
    gState->thread.SetPriority(1);
    gState->thread.Run(&BatchDeleteThreadEntry, &gState->stream);
}

void StopBatchDeleteThread()
{
    if (gState == nullptr)
        return;
    // Queued behind the earlier records, so those are freed first. It bypasses PublishRecord and
    // is not counted as a batch.
    gState->stream.WriteValueType(uint32_t{0});
    gState->stream.SubmitWrites();
    gState->thread.WaitForExit(false);
    // Only after the thread has ended, because it reads from the stream inside this state.
    VEXRA_DELETE(gState, MemLabel::GarbageCollector);
    gState = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return gState != nullptr;
}

void WaitForBatchDeleteIdle()
{
    // A snapshot: batches published later are not waited for.
    const uint64_t sent = gBatchesSent.load(std::memory_order_relaxed);
    while (gBatchesFreed.load(std::memory_order_acquire) < sent)
        Thread::Sleep(0.0005);
}

void SetBatchDeleteObserver(BatchDeleteObserver observer, void* userData)
{
    gObserver = observer;
    gObserverUserData = userData;
}
