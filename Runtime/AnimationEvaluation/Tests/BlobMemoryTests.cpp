// Offset pointers, the three allocators and the blob rules of every transfer kind.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"

using namespace orvane;
using orvane::memory::ChainedAllocator;
using orvane::memory::InPlaceAllocator;

namespace
{
// Pins down the memory rules behind serialized animation constants: self-relative pointers,
// allocator placement, and what a read does with short, surplus, renamed or damaged data. The
// serialization tests build a value, turn it into bytes with WriteBlob and read them back through
// ReadBlob or ReadBlobChecked. The checked form also takes a type tree, which a test may edit to
// imitate data of another layout. Arrays that were read live in the allocator passed to the read,
// so it has to outlive the value. Many expectations rest on exact byte positions and on the order
// of earlier calls.
struct Linked
{
    OffsetPtr<float> link;
    float target = 0.0f;
};

// Gives the block's own address as bytes, so that a test can state how far behind it the data
// begins.
uint8_t* BlockBytes(const ChainedAllocator::Block* block)
{
    return reinterpret_cast<uint8_t*>(const_cast<ChainedAllocator::Block*>(block));
}
}  // namespace

// An OffsetPtr stores the distance from its own address to the target. Copying both together keeps
// that distance true, while copying the pointer alone would aim it at whatever lies equally far
// from its new place.
TEST(BlobMemory, AnOffsetPointerMovedWithItsTargetKeepsItsOffsetAndTarget)
{
    alignas(16) uint8_t first[64] = {};
    alignas(16) uint8_t second[96] = {};
    // The target lies before the pointer: the stored offset is negative.
    float* target = reinterpret_cast<float*>(first);
    // The pointer is built at byte 24 and its target is at byte 0, so the stored offset is 0 - 24
    // = -24.
    OffsetPtr<float>* link = new (first + 24) OffsetPtr<float>();
    *target = 42.0f;
    link->Set(target);
    EXPECT_EQ(link->GetOffset(), -24);
    EXPECT_EQ(link->Get(), target);
    // Moving the whole record by any distance keeps both.
    std::memcpy(second + 40, first, 32);
    // The copy starts at byte 40, so its pointer sits at 40 + 24 = 64 and resolves to 64 - 24 =
    // 40, inside second. An absolute address would still lead back to first.
    const OffsetPtr<float>* moved = reinterpret_cast<const OffsetPtr<float>*>(second + 64);
    EXPECT_EQ(moved->GetOffset(), -24);
    EXPECT_EQ(moved->Get(), reinterpret_cast<float*>(second + 40));
    EXPECT_EQ(*moved->Get(), 42.0f);
    Linked null;
    EXPECT_TRUE(null.link.IsNull());
    // Null has to be stored as 0, not as the distance to address 0, which would change whenever
    // the record moves.
    null.link.Set(nullptr);
    EXPECT_EQ(null.link.GetOffset(), 0);
}

TEST(BlobMemory, TheChainedAllocatorFollowsItsBlockRules)
{
    ChainedAllocator chain(MemLabel::Test, 4096);
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    // A request larger than a block gets a block of its own size, filled by it.
    uint8_t* big = static_cast<uint8_t*>(chain.Allocate(10000, 16));
    ASSERT_NE(big, nullptr);
    const ChainedAllocator::Block* first = chain.GetFirstBlock();
    EXPECT_EQ(first->capacity, 10000u);
    // The data begins 32 bytes after the block's address.
    EXPECT_EQ(big, BlockBytes(first) + 32);
    EXPECT_EQ(chain.GetCurrentPosition(), big + 10000);
    // The 10000-byte block is full, so even one byte opens a second block, now of the default
    // 4096.
    uint8_t* one = static_cast<uint8_t*>(chain.Allocate(1, 1));
    const ChainedAllocator::Block* second = chain.GetLastBlock();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->capacity, 4096u);
    EXPECT_EQ(one, second->dataStart);

    ChainedAllocator fresh(MemLabel::Test, 4096);
    uint8_t* a = static_cast<uint8_t*>(fresh.Allocate(4, 16));
    EXPECT_EQ(a, BlockBytes(fresh.GetFirstBlock()) + 32);
    EXPECT_EQ(fresh.GetFirstBlock()->capacity, 4096u);
    EXPECT_EQ(fresh.Allocate(4, 4), a + 4);
    // The position is a + 8 here; 16-byte alignment rounds it up to a + 16, and the request ends
    // at a + 24.
    EXPECT_EQ(fresh.Allocate(8, 16), a + 16);
    // Reserve(0) changes nothing; Reserve(100) opens a block that later requests fill first.
    uint8_t* before = fresh.GetCurrentPosition();
    EXPECT_TRUE(fresh.Reserve(0));
    EXPECT_EQ(fresh.GetCurrentPosition(), before);
    // The current block still has 4096 - 24 = 4072 bytes free, yet a new block of just 100 is
    // opened. The requests for 60 and 40 bytes then fill it exactly.
    EXPECT_TRUE(fresh.Reserve(100));
    const ChainedAllocator::Block* reserved = fresh.GetLastBlock();
    EXPECT_EQ(reserved->capacity, 100u);
    EXPECT_EQ(reserved->dataStart, BlockBytes(reserved) + 32);
    EXPECT_EQ(fresh.Allocate(60, 4), reserved->dataStart);
    EXPECT_EQ(fresh.Allocate(40, 4), reserved->dataStart + 60);
    EXPECT_NE(fresh.Allocate(4, 4), reserved->dataStart + 100);  // full: a new block
    // Release returns the chain to its starting state, and the same object can allocate again.
    // Pointers handed out earlier, such as a and reserved, must not be used after this.
    fresh.Release();
    EXPECT_EQ(fresh.GetFirstBlock(), nullptr);
    EXPECT_EQ(fresh.GetCurrentPosition(), nullptr);
    // A larger alignment than 16 still fits inside its block.
    uint8_t* wide = static_cast<uint8_t*>(fresh.Allocate(4096, 64));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
    // Rounding up to 64 can move the data past dataStart, so the capacity has to leave room for
    // that gap as well.
    EXPECT_LE(wide + 4096, fresh.GetLastBlock()->dataStart + fresh.GetLastBlock()->capacity);
}

// A refused request must leave the allocator unchanged: 40 + 57 = 97 exceeds 96 and gives null
// with 40 bytes still used, so the next 56 bytes end exactly at 96.
TEST(BlobMemory, TheInPlaceAllocatorNeverPassesItsBuffer)
{
    alignas(64) uint8_t buffer[96];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(40, 16), buffer);
    EXPECT_EQ(allocator.Allocate(57, 1), nullptr);  // would end one byte past the buffer
    EXPECT_EQ(allocator.GetUsed(), 40u);
    EXPECT_EQ(allocator.Allocate(56, 1), buffer + 40);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
}

// The 932 bytes are 68 ahead of the goals, 4 + 4 * 64 for the goals with their count, 2 * 140
// after them, 4 + 55 * 4 for the muscles and 100 for the rest.
TEST(BlobMemory, AHumanPoseStoresItsCapacitiesIn932Bytes)
{
    human::HumanPose pose;
    BlobBytes bytes = WriteBlob(pose, nullptr);
    EXPECT_EQ(bytes.size(), 932u);
    TypeTree tree;
    BlobTypeTree(pose, tree);
    human::HumanPose plain, swapped;
    // The bytes hold 0 for this muscle, so the 7 shows that a read overwrites what the target
    // held.
    plain.m_DoFArray[3] = 7.0f;
    ASSERT_TRUE(ReadBlob(plain, bytes, nullptr));
    ASSERT_TRUE(ReadBlob(swapped, Swapped(bytes, tree), nullptr, kSwapEndianess));
    for (const human::HumanPose* read : {&plain, &swapped})
    {
        EXPECT_EQ(read->m_RootX.q.w, 1.0f);
        EXPECT_EQ(read->m_RootX.s.y, 1.0f);
        EXPECT_EQ(read->m_GoalArray[3].m_X.s.z, 1.0f);
        EXPECT_EQ(read->m_DoFArray[3], 0.0f);
        EXPECT_EQ(read->m_TDoFArray[7].z, 0.0f);
    }
    // Every stored value alike (the poses' own bytes hold padding, which no read or copy keeps).
    const BlobBytes plainBytes = WriteBlob(plain, nullptr), swappedBytes = WriteBlob(swapped, nullptr);
    ASSERT_EQ(plainBytes.size(), swappedBytes.size());
    EXPECT_EQ(std::memcmp(plainBytes.data(), swappedBytes.data(), plainBytes.size()), 0);
}

// A static vector has a fixed capacity in memory but a stored count, and the two can differ. The
// test tries counts below the capacity, a count above it, and a field the type tree does not name.
TEST(BlobMemory, StaticVectorsKeepTheirCapacityAndThePreviousValues)
{
    human::HumanPose pose;
    // Muscle 54 is the last of 55 and goal 2 the first beyond a count of 2. The translation value
    // comes after both arrays in the stream, so it reads correctly only if the reader's position
    // is still right.
    pose.m_DoFArray[54] = 3.0f;
    pose.m_GoalArray[2].m_WeightT = 0.5f;
    pose.m_TDoFArray[0].x = 9.0f;
    BlobBytes bytes = WriteBlob(pose, nullptr);
    // The muscles stored with count 0 (the 55 values dropped from the stream), and the goals
    // with count 2 (the hand goals dropped).
    const size_t goalsAt = 40 + 12 + 16;
    // The goals begin at 68 and the muscles at 68 + 4 + 256 + 280 = 608. Both positions are those
    // of a 4-byte count, with the elements right behind it.
    const size_t musclesAt = goalsAt + 4 + 4 * 64 + 2 * 140;
    BlobBytes shorter(MemLabel::Test);
    shorter.assign(bytes.begin(), bytes.begin() + goalsAt);
    const int32_t two = 2, zero = 0;
    shorter.insert(shorter.end(), reinterpret_cast<const uint8_t*>(&two), reinterpret_cast<const uint8_t*>(&two) + 4);
    shorter.insert(shorter.end(), bytes.begin() + goalsAt + 4, bytes.begin() + goalsAt + 4 + 2 * 64);
    // Copying resumes past all four stored goals, which drops goals 2 and 3 but keeps the 280
    // bytes between them and the muscles.
    shorter.insert(shorter.end(), bytes.begin() + goalsAt + 4 + 4 * 64, bytes.begin() + musclesAt);
    shorter.insert(shorter.end(), reinterpret_cast<const uint8_t*>(&zero), reinterpret_cast<const uint8_t*>(&zero) + 4);
    shorter.insert(shorter.end(), bytes.begin() + musclesAt + 4 + 55 * 4, bytes.end());
    human::HumanPose read;
    // The -1 marks differ from the 3.0 and 0.5 that were written, and they must survive because
    // elements beyond the stored count are left alone.
    read.m_DoFArray[54] = -1.0f;
    read.m_GoalArray[2].m_WeightT = -1.0f;
    ASSERT_TRUE(ReadBlob(read, shorter, nullptr));
    EXPECT_EQ(read.m_DoFArray[54], -1.0f);
    EXPECT_EQ(read.m_GoalArray[2].m_WeightT, -1.0f);
    EXPECT_EQ(read.m_TDoFArray[0].x, 9.0f);

    // A stored count above the capacity keeps the first 55 and reads on past the surplus.
    BlobBytes longer(MemLabel::Test);
    const int32_t fiftySeven = 57;
    const float extra[2] = {100.0f, 200.0f};
    longer.assign(bytes.begin(), bytes.begin() + musclesAt);
    longer.insert(longer.end(), reinterpret_cast<const uint8_t*>(&fiftySeven), reinterpret_cast<const uint8_t*>(&fiftySeven) + 4);
    longer.insert(longer.end(), bytes.begin() + musclesAt + 4, bytes.begin() + musclesAt + 4 + 55 * 4);
    // If the read stopped after 55 values, the bits of 100.0 would be taken for the next array's
    // count and the 9.0 would be lost.
    longer.insert(longer.end(), reinterpret_cast<const uint8_t*>(extra), reinterpret_cast<const uint8_t*>(extra) + 8);
    longer.insert(longer.end(), bytes.begin() + musclesAt + 4 + 55 * 4, bytes.end());
    human::HumanPose surplus;
    ASSERT_TRUE(ReadBlob(surplus, longer, nullptr));
    EXPECT_EQ(surplus.m_DoFArray[54], 3.0f);
    EXPECT_EQ(surplus.m_TDoFArray[0].x, 9.0f);

    // The checked read of data whose pose lacks the translation degrees of freedom.
    TypeTree tree;
    BlobTypeTree(pose, tree);
    // The renamed node hides m_TDoFArray from the checked read although its bytes are still there.
    // The field keeps its initial 0, not the stored 9.0, and the muscles are still found.
    tree.SetFieldName(tree.Root().FindChild("m_TDoFArray"), "m_Unused");
    human::HumanPose checked;
    ASSERT_TRUE(ReadBlobChecked(checked, bytes, tree, nullptr));
    EXPECT_EQ(checked.m_TDoFArray[0].x, 0.0f);
    EXPECT_EQ(checked.m_DoFArray[54], 3.0f);
}

// The constant is null going into the write, so TransferMuscleClip has to create one in the
// allocator and hand it back. The allocator is an argument here, not user data as in WriteBlob.
TEST(BlobMemory, AConstantWrittenWithoutOneGetsEveryDefault)
{
    ChainedAllocator allocator(MemLabel::Test);
    animation::ClipMuscleConstant* constant = nullptr;
    uint32_t size = 0;
    bool refused = false;
    BlobBytes bytes(MemLabel::Test);
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(kNoTransferOptions);
        writer.SetCacheWriter(cacher);
        animation::TransferMuscleClip(writer, constant, size, allocator, refused);
        writer.CompleteWriting();
    }
    ASSERT_NE(constant, nullptr);
    ASSERT_NE(constant->m_Clip.Get(), nullptr);
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    for (int32_t index : constant->m_IndexArray)
        EXPECT_EQ(index, -1);
    // size, pose, 4 transforms, speed, a zero Clip (9 words with its empty binding), 6 floats,
    // 161 indexes with their count, two empty arrays, 11 flags and the padding.
    EXPECT_EQ(bytes.size(), 4u + 932 + 160 + 12 + 36 + 24 + 4 + 161 * 4 + 8 + 12);
    // The total above is 1836. Its 9 Clip words are 2 streamed, 5 dense, 1 constant and 1 for the
    // binding, as an empty array costs just its count. The last 12 bytes are the 11 flags and one
    // padding byte, which is the final 0 in expected.
    const uint8_t* flags = bytes.data() + bytes.size() - 12;
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<int>(flags, flags + 12), expected);

    // Reading those bytes back creates the constant and its Clip.
    animation::ClipMuscleConstant* read = nullptr;
    ChainedAllocator readAllocator(MemLabel::Test);
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Test);
    reader.InitRead(cacher, 0, bytes.size());
    animation::TransferMuscleClip(reader, read, size, readAllocator, refused);
    reader.EndReading();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->m_Clip.Get(), nullptr);
    EXPECT_NE(read->m_Clip->m_Binding.Get(), nullptr);
    EXPECT_TRUE(read->m_StartAtOrigin);
    EXPECT_TRUE(read->m_KeepOriginalPositionY);
    EXPECT_FALSE(reader.HasFailed());
}

namespace
{
// A constant with two streamed, three dense and four constant curves, and a described value.
animation::ClipMuscleConstant* MakeFullConstant(ChainedAllocator& allocator)
{
    // The parts add up to 2 + 3 + 4 = 9 curves. A frame takes 2 words plus 5 for each key, so the
    // streamed data has 12 + 7 + 12 = 31 words.
    ClipData data;
    AppendFrame(data.streamed, 0.0f, {{0, 0, 0, 1, 0}, {1, 1, 2, 3, 4}});
    AppendFrame(data.streamed, 1.0f, {{0, 0, 0, 0, 5}});
    AppendFrame(data.streamed, std::numeric_limits<float>::infinity(), {{0, 0, 0, 0, 5}, {1, 0, 0, 0, 6}});
    data.streamedCurves = 2;
    data.denseFrames = 3;
    data.denseCurves = 3;
    data.denseRate = 4.0f;
    // Samples are stored frame by frame: 0, 10, 20 are the three curves of the first frame. Index
    // 8 is thus the last sample, 22.
    data.dense = {0, 10, 20, 1, 11, 21, 2, 12, 22};
    data.constants = {7, 8, 9, 10};
    animation::ClipMuscleConstant* constant = BuildMuscleClip(allocator, data);
    animation::ValueArrayConstant& binding = *constant->m_Clip->m_Binding;
    const std::vector<animation::ValueConstant> values = {{11, animation::kFloatType, 0}, {12, animation::kPositionType, 1}};
    FillBlobArray(allocator, binding.m_ValueArray, binding.m_Count, values);
    const std::vector<animation::ValueDelta> deltas(9, animation::ValueDelta{1.0f, 2.0f});
    FillBlobArray(allocator, constant->m_ValueArrayDelta, constant->m_ValueArrayDeltaCount, deltas);
    // The largest curve index, 8, goes in slot 7, and the last of the 161 slots gets 0. Unset
    // slots hold -1, so 0 is a real index.
    constant->m_IndexArray[7] = 8;
    constant->m_IndexArray[160] = 0;
    constant->m_DeltaPose.m_GoalArray[1].m_HintT.y = 0.25f;
    constant->m_StartX.q = {0.0f, 0.7071068f, 0.0f, 0.7071068f};
    constant->m_LoopTime = true;
    constant->m_HeightFromFeet = true;
    return constant;
}
}  // namespace

// The constant is written once and each read kind starts from those bytes, so a failure belongs to
// the kind named in its message.
TEST(BlobMemory, AConstantComesBackEqualFromEveryTransferKind)
{
    ChainedAllocator allocator(MemLabel::Test);
    animation::ClipMuscleConstant& original = *MakeFullConstant(allocator);
    ASSERT_EQ(animation::CheckClipMuscleConstant(original), nullptr);
    const BlobBytes written = WriteBlob(original, &allocator);
    TypeTree tree;
    BlobTypeTree(original, tree);

    for (const ReadKind& kind : kReadKinds)
    {
        ChainedAllocator readAllocator(MemLabel::Test);
        // The constant is on the stack while its arrays are in readAllocator. That allocator is
        // declared first and therefore destroyed last.
        animation::ClipMuscleConstant read;
        const BlobBytes bytes = kind.swapped ? Swapped(written, tree) : BlobBytes(written, MemLabel::Test);
        ASSERT_TRUE(kind.checked ? ReadBlobChecked(read, bytes, tree, &readAllocator, kind.options)
                                 : ReadBlob(read, bytes, &readAllocator, kind.options))
            << kind.name;
        EXPECT_EQ(animation::CheckClipMuscleConstant(read), nullptr) << kind.name;
        const animation::Clip& clip = *read.m_Clip;
        EXPECT_EQ(clip.m_StreamedClip.dataSize, original.m_Clip->m_StreamedClip.dataSize) << kind.name;
        // Streamed words mix integers, such as key counts, with float bits, so they are compared
        // as raw bytes: 31 * 4 = 124.
        EXPECT_EQ(std::memcmp(clip.m_StreamedClip.data.Get(), original.m_Clip->m_StreamedClip.data.Get(),
                              clip.m_StreamedClip.dataSize * 4), 0) << kind.name;
        EXPECT_EQ(clip.m_DenseClip.m_SampleArray[8], 22.0f) << kind.name;
        EXPECT_EQ(clip.m_ConstantClip.data[3], 10.0f) << kind.name;
        EXPECT_EQ(clip.m_Binding->m_ValueArray[1].m_ID, 12u) << kind.name;
        EXPECT_EQ(read.m_ValueArrayDelta[8].m_Stop, 2.0f) << kind.name;
        EXPECT_EQ(read.m_IndexArray[7], 8) << kind.name;
        EXPECT_EQ(read.m_StartX.q.y, 0.7071068f) << kind.name;
        EXPECT_EQ(read.m_DeltaPose.m_GoalArray[1].m_HintT.y, 0.25f) << kind.name;
        EXPECT_TRUE(read.m_HeightFromFeet) << kind.name;
        // Every stored field: the second write gives the first write's bytes.
        const BlobBytes again = WriteBlob(read, &readAllocator);
        // Written bytes are compared because the structs themselves hold offsets and padding that
        // may differ between equal constants.
        EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(written.begin(), written.end()))
            << kind.name;
    }
    // The reference remap visits nothing in a constant.
    RemapPPtrTransfer remap(kNoTransferOptions, true);
    remap.Transfer(original, "Base");
}

TEST(BlobMemory, MuscleClipVersionConversionsOfTheCheckedRead)
{
    ChainedAllocator allocator(MemLabel::Test);
    animation::ClipMuscleConstant& original = *MakeFullConstant(allocator);
    // With the stored loop time false and the loop blend true, a loop time of true after reading
    // cannot come from the stored m_LoopTime.
    original.m_LoopTime = false;
    original.m_LoopBlend = true;
    original.m_IndexArray[48] = 5;
    original.m_IndexArray[157] = 6;
    original.m_IndexArray[160] = -1;
    const BlobBytes bytes = WriteBlob(original, &allocator);
    for (int16_t version : {1, 2, 3})
    {
        // The tree is generated anew in each pass, as the edited version and name would otherwise
        // carry over. The bytes stay the same.
        TypeTree tree;
        BlobTypeTree(original, tree);
        tree.GetNode(tree.Root()).m_Version = version;
        if (version == 1)
            tree.SetFieldName(tree.Root().FindChild("m_LoopTime"), "m_Unused");
        ChainedAllocator readAllocator(MemLabel::Test);
        animation::ClipMuscleConstant read;
        ASSERT_TRUE(ReadBlobChecked(read, bytes, tree, &readAllocator)) << version;
        EXPECT_EQ(read.m_LoopTime, version == 1) << version;
        if (version <= 2)
        {
            // Up to version 2 three slots are opened at 48: 48 + 3 = 51, 157 + 3 = 160, and 48 to
            // 50 become -1. Version 3 leaves the indexes in place.
            EXPECT_EQ(read.m_IndexArray[51], 5);
            EXPECT_EQ(read.m_IndexArray[160], 6);
            EXPECT_EQ(read.m_IndexArray[48], -1);
            EXPECT_EQ(read.m_IndexArray[49], -1);
            EXPECT_EQ(read.m_IndexArray[50], -1);
        }
        else
        {
            EXPECT_EQ(read.m_IndexArray[48], 5);
            EXPECT_EQ(read.m_IndexArray[157], 6);
        }
    }
}

TEST(BlobMemory, ValueArrayConstantsReadWithoutAStoredType)
{
    ChainedAllocator allocator(MemLabel::Test);
    animation::ValueArrayConstant constant;
    // ID 5 occurs twice, and the lookup must return the first match, 0 rather than 2.
    const std::vector<animation::ValueConstant> values = {{5, 1, 0}, {7, 4, 1}, {5, 6, 2}};
    FillBlobArray(allocator, constant.m_ValueArray, constant.m_Count, values);
    EXPECT_EQ(animation::FindValueIndex(&constant, 5), 0);
    EXPECT_EQ(animation::FindValueIndex(&constant, 7), 1);
    EXPECT_EQ(animation::FindValueIndex(&constant, 9), -1);
    // A null array gives -1 just like a missing ID, so a caller has to check for a negative index
    // before using it.
    EXPECT_EQ(animation::FindValueIndex(nullptr, 5), -1);
    const BlobBytes bytes = WriteBlob(constant, &allocator);
    TypeTree tree;
    BlobTypeTree(constant, tree);
    // The path leads from the field to its array node, then past that node's first child to the
    // second, which describes one element. A rename there affects all three elements.
    TypeTreeIterator element = tree.Root().FindChild("m_ValueArray").FirstChild().FirstChild().NextSibling();
    tree.SetFieldName(element.FindChild("m_Type"), "m_Unused");
    ChainedAllocator readAllocator(MemLabel::Test);
    animation::ValueArrayConstant read;
    ASSERT_TRUE(ReadBlobChecked(read, bytes, tree, &readAllocator));
    ASSERT_EQ(read.m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.m_ValueArray[i].m_Type, animation::kLastType);
        EXPECT_EQ(read.m_ValueArray[i].m_Index, i);
    }
    // An empty array reads as count 0 and a null offset, and writes only its count.
    animation::ValueArrayConstant empty;
    const BlobBytes emptyBytes = WriteBlob(empty, &allocator);
    EXPECT_EQ(emptyBytes.size(), 4u);
    animation::ValueArrayConstant emptyRead;
    ASSERT_TRUE(ReadBlob(emptyRead, emptyBytes, &readAllocator));
    EXPECT_EQ(emptyRead.m_Count, 0u);
    EXPECT_TRUE(emptyRead.m_ValueArray.IsNull());
}

// An impossible count must be refused before storage is taken for it: the read fails, the clip
// stays empty and the allocator has no block.
TEST(BlobMemory, StoredCountsBeyondTheBytesAreRefused)
{
    ChainedAllocator allocator(MemLabel::Test);
    animation::ConstantClip clip;
    const std::vector<float> values = {1, 2, 3};
    FillBlobArray(allocator, clip.data, clip.dataSize, values);
    BlobBytes bytes = WriteBlob(clip, &allocator);
    const int32_t huge = 0x7fffffff;
    // The count is the first 4 bytes. It now claims 2147483647 floats, about 8.6 GB, while just 12
    // bytes of values follow.
    std::memcpy(bytes.data(), &huge, 4);
    TypeTree tree;
    BlobTypeTree(clip, tree);
    for (bool checked : {false, true})
    {
        ChainedAllocator readAllocator(MemLabel::Test);
        animation::ConstantClip read;
        LogCapture log;
        EXPECT_FALSE(checked ? ReadBlobChecked(read, bytes, tree, &readAllocator) : ReadBlob(read, bytes, &readAllocator));
        EXPECT_EQ(read.dataSize, 0u);
        EXPECT_TRUE(read.data.IsNull());
        EXPECT_EQ(readAllocator.GetFirstBlock(), nullptr);
    }
}
