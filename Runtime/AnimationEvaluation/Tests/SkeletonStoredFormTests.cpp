// The stored form of skeletons and skeleton poses through every read kind, and the check that
// refuses stored skeletons the kernels cannot walk.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/AnimationEvaluation/Skeleton.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using namespace orvane::skeleton;
using orvane::memory::ChainedAllocator;

namespace
{
// Builds a chain in which each node's parent is the node before it. Axes indices wrap around: two
// axes give 0, 1, 0, so two nodes share an entry; without axes the index is -1, which also avoids
// a modulo by zero.
Skeleton* ThreeNodeSkeleton(memory::Allocator& allocator, uint32_t axesCount)
{
    Skeleton* s = AllocSkeleton(3, axesCount, allocator);
    const int32_t parents[] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        s->m_Node[i] = {parents[i], axesCount > 0 ? i % int32_t(axesCount) : -1};
        s->m_ID[i] = 0xA0000000u + i;
    }
    for (uint32_t a = 0; a < axesCount; ++a)
    {
        Axes& axes = s->m_AxesArray[a];
        // The first component, the length and the type vary with the index, so swapped or repeated
        // entries show up in the comparison.
        axes.m_PreQ = {0.1f * a, 0.2f, 0.3f, 0.9f};
        axes.m_PostQ = {0.5f, 0.5f, -0.5f, 0.5f};
        axes.m_Sgn = {1, -1, 1, 0};
        axes.m_Limit = {{-0.5f, -1.0f, -1.5f, 0}, {0.25f, 1.0f, 2.0f, 0}};
        axes.m_Length = 0.75f + a;
        axes.m_Type = a;
    }
    return s;
}

void ExpectSameSkeleton(const Skeleton& a, const Skeleton& b)
{
    // The counts are asserted first because the loops index b with a's counts. A failed assertion
    // leaves only this helper, and the caller runs on.
    ASSERT_EQ(a.m_Count, b.m_Count);
    ASSERT_EQ(a.m_AxesCount, b.m_AxesCount);
    for (uint32_t i = 0; i < a.m_Count; ++i)
    {
        EXPECT_EQ(a.m_Node[i].m_ParentId, b.m_Node[i].m_ParentId);
        EXPECT_EQ(a.m_Node[i].m_AxesId, b.m_Node[i].m_AxesId);
        EXPECT_EQ(a.m_ID[i], b.m_ID[i]);
    }
    for (uint32_t i = 0; i < a.m_AxesCount; ++i)
    {
        const Axes& x = a.m_AxesArray[i];
        const Axes& y = b.m_AxesArray[i];
        // The 32 bytes span both quaternions, 16 each, and so rely on m_PostQ directly following
        // m_PreQ.
        EXPECT_EQ(std::memcmp(&x.m_PreQ, &y.m_PreQ, 32), 0);
        EXPECT_EQ(x.m_Sgn.y, y.m_Sgn.y);
        EXPECT_EQ(x.m_Limit.m_Min.z, y.m_Limit.m_Min.z);
        EXPECT_EQ(x.m_Limit.m_Max.x, y.m_Limit.m_Max.x);
        EXPECT_EQ(x.m_Length, y.m_Length);
        EXPECT_EQ(x.m_Type, y.m_Type);
    }
}
}  // namespace

TEST(SkeletonStoredForm, ASkeletonStreamsAsItsWordsAndReadsBackInEveryKind)
{
    for (uint32_t axesCount : {0u, 2u})
    {
        ChainedAllocator allocator(MemLabel::Test);
        Skeleton* source = ThreeNodeSkeleton(allocator, axesCount);
        const BlobBytes bytes = WriteBlob(*source, &allocator);
        // Node count, three nodes of two words, id count, three ids, axes count, then 76 bytes per
        // axes entry: 48 bytes without axes and 200 with two. An entry is two quaternions (32),
        // the signs (12), the limits (24), length and type (8); the fourth component of the float3
        // values is not stored.
        EXPECT_EQ(bytes.size(), 4u + 24u + 4u + 12u + 4u + 76u * axesCount);
        TypeTree tree;
        BlobTypeTree(*source, tree);
        for (const ReadKind& kind : kReadKinds)
        {
            ChainedAllocator readAllocator(MemLabel::Test);
            Skeleton read;
            // The type tree tells the swap where each value lies, and the checked read uses the
            // same tree to interpret the input.
            const BlobBytes input = kind.swapped ? Swapped(bytes, tree) : bytes;
            const bool ok = kind.checked ? ReadBlobChecked(read, input, tree, &readAllocator, kind.options)
                                         : ReadBlob(read, input, &readAllocator, kind.options);
            EXPECT_TRUE(ok) << kind.name;
            ExpectSameSkeleton(*source, read);
            EXPECT_EQ(CheckSkeleton(read), nullptr) << kind.name;
            if (axesCount == 0)
            {
                // An empty array must read back as a null pointer, not as a pointer to no
                // elements.
                EXPECT_TRUE(read.m_AxesArray.IsNull());
            }
        }
    }
}

TEST(SkeletonStoredForm, AnEmptyPoseStreamsAsItsCountAlone)
{
    ChainedAllocator allocator(MemLabel::Test);
    SkeletonPose empty;
    const BlobBytes bytes = WriteBlob(empty, &allocator);
    EXPECT_EQ(bytes.size(), 4u);
    SkeletonPose read;
    EXPECT_TRUE(ReadBlob(read, bytes, &allocator));
    EXPECT_TRUE(read.m_X.IsNull());

    Skeleton* s = ThreeNodeSkeleton(allocator, 0);
    SkeletonPose* pose = AllocXformPose(*s, allocator);
    // Values sit in different nodes and in different fields, so a wrong element stride or field
    // offset would misplace them.
    pose->m_X[2].t = {1, 2, 3, 0};
    pose->m_X[1].s = {4, 5, 6, 0};
    const BlobBytes full = WriteBlob(*pose, &allocator);
    // Each node stores 40 bytes: translation 12, rotation 16 and scale 12, again without the
    // fourth components. With the count that makes 124.
    EXPECT_EQ(full.size(), 4u + 3u * 40u);
    SkeletonPose back;
    ASSERT_TRUE(ReadBlob(back, full, &allocator));
    ASSERT_EQ(back.m_Count, 3u);
    EXPECT_EQ(back.m_X[2].t.z, 3.0f);
    EXPECT_EQ(back.m_X[1].s.y, 5.0f);
    // The elements start 4 bytes into the stream, yet in memory they must begin on a 16-byte
    // boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back.m_X.Get()) % 16, 0u);
}

TEST(SkeletonStoredForm, DamagedSkeletonsAreRefused)
{
    struct Case
    {
        const char* name;
        // A node is its parent followed by its axes index, so word 3 is node 1's parent and word 6
        // is node 2's axes index.
        size_t word;  // index of the 32-bit word to replace in the three-node, two-axes stream
        uint32_t value;
        // Such a skeleton comes back with no nodes, which CheckSkeleton accepts; that is why these
        // cases have refused set to false.
        bool readsEmpty;   // the read itself drops the arrays
        bool refused;      // CheckSkeleton names a reason
    };
    // Words: 0 node count, 1..6 nodes, 7 id count, 8..10 ids, 11 axes count, then the axes.
    const Case cases[] = {
        {"a parent past its node", 3, 2, false, true},
        {"a second root", 3, 0xFFFFFFFFu, false, true},
        {"a rooted first node", 1, 0, false, true},
        {"an axes index past the array", 4, 2, false, true},
        {"an axes index below -1", 6, 0xFFFFFFF0u, false, true},
        {"ids fewer than nodes", 7, 2, true, false},
        {"a node count past the bytes", 0, 0x7FFFFFFFu, true, false},
        {"2^31 axes", 11, 0x80000000u, false, true},  // read as none: the nodes' axes are past it
    };
    ChainedAllocator allocator(MemLabel::Test);
    Skeleton* source = ThreeNodeSkeleton(allocator, 2);
    const BlobBytes bytes = WriteBlob(*source, &allocator);
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps the damage to a single word.
        BlobBytes damaged(bytes, MemLabel::Test);
        std::memcpy(damaged.data() + 4 * c.word, &c.value, 4);
        ChainedAllocator readAllocator(MemLabel::Test);
        Skeleton read;
        // The result is not tested, because damage such as a wrong parent is for CheckSkeleton to
        // find, not the read.
        ReadBlob(read, damaged, &readAllocator);
        if (c.readsEmpty)
        {
            EXPECT_EQ(read.m_Count, 0u) << c.name;
        }
        if (c.word == 11)
        {
            // The nodes keep their indices 0, 1, 0 while the axes array is now empty, and this
            // mismatch is what gets the skeleton refused.
            EXPECT_EQ(read.m_AxesCount, 0u) << c.name;
        }
        EXPECT_EQ(CheckSkeleton(read) != nullptr, c.refused) << c.name;
    }
}
