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
    for (int32_t a = node; a != -1 && a != stop && count < 256; a = skeleton.m_Node[a].m_ParentId)
        path[count++] = a;
    for (int i = 0; i < count / 2; ++i)
        std::swap(path[i], path[count - 1 - i]);
    return count;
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
        const int32_t a = nodeToIndex[path[i]];
        const SkeletonTQSMap& map = indexes[a];
        const math::xform& fallback = defaultPose.m_X[a];
        math::xform& x = pose.m_X[path[i]];
        x.t = map.m_TIndex >= 0 ? values.positions[map.m_TIndex] : fallback.t;
        x.q = map.m_QIndex >= 0 ? values.rotations[map.m_QIndex] : fallback.q;
        x.s = map.m_SIndex >= 0 ? values.scales[map.m_SIndex] : fallback.s;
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
        const SkeletonTQSMap& map = indexes[nodeToIndex[path[i]]];
        const math::xform& x = pose.m_X[path[i]];
        if (map.m_TIndex >= 0)
            values.positions[map.m_TIndex] = x.t;
        if (map.m_QIndex >= 0)
            values.rotations[map.m_QIndex] = x.q;
        if (map.m_SIndex >= 0)
            values.scales[map.m_SIndex] = x.s;
    }
}
}  // namespace orvane::animation
