/*
 * Builds the vertices of one line as a triangle strip. BuildLineStrip moves the points into
 * alignment space, where PrepareLinePoints derives lengths, normals and join offsets, and then
 * walks the entries, picking colour, width and texture coordinate for each. EmitLinePoint writes
 * the vertex pairs, with rounded corners and caps where asked for, and brings them back through
 * the second matrix. The write cursor isn't checked against an end, so the caller must provide
 * room for CalculateLineStripVertexCount vertices with matching arguments. A change to what is
 * emitted must therefore be made in that count too.
 */
#include "Runtime/Graphics/LineStripGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "Runtime/Core/Allocator/BatchAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Graphics/LineParameters.h"

namespace
{
// Compared with squared lengths, so segments shorter than about 0.00475 units count as having no
// direction of their own. It also serves as the lower limit of the total length.
constexpr float kMinSquaredLength = 2.25554795e-5f;
constexpr float kPi = 3.14159265358979f;

float Saturate(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Keeps the sign but holds the size at 0.01 or more: -0.003 becomes -0.01, 0 becomes 0.01 and 5
// stays 5.
float AwayFromZero(float x)
{
    return x < 0.0f ? std::min(x, -0.01f) : std::max(x, 0.01f);
}

Vector2f Rotate(Vector2f v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

void EmitAt(LineStripVertex*& cursor, const Matrix4x4f& m, Vector2f xy, float z, ColorRGBA32 color, float u, float v)
{
    EmitStripVertex(cursor, m, Vector3f(xy.x, xy.y, z), color, u, v);
}

Vector2f XY(const Vector4f& p)
{
    return Vector2f(p.x, p.y);
}
}

int32_t CalculateLineStripVertexCount(int32_t n, bool loop, int32_t cornerVertices, int32_t capVertices)
{
    if (n < 2)
        return 0;
    // In 64 bits: counts from stored data may be far beyond what a chunk holds; such a count
    // comes out as the largest one, which no chunk is granted.
    const int64_t points = n, L = loop ? 1 : 0;
    const int64_t corners = std::max(0, cornerVertices);
    const int64_t caps = !loop && capVertices >= 1 ? 4 * static_cast<int64_t>(capVertices) + 8 : 0;
    // A pair per point, plus one for the repeated first point of a closed line, then the extra
    // corner pairs and both caps. Open with 4 points, 2 corner and 3 cap vertices: 8 + 8 + 20 =
    // 36. Closed with the same 4 points and corners: 10 + 16 = 26, where the first point adds no
    // corner pairs.
    const int64_t count = 2 * (points + L) + 2 * corners * (points + 2 * L - 2) + caps;
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

void EmitStripVertex(LineStripVertex*& cursor, const Matrix4x4f& m, const Vector3f& p, ColorRGBA32 color, float u,
                     float v)
{
    const Vector3f w = m.MultiplyPoint3(p);
    cursor->x = w.x;
    cursor->y = w.y;
    cursor->z = w.z;
    cursor->color = color;
    cursor->u = u;
    cursor->v = v;
    ++cursor;
}

// Finds where the strip edges of two neighbouring segments meet, as an offset in half widths. Each
// edge runs through the tip of its unit normal at right angles to it. Normals (0, 1) and (1, 0)
// give slopes 0 and -1e5 (clamped from minus infinity) and meet at about (1, 1), the mitred
// corner.
Vector2f ComputeJoinOffset(Vector2f a, Vector2f b)
{
    const float h = std::clamp(a.x / -a.y, -1e5f, 1e5f);
    const float m = std::clamp(-b.x / b.y, -1e5f, 1e5f);
    // Parallel normals, or a NaN slope (0 / 0 from a zero normal), keep the plain normal.
    if (std::fabs(h - m) < 1e-5f || std::isnan(h) || std::isnan(m))
        return a;
    const float x = ((b.y - m * b.x) - (a.y - h * a.x)) / (h - m);
    const float y = (a.y - h * a.x) + h * x;
    const float dx = a.x - b.x, dy = a.y - b.y, sx = a.x + b.x, sy = a.y + b.y;
    // The meeting point is unreliable when the normals are nearly equal and far away when they are
    // nearly opposite. In both cases the result fades back to the plain normal; it counts in full
    // once both squared distances reach 0.02.
    const float f = std::min(Saturate(50.0f * (dx * dx + dy * dy)), Saturate(50.0f * (sx * sx + sy * sy)));
    Vector2f result(a.x + (x - a.x) * f, a.y + (y - a.y) * f);
    const float sq = result.x * result.x + result.y * result.y;
    // Sharp turns would throw out long spikes, so the offset is limited to four half widths.
    if (sq > 16.0f)
    {
        const float s = 4.0f / std::sqrt(sq);
        result = Vector2f(result.x * s, result.y * s);
    }
    return result;
}

void PrepareLinePoints(LineWorkBlock& b, float& totalLength, const Matrix4x4f& toAlignment, const Vector3f* points)
{
    const int32_t d = b.entryCount;
    const int32_t L = b.loop;
    const int32_t n = L ? d - 3 : d;
    for (int32_t k = 0; k < n; ++k)
        b.positions[k + L] = Vector4f(toAlignment.MultiplyPoint3(points[k]), 1.0f);
    if (L)
    {
        // A closed line gets its last point in front and its first two points behind, so that its
        // real points have neighbours on both sides. Points A, B, C become C, A, B, C, A, B.
        b.positions[0] = b.positions[n];
        b.positions[n + 1] = b.positions[1];
        b.positions[n + 2] = b.positions[2];
    }

    float total = 0.0f;
    Vector4f lastGood(1.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < d; ++i)
    {
        // Entry 0 has no segment before it and borrows the direction of the first one.
        const int32_t j = std::max(i, 1);
        const Vector4f& p0 = b.positions[j - 1];
        const Vector4f& p1 = b.positions[j];
        const Vector4f s(p0.x - p1.x, p0.y - p1.y, p0.z - p1.z, p0.w - p1.w);
        const float sq = s.x * s.x + s.y * s.y + s.z * s.z + s.w * s.w;
        // The added lead-in and lead-out segments of a closed line must not count, so that the
        // total is exactly one way round, including the closing segment.
        const bool noLength = L ? (i == 0 || i == 1 || i == d - 1) : i == 0;
        b.lengths[i] = noLength ? 0.0f : std::sqrt(sq);
        total += b.lengths[i];

        // A segment too short for a direction takes that of the next one, or failing that the last
        // usable one. Coinciding points so keep a steady normal.
        Vector4f dir = lastGood;
        if (sq >= kMinSquaredLength)
            dir = lastGood = s;
        else if (j < d - 1)
        {
            const Vector4f& p2 = b.positions[j + 1];
            const Vector4f s2(p1.x - p2.x, p1.y - p2.y, p1.z - p2.z, p1.w - p2.w);
            if (s2.x * s2.x + s2.y * s2.y + s2.z * s2.z + s2.w * s2.w >= kMinSquaredLength)
                dir = lastGood = s2;
        }

        const Vector4f& pi = b.positions[i];
        float qx = AwayFromZero(pi.x), qy = AwayFromZero(pi.y), qz = AwayFromZero(pi.z);
        float dz = dir.z;
        // For lying flat the view vector is replaced by (.., .., -1) and the depth of the
        // direction dropped, which leaves the perpendicular within x-y. A segment running towards
        // +x gets the normal (0, 1).
        if (b.alignment == 1)
        {
            qz = -1.0f;
            dz = 0.0f;
        }
        // The x-y part of the cross product of position and direction: with the viewer at the
        // origin, the strip widens at right angles to both the segment and the line of sight.
        Vector2f nrm(dz * qy - dir.y * qz, dir.x * qz - dz * qx);
        float len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y);
        // Written as a negated comparison so that a NaN length takes the fallback too.
        if (!(len > 1e-12f))
        {
            // Seen end on: the perpendicular within x-y, else an upward edge.
            nrm = Vector2f(dir.y, -dir.x);
            len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y);
            if (!(len > 1e-12f))
            {
                nrm = Vector2f(0.0f, 1.0f);
                len = 1.0f;
            }
        }
        b.normals[i] = Vector2f(nrm.x / len, nrm.y / len);
    }

    if (d > 2)
    {
        for (int32_t k = 0; k <= d - 3; ++k)
        {
            // joins[k] belongs to entry k + 1, between its incoming normal k + 1 and its outgoing
            // normal k + 2. The normals are negated so that adding a join leads to the same edge,
            // v = 1, that line ends reach by subtracting their normal.
            const Vector2f a(-b.normals[k + 1].x, -b.normals[k + 1].y);
            const Vector2f c(-b.normals[k + 2].x, -b.normals[k + 2].y);
            b.joins[k] = ComputeJoinOffset(a, c);
        }
    }
    // With all points in one place the total would be 0, and BuildLineStrip divides by it.
    totalLength = std::max(total, kMinSquaredLength);
}

// Fans the outer edge around a fixed inner point in cornerVertices + 1 pairs, turning from the
// incoming to the outgoing normal. It divides by cornerVertices, so that must be at least 1, which
// EmitLinePoint checks.
void EmitRoundedCorner(int32_t i, LineStripVertex*& cursor, const Matrix4x4f& toWorld, const LineWorkBlock& b,
                       float width, float u, ColorRGBA32 color)
{
    const int32_t c = b.cornerVertices;
    const Vector4f& p = b.positions[i];
    const float hw = width * 0.5f;
    const Vector2f nIn = b.normals[i];
    const Vector2f nOut = b.normals[i + 1];
    float delta = std::atan2(nOut.y, nOut.x) - std::atan2(nIn.y, nIn.x);
    // Takes the shorter way round: from 170 to -170 degrees the difference of -340 becomes a turn
    // of 20.
    if (delta < -kPi)
        delta += 2.0f * kPi;
    else if (delta > kPi)
        delta -= 2.0f * kPi;
    const float signDelta = delta >= 0.0f ? 1.0f : -1.0f;
    // Normals point to the opposite side for positive z, so the inner side of the turn changes
    // with it.
    const float side = p.z > 0.0f ? signDelta : -signDelta;
    const Vector2f join = b.joins[i - 1];
    const Vector2f inner(p.x + side * hw * join.x, p.y + side * hw * join.y);
    // The first point of a closed line only leaves along its outgoing segment; its whole corner
    // is drawn when the line comes back to it.
    const int32_t first = b.loop && i == 1 ? c : 0;
    for (int32_t k = first; k <= c; ++k)
    {
        const Vector2f r = Rotate(nIn, k * delta / c);
        const Vector2f outer(inner.x + side * 2.0f * hw * r.x, inner.y + side * 2.0f * hw * r.y);
        // Keeps v = 1 on the same edge as in plain pairs, whichever way the line turns and for
        // negative widths too; otherwise the strip would cross over itself.
        const bool outerFirst = side * width < 0.0f;
        EmitAt(cursor, toWorld, outerFirst ? outer : inner, p.z, color, u, 1.0f);
        EmitAt(cursor, toWorld, outerFirst ? inner : outer, p.z, color, u, 0.0f);
    }
}

// Draws a half disc as capVertices + 2 pairs of rim and centre, sweeping from the normal to its
// opposite. With one cap vertex the rim is at 0, 90 and 180 degrees. The sweep direction depends
// on the end and the sign of z, so that the disc bulges away from the line.
void EmitLineCap(int32_t i, bool isEnd, LineStripVertex*& cursor, const Matrix4x4f& toWorld, const LineWorkBlock& b,
                 float width, float u, ColorRGBA32 color)
{
    const int32_t c = b.capVertices;
    const Vector4f& p = b.positions[i];
    const float hw = width * 0.5f;
    const bool flip = p.z <= 0.0f ? isEnd : !isEnd;
    const float step = (flip ? -kPi : kPi) / (c + 1);
    for (int32_t k = 0; k <= c + 1; ++k)
    {
        const Vector2f r = Rotate(b.normals[i], k * step);
        const Vector2f rim(p.x + hw * r.x, p.y + hw * r.y);
        const float rimV = static_cast<float>(k) / (c + 1);
        if (flip)
        {
            EmitAt(cursor, toWorld, XY(p), p.z, color, u, 0.5f);
            EmitAt(cursor, toWorld, rim, p.z, color, u, rimV);
        }
        else
        {
            EmitAt(cursor, toWorld, rim, p.z, color, u, rimV);
            EmitAt(cursor, toWorld, XY(p), p.z, color, u, 0.5f);
        }
    }
}

void EmitLinePoint(int32_t i, LineStripVertex*& cursor, const Matrix4x4f& toWorld, const LineWorkBlock& b, float width,
                   float u, ColorRGBA32 color)
{
    const int32_t d = b.entryCount;
    const Vector4f& p = b.positions[i];
    const float hw = width * 0.5f;
    if (i > 0 && i < d - 1)
    {
        if (b.cornerVertices >= 1)
        {
            EmitRoundedCorner(i, cursor, toWorld, b, width, u, color);
            return;
        }
        Vector2f o = b.joins[i - 1];
        // Around a segment shorter than half the width the two joins could overlap, so they are
        // averaged. Both ends of the short segment usually arrive at the same mean. The index
        // tests keep the access within the d - 2 joins.
        if (b.lengths[i + 1] < hw && i < d - 2)
            o = Vector2f((b.joins[i - 1].x + b.joins[i].x) * 0.5f, (b.joins[i - 1].y + b.joins[i].y) * 0.5f);
        else if (b.lengths[i] < hw && i >= 2)
            o = Vector2f((b.joins[i - 2].x + b.joins[i - 1].x) * 0.5f, (b.joins[i - 2].y + b.joins[i - 1].y) * 0.5f);
        EmitAt(cursor, toWorld, Vector2f(p.x + o.x * hw, p.y + o.y * hw), p.z, color, u, 1.0f);
        EmitAt(cursor, toWorld, Vector2f(p.x - o.x * hw, p.y - o.y * hw), p.z, color, u, 0.0f);
        return;
    }
    VEXRA_ASSERT(!b.loop);
    // The start cap goes before the end's own pair and the end cap after it, because a strip must
    // be written in order along the line.
    if (i == 0 && b.capVertices >= 1)
        EmitLineCap(i, false, cursor, toWorld, b, width, u, color);
    const Vector2f nn = b.normals[std::min(i + 1, d - 1)];
    EmitAt(cursor, toWorld, Vector2f(p.x - nn.x * hw, p.y - nn.y * hw), p.z, color, u, 1.0f);
    EmitAt(cursor, toWorld, Vector2f(p.x + nn.x * hw, p.y + nn.y * hw), p.z, color, u, 0.0f);
    if (i == d - 1 && b.capVertices >= 1)
        EmitLineCap(i, true, cursor, toWorld, b, width, u, color);
}

void BuildLineStrip(LineStripVertex*& cursor, const LineParameters& parameters, const Matrix4x4f& toAlignment,
                    const Matrix4x4f& toWorld, const Vector3f* points, int32_t n, bool loop)
{
    if (n < 2)
        return;
    const int32_t L = loop ? 1 : 0;
    const int32_t d = loop ? n + 3 : n;

    // The block and its four arrays share one allocation. Commit sets the block pointer and the
    // array pointers, so no field may be written before it, and the single free at the end
    // releases everything.
    LineWorkBlock* block;
    BatchAllocator batch;
    const int32_t root = batch.AddRoot(&block, 1);
    batch.Add(offsetof(LineWorkBlock, positions), root, d, sizeof(Vector4f), 16);
    batch.Add(offsetof(LineWorkBlock, lengths), root, d, sizeof(float), alignof(float));
    batch.Add(offsetof(LineWorkBlock, normals), root, d, sizeof(Vector2f), alignof(Vector2f));
    batch.Add(offsetof(LineWorkBlock, joins), root, std::max(d - 2, 1), sizeof(Vector2f), alignof(Vector2f));
    void* memory = batch.Commit(MemLabel::TempAlloc);
    VEXRA_ASSERT(memory != nullptr);
    block->cornerVertices = std::max(0, parameters.numCornerVertices);
    block->capVertices = loop ? 0 : std::max(0, parameters.numCapVertices);
    block->entryCount = d;
    block->alignment = parameters.alignment;
    block->loop = L;

    float total = 0.0f;
    PrepareLinePoints(*block, total, toAlignment, points);

    const int32_t segments = loop ? n : n - 1;
    const int32_t firstEntry = loop ? 1 : 0;
    // A closed line ends on the repeated first point, which gets its own texture coordinate and so
    // closes the strip without jumping back.
    const int32_t lastEntry = loop ? n + 1 : n - 1;
    const int32_t mode = parameters.textureMode >= 0 && parameters.textureMode <= 3 ? parameters.textureMode : 0;
    float distance = 0.0f;
    for (int32_t i = 0; i <= firstEntry - 1; ++i)
        distance += block->lengths[i];
    // The width curve is read through a cache of this build's own: the parameters are shared with
    // other jobs, which must not write into the curve's cache at the same time.
    AnimationCurve::Cache widthCache;
    for (int32_t i = firstEntry, k = 0; i <= lastEntry; ++i, ++k)
    {
        distance += block->lengths[i];
        float t;
        float u;
        // Modes 0 and 1 go by distance, 2 and 3 by point number, and this also decides where
        // colour and width are read. For an open line with points at 0, 1 and 4, t is 0, 0.25, 1
        // by distance and 0, 0.5, 1 by number. Modes 1 and 3 let u grow past 1 so the texture can
        // repeat.
        if (mode <= 1)
        {
            t = distance / total;
            u = mode == 0 ? t : distance;
        }
        else
        {
            t = static_cast<float>(k) / segments;
            u = mode == 2 ? t : static_cast<float>(k);
        }
        const float tc = Saturate(t);
        const ColorRGBA32 color = EvaluateGradientColor32(parameters.colorGradient, tc);
        const float width = parameters.widthCurve.Evaluate(tc, &widthCache) * parameters.widthMultiplier;
        EmitLinePoint(i, cursor, toWorld, *block, width, u, color);
    }
    MemoryFree(memory, MemLabel::TempAlloc);
}
