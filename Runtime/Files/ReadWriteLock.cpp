/*
 * Each call changes the shared word in one atomic step, then decides from the value it replaced
 * whether to sleep or whom to wake. A woken thread doesn't re-check the word, because its entry
 * was settled before the signal. Under contention the sides alternate: a leaving writer admits
 * queued readers, whose last one wakes a writer.
 */
#include "Runtime/Files/ReadWriteLock.h"

namespace
{
constexpr uint64_t kOneReader = 1;
constexpr uint64_t kOneWaiting = uint64_t(1) << ReadWriteLock::kWaitingShift;
constexpr uint64_t kOneWriter = uint64_t(1) << ReadWriteLock::kWriterShift;

uint64_t Active(uint64_t word) { return word & ReadWriteLock::kFieldMask; }
uint64_t Waiting(uint64_t word) { return (word >> ReadWriteLock::kWaitingShift) & ReadWriteLock::kFieldMask; }
uint64_t Writers(uint64_t word) { return (word >> ReadWriteLock::kWriterShift) & ReadWriteLock::kFieldMask; }
}  // namespace

void ReadWriteLock::ReadLock()
{
    uint64_t old = __atomic_load_n(&m_Word, __ATOMIC_RELAXED);
    uint64_t next;
    do
        next = Writers(old) == 0 ? old + kOneReader : old + kOneWaiting;
    while (!__atomic_compare_exchange_n(&m_Word, &old, next, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    // A failed exchange reloads old, so here it matches the choice that was stored.
    if (Writers(old) != 0)
        m_ReaderSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    const uint64_t old = __atomic_fetch_sub(&m_Word, kOneReader, __ATOMIC_ACQ_REL);
    // A count of 1 before the subtraction means the last reader is leaving.
    if (Active(old) == 1 && Writers(old) != 0)
        m_WriterSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const uint64_t old = __atomic_fetch_add(&m_Word, kOneWriter, __ATOMIC_ACQ_REL);
    if (Active(old) != 0 || Writers(old) != 0)
        m_WriterSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = __atomic_load_n(&m_Word, __ATOMIC_RELAXED);
    uint64_t next;
    uint64_t promoted;
    do
    {
        promoted = Waiting(old);
        next = old - kOneWriter;
        // With 2 writers and 3 waiting readers, this leaves 1 writer, 0 waiting, 3 active.
        if (promoted != 0)
            next = (next & ~(ReadWriteLock::kFieldMask << ReadWriteLock::kWaitingShift)) + promoted * kOneReader;
    } while (!__atomic_compare_exchange_n(&m_Word, &old, next, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED));
    // The old count includes the leaving writer, so only above 1 is another queued.
    if (promoted != 0)
        m_ReaderSemaphore.Signal(static_cast<int32_t>(promoted));
    else if (Writers(old) > 1)
        m_WriterSemaphore.Signal();
}
