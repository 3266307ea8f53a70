// Game controllers as joysticks: the key states and axes one poll writes, pause presses between
// polls, the aggregate over controllers, names and the derived attitude.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "Classes/GameControllers.h"
#include "Kits/UIKit/GameController.h"
#include "Runtime/TimeAndInput/KeyNames.h"

namespace
{
// The sink below writes here, so after several polls each entry holds the last value written for
// its key code or axis, not a history.
std::map<int32_t, bool> g_Keys;
std::map<std::pair<int32_t, int32_t>, float> g_Axes;

// Stands in for the input manager so that the tests can see what a poll writes. Names are resolved
// through KeyNameToCode, which is why the fixture builds the key name map before anything polls.
const JoystickSink kRecordingSink{[](const char* name) { return KeyNameToCode(name); },
                                  [](int32_t code, bool pressed) { g_Keys[code] = pressed; },
                                  [](int32_t joystick, int32_t axis, float value) { g_Axes[{joystick, axis}] = value; }};

struct GameControllerTest : ::testing::Test
{
    void SetUp() override
    {
        BuildKeyNameMap();
        uikit::ResetGameControllers();
        ResetJoystickPolling();
        SetJoystickSink(&kRecordingSink);
        g_Keys.clear();
        g_Axes.clear();
    }
    void TearDown() override
    {
        // The sink is taken out before the key name map it depends on is destroyed.
        SetJoystickSink(nullptr);
        ResetJoystickPolling();
        uikit::ResetGameControllers();
        DestroyKeyNameMap();
    }
    // A code that was never written reads as released, so a false result alone does not prove that
    // the poll wrote a release.
    static bool Key(int32_t joystick, int32_t button)
    {
        auto it = g_Keys.find(GetJoystickButtonKeyCode(joystick, button));
        return it != g_Keys.end() && it->second;
    }
    // Unlike Key, this is strict: at() throws for an axis the poll never wrote, which fails the
    // test instead of passing as zero.
    static float Axis(int32_t joystick, int32_t axis) { return g_Axes.at({joystick, axis}); }
};

TEST_F(GameControllerTest, WithoutTheFrameworkTheAggregateIsReleasedAndTheLookUpRunsOnce)
{
    // Two polls on purpose: the class look-up count below must still be 1 after the second.
    IOSUpdateJoystickData();
    IOSUpdateJoystickData();
    EXPECT_EQ(IOSGetJoystickCount(), 0);
    EXPECT_EQ(uikit::GetControllerClassLookUps(), 1);
    EXPECT_EQ(g_Keys.size(), 17u);  // "joystick button 0".."16"
    for (int32_t n = 0; n < 17; ++n)
        EXPECT_FALSE(g_Keys.at(GetJoystickButtonKeyCode(0, n))) << n;
    EXPECT_TRUE(g_Axes.empty());
}

TEST_F(GameControllerTest, StickTriggerAndButtonsOfAnExtendedGamepad)
{
    uikit::SetGameControllerFrameworkAvailable(true);
    uikit::GameController* pad = uikit::ConnectGameController(uikit::GameController::Extended("Pad"));
    // The vertical stick axis changes sign on the way out: 1.0 here is expected as -1.0 on axis 1,
    // while rightX arrives unchanged on axis 2.
    pad->extended->leftY = 1.0f;
    pad->extended->rightX = 0.25f;
    // A half-pulled trigger separates the two outputs: the key follows the pressed flag and stays
    // up, while axis 10 reads 1.0 and not the raw 0.4.
    pad->extended->buttons[uikit::kLeftTrigger] = {0.4f, false};
    pad->extended->buttons[uikit::kButtonY] = {1.0f, true};
    IOSUpdateJoystickData();
    EXPECT_EQ(Axis(1, 1), -1.0f);
    EXPECT_EQ(Axis(1, 2), 0.25f);
    EXPECT_FALSE(Key(1, 10));
    EXPECT_EQ(Axis(1, 10), 1.0f);
    EXPECT_TRUE(Key(1, 12));
    // Joystick 0 is the aggregate, so a press on joystick 1 must show there under the same button
    // number.
    EXPECT_TRUE(Key(0, 12));
    EXPECT_EQ(Axis(1, 12), 1.0f);
    EXPECT_EQ(Axis(1, 13), 0.0f);
}

TEST_F(GameControllerTest, APausePressShowsForExactlyOnePoll)
{
    uikit::ConnectGameController(uikit::GameController::Extended("Pad"));
    uikit::GameController* second = uikit::ConnectGameController(uikit::GameController::Basic("Pad 2"));
    IOSUpdateJoystickData();  // installs the pause handlers
    EXPECT_FALSE(Key(2, 0));
    // The press falls between two polls and has to be remembered until the next one, where it
    // appears as button 0 of joystick 2 and of the aggregate, but not of joystick 1.
    second->PressPause();
    IOSUpdateJoystickData();
    EXPECT_TRUE(Key(2, 0));
    EXPECT_FALSE(Key(1, 0));
    EXPECT_TRUE(Key(0, 0));
    IOSUpdateJoystickData();
    EXPECT_FALSE(Key(2, 0));
    EXPECT_FALSE(Key(0, 0));
    // Each press flips the pending state, so released becomes pressed and then released again
    // before the poll looks.
    second->PressPause();
    second->PressPause();  // two presses cancel out
    IOSUpdateJoystickData();
    EXPECT_FALSE(Key(2, 0));
}

TEST_F(GameControllerTest, TheAggregateStaysPressedWhileOneControllerHolds)
{
    uikit::GameController* a = uikit::ConnectGameController(uikit::GameController::Extended("A"));
    uikit::GameController* b = uikit::ConnectGameController(uikit::GameController::Extended("B"));
    a->extended->buttons[uikit::kButtonA] = {1, true};
    b->extended->buttons[uikit::kButtonA] = {1, true};
    IOSUpdateJoystickData();
    EXPECT_TRUE(Key(1, 14));
    EXPECT_TRUE(Key(2, 14));
    EXPECT_TRUE(Key(0, 14));
    // Only the first controller lets go. Its release must not overwrite the aggregate, which B
    // still holds down.
    a->extended->buttons[uikit::kButtonA] = {0, false};
    IOSUpdateJoystickData();
    EXPECT_FALSE(Key(1, 14));
    EXPECT_TRUE(Key(0, 14));
    // The index is zero-based, so 1 removes joystick 2. B goes away without releasing its button,
    // and the aggregate must still drop on the next poll.
    ASSERT_TRUE(uikit::DisconnectGameController(1));
    IOSUpdateJoystickData();
    EXPECT_FALSE(Key(0, 14));
    EXPECT_EQ(IOSGetJoystickCount(), 1);
}

TEST_F(GameControllerTest, NamesDescribeProfileAndConnection)
{
    char buffer[128];
    IOSGetJoystickName(0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "unknown");
    ResetJoystickPolling();
    uikit::ConnectGameController(uikit::GameController::Extended("Forwarded Pad"));
    uikit::GameController* wired = uikit::ConnectGameController(uikit::GameController::Basic("Stick"));
    wired->attachedToDevice = true;
    // The argument counts from 0 but the text counts from 1, so index 0 gives "joystick 1".
    IOSGetJoystickName(0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "[extended,unknown] joystick 1 by Forwarded Pad");
    IOSGetJoystickName(1, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "[basic,wired] joystick 2 by Stick");
    // Eight bytes leave room for seven characters and the terminator, so the name is cut right
    // after "[basic,".
    char small[8];
    IOSGetJoystickName(1, small, sizeof(small));
    EXPECT_STREQ(small, "[basic,");
}

TEST_F(GameControllerTest, DerivedAttitudeAndRateFromGravity)
{
    const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    float q[4];
    // Equal directions need no rotation, so the result is the identity with its scalar part,
    // stored last, equal to 1.
    QuaternionFromTo(down, down, q);
    EXPECT_EQ(q[3], 1.0f);
    QuaternionFromTo(up, down, q);
    EXPECT_EQ(q[2], 1.0f);
    EXPECT_EQ(q[3], 0.0f);

    // Static storage lets the lambda read the variable without a capture.
    static double now = 100.0;
    SetJoystickClock([] { return now; });
    uikit::GameController* pad = uikit::ConnectGameController(uikit::GameController::Extended("M"));
    pad->motion.emplace();
    // The controller answers the query and says it has no attitude or rotation rate, so the poll
    // has to derive both from gravity.
    pad->motion->answersHasAttitude = true;
    pad->motion->hasAttitudeAndRotationRate = false;
    IOSUpdateJoystickData();  // the identity at 100 s
    // Tilted about y by atan(0.5) in half a second: a positive rate over (now - previous).
    pad->motion->gravity[0] = 0.5f;
    now = 100.5;
    IOSUpdateJoystickData();
    // atan(0.5) is about 0.4636 rad; over 0.5 s that gives a rate of about 0.927 rad/s.
    EXPECT_NEAR(Axis(1, 21), std::atan(0.5f) / 0.5f, 1e-4f);
    EXPECT_EQ(Axis(1, 15), 0.5f);
    const float turned = Axis(1, 25);
    EXPECT_GT(turned, 0.0f);
    // The same timestamp again: no rate, never an infinite one; the attitude is still reported.
    IOSUpdateJoystickData();
    for (int32_t axis = 21; axis <= 23; ++axis)
        EXPECT_EQ(Axis(1, axis), 0.0f) << axis;
    EXPECT_EQ(Axis(1, 25), turned);
    // TearDown makes no SetJoystickClock call, so the test removes its own clock here.
    SetJoystickClock(nullptr);
}
}  // namespace

// --- A controller scenario into the engine's input manager ---------------------------------------

#include "Kits/UIKit/Scenario.h"
#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"

namespace
{
// Runs the same polling with a null sink, so the results land in the input manager and are read
// back through m_Input, including the down and up edges that the recording maps cannot show.
struct ControllerScenarioTest : ManagersTest
{
    uikit::Scenario scenario;
    void SetUp() override
    {
        ManagersTest::SetUp();
        uikit::ResetGameControllers();
        ResetJoystickPolling();
        SetJoystickSink(nullptr);
    }
    void TearDown() override
    {
        // Polling and controllers are reset while the managers still exist; the base class tears
        // those down last.
        ResetJoystickPolling();
        uikit::ResetGameControllers();
        ManagersTest::TearDown();
    }
    // The events up to the tick, then one poll and the end of the frame's key edges.
    void Frame(uint64_t tick)
    {
        // Ending the previous frame comes first so that the edges made by this poll are still
        // there when the test checks them after Frame returns.
        m_Input->InputEndFrame();
        for (const uikit::ScenarioEvent& e : scenario.TakeEventsUpTo(tick))
            uikit::ApplyControllerEvent(e);
        IOSUpdateJoystickData();
    }
    bool Key(int32_t joystick, int32_t button) const { return m_Input->GetKey(GetJoystickButtonKeyCode(joystick, button)); }
};

TEST_F(ControllerScenarioTest, TwoGamepadsPausesAndADisconnect)
{
    std::string error;
    // Connection order sets the numbering: One is index 0 and joystick 1, Two is index 1 and
    // joystick 2. A button event without a value counts as a full press, and value=0 alone
    // releases it.
    ASSERT_TRUE(scenario.Parse("1 controller-connect profile=extended vendor=One\n"
                               "1 controller-connect profile=extended vendor=Two\n"
                               "2 controller-stick index=0 stick=left x=0 y=1\n"
                               "2 controller-button index=0 button=left-trigger value=0.4 pressed=0\n"
                               "2 controller-button index=0 button=a\n"
                               "2 controller-button index=1 button=a\n"
                               "3 controller-pause index=1\n"
                               "4 controller-button index=0 button=a value=0\n"
                               "5 controller-disconnect index=1\n",
                               error))
        << error;
    Frame(1);
    EXPECT_EQ(IOSGetJoystickCount(), 2);
    Frame(2);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 1), -1.0f);
    EXPECT_FALSE(Key(1, 10));
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 10), 1.0f);
    EXPECT_TRUE(Key(1, 14));
    EXPECT_TRUE(Key(2, 14));
    EXPECT_TRUE(Key(0, 14));
    // The aggregate was up in frame 1, so the first press in frame 2 also gives a down edge.
    EXPECT_TRUE(m_Input->GetKeyDown(GetJoystickButtonKeyCode(0, 14)));
    Frame(3);  // the pause shows for this poll only
    EXPECT_TRUE(Key(2, 0));
    EXPECT_TRUE(Key(0, 0));
    Frame(4);
    EXPECT_FALSE(Key(2, 0));
    EXPECT_FALSE(Key(0, 0));
    EXPECT_FALSE(Key(1, 14));
    EXPECT_TRUE(Key(0, 14));  // joystick 2 still holds A
    // Joystick 2 disconnects while still holding A. No release event exists for it, yet the
    // aggregate must go up and report the up edge.
    Frame(5);
    EXPECT_EQ(IOSGetJoystickCount(), 1);
    EXPECT_FALSE(Key(0, 14));
    EXPECT_TRUE(m_Input->GetKeyUp(GetJoystickButtonKeyCode(0, 14)));
}
}  // namespace
