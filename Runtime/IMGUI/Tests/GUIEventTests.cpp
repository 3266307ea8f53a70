#include <limits>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/TimeAndInput/JoystickNames.h"
#include "Runtime/IMGUI/MouseSimulation.h"
#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
InputEvent EventOf(int64_t type, int32_t display, const char* command = nullptr)
{
    InputEvent event(display);
    event.type = type;
    event.SetCommandName(command);
    return event;
}

TEST(GUIEventManager, PopTakesTheFrontAndAnEmptyQueueLeavesTheEventUnchanged)
{
    GUIEventManager queue;
    InputEvent out = EventOf(kEventRepaint, 3, "keep");
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, kEventRepaint);
    EXPECT_STREQ(out.commandName, "keep");
    queue.QueueEvent(EventOf(kEventMouseDown, 0, "Copy"));
    queue.QueueEvent(EventOf(kEventMouseUp, 0));
    EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, kEventMouseDown);
    EXPECT_STREQ(out.commandName, "Copy");   // the copy owns its name; the queued one is gone
    EXPECT_EQ(queue.GetCount(), 1u);
    EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.commandName, nullptr);
}

TEST(GUIEventManager, NewestEventOfADisplayAndRemovalKeepOrder)
{
    GUIEventManager queue;
    queue.QueueEvent(EventOf(kEventMouseDown, 1));
    queue.QueueEvent(EventOf(kEventMouseMove, 0));
    queue.QueueEvent(EventOf(kEventMouseUp, 1));
    ASSERT_NE(queue.FindLastForDisplay(1), nullptr);
    EXPECT_EQ(queue.FindLastForDisplay(1)->type, kEventMouseUp);
    EXPECT_EQ(queue.FindLastForDisplay(5), nullptr);
    // The GUI used the first and third: removed from the highest position down.
    queue.RemoveAt(2);
    queue.RemoveAt(0);
    ASSERT_EQ(queue.GetCount(), 1u);
    EXPECT_EQ(queue.GetAt(0).type, kEventMouseMove);
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0u);
}

// The touches a test holds down, served through the simulation's touch source.
std::vector<SimulatedTouch> g_Touches;

class MouseSimulationTest : public ManagersTest
{
protected:
    void SetUp() override
    {
        ManagersTest::SetUp();
        GetFixedSizeScreenManager().SetSize(800, 600);
        SetMouseSimulationTouchSource({&Count, &Count, &Get});
        // The simulation's state lives for the process: start each test with every finger up.
        // A finger at a place no test uses, then lifted, so that the first move of a test is seen.
        Frame({{-7.0f, -7.0f, 1, 0}});
        Frame({});
        m_Input->InputEndFrame();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        SetMouseSimulationTouchSource({nullptr, nullptr, nullptr});
        GetGUIEventManager().Clear();
        ManagersTest::TearDown();
    }
    static int32_t Count() { return static_cast<int32_t>(g_Touches.size()); }
    static bool Get(int32_t index, SimulatedTouch& out)
    {
        out = g_Touches[static_cast<size_t>(index)];
        return true;
    }

    // One frame: the touches, the simulation, the events it queued; then the end of the frame.
    std::vector<InputEvent> Frame(std::vector<SimulatedTouch> touches)
    {
        m_Input->InputEndFrame();
        GetGUIEventManager().Clear();
        g_Touches = std::move(touches);
        SimulateMouseWithTouches(0);
        std::vector<InputEvent> events;
        for (size_t i = 0; i < GetGUIEventManager().GetCount(); ++i)
            events.push_back(GetGUIEventManager().GetAt(i));
        return events;
    }
};

TEST_F(MouseSimulationTest, TwoFingersDownMoveAndUpDriveButtonsPositionAndEvents)
{
    std::vector<InputEvent> events = Frame({{100, 200, 1, 0}, {300, 400, 1, 0}});
    EXPECT_TRUE(m_Input->GetKeyDown(323));
    EXPECT_TRUE(m_Input->GetKey(324));
    EXPECT_FALSE(m_Input->GetKey(325));
    EXPECT_EQ(m_Input->GetMousePosition().x, 200.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 300.0f);
    ASSERT_EQ(events.size(), 3u);   // a move, then button 0 and button 1 down
    EXPECT_EQ(events[0].type, kEventMouseMove);
    EXPECT_EQ(events[1].type, kEventMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePosition.y, 300.0f);   // 600 - 300: GUI y runs downwards
    EXPECT_EQ(events[1].clickCount, 1);
    EXPECT_EQ(events[2].button, 1);

    events = Frame({{110, 200, 1, 0}, {310, 410, 1, 0}});
    EXPECT_FALSE(m_Input->GetKeyDown(324));
    EXPECT_TRUE(m_Input->GetKey(324));
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().x, 10.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().y, 5.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kEventMouseDrag);
    EXPECT_EQ(events[0].button, 1);

    events = Frame({{110, 200, 1, 0}});   // one finger lifted
    EXPECT_TRUE(m_Input->GetKeyUp(324));
    EXPECT_TRUE(m_Input->GetKey(323));
    ASSERT_EQ(events.size(), 3u);   // the mean moved, then button 1 up and the release far away
    EXPECT_EQ(events[1].type, kEventMouseUp);
    EXPECT_EQ(events[1].button, 1);
    EXPECT_EQ(events[2].type, kEventMouseUp);
    EXPECT_EQ(events[2].mousePosition.x, std::numeric_limits<float>::max());

    const Vector2f last = m_Input->GetMousePosition();
    events = Frame({});
    EXPECT_TRUE(m_Input->GetKeyUp(323));
    EXPECT_EQ(m_Input->GetMousePosition().x, last.x);   // kept while no finger is down
}

TEST_F(MouseSimulationTest, DoubleTapCarriesTheClickCountAndIndirectTouchesStayOutOfTheMean)
{
    std::vector<InputEvent> events = Frame({{50, 50, 2, 0}, {450, 450, 1, 1}});
    EXPECT_EQ(m_Input->GetMousePosition().x, 50.0f);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, kEventMouseDown);
    EXPECT_EQ(events[events.size() - 2].clickCount, 2);
}

TEST_F(MouseSimulationTest, WithoutSimulationNoMouseKeysChangeButEventsAreQueued)
{
    m_Input->SetSimulateMouseWithTouches(false);
    const std::vector<InputEvent> events = Frame({{10, 10, 1, 0}});
    EXPECT_FALSE(m_Input->GetKey(323));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, kEventMouseDown);
    m_Input->SetSimulateMouseWithTouches(true);
}
// The controller list: custom names number after the connected ones; the platform is asked again
// only once more than a second has passed.
struct JoystickPlatform
{
    static inline double now = 0.0;
    static inline int queries = 0;
    static inline std::vector<std::string> connected;
    static double Clock() { return now; }
    static void Names(std::vector<std::string>& names)
    {
        ++queries;
        names = connected;
    }
};

TEST(JoystickNames, CustomNamesFollowTheConnectedOnesAndTheListRefreshesOnceASecond)
{
    JoystickNameList::SetClockForTests(&JoystickPlatform::Clock);
    SetJoystickNameSource(&JoystickPlatform::Names);
    JoystickPlatform::now = 5.0;
    JoystickPlatform::queries = 0;
    JoystickPlatform::connected = {"Pad A", std::string(200, 'x')};
    JoystickNameList list;

    EXPECT_EQ(list.GetIndex(nullptr, true), -1);
    EXPECT_EQ(list.GetIndex("Remote", false), -1);          // not registered, nothing asked
    EXPECT_EQ(JoystickPlatform::queries, 0);
    EXPECT_EQ(list.GetIndex("Remote", true), 2);            // appended after two connected pads
    EXPECT_EQ(JoystickPlatform::queries, 1);
    EXPECT_EQ(list.GetConnectedNames()[1].size(), 127u);    // read into a 128-byte buffer
    EXPECT_EQ(list.GetIndex("Wand", true), 3);
    EXPECT_TRUE(list.GetCustomNames()[1].connected);

    JoystickPlatform::connected = {"Pad A"};
    JoystickPlatform::now = 6.0;                             // exactly a second: cached names
    EXPECT_EQ(list.GetIndex("Wand", false), 3);
    JoystickPlatform::now = 6.01;
    EXPECT_EQ(list.GetIndex("Wand", false), 2);
    EXPECT_EQ(JoystickPlatform::queries, 2);

    list.GetIndex("Remote", true);
    list.SetConnected("Remote", false);
    list.SetConnected("remote", true);                       // byte for byte: no match
    EXPECT_FALSE(list.GetCustomNames()[0].connected);
    EXPECT_TRUE(list.GetCustomNames()[1].connected);
    EXPECT_EQ(list.GetCustomNames().size(), 2u);

    SetJoystickNameSource(nullptr);
    JoystickNameList::SetClockForTests(nullptr);
}

TEST(JoystickNames, TheAccessorsWorkOnTheProcessList)
{
    SetJoystickNameSource(nullptr);
    const int32_t index = JoystickNames::GetOrAddIndex("Accessor Pad");
    EXPECT_GE(index, 0);
    EXPECT_EQ(JoystickNames::FindIndex("Accessor Pad"), index);
    EXPECT_EQ(JoystickNames::FindIndex("Never Added"), -1);
    JoystickNames::SetConnected("Accessor Pad", false);
    EXPECT_FALSE(GetJoystickNameList().GetCustomNames().back().connected);
}
}  // namespace
