/*
 * Recycles command streams through two pointer lists under one mutex. A stream enters the in-use
 * list when acquired, moves to the free list when returned, and leaves that list by being acquired
 * again or destroyed.
 */
#include "Runtime/GfxDevice/threaded/GfxJobStreamPool.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"

namespace
{
// Set up before main runs; the lists hold pointers only, so nothing needs the memory manager at
// exit.
struct JobStreamPool
{
    Mutex mutex;
    std::vector<ThreadedStreamBuffer*> inUse;
    std::vector<ThreadedStreamBuffer*> free;
};

JobStreamPool& Pool()
{
    // Constructed on the first call; the language makes that safe when several threads arrive
    // together.
    static JobStreamPool pool;
    return pool;
}
}  // namespace

ThreadedStreamBuffer* AcquireJobStream()
{
    JobStreamPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    ThreadedStreamBuffer* stream = nullptr;
    if (!pool.free.empty())
    {
        // Last in, first out: after A then B are returned, the next caller gets B.
        stream = pool.free.back();
        pool.free.pop_back();
        // Emptied here rather than on return, so ReturnJobStream moves only the pointer.
        stream->Rewind();
    }
    else
    {
        stream = VEXRA_NEW(ThreadedStreamBuffer, MemLabel::GfxThread)();
        stream->Create(ThreadedStreamBuffer::kModeGrowable, 0, MemLabel::GfxThread);
    }
    pool.inUse.push_back(stream);
    return stream;
}

void ReturnJobStream(ThreadedStreamBuffer* stream)
{
    if (CurrentThreadIsMainThread())
        return;
    JobStreamPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    // A second return of the same stream finds nothing here, so it cannot enter the free list
    // twice and reach two jobs.
    auto found = std::find(pool.inUse.begin(), pool.inUse.end(), stream);
    if (found == pool.inUse.end())
        return;
    pool.inUse.erase(found);
    pool.free.push_back(stream);
}

void DestroyFreeJobStreams()
{
    JobStreamPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    // Deleting under the lock keeps AcquireJobStream from picking up a destroyed stream before the
    // list is cleared.
    for (ThreadedStreamBuffer* stream : pool.free)
        VEXRA_DELETE(stream, MemLabel::GfxThread);
    pool.free.clear();
}

bool IsJobStreamInUse(const ThreadedStreamBuffer* stream)
{
    JobStreamPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    return std::find(pool.inUse.begin(), pool.inUse.end(), stream) != pool.inUse.end();
}

bool IsJobStreamFree(const ThreadedStreamBuffer* stream)
{
    JobStreamPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    return std::find(pool.free.begin(), pool.free.end(), stream) != pool.free.end();
}
