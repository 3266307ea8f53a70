/*
 * Checks how vertex data is laid out, reshaped, converted and stored. The layout tests work on
 * VertexData directly, using Fill and Floats to move whole channels in and out as flat float
 * lists. The stored-form tests go through the binary reader and writer: Write produces the current
 * form, while StoredForm builds records by hand, so that other byte orders, older record counts
 * and damaged values can be given to Read. Expected sizes and offsets are worked out from the
 * channel widths and the 16-byte alignment of streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/VertexData/VertexData.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
// One bit per channel, at the position of the channel's index, so masks combine with a bitwise or.
constexpr uint32_t kV = 1u << kVertexChannelPosition, kN = 1u << kVertexChannelNormal, kC = 1u << kVertexChannelColor,
                   kUV0 = 1u << kVertexChannelTexCoord0, kT = 1u << kVertexChannelTangent;

// Writes one vertex at a time because the channel may be interleaved with others. The channel must
// hold 4-byte floats, and values needs dimension entries for every vertex.
void Fill(VertexData& data, int32_t channel, const std::vector<float>& values)
{
    const uint32_t dimension = data.GetChannel(channel).dimension;
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(data.GetChannelPointer(channel, v).data, &values[v * dimension], dimension * 4);
}

// The reverse of Fill: the result is tightly packed, so vertex v starts at v * dimension.
std::vector<float> Floats(const VertexData& data, int32_t channel)
{
    const uint32_t dimension = data.GetChannel(channel).dimension;
    std::vector<float> out(data.GetVertexCount() * dimension);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(&out[v * dimension], data.GetChannelPointer(channel, v).data, dimension * 4);
    return out;
}

// Stored bytes of a vertex-data record, in either byte order.
struct StoredForm
{
    bool bigEndian = false;
    std::vector<uint8_t> bytes;

    // 0x01020304 is stored as 04 03 02 01, or as 01 02 03 04 when bigEndian is set. Returns the
    // object so that calls can be chained in the order the fields are stored.
    StoredForm& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
        return *this;
    }
    // A count, then four single bytes for each record; only the count depends on the byte order.
    StoredForm& Records(const std::vector<ChannelInfo>& records)
    {
        Word(static_cast<uint32_t>(records.size()));
        for (const ChannelInfo& r : records)
            bytes.insert(bytes.end(), {r.stream, r.offset, r.format, r.dimension});
        return *this;
    }
    // The stored length leaves out the padding, which brings the whole record to a multiple of
    // four bytes.
    StoredForm& Data(const std::vector<uint8_t>& data)
    {
        Word(static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
};

// True means that the stream itself was read to the end. Vertex data that is refused for its
// contents still gives true; that shows in GetReadFault and the log.
bool Read(const std::vector<uint8_t>& bytes, VertexData& data, bool swapped)
{
    dynamic_array<uint8_t> stored(MemLabel::Test);
    stored.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cacher(stored);
    StreamedBinaryRead reader;
    reader.Init(swapped ? kSwapEndianess : kNoTransferOptions, MemLabel::Test);
    reader.InitRead(cacher, 0, stored.size());
    reader.Transfer(data, "m_VertexData");
    reader.EndReading();
    return !reader.HasFailed();
}

// Stores without byte swapping, so the result is read back with swapped set to false.
std::vector<uint8_t> Write(VertexData& data)
{
    dynamic_array<uint8_t> bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(data, "m_VertexData");
    EXPECT_TRUE(writer.CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
}  // namespace

TEST(VertexDataLayout, ChannelsArePackedPerStreamAndStreamsStartOn16Bytes)
{
    VertexData single;
    // Position and normal take 12 bytes each and the texture coordinates 8, which makes a stride
    // of 32.
    single.ComputeLayout(5, kV | kN | kUV0, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    EXPECT_EQ(0, single.GetChannel(kVertexChannelPosition).offset);
    EXPECT_EQ(12, single.GetChannel(kVertexChannelNormal).offset);
    EXPECT_EQ(24, single.GetChannel(kVertexChannelTexCoord0).offset);
    EXPECT_EQ(32, single.GetStream(0).stride);
    EXPECT_EQ(32u * 5, single.GetDataSize());

    VertexData split;
    // Position and normal go to stream 0, colour and texture coordinates to stream 1. Stream 0
    // takes 3 * 24 = 72 bytes, so stream 1 starts at 80; its 3 * 12 = 36 bytes end at 116, and the
    // last stream is not padded.
    split.ComputeLayout(3, kV | kN | kC | kUV0, 0, kSplitStreamMasks, GetDefaultChannelFormats());
    EXPECT_EQ(24, split.GetStream(0).stride);
    EXPECT_EQ(0u, split.GetStream(0).offset);
    EXPECT_EQ(12, split.GetStream(1).stride);
    EXPECT_EQ(80u, split.GetStream(1).offset);
    EXPECT_EQ(116u, split.GetDataSize());
    EXPECT_EQ(1, split.GetChannel(kVertexChannelColor).stream);
    EXPECT_EQ(4, split.GetChannel(kVertexChannelTexCoord0).offset);

    // A stream that selects no present channel takes no room and does not move later streams.
    const uint32_t masks[kMaxVertexStreams] = {kV, kT, kUV0, 0};
    // Three positions take 36 bytes, so the texture coordinates start at 48 although the tangent
    // stream between them is empty.
    VertexData gap;
    gap.ComputeLayout(3, kV | kUV0, 0, masks, GetDefaultChannelFormats());
    EXPECT_EQ(0, gap.GetStream(1).stride);
    EXPECT_EQ(0u, gap.GetStream(1).offset);
    EXPECT_EQ(48u, gap.GetStream(2).offset);
    EXPECT_EQ(48u + 24, gap.GetDataSize());
    // The record of an absent channel is all zero, including its dimension.
    EXPECT_EQ(0, std::memcmp(&gap.GetChannel(kVertexChannelTangent), "\0\0\0\0", 4));
}

TEST(VertexDataLayout, ReshapeKeepsDataInPlaceOrConvertsIt)
{
    VertexData data;
    data.Reshape(10, kV | kUV0, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    std::vector<float> positions, uvs;
    for (int v = 0; v < 10; ++v)
    {
        positions.insert(positions.end(), {float(v), float(v) * 2, float(v) * 3});
        uvs.insert(uvs.end(), {float(v) / 10, 1.0f - float(v) / 10});
    }
    Fill(data, kVertexChannelPosition, positions);
    Fill(data, kVertexChannelTexCoord0, uvs);

    // A mask of 0 adds no channel and the present ones stay. Four vertices of three floats leave
    // the first 12 positions.
    data.Reshape(4, 0, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    EXPECT_EQ(std::vector<float>(positions.begin(), positions.begin() + 12), Floats(data, kVertexChannelPosition));
    // The 16 bytes behind the data must be readable and zero, also after shrinking.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0, data.GetDataPtr()[data.GetDataSize() + i]) << "padding byte " << i;

    data.Reshape(10, 0, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    const std::vector<float> grown = Floats(data, kVertexChannelPosition);
    EXPECT_EQ(std::vector<float>(positions.begin(), positions.begin() + 12), std::vector<float>(grown.begin(), grown.begin() + 12));
    // The six vertices added back are zero (6 * 3 = 18 floats); their values from before the
    // shrink must not reappear.
    EXPECT_EQ(std::vector<float>(18, 0.0f), std::vector<float>(grown.begin() + 12, grown.end()));

    // Adding the colour moves the texture coordinates; existing values survive, colours are zero.
    data.Reshape(4, kC, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    // The four colour bytes go between the 12-byte position and the texture coordinates, so
    // existing data has to be moved and not just kept.
    EXPECT_EQ(16, data.GetChannel(kVertexChannelTexCoord0).offset);
    EXPECT_EQ(std::vector<float>(uvs.begin(), uvs.begin() + 8), Floats(data, kVertexChannelTexCoord0));
    EXPECT_EQ(std::vector<float>(positions.begin(), positions.begin() + 12), Floats(data, kVertexChannelPosition));
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(0, std::memcmp(data.GetChannelPointer(kVertexChannelColor, v).data, "\0\0\0\0", 4));
    // The range starts at vertex 2 and runs past the four vertices there are. Vertex 3 must get
    // the defaults, white and zero, while vertex 1 stays as it was.
    FillChannelDefaults(2, 5, kC | kUV0, data);
    EXPECT_EQ(0, std::memcmp(data.GetChannelPointer(kVertexChannelColor, 3).data, "\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(0, std::memcmp(data.GetChannelPointer(kVertexChannelColor, 1).data, "\0\0\0\0", 4));
    // Entry 6 is the first coordinate of vertex 3, which was 0.3 before the fill.
    EXPECT_EQ(0.0f, Floats(data, kVertexChannelTexCoord0)[6]);

    // A copy restricted to some channels has them alone, with the same values.
    const VertexData copy(data, kUV0 | kT, MemLabel::Test);
    // The tangent was asked for too, but the source has none, so it is not in the copy's mask.
    EXPECT_EQ(kUV0, copy.GetChannelMask());
    EXPECT_EQ(8u * 4, copy.GetDataSize());
    EXPECT_EQ(Floats(data, kVertexChannelTexCoord0), Floats(copy, kVertexChannelTexCoord0));

    // With no vertices there is no memory, and channel pointers are null instead of pointing at an
    // empty block.
    data.Reshape(0, 0, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    EXPECT_EQ(nullptr, data.GetDataPtr());
    EXPECT_EQ(nullptr, data.GetChannelPointer(kVertexChannelPosition).data);
    // An index that names no channel still gives a usable stride.
    EXPECT_EQ(1u, data.GetChannelPointer(-1).stride);
}

TEST(VertexDataLayout, ChannelsConvertBetweenFormats)
{
    VertexData source;
    source.Reshape(2, kV | kN, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    Fill(source, kVertexChannelPosition, {-1.0f, 0.5f, -0.5f, 2.0f, 0.0f, 1.0f});
    Fill(source, kVertexChannelNormal, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f});

    // Float x 3 to Float16 x 4: w is 1 for positions, 0 for normals; and back.
    ChannelFormat halves[kVertexChannelCount] = {};
    // The fourth component has no source value, so the conversion has to supply it.
    halves[kVertexChannelPosition] = {kChannelFormatFloat16, 4};
    halves[kVertexChannelNormal] = {kChannelFormatFloat16, 4};
    VertexData half;
    half.Reshape(2, kV | kN, 0, kSingleStreamMasks, halves);
    CopyVertexChannels(2, kV | kN, source, half);
    uint16_t pw[4], nw[4];
    std::memcpy(pw, half.GetChannelPointer(kVertexChannelPosition, 0).data, 8);
    std::memcpy(nw, half.GetChannelPointer(kVertexChannelNormal, 1).data, 8);
    EXPECT_EQ(1.0f, HalfToFloat(pw[3]));
    EXPECT_EQ(-1.0f, HalfToFloat(pw[0]));
    EXPECT_EQ(0.0f, HalfToFloat(nw[3]));
    VertexData back;
    back.Reshape(2, kV, 0, kSingleStreamMasks, GetDefaultChannelFormats());
    CopyVertexChannels(2, kV, half, back);
    // Exact equality holds because each of these values fits a half without loss; the added w is
    // dropped on the way back.
    EXPECT_EQ(Floats(source, kVertexChannelPosition), Floats(back, kVertexChannelPosition));

    // Float to SNorm8 and UNorm8.
    ChannelFormat bytes[kVertexChannelCount] = {};
    bytes[kVertexChannelPosition] = {kChannelFormatSNorm8, 3};
    bytes[kVertexChannelNormal] = {kChannelFormatUNorm8, 4};
    VertexData packed;
    packed.Reshape(2, kV | kN, 0, kSingleStreamMasks, bytes);
    CopyVertexChannels(2, kV | kN, source, packed);
    const int8_t* p = reinterpret_cast<const int8_t*>(packed.GetChannelPointer(kVertexChannelPosition, 0).data);
    // The scale is 127: 0.5 becomes 63.5 and is stored as 64, while -0.5 becomes -63.5 and is
    // stored as -63, so ties go upwards.
    EXPECT_EQ(-127, p[0]);
    EXPECT_EQ(64, p[1]);
    EXPECT_EQ(-63, p[2]);
    const int8_t* clamped = reinterpret_cast<const int8_t*>(packed.GetChannelPointer(kVertexChannelPosition, 1).data);
    // 2.0 lies outside the range of the format and is clamped to 1.0.
    EXPECT_EQ(127, clamped[0]);
    EXPECT_EQ(0, std::memcmp(packed.GetChannelPointer(kVertexChannelNormal, 0).data, "\x00\xFF\x00\x00", 4));

    // A pair without a conversion is reported and leaves the destination as it was.
    ChannelFormat words[kVertexChannelCount] = {};
    words[kVertexChannelPosition] = {kChannelFormatUInt32, 3};
    VertexData unsupported;
    unsupported.Reshape(2, kV, 0, kSingleStreamMasks, words);
    LogCapture log;
    CopyVertexChannels(2, kV | kN, source, unsupported);
    // The normal is requested as well but is absent from the destination, so only the position is
    // reported.
    EXPECT_EQ(1u, log.CountOf("Unsupported conversion of vertex formats"));
    // Reshape left the new vertices zero, and they must still be zero.
    EXPECT_EQ(0, std::memcmp(unsupported.GetChannelPointer(kVertexChannelPosition, 1).data, "\0\0\0\0\0\0\0\0\0\0\0\0", 12));
}

TEST(VertexDataLayout, HalfConversionTruncatesAndExpandsExactly)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // Half denormals count in steps of 2^-24, so 2^-15 is 512 steps, or 0x0200, and 2^-26 is less
    // than one step and becomes zero. Negative zero keeps its sign bit.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0f + 1.0f / 1024 + 1.0f / 4096, 0x3C01},   // below half precision: truncated, not rounded
        {65504.0f, 0x7BFF},
        {131072.0f, 0x7C00},                          // too large: infinity
        {std::ldexp(1.0f, -15), 0x0200},              // half denormals
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {-0.0f, 0x8000},
        {INFINITY, 0x7C00},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.half, FloatToHalf(c.value)) << c.value;
        // The way back is checked only for values a half can hold: infinity and 131072 fail the
        // range test, and 2^-26 has already become zero.
        if (c.value == c.value && std::fabs(c.value) <= 65504.0f && c.half != 0)
        {
            EXPECT_EQ(c.half, FloatToHalf(HalfToFloat(c.half)));
        }
    }
    EXPECT_EQ(std::ldexp(1.0f, -24), HalfToFloat(0x0001));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    // All exponent bits set with a fraction that is not zero is a NaN; with a zero fraction it
    // would be infinity.
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

TEST(VertexDataLayout, FloatGeometryLayoutAndEndiannessSwapFollowTheFormats)
{
    struct Case
    {
        ChannelFormat position, uv0, uv1;
        bool floatGeometry;
    };
    // A half position fails the test, while half texture coordinates pass; the UNorm8 second set
    // fails. A dimension of 0 means that the channel is absent.
    const Case cases[] = {
        {{kChannelFormatFloat, 3}, {kChannelFormatFloat, 2}, {0, 0}, true},
        {{kChannelFormatFloat16, 4}, {kChannelFormatFloat, 2}, {0, 0}, false},
        {{kChannelFormatFloat, 3}, {kChannelFormatFloat16, 2}, {kChannelFormatUNorm8, 2}, false},
        {{kChannelFormatFloat, 3}, {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, true},
    };
    for (const Case& c : cases)
    {
        ChannelFormat formats[kVertexChannelCount] = {};
        formats[kVertexChannelPosition] = c.position;
        formats[kVertexChannelTexCoord0] = c.uv0;
        formats[kVertexChannelTexCoord1] = c.uv1;
        VertexData data;
        data.ComputeLayout(1, kV | kUV0 | (c.uv1.dimension ? 1u << kVertexChannelTexCoord1 : 0), 0, kSingleStreamMasks, formats);
        EXPECT_EQ(c.floatGeometry, data.IsFloatGeometryLayout());
    }

    ChannelFormat formats[kVertexChannelCount] = {};
    // One 4-byte float, four single bytes and two 2-byte halves fill 12 bytes, so each component
    // size is covered once.
    formats[kVertexChannelPosition] = {kChannelFormatFloat, 1};
    formats[kVertexChannelColor] = {kChannelFormatUNorm8, 4};
    formats[kVertexChannelTexCoord0] = {kChannelFormatFloat16, 2};
    VertexData data;
    data.Reshape(1, kV | kC | kUV0, 0, kSingleStreamMasks, formats);
    std::memcpy(data.GetDataPtr(), "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
    SwapVertexDataEndianness(data);
    // Bytes are reversed within each component: the float as four, the halves in pairs, and the
    // colour not at all.
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr(), "\x04\x03\x02\x01\x05\x06\x07\x08\x0A\x09\x0C\x0B", 12));
}

TEST(VertexDataLayout, NormalsFromTrianglesAreAreaWeightedAndNormalised)
{
    const float positions[] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 5, 5, 5};
    // The triangle with index 9 must be skipped as a whole; otherwise it would also disturb
    // vertices 0 and 1.
    const uint32_t indices[] = {0, 1, 2, 0, 3, 1, 0, 1, 9};   // the last names a vertex that is not there
    float normals[15];
    ComputeVertexNormalsFromTriangles(reinterpret_cast<const uint8_t*>(positions), 12, indices, 5, 3,
                                      reinterpret_cast<uint8_t*>(normals), 12);
    // Vertex 2 lies on the first triangle only; vertices 0 and 1 on both (areas 2 and 1).
    EXPECT_FLOAT_EQ(1.0f, normals[8]);
    // The cross products are (0, 0, 4) and (0, 2, 0), each twice its triangle's area in length.
    // Their sum (0, 2, 4) has length sqrt(20), which gives the expected y and z of vertex 0.
    EXPECT_FLOAT_EQ(4.0f / std::sqrt(20.0f), normals[2]);
    EXPECT_FLOAT_EQ(2.0f / std::sqrt(20.0f), normals[1]);
    // Vertex 4 belongs to no triangle, so its normal must come out as zero and not as a division
    // by zero.
    EXPECT_EQ(0.0f, normals[12] + normals[13] + normals[14]);
}

TEST(VertexDataStoredForm, WritesEightRecordsAndReadsEveryByteOrderBack)
{
    VertexData data;
    data.Reshape(3, kV | kC, 0, kSplitStreamMasks, GetDefaultChannelFormats());
    Fill(data, kVertexChannelPosition, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::memcpy(data.GetChannelPointer(kVertexChannelColor, 2).data, "\x10\x20\x30\x40", 4);
    const std::vector<uint8_t> bytes = Write(data);
    // Mask and vertex count take 8 bytes, the record count 4, eight records 32 and the data length
    // 4. The data is 36 bytes of positions padded to 48, plus 12 bytes of colours.
    ASSERT_EQ(8u + 4 + 32 + 4 + 60, bytes.size());
    uint32_t recordCount;
    // The record count comes right after the mask and the vertex count, at byte 8.
    std::memcpy(&recordCount, &bytes[8], 4);
    EXPECT_EQ(8u, recordCount);

    VertexData back;
    ASSERT_TRUE(Read(bytes, back, false));
    EXPECT_EQ(nullptr, back.GetReadFault());
    EXPECT_EQ(data.GetLayout(), back.GetLayout());
    EXPECT_EQ(Floats(data, kVertexChannelPosition), Floats(back, kVertexChannelPosition));
    EXPECT_EQ(0, std::memcmp(back.GetChannelPointer(kVertexChannelColor, 2).data, "\x10\x20\x30\x40", 4));

    // The same record stored big-endian: the integers are swapped, the data bytes are as stored.
    StoredForm big;
    big.bigEndian = true;
    std::vector<ChannelInfo> records(data.GetChannels(), data.GetChannels() + kVertexChannelCount);
    // The fields must be chained in stored order: mask, vertex count, channel records, data.
    big.Word(kV | kC).Word(3).Records(records).Data(std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize()));
    VertexData swapped;
    ASSERT_TRUE(Read(big.bytes, swapped, true));
    EXPECT_EQ(data.GetLayout(), swapped.GetLayout());
    // Reading does not reorder the floats inside the block; SwapVertexDataEndianness is the
    // separate step for that.
    EXPECT_EQ(0, std::memcmp(data.GetDataPtr(), swapped.GetDataPtr(), static_cast<size_t>(data.GetDataSize())));
}

TEST(VertexDataStoredForm, OldAndHostileRecordsAreRebuiltOrRefused)
{
    const ChannelInfo position{0, 0, kChannelFormatFloat, 3};
    // Follows the 12-byte position in the same stream, so a vertex takes 12 + 16 = 28 bytes.
    const ChannelInfo tangent{0, 12, kChannelFormatFloat, 4};
    const ChannelInfo none{0, 0, 0, 0};
    struct Case
    {
        const char* name;
        uint32_t mask, vertexCount;
        std::vector<ChannelInfo> records;
        // The length of the stored block, which some cases make shorter than the layout needs.
        uint32_t dataBytes;
        // The channels present after reading; 0 for each case that expects an error.
        uint32_t expectedMask;
        // Null marks a record that must be accepted without any message.
        const char* error;
    };
    // Mask 0x21 has bits 0 and 5 set, which the older numbering reads as position and tangent. Two
    // accepted vertices of 28 bytes take 56. In the short case two positions need 24 bytes and 20
    // are stored; a billion vertices would need 12 billion.
    const std::vector<Case> cases = {
        {"six records, tangent last", 0, 2, {position, none, none, none, none, tangent}, 56, kV | kT, nullptr},
        {"no records: mask bit 5 is the tangent", 0x21, 2, {}, 56, kV | kT, nullptr},
        {"seven records", kV, 2, {position, none, none, none, none, none, none}, 24, 0, "Unknown shader channel count"},
        {"dimension 9", kV, 2, {{0, 0, kChannelFormatFloat, 9}, none, none, none, none, none, none, none}, 24, 0,
         "Vertex data refused: a channel record's dimension is above 4"},
        {"format 7", kV, 2, {{0, 0, 7, 3}, none, none, none, none, none, none, none}, 24, 0,
         "Vertex data refused: a channel record's format is above 4"},
        {"stream 5", kV, 2, {{5, 0, kChannelFormatFloat, 3}, none, none, none, none, none, none, none}, 24, 0,
         "Vertex data refused: a channel record's stream is above 3"},
        {"short data", kV, 2, {position, none, none, none, none, none, none, none}, 20, 0,
         "Vertex data refused: the data block is shorter than its channel layout"},
        {"a billion vertices", kV, 1000000000u, {position, none, none, none, none, none, none, none}, 24, 0,
         "Vertex data refused: the data block is shorter than its channel layout"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredForm stored;
        stored.Word(c.mask).Word(c.vertexCount).Records(c.records).Data(std::vector<uint8_t>(c.dataBytes, 0x3F));
        VertexData data;
        LogCapture log;
        // The read succeeds in every case, so one bad mesh record does not fail the stream around
        // it.
        EXPECT_TRUE(Read(stored.bytes, data, false));
        EXPECT_EQ(c.expectedMask, data.GetChannelMask());
        if (c.error == nullptr)
        {
            EXPECT_EQ(0u, log.Count());
            // Both older forms must end in the same layout, with the tangent channel found at its
            // present index.
            EXPECT_EQ(28, data.GetStream(0).stride);
            EXPECT_EQ(12, data.GetChannel(kVertexChannelTangent).offset);
            EXPECT_EQ(56u, data.GetDataSize());
            continue;
        }
        EXPECT_EQ(1u, log.CountOf(c.error));
        // Exactly one message: the first problem found ends the checks and nothing else is logged.
        EXPECT_EQ(1u, log.Count());
        // A refused record leaves the object empty, with neither memory nor vertices.
        if (data.GetReadFault() != nullptr)
        {
            EXPECT_EQ(nullptr, data.GetDataPtr());
            EXPECT_EQ(0u, data.GetVertexCount());
        }
        else
        {
            EXPECT_EQ(c.dataBytes, data.GetDataSize());   // an unknown record count keeps the bytes
        }
        // Whatever was read, the writer stores eight records.
        const std::vector<uint8_t> rewritten = Write(data);
        uint32_t recordCount;
        std::memcpy(&recordCount, &rewritten[8], 4);
        EXPECT_EQ(8u, recordCount);
    }
}
