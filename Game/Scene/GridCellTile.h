#pragma once
// The grid-cell component of the field tiles (the field builder adds it to each tile it makes and
// sets its cell), and the point-in-triangle tests of the cap triangulation.
//
//     tile->AddComponent<Game::SceneBehaviour08>()->SetCell(x, y);
//     Game::GridCell cell = tile->GetComponent<Game::SceneBehaviour08>()->GetCell();
//
// PointInTriangle counts points on an edge or a corner as inside; only corners a, b, c that run
// anticlockwise seen from the side n points to can hold a point, and collinear corners (a zero
// cross product) hold none. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Stages/GridCell.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneBehaviour08 final : public VexraEngine::MonoBehaviour
{
public:
    int32_t cellX = 0;
    int32_t cellY = 0;

    void SetCell(int32_t x, int32_t y)
    {
        cellX = x;
        cellY = y;
    }
    GridCell GetCell() const { return GridCell{cellX, cellY}; }

    static bool PointInTriangle(Vector3f p, Vector3f a, Vector3f b, Vector3f c, Vector3f n);
    // With n = cross(b - a, c - a).
    static bool PointInTriangleOwnNormal(Vector3f p, Vector3f a, Vector3f b, Vector3f c);

    CV_CLASS(SceneBehaviour08, VexraEngine::MonoBehaviour, CV_SERIALIZED(cellX, cellY),
             CV_METHODS(SetCell, GetCell, PointInTriangle, PointInTriangleOwnNormal));
};
}  // namespace Game
