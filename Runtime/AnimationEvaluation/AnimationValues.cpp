/*
 * Moves transforms between a flat set of positions, rotations and scales and a skeleton pose, part
 * by part through each node's triple of value indexes. The whole-skeleton functions use one node
 * number for pose, triple and default, while the chain functions index the pose by chain node and
 * go through nodeToIndex for the rest. Reading fills an unbound part from the default pose;
 * writing skips it, so a value that no triple names keeps its content.
 */
#include "Runtime/AnimationEvaluation/AnimationValues.h"

#include <utility>

namespace orvane::animation
{
namespace
{
// The chain from node up to stop (excluded) or the root, parents first; at most 256 nodes.
int ChainParentsFirst(const skeleton::Skeleton& skeleton, int32_t node, int32_t stop, int32_t* path)
{
    int count = 0;
    // The stop node is tested before it is stored, so node equal to stop gives an empty chain, as
    // does node −1. A stop that is not an ancestor lets the climb go on to the root.
    for (int32_t a = node; a != -1 && a != stop && count < 256; a = skeleton.m_Node[a].m_ParentId)
        path[count++] = a;
    // The climb stores children first: from node 5 through 2 to 0 it leaves 5, 2, 0, and swapping
    // the ends gives 0, 2, 5.
    for (int i = 0; i < count / 2; ++i)
        std::swap(path[i], path[count - 1 - i]);
    return count;
}

// One node's parts from the values where bound, else from the fallback.
void ReadNode(const SkeletonTQSMap& map, const math::xform& fallback, const TransformValues& values, math::xform& x)
{
    x.t = map.m_TIndex >= 0 ? values.positions[map.m_TIndex] : fallback.t;
    x.q = map.m_QIndex >= 0 ? values.rotations[map.m_QIndex] : fallback.q;
    x.s = map.m_SIndex >= 0 ? values.scales[map.m_SIndex] : fallback.s;
}

void WriteNode(const SkeletonTQSMap& map, const math::xform& x, TransformValues& values)
{
    if (map.m_TIndex >= 0)
        values.positions[map.m_TIndex] = x.t;
    if (map.m_QIndex >= 0)
        values.rotations[map.m_QIndex] = x.q;
    if (map.m_SIndex >= 0)
        values.scales[map.m_SIndex] = x.s;
}
}  // namespace

void ValuesToSkeletonPoseAlongParents(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                                      const TransformValues& values, const SkeletonTQSMap* indexes,
                                      const int32_t* nodeToIndex, skeleton::SkeletonPose& pose, int32_t node, int32_t stop)
{
    int32_t path[256];
    const int count = ChainParentsFirst(skeleton, node, stop, path);
    for (int i = 0; i < count; ++i)
    {
        // The mapped number is used as an index without a test for −1, so each node on the path
        // needs an avatar node.
        const int32_t a = nodeToIndex[path[i]];
        ReadNode(indexes[a], defaultPose.m_X[a], values, pose.m_X[path[i]]);
    }
}

void SkeletonPoseToValuesAlongParents(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose,
                                      const SkeletonTQSMap* indexes, const int32_t* nodeToIndex, TransformValues& values,
                                      int32_t node, int32_t stop)
{
    int32_t path[256];
    const int count = ChainParentsFirst(skeleton, node, stop, path);
    for (int i = 0; i < count; ++i)
    {
        WriteNode(indexes[nodeToIndex[path[i]]], pose.m_X[path[i]], values);
    }
}
void ValuesToSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose,
                          const TransformValues& values, const SkeletonTQSMap* indexes, skeleton::SkeletonPose& pose,
                          const int32_t* filter, uint32_t first)
{
    for (uint32_t i = first; i < skeleton.m_Count; ++i)
    {
        // A node whose filter entry is not −1 is left in the pose as it was, not reset to the
        // default.
        if (filter == nullptr || filter[i] == -1)
            ReadNode(indexes[i], defaultPose.m_X[i], values, pose.m_X[i]);
    }
}

void SkeletonPoseToValues(uint32_t count, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* indexes, TransformValues& values)
{
    for (uint32_t i = 0; i < count; ++i)
        WriteNode(indexes[i], pose.m_X[i], values);
}
}  // namespace orvane::animation
