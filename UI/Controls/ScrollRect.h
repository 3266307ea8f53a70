#pragma once
// The scroll view (menu "UI/Scroll Rect"): moves a content rect inside a view rect by dragging and
// by the wheel, under one of three movement rules, with momentum after a drag and optional
// horizontal and vertical scrollbars that it sizes, fills, shows, hides and (as children of its
// own rect) stretches. positionChanged reports the two scroll fractions whenever the content's
// position or either box changed in a frame.
//
//     ScrollRect* scroll = object->AddComponent<ScrollRect>();
//     scroll->set_scrolledContent(content);      // the view is viewArea, else the scroll rect's own rect
//     scroll->set_movement(MovementKind::Bounded);
//     scroll->set_verticalBar(bar);               // the bar's thumb follows, dragging the bar scrolls
//
// Movement (late-update message, unscaled frame time):
// - Free: the content may leave the view; a release keeps its speed, decaying by
//   momentumDecayRate per second, until below 1 unit per second.
// - Springy: dragging past an edge shows RubberBand(overshoot, view size); released past an edge
//   the content damps back over springSmoothTime and stops once slower than 1 unit per second.
// - Bounded: drags, the wheel and momentum never leave the view.
// A content smaller than the view on an axis counts as the view's size there, anchored at its
// pivot, so it reads fractions of 0 or 1 and never scrolls.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/TypedEvents.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
enum class MovementKind : int32_t
{
    Free = 0,
    Springy = 1,
    Bounded = 2,
};
CV_ENUM(MovementKind)

enum class BarVisibility : int32_t
{
    AlwaysShown = 0,
    HideWhenFits = 1,
    GrowViewWhenHidden = 2,
};
CV_ENUM(BarVisibility)

// Raised with the horizontal and vertical scroll fractions.
class ScrollPositionEvent final : public Events::VexraEvent1<Vector2f>
{
public:
    CV_CLASS(ScrollPositionEvent, Events::VexraEvent1<Vector2f>);
};

class ScrollRect : public EventSystems::UIComponentBase,
                   public EventSystems::IInitializePotentialDragReceiver,
                   public EventSystems::IBeginDragReceiver,
                   public EventSystems::IEndDragReceiver,
                   public EventSystems::IDragReceiver,
                   public EventSystems::IScrollReceiver,
                   public ICanvasRebuildTarget,
                   public ILayoutSizeSource,
                   public ILayoutDriver
{
public:
    RectTransform* scrolledContent = nullptr;
    bool scrollsHorizontally = true;
    bool scrollsVertically = true;
    MovementKind movement = MovementKind::Springy;
    float springSmoothTime = 0.1f;
    bool keepsMomentum = true;
    float momentumDecayRate = 0.135f;
    float wheelFactor = 1.0f;
    RectTransform* viewArea = nullptr;
    Scrollbar* horizontalBar = nullptr;
    Scrollbar* verticalBar = nullptr;
    BarVisibility horizontalBarVisibility = BarVisibility::AlwaysShown;
    BarVisibility verticalBarVisibility = BarVisibility::AlwaysShown;
    float horizontalBarGap = 0.0f;
    float verticalBarGap = 0.0f;
    ScrollPositionEvent* positionChanged = nullptr;

    // Working state.
    Vector2f dragStartCursor{0.0f, 0.0f};
    Vector2f dragStartContent{0.0f, 0.0f};
    RectTransform* m_ViewRect = nullptr;
    AABB contentBounds;
    AABB viewBounds;
    Vector2f contentSpeed{0.0f, 0.0f};
    bool dragInProgress = false;
    Vector2f previousContentPosition{0.0f, 0.0f};
    AABB previousContentBounds;
    AABB previousViewBounds;
    bool layoutRebuilt = false;
    bool expandsHorizontally = false;
    bool expandsVertically = false;
    float horizontalBarHeight = 0.0f;
    float verticalBarWidth = 0.0f;
    RectTransform* m_OwnRect = nullptr;
    RectTransform* m_HorizontalBarRect = nullptr;
    RectTransform* m_VerticalBarRect = nullptr;
    cv::Array<Vector3f>* m_Corners = nullptr;

    // The defaults of the fields that are objects (a new event, the corner buffer).
    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    RectTransform* get_scrolledContent() const { return scrolledContent; }
    void set_scrolledContent(RectTransform* value) { scrolledContent = value; }
    bool get_scrollsHorizontally() const { return scrollsHorizontally; }
    void set_scrollsHorizontally(bool value) { scrollsHorizontally = value; }
    bool get_scrollsVertically() const { return scrollsVertically; }
    void set_scrollsVertically(bool value) { scrollsVertically = value; }
    MovementKind get_movement() const { return movement; }
    void set_movement(MovementKind value) { movement = value; }
    float get_springSmoothTime() const { return springSmoothTime; }
    void set_springSmoothTime(float value) { springSmoothTime = value; }
    bool get_keepsMomentum() const { return keepsMomentum; }
    void set_keepsMomentum(bool value) { keepsMomentum = value; }
    float get_momentumDecayRate() const { return momentumDecayRate; }
    void set_momentumDecayRate(float value) { momentumDecayRate = value; }
    float get_wheelFactor() const { return wheelFactor; }
    void set_wheelFactor(float value) { wheelFactor = value; }
    ScrollPositionEvent* get_positionChanged() const { return positionChanged; }
    void set_positionChanged(ScrollPositionEvent* value) { positionChanged = value; }
    Vector2f get_contentSpeed() const { return contentSpeed; }
    void set_contentSpeed(Vector2f value) { contentSpeed = value; }
    RectTransform* get_viewArea() const { return viewArea; }
    void set_viewArea(RectTransform* value);
    Scrollbar* get_horizontalBar() const { return horizontalBar; }
    void set_horizontalBar(Scrollbar* value);
    Scrollbar* get_verticalBar() const { return verticalBar; }
    void set_verticalBar(Scrollbar* value);
    BarVisibility get_horizontalBarVisibility() const { return horizontalBarVisibility; }
    void set_horizontalBarVisibility(BarVisibility value);
    BarVisibility get_verticalBarVisibility() const { return verticalBarVisibility; }
    void set_verticalBarVisibility(BarVisibility value);
    float get_horizontalBarGap() const { return horizontalBarGap; }
    void set_horizontalBarGap(float value);
    float get_verticalBarGap() const { return verticalBarGap; }
    void set_verticalBarGap(float value);

    // viewArea, else the own rect; cached at the first question (a transform that is no rect
    // raises InvalidCastException).
    RectTransform* get_viewRect();
    float get_horizontalFraction();
    void set_horizontalFraction(float value) { SetScrollFraction(value, 0); }
    float get_verticalFraction();
    void set_verticalFraction(float value) { SetScrollFraction(value, 1); }
    Vector2f get_scrollFraction() { return Vector2f(get_horizontalFraction(), get_verticalFraction()); }
    void set_scrollFraction(Vector2f value)
    {
        SetScrollFraction(value.x, 0);
        SetScrollFraction(value.y, 1);
    }

    void Rebuild(RebuildStage stage) override;
    Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }
    virtual void HaltMotion() { contentSpeed = Vector2f(0.0f, 0.0f); }
    void OnScroll(EventSystems::PointerData* data) override;
    void OnInitializePotentialDrag(EventSystems::PointerData* data) override;
    void OnBeginDrag(EventSystems::PointerData* data) override;
    void OnEndDrag(EventSystems::PointerData* data) override;
    void OnDrag(EventSystems::PointerData* data) override;
    virtual void MoveContentTo(Vector2f position);
    virtual void LateUpdate();
    // Moves the content's local position so that the fraction on the axis (0 or 1) reads value
    // (not clamped); nothing for a change of 0.01 or less.
    virtual void SetScrollFraction(float value, int32_t axis);

    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return -1.0f; }
    float GetWidthPreferred() override { return -1.0f; }
    float GetWidthFlexible() override { return -1.0f; }
    float GetHeightMin() override { return -1.0f; }
    float GetHeightPreferred() override { return -1.0f; }
    float GetHeightFlexible() override { return -1.0f; }
    int32_t GetPriority() override { return -1; }
    void ApplyLayoutHorizontal() override;
    void ApplyLayoutVertical() override;

    bool IsActive() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { MarkLayout(); }

    // The listeners the bars' thumbMoved events call.
    void OnHorizontalBarMoved(float value) { SetScrollFraction(value, 0); }
    void OnVerticalBarMoved(float value) { SetScrollFraction(value, 1); }

    // Dragging past an edge by overshoot shows this much of it (less than 0.55 x |overshoot| and
    // than the view size).
    static float RubberBand(float overshoot, float viewSize);
    // A content smaller than the view on an axis takes the view's size, anchored at its pivot.
    static void FitContentToView(const AABB& view, Vector2f pivot, Vector3f& size, Vector3f& centre);
    static AABB BoundsFromCorners(cv::Array<Vector3f>* corners, const Matrix4x4f& toLocal);
    // How far the content, moved by delta, lies past the view (zero for Free).
    Vector2f OverflowOffset(Vector2f delta);
    void RefreshBounds();
    AABB MeasureContentBounds();
    void SyncScrollbars(Vector2f offset);
    void StorePreviousState();
    void EnsureLayoutDone();
    bool NeedsHorizontalScroll();
    bool NeedsVerticalScroll();
    void UpdateBarVisibility();
    static void ShowBarIfNeeded(bool needed, bool enabled, BarVisibility visibility, Scrollbar* bar);
    void CacheLayoutRefs();
    void PlaceScrollbars();
    void MarkLayoutAndRebuild();
    void MarkLayout();

    CV_CLASS(ScrollRect, EventSystems::UIComponentBase,
             CV_SERIALIZED(scrolledContent, scrollsHorizontally, scrollsVertically, movement, springSmoothTime,
                           keepsMomentum, momentumDecayRate, wheelFactor, viewArea, horizontalBar, verticalBar,
                           horizontalBarVisibility, verticalBarVisibility, horizontalBarGap, verticalBarGap,
                           positionChanged),
             CV_NONSERIALIZED(dragStartCursor, dragStartContent, m_ViewRect, contentBounds, viewBounds, contentSpeed,
                              dragInProgress, previousContentPosition, previousContentBounds, previousViewBounds,
                              layoutRebuilt, expandsHorizontally, expandsVertically, horizontalBarHeight,
                              verticalBarWidth, m_OwnRect, m_HorizontalBarRect, m_VerticalBarRect, m_Corners),
             CV_INTERFACES(EventSystems::IInitializePotentialDragReceiver, EventSystems::IBeginDragReceiver,
                           EventSystems::IEndDragReceiver, EventSystems::IDragReceiver, EventSystems::IScrollReceiver,
                           ICanvasRebuildTarget, ILayoutSizeSource, ILayoutDriver),
             CV_METHOD_AS(Construct, ".ctor"), CV_METHODS(OnHorizontalBarMoved, OnVerticalBarMoved),
             VEXRA_COMPONENT_MENU("UI/Scroll Rect", 37));

private:
    RectTransform* OwnRect();
    Vector2f ContentPosition() const;
    void RecomputeBounds();
};
}  // namespace VexraEngine::UI
