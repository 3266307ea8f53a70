// The bit formats of the packed vectors, byte for byte, and their reads of stored records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Meshes/PackedBitVector.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
std::vector<int> Bytes(const dynamic_array<uint8_t>& data)
{
    // Widened to int so that the bytes compare with the plain int lists in the tests.
    return std::vector<int>(data.begin(), data.end());
}

// Runs a value through the binary writer into memory; the tests then edit single bytes of the
// record.
template <class T>
dynamic_array<uint8_t> Write(T& value)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "v");
    writer.CompleteWriting();
    return bytes;
}

// Reports only whether the stream failed. Success does not mean that the counts in the record
// agree with its data, which is what IsConsistent is asked afterwards.
template <class T>
bool Read(T& value, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(kNoTransferOptions, MemLabel::Test);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "v");
    reader.EndReading();
    return !reader.HasFailed();
}
}  // namespace

TEST(PackedBitVector, QuaternionsPackToTheirBitsAndBack)
{
    struct Case
    {
        Quaternionf q;
        // The low three bits of the packed word: the index of the dropped component, plus 4 when
        // that component is negative. (0, 0, -1, 0) drops z, index 2, and gives 2 + 4 = 6.
        uint32_t header;
    };
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 1), 3},
        {Quaternionf(0, 0, -1, 0), 6},
        {Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 0},  // ties go to the lower index
        {Quaternionf(0, -0.8f, 0.6f, 0), 5},
    };
    for (const Case& c : cases)
    {
        PackedQuatVector packed;
        packed.PackQuats(&c.q, 1);
        ASSERT_EQ(packed.GetData().size(), 4u);
        EXPECT_EQ(packed.GetData()[0] & 7u, c.header) << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;
        Quaternionf back;
        packed.UnpackQuats(&back);
        // The coarsest field has 9 bits over -1 to 1, a step of 2/511 or about 0.0039, so the
        // tolerance is one step.
        EXPECT_NEAR(back.x, c.q.x, 0.004f);
        EXPECT_NEAR(back.y, c.q.y, 0.004f);
        EXPECT_NEAR(back.z, c.q.z, 0.004f);
        EXPECT_NEAR(back.w, c.q.w, 0.004f);
    }
    PackedQuatVector identity;
    const Quaternionf q(0, 0, 0, 1);
    identity.PackQuats(&q, 1);
    // As a little-endian word this is 0x7fdff7fb: header 3, then x in 9 bits as 255, y and z in 10
    // bits each as 511. Zero falls on 255.5 and 511.5 and is cut down to the code below.
    EXPECT_EQ(Bytes(identity.GetData()), (std::vector<int>{0xfb, 0xf7, 0xdf, 0x7f}));
    Quaternionf back;
    identity.UnpackQuats(&back);
    // 255 / 511 * 2 - 1 is about -0.00196 and 511 / 1023 * 2 - 1 about -0.00098, so a stored zero
    // does not come back exactly.
    EXPECT_NEAR(back.x, -0.00196f, 1e-5f);
    EXPECT_NEAR(back.y, -0.00098f, 1e-5f);
    EXPECT_NEAR(back.z, -0.00098f, 1e-5f);
    EXPECT_NEAR(back.w, 0.999997f, 1e-6f);
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    const float slopes[] = {0, 1, 2, 3};
    PackedFloatVector packed;
    packed.PackFloats(slopes, 4, 6, false);
    EXPECT_EQ(packed.GetStart(), 0.0f);
    EXPECT_EQ(packed.GetRange(), 3.0f);
    EXPECT_EQ(packed.GetBitSize(), 6);
    // The codes are 0, 21, 42 and 63 in 6 bits each, the first in the lowest bits: 0xfea540,
    // stored low byte first.
    EXPECT_EQ(Bytes(packed.GetData()), (std::vector<int>{0x40, 0xa5, 0xfe}));
    float out[4];
    packed.UnpackFloats(out, 1, sizeof(float));
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(slopes, slopes + 4));

    const float equal[] = {2.5f, 2.5f, 2.5f, 2.5f};
    PackedFloatVector flat;
    flat.PackFloats(equal, 4, 6, false);
    // A range of zero needs no codes: the bit size drops from the requested 6 to 0 and unpacking
    // yields the start value.
    EXPECT_EQ(flat.GetBitSize(), 0);
    EXPECT_TRUE(flat.GetData().empty());
    flat.UnpackFloats(out, 1, sizeof(float));
    EXPECT_EQ(out[3], 2.5f);

    PackedFloatVector empty;
    empty.PackFloats(nullptr, 0, 6, false);
    // With no items the minimum stays at +infinity and the maximum at -infinity, so their
    // difference is -infinity. That is not zero, and the requested bit size is kept.
    EXPECT_EQ(empty.GetRange(), -INFINITY);
    EXPECT_EQ(empty.GetStart(), INFINITY);
    EXPECT_EQ(empty.GetBitSize(), 6);
}

TEST(PackedBitVector, IntsTakeTheBitLengthOfTheLargest)
{
    const uint32_t values[] = {5, 0, 3, 7};
    PackedIntVector packed;
    packed.PackInts(values, 4);
    EXPECT_EQ(packed.GetBitSize(), 3);
    // Four values of 3 bits are 12 bits, rounded up to 2 bytes.
    EXPECT_EQ(packed.GetData().size(), 2u);
    uint32_t out[4];
    packed.UnpackInts(out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + 4), std::vector<uint32_t>(values, values + 4));
    const uint32_t zero = 0;
    PackedIntVector single;
    single.PackInts(&zero, 1);
    EXPECT_EQ(single.GetBitSize(), 0);
    EXPECT_TRUE(single.GetData().empty());
}

TEST(PackedBitVector, StoredRecordsThatPromiseMoreThanTheirDataAreInconsistent)
{
    const uint32_t values[] = {1000, 2000, 3000};
    PackedIntVector packed;
    packed.PackInts(values, 3);
    dynamic_array<uint8_t> bytes = Write(packed);
    PackedIntVector back;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_TRUE(back.IsConsistent());
    // m_NumItems 3 -> 300: the data holds three items' bits.
    bytes[0] = 44;
    // 300 is 1 * 256 + 44, low byte first. At 12 bits each, enough for 3000, that many items need
    // 450 bytes where three take 5.
    bytes[1] = 1;
    ASSERT_TRUE(Read(back, bytes));
    EXPECT_FALSE(back.IsConsistent());

    const Quaternionf q(0, 0, 0, 1);
    PackedQuatVector quats;
    quats.PackQuats(&q, 1);
    dynamic_array<uint8_t> quatBytes = Write(quats);
    quatBytes[0] = 2;
    PackedQuatVector quatsBack;
    ASSERT_TRUE(Read(quatsBack, quatBytes));
    EXPECT_FALSE(quatsBack.IsConsistent());
}

TEST(PackedBitVector, ValuesThatAreNotNumbersPackAsTheLowestCode)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternionf q(0.0f, nan, 0.0f, 1.0f);
    PackedQuatVector quats;
    quats.PackQuats(&q, 1);
    Quaternionf back;
    quats.UnpackQuats(&back);
    // Code 0 unpacks to exactly -1, the low end of a component's range.
    EXPECT_EQ(back.y, -1.0f);
    const float values[] = {0.0f, nan, 2.0f};
    PackedFloatVector floats;
    floats.PackFloats(values, 3, 6, false);
    float out[3];
    floats.UnpackFloats(out, 1, sizeof(float));
    EXPECT_EQ(out[0], 0.0f);
    // The NaN takes no part in the range, which stays 0 to 2, so its code 0 unpacks to the start.
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 2.0f);
}
