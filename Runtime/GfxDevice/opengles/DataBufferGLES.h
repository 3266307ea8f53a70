#pragma once
// GL buffer objects and the process-wide pool they come from and return to.
//
// Every GL buffer of the OpenGL ES device is a DataBufferGLES from GetBufferPool(). The pool hands
// out a free buffer of the same usage that is at least as large as asked and less than 1.5 times
// that, and never one the GPU may still read: a released buffer whose last use is not yet known
// complete waits in the pending list. Completion is learnt from GL fence objects (one per frame,
// polled without waiting) or, without sync objects, by taking the GPU to run four frames behind.
// Idle free buffers are deleted every tenth frame, large ones sooner than small ones.
//
//     DataBufferGLES* b = GetBufferPool().Acquire(size, kGlBufferUsageDynamicVertex, false);
//     b->Upload(0, size, data);   // first whole upload specifies the storage with the data
//     ... draw ...; b->MarkUsed();
//     b->ReleaseToPool();         // free again once the GPU has finished the frame
//     GetBufferPool().AdvanceFrame();   // once a frame
//
// The pool and its buffers are unsynchronised: use them on the GL context's thread only. They
// reach GL through gGlApi.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include "Runtime/Core/Containers/DynamicArray.h"

class GlBufferPool;

// Usage classes: vertex data 0-2 (static, dynamic, stream), 3 static copy, index data 4-6,
// 7 static, 8 uniform buffers, 9 compute buffers, 10 scratch buffers.
enum GlBufferUsage : int32_t
{
    kGlBufferUsageStaticVertex = 0,
    kGlBufferUsageDynamicVertex = 1,
    kGlBufferUsageStreamVertex = 2,
    kGlBufferUsageStaticCopy = 3,
    kGlBufferUsageStaticIndex = 4,
    kGlBufferUsageDynamicIndex = 5,
    kGlBufferUsageStreamIndex = 6,
    kGlBufferUsageStatic = 7,
    kGlBufferUsageUniform = 8,
    kGlBufferUsageCompute = 9,
    kGlBufferUsageScratch = 10,
    kGlBufferUsageCount = 11,
};

inline constexpr uint32_t kGlInvalidBufferKind = 0xDEADDEADu;
// The buffer kind a usage is bound to for uploads (kGlInvalidBufferKind outside 0-10).
uint32_t GlUploadKindOfUsage(int32_t usage);

class DataBufferGLES
{
public:
    // An invalid usage prints "ERROR: Invalid DataBufferGLES usage: %d" and works as dynamic draw.
    DataBufferGLES(GlBufferPool& pool, uint64_t size, int32_t usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void ReleaseToPool();
    void RecreateStorage(uint64_t size, const void* data);
    void EnsureStorage(uint64_t size);
    void Upload(uint64_t offset, uint64_t size, const void* data);
    void* Map(uint64_t offset, uint64_t length, uint32_t access);
    void FlushMapped(uint64_t offset, uint64_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size);
    void ClearStorage();
    void MarkUpdated();
    void MarkUsed();   // inline below: every draw marks its buffers
    bool IsInUse() const;

    uint32_t GetName() const { return m_Name; }
    uint64_t GetSize() const { return m_Size; }
    int32_t GetUsage() const { return m_Usage; }
    uint32_t GetUsageHint() const { return m_UsageHint; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetUseFrame() const { return m_UseFrame; }
    uint32_t GetUpdateFrame() const { return m_UpdateFrame; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }

private:
    friend class GlBufferPool;
    uint32_t BindForUpload();
    void UnbindAfterUpload();

    GlBufferPool* m_Pool;
    uint32_t m_Name = 0;
    uint64_t m_Size;
    int32_t m_Usage;
    uint32_t m_UsageHint;
    bool m_Allocated = false;
    bool m_ReadOnlyMapping = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_UpdateFrame = 0;
    uint32_t m_UseFrame = 0;
};

class GlBufferPool
{
public:
    GlBufferPool();
    ~GlBufferPool();
    GlBufferPool(const GlBufferPool&) = delete;
    GlBufferPool& operator=(const GlBufferPool&) = delete;

    DataBufferGLES* Acquire(uint64_t size, int32_t usage, bool clear);
    void Release(DataBufferGLES* buffer);
    // Once a frame: retire signalled fences, insert this frame's fence, free what the GPU has
    // finished with, and collect idle buffers every tenth frame.
    void AdvanceFrame();
    void CollectGarbage();
    // After the GL context was lost: every buffer is forgotten without GL calls.
    void DropAll();

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    bool IsInUse(uint32_t useFrame) const { return m_CurrentFrame >= useFrame && m_CompletedFrame < useFrame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(int32_t usage) const;
    size_t GetFenceCount() const { return m_Fences.size(); }

private:
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    using FreeList = std::multimap<uint64_t, DataBufferGLES*>;
    void DestroyBuffer(DataBufferGLES* buffer);

    uint32_t m_CurrentFrame = 4;
    dynamic_array<DataBufferGLES*> m_Pending;
    FreeList m_Free[kGlBufferUsageCount];
    std::list<Fence> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

inline void DataBufferGLES::MarkUsed() { m_UseFrame = m_Pool->GetCurrentFrame(); }

// The process-wide pool, made on first use.
GlBufferPool& GetBufferPool();
// Device shutdown: deletes every buffer (GL objects included) and the pool.
void DestroyBufferPool();
// Whether the pool exists (made and not destroyed since).
bool BufferPoolExists();
