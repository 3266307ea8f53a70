/*
 * Serializes the avatar constant, brings older stored forms up to the present one and checks that
 * its parts agree with each other. Transfer moves the fields in stored order; for the checked
 * reader it then derives what versions 1 and 2 lacked from the fields just read. The two checks
 * return null or a reason: one judges the skeleton, poses and root-motion chain, the other the
 * human and its maps. The human check takes the avatar skeleton's node count as it stands, so that
 * skeleton is judged only by the first.
 */
#include "Runtime/AnimationEvaluation/AvatarConstant.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"

namespace orvane::animation
{
using blob::TransferBlobArray;
using blob::TransferOffsetPtr;

namespace
{
// Older constants had no root-motion chain: the whole avatar skeleton stands for it.
void BuildRootMotionChainOfWholeSkeleton(AvatarConstant& constant, memory::Allocator& allocator)
{
    // Bone −1 means no root motion, so no chain is needed.
    if (constant.m_RootMotionBoneIndex == -1 || constant.m_AvatarSkeleton.IsNull())
        return;
    const skeleton::Skeleton& avatar = *constant.m_AvatarSkeleton;
    skeleton::Skeleton* chain = skeleton::AllocSkeleton(avatar.m_Count, avatar.m_AxesCount, allocator);
    skeleton::SkeletonPose* pose = chain == nullptr ? nullptr : skeleton::AllocXformPose(*chain, allocator);
    int32_t* indexes = blob::NewBlobElements<int32_t>(&allocator, avatar.m_Count);
    // The constant is changed only after all three blocks exist, so a failed allocation leaves its
    // chain fields as they were read. A null index array counts as a failure only when there are
    // nodes to map.
    if (pose == nullptr || (avatar.m_Count != 0 && indexes == nullptr))
        return;
    skeleton::CopySkeletonData(avatar, *chain);
    // The stored pose may still disagree with the skeleton here, since the consistency check is a
    // separate call. A pose of another size is not copied, and the new one keeps what its
    // allocation gave it.
    if (!constant.m_AvatarSkeletonPose.IsNull() && constant.m_AvatarSkeletonPose->m_Count == avatar.m_Count)
        skeleton::CopyXformPose(*constant.m_AvatarSkeletonPose, *pose);
    // The chain is a copy of the whole avatar skeleton, so chain node i is avatar node i.
    for (uint32_t i = 0; i < avatar.m_Count; ++i)
        indexes[i] = static_cast<int32_t>(i);
    constant.m_RootMotionSkeleton.Set(chain);
    constant.m_RootMotionSkeletonPose.Set(pose);
    constant.m_RootMotionSkeletonIndexArray.Set(indexes);
    constant.m_RootMotionSkeletonIndexCount = avatar.m_Count;
}

// Older constants kept no avatar-to-human map: it is the inverse of the human-to-avatar one
// (entries past the avatar skeleton are left for the consistency check to refuse).
void RebuildHumanReverseIndex(AvatarConstant& constant, memory::Allocator& allocator)
{
    if (!HasHuman(constant) || constant.m_AvatarSkeleton.IsNull())
        return;
    const uint32_t n = constant.m_AvatarSkeleton->m_Count;
    int32_t* reverse = blob::NewBlobElements<int32_t>(&allocator, n);
    if (n != 0 && reverse == nullptr)
        return;
    // −1 marks an avatar node that no human node maps to; it has to be in place before the loop
    // below fills in the others.
    for (uint32_t j = 0; j < n; ++j)
        reverse[j] = -1;
    const uint32_t humanCount = constant.m_Human->m_Skeleton->m_Count;
    // The stored map's length is not yet checked against the human skeleton, so the smaller of the
    // two counts keeps the loop inside both.
    const uint32_t mapped = std::min(humanCount, constant.m_HumanSkeletonIndexCount);
    for (uint32_t i = 0; i < mapped; ++i)
    {
        const int32_t j = constant.m_HumanSkeletonIndexArray[i];
        // With four avatar nodes, the human map {2, 0, −1} gives the reverse map {1, −1, 0, −1}.
        // When two human nodes name the same avatar node, the later one wins.
        if (j >= 0 && static_cast<uint32_t>(j) < n)
            reverse[j] = static_cast<int32_t>(i);
    }
    constant.m_HumanSkeletonReverseIndexArray.Set(reverse);
    constant.m_HumanSkeletonReverseIndexCount = n;
}
}  // namespace

template <class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // This number goes with the upgrades at the end of the method, which test for stored versions
    // up to 1 and up to 2.
    transfer.SetVersion(3);
    TransferOffsetPtr(transfer, m_AvatarSkeleton, "m_AvatarSkeleton");
    TransferOffsetPtr(transfer, m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    TransferOffsetPtr(transfer, m_DefaultPose, "m_DefaultPose");
    TransferBlobArray(transfer, m_SkeletonNameIDArray, m_SkeletonNameIDCount, "m_SkeletonNameIDArray");
    TransferOffsetPtr(transfer, m_Human, "m_Human");
    TransferBlobArray(transfer, m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount, "m_HumanSkeletonIndexArray");
    TransferBlobArray(transfer, m_HumanSkeletonReverseIndexArray, m_HumanSkeletonReverseIndexCount,
                      "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    TransferOffsetPtr(transfer, m_RootMotionSkeleton, "m_RootMotionSkeleton");
    TransferOffsetPtr(transfer, m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    TransferBlobArray(transfer, m_RootMotionSkeletonIndexArray, m_RootMotionSkeletonIndexCount,
                      "m_RootMotionSkeletonIndexArray");
    transfer.Align();
    // The upgrades are compiled for the checked reader alone; the other transfer kinds move the
    // fields as they stand. They come after the last field because they build on the skeletons and
    // maps read above.
    if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
    {
        memory::Allocator* allocator = blob::CurrentAllocator(transfer);
        // Version 1 data passes both tests and gets the chain and the reverse map; version 2 data
        // gets the reverse map only.
        if (transfer.IsStoredVersionAtMost(1))
            BuildRootMotionChainOfWholeSkeleton(*this, *allocator);
        if (transfer.IsStoredVersionAtMost(2))
            RebuildHumanReverseIndex(*this, *allocator);
    }
}

bool HasHuman(const AvatarConstant& constant)
{
    // A null human is stored as an empty record, so after loading, the pointer alone does not tell
    // whether there is a human; the node count does.
    return !constant.m_Human.IsNull() && !constant.m_Human->m_Skeleton.IsNull() && constant.m_Human->m_Skeleton->m_Count > 0;
}

namespace
{
bool IndexesInside(const int32_t* indexes, uint32_t count, uint32_t limit)
{
    // −1 is allowed as "no node". With limit 3, the entries −1, 0 and 2 pass while −2 and 3 fail;
    // with limit 0 only −1 passes.
    for (uint32_t i = 0; i < count; ++i)
        if (indexes[i] < -1 || (indexes[i] >= 0 && static_cast<uint32_t>(indexes[i]) >= limit))
            return false;
    return true;
}

// A null pose counts as 0 nodes, so it fits an empty skeleton and is refused for any other.
uint32_t PoseCount(const OffsetPtr<skeleton::SkeletonPose>& pose) { return pose.IsNull() ? 0 : pose->m_Count; }
}  // namespace

const char* CheckAvatarConstant(const AvatarConstant& constant)
{
    if (constant.m_AvatarSkeleton.IsNull())
        return "it has no skeleton";
    const skeleton::Skeleton& avatar = *constant.m_AvatarSkeleton;
    // The skeleton comes first because all later tests measure against its node count.
    if (const char* reason = skeleton::CheckSkeleton(avatar))
        return reason;
    const uint32_t n = avatar.m_Count;
    if (PoseCount(constant.m_AvatarSkeletonPose) != n || PoseCount(constant.m_DefaultPose) != n)
        return "its poses do not match its skeleton";
    // Name ids are optional: none at all passes, otherwise there must be one per node.
    if (constant.m_SkeletonNameIDCount != 0 && constant.m_SkeletonNameIDCount != n)
        return "its name ids do not match its skeleton";
    if (constant.m_RootMotionBoneIndex < -1 || (constant.m_RootMotionBoneIndex >= 0 && static_cast<uint32_t>(constant.m_RootMotionBoneIndex) >= n))
        return "its root-motion bone is past its skeleton";
    // A chain without nodes means no chain, since a null one is stored as an empty record.
    if (!constant.m_RootMotionSkeleton.IsNull() && constant.m_RootMotionSkeleton->m_Count != 0)
    {
        const skeleton::Skeleton& chain = *constant.m_RootMotionSkeleton;
        if (const char* reason = skeleton::CheckSkeleton(chain))
            return reason;
        // The index count is compared before IndexesInside runs, so the scan never goes past the
        // array's own count.
        if (PoseCount(constant.m_RootMotionSkeletonPose) != chain.m_Count ||
            constant.m_RootMotionSkeletonIndexCount != chain.m_Count ||
            !IndexesInside(constant.m_RootMotionSkeletonIndexArray.Get(), chain.m_Count, n))
            return "its root-motion chain does not match its skeleton";
    }
    return nullptr;
}

const char* CheckAvatarHuman(const AvatarConstant& constant)
{
    if (!HasHuman(constant))
        return nullptr;
    const human::Human& human = *constant.m_Human;
    const skeleton::Skeleton& skeleton = *human.m_Skeleton;
    if (const char* reason = skeleton::CheckSkeleton(skeleton))
        return reason;
    if (PoseCount(human.m_SkeletonPose) != skeleton.m_Count)
        return "its human pose does not match its human skeleton";
    if (const char* reason = human::CheckHuman(human, skeleton))
        return reason;
    // Without an avatar skeleton the limit is 0, so a human-to-avatar map may then hold nothing
    // but −1.
    const uint32_t n = constant.m_AvatarSkeleton.IsNull() ? 0 : constant.m_AvatarSkeleton->m_Count;
    if (constant.m_HumanSkeletonIndexCount != 0 &&
        (constant.m_HumanSkeletonIndexCount != skeleton.m_Count ||
         !IndexesInside(constant.m_HumanSkeletonIndexArray.Get(), constant.m_HumanSkeletonIndexCount, n)))
        return "its human-to-avatar map does not fit";
    // Sizes and limits swap for this direction: one entry per avatar node, each naming a human
    // node or −1.
    if (constant.m_HumanSkeletonReverseIndexCount != 0 &&
        (constant.m_HumanSkeletonReverseIndexCount != n ||
         !IndexesInside(constant.m_HumanSkeletonReverseIndexArray.Get(), n, skeleton.m_Count)))
        return "its avatar-to-human map does not fit";
    return nullptr;
}
}  // namespace orvane::animation

// The body of Transfer is in this source file, so each transfer kind used elsewhere must be
// instantiated here; without its line, a new kind would fail to link.
template void orvane::animation::AvatarConstant::Transfer(StreamedBinaryRead&);
template void orvane::animation::AvatarConstant::Transfer(StreamedBinaryWrite&);
template void orvane::animation::AvatarConstant::Transfer(CheckedBinaryReader&);
template void orvane::animation::AvatarConstant::Transfer(TypeTreeBuilder&);
