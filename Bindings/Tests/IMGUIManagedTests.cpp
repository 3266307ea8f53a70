// The managed GUI's own logic: key descriptions, marking events used, the pass framing and its exit
// signal, controls refused outside a pass, password masking, texture rectangles, the button grid
// under toolbars and selection grids.
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/GUIScenarioScript.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CopyBuffer.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
int32_t gSelected = 0;
bool gChanged = false;
int32_t gAfterToolbarType = -1;
int32_t gGridResult = -1;
}  // namespace

namespace GUIManagedScripts
{
CV_NAMESPACE("GUIManagedScripts");

// A three-segment toolbar without a style (the skin's button, else a plain one).
class Toolbar final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        auto* texts = cv::Array<System::String*>::New(3);
        (*texts)[0] = CV_LIT(u"One");
        (*texts)[1] = CV_LIT(u"Two");
        (*texts)[2] = CV_LIT(u"Three");
        gSelected = VexraEngine::GUI::Toolbar(Rectf(0, 0, 300, 30), gSelected, texts, nullptr);
        gChanged = gChanged || VexraEngine::GUI::get_changed();
        gAfterToolbarType = VexraEngine::Event::get_current()->get_type();
        auto* contents = cv::Array<VexraEngine::GUIContent*>::New(2);
        (*contents)[0] = VexraEngine::GUIContent::Temp(CV_LIT(u"a"));
        (*contents)[1] = VexraEngine::GUIContent::Temp(CV_LIT(u"b"));
        gGridResult = VexraEngine::GUI::SelectionGrid(Rectf(0, 100, 100, 30), 1, contents, 0, nullptr);
    }
    CV_CLASS(Toolbar, VexraEngine::MonoBehaviour);
};

// One slider of the test's choosing: its value kept between events, its thumb box recorded.
class Slider final : public VexraEngine::MonoBehaviour
{
public:
    void OnGUI()
    {
        using VexraEngine::GUI;
        if (vertical)
            value = GUI::VerticalSlider(position, value, start, end);
        else
            value = GUI::Slider(position, value, size, start, end, slider, thumb, true, 0);
    }
    static inline Rectf position;
    static inline float value = 0, size = 0, start = 0, end = 0;
    static inline bool vertical = false;
    static inline VexraEngine::GUIStyle* slider = nullptr;
    static inline VexraEngine::GUIStyle* thumb = nullptr;
    CV_CLASS(Slider, VexraEngine::MonoBehaviour);
};

}  // namespace GUIManagedScripts

void RegisterMouseMessageTestScripts(cv::Image* image);   // SendMouseEventsTests.cpp
void RegisterTextFieldTestScripts(cv::Image* image);      // TextFieldManagedTests.cpp
void RegisterGUILayoutTestScripts(cv::Image* image);      // GUILayoutModelTests.cpp
void RegisterGUIScrollTestScripts(cv::Image* image);      // GUIScrollManagedTests.cpp

void RegisterGUIManagedTestScripts(cv::Image* image)
{
    RegisterMouseMessageTestScripts(image);
    RegisterTextFieldTestScripts(image);
    RegisterGUILayoutTestScripts(image);
    RegisterGUIScrollTestScripts(image);
    cv::RegisterClass<GUIManagedScripts::Toolbar>(image);
    cv::RegisterClass<GUIManagedScripts::Slider>(image);
    cv::RegisterClass<GUIScenarioScripts::Dashboard>(image);
}

namespace IMGUIManagedTesting
{
using VexraEngine::Event;
using VexraEngine::GUI;
using VexraEngine::GUIClip;
using VexraEngine::GUIContent;
using VexraEngine::GUIPassExitException;
using VexraEngine::GUISkin;
using VexraEngine::GUIStyle;
using VexraEngine::GUIUtility;
using VexraEngine::ScriptableObject;

class IMGUIManagedTest : public GUIScenarioScripts::ManagedGUITest
{
protected:
    // The master event made the current display's, of the type (outside any pass).
    static void CurrentEventOfType(int32_t type)
    {
        Event::Internal_MakeMasterEventCurrent(0);
        Event::get_current()->set_type(type);
        GUIState& state = *GetGUIStateForDisplay(0);
        state.event->mousePosition = Vector2f(10, 10);   // on the screen, whatever an earlier test left
        state.enabled = 1;
        state.control->hotControl = 0;
    }
};

TEST_F(IMGUIManagedTest, KeyDescriptionsGiveTheirKeyCodeCharacterAndModifiers)
{
    struct Case
    {
        const char16_t* text;
        int32_t keyCode;
        char16_t character;
        int32_t modifiers;
    };
    const Case cases[] = {
        {u"", 0, 0, 0},
        {u"#a", 97, 0, 1},              // a modifier clears the character
        {u"a", 97, u'a', 0},
        {u"A", 97, u'a', 0},            // lower-cased before use
        {u"&left", 276, 0, 4 | 64},     // arrows are function keys
        {u"[enter]", 271, u'\n', 0},
        {u"#[3]", 259, u'3', 1},        // a named key keeps its character under modifiers
        {u"return", 13, u'\n', 0},
        {u"^%space", 32, u' ', 2 | 8},
        {u"F15", 296, 0, 64},
        {u"escape", 27, 0, 0},
        {u"page up", 280, 0, 64},
        {u"Left Shift", KeyNameToCode("left shift"), 0, 0},   // the input vocabulary's name
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        const std::u16string text(c.text);
        Event* event = Event::ParseKeyEvent(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))));
        SCOPED_TRACE(Utf8Of(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())))));
        EXPECT_EQ(event->get_rawType(), 4);
        EXPECT_EQ(event->get_keyCode(), c.keyCode);
        EXPECT_EQ(event->get_character(), c.character);
        EXPECT_EQ(event->get_modifiers(), c.modifiers);
    }
    EXPECT_NE(KeyNameToCode("left shift"), 0);
    EXPECT_EQ(log.Count(), 0u) << log.Console();

    // An unknown name, and prefixes alone, log and yield a bare key-down.
    for (const char16_t* unknown : {u"nosuchkey", u"^%"})
    {
        const std::u16string text(unknown);
        Event* event = Event::ParseKeyEvent(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))));
        EXPECT_EQ(event->get_rawType(), 4);
        EXPECT_EQ(event->get_keyCode(), 0);
    }
    EXPECT_TRUE(log.Contains("Unable to find key name that matches 'nosuchkey'")) << log.Console();
    EXPECT_TRUE(log.Contains("Unable to find key name that matches ''")) << log.Console();
}

TEST_F(IMGUIManagedTest, UseOnRepaintOrLayoutWarnsAndStillMarksTheEvent)
{
    for (int32_t type : {0, 4, 7, 8})
    {
        Event* event = Event::Create(0);
        event->set_type(type);
        LogCapture log;
        event->Use();
        EXPECT_EQ(event->get_rawType(), 12) << type;
        const char* name = type == 7 ? "Repaint" : "Layout";
        EXPECT_EQ(log.Contains(std::string("Event.Use() should not be called for events of type ") + name),
                  type == 7 || type == 8)
            << type << log.Console();
    }
    Event* gone = Event::Create(0);
    gone->Cleanup();
    EXPECT_MANAGED_THROW(gone->Use(), System::NullReferenceException, "GetRef");
}

// Events compare by type and modifiers (the caps-lock bit aside), then key code or mouse position;
// their hashes follow the same fields, and their text names the type and what the type carries.
TEST_F(IMGUIManagedTest, EventsCompareHashAndPrintByWhatTheirTypeCarries)
{
    struct Fields
    {
        int32_t type;
        int32_t modifiers;
        int32_t keyCode;
        Vector2f mouse;
    };
    auto make = [](const Fields& f) {
        Event* event = Event::Create(0);
        event->set_type(f.type);
        event->set_modifiers(f.modifiers);
        event->set_keyCode(f.keyCode);
        static_cast<InputEvent*>(event->m_Ptr)->mousePosition = f.mouse;
        return event;
    };
    struct Case
    {
        const char* what;
        Fields a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same key", {4, 1, 97, {1, 1}}, {4, 1, 97, {9, 9}}, true},   // a key event's position does not count
        {"other key", {4, 0, 97, {}}, {4, 0, 98, {}}, false},
        {"caps lock only", {0, 32, 0, {5, 6}}, {0, 0, 0, {5, 6}}, true},
        {"shift differs", {0, 1, 0, {5, 6}}, {0, 0, 0, {5, 6}}, false},
        {"mouse moved", {0, 0, 0, {5, 6}}, {0, 0, 0, {5, 7}}, false},
        {"mouse within 1e-5", {3, 0, 0, {5, 6}}, {3, 0, 0, {5.000001f, 6}}, true},
        {"type differs", {0, 0, 0, {5, 6}}, {1, 0, 0, {5, 6}}, false},
        {"two repaints", {7, 0, 0, {}}, {7, 0, 0, {}}, false},
    };
    for (const Case& c : cases)
    {
        Event* a = make(c.a);
        Event* b = make(c.b);
        EXPECT_EQ(a->Equals(b), c.equal) << c.what;
        EXPECT_EQ(b->Equals(a), c.equal) << c.what;
    }
    Event* repaint = make({7, 0, 0, {}});
    EXPECT_TRUE(repaint->Equals(repaint));
    EXPECT_FALSE(repaint->Equals(nullptr));
    EXPECT_FALSE(repaint->Equals(GUIContent::Temp(CV_LIT(u"x"))));

    // 1 (or the key code's low 16 bits, or the position's hash) times 37, or-ed with the modifiers.
    EXPECT_EQ(make({7, 2, 0, {}})->GetHashCode(), 37 | 2);
    EXPECT_EQ(make({4, 1, 0x10061, {}})->GetHashCode(), (0x61 * 37) | 1);
    const Vector2f at(5, 6);
    const int32_t mouseHash = static_cast<int32_t>(static_cast<uint32_t>(VexraEngine::Vector2::GetHashCode(at)) * 37u);
    EXPECT_EQ(make({0, 0, 0, at})->GetHashCode(), mouseHash);
    EXPECT_EQ(make({0, 32, 0, at})->GetHashCode(), mouseHash | 32);

    Event* typed = make({4, 1, 97, {}});
    typed->set_character(u'a');
    EXPECT_EQ(Utf8Of(typed->ToString()), "Event:KeyDown   Character:97   Modifiers:Shift   KeyCode:97");
    EXPECT_EQ(Utf8Of(make({5, 4 | 64, 276, {}})->ToString()), "Event:KeyUp   Modifiers:Alt, FunctionKey   KeyCode:276");
    EXPECT_EQ(Utf8Of(make({0, 0, 0, {5, 6.5f}})->ToString()), "Event:MouseDown   Position:(5.00, 6.50) Modifiers:None");
    EXPECT_EQ(Utf8Of(make({7, 0, 0, {}})->ToString()), "Repaint");
    EXPECT_EQ(Utf8Of(make({99, 0, 0, {}})->ToString()), "99");
}

TEST_F(IMGUIManagedTest, TheExitSignalIsFoundThroughTargetInvocationWrappers)
{
    auto wrap = [](System::Exception* inner) {
        System::Exception* wrapper = cv::NewException(System::TargetInvocationException::StaticClass(), "wrapped");
        wrapper->innerException = inner;
        return wrapper;
    };
    System::Exception* exit = cv::NewException(GUIPassExitException::StaticClass(), "exit");
    System::Exception* other = cv::NewException(System::ArgumentException::StaticClass(), "other");
    struct Case
    {
        const char* what;
        System::Exception* exception;
        bool quiet;
    };
    const Case cases[] = {
        {"the signal", exit, true},
        {"two wrappers", wrap(wrap(exit)), true},
        {"a wrapper of nothing", wrap(nullptr), false},
        {"another exception", other, false},
        {"a wrapped other exception", wrap(other), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GUIUtility::EndGUIFromException(c.exception), c.quiet) << c.what;
        EXPECT_EQ(GUIUtility::EndContainerGUIFromException(c.exception), c.quiet) << c.what;
    }
    EXPECT_FALSE(GUIUtility::ProcessEvent(1, 0));
    EXPECT_MANAGED_THROW(GUIUtility::ExitGUI(), GUIPassExitException, "Exiting the GUI pass.");
}

TEST_F(IMGUIManagedTest, ControlsOutsideAPassAreRefusedAndTheClipStackReportsItsMisuse)
{
    CurrentEventOfType(7);
    ASSERT_EQ(GUIUtility::Internal_GetGUIDepth(), 0);
    const Rectf rect(0, 0, 10, 10);
    auto* contents = cv::Array<GUIContent*>::New(1);
    (*contents)[0] = GUIContent::Temp(CV_LIT(u"x"));
    const std::vector<std::pair<const char*, std::function<void()>>> controls = {
        {"Label", [&] { GUI::Label(rect, CV_LIT(u"x")); }},
        {"Button", [&] { GUI::Button(rect, CV_LIT(u"x")); }},
        {"Toggle", [&] { GUI::Toggle(rect, false, CV_LIT(u"x")); }},
        {"TextField", [&] { GUI::TextField(rect, CV_LIT(u"x")); }},
        {"PasswordField", [&] { GUI::PasswordField(rect, CV_LIT(u"x"), u'*'); }},
        {"Box", [&] { GUI::Box(rect, CV_LIT(u"x")); }},
        {"RepeatButton", [&] { GUI::RepeatButton(rect, GUIContent::Temp(CV_LIT(u"x"))); }},
        {"Toolbar", [&] { GUI::Toolbar(rect, 0, contents); }},
        {"SelectionGrid", [&] { GUI::SelectionGrid(rect, 0, contents, 1); }},
    };
    for (const auto& [name, control] : controls)
    {
        SCOPED_TRACE(name);
        EXPECT_MANAGED_THROW(control(), System::ArgumentException, "You can only call GUI functions from inside OnGUI.");
    }

    LogCapture log;
    GUIClip::Pop();
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping")) << log.Console();
    GetGUIStateForDisplay(0)->clip.Clear();
    GUIClip::Push(rect, Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed.")) << log.Console();
}

TEST_F(IMGUIManagedTest, APasswordIsMaskedOnRepaintAndMouseDownOnly)
{
    struct Case
    {
        int32_t type;
        const char16_t* password;
        const char* shown;
    };
    const Case cases[] = {
        {7, u"abc", "***"}, {0, u"abc", "***"}, {4, u"abc", "abc"}, {1, u"abc", "abc"}, {7, u"", ""}, {4, u"", ""},
    };
    for (const Case& c : cases)
    {
        CurrentEventOfType(c.type);
        GUIState& state = *GetGUIStateForDisplay(0);
        state.clip.BeginOnEvent(*state.event);   // as a pass starts: the mouse reads as inside the screen
        const std::u16string text(c.password);
        const cv::Str shown =
            GUI::MaskPasswordForEvent(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))), u'*');
        EXPECT_EQ(Utf8Of(shown), c.shown) << "type " << c.type;
        state.clip.EndOnEvent(*state.event);
    }
}

TEST_F(IMGUIManagedTest, TextureRectanglesFollowTheScaleModes)
{
    struct Case
    {
        int32_t mode;
        float aspect;
        Rectf screen, source;
    };
    const Rectf square(10, 20, 100, 100);
    const Case cases[] = {
        {0, 2.0f, square, Rectf(0, 0, 1, 1)},
        {1, 2.0f, square, Rectf(0.25f, 0, 0.5f, 1)},          // wider image: cropped at the sides
        {1, 0.5f, square, Rectf(0, 0.25f, 1, 0.5f)},          // taller image: cropped above and below
        {2, 2.0f, Rectf(10, 45, 100, 50), Rectf(0, 0, 1, 1)},  // fitted: full width, centred vertically
        {2, 0.5f, Rectf(35, 20, 50, 100), Rectf(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        Rectf screen, source;
        EXPECT_TRUE(GUI::ComputeTextureRects(square, c.mode, c.aspect, &screen, &source));
        EXPECT_EQ(screen, c.screen) << c.mode << " " << c.aspect;
        EXPECT_EQ(source, c.source) << c.mode << " " << c.aspect;
    }
    Rectf screen(1, 2, 3, 4), source(5, 6, 7, 8);
    EXPECT_FALSE(GUI::ComputeTextureRects(square, 3, 1.0f, &screen, &source));
    EXPECT_EQ(screen, Rectf(1, 2, 3, 4));
    EXPECT_EQ(source, Rectf(5, 6, 7, 8));
}

TEST_F(IMGUIManagedTest, TheButtonGridsSpacingRectanglesAndHitsFollowTheSegmentMargins)
{
    GUIStyle* first = GUIStyle::Create(CV_LIT(u"first"));
    GUIStyle* middle = GUIStyle::Create(CV_LIT(u"middle"));
    GUIStyle* last = GUIStyle::Create(CV_LIT(u"last"));
    first->SetMargin(0, 6, 0, 0);
    middle->SetMargin(2, 3, 4, 1);
    last->SetMargin(5, 0, 0, 0);
    const GUI::SegmentStyles segments{first, middle, last};
    EXPECT_EQ(GUI::SegmentSpacingTotal(1, middle, segments), 0);
    EXPECT_EQ(GUI::SegmentSpacingTotal(2, middle, segments), 6);   // max(first right, last left)
    EXPECT_EQ(GUI::SegmentSpacingTotal(4, middle, segments), 3 + 6 + 5);

    // Three in a row: the current style stays the first one, so both gaps take its right margin.
    cv::Array<Rectf>* rects = GUI::ButtonGridRects(Rectf(0, 0, 0, 0), 3, 3, 10, 8, middle, segments, false);
    ASSERT_EQ(rects->Length(), 3);
    EXPECT_EQ((*rects)[0], Rectf(0, 0, 10, 8));
    EXPECT_EQ((*rects)[1], Rectf(16, 0, 10, 8));   // max(6, middle left 2)
    EXPECT_EQ((*rects)[2], Rectf(32, 0, 10, 8));   // max(6, last left 5)
    // Two columns wrap into a second row below the style's larger vertical margin.
    rects = GUI::ButtonGridRects(Rectf(0, 0, 0, 0), 3, 2, 10, 8, middle, segments, false);
    EXPECT_EQ((*rects)[2], Rectf(0, 12, 10, 8));

    auto* two = cv::Array<Rectf>::New(2);
    (*two)[0] = Rectf(0, 0, 10, 10);
    (*two)[1] = Rectf(20, 0, 10, 10);
    EXPECT_EQ(GUI::ButtonGridHitIndex(two, Vector2f(25, 5), false), 1);
    EXPECT_EQ(GUI::ButtonGridHitIndex(two, Vector2f(15, 5), false), -1);
    EXPECT_EQ(GUI::ButtonGridHitIndex(two, Vector2f(15, 5), true), 0) << "a tie keeps the earlier index";
    EXPECT_EQ(GUI::ButtonGridHitIndex(two, Vector2f(19, 50), true), 1);
    EXPECT_EQ(GUI::ButtonGridHitIndex(cv::Array<Rectf>::New(0), Vector2f(0, 0), true), -1);
}

// A skin's "buttonleft", "buttonmid" and "buttonright" styles become the toolbar's segments; a
// missing one falls back to the middle style, a missing middle to the given style.
TEST_F(IMGUIManagedTest, AToolbarsNullStyleIsTheSkinsButtonWithItsNamedSegments)
{
    auto* skin = static_cast<GUISkin*>(
        ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass())));
    ASSERT_NE(skin, nullptr);
    GUIStyle* left = GUIStyle::Create(CV_LIT(u"ButtonLeft"));
    GUIStyle* mid = GUIStyle::Create(CV_LIT(u"buttonmid"));
    auto* custom = cv::Array<GUIStyle*>::New(2);
    (*custom)[0] = left;
    (*custom)[1] = mid;
    skin->set_customStyles(custom);
    GUI::set_skin(skin);
    GUIStyle* style = nullptr;
    GUI::SegmentStyles segments = GUI::FindSegmentStyles(style);
    EXPECT_EQ(style, skin->get_button());
    EXPECT_EQ(segments.first, left);
    EXPECT_EQ(segments.middle, mid);
    EXPECT_EQ(segments.last, mid);
    GUIStyle* label = skin->get_label();
    segments = GUI::FindSegmentStyles(label);
    EXPECT_EQ(segments.first, label);
    EXPECT_EQ(segments.middle, label);
    GUI::set_skin(nullptr);
}

// A click on a toolbar's third segment selects it, sets the changed flag and uses its events; a
// selection grid of fewer than one column warns and keeps the selection.
TEST_F(IMGUIManagedTest, AToolbarClickSelectsItsSegmentAndAGridWithoutColumnsWarns)
{
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    gSelected = 0;
    gChanged = false;
    AddScript<GUIManagedScripts::Toolbar>(*MakeGameObject("Toolbar"));
    GUIManager& manager = *GetGUIManagerIfExists();
    const auto queue = [](int64_t type, float x, float y, char16_t c = 0) { GUIScenarioScripts::QueueGUIEvent(type, x, y, c); };
    queue(kEventMouseDown, 250, 10);
    queue(kEventMouseUp, 250, 10);
    LogCapture log;
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_TRUE(log.Contains("You are trying to create a SelectionGrid with zero or less elements to be displayed in "
                             "the horizontal direction. Set xCount to a positive value."))
        << log.Console();
    EXPECT_EQ(gGridResult, 1);
    EXPECT_EQ(gSelected, 2);
    EXPECT_TRUE(gChanged);
    EXPECT_EQ(gAfterToolbarType, 12) << "the click's events are used";
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u);
    manager.Repaint(0);   // draws the three segments without a device
    EXPECT_EQ(gSelected, 2);
    managers.Destroy();
}

// Sliders over a 110-pixel track with a 10-pixel thumb (one pixel per unit over 0..100): a press on
// the track centres the thumb under the pointer and drags from there, a press just beside a thin
// thumb drags it without a jump, a sized thumb pages by 90 % of its size (once at the press, again
// only when the repeat moment has come), a reversed range pages the other way, values stay in
// range, and a degenerate range or a missing thumb style never changes the value.
TEST_F(IMGUIManagedTest, SlidersDragJumpAndPageWithinTheirRange)
{
    using Script = GUIManagedScripts::Slider;
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    GUIStyle* track = GUIStyle::Create(CV_LIT(u"track"));
    GUIStyle* thumb = GUIStyle::Create(CV_LIT(u"thumb"));
    thumb->set_fixedWidth(10);
    Script::slider = track;
    AddScript<Script>(*MakeGameObject("Slider"));
    GUIManager& manager = *GetGUIManagerIfExists();
    struct Step
    {
        int64_t type;   // kEventRepaint: a repaint instead of a queued event
        float x, y;
        float value;    // after the step
    };
    struct Case
    {
        const char* what;
        float value, size, start, end;
        bool vertical, thumbStyle;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"jump, then drag", 50, 0, 0, 100, false, true,
         {{kEventMouseDown, 20, 210, 15}, {kEventMouseDrag, 40, 210, 35}, {kEventMouseUp, 40, 210, 35},
          {kEventMouseDrag, 90, 210, 35}}},
        {"beside a thin thumb", 50, 0, 0, 100, false, true,
         {{kEventMouseDown, 49.5f, 210, 50}, {kEventMouseDrag, 59.5f, 210, 60}, {kEventMouseUp, 59.5f, 210, 60}}},
        {"dragged past the end", 50, 0, 0, 100, false, true,
         {{kEventMouseDown, 55, 210, 50}, {kEventMouseDrag, 1000, 210, 100}, {kEventMouseDrag, -500, 210, 0},
          {kEventMouseUp, 0, 210, 0}}},
        {"paging", 0, 10, 0, 100, false, true,
         {{kEventMouseDown, 100, 210, 9}, {kEventRepaint, 100, 210, 9}, {kEventMouseUp, 100, 210, 9}}},
        {"reversed paging", 80, 10, 100, 0, false, true,
         {{kEventMouseDown, 100, 210, 71}, {kEventMouseUp, 100, 210, 71}}},
        {"degenerate", 5, 0, 5, 5, false, true, {{kEventMouseDown, 20, 210, 5}, {kEventMouseUp, 20, 210, 5}}},
        {"no thumb style", 50, 0, 0, 100, false, false,
         {{kEventMouseDown, 20, 210, 50}, {kEventMouseDrag, 40, 210, 50}, {kEventMouseUp, 40, 210, 50}}},
        {"vertical, the skin's styles", 0, 0, 0, 100, true, true, {{kEventMouseDown, 150, 230, 30}, {kEventMouseUp, 150, 230, 30}}},
    };
    for (const Case& c : cases)
    {
        Script::position = c.vertical ? Rectf(140, 200, 20, 100) : Rectf(0, 200, 110, 20);
        Script::value = c.value;
        Script::size = c.size;
        Script::start = c.start;
        Script::end = c.end;
        Script::vertical = c.vertical;
        Script::thumb = c.thumbStyle ? thumb : nullptr;
        for (const Step& step : c.steps)
        {
            if (step.type == kEventRepaint)
                manager.Repaint(0);
            else
            {
                GUIScenarioScripts::QueueGUIEvent(step.type, step.x, step.y);
                manager.DoGUIEventsFromQueue(1.0f);
            }
            EXPECT_FLOAT_EQ(Script::value, step.value) << c.what << ", event " << step.type;
        }
        EXPECT_EQ(GUIUtility::get_hotControl(), 0) << c.what;
    }

    // Holding on the track pages again once the repeat moment has come, until the thumb reaches the
    // pointer.
    Script::position = Rectf(0, 200, 110, 20);
    Script::value = 0;
    Script::size = 10;
    Script::start = 0;
    Script::end = 100;
    Script::vertical = false;
    GUIScenarioScripts::QueueGUIEvent(kEventMouseDown, 60, 210);
    manager.DoGUIEventsFromQueue(1.0f);
    std::vector<float> values{Script::value};
    for (int32_t i = 0; i < 6; ++i)
    {
        GUI::s_NextScrollStepTime = 0;
        manager.Repaint(0);
        values.push_back(Script::value);
    }
    EXPECT_EQ(values, (std::vector<float>{9, 18, 27, 36, 45, 45, 45})) << "the thumb (45..65) is under the pointer";
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
    managers.Destroy();
}

// A scripted scenario over the six controls: a click on the button reports it with the changed
// flag set and its events used; a click on the password field and typed keys reach the field; a
// click on the toolbar's second segment and the toggle change the script's values.
TEST_F(IMGUIManagedTest, AScriptedScenarioClicksTheButtonAndTypesIntoThePasswordField)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    TestTimeAndInputManagers managers;
    managers.Make(1.0);
    auto* script = AddScript<GUIScenarioScripts::Dashboard>(*MakeGameObject("Dashboard"));
    GUIManager& manager = *GetGUIManagerIfExists();
    const auto queue = [](int64_t type, float x, float y, char16_t c = 0) { GUIScenarioScripts::QueueGUIEvent(type, x, y, c); };
    LogCapture log;
    manager.Repaint(0);
    EXPECT_FALSE(GUIScenarioScripts::Dashboard::s_Clicked);

    queue(kEventMouseDown, 20, 28);
    manager.DoGUIEventsFromQueue(1.0f);
    EXPECT_FALSE(GUIScenarioScripts::Dashboard::s_Clicked);
    EXPECT_EQ(GUIScenarioScripts::Dashboard::s_TypeAfterButton, 12) << "the press is the button's";
    queue(kEventMouseUp, 20, 28);
    manager.DoGUIEventsFromQueue(1.1f);
    EXPECT_TRUE(GUIScenarioScripts::Dashboard::s_Clicked);
    EXPECT_TRUE(GUIScenarioScripts::Dashboard::s_Changed);
    EXPECT_EQ(GUIScenarioScripts::Dashboard::s_TypeAfterButton, 12) << "the click consumed the release";
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u);

    queue(kEventMouseDown, 20, 70);
    queue(kEventMouseUp, 20, 70);
    for (const char16_t c : std::u16string(u"s3cret"))
        queue(kEventKeyDown, 0, 0, c);
    queue(kEventMouseDown, 100, 50);   // the toolbar's second segment
    queue(kEventMouseUp, 100, 50);
    queue(kEventMouseDown, 80, 28);     // the toggle
    queue(kEventMouseUp, 80, 28);
    manager.DoGUIEventsFromQueue(1.2f);
    EXPECT_EQ(Utf8Of(script->password), "s3cret");
    EXPECT_EQ(script->tab, 1);
    EXPECT_TRUE(script->on);
    EXPECT_EQ(GetGUIEventManager().GetCount(), 0u) << "every event was a control's";
    manager.Repaint(0);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    managers.Destroy();
}
// The scripts' copy buffer is the engine's one system copy buffer, both ways, in UTF-8 there.
TEST_F(IMGUIManagedTest, TheScriptsCopyBufferIsTheEnginesSystemCopyBuffer)
{
    const core::string saved = ::GUIUtility::GetSystemCopyBuffer();
    ::GUIUtility::SetSystemCopyBuffer("caf\xc3\xa9");
    EXPECT_TRUE(GUIUtility::get_systemCopyBuffer() == cv::Str(CV_LIT(u"caf\u00e9")));
    GUIUtility::set_systemCopyBuffer(CV_LIT(u"\u00fcber"));
    EXPECT_EQ(std::string(::GUIUtility::GetSystemCopyBuffer().c_str()), "\xc3\xbc" "ber");
    GUIUtility::set_systemCopyBuffer(nullptr);
    EXPECT_TRUE(::GUIUtility::GetSystemCopyBuffer().empty());
    ::GUIUtility::SetSystemCopyBuffer(saved);
}
}  // namespace IMGUIManagedTesting
