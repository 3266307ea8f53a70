// The batching vertex writer: every case it hands to a vector kernel gives the general loop's bytes
// and nothing past the run; mirroring, constant attributes and a tangent without a normal.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/BatchRendering/TransformVerticesStrided.h"
#include "Runtime/VertexData/VertexData.h"

namespace
{
// One source layout of interleaved vertices. Offsets, stride and extraSize are in bytes, and the
// position sits at offset 0. The extra bytes are a single contiguous block inside the same vertex.
struct Layout
{
    const char* name;
    uint32_t stride;
    // -1 means the source has no such channel.
    int32_t normalOffset, tangentOffset;
    int32_t extraOffset;   // -1: no extra source
    uint32_t extraSize;
    uint32_t flags;
};

// Runs the dispatching writer and the general loop on identical input and requires identical
// bytes, so the general loop serves as the reference. A kernel that rounds differently from it
// fails here, as there is no tolerance.
TEST(TransformVerticesStrided, EveryCaseGivesTheGeneralLoopsBytes)
{
    // Each stride is the sum of its parts: 52 is 12 for the position, 12 for the normal, 12 extra
    // and 16 for the tangent.
    const Layout layouts[] = {
        {"positions", 12, -1, -1, -1, 0, 0},
        {"positions and normals with texture coordinates", 32, 12, -1, 24, 8, 0},
        {"positions, normals, colour, texture coordinates and tangents", 52, 12, 36, 24, 12, 0},
        {"sprite", 20, -1, -1, 12, 8, kStridedNegativeConstants | kStridedConstantColor},
        {"sprite with a normal", 20, -1, -1, 12, 8, kStridedNegativeConstants | kStridedConstantColor | kStridedConstantNormal},
        {"sprite with normal and tangent", 20, -1, -1, 12, 8,
         kStridedNegativeConstants | kStridedConstantColor | kStridedConstantNormal | kStridedConstantTangent},
        {"sprite mirrored both ways", 20, -1, -1, 12, 8,
         kStridedNegativeConstants | kStridedConstantColor | kStridedConstantNormal | kStridedMirrorX | kStridedMirrorY},
        {"sprite mirrored in y with a tangent", 20, -1, -1, 12, 8,
         kStridedNegativeConstants | kStridedConstantColor | kStridedConstantNormal | kStridedConstantTangent | kStridedMirrorY},
        {"general: every constant", 24, 12, -1, -1, 0,
         kStridedConstantColor | kStridedZeroBytes | kStridedConstantTangent | kStridedInverseTransposeNormals},
        {"general: a tangent without a normal", 28, -1, 12, -1, 0, 0},
    };
    // The fixed seed repeats the same inputs on each run, so a failing case can be reproduced.
    std::mt19937 random(151);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (const Layout& layout : layouts)
        for (const uint32_t count : {1u, 2u, 7u})
        {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << count << " vertices");
            // Strides are multiples of 4, so the division is exact: 7 vertices of 52 bytes take 91
            // floats.
            std::vector<float> source(count * layout.stride / 4);
            for (float& f : source)
                f = value(random);
            // An affine matrix: every column random, the bottom row (0, 0, 0, 1).
            Matrix4x4f matrix = Matrix4x4f::identity;
            // Columns are four elements each, so skipping 3, 7 and 11 and stopping before 15
            // leaves the bottom row as identity set it.
            for (int e = 0; e < 15; ++e)
                if (e % 4 != 3)
                    matrix.m_Data[e] = value(random);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
            const uint8_t* extra = layout.extraOffset >= 0 ? bytes + layout.extraOffset : nullptr;
            const uint32_t size = count * GetStridedVertexSize(layout.normalOffset >= 0, layout.tangentOffset >= 0,
                                                               layout.extraSize, layout.flags);
            // Both buffers carry 16 guard bytes past the run and start with the same fill, so a
            // byte that only one writer touches shows up in the comparison.
            std::vector<uint8_t> fast(size + 16, 0xEE), general(size + 16, 0xEE);
            // The return value must point just past the last byte written. The colour has four
            // different bytes, so a swapped byte order would show.
            EXPECT_EQ(fast.data() + size,
                      TransformVerticesStrided(fast.data(), matrix, count, bytes, layout.normalOffset, layout.tangentOffset,
                                               layout.stride, extra, layout.stride, layout.extraSize, layout.flags, 0x11223344u));
            TransformVerticesStridedGeneral(general.data(), matrix, count, bytes, layout.normalOffset, layout.tangentOffset,
                                            layout.stride, extra, layout.stride, layout.extraSize, layout.flags, 0x11223344u);
            EXPECT_TRUE(fast == general);
            // Checked apart from the comparison above, which would still pass if both writers
            // overran with the same bytes.
            for (uint32_t i = size; i < size + 16; ++i)
                ASSERT_EQ(0xEE, fast[i]) << "written past the run at " << i;
        }
}

// Checks against values worked out by hand, which the comparison with the general loop cannot
// replace: an error shared by both writers would pass there.
TEST(TransformVerticesStrided, MirroringConstantsAndATangentWithoutANormal)
{
    // A quad of sprite vertices (position, texture coordinate) moved by (10, 20, 30).
    const float quad[20] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
    Matrix4x4f move = Matrix4x4f::identity;
    move.m_Data[12] = 10;
    move.m_Data[13] = 20;
    move.m_Data[14] = 30;
    // Nine floats per vertex: position 3, constant normal 3, colour 1, texture coordinate 2.
    // Vertex 2 therefore starts at out[18] and its normal at out[21].
    float out[4 * 9];
    TransformVerticesStrided(reinterpret_cast<uint8_t*>(out), move, 4, reinterpret_cast<const uint8_t*>(quad), -1, -1, 20,
                             reinterpret_cast<const uint8_t*>(quad) + 12, 20, 8,
                             kStridedNegativeConstants | kStridedConstantColor | kStridedConstantNormal | kStridedMirrorX |
                                 kStridedMirrorY,
                             0xFFFFFFFFu);
    // Vertex 2 (1, 1) lands at (9, 19, 30); the constant normal stays along -z.
    EXPECT_EQ(9.0f, out[18]);
    // Mirroring comes before the matrix: y = 1 becomes -1, then -1 + 20 = 19. Mirroring afterwards
    // would give -21.
    EXPECT_EQ(19.0f, out[19]);
    EXPECT_EQ(30.0f, out[20]);
    EXPECT_EQ(-1.0f, out[23]);
    // The sum of squares is zero only when both x and y of the normal are zero.
    EXPECT_EQ(0.0f, out[21] * out[21] + out[22] * out[22]);

    // A tangent with no normal, turned 90 degrees about z; its w is copied.
    const float vertex[7] = {1, 2, 3, 1, 0, 0, -1};
    Matrix4x4f turn = Matrix4x4f::identity;
    // Column 0 becomes (0, 1, 0) and column 1 (-1, 0, 0), so (1, 2, 3) maps to (-2, 1, 3) and the
    // tangent (1, 0, 0) to (0, 1, 0).
    turn.m_Data[0] = 0;
    turn.m_Data[1] = 1;
    turn.m_Data[4] = -1;
    turn.m_Data[5] = 0;
    float result[7];
    TransformVerticesStrided(reinterpret_cast<uint8_t*>(result), turn, 1, reinterpret_cast<const uint8_t*>(vertex), -1, 12, 28,
                             nullptr, 0, 0, 0, 0);
    EXPECT_EQ(std::vector<float>({-2, 1, 3, 0, 1, 0, -1}), std::vector<float>(result, result + 7));

    // No vertices: nothing written.
    uint8_t untouched[4] = {1, 2, 3, 4};
    // With a count of 0 the returned end equals the start.
    EXPECT_EQ(untouched, TransformVerticesStrided(untouched, turn, 0, reinterpret_cast<const uint8_t*>(vertex), -1, 12, 28,
                                                  nullptr, 0, 0, 0, 0));
    EXPECT_EQ(1, untouched[0]);
}
// Covers the overload that takes a VertexData, a vertex range and a channel mask. Expected bytes
// come from the general loop, given offsets written out by hand in the table, so the overload's
// own lookup of streams and channels is what gets tested.
TEST(TransformVerticesStrided, AVertexRecordsRequestedChannelsAndRefusals)
{
    // Positions, normals and tangents in stream 0; colours and two texture coordinates in stream 1.
    const uint32_t all = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelColor) |
                         (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTexCoord1) | (1u << kVertexChannelTangent);
    VertexData vertices;
    vertices.Reshape(6, all, 0, kSplitStreamMasks, GetDefaultChannelFormats());
    std::mt19937 random(7);
    // Bytes below 64 keep any 32-bit float made from them non-negative, finite and below 1, so no
    // NaN or infinity enters the arithmetic.
    for (uint64_t i = 0; i < vertices.GetDataSize(); ++i)
        vertices.GetDataPtr()[i] = static_cast<uint8_t>(random() % 64);
    // Doubles x and adds 5 to y, so a position copied without the matrix would differ.
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.m_Data[0] = 2;
    matrix.m_Data[13] = 5;
    const StreamInfo& geometry = vertices.GetStream(0);
    const StreamInfo& extras = vertices.GetStream(1);
    const uint8_t* block = vertices.GetDataPtr();
    struct Case
    {
        const char* name;
        uint32_t mask, first, count;
        bool refused;
        // Byte offsets inside stream 0: position 0, normal 12, tangent 24. Refused cases never
        // read these or the extra fields, so their zeros mean nothing.
        int32_t normalOffset, tangentOffset;
        // Stream 1 holds the colour at 0, the first coordinates at 4 and the second at 12. Colour
        // with only the second coordinates leaves a gap from 4 to 12, which one start and size
        // cannot describe.
        uint32_t extraStart, extraSize;   // inside stream 1
    };
    const uint32_t uv0 = 1u << kVertexChannelTexCoord0, uv1 = 1u << kVertexChannelTexCoord1;
    const uint32_t position = 1u << kVertexChannelPosition, colour = 1u << kVertexChannelColor;
    // The range limit is first + count against 6 vertices: 0 + 6 is accepted, 4 + 3 = 7 is
    // refused.
    const Case cases[] = {
        {"every channel", all, 1, 4, false, 12, 24, 0, 20},
        {"positions and the first coordinates", position | uv0, 2, 3, false, -1, -1, 4, 8},
        {"a range to the last vertex", position | (1u << kVertexChannelNormal), 0, 6, false, 12, -1, 0, 0},
        {"a colour and the second coordinates are not contiguous", position | colour | uv1, 0, 2, true, 0, 0, 0, 0},
        {"a range past the vertices", all, 4, 3, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> got(6 * 64 + 16, 0xAB), expected(6 * 64 + 16, 0xAB);
        uint8_t* end = TransformVerticesStrided(got.data(), matrix, vertices, c.first, c.count, c.mask,
                                                kStridedConstantColor, 0x11223344u);
        if (c.refused)
        {
            // A refusal returns null and must leave the destination as it was; expected still
            // holds only the fill here.
            EXPECT_EQ(nullptr, end);
            EXPECT_EQ(expected, got);
            continue;
        }
        // The range start is applied to each stream with that stream's own stride. For the second
        // case this is the stream offset plus 2 strides plus 4 bytes.
        const uint8_t* extra = c.extraSize != 0 ? block + extras.offset + c.first * extras.stride + c.extraStart : nullptr;
        uint8_t* expectedEnd = TransformVerticesStridedGeneral(
            expected.data(), matrix, c.count, block + geometry.offset + c.first * geometry.stride, c.normalOffset,
            c.tangentOffset, geometry.stride, extra, extras.stride, c.extraSize, kStridedConstantColor, 0x11223344u);
        // The two ends lie in different buffers, so lengths are compared, not pointers.
        EXPECT_EQ(expectedEnd - expected.data(), end - got.data());
        EXPECT_EQ(expected, got);
    }
}
}  // namespace
