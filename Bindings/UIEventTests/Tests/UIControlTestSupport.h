#pragma once
// The controls' fixture: an overlay canvas over the 128 x 80 screen (a canvas point is its screen
// pixel, the canvas's middle at (64, 40)) with a graphic raycaster, an event system with the
// standalone module and a mouse, and the player's frame order on the fixture's manual clock:
// input and the event system, the late-update message, then the canvases' rebuild pass.
//
//     class MyControl : public UIControlTest {};
//     Image* panel = MakePanel("Panel", Canvas(), Vector2f(60, 40));
//     Step({FrameTouches::At(1, 0, Vector2f(64, 40))});   // one frame, a finger down in the middle
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "UI/Graphics/GraphicRaycaster.h"
#include "UI/Graphics/Image.h"

namespace UIEventTests
{
class UIControlTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        m_Canvas = MakeOverlayCanvas("Canvas");
        VexraEngine::GameObject* host = Make("EventSystem");
        m_System = Add<EventSystem>(host);
        m_Module = Add<StandaloneInputModule>(host);
        m_Mouse = Add<DeviceInputSource>(host);
        m_Module->inputOverride = m_Mouse;
        if (GetDelayedCallManager() == nullptr)
        {
            m_MadeCalls = Object::Produce<DelayedCallManager>();
            SetGameManager(kDelayedCallManager, m_MadeCalls);
        }
    }
    void TearDown() override
    {
        GetDelayedCallManager()->ClearAll();
        UIEventTest::TearDown();
        if (m_MadeCalls != nullptr)
        {
            SetGameManager(kDelayedCallManager, nullptr);
            Object::Delete(m_MadeCalls);
            m_MadeCalls = nullptr;
        }
    }
    // The canvases' frame: the root canvases placed for their mode, the rebuild pass, then the
    // batches that number the drawing depths.
    static void DrawCanvases()
    {
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        UI::CanvasWillRenderCanvases();
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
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
    VexraEngine::Canvas* m_Canvas = nullptr;
    EventSystem* m_System = nullptr;
    StandaloneInputModule* m_Module = nullptr;
    DeviceInputSource* m_Mouse = nullptr;
    DelayedCallManager* m_MadeCalls = nullptr;
};
}  // namespace UIEventTests
