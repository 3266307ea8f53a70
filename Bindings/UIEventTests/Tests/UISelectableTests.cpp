// The selectable control and its settings records: the records' tolerant equality and defaults,
// the state a new control shows, the press, drag-off and release states through touches on the
// graphic raycaster, interaction switched off on the selected control, the canvas groups' say,
// the sprite swap, the tint fade on the clock, animator triggers with an animator and without one,
// and directional navigation (the search's scoring, fixed targets, arrow keys).
#include <cstring>
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIControlTestSupport.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"

namespace UIEventTests
{
namespace
{
// Puts selectable controls on the fixture's canvas, moves them between states and reads back two
// things: the state the control holds and what its graphic, sprite or animator shows. Input comes
// either as touches and keys run through the event system one frame at a time, or as direct calls
// to the control's own handlers. The touch tests draw the canvases and run an empty frame before
// the first touch. Enabled controls share one static list, so a control left over from an earlier
// case would disturb the index, count and neighbour checks.
class SelectableTest : public ControlTest
{
};

// Colours compare with a tolerance, while the fade time and the multiplier compare exactly. The
// target, sprite and trigger records are checked after the colours.
TEST_F(SelectableTest, SettingsRecordsCompareColoursTolerantlyAndTimesExactly)
{
    const TransitionColors standard = TransitionColors::StandardColors();
    EXPECT_TRUE(TransitionColors{} == standard);
    EXPECT_FLOAT_EQ(standard.highlightedColor.r, 245.0f / 255.0f);
    EXPECT_FLOAT_EQ(standard.disabledColor.a, 128.0f / 255.0f);
    TransitionColors near = standard;
    // In float, 1 - 1e-6 is a different number from 1, so the equality below comes from the
    // tolerance and not from rounding.
    near.normalColor = ColorRGBAf(1.0f - 1e-6f, 1.0f - 1e-6f, 1.0f - 1e-6f, 1.0f - 1e-6f);
    EXPECT_TRUE(near == standard);
    EXPECT_EQ(near.Equals(cv::BoxValue(standard)), true);
    // A boxed value of another type and a null both compare unequal instead of failing.
    EXPECT_FALSE(near.Equals(cv::BoxValue(1.0f)));
    EXPECT_FALSE(near.Equals(nullptr));
    TransitionColors slower = standard;
    // The same 1e-6 that a colour channel tolerates makes the records unequal here, and the hash
    // has to follow the exact time as well.
    slower.fadeDuration += 1e-6f;
    EXPECT_TRUE(slower != standard);
    EXPECT_NE(slower.GetHashCode(), standard.GetHashCode());
    TransitionColors brighter = standard;
    // The literal rounds to the next float above 1, about 1.00000012, so even the smallest
    // possible step in the multiplier counts as a difference.
    brighter.colorMultiplier = 1.0000001f;
    EXPECT_TRUE(brighter != standard);

    // A destroyed target equals an empty one; a live one does not.
    Selectable* gone = MakeControl("Gone", Vector2f(0, 0));
    Selectable* live = MakeControl("Live", Vector2f(30, 0));
    Navigation toGone;
    toGone.selectOnUp = gone;
    Navigation toLive;
    toLive.selectOnUp = live;
    EXPECT_TRUE(toGone != Navigation::StandardNavigation());
    // toGone is not written between the two checks. Destroying its target alone turns the result
    // round, so the comparison asks whether the target is alive and not just whether a pointer is
    // stored.
    VexraEngine::Object::DestroyImmediate(gone->get_gameObject());
    EXPECT_TRUE(toGone == Navigation::StandardNavigation());
    EXPECT_TRUE(toLive != Navigation::StandardNavigation());
    // No target is set here, so the mode alone makes this record differ from the standard one.
    Navigation fixed;
    fixed.navigationMode = NavigationMode::FixedTargets;
    EXPECT_TRUE(fixed != Navigation::StandardNavigation());

    VexraEngine::Sprite* sprite = MakeSprite("Lit");
    SpriteState lit;
    lit.pressedSprite = sprite;
    EXPECT_TRUE(lit != SpriteState{});
    EXPECT_TRUE(lit == lit);

    TransitionTriggers* triggers = TransitionTriggers::Create();
    // Joining the four names checks all the defaults at once. The animator test further down
    // declares its parameters under these same names.
    EXPECT_EQ(Utf8Of(triggers->get_normalTrigger()) + Utf8Of(triggers->get_highlightedTrigger()) +
                  Utf8Of(triggers->get_pressedTrigger()) + Utf8Of(triggers->get_disabledTrigger()),
              "NormalHighlightedPressedDisabled");
}

// Covers the two ways a control comes up: fresh, and re-enabled with its selected flag already
// set.
TEST_F(SelectableTest, ANewControlShowsNormalOrHighlightedWhenAlreadySelected)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0));
    EXPECT_EQ(control->get_currentState(), State::Normal);
    EXPECT_TRUE(SameColor(Shown(control), ColorRGBAf(1, 1, 1, 1)));
    EXPECT_EQ(control->get_highlightGraphic(), control->get_gameObject()->GetComponent<Graphic>());
    // Index 0 holds only if no other control is enabled, because the list is static and shared by
    // all of them.
    EXPECT_EQ(Selectable::get_activeSelectables()->IndexOf(control), 0);

    control->set_enabled(false);
    EXPECT_EQ(Selectable::get_activeSelectables()->get_Count(), 0);
    // The flag is set while the control is disabled and without the event system, so enabling
    // alone has to work out the highlighted state.
    control->selected = true;
    control->set_enabled(true);
    EXPECT_EQ(control->get_currentState(), State::Highlighted);
    EXPECT_TRUE(SameColor(Shown(control), TransitionColors::StandardColors().highlightedColor));
}

// Press, drag off with the finger down, back on, and release off the control.
TEST_F(SelectableTest, APressDraggedOffAndReleasedOutsideFollowsThePointerRules)
{
    // One row of the press test: the navigation mode, and the selection and state it should leave
    // after the release.
    struct Case
    {
        NavigationMode mode;
        bool selectedAfter;
        State afterRelease;
    };
    // The press selects the control under AllDirections but not under Off. After the release the
    // selection is what keeps the second case Highlighted, while the first has nothing left to
    // hold it and returns to Normal.
    for (const Case c : {Case{NavigationMode::Off, false, State::Normal},
                         Case{NavigationMode::AllDirections, true, State::Highlighted}})
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Selectable* control = MakeControl("Control", Vector2f(0, 0));
        Navigation navigation;
        navigation.navigationMode = c.mode;
        control->set_navigation(navigation);
        // The raycaster works on drawn graphics, so the new control has to be drawn before a touch
        // can hit it.
        DrawCanvases();
        const Vector2f on = Screen(Vector2f(0, 0));
        const Vector2f off = Screen(Vector2f(40, 0));
        Frame(m_System);
        Frame(m_System, {FrameTouches::At(1, 0, on)});
        EXPECT_EQ(control->get_currentState(), State::Pressed);
        EXPECT_TRUE(SameColor(Shown(control), TransitionColors::StandardColors().pressedColor));
        Frame(m_System, {FrameTouches::At(1, 1, off)});
        // With the finger down but off the control it shows Highlighted in both cases, even under
        // Off where it is not selected. The held press is enough to keep it lit.
        EXPECT_EQ(control->get_currentState(), State::Highlighted);
        Frame(m_System, {FrameTouches::At(1, 1, on)});
        EXPECT_EQ(control->get_currentState(), State::Pressed);
        Frame(m_System, {FrameTouches::At(1, 1, off)});
        Frame(m_System, {FrameTouches::At(1, 3, off)});
        EXPECT_EQ(control->get_currentState(), c.afterRelease);
        EXPECT_EQ(m_System->get_selectedObject() == control->get_gameObject(), c.selectedAfter);
        // Both cases place their control at the same spot. Clearing the selection and destroying
        // the control lets the second case start with nothing selected and nothing in the way of
        // the touch.
        m_System->SelectObject(nullptr);
        VexraEngine::Object::DestroyImmediate(control->get_gameObject());
    }
}

// A pointer entering while another object holds the press does not highlight.
TEST_F(SelectableTest, APointerThatPressedElsewhereDoesNotHighlightOnEntering)
{
    Selectable* left = MakeControl("Left", Vector2f(-30, 0));
    Selectable* right = MakeControl("Right", Vector2f(30, 0));
    DrawCanvases();
    Frame(m_System);
    Frame(m_System, {FrameTouches::At(1, 0, Screen(Vector2f(-30, 0)))});
    Frame(m_System, {FrameTouches::At(1, 1, Screen(Vector2f(30, 0)))});
    // The flag records the pointer even though the state stays Normal. Only the highlight is held
    // back, because the press belongs to the left control.
    EXPECT_TRUE(right->pointerOver);
    EXPECT_EQ(right->get_currentState(), State::Normal);
    EXPECT_EQ(left->get_currentState(), State::Highlighted);
    // Ends the touch, so the press is not still held when the test finishes.
    Frame(m_System, {FrameTouches::At(1, 3, Screen(Vector2f(30, 0)))});
}

TEST_F(SelectableTest, SwitchingInteractionOffOnTheSelectedControlClearsTheSelectionAndShowsDisabled)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0));
    TransitionColors colors = control->get_colors();
    // A multiplier other than 1 tells a tinted graphic from an untinted one: each state colour
    // below is expected times 1.25, and a cleared graphic as plain white.
    colors.colorMultiplier = 1.25f;
    control->set_colors(colors);
    Frame(m_System);
    m_System->SelectObject(control->get_gameObject());
    EXPECT_EQ(control->get_currentState(), State::Highlighted);
    // Switching interaction off also takes the selection away from the event system, so later
    // input does not go to a control that cannot use it.
    control->set_interactionEnabled(false);
    EXPECT_EQ(m_System->get_selectedObject(), nullptr);
    EXPECT_FALSE(control->CanInteract());
    const ColorRGBAf disabled = colors.disabledColor;
    // Alpha is scaled like the other channels: the standard disabled alpha of 128/255, about
    // 0.502, shows as about 0.627. The control looks disabled although the state it holds stays
    // Highlighted, as checked below.
    EXPECT_TRUE(SameColor(Shown(control), ColorRGBAf(disabled.r * 1.25f, disabled.g * 1.25f, disabled.b * 1.25f,
                                                     disabled.a * 1.25f)));
    // The events still set the flags; the refresh waits until it can interact again.
    control->OnPointerEnter(Keep(PointerData::Create(m_System)));
    EXPECT_TRUE(control->pointerOver);
    EXPECT_FALSE(control->selected);
    EXPECT_EQ(control->get_currentState(), State::Highlighted);  // as it was
    // The selection is gone by now, so the highlight comes from the pointer flag set during the
    // disabled spell. The held state was Highlighted already, which leaves the colour as the proof
    // that the refresh ran.
    control->set_interactionEnabled(true);
    EXPECT_EQ(control->get_currentState(), State::Highlighted);
    EXPECT_TRUE(SameColor(Shown(control), VexraEngine::Color::op_Multiply(colors.highlightedColor, 1.25f)));

    // Cleared state keeps currentState; the next refresh shows it again.
    control->ClearStateNow();
    EXPECT_FALSE(control->pointerOver);
    EXPECT_EQ(control->get_currentState(), State::Highlighted);
    EXPECT_TRUE(SameColor(Shown(control), ColorRGBAf(1, 1, 1, 1)));
    // Passing true shows the tint at once, so it can be checked without moving the clock. The fade
    // test passes false and gets a running tween instead.
    control->ApplyCurrentState(true);
    EXPECT_TRUE(SameColor(Shown(control), VexraEngine::Color::op_Multiply(colors.highlightedColor, 1.25f)));

    // On an object inactive in the hierarchy nothing visible changes.
    control->get_gameObject()->SetActive(false);
    control->ApplyStateTransition(State::Pressed, true);
    EXPECT_TRUE(SameColor(Shown(control), ColorRGBAf(1, 1, 1, 1)));
}

// The walk goes up from the control's parents, and each group it meets can forbid interaction
// until one ignores its parents. After each step the test calls OnCanvasGroupChanged itself, so
// that the control works out its answer again.
TEST_F(SelectableTest, CanvasGroupsAboveDecideUntilOneIgnoresItsParents)
{
    VexraEngine::GameObject* outer = Make("Outer", m_Canvas->get_gameObject());
    outer->AddComponent<VexraEngine::RectTransform>();
    VexraEngine::GameObject* inner = Make("Inner", outer);
    inner->AddComponent<VexraEngine::RectTransform>();
    Selectable* control = MakeControl("Control", Vector2f(0, 0), Vector2f(20, 20), inner);
    UI::CanvasGroup* outerGroup = AddGroup(outer, false, false);
    control->OnCanvasGroupChanged();
    EXPECT_FALSE(control->CanInteract());
    EXPECT_TRUE(SameColor(Shown(control), TransitionColors::StandardColors().disabledColor));

    // This group allows interaction and ignores its parents, so the walk ends here and the
    // forbidding outer group is not asked.
    UI::CanvasGroup* innerGroup = AddGroup(inner, true, true);
    control->OnCanvasGroupChanged();
    EXPECT_TRUE(control->CanInteract());
    EXPECT_TRUE(SameColor(Shown(control), ColorRGBAf(1, 1, 1, 1)));
    // A non-interactable group on the stopping level still forbids.
    innerGroup->SetInteractable(false);
    control->OnCanvasGroupChanged();
    EXPECT_FALSE(control->CanInteract());
    innerGroup->SetInteractable(true);
    // The walk now passes on to the outer group again, so both groups have to allow interaction
    // before the control may interact.
    innerGroup->SetIgnoreParentGroups(false);
    outerGroup->SetInteractable(true);
    control->OnCanvasGroupChanged();
    EXPECT_TRUE(control->CanInteract());
}

TEST_F(SelectableTest, ASpriteSwapShowsTheStatesSpriteAndClearingRestoresTheSource)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0));
    Image* image = control->get_targetImage();
    // The swap acts on an Image, so the test cannot go on if the control's target graphic is not
    // one.
    ASSERT_NE(image, nullptr);
    VexraEngine::Sprite* source = MakeSprite("Source");
    VexraEngine::Sprite* lit = MakeSprite("Lit");
    VexraEngine::Sprite* down = MakeSprite("Down");
    image->set_sourceSprite(source);
    SpriteState sprites;
    sprites.highlightedSprite = lit;
    sprites.pressedSprite = down;
    control->set_spriteState(sprites);
    control->set_transition(TransitionKind::SwapSprite);
    // The record has no sprite for Normal, so the image goes on showing its source.
    EXPECT_EQ(image->get_swapSprite(), source);
    control->OnPointerEnter(Keep(PointerData::Create(m_System)));
    EXPECT_EQ(image->get_swapSprite(), lit);
    // The pointer is merely over the control and nothing is pressed. The call shows the state it
    // is given and does not consult the flags.
    control->ApplyStateTransition(State::Pressed, false);
    EXPECT_EQ(image->get_swapSprite(), down);
    control->ClearStateNow();
    EXPECT_EQ(image->get_swapSprite(), source);
}

// The tint fades over the colours' fade time on unscaled time.
TEST_F(SelectableTest, TheTintFadesOverTheFadeTimeOnTheClock)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0));
    TransitionColors colors = control->get_colors();
    colors.fadeDuration = 0.5f;
    colors.pressedColor = ColorRGBAf(0, 0, 0, 1);
    control->set_colors(colors);
    // Raises the cap on a single step, so that the quarter-second steps below reach the tween
    // whole.
    m_MadeTime->SetMaximumTimestep(10.0f);
    for (int i = 0; i < 2; ++i)  // the first updates report a default step
    {
        s_Now += 0.25;
        GetTimeManager().Update();
    }
    LogCapture log;
    control->ApplyStateTransition(State::Pressed, false);
    // The test steps this run by hand through MoveNext, which lets it check the colour between
    // frames.
    TweenRun<ColorTween>* run = control->get_highlightGraphic()->m_FadeDriver->m_Running;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    // Starting the run takes its first step at once, by the last frame's quarter second.
    EXPECT_NEAR(Shown(control).r, 0.5f, 1e-4f);
    s_Now += 0.25;
    GetTimeManager().Update();
    // Red falls from 1 to 0 over 0.5 seconds: the first quarter second gives 1 - 0.25/0.5 = 0.5
    // and the second gives 0. The step that reaches the end still returns true, and the run
    // finishes on the call after it.
    EXPECT_TRUE(run->MoveNext());
    EXPECT_NEAR(Shown(control).r, 0.0f, 1e-4f);
    EXPECT_FALSE(run->MoveNext());
}

// Idle takes any of the four triggers; each trigger leaves the others reset.
constexpr const char* kButtonStates = R"(
parameter Normal trigger
parameter Highlighted trigger
parameter Pressed trigger
parameter Disabled trigger
machine Base
  state Idle loop
    tree
      leaf 0
layer Base machine 0 weight 1
)";

// Runs the same transitions without an animator and then with one, whose controller is built from
// the source text above.
TEST_F(SelectableTest, AnimatorTriggersAreSetWithAnAnimatorAndSkippedWithoutOne)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0));
    control->set_transition(TransitionKind::AnimatorTrigger);
    {
        // No animator: nothing happens and nothing is logged.
        LogCapture log;
        control->ApplyStateTransition(State::Pressed, false);
        control->ClearStateNow();
        EXPECT_EQ(log.Count(), 0u);
    }
    // The module has to be up before an animator is added, and the last line of the test takes it
    // down again.
    InitializeAnimationModule();
    VexraEngine::Animator* animator = Add<VexraEngine::Animator>(control->get_gameObject());
    auto* native = static_cast<::Animator*>(Native(animator));
    AnimatorController* controller = Object::Produce<AnimatorController>();
    m_Owned.push_back(controller);
    std::string error;
    // The constant is allocated from the controller's own allocator, and the error text is printed
    // if the source cannot be read.
    orvane::animation::ControllerConstant* constant = orvane::animation::ReadControllerSource(
        orvane::animation::SplitSourceLines(kButtonStates), controller->GetAllocator(), error);
    ASSERT_NE(constant, nullptr) << error;
    controller->SetControllerConstant(constant, 4096);
    AnimationClip* clip = ProduceClipFromSource("name still\nmuscle 0 1\nloop 0\ndense 2 3 1 0  0 0 0  0 0 0\n"
                                                "delta 0 0\ndelta 0 0\ndelta 0 0\nbinding 1 1 4 0 0\n");
    m_Owned.push_back(clip);
    controller->GetClipList().push_back(PPtr<AnimationClip>(clip));
    // The table maps the CRC32 of each name to its text, for the parameters as well as the layer
    // and the state.
    for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled", "Base", "Idle"})
        controller->GetStringTable()[CRC32::Compute(name, std::strlen(name))] = name;
    // Comes after the constant, the clip and the names are in place, since the controller sets
    // itself up from them here.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    animator->set_runtimeAnimatorController(static_cast<VexraEngine::RuntimeAnimatorController*>(Wrap(controller)));
    ASSERT_TRUE(animator->get_hasBoundPlayables());
    // Lists the triggers that are set at the moment. The source has no transition that would
    // consume a trigger, so each stays set until the control resets it.
    auto set = [&] {
        std::string names;
        for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"})
            if (animator->GetBool(cv::Str(name)))
                names += std::string(name) + " ";
        return names;
    };
    control->ApplyStateTransition(State::Highlighted, false);
    EXPECT_EQ(set(), "Highlighted ");
    control->ApplyStateTransition(State::Pressed, false);
    EXPECT_EQ(set(), "Pressed ");
    // Clearing has no blank state to show on an animator, so it sets the Normal trigger and resets
    // the others.
    control->ClearStateNow();
    EXPECT_EQ(set(), "Normal ");
    // An empty name sets nothing and resets nothing; a disabled animator is skipped.
    control->get_animationTriggers()->set_disabledTrigger(CV_LIT(u""));
    control->ApplyStateTransition(State::Disabled, false);
    EXPECT_EQ(set(), "Normal ");
    animator->set_enabled(false);
    control->ApplyStateTransition(State::Pressed, false);
    animator->set_enabled(true);
    EXPECT_EQ(set(), "Normal ");
    // With the trigger record set to none the states name no trigger.
    control->set_animationTriggers(nullptr);
    control->ApplyStateTransition(State::Pressed, false);
    control->ClearStateNow();
    EXPECT_EQ(set(), "Normal ");

    // The animator is bound to playables, so it is destroyed before the director manager and the
    // animation module are shut down.
    native->Rebind();
    VexraEngine::Object::DestroyImmediate(animator);
    DirectorManager::Shutdown();
    CleanupAnimationModule();
}

// Candidates right of the control: behind, near, far on the same line, off the line, a control
// without navigation, one that cannot interact, and a plain-transform one scored from its origin.
TEST_F(SelectableTest, TheSearchPrefersNearAndAlignedCandidatesInFront)
{
    Selectable* from = MakeControl("From", Vector2f(0, 0));
    Selectable* behind = MakeControl("Behind", Vector2f(-30, 0));
    Selectable* far = MakeControl("Far", Vector2f(60, 0));
    Selectable* near = MakeControl("Near", Vector2f(30, 0));
    Selectable* above = MakeControl("Above", Vector2f(0, 30));
    // Near at 30 and Far at 60 lie on the same line, so distance alone decides between them.
    EXPECT_EQ(from->NeighbourRight(), near);
    EXPECT_EQ(from->NeighbourLeft(), behind);
    EXPECT_EQ(from->NeighbourUp(), above);
    EXPECT_EQ(from->NeighbourDown(), nullptr);
    // The direction need not have unit length: (5, 0, 0) finds the same control as a search to the
    // right.
    EXPECT_EQ(from->FindNeighbourInDirection(Vector3f(5, 0, 0)), near);

    Navigation off;
    off.navigationMode = NavigationMode::Off;
    // A candidate whose own navigation is Off is passed over, so the search falls back to Far.
    near->set_navigation(off);
    EXPECT_EQ(from->NeighbourRight(), far);
    far->set_interactionEnabled(false);
    // Behind and Above are still enabled, but one lies opposite to the direction and the other
    // square to it, so neither is taken even when nothing else is left.
    EXPECT_EQ(from->NeighbourRight(), nullptr);
    // Up-down only: no search to the sides.
    Navigation upDown;
    upDown.navigationMode = NavigationMode::UpDownOnly;
    // The searching control's own mode decides which directions it searches. Behind is still
    // there, yet the search to the left returns nothing.
    from->set_navigation(upDown);
    EXPECT_EQ(from->NeighbourLeft(), nullptr);
    EXPECT_EQ(from->NeighbourUp(), above);
    // Fixed targets: as stored, an empty one without a search.
    Navigation fixed;
    fixed.navigationMode = NavigationMode::FixedTargets;
    fixed.selectOnLeft = far;
    from->set_navigation(fixed);
    // Far had its interaction switched off above and is returned all the same, so a stored target
    // is not checked the way a searched one is.
    EXPECT_EQ(from->NeighbourLeft(), far);
    EXPECT_EQ(from->NeighbourUp(), nullptr);

    // A plain transform is scored from its origin: at (0, -40) relative to the canvas middle.
    VexraEngine::GameObject* plain = Make("Plain");
    plain->get_transform()->set_position(Vector3f(64, 0, 0));
    Selectable* loose = Add<Selectable>(plain);
    // FixedTargets would answer with its empty down target, so the standard navigation is put back
    // to make the control search again.
    from->set_navigation(Navigation::StandardNavigation());
    EXPECT_EQ(from->NeighbourDown(), loose);

    // Ties go to the earlier enabled: two at the same place.
    Selectable* twin = MakeControl("Twin", Vector2f(0, 30));
    EXPECT_EQ(from->NeighbourUp(), above);
    (void)twin;
}

// The direction is divided by its larger component and then scaled by half the rectangle's size,
// here 20 by 10, so the point lands on the rectangle's edge.
TEST_F(SelectableTest, TheEdgePointScalesTheDirectionsLargerComponentToOne)
{
    Selectable* control = MakeControl("Control", Vector2f(0, 0), Vector2f(40, 20));
    auto* rect = static_cast<VexraEngine::RectTransform*>(control->get_transform());
    struct Case
    {
        Vector2f direction;
        Vector3f point;
    };
    // (0, -3) becomes (0, -1) and gives (0, -10), while (1, 0.5) already has 1 as its larger part
    // and gives (20, 5). A zero direction stays at the middle and is not divided by zero.
    for (const Case& c : {Case{{1, 0}, {20, 0, 0}}, Case{{0, -3}, {0, -10, 0}}, Case{{1, 0.5f}, {20, 5, 0}},
                          Case{{0, 0}, {0, 0, 0}}})
    {
        const Vector3f point = Selectable::EdgePointTowards(rect, c.direction);
        EXPECT_NEAR(point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(point.y, c.point.y, 1e-5f);
    }
    // Without a rectangle there is no edge to find, and the answer is zero.
    EXPECT_EQ(Selectable::EdgePointTowards(nullptr, Vector2f(1, 0)).x, 0.0f);
}

// Arrow keys move the selection through the search, submit reaches the selected control.
TEST_F(SelectableTest, ArrowKeysMoveTheSelectionToTheNeighbour)
{
    Selectable* left = MakeControl("Left", Vector2f(-30, 0));
    Selectable* right = MakeControl("Right", Vector2f(30, 0));
    Frame(m_System);
    m_System->SelectObject(left->get_gameObject());
    Key(275, true);  // right arrow
    Frame(m_System);
    // The key is down for one frame and released before the next, which makes a single move.
    Key(275, false);
    Frame(m_System);
    EXPECT_EQ(m_System->get_selectedObject(), right->get_gameObject());
    // No pointer is involved, so both states follow from the change of selection alone.
    EXPECT_EQ(right->get_currentState(), State::Highlighted);
    EXPECT_EQ(left->get_currentState(), State::Normal);
}
}  // namespace
}  // namespace UIEventTests
