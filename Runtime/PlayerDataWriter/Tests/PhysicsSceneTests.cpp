// The physics fixtures of a text-sourced scene (Samples/PhysicsBundle/level0.scene) written by the
// bundle writer, loaded by the player's scene manager and played by the player loop with the time
// stage and the player's physics module for 300 fixed steps at 50 Hz: the stack of boxes settles
// where it was built, and the messages the physics sends (collision enters and exits, trigger
// enters, stays and exits, the joint's break) match the golden text Golden/PhysicsScene.txt, the
// same on one and on four worker threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsEvents.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsProbeHandlers.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/PlayerDataWriter/Tests/PlayedBundleTest.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
constexpr int kSteps = 300;
constexpr double kFrameTime = 1.0 / 50.0;

// The fixed steps the player loop ran, counted around the physics module's stage.
int s_Step = 0;
void CountedPhysicsStage()
{
    ++s_Step;
    PhysicsFixedUpdateStage();
}
}  // namespace

// Added to every game object of the loaded scene: records the physics messages it receives as
// "<receiver>:<message>:<other>" with the step. It handles no "OnCollisionStay", so resting pairs
// make no records.
class PhysicsSceneRecorder : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(PhysicsSceneRecorder, Vexra::Component)
public:
    PhysicsSceneRecorder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    struct Line
    {
        int step;
        std::string pair;  // the two names in order, so that a pair's lines can be kept together
        std::string text;
    };
    static inline std::vector<Line> s_Lines;

    static void Record(Object* receiver, const char* message, const char* other)
    {
        const std::string self = static_cast<Component*>(receiver)->GetName();
        const std::string pair = std::min<std::string>(self, other) + "/" + std::max<std::string>(self, other);
        s_Lines.push_back(Line{s_Step, pair, self + ":" + message + ":" + other});
    }
    static void Trigger(Object* receiver, const char* message, MessageData& data)
    {
        Record(receiver, message, static_cast<Collider*>(data.GetObject())->GetName());
    }
    static void Collision(Object* receiver, const char* message, MessageData& data)
    {
        const auto& record = *static_cast<const CollisionRecord*>(data.GetPointer());
        const Collider* other = ResolveCollider(record.flipped ? record.collider0 : record.collider1);
        Record(receiver, message, other != nullptr ? other->GetName() : "-");
    }
    static void InitializeClass()
    {
        RegisterPhysicsProbeHandlers<PhysicsSceneRecorder>(false);
        MessageHandler& h = MessageHandler::Get();
        const ClassType* type = GetClassTypeStatic();
        h.RegisterMessageCallback(
            type, kOnJointBreak,
            [](Object* r, int32_t, MessageData& d) {
                EXPECT_GT(d.GetFloat(), 15.0f);  // the force that broke it, above the break force
                Record(r, "OnJointBreak", "-");
            },
            kOnJointBreak.parameterType);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(PhysicsSceneRecorder)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PhysicsSceneRecorder)

namespace
{

constexpr const char* kRecorded[] = {"Floor", "Box0", "Box1", "Box2", "Box3", "Box4", "Box5",
                                     "Box6",  "Box7", "Box8", "Box9", "Zone", "Ball"};

// The player loop with its time stage and the player's physics module only (its fixed step
// counted), a physics manager with the default settings and a clock that advances 1/50 s a frame.
class PhysicsSceneTest : public PlayedBundleTest
{
protected:
    PhysicsSceneTest() : PlayedBundleTest("PhysicsBundle", "Physics") {}

    void RegisterTestClasses(TypeRegistry& registry) override
    {
        ClassRegistration recorder = PhysicsSceneRecorder::MakeRegistration(90611);
        recorder.initializeClass = &PhysicsSceneRecorder::InitializeClass;
        RegisterClass(registry, recorder);
    }
    void SetUp() override
    {
        m_Messages = true;
        PlayedBundleTest::SetUp();
        ASSERT_EQ(PlayerLoopSlots[kPhysicsFixedUpdateStageSlot], &PhysicsFixedUpdateStage);
        PlayerLoopSlots[kPhysicsFixedUpdateStageSlot] = &CountedPhysicsStage;
        m_Time->SetFixedDeltaTime(static_cast<float>(kFrameTime));
        m_Physics = Object::Produce<PhysicsManager>();
        m_Physics->Reset();
        SetGameManager(kPhysicsManager, m_Physics);
    }
    void ReleaseManagers() override
    {
        SetGameManager(kPhysicsManager, nullptr);
        Object::Delete(m_Physics);
    }

    // Writes the bundle, loads its scene on a job queue of the workers and plays 300 fixed steps;
    // the messages, step by step, each pair's lines in the order they came.
    std::string Run(int workers)
    {
        s_Step = 0;
        PhysicsSceneRecorder::s_Lines.clear();
        if (!WriteAndLoad(workers))
            return {};
        for (const char* name : kRecorded)
        {
            GameObject* go = scenetest::FindByName(name);
            EXPECT_NE(go, nullptr) << name;
            if (go == nullptr)
                return {};
            EXPECT_NE(AddComponentByName(*go, "PhysicsSceneRecorder", nullptr), nullptr);
        }
        GameObject* ball = scenetest::FindByName("Ball");
        EXPECT_NE(ball->QueryComponent<Vexra::SpringJoint>(), nullptr);
        for (int frame = 0; frame < 2 * kSteps && s_Step < kSteps; ++frame)
        {
            s_Clock += kFrameTime;
            PlayerLoop();
        }
        EXPECT_EQ(s_Step, kSteps);
        // The stack rests at the heights it was built at, one unit box on the other, still upright.
        for (int i = 0; i < 10; ++i)
        {
            GameObject* box = scenetest::FindByName(Format("Box%d", i).c_str());
            const Vector3f p = static_cast<Transform*>(box->GetTransform())->GetPosition();
            EXPECT_NEAR(p.y, 0.5f + i, 0.01f) << "Box" << i;
            EXPECT_NEAR(p.x, 0.0f, 0.05f) << "Box" << i;
            EXPECT_NEAR(p.z, 0.0f, 0.05f) << "Box" << i;
        }
        // The ball lies on the floor without its spring.
        EXPECT_EQ(ball->QueryComponent<Vexra::SpringJoint>(), nullptr);
        EXPECT_NEAR(static_cast<Transform*>(ball->GetTransform())->GetPosition().y, 0.25f, 0.01f);

        // Step by step; within a step each pair's lines keep their order.
        std::vector<PhysicsSceneRecorder::Line> lines = std::move(PhysicsSceneRecorder::s_Lines);
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.step != b.step ? a.step < b.step : a.pair < b.pair;
        });
        std::string log;
        for (const auto& line : lines)
            log += Format("step %d %s\n", line.step, line.text.c_str()).c_str();
        Unload();
        return log;
    }

    PhysicsManager* m_Physics = nullptr;
};
}  // namespace

TEST_F(PhysicsSceneTest, TheWrittenStackSettlesAndTheMessagesMatchTheGoldenTextOnOneAndOnFourWorkers)
{
    const std::string one = Run(1);
    const std::string four = Run(4);
    EXPECT_TRUE(one == four);
    goldentext::ExpectMatchesFile(one, VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/PhysicsScene.txt");
}

TEST_F(PhysicsSceneTest, AnInterpolatedBodyMovesEveryFrameBetweenTheFixedSteps)
{
    ASSERT_EQ(PlayerLoopSlots[kPhysicsResetInterpolatedTransformsSlot], &PhysicsResetInterpolatedTransformsStage);
    ASSERT_EQ(PlayerLoopSlots[kPhysicsInterpolationSlot], &PhysicsInterpolationStage);
    ASSERT_TRUE(WriteAndLoad(1));
    GameObject* ball = scenetest::FindByName("Ball");
    ASSERT_NE(ball, nullptr);
    Rigidbody& body = *ball->QueryComponent<Rigidbody>();
    body.SetInterpolation(1);
    const Transform& transform = *static_cast<Transform*>(ball->GetTransform());
    // Frames of 1/100 s: a fixed step every other frame; in the frames between, the transform is
    // halfway between the last two simulated heights.
    float previous = body.GetPosition().y, current = previous;
    int halfway = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        const int steps = s_Step;
        s_Clock += 0.01;
        PlayerLoop();
        if (s_Step != steps)
        {
            previous = current;
            current = body.GetPosition().y;
        }
        else if (frame > 2)
        {
            EXPECT_NEAR(transform.GetPosition().y, (previous + current) / 2, 1e-5f) << frame;
            ++halfway;
        }
    }
    EXPECT_GE(halfway, 25);
    EXPECT_NE(previous, current);
    Unload();
}
