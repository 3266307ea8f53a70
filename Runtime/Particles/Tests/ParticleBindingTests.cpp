// The animatable module properties: lookup by the CRC-32 of their names, the get and set
// conventions, and the wait for the system's update job before a write.
#include <atomic>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Particles/Modules/ParticleModuleBindings.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleBindingTest = ParticleTest;

// An unknown name fails the test with that name in the message, yet the caller still gets a valid
// reference. That empty record is why Set and Get check its bindings pointer before calling
// through it.
const PropertyBindingRecord& Record(const char* name)
{
    // Static because the function returns a reference to it, which must stay valid after the call.
    static const PropertyBindingRecord none;
    const PropertyBindingRecord* r = GetParticlePropertyBindings().Find(name);
    EXPECT_NE(r, nullptr) << name;
    return r != nullptr ? *r : none;
}

// Writes through the table the record points to, passing the record's index. An index means
// something only together with its table: 3 is the start lifetime in the initial module and a
// burst's minimum count in the emission module. An unknown name writes nothing.
void Set(ParticleSystem& system, const char* name, float value)
{
    const PropertyBindingRecord& r = Record(name);
    if (r.bindings != nullptr)
        r.bindings->Set(system, r.index, value);
}

float Get(ParticleSystem& system, const char* name)
{
    const PropertyBindingRecord& r = Record(name);
    // NAN equals nothing, itself included, so a missing property also fails whatever equality
    // check the caller makes on the result.
    return r.bindings != nullptr ? r.bindings->Get(system, r.index) : NAN;
}

TEST(ParticleBindings, PropertiesAreFoundByTheExactChecksumOfTheirNames)
{
    const ParticleSystemPropertyBinding& bindings = GetParticlePropertyBindings();
    const char* name = "InheritVelocityModule.enabled";
    // The key covers the bytes of the name without its terminating zero.
    const PropertyBindingRecord* byKey = bindings.Find(CRC32::Compute(name, std::strlen(name)));
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(byKey->index, 0);
    EXPECT_EQ(byKey->valueType, ParticlePropertyType::kBool);
    // Case is not folded: a different letter gives a different checksum, so the lower-case
    // spelling finds no record.
    EXPECT_EQ(bindings.Find("inheritvelocitymodule.enabled"), nullptr);

    struct Case
    {
        const char* name;
        bool found;
        ParticlePropertyType type;
        // Position inside the module's own table, so the numbers start again for each module. Rows
        // with found false leave type and index unchecked.
        int index;
    };
    // The indices pin the order of the tables. The start colour's channels run from 11
    // (minColor.r) to 18 (maxColor.a), eight floats in a row, and the burst count at 43 follows
    // directly on the last burst slot's repeat interval at 42. A field inserted into a table
    // shifts each index after it.
    const Case cases[] = {
        {"looping", true, ParticlePropertyType::kBool, 0},
        {"simulationSpeed", true, ParticlePropertyType::kFloat, 1},
        {"startDelay", true, ParticlePropertyType::kFloat, 2},
        {"InitialModule.startLifetime.scalar", true, ParticlePropertyType::kFloat, 3},
        {"InitialModule.startColor.minColor.r", true, ParticlePropertyType::kFloat, 11},
        {"InitialModule.startColor.maxColor.a", true, ParticlePropertyType::kFloat, 18},
        {"InitialModule.gravityModifier.scalar", true, ParticlePropertyType::kFloat, 20},
        {"EmissionModule.m_Bursts.Array.data[0].minCount", true, ParticlePropertyType::kFloat, 3},
        {"EmissionModule.m_Bursts.Array.data[7].repeatInterval", true, ParticlePropertyType::kFloat, 42},
        {"EmissionModule.m_BurstCount", true, ParticlePropertyType::kFloat, 43},
        {"ForceModule.randomizePerFrame", true, ParticlePropertyType::kBool, 4},
        {"ClampVelocityModule.magnitude", true, ParticlePropertyType::kFloat, 4},
        {"ClampVelocityModule.dampen", true, ParticlePropertyType::kFloat, 5},
        {"InheritVelocityModule.m_Curve.scalar", true, ParticlePropertyType::kFloat, 1},
        {"RotationModule.curve.scalar", true, ParticlePropertyType::kFloat, 3},
        {"SizeBySpeedModule.range.y", true, ParticlePropertyType::kFloat, 5},
        {"ColorBySpeedModule.range.y", true, ParticlePropertyType::kFloat, 10},
        {"ColorModule.gradient.maxColor.b", true, ParticlePropertyType::kFloat, 7},
        // Not animatable: the main module's flag, a lower constant, a tenth slot, a suffixed limit.
        {"InitialModule.enabled", false, {}, 0},
        {"InitialModule.startLifetime.minScalar", false, {}, 0},
        {"EmissionModule.m_Bursts.Array.data[8].time", false, {}, 0},
        {"ClampVelocityModule.magnitude.scalar", false, {}, 0},
        {"InheritVelocityModule.m_Mode", false, {}, 0},
        {"SubModule.enabled", false, {}, 0},
    };
    for (const Case& c : cases)
    {
        const PropertyBindingRecord* r = bindings.Find(c.name);
        ASSERT_EQ(r != nullptr, c.found) << c.name;
        // Only rows expected to be absent get here with null, since the assertion above ends the
        // test on a mismatch.
        if (r == nullptr)
            continue;
        EXPECT_EQ(r->valueType, c.type) << c.name;
        EXPECT_EQ(r->index, c.index) << c.name;
    }
    // Sorted by key with every key once, so bisection finds each one.
    const auto& records = bindings.GetRecords();
    // Comparing neighbours with a strict less-than catches a wrong order and a repeated key at
    // once. Two names whose checksums collided would show up here as equal neighbours.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_LT(records[i - 1].key, records[i].key);
}

// Each row is written and read back by name, so the expected value is what the setter stored,
// after any threshold, truncation or clamp.
TEST_F(ParticleBindingTest, SettersFollowTheOnOffScalarAndCountConventions)
{
    struct Case
    {
        const char* name;
        float value, expected;
    };
    // The on/off rows fix a threshold on the magnitude, not the sign: -0.5 turns a flag on, 0.0011
    // does too, while 0.0005 and -0.001 leave it off. Counts drop their fraction and stop at 0, so
    // 7.9 gives 7 and -3 gives 0, and NAN becomes 0. Plain floats are stored as given, even
    // outside a sensible range such as a dampen of 1.5.
    const Case cases[] = {
        {"InheritVelocityModule.enabled", 0.0005f, 0.0f},
        {"InheritVelocityModule.enabled", -0.5f, 1.0f},
        {"VelocityModule.enabled", 0.0011f, 1.0f},
        {"ColorModule.enabled", -0.001f, 0.0f},
        {"ForceModule.randomizePerFrame", 1.0f, 1.0f},
        {"ForceModule.randomizePerFrame", 0.0005f, 0.0f},
        {"looping", 0.0005f, 0.0f},
        {"simulationSpeed", 250.0f, 250.0f},  // stored unclamped
        {"ClampVelocityModule.dampen", 1.5f, 1.5f},
        {"InitialModule.randomizeRotationDirection", 0.25f, 0.25f},
        {"InitialModule.startColor.maxColor.a", 0.25f, 0.25f},
        {"EmissionModule.m_Bursts.Array.data[2].minCount", 7.9f, 7.0f},  // truncated
        {"EmissionModule.m_Bursts.Array.data[2].minCount", -3.0f, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[5].cycleCount", NAN, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[5].time", 2.5f, 2.5f},
        {"EmissionModule.m_BurstCount", 3.7f, 3.0f},
        // More than the eight slots, or fewer than none, would send the counting past the slots.
        {"EmissionModule.m_BurstCount", 12.0f, 8.0f},
        {"EmissionModule.m_BurstCount", -3.0f, 0.0f},
        {"EmissionModule.m_BurstCount", 1e20f, 8.0f},
    };
    // One system serves all rows, so where a property appears more than once the last row decides
    // the final state: the minimum count of burst 2 ends at 0, not 7, and the burst count at 8.
    ParticleSystem* system = MakeSystem();
    for (const Case& c : cases)
    {
        Set(*system, c.name, c.value);
        EXPECT_EQ(Get(*system, c.name), c.expected) << c.name << " set to " << c.value;
    }
    // The fields are read directly as well, because a Set and a Get that agreed on the same wrong
    // field would pass the loop above.
    const ParticleSystemModules& m = system->GetModules();
    EXPECT_EQ(m.emission.bursts[2].minCount, 0u);
    EXPECT_EQ(m.emission.bursts[5].time, 2.5f);
    EXPECT_EQ(m.initial.startColor.maxColor.a, 0.25f);
    EXPECT_EQ(m.emission.burstCount, 8);
    EXPECT_EQ(system->GetSettings().simulationSpeed, 250.0f);

    // Indices outside a table read 0 and write nothing.
    const PropertyBindingRecord& dampen = Record("ClampVelocityModule.dampen");
    // Dampen has index 5, so -1 and 6 are the nearest values on either side of the table and 1000
    // is far outside.
    for (int index : {-1, 6, 1000})
    {
        dampen.bindings->Set(*system, index, 9.0f);
        EXPECT_EQ(dampen.bindings->Get(*system, index), 0.0f);
    }
    // Both neighbours at the end of the table kept their values: dampen the 1.5 from its row, and
    // magnitude, which no row sets, its 1.
    EXPECT_EQ(m.clampVelocity.dampen, 1.5f);
    EXPECT_EQ(m.clampVelocity.magnitude.scalar, 1.0f);
}

TEST_F(ParticleBindingTest, TheOtherModulesTablesReachTheirFieldsWithTheirOwnConventions)
{
    ParticleSystem* system = MakeSystem();
    // A live reference, not a copy: the rows below hold addresses inside it, and each address is
    // read again after its set.
    const ParticleSystemModules& m = system->GetModules();
    struct Case
    {
        const char* name;
        ParticlePropertyType type;
        int index;
        float value, expected;
        const void* field;  // what the set must have written (a float, bool, int or curve scalar)
    };
    using T = ParticlePropertyType;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"ShapeModule.enabled", T::kBool, 0, 0.0005f, 0.0f, &m.shape.enabled},
        {"ShapeModule.radius.speed.scalar", T::kFloat, 3, 2.5f, 2.5f, &m.shape.radius.speed.scalar},
        {"ShapeModule.arc.spread", T::kFloat, 10, 0.25f, 0.25f, &m.shape.arc.spread},
        // An integer truncated toward zero; not a number and values past the range stay defined.
        {"ShapeModule.m_MeshMaterialIndex", T::kFloat, 12, -2.9f, -2.0f, &m.shape.meshMaterialIndex},
        {"ShapeModule.m_MeshMaterialIndex", T::kFloat, 12, nan, 0.0f, &m.shape.meshMaterialIndex},
        {"ShapeModule.m_MeshMaterialIndex", T::kFloat, 12, 1e20f, 2147483647.0f, &m.shape.meshMaterialIndex},
        {"ShapeModule.m_UseMeshColors", T::kBool, 19, 0.0f, 0.0f, &m.shape.useMeshColors},
        {"UVModule.startFrame.scalar", T::kFloat, 2, 0.5f, 0.5f, &m.uv.startFrame.scalar},
        {"ExternalForcesModule.multiplier", T::kFloat, 1, -3.0f, -3.0f, &m.externalForces.multiplier},
        // Damping turns on for any value other than 0, unlike the on/off threshold.
        {"NoiseModule.damping", T::kBool, 5, 0.0005f, 1.0f, &m.noise.damping},
        {"NoiseModule.damping", T::kBool, 5, 0.0f, 0.0f, &m.noise.damping},
        {"NoiseModule.frequency", T::kFloat, 4, -1.0f, -1.0f, &m.noise.frequency},  // unclamped
        {"NoiseModule.remapZ.scalar", T::kFloat, 11, 4.0f, 4.0f, &m.noise.remapZ.scalar},
        {"CollisionModule.m_EnergyLossOnCollision.scalar", T::kFloat, 3, 0.75f, 0.75f,
         &m.collision.energyLossOnCollision.scalar},
        // A flag registered with the float type.
        {"CollisionModule.collidesWithDynamic", T::kFloat, 6, 0.0005f, 0.0f, &m.collision.collidesWithDynamic},
        {"CollisionModule.radiusScale", T::kFloat, 8, 0.5f, 0.5f, &m.collision.radiusScale},
        {"TriggerModule.radiusScale", T::kFloat, 1, 7.0f, 7.0f, &m.trigger.radiusScale},
        {"LightsModule.useParticleColor", T::kBool, 3, 0.0f, 0.0f, &m.lights.color},
        {"LightsModule.alphaAffectsIntensity", T::kBool, 5, 0.0f, 0.0f, &m.lights.intensity},
        {"LightsModule.intensityCurve.scalar", T::kFloat, 7, 3.0f, 3.0f, &m.lights.intensityCurve.scalar},
        {"TrailModule.colorOverLifetime.minColor.r", T::kFloat, 8, 0.5f, 0.5f, &m.trail.colorOverLifetime.minColor.r},
        {"TrailModule.widthOverTrail.scalar", T::kFloat, 16, 0.25f, 0.25f, &m.trail.widthOverTrail.scalar},
        {"TrailModule.colorOverTrail.maxColor.a", T::kFloat, 24, 0.125f, 0.125f, &m.trail.colorOverTrail.maxColor.a},
        {"CustomDataModule.vector0_0.scalar", T::kFloat, 1, 6.0f, 6.0f, &m.customData.vectors[0][0].scalar},
        {"CustomDataModule.vector1_3.scalar", T::kFloat, 8, 9.0f, 9.0f, &m.customData.vectors[1][3].scalar},
        {"CustomDataModule.color0.maxColor.a", T::kFloat, 16, 0.5f, 0.5f, &m.customData.color[0].maxColor.a},
        {"CustomDataModule.color1.minColor.r", T::kFloat, 17, 0.25f, 0.25f, &m.customData.color[1].minColor.r},
        {"CustomDataModule.color1.maxColor.a", T::kFloat, 24, 0.75f, 0.75f, &m.customData.color[1].maxColor.a},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PropertyBindingRecord& r = Record(c.name);
        ASSERT_NE(r.bindings, nullptr);
        EXPECT_EQ(r.valueType, c.type);
        EXPECT_EQ(r.index, c.index);
        Set(*system, c.name, c.value);
        EXPECT_EQ(Get(*system, c.name), c.expected);
        float written;
        // The field's address picks how to read it, as the pointer has lost its type. For the 1e20
        // row the largest int converts to the float 2147483648, which is also what the literal
        // 2147483647.0f rounds to, so the exact comparison holds.
        if (c.field == &m.shape.meshMaterialIndex)
            written = static_cast<float>(m.shape.meshMaterialIndex);
        else if (c.type == T::kBool || c.field == &m.collision.collidesWithDynamic)
            written = *static_cast<const bool*>(c.field) ? 1.0f : 0.0f;
        else
            written = *static_cast<const float*>(c.field);
        // Checks the memory itself, so an index that Set and Get both map to the wrong field is
        // still caught.
        EXPECT_EQ(written, c.expected);
    }
    // The last row of each table is the last index: one past reads 0 and writes nothing.
    const PropertyBindingRecord& trail = Record("TrailModule.enabled");
    trail.bindings->Set(*system, 25, 5.0f);
    EXPECT_EQ(trail.bindings->Get(*system, 25), 0.0f);
    // Not animatable: modes and counts.
    for (const char* name : {"CustomDataModule.mode0", "NoiseModule.octaves", "TrailModule.textureMode", "UVModule.tilesX"})
        EXPECT_EQ(GetParticlePropertyBindings().Find(name), nullptr) << name;
}

// Setting the scalar of a property in curve mode must scale what the curve evaluates to, whether
// it runs in the optimized form or from its keys.
TEST_F(ParticleBindingTest, ScalarOfACurveRescalesEveryValueAndRebuildsItsForm)
{
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        // Whether the curve can take the optimized form. The three-key row can and the five-key
        // row cannot, so both ways of evaluating are covered.
        bool optimized;
    };
    const Case cases[] = {
        {"bend", {Keyframe(0, 0.5f, 0, 1), Keyframe(0.4f, 1, 0, 0), Keyframe(1, 0.25f)}, true},
        {"five keys", {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.5f, 0.5f), Keyframe(0.7f, 2), Keyframe(1, 1)}, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        MinMaxCurve& lifetime = system->GetModules().initial.startLifetime;
        // Starting from a scalar of 1 makes the later set to 2 an exact doubling.
        lifetime.SetScalarAndMode(kMinMaxCurve, 1.0f);
        lifetime.GetMaxCurve().Assign(c.keys.data(), c.keys.data() + c.keys.size());
        // Built after the keys are assigned, because the form is derived from them.
        ASSERT_EQ(lifetime.BuildOptimizedCurves(), c.optimized) << c.name;
        // Times inside different segments, plus 0.4 exactly on the middle key of the first row and
        // 1 on the last key of both.
        const Float4 t(0.1f, 0.4f, 0.65f, 1.0f);
        const Float4 before = lifetime.EvaluateFour(t, Float4(0.5f));
        Set(*system, "InitialModule.startLifetime.scalar", 2.0f);
        EXPECT_EQ(lifetime.IsOptimized(), c.optimized) << c.name;
        EXPECT_EQ(Get(*system, "InitialModule.startLifetime.scalar"), 2.0f);
        // Evaluated again rather than trusting the scalar read back, which would be 2 even if the
        // optimized form still held the old scale. In the first row the key value 1 at time 0.4
        // must now give 2.
        const Float4 after = lifetime.EvaluateFour(t, Float4(0.5f));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(after[i], 2.0f * before[i], 1e-6f) << c.name << " at " << t[i];
    }
}

// Holds every update job at its start until released, so a test can see whether a write waited.
struct JobGate
{
    // Static because the observer is a plain function with no object behind it, and atomic because
    // the test thread, the worker and the releasing thread share them.
    static inline std::atomic<bool> started{false}, finished{false}, release{false};
    static void Observe(const ParticleSystem&, bool done)
    {
        if (done)
        {
            finished = true;
            return;
        }
        started = true;
        // The time limit keeps a failing test from hanging. If a setter that should not wait did
        // wait, the job would go on after five seconds and the finished flag would expose it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
};

class ParticleBindingJobTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        CreateJobQueue(4);
    }
    void TearDown() override
    {
        // The observer goes first, so an update that runs during the rest of the teardown is not
        // held at the gate. The queue goes last, after the fixture that was set up before it.
        SetParticleUpdateObserver(nullptr);
        ParticleTest::TearDown();
        DestroyJobQueue();
    }
};

TEST_F(ParticleBindingJobTest, ModuleSettersWaitForTheUpdateJobButTheSystemLevelOnesDoNot)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    // A whole frame runs before the observer is installed, so the gate sees only the update
    // started below.
    particletest::Frame(0.02f);
    // The flags are static and outlive a test, so they are reset before the observer can touch
    // them.
    JobGate::started = JobGate::finished = JobGate::release = false;
    SetParticleUpdateObserver(&JobGate::Observe);
    particletest::gClock.deltaTime = 0.02f;
    // Begin and end are called separately here, with the frame time set by hand, to let the test
    // thread act while the job is in flight.
    ParticleSystem::BeginUpdateAll();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Without this wait the setters might run before the job had begun, and an unfinished job
    // would then prove nothing.
    while (!JobGate::started && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    ASSERT_TRUE(JobGate::started);

    // The system-level properties write while the job is held.
    Set(*system, "looping", 0.0f);
    Set(*system, "simulationSpeed", 3.0f);
    Set(*system, "startDelay", 0.5f);
    // Still unfinished after three writes, so none of them waited: the job cannot end before the
    // release or the time limit.
    EXPECT_FALSE(JobGate::finished);
    EXPECT_FALSE(system->GetSettings().looping);
    EXPECT_EQ(system->GetSettings().startDelay.scalar, 0.5f);

    // A module property waits until the job has ended.
    std::thread releaser([] {
        // The release has to come from another thread, since the test thread is blocked inside the
        // setter. The pause gives a setter that does not wait time to return first, which would
        // leave the finished flag false at the check below.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        JobGate::release = true;
    });
    Set(*system, "SizeModule.curve.scalar", 2.0f);
    EXPECT_TRUE(JobGate::finished);
    // Joined before the thread object goes out of scope, as destroying a joinable std::thread ends
    // the program.
    releaser.join();
    EXPECT_EQ(system->GetModules().size.curve.scalar, 2.0f);
    ParticleSystem::EndUpdateAll();
}
}  // namespace

namespace
{
TEST_F(ParticleBindingTest, SpeedRangesOfZeroWidthOrReversedThroughTheBindingsStayFinite)
{
    struct Case
    {
        float x, y;
        float sizes[4];  // at speeds 0, 1, 2, 3 over the ramp 0 .. 1
    };
    // The ramp position is (speed - x) / (y - x), held to 0 .. 1. For the range 3 .. 1, speed 2
    // gives -1 / -2 = 0.5 and speed 0 gives 1.5, held to 1. With x equal to y that would divide by
    // zero, so the result is a step instead: 0 below the value, 1 from it on.
    const Case cases[] = {
        {2.0f, 2.0f, {0.0f, 0.0f, 1.0f, 1.0f}},  // a step at its start
        {0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {3.0f, 1.0f, {1.0f, 1.0f, 0.5f, 0.0f}},  // reversed: the ramp runs backwards
        {0.0f, 2.0f, {0.0f, 0.5f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* system = MakeSystem();
        particletest::SeedParticles(*system, 4);
        ParticleStore& store = system->GetStore();
        for (size_t i = 0; i < 4; ++i)
        {
            // Each particle's index becomes its speed along x, and with a size of 1 the computed
            // size is the ramp value itself.
            store.velocityX[i] = static_cast<float>(i);
            store.sizeX[i] = 1.0f;
        }
        ParticleSystemModules& m = system->GetModules();
        m.sizeBySpeed.curve.SetScalarAndMode(kMinMaxCurve, 1.0f);
        m.colorBySpeed.gradient.minColor = ColorRGBAf(0, 0, 0, 1);
        Set(*system, "SizeBySpeedModule.enabled", 1.0f);
        Set(*system, "ColorBySpeedModule.enabled", 1.0f);
        for (const char* prefix : {"SizeBySpeedModule", "ColorBySpeedModule"})
        {
            // The joined name is a temporary that lives until the end of the statement, so its
            // pointer stays valid throughout the call.
            Set(*system, (std::string(prefix) + ".range.x").c_str(), c.x);
            Set(*system, (std::string(prefix) + ".range.y").c_str(), c.y);
        }
        ParticleRenderAttributes out;
        ComputeRenderAttributes(m, store, out);
        // A size that is not a number fails too, since no comparison with it holds.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out.sizeX[static_cast<size_t>(i)], c.sizes[i], 1e-6f) << "range " << c.x << ".." << c.y << " speed " << i;
    }
}
}  // namespace
