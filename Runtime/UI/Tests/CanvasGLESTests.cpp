// An overlay canvas drawn on the OpenGL ES device (Mesa, surfaceless) into a 64x64 back buffer: a
// panel, three images (one half transparent, overlapping another of a second material) and a
// nested canvas with an image of its own, in the canvas test's UI shader (vertex colour blended
// over what is behind). The read-back matches its golden image kept as text beside the test within
// 2 per channel, in gamma and in linear colour space; the draw items match their golden text.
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

    s_ColorSpace = 1;
    SetActiveColorSpaceQuery(&TestColorSpace);
    canvas.SetDirty(UI::kCanvasDirtyBatches);
    nested.SetDirty(UI::kCanvasDirtyBatches);
    const std::vector<uint8_t> linear = Draw();
    ExpectGoldenImage(linear, kSize, GoldenPath("OverlayCanvasLinear.ppm.txt").c_str(), 2);
    s_ColorSpace = 0;
}
