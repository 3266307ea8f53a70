// The standalone and touch input modules.
#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexraEngine::EventSystems
{
namespace
{
// Turns polled mouse, touch, button and axis state into events for the scene's objects. Tick
// shifts and samples the mouse position, and WantsActivation compares the last two samples, so it
// notices movement only after Tick has run. Process does the frame's work: the standalone module
// first serves the selected object, then handles touches or, failing those, the mouse. The touch
// module handles touches, or lets the left mouse button play a finger where touch is not
// supported. Both leave pressing, moving and dragging to pointer steps that they share.
bool IsNoObject(GameObject* object)
{
    return cv::Ref<GameObject>(object) == nullptr;
}

float SquaredLength(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}
}  // namespace

// --- Standalone ------------------------------------------------------------------------------------

void StandaloneInputModule::Tick()
{
    // While input is ignored both samples stay frozen, so the first Tick afterwards counts the
    // distance covered in the meantime as movement.
    if (IgnoresInputWithoutFocus())
        return;
    // The shift must come before the new sample; the other way round both would be equal and
    // movement would never show.
    previousMousePosition = currentMousePosition;
    currentMousePosition = get_inputSource()->get_mousePosition();
}

bool StandaloneInputModule::IsSupported()
{
    InputSource* input = get_inputSource();
    return forceModuleActive || input->get_mousePresent() || input->get_touchSupported();
}

bool StandaloneInputModule::WantsActivation()
{
    if (!PointerInputModuleBase::WantsActivation())
        return false;
    InputSource* input = get_inputSource();
    // The tests are joined with |=, which does not short-circuit, so the later inputs are polled
    // even when an earlier one has already decided.
    bool wants = forceModuleActive;
    wants |= input->GetButtonDown(submitButtonName);
    wants |= input->GetButtonDown(cancelButtonName);
    wants |= !Mathf::Approximately(input->GetAxisRaw(horizontalAxisName), 0.0f);
    wants |= !Mathf::Approximately(input->GetAxisRaw(verticalAxisName), 0.0f);
    const Vector2f moved = currentMousePosition - previousMousePosition;
    wants |= SquaredLength(moved) > 0.0f;
    wants |= input->GetMouseButtonDown(0);
    wants |= input->get_touchCount() > 0;
    return wants;
}

void StandaloneInputModule::Activate()
{
    if (IgnoresInputWithoutFocus())
        return;
    InputSource* input = get_inputSource();
    // Both samples start at the same position, so movement from before the activation is not
    // counted.
    currentMousePosition = input->get_mousePosition();
    previousMousePosition = input->get_mousePosition();
    GameObject* toSelect = get_hostSystem()->get_selectedObject();
    // A live selection is kept and selected again; the initial selection steps in when there is
    // none or it was destroyed.
    if (IsNoObject(toSelect))
        toSelect = get_hostSystem()->get_initialSelection();
    get_hostSystem()->SelectObject(toSelect, MakeSystemData());
}

void StandaloneInputModule::Process()
{
    if (IgnoresInputWithoutFocus())
        return;
    // Each step runs only if the one before left its event unconsumed: a consumed update
    // suppresses move and submit, and a consumed move suppresses submit.
    bool used = SendUpdateToSelection();
    if (get_hostSystem()->get_navigationEnabled())
    {
        if (!used)
            used = SendMoveToSelection();
        if (!used)
            SendSubmitToSelection();
    }
    // Touches are processed first in any case; the mouse gets its turn only when that call returns
    // false and a mouse is present.
    if (!ProcessTouches() && get_inputSource()->get_mousePresent())
        ProcessMouse(0);
}

bool StandaloneInputModule::SendUpdateToSelection()
{
    GameObject* selected = get_hostSystem()->get_selectedObject();
    if (IsNoObject(selected))
        return false;
    SystemEventData* data = MakeSystemData();
    EventDispatch::Deliver<IUpdateSelectedReceiver>(selected, data, EventDispatch::get_UpdateSelectedFunctor());
    return data->IsConsumed();
}

Vector2f StandaloneInputModule::RawMoveInput()
{
    InputSource* input = get_inputSource();
    Vector2f move(input->GetAxisRaw(horizontalAxisName), input->GetAxisRaw(verticalAxisName));
    // In the frame of the press the axis may still be ramping up, so a partial value is snapped to
    // full strength: 0.3 becomes 1 and -0.2 becomes -1, while 0 stays 0.
    if (input->GetButtonDown(horizontalAxisName))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (input->GetButtonDown(verticalAxisName))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveToSelection()
{
    const float now = Time::get_unscaledTime();
    const Vector2f move = RawMoveInput();
    if (Mathf::Approximately(move.x, 0.0f) && Mathf::Approximately(move.y, 0.0f))
    {
        // Letting go ends the repeat series, so the next move is timed as a first one.
        moveRepeatCount = 0;
        return false;
    }
    InputSource* input = get_inputSource();
    bool allow = input->GetButtonDown(horizontalAxisName) || input->GetButtonDown(verticalAxisName);
    // A positive dot product means less than 90 degrees between this input and the last one sent.
    // (1, 0) after (0.5, 0.5) gives 0.5 and is similar; (0, 1) after (1, 0) gives 0 and is not.
    const bool similar = move.x * lastMoveInput.x + move.y * lastMoveInput.y > 0.0f;
    if (!allow)
    {
        // A held direction waits firstRepeatDelay after its first move and 1 / movesPerSecond
        // after later ones, so 10 moves per second means 0.1 seconds. A fresh button press skips
        // both waits.
        if (similar && moveRepeatCount == 1)
            allow = now > lastMoveTime + firstRepeatDelay;
        else
            allow = now > lastMoveTime + 1.0f / movesPerSecond;
    }
    if (!allow)
        return false;
    AxisData* data = MakeAxisData(move.x, move.y, 0.6f);
    if (data->navDirection != NavDirection::None)
    {
        EventDispatch::Deliver<IMoveReceiver>(get_hostSystem()->get_selectedObject(), data, EventDispatch::get_MoveFunctor());
        // A new direction restarts the series: a count of 3 goes to 0 and then to 1, which selects
        // the longer first delay for the next repeat.
        if (!similar)
            moveRepeatCount = 0;
        ++moveRepeatCount;
        lastMoveTime = now;
        lastMoveInput = move;
    }
    else
        moveRepeatCount = 0;
    return data->IsConsumed();
}

bool StandaloneInputModule::SendSubmitToSelection()
{
    if (IsNoObject(get_hostSystem()->get_selectedObject()))
        return false;
    SystemEventData* data = MakeSystemData();
    InputSource* input = get_inputSource();
    // Submit and cancel can both go out in one frame. They share one event, so consuming either
    // counts, and the selection is read again for each because the submit receiver may have
    // changed it.
    if (input->GetButtonDown(submitButtonName))
        EventDispatch::Deliver<ISubmitReceiver>(get_hostSystem()->get_selectedObject(), data,
                                                EventDispatch::get_SubmitFunctor());
    if (input->GetButtonDown(cancelButtonName))
        EventDispatch::Deliver<ICancelReceiver>(get_hostSystem()->get_selectedObject(), data,
                                                EventDispatch::get_CancelFunctor());
    return data->IsConsumed();
}

void StandaloneInputModule::HandleMousePress(MouseButtonFrameData* frameData)
{
    PointerData* pointer = frameData->pointer;
    GameObject* over = pointer->pointerCurrentRaycast.m_GameObject;
    // Press and release are tested separately, in this order, so a frame that reports both runs
    // both.
    if (frameData->DownThisFrame())
        PressSteps(pointer, over, false);
    if (frameData->UpThisFrame())
    {
        ReleaseSteps(pointer, over);
        // The press or release may have changed what lies under the pointer. Hover is cleared
        // first and then given to the object recorded at the start of this method.
        if (cv::Ref<GameObject>(over) != cv::Ref<GameObject>(pointer->hoverTarget))
        {
            UpdateHover(pointer, nullptr);
            UpdateHover(pointer, over);
        }
    }
}

void StandaloneInputModule::ProcessMouse(int32_t id)
{
    MouseFrame* frame = ReadMouse(id);
    MouseButtonFrameData* left = frame->EntryFor(PointerButton::Left)->frameData;
    m_FocusedObject = left->pointer->pointerCurrentRaycast.m_GameObject;
    HandleMousePress(left);
    // Only the left pointer drives movement; the right and middle buttons get press and drag
    // handling alone.
    HandleMove(left->pointer);
    HandleDrag(left->pointer);
    for (PointerButton button : {PointerButton::Right, PointerButton::Middle})
    {
        MouseButtonFrameData* entry = frame->EntryFor(button)->frameData;
        HandleMousePress(entry);
        HandleDrag(entry->pointer);
    }
    if (!Mathf::Approximately(SquaredLength(left->pointer->scrollAmount), 0.0f))
    {
        GameObject* target =
            EventDispatch::FindReceiver<IScrollReceiver>(left->pointer->pointerCurrentRaycast.m_GameObject);
        EventDispatch::DeliverUpward<IScrollReceiver>(target, left->pointer, EventDispatch::get_ScrollFunctor());
    }
}

// --- Touch module ------------------------------------------------------------------------------------

void TouchInputModule::Tick()
{
    previousMousePosition = currentMousePosition;
    currentMousePosition = get_inputSource()->get_mousePosition();
}

bool TouchInputModule::IsSupported()
{
    return forceModuleActive || get_inputSource()->get_touchSupported();
}

bool TouchInputModule::UsesMouseFallback()
{
    return !get_inputSource()->get_touchSupported();
}

bool TouchInputModule::WantsActivation()
{
    if (!PointerInputModuleBase::WantsActivation())
        return false;
    if (forceModuleActive)
        return true;
    InputSource* input = get_inputSource();
    if (UsesMouseFallback())
        return input->GetMouseButtonDown(0) || SquaredLength(currentMousePosition - previousMousePosition) > 0.0f;
    return input->get_touchCount() > 0;
}

void TouchInputModule::Process()
{
    if (UsesMouseFallback())
        MouseAsTouch();
    else
        ProcessTouches();
}

void TouchInputModule::MouseAsTouch()
{
    MouseFrame* frame = ReadMouse(0);
    MouseButtonFrameData* left = frame->EntryFor(PointerButton::Left)->frameData;
    // Movement made while the button was up is not part of the simulated touch, so the delta
    // starts from zero.
    if (left->DownThisFrame())
        left->pointer->moveDelta = Vector2f(0.0f, 0.0f);
    HandleTouchPress(left->pointer, left->DownThisFrame(), left->UpThisFrame());
    // A lifted finger has no position, so move and drag run only while the button is held; the
    // release itself was handled above.
    if (get_inputSource()->GetMouseButton(0))
    {
        HandleMove(left->pointer);
        HandleDrag(left->pointer);
    }
}

cv::Str TouchInputModule::Describe()
{
    if (UsesMouseFallback())
    {
        PointerData* pointer = LastPointer(kMouseLeft);
        cv::Str text = CV_LIT(u"Input: Mouse");
        // Without a left mouse pointer on record, the heading alone is returned.
        return pointer != nullptr ? cv::Concat({text, CV_LIT(u"\n"), pointer->Describe()}) : text;
    }
    cv::Str text = CV_LIT(u"Input: Touch");
    Pointers()->ForEach([&text](int32_t number, PointerData* pointer) {
        if (pointer != nullptr)
            text = cv::Concat({text, cv::Format(CV_LIT(u"\npointer {0}:\n"), number), pointer->Describe()});
    });
    return text;
}
}  // namespace VexraEngine::EventSystems
