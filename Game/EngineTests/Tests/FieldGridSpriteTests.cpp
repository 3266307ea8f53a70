// The field grid sprite over a real panel fill: a 61 x 61 tiling (3721 quads) whose quads take the
// colours of the scene manager's field cells by kind, the fog-derived ground colour, one post-fill
// entry however often the sprite is enabled, and a colour list too short for a cell's quad.
#include <gtest/gtest.h>

#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Screens/Misc/FieldGridSprite.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace FieldGridSpriteTests
{
using Game::FieldGridSprite;
using Game::GameSceneManager;

// The fixture fills the game manager's render settings slot for each test, because the sprite
// derives its ground colour from the fog, and builds a panel with one tiled sprite on demand.
// m_Panel stays null until MakeSprite has run, so a test makes the sprite first and then fills
// through the panel.
class FieldGridSpriteTest : public GameClockSceneTest
{
protected:
    // The scene's fog colour comes from its render settings.
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_RenderSettings = Object::Produce<::RenderSettings>();
        SetGameManager(kRenderSettings, m_RenderSettings);
    }
    void TearDown() override
    {
        // The slot is emptied before the delete, so the base teardown cannot reach a deleted
        // object through it.
        SetGameManager(kRenderSettings, nullptr);
        Object::Delete(m_RenderSettings);
        GameClockSceneTest::TearDown();
    }
    FieldGridSprite* MakeSprite()
    {
        m_Panel = MakeSceneChild(nullptr, "Panel")->AddComponent<NGUI::UIPanel>();
        auto* atlas = MakeSceneChild(nullptr, "Atlas")->AddComponent<NGUI::UIAtlas>();
        atlas->material = NewMaterial("GridMaterial");
        atlas->textureWidth = atlas->textureHeight = 4;
        auto* dot = cv::New<NGUI::UISpriteData>();
        dot->name = CV_LIT(u"grid");
        dot->width = dot->height = 4;
        atlas->spriteList->Add(dot);
        auto* sprite = MakeSceneChild(m_Panel->get_transform(), "Grid")->AddComponent<FieldGridSprite>();
        sprite->set_atlas(atlas);
        sprite->set_spriteName(CV_LIT(u"grid"));
        sprite->set_type(NGUI::UISprite::kTiled);
        // 244 units a side over a 4-unit tile gives 61 tiles a side, one more than the field's 60
        // cells, hence 3721 quads for 3600 cells.
        sprite->SetDimensions(61 * 4, 61 * 4);
        return sprite;
    }
    // A quad owns four consecutive colours, so quad 3660 is read from entries 14640 to 14643. A
    // corner that differs is reported with the quad's number, and the first corner is returned
    // either way.
    static ColorRGBA32 QuadColour(NGUI::UIDrawCall* call, int32_t quad)
    {
        const ColorRGBA32 first = call->cols->get_Item(4 * quad);
        for (int32_t k = 1; k < 4; ++k)
        {
            const ColorRGBA32 other = call->cols->get_Item(4 * quad + k);
            EXPECT_TRUE(other.r == first.r && other.g == first.g && other.b == first.b && other.a == first.a) << quad;
        }
        return first;
    }
    NGUI::UIPanel* m_Panel = nullptr;
    ::RenderSettings* m_RenderSettings = nullptr;
};

TEST_F(FieldGridSpriteTest, TheFieldsCellsColourTheirQuadsByKind)
{
    // The fog must be set before Start: the colour checked after it is the fog times 1.4, so 0.5
    // gives 0.7 and the alpha of 1 gives 1.4, which colourA holds unclamped.
    VexraEngine::RenderSettings::INTERNAL_set_fogColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    FieldGridSprite* sprite = MakeSprite();
    for (int i = 0; i < 2; ++i)
    {
        sprite->get_gameObject()->SetActive(false);
        EXPECT_EQ(sprite->CountHooks(), 0);
        sprite->get_gameObject()->SetActive(true);
    }
    // The object is already active and hooked here, so this call stands for a repeated enable.
    sprite->OnEnable();
    EXPECT_EQ(sprite->CountHooks(), 1) << "an enable without a disable adds none";
    sprite->Start();
    EXPECT_NEAR(sprite->colourA.r, 0.7f, 1e-5f);
    EXPECT_NEAR(sprite->colourA.a, 1.4f, 1e-5f);

    cv::Array<int32_t>* kinds = GameSceneManager::GetInstance()->GetCellKinds();
    ASSERT_NE(kinds, nullptr);
    // Clearing all 3600 cells first leaves the four set below as the only possible causes of a
    // changed quad.
    for (int32_t& kind : *kinds)
        kind = GameSceneManager::kCellNothing;
    kinds->Elements()[GameSceneManager::CellIndex(0, 0)] = GameSceneManager::kCellGround;
    kinds->Elements()[GameSceneManager::CellIndex(59, 59)] = GameSceneManager::kCellFeature;
    kinds->Elements()[GameSceneManager::CellIndex(0, 1)] = GameSceneManager::kCellBase;
    kinds->Elements()[GameSceneManager::CellIndex(1, 0)] = GameSceneManager::kCellBlocked;
    // The late update fills the draw call and recolours it, so the kinds have to be in place by
    // now.
    m_Panel->LateUpdate();
    NGUI::UIDrawCall* call = m_Panel->drawCalls->get_Item(0);
    ASSERT_EQ(call->get_quadCount(), 61 * 61);
    // None of the four cells set above maps to quad 0, which makes it the reference for an
    // untouched colour. The three checked below fit 3660 - (x + 60 * y): cell (59, 59) gives 3660
    // - 3599 = 61.
    const ColorRGBA32 plain = QuadColour(call, 0);
    // Quad 3660 is ground: the fog colour times 1.4 (the alpha clamps at 255).
    const ColorRGBA32 ground = QuadColour(call, 3660);
    // 0.7 * 255 is 178.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(ground.r, 178, 1);
    EXPECT_EQ(ground.a, 255);
    const ColorRGBA32 feature = QuadColour(call, 61);
    EXPECT_TRUE(feature.r == 0 && feature.g == 255 && feature.b == 255) << "cyan";
    const ColorRGBA32 base = QuadColour(call, 3600);
    EXPECT_TRUE(base.r == 255 && base.g == 235 && base.b == 4) << "yellow";
    int32_t recoloured = 0;
    for (int32_t q = 0; q < call->get_quadCount(); ++q)
    {
        const ColorRGBA32 c = QuadColour(call, q);
        recoloured += (c.r != plain.r || c.g != plain.g || c.b != plain.b) ? 1 : 0;
    }
    EXPECT_EQ(recoloured, 3) << "kind 5 (blocked) and 0 keep the sprite's colour";
}

TEST_F(FieldGridSpriteTest, AQuadPastTheColourListIsSkipped)
{
    FieldGridSprite* sprite = MakeSprite();
    // Start is not run here, so the ground colour is set by hand; full red makes each recoloured
    // corner countable against the zeroed list.
    sprite->colourA = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    auto* kinds = cv::Array<int32_t>::New(60 * 60);
    for (int32_t& kind : *kinds)
        kind = GameSceneManager::kCellGround;
    auto* colours = cv::New<cv::List<ColorRGBA32>>();
    // 14640 colours are 4 * 3660, enough for quads 0 to 3659 only.
    for (int32_t i = 0; i < 14640; ++i)
        colours->Add(ColorRGBA32(0, 0, 0, 0));
    sprite->Recolour(kinds, 0, colours);
    int32_t red = 0;
    // This counts corners, not quads: 3599 of the 3600 ground cells find their quad, which gives
    // 14396 red entries.
    for (const ColorRGBA32& c : *colours)
        red += c.r == 255 ? 1 : 0;
    EXPECT_EQ(red, 4 * 3599) << "3660 quads: cell [0, 0]'s quad 3660 is past the list";
    sprite->Recolour(cv::Array<int32_t>::New(10), 0, colours);  // a short field: nothing
    // A negative quad index must write nothing; the first colour would otherwise be a risk, and it
    // still reads 0 rather than 1.
    FieldGridSprite::SetQuadColour(colours, 0, -1, ColorRGBA32(1, 1, 1, 1));
    EXPECT_EQ(colours->get_Item(0).r, 0);
}
}  // namespace FieldGridSpriteTests
