/*
 * Checks the two pure calculations made before a 2D query, with no world or fixture needed.
 * NormalizedContactFilter puts a filter's depth and angle limits in order and within range, and
 * MakeRaySegment turns origin, direction and distance into a finite segment with a scale for its
 * hit fractions.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Physics2D/PhysicsQuery2D.h"

namespace
{
constexpr float kUnbounded = std::numeric_limits<float>::infinity();
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

ContactFilter2D Filter(float minDepth, float maxDepth, float minAngle, float maxAngle)
{
    ContactFilter2D filter{};
    filter.minDepth = minDepth;
    filter.maxDepth = maxDepth;
    filter.minNormalAngle = minAngle;
    filter.maxNormalAngle = maxAngle;
    return filter;
}

TEST(PhysicsQuery2DTest, FilterDepthsAndAnglesAreOrderedAndLimited)
{
    struct Case
    {
        ContactFilter2D in;
        float minDepth, maxDepth, minAngle, maxAngle;
    };
    // Infinities are replaced before the limits are ordered: (infinity, 3) gives -FLT_MAX ... 3,
    // where ordering first would give 3 as the minimum. Angles are limited and ordered: 400 and 30
    // become 359.9999 and 30, then 30 ... 359.9999.
    const Case cases[] = {
        {Filter(5, 1, 10, 20), 1, 5, 10, 20},
        {Filter(-kUnbounded, kUnbounded, 0, 360), -FLT_MAX, FLT_MAX, 0, 359.9999f},
        {Filter(kUnbounded, 3, kNotANumber, kNotANumber), -FLT_MAX, 3, 0, 359.9999f},  // either infinity
        {Filter(0, 0, -5, -7), 0, 0, 0, 0},
        {Filter(0, 0, 400, 30), 0, 0, 30, 359.9999f},
        {Filter(0, 0, kUnbounded, -kUnbounded), 0, 0, 0, 359.9999f},
    };
    for (const Case& c : cases)
    {
        const ContactFilter2D out = NormalizedContactFilter(c.in);
        EXPECT_EQ(out.minDepth, c.minDepth) << c.in.minDepth << " " << c.in.maxDepth;
        EXPECT_EQ(out.maxDepth, c.maxDepth) << c.in.minDepth << " " << c.in.maxDepth;
        EXPECT_EQ(out.minNormalAngle, c.minAngle) << c.in.minNormalAngle << " " << c.in.maxNormalAngle;
        EXPECT_EQ(out.maxNormalAngle, c.maxAngle) << c.in.minNormalAngle << " " << c.in.maxNormalAngle;
    }
}

TEST(PhysicsQuery2DTest, AnInfiniteRayIsCastOverOneHundredThousandUnitsWithItsFractionScaled)
{
    // The scale turns a fraction of the 100000 units back into a length: a hit 4.5 away has
    // fraction 0.000045, and times 100000 that is 4.5 again.
    const RaySegment2D infinite = MakeRaySegment(Vector2f(1, 2), Vector2f(0, -3), kUnbounded);
    EXPECT_EQ(infinite.direction, Vector2f(0, -1));
    EXPECT_EQ(infinite.end, Vector2f(1, 2 - 100000.0f));
    EXPECT_EQ(infinite.fractionScale, 100000.0f);

    // (3, 4) has length 5, so ten units along it end at (6, 8).
    const RaySegment2D finite = MakeRaySegment(Vector2f(0, 0), Vector2f(3, 4), 10.0f);
    EXPECT_NEAR(finite.end.x, 6.0f, 1e-5f);
    EXPECT_NEAR(finite.end.y, 8.0f, 1e-5f);
    EXPECT_EQ(finite.fractionScale, 1.0f);

    // A finite distance whose segment length overflows is cast over the same 100000 units (with
    // its fraction unscaled: the distance was finite).
    const RaySegment2D huge = MakeRaySegment(Vector2f(0, 0), Vector2f(1, 0), FLT_MAX);
    EXPECT_EQ(huge.end, Vector2f(100000.0f, 0));
    EXPECT_EQ(huge.fractionScale, 1.0f);
    // FLT_MAX + FLT_MAX would be infinite, and the end must stay finite.
    const RaySegment2D overflow = MakeRaySegment(Vector2f(FLT_MAX, 0), Vector2f(1, 0), FLT_MAX);
    EXPECT_TRUE(std::isfinite(overflow.end.x));

    // A zero direction has no unit vector, and zero times infinity is NaN; the segment must
    // collapse to its origin instead.
    const RaySegment2D still = MakeRaySegment(Vector2f(1, 1), Vector2f(0, 0), kUnbounded);
    EXPECT_EQ(still.direction, Vector2f(0, 0));
    EXPECT_EQ(still.end, Vector2f(1, 1));
}
}  // namespace
