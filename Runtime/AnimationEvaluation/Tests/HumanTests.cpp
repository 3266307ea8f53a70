// The human constant: defaults, stored form in every read kind, the version-1 bone layout, the
// capacities of its fixed arrays, and the check of its indexes against a skeleton.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"

using namespace orvane;
using namespace orvane::human;
using orvane::memory::ChainedAllocator;

namespace
{
// Word offsets in the stream of a default human.
constexpr size_t kLeftHandCountByte = 40 + 12 + 4;
// Byte 192 of the stream holds the count word of the bone index array, with the entries right
// after it. The 128 covers two hands, each a count word and 15 indexes of four bytes. A change to
// the stored layout ahead of the array has to be followed here.
constexpr size_t kBoneIndexCountByte = 40 + 12 + 4 + 128 + 8;
}  // namespace

TEST(HumanConstant, DefaultsAndTheirStoredSize)
{
    ChainedAllocator allocator(MemLabel::Test);
    Human* human = blob::NewBlobElements<Human>(&allocator, 1);
    float sum = 0.0f;
    // The default masses are shares of the whole body, so they must add up to 1.
    for (float mass : human->m_HumanBoneMass)
        sum += mass;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(human->m_HumanBoneMass[kHips], 0.14545456f);
    EXPECT_FLOAT_EQ(human->m_HumanBoneMass[kLeftUpperLeg], 0.12121213f);
    EXPECT_EQ(human->m_HumanBoneMass[kJaw], 0.0f);
    EXPECT_EQ(human->m_HumanBoneIndex[kUpperChest], -1);
    // Comparing bits pins the float nearest to 0.05 exactly.
    EXPECT_EQ(FloatBits(human->m_ArmStretch), 0x3D4CCCCDu);

    // Writing also changes the human: null pointers are given targets from the allocator, which
    // the checks below look at.
    const BlobBytes bytes = WriteBlob(*human, &allocator);
    EXPECT_EQ(bytes.size(), 540u);
    // The writer gave the null pointers default targets: hands of −1.
    ASSERT_FALSE(human->m_LeftHand.IsNull());
    EXPECT_EQ(human->m_RightHand->m_HandBoneIndex[14], -1);
    ASSERT_FALSE(human->m_Skeleton.IsNull());
    EXPECT_EQ(human->m_Skeleton->m_Count, 0u);
}

TEST(HumanConstant, AHumanReadsBackInEveryKind)
{
    ChainedAllocator allocator(MemLabel::Test);
    Human* human = blob::NewBlobElements<Human>(&allocator, 1);
    // Runs from 30 down to 6, so no two bones share a value, and a shifted or partly read array
    // cannot match.
    for (int i = 0; i < kHumanBoneCount; ++i)
        human->m_HumanBoneIndex[i] = 30 - i;
    human->m_HumanBoneMass[3] = 0.25f;
    human->m_ArmTwist = 0.75f;
    human->m_HasTDoF = true;
    human->m_ColliderCount = 0;
    // This first write is needed although its bytes are not used further: it gives m_LeftHand a
    // target, which the next line writes through.
    const BlobBytes bytes = WriteBlob(*human, &allocator);
    human->m_LeftHand->m_HandBoneIndex[4] = 77;
    const BlobBytes withHand = WriteBlob(*human, &allocator);
    TypeTree tree;
    BlobTypeTree(*human, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    for (const ReadKind& kind : kReadKinds)
    {
        // Each kind reads into its own human with its own allocator, so nothing left by an earlier
        // kind can make a later one pass.
        ChainedAllocator readAllocator(MemLabel::Test);
        Human* read = blob::NewBlobElements<Human>(&readAllocator, 1);
        // The swapped input is made with the type tree, which tells where each value starts and
        // how wide it is.
        const BlobBytes input = kind.swapped ? Swapped(withHand, tree) : withHand;
        const bool ok = kind.checked ? ReadBlobChecked(*read, input, tree, &readAllocator, kind.options)
                                     : ReadBlob(*read, input, &readAllocator, kind.options);
        EXPECT_TRUE(ok) << kind.name;
        EXPECT_EQ(std::memcmp(read->m_HumanBoneIndex, human->m_HumanBoneIndex, sizeof read->m_HumanBoneIndex), 0) << kind.name;
        EXPECT_EQ(read->m_HumanBoneMass[3], 0.25f) << kind.name;
        EXPECT_EQ(read->m_ArmTwist, 0.75f) << kind.name;
        EXPECT_TRUE(read->m_HasTDoF) << kind.name;
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_FALSE(read->m_LeftHand.IsNull());
        EXPECT_EQ(read->m_LeftHand->m_HandBoneIndex[4], 77) << kind.name;
        EXPECT_TRUE(read->m_ColliderArray.IsNull()) << kind.name;
    }
}

TEST(HumanConstant, StoredCountsKeepToTheCapacities)
{
    ChainedAllocator allocator(MemLabel::Test);
    Human* human = blob::NewBlobElements<Human>(&allocator, 1);
    human->m_LeftHand.Set(blob::NewBlobElements<Hand>(&allocator, 1));
    for (int i = 0; i < kHandBoneCount; ++i)
        human->m_LeftHand->m_HandBoneIndex[i] = i;
    const BlobBytes bytes = WriteBlob(*human, &allocator);

    // A hand stored with 10 entries fills 0..9 and leaves the rest −1.
    BlobBytes shortHand(MemLabel::Test);
    shortHand.assign(bytes.begin(), bytes.begin() + kLeftHandCountByte);
    const int32_t ten = 10;
    shortHand.insert(shortHand.end(), reinterpret_cast<const uint8_t*>(&ten), reinterpret_cast<const uint8_t*>(&ten) + 4);
    // Copies the first ten entries, 40 bytes after the count word. The next line goes on at 64,
    // past the count and all 15 entries, so the stream is 20 bytes shorter.
    shortHand.insert(shortHand.end(), bytes.begin() + kLeftHandCountByte + 4, bytes.begin() + kLeftHandCountByte + 44);
    shortHand.insert(shortHand.end(), bytes.begin() + kLeftHandCountByte + 64, bytes.end());
    Human* read = blob::NewBlobElements<Human>(&allocator, 1);
    EXPECT_TRUE(ReadBlob(*read, shortHand, &allocator));
    EXPECT_EQ(read->m_LeftHand->m_HandBoneIndex[9], 9);
    EXPECT_EQ(read->m_LeftHand->m_HandBoneIndex[10], -1);
    // A field outside the hand still has its value, so the shorter array has not thrown the reader
    // off its place.
    EXPECT_EQ(read->m_Scale, 1.0f);

    // A bone array stored with 26 entries keeps 25 and passes over the surplus.
    BlobBytes longBones(bytes, MemLabel::Test);
    const int32_t count = 26, extra = 99;
    std::memcpy(longBones.data() + kBoneIndexCountByte, &count, 4);
    // The extra entry goes in after the 25 real ones, 100 bytes past the count word, so everything
    // behind it moves by four bytes.
    longBones.insert(longBones.begin() + kBoneIndexCountByte + 4 + 100, reinterpret_cast<const uint8_t*>(&extra),
                     reinterpret_cast<const uint8_t*>(&extra) + 4);
    Human* wide = blob::NewBlobElements<Human>(&allocator, 1);
    EXPECT_TRUE(ReadBlob(*wide, longBones, &allocator));
    // The masses come out right only if the reader steps over the surplus entry instead of taking
    // it for the data that follows.
    EXPECT_FLOAT_EQ(wide->m_HumanBoneMass[kHips], 0.14545456f);
    EXPECT_EQ(wide->m_Scale, 1.0f);
}

TEST(HumanConstant, AVersionOneHumanGainsUpperChestAsAbsent)
{
    ChainedAllocator allocator(MemLabel::Test);
    Human* human = blob::NewBlobElements<Human>(&allocator, 1);
    for (int i = 0; i < kHumanBoneCount; ++i)
        human->m_HumanBoneIndex[i] = 100 + i;
    const BlobBytes bytes = WriteBlob(*human, &allocator);
    TypeTree tree;
    BlobTypeTree(*human, tree);
    // Only the tree is marked as version 1. The checked read takes the stored version from it and
    // so chooses the older bone layout.
    tree.GetNode(tree.Root()).m_Version = 1;

    // 24 stored bones: the 25th entry of the stream dropped.
    BlobBytes old(bytes, MemLabel::Test);
    const int32_t count = 24;
    std::memcpy(old.data() + kBoneIndexCountByte, &count, 4);
    // Removes the entry at index 24, which held 124, leaving 100 to 123 in the stream.
    old.erase(old.begin() + kBoneIndexCountByte + 4 + 96, old.begin() + kBoneIndexCountByte + 4 + 100);
    Human* read = blob::NewBlobElements<Human>(&allocator, 1);
    EXPECT_TRUE(ReadBlobChecked(*read, old, tree, &allocator));
    EXPECT_EQ(read->m_HumanBoneIndex[8], 108);
    EXPECT_EQ(read->m_HumanBoneIndex[kUpperChest], -1);
    // Bones after the upper chest move up by one: stored entry 9 lands at index 10, and stored
    // entry 23 at index 24.
    EXPECT_EQ(read->m_HumanBoneIndex[10], 109);
    EXPECT_EQ(read->m_HumanBoneIndex[24], 123);
    EXPECT_EQ(read->m_Scale, 1.0f);
}

TEST(HumanConstant, IndexesAreCheckedAgainstTheSkeleton)
{
    ChainedAllocator allocator(MemLabel::Test);
    // Thirty nodes make 0 to 29 the valid indexes, so the 30 used in the table is the first one
    // past the end.
    skeleton::Skeleton* rig = skeleton::AllocSkeleton(30, 0, allocator);
    struct Case
    {
        const char* name;
        int bone;        // human bone to change, or −1
        int32_t value;
        int finger;      // left-hand entry to change, or −1
        int32_t collider;
        bool accepted;
    };
    // The rows separate absent from invalid: -1 is accepted for a bone the human can do without,
    // such as the neck, but refused for the hips, the head or the left hand. -2 is refused even
    // for the neck.
    const Case cases[] = {
        {"every bone mapped", -1, 0, -1, -1, true},
        {"no chest, neck or eyes", kChest, -1, -1, -1, true},
        {"no neck", kNeck, -1, -1, -1, true},
        {"a bone past the skeleton", kJaw, 30, -1, -1, false},
        {"a negative bone", kNeck, -2, -1, -1, false},
        {"no hips", kHips, -1, -1, -1, false},
        {"no left hand", kLeftHand, -1, -1, -1, false},
        {"no head", kHead, -1, -1, -1, false},
        {"a finger past the skeleton", -1, 0, 3, -1, false},
        {"a collider past the array", -1, 0, -1, 0, false},
    };
    for (const Case& c : cases)
    {
        Human* human = blob::NewBlobElements<Human>(&allocator, 1);
        // Maps the bones to nodes 1 to 25, all inside the skeleton, so a refusal can come only
        // from what the row changes.
        for (int i = 0; i < kHumanBoneCount; ++i)
            human->m_HumanBoneIndex[i] = i + 1;
        human->m_LeftHand.Set(blob::NewBlobElements<Hand>(&allocator, 1));
        if (c.bone >= 0)
            human->m_HumanBoneIndex[c.bone] = c.value;
        if (c.finger >= 0)
            human->m_LeftHand->m_HandBoneIndex[c.finger] = 31;
        // Written in every row: -1 means no collider, while 0 is already past the end, as this
        // human has no collider array.
        human->m_ColliderIndex[kSpine] = c.collider;
        // CheckHuman returns null when it accepts the human, so the comparison with null is what
        // is matched against the row.
        EXPECT_EQ(CheckHuman(*human, *rig) == nullptr, c.accepted) << c.name;
    }
}
