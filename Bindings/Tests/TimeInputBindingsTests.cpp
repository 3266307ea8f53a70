// VexraEngine.Time and VexraEngine.Input through their internal calls: the fixed record inside a
// fixed step, the time-scale rule, the range errors of key and mouse-button queries, touches and
// acceleration from a scripted touch source, and VexraEngine.TouchScreenKeyboard without a record.
#include <cstring>
#include <string>

#include "Bindings/InputBindings.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
using VexraEngine::Input;
using VexraEngine::Time;

// Feeds time, keys, mouse and touches in on the native side and reads them back through the script
// calls. SetUp makes a time manager and an input manager for each test, and time moves when a test
// advances s_Now and then calls Update, so the expected values do not depend on the real clock.
// Out-of-range queries throw argument exceptions, while a bad time scale is logged and ignored.
// The touch source and the on-screen keyboard are set through free functions, so the tests that
// use them put them back themselves.
class TimeInputBindings : public BindingsTest
{
protected:
    // A reference to the managers' shared test clock, not a copy: adding to it is what the next
    // Update sees.
    static inline double& s_Now = TestTimeAndInputManagers::now;

    void SetUp() override
    {
        // The base fixture comes up before the managers, and TearDown takes them down in the
        // reverse order.
        BindingsTest::SetUp();
        m_Managers.Make(10.0);
        // Borrowed from m_Managers, which destroys both in TearDown.
        m_Time = m_Managers.time;
        m_Input = m_Managers.input;
    }
    void TearDown() override
    {
        m_Managers.Destroy();
        BindingsTest::TearDown();
    }

    // Returns the message of the argument exception, or an empty string when the call goes
    // through, so accepted and refused inputs fit in one table. Other exception types are not
    // caught here.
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
    // Two fixed steps are taken by hand during the first frame, before the later frames build up
    // the steps that the loop counts.
    m_Time->StepFixedTime();
    m_Time->StepFixedTime();
    s_Now += 0.05;
    m_Time->Update();
    s_Now += 0.05;
    m_Time->Update();
    EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.05f);
    int steps = 0;
    // StepFixedTime returns true for each step still due. Inside such a step the delta is the
    // fixed 0.02; the call that returns false leaves the frame's own 0.05 in place, as checked
    // after the loop.
    while (m_Time->StepFixedTime())
    {
        ++steps;
        EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.02f);
        // Fixed time must not run ahead of the frame's time. The double is narrowed to float so
        // that both sides have the precision a script sees.
        EXPECT_LE(Time::get_time(), static_cast<float>(m_Time->GetDynamicTime()));
    }
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(Time::get_deltaTime(), 0.05f);
    // Three Update calls make three frames; fixed steps do not count. Real time is measured from
    // the start, 3 * 0.05 = 0.15, without the 10 the managers were made with.
    EXPECT_EQ(Time::get_frameCount(), 3);
    EXPECT_NEAR(Time::get_realtimeSinceStartup(), 0.15f, 1e-5);
}

TEST_F(TimeInputBindings, TimeScaleOutOfRangeIsReportedAndIgnored)
{
    LogCapture capture;
    Time::set_timeScale(100.5f);
    // The refused value is dropped rather than clamped to 100: the scale stays at 1.
    EXPECT_EQ(Time::get_timeScale(), 1.0f);
    EXPECT_TRUE(capture.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."));
    Time::set_timeScale(0.5f);
    EXPECT_EQ(Time::get_timeScale(), 0.5f);
}

TEST_F(TimeInputBindings, KeyAndMouseQueriesCheckTheirRange)
{
    m_Input->SetKeyState(32, true);
    // Mouse buttons share the key table starting at code 323, so 324 is button 1, queried below as
    // GetMouseButton(1).
    m_Input->SetKeyState(324, true);
    EXPECT_TRUE(Input::GetKey(32));
    // No Update has run since the key was set, so the press still counts as new in this frame.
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
    // Values on both sides of the limits. Button 6 is the last valid one, so its expected message
    // is empty, and 7 is the first refused. Key names are case-sensitive: "space" was accepted
    // above, "Space" is unknown.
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

// Two scripted touches (finger ids 4 and 9) and a reading of (0.25, -1, 0.5) G.
struct ScriptedTouches
{
    static int32_t Count() { return 2; }
    static bool Get(int32_t index, void* record)
    {
        // Zero-initialised, so fields not set below have a defined value when the whole record is
        // copied.
        VexraEngine::Touch touch{};
        // Index 0 gives finger 4 at (0, 20) with phase 0, index 1 gives finger 9 at (10, 20) with
        // phase 1. Finger ids differ from indexes, so mixing them up would show.
        touch.m_FingerId = index == 0 ? 4 : 9;
        touch.m_Position = Vector2f(10.0f * index, 20.0f);
        touch.m_Phase = index;
        // The destination is untyped, so the caller must provide room for a whole Touch.
        std::memcpy(record, &touch, sizeof(touch));
        return true;
    }
    static void Acceleration(float out[3])
    {
        out[0] = 0.25f;
        out[1] = -1.0f;
        out[2] = 0.5f;
    }
};

TEST_F(TimeInputBindings, TouchesAndAccelerationComeFromTheScriptedSourceAndIndexesAreChecked)
{
    // Without a source there are no touches and no acceleration, and even index 0 is out of
    // bounds.
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_acceleration().y, 0.0f);
    EXPECT_MANAGED_THROW(Input::GetTouch(0), System::ArgumentException, "Index out of bounds.");
    SetScriptTouchSource({&ScriptedTouches::Count, &ScriptedTouches::Get, &ScriptedTouches::Acceleration});
    EXPECT_EQ(Input::get_touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).get_fingerId(), 4);
    EXPECT_EQ(Input::GetTouch(1).get_fingerId(), 9);
    EXPECT_EQ(Input::GetTouch(1).get_position().x, 10.0f);
    // The first index past the two touches, the one just below zero, and the lowest possible
    // integer. The scripted Get accepts any index, so the refusal has to come from the binding.
    for (int32_t index : {2, -1, INT32_MIN})
        EXPECT_MANAGED_THROW(Input::GetTouch(index), System::ArgumentException, "Index out of bounds.");
    const Vector3f acceleration = Input::get_acceleration();
    EXPECT_EQ(acceleration.x, 0.25f);
    EXPECT_EQ(acceleration.y, -1.0f);
    EXPECT_EQ(acceleration.z, 0.5f);
    // Mouse button 6 is key code 329.
    m_Input->SetKeyState(329, true);
    EXPECT_TRUE(Input::GetMouseButton(6));
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());
    // Null callbacks remove the source again, so later tests start without touches as this one
    // did.
    SetScriptTouchSource({nullptr, nullptr, nullptr});
}

TEST_F(TimeInputBindings, KeyNamesAndAxesThatAreUnknown)
{
    // An empty string and a default-made one give the same message, with nothing between the two
    // spaces where the name would stand.
    EXPECT_MANAGED_THROW(Input::GetKey(cv::Str(CV_LIT(u""))), System::ArgumentException, "Input Key named:  is unknown");
    EXPECT_MANAGED_THROW(Input::GetKey(cv::Str()), System::ArgumentException, "Input Key named:  is unknown");
    // Unlike unknown keys, unknown axes and buttons do not throw; they read as 0 and not pressed.
    EXPECT_EQ(Input::GetAxis(CV_LIT(u"No Such Axis")), 0.0f);
    EXPECT_FALSE(Input::GetButtonDown(CV_LIT(u"No Such Axis")));
    // A lone surrogate and a long name convert and are simply unknown.
    const char16_t lone[] = {u'K', 0xD800, u'x'};
    // Caught by hand because only the start of the message is compared: what the lone surrogate
    // turns into is left open. If nothing is thrown, the string stays empty and the prefix check
    // fails.
    std::string message;
    try
    {
        Input::GetKey(cv::Str(cv::NewString(lone, 3)));
    }
    catch (System::ArgumentException* e)
    {
        message = Utf8Of(e->message);
    }
    EXPECT_EQ(message.rfind("Input Key named: K", 0), 0u) << message;
    const std::u16string longName(100000, u'q');
    EXPECT_EQ(Input::GetAxisRaw(cv::Str(cv::NewString(longName.c_str(), static_cast<int32_t>(longName.size())))), 0.0f);
}

TEST_F(TimeInputBindings, AKeyboardWithoutItsRecordAnswersEmptyAndIgnoresSetters)
{
    // Gives the keyboard a text of its own first, so reading "typed" later shows that Open
    // replaced it.
    IOSKeyboardSetParams(0, 1, 0, 0, 0, "kept", "");
    IOSKeyboardShow();
    VexraEngine::TouchScreenKeyboard* keyboard = VexraEngine::TouchScreenKeyboard::Open(CV_LIT(u"typed"));
    EXPECT_EQ(Utf8Of(keyboard->get_text()), "typed");
    keyboard->Destroy();
    // The second call checks that destroying a keyboard whose record is already gone does no harm.
    keyboard->Destroy();
    EXPECT_EQ(Utf8Of(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->set_text(CV_LIT(u"lost"));
    keyboard->set_active(false);
    // Asks the platform keyboard itself: it still holds the opening text, so the setter on the
    // destroyed wrapper did not reach it.
    EXPECT_EQ(IOSKeyboardGetText(), "typed") << "a destroyed keyboard's setters do nothing";

    // A null `this` (the native bodies are called with it directly).
    EXPECT_EQ(Utf8Of(cv::Str(TouchScreenKeyboard_get_text(nullptr))), "");
    EXPECT_EQ(TouchScreenKeyboard_get_active(nullptr), 0);
    TouchScreenKeyboard_set_text(nullptr, nullptr);
    TouchScreenKeyboard_set_active(nullptr, 1);
    TouchScreenKeyboard_Destroy(nullptr);
    EXPECT_EQ(IOSKeyboardGetText(), "typed");
    // The keyboard was shown at the start and destroying the wrapper is not relied on to close it,
    // so it is hidden explicitly.
    IOSKeyboardHide();
}
}  // namespace
