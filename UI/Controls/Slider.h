#pragma once
// The slider (menu "UI/Slider", order 33): a value between lowest and highest shown by a fill rect
// stretched from the track's start to the value's fraction (or an image in partial-fill mode whose
// fill fraction is set) and a knob rect at that fraction; the tracks are the rects' parents.
//
//     slider->set_highest(10.0f);
//     slider->set_integersOnly(true);
//     slider->set_amount(2.5f);          // 2 (halves to even); amountChanged raises 2
//
// - A press moves the value to the pointer at once, unless it is on the knob, which keeps the grab
//   point; a drag follows the pointer; arrow keys along the slider step by keyStep (1 with
//   integersOnly, else a tenth of the range).
// - Every change through the user, the setter or a changed range raises amountChanged; setting
//   the value it already has raises nothing.
// - Anchors are driven, but nothing is recorded as driven (the engine's tracker records nothing).
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "UI/Controls/Selectable.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/TypedEvents.h"
#include "UI/Graphics/Image.h"

namespace VexraEngine::UI
{
enum class SliderDirection : int32_t
{
    TowardRight = 0,
    TowardLeft = 1,
    TowardTop = 2,
    TowardBottom = 3,
};
CV_ENUM(SliderDirection)

class AmountEvent final : public Events::VexraEvent1<float>
{
public:
    CV_CLASS(AmountEvent, Events::VexraEvent1<float>);
};

class Slider : public Selectable,
               public EventSystems::IDragReceiver,
               public EventSystems::IInitializePotentialDragReceiver,
               public ICanvasRebuildTarget
{
public:
    RectTransform* fillArea = nullptr;
    RectTransform* knobRect = nullptr;
    SliderDirection growthDirection = SliderDirection::TowardRight;
    float lowest = 0.0f;
    float highest = 1.0f;
    bool integersOnly = false;
    float rawAmount = 0.0f;
    AmountEvent* amountChanged = nullptr;
    Image* fillImageCache = nullptr;
    Transform* fillNode = nullptr;
    RectTransform* fillTrack = nullptr;
    Transform* knobNode = nullptr;
    RectTransform* knobTrack = nullptr;
    Vector2f grabOffset{0.0f, 0.0f};

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    RectTransform* get_fillArea() const { return fillArea; }
    void set_fillArea(RectTransform* value);
    RectTransform* get_knobRect() const { return knobRect; }
    void set_knobRect(RectTransform* value);
    SliderDirection get_growthDirection() const { return growthDirection; }
    void set_growthDirection(SliderDirection value);
    float get_lowest() const { return lowest; }
    void set_lowest(float value);
    float get_highest() const { return highest; }
    void set_highest(float value);
    bool get_integersOnly() const { return integersOnly; }
    void set_integersOnly(bool value);
    virtual float get_amount();
    virtual void set_amount(float value) { SetAmount(value, true); }
    void SetAmount(float input) { SetAmount(input, true); }
    virtual void SetAmount(float input, bool notify);
    float get_fraction();
    void set_fraction(float value);
    AmountEvent* get_amountChanged() const { return amountChanged; }
    void set_amountChanged(AmountEvent* value) { amountChanged = value; }
    float get_keyStep() const { return integersOnly ? 1.0f : (highest - lowest) * 0.1f; }
    int32_t get_barAxis() const { return static_cast<int32_t>(growthDirection) < 2 ? 0 : 1; }
    bool get_isReversed() const;
    void ChangeDirection(SliderDirection direction, bool includeRectLayouts);
    float ClampAmount(float input);
    void PlaceParts();
    bool AcceptsDrag(EventSystems::PointerData* data);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    void OnPointerDown(EventSystems::PointerData* data) override;
    void OnDrag(EventSystems::PointerData* data) override;
    void OnInitializePotentialDrag(EventSystems::PointerData* data) override;
    void OnMove(EventSystems::AxisData* data) override;
    // Along the slider none under AllDirections, so that the arrow keys move its value.
    Selectable* NeighbourLeft() override { return Neighbour(EventSystems::NavDirection::Left); }
    Selectable* NeighbourRight() override { return Neighbour(EventSystems::NavDirection::Right); }
    Selectable* NeighbourUp() override { return Neighbour(EventSystems::NavDirection::Up); }
    Selectable* NeighbourDown() override { return Neighbour(EventSystems::NavDirection::Down); }

    void Rebuild(RebuildStage) override {}
    Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }

    CV_CLASS(Slider, Selectable, CV_SERIALIZED(fillArea, knobRect, growthDirection, lowest, highest, integersOnly),
             CV_SERIALIZED(rawAmount, amountChanged),
             CV_NONSERIALIZED(fillImageCache, fillNode, fillTrack, knobNode, knobTrack, grabOffset),
             CV_METHOD_AS(Construct, ".ctor"),
             CV_INTERFACES(EventSystems::IDragReceiver, EventSystems::IInitializePotentialDragReceiver,
                           ICanvasRebuildTarget),
             VEXRA_COMPONENT_MENU("UI/Slider", 33));

private:
    Selectable* Neighbour(EventSystems::NavDirection direction);
    void FindTracks();
    void DragTo(EventSystems::PointerData* data, Camera* camera);
};
}  // namespace VexraEngine::UI
