#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"

namespace
{
using InputManagerTest = ManagersTest;

constexpr int32_t kRight = 275;
constexpr int32_t kLeft = 276;

InputAxis& AddKeyAxis(InputManager& input, const char* name, bool snap)
{
    InputAxis& axis = input.GetAxes().emplace_back(core::string(name));
    axis.positiveButton = kRight;
    axis.negativeButton = kLeft;
    axis.sensitivity = 3.0f;
    axis.gravity = 3.0f;
    axis.snap = snap;
    return axis;
}

TEST_F(InputManagerTest, KeyAxisFollowsSensitivityGravityAndSnap)
{
    struct Frame
    {
        bool right, left;
        float expected, expectedRaw;
    };
    struct Case
    {
        const char* what;
        bool snap;
        float start;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"hold then release", false, 0.0f,
         {{true, false, 0.3f, 1}, {true, false, 0.6f, 1}, {true, false, 0.9f, 1}, {true, false, 1.0f, 1},
          {false, false, 0.7f, 0}, {false, false, 0.4f, 0}, {false, false, 0.1f, 0}, {false, false, 0.0f, 0}}},
        {"opposite key with snap", true, 0.6f, {{false, true, 0.0f, -1}, {false, true, -0.3f, -1}}},
        {"opposite key without snap", false, 0.6f, {{false, true, 0.0f, -1}}},
        {"both keys freeze", false, 0.6f, {{true, true, 0.6f, 0}, {true, true, 0.6f, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Input->GetAxes().clear();
        m_Input->ResetInputAxes();
        InputAxis& axis = AddKeyAxis(*m_Input, "Test", c.snap);
        axis.value = c.start;
        for (const Frame& frame : c.frames)
        {
            m_Input->SetKeyState(kRight, frame.right);
            m_Input->SetKeyState(kLeft, frame.left);
            m_Input->ProcessInput(0.1f);
            EXPECT_NEAR(m_Input->GetAxis("Test"), frame.expected, 1e-5);
            EXPECT_EQ(m_Input->GetAxisRaw("Test"), frame.expectedRaw);
            m_Input->InputEndFrame();
        }
    }
}

TEST_F(InputManagerTest, JoystickAxisAppliesDeadZoneSensitivityAndInvert)
{
    struct Case
    {
        float raw;
        bool invert;
        float expected, expectedRaw;
    };
    const Case cases[] = {
        {0.1f, false, 0.0f, 0.1f},    {0.595f, false, 0.5f, 0.595f},   {1.5f, false, 1.0f, 1.5f},
        {-0.595f, false, -0.5f, -0.595f}, {0.595f, true, -0.5f, -0.595f}, {-2.0f, false, -1.0f, -2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw);
        m_Input->GetAxes().clear();
        InputAxis& axis = m_Input->GetAxes().emplace_back(core::string("Stick"));
        axis.type = kAxisJoystick;
        axis.dead = 0.19f;
        axis.sensitivity = 1.0f;
        axis.invert = c.invert;
        axis.joyNum = 2;
        m_Input->SetJoystickAxis(2, 0, c.raw);
        // Running twice checks that the inversion of the previous frame is undone.
        m_Input->ProcessInput(0.1f);
        m_Input->ProcessInput(0.1f);
        EXPECT_NEAR(m_Input->GetAxes()[0].value, c.expected, 1e-5);
        EXPECT_NEAR(m_Input->GetAxes()[0].rawValue, c.expectedRaw, 1e-6);
    }
}

TEST_F(InputManagerTest, AxesOfOneNameGiveTheValueOfLargestMagnitude)
{
    // The default list holds a key and a joystick "Horizontal".
    m_Input->SetKeyState(kRight, true);
    m_Input->SetJoystickAxis(1, 0, -0.9f);
    m_Input->ProcessInput(0.1f);   // key axis 0.3, joystick axis -(0.71/0.81)
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -(0.9f - 0.19f) / 0.81f, 1e-5);
    EXPECT_EQ(m_Input->GetAxis("No such axis"), 0.0f);
    EXPECT_FALSE(m_Input->GetButton("No such axis"));
}

TEST_F(InputManagerTest, JoystickRowZeroCombinesRowsAndIndicesBeyondTheTableAreIgnored)
{
    m_Input->SetJoystickAxis(0, 3, 0.99f);   // overwritten by the combination
    m_Input->SetJoystickAxis(1, 3, 0.4f);
    m_Input->SetJoystickAxis(4, 3, -0.6f);
    m_Input->SetJoystickAxis(7, 3, 0.6f);    // a tie: the earlier row wins
    m_Input->SetJoystickAxis(12, 0, 1.0f);
    m_Input->SetJoystickAxis(1, 28, 1.0f);
    m_Input->ProcessInput(0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 3), -0.6f);
    EXPECT_EQ(m_Input->GetJoystickAxis(0, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 28), 0.0f);
}

TEST_F(InputManagerTest, KeyPressedAndReleasedInOneFrameReadsDownHeldAndUpOnlyInThatFrame)
{
    m_Input->SetKeyState(32, true);
    m_Input->SetKeyState(32, false);
    EXPECT_TRUE(m_Input->GetKey(32));
    EXPECT_TRUE(m_Input->GetKeyDown(32));
    EXPECT_TRUE(m_Input->GetKeyUp(32));
    EXPECT_TRUE(m_Input->GetAnyKey());
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(32));
    EXPECT_FALSE(m_Input->GetKeyDown(32));
    EXPECT_FALSE(m_Input->GetKeyUp(32));
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_FALSE(m_Input->GetAnyKeyDown());
}

TEST_F(InputManagerTest, MouseAxesReadTheFrameDeltasAndButtonsOnThemCountOnlyForGetButton)
{
    m_Input->SetMouseDelta(Vector2f(25.0f, -10.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, 3.0f));
    m_Input->ProcessInput(0.1f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse X"), 2.5f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse ScrollWheel"), 0.3f);
    for (InputAxis& axis : m_Input->GetAxes())
        if (axis.GetName() == "Mouse X")
            axis.positiveButton = 100;
    m_Input->SetKeyState(100, true);
    EXPECT_TRUE(m_Input->GetButton("Mouse X"));
    EXPECT_FALSE(m_Input->GetButtonDown("Mouse X"));
    m_Input->InputEndFrame();
    m_Input->ProcessInput(0.1f);
    EXPECT_EQ(m_Input->GetAxis("Mouse X"), 0.0f);
}

// The stored form of one axis, built field by field independently of the class's transfer.
void StoreAxis(StoredStream& s, const std::string& name, const std::string& positive, float sensitivity)
{
    s.String(name).String("").String("").String("").String(positive).String("").String("");
    s.Float(3.0f).Float(0.001f).Float(sensitivity).Bool(true).Bool(false).Align();
    s.Int(0).Int(0).Int(0);
}

TEST_F(InputManagerTest, StoredAxesLoadWithButtonsByNameAndUnknownNamesBecomeNoButton)
{
    StoredStream s;
    s.Int(2);
    StoreAxis(s, "Throttle", "page up", 2.0f);
    StoreAxis(s, "Brake", "no such key", 4.0f);
    ASSERT_TRUE(ReadObjectBytes(*m_Input, s.Get()));
    ASSERT_EQ(m_Input->GetAxes().size(), 2u);
    const InputAxis& throttle = m_Input->GetAxes()[0];
    EXPECT_EQ(throttle.GetName(), "Throttle");
    EXPECT_EQ(throttle.positiveButton, 280);
    EXPECT_EQ(throttle.sensitivity, 2.0f);
    EXPECT_TRUE(throttle.snap);
    EXPECT_EQ(m_Input->GetAxes()[1].positiveButton, 0);
    m_Input->SetKeyState(280, true);
    EXPECT_TRUE(m_Input->GetButton("Throttle"));   // the name hash was computed on reading

    // Written back, the known name comes out again and the unknown one as no button.
    StoredStream expected;
    expected.Int(2);
    StoreAxis(expected, "Throttle", "page up", 2.0f);
    StoreAxis(expected, "Brake", "", 4.0f);
    const TransferBytes written = WriteObjectBytes(*m_Input);
    const TransferBytes wanted = expected.Get();
    EXPECT_TRUE(written.size() == wanted.size() && std::equal(written.begin(), written.end(), wanted.begin()));
}

TEST_F(InputManagerTest, AStoredAxisCountBeyondTheRemainingBytesFailsAndKeepsTheDefaults)
{
    StoredStream s;
    s.Int(1000000);
    StoreAxis(s, "Only", "space", 1.0f);
    EXPECT_FALSE(ReadObjectBytes(*m_Input, s.Get()));
    EXPECT_EQ(m_Input->GetAxes().size(), 18u);
    EXPECT_EQ(m_Input->GetAxes()[0].GetName(), "Horizontal");
}

TEST_F(InputManagerTest, ResetRebuildsTheDefaultAxesInTableOrder)
{
    m_Input->GetAxes().clear();
    m_Input->Reset();
    const char* expected[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                              "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                              "Submit", "Submit", "Cancel"};
    ASSERT_EQ(m_Input->GetAxes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(m_Input->GetAxes()[i].GetName(), expected[i]) << i;
    EXPECT_EQ(m_Input->GetAxes()[2].altPositiveButton, 323);      // "mouse 0"
    EXPECT_EQ(m_Input->GetAxes()[15].altPositiveButton, 330);     // "joystick button 0"
    EXPECT_TRUE(m_Input->GetAxes()[10].invert);
}
}  // namespace
