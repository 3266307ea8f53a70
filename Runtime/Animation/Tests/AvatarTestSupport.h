#pragma once
// Avatar rigs for the avatar tests and the avatar reader's fuzz target: a 26-node chain (root,
// then one node per human bone) with identity poses, generic (with a root-motion bone) or
// humanoid (the human skeleton the same nodes, every bone mapped unless an option drops one).
#include <vector>

#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"

namespace avatartest
{
using namespace orvane;
using orvane::animation::AvatarConstant;

// A chain skeleton with the given parents, identity poses, ids 1000 + i.
inline orvane::skeleton::Skeleton* ChainSkeleton(memory::Allocator& allocator, const std::vector<int32_t>& parents)
{
    skeleton::Skeleton* s = skeleton::AllocSkeleton(static_cast<uint32_t>(parents.size()), 0, allocator);
    for (size_t i = 0; i < parents.size(); ++i)
    {
        s->m_Node[i].m_ParentId = parents[i];
        s->m_ID[i] = static_cast<uint32_t>(1000 + i);
    }
    return s;
}

struct RigOptions
{
    bool humanoid = true;
    int dropBone = -1;          // a human bone left unmapped
    int32_t boneIndexPast = 0;  // when set, Jaw's index
    int32_t parentOfLast = -2;  // when not −2, the last avatar node's parent
};

// An avatar skeleton of 26 nodes (root, then one node per human bone, parented in a chain) and,
// for a humanoid, a human skeleton that is the same 26 nodes.
inline AvatarConstant* BuildRig(memory::Allocator& allocator, const RigOptions& options)
{
    AvatarConstant* constant = blob::NewBlobElements<AvatarConstant>(&allocator, 1);
    std::vector<int32_t> parents{-1};
    for (int i = 1; i <= human::kHumanBoneCount; ++i)
        parents.push_back(i - 1);
    skeleton::Skeleton* avatar = ChainSkeleton(allocator, parents);
    constant->m_AvatarSkeleton.Set(avatar);
    constant->m_AvatarSkeletonPose.Set(skeleton::AllocXformPose(*avatar, allocator));
    constant->m_DefaultPose.Set(skeleton::AllocXformPose(*avatar, allocator));
    if (!options.humanoid)
    {
        constant->m_RootMotionBoneIndex = 1;
        return constant;
    }
    human::Human* human = blob::NewBlobElements<human::Human>(&allocator, 1);
    skeleton::Skeleton* humanSkeleton = ChainSkeleton(allocator, parents);
    human->m_Skeleton.Set(humanSkeleton);
    human->m_SkeletonPose.Set(skeleton::AllocXformPose(*humanSkeleton, allocator));
    for (int i = 0; i < human::kHumanBoneCount; ++i)
        human->m_HumanBoneIndex[i] = i + 1;
    if (options.dropBone >= 0)
        human->m_HumanBoneIndex[options.dropBone] = -1;
    if (options.boneIndexPast != 0)
        human->m_HumanBoneIndex[human::kJaw] = options.boneIndexPast;
    constant->m_Human.Set(human);
    return constant;
}
}  // namespace avatartest
