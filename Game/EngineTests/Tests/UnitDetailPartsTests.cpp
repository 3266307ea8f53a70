// The unit detail screen's cell highlight and model view on engine objects: the highlight's
// post-fill colours (centre only, a cross, group 0) and its one callback however often it is
// enabled; the preview camera's viewport by aspect; the skill preview's zoom ended on the frame
// after a tab change, its pooled area cells, and the effect manager's preview routing of hits and
// the effect's end to the view; the preview effect's play script counting its frames to the hit and
// the end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Units/CellHighlightWidget.h"
#include "Game/UI/Units/PreviewEffectPlayer.h"
#include "Game/UI/Units/UnitModelView.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIDrawCall.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIPanel.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace UnitDetailPartsTests
{
using Game::CellHighlightWidget;
using Game::UnitModelView;

class UnitDetailPartsTest : public GameClockSceneTest
{
protected:
    void TearDown() override
    {
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        Game::EffectManager::GetInstance()->SetPreviewMode(false);
        Game::EffectManager::GetInstance()->SetPreviewTarget(nullptr);
        GameClockSceneTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // A 9 x 10 grid of 16-pixel tiles under a panel.
    CellHighlightWidget* MakeGrid()
    {
        m_Panel = MakeSceneChild(nullptr, "Panel")->AddComponent<NGUI::UIPanel>();
        auto* atlas = MakeSceneChild(nullptr, "Atlas")->AddComponent<NGUI::UIAtlas>();
        atlas->material = NewMaterial("CellMaterial");
        atlas->textureWidth = atlas->textureHeight = 16;
        auto* dot = cv::New<NGUI::UISpriteData>();
        dot->name = CV_LIT(u"cell");
        dot->width = dot->height = 16;
        atlas->spriteList->Add(dot);
        auto* grid = MakeSceneChild(m_Panel->get_transform(), "Cells")->AddComponent<CellHighlightWidget>();
        grid->set_atlas(atlas);
        grid->set_spriteName(CV_LIT(u"cell"));
        grid->set_type(NGUI::UISprite::kTiled);
        grid->SetDimensions(9 * 16, 10 * 16);
        return grid;
    }
    // The quads of the grid's draw call drawn in the highlight colour (red).
    std::vector<int> RedQuads()
    {
        m_Panel->LateUpdate();
        std::vector<int> red;
        NGUI::UIDrawCall* call = m_Panel->drawCalls->get_Item(0);
        EXPECT_EQ(call->get_quadCount(), 90);
        for (int32_t q = 0; q < call->get_quadCount(); ++q)
        {
            bool all = true;
            for (int32_t k = 0; k < 4; ++k)
            {
                const ColorRGBA32 c = call->cols->get_Item(4 * q + k);
                all = all && c.r == 255 && c.g == 0 && c.b == 0;
            }
            if (all)
                red.push_back(q);
        }
        return red;
    }
    // A unit whose slot 0 holds an active skill of the area pattern, with the given effect name.
    Game::CharacterUnitModel* MakeUnit(int32_t areaCode, const char* effectName)
    {
        auto* unit = Keep(cv::New<Game::CharacterUnitModel>());
        unit->data = cv::New<Game::UserUnitData>();
        unit->skills = cv::Array<Game::SkillRecord*>::New(4);
        auto* skill = cv::New<Game::SkillRecord>();
        skill->id = 312101;
        skill->activeFlag = 1;
        skill->areaCode = areaCode;
        skill->effectKey = cv::Str(effectName);
        (*unit->skills)[0] = skill;
        return unit;
    }
    UnitModelView* MakeView(Game::CharacterUnitModel* unit)
    {
        auto* view = MakeSceneChild(nullptr, "UnitDetail")->AddComponent<UnitModelView>();
        view->unit = unit;
        VexraEngine::GameObject* eye = MakeSceneChild(nullptr, "PreviewCamera");
        eye->AddComponent<VexraEngine::Camera>();
        view->previewCamera = eye->get_transform();
        view->cellRoot = MakeSceneChild(nullptr, "CellRoot")->get_transform();
        view->cellPrefab = MakeSceneChild(nullptr, "CellPrefab");
        view->model = MakeSceneChild(nullptr, "Model")->get_transform();
        MakeSceneChild(view->model, "Body");
        view->currentTab = 1;
        return view;
    }
    std::vector<std::vector<float>> ShownCells(UnitModelView* view)
    {
        std::vector<std::vector<float>> cells;
        for (int32_t i = 0; i < view->cellRoot->get_childCount(); ++i)
            if (VexraEngine::Transform* cell = view->cellRoot->GetChild(i); cell->get_gameObject()->get_activeSelf())
            {
                const Vector3f at = cell->get_position();
                cells.push_back({std::round(at.x * 1000.0f) / 1000.0f, std::round(at.y * 1000.0f) / 1000.0f,
                                 std::round(at.z * 1000.0f) / 1000.0f});
            }
        return cells;
    }

    NGUI::UIPanel* m_Panel = nullptr;
    std::vector<uint32_t> m_Kept;
};

TEST_F(UnitDetailPartsTest, TheHighlightPaintsItsPatternsQuadsAndHooksTheKitOnce)
{
    CellHighlightWidget* grid = MakeGrid();
    for (int i = 0; i < 2; ++i)
    {
        grid->get_gameObject()->SetActive(false);
        EXPECT_EQ(grid->CountHooks(), 0);
        grid->get_gameObject()->SetActive(true);
    }
    EXPECT_EQ(grid->CountHooks(), 1) << "disabled and enabled twice: one callback";
    grid->OnEnable();
    EXPECT_EQ(grid->CountHooks(), 1) << "an enable without a disable adds none";

    EXPECT_EQ(RedQuads(), std::vector<int>{}) << "group 0 keeps the sprite's colours";
    grid->SetGroup(1);
    EXPECT_EQ(RedQuads(), std::vector<int>{40}) << "the centre (5, 5) is quad 90 - 45 - 5";
    // The cross around the centre: (6, 5) 39, (4, 5) 41, (5, 6) 31, (5, 4) 49.
    grid->SetGroup(2);
    EXPECT_EQ(RedQuads(), (std::vector<int>{31, 39, 41, 49}));
    // A pattern reaching off the grid paints only the cells on it: the 11 x 11 square is 90 cells.
    grid->SetGroup(11);
    EXPECT_EQ(RedQuads().size(), 89u) << "every quad but the centre, which the square leaves out";
    grid->SetGroup(0);
    EXPECT_EQ(RedQuads(), std::vector<int>{});
}

TEST_F(UnitDetailPartsTest, ThePreviewViewportFollowsTheAspectAndItsTwoFormulasMeetAt16By10)
{
    struct Case
    {
        const char* what;
        float aspect, scale;
        double x, y, width, height;
    };
    const Case cases[] = {
        {"4:3", 4.0f / 3.0f, 1.0f, 0.1, 0.25, 0.3, 0.45},
        {"4:3 large", 4.0f / 3.0f, 1.15f, 0.04, 0.2125, 0.345, 0.5175},
        {"16:10", 1.6f, 1.0f, 0.1, 0.2, 0.3, 0.54},
        {"19.5:9", 19.5f / 9.0f, 1.0f, 0.2046153846, 0.2, 0.2215384615, 0.54},
        {"19.5:9 large", 19.5f / 9.0f, 1.15f, 0.1603076923, 0.155, 0.2547692308, 0.621},
    };
    for (const Case& c : cases)
    {
        const Rectf r = UnitModelView::PreviewViewport(c.aspect, c.scale);
        EXPECT_NEAR(r.x, c.x, 1e-6) << c.what;
        EXPECT_NEAR(r.y, c.y, 1e-6) << c.what;
        EXPECT_NEAR(r.width, c.width, 1e-6) << c.what;
        EXPECT_NEAR(r.height, c.height, 1e-6) << c.what;
    }
    // Just above the seam the wide formula gives the seam's rectangle.
    const Rectf wide = UnitModelView::PreviewViewport(1.6f + 1e-6f, 1.0f);
    EXPECT_NEAR(wide.x, 0.1, 1e-5);
    EXPECT_NEAR(wide.y, 0.2, 1e-5);
    EXPECT_NEAR(wide.width, 0.3, 1e-5);
    EXPECT_NEAR(wide.height, 0.54, 1e-5);
}

TEST_F(UnitDetailPartsTest, ATabChangeEndsTheZoomOnItsNextFrameAndTheCellsArePooled)
{
    UnitModelView* view = MakeView(MakeUnit(2, "center"));
    view->SetupPreviewCamera();
    view->PlayPreview();
    EXPECT_TRUE(view->cameraRunning);
    EXPECT_EQ(ShownCells(view), (std::vector<std::vector<float>>{
                                    {0, 200, 0}, {0, 200, 1}, {0, 200, -1}, {1, 200, 0}, {-1, 200, 0}}))
        << "the cross with its centre first, at the model";
    EXPECT_EQ(view->zoomFrames, 0) << "the routine's first step only sets up";
    Step(2);
    EXPECT_EQ(view->zoomFrames, 2);
    const Vector3f moved = view->previewCamera->get_position();
    EXPECT_GT(moved.y, 202.3f);
    view->currentTab = 2;
    Step(1);
    EXPECT_FALSE(view->cameraRunning) << "ended on the frame after the change";
    Step(3);
    EXPECT_EQ(view->zoomFrames, 2);
    EXPECT_EQ(view->previewCamera->get_position().y, moved.y);

    // A preview standing back: cells and zoom 3 units back along z; the pool is reused.
    view->unit = MakeUnit(1, "line");
    view->currentTab = 1;
    view->PlayPreview();
    EXPECT_EQ(ShownCells(view), (std::vector<std::vector<float>>{{0, 200, -3}}));
    EXPECT_EQ(view->cellRoot->get_childCount(), 5) << "no cell made beyond the largest area";
    Step(8);
    EXPECT_FALSE(view->cameraRunning) << "0.6 s of zoom";
    EXPECT_NEAR(view->previewCamera->get_position().z, -6.5f, 0.2f);
}

TEST_F(UnitDetailPartsTest, ThePreviewModeRoutesHitsAndTheEffectsEndToTheView)
{
    UnitModelView* view = MakeView(MakeUnit(0, "center"));
    view->SetupPreviewCamera();
    view->previewEffect = MakeSceneChild(nullptr, "Effect")->get_transform();
    view->SetActiveState();
    Game::EffectManager* effects = Game::EffectManager::GetInstance();
    EXPECT_TRUE(effects->GetPreviewMode());
    EXPECT_EQ(effects->GetStageModel(), view->model);
    const Vector3f at = view->previewEffect->get_position();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{0, 200, 0}));

    // The end of the effect zooms out; a hit stops it, lifts the camera and shakes.
    effects->NotifyActionDone(nullptr);
    EXPECT_TRUE(view->cameraRunning);
    effects->PlayEffect(0, Vector3f(0.0f, 200.0f, 0.0f));
    EXPECT_TRUE(view->cameraRunning);
    EXPECT_FLOAT_EQ(view->previewCamera->get_position().y, 202.9f) << "lifted to 202.7, then the first swing up 0.2";
    Step(4);
    EXPECT_FALSE(view->cameraRunning) << "three swings of a frame each";
    EXPECT_FLOAT_EQ(view->previewCamera->get_position().y, 202.7f) << "the start restored";
    effects->SetPreviewMode(false);
    EXPECT_EQ(effects->GetStageModel(), nullptr);
}
// A unit without an active skill: the note shows, the plate hides and no preview plays.
TEST_F(UnitDetailPartsTest, WithoutAnActiveSkillTheNoteShowsAndNoPreviewPlays)
{
    Game::CharacterUnitModel* unit = MakeUnit(2, "center");
    (*unit->skills)[0]->activeFlag = 0;
    UnitModelView* view = MakeView(unit);
    view->skillNamePlate = MakeSceneChild(nullptr, "Plate")->get_transform();
    MakeSceneChild(view->skillNamePlate, "Name")->AddComponent<NGUI::UILabel>();
    view->noSkillNote = MakeSceneChild(nullptr, "NoSkill")->get_transform();
    view->SetupPreviewCamera();
    EXPECT_FALSE(view->skillNamePlate->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(view->noSkillNote->get_gameObject()->get_activeSelf());
    view->PlayPreview();
    EXPECT_FALSE(view->cameraRunning);
    EXPECT_EQ(view->cellRoot->get_childCount(), 0);
    EXPECT_FALSE(view->cellRoot->get_gameObject()->get_activeSelf());

    // With an active skill the plate shows the skill's name key.
    (*unit->skills)[0]->activeFlag = 1;
    view->RefreshSkillNote();
    EXPECT_TRUE(view->skillNamePlate->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->noSkillNote->get_gameObject()->get_activeSelf());
}
// The model is made once and shown again for the same unit; a reload (a new unit) destroys it and
// makes it anew, placed at (0, 200, 0) with its body turned to face the camera.
TEST_F(UnitDetailPartsTest, TheModelIsMadeOnceAndMadeAgainOnlyForAReload)
{
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "ModelPrefab");
    VexraEngine::Transform* prefabBody = MakeSceneChild(prefab->get_transform(), "Body")->get_transform();
    MakeSceneChild(prefabBody, "WeaponPoint");
    MakeSceneChild(prefabBody, "Skin")->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Skin"));
    // A unit without a character row has the empty display name: the model prefix alone.
    resources->AddEntry("units/models/", Native(prefab)->GetInstanceID());
    resources->AddEntry("units/weapons/family_wild_weapon", Native(MakeSceneChild(nullptr, "Staff"))->GetInstanceID());
    resources->AddEntry("units/overlay", Native(NewMaterial("Overlay"))->GetInstanceID());
    Game::CharacterUnitModel* unit = MakeUnit(2, "center");
    unit->classRow = cv::New<Game::CharacterClassRecord>();
    unit->classRow->familyKey = cv::Str("family_wild");
    UnitModelView* view = MakeView(unit);
    view->model = nullptr;
    view->LoadModel();
    ASSERT_NE(view->model, nullptr);
    VexraEngine::Transform* first = view->model;
    // The family's weapon in the body's weapon point is the view's weapon object; the skin's
    // overlay copy stands beside it, its blend starting just over the model's height.
    auto* weapon = cv::As<VexraEngine::Transform>(view->modelPanel);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(Utf8Of(weapon->get_parent()->get_gameObject()->get_name()), "WeaponPoint");
    ASSERT_EQ(first->GetChild(0)->get_childCount(), 3);
    auto* overlay = first->GetChild(0)->GetChild(2)->GetComponent<VexraEngine::MeshRenderer>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(Utf8Of(overlay->get_sharedMaterial()->get_name()).rfind("Overlay", 0), 0u);
    EXPECT_NEAR(overlay->get_sharedMaterial()->GetFloat(Game::HashedNames::Get(Game::HashedNames::kBlend)), 200.05f, 1e-4);
    EXPECT_EQ(Utf8Of(first->get_gameObject()->get_name()), "PreviewModel");
    const Vector3f at = first->get_position();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{0, 200, 0}));
    EXPECT_NEAR(first->GetChild(0)->get_localEulerAngles().y, 180.0f, 1e-3);
    EXPECT_NE(first->GetChild(0)->GetComponent<Game::SceneBehaviour03>(), nullptr) << "the event relay";
    first->get_gameObject()->SetActive(false);
    view->LoadModel();
    EXPECT_EQ(view->model, first) << "the same unit: reused";
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_NE(view->modelPanel, weapon) << "the weapon attached anew";
    EXPECT_EQ(first->GetChild(0)->Find(cv::Str("WeaponPoint"))->get_childCount(), 1);
    view->modelNeedsReload = true;
    view->LoadModel();
    EXPECT_NE(view->model, first);
    EXPECT_FALSE(view->modelNeedsReload);
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}
// The four skill slots are made once from their prefab, placed in a column 154 apart; an active
// skill shows its value and badge, a slot not yet enabled is grey with its unlock level, an empty
// slot of a unit of state 0 shows nothing.
TEST_F(UnitDetailPartsTest, TheSkillSlotsAreMadeOnceAndShowTheirSkills)
{
    UnitModelView* view = MakeView(MakeUnit(2, "center"));
    view->skillPage = MakeSceneChild(nullptr, "SkillPage")->get_transform();
    MakeSceneChild(view->skillPage, "Slots");
    VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "SkillSlot");
    VexraEngine::Transform* at = prefab->get_transform();
    auto* icon = MakeSceneChild(at, "Icon");
    icon->AddComponent<NGUI::UISprite>();
    MakeSceneChild(icon->get_transform(), "Type")->AddComponent<NGUI::UILabel>();
    auto* name = MakeSceneChild(at, "Name");
    name->AddComponent<NGUI::UILabel>();
    MakeSceneChild(name->get_transform(), "Requirement")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Level")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Description")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(at, "Button")->AddComponent<NGUI::UIButton>();
    MakeSceneChild(at, "Value")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(MakeSceneChild(at, "ActiveNumber")->get_transform(), "Count")->AddComponent<NGUI::UILabel>();
    prefab->SetActive(false);
    view->skillSlotPrefab = prefab;
    // The screen's slot action, told the clicked slot through the button's tag.
    static std::vector<int32_t> clicked;
    clicked.clear();
    view->onSkillSlotClick = cv::Delegate<void()>::FromLambda(
        [] { clicked.push_back(Game::IntTag::ValueOn(NGUI::UIButton::current, -1)); });
    view->model = nullptr;  // no model resource: the model steps are skipped

    view->RefreshSkillSlots();
    view->RefreshSkillSlots();
    VexraEngine::Transform* slots = view->skillPage->GetChild(0);
    ASSERT_EQ(slots->get_childCount(), 4) << "made once";
    std::vector<float> heights;
    for (int32_t i = 0; i < 4; ++i)
        heights.push_back(slots->GetChild(i)->get_localPosition().y);
    EXPECT_EQ(heights, (std::vector<float>{231, 77, -77, -231}));
    EXPECT_EQ(Utf8Of(slots->GetChild(2)->get_gameObject()->get_name()), "Skill2");
    const auto shown = [](VexraEngine::Transform* slot, const char* child) {
        return slot->Find(cv::Str(child))->get_gameObject()->get_activeSelf();
    };
    VexraEngine::Transform* active = slots->GetChild(0);
    EXPECT_TRUE(shown(active, "Value"));
    EXPECT_TRUE(shown(active, "ActiveNumber"));
    EXPECT_FALSE(shown(active, "Button")) << "not enabled yet";
    EXPECT_TRUE(active->GetChild(0)->GetComponent<NGUI::UISprite>()->get_isGrey());
    EXPECT_EQ(Utf8Of(active->GetChild(1)->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()),
              "Lv." + std::to_string(Game::UnitRosterManager::GetUnlockLevel(0)));
    VexraEngine::Transform* empty = slots->GetChild(1);
    EXPECT_FALSE(shown(empty, "Value"));
    EXPECT_FALSE(shown(empty, "ActiveNumber"));
    EXPECT_FALSE(shown(empty, "Button"));
    EXPECT_EQ(Utf8Of(empty->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()), "");
    // A click on a made slot's button runs the action once, with the slot's tag (made once: the
    // second refresh adds no second callback).
    slots->GetChild(2)->Find(cv::Str("Button"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(clicked, (std::vector<int32_t>{2}));
}
// The effect's play script takes the cells of the animation event's message and counts frames: the
// hit at its hit frame shakes the camera, the end zooms out; a stop before the hit plays nothing.
TEST_F(UnitDetailPartsTest, ThePreviewEffectHitsAndEndsOnItsFramesAndAStopEndsItEarly)
{
    UnitModelView* view = MakeView(MakeUnit(2, "center"));
    view->SetupPreviewCamera();
    view->currentTab = 1;
    VexraEngine::GameObject* effect = MakeSceneChild(nullptr, "Effect");
    auto* player = effect->AddComponent<Game::PreviewEffectPlayer>();
    player->hitFrame = 2;
    player->endFrame = 5;
    view->previewEffect = effect->get_transform();
    view->SetActiveState();
    ASSERT_TRUE(player->playing) << "the event's message started it";
    ASSERT_NE(player->cells, nullptr);
    EXPECT_EQ(player->cells->get_Count(), 5) << "the cross's cells";
    Step(1);
    EXPECT_EQ(player->framesPlayed, 1);
    EXPECT_FALSE(view->cameraRunning) << "no hit yet";
    Step(1);
    EXPECT_EQ(player->framesPlayed, 2);
    EXPECT_TRUE(view->cameraRunning) << "the hit shakes the camera";
    EXPECT_FLOAT_EQ(view->previewCamera->get_position().y, 202.5f) << "the shake's first swing up 0.2";
    Step(3);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->framesPlayed, 5);
    EXPECT_TRUE(view->cameraRunning) << "the end's zoom-out runs";

    // Stopped before its hit, it plays nothing more.
    view->StopCameraRoutine();
    view->SetActiveState();
    Step(1);
    effect->SendMessage(cv::Str(CV_LIT(UnitModelView::kStopMessage)), nullptr,
                        static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    Step(6);
    EXPECT_FALSE(player->playing);
    EXPECT_EQ(player->framesPlayed, 1);
    EXPECT_FALSE(view->cameraRunning);
}
// The skill trigger relay: a passive skill's event adds the skill's bonus to the shown unit at the
// boxed level; an active skill's event, or one for a unit whose effects are applied, adds nothing.
TEST_F(UnitDetailPartsTest, APassiveSkillsEventAppliesItsTriggerToTheShownUnit)
{
    // 310501 raises attack (bonus slots 0-2) by 2 + 1 per level above 1.
    Game::SkillRecord* passive = Game::MasterDataRegistry::get_Instance()->get_SkillTable()->Get(310501);
    ASSERT_NE(passive, nullptr);
    Game::CharacterUnitModel* unit = MakeUnit(2, "center");
    UnitModelView* view = MakeView(unit);
    view->OnSkillEvent(passive, cv::BoxValue<int32_t>(3));
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4);
    Game::SkillRecord* active = (*unit->skills)[0];
    active->logicKey = passive->logicKey;
    view->OnSkillEvent(active, cv::BoxValue<int32_t>(3));
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4) << "not a passive skill";
    unit->set_EffectsApplied(true);
    view->OnSkillEvent(passive, cv::BoxValue<int32_t>(3));
    EXPECT_FLOAT_EQ(unit->GetBonuses()->GetAt(0), 4) << "the unit's effects hold it already";
}
}  // namespace UnitDetailPartsTests
