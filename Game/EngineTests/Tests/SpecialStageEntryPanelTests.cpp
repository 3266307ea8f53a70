// The special stage's entry panel over the compiled-in stage and box rows: the held count or the
// placeholder, the confirmation or the shop, the box condition's refusal, request 1309, and the
// answer's preparation that checks every party unit before the mode or the party changes; the
// held count and the confirmation over real tickets (the item the server's master-data patch adds).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Data/Items/UserItemData.h"
#include "Game/Data/Master/MasterTablePatch.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/SpecialStage/SpecialStageEntryPanel.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/Corvic/Scanned.h"

namespace SpecialStageEntryPanelTests
{
using namespace Game;

// The tests share process-wide state (the area and item tables, the inventory, the box tickets,
// the session, the open message box), so a test that changes more of it also needs a matching
// restore in TearDown.
class SpecialStageEntryPanelTest : public FieldSceneTest
{
protected:
    SpecialStageEntryPanel* panel = nullptr;
    // Strong handle held from SetUp until TearDown frees it, so it spans the whole test body.
    uint32_t panelHandle = 0;
    UnitRosterManager* roster = nullptr;
    // Box rows turned into special-stage boxes for a test, with their kinds to restore.
    cv::ScannedVector<std::pair<AreaRecord*, int32_t>> changedBoxes;
    GamePrefsFolder m_Prefs;

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("special-stage");
        m_Prefs.NewStart();
        StartReadyProfile();
        ServerSession::get_Instance()->SetPlayerId(77);
        // The box condition is judged over the stored tickets, so each test starts from none and
        // sets just the ones it means to have.
        PrizeBoxData::get_Instance()->Clear();
        roster = UnitRosterManager::get_Instance();
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "SpecialStage");
        // The tree is root, then Entry, then Icon and Count. Entry is the root's first child,
        // which is why GetChild(0) finds it for the label. Build the tree before the panel: the
        // tests read countLabel, which the fixture does not assign itself.
        MakeSceneChild(MakeSceneChild(root->get_transform(), "Entry")->get_transform(), "Icon");
        MakeSceneChild(root->get_transform()->GetChild(0), "Count")->AddComponent<NGUI::UILabel>();
        panel = root->AddComponent<SpecialStageEntryPanel>();
        panelHandle = cv::NewStrongHandle(panel);
        panel->Initialise();
    }
    void TearDown() override
    {
        // The flag, not the table's content, decides the restore, so tests that never patched skip
        // rebuilding the item table.
        if (patchedItems)
        {
            // The patch's item leaves with the table's compiled-in rows put back.
            MasterDataRegistry::get_Instance()->get_ItemTable()->Clear();
            MasterDataRegistry::get_Instance()->get_ItemTable()->Init();
        }
        ItemInventory::get_Instance()->Clear();
        // The saved pointers are the master table's own records, so a kind left changed would
        // reach the tests that run afterwards.
        for (auto& [box, kind] : changedBoxes)
            box->areaKind = kind;
        // Some tests end with their dialog still unanswered. It is closed here because the box
        // manager is shared and the next test asks IsBusy.
        if (MessageBoxManager::IsBusy())
            MessageBoxManager::LastDialog()->open = false;
        // Pending requests are cleared through the client while it is still the current instance,
        // so this has to stay before SetInstance(nullptr).
        ServerClient::Instance()->ClearPending();
        ServerClient::SetInstance(nullptr);
        ServerSession::get_Instance()->SetPlayerId(0);
        PrizeBoxData::get_Instance()->Clear();
        GameSceneManager::SetInstance(nullptr);
        cv::FreeHandle(panelHandle);
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }
    // Changes the compiled-in row in place and remembers its old kind. Call it once per id in a
    // test: the kinds go back in recording order, so a second call would save kBoxKind as the kind
    // to restore. A failed ASSERT leaves only this helper, not the calling test.
    void MakeSpecialBox(int32_t id)
    {
        AreaRecord* box = MasterDataRegistry::get_Instance()->get_AreaTable()->Get(id);
        ASSERT_NE(box, nullptr) << id;
        changedBoxes.emplace_back(box, box->areaKind);
        box->areaKind = SpecialStageEntryPanel::kBoxKind;
    }
    // Enters the unit in the roster's key map, its main units and its party list, so that the
    // roster's views agree. A statA of 0 makes the unit count as unready; the tests use 30 for a
    // ready one.
    CharacterUnitModel* PartyUnit(int64_t key, int32_t statA)
    {
        auto* unit = cv::New<CharacterUnitModel>();
        unit->data->unitKey = key;
        unit->data->level = 10;
        unit->data->characterId = 100003;
        roster->unitsByKey->set_Item(key, unit);
        roster->mainUnits->Add(unit);
        roster->GetPartyUnitList()->Add(unit);
        unit->SetCurrentStatA(statA);
        return unit;
    }
    bool patchedItems = false;
    // The ticket item as the loopback server's master-data answer brings it
    // (special-stage-1402.txt: its one ItemRecord patch), applied as the answer's handler does.
    void PatchTicketItem()
    {
        const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/special-stage-1402.txt";
        const GameTests::FixtureResult answer = GameTests::LoadAnswerFixture(path);
        ASSERT_TRUE(answer.ok) << answer.error << " (the loopback server serves the file as it is)";
        std::ifstream file(path);
        std::string line, json;
        // Keeps the payload of the last line holding "text {". The marker is six characters long
        // and the cut is at +5, so the brace stays: found at 4, the JSON starts at 9 with "{".
        while (std::getline(file, line))
            if (const size_t at = line.find("text {"); at != std::string::npos)
                json = line.substr(at + 5);
        ASSERT_FALSE(json.empty());
        auto* patch = cv::New<MasterTablePatch>();
        patch->tableName = cv::Str("ItemRecord");
        patch->mode = MasterTablePatch::kOneRecord;
        patch->json = cv::Str(json.c_str());
        auto* patches = cv::New<cv::List<MasterTablePatch*>>();
        patches->Add(patch);
        // Set before the patch is applied, so that TearDown restores the table even when the
        // ASSERT below fails halfway.
        patchedItems = true;
        ASSERT_EQ(ServerResultHandlers::ApplyMasterPatches(patches), 0) << json;
    }
    // Looks the requests up afresh on each call. Tests keep the count as a number and call again
    // after the action, so the comparison does not depend on the returned list being live.
    static cv::List<ServerRequest*>* Pending(int32_t code) { return ServerClient::Instance()->FindPendingByCode(code); }
    static std::string LastKey() { return Utf8Of(MessageBoxManager::LastKey()); }
    // Installs a scene manager for tests that compare sceneMode. Call it before reading the mode;
    // TearDown removes the instance.
    GameSceneManager* Scenes()
    {
        auto* scenes = AddScript<GameSceneManager>(MakeGameObject("SceneFlow"));
        GameSceneManager::SetInstance(scenes);
        return scenes;
    }
};

TEST_F(SpecialStageEntryPanelTest, NoEntryItemShowsThePlaceholderAndTheConfirmationOffersTheShop)
{
    panel->Refresh();
    EXPECT_EQ(Utf8Of(panel->countLabel->get_text()), "-");
    EXPECT_EQ(SpecialStageEntryPanel::HeldEntryItems(), 0);
    panel->ConfirmStart();
    ASSERT_TRUE(MessageBoxManager::IsBusy());
    // Type 2 is also the type of the start confirmation in the next test, so the type alone does
    // not tell the two dialogs apart; there the text does.
    EXPECT_EQ(MessageBoxManager::LastDialog()->type, 2);
}

TEST_F(SpecialStageEntryPanelTest, HeldTicketsAreCountedOverTheirStacksAndTheConfirmationOffersTheStart)
{
    PatchTicketItem();
    ItemRecord* ticket = MasterDataRegistry::get_Instance()->get_ItemTable()->Get(203088);
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(Utf8Of(ticket->categoryKey), "special_stage_ticket");
    // The server's possessions: three tickets (one to a stack) in the item storage, one in slot 2
    // and a potion; only the storage's tickets count.
    auto* records = cv::New<cv::List<UserItemData*>>();
    for (int64_t uid : {501, 502, 503})
        records->Add(cv::New<UserItemData>(1, uid, 203088, 1));
    records->Add(cv::New<UserItemData>(2, 504, 203088, 1));
    records->Add(cv::New<UserItemData>(1, 505, 203001, 1));
    ASSERT_TRUE(ItemInventory::get_Instance()->LoadFromRecords(records));
    panel->Refresh();
    EXPECT_EQ(Utf8Of(panel->countLabel->get_text()), "3");
    // Five records were loaded. Counting tickets in every storage would give 4, and counting the
    // first storage without looking at the item would also give 4, so 3 needs both filters.
    EXPECT_EQ(SpecialStageEntryPanel::HeldEntryItems(), 3);

    // Yes starts the stage (request 1309), not the shop.
    PrizeBoxData::get_Instance()->SetTicket(490100, 1, 1);
    const int32_t before = Pending(1309)->get_Count();
    panel->ConfirmStart();
    ASSERT_TRUE(MessageBoxManager::IsBusy());
    MessageDialog* box = MessageBoxManager::LastDialog();
    EXPECT_EQ(box->type, 2);
    // The text carries the number of tickets to be used, 1, and not the 3 held.
    EXPECT_EQ(Utf8Of(box->text), Utf8Of(Localization::Format(CV_LIT(SpecialStageEntryPanel::kUseOneKey), 1)));
    box->Confirm();
    EXPECT_EQ(Pending(1309)->get_Count(), before + 1);
}

TEST_F(SpecialStageEntryPanelTest, ThreeSpecialBoxesAndTwoTicketsAreRefusedWithTheModeUnchanged)
{
    // Box 490100 is already special in the compiled-in rows, so these two bring the number to
    // three.
    MakeSpecialBox(490101);
    MakeSpecialBox(491016);
    PrizeBoxData* data = PrizeBoxData::get_Instance();
    data->SetTicket(490100, 1, 1);
    data->SetTicket(490101, 1, 1);
    GameSceneManager* scenes = Scenes();
    // Mode, request count and state code are taken before the attempt, because a refusal has to
    // leave all three as they were.
    const int32_t mode = scenes->sceneMode;
    const int32_t before = Pending(1309)->get_Count();
    const int32_t state = UserProfile::get_Instance()->GetStateCode();
    EXPECT_FALSE(panel->StartSpecialStage());
    EXPECT_EQ(LastKey(), "special_stage_requirement_not_met");
    EXPECT_EQ(Pending(1309)->get_Count(), before);
    EXPECT_EQ(scenes->sceneMode, mode);
    EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), state);

    // A third positive ticket meets the condition: request 1309 for stage 100 goes out.
    data->SetTicket(491016, 1, 1);
    EXPECT_TRUE(panel->StartSpecialStage());
    ASSERT_EQ(Pending(1309)->get_Count(), before + 1);
    // The count before the start is also the index of the request just added: with none before, it
    // is element 0.
    ServerRequest* request = (*Pending(1309))[before];
    EXPECT_EQ(Utf8Of(CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"secondText")))), "100");
    // The state code changes as soon as the request is out, while the stage mode waits for the
    // answer.
    EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), 1);
}

TEST_F(SpecialStageEntryPanelTest, AnUnreadyUnitStopsTheStartBeforeTheModeOrThePartyChanges)
{
    // The unready unit stands between two ready ones. A preparation that checked and changed unit
    // by unit would already have touched the first before it met the second.
    CharacterUnitModel* first = PartyUnit(11, 30);
    PartyUnit(12, 0);
    PartyUnit(13, 30);
    const int32_t members = roster->GetPartyUnitList()->get_Count();
    PrizeBoxData::get_Instance()->SetTicket(490100, 1, 1);
    GameSceneManager* scenes = Scenes();
    const int32_t mode = scenes->sceneMode;
    ASSERT_TRUE(panel->StartSpecialStage());
    // The count is checked before indexing, so a missing request fails the assertion below and not
    // the list access.
    ServerRequest* request = Pending(1309)->get_Count() > 0 ? (*Pending(1309))[0] : nullptr;
    ASSERT_NE(request, nullptr);
    // Invoking the callback by hand plays the arrival of the answer; the test needs no transport
    // for it.
    request->message->Completed->Invoke(request);
    EXPECT_EQ(LastKey(), "special_stage_unit_not_ready");
    EXPECT_EQ(scenes->sceneMode, mode) << "the mode stays";
    EXPECT_EQ(roster->GetPartyUnitList()->get_Count(), members) << "the party is not activated";
    EXPECT_EQ(first->GetCurrentStatA(), 30) << "no unit is prepared";
}

TEST_F(SpecialStageEntryPanelTest, AReadyPartyEntersTheStageMode)
{
    PartyUnit(11, 30);
    PrizeBoxData::get_Instance()->SetTicket(490100, 1, 1);
    GameSceneManager* scenes = Scenes();
    // Leaves a known key as the last message. If it is still the last one after the answer,
    // entering the stage showed no message of its own.
    MessageBoxManager::ShowMessageKey(CV_LIT(u"before_the_start"));
    ASSERT_TRUE(panel->StartSpecialStage());
    ServerRequest* request = (*Pending(1309))[0];
    request->message->Completed->Invoke(request);
    EXPECT_EQ(scenes->sceneMode, SpecialStageEntryPanel::kStageMode);
    EXPECT_EQ(LastKey(), "before_the_start") << "no message";
}
}  // namespace SpecialStageEntryPanelTests
