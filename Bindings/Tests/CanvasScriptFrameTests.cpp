// Canvases filled from a script's vertex lists, drawn on the OpenGL ES device (Mesa, surfaceless)
// as overlays into a 128x128 back buffer with the built-in "UI/Default" shader: each list is split
// into attribute streams and recreated through the stream calls, the streams become the renderer's
// mesh, and the read-back shows each quad in its vertex colour, cut by its clip rect, in the
// canvases' sorting order (a nested canvas without its own sorting draws with its root's); the UI
// kit's panels draw their sprites through such renderers, batched, ordered and clipped, and its
// button takes a scripted touch through the kit's event camera. The
// classes' message handlers are registered in the player's order: a canvas and its renderers find
// their parent canvas through the transform's change message.
#include <algorithm>
#include <string>

#include "Bindings/Tests/CanvasFrameTest.h"
#include "Bindings/Tests/TestFont.h"
#include "Bindings/InputBindings.h"
#include "Bindings/Tests/ScriptedTouches.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
constexpr int32_t kSize = PlayerFrameTest::kFrameSize;
template <class T>
using ManagedList = System::Collections::Generic::List<T>;

VexraEngine::Mesh* MeshOfVertices(ManagedList<VexraEngine::UIVertex>* verts, bool roundTrip);

// What a script does to fill a renderer: the quad (x, y, w, h in canvas points) as a list of six
// vertices of the colour, split into streams, recreated into a new list and split again, the
// streams set as a new mesh's positions, colours and triangles, the mesh given to the renderer.
void FillFromScript(VexraEngine::CanvasRenderer* renderer, float x, float y, float w, float h, ColorRGBA32 color)
{
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
    for (int32_t corner : {0, 1, 2, 2, 3, 0})
    {
        VexraEngine::UIVertex vertex;
        vertex.position = corners[corner];
        vertex.color = color;
        verts->Add(vertex);
    }
    renderer->SetMesh(MeshOfVertices(verts, true));
}

// A new mesh from the vertex list as the UI framework fills its canvas meshes: the list split into
// attribute streams (with roundTrip recreated from them and split again), the stream lists
// themselves given to the mesh, one sub-mesh of triangles.
VexraEngine::Mesh* MeshOfVertices(ManagedList<VexraEngine::UIVertex>* verts, bool roundTrip)
{
    using VexraEngine::CanvasRenderer;
    auto* positions = cv::New<ManagedList<Vector3f>>();
    auto* colors = cv::New<ManagedList<ColorRGBA32>>();
    auto* uv0 = cv::New<ManagedList<Vector2f>>();
    auto* uv1 = cv::New<ManagedList<Vector2f>>();
    auto* normals = cv::New<ManagedList<Vector3f>>();
    auto* tangents = cv::New<ManagedList<Vector4f>>();
    auto* indices = cv::New<ManagedList<int32_t>>();
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    if (roundTrip)
    {
        auto* recreated = cv::New<ManagedList<VexraEngine::UIVertex>>();
        CanvasRenderer::CreateUIVertexStream(recreated, positions, colors, uv0, uv1, normals, tangents, indices);
        CanvasRenderer::SplitUIVertexStreams(recreated, positions, colors, uv0, uv1, normals, tangents, indices);
    }
    VexraEngine::Mesh* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uv0);
    mesh->set_subMeshCount(1);
    mesh->SetTriangles(indices, 0);
    return mesh;
}

// A canvas point's expected colour: point (x, y) is pixel (64 + x, 64 + y) of the read-back.
struct PixelCase
{
    const char* where;
    int32_t x, y;
    uint8_t r, g, b;
};
template <size_t N>
void ExpectPixels(const std::vector<uint8_t>& pixels, const PixelCase (&cases)[N])
{
    for (const PixelCase& c : cases)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(64 + c.y) * kSize + 64 + c.x) * 4];
        EXPECT_NEAR(p[0], c.r, 3) << c.where;
        EXPECT_NEAR(p[1], c.g, 3) << c.where;
        EXPECT_NEAR(p[2], c.b, 3) << c.where;
    }
}

class CanvasScriptFrame : public CanvasFrameTest
{
protected:
    // A renderer under the canvas as a script reaches it, with the material and the white texture.
    VexraEngine::CanvasRenderer* MakeRenderer(const char* name, UI::Canvas& canvas)
    {
        GameObject& go = MakeObject(name, &canvas.GetGameObject());
        auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(go, UI::CanvasRenderer::GetClassTypeStatic()));
        auto* managed = static_cast<VexraEngine::CanvasRenderer*>(Scripting::WrapperForObject(renderer));
        managed->SetMaterial(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)),
                             static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(m_White)));
        return managed;
    }
    std::vector<uint8_t> Draw()
    {
        AimAtBackBuffer(*m_Device, kSize);
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::CanvasManager& manager = UI::CanvasManager::Get();
        manager.UpdateRootRectTransforms(false);
        manager.WillRenderCanvases();
        SyncCanvases();
        manager.RenderOverlays(0);
        return ReadPixels(0, 0, kSize, kSize);
    }
};

TEST_F(CanvasScriptFrame, ScriptFilledQuadsShowTheirColourClipAndSortingOrder)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    // "Front" first, sorted above "Back" by the script; "Nested" under "Back" without sorting of its own.
    UI::Canvas& front = MakeCanvas("Front", nullptr);
    UI::Canvas& back = MakeCanvas("Back", nullptr);
    UI::Canvas& nested = MakeCanvas("Nested", &back.GetGameObject());
    static_cast<VexraEngine::Canvas*>(Scripting::WrapperForObject(&front))->set_sortingOrder(5);
    EXPECT_EQ(nested.GetParentCanvas(), &back);
    // Canvas points run from the centre of the screen, y upwards: point (x, y) is pixel (64 + x, 64 + y).
    VexraEngine::CanvasRenderer* red = MakeRenderer("Red", back);
    FillFromScript(red, -40, -40, 60, 60, ColorRGBA32(255, 0, 0, 255));
    red->EnableRectClipping(Rectf(-40, -40, 30, 60));   // the quad's left half
    FillFromScript(MakeRenderer("Green", front), -20, -20, 50, 50, ColorRGBA32(0, 255, 0, 255));
    FillFromScript(MakeRenderer("Blue", nested), 10, 0, 40, 40, ColorRGBA32(0, 0, 255, 255));

    const std::vector<uint8_t> pixels = Draw();
    const PixelCase cases[] = {
        {"red, inside its clip", -30, -30, 255, 0, 0},
        {"red's right half, clipped away", 0, -30, 0, 0, 0},
        {"green over red (the front canvas sorts above)", -15, -5, 0, 255, 0},
        {"green alone", 20, -15, 0, 255, 0},
        {"green over the nested canvas's blue (it sorts with its root)", 20, 20, 0, 255, 0},
        {"blue alone", 40, 35, 0, 0, 255},
        {"nothing", -50, 50, 0, 0, 0},
    };
    ExpectPixels(pixels, cases);
}

// A string laid out by a script's text generator, its quads turned into triangles and drawn
// through a canvas renderer with the font's glyph texture, as the UI framework draws a text: the
// read-back matches its golden image.
class CanvasTextFrame : public CanvasScriptFrame
{
};

TEST_F(CanvasTextFrame, ALaidOutStringDrawnThroughACanvasRendererMatchesItsGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    TextRendering::Font* font = testfont::MakeFont(m_Made);
    ASSERT_FALSE(font->GetImpl().m_FontData.empty()) << "DejaVu Sans is needed";
    VexraEngine::TextGenerator* generator = VexraEngine::TextGenerator::Create();
    VexraEngine::TextGenerationSettings settings;
    settings.font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(font));
    settings.color = ColorRGBAf(1, 0.8f, 0.2f, 1);
    settings.fontSize = 16;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.textAnchor = 4;   // middle centre
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.extents = Vector2f(120, 40);
    settings.pivot = Vector2f(0.5f, 0.5f);
    {
        LogCapture log;
        ASSERT_TRUE(generator->PopulateWithErrors(cv::Str(Scripting::NewString("Hello canvas")), settings, nullptr))
            << log.Console();
    }
    ManagedList<VexraEngine::UIVertex>* quads = generator->get_verts();
    ASSERT_GT(quads->get_Count(), 0);
    ASSERT_EQ(quads->get_Count() % 4, 0);

    // Four corners a glyph, two triangles of them.
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    for (int32_t quad = 0; quad < quads->get_Count(); quad += 4)
        for (int32_t corner : {0, 1, 2, 2, 3, 0})
            verts->Add(quads->get_Item(quad + corner));

    UI::Canvas& canvas = MakeCanvas("Text", nullptr);
    VexraEngine::CanvasRenderer* renderer = MakeRenderer("Label", canvas);
    // The glyph texture holds coverage in alpha: the UI material adds white to its colour.
    Material* textMaterial = Material::CreateMaterial(m_Shader, 0);
    m_Objects.insert(m_Objects.begin(), textMaterial);
    textMaterial->SetColor(ShaderPropertyName::Find("_TextureSampleAdd"), ColorRGBAf(1, 1, 1, 0));
    renderer->SetMaterial(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(textMaterial)),
                          static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(font->GetImpl().GetTexturePointer())));
    renderer->SetMesh(MeshOfVertices(verts, false));

    const std::vector<uint8_t> pixels = Draw();
    golden::Expect(pixels, kSize, "CanvasTextFrame.ppm.txt", 2);
    // The text sits around the centre in its colour; the corners stay clear.
    int32_t lit = 0;
    for (int32_t y = 44; y < 84; ++y)
        for (int32_t x = 4; x < 124; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            if (p[0] > 200 && p[1] > 150 && p[2] < 100)
                ++lit;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(pixels[0] + pixels[1] + pixels[2], 0);
    generator->Dispose();
}

// The UI kit's panels on overlay canvases of their own: sprites of one atlas (a 16 x 16 texture of
// four coloured quadrants) drawn by depth in one draw call per run of a material, the panels
// ordered by their depth, the clipping panel's sprite cut to its region, and a label in the glyphs
// of the dynamic font with a colour of its markup. A suite of its own (the
// kit's classes are the test game's).
class UIKitPanelFrame : public CanvasScriptFrame
{
protected:
    void SetUp() override
    {
        CanvasScriptFrame::SetUp();
        if (!m_Started || HasFatalFailure())
            return;
        m_AtlasTexture = Object::Produce<Texture2D>();
        m_AtlasTexture->Reset();
        ASSERT_TRUE(m_AtlasTexture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, 0));
        m_AtlasTexture->SetFilterMode(0);
        // Rows from the bottom: blue and white below, red and green above.
        std::vector<ColorRGBA32> texels(256);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                texels[y * 16 + x] = y < 8 ? (x < 8 ? ColorRGBA32(0, 0, 255, 255) : ColorRGBA32(255, 255, 255, 255))
                                           : (x < 8 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 255, 0, 255));
        ASSERT_TRUE(m_AtlasTexture->SetPixels32(0, texels.data(), 256));
        m_AtlasTexture->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), m_AtlasTexture);
        Material* material = Material::CreateMaterial(m_Shader, 0);
        material->SetTexture(ShaderPropertyName::Find("_MainTex"), m_AtlasTexture);
        m_Objects.insert(m_Objects.begin(), material);
        m_Atlas = Managed(MakeObject("Atlas", nullptr))->AddComponent<NGUI::UIAtlas>();
        ASSERT_NE(m_Atlas, nullptr);
        m_Atlas->material = static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(material));
        m_Atlas->textureWidth = m_Atlas->textureHeight = 16;
        const char* names[] = {"red", "green", "blue", "white"};
        for (int32_t i = 0; i < 4; ++i)
        {
            auto* data = cv::New<NGUI::UISpriteData>();
            data->name = cv::Str(names[i]);
            data->x = (i % 2) * 8;
            data->y = (i / 2) * 8;
            data->width = data->height = 8;
            m_Atlas->spriteList->Add(data);
        }
    }
    static VexraEngine::GameObject* Managed(GameObject& go)
    {
        return static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(&go));
    }
    // A panel on an overlay canvas of its own.
    NGUI::UIPanel* MakePanel(const char* name, int32_t depth)
    {
        UI::Canvas& canvas = MakeCanvas(name, nullptr);
        auto* panel = Managed(canvas.GetGameObject())->AddComponent<NGUI::UIPanel>();
        panel->set_depth(depth);
        return panel;
    }
    // A sprite of the atlas centred at (x, y) of the panel, size w x h, in a colour.
    NGUI::UISprite* MakeSprite(NGUI::UIPanel* panel, const char* sprite, float x, float y, int32_t w, int32_t h,
                               int32_t depth, ColorRGBAf color = ColorRGBAf(1, 1, 1, 1))
    {
        GameObject& go = MakeObject(sprite, &*static_cast<GameObject*>(panel->get_gameObject()->m_CachedPtr));
        VexraEngine::GameObject* managed = Managed(go);
        managed->get_transform()->set_localPosition(Vector3f(x, y, 0));
        auto* widget = managed->AddComponent<NGUI::UISprite>();
        widget->set_atlas(m_Atlas);
        widget->set_spriteName(cv::Str(sprite));
        widget->SetDimensions(w, h);
        widget->set_depth(depth);
        widget->set_color(color);
        return widget;
    }

    // A label of the test font (its material the UI shader over the glyph texture's coverage).
    NGUI::UILabel* MakeLabel(NGUI::UIPanel* panel, const char* text, float x, float y, int32_t depth)
    {
        TextRendering::Font* font = testfont::MakeFont(m_Made);
        Material* material = Material::CreateMaterial(m_Shader, 0);
        material->SetColor(ShaderPropertyName::Find("_TextureSampleAdd"), ColorRGBAf(1, 1, 1, 0));
        material->SetTexture(ShaderPropertyName::Find("_MainTex"), font->GetImpl().GetTexturePointer());
        m_Objects.insert(m_Objects.begin(), material);
        font->m_DefaultMaterial = PPtr<Object>::FromInstanceID(material->GetInstanceID());
        GameObject& go = MakeObject(text, &*static_cast<GameObject*>(panel->get_gameObject()->m_CachedPtr));
        VexraEngine::GameObject* managed = Managed(go);
        managed->get_transform()->set_localPosition(Vector3f(x, y, 0));
        auto* label = managed->AddComponent<NGUI::UILabel>();
        label->trueTypeFont = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(font));
        label->set_fontSize(16);
        label->SetDimensions(100, 20);
        label->set_depth(depth);
        label->set_text(cv::Str(text));
        return label;
    }

    Texture2D* m_AtlasTexture = nullptr;
    NGUI::UIAtlas* m_Atlas = nullptr;
};

TEST_F(UIKitPanelFrame, APanelDrawsItsSpritesByDepthInBatchesAndAClippingPanelCutsItsOwn)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    NGUI::UIPanel* front = MakePanel("Front", 2);
    NGUI::UIPanel* back = MakePanel("Back", 0);
    // Green above red (its depth is higher, though it joined first); the white sprite tinted blue.
    MakeSprite(back, "green", -15, -15, 40, 40, 1);
    MakeSprite(back, "red", -35, -35, 40, 40, 0);
    MakeSprite(back, "white", 35, 35, 30, 30, 2, ColorRGBAf(0, 0, 1, 1));
    // The front panel's yellow square, cut to the 20 x 20 region around (35, -35), over the blue one.
    MakeSprite(front, "white", 35, -35, 50, 50, 0, ColorRGBAf(1, 1, 0, 1));
    MakeSprite(front, "blue", 35, -10, 20, 20, 0);
    front->set_clipping(NGUI::UIPanel::kSoftClip);
    front->SetRect(0, 0, 20, 20);
    front->set_clipOffset(Vector2f(35, -35));
    NGUI::UILabel* label = MakeLabel(back, "[ff4040]Kit[-] panel", -10, 45, 3);
    ASSERT_NE(label->get_material(), nullptr);
    // The label's characters enter the font's texture as it fills; a rebuilt font texture (its
    // glyphs moved) fills it once more, at the next update only.
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        front->LateUpdate();
        back->LateUpdate();
    }
    EXPECT_EQ(back->rebuildCount, 1);
    VexraEngine::Font::InvokeTextureRebuilt_Internal(label->trueTypeFont);
    back->LateUpdate();
    back->LateUpdate();
    EXPECT_EQ(back->rebuildCount, 2) << "once more for the rebuilt font texture";
    ASSERT_EQ(back->drawCalls->get_Count(), 2) << "the atlas's sprites in one draw call, the label in another";
    EXPECT_EQ(back->drawCalls->get_Item(0)->widgetCount, 3);
    EXPECT_EQ(back->drawCalls->get_Item(1)->get_quadCount(), 9) << "one quad a character (the space's is empty)";

    const std::vector<uint8_t> pixels = Draw();
    const PixelCase cases[] = {
        {"red alone", -50, -50, 255, 0, 0},
        {"green over red (the higher depth)", -25, -25, 0, 255, 0},
        {"the white sprite in its blue tint", 35, 35, 0, 0, 255},
        {"yellow inside the front panel's clip", 35, -35, 255, 255, 0},
        {"yellow cut away outside the clip", 35, -52, 0, 0, 0},
        {"the front panel's blue sprite, outside the clip too", 35, -5, 0, 0, 0},
        {"nothing", -50, 50, 0, 0, 0},
    };
    ExpectPixels(pixels, cases);
    // The label's band: its markup's red first, then white.
    int32_t red = 0, white = 0;
    for (int32_t y = 35; y < 55; ++y)
        for (int32_t x = -60; x < 40; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(64 + y) * kSize + 64 + x) * 4];
            red += p[0] > 200 && p[1] < 120 && p[2] < 120;
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GT(red, 15);
    EXPECT_GT(white, 30);
    golden::Expect(pixels, kSize, "UIKitPanelFrame.ppm.txt", 2);
}

// A draw call whose widgets shrink is refilled with fewer vertices than its mesh held: the mesh
// takes them (no "too small" or "out of bounds" error) and draws only the widget left. A suite of
// its own (the fixture's atlas is made once a process).
class UIKitShrinkingFrame : public UIKitPanelFrame
{
};

TEST_F(UIKitShrinkingFrame, ADrawCallThatLosesAWidgetDrawsOnlyTheRest)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    NGUI::UIPanel* panel = MakePanel("Shrinking", 0);
    MakeSprite(panel, "red", -30, 0, 30, 30, 0);
    NGUI::UISprite* green = MakeSprite(panel, "green", 30, 0, 30, 30, 1);
    panel->LateUpdate();
    ASSERT_EQ(panel->drawCalls->get_Count(), 1);
    EXPECT_EQ(panel->drawCalls->get_Item(0)->widgetCount, 2);
    LogCapture log;
    green->set_enabled(false);
    panel->LateUpdate();
    ASSERT_EQ(panel->drawCalls->get_Count(), 1);
    EXPECT_EQ(panel->drawCalls->get_Item(0)->widgetCount, 1);
    for (const CapturedMessage& message : log.Messages())
        ADD_FAILURE() << message.message;
    const PixelCase cases[] = {
        {"the red sprite kept", -30, 0, 255, 0, 0},
        {"the green one gone", 30, 0, 0, 0, 0},
    };
    ExpectPixels(Draw(), cases);
}

// A clipping panel nested in another, already drawn, whose widgets are switched off and on again
// between frames (an entry's button hidden as a list marks it done, a mark shown in its place):
// each next frame shows the panel as its widgets now stand, the draw call's mesh refilled in place.
// A list's refresh that switches every child of the panel's object off before it shows its entries
// again switches the panel's own draw-call objects off too: the panel shows them again as it
// refills them (before, the canvas skipped their inactive renderers and kept the old drawing). A
// suite of its own (the fixture's atlas is made once a process).
class UIKitSwitchedFrame : public UIKitPanelFrame
{
};

TEST_F(UIKitSwitchedFrame, WidgetsSwitchedOffAndOnUnderADrawnPanelShowTheChangeInTheNextFrame)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    NGUI::UIPanel* outer = MakePanel("Window", 0);
    UI::Canvas& inner = MakeCanvas("List", &*static_cast<GameObject*>(outer->get_gameObject()->m_CachedPtr));
    auto* panel = Managed(inner.GetGameObject())->AddComponent<NGUI::UIPanel>();
    panel->set_depth(1);
    panel->set_clipping(NGUI::UIPanel::kSoftClip);
    panel->SetRect(0, 0, 120, 120);
    NGUI::UISprite* red = MakeSprite(panel, "red", -30, 0, 30, 30, 0);
    NGUI::UISprite* green = MakeSprite(panel, "green", 30, 0, 30, 30, 1);
    NGUI::UISprite* mark = MakeSprite(panel, "blue", 0, 40, 20, 20, 2);
    mark->get_gameObject()->SetActive(false);
    struct Step
    {
        const char* what;
        bool everyChildOff;  // every child of the panel's object switched off first
        bool greenShown, markShown, greenEnabled;
        uint8_t green, blue;
    };
    const Step steps[] = {
        {"first frame: red and green", false, true, false, true, 255, 0},
        {"green's object switched off, the mark's on", false, false, true, true, 0, 255},
        {"green's object on again, the mark's off", false, true, false, true, 255, 0},
        {"green's widget disabled", false, true, false, false, 0, 0},
        {"green's widget enabled, the mark shown", false, true, true, true, 255, 255},
        {"a refresh: every child off, then red and the mark on", true, false, true, true, 0, 255},
        {"a refresh: every child off, then red and green on", true, true, false, true, 255, 0},
        {"a refresh that shows the same widgets again", true, true, false, true, 255, 0},
    };
    for (const Step& step : steps)
    {
        if (step.everyChildOff)
        {
            VexraEngine::Transform* list = panel->get_transform();
            for (int32_t i = 0; i < list->get_childCount(); ++i)
                list->GetChild(i)->get_gameObject()->SetActive(false);
            red->get_gameObject()->SetActive(true);
        }
        green->get_gameObject()->SetActive(step.greenShown);
        green->set_enabled(step.greenEnabled);
        mark->get_gameObject()->SetActive(step.markShown);
        panel->LateUpdate();
        outer->LateUpdate();
        const std::vector<uint8_t> pixels = Draw();
        const PixelCase cases[] = {
            {"the red sprite", -30, 0, 255, 0, 0},
            {"the green sprite", 30, 0, 0, step.green, 0},
            {"the mark", 0, 40, 0, 0, step.blue},
        };
        SCOPED_TRACE(step.what);
        ExpectPixels(pixels, cases);
    }
}

// A panel with a label, a sprite and a button (its background sprite and a collider of its size)
// matches its golden image; the event camera turns the scripted touch going down and up over the
// button into one click, whose list runs once with the button as `UIButton.current`, while a
// touch beside the button clicks nothing. A suite of its own (the label's font wrapper).
class UIKitButtonFrame : public UIKitPanelFrame
{
protected:
    void TearDown() override
    {
        SetScriptTouchSource({nullptr, nullptr, nullptr});
        ScriptedTouches::touches.clear();
        UIKitPanelFrame::TearDown();
    }
};

TEST_F(UIKitButtonFrame, APanelWithALabelASpriteAndAButtonMatchesItsGoldenAndATouchClicksTheButtonOnce)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    NGUI::UIPanel* panel = MakePanel("Panel", 0);
    MakeSprite(panel, "red", -35, 30, 40, 40, 0);
    NGUI::UILabel* label = MakeLabel(panel, "Play", 0, -10, 2);
    NGUI::UISprite* background = MakeSprite(panel, "white", 20, 30, 50, 24, 1, ColorRGBAf(0.2f, 0.4f, 1, 1));
    VexraEngine::GameObject* buttonObject = background->get_gameObject();
    buttonObject->AddComponent<VexraEngine::BoxCollider>()->set_size(Vector3f(50, 24, 1));
    auto* button = buttonObject->AddComponent<NGUI::UIButton>();
    ASSERT_NE(button, nullptr);
    cv::ScannedVector<NGUI::UIButton*> clicks;
    NGUI::EventDelegate::Add(button->onClick,
                             cv::Delegate<void()>::FromLambda([&clicks] { clicks.push_back(NGUI::UIButton::current); }));
    for (int32_t frame = 0; frame < 2; ++frame)
        panel->LateUpdate();
    ASSERT_NE(label->get_material(), nullptr);

    const std::vector<uint8_t> pixels = Draw();
    const PixelCase cases[] = {
        {"the red sprite", -35, 30, 255, 0, 0},
        {"the button's background in its tint", 35, 35, 51, 102, 255},
        {"nothing", 50, -50, 0, 0, 0},
    };
    ExpectPixels(pixels, cases);
    golden::Expect(pixels, kSize, "UIKitButtonFrame.ppm.txt", 2);

    // The event camera ten units in front of the button, looking at it.
    GameObject& eye = MakeObject("UICamera", nullptr);
    VexraEngine::GameObject* managedEye = Managed(eye);
    const Vector3f at = buttonObject->get_transform()->get_position();
    managedEye->get_transform()->set_position(at - Vector3f(0, 0, 10));
    auto* view = managedEye->AddComponent<VexraEngine::Camera>();
    auto* camera = managedEye->AddComponent<NGUI::UICamera>();
    ASSERT_NE(camera, nullptr);
    const Vector3f onButton = view->WorldToScreenPoint(at);
    const Vector3f beside = view->WorldToScreenPoint(at + Vector3f(0, 40, 0));
    SetScriptTouchSource(ScriptedTouches::Source());
    const auto frame = [camera](std::vector<VexraEngine::Touch> touches) {
        ScriptedTouches::touches = std::move(touches);
        camera->Update();
    };
    frame({ScriptedTouches::At(0, 0, beside)});
    frame({ScriptedTouches::At(0, 3, beside)});
    EXPECT_TRUE(clicks.empty()) << "a touch beside the button";
    frame({ScriptedTouches::At(0, 0, onButton)});
    EXPECT_EQ(button->state, NGUI::UIButton::kPressed);
    EXPECT_TRUE(clicks.empty()) << "no click on the press";
    frame({ScriptedTouches::At(0, 3, onButton)});
    frame({});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], button);
    EXPECT_EQ(NGUI::UIButton::current, nullptr) << "only while the list runs";
    EXPECT_EQ(button->state, NGUI::UIButton::kNormal);
}
// Texts from outside, escaped, print their colour and link codes literally in the label's own
// colour, while the same codes unescaped colour their text: the frame matches its golden. A suite
// of its own (the labels' font wrapper).
class UIKitEscapedTextFrame : public UIKitPanelFrame
{
};

TEST_F(UIKitEscapedTextFrame, EscapedColourAndLinkCodesPrintLiterallyAndUnescapedOnesColourTheirText)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    NGUI::UIPanel* panel = MakePanel("Panel", 0);
    const cv::Str coloured("[ff0000]Ab[-]");
    NGUI::UILabel* escaped = MakeLabel(panel, "", -4, 40, 0);
    escaped->set_text(NGUI::NGUIText::EscapeSymbols(coloured));
    NGUI::UILabel* link = MakeLabel(panel, "", -4, 10, 1);
    link->set_text(NGUI::NGUIText::EscapeSymbols(cv::Str("[url=x]L[/url]")));
    NGUI::UILabel* raw = MakeLabel(panel, "", -4, -25, 2);
    raw->set_text(coloured);
    for (NGUI::UILabel* label : {escaped, link, raw})
    {
        label->set_overflowMethod(NGUI::UILabel::kClampContent);
        label->SetDimensions(120, 24);
    }
    for (int32_t frame = 0; frame < 2; ++frame)
        panel->LateUpdate();
    ASSERT_NE(escaped->get_material(), nullptr);

    const std::vector<uint8_t> pixels = Draw();
    // Red and white pixels of each label's band (rows y - 10 to y + 10 about its centre).
    const auto count = [&pixels](int32_t centreY, int32_t& red, int32_t& white) {
        red = white = 0;
        for (int32_t y = centreY - 10; y < centreY + 10; ++y)
            for (int32_t x = -64; x < 64; ++x)
            {
                const uint8_t* p = &pixels[(static_cast<size_t>(64 + y) * kSize + 64 + x) * 4];
                red += p[0] > 200 && p[1] < 100 && p[2] < 100;
                white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
    };
    int32_t red = 0, white = 0;
    count(40, red, white);
    EXPECT_EQ(red, 0) << "the escaped colour code tints nothing";
    const int32_t escapedWhite = white;
    count(-25, red, white);
    EXPECT_GT(red, 15) << "the raw code colours its text";
    EXPECT_GT(escapedWhite, 3 * (red + white)) << "every character of the code is printed";
    count(10, red, white);
    EXPECT_GT(white, 40) << "the link code is printed";
    golden::Expect(pixels, kSize, "UIKitEscapedTextFrame.ppm.txt", 2);
}

}  // namespace
