// The device half of the meta pass on the OpenGL ES device over Mesa: what the draw puts into the
// temporary target comes back as R, G, B, A rows bottom first, dilated within charts and reduced
// to a golden image; the device's state and the back buffer come back afterwards. The skybox
// of the environment cube is drawn face after face into a 2D target and read back into the cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIInputs.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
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

// The META passes read the pass's values from the global properties while the draw runs.
struct GlobalsDraw
{
    ShaderPropertySheet* sheet = nullptr;
    std::vector<Vector4f> seen;   // vertex control, fragment control, (boost, max, linear, 0)

    static Vector4f Vector(const ShaderPropertySheet& sheet, const char* name)
    {
        const int32_t at = sheet.FindPropertyIndex(ShaderPropertyName::Find(name), kShaderPropertyVector);
        return at < 0 ? Vector4f(-1, -1, -1, -1) : sheet.GetVector(at);
    }
    static float Float(const ShaderPropertySheet& sheet, const char* name)
    {
        const int32_t at = sheet.FindPropertyIndex(ShaderPropertyName::Find(name), kShaderPropertyFloat);
        return at < 0 ? -1.0f : sheet.GetFloat(at);
    }
    static void Draw(MetaPassKind, void* user)
    {
        GlobalsDraw& self = *static_cast<GlobalsDraw*>(user);
        self.seen = {Vector(*self.sheet, "vexra_MetaVertexControl"), Vector(*self.sheet, "vexra_MetaFragmentControl"),
                     Vector4f(Float(*self.sheet, "vexra_OneOverOutputBoost"), Float(*self.sheet, "vexra_MaxOutputValue"),
                              Float(*self.sheet, "vexra_UseLinearSpace"), 0)};
    }
};

TEST_F(MetaPassOnMesa, TheDrawSeesTheMetaValuesOfItsKindAndTheControlsAreZeroAfterwards)
{
    ShaderPropertySheet* sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
    ShaderPropertySheet* saved = GetDefaultPassContext().m_GlobalProperties;
    GetDefaultPassContext().m_GlobalProperties = sheet;
    struct Case
    {
        MetaPassKind kind;
        float boost;
        bool linear;
        Vector4f fragment;
        Vector4f values;
    };
    const Case cases[] = {
        {MetaPassKind::kAlbedo, 2.0f, false, Vector4f(1, 0, 0, 0), Vector4f(0.5f, 0.97f, 0, 0)},
        {MetaPassKind::kEmissive, 4.0f, true, Vector4f(0, 1, 0, 0), Vector4f(0.25f, 0.97f, 1, 0)},
    };
    for (const Case& c : cases)
    {
        GlobalsDraw globals;
        globals.sheet = sheet;
        MetaPassDraw draw{&GlobalsDraw::Draw, &globals, c.boost, c.linear};
        std::vector<uint8_t> image(2 * 2 * 4);
        ASSERT_TRUE(RenderMetaPassToImage(c.kind, draw, 2, 2, image.data()));
        ASSERT_EQ(globals.seen.size(), 3u);
        EXPECT_EQ(globals.seen[0], Vector4f(0, 1, 0, 0));
        EXPECT_EQ(globals.seen[1], c.fragment);
        EXPECT_EQ(globals.seen[2], c.values);
        EXPECT_EQ(GlobalsDraw::Vector(*sheet, "vexra_MetaVertexControl"), Vector4f(0, 0, 0, 0));
        EXPECT_EQ(GlobalsDraw::Vector(*sheet, "vexra_MetaFragmentControl"), Vector4f(0, 0, 0, 0));
        EXPECT_FLOAT_EQ(GlobalsDraw::Float(*sheet, "vexra_MaxOutputValue"), 0.97f);   // kept
    }
    GetDefaultPassContext().m_GlobalProperties = saved;
    VEXRA_DELETE(sheet, MemLabel::Shader);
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

namespace
{
// The skybox draw of the environment cube: face f clears to (0.25 f-th, 0.5, 0.75) in its top
// half only (device rows bottom first), and notes the pass and the view it was given.
struct FaceDraw
{
    std::vector<int32_t> faces, passes;
    std::vector<Matrix4x4f> views;
    int32_t size = 4;

    static void Draw(int32_t face, int32_t pass, void* user)
    {
        FaceDraw& self = *static_cast<FaceDraw*>(user);
        GfxDevice& device = GetGfxDevice();
        self.faces.push_back(face);
        self.passes.push_back(pass);
        self.views.push_back(device.GetViewMatrix());
        device.SetScissorRect(RectInt{0, self.size / 2, self.size, self.size / 2});
        device.Clear(1, ColorRGBAf(face == 0 ? 0.25f : 0.0f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
        device.DisableScissor();
    }
};

TEST_F(MetaPassOnMesa, TheSkyboxIsRenderedFaceAfterFaceIntoTheCubeWithItsIntensity)
{
    struct Case
    {
        int32_t passCount;
        float intensity;
        std::vector<int32_t> passes;
        float green;   // of a drawn texel; 0.5 linear read back from a linear half-float target
    };
    const Case cases[] = {
        {6, 1.0f, {2, 3, 4, 5, 0, 1}, 0.5f},
        {1, 2.0f, {-1, -1, -1, -1, -1, -1}, 2.3365f},   // linear(2 x gamma(0.5))
    };
    for (const Case& c : cases)
    {
        FaceDraw draw;
        GIAmbientInputs ambient;
        ambient.mode = kGIAmbientSkybox;
        ambient.hasSkybox = true;
        ambient.intensity = c.intensity;
        ambient.skyboxDraw = GISkyboxDraw{&FaceDraw::Draw, &draw, c.passCount};
        const int32_t size = draw.size;
        std::vector<float> cube(6 * size * size * 4, -1.0f);
        ASSERT_TRUE(RenderEnvironmentCube(ambient, size, cube.data()));
        EXPECT_EQ(draw.faces, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(draw.passes, c.passes);
        // Every face looks along its own axis: the views' third rows differ.
        for (int32_t f = 1; f < 6; ++f)
            EXPECT_FALSE(draw.views[f].Get(2, 0) == draw.views[f - 1].Get(2, 0) &&
                         draw.views[f].Get(2, 1) == draw.views[f - 1].Get(2, 1) &&
                         draw.views[f].Get(2, 2) == draw.views[f - 1].Get(2, 2))
                << f;
        for (int32_t f = 0; f < 6; ++f)
            for (int32_t y = 0; y < size; ++y)
            {
                const float* texel = cube.data() + ((size_t(f) * size + y) * size) * 4;
                const bool drawn = y < size / 2;   // the top rows come first
                EXPECT_NEAR(texel[1], drawn ? c.green : 0.0f, 0.02f * std::max(1.0f, c.green)) << f << ", " << y;
                EXPECT_FLOAT_EQ(texel[3], 1.0f);
            }
        EXPECT_NEAR(cube[0], c.intensity == 1.0f ? 0.25f : 1.1705f, 0.02f);  // face 0's red
        EXPECT_NEAR(cube[size_t(size) * size * 4], 0.0f, 1e-4f);                    // face 1's red
    }
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(MetaPassOnMesa, ASkyboxWithoutADrawGivesNoCube)
{
    GIAmbientInputs ambient;
    ambient.mode = kGIAmbientSkybox;
    ambient.hasSkybox = true;
    std::vector<float> cube(6 * 2 * 2 * 4, -1.0f);
    EXPECT_FALSE(RenderEnvironmentCube(ambient, 2, cube.data()));
}
}  // namespace
