#pragma once
// The scrollbar (menu "UI/Scrollbar", order 34): a position in [0, 1] shown by a thumb whose
// anchors it sets inside its track (the thumb's parent), the thumb's extent being thumbSize.
//
//     bar->set_stepCount(3);
//     bar->set_snappedPosition(0.74f);   // snapped to 0.5; thumbMoved raises 0.5
//
// - stepCount above 1 snaps the position to stepCount equal steps, halves to even; a snapped new
//   position equal to the old raw one raises nothing (the raw position still moves).
// - A drag moves the thumb under the pointer (keeping the grab point when it started on the
//   thumb); a press on the track pages the thumb by thumbSize toward the pointer at once and at the
//   end of every frame while held (PageRepeat); arrow keys along the bar move it by keyStep.
// - Anchors are driven, but nothing is recorded as driven (the engine's tracker records nothing).
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "UI/Controls/Selectable.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/TypedEvents.h"

namespace VexraEngine::UI
{
class Scrollbar;

enum class ScrollbarDirection : int32_t
{
    TowardRight = 0,
    TowardLeft = 1,
    TowardTop = 2,
    TowardBottom = 3,
};
CV_ENUM(ScrollbarDirection)

class ThumbEvent final : public Events::VexraEvent1<float>
{
public:
    CV_CLASS(ThumbEvent, Events::VexraEvent1<float>);
};

// Pages the thumb toward a held pointer once a frame, at the frame's end. Not restartable;
// Dispose marks it finished.
class PageRepeat final : public System::Object, public System::Collections::IEnumerator
{
public:
    EventSystems::PointerData* pointer = nullptr;
    Scrollbar* owner = nullptr;
    System::Object* current = nullptr;
    bool disposed = false;
    // 0 not started, 1 waiting, -1 finished.
    int32_t state = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool MoveNext() override;
    System::Object* get_Current() override { return current; }
    [[noreturn]] void Reset() override;
    void Dispose()
    {
        disposed = true;
        state = -1;
    }
    CV_CLASS(PageRepeat, System::Object, CV_NONSERIALIZED(pointer, owner, current, disposed, state),
             CV_INTERFACES(System::Collections::IEnumerator), CV_METHODS(MoveNext, get_Current, Reset, Dispose));
};

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragReceiver,
                  public EventSystems::IDragReceiver,
                  public EventSystems::IInitializePotentialDragReceiver,
                  public ICanvasRebuildTarget
{
public:
    RectTransform* thumbRect = nullptr;
    ScrollbarDirection growthDirection = ScrollbarDirection::TowardRight;
    float thumbPosition = 0.0f;
    float thumbSize = 0.2f;
    int32_t stepCount = 0;
    ThumbEvent* thumbMoved = nullptr;
    RectTransform* trackRect = nullptr;
    Vector2f grabOffset{0.0f, 0.0f};
    Coroutine* repeatRoutine = nullptr;
    bool trackHeld = false;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    RectTransform* get_thumbRect() const { return thumbRect; }
    void set_thumbRect(RectTransform* value);
    ScrollbarDirection get_growthDirection() const { return growthDirection; }
    void set_growthDirection(ScrollbarDirection value);
    // The position, snapped to the steps.
    float get_snappedPosition();
    void set_snappedPosition(float value) { SetThumbPosition(value, true); }
    float get_thumbSize() const { return thumbSize; }
    void set_thumbSize(float value);
    int32_t get_stepCount() const { return stepCount; }
    void set_stepCount(int32_t value);
    ThumbEvent* get_thumbMoved() const { return thumbMoved; }
    void set_thumbMoved(ThumbEvent* value) { thumbMoved = value; }
    float get_keyStep() const { return stepCount > 1 ? 1.0f / static_cast<float>(stepCount - 1) : 0.1f; }
    int32_t get_barAxis() const { return static_cast<int32_t>(growthDirection) < 2 ? 0 : 1; }
    bool get_isReversed() const;
    void ChangeDirection(ScrollbarDirection direction, bool includeRectLayouts);
    void SetThumbPosition(float input, bool notify);
    void PlaceThumb();
    bool AcceptsDrag(EventSystems::PointerData* data);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnPointerDown(EventSystems::PointerData* data) override;
    void OnPointerUp(EventSystems::PointerData* data) override;
    void OnBeginDrag(EventSystems::PointerData* data) override;
    void OnDrag(EventSystems::PointerData* data) override;
    void OnInitializePotentialDrag(EventSystems::PointerData* data) override;
    void OnMove(EventSystems::AxisData* data) override;
    // Along the scrollbar none under AllDirections, so that the arrow keys move its value.
    Selectable* NeighbourLeft() override { return Neighbour(EventSystems::NavDirection::Left); }
    Selectable* NeighbourRight() override { return Neighbour(EventSystems::NavDirection::Right); }
    Selectable* NeighbourUp() override { return Neighbour(EventSystems::NavDirection::Up); }
    Selectable* NeighbourDown() override { return Neighbour(EventSystems::NavDirection::Down); }
    // One page toward the pointer unless it is over the thumb.
    void PageToward(EventSystems::PointerData* data);

    void Rebuild(RebuildStage) override {}
    Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }

    CV_CLASS(Scrollbar, Selectable, CV_SERIALIZED(thumbRect, growthDirection, thumbPosition, thumbSize, stepCount),
             CV_SERIALIZED(thumbMoved), CV_NONSERIALIZED(trackRect, grabOffset, repeatRoutine, trackHeld),
             CV_METHOD_AS(Construct, ".ctor"),
             CV_INTERFACES(EventSystems::IBeginDragReceiver, EventSystems::IDragReceiver,
                           EventSystems::IInitializePotentialDragReceiver, ICanvasRebuildTarget),
             VEXRA_COMPONENT_MENU("UI/Scrollbar", 34));

private:
    Selectable* Neighbour(EventSystems::NavDirection direction);
    void FindTrack();
    void DragTo(EventSystems::PointerData* data);
};
}  // namespace VexraEngine::UI
