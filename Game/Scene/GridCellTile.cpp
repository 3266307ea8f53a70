/*
 * Tests whether a point lies in a triangle by checking its side of each edge against a normal.
 */
#include "Game/Scene/GridCellTile.h"

namespace Game
{
namespace
{
Vector3f CrossOf(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float DotOf(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

bool SceneBehaviour08::PointInTriangle(Vector3f p, Vector3f a, Vector3f b, Vector3f c, Vector3f n)
{
    // The engine's vector equality: a squared length below 9.9999994e-11 is the zero vector.
    const Vector3f own = CrossOf(b - a, c - a);
    if (DotOf(own, own) < 9.9999994e-11f)
        return false;
    const Vector3f pa = a - p, pb = b - p, pc = c - p;
    // With corners (0,0,0), (1,0,0), (0,1,0) and n = (0,0,1), p = (0.2, 0.2, 0) gives 0.2, 0.6 and
    // 0.2: inside. Moving p along n changes none of these.
    return DotOf(CrossOf(pa, pb), n) >= 0.0f && DotOf(CrossOf(pb, pc), n) >= 0.0f && DotOf(CrossOf(pc, pa), n) >= 0.0f;
}

bool SceneBehaviour08::PointInTriangleOwnNormal(Vector3f p, Vector3f a, Vector3f b, Vector3f c)
{
    return PointInTriangle(p, a, b, c, CrossOf(b - a, c - a));
}
}  // namespace Game
