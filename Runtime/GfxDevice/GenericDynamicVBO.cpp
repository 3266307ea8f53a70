/*
 * Writes short-lived geometry into device buffers and draws it from there. GetChunk opens a
 * ChunkRecord and has Allocate begin the buffer writes, ReleaseChunk ends them with the sizes
 * really used, and DrawChunk shifts the caller's ranges to the place noted in the record. The
 * offsets of the two BufferLists advance when a chunk is finished, not when it is allocated, so a
 * chunk must be released before the next one is requested. ResetFrame drops the records, which
 * makes earlier handles stale, but keeps the buffers for reuse.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Gives 1 for 0 and 8192 for 5000. Above 0x80000000 no 32-bit power of two is large enough, so the
// value itself comes back; the loop stops at that bit because one more shift would give 0 and
// never end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result < value ? value : result;
}

// Vertices of a byte offset, rounded up (offsets of stream mode are stride-aligned already).
int32_t VerticesOf(uint32_t bytes, uint32_t stride)
{
    // With a stride of 32, offset 64 gives 2 and offset 70 gives 3. A stride of 0 gives 0 instead
    // of dividing by it.
    return stride != 0 ? static_cast<int32_t>((bytes + stride - 1) / stride) : 0;
}
}  // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t mode, uint32_t minimumVertexBytes,
                                     uint32_t minimumIndexBytes)
    : m_Device(device),
      m_Mode(mode),
      m_Records(device.GetMemoryLabel()),
      m_QuadScratch(device.GetMemoryLabel())
{
    m_Vertices.minimum = minimumVertexBytes;
    m_Vertices.target = kGfxBufferTargetVertex;
    m_Indices.minimum = minimumIndexBytes;
    m_Indices.target = kGfxBufferTargetIndex;
    m_Vertices.buffers.reserve(8);
    m_Indices.buffers.reserve(8);
}

// The lists own their buffers. Slots can be null, because Allocate pads the list with nulls and
// leaves one behind when CreateBuffer fails.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (BufferList* list : {&m_Vertices, &m_Indices})
    {
        for (GfxBuffer* buffer : list->buffers)
            if (buffer != nullptr)
                m_Device.DeleteBuffer(buffer);
        list->buffers.clear();
    }
}

// A handle counts only in the frame that made it. The id is also checked against the records,
// since DrawChunk and ReleaseChunk index m_Records with it straight afterwards.
bool GenericDynamicVBO::IsCurrent(const DynamicVBOChunkHandle& chunk) const
{
    return chunk.IsValid() && chunk.frame == m_Frame && chunk.id < m_Records.size();
}

// Picks the buffer for the next chunk, makes or replaces it if needed, and begins a write of size
// bytes at list.offset. On null, buffer may still be set: that is the case where the buffer exists
// but BeginBufferWrite returned null. The list's offset is left at the chunk's start, and
// FinishChunk moves it on.
void* GenericDynamicVBO::Allocate(BufferList& list, uint32_t size, uint32_t stride, GfxBuffer*& buffer)
{
    buffer = nullptr;
    if (m_Mode == kGfxBufferModeStream)
    {
        if (list.current < 0)
        {
            list.current = 0;
            list.offset = 0;
        }
        else
        {
            // Offset 100 with stride 32 becomes 128. The chunk then starts on a whole vertex,
            // which DrawChunk relies on when it expresses the place as a first vertex.
            if (stride != 0)
                list.offset = (list.offset + stride - 1) / stride * stride;
            const size_t index = static_cast<size_t>(list.current);
            const GfxBuffer* current = index < list.buffers.size() ? list.buffers[index] : nullptr;
            // The sum is taken in 64 bits so that it cannot wrap. A chunk that would end exactly
            // at the buffer's end also moves on: offset 64 plus size 64 in a buffer of 128 bytes
            // goes to the next buffer.
            if (current == nullptr || static_cast<uint64_t>(list.offset) + size >= current->desc.size)
            {
                ++list.current;
                list.offset = 0;
            }
        }
    }
    else
    {
        // Every chunk of the frame has a buffer of its own.
        ++list.current;
        list.offset = 0;
    }
    const uint32_t amount = std::max(size, list.minimum);
    // Dynamic buffers get the exact amount, so a chunk of the same size finds its buffer reusable
    // next frame. Stream buffers are rounded up to leave room for more chunks: 5000 bytes become
    // 8192.
    const uint32_t wanted = m_Mode == kGfxBufferModeDynamic ? amount : NextPowerOfTwo(amount);
    const size_t index = static_cast<size_t>(list.current);
    while (list.buffers.size() <= index)
        list.buffers.push_back(nullptr);
    GfxBuffer*& slot = list.buffers[index];
    // A stream buffer that already holds chunks of this frame is not replaced here: it was made
    // with at least list.minimum bytes, and the check above found room in it for this chunk.
    if (slot != nullptr && ((m_Mode == kGfxBufferModeDynamic && slot->desc.size != wanted) || slot->desc.size < amount))
    {
        m_Device.DeleteBuffer(slot);
        slot = nullptr;
    }
    if (slot == nullptr)
    {
        GfxBufferDesc desc;
        desc.size = wanted;
        desc.target = list.target;
        desc.mode = m_Mode;
        // Indices are 16-bit, hence the stride of 2 for index buffers.
        desc.stride = list.target == kGfxBufferTargetVertex ? stride : 2;
        slot = m_Device.CreateBuffer(desc, nullptr, 1);
    }
    if (slot == nullptr || slot->desc.size < static_cast<uint64_t>(list.offset) + size)
        return nullptr;
    buffer = slot;
    return m_Device.BeginBufferWrite(slot, list.offset, size);
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                 DynamicVBOChunkHandle* chunk)
{
    // A chunk shared by geometry jobs may still be open in this object. It has to be finished
    // first, because until then the list offsets do not include its bytes and the new chunk would
    // be placed over it.
    m_Device.ReleaseSharedGeometryJobChunk();
    // A handle that is still current keeps its id and has its record overwritten, so one handle
    // can be filled several times in a frame. A stale one gets a new record.
    if (!IsCurrent(*chunk))
    {
        *chunk = DynamicVBOChunkHandle();
        chunk->id = static_cast<uint32_t>(m_Records.size());
        chunk->frame = m_Frame;
        m_Records.push_back(ChunkRecord{});
    }
    chunk->vertexData = nullptr;
    chunk->indexData = nullptr;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    ChunkRecord& record = m_Records[chunk->id];
    record = ChunkRecord{};
    record.stride = stride;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    record.topology = topology;
    record.indexed = indexCount != 0;

    const uint64_t vertexBytes = static_cast<uint64_t>(stride) * vertexCount;
    uint64_t indexBytes = static_cast<uint64_t>(indexCount) * 2u;
    // The products are formed in 64 bits and limited to 0x7FFFFFFF, so the casts to 32 bits
    // further down lose nothing.
    bool ok = vertexBytes <= 0x7FFFFFFFu && indexBytes <= 0x7FFFFFFFu;
    // No device draws quads: their indices are collected first and turned into triangles when
    // the chunk is released.
    if (ok && topology == kPrimitiveQuads)
    {
        // With indexBytes set to 0 no index buffer is begun here. ConvertQuads allocates it at
        // release, when the real number of quads is known.
        record.quadsToConvert = true;
        if (indexCount != 0)
        {
            m_QuadScratch.resize_uninitialized(indexCount);
            chunk->indexData = m_QuadScratch.data();
        }
        indexBytes = 0;
    }
    if (ok && vertexBytes != 0)
    {
        chunk->vertexData = Allocate(m_Vertices, static_cast<uint32_t>(vertexBytes), stride, record.vertexBuffer);
        ok = chunk->vertexData != nullptr;
    }
    if (ok && indexBytes != 0)
    {
        chunk->indexData = static_cast<uint16_t*>(Allocate(m_Indices, static_cast<uint32_t>(indexBytes), 2, record.indexBuffer));
        ok = chunk->indexData != nullptr;
    }
    if (!ok)
    {
        // Whatever was begun is ended empty; the chunk draws nothing.
        if (chunk->vertexData == nullptr)
            record.vertexBuffer = nullptr;
        if (record.indexBuffer != nullptr && chunk->indexData == nullptr)
            record.indexBuffer = nullptr;
        // An index allocation can fail after the vertex write has begun, and that write still has
        // to be ended. The two tests above cleared buffers whose write never started, so
        // FinishChunk ends just what was begun.
        FinishChunk(record, 0, 0);
        record.quadsToConvert = false;
        chunk->vertexData = nullptr;
        chunk->indexData = nullptr;
        chunk->vertexCount = chunk->indexCount = 0;
    }
    return ok;
}

// Turns a quad chunk into an indexed triangle chunk. It runs before FinishChunk, which then ends
// the index write begun here. Ten vertices without indices make 2 quads: 24 bytes, 12 indices, and
// the last two vertices are dropped. If the allocation fails, indexCount stays 0 and DrawChunk
// skips the chunk.
void GenericDynamicVBO::ConvertQuads(DynamicVBOChunkHandle& chunk, ChunkRecord& record)
{
    record.quadsToConvert = false;
    const uint32_t n = record.indexed ? record.indexCount : record.vertexCount;
    const uint32_t quads = n / 4;
    record.topology = kPrimitiveTriangles;
    record.indexed = true;
    record.indexCount = 0;
    if (quads != 0)
    {
        auto* out = static_cast<uint16_t*>(Allocate(m_Indices, quads * 12u, 2, record.indexBuffer));
        if (out != nullptr)
        {
            const bool fromScratch = chunk.indexData != nullptr && chunk.indexCount != 0;
            WriteQuadTriangleIndices(fromScratch ? chunk.indexData : nullptr, quads, out);
            record.indexCount = quads * 6;
        }
    }
    m_QuadScratch.clear_dealloc();
    chunk.indexData = nullptr;
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices)
{
    if (!IsCurrent(chunk))
        return;
    ChunkRecord& record = m_Records[chunk.id];
    VEXRA_ASSERT(actualVertices <= chunk.vertexCount && actualIndices <= chunk.indexCount);
    // The counts used may be smaller than those requested, and are clamped to them so that
    // FinishChunk cannot end a write with more bytes than were begun.
    record.vertexCount = std::min(actualVertices, chunk.vertexCount);
    record.indexCount = std::min(actualIndices, chunk.indexCount);
    if (record.quadsToConvert)
        ConvertQuads(chunk, record);
    FinishChunk(record, record.vertexCount, record.indexCount);
}

// Stores where the chunk starts before advancing the offsets. They advance by the bytes used, so
// of 400 bytes reserved and 320 written, the remaining 80 are available to the next stream chunk.
void GenericDynamicVBO::FinishChunk(ChunkRecord& record, uint32_t vertices, uint32_t indices)
{
    record.vertexOffset = m_Vertices.offset;
    record.indexOffset = m_Indices.offset;
    const uint32_t vertexBytes = record.stride * vertices;
    const uint32_t indexBytes = 2u * indices;
    if (record.vertexBuffer != nullptr)
    {
        m_Vertices.offset += vertexBytes;
        m_Device.EndBufferWrite(record.vertexBuffer, vertexBytes);
    }
    if (record.indexBuffer != nullptr)
    {
        m_Indices.offset += indexBytes;
        m_Device.EndBufferWrite(record.indexBuffer, indexBytes);
    }
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t, uint32_t stride,
                                  VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount)
{
    // The chunk to draw may be the shared one that jobs are still filling; this waits for them and
    // finishes its record before the record is read.
    m_Device.ReleaseSharedGeometryJobChunk();
    if (!IsCurrent(chunk))
        return;
    const ChunkRecord& record = m_Records[chunk.id];
    if (record.vertexBuffer == nullptr || record.vertexCount == 0 || (record.indexed && record.indexCount == 0) ||
        (record.indexed && record.indexBuffer == nullptr))
        return;
    DrawBuffersRange whole;
    whole.topology = record.topology;
    whole.indexCount = record.indexed ? record.indexCount : 0;
    whole.vertexCount = record.vertexCount;
    if (ranges == nullptr || rangeCount <= 0)
    {
        ranges = &whole;
        rangeCount = 1;
    }
    // A stride of 0 means the one the chunk was requested with. A caller may pass another, as a
    // chunk shared by several jobs is requested with a common multiple of their strides.
    const uint32_t vertexStride = stride != 0 ? stride : record.stride;
    // The chunk's place in its buffers moves every range.
    constexpr int32_t kStackRanges = 2000 / sizeof(DrawBuffersRange);
    // About 2000 bytes of ranges fit on the stack; longer lists go to temporary memory.
    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(MemLabel::TempAlloc);
    DrawBuffersRange* out = stackRanges;
    if (rangeCount > kStackRanges)
    {
        heapRanges.resize_uninitialized(static_cast<size_t>(rangeCount));
        out = heapRanges.data();
    }
    const int32_t chunkFirstVertex = VerticesOf(record.vertexOffset, vertexStride);
    MoveChunkRanges(ranges, rangeCount, record.topology, record.indexed, record.indexOffset, chunkFirstVertex, out);
    // The stream source carries no offset, so the chunk's position has to be in the ranges
    // themselves.
    const VertexStreamSource stream{record.vertexBuffer, vertexStride};
    m_Device.DrawBuffers(record.indexed ? record.indexBuffer : nullptr, &stream, 1, out, rangeCount, declaration);
}

// The frame number must differ from the one in handles still held, or an old handle could match a
// new record with the same id.
void GenericDynamicVBO::ResetFrame(uint32_t frame)
{
    m_Frame = frame;
    m_Records.clear();
    for (BufferList* list : {&m_Vertices, &m_Indices})
    {
        // A list that was never used stays at -1. In stream mode 0 selects the first buffer again;
        // in dynamic mode -1 makes the next increment land on slot 0.
        if (list->current != -1)
            list->current = m_Mode == kGfxBufferModeStream ? 0 : -1;
        list->offset = 0;
    }
}

// Without quadIndices, quad 1 has the vertices 4, 5, 6, 7 and writes 4 5 6 4 6 7 at out + 6.
// Indices are 16-bit, so 16384 quads (vertices 0 to 65535) are the most that can be numbered this
// way. out needs room for 6 x quads entries.
void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quads, uint16_t* out)
{
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint32_t i = q * 4;
        uint16_t v[4];
        for (uint32_t k = 0; k < 4; ++k)
            v[k] = quadIndices != nullptr ? quadIndices[i + k] : static_cast<uint16_t>(i + k);
        uint16_t* t = out + q * 6;
        t[0] = v[0], t[1] = v[1], t[2] = v[2], t[3] = v[0], t[4] = v[2], t[5] = v[3];
    }
}

// For a chunk at index byte 24 and first vertex 10, an indexed range starting at byte 12 with base
// vertex 0 becomes byte 36 and base vertex 10. Unindexed, first vertex 2 becomes 12. Each range is
// copied before its result is stored, so out may be the same array as ranges.
void MoveChunkRanges(const DrawBuffersRange* ranges, int32_t count, int32_t topology, bool indexed,
                     uint32_t indexByteOffset, int32_t chunkFirstVertex, DrawBuffersRange* out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        DrawBuffersRange r = ranges[i];
        r.topology = topology;
        if (indexed)
        {
            r.firstIndexByte += indexByteOffset;
            r.baseVertex += chunkFirstVertex;
            r.firstVertex = 0;
        }
        else
        {
            r.indexCount = 0;
            r.firstIndexByte = 0;
            r.firstVertex += static_cast<uint32_t>(chunkFirstVertex);
        }
        out[i] = r;
    }
}
