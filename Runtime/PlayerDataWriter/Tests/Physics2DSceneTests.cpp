// The 2D physics scene of Samples/Physics2DBundle/level0.scene written by the bundle writer,
// loaded by the player's scene manager and played by the player loop with the time stage and the
// player's 2D physics module for 600 fixed steps: the pyramid stands, the capsule slides off the
// ramp and comes to rest, and the 2D messages (every enter and exit, with its step, and the
// number of stays) and the final poses match the golden text Golden/Physics2DScene.txt,
// identically in two runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constexpr int kScene2DSteps = 600;
constexpr double kScene2DFrameTime = 1.0 / 60.0;

int s_Scene2DStep = 0;
int s_Scene2DStays = 0;
std::string s_Scene2DLog;
// The 2D step in its slot, counted.
void CountedFixedStage()
{
    if (s_Scene2DStep >= kScene2DSteps)
        return;
    ++s_Scene2DStep;
    Physics2DFixedUpdateStage();
}

void ObserveScene2DMessage(void*, const char* message, const Object& receiver, const Collider2D& other)
{
    if (std::strstr(message, "Stay") != nullptr)
    {
        ++s_Scene2DStays;
        return;
    }
    s_Scene2DLog += Format("step %d %s %s %s\n", s_Scene2DStep, static_cast<const Vexra::Component&>(receiver).GetName(), message,
                    other.GetName())
                 .c_str();
}

class Physics2DSceneTest : public PlayerClassesTest
{
protected:
    Physics2DSceneTest() { m_Messages = true; }
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        CreateJobQueue(1);
        m_Played.Start(VEXRA_SOURCE_DIR "/Samples/Physics2DBundle", "Physics2D", "/tmp/vexra-physics2d-scene-XXXXXX");
        m_Time = m_Played.time;
        ASSERT_EQ(PlayerLoopSlots[kPhysics2DFixedUpdateStageSlot], &Physics2DFixedUpdateStage);
        PlayerLoopSlots[kPhysics2DFixedUpdateStageSlot] = &CountedFixedStage;
        CollisionListener2D::SetDeliveryObserver(&ObserveScene2DMessage, nullptr);
    }
    void TearDown() override
    {
        CollisionListener2D::SetDeliveryObserver(nullptr, nullptr);
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        m_Played.Stop();
        DestroyJobQueue();
        DestroyFileSystem();
        PlayerClassesTest::TearDown();
    }

    static Vector3f PositionOf(const char* name)
    {
        GameObject* go = scenetest::FindByName(name);
        return go != nullptr ? static_cast<Transform*>(go->GetTransform())->GetPosition() : Vector3f(NAN, NAN, NAN);
    }

    std::string Run()
    {
        scenetest::PlayedSample::clock = 0.0;
        s_Scene2DStep = 0;
        s_Scene2DStays = 0;
        s_Scene2DLog.clear();
        m_Time->ResetTime(true);
        core::string error;
        m_Loaded = true;
        EXPECT_TRUE(m_Bundle.Create(m_Played.sources, error)) << error.c_str();
        EXPECT_TRUE(scenetest::LoadFirstScene(m_Bundle));
        GameObject* capsule = scenetest::FindByName("Capsule");
        EXPECT_NE(capsule, nullptr);
        if (capsule == nullptr)
            return {};
        const Vector3f topStart = PositionOf("Box55");
        for (int frame = 0; frame < 10 * kScene2DSteps && s_Scene2DStep < kScene2DSteps; ++frame)
        {
            scenetest::PlayedSample::clock += kScene2DFrameTime;
            PlayerLoop();
        }
        EXPECT_EQ(s_Scene2DStep, kScene2DSteps);
        const Vector3f top = PositionOf("Box55");
        EXPECT_NEAR(top.x, topStart.x, 0.05f);
        EXPECT_NEAR(top.y, topStart.y, 0.05f);
        const Rigidbody2D& body = *capsule->QueryComponent<Rigidbody2D>();
        const Vector3f rest = PositionOf("Capsule");
        // Off the ramp (its lower end is at x = 19.5) and at rest on the ground.
        EXPECT_GT(rest.x, 19.5f);
        EXPECT_LT(rest.y, 0.5f);
        EXPECT_TRUE(body.IsSleeping() || Magnitude(body.GetVelocity()) < 1e-3f);
        std::string log = s_Scene2DLog;
        log += Format("stays %d\n", s_Scene2DStays).c_str();
        for (const char* name : {"Box01", "Box46", "Box55", "Capsule"})
        {
            const Vector3f p = PositionOf(name);
            log += Format("%s %.3f %.3f\n", name, p.x, p.y).c_str();
        }
        scenetest::UnloadWrittenBundle(m_Bundle);
        m_Loaded = false;
        return log;
    }

    scenetest::PlayedSample m_Played;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
    TimeManager* m_Time = nullptr;
};
}  // namespace

TEST_F(Physics2DSceneTest, ThePyramidStandsTheCapsuleComesToRestAndTheMessagesMatchTheGoldenText)
{
    const std::string first = Run();
    const std::string second = Run();
    EXPECT_TRUE(first == second);
    goldentext::ExpectMatchesFile(first, VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/Physics2DScene.txt");
}
