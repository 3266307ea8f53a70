// The input module base and the pointer module base: module membership, the input source, event
// data, navigation classification, hover, pointer reading, drag and the shared press handling.
#include <cmath>

#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexraEngine::EventSystems
{
namespace
{
// Turns raw mouse and touch input into pointer events. A pointer module reads input into
// PointerData kept per pointer number (ReadMouse, ReadTouch), which also casts for the object
// under the pointer; press, hover and drag steps then compare that object with the targets stored
// in the data and deliver events through EventDispatch. The stored press, drag and hover targets
// carry a gesture from one frame to the next, so reading must come before handling. Event data,
// the hit list and the mouse frame are created once and reused.
bool IsNone(VexraEngine::Object* object)
{
    return cv::Ref<VexraEngine::Object>(object) == nullptr;
}

// Two nulls compare equal, which matters to callers: DeselectOnPress leaves an empty selection
// alone, and PressSteps treats two presses on nothing as the same target.
bool Same(GameObject* a, GameObject* b)
{
    return cv::Ref<GameObject>(a) == cv::Ref<GameObject>(b);
}

constexpr int32_t kCursorLocked = 1;

bool CursorLocked()
{
    return static_cast<int32_t>(Cursor::get_lockState()) == kCursorLocked;
}
}  // namespace

// --- Input module base ---------------------------------------------------------------------------------

EventSystem* InputModuleBase::get_hostSystem() const
{
    return static_cast<EventSystem*>(m_HostSystem);
}

// The module must sit on the same object as its event system; without one this raises
// NullReferenceException. The host is stored before RefreshModules so that later calls can reach
// it.
void InputModuleBase::OnEnable()
{
    EventSystem* host = GetComponent<EventSystem>();
    m_HostSystem = host;
    if (host == nullptr)
        cv::ThrowNullReference();
    host->RefreshModules();
}

void InputModuleBase::OnDisable()
{
    if (m_HostSystem == nullptr)
        cv::ThrowNullReference();
    get_hostSystem()->RefreshModules();
}

// Looks in a fixed order: the override, the cached default, a matching component on the object,
// and last a newly added component. The result is cached until that component is gone.
InputSource* InputModuleBase::get_inputSource()
{
    if (inputOverride != nullptr)
        return inputOverride;
    if (IsNone(defaultInput))
    {
        // A destroyed component counts as none but its pointer is not null; without this reset the
        // plain null test below would keep it and add no replacement.
        defaultInput = nullptr;
        cv::List<InputSource*>* sources = UI::ListRecycler<InputSource*>::Obtain();
        get_gameObject()->GetComponents<InputSource>(sources);
        for (int32_t i = 0; i < sources->get_Count(); ++i)
        {
            InputSource* source = (*sources)[i];
            // Only the exact class is accepted. A derived input source on the object is passed
            // over and has to be set through inputOverride.
            if (!IsNone(source) && source->GetClass() == InputSource::StaticClass())
            {
                defaultInput = source;
                break;
            }
        }
        UI::ListRecycler<InputSource*>::Recycle(sources);
        if (defaultInput == nullptr)
            defaultInput = get_gameObject()->AddComponent<InputSource>();
    }
    return defaultInput;
}

// One list shared by the touch and mouse readers; each copies its first hit out and clears the
// list before returning.
cv::List<RaycastResult>* InputModuleBase::ResultCache()
{
    if (resultCache == nullptr)
        resultCache = cv::New<cv::List<RaycastResult>>();
    return resultCache;
}

// Returns the same object on every call with fresh values, so a receiver that keeps it will see
// the next move's values.
AxisData* InputModuleBase::MakeAxisData(float x, float y, float deadZone)
{
    if (axisData == nullptr)
        axisData = AxisData::Create(get_hostSystem());
    axisData->ClearConsumed();
    axisData->axisValue = Vector2f(x, y);
    axisData->navDirection = ClassifyMove(x, y, deadZone);
    return axisData;
}

SystemEventData* InputModuleBase::MakeSystemData()
{
    if (systemData == nullptr)
        systemData = SystemEventData::Create(get_hostSystem());
    systemData->ClearConsumed();
    return systemData;
}

cv::Str InputModuleBase::Describe()
{
    char buffer[256];
    cv::GetFullName(GetClass(), buffer, sizeof(buffer));
    return cv::Format(CV_LIT(u"module: {0}"), cv::Str(buffer));
}

// Skips hits whose object is gone. As CastAll has sorted the list, the first one left is the
// frontmost; with none left a default result is returned.
RaycastResult InputModuleBase::FirstHit(cv::List<RaycastResult>* results)
{
    for (int32_t i = 0; i < results->get_Count(); ++i)
        if (!IsNone((*results)[i].m_GameObject))
            return (*results)[i];
    return RaycastResult();
}

NavDirection InputModuleBase::ClassifyMove(float x, float y, float deadZone)
{
    if (x * x + y * y < deadZone * deadZone)
        return NavDirection::None;
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? NavDirection::Right : NavDirection::Left;
    return y > 0.0f ? NavDirection::Up : NavDirection::Down;
}

// Compares each transform above a, starting with a itself, with b's whole chain. If b lies below a
// the answer is a; objects in separate hierarchies give null.
GameObject* InputModuleBase::SharedAncestor(GameObject* a, GameObject* b)
{
    if (IsNone(a) || IsNone(b))
        return nullptr;
    for (Transform* t1 = a->get_transform(); !IsNone(t1); t1 = t1->get_parent())
        for (Transform* t2 = b->get_transform(); !IsNone(t2); t2 = t2->get_parent())
            if (t1 == t2)
                return t1->get_gameObject();
    return nullptr;
}

// Sends Exit and Enter only to the objects that differ between the old and new parent chains, and
// records the entered ones in hoverChain. Moving from C to D, both children of B, finds B as the
// shared ancestor: C gets Exit, D gets Enter, and B and its parents get nothing.
void InputModuleBase::UpdateHover(PointerData* data, GameObject* newTarget)
{
    // With no old target to walk up from, or no new one to meet, the recorded chain is the only
    // account of who was entered, so everything in it gets Exit.
    if (IsNone(newTarget) || IsNone(data->hoverTarget))
    {
        for (int32_t i = 0; i < data->hoverChain->get_Count(); ++i)
            EventDispatch::Deliver<IPointerExitReceiver>((*data->hoverChain)[i], data,
                                                         EventDispatch::get_PointerExitFunctor());
        data->hoverChain->Clear();
        if (IsNone(newTarget))
        {
            data->hoverTarget = nullptr;
            return;
        }
    }
    if (Same(data->hoverTarget, newTarget) && !IsNone(newTarget))
        return;
    GameObject* root = SharedAncestor(data->hoverTarget, newTarget);
    if (!IsNone(data->hoverTarget))
    {
        for (Transform* t = data->hoverTarget->get_transform(); !IsNone(t); t = t->get_parent())
        {
            // The shared ancestor and everything above it stay hovered, so the walk ends before
            // reaching them.
            if (!IsNone(root) && root->get_transform() == t)
                break;
            GameObject* object = t->get_gameObject();
            EventDispatch::Deliver<IPointerExitReceiver>(object, data, EventDispatch::get_PointerExitFunctor());
            data->hoverChain->Remove(object);
        }
    }
    data->hoverTarget = newTarget;
    if (!IsNone(newTarget))
    {
        // With no shared ancestor root is null and the walk runs to the top of the hierarchy;
        // moving from a child to its parent ends it at once, so the parent gets no second Enter.
        for (Transform* t = newTarget->get_transform(); !IsNone(t) && !Same(t->get_gameObject(), root);
             t = t->get_parent())
        {
            GameObject* object = t->get_gameObject();
            EventDispatch::Deliver<IPointerEnterReceiver>(object, data, EventDispatch::get_PointerEnterFunctor());
            data->hoverChain->Add(object);
        }
    }
}

// --- Mouse frame -------------------------------------------------------------------------------------

MouseFrame* MouseFrame::Create()
{
    MouseFrame* frame = cv::New<MouseFrame>();
    frame->entries = cv::New<cv::List<MouseButtonEntry*>>();
    return frame;
}

// Adds an entry on the first request for a button, so the result is never null and there is one
// entry per button.
MouseButtonEntry* MouseFrame::EntryFor(PointerButton button)
{
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i]->button == button)
            return (*entries)[i];
    MouseButtonEntry* entry = cv::New<MouseButtonEntry>();
    entry->button = button;
    entry->frameData = cv::New<MouseButtonFrameData>();
    entries->Add(entry);
    return entry;
}

void MouseFrame::SetEntry(PointerButton button, ButtonFrameState state, PointerData* pointer)
{
    MouseButtonEntry* entry = EntryFor(button);
    entry->frameData->state = state;
    entry->frameData->pointer = pointer;
}

bool MouseFrame::AnyDownThisFrame()
{
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i]->frameData->DownThisFrame())
            return true;
    return false;
}

bool MouseFrame::AnyUpThisFrame()
{
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i]->frameData->UpThisFrame())
            return true;
    return false;
}

// --- Pointer module base -------------------------------------------------------------------------------

cv::Dictionary<int32_t, PointerData*>* PointerInputModuleBase::Pointers()
{
    if (pointers == nullptr)
        pointers = cv::New<cv::Dictionary<int32_t, PointerData*>>();
    return pointers;
}

MouseFrame* PointerInputModuleBase::Frame()
{
    if (mouseFrame == nullptr)
        mouseFrame = MouseFrame::Create();
    return mouseFrame;
}

// Returns true only when a new entry was made. A found pointer also gives false, so callers that
// pass create as false must test data, not the result.
bool PointerInputModuleBase::FetchPointer(int32_t number, PointerData*& data, bool create)
{
    if (Pointers()->TryGetValue(number, data))
        return false;
    if (!create)
    {
        data = nullptr;
        return false;
    }
    data = PointerData::Create(get_hostSystem());
    data->pointerNumber = number;
    Pointers()->Add(number, data);
    return true;
}

PointerData* PointerInputModuleBase::LastPointer(int32_t number)
{
    PointerData* data = nullptr;
    FetchPointer(number, data, false);
    return data;
}

// Removing the entry makes the next touch with this finger number start from new data, which
// ReadTouch then reports as a press.
void PointerInputModuleBase::DropPointer(PointerData* data)
{
    Pointers()->Remove(data->pointerNumber);
}

PointerData* PointerInputModuleBase::ReadTouch(const Touch& touch, bool& pressed, bool& released)
{
    if (m_HostSystem == nullptr)
        cv::ThrowNullReference();
    PointerData* data = nullptr;
    const bool created = FetchPointer(touch.get_fingerId(), data, true);
    data->ClearConsumed();
    const int32_t phase = static_cast<int32_t>(touch.get_phase());
    // A finger without an entry counts as pressed whatever its phase, so a touch first seen
    // part-way still gets its press steps.
    pressed = created || phase == 0;
    released = phase == 3 || phase == 4;
    const Vector2f position = touch.get_position();
    // Seeds a new pointer's position so that it does not start from the default value.
    if (created)
        data->pointerPosition = position;
    // The delta must be taken before the stored position is overwritten in the next step; a press
    // starts with no movement.
    data->moveDelta = pressed ? Vector2f(0.0f, 0.0f) : position - data->pointerPosition;
    data->pointerPosition = position;
    data->buttonKind = PointerButton::Left;
    cv::List<RaycastResult>* cache = ResultCache();
    get_hostSystem()->CastAll(data, cache);
    data->pointerCurrentRaycast = FirstHit(cache);
    cache->Clear();
    return data;
}

MouseFrame* PointerInputModuleBase::ReadMouse(int32_t)
{
    if (m_HostSystem == nullptr)
        cv::ThrowNullReference();
    InputSource* input = get_inputSource();
    PointerData* left = nullptr;
    const bool created = FetchPointer(kMouseLeft, left, true);
    left->ClearConsumed();
    // Makes the first frame's delta zero instead of a jump from the default position.
    if (created)
        left->pointerPosition = input->get_mousePosition();
    const Vector2f position = input->get_mousePosition();
    if (CursorLocked())
    {
        // A locked cursor has no useful position, so it is placed off the screen with no movement.
        // HandleMove and HandleDrag test the lock as well.
        left->pointerPosition = Vector2f(-1.0f, -1.0f);
        left->moveDelta = Vector2f(0.0f, 0.0f);
    }
    else
    {
        left->moveDelta = position - left->pointerPosition;
        left->pointerPosition = position;
    }
    left->scrollAmount = input->get_mouseScrollDelta();
    left->buttonKind = PointerButton::Left;
    cv::List<RaycastResult>* cache = ResultCache();
    get_hostSystem()->CastAll(left, cache);
    left->pointerCurrentRaycast = FirstHit(cache);
    cache->Clear();
    PointerData* right = nullptr;
    FetchPointer(kMouseRight, right, true);
    // Right and middle reuse the left pointer's position and hit, so only one cast is made per
    // frame. Their button kind is set afterwards, as the copy leaves it alone.
    CopyPointerState(left, right);
    right->buttonKind = PointerButton::Right;
    PointerData* middle = nullptr;
    FetchPointer(kMouseMiddle, middle, true);
    CopyPointerState(left, middle);
    middle->buttonKind = PointerButton::Middle;
    MouseFrame* frame = Frame();
    frame->SetEntry(PointerButton::Left, MouseButtonChange(0), left);
    frame->SetEntry(PointerButton::Right, MouseButtonChange(1), right);
    frame->SetEntry(PointerButton::Middle, MouseButtonChange(2), middle);
    return frame;
}

// Copies only what describes the mouse itself. Press target, drag and click state stay separate,
// so each button can run its own gesture.
void PointerInputModuleBase::CopyPointerState(PointerData* from, PointerData* to)
{
    to->pointerPosition = from->pointerPosition;
    to->moveDelta = from->moveDelta;
    to->scrollAmount = from->scrollAmount;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->hoverTarget = from->hoverTarget;
}

ButtonFrameState PointerInputModuleBase::MouseButtonChange(int32_t buttonIndex)
{
    InputSource* input = get_inputSource();
    const bool down = input->GetMouseButtonDown(buttonIndex);
    const bool up = input->GetMouseButtonUp(buttonIndex);
    // Both can be true when a button goes down and up within one frame; testing this first keeps
    // either half from being lost.
    if (down && up)
        return ButtonFrameState::DownAndUp;
    if (down)
        return ButtonFrameState::Down;
    if (up)
        return ButtonFrameState::Up;
    return ButtonFrameState::Unchanged;
}

// Compares squared distances, and reaching the threshold is enough: with 5, a travel of (3, 4)
// gives 25 >= 25 and starts the drag, while (3, 3) gives 18 and does not.
bool PointerInputModuleBase::PastDragThreshold(Vector2f pressOrigin, Vector2f position, float threshold,
                                               bool applyThreshold)
{
    if (!applyThreshold)
        return true;
    const Vector2f travel = pressOrigin - position;
    return travel.x * travel.x + travel.y * travel.y >= threshold * threshold;
}

void PointerInputModuleBase::HandleMove(PointerData* data)
{
    UpdateHover(data, CursorLocked() ? nullptr : data->pointerCurrentRaycast.m_GameObject);
}

// Sends BeginDrag once the pointer has travelled far enough, then Drag in that same frame and in
// each later one with movement. A pointer that rests sends nothing.
void PointerInputModuleBase::HandleDrag(PointerData* data)
{
    if (!data->HasMoved() || CursorLocked() || IsNone(data->dragTarget))
        return;
    if (!data->dragActive)
    {
        if (!PastDragThreshold(data->pressOrigin, data->pointerPosition,
                               static_cast<float>(get_hostSystem()->get_dragThresholdPixels()), data->applyDragThreshold))
            return;
        EventDispatch::Deliver<IBeginDragReceiver>(data->dragTarget, data, EventDispatch::get_BeginDragFunctor());
        // Set after the delivery, so BeginDrag receivers still see dragActive as false.
        data->dragActive = true;
    }
    // Dragging an object other than the pressed one ends the press: it gets PointerUp now, and
    // clearing clickEligible keeps the release from clicking. If both are the same object the
    // click stays possible.
    if (!Same(data->get_pressTarget(), data->dragTarget))
    {
        EventDispatch::Deliver<IPointerUpReceiver>(data->get_pressTarget(), data, EventDispatch::get_PointerUpFunctor());
        data->clickEligible = false;
        data->set_pressTarget(nullptr);
        data->rawPressTarget = nullptr;
    }
    EventDispatch::Deliver<IDragReceiver>(data->dragTarget, data, EventDispatch::get_DragFunctor());
}

// Looks the pointer up without creating it, so asking about an unknown number gives false and
// leaves no entry behind.
bool PointerInputModuleBase::IsPointerOverObject(int32_t pointerNumber)
{
    PointerData* data = LastPointer(pointerNumber);
    return data != nullptr && !IsNone(data->hoverTarget);
}

void PointerInputModuleBase::ClearAllPointers()
{
    SystemEventData* data = MakeSystemData();
    // Hover must be undone before the entries are cleared, since the chains of objects owed an
    // Exit live in them.
    Pointers()->ForEach([this](int32_t, PointerData* pointer) { UpdateHover(pointer, nullptr); });
    Pointers()->Clear();
    get_hostSystem()->SelectObject(nullptr, data);
}

// Keeps the selection if the nearest Select receiver at or above the pressed object is the
// selected one; otherwise clears it. It never selects the new object, which is left to the
// receivers.
void PointerInputModuleBase::DeselectOnPress(GameObject* over, SystemEventData* data)
{
    GameObject* selectable = EventDispatch::FindReceiver<ISelectReceiver>(over);
    if (!Same(selectable, get_hostSystem()->get_selectedObject()))
        get_hostSystem()->SelectObject(nullptr, data);
}

cv::Str PointerInputModuleBase::Describe()
{
    cv::Str text = InputModuleBase::Describe();
    Pointers()->ForEach([&text](int32_t number, PointerData* pointer) {
        if (pointer != nullptr)
            text = cv::Concat({text, cv::Format(CV_LIT(u"\npointer {0}:\n"), number), pointer->Describe()});
    });
    return text;
}

bool PointerInputModuleBase::IgnoresInputWithoutFocus()
{
    if (!get_hostSystem()->get_focusLost())
        return false;
    const int32_t family = SystemInfo::get_operatingSystemFamily();
    return family == 1 || family == 2 || family == 3;
}

// Records where the press began, updates selection and hover, sends PointerDown, then works out
// the click streak and the drag target. The press state is reset first because receivers called
// from here may read it.
void PointerInputModuleBase::PressSteps(PointerData* data, GameObject* over, bool withHover)
{
    data->clickEligible = true;
    data->moveDelta = Vector2f(0.0f, 0.0f);
    data->dragActive = false;
    data->applyDragThreshold = true;
    data->pressOrigin = data->pointerPosition;
    data->pointerPressRaycast = data->pointerCurrentRaycast;
    DeselectOnPress(over, data);
    if (withHover && !Same(data->hoverTarget, over))
    {
        UpdateHover(data, over);
        data->hoverTarget = over;
    }
    GameObject* pressed =
        EventDispatch::DeliverUpward<IPointerDownReceiver>(over, data, EventDispatch::get_PointerDownFunctor());
    // If nothing took PointerDown, the object that would take the click becomes the press target,
    // so one that handles only clicks still works.
    if (IsNone(pressed))
        pressed = EventDispatch::FindReceiver<IPointerClickReceiver>(over);
    const float now = Time::get_unscaledTime();
    if (Same(pressed, data->previousPressTarget))
    {
        // Presses on the same target less than 0.3 seconds apart raise the streak: at 1.0 and 1.2
        // it reaches 2, and another at 1.6 comes 0.4 later and starts again at 1. Unscaled time
        // keeps this independent of the time scale.
        data->clickStreak = now - data->lastClickTime < 0.3f ? data->clickStreak + 1 : 1;
        data->lastClickTime = now;
    }
    else
        data->clickStreak = 1;
    data->set_pressTarget(pressed);
    data->rawPressTarget = over;
    data->lastClickTime = now;
    // Chosen at the press and kept for the whole gesture, so the drag stays with this object when
    // the pointer leaves it.
    data->dragTarget = EventDispatch::FindReceiver<IDragReceiver>(over);
    if (!IsNone(data->dragTarget))
        EventDispatch::Deliver<IInitializePotentialDragReceiver>(data->dragTarget, data,
                                                                 EventDispatch::get_InitializePotentialDragFunctor());
}

// Ends a gesture in a fixed order: PointerUp, then Click or Drop, then EndDrag. Press fields are
// cleared before EndDrag, but the drag fields last until after it, so its receivers can still read
// them.
void PointerInputModuleBase::ReleaseSteps(PointerData* data, GameObject* over)
{
    EventDispatch::Deliver<IPointerUpReceiver>(data->get_pressTarget(), data, EventDispatch::get_PointerUpFunctor());
    GameObject* clickTarget = EventDispatch::FindReceiver<IPointerClickReceiver>(over);
    // A click needs the release to resolve to the object that was pressed. It excludes a drop:
    // Drop is tried only when no click applies and a drag is running.
    if (Same(data->get_pressTarget(), clickTarget) && data->clickEligible)
        EventDispatch::Deliver<IPointerClickReceiver>(data->get_pressTarget(), data,
                                                      EventDispatch::get_PointerClickFunctor());
    else if (!IsNone(data->dragTarget) && data->dragActive)
        EventDispatch::DeliverUpward<IDropReceiver>(over, data, EventDispatch::get_DropFunctor());
    data->clickEligible = false;
    data->set_pressTarget(nullptr);
    data->rawPressTarget = nullptr;
    if (!IsNone(data->dragTarget) && data->dragActive)
        EventDispatch::Deliver<IEndDragReceiver>(data->dragTarget, data, EventDispatch::get_EndDragFunctor());
    data->dragActive = false;
    data->dragTarget = nullptr;
}

void PointerInputModuleBase::HandleTouchPress(PointerData* data, bool pressed, bool released)
{
    GameObject* over = data->pointerCurrentRaycast.m_GameObject;
    if (pressed)
        PressSteps(data, over, true);
    // Not an else: a touch that begins and ends in one frame runs the press steps and then the
    // release steps.
    if (released)
    {
        ReleaseSteps(data, over);
        EventDispatch::DeliverUpward<IPointerExitReceiver>(data->hoverTarget, data,
                                                           EventDispatch::get_PointerExitFunctor());
        data->hoverTarget = nullptr;
    }
}

bool PointerInputModuleBase::ProcessTouches()
{
    InputSource* input = get_inputSource();
    for (int32_t i = 0; i < input->get_touchCount(); ++i)
    {
        const Touch touch = input->GetTouch(i);
        if (touch.get_type() == 1)
            continue;
        bool pressed = false;
        bool released = false;
        PointerData* data = ReadTouch(touch, pressed, released);
        HandleTouchPress(data, pressed, released);
        // A released touch skips hover and drag, as its targets were just cleared, and its entry
        // is dropped instead.
        if (!released)
        {
            HandleMove(data);
            HandleDrag(data);
        }
        else
            DropPointer(data);
    }
    // Counts skipped touches too, so the result tells whether touches exist, not whether one was
    // handled.
    return input->get_touchCount() > 0;
}
}  // namespace VexraEngine::EventSystems
