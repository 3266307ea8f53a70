// The framework's graphics drawn for real: an overlay canvas with a nine-sliced panel, a tiled
// image, a full sweep filled to 0.3 (from the bottom, clockwise), a raw image showing its texture
// mirrored and an image with a shadow and an outline (which outlines the shadow as well, coming
// after it), and a world-space canvas turned in front of the camera, all rebuilt by the canvases'
// will-render pass and drawn through the camera frame on the OpenGL ES device (Mesa, surfaceless)
// into a 128 x 128 back buffer (CanvasFrameTest.h). The read-back matches its golden image within 2 per
// channel; a second frame after one image's tint changed rebuilds that graphic alone and changes
// only its pixels. A suite of its own: the frame fixture starts the runtime once per process (so it
// is not in the collector-stress run).
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Bindings/UIEventTests/Tests/UIFrameSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "UI/Effects/MeshEffects.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
constexpr int32_t kFrame = PlayerFrameTest::kFrameSize;

class UIGraphicsFrame : public UIFrameTest
{
};

TEST_F(UIGraphicsFrame, TheFrameworksGraphicsDrawThroughTheCameraFrameAsTheirGoldenAndATintRebuildsOneGraphic)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Camera& eye = MakeEye();
    // A 16 x 16 panel texture: a dark blue 4-texel border around a light blue middle.
    Texture2D& panelTexture = MakeTexture(16, [](int32_t x, int32_t y) {
        const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
        return edge ? ColorRGBA32(20, 40, 140, 255) : ColorRGBA32(110, 170, 240, 255);
    });
    // An 8 x 8 tile: orange and cream 4-texel checks.
    Texture2D& tileTexture = MakeTexture(8, [](int32_t x, int32_t y) {
        return ((x / 4) + (y / 4)) % 2 == 0 ? ColorRGBA32(240, 140, 30, 255) : ColorRGBA32(250, 240, 200, 255);
    });
    // Four quadrants, rows from the bottom: red and green below, blue and yellow above.
    Texture2D& quadrants = MakeTexture(2, [](int32_t x, int32_t y) {
        return y == 0 ? (x == 0 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 255, 0, 255))
                      : (x == 0 ? ColorRGBA32(0, 0, 255, 255) : ColorRGBA32(255, 255, 0, 255));
    });
    VexraEngine::Sprite* whiteSprite = MakeSprite(*m_White, 0);

    // The overlay: three cells above, three below (the lower right one is the world canvas's).
    UI::Canvas& overlay = MakeCanvas("Overlay", nullptr);
    Image* panel = MakeImage("Panel", overlay, Vector2f(-42, 32), Vector2f(36, 40), MakeSprite(panelTexture, 4),
                             ImageDrawMode::NineSlice);
    Image* tiles = MakeImage("Tiles", overlay, Vector2f(0, 32), Vector2f(36, 20), MakeSprite(tileTexture, 0),
                             ImageDrawMode::TileRepeat);
    Image* sweep = MakeImage("Sweep", overlay, Vector2f(42, 32), Vector2f(36, 36), whiteSprite, ImageDrawMode::PartialFill);
    sweep->set_fillShape(FillShape::FullSweep);
    sweep->set_fillFraction(0.3f);
    sweep->set_Tint(ColorRGBAf(0.2f, 0.9f, 0.3f, 1.0f));
    RawImage* raw = MakeGraphic<RawImage>("Raw", overlay, Vector2f(-42, -32), Vector2f(32, 32));
    raw->set_sourceTexture(static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(&quadrants)));
    raw->set_sourceRect(Rectf(1, 0, -1, 1));
    Image* badge = MakeImage("Badge", overlay, Vector2f(0, -32), Vector2f(22, 22), whiteSprite, ImageDrawMode::Stretch);
    badge->set_Tint(ColorRGBAf(0.9f, 0.2f, 0.7f, 1.0f));
    VexraEngine::GameObject* badgeObject = badge->get_gameObject();
    Shadow* shadow = badgeObject->AddComponent<Shadow>();
    shadow->set_copyColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    shadow->set_copyOffset(Vector2f(5, -5));
    Outline* outline = badgeObject->AddComponent<Outline>();
    outline->set_copyColor(ColorRGBAf(1.0f, 1.0f, 0.2f, 1.0f));
    outline->set_copyOffset(Vector2f(2, 2));

    // The world canvas 10 in front of the camera, down and to the right, 0.08 units a canvas unit,
    // turned 35 degrees about y: a cream card with a smaller teal image on it.
    UI::Canvas& world = MakeCanvas("World", nullptr, UI::kRenderModeWorldSpace);
    VexraEngine::Transform* placement = Managed(world.GetGameObject())->get_transform();
    placement->set_position(Vector3f(3.8f, -2.9f, 0.0f));
    placement->set_localEulerAngles(Vector3f(0, 35, 0));
    placement->set_localScale(Vector3f(0.08f, 0.08f, 0.08f));
    Image* card = MakeImage("Card", world, Vector2f(0, 0), Vector2f(34, 34), whiteSprite, ImageDrawMode::Stretch);
    card->set_Tint(ColorRGBAf(0.95f, 0.9f, 0.8f, 1.0f));
    Image* inset = MakeImage("Inset", world, Vector2f(0, 0), Vector2f(18, 18), whiteSprite, ImageDrawMode::Stretch);
    inset->set_Tint(ColorRGBAf(0.1f, 0.6f, 0.6f, 1.0f));

    const std::vector<uint8_t> pixels = Draw(eye);
    ExpectPixels(pixels, {
        {"the camera's clear", 0, 0, 38, 38, 51},
        {"the panel's border kept at 4", -42, 50, 20, 40, 140},
        {"the panel's stretched middle", -42, 32, 110, 170, 240},
        {"a tile's orange check", -17, 23, 240, 140, 30},
        {"the next tile's cream check", -13, 23, 250, 240, 200},
        {"the sweep from the bottom, clockwise: its lower left quarter", 32, 22, 51, 229, 76},
        {"the sweep's end, 18 degrees past the left", 26, 35, 51, 229, 76},
        {"the sweep's unfilled lower right", 52, 22, 38, 38, 51},
        {"the sweep's unfilled upper left", 32, 44, 38, 38, 51},
        {"the raw image mirrored: green at its lower left", -52, -42, 0, 255, 0},
        {"the raw image mirrored: blue at its upper right", -32, -22, 0, 0, 255},
        {"the badge", 0, -32, 229, 51, 178},
        {"the badge's shadow", 14, -46, 0, 0, 0},
        {"the badge's outline", -12, -30, 255, 255, 51},
        {"the outline around the shadow too (the outline comes after it)", 17, -46, 255, 255, 51},
        {"the world card's inset", 42, -33, 25, 153, 153},
                         });
    golden::Expect(pixels, kFrame, "UIGraphicsFrame.ppm.txt", 2);
    EXPECT_EQ(CanvasRebuildQueue::get_Instance()->get_graphicCount(), 0);

    // One image's tint changed: only it is queued, and only its pixels change.
    panel->set_Tint(ColorRGBAf(1.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(CanvasRebuildQueue::get_Instance()->get_graphicCount(), 1);
    EXPECT_TRUE(panel->m_GeometryDirty);
    for (Graphic* other : cv::ScannedVector<Graphic*>{tiles, sweep, raw, badge, card, inset})
        EXPECT_FALSE(other->m_GeometryDirty || other->m_MaterialDirty);
    const std::vector<uint8_t> tinted = Draw(eye);
    int32_t changed = 0;
    for (int32_t y = -64; y < 64; ++y)
        for (int32_t x = -64; x < 64; ++x)
        {
            const uint8_t* before = PixelAt(pixels, x, y);
            const uint8_t* after = PixelAt(tinted, x, y);
            if (before[0] == after[0] && before[1] == after[1] && before[2] == after[2])
                continue;
            ++changed;
            EXPECT_TRUE(x >= -60 && x < -24 && y >= 12 && y < 52) << "a pixel outside the panel changed at " << x << ", " << y;
        }
    EXPECT_EQ(changed, 36 * 40);
    EXPECT_NEAR(PixelAt(tinted, -42, 32)[1], 85, 3) << "the middle's green halved";
}
}  // namespace
}  // namespace UIEventTests
