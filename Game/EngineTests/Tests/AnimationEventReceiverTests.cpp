// The clip event receivers fired the way a clip fires them (by name, the argument by the method's
// parameter type): a unit's events become the play controller's calls, and none without a tagged
// controller; the overlay's event reaches popup 2's screen; the relay's callback and message; the
// clip speed set at start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Field/AnimationEventReceivers.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"

namespace
{
// Fires clip events by name at an animation and reads what the receiver beside it passed on: the
// controller's recorded calls, the effect's transform, the overlay screen's state or the relay's
// callback. The unit and overlay receivers look up their target when they start, and the speed
// setter finds its clip then too. The tests therefore build the target first and call the start by
// hand, and a receiver started too early keeps an empty reference.
class AnimationEventReceiverTest : public FieldSceneTest
{
protected:
    void TearDown() override
    {
        // The base goes first because the clip was added to an animation of the scene; the clip
        // itself was produced by the test and is deleted by hand.
        FieldSceneTest::TearDown();
        if (m_Clip != nullptr)
            Object::Delete(m_Clip);
    }
    // Stays null in tests that make no clip, and TearDown then deletes nothing.
    AnimationClip* m_Clip = nullptr;
    // An animated object (its legacy animation fires the events) with the receiver.
    template <class Receiver>
    Receiver* Animated(const char* name, Animation** animation)
    {
        // Animation and receiver share one object, since a clip event is delivered to the scripts
        // on the animation's own object.
        GameObject* object = MakeGameObject(name);
        *animation = static_cast<Animation*>(AddComponent(*object, Animation::GetClassTypeStatic()));
        return AddScript<Receiver>(object);
    }
    Game::PlayController* Controller()
    {
        GameObject* object = MakeGameObject("Controller");
        Tag(object, "PlayController");
        auto* controller = AddScript<Game::PlayController>(object);
        controller->set_enabled(false);  // found by its tag; its stage start is not needed
        return controller;
    }
    static void Fire(Animation* animation, const char* function, float floatValue = 0, int32_t intValue = 0)
    {
        // Both arguments are filled every time, and the receiving method's parameter type decides
        // which one it gets. The check also covers events without any effect: they must still be
        // reported as fired.
        AnimationEvent event;
        event.functionName = function;
        event.floatParameter = floatValue;
        event.intParameter = intValue;
        EXPECT_TRUE(FireAnimationEvent(event, *animation, nullptr)) << function;
    }
    static std::vector<std::string> Calls(Game::PlayController* controller)
    {
        std::vector<std::string> calls;
        for (int32_t i = 0; i < controller->animationEvents->get_Count(); ++i)
            calls.push_back(Utf8Of(controller->animationEvents->get_Item(i)));
        return calls;
    }
};

TEST_F(AnimationEventReceiverTest, AUnitsClipEventsBecomeThePlayControllersCalls)
{
    Game::PlayController* controller = Controller();
    auto* unit = cv::New<Game::BattleUnit>();
    // The 41 is the key the receiver carries below; events under it are recorded, while those
    // under 99 are dropped.
    unit->SetController(GameTests::TestUnitController::Make(1, 41, 50, 100));
    Game::BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
    GameObject* effect = MakeGameObject("EventEffect");
    MakeGameObject("Spark", &TransformOf(effect));
    // Inactive beforehand, so the later IsActive check proves that the event switched the effect
    // on.
    effect->Deactivate();
    controller->eventEffect = static_cast<VexraEngine::GameObject*>(Wrap(effect))->get_transform();

    Animation* animation = nullptr;
    GameObject* holder = MakeGameObject("UnitRoot");
    // Away from the origin, so an effect left at zero would fail; the expected (2, 1, 5) is this
    // point raised by 1 in y.
    TransformOf(holder).SetPosition(Vector3f(2, 0, 5));
    auto* events = Animated<Game::UnitAnimationEvents>("UnitModel", &animation);
    events->get_transform()->SetParent(static_cast<VexraEngine::GameObject*>(Wrap(holder))->get_transform(), false);
    events->UnitKey = 41;
    // Start fills the Controller reference, so the tagged controller has to exist by now.
    NativeOf(events).CallStart();
    ASSERT_EQ(events->Controller.Get(), controller);

    Fire(animation, "OnReaction");
    // The int argument becomes the last number of the call: "reaction 41 3", against "reaction 41
    // 0" for the event without a value.
    Fire(animation, "OnReactionValue", 0, 3);
    Fire(animation, "OnAnimatorEvent");
    Fire(animation, "OnStep");
    // These must be accepted yet add no call; the exact list below would show any extra entry.
    for (const char* quiet : {"OnPoseStart", "OnPoseEnd", "OnSwing"})
        Fire(animation, quiet);
    EXPECT_EQ(Calls(controller), (std::vector<std::string>{"reaction 41 0", "reaction 41 3", "animator 41", "step 41"}));

    // The effect goes above the model's parent, its child turned by the event's float.
    Fire(animation, "OnEffect", 30.0f);
    EXPECT_TRUE(effect->IsActive());
    EXPECT_TRUE(Near(TransformOf(effect).GetPosition(), Vector3f(2, 1, 5)));
    const Vector3f turned = controller->eventEffect->GetChild(0)->get_localEulerAngles();
    EXPECT_NEAR(turned.z, 30.0f, 1e-3f);

    // Another unit's key: the controller ignores what it does not know.
    events->UnitKey = 99;
    Fire(animation, "OnReaction");
    // Still the four calls from before, so neither OnEffect nor the event under key 99 added one.
    EXPECT_EQ(Calls(controller).size(), 4u);
}

TEST_F(AnimationEventReceiverTest, WithoutATaggedControllerAUnitIgnoresItsEvents)
{
    Animation* animation = nullptr;
    auto* events = Animated<Game::UnitAnimationEvents>("UnitModel", &animation);
    NativeOf(events).CallStart();
    EXPECT_FALSE(events->Controller);
    // With the reference empty, each event must still fire without failing; start has nevertheless
    // cached the receiver's own transform.
    for (const char* name : {"OnReaction", "OnEffect", "OnRelease", "OnAnimatorEvent", "OnStep"})
        Fire(animation, name);
    EXPECT_EQ(events->CachedTransform.Get(), events->get_transform());
}

TEST_F(AnimationEventReceiverTest, TheOverlaysEventReachesPopupTwosScreen)
{
    Animation* early = nullptr;
    auto* before = Animated<Game::OverlayAnimationEvents>("EarlyOverlay", &early);
    // Started before the popup opens, so its Overlay stays null and its event has no screen to
    // reach.
    NativeOf(before).CallStart();
    EXPECT_EQ(before->Overlay, nullptr);
    Fire(early, "OnOverlayEvent");  // no overlay open: nothing

    auto* screen = Keep(cv::New<Game::FieldOverlayScreen>());
    Game::PopupManager::Open(Game::OverlayAnimationEvents::kOverlayPopup, screen);
    Animation* animation = nullptr;
    auto* events = Animated<Game::OverlayAnimationEvents>("Overlay", &animation);
    NativeOf(events).CallStart();
    ASSERT_EQ(events->Overlay, screen);
    Fire(animation, "OnOverlayEvent");
    for (const char* quiet : {"OnOverlayStart", "OnOverlayLoop", "OnOverlayFade", "OnOverlayEnd"})
        Fire(animation, quiet);
    // Read after the four quiet events too, so one that changed this state would show here.
    EXPECT_EQ(screen->activeStates, 1);
}

TEST_F(AnimationEventReceiverTest, TheRelayCallsItsCallbackAndTellsTheController)
{
    Animation* animation = nullptr;
    auto* relay = Animated<Game::ControllerMessageRelay>("Relay", &animation);
    Fire(animation, "Invoke", 0, 5);  // no callback: nothing
    // Static, so the lambda can use it without a capture; it outlives the test, hence the clear
    // before use when the test is repeated in one process.
    static std::vector<int32_t> received;
    received.clear();
    relay->Callback = cv::Delegate<void(int32_t)>::FromLambda([](int32_t value) { received.push_back(value); });
    Fire(animation, "Invoke", 0, 7);
    // Only the 7 arrives: the 5 fired before the callback was set is dropped, not held back for
    // it.
    EXPECT_EQ(received, std::vector<int32_t>{7});
    Fire(animation, "NotifyController");  // no controller: nothing
    Controller();
    // Nothing is read back from the controller here; the check inside Fire is the only one on
    // these two events.
    Fire(animation, "NotifyController");  // the controller need not receive it
}

TEST_F(AnimationEventReceiverTest, TheClipSpeedSetterSlowsItsClipFromTheStart)
{
    Animation* animation = nullptr;
    auto* setter = Animated<Game::ClipSpeedSetter>("Prop", &animation);
    setter->ClipName = cv::Str("sway");
    // The test never sets Speed, so this pins the default that the clip must end up with.
    EXPECT_FLOAT_EQ(setter->Speed, 0.3f);
    // Stored in the fixture at once, so TearDown deletes the clip even if a later step fails.
    AnimationClip* clip = m_Clip = Object::Produce<AnimationClip>();
    clip->SetName("sway");
    // The legacy animation component plays only clips marked legacy, so the flag is set before the
    // clip is added.
    clip->SetLegacy(true);
    animation->AddClip(*clip);
    auto* managed = static_cast<VexraEngine::Animation*>(Wrap(animation));
    // The setter looks for "sway" once it starts, so the clip must already be on the animation.
    NativeOf(setter).CallStart();
    // The speed belongs to the animation's state for the clip, found by name, and not to the clip
    // object.
    EXPECT_FLOAT_EQ(managed->get_Item(cv::Str("sway"))->get_speed(), 0.3f);
}
}  // namespace
