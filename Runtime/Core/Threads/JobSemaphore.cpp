#include "Runtime/Core/Threads/JobSemaphore.h"

JobSemaphore::JobSemaphore(int32_t maximum) : m_Maximum(maximum < 1 ? 1 : maximum)
{
}

void JobSemaphore::Wait()
{
    // A positive count before the decrement means a signal was waiting for us.
    if (__atomic_fetch_sub(&m_Count, 1, __ATOMIC_ACQ_REL) > 0)
        return;
    m_Semaphore.WaitForSignal();
}

void JobSemaphore::Signal(int32_t count)
{
    if (count <= 0)
        return;
    int32_t old = __atomic_load_n(&m_Count, __ATOMIC_RELAXED);
    int32_t raise;
    for (;;)
    {
        if (old >= m_Maximum)
            return;
        raise = m_Maximum - old;
        if (raise > count)
            raise = count;
        if (__atomic_compare_exchange_n(&m_Count, &old, old + raise, true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED))
            break;
    }
    // Sleepers are the negative part of the old count; wake as many as the raise covers.
    const int32_t sleepers = old < 0 ? -old : 0;
    const int32_t wake = raise < sleepers ? raise : sleepers;
    if (wake > 0)
        m_Semaphore.Signal(wake);
}
