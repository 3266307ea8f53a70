#pragma once
// Freeing destroyed objects in batches on the "BatchDeleteObjects" thread.
//
// A batch collects up to 256 objects. Flushing it unregisters every object on the calling (main)
// thread under the object-creation lock (Object::UnregisterBeforeDelete: the objects can no
// longer be found by id and their main-thread clean-up has run) and hands the batch to the
// deletion thread, which runs the destructors and frees the memory (Object::FreeWithoutUnregister).
// Without a running deletion thread the batch is freed at once on the calling thread.
#include <cstddef>
#include <cstdint>

class Object;

inline constexpr size_t kBatchDeleteCapacity = 256;

struct BatchDelete
{
    size_t capacity;
    size_t count;
    Object* objects[kBatchDeleteCapacity];
};

// A batch with room for min(objectCount, 256) objects (at least 1).
BatchDelete* CreateBatchDelete(size_t objectCount);
// Unregisters and hands over every queued object; the batch is consumed.
void CommitBatchDelete(BatchDelete* batch);

// Starts the thread and its 1 MB stream; nothing when it runs already.
void StartBatchDeleteThread();
// Sends the stop command, waits until every batch sent before it is freed, joins the thread.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Waits until every batch handed over so far has been freed (tests, shutdown).
void WaitForBatchDeleteIdle();

// Observer of the flushes: called on the flushing thread with the number of objects of each
// batch, before it is handed over (tests and statistics).
using BatchDeleteObserver = void (*)(size_t objectCount, void* userData);
void SetBatchDeleteObserver(BatchDeleteObserver observer, void* userData);
