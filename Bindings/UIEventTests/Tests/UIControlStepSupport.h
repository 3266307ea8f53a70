#pragma once
// The controls' fixture with coroutines (CoroutineControlTest: a delayed call manager on the time
// manager's clocks) and on the player's frame (SteppedControlTest: the controls' fixture, an
// overlay canvas over the 128 x 80 screen, a canvas point its screen pixel, with a graphic
// raycaster and an event system with the standalone module, with a mouse, and one player frame on
// the fixture's manual clock: input and the event system, the coroutines and delayed
// destructions, the late-update message, then the canvases' rebuild pass).
//
//     class MyControl : public SteppedControlTest {};
//     Image* panel = MakePanel("Panel", Canvas(), Vector2f(60, 40));
//     Step({FrameTouches::At(1, 0, Vector2f(64, 40))});   // one frame, a finger down in the middle
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlTestSupport.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"

namespace UIEventTests
{
// The delayed calls' clocks as the player loop reads them: the time manager's, and its frames.
inline DelayedCallClock TimeManagerDelayedClock()
{
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return DelayedCallClock{0.0, 0.0, 0.0, 0};
    return DelayedCallClock{time->GetFixedTime(), time->GetDynamicTime(), time->GetCurTime(), time->GetFrameCount()};
}

// The controls' fixture with a delayed call manager on the time manager's clocks, so coroutines
// and delayed destructions step when a test runs the manager's stages.
// A key-down GUI event (modifier bits 1 shift, 2 control, 4 alt, 8 command) at the back of the GUI
// event queue, which the selected object's UpdateSelected pops (the input field's keys).
inline void QueueKeyDown(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
{
    InputEvent event;
    event.type = kEventKeyDown;
    event.keyCode = static_cast<uint16_t>(keyCode);
    event.character = character;
    event.modifiers = modifiers;
    GetGUIEventManager().QueueEvent(event);
}

class CoroutineControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        if (GetDelayedCallManager() == nullptr)
        {
            m_MadeCalls = Object::Produce<DelayedCallManager>();
            SetGameManager(kDelayedCallManager, m_MadeCalls);
        }
        SetDelayedCallClockSource(&TimeManagerDelayedClock);
    }
    void TearDown() override
    {
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        ControlTest::TearDown();
        if (m_MadeCalls != nullptr)
        {
            SetGameManager(kDelayedCallManager, nullptr);
            Object::Delete(m_MadeCalls);
            m_MadeCalls = nullptr;
        }
    }
    DelayedCallManager* m_MadeCalls = nullptr;
};

class SteppedControlTest : public CoroutineControlTest
{
protected:
    void SetUp() override
    {
        CoroutineControlTest::SetUp();
        m_Module = m_System->get_gameObject()->GetComponent<StandaloneInputModule>();
        m_Mouse = static_cast<DeviceInputSource*>(m_Module->inputOverride);
        m_Mouse->mouse = true;
    }
    VexraEngine::GameObject* Canvas() { return m_Canvas->get_gameObject(); }
    // A rect of the size at the position (pivot and anchors in the parent's middle).
    VexraEngine::RectTransform* MakeRect(const char* name, VexraEngine::GameObject* parent, Vector2f size,
                                         Vector2f at = Vector2f(0, 0))
    {
        VexraEngine::GameObject* object = Make(name, parent);
        auto* rect = object->AddComponent<VexraEngine::RectTransform>();
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(at);
        return rect;
    }
    // A white image (a raycast target) on a new rect.
    VexraEngine::UI::Image* MakePanel(const char* name, VexraEngine::GameObject* parent, Vector2f size,
                                      Vector2f at = Vector2f(0, 0))
    {
        VexraEngine::RectTransform* rect = MakeRect(name, parent, size, at);
        rect->get_gameObject()->AddComponent<VexraEngine::CanvasRenderer>();
        return rect->get_gameObject()->AddComponent<VexraEngine::UI::Image>();
    }
    // One player frame: the touches, the keys and the mouse set before it, the event system, the
    // coroutines and delayed destructions, the late-update message, the canvases.
    void Step(const std::vector<VexraEngine::Touch>& touches = {})
    {
        Frame(m_System, touches);
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        DrawCanvases();
    }
    StandaloneInputModule* m_Module = nullptr;
    DeviceInputSource* m_Mouse = nullptr;
};
}  // namespace UIEventTests
