#pragma once
// The tile-grid editing aids scenes carry: TileGridGizmo draws the placement grid in the editor's
// scene view and keeps its box collider under the grid for picking; TileGizmoIcon marks an object
// with kIconName. Gizmos draw nothing in the player, and the grid switches its own object off at
// start, so at run time neither does anything visible.
//
// TileGridGizmo's layout (Layout, drawn by OnDrawGizmos when showGrid is set): with p the object's
// position, h = cellSize / 2, the corners run from (p.x - gridWidth cellSize / 2 - h, y,
// p.z - gridDepth cellSize / 2 - h) over cellSize times the cell counts, y = p.y + level - h -
// surfaceThickness; the surface a cube at (p.x - h, y, p.z - h) of (cellSize gridWidth, 0.01,
// cellSize gridDepth); interior lines at every multiple of cellSize strictly inside (none for a
// cellSize of 0); four border lines. Drawing also sets the box collider's centre height to
// level - 0.5, keeping its x and z. Main thread only.
#include <cstdint>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
struct TileGridLine
{
    Vector3f from, to;
    bool border = false;
};

struct TileGridLayout
{
    Vector3f surfaceCentre, surfaceSize;
    Vector3f firstCorner, secondCorner;
    std::vector<TileGridLine> lines;  // the interior lines along x, then along z, then the border
};

class TileGridGizmo final : public VexraEngine::MonoBehaviour
{
public:
    float cellSize = 1.0f;
    int32_t gridWidth = 40;
    int32_t gridDepth = 40;
    float level = 0.0f;
    bool showGrid = true;
    float surfaceThickness = 0.01f;
    float halfCell = 0.5f;
    ColorRGBAf gridColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf outlineColour = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    ColorRGBAf surfaceColour = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
    float halfWidth = 0.0f, halfDepth = 0.0f;
    Vector3f colliderCentre = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f firstCorner = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f secondCorner = Vector3f(0.0f, 0.0f, 0.0f);

    float get_level() const { return level; }
    void set_level(float value) { level = value; }
    void Start();
    void OnDrawGizmos();
    // The grid as drawn at the position (recomputes halfCell, the half extents and the corners).
    TileGridLayout Layout(const Vector3f& position);
    // The box collider's centre under the grid (none without a collider).
    void PlaceCollider();

    CV_CLASS(TileGridGizmo, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cellSize, gridWidth, gridDepth, level, showGrid, surfaceThickness, halfCell, gridColour,
                           outlineColour, surfaceColour),
             CV_NONSERIALIZED(halfWidth, halfDepth, colliderCentre, firstCorner, secondCorner),
             CV_METHODS(get_level, set_level, Start, OnDrawGizmos));
};

class TileGizmoIcon final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char16_t kIconName[] = u"TileMarker.png";

    void OnDrawGizmos();

    CV_CLASS(TileGizmoIcon, VexraEngine::MonoBehaviour, CV_METHODS(OnDrawGizmos));
};
}  // namespace Game
