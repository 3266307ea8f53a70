#pragma once
// The dynamic vertex buffer over the device's own buffers: each chunk is written straight into a
// device vertex buffer (and index buffer) with BeginBufferWrite / EndBufferWrite and drawn with
// DrawBuffers, so the device never copies dynamic geometry. The OpenGL ES device makes one.
//
//     GenericDynamicVBO vbo(device, kGfxBufferModeDynamic, 0, 0);
//     DynamicVBOChunkHandle chunk;
//     if (vbo.GetChunk(stride, 4, 6, kPrimitiveTriangles, &chunk)) { ...write...; vbo.ReleaseChunk(chunk, 4, 6); }
//     vbo.DrawChunk(chunk, channelMask, stride, declaration, nullptr, 0);
//     vbo.ResetFrame(frame + 1);   // every chunk of the frame is forgotten
//
// Mode 1 (dynamic) gives every chunk of a frame its own buffer, reused by position in the next
// frame and recreated only when the size changes; the device replaces a buffer's storage rather
// than overwriting what the GPU may still read. Mode 2 (stream) sub-allocates the chunks of a frame
// from a few power-of-two buffers at stride-aligned offsets, starting again from the first buffer
// every frame. Quads are turned into triangle indices where the device has no quads.
//
// One instance is used by the thread that owns its device; nothing here locks.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/VertexData/DynamicVBO.h"

class GfxDevice;
class GfxBuffer;
struct DrawBuffersRange;

// The dynamic buffers' shared steps. Triangle indices (a b c, a c d) of quads: from quadIndices,
// or the quads' own vertices 0..4 x quads - 1 when it is null.
void WriteQuadTriangleIndices(const uint16_t* quadIndices, uint32_t quads, uint16_t* out);
// A chunk's ranges moved by its place: indexed, the index byte offset and base vertex; otherwise
// the first vertex. Every range takes the chunk's topology.
void MoveChunkRanges(const DrawBuffersRange* ranges, int32_t count, int32_t topology, bool indexed,
                     uint32_t indexByteOffset, int32_t chunkFirstVertex, DrawBuffersRange* out);

class GenericDynamicVBO final : public DynamicVBO
{
public:
    // mode: kGfxBufferModeDynamic or kGfxBufferModeStream; the minimums are the smallest buffers made.
    GenericDynamicVBO(GfxDevice& device, int32_t mode, uint32_t minimumVertexBytes, uint32_t minimumIndexBytes);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void ResetFrame(uint32_t frame) override;

    // The buffers made so far (vertex and index lists), for tests and statistics.
    const dynamic_array<GfxBuffer*>& GetVertexBuffers() const { return m_Vertices.buffers; }
    const dynamic_array<GfxBuffer*>& GetIndexBuffers() const { return m_Indices.buffers; }

private:
    struct ChunkRecord
    {
        bool indexed;
        bool quadsToConvert;   // quads whose indices are still in the scratch
        uint32_t stride;
        uint32_t vertexCount;
        uint32_t indexCount;
        int32_t topology;
        GfxBuffer* vertexBuffer;
        GfxBuffer* indexBuffer;
        uint32_t vertexOffset;   // bytes
        uint32_t indexOffset;
    };
    struct BufferList
    {
        dynamic_array<GfxBuffer*> buffers;
        int32_t current = -1;
        uint32_t offset = 0;
        uint32_t minimum = 0;
        int32_t target = 0;
    };

    bool IsCurrent(const DynamicVBOChunkHandle& chunk) const;
    void* Allocate(BufferList& list, uint32_t size, uint32_t stride, GfxBuffer*& buffer);
    void FinishChunk(ChunkRecord& record, uint32_t vertices, uint32_t indices);
    void ConvertQuads(DynamicVBOChunkHandle& chunk, ChunkRecord& record);

    GfxDevice& m_Device;
    int32_t m_Mode;
    uint32_t m_Frame = 0;
    BufferList m_Vertices;
    BufferList m_Indices;
    dynamic_array<ChunkRecord> m_Records;
    // The quad indices a caller writes before they become triangles.
    dynamic_array<uint16_t> m_QuadScratch;
};
