/*
 * Hands out CPU-written GPU memory by bumping an offset through the current page, and swaps pages
 * when the frame changes or the space runs out. Retired pages wait in a queue, oldest first, until
 * the completed frame index passes theirs. The frame tick turns page demand into a target that
 * page acquisition grows towards and trimming respects. Busy current pages left over by a reset
 * move to the deferred queue, which frees them later.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <cstdio>

#include "Kits/Metal/MTLDevice.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/metal/MetalFrameSync.h"

namespace metal
{
namespace
{
constexpr double kStatisticsWindowSeconds = 10.0;
constexpr uint32_t kTrimInterval = 60;

// Strictly below: with 5 as the last completed index, a page of frame 4 is free for reuse and a
// page of frame 5 is not yet.
bool IsCompleted(const MetalScratchPage& page) { return page.frameIndex < GetLastCompletedFrameIndex(); }
}  // namespace

MetalScratchBuffer::ScopedLock::ScopedLock(std::atomic<bool>& lock) : m_Lock(lock)
{
    // The outer exchange tries to take the lock; the inner loop only reads, so waiting threads do
    // not keep writing to the shared flag. The lock is not recursive: a thread that holds it must
    // not construct another.
    while (m_Lock.exchange(true, std::memory_order_acquire))
        while (m_Lock.load(std::memory_order_relaxed))
            CpuYield();
}

void MetalScratchAllocation::Release()
{
    mtl::MTLRelease(buffer);
    cpu = nullptr;
}

void MetalDeferredReleaseQueue::Push(MetalScratchPage* page) { m_Pages.push_back(page); }

void MetalDeferredReleaseQueue::SweepAtFrameStart()
{
    if (GetCurrentFrameIndex() % 10 == 0)
        ReleaseCompleted();
}

void MetalDeferredReleaseQueue::ReleaseCompleted()
{
    for (auto it = m_Pages.begin(); it != m_Pages.end();)
    {
        // Pages are tested one by one and busy ones stay queued; erase returns the next position,
        // so the iterator advances only in the other branch.
        if (IsCompleted(**it))
        {
            mtl::MTLRelease((*it)->buffer);
            VEXRA_DELETE(*it, MemLabel::GfxDevice);
            it = m_Pages.erase(it);
        }
        else
            ++it;
    }
}

// Frees the pages without asking whether their frames have completed.
void MetalDeferredReleaseQueue::ReleaseAll()
{
    for (MetalScratchPage* page : m_Pages)
    {
        mtl::MTLRelease(page->buffer);
        VEXRA_DELETE(page, MemLabel::GfxDevice);
    }
    m_Pages.clear();
}

MetalScratchBuffer::MetalScratchBuffer(mtl::MTLDevice* device, int32_t id, uint32_t minimumPageSize,
                                       uint32_t waitingPageLimit, uint32_t minimumWaitingPages,
                                       MetalDeferredReleaseQueue* deferred)
    : m_Device(device), m_Deferred(deferred), m_Id(id), m_MinimumPageSize(minimumPageSize),
      m_WaitingPageLimit(waitingPageLimit), m_MinimumWaitingPages(minimumWaitingPages),
      m_WindowStart(GetTimeSinceStartup()), m_MinimumFreeSeen(waitingPageLimit)
{
}

MetalScratchBuffer::~MetalScratchBuffer() { Reset(); }

void MetalScratchBuffer::FreePage(MetalScratchPage* page)
{
    mtl::MTLRelease(page->buffer);
    VEXRA_DELETE(page, MemLabel::GfxDevice);
}

void MetalScratchBuffer::ResetTrimming()
{
    // Starts at the limit so that the next count of completed pages can only lower it.
    m_MinimumFreeSeen = m_WaitingPageLimit;
    m_TicksSinceTrim = 0;
}

void MetalScratchBuffer::Reset()
{
    ScopedLock lock(m_Lock);
    for (MetalScratchPage* page : m_Free)
        FreePage(page);
    m_Free.clear();
    if (m_Current != nullptr)
    {
        // A busy page is handed over together with its ownership; without a queue it is freed at
        // once.
        if (IsCompleted(*m_Current) || m_Deferred == nullptr)
            FreePage(m_Current);
        else
            m_Deferred->Push(m_Current);
        m_Current = nullptr;
    }
    ResetTrimming();
}

void* MetalScratchBuffer::Allocate(uint32_t size, MetalScratchAllocation* record, uint32_t alignment)
{
    ScopedLock lock(m_Lock);
    const int32_t frame = GetCurrentFrameIndex();
    // Rounds up to the next multiple: offset 20 becomes 32 for alignment 16, and 24 for alignment
    // 12 by way of the division.
    auto align = [alignment](uint32_t offset) {
        if (alignment == 0)
            return offset;
        // Alignments are powers of two but for odd callers: no division on the common path.
        if ((alignment & (alignment - 1)) == 0)
            return (offset + alignment - 1) & ~(alignment - 1);
        return (offset + alignment - 1) / alignment * alignment;
    };
    uint32_t offset = align(m_Current != nullptr ? m_Current->used : 0);
    // A page carries a single frame index, so allocations of two frames must never share one. The
    // sum is taken in 64 bits because a large size could wrap in 32 and seem to fit.
    if (m_Current == nullptr || m_Current->frameIndex != frame || static_cast<uint64_t>(offset) + size > m_Current->size)
    {
        AcquirePage(size);
        offset = 0;
    }
    if (record != nullptr)
    {
        // The record keeps the buffer, so its owner must call Release. Its cpu field is the start
        // of the page, whereas the return value already includes the offset.
        mtl::MTLAssign(record->buffer, m_Current->buffer);
        record->cpu = m_Current->cpu;
        record->offset = offset;
        record->size = size;
        record->frameIndex = frame;
    }
    m_Current->used = offset + size;
    return m_Current->cpu + offset;
}

// Runs under the lock Allocate holds. It leaves a current page with at least size bytes, stamped
// with the current frame.
void MetalScratchBuffer::AcquirePage(uint32_t size)
{
    // Retired pages join at the back, which keeps the queue oldest first; testing the front is
    // therefore enough to know whether any page can be reused.
    if (m_Current != nullptr)
        m_Free.push_back(m_Current);
    m_Current = nullptr;
    const size_t waiting = m_Free.size();
    MetalScratchPage* taken = nullptr;
    // Below the target, completed pages are left waiting so that the pool grows: with a target of
    // 6 and 4 waiting, a new page is made if the limit allows it.
    const bool growing = m_TargetPages != 0 && m_Free.size() < m_TargetPages;
    if (!growing && !m_Free.empty() && IsCompleted(*m_Free.front()))
    {
        taken = m_Free.front();
        m_Free.pop_front();
        taken->used = 0;
        // A completed page that is too small stays in taken and gets a larger buffer below,
        // reusing its record.
        if (taken->size >= size)
            m_Current = taken;
    }
    if (m_Current == nullptr)
    {
        if (taken == nullptr && (waiting < m_WaitingPageLimit || m_Free.empty()))
        {
            taken = VEXRA_NEW(MetalScratchPage, MemLabel::GfxDevice)();
            *taken = MetalScratchPage{m_Id, nullptr, 0, 0, 0, nullptr};
        }
        else if (taken == nullptr)
        {
            // Every waiting page is busy and the pool is full: the oldest gets a new buffer (the
            // GPU keeps the old one alive for as long as it uses it).
            taken = m_Free.front();
            m_Free.pop_front();
        }
        NewPageBuffer(*taken, size);
        m_Current = taken;
    }
    m_Current->used = 0;
    m_Current->frameIndex = GetCurrentFrameIndex();
    ++m_AcquisitionsThisFrame;
}

void MetalScratchBuffer::NewPageBuffer(MetalScratchPage& page, uint32_t size)
{
    // Larger requests round up to a power of two: with a minimum of 4096, a request for 5000 bytes
    // gets 8192. Smaller ones get the minimum as it is.
    uint64_t bytes = m_MinimumPageSize;
    if (size > m_MinimumPageSize)
    {
        bytes = 1;
        while (bytes < size)
            bytes <<= 1;
    }
    mtl::MTLRelease(page.buffer);
    page.buffer = m_Device->newBufferWithLength(bytes, mtl::MTLResourceStorageModeShared);
    page.size = static_cast<uint32_t>(bytes);
    page.cpu = static_cast<uint8_t*>(page.buffer->contents());
    // The serial starts at -1, so the first buffer's label ends in 0.
    ++m_PageSerial;
    char label[64];
    std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_Id, m_PageSerial);
    page.buffer->setLabel(label);
}

void MetalScratchBuffer::FrameTick()
{
    const int32_t frame = GetCurrentFrameIndex();
    if (m_LastTickFrame == frame)
        return;
    m_LastTickFrame = frame;
    const double now = GetTimeSinceStartup();
    // A new window clears only the sums; the average and the target hold until the next frame that
    // acquires a page.
    if (now - m_WindowStart >= kStatisticsWindowSeconds)
    {
        m_WindowStart = now;
        m_FramesMeasured = 0;
        m_AcquisitionsMeasured = 0;
    }
    // Frames without an acquisition are not counted, so idle time does not pull the average down.
    if (m_AcquisitionsThisFrame != 0)
    {
        ++m_FramesMeasured;
        m_AcquisitionsMeasured += m_AcquisitionsThisFrame;
        m_AcquisitionsThisFrame = 0;
        // Integer division: 7 acquisitions over 2 frames average 3, which makes the target 9.
        m_AverageAcquisitions = m_AcquisitionsMeasured / m_FramesMeasured;
        m_TargetPages = 3 * m_AverageAcquisitions;
    }
    if (++m_TicksSinceTrim < kTrimInterval)
        return;
    uint32_t completed = 0;
    for (const MetalScratchPage* page : m_Free)
        completed += IsCompleted(*page) ? 1 : 0;
    if (completed < m_MinimumFreeSeen)
        m_MinimumFreeSeen = completed;
    if (m_MinimumFreeSeen >= 2)
    {
        ScopedLock lock(m_Lock);
        // About a third of the surplus goes per pass, and at least one page: 8 completed pages
        // release 2, and 2 completed pages release 1.
        uint32_t toRelease = (m_MinimumFreeSeen - 1) / 3;
        if (toRelease < 1)
            toRelease = 1;
        for (auto it = m_Free.begin(); it != m_Free.end() && toRelease > 0;)
        {
            // Checked before each release, so the pool never shrinks below the larger of the two
            // floors: with a minimum of 4 and a target of 6 it stops at 6.
            if (m_Free.size() <= m_MinimumWaitingPages || (m_TargetPages != 0 && m_Free.size() <= m_TargetPages))
                break;
            if (IsCompleted(**it))
            {
                FreePage(*it);
                it = m_Free.erase(it);
                --toRelease;
            }
            else
                ++it;
        }
    }
    // Also reached when nothing was released, so the next pass is again 60 ticks away.
    ResetTrimming();
}
}  // namespace metal
