#pragma once
// The hot loops of rendering as small vector kernels: 4x4 matrix copies and products, vertex
// stream transforms for batching, sprite vertex generation and skinning with 1, 2 or 4 bones.
//
// Matrices are 4x4 floats stored column by column. A point p transforms as column 0 * p.x +
// column 1 * p.y + column 2 * p.z + column 3, a direction without column 3. Transformed normals
// and tangents are not renormalised.
//
// Vertex and skinning kernels process one vertex per step until the source pointer, advanced by
// the stride, equals the source end: the caller passes at least one vertex and end = begin +
// n * stride. Sprite kernels stop once the source passes the end. Outputs are tightly packed and
// no kernel writes past the end of its output.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

void SimdMatrixCopy(const Matrix4x4f& source, Matrix4x4f& destination);
void TransposeMatrix(const Matrix4x4f& source, Matrix4x4f& destination);
// out = a * b; out may alias a or b.
void MultiplyMatrix(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out[i] = a[i] * b[i] for i < count (count >= 1).
void MultiplyMatrixPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base * a[i] * b[i] (bone world matrices and bind poses).
void MultiplyMatrixPairsWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 size_t count);

// One point (p, 1) or direction through a column-major matrix m, one float at a time in the
// kernels' order of operations: ((c0 * x + c3) + c1 * y) + c2 * z, and (c0 * x + c1 * y) + c2 * z.
// Portable loops that must give the kernels' bytes use these.
inline void TransformPointScalar(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        float v = m[r] * p[0] + m[12 + r];
        v = v + m[4 + r] * p[1];
        out[r] = v + m[8 + r] * p[2];
    }
}
inline void TransformDirectionScalar(const float* m, const float* d, float* out)
{
    for (int r = 0; r < 3; ++r)
    {
        float v = m[r] * d[0];
        v = v + m[4 + r] * d[1];
        out[r] = v + m[8 + r] * d[2];
    }
}

// Vertex transform kernels: positions (points), normals right after them (directions) and
// tangents from the tangent source (directions, fourth component copied); the extra bytes come
// from the extra-data source at the same offsets. Output vertex: position, [normal], extra bytes,
// [tangent].
using VertexTransformKernel = void (*)(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const uint8_t* extraSource,
                                       const Matrix4x4f& matrix, uint8_t* destination, size_t stride,
                                       const uint8_t* tangentSource);
enum VertexChannelGroup
{
    kVertexPosition = 0,
    kVertexPositionNormal = 1,
    kVertexPositionNormalTangent = 2,
};
// Index = extra bytes / 4 (0-5) + 6 * channel group.
extern const VertexTransformKernel kVertexTransformKernels[18];
inline VertexTransformKernel GetVertexTransformKernel(VertexChannelGroup group, int extraBytes)
{
    return kVertexTransformKernels[extraBytes / 4 + 6 * group];
}

// Sprite vertex kernels. Source vertices are 20 bytes: position (3 floats), texture coordinate
// (2 floats). Output: position, colour, texture coordinate (24 bytes); with normal = -column 2
// (36 bytes); with normal and tangent = (column 0 x, y, z, -1) (52 bytes).
void TransformSpriteVertices(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const Matrix4x4f& matrix,
                             uint8_t* destination, uint32_t color);
void TransformSpriteVerticesWithNormal(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const Matrix4x4f& matrix,
                                       uint8_t* destination, uint32_t color);
void TransformSpriteVerticesWithNormalTangent(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                              const Matrix4x4f& matrix, uint8_t* destination, uint32_t color);

// Skin records, one per vertex. Bone indexes must lie within the bone matrix array (the mesh
// code checks them when it loads the mesh).
struct BoneInfluence1
{
    int32_t index;
};
struct BoneInfluence2
{
    float weight[2];
    int32_t index[2];
};
struct BoneInfluence4
{
    float weight[4];
    int32_t index[4];
};

// Skinning: the vertex layout (position 12 bytes; + normal 24; + tangent 40) is kept.
enum SkinLayout
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
};
void SkinVertices1Bone(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                       const BoneInfluence1* skin, uint8_t* destination);
void SkinVertices2Bones(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin,
                        const uint8_t* sourceEnd, const BoneInfluence2* skin, uint8_t* destination);
void SkinVertices4Bones(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin,
                        const uint8_t* sourceEnd, const BoneInfluence4* skin, uint8_t* destination);
