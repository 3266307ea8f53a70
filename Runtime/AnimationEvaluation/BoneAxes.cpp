// The axes conversions and the limb chain kernels of Skeleton.h.
#include <algorithm>
#include <cmath>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"

namespace orvane::skeleton
{
using namespace bone;

namespace
{
// Divides the vector part by w, giving the axis times the tangent of the half angle: a 90° turn
// about x, (0.707, 0, 0, 0.707), gives x = 1. q and -q agree unless w is so near zero that 1e-6
// replaces it to keep the division finite.
float4 TanHalf(const float4& q)
{
    const float d = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return {q.x / d, q.y / d, q.z / d, 0.0f};
}

// Scales each side by its own limit, so mn maps to -1 and mx to 1: with mn = -0.5, a = -0.25 gives
// -0.5. A zero limit locks that side at 0, a limit of the wrong sign passes a through, and nothing
// is clamped.
float LimitMap(float a, float mn, float mx)
{
    if (a < 0.0f)
        return mn < 0.0f ? a / -mn : (mn > 0.0f ? a : 0.0f);
    return mx > 0.0f ? a / mx : (mx < 0.0f ? a : 0.0f);
}

// Undoes LimitMap side by side, except that a zero limit gives 0 both ways, so a locked side
// cannot be recovered.
float LimitUnmap(float v, float mn, float mx)
{
    if (v < 0.0f)
        return mn < 0.0f ? -mn * v : (mn > 0.0f ? v : 0.0f);
    return mx > 0.0f ? v * mx : (mx < 0.0f ? v : 0.0f);
}

float3 SignFlip(const float3& v, const float3& sgn)
{
    return {SignBit(sgn.x) ? -v.x : v.x, SignBit(sgn.y) ? -v.y : v.y, SignBit(sgn.z) ? -v.z : v.z, 0.0f};
}

float Wrap(float a)
{
    // Working on |a| and restoring the sign afterwards keeps the result odd: 3.5 becomes 3.5 - 2π,
    // about -2.78, and -3.5 becomes 2.78.
    const float m = std::fabs(a) + kPi;
    const float w = m - std::trunc(m / kTwoPi) * kTwoPi - kPi;
    return a < 0.0f ? -w : (a > 0.0f ? w : 0.0f * w);
}

const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    const int32_t id = skeleton.m_Node[node].m_AxesId;
    return id < 0 ? nullptr : &skeleton.m_AxesArray[id];
}

float3 BoneAxis(const float4& r)
{
    // First column of the rotation matrix, which is where r turns the x axis; it holds for unit
    // quaternions, so callers normalize first.
    return {2.0f * (r.x * r.x + r.w * r.w) - 1.0f, 2.0f * (r.x * r.y + r.z * r.w), 2.0f * (r.x * r.z - r.y * r.w), 0.0f};
}

// The global rotation of a node set to q, then the node's local form recomputed.
void SetGlobalRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, const float4& q)
{
    // The global rotation must be written first, because the local form is computed from it.
    global.m_X[node].q = q;
    GlobalToLocalChain(skeleton, global, local, node, node);
}
}  // namespace

float3 RotationToAxes(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4& q = pose.m_X[node].q;
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float4 t = TanHalf(q);
        return {t.x, t.y, t.z, 0.0f};
    }
    // Takes the node's pre and post rotations off, so the angles are measured in the frame of its
    // axes; AxesToRotation puts them back in its last line.
    const float4 r = Normalize(QMul(QMul(QConj(axes->m_PreQ), q), axes->m_PostQ));
    const float x = r.x, y = r.y, z = r.z, w = r.w;
    float3 angles;
    if (axes->m_Type == 3)
    {
        // s is minus the sine of the y angle. Near ±1 the x and z turns share one axis, so the
        // other branch gives the whole turn to x and sets z to 0.
        float s = 2.0f * (x * z - w * y);
        if (s * s < 0.9999959468841553f)
        {
            angles.x = FastAtan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z);
            angles.y = -FastAsin(s);
            angles.z = FastAtan2(2.0f * (x * y + w * z), w * w + x * x - y * y - z * z);
        }
        else
        {
            s = std::clamp(s, -1.0f, 1.0f);
            const float yz = y * y + z * z;
            angles.x = FastAtan2(8.0f * w * x * yz, 4.0f * (w * w - x * x) * yz);
            angles.y = -FastAsin(s);
            angles.z = 0.0f;
        }
    }
    else
    {
        const float4 t = TanHalf(r);
        float3 v{t.x, t.y, t.z, 0.0f};
        if (axes->m_Type == 1)
        {
            // Splits the rotation into a roll about x and a swing in y and z, with the roll on the
            // right. For t = (1, 2, 0), d is 2 and v is (1, 1, 1); AxesToRotation returns y = 1 +
            // 1 = 2 and z = 1 - 1 = 0. Type 2 has the roll on the left, hence the opposite signs.
            const float d = 1.0f + t.x * t.x;
            v = {t.x, (t.y - t.x * t.z) / d, (t.z + t.x * t.y) / d, 0.0f};
        }
        else if (axes->m_Type == 2)
        {
            const float d = 1.0f + t.x * t.x;
            v = {t.x, (t.y + t.x * t.z) / d, (t.z - t.x * t.y) / d, 0.0f};
        }
        v = SignFlip(v, axes->m_Sgn);
        angles = {2.0f * std::atan(v.x), 2.0f * std::atan(v.y), 2.0f * std::atan(v.z), 0.0f};
    }
    const Limit& l = axes->m_Limit;
    return {LimitMap(angles.x, l.m_Min.x, l.m_Max.x), LimitMap(angles.y, l.m_Min.y, l.m_Max.y),
            LimitMap(angles.z, l.m_Min.z, l.m_Max.z), 0.0f};
}

void AxesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float3& v, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        pose.m_X[node].q = Normalize(float4{v.x, v.y, v.z, 1.0f});
        return;
    }
    float4 qa;
    if (axes->m_Type == 3)
    {
        const float cx = FastCos(v.x * 0.5f), cy = FastCos(v.y * 0.5f), cz = FastCos(v.z * 0.5f);
        const float sx = FastSin(v.x * 0.5f), sy = FastSin(v.y * 0.5f), sz = FastSin(v.z * 0.5f);
        // Half-angle product z·y·x: the x turn acts first, then y, then z.
        qa = {cy * cz * sx - sy * cx * sz, cy * sx * sz + sy * cx * cz, cx * cy * sz - sy * cz * sx, cx * cy * cz + sy * sx * sz};
    }
    else
    {
        const Limit& l = axes->m_Limit;
        const float in[3] = {v.x, v.y, v.z};
        const float mn[3] = {l.m_Min.x, l.m_Min.y, l.m_Min.z};
        const float mx[3] = {l.m_Max.x, l.m_Max.y, l.m_Max.z};
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            // The clamp stops just short of π/2, where the cosine in the next division would reach
            // zero.
            const float h = std::clamp(Wrap(LimitUnmap(in[i], mn[i], mx[i])) * 0.5f, -1.5707954f, 1.5707954f);
            t[i] = FastSin(h) / FastCos(h);
        }
        // The flip is its own inverse, but it must follow the unmapping because the limits apply
        // to the flipped angles.
        const float3 f = SignFlip(float3{t[0], t[1], t[2], 0.0f}, axes->m_Sgn);
        if (axes->m_Type == 1)
            qa = Normalize(float4{f.x, f.y + f.x * f.z, f.z - f.x * f.y, 1.0f});
        else if (axes->m_Type == 2)
            qa = Normalize(float4{f.x, f.y - f.x * f.z, f.z + f.x * f.y, 1.0f});
        else
            qa = Normalize(float4{f.x, f.y, f.z, 1.0f});
    }
    pose.m_X[node].q = Normalize(QMul(QMul(axes->m_PreQ, qa), QConj(axes->m_PostQ)));
}

// Turns rotation by the shortest arc that brings its bone axis onto that of reference, so roll
// about the bone is not copied. A node without axes is left unchanged, and exactly opposite axes
// give no turn.
void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 ra = Normalize(QMul(reference, axes->m_PostQ));
    const float4 rb = Normalize(QMul(rotation, axes->m_PostQ));
    rotation = Normalize(QMul(NormalizeOrIdentity(FromTo(BoneAxis(rb), BoneAxis(ra))), rotation));
}

void StretchBoneChain(const Skeleton&, int32_t a, int32_t b, int32_t c, const float3& goal, float k, SkeletonPose& local,
                      const SkeletonPose& global)
{
    // The lengths come from the global pose, but only local translations are changed, so global
    // positions must be recomputed before they show the stretch.
    const float3& ta = global.m_X[a].t;
    const float l1 = Length(Sub(global.m_X[b].t, ta));
    const float l2 = Length(Sub(global.m_X[c].t, global.m_X[b].t));
    const float d = Length(Sub(goal, ta));
    if (!(l1 + l2 > 0.0f) || !(k > 0.0f))
        return;
    const float ratio = d / (l1 + l2);
    if (ratio > 1.0f - k)
    {
        // s rises from 0 at ratio 1 - k to 1 at 1 + k, so stretching starts smoothly before full
        // reach and ends at a factor of 1 + k. With k = 0.1 and ratio 1, s is 0.5 and f is 1.025.
        const float s = std::clamp((ratio - (1.0f - k)) / (2.0f * k), 0.0f, 1.0f);
        const float f = 1.0f + k * s * s;
        local.m_X[b].t = Scale(local.m_X[b].t, f);
        local.m_X[c].t = Scale(local.m_X[c].t, f);
    }
}

void SolveTwoBoneChain(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float3& goal, SkeletonPose& local,
                       SkeletonPose& global, float weight)
{
    const float w = std::clamp(weight, 0.0f, 1.0f);
    // The starting local rotations are kept because both joints are overwritten below and then
    // blended against them by weight.
    const float4 qa0 = local.m_X[a].q;
    const float4 qb0 = local.m_X[b].q;

    float3 v = RotationToAxes(skeleton, local, b);
    v = {v.x, 0.0f, 0.9f * v.z, 0.0f};
    AxesToRotation(skeleton, local, v, b);
    LocalToGlobalChain(skeleton, local, global, c, b);

    const float3 A = global.m_X[a].t, B = global.m_X[b].t, C = global.m_X[c].t;
    const float3 ab = Sub(B, A), bc = Sub(C, B);
    const float l1 = Length(ab), l2 = Length(bc), lc = Length(Sub(C, A)), lt = Length(Sub(goal, A));
    if (l1 * l2 > 0.0f)
    {
        // Law of cosines for the inner angle at b, now and with c at the goal's distance. With
        // both bones of length 1 and a goal at distance 1 the target is 60°; a goal out of reach
        // clamps to a straight limb.
        const float cur = FastAcos(std::clamp((l1 * l1 + l2 * l2 - lc * lc) / (l1 * l2) / 2.0f, -1.0f, 1.0f));
        const float tgt = FastAcos(std::clamp((l1 * l1 + l2 * l2 - lt * lt) / (l1 * l2) / 2.0f, -1.0f, 1.0f));
        const float3 axis = Cross(ab, bc);
        // A straight limb has no bend plane: it keeps its bend this frame.
        if (Dot(axis, axis) > 1e-20f)
        {
            const float3 n = Normalize(axis);
            // Turning bc about ab × bc by a positive angle closes the joint, so the current angle
            // minus the target is the turn needed.
            const float delta = cur - tgt;
            const float sh = FastSin(delta * 0.5f);
            const float4 r{n.x * sh, n.y * sh, n.z * sh, FastCos(delta * 0.5f)};
            SetGlobalRotation(skeleton, local, global, b, Normalize(QMul(r, global.m_X[b].q)));
        }
    }

    float4 q1 = local.m_X[b].q;
    // q and -q are the same rotation; matching signs makes the blend take the short way.
    if (QDot(q1, qb0) < 0.0f)
        q1 = QNeg(q1);
    local.m_X[b].q = Normalize(QAdd(qb0, QScale(QSub(q1, qb0), w)));
    // The end position must reflect the blended bend before the root swing below is measured from
    // it.
    LocalToGlobalChain(skeleton, local, global, c, b);

    const float3 cNew = global.m_X[c].t;
    const float4 r2 = NormalizeOrIdentity(FromTo(Sub(cNew, A), Sub(goal, A)));
    SetGlobalRotation(skeleton, local, global, a, Normalize(QMul(r2, global.m_X[a].q)));

    // The root keeps (1 - w)^4 of its old rotation, so it follows the goal sooner than the bend
    // does: at w = 0.5 only 0.0625 remains. Weight 0 restores it and weight 1 keeps the full
    // swing.
    const float f = FastPow4OneMinus(w);
    const float4 qa1 = local.m_X[a].q;
    const float4 qa0s = QDot(qa0, qa1) < 0.0f ? QNeg(qa0) : qa0;
    // The global pose is not rebuilt after this write.
    local.m_X[a].q = Normalize(QAdd(qa1, QScale(QSub(qa0s, qa1), f)));
}

void TurnBoneChainToHint(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float3& hint, SkeletonPose& local,
                         SkeletonPose& global, float weight, float threshold)
{
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const float3 A = global.m_X[a].t, B = global.m_X[b].t, C = global.m_X[c].t;
    const float3 ac = Sub(C, A);
    const float lac = Length(ac);
    if (!(lac > 0.0f))
        return;
    const float3 n = Scale(ac, 1.0f / lac);
    const float3 ab = Sub(B, A), ah = Sub(hint, A);
    // With the parts along a–c removed, p1 and p2 are both perpendicular to that line, so the turn
    // runs about it and leaves the direction to c unchanged.
    const float3 p1 = Sub(ab, Scale(n, Dot(ab, n)));
    const float3 p2 = Sub(ah, Scale(n, Dot(ah, n)));
    const float lp1 = Length(p1), lp2 = Length(p2);
    if (!(lp1 > 0.0f) || !(lp2 > 0.0f))
        return;
    const float t = threshold * (Length(ab) + Length(Sub(C, B)));
    if (lp1 <= t)
        return;
    // Fades the turn in as the bend grows, since a nearly straight limb has no steady bend
    // direction: 0 at t, 0.5 at 1.5t and 1 from 2t.
    const float f = lp1 > 2.0f * t ? 1.0f : 1.0f - (2.0f * t - lp1) / t;
    const float3 axis = Scale(Cross(p1, p2), f * w);
    // Scaling only the vector part scales the tangent of the half angle: for a 90° arc and a
    // factor of 0.5 the turn is about 53°. If p1 and p2 are exactly opposite, r is zero and the
    // chain stays put.
    const float4 r{axis.x, axis.y, axis.z, Dot(p1, p2) + lp1 * lp2};
    SetGlobalRotation(skeleton, local, global, a, Normalize(QMul(NormalizeOrIdentity(r), global.m_X[a].q)));
}
}  // namespace orvane::skeleton
