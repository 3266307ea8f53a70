// The showcase assembly's components and the effect viewers, on the stepped clock (frames of
// 0.1 s): the light flicker's fade, pulse and routines frame by frame; the UV scroller's sheet
// cells, held last cell, scroll wrap and re-arming; the mover's random spins and moves; the
// showcase strip's stepping, alternates and zoom and the orbit camera's strip and clamp; the
// preview cycler's ends; the effect browser's colour conversion, 360-degree round trip, hue shift
// of every exposed colour, stepping, density scale and day/night switch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/TexturedMaterialFixture.h"
#include "Game/Scene/Effects/EffectViewers.h"
#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "Game/Showcase/ShowcaseBrowser.h"
#include "Game/Showcase/ShowcaseEffects.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace ShowcaseEffectsTests
{
// Runs the showcase and effect-viewer components on a world stepped by fixed 0.1 s frames and
// compares their state with values worked out by hand. A test builds an object with Make, which
// configures the behaviour before it wakes, then calls Started, which steps once for Start and
// queues the behaviour's Update. From then on each Step reaches OnFrame, which runs the queued
// updates in order, so one call of Step is one frame of the expected tables. Tests that only need
// Start, or that call a press or LateUpdate themselves, skip Started. The queue holds plain
// pointers and is shared by a whole test.
class ShowcaseEffectsTest : public TexturedMaterialTest
{
protected:
    void SetUp() override
    {
        TexturedMaterialTest::SetUp();
        // The flag is global to the process, so its old value is kept here for TearDown to put
        // back; a test may change it meanwhile, as the preview cycler's does.
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        // The flag goes back before the base class tears its own state down, the reverse of the
        // order in SetUp.
        SetIsWorldPlaying(m_WasPlaying);
        TexturedMaterialTest::TearDown();
    }
    void OnFrame() override
    {
        // Updates run in the order they were queued, so with two live behaviours the one started
        // first is updated first in every frame.
        for (const std::function<void()>& update : m_Updates)
            update();
    }
    // A behaviour on a new inactive object, set by `configure`, then activated; its Start runs at
    // the next step, its Update from the step after (pushed by Started).
    template <class Behaviour>
    Behaviour* Make(VexraEngine::GameObject* object, const std::function<void(Behaviour*)>& configure = {})
    {
        return AddConfiguredBehaviour<Behaviour>(object, configure);
    }
    // The step comes before the push, so the behaviour gets its Start but no Update in that frame.
    // Behaviours queued earlier do get an Update in it, which puts them one frame ahead of the new
    // one; the scroller test's expected offsets count on this.
    template <class Behaviour>
    void Started(Behaviour* behaviour)
    {
        Step();
        m_Updates.push_back([behaviour] { behaviour->Update(); });
    }
    VexraEngine::Light* MakeLight(const char* name, float intensity)
    {
        auto* light = MakeSceneChild(nullptr, name)->AddComponent<VexraEngine::Light>();
        light->set_intensity(intensity);
        return light;
    }
    // Makes one parentless scene object per name and keeps the order of the list, because the
    // tests rely on positions in the array: the first name is index 0.
    static cv::Array<VexraEngine::GameObject*>* Objects(std::initializer_list<const char*> names)
    {
        auto* array = cv::Array<VexraEngine::GameObject*>::New(static_cast<int32_t>(names.size()));
        int32_t i = 0;
        for (const char* name : names)
            (*array)[i++] = MakeSceneChild(nullptr, name);
        return array;
    }

    // Each entry captures a raw behaviour pointer and stays until the test clears the list. Tests
    // that loop over cases clear it first, so that behaviours of an earlier case stop being
    // updated.
    std::vector<std::function<void()>> m_Updates;
    bool m_WasPlaying = false;
};

// The light's intensity after each frame of 0.1 s, as the fade, the pulse and the four routines
// change it (rounded to 0.01; a routine's wait ends after the update of the frame that reaches its delay).
TEST_F(ShowcaseEffectsTest, TheLightFlickerFollowsItsIntensityCurveFrameByFrame)
{
    const struct
    {
        // The curve's length also sets how many frames the case runs, so adding an expected value
        // adds a frame. A case that sets nothing shows the default speed: 0.25 falls to 0.15 in
        // 0.1 s, which is 1 per second. Its third frame would reach -0.05 and must read as 0.
        const char* name;
        std::function<void(Showcase::ScriptLightFlicker*)> configure;
        float start;
        std::vector<float> curve;
    } cases[] = {
        {"a plain fade stops at 0 or below", [](auto*) {}, 0.25f, {0.15f, 0.05f, 0.0f, 0.0f, 0.0f}},
        {"the pulse turns above its top and at or below its bottom",
         [](auto* f) {
             // At speed 2 a frame moves the light by 0.2. The bounds are tested after the move, so
             // the pulse overshoots: on the way down 0.6 is still above 0.5, the next frame gives
             // 0.4 and only then does it turn. On the way up it passes 1.0 and turns at 1.2.
             f->pulse = true;
             f->fadeSpeed = 2.0f;
             f->pulseMin = 0.5f;
         },
         1.0f, {1.2f, 1.0f, 0.8f, 0.6f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.0f}},
        {"the reverse raises it after its delay, without bound",
         [](auto* f) { f->reverseDelay = 0.25f; }, 1.0f, {0.9f, 0.8f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f}},
        {"holding pauses the fade for its hold time",
         [](auto* f) {
             // The hold begins once 0.15 s is reached, at the end of frame 2 (0.2 s), with the
             // light already at 0.8. It lasts until 0.45 s is passed, at the end of frame 5, so
             // frames 3 to 5 stay at 0.8 and frame 6 is the first to fade again.
             f->holdDelay = 0.15f;
             f->holdTime = 0.25f;
         },
         1.0f, {0.9f, 0.8f, 0.8f, 0.8f, 0.8f, 0.7f, 0.6f}},
        {"the pulse's end sets the after-pulse intensity and speed",
         [](auto* f) {
             // The pulse raises the light to 0.6 and 0.7. In frame 3 the update runs first, then
             // the 0.25 s delay ends and sets 0.9 over its result. From there speed 2 takes 0.2
             // off per frame: 0.7, 0.5, 0.3.
             f->pulse = true;
             f->pulseStopDelay = 0.25f;
             f->afterPulseSpeed = 2.0f;
             f->afterPulseIntensity = 0.9f;
         },
         0.5f, {0.6f, 0.7f, 0.9f, 0.7f, 0.5f, 0.3f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the flickers of earlier cases would go on being updated beside the new one.
        m_Updates.clear();
        VexraEngine::Light* light = MakeLight("Flicker", c.start);
        auto* flicker = Make<Showcase::ScriptLightFlicker>(light->get_gameObject(), c.configure);
        Started(flicker);
        std::vector<float> curve;
        for (size_t i = 0; i < c.curve.size(); ++i)
        {
            Step();
            // Rounding removes the small float error that repeated adding leaves. The tolerance of
            // 0.011 below is just over one hundredth, so a value that rounds to the neighbouring
            // hundredth still passes.
            curve.push_back(std::round(light->get_intensity() * 100.0f) / 100.0f);
        }
        for (size_t i = 0; i < curve.size(); ++i)
            EXPECT_NEAR(curve[i], c.curve[i], 0.011f) << "frame " << i + 1;
    }
}

// The start blink keeps the light off for its time; a disabled light does not fade but pulses;
// a flicker without a light logs one line and its routines still run.
TEST_F(ShowcaseEffectsTest, TheBlinkSwitchesTheLightOffAndADisabledLightOnlyPulses)
{
    VexraEngine::Light* light = MakeLight("Blink", 1.0f);
    auto* blink = Make<Showcase::ScriptLightFlicker>(light->get_gameObject(), [](auto* f) {
        f->blinkAtStart = true;
        f->blinkTime = 0.25f;
        // No fade during the blink, so the test concerns only the enabled flag.
        f->fadeSpeed = 0.0f;
    });
    Started(blink);
    // Start itself switches the light off, before any Update has run. Two more frames make 0.2 s,
    // still short of the 0.25 s blink; two further ones make 0.4 s, past its end.
    EXPECT_FALSE(light->get_enabled());
    Step(2);
    EXPECT_FALSE(light->get_enabled());
    Step(2);
    EXPECT_TRUE(light->get_enabled());

    m_Updates.clear();
    // The same disabled light at 0.5 is run with and without the pulse. Over two frames at the
    // default speed the pulse adds 0.1 each, giving 0.7, while the plain fade leaves 0.5
    // untouched.
    for (const bool pulse : {false, true})
    {
        VexraEngine::Light* off = MakeLight("Off", 0.5f);
        off->set_enabled(false);
        auto* flicker = Make<Showcase::ScriptLightFlicker>(off->get_gameObject(), [pulse](auto* f) { f->pulse = pulse; });
        Started(flicker);
        Step(2);
        EXPECT_NEAR(off->get_intensity(), pulse ? 0.7f : 0.5f, 1e-4f) << (pulse ? "pulse" : "fade");
    }

    // The capture opens before the behaviour exists, so a line logged as early as its Start is
    // counted. Expecting exactly one line also proves that the three updates that follow do not
    // repeat it.
    LogCapture log;
    auto* bare = Make<Showcase::ScriptLightFlicker>(MakeSceneChild(nullptr, "NoLight"),
                                                    [](auto* f) { f->reverseDelay = 0.1f; });
    Started(bare);
    Step(3);
    EXPECT_EQ(log.CountOf("ScriptLightFlicker: no light on its object"), 1u);
    // The reverse routine turns the default speed of 1 into -1. With no light there is no
    // intensity to look at, so the speed itself is the evidence that the routine ran.
    EXPECT_FLOAT_EQ(bare->fadeSpeed, -1.0f) << "the routines run without a light";
}

// Cells are numbered left to right and then downwards, while the texture offset counts from the
// bottom. In a 4 x 2 sheet cell 3 is the last column of the top row, at (3/4, 1/2), and cell 6 is
// column 2 of the bottom row, at (2/4, 0).
TEST_F(ShowcaseEffectsTest, TheSheetCellsCountRowsFromTheTop)
{
    const struct
    {
        // The cell is the clock times the rate, wrapped by the number of cells: 0.3 s at 30 per
        // second is 9, and 9 modulo 8 gives cell 1. With 0 columns taken as 1, 0.5 s at 10 per
        // second is 5, and 5 modulo 3 gives cell 2, the bottom row.
        float clock, rate;
        int32_t columns, rows, cell;
        Vector2f offset;
    } cases[] = {
        {0.1f, 30.0f, 4, 2, 3, Vector2f(0.75f, 0.5f)},
        {0.3f, 30.0f, 4, 2, 1, Vector2f(0.25f, 0.5f)},
        {0.2f, 30.0f, 4, 2, 6, Vector2f(0.5f, 0.0f)},
        {0.0f, 30.0f, 1, 1, 0, Vector2f(0.0f, 0.0f)},
        {0.5f, 10.0f, 0, 3, 2, Vector2f(0.0f, 0.0f)},  // no columns count as one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " at " << c.clock);
        const int32_t cell = Showcase::ParticleUvScroller::CellAt(c.clock, c.rate, c.columns, c.rows);
        EXPECT_EQ(cell, c.cell);
        const Vector2f offset = Showcase::ParticleUvScroller::CellOffset(cell, c.columns, c.rows);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-6f);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-6f);
    }
}

// A 2 x 2 sheet held at its last cell until the system stops (which re-arms it); a one-column
// sheet holds nothing (its last offset is (0, 0)); the scroll wraps to exactly 0.
TEST_F(ShowcaseEffectsTest, TheScrollerHoldsItsLastCellReArmsOnStopAndWrapsItsScroll)
{
    // Builds a scroller on an object with its own particle system and its own textured material,
    // so two scrollers cannot write over each other's offset. The system is played before Started
    // so that it is already running when the scroller gets its first update.
    const auto make = [this](const char* name, const std::function<void(Showcase::ParticleUvScroller*)>& configure) {
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, name);
        auto* system = object->AddComponent<VexraEngine::ParticleSystem>();
        auto* renderer = object->AddComponent<VexraEngine::MeshRenderer>();
        renderer->set_sharedMaterial(TexturedMaterial(name, NewTexture(), nullptr));
        auto* scroller = Make<Showcase::ParticleUvScroller>(object, configure);
        system->Play();
        Started(scroller);
        return std::make_pair(scroller, system);
    };
    // At 10 cells per second a frame of 0.1 s advances exactly one cell, so each step shows the
    // next one.
    auto [held, heldSystem] = make("Held", [](auto* s) {
        s->columns = 2;
        s->rows = 2;
        s->framesPerSecond = 10.0f;
        s->holdLastFrame = true;
        s->startDelay = 0.05f;
    });
    // Starting this second scroller takes a step in which the first one is already updated, so the
    // two sequences begin at different points of their delay and clock.
    auto [column, columnSystem] = make("Column", [](auto* s) {
        s->columns = 1;
        s->rows = 4;
        s->framesPerSecond = 10.0f;
        s->holdLastFrame = true;
    });
    // Both offsets are read from the materials after the step, so they show what the scrollers
    // applied rather than what they hold in their fields.
    std::vector<Vector2f> heldOffsets, columnOffsets;
    for (int i = 0; i < 6; ++i)
    {
        Step();
        heldOffsets.push_back(MainOffset(held->material));
        columnOffsets.push_back(MainOffset(column->material));
    }
    // The delay took the frame the second scroller started in, cell 0 the next; then cells 1, 2,
    // 3 and the held 3.
    const Vector2f heldExpected[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}};
    // Cells 1, 2, 3, then 0, 1, 2: the sheet keeps looping although holdLastFrame is set. Its last
    // cell lies at (0, 0), the same value that heldOffset has when nothing is held, so reaching it
    // does not start a hold. In the 2 x 2 sheet the last cell lies at (0.5, 0) and does.
    const Vector2f columnExpected[] = {{0.0f, 0.5f}, {0.0f, 0.25f}, {0.0f, 0.0f}, {0.0f, 0.75f}, {0.0f, 0.5f}, {0.0f, 0.25f}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(heldOffsets[i].x, heldExpected[i].x, 1e-5f) << "held, frame " << i;
        EXPECT_NEAR(heldOffsets[i].y, heldExpected[i].y, 1e-5f) << "held, frame " << i;
        EXPECT_NEAR(columnOffsets[i].y, columnExpected[i].y, 1e-5f) << "one column, frame " << i;
    }
    // The stop is noticed by the scroller's next update, hence the step before the checks. Clock,
    // held offset, delay and the material's offset must all be back, or the next play would begin
    // in the middle of the sheet or still on the held cell.
    heldSystem->Stop();
    Step();
    EXPECT_EQ(held->clock, 0.0f);
    EXPECT_EQ(held->heldOffset, Vector2f(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(held->startDelay, 0.05f) << "re-armed";
    EXPECT_EQ(MainOffset(held->material), Vector2f(0.0f, 0.0f));

    // A speed of 3 moves the offset by 0.3 per frame: 0.3, 0.6, 0.9. The next move passes 1 and
    // the offset starts again from exactly 0, dropping the excess; a wrap by remainder would have
    // given 0.2 there and 0.5 in the frame after.
    auto [scroll, scrollSystem] = make("Scroll", [](auto* s) {
        s->scrollMode = true;
        s->scrollSpeed = 3.0f;
    });
    std::vector<float> v;
    for (int i = 0; i < 5; ++i)
    {
        Step();
        v.push_back(MainOffset(scroll->material).y);
    }
    EXPECT_NEAR(v[2], 0.9f, 1e-5f);
    EXPECT_EQ(v[3], 0.0f) << "from just above 1 to exactly 0";
    EXPECT_NEAR(v[4], 0.3f, 1e-5f);

    LogCapture log;
    // The object has neither renderer nor particle system. Two updates must pass and still leave a
    // single line in the log.
    auto* bare = Make<Showcase::ParticleUvScroller>(MakeSceneChild(nullptr, "Bare"));
    Started(bare);
    Step(2);
    EXPECT_EQ(log.CountOf("ParticleUvScroller: no renderer material on its object"), 1u);
}

TEST_F(ShowcaseEffectsTest, TheMoverDrawsItsSpinsInTheirRangeAndMovesByVelocityFirst)
{
    // The drawn rates are random, so twenty movers are checked against their bounds and not
    // against fixed values. The configured rate is replaced by the draw during Start, and its size
    // is the bound on either side: -20 allows -20 to 20. A rate of 0 must stay exactly 0, which
    // keeps an axis still.
    for (int seed = 0; seed < 20; ++seed)
    {
        auto* mover = Make<Showcase::RandomMover>(MakeSceneChild(nullptr, "Spin"), [](auto* m) {
            m->spinRates = Vector3f(10.0f, 0.0f, -20.0f);
            m->randomiseSpin = true;
        });
        Step();
        EXPECT_LE(std::fabs(mover->spinRates.x), 10.0f);
        EXPECT_EQ(mover->spinRates.y, 0.0f);
        EXPECT_LE(std::fabs(mover->spinRates.z), 20.0f);
    }
    const struct
    {
        // With both move flags set, only the velocity counts: 1 unit per second for 0.2 s is 0.2
        // units. Forward alone covers 1 unit in the same time. The spin of 90 degrees per second
        // makes 18 degrees, unless spinOff is set.
        bool byVelocity, forward, spinOff;
        Vector3f moved;
        float turned;
    } cases[] = {
        {true, true, false, Vector3f(0.2f, 0.0f, 0.0f), 18.0f},
        {false, true, false, Vector3f(0.0f, 0.0f, 1.0f), 18.0f},
        {false, false, true, Vector3f(0.0f, 0.0f, 0.0f), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.byVelocity << c.forward << c.spinOff);
        // Movers of earlier cases must no longer be updated.
        m_Updates.clear();
        auto* mover = Make<Showcase::RandomMover>(MakeSceneChild(nullptr, "Mover"), [&c](auto* m) {
            m->spinRates = Vector3f(0.0f, 90.0f, 0.0f);
            m->spinOff = c.spinOff;
            m->moveByVelocity = c.byVelocity;
            m->moveForward = c.forward;
            m->velocity = Vector3f(1.0f, 0.0f, 0.0f);
        });
        Started(mover);
        Step(2);
        // Two steps of 0.1 s: 18 degrees about y, then the moves along the turned axes.
        const Vector3f position = mover->get_transform()->get_position();
        // The first move runs along axes turned by 9 degrees, the second by 18.
        const float along = c.turned != 0.0f ? std::cos(4.5f * 0.0174532924f) : 1.0f;
        EXPECT_NEAR(VexraEngine::Vector3::Distance(position, Vector3f(0, 0, 0)),
                    VexraEngine::Vector3::Distance(c.moved, Vector3f(0, 0, 0)) * along, 1e-4f);
        EXPECT_NEAR(mover->get_transform()->get_eulerAngles().y, c.turned, 1e-3f);
    }
}

// Previous wraps from the first prefab, next from the last; the alternate of the same name shows
// its button and stays stored while hidden; the name button re-creates the clone.
TEST_F(ShowcaseEffectsTest, TheShowcaseStripStepsWrapsAndFindsAlternatesByName)
{
    auto* prefabs = Objects({"Fire", "Ice", "Smoke"});
    // The alternates stand in another order than the prefabs and leave out Fire, so a match by
    // index instead of by name would fail.
    auto* alternates = Objects({"Smoke", "Ice"});
    auto* spawner = Make<Showcase::ScriptObjectSpawner>(MakeSceneChild(nullptr, "Strip"), [&](auto* s) {
        s->prefabs = prefabs;
        s->alternates = alternates;
    });
    Step();
    EXPECT_FALSE(spawner->hasAlternate);
    EXPECT_EQ(spawner->currentInstance, nullptr) << "nothing until a press";
    const struct
    {
        // The presses run in sequence on one spawner, so each row starts from the index the row
        // before left: 0 back to 2, on to 0, then 1, and the name button stays at 1. The alternate
        // column is checked even where hasAlternate is false, which is how the second row sees
        // that Smoke is kept.
        void (Showcase::ScriptObjectSpawner::*press)();
        int32_t index;
        bool hasAlternate;
        const char* alternate;
    } presses[] = {
        {&Showcase::ScriptObjectSpawner::PressPrevious, 2, true, "Smoke"},
        {&Showcase::ScriptObjectSpawner::PressNext, 0, false, "Smoke"},
        {&Showcase::ScriptObjectSpawner::PressNext, 1, true, "Ice"},
        {&Showcase::ScriptObjectSpawner::PressName, 1, true, "Ice"},
    };
    // Starting from null makes the first comparison below prove that a press creates a clone at
    // all; later ones prove that the clone was replaced.
    VexraEngine::GameObject* last = nullptr;
    for (const auto& p : presses)
    {
        (spawner->*p.press)();
        SCOPED_TRACE(p.index);
        EXPECT_EQ(spawner->index, p.index);
        EXPECT_EQ(spawner->hasAlternate, p.hasAlternate);
        EXPECT_TRUE(spawner->alternate->get_name() == p.alternate) << p.alternate;
        EXPECT_NE(spawner->currentInstance, last) << "a new clone";
        last = spawner->currentInstance;
    }
    spawner->PressAlternate();
    EXPECT_NE(spawner->currentInstance, last);
}

// One zoom step per slider change whatever its size; back at 0 the next frame restores the start;
// never below the start height or behind the start depth.
TEST_F(ShowcaseEffectsTest, TheZoomTakesOneStepPerChangeAndKeepsItsStart)
{
    VexraEngine::GameObject* rig = MakeSceneChild(nullptr, "Rig");
    // The rig is placed before the spawner starts, so this is the position the zoom counts from
    // and comes back to.
    rig->get_transform()->set_localPosition(Vector3f(0.0f, 1.0f, -5.0f));
    auto* spawner = Make<Showcase::ScriptObjectSpawner>(MakeSceneChild(nullptr, "Strip"),
                                                        [rig](auto* s) { s->zoomTransform = rig->get_transform(); });
    Started(spawner);
    const struct
    {
        // A step is 0.05 up and 0.3 back, in the direction of the change. A jump to 20 moves as
        // far as one to 1, and 20 held for another frame moves nothing. From 3 down to 0 takes one
        // step, from 1.15 to 1.1, and the following frame at 0 restores the start height of 1.0.
        int32_t zoom;
        float y, z;
    } frames[] = {{20, 1.05f, -5.3f}, {20, 1.05f, -5.3f}, {0, 1.0f, -5.0f}, {1, 1.05f, -5.3f}, {2, 1.1f, -5.6f},
                  {3, 1.15f, -5.9f}, {0, 1.1f, -5.6f}, {0, 1.0f, -5.0f}};
    for (const auto& f : frames)
    {
        spawner->zoom = f.zoom;
        Step();
        SCOPED_TRACE(f.zoom);
        EXPECT_NEAR(rig->get_transform()->get_localPosition().y, f.y, 1e-5f);
        EXPECT_NEAR(rig->get_transform()->get_localPosition().z, f.z, 1e-5f);
    }
}

TEST_F(ShowcaseEffectsTest, TheOrbitSkipsItsStripAndClampsOnlyThePitch)
{
    const struct
    {
        // The strip lies at the top of the screen, with y counted upwards: at height 1000 a
        // pointer at 1000 is over it and one at 500 is not. Its right edge is exclusive, so at 100
        // dpi 379 is inside and 380 outside. At 450 dpi the strip is wider, and 759 is still
        // inside.
        Vector3f pointer;
        float height, dpi;
        bool over;
    } pointers[] = {
        {Vector3f(379.0f, 374.0f, 0.0f), 375.0f, 100.0f, true}, {Vector3f(380.0f, 374.0f, 0.0f), 375.0f, 100.0f, false},
        {Vector3f(759.0f, 1000.0f, 0.0f), 1000.0f, 450.0f, true}, {Vector3f(759.0f, 500.0f, 0.0f), 1000.0f, 450.0f, false},
        {Vector3f(10.0f, 126.0f, 0.0f), 375.0f, 326.0f, true},
    };
    for (const auto& p : pointers)
        EXPECT_EQ(Showcase::MouseOrbitCamera::OverStrip(p.pointer, p.height, p.dpi), p.over)
            << p.pointer.x << "," << p.pointer.y << " at " << p.dpi;
    const struct
    {
        // An angle beyond a full turn is brought back by one turn, then clamped to -20 to 80: -370
        // becomes -10. Only a single turn is added, as -725 shows: it becomes -365 and is clamped
        // to -20, where repeated wrapping would have given -5.
        float angle, clamped;
    } angles[] = {{-370.0f, -10.0f}, {370.0f, 10.0f}, {100.0f, 80.0f}, {-30.0f, -20.0f}, {-725.0f, -20.0f}};
    for (const auto& a : angles)
        EXPECT_FLOAT_EQ(Showcase::MouseOrbitCamera::ClampAngle(a.angle, -20.0f, 80.0f), a.clamped) << a.angle;

    // Without a target the camera stays and the cursor shows.
    VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "Eye");
    eye->get_transform()->set_position(Vector3f(1.0f, 2.0f, 3.0f));
    auto* orbit = Make<Showcase::MouseOrbitCamera>(eye);
    Step();
    // The fixture drives only queued updates, so the late update is called by hand after the step
    // that ran Start.
    orbit->LateUpdate();
    EXPECT_EQ(eye->get_transform()->get_position(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(VexraEngine::Cursor::get_lockState(), VexraEngine::CursorLockMode::None);
}

TEST_F(ShowcaseEffectsTest, ThePreviewCyclerStopsAtItsEndsAndLooksAtItsClone)
{
    // A list of one is both first and last, so there neither direction may change the clone; three
    // entries also exercise real stepping.
    for (const int32_t count : {1, 3})
    {
        SCOPED_TRACE(count);
        auto* prefabs = count == 1 ? Objects({"Only"}) : Objects({"A", "B", "C"});
        (*prefabs)[count - 1]->get_transform()->set_position(Vector3f(0.0f, 0.0f, 10.0f));
        VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "Eye");
        // The last prefab stands at (0, 0, 10) and the eye at the same z but ten units along x, so
        // facing the clone means looking straight along negative x.
        eye->get_transform()->set_position(Vector3f(10.0f, 0.0f, 10.0f));
        auto* cycler = Make<Game::EffectPreviewCycler>(eye, [prefabs](auto* c) { c->previewPrefabs = prefabs; });
        Step();
        ASSERT_NE(cycler->currentPreview, nullptr);
        EXPECT_EQ(cycler->previewIndex, 0);
        VexraEngine::GameObject* first = cycler->currentPreview;
        cycler->ShowPrevious();
        EXPECT_EQ(cycler->currentPreview, first) << "previous on the first changes nothing";
        // One press more than there are entries: with three, the index goes 1, 2 and then stays at
        // 2 for the remaining presses.
        for (int32_t i = 0; i < count + 1; ++i)
            cycler->ShowNext();
        EXPECT_EQ(cycler->previewIndex, count - 1);
        VexraEngine::GameObject* last = cycler->currentPreview;
        cycler->ShowNext();
        EXPECT_EQ(cycler->currentPreview, last) << "next on the last changes nothing";
        // The cycler was not queued with Started, so the update that turns the eye is called
        // directly, after the last clone is in place.
        cycler->Update();
        const Vector3f forward = eye->get_transform()->get_forward();
        EXPECT_NEAR(forward.x, -1.0f, 1e-4f) << "turned toward the clone";
    }
    // Outside play the cycler shows nothing at its start.
    SetIsWorldPlaying(false);
    auto* idle = Make<Game::EffectPreviewCycler>(MakeSceneChild(nullptr, "Idle"),
                                                 [](auto* c) { c->previewPrefabs = Objects({"A"}); });
    Step();
    EXPECT_EQ(idle->currentPreview, nullptr);
}

TEST_F(ShowcaseEffectsTest, TheHueConversionMatchesItsCasesAndAFullTurnGivesTheColourBack)
{
    const struct
    {
        // The degrees name the hue to end at, and saturation, value and alpha are kept. (2, 1, 1)
        // has value 2 and saturation 0.5, so at 240 degrees it becomes (1, 1, 2) and is not cut to
        // 1. Black has no saturation and stays black at whatever hue.
        ColorRGBAf in;
        float degrees;
        ColorRGBAf out;
    } shifts[] = {
        {ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 120.0f, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)},
        {ColorRGBAf(2.0f, 1.0f, 1.0f, 0.5f), 240.0f, ColorRGBAf(1.0f, 1.0f, 2.0f, 0.5f)},
        {ColorRGBAf(0.0f, 0.0f, 0.0f, 0.7f), 200.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.7f)},
    };
    VexraEngine::Material* material = MaterialWith("Tint", nullptr, Game::EffectSpawner::kColorProperties[0]);
    const cv::Str tint = cv::Str(Game::EffectSpawner::kColorProperties[0]);
    for (const auto& s : shifts)
    {
        // The colour is set anew for each row, because the shift writes into this same material.
        material->SetColor(tint, s.in);
        const ColorRGBAf out = Game::EffectSpawner::ShiftMaterialHue(material, tint, s.degrees)->GetColor(tint);
        EXPECT_NEAR(out.r, s.out.r, 1e-5f);
        EXPECT_NEAR(out.g, s.out.g, 1e-5f);
        EXPECT_NEAR(out.b, s.out.b, 1e-5f);
        EXPECT_EQ(out.a, s.out.a);
    }
    const Game::HsvColor red = Game::EffectSpawner::ColorToHsv(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(red.h, 0.0f);
    EXPECT_EQ(red.s, 1.0f);
    EXPECT_EQ(red.v, 1.0f);
    // Every colour of a grid, HDR ones included, comes back from a shift to its own hue and from
    // 360 degrees when its hue is red's.
    for (float r = 0.0f; r <= 2.0f; r += 0.25f)
        for (float g = 0.0f; g <= 1.0f; g += 0.25f)
            for (float b = 0.0f; b <= 1.5f; b += 0.5f)
            {
                const Game::HsvColor hsv = Game::EffectSpawner::ColorToHsv(r, g, b, 1.0f);
                // The shift takes degrees while the conversion gives a fraction of a turn: pure
                // green has 1/3, so it is shifted to 120 and must come out green again. A hue of 0
                // is asked for as 360, so that the end of the circle is tested as well as its
                // inside.
                const float degrees = hsv.h == 0.0f ? 360.0f : hsv.h * 360.0f;
                material->SetColor(tint, ColorRGBAf(r, g, b, 0.3f));
                const ColorRGBAf out = Game::EffectSpawner::ShiftMaterialHue(material, tint, degrees)->GetColor(tint);
                EXPECT_NEAR(out.r, r, 1e-4f) << r << " " << g << " " << b;
                EXPECT_NEAR(out.g, g, 1e-4f) << r << " " << g << " " << b;
                EXPECT_NEAR(out.b, b, 1e-4f) << r << " " << g << " " << b;
            }
}

// The browser: effects wrap both ways on their model, the slider recolours renderer, holder and
// projector materials (an HDR colour keeping its intensity and alpha) and the first light only past
// 0.001, the day/night switch changes the scene light and ambient settings and nothing of the effect.
TEST_F(ShowcaseEffectsTest, TheEffectBrowserWrapsRecoloursEveryColourAndSwitchesDayAndNight)
{
    // The scene's render settings, which the switch changes.
    struct SceneSettings
    {
        ::RenderSettings* settings = Object::Produce<::RenderSettings>();
        SceneSettings() { SetGameManager(kRenderSettings, settings); }
        ~SceneSettings()
        {
            SetGameManager(kRenderSettings, nullptr);
            Object::Delete(settings);
        }
    } scene;
    const cv::Str tint = cv::Str(Game::EffectSpawner::kColorProperties[0]);
    auto* effects = cv::Array<VexraEngine::GameObject*>::New(5);
    // One material shared by the holders of all five effects, which is why the test can later read
    // and set it directly, whichever effect is shown.
    VexraEngine::Material* holderMaterial = MaterialWith("Holder", nullptr, Game::EffectSpawner::kColorProperties[1]);
    for (int32_t i = 0; i < 5; ++i)
    {
        // Each effect carries every kind of colour source the hue slider reaches: a renderer, a
        // material holder, a light, a projector and a renderer on a child. They use different
        // entries of kColorProperties, so a shift that handled only the first name would fail.
        VexraEngine::GameObject* effect = MakeSceneChild(nullptr, ("Effect" + std::to_string(i)).c_str());
        effect->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(
            MaterialWith("Glow", nullptr, Game::EffectSpawner::kColorProperties[0]));
        effect->AddComponent<Game::EffectMaterialSettings>()->material = holderMaterial;
        VexraEngine::GameObject* lamp = MakeSceneChild(effect->get_transform(), "Lamp");
        lamp->AddComponent<VexraEngine::Light>()->set_color(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        MakeSceneChild(effect->get_transform(), "Decal")
            ->AddComponent<VexraEngine::Projector>()
            ->set_material(MaterialWith("Decal", nullptr, Game::EffectSpawner::kColorProperties[0]));
        MakeSceneChild(effect->get_transform(), "Core")
            ->AddComponent<VexraEngine::MeshRenderer>()
            ->set_sharedMaterial(MaterialWith("Core", nullptr, Game::EffectSpawner::kColorProperties[3]));
        effects->operator[](i) = effect;
    }
    auto* models = Objects({"Model"});
    (*models)[0]->AddComponent<VexraEngine::MeshRenderer>();
    VexraEngine::Light* sun = MakeLight("Sun", 1.2f);
    auto* browser = Make<Game::EffectSpawner>(MakeSceneChild(nullptr, "Browser"), [&](auto* b) {
        b->effectPrefabs = effects;
        b->modelPrefabs = models;
        b->sceneLight = sun;
    });
    Step();
    ASSERT_NE(browser->currentEffect, nullptr);
    EXPECT_EQ(browser->guiScale, 1.0f);
    // The effect hangs under the clone of the model, not under the prefab or the browser.
    EXPECT_EQ(browser->currentEffect->get_transform()->get_parent(), browser->currentModel->get_transform());
    // From effect 0 back to 4, the last of five, then forward to 0 again.
    browser->PressPrevious();
    EXPECT_EQ(browser->effectIndex, 4);
    browser->PressNext();
    EXPECT_EQ(browser->effectIndex, 0);

    // Taken after the presses, since stepping changes which effect is current; the materials below
    // are read from this one.
    VexraEngine::GameObject* shown = browser->currentEffect;
    VexraEngine::Material* own = shown->GetComponent<VexraEngine::Renderer>()->get_material();
    own->SetColor(tint, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    holderMaterial->SetColor(cv::Str(Game::EffectSpawner::kColorProperties[1]), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    VexraEngine::Material* decal = shown->GetComponentInChildren<VexraEngine::Projector>()->get_material();
    decal->SetColor(tint, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    const cv::Str coreName = cv::Str(Game::EffectSpawner::kColorProperties[3]);
    VexraEngine::Material* core = shown->get_transform()->Find(CV_LIT(u"Core"))->GetComponent<VexraEngine::Renderer>()->get_material();
    // Value 2 with alpha 0.5, so the shift must keep both the brightness above 1 and the
    // transparency.
    core->SetColor(coreName, ColorRGBAf(2.0f, 0.0f, 0.0f, 0.5f));
    // Every colour the effect exposes, as the shift and the day/night switch may touch it.
    const auto colours = [&] {
        return std::vector<ColorRGBAf>{own->GetColor(tint),
                                       holderMaterial->GetColor(cv::Str(Game::EffectSpawner::kColorProperties[1])),
                                       decal->GetColor(tint), core->GetColor(coreName),
                                       shown->GetComponentInChildren<VexraEngine::Light>()->get_color()};
    };
    // The threshold is exclusive: exactly 0.001 leaves the red alone, where applying it would have
    // rewritten the colour.
    browser->SetHue(0.001f);
    EXPECT_EQ(own->GetColor(tint), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)) << "0.001 does nothing";
    browser->SetHue(120.0f);
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f), brightGreen(0.0f, 2.0f, 0.0f, 0.5f);
    const std::vector<ColorRGBAf> shifted = colours();
    const ColorRGBAf expected[] = {green, green, green, brightGreen, green};  // renderer, holder, projector, HDR core, light
    ASSERT_EQ(shifted.size(), std::size(expected));
    for (size_t i = 0; i < shifted.size(); ++i)
    {
        EXPECT_NEAR(shifted[i].r, expected[i].r, 1e-5f) << i;
        EXPECT_NEAR(shifted[i].g, expected[i].g, 1e-5f) << i;
        EXPECT_NEAR(shifted[i].b, expected[i].b, 1e-5f) << i;
        EXPECT_EQ(shifted[i].a, expected[i].a) << i;
    }

    // The switch changes the scene's light and ambient settings and no colour of the effect.
    const ColorRGBAf dayAmbient = VexraEngine::RenderSettings::INTERNAL_get_ambientLight();
    browser->SwitchDayNight();
    EXPECT_TRUE(browser->night);
    // Night turns the lamp down to 0 rather than to a dimmer level, so the browser has to remember
    // the 1.2 that the second switch restores.
    EXPECT_EQ(sun->get_intensity(), 0.0f);
    EXPECT_EQ(VexraEngine::RenderSettings::INTERNAL_get_ambientLight(), ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    // Compared exactly, without a tolerance: the switch must not touch these colours, not even by
    // converting them and back.
    EXPECT_EQ(colours(), shifted);
    browser->SwitchDayNight();
    EXPECT_FALSE(browser->night);
    EXPECT_FLOAT_EQ(sun->get_intensity(), 1.2f);
    EXPECT_EQ(VexraEngine::RenderSettings::INTERNAL_get_ambientLight(), dayAmbient);
    EXPECT_EQ(colours(), shifted);
}
}  // namespace ShowcaseEffectsTests
