// Layout and masks drawn for real: on the left a scrolled list (a vertical group of 20 rows sized
// by a content size fitter, each row a horizontal group of an icon and a label) inside a rect mask,
// on the right a round image that masks through the stencil, holding a striped band and a nested
// square mask whose own child shows only where both masks let it. Drawn through the camera frame
// on the OpenGL ES device (Mesa, surfaceless) into the 128 x 128 back buffer; the read-back
// matches its golden image within 2 per channel. Then the list scrolls: rows re-cull and stay
// clipped to the mask's edges. A suite of its own (UIFrameSupport.h).
#include <cmath>
#include <string>
#include <vector>

#include "Bindings/Tests/TestFont.h"
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Bindings/UIEventTests/Tests/UIFrameSupport.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/Fitters.h"
#include "UI/Layout/LayoutGroups.h"
#include "UI/Layout/LayoutQueries.h"
#include "UI/Masking/Mask.h"
#include "UI/Masking/RectMask.h"
#include "UI/Masking/StencilMaterials.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

// The viewport of the list, in overlay points: x from -60 to 4, y from -52 to 52.
constexpr float kViewLeft = -60.0f, kViewRight = 4.0f, kViewBottom = -52.0f, kViewTop = 52.0f;
// The round mask's centre and its diameter (one texel a point).
constexpr int32_t kDiscX = 34, kDiscY = 0, kDisc = 56;

class UIMaskFrame : public UIFrameTest
{
protected:
    void ReleaseScene() override
    {
        StencilMaterialCache::ReleaseAll();
        UIFrameTest::ReleaseScene();
    }
    template <class T>
    T* GraphicOn(RectTransform* rect)
    {
        AddComponent(NativeObject(rect), UI::CanvasRenderer::GetClassTypeStatic());
        T* graphic = rect->get_gameObject()->AddComponent<T>();
        graphic->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
        return graphic;
    }
    Image* ImageOn(RectTransform* rect, VexraEngine::Sprite* sprite, ColorRGBAf tint)
    {
        Image* image = GraphicOn<Image>(rect);
        image->set_sourceSprite(sprite);
        image->set_Tint(tint);
        return image;
    }
    // The rect's rectangle in the overlay's points.
    static Rectf InCanvas(RectTransform* rect, UI::Canvas& canvas)
    {
        CanvasRectProjector* projector = CanvasRectProjector::Create();
        return projector->RectInCanvas(rect, static_cast<VexraEngine::Canvas*>(Scripting::WrapperForObject(&canvas)));
    }
    // Every pixel of the overlay's rows y0..y1 and columns x0..x1 is the camera's clear.
    static int32_t CountNotClear(const std::vector<uint8_t>& pixels, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
    {
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
            {
                const uint8_t* p = PixelAt(pixels, x, y);
                count += std::abs(p[0] - 38) > 2 || std::abs(p[1] - 38) > 2 || std::abs(p[2] - 51) > 2 ? 1 : 0;
            }
        return count;
    }
    // Each icon is culled exactly when it lies wholly outside the viewport; returns how many are.
    int32_t ExpectCullingByViewport(UI::Canvas& canvas, const char* when)
    {
        int32_t culled = 0;
        for (size_t i = 0; i < m_Icons.size(); ++i)
        {
            const Rectf r = InCanvas(m_Icons[i]->GetRectTransform(), canvas);
            const bool outside = r.y >= kViewTop || r.y + r.height <= kViewBottom;
            EXPECT_EQ(m_Icons[i]->GetCanvasRenderer()->get_cull(), outside) << when << ": row " << i;
            culled += outside ? 1 : 0;
        }
        return culled;
    }
    cv::ScannedVector<Image*> m_Icons;
};

TEST_F(UIMaskFrame, AScrolledListInARectMaskAndNestedStencilMasksDrawAsTheirGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Camera& eye = MakeEye();
    UI::Canvas& overlay = MakeCanvas("Overlay", nullptr);
    GameObject& root = overlay.GetGameObject();
    VexraEngine::Sprite* white = MakeSprite(*m_White, 0);
    // The test font with the material a font asset carries: its glyph texture as the main texture.
    TextRendering::Font* nativeFont = testfont::MakeFont(m_Made);
    Material* fontMaterial = Material::CreateMaterial(m_Shader, 0);
    fontMaterial->SetTexture(FastPropertyName("_MainTex").index, nativeFont->m_Texture);
    m_Objects.insert(m_Objects.begin(), fontMaterial);
    nativeFont->m_DefaultMaterial = PPtr<Object>::FromInstanceID(fontMaterial->GetInstanceID());
    VexraEngine::Font* font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(nativeFont));

    // The list: a slate viewport with the rect mask; the content hangs from its top, as wide as
    // it, as high as its rows, scrolled up by 43.
    RectTransform* viewport = Node("Viewport", root, Vector2f(kViewRight - kViewLeft, kViewTop - kViewBottom),
                                   Vector2f((kViewLeft + kViewRight) / 2, (kViewBottom + kViewTop) / 2));
    ImageOn(viewport, white, ColorRGBAf(0.25f, 0.3f, 0.4f, 1.0f));
    RectMask2D* rectMask = viewport->get_gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = Node("Content", NativeObject(viewport), Vector2f(0, 0));
    content->set_anchorMin(Vector2f(0, 1));
    content->set_anchorMax(Vector2f(1, 1));
    content->set_pivot(Vector2f(0.5f, 1));
    content->set_anchoredPosition(Vector2f(0, 43));
    VerticalLayoutGroup* column = content->get_gameObject()->AddComponent<VerticalLayoutGroup>();
    column->set_edgePadding(VexraEngine::RectOffset::Create(2, 2, 2, 2));
    column->set_itemGap(2.0f);
    column->set_driveChildWidth(true);
    column->set_driveChildHeight(true);
    column->set_forceGrowWidth(true);
    column->set_forceGrowHeight(false);
    ContentSizeFitter* fitter = content->get_gameObject()->AddComponent<ContentSizeFitter>();
    fitter->set_heightFit(SizeFitMode::Preferred);
    for (int32_t i = 0; i < 20; ++i)
    {
        const std::string n = std::to_string(i);
        RectTransform* row = Node(("Row" + n).c_str(), NativeObject(content), Vector2f(0, 0));
        HorizontalLayoutGroup* line = row->get_gameObject()->AddComponent<HorizontalLayoutGroup>();
        line->set_edgePadding(VexraEngine::RectOffset::Create(2, 0, 0, 0));
        line->set_itemGap(3.0f);
        line->set_childAnchor(3);
        line->set_driveChildWidth(true);
        line->set_driveChildHeight(true);
        line->set_forceGrowWidth(false);
        line->set_forceGrowHeight(false);
        RectTransform* icon = Node(("Icon" + n).c_str(), NativeObject(row), Vector2f(0, 0));
        const float shade = static_cast<float>(i % 5) / 4.0f;
        m_Icons.push_back(ImageOn(icon, white, ColorRGBAf(0.9f, 0.3f + 0.6f * shade, 0.2f, 1.0f)));
        LayoutElement* size = icon->get_gameObject()->AddComponent<LayoutElement>();
        size->set_widthPreferred(10.0f);
        size->set_heightPreferred(10.0f);
        RectTransform* label = Node(("Label" + n).c_str(), NativeObject(row), Vector2f(0, 0));
        Text* text = GraphicOn<Text>(label);
        text->set_fontAsset(font);
        text->set_pointSize(10);
        text->set_content(cv::Str(("Row " + n).c_str()));
        text->set_Tint(ColorRGBAf(0.95f, 0.95f, 0.9f, 1.0f));
    }

    // The round mask (a disc, transparent around it) drawn cream; under it a striped band across
    // its lower part and a teal square mask towards its upper right, whose magenta child sits
    // half below the square.
    Texture2D& discTexture = MakeTexture(kDisc, [](int32_t x, int32_t y) {
        const float dx = static_cast<float>(x) + 0.5f - kDisc / 2.0f, dy = static_cast<float>(y) + 0.5f - kDisc / 2.0f;
        return dx * dx + dy * dy <= (kDisc / 2.0f) * (kDisc / 2.0f) ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
    });
    Texture2D& stripeTexture = MakeTexture(4, [](int32_t, int32_t y) {
        return y < 2 ? ColorRGBA32(40, 110, 220, 255) : ColorRGBA32(250, 250, 250, 255);
    });
    RectTransform* disc = Node("Disc", root, Vector2f(kDisc, kDisc), Vector2f(kDiscX, kDiscY));
    Image* discImage = ImageOn(disc, MakeSprite(discTexture, 0), ColorRGBAf(0.95f, 0.85f, 0.6f, 1.0f));
    Mask* round = disc->get_gameObject()->AddComponent<Mask>();
    RectTransform* band = Node("Band", NativeObject(disc), Vector2f(kDisc, 24), Vector2f(0, -16));
    Image* bandImage = ImageOn(band, MakeSprite(stripeTexture, 0), ColorRGBAf(1, 1, 1, 1));
    bandImage->set_drawMode(ImageDrawMode::TileRepeat);
    RectTransform* square = Node("Square", NativeObject(disc), Vector2f(24, 24), Vector2f(14, 14));
    ImageOn(square, white, ColorRGBAf(0.1f, 0.6f, 0.6f, 1.0f));
    Mask* nested = square->get_gameObject()->AddComponent<Mask>();
    RectTransform* spot = Node("Spot", NativeObject(square), Vector2f(24, 24), Vector2f(8, -6));
    ImageOn(spot, white, ColorRGBAf(0.9f, 0.2f, 0.7f, 1.0f));

    const std::vector<uint8_t> pixels = Draw(eye);
    // The layout placed 20 rows of 12 (the label's line) with gaps of 2 and padding 2.
    const Rectf contentRect = content->get_rect();
    EXPECT_GT(contentRect.height, kViewTop - kViewBottom + 100) << "the fitter sized the content to its rows";
    // The stencil masks write with alpha clip, the test material tests only.
    StencilEntry* roundWrite = StencilMaterialCache::EntryOf(round->stencilWriteMaterial);
    ASSERT_NE(roundWrite, nullptr);
    EXPECT_TRUE(roundWrite->alphaClip);
    EXPECT_TRUE(static_cast<::Material*>(Scripting::NativePointerOfWrapper(round->stencilWriteMaterial))
                    ->IsKeywordEnabled("VEXRA_UI_ALPHACLIP"));
    EXPECT_EQ(round->stencilWriteMaterial->GetFloat(StencilPropertyNames::AlphaClip()), 1.0f);
    StencilEntry* bandTest = StencilMaterialCache::EntryOf(bandImage->stencilTestMaterial);
    ASSERT_NE(bandTest, nullptr);
    EXPECT_FALSE(bandTest->alphaClip);
    EXPECT_EQ(bandImage->stencilTestMaterial->GetFloat(StencilPropertyNames::AlphaClip()), 0.0f);
    EXPECT_EQ(StencilMaterialCache::EntryOf(nested->stencilWriteMaterial)->reference, 3);
    EXPECT_EQ(discImage->RenderMaterial(), round->stencilWriteMaterial);

    ExpectPixels(pixels, {
        {"the camera's clear", 0, 60, 38, 38, 51},
        {"the disc's upper left", kDiscX - 14, kDiscY + 14, 242, 216, 153},
        {"the band inside the disc", kDiscX, kDiscY - 24, 40, 110, 220},
        {"the band's corner outside the disc: no stencil written there (alpha clip)", kDiscX - 26, kDiscY - 26, 38, 38, 51},
        {"the nested square", kDiscX + 5, kDiscY + 22, 25, 153, 153},
        {"the square's corner outside the disc", kDiscX + 25, kDiscY + 25, 38, 38, 51},
        {"the spot inside both masks", kDiscX + 14, kDiscY + 8, 229, 51, 178},
        {"the spot below the square: the disc shows", kDiscX + 15, kDiscY - 1, 242, 216, 153},
                         });
    // Rows run past both edges of the viewport and are cut there.
    const int32_t left = static_cast<int32_t>(kViewLeft), right = static_cast<int32_t>(kViewRight) - 1;
    EXPECT_EQ(CountNotClear(pixels, left - 4, right + 1, static_cast<int32_t>(kViewTop), 63), 0);
    EXPECT_EQ(CountNotClear(pixels, left - 4, right + 1, -64, static_cast<int32_t>(kViewBottom) - 1), 0);
    const int32_t culled = ExpectCullingByViewport(overlay, "scrolled by 43");
    EXPECT_GE(culled, 10);
    EXPECT_TRUE(rectMask->lastClipValid);
    golden::Expect(pixels, kFrameSize, "UIMaskFrame.ppm.txt", 2);

    // Scrolled 60 further: other rows come in and go out, and stay cut at the edges.
    content->set_anchoredPosition(Vector2f(0, 103));
    const std::vector<uint8_t> scrolled = Draw(eye);
    ExpectCullingByViewport(overlay, "scrolled by 103");
    EXPECT_EQ(CountNotClear(scrolled, left - 4, right + 1, static_cast<int32_t>(kViewTop), 63), 0);
    EXPECT_EQ(CountNotClear(scrolled, left - 4, right + 1, -64, static_cast<int32_t>(kViewBottom) - 1), 0);
    EXPECT_NE(CountNotClear(scrolled, left, right, -40, 40), 0);
}
}  // namespace
}  // namespace UIEventTests
