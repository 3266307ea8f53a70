// The device base class's geometry-job scheduler and dynamic batching.
#include <cstring>
#include <numeric>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/VertexData/VertexTransform.h"

namespace
{
// A fence is an 8-bit version above a 24-bit index into m_FencePool; the same index selects the
// job slot.
constexpr uint32_t kFenceIndexMask = 0xFFFFFFu;
// Room made up front so that the slot array seldom has to grow. It is not a limit: a higher fence
// index still enlarges the array.
constexpr uint32_t kReservedJobSlots = 128;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fence handles

GeometryJobFence GfxDevice::AllocGeometryJobFence()
{
    // The pool doubles as its own free list. A live entry holds its version and its own index; a
    // free one holds its version and the index of the next free entry, with 0 as the end. The
    // first fence is 0x01000001; released and allocated again, the same entry gives 0x02000001, so
    // the old handle no longer matches. Index 0 is never handed out, which makes 0 usable as no
    // fence.
    uint32_t index = m_FenceFreeHead;
    if (index == 0)
    {
        index = static_cast<uint32_t>(m_FencePool.size());
        VEXRA_ASSERT(index <= kFenceIndexMask);
        m_FencePool.push_back(index);   // version 0, free
    }
    else
    {
        m_FenceFreeHead = m_FencePool[index] & kFenceIndexMask;
    }
    // The version has 8 bits and wraps, so a handle value returns after its entry has been
    // allocated 256 times.
    const uint32_t version = ((m_FencePool[index] >> 24) + 1u) & 0xFFu;
    m_FencePool[index] = (version << 24) | index;
    return (version << 24) | index;
}

bool GfxDevice::ReleaseGeometryJobFence(GeometryJobFence fence)
{
    const uint32_t index = fence & kFenceIndexMask;
    // Comparing the whole entry catches an old version as well as a second release, since a freed
    // entry no longer holds its own index in the low bits.
    if (index == 0 || index >= m_FencePool.size() || m_FencePool[index] != fence)
        return false;   // stale or never handed out
    // The version stays in the freed entry so that the next allocation can count on from it.
    m_FencePool[index] = (fence & ~kFenceIndexMask) | m_FenceFreeHead;
    m_FenceFreeHead = index;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Jobs writing into mapped buffers

void* GfxDevice::MapForJob(GfxBuffer* buffer, uint32_t offset, uint32_t size, GfxBuffer*& mappedBuffer,
                           uint32_t& mappedSize)
{
    // Begins a write and notes the buffer and size in the job slot. With a null buffer or a failed
    // mapping the slot's fields are left alone, so EndGeometryJobSlot has nothing to end for it.
    if (buffer == nullptr)
        return nullptr;
    void* data = BeginBufferWrite(buffer, offset, size);
    if (data != nullptr)
    {
        // Only a buffer that was mapped is unmapped when the job's fence is put.
        mappedBuffer = buffer;
        mappedSize = size;
    }
    return data;
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobTask* tasks, int32_t count)
{
    // Maps the buffers of each task on the calling thread, puts the pointers into the task's
    // output and schedules the function with that output. Each task needs a fence of its own from
    // AllocGeometryJobFence: a second task on the same fence would overwrite the slot's record of
    // what is mapped. The output must stay alive until the job is done.
    m_JobSlots.reserve(kReservedJobSlots);
    JobBatchDispatcher dispatcher;
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobTask& task = tasks[i];
        const uint32_t slotIndex = task.fence & kFenceIndexMask;
        // Slots are made on demand, because fences are allocated without touching this array.
        if (m_JobSlots.size() <= slotIndex)
            m_JobSlots.resize_initialized(slotIndex + 1, GeometryJobSlot{});
        GeometryJobSlot& slot = m_JobSlots[slotIndex];
        task.output->vertexData = MapForJob(task.vertexBuffer, task.vertexOffset, task.vertexSize, slot.vertexBuffer,
                                            slot.vertexMapped);
        // The size is stored even when mapping gave null, so the job has to go by the pointer.
        task.output->vertexSize = task.vertexSize;
        task.output->indexData = MapForJob(task.indexBuffer, task.indexOffset, task.indexSize, slot.indexBuffer,
                                           slot.indexMapped);
        task.output->indexSize = task.indexSize;
        dispatcher.ScheduleJob(slot.fence, function, task.output);
    }
}

void GfxDevice::EndGeometryJobSlot(uint32_t slotIndex)
{
    // Waits for a slot's job and ends its buffer writes. A fence that was allocated but never
    // scheduled may have no slot yet, hence the range check.
    if (slotIndex >= m_JobSlots.size())
        return;
    GeometryJobSlot& slot = m_JobSlots[slotIndex];
    // The wait must come before EndBufferWrite, because until then the job may still be writing
    // through the mapped pointers.
    JobFence::Sync(slot.fence);
    if (slot.vertexBuffer != nullptr)
        EndBufferWrite(slot.vertexBuffer, slot.vertexMapped);
    if (slot.indexBuffer != nullptr)
        EndBufferWrite(slot.indexBuffer, slot.indexMapped);
    // An emptied slot makes a second call harmless and leaves the slot ready for the next owner of
    // the same index.
    slot = GeometryJobSlot{};
}

void GfxDevice::PutGeometryJobFence(GeometryJobFence fence)
{
    // The release doubles as the validity test. A stale handle stops here; otherwise it would end
    // the slot of whoever owns the index now.
    if (ReleaseGeometryJobFence(fence))
        EndGeometryJobSlot(fence & kFenceIndexMask);
}

void GfxDevice::EndGeometryJobFrame()
{
    // Ends whatever jobs the frame still has, fence holders or not. Jobs are waited for before
    // their fences return to the pool, so no index can be handed out again while its slot is busy.
    for (uint32_t i = 0; i < m_JobSlots.size(); ++i)
        EndGeometryJobSlot(i);
    ReleaseSharedGeometryJobChunk();
    for (uint32_t index = 1; index < m_FencePool.size(); ++index)
    {
        // An entry holding its own index is live, and its value is the fence itself. Releasing it
        // makes handles kept past the frame stale. Entry 0 is the sentinel and is skipped.
        const uint32_t entry = m_FencePool[index];
        if ((entry & kFenceIndexMask) == index)
            ReleaseGeometryJobFence(entry);
    }
}

// ---------------------------------------------------------------------------------------------
// Jobs writing into one shared dynamic-VBO chunk

void GfxDevice::RunSharedGeometryJob(void* userData, unsigned index)
{
    // Runs once per task, possibly on several workers at the same time. The tasks write to
    // separate parts of the chunk, so they need no lock between them.
    const SharedGeometryJob& job = *static_cast<SharedGeometryJob*>(userData);
    job.function(&job.tasks[index], job.userData);
}

void GfxDevice::FinishSharedGeometryJob(void* userData)
{
    // Called after the tasks have run, either by the job queue or directly when there was a single
    // task. The finish callback may be null.
    const SharedGeometryJob& job = *static_cast<SharedGeometryJob*>(userData);
    if (job.finish != nullptr)
        job.finish(job.userData);
}

void GfxDevice::ReleaseSharedGeometryJobChunk()
{
    // Waits for the jobs that fill the shared chunk and then releases it to the dynamic VBO.
    // GetChunk and DrawChunk call this first, so most callers have no chunk pending and leave
    // quickly.
    const bool lock = IsThreadedRenderingActive();
    if (lock)
        m_JobMutex.Lock();
    int32_t expected = 1;
    // Swapping 1 for 0 lets one caller do the release; others find 0 and skip it. The flag is
    // cleared before the work starts.
    if (__atomic_compare_exchange_n(&m_SharedChunkActive, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        // ReleaseChunk ends the buffer writes, so the workers have to be finished with the memory
        // by then.
        JobFence::Sync(m_SharedChunkFence);
        // The chunk came from the device's dynamic VBO, which therefore exists.
        if (m_SharedChunk.IsValid() && m_DynamicVBO != nullptr)
            m_DynamicVBO->ReleaseChunk(m_SharedChunk, m_SharedChunkVertices, m_SharedChunkIndices);
        m_SharedChunk = DynamicVBOChunkHandle();
    }
    if (lock)
        m_JobMutex.Unlock();
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(DynamicVBOGeometryJobFunc function, DynamicVBOGeometryJobFinish finish,
                                               void* userData, GeometryJobAfterSchedule afterSchedule,
                                               DynamicVBOGeometryJobTask* tasks, int32_t count, int32_t topology,
                                               DynamicVBOChunkHandle* chunk)
{
    // An earlier shared batch must be complete before m_SharedJob and the shared chunk fields are
    // reused, since its workers read m_SharedJob.
    ReleaseSharedGeometryJobChunk();
    *chunk = DynamicVBOChunkHandle();

    // One chunk element must hold a whole vertex of every task: the least common multiple of the
    // strides.
    uint64_t commonStride = 1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (tasks[i].vertexStride != 0)
            commonStride = std::lcm(commonStride, static_cast<uint64_t>(tasks[i].vertexStride));
    }
    uint64_t vertexBytes = 0;
    uint64_t indexTotal = 0;
    // Measures the layout: each task starts at a multiple of its own stride. With 3 vertices of 12
    // bytes and 2 of 16, the first task takes bytes 0 to 36, the second starts at 48 and ends at
    // 80. The common stride is 48, so the chunk needs 2 elements.
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t stride = tasks[i].vertexStride != 0 ? tasks[i].vertexStride : 1;
        if (tasks[i].vertexCount != 0)
            vertexBytes = (vertexBytes + stride - 1) / stride * stride + stride * tasks[i].vertexCount;
        indexTotal += tasks[i].indexCount;
    }
    const uint64_t elements = (vertexBytes + commonStride - 1) / commonStride;
    bool haveChunk = false;
    // GetChunk takes 32-bit values, so totals that do not fit are treated like a failed chunk.
    // Without vertices and indices no chunk is requested either.
    if ((elements > 0 || indexTotal > 0) && commonStride <= 0xFFFFFFFFu && elements <= 0xFFFFFFFFu &&
        indexTotal <= 0xFFFFFFFFu)
    {
        haveChunk = GetDynamicVBO().GetChunk(static_cast<uint32_t>(commonStride), static_cast<uint32_t>(elements),
                                             static_cast<uint32_t>(indexTotal), topology, chunk);
    }
    uint64_t offset = 0;
    uint64_t indicesBefore = 0;
    // Repeats the arithmetic of the measuring loop to hand out the pointers. Both loops must round
    // in the same way, or a task would write outside its share. When there is no chunk, the
    // pointers stay null.
    for (int32_t i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobTask& task = tasks[i];
        const uint64_t stride = task.vertexStride != 0 ? task.vertexStride : 1;
        task.vertexData = nullptr;
        task.indexData = nullptr;
        if (task.vertexCount != 0)
        {
            offset = (offset + stride - 1) / stride * stride;
            if (haveChunk)
                task.vertexData = static_cast<uint8_t*>(chunk->vertexData) + offset;
            offset += stride * task.vertexCount;
        }
        if (task.indexCount != 0 && haveChunk)
            task.indexData = chunk->indexData + indicesBefore;
        // Indices are packed without padding, in task order, and are written as the job produces
        // them.
        indicesBefore += task.indexCount;
    }

    // The job description lives in the device because workers read it after this method has
    // returned. It points to the caller's tasks and userData, which therefore must stay valid
    // until finish has run.
    m_SharedJob = SharedGeometryJob{function, finish, userData, tasks};
    if (haveChunk && count == 1)
    {
        // One task has nothing to share out: waking a worker and waiting for it costs more than
        // writing the geometry here.
        JobFence::Sync(m_SharedChunkFence);
        RunSharedGeometryJob(&m_SharedJob, 0);
        FinishSharedGeometryJob(&m_SharedJob);
    }
    else if (haveChunk)
        ScheduleJobForEach(m_SharedChunkFence, &RunSharedGeometryJob, &m_SharedJob, count, &FinishSharedGeometryJob);
    else if (finish != nullptr)
        finish(userData);   // nothing to write: the records are freed at once
    // The active flag is set last, so that a thread which swaps it back to 0 also sees the chunk
    // and its counts.
    if (haveChunk)
    {
        m_SharedChunk = *chunk;
        m_SharedChunkVertices = static_cast<uint32_t>(elements);
        m_SharedChunkIndices = static_cast<uint32_t>(indexTotal);
        __atomic_store_n(&m_SharedChunkActive, 1, __ATOMIC_SEQ_CST);
    }
    // Called in every case, also when no chunk was obtained and no job was scheduled.
    if (afterSchedule != nullptr)
        afterSchedule(m_SharedChunkFence, userData);
}

// ---------------------------------------------------------------------------------------------
// Dynamic batching

void GfxDevice::BeginDynamicBatching(uint32_t drawChannelMask, uint32_t sourceChannelMask, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     int32_t topology)
{
    // Opens a batch: one chunk large enough for all its meshes. DynamicBatchMesh then appends
    // transformed meshes at the cursors, and EndDynamicBatching draws the result as a single call.
    // All three share m_Batch, so batches cannot be nested.
    DynamicBatchState& batch = m_Batch;
    batch.startTicks = static_cast<uint64_t>(GetMonotonicNanoseconds());
    batch.drawChannelMask = drawChannelMask;
    batch.sourceChannelMask = sourceChannelMask;
    batch.maxVertices = maxVertices;
    // Each quad of 4 indices takes 6 as two triangles, so a maximum of 8 becomes 12. The chunk is
    // requested as triangles, because DynamicBatchMesh does the conversion itself.
    batch.expectedIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.topology = topology;
    batch.vertexTotal = 0;
    batch.indexTotal = 0;
    batch.meshes = 0;
    const int32_t chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    if (GetDynamicVBO().GetChunk(stride, maxVertices, batch.expectedIndices, chunkTopology, &batch.chunk))
    {
        batch.vertexCursor = static_cast<uint8_t*>(batch.chunk.vertexData);
        batch.indexCursor = batch.chunk.indexData;
    }
    else
    {
        // A failed GetChunk can leave a handle that still looks valid. Resetting it is what makes
        // the mesh and end calls return early.
        batch.chunk = DynamicVBOChunkHandle();
        batch.vertexCursor = nullptr;
        batch.indexCursor = nullptr;
    }
}

void GfxDevice::DynamicBatchMesh(const VertexTransformInput& mesh, const Matrix4x4f& matrix, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    // Appends one mesh: its vertices transformed by matrix, and its indices renumbered to their
    // place in the batch. The cursors and totals change at the very end, so a mesh that is
    // rejected or fails leaves the batch as it was.
    DynamicBatchState& batch = m_Batch;
    if (!batch.chunk.IsValid())
        return;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    if (quads)
    {
        // Every quad (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d).
        m_BatchIndexScratch.resize_uninitialized(indexCount / 4 * 6);
        uint16_t* out = m_BatchIndexScratch.data();
        for (uint32_t i = 0; i + 3 < indexCount; i += 4)
        {
            const uint16_t a = indices[i], b = indices[i + 1], c = indices[i + 2], d = indices[i + 3];
            *out++ = a;
            *out++ = b;
            *out++ = c;
            *out++ = a;
            *out++ = c;
            *out++ = d;
        }
        indices = m_BatchIndexScratch.data();
        indexCount = indexCount / 4 * 6;
    }
    // Strips are joined by two extra indices, and an odd strip is padded by one, so that each mesh
    // starts at an even position and keeps its winding. After 0 1 2 3, a second strip 0 1 2 3 is
    // stored as 3 4 4 5 6 7: its own first index lands at position 6.
    const uint32_t joinIndices = strip && batch.vertexTotal > 0 && indexCount > 0 ? 2u : 0u;
    const uint32_t oddPadding = strip && (indexCount & 1u) != 0 ? 1u : 0u;
    const uint32_t needed = joinIndices + indexCount + oddPadding;
    // Checked before anything is written, since the chunk was sized by the maximums given at the
    // start. The stride must match too, because vertexCursor advances by the batch's stride.
    if (batch.vertexTotal + vertexCount > batch.chunk.vertexCount || batch.indexTotal + needed > batch.chunk.indexCount ||
        batch.stride != GetTransformedVertexStride(mesh))
    {
        VEXRA_ASSERT_MSG(false, "a dynamic batch mesh exceeds the batch it was begun with");
        return;
    }
    // Source indices count from the mesh's own vertex 0, while its vertices from firstVertex on
    // are placed at vertexTotal. With firstVertex 100 and 40 vertices in the batch the offset is
    // -60, and index 103 becomes 43. As uint16_t the offset is 65476, which equals -60 modulo
    // 65536.
    const int32_t offset = static_cast<int32_t>(batch.vertexTotal) - static_cast<int32_t>(firstVertex);
    uint16_t* out = batch.indexCursor;
    if (joinIndices != 0)
    {
        // A degenerate join: the last index again and the first new index.
        const uint16_t last = out[-1];
        *out++ = last;
        *out++ = static_cast<uint16_t>(indices[0] + offset);
    }
    out = CopyIndicesWithOffset(out, indices, indexCount, static_cast<uint16_t>(offset));
    if (oddPadding != 0)
    {
        *out = out[-1];
        ++out;
    }
    // The indices written above are not counted yet, so if this fails the next mesh simply
    // overwrites them.
    if (!TransformVertices(batch.vertexCursor, mesh, matrix, firstVertex, vertexCount))
        return;
    batch.indexCursor = out;
    batch.vertexCursor += static_cast<size_t>(vertexCount) * batch.stride;
    batch.vertexTotal += vertexCount;
    batch.indexTotal += needed;
    ++batch.meshes;
}

void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    // Releases the chunk with the counts really used, draws it and adds it to the frame's
    // statistics. Without a chunk nothing is drawn or counted.
    DynamicBatchState& batch = m_Batch;
    if (!batch.chunk.IsValid())
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, batch.vertexTotal, batch.indexTotal);
    // The vertices already went through each mesh's matrix, so the world matrix must be identity
    // or they would be transformed twice. transformType still sets the backface mode.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo.DrawChunk(batch.chunk, batch.drawChannelMask, batch.stride, batch.declaration, nullptr, 0);
    batch.chunk = DynamicVBOChunkHandle();
    const int32_t drawTopology = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    GfxDeviceStats::Frame& frame = m_Stats.frame;
    frame.batches += 1;
    frame.meshesBatched += batch.meshes;
    // For strips indexTotal includes joins and padding, so the degenerate triangles are counted as
    // primitives: 10 indices give 8.
    frame.primitivesBatched += static_cast<uint32_t>(GetPrimitiveCount(drawTopology, static_cast<int32_t>(batch.indexTotal)));
    frame.verticesBatched += batch.vertexTotal;
    frame.dynamicBatchingTicks += static_cast<uint64_t>(GetMonotonicNanoseconds()) - batch.startTicks;
}
