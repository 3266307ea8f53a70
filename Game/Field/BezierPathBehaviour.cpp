/*
 * Computes cubic Bezier points and linear remaps, records gizmo calls, and fills in a path's
 * missing handles. The two math functions keep no state. The recorder's methods share one
 * process-wide state, so the colour set last is stored with the calls that follow it. SetupPath,
 * run from Start, has MakeHandle build each absent handle and leaves assigned ones alone.
 */
#include "Game/Field/BezierPathBehaviour.h"

#include <vector>

namespace Game
{
Vector3f BezierPoint(float t, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

float RemapValue(float value, float fromLow, float fromHigh, float toLow, float toHigh)
{
    // An empty source range would divide by zero, so it gives toLow. Otherwise nothing is clamped:
    // 15 mapped from [0, 10] to [0, 100] gives 150.
    if (fromHigh == fromLow)
        return toLow;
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
    static GizmoState state;
    return state;
}
}  // namespace

void GizmoRecorder::SetColor(const ColorRGBAf& color) { Gizmos().color = color; }
void GizmoRecorder::DrawWireSphere(const Vector3f& centre, float radius)
{
    Gizmos().calls.push_back({kWireSphere, Gizmos().color, centre, Vector3f(radius, 0, 0)});
}
void GizmoRecorder::DrawRay(const Vector3f& from, const Vector3f& direction)
{
    Gizmos().calls.push_back({kRay, Gizmos().color, from, direction});
}
int32_t GizmoRecorder::CallCount() { return static_cast<int32_t>(Gizmos().calls.size()); }
GizmoRecorder::Call GizmoRecorder::CallAt(int32_t index) { return Gizmos().calls.at(static_cast<size_t>(index)); }
void GizmoRecorder::Clear()
{
    Gizmos().calls.clear();
    Gizmos().color = ColorRGBAf(1, 1, 1, 1);
}

VexraEngine::Transform* BezierPathBehaviour::MakeHandle(const char* name, const Vector3f& localPosition)
{
    auto* handle = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(handle, cv::Str(name));
    VexraEngine::Transform* transform = handle->get_transform();
    // Parented first, so that the local position set next is relative to the path object.
    transform->SetParent(get_transform(), false);
    transform->set_localPosition(localPosition);
    return transform;
}

void BezierPathBehaviour::SetupPath()
{
    // The default shape: a straight run of 30 units along the local x axis.
    if (startPoint == nullptr)
        startPoint = MakeHandle("Start", Vector3f(0, 0, 0));
    // Even spacing makes the default curve linear in t: t = 0.5 gives 3.75 + 7.5 + 3.75 = 15 along
    // x.
    if (controlA == nullptr)
        controlA = MakeHandle("ControlA", Vector3f(10, 0, 0));
    if (controlB == nullptr)
        controlB = MakeHandle("ControlB", Vector3f(20, 0, 0));
    if (endPoint == nullptr)
        endPoint = MakeHandle("End", Vector3f(30, 0, 0));
}
}  // namespace Game
