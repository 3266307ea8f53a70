// The meta pass of real renderers on the OpenGL ES device over Mesa: each mesh renderer is drawn
// with its material's "META" pass where its realtime lightmap scale and offset place it, and the
// emissive render keeps only the realtime-emissive materials. A textured material of the built
// "Realtime GI/Diffuse" shader gives the golden albedo of its texture, dilated only inside its chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GI/GIDataFiles.h"

namespace
{
constexpr int32_t kSize = 8;

class MetaPassShaderOnMesa : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        if (IsSkipped())
            return;
        InstallGfxDeviceGLESFactory();
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(kSize, kSize);
        if (!FastPropertyNamesInitialized())
            InitializeFastPropertyNames();
        if (kShaderTagLightMode.id == 0)
            InitializeShaderTags();
        ShaderKeywords::Initialize();
        StartRendererObjectModel(
            {{48, "Shader", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Shader::MakeRegistration},
             {27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
              &Texture::MakeRegistration},
             {28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
              &Texture2D::MakeRegistration},
             {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
              &RenderTexture::MakeRegistration}},
            true);
        SetGfxDevice(m_Device);
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        SetGlobalShaderProperties(m_Global);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        GetDefaultPassContext().m_EnabledKeywords.Reset();
        SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
        Shader::GetErrorShader();
        m_Shader = ReadFixtureShader(std::string(VEXRA_GI_SHADERS) + "/MetaTint.bin");
        m_Shader->AwakeFromLoad(kDidLoadFromDisk);
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        m_Mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetUVs(0, uvs, 2, 4);
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            for (GameObject* go : m_Objects)
                DestroyGameObjectHierarchy(*go);
            for (Material* material : m_Materials)
                Object::Delete(material);
            Object::Delete(m_Mesh);
            Object::Delete(m_Shader);
            if (Material* fallback = Material::PeekDefaultMaterial())
                Object::Delete(fallback);
            GetRenderBufferManager().Cleanup();
            DeleteFixtureBuiltinShaders();
            Shader::DestroyDefaultRuntimeShader();
            SetBuiltinShaderLoader(nullptr);
            GetDefaultPassContext().m_GlobalProperties = nullptr;
            SetGlobalShaderProperties(nullptr);
            VEXRA_DELETE(m_Global, MemLabel::Shader);
            SetGfxDevice(nullptr);
            ReleaseBackBuffer();
            StopObjectModel();
        }
        GlesDevice::TearDown();
    }
    int32_t MakeRenderer(const ColorRGBAf& tint, uint32_t lightmapFlags)
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        material->SetColor(ShaderPropertyName::Find("_Tint"), tint);
        material->SetLightmapFlags(lightmapFlags);
        return MakeRenderer(material);
    }
    // A mesh renderer of the quad with the material (owned by the fixture from now on).
    int32_t MakeRenderer(Material* material)
    {
        m_Materials.push_back(material);
        GameObject* go = CreateGameObjectWithComponents("Surface", {"Transform", "MeshFilter", "MeshRenderer"});
        m_Objects.push_back(go);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        return renderer.GetInstanceID();
    }

    bool m_Started = false;
    ShaderPropertySheet* m_Global = nullptr;
    Shader* m_Shader = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Material*> m_Materials;
    std::vector<GameObject*> m_Objects;
};
}  // namespace

TEST_F(MetaPassShaderOnMesa, EachRendererLandsWhereItsLightmapScaleAndOffsetPlaceItAndEmissionIsFiltered)
{
    ASSERT_TRUE(m_Shader->GetIsSupported());
    std::vector<MetaPassRendererRecord> records(2);
    // A glowing surface over texels 4..7 x 4..7, a plain one over 0..1 x 0..1.
    records[0].renderer = MakeRenderer(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), kMaterialRealtimeEmissive);
    records[0].lightmapST[0] = records[0].lightmapST[1] = 0.5f;
    records[0].lightmapST[2] = records[0].lightmapST[3] = 0.5f;
    records[1].renderer = MakeRenderer(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 0);
    records[1].lightmapST[0] = records[1].lightmapST[1] = 0.25f;
    records[1].lightmapST[2] = records[1].lightmapST[3] = 0.0f;
    EXPECT_EQ(FindMetaPass(m_Materials[0]), 1);

    MetaPassRenderers renderers{records.data(), 2};
    const MetaPassDraw draw = MakeRendererMetaPassDraw(renderers, 1.0f, false);
    std::vector<uint8_t> emissive(kSize * kSize * 4, 0x55), albedo(kSize * kSize * 4, 0x55);
    ASSERT_TRUE(RenderGIEmissive(kSize, kSize, draw, emissive.data(), 0, 0, nullptr));
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, draw, albedo.data(), 0, 0, nullptr));
    auto at = [](const std::vector<uint8_t>& image, int x, int y) { return &image[(size_t(y) * kSize + x) * 4]; };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool glowing = x >= 4 && y >= 4, plain = x < 2 && y < 2;
            const uint8_t* e = at(emissive, x, y);
            if (glowing)
            {
                EXPECT_NEAR(e[0], 255, 2) << x << "," << y;
                EXPECT_NEAR(e[1], 128, 2) << x << "," << y;
                EXPECT_NEAR(e[2], 64, 2) << x << "," << y;
                EXPECT_EQ(e[3], 255) << x << "," << y;
            }
            else
                EXPECT_EQ(e[3], 0) << "emissive " << x << "," << y;  // the plain surface does not glow
            const uint8_t* a = at(albedo, x, y);
            EXPECT_EQ(a[3], glowing || plain ? 255 : 0) << "albedo " << x << "," << y;
            if (plain)
            {
                EXPECT_GT(a[1], 200) << x << "," << y;
            }
        }
}

// The built realtime GI diffuse shader's META pass on a quad whose material has a 2 x 2 texture
// (red, green / blue, white, point filtered) and a grey-blue colour: rendered at 8 x 8 over the
// left half of a 4 x 4 output whose map puts columns 0-3 of the render in chart 1 and 4-7 in
// chart 2, dilated once and reduced once. The quad's texels carry the texture times the colour;
// the render row above it (chart 1) takes the mean of its covered neighbours (blue; blue, blue and
// white; ...), which the reduction halves with the empty row over it; chart 2, next to the quad's
// right edge, stays empty.
TEST_F(MetaPassShaderOnMesa, ATexturedMaterialGivesItsGoldenAlbedoDilatedOnlyInsideItsChart)
{
    Shader* diffuse = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/RealtimeGIDiffuse.bin");
    ASSERT_NE(diffuse, nullptr);
    diffuse->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(diffuse->GetIsSupported());
    Texture2D* texture = Object::Produce<Texture2D>();
    ASSERT_NE(texture, nullptr);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    const ColorRGBA32 texels[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    ASSERT_TRUE(texture->SetPixels32(0, texels, 4));
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    const float uv2[] = {0, 0, 1, 0, 1, 1, 0, 1};
    m_Mesh->SetUVs(2, uv2, 2, 4);   // the lightmap UVs over the whole quad

    Material* material = Material::CreateMaterial(diffuse, 0);
    material->SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(0.5f, 0.75f, 1.0f, 1.0f));
    material->SetTexture(ShaderPropertyName::Find("_MainTex"), texture);
    EXPECT_EQ(FindMetaPass(material), 1);

    MetaPassRendererRecord record;
    record.renderer = MakeRenderer(material);
    record.lightmapST[0] = record.lightmapST[1] = 0.5f;   // render texels 0..3 x 0..3
    record.lightmapST[2] = record.lightmapST[3] = 0.0f;
    MetaPassRenderers renderers{&record, 1};
    std::vector<int32_t> charts(kSize * kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            charts[size_t(y) * kSize + x] = x < 4 ? 1 : 2;
    ChartIndexMap map{charts.data(), kSize, kSize};
    std::vector<uint8_t> albedo(4 * 4 * 4, 0x55);
    ASSERT_TRUE(RenderGIAlbedo(kSize, kSize, MakeRendererMetaPassDraw(renderers, 1.0f, false), albedo.data(), 1, 1, &map));

    // Output rows bottom first, four RGBA texels each.
    const uint8_t golden[4][16] = {
        {128, 0, 0, 255, 0, 191, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 255, 255, 128, 191, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0},
        {10, 15, 128, 128, 53, 79, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(albedo[size_t(y) * 16 + i], golden[y][i], 2) << "texel " << i / 4 << "," << y << " byte " << i % 4;
    Object::Delete(texture);
    Object::Delete(diffuse);
}
