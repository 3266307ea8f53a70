// The fixture systems loaded from their stored form and played for 120 frames through the frame
// driver: per frame each system's particle count, bounds and first ten particles (position, age,
// colour) as text, against Tests/Golden/ParticleFrames.txt (numbers within 1e-5), and identical on
// one and on four worker threads. VEXRA_WRITE_GOLDEN=1 writes the golden text from the run.
#include <cstdio>
#include <string>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
constexpr const char* kGoldenPath = VEXRA_SOURCE_DIR "/Runtime/Particles/Tests/Golden/ParticleFrames.txt";

class ParticleAcceptanceTest : public ParticleTest
{
protected:
    // The stored fixtures: a default system, a bursting one-shot, a looping prewarmed one with
    // gravity and velocity, and a parent with a child sub-emitter. Each is written and read back
    // into the system that plays, as a scene load gives it.
    std::vector<ParticleSystem*> LoadFixtures()
    {
        std::vector<ParticleSystem*> systems;
        const char* names[5] = {"Default", "Burst", "Prewarmed", "Parent", "Child"};
        for (int which = 0; which < 5; ++which)
        {
            ParticleSystem* source = MakeSystem(names[which]);
            ParticleSystemSettings& s = source->GetSettings();
            ParticleSystemModules& m = source->GetModules();
            s.autoRandomSeed = false;
            s.randomSeed = 100u + static_cast<uint32_t>(which);
            if (which == 1)
            {
                s.looping = false;
                s.lengthInSec = 1.0f;
                m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 0.0f);
                m.emission.burstCount = 2;
                m.emission.bursts[1].time = 0.5f;
                m.emission.bursts[1].minCount = 4;
                m.emission.bursts[1].maxCount = 9;
                m.initial.startLifetime.SetScalarAndMode(kMinMaxTwoConstants, 1.5f);
                m.initial.startLifetime.minScalar = 0.5f;
                m.initial.startColor.SetMode(2);
                m.initial.startColor.minColor = ColorRGBAf(1, 0, 0, 1);
            }
            else if (which == 2)
            {
                s.prewarm = true;
                s.lengthInSec = 2.0f;
                m.initial.gravityModifier.SetScalarAndMode(kMinMaxConstant, 0.25f);
                m.velocity.enabled = true;
                m.velocity.x.SetScalarAndMode(kMinMaxCurve, 2.0f);
                m.shape.type = 0;
            }
            else if (which == 3)
            {
                m.sub.enabled = true;
                m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 20.0f);
            }
            else if (which == 4)
                m.emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 3.0f);
            TransferBytes bytes = WriteObjectBytes(*source);
            ParticleSystem* loaded = MakeSystem(names[which]);
            const int32_t id = loaded->GetGameObjectPtr()->GetInstanceID();
            std::memcpy(bytes.data(), &id, 4);
            EXPECT_TRUE(ReadObjectBytes(*loaded, bytes));
            systems.push_back(loaded);
        }
        systems[3]->GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(systems[4]), 0, 0});
        return systems;
    }

    std::string Run(int workers)
    {
        DestroyJobQueue();
        CreateJobQueue(workers);
        particletest::gClock.time = 0.0;
        std::vector<ParticleSystem*> systems = LoadFixtures();
        for (ParticleSystem* system : systems)
            system->AwakeFromLoad(kDidLoadFromDisk);  // plays on awake
        std::string log;
        char line[256];
        for (int frame = 0; frame < 120; ++frame)
        {
            particletest::Frame(1.0f / 60.0f);
            for (ParticleSystem* system : systems)
            {
                const ParticleStore& store = system->GetStore();
                const ParticleSystemPlayback& p = system->GetPlayback();
                std::snprintf(line, sizeof(line), "frame %d %s count %zu state %d bounds %.6f %.6f %.6f %.6f %.6f %.6f\n",
                              frame, system->GetName(), store.GetCount(), p.playState, p.boundsMin.x, p.boundsMin.y,
                              p.boundsMin.z, p.boundsMax.x, p.boundsMax.y, p.boundsMax.z);
                log += line;
                for (size_t i = 0; i < std::min<size_t>(store.GetCount(), 10); ++i)
                {
                    std::snprintf(line, sizeof(line), "  %zu %.6f %.6f %.6f age %.6f colour %08x\n", i, store.positionX[i],
                                  store.positionY[i], store.positionZ[i], store.agePercent[i], store.color[i]);
                    log += line;
                }
            }
        }
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        return log;
    }

    void TearDown() override
    {
        ParticleTest::TearDown();
        DestroyJobQueue();
    }
};

TEST_F(ParticleAcceptanceTest, TheFixtureSystemsPlayAsTheGoldenTextSaysOnOneAndOnFourWorkers)
{
    const std::string one = Run(1);
    const std::string four = Run(4);
    EXPECT_TRUE(one == four);
    // The general path of every particle gives the text of the specialised loops.
    SetParticleSpecialisedLoops(false);
    const std::string general = Run(4);
    SetParticleSpecialisedLoops(true);
    EXPECT_TRUE(one == general);
    goldentext::ExpectMatchesFile(one, kGoldenPath);
}
}  // namespace
