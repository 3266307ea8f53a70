/*
 * Follows each finger from its press to its release and turns its steps into events for the object
 * it pressed. ProcessTouches feeds the engine's touches to ProcessTouch, which asks the hit test
 * for an object when the finger goes down, asks again before a click, and sends the events through
 * the delivery. Both are function pointers shared by all cameras, as are currentTouchID and
 * currentScheme. The finger table and pressedObjects run in parallel by slot, so adding or
 * forgetting a finger changes both. The default hit test ranks colliders by panel depth, widget
 * depth and distance.
 */
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButtonColor.h"
#include "Kits/NGUI/UIRect.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"
#include "Kits/NGUI/KitWidgets.h"
#include "ScriptingAPI/PhysicsClasses.h"

#include <algorithm>

namespace NGUI
{
namespace
{
VexraEngine::GameObject* RaycastHitTest(UICamera* camera, Vector2f screenPosition)
{
    return camera->Raycast(screenPosition);
}

// Press and release share the OnPress message and differ only in its boxed bool; delta travels
// with kDrag alone. An event outside the enum is dropped.
void SendKitMessage(VexraEngine::GameObject* target, int32_t event, Vector2f delta)
{
    if (target == nullptr || target->CvEqualsNull())
        return;
    switch (event)
    {
        case UICamera::kPress: target->SendMessage(CV_LIT(u"OnPress"), cv::BoxValue<bool>(true), 1); break;
        case UICamera::kRelease: target->SendMessage(CV_LIT(u"OnPress"), cv::BoxValue<bool>(false), 1); break;
        case UICamera::kClick: target->SendMessage(CV_LIT(u"OnClick"), nullptr, 1); break;
        case UICamera::kDragStart: target->SendMessage(CV_LIT(u"OnDragStart"), nullptr, 1); break;
        case UICamera::kDrag: target->SendMessage(CV_LIT(u"OnDrag"), cv::BoxValue<Vector2f>(delta), 1); break;
        case UICamera::kDragEnd: target->SendMessage(CV_LIT(u"OnDragEnd"), nullptr, 1); break;
        default: break;
    }
}

// Neither pointer is ever null, because the setters put the default back when given null; the
// calls below rely on that and make no check.
UICamera::HitTest s_HitTest = &RaycastHitTest;     // main thread only
UICamera::Delivery s_Delivery = &SendKitMessage;  // main thread only
}  // namespace

// Leaves currentTouchID as it stands and sends a zero move, so a kDrag sent this way carries no
// distance.
void UICamera::Deliver(VexraEngine::GameObject* target, int32_t event) { s_Delivery(target, event, Vector2f(0.0f, 0.0f)); }

int32_t UICamera::currentTouchID = UICamera::kNoTouch;
UICamera::ControlScheme UICamera::currentScheme = UICamera::ControlScheme::Touch;

void UICamera::SetHitTest(HitTest test) { s_HitTest = test != nullptr ? test : &RaycastHitTest; }
void UICamera::SetDelivery(Delivery delivery) { s_Delivery = delivery != nullptr ? delivery : &SendKitMessage; }

VexraEngine::GameObject* UICamera::Raycast(Vector2f screenPosition)
{
    if (CvEqualsNull())
        return nullptr;
    VexraEngine::Camera* camera = GetComponent<VexraEngine::Camera>();
    if (camera == nullptr || camera->CvEqualsNull())
        return nullptr;
    const Ray ray = camera->ScreenPointToRay(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // A layer must be in both masks: receiver bits 0110 and culling bits 0011 leave only layer 1.
    // The default receiver mask of -1 has every bit set, so the culling mask then decides alone.
    const int32_t mask = eventReceiverMask.m_Mask & camera->get_cullingMask();
    cv::Array<VexraEngine::RaycastHit>* hits =
        VexraEngine::Physics::RaycastAll(ray, camera->get_farClipPlane() - camera->get_nearClipPlane(), mask);
    // What draws on top takes the touch: the collider under the deepest panel; within one panel
    // the one whose widget draws last; the nearest of those. A collider under no panel ranks below
    // every panel's, one without a widget below every widget of its panel.
    VexraEngine::GameObject* best = nullptr;
    // These three ranks mean nothing while best is null, so the first usable collider is taken
    // whatever its depths are.
    int32_t bestDepth = 0;
    int32_t bestWidget = 0;
    float bestDistance = 0.0f;
    const int32_t count = hits != nullptr ? hits->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::RaycastHit& hit = (*hits)[i];
        VexraEngine::Collider* collider = hit.get_collider();
        if (collider == nullptr || collider->CvEqualsNull())
            continue;
        VexraEngine::GameObject* object = collider->get_gameObject();
        const int32_t depth = DrawDepthOf(object);
        const float distance = hit.get_distance();
        if (best != nullptr && depth < bestDepth)
            continue;
        const int32_t widget = WidgetDepthOf(object);
        // The depth is at least bestDepth here, so widget and distance decide only between equal
        // panel depths. Take hits of (panel 1, widget 9, distance 2), (5, 0, 8) and (5, 0, 6): the
        // second beats the first by panel, the third beats the second by distance.
        if (best == nullptr || depth > bestDepth || widget > bestWidget ||
            (widget == bestWidget && distance < bestDistance))
        {
            best = object;
            bestDepth = depth;
            bestWidget = widget;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t UICamera::DrawDepthOf(VexraEngine::GameObject* object)
{
    // The walk ends at the root; a hierarchy is no deeper than the transforms it holds.
    for (VexraEngine::Transform* at = object != nullptr ? object->get_transform() : nullptr;
         at != nullptr && !at->CvEqualsNull(); at = at->get_parent())
    {
        auto* panel = at->GetComponent<UIPanel>();
        // A disabled panel is passed over and the walk goes on to its parents.
        if (panel != nullptr && !panel->CvEqualsNull() && panel->get_enabled())
            return panel->get_depth();
    }
    return kNoPanelDepth;
}

int32_t UICamera::WidgetDepthOf(VexraEngine::GameObject* object)
{
    if (!IsAlive(object))
        return kNoWidgetDepth;
    // A disabled widget of its own does not count; the object is then ranked by the widgets below
    // it.
    if (UIWidget* own = object->GetComponent<UIWidget>(); IsAlive(own) && own->get_enabled())
        return own->get_depth();
    // The widgets below it that its panel draws (a nested panel draws its own): the first of them
    // drawn stands for the object.
    int32_t lowest = kNoWidgetDepth;
    VexraEngine::Transform* top = object->get_transform();
    auto* widgets = cv::New<cv::List<UIWidget*>>();
    object->GetComponentsInChildren<UIWidget>(false, widgets);
    for (int32_t i = 0; i < widgets->get_Count(); ++i)
    {
        UIWidget* widget = widgets->get_Item(i);
        if (!IsAlive(widget) || !widget->get_enabled())
            continue;
        bool nested = false;
        // The walk stops short of top, so a panel on the object itself is not nested. An enabled
        // panel on the widget or anywhere between the two is, and the widget is left out.
        for (VexraEngine::Transform* at = widget->get_transform(); IsAlive(at) && at != top && !nested;
             at = at->get_parent())
            nested = IsAlive(at->GetComponent<UIPanel>()) && at->GetComponent<UIPanel>()->get_enabled();
        // kNoWidgetDepth is the smallest int32, so a plain minimum would never leave it; the first
        // widget replaces it instead. Depths 7, 3 and 5 give 3.
        if (!nested)
            lowest = lowest == kNoWidgetDepth ? widget->get_depth() : std::min(lowest, widget->get_depth());
    }
    return lowest;
}

void UICamera::ProcessTouches()
{
    const int32_t count = VexraEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const VexraEngine::Touch touch = VexraEngine::Input::GetTouch(i);
        ProcessTouch(touch.get_fingerId(), touch.m_Phase, touch.get_position());
    }
}

VexraEngine::GameObject* UICamera::PressedBy(int32_t slot)
{
    auto* pressed = static_cast<VexraEngine::GameObject*>((*pressedObjects)[slot]);
    // Only an object that was alive when pressed can be dropped as destroyed. One that had no live
    // engine side at the press is kept, or its first lookup would already lose it.
    if (pressed != nullptr && m_Fingers[slot].pressedAlive && cv::Ref<VexraEngine::GameObject>(pressed).IsNull())
    {
        (*pressedObjects)[slot] = nullptr;
        return nullptr;
    }
    return pressed;
}

void UICamera::ProcessTouch(int32_t fingerId, int32_t phase, Vector2f screenPosition)
{
    if (pressedObjects == nullptr)
        pressedObjects = cv::Array<System::Object*>::New(kMaxFingers);
    Finger* const end = m_Fingers + m_FingerCount;
    Finger* found = std::find_if(m_Fingers, end, [fingerId](const Finger& f) { return f.id == fingerId; });
    // Equals m_FingerCount when the finger is not followed, so it is used only after found has
    // been checked against end.
    const int32_t slot = static_cast<int32_t>(found - m_Fingers);
    // Moves the last entry into the gap, so the used slots stay 0 to m_FingerCount - 1. With three
    // fingers, forgetting slot 0 puts slot 2 there; forgetting the last one copies it onto itself
    // and then clears it. A slot or Finger reference taken before the call may name another finger
    // afterwards.
    auto forget = [this](int32_t at) {
        --m_FingerCount;
        m_Fingers[at] = m_Fingers[m_FingerCount];
        (*pressedObjects)[at] = (*pressedObjects)[m_FingerCount];
        m_Fingers[m_FingerCount] = Finger{};
        (*pressedObjects)[m_FingerCount] = nullptr;
    };
    currentTouchID = fingerId;
    currentScheme = ControlScheme::Touch;
    if (phase == static_cast<int32_t>(VexraEngine::TouchPhase::Began))
    {
        // A finger that went down again without its release starts over.
        if (found != end)
            forget(slot);
        // With the table full the finger gets no entry, so its later moves and its release send
        // nothing.
        if (m_FingerCount < kMaxFingers)
        {
            VexraEngine::GameObject* target = s_HitTest(this, screenPosition);
            // Taken before the press goes out, since its receiver may destroy the object. A finger
            // that lands on nothing is stored too, with a null object, and takes up a slot until
            // its release.
            const bool alive = !cv::Ref<VexraEngine::GameObject>(target).IsNull();
            (*pressedObjects)[m_FingerCount] = target;
            m_Fingers[m_FingerCount++] = Finger{fingerId, screenPosition, screenPosition, false, alive};
            if (target != nullptr)
                s_Delivery(target, kPress, Vector2f(0.0f, 0.0f));
        }
    }
    else if (found != end && phase == static_cast<int32_t>(VexraEngine::TouchPhase::Moved))
    {
        Finger& finger = *found;
        // Measured from the previous move, not from the start: a finger going from x 0 to 30 and
        // then to 50 sends nothing at 30, then a drag start and a drag of 20.
        const Vector2f delta(screenPosition.x - finger.last.x, screenPosition.y - finger.last.y);
        finger.last = screenPosition;
        const float dx = screenPosition.x - finger.start.x;
        const float dy = screenPosition.y - finger.start.y;
        VexraEngine::GameObject* pressed = PressedBy(slot);
        // Squares are compared to save the root. A move of (24, 32) is exactly 40 long, 1600
        // against 1600, and does not start a drag yet.
        if (pressed != nullptr && !finger.dragStarted && dx * dx + dy * dy > kTouchDragThreshold * kTouchDragThreshold)
        {
            finger.dragStarted = true;
            s_Delivery(pressed, kDragStart, Vector2f(0.0f, 0.0f));
        }
        // The drag start's receiver may have destroyed the object.
        pressed = PressedBy(slot);
        if (pressed != nullptr && finger.dragStarted)
            s_Delivery(pressed, kDrag, delta);
    }
    else if (found != end && (phase == static_cast<int32_t>(VexraEngine::TouchPhase::Ended) ||
                                           phase == static_cast<int32_t>(VexraEngine::TouchPhase::Canceled)))
    {
        // Copied by value, because forget overwrites the entry that found points at.
        const Finger finger = *found;
        // Held in a local the collector sees (the stack) once the slot is forgotten.
        cv::Ref<VexraEngine::GameObject> pressed(PressedBy(slot));
        forget(slot);
        // Asked again before each event, since the receiver of the one before may have destroyed
        // the object.
        auto live = [&]() { return pressed.Get() != nullptr && !(finger.pressedAlive && pressed.IsNull()); };
        if (live())
        {
            if (finger.dragStarted)
                s_Delivery(pressed.Get(), kDragEnd, Vector2f(0.0f, 0.0f));
            if (live())
                s_Delivery(pressed.Get(), kRelease, Vector2f(0.0f, 0.0f));
            // The hit test runs after the release was delivered, so whatever its receiver moved or
            // hid counts for the click. An earlier drag does not rule the click out.
            if (live() && phase == static_cast<int32_t>(VexraEngine::TouchPhase::Ended) &&
                s_HitTest(this, screenPosition) == pressed.Get())
                s_Delivery(pressed.Get(), kClick, Vector2f(0.0f, 0.0f));
        }
    }
    // Receivers such as UIButton::OnClick read the id during delivery, so it is reset only after
    // the last event.
    currentTouchID = kNoTouch;
}

void RegisterClasses(cv::Image* image)
{
    cv::RegisterClass<UICamera>(image);
    RegisterCallbackClasses(image);
    cv::RegisterClass<UIRect>(image);
    cv::RegisterClass<UIWidget>(image);
    // The panel's lists name the widget and the draw call: registered after them.
    cv::RegisterClass<UIDrawCall>(image);
    cv::RegisterClass<UIPanel>(image);
    cv::RegisterClass<UIRoot>(image);
    cv::RegisterClass<UISpriteData>(image);
    cv::RegisterClass<UIAtlas>(image);
    cv::RegisterClass<UISprite>(image);
    // Registered ahead of UIButton, which names it as its base class.
    cv::RegisterClass<UIButtonColor>(image);
    cv::RegisterClass<UIButton>(image);
    cv::RegisterClass<UIEventTrigger>(image);
    cv::RegisterClass<UILabel>(image);
    RegisterWidgetClasses(image);
}
}  // namespace NGUI
