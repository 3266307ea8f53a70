/*
 * Runs one small brick graph through the linker and the engine, then checks that four
 * block-compressed outputs decode to nearly the pixels of the raw output made from the same node.
 * Compute carries the graph text through package, linked block and engine, and returns the output
 * bytes keyed by uid. The DXT outputs are decoded by DecodeDXT here, the ETC and PVRTC ones by the
 * runtime's own decompressor. MeanError reduces each decoded image to four channel averages, which
 * the test holds against bounds per format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Kits/Substance/Substance.h"
#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/TextureDecompression.h"

namespace
{
// The brick graph at 64 x 64 with its albedo in four formats.
constexpr const char* kGraph = R"(graph bricks
input 1 color float4 default=0.7,0.3,0.2,1
input 3 $outputsize int2 default=6,6
node noise gradientnoise p=8,3,3
node wall bricks p=8,4,0.1,0.5
node tint uniform bind=color
node dirt blend in=noise,tint p=1,0.35
node albedo blend in=dirt,wall p=1,1
node fade gradient p=1,1,1,1,1,1,1,0
node alpha shuffle in=albedo,fade p=0,1,2,7
output 10 raw alpha
output 11 dxt5 alpha format=17
output 12 etc alpha format=11
output 13 pvrtc alpha format=7
output 14 dxt1 alpha format=1
)";

// Links and runs kGraph from scratch at each call. The linker part ends before the engine part
// starts; the two share nothing but the copied block.
std::map<uint32_t, std::vector<uint8_t>> Compute()
{
    substance::Package package;
    std::string error;
    EXPECT_TRUE(substance::ParseGraphText(kGraph, package, error)) << error;
    const std::vector<uint8_t> bytes = substance::WritePackage(package);
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    substanceLinkerContextInit(&context, kSubstanceLinkerVersion, 27);
    substanceLinkerHandleInit(&linker, context);
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()), 0u);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(substanceLinkerHandleLink(linker, &data, &size), 0u);
    // The linked bytes are copied out before the linker that returned them is released. Storage in
    // uint64_t units gives the block 8-byte alignment, with the size rounded up: 13 bytes take two
    // units.
    std::vector<uint64_t> block((size + 7) / 8);
    std::memcpy(block.data(), data, size);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);

    // Static because the output callback below captures nothing and so can't reach an ordinary
    // local. It is cleared at each call, and the caller gets a copy.
    static std::map<uint32_t, std::vector<uint8_t>> outputs;
    outputs.clear();
    SubstanceCallbacks callbacks = {
        [](size_t bytes, size_t, void*) { return std::malloc(bytes); }, [](void* block, void*) { std::free(block); },
        [](SubstanceHandle*, uint32_t uid, const SubstanceTexture& texture, void*) {
            const auto* pixels = static_cast<const uint8_t*>(texture.buffer);
            // The pixels are copied before the buffer, which came from the malloc callback, is
            // freed.
            outputs[uid].assign(pixels, pixels + texture.size);
            std::free(texture.buffer);
        },
        nullptr};
    SubstanceContext* engineContext = nullptr;
    SubstanceHandle* engine = nullptr;
    substanceContextInit(&engineContext, callbacks);
    EXPECT_EQ(substanceHandleInit(&engine, engineContext, block.data(), size, nullptr), 0u);
    const uint32_t uids[] = {10, 11, 12, 13, 14};
    EXPECT_EQ(substanceHandlePushOutputs(engine, kSubstanceOutputsByUid, uids, 5, nullptr), 0u);
    EXPECT_EQ(substanceHandleStart(engine, 0), 0u);
    substanceHandleRelease(engine);
    substanceContextRelease(engineContext);
    return outputs;
}

// Widens 5, 6 and 5 bit fields to 0..255, rounding down: red 31 gives 255, red 16 gives 4080 / 31
// = 131.
void Color565(uint16_t packed, int32_t out[3])
{
    out[0] = ((packed >> 11) & 31) * 255 / 31;
    out[1] = ((packed >> 5) & 63) * 255 / 63;
    out[2] = (packed & 31) * 255 / 31;
}

// DXT1 colour blocks (and DXT5 with its alpha blocks first), for the comparison only.
std::vector<uint8_t> DecodeDXT(const std::vector<uint8_t>& blocks, int32_t width, int32_t height, bool alpha)
{
    // Width and height must be multiples of 4, and the block data must cover the whole image: 8
    // bytes for each 4 x 4 block, or 16 with alpha. Neither is checked here.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    const uint8_t* at = blocks.data();
    for (int32_t by = 0; by < height / 4; ++by)
        for (int32_t bx = 0; bx < width / 4; ++bx)
        {
            uint8_t alphas[16];
            std::memset(alphas, 255, 16);
            if (alpha)
            {
                int32_t a[8] = {at[0], at[1]};
                // With a[0] above a[1] there are six steps between the ends: 255 and 0 give 218 at
                // index 2 and 36 at index 7. Otherwise there are four steps, and indices 6 and 7
                // are 0 and 255.
                for (int32_t i = 2; i < 8; ++i)
                    a[i] = a[0] > a[1] ? ((8 - i) * a[0] + (i - 1) * a[1]) / 7
                                       : (i < 6 ? ((6 - i) * a[0] + (i - 1) * a[1]) / 5 : (i == 6 ? 0 : 255));
                // Six bytes, lowest first, form 48 bits: a 3-bit index for each of the 16 texels.
                uint64_t bits = 0;
                for (int32_t i = 0; i < 6; ++i)
                    bits |= static_cast<uint64_t>(at[2 + i]) << (8 * i);
                for (int32_t i = 0; i < 16; ++i)
                    alphas[i] = static_cast<uint8_t>(a[(bits >> (3 * i)) & 7]);
                at += 8;
            }
            const uint16_t c0 = static_cast<uint16_t>(at[0] | (at[1] << 8)), c1 = static_cast<uint16_t>(at[2] | (at[3] << 8));
            int32_t colors[4][3];
            Color565(c0, colors[0]);
            Color565(c1, colors[1]);
            for (int32_t c = 0; c < 3; ++c)
            {
                // A colour block that follows an alpha block has four colours whatever the order
                // of its ends. Without alpha, c0 not above c1 selects the average as the third
                // colour and black as the fourth.
                const bool four = alpha || c0 > c1;
                colors[2][c] = four ? (2 * colors[0][c] + colors[1][c]) / 3 : (colors[0][c] + colors[1][c]) / 2;
                colors[3][c] = four ? (colors[0][c] + 2 * colors[1][c]) / 3 : 0;
            }
            const uint32_t indices = static_cast<uint32_t>(at[4] | (at[5] << 8) | (at[6] << 16) | (at[7] << 24));
            for (int32_t i = 0; i < 16; ++i)
            {
                // For a 64 wide image, block (2, 1) and i = 6 give row 5, column 10: texel 330,
                // byte 1320.
                uint8_t* texel = &rgba[((static_cast<size_t>(by) * 4 + i / 4) * width + bx * 4 + i % 4) * 4];
                const int32_t* color = colors[(indices >> (2 * i)) & 3];
                for (int32_t c = 0; c < 3; ++c)
                    texel[c] = static_cast<uint8_t>(color[c]);
                texel[3] = alphas[i];
            }
            at += 8;
        }
    return rgba;
}

// Mean absolute difference per channel.
std::vector<double> MeanError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // The loop runs over a, so b must be at least as long.
    std::vector<double> sum(4, 0.0);
    for (size_t i = 0; i < a.size(); ++i)
        sum[i % 4] += std::abs(int(a[i]) - int(b[i]));
    for (double& s : sum)
        s /= static_cast<double>(a.size() / 4);
    return sum;
}

TEST(KitOutputDecode, CompressedOutputsDecodeWithinTheirEncodersError)
{
    std::map<uint32_t, std::vector<uint8_t>> outputs = Compute();
    const std::vector<uint8_t>& raw = outputs[10];
    ASSERT_EQ(raw.size(), 64u * 64u * 4u);
    // 64 x 64 texels are 16 x 16 blocks, at 16 bytes a block.
    EXPECT_EQ(outputs[11].size(), 16u * 16u * 16u);
    struct Case
    {
        uint32_t uid;
        const char* name;
        double colorBound, alphaBound;
    };
    // Two bytes differ by at most 255, so an alpha bound of 256 can't fail: alpha is really
    // compared for DXT5 alone.
    const Case cases[] = {{11, "DXT5", 4.0, 1.5}, {14, "DXT1", 4.0, 256}, {12, "ETC1", 12.0, 256}, {13, "PVRTC 4", 20.0, 256}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> decoded(raw.size());
        const std::vector<uint8_t>& blocks = outputs[c.uid];
        if (c.uid == 11 || c.uid == 14)
            decoded = DecodeDXT(blocks, 64, 64, c.uid == 11);
        else
            ASSERT_TRUE(DecompressNativeTextureFormat(c.uid == 12 ? kTexFormatETC_RGB4 : kTexFormatPVRTC_RGBA4, 64, 64, blocks.data(),
                                                      blocks.size(), 64, 64, decoded.data()))
                << c.name;
        const std::vector<double> error = MeanError(decoded, raw);
        for (int32_t channel = 0; channel < 3; ++channel)
            EXPECT_LT(error[channel], c.colorBound) << c.name << " channel " << channel;
        EXPECT_LT(error[3], c.alphaBound) << c.name << " alpha";
    }
}
}  // namespace
