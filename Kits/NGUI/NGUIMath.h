#pragma once
// The kit's layout arithmetic: the offset that keeps a rectangle inside an area, the bounds of the
// widgets under an object in another object's space, and the frame-rate independent spring and
// damping the scroll view and the spring panel move by.
//
//     Vector2f fix = NGUIMath::ConstrainRect(contentMin, contentMax, windowMin, windowMax);
//
// ConstrainRect: a rectangle no larger than the area is moved (by the returned offset) until it
// lies inside it; a larger one until it covers the area (neither of its edges inside the area's).
// Main thread only (the bounds read transforms).
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class NGUIMath final
{
public:
    static Vector2f ConstrainRect(Vector2f minRect, Vector2f maxRect, Vector2f minArea, Vector2f maxArea);
    // The enabled widgets at or below `content` (active in the hierarchy), their rectangles' corners
    // brought into the space of `relativeTo`; empty bounds at the origin when there is none.
    static AABB CalculateRelativeWidgetBounds(VexraEngine::Transform* relativeTo, VexraEngine::Transform* content);
    // The share of the way a spring of `strength` covers in `seconds`: 1 - e^(-strength x seconds),
    // 0 for no time, 1 for an infinite strength.
    static float SpringFactor(float strength, float seconds);
    // The distance a glide of `momentum` moves in `seconds` at damping `strength`: the momentum
    // left keeps e^(-strength x seconds) of itself; the glide's total is the momentum.
    static Vector3f SpringDampen(Vector3f& momentum, float strength, float seconds);
    NGUIMath() = delete;
};
}  // namespace NGUI
