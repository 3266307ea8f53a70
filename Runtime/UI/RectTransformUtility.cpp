/*
 * Tests a screen point against a rect and rounds points and rects to a canvas's pixel grid. The
 * hit test takes the rect's corners to world space, then either casts the camera's ray at two
 * triangles or measures the flat distance to the quad. Snapping runs in two stages: FindPixelSnap
 * decides whether it applies and fills a PixelSnap, whose Apply then moves points. The one piece
 * of shared state is the installed query table, and without it the snapping calls hand back their
 * input.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace UI
{
namespace
{
// Not owned. Constant initialisation sets the null before any dynamic initialiser runs, so queries
// installed by another file's start-up code are not overwritten.
constinit const CanvasPixelSnapQueries* gSnapQueries = nullptr;

// The rect's corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) in world space.
void WorldCorners(RectTransform& rect, Vector3f corners[4])
{
    const RectTransformRect r = rect.GetRect();
    // The corners go round the rect, so neighbours form edges and 0-2 is a diagonal.
    // DistanceToQuad and the two-triangle split both depend on this order.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (int i = 0; i < 4; ++i)
        corners[i] = rect.TransformPoint(local[i]);
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float lengthSquared = SqrMagnitude(ab);
    // A rect of zero width or height gives edges whose ends coincide; dividing by the zero length
    // would make t NaN and slip past both range tests.
    if (lengthSquared == 0.0f)
        return Magnitude(p - a);
    // Position of p's projection along the segment, 0 at a and 1 at b. For a (0, 0), b (10, 0) and
    // p (4, 3) it is 40 / 100 = 0.4, so the nearest point is (4, 0) and the distance 3.
    const float t = Dot(ab, p - a) / lengthSquared;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + ab * t));
}

// M x (v, 1) divided by its w; 0 when |w| <= 1e-7.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const Vector4f r = m.MultiplyVector4(Vector4f(v, 1.0f));
    if (std::fabs(r.w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

// Everything a snap needs: the matrix into the reference canvas's space and back, the corner of
// that canvas's rect and the scale factor.
struct PixelSnap
{
    Matrix4x4f toReference;
    Matrix4x4f fromReference;
    Vector2f corner;
    float scale;

    Vector2f Apply(const Vector2f& p) const
    {
        const Vector3f P = ProjectPoint(toReference, Vector3f(p.x, p.y, 0.0f));
        // Halves round up, for negative values too. With scale 2, corner -100 and P.x -49.7, 2 *
        // 50.3 + 0.5 = 101.1 floors to 101, and -100 + 101 / 2 gives -49.5.
        const float x = corner.x + std::floor(scale * (P.x - corner.x) + 0.5f) / scale;
        const float y = corner.y + std::floor(scale * (P.y - corner.y) + 0.5f) / scale;
        const Vector3f back = ProjectPoint(fromReference, Vector3f(x, y, P.z));
        return Vector2f(back.x, back.y);
    }
};

bool FindPixelSnap(const Transform* transform, const Vexra::Component* canvas, PixelSnap& snap)
{
    const CanvasPixelSnapQueries* q = gSnapQueries;
    if (q == nullptr || transform == nullptr || canvas == nullptr)
        return false;
    if (q->effectiveRenderMode(*canvas) == 2)
        return false;
    // Apply divides by the scale, so zero has to be turned away here.
    const float scale = q->rootScaleFactor(*canvas);
    if (scale == 0.0f || !q->effectivePixelPerfect(*canvas))
        return false;
    const Vexra::Component* reference = canvas;
    // The climb ends at the first parent that is not pixel perfect, even when a canvas above that
    // one is.
    for (const Vexra::Component* parent = q->parentCanvas(*reference);
         parent != nullptr && q->effectivePixelPerfect(*parent); parent = q->parentCanvas(*reference))
        reference = parent;
    GameObject* gameObject = reference->GetGameObjectPtr();
    RectTransform* referenceRect = gameObject != nullptr ? gameObject->QueryComponent<RectTransform>() : nullptr;
    if (referenceRect == nullptr)
        return false;
    // The right-hand matrix acts first: transform's space to world, then world to the reference
    // rect's space.
    snap.toReference = referenceRect->GetWorldToLocalMatrix() * transform->GetLocalToWorldMatrix();
    if (!Matrix4x4f::Invert(snap.toReference, snap.fromReference))
        return false;
    const RectTransformRect r = referenceRect->GetRect();
    snap.corner = Vector2f(r.x, r.y);
    snap.scale = scale;
    return true;
}
}  // namespace

void SetCanvasPixelSnapQueries(const CanvasPixelSnapQueries* queries)
{
    gSnapQueries = queries;
}

const CanvasPixelSnapQueries* GetCanvasPixelSnapQueries()
{
    return gSnapQueries;
}

namespace RectTransformUtility
{
float DistanceToQuad(const Vector2f& p, const Vector2f corners[4])
{
    bool inside = false;
    for (int i = 0; i < 4; ++i)
    {
        // Edges 1-0, 2-1, 3-2 and 0-3.
        const Vector2f& a = corners[(i + 1) % 4];
        const Vector2f& b = corners[i];
        // Counts an edge only when exactly one end lies above p.y, so a corner level with p is not
        // counted twice. It also skips horizontal edges, which keeps b.y - a.y below from being
        // zero.
        if ((a.y > p.y) == (b.y > p.y))
            continue;
        const float crossing = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (crossing > p.x)
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    // Points on the border that the crossing count leaves out still get 0 here. For a square from
    // 0 to 10, (10, 5) has no crossing strictly to its right, but its distance to the right edge
    // is 0.
    float best = DistanceToSegment(p, corners[0], corners[1]);
    for (int i = 1; i < 4; ++i)
    {
        const float d = DistanceToSegment(p, corners[i], corners[(i + 1) % 4]);
        if (d < best)
            best = d;
    }
    return best;
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return false;
    Vector3f corners[4];
    WorldCorners(*rect, corners);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint);
        float t;
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2], t) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3], t);
    }
    const Vector2f flat[4] = {Vector2f(corners[0].x, corners[0].y), Vector2f(corners[1].x, corners[1].y),
                              Vector2f(corners[2].x, corners[2].y), Vector2f(corners[3].x, corners[3].y)};
    return DistanceToQuad(screenPoint, flat) == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* transform, const Vexra::Component* canvas)
{
    PixelSnap snap;
    if (!FindPixelSnap(transform, canvas, snap))
        return point;
    return snap.Apply(point);
}

Rectf PixelAdjustRect(RectTransform* rect, const Vexra::Component* canvas)
{
    if (rect == nullptr)
        return Rectf{};
    const RectTransformRect r = rect->GetRect();
    PixelSnap snap;
    if (!FindPixelSnap(rect, canvas, snap))
        return Rectf{r.x, r.y, r.width, r.height};
    // Each edge's middle supplies only the coordinate that places that edge, so the size comes
    // from snapped edges and is not rounded itself. On a whole-unit grid, x 10.3 and width 20.4
    // give edges 10 and 31, hence width 21.
    const Vector2f left = snap.Apply(Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = snap.Apply(Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = snap.Apply(Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = snap.Apply(Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf{left.x, bottom.y, right.x - left.x, top.y - bottom.y};
}
}  // namespace RectTransformUtility
}  // namespace UI
