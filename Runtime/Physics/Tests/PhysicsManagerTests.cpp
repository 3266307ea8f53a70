// The physics settings: defaults, the rules stored values pass through, the layer matrix reads,
// and older stored layouts (version 1 and renamed fields) landing in their current fields.
#include <cstring>
#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Physics/PhysicsAdapter.h"
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

namespace
{
// Loads settings into the fixture's manager and reads them back through its getters.
// StoredSettings plays the data on disk: a test changes a few of its values or field names,
// ReadOlderLayout feeds it to the manager, and the getters show what was kept, clamped or refused.
// The last test instead damages the manager's own written bytes and reads them into a second
// manager.
class PhysicsManagerTest : public PhysicsTest
{
};

TEST_F(PhysicsManagerTest, AFreshManagerHasTheDefaultSettings)
{
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -9.81f, 0));
    EXPECT_EQ(manager->GetBounceThreshold(), 2.0f);
    EXPECT_EQ(manager->GetSleepThreshold(), 0.005f);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager->GetDefaultSolverIterations(), 6);
    EXPECT_EQ(manager->GetDefaultSolverVelocityIterations(), 1);
    EXPECT_TRUE(manager->GetQueriesHitTriggers());
    EXPECT_FALSE(manager->GetQueriesHitBackfaces());
    EXPECT_TRUE(manager->GetEnablePCM());
    ASSERT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);
    // All 1024 ordered pairs are asked, since the matrix may differ between (a, b) and (b, a).
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_FALSE(manager->GetIgnoreCollision(a, b)) << a << " " << b;
    // The scene must already hold the manager's gravity, though no setter or load has run in this
    // test.
    EXPECT_EQ(GetPhysicsScene()->GetGravity(), Vector3f(0, -9.81f, 0));
}

// The stored form of version 3 with the values to read, and the older layouts.
struct StoredSettings
{
    // The values start as a fresh manager's defaults, so a test sets only what it is about and the
    // rest loads as ordinary data.
    Vector3f gravity = Vector3f(0, -9.81f, 0);
    PPtr<Object> material;
    float bounce = 2, sleep = 0.005f, offset = 0.01f;
    int32_t iterations = 6, velocityIterations = 1;
    bool backfaces = false, hitTriggers = true, adaptive = false, pcm = true;
    // One word per layer and one bit per other layer; a set bit means the two collide, so all ones
    // ignores nothing.
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);
    int version = 3;
    // Names of older data.
    const char* bounceName = "m_BounceThreshold";
    // The names are fields so that a test can write the same value under an older name without
    // another struct.
    const char* iterationsName = "m_DefaultSolverIterations";
    const char* velocityName = "m_DefaultSolverVelocityIterations";
    const char* triggersName = "m_QueriesHitTriggers";
    static const char* GetTypeString() { return "PhysicsManager"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        t.Transfer(gravity, "m_Gravity");
        t.Transfer(material, "m_DefaultMaterial");
        t.Transfer(bounce, bounceName);
        t.Transfer(sleep, "m_SleepThreshold");
        t.Transfer(offset, "m_DefaultContactOffset");
        t.Transfer(iterations, iterationsName);
        t.Transfer(velocityIterations, velocityName);
        t.Transfer(backfaces, "m_QueriesHitBackfaces");
        t.Transfer(hitTriggers, triggersName);
        t.Transfer(adaptive, "m_EnableAdaptiveForce");
        t.Transfer(pcm, "m_EnablePCM");
        t.Align();
        t.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

TEST_F(PhysicsManagerTest, StoredIterationsAreClampedAndAZeroContactOffsetIsRefused)
{
    struct Case
    {
        int32_t stored, loaded;
    };
    // Both counts are held to 1 to 255. 256 and 300 must stop at 255; cut to a byte they would
    // become 0 and 44. 255 and 9 pass unchanged.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{300, 255}, Case{256, 255}, Case{255, 255}, Case{9, 9}})
    {
        StoredSettings stored;
        stored.iterations = c.stored;
        stored.velocityIterations = c.stored;
        ASSERT_TRUE(ReadOlderLayout(stored, *manager));
        EXPECT_EQ(manager->GetDefaultSolverIterations(), c.loaded) << c.stored;
        EXPECT_EQ(manager->GetDefaultSolverVelocityIterations(), c.loaded) << c.stored;
    }
    // Fresh settings, so the zero offset is the only value that can log and the count of one below
    // is exact.
    StoredSettings stored;
    stored.offset = 0.0f;
    stored.gravity = Vector3f(0, -3, 0);
    LogCapture log;
    ASSERT_TRUE(ReadOlderLayout(stored, *manager));
    // The refused zero leaves the default in place, and the read still succeeds with the new
    // gravity taken.
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -3, 0));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(std::string(log.Messages()[0].message.c_str()), "The default contact offset must be greater than zero");
    // The scene's gravity is checked only after this call, which follows a load and hands the
    // settings on.
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(GetPhysicsScene()->GetGravity(), Vector3f(0, -3, 0));
}

TEST_F(PhysicsManagerTest, TheOlderNamesLoadIntoTheirCurrentFields)
{
    StoredSettings v1;
    v1.version = 1;
    v1.triggersName = "m_RaycastsHitTriggers";
    v1.hitTriggers = false;
    v1.bounceName = "m_BounceTreshold";
    v1.bounce = 4.5f;
    v1.iterationsName = "m_SolverIterationCount";
    v1.iterations = 12;
    v1.velocityName = "m_SolverVelocityIterationCount";
    v1.velocityIterations = 7;
    ASSERT_TRUE(ReadOlderLayout(v1, *manager));
    EXPECT_FALSE(manager->GetQueriesHitTriggers());
    EXPECT_EQ(manager->GetBounceThreshold(), 4.5f);
    EXPECT_EQ(manager->GetDefaultSolverIterations(), 12);
    EXPECT_EQ(manager->GetDefaultSolverVelocityIterations(), 7);

    // Still version 3: this name has to be recognised without the version 1 layout.
    StoredSettings renamed;
    renamed.velocityName = "m_SolverVelocityIterations";
    renamed.velocityIterations = 3;
    ASSERT_TRUE(ReadOlderLayout(renamed, *manager));
    EXPECT_EQ(manager->GetDefaultSolverVelocityIterations(), 3);
    // The second load stores true under the current name, replacing the false left by the version
    // 1 load.
    EXPECT_TRUE(manager->GetQueriesHitTriggers());
}

TEST_F(PhysicsManagerTest, TheMatrixIsReadEntryByEntryAndStaysAsymmetric)
{
    StoredSettings stored;
    // Row 3 goes from 0xFFFFFFFF to 0xFFFFFFDF; row 5 is untouched, so only the question asked
    // from layer 3 changes.
    stored.matrix[3] &= ~(1u << 5);  // 3 ignores 5, but 5 still collides with 3
    ASSERT_TRUE(ReadOlderLayout(stored, *manager));
    EXPECT_TRUE(manager->GetIgnoreCollision(3, 5));
    EXPECT_FALSE(manager->GetIgnoreCollision(5, 3));

    // A short matrix keeps 32 entries; the missing layers collide with everything.
    stored.matrix.resize(4);
    ASSERT_TRUE(ReadOlderLayout(stored, *manager));
    ASSERT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);
    // Row 31 is past the four stored rows, so its answer comes from the filled-in entries.
    EXPECT_FALSE(manager->GetIgnoreCollision(31, 3));

    LogCapture log;
    // One past the top as the first layer, then one below zero as the second: each logs an error
    // and answers that nothing is ignored.
    EXPECT_FALSE(manager->GetIgnoreCollision(32, 0));
    EXPECT_FALSE(manager->GetIgnoreCollision(0, -1));
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(std::string(log.Messages()[0].message.c_str()), "layer numbers must be between 0 and 31");
}

TEST_F(PhysicsManagerTest, AMatrixCountPastTheBytesLeftFailsTheRead)
{
    // The stored count of the matrix (the last field) says a million entries; 128 bytes follow.
    TransferBytes bytes = WriteObjectBytes(*manager);
    // Counting back from the end: 32 entries of 4 bytes, then the 4-byte count before them. This
    // holds only while the matrix is the last field written.
    const size_t countAt = bytes.size() - 32 * 4 - 4;
    const int32_t lie = 1000000;
    std::memcpy(&bytes[countAt], &lie, 4);
    // A separate manager takes the damaged bytes, so the fixture's own stays intact; the test
    // deletes it at the end.
    PhysicsManager* other = Object::Produce<PhysicsManager>();
    LogCapture log;
    EXPECT_FALSE(ReadObjectBytes(*other, bytes));
    EXPECT_GE(log.Count(), 1u);
    // The manager keeps a 32-entry matrix it can index.
    EXPECT_EQ(other->GetLayerCollisionMatrix().size(), 32u);
    // The highest valid pair reads the last entry, which would be out of bounds had the failed
    // read left a shorter matrix.
    EXPECT_FALSE(other->GetIgnoreCollision(31, 31));
    Object::Delete(other);
}
}  // namespace
