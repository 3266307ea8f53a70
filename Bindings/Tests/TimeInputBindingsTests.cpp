// VexraEngine.Time and VexraEngine.Input through their internal calls: the fixed record inside a
// fixed step, the time-scale rule, and the range errors of key and mouse-button queries.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
using VexraEngine::Input;
using VexraEngine::Time;

class TimeInputBindings : public BindingsTest
{
protected:
    static inline double& s_Now = TestTimeAndInputManagers::now;

    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Managers.Make(10.0);
        m_Time = m_Managers.time;
        m_Input = m_Managers.input;
    }
    void TearDown() override
    {
        m_Managers.Destroy();
        BindingsTest::TearDown();
    }

    template <class Call>
    static std::string ArgumentError(Call call)
    {
        try
        {
            call();
        }
        catch (System::ArgumentException* e)
        {
            return std::string(Scripting::StringToCoreString(e->message).c_str());
        }
        return "";
    }

    TestTimeAndInputManagers m_Managers;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};

TEST_F(TimeInputBindings, DeltaTimeIsTheFixedStepInsideTheFixedLoopAndTheFrameStepAfter)
{
    m_Time->ResetTime(true);
    s_Now += 0.05;
    m_Time->Update();
    m_Time->StepFixedTime();
    m_Time->StepFixedTime();
    s_Now += 0.05;
    m_Time->Update();
    s_Now += 0.05;
    m_Time->Update();
    EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.05f);
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        ++steps;
        EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.02f);
        EXPECT_LE(Time::get_time(), static_cast<float>(m_Time->GetDynamicTime()));
    }
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.05f);
    EXPECT_EQ(Time::get_frameCount(), 3);
    EXPECT_NEAR(Time::get_realtimeSinceStartup(), 0.15f, 1e-5);
}

TEST_F(TimeInputBindings, TimeScaleOutOfRangeIsReportedAndIgnored)
{
    LogCapture capture;
    Time::set_timeScale(100.5f);
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_TRUE(capture.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
    Time::set_timeScale(0.5f);
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
}

TEST_F(TimeInputBindings, KeyAndMouseQueriesCheckTheirRange)
{
    m_Input->SetKeyState(32, true);
    m_Input->SetKeyState(324, true);
    EXPECT_TRUE(Input::GetKey(32));
    EXPECT_TRUE(Input::GetKeyDown(32));
    EXPECT_FALSE(Input::GetKey(0));
    EXPECT_TRUE(Input::GetKey(CV_LIT(u"space")));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetButton(CV_LIT(u"Jump")));
    EXPECT_TRUE(Input::get_anyKeyDown());
    struct Case
    {
        const char* what;
        std::string (*call)();
        const char* message;
    };
    const Case cases[] = {
        {"key 570", [] { return ArgumentError([] { Input::GetKey(570); }); }, "Invalid KeyCode enum."},
        {"key -1", [] { return ArgumentError([] { Input::GetKeyUp(-1); }); }, "Invalid KeyCode enum."},
        {"key name", [] { return ArgumentError([] { Input::GetKey(CV_LIT(u"Space")); }); },
         "Input Key named: Space is unknown"},
        {"mouse 7", [] { return ArgumentError([] { Input::GetMouseButton(7); }); }, "Invalid mouse button index."},
        {"mouse -1", [] { return ArgumentError([] { Input::GetMouseButtonDown(-1); }); },
         "Invalid mouse button index."},
        {"mouse 6", [] { return ArgumentError([] { Input::GetMouseButtonUp(6); }); }, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.message) << c.what;
}

TEST_F(TimeInputBindings, MousePositionCarriesAZeroDepth)
{
    m_Input->SetMousePosition(Vector2f(12.0f, 34.0f));
    const Vector3f position = Input::get_mousePosition();
    EXPECT_EQ(position.x, 12.0f);
    EXPECT_EQ(position.y, 34.0f);
    EXPECT_EQ(position.z, 0.0f);
}
}  // namespace
