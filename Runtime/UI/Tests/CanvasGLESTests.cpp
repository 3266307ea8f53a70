// An overlay canvas drawn on the OpenGL ES device (Mesa, surfaceless) into a 64x64 back buffer: a
// panel, three images (one half transparent, overlapping another of a second material) and a
// nested canvas with an image of its own, in the canvas test's UI shader (vertex colour blended
// over what is behind). The read-back matches its golden image kept as text beside the test within
// 2 per channel, in gamma and in linear colour space; the draw items match their golden text.
// The same holds for a scene drawn with the built-in "UI/Default" shader: a 9-sliced panel whose
// texture has a darker border, three textured images (one of a second material, half transparent,
// one cut by its clip rect), and a nested canvas with override sorting drawn over an image of its
// root that comes after it in the hierarchy.
// VEXRA_WRITE_GOLDEN=1 writes the goldens from what was drawn instead of comparing.
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/RenderLoop/Loops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"
#include "Runtime/Textures/Image/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Tests/UITestFixture.h"

namespace
{
constexpr int32_t kSize = 64;

int32_t s_ColorSpace = 0;
int32_t TestColorSpace() { return s_ColorSpace; }

std::string GoldenPath(const char* name) { return std::string(VEXRA_SOURCE_DIR) + "/Runtime/UI/Tests/Golden/" + name; }

class CanvasGLES : public UITestOn<GlesDevice>
{
protected:
    GfxDevice& Device() override
    {
        InstallGfxDeviceGLESFactory();
        return MakeDevice();
    }
    void SetUp() override
    {
        UITestOn<GlesDevice>::SetUp();
        if (IsSkipped())
            return;
        UseRenderbufferBackBuffer(kSize, kSize);
        GetFixedSizeScreenManager().SetSize(kSize, kSize);
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            SetActiveColorSpaceQuery(nullptr);
            ReleaseBackBuffer();
        }
        // The shaders' programs belong to the device: they go before it does.
        if (m_Global != nullptr)
        {
            DeleteFixtureBuiltinShaders();
            Shader::DestroyDefaultRuntimeShader();
        }
        UITestOn<GlesDevice>::TearDown();
        if (m_Global != nullptr)
        {
            SetBuiltinShaderLoader(nullptr);
            GetDefaultPassContext().m_GlobalProperties = nullptr;
            SetGlobalShaderProperties(nullptr);
            m_Global->Release();
        }
    }
    Material& UIMaterial()
    {
        Shader::GetErrorShader();
        Shader* shader = ReadFixtureShader(std::string(VEXRA_UI_SHADERS) + "/UIDefault.bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(shader->GetIsSupported());
        m_Objects.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material->GetInstanceID());
        return *material;
    }
    void Colour(UI::CanvasRenderer& renderer, float r, float g, float b, float a)
    {
        renderer.SetColor(ColorRGBAf(r, g, b, a));
    }
    std::vector<uint8_t> Draw()
    {
        BeginBackBufferFrame(kSize, kSize);
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        Frame();
        UI::CanvasManager::Get().RenderOverlays(0);
        return ReadPixels(0, 0, kSize, kSize);
    }
    // The canvases rebuilt and drawn again in linear colour space, against the golden of that name.
    void ExpectLinearGolden(std::initializer_list<UI::Canvas*> canvases, const char* golden)
    {
        s_ColorSpace = 1;
        SetActiveColorSpaceQuery(&TestColorSpace);
        for (UI::Canvas* canvas : canvases)
            canvas->SetDirty(UI::kCanvasDirtyBatches);
        ExpectGoldenImage(Draw(), kSize, GoldenPath(golden).c_str(), 2);
        s_ColorSpace = 0;
    }
    // The default UI material over the built-in "UI/Default" shader.
    Material& BuiltinUIMaterial()
    {
        Shader::GetErrorShader();
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/UI-Default.bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_STREQ(shader->GetName(), "UI/Default");
        EXPECT_TRUE(shader->GetIsSupported());
        m_Objects.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material->GetInstanceID());
        return *material;
    }
    // A 4 x 4 texture, white inside a one-texel border of `border` grey.
    Texture2D& MakeTexture(uint8_t border)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Objects.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
        uint8_t* texels = texture->GetCPUData()->GetData();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
                uint8_t* t = texels + (y * 4 + x) * 4;
                t[0] = t[1] = t[2] = edge ? border : 255;
                t[3] = 255;
            }
        texture->UploadTexture();
        return *texture;
    }
    // A 9-sliced rectangle: a 4 x 4 grid of vertices whose inner lines sit `inset` in from the
    // edges and take the texture's inner quarter lines, so the border keeps its size.
    Mesh& MakeNineSlice(float x, float y, float w, float h, float inset)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetName("NineSlice");
        m_Objects.push_back(mesh->GetInstanceID());
        const float xs[4] = {x, x + inset, x + w - inset, x + w};
        const float ys[4] = {y, y + inset, y + h - inset, y + h};
        const float uvs[4] = {0.0f, 0.25f, 0.75f, 1.0f};
        std::vector<Vector3f> positions;
        std::vector<float> coords;
        std::vector<uint32_t> indices;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
            {
                positions.push_back(Vector3f(xs[column], ys[row], 0));
                coords.insert(coords.end(), {uvs[column], uvs[row]});
            }
        for (uint32_t row = 0; row < 3; ++row)
            for (uint32_t column = 0; column < 3; ++column)
            {
                const uint32_t a = row * 4 + column;
                indices.insert(indices.end(), {a, a + 4, a + 5, a + 5, a + 1, a});
            }
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetUVs(0, coords.data(), 2, static_cast<uint32_t>(positions.size()));
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0);
        return *mesh;
    }
    ShaderPropertySheet* m_Global = nullptr;
};

// "items: vertices@base+indices/firstByte" per batch, "nested" for markers.
std::string DescribeItems(const UI::CanvasBatchData& data)
{
    std::ostringstream text;
    for (const UI::CanvasBatch& batch : data.batches)
    {
        if (batch.nestedCanvas != 0)
        {
            text << "nested\n";
            continue;
        }
        text << "batch";
        for (int32_t i = batch.firstDrawItem; i < batch.firstDrawItem + batch.drawItemCount; ++i)
        {
            const DrawBuffersRange& r = data.drawItems[i].range;
            text << " " << r.vertexCount << "@" << r.baseVertex << "+" << r.indexCount << "/" << r.firstIndexByte;
        }
        text << "\n";
    }
    return text.str();
}

void ExpectGoldenText(const std::string& text, const char* name)
{
    const std::string path = GoldenPath(name);
    if (const char* write = std::getenv("VEXRA_WRITE_GOLDEN"); write != nullptr && write[0] == '1')
        std::ofstream(path) << text;
    std::ifstream in(path);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(text, stored.str()) << path;
}
}  // namespace

TEST_F(CanvasGLES, AnOverlayCanvasReadsBackAsItsGoldenInGammaAndLinear)
{
    Material& ui = UIMaterial();
    Material& other = UIMaterial();
    UI::Canvas& canvas = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    GameObject& root = canvas.GetGameObject();
    // Positions relative to the canvas centre (the driven rect transform sits at the display's).
    Colour(MakeImage("Panel", root, ui, -28, -28, 56, 56), 0.2f, 0.4f, 0.8f, 1.0f);
    Colour(MakeImage("Red", root, ui, -20, -20, 16, 16), 1.0f, 0.1f, 0.1f, 1.0f);
    Colour(MakeImage("Green", root, other, -12, -12, 16, 16), 0.1f, 1.0f, 0.1f, 0.5f);
    Colour(MakeImage("White", root, ui, 8, 8, 12, 12), 1.0f, 1.0f, 1.0f, 1.0f);
    UI::Canvas& nested = MakeCanvas("Nested", &root);
    Colour(MakeImage("Yellow", nested.GetGameObject(), ui, 8, -20, 12, 12), 1.0f, 0.9f, 0.1f, 1.0f);

    const std::vector<uint8_t> gamma = Draw();
    ExpectGoldenImage(gamma, kSize, GoldenPath("OverlayCanvasGamma.ppm.txt").c_str(), 2);
    ExpectGoldenText(DescribeItems(canvas.GetBatchData()), "OverlayCanvasItems.txt");
    // The panel's blue at a corner, the nested canvas's yellow over it.
    const uint8_t* corner = &gamma[(static_cast<size_t>(6) * kSize + 6) * 4];
    EXPECT_GT(corner[2], corner[0] + 100);

    ExpectLinearGolden({&canvas, &nested}, "OverlayCanvasLinear.ppm.txt");
}

TEST_F(CanvasGLES, TheBuiltInUIShaderDrawsSlicedClippedAndOverrideSortedCanvasesAsTheirGolden)
{
    Material& ui = BuiltinUIMaterial();
    Material& tinted = BuiltinUIMaterial();
    tinted.SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
    Texture2D& bordered = MakeTexture(96);
    Texture2D& white = MakeTexture(255);
    UI::Canvas& canvas = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    GameObject& root = canvas.GetGameObject();

    UI::CanvasRenderer& panel = MakeRenderer("Panel", root);
    panel.SetMesh(&MakeNineSlice(-28, -28, 56, 56, 6));
    panel.SetMaterialCount(1);
    panel.SetMaterial(&ui, 0);
    panel.SetTexture(&bordered);
    Colour(panel, 0.2f, 0.4f, 0.8f, 1.0f);
    UI::CanvasRenderer& red = MakeImage("Red", root, ui, -20, -20, 16, 16);
    Colour(red, 1.0f, 0.1f, 0.1f, 1.0f);
    // Half transparent through its material's tint, over the red image.
    UI::CanvasRenderer& green = MakeImage("Green", root, tinted, -12, -12, 16, 16);
    Colour(green, 0.1f, 1.0f, 0.1f, 1.0f);
    // Only its left half lies inside its clip rect.
    UI::CanvasRenderer& clipped = MakeImage("Clipped", root, ui, 8, 8, 12, 12);
    clipped.EnableRectClipping(Rectf(8, 8, 6, 12));
    UI::Canvas& popup = MakeCanvas("Popup", &root);
    popup.SetOverrideSorting(true);
    popup.SetSortingOrder(1);
    UI::CanvasRenderer& yellow = MakeImage("Yellow", popup.GetGameObject(), ui, 8, -20, 12, 12);
    Colour(yellow, 1.0f, 0.9f, 0.1f, 1.0f);
    // After the popup in the hierarchy, under it on the screen.
    UI::CanvasRenderer& cover = MakeImage("Cover", root, ui, 12, -16, 12, 12);
    Colour(cover, 0.9f, 0.1f, 0.9f, 1.0f);
    for (UI::CanvasRenderer* image : {&red, &green, &clipped, &yellow, &cover})
        image->SetTexture(&white);

    const std::vector<uint8_t> gamma = Draw();
    ExpectGoldenImage(gamma, kSize, GoldenPath("BuiltinShaderCanvasGamma.ppm.txt").c_str(), 2);
    ExpectGoldenText(DescribeItems(canvas.GetBatchData()) + "popup\n" + DescribeItems(popup.GetBatchData()),
                     "BuiltinShaderCanvasItems.txt");
    const auto at = [&gamma](int32_t x, int32_t y) { return &gamma[(static_cast<size_t>(y) * kSize + x) * 4]; };
    // The panel's border is darker than its inside; the clip rect keeps the left half of the
    // clipped image; the popup's yellow covers the later magenta image where they overlap.
    EXPECT_LT(at(5, 32)[2] + 40, at(24, 40)[2]);
    EXPECT_GT(at(42, 46)[1], 200);
    EXPECT_LT(at(49, 46)[1], 200);
    EXPECT_GT(at(42, 20)[1], 180);
    EXPECT_LT(at(42, 20)[2], 80);
    EXPECT_GT(at(54, 26)[2], 180);

    ExpectLinearGolden({&canvas, &popup}, "BuiltinShaderCanvasLinear.ppm.txt");
}

// An element given no texture samples the built-in UI shader's default, "white" (here a white
// texture the device publishes under that name): it shows its own colour.
TEST_F(CanvasGLES, AnElementWithoutATextureShowsItsColour)
{
    Material& ui = BuiltinUIMaterial();
    Texture2D& white = MakeTexture(255);
    FastPropertyName name;
    name.index = ShaderPropertyName::Find("white");
    ASSERT_TRUE(name.IsBuiltinTexture());
    BuiltinTextureSlot& slot = GetGfxDevice().GetBuiltinParamValues().textures[name.BuiltinIndex()];
    slot = BuiltinTextureSlot{white.GetTextureID(), {2, 0, 0, 0}};
    UI::Canvas& canvas = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    Colour(MakeImage("Plain", canvas.GetGameObject(), ui, -16, -16, 32, 32), 0.2f, 0.6f, 1.0f, 1.0f);
    const std::vector<uint8_t> frame = Draw();
    slot = BuiltinTextureSlot{};
    const uint8_t* centre = &frame[(static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4];
    EXPECT_NEAR(centre[0], 51, 2);
    EXPECT_NEAR(centre[1], 153, 2);
    EXPECT_NEAR(centre[2], 255, 2);
}
