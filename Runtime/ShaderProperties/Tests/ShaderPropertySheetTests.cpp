/*
 * Exercises the sheet that stores shader values by name and type. Name ids and descriptors lie in
 * two parallel arrays grouped by type, floats first and buffers last, and the descriptors point by
 * offset into one value buffer. Setters convert flagged colours to linear on the way in and
 * getters convert them back. The same arrays are hashed, written to a byte stream, read in place
 * from it and copied into a caller's block. The last test merges queued entries into an existing
 * sheet.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <xxhash.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
int32_t Name(const char* text)
{
    return ShaderPropertyName::Find(text);
}

// The colour-space query is a function without arguments, so the wanted value reaches it through
// this variable.
int32_t s_ColorSpace = kGammaColorSpace;
int32_t TestColorSpace()
{
    return s_ColorSpace;
}

// Sets the project's colour space for one test.
struct ColorSpaceScope
{
    explicit ColorSpaceScope(int32_t space)
    {
        s_ColorSpace = space;
        SetActiveColorSpaceQuery(&TestColorSpace);
    }
    // Removing the query keeps one test's colour space from reaching the next, also when an ASSERT
    // leaves the test early.
    ~ColorSpaceScope() { SetActiveColorSpaceQuery(nullptr); }
};

float StoredFloat(const ShaderPropertySheet& sheet, int32_t id)
{
    float value;
    // Reads the raw bytes and so bypasses the conversion in GetFloat. The property must be
    // present, as the offset is not checked.
    std::memcpy(&value, sheet.GetValueData(sheet.FindFloatOffset(id)), 4);
    return value;
}

Vector4f StoredVector(const ShaderPropertySheet& sheet, int32_t id)
{
    Vector4f value;
    std::memcpy(&value, sheet.GetValueData(sheet.FindVectorOffset(id)), 16);
    return value;
}
}  // namespace

TEST(ShaderPropertySheet, ValuesAreKeptPerNameAndType)
{
    ShaderPropertySheet sheet;
    const int32_t id = Name("_Value");
    sheet.SetFloat(id, 2.0f);
    sheet.SetVector(id, Vector4f(1, 2, 3, 4));   // another type: its own property
    sheet.SetFloat(id, 3.0f);                    // replaces
    EXPECT_EQ(2, sheet.GetPropertyCount());
    ShaderPropertySheet::Value value;
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyFloat, value));
    EXPECT_EQ(1, value.count);
    EXPECT_EQ(3.0f, *static_cast<const float*>(value.data));
    ASSERT_TRUE(sheet.Find(id, kShaderPropertyVector, value));
    EXPECT_EQ(3.0f, static_cast<const Vector4f*>(value.data)->z);
    EXPECT_FALSE(sheet.Find(id, kShaderPropertyMatrix, value));
    EXPECT_TRUE(sheet.HasProperty(id));
    EXPECT_FALSE(sheet.HasProperty(Name("_Other")));

    sheet.SetBuffer(Name("_Data"), 0x1234);
    ASSERT_TRUE(sheet.Find(Name("_Data"), kShaderPropertyBuffer, value));
    uint32_t handle;
    std::memcpy(&handle, value.data, 4);
    EXPECT_EQ(0x1234u, handle);
    sheet.SetTexture(Name("_MainTex"), 77, 2);
    const ShaderTextureValue texture = sheet.GetTextureValue(sheet.FindProperty(Name("_MainTex")));
    EXPECT_EQ(77u, texture.textureID);
    EXPECT_EQ(2, texture.dimension);
    // Binding a texture of dimension 2 does not change what the property expects: that stays 1,
    // and the default texture and the scale-offset vector stay at -1 for none.
    EXPECT_EQ(1, texture.expectedDimension);
    EXPECT_EQ(-1, texture.defaultTexture);
    EXPECT_EQ(-1, texture.scaleOffsetIndex);

    sheet.Clear();
    EXPECT_FALSE(sheet.Has(id, kShaderPropertyFloat));
    EXPECT_EQ(0, sheet.GetPropertyCount());
}

TEST(ShaderPropertySheet, AddingToAnEarlierTypeShiftsIndicesButNotOffsets)
{
    ShaderPropertySheet sheet;
    const int32_t a = Name("_A"), b = Name("_B"), f = Name("_F");
    sheet.SetVector(a, Vector4f(1, 1, 1, 1));
    sheet.SetVector(b, Vector4f(2, 2, 2, 2));
    const int32_t offsetA = sheet.FindVectorOffset(a), offsetB = sheet.FindVectorOffset(b);
    EXPECT_EQ(0, sheet.FindPropertyIndex(a, kShaderPropertyVector));
    // Floats come before vectors, so the new float takes index 0 and moves both vectors up by one.
    // Its value goes to the end of the buffer and the others stay put, which is why an offset may
    // be kept across an insertion and an index may not.
    EXPECT_EQ(0, sheet.SetFloat(f, 5.0f));
    EXPECT_EQ(1, sheet.FindPropertyIndex(a, kShaderPropertyVector));
    EXPECT_EQ(2, sheet.FindPropertyIndex(b, kShaderPropertyVector));
    EXPECT_EQ(offsetA, sheet.FindVectorOffset(a));
    EXPECT_EQ(offsetB, sheet.FindVectorOffset(b));
    EXPECT_EQ(32, sheet.FindFloatOffset(f));   // after the vectors' values
    EXPECT_EQ(1, sheet.GetTypeStart(kShaderPropertyVector));
    // One float and two vectors end at 3, so the empty matrix range starts there.
    EXPECT_EQ(3, sheet.GetTypeStart(kShaderPropertyMatrix));
    EXPECT_EQ(kShaderPropertyVector, sheet.GetPropertyKind(2));
}

TEST(ShaderPropertySheet, GammaColoursAreStoredLinearAndReadBackAsGiven)
{
    // Conversion needs both the linear colour space and the flag. Small values are divided by
    // 12.92, so 0.02 gives about 0.00155; values up to 1 follow the sRGB curve, ((0.5 + 0.055) /
    // 1.055)^2.4 = 0.2140411; values above 1 use the power 2.2, so 2 gives about 4.595.
    const struct
    {
        int32_t space;
        uint32_t flags;
        float value;
        float stored;
    } cases[] = {
        {kLinearColorSpace, kShaderPropFlagGamma, 0.5f, 0.2140411f},
        {kLinearColorSpace, 0, 0.5f, 0.5f},
        {kGammaColorSpace, kShaderPropFlagGamma, 0.5f, 0.5f},
        {kUninitializedColorSpace, kShaderPropFlagGamma, 0.5f, 0.5f},
        {kLinearColorSpace, kShaderPropFlagGamma, 0.02f, 0.02f / 12.92f},
        {kLinearColorSpace, kShaderPropFlagGamma, 1.0f, 1.0f},
        {kLinearColorSpace, kShaderPropFlagGamma, 2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const auto& c : cases)
    {
        // The scope has to cover the write and the read, since both convert by the colour space
        // active at that moment.
        ColorSpaceScope space(c.space);
        ShaderPropertySheet sheet;
        const int32_t id = Name("_Gloss");
        const int32_t index = sheet.SetFloat(id, c.value, c.flags);
        EXPECT_NEAR(c.stored, StoredFloat(sheet, id), 1e-6f) << c.space << " " << c.value;
        EXPECT_NEAR(c.value, sheet.GetFloat(index), 1e-5f) << c.space << " " << c.value;
    }

    ColorSpaceScope linear(kLinearColorSpace);
    ShaderPropertySheet sheet;
    const int32_t color = Name("_Color");
    sheet.SetVector(color, Vector4f(1.0f, 2.0f, 0.02f, 0.5f), kShaderPropFlagGamma);
    const Vector4f stored = StoredVector(sheet, color);
    EXPECT_EQ(1.0f, stored.x);
    EXPECT_NEAR(std::pow(2.0f, 2.2f), stored.y, 1e-5f);
    EXPECT_NEAR(0.02f / 12.92f, stored.z, 1e-8f);
    EXPECT_EQ(0.5f, stored.w);   // alpha is never converted
    // Once flagged, always converted.
    sheet.SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(0.2140411f, StoredVector(sheet, color).x, 1e-6f);
    EXPECT_EQ(0.5f, StoredVector(sheet, color).w);
    EXPECT_NEAR(0.5f, sheet.GetVector(sheet.FindPropertyIndex(color, kShaderPropertyVector)).y, 1e-5f);
    // Negative values survive the way in but come back as 0.
    EXPECT_NEAR(-0.1f / 12.92f, GammaToLinearSpace(-0.1f), 1e-8f);
    EXPECT_EQ(0.0f, LinearToGammaSpace(GammaToLinearSpace(-0.1f)));
}

TEST(ShaderPropertySheet, VectorComponentsStartFromTheStoredOrTheDefaultVector)
{
    ColorSpaceScope linear(kLinearColorSpace);
    ShaderPropertySheet sheet;
    const int32_t id = Name("_Tint");
    // No vector exists yet, so the default supplies the other components and (0.5, 1, 0.5, 0.5) is
    // converted as a whole: x becomes 0.2140411, y stays because 1 maps to 1, and w stays because
    // it is alpha.
    sheet.SetVectorComponent(id, 1, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropFlagGamma, 1.0f);
    Vector4f v = StoredVector(sheet, id);
    EXPECT_NEAR(0.2140411f, v.x, 1e-6f);   // the default, converted
    EXPECT_EQ(1.0f, v.y);
    EXPECT_EQ(0.5f, v.w);
    // The property exists now, so the nines are ignored and the stored vector is the base. The
    // untouched x must come out at 0.2140411 again and not be converted twice.
    sheet.SetVectorComponent(id, 3, Vector4f(9, 9, 9, 9), 0, 0.25f);   // alpha: never converted
    v = StoredVector(sheet, id);
    EXPECT_NEAR(0.2140411f, v.x, 1e-6f);
    EXPECT_EQ(0.25f, v.w);
    // Components run from 0 to 3, so 4 is refused.
    EXPECT_EQ(-1, sheet.SetVectorComponent(id, 4, Vector4f(), 0, 1.0f));
}

TEST(ShaderPropertySheet, ArraysAreCappedAtTheMaximumAndTheirFirstSize)
{
    ShaderPropertySheet sheet;
    const int32_t id = Name("_Big");
    const std::vector<float> values(2000, 1.0f);
    {
        // Each capture has its own block, so its count covers a single call.
        LogCapture capture;
        EXPECT_EQ(0, sheet.SetArray(id, kShaderPropertyFloat, values.data(), 2000));
        EXPECT_EQ(1u, capture.Count());
        EXPECT_TRUE(capture.Contains("Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023)."));
        EXPECT_EQ(1023, sheet.GetPropertyCount(0));
    }
    {
        LogCapture capture;
        // Two limits apply in turn: the maximum, then the size fixed when the property was made.
        // The second message names the requested 1500, not the 1023 left after the first cap, so
        // it appears although 1023 elements would fit.
        sheet.SetArray(id, kShaderPropertyFloat, values.data(), 1500);
        EXPECT_EQ(2u, capture.Count());
        EXPECT_TRUE(capture.Contains("Property (_Big) exceeds maximum allowed array size (1500). Cap to (1023)."));
        EXPECT_TRUE(capture.Contains("Property (_Big) exceeds previous array size (1500 vs 1023). Cap to previous size."));
    }
    const int32_t small = Name("_Small");
    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float three[3] = {9, 9, 9};
    sheet.SetArray(small, kShaderPropertyFloat, eight, 8);
    // A shorter write replaces the first three elements only; the property keeps its count of 8.
    sheet.SetArray(small, kShaderPropertyFloat, three, 3);
    ShaderPropertySheet::Value value;
    ASSERT_TRUE(sheet.Find(small, kShaderPropertyFloat, value));
    EXPECT_EQ(8, value.count);
    // Points into the sheet's value buffer. It can be reused below because those writes stay
    // within the eight existing elements; adding a property could move the buffer.
    const float* stored = static_cast<const float*>(value.data);
    EXPECT_EQ(9.0f, stored[2]);
    EXPECT_EQ(4.0f, stored[3]);   // the rest stays
    {
        LogCapture capture;
        // Ten elements are cut to eight, so index 7 is the last one written.
        sheet.SetArray(small, kShaderPropertyFloat, values.data(), 10);
        EXPECT_TRUE(capture.Contains("Property (_Small) exceeds previous array size (10 vs 8). Cap to previous size."));
        EXPECT_EQ(1.0f, static_cast<const float*>(value.data)[7]);
    }
    EXPECT_EQ(-1, sheet.SetArray(small, kShaderPropertyFloat, values.data(), 0));
    sheet.SetArray(small, kShaderPropertyFloat, nullptr, 2);   // no source: zeros
    EXPECT_EQ(0.0f, static_cast<const float*>(value.data)[1]);

    sheet.EnsureArrayProperty(Name("_Ensured"), kShaderPropertyMatrix, 2);
    sheet.EnsureArrayProperty(Name("_Ensured"), kShaderPropertyMatrix, 5);   // exists: unchanged
    ASSERT_TRUE(sheet.Find(Name("_Ensured"), kShaderPropertyMatrix, value));
    EXPECT_EQ(2, value.count);
}

TEST(ShaderPropertySheet, APropertyPastTheOffsetRangeIsRefused)
{
    ShaderPropertySheet sheet;
    // 16 arrays of 1023 matrices take 1,047,552 bytes: one more vector fits, another matrix array does not.
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_GE(sheet.SetArray(Name(("_M" + std::to_string(i)).c_str()), kShaderPropertyMatrix, nullptr, 1023), 0);
    EXPECT_GE(sheet.SetVector(Name("_Fits"), Vector4f(1, 2, 3, 4)), 0);
    LogCapture capture;
    // With the vector the buffer holds 1,047,568 bytes; 100 matrices of 64 bytes would bring it to
    // 1,053,968. The refusal leaves no trace of the name in the sheet.
    EXPECT_EQ(-1, sheet.SetArray(Name("_TooFar"), kShaderPropertyMatrix, nullptr, 100));
    EXPECT_TRUE(capture.Contains("Property (_TooFar) is refused: its 6400 bytes would take the property sheet past "
                                 "1048575 bytes"));
    EXPECT_FALSE(sheet.HasProperty(Name("_TooFar")));
    // These 4096 bytes would reach 1,051,664, so the direct call is refused with -1 as well.
    EXPECT_EQ(-1, sheet.AddNewProperty(Name("_Huge"), kShaderPropertyFloat, 1024));
    EXPECT_LE(sheet.GetBufferSize(), static_cast<size_t>(kShaderPropMaxBufferSize));
}

TEST(ShaderPropertySheet, HashesFollowXXH32OverTheThreeArrays)
{
    ShaderPropertySheet sheet;
    sheet.ComputeHash();
    // An empty sheet reports 0 for both hashes, not the XXH32 of zero bytes.
    EXPECT_EQ(0u, sheet.GetHash());
    EXPECT_EQ(0u, sheet.GetLayoutHash());
    sheet.SetFloat(Name("_F"), 1.0f);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4));
    sheet.ComputeHash();
    const int32_t names[2] = {Name("_F"), Name("_V")};
    const uint32_t descriptors[2] = {sheet.GetDescriptor(0), sheet.GetDescriptor(1)};
    // Each step seeds the next: names with the fixed seed, descriptors with that result, values
    // with the layout hash. The layout hash thus depends on which properties exist and where they
    // lie, and the full hash on their values too. Changing the order of the steps changes both.
    const uint32_t layout = XXH32(descriptors, 8, XXH32(names, 8, 0x8F37154Bu));
    EXPECT_EQ(layout, sheet.GetLayoutHash());
    // The float takes 4 bytes and the vector 16, packed without a gap.
    EXPECT_EQ(XXH32(sheet.GetValueData(0), 20, layout), sheet.GetHash());
    const uint32_t before = sheet.GetHash();
    // Overwriting in place alters neither names nor descriptors, so only the full hash moves when
    // it is computed again.
    sheet.SetFloat(Name("_F"), 2.0f);
    sheet.ComputeHash();
    EXPECT_EQ(layout, sheet.GetLayoutHash());
    EXPECT_NE(before, sheet.GetHash());
}

TEST(ShaderPropertySheet, CommandStreamFormRoundTripsInPlace)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Name("_F"), 0.75f);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4));
    sheet.ComputeHash();
    // Six type starts (24 bytes), two names (8), two descriptors (8), the values (20) and 8 more
    // bytes after them.
    ASSERT_EQ(68u, sheet.GetSerializedSize());
    alignas(16) uint8_t stream[68];
    sheet.Serialize(stream);
    int32_t starts[6];
    // Each start counts the properties ahead of its type, so the vectors start at 1; the sixth
    // entry is the total.
    std::memcpy(starts, stream, 24);
    EXPECT_EQ(0, starts[0]);
    EXPECT_EQ(1, starts[1]);
    EXPECT_EQ(2, starts[5]);

    ShaderPropertySheet received;
    // The received sheet points into the stream, which therefore has to stay alive and unmoved
    // until the sheet has grown into storage of its own.
    ASSERT_TRUE(received.Deserialize(stream, sizeof(stream)));
    EXPECT_EQ(0.75f, received.GetFloat(0));
    EXPECT_EQ(3.0f, received.GetVector(1).z);
    EXPECT_EQ(stream + 24 + 16, received.GetValueData(0));   // in place: no copy
    EXPECT_EQ(sheet.GetHash(), received.GetHash());
    EXPECT_EQ(sheet.GetLayoutHash(), received.GetLayoutHash());
    // Growing copies into owned storage; the stream is left as it was.
    received.SetFloat(Name("_G"), 5.0f);
    EXPECT_NE(stream + 24 + 16, received.GetValueData(0));
    float inStream;
    std::memcpy(&inStream, stream + 24 + 16, 4);
    EXPECT_EQ(0.75f, inStream);

    // The copy takes the label passed to it, starts its own reference count at 1 and brings the
    // hashes along without another ComputeHash.
    ShaderPropertySheet copy(sheet, MemLabel::Shader);
    EXPECT_EQ(MemLabel::Shader, copy.GetMemoryLabel());
    EXPECT_EQ(1, copy.GetRefCount());
    EXPECT_EQ(sheet.GetHash(), copy.GetHash());
    EXPECT_EQ(0.75f, copy.GetFloat(0));

    // A copy into one block the caller owns: same values and hashes, written in the block, and the
    // first growth moves the arrays out while the source keeps its values.
    ASSERT_EQ(32u + 16u + 16u, sheet.GetCopyBlockSize());   // values (20 bytes), names, descriptors
    alignas(16) uint8_t block[64];
    ShaderPropertySheet blockCopy(sheet, MemLabel::Material, block);
    EXPECT_EQ(block, blockCopy.GetValueData(0));
    EXPECT_EQ(sheet.GetHash(), blockCopy.GetHash());
    EXPECT_EQ(sheet.GetLayoutHash(), blockCopy.GetLayoutHash());
    EXPECT_EQ(Name("_V"), blockCopy.GetPropertyID(1));
    // Replacing a value needs no room, so it is written inside the block.
    blockCopy.SetFloat(Name("_F"), 0.5f);
    EXPECT_EQ(0.5f, blockCopy.GetFloat(0));
    EXPECT_EQ(0.75f, sheet.GetFloat(0));
    // A new property does not fit the block, so the arrays move out. What was written there
    // before, such as 0.5 for "_F", has to move with them.
    blockCopy.SetFloat(Name("_G"), 6.0f);
    EXPECT_NE(block, blockCopy.GetValueData(0));
    EXPECT_EQ(6.0f, StoredFloat(blockCopy, Name("_G")));
    EXPECT_EQ(0.5f, StoredFloat(blockCopy, Name("_F")));
    EXPECT_EQ(3.0f, blockCopy.GetVector(blockCopy.FindPropertyIndex(Name("_V"), kShaderPropertyVector)).z);
}

TEST(ShaderPropertySheet, MalformedStreamsAreRefusedWithOneError)
{
    ShaderPropertySheet sheet;
    sheet.SetFloat(Name("_F"), 0.75f);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4));
    alignas(16) uint8_t good[68];
    sheet.Serialize(good);
    // Returns a copy of the good stream with one word replaced. Type start i lies at byte 4 * i,
    // the names at 24 and the descriptors at 32, which puts the vector's descriptor at 24 + 8 + 4
    // = 36.
    auto withWord = [&](size_t at, uint32_t word) {
        std::vector<uint8_t> bytes(good, good + sizeof(good));
        std::memcpy(bytes.data() + at, &word, 4);
        return bytes;
    };
    const uint32_t vectorDescriptor = sheet.GetDescriptor(1);
    // Cut to 40 bytes, 8 remain beyond an empty sheet's 32, but two properties need 16 for names
    // and descriptors. A sixth start of 0x80000000 is negative as int32_t and falls below the
    // fifth. Offset 8 ends the vector at 24 in a 20-byte buffer; size 6 instead of 1 ends it at 4
    // + 96 = 100.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"truncated", std::vector<uint8_t>(good, good + 20), "shorter than the 32 bytes of an empty sheet"},
        {"cut", std::vector<uint8_t>(good, good + 40), "more properties than the bytes hold"},
        {"vector count 2^31", withWord(20, 0x80000000u), "the type ranges are out of order"},
        {"every start 2^31 - 1", [&] { auto b = withWord(8, 0x7FFFFFFFu); std::memcpy(b.data() + 12, b.data() + 8, 4);
                                    // Equal starts of 2^31 - 1 are in order, so the size check has
                                    // to catch them. At 8 bytes a property they would need
                                    // 17,179,869,176 bytes, a product too large for 32 bits.
                                    std::memcpy(b.data() + 16, b.data() + 8, 4); std::memcpy(b.data() + 20, b.data() + 8, 4); return b; }(),
         "more properties than the bytes hold"},
        {"first start", withWord(0, 1), "the first type does not start at 0"},
        {"offset past", withWord(24 + 8 + 4, (vectorDescriptor & ~kShaderPropOffsetMask) | 8u), "a value lies outside the value buffer"},
        {"size past", withWord(24 + 8 + 4, vectorDescriptor + (5u << kShaderPropArraySizeShift)), "a value lies outside the value buffer"},
        {"size zero", withWord(24 + 8 + 4, vectorDescriptor & kShaderPropOffsetMask), "a value lies outside the value buffer"},
    };
    for (const auto& c : cases)
    {
        // Deserialize works in place, so the case gets a writable buffer of its own, declared
        // before the sheet so that it outlives it.
        std::vector<uint8_t> bytes = c.bytes;
        ShaderPropertySheet received;
        LogCapture capture;
        EXPECT_FALSE(received.Deserialize(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(1u, capture.Count()) << c.what;
        EXPECT_TRUE(capture.Contains("A property sheet stream of " + std::to_string(bytes.size()) + " bytes is refused: " + c.why))
            << c.what;
        EXPECT_EQ(0, received.GetPropertyCount());
    }
    // Oversized: a value buffer past 1 MiB.
    std::vector<uint8_t> oversized(32 + 0x100000, 0);
    ShaderPropertySheet received;
    LogCapture capture;
    EXPECT_FALSE(received.Deserialize(oversized.data(), oversized.size()));
    EXPECT_EQ(1u, capture.Count());
}

TEST(DynamicPropertySheet, PendingEntriesMergeAfterTheirTypesExistingEntries)
{
    DynamicPropertySheet sheet;
    const int32_t oldF = Name("_OldF"), oldV = Name("_OldV"), tex = Name("_Tex"), buffer = Name("_Buf");
    sheet.SetFloat(oldF, 1.0f);
    sheet.SetVector(oldV, Vector4f(1, 1, 1, 1));
    sheet.SetTexture(tex, 5, 2);
    sheet.SetBuffer(buffer, 9);
    sheet.MergePending();   // nothing pending: nothing changes
    EXPECT_EQ(4, sheet.GetPropertyCount());
    EXPECT_FALSE(sheet.HasDynamicContent());

    const Vector4f v1(2, 2, 2, 2), v2(3, 3, 3, 3);
    const float f = 4.0f;
    // Entries may be queued in any type order. The merge groups them by type and keeps their order
    // of arrival within one, so "_NewV1" stays ahead of "_NewV2".
    ASSERT_TRUE(sheet.AppendPending(Name("_NewV1"), kShaderPropertyVector, &v1));
    ASSERT_TRUE(sheet.AppendPending(Name("_NewF"), kShaderPropertyFloat, &f));
    ASSERT_TRUE(sheet.AppendPending(Name("_NewV2"), kShaderPropertyVector, &v2));
    // Textures cannot be queued; the count of 7 after the merge shows that nothing was added for
    // this call.
    EXPECT_FALSE(sheet.AppendPending(Name("_NoTextures"), kShaderPropertyTexture, &f));
    EXPECT_TRUE(sheet.HasDynamicContent());
    sheet.MergePending();
    EXPECT_FALSE(sheet.HasDynamicContent());

    const int32_t expected[] = {oldF, Name("_NewF"), oldV, Name("_NewV1"), Name("_NewV2"), tex, buffer};
    ASSERT_EQ(7, sheet.GetPropertyCount());
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], sheet.GetPropertyID(i)) << i;
    // Two floats, three vectors, no matrix, one texture and one buffer: each start is the sum of
    // the counts before it.
    const int32_t starts[] = {0, 2, 5, 5, 6, 7};
    for (int32_t t = 0; t < 6; ++t)
        EXPECT_EQ(starts[t], sheet.GetTypeStart(t)) << t;
    EXPECT_EQ(4.0f, sheet.GetFloat(1));
    EXPECT_EQ(3.0f, sheet.GetVector(4).x);
    EXPECT_EQ(5u, sheet.GetTextureValue(sheet.FindProperty(tex)).textureID);
    // Offsets are found by name and type together, so a vector's name gives no matrix.
    EXPECT_EQ(-1, sheet.FindMatrixOffset(oldV));
    const Matrix4x4f identity = Matrix4x4f::identity;
    ASSERT_TRUE(sheet.AppendPending(Name("_NewM"), kShaderPropertyMatrix, &identity));
    sheet.MergePending();
    // The empty matrix range stood at 5, so the new matrix takes index 5 and pushes the texture to
    // 6.
    EXPECT_EQ(sheet.GetValueOffset(5), sheet.FindMatrixOffset(Name("_NewM")));
    EXPECT_EQ(6, sheet.GetTypeStart(kShaderPropertyTexture));
}
