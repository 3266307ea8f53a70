#pragma once
// The base of every interactive control (menu "UI/Selectable"): three input flags (a pointer over
// it, the left button pressed on it, selected by the event system) give its SelectableState, shown
// by tinting its highlight graphic, swapping the sprite of that graphic's image or setting an
// animator trigger; CanInteract is its own switch and the canvas groups above it; the four
// neighbours are fixed targets or found among the enabled selectables.
//
//     button->set_interactionEnabled(false);   // drops the selection, shows Disabled
//     Selectable* next = button->NeighbourRight();
//
// - The state: Pressed while held down (the pointer over it and the press on it), else Highlighted
//   when selected or when the pointer rules say so, else Normal; a control that cannot interact
//   shows Disabled while active, with currentState kept.
// - The flags follow the events even while the control cannot interact; only the refresh waits.
// - Tints fade the highlight graphic (Graphic::FadeToColor, unscaled time, fadeDuration of the
//   colours, at once when instant), times colorMultiplier on all four channels.
// - The automatic search scores a candidate in front of the edge point facing the direction by
//   dot(direction, offset) / |offset|^2: near and well aligned wins, the earlier enabled on a tie.
// - activeSelectables lists the enabled selectables in the order they were enabled.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/Controls/SelectionSettings.h"
#include "UI/EventSystems/EventDispatch.h"
#include "UI/Graphics/Graphic.h"

namespace VexraEngine::UI
{
class Image;

enum class SelectableState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};
CV_ENUM(SelectableState)

enum class TransitionKind : int32_t
{
    NoTransition = 0,
    Tint = 1,
    SwapSprite = 2,
    AnimatorTrigger = 3,
};
CV_ENUM(TransitionKind)

class Selectable : public EventSystems::UIComponentBase,
                   public EventSystems::IMoveReceiver,
                   public EventSystems::IPointerDownReceiver,
                   public EventSystems::IPointerUpReceiver,
                   public EventSystems::IPointerEnterReceiver,
                   public EventSystems::IPointerExitReceiver,
                   public EventSystems::ISelectReceiver,
                   public EventSystems::IDeselectReceiver
{
public:
    Navigation navigation;
    TransitionKind transition = TransitionKind::Tint;
    TransitionColors colors;
    SpriteState spriteState;
    TransitionTriggers* animationTriggers = nullptr;
    bool interactionEnabled = true;
    Graphic* highlightGraphic = nullptr;
    bool groupsPermit = true;
    SelectableState currentState = SelectableState::Normal;
    bool pointerOver = false;
    bool pointerPressed = false;
    bool selected = false;
    cv::List<CanvasGroup*>* canvasGroupScratch = nullptr;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    // The enabled selectables, in the order they were enabled (callers do not change it).
    static cv::List<Selectable*>* get_activeSelectables();

    Navigation get_navigation() const { return navigation; }
    void set_navigation(Navigation value);
    TransitionKind get_transition() const { return transition; }
    void set_transition(TransitionKind value);
    TransitionColors get_colors() const { return colors; }
    void set_colors(TransitionColors value);
    SpriteState get_spriteState() const { return spriteState; }
    void set_spriteState(SpriteState value);
    TransitionTriggers* get_animationTriggers() const { return animationTriggers; }
    void set_animationTriggers(TransitionTriggers* value);
    Graphic* get_highlightGraphic() const { return highlightGraphic; }
    void set_highlightGraphic(Graphic* value);
    bool get_interactionEnabled() const { return interactionEnabled; }
    void set_interactionEnabled(bool value);
    // The highlight graphic when it is an image, else none; the setter stores any graphic and
    // refreshes nothing.
    Image* get_targetImage();
    void set_targetImage(Graphic* value) { highlightGraphic = value; }
    // The animator on this object, looked up on each call.
    Animator* get_ownAnimator();
    SelectableState get_currentState() const { return currentState; }

    virtual bool CanInteract() { return groupsPermit && interactionEnabled; }
    bool IsHeldDown() { return IsActive() && pointerOver && pointerPressed; }
    // The older form: the event is not read.
    bool IsHeldDown(EventSystems::UIEventData*) { return IsHeldDown(); }
    virtual void ClearStateNow();
    virtual void ApplyStateTransition(SelectableState state, bool instant);
    virtual Selectable* NeighbourLeft();
    virtual Selectable* NeighbourRight();
    virtual Selectable* NeighbourUp();
    virtual Selectable* NeighbourDown();
    void OnMove(EventSystems::AxisData* data) override;
    void OnPointerDown(EventSystems::PointerData* data) override;
    void OnPointerUp(EventSystems::PointerData* data) override;
    void OnPointerEnter(EventSystems::PointerData* data) override;
    void OnPointerExit(EventSystems::PointerData* data) override;
    void OnSelect(EventSystems::SystemEventData* data) override;
    void OnDeselect(EventSystems::SystemEventData* data) override;
    // Asks the running event system to select this object, unless it is changing the selection.
    virtual void TakeSelection();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override { ApplyCurrentState(false); }

    // The best enabled, interactive, navigable selectable in the world direction, or none.
    Selectable* FindNeighbourInDirection(Vector3f direction);
    // The point of the rect's edge the direction points at (its larger component scaled to 1):
    // centre + size * direction / 2, z 0; (0, 0, 0) for no rect.
    static Vector3f EdgePointTowards(RectTransform* rect, Vector2f direction);
    // The move's selection becomes the target's object when the target is there and active.
    static void MoveSelectionTo(EventSystems::AxisData* data, Selectable* target);
    // The receivers that read their event data raise NullReferenceException for none (a script
    // may call them directly).
    static void RequireData(const System::Object* data)
    {
        if (data == nullptr)
            cv::ThrowNullReference();
    }

    void RefreshStateFromEvent(EventSystems::UIEventData* data);
    bool ShouldHighlight(EventSystems::UIEventData* data);
    // Nothing unless active and interactive; else the state from the event, shown.
    void EvaluateAndApply(EventSystems::UIEventData* data);
    void ApplyCurrentState(bool instant);
    void TintTo(ColorRGBAf color, bool instant);
    void SwapToSprite(Sprite* sprite);
    void FireTrigger(cv::Str name);

    CV_CLASS(Selectable, EventSystems::UIComponentBase, CV_SERIALIZED(navigation, transition, colors, spriteState),
             CV_SERIALIZED(animationTriggers, interactionEnabled),
             CV_FIELD(highlightGraphic, {cv::kFieldAttrPublic, "m_HighlightGraphic"}),
             CV_NONSERIALIZED(groupsPermit, currentState, pointerOver, pointerPressed, selected, canvasGroupScratch),
             CV_METHOD_AS(Construct, ".ctor"), CV_METHODS(TakeSelection, ClearStateNow),
             CV_INTERFACES(EventSystems::IMoveReceiver, EventSystems::IPointerDownReceiver,
                           EventSystems::IPointerUpReceiver, EventSystems::IPointerEnterReceiver,
                           EventSystems::IPointerExitReceiver, EventSystems::ISelectReceiver,
                           EventSystems::IDeselectReceiver),
             VEXRA_COMPONENT_MENU("UI/Selectable", 70));
};
}  // namespace VexraEngine::UI
