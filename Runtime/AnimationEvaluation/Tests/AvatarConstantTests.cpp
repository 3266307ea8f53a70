// The avatar constant's older stored versions: version 1 gains a root-motion chain of the whole
// avatar skeleton, version 2 and below rebuild the avatar-to-human map.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using orvane::animation::AvatarConstant;
using orvane::memory::ChainedAllocator;

namespace
{
// Four avatar nodes in a chain; a humanoid one has a three-node human skeleton mapped onto avatar
// nodes 0, 2 and 3 (a stored map entry can be set past the avatar).
AvatarConstant* BuildConstant(ChainedAllocator& allocator, int32_t rootMotionBone, bool humanoid, int32_t lastMapEntry = 3)
{
    // The root-motion chain and the avatar-to-human map are left unfilled, so what a test finds
    // there after reading was made by the version upgrade.
    AvatarConstant* c = blob::NewBlobElements<AvatarConstant>(&allocator, 1);
    skeleton::Skeleton* avatar = skeleton::AllocSkeleton(4, 1, allocator);
    for (int i = 0; i < 4; ++i)
    {
        // The root gets parent -1 and each later node its predecessor; ids 500 to 503 tell the
        // nodes apart once copied.
        avatar->m_Node[i].m_ParentId = i - 1;
        avatar->m_ID[i] = 500u + i;
    }
    // Only node 2 refers to the single axes entry, whose length of 0.25 later shows that the entry
    // was copied too.
    avatar->m_Node[2].m_AxesId = 0;
    avatar->m_AxesArray[0].m_Length = 0.25f;
    c->m_AvatarSkeleton.Set(avatar);
    skeleton::SkeletonPose* pose = skeleton::AllocXformPose(*avatar, allocator);
    // x equals the node index, so a pose copied in the wrong order would show.
    for (int i = 0; i < 4; ++i)
        pose->m_X[i].t = {float(i), 0.5f, 0, 0};
    c->m_AvatarSkeletonPose.Set(pose);
    c->m_DefaultPose.Set(skeleton::AllocXformPose(*avatar, allocator));
    c->m_RootMotionBoneIndex = rootMotionBone;
    if (humanoid)
    {
        human::Human* h = blob::NewBlobElements<human::Human>(&allocator, 1);
        skeleton::Skeleton* hs = skeleton::AllocSkeleton(3, 0, allocator);
        for (int i = 0; i < 3; ++i)
            hs->m_Node[i].m_ParentId = i - 1;
        h->m_Skeleton.Set(hs);
        for (int b = 0; b < human::kHumanBoneCount; ++b)
            if (human::IsRequiredHumanBone(b))
                h->m_HumanBoneIndex[b] = 2;
        h->m_SkeletonPose.Set(skeleton::AllocXformPose(*hs, allocator));
        c->m_Human.Set(h);
        // Human node i lies on avatar node map[i]; a lastMapEntry of 4 or more points past the
        // four avatar nodes.
        int32_t* map = blob::NewBlobElements<int32_t>(&allocator, 3);
        map[0] = 0, map[1] = 2, map[2] = lastMapEntry;
        c->m_HumanSkeletonIndexArray.Set(map);
        c->m_HumanSkeletonIndexCount = 3;
    }
    return c;
}

// Writes the constant in its present layout and changes only the version at the root of the type
// tree, so the upgrade runs without any stored old data. A failed read is recorded as a test
// failure, yet the record is still returned.
AvatarConstant* ReadAtVersion(ChainedAllocator& allocator, AvatarConstant& written, int version)
{
    const BlobBytes bytes = WriteBlob(written, &allocator);
    TypeTree tree;
    BlobTypeTree(written, tree);
    tree.GetNode(tree.Root()).m_Version = version;
    AvatarConstant* read = blob::NewBlobElements<AvatarConstant>(&allocator, 1);
    EXPECT_TRUE(ReadBlobChecked(*read, bytes, tree, &allocator));
    return read;
}

// Two pointers select the vector's range constructor, so a count of 0 gives an empty vector.
std::vector<int32_t> Array(const OffsetPtr<int32_t>& p, uint32_t count) { return {p.Get(), p.Get() + count}; }
}  // namespace

// The chain covers all four nodes although the root-motion bone is node 2, and its index array is
// the identity.
TEST(AvatarConstantVersions, VersionOneGainsTheWholeSkeletonAsItsRootMotionChain)
{
    ChainedAllocator allocator(MemLabel::Test);
    AvatarConstant* read = ReadAtVersion(allocator, *BuildConstant(allocator, 2, false), 1);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_FALSE(read->m_RootMotionSkeleton.IsNull());
    const skeleton::Skeleton& chain = *read->m_RootMotionSkeleton;
    ASSERT_EQ(chain.m_Count, 4u);
    ASSERT_EQ(chain.m_AxesCount, 1u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(chain.m_Node[i].m_ParentId, i - 1);
        EXPECT_EQ(chain.m_ID[i], 500u + i);
        EXPECT_EQ(read->m_RootMotionSkeletonPose->m_X[i].t.x, float(i));
    }
    EXPECT_EQ(chain.m_Node[2].m_AxesId, 0);
    EXPECT_EQ(chain.m_AxesArray[0].m_Length, 0.25f);
    EXPECT_EQ(Array(read->m_RootMotionSkeletonIndexArray, read->m_RootMotionSkeletonIndexCount), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(animation::CheckAvatarConstant(*read), nullptr);

    // Without a root-motion bone, or at version 2, no chain is made.
    for (const auto& [bone, version] : {std::pair{-1, 1}, std::pair{2, 2}})
    {
        AvatarConstant* other = ReadAtVersion(allocator, *BuildConstant(allocator, bone, false), version);
        // An absent skeleton and one without nodes both count as no chain; the null test comes
        // first so that m_Count is read only through a set pointer.
        EXPECT_TRUE(other->m_RootMotionSkeleton.IsNull() || other->m_RootMotionSkeleton->m_Count == 0) << version;
        EXPECT_EQ(other->m_RootMotionSkeletonIndexCount, 0u) << version;
    }
}

// The stored map 0, 2, 3 is turned round: avatar node 0 gets human node 0, node 2 gets 1 and node
// 3 gets 2, while node 1, which no human node uses, gets -1. The root-motion bone of -1 keeps the
// version 1 chain out of this case.
TEST(AvatarConstantVersions, VersionTwoRebuildsTheAvatarToHumanMap)
{
    ChainedAllocator allocator(MemLabel::Test);
    for (int version : {1, 2})
    {
        AvatarConstant* read = ReadAtVersion(allocator, *BuildConstant(allocator, -1, true), version);
        EXPECT_EQ(Array(read->m_HumanSkeletonReverseIndexArray, read->m_HumanSkeletonReverseIndexCount),
                  (std::vector<int32_t>{0, -1, 1, 2}))
            << version;
        EXPECT_EQ(animation::CheckAvatarHuman(*read), nullptr) << version;
    }
    // At version 3 the stored (here empty) map is kept.
    AvatarConstant* current = ReadAtVersion(allocator, *BuildConstant(allocator, -1, true), 3);
    EXPECT_EQ(current->m_HumanSkeletonReverseIndexCount, 0u);
    // A stored map entry past the avatar is passed over by the rebuild and refused by the check.
    AvatarConstant* past = ReadAtVersion(allocator, *BuildConstant(allocator, -1, true, 40), 2);
    // Human node 2 now names avatar node 40, so avatar node 3 stays at -1 while the other two
    // entries are still placed.
    EXPECT_EQ(Array(past->m_HumanSkeletonReverseIndexArray, past->m_HumanSkeletonReverseIndexCount),
              (std::vector<int32_t>{0, -1, 1, -1}));
    EXPECT_NE(animation::CheckAvatarHuman(*past), nullptr);
}
