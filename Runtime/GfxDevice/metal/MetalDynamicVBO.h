#pragma once
// The Metal device's dynamic vertex buffer: every chunk's vertices and indices are carved from
// the device's scratch buffer (vertices aligned to their stride, so a chunk starts at a whole
// vertex), and a chunk is drawn through two storage-less buffer wrappers over its memory, its
// ranges moved by the chunk's place: base vertex (indexed) or first vertex += vertex offset /
// stride, index byte offset += index offset. Quads are turned into triangles at release.
//
// A chunk's memory stays valid until the frame is reset; the scratch buffer reuses it only once
// the GPU has completed its frame. The device's thread only; no lock.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/VertexData/DynamicVBO.h"

class GfxDeviceMetal;

class MetalDynamicVBO final : public DynamicVBO
{
public:
    MetalDynamicVBO(GfxDeviceMetal& device, metal::MetalScratchBuffer& scratch);
    ~MetalDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunkHandle* chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, uint32_t channelMask, uint32_t stride,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void ResetFrame(uint32_t frame) override;

    struct Chunk
    {
        bool indexed;
        bool quadsToConvert;
        uint32_t stride, vertexCount, indexCount;
        int32_t topology;
        metal::MetalScratchAllocation vertices;
        metal::MetalScratchAllocation indices;
    };
    // The record of a chunk of this frame, or null.
    const Chunk* FindChunk(const DynamicVBOChunkHandle& chunk) const;

private:
    void ConvertQuads(DynamicVBOChunkHandle& handle, Chunk& chunk);
    void ReleaseRecords();

    GfxDeviceMetal& m_Device;
    metal::MetalScratchBuffer& m_Scratch;
    uint32_t m_Frame = 0;
    dynamic_array<Chunk> m_Chunks;
    dynamic_array<uint16_t> m_QuadScratch;
};
