// The scene movers and the streak burst on the stepped clock (frames of 0.1 s): the home-and-target
// movers' arrival times at constant speed and their geometric approach with interpolation, a
// reversal mid-way and the hiding at home, deactivation ending a movement, the follower catching
// a moving target, and the burst's copies, their reuse and the final drop.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/LocalMover.h"
#include "Game/Scene/Support/ChildPopper.h"

namespace SceneMoverTests
{
// The namespace closes and reopens around the registration function below, which keeps that
// function global while the probe stays inside.
CV_NAMESPACE("SceneMoverTests");

// Counts the streak messages its camera object receives.
class StreakCameraProbe final : public VexraEngine::MonoBehaviour
{
public:
    // Static, so the count is shared by every probe and outlives a test; a test that reads it sets
    // it to zero first.
    static inline int s_Streaks = 0;
    void OnStreakBurst() { ++s_Streaks; }
    CV_CLASS(StreakCameraProbe, VexraEngine::MonoBehaviour, CV_METHODS(OnStreakBurst));
};
}  // namespace SceneMoverTests

void RegisterSceneSupportTestScripts(cv::Image* image) { cv::RegisterClass<SceneMoverTests::StreakCameraProbe>(image); }

namespace SceneMoverTests
{
// Must equal the frame length that Step advances by; it turns frame counts into seconds and serves
// as the arrival tolerance.
constexpr float kFrame = 0.1f;

class SceneMoverTest : public GameClockSceneTest
{
protected:
    // A mover on a new object at `home`; set up on the way (the object is active).
    template <class Mover>
    Mover* MakeMover(const Vector3f& home, const Vector3f& target, float speed, bool lerp = false, float delay = 0.0f)
    {
        // The object stays inactive while its position and the mover's fields are set, so the
        // mover is first enabled with all of them in place. The position comes before the
        // component because it is what the mover takes as home.
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Mover");
        object->SetActive(false);
        object->get_transform()->set_localPosition(home);
        auto* mover = object->AddComponent<Mover>();
        mover->target = target;
        // The cast follows the mover's own speed type. An integer type would drop a fraction, so
        // whole speeds are the ones that suit any mover.
        mover->speed = static_cast<decltype(mover->speed)>(speed);
        mover->useLerp = lerp;
        mover->delay = delay;
        object->SetActive(true);
        return mover;
    }
    // Frames until the mover's object stands at `goal` (at most `limit`), in seconds.
    float SecondsUntilAt(VexraEngine::Transform* moved, const Vector3f& goal, int limit = 200)
    {
        // Steps before it compares, so the shortest answer is one frame, 0.1 s, even for an object
        // already at the goal. Running out of frames gives -1, which fails both the near and the
        // greater-than-zero checks of the callers.
        for (int frame = 1; frame <= limit; ++frame)
        {
            Step();
            if (VexraEngine::Vector3::op_Equality(moved->get_localPosition(), goal))
                return static_cast<float>(frame) * kFrame;
        }
        return -1.0f;
    }
    template <class Mover>
    void ExpectArrival(float speed, float distance, float delay)
    {
        // The path runs along x from the origin, so the target's x is the whole distance.
        const Vector3f target(distance, 0.0f, 0.0f);
        Mover* mover = MakeMover<Mover>(Vector3f(0.0f, 0.0f, 0.0f), target, speed, false, delay);
        mover->Move(true);
        EXPECT_TRUE(mover->forward);
        // Arrival falls on a whole frame, hence the tolerance of one frame. For speed 8 and
        // distance 3.3 this gives 0.4125 s, while steps of 0.8 reach the target on the fifth
        // frame, at 0.5 s.
        const float expected = delay + distance / speed;
        EXPECT_NEAR(SecondsUntilAt(mover->get_transform(), target), expected, kFrame + 1e-4f)
            << "speed " << speed << " distance " << distance << " delay " << delay;
        // Leaves the routine one frame after the arrival to finish and clear its handle.
        Step();
        EXPECT_EQ(mover->routine, nullptr) << "ended at the target";
    }
};

TEST_F(SceneMoverTest, ConstantSpeedMoversArriveWithinAFrameOfDistanceOverSpeed)
{
    struct Case
    {
        float speed, distance, delay;
    };
    // Expected times are 1 s, 0.4125 s and, with the delay of 0.5 s added to 4 / 8, 1 s again.
    for (const Case& c : {Case{8.0f, 8.0f, 0.0f}, Case{8.0f, 3.3f, 0.0f}, Case{8.0f, 4.0f, 0.5f}})
        ExpectArrival<Game::LocalMoverA>(c.speed, c.distance, c.delay);
    // Fractional speeds: 5 / 2.5 gives 2 s, and 0.3 + 1.5 / 0.75 gives 2.3 s.
    for (const Case& c : {Case{2.5f, 5.0f, 0.0f}, Case{0.75f, 1.5f, 0.3f}})
        ExpectArrival<Game::LocalMoverB>(c.speed, c.distance, c.delay);
}

TEST_F(SceneMoverTest, InterpolationApproachesGeometricallyAndSnapsOnlyWhenEqual)
{
    auto* mover = MakeMover<Game::LocalMoverB>(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 0.0f, 0.0f), 5.0f, true);
    mover->Move(true);
    float left = 10.0f;
    // The distance left goes 10, 5, 2.5, 1.25, 0.625, 0.3125, so after five frames the mover is
    // still clearly short of the target and its routine must be alive.
    for (int i = 0; i < 5; ++i)
    {
        Step();
        const float now = 10.0f - mover->get_transform()->get_localPosition().x;
        EXPECT_NEAR(now, left * 0.5f, 1e-4f) << "half the way left each frame (0.1 s x 5)";
        left = now;
    }
    EXPECT_NE(mover->routine, nullptr) << "still approaching";
    // Greater than zero means only that the target was reached within the 200-frame limit; no
    // exact time is claimed.
    EXPECT_GT(SecondsUntilAt(mover->get_transform(), mover->target), 0.0f);
    Step();
    EXPECT_EQ(mover->routine, nullptr);
    EXPECT_EQ(mover->get_transform()->get_localPosition(), mover->target) << "placed exactly";
}

TEST_F(SceneMoverTest, MovingHomeMidWayTurnsBackFromThereAndHidesAtHomeWhenAsked)
{
    auto* mover = MakeMover<Game::LocalMoverA>(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(9.0f, 0.0f, 0.0f), 10.0f);
    mover->deactivateAtHome = true;
    mover->Move(true);
    // Speed 10 is one unit a frame, so three frames lead from x = 1 to x = 4.
    Step(3);
    const float midWay = mover->get_transform()->get_localPosition().x;
    EXPECT_NEAR(midWay, 4.0f, 1e-4f) << "a step a frame from the next frame on";
    mover->Move(false);
    EXPECT_FALSE(mover->forward);
    EXPECT_NEAR(mover->get_transform()->get_localPosition().x, midWay, 1e-4f) << "the forward movement stopped";
    Step();
    EXPECT_NEAR(mover->get_transform()->get_localPosition().x, midWay - 1.0f, 1e-4f) << "going home from there";
    // Home is two units away, at x = 1 from x = 3; the third frame leaves room for the routine to
    // end and hide the object.
    Step(3);
    EXPECT_FALSE(mover->get_gameObject()->get_activeSelf()) << "hidden on arrival";
    EXPECT_EQ(mover->get_transform()->get_localPosition(), Vector3f(1.0f, 0.0f, 0.0f));

    mover->Move(true);
    EXPECT_FALSE(mover->forward) << "an inactive object does not move";
    EXPECT_EQ(mover->routine, nullptr);
}

TEST_F(SceneMoverTest, DeactivationEndsTheMovementAndEnablingStandsTheMoverAtHome)
{
    auto* mover = MakeMover<Game::LocalMoverA>(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 5.0f, 0.0f), 10.0f);
    mover->Move(true);
    // Two of the five units are covered, so the mover is away from both home and target when it is
    // deactivated.
    Step(2);
    mover->get_gameObject()->SetActive(false);
    const Vector3f stopped = mover->get_transform()->get_localPosition();
    Step(5);
    EXPECT_EQ(mover->get_transform()->get_localPosition(), stopped) << "nothing moves an inactive object";
    mover->get_gameObject()->SetActive(true);
    EXPECT_EQ(mover->get_transform()->get_localPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "home again";
    EXPECT_FALSE(mover->forward);
    // A routine that had survived the deactivation would carry the mover away from home during
    // these frames.
    Step(5);
    EXPECT_EQ(mover->get_transform()->get_localPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "no movement left running";
    mover->Toggle();
    EXPECT_TRUE(mover->forward);
    // Five units at one unit a frame take 0.5 s; 0.6 with a frame of tolerance accepts five to
    // seven frames.
    EXPECT_NEAR(SecondsUntilAt(mover->get_transform(), mover->target), 0.6f, kFrame + 1e-4f);

    mover->autoStart = true;
    // The flag acts on enabling, so the object has to be switched off and on again for it to show.
    mover->get_gameObject()->SetActive(false);
    mover->get_gameObject()->SetActive(true);
    EXPECT_TRUE(mover->forward) << "started on enabling";
    // Enabling has just put the mover at the origin and no frame has run since, so x and y come
    // out as 0. The old target's y of 5 is not kept.
    mover->SetTargetAxis(2, 7.0f);
    EXPECT_EQ(mover->target, Vector3f(0.0f, 0.0f, 7.0f)) << "the world position with z replaced";
    mover->SetHome(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(mover->home, Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(SceneMoverTest, TheFollowerCatchesAMovingTargetAndKeepsUp)
{
    VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Follower");
    auto* follower = object->AddComponent<Game::LocalMoverC>();
    follower->speed = 8;  // 0.8 units a frame
    // The target walks 0.5 units a frame from 4 units ahead: the follower gains 0.3 a frame.
    Vector3f target(4.0f, 0.0f, 0.0f);
    // Stays -1 until the first frame without a gap, so a follower that never catches up fails the
    // check after the loop.
    int caught = -1;
    for (int frame = 1; frame <= 30; ++frame)
    {
        target.x += 0.5f;
        follower->target = target;
        Step();
        // The test drives the follower itself, one Update after each Step. The figures below rest
        // on a single move of 0.8 units a frame.
        follower->Update();
        const float gap = target.x - follower->get_transform()->get_localPosition().x;
        // After frame 13 the gap is 4 + 6.5 - 10.4 = 0.1. On frame 14 the target adds 0.5, and a
        // step of 0.8 covers the 0.6 by stopping at the target.
        if (caught < 0 && gap < 1e-4f)
            caught = frame;
        if (caught > 0)
        {
            EXPECT_NEAR(gap, 0.0f, 1e-4f) << "keeps up at frame " << frame;
        }
    }
    EXPECT_NEAR(caught, 14, 1) << "4 units at 0.3 a frame";

    follower->useLerp = true;  // factor 0.8 of the way a frame
    follower->target = Vector3f(0.0f, 10.0f, 0.0f);
    // The follower has y = 0 here, so a factor of 0.8 towards y = 10 should give y = 8.
    const Vector3f before = follower->get_transform()->get_localPosition();
    Step();
    follower->Update();
    const Vector3f expected = VexraEngine::Vector3::Lerp(before, follower->target, 0.8f);
    EXPECT_NEAR(follower->get_transform()->get_localPosition().y, expected.y, 1e-4f);
}

class ChildPopperTest : public SceneMoverTest
{
protected:
    // Builds holder, burst object and streak template with the burst inactive, so the popper is
    // enabled only once its template exists. Head is created before Trail and is therefore child
    // 0, the one the test later expects to be hidden in the final copy.
    Game::ChildPopper* MakePopper()
    {
        m_Holder = MakeSceneChild(nullptr, "Holder")->get_transform();
        VexraEngine::GameObject* object = MakeSceneChild(m_Holder, "Burst");
        object->SetActive(false);
        VexraEngine::Transform* streak = MakeSceneChild(object->get_transform(), "Streak")->get_transform();
        MakeSceneChild(streak, "Head");
        MakeSceneChild(streak, "Trail")->AddComponent<VexraEngine::TrailRenderer>();
        auto* popper = object->AddComponent<Game::ChildPopper>();
        object->SetActive(true);
        return popper;
    }
    // Counts direct children by their own active flag, so the state of the parent does not affect
    // the result.
    static int ActiveChildren(VexraEngine::Transform* parent)
    {
        int active = 0;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            active += parent->GetChild(i)->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }
    // Parent of the burst object, kept because the final copy is expected here, beside the burst
    // and not among its children.
    VexraEngine::Transform* m_Holder = nullptr;
};

TEST_F(ChildPopperTest, ABurstStreaksTenCopiesAcrossTheCircleThenDropsTheFinalCopy)
{
    // The tagged camera and its probe must exist before the first Step, since the first streak
    // already sends its message then.
    VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "MainCamera");
    eye->set_tag(cv::Str("MainCamera"));
    eye->AddComponent<VexraEngine::Camera>();
    eye->AddComponent<StreakCameraProbe>();
    StreakCameraProbe::s_Streaks = 0;
    Game::ChildPopper* popper = MakePopper();
    VexraEngine::Transform* root = popper->get_transform();
    Step();  // the engine starts the behaviour
    EXPECT_EQ(StreakCameraProbe::s_Streaks, 1) << "the main camera hears of the first streak";
    ASSERT_EQ(root->get_childCount(), 1) << "the first streak: the hidden template itself, reactivated";
    VexraEngine::Transform* first = root->GetChild(0);
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(first->get_localPosition().x, 2.6f * std::cos(-2.5f), 1e-4f) << "placed 2.5 rad before its angle";
    Step();
    // One frame at 50 units a second is 5 units, which takes the copy from x = 2.6 to x = -2.4.
    EXPECT_NEAR(first->get_localPosition().x, 2.6f - 5.0f, 1e-4f) << "from the circle point at angle 0, 50 units a second";
    EXPECT_NEAR(first->get_forward().x, 1.0f, 1e-4f) << "facing its start point";
    Step();
    // Only 0.2 of the 5.2-unit diameter is left, so this frame's move stops at the opposite point
    // instead of going the full 5 units.
    EXPECT_NEAR(first->get_localPosition().x, -2.6f, 1e-4f) << "through the centre to the opposite point";
    // Ends as soon as the final copy appears; the limit of 40 frames keeps a burst that never
    // finishes from looping forever.
    for (int frame = 0; frame < 40 && popper->finalCopy == nullptr; ++frame)
        Step();
    ASSERT_NE(popper->finalCopy, nullptr) << "the final drop after the last streak";
    EXPECT_FLOAT_EQ(popper->angle, 40.0f) << "ten streaks, 4 rad apart";
    EXPECT_EQ(StreakCameraProbe::s_Streaks, 10) << "one message a streak";
    // Kept for the second burst below, which must not raise it.
    const int32_t copies = root->get_childCount();
    EXPECT_GE(copies, 3) << "copies still streaking are not reused";
    EXPECT_LE(copies, 10) << "hidden ones are";
    EXPECT_EQ(popper->finalCopy->get_parent(), m_Holder);
    EXPECT_FALSE(popper->finalCopy->GetChild(0)->get_gameObject()->get_activeSelf());
    // Four seconds, enough for the last streaks to finish their waits and for the final copy to
    // come to rest and hide.
    Step(40);
    EXPECT_EQ(ActiveChildren(root), 0) << "every copy hides after its wait";
    EXPECT_EQ(popper->finalCopy->get_localPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(popper->finalCopy->get_gameObject()->get_activeSelf());

    VexraEngine::Transform* const finalCopy = popper->finalCopy;
    // Calls Start directly to run a second burst on the same popper, with the copies of the first
    // one still there and hidden.
    popper->Start();
    Step(40);
    EXPECT_EQ(root->get_childCount(), copies) << "a later burst reuses the hidden copies";
    EXPECT_EQ(popper->finalCopy, finalCopy) << "and the one final copy";
}
}  // namespace SceneMoverTests
