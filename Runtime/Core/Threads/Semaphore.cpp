/*
 * Wraps an unnamed POSIX semaphore, with m_Created deciding whether a call may touch it. The waits
 * retry only on EINTR, so an interruption is not mistaken for a signal or a time-out. The flag is
 * not atomic, so Create and Destroy must not overlap other threads' calls.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include "Runtime/Core/Startup/Log.h"

void Semaphore::Create()
{
    if (m_Created)
        Destroy();
    sem_init(&m_Semaphore, 0, 0);
    m_Created = true;
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void Semaphore::WaitForSignal()
{
    if (!m_Created)
    {
        ErrorString("Waiting on a semaphore that was destroyed");
        return;
    }
    // Signals delivered to the thread (the garbage collector's suspend signal, for one)
    // interrupt the wait; it goes on until a real signal of the semaphore.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

bool Semaphore::TryWaitForSignal()
{
    if (!m_Created)
        return false;
    for (;;)
    {
        if (sem_trywait(&m_Semaphore) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool Semaphore::WaitForSignal(double timeoutSeconds)
{
    if (!m_Created)
        return false;
    // The negated test also sends NaN to the single non-blocking try.
    if (!(timeoutSeconds > 0.0))
        return TryWaitForSignal();
    // An absolute deadline, so retrying after EINTR does not lengthen the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Keeps the conversion to time_t in range, even for infinity.
    if (timeoutSeconds > 1.0e9)
        timeoutSeconds = 1.0e9;
    const double whole = std::floor(timeoutSeconds);
    deadline.tv_sec += static_cast<time_t>(whole);
    deadline.tv_nsec += static_cast<long>((timeoutSeconds - whole) * 1.0e9);
    // sem_clockwait rejects nanoseconds of a full second or more: 10.9 s plus 1.25 s gives 11 s
    // and 1150000000 ns, carried to 12 s and 150000000 ns.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;)
    {
        if (sem_clockwait(&m_Semaphore, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void Semaphore::Signal(int32_t count)
{
    if (!m_Created)
    {
        ErrorString("Signalling a semaphore that was destroyed");
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        sem_post(&m_Semaphore);
}
