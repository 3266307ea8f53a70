// Popup 81's track screen and the in-play menu on scene objects against the loopback game
// server: the switch's refusals and what closing sends, the kind a setup picks, the mode note and
// questions, and the heal that saves every unit.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Misc/GroupBPanel.h"
#include "Game/UI/Screens/Misc/PlayMenuPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace MiscScreenTests
{
using Game::GroupBPanel;
using Game::PlayMenuPanel;
using GameTests::LogText;

class MiscScreenTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 1, false);
    }
    void TearDown() override
    {
        // A question left waiting would keep the message boxes busy for the suites after this one.
        if (Game::MessageBoxManager::IsBusy())
            Game::MessageBoxManager::LastDialog()->open = false;
        PopupSessionTest::TearDown();
    }
    static VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->get_transform();
    }
    template <class T>
    static T* Part(VexraEngine::Transform* parent, const char* name)
    {
        return MakeSceneChild(parent, name)->AddComponent<T>();
    }
    size_t SeenOf(int32_t code) const
    {
        size_t n = 0;
        for (const GameTests::SeenFrame& seen : m_Server->Seen())
            n += seen.Int("code") == code ? 1 : 0;
        return n;
    }
    static void LoadTrack(int32_t kind, int32_t charge, int32_t switchFlag)
    {
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = kind;
        entry->level = 1;
        entry->charge = charge;
        entry->switchFlag = switchFlag;
        auto* list = cv::New<cv::List<Game::UserCollectionEntry*>>();
        list->Add(entry);
        Game::UserCollectionModel::get_Instance()->Load(list);
    }
    // Popup 81's tree, hidden, with the kind set before it wakes.
    GroupBPanel* MakeTrackPopup(int32_t type)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup81");
        root->SetActive(false);
        VexraEngine::Transform* r = root->get_transform();
        VexraEngine::Transform* level = Child(r, "LevelArea");
        Child(Part<NGUI::UISprite>(level, "Icon")->get_transform(), "Glow");
        Part<NGUI::UISprite>(Part<NGUI::UILabel>(level, "Material")->get_transform(), "MaterialIcon");
        VexraEngine::Transform* info = Child(level, "Info");
        Part<NGUI::UILabel>(info, "Level");
        Part<NGUI::UILabel>(info, "Description");
        Child(info, "Effect");
        VexraEngine::Transform* next = Child(level, "NextRow");
        Child(next, "A");
        Child(next, "B");
        auto* remaining = Part<NGUI::UILabel>(next, "Remaining");
        Part<NGUI::UISprite>(remaining->get_transform(), "Icon");
        Part<NGUI::UILabel>(remaining->get_transform(), "NextLevel");
        VexraEngine::Transform* gauge = Child(r, "GaugeArea");
        VexraEngine::Transform* bar = Part<NGUI::UIProgressBar>(Child(gauge, "Frame"), "Bar")->get_transform();
        Child(bar, "A");
        Child(bar, "B");
        Part<NGUI::UILabel>(bar, "Value");
        Child(gauge, "Spacer");
        for (const char* name : {"Small", "Large"})
        {
            VexraEngine::Transform* row = Child(gauge, name);
            Part<NGUI::UISprite>(row, "Icon");
            Part<NGUI::UILabel>(row, "Held");
            Part<NGUI::UILabel>(row, "Value");
        }
        Part<NGUI::UILabel>(r, "Title");
        VexraEngine::Transform* toggle = Child(r, "Switch");
        Child(Child(toggle, "Tap"), "Knob");
        Child(toggle, "A");
        Child(toggle, "B");
        m_SwitchText = Part<NGUI::UILabel>(toggle, "Text");
        Child(r, "Kind1");
        Child(r, "Kind2");
        auto* popup = root->AddComponent<GroupBPanel>();
        auto* args = cv::Array<System::Object*>::New(1);
        (*args)[0] = cv::BoxValue<int32_t>(type);
        popup->ReceiveCall(CV_LIT(u"GroupBPanel.Setup"), args);
        return popup;
    }
    NGUI::UILabel* m_SwitchText = nullptr;
};

// Setup with 2 shows kind 2; with 0 or any other type kind 1.
TEST_F(MiscScreenTest, TheSetupTypePicksTheSecondTrackOnlyForTwo)
{
    for (const auto& [type, kind] : {std::pair{2, 2}, {0, 1}, {1, 1}, {7, 1}})
    {
        GroupBPanel* popup = MakeTrackPopup(type);
        EXPECT_EQ(popup->kind, kind) << type;
        VexraEngine::Object::DestroyImmediate(popup->get_gameObject());
    }
}

// With an empty gauge the switch stays off and the empty-gauge message shows; closing without a
// change sends nothing; a charged track turned on sends its switch once, when the popup closes.
TEST_F(MiscScreenTest, TheSwitchNeedsAChargeAndClosingSendsItOnlyWhenItChanged)
{
    LoadTrack(1, 0, 0);
    GroupBPanel* popup = MakeTrackPopup(1);
    popup->get_gameObject()->SetActive(true);
    EXPECT_FALSE(popup->switchOn);
    popup->OnClickSwitch();
    EXPECT_FALSE(popup->switchOn);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastKey()), "track_empty_gauge");
    EXPECT_FLOAT_EQ(popup->switchKnob->get_localPosition().x, -14.0f);
    popup->get_gameObject()->SetActive(false);
    Step(3);
    EXPECT_EQ(SeenOf(1329), 0u) << "nothing changed";

    LoadTrack(1, 5, 0);
    popup->get_gameObject()->SetActive(true);
    popup->OnClickSwitch();
    EXPECT_TRUE(popup->switchOn);
    EXPECT_FLOAT_EQ(popup->switchKnob->get_localPosition().x, 14.0f);
    const size_t before = m_Server->SeenCount();
    popup->get_gameObject()->SetActive(false);
    ASSERT_TRUE(Answered(before)) << LogText();
    EXPECT_EQ(SeenOf(1329), 1u);
}

class PlayMenuTest : public MiscScreenTest
{
protected:
    PlayMenuPanel* MakeMenu()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "PlayMenu");
        root->SetActive(false);
        VexraEngine::Transform* note = Child(root->get_transform(), "Note");
        Child(note, "A");
        Child(note, "B");
        m_Note = Part<NGUI::UILabel>(note, "Text");
        return root->AddComponent<PlayMenuPanel>();
    }
    NGUI::UILabel* m_Note = nullptr;
};

// Mode 0: the note hidden and the end button asks nothing; mode 1: the note with its number.
TEST_F(PlayMenuTest, TheNoteAndTheEndQuestionFollowThePlayMode)
{
    Game::Localization::SetOverride(CV_LIT(PlayMenuPanel::kNoteKey), CV_LIT(u"continue {0}%"));
    Game::ModelTable::get_Instance()->Set(CV_LIT(PlayMenuPanel::kContinuePercentKey), CV_LIT(u"30"));
    Game::ModelTable::get_Instance()->Set(CV_LIT(Game::UserProfile::kContinueCutKey), CV_LIT(u"20"));
    ASSERT_TRUE(Game::UserProfile::get_Instance()->SetModeCode(0));
    PlayMenuPanel* menu = MakeMenu();
    menu->get_gameObject()->SetActive(true);
    EXPECT_FALSE(m_Note->get_gameObject()->get_activeSelf());
    const int32_t shown = Game::MessageBoxManager::ShownCount();
    menu->OnClickEndPlay();
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown) << "no question in mode 0";

    ASSERT_TRUE(Game::UserProfile::get_Instance()->SetModeCode(1));
    menu->get_gameObject()->SetActive(false);
    menu->get_gameObject()->SetActive(true);
    EXPECT_TRUE(m_Note->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(m_Note->get_text()), "continue 80%") << "the profile's continue value, not the heal percentage";
    menu->OnClickEndPlay();
    ASSERT_NE(Game::MessageBoxManager::LastDialog(), nullptr);
    EXPECT_EQ(Game::MessageBoxManager::LastDialog()->type, 2);
    EXPECT_NE(Game::MessageBoxManager::LastDialog()->onConfirm, nullptr);
}

// The system integer parameters carry the continue percentage under the menu's key: a continue
// heals the whole party.
TEST_F(PlayMenuTest, TheParametersCarryTheContinuePercentage)
{
    const cv::Str key = CV_LIT(PlayMenuPanel::kContinuePercentKey);
    Game::SystemIntParameterRecord* row = Game::MasterDataRegistry::get_Instance()->get_SystemIntParameterTable()->Find(
        [&](Game::SystemIntParameterRecord* r) { return r->nameKey == key; });
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 100);
}

// A continue percentage of 0 heals nothing but still saves every unit (popup 32 then opens: this
// scene has no interface root, so the opener logs that it has nowhere to put it); a unit at no stat
// A in state 0 goes to state -1.
TEST_F(PlayMenuTest, AContinuePercentOfZeroStillSavesEveryUnit)
{
    Game::ModelTable::get_Instance()->Set(CV_LIT(PlayMenuPanel::kContinuePercentKey), CV_LIT(u"0"));
    // A profile past its first steps: the roster sends its units' requests.
    Game::UserProfile::get_Instance()->set_ReadyFlag(true);
    Game::UserProfile::get_Instance()->SetProgressStep(1);
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    Game::CharacterUnitModel* down = Game::CharacterUnitModel::Create(7001, 100002, 0, 0, 1, 0);
    Game::CharacterUnitModel* up = Game::CharacterUnitModel::Create(7002, 100003, 0, 0, 1, 0);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(roster->AddUnit(down, false));
    ASSERT_TRUE(roster->AddUnit(up, false));
    down->SetCurrentStatA(0);
    up->SetCurrentStatA(3);
    PlayMenuPanel* menu = MakeMenu();
    menu->get_gameObject()->SetActive(true);
    const size_t before = m_Server->SeenCount();
    const size_t units = static_cast<size_t>(roster->mainUnits->get_Count());  // the profile's own unit too
    ASSERT_GE(units, 2u);
    menu->ContinuePlay();
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() >= before + units && m_Client->PendingCount() == 0; }))
        << LogText();
    EXPECT_EQ(SeenOf(1304), units) << "every unit saved";
    EXPECT_EQ(up->GetCurrentStatA(), 3) << "nothing healed";
    EXPECT_EQ(down->get_Data()->state, -1);
}

// The end questions' answers: mode 6 (and popup 32's close after a continue) send the end-of-play
// report of kind 3; mode 3 the ranked play's status change of kind 6; the leave sends nothing,
// clears the play mode and goes home.
TEST_F(PlayMenuTest, TheEndAnswersSendTheirReportsAndTheLeaveGoesHomeWithoutOne)
{
    PlayMenuPanel* menu = MakeMenu();
    menu->get_gameObject()->SetActive(true);
    const struct
    {
        int32_t mode;
        bool viaContinuePopup;
        const char* kind;
    } cases[] = {{6, false, "3"}, {3, false, "6"}, {1, true, "3"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Game::UserProfile::get_Instance()->SetModeCode(c.mode));
        const size_t before = SeenOf(1309);
        if (c.viaContinuePopup)
            menu->AfterContinuePopup();
        else
        {
            menu->OnClickEndPlay();
            ASSERT_NE(Game::MessageBoxManager::LastDialog(), nullptr);
            Game::MessageBoxManager::LastDialog()->Confirm();
        }
        ASSERT_TRUE(PumpUntil([&] { return SeenOf(1309) == before + 1 && m_Client->PendingCount() == 0; })) << LogText();
        const GameTests::SeenFrame sent = m_Server->Seen().back();  // Seen gives a copy
        EXPECT_EQ(sent.Int("leadNumber"), 3);
        EXPECT_EQ(sent.fields.at("firstText"), c.kind);
    }

    Game::GameSceneManager* scenes = Game::GameSceneManager::GetInstance();
    scenes->currentSceneName = CV_LIT(u"Field");
    ASSERT_TRUE(Game::UserProfile::get_Instance()->SetModeCode(6));
    const size_t sent = m_Server->SeenCount();
    menu->OnClickLeave();
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), sent) << "leaving reports nothing";
    EXPECT_EQ(Game::UserProfile::get_Instance()->GetModeCode(), 0);
    EXPECT_EQ(Utf8Of(scenes->currentSceneName), "Home");
}

// Without a held play item the button asks whether to open the shop; with one its use is
// confirmed on the first stack.
TEST_F(PlayMenuTest, TheItemButtonUsesTheFirstHeldItemOrOffersTheShop)
{
    Game::Localization::SetOverride(CV_LIT(PlayMenuPanel::kNoItemQuestionKey), CV_LIT(u"no item; shop?"));
    PlayMenuPanel* menu = MakeMenu();
    const int32_t shown = Game::MessageBoxManager::ShownCount();
    const int32_t used = Game::ServerApiCall::entryMessagesShown;
    menu->OnClickUseItem();
    ASSERT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1);
    EXPECT_EQ(Utf8Of(Game::MessageBoxManager::LastDialog()->text), "no item; shop?");
    EXPECT_NE(Game::MessageBoxManager::LastDialog()->onConfirm, nullptr);
    Game::MessageBoxManager::LastDialog()->open = false;
    EXPECT_EQ(Game::ServerApiCall::entryMessagesShown, used);

    Game::ItemRecord* row = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->Get(203001);
    ASSERT_NE(row, nullptr);
    const cv::Str category = row->categoryKey;
    row->categoryKey = CV_LIT(PlayMenuPanel::kItemCategory);
    ASSERT_TRUE(Game::ItemInventory::get_Instance()->AddItem(PlayMenuPanel::kItemSlot, 91, 203001, 1, false));
    menu->OnClickUseItem();
    row->categoryKey = category;
    EXPECT_EQ(Game::ServerApiCall::entryMessagesShown, used + 1);
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), shown + 1) << "no question with an item";
}

// Closed during a play: track 2 turned on tells the play controller and the heads-up gauges are
// redrawn (also when nothing changed); a refill moves the bar to the new charge over 0.25 s.
TEST_F(MiscScreenTest, DuringAPlayTheSwitchIsPassedOnAndARefillAnimatesTheBar)
{
    Game::UIManager* ui = Game::UIManager::GetInstance();
    const int32_t notices = ui->CountOf(Game::UIManager::kPlayControllerNotice);
    const int32_t gauges = ui->CountOf(Game::UIManager::kCollectionGauges);
    ASSERT_TRUE(Game::UserProfile::get_Instance()->SetStateCode(3, false));
    LoadTrack(2, 5, 0);
    GroupBPanel* popup = MakeTrackPopup(2);
    popup->get_gameObject()->SetActive(true);
    popup->OnClickSwitch();
    ASSERT_TRUE(popup->switchOn);
    popup->get_gameObject()->SetActive(false);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kPlayControllerNotice), notices + 1);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kCollectionGauges), gauges + 1);
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; })) << LogText();

    // The stored switch now matches: closing again tells the gauges only.
    LoadTrack(2, 5, 1);
    popup->get_gameObject()->SetActive(true);
    popup->get_gameObject()->SetActive(false);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kPlayControllerNotice), notices + 1);
    EXPECT_EQ(ui->CountOf(Game::UIManager::kCollectionGauges), gauges + 2);

    popup->get_gameObject()->SetActive(true);
    popup->gaugeBar->set_value(0.0f);
    const float target = Game::UserCollectionModel::get_Instance()->GetChargeRatio(2);
    ASSERT_GT(target, 0.0f);
    popup->AfterUseItems();
    Step(2);
    EXPECT_GT(popup->gaugeBar->get_value(), 0.0f);
    EXPECT_LT(popup->gaugeBar->get_value(), target) << "moving, not set at once";
    Step(40);
    EXPECT_FLOAT_EQ(popup->gaugeBar->get_value(), target);
}
}  // namespace MiscScreenTests
