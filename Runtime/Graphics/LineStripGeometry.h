#pragma once
// Polylines turned into one triangle strip: a band of varying width and colour along the points,
// with optional rounded corners and end caps, facing the viewer (alignment space = camera space)
// or lying flat in the x-y directions of the alignment space. Written straight into mapped vertex
// memory; the only allocation is one temporary work block per build. Safe on job workers: it
// reads the parameters and points and writes only the caller's vertices.
//
// Vertex count of one line of n points, loop L (0 or 1), c corner and k cap vertices:
//     2(n + L) + 2 max(0, c)(n + 2L - 2) + (open and k >= 1 ? 4k + 8 : 0)
// Lines of fewer than two points give no vertices.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class LineParameters;

// Position, gradient colour, u along the line, v across it (1 on one edge, 0 on the other, 0.5 at
// a cap centre, k / (caps + 1) on a cap rim).
struct LineStripVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineStripVertex) == 24);

// The per-call work block: the header and four arrays over d entries (d = n open, n + 3 closed).
struct LineWorkBlock
{
    int32_t cornerVertices;
    int32_t capVertices;
    int32_t entryCount;  // d
    int32_t alignment;
    int32_t loop;
    Vector4f* positions;  // P[d], alignment space
    float* lengths;       // Len[d], the segment ending at each entry
    Vector2f* normals;    // N[d], unit 2D extrusion of the segment ending at each entry
    Vector2f* joins;      // J[d - 2], join offset at entry k + 1 in half widths
};

int32_t CalculateLineStripVertexCount(int32_t pointCount, bool loop, int32_t cornerVertices, int32_t capVertices);

// The whole build of pointCount points; advances cursor by exactly the count above.
void BuildLineStrip(LineStripVertex*& cursor, const LineParameters& parameters, const Matrix4x4f& pointToAlignment,
                    const Matrix4x4f& alignmentToWorld, const Vector3f* points, int32_t pointCount, bool loop);

// Transform, lengths, normals and joins of a block whose header is filled; answers the total
// length (at least 2.25554795e-5) through totalLength.
void PrepareLinePoints(LineWorkBlock& block, float& totalLength, const Matrix4x4f& pointToAlignment,
                       const Vector3f* points);
// The join of two unit 2D normals; never longer than 4.
Vector2f ComputeJoinOffset(Vector2f a, Vector2f b);
void EmitLinePoint(int32_t entry, LineStripVertex*& cursor, const Matrix4x4f& alignmentToWorld,
                   const LineWorkBlock& block, float width, float u, ColorRGBA32 color);
void EmitRoundedCorner(int32_t entry, LineStripVertex*& cursor, const Matrix4x4f& alignmentToWorld,
                       const LineWorkBlock& block, float width, float u, ColorRGBA32 color);
void EmitLineCap(int32_t entry, bool isEnd, LineStripVertex*& cursor, const Matrix4x4f& alignmentToWorld,
                 const LineWorkBlock& block, float width, float u, ColorRGBA32 color);
// One vertex at matrix x (point, 1).
void EmitStripVertex(LineStripVertex*& cursor, const Matrix4x4f& matrix, const Vector3f& point, ColorRGBA32 color,
                     float u, float v);
