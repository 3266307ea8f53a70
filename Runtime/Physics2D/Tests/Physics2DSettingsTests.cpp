/*
 * Follows the 2D physics settings from stored bytes to the running world. StoredSettings stands
 * for a saved record: a test fills it, ReadOlderLayout feeds it to the fixture's settings object,
 * and the getters show what arrived. Reading, limiting and applying are separate steps: a read
 * keeps raw values, CheckConsistency brings them into range, and AwakeFromLoad hands gravity to
 * the world and reports values the solver cannot take.
 */
#include <cmath>
#include <limits>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Physics2D/Tests/Physics2DTestFixture.h"

namespace
{
using Physics2DSettingsTest = Physics2DTest;

// Stored values reach the fields unchanged; CheckConsistency applies the ranges.
struct StoredSettings
{
    Vector2f gravity{0.0f, -9.81f};
    int32_t velocityIterations = 8;
    int32_t positionIterations = 3;
    float contactOffset = 0.01f;
    float timeToSleep = 0.5f;
    bool queriesHitTriggers = true;
    bool oldNames = false;   // write the hit-triggers switch and contact offset under their old names
    static const char* GetTypeString() { return "Physics2DSettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The version stays 3 with oldNames set as well, so the reader cannot tell old names from
        // new by version and has to match them by name.
        transfer.SetVersion(3);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        transfer.Transfer(timeToSleep, "m_TimeToSleep");
        transfer.Transfer(contactOffset, oldNames ? "m_MinPenetrationForPenalty" : "m_DefaultContactOffset");
        transfer.Transfer(queriesHitTriggers, oldNames ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Align();
    }
};

struct ConsistencyCase
{
    int32_t iterations;
    float contactOffset;
    int32_t expectedIterations;
    float expectedOffset;
};

// Iteration counts have a lower limit of 1, and the contact offset is held to 0.0001 ... 1: -3
// becomes 1, 9 stays 9, 5.0 becomes 1.0. NaN must end at 0.0001 too, which ordered comparisons
// alone can let through, since each is false for NaN.
TEST_F(Physics2DSettingsTest, CheckConsistencyClampsIterationsAndTolerancesAfterAReadThatStoredThemUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ConsistencyCase cases[] = {
        {0, 5.0f, 1, 1.0f}, {-3, 0.0f, 1, 0.0001f}, {2, 0.5f, 2, 0.5f}, {1, nan, 1, 0.0001f},
        {9, -std::numeric_limits<float>::infinity(), 9, 0.0001f},
    };
    for (const ConsistencyCase& c : cases)
    {
        StoredSettings stored;
        stored.velocityIterations = c.iterations;
        stored.positionIterations = c.iterations;
        stored.contactOffset = c.contactOffset;
        ASSERT_TRUE(ReadOlderLayout(stored, *m_Settings));
        EXPECT_EQ(m_Settings->GetVelocityIterations(), c.iterations);   // the read stores as read
        m_Settings->CheckConsistency();
        EXPECT_EQ(m_Settings->GetVelocityIterations(), c.expectedIterations) << c.iterations;
        EXPECT_EQ(m_Settings->GetPositionIterations(), c.expectedIterations) << c.iterations;
        EXPECT_EQ(m_Settings->GetDefaultContactOffset(), c.expectedOffset) << c.contactOffset;
    }
    // A sleep time of 5e9 comes down to 1e6. For infinite gravity the test asks just for a finite
    // result and leaves its value open.
    StoredSettings huge;
    huge.timeToSleep = 5e9f;
    huge.gravity = Vector2f(std::numeric_limits<float>::infinity(), 0.0f);
    ASSERT_TRUE(ReadOlderLayout(huge, *m_Settings));
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->GetTimeToSleep(), 1e6f);
    EXPECT_TRUE(std::isfinite(m_Settings->GetGravity().x));
}

// false and 0.05 differ from StoredSettings' own true and 0.01, so they can only come from the two
// lines that write under the old names.
TEST_F(Physics2DSettingsTest, OldFieldNamesLoadIntoTheirNewFields)
{
    StoredSettings stored;
    stored.oldNames = true;
    stored.queriesHitTriggers = false;
    stored.contactOffset = 0.05f;
    ASSERT_TRUE(ReadOlderLayout(stored, *m_Settings));
    EXPECT_FALSE(m_Settings->GetQueriesHitTriggers());
    EXPECT_EQ(m_Settings->GetDefaultContactOffset(), 0.05f);
}

TEST_F(Physics2DSettingsTest, StreamRoundTripKeepsEveryFieldAndHostileBytesEndCleanly)
{
    StoredSettings stored;
    stored.gravity = Vector2f(1.5f, -20.0f);
    stored.velocityIterations = 12;
    ASSERT_TRUE(ReadOlderLayout(stored, *m_Settings));
    m_Settings->GetLayerCollisionMatrix()[4] = 0x0Fu;
    // Writing the copy again must give the same bytes, which also covers fields that have no
    // getter check here. Matrix entry 4 was set by hand because StoredSettings does not carry the
    // matrix.
    const TransferBytes bytes = WriteObjectBytes(*m_Settings);
    Physics2DSettings& copy = *Object::Produce<Physics2DSettings>();
    ASSERT_TRUE(ReadObjectBytes(copy, bytes));
    EXPECT_EQ(copy.GetGravity(), Vector2f(1.5f, -20.0f));
    EXPECT_EQ(copy.GetVelocityIterations(), 12);
    ASSERT_EQ(copy.GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(copy.GetLayerCollisionMatrix()[4], 0x0Fu);
    EXPECT_EQ(WriteObjectBytes(copy), bytes);

    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(118);
    for (int i = 0; i < 200; ++i)
    {
        LogCapture quiet;
        // The result is ignored because damaged bytes may be accepted or refused. What counts is
        // that the object stays usable; copy is not reset between rounds, so it also keeps what
        // earlier reads left in it.
        ReadObjectBytes(copy, MutatedCopy(bytes, random));
        copy.CheckConsistency();
        EXPECT_GE(copy.GetVelocityIterations(), 1);
        copy.GetIgnoreLayerCollision(31, 31);   // a short matrix is never read past its end
    }
    Object::Delete(&copy);
}

// A set bit b in entry a means that layer a collides with layer b. ~(1 << 3) in entry 3 clears bit
// 3 and keeps bit 0, so (3, 3) is ignored and (3, 0) is not, while (0, 3) looks at entry 0.
TEST_F(Physics2DSettingsTest, LayerTestReadsOnlyTheFirstLayersEntryAndRefusesLayersOutOfRange)
{
    dynamic_array<uint32_t>& matrix = m_Settings->GetLayerCollisionMatrix();
    matrix[3] = ~(1u << 3);
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(3, 0));
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(0, 3));
    matrix[0] = 0u;
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(0, 3));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(3, 0));   // entry 3 alone decides

    const char* expected = "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31";
    // Each pair puts one argument just outside 0 ... 31. The answer is false, as for colliding
    // layers, so the logged message is what tells the two apart.
    for (const auto& [a, b] : {std::pair{32, 0}, std::pair{-1, 0}, std::pair{0, 32}, std::pair{0, -1}})
    {
        LogCapture log;
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(a, b));
        EXPECT_TRUE(log.Contains(expected)) << a << ", " << b;
    }
    matrix.resize_uninitialized(2);
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(20, 20));   // a missing entry collides
    // matrix refers to the array inside the settings, so it sees Reset bring back all 32 entries.
    m_Settings->Reset();
    ASSERT_EQ(matrix.size(), 32u);
    EXPECT_EQ(matrix[0], 0xFFFFFFFFu);
}

TEST_F(Physics2DSettingsTest, LoadedGravityReachesTheWorldAndWakesOnlyWhenItPulls)
{
    b2Body* sleeper = MakeBoxBody(b2_dynamicBody, 0.0f, 0.0f);
    b2Body* floating = MakeBoxBody(b2_dynamicBody, 5.0f, 0.0f);
    floating->SetGravityScale(0.0f);
    b2Body* kinematic = MakeBoxBody(b2_kinematicBody, 10.0f, 0.0f);
    // Box2D creates bodies awake by default; without this step the wake checks below would prove
    // nothing.
    for (b2Body* body : {sleeper, floating, kinematic})
        body->SetAwake(false);

    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, 0.0f));
    EXPECT_FALSE(sleeper->IsAwake());

    // Gravity now pulls the plain dynamic body. A gravity scale of 0 and a kinematic type both
    // keep gravity from moving a body, so waking those two would be wasted work.
    m_Settings->SetGravity(Vector2f(0.0f, -20.0f));
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -20.0f));
    EXPECT_TRUE(sleeper->IsAwake());
    EXPECT_FALSE(floating->IsAwake());
    EXPECT_FALSE(kinematic->IsAwake());
}

TEST_F(Physics2DSettingsTest, SolverValuesTheSolverCannotTakeAreReportedOncePerLoad)
{
    {
        LogCapture log;
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);   // defaults: nothing to report
        EXPECT_EQ(log.Count(), 0u);
    }
    StoredSettings stored;
    stored.timeToSleep = 2.0f;
    ASSERT_TRUE(ReadOlderLayout(stored, *m_Settings));
    // Started after the read, so the count covers AwakeFromLoad alone.
    LogCapture log;
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].message.find("m_TimeToSleep"), std::string::npos);
    EXPECT_EQ(log.Messages()[0].mode & kLogModeWarning, kLogModeWarning);
}
}  // namespace
