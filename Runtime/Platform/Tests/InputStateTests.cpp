// The engine's copy of the motion, location and heading readings: start-up values and whole-record
// replacement.
#include <gtest/gtest.h>

#include "Runtime/Platform/InputState.h"

namespace
{
// The readings are global to the process, so they are reset on both sides of a test and no result
// depends on the order in which tests run.
struct InputStateTest : ::testing::Test
{
    void SetUp() override { ResetInputState(); }
    void TearDown() override { ResetInputState(); }
};
}  // namespace

TEST_F(InputStateTest, MotionStartsAtRestWithTheIdentityAttitude)
{
    const MotionState& m = GetMotionState();
    for (const Vector3Record* v : {&m.rotationRate, &m.unbiasedRotationRate, &m.gravity, &m.userAcceleration})
    {
        EXPECT_EQ(v->x, 0.0f);
        EXPECT_EQ(v->y, 0.0f);
        EXPECT_EQ(v->z, 0.0f);
    }
    EXPECT_EQ(m.attitude.w, 1.0f);
    EXPECT_EQ(m.attitude.x + m.attitude.y + m.attitude.z, 0.0f);
}

TEST_F(InputStateTest, UpdatesReplaceTheirOwnSlotOnly)
{
    UpdateGyroRotationRate(1, 2, 3);
    UpdateGyroRotationRate(4, 5, 6);
    UpdateDeviceRotationRate(7, 8, 9);
    UpdateGravity(0, -1, 0);
    UpdateUserAcceleration(0.5f, 0, 0);
    // The arguments come in the order x, y, z, w: the 1 lands in z, and w drops from the
    // identity's 1 to 0.
    UpdateAttitude(0, 0, 1, 0);
    const MotionState& m = GetMotionState();
    EXPECT_EQ(m.rotationRate.x, 4.0f);  // replaced, not 5
    EXPECT_EQ(m.rotationRate.z, 6.0f);
    EXPECT_EQ(m.unbiasedRotationRate.y, 8.0f);
    EXPECT_EQ(m.gravity.y, -1.0f);
    EXPECT_EQ(m.userAcceleration.x, 0.5f);
    EXPECT_EQ(m.attitude.z, 1.0f);
    EXPECT_EQ(m.attitude.w, 0.0f);
}

TEST_F(InputStateTest, LocationAndHeadingAreKeptApartAndReplacedWhole)
{
    UpdateLocation(1000.5, 48.1f, 11.5f, 520, 65, 10);
    UpdateHeading(350, 352, 1, 2, 3, 1001.0);
    EXPECT_EQ(GetLocationState().latitude, 48.1f);
    EXPECT_EQ(GetHeadingState().magneticHeading, 350.0f);
    // Altitude and vertical accuracy are passed as 0 on purpose: they must overwrite the earlier
    // 520 and 10 and not be taken as "no new value".
    UpdateLocation(2000.0, 1, 2, 0, 5, 0);
    const LocationState& l = GetLocationState();
    EXPECT_EQ(l.timestamp, 2000.0);
    EXPECT_EQ(l.longitude, 2.0f);
    EXPECT_EQ(l.altitude, 0.0f);
    EXPECT_EQ(l.verticalAccuracy, 0.0f);
    // The second location update must not touch the heading, whose timestamp is the last argument,
    // where the location takes its own first.
    EXPECT_EQ(GetHeadingState().trueHeading, 352.0f);
    EXPECT_EQ(GetHeadingState().timestamp, 1001.0);
}
