#pragma once
// The animator's evaluated values of transforms, in the least form the root-motion bone
// compensation needs until the animator's evaluation memory is built: a value set of positions,
// rotations and scales (caller-owned arrays), the per-node triple of value indexes into it (−1: not
// bound), and the moves of one chain of bones between a value set and a skeleton pose.
#include <cstdint>

#include "Runtime/AnimationEvaluation/Skeleton.h"

namespace orvane::animation
{
struct TransformValues
{
    math::float3* positions = nullptr;
    math::float4* rotations = nullptr;
    math::float3* scales = nullptr;
};

struct SkeletonTQSMap
{
    int32_t m_TIndex = -1;
    int32_t m_QIndex = -1;
    int32_t m_SIndex = -1;
};

// Nodes first..count−1 of the skeleton whose filter entry is −1 (every node without a filter): each
// part from the values when its index is bound, else from defaultPose at the node.
void ValuesToSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                          const TransformValues& values, const SkeletonTQSMap* indexes, skeleton::SkeletonPose& pose,
                          const int32_t* filter, uint32_t first);
// Every bound part of nodes 0..count−1 of the pose into the values.
void SkeletonPoseToValues(uint32_t count, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* indexes,
                          TransformValues& values);

// For the chain from node up to (not including) stop, parents first: the pose of chain node i
// from the values of avatar node nodeToIndex[i] (its triple in indexes), a part without a bound
// value from defaultPose at that avatar node. Indexes come from the animator's own bindings and
// are trusted.
void ValuesToSkeletonPoseAlongParents(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                      const TransformValues& values, const SkeletonTQSMap* indexes,
                                      const int32_t* nodeToIndex, skeleton::SkeletonPose& pose, int32_t node, int32_t stop);
// The other way: every bound part of the chain's nodes written into the values.
void SkeletonPoseToValuesAlongParents(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                      const SkeletonTQSMap* indexes, const int32_t* nodeToIndex, TransformValues& values,
                                      int32_t node, int32_t stop);
}  // namespace orvane::animation
