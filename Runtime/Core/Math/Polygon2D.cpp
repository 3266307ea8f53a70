/*
 * Stores a polygon as a list of point paths and intersects a segment with a line. Paths beyond the
 * first must be created with SetPathCount before SetPath can fill them, and every path is built
 * with the polygon's own label.
 */
#include "Runtime/Core/Math/Polygon2D.h"

#include <cmath>

#include "Runtime/Core/Startup/Log.h"

Polygon2D::Polygon2D(MemoryLabel label) : m_Paths(label), m_Label(label) {}

void Polygon2D::SetPathCount(size_t count)
{
    if (count < m_Paths.size())
    {
        m_Paths.resize_initialized(count, Path(m_Label));
        return;
    }
    while (m_Paths.size() < count)
        m_Paths.push_back(Path(m_Label));
}

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index < 0)
    {
        ReportMessage("Failed setting path. Index is out of bounds.", 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    if (index == 0 && m_Paths.empty())
        m_Paths.push_back(Path(m_Label));
    if (static_cast<size_t>(index) >= m_Paths.size())
    {
        ReportMessage("Failed setting path. Index is out of bounds.", 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    Path& path = m_Paths[index];
    // Copy first: points may be this path itself.
    Path copy(points, m_Label);
    // Storage is released before the label changes, so no buffer obtained under the old label is
    // carried over to the new one.
    path.clear_dealloc();
    path.set_label(m_Label);
    path.assign(copy.begin(), copy.end());
}

void Polygon2D::Reset()
{
    SetPathCount(1);
    Path& path = m_Paths[0];
    path.reserve(path.size() + 4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
}

size_t Polygon2D::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

bool IntersectSegmentLine2D(const Vector2f& p0, const Vector2f& p1, const Vector2f& q0, const Vector2f& q1,
                            Vector2f& point)
{
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float ex = q1.x - q0.x, ey = q1.y - q0.y;
    const float den = dx * ey - dy * ex;
    // Also catches a zero-length segment or coincident q points, where den is 0; point is left
    // unwritten.
    if (std::fabs(den) <= 1e-6f)
        return false;
    // For (0,0)-(4,0) against the line through (1,-1) and (1,1), den = 8 and t = 2 / 8 = 0.25,
    // giving (1,0).
    const float t = ((q0.x - p0.x) * ey - ex * (q0.y - p0.y)) / den;
    if (t < -1e-5f || t > 1.0f + 1e-5f)
        return false;
    // t is not clamped, so the point can lie slightly beyond an endpoint.
    point = Vector2f(p0.x + dx * t, p0.y + dy * t);
    return true;
}
