// The play HUD's unit panels on the engine's clock: the column layout, the bars (a maximum of 0
// included) and the picker's stat text, the status bar's shield, the views, the flash, the XP
// display's level-up laps and a fallen unit's countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Kits/Corvic/Scanned.h"

void RegisterPlayHudTestScripts(cv::Image* image) { cv::RegisterClass<GameTests::TestUnitController>(image); }

namespace UnitPanelTests
{
using Game::BattleUnit;
using Game::BattleUnitList;
using Game::UIManager;
using GameTests::TestUnitController;

class UnitPanelTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        Game::UserProfile::get_Instance()->SetStateCode(3, false);
        m_Ui = UIManager::GetInstance();
    }
    void TearDown() override
    {
        Game::GameSceneManager::SetInstance(nullptr);
        GameClockSceneTest::TearDown();
    }
    // A player unit of the list (or of the reserve) over a test controller with the key.
    BattleUnit* MakeUnit(int64_t key, bool reserve = false)
    {
        auto* unit = cv::New<BattleUnit>();
        TestUnitController* controller = TestUnitController::Make(1, key, 50, 100);
        controller->sp = 10, controller->maxSp = 40, controller->level = 7;
        unit->SetController(controller);
        auto* units = BattleUnitList::get_Instance();
        (reserve ? units->FallenUnits : units->PlayerUnits)->Add(unit);
        return unit;
    }
    static TestUnitController* ControllerOf(BattleUnit* unit) { return static_cast<TestUnitController*>(unit->get_Controller()); }
    template <class T>
    static T* Add(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    static VexraEngine::Transform* Node(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    // The panel's layout (UIManager.h): the full view's portrait and bars, its named parts, the
    // reduced view's countdown and the level label.
    VexraEngine::Transform* MakePanel()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "UnitPanel");
        root->AddComponent<Game::ObjectTag>();
        VexraEngine::Transform* panel = root->get_transform();
        VexraEngine::Transform* full = Node(panel, "Full");
        Add<NGUI::UISprite>(full, "Portrait");
        Add<NGUI::UIProgressBar>(full, "StatA");
        Add<NGUI::UIProgressBar>(full, "StatB");
        Node(full, "GrowthMarker");
        Add<NGUI::UISprite>(Node(full, "SlotIcon"), "Icon");
        Add<NGUI::UILabel>(Node(full, "StatDisplay"), "Text");
        Node(full, "LevelUpEffect")->get_gameObject()->SetActive(false);
        VexraEngine::Transform* group = Add<NGUI::UIPanel>(full, "XpGroup")->get_transform();
        group->get_gameObject()->SetActive(false);
        VexraEngine::Transform* xpBar = Add<NGUI::UIProgressBar>(group, "XpBar")->get_transform();
        Node(xpBar, "Back");
        Node(xpBar, "Fill");
        Add<NGUI::UILabel>(xpBar, "Percent");
        Add<NGUI::UIPanel>(full, "FlashMarker")->get_gameObject()->SetActive(false);
        VexraEngine::Transform* reduced = Node(panel, "Reduced");
        VexraEngine::Transform* countdown = Node(reduced, "Countdown");
        Add<NGUI::UISprite>(countdown, "Fill");
        Add<NGUI::UILabel>(countdown, "Seconds");
        Add<NGUI::UILabel>(panel, "LevelLabel");
        return panel;
    }
    BattleUnit* MakeUnitWithPanel(int64_t key)
    {
        BattleUnit* unit = MakeUnit(key);
        m_Ui->AttachUnitPanel(MakePanel(), unit, key);
        return unit;
    }
    template <class T>
    static T* Part(BattleUnit* unit, const char16_t* name)
    {
        VexraEngine::Transform* part = UIManager::FindNamed(unit->hudPanel, name);
        return part == nullptr ? nullptr : part->GetComponent<T>();
    }
    static VexraEngine::Transform* Full(BattleUnit* unit) { return unit->hudPanel->GetChild(0); }
    static float BarA(BattleUnit* unit) { return Full(unit)->GetChild(1)->GetComponent<NGUI::UIProgressBar>()->get_value(); }
    static float BarB(BattleUnit* unit) { return Full(unit)->GetChild(2)->GetComponent<NGUI::UIProgressBar>()->get_value(); }
    static NGUI::UILabel* StatText(BattleUnit* unit)
    {
        return UIManager::FindNamed(unit->hudPanel, UIManager::kStatDisplayName)->GetChild(0)->GetComponent<NGUI::UILabel>();
    }
    static bool Active(VexraEngine::Component* part) { return part->get_gameObject()->get_activeSelf(); }
    static bool Active(VexraEngine::Transform* part) { return part->get_gameObject()->get_activeSelf(); }

    UIManager* m_Ui = nullptr;
};

// Main units then reserve units, centred by integer halving of 96 (n - 1); a unit without a panel
// keeps its place in the count.
TEST_F(UnitPanelTest, PanelsStackInAColumnCentredByIntegerHalving)
{
    struct Case
    {
        const char* name;
        int main, reserve;
        int withoutPanel;  // -1: every unit has one
        std::vector<float> ys;
    };
    const Case cases[] = {
        {"three main and two reserve", 3, 2, -1, {192, 96, 0, -96, -192}},
        {"four main", 4, 0, -1, {144, 48, -48, -144}},
        {"two main (96 / 2)", 2, 0, -1, {48, -48}},
        {"one", 1, 0, -1, {0}},
        {"the second of three has no panel", 3, 0, 1, {96, 0, -96}},
    };
    for (const Case& c : cases)
    {
        BattleUnitList::get_Instance()->Clear();
        cv::ScannedVector<BattleUnit*> units;
        for (int i = 0; i < c.main + c.reserve; ++i)
        {
            BattleUnit* unit = MakeUnit(100 + i, i >= c.main);
            if (i != c.withoutPanel)
                m_Ui->AttachUnitPanel(MakePanel(), unit, 100 + i);
            units.push_back(unit);
        }
        m_Ui->LayoutUnitPanels();
        for (size_t i = 0; i < units.size(); ++i)
        {
            if (static_cast<int>(i) == c.withoutPanel)
            {
                EXPECT_EQ(units[i]->hudPanel, nullptr);
                continue;
            }
            const Vector3f at = units[i]->hudPanel->get_localPosition();
            EXPECT_EQ(at, Vector3f(0, c.ys[i], 0)) << c.name << ", unit " << i;
        }
    }
}

// Current over maximum in float division, a maximum of 0 as the kit stores the quotient (NaN 0,
// infinity 1); while the slot-2 picker is open only a stat B refresh writes the stat text.
TEST_F(UnitPanelTest, BarsShowCurrentOverMaximumAndThePickersStatTextFollowsItsOwnStat)
{
    struct Case
    {
        int hp, maxHp, sp, maxSp;
        float a, b;
    };
    const Case cases[] = {
        {50, 100, 10, 40, 0.5f, 0.25f}, {0, 0, 3, 0, 0.0f, 1.0f}, {-5, 0, 0, 0, 0.0f, 0.0f}, {120, 100, 40, 40, 1.0f, 1.0f},
    };
    BattleUnit* unit = MakeUnitWithPanel(7);
    for (const Case& c : cases)
    {
        TestUnitController* controller = ControllerOf(unit);
        controller->hp = c.hp, controller->maxHp = c.maxHp, controller->sp = c.sp, controller->maxSp = c.maxSp;
        m_Ui->RefreshUnitBarsByData(7);
        EXPECT_FLOAT_EQ(BarA(unit), c.a) << c.hp << " / " << c.maxHp;
        EXPECT_FLOAT_EQ(BarB(unit), c.b) << c.sp << " / " << c.maxSp;
    }
    EXPECT_EQ(UIManager::BarRatio(0, 0), 0.0f) << "not a number, without dividing by zero";
    EXPECT_EQ(UIManager::BarRatio(3, 0), 1.0f) << "infinity";
    EXPECT_EQ(UIManager::BarRatio(-5, 0), 0.0f) << "minus infinity";

    // The stat text of a character model: slot 2's picker open.
    auto* model = cv::New<Game::CharacterUnitModel>();
    model->data = cv::New<Game::UserUnitData>();
    model->unitKey = 7;
    model->data->statA = 33;
    model->data->statB = 12;
    unit->SetController(model);
    m_Ui->pickerSlot = 2;
    StatText(unit)->set_text(CV_LIT(u"before"));
    m_Ui->OnStatAChanged(7);
    EXPECT_EQ(Utf8Of(StatText(unit)->get_text()), "before") << "a stat A change leaves slot 2's text";
    m_Ui->OnStatBChanged(7);
    const std::string statB = Utf8Of(StatText(unit)->get_text());
    EXPECT_EQ(statB.rfind("SP 12 / ", 0), 0u) << statB;
    m_Ui->pickerSlot = 1;
    m_Ui->OnStatAChanged(7);
    EXPECT_EQ(Utf8Of(StatText(unit)->get_text()).rfind("HP 33 / ", 0), 0u);
    EXPECT_EQ(m_Ui->CountOf(UIManager::kStatAChanged), 2) << "still recorded";
    m_Ui->pickerSlot = 0;
    m_Ui->OnStatBChanged(7);
    EXPECT_EQ(Utf8Of(StatText(unit)->get_text()).rfind("HP 33 / ", 0), 0u) << "no picker: the text stays";
    m_Ui->OnStatAChanged(99);  // no such unit: nothing
}

// The status bar: stat A over maxStatA, the shield bar hidden at a total of 0 or less.
TEST_F(UnitPanelTest, TheStatusBarHidesTheShieldAtZero)
{
    BattleUnit* unit = MakeUnit(5);
    VexraEngine::Transform* status = MakeSceneChild(nullptr, "Status")->get_transform();
    VexraEngine::Transform* bars = Node(status, "Bars");
    auto* hp = Add<NGUI::UIProgressBar>(bars, "Hp");
    auto* shield = Add<NGUI::UIProgressBar>(bars, "Shield");
    m_Ui->RefreshStatusBar(unit);  // no status bar object yet: nothing
    unit->statusBarObject = status;
    unit->stats.RecomputeStats();
    ASSERT_EQ(unit->maxStatA, 100);
    m_Ui->RefreshStatusBar(unit);
    EXPECT_FLOAT_EQ(hp->get_value(), 0.5f);
    EXPECT_FALSE(Active(shield)) << "no barrier";
    auto* barrier = cv::New<Game::Barrier>(1, 25.0f);
    unit->Barriers->Add(barrier);
    m_Ui->RefreshStatusBar(unit);
    EXPECT_TRUE(Active(shield));
    EXPECT_FLOAT_EQ(shield->get_value(), 0.25f);
    barrier->Remaining = 0;
    m_Ui->RefreshStatusBar(unit);
    EXPECT_FALSE(Active(shield));
}

// Attaching tags the panel with the controller and picks the view; the reduced view hides its
// countdown; the growth marker follows the unspent growth points; the flash shows the marker at
// alpha 1 and the scene manager hides it after 2 s and a fade of a third of a second.
TEST_F(UnitPanelTest, AttachingPicksTheViewAndTheFlashFadesAfterTwoSeconds)
{
    BattleUnit* unit = MakeUnit(11);
    unit->hasFullPanel = false;
    VexraEngine::Transform* panel = MakePanel();
    m_Ui->AttachUnitPanelByData(panel, 11);
    EXPECT_EQ(unit->hudPanel, panel);
    EXPECT_EQ(panel->GetComponent<Game::ObjectTag>()->get_Target(), unit->get_Controller()->CvObject());
    EXPECT_FALSE(Active(panel->GetChild(0)));
    EXPECT_TRUE(Active(panel->GetChild(1)));
    EXPECT_FALSE(Active(UIManager::FindNamed(panel, UIManager::kCountdownName)));
    m_Ui->AttachUnitPanelByData(MakePanel(), 12);  // no such unit: nothing
    EXPECT_EQ(unit->hudPanel, panel);

    auto* model = cv::New<Game::CharacterUnitModel>();
    model->data = cv::New<Game::UserUnitData>();
    model->data->growthPoints = 2;
    model->data->state = 0;
    unit->SetController(model);
    m_Ui->ShowFullUnitPanel(unit);
    EXPECT_TRUE(Active(panel->GetChild(0)));
    EXPECT_FALSE(Active(panel->GetChild(1)));
    EXPECT_TRUE(Active(UIManager::FindNamed(panel, UIManager::kGrowthMarkerName)));
    model->data->growthPoints = 0;
    m_Ui->RefreshGrowthMarker(unit);
    EXPECT_FALSE(Active(UIManager::FindNamed(panel, UIManager::kGrowthMarkerName)));

    // Roster state 0: no flash; a unit over a test controller (no roster character): 100.
    BattleUnit* other = MakeUnitWithPanel(13);
    m_Ui->FlashUnitMarkers();
    auto* mine = Part<NGUI::UIPanel>(unit, UIManager::kFlashMarkerName);
    auto* flashed = Part<NGUI::UIPanel>(other, UIManager::kFlashMarkerName);
    EXPECT_FALSE(Active(mine));
    EXPECT_TRUE(Active(flashed));
    EXPECT_EQ(flashed->get_alpha(), 1.0f);
    Step(20);
    EXPECT_TRUE(Active(flashed)) << "2 s";
    Step(5);
    EXPECT_FALSE(Active(flashed)) << "faded at 3 a second";
    EXPECT_EQ(flashed->get_alpha(), 1.0f) << "restored";

    // Every operation on a unit whose panel was destroyed does nothing.
    VexraEngine::Object::DestroyImmediate(panel->get_gameObject());
    m_Ui->ShowFullUnitPanel(unit);
    m_Ui->RefreshUnitBars(unit);
    m_Ui->StartUnitCountdown(unit);
    m_Ui->LayoutUnitPanels();
}

// Two levels gained: the bar wraps twice during its 0.5 s and each wrap runs the level-up callback
// (the level label and the effect); the bar and the percentage end at the new fill, the group
// fades out after 2 s; panels start 0.2 s apart by their stagger index. Outside user state 3 only
// the record is kept.
TEST_F(UnitPanelTest, TwoLevelsGainedRunTheLevelUpCallbackTwiceDuringTheBarAnimation)
{
    BattleUnit* unit = MakeUnitWithPanel(21);
    unit->PartyIndex = 1;
    GameObject* fieldObject = MakeGameObject("Field");
    auto* field = AddScript<Game::GameFieldManager>(fieldObject);
    field->Awake();
    auto* xpGroup = Part<NGUI::UIPanel>(unit, UIManager::kXpGroupName);
    VexraEngine::Transform* effect = UIManager::FindNamed(unit->hudPanel, UIManager::kLevelUpEffectName);
    auto* level = Part<NGUI::UILabel>(unit, UIManager::kLevelLabelName);
    auto* bar = Part<NGUI::UIProgressBar>(unit, UIManager::kXpBarName);
    auto* percent = bar->get_transform()->GetChild(2)->GetComponent<NGUI::UILabel>();

    Game::UserProfile::get_Instance()->SetStateCode(1, false);
    m_Ui->ShowXpGain(21, 2, 0, 0.25f, 0.5f);
    Step(3);
    EXPECT_FALSE(Active(xpGroup)) << "not in user state 3";
    EXPECT_EQ(m_Ui->xpGains->get_Count(), 1);

    Game::UserProfile::get_Instance()->SetStateCode(3, false);
    m_Ui->ShowXpGain(21, 2, 0, 0.25f, 0.5f);
    Step(1);
    EXPECT_FALSE(Active(xpGroup)) << "0.2 s for stagger index 1";
    std::vector<int> lapFrames;
    int frame = 0;
    for (; frame < 12 && bar->get_value() != 0.5f; ++frame)
    {
        Step(1);
        if (Active(effect))
        {
            lapFrames.push_back(frame);
            effect->get_gameObject()->SetActive(false);
            level->set_text(CV_LIT(u""));
        }
    }
    EXPECT_EQ(lapFrames.size(), 2u) << "one callback per level, during the fill";
    EXPECT_LT(frame, 8) << "the fill takes about 0.5 s";
    EXPECT_TRUE(Active(xpGroup));
    EXPECT_EQ(field->lastGuide, 4) << "guide step 4 shown on the panel at the first level";
    EXPECT_EQ(field->lastGuideAnchor, unit->hudPanel);
    Step(2);
    EXPECT_EQ(Utf8Of(percent->get_text()), "50");
    EXPECT_EQ(percent->get_transform()->get_localScale(), Vector3f(1, 1, 1));
    Step(20);
    EXPECT_FALSE(Active(xpGroup)) << "faded out 2 s after it showed";
    EXPECT_EQ(m_Ui->xpGains->get_Count(), 2);
}

// The fallen unit's countdown: 10 down to 0 a second apart with the fill 1 - 0.1 x the seconds,
// the 0 shown with a full fill, then the label emptied and the play controller's per-unit routine
// started for the unit.
TEST_F(UnitPanelTest, TheFallenUnitsCountdownReachesZeroWithAFullFillBeforeItClears)
{
    LogCapture capture;  // the bare controller's start reports the stage objects it lacks
    GameObject* controllerObject = MakeGameObject("PlayController");
    Tag(controllerObject, "PlayController");
    auto* controller = AddScript<Game::PlayController>(controllerObject);
    BattleUnit* unit = MakeUnit(31);
    unit->hasFullPanel = false;
    m_Ui->AttachUnitPanel(MakePanel(), unit, 31);
    VexraEngine::Transform* holder = UIManager::FindNamed(unit->hudPanel, UIManager::kCountdownName);
    auto* fill = holder->GetChild(0)->GetComponent<NGUI::UISprite>();
    auto* seconds = holder->GetChild(1)->GetComponent<NGUI::UILabel>();
    m_Ui->StartUnitCountdown(unit);
    EXPECT_TRUE(Active(holder));
    std::vector<std::string> shown;
    std::vector<float> fills;
    for (int frame = 0; frame < 130 && (controller->unitRoutineStarts == nullptr); ++frame)
    {
        const std::string text = Utf8Of(seconds->get_text());
        if (shown.empty() || shown.back() != text)
        {
            shown.push_back(text);
            fills.push_back(fill->get_fillAmount());
        }
        Step(1);
    }
    const std::vector<std::string> expected{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t i = 0; i < fills.size(); ++i)
        EXPECT_NEAR(fills[i], 0.1f * static_cast<float>(i), 1e-5f) << shown[i];
    EXPECT_EQ(Utf8Of(seconds->get_text()), "");
    ASSERT_NE(controller->unitRoutineStarts, nullptr);
    EXPECT_EQ(controller->unitRoutineStarts->get_Count(), 1);
    EXPECT_EQ((*controller->unitRoutineStarts)[0], unit);
}
}  // namespace UnitPanelTests
