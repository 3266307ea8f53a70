// Text drawn through a camera's render on the OpenGL ES device (Mesa, surfaceless) into a 128x128
// target: a text mesh "Vexra 1.0" drawn by its mesh renderer in the camera's render loop, and a
// GUI text line with a bold span and a red span drawn by the camera's GUI layer on top, both with
// a dynamic DejaVu Sans font and the built-in font shader. The read-back matches a golden image
// kept as text beside the test within 8 per channel (glyph edges are where rasterisers differ);
// VEXRA_UPDATE_GOLDENS=1 writes the golden instead. A camera without a GUI layer, or one rendered
// with a replacement shader, draws no GUI text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Kits/CoreText/FontDescriptor.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Player/Tests/PlayerFrameTest.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"

using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMesh;

namespace
{
constexpr int32_t kSize = PlayerFrameTest::kFrameSize;

class TextRender : public PlayerFrameTest
{
protected:
    void SetUp() override
    {
        PlayerFrameTest::SetUp();
        if (!m_Started)
            return;
        // The bold face comes from a font folder of the test's own, so the lookup never depends on
        // what else the machine has installed.
        m_Folder = std::filesystem::temp_directory_path() / ("vexra-text-render-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        std::filesystem::copy_file(std::filesystem::path(kDejaVuFolder) / "DejaVuSans-Bold.ttf", m_Folder / "DejaVuSans-Bold.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        ct::SetFontFolder(m_Folder.c_str());
        // The text module as the player starts it: it sets the text mesh's renderer hook and the
        // GUI text's draw hook.
        CreateBuiltinResourceManager();
        for (const PlayerModuleEntry* entry = GetPlayerModuleEntries(); entry->name[0] != '\0'; ++entry)
            if (std::strcmp(entry->name, "TextRendering") == 0)
                entry->registration(m_Modules);
        m_Modules.moduleInitialize.Invoke();
        MakeFont();
    }
    void ReleaseScene() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObjectHierarchy(*go);
        TextRendering::TextMeshGeneratorCache::Flush();
        m_Modules.moduleCleanup.Invoke();
        DestroyBuiltinResourceManager();
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
        ct::SetFontFolder(nullptr);
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder);
    }

    // A dynamic font of DejaVu Sans at size 16, its glyph texture the built-in font shader's
    // "_MainTex" in its default material.
    void MakeFont()
    {
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/Font.bin");
        ASSERT_NE(shader, nullptr);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(shader->GetIsSupported());
        m_Font = Object::Produce<TextRendering::Font>(MemLabel::Font);
        m_Font->Reset();
        m_Font->SetName("DejaVu Sans");
        m_Font->m_FontSize = 16;
        m_Font->GetImpl().m_ConvertCase = -2;
        m_Font->GetImpl().m_FontNames.assign(1, core::string("DejaVu Sans"));
        m_Font->GetImpl().m_FontData = ReadFontBytes("DejaVuSans.ttf");
        auto* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Font->m_Texture = PPtr<Texture>(texture);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Font->m_DefaultMaterial = PPtr<Object>(material);
        // The load makes the glyph texture, which the material can then take.
        m_Font->AwakeFromLoad(kDidLoadFromDisk);
        material->SetTexture(ShaderPropertyName::Find("_MainTex"), texture);
        material->SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(1, 1, 1, 1));
        // Deleted in this order: the users before what they use.
        m_Objects = {m_Font, material, texture, shader};
    }

    GameObject& Make(const char* name, std::initializer_list<const char*> components, const Vector3f& position)
    {
        GameObject* go = CreateGameObjectWithComponents(name, components);
        m_GameObjects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        return *go;
    }

    // An orthographic camera at the origin looking along +z, 0.1 units a pixel, clearing to a dark
    // blue on the forward path; with a GUI layer when asked.
    Camera& MakeCamera(bool guiLayer)
    {
        GameObject& go = guiLayer ? Make("Main", {"Transform", "Camera", "GUILayer"}, Vector3f(0, 0, 0))
                                  : Make("Main", {"Transform", "Camera"}, Vector3f(0, 0, 0));
        Camera& camera = *go.QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(6.4f);
        camera.SetNear(0.3f);
        camera.SetFar(20.0f);
        camera.SetRenderingPath(kRenderingPathForward);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.1f, 0.3f, 1.0f));
        return camera;
    }

    // The scene: the text mesh in light yellow from the upper left, the GUI text line below it.
    void MakeTexts()
    {
        GameObject& label = Make("Label", {"Transform", "MeshRenderer"}, Vector3f(-5.6f, 4.4f, 5.0f));
        auto* mesh = static_cast<TextMesh*>(AddComponentUnchecked(label, TextMesh::GetClassTypeStatic()));
        mesh->m_Font = PPtr<TextRendering::Font>(m_Font);
        mesh->m_CharacterSize = 1.5f;
        mesh->m_Color = ColorRGBA32(255, 240, 160, 255);
        mesh->ApplyToMeshRenderer();
        mesh->SetText("Vexra 1.0");

        // At viewport (0.06, 0.45): pixel (8, 58), the line's top.
        GameObject& line = Make("Line", {"Transform"}, Vector3f(0.06f, 0.45f, 0.0f));
        m_Line = static_cast<GUIText*>(AddComponentUnchecked(line, GUIText::GetClassTypeStatic()));
        m_Line->m_Font = PPtr<TextRendering::Font>(m_Font);
        m_Line->m_Text = "<b>Bold</b> <color=#ff0000ff>red</color>";
        m_Line->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }

    // The camera rendered into the back buffer as Camera.Render does (with the flags and the
    // replacement shader given), the target read back.
    std::vector<uint8_t> Render(Camera& camera, uint32_t flags = Camera::kRenderFlagSetViewport, Shader* replacement = nullptr)
    {
        // Renderers added since the last frame join the scene as the render manager has them join.
        if (RendererScene* scene = GetRendererSceneIfExists())
            scene->ApplyPendingChanges();
        AimAtBackBuffer(*m_Device, kSize);
        camera.StandaloneRender(flags, replacement, core::string());
        return ReadPixels(0, 0, kSize, kSize);
    }

    std::filesystem::path m_Folder;
    ModuleCallbacks m_Modules;
    TextRendering::Font* m_Font = nullptr;
    GUIText* m_Line = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<GameObject*> m_GameObjects;
};

const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

// The brightest pixel of a rectangle of rows [y0, y1) and columns [x0, x1) by the channel.
int32_t Brightest(const std::vector<uint8_t>& pixels, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t channel)
{
    int32_t best = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            best = std::max<int32_t>(best, At(pixels, x, y)[channel]);
    return best;
}
}  // namespace

TEST_F(TextRender, TheTextMeshAndTheRichGUITextLineMatchTheirGolden)
{
    Camera& camera = MakeCamera(true);
    MakeTexts();
    const std::vector<uint8_t> pixels = Render(camera);
    golden::Expect(pixels, kSize, "TextRender.ppm.txt", 8);
    // Where the parts fall (rows from the bottom): the text mesh's glyphs in light yellow in rows
    // 85..105, the bold white "Bold" and the red "red" of the GUI line in rows 44..58, the
    // background elsewhere.
    EXPECT_GT(Brightest(pixels, 8, 120, 85, 105, 1), 200);
    EXPECT_GT(Brightest(pixels, 8, 45, 44, 58, 2), 200);                  // white
    EXPECT_GT(Brightest(pixels, 52, 80, 44, 58, 0), 200);                 // red ...
    EXPECT_LT(Brightest(pixels, 52, 80, 44, 58, 1), 80);                  // ... without green
    EXPECT_EQ(At(pixels, 4, 4)[0], 13);

    // Drawn on its own, the line leaves the device's matrices as it found them.
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-1, 1, -1, 1, 0.5f, 9);
    m_Device->SetViewMatrix(view);   // the view first: setting it resets the world matrix
    m_Device->SetWorldMatrix(world);
    m_Device->SetProjectionMatrix(projection);
    const Matrix4x4f deviceProjection = m_Device->GetProjectionMatrix();
    m_Device->GetFrameStats().ResetFrame();
    m_Line->RenderGUIElement(Rectf(0, 0, kSize, kSize), GetDefaultPassContext());
    EXPECT_EQ(m_Device->GetFrameStats().frame.drawCalls, 1u);
    auto same = [](const Matrix4x4f& a, const Matrix4x4f& b) { return std::memcmp(a.GetPtr(), b.GetPtr(), 64) == 0; };
    EXPECT_TRUE(same(m_Device->GetWorldMatrix(), world));
    EXPECT_TRUE(same(m_Device->GetViewMatrix(), view));
    EXPECT_TRUE(same(m_Device->GetProjectionMatrix(), deviceProjection));
}

TEST_F(TextRender, NoGUILayerADisabledOneOrAReplacementShaderRenderDrawsNoGUIText)
{
    Camera& bare = MakeCamera(false);
    Camera& camera = MakeCamera(true);
    MakeTexts();
    // The GUI line's rows hold only the background in each case; the text mesh still draws.
    auto expectNoLine = [&](const std::vector<uint8_t>& pixels, const char* what) {
        EXPECT_LT(Brightest(pixels, 0, kSize, 40, 62, 0), 20) << what;
        EXPECT_GT(Brightest(pixels, 8, 120, 85, 105, 1), 200) << what;
    };
    expectNoLine(Render(bare), "no GUI layer");

    GUILayer& layer = *camera.GetGameObject().QueryComponent<GUILayer>();
    layer.SetEnabled(false);
    expectNoLine(Render(camera), "disabled GUI layer");
    layer.SetEnabled(true);
    EXPECT_GT(Brightest(Render(camera), 8, 80, 44, 58, 0), 200);

    // A replacement render (the font shader for every object) skips the GUI layer.
    Material* material = m_Font->GetDefaultMaterial();
    const std::vector<uint8_t> replaced = Render(camera, Camera::kRenderFlagSetViewport, material->GetShader());
    expectNoLine(replaced, "replacement shader");
}
