// The older emitter family as components: the stage over the live list with the companions found
// on the game object, script emission, collision messages to both game objects (and a receiver
// that destroys the emitter), autodestruct through the delayed calls, and a logged play-through
// against Tests/Golden/LegacyEmitterFrames.txt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"
#include "Runtime/Particles/Tests/RecordingFloor.h"
#include "Runtime/Serialize/TransferKinds.h"

// Records the "OnParticleCollision" messages its game object receives (receiver, argument); a
// listener given a game object destroys it on the first message it hears.
class ParticleHitListener : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleHitListener, Component)
public:
    ParticleHitListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnParticleCollision, &Record,
                                                      kOnParticleCollision.parameterType);
    }
    static void CleanupClass() {}
    static void Record(Object* receiver, int32_t, MessageData& data)
    {
        ParticleHitListener& self = *static_cast<ParticleHitListener*>(receiver);
        GameObject* other = reinterpret_cast<GameObject*>(static_cast<uintptr_t>(data.value));
        s_Log.push_back(std::string(self.GetGameObject().GetName()) + "<-" +
                        (other != nullptr ? other->GetName() : "null"));
        if (Object* doomed = self.destroyOnHit != 0 ? Object::IDToPointer(self.destroyOnHit) : nullptr)
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(doomed));
    }
    int32_t destroyOnHit = 0;  // instance id of a game object
    static inline std::vector<std::string> s_Log;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleHitListener)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleHitListener)

namespace
{
ParticleClock gClock;
ParticleClock TestClock() { return gClock; }
DelayedCallClock gCallClock{0.0, 0.0, 0.0, 0};
DelayedCallClock CallClock() { return gCallClock; }

class LegacyEmitterComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<ClassListEntry> extra{MakeParticleEmitterClassEntry()};
        AppendLegacyParticleClassEntries(extra, 90301, 90302, 90303);
        extra.push_back(ClassListEntry{90304, "ParticleHitListener", "", 2, kClassFlagSealed, 0, nullptr, nullptr,
                                       nullptr, nullptr, &ParticleHitListener::MakeRegistration});
        StartParticleObjectModel(extra);
        gClock = ParticleClock();
        gClock.playing = true;
        SetParticleClockSource(&TestClock);
        gCallClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&CallClock);
        m_Calls = Object::Produce<DelayedCallManager>();
        SetGameManager(kDelayedCallManager, m_Calls);
        ParticleHitListener::s_Log.clear();
        ReseedLegacyEmitterRandom();
        GetLegacyAnimatorRandom().SetSeed(2);
    }
    void TearDown() override
    {
        SetRaycastInterface(nullptr);
        for (int32_t id : m_Objects)
            if (Object* o = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(o));
        m_Calls->ClearAll();
        SetGameManager(kDelayedCallManager, nullptr);
        Object::Delete(m_Calls);
        SetDelayedCallClockSource(nullptr);
        SetParticleClockSource(nullptr);
        StopObjectModel();
    }

    GameObject& Make(const char* name, std::initializer_list<const char*> components,
                     const Vector3f& at = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_Objects.push_back(go->GetInstanceID());
        static_cast<Transform*>(go->GetTransform())->SetPosition(at);
        return *go;
    }
    static void Frame(float dt)
    {
        gClock.deltaTime = dt;
        UpdateLegacyParticles();
        gClock.time += dt;
    }

    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Objects;
};

TEST_F(LegacyEmitterComponentTest, TheStageUpdatesLiveEmittersWithTheCompanionsOfTheirGameObject)
{
    GameObject& a = Make("A", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator"}, Vector3f(3, 0, 0));
    GameObject& b = Make("B", {"Transform", "PointParticleEmitter"});
    PointParticleEmitter& ea = *a.QueryComponent<PointParticleEmitter>();
    PointParticleEmitter& eb = *b.QueryComponent<PointParticleEmitter>();
    for (PointParticleEmitter* e : {&ea, &eb})
    {
        e->minEmission = e->maxEmission = 100.0f;
        e->minEnergy = e->maxEnergy = 1.0f;
    }
    a.QueryComponent<LegacyParticleAnimator>()->force = Vector3f(0, -10, 0);
    EXPECT_EQ(GetLiveLegacyEmitters(), (std::vector<ParticleEmitter*>{&ea, &eb}));

    Frame(0.00005f);  // paused
    gClock.playing = false;
    Frame(0.1f);  // not playing
    gClock.playing = true;
    EXPECT_EQ(ea.GetParticles().size() + eb.GetParticles().size(), 0u);

    Frame(0.1f);
    ASSERT_EQ(ea.GetParticles().size(), 10u);
    EXPECT_EQ(eb.GetParticles().size(), 10u);
    // A's animator aged and pushed its particles, from the transform's position; B has none.
    EXPECT_FLOAT_EQ(ea.GetParticles()[0].energy, 0.9f);
    EXPECT_FLOAT_EQ(ea.GetParticles()[0].position.x, 3.0f);
    EXPECT_LT(ea.GetParticles()[0].position.y, 0.0f);
    EXPECT_FLOAT_EQ(eb.GetParticles()[0].energy, 1.0f);

    // An inactive game object and a disabled emitter are left alone; a destroyed one leaves the list.
    b.Deactivate();
    ea.enabled = false;
    Frame(0.1f);
    EXPECT_EQ(ea.GetParticles().size(), 10u);
    EXPECT_EQ(eb.GetParticles().size(), 10u);
    ea.enabled = true;
    DestroyGameObjectHierarchy(b);
    EXPECT_EQ(GetLiveLegacyEmitters(), (std::vector<ParticleEmitter*>{&ea}));
    Frame(0.1f);
    EXPECT_EQ(ea.GetParticles().size(), 20u);

    // Script emission: count particles at once, nothing for a count of 0 or below.
    ea.EmitFromScript(5);
    ea.EmitFromScript(-3);
    EXPECT_EQ(ea.GetParticles().size(), 25u);
    EXPECT_FLOAT_EQ(ea.GetMaxEmission(), 100.0f);
}

TEST_F(LegacyEmitterComponentTest, HitsSendTheCollisionMessageToBothGameObjects)
{
    GameObject& floor = Make("Floor", {"Transform", "ParticleHitListener"});
    GameObject& go = Make("Rain",
                          {"Transform", "PointParticleEmitter", "LegacyParticleAnimator", "LegacyParticleCollider",
                           "ParticleHitListener"},
                          Vector3f(0, 0.1f, 0));
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    emitter.minEmission = emitter.maxEmission = 10.0f;
    emitter.worldVelocity = Vector3f(0, -2, 0);
    emitter.emitterVelocityScale = 0.0f;
    LegacyParticleCollider& collider = *go.QueryComponent<LegacyParticleCollider>();
    RecordingFloor raycast;
    raycast.floor = &floor;
    SetRaycastInterface(&raycast);

    Frame(0.1f);  // one particle, moved to y = -0.1: a hit, no message yet
    EXPECT_EQ(raycast.hits, 1);
    EXPECT_TRUE(ParticleHitListener::s_Log.empty());
    EXPECT_GT(emitter.GetParticles()[0].velocity.y, 0.0f);  // bounced

    collider.sendCollisionMessage = true;
    emitter.GetParticles().clear();
    Frame(0.1f);
    EXPECT_EQ(ParticleHitListener::s_Log, (std::vector<std::string>{"Rain<-Floor", "Floor<-Rain"}));

    // A receiver that destroys the emitter's game object ends the pass cleanly: the second hit of
    // the pass sends nothing, and the stage goes on without the emitter.
    floor.QueryComponent<ParticleHitListener>()->destroyOnHit = go.GetInstanceID();
    ParticleHitListener::s_Log.clear();
    emitter.GetParticles().clear();
    emitter.minEmission = emitter.maxEmission = 20.0f;  // two particles, two hits
    Frame(0.1f);
    EXPECT_EQ(ParticleHitListener::s_Log, (std::vector<std::string>{"Rain<-Floor", "Floor<-Rain"}));
    EXPECT_TRUE(GetLiveLegacyEmitters().empty());
    Frame(0.1f);
}

TEST_F(LegacyEmitterComponentTest, AnArmedAutodestructDestroysTheGameObjectOnceItsParticlesAreGone)
{
    GameObject& go = Make("Burst", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator"});
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    emitter.oneShot = true;
    emitter.minEmission = emitter.maxEmission = 6.0f;
    emitter.minEnergy = emitter.maxEnergy = 0.25f;
    go.QueryComponent<LegacyParticleAnimator>()->autodestruct = 1;
    const int32_t id = go.GetInstanceID();

    Frame(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 6u);
    emitter.emit = false;  // one burst only
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);  // 0.4 s: the particles are gone
    EXPECT_TRUE(emitter.GetParticles().empty());
    ASSERT_NE(Object::IDToPointer(id),
              nullptr);  // destroyed at the next delayed-call pass
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// While the emitter class is registered, every completed scene load re-seeds the emitters'
// generator with 5.
TEST_F(LegacyEmitterComponentTest, ASceneLoadReseedsTheEmitterGenerator)
{
    Rand fresh(5);
    const float first = fresh.GetFloat();
    GetLegacyEmitterRandom().GetFloat();
    GetLegacyEmitterRandom().GetFloat();
    GetGlobalCallbackArrays().levelLoaded.Invoke();
    EXPECT_EQ(GetLegacyEmitterRandom().GetFloat(), first);
    EXPECT_TRUE(GetGlobalCallbackArrays().levelLoaded.IsRegistered(&ReseedLegacyEmitterRandom));
}

// The acceptance run: an emitter with animator and world collider over the recording floor, its
// particles' positions, sizes and colours logged every fifth frame.
TEST_F(LegacyEmitterComponentTest, AnEmitterWithAnimatorAndColliderPlaysAsTheGoldenTextSays)
{
    GameObject& floor = Make("Floor", {"Transform", "ParticleHitListener"});
    GameObject& go = Make("Fountain",
                          {"Transform", "PointParticleEmitter", "LegacyParticleAnimator", "LegacyParticleCollider",
                           "ParticleHitListener"},
                          Vector3f(1, 0.5f, -2));
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    emitter.minEmission = 20.0f;
    emitter.maxEmission = 40.0f;
    emitter.minEnergy = 0.6f;
    emitter.maxEnergy = 1.2f;
    emitter.minSize = 0.1f;
    emitter.maxSize = 0.3f;
    emitter.localVelocity = Vector3f(0, 3, 0);
    emitter.ellipsoid = Vector3f(0.2f, 0.0f, 0.2f);
    emitter.rndVelocity = Vector3f(1, 0.5f, 1);
    LegacyParticleAnimator& animator = *go.QueryComponent<LegacyParticleAnimator>();
    animator.force = Vector3f(0, -9.81f, 0);
    animator.randomForce = Vector3f(0.5f, 0, 0.5f);
    animator.damping = 0.8f;
    animator.sizeGrow = 0.5f;
    animator.colorAnimation[0] = 0xFF0000FFu;
    animator.colorAnimation[2] = 0x8000FF00u;
    animator.colorAnimation[4] = 0x00FF0000u;
    LegacyParticleCollider& collider = *go.QueryComponent<LegacyParticleCollider>();
    collider.bounceFactor = 0.6f;
    collider.collisionEnergyLoss = 0.1f;
    collider.minKillVelocity = 0.5f;
    collider.sendCollisionMessage = true;
    RecordingFloor raycast;
    raycast.floor = &floor;
    SetRaycastInterface(&raycast);

    std::string log;
    char line[160];
    for (int frame = 1; frame <= 40; ++frame)
    {
        Frame(0.05f);
        if (frame % 5 != 0)
            continue;
        std::snprintf(line, sizeof(line), "frame %d count %zu rays %d hits %d messages %zu\n", frame,
                      emitter.GetParticles().size(), static_cast<int>(raycast.rays.size()), raycast.hits,
                      ParticleHitListener::s_Log.size());
        log += line;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            EXPECT_GE(p.position.y, 0.0f);  // nothing falls through the floor
            std::snprintf(line, sizeof(line), "  %.5f %.5f %.5f size %.5f energy %.5f colour %08x\n", p.position.x,
                          p.position.y, p.position.z, p.size, p.energy, p.color);
            log += line;
        }
    }
    EXPECT_GT(raycast.hits, 0);
    goldentext::ExpectMatchesFile(log, VEXRA_SOURCE_DIR "/Runtime/Particles/Tests/Golden/LegacyEmitterFrames.txt");
}
}  // namespace
