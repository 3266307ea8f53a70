/*
 * Derives corner points, clipped hulls, screen bounds and enclosing spheres from frusta, keeping
 * no state between calls. The corner order of kClipCorners is shared: the face table, the depth
 * interpolation and the bounding sphere all index corners by it. ClipPolygonByPlane does the
 * cutting both for the screen bounds and for the light focus hull, which runs the frustum faces
 * through six box planes in turn and then extends the surviving vertices against the light
 * direction.
 */
#include "Runtime/Core/Math/FrustumClipping.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Math/Intersection.h"

namespace
{
// Entries k and k + 4 share x and y and differ in z alone, which InterpolateFrustumCorners relies
// on to pair near with far.
constexpr float kClipCorners[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
};
// Each row walks around one face, so neighbouring indices share an edge and the quad can go
// straight into the polygon clipper.
constexpr int kFrustumFaces[6][4] = {
    {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
};

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // The negated test also catches a NaN w, for which a plain less-or-equal comparison would be
    // false and let the division run.
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) / w;
}

// A list of convex polygons in fixed storage.
struct PolygonList
{
    static constexpr int kMaxPolygons = 16;
    static constexpr int kMaxVertices = 2048;
    Vector3f vertices[kMaxVertices];
    uint8_t counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    bool Add(const Vector3f* v, int n)
    {
        if (polygonCount >= kMaxPolygons || vertexCount + n > kMaxVertices || n > 255)
            return false;
        std::copy(v, v + n, vertices + vertexCount);
        counts[polygonCount++] = static_cast<uint8_t>(n);
        vertexCount += n;
        return true;
    }
};

// Slab test of the ray origin + t dir, t in [0, 1e30], against the box; the exit point on a hit.
bool RayExitsBox(const Vector3f& origin, const Vector3f& dir, const MinMaxAABB& box, Vector3f& exit)
{
    // Starting tMin at 0 drops the part of the line behind the origin, so a box wholly behind it
    // ends with tMax below tMin.
    float tMin = 0.0f, tMax = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = (&origin.x)[axis];
        const float d = (&dir.x)[axis];
        const float lo = (&box.m_Min.x)[axis];
        const float hi = (&box.m_Max.x)[axis];
        // A ray parallel to this slab never crosses its faces: it misses when the origin is
        // outside, and otherwise this axis sets no limit. Dividing here could give 0 / 0.
        if (std::fabs(d) <= 1e-10f)
        {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        float t1 = (lo - o) / d;
        float t2 = (hi - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax)
            return false;
    }
    exit = origin + dir * tMax;
    return true;
}
}  // namespace

void ExtractFrustumCorners(const Matrix4x4f& m, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = ProjectPoint(m, Vector3f(kClipCorners[i][0], kClipCorners[i][1], kClipCorners[i][2]));
}

// Fractions 0 and 1 give back the input. Both corners of a pair are copied before either is
// written, so in and out may be the same array.
void InterpolateFrustumCorners(const Vector3f in[8], float a, float b, Vector3f out[8])
{
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f nearCorner = in[k];
        const Vector3f farCorner = in[k + 4];
        out[k] = farCorner * a + nearCorner * (1.0f - a);
        out[k + 4] = farCorner * b + nearCorner * (1.0f - b);
    }
}

// Walks the edges k to j and emits what each contributes: the crossing point, if any, then in[j]
// when it is inside. The winding is kept, though the output need not start at in[0]. crossingCount
// is not reset here, so a caller can gather the crossings of several polygons in one array.
bool ClipPolygonByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                        Vector3f* crossings, int& crossingCount, int crossingCapacity)
{
    outCount = 0;
    if (count < 3)
        return false;
    int emitted = 0;
    auto emit = [&](const Vector3f& p) {
        // A plane that cuts off one vertex adds two crossings, hence count + 1 at most (a triangle
        // becomes a quad). The 255 keeps the total within uint8_t.
        if (emitted < 255 && emitted <= count)
            out[emitted++] = p;
    };
    auto cross = [&](const Vector3f& p) {
        if (crossingCount < crossingCapacity)
            crossings[crossingCount++] = p;
    };
    for (int k = 0; k < count; ++k)
    {
        const int j = k + 1 < count ? k + 1 : 0;
        const bool kIn = plane.GetDistanceToPoint(in[k]) >= 0.0f;
        const bool jIn = plane.GetDistanceToPoint(in[j]) >= 0.0f;
        Vector3f p;
        if (kIn && jIn)
            emit(in[j]);
        else if (kIn && !jIn)
        {
            if (IntersectSegmentPlane(in[k], in[j], plane, p))
            {
                emit(p);
                cross(p);
            }
        }
        else if (!kIn && jIn)
        {
            if (IntersectSegmentPlane(in[k], in[j], plane, p))
            {
                emit(p);
                cross(p);
            }
            emit(in[j]);
        }
    }
    outCount = static_cast<uint8_t>(emitted);
    return emitted != 0;
}

// Clipping precedes projection, so vertices outside the plane never reach the division by w. The
// box is grown from its incoming value, which the caller must set, and its z range is not clamped.
void ProjectClippedPolygonsBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount, const Plane& plane,
                                  const Matrix4x4f& m, MinMaxAABB& box)
{
    Vector3f clipped[256];
    int unusedCount = 0;
    const Vector3f* polygon = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        uint8_t n = 0;
        if (ClipPolygonByPlane(counts[i], polygon, plane, n, clipped, nullptr, unusedCount, 0))
            for (int v = 0; v < n; ++v)
                box.Encapsulate(ProjectPoint(m, clipped[v]));
        polygon += counts[i];
    }
    box.m_Min.x = std::max(box.m_Min.x, -1.0f);
    box.m_Min.y = std::max(box.m_Min.y, -1.0f);
    box.m_Max.x = std::min(box.m_Max.x, 1.0f);
    box.m_Max.y = std::min(box.m_Max.y, 1.0f);
}

void CalculateLightFocusHull(const Vector3f corners[8], const Vector3f& dir, const MinMaxAABB& bounds,
                             dynamic_array<Vector3f>& out)
{
    // The normals point into the box. With m_Min.y = -2 the first plane keeps y + 2 >= 0.
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -bounds.m_Min.y), Plane(Vector3f(0, -1, 0), bounds.m_Max.y),
        Plane(Vector3f(1, 0, 0), -bounds.m_Min.x), Plane(Vector3f(-1, 0, 0), bounds.m_Max.x),
        Plane(Vector3f(0, 0, 1), -bounds.m_Min.z), Plane(Vector3f(0, 0, -1), bounds.m_Max.z),
    };

    // Two lists in turn: the polygons before and after one plane.
    void* storage = MemoryAllocate(sizeof(PolygonList) * 2, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
    // The two pointers trade places after each plane, so the block has to be freed through storage
    // rather than through current.
    PolygonList* current = new (storage) PolygonList();
    PolygonList* next = new (static_cast<PolygonList*>(storage) + 1) PolygonList();
    for (const auto& face : kFrustumFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        current->Add(quad, 4);
    }

    size_t produced = 0;
    for (int p = 0; p < 6; ++p)
    {
        next->polygonCount = 0;
        next->vertexCount = 0;
        Vector3f crossings[255];
        // Collects the crossings of all polygons at this plane, since together they outline the
        // cut surface. The last plane adds no such surface: nothing is clipped after it, and its
        // crossings are already in the clipped polygons.
        int crossingCount = 0;
        const Vector3f* polygon = current->vertices;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            Vector3f clipped[256];
            uint8_t n = 0;
            if (ClipPolygonByPlane(current->counts[i], polygon, planes[p], n, clipped, crossings, crossingCount, 255))
            {
                next->Add(clipped, n);
                produced += n;
            }
            polygon += current->counts[i];
        }
        // The cut surface closes the hull for the planes that follow.
        if (p < 5 && crossingCount >= 3)
            next->Add(crossings, crossingCount);
        std::swap(current, next);
    }

    if (current->polygonCount != 0)
    {
        // produced sums the clipped vertices over all six planes, so it is at least the final
        // vertexCount; the factor 2 covers each vertex and its exit point.
        out.reserve(out.size() + 2 * produced);
        const Vector3f ray = -dir;
        for (int v = 0; v < current->vertexCount; ++v)
        {
            const Vector3f& vertex = current->vertices[v];
            out.push_back(vertex);
            Vector3f exit;
            // Clipping can leave a vertex a rounding error outside the bounds, where the ray may
            // miss; then only the vertex is kept.
            if (RayExitsBox(vertex, ray, bounds, exit))
                out.push_back(exit);
        }
    }
    MemoryFree(storage, MemLabel::TempAlloc);
}

void FrustumCornersBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& A = corners[0];
    const Vector3f& B = corners[3];
    const Vector3f& C = corners[5];
    const Vector3f& D = corners[7];

    // Corners 5 and 7 are opposite on the far face. With far corners at (+-10, +-10, 10) and near
    // ones at (+-1, +-1, 1), r2 is 200 and the near corners lie at 83, so this sphere is taken.
    Vector3f c = (C + D) * 0.5f;
    float r2 = SqrMagnitude(C - c);
    if (SqrMagnitude(A - c) <= r2 && SqrMagnitude(B - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    c = (A + B) * 0.5f;
    r2 = SqrMagnitude(A - c);
    if (SqrMagnitude(C - c) <= r2 && SqrMagnitude(D - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    // Corners 0, 3 and 7 share a side face and 5 lies on the opposite one, so a frustum with
    // volume gives four points that are not coplanar.
    CircumsphereOfFourPoints(A, B, C, D, center, radius);
}

// A point on the sphere satisfies |P|^2 = 2 center . P + (r^2 - |center|^2), which is linear in
// four unknowns; Cramer's rule solves it with a as the common denominator. For (1, 0, 0), (-1, 0,
// 0), (0, 1, 0) and (0, 0, 1) columns 3 and 4 are equal, so dx, dy and dz vanish, c / a is -1 and
// the radius is 1.
void CircumsphereOfFourPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                              Vector3f& center, float& radius)
{
    const Vector3f p[4] = {p0, p1, p2, p3};
    auto det = [&](int column0, int column1, int column2, int column3) {
        // Columns: 0 x, 1 y, 2 z, 3 |P|^2, 4 the constant 1.
        Matrix4x4f m;
        const int columns[4] = {column0, column1, column2, column3};
        for (int row = 0; row < 4; ++row)
        {
            const float values[5] = {p[row].x, p[row].y, p[row].z, SqrMagnitude(p[row]), 1.0f};
            for (int c = 0; c < 4; ++c)
                m.Get(row, c) = values[columns[c]];
        }
        return static_cast<double>(m.GetDeterminant());
    };
    const double a = det(0, 1, 2, 4);
    const double dx = det(3, 1, 2, 4);
    const double dy = det(0, 3, 2, 4);
    const double dz = det(0, 1, 3, 4);
    // Putting column 3 first instead of last flips the determinant's sign, hence the minus before
    // c / a below.
    const double c = det(3, 0, 1, 2);
    if (a != 0.0)
    {
        const Vector3f candidate(static_cast<float>(0.5 * dx / a), static_cast<float>(0.5 * dy / a),
                                 static_cast<float>(0.5 * dz / a));
        const double r2 = static_cast<double>(SqrMagnitude(candidate)) - c / a;
        // Nearly coplanar points make a tiny, and the quotients may overflow; such results fall
        // through to the pair method.
        if (std::isfinite(candidate.x) && std::isfinite(candidate.y) && std::isfinite(candidate.z) && r2 >= 0.0 &&
            std::isfinite(r2))
        {
            center = candidate;
            radius = static_cast<float>(std::sqrt(r2));
            return;
        }
    }

    // Coplanar points: no sphere passes through all four. Take the sphere on the pair farthest
    // apart and grow it to hold the others.
    int bi = 0, bj = 1;
    float best = -1.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (SqrMagnitude(p[i] - p[j]) > best)
            {
                best = SqrMagnitude(p[i] - p[j]);
                bi = i;
                bj = j;
            }
    // For (0, 0, 0), (4, 0, 0), (2, 3, 0) and (2, 0, 0) the center is (2, 0, 0), and the third
    // point raises the radius from 2 to 3.
    center = (p[bi] + p[bj]) * 0.5f;
    float r2 = 0.0f;
    for (const Vector3f& q : p)
        r2 = std::max(r2, SqrMagnitude(q - center));
    radius = std::sqrt(r2);
}

void CalculateSpotLightPyramid(const Matrix4x4f& m, float range, float k, Vector3f out[5])
{
    // 1 / k is the tangent of the half angle: range 10 and k = 2 give a base from -5 to 5. k must
    // not be zero.
    const float s = range / k;
    out[0] = Vector3f(m[12], m[13], m[14]);
    out[1] = m.MultiplyPoint3(Vector3f(-s, -s, range));
    out[2] = m.MultiplyPoint3(Vector3f(s, -s, range));
    out[3] = m.MultiplyPoint3(Vector3f(s, s, range));
    out[4] = m.MultiplyPoint3(Vector3f(-s, s, range));
}
