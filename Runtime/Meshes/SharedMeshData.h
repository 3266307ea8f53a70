#pragma once
// The CPU geometry of a mesh, shared between copies of the mesh until one of them writes: vertex
// data, 16-bit indices, sub-meshes, bind poses and per-vertex bone influences. Render nodes, jobs
// and uploads take references (Retain / Release); a writer whose record has more than one holder
// first makes a private copy (UnshareThreadSharedObject, ThreadSharedObject.h), so readers on other threads never see a
// record change.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorKernels.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Meshes/BoneInfluence.h"
#include "Runtime/VertexData/VertexData.h"

// One index range of a mesh. The first two fields are run-time only: where the triangle-list copy
// of a strip or quad sub-mesh sits in the uploaded index data.
struct SubMesh
{
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t firstByte = 0;   // into the index buffer
    uint32_t indexCount = 0;
    int32_t topology = 0;     // 0 triangles, 1 strip, 2 quads, 3 lines, 4 line strip, 5 points
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 44;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The fields without the version (a version-1 record adds "isTriStrip" after them).
    template <class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// m_TwoBoneWeights: the first two influences of a vertex normalised to their sum (a cache of the
// skin), in the skinning kernels' record (VectorKernels.h).

class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemoryLabel label);
    SharedMeshData(const SharedMeshData& source);

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f, 16> m_BindPose;
    dynamic_array<BoneInfluence, 16> m_Skin;
    dynamic_array<BoneInfluence2, 16> m_TwoBoneWeights;
    dynamic_array<int32_t> m_OneBoneIndices;

    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()); }
};

template <class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferFields(transfer);
}

template <class TransferFunction>
void SubMesh::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if (transfer.IsStoredVersion(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        topology = isTriStrip != 0 ? 1 : 0;
    }
}
