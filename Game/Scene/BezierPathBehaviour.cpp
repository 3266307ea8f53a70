/*
 * Evaluates a cubic curve through four scene objects and draws it as editor lines. Start-up fills
 * in the missing control objects and may then hide them; from then on GetPoint reads their current
 * world positions at each call, so moving an object changes the curve at once and nothing is
 * cached. DrawGizmos samples the curve through GetPoint and passes the pieces to GizmoRecorder,
 * whose static methods share one colour and one call list. The two free functions at the top are
 * plain arithmetic and touch no state.
 */
#include "Game/Scene/BezierPathBehaviour.h"

#include <algorithm>
#include <vector>

namespace Game
{
Vector3f BezierPoint(float t, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3)
{
    // The four weights add up to 1 for every t. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125,
    // so the handles pull the curve without it passing through them.
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

float RemapValue(float value, float fromLow, float fromHigh, float toLow, float toHigh)
{
    if (fromHigh == fromLow)
        return toLow;
    // Values outside the source range are extrapolated, not clamped: 15 mapped from 0..10 to 0..1
    // gives 1.5.
    return toLow + (value - fromLow) / (fromHigh - fromLow) * (toHigh - toLow);
}

namespace
{
struct GizmoState
{
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    std::vector<GizmoRecorder::Call> calls;
};
GizmoState& Gizmos()
{
    // Built on first use, so drawing calls do not depend on the order in which static objects are
    // initialised.
    static GizmoState state;
    return state;
}
}  // namespace

void GizmoRecorder::SetColor(const ColorRGBAf& color) { Gizmos().color = color; }
void GizmoRecorder::DrawWireSphere(const Vector3f& centre, float radius)
{
    // The current colour is copied into the call, so a later SetColor leaves recorded calls as
    // they were.
    Gizmos().calls.push_back({kWireSphere, Gizmos().color, centre, Vector3f(radius, 0, 0)});
}
void GizmoRecorder::DrawRay(const Vector3f& from, const Vector3f& direction)
{
    Gizmos().calls.push_back({kRay, Gizmos().color, from, direction});
}
void GizmoRecorder::DrawLine(const Vector3f& from, const Vector3f& to)
{
    Gizmos().calls.push_back({kLine, Gizmos().color, from, to});
}
int32_t GizmoRecorder::CallCount() { return static_cast<int32_t>(Gizmos().calls.size()); }
// at() throws for an index past the end. A negative index turns into a huge size_t and throws as
// well.
GizmoRecorder::Call GizmoRecorder::CallAt(int32_t index) { return Gizmos().calls.at(static_cast<size_t>(index)); }
void GizmoRecorder::Clear()
{
    Gizmos().calls.clear();
    Gizmos().color = ColorRGBAf(1, 1, 1, 1);
}

VexraEngine::GameObject* BezierPathBehaviour::MakeControl(System::String* name, const Vector3f& localPosition)
{
    VexraEngine::GameObject* control =
        VexraEngine::GameObject::CreatePrimitive(static_cast<int32_t>(VexraEngine::PrimitiveType::Cube));
    VexraEngine::Transform* transform = control->get_transform();
    // With false the control takes its place relative to the new parent, so the position and scale
    // set next are in the behaviour's local space.
    transform->SetParent(get_transform(), false);
    transform->set_localPosition(localPosition);
    transform->set_localScale(Vector3f(kControlScale, kControlScale, kControlScale));
    control->set_name(name);
    return control;
}

bool BezierPathBehaviour::HasControlPoints() const
{
    return StartPoint && EndPoint && StartHandle && EndHandle;
}

void BezierPathBehaviour::Initialise()
{
    // Creation comes first so that controls made just now are hidden too.
    EnsureControlPoints();
    if (HideControlPointsInPlay)
        HideControlPoints();
}

void BezierPathBehaviour::EnsureControlPoints()
{
    if (!StartPoint)
        StartPoint = MakeControl(CV_LIT(kStartPointName), Vector3f(10, 0, 0));
    if (!EndPoint)
        EndPoint = MakeControl(CV_LIT(kEndPointName), Vector3f(-10, 0, 0));
    // Each handle goes under its end point, keeping its world position, so that it moves with it.
    if (!StartHandle)
    {
        // The handle is made under the behaviour first, so its position is given in the same space
        // as the start point's. Reparenting then converts it: under a new start point at (10, 0,
        // 0) with scale 0.25, the local position becomes (0, 0, 40).
        StartHandle = MakeControl(CV_LIT(kStartHandleName), Vector3f(10, 0, 10));
        StartHandle->get_transform()->SetParent(StartPoint->get_transform(), true);
    }
    if (!EndHandle)
    {
        EndHandle = MakeControl(CV_LIT(kEndHandleName), Vector3f(-10, 0, -10));
        EndHandle->get_transform()->SetParent(EndPoint->get_transform(), true);
    }
}

void BezierPathBehaviour::HideControlPoints()
{
    if (!VexraEngine::Application::get_isPlaying())
        return;
    for (VexraEngine::GameObject* control : {EndHandle.Get(), StartHandle.Get(), EndPoint.Get(), StartPoint.Get()})
        if (VexraEngine::Object::op_Implicit(control))
            control->SetActive(false);
}

void BezierPathBehaviour::DestroyControlPoints()
{
    // Handles come before the end points they are parented to, because destroying a parent also
    // destroys its children.
    for (VexraEngine::GameObject* control : {EndHandle.Get(), StartHandle.Get(), EndPoint.Get(), StartPoint.Get()})
        if (VexraEngine::Object::op_Implicit(control))
            VexraEngine::Object::DestroyImmediate(control);
}

Vector3f BezierPathBehaviour::GetPoint(float t)
{
    const auto position = [](const cv::Ref<VexraEngine::GameObject>& control) {
        return control ? control->get_transform()->get_position() : Vector3f(0, 0, 0);
    };
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    return BezierPoint(clamped, position(StartPoint), position(StartHandle), position(EndHandle), position(EndPoint));
}

float BezierPathBehaviour::Remap(float value, float inMin, float inMax, float outMin, float outMax)
{
    return (value - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}

void BezierPathBehaviour::DrawGizmos()
{
    if (!DrawGizmo || !HasControlPoints())
        return;
    const Vector3f start = StartPoint->get_transform()->get_position();
    const Vector3f end = EndPoint->get_transform()->get_position();
    GizmoRecorder::SetColor(ColorRGBAf(1, 0, 0, 1));
    GizmoRecorder::DrawLine(start, StartHandle->get_transform()->get_position());
    GizmoRecorder::DrawLine(end, EndHandle->get_transform()->get_position());
    Vector3f previous = start;
    // The start point serves as the first previous point, so counting begins at 1 and the last
    // piece ends at t = 1. With Segments at 0 or below the loop never runs, which also avoids the
    // division.
    for (int32_t i = 1; i <= Segments; ++i)
    {
        const Vector3f point = GetPoint(static_cast<float>(i) / static_cast<float>(Segments));
        // Blue grows with the piece's length, so uneven spacing of the samples shows: a piece 0.5
        // long gets blue 0.5.
        GizmoRecorder::SetColor(ColorRGBAf(0, 0, VexraEngine::Vector3::Magnitude(point - previous), 1));
        GizmoRecorder::DrawLine(previous, point);
        previous = point;
    }
}
}  // namespace Game
