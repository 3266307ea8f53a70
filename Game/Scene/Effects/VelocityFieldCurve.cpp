/*
 * Samples a cubic Bezier curve through PointAt and stores the steps between neighbouring samples
 * as field points. Rebuild reads the objects' positions at that moment, so moving them later
 * changes nothing until it runs again.
 */
#include "Game/Scene/Effects/VelocityFieldCurve.h"

namespace Game
{
bool VelocityFieldCurve::HasObjects() const
{
    return VexraEngine::Object::op_Implicit(start) && VexraEngine::Object::op_Implicit(firstControl) &&
           VexraEngine::Object::op_Implicit(secondControl) && VexraEngine::Object::op_Implicit(end);
}

Vector3f VelocityFieldCurve::PointAt(float t) const
{
    if (!HasObjects())
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The four weights sum to 1 for any t; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float u = 1.0f - t;
    const Vector3f p0 = start->get_transform()->get_position();
    const Vector3f p1 = firstControl->get_transform()->get_position();
    const Vector3f p2 = secondControl->get_transform()->get_position();
    const Vector3f p3 = end->get_transform()->get_position();
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

void VelocityFieldCurve::Rebuild()
{
    // Cleared before the check, so a failed rebuild leaves no points of an older curve.
    points->Clear();
    if (!HasObjects())
    {
        VexraEngine::Debug::LogError(cv::Concat({get_name(), cv::Str(": the curve lacks one of its four objects")}), this);
        return;
    }
    Vector3f previous = PointAt(0.0f);
    for (int32_t i = 1; i <= vertexCount; ++i)
    {
        // With 20 vertices t runs from 0.05 to 1. The end position only gives the last point its
        // direction and is not stored as a place.
        const float t = static_cast<float>(i) / static_cast<float>(vertexCount);
        const Vector3f here = PointAt(t);
        VelocityFieldPoint point;
        point.position = previous;
        point.direction = VexraEngine::Vector3::Normalize(here - previous);
        point.magnitude = magnitudeCurve != nullptr ? magnitudeCurve->Evaluate(t) : 1.0f;
        points->Add(point);
        previous = here;
    }
}
}  // namespace Game
