/*
 * Wraps GL buffer objects and recycles them through a pool sorted by usage and size. Acquiring
 * without clearing makes only the C++ object or takes a free one; the GL name and storage of a new
 * one come with its first upload, map or copy. MarkUsed stamps the use frame, and that stamp alone
 * decides whether Release puts a buffer on a free list or parks it in the pending list.
 * AdvanceFrame moves the completed frame forward and then empties the pending list of buffers
 * whose last use it covers.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

namespace
{
GlBufferPool* s_Pool = nullptr;

GlApi& Api()
{
    VEXRA_ASSERT_MSG(gGlApi != nullptr, "GL buffers need an initialised GlApi");
    return *gGlApi;
}
}  // namespace

// The copy-write target is preferred because no draw reads it, so an upload leaves the vertex and
// index bindings alone. A stream index buffer (6), for example, gets the element kind when natural
// targets are asked for or when there is no copy target, and the copy-write kind otherwise.
uint32_t GlUploadKindOfUsage(int32_t usage)
{
    const GraphicsCaps::GLES& caps = GetGraphicsCaps().gles;
    const uint32_t copyOrArray = caps.hasCopyBuffer ? static_cast<uint32_t>(kGlBufferCopyWrite) : static_cast<uint32_t>(kGlBufferArray);
    if (usage >= kGlBufferUsageStaticVertex && usage <= kGlBufferUsageStreamVertex)
        return caps.bindBuffersToNaturalTarget ? static_cast<uint32_t>(kGlBufferArray) : copyOrArray;
    if (usage >= kGlBufferUsageStaticIndex && usage <= kGlBufferUsageStreamIndex)
        return caps.bindBuffersToNaturalTarget || !caps.hasCopyBuffer ? static_cast<uint32_t>(kGlBufferElement) : copyOrArray;
    if (usage >= 0 && usage < kGlBufferUsageCount)
        return copyOrArray;
    return kGlInvalidBufferKind;
}

// Without clear no GL call is made: the name stays 0 and the size is only remembered until
// something needs the storage.
DataBufferGLES::DataBufferGLES(GlBufferPool& pool, uint64_t size, int32_t usage, bool clear)
    : m_Pool(&pool), m_Size(size), m_Usage(usage)
{
    if (usage < 0 || usage >= kGlBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        // Kept as a scratch buffer (dynamic draw): its kind and free list must be real ones.
        m_Usage = kGlBufferUsageScratch;
        m_UsageHint = GL_DYNAMIC_DRAW;
    }
    else
        m_UsageHint = kGlBufferUsageHint[usage];
    if (clear)
    {
        RecreateStorage(size, nullptr);
        ClearStorage();
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // The name is 0 when storage was never created, and also after DropAll, which zeroes it so
    // that no GL call is made for a lost context.
    if (m_Name != 0)
        Api().DeleteGlBuffer(m_Name);
}

uint32_t DataBufferGLES::BindForUpload()
{
    return Api().BindBufferForUpload(m_Name, static_cast<int32_t>(GlUploadKindOfUsage(m_Usage)));
}

void DataBufferGLES::UnbindAfterUpload()
{
    if (GetGraphicsCaps().gles.unbindBufferAfterUpload)
        Api().UnbindBufferForUpload(static_cast<int32_t>(GlUploadKindOfUsage(m_Usage)));
}

void DataBufferGLES::ReleaseToPool()
{
    m_Pool->Release(this);
}

// Specifies a whole new data store, so the old contents are gone whatever the size. The GL name is
// generated only once and stays the same over later calls.
void DataBufferGLES::RecreateStorage(uint64_t size, const void* data)
{
    GlApi& api = Api();
    const bool existed = m_Name != 0;
    if (!existed)
    {
        GLuint name = 0;
        api.gl.glGenBuffers(1, &name);
        m_Name = name;
    }
    const uint32_t target = BindForUpload();
    api.gl.glBufferData(target, static_cast<GLsizeiptr>(size), data, m_UsageHint);
    if (existed)
        UnbindAfterUpload();
    m_Size = size;
    m_AllocationFrame = m_Pool->GetCurrentFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureStorage(uint64_t size)
{
    // Grows only: a buffer that is already large enough keeps its store and contents, while
    // growing discards them.
    if (!m_Allocated || m_Size < size)
        RecreateStorage(size, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload that covers the whole size hands the data straight to glBufferData and
        // saves a second call. With a partial one, say 16 bytes of 64, all 64 are allocated first
        // and the 16 are then written into them.
        if (offset == 0 && size == m_Size)
        {
            RecreateStorage(size, data);
            m_UpdateFrame = m_Pool->GetCurrentFrame();
            return;
        }
        RecreateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
    {
        const uint32_t target = BindForUpload();
        Api().gl.glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
        UnbindAfterUpload();
    }
    m_UpdateFrame = m_Pool->GetCurrentFrame();
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t length, uint32_t access)
{
    if (!m_Allocated)
        RecreateStorage(m_Size, nullptr);
    const uint32_t target = BindForUpload();
    void* pointer = Api().gl.glMapBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), access);
    UnbindAfterUpload();
    // Remembered for Unmap, which must not count a mapping that only read as an update of the
    // contents.
    m_ReadOnlyMapping = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return pointer;
}

void DataBufferGLES::FlushMapped(uint64_t offset, uint64_t length)
{
    if (!GetGraphicsCaps().gles.hasMapBufferRange)
        return;
    // GL counts the offset from the start of the mapped range, not from the start of the buffer.
    const uint32_t target = BindForUpload();
    Api().gl.glFlushMappedBufferRange(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
    UnbindAfterUpload();
}

void DataBufferGLES::Unmap()
{
    const uint32_t target = BindForUpload();
    Api().gl.glUnmapBuffer(target);
    UnbindAfterUpload();
    if (!m_ReadOnlyMapping)
        m_UpdateFrame = m_Pool->GetCurrentFrame();
}

void DataBufferGLES::CopyFrom(DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset, uint64_t size)
{
    // Only the destination gets its storage made here; the source is bound under the name it has,
    // so it must have been filled before.
    if (!m_Allocated)
        RecreateStorage(m_Size, nullptr);
    GlApi& api = Api();
    api.BindBufferForUpload(m_Name, kGlBufferCopyWrite);
    api.BindBufferKind(kGlBufferCopyRead, source.m_Name);
    api.gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(sourceOffset),
                               static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(size));
    m_UpdateFrame = m_Pool->GetCurrentFrame();
}

void DataBufferGLES::ClearStorage()
{
    // Invalidating the buffer tells the driver that the old contents are not needed, so it can
    // hand out fresh memory rather than wait for the GPU.
    void* pointer = Map(0, m_Size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (pointer != nullptr && m_Size > 3)
        memset(pointer, 0, static_cast<size_t>(m_Size & ~static_cast<uint64_t>(3)));
    Unmap();
}

void DataBufferGLES::MarkUpdated() { m_UpdateFrame = m_Pool->GetCurrentFrame(); }
bool DataBufferGLES::IsInUse() const { return m_Pool->IsInUse(m_UseFrame); }

GlBufferPool::GlBufferPool() : m_Pending(MemLabel::GfxDevice) {}

GlBufferPool::~GlBufferPool()
{
    for (DataBufferGLES* buffer : m_Pending)
        DestroyBuffer(buffer);
    m_Pending.clear();
    for (FreeList& list : m_Free)
    {
        for (auto& entry : list)
            DestroyBuffer(entry.second);
        list.clear();
    }
    if (gGlApi != nullptr && gGlApi->gl.glDeleteSync != nullptr)
        for (const Fence& fence : m_Fences)
            gGlApi->gl.glDeleteSync(static_cast<GLsync>(fence.sync));
    m_Fences.clear();
}

void GlBufferPool::DestroyBuffer(DataBufferGLES* buffer)
{
    VEXRA_DELETE(buffer, MemLabel::GfxDevice);
}

size_t GlBufferPool::GetFreeCount(int32_t usage) const
{
    return usage >= 0 && usage < kGlBufferUsageCount ? m_Free[usage].size() : 0;
}

DataBufferGLES* GlBufferPool::Acquire(uint64_t size, int32_t usage, bool clear)
{
    if (usage >= 0 && usage < kGlBufferUsageCount)
    {
        FreeList& list = m_Free[usage];
        auto found = list.lower_bound(size);
        // The list is sorted by size, so lower_bound finds the smallest buffer that fits and one
        // test is enough. For 100 bytes the limit is 300 >> 1 = 150, which accepts 100 to 149. The
        // buffer keeps its own size, which can be larger than asked.
        if (found != list.end() && found->first < ((3 * size) >> 1))
        {
            DataBufferGLES* buffer = found->second;
            list.erase(found);
            if (clear)
                buffer->ClearStorage();
            return buffer;
        }
    }
    return VEXRA_NEW(DataBufferGLES, MemLabel::GfxDevice)(*this, size, usage, clear);
}

void GlBufferPool::Release(DataBufferGLES* buffer)
{
    VEXRA_ASSERT(buffer != nullptr && buffer->m_Pool == this);
    // The free list is keyed by the size at release, so a buffer must not be resized while it sits
    // there.
    if (buffer->IsInUse())
        m_Pending.push_back(buffer);
    else
        m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
}

void GlBufferPool::AdvanceFrame()
{
    if (GetGraphicsCaps().gles.hasSyncObjects && gGlApi != nullptr)
    {
        GlEntryPoints& gl = gGlApi->gl;
        while (!m_Fences.empty())
        {
            GLsync sync = static_cast<GLsync>(m_Fences.front().sync);
            // Fences signal in the order they were inserted, so the first one still waiting ends
            // the search. The timeout of 0 makes this a poll that never blocks.
            if (gl.glClientWaitSync(sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = m_Fences.front().frame;
            gl.glDeleteSync(sync);
            m_Fences.pop_front();
        }
        // The fence carries the number of the frame just ended, so it has to be inserted before
        // the counter moves on.
        m_Fences.push_back(Fence{gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_CompletedFrame;
    ++m_CurrentFrame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInUse())
        {
            ++i;
            continue;
        }
        m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
        // The last entry fills the gap and i stays put, so the moved entry is examined next. The
        // order of the pending list carries no meaning.
        m_Pending[i] = m_Pending[m_Pending.size() - 1];
        m_Pending.pop_back();
    }
    if (m_CurrentFrame % 10 == 0)
        CollectGarbage();
}

void GlBufferPool::CollectGarbage()
{
    for (FreeList& list : m_Free)
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            const float idle = static_cast<float>(m_CurrentFrame - buffer->m_UseFrame);
            // Size adds up to 50 points to the idle frames. A buffer of 6000 bytes scores 1 and
            // goes after 58 idle frames, while one of 300000 bytes or more scores 50 and goes
            // after 9.
            const float score = idle + std::min(static_cast<float>(buffer->m_Size) * 0.00016666666f, 50.0f);
            if (score >= 59.0f && !buffer->IsInUse())
            {
                it = list.erase(it);
                DestroyBuffer(buffer);
            }
            else
                ++it;
        }
}

void GlBufferPool::DropAll()
{
    for (DataBufferGLES* buffer : m_Pending)
    {
        // With the name cleared the destructor skips its GL delete, since the object vanished with
        // the context.
        buffer->m_Name = 0;
        DestroyBuffer(buffer);
    }
    m_Pending.clear();
    for (FreeList& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->m_Name = 0;
            DestroyBuffer(entry.second);
        }
        list.clear();
    }
    // The fences died with the context as well.
    m_Fences.clear();
}

bool BufferPoolExists() { return s_Pool != nullptr; }

GlBufferPool& GetBufferPool()
{
    if (s_Pool == nullptr)
        s_Pool = VEXRA_NEW(GlBufferPool, MemLabel::GfxDevice)();
    return *s_Pool;
}

void DestroyBufferPool()
{
    VEXRA_DELETE(s_Pool, MemLabel::GfxDevice);
    s_Pool = nullptr;
}
