#pragma once
// A smooth line through the path's points: the PathPointMarker behaviours among the object's
// children (in child order) are its control points, and Rebuild draws the line renderer through
// them, smoothed (PathSmoother: between two neighbours, points about `spacing` apart on curves
// through the control points), at `width` at both ends. The line is drawn again only when a point
// moved since the last drawing (all points at the origin at first: nothing is drawn). The path
// draws itself when it starts; its points ask it again (PathPointMarker::RefreshPath), and
// PushPointSettings hands the points the marker settings.
//
//     path->Rebuild();   // after a point moved: the line renderer holds the smoothed path
//
// The line renderer is `line` (a scene setting), else the one on the path's own object; without
// either nothing is drawn, logged once per path. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Scene/Effects/PathPointMarker.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class ScenePathLine final : public VexraEngine::MonoBehaviour
{
public:
    float spacing = 0.15f;
    float width = 0.1f;
    bool showPoints = true;
    float pointSize = 0.1f;
    ColorRGBAf pointColour = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
    VexraEngine::LineRenderer* line = nullptr;
    cv::Array<PathPointMarker*>* points = nullptr;
    cv::Array<Vector3f>* positions = nullptr;
    cv::Array<Vector3f>* lastPositions = nullptr;
    // The rebuilds that drew a line, and whether a missing renderer was logged.
    int32_t rebuilds = 0;
    bool missingLogged = false;

    void Start() { Rebuild(); }
    void Rebuild();
    // The point behaviours among the children and their world positions.
    void CollectPoints();
    // The line drawn through the positions when one of them moved since the last drawing.
    void ApplyLine();
    void PushPointSettings();
    static Vector3f Bezier(float t, Vector3f p0, Vector3f p1, Vector3f p2, Vector3f p3);
    CV_CLASS(ScenePathLine, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(spacing, width, showPoints, pointSize, pointColour, line),
             CV_NONSERIALIZED(points, positions, lastPositions, rebuilds, missingLogged),
             CV_METHODS(Start, Rebuild, CollectPoints, ApplyLine, PushPointSettings));
};
}  // namespace Game
