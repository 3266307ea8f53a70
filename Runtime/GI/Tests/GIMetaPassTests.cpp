#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIMetaPass.h"

namespace
{
using Texel = std::array<uint8_t, 4>;

// 3 x 2 texels: row 0 red (chart 1), uncovered (chart 1), half-alpha blue (chart 1);
// row 1 uncovered (chart 2), uncovered (chart 2), green (chart 1).
struct Fixture
{
    std::vector<uint8_t> image = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128,  //
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255};
    std::vector<int32_t> charts = {1, 1, 1, 2, 2, 1};
    ChartIndexMap map{charts.data(), 3, 2};
};

Texel At(const std::vector<uint8_t>& image, int32_t w, int32_t x, int32_t y)
{
    const uint8_t* t = image.data() + (size_t(y) * w + x) * 4;
    return {t[0], t[1], t[2], t[3]};
}
}  // namespace

TEST(GIMetaPassDilation, UncoveredTexelsTakeTheWeightedMeanOfTheirOwnChart)
{
    Fixture f;
    std::vector<uint8_t> out(f.image.size(), 0xcd);
    DilateAndDownsample(f.image.data(), 3, 2, 0, 1, out.data(), &f.map);
    // Covered texels never change.
    EXPECT_EQ(At(out, 3, 0, 0), (Texel{255, 0, 0, 255}));
    EXPECT_EQ(At(out, 3, 2, 0), (Texel{0, 0, 255, 128}));
    EXPECT_EQ(At(out, 3, 2, 1), (Texel{0, 255, 0, 255}));
    // (1, 0): red (weight 1), blue (128 / 255) and green (1), all chart 1.
    const float wr = 1.0f, wb = 128.0f / 255.0f, wg = 1.0f, sum = wr + wb + wg;
    const Texel mean{uint8_t(wr / sum * 255.0f), uint8_t(wg / sum * 255.0f), uint8_t(wb / sum * 255.0f),
                     uint8_t(sum / 3.0f * 255.0f)};
    EXPECT_EQ(At(out, 3, 1, 0), mean);
    // Chart 2 texels only touch covered texels of chart 1: they stay zero.
    EXPECT_EQ(At(out, 3, 0, 1), (Texel{0, 0, 0, 0}));
    EXPECT_EQ(At(out, 3, 1, 1), (Texel{0, 0, 0, 0}));

    // Without a usable chart map (none, or one of another size) every neighbour counts.
    ChartIndexMap wrongSize{f.charts.data(), 2, 3};
    for (const ChartIndexMap* charts : {static_cast<const ChartIndexMap*>(nullptr), static_cast<const ChartIndexMap*>(&wrongSize)})
    {
        DilateAndDownsample(f.image.data(), 3, 2, 0, 1, out.data(), charts);
        EXPECT_EQ(At(out, 3, 0, 1), (Texel{255, 0, 0, 255}));  // its one covered neighbour
        EXPECT_EQ(At(out, 3, 1, 1), mean);
    }
}

TEST(GIMetaPassDilation, ReductionIsTheTruncatedBoxMeanAndFitsTheDestination)
{
    const std::vector<uint8_t> image = {4, 8, 0, 255, 5, 8, 0, 255, 9, 9, 9, 9, 1, 1, 1, 1,  //
                                        6, 8, 0, 255, 6, 9, 3, 254, 9, 9, 9, 9, 2, 2, 2, 2};
    std::vector<uint8_t> out(2 * 4 + 4, 0xee);
    DilateAndDownsample(image.data(), 4, 2, 1, 0, out.data(), nullptr);
    EXPECT_EQ(At(out, 2, 0, 0), (Texel{5, 8, 0, 254}));
    EXPECT_EQ(At(out, 2, 1, 0), (Texel{5, 5, 5, 5}));
    EXPECT_EQ(out[8], 0xee) << "nothing past (w / 2) x (h / 2) texels";

    // Steps past a side of 1 give an empty result and write nothing.
    std::vector<uint8_t> none(4, 0xee);
    DilateAndDownsample(image.data(), 4, 2, 2, 0, none.data(), nullptr);
    EXPECT_EQ(none[0], 0xee);
}
