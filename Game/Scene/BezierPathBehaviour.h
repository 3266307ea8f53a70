#pragma once
// The cubic Bezier path of the scenes (the field's paths, the ribbon along a curve): four control objects under the behaviour's object (the
// start point, its handle, the end handle and the end point: small cubes a designer drags), a
// segment count, a curve colour and the list of samples its derived behaviours fill. Its start-up
// (Initialise) makes each missing control object (only those: a second call makes nothing) and,
// when asked, hides them while the game plays; each handle is parented to its end point so that
// it moves with it. GetPoint is the curve at t clamped to 0..1. Gizmos exist only in an editor:
// the player never sends "OnDrawGizmos", and the drawing calls go to GizmoRecorder, which an
// editor (or a test) reads. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
// The cubic Bezier point at t of the four points.
Vector3f BezierPoint(float t, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3);
// The value mapped linearly from [fromLow, fromHigh] to [toLow, toHigh] (toLow for an empty range:
// what the gizmo colours use, where an empty range means every value is the same).
float RemapValue(float value, float fromLow, float fromHigh, float toLow, float toHigh);

// The editor's gizmo drawing, recorded: each call with its colour at the time.
class GizmoRecorder final
{
public:
    enum Kind : int32_t
    {
        kWireSphere = 0,
        kRay = 1,
        kLine = 2,
    };
    struct Call
    {
        Kind kind;
        ColorRGBAf color;
        Vector3f from;
        Vector3f vector;  // the ray's direction with its length; a line's end; for a sphere (radius, 0, 0)
    };
    static void SetColor(const ColorRGBAf& color);
    static void DrawWireSphere(const Vector3f& centre, float radius);
    static void DrawRay(const Vector3f& from, const Vector3f& direction);
    static void DrawLine(const Vector3f& from, const Vector3f& to);
    // The calls since the last Clear (kept on the native heap: plain values only).
    static int32_t CallCount();
    static Call CallAt(int32_t index);
    static void Clear();
};

class BezierPathBehaviour : public VexraEngine::MonoBehaviour
{
public:
    // The names given to the control objects it makes.
    static constexpr char16_t kStartPointName[] = u"BezierStartPoint";
    static constexpr char16_t kEndPointName[] = u"BezierEndPoint";
    static constexpr char16_t kStartHandleName[] = u"BezierStartHandle";
    static constexpr char16_t kEndHandleName[] = u"BezierEndHandle";
    static constexpr float kControlScale = 0.25f;

    int32_t Segments = 24;
    bool HideControlPointsInPlay = true;
    cv::Ref<VexraEngine::GameObject> StartPoint;
    cv::Ref<VexraEngine::GameObject> EndPoint;
    cv::Ref<VexraEngine::GameObject> StartHandle;
    cv::Ref<VexraEngine::GameObject> EndHandle;
    ColorRGBAf CurveColor = ColorRGBAf(1, 0, 0, 0.25f);
    cv::List<System::Object*>* Samples = cv::New<cv::List<System::Object*>>();
    bool DrawGizmo = true;

    void Start() { Initialise(); }
    void Update() { OnTick(); }
    void OnDrawGizmos() { DrawGizmos(); }
    // The start-up: the missing control objects made, then hidden when HideControlPointsInPlay.
    virtual void Initialise();
    virtual void OnTick() {}
    // In red the two handle lines, then the curve in Segments pieces, each (0, 0, its length, 1);
    // nothing unless DrawGizmo and all four control objects exist.
    virtual void DrawGizmos();
    void EnsureControlPoints();
    // Only while the application plays: the four control objects deactivated.
    void HideControlPoints();
    void DestroyControlPoints();
    // The curve at t clamped to 0..1, from the control objects' world positions (a missing one
    // counts as the origin).
    Vector3f GetPoint(float t);
    // Linear, unclamped: inMin equal to inMax divides by zero.
    static float Remap(float value, float inMin, float inMax, float outMin, float outMax);
    // Whether all four control objects exist.
    bool HasControlPoints() const;

    CV_CLASS(BezierPathBehaviour, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(Segments, HideControlPointsInPlay, StartPoint, EndPoint, StartHandle, EndHandle, CurveColor,
                           DrawGizmo),
             CV_NONSERIALIZED(Samples),
             CV_METHODS(Start, Update, OnDrawGizmos, EnsureControlPoints, HideControlPoints, DestroyControlPoints,
                        GetPoint, Remap));

private:
    VexraEngine::GameObject* MakeControl(System::String* name, const Vector3f& localPosition);
};
}  // namespace Game
