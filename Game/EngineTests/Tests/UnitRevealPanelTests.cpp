// Popup 34 on the engine's clock: the intro's leader progress and back-key hold, the slot row's
// places and flags, an unknown key skipped, a second set-up replacing the first, an empty list,
// the model clip's two events, the roster's message per updated unit, the close to the unit list, and a huge list of unknown keys bounded and logged once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/ResultPopupFixture.h"
#include "Game/EngineTests/Tests/RecordingScreen.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/ModelEventRelay.h"
#include "Game/UI/Popups/UnitRevealPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/UiHooks.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace UnitRevealPanelTests
{
// Hears the roster's unit updates: the keys of the units it was sent, in order.
class UnitUpdateLog final : public VexraEngine::MonoBehaviour
{
public:
    static std::vector<int64_t>& Keys()
    {
        static std::vector<int64_t> keys;
        return keys;
    }
    void OnUnitUpdated(Game::CharacterUnitModel* unit) { Keys().push_back(unit != nullptr ? unit->GetUnitKey() : -1); }
    CV_CLASS(UnitUpdateLog, VexraEngine::MonoBehaviour, CV_METHODS(OnUnitUpdated));
};

using Game::UnitRevealPanel;
using VexraEngine::GameObject;
using VexraEngine::Transform;

class UnitRevealPanelTest : public ResultPopupClockTest
{
protected:
    void SetUp() override
    {
        ResultPopupClockTest::SetUp();
        roster = Game::UnitRosterManager::get_Instance();
        ClearRoster();
    }
    void TearDown() override
    {
        Game::PopupManager::GetInstance()->SetBackConfirmTarget(nullptr);
        Game::PopupManager::GetInstance()->ForgetAll();
        ClearRoster();
        ResultPopupClockTest::TearDown();
    }
    void ClearRoster()
    {
        roster->mainUnits->Clear();
        roster->unitsByKey->Clear();
        roster->leaderCache = nullptr;
    }
    Game::CharacterUnitModel* Unit(int64_t key, int32_t level, int32_t state = 0)
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = key;
        unit->data->band = 3;
        unit->data->level = level;
        unit->data->characterId = 100002;
        unit->data->state = state;
        roster->unitsByKey->set_Item(key, unit);
        roster->mainUnits->Add(unit);
        return unit;
    }
    // The popup's root: the slot row, the close group, the level group (its gauge and label); the
    // slot prefab off the scene (portrait, card with name, rank, level and tween, glow).
    UnitRevealPanel* MakePanel()
    {
        GameObject* root = MakeSceneChild(nullptr, "Popup34");
        root->SetActive(false);
        Transform* at = root->get_transform();
        row = MakeSceneChild(at, "SlotRow")->get_transform();
        close = MakeSceneChild(at, "CloseGroup")->get_transform();
        GameObject* level = MakeSceneChild(at, "LevelGroup");
        MakeSceneChild(level->get_transform(), "Gauge");
        levelLabel = MakeSceneChild(level->get_transform(), "Level")->AddComponent<NGUI::UILabel>();
        GameObject* slot = MakeSceneChild(nullptr, "SlotPrefab");
        slot->SetActive(false);
        MakeSceneChild(slot->get_transform(), "Portrait");
        GameObject* card = MakeSceneChild(slot->get_transform(), "Card");
        card->AddComponent<NGUI::UIPanel>();
        MakeSceneChild(card->get_transform(), "Name")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(card->get_transform(), "Rank")->AddComponent<NGUI::UISprite>();
        GameObject* levelGroup = MakeSceneChild(card->get_transform(), "Level");
        levelGroup->AddComponent<NGUI::UILabel>();
        MakeSceneChild(levelGroup->get_transform(), "Burst");
        MakeSceneChild(card->get_transform(), "Tween");
        MakeSceneChild(slot->get_transform(), "Glow");
        auto* panel = root->AddComponent<UnitRevealPanel>();
        panel->slotPrefab = slot;
        root->SetActive(true);
        return panel;
    }
    static cv::List<int64_t>* Keys(std::initializer_list<int64_t> keys)
    {
        auto* list = cv::New<cv::List<int64_t>>();
        for (int64_t key : keys)
            list->Add(key);
        return list;
    }
    static cv::List<int32_t>* Ints(std::initializer_list<int32_t> values)
    {
        auto* list = cv::New<cv::List<int32_t>>();
        for (int32_t value : values)
            list->Add(value);
        return list;
    }
    static bool Shown(Transform* at) { return at->get_gameObject()->get_activeSelf(); }
    // Frames until the test holds (at most `limit`).
    template <class Test>
    int StepUntil(Test test, int limit)
    {
        int frames = 0;
        while (!test() && frames < limit)
        {
            Step();
            ++frames;
        }
        return frames;
    }
    int ActiveSlots()
    {
        int count = 0;
        for (int32_t i = 0; i < row->get_childCount(); ++i)
            count += Shown(row->GetChild(i));
        return count;
    }
    static std::string LevelText(Transform* slot)
    {
        return Utf8Of(slot->GetChild(1)->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text());
    }

    Game::UnitRosterManager* roster = nullptr;
    Transform* row = nullptr;
    Transform* close = nullptr;
    NGUI::UILabel* levelLabel = nullptr;
};

// The intro applies the result to the leader (level, XP, skill and growth points as the record
// orders them), holds the back key until it ends, then the units come one slot every 0.2 s at
// CenteredRowOffset(3, i, 290), the units beyond the flags with flag 1, an unknown key skipped
// with its place kept, and the close group last.
TEST_F(UnitRevealPanelTest, TheIntroRaisesTheLeaderThenTheSlotsComeInOrderAtTheirPlaces)
{
    Game::CharacterUnitModel* leader = Unit(1, 4, Game::UnitRosterManager::kLeaderState);
    Unit(11, 20);
    Unit(13, 30);
    UnitRevealPanel* panel = MakePanel();
    panel->Setup(Ints({5, 7}), Keys({11, 99, 13}), Ints({500, 6, 8, 9}));
    EXPECT_EQ(panel->oldLevel, 4);
    EXPECT_EQ(panel->newLevel, 6);
    EXPECT_EQ(panel->levelUps, 2);
    EXPECT_EQ(leader->data->xp, 500);
    EXPECT_EQ(leader->data->skillPoints, 9);
    EXPECT_EQ(leader->data->growthPoints, 8);
    EXPECT_EQ(Utf8Of(levelLabel->get_text()), "4") << "the level label starts at the old level";
    EXPECT_TRUE(Game::PopupManager::GetInstance()->HasBackConfirmTarget()) << "the intro asks before the back key";
    EXPECT_FALSE(Shown(close));
    Step(10);
    panel->OnModelHit();  // the leader model's animation event (the test has no model)
    // 0.5 + 0.3 + 2.5 + 2 + 0.5 s of intro, each wait ending on the frame after its time.
    const int intro = 10 + StepUntil([] { return !Game::PopupManager::GetInstance()->HasBackConfirmTarget(); }, 100);
    EXPECT_GE(intro, 58);
    EXPECT_LE(intro, 64);
    EXPECT_EQ(Utf8Of(levelLabel->get_text()), "6") << "the gauge's laps count the level up";
    EXPECT_TRUE(Shown(row));
    EXPECT_EQ(ActiveSlots(), 0);
    const int first = StepUntil([&] { return ActiveSlots() == 1; }, 10);
    EXPECT_LE(first, 3);
    ASSERT_EQ(ActiveSlots(), 1);
    EXPECT_EQ(row->GetChild(0)->get_localPosition().x, Game::GameSceneManager::CenteredRowOffset(3, 0, 290).x);
    EXPECT_EQ(LevelText(row->GetChild(0)), "5") << "the level counts up from the unit's flag";
    const int second = StepUntil([&] { return ActiveSlots() == 2; }, 10);
    EXPECT_GE(second, 3) << "two steps of 0.2 s: the unknown key's place is kept";
    ASSERT_EQ(ActiveSlots(), 2) << "the unknown key makes no slot, the index moves on";
    EXPECT_EQ(row->GetChild(1)->get_localPosition().x, Game::GameSceneManager::CenteredRowOffset(3, 2, 290).x);
    EXPECT_EQ(LevelText(row->GetChild(1)), "1") << "a unit past the flags has flag 1";
    EXPECT_EQ(CapturedLog::Count("UnitRevealPanel: 1 unit entries"), 1u);
    EXPECT_FALSE(Shown(close));
    Step(12);
    EXPECT_TRUE(Shown(close));
    EXPECT_EQ(LevelText(row->GetChild(0)), "20") << "the count-up ends at the unit's level";
}

// A second set-up while the intro runs stops it: one reveal of the second list, one slot at the
// middle (CenteredRowOffset(1, 0, 350)).
TEST_F(UnitRevealPanelTest, ASecondSetupStopsTheRunningIntroFirst)
{
    Unit(1, 4, Game::UnitRosterManager::kLeaderState);
    Unit(11, 20);
    Unit(12, 21);
    Unit(13, 22);
    UnitRevealPanel* panel = MakePanel();
    panel->Setup(nullptr, Keys({11, 12, 13}), nullptr);
    Step(20);
    panel->Setup(nullptr, Keys({12}), nullptr);
    Step(80);
    EXPECT_EQ(ActiveSlots(), 1);
    EXPECT_EQ(row->get_childCount(), 1) << "the first intro never revealed its three units";
    EXPECT_TRUE(Shown(close));
    EXPECT_FALSE(Game::PopupManager::GetInstance()->HasBackConfirmTarget());
}

// An empty list shows the close group after a second without slots; its close opens the unit
// list on page 2 (its missing prefab logged).
TEST_F(UnitRevealPanelTest, AnEmptyListClosesAfterASecondAndTheCloseOpensTheUnitList)
{
    Unit(1, 4, Game::UnitRosterManager::kLeaderState);
    UnitRevealPanel* panel = MakePanel();
    panel->Setup(nullptr, Keys({}), nullptr);
    const int frames = StepUntil([&] { return Shown(close); }, 20);
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(ActiveSlots(), 0);
    // The unit list's popup, registered with a screen that records its calls.
    GameObject* list = MakeSceneChild(nullptr, "Popup23");
    list->SetActive(false);
    auto* screen = list->AddComponent<PopupTests::RecordingScreen>();
    ASSERT_TRUE(Game::PopupManager::GetInstance()->OpenPopup(
        23, 0, 11, list->get_transform(), screen, Game::PopupManager::MessageText(Game::PopupManager::kOpenMessage),
        Game::PopupManager::MessageText(Game::PopupManager::kCloseMessage), false, 3));
    PopupTests::RecordingScreen::Log().clear();
    panel->OnCloseClick();
    ASSERT_FALSE(PopupTests::RecordingScreen::Log().empty());
    EXPECT_EQ(PopupTests::RecordingScreen::Log()[0].rfind("UnitListScreen.SetMode(2)", 0), 0u)
        << PopupTests::RecordingScreen::Log()[0];
}

// Ten thousand unknown keys: at most kMaxSlots are looked at, no slot is made, two log lines.
TEST_F(UnitRevealPanelTest, AHugeListOfUnknownKeysIsBoundedAndLoggedOnce)
{
    Unit(1, 4, Game::UnitRosterManager::kLeaderState);
    auto* keys = cv::New<cv::List<int64_t>>();
    for (int64_t i = 0; i < 10000; ++i)
        keys->Add(50000 + i);
    UnitRevealPanel* panel = MakePanel();
    panel->Setup(nullptr, keys, nullptr);
    Step(90);
    EXPECT_TRUE(Shown(close));
    EXPECT_EQ(row->get_childCount(), 0);
    EXPECT_EQ(CapturedLog::Count("UnitRevealPanel: 9980 units of 10000 are not shown"), 1u);
    EXPECT_EQ(CapturedLog::Count("UnitRevealPanel: 20 unit entries"), 1u);
}

// The leader model's clip has two events (the hit, 0, and the landing, 1) on its body's relay:
// only the hit starts the hit moment (the level group and its gauge), so the gauge fills once a
// clip; the relay is reused when the model is set up again.
TEST_F(UnitRevealPanelTest, OnlyTheClipsHitEventStartsTheHitMoment)
{
    Unit(1, 4, Game::UnitRosterManager::kLeaderState);
    Unit(11, 20);
    UnitRevealPanel* panel = MakePanel();
    panel->Setup(nullptr, Keys({11}), Ints({500, 6, 8, 9}));
    Transform* levelGroup = levelLabel->get_transform()->get_parent();
    ASSERT_FALSE(Shown(levelGroup));
    Transform* body = MakeSceneChild(nullptr, "Body")->get_transform();
    panel->RelayModelEvents(body);
    panel->RelayModelEvents(body);
    ASSERT_EQ(body->get_gameObject()->GetComponents(GameObject::TypeObjectOf<Game::ModelEventRelay>())->Length(), 1);
    auto* relay = body->GetComponent<Game::ModelEventRelay>();
    relay->OnModelEvent(1);
    EXPECT_FALSE(Shown(levelGroup)) << "the landing event is not the hit";
    relay->OnModelEvent(UnitRevealPanel::kHitEvent);
    EXPECT_TRUE(Shown(levelGroup)) << "the hit event starts the hit moment";
}

// The roster's units update tells the object of the roster's tag of each unit it updated, after
// the unit took its new values (a record of a unit the roster does not hold is passed over);
// without that object, or with no object of the tag at all, the update goes on as before.
TEST_F(UnitRevealPanelTest, TheUnitsUpdateTellsTheRostersTaggedObjectOfEachUpdatedUnit)
{
    // Only the reveal is answered: every other entry stays null (the update calls no other).
    static const Game::GameUi::Hooks hooks = [] {
        Game::GameUi::Hooks table{};
        table.showPopup34 = [](System::Object*, System::Object*, System::Object*) {};
        return table;
    }();
    Game::GameUi::Install(&hooks);
    struct Restore
    {
        ~Restore() { Game::InstallUiHooks(); }
    } restore;
    Unit(11, 20);
    Unit(13, 30);
    auto* answer = cv::New<Game::ParamBag>();
    cv::NewStrongHandle(answer);
    answer->Set(cv::Str("secondText"),
                cv::Str(R"([{"unitKey":13,"state":0,"level":31,"xp":0,"growthPoints":0,"skillPoints":0},)"
                        R"({"unitKey":77,"state":0,"level":9,"xp":0,"growthPoints":0,"skillPoints":0},)"
                        R"({"unitKey":11,"state":0,"level":25,"xp":0,"growthPoints":0,"skillPoints":0}])")
                    .Get());
    UnitUpdateLog::Keys().clear();
    roster->OnUnitsUpdated(answer);  // the tag is not defined yet
    EXPECT_EQ(roster->TryGet(13)->get_UnitData()->get_Level(), 31);
    m_Tags->RegisterTag(TagManager::kFirstUserTag + std::size(kTags), Utf8Of(Game::UnitRosterManager::SceneTag()).c_str());
    roster->OnUnitsUpdated(answer);  // no object of the tag
    GameObject* listener = MakeSceneChild(nullptr, "RosterListener");
    listener->set_tag(Game::UnitRosterManager::SceneTag());
    listener->AddComponent<UnitUpdateLog>();
    EXPECT_TRUE(UnitUpdateLog::Keys().empty());
    roster->OnUnitsUpdated(answer);
    EXPECT_EQ(UnitUpdateLog::Keys(), (std::vector<int64_t>{13, 11}));
}
}  // namespace UnitRevealPanelTests

void RegisterUnitRevealTestScripts(cv::Image* image)
{
    cv::RegisterClass<UnitRevealPanelTests::UnitUpdateLog>(image);
}
