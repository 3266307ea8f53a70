#pragma once
// One control point of a smoothed path line (ScenePathLine): a behaviour on a child of the path's
// object. In an editor it shows itself as a sphere (visible, size, colour, which the path can
// push to all its points; the player sends no "OnDrawGizmos"), and an edit of it (the engine's
// "OnValidate") or a scene's event binding (RefreshPath) redraws the parent's path through all its
// points. A point whose parent has no path does nothing. Main thread only.
//
//     point->get_transform()->set_position(corner);
//     point->RefreshPath();      // the parent path's line goes through the new corner
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class PathPointMarker final : public VexraEngine::MonoBehaviour
{
public:
    bool visible = true;
    float size = 0.1f;
    ColorRGBAf colour = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
    // The spheres drawn (an editor's count of this point's draws).
    int32_t markerDraws = 0;

    void OnDrawGizmos();
    void OnValidate() { RefreshPath(); }
    void RefreshPath();
    CV_CLASS(PathPointMarker, VexraEngine::MonoBehaviour, CV_SERIALIZED(visible, size, colour),
             CV_NONSERIALIZED(markerDraws), CV_METHODS(OnDrawGizmos, OnValidate, RefreshPath));
};
}  // namespace Game
