#pragma once
// The client's dynamic vertex buffer. While the client records, a chunk is written into staging
// memory here; its release sends the vertices and indices to the render thread (streamed in
// 4,096-byte pieces, so a chunk may be larger than the ring) and its draw follows as a command of
// its own; the worker writes and draws them with the real device's dynamic buffer. While the
// client does not record, every call goes to the real device's buffer unchanged.
//
// A chunk's memory is valid from GetChunk to ReleaseChunk only (the staging is emptied at every
// release; its capacity stays). A chunk released without vertices, or without the indices it
// asked for, sends nothing, and its draw sends nothing either.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/VertexData/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void ResetFrame(uint32_t frame) override;

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    uint32_t m_WrittenVertices = 0;
    uint32_t m_WrittenIndices = 0;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
    bool m_ChunkValid = false;
    uint32_t m_NextID = 0;
    uint32_t m_Frame = 0;
};

// What the chunk commands carry (the worker reads the same records).
struct GfxChunkRelease
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
    uint32_t id;
    uint32_t frame;
};
struct GfxChunkDraw
{
    uint32_t channelMask;
    uint32_t stride;
    VertexDeclaration* declaration;
    uint32_t id;
    uint32_t frame;
    int32_t rangeCount;   // 0: one range over the whole chunk
    uint32_t padding;
};
static_assert(sizeof(GfxChunkRelease) == 24 && sizeof(GfxChunkDraw) == 32);

enum : uint32_t
{
    kGfxCommandReleaseChunk = 10114,
    kGfxCommandDrawChunk = 10115,
};
