/*
 * Samples a Bezier path into segments that carry a width, and draws them as rays. Rebuild fills
 * Samples, and DrawGizmos reads it back through SegmentAt, an unchecked cast, so the list must
 * hold PathSegment objects there. The end spheres use the live transforms instead.
 */
#include "Game/Field/PathWidthGizmo.h"

#include <cfloat>

namespace Game
{
// The default curve has the width 0.8 at the start and 1.0 at the end.
PathWidthGizmo::PathWidthGizmo()
{
    auto* keys = cv::Array<VexraEngine::Keyframe>::New(2);
    (*keys)[0] = VexraEngine::Keyframe(0.0f, 0.8f);
    (*keys)[1] = VexraEngine::Keyframe(1.0f, 1.0f);
    widthCurve = VexraEngine::AnimationCurve::Create(keys);
}

void PathWidthGizmo::Rebuild()
{
    // Clearing comes before the start point test, so a path without one keeps no old samples.
    Samples->Clear();
    if (!StartPoint)
        return;
    Vector3f previous = StartPoint->get_transform()->get_position();
    // With four segments t is 0.25, 0.5, 0.75 and 1, and the first sample pairs the start point
    // with the width at 0.25. A count of zero or less skips the loop, and with it the division.
    for (int32_t i = 1; i <= Segments; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(Segments);
        const Vector3f point = GetPoint(t);
        // Coinciding points give a zero direction.
        const Vector3f direction = NormalizeSafe(point - previous, Vector3f::zero);
        auto* segment = cv::New<PathSegment>();
        segment->x = previous.x;
        segment->y = previous.y;
        segment->z = previous.z;
        segment->dirX = direction.x;
        segment->dirY = direction.y;
        segment->dirZ = direction.z;
        segment->width = widthCurve != nullptr ? widthCurve->Evaluate(t) : 1.0f;
        Samples->Add(segment);
        previous = point;
    }
}

void PathWidthGizmo::Initialise()
{
    BezierPathBehaviour::Initialise();
    if (rebuildOnSetup)
        Rebuild();
}

void PathWidthGizmo::OnTick()
{
    BezierPathBehaviour::OnTick();
    if (rebuildEachFrame)
        Rebuild();
}

void PathWidthGizmo::DrawGizmos()
{
    BezierPathBehaviour::DrawGizmos();
    if (drawEndpoints)
    {
        GizmoRecorder::SetColor(CurveColor);
        if (StartPoint)
            GizmoRecorder::DrawWireSphere(StartPoint->get_transform()->get_position(), endpointRadius);
        if (EndPoint)
            GizmoRecorder::DrawWireSphere(EndPoint->get_transform()->get_position(), endpointRadius);
    }
    if (!drawRays)
        return;
    // The reversed limits let the first width replace both.
    float low = FLT_MAX, high = -FLT_MAX;
    for (int32_t j = 0; j < Samples->get_Count(); ++j)
    {
        low = std::min(low, SegmentAt(j)->width);
        high = std::max(high, SegmentAt(j)->width);
    }
    // Each ray needs the next sample's point, so the last sample starts none, and fewer than two
    // samples draw nothing.
    for (int32_t j = 1; j < Samples->get_Count(); ++j)
    {
        const PathSegment* from = SegmentAt(j - 1);
        // All widths equal: every ray at full brightness.
        const float s = high > low ? RemapValue(from->width, low, high, kDimmest, kBrightest) : kBrightest;
        GizmoRecorder::SetColor(ColorRGBAf(CurveColor.r * s, CurveColor.g * s, CurveColor.b * s, 1.0f));
        const Vector3f local = NormalizeSafe(SegmentAt(j)->Point() - from->Point(), Vector3f::zero);
        GizmoRecorder::DrawRay(from->Point(), get_transform()->TransformDirection(local) * rayLength);
    }
}
}  // namespace Game
