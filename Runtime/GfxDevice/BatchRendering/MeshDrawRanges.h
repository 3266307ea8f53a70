#pragma once
// The draw ranges and vertex streams of a mesh's sub-mesh, as the batch drawing hands them to
// DrawBuffers.
#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/VertexData/MeshRenderingData.h"

inline DrawBuffersRange MakeSubMeshRange(const SubMeshEntry& subMesh, bool triangleForm)
{
    DrawBuffersRange range;
    range.topology = triangleForm ? kPrimitiveTriangles : subMesh.topology;
    range.firstIndexByte = triangleForm ? subMesh.triangleFirstIndexByte : subMesh.firstIndexByte;
    range.indexCount = triangleForm ? subMesh.triangleIndexCount : subMesh.indexCount;
    range.baseVertex = subMesh.baseVertex;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    return range;
}

// Fills up to four streams; answers their number.
inline int32_t GetMeshStreams(const MeshRenderingData& mesh, VertexStreamSource (&streams)[4])
{
    const int32_t count = std::min(std::max(mesh.streamCount, 0), 4);
    for (int32_t s = 0; s < count; ++s)
        streams[s] = VertexStreamSource{mesh.vertexBuffers[s], mesh.vertexStrides[s]};
    return count;
}
