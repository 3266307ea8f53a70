// The effects that play in the scene, on the stepped clock (frames of 0.1 s): the camera-facing
// sprite's records per material, its sorting, its three facings and its scrolling by the running
// or a given time; the transform animations' turns, scale easing and popping, their restarts,
// the axis choice, the stepped turns, the repeating step, the render queue and the forward mover;
// the timed effects' lifetimes, burst, material values and their bad content; the sprite sheets'
// cells, ends, loops, collider window, pause and unscaled time, the texture scroller and the
// texture sheet animator's cycle, delay, blending and rate curve; the
// sequence spawner's timetable, skipped entries and recorded layout; the noise turbulence's chunks,
// force modes, rates, clamped buffer and a ten-minute run; the particle movers, the curve flow and
// its sampled curve, and the colour setter;
// the small scene components (field of view global, light curve, probe follower, frame rate).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/TexturedMaterialFixture.h"
#include "Game/Scene/Effects/CameraFacingSprite.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/Effects/FollowSpotlight.h"
#include "Game/Scene/Effects/ParticleMotion.h"
#include "Game/Scene/Effects/ParticleNoiseTurbulence.h"
#include "Game/Scene/Effects/PrefabSequenceSpawner.h"
#include "Game/Scene/Effects/SceneEffectComponents.h"
#include "Game/Scene/Effects/SpriteSheetAnimators.h"
#include "Game/Scene/Effects/TextureSheetAnimator.h"
#include "Game/Scene/Effects/TimedEffects.h"
#include "Game/Scene/Effects/TransformAnimations.h"
#include "Game/Scene/Effects/VelocityFieldCurve.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace SceneEffectsTests
{
// Base of the effect tests. A test that wants a behaviour's Update run on each stepped frame puts
// a lambda in m_Updates; a test that leaves the list alone calls Update or LateUpdate by hand
// after a Step, which then runs with that frame's time. A behaviour handled neither way still gets
// its Start and its coroutines from the engine.
class SceneEffectsTest : public TexturedMaterialTest
{
protected:
    // Runs the registered updates in the order they were added. The list is walked by a range
    // loop, so an update must not add to it or clear it while it runs, or the loop's iterators
    // would dangle.
    void OnFrame() override
    {
        for (const std::function<void()>& update : m_Updates)
            update();
    }
    // A behaviour on a new inactive object, set by `configure`, then activated (Awake, OnEnable).
    template <class Behaviour>
    Behaviour* Make(const char* name, const std::function<void(Behaviour*)>& configure = {})
    {
        // What Awake or OnEnable reads has to be set in `configure`; a value assigned to the
        // returned behaviour comes after both. Start has not run yet at this point: a test calls
        // it itself or lets the next Step bring it.
        return AddConfiguredBehaviour<Behaviour>(MakeSceneChild(nullptr, name), configure);
    }
    // The tag is how behaviours that look for the main camera find this one, so a test that needs
    // a facing or following effect makes the camera before the behaviour is activated.
    VexraEngine::Camera* MakeMainCamera(const Vector3f& euler)
    {
        VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "MainCamera");
        eye->set_tag(cv::Str("MainCamera"));
        eye->get_transform()->set_rotation(VexraEngine::Quaternion::Euler(euler));
        return eye->AddComponent<VexraEngine::Camera>();
    }
    // A quad renderer with `count` materials, each holding one texture under the main property.
    cv::Array<VexraEngine::Material*>* Materials(VexraEngine::Renderer* renderer, int32_t count)
    {
        // The array is read back from the renderer instead of returning the local one, so later
        // comparisons use the materials the renderer itself reports.
        auto* materials = cv::Array<VexraEngine::Material*>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*materials)[i] = TexturedMaterial(("Layer" + std::to_string(i)).c_str(), NewTexture(), nullptr);
        renderer->set_sharedMaterials(materials);
        return renderer->get_sharedMaterials();
    }
    // The angle of the turn between two rotations, in degrees from 0 to 180. A quaternion and its
    // negative are the same rotation, hence the absolute dot product; rounding can push it just
    // over 1, where acos gives NaN, hence the cap. A quarter turn from identity has a dot of
    // 0.7071, so acos gives 45 degrees and the result is 90.
    static float AngleBetween(const Quaternionf& a, const Quaternionf& b)
    {
        const float dot = std::fabs(VexraEngine::Quaternion::Dot(a, b));
        return 2.0f * std::acos(std::fmin(dot, 1.0f)) * 57.29578f;
    }
    static float Distance(const Vector3f& a, const Vector3f& b) { return VexraEngine::Vector3::Distance(a, b); }
    // The squared distance, so limits on it are squared too: 1e-10 at a call means the two offsets
    // lie within 1e-5 of each other.
    static float Distance2(const Vector2f& a, const Vector2f& b)
    {
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    }

public:
    // A public door to the protected Make, for the free function template MakeSheet, which is no
    // member of the fixture.
    template <class Behaviour>
    Behaviour* MakeWith(const char* name, const std::function<void(Behaviour*)>& configure)
    {
        return Make<Behaviour>(name, configure);
    }

protected:

    // The lambdas hold bare pointers to their behaviours and stay listed until the test ends or
    // clears them. A loop over cases that registers an update for each must clear the list, or the
    // earlier case's behaviour keeps running beside the new one.
    std::vector<std::function<void()>> m_Updates;
};

// Awake finds the renderer and Start matches the records to its materials, so the materials are
// assigned between the two: after Make and before Start.
TEST_F(SceneEffectsTest, TheSpriteKeepsOneRecordPerMaterialAndAppliesItsSorting)
{
    const struct
    {
        bool applySorting;
        int32_t expectedOrder;
    } cases[] = {{true, 7}, {false, 0}};
    for (const auto& c : cases)
    {
        auto* sprite = Make<Game::SceneCameraBehaviour01>("Sprite", [&](Game::SceneCameraBehaviour01* s) {
            s->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>();
            // Five records against three materials: Start has to drop the two that are over and
            // keep the rest. The first is remembered before Start and compared by address
            // afterwards, so a list rebuilt with new records would fail.
            for (int i = 0; i < 5; ++i)
                s->scrollers->Add(cv::New<Game::TextureScroller>());
            // With the flag on, Start hands the renderer the order 7; with it off the renderer
            // must stay at 0, although sortingOrder is 7 in both cases.
            s->applySorting = c.applySorting;
            s->sortingOrder = 7;
        });
        ASSERT_NE(sprite->targetRenderer, nullptr) << "Awake finds the renderer";
        cv::Array<VexraEngine::Material*>* materials = Materials(sprite->targetRenderer, 3);
        Game::TextureScroller* first = (*sprite->scrollers)[0];
        sprite->Start();
        ASSERT_EQ(sprite->scrollers->get_Count(), 3);
        EXPECT_EQ((*sprite->scrollers)[0], first) << "the serialized records are kept";
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ((*sprite->scrollers)[i]->material, (*materials)[i]) << "record " << i;
        EXPECT_EQ(sprite->targetRenderer->get_sortingOrder(), c.expectedOrder) << "applySorting " << c.applySorting;
    }
    // With no renderer there is no count of materials to match, so Start must leave the single
    // record in the list and not empty it.
    auto* bare = Make<Game::SceneCameraBehaviour01>("NoRenderer");
    bare->scrollers->Add(cv::New<Game::TextureScroller>());
    bare->Start();
    EXPECT_EQ(bare->scrollers->get_Count(), 1) << "without a renderer the records stay as they are";
}

// The offset is speed times a time, not a sum built up frame by frame. That is why a time given
// through SetTime shows at once and is gone again after the next Update.
TEST_F(SceneEffectsTest, TheSpriteScrollsByItsRunningTimeOrTheTimeGivenUntilTheNextUpdate)
{
    MakeMainCamera(Vector3f(30, 40, 0));
    auto* sprite = Make<Game::SceneCameraBehaviour01>("Sprite", [](Game::SceneCameraBehaviour01* s) {
        s->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>();
    });
    cv::Array<VexraEngine::Material*>* materials = Materials(sprite->targetRenderer, 2);
    sprite->Start();
    for (Game::TextureScroller* record : *sprite->scrollers)
    {
        // Over three frames of 0.1 s these speeds give 0.5 x 0.3 = 0.15 and -0.25 x 0.3 = -0.075.
        // The offsets are not wrapped into 0 to 1, so the negative one is read back as it is.
        record->scroll = true;
        record->mainSpeed = Vector2f(0.5f, -0.25f);
    }
    // A main camera exists and LateUpdate runs on each frame, so this rotation would be lost if
    // the sprite turned without its faceCamera flag.
    const Quaternionf still = VexraEngine::Quaternion::Euler(10, 20, 30);
    sprite->get_transform()->set_rotation(still);
    m_Updates.push_back([sprite] { sprite->Update(); sprite->LateUpdate(); });
    Step(3);
    EXPECT_NEAR(sprite->elapsed, 0.3f, 1e-5f);
    for (VexraEngine::Material* material : *materials)
    {
        EXPECT_NEAR(MainOffset(material).x, 0.15f, 1e-5f);
        EXPECT_NEAR(MainOffset(material).y, -0.075f, 1e-5f);
    }
    EXPECT_LT(AngleBetween(sprite->get_transform()->get_rotation(), still), 1e-2f) << "facing off: not turned";

    // 0.5 x 2.0 puts the offset at 1.0 without a frame passing, while the running time stays at
    // 0.3. The next step takes that time to 0.4, and the offset becomes 0.5 x 0.4 = 0.2.
    sprite->SetTime(2.0f);
    EXPECT_NEAR(MainOffset((*materials)[1]).x, 1.0f, 1e-5f) << "speed x the time given";
    EXPECT_NEAR(sprite->elapsed, 0.3f, 1e-5f) << "the running time is not changed";
    Step();
    EXPECT_NEAR(MainOffset((*materials)[1]).x, 0.2f, 1e-5f) << "the next update: speed x the running time";
}

// Mode 0 takes over the camera's full orientation, mode 1 lies flat, mode 2 follows only the
// camera's heading and stays upright, and a number beyond these leaves the rotation as it was.
TEST_F(SceneEffectsTest, TheSpriteFacesTheCameraInEachMode)
{
    VexraEngine::Camera* camera = MakeMainCamera(Vector3f(35, 50, 0));
    VexraEngine::Transform* eye = camera->get_transform();
    const Vector3f look = eye->get_forward();
    // The camera's look with its pitch taken out: y is dropped and the rest brought back to length
    // 1. For the 35 degree pitch and 50 degree heading here that is about (0.766, 0, 0.643).
    const Vector3f flatLook = VexraEngine::Vector3::Normalize(Vector3f(look.x, 0.0f, look.z));
    // A pose that matches none of the expected results, so a mode that did nothing could not pass
    // for one that turned the sprite.
    const Quaternionf start = VexraEngine::Quaternion::Euler(5, 6, 7);
    const struct
    {
        int32_t mode;
        Vector3f forward;  // the sprite's forward afterwards
        Vector3f up;
    } cases[] = {
        {0, look, eye->get_up()},
        {2, flatLook, Vector3f(0, 1, 0)},
    };
    for (const auto& c : cases)
    {
        auto* sprite = Make<Game::SceneCameraBehaviour01>("Facing", [&](Game::SceneCameraBehaviour01* s) {
            s->billboardMode = c.mode;
            s->faceCamera = true;
        });
        EXPECT_EQ(sprite->targetCamera, camera) << "the main camera";
        sprite->get_transform()->set_rotation(start);
        sprite->LateUpdate();
        EXPECT_LT(Distance(sprite->get_transform()->get_forward(), c.forward), 1e-4f) << "mode " << c.mode;
        EXPECT_LT(Distance(sprite->get_transform()->get_up(), c.up), 1e-4f) << "mode " << c.mode;
    }
    auto* flat = Make<Game::SceneCameraBehaviour01>("Flat", [](Game::SceneCameraBehaviour01* s) {
        s->billboardMode = 1;
        s->faceCamera = true;
    });
    flat->LateUpdate();
    // At a pitch of 90 degrees the forward points straight down whatever the heading is, so the
    // pitch and the forward are checked and the heading is left open.
    const Vector3f euler = flat->get_transform()->get_eulerAngles();
    EXPECT_NEAR(euler.x, 90.0f, 1e-2f) << "lying flat";
    EXPECT_LT(Distance(flat->get_transform()->get_forward(), Vector3f(0, -1, 0)), 1e-3f) << "facing down";

    auto* other = Make<Game::SceneCameraBehaviour01>("Other", [](Game::SceneCameraBehaviour01* s) {
        s->billboardMode = 3;
        s->faceCamera = true;
    });
    // The start pose is set after activation and LateUpdate is called with faceCamera on, so only
    // the unknown mode number can be what keeps the sprite from turning.
    other->get_transform()->set_rotation(start);
    other->LateUpdate();
    EXPECT_LT(AngleBetween(other->get_transform()->get_rotation(), start), 1e-2f) << "another mode: no change";

    // A destroyed camera gives way to the main camera found again.
    auto* follower = Make<Game::SceneCameraBehaviour01>("Follower", [](Game::SceneCameraBehaviour01* s) {
        s->faceCamera = true;
    });
    VexraEngine::GameObject* gone = MakeSceneChild(nullptr, "Gone");
    // The pointer stays set after its object is destroyed, so a plain null check would not notice
    // the loss. LateUpdate has to see that the camera is gone, look up the main one and turn
    // toward it in the same call. The mode is left at its default, which gives the same forward as
    // mode 0.
    follower->targetCamera = gone->AddComponent<VexraEngine::Camera>();
    VexraEngine::Object::DestroyImmediate(gone);
    follower->LateUpdate();
    EXPECT_EQ(follower->targetCamera, camera);
    EXPECT_LT(Distance(follower->get_transform()->get_forward(), look), 1e-4f);
}

// The turn is limited by time, not by arrival: a second of turning is ten frames, and a delay of
// 0.5 s moves the end to frame 15. A slow turner therefore stops before its target, which the
// second case pins down.
TEST_F(SceneEffectsTest, TheRotateToRoutineTurnsForOneSecondAfterItsDelay)
{
    const struct
    {
        float speed, delay;
        int activeFrames;  // frames until it stops turning
        bool reaches;      // within a degree of the target
    } cases[] = {
        {5.0f, 0.0f, 10, true},
        {0.5f, 0.0f, 10, false},  // a low speed stops short
        {5.0f, 0.5f, 15, true},
    };
    for (const auto& c : cases)
    {
        auto* turner = Make<Game::SceneRoutineBehaviour01>("Turner", [&](Game::SceneRoutineBehaviour01* t) {
            t->startEuler = Vector3f(0, 10, 0);
            t->speed = c.speed;
            t->delay = c.delay;
        });
        VexraEngine::Transform* turned = turner->get_transform();
        const Quaternionf target = VexraEngine::Quaternion::Euler(turner->targetEuler);
        // During the delay the object must already stand at startEuler, not at the rotation it was
        // made with, so the pose is checked before the first step.
        if (c.delay > 0.0f)
        {
            EXPECT_LT(AngleBetween(turned->get_rotation(), VexraEngine::Quaternion::Euler(0, 10, 0)), 1e-2f)
                << "standing at its start during the delay";
        }
        // Records the last frame on which the rotation moved by more than a thousandth of a
        // degree. Thirty frames run well past the longest case, so turning on too long is caught;
        // one frame of slack is allowed on the count.
        int lastChange = 0;
        Quaternionf before = turned->get_rotation();
        for (int frame = 1; frame <= 30; ++frame)
        {
            Step();
            if (AngleBetween(turned->get_rotation(), before) > 1e-3f)
                lastChange = frame;
            before = turned->get_rotation();
        }
        EXPECT_NEAR(lastChange, c.activeFrames, 1) << "speed " << c.speed << " delay " << c.delay;
        EXPECT_EQ(AngleBetween(turned->get_rotation(), target) < 1.0f, c.reaches) << "speed " << c.speed;
        EXPECT_EQ(turner->routine, nullptr) << "ended";
        // Switched off so that this turner takes no part in the frames of the next case.
        turner->get_gameObject()->SetActive(false);
    }
}

// Three ways to reach a scale: the easer covers a share of what remains and gives up after two
// seconds, the mover goes on by fixed steps until it arrives, and the popper steps to a scale of
// one and lands on it exactly.
TEST_F(SceneEffectsTest, TheScaleEffectsEaseMoveAndPopToTheirTargets)
{
    const Vector3f half(0.5f, 0.5f, 0.5f);
    const Vector3f big(2.0f, 2.0f, 2.0f);
    auto* easer = Make<Game::SceneRoutineBehaviour02>("Easer", [&](Game::SceneRoutineBehaviour02* e) {
        e->get_transform()->set_localScale(half);
        e->targetScale = big;
        e->speed = 1.0f;
    });
    auto* mover = Make<Game::SceneRoutineBehaviour03>("Mover", [&](Game::SceneRoutineBehaviour03* m) {
        m->get_transform()->set_localScale(half);
        m->targetScale = big;
        m->speed = 5.0f;  // 0.5 a frame
    });
    auto* popper = Make<Game::SceneRoutineBehaviour04>("Popper", [](Game::SceneRoutineBehaviour04* p) {
        p->startScale = Vector3f(0.2f, 0.2f, 0.2f);
        p->speed = 3.0f;  // 0.3 a frame
    });
    // The scale was set before activation, so it is the one remembered at Awake. Replays start
    // from this saved value and not from wherever the last run ended.
    EXPECT_EQ(easer->savedScale, half);
    EXPECT_EQ(popper->get_transform()->get_localScale(), Vector3f(0.2f, 0.2f, 0.2f));
    // Forty frames are four seconds, twice the easer's running time. Its 20 frames leave 1.5 x
    // 0.9^20, about 0.182, so it stands near 1.818, and the other 20 frames must not bring it
    // closer. The popper has 0.8 x 1.732 = 1.386 units to cover at 0.3 a frame, so it arrives on
    // its fifth step.
    Step(40);
    const Vector3f eased = easer->get_transform()->get_localScale();
    // Twenty frames of a tenth of the way that remains: 1.5 x 0.9^20 short of the target.
    EXPECT_NEAR(eased.x, 2.0f - 1.5f * std::pow(0.9f, 20.0f), 2e-3f) << "eases for two seconds only";
    EXPECT_EQ(mover->get_transform()->get_localScale(), big) << "moves linearly all the way";
    EXPECT_EQ(mover->routine, nullptr);
    EXPECT_EQ(popper->get_transform()->get_localScale(), Vector3f(1, 1, 1)) << "snapped exactly";
    EXPECT_EQ(popper->routine, nullptr);

    // Popping again from the start: one step a frame however often it was started.
    popper->Start();
    popper->OnEnable();
    popper->Replay();
    EXPECT_EQ(popper->get_transform()->get_localScale(), Vector3f(0.2f, 0.2f, 0.2f));
    // Each step moves the scale 0.3 along the diagonal, which is 0.3 / 1.732 = 0.173 on each axis.
    // Two steps from 0.2 give about 0.546.
    Step(2);
    // A step is 0.3 units of distance along the diagonal, one a frame.
    EXPECT_NEAR(popper->get_transform()->get_localScale().x, 0.2f + 2.0f * 0.3f / std::sqrt(3.0f), 1e-5f)
        << "one step a frame";
    // Deactivated and shown again, the easers replay from the scale they had at Awake.
    mover->get_gameObject()->SetActive(false);
    // Checked without a step in between: enabling the object puts the saved 0.5 back at once,
    // although the mover had ended at 2.
    mover->get_gameObject()->SetActive(true);
    EXPECT_EQ(mover->get_transform()->get_localScale(), half);
}

// Covers two separate rules: which clock the pop counts on, and that the delay is taken once at
// Awake and not again when the object is enabled.
TEST_F(SceneEffectsTest, TheUnscaledPopIgnoresTheTimeScaleAndTheDelayReadAtAwakeStays)
{
    const struct
    {
        bool unscaled;
        float step;  // units of distance a frame at time scale 0.5
    } cases[] = {{true, 0.3f}, {false, 0.15f}};
    // At half speed a frame is 0.1 s of real time but 0.05 s of game time. At speed 3 the unscaled
    // pop therefore steps 0.3 a frame and the scaled one 0.15.
    m_Time.time->SetTimeScale(0.5f);
    for (const auto& c : cases)
    {
        auto* popper = Make<Game::SceneRoutineBehaviour04>("Popper", [&](Game::SceneRoutineBehaviour04* p) {
            p->useUnscaledTime = c.unscaled;
            p->speed = 3.0f;
        });
        Step(3);  // the engine's Start on the first frame replays the pop, then two steps
        // The start scale is left at its default of zero, so the expected value is just the two
        // steps: 2 x 0.3 / 1.732 = 0.346 unscaled and 0.173 scaled.
        EXPECT_NEAR(popper->get_transform()->get_localScale().x, 2.0f * c.step / std::sqrt(3.0f), 1e-4f)
            << "unscaled " << c.unscaled;
    }
    // Back to normal speed before the second half, which measures against a delay in seconds.
    m_Time.time->SetTimeScale(1.0f);
    auto* easer = Make<Game::SceneRoutineBehaviour03>("Late", [](Game::SceneRoutineBehaviour03* e) {
        e->get_transform()->set_localScale(Vector3f(0, 0, 0));
        e->targetScale = Vector3f(1, 1, 1);
        e->speed = 1.0f;
    });
    // Set after Awake, then the object is switched off and on to start the routine again. Were the
    // delay read at that point, the scale would still be 0 after 0.3 s of the 5.
    easer->delay = 5.0f;
    easer->get_gameObject()->SetActive(false);
    easer->get_gameObject()->SetActive(true);
    Step(3);
    EXPECT_GT(easer->get_transform()->get_localScale().x, 0.0f) << "the delay set after Awake is not read";
}

// Where several flags are set the first in the order right, up, forward, one decides; with none
// set the axis stays as serialized, which is zero here and gives no turn.
TEST_F(SceneEffectsTest, TheSpinnersPickTheirAxisAndTurnAtTheirPace)
{
    const struct
    {
        bool right, up, forward, one;
        Vector3f axis;
    } cases[] = {
        {true, true, false, false, Vector3f(1, 0, 0)},
        {false, true, true, false, Vector3f(0, 1, 0)},
        {false, false, true, true, Vector3f(0, 0, 1)},
        {false, false, false, true, Vector3f(1, 1, 1)},
        {false, false, false, false, Vector3f(0, 0, 0)},  // the serialized axis: no turn
    };
    for (const auto& c : cases)
    {
        auto* spinner = Make<Game::SceneRandomBehaviour01>("Spinner", [&](Game::SceneRandomBehaviour01* s) {
            s->useRight = c.right;
            s->useUp = c.up;
            s->useForward = c.forward;
            s->useOne = c.one;
            s->speed = 100;
        });
        EXPECT_EQ(spinner->axis, c.axis);
        // Update is called by hand once for a frame of 0.1 s, so a speed of 100 turns 10 degrees
        // on each axis in use.
        spinner->Update();
        const float turned = AngleBetween(spinner->get_transform()->get_localRotation(), Quaternionf(0, 0, 0, 1));
        // The axis (1, 1, 1) turns by 10 degrees on three axes together, and the angle of that
        // combined turn is not 10. Both sides therefore go through AngleBetween instead of being
        // compared with a plain number.
        const float expected = AngleBetween(VexraEngine::Quaternion::Euler(c.axis * 10.0f), Quaternionf(0, 0, 0, 1));
        EXPECT_NEAR(turned, expected, 1e-2f) << "axis " << c.axis.x << c.axis.y << c.axis.z;
    }
    auto* started = Make<Game::SceneRandomBehaviour01>("RandomStart", [](Game::SceneRandomBehaviour01* s) {
        s->useUp = true;
        s->randomStart = true;
    });
    const Vector3f euler = started->get_transform()->get_localEulerAngles();
    // The starting angle is random, so only its form can be tested: a whole number of degrees
    // about the chosen axis, with a little room for the trip through a quaternion.
    EXPECT_NEAR(euler.y, std::round(euler.y), 2e-2f) << "a whole number of degrees";

    auto* stepper = Make<Game::SceneTimedBehaviour01>("Stepper");
    m_Updates.push_back([stepper] { stepper->Update(); });
    // The first turn on the second frame, then every third frame (0.1 s counted down past 0).
    const float expectedZ[] = {0, 45, 45, 45, 90, 90};
    for (float z : expectedZ)
    {
        Step();
        // The folding by 360 makes a reading of a full turn count the same as 0.
        EXPECT_NEAR(std::fmod(stepper->get_transform()->get_localEulerAngles().z, 360.0f), z, 1e-2f);
    }
}

// The rotator adds a degree a call, so its y angle reads directly as the number of calls made so
// far.
TEST_F(SceneEffectsTest, TheRepeatingRotatorStepsOnceACallAndStopsWhenDisabled)
{
    auto* once = Make<Game::RepeatingEulerRotator>("Once", [](Game::RepeatingEulerRotator* r) {
        r->eulerStep = Vector3f(0, 1, 0);
    });
    auto* twice = Make<Game::RepeatingEulerRotator>("Twice", [](Game::RepeatingEulerRotator* r) {
        r->eulerStep = Vector3f(0, 1, 0);
    });
    // Both OnEnable and Start set up the repeating call. Calling Start here as well checks that
    // the second set-up replaces the first, since otherwise this rotator would turn twice as far
    // as the other.
    twice->Start();  // the engine's Start after OnEnable
    Step(5);
    // The count is taken from the untouched rotator and not fixed in advance: five frames give at
    // least five calls, and what matters is that both rotators agree.
    const float steps = once->get_transform()->get_localEulerAngles().y;
    EXPECT_GE(steps, 5.0f);
    EXPECT_NEAR(twice->get_transform()->get_localEulerAngles().y, steps, 1e-3f) << "one repeating call, not two";
    once->set_enabled(false);
    Step(3);
    EXPECT_NEAR(once->get_transform()->get_localEulerAngles().y, steps, 1e-3f) << "disabled: no more steps";
}

// Two plain components share this test; the render queue part also covers an object without a
// renderer.
TEST_F(SceneEffectsTest, TheRenderQueueGoesOnTheChosenMaterialAndTheForwardMoverFlies)
{
    for (bool shared : {true, false})
    {
        // A new material for each pass, because the shared pass changes the asset itself and would
        // make the second pass start at 3100.
        VexraEngine::Material* material = NewMaterial("Queued");
        auto* setter = Make<Game::SceneMaterialBehaviour01>("Queue", [&](Game::SceneMaterialBehaviour01* s) {
            s->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
            s->useSharedMaterial = shared;
            s->renderQueue = 3100;
        });
        auto* renderer = setter->GetComponent<VexraEngine::Renderer>();
        // With the shared option the asset itself gets the queue. Without it the asset must keep
        // its own queue while the renderer ends up on a material of its own that holds 3100, which
        // is what the next check reads.
        EXPECT_EQ(material->get_renderQueue() == 3100, shared) << "shared " << shared;
        EXPECT_EQ(renderer->get_sharedMaterial()->get_renderQueue(), 3100) << "the renderer's own material";
    }
    {
        // The capture lives in its own block, so it counts only what activating this one component
        // logs.
        LogCapture log;
        Make<Game::SceneMaterialBehaviour01>("NoRenderer");
        EXPECT_EQ(log.CountOf("SceneMaterialBehaviour01: no renderer to set the render queue of"), 1u);
    }
    // Turned by 90 degrees the object's forward is world +x. Two frames at 1000 units a second
    // make 0.2 x 1000 = 200, so a mover that ignored the rotation would end up on z instead.
    auto* flier = Make<Game::ForwardMover>("Flier", [](Game::ForwardMover* f) {
        f->get_transform()->set_rotation(VexraEngine::Quaternion::Euler(0, 90, 0));
    });
    m_Updates.push_back([flier] { flier->Update(); });
    Step(2);
    EXPECT_LT(Distance(flier->get_transform()->get_position(), Vector3f(200, 0, 0)), 1e-2f) << "1000 units a second";
}
TEST_F(SceneEffectsTest, TheSelfDestroyGoesAtItsLifetime)
{
    // The time is compared after the frame has been added: 0.25 is first passed at 0.3 on frame 3,
    // and 0.3 is met on that same frame. A lifetime of 0 goes on the first update.
    const struct
    {
        float lifetime;
        int frames;  // the frame whose end destroys it
    } cases[] = {{0.0f, 1}, {0.25f, 3}, {0.3f, 3}};
    for (const auto& c : cases)
    {
        auto* timed = Make<Game::TimedSelfDestroy>("Timed", [&](Game::TimedSelfDestroy* t) { t->Lifetime = c.lifetime; });
        VexraEngine::GameObject* object = timed->get_gameObject();
        int gone = 0;
        for (int frame = 1; frame <= 5 && gone == 0; ++frame)
        {
            Step();
            timed->Update();
            // Destruction is only requested by Update and carried out by the delayed call manager,
            // so the order matters: step, update, run the delayed calls, then look. Checked before
            // this line, each case would seem to last a frame longer.
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);  // the delayed destruction
            // The object pointer does not become null when its object is destroyed, so the
            // engine's own alive test is used. If the object outlasts the five frames, `gone`
            // stays 0, which matches no case.
            if (!VexraEngine::Object::op_Implicit(object))
                gone = frame;
        }
        EXPECT_EQ(gone, c.frames) << "lifetime " << c.lifetime;
    }
}

// Restart hides the burst and arms it; Update keeps the root on the followed object and shows it
// on the first frame it sees the second clip playing. After that it stays disarmed until the next
// Restart.
TEST_F(SceneEffectsTest, TheBurstShowsOnceARestartOnTheFirstFrameItsSecondClipPlays)
{
    GameObject* host = MakeGameObject("Burster");
    auto* legacy = static_cast<Animation*>(AddComponent(*host, Animation::GetClassTypeStatic()));
    for (const char* name : {Game::EffectNames::kBurstFirstClip, Game::EffectNames::kBurstSecondClip})
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName(name);
        // The Animation component plays legacy clips, so the made clips have to be marked as such
        // before they are added.
        clip->SetLegacy(true);
        m_Made.push_back(clip->GetInstanceID());
        legacy->AddClip(*clip);
    }
    VexraEngine::Transform* root = MakeSceneChild(nullptr, "BurstRoot")->get_transform();
    auto* system = MakeSceneChild(root, "Sparks")->AddComponent<VexraEngine::ParticleSystem>();
    VexraEngine::Transform* follow = MakeSceneChild(nullptr, "Hand")->get_transform();
    follow->set_position(Vector3f(1, 2, 3));
    auto* burst = AddScript<Game::AnimationTriggeredBurst>(host);
    burst->BurstRoot = root;
    burst->Follow = follow;
    burst->Start();
    ASSERT_NE(burst->animation, nullptr);
    // Start sets the first clip's playback speed, so it must run after the clips have been added
    // to the component.
    EXPECT_NEAR(burst->animation->get_Item(cv::Str(Game::EffectNames::kBurstFirstClip))->get_speed(), 0.4f, 1e-6f);

    burst->Restart();
    EXPECT_FALSE(root->get_gameObject()->get_activeSelf()) << "hidden at the restart";
    burst->Update();
    EXPECT_FALSE(burst->shown) << "the first clip plays";
    EXPECT_EQ(root->get_position(), Vector3f(1, 2, 3)) << "the root follows while hidden";
    // Stopped by hand so that a playing system after the next Update can only have been started by
    // the burst.
    system->Stop();
    // Starts the second clip directly in place of waiting for the first to run out. The followed
    // object is moved as well, so the next Update has to show the root and place it at (4, 5, 6)
    // together.
    burst->animation->Play(cv::Str(Game::EffectNames::kBurstSecondClip));
    follow->set_position(Vector3f(4, 5, 6));
    burst->Update();
    EXPECT_TRUE(burst->shown);
    EXPECT_TRUE(root->get_gameObject()->get_activeSelf());
    EXPECT_EQ(root->get_position(), Vector3f(4, 5, 6));
    EXPECT_TRUE(system->get_isPlaying()) << "the children's systems play";
    // The second clip is still playing when the root is hidden again here. Only the `shown` flag
    // can keep Update from switching it back on, so this checks the flag and not the clip.
    root->get_gameObject()->SetActive(false);
    burst->Update();
    EXPECT_FALSE(root->get_gameObject()->get_activeSelf()) << "shown once a restart";

    // Without a burst root: one line, and nothing else happens.
    auto* bare = AddScript<Game::AnimationTriggeredBurst>(MakeGameObject("Bare"));
    LogCapture log;
    // Start, Restart and Update each meet the missing parts, yet only one line may be logged among
    // the three calls.
    bare->Start();
    bare->Restart();
    bare->Update();
    EXPECT_EQ(log.CountOf("AnimationTriggeredBurst: no animation, burst root or followed object"), 1u);
}

TEST_F(SceneEffectsTest, TheMaterialEffectsWriteTheirValuesAndLogMaterialsWithoutTheProperty)
{
    // The test looks the colour up by its number, while the material below is built with the
    // property's name.
    const int32_t colorId = Game::HashedNames::Get(Game::HashedNames::kColor);
    // The root height, on a child of a root standing at y = 2.
    VexraEngine::GameObject* top = MakeSceneChild(nullptr, "Root");
    top->get_transform()->set_position(Vector3f(0, 2, 0));
    VexraEngine::GameObject* child = MakeSceneChild(top->get_transform(), "Height");
    // The object is inactive while its parts are added, so that the renderer and its material are
    // there when the component wakes.
    child->SetActive(false);
    auto* renderer = child->AddComponent<VexraEngine::MeshRenderer>();
    renderer->set_sharedMaterial(MaterialWith("Height", Game::EffectNames::kRootHeightProperty, nullptr));
    auto* height = child->AddComponent<Game::RootHeightMaterialParameter>();
    child->SetActive(true);
    height->Update();
    // The value written is the root's height with its sign turned: the root stands at y = 2, so -2
    // is expected. It is read through the renderer's material and not from the asset.
    EXPECT_FLOAT_EQ(renderer->get_material()->GetFloat(cv::Str(Game::EffectNames::kRootHeightProperty)), -2.0f);

    // The colour fade changes the shared material: every renderer on it.
    VexraEngine::Material* shared = MaterialWith("Shared", nullptr, "_Color");
    shared->SetColor(colorId, ColorRGBAf(0, 0, 0, 1));
    auto* fade = Make<Game::ColorFadeToTarget>("Fade", [&](Game::ColorFadeToTarget* f) {
        f->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(shared);
        f->TargetColor = ColorRGBAf(1, 1, 1, 1);
    });
    // From black toward white the remaining share is multiplied by 0.7 a frame: red goes 0, 0.3,
    // 0.51. The colour is read from the shared asset, since that is what the fade writes to.
    fade->Start();
    m_Updates.push_back([fade] { fade->Update(); });
    Step(2);
    EXPECT_NEAR(shared->GetColor(colorId).r, 1.0f - 0.7f * 0.7f, 1e-5f) << "three tenths of the way a frame";

    // Materials without the property: one line each, however many frames.
    LogCapture log;
    VexraEngine::GameObject* plain = MakeSceneChild(nullptr, "Plain");
    // Three components are put on one plain object. The log capture starts before it is activated,
    // so lines from Awake, Start, Update and Play are counted together, and each component may add
    // only one.
    plain->SetActive(false);
    plain->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Plain"));
    auto* noHeight = plain->AddComponent<Game::RootHeightMaterialParameter>();
    auto* noColor = plain->AddComponent<Game::ColorFadeToTarget>();
    auto* noFade = plain->AddComponent<Game::MaterialValueFade>();
    plain->SetActive(true);
    noColor->Start();
    noFade->Start();
    for (int i = 0; i < 3; ++i)
    {
        noHeight->Update();
        noColor->Update();
    }
    noFade->Play();
    EXPECT_EQ(log.CountOf("RootHeightMaterialParameter: no material with the root height property"), 1u);
    EXPECT_EQ(log.CountOf("ColorFadeToTarget: no shared material with a colour"), 1u);
    EXPECT_EQ(log.CountOf("MaterialValueFade: no material with the fade property"), 1u);
}

TEST_F(SceneEffectsTest, TheValueFadeFadesInHoldsAndMovesToItsEnd)
{
    // The fade writes to the property with this number, so the material is made with a float of
    // the matching name. Were the two to differ, the fade would find no material.
    const int32_t fadeId = Game::HashedNames::Get(Game::HashedNames::kTintColor);
    const char* fadeName = Game::HashedNames::NameOf(Game::HashedNames::kTintColor);
    const struct
    {
        int32_t start, end, speed;
        float hold;
        bool fadeIn;
        // Traced for frames of 0.1 s. The first case starts at 3 and steps 10 x 0.1 = 1 inside
        // Play, so 2 is the first value seen. With a hold of 0.2 s two frames stay at 1, then 5 x
        // 0.1 = 0.5 comes off a frame. The fade-in adds 0.5 in Play and 0.5 on the next frame, and
        // only then goes down.
        std::vector<float> values;  // the value after Play, then after each frame
    } cases[] = {
        {3, 1, 10, 0.0f, false, {2, 1, 1, 1}},          // the start, and its first step at once; 1 a frame
        {3, 3, 2, 0.0f, false, {3, 3, 3}},              // equal: ends at once
        {1, 0, 5, 0.2f, false, {1, 1, 1, 0.5f, 0, 0}},  // held two frames
        {1, 0, 10, 0.0f, true, {0.5f, 1, 0, 0, 0}},     // fades in at 5 a second first
    };
    for (const auto& c : cases)
    {
        auto* fader = Make<Game::MaterialValueFade>("Fader", [&](Game::MaterialValueFade* f) {
            f->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(
                MaterialWith("Faded", fadeName, nullptr));
            f->StartValue = c.start;
            f->EndValue = c.end;
            f->EndSpeed = c.speed;
            f->HoldSeconds = c.hold;
            f->FadeInFirst = c.fadeIn;
        });
        fader->Start();
        ASSERT_NE(fader->material, nullptr);
        fader->Play();
        // The first reading is taken right after Play and before a frame has passed, so the loop
        // steps one time fewer than there are values in the case.
        std::vector<float> seen{fader->material->GetFloat(fadeId)};
        for (size_t i = 1; i < c.values.size(); ++i)
        {
            Step();
            seen.push_back(fader->material->GetFloat(fadeId));
        }
        // The expected values are whole numbers and halves, which floats hold exactly, so the
        // lists can be compared without a tolerance.
        EXPECT_EQ(seen, c.values) << "start " << c.start << " end " << c.end << " hold " << c.hold;
    }
}

// Only the first two children are asked to emit; a third one with an emitter stays silent, and a
// missing one is reported by its number.
TEST_F(SceneEffectsTest, TheChildBurstFiresTheFirstTwoChildrensEmittersAndLogsAMissingOne)
{
    GameObject* host = MakeGameObject("Bursts");
    std::vector<::ParticleEmitter*> emitters;
    for (int i = 0; i < 3; ++i)
    {
        GameObject* child = MakeGameObject(("Emitter" + std::to_string(i)).c_str(), &TransformOf(host));
        auto* emitter = static_cast<::ParticleEmitter*>(AddComponent(*child, FindTypeByName("PointParticleEmitter")));
        // Automatic emission is off, so the particles counted come from the one Emit call. Minimum
        // and maximum are equal, which turns the random count into exactly 4, and the long energy
        // keeps those particles alive until they are counted.
        emitter->emit = false;
        emitter->minEmission = emitter->maxEmission = 4.0f;
        emitter->minEnergy = emitter->maxEnergy = 30.0f;
        emitters.push_back(emitter);
    }
    auto* burst = AddScript<Game::ChildEmitterBurst>(host);
    burst->Emit();
    EXPECT_EQ(emitters[0]->GetParticles().size(), 4u);
    EXPECT_EQ(emitters[1]->GetParticles().size(), 4u);
    EXPECT_EQ(emitters[2]->GetParticles().size(), 0u) << "exactly two children";

    // This object has no children whatever, so a missing child has to be handled like a child
    // without an emitter: one line for each of the two numbers, and no failed access.
    auto* lone = AddScript<Game::ChildEmitterBurst>(MakeGameObject("Lone"));
    LogCapture log;
    lone->Emit();
    EXPECT_EQ(log.CountOf("ChildEmitterBurst: child 0 has no emitter"), 1u);
    EXPECT_EQ(log.CountOf("ChildEmitterBurst: child 1 has no emitter"), 1u);
}
// A sheet animator of either kind on a new object with a renderer on `material` (shared).
template <class Sheet>
Sheet* MakeSheet(SceneEffectsTest& test, VexraEngine::Material* material, int32_t columns, int32_t rows, int32_t fps,
                 bool loop)
{
    // The size and rate are set before activation, so they are in place when the sheet wakes. The
    // material is assigned as shared, and the tests then read the cell from that same material.
    return test.MakeWith<Sheet>("Sheet", [&](Sheet* sheet) {
        sheet->get_gameObject()->template AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
        sheet->Columns = columns;
        sheet->Rows = rows;
        sheet->FramesPerSecond = fps;
        sheet->Loop = loop;
    });
}

TEST_F(SceneEffectsTest, ASheetShowsEachFramesCellCountingRowsFromTheTop)
{
    const struct
    {
        int32_t columns, rows;
        // The frame is the time x 20 cut to a whole number. At 0.25 s that is frame 5: column 5
        // mod 4 = 1 and row 5 / 4 = 1 from the top, so the offset is (1 / 4, 1 - 2 / 4) = (0.25,
        // 0.5). At 0.79 s it is 15.8, cut to 15, the bottom right cell at (0.75, 0).
        float elapsed;  // at 20 frames a second
        Vector2f offset, scale;
    } cases[] = {
        {4, 4, 0.25f, Vector2f(0.25f, 0.5f), Vector2f(0.25f, 0.25f)},  // frame 5
        {4, 4, 0.0f, Vector2f(0.0f, 0.75f), Vector2f(0.25f, 0.25f)},
        {4, 4, 0.79f, Vector2f(0.75f, 0.0f), Vector2f(0.25f, 0.25f)},  // frame 15, the last
        {2, 1, 0.05f, Vector2f(0.5f, 0.0f), Vector2f(0.5f, 1.0f)},
        {0, 4, 0.1f, Vector2f(0.0f, 0.25f), Vector2f(1.0f, 0.25f)},    // no columns: one column
        {3, 0, 0.15f, Vector2f(0.0f, 0.0f), Vector2f(1.0f / 3.0f, 1.0f)},  // no rows: one row, frame 3 ends it
    };
    for (const auto& c : cases)
    {
        VexraEngine::Material* material = TexturedMaterial("Sheet", NewTexture(), nullptr);
        auto* sheet = MakeSheet<Game::SpriteSheetAnimator>(*this, material, c.columns, c.rows, 20, false);
        // A paused sheet adds no time in Update but still shows the cell for its elapsed time.
        // That lets the test set a time and see exactly that cell.
        sheet->Pause();
        sheet->elapsed = c.elapsed;
        sheet->Update();
        // The one case with three columns has a single row and so three frames, 0 to 2. Its 0.15 s
        // gives frame 3, which is past the end and hides the object, so there is no cell to check.
        const bool ends = c.columns == 3;
        EXPECT_EQ(sheet->get_gameObject()->get_activeSelf(), !ends) << c.columns << "x" << c.rows;
        if (ends)
            continue;
        EXPECT_LT(Distance2(MainOffset(material), c.offset), 1e-10f) << c.columns << "x" << c.rows << " at " << c.elapsed;
        const Vector4f scaleAndOffset = material->GetTextureScaleAndOffsetImpl(
            VexraEngine::Shader::PropertyToID(cv::Str(Game::DecorationNames::kMainTextureProperty)));
        EXPECT_LT(Distance2(Vector2f(scaleAndOffset.x, scaleAndOffset.y), c.scale), 1e-10f);
        // The same frame again leaves the material alone.
        material->SetTextureOffset(cv::Str(Game::DecorationNames::kMainTextureProperty), Vector2f(9, 9));
        sheet->Update();
        EXPECT_EQ(MainOffset(material), Vector2f(9, 9)) << "a paused sheet keeps its frame";
    }
}

// Three sheets run side by side on one material, so their offsets overwrite one another; the
// checks look only at the frame numbers, the active states and the collider.
TEST_F(SceneEffectsTest, SheetsEndOrLoopAndTheColliderIsOnDuringItsWindow)
{
    VexraEngine::Material* material = TexturedMaterial("Sheet", NewTexture(), nullptr);
    // 2 x 2 at 10 frames a second: a frame a step.
    auto* once = MakeSheet<Game::SpriteSheetColliderAnimator>(*this, material, 2, 2, 10, false);
    once->get_gameObject()->AddComponent<VexraEngine::BoxCollider>();
    // The collider sheet gets its start frame alone, before its update is registered, so that the
    // collider can be seen switched off before the first update.
    Step();  // the engine starts the behaviours
    ASSERT_NE(once->targetCollider, nullptr);
    EXPECT_FALSE(once->targetCollider->get_enabled()) << "off until its first frame";
    auto* looped = MakeSheet<Game::SpriteSheetAnimator>(*this, material, 2, 2, 10, true);
    auto* kept = MakeSheet<Game::SpriteSheetAnimator>(*this, material, 2, 2, 10, false);
    kept->DeactivateAtEnd = false;
    // The updates are guarded as the engine would do it: a sheet that has hidden its object gets
    // no Update until the object is shown again.
    m_Updates.push_back([once] {
        if (once->get_isActiveAndEnabled())
            once->Update();
    });
    for (Game::SpriteSheetAnimator* sheet : {looped, kept})
        m_Updates.push_back([sheet] {
            if (sheet->get_isActiveAndEnabled())
                sheet->Update();
        });
    // At a frame a step the sheet shows frames 1, 2 and 3 with the collider on. The fourth step
    // reaches frame 4 of a 4-frame sheet, which ends it and switches the collider off.
    const bool colliderOn[] = {true, true, true, false};
    for (int stepIndex = 0; stepIndex < 4; ++stepIndex)
    {
        Step();
        EXPECT_EQ(once->targetCollider->get_enabled(), colliderOn[stepIndex]) << "step " << stepIndex + 1;
    }
    EXPECT_FALSE(once->get_gameObject()->get_activeSelf()) << "hidden at the end of the sheet";
    EXPECT_EQ(once->lastFrame, -1);
    EXPECT_TRUE(kept->get_gameObject()->get_activeSelf()) << "kept at the end when asked";
    EXPECT_TRUE(looped->get_gameObject()->get_activeSelf());
    Step();
    // The fifth step comes to frame 5 of 4, and going round gives 5 mod 4 = 1.
    EXPECT_EQ(looped->currentFrame, 1) << "loops round the sheet";

    // Shown again: the collider sheet starts from frame 0 (its time reset at the end).
    once->get_gameObject()->SetActive(true);
    EXPECT_EQ(once->currentFrame, 0);
    Step();
    EXPECT_EQ(once->currentFrame, 1);
}

// The unscaled option lets a slowed game keep the sheet at full pace, 0.1 s a frame against 0.05 s
// at half speed. A time scale of 0 is a stop for both, which the third case checks.
TEST_F(SceneEffectsTest, AnUnscaledSheetRunsOnRealTimeAndStandsAtTimeScaleZero)
{
    const struct
    {
        float timeScale;
        bool unscaled;
        float elapsed;  // after one frame of 0.1 s of real time
    } cases[] = {
        {0.5f, true, 0.1f}, {0.5f, false, 0.05f}, {0.0f, true, 0.0f}, {0.0f, false, 0.0f},
    };
    VexraEngine::Material* material = TexturedMaterial("Sheet", NewTexture(), nullptr);
    for (const auto& c : cases)
    {
        m_Time.time->SetTimeScale(c.timeScale);
        auto* sheet = MakeSheet<Game::SpriteSheetAnimator>(*this, material, 4, 4, 20, false);
        sheet->UseUnscaledTime = c.unscaled;
        // The frame's times are those of the last step, so the step has to come before the single
        // Update whose added time is measured.
        Step();
        sheet->Update();
        EXPECT_NEAR(sheet->elapsed, c.elapsed, 1e-5f) << "scale " << c.timeScale << " unscaled " << c.unscaled;
    }
}

TEST_F(SceneEffectsTest, TheTextureScrollerWrapsStopsAtItsLimitOrLifetime)
{
    // A limit or lifetime of 0 means there is none. At speed 3 four frames make 1.2, which wraps
    // to 0.2, and -1.2 wraps to -0.2 with its sign kept. A limit of 2 at one unit a frame is met
    // on the second step, and the offset stays at 2 without wrapping. A lifetime of 0.25 s lets
    // the frames at 0.1 and 0.2 s write and no later one.
    const struct
    {
        const char* what;
        float speed, limit, lifetime;
        bool deactivate, vertical, both;
        int steps;
        Vector2f offset;
        bool active;
    } cases[] = {
        {"3 a second", 3, 0, 0, true, false, false, 2, Vector2f(0.6f, 0), true},
        {"wrapped", 3, 0, 0, true, false, false, 4, Vector2f(0.2f, 0), true},
        {"wrapped, keeping its sign", -3, 0, 0, true, true, false, 4, Vector2f(0, -0.2f), true},
        {"both axes", 1, 0, 0, true, false, true, 3, Vector2f(0.3f, 0.3f), true},
        {"limit reached", 10, 2, 0, true, false, false, 2, Vector2f(2, 0), false},
        {"limit kept", 10, 2, 0, false, false, false, 4, Vector2f(1, 0), true},
        {"lifetime kept", 1, 0, 0.25f, false, false, false, 5, Vector2f(0.2f, 0), true},
    };
    for (const auto& c : cases)
    {
        VexraEngine::Material* material = TexturedMaterial("Scrolled", NewTexture(), nullptr);
        auto* scroller = Make<Game::MainTextureScroller>("Scroller", [&](Game::MainTextureScroller* s) {
            s->get_gameObject()->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(material);
            // With the instance option off the scroller writes to the material made above, which
            // is the one the check reads.
            s->UseInstanceMaterial = false;
            s->Speed = c.speed;
            s->Limit = c.limit;
            s->Lifetime = c.lifetime;
            s->DeactivateAtEnd = c.deactivate;
            s->Vertical = c.vertical;
            s->BothAxes = c.both;
        });
        scroller->Start();
        for (int i = 0; i < c.steps; ++i)
        {
            Step();
            // The limit case switches its object off, and an inactive scroller gets no Update, as
            // in the engine.
            if (scroller->get_isActiveAndEnabled())
                scroller->Update();
        }
        EXPECT_LT(Distance2(MainOffset(material), c.offset), 1e-8f) << c.what;
        EXPECT_EQ(scroller->get_gameObject()->get_activeSelf(), c.active) << c.what;
    }
}
// Adds the pieces for a spawner and its entries. The spawned children carry the number of their
// entry as their name, and most checks find them by it.
class SequenceSpawnerTest : public SceneEffectsTest
{
protected:
    // Rotation and scale are the same for each entry and differ from the defaults, so a child that
    // was never given them is noticed. Only the values a test varies are parameters.
    static Game::UiRecord02* Entry(float delay, VexraEngine::GameObject* prefab, const Vector3f& position, int32_t order)
    {
        auto* entry = cv::New<Game::UiRecord02>();
        entry->delay = delay;
        entry->prefab = prefab;
        entry->position = position;
        entry->rotation = Vector3f(0, 45, 0);
        entry->scale = Vector3f(2, 2, 2);
        entry->sortingOrder = order;
        return entry;
    }
    // A spawner at (10, 0, 0) with the entries, started by the engine.
    Game::PrefabSequenceSpawner* MakeSpawner(std::initializer_list<Game::UiRecord02*> entries)
    {
        // The spawner stands away from the origin so that world and local positions differ: an
        // entry at (4, 5, 6) applied as a local position would put the child at (14, 5, 6).
        return Make<Game::PrefabSequenceSpawner>("Sequence", [&](Game::PrefabSequenceSpawner* s) {
            s->get_transform()->set_position(Vector3f(10, 0, 0));
            for (Game::UiRecord02* entry : entries)
                s->entries->Add(entry);
        });
    }
    // The renderer is there to receive an entry's sorting order. No particle system is added,
    // which the lookup of particles relies on to find nothing.
    VexraEngine::GameObject* MakePrefab()
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "Spark");
        prefab->AddComponent<VexraEngine::MeshRenderer>();
        return prefab;
    }
    // The names in sibling order, each followed by a space, so a result reads like "0 2 " with the
    // space at its end.
    static std::string ChildNames(VexraEngine::Transform* parent)
    {
        std::string names;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            names += Utf8Of(parent->GetChild(i)->get_name()) + " ";
        return names;
    }
};

TEST_F(SequenceSpawnerTest, EntriesSpawnAfterTheirDelaysNamedByIndexAndAnEmptyOneKeepsItsNumber)
{
    VexraEngine::GameObject* prefab = MakePrefab();
    LogCapture log;
    Game::PrefabSequenceSpawner* spawner = MakeSpawner({Entry(0.0f, prefab, Vector3f(1, 2, 3), 4),
                                                        Entry(0.1f, nullptr, Vector3f(0, 0, 0), 0),
                                                        Entry(1.0f, prefab, Vector3f(4, 5, 6), 7)});
    VexraEngine::Transform* own = spawner->get_transform();
    Step();  // the engine's Start schedules the spawns, then appends an empty entry
    ASSERT_EQ(spawner->entries->get_Count(), 4);
    EXPECT_EQ((*spawner->entries)[3]->prefab, nullptr);
    const struct
    {
        // The counts run on from one row to the next, and `stepped` carries over. By step 6 the
        // entry at 0.1 s has come due without making a child, and by step 13 the one at 1 s has
        // spawned.
        int steps;  // since the start
        const char* names;
    } seen[] = {{2, "0 "}, {6, "0 "}, {13, "0 2 "}};
    int stepped = 0;
    for (const auto& at : seen)
    {
        for (; stepped < at.steps; ++stepped)
            Step();
        EXPECT_EQ(ChildNames(own), at.names) << "after " << at.steps << " steps";
    }
    // The number goes up for the entry without a prefab as well: three entries were due and two
    // children exist. This keeps the later child's name in line with its place in the list.
    EXPECT_EQ(spawner->nextIndex, 3) << "the empty fourth entry was appended after scheduling";
    EXPECT_EQ(log.CountOf("PrefabSequenceSpawner: entry 1 names no prefab"), 1u);
    VexraEngine::Transform* last = own->Find(cv::Str("2"));
    ASSERT_NE(last, nullptr);
    EXPECT_LT(Distance(last->get_position(), Vector3f(4, 5, 6)), 1e-5f) << "the world position";
    EXPECT_LT(AngleBetween(last->get_localRotation(), VexraEngine::Quaternion::Euler(0, 45, 0)), 1e-2f);
    EXPECT_LT(Distance(last->get_localScale(), Vector3f(2, 2, 2)), 1e-5f);
    ASSERT_NE(spawner->GetRendererAt(2), nullptr);
    EXPECT_EQ(spawner->GetRendererAt(2)->get_sortingOrder(), 7);
    // The lookup goes by entry number and not by place among the children. The second child is the
    // one named 2, so asking for 1 has to find nothing instead of that child.
    EXPECT_EQ(spawner->GetRendererAt(1), nullptr) << "no child 1";
    EXPECT_EQ(spawner->GetParticlesAt(0), nullptr) << "no particle system on the prefab";
}

// RecordLayout works the other way from spawning: it reads the children as they now stand and
// writes their transforms into the entries their names point to.
TEST_F(SequenceSpawnerTest, RecordStoresTheLayoutByHandAndSkipsAChildThatNamesNoEntry)
{
    VexraEngine::GameObject* prefab = MakePrefab();
    Game::PrefabSequenceSpawner* spawner =
        MakeSpawner({Entry(0.0f, prefab, Vector3f(1, 0, 0), 0), Entry(0.0f, prefab, Vector3f(2, 0, 0), 0)});
    VexraEngine::Transform* own = spawner->get_transform();
    Step(2);
    ASSERT_EQ(ChildNames(own), "0 1 ");
    // Two ways to miss an entry: a name that is no number, and a number beyond the end of the
    // list. Both must be logged and passed over without disturbing the others.
    for (const char* name : {"Extra", "9"})
        MakeSceneChild(own, name);
    own->Find(cv::Str("1"))->set_position(Vector3f(7, 8, 9));
    own->Find(cv::Str("1"))->set_localScale(Vector3f(3, 3, 3));
    LogCapture log;
    spawner->RecordLayout();
    EXPECT_LT(Distance((*spawner->entries)[1]->position, Vector3f(7, 8, 9)), 1e-5f) << "the world position";
    EXPECT_LT(Distance((*spawner->entries)[1]->scale, Vector3f(3, 3, 3)), 1e-5f);
    // The untouched child 0 is recorded as well, and its 45 degrees come back from its transform
    // through Euler angles, hence the tolerance.
    EXPECT_NEAR((*spawner->entries)[0]->rotation.y, 45.0f, 1e-3f);
    EXPECT_EQ(log.CountOf("PrefabSequenceSpawner: the child Extra names no entry"), 1u);
    EXPECT_EQ(log.CountOf("PrefabSequenceSpawner: the child 9 names no entry"), 1u);
}

// The layout is stored with the spawner: a copy (made through its stored form, as a loaded scene
// or prefab is read) holds every entry with its values and its prefab, the one without a prefab
// too.
TEST_F(SequenceSpawnerTest, ACopyOfTheSpawnerHoldsItsRecordedLayout)
{
    VexraEngine::GameObject* prefab = MakePrefab();
    Game::PrefabSequenceSpawner* spawner =
        MakeSpawner({Entry(0.25f, prefab, Vector3f(1, 2, 3), 4), Entry(0.5f, nullptr, Vector3f(5, 6, 7), 8)});
    // Copied before a frame has passed, so the engine's Start has not run and no empty entry has
    // been appended: the copy is compared with just the two entries given.
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(spawner->get_gameObject()));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Game::PrefabSequenceSpawner>();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->entries, nullptr);
    ASSERT_EQ(copied->entries->get_Count(), spawner->entries->get_Count());
    for (int32_t i = 0; i < spawner->entries->get_Count(); ++i)
    {
        const Game::UiRecord02* from = (*spawner->entries)[i];
        const Game::UiRecord02* to = (*copied->entries)[i];
        ASSERT_NE(to, nullptr) << "entry " << i;
        // The records must be the copy's own, or editing one spawner's layout would change the
        // other's. The prefab is an object outside the copied one, so that reference has to stay
        // the same pointer.
        EXPECT_NE(to, from) << "entry " << i << " is a record of the copy's own";
        EXPECT_EQ(to->delay, from->delay) << "entry " << i;
        EXPECT_EQ(to->prefab, from->prefab) << "entry " << i;
        EXPECT_LT(Distance(to->position, from->position), 1e-6f) << "entry " << i;
        EXPECT_LT(Distance(to->rotation, from->rotation), 1e-6f) << "entry " << i;
        EXPECT_LT(Distance(to->scale, from->scale), 1e-6f) << "entry " << i;
        EXPECT_EQ(to->sortingOrder, from->sortingOrder) << "entry " << i;
    }
}
// A spawner's layout given in a scene source as a list of records: the bundle writer stores it
// and the loaded scene's spawner holds each record with its values, the reference to the scene's
// object resolved and the reference a record leaves out null, whatever the order of its fields.
class SpawnerSourceTest : public BindingsTest
{
protected:
    // The base set-up comes first, and the manager is released before the test queues its own
    // load.
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The test's load starts on a loading manager of its own: an operation an earlier test
        // queued (an unload of unused assets) would otherwise run first and take the bundle's
        // script assets.
        ReleasePreloadManager();
    }
    // The bundle is unloaded while the base fixture is still standing, and only if one was
    // written.
    void TearDown() override
    {
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        BindingsTest::TearDown();
    }
    SampleBundleFolder m_Bundle;
    // Set as soon as the bundle exists and before the scene is loaded, so a failing load still has
    // its bundle taken down.
    bool m_Loaded = false;
};

TEST_F(SpawnerSourceTest, TheLoadedSpawnerHoldsTheRecordsItsSourceGives)
{
    // Names no other test gives its objects: the lookups go by name.
    char folder[] = "/tmp/vexra-spawner-source-XXXXXX";
    // mkdtemp writes the made-up part of the name into its argument, so the template has to be a
    // writable array and not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string sources = folder;
    // The three records give their fields in different orders, and the second leaves out its
    // prefab. The tile they refer to is declared after the spawner, so the reference can only be
    // resolved once the later object is known. No record mentions a scale.
    const char* const scene =
        "WrittenSequence\n"
        "+ Game.PrefabSequenceSpawner entries=records:"
        "{delay=0.25;prefab=*\"WrittenTile\";position=vector:1,2,3;sortingOrder=4},"
        "{sortingOrder=-2;position=vector:4,5,6;delay=0.5},"
        "{delay=1.5;position=vector:0,0,0;sortingOrder=0;prefab=*\"WrittenTile\"}\n"
        "WrittenTile\n";
    // The scene name listed here has to match the name of the .scene file written below.
    const char* const settings = "assembly Game.dll\nscene level0\n";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the bundle is made from them.
    std::ofstream(sources + "/level0.scene") << scene;
    std::ofstream(sources + "/build-settings.txt") << settings;
    core::string error;
    const bool written = m_Bundle.Create(core::string(sources.c_str()), error);
    // The sources are removed before the result is asserted, so a failed write leaves no folder
    // behind.
    std::filesystem::remove_all(sources);
    ASSERT_TRUE(written) << error.c_str();
    m_Loaded = true;
    ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
    GameObject* sequence = scenetest::FindByName("WrittenSequence");
    GameObject* tile = scenetest::FindByName("WrittenTile");
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(tile, nullptr);
    auto* spawner = static_cast<VexraEngine::GameObject*>(Wrap(sequence))->GetComponent<Game::PrefabSequenceSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->entries, nullptr);
    // Three and not four: the empty entry that Start appends is not part of what the scene stores.
    ASSERT_EQ(spawner->entries->get_Count(), 3);
    auto* tileObject = static_cast<VexraEngine::GameObject*>(Wrap(tile));
    const struct
    {
        float delay;
        VexraEngine::GameObject* prefab;
        Vector3f position;
        int32_t order;
    } expected[] = {{0.25f, tileObject, Vector3f(1, 2, 3), 4},
                    {0.5f, nullptr, Vector3f(4, 5, 6), -2},
                    {1.5f, tileObject, Vector3f(0, 0, 0), 0}};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Game::UiRecord02* entry = (*spawner->entries)[i];
        ASSERT_NE(entry, nullptr) << "entry " << i;
        // 0.25, 0.5 and 1.5 are exact in binary, so a delay that went through the text and the
        // bundle can be compared for equality.
        EXPECT_EQ(entry->delay, expected[i].delay) << "entry " << i;
        EXPECT_EQ(entry->prefab, expected[i].prefab) << "entry " << i;
        EXPECT_LT(VexraEngine::Vector3::Distance(entry->position, expected[i].position), 1e-6f) << "entry " << i;
        EXPECT_EQ(entry->sortingOrder, expected[i].order) << "entry " << i;
        EXPECT_LT(VexraEngine::Vector3::Distance(entry->scale, Vector3f(1, 1, 1)), 1e-6f)
            << "entry " << i << ": a field no record names keeps its default";
    }
}
// Adds a particle system under the turbulence and the means to place and read its particles. The
// helpers act on m_System, which is the system made last; earlier ones can no longer be reached
// through them.
class TurbulenceTest : public SceneEffectsTest
{
protected:
    using Particle = VexraEngine::ParticleSystem::Particle;
    void SetUp() override
    {
        SceneEffectsTest::SetUp();
        // Whether the world is playing is global state, so the old value is kept here and put back
        // in TearDown for the tests that follow.
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        SceneEffectsTest::TearDown();
    }
    // A system holding `count` particles along a line (velocity (1, 0, 0)) under the turbulence.
    Game::ParticleNoiseTurbulence* MakeStirred(int32_t count, int32_t maxParticles,
                                               const std::function<void(Game::ParticleNoiseTurbulence*)>& configure = {})
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Stirred");
        object->SetActive(false);
        m_System = object->AddComponent<VexraEngine::ParticleSystem>();
        // The maximum has to be set before the first frame, because the turbulence sizes its
        // buffer by it when it starts and does not resize it afterwards.
        static_cast<::ParticleSystem*>(Native(m_System))->GetModules().initial.maxNumParticles = maxParticles;
        Place(count);
        auto* turbulence = object->AddComponent<Game::ParticleNoiseTurbulence>();
        if (configure)
            configure(turbulence);
        object->SetActive(true);
        // Start runs on this frame but no Update does, as none is registered: the counters still
        // stand at their start when the behaviour is returned.
        Step();  // the engine starts the behaviour
        return turbulence;
    }
    // The places avoid whole numbers, where Perlin noise has the same middle value everywhere and
    // the force would vanish. The ten seconds of life outlast the few frames the exact checks
    // take.
    void Place(int32_t count)
    {
        auto* particles = cv::Array<Particle>::New(count);
        for (int32_t i = 0; i < count; ++i)
        {
            Particle& p = (*particles)[i];
            p.m_Position = Vector3f(0.37f * static_cast<float>(i) + 0.11f, 1.3f - 0.21f * static_cast<float>(i), 0.5f);
            p.m_Velocity = Vector3f(1, 0, 0);
            p.m_Lifetime = p.m_StartLifetime = 10.0f;
        }
        m_System->SetParticles(particles, count);
    }
    // The array is larger than the maximum of 16 used here; only the first `count` elements hold
    // live particles, so the rest is cut off.
    std::vector<Particle> Live()
    {
        auto* out = cv::Array<Particle>::New(64);
        const int32_t count = m_System->GetParticles(out);
        return std::vector<Particle>(out->begin(), out->begin() + count);
    }
    // The force the field gives at p with offset o over t seconds (amplitude 5, no constant force).
    static Vector3f FieldForce(const Vector3f& p, const Vector3f& o, float t)
    {
        using VexraEngine::Mathf;
        // An independent form of the field to check the component against. Noise from 0 to 1 is
        // stretched to -1 to 1, then scaled by the amplitude and the time: a noise of 0.75 over
        // 0.1 s gives 0.1 x 5 x 0.5 = 0.25. Each axis samples the other two coordinates, so the
        // order of the arguments matters.
        return Vector3f(t * 5.0f * (2.0f * Mathf::PerlinNoise(p.z - o.z, p.y - o.y) - 1.0f),
                        t * 5.0f * (2.0f * Mathf::PerlinNoise(p.x - o.x, p.z - o.z) - 1.0f),
                        t * 5.0f * (2.0f * Mathf::PerlinNoise(p.y - o.y, p.x - o.x) - 1.0f));
    }

    VexraEngine::ParticleSystem* m_System = nullptr;
    bool m_WasPlaying = false;
};

// The work is split over two runs: five particles in two chunks make 5 / 2 = 2 each, so run 0
// stirs particles 0 and 1, run 1 stirs 2 and 3, and particle 4 is reached by neither.
TEST_F(TurbulenceTest, EachRunStirsOneHalfByItsForceModeAndTheOddParticleIsLeft)
{
    const struct
    {
        // The flags say what a mode does: shift the position by the force, add the force to the
        // velocity, or steer, which keeps a share of the velocity and adds a tenth of the force's
        // direction. Steering always goes with moving in the modes listed.
        int32_t mode;
        bool moves, steers;
        float keep;  // the velocity's share kept when steering
        bool adds;   // the force added to the velocity
    } cases[] = {
        {0, true, false, 1.0f, false},
        {1, false, false, 1.0f, true},
        {2, true, true, 0.5f, false},
        {3, true, true, 0.9f, false},
        {7, false, false, 1.0f, false},  // no such mode: nothing applied
    };
    for (const auto& c : cases)
    {
        Game::ParticleNoiseTurbulence* turbulence = MakeStirred(5, 16, [&](Game::ParticleNoiseTurbulence* t) {
            t->forceMode = c.mode;
        });
        const std::vector<Particle> before = Live();
        for (int run = 0; run < 2; ++run)
        {
            Step();
            turbulence->Update();
            // Read after Update, because Update moves the offset on by 0.05 a run first and then
            // samples the field with the new value. Using the old offset would give different
            // forces.
            const Vector3f offset = turbulence->noiseOffset;  // moved on before the force
            EXPECT_LT(Distance(offset, Vector3f(0.05f, 0.05f, 0.05f) * static_cast<float>(run + 1)), 1e-6f);
            const std::vector<Particle> after = Live();
            ASSERT_EQ(after.size(), 5u);
            for (int32_t i = 0; i < 5; ++i)
            {
                // For particle 4 the division gives 2, which no run equals; the second condition
                // states the left-over rule outright.
                const bool stirred = i / 2 == run && i < 4;
                // A particle is stirred on only one of two runs, so its force counts double to
                // make up for the run it sits out.
                const Vector3f force = FieldForce(before[i].m_Position, offset, 0.1f) * 2.0f;  // chunk factor 2
                const Vector3f p0 = before[i].m_Position, v0 = before[i].m_Velocity;
                Vector3f position = p0, velocity = v0;
                if (stirred && c.moves)
                    position = p0 + force;
                if (stirred && c.adds)
                    velocity = v0 + force;
                // In mode 2 a velocity of (1, 0, 0) becomes (0.5, 0, 0) plus a vector of length
                // 0.1; in mode 3 it keeps 0.9. The size of the force has no effect here, only its
                // direction.
                if (stirred && c.steers)
                    velocity = v0 * c.keep + VexraEngine::Vector3::Normalize(force) / 10.0f;
                if (run == 0 || i / 2 == run)
                {
                    EXPECT_LT(Distance(after[i].m_Position, position), 1e-5f) << "mode " << c.mode << " particle " << i;
                    EXPECT_LT(Distance(after[i].m_Velocity, velocity), 1e-5f) << "mode " << c.mode << " particle " << i;
                }
            }
            // Puts the particles back where they were, so the second run can be checked against
            // the same `before` values as the first.
            Place(5);
        }
        turbulence->get_gameObject()->SetActive(false);
    }
}

TEST_F(TurbulenceTest, TheRatesApplyAtTheirIntervalsCarryingTheSkippedTime)
{
    // No vertical sync: frames of 0.1 s pass every interval of 1/60 and 1/30 s.
    for (int32_t rate : {1, 2})
    {
        // Rates 1 and 2 stand for 60 and 30 runs a second. A frame of 0.1 s is longer than both
        // intervals, so the very first Update runs and moves on to chunk 1.
        Game::ParticleNoiseTurbulence* turbulence = MakeStirred(4, 16, [&](Game::ParticleNoiseTurbulence* t) {
            t->updateRate = rate;
        });
        EXPECT_EQ(turbulence->targetRate, rate == 1 ? 60 : 30);
        EXPECT_EQ(turbulence->chunkCount, 2);
        Step();
        turbulence->Update();
        EXPECT_EQ(turbulence->chunkIndex, 1) << "applied on the first frame past the interval";
        turbulence->get_gameObject()->SetActive(false);
    }
    // A run at 10 per second with frames of 0.1 s carries nothing; a rate change is picked up.
    Game::ParticleNoiseTurbulence* turbulence = MakeStirred(4, 16);
    // The unknown number is recorded as applied, so it is not handled anew each frame, while the
    // target rate stays at 0 and the chunks go on turning.
    turbulence->updateRate = 9;  // no such rate: the last target rate and chunks stay
    Step();
    turbulence->Update();
    EXPECT_EQ(turbulence->appliedRateMode, 9);
    EXPECT_EQ(turbulence->targetRate, 0);
    EXPECT_EQ(turbulence->chunkIndex, 1);
    turbulence->updateRate = 2;
    // Cleared so that finding 1/30 afterwards proves that the change of rate worked the interval
    // out again.
    turbulence->interval = 0.0f;
    Step();
    turbulence->Update();
    EXPECT_EQ(turbulence->targetRate, 30);
    EXPECT_NEAR(turbulence->interval, 1.0f / 30.0f, 1e-7f);
}

// The buffer is sized once at Start, so a system that is later allowed more particles must be
// stirred within the old length instead of running past it.
TEST_F(TurbulenceTest, AMaximumGrownAfterStartIsStirredWithinTheBufferSizedThere)
{
    Game::ParticleNoiseTurbulence* turbulence = MakeStirred(4, 4);
    ASSERT_EQ(turbulence->buffer->Length(), 4);
    static_cast<::ParticleSystem*>(Native(m_System))->GetModules().initial.maxNumParticles = 8;
    // Eight live particles against a buffer of four. The two updates below take the chunk index
    // from 0 to 1 and back to 0, so both chunks are run at the larger count.
    Place(8);
    Step();
    turbulence->Update();
    EXPECT_EQ(turbulence->buffer->Length(), 4) << "not resized after Start";
    EXPECT_LE(Live().size(), 8u);
    Step();
    turbulence->Update();  // and again: nothing written past the buffer
    EXPECT_EQ(turbulence->chunkIndex, 0);
}

TEST_F(TurbulenceTest, AWrappedOffsetSamplesTheSameFieldAndTenMinutesStayBounded)
{
    // No particles are needed, as the force is asked for directly. The zero speed keeps the offset
    // from drifting, so the one Update changes it only by bringing it back into range.
    Game::ParticleNoiseTurbulence* turbulence = MakeStirred(0, 16, [](Game::ParticleNoiseTurbulence* t) {
        t->updateRate = 1;
        t->noiseSpeed = Vector3f(0.0f, 0.0f, 0.0f);
    });
    // Far offsets step back by whole periods; positions within a period see the same forces.
    const Vector3f far(1000.25f, -1000.75f, 700.5f);
    turbulence->noiseOffset = far;
    Step();
    turbulence->Update();
    const Vector3f wrapped = turbulence->noiseOffset;
    EXPECT_LE(std::fabs(wrapped.x), 512.0f);
    EXPECT_LE(std::fabs(wrapped.y), 512.0f);
    EXPECT_LE(std::fabs(wrapped.z), 512.0f);
    float worst = 0.0f;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
        {
            const Vector3f at(7.37f * static_cast<float>(x), 7.21f * static_cast<float>(y) - 100.0f, 0.5f);
            // The component's force with the wrapped offset against the plain formula with the far
            // one. The largest difference over 32 x 32 places is kept; the limit leaves room for
            // the precision floats lose at coordinates around a thousand.
            worst = std::fmax(worst, Distance(turbulence->NoiseForce(at, 1.0f), FieldForce(at, far, 1.0f)));
        }
    EXPECT_LT(worst, 2e-3f) << "the same field";

    // Ten minutes at 60 frames a second (600 units at this speed): bounded, and the forces over a
    // grid of places at minute 10 spread as they did at minute 1 (mean and root mean square of
    // each axis).
    turbulence->noiseOffset = Vector3f(0, 0, 0);
    turbulence->noiseSpeed = Vector3f(1.0f, -1.0f, 0.5f);
    struct Spread
    {
        Vector3f mean, rms;
    };
    // Mean and root mean square of the force over 64 x 64 = 4096 places. z runs with x + y, so
    // that both arguments of the noise vary for each axis of the force.
    auto spread = [&] {
        Vector3f sum(0, 0, 0), squares(0, 0, 0);
        int n = 0;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y, ++n)
            {
                const Vector3f f = turbulence->NoiseForce(
                    Vector3f(0.37f * static_cast<float>(x), 0.41f * static_cast<float>(y), 0.29f * static_cast<float>(x + y)), 1.0f);
                sum = sum + f;
                squares = squares + Vector3f(f.x * f.x, f.y * f.y, f.z * f.z);
            }
        const float k = 1.0f / static_cast<float>(n);
        return Spread{sum * k, Vector3f(std::sqrt(squares.x * k), std::sqrt(squares.y * k), std::sqrt(squares.z * k))};
    };
    Spread minuteOne{};
    float largest = 0.0f;
    for (int frame = 1; frame <= 60 * 600; ++frame)
    {
        // The clock is moved by hand in steps of 1/60 s in place of the 0.1 s frames of Step, and
        // the time manager must take it over before Update reads the frame's length.
        TestTimeAndInputManagers::now += 1.0 / 60.0;
        m_Time.time->Update();
        turbulence->Update();
        largest = std::fmax(largest, std::fabs(turbulence->noiseOffset.x));
        // Frame 3600 is the end of the first minute and serves as the measure for the last one.
        if (frame == 60 * 60)
            minuteOne = spread();
    }
    EXPECT_LE(largest, 2.0f * Game::ParticleNoiseTurbulence::kOffsetWrap) << "the offset stays bounded";
    // Without this check the bound would prove nothing: an offset that never reached the wrapping
    // distance would also stay below twice that distance.
    EXPECT_GT(largest, Game::ParticleNoiseTurbulence::kOffsetWrap) << "it went past a period before wrapping";
    const Spread minuteTen = spread();
    for (int axis = 0; axis < 3; ++axis)
    {
        // Drifting over a different part of the field changes the single forces, so only their
        // statistics are compared. A field that had frozen or flattened out would show as a small
        // root mean square.
        EXPECT_LT(std::fabs(minuteTen.mean[axis] - minuteOne.mean[axis]), 0.25f) << "axis " << axis << "'s mean";
        EXPECT_GT(minuteTen.rms[axis], 0.5f) << "axis " << axis << " still stirred";
        EXPECT_NEAR(minuteTen.rms[axis] / minuteOne.rms[axis], 1.0f, 0.15f) << "axis " << axis << "'s spread";
    }
}
// Adds movers of several kinds and checks on positions. It inherits the playing world and the Live
// and Place helpers from the turbulence fixture.
class ParticleMotionTest : public TurbulenceTest
{
protected:
    // A system with particles at the points (none when empty) under a mover of kind M.
    template <class Mover>
    Mover* MakeMover(std::initializer_list<Vector3f> points, VexraEngine::Transform* target = nullptr)
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Moved");
        object->SetActive(false);
        m_System = object->AddComponent<VexraEngine::ParticleSystem>();
        static_cast<::ParticleSystem*>(Native(m_System))->GetModules().initial.maxNumParticles = 8;
        // The particles are in the system before the object is activated, so a mover that acts
        // from its start already finds them.
        auto* particles = cv::Array<Particle>::New(static_cast<int32_t>(points.size()));
        int32_t i = 0;
        for (const Vector3f& point : points)
        {
            (*particles)[i].m_Position = point;
            (*particles)[i].m_Lifetime = (*particles)[i].m_StartLifetime = 10.0f;
            ++i;
        }
        m_System->SetParticles(particles, i);
        auto* mover = object->AddComponent<Mover>();
        // The chain mover goes by the next particle and is given no target here. The compile-time
        // branch drops the assignment for it, which keeps one helper usable for both sorts.
        if constexpr (!std::is_same_v<Mover, Game::ParticleChainSlerp>)
            mover->target = target;
        object->SetActive(true);
        Step();  // the engine starts the behaviour
        return mover;
    }
    std::vector<Vector3f> Positions()
    {
        std::vector<Vector3f> out;
        for (const Particle& p : Live())
            out.push_back(p.m_Position);
        return out;
    }
    // The sizes are asserted first because the loop indexes both lists. A fatal failure leaves
    // only this helper, so the calling test goes on after it.
    void ExpectPositions(const std::vector<Vector3f>& expected, const char* what)
    {
        const std::vector<Vector3f> seen = Positions();
        ASSERT_EQ(seen.size(), expected.size()) << what;
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_LT(Distance(seen[i], expected[i]), 1e-4f) << what << " particle " << i;
    }
};

// The share of the way covered in an update is speed x 0.1. At speed 5 that is half, so (1, 0, 0)
// goes to (0.5, 0.5, 0). At speed 15 it is 1.5 and is not capped, so the particle passes the
// target and stands at y = 1.5. The arc movers keep a unit length, hence the 0.7071 in their
// results.
TEST_F(ParticleMotionTest, TheMoversPullTowardTheirTargetOrTheNextParticle)
{
    const float h = std::sqrt(0.5f);
    VexraEngine::Transform* target = MakeSceneChild(nullptr, "Target")->get_transform();
    target->set_position(Vector3f(0, 1, 0));
    const struct
    {
        const char* what;
        int kind;  // 0 lerp, 1 slerp, 2 chain
        float speed;
        // In the chain each particle goes by where the next one stood before the update: the
        // second moves toward (0, 0, 1) while the first still used (0, 1, 0). The last one has no
        // successor and stays, as does a particle on its own.
        std::vector<Vector3f> start, expected;  // frames of 0.1 s
    } cases[] = {
        {"lerp half way", 0, 5, {Vector3f(1, 0, 0), Vector3f(0, 3, 0)}, {Vector3f(0.5f, 0.5f, 0), Vector3f(0, 2, 0)}},
        {"lerp past the target", 0, 15, {Vector3f(0, 0, 0)}, {Vector3f(0, 1.5f, 0)}},
        {"lerp nothing live", 0, 5, {}, {}},
        {"slerp along the arc", 1, 5, {Vector3f(1, 0, 0)}, {Vector3f(h, h, 0)}},
        {"chain toward the next", 2, 5, {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
         {Vector3f(h, h, 0), Vector3f(0, h, h), Vector3f(0, 0, 1)}},
        {"chain of one", 2, 5, {Vector3f(2, 0, 0)}, {Vector3f(2, 0, 0)}},
    };
    for (const auto& c : cases)
    {
        std::function<void()> update;
        // The three movers are separate types, so the lambda takes each as it is and stores its
        // Update behind one common function.
        auto place = [&](auto* mover) {
            mover->speed = c.speed;
            update = [mover] { mover->Update(); };
        };
        std::vector<Vector3f> start = c.start;
        VexraEngine::GameObject* made = nullptr;
        switch (c.kind)
        {
        case 0:
        {
            // Made without particles on purpose: the frame that starts the mover has nothing to
            // move, and the single update below is the only one that acts.
            auto* m = MakeMover<Game::ParticleTargetLerp>({}, target);
            place(m);
            made = m->get_gameObject();
            break;
        }
        case 1:
        {
            auto* m = MakeMover<Game::ParticleTargetSlerp>({}, target);
            place(m);
            made = m->get_gameObject();
            break;
        }
        default:
        {
            auto* m = MakeMover<Game::ParticleChainSlerp>({});
            place(m);
            made = m->get_gameObject();
            break;
        }
        }
        auto* particles = cv::Array<Particle>::New(static_cast<int32_t>(start.size()));
        for (size_t i = 0; i < start.size(); ++i)
        {
            (*particles)[static_cast<int32_t>(i)].m_Position = start[i];
            (*particles)[static_cast<int32_t>(i)].m_Lifetime = (*particles)[static_cast<int32_t>(i)].m_StartLifetime = 10.0f;
        }
        m_System->SetParticles(particles, static_cast<int32_t>(start.size()));
        update();
        ExpectPositions(c.expected, c.what);
        // Keeps this mover out of the frames that the next case steps through.
        made->SetActive(false);
    }
}

// The speed is fixed in Begin as the distance from the object to the target x 3.3 a second, so the
// trip takes 1 / 3.3 = 0.3 s whatever its length.
TEST_F(ParticleMotionTest, HomingCoversTheDistanceInAboutAThirdOfASecondOnceHoweverOftenBegun)
{
    VexraEngine::Transform* target = MakeSceneChild(nullptr, "Target")->get_transform();
    target->set_position(Vector3f(3.3f, 0, 0));
    auto* homing = MakeMover<Game::ParticleTargetHoming>({Vector3f(0, 0, 0), Vector3f(3.3f, 0.05f, 0)}, target);
    m_System->Play();
    homing->Begin();
    homing->Begin();  // a second start replaces the first routine
    // The object stands at the origin, 3.3 away, which gives 10.89 units a second and 1.089 a
    // frame.
    EXPECT_NEAR(homing->speed, 3.3f * 3.3f, 1e-4f) << "the distance x 3.3";
    // The routine yields before its first write, so the particles are unmoved after one frame and
    // the count of steps runs one behind the frames.
    Step();
    ExpectPositions({Vector3f(0, 0, 0), Vector3f(3.3f, 0.05f, 0)}, "the first frame waits");
    Step();
    // One step of speed x 0.1 = 1.089 a frame, however often Begin ran; the near one lands.
    ExpectPositions({Vector3f(1.089f, 0, 0), Vector3f(3.3f, 0, 0)}, "one step");
    // Three steps make 3 x 1.089 = 3.267, still short of 3.3. The second particle was only 0.05
    // away, so it landed on its first step and must not overshoot on the later ones.
    Step(2);
    ExpectPositions({Vector3f(3.267f, 0, 0), Vector3f(3.3f, 0, 0)}, "three steps");
    m_System->Stop(true, 0);
    // Sets known positions after the stop. One more write is allowed for, so they are set again
    // after the next frame; what is found after two further frames must then be untouched.
    Place(2);
    Step();  // the step its last check allowed
    Place(2);
    Step(2);
    EXPECT_EQ(homing->routine, nullptr) << "ended at the first check after the system stopped";
    EXPECT_LT(Distance(Positions()[0], Vector3f(0.11f, 1.3f, 0.5f)), 1e-5f) << "no writes after that check";

    // A distance of zero gives a speed of zero. The case is checked because the speed comes from
    // the distance and nothing else would hold the particles in place.
    target->set_position(homing->get_transform()->get_position());
    m_System->Play();
    homing->Begin();
    EXPECT_EQ(homing->speed, 0.0f) << "a target at the object: the particles stay";
}

// Joins two small cases: colours handed out by group, and a mover that has no target.
TEST_F(ParticleMotionTest, TheColourSetterGivesEachGroupsSystemsItsGradientAndMoversWithoutTargetsLog)
{
    std::vector<VexraEngine::ParticleSystem*> systems;
    for (int i = 0; i < 3; ++i)
        systems.push_back(MakeSceneChild(nullptr, "Coloured")->AddComponent<VexraEngine::ParticleSystem>());
    // The colour a system's colour over lifetime gives half way.
    auto colourOf = [&](int i) {
        // Reads the native module directly, half way through a particle's life, which is where the
        // setter's effect is looked for.
        return static_cast<::ParticleSystem*>(Native(systems[static_cast<size_t>(i)]))
            ->GetModules()
            .color.gradient.GetOrCreateMaxGradient()
            .Evaluate(0.5f);
    };
    auto* setter = Make<Game::ParticleColorSetter>("Colours", [&](Game::ParticleColorSetter* s) {
        s->groups = cv::Array<Game::ParticleColorGroup*>::New(2);
        for (int32_t g = 0; g < 2; ++g)
        {
            auto* group = cv::New<Game::ParticleColorGroup>();
            // The second group has no systems, so an empty group has to be passed over. The third
            // system belongs to no group and must keep its colour.
            group->systems = cv::Array<VexraEngine::ParticleSystem*>::New(g == 0 ? 2 : 0);
            for (int32_t k = 0; k < group->systems->Length(); ++k)
                (*group->systems)[k] = systems[static_cast<size_t>(k)];
            group->gradient = VexraEngine::Gradient::Create();
            // Two keys of the same colour make the gradient constant, so the check does not depend
            // on the time at which it is evaluated.
            const ::Gradient::ColorKey red[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
            static_cast<::Gradient*>(group->gradient->m_Ptr)->SetColorKeys(red, 2);
            (*s->groups)[g] = group;
        }
    });
    setter->Start();
    EXPECT_EQ(colourOf(0), ColorRGBAf(1, 0, 0, 1)) << "the group's gradient";
    EXPECT_EQ(colourOf(1), ColorRGBAf(1, 0, 0, 1));
    EXPECT_NE(colourOf(2), ColorRGBAf(1, 0, 0, 1)) << "a system in no group keeps its colour";

    auto* lost = MakeMover<Game::ParticleTargetLerp>({Vector3f(1, 2, 3)});
    LogCapture log;
    // Two updates and one line: the lack of a target is reported once and not on each frame. The
    // message begins with the name of the object that MakeMover creates.
    lost->Update();
    lost->Update();
    EXPECT_EQ(log.CountOf("Moved: no particle system or target to move"), 1u);
    ExpectPositions({Vector3f(1, 2, 3)}, "nothing moved");
}

// The groups are stored with the setter: a copy (made through its stored form, as a loaded scene
// or prefab is read) holds each group of its own, with the same systems and gradient colours.
TEST_F(ParticleMotionTest, ACopyOfTheColourSetterHoldsItsGroups)
{
    VexraEngine::ParticleSystem* system = MakeSceneChild(nullptr, "Grouped")->AddComponent<VexraEngine::ParticleSystem>();
    auto* setter = Make<Game::ParticleColorSetter>("Colours", [&](Game::ParticleColorSetter* s) {
        s->groups = cv::Array<Game::ParticleColorGroup*>::New(1);
        auto* group = cv::New<Game::ParticleColorGroup>();
        group->systems = cv::Array<VexraEngine::ParticleSystem*>::New(1);
        (*group->systems)[0] = system;
        // The managed gradient wraps a native one, and the keys are set on that native object. The
        // copy has to carry over its contents and not merely a wrapper.
        group->gradient = VexraEngine::Gradient::Create();
        const ::Gradient::ColorKey green[] = {{ColorRGBAf(0, 1, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 1.0f}};
        static_cast<::Gradient*>(group->gradient->m_Ptr)->SetColorKeys(green, 2);
        (*s->groups)[0] = group;
    });
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(setter->get_gameObject()));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Game::ParticleColorSetter>();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->groups, nullptr);
    ASSERT_EQ(copied->groups->Length(), 1);
    const Game::ParticleColorGroup* group = (*copied->groups)[0];
    ASSERT_NE(group, nullptr);
    // The group is a record of the copy's own, while the system it lists lives outside the copied
    // object and so must still be the very same one.
    EXPECT_NE(group, (*setter->groups)[0]) << "a group of the copy's own";
    ASSERT_NE(group->systems, nullptr);
    ASSERT_EQ(group->systems->Length(), 1);
    EXPECT_EQ((*group->systems)[0], system);
    ASSERT_NE(group->gradient, nullptr);
    EXPECT_EQ(static_cast<::Gradient*>(group->gradient->m_Ptr)->Evaluate(0.5f), ColorRGBAf(0, 1, 0, 1));
}
// Adds the curve and the flow that reads it. Points can be given by hand, which makes the
// arithmetic of the flow testable apart from the sampling of a curve.
class CurveFlowTest : public ParticleMotionTest
{
protected:
    struct FieldPoint
    {
        Vector3f position, direction;
        float magnitude;
    };
    // A curve on an inactive object (it samples nothing) holding the given points and radius.
    Game::VelocityFieldCurve* MakeField(const std::vector<FieldPoint>& points, float radius)
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Field");
        // Left inactive for good: activation would have the component sample its own curve and
        // replace the points added below.
        object->SetActive(false);
        auto* field = object->AddComponent<Game::VelocityFieldCurve>();
        field->radius = radius;
        for (const FieldPoint& p : points)
        {
            Game::VelocityFieldPoint point;
            point.position = p.position;
            point.direction = p.direction;
            point.magnitude = p.magnitude;
            field->points->Add(point);
        }
        return field;
    }
    // A system holding particles at the points under a flow from `source`, its object scaled by
    // `scale`, set by `configure` and started (one frame).
    Game::ParticleCurveFlow* MakeFlow(std::initializer_list<Vector3f> points, Game::VelocityFieldCurve* source,
                                      const Vector3f& scale = Vector3f(1, 1, 1),
                                      const std::function<void(Game::ParticleCurveFlow*)>& configure = {})
    {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Carried");
        object->SetActive(false);
        // The scale is set before the start, as are the particles, so the flow never sees the
        // object at its default scale.
        object->get_transform()->set_localScale(scale);
        m_System = object->AddComponent<VexraEngine::ParticleSystem>();
        static_cast<::ParticleSystem*>(Native(m_System))->GetModules().initial.maxNumParticles = 8;
        SetPositions(points);
        auto* flow = object->AddComponent<Game::ParticleCurveFlow>();
        flow->source = source;
        // Runs once m_System exists but before the flow starts, so a test can look at the system
        // here as it was before Start changed it.
        if (configure)
            configure(flow);
        object->SetActive(true);
        Step();  // the engine starts the behaviour
        return flow;
    }
    void SetPositions(const std::vector<Vector3f>& points)
    {
        auto* particles = cv::Array<Particle>::New(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
        {
            Particle& p = (*particles)[static_cast<int32_t>(i)];
            p.m_Position = points[i];
            p.m_Lifetime = p.m_StartLifetime = 10.0f;
        }
        m_System->SetParticles(particles, static_cast<int32_t>(points.size()));
    }
    // Tells three outcomes apart: a field that does not exist, a field without the attribute, and
    // the attribute's text, which is empty if none is stored. The first match is returned.
    static std::string Attribute(const cv::Class* klass, const char* field, const cv::Class* attribute)
    {
        const cv::Field* f = cv::FindField(klass, field);
        if (f == nullptr)
            return "(no field)";
        for (uint32_t i = 0; i < f->attributeCount; ++i)
            if (f->attributes[i].attributeClass == attribute)
                return f->attributes[i].text != nullptr ? f->attributes[i].text : "";
        return "(none)";
    }
};

// A particle takes its direction from the nearest point within the radius: along speed x magnitude
// on that point's direction, plus toward speed in the direction of the point. The sum is
// multiplied by the object's scale axis by axis.
TEST_F(CurveFlowTest, EachParticleFollowsItsNearestPointInReachScaledByTheObject)
{
    // Two points: A along +x at twice the speed, B along +y; frames of 0.1 s.
    const std::vector<FieldPoint> points = {{Vector3f(0, 2, 0), Vector3f(1, 0, 0), 2.0f},
                                            {Vector3f(4, 2, 0), Vector3f(0, 1, 0), 1.0f}};
    const float r = std::sqrt(0.5f);
    const Vector3f far(7.5f, 2, 0);
    // Where no point is in reach the particle heads for the origin: 2 units a second for 0.1 s is
    // 0.2, taken off along its own direction.
    const Vector3f towardOrigin = far - far * (0.2f / VexraEngine::Vector3::Magnitude(far));
    const struct
    {
        const char* what;
        bool withSource;
        float radius, along, toward;
        Vector3f scale;
        // With the y scale at 2, the particle at (1, 3, 0) moves 0.2 - 0.1 x 0.7071 on x and twice
        // -0.1 x 0.7071 on y. At (7, 2, 0) the second point is exactly 3 away and still counts; at
        // (7.5, 2, 0) it is 3.5 away and does not.
        std::vector<Vector3f> start, expected;
    } cases[] = {
        {"along the nearest point", true, 5, 1, 0, Vector3f(1, 1, 1), {Vector3f(1, 2, 0)}, {Vector3f(1.2f, 2, 0)}},
        {"a point at exactly the radius captures", true, 3, 1, 0, Vector3f(1, 1, 1), {Vector3f(7, 2, 0)},
         {Vector3f(7, 2.1f, 0)}},
        {"of two at one distance the earlier wins", true, 5, 1, 0, Vector3f(1, 1, 1), {Vector3f(2, 2, 0)},
         {Vector3f(2.2f, 2, 0)}},
        {"toward the point", true, 5, 0, 1, Vector3f(1, 1, 1), {Vector3f(1, 3, 0)},
         {Vector3f(1 - 0.1f * r, 3 - 0.1f * r, 0)}},
        {"one axis scaled doubles that axis", true, 5, 1, 1, Vector3f(1, 2, 1), {Vector3f(1, 3, 0)},
         {Vector3f(1 + 0.1f * (2 - r), 3 - 0.2f * r, 0)}},
        {"out of reach and no toward speed stays", true, 3, 1, 0, Vector3f(1, 1, 1), {far}, {far}},
        {"out of reach goes toward the origin", true, 3, 1, 2, Vector3f(1, 1, 1), {far}, {towardOrigin}},
        {"without a source unchanged", false, 5, 1, 1, Vector3f(1, 1, 1), {Vector3f(1, 2, 0), Vector3f(4, 3, 0)},
         {Vector3f(1, 2, 0), Vector3f(4, 3, 0)}},
        {"nothing live", true, 5, 1, 1, Vector3f(1, 1, 1), {}, {}},
    };
    for (const auto& c : cases)
    {
        Game::VelocityFieldCurve* field = c.withSource ? MakeField(points, c.radius) : nullptr;
        // Started with an empty system, then filled, so that only the single Update below moves
        // the particles.
        Game::ParticleCurveFlow* flow = MakeFlow({}, field, c.scale, [&](Game::ParticleCurveFlow* f) {
            f->alongSpeed = c.along;
            f->towardSpeed = c.toward;
        });
        SetPositions(c.start);
        flow->Update();
        ExpectPositions(c.expected, c.what);
        flow->get_gameObject()->SetActive(false);
    }
}

TEST_F(CurveFlowTest, TheFlowCarriesParticlesAlongASampledCurveInWorldSpace)
{
    // A straight curve from (0, 0, 0) to (3, 0, 0) in three points of magnitude 1.
    std::vector<VexraEngine::GameObject*> ends;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        // The four places are evenly spaced on a line, which makes the curve run at an even pace
        // and puts its three samples one unit apart.
        ends.push_back(MakeSceneChild(nullptr, "CurvePoint"));
        ends.back()->get_transform()->set_position(Vector3f(x, 0, 0));
    }
    auto* field = Make<Game::VelocityFieldCurve>("Curve", [&](Game::VelocityFieldCurve* f) {
        f->start = ends[0];
        f->firstControl = ends[1];
        f->secondControl = ends[2];
        f->end = ends[3];
        f->vertexCount = 3;
        f->radius = 2.0f;
    });
    ASSERT_EQ(field->points->get_Count(), 3);
    // The space is read inside the set-up function because Start switches it. A curve given in
    // world positions would otherwise be compared with local particle positions.
    auto* flow = MakeFlow({Vector3f(0, 0.5f, 0)}, field, Vector3f(1, 1, 1), [&](Game::ParticleCurveFlow*) {
        EXPECT_EQ(m_System->get_main().get_simulationSpace(), 0) << "a local system to start with";
    });
    EXPECT_EQ(m_System->get_main().get_simulationSpace(), Game::ParticleCurveFlow::kWorldSpace) << "world space from Start";
    EXPECT_EQ(flow->radius, 2.0f) << "the source's radius read at Start";
    // The particle is 0.5 off the line. If the new radius of 0.1 were read, no point would be in
    // reach and the particle would stay at x = 0, so arriving at x = 1 already shows that it is
    // not.
    field->radius = 0.1f;
    m_Updates.push_back([flow] { flow->Update(); });
    Step(10);  // frames of 0.1 s
    ExpectPositions({Vector3f(1, 0.5f, 0)}, "a unit a second along the curve");
    EXPECT_EQ(flow->radius, 2.0f) << "a later radius is not seen";

    // A flow on an object without a system does nothing, every frame.
    auto* bare = Make<Game::ParticleCurveFlow>("NoSystem", [&](Game::ParticleCurveFlow* f) { f->source = field; });
    Step();
    bare->Update();
    EXPECT_EQ(bare->particleSystem, nullptr);
    // 5 is the flow's own default and not the 0.1 the source holds by now, so Start must have
    // given up before reading the source.
    EXPECT_EQ(bare->radius, 5.0f) << "nothing read without a system";
}

TEST_F(CurveFlowTest, TheCurveSamplesItsPointsFromTheStartAndItsFieldsCarryTheirTexts)
{
    const auto* header = VexraEngine::HeaderAttribute::StaticClass();
    const auto* tooltip = VexraEngine::TooltipAttribute::StaticClass();
    const cv::Class* flow = Game::ParticleCurveFlow::StaticClass();
    // A text of "(none)" in the table means that the field must not carry that attribute, so the
    // check also catches a heading that slipped onto the neighbouring field.
    const struct
    {
        const char* field;
        const cv::Class* attribute;
        const char* text;
    } texts[] = {
        {"source", header, "VelocitySource"},
        {"source", tooltip, "Use Bezier Curve to drive particle's position and velocity"},
        {"alongSpeed", header, "Particle Control"},
        {"alongSpeed", tooltip, "How fast the particle will move along the curve"},
        {"towardSpeed", header, "(none)"},
        {"towardSpeed", tooltip, "How fast the particle will move to the curve"},
        {"radius", tooltip, "(none)"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(Attribute(flow, t.field, t.attribute), t.text) << t.field;

    // An arch: (0, 0), (0, 1), (1, 1), (1, 0) sampled at 0.5 and 1 with magnitudes from a rising line.
    std::vector<VexraEngine::GameObject*> ends;
    // Half way along this curve lies ((0 + 0 + 3 + 1) / 8, (0 + 3 + 3 + 0) / 8) = (0.5, 0.75),
    // which is the `middle` used below.
    for (const Vector3f& at : {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)})
    {
        ends.push_back(MakeSceneChild(nullptr, "ArchPoint"));
        ends.back()->get_transform()->set_position(at);
    }
    auto* arch = Make<Game::VelocityFieldCurve>("Arch", [&](Game::VelocityFieldCurve* f) {
        f->start = ends[0];
        f->firstControl = ends[1];
        f->secondControl = ends[2];
        f->end = ends[3];
        f->vertexCount = 2;
        // The line rises from 0 to 4 over the curve, so the samples at 0.5 and 1 have the
        // magnitudes 2 and 4.
        f->magnitudeCurve = VexraEngine::AnimationCurve::Linear(0, 0, 1, 4);
    });
    ASSERT_EQ(arch->points->get_Count(), 2);
    const Vector3f middle(0.5f, 0.75f, 0);
    const struct
    {
        Vector3f position, direction;
        float magnitude;
    } expected[] = {
        {Vector3f(0, 0, 0), VexraEngine::Vector3::Normalize(middle), 2.0f},
        {middle, VexraEngine::Vector3::Normalize(Vector3f(1, 0, 0) - middle), 4.0f},
    };
    for (int32_t i = 0; i < 2; ++i)
    {
        const Game::VelocityFieldPoint& point = (*arch->points)[i];
        EXPECT_LT(Distance(point.position, expected[i].position), 1e-5f) << "point " << i << " stands at the sample before it";
        EXPECT_LT(Distance(point.direction, expected[i].direction), 1e-5f) << "point " << i;
        EXPECT_NEAR(point.magnitude, expected[i].magnitude, 1e-5f) << "point " << i;
    }

    LogCapture log;
    ends[2]->get_transform()->set_position(Vector3f(5, 5, 5));
    // The curve had two points from its first sampling. Rebuild has to clear them when it finds
    // the end gone, or a flow would go on following the old curve.
    VexraEngine::Object::DestroyImmediate(ends[3]);
    arch->Rebuild();
    EXPECT_EQ(arch->points->get_Count(), 0) << "a curve without its end samples nothing";
    EXPECT_EQ(log.CountOf("Arch: the curve lacks one of its four objects"), 1u);
}
// Sets up a sheet animator together with the material it writes to. m_Material is replaced on each
// call, so Offset speaks of the animator made last.
class TextureSheetTest : public SceneEffectsTest
{
protected:
    // An animator (with a material holder unless `held` is false) set by `configure`, started.
    Game::TextureSheetAnimator* MakeSheetAnimator(bool held,
                                                  const std::function<void(Game::TextureSheetAnimator*)>& configure = {})
    {
        m_Material = TexturedMaterial("Sheet", NewTexture(), nullptr);
        // The blending properties are given zeros, so that what the animator writes can be told
        // from what was there before.
        m_Material->SetColor(cv::Str(Game::TextureSheetAnimator::kNextTileProperty), ColorRGBAf(0, 0, 0, 0));
        m_Material->SetFloat(cv::Str(Game::TextureSheetAnimator::kBlendProperty), 0.0f);
        auto* animator = Make<Game::TextureSheetAnimator>("TileSheet", [&](Game::TextureSheetAnimator* a) {
            // The animator gets its material through the settings component on the same object.
            // Leaving it out tests that the stepping does not depend on it.
            if (held)
                a->get_gameObject()->AddComponent<Game::EffectMaterialSettings>()->material = m_Material;
            if (configure)
                configure(a);
        });
        Step();  // the engine starts it: the first tile at once
        return animator;
    }
    Vector2f Offset() const { return MainOffset(m_Material); }

    VexraEngine::Material* m_Material = nullptr;
};

// The cycle of 16 tiles begins at index 4 and goes round to 3. Here a tile's offset is its column
// / 4 and 1 - row / 4, so index 4 gives (0, 0.75) and index 3 gives (0.75, 1).
TEST_F(TextureSheetTest, ACycleStartsOnTheSecondRowAndEndsOnTheFirstRowsLastTile)
{
    for (bool looping : {false, true})
    {
        Game::TextureSheetAnimator* sheet =
            MakeSheetAnimator(true, [&](Game::TextureSheetAnimator* a) { a->loop = looping; });
        EXPECT_EQ(sheet->frameCount, 16);
        EXPECT_NEAR(sheet->cycleDuration, 16.0f / 30.0f, 1e-6f);
        EXPECT_EQ(sheet->frameIndex, 4);
        EXPECT_LT(Distance2(Offset(), Vector2f(0.0f, 0.75f)), 1e-10f) << "the first tile";
        const Vector4f scaleAndOffset = m_Material->GetTextureScaleAndOffsetImpl(
            VexraEngine::Shader::PropertyToID(cv::Str(Game::TextureSheetAnimator::kDefaultTextureProperty)));
        EXPECT_EQ(Vector2f(scaleAndOffset.x, scaleAndOffset.y), Vector2f(0.25f, 0.25f));
        // Fifteen more tiles from index 4 make 19, and 19 mod 16 = 3. The waits are shorter than a
        // frame, yet no more than one tile passes a frame.
        Step(15);  // a tile a frame: waits of 1/30 s on frames of 0.1 s
        EXPECT_EQ(sheet->frameIndex, 3) << "the sixteenth tile";
        EXPECT_LT(Distance2(Offset(), Vector2f(0.75f, 1.0f)), 1e-10f);
        Step(2);
        // Two frames later the looping sheet has gone 3, 4, 5, while the other one holds its last
        // tile and has ended its playback.
        EXPECT_EQ(sheet->frameIndex, looping ? 5 : 3) << (looping ? "a new cycle" : "held after one cycle");
        EXPECT_EQ(sheet->playbackBegun, looping);
        sheet->get_gameObject()->SetActive(false);
        if (looping)
            continue;
        // No step follows: enabling alone must begin the cycle again and show the first tile at
        // once.
        sheet->get_gameObject()->SetActive(true);
        EXPECT_EQ(sheet->frameIndex, 4) << "enabled again: the cycle plays again";
        EXPECT_LT(Distance2(Offset(), Vector2f(0.0f, 0.75f)), 1e-10f);
        sheet->get_gameObject()->SetActive(false);
    }
    // Without a material holder the indexes step all the same.
    Game::TextureSheetAnimator* bare = MakeSheetAnimator(false);
    Step(3);
    // One tile from the start and three from the steps: 4 + 3 = 7.
    EXPECT_EQ(bare->frameIndex, 7);
    EXPECT_EQ(Offset(), Vector2f(0, 0)) << "nothing written";
}

// The index stands at 3 while a start is pending, the tile before the first one of a cycle, so 3
// means that no tile has been shown yet.
TEST_F(TextureSheetTest, TheStartDelayWaitsAndDisablingCancelsIt)
{
    // A start five seconds on: nothing steps meanwhile, and disabling cancels it for good.
    Game::TextureSheetAnimator* cancelled =
        MakeSheetAnimator(true, [](Game::TextureSheetAnimator* a) { a->startDelay = 5.0f; });
    Step(2);
    EXPECT_EQ(cancelled->frameIndex, 3) << "waiting: the reset's index";
    EXPECT_TRUE(cancelled->playbackBegun);
    cancelled->set_enabled(false);
    // Six seconds, which is past the five of the delay. A start that had only been hidden and not
    // cancelled would have fired by now.
    Step(60);
    EXPECT_EQ(cancelled->frameIndex, 3) << "the delayed start was cancelled";
    EXPECT_FALSE(cancelled->playbackBegun);

    const struct
    {
        // The very short delay gets no steps of its own, as the frame taken while the animator is
        // made must already be enough for it.
        float delay;
        int steps;
        bool stepped;
    } cases[] = {{0.0001f, 0, true}, {0.5f, 30, true}};
    for (const auto& c : cases)
    {
        Game::TextureSheetAnimator* sheet =
            MakeSheetAnimator(true, [&](Game::TextureSheetAnimator* a) { a->startDelay = c.delay; });
        Step(c.steps);
        EXPECT_EQ(sheet->frameIndex != 3, c.stepped) << "delay " << c.delay << " after " << c.steps;
        sheet->get_gameObject()->SetActive(false);
    }
}

// The first part checks what is handed to the shader for blending, the second how the rate curve
// changes the waits between tiles.
TEST_F(TextureSheetTest, BlendingHandsTheShaderTheNextTileAndARisingCurveShortensTheWaits)
{
    Game::TextureSheetAnimator* sheet = MakeSheetAnimator(true, [](Game::TextureSheetAnimator* a) {
        a->frameBlending = true;
        a->tilesX = 2;
        a->tilesY = 2;
    });
    // The tile's four values travel to the shader in a colour property, which is why they are
    // compared as a colour.
    sheet->Update();  // right after the start's first tile: one tile into the cycle
    const ColorRGBAf next = m_Material->GetColor(cv::Str(Game::TextureSheetAnimator::kNextTileProperty));
    const Vector4f tile = sheet->TileOf(sheet->frameIndex + 1);
    EXPECT_EQ(next, ColorRGBAf(tile.x, tile.y, tile.z, tile.w)) << "the tile after the shown one";
    // With 2 x 2 tiles the fourth one closes the cycle. There is no next tile to blend into at
    // that moment, so the shown one is handed over twice.
    Step(3);  // the cycle's fourth tile: framesThisCycle back at 0
    ASSERT_EQ(sheet->framesThisCycle, 0);
    sheet->Update();
    const ColorRGBAf same = m_Material->GetColor(cv::Str(Game::TextureSheetAnimator::kNextTileProperty));
    const Vector4f shown = sheet->TileOf(sheet->frameIndex);
    EXPECT_EQ(same, ColorRGBAf(shown.x, shown.y, shown.z, shown.w)) << "at a cycle's end: the shown tile";
    const float blend = m_Material->GetFloat(cv::Str(Game::TextureSheetAnimator::kBlendProperty));
    // A rate of 30 with a frame of 0.1 s gives 3, well over the limit, so 1 is expected here.
    EXPECT_NEAR(blend, 0.1f * 30.0f > 1.0f ? 1.0f : 0.1f * 30.0f, 1e-5f) << "rate x frame time x rate, clamped";
    sheet->get_gameObject()->SetActive(false);

    // At 2 tiles a second (waits of half a second, five frames): a curve rising from 1 to 2 over
    // the cycle (8 s) shortens the waits, so more tiles pass in four seconds than on the flat curve.
    int32_t stepped[2] = {0, 0};
    // A cycle of 16 tiles at 2 a second lasts 8 s. Forty frames are half of it, so the flat curve
    // passes at most 8 tiles, while the rising one goes from 1 to 1.5 times the rate and averages
    // about 1.25, or some 10 tiles. Neither finishes its cycle, so the tile count can be
    // subtracted directly.
    for (int rising = 0; rising < 2; ++rising)
    {
        Game::TextureSheetAnimator* timed = MakeSheetAnimator(true, [&](Game::TextureSheetAnimator* a) {
            a->framesPerSecond = 2.0f;
            if (rising == 1)
                a->rateCurve = VexraEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
        });
        const int32_t before = timed->framesThisCycle;
        Step(40);
        stepped[rising] = timed->framesThisCycle - before;
        timed->get_gameObject()->SetActive(false);
    }
    EXPECT_LE(stepped[0], 8) << "five frames a tile";
    EXPECT_GE(stepped[1], stepped[0] + 2) << "flat " << stepped[0] << ", rising " << stepped[1];
}
// Checks the camera's two dependants: the global shader value and the probe that mirrors the
// camera's position.
TEST_F(SceneEffectsTest, TheFieldOfViewReachesEveryShaderAndTheProbeFollowsTheCameraMirrored)
{
    VexraEngine::Camera* camera = MakeMainCamera(Vector3f(0, 0, 0));
    camera->get_transform()->set_position(Vector3f(3, 5, -2));
    camera->set_fieldOfView(60.0f);
    auto* global = camera->get_gameObject()->AddComponent<Game::CameraFieldOfViewGlobal>();
    global->Start();
    global->Update();
    // The keyword can be checked in each run, while the value needs the global property sheet,
    // which may be absent; hence the condition on it below.
    EXPECT_TRUE(ShaderScripting::IsKeywordEnabled(Game::CameraFieldOfViewGlobal::kKeyword));
    if (const ShaderPropertySheet* globals = GetGlobalShaderProperties())  // none in this program
    {
        const int32_t id =
            VexraEngine::Shader::PropertyToID(cv::Str(Game::CameraFieldOfViewGlobal::kFieldOfViewProperty));
        EXPECT_FLOAT_EQ(globals->GetFloat(globals->FindPropertyIndex(id, kShaderPropertyFloat)), 60.0f);
    }

    auto* follower = Make<Game::ReflectionProbeFollower>("Probe", [](Game::ReflectionProbeFollower* f) {
        f->get_gameObject()->AddComponent<VexraEngine::ReflectionProbe>();
    });
    follower->Start();
    follower->Update();
    // Mirrored in the plane y = 0: x and z are kept and 5 becomes -5.
    EXPECT_EQ(follower->get_transform()->get_position(), Vector3f(3, -5, -2));

    // Start and two updates on an object without a camera may add up to only one line.
    auto* lost = AddScript<Game::CameraFieldOfViewGlobal>(MakeGameObject("NoCamera"));
    LogCapture log;
    lost->Start();
    lost->Update();
    lost->Update();
    EXPECT_EQ(log.CountOf("CameraFieldOfViewGlobal: no camera on the object"), 1u);
}

// The intensity is the curve's value x the scale, with the time counted from when the animator was
// enabled.
TEST_F(SceneEffectsTest, TheLightFollowsItsCurveOnceOrLoopingFromEachEnable)
{
    const struct
    {
        bool loop;
        float at05;  // the intensity half a second in (scale 2)
        bool full;   // still at the curve's end a second and a half in
    } cases[] = {{false, 1.0f, true}, {true, 1.0f, false}};
    for (const auto& c : cases)
    {
        auto* animator = Make<Game::LightCurveAnimator>("Lamp", [&](Game::LightCurveAnimator* a) {
            a->get_gameObject()->AddComponent<VexraEngine::Light>();
            // With a scale of 2 the curve's middle value of 0.5 gives 1. Fifteen frames in, the
            // single run has stayed at 2 while the looping one is half way through its second
            // round, near 1.
            a->intensityScale = 2.0f;
            a->loop = c.loop;
        });
        animator->Start();
        EXPECT_FLOAT_EQ(animator->light->get_intensity(), 0.0f) << "the curve's start";
        m_Updates.push_back([animator] { animator->Update(); });
        Step(5);
        EXPECT_NEAR(animator->light->get_intensity(), c.at05, 1e-3f) << "ease in and out: half way at half time";
        Step(10);
        EXPECT_EQ(animator->light->get_intensity() > 1.99f, c.full) << "loop " << c.loop;
        EXPECT_EQ(animator->running, c.loop);
        // The next case registers an animator of its own; without this the switched-off one would
        // still be updated through its lambda.
        m_Updates.clear();
        animator->get_gameObject()->SetActive(false);
    }
}

// The label counts frames over a window of a second. Before the first window is complete there is
// nothing to show but the 1 of the first frame.
TEST_F(SceneEffectsTest, TheFrameRateLabelShowsOneFirstThenTheFramesOfEachSecond)
{
    auto* label = Make<Game::FrameRateLabel>("Rate");
    label->Start();
    label->Update();
    EXPECT_EQ(Utf8Of(label->LabelText()), std::string(Game::FrameRateLabel::kPrefix) + "1") << "the first frame";
    // Ninety frames are a second and a half, enough to close one window but not a second one.
    for (int frame = 0; frame < 90; ++frame)
    {
        TestTimeAndInputManagers::now += 1.0 / 60.0;
        m_Time.time->Update();
        label->Update();
    }
    // The window closes on the frame its second runs out (the 60th or, by rounding, the 61st).
    EXPECT_NEAR(label->shownRate, 60.0f, 1.0f) << Utf8Of(label->LabelText());
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // text begins with the prefix.
    EXPECT_EQ(Utf8Of(label->LabelText()).rfind(Game::FrameRateLabel::kPrefix, 0), 0u);
}
// The follow spotlight's edge cases on frames of 0.1 s: the fade-in of a spot highlight steps by 3
// and ends at 16; a fade-out started during it fades from the full intensity; point mode on a
// highlight gives 5 and the highlight's end 1 and cyan; a blend to the base after that end goes
// to cyan, moving half of what is left each frame and reaching it after half a second.
TEST_F(SceneEffectsTest, TheSpotlightsFadesModesAndBlendsFollowItsTables)
{
    auto* spot = Make<Game::LightFlicker>("Spot", [](Game::LightFlicker* l) {
        l->get_gameObject()->AddComponent<VexraEngine::Light>()->set_type(Game::LightFlicker::kSpotType);
    });
    // The base colour is taken from the light at the start, so this frame has to pass before
    // SetBaseColor or a blend is used.
    Step();  // the engine starts it: the base colour is the light's
    VexraEngine::Light* light = spot->GetLight();
    ASSERT_NE(light, nullptr);
    spot->HighlightOn();
    EXPECT_EQ(light->get_intensity(), 16.0f);
    // Gives the present intensity followed by one value a frame. Rounding to hundredths takes out
    // the small errors of repeated float steps, so whole lists can be compared.
    const auto levels = [&](int frames) {
        std::vector<float> seen{std::round(light->get_intensity() * 100.0f) / 100.0f};
        for (int i = 0; i < frames; ++i)
        {
            Step();
            seen.push_back(std::round(light->get_intensity() * 100.0f) / 100.0f);
        }
        return seen;
    };
    spot->FadeIn();
    // The first 3 is set inside FadeIn. The steps run past the goal to 18 before the routine ends
    // and sets exactly 16.
    EXPECT_EQ(levels(6), (std::vector<float>{3, 6, 9, 12, 15, 18, 16}));
    spot->FadeIn();
    Step(2);
    // The light stands at 9 when the fade-out begins. The expected 13 = 16 - 3 shows that it
    // counts from the full intensity, and that the running fade-in was stopped, as it would
    // otherwise add its own steps.
    spot->FadeOut();
    // The light keeps no intensity below 0.
    EXPECT_EQ(levels(6), (std::vector<float>{13, 10, 7, 4, 1, 0, 0})) << "from 16, not from the fade-in's 9";

    const struct
    {
        const char* name;
        std::function<void()> act;
        float intensity;
        bool cyan;
    } modes[] = {
        {"point mode on a highlight", [&] { spot->SetPointMode(true); }, 5.0f, false},
        {"the highlight's end", [&] { spot->HighlightOff(); }, 1.0f, true},
        {"spot mode without highlight", [&] { spot->SetPointMode(false); }, 8.0f, true},
    };
    // An orange base colour differs from cyan, so the rows can tell which of the two the light was
    // given.
    spot->SetBaseColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    // The rows build on one another: point mode is entered while highlighted, the highlight then
    // ends in point mode, and spot mode comes back without it. Changing their order would change
    // the expected values.
    for (const auto& m : modes)
    {
        m.act();
        EXPECT_EQ(light->get_intensity(), m.intensity) << m.name;
        EXPECT_EQ(light->get_color() == ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f), m.cyan) << m.name;
    }
    // Leaving point mode has to bring back the spot height of 13 as well as the intensity.
    EXPECT_EQ(spot->offset, Vector3f(0.0f, 13.0f, 0.0f));

    light->set_color(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    spot->BlendToBase();  // not highlighted: toward cyan, not the base colour
    EXPECT_NEAR(light->get_color().g, 0.5f, 1e-5f) << "the first step runs at once";
    Step(4);
    // Red halves with each step: 0.5 inside the call, then 0.25, 0.125, 0.0625 and 0.03125 over
    // four frames, which is 1/32. The following frame sets the goal itself, so the colour ends
    // exactly on cyan and not merely close to it.
    EXPECT_NEAR(light->get_color().r, 1.0f / 32.0f, 1e-5f);
    Step();
    EXPECT_EQ(light->get_color(), ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f)) << "the goal after half a second";
}

TEST_F(SceneEffectsTest, TheSpotlightHangsAboveItsTargetAndStaysWithoutOne)
{
    VexraEngine::GameObject* unit = MakeSceneChild(nullptr, "Unit");
    unit->get_transform()->set_position(Vector3f(2.0f, 0.0f, 3.0f));
    // Made without a light, so following the target and switching modes must both work when there
    // is nothing to shine.
    auto* spot = Make<Game::LightFlicker>("Spot");
    m_Updates.push_back([spot] { spot->Update(); });
    Step();
    EXPECT_EQ(spot->get_transform()->get_position(), Vector3f(0.0f, 0.0f, 0.0f)) << "no target: it stays";
    spot->SetTarget(unit->get_transform());
    Step();
    // The target's position plus the spot offset of 13 upward.
    EXPECT_EQ(spot->get_transform()->get_position(), Vector3f(2.0f, 13.0f, 3.0f));
    spot->SetPointMode(true);  // no light: only the offset changes
    unit->get_transform()->set_position(Vector3f(-1.0f, 0.0f, 0.0f));
    Step();
    // Point mode lowers the height to 1, so a target at (-1, 0, 0) puts the spotlight at (-1, 1,
    // 0).
    EXPECT_EQ(spot->get_transform()->get_position(), Vector3f(-1.0f, 1.0f, 0.0f));
    EXPECT_EQ(spot->GetLight(), nullptr);
}
}  // namespace SceneEffectsTests
