/*
 * Blends root motion and foot goals across several inputs, and manages the evaluation record that
 * holds them beside animated values and human poses. A weighted sum runs in a fixed order:
 * ClearMotionOutput, one AddMotionOutputWeighted per input, then NormalizeMotionOutput with the
 * summed weight; LerpMotionOutput instead moves one output toward another. Copy, add, normalize
 * and lerp choose their fields through one shared selection, so the steps of a sum need the same
 * flags and mask. The delta functions turn velocities and deltaTime into one frame's movement.
 * Evaluation outputs live in the caller's allocator, and a null motion or pose member marks a part
 * that was not requested.
 */
#include "Runtime/AnimationEvaluation/MotionOutput.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AnimationEvaluation/ClipSampling.h"

namespace orvane::animation
{
namespace
{
using math::float3;
using math::float4;
using math::xform;

// Which groups of fields an operation touches, worked out once per call so that copy, add,
// normalize and lerp agree on the selection.
struct Parts
{
    bool body, target, leftFoot, rightFoot, horizontal;
};

Parts MotionParts(bool withRoot, bool useMask, const human::HumanPoseMask& mask)
{
    // The mask is read only when useMask is set. With withRoot true and the mask's root entry
    // clear, body is selected but target is not.
    const bool root = useMask && mask.Test(0);
    return Parts{withRoot || root, root, useMask && human::HumanPoseMaskLeftFootGoal(mask),
                 useMask && human::HumanPoseMaskRightFootGoal(mask), useMask};
}

// Computes a + w * b on three lanes and writes 0 to the fourth, so nothing builds up there over a
// sum.
float3 MotionAdd(const float3& a, const float3& b, float w)
{
    return float3{a.x + w * b.x, a.y + w * b.y, a.z + w * b.z, 0.0f};
}

float MotionDot(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float4 MotionNormalize(const float4& q)
{
    const float length = std::sqrt(MotionDot(q, q));
    // The negated test also catches a NaN length, so a zero or NaN quaternion becomes the identity
    // instead of being divided.
    if (!(length > 0.0f))
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    return float4{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Rotation sums stay in self's hemisphere.
float4 MotionHemisphere(const float4& self, const float4& other)
{
    // q and -q are the same rotation, but summing them with opposite signs would cancel them out.
    // A dot of exactly 0, as with the zero rotation left by ClearMotionOutput, keeps other's sign,
    // so the first input added sets the hemisphere.
    return MotionDot(self, other) < 0.0f ? float4{-other.x, -other.y, -other.z, -other.w} : other;
}

// Accumulates without normalizing, as NormalizeMotionOutput does that once at the end. Scale is
// left untouched, so a sum keeps the 1 it was cleared to.
void MotionAddX(xform& self, const xform& other, float w)
{
    self.t = MotionAdd(self.t, other.t, w);
    const float4 q = MotionHemisphere(self.q, other.q);
    self.q = float4{self.q.x + w * q.x, self.q.y + w * q.y, self.q.z + w * q.z, self.q.w + w * q.w};
}

// Interpolates the rotation linearly on the nearer side and renormalizes, which gives a unit
// result but not a constant turning speed as t advances.
void MotionLerpX(xform& self, const xform& other, float t)
{
    self.t = MotionAdd(self.t, float3{other.t.x - self.t.x, other.t.y - self.t.y, other.t.z - self.t.z, 0.0f}, t);
    self.s = MotionAdd(self.s, float3{other.s.x - self.s.x, other.s.y - self.s.y, other.s.z - self.s.z, 0.0f}, t);
    const float4 q = MotionHemisphere(self.q, other.q);
    self.q = MotionNormalize(float4{self.q.x + t * (q.x - self.q.x), self.q.y + t * (q.y - self.q.y), self.q.z + t * (q.z - self.q.z),
                              self.q.w + t * (q.w - self.q.w)});
}

// Lets callers loop over the four body transforms. The index is not checked and must be 0 to 3.
xform* MotionBodyBlock(MotionOutput& m, int i)
{
    xform* blocks[4] = {&m.rootX, &m.motionX, &m.motionStartX, &m.motionStopX};
    return blocks[i];
}

// The cast selects the overload above instead of calling this one again; the result is const, so
// callers still cannot write through it.
const xform* MotionBodyBlock(const MotionOutput& m, int i)
{
    return MotionBodyBlock(const_cast<MotionOutput&>(m), i);
}

float MotionLerp(float a, float b, float t)
{
    return a + t * (b - a);
}
}  // namespace

void ResetMotionOutput(MotionOutput& motion)
{
    motion = MotionOutput{};
}

// The foot speeds survive along with deltaTime. Because adding an input takes the larger speed,
// the kept values act as a lower bound for the next sum.
void ClearMotionOutput(MotionOutput& motion)
{
    const float deltaTime = motion.deltaTime;
    const float feet[4] = {motion.leftFootSpeed, motion.leftFootAngularSpeed, motion.rightFootSpeed, motion.rightFootAngularSpeed};
    motion = MotionOutput{};
    motion.deltaTime = deltaTime;
    motion.leftFootSpeed = feet[0];
    motion.leftFootAngularSpeed = feet[1];
    motion.rightFootSpeed = feet[2];
    motion.rightFootAngularSpeed = feet[3];
    // A default transform holds the identity rotation, whose w of 1 would count as an extra input
    // of weight 1. Zeroing it leaves only what the inputs contribute.
    for (xform* x : {&motion.rootX, &motion.motionX, &motion.motionStartX, &motion.motionStopX, &motion.leftFootX, &motion.rightFootX,
                     &motion.targetX})
        x->q = float4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Fields outside the selected parts keep self's values. deltaTime belongs to no part, so it is not
// copied.
void CopyMotionOutput(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask, const human::HumanPoseMask& mask)
{
    const Parts parts = MotionParts(withRoot, useMask, mask);
    if (parts.body)
    {
        self.velocity = other.velocity;
        self.angularVelocity = other.angularVelocity;
        self.gravityWeight = other.gravityWeight;
        for (int i = 0; i < 4; ++i)
            *MotionBodyBlock(self, i) = *MotionBodyBlock(other, i);
    }
    if (parts.target)
        self.targetX = other.targetX;
    if (parts.leftFoot)
    {
        self.leftFootX = other.leftFootX;
        self.leftFootSpeed = other.leftFootSpeed;
        self.leftFootAngularSpeed = other.leftFootAngularSpeed;
    }
    if (parts.rightFoot)
    {
        self.rightFootX = other.rightFootX;
        self.rightFootSpeed = other.rightFootSpeed;
        self.rightFootAngularSpeed = other.rightFootAngularSpeed;
    }
    if (parts.horizontal)
        self.horizontalMotionWeight = other.horizontalMotionWeight;
}

void AddMotionOutputWeighted(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask,
                             const human::HumanPoseMask& mask, float w)
{
    const Parts parts = MotionParts(withRoot, useMask, mask);
    if (parts.body)
    {
        self.velocity = MotionAdd(self.velocity, other.velocity, w);
        self.angularVelocity = MotionAdd(self.angularVelocity, other.angularVelocity, w);
        self.gravityWeight += w * other.gravityWeight;
        for (int i = 0; i < 4; ++i)
            MotionAddX(*MotionBodyBlock(self, i), *MotionBodyBlock(other, i), w);
    }
    if (parts.target)
        MotionAddX(self.targetX, other.targetX, w);
    if (parts.leftFoot)
    {
        MotionAddX(self.leftFootX, other.leftFootX, w);
        // Speeds are not scaled by w: with 2 in self and 5 in other, a weight of 0.1 still gives
        // 5.
        self.leftFootSpeed = std::max(self.leftFootSpeed, other.leftFootSpeed);
        self.leftFootAngularSpeed = std::max(self.leftFootAngularSpeed, other.leftFootAngularSpeed);
    }
    if (parts.rightFoot)
    {
        MotionAddX(self.rightFootX, other.rightFootX, w);
        self.rightFootSpeed = std::max(self.rightFootSpeed, other.rightFootSpeed);
        self.rightFootAngularSpeed = std::max(self.rightFootAngularSpeed, other.rightFootAngularSpeed);
    }
    if (parts.horizontal)
        self.horizontalMotionWeight += w * other.horizontalMotionWeight;
}

void NormalizeMotionOutput(MotionOutput& self, bool withRoot, bool useMask, const human::HumanPoseMask& mask, float total)
{
    const Parts parts = MotionParts(withRoot, useMask, mask);
    // Turns the weighted sum back into an average: values 1 and 0 with weights 0.5 and 0.25 sum to
    // 0.5, and dividing by 0.75 gives about 0.67. A total of 0 skips the division. Velocities and
    // translations are not divided and stay plain sums.
    if (parts.body && total > 0.0f)
        self.gravityWeight /= total;
    const float missing = std::clamp(1.0f - total, 0.0f, 1.0f);
    // Raising w by the missing weight is the same as adding the identity rotation with that
    // weight. A total of 0.25 leaves 0.75 missing, which pulls the result toward no rotation; a
    // total of 1 or more adds nothing, and the sum is only normalized.
    auto fill = [missing](xform& x) { x.q = MotionNormalize(float4{x.q.x, x.q.y, x.q.z, x.q.w + missing}); };
    if (parts.body)
        for (int i = 0; i < 4; ++i)
            fill(*MotionBodyBlock(self, i));
    if (parts.target)
        fill(self.targetX);
    if (parts.leftFoot)
        fill(self.leftFootX);
    if (parts.rightFoot)
        fill(self.rightFootX);
    if (parts.horizontal && total > 0.0f)
        self.horizontalMotionWeight /= total;
}

void LerpMotionOutput(MotionOutput& self, const MotionOutput& other, bool withRoot, bool useMask, const human::HumanPoseMask& mask,
                      float t)
{
    // Copying at the end point makes the selected parts exactly other's, foot speeds included; the
    // path below would keep the larger of the two speeds.
    if (t >= 1.0f)
    {
        CopyMotionOutput(self, other, withRoot, useMask, mask);
        return;
    }
    const Parts parts = MotionParts(withRoot, useMask, mask);
    if (parts.body)
    {
        // The difference is scaled by t and added to self: with x at 2 and 6 and t = 0.25, the
        // result is 2 + 0.25 * 4 = 3.
        self.velocity = MotionAdd(self.velocity, float3{other.velocity.x - self.velocity.x, other.velocity.y - self.velocity.y,
                                                  other.velocity.z - self.velocity.z, 0.0f}, t);
        self.angularVelocity =
            MotionAdd(self.angularVelocity, float3{other.angularVelocity.x - self.angularVelocity.x, other.angularVelocity.y - self.angularVelocity.y,
                                             other.angularVelocity.z - self.angularVelocity.z, 0.0f}, t);
        self.gravityWeight = MotionLerp(self.gravityWeight, other.gravityWeight, t);
        for (int i = 0; i < 4; ++i)
            MotionLerpX(*MotionBodyBlock(self, i), *MotionBodyBlock(other, i), t);
    }
    if (parts.target)
        MotionLerpX(self.targetX, other.targetX, t);
    if (parts.leftFoot)
    {
        MotionLerpX(self.leftFootX, other.leftFootX, t);
        self.leftFootSpeed = std::max(self.leftFootSpeed, other.leftFootSpeed);
        self.leftFootAngularSpeed = std::max(self.leftFootAngularSpeed, other.leftFootAngularSpeed);
    }
    if (parts.rightFoot)
    {
        MotionLerpX(self.rightFootX, other.rightFootX, t);
        self.rightFootSpeed = std::max(self.rightFootSpeed, other.rightFootSpeed);
        self.rightFootAngularSpeed = std::max(self.rightFootAngularSpeed, other.rightFootAngularSpeed);
    }
    if (parts.horizontal)
        self.horizontalMotionWeight = MotionLerp(self.horizontalMotionWeight, other.horizontalMotionWeight, t);
}

math::float3 GetMotionDeltaPosition(const MotionOutput& motion)
{
    const float dt = motion.deltaTime;
    return float3{motion.velocity.x * dt, motion.velocity.y * dt, motion.velocity.z * dt, 0.0f};
}

// Treats angular velocity times deltaTime as a rotation vector: its direction is the axis and its
// length the angle in radians.
math::float4 GetMotionDeltaRotation(const MotionOutput& motion)
{
    const float dt = motion.deltaTime;
    const float3 v{motion.angularVelocity.x * dt, motion.angularVelocity.y * dt, motion.angularVelocity.z * dt, 0.0f};
    const float a = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Without rotation there is no axis, and the division by a below would be 0 / 0.
    if (a == 0.0f)
        return float4{0.0f, 0.0f, 0.0f, 1.0f};
    // The quaternion needs the half angle, and the last factor, 1 / (2π), converts radians to
    // turns. An angle of π gives 0.25 turns, so a sine of 1 and a cosine of 0. Dividing the sine
    // by a also brings v to unit length.
    const float turns = a * 0.5f * 0.15915494f;
    const float s = SinTurns(turns) / a;
    return float4{v.x * s, v.y * s, v.z * s, CosTurns(turns)};
}

math::xform GetMotionDeltaX(const MotionOutput& motion)
{
    xform x;
    x.t = GetMotionDeltaPosition(motion);
    x.q = GetMotionDeltaRotation(motion);
    return x;
}
}  // namespace orvane::animation

namespace orvane::animation
{
namespace
{
human::HumanPose* NewHumanPose(memory::Allocator& allocator)
{
    human::HumanPose* pose = new (allocator.Allocate(sizeof(human::HumanPose), alignof(human::HumanPose))) human::HumanPose();
    human::HumanPoseSetIdentity(*pose);
    return pose;
}
}  // namespace

// Motion and pose members that are not created keep their null default, which the copy, reset and
// destroy functions test for.
EvaluationOutput* CreateEvaluationOutput(const ValueArrayConstant& valueConstant, uint32_t withRootMotion, bool human,
                                         uint32_t excludeBasePose, memory::Allocator& allocator)
{
    EvaluationOutput* output = new (allocator.Allocate(sizeof(EvaluationOutput), alignof(EvaluationOutput))) EvaluationOutput();
    output->values = CreateValueArray(valueConstant, allocator);
    output->mask = CreateValueArrayMask(valueConstant, allocator);
    // Only bit 0 counts, so a withRootMotion of 2 without a human gives no motion output.
    if ((withRootMotion & 1u) != 0 || human)
        output->motion = new (allocator.Allocate(sizeof(MotionOutput), 16)) MotionOutput();
    if (human)
    {
        output->pose = NewHumanPose(allocator);
        if ((excludeBasePose & 1u) == 0)
            output->basePose = NewHumanPose(allocator);
    }
    return output;
}

void DestroyEvaluationOutput(EvaluationOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The parts go first because their pointers are stored in output itself. The allocator has to
    // be the one the output was created with.
    DestroyValueArray(output->values, allocator);
    DestroyValueArrayMask(output->mask, allocator);
    for (void* part : {static_cast<void*>(output->motion), static_cast<void*>(output->pose), static_cast<void*>(output->basePose)})
        if (part != nullptr)
            allocator.Deallocate(part);
    allocator.Deallocate(output);
}

void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool withRoot, bool human,
                          const human::HumanPoseMask& mask)
{
    ValueArrayCopy(*source.values, *destination.values);
    // Mind the argument order: the values call takes the source first, the mask call the
    // destination first.
    ValueArrayMaskCopy(*destination.mask, *source.mask);
    // human is passed as useMask, so without a human the mask is ignored and only withRoot can
    // select anything.
    if (source.motion != nullptr && destination.motion != nullptr)
        CopyMotionOutput(*destination.motion, *source.motion, withRoot, human, mask);
    if (human && source.pose != nullptr && destination.pose != nullptr)
    {
        human::HumanPoseCopyMasked(*destination.pose, *source.pose, mask);
        if (source.basePose != nullptr && destination.basePose != nullptr)
            human::HumanPoseCopyMasked(*destination.basePose, *source.basePose, mask);
    }
}

void ResetEvaluationOutput(EvaluationOutput& output, bool human)
{
    // An output from CreateEvaluationOutput has poses only if it also has a motion output, so
    // returning here skips no pose. The animated values and their mask are not reset in either
    // case.
    if (output.motion == nullptr)
        return;
    ResetMotionOutput(*output.motion);
    if (human)
        for (human::HumanPose* pose : {output.pose, output.basePose})
            if (pose != nullptr)
                human::HumanPoseSetIdentity(*pose);
    output.hasRootMotion = false;
    output.hasCurves = false;
}
}  // namespace orvane::animation
