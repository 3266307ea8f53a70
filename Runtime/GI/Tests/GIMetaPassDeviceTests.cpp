// The device half of the meta pass on the OpenGL ES device over Mesa: what the draw puts into the
// temporary target comes back as R, G, B, A rows bottom first, dilated within charts and reduced
// to a golden image; the device's state and the back buffer come back afterwards.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"

namespace
{
struct Covered
{
    int32_t x, y;
    std::array<uint8_t, 4> rgba;
};

// Each covered texel is filled by a scissored clear; the draw notes what the device was set to.
struct TexelDraw
{
    std::vector<Covered> texels;
    int32_t calls = 0;
    std::vector<bool> wireframe;
    Matrix4x4f projection;

    static void Draw(MetaPassKind, void* user)
    {
        TexelDraw& self = *static_cast<TexelDraw*>(user);
        GfxDevice& device = GetGfxDevice();
        ++self.calls;
        self.wireframe.push_back(device.GetWireframe());
        self.projection = device.GetProjectionMatrix();
        for (const Covered& t : self.texels)
        {
            device.SetScissorRect(RectInt{t.x, t.y, 1, 1});
            device.Clear(1, ColorRGBAf(t.rgba[0] / 255.0f, t.rgba[1] / 255.0f, t.rgba[2] / 255.0f, t.rgba[3] / 255.0f),
                         1.0f, 0);
        }
        device.DisableScissor();
    }
    MetaPassDraw AsDraw() { return MetaPassDraw{&TexelDraw::Draw, this}; }
};

class MetaPassOnMesa : public TextureOnMesaTest
{
protected:
    void TearDown() override
    {
        GetRenderBufferManager().Cleanup();
        TextureOnMesaTest::TearDown();
    }
};

TEST_F(MetaPassOnMesa, TheRenderComesBackAsRGBARowsBottomFirstAndTheDeviceStateIsRestored)
{
    GfxDevice& device = *m_Device;
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 3) = 0.25f;
    device.SetProjectionMatrix(projection);
    const bool wireBefore = device.GetWireframe();

    // Emissive renders linear, so any byte value comes back as written.
    TexelDraw draw;
    draw.texels = {{1, 0, {51, 102, 153, 255}}, {3, 1, {255, 0, 204, 128}}};
    std::vector<uint8_t> image(4 * 2 * 4, 0x55);
    ASSERT_TRUE(RenderMetaPassToImage(MetaPassKind::kEmissive, draw.AsDraw(), 4, 2, image.data()));

    std::vector<uint8_t> expected(4 * 2 * 4, 0);
    for (const Covered& t : draw.texels)
        std::copy(t.rgba.begin(), t.rgba.end(), expected.begin() + (t.y * 4 + t.x) * 4);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_NEAR(image[i], expected[i], 1) << "byte " << i;

    EXPECT_EQ(draw.calls, 2);
    EXPECT_EQ(draw.wireframe, (std::vector<bool>{wireBefore, true}));
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(draw.projection.m_Data[i], ortho.m_Data[i]) << i;

    EXPECT_EQ(device.GetWireframe(), wireBefore);
    EXPECT_FLOAT_EQ(device.GetProjectionMatrix().Get(0, 3), 0.25f);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_FALSE(device.IsInsideFrame());
}

// A 4 x 4 render of two charts (x < 2 and x >= 2), one covered texel each, dilated once and
// reduced once: the dilation reaches only its own chart, so no output texel mixes red and blue.
TEST_F(MetaPassOnMesa, TheAlbedoOfTwoChartsMatchesItsGoldenImage)
{
    TexelDraw draw;
    draw.texels = {{1, 1, {255, 0, 0, 255}}, {2, 2, {0, 0, 255, 255}}};
    std::vector<int32_t> charts(16);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            charts[y * 4 + x] = x < 2 ? 1 : 2;
    ChartIndexMap map{charts.data(), 4, 4};
    std::vector<uint8_t> albedo(2 * 2 * 4, 0x55);
    ASSERT_TRUE(RenderGIAlbedo(4, 4, draw.AsDraw(), albedo.data(), 1, 1, &map));

    const std::vector<uint8_t> golden = {255, 0, 0,   255, 0, 0, 127, 127,  // output row 0
                                         127, 0, 0,   127, 0, 0, 255, 255}; // output row 1
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_NEAR(albedo[i], golden[i], 2) << "byte " << i;

    // Without the chart map red reaches across: (2, 0) turns red and (2, 1) takes both colours.
    std::vector<uint8_t> mixed(2 * 2 * 4, 0);
    ASSERT_TRUE(RenderGIAlbedo(4, 4, draw.AsDraw(), mixed.data(), 1, 1, nullptr));
    EXPECT_NEAR(mixed[4 + 0], 95, 2);
    EXPECT_NEAR(mixed[4 + 2], 95, 2);
}

TEST_F(MetaPassOnMesa, NoRendererRecordsGiveAZeroImageAndStillSucceed)
{
    std::vector<uint8_t> emissive(2 * 2 * 4, 0x55);
    ASSERT_TRUE(RenderGIEmissive(4, 4, MetaPassDraw{}, emissive.data(), 1, 1, nullptr));
    EXPECT_EQ(emissive, std::vector<uint8_t>(2 * 2 * 4, 0));
}

TEST(MetaPassDevice, AlbedoWithoutADeviceIsAnErrorAndWritesNothing)
{
    GfxDevice* saved = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(nullptr);
    LogCapture log;
    std::vector<uint8_t> albedo(4, 0x55);
    EXPECT_FALSE(RenderGIAlbedo(2, 2, MetaPassDraw{}, albedo.data(), 1, 1, nullptr));
    EXPECT_TRUE(log.Contains("Error: Global Illumination requires a graphics device to render albedo."));
    EXPECT_EQ(albedo, std::vector<uint8_t>(4, 0x55));
    EXPECT_FALSE(RenderGIEmissive(2, 2, MetaPassDraw{}, albedo.data(), 1, 1, nullptr));
    SetGfxDevice(saved);
}
}  // namespace
