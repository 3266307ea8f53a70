// Root motion of clips between two samples (loop cycles, the root adjustments, velocities) and the
// humanoid pose read from a clip's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/AnimationEvaluation/AnimationValues.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/ClipMotion.h"
#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;
using orvane::math::float3;
using orvane::math::float4;
using orvane::math::xform;

namespace
{
// Dense curves over one second (two frames at rate 1), bound to the given animated-value slots,
// with their start and stop values as the clip's deltas.
ClipMuscleConstant* MakeDenseClip(ChainedAllocator& allocator, const std::vector<int>& slots, const std::vector<float>& first,
                                  const std::vector<float>& last)
{
    // Slot numbers index m_IndexArray, while the samples are stored by clip curve. Entry i of
    // slots, first and last therefore belongs to curve i, and the three lists must have the same
    // length.
    ClipData data;
    data.denseFrames = 2;
    data.denseCurves = static_cast<uint32_t>(slots.size());
    data.denseRate = 1.0f;
    data.dense = first;
    // Dense samples are stored frame by frame, so all curves of the first frame come before all
    // curves of the last one. With two curves, {0, 0} and {2, 1} become 0, 0, 2, 1.
    data.dense.insert(data.dense.end(), last.begin(), last.end());
    ClipMuscleConstant* constant = BuildMuscleClip(allocator, data);
    std::vector<ValueDelta> deltas;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // Binds the slot to its curve, so slots {7, 9} give m_IndexArray[7] = 0 and
        // m_IndexArray[9] = 1.
        constant->m_IndexArray[slots[i]] = static_cast<int32_t>(i);
        deltas.push_back(ValueDelta{first[i], last[i]});
    }
    // One delta per curve is required: CheckClipMuscleConstant rejects a clip whose delta count
    // differs from its curve count.
    FillBlobArray(allocator, constant->m_ValueArrayDelta, constant->m_ValueArrayDeltaCount, deltas);
    constant->m_StartTime = 0.0f;
    constant->m_StopTime = 1.0f;
    // Run last, once the index array and deltas are filled, so a badly put together clip is
    // reported here and not as an odd motion value later.
    EXPECT_EQ(CheckClipMuscleConstant(*constant), nullptr);
    return constant;
}

// Both vectors hold one float per clip curve in curve order, so a slot has to go through
// m_IndexArray before it can be looked up here.
struct Sampled
{
    std::vector<float> previous, current;
};

// The clip's curves at the cycle times of both normalized times, as a clip playable samples them.
Sampled Sample(const ClipMuscleConstant& constant, const ClipMotionInput& input)
{
    const Clip& clip = *constant.m_Clip;
    Sampled s{std::vector<float>(GetClipCurveCount(clip)), std::vector<float>(GetClipCurveCount(clip))};
    // The sign comes from the current time and is used for both conversions, so the previous and
    // current samples are placed in the cycle by the same rule.
    const bool negative = input.time < 0.0f;
    // The clip's own cycle offset and the input's are added together, and the same sum is used for
    // both times. Otherwise the two samples would be shifted against each other and show up as
    // motion.
    const ClipTime previous = ComputeClipTime(constant.m_LoopTime, negative, input.previousTime, constant.m_StartTime,
                                              constant.m_StopTime, constant.m_CycleOffset + input.cycleOffset, input.speed);
    const ClipTime current = ComputeClipTime(constant.m_LoopTime, negative, input.time, constant.m_StartTime, constant.m_StopTime,
                                             constant.m_CycleOffset + input.cycleOffset, input.speed);
    SampleClip(clip, previous.time, s.previous.data());
    SampleClip(clip, current.time, s.current.data());
    return s;
}

// Samples both times and feeds them to ComputeClipMotion with the same input, so the curves and
// the times they are measured over agree. The test that reads foot speeds passes human as true in
// its own direct calls.
MotionOutput Motion(const ClipMuscleConstant& constant, const ClipMotionInput& input, bool human = false)
{
    const Sampled s = Sample(constant, input);
    MotionOutput output;
    ComputeClipMotion(constant, input, s.previous.data(), s.current.data(), output, human);
    return output;
}

float3 DeltaT(const MotionOutput& m)
{
    // The output holds a velocity and not a displacement, so multiplying by deltaTime gets the
    // distance back. It works for a negative deltaTime too, because the sign is in both factors.
    return float3{m.velocity.x * m.deltaTime, m.velocity.y * m.deltaTime, m.velocity.z * m.deltaTime, 0.0f};
}

// The clips of these tests are built in this one allocator, and no test frees them singly.
class ClipMotion : public ::testing::Test
{
protected:
    ChainedAllocator allocator{MemLabel::Test};
};

TEST_F(ClipMotion, LoopCrossingAddsOneStartToStopDisplacementPerCycle)
{
    // The root walks 2 along x and 1 along z per cycle.
    ClipMuscleConstant* clip = MakeDenseClip(allocator, {7, 9}, {0.0f, 0.0f}, {2.0f, 1.0f});
    clip->m_LoopTime = true;
    struct Case
    {
        float previous, time, speed, dx, dz;
    };
    // Expected values are the time advance times 2 for x and times 1 for z. From 0.9 to 2.1 is 1.2
    // cycles, so x moves 2.4 and z moves 1.2. With negative speed, 0.9 to 1.1 covers 0.2 cycles
    // backward, so x moves -0.4.
    const Case cases[] = {
        {0.3f, 0.5f, 1.0f, 0.4f, 0.2f},    // inside one cycle
        {0.9f, 1.1f, 1.0f, 0.4f, 0.2f},    // across the end: 2.2 − 1.8, not 0.2 − 1.8
        {0.9f, 2.1f, 1.0f, 2.4f, 1.2f},    // two ends crossed
        {0.9f, 1.1f, -1.0f, -0.4f, -0.2f}, // negative speed plays backward across the start: one cycle removed
        {1.1f, 0.9f, 1.0f, -0.4f, -0.2f},  // time going back across the end
    };
    for (const Case& c : cases)
    {
        ClipMotionInput input;
        input.previousTime = c.previous;
        input.time = c.time;
        input.speed = c.speed;
        const MotionOutput m = Motion(*clip, input);
        SCOPED_TRACE(testing::Message() << c.previous << " -> " << c.time << " speed " << c.speed);
        // deltaTime keeps the sign of the time advance and drops the sign of the speed. Going from
        // 1.1 to 0.9 gives -0.2, so the displacement of -0.4 belongs to a velocity of +2. With
        // speed -1, deltaTime is +0.2 and the velocity is -2.
        EXPECT_NEAR(m.deltaTime, (c.time - c.previous) / std::fabs(c.speed), 1e-6f);
        const float3 d = DeltaT(m);
        EXPECT_NEAR(d.x, c.dx, 1e-5f);
        EXPECT_NEAR(d.y, 0.0f, 1e-6f);
        EXPECT_NEAR(d.z, c.dz, 1e-5f);
        EXPECT_EQ(m.horizontalMotionWeight, 1.0f);
        // The start and stop transforms span the whole clip, so their distance is 2 in each case,
        // however short the sampled interval is.
        EXPECT_NEAR(m.motionStopX.t.x - m.motionStartX.t.x, 2.0f, 1e-6f);
    }
}

// Covers the inputs for which a velocity would need a division by zero. The results must be
// exactly 0, hence EXPECT_EQ and no tolerance.
TEST_F(ClipMotion, NoAdvanceOrNoSpeedGivesNoVelocity)
{
    ClipMuscleConstant* clip = MakeDenseClip(allocator, {7, 9}, {0.0f, 0.0f}, {2.0f, 1.0f});
    for (bool loop : {false, true})
    {
        clip->m_LoopTime = loop;
        ClipMotionInput same;
        same.previousTime = same.time = 0.6f;
        ClipMotionInput still;
        still.previousTime = 0.2f;
        still.time = 0.6f;
        // The time still advances by 0.4 here. Dividing that by a speed of 0 would give an
        // infinite deltaTime, so zero speed has to be handled as no advance.
        still.speed = 0.0f;
        for (const ClipMotionInput& input : {same, still})
        {
            const MotionOutput m = Motion(*clip, input);
            EXPECT_EQ(m.deltaTime, 0.0f);
            EXPECT_EQ(m.velocity.x, 0.0f);
            EXPECT_EQ(m.velocity.z, 0.0f);
            EXPECT_EQ(m.angularVelocity.y, 0.0f);
        }
    }
    // A clip without root or motion curves leaves the reset output.
    ClipMuscleConstant* muscles = MakeDenseClip(allocator, {42}, {0.0f}, {1.0f});
    ClipMotionInput input;
    input.time = 0.5f;
    // The time does advance here, so the zero deltaTime comes from the absent root and motion
    // curves and not from the input.
    const MotionOutput m = Motion(*muscles, input);
    EXPECT_EQ(m.deltaTime, 0.0f);
    // With root curves and no XZ loop blend this weight is 1, so 0 shows that the root path was
    // not taken. The identity rotation below shows the same for the transform.
    EXPECT_EQ(m.horizontalMotionWeight, 0.0f);
    EXPECT_EQ(m.motionX.q.w, 1.0f);
}

// Each flag is tried alone, then none and all together, so a flag that also removed another part
// of the motion would fail its row.
TEST_F(ClipMotion, LoopBlendFlagsRemoveTheirPartOfTheDelta)
{
    // x 0 → 2, y 0 → 0.5, z 0 → 1, yaw 0 → 90 degrees.
    const float h = 0.70710678f;
    // Slots 11 and 13 are the y and w of the root rotation. The quaternion goes from (0, 0, 0, 1)
    // to (0, h, 0, h), where h is the sine and cosine of 45 degrees, half of the 90 degree turn.
    ClipMuscleConstant* clip = MakeDenseClip(allocator, {7, 8, 9, 11, 13}, {0, 0, 0, 0, 1}, {2, 0.5f, 1, h, h});
    clip->m_KeepOriginalPositionY = false;
    struct Case
    {
        bool orientation, positionY, positionXZ;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases)
    {
        clip->m_LoopBlendOrientation = c.orientation;
        clip->m_LoopBlendPositionY = c.positionY;
        clip->m_LoopBlendPositionXZ = c.positionXZ;
        ClipMotionInput input;
        input.previousTime = 0.25f;
        // The interval lies inside one cycle, so no loop crossing adds to the delta that the flags
        // act on.
        input.time = 0.5f;
        const MotionOutput m = Motion(*clip, input);
        SCOPED_TRACE(testing::Message() << c.orientation << c.positionY << c.positionXZ);
        const float3 d = DeltaT(m);
        // Comparing the result of == with the flag tests both directions: the part must be exactly
        // 0 when its flag is set and must differ from 0 when it is not.
        EXPECT_EQ(m.angularVelocity.y == 0.0f, c.orientation);
        EXPECT_EQ(m.angularVelocity.x, 0.0f) << "yaw only";
        EXPECT_EQ(d.y == 0.0f, c.positionY);
        EXPECT_EQ(d.x == 0.0f && d.z == 0.0f, c.positionXZ);
        // The horizontal weight follows the XZ flag alone. Removing the yaw or the height leaves
        // it at 1.
        EXPECT_EQ(m.horizontalMotionWeight, c.positionXZ ? 0.0f : 1.0f);
    }
}

TEST_F(ClipMotion, OrientationOffsetWrapsAndKeepOriginalRules)
{
    const float h = 0.70710678f;
    // The root starts at (1, 0.25, 3), away from the origin, so the checks on the start transform
    // below can tell an adjusted start from the clip's own.
    ClipMuscleConstant* clip = MakeDenseClip(allocator, {7, 8, 9, 11, 13}, {1, 0.25f, 3, 0, 1}, {2, 0.5f, 1, h, h});
    ClipMotionInput input;
    input.previousTime = 0.1f;
    input.time = 0.4f;
    // The lambda changes the shared clip before it computes, so each result belongs to the offset
    // set last. The three results are kept as separate outputs for comparison.
    auto motionAt = [&](float offset) {
        clip->m_OrientationOffsetY = offset;
        return Motion(*clip, input);
    };
    // 450 degrees is 360 + 90, so it must give the same motion as 90. The offset of 0 is the
    // reference for the check that the offset has an effect at all.
    const MotionOutput at90 = motionAt(90.0f), at450 = motionAt(450.0f), at0 = motionAt(0.0f);
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda has its own type, and the braced list could not be deduced as one range.
    for (float (*get)(const MotionOutput&) : {+[](const MotionOutput& m) { return m.motionX.q.y; },
                                              +[](const MotionOutput& m) { return m.motionX.q.w; },
                                              +[](const MotionOutput& m) { return m.velocity.x; },
                                              +[](const MotionOutput& m) { return m.angularVelocity.y; }})
        EXPECT_NEAR(get(at90), get(at450), 1e-6f);
    // Guards the comparison above: if the offset were ignored, 90 and 450 would agree as well.
    EXPECT_GT(std::fabs(at90.motionX.q.y - at0.motionX.q.y), 0.1f);
    // The start takes exactly the offset orientation and sits at the origin (XZ) and the level (Y).
    clip->m_OrientationOffsetY = 30.0f;
    clip->m_KeepOriginalOrientation = true;
    clip->m_KeepOriginalPositionXZ = true;
    clip->m_Level = 0.5f;
    const MotionOutput kept = Motion(*clip, input);
    // A turn about y has the sine of half its angle in q.y, so 30 degrees gives sin(15°), about
    // 0.259.
    EXPECT_NEAR(kept.motionStartX.q.y, std::sin(15.0f * 0.017453292f), 1e-6f);
    EXPECT_NEAR(kept.motionStartX.t.x, 0.0f, 1e-6f);
    // The height is m_Level, 0.5, and not the 0.25 at which the clip's y curve starts.
    EXPECT_NEAR(kept.motionStartX.t.y, 0.5f, 1e-6f);
    EXPECT_NEAR(kept.motionStartX.t.z, 0.0f, 1e-6f);
    // With this flag the start becomes the identity and the motion is given in the start's space.
    // The earlier result, kept, is the same motion without the flag, so composing it with its
    // inverse start gives the expected value.
    input.relativeToStart = true;
    const MotionOutput relative = Motion(*clip, input);
    EXPECT_EQ(relative.motionStartX.t.x, 0.0f);
    EXPECT_EQ(relative.motionStartX.q.w, 1.0f);
    const xform expected = math::InverseCompose(kept.motionStartX, kept.motionX);
    EXPECT_NEAR(relative.motionX.t.x, expected.t.x, 1e-6f);
    EXPECT_NEAR(relative.motionX.q.y, expected.q.y, 1e-6f);
}

// A normalized time of 3.5 is three finished cycles and half of the fourth. With wholeCycles the
// transform includes the finished ones: x = 3 * 2 + 1 = 7 and z = 3 * 1 + 0.5 = 3.5.
TEST_F(ClipMotion, WholeCyclesCarryEveryCycleIntoTheMotionTransform)
{
    ClipMuscleConstant* clip = MakeDenseClip(allocator, {0, 2}, {0.0f, 0.0f}, {2.0f, 1.0f});  // motion node curves
    clip->m_LoopTime = true;
    ClipMotionInput input;
    input.previousTime = 3.2f;
    input.time = 3.5f;
    input.wholeCycles = true;
    const MotionOutput m = Motion(*clip, input);
    EXPECT_NEAR(m.motionX.t.x, 3 * 2.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(m.motionX.t.z, 3 * 1.0f + 0.5f, 1e-5f);
    // The finished cycles are in both ends of the interval and cancel out, so the displacement is
    // still 0.3 cycles * 2 = 0.6.
    EXPECT_NEAR(DeltaT(m).x, 0.6f, 1e-5f);
    EXPECT_EQ(m.horizontalMotionWeight, 0.0f) << "motion curves leave it at its reset value";
}

TEST_F(ClipMotion, AngularVelocityIsTheRotationVectorOverTime)
{
    // 0 degrees has no rotation axis to divide by, and 179 degrees lies just below the half turn,
    // where w of the quaternion is nearly 0.
    for (float degrees : {0.0f, 10.0f, 90.0f, 179.0f})
    {
        const float half = degrees * 0.5f * 0.017453292f;
        const float3 w = ComputeAngularVelocity(float4{0.0f, std::sin(half), 0.0f, std::cos(half)}, 0.5f);
        // The angle in radians is divided by the 0.5 seconds: 90 degrees is about 1.571, so w.y is
        // about 3.142.
        EXPECT_NEAR(w.y, degrees * 0.017453292f / 0.5f, 1e-4f) << degrees;
        EXPECT_EQ(w.x, 0.0f);
    }
    // A half turn in no time must give 0 and not an infinite velocity.
    EXPECT_EQ(ComputeAngularVelocity(float4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f).y, 0.0f);
}

TEST_F(ClipMotion, HumanPoseFromSlotsPlacedOnTheRoot)
{
    // Root x, left foot goal x, muscle 3, left finger 5, right finger 0, translation offset 2.y.
    const std::vector<int> slots = {7, 14, kMuscleSlot + 3, kLeftFingerSlot + 5, kRightFingerSlot, kTDoFSlot + 7};
    // The first frame is all zeros and the sample is taken at 0.5, so each expected curve value is
    // half of the number in the last list: muscle 3 gives 0.25 and left finger 5 gives -0.2.
    ClipMuscleConstant* clip = MakeDenseClip(allocator, slots, {0, 0, 0, 0, 0, 0}, {1, 3, 0.5f, -0.4f, 0.8f, 0.1f});
    clip->m_KeepOriginalPositionY = false;
    ClipMotionInput input;
    input.previousTime = 0.0f;
    input.time = 0.5f;
    // Sampling does not read input.mirror, so the same samples serve the plain and the mirrored
    // runs below.
    const Sampled s = Sample(*clip, input);
    MotionOutput motion;
    ComputeClipMotion(*clip, input, s.previous.data(), s.current.data(), motion, true);
    human::HumanPose pose;
    // Must follow ComputeClipMotion for the same input, because the pose is computed with the
    // motion that call filled in. When the input changes, both calls are repeated in this order.
    ComputeClipHumanPose(*clip, input, s.current.data(), motion, pose);
    EXPECT_NEAR(pose.m_RootX.t.x, 0.5f, 1e-6f);
    // The goal curve is in root space. At 0.5 it is 3 * 0.5 = 1.5, and the root's 0.5 is added,
    // which gives 2.
    EXPECT_NEAR(pose.m_GoalArray[0].m_X.t.x, 0.5f + 1.5f, 1e-6f) << "goal placed on the root";
    EXPECT_NEAR(pose.m_DoFArray[3], 0.25f, 1e-6f);
    // A muscle without a curve stays at 0, which also shows that the value of muscle 3 did not
    // land one place too low.
    EXPECT_EQ(pose.m_DoFArray[2], 0.0f);
    EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[5], -0.2f, 1e-6f);
    EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[0], 0.4f, 1e-6f);
    // Translation offsets take three slots each, so offset 7 is entry 7 / 3 = 2, component 7 % 3 =
    // 1, which is y.
    EXPECT_NEAR(pose.m_TDoFArray[2].y, 0.05f, 1e-6f);
    // Mirrored: hands exchange their fingers, x is negated.
    input.mirror = true;
    ComputeClipMotion(*clip, input, s.previous.data(), s.current.data(), motion, true);
    ComputeClipHumanPose(*clip, input, s.current.data(), motion, pose);
    EXPECT_NEAR(pose.m_RootX.t.x, -0.5f, 1e-6f);
    // The finger moves to the same index of the other hand and keeps its value: only the hand
    // changes, not the sign.
    EXPECT_NEAR(pose.m_RightHandPose.m_DoFArray[5], -0.2f, 1e-6f);
    EXPECT_NEAR(pose.m_LeftHandPose.m_DoFArray[0], 0.4f, 1e-6f);
    // The goals are in their root's space (as the pose reads them): the left foot went from 0 to
    // 1.5 beside a root that moved 0.5, 2 in all, in half a second. The right foot (no curves)
    // went with the root, 0.5; a foot planted while the root moves has no speed.
    input.mirror = false;
    // Computed again because motion still holds the mirrored result.
    ComputeClipMotion(*clip, input, s.previous.data(), s.current.data(), motion, true);
    // The transform's x is negative although the foot moves by +2. The speed takes the length over
    // the time, 2 / 0.5 = 4.
    EXPECT_NEAR(motion.leftFootX.t.x, -2.0f, 1e-6f);
    EXPECT_NEAR(motion.leftFootSpeed, 4.0f, 1e-5f);
    EXPECT_NEAR(motion.rightFootSpeed, 1.0f, 1e-5f) << "no right foot curves: the foot goes with the root";
    {
        // Left foot planted at 1 while the root goes from 0 to 1: in root space 1 then 0.
        ClipMuscleConstant* planted = MakeDenseClip(allocator, {7, 14}, {0, 1}, {1, 0});
        planted->m_KeepOriginalPositionY = false;
        // input still runs from 0 to 0.5 unmirrored. At 0.5 the root is at 0.5 and the goal at 0.5
        // in root space, so the foot is at 1, the same place as at time 0.
        const Sampled p = Sample(*planted, input);
        MotionOutput still;
        ComputeClipMotion(*planted, input, p.previous.data(), p.current.data(), still, true);
        EXPECT_NEAR(still.leftFootSpeed, 0.0f, 1e-5f) << "a planted foot does not move";
        EXPECT_NEAR(still.rightFootSpeed, 1.0f, 1e-5f);
    }
    human::HumanPose start;
    // Reads the start values in the clip's deltas and not a sample: muscle 3 starts at 0, whereas
    // the sample at 0.5 gave 0.25.
    DeltaStartToHumanPose(*clip, start);
    EXPECT_EQ(start.m_DoFArray[3], 0.0f);
}
}  // namespace

namespace
{
// Follows the records through their life: creation values, filling and clearing a workspace, then
// destruction through the allocator that made them.
TEST(AvatarEvaluationRecords, CreationValuesFirstEvalAndWorkspace)
{
    memory::OrvaneAllocator allocator{MemLabel::Test};
    AvatarInput* input = CreateAvatarInput(allocator);
    EXPECT_EQ(input->targetIndex, -1);
    EXPECT_EQ(input->pivotFactor, 1.0f);
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_EQ(memory->m_AvatarX.q.w, 1.0f);
    // First evaluation: stays set while deltas are 0, cleared for good by any other.
    for (float dt : {0.0f, 0.0f})
        UpdateFirstEval(*memory, dt);
    EXPECT_TRUE(memory->m_FirstEval);
    for (float dt : {0.02f, 0.0f})
        UpdateFirstEval(*memory, dt);
    EXPECT_FALSE(memory->m_FirstEval);

    ValueArrayConstant* layout = CreateValueArrayConstant(kPositionType, 2, allocator);
    // A default constant has no skeleton and no human, so the workspace is created without poses
    // and the pointers for them are null.
    AvatarConstant none;
    AvatarWorkspace* workspace = CreateAvatarWorkspace(none, false, allocator);
    EXPECT_EQ(workspace->skeletonPose, nullptr);
    EXPECT_EQ(workspace->humanPoses[0], nullptr);
    // The values and the mask are sized by the layout, which is why both report two positions.
    FillAvatarWorkspace(*workspace, true, *layout, allocator);
    ASSERT_NE(workspace->motion, nullptr);
    EXPECT_EQ(workspace->values->m_PositionCount, 2u);
    EXPECT_EQ(workspace->mask->m_PositionCount, 2u);
    // Releases what the fill created and nulls the pointers, while the workspace itself remains
    // and is destroyed separately below.
    ClearAvatarWorkspace(*workspace, allocator);
    EXPECT_EQ(workspace->values, nullptr);
    EXPECT_EQ(workspace->motion, nullptr);
    DestroyAvatarWorkspace(workspace, allocator);
    // Null is accepted, so a caller need not test before destroying. The controller input and the
    // avatar constant are held to the same rule below.
    DestroyAvatarWorkspace(nullptr, allocator);
    DestroyValueArrayConstant(layout, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);

    // A controller without layers has no GotoState requests; with layers, one zeroed each.
    for (uint32_t layers : {0u, 3u})
    {
        ControllerInput* controller = CreateControllerInput(layers, allocator);
        EXPECT_EQ(controller->speed, 1.0f);
        EXPECT_EQ(controller->layerCount, layers);
        // The array must be null exactly when there are no layers, so code that walks it has to go
        // by layerCount.
        EXPECT_EQ(controller->gotoStates == nullptr, layers == 0);
        for (uint32_t i = 0; i < layers; ++i)
            EXPECT_EQ(controller->gotoStates[i].stateID, 0);
        DestroyControllerInput(controller, allocator);
    }
    DestroyControllerInput(nullptr, allocator);
}
}  // namespace

namespace
{
// Builds a skeleton that is one chain: node 0 gets parent -1, node 1 gets parent 0, and so on. The
// ids are stored in the order given and are what the index arrays are matched by.
skeleton::Skeleton* IdSkeleton(memory::Allocator& allocator, std::initializer_list<uint32_t> ids)
{
    skeleton::Skeleton* s = skeleton::AllocSkeleton(static_cast<uint32_t>(ids.size()), 0, allocator);
    int32_t i = 0;
    for (uint32_t id : ids)
    {
        s->m_Node[i].m_ParentId = i - 1;
        // The index advances here, after the parent was written, so both writes of one pass go to
        // the same node.
        s->m_ID[i++] = id;
    }
    return s;
}

TEST(AvatarEvaluationRecords, BuiltAvatarConstantsMapTheirSkeletons)
{
    // The source skeletons and the human live in blobs, while the avatar constants, workspaces and
    // outputs come from allocator and are destroyed one by one.
    memory::ChainedAllocator blobs{MemLabel::Test};
    memory::OrvaneAllocator allocator{MemLabel::Test};
    skeleton::Skeleton* avatar = IdSkeleton(blobs, {10, 11, 12});
    human::Human* human = new (blobs.Allocate(sizeof(human::Human), alignof(human::Human))) human::Human{};
    // The human skeleton has the ids in another order and leaves out 11, so a mapping that just
    // copied positions would fail.
    human->m_Skeleton.Set(IdSkeleton(blobs, {12, 10}));
    xform boneX;
    boneX.t.x = 2.0f;

    AvatarConstant* humanoid = CreateAvatarConstant(avatar, nullptr, nullptr, human, nullptr, -1, boneX, allocator);
    ASSERT_EQ(humanoid->m_HumanSkeletonIndexCount, 2u);
    // Human node 0 has id 12, which is node 2 of the avatar. Human node 1 has id 10, which is node
    // 0.
    EXPECT_EQ(humanoid->m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(humanoid->m_HumanSkeletonIndexArray[1], 0);
    ASSERT_EQ(humanoid->m_HumanSkeletonReverseIndexCount, 3u);
    // The reverse array has one entry per avatar node: node 0 (id 10) is human node 1, node 1 (id
    // 11) is not in the human and gets -1, and node 2 (id 12) is human node 0.
    EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[0], 1);
    EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[1], -1);
    EXPECT_EQ(humanoid->m_HumanSkeletonReverseIndexArray[2], 0);
    EXPECT_TRUE(humanoid->m_RootMotionSkeletonIndexArray.IsNull());
    // The bone transform is stored even though the root-motion bone index is -1.
    EXPECT_EQ(humanoid->m_RootMotionBoneX.t.x, 2.0f);
    EXPECT_TRUE(HasHuman(*humanoid));

    // Ids 11 and 12 of the root-motion skeleton are nodes 1 and 2 of the avatar, so the array
    // holds 1 and 2.
    AvatarConstant* generic = CreateAvatarConstant(avatar, nullptr, nullptr, nullptr, IdSkeleton(blobs, {11, 12}), 1, xform{}, allocator);
    ASSERT_EQ(generic->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[0], 1);
    EXPECT_EQ(generic->m_RootMotionSkeletonIndexArray[1], 2);
    EXPECT_TRUE(generic->m_HumanSkeletonIndexArray.IsNull());

    // No human and no root-motion bone: no index arrays at all; from nothing: all null.
    AvatarConstant* plain = CreateAvatarConstant(avatar, nullptr, nullptr, nullptr, nullptr, -1, xform{}, allocator);
    AvatarConstant* empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform{}, allocator);
    for (AvatarConstant* c : {plain, empty})
    {
        EXPECT_TRUE(c->m_HumanSkeletonIndexArray.IsNull());
        EXPECT_TRUE(c->m_HumanSkeletonReverseIndexArray.IsNull());
        EXPECT_TRUE(c->m_RootMotionSkeletonIndexArray.IsNull());
    }
    EXPECT_TRUE(empty->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(empty->m_RootMotionBoneIndex, -1);
    // Workspaces and outputs by kind: (humanOnly) skeleton pose, scratch, human poses; output poses.
    struct Case
    {
        AvatarConstant* avatar;
        bool humanOnly, pose, scratch, human, outputPoses;
    };
    // With humanOnly set, a humanoid loses just the scratch pose, while a generic avatar loses
    // both skeleton poses. An avatar without a skeleton gets none of them either way.
    const Case cases[] = {{humanoid, false, true, true, true, true}, {humanoid, true, true, false, true, true},
                          {generic, false, true, true, false, false}, {generic, true, false, false, false, false},
                          {empty, false, false, false, false, false}};
    for (const Case& c : cases)
    {
        AvatarWorkspace* workspace = CreateAvatarWorkspace(*c.avatar, c.humanOnly, allocator);
        EXPECT_EQ(workspace->skeletonPose != nullptr, c.pose);
        EXPECT_EQ(workspace->skeletonScratch != nullptr, c.scratch);
        EXPECT_EQ(workspace->humanPoses[0] != nullptr && workspace->humanPoses[1] != nullptr, c.human);
        if (c.pose)
        {
            // Workspace poses cover the avatar's three nodes, unlike the output poses checked
            // below, which cover the human's two.
            EXPECT_EQ(workspace->skeletonPose->m_Count, 3u);
        }
        DestroyAvatarWorkspace(workspace, allocator);
        AvatarOutput* output = CreateAvatarOutput(*c.avatar, allocator);
        EXPECT_EQ(output->skeletonPoses[2] != nullptr, c.outputPoses);
        if (c.outputPoses)
        {
            EXPECT_EQ(output->skeletonPoses[0]->m_Count, 2u) << "poses of the human's skeleton";
        }
        EXPECT_EQ(output->rootX.q.w, 1.0f);
        DestroyAvatarOutput(output, allocator);
    }
    // The constants are destroyed last, as the cases above keep pointers to them.
    for (AvatarConstant* c : {humanoid, generic, plain, empty})
        DestroyAvatarConstant(c, allocator);
    DestroyAvatarConstant(nullptr, allocator);
}
}  // namespace

namespace
{
TEST(AvatarEvaluationRecords, SkeletonPosesAndValuesCopyTheBoundParts)
{
    memory::ChainedAllocator blobs{MemLabel::Test};
    skeleton::Skeleton* s = IdSkeleton(blobs, {1, 2, 3});
    skeleton::SkeletonPose* defaults = skeleton::AllocXformPose(*s, blobs);
    // Each node gets its own default height, 10, 11 or 12, so a value in the result shows which
    // node's default it came from.
    for (int i = 0; i < 3; ++i)
        defaults->m_X[i].t.y = 10.0f + static_cast<float>(i);
    // Each entry gives a node's position, rotation and scale index, with -1 for unbound. Node 0
    // takes just a position, and node 1 a rotation and a scale.
    const SkeletonTQSMap indexes[3] = {{0, -1, -1}, {-1, 0, 0}, {}};
    float3 positions[1] = {{1.0f, 2.0f, 3.0f, 0.0f}};
    float4 rotations[1] = {{0.0f, 1.0f, 0.0f, 0.0f}};
    float3 scales[1] = {{2.0f, 2.0f, 2.0f, 0.0f}};
    TransformValues values{positions, rotations, scales};
    struct Case
    {
        const int32_t* filter;
        uint32_t first;
        bool node0, node1, node2;  // written
    };
    // A node is skipped when its filter entry is not -1, so the 4 keeps node 1 from being written.
    const int32_t filter[3] = {-1, 4, -1};
    const Case cases[] = {{nullptr, 0, true, true, true}, {filter, 0, true, false, true}, {nullptr, 1, false, true, true}};
    for (const Case& c : cases)
    {
        skeleton::SkeletonPose* pose = skeleton::AllocXformPose(*s, blobs);
        for (int i = 0; i < 3; ++i)
            pose->m_X[i].t.z = -1.0f;
        ValuesToSkeletonPose(*s, *defaults, values, indexes, *pose, c.filter, c.first);
        // A node that is not written keeps what the new pose held: zero translation and unit
        // scale.
        EXPECT_EQ(pose->m_X[0].t.x, c.node0 ? 1.0f : 0.0f);
        EXPECT_EQ(pose->m_X[1].t.y, c.node1 ? 11.0f : 0.0f) << "unbound position from the default pose";
        EXPECT_EQ(pose->m_X[1].q.y, c.node1 ? 1.0f : 0.0f);
        EXPECT_EQ(pose->m_X[1].s.x, c.node1 ? 2.0f : 1.0f);
        EXPECT_EQ(pose->m_X[2].t.y, c.node2 ? 12.0f : 0.0f);
    }
    skeleton::SkeletonPose* pose = skeleton::AllocXformPose(*s, blobs);
    pose->m_X[0].t.x = 7.0f;
    pose->m_X[1].q = float4{0.0f, 0.0f, 1.0f, 0.0f};
    pose->m_X[2].t.x = 9.0f;  // unbound: stays out of the values
    // The reverse direction writes through the pointers in values, so the local arrays change.
    // Bound parts are copied out: node 0's position, and node 1's rotation and scale.
    SkeletonPoseToValues(3, *pose, indexes, values);
    EXPECT_EQ(positions[0].x, 7.0f);
    EXPECT_EQ(rotations[0].z, 1.0f);
    // The scale was 2 before the call. The 1 is the unit scale of the new pose, which shows that
    // it was overwritten.
    EXPECT_EQ(scales[0].x, 1.0f);
}
}  // namespace
