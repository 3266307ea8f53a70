// The particle system members through their managed forwarders: module structs without a system,
// the setters' wait and changed-from-script mark, curve and gradient conversions, the shape's
// renderers, particles in and out bounded by the script's array, play, stop, clear, emit, simulate
// and pause, the collision events of one plane into a script's list, and the older emitter.
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
using PS = VexraEngine::ParticleSystem;
using Particles = cv::Array<PS::Particle>;

// The time that the particle systems see in these tests. It sits at namespace scope because the
// source is installed as a plain function, which cannot reach a fixture member.
ParticleClock gBindingsClock;
// Returns a copy, so a change to the global is seen at the next call and not in a clock already
// handed out.
ParticleClock BindingsClock() { return gBindingsClock; }

// Runs each test under a clock that the test moves by hand, and offers helpers to make a system,
// step a frame and build particle records.
class ParticleSystemBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // A new clock for each test, so that the time added up by Frame does not carry over from
        // the test before.
        gBindingsClock = ParticleClock();
        gBindingsClock.playing = true;
        SetParticleClockSource(&BindingsClock);
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave an update begun but not ended. The jobs
        // are finished first, while the clock source and the objects made by the test still exist.
        ParticleSystem::EndUpdateAll();
        SetParticleClockSource(nullptr);
        BindingsTest::TearDown();
    }
    // A stopped system with the defaults on a new game object (added while the clock does not play,
    // so that it does not play on awake); its wrapper.
    PS* MakeSystem(ParticleSystem** native = nullptr)
    {
        GameObject* go = MakeGameObject("Sparks");
        gBindingsClock.playing = false;
        auto* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
        // Set back straight away, since the frames that follow need a playing clock.
        gBindingsClock.playing = true;
        // Optional: a test that looks into the modules or destroys the system asks for the native
        // pointer as well as the wrapper.
        if (native != nullptr)
            *native = system;
        return static_cast<PS*>(Wrap(system));
    }
    // One whole update: the begin call starts the work and the end call completes it, so the
    // results can be read on return. Time moves on only afterwards, so the update itself sees the
    // time at which the frame began.
    static void Frame(float dt)
    {
        gBindingsClock.deltaTime = dt;
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        gBindingsClock.time += dt;
    }
    // Fills in only the x position and the two lifetimes. A remaining 5 of a start lifetime of 10
    // describes a particle halfway through its life.
    static PS::Particle Record(float x, float remaining, float start)
    {
        PS::Particle p;
        p.m_Position = Vector3f(x, 0, 0);
        p.m_Lifetime = remaining;
        p.m_StartLifetime = start;
        return p;
    }
    // Makes a managed array exactly as long as the list and copies the records in order; an empty
    // list gives an array of length 0.
    static Particles* Array(std::initializer_list<PS::Particle> items)
    {
        Particles* array = Particles::New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const PS::Particle& p : items)
            array->Elements()[i++] = p;
        return array;
    }
};

// The message expected when a module struct is used without a live system.
constexpr const char* kOwnModule = "Do not create your own module instances, get them from a ParticleSystem instance";
}  // namespace

TEST_F(ParticleSystemBindingsTest, ModulesWithoutALiveSystemRaiseFromSettersAndAnswerZeroFromGetters)
{
    ParticleSystem* native = nullptr;
    // The wrapper outlives the native system destroyed on the next line and serves as the second
    // of the two cases.
    PS* destroyed = MakeSystem(&native);
    DestroyObject(native);
    for (PS* system : {static_cast<PS*>(nullptr), destroyed})
    {
        SCOPED_TRACE(system == nullptr ? "a struct made by the script" : "a destroyed system");
        PS::MinMaxCurve curve = PS::MinMaxCurve::Constant(2.0f);
        PS::MinMaxGradient gradient;
        struct Case
        {
            const char* what;
            std::function<void()> call;
        };
        // GetStartLifetime stands among the setters because it raises like them instead of
        // answering zero: it fills a whole curve through a pointer. The lambdas hold system, curve
        // and gradient by reference, so the table must stay inside the loop that owns them.
        const Case setters[] = {
            {"GetStartLifetime", [&] { PS::MainModule::GetStartLifetime(system, &curve); }},
            {"SetStartLifetimeMultiplier", [&] { PS::MainModule::SetStartLifetimeMultiplier(system, 2.0f); }},
            {"SetStartSpeed", [&] { PS::MainModule::SetStartSpeed(system, &curve); }},
            {"SetStartSpeedMultiplier", [&] { PS::MainModule::SetStartSpeedMultiplier(system, 2.0f); }},
            {"SetStartSizeX", [&] { PS::MainModule::SetStartSizeX(system, &curve); }},
            {"SetStartSizeXMultiplier", [&] { PS::MainModule::SetStartSizeXMultiplier(system, 2.0f); }},
            {"SetStartColor", [&] { PS::MainModule::SetStartColor(system, &gradient); }},
            {"SetSimulationSpace", [&] { PS::MainModule::SetSimulationSpace(system, 1); }},
            {"Emission SetEnabled", [&] { PS::EmissionModule::SetEnabled(system, false); }},
            {"Shape SetShapeType", [&] { PS::ShapeModule::SetShapeType(system, 5); }},
            {"Shape SetMeshRenderer", [&] { PS::ShapeModule::SetMeshRenderer(system, nullptr); }},
            {"Shape SetSkinnedMeshRenderer", [&] { PS::ShapeModule::SetSkinnedMeshRenderer(system, nullptr); }},
            {"ColorOverLifetime SetColor", [&] { PS::ColorOverLifetimeModule::SetColor(system, &gradient); }},
        };
        for (const Case& c : setters)
        {
            SCOPED_TRACE(c.what);
            EXPECT_MANAGED_THROW(c.call(), System::NullReferenceException, kOwnModule);
        }
        // Getters that return a plain value do not raise in the same situation; they answer 0 or
        // false.
        EXPECT_EQ(PS::MainModule::GetStartLifetimeMultiplier(system), 0.0f);
        EXPECT_EQ(PS::MainModule::GetStartSpeedMultiplier(system), 0.0f);
        EXPECT_EQ(PS::MainModule::GetStartSizeXMultiplier(system), 0.0f);
        EXPECT_EQ(PS::MainModule::GetSimulationSpace(system), 0);
        EXPECT_EQ(PS::MainModule::GetMaxParticles(system), 0);
        EXPECT_FALSE(PS::ShapeModule::GetEnabled(system));
        // The property on the struct must behave like the static forwarder used above.
        EXPECT_EQ(PS::MainModule{system}.get_startSpeedMultiplier(), 0.0f);
    }
}

TEST_F(ParticleSystemBindingsTest, SettersWaitForTheUpdateJobWriteTheModuleAndMarkTheSystemChangedFromScript)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // A reference into the live system, so the checks below see what a setter wrote without going
    // through a getter.
    ParticleSystemModules& modules = native->GetModules();
    PS::MinMaxCurve constant = PS::MinMaxCurve::Constant(7.0f);
    PS::MinMaxGradient twoColours;
    // Mode 2 takes two colours. Red as the minimum and blue as the maximum make a swap visible:
    // minColor.r would then be 0 instead of 1.
    twoColours.m_Mode = 2;
    twoColours.m_ColorMin = ColorRGBAf(1, 0, 0, 1);
    twoColours.m_ColorMax = ColorRGBAf(0, 0, 1, 1);
    // One setter call together with the test that its value arrived in the native module or comes
    // back through the getter.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        std::function<bool()> written;
    };
    // The shape type is held to the known range: 5 is stored as given, 99 ends at kBoxEdge and -3
    // at kSphere.
    const Case cases[] = {
        {"start lifetime multiplier", [&] { PS::MainModule::SetStartLifetimeMultiplier(system, 3.5f); },
         [&] { return modules.initial.startLifetime.scalar == 3.5f && PS::MainModule::GetStartLifetimeMultiplier(system) == 3.5f; }},
        {"start speed", [&] { PS::MainModule::SetStartSpeed(system, &constant); },
         [&] { return modules.initial.startSpeed.GetMode() == kMinMaxConstant && modules.initial.startSpeed.scalar == 7.0f; }},
        {"start speed multiplier", [&] { PS::MainModule::SetStartSpeedMultiplier(system, 9.0f); },
         [&] { return PS::MainModule::GetStartSpeedMultiplier(system) == 9.0f; }},
        {"start size", [&] { PS::MainModule::SetStartSizeX(system, &constant); },
         [&] { return modules.initial.startSize.scalar == 7.0f; }},
        {"start size multiplier", [&] { PS::MainModule::SetStartSizeXMultiplier(system, 0.25f); },
         [&] { return PS::MainModule::GetStartSizeXMultiplier(system) == 0.25f; }},
        {"start colour", [&] { PS::MainModule::SetStartColor(system, &twoColours); },
         [&] { return modules.initial.startColor.GetMode() == 2 && modules.initial.startColor.minColor.r == 1.0f &&
                      modules.initial.startColor.maxColor.b == 1.0f; }},
        {"simulation space", [&] { PS::MainModule::SetSimulationSpace(system, 1); },
         [&] { return PS::MainModule::GetSimulationSpace(system) == 1; }},
        {"emission off", [&] { PS::EmissionModule::SetEnabled(system, false); }, [&] { return !modules.emission.enabled; }},
        {"shape type", [&] { PS::ShapeModule::SetShapeType(system, 5); }, [&] { return modules.shape.type == 5; }},
        {"shape type past the shapes", [&] { PS::ShapeModule::SetShapeType(system, 99); },
         [&] { return modules.shape.type == ShapeModule::kBoxEdge; }},
        {"shape type below them", [&] { PS::ShapeModule::SetShapeType(system, -3); },
         [&] { return modules.shape.type == ShapeModule::kSphere; }},
        {"colour over lifetime", [&] { PS::ColorOverLifetimeModule::SetColor(system, &twoColours); },
         [&] { return modules.color.gradient.GetMode() == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case plays the system anew, so that it has an update to run and starts with the
        // mark cleared.
        system->Play();
        ASSERT_FALSE(native->GetPlayback().proceduralBroken);  // play clears the mark
        gBindingsClock.deltaTime = 0.02f;
        // Begun but not ended, which leaves the job pending: the state in which the setter has to
        // be called for this test to mean anything.
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(native->IsJobPending());
        c.call();
        // The setter must have waited for the job before it wrote, as the job works on the same
        // modules; a job still pending here would mean that the two could overlap.
        EXPECT_FALSE(native->IsJobPending());
        EXPECT_TRUE(native->GetPlayback().proceduralBroken);
        EXPECT_TRUE(c.written());
        // Closes the update begun above, although the setter has already waited for this system's
        // job.
        ParticleSystem::EndUpdateAll();
        system->Stop();
    }
    // Checked after the whole table: none of the shape type changes has switched the shape module
    // off.
    EXPECT_TRUE(PS::ShapeModule::GetEnabled(system));
    EXPECT_EQ(PS::MainModule::GetMaxParticles(system), modules.initial.maxNumParticles);
}

TEST_F(ParticleSystemBindingsTest, CurvesCrossAsTheirModesAndANullCurveBecomesOneKeyOfValueOne)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // The native curve that every SetStartSpeed call below writes to.
    MinMaxCurve& speed = native->GetModules().initial.startSpeed;

    PS::MinMaxCurve nullCurve = PS::MinMaxCurve::Curve(2.5f, nullptr);
    // With no managed curve the native side gets a single key at time 0 with value 1, so the curve
    // is flat and the multiplier alone decides the result: 1 * 2.5 = 2.5 at time 0.5.
    PS::MainModule::SetStartSpeed(system, &nullCurve);
    EXPECT_EQ(speed.GetMode(), kMinMaxCurve);
    EXPECT_EQ(speed.scalar, 2.5f);
    // An ASSERT, because GetKey(0) below needs a key to be there.
    ASSERT_EQ(speed.GetMaxCurve().GetKeyCount(), 1);
    EXPECT_EQ(speed.GetMaxCurve().GetKey(0).time, 0.0f);
    EXPECT_EQ(speed.GetMaxCurve().GetKey(0).value, 1.0f);
    EXPECT_FLOAT_EQ(speed.Evaluate(0.5f, 0.0f), 2.5f);

    // A managed curve is copied whole; the multiplier then rebuilds the optimised form.
    cv::Array<VexraEngine::Keyframe>* keys = cv::Array<VexraEngine::Keyframe>::New(2);
    // A ramp from 0 to 4 over the unit time range, so that its end differs from the flat curve
    // with value 1 that a null gives.
    keys->Elements()[0].m_Time = 0.0f;
    keys->Elements()[0].m_Value = 0.0f;
    keys->Elements()[1].m_Time = 1.0f;
    keys->Elements()[1].m_Value = 4.0f;
    PS::MinMaxCurve ramp = PS::MinMaxCurve::Curve(1.0f, VexraEngine::AnimationCurve::Create(keys));
    PS::MainModule::SetStartSpeed(system, &ramp);
    EXPECT_EQ(speed.GetMaxCurve().GetKeyCount(), 2);
    PS::MainModule::SetStartSpeedMultiplier(system, 0.5f);
    EXPECT_TRUE(speed.IsOptimized());
    // The last key's 4 times the new multiplier 0.5 is 2; the old multiplier of 1 would give 4.
    EXPECT_NEAR(speed.Evaluate(1.0f, 0.0f), 2.0f, 1e-4f);

    // The start lifetime comes back in the managed form: a constant, then a curve with a new managed copy.
    PS::MinMaxCurve out = PS::MinMaxCurve::Constant(-1.0f);
    // Written straight to the native module, so that only the getter is under test. The record
    // starts at -1, so the 3 must come from the call.
    native->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 3.0f);
    PS::MainModule::GetStartLifetime(system, &out);
    EXPECT_EQ(out.m_Mode, 0);
    EXPECT_EQ(out.m_ConstantMax, 3.0f);
    native->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxCurve, 6.0f);
    // Takes the other route, the property that returns a record by value.
    out = PS::MainModule{system}.get_startLifetime();
    EXPECT_EQ(out.m_Mode, 1);
    EXPECT_EQ(out.m_CurveMultiplier, 6.0f);
    ASSERT_NE(out.m_CurveMax, nullptr);
    // The copied curve is not scaled: it still ends at 1 while the factor 6 travels in
    // m_CurveMultiplier. A getter that also scaled the keys would apply the factor twice.
    EXPECT_NEAR(out.m_CurveMax->Evaluate(1.0f), 1.0f, 1e-5f);
}

TEST_F(ParticleSystemBindingsTest, TheShapeKeepsItsCachedMeshOnlyForTheRendererItAlreadyHas)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B");
    auto* rendererA = static_cast<VexraEngine::MeshRenderer*>(Wrap(AddComponentByName(*a, "MeshRenderer", nullptr)));
    auto* rendererB = static_cast<VexraEngine::MeshRenderer*>(Wrap(AddComponentByName(*b, "MeshRenderer", nullptr)));
    ShapeModule& shape = native->GetModules().shape;
    // Any address that cannot be a real mesh will do, as the setter may only keep or replace the
    // pointer.
    Mesh* sentinel = reinterpret_cast<Mesh*>(&shape);  // never read: only compared
    struct Case
    {
        const char* what;
        VexraEngine::MeshRenderer* renderer;
        bool keeps;
    };
    // The order of the rows matters, since each is judged against the renderer left by the row
    // before: A replaces none, A again changes nothing, B replaces A, null replaces B, and null
    // again changes nothing.
    const Case cases[] = {{"the first renderer", rendererA, false}, {"the same again", rendererA, true},
                          {"another", rendererB, false}, {"null", nullptr, false}, {"null again", nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Put back before each step, because a change of renderer drops the cached mesh.
        shape.cachedMesh = sentinel;
        PS::ShapeModule::SetMeshRenderer(system, c.renderer);
        EXPECT_EQ(shape.cachedMesh == sentinel, c.keeps);
        // The module refers to the renderer by instance id, with 0 for none.
        EXPECT_EQ(shape.meshRenderer.GetInstanceID(), c.renderer != nullptr ? Native(c.renderer)->GetInstanceID() : 0);
    }
    shape.cachedMesh = sentinel;
    PS::ShapeModule::SetSkinnedMeshRenderer(system, nullptr);
    EXPECT_EQ(shape.cachedMesh, sentinel);  // no skinned renderer before, none now
    shape.cachedMesh = nullptr;
}

TEST_F(ParticleSystemBindingsTest, ParticlesInAndOutAreBoundedByTheScriptsArray)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // Positions 1, 2 and 3 along x let the copies be told apart and their order be checked.
    Particles* three = Array({Record(1, 5, 10), Record(2, 5, 10), Record(3, 5, 10)});
    struct Case
    {
        int32_t size;
        int32_t stored;
    };
    // A negative size or one past the array's end means the whole array, so -1 and 99 both store
    // 3. A smaller size takes that many from the front, and 0 leaves the system empty.
    for (const Case& c : {Case{-1, 3}, Case{99, 3}, Case{3, 3}, Case{2, 2}, Case{0, 0}})
    {
        SCOPED_TRACE(c.size);
        system->SetParticles(three, c.size);
        EXPECT_EQ(system->get_particleCount(), c.stored);
    }
    // The last case left no particles, so the three are stored again, this time through the form
    // without a size.
    system->SetParticles(three);
    Particles* ten = Particles::New(10);
    // A fill pattern that shows later, byte by byte, which elements the call wrote to.
    std::memset(static_cast<void*>(ten->Elements()), 0x5A, 10 * sizeof(PS::Particle));
    // The answer is the number copied, the smaller of particles and array length: 3 of 10 here, 1
    // of 1 and 0 of 0 further down.
    EXPECT_EQ(system->GetParticles(ten), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ten->Elements()[i].m_Position.x, static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(ten->Elements()[i].m_Lifetime, 5.0f);
        EXPECT_FLOAT_EQ(ten->Elements()[i].m_StartLifetime, 10.0f);
    }
    // Elements 3 to 9 lie past the copied ones and must still hold the fill pattern, so the call
    // may not clear or pad the rest of the array.
    for (int32_t i = 3; i < 10; ++i)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&ten->Elements()[i]);
        for (size_t k = 0; k < sizeof(PS::Particle); ++k)
            ASSERT_EQ(bytes[k], 0x5A) << "element " << i;
    }
    Particles* one = Particles::New(1);
    EXPECT_EQ(system->GetParticles(one), 1);
    EXPECT_EQ(system->GetParticles(Particles::New(0)), 0);
    // A null array is refused in both directions, with the parameter's name as the message.
    EXPECT_MANAGED_THROW(system->GetParticles(nullptr), System::NullReferenceException, "particles");
    EXPECT_MANAGED_THROW(system->SetParticles(nullptr, 1), System::NullReferenceException, "particles");
    EXPECT_EQ(system->get_particleCount(), 3);  // a refused call changes nothing
}

TEST_F(ParticleSystemBindingsTest, PlayStopAndClearAnswerFalseAndAct)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // The false returned by these calls is no sign of failure: the system plays afterwards.
    // Callers must look at the state instead.
    EXPECT_FALSE(PS::Internal_Play(system));
    EXPECT_TRUE(system->get_isPlaying());
    // Ten frames of 0.05 add up to half a second, time enough for the system to emit.
    for (int i = 0; i < 10; ++i)
        Frame(0.05f);
    EXPECT_GT(system->get_particleCount(), 0);
    EXPECT_FALSE(PS::Internal_Stop(system, 1));  // stop emitting: the particles live on
    EXPECT_GT(system->get_particleCount(), 0);
    EXPECT_FALSE(PS::Internal_Clear(system));
    EXPECT_EQ(system->get_particleCount(), 0);
    // Started again so that behaviour 0 meets a playing system; unlike behaviour 1 above, it must
    // also leave no particles.
    EXPECT_FALSE(PS::Internal_Play(system));
    Frame(0.05f);
    EXPECT_FALSE(PS::Internal_Stop(system, 0));
    EXPECT_FALSE(system->get_isPlaying());
    EXPECT_EQ(system->get_particleCount(), 0);
}

// Emit adds the particles at once, unaged, with the system's start values; a stopped system lets
// them live out their life and stops again; a paused one keeps them still.
TEST_F(ParticleSystemBindingsTest, EmitAddsUnagedParticlesAndAStoppedSystemLetsThemLiveOut)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // Fixed values in place of the defaults, so that the exact lifetime and speed of each new
    // particle are known.
    native->GetModules().initial.startLifetime.SetScalarAndMode(kMinMaxConstant, 0.5f);
    native->GetModules().initial.startSpeed.SetScalarAndMode(kMinMaxConstant, 2.0f);
    // A count of 0 or below adds nothing and must not set the stopped system going either.
    for (int32_t count : {0, -4})
    {
        system->Emit(count);
        EXPECT_EQ(system->get_particleCount(), 0) << count;
        EXPECT_FALSE(system->get_isPlaying()) << count;
    }
    system->Emit(7);
    ASSERT_EQ(system->get_particleCount(), 7);
    // Emitting from a script counts as a change, like a call to a module setter.
    EXPECT_TRUE(native->GetPlayback().proceduralBroken);
    Particles* out = Particles::New(7);
    ASSERT_EQ(system->GetParticles(out), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        const PS::Particle& p = out->Elements()[i];
        EXPECT_FLOAT_EQ(p.m_Lifetime, 0.5f);
        EXPECT_FLOAT_EQ(p.m_StartLifetime, 0.5f);
        // Only the length of the velocity is checked, as its direction comes from the shape.
        EXPECT_NEAR(Magnitude(p.m_Velocity), 2.0f, 1e-4f);
    }
    // The stopped system moves them and emits nothing of its own.
    EXPECT_TRUE(system->get_isPlaying());
    Frame(0.1f);
    ASSERT_EQ(system->GetParticles(out), 7);
    // One frame of 0.1 takes the remaining lifetime from 0.5 to 0.4.
    EXPECT_NEAR(out->Elements()[0].m_Lifetime, 0.4f, 1e-4f);
    // Six more frames bring the age to 0.7, past the lifetime of 0.5, so all seven are gone and
    // the system no longer counts as playing.
    for (int i = 0; i < 6; ++i)
        Frame(0.1f);
    EXPECT_EQ(system->get_particleCount(), 0);
    EXPECT_FALSE(system->get_isPlaying());

    // Paused, a playing system's particles (the emitted ones too) stay as they are.
    EXPECT_FALSE(PS::Internal_Play(system));
    Frame(0.1f);
    EXPECT_FALSE(PS::Internal_Pause(system));
    EXPECT_FALSE(system->get_isPlaying());
    // Emit works on a paused system too, but must not set it moving again.
    system->Emit(3);
    // Read after the emit: the 3 new particles and whatever the one played frame produced, hence a
    // lower bound and not an exact count.
    const int32_t paused = system->get_particleCount();
    ASSERT_GE(paused, 3);
    Particles* before = Particles::New(paused);
    system->GetParticles(before);
    // Two frames that would age and move every particle if the pause did not hold.
    Frame(0.1f);
    Frame(0.1f);
    Particles* after = Particles::New(paused);
    ASSERT_EQ(system->GetParticles(after), paused);
    // The records are compared as raw bytes, so a change in any field shows, not just in position
    // or lifetime.
    EXPECT_EQ(std::memcmp(before->Elements(), after->Elements(), static_cast<size_t>(paused) * sizeof(PS::Particle)), 0);
    EXPECT_FALSE(PS::Internal_Play(system));  // continues, no restart
    // A restart would have thrown the particles away; going on from the pause keeps them all.
    EXPECT_EQ(system->get_particleCount(), paused);
    Frame(0.1f);
    EXPECT_TRUE(system->get_isPlaying());

    // The wrapper stays usable as a reference, but a call that needs the native system must raise.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(system->Emit(1), System::NullReferenceException, "");
}

// Simulate steps the given time at once and leaves the system paused; restart starts from nothing,
// and a time that is no number counts as 0.
TEST_F(ParticleSystemBindingsTest, SimulateStepsTheTimeAtOnceAndLeavesTheSystemPaused)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    // At 20 particles a second the expected counts follow from the time: 20 after 1 second and 10
    // for each half second. The tolerance of 2 leaves room for how the steps fall.
    native->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 20.0f);
    EXPECT_FALSE(PS::Internal_Simulate(system, 1.0f, true, true));
    EXPECT_TRUE(native->IsPaused());
    EXPECT_FALSE(system->get_isPlaying());
    const int32_t afterOne = system->get_particleCount();
    EXPECT_NEAR(afterOne, 20, 2);
    system->Simulate(0.5f, false);  // on from where it is
    // 20 from the first second plus 10 from the added half second.
    EXPECT_NEAR(system->get_particleCount(), 30, 2);
    system->Simulate(0.5f);  // restarted: half a second's worth
    EXPECT_NEAR(system->get_particleCount(), 10, 2);
    Frame(0.1f);
    EXPECT_NEAR(system->get_particleCount(), 10, 2);  // paused: the frames leave it
    // A NaN compares false with everything, so a plain test for a time below 0 would let it
    // through; it needs care of its own.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -3.0f})
    {
        SCOPED_TRACE(bad);
        system->Simulate(bad);
        // The call restarts the system and then steps no time, so even the particles from before
        // are gone.
        EXPECT_EQ(system->get_particleCount(), 0);
        EXPECT_TRUE(native->IsPaused());
    }
}

// The older emitter's range as stored, and Emit2's burst of exactly that many (none for 0 or below).
TEST_F(ParticleSystemBindingsTest, TheOlderEmitterAnswersItsRangeAndEmitsTheCountItIsGiven)
{
    GameObject* go = MakeGameObject("Smoke");
    auto* emitter = static_cast<::ParticleEmitter*>(AddComponentByName(*go, "PointParticleEmitter", nullptr));
    ASSERT_NE(emitter, nullptr);
    // Switched off so that only the explicit calls below add particles and the sizes can be
    // counted exactly.
    emitter->emit = false;
    emitter->minEmission = 3.0f;
    emitter->maxEmission = 8.0f;
    auto* managed = static_cast<VexraEngine::ParticleEmitter*>(Wrap(emitter));
    EXPECT_EQ(managed->get_minEmission(), 3.0f);
    EXPECT_EQ(managed->get_maxEmission(), 8.0f);
    // Neither count may add a particle, nor may -2 be turned into some large unsigned number.
    for (int32_t count : {0, -2})
        managed->Emit2(count);
    EXPECT_EQ(emitter->GetParticles().size(), 0u);
    managed->Emit2(5);
    EXPECT_EQ(emitter->GetParticles().size(), 5u);
    managed->Emit();  // a count in the range
    // Five are there already, and the range 3 to 8 adds to them: 5 + 3 = 8 at least, 5 + 8 = 13 at
    // most.
    EXPECT_GE(emitter->GetParticles().size(), 8u);
    EXPECT_LE(emitter->GetParticles().size(), 13u);
    // A range from 2.0 to 2.9 always draws a count that truncates to 2.
    emitter->minEmission = 2.0f;
    emitter->maxEmission = 2.9f;
    // Repeated because the count is drawn at random; one pass could come out as 2 by luck.
    for (int i = 0; i < 5; ++i)
    {
        // Read anew on each pass, as the particles of earlier bursts are still there.
        const size_t before = emitter->GetParticles().size();
        managed->Emit();
        EXPECT_EQ(emitter->GetParticles().size(), before + 2);
    }
    DestroyObject(emitter);
    EXPECT_MANAGED_THROW(managed->Emit2(1), System::NullReferenceException, "");
}

// A script plays a system, reads its particles, sends half towards a floor and half towards a wall
// (two collision planes) and reads each plane's events: exactly those the plane received, the list's
// count the number copied even though its storage holds the system's total.
TEST_F(ParticleSystemBindingsTest, AScriptReadsAndMovesParticlesAndReadsExactlyOnePlanesCollisionEvents)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    GameObject* wallObject = MakeGameObject("Wall");
    GameObject* floorObject = MakeGameObject("Floor");
    Transform& wall = TransformOf(wallObject);
    Transform& floor = TransformOf(floorObject);
    // The plane faces along its transform's up axis. A quarter turn of -90 degrees about x takes
    // (0, 1, 0) to (0, 0, -1), so the wall at z = 2 faces back towards the emitter at the origin.
    wall.SetPositionAndRotation(Vector3f(0, 0, 2), AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707963f));
    // Left unrotated, the plane faces straight up from y = -1.
    floor.SetPositionAndRotation(Vector3f(0, -1, 0), Quaternionf::identity);
    CollisionModule& collision = native->GetModules().collision;
    collision.enabled = true;
    collision.collisionMessages = true;
    collision.planes[0] = &wall;
    collision.planes[1] = &floor;
    // 100 a second over the four frames of 0.05 below gives about 20 particles, well above the 4
    // needed to have some for each plane.
    native->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 100.0f);

    system->Play();
    for (int i = 0; i < 4; ++i)
        Frame(0.05f);
    const int32_t n = system->get_particleCount();
    ASSERT_GE(n, 4);
    // Five elements longer than needed, to show that the answer is the particle count and not the
    // array's length.
    Particles* particles = Particles::New(n + 5);
    ASSERT_EQ(system->GetParticles(particles), n);
    const float startLifetime = native->GetModules().initial.startLifetime.scalar;
    for (int32_t i = 0; i < n; ++i)
    {
        const PS::Particle& p = particles->Elements()[i];
        // The particles have left the origin along z but are still short of the wall, so none has
        // collided before the script moves them.
        EXPECT_GT(p.m_Position.z, 0.0f);
        EXPECT_LT(p.m_Position.z, 1.5f);
        EXPECT_GT(p.m_Lifetime, 0.0f);
        EXPECT_LE(p.m_Lifetime, startLifetime);
        EXPECT_FLOAT_EQ(p.m_StartLifetime, startLifetime);
    }
    for (int32_t i = 0; i < n; ++i)
    {
        PS::Particle& p = particles->Elements()[i];
        // Even indices go to the floor and odd ones to the wall, so with at least 4 particles each
        // plane gets two or more.
        const bool down = i % 2 == 0;
        p.m_Position = down ? Vector3f(0, -0.5f, 0) : Vector3f(0, 0, 1.5f);
        // Fast enough to cross within one frame: 20 * 0.05 = 1, which would take y from -0.5 to
        // -1.5, past the floor at -1, and z from 1.5 to 2.5, past the wall at 2.
        p.m_Velocity = down ? Vector3f(0, -20, 0) : Vector3f(0, 0, 20);
    }
    // Passing n leaves out the five spare elements at the end of the array.
    system->SetParticles(particles, n);
    Particles* moved = Particles::New(n);
    ASSERT_EQ(system->GetParticles(moved), n);
    EXPECT_EQ(moved->Elements()[0].m_Position.y, -0.5f);
    EXPECT_EQ(moved->Elements()[1].m_Position.z, 1.5f);

    Frame(0.05f);
    // Refers to the store's own events, so no frame may run while the loop below compares against
    // them.
    const auto& recorded = native->GetStore().collisionEvents;
    struct Case
    {
        const char* what;
        GameObject* plane;
        Vector3f normal;
    };
    const Case cases[] = {{"the wall", wallObject, Vector3f(0, 0, -1)}, {"the floor", floorObject, Vector3f(0, 1, 0)}};
    // Both planes read into the same list, so the second call has to replace the first plane's
    // events and not add to them.
    auto* list = cv::New<System::Collections::Generic::List<VexraEngine::ParticleCollisionEvent>>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Events carry the id of the plane's transform, while the script asks with the game
        // object; the call has to bridge the two.
        const int32_t id = TransformOf(c.plane).GetInstanceID();
        int32_t expected = 0;
        // The expected count is taken from the native events themselves, so it holds however many
        // particles really hit.
        for (const ParticleCollisionEvent& e : recorded)
            expected += e.colliderInstanceID == id ? 1 : 0;
        ASSERT_GT(expected, 0);
        ASSERT_LT(expected, static_cast<int32_t>(recorded.size()));  // the other plane was hit too
        const int32_t version = list->_version;
        EXPECT_EQ(VexraEngine::ParticleSystemExtensionsImpl::GetCollisionEvents(system, static_cast<VexraEngine::GameObject*>(Wrap(c.plane)), list),
                  expected);
        EXPECT_EQ(list->get_Count(), expected);
        EXPECT_GE(list->get_Capacity(), static_cast<int32_t>(recorded.size()));
        // Enumerators of a managed list compare its version to notice changes. Filling the storage
        // directly must therefore still advance it, and by one for the whole call.
        EXPECT_EQ(list->_version, version + 1);
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            const VexraEngine::ParticleCollisionEvent e = (*list)[i];
            EXPECT_EQ(e.m_ColliderInstanceID, id);
            EXPECT_TRUE(Near(e.get_normal(), c.normal));
            // Looked up again from the id, it must give the very wrapper that the transform
            // already has, not a new one.
            EXPECT_EQ(e.get_collider(), Wrap(&TransformOf(c.plane)));
        }
    }
    EXPECT_MANAGED_THROW(VexraEngine::ParticleSystemExtensionsImpl::GetCollisionEvents(
                             system, static_cast<VexraEngine::GameObject*>(Wrap(wallObject)), nullptr),
                         System::ArgumentException, "The list collisionEvents cannot be null");
    EXPECT_MANAGED_THROW(VexraEngine::ParticleSystemExtensionsImpl::GetCollisionEvents(system, nullptr, list),
                         System::NullReferenceException, "");
    // The collider of an id: none for 0, a missing object or one that is no component.
    EXPECT_EQ(VexraEngine::ParticleCollisionEvent::InstanceIDToColliderComponent(0), nullptr);
    // This object exists, but a game object is no component, so the lookup must check the type and
    // not just the id.
    EXPECT_EQ(VexraEngine::ParticleCollisionEvent::InstanceIDToColliderComponent(wallObject->GetInstanceID()), nullptr);
    EXPECT_EQ(VexraEngine::ParticleCollisionEvent::InstanceIDToColliderComponent(0x7FFFFFF0), nullptr);
    EXPECT_EQ(VexraEngine::ParticleCollisionEvent::InstanceIDToColliderComponent(wall.GetInstanceID()), Wrap(&wall));
}

// Play, stop and clear with children walk the systems below the root through child game objects
// that carry a system: a system behind a child without one is not reached.
TEST_F(ParticleSystemBindingsTest, PlayStopAndClearWalkTheChildSystemsAChildWithoutOneEndsItsBranch)
{
    // Indices 0 to 4 stand for root, child, grandchild, second and hidden, the same order as in
    // the array of wrappers below.
    ParticleSystem* natives[5] = {};
    PS* root = MakeSystem(&natives[0]);
    PS* child = MakeSystem(&natives[1]);
    PS* grandchild = MakeSystem(&natives[2]);
    PS* second = MakeSystem(&natives[3]);
    PS* hidden = MakeSystem(&natives[4]);   // below a plain child
    GameObject* plain = MakeGameObject("Plain");
    // Places the game object of one system under another transform.
    auto parent = [](ParticleSystem* native, Transform& to) {
        native->GetGameObject().QueryComponent<Transform>()->SetParent(&to);
    };
    Transform& rootTransform = *natives[0]->GetGameObject().QueryComponent<Transform>();
    parent(natives[1], rootTransform);
    parent(natives[2], *natives[1]->GetGameObject().QueryComponent<Transform>());
    TransformOf(plain).SetParent(&rootTransform);
    parent(natives[4], TransformOf(plain));
    // Attached after the plain child, so a walk that gave up entirely at the plain child, and not
    // just on its branch, would miss this one.
    parent(natives[3], rootTransform);
    PS* all[] = {root, child, grandchild, second, hidden};
    // One character per system in the order of all: "P----" means that only the root plays.
    auto playing = [&] {
        std::string marks;
        for (PS* system : all)
            marks += system->get_isPlaying() ? 'P' : '-';
        return marks;
    };
    // Reads like playing: N for a system with particles and 0 for one without.
    auto counts = [&] {
        std::string marks;
        for (PS* system : all)
            marks += system->get_particleCount() > 0 ? 'N' : '0';
        return marks;
    };

    root->Play(false);
    // Without children the call stays at the root.
    EXPECT_EQ(playing(), "P----");
    root->Play();
    // The grandchild is reached through its parent's system; the hidden one is not, as the plain
    // object above it carries none.
    EXPECT_EQ(playing(), "PPPP-");
    for (int i = 0; i < 5; ++i)
        Frame(0.05f);
    EXPECT_EQ(counts(), "NNNN0");
    // Stop without arguments stops emitting below too and lets the particles alive finish: the
    // counts stay as they were over the next frames.
    root->Stop();
    int32_t before[5];
    // The counts are kept and not just their marks, so that both a loss and a continued emission
    // would show.
    for (int i = 0; i < 5; ++i)
        before[i] = all[i]->get_particleCount();
    // The systems ran for 0.25 seconds before the stop, so after these 0.4 no particle is older
    // than 0.65. The equal counts rely on a start lifetime longer than that.
    Frame(0.2f);
    Frame(0.2f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i]->get_particleCount(), before[i]) << i;
    EXPECT_EQ(counts(), "NNNN0");
    child->Clear(false);
    // Only the child is emptied; its own child keeps its particles because the call was made
    // without children.
    EXPECT_EQ(counts(), "N0NN0");
    root->Clear();
    EXPECT_EQ(counts(), "00000");
    // Stop behaviour 0 clears as it stops, over the children as well.
    child->Play();
    for (int i = 0; i < 5; ++i)
        Frame(0.05f);
    // The walk starts at the system it is called on: child and grandchild play, while the root
    // above them stays stopped.
    EXPECT_EQ(playing(), "-PP--");
    EXPECT_EQ(counts(), "0NN00");
    root->Stop(true, 0);
    EXPECT_EQ(playing(), "-----");
    EXPECT_EQ(counts(), "00000");
    // A destroyed child system ends its branch like a missing one.
    DestroyObject(natives[1]);
    // The grandchild's game object still hangs in the tree, but the object above it now has no
    // system, so the walk turns back there and still goes on to the second child.
    root->Play();
    EXPECT_FALSE(grandchild->get_isPlaying());
    EXPECT_TRUE(second->get_isPlaying());
}

// A visitor that asks to stop ends the walk there: later systems are not visited.
TEST_F(ParticleSystemBindingsTest, AVisitorAskingToStopEndsTheWalk)
{
    ParticleSystem* natives[3] = {};
    PS* root = MakeSystem(&natives[0]);
    MakeSystem(&natives[1]);
    MakeSystem(&natives[2]);
    Transform& rootTransform = *natives[0]->GetGameObject().QueryComponent<Transform>();
    for (int i = 1; i < 3; ++i)
        natives[i]->GetGameObject().QueryComponent<Transform>()->SetParent(&rootTransform);
    // Counts the visits through a pointer copied into the lambda, so this variable must outlive
    // both visitors.
    int32_t visits = 0;
    int32_t* counter = &visits;
    // Answering true asks to stop. The root is visit 1 and the first child visit 2, so the third
    // system must not be visited.
    auto* stopAtFirstChild = PS::SystemVisitor::FromLambda([counter](PS*) { return ++*counter == 2; });
    // The result tells how the walk ended: true when a visitor stopped it, false when it ran to
    // the end.
    EXPECT_TRUE(root->IterateParticleSystems(true, stopAtFirstChild));
    EXPECT_EQ(visits, 2);
    visits = 0;
    // The counter only rises from 0, so this visitor never asks to stop and all three systems are
    // visited.
    auto* never = PS::SystemVisitor::FromLambda([counter](PS*) { return ++*counter < 0; });
    EXPECT_FALSE(root->IterateParticleSystems(true, never));
    EXPECT_EQ(visits, 3);
    EXPECT_FALSE(root->IterateParticleSystems(false, never));
    // Not reset since the walk before: its 3 visits plus the root alone make 4.
    EXPECT_EQ(visits, 4);
}

// The checked collision events: the game object before the list; a game object without
// collisions empties the list and answers 0.
TEST_F(ParticleSystemBindingsTest, CollisionEventsCheckTheGameObjectBeforeTheList)
{
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    using Events = System::Collections::Generic::List<VexraEngine::ParticleCollisionEvent>;
    auto* events = cv::New<Events>();
    // One event put in beforehand makes both outcomes visible: a refused call must leave it there,
    // a successful one must remove it.
    events->Add(VexraEngine::ParticleCollisionEvent{});
    GameObject* gone = MakeGameObject("Gone");
    // Taken while the object lives, to have a wrapper whose native object is gone in the second
    // case.
    auto* goneWrapper = static_cast<VexraEngine::GameObject*>(Wrap(gone));
    DestroyObject(gone);
    auto* target = static_cast<VexraEngine::GameObject*>(Wrap(MakeGameObject("Target")));
    struct Case
    {
        VexraEngine::GameObject* go;
        Events* list;
        const char* parameter;
    };
    // The first case has both arguments null and must name "go", which proves the order of the
    // checks. The second shows that a destroyed game object is refused like a null one.
    for (const Case& c : {Case{nullptr, nullptr, "go"}, Case{goneWrapper, events, "go"}, Case{target, nullptr, "collisionEvents"}})
    {
        SCOPED_TRACE(c.parameter);
        // Caught by hand because the check is on the exception's parameter name. The failure line
        // is reached only if nothing was raised.
        try
        {
            VexraEngine::ParticleSystemCollisionExtensions::GetCollisionEvents(system, c.go, c.list);
            ADD_FAILURE() << "no exception";
        }
        catch (System::ArgumentNullException* e)
        {
            EXPECT_TRUE(e->paramName == cv::Str(c.parameter));
        }
    }
    // The refused calls, one of which was given this list, have not touched it.
    EXPECT_EQ(events->get_Count(), 1);
    EXPECT_EQ(VexraEngine::ParticleSystemCollisionExtensions::GetCollisionEvents(system, target, events), 0);
    EXPECT_EQ(events->get_Count(), 0);
}

TEST_F(ParticleSystemBindingsTest, CurveAndGradientRecordsFromOneValueAndTheModuleAccessors)
{
    // A plain number converts to a constant curve: mode 0 with the value in the maximum, the other
    // fields zero or null.
    const PS::MinMaxCurve five = 5.0f;
    EXPECT_EQ(five.m_Mode, 0);
    EXPECT_EQ(five.m_ConstantMax, 5.0f);
    EXPECT_EQ(five.get_constant(), 5.0f);
    EXPECT_EQ(five.m_ConstantMin, 0.0f);
    EXPECT_EQ(five.m_CurveMultiplier, 0.0f);
    EXPECT_EQ(five.m_CurveMin, nullptr);
    EXPECT_EQ(five.m_CurveMax, nullptr);
    const PS::MinMaxGradient red = ColorRGBAf(1, 0, 0, 1);
    EXPECT_EQ(red.m_Mode, 0);
    // A single colour goes into the maximum as well; the minimum stays opaque black.
    EXPECT_EQ(red.m_ColorMin, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(red.m_ColorMax, ColorRGBAf(1, 0, 0, 1));
    VexraEngine::Gradient* gradient = VexraEngine::Gradient::Create();
    const PS::MinMaxGradient fromGradient = gradient;
    EXPECT_EQ(fromGradient.m_Mode, 1);
    EXPECT_EQ(fromGradient.m_GradientMin, nullptr);
    // The record refers to the same gradient object and does not copy it.
    EXPECT_EQ(fromGradient.m_GradientMax, gradient);
    EXPECT_EQ(fromGradient.m_ColorMin, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(fromGradient.m_ColorMax, ColorRGBAf(0, 0, 0, 1));

    // Each module property is a new record over the system; its accessors reach the system.
    ParticleSystem* native = nullptr;
    PS* system = MakeSystem(&native);
    PS::MainModule main = system->get_main();
    // The record holds a reference to the system and not the values, so what is written through
    // one record is read back through another.
    EXPECT_EQ(main.m_ParticleSystem, system);
    main.set_startLifetimeMultiplier(3.0f);
    main.set_startSizeMultiplier(0.5f);
    main.set_simulationSpace(1);
    EXPECT_EQ(system->get_main().get_startLifetimeMultiplier(), 3.0f);
    EXPECT_EQ(system->get_main().get_startSizeMultiplier(), 0.5f);
    EXPECT_EQ(system->get_main().get_simulationSpace(), 1);
    // The number becomes a constant curve by the conversion checked above before it reaches the
    // setter.
    main.set_startSpeed(4.0f);
    EXPECT_EQ(native->GetModules().initial.startSpeed.scalar, 4.0f);
    // A record of a destroyed system raises from its setters.
    DestroyObject(native);
    // Taken before the destruction, the record still refers to the wrapper, and the setter finds
    // no native system behind it. A record made afterwards, as on the next line, fares no better.
    EXPECT_MANAGED_THROW(main.set_startLifetimeMultiplier(1.0f), System::NullReferenceException, kOwnModule);
    EXPECT_MANAGED_THROW(PS::ShapeModule{system}.set_shapeType(2), System::NullReferenceException, kOwnModule);
}
