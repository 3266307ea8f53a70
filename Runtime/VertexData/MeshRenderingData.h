#pragma once
// What the device's batch drawing reads of a mesh: its GPU buffers and vertex declaration, its
// sub-mesh table and, for meshes small enough to be transformed on the CPU, the batching data
// (the vertices and indices in CPU memory with their layout). The mesh code fills these records;
// they live as long as the mesh's shared rendering data.
#include <cstdint>

#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/VertexData/VertexTransform.h"

class GfxBuffer;
class VertexDeclaration;

struct SubMeshEntry
{
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // The triangle form of quads and strips, for tessellation and batching.
    uint32_t triangleFirstIndexByte = 0;
    uint32_t triangleIndexCount = 0;
};

struct MeshBatchingData
{
    VertexTransformInput vertices;   // the whole mesh
    const uint16_t* indices = nullptr;   // the whole index buffer in CPU memory
    VertexChannelLayout layout{};
    uint32_t streamStrides[4] = {};
};

struct MeshRenderingData
{
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* vertexBuffers[4] = {};
    uint32_t vertexStrides[4] = {};
    int32_t streamCount = 0;
    VertexDeclaration* declaration = nullptr;
    const SubMeshEntry* subMeshes = nullptr;
    int32_t subMeshCount = 0;
    uint32_t vertexCount = 0;
    const MeshBatchingData* batching = nullptr;   // null: not batchable on the CPU
};
