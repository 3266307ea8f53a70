/*
 * Works out a flat grid's corners, surface and lines and draws them as editor gizmos. Each draw
 * recomputes the layout from the object's position, paints the surface, then the lines in stored
 * order, and last moves the box collider's centre. Layout also writes the half sizes and corners
 * back to the component, so those fields hold the result of the latest call.
 */
#include "Game/Scene/Effects/TileGridAids.h"

#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
void TileGridGizmo::Start() { get_gameObject()->SetActive(false); }

// With the default sizes at the origin, x runs from -20 - 0.5 = -20.5 to 19.5 and y is 0 - 0.5 -
// 0.01 = -0.51. Each axis gets 39 interior lines, since the fortieth would fall on the border.
TileGridLayout TileGridGizmo::Layout(const Vector3f& position)
{
    halfCell = cellSize * 0.5f;
    halfWidth = static_cast<float>(gridWidth) * cellSize * 0.5f;
    halfDepth = static_cast<float>(gridDepth) * cellSize * 0.5f;
    const float minX = position.x - halfWidth - halfCell;
    const float y = position.y + level - halfCell - surfaceThickness;
    const float minZ = position.z - halfDepth - halfCell;
    const float width = cellSize * static_cast<float>(gridWidth);
    const float depth = cellSize * static_cast<float>(gridDepth);
    const float maxX = minX + width;
    const float maxZ = minZ + depth;
    firstCorner = Vector3f(minX, y, minZ);
    secondCorner = Vector3f(maxX, y, maxZ);

    TileGridLayout layout;
    layout.surfaceCentre = Vector3f(position.x - halfCell, y, position.z - halfCell);
    // The slab's height is fixed at 0.01; surfaceThickness only lowers its y.
    layout.surfaceSize = Vector3f(width, 0.01f, depth);
    layout.firstCorner = firstCorner;
    layout.secondCorner = secondCorner;
    if (cellSize != 0.0f)
    {
        // A step count, not a float sum, so that rounding adds or drops no line.
        for (int32_t i = 1; static_cast<float>(i) * cellSize < width; ++i)
            layout.lines.push_back({Vector3f(minX + static_cast<float>(i) * cellSize, y, minZ),
                                    Vector3f(minX + static_cast<float>(i) * cellSize, y, maxZ)});
        for (int32_t i = 1; static_cast<float>(i) * cellSize < depth; ++i)
            layout.lines.push_back({Vector3f(minX, y, minZ + static_cast<float>(i) * cellSize),
                                    Vector3f(maxX, y, minZ + static_cast<float>(i) * cellSize)});
    }
    // Border lines must stay last: OnDrawGizmos changes to the outline colour at the first one and
    // does not change back.
    layout.lines.push_back({Vector3f(minX, y, minZ), Vector3f(minX, y, maxZ), true});
    layout.lines.push_back({Vector3f(minX, y, minZ), Vector3f(maxX, y, minZ), true});
    layout.lines.push_back({Vector3f(maxX, y, minZ), Vector3f(maxX, y, maxZ), true});
    layout.lines.push_back({Vector3f(minX, y, maxZ), Vector3f(maxX, y, maxZ), true});
    return layout;
}

void TileGridGizmo::PlaceCollider()
{
    auto* collider = GetComponent<VexraEngine::BoxCollider>();
    if (collider == nullptr || collider->CvEqualsNull())
        return;
    const Vector3f centre = collider->get_center();
    // The 0.5 is a constant, so a different cellSize does not move the collider.
    colliderCentre = Vector3f(centre.x, level - 0.5f, centre.z);
    collider->set_center(colliderCentre);
}

void TileGridGizmo::OnDrawGizmos()
{
    // A hidden grid also leaves the collider where it was, because PlaceCollider runs at the end.
    if (!showGrid)
        return;
    const TileGridLayout layout = Layout(get_transform()->get_position());
    VexraEngine::Gizmos::set_color(surfaceColour);
    VexraEngine::Gizmos::DrawCube(layout.surfaceCentre, layout.surfaceSize);
    bool border = false;
    VexraEngine::Gizmos::set_color(gridColour);
    for (const TileGridLine& line : layout.lines)
    {
        if (line.border && !border)
        {
            border = true;
            VexraEngine::Gizmos::set_color(outlineColour);
        }
        VexraEngine::Gizmos::DrawLine(line.from, line.to);
    }
    PlaceCollider();
}

void TileGizmoIcon::OnDrawGizmos()
{
    VexraEngine::Gizmos::DrawIcon(get_transform()->get_position(), CV_LIT(kIconName), true);
}
}  // namespace Game
