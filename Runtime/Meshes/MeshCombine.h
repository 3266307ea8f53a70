#pragma once
// Combining meshes: a destination mesh filled with one sub-mesh of each source mesh, each
// optionally transformed, either merged into one sub-mesh or one sub-mesh per source.
//
//     CombineInstance wheels[2];
//     wheels[0].mesh = wheel; wheels[0].transform = leftWheel;
//     wheels[1].mesh = wheel; wheels[1].transform = rightWheel;
//     CombineMeshes(wheels, 2, *car, true, true);
//
// Lightmap texture coordinates (uv2, from uv when a source lacks them) are mapped by each
// instance's lightmap scale-offset, uv3 by its realtime one, so lightmapped objects can share one
// mesh. Instances that cannot be combined are dropped with a warning; a destination that is not
// readable, that is among the sources, or that would hold more than 65,535 vertices (the 16-bit
// index limit) is left unchanged with an error.
#include <cstddef>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // A second mesh of the same vertex count whose channels, where present, are used instead.
    Mesh* additionalStreams = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);           // scale x, y, offset x, y
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
};

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& destination, bool mergeSubMeshes,
                   bool useMatrices);
