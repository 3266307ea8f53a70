// The scroll view over real input: a 60 x 40 view in the middle of the screen (x 34..94, y
// 20..60) over a content of 200 rows' height hanging from its top, dragged by a finger and
// scrolled by the mouse wheel through the standalone module and the graphic raycaster, moved in
// the late-update message on the fixture's clock (a sixtieth of a second a frame).
#include <cmath>
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlStepSupport.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Layout/LayoutRebuildTask.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

// What positionChanged raised, in order.
std::vector<Vector2f>& ScrollEvents()
{
    static std::vector<Vector2f> events;
    return events;
}

class ScrollRectTest : public SteppedControlTest
{
protected:
    void SetUp() override
    {
        SteppedControlTest::SetUp();
        ScrollEvents().clear();
        m_View = MakePanel("Scroll", Canvas(), Vector2f(60, 40));
        m_Content = MakeRect("Content", m_View->get_gameObject(), Vector2f(0, 200));
        m_Content->set_anchorMin(Vector2f(0, 1));
        m_Content->set_anchorMax(Vector2f(1, 1));
        m_Content->set_pivot(Vector2f(0.5f, 1));
        m_Content->set_anchoredPosition(Vector2f(0, 0));
        m_Scroll = m_View->get_gameObject()->AddComponent<ScrollRect>();
        m_Scroll->set_scrolledContent(m_Content);
        m_Scroll->get_positionChanged()->AddListener(
            ScrollPositionEvent::Action::FromLambda([](Vector2f fraction) { ScrollEvents().push_back(fraction); }));
        // The module wakes on a first finger outside the view; the gestures use finger 2.
        Step({FrameTouches::At(1, 0, Vector2f(4, 4))});
        Step({FrameTouches::At(1, 3, Vector2f(4, 4))});
        ScrollEvents().clear();
    }
    float ContentY() { return m_Content->get_anchoredPosition().y; }
    // Finger 2 pressed at from, moved by each step in turn (one frame each), released where it is.
    void Drag(Vector2f from, const std::vector<Vector2f>& moves)
    {
        Step({FrameTouches::At(2, 0, from)});
        Vector2f at = from;
        for (const Vector2f& move : moves)
        {
            at = Vector2f(at.x + move.x, at.y + move.y);
            Step({FrameTouches::At(2, 1, at)});
        }
        Step({FrameTouches::At(2, 3, at)});
    }
    Image* m_View = nullptr;
    RectTransform* m_Content = nullptr;
    ScrollRect* m_Scroll = nullptr;
};

TEST_F(ScrollRectTest, TheRubberBandShowsLessThanAFractionOfTheOvershootAndOfTheView)
{
    struct Case
    {
        float overshoot, view, shown;
    };
    for (const Case& c : {Case{100, 40, 23.157895f}, Case{-100, 40, -23.157895f}, Case{10, 100, 5.2132701f},
                          Case{1e6f, 40, 39.997093f}, Case{0, 40, 0}})
    {
        const float shown = ScrollRect::RubberBand(c.overshoot, c.view);
        EXPECT_NEAR(shown, c.shown, 1e-4f) << c.overshoot << " over " << c.view;
        EXPECT_LE(std::fabs(shown), 0.55f * std::fabs(c.overshoot)) << c.overshoot;
        EXPECT_LT(std::fabs(shown), c.view) << c.overshoot;
    }
}

TEST_F(ScrollRectTest, ASpringyContentDraggedPastTheTopShowsTheRubberBandAndSpringsBackUntilSlowerThanOneUnitASecond)
{
    // 10 pixels down to pass the drag threshold, then 100 more: the content's top lies 100 past
    // the view's, shown as the rubber band of 100 over the view's 40.
    Step({FrameTouches::At(2, 0, Vector2f(64, 50))});
    Step({FrameTouches::At(2, 1, Vector2f(64, 40))});
    Step({FrameTouches::At(2, 1, Vector2f(64, -10))});
    Step({FrameTouches::At(2, 1, Vector2f(64, -60))});
    EXPECT_TRUE(m_Scroll->dragInProgress);
    EXPECT_NEAR(ContentY(), -ScrollRect::RubberBand(100, 40), 1e-3f);
    Step({FrameTouches::At(2, 3, Vector2f(64, -60))});
    EXPECT_FALSE(m_Scroll->dragInProgress);
    // Released moving down, it goes on a little, then springs back to the edge without passing it.
    float lowest = ContentY();
    int32_t frames = 0;
    while (m_Scroll->get_contentSpeed().y != 0.0f || frames == 0)
    {
        Step();
        ASSERT_LT(++frames, 120) << "still moving at " << m_Scroll->get_contentSpeed().y;
        EXPECT_LE(ContentY(), 1e-3f) << "no spring past the edge";
        lowest = std::fmin(lowest, ContentY());
    }
    EXPECT_LT(lowest, -ScrollRect::RubberBand(100, 40));
    EXPECT_GT(lowest, -40.0f);
    EXPECT_GT(frames, 10);
    EXPECT_NEAR(ContentY(), 0.0f, 0.5f);
    // The last raise reports the top: 1 is the top (view minimum above content minimum).
    ASSERT_FALSE(ScrollEvents().empty());
    EXPECT_NEAR(ScrollEvents().back().y, 1.0f, 0.01f);
}

TEST_F(ScrollRectTest, AFlingKeepsItsDecayRatePerSecondAndStopsBelowOneUnitASecond)
{
    m_Scroll->set_movement(MovementKind::Free);
    m_Content->set_anchoredPosition(Vector2f(0, 80));
    // A fast flick upwards: 30 pixels a frame (1800 units a second) for three frames.
    Drag(Vector2f(64, 30), {Vector2f(0, 10), Vector2f(0, 30), Vector2f(0, 30), Vector2f(0, 30)});
    const float released = m_Scroll->get_contentSpeed().y;
    EXPECT_GT(released, 500.0f) << "the measured speed follows the finger";
    for (int32_t i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(m_Scroll->get_contentSpeed().y / released, 0.135f, 1e-3f);

    // Exactly 1000 units a second: 13.5 % after one second, then it stops.
    m_Scroll->set_contentSpeed(Vector2f(0, 1000));
    const float start = ContentY();
    for (int32_t i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(m_Scroll->get_contentSpeed().y, 135.0f, 0.05f);
    EXPECT_GT(ContentY() - start, 400.0f);
    int32_t frames = 0;
    while (m_Scroll->get_contentSpeed().y != 0.0f)
    {
        Step();
        ASSERT_LT(++frames, 600);
    }
    const float stopped = ContentY();
    ScrollEvents().clear();
    Step();
    Step();
    EXPECT_EQ(ContentY(), stopped);
    EXPECT_TRUE(ScrollEvents().empty()) << "no event in a frame without change";
}

TEST_F(ScrollRectTest, BoundedWheelScrollingStaysFlushAndAVerticalViewTakesALargerHorizontalWheel)
{
    m_Scroll->set_movement(MovementKind::Bounded);
    m_Scroll->set_scrollsHorizontally(false);
    InputManager& input = GetInputManager();
    input.SetMousePosition(Vector2f(64, 40));
    Step();
    struct Case
    {
        const char* what;
        Vector2f wheel;
        float contentY;
    };
    // The content is 200 high in a view of 40: 160 hidden.
    for (const Case& c : {Case{"down 30", {0, -30}, 30}, Case{"down past the end", {0, -500}, 160},
                          Case{"down at the end", {0, -10}, 160}, Case{"up past the start", {0, 900}, 0},
                          Case{"sideways, larger than up", {25, 5}, 25}, Case{"up, larger than sideways", {5, 10}, 15}})
    {
        ScrollEvents().clear();
        input.SetScrollDelta(c.wheel);
        Step();
        input.SetScrollDelta(Vector2f(0, 0));
        EXPECT_NEAR(ContentY(), c.contentY, 1e-3f) << c.what;
        EXPECT_EQ(m_Content->get_anchoredPosition().x, 0.0f) << c.what;
        const bool moved = !(c.contentY == 160 && std::string(c.what) == "down at the end");
        ASSERT_EQ(ScrollEvents().size(), moved ? 1u : 0u) << c.what;
        if (moved)
        {
            EXPECT_NEAR(ScrollEvents()[0].y, 1.0f - c.contentY / 160.0f, 1e-4f) << c.what;
        }
        Step();
        EXPECT_EQ(ScrollEvents().size(), moved ? 1u : 0u) << c.what << ": the next frame raises nothing";
    }
}

TEST_F(ScrollRectTest, AContentSmallerThanTheViewReadsZeroOrOneAndDoesNotScrollByFraction)
{
    m_Content->set_sizeDelta(Vector2f(0, 20));
    struct Case
    {
        float contentY;
        float fraction;
    };
    for (const Case& c : {Case{0, 0}, Case{-30, 1}, Case{30, 0}, Case{-5, 1}})
    {
        m_Content->set_anchoredPosition(Vector2f(0, c.contentY));
        EXPECT_EQ(m_Scroll->get_verticalFraction(), c.fraction) << c.contentY;
        EXPECT_EQ(m_Scroll->get_horizontalFraction(), 0.0f) << "as wide as the view";
    }
    // Flush with the view, no fraction moves it: nothing is hidden.
    m_Content->set_anchoredPosition(Vector2f(0, 0));
    const Vector3f before = m_Content->get_localPosition();
    for (float fraction : {0.0f, 0.5f, 1.0f})
    {
        m_Scroll->SetScrollFraction(fraction, 1);
        m_Scroll->SetScrollFraction(fraction, 0);
        EXPECT_EQ(m_Content->get_localPosition().x, before.x) << fraction;
        EXPECT_EQ(m_Content->get_localPosition().y, before.y) << fraction;
    }
}

TEST_F(ScrollRectTest, AScrollFractionMovesTheContentsLocalPositionAndStopsItsMotion)
{
    m_Scroll->set_contentSpeed(Vector2f(0, 300));
    m_Scroll->set_verticalFraction(0.25f);
    EXPECT_NEAR(ContentY(), 120.0f, 1e-3f) << "a quarter from the bottom: 120 of 160 scrolled";
    EXPECT_EQ(m_Scroll->get_contentSpeed().y, 0.0f);
    EXPECT_NEAR(m_Scroll->get_verticalFraction(), 0.25f, 1e-5f);
    m_Scroll->set_verticalFraction(1.5f);
    EXPECT_NEAR(ContentY(), -80.0f, 1e-3f) << "not clamped";
    const Vector2f speed = m_Scroll->get_contentSpeed();
    m_Scroll->set_verticalFraction(1.5f + 0.01f / 160.0f);
    EXPECT_NEAR(ContentY(), -80.0f, 1e-3f) << "a change of 0.01 or less moves nothing";
    EXPECT_EQ(m_Scroll->get_contentSpeed().x, speed.x);
}
TEST_F(ScrollRectTest, ALinkedBarFollowsTheContentMovesItAndShowsOrHidesByItsVisibility)
{
    Image* track = MakePanel("Bar", Canvas(), Vector2f(6, 40), Vector2f(34, 0));
    RectTransform* thumb = MakeRect("Thumb", track->get_gameObject(), Vector2f(0, 0));
    Scrollbar* bar = track->get_gameObject()->AddComponent<Scrollbar>();
    bar->set_thumbRect(thumb);
    bar->set_growthDirection(ScrollbarDirection::TowardTop);
    m_Scroll->set_verticalBar(bar);
    m_Scroll->set_movement(MovementKind::Bounded);
    InputManager& input = GetInputManager();
    input.SetMousePosition(Vector2f(64, 40));
    input.SetScrollDelta(Vector2f(0, -40));
    Step();
    input.SetScrollDelta(Vector2f(0, 0));
    EXPECT_NEAR(ContentY(), 40.0f, 1e-3f);
    EXPECT_NEAR(bar->get_thumbSize(), 40.0f / 200.0f, 1e-5f) << "the view's share of the content";
    EXPECT_NEAR(bar->get_snappedPosition(), 0.75f, 1e-4f) << "the vertical fraction: 40 of 160 from the top";
    // The bar moves the content.
    bar->set_snappedPosition(0.25f);
    EXPECT_NEAR(ContentY(), 120.0f, 1e-3f);
    struct Case
    {
        BarVisibility visibility;
        float contentHeight;
        bool shown;
    };
    for (const Case& c : {Case{BarVisibility::AlwaysShown, 20, true}, Case{BarVisibility::HideWhenFits, 20, false},
                          Case{BarVisibility::HideWhenFits, 200, true}, Case{BarVisibility::AlwaysShown, 200, true}})
    {
        m_Scroll->set_verticalBarVisibility(c.visibility);
        m_Content->set_sizeDelta(Vector2f(0, c.contentHeight));
        // The bars follow the bounds the frame before measured.
        Step();
        Step();
        EXPECT_EQ(bar->get_gameObject()->get_activeSelf(), c.shown)
            << static_cast<int32_t>(c.visibility) << " over " << c.contentHeight;
    }
}
TEST_F(ScrollRectTest, AGrowingViewTakesTheSpaceOfItsHiddenBarAndGivesItBackWhenTheContentNeedsIt)
{
    // A second scroll rect, its view a child that it stretches (the view is cached at the first
    // question, so it is named before any frame) and its bar a child at its right.
    m_View->get_gameObject()->SetActive(false);
    Image* frame = MakePanel("Scroll2", Canvas(), Vector2f(60, 40));
    RectTransform* viewport = MakeRect("Viewport", frame->get_gameObject(), Vector2f(10, 10));
    m_Content = MakeRect("Content2", viewport->get_gameObject(), Vector2f(0, 200));
    m_Content->set_anchorMin(Vector2f(0, 1));
    m_Content->set_anchorMax(Vector2f(1, 1));
    m_Content->set_pivot(Vector2f(0.5f, 1));
    Image* track = MakePanel("Bar", frame->get_gameObject(), Vector2f(6, 40), Vector2f(27, 0));
    Scrollbar* bar = track->get_gameObject()->AddComponent<Scrollbar>();
    bar->set_thumbRect(MakeRect("Thumb", track->get_gameObject(), Vector2f(0, 0)));
    bar->set_growthDirection(ScrollbarDirection::TowardTop);
    m_Scroll = frame->get_gameObject()->AddComponent<ScrollRect>();
    m_Scroll->set_viewArea(viewport);
    m_Scroll->set_scrolledContent(m_Content);
    m_Scroll->set_verticalBar(bar);
    m_Scroll->set_verticalBarGap(2);
    m_Scroll->set_verticalBarVisibility(BarVisibility::GrowViewWhenHidden);
    struct Case
    {
        float contentHeight;
        bool shown;
        float viewWidth;
    };
    for (const Case& c : {Case{200, true, 52}, Case{20, false, 60}, Case{200, true, 52}})
    {
        // The scroll rect lays out again when its own layout is marked (as its dimensions or its
        // settings do), not on the content's size alone.
        m_Content->set_sizeDelta(Vector2f(0, c.contentHeight));
        LayoutRebuildTask::MarkForRebuild(frame->GetRectTransform());
        Step();
        Step();
        EXPECT_EQ(bar->get_gameObject()->get_activeSelf(), c.shown) << c.contentHeight;
        EXPECT_NEAR(viewport->get_rect().width, c.viewWidth, 1e-4f) << c.contentHeight;
        EXPECT_NEAR(viewport->get_rect().height, 40.0f, 1e-4f) << "stretched over the scroll rect";
    }
}
}  // namespace
}  // namespace UIEventTests
