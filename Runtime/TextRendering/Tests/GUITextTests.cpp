// GUI text and the GUI layer: the element set's queued adds and removes, the layer's pass (local
// z order, the culling mask, sRGB writes off meanwhile and restored), its hit test through a
// camera (the topmost element on the camera's layers, never layer 2, nothing outside the
// viewport or without a camera), the placement a draw gets (pixel-correct snapping with the pixel
// offset, alignment shifts, the transform-scaled mode), the screen rectangle, the missing default
// font reported, and the stored form.
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/Textures/ScreenManager.h"

using TextRenderingPrivate::GUIText;

namespace
{
struct Drawn
{
    const TextRendering::TextMeshGeneratorCacheEntry* entry;
    bool sRGBWrite;
};
std::vector<Drawn> s_Drawn;

// Keeps the sRGB-write flag it is given.
class SRGBDevice : public GlyphRecordingDevice
{
public:
    void SetSRGBWrite(bool enable) override { sRGBWrite = enable; }
    bool GetSRGBWrite() override { return sRGBWrite; }
    bool sRGBWrite = false;
};

class GUITextTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        RegisterClass(*GetTypeRegistry(), GUIElement::MakeRegistration(133, true));
        RegisterClass(*GetTypeRegistry(), GUIText::MakeRegistration(132, false, "TextRenderingPrivate"));
        // The test's class list names the layer and the material without a factory: the real
        // classes register under ids of their own.
        RegisterClass(*GetTypeRegistry(), GUILayer::MakeRegistration(9092));
        RegisterClass(*GetTypeRegistry(), Camera::MakeRegistration(9020));
        RegisterClass(*GetTypeRegistry(), Material::MakeRegistration(9021));
        InitializeTypes(*GetTypeRegistry());
        InitializeComponentRules();
        GUIElementSet::Startup();
        TextRenderingPrivate::SetGUITextDrawHook(&Record);
        s_Drawn.clear();
        m_Font = MakeDynamicFont("DejaVuSans.ttf", 16);
        GetFixedSizeScreenManager().SetSize(800, 600);
        SetGfxDevice(&m_SRGBDevice);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        if (m_Layer != nullptr)
            Object::Delete(m_Layer);
        if (m_Material != nullptr)
            Object::Delete(m_Material);
        TextRenderingPrivate::SetGUITextDrawHook(nullptr);
        GUIElementSet::Cleanup();
        GetFixedSizeScreenManager().SetSize(0, 0);
        SetGfxDevice(&device);
        TextTest::TearDown();
    }
    static void Record(const GUIText::Placement& placement, PassApplyContext&)
    {
        s_Drawn.push_back({placement.entry, GetGfxDevice().GetSRGBWrite()});
        s_LastPlacement = placement;
    }
    GUIText& MakeText(const char* text, float x, float y, float z = 0.0f)
    {
        GameObject* go = CreateGameObjectWithComponents("GUI", {"Transform"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetLocalPosition(Vector3f(x, y, z));
        auto* gui = static_cast<GUIText*>(AddComponentUnchecked(*go, GUIText::GetClassTypeStatic()));
        gui->m_Text = text;
        gui->m_Font = PPtr<TextRendering::Font>::FromInstanceID(m_Font->GetInstanceID());
        gui->m_Material = PPtr<Material>::FromInstanceID(m_Font->GetInstanceID());   // resolves to nothing
        return *gui;
    }
    GUILayer& Layer()
    {
        if (m_Layer == nullptr)
            m_Layer = Object::Produce<GUILayer>();
        return *m_Layer;
    }

    // A camera with a GUI layer over the viewport part of the 800 × 600 screen.
    GUILayer& CameraLayer(const Rectf& viewport)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform"});
        m_Objects.push_back(go);
        static_cast<Camera*>(AddComponentUnchecked(*go, Camera::GetClassTypeStatic()))->SetNormalizedViewportRect(viewport);
        return *static_cast<GUILayer*>(AddComponentUnchecked(*go, GUILayer::GetClassTypeStatic()));
    }

    Material* FontMaterial()
    {
        if (m_Material == nullptr)
        {
            m_Material = Object::Produce<Material>(MemLabel::Material);
            m_Material->Reset();
            m_Font->m_DefaultMaterial = PPtr<Object>::FromInstanceID(m_Material->GetInstanceID());
        }
        return m_Material;
    }

    static inline GUIText::Placement s_LastPlacement;
    Material* m_Material = nullptr;
    SRGBDevice m_SRGBDevice;
    TextRendering::Font* m_Font = nullptr;
    GUILayer* m_Layer = nullptr;
    std::vector<GameObject*> m_Objects;
};
}  // namespace

TEST_F(GUITextTest, ElementsJoinAndLeaveTheSetThroughTheQueue)
{
    GUIText& a = MakeText("a", 0.1f, 0.1f);
    GUIText& b = MakeText("b", 0.2f, 0.2f);
    EXPECT_TRUE(GUIElementSet::Current().empty());   // queued, not applied
    // Enabled and disabled again before the next render: absent.
    b.SetEnabled(false);
    const dynamic_array<int32_t>& ids = GUIElementSet::Apply();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], a.GetInstanceID());
    a.SetEnabled(false);
    a.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_EQ(GUIElementSet::Apply().size(), 1u);
    EXPECT_EQ(GUIElementSet::Current()[0], b.GetInstanceID());
}

TEST_F(GUITextTest, AMissingDefaultFontOrMaterialIsReportedAndDrawsNothing)
{
    GUIText& text = MakeText("Vexra", 0.5f, 0.5f);
    GUIText::Placement p;
    // No material of its own and the font has none: the built-in font is needed and missing.
    {
        LogCapture log;
        EXPECT_FALSE(text.Place(Rectf(0, 0, 800, 600), p));
        EXPECT_TRUE(log.Contains("Couldn't load default font!"));
    }
    // The built-in font without a material.
    TextRendering::Font* builtin = MakeDynamicFont("DejaVuSans.ttf", 16, "Arial");
    static TextRendering::Font* s_Builtin;
    s_Builtin = builtin;
    TextRendering::SetBuiltinFontLookup([] { return s_Builtin; });
    {
        LogCapture log;
        EXPECT_FALSE(text.Place(Rectf(0, 0, 800, 600), p));
        EXPECT_TRUE(log.Contains("Couldn't load default font material!"));
        EXPECT_EQ(text.GetScreenRect(Rectf(0, 0, 800, 600)), Rectf(0, 0, 0, 0));
    }
}

TEST_F(GUITextTest, EmptyTextHasNoRectangleAndDrawsNothing)
{
    GUIText& text = MakeText("", 0.5f, 0.5f);
    EXPECT_EQ(text.GetScreenRect(Rectf(0, 0, 800, 600)), Rectf(0, 0, 0, 0));
    GUIText::Placement p;
    EXPECT_FALSE(text.Place(Rectf(0, 0, 800, 600), p));
}

TEST_F(GUITextTest, StoredFormRoundTripsWithItsFieldNames)
{
    GUIText& text = MakeText("stored", 0.0f, 0.0f);
    text.m_Anchor = 4;
    text.m_Alignment = 1;
    text.m_PixelOffset = Vector2f(2.5f, -1.0f);
    text.m_LineSpacing = 1.25f;
    text.m_TabSize = 8.0f;
    text.m_FontSize = 18;
    text.m_FontStyle = 2;
    text.m_Color = ColorRGBA32(9, 8, 7, 6);
    text.m_PixelCorrect = false;
    text.m_RichText = false;
    GUIText* copy = Object::Produce<GUIText>();
    copy->Reset();
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(text)));
    EXPECT_EQ(copy->m_Text, "stored");
    EXPECT_EQ(copy->m_Anchor, 4);
    EXPECT_EQ(copy->m_Alignment, 1);
    EXPECT_EQ(copy->m_PixelOffset, Vector2f(2.5f, -1.0f));
    EXPECT_EQ(copy->m_LineSpacing, 1.25f);
    EXPECT_EQ(copy->m_TabSize, 8.0f);
    EXPECT_EQ(copy->m_FontSize, 18);
    EXPECT_EQ(copy->m_FontStyle, 2);
    EXPECT_EQ(copy->m_Color, ColorRGBA32(9, 8, 7, 6));
    EXPECT_FALSE(copy->m_PixelCorrect);
    EXPECT_FALSE(copy->m_RichText);
    EXPECT_EQ(copy->m_Font.GetInstanceID(), m_Font->GetInstanceID());
    TypeTree tree;
    GenerateTypeTree(*copy, tree, kNoTransferOptions);
    for (const char* field : {"m_Text", "m_Anchor", "m_Alignment", "m_PixelOffset", "m_LineSpacing", "m_TabSize",
                              "m_Font", "m_Material", "m_FontSize", "m_FontStyle", "m_Color", "m_PixelCorrect",
                              "m_RichText"})
        EXPECT_TRUE(bool(tree.Root().FindChild(field))) << field;
    EXPECT_STREQ(tree.Root().FindChild("m_Material").Type(), "PPtr<Material>");
    EXPECT_STREQ(tree.Root().FindChild("m_PixelOffset").Type(), "Vector2f");
    Object::Delete(copy);
}

TEST_F(GUITextTest, PlacementWithTheFontsMaterial)
{
    GUIText& text = MakeText("Vexra", 0.5f, 0.5f);
    text.m_PixelOffset = Vector2f(0.4f, 0.0f);
    Material* material = FontMaterial();
    GUIText::Placement p;
    ASSERT_TRUE(text.Place(Rectf(0, 0, 800, 600), p));
    EXPECT_EQ(p.material, material);   // a font but no material: the font's
    EXPECT_EQ(p.font, m_Font);
    EXPECT_TRUE(p.usePixelMatrix);
    EXPECT_EQ(p.pixelRect, Rectf(0, 0, 800, 600));
    // Upper left anchor: the raw offset is (0, 0), so the view is the snapped position, y down.
    const Vector3f origin = p.view.MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_EQ(origin, Vector3f(400, 300, 0));
    EXPECT_EQ(p.view.MultiplyPoint3(Vector3f(0, 1, 0)), Vector3f(400, 299, 0));

    // Alignment centre and right move the text back by half and all of its width (pixel-snapped).
    const float width = p.entry->textRect.width;
    text.m_Alignment = 1;
    ASSERT_TRUE(text.Place(Rectf(0, 0, 800, 600), p));
    EXPECT_EQ(p.view.MultiplyPoint3(Vector3f(0, 0, 0)).x, 400 + std::floor(width * 0.5f + 0.5f));
    text.m_Alignment = 2;
    ASSERT_TRUE(text.Place(Rectf(0, 0, 800, 600), p));
    EXPECT_EQ(p.view.MultiplyPoint3(Vector3f(0, 0, 0)).x, 400 + width);

    // The screen rectangle: the snapped position on the 800 × 600 screen, hanging down by the height.
    const Rectf rect = text.GetScreenRect(Rectf(0, 0, 10, 10));
    EXPECT_EQ(rect.x, 400.0f);
    EXPECT_EQ(rect.width, width);
    EXPECT_EQ(rect.y, 300.0f - p.entry->textRect.height);

    // Scaled with the transform: the view scales by the font's pixel scale and a twentieth.
    text.m_Alignment = 0;
    text.m_PixelCorrect = false;
    ASSERT_TRUE(text.Place(Rectf(0, 0, 800, 600), p));
    EXPECT_FALSE(p.usePixelMatrix);
    const float k = m_Font->GetImpl().m_PixelScale * 0.05f;
    const Vector3f unit = p.view.MultiplyPoint3(Vector3f(1, 1, 0)) - p.view.MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(unit.x, k, 1e-6f);
    EXPECT_NEAR(unit.y, -k, 1e-6f);
}

TEST_F(GUITextTest, TheLayerDrawsByLocalZOnTheMasksLayersWithSRGBOff)
{
    FontMaterial();
    GUIText& top = MakeText("top", 0.5f, 0.5f, 2.0f);
    GUIText& bottom = MakeText("bottom", 0.5f, 0.5f, 1.0f);
    GUIText& hidden = MakeText("hidden", 0.5f, 0.5f, 0.0f);
    hidden.GetGameObject().SetLayer(5);
    GetGfxDevice().SetSRGBWrite(true);
    PassApplyContext context;
    Layer().Render(~(1u << 5), context, Rectf(0, 0, 800, 600));
    ASSERT_EQ(s_Drawn.size(), 2u);
    // Smaller z first, so the larger ends on top; sRGB writes off while drawing, restored after.
    EXPECT_EQ(s_Drawn[0].entry->text.size(), 6u);   // "bottom"
    EXPECT_EQ(s_Drawn[1].entry->text.size(), 3u);   // "top"
    EXPECT_FALSE(s_Drawn[0].sRGBWrite);
    EXPECT_TRUE(GetGfxDevice().GetSRGBWrite());
    // The same text drawn for a second camera in the frame reuses its cache entry.
    const size_t entries = TextRendering::TextMeshGeneratorCache::GetEntryCount();
    Layer().Render(~0u, context, Rectf(0, 0, 400, 300));
    EXPECT_EQ(TextRendering::TextMeshGeneratorCache::GetEntryCount(), entries + 1);   // only "hidden" is new
    (void)top;
    (void)bottom;
}

TEST_F(GUITextTest, TheHitTestFindsTheTopmostElementOnTheCamerasLayers)
{
    FontMaterial();
    GUILayer& layer = CameraLayer(Rectf(0, 0, 1, 1));
    GUIText& top = MakeText("top", 0.5f, 0.5f, 2.0f);
    GUIText& bottom = MakeText("bottom", 0.5f, 0.5f, 1.0f);
    GUIText& ignored = MakeText("ignored", 0.5f, 0.5f, 3.0f);
    ignored.GetGameObject().SetLayer(2);
    // Each text's rectangle starts at (400, 300 - height): (410, 295) is inside all three.
    const Vector2f inside(410.0f, 295.0f);
    ASSERT_GT(top.GetScreenRect(Rectf(0, 0, 800, 600)).width, 10.0f);
    // The hit test walks the set as it is: the queued adds are not applied yet.
    EXPECT_EQ(layer.HitTest(inside), nullptr);
    GUIElementSet::Apply();
    // Larger z wins; layer 2 is never hit, though it is drawn.
    EXPECT_EQ(layer.HitTest(inside), &top);
    PassApplyContext context;
    layer.Render(~0u, context, Rectf(0, 0, 800, 600));
    EXPECT_EQ(s_Drawn.size(), 3u);
    // Outside every rectangle nothing is hit.
    EXPECT_EQ(layer.HitTest(Vector2f(390.0f, 295.0f)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(410.0f, 301.0f)), nullptr);

    // A layer the camera's culling mask leaves out is not hit.
    top.GetGameObject().SetLayer(5);
    Camera& camera = *layer.GetGameObject().QueryComponent<Camera>();
    camera.SetCullingMask(~(1u << 5));
    EXPECT_EQ(layer.HitTest(inside), &bottom);
    // On equal z the lower instance id stays.
    static_cast<Transform*>(top.GetGameObject().GetTransform())->SetLocalPosition(Vector3f(0.5f, 0.5f, 1.0f));
    camera.SetCullingMask(~0u);
    GUIElement* first = top.GetInstanceID() < bottom.GetInstanceID() ? static_cast<GUIElement*>(&top) : &bottom;
    EXPECT_EQ(layer.HitTest(inside), first);
}

TEST_F(GUITextTest, TheHitTestNeedsACameraAndAPointInsideItsViewport)
{
    FontMaterial();
    GUIText& text = MakeText("half", 0.5f, 0.5f);
    GUIElementSet::Apply();
    // The left half of the screen: a point right of it hits nothing, though the text's
    // rectangle (from x 400 on the whole screen) contains it.
    GUILayer& layer = CameraLayer(Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(layer.HitTest(Vector2f(410.0f, 295.0f)), nullptr);
    EXPECT_EQ(layer.HitTest(Vector2f(-1.0f, 295.0f)), nullptr);
    // Inside it, the viewport point is taken to the whole screen: x 205 of the half is x 410.
    EXPECT_EQ(layer.HitTest(Vector2f(205.0f, 295.0f)), &text);
    // A layer on a game object without a camera hits nothing.
    EXPECT_EQ(Layer().HitTest(Vector2f(410.0f, 295.0f)), nullptr);
    // A camera with an empty viewport hits nothing.
    layer.GetGameObject().QueryComponent<Camera>()->SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    EXPECT_EQ(layer.HitTest(Vector2f(0.0f, 0.0f)), nullptr);
}
