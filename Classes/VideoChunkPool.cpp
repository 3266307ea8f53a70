/*
 * Recycles fixed-size video buffers and frees the ones that stay idle. Released buffers go to the
 * back of a deque and are taken from the back again, while a background thread ages the deque once
 * a second. One mutex guards the entries, the thread handle and the flags. The thread starts when
 * a release finds the pool empty and no timer running, and it ends itself once a trim leaves
 * nothing.
 */
#include "Classes/VideoChunkPool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
struct Entry
{
    void* buffer;
    int32_t age;
};

constexpr int32_t kTrimLimit = 10;

struct ChunkPool
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> entries;
    std::thread timer;
    bool timerRunning = false;
    bool stopTimer = false;
    bool manual = false;
};

ChunkPool& Pool()
{
    // Never destroyed, so no static destructor can run while the timer thread still uses the mutex
    // or the thread handle is joinable.
    static ChunkPool* pool = new ChunkPool();   // lives for the process
    return *pool;
}

// Under the lock: one tick. True when the pool is empty afterwards.
bool TrimLocked(ChunkPool& pool)
{
    const int32_t count = static_cast<int32_t>(pool.entries.size());
    // With 3 idle buffers the limit is 7. A count of 10 would give 0 and free even fresh buffers,
    // so it is raised to 1, which lets those of age 0 survive one tick.
    const int32_t limit = count == kTrimLimit ? 1 : kTrimLimit - count;
    std::deque<Entry> kept;
    for (Entry& entry : pool.entries)
    {
        if (entry.age < limit)
        {
            ++entry.age;
            kept.push_back(entry);
        }
        else
            VEXRA_FREE(MemLabel::Video, entry.buffer);
    }
    // The survivors keep their order, so the back is still the most recently released buffer.
    pool.entries.swap(kept);
    return pool.entries.empty();
}

void TimerLoop()
{
    ChunkPool& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    // First tick at once, then every second.
    while (!pool.stopTimer)
    {
        if (TrimLocked(pool))
            break;
        // The wait gives up the lock while sleeping, and the predicate lets ClearVideoChunkPool
        // end it early.
        pool.wake.wait_for(lock, std::chrono::seconds(1), [&] { return pool.stopTimer; });
    }
    // Cleared under the same lock as the last trim, so a release cannot mistake an ending thread
    // for one that will tick again.
    pool.timerRunning = false;
}

// A finished std::thread stays joinable, and assigning over it would terminate the process. The
// handle is moved out before unlocking so that no other caller joins it too.
void JoinFinishedTimer(ChunkPool& pool, std::unique_lock<std::mutex>& lock)
{
    if (pool.timer.joinable() && !pool.timerRunning)
    {
        std::thread finished = std::move(pool.timer);
        lock.unlock();
        finished.join();
        lock.lock();
    }
}
}  // namespace

void* AcquireVideoChunk()
{
    ChunkPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.entries.empty())
        return VEXRA_MALLOC_ALIGNED(MemLabel::Video, kVideoChunkSize, 16);
    void* buffer = pool.entries.back().buffer;
    pool.entries.pop_back();
    return buffer;
}

void ReleaseVideoChunk(void* buffer)
{
    if (buffer == nullptr)
        return;
    ChunkPool& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.entries.push_back(Entry{buffer, 0});
    // If the pool was drained and refilled between two ticks, the old timer is still running and
    // simply carries on.
    if (pool.entries.size() == 1 && !pool.timerRunning)
    {
        JoinFinishedTimer(pool, lock);
        pool.timerRunning = true;
        pool.stopTimer = false;
        if (!pool.manual)
            pool.timer = std::thread(&TimerLoop);
    }
}

void TrimVideoChunkPool()
{
    ChunkPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    // With a real thread the flag is left alone, since TimerLoop clears it on its way out.
    if (TrimLocked(pool) && pool.manual)
        pool.timerRunning = false;
}

size_t GetIdleVideoChunkCount()
{
    ChunkPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.entries.size();
}

bool IsVideoChunkTrimTimerRunning()
{
    ChunkPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.timerRunning;
}

void SetVideoChunkTrimTimerManual(bool manual)
{
    // Must come before taking the lock, because it locks the same non-recursive mutex. It also
    // ends a running thread, so the mode changes with no timer active.
    ClearVideoChunkPool();
    ChunkPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.manual = manual;
}

void ClearVideoChunkPool()
{
    ChunkPool& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.stopTimer = true;
    pool.wake.notify_all();
    if (pool.timer.joinable())
    {
        std::thread timer = std::move(pool.timer);
        // The timer thread needs the mutex to wake and see stopTimer, so joining it with the lock
        // held would deadlock.
        lock.unlock();
        timer.join();
        lock.lock();
    }
    for (Entry& entry : pool.entries)
        VEXRA_FREE(MemLabel::Video, entry.buffer);
    pool.entries.clear();
    pool.timerRunning = false;
    pool.stopTimer = false;
}
