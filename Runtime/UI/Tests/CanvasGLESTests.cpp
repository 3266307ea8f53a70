// An overlay canvas drawn on the OpenGL ES device (Mesa, surfaceless) into a 64x64 back buffer: a
// panel, three images (one half transparent, overlapping another of a second material) and a
// nested canvas with an image of its own, in the canvas test's UI shader (vertex colour blended
// over what is behind). The read-back matches its golden image kept as text beside the test within
// 2 per channel, in gamma and in linear colour space; the draw items match their golden text.
// The same holds for a scene drawn with the built-in "UI/Default" shader: a 9-sliced panel whose
// texture has a darker border, three textured images (one of a second material, half transparent,
// one cut by its clip rect), and a nested canvas with override sorting drawn over an image of its
// root that comes after it in the hierarchy.
// The whole scene goes through a camera: the camera's explicit render brings the canvases up to
// date and takes the world-space and camera canvases (as the player's UI module hooks them in),
// then the overlay canvas draws over its picture; the player's frame (the render manager's cameras
// given the canvases by the frame stages) draws the same. The built-in "UI/DefaultETC1" takes
// its colour from "_MainTex" and its alpha from the red channel of "_AlphaTex".
// VEXRA_WRITE_GOLDEN=1 writes the goldens from what was drawn instead of comparing.
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenImage.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/CanvasRenderer.h"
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
        StopEye();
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
    // A material of the test's UI shader ("UIDefault") or another of Tests/Shaders.
    Material& UIMaterial(const char* file = "UIDefault")
    {
        Shader::GetErrorShader();
        Shader* shader = ReadFixtureShader(std::string(VEXRA_UI_SHADERS) + "/" + file + ".bin");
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
    // With a camera, drawn through it (DrawThroughCamera).
    void ExpectLinearGolden(std::initializer_list<UI::Canvas*> canvases, const char* golden, Camera* camera = nullptr)
    {
        s_ColorSpace = 1;
        SetActiveColorSpaceQuery(&TestColorSpace);
        for (UI::Canvas* canvas : canvases)
            canvas->SetDirty(UI::kCanvasDirtyBatches);
        ExpectGoldenImage(camera != nullptr ? DrawThroughCamera(*camera) : Draw(), kSize, GoldenPath(golden).c_str(), 2);
        s_ColorSpace = 0;
    }
    // A built-in shader of the build's Shaders folder ("UI-Default": "UI/Default"), loaded and
    // supported.
    Shader& BuiltinShader(const char* file, const char* name)
    {
        Shader::GetErrorShader();
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/" + file + ".bin");
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_STREQ(shader->GetName(), name);
        EXPECT_TRUE(shader->GetIsSupported());
        m_Objects.push_back(shader->GetInstanceID());
        return *shader;
    }
    // The default UI material over the built-in "UI/Default" shader.
    Material& BuiltinUIMaterial()
    {
        Material* material = Material::CreateMaterial(&BuiltinShader("UI-Default", "UI/Default"), 0);
        m_Objects.push_back(material->GetInstanceID());
        return *material;
    }
    // A size x size RGBA texture whose texels `texel` fills (x, y, the four bytes), uploaded.
    template <class Fill>
    Texture2D& MakeTexture(int32_t size, Fill texel)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Objects.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, -1, 0));
        uint8_t* texels = texture->GetCPUData()->GetData();
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                texel(x, y, texels + (y * size + x) * 4);
        texture->UploadTexture();
        return *texture;
    }
    // A 4 x 4 texture, white inside a one-texel border of `border` grey.
    Texture2D& MakeTexture(uint8_t border)
    {
        return MakeTexture(4, [border](int32_t x, int32_t y, uint8_t* t) {
            const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
            t[0] = t[1] = t[2] = edge ? border : 255;
            t[3] = 255;
        });
    }
    // A 1 x 1 texture of one colour.
    Texture2D& MakePlainTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        return MakeTexture(1, [=](int32_t, int32_t, uint8_t* t) {
            t[0] = r;
            t[1] = g;
            t[2] = b;
            t[3] = a;
        });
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
    // A camera at the origin looking along +z (field of view 60, clip planes 0.3 and 100) that
    // clears to dark blue-grey; camera and world canvases reach it through the explicit render's
    // hooks as the player's UI module installs them.
    Camera& MakeEye()
    {
        RenderManager::InitializeClass();   // the camera joins its on-screen list
        GameObject* go = CreateGameObjectWithComponents("Eye", {"Transform"});
        m_Objects.push_back(go->GetInstanceID());
        auto& camera = *static_cast<Camera*>(AddComponent(*go, Camera::GetClassTypeStatic()));
        camera.SetFieldOfView(60.0f);
        camera.SetNear(0.3f);
        camera.SetFar(100.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0.15f, 0.15f, 0.2f, 1.0f));
        InstallCameraRenderLoopHooks();
        SetCameraExplicitRenderHook(&UI::CanvasWillRenderCanvases);
        GetGlobalCallbackArrays().cameraPreCull.Register(&UI::CanvasAddToExplicitCamera);
        m_Eye = &camera;
        return camera;
    }
    // The player's frame as far as canvases go: the camera's explicit render (its canvases
    // brought up to date and handed over), then display 0's overlays, read back.
    std::vector<uint8_t> DrawThroughCamera(Camera& camera)
    {
        BeginBackBufferFrame(kSize, kSize);
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        camera.StandaloneRender(0, nullptr, "");
        UI::CanvasManager::Get().RenderOverlays(0);
        SyncAll();
        return ReadPixels(0, 0, kSize, kSize);
    }
    // The same as the player's frame renders it: the canvases brought up to date, handed to the
    // render manager's off-screen and then on-screen cameras, the cameras rendered, then the
    // overlays.
    std::vector<uint8_t> DrawThroughPlayerFrame()
    {
        BeginBackBufferFrame(kSize, kSize);
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        UI::CanvasWillRenderCanvases();
        UI::CanvasAddToOffscreenCameras();
        UI::CanvasAddToOnscreenCameras();
        GetRenderManager()->RenderCameras(0, nullptr);
        UI::CanvasManager::Get().RenderOverlays(0);
        SyncAll();
        return ReadPixels(0, 0, kSize, kSize);
    }
    void StopEye()
    {
        if (m_Eye == nullptr)
            return;
        GetGlobalCallbackArrays().cameraPreCull.Unregister(&UI::CanvasAddToExplicitCamera);
        SetCameraExplicitRenderHook(nullptr);
        RemoveCameraRenderLoopHooks();
        RenderManager::CleanupClass();
        m_Eye = nullptr;
    }
    Camera* m_Eye = nullptr;
    // The blue 9-sliced panel "Panel" from (corner, corner), size x size, with the texture.
    UI::CanvasRenderer& MakePanel(GameObject& root, Material& material, Texture2D& texture, float corner, float size,
                                  float inset)
    {
        UI::CanvasRenderer& panel = MakeRenderer("Panel", root);
        panel.SetMesh(&MakeNineSlice(corner, corner, size, size, inset));
        panel.SetMaterialCount(1);
        panel.SetMaterial(&material, 0);
        panel.SetTexture(&texture);
        Colour(panel, 0.2f, 0.4f, 0.8f, 1.0f);
        return panel;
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

// "depth <name> <n>" per renderer: its place in its canvas's draw numbering.
std::string DescribeDepths(std::initializer_list<const UI::CanvasRenderer*> renderers)
{
    std::ostringstream text;
    for (const UI::CanvasRenderer* renderer : renderers)
        text << "depth " << renderer->GetGameObject().GetName() << " " << renderer->GetAbsoluteDepth() << "\n";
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

    MakePanel(root, ui, bordered, -28, 56, 6);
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

// The whole scene through the camera frame: the camera clears and draws a world-space canvas
// turned about y in front of it (a textured panel with a bordered badge) and a camera canvas's
// image at its top left; then display 0's overlay canvas draws over that (a 9-sliced panel, three
// images of two materials, one half transparent, and an override-sorted nested canvas over the
// image after it). Every element has a texture of its own (plain ones a white one).
TEST_F(CanvasGLES, TheOverlayCameraAndWorldCanvasesDrawThroughTheCameraFrameAsTheirGolden)
{
    Camera& eye = MakeEye();
    Material& ui = BuiltinUIMaterial();
    Material& tinted = BuiltinUIMaterial();
    tinted.SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
    Texture2D& bordered = MakeTexture(96);
    Texture2D& white = MakePlainTexture(255, 255, 255, 255);
    const auto image = [&](const char* name, GameObject& parent, Material& material, Rectf rect, ColorRGBAf colour,
                           Texture2D& texture) -> UI::CanvasRenderer& {
        UI::CanvasRenderer& r = MakeImage(name, parent, material, rect.x, rect.y, rect.width, rect.height);
        r.SetColor(colour);
        r.SetTexture(&texture);
        return r;
    };

    // Overlay, in the lower left half of the display.
    UI::Canvas& overlay = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    GameObject& root = overlay.GetGameObject();
    UI::CanvasRenderer& panel = MakePanel(root, ui, bordered, -30, 34, 5);
    UI::CanvasRenderer& red = image("Red", root, ui, Rectf(-26, -26, 12, 12), ColorRGBAf(1.0f, 0.1f, 0.1f, 1.0f), white);
    UI::CanvasRenderer& green =
        image("Green", root, tinted, Rectf(-20, -20, 12, 12), ColorRGBAf(0.1f, 1.0f, 0.1f, 1.0f), white);
    UI::Canvas& popup = MakeCanvas("Popup", &root);
    popup.SetOverrideSorting(true);
    popup.SetSortingOrder(1);
    UI::CanvasRenderer& yellow = image("Yellow", popup.GetGameObject(), ui, Rectf(-12, -12, 10, 10),
                                       ColorRGBAf(1.0f, 0.9f, 0.1f, 1.0f), white);
    UI::CanvasRenderer& cover =
        image("Cover", root, ui, Rectf(-8, -16, 10, 10), ColorRGBAf(0.9f, 0.1f, 0.9f, 1.0f), white);

    // World space: 5 in front of the camera, up and to the right, 0.05 units per canvas unit,
    // turned 30 degrees about y.
    UI::Canvas& world = MakeCanvas("World");
    Transform& placement = TransformOf(world.GetGameObject());
    placement.SetPosition(Vector3f(1.3f, 1.2f, 5.0f));
    placement.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 30.0f * 3.14159265f / 180.0f));
    placement.SetLocalScale(Vector3f(0.05f, 0.05f, 0.05f));
    UI::CanvasRenderer& back = image("Back", world.GetGameObject(), ui, Rectf(-18, -18, 36, 36),
                                     ColorRGBAf(0.1f, 0.7f, 0.6f, 1.0f), white);
    UI::CanvasRenderer& badge = image("Badge", world.GetGameObject(), tinted, Rectf(-8, -8, 16, 16),
                                      ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f), bordered);
    UI::Canvas& label = MakeCanvas("Label", &world.GetGameObject());
    UI::CanvasRenderer& tag = image("Tag", label.GetGameObject(), ui, Rectf(6, 6, 10, 10),
                                    ColorRGBAf(0.9f, 0.2f, 0.5f, 1.0f), white);

    // A camera canvas 4 in front of the camera, sized to the display: an image at its top left.
    UI::Canvas& screen = MakeCanvas("Screen", nullptr, UI::kRenderModeScreenSpaceCamera);
    screen.m_Camera = &eye;
    screen.SetPlaneDistance(4.0f);
    UI::CanvasRenderer& corner = image("Corner", screen.GetGameObject(), ui, Rectf(-30, 16, 14, 14),
                                       ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f), white);

    const std::vector<uint8_t> gamma = DrawThroughCamera(eye);
    ExpectGoldenImage(gamma, kSize, GoldenPath("CameraFrameCanvasesGamma.ppm.txt").c_str(), 2);
    ExpectGoldenText("overlay\n" + DescribeItems(overlay.GetBatchData()) + "popup\n" +
                         DescribeItems(popup.GetBatchData()) + "world\n" + DescribeItems(world.GetBatchData()) + "label\n" + DescribeItems(label.GetBatchData()) +
                         "camera\n" + DescribeItems(screen.GetBatchData()) +
                         DescribeDepths({&panel, &red, &green, &yellow, &cover, &back, &badge, &tag, &corner}),
                     "CameraFrameCanvasesItems.txt");
    const auto at = [&gamma](int32_t x, int32_t y) { return &gamma[(static_cast<size_t>(y) * kSize + x) * 4]; };
    const auto expect = [&at](int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        EXPECT_NEAR(at(x, y)[0], r, 2);
        EXPECT_NEAR(at(x, y)[1], g, 2);
        EXPECT_NEAR(at(x, y)[2], b, 2);
    };
    // The camera's clear where nothing draws; the world panel's teal up and to the right of the
    // centre, its half-transparent badge (a batch of its own, drawn after the panel) half orange
    // half teal, the nested canvas's pink tag over the panel; the camera canvas's grey at the top
    // left; the override-sorted yellow over the magenta image after it.
    expect(62, 2, 38, 38, 51);
    expect(40, 45, 26, 179, 153);
    expect(46, 45, 140, 166, 102);
    expect(53, 55, 230, 51, 128);
    expect(8, 56, 230, 230, 230);
    expect(26, 22, 255, 230, 26);
    // A second frame with nothing changed hands the same batches over again; the player's frame
    // (canvases given to the render manager's cameras by its stages) draws the same.
    EXPECT_EQ(DrawThroughCamera(eye), gamma);
    ExpectGoldenImage(DrawThroughPlayerFrame(), kSize, GoldenPath("CameraFrameCanvasesGamma.ppm.txt").c_str(), 2);

    ExpectLinearGolden({&overlay, &popup, &world, &label, &screen}, "CameraFrameCanvasesLinear.ppm.txt", &eye);
}

// The canvas's ETC1 default material finds the built-in "UI/DefaultETC1" through the script
// mapper: an element drawn with it over the grey clear takes its colour from its main texture
// (whose own alpha, 0, is ignored) and its alpha from the red channel of its alpha texture.
TEST_F(CanvasGLES, TheETC1MaterialTakesColourFromTheMainTextureAndAlphaFromTheAlphaTexturesRed)
{
    Shader& etc1 = BuiltinShader("UI-DefaultETC1", "UI/DefaultETC1");
    ScriptMapper* mapper = Object::Produce<ScriptMapper>();
    m_Objects.push_back(mapper->GetInstanceID());
    mapper->Insert(PPtr<Shader>(&etc1), core::string("UI/DefaultETC1"));
    SetGameManager(kScriptMapper, mapper);
    Material* material = UI::Canvas::GetETC1SupportedCanvasMaterial();
    SetGameManager(kScriptMapper, nullptr);
    ASSERT_NE(material, nullptr);
    m_Objects.push_back(material->GetInstanceID());
    EXPECT_EQ(material->GetShader(), &etc1);
    EXPECT_STREQ(material->GetName(), "ETC1 Supported UI Material");

    UI::Canvas& canvas = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    UI::CanvasRenderer& element = MakeImage("Element", canvas.GetGameObject(), *material, -16, -16, 32, 32);
    element.SetTexture(&MakePlainTexture(200, 40, 40, 0));
    element.SetAlphaTexture(&MakePlainTexture(128, 0, 0, 255));

    const std::vector<uint8_t> pixels = Draw();
    // Half of the colour over half of the clear's grey (64); outside, the grey alone.
    const uint8_t* inside = &pixels[(static_cast<size_t>(32) * kSize + 32) * 4];
    EXPECT_NEAR(inside[0], 132, 2);
    EXPECT_NEAR(inside[1], 52, 2);
    EXPECT_NEAR(inside[2], 52, 2);
    EXPECT_NEAR(pixels[0], 64, 2);
}

// World-space canvases take the camera's depth test: an opaque one nearer the camera hides the
// built-in-shader panel behind it (whose depth test is the canvases' global mode), also in the
// frame after an overlay drew with the same material under the overlay's always-pass mode; a
// transparent one between them draws after the panel, whatever their order as canvases.
TEST_F(CanvasGLES, AWorldCanvasBehindAnOpaqueOneIsHiddenWhereTheyOverlapEveryFrame)
{
    Camera& eye = MakeEye();
    Material& ui = BuiltinUIMaterial();
    Texture2D& white = MakePlainTexture(255, 255, 255, 255);
    const auto place = [](UI::Canvas& canvas, float z) {
        TransformOf(canvas.GetGameObject()).SetPosition(Vector3f(0, 0, z));
        TransformOf(canvas.GetGameObject()).SetLocalScale(Vector3f(0.05f, 0.05f, 0.05f));
    };
    // Made first, so first in the root list and in the batch numbering: the camera's distance
    // sort still draws it after the farther panel.
    UI::Canvas& veil = MakeCanvas("Veil");
    place(veil, 4.0f);
    UI::CanvasRenderer& half = MakeImage("Half", veil.GetGameObject(), ui, 4, -4, 16, 8);
    half.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f));
    half.SetTexture(&white);
    UI::Canvas& far = MakeCanvas("Far");
    place(far, 5.0f);
    UI::CanvasRenderer& panel = MakeImage("Panel", far.GetGameObject(), ui, -30, -30, 60, 60);
    panel.SetColor(ColorRGBAf(0.1f, 0.7f, 0.6f, 1.0f));
    panel.SetTexture(&white);
    UI::Canvas& near = MakeCanvas("Near");
    place(near, 3.0f);
    UI::CanvasRenderer& shield = MakeImage("Shield", near.GetGameObject(), UIMaterial("UIOpaque"), -4, -4, 8, 8);
    shield.SetColor(ColorRGBAf(0.9f, 0.2f, 0.5f, 1.0f));
    shield.SetTexture(&white);
    UI::Canvas& overlay = MakeCanvas("Overlay", nullptr, UI::kRenderModeScreenSpaceOverlay);
    UI::CanvasRenderer& corner = MakeImage("Corner", overlay.GetGameObject(), ui, -32, -32, 4, 4);
    corner.SetTexture(&white);

    for (int32_t frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const std::vector<uint8_t> pixels = DrawThroughCamera(eye);
        const auto at = [&pixels](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * kSize + x) * 4]; };
        EXPECT_NEAR(at(32, 32)[0], 230, 2);   // the shield's pink in front
        EXPECT_NEAR(at(32, 32)[1], 51, 2);
        EXPECT_NEAR(at(44, 20)[1], 179, 2);   // the panel's teal around it
        EXPECT_NEAR(at(42, 32)[0], 140, 2);   // the half-transparent veil over the teal
        EXPECT_NEAR(at(42, 32)[1], 217, 2);
        EXPECT_EQ(at(1, 1)[0], 255);          // the overlay's white corner
    }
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
