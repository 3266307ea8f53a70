// Particle fountains of a text-sourced scene (Samples/ParticleWorldBundle/level0.scene) written by
// the bundle writer, loaded by the player's scene manager and played for 120 frames at 60 Hz with
// the player's physics module: the particles of the plane fountain and of the High fountain against
// the floor and wall colliders match the golden text Golden/ParticleWorldFountain.txt within 1e-4;
// the Medium and Low fountains (the same seed, a small ray budget and the cell cache) stay within
// one voxel of the High answer for 99 % of their particles (the figures are printed); and what a
// receiver of "OnParticleCollision" reads through the script access is the system's record of
// that collider. From the same scene, a stream through a trigger box gives its enter, inside and
// exit lists per frame, and a rocket chain (eight sparks per rocket death, in the rocket's colour)
// its spark counts and colours per frame, as the golden text Golden/ParticleWorldEvents.txt says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Particles/ParticleScriptAccess.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/PlayerDataWriter/Tests/PlayedBundleTest.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
constexpr int kFrames = 120;
constexpr float kFrameTime = 1.0f / 60.0f;

ParticleClock s_ParticleClock;
int32_t s_RayBudget = 64;
ParticleClock TestParticleClock() { return s_ParticleClock; }
int32_t SmallRayBudget() { return s_RayBudget; }
}  // namespace

// On the wall and the floor: each "OnParticleCollision" compares what the script access hands a
// script for this collider with the system's own records of it.
class ParticleCollisionReceiver : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleCollisionReceiver, Vexra::Component)
public:
    ParticleCollisionReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static inline int s_Messages = 0;
    static inline int s_Events = 0;

    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnParticleCollision,
            [](Object* receiver, int32_t, MessageData& data) {
                GameObject* self = static_cast<Vexra::Component*>(receiver)->GetGameObjectPtr();
                ParticleSystem* system = static_cast<GameObject*>(data.GetObject())->QueryComponent<ParticleSystem>();
                ASSERT_NE(system, nullptr);
                std::vector<ScriptCollisionEvent> events(4096);
                const int32_t n = GetScriptCollisionEvents(*system, self->GetInstanceID(), events.data(), 4096);
                // The records of this collider's body, in the order the system keeps them.
                std::vector<const ParticleCollisionEvent*> records;
                for (const ParticleCollisionEvent& e : system->GetStore().collisionEvents)
                {
                    const auto* body = dynamic_cast<const Vexra::Component*>(Object::IDToPointer(e.componentInstanceID));
                    if (body != nullptr && body->GetGameObjectPtr() == self)
                        records.push_back(&e);
                }
                ASSERT_EQ(static_cast<size_t>(n), records.size());
                for (int32_t k = 0; k < n; ++k)
                {
                    for (int c = 0; c < 3; ++c)
                    {
                        EXPECT_EQ(events[k].intersection[c], records[k]->intersection[c]);
                        EXPECT_EQ(events[k].normal[c], records[k]->normal[c]);
                        EXPECT_EQ(events[k].velocity[c], records[k]->velocity[c]);
                    }
                    EXPECT_EQ(events[k].colliderInstanceID, records[k]->colliderInstanceID);
                }
                ++s_Messages;
                s_Events += n;
            },
            kOnParticleCollision.parameterType);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(ParticleCollisionReceiver)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleCollisionReceiver)

// On the stream: at each "OnParticleTrigger" the enter, inside and exit lists of that delivery.
class ParticleTriggerReceiver : public Vexra::Component
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleTriggerReceiver, Vexra::Component)
public:
    ParticleTriggerReceiver(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    static inline int s_Frame = 0;
    static inline std::string s_Log;

    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(
            GetClassTypeStatic(), kOnParticleTrigger,
            [](Object* receiver, int32_t, MessageData&) {
                const ParticleStore& store =
                    static_cast<Vexra::Component*>(receiver)->GetGameObjectPtr()->QueryComponent<ParticleSystem>()->GetStore();
                std::string line = Format("frame %d", s_Frame).c_str();
                const char* const names[4] = {"inside", "outside", "enter", "exit"};
                for (int list : {2, 0, 3})
                {
                    line += std::string(" ") + names[list];
                    for (uint32_t index : store.triggerLists[list])
                        line += Format(" %u", index).c_str();
                }
                s_Log += line + "\n";
            },
            nullptr);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS(ParticleTriggerReceiver)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleTriggerReceiver)

namespace
{

std::vector<Vector3f> Positions(const char* name)
{
    std::vector<Vector3f> out;
    GameObject* go = scenetest::FindByName(name);
    EXPECT_NE(go, nullptr) << name;
    if (go == nullptr)
        return out;
    // The systems simulate in their own frame: world positions through its matrix.
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    const Matrix4x4f& toWorld = system.GetPlayback().localToWorld;
    const ParticleStore& store = system.GetStore();
    for (size_t i = 0; i < store.GetCount(); ++i)
        out.push_back(toWorld.MultiplyPoint3(Vector3f(store.positionX[i], store.positionY[i], store.positionZ[i])));
    return out;
}

class ParticleWorldSceneTest : public PlayedBundleTest
{
protected:
    ParticleWorldSceneTest() : PlayedBundleTest("ParticleWorldBundle", "Physics") {}

    void RegisterTestClasses(TypeRegistry& registry) override
    {
        ClassRegistration receiver = ParticleCollisionReceiver::MakeRegistration(90612);
        receiver.initializeClass = &ParticleCollisionReceiver::InitializeClass;
        RegisterClass(registry, receiver);
        ClassRegistration trigger = ParticleTriggerReceiver::MakeRegistration(90613);
        trigger.initializeClass = &ParticleTriggerReceiver::InitializeClass;
        RegisterClass(registry, trigger);
    }
    void SetUp() override
    {
        m_Messages = true;
        PlayedBundleTest::SetUp();
        m_Time->SetFixedDeltaTime(kFrameTime);
        m_Physics = Object::Produce<PhysicsManager>();
        m_Physics->Reset();
        SetGameManager(kPhysicsManager, m_Physics);
        s_ParticleClock = ParticleClock();
        s_ParticleClock.playing = true;
        s_ParticleClock.deltaTime = kFrameTime;
        s_ParticleClock.fixedDeltaTime = kFrameTime;
        SetParticleClockSource(&TestParticleClock);
        SetParticleRaycastBudgetSource(&SmallRayBudget);
    }
    void ReleaseManagers() override
    {
        SetParticleRaycastBudgetSource(nullptr);
        SetParticleClockSource(nullptr);
        SetGameManager(kPhysicsManager, nullptr);
        Object::Delete(m_Physics);
    }

    PhysicsManager* m_Physics = nullptr;
};
}  // namespace

TEST_F(ParticleWorldSceneTest, FountainsMeetThePlaneAndTheCollidersAtEachQuality)
{
    ParticleCollisionReceiver::s_Messages = ParticleCollisionReceiver::s_Events = 0;
    ASSERT_TRUE(WriteAndLoad(2));
    for (const char* name : {"Wall", "Floor"})
        ASSERT_NE(AddComponentByName(*scenetest::FindByName(name), "ParticleCollisionReceiver", nullptr), nullptr);
    const char* const fountains[] = {"FountainPlanes", "FountainHigh", "FountainMedium", "FountainLow"};
    for (const char* name : fountains)
    {
        ParticleSystem* system = scenetest::FindByName(name)->QueryComponent<ParticleSystem>();
        system->Stop(ParticleSystem::kStopEmittingAndClear);
        system->Play();
    }
    for (int frame = 0; frame < kFrames; ++frame)
    {
        s_Clock += kFrameTime;
        PlayerLoop();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        s_ParticleClock.time += kFrameTime;
    }
    EXPECT_GT(ParticleCollisionReceiver::s_Messages, 0);
    EXPECT_GT(ParticleCollisionReceiver::s_Events, 0);

    const std::vector<Vector3f> planes = Positions("FountainPlanes");
    const std::vector<Vector3f> high = Positions("FountainHigh");
    ASSERT_GT(high.size(), 250u);
    // Nothing passes through the floor plane (radius 0.05); of the High fountain, nothing rests
    // inside the wall and at most 1 % end below the floor's top (one response per step: a particle
    // that meets the wall at the floor's edge is turned by the wall alone).
    for (const Vector3f& p : planes)
        EXPECT_GE(p.y, 0.05f - 1e-3f);
    size_t below = 0;
    for (const Vector3f& p : high)
    {
        below += p.y < 0.05f - 1e-3f ? 1 : 0;
        EXPECT_FALSE(std::fabs(p.x) < 2.0f && p.z > 2.75f && p.z < 3.25f && p.y < 1.0f) << p.z << " " << p.y;
    }
    EXPECT_LE(below, (high.size() + 99) / 100);
    std::string text;
    for (const auto& [name, list] : {std::pair{"FountainPlanes", &planes}, std::pair{"FountainHigh", &high}})
    {
        text += Format("%s %d\n", name, static_cast<int>(list->size())).c_str();
        for (const Vector3f& p : *list)
            text += Format("%.4f %.4f %.4f\n", p.x, p.y, p.z).c_str();
    }
    goldentext::ExpectMatchesFile(text, VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/ParticleWorldFountain.txt", 1e-4);

    for (const char* name : {"FountainMedium", "FountainLow"})
    {
        const float voxel = scenetest::FindByName(name)->QueryComponent<ParticleSystem>()->GetModules().collision.voxelSize;
        const std::vector<Vector3f> reduced = Positions(name);
        ASSERT_EQ(reduced.size(), high.size()) << name;
        size_t near = 0;
        for (size_t i = 0; i < high.size(); ++i)
            near += Magnitude(reduced[i] - high[i]) <= voxel ? 1 : 0;
        // At least 99 % of the particles within a voxel of the High answer.
        const size_t least = (high.size() * 99 + 99) / 100;
        EXPECT_GE(near, least) << name << ": " << near << " of " << high.size();
        std::printf("%s: %zu of %zu particles within a voxel of the High answer\n", name, near, high.size());
    }
}

TEST_F(ParticleWorldSceneTest, TheTriggerListsAndTheRocketsSparksFollowTheirGoldenText)
{
    ParticleTriggerReceiver::s_Log.clear();
    ASSERT_TRUE(WriteAndLoad(2));
    GameObject* stream = scenetest::FindByName("Stream");
    ASSERT_NE(AddComponentByName(*stream, "ParticleTriggerReceiver", nullptr), nullptr);
    for (const char* name : {"Stream", "Rocket", "Sparks"})
    {
        ParticleSystem* system = scenetest::FindByName(name)->QueryComponent<ParticleSystem>();
        system->Stop(ParticleSystem::kStopEmittingAndClear);
        if (std::string(name) != "Sparks")
            system->Play();
    }
    const ParticleStore& sparks = scenetest::FindByName("Sparks")->QueryComponent<ParticleSystem>()->GetStore();
    std::string chain;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        ParticleTriggerReceiver::s_Frame = frame;
        s_Clock += kFrameTime;
        PlayerLoop();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        s_ParticleClock.time += kFrameTime;
        // The sparks of each frame: their count and the colours they took from their rockets.
        std::vector<uint32_t> colors(sparks.color.begin(), sparks.color.begin() + sparks.GetCount());
        std::sort(colors.begin(), colors.end());
        colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
        chain += Format("frame %d sparks %d", frame, static_cast<int>(sparks.GetCount())).c_str();
        for (uint32_t c : colors)
            chain += Format(" %08x", c).c_str();
        chain += "\n";
    }
    // Every spark has one of its rockets' colours: between #ff4020 and white, never the sparks' own.
    EXPECT_NE(chain.find("sparks 8 "), std::string::npos);
    EXPECT_NE(ParticleTriggerReceiver::s_Log.find("enter 0"), std::string::npos);
    goldentext::ExpectMatchesFile("# trigger lists\n" + ParticleTriggerReceiver::s_Log + "# sparks\n" + chain,
                                  VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/ParticleWorldEvents.txt");
}
