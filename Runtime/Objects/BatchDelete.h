#pragma once
// Freeing destroyed objects in batches on the "BatchDeleteObjects" thread.
//
// Destroying many objects is split in two phases. The main thread appends the objects to a batch
// (AddToBatchDelete: an object of a serialized file is dropped from it first) and commits it:
// under the object-creation lock every object is unregistered (Object::UnregisterBeforeDelete:
// events, removal from the instance-id map, the destroyed hook, MainThreadCleanup, id 0). The
// deletion thread then runs the destructors and frees the memory with each object's own label.
//
// The two sides share one 1 MiB threaded stream. A batch is a record in that stream: a 32-bit
// count n, then (from the next 8-byte boundary) n object pointers, of which some may be null; a
// record with count 0 stops the thread. BeginBatchDelete reserves the record, so appending costs
// no allocation, and a commit costs one lock and one publication.
//
// Without a running deletion thread the slots live in a heap block and a commit frees the
// objects at once on the calling thread.
//
// A hold (BeginBatchDeleteHold / EndBatchDeleteHold, nestable) keeps freeing back: batches begun
// while it is open take heap slots, their commits run the main-thread phase at once, and they are
// freed (or handed to the thread) in commit order when the last hold closes. Destroying a
// hierarchy holds, so every clean-up of it runs while none of its objects is freed yet.
#include <cstddef>
#include <cstdint>

class Object;

inline constexpr size_t kBatchDeleteCapacity = 256;

// One batch, on the caller's stack between BeginBatchDelete and CommitBatchDelete.
struct BatchDeleteBatch
{
    size_t capacity = 0;
    size_t count = 0;
    Object** objects = nullptr;   // capacity slots, inside the stream or a heap block
    bool inStream = false;
};

// Reserves a record for min(count, 256) objects (at least 1); the batch starts empty.
void BeginBatchDelete(BatchDeleteBatch& batch, size_t count);
// Drops a persistent object from its file, commits a full batch and begins a new one of 256 in
// its place, then appends the object (null is stored as a null slot).
void AddToBatchDelete(Object* object, BatchDeleteBatch& batch);
// The main-thread phase for every object of the batch, the unused slots nulled, and the record
// handed to the thread. The batch is empty (capacity 0) afterwards.
void CommitBatchDelete(BatchDeleteBatch& batch);
// Opens and closes a hold on freeing; closing the last one frees the batches committed under it.
void BeginBatchDeleteHold();
void EndBatchDeleteHold();
// Destroys the objects of the ids in batches of at most 256. Ids are resolved through the
// instance-id map only: an id that is not loaded leaves a null slot and nothing is read from disk.
void BatchDelete(const int32_t* instanceIDs, size_t count);

// Creates the thread (priority 1) and its stream and starts it; nothing when it runs already.
void CreateBatchDeleteThread();
// Sends the stop record, waits until the thread has freed every batch sent before it and ended,
// and frees the thread and the stream.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Waits until every batch handed over so far has been freed (tests, shutdown).
void WaitForBatchDeleteIdle();

// Observer of the commits: called on the committing thread with the number of objects appended
// and the capacity of each batch, before its main-thread phase (tests and statistics).
using BatchDeleteObserver = void (*)(size_t objectCount, size_t capacity, void* userData);
void SetBatchDeleteObserver(BatchDeleteObserver observer, void* userData);
