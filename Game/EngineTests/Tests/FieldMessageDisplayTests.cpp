// The field's HUD on the engine's clock: the party slots (the column, the slot limit, a press in
// auto mode or in progress stage 3, the drag's rules), the action press's 60-pixel rule, the modes,
// the message rows' keep rule and clearing, the action icons, the gauge, the step counter, the
// order strip's slide, the notice's shake and the unit detail panel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/ActionOrderQueue.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/TimeAndInput/InputManager.h"

namespace FieldMessageDisplayTests
{
using Game::BattleUnit;
using Game::BattleUnitList;
using Game::FieldMessageDisplay;
using Game::UIManager;
using GameTests::TestUnitController;
using VexraEngine::Transform;

constexpr int32_t kPointerKey = 32;

class FieldMessageDisplayTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        auto* managerObject = MakeSceneChild(nullptr, "GameSceneManager");
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        m_Ui = UIManager::GetInstance();

        // The interface root with its orthographic camera over a 128 x 80 screen: a screen point
        // (x, y) is the world point (x - 64, y - 40); no frame is drawn: the small screen only maps
        // points to the world.
        GetFixedSizeScreenManager().SetSize(128, 80);
        GameObject* root = MakeGameObject("UI Root");
        Tag(root, "UIRoot");
        GameObject* eye = MakeGameObject("UICamera", &TransformOf(root));
        TransformOf(eye).SetPosition(Vector3f(0, 0, -10));
        AddComponentByName(*eye, "Camera", nullptr);
        auto* camera = static_cast<VexraEngine::GameObject*>(Wrap(eye))->GetComponent<VexraEngine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(40);

        GameObject* player = MakeGameObject("Player");
        Tag(player, "PlayController");
        m_Controller = AddScript<Game::PlayController>(player);
        m_Controller->set_enabled(false);  // found by its tag; its stage start is not needed

        GameObject* hud = MakeGameObject("FieldHud");
        Tag(hud, "FieldMessage");
        m_Display = AddScript<FieldMessageDisplay>(hud);
        Transform* own = m_Display->get_transform();
        m_Prefabs = Node(nullptr, "Prefabs");
        m_Prefabs->get_gameObject()->SetActive(false);

        m_Display->slotRoot = Node(own, "Slots");
        m_Display->slotPrefab = MakeSlotPrefab();
        m_Display->messageRoot = Node(own, "Messages");
        m_Display->messageRowPrefab = MakeRowPrefab();
        m_Display->messagePortrait = Node(own, "Portrait");
        Node(m_Display->messagePortrait, "Picture");
        m_Display->actionIconRoot = Node(own, "ActionIcons");
        VexraEngine::GameObject* icon = MakeSceneChild(m_Prefabs, "ActionIcon");
        icon->AddComponent<NGUI::UIButton>();
        MakeSceneChild(icon->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        m_Display->actionIconPrefab = icon;
        m_Display->orderPanel = Node(own, "OrderStrip");
        Node(m_Display->orderPanel, "Icons");
        MakeSceneChild(m_Display->orderPanel, FieldMessageDisplay::kOrderFrameName)->AddComponent<NGUI::UISprite>();
        VexraEngine::GameObject* orderIcon = MakeSceneChild(m_Prefabs, "OrderIcon");
        MakeSceneChild(orderIcon->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        Transform* badges = Node(orderIcon->get_transform(), FieldMessageDisplay::kOrderBadgesName);
        Node(badges, "1");
        Node(badges, "2");
        m_Display->orderIconPrefab = orderIcon;
        m_Display->stepCounter = Node(own, "StepCounter");
        MakeSceneChild(m_Display->stepCounter, "Step")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(m_Display->stepCounter, "Remaining")->AddComponent<NGUI::UIProgressBar>();
        m_Display->gaugeBar = MakeSceneChild(own, "Gauge")->AddComponent<NGUI::UIProgressBar>();
        NGUI::UILabel* caption =
            MakeSceneChild(m_Display->gaugeBar->get_transform(), FieldMessageDisplay::kGaugeCaptionName)->AddComponent<NGUI::UILabel>();
        MakeSceneChild(caption->get_transform(), "Value")->AddComponent<NGUI::UILabel>();
        m_Display->gaugeBar->get_gameObject()->SetActive(false);
        m_Display->resultBanner = MakeSceneChild(own, "ResultBanner")->AddComponent<NGUI::UIPanel>()->get_transform();
        MakeSceneChild(m_Display->resultBanner, "Title")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(m_Display->resultBanner, "Mark")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(m_Display->resultBanner, "Text")->AddComponent<NGUI::UILabel>();
        m_Display->resultBanner->get_gameObject()->SetActive(false);
        m_Display->healthBarRoot = Node(own, "HealthBars");
        m_Display->worldLabelRoot = Node(own, "WorldLabels");
        m_Display->hitNumberRoot = Node(own, "HitNumbers");
        m_Display->controlsPanel = MakeSceneChild(own, "Controls")->AddComponent<NGUI::UIPanel>()->get_transform();
        m_Display->noticeObject = Node(own, "Notice");
        m_Display->noticeObject->get_gameObject()->SetActive(false);
        m_Display->detailPanel = MakeDetailPanel(own);
        m_Display->announcePanel = MakeSceneChild(own, "Announcement")->AddComponent<NGUI::UIPanel>()->get_transform();
        MakeSceneChild(m_Display->announcePanel, "Text")->AddComponent<NGUI::UILabel>();
        m_Display->announcePanel->get_gameObject()->SetActive(false);
        m_Display->stageLabel = MakeSceneChild(own, "StageLabel")->AddComponent<NGUI::UILabel>();
        m_Display->Awake();
    }
    void TearDown() override
    {
        m_Time.input->SetKeyState(kPointerKey, false);
        BattleUnitList::get_Instance()->Clear();
        Game::ActionOrderQueue::get_Instance()->Clear();
        GetFixedSizeScreenManager().SetSize(0, 0);
        Game::GameSceneManager::SetInstance(nullptr);
        GameClockSceneTest::TearDown();
    }

    // Frames of `seconds` each, the input's frame ended after each.
    void StepBy(double seconds, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            TestTimeAndInputManagers::now += seconds - 0.1;
            Step();
            m_Time.input->InputEndFrame();
        }
    }
    static Transform* Node(Transform* parent, const char* name) { return MakeSceneChild(parent, name)->get_transform(); }

    // A party slot as the UI manager fills it (the unit panel's full and reduced views), with its
    // press button, its key tag, the badge under its child 0 and its second button.
    VexraEngine::GameObject* MakeSlotPrefab()
    {
        VexraEngine::GameObject* slot = MakeSceneChild(m_Prefabs, "Slot");
        slot->AddComponent<Game::UIPressScaleButton>();
        slot->AddComponent<Game::LongTag>();
        slot->AddComponent<Game::ObjectTag>();
        Transform* full = Node(slot->get_transform(), "Full");
        Node(full, FieldMessageDisplay::kSlotBadgeName);
        Node(slot->get_transform(), "Reduced");
        MakeSceneChild(slot->get_transform(), FieldMessageDisplay::kSlotActionButtonName)
            ->AddComponent<Game::UIPressScaleButton>();
        return slot;
    }
    VexraEngine::GameObject* MakeRowPrefab()
    {
        VexraEngine::GameObject* row = MakeSceneChild(m_Prefabs, "Row");
        MakeSceneChild(row->get_transform(), "TextA")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(row->get_transform(), "Icon")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(row->get_transform(), "TextB")->AddComponent<NGUI::UILabel>();
        return row;
    }
    Transform* MakeDetailPanel(Transform* parent)
    {
        Transform* panel = Node(parent, "Detail");
        Transform* frame = Node(panel, "SkillFrame");
        frame->get_gameObject()->AddComponent<Game::UIPressScaleButton>();
        MakeSceneChild(frame, "Icon")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(frame, "Count")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(panel, "SkillName")->AddComponent<NGUI::UILabel>();
        Transform* ready = Node(panel, "Ready");
        Node(ready, "Flash");
        panel->get_gameObject()->SetActive(false);
        return panel;
    }

    // A player unit over a test controller of the key, and its roster model.
    BattleUnit* MakeUnit(int64_t key)
    {
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(TestUnitController::Make(1, key, 50, 100));
        BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        return unit;
    }
    static Game::CharacterUnitModel* ModelOf(int64_t key)
    {
        auto* model = cv::New<Game::CharacterUnitModel>();
        model->unitKey = key;
        return model;
    }
    // Units 11 to last with their slots built.
    void BuildSlotsUpTo(int64_t last)
    {
        auto* models = cv::New<cv::List<Game::CharacterUnitModel*>>();
        const uint32_t handle = cv::NewStrongHandle(models);
        for (int64_t key = 11; key <= last; ++key)
        {
            MakeUnit(key);
            models->Add(ModelOf(key));
        }
        m_Display->BuildPartySlots(models);
        cv::FreeHandle(handle);
    }
    void BuildFourSlots() { BuildSlotsUpTo(14); }
    // The health bar's template: its follow component; child 0's child 0 the progress bar over its
    // fill.
    VexraEngine::GameObject* MakeHealthBarPrefab()
    {
        VexraEngine::GameObject* bar = MakeSceneChild(m_Prefabs, "HealthBar");
        bar->AddComponent<Game::UIFollowTargetHud>();
        VexraEngine::GameObject* progress = MakeSceneChild(Node(bar->get_transform(), "Frame"), "Bar");
        progress->AddComponent<NGUI::UIProgressBar>();
        MakeSceneChild(progress->get_transform(), "Fill")->AddComponent<NGUI::UISprite>();
        return bar;
    }
    Transform* Slot(int32_t index) { return m_Display->slotRoot->GetChild(index); }
    static int64_t KeyOf(Transform* slot) { return slot->GetComponent<Game::LongTag>()->get_Value(); }
    std::vector<int64_t> SlotKeys()
    {
        std::vector<int64_t> keys;
        for (int32_t i = 0; i < m_Display->slotRoot->get_childCount(); ++i)
            keys.push_back(KeyOf(Slot(i)));
        return keys;
    }
    void Pointer(float x, float y, bool held)
    {
        m_Time.input->SetMousePosition(Vector2f(x, y));
        m_Time.input->SetKeyState(kPointerKey, held);
    }
    static std::string Active(Transform* root)
    {
        std::string marks;
        for (int32_t i = 0; i < root->get_childCount(); ++i)
            marks += root->GetChild(i)->get_gameObject()->get_activeSelf() ? '1' : '0';
        return marks;
    }
    static std::string Utf8(cv::Str text) { return text == nullptr ? std::string() : Utf8Of(text); }
    static std::string Text(NGUI::UILabel* label)
    {
        return Utf8(label->get_text());
    }

    UIManager* m_Ui = nullptr;
    Game::PlayController* m_Controller = nullptr;
    FieldMessageDisplay* m_Display = nullptr;
    Transform* m_Prefabs = nullptr;
};

// The column: one slot per model, laid out centred 96 apart, each bound to its unit; the slot
// limit of AddPartySlot; badges on and off.
TEST_F(FieldMessageDisplayTest, PartySlotsStandInACentredColumnAndStopAtFour)
{
    auto* models = cv::New<cv::List<Game::CharacterUnitModel*>>();
    const uint32_t handle = cv::NewStrongHandle(models);
    m_Display->BuildPartySlots(models);
    EXPECT_EQ(m_Display->slotRoot->get_childCount(), 0) << "an empty list makes no slot";
    m_Display->BuildPartySlots(nullptr);
    for (int64_t key = 11; key <= 13; ++key)
    {
        MakeUnit(key);
        models->Add(ModelOf(key));
    }
    m_Display->BuildPartySlots(models);
    cv::FreeHandle(handle);
    ASSERT_EQ(m_Display->slotRoot->get_childCount(), 3);
    EXPECT_EQ(SlotKeys(), (std::vector<int64_t>{11, 12, 13}));
    EXPECT_FLOAT_EQ(Slot(0)->get_localPosition().y, 96.0f);
    EXPECT_FLOAT_EQ(Slot(2)->get_localPosition().y, -96.0f);
    EXPECT_EQ(BattleUnitList::get_Instance()->GetAt(1)->hudPanel, Slot(1)) << "the unit keeps its slot";

    MakeUnit(14);
    m_Display->AddPartySlot(ModelOf(14));
    EXPECT_EQ(m_Display->slotRoot->get_childCount(), 4) << "three present: the fourth is added";
    MakeUnit(15);
    m_Display->AddPartySlot(ModelOf(15));
    EXPECT_EQ(m_Display->slotRoot->get_childCount(), 4) << "four present: nothing";

    m_Display->SetSlotBadgesVisible(false);
    EXPECT_FALSE(Slot(3)->GetChild(0)->Find(cv::Str(FieldMessageDisplay::kSlotBadgeName))->get_gameObject()->get_activeSelf());
}

// The drag's rules, one press each on slot 0 of four (column heights 144, 48, -48, -144): where
// the pointer goes, how long it is held, and what comes of it.
TEST_F(FieldMessageDisplayTest, ASlotPressIsATapADragOrNothingByItsRules)
{
    struct Case
    {
        const char* name;
        float toY;           // the pointer's world height while held (slot 0 stands at 144)
        int frames;          // frames of 0.05 s held
        bool thenRight;      // then, still held, the pointer goes 210 to the right
        bool autoMode;
        std::vector<int64_t> order;
        int64_t entryShown;  // the unit entry the tap shows (0: none)
        int32_t moves;       // party moves told to the play controller
    };
    const Case cases[] = {
        {"a short press in place is a tap", 144, 3, false, false, {11, 12, 13, 14}, 11, 0},
        {"a press of 0.3 s in place does nothing", 144, 6, false, false, {11, 12, 13, 14}, 0, 0},
        {"a drop at slot 2's height moves it there", -60, 10, false, false, {12, 13, 11, 14}, 0, 1},
        {"past 200 to the right the drag ends while held", -60, 10, true, false, {12, 13, 11, 14}, 0, 1},
        {"in auto mode a press starts no drag", -60, 10, false, true, {11, 12, 13, 14}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildFourSlots();
        m_Ui->unitEntryFlag = true;
        m_Display->autoMode = c.autoMode;
        // Pressed on the slot, then the pointer moves to the drop point.
        Pointer(64, 40 + 144, true);
        Slot(0)->GetComponent<Game::UIPressScaleButton>()->RunPressList();
        Pointer(64, 40 + c.toY, true);
        for (int i = 0; i < c.frames; ++i)
            StepBy(0.05);
        if (c.thenRight)
        {
            Pointer(64 + 210, 40 + c.toY, true);
            StepBy(0.05, 2);
            EXPECT_EQ(SlotKeys(), c.order) << "ended as a release, the pointer still down";
        }
        Pointer(64, 40 + c.toY, false);
        StepBy(0.05);
        EXPECT_EQ(m_Display->dragsStarted, c.autoMode ? 0 : 1);
        EXPECT_EQ(SlotKeys(), c.order);
        EXPECT_EQ(m_Ui->CountOf(UIManager::kUnitEntry), c.entryShown != 0 ? 1 : 0);
        if (c.entryShown != 0)
        {
            EXPECT_EQ(m_Ui->calls->get_Item(m_Ui->calls->get_Count() - 1)->value, c.entryShown);
        }
        if (c.moves != 0)
        {
            EXPECT_EQ(BattleUnitList::get_Instance()->GetAt(2)->GetControllerData(), 11) << "the party follows";
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(Slot(i)->get_localPosition().y, 144.0f - 96.0f * float(i)) << "slot " << i;
        }
    }
}

// A party built far larger than the column's four (1,000 units) gets a slot each; a drag in a
// column of six gives every slot a height (the table is as long as the column) and reorders them.
TEST_F(FieldMessageDisplayTest, APartyLargerThanTheColumnBuildsAndDragsWithinBounds)
{
    auto* models = cv::New<cv::List<Game::CharacterUnitModel*>>();
    const uint32_t handle = cv::NewStrongHandle(models);
    {
        // The collector meets the first units; the rest are built without it (a collection at every
        // allocation over a thousand slots would take minutes in the stress runs).
        for (int64_t key = 1; key <= 20; ++key)
        {
            MakeUnit(key);
            models->Add(ModelOf(key));
        }
        cv::GCStressPause pause;
        for (int64_t key = 21; key <= 1000; ++key)
        {
            MakeUnit(key);
            models->Add(ModelOf(key));
        }
        m_Display->BuildPartySlots(models);
    }
    EXPECT_EQ(m_Display->slotRoot->get_childCount(), 1000);

    TearDown();
    SetUp();
    models->Clear();
    for (int64_t key = 1; key <= 6; ++key)
    {
        MakeUnit(key);
        models->Add(ModelOf(key));
    }
    m_Display->BuildPartySlots(models);
    cv::FreeHandle(handle);
    // Heights 240, 144, ..., -240: slot 0 dropped below the last one goes last.
    Pointer(64, 40 + 240, true);
    Slot(0)->GetComponent<Game::UIPressScaleButton>()->RunPressList();
    Pointer(64, 40 - 300, true);
    StepBy(0.05, 10);
    Pointer(64, 40 - 300, false);
    StepBy(0.05);
    EXPECT_EQ(SlotKeys(), (std::vector<int64_t>{2, 3, 4, 5, 6, 1}));
    EXPECT_FLOAT_EQ(Slot(5)->get_localPosition().y, -240.0f);
}

TEST_F(FieldMessageDisplayTest, InProgressStage3SlotsTakeNoPresses)
{
    Game::UserProfile::get_Instance()->SetStateCode(3, false);
    BuildFourSlots();
    EXPECT_EQ(Slot(0)->GetComponent<Game::UIPressScaleButton>()->onPress->get_Count(), 0);
    Game::UserProfile::get_Instance()->SetStateCode(0, false);
}

// The action press: moved more than 60 pixels along x or y it cancels the selection; released
// within 60 it confirms; nothing while an action waits.
TEST_F(FieldMessageDisplayTest, AnActionPressCancelsPast60PixelsAndConfirmsWithin)
{
    struct Case
    {
        float dx, dy;
        int32_t confirmed, cancelled;
    };
    const Case cases[] = {{61, 0, 0, 1}, {0, -61, 0, 1}, {60, 60, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        m_Controller->actionsConfirmed = m_Controller->actionsCancelled = 0;
        Pointer(100, 50, true);
        m_Display->OnActionPressed();
        Pointer(100 + c.dx, 50 + c.dy, true);
        StepBy(0.05, 2);
        Pointer(100 + c.dx, 50 + c.dy, false);
        StepBy(0.05, 2);
        EXPECT_EQ(m_Controller->actionsConfirmed, c.confirmed);
        EXPECT_EQ(m_Controller->actionsCancelled, c.cancelled);
    }
    EXPECT_EQ(m_Controller->unitActionsBegun, 3);
}

// Auto mode on shows the strip and the step counter reading 1; off hides the health bars, the
// detail panel and the banner and clears the rows 0.5 s later; the menu keeps world labels hidden
// in auto mode.
TEST_F(FieldMessageDisplayTest, AutoModeShowsTheStripAndCounterAndTheMenuKeepsLabelsHidden)
{
    m_Display->SetAutoMode(true);
    EXPECT_TRUE(m_Display->orderPanel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Display->stepCounter->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Text(m_Display->stepCounter->GetChild(0)->GetComponent<NGUI::UILabel>()), "1");
    EXPECT_FALSE(m_Display->stepCounter->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Display->resultBanner->get_gameObject()->get_activeSelf()) << "the auto-play banner";
    EXPECT_FALSE(m_Display->worldLabelRoot->get_gameObject()->get_activeSelf());
    m_Display->SetMenuOpen(true);
    EXPECT_FALSE(m_Display->worldLabelRoot->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Display->controlsPanel->get_gameObject()->get_activeSelf());
    m_Display->SetMenuOpen(false);
    EXPECT_FALSE(m_Display->worldLabelRoot->get_gameObject()->get_activeSelf()) << "auto mode keeps them hidden";
    EXPECT_TRUE(m_Display->controlsPanel->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Ui->hubCovered == false);

    BattleUnit* unit = MakeUnit(21);
    Node(m_Display->healthBarRoot, "Bar");
    m_Display->ShowUnitMessage(unit, CV_LIT(u"a"), CV_LIT(u"b"), CV_LIT(u"s"), CV_LIT(u"p"), true);
    m_Display->SetAutoMode(false);
    EXPECT_EQ(Active(m_Display->healthBarRoot), "0");
    EXPECT_FALSE(m_Display->resultBanner->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Display->detailPanel->get_gameObject()->get_activeSelf());
    StepBy(0.1, 4);
    EXPECT_EQ(Active(m_Display->messageRoot), "1") << "0.4 s: still shown";
    StepBy(0.1, 2);
    EXPECT_EQ(Active(m_Display->messageRoot), "0");
    EXPECT_EQ(m_Display->messageUnitKey, 0);
}

// The controls were hidden on wake; they fade in and out at 3 a second, hidden at the fade-out's end.
TEST_F(FieldMessageDisplayTest, TheControlsFadeInAndOutInAThirdOfASecond)
{
    VexraEngine::GameObject* controls = m_Display->controlsPanel->get_gameObject();
    auto* panel = controls->GetComponent<NGUI::UIPanel>();
    EXPECT_FALSE(controls->get_activeSelf()) << "hidden on wake";
    m_Display->SetControlsVisible(true);
    EXPECT_TRUE(controls->get_activeSelf());
    StepBy(0.1, 2);
    EXPECT_LT(panel->get_alpha(), 1.0f);
    StepBy(0.1, 3);
    EXPECT_FLOAT_EQ(panel->get_alpha(), 1.0f);
    m_Display->SetControlsVisible(false);
    StepBy(0.1, 2);
    EXPECT_TRUE(controls->get_activeSelf()) << "still fading";
    StepBy(0.1, 3);
    EXPECT_FALSE(controls->get_activeSelf());
}

// The announcement: the stage's text 0.3 s later, faded in over 1 s, out from 1.5 s after it
// showed (each wait ends on the first frame past it, at 0.1 s a frame), then the controls back; the action icons and (outside progress stage 6) the stage label
// go at once.
TEST_F(FieldMessageDisplayTest, TheAnnouncementShowsTheStagesTextThenBringsTheControlsBack)
{
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    records->linkedValue = 1;
    records->stageText = CV_LIT(u"Stage 1");
    m_Display->AddActionIcon(CV_LIT(u"act"), nullptr);
    m_Display->ShowAnnouncement();
    EXPECT_EQ(Active(m_Display->actionIconRoot), "0");
    EXPECT_FALSE(m_Display->stageLabel->get_gameObject()->get_activeSelf());
    VexraEngine::GameObject* banner = m_Display->announcePanel->get_gameObject();
    StepBy(0.1, 2);
    EXPECT_FALSE(banner->get_activeSelf()) << "0.2 s: not yet";
    StepBy(0.1, 2);
    EXPECT_TRUE(banner->get_activeSelf());
    EXPECT_EQ(Text(m_Display->announcePanel->GetChild(0)->GetComponent<NGUI::UILabel>()), "Stage 1");
    EXPECT_FALSE(m_Display->controlsPanel->get_gameObject()->get_activeSelf());
    StepBy(0.1, 13);
    EXPECT_FALSE(m_Display->controlsPanel->get_gameObject()->get_activeSelf()) << "1.7 s: not yet";
    StepBy(0.1, 4);
    EXPECT_TRUE(m_Display->controlsPanel->get_gameObject()->get_activeSelf()) << "back by 2.1 s";
    StepBy(0.1, 12);
    EXPECT_FALSE(banner->get_activeSelf()) << "faded out";
}

// Four messages of one unit: the oldest gives way, three stay at y 0, -90, -180; another unit's
// message hides the rows first; kept rows stay; unkept ones clear 1.5 s after the last message.
TEST_F(FieldMessageDisplayTest, MessageRowsKeepThreeAndClear1Point5SecondsAfterTheLast)
{
    BattleUnit* unit = MakeUnit(21);
    BattleUnit* other = MakeUnit(22);
    for (int i = 0; i < 4; ++i)
        m_Display->ShowUnitMessage(unit, cv::Format(CV_LIT(u"m{0}"), i), CV_LIT(u"b"), CV_LIT(u"s"), CV_LIT(u"p"), false);
    Transform* rows = m_Display->messageRoot;
    ASSERT_EQ(rows->get_childCount(), 4);
    EXPECT_EQ(Active(rows), "0111");
    for (int32_t i = 1; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(rows->GetChild(i)->get_localPosition().y, -90.0f * float(i - 1));
        EXPECT_EQ(Text(rows->GetChild(i)->GetChild(0)->GetComponent<NGUI::UILabel>()), "m" + std::to_string(i));
    }
    m_Display->ShowUnitMessage(unit, CV_LIT(u"m4"), CV_LIT(u"b"), CV_LIT(u"s"), CV_LIT(u"p"), false);
    EXPECT_EQ(Active(rows), "0111") << "the reused row moves last: the oldest gives way";
    EXPECT_EQ(Text(rows->GetChild(3)->GetChild(0)->GetComponent<NGUI::UILabel>()), "m4");

    // The clearing: 1.0 s, another message, 1.0 s: still up; 0.6 s more: cleared.
    StepBy(0.1, 10);
    m_Display->ShowUnitMessage(other, CV_LIT(u"o"), CV_LIT(u"b"), CV_LIT(u"s"), CV_LIT(u"p"), false);
    EXPECT_EQ(Active(rows), "0001") << "another unit's message hides the rows first";
    StepBy(0.1, 10);
    EXPECT_EQ(Active(rows), "0001");
    StepBy(0.1, 6);
    EXPECT_EQ(Active(rows), "0000");
    EXPECT_FALSE(m_Display->messagePortrait->get_gameObject()->get_activeSelf());

    m_Display->ShowUnitMessage(unit, CV_LIT(u"k"), CV_LIT(u"b"), CV_LIT(u"s"), CV_LIT(u"p"), true);
    StepBy(0.1, 30);
    EXPECT_EQ(Active(rows), "0001") << "a kept message stays until cleared";
    m_Display->ClearMessages();
    EXPECT_EQ(Active(rows), "0000");
}

// The order strip: 8 entries show 6 icons whose targets stand 50 apart from 0 down; each starts
// 50 below and eases 0.3 s at 60 frames a second to about 96 % of the way, with no final snap;
// 3 entries show 3 and hide the rest.
TEST_F(FieldMessageDisplayTest, TheOrderStripEasesItsIconsMostOfTheWayWithoutASnap)
{
    Game::ActionOrderQueue* queue = Game::ActionOrderQueue::get_Instance();
    MakeUnit(101);
    StepBy(1.0 / 60.0);  // the frame time the slides start with
    for (int64_t key = 101; key <= 108; ++key)
        queue->Add(key, CV_LIT(u"unit"), 0);
    m_Display->RefreshActionOrder();
    Transform* icons = m_Display->orderPanel->GetChild(0);
    ASSERT_EQ(icons->get_childCount(), 6);
    EXPECT_NEAR(icons->GetChild(5)->get_localPosition().y, -300.0f + 50.0f / 6.0f, 1e-3f)
        << "from 50 below its target, its first step taken at once";
    EXPECT_EQ(Utf8(icons->GetChild(2)->get_gameObject()->get_name()), "103");
    EXPECT_EQ(Utf8(icons->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "unit_order");
    EXPECT_TRUE(m_Display->orderFrame->get_color() == m_Display->allyColour) << "the first is the player's";
    StepBy(1.0 / 60.0, 30);
    for (int32_t j = 0; j < 6; ++j)
    {
        const float y = icons->GetChild(j)->get_localPosition().y;
        const float done = (-50.0f * float(j) - 50.0f - y) / -50.0f;
        EXPECT_NEAR(done, 0.96f, 0.01f) << "icon " << j;
        EXPECT_LT(y, -50.0f * float(j)) << "no snap onto the target";
    }

    queue->Clear();
    queue->Add(201, CV_LIT(u"foe"), 0);
    queue->Add(202, CV_LIT(u"foe"), 0);
    queue->Add(203, CV_LIT(u"foe"), 0);
    queue->set_Current(1);
    m_Display->RefreshActionOrder();
    EXPECT_EQ(Active(icons), "111000");
    EXPECT_EQ(Utf8(icons->GetChild(0)->get_gameObject()->get_name()), "202") << "from the current entry";
    EXPECT_EQ(Utf8(icons->GetChild(2)->get_gameObject()->get_name()), "201") << "round the list";
    EXPECT_TRUE(m_Display->orderFrame->get_color() == m_Display->enemyColour);
    m_Display->HideOrderBadge(201, 2);
    EXPECT_EQ(Active(icons->GetChild(2)->Find(cv::Str(FieldMessageDisplay::kOrderBadgesName))), "10");
}

// The layouts and counters: three action icons on a centred row 90 apart; the gauge hidden at 0
// and at 0.75 for 3 of 4; the step counter's label and bar.
TEST_F(FieldMessageDisplayTest, IconsGaugeAndStepCounterFollowTheirLayouts)
{
    for (int i = 0; i < 3; ++i)
        m_Display->AddActionIcon(CV_LIT(u"act"), nullptr);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(m_Display->actionIconRoot->GetChild(k)->get_localPosition().x, -90.0f + 90.0f * float(k));

    m_Display->SetGauge(2, CV_LIT(u"gauge_key"), 0, 4);
    EXPECT_FALSE(m_Display->gaugeBar->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Display->gaugeBar->get_value(), 0.0f);
    m_Display->SetGauge(2, CV_LIT(u"gauge_key"), 3, 4);
    EXPECT_TRUE(m_Display->gaugeBar->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Display->gaugeBar->get_value(), 0.75f);
    m_Display->SetGauge(2, CV_LIT(u"gauge_key"), 3, 0);
    EXPECT_FLOAT_EQ(m_Display->gaugeBar->get_value(), 1.0f) << "a maximum of 0 divides nothing";
    NGUI::UILabel* caption = m_Display->gaugeBar->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>();
    EXPECT_EQ(Text(caption->get_transform()->GetChild(0)->GetComponent<NGUI::UILabel>()), "x2");

    struct Step
    {
        int32_t current, end;
        const char* label;
        bool bar;
        float value;
    };
    const Step steps[] = {{2, 5, "3", true, 0.5f}, {0, 6, "1", false, 0.0f}};
    for (const Step& s : steps)
    {
        m_Display->stepCounter->GetChild(1)->GetComponent<NGUI::UIProgressBar>()->set_value(0.0f);
        m_Display->SetStepCounter(s.current, s.end);
        EXPECT_EQ(Text(m_Display->stepCounter->GetChild(0)->GetComponent<NGUI::UILabel>()), s.label);
        EXPECT_EQ(m_Display->stepCounter->GetChild(1)->get_gameObject()->get_activeSelf(), s.bar);
        EXPECT_FLOAT_EQ(m_Display->stepCounter->GetChild(1)->GetComponent<NGUI::UIProgressBar>()->get_value(), s.value);
    }
}

// The notice shakes 30 legs of 1/40 s and hides, back at its place.
TEST_F(FieldMessageDisplayTest, TheNoticeHidesAfterItsShake)
{
    m_Display->noticeObject->set_localPosition(Vector3f(5, 6, 0));
    m_Display->ShowNotice();
    EXPECT_TRUE(m_Display->noticeObject->get_gameObject()->get_activeSelf());
    StepBy(1.0 / 40.0, 29);
    EXPECT_TRUE(m_Display->noticeObject->get_gameObject()->get_activeSelf());
    StepBy(1.0 / 40.0, 2);
    EXPECT_FALSE(m_Display->noticeObject->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Display->noticeObject->get_localPosition().x, 5.0f);
}

// The detail panel rides on the unit's slot: a skill not ready shows grey with its remaining
// count (none at 0); a unit without a slot hides it.
TEST_F(FieldMessageDisplayTest, TheDetailPanelShowsTheSkillsStateOnTheSlot)
{
    BuildFourSlots();
    BattleUnit* unit = BattleUnitList::get_Instance()->GetAt(1);
    auto* skill = cv::New<Game::SkillRecord>();
    skill->id = 77;
    skill->assetName = CV_LIT(u"skill_77");
    static_cast<TestUnitController*>(unit->get_Controller())->skill = skill;
    unit->CurrentSlot = 0;
    unit->Entries = cv::New<cv::List<System::Object*>>();
    unit->Entries->Add(skill);
    unit->Entries->Add(skill);
    m_Display->ShowUnitDetail(unit);
    Transform* panel = m_Display->detailPanel;
    EXPECT_EQ(panel->get_parent(), Slot(1));
    NGUI::UISprite* icon = panel->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>();
    NGUI::UILabel* count = panel->GetChild(0)->GetChild(1)->GetComponent<NGUI::UILabel>();
    EXPECT_EQ(Utf8(icon->get_spriteName()), "skill_77");
    EXPECT_TRUE(icon->get_color() == ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(Text(count), "2");
    EXPECT_FALSE(panel->GetChild(2)->get_gameObject()->get_activeSelf());
    unit->Entries->Clear();
    unit->CurrentSlot = -1;
    m_Display->RefreshUnitDetail(unit);
    EXPECT_EQ(Text(count), "") << "no record: nothing remains";
    EXPECT_EQ(Utf8(icon->get_spriteName()), std::string(FieldMessageDisplay::kDefaultSkillSprite));
    unit->CurrentSlot = 0;
    m_Display->RefreshUnitDetail(unit);
    EXPECT_TRUE(panel->GetChild(2)->get_gameObject()->get_activeSelf()) << "ready";
    EXPECT_TRUE(icon->get_color() == ColorRGBAf(1, 1, 1, 1));

    unit->hudPanel = nullptr;
    m_Display->RefreshUnitDetail(unit);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
}
// The battle's hit hooks the UI installs reach the display on the tagged object: a message with its
// flags shows as the unit's hit number (the first flag: the red word with the amount), and a
// fallen unit's health bar goes back to its pool.
TEST_F(FieldMessageDisplayTest, TheBattlesHitHooksShowTheNumberAndReleaseTheGauge)
{
    VexraEngine::GameObject* number = MakeSceneChild(m_Prefabs, "HitNumber");
    number->AddComponent<Game::UIFollowTargetHud>();
    number->AddComponent<NGUI::UIPanel>();
    Transform* holder = Node(number->get_transform(), "Holder");
    MakeSceneChild(holder, "Number")->AddComponent<NGUI::UILabel>();
    MakeSceneChild(holder, "Word")->AddComponent<NGUI::UILabel>();
    m_Display->hitNumberPrefab = number->get_transform();
    m_Display->healthBarPrefab = MakeHealthBarPrefab();

    const Game::PlayActionLink& link = Game::PlayActionLink::Get();
    ASSERT_NE(link.showMessage, nullptr);
    ASSERT_NE(link.releaseGauge, nullptr);
    BattleUnit* unit = MakeUnit(41);
    link.showMessage(unit, 12, 1, 0, 0, 0, Vector3f(1, 2, 3));
    ASSERT_EQ(Active(m_Display->hitNumberRoot), "1");
    Transform* shown = m_Display->hitNumberRoot->GetChild(0);
    EXPECT_EQ(Text(shown->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>()), "12");

    Transform* gauge = m_Display->AttachHealthBar(Node(nullptr, "Target"), true);
    unit->HudGauge = gauge->get_gameObject();
    link.releaseGauge(unit);
    EXPECT_FALSE(gauge->get_gameObject()->get_activeSelf());
    EXPECT_EQ(unit->HudGauge, nullptr);
    link.releaseGauge(unit);  // nothing left to give back
}

// The operations as a play controller calls them, in one run on one display: each row drives the
// display and reads back what it shows, the rows in order (a row sees what the earlier ones left:
// the fourth slot, the released bar, the labels shown before the language switch).
TEST_F(FieldMessageDisplayTest, TheOperationsShowWhatTheirTableGives)
{
    Game::ActionOrderQueue* queue = Game::ActionOrderQueue::get_Instance();
    m_Display->healthBarPrefab = MakeHealthBarPrefab();
    VexraEngine::GameObject* label = MakeSceneChild(m_Prefabs, "WorldLabel");
    MakeSceneChild(label->get_transform(), "Main")->AddComponent<VexraEngine::TextMesh>();
    MakeSceneChild(label->get_transform(), "Sub")->AddComponent<VexraEngine::TextMesh>();
    m_Display->worldLabelPrefab = label->get_transform();
    Transform* target = Node(nullptr, "Target");
    Transform* released = nullptr;
    ASSERT_TRUE(Game::Localization::ReadTable(cv::Str("KEY,en,de\nlabel_gate,Gate,Tor\n")));
    Game::Localization::SetLanguage(cv::Str("en"));

    auto slots = [&] {
        std::string keys;
        for (int64_t key : SlotKeys())
            keys += std::to_string(key) + " ";
        return keys + "at " + std::to_string(int(Slot(0)->get_localPosition().y));
    };
    auto gauge = [&] {
        VexraEngine::GameObject* object = m_Display->gaugeBar->get_gameObject();
        NGUI::UILabel* value = m_Display->gaugeBar->get_transform()->GetChild(0)->GetChild(0)->GetComponent<NGUI::UILabel>();
        return std::string(object->get_activeSelf() ? "shown " : "hidden ") +
               std::to_string(int(m_Display->gaugeBar->get_value() * 100.0f)) + "% " + Text(value);
    };
    auto steps = [&] {
        Transform* remaining = m_Display->stepCounter->GetChild(1);
        return Text(m_Display->stepCounter->GetChild(0)->GetComponent<NGUI::UILabel>()) + " bar " +
               (remaining->get_gameObject()->get_activeSelf()
                    ? std::to_string(int(remaining->GetComponent<NGUI::UIProgressBar>()->get_value() * 100.0f)) + "%"
                    : std::string("hidden"));
    };
    auto rows = [&] {
        std::string shown = Active(m_Display->messageRoot);
        for (int32_t i = 0; i < m_Display->messageRoot->get_childCount(); ++i)
        {
            Transform* row = m_Display->messageRoot->GetChild(i);
            if (row->get_gameObject()->get_activeSelf())
                shown += " " + Text(row->GetChild(0)->GetComponent<NGUI::UILabel>()) + "@" +
                         std::to_string(int(row->get_localPosition().y));
        }
        return shown;
    };
    auto order = [&] {
        Transform* icons = m_Display->orderPanel->GetChild(0);
        std::string shown = Active(icons);
        for (int32_t i = 0; i < icons->get_childCount(); ++i)
            if (icons->GetChild(i)->get_gameObject()->get_activeSelf())
                shown += " " + Utf8(icons->GetChild(i)->get_gameObject()->get_name());
        return shown;
    };
    auto healthBars = [&] {
        std::string shown = Active(m_Display->healthBarRoot);
        Transform* first = m_Display->healthBarRoot->GetChild(0);
        return shown + (first == released ? " reused " : " new ") +
               std::to_string(int(first->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIProgressBar>()->get_value() * 100.0f)) +
               "%";
    };
    auto labels = [&] {
        std::string texts;
        for (int32_t i = 0; i < m_Display->worldLabelRoot->get_childCount(); ++i)
        {
            auto* mesh = m_Display->worldLabelRoot->GetChild(i)->GetChild(0)->GetComponent<VexraEngine::TextMesh>();
            texts += std::string(static_cast<TextRenderingPrivate::TextMesh*>(Native(mesh))->GetText().c_str()) + " ";
        }
        return texts + Active(m_Display->worldLabelRoot);
    };
    auto addOrder = [&](int64_t from, int64_t count) {
        queue->Clear();
        for (int64_t key = from; key < from + count; ++key)
            queue->Add(key, CV_LIT(u"unit"), 0);
        m_Display->RefreshActionOrder();
    };

    struct Row
    {
        const char* operation;
        std::function<void()> drive;
        std::function<std::string()> read;
        std::string shown;
    };
    const Row table[] = {
        {"AddPartySlot with 3 slots adds the fourth",
         [&] {
             BuildSlotsUpTo(13);
             MakeUnit(14);
             m_Display->AddPartySlot(ModelOf(14));
         },
         slots, "11 12 13 14 at 96"},
        {"AddPartySlot with 4 slots adds none and lays nothing out",
         [&] {
             MakeUnit(15);
             m_Display->AddPartySlot(ModelOf(15));
         },
         slots, "11 12 13 14 at 96"},
        {"SetGauge with current 0 hides the gauge at 0", [&] { m_Display->SetGauge(2, CV_LIT(u"gauge_key"), 0, 4); },
         gauge, "hidden 0% "},
        {"SetGauge with 3 of 4 shows three quarters", [&] { m_Display->SetGauge(2, CV_LIT(u"gauge_key"), 3, 4); }, gauge,
         "shown 75% x2"},
        {"SetStepCounter(2, 5) reads 3 with 3 left", [&] { m_Display->SetStepCounter(2, 5); }, steps, "3 bar 50%"},
        {"SetStepCounter(0, 6) reads 1 without its bar", [&] { m_Display->SetStepCounter(0, 6); }, steps, "1 bar hidden"},
        {"four ShowUnitMessage calls keep the newest three at 0, -90, -180",
         [&] {
             BattleUnit* speaker = BattleUnitList::get_Instance()->GetAt(0);
             for (int i = 0; i < 4; ++i)
                 m_Display->ShowUnitMessage(speaker, cv::Format(CV_LIT(u"m{0}"), i), CV_LIT(u"b"), CV_LIT(u"s"),
                                            CV_LIT(u"p"), false);
         },
         rows, "0111 m1@0 m2@-90 m3@-180"},
        {"RefreshActionOrder with 8 entries shows six", [&] { addOrder(101, 8); }, order,
         "111111 101 102 103 104 105 106"},
        {"RefreshActionOrder with 3 entries hides the other three", [&] { addOrder(201, 3); }, order,
         "111000 201 202 203"},
        {"AttachHealthBar after a release reuses the bar, full",
         [&] {
             released = m_Display->AttachHealthBar(target, false);
             released->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIProgressBar>()->set_value(0.25f);
             m_Display->ReleaseHealthBar(released);
             m_Display->AttachHealthBar(target, true);
         },
         healthBars, "1 reused 100%"},
        {"RelocaliseWorldLabels after a language switch reads every label again, hidden ones too",
         [&] {
             m_Display->ShowWorldLabel(CV_LIT(u"label_gate"), cv::Str(), Vector3f(1, 2, 3), ColorRGBAf(1, 1, 1, 1),
                                       ColorRGBAf(1, 1, 1, 1));
             m_Display->ShowWorldLabel(CV_LIT(u"label_gate"), CV_LIT(u"x2"), Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1),
                                       ColorRGBAf(1, 1, 1, 1));
             m_Display->worldLabelRoot->GetChild(1)->get_gameObject()->SetActive(false);
             Game::Localization::SetLanguage(cv::Str("de"));
             m_Display->RelocaliseWorldLabels();
         },
         labels, "Tor Tor 10"},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.operation);
        row.drive();
        EXPECT_EQ(row.read(), row.shown);
    }
    Game::Localization::SetLanguage(cv::Str("en"));
    Game::Localization::SetTableLoader(nullptr);
}
}  // namespace FieldMessageDisplayTests
