// Script access: particles out and in (bounded by the array, lifetimes capped, instant deaths,
// 3D flags kept), collision events per collider (the count is what was copied), and the jobs
// waited on before every call.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Particles/ParticleScriptAccess.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
class ParticleScriptAccessTest : public ParticleTest
{
protected:
    // Makes a record with unit size, turning about the y axis. The x position serves as a label by
    // which the tests recognise the particle later.
    static ScriptParticle Record(float x, float remaining, float start)
    {
        ScriptParticle r;
        // Clears all fields not set by name below, such as velocity and rotation, so that no test
        // depends on leftover memory.
        std::memset(&r, 0, sizeof(r));
        r.position[0] = x;
        r.axisOfRotation[1] = 1.0f;
        r.size[0] = r.size[1] = r.size[2] = 1.0f;
        r.color = 0xFF00FF00u;
        r.randomSeed = 77u;
        r.remainingLifetime = remaining;
        r.startLifetime = start;
        return r;
    }
};

TEST_F(ParticleScriptAccessTest, GetParticlesFillsAtMostTheCountAndWaitsForTheJobFirst)
{
    ParticleSystem* system = MakeSystem();
    // At 500 per second, a step of 0.02 seconds emits about 10 particles: more than none and well
    // below the 64 places in the array, as the checks below require.
    system->GetModules().emission.rateOverTime.SetScalarAndMode(kMinMaxConstant, 500.0f);
    system->Play();
    particletest::gClock.deltaTime = 0.02f;
    ParticleSystem::BeginUpdateAll();
    ASSERT_TRUE(system->IsJobPending());
    std::vector<ScriptParticle> out(64);
    // The fill makes untouched records recognisable, so the check at index n proves that nothing
    // was written past the returned count.
    std::memset(out.data(), 0xAB, out.size() * sizeof(ScriptParticle));
    const int32_t n = GetScriptParticles(*system, out.data(), static_cast<int32_t>(out.size()));
    // The job was pending just before the call, so GetScriptParticles itself has to finish it
    // before it reads the store.
    EXPECT_FALSE(system->IsJobPending());
    ASSERT_EQ(static_cast<size_t>(n), system->GetStore().GetCount());
    ASSERT_GT(n, 0);
    ASSERT_LT(n, 64);
    EXPECT_EQ(out[n].color, 0xABABABABu);  // past the count: untouched
    EXPECT_EQ(GetScriptParticles(*system, out.data(), 2), 2);
    EXPECT_EQ(GetScriptParticles(*system, out.data(), -5), 0);
    // Closes the update begun above, although its job has already been completed by the script
    // call.
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleScriptAccessTest, SetParticlesCapsLifetimesAndBoundsTheCountByTheArray)
{
    ParticleSystem* system = MakeSystem();
    std::vector<ScriptParticle> in = {Record(1, 9.0f, 4.0f), Record(2, 1.0f, 4.0f), Record(3, 0.0f, 0.0f),
                                      Record(4, 0.0f, 2.0f)};
    in[1].size[1] = 3.0f;
    in[1].rotation[0] = 0.5f;
    struct Case
    {
        int32_t count;
        size_t stored;
    };
    // A negative count stands for the whole array, a count beyond it is cut to its 4 records, and
    // 0 empties the store.
    const Case cases[] = {{2, 2}, {-1, 4}, {99, 4}, {0, 0}};
    for (const Case& c : cases)
    {
        // Each case works on a copy because the call lowers lifetimes in the caller's array. The
        // call after the loop uses the original so that this change can be checked.
        std::vector<ScriptParticle> copy = in;
        SetScriptParticles(*system, copy.data(), c.count, static_cast<int32_t>(copy.size()));
        EXPECT_EQ(system->GetStore().GetCount(), c.stored) << c.count;
    }
    SetScriptParticles(*system, in.data(), 4, 4);
    ParticleStore& store = system->GetStore();
    EXPECT_EQ(in[0].remainingLifetime, 4.0f);  // lowered in the caller's array
    EXPECT_EQ(store.agePercent[0], 0.0f);
    EXPECT_EQ(store.agePercent[3], 100.0f);  // remaining 0 is kept
    EXPECT_EQ(store.agePercent[2], 0.0f);    // start 0: age 0, infinite reciprocal
    EXPECT_TRUE(std::isinf(store.invStartLifetime[2]));
    // One particle with a different y size and an x rotation is enough to switch the whole store
    // to 3D values. The playback flags keep that choice, and its size of 3 becomes the script's
    // largest size.
    EXPECT_TRUE(store.has3DSize);
    EXPECT_TRUE(store.has3DRotation);
    EXPECT_TRUE(system->GetPlayback().keep3DSize);
    EXPECT_TRUE(system->GetPlayback().keep3DRotation);
    EXPECT_EQ(system->GetPlayback().scriptMaxSize, 3.0f);

    std::vector<ScriptParticle> back(4);
    ASSERT_EQ(GetScriptParticles(*system, back.data(), 4), 4);
    EXPECT_EQ(back[1].size[1], 3.0f);
    EXPECT_EQ(back[1].rotation[0], 0.5f);
    // The store keeps an age percentage, not the remaining time: 1 of 4 seconds left is 75
    // percent, and reading it back gives 4 * 0.25. The comparison therefore allows for rounding.
    EXPECT_FLOAT_EQ(back[1].remainingLifetime, 1.0f);
    EXPECT_EQ(back[3].remainingLifetime, 0.0f);
    EXPECT_EQ(back[0].color, 0xFF00FF00u);

    // The start lifetime of 0 dies in the next step, as does the one at the end of its life; the
    // others live on.
    ParticleUpdateContext context;
    ContextFor(*system, context);
    // Any step times the infinite reciprocal goes past 100 percent, so record 3 dies. Record 1
    // reaches 0.25 percent and record 2 reaches 75.25 percent.
    ParticleSystem::AgeParticles(context, 0.01f);
    ASSERT_EQ(store.GetCount(), 2u);
    // Removal may change the order, so the sum of the x labels is checked. Of 1 to 4, only the
    // pair 1 and 2 adds up to 3.
    EXPECT_EQ(store.positionX[0] + store.positionX[1], 3.0f);
}

// Positions and sizes go into the store without a check. The remaining lifetime is the exception,
// since the age percentage is worked out from it.
TEST_F(ParticleScriptAccessTest, NotANumberRecordsAreStoredAsGiven)
{
    ParticleSystem* system = MakeSystem();
    std::vector<ScriptParticle> in = {Record(1, 1.0f, 2.0f)};
    in[0].position[1] = std::numeric_limits<float>::quiet_NaN();
    in[0].size[0] = std::numeric_limits<float>::quiet_NaN();
    in[0].remainingLifetime = std::numeric_limits<float>::quiet_NaN();
    SetScriptParticles(*system, in.data(), 1, 1);
    ASSERT_EQ(system->GetStore().GetCount(), 1u);
    EXPECT_TRUE(std::isnan(system->GetStore().positionY[0]));
    EXPECT_EQ(in[0].remainingLifetime, 2.0f);  // not a number reads as the start lifetime
    EXPECT_EQ(system->GetStore().agePercent[0], 0.0f);
}

TEST_F(ParticleScriptAccessTest, CollisionEventsOfOneColliderAndTheCountCopied)
{
    ParticleSystem* system = MakeSystem();
    ParticleSystem* colliderA = MakeSystem("A");
    ParticleSystem* colliderB = MakeSystem("B");
    ParticleStore& store = system->GetStore();
    const int32_t a = colliderA->GetInstanceID(), b = colliderB->GetInstanceID();
    // The events come in the order A, A, B, A, and the x of each intersection is its index, so a
    // result shows which event it was copied from.
    for (int32_t id : {a, a, b, a})
    {
        ParticleCollisionEvent e{};
        e.intersection[0] = static_cast<float>(store.collisionEvents.size());
        e.colliderInstanceID = id + 1000;
        e.componentInstanceID = id;
        store.collisionEvents.push_back(e);
    }
    EXPECT_EQ(GetScriptCollisionEventCount(*system), 4u);
    std::vector<ScriptCollisionEvent> out(8);
    out[0].colliderInstanceID = -7;
    struct Case
    {
        int32_t gameObject;
        int32_t max;
        int32_t copied;
        float firstIntersection;
    };
    // Events are looked up by the collider's game object and copied from its first run: A gives
    // events 0 and 1 but not 3, B gives event 2, and a maximum of 1 cuts A's run short.
    const Case cases[] = {
        {colliderA->GetGameObjectPtr()->GetInstanceID(), 8, 2, 0.0f},  // the first run only, not all 3
        {colliderB->GetGameObjectPtr()->GetInstanceID(), 8, 1, 2.0f},
        {colliderA->GetGameObjectPtr()->GetInstanceID(), 1, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetScriptCollisionEvents(*system, c.gameObject, out.data(), c.max), c.copied);
        EXPECT_EQ(out[0].intersection[0], c.firstIntersection);
    }
    // The loop has overwritten the marker set earlier, so it is set again to show that a lookup
    // without a match leaves the array untouched.
    out[0].colliderInstanceID = -7;
    // The system's own game object exists but no event names it, while the ID in the last check
    // stands for no object of this test. Both give 0.
    EXPECT_EQ(GetScriptCollisionEvents(*system, system->GetGameObjectPtr()->GetInstanceID(), out.data(), 8), 0);
    EXPECT_EQ(out[0].colliderInstanceID, -7);
    EXPECT_EQ(GetScriptCollisionEvents(*system, 123456, out.data(), 8), 0);
}

TEST_F(ParticleScriptAccessTest, MainSettingsReadAndWrite)
{
    ParticleSystem* system = MakeSystem();
    SetScriptSimulationSpace(*system, 1);
    EXPECT_EQ(GetScriptSimulationSpace(*system), 1);
    // The limit is set in the module directly, so this checks that the script getter reads the
    // live module value.
    system->GetModules().initial.maxNumParticles = 77;
    EXPECT_EQ(GetScriptMaxParticles(*system), 77);
}
}  // namespace
