#pragma once
// Skeletons and the poses over them: flat blobs (OffsetPtr.h) carved from the caller's allocator,
// and the stateless kernels that work on them.
//
// - Skeleton: node count, nodes (parent index, axes index), node ids (hashes of node paths), and
//   the rotation axes the nodes reference. Node 0 is the root and every parent index is smaller
//   than its node's index: the hierarchy kernels run in one forward pass on that.
// - SkeletonPose: one xform per node. AffinePose: one AffineTransform (three scaled rotation
//   columns and a translation) per node. A pose holds the node count of its skeleton at creation.
// - Hierarchy kernels: local (relative to the parent) to global (relative to the root) and back,
//   whole poses and chains of nodes.
// - Axes kernels: a node's local rotation to three limited axis values and back (the four axes
//   types: 1 and 2 twist-swing, 3 Euler X·Y·Z, others the half-angle tangent).
// - Chain kernels: stretch, two-bone solve, turn toward a hint and bone-axis alignment over a
//   three-node limb (top a, middle b, end c) with a local and a global pose kept in step.
//
// Counts and indexes are trusted here: the loaders that build skeletons from stored data check
// them first. The kernels keep no state and allocate only in the Alloc operations.
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"

namespace orvane::skeleton
{
using math::float3;
using math::float4;
using math::xform;

struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Limit
{
    float3 m_Min;
    float3 m_Max;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Axes
{
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    float3 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    Limit m_Limit{{1.0f, 1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f, -1.0f}};
    float m_Length = 1.0f;
    uint32_t m_Type = 3;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct alignas(16) AffineTransform
{
    float4 c0{1.0f, 0.0f, 0.0f, 0.0f};
    float4 c1{0.0f, 1.0f, 0.0f, 0.0f};
    float4 c2{0.0f, 0.0f, 1.0f, 0.0f};
    float4 c3{0.0f, 0.0f, 0.0f, 0.0f};
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AffinePose
{
    uint32_t m_Count = 0;
    OffsetPtr<AffineTransform> m_X;
};

// Stored form ("Skeleton": "m_Node", "m_ID", "m_AxesArray" as vectors; "SkeletonPose": "m_X").
// A read whose node and id counts differ reads as an empty skeleton. CheckSkeleton says whether
// stored data holds the kernels' preconditions: node 0 the only root, every parent index before
// its node, every axes index inside the axes array. Null when it does, else the reason.
const char* CheckSkeleton(const Skeleton& skeleton);

// Buffers.
Skeleton* AllocSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void FreeSkeleton(Skeleton* skeleton, memory::Allocator& allocator);
void CopySkeletonData(const Skeleton& source, Skeleton& destination);
int32_t FindSkeletonNodeIndex(const Skeleton& skeleton, uint32_t id);
void MapSkeletonNodeIndices(int32_t* output, const Skeleton& source, const Skeleton& destination);
void InvertNodeIndexMap(int32_t* output, const int32_t* map, const Skeleton& source, const Skeleton& destination);
SkeletonPose* AllocXformPose(const Skeleton& skeleton, memory::Allocator& allocator);
void FreeXformPose(SkeletonPose* pose, memory::Allocator& allocator);
void CopyXformPose(const SkeletonPose& source, SkeletonPose& destination);
void ScatterXformPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* index);
AffinePose* AllocAffinePose(const Skeleton& skeleton, memory::Allocator& allocator);
void FreeAffinePose(AffinePose* pose, memory::Allocator& allocator);

// Hierarchy.
void XformPoseToAffinePose(const SkeletonPose& pose, AffinePose& affine);
void LocalToGlobalXformPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void LocalToGlobalAffinePose(const Skeleton& skeleton, const AffinePose& local, AffinePose& global);
void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
void LocalToGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                                int32_t stop);
void GlobalToLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                                int32_t stop);
float4 GlobalRotationWithMirror(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// Axes.
float3 RotationToAxes(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
void AxesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float3& values, int32_t node);

// Chains.
void AlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);
void StretchBoneChain(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float3& goal, float k,
                      SkeletonPose& local, const SkeletonPose& global);
void SolveTwoBoneChain(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float3& goal, SkeletonPose& local,
                       SkeletonPose& global, float weight);
void TurnBoneChainToHint(const Skeleton& skeleton, int32_t a, int32_t b, int32_t c, const float3& hint, SkeletonPose& local,
                         SkeletonPose& global, float weight, float threshold);
}  // namespace orvane::skeleton
