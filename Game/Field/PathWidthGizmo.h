#pragma once
// A Bezier path whose samples also carry a width taken from a curve: Rebuild samples the path into
// Segments segments (each the start point of its step, the unit direction to the next point, and
// the curve's width at the step's end parameter), after the start-up when rebuildOnSetup is set
// and after each frame's step when rebuildEachFrame is. In an editor its gizmos are the base's
// curve, then spheres at both ends and one ray per segment but the last, brighter where the path
// is wider. Main thread only.
#include "Game/Scene/BezierPathBehaviour.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
class PathSegment final : public System::Object
{
public:
    float x = 0, y = 0, z = 0;
    float dirX = 0, dirY = 0, dirZ = 0;
    float width = 0;
    Vector3f Point() const { return Vector3f(x, y, z); }
    CV_CLASS(PathSegment, System::Object, CV_SERIALIZED(x, y, z, dirX, dirY, dirZ, width));
};

class PathWidthGizmo final : public BezierPathBehaviour
{
public:
    // The ray brightness range, and the brightness when every width is the same.
    static constexpr float kDimmest = 0.05f, kBrightest = 1.0f;

    bool rebuildOnSetup = true;
    bool rebuildEachFrame = false;
    bool drawEndpoints = true;
    float endpointRadius = 5.0f;
    VexraEngine::AnimationCurve* widthCurve = nullptr;
    bool drawRays = true;
    float rayLength = 12.0f;

    PathWidthGizmo();
    void Rebuild();
    void Initialise() override;
    void OnTick() override;
    void DrawGizmos() override;
    PathSegment* SegmentAt(int32_t index) const { return static_cast<PathSegment*>(Samples->get_Item(index)); }

    CV_CLASS(PathWidthGizmo, BezierPathBehaviour,
             CV_SERIALIZED(rebuildOnSetup, rebuildEachFrame, drawEndpoints, endpointRadius, widthCurve, drawRays,
                           rayLength),
             CV_METHODS(Rebuild));
};
}  // namespace Game
