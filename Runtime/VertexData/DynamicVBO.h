#pragma once
// The dynamic vertex buffer: per-frame vertex and index storage handed out in chunks for
// geometry that changes every frame (dynamic batches, immediate mode, particles, canvases).
//
//     DynamicVBOChunkHandle chunk;
//     if (vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk))
//     {
//         ... write chunk.vertexData and chunk.indexData ...
//         vbo.ReleaseChunk(chunk, writtenVertices, writtenIndices);
//         vbo.DrawChunk(chunk, channelMask, stride, declaration, nullptr, 0);
//     }
//
// A chunk's memory stays valid until the frame is reset (ResetFrame), so a released chunk can be
// drawn again within the frame; after that it serves the chunks of later frames. Each device makes its own (CreateDynamicVBO) and uses it from the
// thread that owns the device.
//
// CpuDynamicVBO keeps the chunks in CPU memory and hands every draw to the function it was made
// with; the device back ends give the same interface over GPU buffers.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class VertexDeclaration;
struct DrawBuffersRange;

struct DynamicVBOChunkHandle
{
    enum : uint32_t { kInvalidID = 0xFFFFFFFFu };
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    uint32_t id = kInvalidID;
    uint32_t frame = 0;
    uint32_t vertexCount = 0;   // granted
    uint32_t indexCount = 0;
    bool IsValid() const { return id != kInvalidID; }
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO();
    // A chunk for vertexCount vertices of stride bytes and indexCount 16-bit indices; false (and
    // an invalid chunk) when the request cannot be served.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunkHandle* chunk) = 0;
    // Ends writing: the chunk holds actualVertices and actualIndices (at most the granted counts).
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws a released chunk; without ranges, one range over all of it.
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                           VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) = 0;
    // Starts a new frame: every chunk handed out before is forgotten.
    virtual void ResetFrame(uint32_t frame) = 0;
};

// One draw of a CpuDynamicVBO chunk, as handed to its draw function.
struct DynamicVBODraw
{
    const DynamicVBOChunkHandle* chunk;
    int32_t topology;
    uint32_t vertexCount;   // released counts
    uint32_t indexCount;
    uint32_t channelMask;
    uint32_t stride;
    VertexDeclaration* declaration;
    const DrawBuffersRange* ranges;
    int32_t rangeCount;
};
using DynamicVBODrawFunction = void (*)(const DynamicVBODraw& draw, void* userData);

class CpuDynamicVBO final : public DynamicVBO
{
public:
    // Chunks of more than this many vertices are refused when they carry 16-bit indices.
    enum : uint32_t { kMaxIndexedVertices = 65536 };
    CpuDynamicVBO(DynamicVBODrawFunction draw, void* userData, MemoryLabel label);
    ~CpuDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void ResetFrame(uint32_t frame) override;

    uint32_t GetFrame() const { return m_Frame; }
    // Chunks handed out since the last frame reset.
    size_t GetChunkCount() const { return m_Chunks.size(); }

private:
    struct Block
    {
        uint8_t* memory;
        size_t capacity;
    };
    struct Chunk
    {
        Block block;
        int32_t topology;
        uint32_t vertexCount;
        uint32_t indexCount;
        bool released;
    };
    void RecycleChunks();
    Block TakeBlock(size_t bytes);

    DynamicVBODrawFunction m_Draw;
    void* m_UserData;
    MemoryLabel m_Label;
    uint32_t m_Frame = 0;
    dynamic_array<Chunk> m_Chunks;
    // Memory of the chunks of earlier frames, reused by later ones (like a ring of GPU memory).
    dynamic_array<Block> m_FreeBlocks;
};
