#pragma once
// The page allocator behind every piece of CPU-written GPU memory of the Metal device: pages are
// shared-storage buffers filled linearly within one frame and reused only once the GPU has
// completed every frame that used them (their frame index below the last completed one). The pool
// follows three times the measured page demand per frame and gives surplus pages back gradually.
//
//     MetalScratchBuffer scratch(device, 0, 4 * 1024 * 1024, 16, 4, &deferred);
//     MetalScratchAllocation block;
//     void* cpu = scratch.Allocate(64, &block, 16);   // block.buffer at block.offset, this frame only
//     ...
//     scratch.FrameTick();                            // at the start of every frame
//
// Threads: allocation and trimming run under the allocator's lock (a spin lock: it is held for a
// bump, or for one page's acquisition); the frame tick's statistics run on the device's thread.
#include <cstdint>
#include <deque>

#include <atomic>

namespace mtl
{
class MTLBuffer;
class MTLDevice;
}  // namespace mtl

namespace metal
{
struct MetalScratchPage
{
    int32_t ownerId;
    mtl::MTLBuffer* buffer;   // kept
    int32_t frameIndex;       // the frame in which the page last became current
    uint32_t used;
    uint32_t size;
    uint8_t* cpu;
};

// What an allocation hands back: the page's buffer (kept: Release drops it), the page's CPU
// address, the allocation's offset and size, and the frame it was made in.
struct MetalScratchAllocation
{
    mtl::MTLBuffer* buffer = nullptr;
    uint8_t* cpu = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frameIndex = 0;
    void Release();
};

// Pages that may still be in the GPU's use, freed once their frame has completed.
class MetalDeferredReleaseQueue
{
public:
    MetalDeferredReleaseQueue() = default;
    MetalDeferredReleaseQueue(const MetalDeferredReleaseQueue&) = delete;
    MetalDeferredReleaseQueue& operator=(const MetalDeferredReleaseQueue&) = delete;
    ~MetalDeferredReleaseQueue() { ReleaseAll(); }
    void Push(MetalScratchPage* page);
    // At the start of a frame: when the current frame index is a multiple of 10, every queued page
    // the GPU has finished with is freed.
    void SweepAtFrameStart();
    void ReleaseCompleted();
    void ReleaseAll();
    size_t Size() const { return m_Pages.size(); }

private:
    std::deque<MetalScratchPage*> m_Pages;
};

class MetalScratchBuffer
{
public:
    // id labels the pages ("ScratchBuffer<id>_<serial>"); deferred takes a busy current page at
    // destruction (null: the page is dropped, the command buffers keep its buffer alive).
    MetalScratchBuffer(mtl::MTLDevice* device, int32_t id, uint32_t minimumPageSize, uint32_t waitingPageLimit,
                       uint32_t minimumWaitingPages, MetalDeferredReleaseQueue* deferred);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // The CPU address of size bytes at a multiple of alignment (0: none) in the current page; the
    // first allocation of a frame always starts a page.
    void* Allocate(uint32_t size, MetalScratchAllocation* record, uint32_t alignment);
    // Once per frame (further calls in the same frame do nothing): demand statistics and, every 60
    // frames, the return of surplus completed pages.
    void FrameTick();
    // Drops every page (a busy current page goes to the deferred queue).
    void Reset();

    // For tests and statistics.
    const MetalScratchPage* GetCurrentPage() const { return m_Current; }
    size_t GetWaitingPageCount() const { return m_Free.size(); }
    const std::deque<MetalScratchPage*>& GetWaitingPages() const { return m_Free; }
    uint32_t GetTargetPageCount() const { return m_TargetPages; }
    int32_t GetPageSerial() const { return m_PageSerial; }

private:
    void AcquirePage(uint32_t size);
    void NewPageBuffer(MetalScratchPage& page, uint32_t size);
    static void FreePage(MetalScratchPage* page);
    void ResetTrimming();

    mtl::MTLDevice* m_Device;
    MetalDeferredReleaseQueue* m_Deferred;
    int32_t m_Id;
    int32_t m_PageSerial = -1;
    int32_t m_LastTickFrame = -1;
    uint32_t m_MinimumPageSize;
    uint32_t m_WaitingPageLimit;
    uint32_t m_MinimumWaitingPages;
    uint32_t m_TargetPages = 0;
    uint32_t m_FramesMeasured = 0;
    uint32_t m_AcquisitionsMeasured = 0;
    uint32_t m_AcquisitionsThisFrame = 0;
    uint32_t m_AverageAcquisitions = 0;
    double m_WindowStart;
    uint32_t m_MinimumFreeSeen;
    uint32_t m_TicksSinceTrim = 0;
    MetalScratchPage* m_Current = nullptr;
    std::deque<MetalScratchPage*> m_Free;
    // Held only for a bump or a page's acquisition: waiting threads spin.
    class ScopedLock
    {
    public:
        explicit ScopedLock(std::atomic<bool>& lock);
        ~ScopedLock() { m_Lock.store(false, std::memory_order_release); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        std::atomic<bool>& m_Lock;
    };
    std::atomic<bool> m_Lock{false};
};
}  // namespace metal
