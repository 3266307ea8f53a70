/*
 * Hands out chunks of CPU memory for one frame at a time and passes their draws to a callback.
 * GetChunk takes a block from the free list or allocates one, ReleaseChunk records how much was
 * written, and DrawChunk forwards released chunks only. ResetFrame moves the blocks back to the
 * free list, so memory returns to the allocator only in the destructor.
 */
#include "Runtime/VertexData/DynamicVBO.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

DynamicVBO::~DynamicVBO() = default;

CpuDynamicVBO::CpuDynamicVBO(DynamicVBODrawFunction draw, void* userData, MemoryLabel label)
    : m_Draw(draw), m_UserData(userData), m_Label(label), m_Chunks(label), m_FreeBlocks(label)
{
}

CpuDynamicVBO::~CpuDynamicVBO()
{
    // Blocks still in use join the free list first, so the one loop below frees each block once.
    RecycleChunks();
    for (Block& block : m_FreeBlocks)
        VEXRA_FREE(m_Label, block.memory);
}

void CpuDynamicVBO::RecycleChunks()
{
    for (Chunk& chunk : m_Chunks)
        m_FreeBlocks.push_back(chunk.block);
    m_Chunks.clear();
}

CpuDynamicVBO::Block CpuDynamicVBO::TakeBlock(size_t bytes)
{
    // The smallest free block that is large enough.
    size_t best = m_FreeBlocks.size();
    for (size_t i = 0; i < m_FreeBlocks.size(); ++i)
    {
        if (m_FreeBlocks[i].capacity >= bytes && (best == m_FreeBlocks.size() || m_FreeBlocks[i].capacity < m_FreeBlocks[best].capacity))
            best = i;
    }
    if (best != m_FreeBlocks.size())
    {
        // Copied before the last entry takes over its slot; the order of the list does not matter.
        const Block block = m_FreeBlocks[best];
        m_FreeBlocks[best] = m_FreeBlocks.back();
        m_FreeBlocks.pop_back();
        return block;
    }
    return Block{static_cast<uint8_t*>(VEXRA_MALLOC(m_Label, bytes)), bytes};
}

bool CpuDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                             DynamicVBOChunkHandle* chunk)
{
    *chunk = DynamicVBOChunkHandle();
    // 16-bit indices reach vertices 0 to 65535, so the limit applies only when there are indices.
    if ((indexCount > 0 && vertexCount > kMaxIndexedVertices) || (vertexCount == 0 && indexCount == 0))
        return false;
    // The indices follow the vertices in the same block, on a 16-byte boundary: 3 vertices of 20
    // bytes take 60, padded to 64, and 6 indices bring the total to 76. The 64-bit arithmetic
    // keeps a large request from wrapping before the size check.
    const uint64_t vertexBytes = (static_cast<uint64_t>(stride) * vertexCount + 15u) & ~uint64_t(15);
    const uint64_t bytes = vertexBytes + static_cast<uint64_t>(indexCount) * 2u;
    if (bytes > 0x7FFFFFFFu)
        return false;
    // A stride of zero without indices needs no bytes but still gets a block.
    const Block block = TakeBlock(bytes > 0 ? bytes : 16);
    uint8_t* memory = block.memory;
    m_Chunks.push_back(Chunk{block, topology, 0, 0, false});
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
    // A handle from an earlier frame is ignored, since its id may now name another chunk.
    if (!chunk.IsValid() || chunk.frame != m_Frame || chunk.id >= m_Chunks.size())
        return;
    VEXRA_ASSERT(actualVertices <= chunk.vertexCount && actualIndices <= chunk.indexCount);
    Chunk& record = m_Chunks[chunk.id];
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
    // The record is a temporary, so the callback must copy whatever it keeps.
    m_Draw(DynamicVBODraw{&chunk, record.topology, record.vertexCount, record.indexCount, channelMask, stride,
                          declaration, ranges, rangeCount},
           m_UserData);
}

void CpuDynamicVBO::ResetFrame(uint32_t frame)
{
    RecycleChunks();
    m_Frame = frame;
}
