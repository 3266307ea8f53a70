#pragma once
// The kit's scroll view: it owns the clipped panel on its object and scrolls the content under it.
// A move shifts the view's local position and the panel's clip offset the opposite way, so the
// content slides on screen while the clip window stays put; the move list (`onMove`) runs after
// each move (the wrap content recycles its rows from it).
//
// Movement: horizontal (0), vertical (1), unrestricted (2) or custom (3: a drag's move scaled per
// axis by `customMovement`). `MoveRelative` moves along the axes the movement allows; `MoveBy`
// moves as given (the spring's and the restriction's move).
//
// Bounds: `get_bounds` is the content's extent in the view's space, by default the enabled widgets
// at or below the view (NGUIMath::CalculateRelativeWidgetBounds), cached until `InvalidateBounds`
// (a press, a reset and the grid's reposition invalidate it too); a subclass measures its own
// (the cache, its transform and its flag are the fields `mBounds`, `mTrans`, `mCalculatedBounds`).
// `RestrictWithinBounds` brings the content inside the panel's clip region (the panel's constrain
// rule, `UIPanel::CalculateConstrainOffset`, on the axes the view moves along), at once or through
// the object's spring (`SpringPanel`, strength 13), and says whether it had to.
//
// Drags: `Press` and `Drag` (from a row's `UIDragScrollView`: a drag's move in screen pixels times
// the root's pixel size adjustment). While pressed each drag also feeds the momentum (half the old
// plus `momentumAmount` hundredths of the move, unless the drag effect is none); after the release
// the momentum glides the content on (`LateUpdate`: damped at strength 9 a second, the glide's total
// the momentum, stopped below a hundredth). With `restrictWithinPanel` the content never rests
// outside the panel: drag effect momentum-and-spring (the default) lets a drag pull it past an edge
// at half the move and springs it back on release or when a glide crosses the edge; the other
// effects stop it at the edge at once.
//
// Placement: `ResetToContentPivot` puts the content's top-left corner (on the axes the view moves
// along) at the clip window's; `SetDragAmount` (x, y in 0..1, 0, 0 the top-left, 1, 1 the
// bottom-right) places a content larger than the window along its extent (a smaller one at its
// top-left). The game's pulled-past-end list (`onPulledPastEnd`) runs after a relative move of a
// vertical view whose clip offset y is then `kPulledPastEnd` (-50) or less: the screens page on it.
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIPanel.h"

namespace NGUI
{
class UIScrollView : public VexraEngine::MonoBehaviour
{
public:
    enum Movement : int32_t
    {
        kHorizontal,
        kVertical,
        kUnrestricted,
        kCustom,
    };
    enum DragEffect : int32_t
    {
        kNoDragEffect,
        kMomentum,
        kMomentumAndSpring,
    };
    static constexpr float kRestrictSpringStrength = 13.0f;
    static constexpr float kMomentumDamping = 9.0f;
    static constexpr float kPulledPastEnd = -50.0f;

    int32_t movement = kVertical;
    int32_t dragEffect = kMomentumAndSpring;
    bool restrictWithinPanel = true;
    float momentumAmount = 35.0f;
    Vector2f customMovement = Vector2f(1.0f, 0.0f);
    UIPanel* mPanel = nullptr;
    bool mStarted = false;
    Vector3f mStartPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f mStartOffset = Vector2f(0.0f, 0.0f);
    cv::List<EventDelegate*>* onMove = nullptr;
    cv::List<EventDelegate*>* onPulledPastEnd = nullptr;
    VexraEngine::Transform* mTrans = nullptr;
    AABB mBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bool mCalculatedBounds = false;
    Vector3f mMomentum = Vector3f(0.0f, 0.0f, 0.0f);
    bool mPressed = false;

    UIScrollView();
    // The panel on the view's object (found once).
    UIPanel* get_panel();
    bool get_canMoveHorizontally() const;
    bool get_canMoveVertically() const;
    // The content's extent in the view's space (see above).
    virtual AABB get_bounds();
    void InvalidateBounds() { mCalculatedBounds = false; }
    Vector3f get_currentMomentum() const { return mMomentum; }
    // Remembers where the view starts.
    void Awake();
    // The content moves by `offset` in the view's parent's space along the movement's axes.
    void MoveRelative(Vector3f offset);
    // The content moves by `offset` (x and y) whatever the movement.
    void MoveBy(Vector3f offset);
    // The content's offset back inside the panel, on the axes the view moves along: made at once
    // or sprung to; false when it was inside already (within 0.1 squared).
    bool RestrictWithinBounds(bool instant);
    // A press stops the glide and the spring; the release lets the momentum glide (or springs the
    // content back inside the panel).
    void Press(bool pressed);
    // A drag's move in screen pixels.
    void Drag(Vector2f delta);
    void LateUpdate();
    void ResetPosition();
    // The content's top-left at the clip window's top-left (see above); the glide and spring stop.
    void ResetToContentPivot();
    // The content placed at a share of its extent (see above); the glide and spring stop.
    void SetDragAmount(float x, float y);

    CV_CLASS(UIScrollView, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(movement, dragEffect, restrictWithinPanel, momentumAmount, customMovement),
             CV_NONSERIALIZED(mPanel, mStarted, mStartPosition, mStartOffset, onMove, onPulledPastEnd, mTrans, mBounds,
                              mCalculatedBounds, mMomentum, mPressed),
             CV_METHODS(get_panel, Awake, MoveRelative, Drag, Press, LateUpdate, ResetPosition,
                        RestrictWithinBounds, ResetToContentPivot, SetDragAmount));

private:
    // The move of a drag along the axes the movement allows.
    Vector3f AllowedMove(Vector3f offset) const;
    // The constrain offset of the content on the view's axes (zero without a panel).
    Vector2f ConstrainOffset();
    void StopSpring();
    // The move that brings the content's point at share (x, y) of its extent, measured from its
    // top-left, to the clip window's point at the same share.
    Vector3f PlacementMove(float x, float y);
};

// On a row: its presses and drags move the scroll view above it.
class UIDragScrollView : public VexraEngine::MonoBehaviour
{
public:
    UIScrollView* scrollView = nullptr;
    void OnPress(bool pressed);
    void OnDrag(Vector2f delta);
    CV_CLASS(UIDragScrollView, VexraEngine::MonoBehaviour, CV_SERIALIZED(scrollView), CV_METHODS(OnPress, OnDrag));

private:
    UIScrollView* View();
};
}  // namespace NGUI
