#pragma once
// A line through the corners of a path: the path object's children (in sibling order) mark its
// corners, and Rebuild redraws the path's line renderer through their world positions. The path
// draws itself when it starts; its corner points (LinePathPoint, Game/Flow) ask it again.
//
//     path->Rebuild();   // the line renderer now holds one position per child
//
// The line renderer is `line` (a scene setting), else the one on the path's own object; without
// either nothing is drawn, logged once per path. Least form of the in-scene effects' line path:
// that work completes it in place (widths, colours and smoothing are its business). Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class LinePath final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::LineRenderer* line = nullptr;
    // The rebuilds that drew a line, and whether a missing renderer was logged.
    int32_t rebuilds = 0;
    bool missingLogged = false;

    void Start() { Rebuild(); }
    void Rebuild();
    CV_CLASS(LinePath, VexraEngine::MonoBehaviour, CV_SERIALIZED(line), CV_NONSERIALIZED(rebuilds, missingLogged),
             CV_METHODS(Start, Rebuild));
};
}  // namespace Game
