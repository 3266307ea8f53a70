// Scripted input scenarios over a scene with an event system, the standalone module, a physics
// raycaster on the camera and three collider objects with receivers: each scenario's events, one
// line per frame, are checked against its golden text (Tests/Golden/<scenario>.txt;
// VEXRA_UPDATE_GOLDENS=1 writes them).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"

namespace UIEventTests
{
namespace
{
using VexraEngine::GameObject;

class UIEventScenarioTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        GameObject* host = Make("EventSystem");
        m_System = Add<EventSystem>(host);
        m_Module = Add<StandaloneInputModule>(host);
        m_Camera = MakeCamera();
        Add<PhysicsRaycaster>(m_Camera->get_gameObject());
        GameObject* panel = Make("Panel");
        Add<Receiver>(panel);
        m_Left = MakeTarget("Left", Vector3f(-3, 0, 0), panel);
        m_Middle = MakeTarget("Middle", Vector3f(0, 0, 0), panel);
        m_Right = MakeTarget("Right", Vector3f(3, 0, 0), panel);
    }
    Vector2f At(GameObject* object) { return ScreenOf(m_Camera, object->get_transform()->get_position()); }
    // One frame, its events written as one line of the transcript.
    void Step(const char* label, const std::vector<VexraEngine::Touch>& touches = {})
    {
        Received().clear();
        Frame(m_System, touches);
        std::string line = std::string(label) + ":";
        for (const std::string& event : Received())
            line += " " + event + ";";
        m_Transcript += line + "\n";
    }
    void ExpectGolden(const char* scenario)
    {
        const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Golden/" + scenario + ".txt";
        if (std::getenv("VEXRA_UPDATE_GOLDENS") != nullptr)
            std::ofstream(path) << m_Transcript;
        std::ifstream in(path);
        std::stringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(m_Transcript, golden.str()) << scenario;
    }
    EventSystem* m_System = nullptr;
    StandaloneInputModule* m_Module = nullptr;
    VexraEngine::Camera* m_Camera = nullptr;
    GameObject* m_Left = nullptr;
    GameObject* m_Middle = nullptr;
    GameObject* m_Right = nullptr;
    std::string m_Transcript;
};

TEST_F(UIEventScenarioTest, ATap)
{
    Step("activate", {FrameTouches::At(1, 0, At(m_Middle))});
    Step("down", {FrameTouches::At(2, 0, At(m_Middle))});
    Step("up", {FrameTouches::At(2, 3, At(m_Middle))});
    Step("tap", {FrameTouches::At(3, 0, At(m_Left)), FrameTouches::At(3, 3, At(m_Left))});
    ExpectGolden("tap");
}

TEST_F(UIEventScenarioTest, ADragAcrossTwoObjects)
{
    Step("activate", {FrameTouches::At(1, 0, At(m_Left))});
    const Vector2f from = At(m_Left);
    const Vector2f to = At(m_Middle);
    Step("press", {FrameTouches::At(2, 0, from)});
    Step("small", {FrameTouches::At(2, 1, from + Vector2f(2, 0))});
    Step("past", {FrameTouches::At(2, 1, from + Vector2f(8, 0))});
    Step("over", {FrameTouches::At(2, 1, to)});
    Step("release", {FrameTouches::At(2, 3, to)});
    ExpectGolden("drag");
}

TEST_F(UIEventScenarioTest, ATwoFingerTouch)
{
    Step("activate", {FrameTouches::At(1, 0, At(m_Left))});
    Step("both down", {FrameTouches::At(5, 0, At(m_Left)), FrameTouches::At(6, 0, At(m_Right))});
    Step("both held", {FrameTouches::At(5, 2, At(m_Left)), FrameTouches::At(6, 2, At(m_Right))});
    Step("first up", {FrameTouches::At(5, 3, At(m_Left)), FrameTouches::At(6, 2, At(m_Right))});
    Step("second up", {FrameTouches::At(6, 3, At(m_Right))});
    ExpectGolden("two-finger");
}

TEST_F(UIEventScenarioTest, ArrowKeysWithSubmitAndCancel)
{
    m_System->set_initialSelection(m_Middle);
    Key(13, true);
    Step("activate");
    Key(13, false);
    Key(275, true);
    Step("right pressed");
    Step("right held");
    Key(275, false);
    Step("released");
    Key(276, true);
    Step("left pressed");
    Key(276, false);
    Key(13, true);
    Key(27, true);
    Step("submit and cancel");
    Key(13, false);
    Key(27, false);
    Step("nothing");
    ExpectGolden("keys");
}

TEST_F(UIEventScenarioTest, AScroll)
{
    DeviceInputSource* mouse = Add<DeviceInputSource>(m_System->get_gameObject());
    m_Module->inputOverride = mouse;
    InputManager& input = GetInputManager();
    input.SetMousePosition(At(m_Right));
    Step("activate", {FrameTouches::At(1, 0, At(m_Right))});
    Step("hover");
    input.SetScrollDelta(Vector2f(0, 2));
    Step("wheel");
    input.SetScrollDelta(Vector2f(0, 0));
    Step("still");
    ExpectGolden("scroll");
}
// Clicks on one object 12 frames (0.2 s) apart count as a streak; 24 frames (0.4 s) apart start
// again. (A finger's data ends with its touch, so streaks are the mouse's.)
TEST_F(UIEventScenarioTest, ClicksWithinAThirdOfASecondCountAsAStreak)
{
    m_Module->inputOverride = Add<DeviceInputSource>(m_System->get_gameObject());
    GetInputManager().SetMousePosition(At(m_Middle));
    Step("activate", {FrameTouches::At(1, 0, At(m_Middle))});
    auto click = [this](int32_t idleFrames) {
        for (int32_t i = 0; i < idleFrames; ++i)
            Frame(m_System);
        Key(323, true);
        Frame(m_System);
        Key(323, false);
        Frame(m_System);
        return m_Module->LastPointer(PointerInputModuleBase::kMouseLeft)->clickStreak;
    };
    EXPECT_EQ(click(0), 1);
    EXPECT_EQ(click(10), 2);
    EXPECT_EQ(click(10), 3);
    EXPECT_EQ(click(22), 1);
}

// A held arrow moves at once, again after half a second, then every tenth of a second; releasing
// it starts again.
TEST_F(UIEventScenarioTest, AHeldArrowRepeatsAfterTheFirstDelayThenAtTheMoveRate)
{
    m_System->set_initialSelection(m_Middle);
    Key(13, true);
    Step("activate");
    Key(13, false);
    Key(275, true);
    std::vector<int32_t> moves;
    for (int32_t frame = 0; frame < 50; ++frame)
    {
        Received().clear();
        Frame(m_System);
        for (const std::string& event : Received())
            if (event == "Middle Move")
                moves.push_back(frame);
    }
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], 0);
    EXPECT_TRUE(moves[1] == 30 || moves[1] == 31) << moves[1];
    EXPECT_TRUE(moves[2] - moves[1] == 6 || moves[2] - moves[1] == 7) << moves[2];
    EXPECT_TRUE(moves[3] - moves[2] == 6 || moves[3] - moves[2] == 7) << moves[3];
    Key(275, false);
    Frame(m_System);
    EXPECT_EQ(m_Module->moveRepeatCount, 0);
}

// The touch module on a device without touch: the left button is a finger; moving the mouse with
// the button held hovers and drags, moving it without sends nothing.
TEST_F(UIEventScenarioTest, TheTouchModuleTakesTheMouseAsAFingerWithoutTouch)
{
    m_Module->set_enabled(false);
    TouchInputModule* touch = Add<TouchInputModule>(m_System->get_gameObject());
    DeviceInputSource* mouse = Add<DeviceInputSource>(m_System->get_gameObject());
    mouse->touch = false;
    touch->inputOverride = mouse;
    touch->set_allowActivationOnStandalone(true);  // supported without touch only when forced
    InputManager& input = GetInputManager();
    input.SetMousePosition(At(m_Left));
    Step("activate");
    Key(323, true);
    Step("pressed");
    input.SetMousePosition(At(m_Middle));
    Step("dragged");
    Key(323, false);
    Step("released");
    input.SetMousePosition(At(m_Right));
    Step("moved without the button");
    EXPECT_EQ(m_Transcript, "activate:\n"
                            "pressed: Left PointerEnter; Panel PointerEnter; Left PointerDown; Left InitializePotentialDrag;\n"
                            "dragged: Left PointerExit; Middle PointerEnter; Left BeginDrag; Left Drag;\n"
                            "released: Left PointerUp; Middle Drop; Left EndDrag; Middle PointerExit;\n"
                            "moved without the button:\n");
}
}  // namespace
}  // namespace UIEventTests
