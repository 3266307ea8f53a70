#pragma once
// Reader/writer lock over one 64-bit word changed only by compare-and-swap, and two semaphores
// on which readers and writers sleep. Bits 0-20 count active readers, 21-41 waiting readers and
// 42-62 writers (active and waiting). Readers that arrive while a writer is active or waiting
// queue behind it; a finishing writer lets all of them in at once. Not recursive.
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

    uint64_t GetWord() const { return __atomic_load_n(&m_Word, __ATOMIC_ACQUIRE); }
    static constexpr uint64_t kFieldMask = (uint64_t(1) << 21) - 1;
    static constexpr int kWaitingShift = 21;
    static constexpr int kWriterShift = 42;

private:
    uint64_t m_Word = 0;
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
};
