// The stored form: round trips of the fixture systems in every transfer kind and both byte orders,
// the clamps after each record, older data, and hostile data.
#include <cstring>
#include <random>
#include <string>

#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
using ParticleStoredFormTest = ParticleTest;

TransferBytes ReadCheckedAndWrite(ParticleSystem& source, ParticleSystem& target)
{
    TypeTree tree;
    GenerateTypeTree(source, tree, kNoTransferOptions);
    TransferBytes bytes = WriteObjectBytes(source);
    const int32_t id = target.GetGameObjectPtr()->GetInstanceID();
    std::memcpy(bytes.data(), &id, 4);
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(target, reader);
    reader.EndReading();
    EXPECT_FALSE(reader.HasFailed());
    return WriteObjectBytes(target);
}

class SameIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
    {
        ++visited;
        return id;
    }
    int visited = 0;
};

// The same bytes after the first four, the owning game object's id, which differs per system.
bool Same(const TransferBytes& a, const TransferBytes& b)
{
    return a.size() == b.size() && a.size() >= 4 && std::memcmp(a.data() + 4, b.data() + 4, a.size() - 4) == 0;
}

// Reads a system's bytes into target, keeping target on its own game object.
bool ReadInto(ParticleSystem& target, TransferBytes bytes, TransferOptions options = kNoTransferOptions)
{
    uint32_t id = static_cast<uint32_t>(target.GetGameObjectPtr()->GetInstanceID());
    if ((options & kSwapEndianess) != 0)
        id = __builtin_bswap32(id);
    if (bytes.size() >= 4)
        std::memcpy(bytes.data(), &id, 4);
    return ReadObjectBytes(target, bytes, options);
}

// The fixture systems: the default one, a bursting one-shot, a looping prewarmed one with curves
// and gradients, a parent with a child sub-emitter, and one with every module on.
void Configure(int which, ParticleSystem& system, ParticleSystem* child)
{
    ParticleSystemSettings& s = system.GetSettings();
    ParticleSystemModules& m = system.GetModules();
    s.autoRandomSeed = false;
    s.randomSeed = 1234;
    switch (which)
    {
    case 1:
        s.looping = false;
        s.lengthInSec = 2.0f;
        m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
        m.emission.burstCount = 2;
        m.emission.bursts[1].time = 0.5f;
        m.emission.bursts[1].minCount = 5;
        m.emission.bursts[1].maxCount = 12;
        m.emission.bursts[1].cycleCount = 3;
        m.emission.bursts[1].repeatInterval = 0.25f;
        m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.5f);
        break;
    case 2:
        s.prewarm = true;
        s.lengthInSec = 2.0f;
        m.initial.startLifetime.SetScalarAndMode(kMinMaxTwoConstants, 3.0f);
        m.initial.startLifetime.minScalar = 1.0f;
        m.initial.startColor.SetMode(3);
        m.size.enabled = true;
        m.velocity.enabled = true;
        m.velocity.y.SetScalarAndMode(kMinMaxCurve, 2.0f);
        m.color.enabled = true;
        m.noise.enabled = true;
        m.uv.tilesX = 4;
        break;
    case 3:
        m.sub.enabled = true;
        m.sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), 2, 1});
        m.collision.planes[0] = PPtr<Transform>(static_cast<Transform*>(system.GetGameObjectPtr()->GetTransform()));
        break;
    case 4:
    {
        // Every module on, with values of every mode kind in their curves and gradients.
        for (ParticleSystemModule* module :
             std::initializer_list<ParticleSystemModule*>{&m.initial, &m.shape, &m.emission, &m.size, &m.rotation, &m.color, &m.uv,
                                                          &m.velocity, &m.inheritVelocity, &m.force, &m.externalForces,
                                                          &m.clampVelocity, &m.noise, &m.sizeBySpeed, &m.rotationBySpeed,
                                                          &m.colorBySpeed, &m.collision, &m.trigger, &m.sub, &m.lights,
                                                          &m.trail, &m.customData})
            module->enabled = true;
        m.size.curve.SetScalarAndMode(kMinMaxTwoCurves, 2.0f);
        m.size.separateAxes = true;
        m.rotation.separateAxes = true;
        m.rotation.x.SetScalarAndMode(kMinMaxCurve, 1.5f);
        m.velocity.x.SetScalarAndMode(kMinMaxTwoConstants, 3.0f);
        m.velocity.inWorldSpace = true;
        m.force.z.SetScalarAndMode(kMinMaxCurve, -2.0f);
        m.force.randomizePerFrame = true;
        m.inheritVelocity.mode = 1;
        m.clampVelocity.separateAxis = true;
        m.clampVelocity.y.SetScalarAndMode(kMinMaxCurve, 4.0f);
        m.clampVelocity.dampen = 0.25f;
        m.externalForces.multiplier = 0.5f;
        m.noise.strength.SetScalarAndMode(kMinMaxTwoCurves, 0.75f);
        m.noise.octaves = 3;
        m.sizeBySpeed.range = Vector2f(1.0f, 6.0f);
        m.rotationBySpeed.curve.SetScalarAndMode(kMinMaxTwoConstants, 2.0f);
        m.color.gradient.SetMode(3);
        m.colorBySpeed.gradient.SetMode(2);
        m.colorBySpeed.gradient.minColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        m.shape.type = 5;
        m.shape.radius.speed.SetScalarAndMode(kMinMaxCurve, 2.0f);
        m.uv.frameOverTime.SetScalarAndMode(kMinMaxTwoCurves, 0.5f);  // within the check's range
        m.uv.tilesY = 3;
        m.collision.bounce.SetScalarAndMode(kMinMaxTwoConstants, 0.5f);
        m.trigger.radiusScale = 2.0f;
        m.lights.rangeCurve.SetScalarAndMode(kMinMaxCurve, 3.0f);
        m.lights.ratio = 0.5f;
        m.trail.lifetime.SetScalarAndMode(kMinMaxTwoConstants, 0.75f);
        m.trail.colorOverTrail.SetMode(1);
        m.customData.mode[0] = 2;
        m.customData.vectors[0][1].SetScalarAndMode(kMinMaxCurve, 5.0f);
        m.customData.color[1].SetMode(4);
        break;
    }
    default:
        break;
    }
}

TEST_F(ParticleStoredFormTest, EveryFixtureRoundTripsByteForByteInEveryKindAndByteOrder)
{
    for (int which = 0; which < 5; ++which)
    {
        ParticleSystem* child = MakeSystem("Child");
        ParticleSystem* source = MakeSystem("Source");
        Configure(which, *source, child);
        const TransferBytes little = WriteObjectBytes(*source);
        const TransferBytes big = WriteObjectBytes(*source, kSwapEndianess);
        EXPECT_FALSE(Same(little, big)) << which;

        ParticleSystem* plain = MakeSystem("Plain");
        ASSERT_TRUE(ReadInto(*plain, little)) << which;
        EXPECT_TRUE(Same(WriteObjectBytes(*plain), little)) << which;
        // A one-colour start colour reads without gradient objects; two gradients create both.
        const MinMaxGradient& startColor = plain->GetModules().initial.startColor;
        EXPECT_EQ(startColor.GetMaxGradient() != nullptr, which == 2) << which;
        EXPECT_EQ(startColor.GetMinGradient() != nullptr, which == 2) << which;

        ParticleSystem* swapped = MakeSystem("Swapped");
        ASSERT_TRUE(ReadInto(*swapped, big, kSwapEndianess)) << which;
        EXPECT_TRUE(Same(WriteObjectBytes(*swapped, kSwapEndianess), big)) << which;
        EXPECT_TRUE(Same(WriteObjectBytes(*swapped), little)) << which;

        ParticleSystem* checked = MakeSystem("Checked");
        EXPECT_TRUE(Same(ReadCheckedAndWrite(*source, *checked), little)) << which;

        SameIDs ids;
        RemapPPtrTransfer remap(kNoTransferOptions, true);
        remap.SetGenerateIDFunctor(&ids);
        source->VirtualTransfer(remap);
        EXPECT_TRUE(Same(WriteObjectBytes(*source), little)) << which;
        // m_GameObject, moveWithCustomTransform, three mesh sources, six planes, six trigger
        // shapes, the light, and one per sub-emitter.
        EXPECT_EQ(ids.visited, 18 + (which == 3 ? 1 : 0)) << which;
    }
}

TEST_F(ParticleStoredFormTest, TheTypeTreeNamesEveryModuleInStoredOrder)
{
    ParticleSystem* system = MakeSystem();
    TypeTree tree;
    GenerateTypeTree(*system, tree, kNoTransferOptions);
    std::string names;
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        names += std::string(it.Name()) + " ";
    EXPECT_EQ(names,
              "m_GameObject lengthInSec simulationSpeed looping prewarm playOnAwake autoRandomSeed startDelay "
              "moveWithTransform moveWithCustomTransform scalingMode randomSeed InitialModule ShapeModule EmissionModule "
              "SizeModule RotationModule ColorModule UVModule VelocityModule InheritVelocityModule ForceModule "
              "ExternalForcesModule ClampVelocityModule NoiseModule SizeBySpeedModule RotationBySpeedModule "
              "ColorBySpeedModule CollisionModule TriggerModule SubModule LightsModule TrailModule CustomDataModule ");
}

TEST_F(ParticleStoredFormTest, ReadingClampsTheSettingsRightAfterTheirRecord)
{
    struct Case
    {
        float length;
        bool looping, prewarm;
        float delay;
        float expectLength;
        bool expectPrewarm;
        float expectDelay;
    };
    const Case cases[] = {
        {0.0f, true, false, 1.0f, 0.1f, false, 1.0f},
        {200000.0f, true, false, 0.0f, 100000.0f, false, 0.0f},
        {5.0f, false, true, 2.0f, 5.0f, false, 2.0f},
        {5.0f, true, true, 2.0f, 5.0f, true, 0.0f},
        {NAN, true, false, -3.0f, 5.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* source = MakeSystem();
        ParticleSystemSettings& s = source->GetSettings();
        s.lengthInSec = c.length;
        s.looping = c.looping;
        s.prewarm = c.prewarm;
        s.startDelay.SetScalarAndMode(kMinMaxConstant, c.delay);
        const TransferBytes bytes = WriteObjectBytes(*source);
        // Writing stores the values as they were and then corrects the component.
        EXPECT_EQ(source->GetSettings().lengthInSec, c.expectLength) << c.length;
        ParticleSystem* target = MakeSystem();
        ASSERT_TRUE(ReadInto(*target, bytes));
        EXPECT_EQ(target->GetSettings().lengthInSec, c.expectLength) << c.length;
        EXPECT_EQ(target->GetSettings().prewarm, c.expectPrewarm) << c.length;
        EXPECT_EQ(target->GetSettings().startDelay.scalar, c.expectDelay) << c.length;
    }
}

TEST_F(ParticleStoredFormTest, NotANumberRatesSizesAndModesAreClampedByTheChecks)
{
    ParticleSystem* source = MakeSystem();
    ParticleSystemModules& m = source->GetModules();
    m.emission.rateOverTime.scalar = NAN;
    m.initial.startSize.scalar = NAN;
    m.initial.startLifetime.scalar = -4.0f;
    m.uv.tilesY = -3;
    m.noise.octaves = 40;
    m.sizeBySpeed.range = Vector2f(5.0f, 1.0f);
    const TransferBytes bytes = WriteObjectBytes(*source);
    ParticleSystem* target = MakeSystem();
    ASSERT_TRUE(ReadInto(*target, bytes));
    const ParticleSystemModules& r = target->GetModules();
    EXPECT_EQ(r.emission.rateOverTime.scalar, 0.0f);
    EXPECT_EQ(r.initial.startSize.scalar, 1.0f);
    EXPECT_EQ(r.initial.startLifetime.scalar, 0.05f);
    EXPECT_EQ(r.uv.tilesY, 1);
    EXPECT_EQ(r.noise.octaves, 4);
    EXPECT_EQ(r.sizeBySpeed.range.x, 1.0f - 0.001f);
}

// The layout of data of version 1: the settings with "speed", the initial module with its legacy
// "inheritVelocity" (version 1), the other modules as they are now.
struct OlderParticleSystem
{
    ParticleSystem* system;
    float inheritVelocity;
    static const char* GetTypeString() { return "ParticleSystem"; }

    // A curve-or-constant value of version 1: two constants kept in the curves' first keys.
    struct OlderCurve
    {
        static const char* GetTypeString() { return "MinMaxCurve"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            uint16_t mode = kMinMaxTwoConstants;
            float scalar = 3.0f, minScalar = 0.0f;
            AnimationCurve maxCurve, minCurve;
            const Keyframe high(0.0f, 2.0f), low(0.0f, 0.5f);
            maxCurve.Assign(&high, &high + 1);
            minCurve.Assign(&low, &low + 1);
            transfer.Transfer(mode, "minMaxState");
            transfer.Align();
            transfer.Transfer(scalar, "scalar");
            transfer.Transfer(minScalar, "minScalar");
            transfer.Transfer(maxCurve, "maxCurve");
            transfer.Transfer(minCurve, "minCurve");
        }
    };

    struct OlderInitial
    {
        InitialModule* module;
        float inheritVelocity;
        static const char* GetTypeString() { return "InitialModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(module->enabled, "enabled");
            transfer.Align();
            OlderCurve lifetime;
            transfer.Transfer(lifetime, "startLifetime");
            transfer.Transfer(inheritVelocity, "inheritVelocity");
        }
    };

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        ParticleSystemSettings& s = system->GetSettings();
        float speed = 2.0f;
        transfer.Transfer(s.lengthInSec, "lengthInSec");
        transfer.Transfer(speed, "speed");
        OlderInitial initial{&system->GetModules().initial, inheritVelocity};
        transfer.Transfer(initial, "InitialModule");
    }
};

TEST_F(ParticleStoredFormTest, OlderDataRenamesSpeedAndTurnsInheritVelocityIntoTheModule)
{
    for (float inherit : {0.5f, 0.0f, -1.0f})
    {
        ParticleSystem* donor = MakeSystem();
        OlderParticleSystem layout{donor, inherit};
        ParticleSystem* target = MakeSystem();
        target->GetModules().inheritVelocity.curve.SetScalarAndMode(kMinMaxConstant, 0.25f);
        ASSERT_TRUE(ReadOlderLayout(layout, *target));
        EXPECT_EQ(target->GetSettings().simulationSpeed, 2.0f);
        const InheritVelocityModule& module = target->GetModules().inheritVelocity;
        EXPECT_EQ(module.enabled, inherit > 0.0f) << inherit;
        EXPECT_EQ(module.curve.GetMode(), kMinMaxConstant);
        EXPECT_EQ(module.curve.scalar, inherit > 0.0f ? inherit : 0.25f) << inherit;
        EXPECT_TRUE(target->GetModules().noise.remap.IsCurveMode());  // a missing record keeps its defaults
        // Version-1 two constants: first keys 0.5 and 2 times the stored scalar 3.
        const MinMaxCurve& lifetime = target->GetModules().initial.startLifetime;
        EXPECT_EQ(lifetime.GetMode(), kMinMaxTwoConstants);
        EXPECT_EQ(lifetime.minScalar, 1.5f);
        EXPECT_EQ(lifetime.scalar, 6.0f);
    }
}

TEST_F(ParticleStoredFormTest, BurstCountsBeyondTheSlotsAreCutWithOneWarningNamingTheSystem)
{
    // A stored count of 1000 over eight stored bursts, and a stored list of eight under a count of 2.
    for (int variant = 0; variant < 2; ++variant)
    {
        ParticleSystem* source = MakeSystem("Fountain");
        EmissionModule& emission = source->GetModules().emission;
        for (int i = 0; i < 8; ++i)
            emission.bursts[i].time = 0.125f * static_cast<float>(i + 1);
        emission.burstCount = variant == 0 ? 1000 : 8;
        TransferBytes bytes = WriteObjectBytes(*source);
        if (variant == 1)
        {
            // Find the stored count 8 followed by the list size 8 and the first burst time; make the count 2.
            const uint8_t pattern[12] = {8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x3E};
            size_t at = 0;
            for (; at + 12 <= bytes.size(); ++at)
                if (std::memcmp(bytes.data() + at, pattern, 12) == 0)
                    break;
            ASSERT_LT(at + 12, bytes.size());
            bytes[at] = 2;
        }
        ParticleSystem* target = MakeSystem("Fountain");
        LogCapture log;
        ASSERT_TRUE(ReadInto(*target, bytes));
        const EmissionModule& read = target->GetModules().emission;
        EXPECT_EQ(read.burstCount, variant == 0 ? 8 : 2);
        EXPECT_EQ(read.bursts[1].time, 0.25f);
        if (variant == 1)
        {
            EXPECT_EQ(read.bursts[2].time, 0.0f);  // beyond the count: the slot is left as it was
        }
        const std::string warning = "Particle system 'Fountain' stores more bursts than its 8 burst slots; only the "
                                    "first " + std::to_string(read.burstCount) + " are used.";
        EXPECT_EQ(log.CountOf(warning), 1u) << variant;
        EXPECT_EQ(log.Count(), 1u);
    }
}

TEST_F(ParticleStoredFormTest, ACapTheStoreCannotReserveGivesAnErrorAndEmitsWhatItCould)
{
    ParticleSystem* source = MakeSystem("Flood");
    source->GetModules().initial.maxNumParticles = 0x7FFFFFFF;
    EmissionModule& emission = source->GetModules().emission;
    emission.burstCount = 1;
    emission.bursts[0].minCount = emission.bursts[0].maxCount = 0x7FFFFFFF;
    const TransferBytes bytes = WriteObjectBytes(*source);
    ParticleSystem* target = MakeSystem("Flood");
    ASSERT_TRUE(ReadInto(*target, bytes));
    LogCapture log;
    target->Play();
    RunFor(0.1f);
    const size_t count = target->GetStore().GetCount();
    EXPECT_GT(count, 0u);
    EXPECT_LE(count, target->GetStore().GetCapacity());
    ASSERT_EQ(log.Count(), 1u);
    const CapturedMessage message = log.Messages()[0];
    EXPECT_NE(message.message.find("Particle system 'Flood' could not reserve room for"), std::string::npos);
    EXPECT_EQ(message.instanceID, target->GetInstanceID());
}

TEST_F(ParticleStoredFormTest, DamagedRecordsEndTheReadCleanly)
{
    ParticleSystem* source = MakeSystem();
    Configure(2, *source, nullptr);
    const TransferBytes valid = WriteObjectBytes(*source);
    // The first 12 bytes are the component's game object, which these reads keep.
    for (size_t cut : {size_t(13), size_t(40), valid.size() / 2, valid.size() - 5})
    {
        TransferBytes bytes(valid, MemLabel::Test);
        bytes.resize(cut);
        ParticleSystem* target = MakeSystem();
        LogCapture log;
        EXPECT_FALSE(ReadInto(*target, bytes)) << cut;
    }
    std::mt19937 random(104);
    for (int i = 0; i < 200; ++i)
    {
        const TransferBytes bytes = MutatedCopy(valid, random);
        ParticleSystem* target = MakeSystem();
        LogCapture log;
        ReadInto(*target, bytes);
        target->Simulate(ParticleSystem::kSimulateRestart, 0.5f);
        EXPECT_LE(target->GetStore().GetCount(), static_cast<size_t>(std::max(target->GetModules().initial.maxNumParticles, 0)));
        DestroyGameObjectHierarchy(*target->GetGameObjectPtr());
        m_Objects.pop_back();
    }
}
}  // namespace

namespace
{
TEST_F(ParticleStoredFormTest, SimulationSpeedAndATwoConstantDelayLoadIntoTheirRanges)
{
    struct Case
    {
        float speed, expectSpeed;
    };
    for (const Case& c : {Case{250.0f, 100.0f}, Case{-1.0f, 0.0f}, Case{3.0f, 3.0f}})
    {
        ParticleSystem* source = MakeSystem();
        source->GetSettings().simulationSpeed = c.speed;
        MinMaxCurve& delay = source->GetSettings().startDelay;
        delay.SetScalarAndMode(kMinMaxTwoConstants, -2.0f);
        delay.minScalar = -4.0f;
        const TransferBytes bytes = WriteObjectBytes(*source);
        ParticleSystem* target = MakeSystem();
        ASSERT_TRUE(ReadInto(*target, bytes));
        EXPECT_EQ(target->GetSettings().simulationSpeed, c.expectSpeed) << c.speed;
        EXPECT_EQ(target->GetSettings().startDelay.scalar, 0.0f);
        EXPECT_EQ(target->GetSettings().startDelay.GetMode(), kMinMaxTwoConstants);
    }
}

// The settings as older versions stored them: before version 2 a float start delay and no
// scaling mode, up to version 4 a bool "moveWithTransform", up to version 3 a seed that, when 0,
// meant a seed drawn at every start.
struct OlderSettingsLayout
{
    int version;
    bool movesWithTransform;
    bool storeMove;
    int32_t seed;
    bool storeSeed;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        float length = 3.0f, delay = 1.5f;
        int32_t scaling = 0, move = movesWithTransform ? 0 : 1;
        bool autoSeed = false;
        transfer.Transfer(length, "lengthInSec");
        transfer.Transfer(autoSeed, "autoRandomSeed");
        transfer.Align();
        if (version <= 1)
            transfer.Transfer(delay, "startDelay");
        if (storeMove)
        {
            if (version <= 4)
                transfer.Transfer(movesWithTransform, "moveWithTransform");
            else
                transfer.Transfer(move, "moveWithTransform");
        }
        transfer.Align();
        if (version >= 2)
            transfer.Transfer(scaling, "scalingMode");
        if (storeSeed)
            transfer.Transfer(seed, "randomSeed");
    }
};

TEST_F(ParticleStoredFormTest, OlderSettingsLayoutsConvertTheirDelaySpaceScalingAndSeed)
{
    struct Case
    {
        const char* name;
        OlderSettingsLayout layout;
        int32_t expectMove, expectScaling;
        bool expectAutoSeed;
        uint32_t expectSeed;
        float expectDelay;
    };
    const Case cases[] = {
        {"version 1", {1, true, true, 7, true}, 0, 2, false, 7, 1.5f},
        {"version 2, world space", {2, false, true, 1234, true}, 1, 0, false, 1234, 0.0f},
        {"version 3, seed 0", {3, true, true, 0, true}, 0, 0, true, 0, 0.0f},
        {"version 3, no seed", {3, true, true, 0, false}, 0, 0, true, 0, 0.0f},
        {"version 4, no space", {4, true, false, 99, true}, 1, 0, false, 99, 0.0f},  // the target's 1 kept
        {"version 5", {5, false, true, 0, true}, 1, 0, false, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* target = MakeSystem();
        ParticleSystemSettings& s = target->GetSettings();
        s.moveWithTransform = 1;
        s.autoRandomSeed = true;
        s.scalingMode = 1;
        OlderSettingsLayout layout = c.layout;
        ASSERT_TRUE(ReadOlderLayout(layout, *target)) << c.name;
        EXPECT_EQ(s.lengthInSec, 3.0f) << c.name;
        EXPECT_EQ(s.moveWithTransform, c.expectMove) << c.name;
        EXPECT_EQ(s.scalingMode, c.expectScaling) << c.name;
        EXPECT_EQ(s.autoRandomSeed, c.expectAutoSeed) << c.name;
        EXPECT_EQ(s.randomSeed, c.expectSeed) << c.name;
        EXPECT_EQ(s.startDelay.GetMode(), kMinMaxConstant) << c.name;
        EXPECT_EQ(s.startDelay.scalar, c.expectDelay) << c.name;
    }
}
}  // namespace

namespace
{
// The emission and main modules as older versions stored them, inside a current system record.
struct OlderModulesLayout
{
    int emissionVersion;
    int32_t type;
    static const char* GetTypeString() { return "ParticleSystem"; }

    struct Emission
    {
        int version;
        int32_t type;
        static const char* GetTypeString() { return "EmissionModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            MinMaxCurve rate;
            rate.SetScalarAndMode(kMinMaxConstant, 7.0f);
            int32_t count = 2;
            transfer.Transfer(count, "m_BurstCount");
            transfer.Align();
            transfer.Transfer(type, "m_Type");
            transfer.Transfer(rate, "rate");
            uint32_t cnt0 = 3, cntmax0 = 9, cnt1 = 4;
            float time0 = 0.5f;
            transfer.Transfer(cnt0, "cnt0");
            transfer.Transfer(cntmax0, "cntmax0");
            transfer.Transfer(time0, "time0");
            transfer.Transfer(cnt1, "cnt1");
        }
    };
    struct Initial
    {
        static const char* GetTypeString() { return "InitialModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(2);
            float gravity = 0.5f;
            transfer.Transfer(gravity, "gravityModifier");
        }
    };

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        Initial initial;
        transfer.Transfer(initial, "InitialModule");
        Emission emission{emissionVersion, type};
        transfer.Transfer(emission, "EmissionModule");
    }
};

TEST_F(ParticleStoredFormTest, OlderEmissionAndGravityLayoutsConvertIntoTheCurrentFields)
{
    struct Case
    {
        const char* name;
        int version;
        int32_t type;
        float rateOverTime, rateOverDistance;
        int32_t burstCount;
        uint32_t min0, max0, min1, max1;
    };
    // The target's slot 1 starts at counts 30 .. 30 (the defaults).
    const Case cases[] = {
        {"version 1, rate over time", 1, 0, 7.0f, 0.0f, 2, 3, 3, 4, 4},
        {"version 2, rate over distance", 2, 1, 0.0f, 7.0f, 0, 3, 9, 4, 30},
        {"version 3", 3, 0, 10.0f, 0.0f, 2, 3, 9, 4, 30},
        {"version 4", 4, 0, 10.0f, 0.0f, 2, 30, 30, 30, 30},
    };
    for (const Case& c : cases)
    {
        ParticleSystem* target = MakeSystem();
        OlderModulesLayout layout{c.version, c.type};
        ASSERT_TRUE(ReadOlderLayout(layout, *target)) << c.name;
        const ParticleSystemModules& m = target->GetModules();
        EXPECT_EQ(m.initial.gravityModifier.GetMode(), kMinMaxConstant) << c.name;
        EXPECT_EQ(m.initial.gravityModifier.scalar, 0.5f) << c.name;
        EXPECT_EQ(m.emission.rateOverTime.scalar, c.rateOverTime) << c.name;
        EXPECT_EQ(m.emission.rateOverDistance.scalar, c.rateOverDistance) << c.name;
        EXPECT_EQ(m.emission.burstCount, c.burstCount) << c.name;
        EXPECT_EQ(m.emission.bursts[0].minCount, c.min0) << c.name;
        EXPECT_EQ(m.emission.bursts[0].maxCount, c.max0) << c.name;
        EXPECT_EQ(m.emission.bursts[1].minCount, c.min1) << c.name;
        EXPECT_EQ(m.emission.bursts[1].maxCount, c.max1) << c.name;
        EXPECT_EQ(m.emission.bursts[0].time, c.version <= 3 ? 0.5f : 0.0f) << c.name;
        // Fields the short records do not hold keep their defaults.
        EXPECT_EQ(m.initial.startLifetime.scalar, 5.0f) << c.name;
        EXPECT_EQ(m.initial.maxNumParticles, 1000) << c.name;
        EXPECT_TRUE(m.emission.enabled) << c.name;
        EXPECT_EQ(m.emission.bursts[5].repeatInterval, 0.01f) << c.name;
    }
}
}  // namespace
