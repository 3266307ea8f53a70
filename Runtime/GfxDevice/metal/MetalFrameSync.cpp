/*
 * Provides a counting semaphore that turns to its blocking part only when a thread must sleep or
 * be woken, and sets the frame indices to their starting values.
 */
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"

namespace metal
{
LightweightSemaphore::LightweightSemaphore(int32_t count, int32_t maximum)
    : m_Count(count), m_Maximum(maximum), m_Blocker(0)
{
}

void LightweightSemaphore::Signal(int32_t n)
{
    int32_t old = m_Count.load(std::memory_order_relaxed);
    int32_t raised;
    do
    {
        // With a count of -2, n of 3 and a maximum of 3, the count becomes 1 and 2 waiters are
        // released.
        raised = old + n < m_Maximum ? old + n : m_Maximum;
    } while (!m_Count.compare_exchange_weak(old, raised, std::memory_order_release, std::memory_order_relaxed));
    // Every unit that takes the count from below zero towards zero releases one waiter.
    const int32_t waiters = old < 0 ? (-old < raised - old ? -old : raised - old) : 0;
    for (int32_t i = 0; i < waiters; ++i)
        m_Blocker.signal();
}

void LightweightSemaphore::Wait()
{
    int32_t old = m_Count.load(std::memory_order_relaxed);
    while (!m_Count.compare_exchange_weak(old, old - 1, std::memory_order_acquire, std::memory_order_relaxed))
    {
    }
    // A count of 0 or less before the decrement means no unit was free.
    if (old <= 0)
        m_Blocker.wait();
}

void ResetFrameIndices()
{
    // Starting one ahead keeps frame 1 from counting as completed.
    g_CurrentFrameIndex.store(1, std::memory_order_relaxed);
    g_LastCompletedFrameIndex.store(0, std::memory_order_relaxed);
}
}  // namespace metal
