// The button, the toggle and its group, the scrollbar and the slider: clicks and submits through
// touches and keys, the submit feedback on the clock, the group rules, snapping, drags, the page
// repeat and keys along the controls.
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlStepSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"

namespace UIEventTests
{
namespace
{
std::vector<std::string>& Events()
{
    static std::vector<std::string> lines;
    return lines;
}

std::string EventText()
{
    std::string text;
    for (const std::string& line : Events())
        text += line + "; ";
    Events().clear();
    return text;
}

std::string Number(float value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

class ControlsTest : public CoroutineControlTest
{
protected:
    void SetUp() override
    {
        CoroutineControlTest::SetUp();
        Events().clear();
    }
    void TearDown() override
    {
        CoroutineControlTest::TearDown();
        Events().clear();
    }
    // A frame of input, then the frame's coroutine stages.
    void Step(const std::vector<VexraEngine::Touch>& touches = {})
    {
        Frame(m_System, touches);
        RunCoroutines();
    }
    static void RunCoroutines()
    {
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        GetDelayedCallManager()->Update(kEndOfFrame);
    }
    // A press at a canvas point, moves to the others, and a release at the last.
    void Gesture(const std::vector<Vector2f>& points)
    {
        Step();
        Step({FrameTouches::At(1, 0, Screen(points.front()))});
        for (size_t i = 1; i < points.size(); ++i)
            Step({FrameTouches::At(1, 1, Screen(points[i]))});
        Step({FrameTouches::At(1, 3, Screen(points.back()))});
    }
    // A child rect of the parent, stretched over it less the size delta.
    VexraEngine::RectTransform* MakePart(const char* name, VexraEngine::GameObject* parent, Vector2f sizeDelta)
    {
        VexraEngine::RectTransform* rect = Make(name, parent)->AddComponent<VexraEngine::RectTransform>();
        rect->set_anchorMin(Vector2f(0, 0));
        rect->set_anchorMax(Vector2f(1, 1));
        rect->set_sizeDelta(sizeDelta);
        rect->set_anchoredPosition(Vector2f(0, 0));
        return rect;
    }
    Toggle* MakeToggle(const char* name, float x, ToggleGroup* group, bool on)
    {
        Toggle* toggle = MakeControl<Toggle>(name, Vector2f(x, 0));
        toggle->set_switchedOn(on);
        toggle->set_memberOf(group);
        toggle->get_switchChanged()->AddListener(SwitchEvent::Action::FromLambda([toggle](bool value) {
            Events().push_back(Utf8Of(toggle->get_gameObject()->get_name()) + (value ? " on" : " off"));
        }));
        return toggle;
    }
};

// --- Button -------------------------------------------------------------------------------------

TEST_F(ControlsTest, AButtonFiresOnALeftTapAndOnSubmitOnlyWhileItCanAct)
{
    Button* button = MakeControl<Button>("Button", Vector2f(0, 0));
    button->get_clickEvent()->AddListener(VexraAction::FromLambda([] { Events().push_back("click"); }));
    DrawCanvases();
    Gesture({Vector2f(0, 0)});
    EXPECT_EQ(EventText(), "click; ");

    // Right and middle buttons fire nothing and change no state.
    for (PointerButton kind : {PointerButton::Right, PointerButton::Middle})
    {
        PointerData* data = Keep(PointerData::Create(m_System));
        data->buttonKind = kind;
        button->OnPointerClick(data);
        button->OnPointerDown(data);
        EXPECT_FALSE(button->pointerPressed);
    }
    EXPECT_EQ(EventText(), "");

    // Submit through the key: fires and shows Pressed (restored at once with no fade time).
    SpriteState sprites;
    sprites.pressedSprite = MakeSprite("Down");
    sprites.highlightedSprite = MakeSprite("Lit");
    button->set_spriteState(sprites);
    button->set_transition(TransitionKind::SwapSprite);
    m_System->SelectObject(button->get_gameObject());
    Key(13, true);
    Step();
    Key(13, false);
    EXPECT_EQ(EventText(), "click; ");
    EXPECT_EQ(button->get_targetImage()->get_swapSprite(), sprites.highlightedSprite);

    struct Case
    {
        const char* what;
        void (*block)(Button*);
        void (*unblock)(Button*);
    };
    const Case cases[] = {
        {"disabled", [](Button* b) { b->set_enabled(false); }, [](Button* b) { b->set_enabled(true); }},
        {"inactive", [](Button* b) { b->get_gameObject()->SetActive(false); },
         [](Button* b) { b->get_gameObject()->SetActive(true); }},
        {"not interactable", [](Button* b) { b->set_interactionEnabled(false); },
         [](Button* b) { b->set_interactionEnabled(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.block(button);
        PointerData* data = Keep(PointerData::Create(m_System));
        button->OnPointerClick(data);
        button->get_targetImage()->set_swapSprite(nullptr);
        button->OnSubmit(nullptr);
        EXPECT_NE(button->get_targetImage()->get_swapSprite(), sprites.pressedSprite);
        EXPECT_EQ(EventText(), "");
        c.unblock(button);
    }
}

// A listener that fails ends that invoke (the next listener is not called), the dispatcher logs it,
// and after a submit no Pressed is shown; a listener that switches interaction off also stops it.
TEST_F(ControlsTest, AFailingListenerEndsTheInvokeAndSkipsThePressedFeedback)
{
    Button* button = MakeControl<Button>("Button", Vector2f(0, 0));
    button->get_clickEvent()->AddListener(VexraAction::FromLambda([] {
        Events().push_back("first");
        cv::ThrowByName("System", "InvalidOperationException", "the listener fails");
    }));
    button->get_clickEvent()->AddListener(VexraAction::FromLambda([] { Events().push_back("second"); }));
    DrawCanvases();
    {
        LogCapture log;
        Gesture({Vector2f(0, 0)});
        EXPECT_NE(log.Console().find("the listener fails"), std::string::npos) << log.Console();
    }
    EXPECT_EQ(EventText(), "first; ");
    SpriteState sprites;
    sprites.pressedSprite = MakeSprite("Down");
    button->set_spriteState(sprites);
    button->set_transition(TransitionKind::SwapSprite);
    EXPECT_THROW(button->OnSubmit(nullptr), System::Exception*);
    EXPECT_EQ(button->get_targetImage()->get_swapSprite(), nullptr);
    EXPECT_EQ(EventText(), "first; ");

    Button* other = MakeControl<Button>("Other", Vector2f(30, 0));
    other->set_spriteState(sprites);
    other->set_transition(TransitionKind::SwapSprite);
    other->get_clickEvent()->AddListener(VexraAction::FromLambda([other] {
        Events().push_back("off");
        other->set_interactionEnabled(false);
    }));
    other->get_clickEvent()->AddListener(VexraAction::FromLambda([] { Events().push_back("after"); }));
    other->OnSubmit(nullptr);
    EXPECT_EQ(EventText(), "off; after; ");
    EXPECT_NE(other->get_targetImage()->get_swapSprite(), sprites.pressedSprite);

    // A null event is a null-reference failure at the next accepted click.
    other->set_interactionEnabled(true);
    other->set_clickEvent(nullptr);
    EXPECT_THROW(other->OnPointerClick(Keep(PointerData::Create(m_System))), System::Exception*);

    // Receivers that read their data raise for none; the button's submit does not read it.
    Toggle* toggle = MakeControl<Toggle>("Toggle", Vector2f(-30, 0));
    Scrollbar* bar = MakeControl<Scrollbar>("Bar", Vector2f(0, 30));
    Slider* slider = MakeControl<Slider>("Slider", Vector2f(0, -30));
    EXPECT_THROW(button->OnPointerClick(nullptr), System::Exception*);
    EXPECT_THROW(button->OnPointerDown(nullptr), System::Exception*);
    EXPECT_THROW(button->OnMove(nullptr), System::Exception*);
    EXPECT_THROW(toggle->OnPointerClick(nullptr), System::Exception*);
    EXPECT_THROW(bar->OnBeginDrag(nullptr), System::Exception*);
    EXPECT_THROW(bar->OnMove(nullptr), System::Exception*);
    EXPECT_THROW(slider->OnDrag(nullptr), System::Exception*);
    EXPECT_THROW(slider->OnInitializePotentialDrag(nullptr), System::Exception*);
}

// Fade time 0.25 s at 0.0625 s a frame: the first step runs inside the submit, the fourth frame
// after it restores the state; the same at a time scale of 0.
TEST_F(ControlsTest, TheSubmitFeedbackRestoresTheStateAfterTheFadeTimeInUnscaledFrames)
{
    Button* button = MakeControl<Button>("Button", Vector2f(0, 0));
    SpriteState sprites;
    sprites.pressedSprite = MakeSprite("Down");
    sprites.highlightedSprite = MakeSprite("Lit");
    button->set_spriteState(sprites);
    button->set_transition(TransitionKind::SwapSprite);
    TransitionColors colors = button->get_colors();
    colors.fadeDuration = 0.25f;
    button->set_colors(colors);
    button->pointerOver = true;
    button->RefreshStateFromEvent(nullptr);
    m_MadeTime->SetMaximumTimestep(10.0f);
    auto frame = [] {
        s_Now += 0.0625;
        GetTimeManager().Update();
        RunCoroutines();
    };
    for (float scale : {1.0f, 0.0f})
    {
        SCOPED_TRACE(scale);
        GetTimeManager().SetTimeScale(scale);
        frame();
        frame();
        button->OnSubmit(nullptr);
        for (int i = 1; i <= 4; ++i)
        {
            EXPECT_EQ(button->get_targetImage()->get_swapSprite(), sprites.pressedSprite) << i;
            frame();
        }
        EXPECT_EQ(button->get_targetImage()->get_swapSprite(), sprites.highlightedSprite);
    }
    GetTimeManager().SetTimeScale(1.0f);

    // With no fade time the state comes back inside the submit.
    colors.fadeDuration = 0.0f;
    button->set_colors(colors);
    button->OnSubmit(nullptr);
    EXPECT_EQ(button->get_targetImage()->get_swapSprite(), sprites.highlightedSprite);

    // A disposed continuation steps to its end without touching the button; no restart.
    ReleaseAfterFade* routine = Keep(cv::New<ReleaseAfterFade>());
    routine->owner = button;
    routine->Dispose();
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_THROW(routine->Reset(), System::Exception*);
}

// --- Toggle -------------------------------------------------------------------------------------

TEST_F(ControlsTest, AGroupKeepsOneMemberOnUnlessItAllowsAllOff)
{
    ToggleGroup* group = Add<ToggleGroup>(Make("Group"));
    Toggle* a = MakeToggle("A", -30, group, true);
    Toggle* b = MakeToggle("B", 0, group, false);
    EventText();
    struct Case
    {
        const char* what;
        Toggle* toggle;
        bool value;
        const char* events;
    };
    const Case strict[] = {
        {"B on", b, true, "A off; B on; "},
        {"B off again", b, false, "B on; "},
        {"A on", a, true, "B off; A on; "},
    };
    for (const Case& c : strict)
    {
        c.toggle->set_switchedOn(c.value);
        EXPECT_EQ(EventText(), c.events) << c.what;
    }
    EXPECT_TRUE(a->get_switchedOn());
    EXPECT_FALSE(b->get_switchedOn());
    group->set_allowAllOff(true);
    a->set_switchedOn(false);
    EXPECT_EQ(EventText(), "A off; ");
    EXPECT_FALSE(group->AnyOn());

    group->set_allowAllOff(false);
    a->set_switchedOn(true);
    b->set_switchedOn(true);
    EventText();
    group->SwitchAllOff();
    EXPECT_EQ(EventText(), "B off; ");
    EXPECT_FALSE(group->get_allowAllOff());
    EXPECT_EQ(group->OnMembers()->get_Count(), 0);

    // A toggle that is not a member is refused and nothing changes.
    Toggle* stray = MakeToggle("Stray", 30, nullptr, true);
    a->set_switchedOn(true);
    EventText();
    EXPECT_THROW(group->OnMemberSwitchedOn(stray), System::Exception*);
    EXPECT_TRUE(a->get_switchedOn());
    EXPECT_EQ(EventText(), "");
}

TEST_F(ControlsTest, TogglesFlipOnLeftTapsAndSubmitsAndMoveBetweenGroups)
{
    ToggleGroup* first = Add<ToggleGroup>(Make("First"));
    ToggleGroup* second = Add<ToggleGroup>(Make("Second"));
    second->set_allowAllOff(true);
    Toggle* a = MakeToggle("A", -30, first, false);
    Toggle* b = MakeToggle("B", 30, second, true);
    Image* mark = MakeGraphicObject<Image>("Mark", Vector2f(10, 10), a->get_gameObject());
    a->markGraphic = mark;
    a->markTransition = MarkTransition::NoFade;
    DrawCanvases();
    Gesture({Vector2f(-30, 0)});
    EXPECT_EQ(EventText(), "A on; ");
    EXPECT_FLOAT_EQ(mark->GetCanvasRenderer()->GetColor().a, 1.0f);
    PointerData* right = Keep(PointerData::Create(m_System));
    right->buttonKind = PointerButton::Right;
    a->OnPointerClick(right);
    EXPECT_EQ(EventText(), "");

    // A leaves the first group for the second: it is on, so the second switches B off.
    a->set_memberOf(second);
    EXPECT_EQ(first->members->get_Count(), 0);
    EXPECT_EQ(second->members->get_Count(), 2);
    EXPECT_EQ(EventText(), "B off; ");
    EXPECT_FALSE(b->get_switchedOn());
    a->OnSubmit(nullptr);
    EXPECT_EQ(EventText(), "A off; ");
    EXPECT_FLOAT_EQ(mark->GetCanvasRenderer()->GetColor().a, 0.0f);

    // Disabled, it leaves the list but keeps its group; an inactive one ignores input but its
    // setter works.
    a->set_enabled(false);
    EXPECT_EQ(second->members->get_Count(), 1);
    EXPECT_EQ(a->get_memberOf(), second);
    a->OnSubmit(nullptr);
    EXPECT_EQ(EventText(), "");
    a->set_switchedOn(true);
    EXPECT_EQ(EventText(), "A on; ");
    a->set_enabled(true);
    EXPECT_EQ(second->members->get_Count(), 2);
}

// Animation wrote the mark's alpha: the toggle keeps its state, fades the mark back and says so.
TEST_F(ControlsTest, AnAnimatedMarkIsPutBackToTheToggleState)
{
    Toggle* toggle = MakeToggle("A", 0, nullptr, true);
    Image* mark = MakeGraphicObject<Image>("Mark", Vector2f(10, 10), toggle->get_gameObject());
    toggle->markGraphic = mark;
    toggle->markTransition = MarkTransition::NoFade;
    EventText();
    mark->GetCanvasRenderer()->SetColor(ColorRGBAf(1, 1, 1, 0));
    toggle->OnDidApplyAnimationProperties();
    EXPECT_TRUE(toggle->get_switchedOn());
    EXPECT_FLOAT_EQ(mark->GetCanvasRenderer()->GetColor().a, 1.0f);
    EXPECT_EQ(EventText(), "A on; ");
    toggle->OnDidApplyAnimationProperties();
    EXPECT_EQ(EventText(), "");
}

// --- Scrollbar ----------------------------------------------------------------------------------

class ScrollbarTest : public ControlsTest
{
protected:
    Scrollbar* MakeBar(Vector2f size, ScrollbarDirection direction)
    {
        Scrollbar* bar = MakeControl<Scrollbar>("Bar", Vector2f(0, 0), size);
        bar->set_growthDirection(direction);
        bar->set_thumbRect(MakePart("Thumb", bar->get_gameObject(), Vector2f(0, 0)));
        bar->get_thumbMoved()->AddListener(
            ThumbEvent::Action::FromLambda([](float value) { Events().push_back(Number(value)); }));
        return bar;
    }
};

TEST_F(ScrollbarTest, StepsSnapHalvesToEvenAndAnUnchangedSnapRaisesNothing)
{
    Scrollbar* bar = MakeBar(Vector2f(100, 20), ScrollbarDirection::TowardRight);
    EXPECT_FLOAT_EQ(bar->get_keyStep(), 0.1f);
    bar->set_stepCount(5);
    EXPECT_FLOAT_EQ(bar->get_keyStep(), 0.25f);
    bar->set_stepCount(3);
    struct Case
    {
        float set;
        float snapped;
        const char* events;
    };
    const Case cases[] = {
        {0.74f, 0.5f, "0.5; "}, {0.76f, 1.0f, "1; "}, {0.25f, 0.0f, "0; "},
        {0.5f, 0.5f, "0.5; "},  {0.6f, 0.5f, ""},     {2.0f, 1.0f, "1; "},
    };
    for (const Case& c : cases)
    {
        bar->set_snappedPosition(c.set);
        EXPECT_FLOAT_EQ(bar->get_snappedPosition(), c.snapped) << c.set;
        EXPECT_EQ(EventText(), c.events) << c.set;
    }
    bar->set_snappedPosition(0.5f);
    bar->set_snappedPosition(0.6f);
    EXPECT_FLOAT_EQ(bar->thumbPosition, 0.6f);
    // The thumb's anchors: 0.2 of the track at the snapped position.
    EXPECT_NEAR(bar->get_thumbRect()->get_anchorMin().x, 0.4f, 1e-6f);
    EXPECT_NEAR(bar->get_thumbRect()->get_anchorMax().x, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(bar->get_thumbRect()->get_anchorMax().y, 1.0f);
}

TEST_F(ScrollbarTest, ADragKeepsTheGrabPointAndAFullThumbDoesNotMove)
{
    Scrollbar* bar = MakeBar(Vector2f(100, 20), ScrollbarDirection::TowardRight);
    DrawCanvases();
    // The thumb covers -50..-30; grabbed at its middle and dragged to the track's middle.
    Gesture({Vector2f(-40, 0), Vector2f(-20, 0), Vector2f(0, 0)});
    EXPECT_NEAR(bar->get_snappedPosition(), 0.5f, 1e-5f);
    EXPECT_NE(EventText(), "");
    // The drag begins at the first move, 5 units right of the thumb's middle: the thumb's middle
    // follows 5 units left of the pointer.
    Gesture({Vector2f(4, 0), Vector2f(5, 0), Vector2f(25, 0)});
    EXPECT_NEAR(bar->get_snappedPosition(), 0.75f, 1e-5f);
    bar->set_thumbSize(1.0f);
    EventText();
    Gesture({Vector2f(0, 0), Vector2f(-30, 0)});
    EXPECT_NEAR(bar->get_snappedPosition(), 0.75f, 1e-5f);
    EXPECT_EQ(EventText(), "");
}

TEST_F(ScrollbarTest, AHoldOnTheTrackPagesTowardThePointerEachFrame)
{
    Scrollbar* bar = MakeBar(Vector2f(20, 60), ScrollbarDirection::TowardTop);
    bar->set_snappedPosition(0.5f);
    DrawCanvases();
    EventText();
    Step();
    // Below the thumb (which covers -6..6): one page at once, one more the frame after, then the
    // thumb is under the pointer.
    Step({FrameTouches::At(1, 0, Screen(Vector2f(0, -25)))});
    EXPECT_EQ(EventText(), "0.3; 0.1; ");
    Step({FrameTouches::At(1, 2, Screen(Vector2f(0, -25)))});
    EXPECT_EQ(EventText(), "");
    Step({FrameTouches::At(1, 3, Screen(Vector2f(0, -25)))});
    EXPECT_FALSE(bar->trackHeld);
    Step();  // the routine's next step finds the hold over and stops
    EXPECT_EQ(EventText(), "");
}

TEST_F(ScrollbarTest, KeysAlongTheBarMoveItAndAcrossItMoveTheSelection)
{
    Scrollbar* bar = MakeBar(Vector2f(100, 20), ScrollbarDirection::TowardLeft);
    Selectable* below = MakeControl("Below", Vector2f(0, -30));
    Step();
    m_System->SelectObject(bar->get_gameObject());
    Key(276, true);  // left arrow: toward growth on a reversed bar
    Step();
    Key(276, false);
    Step();
    EXPECT_NEAR(bar->get_snappedPosition(), 0.1f, 1e-6f);
    Key(274, true);  // down arrow
    Step();
    Key(274, false);
    Step();
    EXPECT_EQ(m_System->get_selectedObject(), below->get_gameObject());

    // Turning the bar upright flips its rect's axes; reversing flips it on the new axis only.
    auto* rect = static_cast<VexraEngine::RectTransform*>(bar->get_transform());
    rect->set_pivot(Vector2f(0.25f, 0.5f));
    bar->ChangeDirection(ScrollbarDirection::TowardTop, true);
    EXPECT_EQ(rect->get_sizeDelta().x, 20.0f);
    EXPECT_EQ(rect->get_pivot().y, 0.75f);  // swapped to (0.5, 0.25), then mirrored on y
    bar->ChangeDirection(ScrollbarDirection::TowardBottom, true);
    EXPECT_EQ(rect->get_pivot().y, 0.25f);
    EXPECT_EQ(rect->get_sizeDelta().x, 20.0f);
}

// --- Slider -------------------------------------------------------------------------------------

class SliderTest : public ControlsTest
{
protected:
    Slider* MakeSlider()
    {
        Slider* slider = MakeControl<Slider>("Slider", Vector2f(0, 0), Vector2f(100, 20));
        slider->set_fillArea(MakePart("Fill", slider->get_gameObject(), Vector2f(0, 0)));
        slider->set_knobRect(MakePart("Knob", slider->get_gameObject(), Vector2f(10, 0)));
        slider->get_amountChanged()->AddListener(
            AmountEvent::Action::FromLambda([](float value) { Events().push_back(Number(value)); }));
        return slider;
    }
};

TEST_F(SliderTest, IntegersRoundHalvesToEvenAndTheKeyStepFollowsTheRange)
{
    Slider* slider = MakeSlider();
    EXPECT_FLOAT_EQ(slider->get_keyStep(), 0.1f);
    slider->set_highest(10.0f);
    EXPECT_FLOAT_EQ(slider->get_keyStep(), 1.0f);
    slider->set_integersOnly(true);
    struct Case
    {
        float set;
        float amount;
        const char* events;
    };
    const Case cases[] = {{2.5f, 2.0f, "2; "}, {3.5f, 4.0f, "4; "}, {4.4f, 4.0f, ""}, {12.0f, 10.0f, "10; "}};
    for (const Case& c : cases)
    {
        slider->set_amount(c.set);
        EXPECT_FLOAT_EQ(slider->get_amount(), c.amount) << c.set;
        EXPECT_EQ(EventText(), c.events) << c.set;
    }
    EXPECT_FLOAT_EQ(slider->get_knobRect()->get_anchorMin().x, 1.0f);
    EXPECT_FLOAT_EQ(slider->get_fillArea()->get_anchorMax().x, 1.0f);
    // A range that no longer holds the value clamps it and says so.
    slider->set_highest(8.0f);
    EXPECT_EQ(EventText(), "8; ");
    slider->set_lowest(8.0f);
    EXPECT_FLOAT_EQ(slider->get_fraction(), 0.0f);
    EXPECT_FLOAT_EQ(slider->get_knobRect()->get_anchorMin().x, 0.0f);
}

TEST_F(SliderTest, APressJumpsToThePointerButAPressOnTheKnobKeepsTheGrabPoint)
{
    Slider* slider = MakeSlider();
    slider->set_highest(10.0f);
    DrawCanvases();
    Gesture({Vector2f(25, 0)});
    EXPECT_NEAR(slider->get_amount(), 7.5f, 1e-4f);
    slider->set_amount(5.0f);
    EventText();
    // The knob covers -5..5: grabbed 3 units right of its pivot, dragged 10 units on.
    Gesture({Vector2f(3, 0), Vector2f(13, 0)});
    EXPECT_NEAR(slider->get_amount(), 6.0f, 1e-4f);
    EXPECT_EQ(EventText(), "6; ");

    // A partial-fill image keeps the fill stretched and shows the fraction.
    Image* fill = Add<Image>(slider->get_fillArea()->get_gameObject());
    fill->set_drawMode(ImageDrawMode::PartialFill);
    slider->set_fillArea(nullptr);
    slider->set_fillArea(fill->GetRectTransform());
    EXPECT_FLOAT_EQ(fill->get_fillFraction(), 0.6f);
    EXPECT_FLOAT_EQ(slider->get_fillArea()->get_anchorMax().x, 1.0f);
}

// Animation wrote the value past the range and moved the fill: clamped, placed again, raised.
TEST_F(SliderTest, AnimatedFieldsAreClampedAndTheChangeIsRaised)
{
    Slider* slider = MakeSlider();
    slider->set_amount(0.5f);
    EventText();
    slider->rawAmount = 3.0f;
    slider->OnDidApplyAnimationProperties();
    EXPECT_FLOAT_EQ(slider->get_amount(), 1.0f);
    EXPECT_FLOAT_EQ(slider->get_fillArea()->get_anchorMax().x, 1.0f);
    EXPECT_EQ(EventText(), "1; ");
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(EventText(), "");
}

TEST_F(SliderTest, KeysAlongTheSliderStepItsValue)
{
    Slider* slider = MakeSlider();
    slider->set_growthDirection(SliderDirection::TowardTop);
    Step();
    m_System->SelectObject(slider->get_gameObject());
    Key(273, true);  // up arrow
    Step();
    Key(273, false);
    Step();
    EXPECT_NEAR(slider->get_amount(), 0.1f, 1e-6f);
    EXPECT_EQ(m_System->get_selectedObject(), slider->get_gameObject());
}
}  // namespace
}  // namespace UIEventTests
