/*
 * Turns touches into mouse state and queued GUI events. SimulateMouseWithTouches reads the touch
 * source, writes buttons, position and movement to the input manager, then has
 * QueueMouseEventsFromTouches compare the presses with those last reported. The events are filled
 * from the input manager, so its position must be set before they are queued. The file-level state
 * carries the previous touch count, mean position and reported buttons from one call to the next.
 */
#include "Runtime/IMGUI/MouseSimulation.h"

#include <algorithm>
#include <limits>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
constinit MouseSimulationTouchSource s_TouchSource = {nullptr, nullptr, nullptr};
constinit uint32_t s_PreviousActiveCount = 0;
constinit Vector2f s_LastSimulatedPosition{0.0f, 0.0f};
constinit bool s_LastReportedPressed[2] = {false, false};

int32_t ActiveTouchCount() { return s_TouchSource.activeCount != nullptr ? s_TouchSource.activeCount() : 0; }
int32_t TouchCount() { return s_TouchSource.count != nullptr ? s_TouchSource.count() : 0; }
bool GetTouch(int32_t index, SimulatedTouch& out) { return s_TouchSource.get != nullptr && s_TouchSource.get(index, out); }
}  // namespace

void SetMouseSimulationTouchSource(const MouseSimulationTouchSource& source) { s_TouchSource = source; }

void FillMouseEvent(int32_t displayIndex, InputEvent& event)
{
    event = InputEvent(displayIndex);
    const InputManager& input = GetInputManager();
    // GUI events count y downwards, the input manager upwards.
    const float height = static_cast<float>(GetScreenManager().GetHeight());
    // On a screen 480 high, a mouse y of 100 becomes 380.
    event.mousePosition = Vector2f(input.GetMousePosition().x, height - input.GetMousePosition().y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    event.clickCount = 1;
    const int32_t active = ActiveTouchCount();
    // The highest tap count of the delivered active touches wins, and never less than 1.
    for (int32_t i = 0; i < active; ++i)
    {
        SimulatedTouch touch;
        if (GetTouch(i, touch))
            event.clickCount = std::max(event.clickCount, touch.tapCount);
    }
}

void QueueMouseButtonEvent(int32_t displayIndex, int32_t button, bool down)
{
    InputEvent event;
    FillMouseEvent(displayIndex, event);
    event.button = button;
    event.type = down ? kEventMouseDown : kEventMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (!down)
    {
        // A second release far outside every control, so that no control stays hot.
        InputEvent away(displayIndex);
        away.type = kEventMouseUp;
        const float far = std::numeric_limits<float>::max();
        away.mousePosition = Vector2f(far, far);
        GetGUIEventManager().QueueEvent(away);
    }
}

void QueueMouseEventsFromTouches(int32_t displayIndex, const bool pressed[3])
{
    const InputManager& input = GetInputManager();
    const Vector2f& d = input.GetMouseDelta();
    const Vector2f& s = input.GetScrollDelta();
    // Squared lengths are compared, so movement and scrolling together below about 0.001 queue
    // nothing.
    if (d.x * d.x + d.y * d.y + s.x * s.x + s.y * s.y > 1e-6f)
    {
        InputEvent event;
        FillMouseEvent(displayIndex, event);
        event.type = kEventMouseMove;
        event.button = 0;
        // A drag needs the button down now and already reported down. In the call where a finger
        // lands this is still a move, queued ahead of the press below. Button 1 is tested last and
        // wins when both are held.
        if (pressed[0] && s_LastReportedPressed[0])
            event.type = kEventMouseDrag;
        if (pressed[1] && s_LastReportedPressed[1])
        {
            event.type = kEventMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    for (int32_t button = 0; button < 2; ++button)
    {
        if (pressed[button] != s_LastReportedPressed[button])
        {
            QueueMouseButtonEvent(displayIndex, button, pressed[button]);
            s_LastReportedPressed[button] = pressed[button];
        }
    }
}

void SimulateMouseWithTouches(int32_t displayIndex)
{
    InputManager* input = GetInputManagerIfExists();
    if (input == nullptr)
        return;
    bool pressed[3];
    int32_t active = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        active = ActiveTouchCount();
        // Buttons follow the number of touches, not which finger it is: two touches hold buttons 0
        // and 1.
        pressed[i] = i < active;
        if (!input->GetSimulateMouseWithTouches())
            continue;
        // Only buttons held by the previous count are released. Going from 2 touches to 1 keeps
        // button 0 down and releases button 1; button 2 is not touched.
        if (i < active)
            input->SetKeyState(kMouseButtonKeyCode0 + i, true);
        else if (static_cast<uint32_t>(i) < s_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode0 + i, false);
    }
    // Clamped because a negative count would turn into a huge unsigned one.
    s_PreviousActiveCount = static_cast<uint32_t>(std::max(active, 0));

    const int32_t count = TouchCount();
    int32_t used = 0;
    Vector2f sum(0.0f, 0.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        SimulatedTouch touch;
        if (!GetTouch(i, touch) || touch.type == 1)
            continue;
        sum.x += touch.x;
        sum.y += touch.y;
        ++used;
    }
    // Without a usable touch the division is skipped and the last mouse position stays, so a
    // release is reported where the touch ended.
    if (used > 0)
    {
        const Vector2f mean(sum.x / static_cast<float>(used), sum.y / static_cast<float>(used));
        input->SetMousePosition(mean);
        input->SetMouseDelta(Vector2f(mean.x - s_LastSimulatedPosition.x, mean.y - s_LastSimulatedPosition.y));
        input->SetScrollDelta(Vector2f(0.0f, 0.0f));
        s_LastSimulatedPosition = mean;
    }
    QueueMouseEventsFromTouches(displayIndex, pressed);
}
