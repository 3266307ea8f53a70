#pragma once
// A sine-shaped arc drawn as a band: at start an unnamed child gets a mesh filter, a mesh renderer
// with `lineMaterial` and the band builder (Effects/MeshMaterialEffectB.h: option on, colour
// `arcColour`, size `kBandSize`), which receives the arc's `segmentCount` points in the object's
// space, (a, sin a, 0) with a running evenly from `startAngle` to `endAngle` (one point stands at
// `startAngle`); `ArcPoints` gives them in world space. Fewer than 3 points build no band. In an editor the points
// are drawn as green spheres of radius `kGizmoRadius`. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Effects/MeshMaterialEffectB.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class SineArcBehaviour final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kBandSize = 55.0f;
    static constexpr float kGizmoRadius = 5.0f;

    int32_t segmentCount = 50;
    VexraEngine::Material* lineMaterial = nullptr;
    ColorRGBAf arcColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float startAngle = 0.0f;
    float endAngle = 3.14159274f;
    // The band's builder on the child made at start (null before).
    MeshMaterialEffectB* band = nullptr;

    void Start() { Build(); }
    void Build();
    void OnDrawGizmos() { DrawGizmos(); }
    void DrawGizmos();
    // The arc's points in world space (`segmentCount` of them, none below 1).
    cv::Array<Vector3f>* ArcPoints();
    // The same in this object's space, as the band on the child takes them.
    cv::Array<Vector3f>* LocalArcPoints();

    CV_CLASS(SineArcBehaviour, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(segmentCount, lineMaterial, arcColour, startAngle, endAngle), CV_NONSERIALIZED(band),
             CV_METHODS(Start, Build, OnDrawGizmos, ArcPoints, LocalArcPoints));
};

// Orders records by their float key, missing records last: the sign of the standard float
// comparison (NaN below every number and equal to NaN).
class FloatKeyRecord final : public System::Object
{
public:
    System::Object* item = nullptr;
    float key = 0.0f;
    CV_CLASS(FloatKeyRecord, System::Object, CV_SERIALIZED(item, key));
};

class FloatKeyComparer final : public System::Object
{
public:
    static int32_t Compare(FloatKeyRecord* a, FloatKeyRecord* b);
    CV_CLASS(FloatKeyComparer, System::Object, CV_METHODS(Compare));
};
}  // namespace Game
