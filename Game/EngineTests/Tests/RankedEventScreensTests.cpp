// The ranked event's other screens on scene objects over the engine's clock: the opponent's
// overlay (the header at once, the units 0.1 s apart from 1.1 s in a centred row, the fade) and
// the reward page's three tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/RankedEvent/RankedEventRewardPanel.h"
#include "Game/UI/Screens/RankedEvent/RankedOpponentIntro.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIWrapContent.h"

namespace RankedEventScreensTests
{
using Game::PlayerStateManager;
using Game::RankedEventRewardPanel;
using Game::RankedOpponentIntro;

// Drives the overlay through its public route: player state is loaded first, then the overlay is
// built inactive, and activating it starts the timed routine that Step advances. The player state,
// the current button and the text overrides are reached through statics, so they are not tied to
// one scene.
class RankedEventScreensTest : public GameClockSceneTest
{
protected:
    // The statics are put back before the base fixture's own teardown, so a loaded opponent or an
    // overridden text cannot leak into the next test.
    void TearDown() override
    {
        PlayerStateManager::get_Instance()->Reset();
        NGUI::UIButton::current = nullptr;
        Game::Localization::ClearOverrides();
        GameClockSceneTest::TearDown();
    }
    // The path is a list of child indexes, so {0, 1} is the second child of the first child. The
    // order in which the builders below add children is therefore part of what the tests rely on.
    static std::string Text(VexraEngine::Transform* at, std::initializer_list<int32_t> path)
    {
        return Utf8Of(Game::ScreenParts::PartAt<NGUI::UILabel>(at, path)->get_text());
    }

    // The overlay: a unit row holding the template only, and the header with its avatar.
    RankedOpponentIntro* MakeIntro()
    {
        // The atlas holds the single sprite "hero". An avatar key matching it after lower-casing
        // is found, and any other key takes the fallback path.
        auto* atlas = MakeSceneChild(nullptr, "Avatars")->AddComponent<NGUI::UIAtlas>();
        auto* hero = cv::New<NGUI::UISpriteData>();
        hero->name = CV_LIT(u"hero");
        atlas->spriteList->Add(hero);
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "OpponentIntro");
        // The root stays inactive while its parts are added, so the tests decide when the routine
        // starts by activating it.
        root->SetActive(false);
        root->AddComponent<NGUI::UIPanel>();
        VexraEngine::Transform* row = MakeSceneChild(root->get_transform(), "Units")->get_transform();
        // Child order matters: the portrait is 0, the frame 1 and the level 2, and the tests read
        // the frame and level by those indexes.
        VexraEngine::Transform* item = MakeSceneChild(row, "Unit")->get_transform();
        MakeSceneChild(item, "Portrait")->AddComponent<NGUI::UITexture>();
        MakeSceneChild(item, "Frame")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(item, "Level")->AddComponent<NGUI::UILabel>();
        // The header's children are level 0, name 1 and score 2, with the avatar as child 0 of the
        // name. It must be the root's second child, after the unit row.
        VexraEngine::Transform* header = MakeSceneChild(root->get_transform(), "Header")->get_transform();
        MakeSceneChild(header, "Level")->AddComponent<NGUI::UILabel>();
        auto* name = MakeSceneChild(header, "Name")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(name->get_transform(), "Avatar")->AddComponent<NGUI::UISprite>()->set_atlas(atlas);
        MakeSceneChild(header, "Score")->AddComponent<NGUI::UILabel>();
        return root->AddComponent<RankedOpponentIntro>();
    }
    // A loaded opponent with `units` unit models of level 12 and band 3.
    static void LoadOpponent(int32_t units, const char16_t* avatar)
    {
        // Fills the shared state directly, and has to run before the overlay is activated.
        PlayerStateManager* state = PlayerStateManager::get_Instance();
        auto* opponent = cv::New<Game::PlayerModel>();
        opponent->label = CV_LIT(u"Rival");
        opponent->key = cv::NewString(avatar, static_cast<int32_t>(std::char_traits<char16_t>::length(avatar)));
        opponent->score = 2450;
        opponent->level = 42;
        state->currentPlayer = opponent;
        for (int32_t i = 0; i < units; ++i)
        {
            // Each unit gets an id of its own, 9000 upwards, while the other arguments stay the
            // same.
            Game::CharacterUnitModel* unit = Game::CharacterUnitModel::Create(9000 + i, 100002, 1, 0, 1, 0);
            ASSERT_NE(unit, nullptr);
            unit->get_Data()->level = 12;
            unit->get_Data()->band = 3;
            state->builtUnits->Add(unit);
        }
    }
    static std::vector<float> ShownX(RankedOpponentIntro* intro)
    {
        // Inactive children are skipped because the row contains the template from the start. An
        // empty result thus means that nothing is shown, not that the row has no children.
        std::vector<float> xs;
        for (int32_t i = 0; i < intro->unitRow->get_childCount(); ++i)
            if (VexraEngine::Transform* item = intro->unitRow->GetChild(i); item->get_gameObject()->get_activeSelf())
                xs.push_back(item->get_localPosition().x);
        return xs;
    }
};

// Four units: the header at once, the items at -240, -80, 80 and 240 from 1.1 s to 1.4 s, the fade
// from 3.4 s that hides the overlay with its alpha back at 1.
TEST_F(RankedEventScreensTest, TheOpponentIntroShowsTheHeaderThenFourUnitsInACentredRowThenFades)
{
    // The key is in capitals while the atlas has "hero", so the sprite is found only if the lookup
    // lower-cases it.
    LoadOpponent(4, u"HERO");
    // The scene manager that runs the fade, on a scene object of its own.
    Game::GameSceneManager::SetInstance(MakeSceneChild(nullptr, "SceneManager")->AddComponent<Game::GameSceneManager>());
    RankedOpponentIntro* intro = MakeIntro();
    intro->get_gameObject()->SetActive(true);
    Step();
    EXPECT_EQ(Text(intro->header, {0}), "42");
    EXPECT_EQ(Text(intro->header, {1}), "Rival");
    EXPECT_EQ(Text(intro->header, {2}), "2450");
    EXPECT_EQ(Utf8Of(intro->header->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "hero")
        << "looked up lower-cased";
    // Frames of 0.1 s: a wait ends on the first frame at or past it, so each 0.1 s wait may take a
    // frame more than its length.
    Step(9);
    EXPECT_TRUE(ShownX(intro).empty()) << "nothing before 1.1 s";
    // Thirteen frames have now run, about 1.3 s. By the nominal times three units would be out,
    // but the extra frame that each wait may take leaves just the first.
    Step(3);
    EXPECT_EQ(ShownX(intro).size(), 1u) << "the first unit at 1.1 s, the others one by one";
    Step(8);
    // The items are 160 apart around zero: with four, the first is at -1.5 * 160 = -240 and the
    // last at 1.5 * 160 = 240.
    EXPECT_EQ(ShownX(intro), (std::vector<float>{-240.0f, -80.0f, 80.0f, 240.0f}));
    VexraEngine::Transform* first = intro->unitRow->GetChild(0);
    EXPECT_EQ(first->get_localScale().x, 0.0f) << "the template's tween grows it";
    EXPECT_EQ(Text(first, {2}), "Lv.12");
    EXPECT_EQ(Utf8Of(first->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()), "frame_grade_3");
    Step(15);
    EXPECT_TRUE(intro->get_gameObject()->get_activeSelf()) << "until 2 s after the last unit";
    Step(15);
    EXPECT_FALSE(intro->get_gameObject()->get_activeSelf()) << "faded at speed 3, then hidden";
    EXPECT_FLOAT_EQ(intro->GetComponent<NGUI::UIPanel>()->get_alpha(), 1.0f);
}

TEST_F(RankedEventScreensTest, OneUnitSitsInTheMiddleAndWithoutAnOpponentNothingHappens)
{
    // No sprite in the atlas has this name, so the header has to fall back to "avatar_default".
    LoadOpponent(1, u"missing");
    RankedOpponentIntro* intro = MakeIntro();
    intro->get_gameObject()->SetActive(true);
    // About 1.5 s: late enough for the one unit at 1.1 s and well before the fade, so this test
    // sets up no scene manager.
    Step(15);
    EXPECT_EQ(ShownX(intro), (std::vector<float>{0.0f}));
    EXPECT_EQ(Utf8Of(intro->header->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              "avatar_default");
    // The first overlay goes before the state is reset, so its unfinished routine does not run on
    // through the frames stepped below.
    VexraEngine::Object::DestroyImmediate(intro->get_gameObject());

    PlayerStateManager::get_Instance()->Reset();
    RankedOpponentIntro* alone = MakeIntro();
    // The dash is a marker: had the routine filled the header, it would have been overwritten. The
    // path is the root's child 1, the header, then its child 1, the name.
    alone->get_transform()->GetChild(1)->GetChild(1)->GetComponent<NGUI::UILabel>()->set_text(CV_LIT(u"-"));
    alone->get_gameObject()->SetActive(true);
    // Fifty frames, about 5 s, outlast the full show and fade, so an overlay that is still active
    // never began to hide.
    Step(50);
    EXPECT_EQ(Text(alone->header, {1}), "-") << "the routine stops at its first step";
    EXPECT_TRUE(ShownX(alone).empty());
    EXPECT_TRUE(alone->get_gameObject()->get_activeSelf());
}

// Adds the reward page to the inherited helpers. Tables are switched either by ShowTable or by
// clicking a tab, and the rows are then read back by index.
class RankedEventRewardTest : public RankedEventScreensTest
{
protected:
    RankedEventRewardPanel* MakeRewards()
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "RewardItem");
        // One layout per table, its child index equal to the table type: 0 for ranks, 1 and 2 for
        // the tier views. Only the layout of the table on show is meant to be active.
        for (int32_t q = 0; q < 3; ++q)
        {
            VexraEngine::Transform* layout = MakeSceneChild(prefab->get_transform(), "Layout")->get_transform();
            MakeSceneChild(layout, "Range")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(layout, "Number")->AddComponent<NGUI::UILabel>();
            if (q > 0)
                MakeSceneChild(MakeSceneChild(layout, "Tier")->get_transform(), "Emblem")->AddComponent<NGUI::UISprite>();
            // The label goes on the Tier object made just above, so path {q, 2} reads the tier's
            // name and that object's child 0 is the emblem.
            if (q > 0)
                layout->GetChild(2)->get_gameObject()->AddComponent<NGUI::UILabel>();
        }
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Rewards");
        root->SetActive(false);
        // The frame is the root's child 0, which puts the tabs at 1 to 3 and the close button at
        // 4. Click uses these indexes, so tab t is child t + 1.
        VexraEngine::GameObject* view =
            MakeSceneChild(MakeSceneChild(MakeSceneChild(root->get_transform(), "Frame")->get_transform(), "Clip")->get_transform(),
                           "View");
        view->AddComponent<NGUI::UIPanel>();
        view->AddComponent<NGUI::UIScrollView>();
        view->AddComponent<NGUI::UIWrapContent>()->itemSize = 80;
        // The three tabs beside the list, tagged with their table, and an untagged button.
        for (int32_t tab = 0; tab < 3; ++tab)
        {
            VexraEngine::GameObject* button = MakeSceneChild(root->get_transform(), "Tab");
            button->AddComponent<NGUI::UIButton>();
            button->AddComponent<Game::IntTag>()->set_Value(tab);
        }
        MakeSceneChild(root->get_transform(), "Close")->AddComponent<NGUI::UIButton>();
        auto* panel = root->AddComponent<RankedEventRewardPanel>();
        // The prefab is assigned while the root is still inactive, so the panel already has it
        // when activation starts it up.
        panel->itemPrefab = prefab;
        root->SetActive(true);
        return panel;
    }
    // Fetch the row again after a table change rather than keeping the old pointer, as the tests
    // do after ShowTable.
    static VexraEngine::Transform* Item(RankedEventRewardPanel* panel, int32_t index)
    {
        return panel->wrapContent->RowAt(index);
    }
    // The root's child `index` clicked as the kit clicks it.
    static void Click(RankedEventRewardPanel* panel, int32_t index)
    {
        panel->get_transform()->GetChild(index)->GetComponent<NGUI::UIButton>()->OnClick();
    }
};

// The rank table: one rank with the one-placeholder text, ranks 2 to 5 with the range text; the tier
// views from the highest tier down with their name, emblem and number; another table type nothing.
TEST_F(RankedEventRewardTest, TheThreeTablesShowRankRangesTiersFromTheTopAndAnUnknownTypeNothing)
{
    // Only tier 10 gets a known name, so reading "Top" in row 0 shows that the list starts from
    // the highest of the ten tiers.
    Game::Localization::SetOverride(CV_LIT(u"activity_tier_name_10"), CV_LIT(u"Top"));
    RankedEventRewardPanel* panel = MakeRewards();
    ASSERT_EQ(panel->tierRows->get_Count(), 10);
    VexraEngine::Transform* first = Item(panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(first, {0, 0}), "1");
    EXPECT_EQ(Text(first, {0, 1}), "1000");
    EXPECT_FALSE(first->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(Item(panel, 1), {0, 0}), "2 - 5");
    EXPECT_EQ(Text(Item(panel, 1), {0, 1}), "800");

    panel->ShowTable(1);
    first = Item(panel, 0);
    EXPECT_TRUE(first->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(first, {1, 0}), "2801 - 9999");
    EXPECT_EQ(Text(first, {1, 1}), "600");
    EXPECT_EQ(Text(first, {1, 2}), "Top");
    EXPECT_EQ(Utf8Of(first->GetChild(1)->GetChild(2)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              "activity_tier_10");
    // Child 3 carries tag 2, so the click has to select table 2; the tag decides, not the child
    // index.
    Click(panel, 3);
    EXPECT_EQ(panel->tableType, 2) << "the third tab";
    EXPECT_EQ(NGUI::UIButton::current, nullptr);
    EXPECT_EQ(Text(Item(panel, 0), {2, 1}), "19") << "the tier row's fifth number";
    EXPECT_EQ(Text(Item(panel, 0), {2, 2}), "Top");

    Click(panel, 4);
    EXPECT_EQ(panel->tableType, 2) << "an untagged button is no tab";
    // The panel attaches its handler to tagged buttons only, so the close button's click list
    // stays empty.
    EXPECT_TRUE(panel->get_transform()->GetChild(4)->GetComponent<NGUI::UIButton>()->onClick->get_Count() == 0);
    Click(panel, 1);
    EXPECT_EQ(panel->tableType, 0) << "the first tab";
    EXPECT_EQ(Text(Item(panel, 1), {0, 0}), "2 - 5");

    // Type 5 is outside 0 to 2. The index range becomes empty with a maximum of -1, and rows left
    // from the previous table must be inactive, or their old texts would still show.
    panel->ShowTable(5);
    EXPECT_EQ(panel->wrapContent->maxIndex, -1);
    for (int32_t i = 0; i < panel->wrapContent->Rows()->get_Count(); ++i)
        EXPECT_FALSE(panel->wrapContent->Rows()->get_Item(i)->get_gameObject()->get_activeSelf()) << i;
}
}  // namespace RankedEventScreensTests
