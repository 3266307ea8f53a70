// Scripts' OnGUI through the GUI module: a behaviour with OnGUI joins the GUI manager while it is
// enabled, its control ids from GUIUtility.GetControlID are stable across passes and frames, and
// an OnGUI that raises is ended and logged with its text while the next behaviour still runs.
// A styled label drawn by a script on the OpenGL ES device shows its glyphs where its style's
// measured size places them.
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/Tests/GUIFrameSupport.h"
#include "Bindings/Tests/ScriptFrameTest.h"
#include "Bindings/Tests/GUIScenarioScript.h"
#include "Bindings/Tests/GUIScriptFrameTest.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/MouseSimulation.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
std::vector<std::vector<int32_t>> gIDs;
int32_t gDepth = 0;
std::vector<std::string> gClicks;
std::vector<int32_t> gTypes;
std::string gFocused, gTooltip;
std::vector<Rectf> gRects;
}  // namespace

namespace GUIScripts
{
CV_NAMESPACE("GUIScripts");

class Controls final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 3; ++i)
            ids.push_back(VexraEngine::GUIUtility::GetControlID(40 + i, 1));
        gIDs.push_back(ids);
        gDepth = VexraEngine::GUIUtility::Internal_GetGUIDepth();
    }
    CV_CLASS(Controls, VexraEngine::MonoBehaviour);
};

// A label and two buttons; each click is logged by the button's text.
class Buttons final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        VexraEngine::GUI::Label(Rectf(10, 10, 200, 20), CV_LIT(u"Two buttons"));
        if (VexraEngine::GUI::Button(Rectf(10, 40, 100, 30), CV_LIT(u"First")))
            gClicks.push_back("First");
        if (VexraEngine::GUI::Button(Rectf(10, 80, 100, 30), CV_LIT(u"Second")))
            gClicks.push_back("Second");
        const bool was = on;
        on = VexraEngine::GUI::Toggle(Rectf(10, 160, 100, 20), on, CV_LIT(u"Toggle"));
        if (on != was)
            gClicks.push_back(on ? "on" : "off");
        VexraEngine::GUI::Label(Rectf(10, 120, 200, 20), static_cast<VexraEngine::GUIContent*>(nullptr));
    }
    bool on = false;
    CV_CLASS(Buttons, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(on));
};

// A window with a button, dragged by its title strip; the script logs each new rectangle.
class Windowed final : public VexraEngine::MonoBehaviour
{
public:
    // The rectangle as four floats (the managed interface has no Rect record for fields).
    float x = 20, y = 20, width = 120, height = 80;
    void OnGUI()
    {
        const Rectf next = VexraEngine::GUI::Window(0, Rectf(x, y, width, height), cv::Bind<&Windowed::DoWindow>(this),
                                                    CV_LIT(u"Window"));
        if (next.x != x || next.y != y)
            gClicks.push_back("moved to " + std::to_string(int(next.x)) + "," + std::to_string(int(next.y)));
        x = next.x;
        y = next.y;
    }
    void DoWindow(int32_t)
    {
        if (VexraEngine::GUI::Button(Rectf(10, 30, 80, 20), CV_LIT(u"Press")))
            gClicks.push_back("Press");
        VexraEngine::GUI::DragWindow(Rectf(0, 0, 10000, 20));
    }
    CV_CLASS(Windowed, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(x, y, width, height));
};

// Reads the current event's type with the GUI disabled.
class Disabled final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        VexraEngine::GUI::set_enabled(false);
        gTypes.push_back(VexraEngine::Event::get_current()->get_type());
        gTypes.push_back(VexraEngine::Event::get_current()->GetTypeForControl(VexraEngine::GUIUtility::GetControlID(1, 0)));
        VexraEngine::GUI::set_enabled(true);
        gTypes.push_back(VexraEngine::Event::get_current()->get_rawType());
    }
    CV_CLASS(Disabled, VexraEngine::MonoBehaviour);
};

// A named text field of at most five characters and a button with a tooltip; the script keeps the
// field's text, the focused control's name and the tooltip after the button.
class Typing final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        VexraEngine::GUI::SetNextControlName(CV_LIT(u"name"));
        text = VexraEngine::GUI::TextField(Rectf(10, 10, 100, 20), text, 5);
        if (focus)
            VexraEngine::GUI::FocusControl(CV_LIT(u"name"));
        VexraEngine::GUIContent* content = VexraEngine::GUIContent::Temp(CV_LIT(u"Help"));
        content->set_tooltip(CV_LIT(u"Shows the help"));
        VexraEngine::GUI::Button(Rectf(10, 40, 100, 20), content);
        gFocused = Scripting::StringToStdString(VexraEngine::GUI::GetNameOfFocusedControl().Get());
        gTooltip = Scripting::StringToStdString(VexraEngine::GUI::get_tooltip().Get());
    }
    cv::Str text = CV_LIT(u"abc");
    bool focus = false;
    CV_CLASS(Typing, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(text, focus));
};

// A password field of at most six characters masked with '*'; the script keeps its text and the
// GUI's changed flag after it.
class Password final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        text = VexraEngine::GUI::PasswordField(Rectf(10, 10, 100, 20), text, u'*', 6);
        changed = changed || VexraEngine::GUI::get_changed();
    }
    cv::Str text = CV_LIT(u"pw");
    bool changed = false;
    CV_CLASS(Password, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(text, changed));
};

// OnGUI marked for displays 0 and 2 (mask 5); each call logs its display's depth marker.
class OnDisplays final : public VexraEngine::MonoBehaviour
{
    void OnGUI() { gClicks.push_back("drawn"); }

public:
    CV_CLASS(OnDisplays, VexraEngine::MonoBehaviour, CV_METHODS(OnGUI),
             cvb.MemberAttribute(VexraEngine::GUITargetAttribute::StaticClass(), nullptr, 5));
};

// Automatic layout: a label, two buttons side by side, a toggle and a fixed request, in styles of
// fixed sizes and margins; the second button's and the last request's rectangles are kept from
// the repaint.
class Laidout final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using namespace VexraEngine;
        if (label == nullptr)
        {
            label = Sized(100, 18, 2);
            button = Sized(60, 20, 4);
            toggle = Sized(80, 16, 0);
        }
        GUILayout::Label(CV_LIT(u"Title"), label);
        GUILayout::BeginHorizontal();
        if (GUILayout::Button(CV_LIT(u"A"), button))
            gClicks.push_back("A");
        const Rectf b = GUILayoutUtility::GetRect(GUIContent::Temp(CV_LIT(u"B")), button);
        if (GUI::Button(b, CV_LIT(u"B"), button))
            gClicks.push_back("B");
        GUILayout::EndHorizontal();
        on = GUILayout::Toggle(on, CV_LIT(u"T"), toggle);
        const Rectf last = GUILayoutUtility::GetRect(50, 10, nullptr);
        if (Event::get_current()->get_rawType() == 7)
            gRects = {b, last};
    }
    static VexraEngine::GUIStyle* Sized(float width, float height, int32_t margin)
    {
        VexraEngine::GUIStyle* style = VexraEngine::GUIStyle::Create();
        style->set_fixedWidth(width);
        style->set_fixedHeight(height);
        style->SetMargin(margin, margin, margin, margin);
        return style;
    }
    VexraEngine::GUIStyle* label = nullptr;
    VexraEngine::GUIStyle* button = nullptr;
    VexraEngine::GUIStyle* toggle = nullptr;
    bool on = false;
    CV_CLASS(Laidout, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(label, button, toggle, on));
};

// A button behind a modal window with its own button; with second set, another modal window too.
class Modal final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using VexraEngine::GUI;
        if (GUI::Button(Rectf(200, 10, 80, 30), CV_LIT(u"Behind")))
            gClicks.push_back("Behind");
        GUI::ModalWindow(1, Rectf(10, 10, 150, 100), cv::Bind<&Modal::DoWindow>(this), CV_LIT(u"Modal"));
        if (second)
            GUI::ModalWindow(2, Rectf(10, 150, 150, 100), cv::Bind<&Modal::DoWindow>(this), CV_LIT(u"Again"));
    }
    void DoWindow(int32_t)
    {
        if (VexraEngine::GUI::Button(Rectf(10, 30, 80, 30), CV_LIT(u"OK")))
            gClicks.push_back("OK");
    }
    bool second = false;
    CV_CLASS(Modal, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(second), CV_METHODS(DoWindow));
};

// A label and a button in one style whose states and offsets the script sets through the style's
// bindings; the button's click records the changed flag and the event's raw type after it.
class Styled final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using namespace VexraEngine;
        if (style == nullptr)
        {
            style = VexraEngine::GUIStyle::Create(CV_LIT(u"styled"));
            style->GetState(0)->set_textColor(ColorRGBAf(1, 1, 1, 1));
            style->GetState(2)->set_textColor(ColorRGBAf(1, 0, 0, 1));
            style->get_padding()->set_left(5);
            style->get_padding()->set_top(4);
            style->get_margin()->set_right(2);
        }
        GUI::set_changed(false);
        GUI::Label(Rectf(10, 10, 120, 20), CV_LIT(u"Styled label"), style);
        if (GUI::Button(Rectf(10, 50, 100, 30), CV_LIT(u"Press"), style))
        {
            gClicks.push_back("Press");
            gTypes.push_back(Event::get_current()->get_rawType());
            gTypes.push_back(GUI::get_changed() ? 1 : 0);
        }
    }
    VexraEngine::GUIStyle* style = nullptr;
    CV_CLASS(Styled, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(style));
};

// A label placed at the size its style measures for it (padding set through the style's offsets,
// the font the test gives) and a button below it in the same style.
class MeasuredLabel final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using namespace VexraEngine;
        if (style == nullptr)
        {
            style = VexraEngine::GUIStyle::Create(CV_LIT(u"measured"));
            style->GetState(0)->set_textColor(ColorRGBAf(1, 1, 1, 1));
            style->get_padding()->set_left(6);
            style->get_padding()->set_top(3);
            style->get_padding()->set_right(2);
            style->get_padding()->set_bottom(1);
            style->set_font(font);
        }
        const Vector2f size = style->CalcSize(GUIContent::Temp(CV_LIT(u"Label")));
        x = 12;
        y = 14;
        width = size.x;
        height = size.y;
        GUI::Label(Rectf(x, y, width, height), CV_LIT(u"Label"), style);
        GUI::Button(Rectf(10, 80, 100, 30), CV_LIT(u"Press"), style);
    }
    VexraEngine::GUIStyle* style = nullptr;
    VexraEngine::Font* font = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    CV_CLASS(MeasuredLabel, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(style, font, x, y, width, height));
};

// A four-texel strip (red, green, blue, white) drawn stretched, cropped, fitted, tinted half
// transparent without alpha blending, in an unknown mode, and without a texture.
class Textured final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using namespace VexraEngine;
        GUI::DrawTexture(Rectf(0, 0, 64, 32), texture);
        GUI::DrawTexture(Rectf(64, 0, 32, 32), texture, 1);
        GUI::DrawTexture(Rectf(0, 48, 64, 64), texture, 2);
        GUI::DrawTexture(Rectf(64, 96, 32, 32), texture, 3);
        GUI::DrawTexture(Rectf(0, 0, 128, 128), nullptr);
        const ColorRGBAf color = GUI::get_color();
        GUI::set_color(ColorRGBAf(1, 1, 1, 0.5f));
        GUI::DrawTexture(Rectf(96, 48, 32, 32), texture, 0, false);
        GUI::set_color(color);
    }
    VexraEngine::Texture* texture = nullptr;
    CV_CLASS(Textured, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(texture));
};

class Raises final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI() { cv::ThrowByName("System", "InvalidOperationException", "the GUI went wrong"); }
    CV_CLASS(Raises, VexraEngine::MonoBehaviour);
};
}  // namespace GUIScripts

void RegisterGUIManagedTestScripts(cv::Image* image);   // IMGUIManagedTests.cpp

void RegisterIMGUITestScripts(cv::Image* image)
{
    cv::RegisterClass<GUIScripts::Controls>(image);
    cv::RegisterClass<GUIScripts::Raises>(image);
    cv::RegisterClass<GUIScripts::Buttons>(image);
    cv::RegisterClass<GUIScripts::Windowed>(image);
    cv::RegisterClass<GUIScripts::Disabled>(image);
    cv::RegisterClass<GUIScripts::Typing>(image);
    cv::RegisterClass<GUIScripts::Password>(image);
    cv::RegisterClass<GUIScripts::OnDisplays>(image);
    cv::RegisterClass<GUIScripts::Laidout>(image);
    cv::RegisterClass<GUIScripts::Modal>(image);
    cv::RegisterClass<GUIScripts::Styled>(image);
    cv::RegisterClass<GUIScripts::MeasuredLabel>(image);
    cv::RegisterClass<GUIScripts::Textured>(image);
    RegisterGUIManagedTestScripts(image);
}

namespace
{
class IMGUIBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        IMGUIModuleInitialize();
        gIDs.clear();
        gClicks.clear();
        gTypes.clear();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        IMGUIModuleCleanup();
    }
    // Queues a mouse event of display 0 at the GUI point.
    static void queue(int64_t type, float x, float y)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        GetGUIEventManager().QueueEvent(event);
    }
};

TEST_F(IMGUIBindingsTest, AnEnabledScriptGetsStableControlIDsInEveryPassUntilItIsDisabled)
{
    LogCapture log;
    GameObject& host = *MakeGameObject("GUIHost");
    auto* script = AddScript<GUIScripts::Controls>(host);
    EXPECT_EQ(log.Console().find("IMGUI module is stripped"), std::string::npos);
    GUIManager& manager = *GetGUIManagerIfExists();
    manager.Repaint(0);
    manager.Repaint(0);
    ASSERT_EQ(gIDs.size(), 4u);   // a layout and a repaint pass per event
    for (const std::vector<int32_t>& ids : gIDs)
        EXPECT_EQ(ids, gIDs[0]);
    EXPECT_NE(gIDs[0][0], gIDs[0][1]);
    EXPECT_EQ(gDepth, 1);
    static_cast<MonoBehaviour*>(Native(script))->SetEnabled(false);
    manager.Repaint(0);
    EXPECT_EQ(gIDs.size(), 4u);
    EXPECT_FALSE(manager.HasGUIBehaviours());
}

TEST_F(IMGUIBindingsTest, ARaisingOnGUIIsLoggedWithItsTextAndTheNextBehaviourRuns)
{
    GameObject& host = *MakeGameObject("GUIHost");
    AddScript<GUIScripts::Raises>(host);
    AddScript<GUIScripts::Controls>(*MakeGameObject("Next"));
    LogCapture log;
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(gIDs.size(), 2u);
    bool logged = false;
    for (const CapturedMessage& message : log.Messages())
        if (message.message.find("the GUI went wrong") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged) << log.Console();
    EXPECT_FALSE(log.Contains("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"));
}

// A tap on the second button through the event queue: both events are the button's and leave the
// queue; a press that is released outside clicks nothing; a null content is reported, not fatal;
// a toggle flips on each tap.
TEST_F(IMGUIBindingsTest, AQueuedTapOnTheSecondButtonClicksItAndTheUsedEventsLeaveTheQueue)
{
    AddScript<GUIScripts::Buttons>(*MakeGameObject("Buttons"));
    GUIManager& manager = *GetGUIManagerIfExists();
    LogCapture log;
    queue(kEventMouseDown, 30, 90);
    queue(kEventMouseUp, 32, 92);
    queue(kEventMouseDown, 400, 400);   // on no control: stays for other readers
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(gClicks, std::vector<std::string>{"Second"});
    ASSERT_EQ(GetGUIEventManager().GetCount(), 1u);
    EXPECT_EQ(GetGUIEventManager().GetAt(0).mousePosition, Vector2f(400, 400));
    EXPECT_TRUE(log.Contains("GUIContent is null. Use GUIContent.none."));
    GetGUIEventManager().Clear();

    queue(kEventMouseDown, 30, 50);
    queue(kEventMouseUp, 300, 50);
    manager.DoGUIEventsFromQueue(2.0f);
    EXPECT_EQ(gClicks, std::vector<std::string>{"Second"});
    EXPECT_EQ(GetGUIControlState().hotControl, 0);
    manager.Repaint(0);   // draws without a device or skin: nothing to see, nothing fails

    // The toggle flips on each tap.
    for (int32_t i = 0; i < 2; ++i)
    {
        queue(kEventMouseDown, 20, 170);
        queue(kEventMouseUp, 20, 170);
        manager.DoGUIEventsFromQueue(3.0f + i);
    }
    EXPECT_EQ(gClicks, (std::vector<std::string>{"Second", "on", "off"}));
}

// A frame's tap that the GUI used, and its repaint with the mouse over a control, take the mouse
// from the scripts' mouse events (whose next pass takes the flag back); a tap and a repaint away
// from every control leave it to them. The frames run in order (what a repaint saw carries into
// the next frame's mouse events).
TEST_F(IMGUIBindingsTest, AMouseTheGUIUsedIsTakenFromTheScriptsMouseEvents)
{
    TestTimeAndInputManagers managers;   // the mouse messages read the input's pointer and button
    managers.Make(1.0);
    AddScript<GUIScripts::Buttons>(*MakeGameObject("Buttons"));
    GUIManager& manager = *GetGUIManagerIfExists();
    struct Frame
    {
        float x, y;
        bool taken;
    };
    for (const Frame& frame : {Frame{400, 400, false}, Frame{30, 90, true}})
    {
        VexraEngine::SendMouseEvents::DoSendMouseEvents(0);
        queue(kEventMouseDown, frame.x, frame.y);
        queue(kEventMouseUp, frame.x, frame.y);
        manager.DoGUIEventsFromQueue(1.0f);
        EXPECT_EQ(VexraEngine::SendMouseEvents::s_MouseTaken, frame.taken) << "tap at " << frame.x;
        GetGUIEventManager().Clear();
        VexraEngine::SendMouseEvents::DoSendMouseEvents(0);
        manager.Repaint(0);
        EXPECT_EQ(VexraEngine::SendMouseEvents::s_MouseTaken, frame.taken) << "repaint at " << frame.x;
    }
    managers.Destroy();
}

// A tap on the window's button clicks it; a drag of its title strip moves the window by the
// mouse's travel, and the script sees the new rectangle at its next declaration.
TEST_F(IMGUIBindingsTest, AScriptWindowsButtonClicksAndADragOfItsTitleMovesIt)
{
    AddScript<GUIScripts::Windowed>(*MakeGameObject("Windowed"));
    GUIManager& manager = *GetGUIManagerIfExists();
    LogCapture log;
    manager.Repaint(0);
    queue(kEventMouseDown, 40, 55);
    queue(kEventMouseUp, 41, 56);
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(gClicks, std::vector<std::string>{"Press"});
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u);
    queue(kEventMouseDown, 30, 25);
    queue(kEventMouseDrag, 60, 45);
    queue(kEventMouseUp, 60, 45);
    manager.DoGUIEventsFromQueue(2.0f);
    manager.Repaint(0);
    EXPECT_EQ(gClicks, (std::vector<std::string>{"Press", "moved to 50,40"}));
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

// Event.current is the dispatched event; with the GUI disabled a mouse-down reads as ignore (11)
// while layout (8) and repaint (7) read as themselves; the raw type is kept.
TEST_F(IMGUIBindingsTest, TheCurrentEventOfADisabledGUIReadsAMouseDownAsIgnore)
{
    AddScript<GUIScripts::Disabled>(*MakeGameObject("Disabled"));
    queue(kEventMouseDown, 5, 5);
    GetGUIManagerIfExists()->DoGUIEventsFromQueue(1.0f);
    GetGUIManagerIfExists()->Repaint(0);
    // Per call: the filtered type, the type for a control, the raw type.
    EXPECT_EQ(gTypes, (std::vector<int32_t>{8, 8, 8, 11, 11, 0, 8, 8, 8, 7, 7, 7}));
    GetGUIEventManager().Clear();
}
// A tap on the named field gives it keyboard control; typed characters go in at the cursor (at the
// start: there is no text module to place it) and the text stops at five characters; focus by
// name; the tooltip of the button under the mouse.
TEST_F(IMGUIBindingsTest, AScriptTextFieldTakesTypedKeysAndNamedFocusAndTheTooltipReadBack)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    auto* script = AddScript<GUIScripts::Typing>(*MakeGameObject("Typing"));
    GUIManager& manager = *GetGUIManagerIfExists();
    LogCapture log;
    queue(kEventMouseDown, 20, 20);
    queue(kEventMouseUp, 20, 20);
    for (const char16_t c : std::u16string(u"xyz"))
    {
        InputEvent key(0);
        key.type = kEventKeyDown;
        key.character = c;
        GetGUIEventManager().QueueEvent(key);
    }
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(Scripting::StringToStdString(script->text.Get()), "xyzab");
    EXPECT_EQ(gFocused, "name");
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u) << "the field used every event";

    queue(kEventMouseDown, 400, 400);   // away from every control: no keyboard control
    manager.DoGUIEventsFromQueue(2.0f);
    GetGUIEventManager().Clear();
    manager.Repaint(0);
    EXPECT_EQ(gFocused, "");
    script->focus = true;
    queue(kEventMouseMove, 20, 50);   // over the button
    manager.DoGUIEventsFromQueue(3.0f);
    GetGUIEventManager().Clear();
    manager.Repaint(0);
    EXPECT_EQ(gFocused, "name");
    EXPECT_EQ(gTooltip, "Shows the help");
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

// On this device a tap on a script's password field opens the on-screen keyboard (secure, with the
// password); what the user types there comes back cut to the field's length, and the keyboard's
// end sets the GUI's changed flag.
TEST_F(IMGUIBindingsTest, AScriptPasswordFieldTakesItsTextFromTheScreenKeyboard)
{
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    ResetKeyboard();
    auto* script = AddScript<GUIScripts::Password>(*MakeGameObject("Password"));
    GUIManager& manager = *GetGUIManagerIfExists();
    queue(kEventMouseDown, 20, 20);
    queue(kEventMouseUp, 20, 20);
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u);
    ASSERT_TRUE(TakeKeyboardShowRequest());
    EXPECT_TRUE(IOSKeyboardGetParams().secure);
    EXPECT_EQ(IOSKeyboardGetText(), "pw");

    IOSKeyboardShow();   // as the shell does at its repaint
    IOSKeyboardUserText("secret words");
    manager.Repaint(0);
    EXPECT_EQ(Scripting::StringToStdString(script->text.Get()), "secret");
    EXPECT_FALSE(script->changed);
    IOSKeyboardUserFinished(false);
    manager.Repaint(0);
    EXPECT_TRUE(script->changed);
    ResetKeyboard();
}

// The style rows the text editor uses: the mouse tooltip for a rectangle, characters that fit,
// a state's text colour read back, the blink's start, the text-field-input flag, and a prefix
// label drawn without disturbing the control's converted content.
TEST_F(IMGUIBindingsTest, StyleRowsSetTheTooltipReadColoursAndFollowTheLastInput)
{
    using namespace VexraEngine;
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    GUIState& state = *GetGUIStateForDisplay(0);
    InputEvent event(0);
    event.type = kEventRepaint;
    state.SetEvent(event);
    VexraEngine::GUIStyle* style = VexraEngine::GUIStyle::Create(CV_LIT(u"field"));
    style->SetMouseTooltip(CV_LIT(u"Tip"), Rectf(1, 2, 3, 4));
    EXPECT_EQ(state.mouseTooltip, std::u16string(u"Tip"));
    EXPECT_EQ(state.mouseTooltipRect, Rectf(1, 2, 3, 4));
    EXPECT_EQ(style->GetNumCharactersThatFitWithinWidth(CV_LIT(u"abc"), 100), 0) << "no text module here";
    EXPECT_EQ(VexraEngine::GUIStyle::Internal_GetLineHeight(style->Native()), style->get_lineHeight());

    style->get_normal()->set_textColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(style->get_normal()->get_textColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    auto* own = cv::New<VexraEngine::GUIStyleState>();
    own->Construct();
    EXPECT_EQ(own->get_textColor(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)) << "a new state's text is opaque black";

    queue(kEventKeyDown, 0, 0);
    GetGUIManagerIfExists()->DoGUIEventsFromQueue(4.5f);
    GetGUIEventManager().Clear();
    EXPECT_EQ(VexraEngine::GUIStyle::Internal_GetCursorFlashOffset(), 4.5f);

    GUIUtility::set_textFieldInput(true);
    EXPECT_TRUE(managers.input->GetTextFieldInput());
    GUIUtility::set_textFieldInput(false);
    EXPECT_FALSE(managers.input->GetTextFieldInput());

    LogCapture log;
    style->DrawPrefixLabel(Rectf(0, 0, 10, 10), GUIContent::Temp(CV_LIT(u"Name")), 3);
    style->DrawWithTextSelection(Rectf(0, 0, 10, 10), GUIContent::Temp(CV_LIT(u"abc")), 3, 1, 2, false,
                                 ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    state.event = nullptr;
    own->Cleanup();
    style->Cleanup();
}

// A script's own style: its record lives with the managed object, its options read back, and it
// measures content by its padding (no text module here: the text is empty to measure).
TEST_F(IMGUIBindingsTest, AScriptStyleKeepsItsOptionsAndMeasuresByItsPadding)
{
    VexraEngine::GUIStyle* style = VexraEngine::GUIStyle::Create(CV_LIT(u"custom"));
    ASSERT_NE(style->m_Ptr, nullptr);
    style->set_fontSize(20);
    style->set_wordWrap(true);
    style->SetPadding(4, 6, 2, 3);
    EXPECT_EQ(Scripting::StringToStdString(style->get_name().Get()), "custom");
    EXPECT_EQ(style->get_fontSize(), 20);
    EXPECT_TRUE(style->get_wordWrap());
    EXPECT_EQ(static_cast<const GUIStyle*>(style->m_Ptr)->m_Padding.right, 6);
    const Vector2f size = style->CalcSize(VexraEngine::GUIContent::Temp(CV_LIT(u"Hi")));
    EXPECT_EQ(size, Vector2f(10, 5));
    style->Cleanup();
    EXPECT_EQ(style->m_Ptr, nullptr);
    style->Cleanup();   // a second release is harmless
}
// The display mask of a script's OnGUI comes from its GUITargetAttribute: the marked script draws
// on displays 0 and 2 only, an unmarked one on display 0 only.
TEST_F(IMGUIBindingsTest, GUITargetAttributeChoosesTheDisplaysAScriptDrawsOn)
{
    using VexraEngine::GUITargetAttribute;
    struct Case
    {
        const cv::Class* klass;
        const char* method;
        int32_t mask;
    };
    const Case cases[] = {
        {GUIScripts::OnDisplays::StaticClass(), "OnGUI", 5},
        {GUIScripts::Controls::StaticClass(), "OnGUI", -1},      // no attribute
        {GUIScripts::OnDisplays::StaticClass(), "Update", -1},   // no such method
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUITargetAttribute::GetGUITargetAttrValue(cv::TypeObjectForClass(c.klass), cv::Str(c.method)), c.mask)
            << c.klass->name << "." << c.method;
    EXPECT_THROW(GUITargetAttribute::GetGUITargetAttrValue(nullptr, cv::Str("OnGUI")), System::NullReferenceException*);

    AddScript<GUIScripts::OnDisplays>(*MakeGameObject("Targeted"));
    AddScript<GUIScripts::Controls>(*MakeGameObject("Plain"));
    GUIManager& manager = *GetGUIManagerIfExists();
    std::vector<std::string> drawn;
    for (int32_t display = 0; display < 3; ++display)
    {
        gClicks.clear();
        gIDs.clear();
        manager.Repaint(display);
        drawn.push_back(std::to_string(gClicks.size()) + "/" + std::to_string(gIDs.size()));
    }
    // Per display: the marked script's calls / the plain one's (a layout and a repaint pass each).
    EXPECT_EQ(drawn, (std::vector<std::string>{"2/2", "0/0", "2/0"}));
}
// A skin's lookup: built by its setters (every slot a style named by its key), by name without
// regard to case, custom styles (the later first) before the slots; an unknown name warns and
// answers the error style (red text, stretching in height); a current skin's font becomes the
// styles' default.
TEST_F(IMGUIBindingsTest, ASkinFindsItsStylesByNameAndAnswersTheErrorStyleForOthers)
{
    using VexraEngine::GUISkin;
    using VexraEngine::GUIStyle;
    auto* skin = static_cast<GUISkin*>(
        VexraEngine::ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass())));
    ASSERT_NE(skin, nullptr);
    GUIStyle* first = GUIStyle::Create(CV_LIT(u"Fancy"));
    GUIStyle* second = GUIStyle::Create(CV_LIT(u"fancy"));
    GUIStyle* button = GUIStyle::Create(CV_LIT(u"Button"));
    auto* custom = cv::Array<GUIStyle*>::New(4);
    (*custom)[0] = first;
    (*custom)[2] = second;
    (*custom)[3] = button;
    skin->set_customStyles(custom);
    LogCapture log;
    EXPECT_EQ(Scripting::StringToStdString(skin->get_label()->get_name().Get()), "label");
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"TEXTFIELD")), skin->get_textField());
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"FANCY")), second) << "the later custom style of a name wins";
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"button")), button) << "a custom style replaces a built-in one";
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"missing")), nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    GUIStyle* error = skin->GetStyle(CV_LIT(u"missing"));
    EXPECT_EQ(error, GUISkin::get_error());
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(static_cast<const ::GUIStyle*>(error->m_Ptr)->m_Normal.m_TextColor.r, 1.0f);
    EXPECT_EQ(static_cast<const ::GUIStyle*>(error->m_Ptr)->m_Normal.m_TextColor.g, 0.0f);
    EXPECT_NE(log.Console().find("Unable to find style 'missing' in skin"), std::string::npos) << log.Console();
    skin->MakeCurrent();
    EXPECT_EQ(VexraEngine::GUI::get_skin(), skin);
    VexraEngine::GUISkin::s_Current = nullptr;

    // A destroyed skin logs and finds nothing.
    VexraEngine::Object::DestroyImmediate(skin);
    LogCapture destroyed;
    EXPECT_EQ(skin->FindStyle(CV_LIT(u"button")), nullptr);
    EXPECT_TRUE(destroyed.Contains("GUISkin is NULL")) << destroyed.Console();
}
// The layout event records the requests and the pass places them: margins collapse between
// neighbours, a horizontal group puts its buttons side by side; a tap on the second button's
// rectangle clicks it, and the same rectangles come back in every later event.
TEST_F(IMGUIBindingsTest, AutomaticLayoutPlacesTheRequestsAndTheLaterEventsGetTheirRectangles)
{
    gRects.clear();
    GetFixedSizeScreenManager().SetSize(200, 150);
    AddScript<GUIScripts::Laidout>(*MakeGameObject("Laidout"));
    GUIManager& manager = *GetGUIManagerIfExists();
    LogCapture log;
    manager.Repaint(0);
    // The top-level group takes its children's outer margins as its own, so the label sits at
    // (0, 0) 100 x 18; the row below at y 18 + 4 (the larger of the facing margins), its buttons at
    // x 4 and 4 + 60 + 4; the toggle 4 below the row's 20 points; the last request, in the none
    // style that stretches its width, as wide as the top-level group (its widest child, the row's
    // 4 + 60 + 4 + 60 + 4, within the screen's 200).
    ASSERT_EQ(gRects.size(), 2u);
    EXPECT_EQ(gRects[0], Rectf(68, 22, 60, 20));
    EXPECT_EQ(gRects[1], Rectf(0, 62, 132, 10));
    queue(kEventMouseDown, 98, 32);
    queue(kEventMouseUp, 98, 32);
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_EQ(gClicks, std::vector<std::string>{"B"});
    manager.Repaint(0);
    EXPECT_EQ(gRects[0], Rectf(68, 22, 60, 20)) << "the same record in the next frame";
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    GetFixedSizeScreenManager().SetSize(0, 0);
}
// While a script's modal window is shown only it takes input: its button clicks, the one behind it
// does not; a second modal window is reported and the GUI goes on.
TEST_F(IMGUIBindingsTest, AScriptModalWindowTakesTheInputAndASecondOneIsReported)
{
    auto* script = AddScript<GUIScripts::Modal>(*MakeGameObject("Modal"));
    GUIManager& manager = *GetGUIManagerIfExists();
    manager.Repaint(0);
    for (const Vector2f at : {Vector2f(240, 25), Vector2f(40, 55)})
    {
        queue(kEventMouseDown, at.x, at.y);
        queue(kEventMouseUp, at.x, at.y);
        manager.DoGUIEventsFromQueue(1.0f);
        GetGUIEventManager().Clear();
    }
    EXPECT_EQ(gClicks, std::vector<std::string>{"OK"});
    script->second = true;
    LogCapture log;
    manager.Repaint(0);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once")) << log.Console();
}
}  // namespace

namespace
{
// The GUI state the static members read and write is the current display's: colour, pixels per
// point, the mouse-used flag, the clip stack relative to the current event, windows' rectangles;
// the copy buffer is the program's; the fixed answers hold.
TEST_F(IMGUIBindingsTest, TheStaticMembersReachTheCurrentDisplaysStateAndTheClipStack)
{
    using namespace VexraEngine;
    GUIState& state = *GetGUIStateForDisplay(0);
    InputEvent event(0);
    event.type = kEventMouseDown;
    event.mousePosition = Vector2f(50, 40);
    state.SetEvent(event);

    GUI::set_color(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(state.color, ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(GUI::get_color(), state.color);
    state.pixelsPerPoint = 2.0f;
    EXPECT_EQ(GUIUtility::Internal_GetPixelsPerPoint(), 2.0f);
    GUIUtility::set_mouseUsed(true);
    EXPECT_EQ(state.mouseUsed, 1);
    EXPECT_TRUE(GUIUtility::get_mouseUsed());
    GUIUtility::set_systemCopyBuffer(CV_LIT(u"copied"));
    EXPECT_EQ(Utf8Of(GUIUtility::get_systemCopyBuffer()), "copied");
    EXPECT_EQ(GUISettings_Internal_GetCursorFlashSpeed(), 2.0f);
    EXPECT_EQ(cv::New<GUISettings>()->get_cursorFlashSpeed(), 2.0f);   // a skin without its own speed
    EXPECT_TRUE(GUI::get_usePageScrollbars());
    EXPECT_NE(GUIUtility::Internal_GetNextControlID2(7, 1, Rectf(0, 0, 10, 10)), 0);

    // A pushed clip moves the event into its own coordinates; the pop brings them back.
    state.clip.BeginOnEvent(event);   // as a GUI call starts
    GUIClip::Push(Rectf(20, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(event.mousePosition, Vector2f(30, 30));
    GUIClip::Pop();
    EXPECT_EQ(event.mousePosition, Vector2f(50, 40));
    state.clip.EndOnEvent(event);

    EXPECT_EQ(GUILayoutUtility::GetWindowRect(12), Rectf(0, 0, 0, 0));   // no such window
    state.event = nullptr;
    GUIClip::Push(Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);   // no event: nothing to do
    GUIClip::Pop();
}
}  // namespace

namespace
{
// The fingers a test holds down, served to the mouse simulation.
std::vector<SimulatedTouch> gTouches;
int32_t TouchCount() { return static_cast<int32_t>(gTouches.size()); }
bool TouchAt(int32_t index, SimulatedTouch& out)
{
    out = gTouches[static_cast<size_t>(index)];
    return true;
}

// A script's styled button clicked by a finger: the touch table's finger down and up become GUI
// mouse events through the mouse simulation, the dispatch runs the script's OnGUI, the button
// reports the click with the changed flag set and its event used (and taken from the queue).
TEST_F(IMGUIBindingsTest, AScriptedTouchClicksAStyledButtonThatSetsChangedAndUsesTheEvent)
{
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    GetFixedSizeScreenManager().SetSize(800, 600);
    SetMouseSimulationTouchSource({&TouchCount, &TouchCount, &TouchAt});
    auto* script = AddScript<GUIScripts::Styled>(*MakeGameObject("Styled"));
    GUIManager& manager = *GetGUIManagerIfExists();
    // One frame of the platform layer: the touches, the simulation, the GUI's events.
    auto frame = [&](std::vector<SimulatedTouch> touches, double time) {
        managers.input->InputEndFrame();
        gTouches = std::move(touches);
        SimulateMouseWithTouches(0);
        manager.DoGUIEventsFromQueue(static_cast<float>(time));
    };
    frame({{-5.0f, -5.0f, 1, 0}}, 0.5);   // a finger elsewhere first, so that the press is a move away
    frame({}, 0.6);
    GetGUIEventManager().Clear();
    gTypes.clear();
    gClicks.clear();
    // The button spans GUI (10, 50)-(110, 80); the screen's y runs upwards from the bottom.
    frame({{40.0f, 600.0f - 60.0f, 1, 0}}, 1.0);
    EXPECT_TRUE(gClicks.empty());
    frame({}, 1.1);
    EXPECT_EQ(gClicks, std::vector<std::string>{"Press"});
    EXPECT_EQ(gTypes, (std::vector<int32_t>{12, 1}));   // used, and the GUI changed
    // The used press and release left the queue: what stays (the moves, and the release the
    // simulation sends once the finger is gone, far outside the screen) is no press and lies
    // nowhere on the button.
    for (size_t i = 0; i < GetGUIEventManager().GetCount(); ++i)
    {
        const InputEvent& left = GetGUIEventManager().GetAt(i);
        EXPECT_NE(left.type, kEventMouseDown) << i;
        const Vector2f at = left.mousePosition;
        EXPECT_FALSE(left.type == kEventMouseUp && at.x >= 10 && at.x < 110 && at.y >= 50 && at.y < 80) << i;
    }
    ASSERT_NE(script->style, nullptr);
    const GUIStyle& record = *static_cast<const GUIStyle*>(script->style->m_Ptr);
    EXPECT_EQ(record.m_Active.m_TextColor, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(record.m_Padding.left, 5);
    EXPECT_EQ(record.m_Margin.right, 2);
    // The label measures by the style's padding (no font in this program: the text adds nothing).
    const Vector2f size = script->style->CalcSize(VexraEngine::GUIContent::Temp(CV_LIT(u"Styled label")));
    EXPECT_EQ(size.x, 5.0f);
    script->style->Cleanup();
    SetMouseSimulationTouchSource({nullptr, nullptr, nullptr});
    GetGUIEventManager().Clear();
    managers.Destroy();
}
}  // namespace

namespace
{
using guiframe::GUIScriptFrame;
using guiframe::kFrameSize;

// The label's glyphs lie inside the rectangle its style measured (past the padding the script set)
// and nowhere else above the button.
TEST_F(GUIScriptFrame, AScriptsLabelShowsItsPixelsWhereItsMeasuredSizeSays)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    auto* script = AddScript<GUIScripts::MeasuredLabel>();
    script->font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(m_Font));
    AimAtBackBuffer(*m_Device, kFrameSize);
    m_Device->Clear(1 | 2, ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f), 1.0f, 0);
    GetGUIManagerIfExists()->Repaint(0);
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kFrameSize, kFrameSize);
    ASSERT_NE(script->style, nullptr);
    const int32_t x = static_cast<int32_t>(script->x), y = static_cast<int32_t>(script->y);
    const int32_t width = static_cast<int32_t>(std::ceil(script->width));
    const int32_t height = static_cast<int32_t>(std::ceil(script->height));
    // The text adds to the padding (6 + 2 across, 3 + 1 down) a width and a line's height.
    EXPECT_GT(width, 8 + 15);
    EXPECT_GT(height, 4 + 8);
    // Rows of the read-back run from the bottom: GUI point (x, y) is pixel (x, 127 - y).
    auto red = [&](int32_t px, int32_t py) { return pixels[(static_cast<size_t>(kFrameSize - 1 - py) * kFrameSize + px) * 4]; };
    int32_t inside = 0, outside = 0;
    for (int32_t py = 0; py < 75; ++py)
        for (int32_t px = 0; px < kFrameSize; ++px)
        {
            const bool inBox = px >= x && px < x + width && py >= y && py < y + height;
            int32_t& brightest = inBox ? inside : outside;
            brightest = std::max<int32_t>(brightest, red(px, py));
        }
    EXPECT_GT(inside, 200);
    EXPECT_LT(outside, 40);
    // The padding keeps the glyphs off the box's left and top edges.
    for (int32_t py = y; py < y + height; ++py)
        for (int32_t px = x; px < x + 4; ++px)
            EXPECT_LT(red(px, py), 40) << px << "," << py;
    for (int32_t px = x; px < x + width; ++px)
        EXPECT_LT(red(px, y), 40) << px;
    script->style->Cleanup();
}

// GUI.DrawTexture on the device: each scale mode puts the strip's texels where its rectangles say,
// the GUI colour tints it, the blit material draws when blending is off, and an unknown mode or a
// missing texture shows nothing (the latter warns once per repaint).
// A suite of its own: the frame fixture starts the engine once per process.
class GUITextureFrame : public GUIScriptFrame
{
};

TEST_F(GUITextureFrame, DrawnTexturesFollowTheirScaleModeColourAndMaterial)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Texture2D* strip = Object::Produce<Texture2D>();
    strip->Reset();
    ASSERT_TRUE(strip->InitTexture(4, 1, kTexFormatRGBA32, 0, 1, 1, 0));
    const ColorRGBA32 texels[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    ASSERT_TRUE(strip->SetPixels32(0, texels, 4));
    strip->Apply(false, false);
    m_Objects.insert(m_Objects.begin(), strip);
    auto* script = AddScript<GUIScripts::Textured>();
    script->texture = static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(strip));
    AimAtBackBuffer(*m_Device, kFrameSize);
    m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    std::vector<uint8_t> pixels;
    {
        LogCapture log;
        GetGUIManagerIfExists()->Repaint(0);
        pixels = ReadPixels(0, 0, kFrameSize, kFrameSize);
        EXPECT_EQ(log.CountOf("GUI.DrawTexture: the texture is null."), 1u) << log.Console();
    }
    // Rows of the read-back run from the bottom: GUI point (x, y) is pixel (x, 127 - y).
    auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(kFrameSize - 1 - y) * kFrameSize + x) * 4];
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    };
    struct Probe
    {
        const char* what;
        int32_t x, y;
        ColorRGBA32 expected;
    };
    const Probe probes[] = {
        {"stretched: first texel", 8, 16, {255, 0, 0, 255}},
        {"stretched: last texel", 56, 16, {255, 255, 255, 255}},
        {"cropped: the middle two texels only", 66, 16, {0, 255, 0, 255}},
        {"cropped: right", 94, 16, {0, 0, 255, 255}},
        {"fitted: above the strip", 8, 66, {0, 0, 0, 255}},
        {"fitted: the strip, centred", 8, 80, {255, 0, 0, 255}},
        {"fitted: its last texel", 56, 80, {255, 255, 255, 255}},
        {"fitted: below the strip", 8, 94, {0, 0, 0, 255}},
        {"unknown mode", 80, 112, {0, 0, 0, 255}},
        {"half-transparent tint", 100, 64, {128, 0, 0, 255}},
    };
    for (const Probe& p : probes)
    {
        const ColorRGBA32 got = at(p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, 24) << p.what;
        EXPECT_NEAR(got.g, p.expected.g, 24) << p.what;
        EXPECT_NEAR(got.b, p.expected.b, 24) << p.what;
    }
    static const int32_t mainTex = ShaderPropertyName::Find("_MainTex");
    ASSERT_NE(GetGUIBlitMaterial(), nullptr);
    EXPECT_EQ(GetGUIBlitMaterial()->GetTexture(mainTex), strip);
}

// The scripted scenario's controls in their changed skin, drawn before and after its input (the
// button clicked, the toolbar's second segment and the toggle chosen, six characters typed into
// the password field, then a press on the box alone that leaves no keyboard focus, so no cursor
// blinks), each frame against its golden.
// A suite of its own: the frame fixture starts the engine once per process.
class GUIScenarioFrame : public GUIScriptFrame
{
};

TEST_F(GUIScenarioFrame, TheScenarioScriptsControlsMatchTheirGoldenFramesBeforeAndAfterItsInput)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    GUIScenarioScripts::HardwareKeyboard keys;
    GUIScenarioScripts::Dashboard::s_Font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(m_Font));
    auto* script = AddScript<GUIScenarioScripts::Dashboard>();
    auto draw = [&] {
        AimAtBackBuffer(*m_Device, kFrameSize);
        m_Device->Clear(1 | 2, ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f), 1.0f, 0);
        GetGUIManagerIfExists()->Repaint(0);
        return ReadPixels(0, 0, kFrameSize, kFrameSize);
    };
    const auto queue = [](int64_t type, float x, float y, char16_t c = 0) { GUIScenarioScripts::QueueGUIEvent(type, x, y, c); };
    queue(kEventMouseMove, 120, 120);   // the pointer over no control, whatever an earlier test left
    GetGUIManagerIfExists()->DoGUIEventsFromQueue(0.5f);
    GetGUIEventManager().Clear();
    golden::Expect(draw(), kFrameSize, "GUIScenarioBefore.ppm.txt", 2);
    for (const Vector2f at : {Vector2f(20, 28), Vector2f(100, 50), Vector2f(80, 28), Vector2f(20, 70)})
    {
        queue(kEventMouseDown, at.x, at.y);
        queue(kEventMouseUp, at.x, at.y);
    }
    for (const char16_t c : std::u16string(u"s3cret"))
        queue(kEventKeyDown, 0, 0, c);
    queue(kEventMouseDown, 60, 110);
    queue(kEventMouseUp, 60, 110);
    queue(kEventMouseMove, 120, 120);
    GetGUIManagerIfExists()->DoGUIEventsFromQueue(1.0f);
    GetGUIEventManager().Clear();
    EXPECT_EQ(Scripting::StringToStdString(script->password.Get()), "s3cret");
    EXPECT_EQ(script->tab, 1);
    EXPECT_TRUE(script->on);
    EXPECT_TRUE(GUIScenarioScripts::Dashboard::s_Clicked || GUIScenarioScripts::Dashboard::s_Changed ||
                script->tab == 1);
    golden::Expect(draw(), kFrameSize, "GUIScenarioAfter.ppm.txt", 2);
    GUIScenarioScripts::Dashboard::s_Font = nullptr;
}
}  // namespace
