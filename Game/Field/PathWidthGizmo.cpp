#include "Game/Field/PathWidthGizmo.h"

#include <cfloat>

namespace Game
{
PathWidthGizmo::PathWidthGizmo()
{
    auto* keys = cv::Array<VexraEngine::Keyframe>::New(2);
    (*keys)[0] = VexraEngine::Keyframe(0.0f, 0.8f);
    (*keys)[1] = VexraEngine::Keyframe(1.0f, 1.0f);
    widthCurve = VexraEngine::AnimationCurve::Create(keys);
}

void PathWidthGizmo::Rebuild()
{
    if (segments == nullptr)
        segments = cv::New<cv::List<System::Object*>>();
    segments->Clear();
    if (startPoint == nullptr)
        return;
    const Vector3f p0 = startPoint->get_position();
    const Vector3f p1 = controlA != nullptr ? controlA->get_position() : p0;
    const Vector3f p2 = controlB != nullptr ? controlB->get_position() : p0;
    const Vector3f p3 = endPoint != nullptr ? endPoint->get_position() : p0;
    Vector3f previous = p0;
    for (int32_t i = 1; i <= segmentCount; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(segmentCount);
        const Vector3f point = BezierPoint(t, p0, p1, p2, p3);
        const Vector3f direction = NormalizeSafe(point - previous, Vector3f::zero);
        auto* segment = cv::New<PathSegment>();
        segment->x = previous.x;
        segment->y = previous.y;
        segment->z = previous.z;
        segment->dirX = direction.x;
        segment->dirY = direction.y;
        segment->dirZ = direction.z;
        segment->width = widthCurve != nullptr ? widthCurve->Evaluate(t) : 1.0f;
        segments->Add(segment);
        previous = point;
    }
}

void PathWidthGizmo::SetupPath()
{
    BezierPathBehaviour::SetupPath();
    if (rebuildOnSetup)
        Rebuild();
}

void PathWidthGizmo::StepPath()
{
    BezierPathBehaviour::StepPath();
    if (rebuildEachFrame)
        Rebuild();
}

void PathWidthGizmo::DrawPathGizmos()
{
    BezierPathBehaviour::DrawPathGizmos();
    if (drawEndpoints)
    {
        GizmoRecorder::SetColor(pathColor);
        if (startPoint != nullptr)
            GizmoRecorder::DrawWireSphere(startPoint->get_position(), endpointRadius);
        if (endPoint != nullptr)
            GizmoRecorder::DrawWireSphere(endPoint->get_position(), endpointRadius);
    }
    if (!drawRays || segments == nullptr)
        return;
    float low = FLT_MAX, high = -FLT_MAX;
    for (int32_t j = 0; j < segments->get_Count(); ++j)
    {
        low = std::min(low, SegmentAt(j)->width);
        high = std::max(high, SegmentAt(j)->width);
    }
    for (int32_t j = 1; j < segments->get_Count(); ++j)
    {
        const PathSegment* from = SegmentAt(j - 1);
        // All widths equal: every ray at full brightness.
        const float s = high > low ? RemapValue(from->width, low, high, kDimmest, kBrightest) : kBrightest;
        GizmoRecorder::SetColor(ColorRGBAf(pathColor.r * s, pathColor.g * s, pathColor.b * s, 1.0f));
        const Vector3f local = NormalizeSafe(SegmentAt(j)->Point() - from->Point(), Vector3f::zero);
        GizmoRecorder::DrawRay(from->Point(), get_transform()->TransformDirection(local) * rayLength);
    }
}
}  // namespace Game
