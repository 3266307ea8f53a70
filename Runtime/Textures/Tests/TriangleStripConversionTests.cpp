/*
 * Runs strips through the counting, converting and appending functions and compares the results
 * with hand-written triangle lists, for 32-bit and 16-bit output alike.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Textures/TriangleStripConversion.h"

TEST(TriangleStripConversion, DropsDegenerateTrianglesAndKeepsTheFacing)
{
    // In the third strip the repeated 2 makes two windows degenerate; 2, 3, 4 starts at odd
    // position 3, so it comes out as 3, 2, 4.
    const struct
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}, {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}},
        {{0, 1, 2, 2, 3, 4, 5}, {0, 1, 2, 3, 2, 4, 3, 4, 5}},
        {{0, 1}, {}},
        {{}, {}},
        {{7, 7, 7, 7}, {}},
    };
    for (const auto& c : cases)
    {
        const uint32_t n = static_cast<uint32_t>(c.strip.size());
        ASSERT_EQ(c.triangles.size() / 3, CountTrianglesInStrip(c.strip.data(), n));
        // The extra last element keeps its marker value unless the conversion writes one index too
        // many.
        std::vector<uint32_t> wide(c.triangles.size() + 1, 0xDEAD);
        StripToTriangles(c.strip.data(), n, wide.data());
        EXPECT_EQ(c.triangles, std::vector<uint32_t>(wide.begin(), wide.end() - 1));
        EXPECT_EQ(0xDEADu, wide.back());
        std::vector<uint16_t> narrow(c.triangles.size());
        StripToTriangles(c.strip.data(), n, narrow.data());
        EXPECT_EQ(std::vector<uint16_t>(c.triangles.begin(), c.triangles.end()), narrow);

        // Six entries are already present, so the append must start at index 6 and leave 100 to
        // 105 untouched.
        dynamic_array<uint32_t> appended(MemLabel::Default);
        for (uint32_t i = 0; i < 6; ++i)
            appended.push_back(100 + i);
        AppendStripAsTriangles(c.strip.data(), n, appended);
        ASSERT_EQ(6 + c.triangles.size(), appended.size());
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(100 + i, appended[i]);
        EXPECT_EQ(c.triangles, std::vector<uint32_t>(appended.begin() + 6, appended.end()));
    }
}
