// The selectable control: its settings records' equality, its state and transitions, the canvas
// groups' say and directional navigation.
#include "UI/Controls/Selectable.h"

#include <limits>

#include "UI/Core/ChangeSetter.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/Graphics/Image.h"

namespace VexraEngine::UI
{
namespace
{
// The engine-object rule: two empty references are equal, a destroyed object equals none.
template <class T>
bool SameObject(T* a, T* b)
{
    return cv::Ref<T>(a) == cv::Ref<T>(b);
}

struct SelectableSlot
{
    cv::List<Selectable*>* active = nullptr;
};
}  // namespace

// --- Settings records ---------------------------------------------------------------------------

void Navigation::CvDescribe(::cv::ClassBuilder& cvb)
{
    cvb.BeginValue<Navigation>("Navigation", kCvNamespace);
    cvb.Field("navigationMode", &Navigation::navigationMode);
    cvb.Field("selectOnUp", &Navigation::selectOnUp);
    cvb.Field("selectOnDown", &Navigation::selectOnDown);
    cvb.Field("selectOnLeft", &Navigation::selectOnLeft);
    cvb.Field("selectOnRight", &Navigation::selectOnRight);
    cvb.End();
}

bool Navigation::operator==(const Navigation& other) const
{
    // Targets are compared by SameObject, the mode by value. A new field must be added here as
    // well, or records differing in it alone would count as equal.
    return navigationMode == other.navigationMode && SameObject(selectOnUp, other.selectOnUp) &&
           SameObject(selectOnDown, other.selectOnDown) && SameObject(selectOnLeft, other.selectOnLeft) &&
           SameObject(selectOnRight, other.selectOnRight);
}

TransitionColors TransitionColors::StandardColors()
{
    // Colour bytes map to fractions of 255: highlighted is about 0.96 grey, pressed about 0.78,
    // and disabled the same grey at about half alpha. The multiplier of 1 leaves them unscaled.
    TransitionColors colors;
    colors.normalColor = Color32::ToColor(ColorRGBA32(255, 255, 255, 255));
    colors.highlightedColor = Color32::ToColor(ColorRGBA32(245, 245, 245, 255));
    colors.pressedColor = Color32::ToColor(ColorRGBA32(200, 200, 200, 255));
    colors.disabledColor = Color32::ToColor(ColorRGBA32(200, 200, 200, 128));
    colors.colorMultiplier = 1.0f;
    colors.fadeDuration = 0.1f;
    return colors;
}

bool TransitionColors::operator==(const TransitionColors& other) const
{
    return Color::op_Equality(normalColor, other.normalColor) &&
           Color::op_Equality(highlightedColor, other.highlightedColor) &&
           Color::op_Equality(pressedColor, other.pressedColor) &&
           Color::op_Equality(disabledColor, other.disabledColor) && colorMultiplier == other.colorMultiplier &&
           fadeDuration == other.fadeDuration;
}

bool TransitionColors::Equals(System::Object* other) const
{
    // The class test comes before the unboxing, because the cast below is valid only for a boxed
    // TransitionColors.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return *this == *static_cast<const TransitionColors*>(cv::Unbox(other));
}

int32_t TransitionColors::GetHashCode() const
{
    // Combined modulo 2^32 (the managed runtime's unchecked arithmetic).
    uint32_t hash = static_cast<uint32_t>(Color::GetHashCode(normalColor));
    // Multiplying before each addition makes the order count, so swapped colours normally hash
    // differently. The six values that operator== compares go in.
    for (const ColorRGBAf& c : {highlightedColor, pressedColor, disabledColor})
        hash = hash * 31u + static_cast<uint32_t>(Color::GetHashCode(c));
    hash = hash * 31u + static_cast<uint32_t>(ValueMath::FloatHash(colorMultiplier));
    return static_cast<int32_t>(hash * 31u + static_cast<uint32_t>(ValueMath::FloatHash(fadeDuration)));
}

bool SpriteState::operator==(const SpriteState& other) const
{
    return SameObject(highlightedSprite, other.highlightedSprite) && SameObject(pressedSprite, other.pressedSprite) &&
           SameObject(disabledSprite, other.disabledSprite);
}

TransitionTriggers* TransitionTriggers::Create()
{
    TransitionTriggers* triggers = cv::New<TransitionTriggers>();
    triggers->Construct();
    return triggers;
}

void TransitionTriggers::Construct()
{
    normalTrigger = CV_LIT(u"Normal");
    highlightedTrigger = CV_LIT(u"Highlighted");
    pressedTrigger = CV_LIT(u"Pressed");
    disabledTrigger = CV_LIT(u"Disabled");
}

// --- Selectable ---------------------------------------------------------------------------------

void Selectable::Construct()
{
    navigation = Navigation::StandardNavigation();
    transition = TransitionKind::Tint;
    colors = TransitionColors::StandardColors();
    spriteState = SpriteState{};
    animationTriggers = TransitionTriggers::Create();
    interactionEnabled = true;
    highlightGraphic = nullptr;
    // Starts permissive, and stays so until OnCanvasGroupChanged finds a group that forbids
    // interaction.
    groupsPermit = true;
    currentState = SelectableState::Normal;
    pointerOver = pointerPressed = selected = false;
    // Must exist before OnCanvasGroupChanged runs, which hands it to GetComponents at each level
    // instead of creating a list there.
    canvasGroupScratch = cv::New<cv::List<CanvasGroup*>>();
}

cv::List<Selectable*>* Selectable::get_activeSelectables()
{
    // The list is created at the first request, so callers can use the result without a null
    // check, even before a control was enabled.
    SelectableSlot& slot = cv::Statics<SelectableSlot>();
    if (slot.active == nullptr)
        slot.active = cv::New<cv::List<Selectable*>>();
    return slot.active;
}

void Selectable::set_navigation(Navigation value)
{
    // The look is reapplied only when the stored record changed, so assigning an equal one starts
    // no new fade.
    if (ChangeSetter::StoreValue(navigation, value))
        ApplyCurrentState(false);
}

void Selectable::set_transition(TransitionKind value)
{
    if (ChangeSetter::StoreValue(transition, value))
        ApplyCurrentState(false);
}

void Selectable::set_colors(TransitionColors value)
{
    if (ChangeSetter::StoreValue(colors, value))
        ApplyCurrentState(false);
}

void Selectable::set_spriteState(SpriteState value)
{
    if (ChangeSetter::StoreValue(spriteState, value))
        ApplyCurrentState(false);
}

void Selectable::set_animationTriggers(TransitionTriggers* value)
{
    // A reference object: compared by identity.
    if (animationTriggers == value)
        return;
    animationTriggers = value;
    ApplyCurrentState(false);
}

void Selectable::set_highlightGraphic(Graphic* value)
{
    if (ChangeSetter::StoreReference(highlightGraphic, value))
        ApplyCurrentState(false);
}

void Selectable::set_interactionEnabled(bool value)
{
    if (interactionEnabled == value)
        return;
    // Stored before the selection is dropped, so handlers that run during the deselection already
    // read the new value.
    interactionEnabled = value;
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    // A control that is switched off gives up the selection, but only if it holds it; another
    // object's selection stays untouched.
    if (!value && cv::Ref<EventSystems::EventSystem>(system) != nullptr &&
        SameObject(system->get_selectedObject(), get_gameObject()))
        system->SelectObject(nullptr);
    // The pointer flags may have changed while EvaluateAndApply was returning early, so
    // currentState is worked out afresh. Without event data, selected or pointerOver is enough to
    // highlight. Switching off needs no such step, since ApplyCurrentState substitutes Disabled.
    if (value)
        RefreshStateFromEvent(nullptr);
    ApplyCurrentState(false);
}

Image* Selectable::get_targetImage()
{
    // A graphic that is no Image gives null here, and SwapToSprite then does nothing.
    return cv::Ref<Graphic>(highlightGraphic) != nullptr ? cv::As<Image>(highlightGraphic) : nullptr;
}

Animator* Selectable::get_ownAnimator()
{
    return GetComponent<Animator>();
}

void Selectable::RefreshStateFromEvent(EventSystems::UIEventData* data)
{
    // Pressed outranks Highlighted, which outranks Normal. This only stores the state;
    // ApplyCurrentState shows it. Disabled is never stored here.
    if (IsHeldDown())
        currentState = SelectableState::Pressed;
    else if (ShouldHighlight(data))
        currentState = SelectableState::Highlighted;
    else
        currentState = SelectableState::Normal;
}

bool Selectable::ShouldHighlight(EventSystems::UIEventData* data)
{
    if (!IsActive() || IsHeldDown())
        return false;
    // A selected control stays highlighted whatever the pointer does, as long as it is active and
    // not held down.
    bool highlight = selected;
    if (auto* pointer = cv::As<EventSystems::PointerData>(data))
    {
        GameObject* press = pointer->get_pressTarget();
        GameObject* self = get_gameObject();
        // For pointer events the press target matters. A press begun on this control keeps it
        // highlighted after the pointer slides off. A hovering pointer highlights it if nothing is
        // pressed or this object is the press target. So when a press on control A is dragged over
        // B, B stays unlit while A remains highlighted.
        highlight = highlight || (pointerPressed && !pointerOver && SameObject(press, self)) ||
                    (!pointerPressed && pointerOver && SameObject(press, self)) ||
                    (!pointerPressed && pointerOver && cv::Ref<GameObject>(press) == nullptr);
    }
    else
        highlight = highlight || pointerOver;
    return highlight;
}

void Selectable::EvaluateAndApply(EventSystems::UIEventData* data)
{
    // Callers set their flag before calling, so pointerOver, pointerPressed and selected stay
    // current even when this returns without touching currentState.
    if (!IsActive() || !CanInteract())
        return;
    RefreshStateFromEvent(data);
    ApplyCurrentState(false);
}

void Selectable::ApplyCurrentState(bool instant)
{
    // Disabled replaces a local copy only. currentState keeps the underlying state, which shows
    // again once interaction is permitted. An inactive control is not turned to Disabled here.
    SelectableState state = currentState;
    if (IsActive() && !CanInteract())
        state = SelectableState::Disabled;
    ApplyStateTransition(state, instant);
}

void Selectable::ApplyStateTransition(SelectableState state, bool instant)
{
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 1.0f);
    Sprite* sprite = nullptr;
    cv::Str trigger = CV_LIT(u"");
    // A record set to none names no triggers.
    TransitionTriggers* triggers = animationTriggers;
    // Without a triggers object the name stays empty, and FireTrigger ignores empty names. Tints
    // and sprites are unaffected.
    const bool named = triggers != nullptr;
    switch (state)
    {
    // Normal leaves sprite null, which clears a swap sprite set by an earlier state.
    case SelectableState::Normal:
        color = colors.normalColor;
        if (named)
            trigger = triggers->normalTrigger;
        break;
    case SelectableState::Highlighted:
        color = colors.highlightedColor;
        sprite = spriteState.highlightedSprite;
        if (named)
            trigger = triggers->highlightedTrigger;
        break;
    case SelectableState::Pressed:
        color = colors.pressedColor;
        sprite = spriteState.pressedSprite;
        if (named)
            trigger = triggers->pressedTrigger;
        break;
    case SelectableState::Disabled:
        color = colors.disabledColor;
        sprite = spriteState.disabledSprite;
        if (named)
            trigger = triggers->disabledTrigger;
        break;
    }
    // An object inactive in the hierarchy gets no visual change. OnEnable applies the state later,
    // at once.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (transition)
    {
    case TransitionKind::Tint:
        // The multiplier is applied to the state's colour here, not to the stored one: a 0.78 grey
        // with multiplier 1.5 is passed on as about 1.18.
        TintTo(Color::op_Multiply(color, colors.colorMultiplier), instant);
        break;
    case TransitionKind::SwapSprite:
        SwapToSprite(sprite);
        break;
    case TransitionKind::AnimatorTrigger:
        FireTrigger(trigger);
        break;
    case TransitionKind::NoTransition:
        break;
    }
}

void Selectable::TintTo(ColorRGBAf color, bool instant)
{
    if (cv::Ref<Graphic>(highlightGraphic) == nullptr)
        return;
    // An instant change passes duration 0, so a control being enabled or cleared does not fade
    // from its former colour.
    highlightGraphic->FadeToColor(color, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::SwapToSprite(Sprite* sprite)
{
    if (Image* image = get_targetImage(); cv::Ref<Image>(image) != nullptr)
        image->set_swapSprite(sprite);
}

void Selectable::FireTrigger(cv::Str name)
{
    if (transition != TransitionKind::AnimatorTrigger || cv::Str::IsNullOrEmpty(name))
        return;
    Animator* animator = get_ownAnimator();
    // Triggers are sent only to an enabled animator with bound playables; otherwise the request is
    // dropped and not kept for later.
    if (cv::Ref<Animator>(animator) == nullptr || !animator->get_isActiveAndEnabled() ||
        !animator->get_hasBoundPlayables())
        return;
    if (TransitionTriggers* triggers = animationTriggers; triggers != nullptr)
    {
        // An animator trigger stays set until a transition consumes it. Without these resets a
        // leftover Pressed could still fire after the control had gone back to Normal.
        animator->ResetTrigger(triggers->normalTrigger);
        animator->ResetTrigger(triggers->pressedTrigger);
        animator->ResetTrigger(triggers->highlightedTrigger);
        animator->ResetTrigger(triggers->disabledTrigger);
    }
    animator->SetTrigger(name);
}

void Selectable::ClearStateNow()
{
    const cv::Str normal = animationTriggers != nullptr ? animationTriggers->normalTrigger : cv::Str(CV_LIT(u""));
    // Clearing selected matters to OnEnable, which reads it to choose the starting state, so a
    // re-enabled control starts as Normal unless selected again in between.
    pointerOver = pointerPressed = selected = false;
    // Calls the effects directly instead of ApplyStateTransition, whose active-in-hierarchy test
    // would skip them when the object itself was deactivated.
    switch (transition)
    {
    case TransitionKind::Tint:
        // Plain white, neither normalColor nor scaled by the multiplier: the state tint is
        // removed, not replaced by another state's.
        TintTo(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), true);
        break;
    case TransitionKind::SwapSprite:
        SwapToSprite(nullptr);
        break;
    case TransitionKind::AnimatorTrigger:
        FireTrigger(normal);
        break;
    case TransitionKind::NoTransition:
        break;
    }
}

void Selectable::OnCanvasGroupChanged()
{
    // Walks from this object up through its parents. A group that is not interactable forbids and
    // ends the walk; one that ignores parent groups ends it with the answer so far. An
    // interactable group with ignoreParentGroups therefore shields the control from a forbidding
    // group higher up.
    bool allow = true;
    Transform* t = get_transform();
    while (cv::Ref<Transform>(t) != nullptr)
    {
        t->get_gameObject()->GetComponents<CanvasGroup>(canvasGroupScratch);
        bool lastLevel = false;
        // No break inside this loop: the other groups on the same object still count after one of
        // them has ended the climb.
        for (int32_t i = 0; i < canvasGroupScratch->get_Count(); ++i)
        {
            CanvasGroup* group = (*canvasGroupScratch)[i];
            if (!group->get_interactable())
            {
                allow = false;
                lastLevel = true;
            }
            if (group->get_ignoreParentGroups())
                lastLevel = true;
        }
        if (lastLevel)
            break;
        t = t->get_parent();
    }
    // The look is reapplied only when the answer changes, so group changes that do not matter here
    // start no fade.
    if (allow != groupsPermit)
    {
        groupsPermit = allow;
        ApplyCurrentState(false);
    }
}

// --- Navigation ---------------------------------------------------------------------------------

Selectable* Selectable::NeighbourLeft()
{
    // The fixed target is returned as it is, even null or inactive; MoveSelectionTo checks it
    // before use.
    if (navigation.navigationMode == NavigationMode::FixedTargets)
        return navigation.selectOnLeft;
    // Bit 1 of the mode allows the search to the left and right, bit 2 the search up and down. The
    // direction turns with the control: rotated 90 degrees about z, its left points down in the
    // world.
    if ((static_cast<int32_t>(navigation.navigationMode) & 1) != 0)
        return FindNeighbourInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3f(-1, 0, 0)));
    return nullptr;
}

Selectable* Selectable::NeighbourRight()
{
    if (navigation.navigationMode == NavigationMode::FixedTargets)
        return navigation.selectOnRight;
    if ((static_cast<int32_t>(navigation.navigationMode) & 1) != 0)
        return FindNeighbourInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3f(1, 0, 0)));
    return nullptr;
}

Selectable* Selectable::NeighbourUp()
{
    if (navigation.navigationMode == NavigationMode::FixedTargets)
        return navigation.selectOnUp;
    if ((static_cast<int32_t>(navigation.navigationMode) & 2) != 0)
        return FindNeighbourInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3f(0, 1, 0)));
    return nullptr;
}

Selectable* Selectable::NeighbourDown()
{
    if (navigation.navigationMode == NavigationMode::FixedTargets)
        return navigation.selectOnDown;
    if ((static_cast<int32_t>(navigation.navigationMode) & 2) != 0)
        return FindNeighbourInDirection(Quaternion::op_Multiply(get_transform()->get_rotation(), Vector3f(0, -1, 0)));
    return nullptr;
}

Vector3f Selectable::EdgePointTowards(RectTransform* rect, Vector2f direction)
{
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (direction.x != 0.0f || direction.y != 0.0f)
    {
        // Scaling the larger component to 1 or -1 puts the point on the rect's border. Direction
        // (0.6, 0.8) becomes (0.75, 1), which on a 100 by 40 rect is 37.5 right of and 20 above
        // the centre. A zero direction skips the division and yields the centre.
        const float larger = Mathf::Max(Mathf::Abs(direction.x), Mathf::Abs(direction.y));
        direction = Vector2f(direction.x / larger, direction.y / larger);
    }
    const Rectf r = rect->get_rect();
    return Vector3f(r.x + r.width * 0.5f + r.width * direction.x * 0.5f,
                    r.y + r.height * 0.5f + r.height * direction.y * 0.5f, 0.0f);
}

Selectable* Selectable::FindNeighbourInDirection(Vector3f direction)
{
    // Unit length makes the dot product below a distance along the direction.
    direction = Vector3::Normalize(direction);
    Transform* own = get_transform();
    // The border point is computed in the control's own space, so the direction is converted to it
    // first and the point then taken back to world space.
    const Vector3f local = own->InverseTransformDirection(direction);
    const Vector3f origin =
        own->TransformPoint(EdgePointTowards(cv::As<RectTransform>(own), Vector2f(local.x, local.y)));
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    cv::List<Selectable*>* all = get_activeSelectables();
    for (int32_t i = 0; i < all->get_Count(); ++i)
    {
        Selectable* candidate = (*all)[i];
        // Mode Off keeps a control from being found by others as well as from searching itself.
        if (candidate == this || cv::Ref<Selectable>(candidate) == nullptr || !candidate->CanInteract() ||
            candidate->navigation.navigationMode == NavigationMode::Off)
            continue;
        Transform* their = candidate->get_transform();
        Vector3f centre(0.0f, 0.0f, 0.0f);
        if (RectTransform* rect = cv::As<RectTransform>(their))
        {
            const Rectf r = rect->get_rect();
            // Distances run to the centre of the rect, which differs from the transform's origin
            // when the pivot is off centre. A transform that is no rect uses its origin.
            centre = Vector3f(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f);
        }
        const Vector3f offset = Vector3::op_Subtraction(their->TransformPoint(centre), origin);
        const float along = Vector3::Dot(direction, offset);
        // Drops candidates behind or exactly beside the start point. It also drops one at zero
        // offset, which would otherwise divide by zero below.
        if (along <= 0.0f)
            continue;
        // This equals the cosine of the angle divided by the distance, favouring near and well
        // aligned candidates. One 100 straight ahead scores 100 / 10000 = 0.01; one 50 ahead and
        // 50 aside scores 50 / 5000, also 0.01. On such a tie the one earlier in the list stays.
        const float score = along / Vector3::SqrMagnitude(offset);
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

void Selectable::MoveSelectionTo(EventSystems::AxisData* data, Selectable* target)
{
    // With no usable target the selection stays where it is.
    if (cv::Ref<Selectable>(target) != nullptr && target->IsActive())
        data->set_selection(target->get_gameObject());
}

// --- Events and lifecycle -----------------------------------------------------------------------

void Selectable::OnMove(EventSystems::AxisData* data)
{
    RequireData(data);
    switch (data->navDirection)
    {
    case EventSystems::NavDirection::Left:
        // The neighbour methods are virtual, so a derived control can answer null along its own
        // axis and keep those keys for its value, as Scrollbar does.
        MoveSelectionTo(data, NeighbourLeft());
        break;
    case EventSystems::NavDirection::Up:
        MoveSelectionTo(data, NeighbourUp());
        break;
    case EventSystems::NavDirection::Right:
        MoveSelectionTo(data, NeighbourRight());
        break;
    case EventSystems::NavDirection::Down:
        MoveSelectionTo(data, NeighbourDown());
        break;
    case EventSystems::NavDirection::None:
        break;
    }
}

void Selectable::OnPointerDown(EventSystems::PointerData* data)
{
    RequireData(data);
    if (data->buttonKind != EventSystems::PointerButton::Left)
        return;
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    // The selection comes before pointerPressed is set, and the evaluation at the end sees both. A
    // control with mode Off can still be pressed but does not take the selection.
    if (CanInteract() && navigation.navigationMode != NavigationMode::Off &&
        cv::Ref<EventSystems::EventSystem>(system) != nullptr)
        system->SelectObject(get_gameObject(), data);
    pointerPressed = true;
    EvaluateAndApply(data);
}

void Selectable::OnPointerUp(EventSystems::PointerData* data)
{
    RequireData(data);
    if (data->buttonKind != EventSystems::PointerButton::Left)
        return;
    pointerPressed = false;
    EvaluateAndApply(data);
}

void Selectable::OnPointerEnter(EventSystems::PointerData* data)
{
    pointerOver = true;
    EvaluateAndApply(data);
}

void Selectable::OnPointerExit(EventSystems::PointerData* data)
{
    pointerOver = false;
    EvaluateAndApply(data);
}

void Selectable::OnSelect(EventSystems::SystemEventData* data)
{
    selected = true;
    EvaluateAndApply(data);
}

void Selectable::OnDeselect(EventSystems::SystemEventData* data)
{
    selected = false;
    EvaluateAndApply(data);
}

void Selectable::TakeSelection()
{
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    // Skipped while the event system is already changing its selection, so a handler running
    // within that change does not start a nested one.
    if (cv::Ref<EventSystems::EventSystem>(system) != nullptr && !system->get_selecting())
        system->SelectObject(get_gameObject());
}

void Selectable::Awake()
{
    // A graphic assigned beforehand is kept; the object's own Graphic is only the fallback.
    if (cv::Ref<Graphic>(highlightGraphic) == nullptr)
        highlightGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIComponentBase::OnEnable();
    // Makes the control visible to the neighbour search. OnDisable removes it again, so the two
    // must stay paired or the list would hold duplicates or stale entries.
    get_activeSelectables()->Add(this);
    currentState = selected ? SelectableState::Highlighted : SelectableState::Normal;
    ApplyCurrentState(true);
}

void Selectable::OnDisable()
{
    get_activeSelectables()->Remove(this);
    // Runs after the removal from the list and before the base class's own disabling, leaving no
    // tint, sprite or flag behind for the next enable.
    ClearStateNow();
    UIComponentBase::OnDisable();
}
}  // namespace VexraEngine::UI
