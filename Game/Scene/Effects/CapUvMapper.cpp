// The flat projection of a cut face's points into the texture's cap patch.
#include "Game/Scene/Effects/CapUvMapper.h"

#include <algorithm>
#include <cmath>

namespace Game
{
namespace cap_uv_mapper
{
// The engine's normalise: a vector of length 1e-5 or less becomes zero.
Vector3f Normalised(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-5f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// The engine's vector equality with zero: a squared length below 9.9999994e-11.
bool IsZero(const Vector3f& v) { return Dot(v, v) < 9.9999994e-11f; }

float ScaleOf(float low, float high) { return high > low ? 1.0f / (high - low) : 0.0f; }
}  // namespace cap_uv_mapper
using namespace cap_uv_mapper;

// A normal along the up axis gives a zero cross product, hence the second choice. Normal (0, 0, 1)
// gives u (-1, 0, 0) and v (0, 1, 0); normal (0, 1, 0) gives u (1, 0, 0) and v (0, 0, 1).
void CapUvMapper::Axes(const Vector3f& normal, Vector3f& u, Vector3f& v)
{
    u = Cross(normal, Vector3f(0.0f, 1.0f, 0.0f));
    if (IsZero(u))
        u = Cross(normal, Vector3f(0.0f, 0.0f, 1.0f));
    v = Normalised(Cross(u, normal));
    u = Normalised(u);
}

std::vector<Vector2f> CapUvMapper::Map(const std::vector<Vector3f>& points, const Vector3f& normal) const
{
    std::vector<Vector2f> result;
    result.reserve(points.size());
    if (points.empty())
        return result;
    Vector3f u, v;
    Axes(normal, u, v);
    Vector2f low(0.0f, 0.0f), high(0.0f, 0.0f);
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector2f c(Dot(points[i], u), Dot(points[i], v));
        result.push_back(c);
        // The first point seeds the bounds, so a face far from the origin is not stretched to
        // include it.
        low = i == 0 ? c : Vector2f(std::min(low.x, c.x), std::min(low.y, c.y));
        high = i == 0 ? c : Vector2f(std::max(high.x, c.x), std::max(high.y, c.y));
    }
    if (squareBounds)
    {
        // The shorter side grows equally at both ends: bounds of 4 by 2 gain 1 below and 1 above.
        const float side = std::max(high.x - low.x, high.y - low.y);
        const float wideX = (side - (high.x - low.x)) * 0.5f, wideY = (side - (high.y - low.y)) * 0.5f;
        low = Vector2f(low.x - wideX, low.y - wideY);
        high = Vector2f(high.x + wideX, high.y + wideY);
    }
    if (centreOnOrigin)
    {
        // Bounds from 1 to 3 become -3 to 3, so those points map to about 0.67 and 1 instead of 0
        // and 1.
        const float ex = std::max(std::fabs(low.x), std::fabs(high.x));
        const float ey = std::max(std::fabs(low.y), std::fabs(high.y));
        high = Vector2f(ex, ey);
        low = Vector2f(-ex, -ey);
    }
    const Vector2f scale(ScaleOf(low.x, high.x), ScaleOf(low.y, high.y));
    for (Vector2f& c : result)
    {
        const Vector2f unit((c.x - low.x) * scale.x, (c.y - low.y) * scale.y);
        const Vector2f tiled(uvOffset.x + uvTiling.x * unit.x, uvOffset.y + uvTiling.y * unit.y);
        // With the default settings a unit value of 0.5 lands at (0.265, 0.385). Nothing is
        // clamped: a tiling of 2 reaches 0.28 in x, beyond the patch.
        c = Vector2f(tiled.x * 0.01f + 0.26f, tiled.y * 0.01f + 0.38f);
    }
    return result;
}
}  // namespace Game
