#pragma once
// The avatar's constant: the avatar skeleton with its reference and default poses and node name
// ids, the optional human (Human.h) with the maps between the human and avatar skeletons, and the
// root-motion chain of a generic rig. One blob in the avatar's own allocator.
//
// Stored form "AvatarConstant" (version 3): "m_AvatarSkeleton", "m_AvatarSkeletonPose",
// "m_DefaultPose", "m_SkeletonNameIDArray", "m_Human", "m_HumanSkeletonIndexArray",
// "m_HumanSkeletonReverseIndexArray", "m_RootMotionBoneIndex", "m_RootMotionBoneX",
// "m_RootMotionSkeleton", "m_RootMotionSkeletonPose", "m_RootMotionSkeletonIndexArray", then
// aligned to 4. Every offset pointer is stored as its target, a null one as a new default record
// (so a constant without a human writes an empty human).
#include <cstdint>

#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"

namespace orvane::animation
{
struct alignas(16) AvatarConstant
{
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<human::Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Whether the constant describes a humanoid: a human whose skeleton has nodes.
bool HasHuman(const AvatarConstant& constant);

// Null when every stored skeleton, pose size, index and count of the constant is consistent
// (the kernels may then walk it), else the reason; the human part is judged on its own by
// CheckAvatarHuman.
const char* CheckAvatarConstant(const AvatarConstant& constant);
// Null when the human (if any) and its maps fit the avatar and hold every required bone.
const char* CheckAvatarHuman(const AvatarConstant& constant);
}  // namespace orvane::animation
