/*
 * Each operation swaps the state word atomically, then sleeps or signals according to the value it
 * replaced. A writer is counted before it waits, so later readers queue behind it. At a write
 * unlock the waiting readers go ahead of queued writers, which keeps either side from being passed
 * over repeatedly.
 */
#include "Runtime/Core/Threads/ReadWriteLock.h"

// Must not be nested on one thread: with a writer queued in between, the inner call would sleep
// behind a writer that waits for the outer one.
void ReadWriteLock::ReadLock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = old;
        if (Writers(old) == 0)
            next += uint64_t(1) << kReaderShift;
        else
            next += uint64_t(1) << kWaitingReaderShift;
    } while (!m_State.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));

    if (Writers(old) != 0)
    {
        m_ReadSemaphore.WaitForSignal();
        AcquireAfterWake();
    }
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = old - (uint64_t(1) << kReaderShift);
    } while (!m_State.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));

    if (Readers(old) == 1 && Writers(old) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = old + (uint64_t(1) << kWriterShift);
    } while (!m_State.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));

    if (Readers(old) != 0 || Writers(old) != 0)
    {
        m_WriteSemaphore.WaitForSignal();
        AcquireAfterWake();
    }
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t waking;
    do
    {
        next = old - (uint64_t(1) << kWriterShift);
        waking = WaitingReaders(old);
        if (waking != 0)
        {
            // Every waiting reader becomes an active one.
            next &= ~(kCountMask << kWaitingReaderShift);
            // Counted as active before being signalled, so a woken reader changes no count. With 2
            // writers and 3 waiting readers, the word becomes 1 writer and 3 readers; the third
            // ReadUnlock wakes that writer.
            next += waking << kReaderShift;
        }
    } while (!m_State.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));

    if (waking != 0)
        m_ReadSemaphore.Signal(static_cast<int32_t>(waking));
    else if (Writers(old) > 1)
        m_WriteSemaphore.Signal();
}
