// The particle fixtures of a text-sourced scene (Samples/ParticleBundle/level0.scene) written by
// the bundle writer, loaded by the player's scene manager and played for 120 frames by the player
// loop with the time stage and the particle module: per frame each system's particle count, play
// state, bounds and first ten particles (position, age, colour) against the golden text
// Golden/ParticleScene.txt (numbers within 1e-5), identical on one and on four worker threads,
// and checked against the counts, the free fall and the sub-emitters the sources ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/PlayerDataWriter/Tests/PlayedBundleTest.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constexpr const char* kSystems[] = {"Default", "Burst", "Prewarmed", "Parent", "Child", "Sparks", "Legacy"};
constexpr int kFrames = 120;
constexpr double kFrameTime = 1.0 / 60.0;

// The player loop with its time stage and the player's particle module only, on a clock that
// advances 1/60 s a frame.
class ParticleSceneTest : public PlayedBundleTest
{
protected:
    ParticleSceneTest() : PlayedBundleTest("ParticleBundle", "ParticleSystem") {}

    // Writes the bundle, loads its scene on a job queue of the workers and plays it; the log.
    std::string Run(int workers)
    {
        if (!WriteAndLoad(workers))
            return {};
        ParticleSystem* systems[std::size(kSystems)] = {};
        for (size_t i = 0; i < std::size(kSystems); ++i)
        {
            GameObject* go = scenetest::FindByName(kSystems[i]);
            systems[i] = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
            EXPECT_NE(systems[i], nullptr) << kSystems[i];
            if (systems[i] == nullptr)
                return {};
        }
        std::string log;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            s_Clock += kFrameTime;
            PlayerLoop();
            for (size_t s = 0; s < std::size(kSystems); ++s)
            {
                const ParticleStore& store = systems[s]->GetStore();   // waits for the system's job
                const ParticleSystemPlayback& p = systems[s]->GetPlayback();
                log += Format("frame %d %s count %zu state %d bounds %.6f %.6f %.6f %.6f %.6f %.6f\n", frame, kSystems[s],
                              store.GetCount(), p.playState, p.boundsMin.x, p.boundsMin.y, p.boundsMin.z, p.boundsMax.x,
                              p.boundsMax.y, p.boundsMax.z)
                           .c_str();
                for (size_t i = 0; i < std::min<size_t>(store.GetCount(), 10); ++i)
                    log += Format("  %zu %.6f %.6f %.6f age %.6f colour %08x\n", i, store.positionX[i], store.positionY[i],
                                  store.positionZ[i], store.agePercent[i], store.color[i])
                               .c_str();
                if (s == 1)
                    CheckFreeFall(store, frame);
            }
            m_Counts[frame] = systems[0]->GetStore().GetCount();
            m_BurstCounts[frame] = systems[1]->GetStore().GetCount();
            m_SparkCounts[frame] = systems[5]->GetStore().GetCount();
            m_ChildCounts[frame] = systems[4]->GetStore().GetCount();
        }
        // The sparks are at rest where the one-shot's particles died, in their colours.
        const ParticleStore& sparks = systems[5]->GetStore();
        for (size_t i = 0; i < sparks.GetCount(); ++i)
        {
            EXPECT_EQ(sparks.positionX[i], 0.0f);
            EXPECT_EQ(sparks.positionZ[i], 0.0f);
            EXPECT_LT(sparks.positionY[i], 0.0f);
            EXPECT_EQ(sparks.color[i] & 0xFF0000FFu, 0xFF0000FFu) << i;  // red to white: full red and alpha
        }
        const InheritVelocityModule& legacy = systems[6]->GetModules().inheritVelocity;
        EXPECT_TRUE(legacy.enabled);
        EXPECT_EQ(legacy.mode, 0);
        EXPECT_EQ(legacy.curve.minMaxState, kMinMaxConstant);
        EXPECT_EQ(legacy.curve.scalar, 0.5f);
        const auto& children = systems[3]->GetModules().sub.subEmitters;
        EXPECT_EQ(children.size(), 1u);
        if (!children.empty())
        {
            EXPECT_EQ(systems[3]->GetModules().sub.subEmitters[0].emitter, PPtr<ParticleSystem>(systems[4]));
        }
        Unload();
        return log;
    }

    // The one-shot's particles are born at the origin at rest and fall under the full gravity:
    // after a seconds y is -g a^2 / 2 up to the step's error (g dt a), x and z stay 0.
    void CheckFreeFall(const ParticleStore& store, int frame)
    {
        constexpr double g = 9.81;
        for (size_t i = 0; i < store.GetCount(); ++i)
        {
            const double age = store.agePercent[i] / 100.0 / store.invStartLifetime[i];
            const double expected = -0.5 * g * age * age;
            ASSERT_NEAR(store.positionY[i], expected, g * kFrameTime * age + 1e-4) << "frame " << frame << " particle " << i;
            ASSERT_EQ(store.positionX[i], 0.0f);
            ASSERT_EQ(store.positionZ[i], 0.0f);
        }
    }

    size_t m_Counts[kFrames] = {};
    size_t m_BurstCounts[kFrames] = {};
    size_t m_SparkCounts[kFrames] = {};
    size_t m_ChildCounts[kFrames] = {};
};
}  // namespace

TEST_F(ParticleSceneTest, TheWrittenFixtureSystemsPlayAsTheGoldenTextSaysOnOneAndOnFourWorkers)
{
    const std::string one = Run(1);
    const std::string four = Run(4);
    EXPECT_TRUE(one == four);
    goldentext::ExpectMatchesFile(one, VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/ParticleScene.txt");

    // The default system emits 10 a second: after t seconds floor(10 t) particles, give or take
    // the one whose time falls on the frame's edge; none dies within its 5 s lifetime.
    for (int frame = 0; frame < kFrames; ++frame)
    {
        const double t = (frame + 1) * kFrameTime;
        EXPECT_NEAR(double(m_Counts[frame]), std::floor(10.0 * t), 1.0) << "frame " << frame;
    }
    // The one-shot: its 30 particles from the first frame until 0.5 s, then 4 to 9 more; none
    // outlives 1.5 s.
    EXPECT_EQ(m_BurstCounts[0], 30u);
    EXPECT_EQ(m_BurstCounts[25], 30u);
    EXPECT_GE(m_BurstCounts[31], 30u + 4u);
    EXPECT_LE(m_BurstCounts[31], 30u + 9u);
    EXPECT_EQ(m_BurstCounts[kFrames - 1], 0u);
    // Each of the one-shot's particles leaves five sparks when it dies, none before; the sparks
    // live 5 s.
    EXPECT_EQ(m_SparkCounts[0], 0u);
    EXPECT_EQ(m_SparkCounts[kFrames - 1] % 5u, 0u);
    EXPECT_GE(m_SparkCounts[kFrames - 1], 5u * (30u + 4u));
    EXPECT_LE(m_SparkCounts[kFrames - 1], 5u * (30u + 9u));
    for (int frame = 1; frame < kFrames; ++frame)
        EXPECT_GE(m_SparkCounts[frame], m_SparkCounts[frame - 1]) << "frame " << frame;
    // The parent's particles make the child emit while they live.
    EXPECT_GT(m_ChildCounts[kFrames - 1], 0u);
}

// The module fixtures of Samples/ParticleModulesBundle/level0.scene, written by the bundle writer
// and played for 120 frames by the player loop: per frame each system's count and its first 16
// particles' positions, total velocities, render colours and render sizes (after the colour and
// size modules) against one golden text per system (Golden/ParticleModules/<system>.txt, numbers
// within 1e-5), identical on one and on four workers and with the specialised loops off.
namespace
{
constexpr const char* kModuleSystems[] = {"Velocity",     "VelocityCurve", "Force", "ForceRandom", "Limit",
                                          "Inherit",      "Color",         "ColorBySpeed", "Size", "SizeBySpeed",
                                          "Rotation",     "RotationBySpeed", "Everything", "ClosedForm", "Stepped"};
constexpr size_t kModuleSystemCount = std::size(kModuleSystems);

class ParticleModulesSceneTest : public PlayedBundleTest
{
protected:
    ParticleModulesSceneTest() : PlayedBundleTest("ParticleModulesBundle", "ParticleSystem") {}

    // One text per system; the closed-form system's first frame kept for the comparison with
    // its stepped twin.
    std::vector<std::string> Run(int workers)
    {
        std::vector<std::string> logs(kModuleSystemCount);
        if (!WriteAndLoad(workers))
            return logs;
        ParticleSystem* systems[kModuleSystemCount] = {};
        for (size_t i = 0; i < kModuleSystemCount; ++i)
        {
            GameObject* go = scenetest::FindByName(kModuleSystems[i]);
            systems[i] = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
            EXPECT_NE(systems[i], nullptr) << kModuleSystems[i];
            if (systems[i] == nullptr)
                return logs;
        }
        ParticleRenderAttributes render;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            s_Clock += kFrameTime;
            PlayerLoop();
            for (size_t s = 0; s < kModuleSystemCount; ++s)
            {
                ParticleStore& store = systems[s]->GetStore();  // waits for the system's job
                ComputeRenderAttributes(systems[s]->GetModules(), store, render);
                std::string& log = logs[s];
                log += Format("frame %d count %zu\n", frame, store.GetCount()).c_str();
                for (size_t i = 0; i < std::min<size_t>(store.GetCount(), 16); ++i)
                {
                    log += Format("  %zu p %.6f %.6f %.6f v %.6f %.6f %.6f c %08x s %.6f", i, store.positionX[i],
                                  store.positionY[i], store.positionZ[i], store.velocityX[i] + store.animatedVelocityX[i],
                                  store.velocityY[i] + store.animatedVelocityY[i],
                                  store.velocityZ[i] + store.animatedVelocityZ[i], render.color[i], render.sizeX[i])
                               .c_str();
                    if (store.has3DSize)  // otherwise one size for all three axes
                        log += Format(" %.6f %.6f", render.sizeY[i], render.sizeZ[i]).c_str();
                    log += Format(" r %.6f\n", store.rotationZ[i]).c_str();
                }
                if (frame == 0 && s + 1 == kModuleSystemCount)
                    CompareTwins(systems[s - 1]->GetStore(), store);
            }
        }
        Unload();
        return logs;
    }

    // Right after its prewarm the closed-form system holds the stepped twin's particles, apart
    // from the stepped path's error over the prewarm (its steps are 0.02 s; no acceleration acts,
    // so only the velocity curve's change within a step counts).
    static void CompareTwins(const ParticleStore& closed, const ParticleStore& stepped)
    {
        ASSERT_EQ(closed.GetCount(), stepped.GetCount());
        ASSERT_GT(closed.GetCount(), 20u);
        for (size_t i = 0; i < closed.GetCount(); ++i)
        {
            ASSERT_EQ(closed.randomSeed[i], stepped.randomSeed[i]) << i;
            EXPECT_NEAR(closed.positionX[i], stepped.positionX[i], 0.02f) << i;
            EXPECT_NEAR(closed.positionY[i], stepped.positionY[i], 0.02f) << i;
            EXPECT_NEAR(closed.positionZ[i], stepped.positionZ[i], 0.02f) << i;
            EXPECT_NEAR(closed.rotationZ[i], stepped.rotationZ[i], 1e-4f) << i;
        }
    }
};
}  // namespace

TEST_F(ParticleModulesSceneTest, EachModuleAloneAndAllTogetherPlayAsTheirGoldenTextsSay)
{
    const std::vector<std::string> one = Run(1);
    const std::vector<std::string> four = Run(4);
    SetParticleSpecialisedLoops(false);
    const std::vector<std::string> general = Run(4);
    SetParticleSpecialisedLoops(true);
    for (size_t s = 0; s < kModuleSystemCount; ++s)
    {
        SCOPED_TRACE(kModuleSystems[s]);
        EXPECT_TRUE(one[s] == four[s]);
        EXPECT_TRUE(one[s] == general[s]);
        const std::string path =
            std::string(VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/ParticleModules/") + kModuleSystems[s] + ".txt";
        goldentext::ExpectMatchesFile(one[s], path.c_str());
    }
    // The closed-form twin differs from the stepped one only by the stepped path's error.
    EXPECT_FALSE(one[kModuleSystemCount - 2] == one[kModuleSystemCount - 1]);
}
