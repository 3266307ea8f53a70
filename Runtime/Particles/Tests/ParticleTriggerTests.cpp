// The trigger module against colliders of a 2D world stand-in: the four situations with their
// actions, the lists per delivery, the inside state carried with the particle, the radius.
#include <vector>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Physics2DInterface.h"
#include "Runtime/Particles/ParticleTrigger.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// Every reference resolves to one collider: the box |x| <= 1, |y| <= 1; a particle touches it when
// its previous or current position lies inside.
class BoxWorld2D : public IPhysics2D
{
public:
    void SpriteTilingChanged(GameObject&, const SpriteTilingProperty&) override {}
    GameObject* GetRayIntersection(const Ray&, float, uint32_t) override { return nullptr; }
    // Answers each id with the address of m_Box as a non-null handle, so the count returned equals
    // the number of ids asked for. The handle is not a real collider, and nothing in this class
    // reads through it.
    int32_t GetCollidersFromInstanceIDs(const int32_t*, Collider2D** colliders, int32_t count) override
    {
        for (int32_t k = 0; k < count; ++k)
            colliders[k] = reinterpret_cast<Collider2D*>(&m_Box);
        return count;
    }
    // Sets touched lanes to 1 but never clears one, so a lane that is already set stays set. The
    // box test ignores the radius and the colliders; they are recorded for the tests to check,
    // unused lanes included.
    void TestParticlesInColliders(TriggerParticleBlock2D* blocks, size_t blockCount, Collider2D* const*,
                                  int32_t colliderCount) override
    {
        ++calls;
        lastColliderCount = colliderCount;
        // Keeps the radii of the latest call alone, so particle i is found at radii[i], four lanes
        // to a block.
        radii.clear();
        for (size_t b = 0; b < blockCount; ++b)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleBlock2D& p = blocks[b].particles;
                radii.push_back(p.radius[lane]);
                const auto in = [](float x, float y) { return x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f; };
                if (in(p.previousX[lane], p.previousY[lane]) || in(p.currentX[lane], p.currentY[lane]))
                    blocks[b].touched[lane] = 1;
            }
    }
    int calls = 0;
    int32_t lastColliderCount = 0;
    std::vector<float> radii;

private:
    int m_Box = 0;
};

const Vector3f kInside(0, 0, 0), kOutside(5, 0, 0);

class ParticleTriggerTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        SetIPhysics2D(&m_World);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture goes away.
        SetIPhysics2D(nullptr);
        ParticleTest::TearDown();
    }

    // A system with the trigger module on, one collider reference and n resting particles outside.
    ParticleSystem& TriggerSystem(size_t n)
    {
        ParticleSystem& system = *MakeSystem();
        TriggerModule& trigger = system.GetModules().trigger;
        trigger.enabled = true;
        // The one reference sits in slot 2 with slots 0 and 1 empty, so a collider count of 1
        // shows that empty slots are skipped. Any component will do, since the world ignores ids.
        trigger.collisionShapes[2] = static_cast<Vexra::Component*>(system.GetGameObjectPtr()->GetTransform());
        particletest::SeedParticles(system, n);
        ParticleStore& store = system.GetStore();
        for (size_t i = 0; i < n; ++i)
        {
            Place(system, i, kOutside);
            // SeedParticles sets no size, and the radius is worked out from it.
            store.sizeX[i] = 1.0f;
        }
        return system;
    }
    static void Place(ParticleSystem& system, size_t i, const Vector3f& p)
    {
        ParticleStore& store = system.GetStore();
        store.positionX[i] = p.x;
        store.positionY[i] = p.y;
        store.positionZ[i] = p.z;
    }
    static void Pass(ParticleSystem& system)
    {
        ParticleUpdateContext context;
        ContextFor(system, context);
        // The references are resolved anew on every pass, before the update, so a change to
        // collisionShapes between passes takes effect. Delivery is left to the test, which lets
        // several passes share one.
        PrepareTriggerColliders(system, context);
        UpdateParticleTriggers(context, 0, 0.02f);
    }
    static std::vector<uint32_t> List(const ParticleSystem& system, int list)
    {
        const dynamic_array<uint32_t>& l = system.GetStore().triggerLists[list];
        return std::vector<uint32_t>(l.begin(), l.end());
    }

    BoxWorld2D m_World;
};

TEST_F(ParticleTriggerTest, ByDefaultParticlesInsideDieAndNoListIsFilled)
{
    ParticleSystem& system = TriggerSystem(2);
    Place(system, 0, kInside);
    Pass(system);
    const ParticleStore& store = system.GetStore();
    // A kill sets the age to 100 percent and leaves the particle in its slot, so it can still be
    // read here.
    EXPECT_EQ(store.agePercent[0], 100.0f);
    EXPECT_EQ(store.agePercent[1], 1.0f);
    for (int list = 0; list < 4; ++list)
        EXPECT_TRUE(List(system, list).empty()) << list;
    EXPECT_FALSE(store.hasTriggerState);
    EXPECT_EQ(m_World.lastColliderCount, 1);

    // An action outside the three acts as ignore.
    system.GetModules().trigger.inside = 5;
    // The first pass left the age at 100; without this reset the check below could not tell ignore
    // from kill.
    system.GetStore().agePercent[0] = 1.0f;
    Pass(system);
    EXPECT_EQ(store.agePercent[0], 1.0f);
}

TEST_F(ParticleTriggerTest, InsideIsListedAtEveryDeliveryAndEnterOnlyAtTheFirst)
{
    ParticleSystem& system = TriggerSystem(3);
    TriggerModule& trigger = system.GetModules().trigger;
    trigger.inside = kTriggerCallback;
    trigger.enter = kTriggerCallback;
    Place(system, 1, kInside);
    for (int frame = 0; frame < 3; ++frame)
    {
        Pass(system);
        Pass(system);  // two steps in one frame: inside holds the last pass, enter both
        EXPECT_EQ(List(system, kTriggerInside), std::vector<uint32_t>{1}) << frame;
        // In frame 0 the first pass records the entry, and the second adds nothing because
        // particle 1 is already inside, yet the entry survives until delivery. Later frames stay
        // empty because delivery clears the lists but not the inside state.
        EXPECT_EQ(List(system, kTriggerEnter), frame == 0 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{})
            << frame;
        // Particles 0 and 2 are outside, but that action was not set to callback, so they are not
        // listed.
        EXPECT_TRUE(List(system, kTriggerOutside).empty());
        DeliverParticleTriggers(system);
        EXPECT_TRUE(List(system, kTriggerInside).empty());
        EXPECT_TRUE(List(system, kTriggerEnter).empty());
    }
    EXPECT_EQ(system.GetStore().agePercent[1], 1.0f);
}

TEST_F(ParticleTriggerTest, ExitKillsOnlyParticlesThatWereInside)
{
    ParticleSystem& system = TriggerSystem(2);
    TriggerModule& trigger = system.GetModules().trigger;
    // The default would kill particle 0 in the first pass, and its age of 100 would then prove
    // nothing about exit.
    trigger.inside = kTriggerIgnore;
    trigger.exit = kTriggerKill;
    Place(system, 0, kInside);
    Pass(system);
    Place(system, 0, kOutside);
    Pass(system);
    EXPECT_EQ(system.GetStore().agePercent[0], 100.0f);
    EXPECT_EQ(system.GetStore().agePercent[1], 1.0f);  // never entered
}

TEST_F(ParticleTriggerTest, WithoutCollidersTheParticlesInsideLeaveOnce)
{
    ParticleSystem& system = TriggerSystem(2);
    TriggerModule& trigger = system.GetModules().trigger;
    trigger.inside = kTriggerIgnore;
    trigger.exit = kTriggerCallback;
    Place(system, 1, kInside);
    Pass(system);
    EXPECT_TRUE(List(system, kTriggerExit).empty());
    // Particle 1 stays at the origin, so its exit comes from the loss of the collider and not from
    // movement.
    trigger.collisionShapes[2] = PPtr<Vexra::Component>();
    Pass(system);
    EXPECT_EQ(List(system, kTriggerExit), std::vector<uint32_t>{1});
    // Emptied first, so that an entry after the next pass could only be a second exit.
    DeliverParticleTriggers(system);
    Pass(system);
    EXPECT_TRUE(List(system, kTriggerExit).empty());
}

TEST_F(ParticleTriggerTest, TheInsideStateMovesWithAParticleIntoADeadOnesSlot)
{
    ParticleSystem& system = TriggerSystem(2);
    TriggerModule& trigger = system.GetModules().trigger;
    trigger.inside = kTriggerIgnore;
    trigger.enter = kTriggerCallback;
    Place(system, 1, kInside);
    Pass(system);
    DeliverParticleTriggers(system);
    // Particle 0 dies; particle 1, still inside, takes its slot and has not entered again.
    ParticleStore& store = system.GetStore();
    // Slot 1 is copied over slot 0 before the resize drops it. Had the inside state stayed behind,
    // slot 0 would count as outside before and inside now, and index 0 would be listed as
    // entering.
    store.CopyParticle(0, 1);
    store.Resize(1);
    Pass(system);
    EXPECT_TRUE(List(system, kTriggerEnter).empty());
    // A new particle in a freed slot starts outside.
    store.Resize(2);
    Place(system, 1, kInside);
    store.velocityX[1] = store.velocityY[1] = store.velocityZ[1] = 0.0f;
    Pass(system);
    // Particle 0 is inside as well, but its state was carried over, so the new particle is listed
    // alone.
    EXPECT_EQ(List(system, kTriggerEnter), std::vector<uint32_t>{1});
}

TEST_F(ParticleTriggerTest, TheRadiusComesFromTheLargestSizeAndTheCheckedScale)
{
    TriggerModule loaded;
    loaded.radiusScale = 0.001f;
    loaded.CheckConsistency();
    EXPECT_EQ(loaded.radiusScale, 0.01f);

    ParticleSystem& system = TriggerSystem(2);
    ParticleStore& store = system.GetStore();
    store.sizeX[0] = 2.0f;
    Pass(system);
    ASSERT_EQ(m_World.radii.size(), 4u);
    // Size 2 gives radius 1: half the size at the default radius scale.
    EXPECT_EQ(m_World.radii[0], 1.0f);
    store.Enable3DSize();
    store.sizeX[1] = 1.0f;
    store.sizeY[1] = 4.0f;
    store.sizeZ[1] = 2.0f;
    Pass(system);
    // The largest of 1, 4 and 2 is 4, and half of that is 2; x alone would give 0.5.
    EXPECT_EQ(m_World.radii[1], 2.0f);
}
}  // namespace
