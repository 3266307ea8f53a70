#pragma once
// The rect transform utilities that the managed UI framework calls: the hit test of a UI rectangle
// against a screen point, and the snapping of UI points and rectangles to the pixel grid of a
// pixel-perfect canvas. Stateless, main thread only.
//
//     bool hit = UI::RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2f(x, y), camera);
//     Vector2f p = UI::RectTransformUtility::PixelAdjustPoint(point, &elementTransform, canvas);
//     Rectf r = UI::RectTransformUtility::PixelAdjustRect(rect, canvas);
//
// Hit test: the rect's four corners (z 0) go to world space. With a camera, the camera's ray
// through the screen point must hit one of the quad's two triangles (either face), so rotated and
// world-space rects test correctly. Without a camera (overlay canvases, whose world space is the
// screen's pixels) the point must lie inside the quad of the corners' x and y (or on its border).
//
// Snapping applies when a transform and a canvas are given, the canvas's effective render mode is
// not world space (2), the root canvas's scale factor s is not 0, the canvas is effectively pixel
// perfect, and the reference canvas R (climbing from the canvas through its parents while each is
// effectively pixel perfect, keeping the highest) has a rect transform. A point goes into R's
// space, each of x and y is rounded to the nearest 1/s step from the corner of R's rect, and the
// point comes back; a transform whose matrix into R's space cannot be inverted is left alone.
//
// What snapping reads of a canvas comes through CanvasPixelSnapQueries, which the canvas class
// installs at start-up (its class start-up, undone by its clean-up); while none are installed,
// snapping never applies and points and rects come back unchanged. The canvas is handed over as
// the component it is, and must be a canvas of the installed queries' kind.
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Camera;
class RectTransform;
class Transform;
namespace Vexra
{
class Component;
}

namespace UI
{
struct CanvasPixelSnapQueries
{
    // 0 screen-space overlay, 1 screen-space camera, 2 world space (as the canvas reports it: mode 1
    // without a camera counts as 0).
    int32_t (*effectiveRenderMode)(const Vexra::Component& canvas);
    // The root canvas's scale factor.
    float (*rootScaleFactor)(const Vexra::Component& canvas);
    bool (*effectivePixelPerfect)(const Vexra::Component& canvas);
    // The parent canvas; null for a root canvas.
    Vexra::Component* (*parentCanvas)(const Vexra::Component& canvas);
};
// Installs the queries (null: none). The record must outlive its installation.
void SetCanvasPixelSnapQueries(const CanvasPixelSnapQueries* queries);
const CanvasPixelSnapQueries* GetCanvasPixelSnapQueries();

namespace RectTransformUtility
{
// False without a rect transform; camera may be null.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);
// The point (in transform's space) snapped when snapping applies, else the point unchanged.
Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* transform, const Vexra::Component* canvas);
// (0, 0, 0, 0) without a rect transform; its rect unchanged when snapping does not apply; else the
// rect through its snapped edge middles: (left.x, bottom.y, right.x - left.x, top.y - bottom.y).
Rectf PixelAdjustRect(RectTransform* rect, const Vexra::Component* canvas);

// The distance from p to the quad of the four corners (x and y only): 0 inside (an odd number of
// the edges 1-0, 2-1, 3-2, 0-3 cross the horizontal line through p to its right), else the least
// distance to the four edges.
float DistanceToQuad(const Vector2f& p, const Vector2f corners[4]);
}  // namespace RectTransformUtility
}  // namespace UI
