// The meta pass of real renderers on the OpenGL ES device over Mesa: each mesh renderer is drawn
// with its material's "META" pass where its realtime lightmap scale and offset place it, and the
// emissive render keeps only the realtime-emissive materials.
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
                EXPECT_GT(a[1], 200) << x << "," << y;
        }
}
