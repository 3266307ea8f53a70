#pragma once
// The Metal back end's process-wide frame bookkeeping: the index of the frame being recorded, the
// index of the last frame the GPU has completed, and the semaphore that keeps at most four frames
// in flight.
//
// Threads: the current index is raised with an atomic add on the device's thread and read there
// without synchronisation; the last completed index is stored by the command-buffer completion
// handler on the GPU timeline's thread and read anywhere (a stale value only delays reuse).
#include <atomic>
#include <cstdint>

#include "Kits/Metal/MTLObject.h"

namespace metal
{
// A counting semaphore that blocks on a dispatch semaphore only when the count runs out.
class LightweightSemaphore
{
public:
    LightweightSemaphore(int32_t count, int32_t maximum);
    // Raises the count by n (never above the maximum), waking one waiter per unit that takes the
    // count from below zero towards zero.
    void Signal(int32_t n = 1);
    // Takes one unit, blocking when none is left.
    void Wait();
    int32_t GetCount() const { return m_Count.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_Count;
    int32_t m_Maximum;
    mtl::DispatchSemaphore m_Blocker;
};

// The two indices (read on every scratch allocation, so inline).
inline std::atomic<int32_t> g_CurrentFrameIndex{1};
inline std::atomic<int32_t> g_LastCompletedFrameIndex{0};

// Starts at 1; +1 per presented frame.
inline int32_t GetCurrentFrameIndex() { return g_CurrentFrameIndex.load(std::memory_order_relaxed); }
inline int32_t AdvanceCurrentFrameIndex() { return g_CurrentFrameIndex.fetch_add(1, std::memory_order_relaxed) + 1; }
// Starts at 0; the frame index captured when the last completed frame was submitted.
inline int32_t GetLastCompletedFrameIndex() { return g_LastCompletedFrameIndex.load(std::memory_order_acquire); }
inline void SetLastCompletedFrameIndex(int32_t index) { g_LastCompletedFrameIndex.store(index, std::memory_order_release); }
// Back to the start values (a new device).
void ResetFrameIndices();
}  // namespace metal
