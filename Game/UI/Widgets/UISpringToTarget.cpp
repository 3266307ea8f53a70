/*
 * Works out how far a panel must move to bring a point to an edge of its window, then limits that
 * move to the content. ScrollToTarget only supplies a component's world position; ScrollToPosition
 * does the work in the panel's local space. It predicts the window after the move, asks
 * ConstrainOffset for a correction and applies the sum at once or through the spring.
 */
#include "Game/UI/Widgets/UISpringToTarget.h"

#include <cmath>

#include "Kits/NGUI/NGUIMath.h"

namespace Game
{
bool UISpringToTarget::ScrollToTarget(NGUI::UIScrollView* view, VexraEngine::Component* target, bool alignFar,
                                      bool instant, float size)
{
    if (!NGUI::IsAlive(view) || view->get_panel() == nullptr || !NGUI::IsAlive(target))
        return false;
    return ScrollToPosition(view, alignFar, instant, target->get_transform()->get_position(), size);
}

bool UISpringToTarget::ScrollToPosition(NGUI::UIScrollView* view, bool alignFar, bool instant, Vector3f worldPosition,
                                        float size)
{
    if (!NGUI::IsAlive(view))
        return false;
    NGUI::UIPanel* panel = view->get_panel();
    if (panel == nullptr)
        return false;
    VexraEngine::Transform* panelTransform = panel->get_transform();
    const Vector3f local = panelTransform->InverseTransformPoint(worldPosition);
    const Vector4f clip = panel->get_finalClipRegion();
    const float cx = clip.x, cy = clip.y, width = clip.z, height = clip.w;
    Vector4f moved = clip;
    Vector3f move(0.0f, 0.0f, 0.0f);
    if (view->movement == NGUI::UIScrollView::kHorizontal)
    {
        // Half the size to the nearest whole unit, halves to even (the default rounding mode).
        const float r = std::nearbyint(size * 0.5f);
        // With a window 400 wide centred on 0, a target at 300 and size 100, alignFar gives 0 -
        // 300 + 200 - 50 = -150, which takes the target's right side from 350 to 200.
        const float a = alignFar ? cx - local.x + width * 0.5f - r : cx - local.x - width * 0.5f + r;
        // Moving the content by a shifts the window over it by -a: in that example the centre goes
        // to 150 and the window covers -50 to 350.
        moved = Vector4f(cx - a, cy, width, height);
        move = Vector3f(a, 0.0f, 0.0f);
    }
    else if (view->movement == NGUI::UIScrollView::kVertical)
    {
        const float b = alignFar ? cy - local.y - height * 0.5f : cy - local.y + height * 0.5f;
        moved = Vector4f(cx, cy - b, width, height);
        move = Vector3f(0.0f, b, 0.0f);
    }
    else
        return true;
    const AABB content = view->get_bounds();
    const Vector3f low = VexraEngine::Bounds::get_min(content), high = VexraEngine::Bounds::get_max(content);
    // If the content in that example ends at 320, the window would reach 30 past it; without
    // softness the correction is +30 and the final move is -120.
    const Vector3f correction = ConstrainOffset(panel, moved, Vector2f(low.x, low.y), Vector2f(high.x, high.y));
    const Vector3f position = panelTransform->get_localPosition();
    const Vector3f goal = VexraEngine::Vector3::op_Addition(VexraEngine::Vector3::op_Addition(position, move), correction);
    // MoveRelative takes the difference, while the spring takes the goal position itself and may
    // still be on its way when true is returned.
    if (instant)
        view->MoveRelative(VexraEngine::Vector3::op_Subtraction(goal, position));
    else
        SpringPanelMover::Begin(panel->get_gameObject(), goal, kSpringStrength);
    return true;
}

Vector3f UISpringToTarget::ConstrainOffset(NGUI::UIPanel* panel, Vector4f clipRegion, Vector2f contentMin,
                                           Vector2f contentMax)
{
    // Without a live panel the plain rectangle rule is used, with no softness. It needs edges
    // instead of centre and size: (0, 0, 400, 200) becomes (-200, -100) to (200, 100).
    const Vector2f offset =
        NGUI::IsAlive(panel)
            ? panel->ConstrainOffsetWithin(clipRegion, contentMin, contentMax)
            : NGUI::NGUIMath::ConstrainRect(contentMin, contentMax,
                                            Vector2f(clipRegion.x - clipRegion.z * 0.5f, clipRegion.y - clipRegion.w * 0.5f),
                                            Vector2f(clipRegion.x + clipRegion.z * 0.5f, clipRegion.y + clipRegion.w * 0.5f));
    return Vector3f(offset.x, offset.y, 0.0f);
}
}  // namespace Game
