// The managed GUI's sliders, scroll bars, scroll views and window calls, driven by queued GUI events
// with the time manager's clock moved by hand: paging and step-button repeats, reversed ranges,
// the scroll view's state, scroll bars, clip offset and control ids, and the scroll-view stack.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/GUIScenarioScript.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "ScriptingAPI/SliderHandler.h"
#include "Kits/Corvic/Scanned.h"

namespace GUIScrollScripts
{
CV_NAMESPACE("GUIScrollScripts");

// One control of the test's choosing per pass, in the script's skin: a slider, a scroll bar, or a
// scroll view (a vertical bar 10 wide) holding a button at (0, 100) of its view, followed by a
// control id asked for after it. What it saw is kept in its statics.
class Scroller final : public VexraEngine::MonoBehaviour
{
public:
    enum Kind : int32_t
    {
        kSlider,
        kScrollbar,
        kScrollView,
        kForeignTop,
    };
    void OnGUI()
    {
        using VexraEngine::GUI;
        using VexraEngine::GUIContent;
        using VexraEngine::GUIUtility;
        GUI::set_skin(skin);
        switch (kind)
        {
        case kSlider:
            value = GUI::Slider(position, value, size, start, end, skin->get_horizontalSlider(),
                                skin->get_horizontalSliderThumb(), true, 0);
            break;
        case kScrollbar:
            value = vertical ? GUI::VerticalScrollbar(position, value, size, start, end)
                             : GUI::HorizontalScrollbar(position, value, size, start, end);
            break;
        case kScrollView:
        {
            VexraEngine::GUIStyle* none = VexraEngine::GUIStyle::get_none();
            scroll = GUI::BeginScrollView(position, scroll, view, false, false, noneStyles ? none : nullptr,
                                          noneStyles ? none : nullptr);
            clicked = GUI::Button(Rectf(0, 100, 80, 20), CV_LIT(u"in")) || clicked;
            GUI::EndScrollView(true);
            if (VexraEngine::Event::get_current()->get_type() != 12)   // a used event gets no ids
                idsAfter.push_back(GUIUtility::GetControlID(0x1234, 2));
            break;
        }
        case kForeignTop:
            GUI::ScrollViewStates()->Push(cv::New<GUIContent>());
            try
            {
                GUI::EndScrollView(true);
            }
            catch (System::InvalidCastException* exception)
            {
                raised = Utf8Of(exception->get_Message());
            }
            GUI::ScrollViewStates()->Pop();
            break;
        }
        GUI::set_skin(nullptr);
    }
    static inline Kind kind = kSlider;
    static inline VexraEngine::GUISkin* skin = nullptr;
    static inline Rectf position, view;
    static inline float value = 0, size = 0, start = 0, end = 0;
    static inline bool vertical = false, noneStyles = false, clicked = false;
    static inline Vector2f scroll;
    static inline std::vector<int32_t> idsAfter;
    static inline std::string raised;
    CV_CLASS(Scroller, VexraEngine::MonoBehaviour);
};

// Runs a window's function through the engine's entry point in another skin and records the skin
// it saw.
class WindowCaller final : public VexraEngine::MonoBehaviour
{
public:
    void DoWindow(int32_t id)
    {
        seenIDs.push_back(id);
        seenSkins.push_back(VexraEngine::GUI::get_skin());
    }
    void OnGUI()
    {
        using VexraEngine::GUI;
        GUI::set_skin(outer);
        GUI::CallWindowDelegate(cv::Bind<&WindowCaller::DoWindow>(this), 7, 0, inner, 0, 0, 0, nullptr);
        afterSkin = GUI::get_skin();
        GUI::CallWindowDelegate(cv::Bind<&WindowCaller::DoWindow>(this), 8, 0, nullptr, 0, 0, 0, nullptr);
        GUI::set_skin(nullptr);
    }
    static inline VexraEngine::GUISkin *outer = nullptr, *inner = nullptr, *afterSkin = nullptr;
    static inline cv::ScannedVector<VexraEngine::GUISkin*> seenSkins;
    static inline std::vector<int32_t> seenIDs;
    CV_CLASS(WindowCaller, VexraEngine::MonoBehaviour);
};

// A modal window declared in the script's skin, which the script puts back to the default before
// the window runs; the skin its function saw.
class ModalInSkin final : public VexraEngine::MonoBehaviour
{
public:
    void DoWindow(int32_t) { seen.push_back(VexraEngine::GUI::get_skin()); }
    void OnGUI()
    {
        using VexraEngine::GUI;
        GUI::set_skin(skin);
        rect = GUI::ModalWindow(3, Rectf(10, 10, 100, 60), cv::Bind<&ModalInSkin::DoWindow>(this), CV_LIT(u"Modal"));
        GUI::set_skin(nullptr);
    }
    static inline VexraEngine::GUISkin* skin = nullptr;
    static inline cv::ScannedVector<VexraEngine::GUISkin*> seen;
    static inline Rectf rect;
    CV_CLASS(ModalInSkin, VexraEngine::MonoBehaviour);
};
}  // namespace GUIScrollScripts

void RegisterGUIScrollTestScripts(cv::Image* image)
{
    cv::RegisterClass<GUIScrollScripts::Scroller>(image);
    cv::RegisterClass<GUIScrollScripts::WindowCaller>(image);
    cv::RegisterClass<GUIScrollScripts::ModalInSkin>(image);
}

namespace
{
using GUIScrollScripts::Scroller;
using VexraEngine::GUI;
using VexraEngine::GUISkin;
using VexraEngine::GUIStyle;
using VexraEngine::GUIUtility;

// What a step does: queue an event (and dispatch it), or repaint after moving the clock to a
// moment (milliseconds after the test's start).
struct Step
{
    int64_t type;   // kEventRepaint: a repaint at the moment
    float x, y;
    int64_t atMs;
    float value;    // after the step
};

class GUIScrollManagedTest : public GUIScenarioScripts::ManagedGUITest
{
protected:
    void SetUp() override
    {
        ManagedGUITest::SetUp();
        managers.Make(kStart);
        GUISkin* skin = Keep(static_cast<GUISkin*>(VexraEngine::ScriptableObject::CreateInstanceFromType(
            cv::TypeObjectForClass(GUISkin::StaticClass()))));
        // Scroll bar buttons 10 wide (10 high), thumbs measured by their range alone.
        for (const char16_t* name : {u"horizontalscrollbarleftbutton", u"horizontalscrollbarrightbutton"})
            skin->FindStyle(Text(name))->set_fixedWidth(10);
        for (const char16_t* name : {u"verticalscrollbarupbutton", u"verticalscrollbardownbutton"})
            skin->FindStyle(Text(name))->set_fixedHeight(10);
        skin->get_horizontalScrollbar()->set_fixedHeight(10);
        skin->get_verticalScrollbar()->set_fixedWidth(10);
        skin->get_horizontalSliderThumb()->set_fixedWidth(10);
        Scroller::skin = skin;
        Scroller::kind = Scroller::kSlider;
        Scroller::vertical = Scroller::noneStyles = Scroller::clicked = false;
        Scroller::scroll = Vector2f(0, 0);
        Scroller::idsAfter.clear();
        Scroller::raised.clear();
        GUI::s_ScrollControlID = 0;
        GUI::s_NextScrollStepTime = 0;
    }
    void TearDown() override
    {
        Scroller::skin = nullptr;
        managers.Destroy();
        ManagedGUITest::TearDown();
    }
    static cv::Str Text(const char16_t* units) { return cv::Str(cv::NewString(units, static_cast<int32_t>(std::u16string(units).size()))); }
    static void Queue(int64_t type, float x, float y, const Vector2f& delta = Vector2f(0, 0))
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = delta;
        event.clickCount = 1;
        GetGUIEventManager().QueueEvent(event);
    }
    static void Dispatch()
    {
        GetGUIManagerIfExists()->DoGUIEventsFromQueue(1.0f);
        GetGUIEventManager().Clear();
    }
    static void Run(const std::vector<Step>& steps, const char* what)
    {
        for (const Step& step : steps)
        {
            TestTimeAndInputManagers::now = kStart + static_cast<double>(step.atMs) / 1000.0;
            if (step.type == kEventRepaint)
                GetGUIManagerIfExists()->Repaint(0);
            else
            {
                Queue(step.type, step.x, step.y);
                Dispatch();
            }
            EXPECT_FLOAT_EQ(Scroller::value, step.value) << what << ", event " << step.type << " at " << step.atMs;
        }
    }
    // The steps from a value over a range; the mouse is let go at the end.
    static void RunOverRange(float value, float size, float start, float end, const std::vector<Step>& steps,
                             const char* what)
    {
        Scroller::value = value;
        Scroller::size = size;
        Scroller::start = start;
        Scroller::end = end;
        Run(steps, what);
        EXPECT_EQ(GUIUtility::get_hotControl(), 0) << what;
    }
    static constexpr double kStart = 3.0;
    TestTimeAndInputManagers managers;
};

// Held on the track of a slider with a 10-unit thumb over 0..100 (one pixel per unit), the value
// pages by 9 at the press, again 250 ms later, then every 30 ms of repaints; a reversed slider
// pages the other way; a slider without a thumb size jumps its thumb under the pointer and drags
// from there, never leaving [min, max - size]; a degenerate one never moves or takes the mouse.
TEST_F(GUIScrollManagedTest, SlidersPageOnTheRepeatClockJumpDragAndStayInRange)
{
    AddScript<Scroller>(*MakeGameObject("Scroller"));
    Scroller::position = Rectf(0, 200, 110, 20);
    struct Case
    {
        const char* what;
        float value, size, start, end;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"paging repeats at 250 ms, then every 30 ms",
         0, 10, 0, 100,
         {{kEventMouseDown, 100, 210, 0, 9}, {kEventRepaint, 0, 0, 0, 9}, {kEventRepaint, 0, 0, 249, 9},
          {kEventRepaint, 0, 0, 250, 18}, {kEventRepaint, 0, 0, 279, 18}, {kEventRepaint, 0, 0, 280, 27},
          {kEventRepaint, 0, 0, 310, 36}, {kEventMouseUp, 100, 210, 320, 36}, {kEventRepaint, 0, 0, 400, 36}}},
        {"a reversed slider pages the other way",
         80, 10, 100, 0,
         {{kEventMouseDown, 100, 210, 0, 71}, {kEventRepaint, 0, 0, 250, 62}, {kEventMouseUp, 100, 210, 260, 62}}},
        {"size 0: the thumb jumps under the pointer and drags",
         50, 0, 0, 100,
         {{kEventMouseDown, 20, 210, 0, 15}, {kEventMouseDrag, 40, 210, 10, 35}, {kEventMouseUp, 40, 210, 20, 35}}},
        {"a drag stays in [min, max - size]",
         50, 10, 0, 100,
         {{kEventMouseDown, 55, 210, 0, 50}, {kEventMouseDrag, 1000, 210, 10, 90}, {kEventMouseDrag, -500, 210, 20, 0},
          {kEventMouseUp, 0, 210, 30, 0}}},
        {"a reversed drag stays in [end, start - size]",
         50, 10, 100, 0,
         {{kEventMouseDown, 55, 210, 0, 50}, {kEventMouseDrag, 1000, 210, 10, 0}, {kEventMouseDrag, -500, 210, 20, 90},
          {kEventMouseUp, 0, 210, 30, 90}}},
        {"start = end never moves",
         5, 0, 5, 5,
         {{kEventMouseDown, 20, 210, 0, 5}, {kEventRepaint, 0, 0, 300, 5}, {kEventMouseUp, 20, 210, 310, 5}}},
    };
    for (const Case& c : cases)
        RunOverRange(c.value, c.size, c.start, c.end, c.steps, c.what);
}

// A degenerate slider draws its track only; the thumb box of a sized reversed slider runs from its
// value plus size (the geometry the press and paint use).
TEST_F(GUIScrollManagedTest, TheSliderGeometryOfForwardAndReversedRanges)
{
    GUIStyle* track = GUIStyle::Create(Text(u"track"));
    GUIStyle* thumb = GUIStyle::Create(Text(u"thumb"));
    thumb->set_fixedWidth(4);
    struct Case
    {
        const char* what;
        float value, size, start, end;
        Rectf thumbBox, hitBox;
        float low, high;
    };
    // 110-pixel track, 4-pixel thumb: (110 - 4) / 106 = 1 pixel per unit (reversed -1).
    const Case cases[] = {
        {"forward", 50, 0, 0, 106, Rectf(50, 0, 4, 20), Rectf(46, 0, 12, 20), 0, 106},
        {"forward, sized", 50, 10, 0, 106, Rectf(50, 0, 14, 20), Rectf(50, 0, 14, 20), 0, 96},
        {"reversed, sized", 50, 10, 106, 0, Rectf(46, 0, 14, 20), Rectf(46, 0, 14, 20), 0, 96},
        {"clamped above", 500, 10, 0, 106, Rectf(96, 0, 14, 20), Rectf(96, 0, 14, 20), 0, 96},
    };
    for (const Case& c : cases)
    {
        const VexraEngine::SliderHandler handler(Rectf(0, 0, 110, 20), c.value, c.size, c.start, c.end, track, thumb,
                                                 true, 77);
        EXPECT_EQ(handler.ThumbBox(), c.thumbBox) << c.what;
        EXPECT_EQ(handler.HitBox(), c.hitBox) << c.what;
        EXPECT_EQ(handler.LowLimit(), c.low) << c.what;
        EXPECT_EQ(handler.HighLimit(), c.high) << c.what;
    }
}

// A scroll bar's step button steps once at the press's first repaint, again 250 ms later, then
// every 30 ms while held, by the step size against the range's direction; values are clamped to
// [left, right - size] (a reversed range to [right, left - size]); the release lets the button go.
TEST_F(GUIScrollManagedTest, ScrollbarButtonsStepOnTheRepeatClockAndValuesStayInRange)
{
    AddScript<Scroller>(*MakeGameObject("Scroller"));
    Scroller::kind = Scroller::kScrollbar;
    struct Case
    {
        const char* what;
        bool vertical;
        float value, size, start, end;
        std::vector<Step> steps;
    };
    // A 120 x 20 bar at y 200: buttons at x 0..10 and 110..120, the track between (one pixel per unit
    // over 0..100).
    const std::vector<Case> cases = {
        {"the left button held",
         false, 50, 10, 0, 100,
         {{kEventMouseDown, 5, 210, 0, 50}, {kEventRepaint, 0, 0, 0, 40}, {kEventRepaint, 0, 0, 249, 40},
          {kEventRepaint, 0, 0, 250, 30}, {kEventRepaint, 0, 0, 270, 30}, {kEventRepaint, 0, 0, 280, 20},
          {kEventRepaint, 0, 0, 310, 10}, {kEventMouseUp, 200, 210, 315, 10}, {kEventRepaint, 0, 0, 400, 10}}},
        {"the right button pushes past the range",
         false, 85, 10, 0, 100,
         {{kEventMouseDown, 115, 210, 0, 85}, {kEventRepaint, 0, 0, 0, 90}, {kEventMouseUp, 200, 210, 5, 90}}},
        {"a reversed range steps the other way",
         false, 50, 10, 100, 0,
         {{kEventMouseDown, 5, 210, 0, 50}, {kEventRepaint, 0, 0, 0, 60}, {kEventMouseUp, 200, 210, 5, 60}}},
        {"a reversed range is clamped to [right, left - size]",
         false, 150, 10, 100, 0, {{kEventRepaint, 0, 0, 0, 90}}},
        {"below a reversed range", false, -5, 10, 100, 0, {{kEventRepaint, 0, 0, 0, 0}}},
        {"the down button of a vertical bar",
         true, 0, 10, 0, 100,
         {{kEventMouseDown, 10, 315, 0, 0}, {kEventRepaint, 0, 0, 0, 10}, {kEventRepaint, 0, 0, 250, 20},
          {kEventMouseUp, 10, 400, 255, 20}}},
    };
    for (const Case& c : cases)
    {
        Scroller::vertical = c.vertical;
        Scroller::position = c.vertical ? Rectf(0, 200, 20, 120) : Rectf(0, 200, 120, 20);
        RunOverRange(c.value, c.size, c.start, c.end, c.steps, c.what);
        EXPECT_EQ(GUI::s_ScrollControlID, 0) << c.what << ": the release forgot the held bar";
    }
}

// A scroll view taller than its rectangle gets a vertical bar: dragging its thumb scrolls the view,
// whose contents are then hit where they are drawn (the clip's scroll offset); a scroll wheel over
// it moves 20 pixels per unit and comes back at the next pass; a view that fits scrolls to 0 with
// real bar styles and is clamped with none; the ids after the view are the same in every event.
TEST_F(GUIScrollManagedTest, AScrollViewKeepsItsStateScrollsByBarAndWheelAndKeepsTheIdsStable)
{
    AddScript<Scroller>(*MakeGameObject("Scroller"));
    Scroller::kind = Scroller::kScrollView;
    Scroller::position = Rectf(0, 0, 100, 100);
    Scroller::view = Rectf(0, 0, 80, 300);
    GUIManager& manager = *GetGUIManagerIfExists();
    manager.Repaint(0);
    // The bar at x 90..100, buttons 10 high: a 80-pixel track over 0..300 with a thumb of 100.
    Queue(kEventMouseDown, 95, 15);
    Queue(kEventMouseDrag, 95, 45);
    Queue(kEventMouseUp, 95, 45);
    Dispatch();
    EXPECT_FLOAT_EQ(Scroller::scroll.y, 30.0f * 300.0f / 80.0f);
    EXPECT_EQ(Scroller::scroll.x, 0.0f);

    Scroller::scroll = Vector2f(0, 90);
    Queue(kEventMouseDown, 20, 15);   // the button at view y 100, drawn at 10
    Queue(kEventMouseUp, 20, 15);
    Dispatch();
    EXPECT_TRUE(Scroller::clicked);

    Queue(kEventScrollWheel, 50, 50, Vector2f(0, 2));
    Dispatch();
    manager.Repaint(0);
    EXPECT_FLOAT_EQ(Scroller::scroll.y, 130.0f) << "the wheel's move is handed back at the next pass";
    Queue(kEventScrollWheel, 50, 50, Vector2f(0, 50));
    Dispatch();
    manager.Repaint(0);
    EXPECT_FLOAT_EQ(Scroller::scroll.y, 200.0f) << "at most the view's height less the visible height";

    std::vector<int32_t> ids = Scroller::idsAfter;
    ASSERT_FALSE(ids.empty());
    for (const int32_t id : ids)
        EXPECT_EQ(id, ids.front()) << "every event asks for the same ids before the control after the view";

    struct Fit
    {
        const char* what;
        bool none;
        Rectf view;
        Vector2f scroll, after;
    };
    const Fit fits[] = {
        {"fits, real styles", false, Rectf(0, 0, 50, 50), Vector2f(30, 40), Vector2f(0, 0)},
        {"fits, no styles", true, Rectf(0, 0, 50, 50), Vector2f(30, 40), Vector2f(0, 0)},
        {"wider, no styles", true, Rectf(0, 0, 150, 50), Vector2f(30, 40), Vector2f(30, 0)},
        {"wider, no styles, past the end", true, Rectf(0, 0, 150, 50), Vector2f(80, 0), Vector2f(50, 0)},
    };
    for (const Fit& f : fits)
    {
        Scroller::noneStyles = f.none;
        Scroller::view = f.view;
        Scroller::scroll = f.scroll;
        manager.Repaint(0);
        EXPECT_EQ(Scroller::scroll, f.after) << f.what;
    }
}

// EndScrollView over a stack whose top is not a scroll view's state raises InvalidCastException
// naming both types.
TEST_F(GUIScrollManagedTest, EndScrollViewRefusesAForeignStackTop)
{
    AddScript<Scroller>(*MakeGameObject("Scroller"));
    Scroller::kind = Scroller::kForeignTop;
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_NE(Scroller::raised.find("GUIContent"), std::string::npos) << Scroller::raised;
    EXPECT_NE(Scroller::raised.find("GUIScrollState"), std::string::npos) << Scroller::raised;
}

// The engine runs a window's function in the skin it passes, and the skin before comes back after;
// without one the current skin stays.
TEST_F(GUIScrollManagedTest, AWindowsFunctionRunsInTheGivenSkinAndTheSkinComesBack)
{
    using GUIScrollScripts::WindowCaller;
    auto makeSkin = [&] {
        return Keep(static_cast<GUISkin*>(
            VexraEngine::ScriptableObject::CreateInstanceFromType(cv::TypeObjectForClass(GUISkin::StaticClass()))));
    };
    WindowCaller::outer = makeSkin();
    WindowCaller::inner = makeSkin();
    WindowCaller::seenSkins.clear();
    WindowCaller::seenIDs.clear();
    AddScript<WindowCaller>(*MakeGameObject("Windows"));
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(WindowCaller::afterSkin, WindowCaller::outer);
    // The layout event, then the repaint.
    EXPECT_EQ(WindowCaller::seenIDs, (std::vector<int32_t>{7, 8, 7, 8}));
    EXPECT_EQ(WindowCaller::seenSkins, (cv::ScannedVector<GUISkin*>{WindowCaller::inner, WindowCaller::outer,
                                                              WindowCaller::inner, WindowCaller::outer}))
        << "the skin given, then (none given) the current one";
    WindowCaller::outer = WindowCaller::inner = WindowCaller::afterSkin = nullptr;
    WindowCaller::seenSkins.clear();
    WindowCaller::seenIDs.clear();
}

// A modal window's function runs, after the script's OnGUI, in the skin current when the window
// was declared, and the script gets the window's rectangle.
TEST_F(GUIScrollManagedTest, AModalWindowsFunctionRunsInTheSkinItWasDeclaredIn)
{
    using GUIScrollScripts::ModalInSkin;
    ModalInSkin::skin = Scroller::skin;
    ModalInSkin::seen.clear();
    AddScript<ModalInSkin>(*MakeGameObject("Modal"));
    GetGUIManagerIfExists()->Repaint(0);
    ASSERT_FALSE(ModalInSkin::seen.empty());
    for (GUISkin* seen : ModalInSkin::seen)
        EXPECT_EQ(seen, Scroller::skin);
    EXPECT_EQ(ModalInSkin::rect, Rectf(10, 10, 100, 60));
    ModalInSkin::skin = nullptr;
    ModalInSkin::seen.clear();
}
}  // namespace
