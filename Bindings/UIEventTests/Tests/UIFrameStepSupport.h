#pragma once
// The drawn scenes' stepped fixture: the UI frame fixture (UIFrameSupport.h) with the input, time
// and delayed-call managers on a manual clock, the engine's touches from the test, and one player
// frame a step (the clock a sixtieth of a second on, input and the event system, the coroutines,
// the late-update message, then the camera frame read back). Each step's events, gathered with
// Hear, and the values the test adds make a trace compared with <m_GoldenFolder>/<name>.txt (the
// test sets the folder: Tests/Golden of the source tree, from VEXRA_SOURCE_DIR); squares
// of the last frame compare with their golden images within 2 per channel (VEXRA_UPDATE_GOLDENS=1
// writes both).
//
//     class MyScene : public SteppedFrameTest {};
//     Step("press", {Finger(0, Vector2f(-40, 48))});   // the overlay's point (-40, 48)
//     ExpectTrace("controls-click");
//     ExpectPart(Vector2f(-36, 40), "UIControlsTopLeft.ppm.txt");
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlStepSupport.h"
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Bindings/UIEventTests/Tests/UIFrameSupport.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "UI/Graphics/GraphicRaycaster.h"

namespace UIEventTests
{
class SteppedFrameTest : public UIFrameTest
{
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        if (!m_Started)
            return;
        if (GetInputManagerIfExists() == nullptr)
        {
            m_Input = Object::Produce<InputManager>();
            m_Input->Reset();
            SetGameManager(kInputManager, m_Input);
        }
        if (GetTimeManagerIfExists() == nullptr)
        {
            TimeManager::SetClock(&SceneClock);
            m_Time = Object::Produce<TimeManager>();
            SetGameManager(kTimeManager, m_Time);
        }
        if (GetDelayedCallManager() == nullptr)
        {
            m_Calls = Object::Produce<DelayedCallManager>();
            SetGameManager(kDelayedCallManager, m_Calls);
        }
        SetDelayedCallClockSource(&TimeManagerDelayedClock);
        GetFixedSizeScreenManager().SetSize(kFrameSize, kFrameSize);
        SetScriptTouchSource({&FrameTouches::Count, &FrameTouches::Get, nullptr});
        Heard().clear();
    }
    void ReleaseScene() override
    {
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        SetScriptTouchSource({nullptr, nullptr, nullptr});
        FrameTouches::List().clear();
        for (int32_t code : {13, 273, 274, 275, 276})
            GetInputManager().SetKeyState(code, false);
        GetFixedSizeScreenManager().SetSize(0, 0);
        UIFrameTest::ReleaseScene();
        if (m_Calls != nullptr)
        {
            SetGameManager(kDelayedCallManager, nullptr);
            Object::Delete(m_Calls);
        }
        if (m_Time != nullptr)
        {
            SetGameManager(kTimeManager, nullptr);
            Object::Delete(m_Time);
            TimeManager::SetClock(nullptr);
        }
        if (m_Input != nullptr)
        {
            SetGameManager(kInputManager, nullptr);
            Object::Delete(m_Input);
        }
    }
    // The camera, an overlay canvas with a graphic raycaster (its object returned), the white
    // sprite, and an event system whose standalone module reads the test's touches (no mouse).
    GameObject& MakeOverlayScene()
    {
        m_Eye = &MakeEye();
        UI::Canvas& overlay = MakeCanvas("Overlay", nullptr);
        GameObject& root = overlay.GetGameObject();
        Managed(root)->AddComponent<VexraEngine::UI::GraphicRaycaster>();
        m_WhiteSprite = MakeSprite(*m_White, 0);
        GameObject& systemObject = MakeObject("EventSystem", nullptr);
        m_System = Managed(systemObject)->AddComponent<EventSystem>();
        StandaloneInputModule* module = Managed(systemObject)->AddComponent<StandaloneInputModule>();
        DeviceInputSource* source = Managed(systemObject)->AddComponent<DeviceInputSource>();
        source->mouse = false;
        module->inputOverride = source;
        return root;
    }
    // What the scene's listeners heard in the current frame.
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    static void Hear(const std::string& line) { Heard().push_back(line); }
    static std::string Fixed(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
        return text;
    }
    // Runs just before each step's frame (the shell's work before the player loop).
    virtual void BeforeFrame() {}
    // One player frame; its events make one line of the trace.
    void Step(const char* label, const std::vector<VexraEngine::Touch>& touches = {})
    {
        Heard().clear();
        BeforeFrame();
        FrameTouches::List() = touches;
        s_SceneClock += 1.0 / 60.0;
        GetTimeManager().Update();
        GetInputManager().ProcessInput();
        m_System->Update();
        GetInputManager().InputEndFrame();
        FrameTouches::List().clear();
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        m_Pixels = Draw(*m_Eye);
        std::string line = std::string(label) + ":";
        for (const std::string& event : Heard())
            line += " " + event + ";";
        m_Trace += line + "\n";
    }
    void Value(const char* name, float value) { m_Trace += std::string("  ") + name + " " + Fixed(value) + "\n"; }
    void Note(const std::string& text) { m_Trace += "  " + text + "\n"; }
    // The finger at the overlay's point (the overlay's middle is the screen's).
    static VexraEngine::Touch Finger(int32_t phase, Vector2f at)
    {
        return FrameTouches::At(2, phase, Vector2f(kFrameSize / 2 + at.x, kFrameSize / 2 + at.y));
    }
    void ExpectTrace(const char* name)
    {
        const std::string path = m_GoldenFolder + "/" + name + ".txt";
        if (std::getenv("VEXRA_UPDATE_GOLDENS") != nullptr)
            std::ofstream(path) << m_Trace;
        std::ifstream in(path);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(m_Trace, golden.str()) << name;
        m_Trace.clear();
    }
    // The 48 x 48 square of the last frame centred on the overlay's point, against its golden.
    void ExpectPart(Vector2f centre, const char* name)
    {
        constexpr int32_t kPart = 48;
        const int32_t x0 = kFrameSize / 2 + static_cast<int32_t>(centre.x) - kPart / 2;
        const int32_t y0 = kFrameSize / 2 + static_cast<int32_t>(centre.y) - kPart / 2;
        std::vector<uint8_t> part(static_cast<size_t>(kPart) * kPart * 4);
        for (int32_t y = 0; y < kPart; ++y)
            for (int32_t x = 0; x < kPart; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    part[(static_cast<size_t>(y) * kPart + x) * 4 + c] =
                        m_Pixels[(static_cast<size_t>(y0 + y) * kFrameSize + x0 + x) * 4 + c];
        golden::Expect(part, kPart, name, 2);
    }

    static inline double s_SceneClock = 100.0;
    static double SceneClock() { return s_SceneClock; }
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    Camera* m_Eye = nullptr;
    VexraEngine::Sprite* m_WhiteSprite = nullptr;
    EventSystem* m_System = nullptr;
    std::vector<uint8_t> m_Pixels;
    std::string m_Trace;
    std::string m_GoldenFolder;
};
}  // namespace UIEventTests
