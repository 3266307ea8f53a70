// The older emitter family as components: the stage over the live list with the companions found
// on the game object, script emission, collision messages to both game objects (and a receiver
// that destroys the emitter), autodestruct through the delayed calls, and a logged play-through
// against Tests/Golden/LegacyEmitterFrames.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <algorithm>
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
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Particles/LegacyParticleRenderer.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Tests/ParticleObjectModel.h"
#include "Runtime/Particles/Tests/RecordingFloor.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"

// Records the "OnParticleCollision" messages its game object receives (receiver, argument); a
// listener given a game object destroys it on the first message it hears.
class ParticleHitListener : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(ParticleHitListener, Component)
public:
    // destroyOnHit keeps its initial 0 here, so a fresh listener only records.
    ParticleHitListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // The message's own parameterType is passed on, so the registration cannot disagree with
        // the message about what the data holds. Tying Record to this class's static type is what
        // makes the downcast inside it valid.
        MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnParticleCollision, &Record,
                                                      kOnParticleCollision.parameterType);
    }
    static void CleanupClass() {}
    // The handler is static because the registration takes a plain function address; the component
    // arrives as receiver. The message index is not used.
    static void Record(Object* receiver, int32_t, MessageData& data)
    {
        ParticleHitListener& self = *static_cast<ParticleHitListener*>(receiver);
        // The message carries its argument as an integer, so the sender's game object pointer is
        // recovered by casting the value back through uintptr_t.
        GameObject* other = reinterpret_cast<GameObject*>(static_cast<uintptr_t>(data.value));
        // The entry is written before anything is destroyed, because the destruction below may
        // take this listener or the other game object with it, and both names are read here.
        // "Rain<-Floor" means that Rain received a message whose argument was Floor.
        s_Log.push_back(std::string(self.GetGameObject().GetName()) + "<-" +
                        (other != nullptr ? other->GetName() : "null"));
        // Looking the target up by id rather than holding a pointer makes a repeated message
        // harmless: once the game object is gone the lookup gives null and nothing is destroyed
        // twice.
        if (Object* doomed = self.destroyOnHit != 0 ? Object::IDToPointer(self.destroyOnHit) : nullptr)
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(doomed));
    }
    // 0 means that nothing is destroyed.
    int32_t destroyOnHit = 0;  // instance id of a game object
    // The log is static so that it outlives listeners destroyed in the middle of a frame, and so
    // that both game objects write to one list in the order of delivery. It also outlives a test,
    // hence the clear in SetUp.
    static inline std::vector<std::string> s_Log;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only the base state is transferred; destroyOnHit is a setting of the running test and is
        // not stored.
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleHitListener)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleHitListener)

namespace
{
// The clock source is installed as a function address and cannot capture a fixture, so the time it
// reports lives at file scope. Frame() writes it and SetUp resets it.
ParticleClock gClock;
ParticleClock TestClock() { return gClock; }
// No test moves this clock on from zero, so a delayed call that runs in these tests is one that
// was due without any time passing.
DelayedCallClock gCallClock{0.0, 0.0, 0.0, 0};
DelayedCallClock CallClock() { return gCallClock; }

// Fixture that starts an object model with the emitter family registered, puts the particle and
// delayed-call clocks under the test's control and seeds both random generators. Tests build game
// objects with Make() and step the particle stage with Frame(). The game objects are tracked by
// instance id, so a test may destroy them itself.
class LegacyEmitterComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The listener and the emitter family are added as extra classes because Make() creates
        // components by class name, and a name can be resolved only once its class is registered.
        std::vector<ClassListEntry> extra{MakeParticleEmitterClassEntry()};
        AppendLegacyParticleClassEntries(extra, 90301, 90302, 90303);
        extra.push_back(MakeLegacyParticleRendererClassEntry(90305));
        extra.push_back(ClassListEntry{90304, "ParticleHitListener", "", 2, kClassFlagSealed, 0, nullptr, nullptr,
                                       nullptr, nullptr, &ParticleHitListener::MakeRegistration});
        StartParticleObjectModel(extra);
        gClock = ParticleClock();
        // A default clock is not relied on to be playing; the stage emits nothing while this is
        // false, as the first test checks.
        gClock.playing = true;
        SetParticleClockSource(&TestClock);
        gCallClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&CallClock);
        // The manager is itself an Object, so it can be produced only after the object model has
        // started. It has to be installed before a frame runs, because autodestruct queues its
        // destruction through it.
        m_Calls = Object::Produce<DelayedCallManager>();
        SetGameManager(kDelayedCallManager, m_Calls);
        ParticleHitListener::s_Log.clear();
        // Both generators are global and keep their state from test to test. Without fixed seeds,
        // the particles of one test, and with them the golden text, would depend on which tests
        // ran before it.
        ReseedLegacyEmitterRandom();
        GetLegacyAnimatorRandom().SetSeed(2);
    }
    // Undoes SetUp roughly in reverse: game objects go first, then the manager, then the clock
    // sources, and the object model last because deleting objects still needs it.
    void TearDown() override
    {
        // The raycast object is a local of the test body and no longer exists at this point, so
        // the global pointer to it is dropped before anything else runs.
        SetRaycastInterface(nullptr);
        // Ids of game objects already destroyed by the test, or by autodestruct, resolve to null
        // and are skipped.
        for (int32_t id : m_Objects)
            if (Object* o = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(o));
        // Calls still pending are dropped, and the manager is taken out of its global slot before
        // it is deleted, so that the slot does not hold a dangling pointer.
        m_Calls->ClearAll();
        SetGameManager(kDelayedCallManager, nullptr);
        Object::Delete(m_Calls);
        SetDelayedCallClockSource(nullptr);
        SetParticleClockSource(nullptr);
        StopObjectModel();
    }

    // Creates a game object with the named components, notes its id for TearDown and places it.
    // The reference is good only until the game object is destroyed, so a test that expects
    // destruction has to take the instance id beforehand.
    GameObject& Make(const char* name, std::initializer_list<const char*> components,
                     const Vector3f& at = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_Objects.push_back(go->GetInstanceID());
        static_cast<Transform*>(go->GetTransform())->SetPosition(at);
        return *go;
    }
    // Runs one step of the particle stage. The time advances after the update, so the stage sees
    // the time at which the frame starts; after three frames of 0.1 the next one starts at 0.3.
    static void Frame(float dt)
    {
        gClock.deltaTime = dt;
        UpdateLegacyParticles();
        gClock.time += dt;
    }

    DelayedCallManager* m_Calls = nullptr;
    // Instance ids rather than pointers, since the game objects may be gone by the time they are
    // looked at again.
    std::vector<int32_t> m_Objects;
};

// Two emitters with equal settings differ only in that A has an animator, so any difference
// between their particles after a frame is the animator's work.
TEST_F(LegacyEmitterComponentTest, TheStageUpdatesLiveEmittersWithTheCompanionsOfTheirGameObject)
{
    GameObject& a = Make("A", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator"}, Vector3f(3, 0, 0));
    GameObject& b = Make("B", {"Transform", "PointParticleEmitter"});
    PointParticleEmitter& ea = *a.QueryComponent<PointParticleEmitter>();
    PointParticleEmitter& eb = *b.QueryComponent<PointParticleEmitter>();
    for (PointParticleEmitter* e : {&ea, &eb})
    {
        // Equal minimum and maximum take the randomness out of the rate and the lifetime. At 100 a
        // second, a frame of 0.1 s yields 100 * 0.1 = 10 particles.
        e->minEmission = e->maxEmission = 100.0f;
        e->minEnergy = e->maxEnergy = 1.0f;
    }
    a.QueryComponent<LegacyParticleAnimator>()->force = Vector3f(0, -10, 0);
    // The live list holds the emitters in the order in which they were created.
    EXPECT_EQ(GetLiveLegacyEmitters(), (std::vector<ParticleEmitter*>{&ea, &eb}));

    // The stage treats so small a delta as a paused frame.
    Frame(0.00005f);  // paused
    gClock.playing = false;
    Frame(0.1f);  // not playing
    gClock.playing = true;
    EXPECT_EQ(ea.GetParticles().size() + eb.GetParticles().size(), 0u);

    Frame(0.1f);
    // Asserted rather than expected, because the lines below index the first particle.
    ASSERT_EQ(ea.GetParticles().size(), 10u);
    EXPECT_EQ(eb.GetParticles().size(), 10u);
    // A's animator aged and pushed its particles, from the transform's position; B has none.
    EXPECT_FLOAT_EQ(ea.GetParticles()[0].energy, 0.9f);
    EXPECT_FLOAT_EQ(ea.GetParticles()[0].position.x, 3.0f);
    EXPECT_LT(ea.GetParticles()[0].position.y, 0.0f);
    // Nothing ages B's particles without an animator: the energy is still the full 1.0, while A's
    // particle is at 1.0 - 0.1 = 0.9.
    EXPECT_FLOAT_EQ(eb.GetParticles()[0].energy, 1.0f);

    // An inactive game object and a disabled emitter are left alone; a destroyed one leaves the list.
    b.Deactivate();
    ea.enabled = false;
    // Both counts stay at 10, where an update would have brought each to 20.
    Frame(0.1f);
    EXPECT_EQ(ea.GetParticles().size(), 10u);
    EXPECT_EQ(eb.GetParticles().size(), 10u);
    ea.enabled = true;
    // eb dangles from here on; only the live list may be asked about it.
    DestroyGameObjectHierarchy(b);
    EXPECT_EQ(GetLiveLegacyEmitters(), (std::vector<ParticleEmitter*>{&ea}));
    Frame(0.1f);
    // A's first ten particles have used 0.2 of their 1.0 energy and are still alive, so the ten
    // new ones make 20. The frame spent disabled added nothing and left no backlog to catch up on.
    EXPECT_EQ(ea.GetParticles().size(), 20u);

    // Script emission: count particles at once, nothing for a count of 0 or below.
    ea.EmitFromScript(5);
    ea.EmitFromScript(-3);
    // 20 + 5 = 25; the call with -3 adds none and removes none.
    EXPECT_EQ(ea.GetParticles().size(), 25u);
    // Script emission leaves the configured rate as it was.
    EXPECT_FLOAT_EQ(ea.GetMaxEmission(), 100.0f);
}

// Follows a hit from the collider to the listeners on both sides: first with messages switched
// off, then on, and finally with a receiver that destroys the emitter while the pass is still
// running.
TEST_F(LegacyEmitterComponentTest, HitsSendTheCollisionMessageToBothGameObjects)
{
    GameObject& floor = Make("Floor", {"Transform", "ParticleHitListener"});
    GameObject& go = Make("Rain",
                          {"Transform", "PointParticleEmitter", "LegacyParticleAnimator", "LegacyParticleCollider",
                           "ParticleHitListener"},
                          Vector3f(0, 0.1f, 0));
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    // 10 a second over 0.1 s is one particle. It starts at y = 0.1 and falls at 2 units a second,
    // so one frame takes it to 0.1 - 0.2 = -0.1, below the floor.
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
    // The bounced particle of the previous frame is removed so that the frame holds a single new
    // one. One hit with two receivers then gives exactly two log entries.
    emitter.GetParticles().clear();
    Frame(0.1f);
    // The order is part of the check: the emitter's game object hears of the hit first, then the
    // object that was hit.
    EXPECT_EQ(ParticleHitListener::s_Log, (std::vector<std::string>{"Rain<-Floor", "Floor<-Rain"}));

    // A receiver that destroys the emitter's game object ends the pass cleanly: the second hit of
    // the pass sends nothing, and the stage goes on without the emitter.
    floor.QueryComponent<ParticleHitListener>()->destroyOnHit = go.GetInstanceID();
    ParticleHitListener::s_Log.clear();
    emitter.GetParticles().clear();
    emitter.minEmission = emitter.maxEmission = 20.0f;  // two particles, two hits
    // During this call go, emitter and collider are destroyed, so none of these references may be
    // used afterwards.
    Frame(0.1f);
    // Two hits with all their messages would have left four entries; two show that the pass
    // stopped after the first.
    EXPECT_EQ(ParticleHitListener::s_Log, (std::vector<std::string>{"Rain<-Floor", "Floor<-Rain"}));
    EXPECT_TRUE(GetLiveLegacyEmitters().empty());
    // Another frame over the now empty list, with the raycast interface still installed, must
    // simply run through.
    Frame(0.1f);
}

// Autodestruct only queues the destruction during the stage; the game object goes when the delayed
// calls run. The test therefore checks that it is still there after the frames and gone after the
// manager's update.
TEST_F(LegacyEmitterComponentTest, AnArmedAutodestructDestroysTheGameObjectOnceItsParticlesAreGone)
{
    GameObject& go = Make("Burst", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator"});
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    emitter.oneShot = true;
    // For a one-shot emitter the emission is the size of the burst, not a rate: six particles
    // appear in one frame of 0.1 s, where a rate of 6 would have given 0.6.
    emitter.minEmission = emitter.maxEmission = 6.0f;
    // The animator ages particles in the frame they are born too, so 0.25 falls to 0.15, then
    // 0.05, and runs out in the third frame. The fourth finds the emitter already empty.
    emitter.minEnergy = emitter.maxEnergy = 0.25f;
    go.QueryComponent<LegacyParticleAnimator>()->autodestruct = 1;
    // The id is taken while the game object exists, since go cannot be touched once it is
    // destroyed.
    const int32_t id = go.GetInstanceID();

    Frame(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 6u);
    emitter.emit = false;  // one burst only
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);  // 0.4 s: the particles are gone
    EXPECT_TRUE(emitter.GetParticles().empty());
    ASSERT_NE(Object::IDToPointer(id),
              nullptr);  // destroyed at the next delayed-call pass
    // The call clock still stands at zero, so the queued destruction has no delay to wait out,
    // just the next update.
    m_Calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// While the emitter class is registered, every completed scene load re-seeds the emitters'
// generator with 5.
TEST_F(LegacyEmitterComponentTest, ASceneLoadReseedsTheEmitterGenerator)
{
    // A separate generator with the same seed supplies the expected first value.
    Rand fresh(5);
    const float first = fresh.GetFloat();
    // SetUp has already seeded the shared generator, so it is moved two draws on. Only a real
    // re-seed can then make its next value equal the first one.
    GetLegacyEmitterRandom().GetFloat();
    GetLegacyEmitterRandom().GetFloat();
    GetGlobalCallbackArrays().levelLoaded.Invoke();
    EXPECT_EQ(GetLegacyEmitterRandom().GetFloat(), first);
    // The emitter class was registered in SetUp, and that registration is what put the callback
    // there; the test adds none itself.
    EXPECT_TRUE(GetGlobalCallbackArrays().levelLoaded.IsRegistered(&ReseedLegacyEmitterRandom));
}

// The acceptance run: an emitter with animator and world collider over the recording floor, its
// particles' positions, sizes and colours logged every fifth frame.
TEST_F(LegacyEmitterComponentTest, AnEmitterWithAnimatorAndColliderPlaysAsTheGoldenTextSays)
{
    // The floor carries a listener as well, so the message count in the log includes both sides of
    // a hit.
    GameObject& floor = Make("Floor", {"Transform", "ParticleHitListener"});
    GameObject& go = Make("Fountain",
                          {"Transform", "PointParticleEmitter", "LegacyParticleAnimator", "LegacyParticleCollider",
                           "ParticleHitListener"},
                          Vector3f(1, 0.5f, -2));
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    // The ranges are deliberately open, so rate, energy, size, position and velocity draw on the
    // generators seeded in SetUp. A change in the number or order of those draws changes the
    // golden text even if each particle still behaves correctly.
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
    // Keys 1 and 3 keep the animator's defaults, so those defaults are part of the golden text
    // too.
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
    // 40 frames of 0.05 s cover two seconds, longer than the longest lifetime of 1.2 s, so
    // particles die as well as being born. Logging at frames 5, 10 and so on up to 40 gives eight
    // blocks.
    for (int frame = 1; frame <= 40; ++frame)
    {
        Frame(0.05f);
        if (frame % 5 != 0)
            continue;
        // The message count is a running total, as the log is not cleared during the run.
        std::snprintf(line, sizeof(line), "frame %d count %zu rays %d hits %d messages %zu\n", frame,
                      emitter.GetParticles().size(), static_cast<int>(raycast.rays.size()), raycast.hits,
                      ParticleHitListener::s_Log.size());
        log += line;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            EXPECT_GE(p.position.y, 0.0f);  // nothing falls through the floor
            // Five decimals keep differences in the last bits of a float out of the text, while
            // the colour is compared exactly.
            std::snprintf(line, sizeof(line), "  %.5f %.5f %.5f size %.5f energy %.5f colour %08x\n", p.position.x,
                          p.position.y, p.position.z, p.size, p.energy, p.color);
            log += line;
        }
    }
    // Makes sure that the run reached the floor at all, independently of what the golden text
    // contains.
    EXPECT_GT(raycast.hits, 0);
    goldentext::ExpectMatchesFile(log, VEXRA_SOURCE_DIR "/Runtime/Particles/Tests/Golden/LegacyEmitterFrames.txt");
}

// Reads the position of one corner out of raw vertex bytes. It is copied with memcpy because a
// byte buffer promises no alignment for a Vector3f; the position is the first thing in each
// vertex.
Vector3f CornerOf(const uint8_t* vertices, int corner)
{
    Vector3f p;
    std::memcpy(&p, vertices + corner * kLegacyParticleVertexStride, sizeof(p));
    return p;
}

// A quad faces the camera (its right and up), is turned by the particle's rotation and carries
// the normal, colour and 0..1 texture coordinates; degenerate values collapse it onto a point.
TEST(LegacyParticleQuad, CornersFollowSizeAndRotationAndDegenerateValuesCollapse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Vector3f center;
        float size;
        float rotation;
        Vector3f corners[4];  // lower left, lower right, upper right, upper left (unturned)
    };
    // With size 2 the half size is 1, so the plain quad around (1, 2, 3) has its lower left at (0,
    // 1, 3). A quarter turn is counter-clockwise and takes (-1, -1) to (1, -1). A NaN size
    // collapses the quad onto its centre, a centre that is not finite onto the origin, and a NaN
    // rotation counts as no turn.
    const Case cases[] = {
        {"plain", {1, 2, 3}, 2.0f, 0.0f, {{0, 1, 3}, {2, 1, 3}, {2, 3, 3}, {0, 3, 3}}},
        {"a quarter turn", {0, 0, 0}, 2.0f, 1.5707964f, {{1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
        {"NaN size", {1, 2, 3}, nan, 0.0f, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"NaN centre", {nan, 0, 0}, 1.0f, 0.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"infinite centre", {0, inf, 0}, 1.0f, 0.0f, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"NaN rotation", {0, 0, 0}, 2.0f, nan, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t vertices[4 * kLegacyParticleVertexStride];
        // The camera's right is x and its up is y, so offsets from the centre stay in the xy plane
        // and z is the centre's own.
        WriteLegacyParticleQuad(vertices, c.center, c.size, c.rotation, 0x80402010u, Vector3f(1, 0, 0),
                                Vector3f(0, 1, 0), Vector3f(0, 0, -1));
        // Listed in the same corner order as Case::corners, starting at the lower left.
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f p = CornerOf(vertices, i);
            // Positions pass through the rotation's arithmetic and get a tolerance; normal, colour
            // and texture coordinates are written as given and are compared exactly.
            EXPECT_NEAR(p.x, c.corners[i].x, 1e-5f) << i;
            EXPECT_NEAR(p.y, c.corners[i].y, 1e-5f) << i;
            EXPECT_NEAR(p.z, c.corners[i].z, 1e-5f) << i;
            const uint8_t* v = vertices + i * kLegacyParticleVertexStride;
            Vector3f normal;
            uint32_t color;
            float uv[2];
            // The layout after the 12 bytes of position: normal at 12, colour at 24 and texture
            // coordinates at 28, ending at byte 36. The vertex writer and these offsets have to
            // change together.
            std::memcpy(&normal, v + 12, 12);
            std::memcpy(&color, v + 24, 4);
            std::memcpy(uv, v + 28, 8);
            EXPECT_EQ(normal, Vector3f(0, 0, -1));
            EXPECT_EQ(color, 0x80402010u);
            EXPECT_EQ(uv[0], uvs[i][0]);
            EXPECT_EQ(uv[1], uvs[i][1]);
        }
    }
}

// The emitter's frame hands its renderer the box of its particles (a particle with a NaN position
// left out), in the emitter's space; an emitter without particles gives an empty box at its
// origin.
TEST_F(LegacyEmitterComponentTest, TheEmitterFrameHandsItsRendererTheBoxOfItsParticles)
{
    GameObject& go = Make("E", {"Transform", "PointParticleEmitter", "LegacyParticleRenderer"}, Vector3f(4, 0, 0));
    PointParticleEmitter& emitter = *go.QueryComponent<PointParticleEmitter>();
    LegacyParticleRenderer& renderer = *go.QueryComponent<LegacyParticleRenderer>();
    // With emission off, the particles come from EmitFromScript alone and their number is known.
    emitter.emit = false;
    // UpdateEmitter is called directly instead of through Frame(), so the stage and its clock play
    // no part here.
    emitter.UpdateEmitter(0.1f, true);
    EXPECT_EQ(renderer.GetParticleBounds().GetCenter(), Vector3f(4, 0, 0));
    EXPECT_EQ(renderer.GetParticleBounds().GetExtent(), Vector3f(0, 0, 0));

    emitter.ellipsoid = Vector3f(1, 1, 1);
    emitter.minSize = 0.2f;
    emitter.maxSize = 0.6f;
    emitter.EmitFromScript(30);
    dynamic_array<LegacyParticle>& particles = emitter.GetParticles();
    ASSERT_EQ(particles.size(), 30u);
    // One bad position must not spread: taken into the minimum and maximum it could turn the whole
    // box into NaN, which the isfinite check below would catch.
    particles[7].position = Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    emitter.UpdateEmitter(0.1f, true);
    const AABB box = renderer.GetParticleBounds();
    EXPECT_TRUE(renderer.GetParticleBoundsInWorldSpace());
    EXPECT_TRUE(std::isfinite(box.GetExtent().x));
    // The box is kept as centre and extent; the loop compares per axis and needs its two corners.
    const MinMaxAABB corners(box);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        if (i == 7)
            continue;
        const LegacyParticle& p = particles[i];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The box has to hold the particle's size and not just its centre, so half the size is
            // taken off here and added on the other side. The small tolerance covers rounding in
            // the conversion between the two box forms.
            EXPECT_LE(corners.GetMin()[axis], p.position[axis] - p.size * 0.5f + 1e-5f) << i;
            EXPECT_GE(corners.GetMax()[axis], p.position[axis] + p.size * 0.5f - 1e-5f) << i;
        }
    }
    // The loop above would also accept a box that is far too large. Positions lie within 1 of the
    // emitter and half of the largest size is 0.3, so the extent may not exceed 1.3.
    EXPECT_LE(box.GetExtent().x, 1.0f + 0.3f + 1e-5f);

    emitter.useWorldSpace = false;
    emitter.UpdateEmitter(0.1f, true);
    EXPECT_FALSE(renderer.GetParticleBoundsInWorldSpace());
}

// A camera's preparation writes the quads of every visible renderer into one chunk of the
// device's dynamic buffer, one after the other; a renderer without an emitter or particles draws
// nothing, and a particle in the emitter's own space is placed through the transform.
TEST_F(LegacyEmitterComponentTest, ACamerasPreparationWritesEveryRenderersQuadsIntoOneChunk)
{
    GameObject& a = Make("A", {"Transform", "PointParticleEmitter", "LegacyParticleRenderer"}, Vector3f(0, 0, 5));
    GameObject& b = Make("B", {"Transform", "PointParticleEmitter", "LegacyParticleRenderer"}, Vector3f(2, 0, 5));
    GameObject& bare = Make("Bare", {"Transform", "LegacyParticleRenderer"});
    GameObject& idle = Make("Idle", {"Transform", "PointParticleEmitter", "LegacyParticleRenderer"});
    a.QueryComponent<PointParticleEmitter>()->EmitFromScript(3);
    PointParticleEmitter& local = *b.QueryComponent<PointParticleEmitter>();
    local.useWorldSpace = false;
    local.EmitFromScript(2);
    local.GetParticles()[0].position = Vector3f(0.5f, 0, 0);
    // A size of 0 puts all four corners on the particle's centre, so the placement can be checked
    // without regard to the way the camera faces.
    local.GetParticles()[0].size = 0.0f;
    // The two renderers with nothing to draw stand before and between the others, so the offsets
    // below also show that they take up no room in the chunk.
    LegacyParticleRenderer* renderers[4] = {bare.QueryComponent<LegacyParticleRenderer>(),
                                            a.QueryComponent<LegacyParticleRenderer>(),
                                            idle.QueryComponent<LegacyParticleRenderer>(),
                                            b.QueryComponent<LegacyParticleRenderer>()};
    // The renderers' world matrices as the transform sync leaves them.
    for (LegacyParticleRenderer* renderer : renderers)
        renderer->GetTransformCache().worldMatrix = renderer->GetTransform().GetLocalToWorldMatrix();
    SpyGfxDevice device;
    device.SetRecording(true);
    SetGfxDevice(&device);
    // Clears the global device on every way out of the test, including an early return from a
    // failed ASSERT. It is declared after device and so is destroyed before it, which keeps the
    // global from pointing at a dead local.
    struct Unset { ~Unset() { SetGfxDevice(nullptr); } } unset;
    LegacyParticleView view;
    PrepareLegacyParticleRenderers(device, renderers, 4, view);

    EXPECT_EQ(renderers[0]->drawData.particleCount, 0u);
    EXPECT_EQ(renderers[2]->drawData.particleCount, 0u);
    const ParticleNodeData& first = renderers[1]->drawData;
    const ParticleNodeData& second = renderers[3]->drawData;
    ASSERT_EQ(first.particleCount, 3u);
    ASSERT_EQ(second.particleCount, 2u);
    EXPECT_EQ(first.chunk.id, second.chunk.id);
    EXPECT_EQ(first.vertexByteOffset, 0u);
    // A's three particles take 3 * 4 = 12 vertices, and B's quads begin right behind them.
    EXPECT_EQ(second.vertexByteOffset, 3u * 4u * kLegacyParticleVertexStride);
    // The chunk's size counts both renderers, 3 + 2 = 5 quads, although each node draws just its
    // own part.
    EXPECT_EQ(second.chunkVertexBytes, 5u * 4u * kLegacyParticleVertexStride);
    EXPECT_EQ(first.channelMask, 15u);
    EXPECT_NE(first.declaration, nullptr);
    // The local particle of size 0 sits at the transform's (2, 0, 5) plus its (0.5, 0, 0).
    const uint8_t* vertices = static_cast<const uint8_t*>(second.chunk.vertexData) + second.vertexByteOffset;
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(CornerOf(vertices, corner), Vector3f(2.5f, 0, 5));

    EXPECT_EQ(DrawParticleNodeData(device, first), 1);
    // Only the first node was submitted, so a single draw is recorded even though the chunk holds
    // the quads of two.
    ASSERT_EQ(device.GetChunkDraws().size(), 1u);
    EXPECT_EQ(device.GetChunkDraws()[0].stride, kLegacyParticleVertexStride);
    EXPECT_EQ(device.GetChunkDraws()[0].channelMask, 15u);
}

// ---- The stored forms of the older family ------------------------------------------------------

// Reads bytes written from another component into target, keeping target on its own game object
// (the first four bytes are the game object's instance id).
bool ReadOnto(Component& target, TransferBytes bytes, TransferOptions options = kNoTransferOptions)
{
    uint32_t id = static_cast<uint32_t>(target.GetGameObjectPtr()->GetInstanceID());
    // The id must be in the same byte order as the rest of the record, or the reader would swap it
    // into a different one: 0x00000102 has to be stored as 0x02010000.
    if ((options & kSwapEndianess) != 0)
        id = __builtin_bswap32(id);
    // bytes is a copy, so patching it leaves the caller's record as it was. Records cut below four
    // bytes are passed on unpatched.
    if (bytes.size() >= 4)
        std::memcpy(bytes.data(), &id, 4);
    return ReadObjectBytes(target, bytes, options);
}

// Compares two records without their first four bytes, which name the owning game object and
// differ between source and target by design. Records too short to hold an owner count as
// different.
bool SameAfterOwner(const TransferBytes& a, const TransferBytes& b)
{
    return a.size() == b.size() && a.size() >= 4 && std::memcmp(a.data() + 4, b.data() + 4, a.size() - 4) == 0;
}

// Reads the source's bytes into target through the type tree generated from the source, and
// returns what target then writes, so the caller can compare the two records.
TransferBytes ReadCheckedAndWrite(Component& source, Component& target)
{
    TypeTree tree;
    GenerateTypeTree(source, tree, kNoTransferOptions);
    TransferBytes bytes = WriteObjectBytes(source);
    const int32_t id = target.GetGameObjectPtr()->GetInstanceID();
    // No swap is needed here, unlike in ReadOnto, because the record was written in the native
    // order.
    std::memcpy(bytes.data(), &id, 4);
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(target, reader);
    // The reading is ended before the failure flag is checked, and before target is written back.
    reader.EndReading();
    EXPECT_FALSE(reader.HasFailed());
    return WriteObjectBytes(target);
}

// Adds a fully configured source object for the storage tests. A field that is lost in storage
// would show up as a default in the target.
class LegacyStoredFormTest : public LegacyEmitterComponentTest
{
protected:
    // A game object with all four components, every setting away from its default.
    GameObject& MakeDressed(const char* name)
    {
        GameObject& go = Make(name, {"Transform", "PointParticleEmitter", "LegacyParticleAnimator",
                                     "LegacyParticleCollider", "LegacyParticleRenderer"});
        PointParticleEmitter& e = *go.QueryComponent<PointParticleEmitter>();
        e.enabled = false;
        e.emit = false;
        e.oneShot = true;
        e.useWorldSpace = false;
        e.minSize = 0.25f;
        e.maxSize = 0.75f;
        e.minEnergy = 1.5f;
        e.maxEnergy = 4.0f;
        e.minEmission = 12.0f;
        e.maxEmission = 30.0f;
        e.emitterVelocityScale = 0.3f;
        e.worldVelocity = Vector3f(1, 2, 3);
        e.localVelocity = Vector3f(-1, 0.5f, 0);
        e.ellipsoid = Vector3f(0.5f, 1, 2);
        e.rndVelocity = Vector3f(0.1f, 0.2f, 0.3f);
        e.startColor = 0x80FF4020u;
        LegacyParticleAnimator& a = *go.QueryComponent<LegacyParticleAnimator>();
        a.doesAnimateColor = false;
        a.stopSimulation = true;
        a.worldRotationAxis = Vector3f(0, 1, 0);
        a.localRotationAxis = Vector3f(0, 0, 2);
        a.randomForce = Vector3f(0.5f, 0.5f, 0);
        a.force = Vector3f(0, -1, 0);
        a.damping = 0.8f;
        a.sizeGrow = -0.2f;
        // Five different keys, so that a key dropped or read into the wrong slot is noticed. The
        // first one also serves as the search pattern in the test of the key count.
        const uint32_t keys[5] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u};
        std::copy(keys, keys + 5, a.colorAnimation);
        a.autodestruct = 1;
        LegacyParticleCollider& c = *go.QueryComponent<LegacyParticleCollider>();
        c.sendCollisionMessage = true;
        c.minKillVelocity = 0.4f;
        c.bounceFactor = 0.7f;
        c.collisionEnergyLoss = 0.1f;
        c.collidesWith = 0x00FF00FFu;
        go.QueryComponent<LegacyParticleRenderer>()->maxParticleSize = 0.6f;
        return go;
    }
    // The order is fixed, so the same index names the same kind of component on a source and on a
    // target. The game object must have all four, since callers dereference the entries without a
    // check.
    static std::vector<Component*> StoredComponents(GameObject& go)
    {
        return {go.QueryComponent<PointParticleEmitter>(), go.QueryComponent<LegacyParticleAnimator>(),
                go.QueryComponent<LegacyParticleCollider>(), go.QueryComponent<LegacyParticleRenderer>()};
    }
};

// Every component of the family reads back what it wrote in both byte orders and through the
// type-tree reader, byte for byte, with the values it was given.
TEST_F(LegacyStoredFormTest, EveryComponentRoundTripsInEveryKindAndByteOrder)
{
    GameObject& source = MakeDressed("Source");
    const std::vector<Component*> from = StoredComponents(source);
    const char* kinds[3] = {"little", "big", "checked"};
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kinds[kind]);
        // Each kind gets a fresh target with default settings, so values read in an earlier pass
        // cannot hide a failure in a later one.
        GameObject& target = Make("Target", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator",
                                             "LegacyParticleCollider", "LegacyParticleRenderer"});
        const std::vector<Component*> to = StoredComponents(target);
        for (size_t i = 0; i < from.size(); ++i)
        {
            SCOPED_TRACE(from[i]->GetClassName());
            // The unswapped record is the reference for all three kinds.
            const TransferBytes little = WriteObjectBytes(*from[i]);
            if (kind == 0)
            {
                ASSERT_TRUE(ReadOnto(*to[i], little));
                EXPECT_TRUE(SameAfterOwner(WriteObjectBytes(*to[i]), little));
            }
            else if (kind == 1)
            {
                const TransferBytes big = WriteObjectBytes(*from[i], kSwapEndianess);
                ASSERT_TRUE(ReadOnto(*to[i], big, kSwapEndianess));
                // The target is written back unswapped, so this matches only if reading undid the
                // swap for each field with the right width.
                EXPECT_TRUE(SameAfterOwner(WriteObjectBytes(*to[i]), little));
            }
            else
                EXPECT_TRUE(SameAfterOwner(ReadCheckedAndWrite(*from[i], *to[i]), little));
            EXPECT_EQ(to[i]->GetGameObjectPtr(), &target);
        }
        // Equal bytes alone would not reveal a field that is missing from the transfer, as neither
        // record would contain it. These checks compare the target with the values set in
        // MakeDressed.
        const PointParticleEmitter& e = *target.QueryComponent<PointParticleEmitter>();
        EXPECT_FALSE(e.enabled);
        EXPECT_TRUE(e.oneShot);
        EXPECT_FALSE(e.useWorldSpace);
        EXPECT_EQ(e.maxEmission, 30.0f);
        EXPECT_EQ(e.localVelocity, Vector3f(-1, 0.5f, 0));
        EXPECT_EQ(e.ellipsoid, Vector3f(0.5f, 1, 2));
        EXPECT_EQ(e.startColor, 0x80FF4020u);
        const LegacyParticleAnimator& a = *target.QueryComponent<LegacyParticleAnimator>();
        EXPECT_TRUE(a.stopSimulation);
        EXPECT_EQ(a.colorAnimation[0], 0x11111111u);
        EXPECT_EQ(a.colorAnimation[4], 0x55555555u);
        EXPECT_EQ(a.autodestruct, 1);
        EXPECT_EQ(a.sizeGrow, -0.2f);
        const LegacyParticleCollider& c = *target.QueryComponent<LegacyParticleCollider>();
        EXPECT_TRUE(c.sendCollisionMessage);
        EXPECT_EQ(c.collidesWith, 0x00FF00FFu);
        EXPECT_EQ(target.QueryComponent<LegacyParticleRenderer>()->maxParticleSize, 0.6f);
    }
}

// Stored values a frame cannot use are mended as they are read: rates, sizes and energies below 0
// or not a number become 0 (a maximum below its minimum takes the minimum), velocities and forces
// not finite become 0, an autodestruct outside 0..2 is off.
TEST_F(LegacyStoredFormTest, ReadingMendsValuesTheFrameCannotUse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    GameObject& source = MakeDressed("Source");
    PointParticleEmitter& e = *source.QueryComponent<PointParticleEmitter>();
    // The bad values are assigned straight to the fields of the source; the checks below look at
    // what the target holds after reading them.
    e.minSize = -1.0f;
    e.maxSize = nan;
    e.minEnergy = 2.0f;
    e.maxEnergy = 1.0f;
    e.minEmission = nan;
    e.maxEmission = inf;
    e.worldVelocity = Vector3f(nan, 1, inf);
    e.ellipsoid = Vector3f(-1, nan, 2);
    LegacyParticleAnimator& a = *source.QueryComponent<LegacyParticleAnimator>();
    a.force = Vector3f(inf, 0, nan);
    a.damping = -0.5f;
    a.sizeGrow = nan;
    a.autodestruct = 7;
    LegacyParticleCollider& c = *source.QueryComponent<LegacyParticleCollider>();
    c.minKillVelocity = nan;
    c.bounceFactor = inf;
    c.collisionEnergyLoss = -3.0f;
    source.QueryComponent<LegacyParticleRenderer>()->maxParticleSize = nan;

    GameObject& target = Make("Target", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator",
                                         "LegacyParticleCollider", "LegacyParticleRenderer"});
    const std::vector<Component*> from = StoredComponents(source), to = StoredComponents(target);
    for (size_t i = 0; i < from.size(); ++i)
        ASSERT_TRUE(ReadOnto(*to[i], WriteObjectBytes(*from[i]))) << from[i]->GetClassName();
    const PointParticleEmitter& re = *target.QueryComponent<PointParticleEmitter>();
    EXPECT_EQ(re.minSize, 0.0f);
    EXPECT_EQ(re.maxSize, 0.0f);
    EXPECT_EQ(re.minEnergy, 2.0f);
    // Both stored energies are valid on their own, but the maximum of 1 is below the minimum of 2
    // and is raised to 2.
    EXPECT_EQ(re.maxEnergy, 2.0f);
    EXPECT_EQ(re.minEmission, 0.0f);
    // An infinite rate is not clamped to some large number; it becomes 0 like a NaN one.
    EXPECT_EQ(re.maxEmission, 0.0f);
    // Components are mended one by one: the finite 1 in the middle survives between a NaN and an
    // infinity.
    EXPECT_EQ(re.worldVelocity, Vector3f(0, 1, 0));
    // An ellipsoid's radii are held to the stricter rule: -1 becomes 0 although it is finite.
    EXPECT_EQ(re.ellipsoid, Vector3f(0, 0, 2));
    const LegacyParticleAnimator& ra = *target.QueryComponent<LegacyParticleAnimator>();
    EXPECT_EQ(ra.force, Vector3f(0, 0, 0));
    EXPECT_EQ(ra.damping, 0.0f);
    EXPECT_EQ(ra.sizeGrow, 0.0f);
    // 7 lies outside 0..2 and turns autodestruct off rather than being clamped to 2, which would
    // have left it armed.
    EXPECT_EQ(ra.autodestruct, 0);
    const LegacyParticleCollider& rc = *target.QueryComponent<LegacyParticleCollider>();
    EXPECT_EQ(rc.minKillVelocity, 0.0f);
    EXPECT_EQ(rc.bounceFactor, 0.0f);
    EXPECT_EQ(rc.collisionEnergyLoss, 0.0f);
    EXPECT_EQ(target.QueryComponent<LegacyParticleRenderer>()->maxParticleSize, 0.0f);
}

// A colour animation stored with another count than five keeps the animator's keys and says so;
// the fields after it still read.
TEST_F(LegacyStoredFormTest, AColourAnimationOfAnotherCountKeepsTheKeysWithAnError)
{
    GameObject& source = MakeDressed("Source");
    const TransferBytes valid = WriteObjectBytes(*source.QueryComponent<LegacyParticleAnimator>());
    // The key array: its count 5 followed by the first key.
    const uint8_t pattern[8] = {5, 0, 0, 0, 0x11, 0x11, 0x11, 0x11};
    // The array is found by its content, so the test does not depend on how many bytes the fields
    // before it take.
    size_t at = 0;
    while (at + 8 <= valid.size() && std::memcmp(valid.data() + at, pattern, 8) != 0)
        ++at;
    // If the pattern was not found, at has run past the last place where eight bytes fit, and the
    // cuts below would use wrong offsets.
    ASSERT_LE(at + 8, valid.size());
    // Three keys: the count changed and two keys cut out.
    TransferBytes three(MemLabel::Test);
    // The record is rebuilt from four pieces: everything before the count, the new count, the
    // first 12 bytes of keys (three keys of 4) and everything after the old 20 bytes of keys. It
    // ends up 8 bytes shorter.
    three.assign(valid.data(), valid.data() + at);
    const uint8_t count[4] = {3, 0, 0, 0};
    three.insert(three.end(), count, count + 4);
    three.insert(three.end(), valid.data() + at + 4, valid.data() + at + 4 + 12);
    three.insert(three.end(), valid.data() + at + 4 + 20, valid.data() + valid.size());

    GameObject& target = Make("Target", {"Transform", "LegacyParticleAnimator"});
    LegacyParticleAnimator& animator = *target.QueryComponent<LegacyParticleAnimator>();
    // These keys differ from the ones stored in the source, so a partial overwrite by the three
    // stored keys would show.
    const uint32_t before[5] = {1, 2, 3, 4, 5};
    std::copy(before, before + 5, animator.colorAnimation);
    // The capture has to exist before the read, as the message is logged during it.
    LogCapture log;
    ASSERT_TRUE(ReadOnto(animator, three));
    EXPECT_TRUE(log.Contains("The particle animator's stored colour animation has 3 keys instead of 5; its colours "
                             "are left as they were."));
    EXPECT_TRUE(std::equal(before, before + 5, animator.colorAnimation));
    EXPECT_EQ(animator.autodestruct, 1);  // read after the keys
    // 0.8 is the source's value, so the record was still applied apart from its keys.
    EXPECT_EQ(animator.damping, 0.8f);
}

// Cut and mutated records end the read cleanly; whatever was read leaves settings a frame can
// run with (nothing negative or not a number) and the emitter within its cap.
TEST_F(LegacyStoredFormTest, DamagedRecordsEndTheReadCleanlyAndLeaveUsableSettings)
{
    GameObject& source = MakeDressed("Source");
    // MakeDressed switches both off; they are switched on again so that the stored record
    // describes an emitter that really emits when its frame is run below.
    source.QueryComponent<PointParticleEmitter>()->enabled = true;
    source.QueryComponent<PointParticleEmitter>()->emit = true;
    const std::vector<Component*> from = StoredComponents(source);
    // A fixed seed makes the same mutations come up in each run, so a failure can be repeated.
    std::mt19937 random(1123);
    for (size_t i = 0; i < from.size(); ++i)
    {
        SCOPED_TRACE(from[i]->GetClassName());
        const TransferBytes valid = WriteObjectBytes(*from[i]);
        // The cuts fall near the start, in the middle and three bytes before the end, the last one
        // leaving the final bytes incomplete. Each must be reported as a failed read.
        for (size_t cut : {size_t(13), valid.size() / 2, valid.size() - 3})
        {
            TransferBytes bytes(valid, MemLabel::Test);
            bytes.resize(cut);
            GameObject& target = Make("Cut", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator",
                                              "LegacyParticleCollider", "LegacyParticleRenderer"});
            LogCapture log;
            EXPECT_FALSE(ReadOnto(*StoredComponents(target)[i], bytes)) << cut;
        }
        for (int m = 0; m < 60; ++m)
        {
            GameObject& target = Make("Mutated", {"Transform", "PointParticleEmitter", "LegacyParticleAnimator",
                                                  "LegacyParticleCollider", "LegacyParticleRenderer"});
            LogCapture log;
            // The result is ignored because a mutated record may still be readable; what counts is
            // the state it leaves behind. The record goes to the component of the same kind as the
            // one that wrote it.
            ReadOnto(*StoredComponents(target)[i], MutatedCopy(valid, random));
            PointParticleEmitter& e = *target.QueryComponent<PointParticleEmitter>();
            // The settings are checked whichever component was read; where it was not the emitter,
            // they are its defaults.
            for (float v : {e.minSize, e.maxSize, e.minEnergy, e.maxEnergy, e.minEmission, e.maxEmission})
                EXPECT_TRUE(v >= 0.0f && std::isfinite(v)) << v;
            const LegacyParticleAnimator& a = *target.QueryComponent<LegacyParticleAnimator>();
            EXPECT_TRUE(a.damping >= 0.0f && std::isfinite(a.sizeGrow));
            EXPECT_TRUE(a.autodestruct >= 0 && a.autodestruct <= 2);
            // The mutated record may have disabled the emitter, which would let the frame below
            // pass without doing anything.
            e.enabled = true;
            target.SetActive(true);
            // A long frame of half a second puts the surviving settings to use, so that a huge but
            // finite rate has to run into the cap.
            e.UpdateEmitter(0.5f, true);
            EXPECT_LE(e.GetParticles().size(), kMaxLegacyParticles);
            // Four components with 60 mutations each make 240 game objects, so each is destroyed
            // at once instead of waiting for TearDown. Its id is the last one Make() added, which
            // is why pop_back removes the right entry.
            DestroyGameObjectHierarchy(target);
            m_Objects.pop_back();
        }
    }
}
}  // namespace
