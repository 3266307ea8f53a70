#pragma once
// The field scene's four-handle Bezier path: a start, an end and two control objects, a segment
// count, a path colour and the list of segments its derived behaviours sample. Its set-up step
// (at the behaviour's start) makes the handle objects that are missing, as children placed along
// the path's default shape; its per-frame step does nothing; its gizmo drawing is the derived
// behaviour's business. Gizmos exist only in an editor: the player never sends "OnDrawGizmos",
// and the drawing calls go to GizmoRecorder, which an editor (or a test) reads. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// The cubic Bezier point at t of the four points.
Vector3f BezierPoint(float t, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3);
// The value mapped linearly from [fromLow, fromHigh] to [toLow, toHigh] (fromLow for an empty range).
float RemapValue(float value, float fromLow, float fromHigh, float toLow, float toHigh);

// The editor's gizmo drawing, recorded: each call with its colour at the time.
class GizmoRecorder final
{
public:
    enum Kind : int32_t
    {
        kWireSphere = 0,
        kRay = 1,
    };
    struct Call
    {
        Kind kind;
        ColorRGBAf color;
        Vector3f from;
        Vector3f vector;  // the ray's direction with its length; for a sphere (radius, 0, 0)
    };
    static void SetColor(const ColorRGBAf& color);
    static void DrawWireSphere(const Vector3f& centre, float radius);
    static void DrawRay(const Vector3f& from, const Vector3f& direction);
    // The calls since the last Clear (kept on the native heap: plain values only).
    static int32_t CallCount();
    static Call CallAt(int32_t index);
    static void Clear();
};

class BezierPathBehaviour : public VexraEngine::MonoBehaviour
{
public:
    int32_t segmentCount = 24;
    cv::Ref<VexraEngine::Transform> startPoint;
    cv::Ref<VexraEngine::Transform> endPoint;
    cv::Ref<VexraEngine::Transform> controlA;
    cv::Ref<VexraEngine::Transform> controlB;
    ColorRGBAf pathColor = ColorRGBAf(1, 1, 1, 1);
    cv::List<System::Object*>* segments = nullptr;
    bool drawGizmos = true;

    void Start() { SetupPath(); }
    void Update() { StepPath(); }
    void OnDrawGizmos() { DrawPathGizmos(); }
    // Makes the missing handle objects.
    virtual void SetupPath();
    virtual void StepPath() {}
    virtual void DrawPathGizmos() {}

    CV_CLASS(BezierPathBehaviour, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(segmentCount, startPoint, endPoint, controlA, controlB, pathColor, drawGizmos),
             CV_NONSERIALIZED(segments));

private:
    VexraEngine::Transform* MakeHandle(const char* name, const Vector3f& localPosition);
};
}  // namespace Game
