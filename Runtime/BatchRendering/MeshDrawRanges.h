#pragma once
// A mesh's draw range (Mesh.h) as the batch drawing hands it to DrawBuffers.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"

inline DrawBuffersRange MakeDrawRange(const MeshDrawRange& source)
{
    DrawBuffersRange range;
    range.topology = source.topology;
    range.firstIndexByte = source.firstIndexByte;
    range.indexCount = source.indexCount;
    range.firstVertex = source.firstVertex;
    range.vertexCount = source.vertexCount;
    return range;
}
