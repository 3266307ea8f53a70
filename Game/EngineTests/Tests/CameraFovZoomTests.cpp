// The free-fly camera over the engine's input: eased speeds with the first key winning and the
// drift to a stop, the pitch clamp and the look lock, the zoom axis, the opening ease (never with
// the defaults) and the automatic flight along its named paths.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Camera/CameraFovZoom.h"
#include "Game/Scene/Camera/CameraNames.h"
#include "Kits/Tween/TweenPath.h"

namespace
{
namespace FlyNames = Game::CameraNames;
using Game::CameraFovZoom;

// Rig builds the objects under test and Frame drives them by hand, so a test decides exactly which
// keys and movements each frame sees. Values set between two Frame calls take effect in the next
// one.
class CameraFovZoomTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Time.input->Reset();  // the default axes
    }
    // A pivot with the rig (camera and behaviour) under it; started unless asked not to.
    CameraFovZoom* Rig(bool start = true)
    {
        GameObject* pivot = MakeGameObject("Pivot");
        GameObject* rig = MakeGameObject("Rig", &TransformOf(pivot));
        AddComponentByName(*rig, "Camera", nullptr);
        auto* camera = AddScript<CameraFovZoom>(rig);
        // Set before CallStart because the start takes TargetFov from the camera; the tests' sums
        // count from this 60.
        static_cast<VexraEngine::GameObject*>(Wrap(rig))->GetComponent<VexraEngine::Camera>()->set_fieldOfView(60.0f);
        // A test that passes false first fills in fields the start reads, such as FovStart or
        // AutoMode, and then calls CallStart itself.
        if (start)
            NativeOf(camera).CallStart();
        return camera;
    }
    void Hold(int32_t key, bool down) { m_Time.input->SetKeyState(key, down); }
    // One frame of the rig (the input's frame ends after it).
    void Frame(CameraFovZoom* camera)
    {
        // The input is processed first so that Update sees this frame's keys and movements, and
        // its frame is closed only after Update has read them.
        m_Time.input->ProcessInput(Dt());
        camera->Update();
        m_Time.input->InputEndFrame();
    }
    // The same delta goes into ProcessInput and into the expected speeds, so the tests do not
    // depend on a particular frame length.
    static float Dt() { return GetTimeManager().GetDeltaTime(); }
};

TEST_F(CameraFovZoomTest, SpeedsEaseTowardTheFirstHeldKeyAndDriftToAStop)
{
    CameraFovZoom* camera = Rig();
    EXPECT_FLOAT_EQ(camera->TargetFov, 60.0f) << "taken from the camera";
    EXPECT_FALSE(camera->easeStarted) << "with the defaults the opening ease never starts";
    const Vector3f start = camera->Pivot->get_position();
    // Both keys of each pair are down in the same frame; were the two added up, the speeds would
    // be 0 instead of one step.
    Hold(FlyNames::kForwardKey, true);
    Hold(FlyNames::kBackKey, true);
    Hold(FlyNames::kStrafeLeftKey, true);
    Hold(FlyNames::kStrafeRightKey, true);
    Frame(camera);
    // From rest, one frame changes a speed by the acceleration times the frame time. The same step
    // is the expected loss per frame after the release.
    const float step = camera->Acceleration * Dt();
    EXPECT_FLOAT_EQ(camera->ForwardSpeed, step) << "forward wins over back";
    EXPECT_FLOAT_EQ(camera->StrafeSpeed, -step) << "left wins over right";
    EXPECT_FLOAT_EQ(camera->VerticalSpeed, 0.0f);
    Frame(camera);
    EXPECT_GT(camera->Pivot->get_position().z, start.z) << "moving forward";
    EXPECT_LT(camera->Pivot->get_position().x, start.x) << "and left";

    for (int32_t key : {FlyNames::kForwardKey, FlyNames::kBackKey, FlyNames::kStrafeLeftKey, FlyNames::kStrafeRightKey})
        Hold(key, false);
    // Read after the release but before the next frame, so it is still the full moving speed.
    const float before = camera->ForwardSpeed;
    Frame(camera);
    EXPECT_NEAR(camera->ForwardSpeed, before - step, 1e-6f) << "falling back at the acceleration";
    // Two frames of gathering speed are undone well within ten, and the speed has to stop at
    // exactly 0, not swing past it to the other sign.
    for (int i = 0; i < 10; ++i)
        Frame(camera);
    EXPECT_FLOAT_EQ(camera->ForwardSpeed, 0.0f);
    EXPECT_FLOAT_EQ(camera->StrafeSpeed, 0.0f);
    const Vector3f stopped = camera->Pivot->get_position();
    Frame(camera);
    EXPECT_TRUE(Near(camera->Pivot->get_position(), stopped)) << "at rest";
}

TEST_F(CameraFovZoomTest, LookInputTurnsOnlyWhenUnlockedAndThePitchStopsAt140)
{
    CameraFovZoom* camera = Rig();
    // The vertical movement is large enough to pass the pitch limit in one frame, so the later
    // equality with kPitchLimit shows the clamp.
    m_Time.input->SetMouseDelta(Vector2f(10.0f, -3000.0f));
    Frame(camera);
    EXPECT_FLOAT_EQ(camera->Yaw, 0.0f) << "locked at first";
    Hold(FlyNames::kLookLockKey, true);
    Frame(camera);
    EXPECT_FALSE(camera->LookLocked) << "Left Shift toggles the lock";
    Hold(FlyNames::kLookLockKey, false);
    // Given again because the input's frame has ended twice since the first movement; this is the
    // first frame that starts unlocked.
    m_Time.input->SetMouseDelta(Vector2f(10.0f, -3000.0f));
    Frame(camera);
    EXPECT_FLOAT_EQ(camera->Pitch, CameraFovZoom::kPitchLimit);
    EXPECT_GT(camera->Yaw, 0.0f);

    // The zoom axis moves the target; the field of view follows by the frame time.
    m_Time.input->SetScrollDelta(Vector2f(0.0f, 10.0f));
    Frame(camera);
    // Ten units of scroll at 0.1 count as 1, so the target rises by exactly one ScrollSensitivity.
    EXPECT_FLOAT_EQ(camera->TargetFov, 60.0f + 10.0f * 0.1f * camera->ScrollSensitivity);
    EXPECT_GT(camera->Camera->get_fieldOfView(), 60.0f);
}

TEST_F(CameraFovZoomTest, TheOpeningEaseWaitsThenMovesTheFieldOfViewAndHoldsIt)
{
    // Not started yet: the three opening values must be in place before CallStart decides whether
    // to ease.
    CameraFovZoom* camera = Rig(false);
    camera->FovStart = 30.0f;
    camera->FovEnd = 40.0f;
    camera->FovStartDelay = 0.25f;
    NativeOf(camera).CallStart();
    ASSERT_TRUE(camera->easeStarted);
    EXPECT_FLOAT_EQ(camera->Camera->get_fieldOfView(), 60.0f) << "waiting out the delay";
    // Enough steps to outlast the delay: while waiting the camera would still show 60 and fail the
    // upper bound of 40.
    Step(3);
    const float first = camera->Camera->get_fieldOfView();
    EXPECT_GE(first, 30.0f);
    EXPECT_LT(first, 40.0f);
    Step(40);
    EXPECT_FLOAT_EQ(camera->Camera->get_fieldOfView(), 40.0f);
    EXPECT_EQ(NativeOf(camera).GetCoroutineCount(), 1u) << "it keeps holding the end value";
}

TEST_F(CameraFovZoomTest, AutomaticModeFliesAlongItsPathsLookingAtTheTarget)
{
    // The paths exist before the rig starts, since CallStart sets up the flight and the tweeners
    // are checked right after it.
    for (const char16_t* name : {FlyNames::kFlyPathName, FlyNames::kFlyTargetPathName})
    {
        auto* path = AddScript<Tween::TweenPath>(MakeGameObject("Path"));
        path->pathName = cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name))));
        // This compares addresses, not text, which works because the loop takes the constants
        // themselves. The rig's path lies at z = 0 and the target's at z = 10, each from x = 0 to
        // x = 8.
        const float z = name == FlyNames::kFlyPathName ? 0.0f : 10.0f;
        for (float x : {0.0f, 8.0f})
            MakeSceneChild(path->get_transform(), "Node")->get_transform()->set_position(Vector3f(x, 1, z));
    }
    CameraFovZoom* camera = Rig(false);
    camera->AutoMode = true;
    camera->LookTarget = Keep(MakeSceneChild(nullptr, "LookTarget"))->get_transform();
    NativeOf(camera).CallStart();
    // The test adds no PathTweener itself, so finding them shows that the start put one on the
    // rig's own object, not the pivot, and one on the look target.
    auto* rigTweener = camera->get_gameObject()->GetComponent<Tween::PathTweener>();
    auto* targetTweener = camera->LookTarget->get_gameObject()->GetComponent<Tween::PathTweener>();
    ASSERT_NE(rigTweener, nullptr);
    ASSERT_NE(targetTweener, nullptr);
    EXPECT_FLOAT_EQ(rigTweener->duration, camera->PathDuration);
    EXPECT_EQ(rigTweener->easeType, CameraFovZoom::kPathEase);
    EXPECT_EQ(rigTweener->lookTarget.Get(), camera->LookTarget.Get());
    EXPECT_FLOAT_EQ(rigTweener->lookTime, CameraFovZoom::kPathLookTime);
    // The first node of the target's path: the start places the target there without waiting for a
    // frame.
    EXPECT_TRUE(Near(camera->LookTarget->get_position(), Vector3f(0, 1, 10)));

    // In automatic mode the keys do nothing but roll.
    Hold(FlyNames::kForwardKey, true);
    // Held in the same frame as the forward key, so the roll speed proves the frame read the keys
    // while ForwardSpeed stayed at 0.
    Hold(FlyNames::kRollForwardKey, true);
    Frame(camera);
    EXPECT_FLOAT_EQ(camera->ForwardSpeed, 0.0f);
    EXPECT_FLOAT_EQ(camera->RollSpeed, camera->Acceleration * Dt());
}
}  // namespace
