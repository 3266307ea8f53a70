/*
 * Turns the trunk, neck, head and eyes towards the pose's look-at position. SolveLookAt reads four
 * weights: x eases back a target too far round, y turns the trunk, z the neck and head, w the
 * eyes. It works outwards from the spine because each turn carries the bones beyond it. Step
 * changes one node and leaves the global transforms below it old, which is why Refresh calls stand
 * between steps. The global pose must be current on entry.
 */
#include "Runtime/AnimationEvaluation/HumanLookAt.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BoneMath.h"

namespace orvane::human
{
using namespace bone;

// Finds a turn about the pivot p for a look line that starts at o and runs against the axis r. It
// takes the point on that line as far from o as the target s is, and turns its direction from p
// onto the target's.
float4 AimBoneAtTarget(const float3& p, const float3& o, const float4& q, const float3& r, const float3& s, const float4& w)
{
    const float d = Length(Sub(s, o));
    const float3 u = Sub(s, p);
    const float3 v = Sub(Sub(o, Rotate(q, Scale(r, d))), p);
    // A target at the pivot or the origin gives zero-length directions: no turn.
    const float4 a = NormalizeOrIdentity(FromTo(v, u));
    // Scaling only x, y and z shortens the turn, though not in proportion to the angle: half
    // weight on a 90 degree turn gives about 53 degrees. Zero weight gives no turn.
    return Normalize(float4{w.x * a.x, w.x * a.y, w.x * a.z, a.w});
}

namespace
{
struct LookAtContext
{
    const Human& human;
    const skeleton::Skeleton& skeleton;
    skeleton::SkeletonPose& local;
    skeleton::SkeletonPose& global;

    int32_t Node(int bone) const { return human.m_HumanBoneIndex[bone]; }
    float4 PostQ(int32_t node) const
    {
        const int32_t axes = skeleton.m_Node[node].m_AxesId;
        return axes < 0 ? float4{0, 0, 0, 1} : skeleton.m_AxesArray[axes].m_PostQ;
    }
    float4 Frame(int32_t node) const { return Normalize(QMul(global.m_X[node].q, PostQ(node))); }
    void Step(int32_t node, const float3& origin, const float4& rotation, const float3& axis, const float3& target, float w)
    {
        const float4 delta = AimBoneAtTarget(global.m_X[node].t, origin, rotation, axis, target, float4{w, w, w, w});
        global.m_X[node].q = Normalize(QMul(delta, global.m_X[node].q));
        skeleton::GlobalToLocalRotationChain(skeleton, global, local, node, node);
    }
    void Refresh(int32_t node, int32_t stop) { skeleton::LocalToGlobalChain(skeleton, local, global, node, stop); }
};
}  // namespace

void SolveLookAt(const Human& human, const HumanPose& pose, skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    if (human.m_Skeleton.IsNull())
        return;
    auto clamp01 = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
    const float4 W{clamp01(pose.m_LookAtWeight.x), clamp01(pose.m_LookAtWeight.y), clamp01(pose.m_LookAtWeight.z),
                   clamp01(pose.m_LookAtWeight.w)};
    LookAtContext c{human, *human.m_Skeleton, local, global};
    const int32_t spine = c.Node(kSpine), chest = c.Node(kChest), upperChest = c.Node(kUpperChest), neck = c.Node(kNeck),
                  head = c.Node(kHead), leftEye = c.Node(kLeftEye), rightEye = c.Node(kRightEye);
    float3 T{pose.m_LookAtPosition.x, pose.m_LookAtPosition.y, pose.m_LookAtPosition.z, 0.0f};
    const float3 up{0, 1, 0, 0};

    auto headOrigin = [&] {
        float3 o = global.m_X[head].t;
        if (leftEye != -1 && rightEye != -1 && !human.m_SkeletonPose.IsNull())
        {
            // The eyes' translations in the default pose serve as offsets in the head's frame, so
            // the gaze starts midway between them and follows the head. If either eye is absent,
            // it starts at the head joint.
            const float3 mid = Scale(Add(human.m_SkeletonPose->m_X[leftEye].t, human.m_SkeletonPose->m_X[rightEye].t), 0.5f);
            o = Add(o, Rotate(global.m_X[head].q, Mul(global.m_X[head].s, mid)));
        }
        return o;
    };

    if (W.x > 0.0f)
    {
        const float3 O = headOrigin();
        const float3 d = Sub(T, O);
        const float dist = Length(d);
        // Where the head looks now, along its frame's negative y, at the target's distance; f and
        // d then differ only in direction.
        const float3 f = Rotate(c.Frame(head), float3{0, -dist, 0, 0});
        float4 a = NormalizeOrIdentity(FromTo(f, d));
        // With w at zero or above, it is the cosine of half the turn and can be compared with cs.
        // It also means cs is above zero wherever it divides below.
        if (a.w < 0.0f)
            a = QNeg(a);
        // The angle at which easing starts: x = 0.5 gives 90 degrees and a cs of about 0.707.
        const float cs = FastCos((1.0f - W.x) * 180.0f * 0.017453292f * 0.5f);
        if (cs > a.w)
        {
            // r grows from 0 at that angle to 1 for a target straight behind, where the turn
            // becomes {0, 0, 0, 1}. The gaze thus drifts back to the front instead of flipping
            // from side to side.
            const float r = (cs - a.w) / cs;
            a = {a.x * (1.0f - r), a.y * (1.0f - r), a.z * (1.0f - r), cs + (1.0f - cs) * r};
        }
        T = Add(O, Rotate(a, f));
    }
    if (W.y > 0.0f)
    {
        // The trunk bones share the turn: with y = 1 and all three present, spine and chest each
        // use weight 0.5 on what is left, and the upper chest uses 1.
        c.Step(spine, global.m_X[head].t, c.Frame(head), up, T, chest != -1 ? W.y * 0.5f : W.y);
        if (chest != -1)
        {
            c.Refresh(head, spine);
            c.Step(chest, global.m_X[head].t, c.Frame(head), up, T, upperChest != -1 ? W.y * 0.5f : W.y);
        }
        if (upperChest != -1)
        {
            c.Refresh(head, chest != -1 ? chest : spine);
            c.Step(upperChest, global.m_X[head].t, c.Frame(head), up, T, W.y);
        }
    }
    if (W.z > 0.0f)
    {
        c.Refresh(head, spine);
        if (neck != -1)
            c.Step(neck, headOrigin(), c.Frame(head), up, T, W.z * 0.5f);
        // Each aim is worked out from the origin before its turn, and the turn moves that origin,
        // so repeats close in on the target. With z = 0.5 the neck uses 0.25 and each head pass
        // 0.25.
        for (int i = 0; i < 3; ++i)
        {
            c.Step(head, headOrigin(), c.Frame(head), up, T, W.z * W.z);
            c.Refresh(head, head);
        }
    }
    if (W.w > 0.0f)
    {
        for (int32_t eye : {leftEye, rightEye})
        {
            if (eye == -1)
                continue;
            c.Refresh(eye, spine);
            // The eye is both pivot and origin here, and it looks along its frame's positive x,
            // hence the negative axis.
            c.Step(eye, global.m_X[eye].t, c.Frame(eye), float3{-1, 0, 0, 0}, T, W.w);
        }
    }
}
}  // namespace orvane::human
