/*
 * Works out where a humanoid's body is and which way it faces from the global positions of its
 * bones, and supplies the limb bones, frame offsets and default hints of the four goals.
 * HumanBodyTransform joins the two halves: it weighs the HumanBoneMassPoint of each bone present
 * and takes its rotation from HumanBodyRotation. Nothing is cached or changed, so a result is only
 * as current as the global pose passed in. Required bones are read without a presence test.
 */
#include "Runtime/AnimationEvaluation/HumanBody.h"

#include <cstring>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"

namespace orvane::human
{
using namespace bone;

namespace
{
// The row number is the goal number. Code here and in the IK pass relies on feet being 0 and 1 and
// hands 2 and 3, with tests such as goal >= 2.
constexpr GoalBones kGoalBones[kGoalCount] = {
    {kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
    {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
    {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
    {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand},
};

float HandOffsetComponent()
{
    // Copying the bits gives exactly this float, whatever way a decimal literal would be rounded.
    const uint32_t bits = 0x3F3504F7u;
    float c;
    std::memcpy(&c, &bits, 4);
    return c;
}

struct Points
{
    const Human& human;
    const skeleton::SkeletonPose& global;
    bool Has(int b) const { return human.m_HumanBoneIndex[b] != -1; }
    // Valid only for a bone that is present, since an absent one would index the pose with -1. Ask
    // Has first for optional bones.
    float4 P(int b) const
    {
        const float3& t = global.m_X[human.m_HumanBoneIndex[b]].t;
        return {t.x, t.y, t.z, t.w};
    }
};

float4 Sum(std::initializer_list<float4> points, float factor)
{
    float4 s{0, 0, 0, 0};
    for (const float4& p : points)
        s = QAdd(s, p);
    return QScale(s, factor);
}

float3 Xyz(const float4& v) { return {v.x, v.y, v.z, 0.0f}; }
}  // namespace

const GoalBones& GetGoalBones(int goal) { return kGoalBones[goal]; }

// Gives the point where a bone's mass is taken to act, for many bones the middle between its joint
// and the next. The numbers are HumanBone values: 1 and 2 are the upper legs, 7 the spine, 14 and
// 15 the upper arms. The caller must skip absent bones, as HumanBodyTransform does.
float4 HumanBoneMassPoint(const Human& human, const skeleton::SkeletonPose& global, int bone)
{
    const Points p{human, global};
    constexpr float kThird = 0.33333334f;
    // All three or none: if one is missing, the chest cases fall back on the upper arms, which are
    // required bones.
    const bool neckAndShoulders = p.Has(kNeck) && p.Has(kLeftShoulder) && p.Has(kRightShoulder);
    switch (bone)
    {
        case kHips: return Sum({p.P(1), p.P(2), p.P(7)}, kThird);
        case kLeftUpperLeg: return Sum({p.P(1), p.P(3)}, 0.5f);
        case kRightUpperLeg: return Sum({p.P(2), p.P(4)}, 0.5f);
        case kLeftLowerLeg: return Sum({p.P(3), p.P(5)}, 0.5f);
        case kRightLowerLeg: return Sum({p.P(4), p.P(6)}, 0.5f);
        case kSpine:
            if (p.Has(kChest))
                return Sum({p.P(7), p.P(8)}, 0.5f);
            // Without a chest the spine stands for more of the trunk. The weights 0.1, 0.45 and
            // 0.45 add up to 1: a spine at height 1.0 and upper arms at 1.4 give 1.36.
            return QAdd(QScale(p.P(7), 0.1f), Sum({p.P(14), p.P(15)}, 0.45f));
        case kChest:
            if (p.Has(kUpperChest))
                return Sum({p.P(8), p.P(9)}, 0.5f);
            if (neckAndShoulders)
                return Sum({p.P(8), p.P(10), p.P(12), p.P(13)}, 0.25f);
            return Sum({p.P(8), p.P(14), p.P(15)}, kThird);
        case kUpperChest:
            if (neckAndShoulders)
                return Sum({p.P(9), p.P(10), p.P(12), p.P(13)}, 0.25f);
            return Sum({p.P(9), p.P(14), p.P(15)}, kThird);
        case kNeck: return Sum({p.P(10), p.P(11)}, 0.5f);
        case kLeftShoulder: return Sum({p.P(12), p.P(14)}, 0.5f);
        case kRightShoulder: return Sum({p.P(13), p.P(15)}, 0.5f);
        case kLeftUpperArm: return Sum({p.P(14), p.P(16)}, 0.5f);
        case kRightUpperArm: return Sum({p.P(15), p.P(17)}, 0.5f);
        case kLeftLowerArm: return Sum({p.P(14), p.P(18)}, 0.5f);
        case kRightLowerArm: return Sum({p.P(17), p.P(19)}, 0.5f);
        default: return p.P(bone);
    }
}

// Uses joint positions only, so the bones' own rotations have no effect. Up runs from the middle
// of the upper legs to the middle of the upper arms; right adds the left-to-right vectors of both
// pairs, so a twisted trunk faces between hips and shoulders.
float4 HumanBodyRotation(const Human& human, const skeleton::SkeletonPose& global)
{
    const Points p{human, global};
    const float3 up = Normalize(Xyz(QSub(Sum({p.P(14), p.P(15)}, 0.5f), Sum({p.P(1), p.P(2)}, 0.5f))));
    const float3 right = Normalize(Add(Xyz(QSub(p.P(2), p.P(1))), Xyz(QSub(p.P(15), p.P(14)))));
    const float3 front = Cross(right, up);
    // The measured right may lean along up; this crossing removes that part.
    const float3 r2 = Cross(up, front);
    // Columns r2, up, front: mij is row i of column j.
    const float m00 = r2.x, m10 = r2.y, m20 = r2.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = front.x, m12 = front.y, m22 = front.z;
    float4 q;
    // Each branch is chosen so that its sum starting with 1.0f is at least 1, which keeps the
    // normalising below away from a zero length. Identity axes reach the m11 + m22 branch, give
    // {0, 0, 0, 4} and normalise to {0, 0, 0, 1}.
    if (m00 < 0.0f)
    {
        if (m11 - m22 >= 0.0f)
            q = {m01 + m10, 1.0f - m00 + m11 - m22, m12 + m21, m02 - m20};
        else
            q = {m02 + m20, m12 + m21, 1.0f - m00 - m11 + m22, m10 - m01};
    }
    else
    {
        if (m11 + m22 >= 0.0f)
            q = {m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22};
        else
            q = {1.0f + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12};
    }
    // Measures the rotation against the human's root: axes that match m_RootX.q give the identity.
    return Normalize(QMul(Normalize(q), QConj(human.m_RootX.q)));
}

math::xform HumanBodyTransform(const Human& human, const skeleton::SkeletonPose& global)
{
    float4 sum{0, 0, 0, 0};
    float mass = 0.0f;
    for (int b = 0; b < kHumanBoneCount; ++b)
    {
        if (human.m_HumanBoneIndex[b] == -1)
            continue;
        sum = QAdd(sum, QScale(HumanBoneMassPoint(human, global, b), human.m_HumanBoneMass[b]));
        mass += human.m_HumanBoneMass[b];
    }
    math::xform x;
    if (mass > 0.0f)
    {
        // Divides by the mass actually present. With the default masses and no upper chest that is
        // 70.5 / 82.5, about 0.855, and leaving it out would pull the centre towards the origin.
        const float4 c = QScale(sum, 1.0f / mass);
        x.t = {c.x, c.y, c.z, 0.0f};
    }
    x.q = HumanBodyRotation(human, global);
    x.s = {1, 1, 1, 1};
    return x;
}

float4 GoalFrameOffset(int goal)
{
    const float c = HandOffsetComponent();
    switch (goal)
    {
        case 0:
        case 1: return {0.5f, -0.5f, 0.5f, 0.5f};
        case 2: return {c, 0.0f, c, 0.0f};
        default: return {0.0f, c, 0.0f, c};
    }
}

// For a hand the hint is the elbow itself. For a foot it is the knee moved against the foot
// frame's y axis by a quarter of m_Scale.
float4 DefaultGoalHint(const Human& human, const skeleton::SkeletonPose& global, int goal)
{
    const Points p{human, global};
    const GoalBones& bones = kGoalBones[goal];
    const float4 knee = p.P(bones.middle);
    if (goal >= 2)
        return knee;
    const int node = human.m_HumanBoneIndex[bones.goal];
    float4 post{0, 0, 0, 1};
    const skeleton::Skeleton* s = human.m_Skeleton.Get();
    if (s != nullptr && s->m_Node[node].m_AxesId >= 0)
        post = s->m_AxesArray[s->m_Node[node].m_AxesId].m_PostQ;
    const float4 f = Normalize(QMul(global.m_X[node].q, post));
    // The y axis of the frame f, written out from the quaternion. An identity f gives {0, 1, 0},
    // so with scale 1 the hint lies 0.25 lower on y than the knee.
    const float4 y{2.0f * (f.x * f.y - f.z * f.w), 2.0f * (f.y * f.y + f.w * f.w - 0.5f), 2.0f * (f.y * f.z + f.x * f.w), 0.0f};
    return QSub(knee, QScale(y, 0.25f * human.m_Scale));
}
}  // namespace orvane::human
