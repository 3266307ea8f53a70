/*
 * Combines, copies and filters poses channel by channel, a channel being the root, a goal
 * transform, a muscle or a translation offset with its bit in the mask. Two visitors walk a pose,
 * one over transforms and one over plain floats, and nearly all operations are a pair of lambdas
 * handed to them; mirroring, which moves channels between sides, indexes the arrays itself. A
 * weighted sum takes three steps in order: HumanPoseClearForSum, one HumanPoseAccumulate per
 * source, then HumanPoseFinishSum, which makes the rotations unit length again.
 */
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"

#include <algorithm>
#include <utility>

#include "Runtime/AnimationEvaluation/BoneMath.h"

namespace orvane::human
{
using namespace bone;
using math::xform;

namespace
{
constexpr int kRootBit = 0, kMuscleBit = 1, kGoalBit = 56, kLeftHandBit = 60, kRightHandBit = 61, kTDoFBit = 62;

const xform kIdentity{};

// The root and the four goals' transforms.
template <class Pose, class F>
void ForEachX(Pose& pose, F&& f)
{
    f(pose.m_RootX, kRootBit);
    for (int g = 0; g < kGoalCount; ++g)
        f(pose.m_GoalArray[g].m_X, kGoalBit + g);
}

// Every scalar channel: body muscles, finger muscles of both hands, translation offsets (four
// floats each), with its mask bit.
template <class F>
void ForEachValue(HumanPose& destination, const HumanPose* source, F&& f)
{
    // The source value is passed by value before f writes, so source and destination may be the
    // same pose.
    for (int i = 0; i < kMuscleCount; ++i)
        f(destination.m_DoFArray[i], source ? source->m_DoFArray[i] : 0.0f, kMuscleBit + i);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        // All twenty finger muscles of a hand share one bit, so a mask takes or drops a hand as a
        // whole.
        f(destination.m_LeftHandPose.m_DoFArray[i], source ? source->m_LeftHandPose.m_DoFArray[i] : 0.0f, kLeftHandBit);
        f(destination.m_RightHandPose.m_DoFArray[i], source ? source->m_RightHandPose.m_DoFArray[i] : 0.0f, kRightHandBit);
    }
    for (int i = 0; i < kTDoFCount; ++i)
    {
        // Walks the offset as four consecutive floats starting at x, so this depends on the layout
        // of float3, its padding float included.
        float* d = &destination.m_TDoFArray[i].x;
        const float* s = source ? &source->m_TDoFArray[i].x : nullptr;
        for (int c = 0; c < 4; ++c)
            f(d[c], s ? s[c] : 0.0f, kTDoFBit + i);
    }
}

const xform* GoalsAndRoot(const HumanPose& pose, int bit)
{
    // The bit has to be 0 or 56 to 59; 58, for instance, gives goal 2, and other bits would index
    // outside the array.
    return bit == kRootBit ? &pose.m_RootX : &pose.m_GoalArray[bit - kGoalBit].m_X;
}

float3 MirrorT(const float3& t) { return {-t.x, t.y, t.z, 0.0f}; }
// Reflection in the plane x = 0 keeps a rotation's x part and turns y and z round, the counterpart
// of negating x in a translation.
float4 MirrorQ(const float4& q) { return {q.x, -q.y, -q.z, q.w}; }
}  // namespace

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask m;
    m.word[0] = 0xFFFFFFFFu;
    m.word[1] = 0xFFFFFFFFu;
    // Bits 64 to 69, the last six translation offsets; the first two lie in word 1 as bits 62 and
    // 63.
    m.word[2] = 0x3Fu;
    return m;
}

void HumanPoseSetIdentity(HumanPose& pose)
{
    ForEachX(pose, [](xform& x, int) { x = kIdentity; });
    ForEachValue(pose, nullptr, [](float& d, float, int) { d = 0.0f; });
}

void HumanPoseClearForSum(HumanPose& pose)
{
    // Rotations start at zero, not at the identity, since an identity would count as an extra
    // source in the sum. Scales start at 1 because accumulation leaves them alone.
    ForEachX(pose, [](xform& x, int) { x = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}; });
    ForEachValue(pose, nullptr, [](float& d, float, int) { d = 0.0f; });
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, int flag)
{
    if ((flag & 1) == 0)
        ForEachX(destination, [&](xform& x, int bit) { x = *GoalsAndRoot(source, bit); });
    ForEachValue(destination, &source, [](float& d, float s, int) { d = s; });
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    if (mask == FullHumanPoseMask())
    {
        HumanPoseCopy(destination, source, 0);
        return;
    }
    // Channels outside the mask are reset here rather than kept, unlike in HumanPoseBlendMasked.
    ForEachValue(destination, &source, [&](float& d, float s, int bit) { d = mask.Test(bit) ? s : 0.0f; });
    ForEachX(destination, [&](xform& x, int bit) { x = mask.Test(bit) ? *GoalsAndRoot(source, bit) : kIdentity; });
}

void HumanPoseClearUnmasked(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachValue(pose, nullptr, [&](float& d, float, int bit) {
        if (!mask.Test(bit))
            d = 0.0f;
    });
    ForEachX(pose, [&](xform& x, int bit) {
        if (!mask.Test(bit))
            x = kIdentity;
    });
}

void HumanPoseCompose(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachX(destination, [&](xform& x, int bit) {
        // Both operands are copied before x is written, so the destination may be a or b.
        const xform p = *GoalsAndRoot(a, bit), l = *GoalsAndRoot(b, bit);
        x.t = Add(p.t, Rotate(p.q, Mul(p.s, l.t)));
        x.q = QMul(p.q, l.q);
        x.s = Mul(p.s, l.s);
    });
    // The copy of a on the next line would overwrite b's values if the destination is b. Flag 1
    // there protects the transforms just composed.
    const HumanPose bCopy = b;
    HumanPoseCopy(destination, a, 1);
    ForEachValue(destination, &bCopy, [](float& d, float s, int) { d += s; });
}

void HumanPoseRelative(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachX(destination, [&](xform& x, int bit) {
        const xform ax = *GoalsAndRoot(a, bit), bx = *GoalsAndRoot(b, bit);
        // Expresses a in b's frame, so composing b with the result gives a again as long as the
        // scales are 1; scale differences are dropped.
        const float4 c = QConj(bx.q);
        x.t = Rotate(c, Sub(ax.t, bx.t));
        x.q = QMul(c, ax.q);
        x.s = {1, 1, 1, 1};
    });
    const HumanPose bCopy = b;
    HumanPoseCopy(destination, a, 1);
    ForEachValue(destination, &bCopy, [](float& d, float s, int) { d -= s; });
}

void HumanPoseScale(HumanPose& destination, const HumanPose& source, float w)
{
    ForEachX(destination, [&](xform& x, int bit) {
        const xform s = *GoalsAndRoot(source, bit);
        x.t = Scale(s.t, w);
        // Scaling x, y and z against an unchanged w multiplies the tangent of the half angle by
        // the weight. At weight 0.5 a turn of 90 degrees becomes 2·atan(0.5), about 53 degrees,
        // not 45.
        x.q = Normalize(float4{w * s.q.x, w * s.q.y, w * s.q.z, s.q.w});
        x.s = {1, 1, 1, 1};
    });
    ForEachValue(destination, &source, [&](float& d, float s, int) { d = w * s; });
}

void HumanPoseMirror(HumanPose& pose)
{
    static constexpr float kSpine[3] = {1, -1, -1};
    static constexpr float kHead[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    // Each of the three trunk bones has three consecutive muscles; the first keeps its sign, the
    // other two, sideways swing and twist, change theirs.
    for (int i = 0; i < 9; ++i)
        pose.m_DoFArray[i] *= kSpine[i % 3];
    for (int i = 0; i < 12; ++i)
        pose.m_DoFArray[9 + i] *= kHead[i];
    // Arm muscles 37 to 45 trade places with 46 to 54, and below leg muscles 21 to 28 with 29 to
    // 36. No sign changes, as these muscles mean the same on both sides.
    for (int i = 0; i < 9; ++i)
        std::swap(pose.m_DoFArray[37 + i], pose.m_DoFArray[46 + i]);
    for (int i = 0; i < 8; ++i)
        std::swap(pose.m_DoFArray[21 + i], pose.m_DoFArray[29 + i]);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    for (int g = 0; g < kGoalCount; ++g)
    {
        xform& x = pose.m_GoalArray[g].m_X;
        x.t = MirrorT(x.t);
        x.q = MirrorQ(x.q);
        // Reflection leaves a goal's own axes facing the wrong way for the other limb, so a half
        // turn about local y (feet) or local z (hands) follows.
        x.q = Normalize(QMul(x.q, g < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0}));
    }
    pose.m_RootX.t = MirrorT(pose.m_RootX.t);
    pose.m_RootX.q = MirrorQ(pose.m_RootX.q);
    for (int i = 0; i < kHandDoFCount; ++i)
        std::swap(pose.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);
    for (float3& t : pose.m_TDoFArray)
        t = MirrorT(t);
    // Upper legs and shoulders come in pairs and also change sides; offsets 0 to 3 lie on the
    // midline and are just reflected.
    std::swap(pose.m_TDoFArray[4], pose.m_TDoFArray[5]);
    std::swap(pose.m_TDoFArray[6], pose.m_TDoFArray[7]);
}

void HumanPoseAccumulate(HumanPose& sum, const HumanPose& source, float w)
{
    ForEachX(sum, [&](xform& x, int bit) {
        const xform& s = *GoalsAndRoot(source, bit);
        x.t = Add(x.t, Scale(s.t, w));
        // q and −q are the same rotation; taking the sign nearer to the running sum keeps equal
        // rotations from cancelling.
        const float4 q = SignBit(QDot(x.q, s.q)) ? QNeg(s.q) : s.q;
        x.q = QAdd(x.q, QScale(q, w));
    });
    ForEachValue(sum, &source, [&](float& d, float s, int) { d += w * s; });
}

void HumanPoseFinishSum(HumanPose& sum, const float* totalWeight)
{
    // Weight missing from 1 is filled with the identity rotation: a total of 0.6 adds 0.4 to w,
    // and a total of 0 yields the identity. Translations and values need no filling, as their rest
    // share is zero, and they are not divided when the total exceeds 1.
    const float a = std::min(std::max(1.0f - *totalWeight, 0.0f), 1.0f);
    ForEachX(sum, [&](xform& x, int) { x.q = Normalize(QAdd(x.q, float4{0, 0, 0, a})); });
}

void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    // Written as a negation so that a weight that is not a number also leaves the destination
    // alone.
    if (!(w > 0.0f))
        return;
    const bool full = w >= 1.0f;
    ForEachValue(destination, &source, [&](float& d, float s, int bit) {
        // With weight 0.25, a value of 2 blended toward 6 becomes 0.75 · 2 + 0.25 · 6 = 3. From
        // weight 1 on the source is copied exactly, so nothing overshoots.
        if (mask.Test(bit))
            d = full ? s : (1.0f - w) * d + w * s;
    });
    ForEachX(destination, [&](xform& x, int bit) {
        if (!mask.Test(bit))
            return;
        const xform& s = *GoalsAndRoot(source, bit);
        if (full)
        {
            x = s;
            return;
        }
        x.t = Add(x.t, Scale(Sub(s.t, x.t), w));
        const float4 q = SignBit(QDot(x.q, s.q)) ? QNeg(s.q) : s.q;
        x.q = Normalize(QAdd(x.q, QScale(QSub(q, x.q), w)));
        x.s = Add(x.s, Scale(Sub(s.s, x.s), w));
    });
}

void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    ForEachValue(destination, &source, [&](float& d, float s, int bit) {
        if (mask.Test(bit))
            d += w * s;
    });
    ForEachX(destination, [&](xform& x, int bit) {
        if (!mask.Test(bit))
            return;
        const xform& s = *GoalsAndRoot(source, bit);
        // The offset is turned by the rotation held before this layer, and the layer's rotation is
        // then applied on the right, in local space. The scale stays as it is, and weights above 1
        // are not clamped.
        const float4 q0 = x.q;
        x.t = Add(x.t, Rotate(q0, Mul(Scale(s.t, w), x.s)));
        x.q = QMul(q0, Normalize(float4{w * s.q.x, w * s.q.y, w * s.q.z, s.q.w}));
    });
}
}  // namespace orvane::human
