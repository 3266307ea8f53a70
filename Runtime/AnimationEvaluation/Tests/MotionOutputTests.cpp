// Root-motion arithmetic: weighted sums with the hemisphere flip and the identity fill,
// interpolation, copies by selected parts, and the delta of one frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"

using namespace orvane;
using namespace orvane::animation;

namespace
{
// Default-constructed and passed with the flags true, false: the root rotation, velocity and
// gravity weight are then still expected to pass through, while the feet stay untouched.
const human::HumanPoseMask kNoMask;

// The axis must be unit length, since it is scaled by the half-angle sine without being
// normalized. For example 0.8 radians about y gives (0, sin 0.4, 0, cos 0.4), about (0, 0.389, 0,
// 0.921).
math::float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return math::float4{x * s, y * s, z * s, std::cos(radians * 0.5f)};
}

// Compares component by component, so q and -q count as different here although they are the same
// rotation; the expected value must have the right sign.
void ExpectQuat(const math::float4& q, const math::float4& e, float tolerance, const char* what)
{
    EXPECT_NEAR(q.x, e.x, tolerance) << what;
    EXPECT_NEAR(q.y, e.y, tolerance) << what;
    EXPECT_NEAR(q.z, e.z, tolerance) << what;
    EXPECT_NEAR(q.w, e.w, tolerance) << what;
}

TEST(MotionOutputs, OppositeQuaternionsSumToTheSameRotation)
{
    MotionOutput a, b, sum;
    a.rootX.q = AxisAngle(0, 1, 0, 0.8f);
    // Added at 0.5 each without a sign flip, a and b would cancel to a zero quaternion that cannot
    // be normalized.
    b.rootX.q = math::float4{-a.rootX.q.x, -a.rootX.q.y, -a.rootX.q.z, -a.rootX.q.w};
    a.velocity = math::float3{1, 0, 0, 0};
    b.velocity = math::float3{0, 2, 0, 0};
    a.gravityWeight = 1.0f;
    // Set before the clear to show that clearing keeps the frame time while it zeroes what is
    // accumulated, including w: the sum starts from zero, not from identity.
    sum.deltaTime = 0.5f;
    ClearMotionOutput(sum);
    EXPECT_EQ(sum.deltaTime, 0.5f);
    EXPECT_EQ(sum.rootX.q.w, 0.0f);
    AddMotionOutputWeighted(sum, a, true, false, kNoMask, 0.5f);
    AddMotionOutputWeighted(sum, b, true, false, kNoMask, 0.5f);
    NormalizeMotionOutput(sum, true, false, kNoMask, 1.0f);
    ExpectQuat(sum.rootX.q, a.rootX.q, 1e-6f, "q and -q");
    EXPECT_FLOAT_EQ(sum.velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(sum.velocity.y, 1.0f);
    // Only a carries gravity weight, so the sum is 0.5 * 1 + 0.5 * 0, divided by the total weight
    // of 1.
    EXPECT_FLOAT_EQ(sum.gravityWeight, 0.5f);
}

TEST(MotionOutputs, MissingWeightIsFilledWithIdentity)
{
    MotionOutput a, sum;
    a.rootX.q = AxisAngle(1, 0, 0, 1.0f);
    a.gravityWeight = 1.0f;
    ClearMotionOutput(sum);
    AddMotionOutputWeighted(sum, a, true, false, kNoMask, 0.25f);
    // The last argument is the weight accumulated so far. What is lacking to 1, here 0.75, is
    // added as identity, which means to w alone, before the quaternion is scaled to unit length.
    NormalizeMotionOutput(sum, true, false, kNoMask, 0.25f);
    const math::float4 q = a.rootX.q;
    // With q about (0.479, 0, 0, 0.878) this is about (0.120, 0, 0, 0.969), so the one-radian turn
    // shrinks to roughly a quarter of a radian.
    const math::float4 raw{0.25f * q.x, 0.25f * q.y, 0.25f * q.z, 0.25f * q.w + 0.75f};
    const float n = std::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z + raw.w * raw.w);
    ExpectQuat(sum.rootX.q, math::float4{raw.x / n, raw.y / n, raw.z / n, raw.w / n}, 1e-6f, "0.75 of identity");
    // The gravity weight is divided by the accumulated weight instead of being filled up with a
    // default, so a quarter share comes back as the full value.
    EXPECT_FLOAT_EQ(sum.gravityWeight, 1.0f) << "0.25 / 0.25";
    // Unselected blocks (feet without a mask) are left as cleared.
    EXPECT_EQ(sum.leftFootX.q.w, 0.0f);
}

TEST(MotionOutputs, SelectedPartsByMask)
{
    MotionOutput a, self;
    a.leftFootX.t = math::float3{1, 2, 3, 0};
    a.leftFootSpeed = 4.0f;
    a.targetX.t = math::float3{5, 0, 0, 0};
    a.velocity = math::float3{7, 0, 0, 0};
    a.horizontalMotionWeight = 0.5f;
    human::HumanPoseMask leftFoot;
    // Entry 56 alone must bring over the left foot's transform and speed, but neither the target
    // nor the velocity.
    leftFoot.Set(56);
    CopyMotionOutput(self, a, false, true, leftFoot);
    EXPECT_EQ(self.leftFootX.t.y, 2.0f);
    EXPECT_EQ(self.leftFootSpeed, 4.0f);
    EXPECT_EQ(self.targetX.t.x, 0.0f) << "the root entry selects the target";
    EXPECT_EQ(self.velocity.x, 0.0f);
    // Comes over although the mask holds only the foot entry, so this weight does not depend on
    // the root entry.
    EXPECT_EQ(self.horizontalMotionWeight, 0.5f);
    human::HumanPoseMask root;
    root.Set(0);
    // Copies into the same output again, now with the root entry, which lets through the target
    // and velocity held back before.
    CopyMotionOutput(self, a, false, true, root);
    EXPECT_EQ(self.targetX.t.x, 5.0f);
    EXPECT_EQ(self.velocity.x, 7.0f);
}

TEST(MotionOutputs, LerpEndsAndDeltas)
{
    MotionOutput a, b;
    // Length 2 makes it visible whether a blend at weight 0 still normalizes the rotation.
    a.rootX.q = math::float4{0, 0, 0, 2};  // not unit
    a.velocity = math::float3{1, 0, 0, 0};
    b.rootX.q = AxisAngle(0, 0, 1, 1.0f);
    b.velocity = math::float3{3, 0, 0, 0};
    b.rootX.t = math::float3{0, 4, 0, 0};
    MotionOutput copy = a, lerp = a;
    CopyMotionOutput(copy, b, true, false, kNoMask);
    LerpMotionOutput(lerp, b, true, false, kNoMask, 1.0f);
    // Compares whole objects byte for byte, so weight 1 has to give exactly what a copy gives,
    // without rounding from the blend. Both start as copies of a, which keeps the unselected parts
    // equal too.
    EXPECT_EQ(std::memcmp(&copy, &lerp, sizeof(MotionOutput)), 0);
    MotionOutput zero = a;
    LerpMotionOutput(zero, b, true, false, kNoMask, 0.0f);
    // Zero tolerance works because (0, 0, 0, 2) divided by its length is exactly identity.
    ExpectQuat(zero.rootX.q, math::float4{0, 0, 0, 1}, 0.0f, "normalized only");
    EXPECT_EQ(zero.velocity.x, 1.0f);
    MotionOutput half = a;
    LerpMotionOutput(half, b, true, false, kNoMask, 0.5f);
    EXPECT_FLOAT_EQ(half.velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(half.rootX.t.y, 2.0f);

    MotionOutput m;
    m.deltaTime = 0.5f;
    // The angular velocity is still zero here and has no direction to take an axis from, so the
    // result must be exactly identity and not NaN.
    const math::float4 identity = GetMotionDeltaRotation(m);
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    m.velocity = math::float3{2, 0, 0, 0};
    // Rates are per second: over 0.5 s, 2 units/s moves 1 unit and 2 rad/s turns 1 radian.
    m.angularVelocity = math::float3{0, 2, 0, 0};
    const math::xform d = GetMotionDeltaX(m);
    EXPECT_FLOAT_EQ(d.t.x, 1.0f);
    ExpectQuat(d.q, AxisAngle(0, 1, 0, 1.0f), 2e-6f, "one radian about y");
}

TEST(MotionOutputs, EvaluationOutputsByKindCopyAndReset)
{
    memory::ChainedAllocator allocator(MemLabel::Test);
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 3, allocator);
    EvaluationOutput* plain = CreateEvaluationOutput(*constant, 0, false, 0, allocator);
    EXPECT_EQ(plain->motion, nullptr);
    EXPECT_EQ(plain->pose, nullptr);
    EXPECT_EQ(plain->values->m_FloatCount, 3u);
    // Must return without touching the motion pointer, which is null for this output.
    ResetEvaluationOutput(*plain, false);  // nothing without a motion output
    EvaluationOutput* rooted = CreateEvaluationOutput(*constant, 1, false, 0, allocator);
    ASSERT_NE(rooted->motion, nullptr);
    EXPECT_EQ(rooted->pose, nullptr);
    // The second argument is 0 as for the plain output, yet a humanoid output still gets a motion
    // output; the 1 leaves out the base pose.
    EvaluationOutput* humanoid = CreateEvaluationOutput(*constant, 0, true, 1, allocator);
    ASSERT_NE(humanoid->motion, nullptr);
    ASSERT_NE(humanoid->pose, nullptr);
    EXPECT_EQ(humanoid->basePose, nullptr) << "excluded";

    rooted->values->m_FloatValues[1] = 2.5f;
    rooted->mask->m_FloatValues[1] = 1;
    rooted->motion->velocity = math::float3{1, 2, 3, 0};
    // The source has no pose while the destination has one, so the copy must manage with values,
    // mask and motion alone.
    CopyEvaluationOutput(*rooted, *humanoid, true, false, kNoMask);
    EXPECT_EQ(humanoid->values->m_FloatValues[1], 2.5f);
    EXPECT_EQ(humanoid->mask->m_FloatValues[1], 1);
    EXPECT_EQ(humanoid->motion->velocity.y, 2.0f);
    humanoid->hasRootMotion = humanoid->hasCurves = true;
    ResetEvaluationOutput(*humanoid, true);
    EXPECT_EQ(humanoid->motion->velocity.y, 0.0f);
    EXPECT_FALSE(humanoid->hasRootMotion);
    EXPECT_FALSE(humanoid->hasCurves);
    // Covers outputs with and without motion and pose, so destruction has to accept the null
    // members.
    for (EvaluationOutput* output : {plain, rooted, humanoid})
        DestroyEvaluationOutput(output, allocator);
}
}  // namespace
