#pragma once
// Counting semaphore with a maximum, used to park idle job workers.
//
// The count is the number of signals available minus the number of sleeping waiters. Wait takes
// one unit and sleeps on a platform semaphore when none was available; Signal (n) raises the
// count by at most n without going above the maximum and wakes as many sleepers as the raise
// covers. Signals beyond the maximum are dropped, so a burst of scheduling calls never builds up
// more wake-ups than there are workers to use them.
#include <cstdint>

#include "Runtime/Core/Threads/Semaphore.h"

class JobSemaphore
{
public:
    explicit JobSemaphore(int32_t maximum);
    JobSemaphore(const JobSemaphore&) = delete;
    JobSemaphore& operator=(const JobSemaphore&) = delete;

    void Wait();
    void Signal(int32_t count = 1);

    int32_t GetMaximum() const { return m_Maximum; }
    // Available signals minus sleeping waiters (a snapshot).
    int32_t GetCount() const { return __atomic_load_n(&m_Count, __ATOMIC_ACQUIRE); }

private:
    int32_t m_Count = 0;   // accessed atomically
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
