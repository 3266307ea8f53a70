/*
 * Hands out CPU memory for one frame's dynamic geometry and passes finished chunks to a draw
 * callback. A caller gets a chunk, fills its vertices and indices, releases it with the counts
 * really used, and may then draw it. Handles carry the frame number and an index into the chunk
 * list; release and draw ignore a handle whose frame or index does not fit. The memory belongs to
 * this object and lasts until ResetFrame or destruction.
 */
#include "Runtime/Meshes/VertexData/DynamicVBO.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

DynamicVBO::~DynamicVBO() = default;

CpuDynamicVBO::CpuDynamicVBO(DynamicVBODrawFunction draw, void* userData, MemoryLabel label)
    : m_Draw(draw), m_UserData(userData), m_Label(label), m_Chunks(label)
{
}

CpuDynamicVBO::~CpuDynamicVBO()
{
    FreeChunks();
}

void CpuDynamicVBO::FreeChunks()
{
    for (Chunk& chunk : m_Chunks)
        VEXRA_FREE(m_Label, chunk.memory);
    m_Chunks.clear();
}

bool CpuDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                             DynamicVBOChunkHandle* chunk)
{
    *chunk = DynamicVBOChunkHandle();
    // Indices are 16 bits wide, which limits the vertices an indexed chunk can address. A chunk
    // with neither vertices nor indices is refused.
    if ((indexCount > 0 && vertexCount > kMaxIndexedVertices) || (vertexCount == 0 && indexCount == 0))
        return false;
    // Indices follow the vertices in the same block, at the next multiple of 16: three vertices of
    // 12 bytes take 36, so the indices start at 48. The 64-bit arithmetic keeps the product from
    // wrapping before the size check.
    const uint64_t vertexBytes = (static_cast<uint64_t>(stride) * vertexCount + 15u) & ~uint64_t(15);
    const uint64_t bytes = vertexBytes + static_cast<uint64_t>(indexCount) * 2u;
    if (bytes > 0x7FFFFFFFu)
        return false;
    // A stride of 0 can make the size 0; 16 bytes are then taken so that the chunk still has
    // memory of its own.
    uint8_t* memory = static_cast<uint8_t*>(VEXRA_MALLOC(m_Label, bytes > 0 ? bytes : 16));
    m_Chunks.push_back(Chunk{memory, topology, 0, 0, false});
    chunk->vertexData = vertexCount > 0 ? memory : nullptr;
    chunk->indexData = indexCount > 0 ? reinterpret_cast<uint16_t*>(memory + vertexBytes) : nullptr;
    chunk->id = static_cast<uint32_t>(m_Chunks.size() - 1);
    chunk->frame = m_Frame;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    return true;
}

void CpuDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices)
{
    if (!chunk.IsValid() || chunk.frame != m_Frame || chunk.id >= m_Chunks.size())
        return;
    VEXRA_ASSERT(actualVertices <= chunk.vertexCount && actualIndices <= chunk.indexCount);
    Chunk& record = m_Chunks[chunk.id];
    // Clamped as well as asserted, so the recorded counts never exceed what the chunk was made
    // for.
    record.vertexCount = actualVertices < chunk.vertexCount ? actualVertices : chunk.vertexCount;
    record.indexCount = actualIndices < chunk.indexCount ? actualIndices : chunk.indexCount;
    record.released = true;
}

void CpuDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount)
{
    if (!chunk.IsValid() || chunk.frame != m_Frame || chunk.id >= m_Chunks.size())
        return;
    const Chunk& record = m_Chunks[chunk.id];
    VEXRA_ASSERT_MSG(record.released, "a chunk is drawn after it was released");
    if (m_Draw == nullptr || !record.released)
        return;
    m_Draw(DynamicVBODraw{&chunk, record.topology, record.vertexCount, record.indexCount, channelMask, stride,
                          declaration, ranges, rangeCount},
           m_UserData);
}

void CpuDynamicVBO::ResetFrame(uint32_t frame)
{
    FreeChunks();
    m_Frame = frame;
}
