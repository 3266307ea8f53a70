/*
 * Hands out chunks of vertex and index memory for one frame and draws them through the device.
 * GetChunk reserves the memory and records it, the caller fills it, ReleaseChunk settles the real
 * counts and converts quads, and DrawChunk finds the record again by its handle. A handle holds an
 * index into m_Chunks and the frame number, so after ResetFrame with a new number the earlier
 * handles fail the lookup.
 */
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"

using namespace metal;

MetalDynamicVBO::MetalDynamicVBO(GfxDeviceMetal& device, MetalScratchBuffer& scratch)
    : m_Device(device), m_Scratch(scratch), m_Chunks(MemLabel::Renderer), m_QuadScratch(MemLabel::Renderer)
{
    m_Chunks.reserve(64);
}

MetalDynamicVBO::~MetalDynamicVBO() { ReleaseRecords(); }

void MetalDynamicVBO::ReleaseRecords()
{
    for (Chunk& chunk : m_Chunks)
    {
        chunk.vertices.Release();
        chunk.indices.Release();
    }
    m_Chunks.clear();
}

// The pointer holds only until the next GetChunk or ResetFrame, since the first may grow the array
// and the second empties it.
const MetalDynamicVBO::Chunk* MetalDynamicVBO::FindChunk(const DynamicVBOChunkHandle& chunk) const
{
    if (!chunk.IsValid() || chunk.frame != m_Frame || chunk.id >= m_Chunks.size())
        return nullptr;
    return &m_Chunks[chunk.id];
}

bool MetalDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                               DynamicVBOChunkHandle* handle)
{
    *handle = DynamicVBOChunkHandle();
    // Sizes are worked out in 64 bits: a stride of 4096 with 1048576 vertices makes 4294967296
    // bytes, which would wrap to 0 in 32 bits instead of failing the limit.
    const uint64_t vertexBytes = static_cast<uint64_t>(stride) * vertexCount;
    uint64_t indexBytes = static_cast<uint64_t>(indexCount) * 2u;
    if (stride == 0 || vertexBytes == 0 || vertexBytes > 0x7FFFFFFFu || indexBytes > 0x7FFFFFFFu)
        return false;
    Chunk chunk{};
    chunk.stride = stride;
    chunk.vertexCount = vertexCount;
    chunk.indexCount = indexCount;
    chunk.topology = topology;
    chunk.indexed = indexCount != 0;
    handle->vertexData = m_Scratch.Allocate(static_cast<uint32_t>(vertexBytes), &chunk.vertices, stride);
    if (topology == kPrimitiveQuads)
    {
        // Quad indices are collected first and turned into triangles at release.
        chunk.quadsToConvert = true;
        if (indexCount != 0)
        {
            // Quad chunks share this one array, so a chunk with quad indices must be released
            // before the next such chunk is requested, or its indices may be overwritten or moved.
            m_QuadScratch.resize_uninitialized(indexCount);
            handle->indexData = m_QuadScratch.data();
        }
    }
    else if (indexBytes != 0)
        handle->indexData = static_cast<uint16_t*>(m_Scratch.Allocate(static_cast<uint32_t>(indexBytes), &chunk.indices, 4));
    handle->id = static_cast<uint32_t>(m_Chunks.size());
    handle->frame = m_Frame;
    handle->vertexCount = vertexCount;
    handle->indexCount = indexCount;
    m_Chunks.push_back(chunk);
    return true;
}

void MetalDynamicVBO::ConvertQuads(DynamicVBOChunkHandle& handle, Chunk& chunk)
{
    chunk.quadsToConvert = false;
    const uint32_t n = chunk.indexed ? chunk.indexCount : chunk.vertexCount;
    // Ten unindexed vertices give 2 quads and so 12 indices; the last 2 vertices are left out.
    const uint32_t quads = n / 4;
    chunk.topology = kPrimitiveTriangles;
    chunk.indexed = true;
    chunk.indexCount = 0;
    // The chunk is already marked as indexed with 0 indices, so DrawChunk skips it.
    if (quads == 0)
        return;
    // Each quad becomes 6 two-byte indices, hence 12 bytes.
    auto* out = static_cast<uint16_t*>(m_Scratch.Allocate(quads * 12u, &chunk.indices, 4));
    WriteQuadTriangleIndices(handle.indexCount != 0 ? m_QuadScratch.data() : nullptr, quads, out);
    chunk.indexCount = quads * 6;
}

void MetalDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices)
{
    if (FindChunk(handle) == nullptr)
        return;
    Chunk& chunk = m_Chunks[handle.id];
    VEXRA_ASSERT(actualVertices <= handle.vertexCount && actualIndices <= handle.indexCount);
    // Clamped as well as asserted, so the recorded counts do not exceed what was reserved even
    // where the assertion is not active.
    chunk.vertexCount = std::min(actualVertices, handle.vertexCount);
    chunk.indexCount = std::min(actualIndices, handle.indexCount);
    if (chunk.quadsToConvert)
        ConvertQuads(handle, chunk);
    handle.indexData = nullptr;
}

void MetalDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t channelMask, uint32_t stride,
                                VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount)
{
    const Chunk* chunk = FindChunk(handle);
    // A chunk released with 0 indices stays marked as indexed, so it is skipped here and not drawn
    // as unindexed vertices.
    if (chunk == nullptr || chunk->vertices.buffer == nullptr || chunk->vertexCount == 0 ||
        (chunk->indexed && (chunk->indexCount == 0 || chunk->indices.buffer == nullptr)))
        return;
    const uint32_t vertexStride = stride != 0 ? stride : chunk->stride;
    DrawBuffersRange whole;
    whole.topology = chunk->topology;
    whole.indexCount = chunk->indexed ? chunk->indexCount : 0;
    whole.vertexCount = chunk->vertexCount;
    if (ranges == nullptr || rangeCount <= 0)
    {
        ranges = &whole;
        rangeCount = 1;
    }
    // Wrappers over the chunk's memory from the start of its page: the ranges carry the offsets.
    const GfxBufferDesc vertexDesc{chunk->vertices.size, kGfxBufferTargetVertex, kGfxBufferModeStream, vertexStride};
    // Null for the device and the queue works because a buffer without storage leaves its
    // constructor before using them.
    BufferMetal vertices(nullptr, nullptr, vertexDesc, nullptr, true, false);
    BufferMetal indices(nullptr, nullptr, vertexDesc, nullptr, true, false);
    // The wrapper needs a reference of its own, because its destructor releases the allocation
    // while the chunk's record still holds the buffer.
    mtl::MTLAssign(vertices.allocation.buffer, chunk->vertices.buffer);
    vertices.allocation.cpu = chunk->vertices.cpu;
    mtl::MTLAssign(indices.allocation.buffer, chunk->indices.buffer);
    indices.allocation.cpu = chunk->indices.cpu;
    // An offset of 4800 with a stride of 24 gives first vertex 200. The division is exact when the
    // draw uses the stride the chunk was aligned to; another stride must also divide the offset.
    const int32_t chunkFirstVertex = static_cast<int32_t>(chunk->vertices.offset / vertexStride);
    dynamic_array<DrawBuffersRange> moved(MemLabel::TempAlloc);
    moved.resize_uninitialized(static_cast<size_t>(rangeCount));
    MoveChunkRanges(ranges, rangeCount, chunk->topology, chunk->indexed, chunk->indices.offset, chunkFirstVertex,
                    moved.data());
    const VertexStreamSource stream{&vertices, vertexStride};
    m_Device.SetDrawChannelMask(channelMask);
    m_Device.DrawBuffers(chunk->indexed ? &indices : nullptr, &stream, 1, moved.data(), rangeCount, declaration);
    // The mask belongs to this draw alone, so it is cleared before other draws use the device.
    m_Device.SetDrawChannelMask(0);
}

void MetalDynamicVBO::ResetFrame(uint32_t frame)
{
    m_Frame = frame;
    ReleaseRecords();
    m_QuadScratch.clear_dealloc();
}
