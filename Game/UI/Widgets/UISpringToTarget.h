#pragma once
// Scrolling a kit scroll view (the grid scroll view included) so that a point lies at the near or
// the far edge of its window, without scrolling past the content: the move is corrected by the
// panel's constrain rule applied to the window it would give, against the view's content bounds
// (`UIScrollView::get_bounds`, the grid's own for a grid view), then made at once or sprung to.
//
//     UISpringToTarget::ScrollToTarget(view, item, true, false, 100.0f);   // item's right side to the right edge
//
// Horizontal views: r = size / 2 rounded half to even; the target's right side (x + r) comes to the
// window's right edge with alignFar, its left side (x - r) to the left edge without. Vertical views
// put the point itself on the bottom (alignFar) or top edge; the size is not used. Unrestricted and
// custom views are left where they are (true). False for a missing view, a view without a panel or
// a missing target. The spring is the game's spring mover at strength kSpringStrength. Main
// thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIScrollView.h"

namespace Game
{
// The game's spring mover of a panel's object: the kit's spring panel (its target readable
// afterwards as the component's `target`).
class SpringPanelMover final
{
public:
    static NGUI::SpringPanel* Begin(VexraEngine::GameObject* panelObject, Vector3f target, float strength)
    {
        return NGUI::SpringPanel::Begin(panelObject, target, strength);
    }
    SpringPanelMover() = delete;
};

class UISpringToTarget final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kSpringStrength = 6.0f;

    static bool ScrollToTarget(NGUI::UIScrollView* view, VexraEngine::Component* target, bool alignFar, bool instant,
                               float size);
    static bool ScrollToPosition(NGUI::UIScrollView* view, bool alignFar, bool instant, Vector3f worldPosition,
                                 float size);
    // The panel's constrain rule on a given clip region (centre x, y, width, height): the offset
    // that brings the content rectangle inside it (less the softness on each side when the panel
    // soft-clips and keeps its soft border), depth 0.
    static Vector3f ConstrainOffset(NGUI::UIPanel* panel, Vector4f clipRegion, Vector2f contentMin,
                                    Vector2f contentMax);

    CV_CLASS(UISpringToTarget, VexraEngine::MonoBehaviour);
};
}  // namespace Game
