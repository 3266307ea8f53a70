#pragma once
// One corner of a line path (LinePath, Game/Scene/Effects): a behaviour on a child of the path's
// object. In an editor it shows itself as a sphere (drawGizmo, gizmoRadius, gizmoColor; the
// player sends no "OnDrawGizmos"), and an edit of it (the engine's "OnValidate") or a scene's
// event binding (RefreshPath) redraws the parent's path through all its corners. A point whose
// parent has no path does nothing. Main thread only.
//
//     point->get_transform()->set_position(corner);
//     point->RefreshPath();      // the parent path's line goes through the new corner
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LinePathPoint final : public VexraEngine::MonoBehaviour
{
public:
    bool drawGizmo = true;
    float gizmoRadius = 0.1f;
    ColorRGBAf gizmoColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
    // The spheres drawn (an editor's count of this point's gizmo draws).
    int32_t gizmoDraws = 0;

    void OnDrawGizmos();
    void OnValidate() { RefreshPath(); }
    void RefreshPath();
    CV_CLASS(LinePathPoint, VexraEngine::MonoBehaviour, CV_SERIALIZED(drawGizmo, gizmoRadius, gizmoColor),
             CV_NONSERIALIZED(gizmoDraws), CV_METHODS(OnDrawGizmos, OnValidate, RefreshPath));
};
}  // namespace Game
