#pragma once
// Polygon2D: the list of closed 2D outlines ("paths") that polygon colliders and sprite physics
// shapes are built from, each path a list of points in the polygon's memory label.
#include <cstddef>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector2.h"

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    explicit Polygon2D(MemoryLabel label = MemLabel::DynamicArray);

    // New paths are empty; paths beyond count are destroyed with their storage.
    void SetPathCount(size_t count);
    size_t GetPathCount() const { return m_Paths.size(); }
    // Replaces the points of path index. Index 0 on a polygon without paths adds the path first;
    // any other index outside the paths reports "Failed setting path. Index is out of bounds."
    // and changes nothing.
    void SetPath(int index, const Path& points);
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    // One path: what path 0 held, then the corners (-1, -1), (1, -1), (1, 1), (-1, 1).
    void Reset();
    // Points over all paths.
    size_t GetTotalPointCount() const;

    MemoryLabel GetLabel() const { return m_Label; }

private:
    dynamic_array<Path> m_Paths;
    MemoryLabel m_Label;
};

// Intersects segment p0-p1 with the unbounded line through q0 and q1. True, with the point, when
// the segment's parameter lies in [-1e-5, 1 + 1e-5]; false when they are parallel (|den| <= 1e-6).
bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point);
