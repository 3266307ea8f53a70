/*
 * Allocates, copies and frees skeletons and poses, matches nodes between skeletons by id, and
 * converts poses between parent-relative and root-relative form. Whole-pose conversions run
 * forward over the node array and rely on parents coming before their children; chain conversions
 * follow parent links from one node up to a stop node and write only the nodes on that path.
 * Skeletons and poses are headers with separately allocated arrays, linked by self-relative
 * offsets, so the matching free function has to release the arrays through the header.
 */
#include "Runtime/AnimationEvaluation/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/XformKernels.h"

namespace orvane::skeleton
{
using namespace bone;

namespace
{
// Returns raw memory without constructing anything. Null means either a count of 0 or a failed
// allocation, so callers look at the count to tell them apart. The count is widened to 64 bits so
// the byte size cannot wrap at 32.
template <class T>
T* AllocArray(memory::Allocator& allocator, uint32_t count, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(sizeof(T) * static_cast<uint64_t>(count), alignment));
}

// Header and elements are two allocations. If the second fails the first is given back, so the
// caller gets a complete pose or null.
template <class Pose, class Element>
Pose* AllocPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(Pose), 8);
    if (header == nullptr)
        return nullptr;
    Pose* pose = new (header) Pose();
    Element* elements = AllocArray<Element>(allocator, skeleton.m_Count, 16);
    if (skeleton.m_Count != 0 && elements == nullptr)
    {
        allocator.Deallocate(header);
        return nullptr;
    }
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        new (elements + i) Element();
    pose->m_Count = elements != nullptr ? skeleton.m_Count : 0;
    // Set stores the distance from the field itself to the elements, so the header must already be
    // in its final place and cannot be moved alone afterwards.
    pose->m_X.Set(elements);
    return pose;
}

template <class Pose>
void FreePose(Pose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    // The elements can only be reached through the header, so they are released before it.
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

xform ComposeX(const xform& p, const xform& l) { return xformkernels::ComposeXform(p, l); }

// Expresses global g relative to parent p by removing p's translation, then its rotation, then its
// scale. For an unrotated parent at x = 1 with scale 2, a global x of 5 becomes (5 - 1) * 0.5 = 2.
xform DecomposeX(const xform& p, const xform& g)
{
    const Float4 s(p.s.x, p.s.y, p.s.z, p.s.w);
    Float4 guarded;
    // A scale lane with magnitude below 1e-9 is replaced by 1, which leaves that axis undivided
    // instead of producing huge or infinite values.
    for (int i = 0; i < 4; ++i)
        guarded.v[i] = std::fabs(s.v[i]) < 1e-9f ? 1.0f : s.v[i];
    const Float4 r = ::Reciprocal(guarded);
    const float3 inv{r.v[0], r.v[1], r.v[2], r.v[3]};
    const float4 c = QConj(p.q);
    xform l;
    l.t = Mul(Rotate(c, Sub(g.t, p.t)), inv);
    l.q = QMul(c, g.q);
    l.s = Mul(g.s, inv);
    return l;
}

// Column j of the rotation matrix of q, multiplied by scale; q must have unit length. A quarter
// turn about z (z = w = 0.7071) with scale 2 gives about (0, 2, 0, 0) for column 0. A j other than
// 0 or 1 yields the third column.
float4 Column(const float4& q, int j, float scale)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    switch (j)
    {
        case 0: return {(1.0f - 2.0f * (y * y + z * z)) * scale, 2.0f * (x * y + w * z) * scale, 2.0f * (x * z - w * y) * scale, 0.0f};
        case 1: return {2.0f * (x * y - w * z) * scale, (1.0f - 2.0f * (x * x + z * z)) * scale, 2.0f * (y * z + w * x) * scale, 0.0f};
        default: return {2.0f * (x * z + w * y) * scale, 2.0f * (y * z - w * x) * scale, (1.0f - 2.0f * (x * x + y * y)) * scale, 0.0f};
    }
}

// Applies p's three columns to v, ignoring v.w and p's translation c3. Axis columns need exactly
// that; for positions the caller adds c3 itself.
float4 Combine(const AffineTransform& p, const float4& v)
{
    return {p.c0.x * v.x + p.c1.x * v.y + p.c2.x * v.z, p.c0.y * v.x + p.c1.y * v.y + p.c2.y * v.z,
            p.c0.z * v.x + p.c1.z * v.y + p.c2.z * v.z, p.c0.w * v.x + p.c1.w * v.y + p.c2.w * v.z};
}

int32_t Parent(const Skeleton& skeleton, int32_t node) { return skeleton.m_Node[node].m_ParentId; }

// The nodes from a node up to its stop node (or the root), node first; the chain kernels then
// walk it backwards, parents first, without recursion. A path longer than the cap ends at the
// topmost node gathered, which is recomputed from its parent's stored global.
constexpr int kMaxChainLength = 256;
int GatherChain(const Skeleton& skeleton, int32_t node, int32_t stop, int32_t* path)
{
    int count = 0;
    for (int32_t a = node; count < kMaxChainLength;)
    {
        path[count++] = a;
        const int32_t p = Parent(skeleton, a);
        // The node is stored before this test, so the stop node is part of the path and count is
        // at least 1. With parents 5 → 3 → 1 → 0, a stop of 1 gathers 5, 3, 1; a stop that is not
        // met on the way up gathers through to the root.
        if (p == -1 || a == stop)
            break;
        a = p;
    }
    return count;
}
}  // namespace

Skeleton* AllocSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    void* header = allocator.Allocate(sizeof(Skeleton), 8);
    if (header == nullptr)
        return nullptr;
    Skeleton* skeleton = new (header) Skeleton();
    Node* nodes = AllocArray<Node>(allocator, nodeCount, 4);
    uint32_t* ids = AllocArray<uint32_t>(allocator, nodeCount, 4);
    Axes* axes = AllocArray<Axes>(allocator, axesCount, 16);
    // All three arrays are requested before any is checked, so this one branch releases whichever
    // of them succeeded.
    if ((nodeCount != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
    {
        for (void* p : {static_cast<void*>(axes), static_cast<void*>(ids), static_cast<void*>(nodes)})
            if (p != nullptr)
                allocator.Deallocate(p);
        allocator.Deallocate(header);
        return nullptr;
    }
    if (nodeCount != 0)
    {
        // All bits set reads as -1 in both int32 fields, so new nodes start with no parent and no
        // axes.
        std::memset(static_cast<void*>(nodes), 0xFF, sizeof(Node) * nodeCount);
        std::memset(ids, 0, sizeof(uint32_t) * nodeCount);
    }
    // The defaults of Axes mix zeros, ones and a type number, so no byte fill can produce them and
    // each element is constructed.
    for (uint32_t i = 0; i < axesCount; ++i)
        new (axes + i) Axes();
    skeleton->m_Count = nodeCount;
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesCount = axesCount;
    skeleton->m_AxesArray.Set(axes);
    return skeleton;
}

void FreeSkeleton(Skeleton* skeleton, memory::Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    for (void* p : {static_cast<void*>(skeleton->m_AxesArray.Get()), static_cast<void*>(skeleton->m_ID.Get()),
                    static_cast<void*>(skeleton->m_Node.Get())})
        if (p != nullptr)
            allocator.Deallocate(p);
    allocator.Deallocate(skeleton);
}

// Copies element by element into the arrays destination already has, since offsets are relative to
// their own fields and cannot be carried over. Nothing is reallocated: destination needs room for
// source's node and axes counts.
void CopySkeletonData(const Skeleton& source, Skeleton& destination)
{
    destination.m_Count = source.m_Count;
    for (uint32_t i = 0; i < source.m_Count; ++i)
    {
        destination.m_Node[i] = source.m_Node[i];
        destination.m_ID[i] = source.m_ID[i];
    }
    destination.m_AxesCount = source.m_AxesCount;
    for (uint32_t i = 0; i < source.m_AxesCount; ++i)
        destination.m_AxesArray[i] = source.m_AxesArray[i];
}

int32_t FindSkeletonNodeIndex(const Skeleton& skeleton, uint32_t id)
{
    // With duplicate ids the lowest index wins.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

// output needs one entry per source node, and an id absent from destination gives -1. Each lookup
// scans destination, so the cost grows with the product of both node counts.
void MapSkeletonNodeIndices(int32_t* output, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < source.m_Count; ++i)
        output[i] = FindSkeletonNodeIndex(destination, source.m_ID[i]);
}

// output needs one entry per destination node. A map of {2, -1, 0} onto four nodes becomes {2, -1,
// 0, -1}. If several source nodes map to the same target, the last one wins.
void InvertNodeIndexMap(int32_t* output, const int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    std::fill(output, output + destination.m_Count, -1);
    for (uint32_t i = 0; i < source.m_Count; ++i)
        if (map[i] != -1)
            output[map[i]] = static_cast<int32_t>(i);
}

SkeletonPose* AllocXformPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return AllocPose<SkeletonPose, xform>(skeleton, allocator);
}
void FreeXformPose(SkeletonPose* pose, memory::Allocator& allocator) { FreePose(pose, allocator); }
AffinePose* AllocAffinePose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return AllocPose<AffinePose, AffineTransform>(skeleton, allocator);
}
void FreeAffinePose(AffinePose* pose, memory::Allocator& allocator) { FreePose(pose, allocator); }

void CopyXformPose(const SkeletonPose& source, SkeletonPose& destination)
{
    // With unequal sizes only the leading nodes are copied; further nodes of destination keep
    // their values.
    const uint32_t n = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < n; ++i)
        destination.m_X[i] = source.m_X[i];
}

// Here each index entry must be a valid destination node: -1 is not skipped as it is in
// InvertNodeIndexMap.
void ScatterXformPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[index[i]] = source.m_X[i];
}

void XformPoseToAffinePose(const SkeletonPose& pose, AffinePose& affine)
{
    const uint32_t n = std::min(pose.m_Count, affine.m_Count);
    for (uint32_t i = 0; i < n; ++i)
    {
        const xform& x = pose.m_X[i];
        AffineTransform& a = affine.m_X[i];
        // Each axis scale is folded into its rotation column, so the affine form has no separate
        // scale to apply later.
        a.c0 = Column(x.q, 0, x.s.x);
        a.c1 = Column(x.q, 1, x.s.y);
        a.c2 = Column(x.q, 2, x.s.z);
        a.c3 = {x.t.x, x.t.y, x.t.z, x.t.w};
    }
}

void LocalToGlobalXformPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    const Node* nodes = skeleton.m_Node.Get();
    const xform* l = local.m_X.Get();
    xform* g = global.m_X.Get();
    // The root has no parent to index, so it is copied and the loop starts at 1. Each parent's
    // global is finished before a child reads it.
    g[0] = l[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        g[i] = ComposeX(g[nodes[i].m_ParentId], l[i]);
}

void LocalToGlobalAffinePose(const Skeleton& skeleton, const AffinePose& local, AffinePose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const AffineTransform p = global.m_X[skeleton.m_Node[i].m_ParentId];
        const AffineTransform l = local.m_X[i];
        AffineTransform& g = global.m_X[i];
        g.c0 = Combine(p, l.c0);
        g.c1 = Combine(p, l.c1);
        g.c2 = Combine(p, l.c2);
        // Combine leaves out the parent's translation, so it is added here, and only for the
        // position column. Multiplying matrices also keeps the shear that rotation under uneven
        // scale produces, which an xform cannot hold.
        g.c3 = QAdd(p.c3, Combine(p, l.c3));
    }
}

// Refreshes globals from the stop node down to node. The stop node is itself recomputed from its
// parent's stored global, so that one must be current; side branches and nodes below node keep
// their old globals.
void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    int32_t path[kMaxChainLength];
    const int count = GatherChain(skeleton, node, stop, path);
    for (int i = count - 1; i >= 0; --i)
    {
        const int32_t n = path[i];
        const int32_t p = Parent(skeleton, n);
        global.m_X[n] = p == -1 ? local.m_X[n] : ComposeX(global.m_X[p], local.m_X[n]);
    }
}

// Each step reads only globals, so the walk goes straight up without a stored path or a length
// cap. The stop node's local is written too; if stop is not met, the walk ends at the root, whose
// local equals its global.
void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    int32_t a = node;
    for (;;)
    {
        const int32_t p = Parent(skeleton, a);
        if (p == -1)
        {
            local.m_X[a] = global.m_X[a];
            return;
        }
        local.m_X[a] = DecomposeX(global.m_X[p], global.m_X[a]);
        if (a == stop)
            return;
        a = p;
    }
}

// Updates rotations only, so the translations and scales of these globals stay as they were.
// Normalizing each product keeps rounding error from growing along the chain.
void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                                int32_t stop)
{
    int32_t path[kMaxChainLength];
    const int count = GatherChain(skeleton, node, stop, path);
    for (int i = count - 1; i >= 0; --i)
    {
        const int32_t n = path[i];
        const int32_t p = Parent(skeleton, n);
        global.m_X[n].q = p == -1 ? local.m_X[n].q : Normalize(QMul(global.m_X[p].q, local.m_X[n].q));
    }
}

void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                                int32_t stop)
{
    int32_t a = node;
    for (;;)
    {
        const int32_t p = Parent(skeleton, a);
        if (p == -1)
        {
            local.m_X[a].q = global.m_X[a].q;
            return;
        }
        // The conjugate is the inverse only for a unit quaternion, so the parent's global rotation
        // must be normalized.
        local.m_X[a].q = Normalize(QMul(QConj(global.m_X[p].q), global.m_X[a].q));
        if (a == stop)
            return;
        a = p;
    }
}

// Builds the global rotation from locals alone, taking the signs of the ancestors' scales into
// account; the node's own scale is not read.
float4 GlobalRotationWithMirror(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 q = local.m_X[node].q;
    for (int32_t b = Parent(skeleton, node); b >= 0; b = Parent(skeleton, b))
    {
        const float3& s = local.m_X[b].s;
        const bool nx = SignBit(s.x), ny = SignBit(s.y), nz = SignBit(s.z);
        // A mirrored axis reverses the turns about the other two axes. An ancestor scale of (-1,
        // 1, 1) flips y and z and keeps x; with all three signs negative nothing flips.
        if (ny != nz)
            q.x = -q.x;
        if (nx != nz)
            q.y = -q.y;
        if (nx != ny)
            q.z = -q.z;
        // The ancestor's rotation is applied after the sign flips because its scale acts before
        // its rotation.
        q = QMul(local.m_X[b].q, q);
    }
    return q;
}
}  // namespace orvane::skeleton
