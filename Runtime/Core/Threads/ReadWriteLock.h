#pragma once
// Reader-writer lock on one 64-bit atomic word holding three 21-bit counts (active readers in
// bits 0-20, waiting readers in bits 21-41, writers from bit 42) and two semaphores, one for
// waiting readers and one for waiting writers. Readers never wait while no writer is counted;
// a writer waits while readers or another writer hold the lock.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Threads/Semaphore.h"

class ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    // The state word (tests: 0 when nobody holds or waits for the lock).
    uint64_t GetWord() const { return m_State.load(std::memory_order_acquire); }

    static constexpr int kCountBits = 21;
    static constexpr uint64_t kCountMask = (uint64_t(1) << kCountBits) - 1;
    static constexpr int kReaderShift = 0;
    static constexpr int kWaitingReaderShift = 21;
    static constexpr int kWriterShift = 42;

private:
    static uint64_t Readers(uint64_t w) { return (w >> kReaderShift) & kCountMask; }
    static uint64_t WaitingReaders(uint64_t w) { return (w >> kWaitingReaderShift) & kCountMask; }
    static uint64_t Writers(uint64_t w) { return (w >> kWriterShift) & kCountMask; }

    // A thread woken by a semaphore synchronises with the one that signalled it, but not with the
    // other holders that left before: a writer woken by the last of several readers must also see
    // what the earlier readers did. Every unlock is a release on the state word, and the later
    // unlocks continue its release sequence, so one acquire load of the word after waking orders
    // the woken thread after all of them.
    void AcquireAfterWake() { (void)m_State.load(std::memory_order_acquire); }

    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};
