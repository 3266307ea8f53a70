// Popup 5, the area select screen, and popup 89, the step missions, on a small hand-made screen over the compiled-in area rows: the
// opening row (cleared count, stored last area, Setup's index), the offline fallback to the special
// areas, a side tap that centres, the centred tap's refusals and confirmations (popup 36 or 70),
// request 1309 and its answer entering the area with the party prepared, and an unready unit that
// stops the entry before anything switches.
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserListModel.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/ReadyProfile.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Records/PrizeBoxData.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Screens/Misc/AreaSelectRules.h"
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "Game/UI/Screens/Misc/StepMissionPanel.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UICenterOnChild.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"

namespace AreaSelectScreenTests
{
using namespace Game;
using VexraEngine::GameObject;

class AreaSelectScreenTest : public FieldSceneTest
{
protected:
    AreaSelectScreen* screen = nullptr;
    GameObject* prefab = nullptr;
    uint32_t prefabHandle = 0;
    UnitRosterManager* roster = nullptr;
    GamePrefsFolder m_Prefs;

    // Guided play as the scenario controller's rule gives it: before any scene change, with a
    // profile not loaded once it has progress (a loaded one's progress the session then holds), it
    // is; in the home scene with the stored step at the prologue's last row it is not.
    static void GuideByScene(bool guided)
    {
        UserProfile::get_Instance()->SetCurrentScene(guided ? 0 : 2);
        UserProfile::get_Instance()->loaded = !(guided && SceneObjectController::GetProgress() > 0);
        if (!guided)
            SceneObjectController::SetStoredStepId(SceneObjectController::LastOpeningStepId());
        ASSERT_EQ(SceneObjectController::IsGuidedPlay(), guided);
    }
    // The scene change of an entered area runs on the frame clock.
    TestTimeAndInputManagers m_Time;

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        m_Prefs.Create("area-select");
        m_Prefs.NewStart();
        StartReadyProfile();
        ServerSession::get_Instance()->SetPlayerId(77);
        PrizeBoxData::get_Instance()->Clear();
        AreaRewardProgress::get_Instance()->Clear();
        roster = UnitRosterManager::get_Instance();
        // The new profile's own unit leads: at level 10 it meets the first areas' requirements.
        for (CharacterUnitModel* unit : *roster->mainUnits)
            unit->data->level = 10;
        // The tests' parties start empty.
        if (UnitParty* party = roster->GetCurrentParty())
            for (int32_t i = 0; i < party->SlotCount(); ++i)
                party->get_Data()->members->set_Item(i, 0);
        prefab = MakeRowPrefab();
        prefabHandle = cv::NewStrongHandle(prefab);
        // A player past the prologue: no start is guided unless a case says so.
        GuideByScene(false);
    }
    void TearDown() override
    {
        UserProfile::get_Instance()->SetCurrentScene(0);
        SceneObjectController::SetStoredStepId(0);
        NGUI::UIButton::current = nullptr;
        if (MessageBoxManager::IsBusy())
            MessageBoxManager::LastDialog()->open = false;
        ServerClient::Instance()->ClearPending();
        ServerClient::SetInstance(nullptr);
        ServerSession::get_Instance()->SetPlayerId(0);
        PrizeBoxData::get_Instance()->Clear();
        AreaRewardProgress::get_Instance()->Clear();
        GameSceneManager::SetInstance(nullptr);
                cv::FreeHandle(prefabHandle);
        m_Prefs.Remove();
        SteppedFrames::End(m_Time);
        FieldSceneTest::TearDown();
    }
    static GameObject* Child(GameObject* parent, const char* name)
    {
        return MakeSceneChild(parent == nullptr ? nullptr : parent->get_transform(), name);
    }
    static GameObject* MakeRowPrefab()
    {
        GameObject* row = Child(nullptr, "AreaRow");
        row->AddComponent<IntTag>();
        row->AddComponent<NGUI::UIButton>();
        Child(Child(row, "Icon"), "Highlight");
        row->get_transform()->GetChild(0)->get_gameObject()->AddComponent<NGUI::UISprite>();
        Child(row, "Lock");
        Child(Child(row, "Requirement"), "Text")->AddComponent<NGUI::UILabel>();
        Child(row, "Clear");
        Child(Child(row, "Cost"), "Text")->AddComponent<NGUI::UILabel>();
        Child(row, "Name")->AddComponent<NGUI::UILabel>();
        Child(row, "Info")->AddComponent<NGUI::UILabel>();
        return row;
    }
    // The screen as its prefab lays it out (a 300-wide clipped list of rows 100 apart), registered
    // as popup 5 and hidden.
    AreaSelectScreen* Make()
    {
        // A screen made earlier leaves with its object, so its record is replaced.
        if (screen != nullptr)
            VexraEngine::Object::DestroyImmediate(screen->get_gameObject());
        GameObject* root = Child(nullptr, "Popup5");
        root->SetActive(false);
        GameObject* list = Child(root, "List");
        auto* panel = list->AddComponent<NGUI::UIPanel>();
        panel->set_clipping(NGUI::UIPanel::kSoftClip);
        panel->SetRect(0.0f, 0.0f, 300.0f, 100.0f);
        auto* scroll = list->AddComponent<NGUI::UIScrollView>();
        scroll->movement = NGUI::UIScrollView::kHorizontal;
        scroll->Awake();
        GameObject* rows = Child(list, "Rows");
        rows->AddComponent<NGUI::UIWrapContent>()->itemSize = 100;
        rows->AddComponent<NGUI::UICenterOnChild>()->springStrength = 0.0f;
        Child(root, "Title")->AddComponent<NGUI::UILabel>();
        Child(Child(root, "Badge"), "Marker");
        screen = root->AddComponent<AreaSelectScreen>();
        screen->itemPrefab = prefab;
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(
            5, 0, 11, root->get_transform(), screen, PopupManager::MessageText(PopupManager::kOpenMessage),
            PopupManager::MessageText(PopupManager::kCloseMessage), false, 1));
        return screen;
    }
    // The screen made, set up and shown through its opener (offline, where the popup layer keeps
    // to the scenario's popups, set up and shown directly); the fill's two frames run.
    AreaSelectScreen* Open(int32_t mode, int32_t index)
    {
        Make();
        if (ServerSession::get_Instance()->IsReady())
            PopupManager::GetInstance()->ShowPopup5(mode, index);
        else
        {
            screen->Setup(mode, index);
            screen->get_gameObject()->SetActive(true);
        }
        SteppedFrames::Step(m_Time, 3);
        return screen;
    }
    // Popups 36 and 70 registered with a plain screen, hidden.
    static void RegisterConfirmPopups()
    {
        for (int32_t id : {36, 70})
        {
            GameObject* root = Child(nullptr, ("Popup" + std::to_string(id)).c_str());
            root->SetActive(false);
            auto* plain = root->AddComponent<PopupScreenComponent>();
            PopupManager::GetInstance()->OpenPopup(id, 0, 21, root->get_transform(), plain, cv::EmptyString(),
                                                   cv::EmptyString(), false, 1);
        }
    }
    int64_t nextKey = 7;
    CharacterUnitModel* PartyUnit(int32_t state, int32_t statA = 30)
    {
        // One character each: a party holds a character once.
        CharacterUnitModel* unit =
            CharacterUnitModel::Create(nextKey, 100002 + static_cast<int32_t>(nextKey - 7), 0, 0, 5, 0);
        ++nextKey;
        if (unit == nullptr)
            return nullptr;
        unit->data->level = 10;
        EXPECT_TRUE(roster->AddUnit(unit, false));
        unit->SetState(state);
        roster->leaderCache = nullptr;
        // A fourth member needs a fourth slot.
        if (UnitParty* party = roster->GetCurrentParty(); party->FilledSlotCount() == party->SlotCount())
            party->get_Data()->members->Add(0);
        EXPECT_TRUE(roster->parties->AddMember(roster->GetCurrentKind(), 0, unit->GetUnitKey(), false));
        unit->get_Data()->statA = statA;
        return unit;
    }
    // The first main areas cleared, as the start-up's area list (1211) holds their records.
    void ClearAreas(int32_t count)
    {
        auto* records = cv::New<cv::List<Response1211Entry*>>();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* record = cv::New<Response1211Entry>();
            record->MasterId = 490001 + i, record->Value = 1, record->Count = 1;
            record->ClaimedRewards = cv::EmptyString();
            records->Add(record);
        }
        AreaRewardProgress::get_Instance()->Clear();
        AreaRewardProgress::get_Instance()->Build(records);
    }
    // The row showing an area number (null when none does).
    VexraEngine::Transform* RowOf(int32_t number) const
    {
        VexraEngine::Transform* rows = screen->wrapContent->get_transform();
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
            if (IntTag::ValueOn(rows->GetChild(i), 0) == number && rows->GetChild(i)->get_gameObject()->get_activeSelf())
                return rows->GetChild(i);
        return nullptr;
    }
    void Tap(VexraEngine::Transform* row)
    {
        ASSERT_NE(row, nullptr);
        NGUI::UIButton::current = row->GetComponent<NGUI::UIButton>();
        screen->OnClickItem();
        NGUI::UIButton::current = nullptr;
    }
    static cv::List<ServerRequest*>* Pending(int32_t code) { return ServerClient::Instance()->FindPendingByCode(code); }
    static std::string LastKey() { return Utf8Of(MessageBoxManager::LastKey()); }
    GameSceneManager* Scenes()
    {
        auto* scenes = AddScript<GameSceneManager>(MakeGameObject("SceneFlow"));
        GameSceneManager::SetInstance(scenes);
        return scenes;
    }
    static bool Shown(int32_t id)
    {
        VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(id);
        return root != nullptr && root->get_gameObject()->get_activeSelf();
    }
};

// Three cleared and none stored: area 4 centred, its highlight alone shown; a stored last area, or
// Setup's index, wins; offline the special areas show though mode 1 was asked, and only their rows
// 0 and 1 are open.
TEST_F(AreaSelectScreenTest, TheListOpensCentredOnTheClearedCountTheStoredAreaOrSetupsIndex)
{
    ClearAreas(3);
    screen = Open(1, -1);
    EXPECT_EQ(screen->mode, 1);
    EXPECT_EQ(screen->centeredNumber, 4);
    VexraEngine::Transform* centred = RowOf(4);
    ASSERT_NE(centred, nullptr);
    EXPECT_TRUE(centred->GetChild(0)->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(RowOf(3)->GetChild(0)->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(RowOf(4)->GetChild(1)->get_gameObject()->get_activeSelf()) << "cleared 3: index 3 open";
    EXPECT_TRUE(RowOf(5)->GetChild(1)->get_gameObject()->get_activeSelf());
    
    VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), 2);
    screen = Open(1, -1);
    EXPECT_EQ(screen->centeredNumber, 2);
        screen = Open(1, 5);
    EXPECT_EQ(screen->centeredNumber, 6) << "Setup's index";
    
    ServerSession::get_Instance()->SetPlayerId(0);
    screen = Open(1, 0);
    EXPECT_EQ(screen->mode, 0);
    EXPECT_EQ(screen->centeredNumber, 1001);
    EXPECT_FALSE(RowOf(1001)->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(RowOf(1003)->GetChild(1)->get_gameObject()->get_activeSelf());
}

// A new player's first entry is the story's: until the session holds the player's own progress (a
// loaded profile with the chapter's progress above 0, as for the guided-play rule) the screen opens
// on the special areas, whose first starts the story, though the main list was asked; a player
// with progress opens where asked.
TEST_F(AreaSelectScreenTest, TheScreenOpensOnTheStorysAreasUntilTheSessionHoldsThePlayersProgress)
{
    const struct
    {
        const char* what;
        bool loaded;
        int32_t progress;
        int32_t mode;
        int32_t centred;
    } cases[] = {
        {"a new player (progress 0)", true, 0, 0, 1001},
        {"a profile not loaded yet", false, 1, 0, 1001},
        {"the chapter's progress held", true, 1, 1, 4},
        {"a later chapter's", true, 2, 1, 4},
    };
    ClearAreas(3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneObjectController::SetProgress(c.progress);
        UserProfile::get_Instance()->loaded = c.loaded;
        screen = Open(1, -1);
        EXPECT_EQ(screen->mode, c.mode);
        EXPECT_EQ(screen->centeredNumber, c.centred);
    }
    UserProfile::get_Instance()->loaded = true;
}

// A side tap centres and enters nothing; the centred locked row refuses; a party of four for a
// limit-1 special area is refused; a negative unit before the own character refuses with the
// party-order box; three units ask through popup 36, four through popup 70.
TEST_F(AreaSelectScreenTest, TapsCentreRefuseOrAskThroughPopup36Or70)
{
    RegisterConfirmPopups();
    ClearAreas(3);
    CharacterUnitModel* away = PartyUnit(-1);
    PartyUnit(2);
    PartyUnit(0);
    screen = Open(1, -1);
    Tap(RowOf(5));
    EXPECT_EQ(screen->centeredNumber, 5) << "a side row is centred";
    EXPECT_FALSE(Shown(36));
    EXPECT_FALSE(Shown(70));
    Tap(RowOf(6));
    Tap(RowOf(6));
    EXPECT_EQ(LastKey(), "area_select_locked");
    // Shown again, the screen stays on the row the player left.
    screen->get_gameObject()->SetActive(false);
    screen->get_gameObject()->SetActive(true);
    SteppedFrames::Step(m_Time, 3);
    EXPECT_EQ(screen->centeredNumber, 6);

    Tap(RowOf(5));
    Tap(RowOf(4));
    EXPECT_EQ(screen->centeredNumber, 4);
    Tap(RowOf(4));
    ASSERT_TRUE(MessageBoxManager::IsBusy());
    EXPECT_EQ(MessageBoxManager::LastDialog()->type, 2) << "the party-order box";
    MessageBoxManager::LastDialog()->open = false;
    away->SetState(0);
    Tap(RowOf(4));
    EXPECT_TRUE(Shown(36)) << "three units";
    EXPECT_FALSE(Shown(70));
    PopupManager::GetInstance()->GetRoot(36)->get_gameObject()->SetActive(false);
    PartyUnit(0);
    Tap(RowOf(4));
    EXPECT_TRUE(Shown(70)) << "four units";
    EXPECT_EQ(Pending(1309)->get_Count(), 0) << "nothing is sent before the confirmation";
}

// In mode 1 a play still open (a current record whose first value is at most 599,999) is asked about
// first; its yes goes on to the party's confirmation. Without a record the party's confirmation
// comes at once; past the limit too, where the popup manager's scenario restriction answers it.
TEST_F(AreaSelectScreenTest, AnOpenPlayIsAskedAboutBeforeThePartyConfirmation)
{
    RegisterConfirmPopups();
    ClearAreas(3);
    PartyUnit(2);
    DataRecordSet* records = DataRecordSet::get_Instance();
    DataRecord* kept = records->current;
    const int32_t keptValue = records->firstValue;
    screen = Open(1, -1);
    const struct
    {
        bool record;
        int32_t firstValue;
        bool asked;
        const char* refusal;   // the popup manager's answer to the party's confirmation, or ""
    } cases[] = {
        {true, 599999, true, ""},
        {false, 0, false, ""},
        {true, 0, true, ""},
        {true, 600000, false, "PopupRestrictedByScenario"},
    };
    for (const auto& row : cases)
    {
        records->current = row.record ? cv::New<DataRecord>() : nullptr;
        records->firstValue = row.firstValue;
        MessageBoxManager::ShowMessageKey(CV_LIT(u"none"));
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->open = false;
        Tap(RowOf(4));
        if (row.asked)
        {
            ASSERT_TRUE(MessageBoxManager::IsBusy()) << row.firstValue;
            MessageDialog* box = MessageBoxManager::LastDialog();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->type, 2);
            EXPECT_EQ(Utf8Of(box->text), Utf8Of(Localization::Get(CV_LIT(AreaSelectScreen::kPendingPlayKey))));
            EXPECT_FALSE(Shown(36)) << "the party waits for the answer";
            ASSERT_NE(box->onConfirm, nullptr);
            box->Confirm();
            box->open = false;
        }
        if (*row.refusal != '\0')
        {
            EXPECT_EQ(LastKey(), row.refusal) << row.firstValue;
            continue;
        }
        EXPECT_TRUE(Shown(36)) << row.record << " " << row.firstValue;
        PopupManager::GetInstance()->GetRoot(36)->get_gameObject()->SetActive(false);
    }
    EXPECT_EQ(Pending(1309)->get_Count(), 0) << "nothing is sent before the confirmation";
    records->current = kept;
    records->firstValue = keptValue;
}

TEST_F(AreaSelectScreenTest, ASpecialAreaOfPartyLimitOneRefusesFourUnits)
{
    ServerSession::get_Instance()->SetPlayerId(0);
    screen = Open(0, 0);
    for (int32_t i = 0; i < 4; ++i)
        PartyUnit(i == 0 ? 2 : 0);
    Tap(RowOf(1001));
    EXPECT_EQ(LastKey(), "area_select_party_limit_message");
}

// The confirmation's start sends request 1309 with the area; its answer stores the last area,
// prepares the party and changes to the field scene; an unready unit stops the entry with the mode
// and the last area's preference written, but nothing else switched.
TEST_F(AreaSelectScreenTest, TheStartSends1309AndItsAnswerEntersTheAreaWithThePartyPrepared)
{
    ClearAreas(3);
    screen = Open(1, -1);
    GameSceneManager* scenes = Scenes();
    const int32_t mode = scenes->sceneMode;
    PartyUnit(2);
    CharacterUnitModel* second = PartyUnit(0, 0);
    screen->StartArea();
    ASSERT_EQ(Pending(1309)->get_Count(), 1);
    ServerRequest* request = (*Pending(1309))[0];
    EXPECT_EQ(Utf8Of(CommonUtil::ToText(request->message->Params->Get(CV_LIT(u"secondText")))), "4");
    screen->StartArea();
    EXPECT_EQ(Pending(1309)->get_Count(), 1) << "one start at a time";
    request->message->Completed->Invoke(request);
    EXPECT_EQ(LastKey(), "area_select_unit_not_ready");
    EXPECT_EQ(scenes->sceneMode, mode) << "nothing switched";
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), 0), 4);

    second->get_Data()->statA = 20;
    screen->StartArea();
    ASSERT_EQ(Pending(1309)->get_Count(), 2);
    request = (*Pending(1309))[1];
    request->message->Completed->Invoke(request);
    EXPECT_EQ(scenes->sceneMode, AreaSelectScreen::kPlayMode);
    EXPECT_EQ(roster->GetPartyUnitList()->get_Count(), 2);
}

// The start's answer starts the area run: the run record it carries (its f1309c, the progress
// record's JSON) is adopted as it stands, map included; an answer without one leaves the draw to
// the game, at the area's first position. A record that does not read, is another area's or names
// rows the tables lack is logged, shows the start-failed message and enters nothing: the list stays
// on its row, the last area is not stored, and the run the player had (area 2's) stays, saved.
TEST_F(AreaSelectScreenTest, TheStartsAnswerStartsTheAreaRunFromItsRecordOrRefusesABadOne)
{
    struct Case
    {
        const char* what;
        const char* record;  // null: the answer has none
        bool entered;
        int32_t stage, map;  // the run's current stage and map once entered
        const char* logged;  // a part of the error line when refused
    };
    const std::string lists = R"("objectSaveText":"","enemySaveText":"","specialEnemyIds":[0,0,0])";
    const std::string served = R"({"areaNo":1,"stageNo":2,"stageIds":[400001,400002,400003],"mapIds":[401001,401008,401056],)" + lists + "}";
    const std::string otherArea = R"({"areaNo":2,"stageNo":1,"stageIds":[400001,400002,400003],"mapIds":[401001,401008,401056],)" + lists + "}";
    const std::string missing = R"({"areaNo":1,"stageNo":1,"stageIds":[409999,400002,400003],"mapIds":[401001,401008,401056],)" + lists + "}";
    const std::string pastEnd = R"({"areaNo":1,"stageNo":4,"stageIds":[400001,400002,400003],"mapIds":[401001,401008,401056],)" + lists + "}";
    const Case cases[] = {
        {"no record", nullptr, true, 400001, 0, ""},
        {"the server's run", served.c_str(), true, 400002, 401008, ""},
        {"another area's run", otherArea.c_str(), false, 0, 0, "a run of area 2 at position 1 of 3, not of area 1"},
        {"a position past the end", pastEnd.c_str(), false, 0, 0, "a run of area 1 at position 4 of 3"},
        {"a stage the tables lack", missing.c_str(), false, 0, 0, "names a stage 409999"},
        {"no JSON", "{\"areaNo\":1,", false, 0, 0, "The area start's run record does not read"},
    };
    ClearAreas(0);
    GameSceneManager* scenes = Scenes();
    PartyUnit(2);
    GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        CapturedLog::Lines().clear();
        AreaRunManager* runs = AreaRunManager::get_Instance();
        runs->ResetAndSave();
        ASSERT_TRUE(runs->StartAt(2, 1, true)) << c.what;
        ASSERT_NE(runs->GetCurrentStage(), nullptr) << c.what;
        const int32_t earlierStage = runs->GetCurrentStage()->id;
        const std::string earlierSaved = Utf8Of(SecurePrefs::GetString(CV_LIT(AreaRunManager::ProgressKey), cv::EmptyString()));
        VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), 0);
        scenes->sceneMode = 0;
        MessageBoxManager::ShowMessageKey(CV_LIT(u"none"));
        // No box waits from an earlier test (a sharded run may start here with none shown at all).
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->open = false;
        screen = Open(1, 0);
        ASSERT_EQ(screen->centeredNumber, 1);
        const bool listShown = Shown(AreaSelectScreen::kPopupId);
        screen->StartArea();
        cv::List<ServerRequest*>* pending = Pending(1309);
        ASSERT_GT(pending->get_Count(), 0) << c.what;
        ServerRequest* request = (*pending)[pending->get_Count() - 1];
        auto* message = cv::As<ServerMessage>(request->message);
        ASSERT_NE(message, nullptr);
        message->resultBag = cv::New<ResponseBag>();
        message->resultBag->Set(CV_LIT(u"leadNumber"), cv::BoxValue<int32_t>(2));
        if (c.record != nullptr)
            message->resultBag->Set(CV_LIT(AreaSelectScreen::kRunRecordKey), cv::Str(c.record).Get());
        request->message->Completed->Invoke(request);
        EXPECT_EQ(scenes->sceneMode == AreaSelectScreen::kPlayMode, c.entered) << c.what;
        if (c.entered)
        {
            ASSERT_NE(runs->GetCurrentStage(), nullptr) << c.what;
            EXPECT_EQ(runs->GetCurrentStage()->id, c.stage) << c.what;
            EXPECT_EQ(runs->GetAreaNo(), 1) << c.what;
            if (c.map != 0)
            {
                EXPECT_EQ(runs->get_Run()->currentMapId, c.map) << c.what;
            }
            continue;
        }
        EXPECT_EQ(LastKey(), "area_select_start_failed") << c.what;
        EXPECT_EQ(Shown(AreaSelectScreen::kPopupId), listShown) << c.what;
        EXPECT_EQ(screen->centeredNumber, 1) << c.what;
        EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), 0), 0) << c.what;
        EXPECT_EQ(runs->GetAreaNo(), 2) << c.what << ": the earlier run stays";
        ASSERT_NE(runs->GetCurrentStage(), nullptr) << c.what;
        EXPECT_EQ(runs->GetCurrentStage()->id, earlierStage) << c.what;
        EXPECT_EQ(Utf8Of(SecurePrefs::GetString(CV_LIT(AreaRunManager::ProgressKey), cv::EmptyString())), earlierSaved)
            << c.what;
        bool found = false;
        for (const std::string& line : CapturedLog::Lines())
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": no line with \"" << c.logged << "\"";
    }
    GameLog::SetSink(nullptr);
}

// A new player's area list (1211) clears nothing; the goal's result of Area 1 (1309) counts its
// clear, and the list then opens Area 2 (unlocked, centred without a stored last area).
TEST_F(AreaSelectScreenTest, TheGoalsClearOfAreaOneOpensAreaTwo)
{
    ClearAreas(0);
    screen = Open(1, -1);
    EXPECT_TRUE(RowOf(2)->GetChild(1)->get_gameObject()->get_activeSelf()) << "area 2 locked";
    ASSERT_TRUE(AreaRewardProgress::get_Instance()->AddClaim(490001, 10));
    screen = Open(1, -1);
    EXPECT_EQ(screen->centeredNumber, 2);
    EXPECT_FALSE(RowOf(2)->GetChild(1)->get_gameObject()->get_activeSelf()) << "area 2 open";
    EXPECT_TRUE(RowOf(3)->GetChild(1)->get_gameObject()->get_activeSelf()) << "area 3 still locked";
}

// The state a start sets is the one the stage's end reads: a first play of area 1 that no scenario
// guides is served (state 1, in which popup 32 lays out what the stage gave); only a start the
// scenario player guides takes the scenario's state.
TEST_F(AreaSelectScreenTest, AStartIsServedUnlessTheScenarioPlayerGuidesIt)
{
    struct Case
    {
        bool guided;
        int32_t state;
    };
    for (const Case c : {Case{false, 1}, Case{true, 4}})
    {
        GuideByScene(c.guided);
        UserProfile::get_Instance()->SetStateCode(2, false);
        screen = Open(1, 0);
        screen->StartArea();
        EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), c.state) << "guided " << c.guided;
        screen->startPending = false;
    }
}

// A stage the tables can build is playable: the party is checked against its area (special area
// 1001 takes one unit) and the start is served. One whose map pool draws no map is not: the party
// check is skipped, and its start logs the stage, asks for the server's data again (a reconnect)
// and sets the served state.
TEST_F(AreaSelectScreenTest, AStageTheTablesCannotBuildSkipsThePartyCheckAndAsksForTheDataAgain)
{
    struct Case
    {
        const char* what;
        const char* mapPool;  // null: the stage's own
        int32_t partySize;
        bool playable;
        const char* refusal;  // the message key of a refusal, or ""
    };
    const Case cases[] = {
        {"a built stage, one unit", nullptr, 1, true, ""},
        {"a built stage, four units", nullptr, 4, true, "area_select_party_limit_message"},
        {"a map pool without maps, four units", "stage_pool_none", 4, false, ""},
    };
    StageRecord* stage = AreaSelectScreen::FindStageOfArea(1001);
    ASSERT_NE(stage, nullptr);
    const cv::Str ownPool = stage->mapPoolKey;
    ServerRequestManager* requests = ServerRequestManager::GetInstance();
    GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        CapturedLog::Lines().clear();
        stage->mapPoolKey = c.mapPool != nullptr ? cv::Str(c.mapPool) : ownPool;
        if (UnitParty* party = roster->GetCurrentParty())
            for (int32_t i = 0; i < party->SlotCount(); ++i)
                party->get_Data()->members->set_Item(i, 0);
        for (int32_t i = 0; i < c.partySize; ++i)
            PartyUnit(i == 0 ? 2 : 0);
        requests->SetReconnectPending(false);
        UserProfile::get_Instance()->SetStateCode(2, false);
        MessageBoxManager::ShowMessageKey(CV_LIT(u"none"));
        if (MessageDialog* box = MessageBoxManager::LastDialog())
            box->open = false;
        EXPECT_EQ(AreaSelectScreen::IsStagePlayable(stage), c.playable) << c.what;
        screen = Open(0, 0);
        ASSERT_EQ(screen->centeredNumber, 1001);
        Tap(RowOf(1001));
        screen->startPending = false;
        if (*c.refusal != '\0')
        {
            EXPECT_EQ(LastKey(), c.refusal) << c.what;
            EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), 2) << c.what << ": nothing started";
            continue;
        }
        EXPECT_EQ(UserProfile::get_Instance()->GetStateCode(), AreaSelectScreen::kOtherState) << c.what << " " << LastKey();
        EXPECT_EQ(requests->IsReconnectPending(), !c.playable) << c.what;
        bool logged = false;
        for (const std::string& line : CapturedLog::Lines())
            logged = logged || line.find("stage " + std::to_string(stage->id) + " of area 1001 cannot be built") != std::string::npos;
        EXPECT_EQ(logged, !c.playable) << c.what;
    }
    GameLog::SetSink(nullptr);
    stage->mapPoolKey = ownPool;
    requests->SetReconnectPending(false);
}

// The story step of entering: without a guiding story the area is entered as it is; a guided entry
// of chapter 1 puts the story's character into the party (a free slot, else the last member's) and
// stores the chapter's step; a finished chapter (progress 1) has no step, and nothing is entered; a
// story character the tables lack is logged and the entry goes on.
TEST_F(AreaSelectScreenTest, AGuidedEntryBringsTheStoryCharacterAndStoresTheStoryStep)
{
    struct Case
    {
        const char* what;
        bool guided;
        int32_t progress;
        const char* storyKey;
        int32_t partyMembers;  // members besides the own unit before entering
        bool entered;
        bool storyUnitInParty;
        const char* logged;  // part of a logged line, or ""
    };
    const Case cases[] = {
        {"no story", false, 0, "chara_model_100030", 1, true, false, ""},
        {"chapter 1, a free slot", true, 0, "chara_model_100030", 1, true, true, ""},
        {"chapter 1, a full party", true, 0, "chara_model_100030", 3, true, true, ""},
        {"chapter 1 done", true, 1, "chara_model_100030", 1, false, true, "the story has no step to play"},
        {"an unknown character", true, 0, "chara_model_none", 1, true, false, "chara_model_none is no character row"},
    };
    constexpr int32_t kStoryCharacter = 100030;
    const int32_t chapterStep = SceneObjectController::get_Instance()->GetFirstStepIdOfChapter(1);
    ASSERT_NE(chapterStep, 0);
    GameSceneManager* scenes = Scenes();
    SceneObjectController* story = SceneObjectController::get_Instance();
    // The story's character is the roster's, outside the party (a character the party units above
    // never take).
    CharacterUnitModel* storyUnit = CharacterUnitModel::Create(900, kStoryCharacter, 0, 0, 5, 0);
    ASSERT_NE(storyUnit, nullptr);
    storyUnit->data->level = 10;
    storyUnit->get_Data()->statA = 30;
    ASSERT_TRUE(roster->AddUnit(storyUnit, false));
    GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        CapturedLog::Lines().clear();
        if (UnitParty* party = roster->GetCurrentParty())
            for (int32_t i = 0; i < party->SlotCount(); ++i)
                party->get_Data()->members->set_Item(i, 0);
        PartyUnit(2);
        for (int32_t i = 0; i < c.partyMembers; ++i)
            PartyUnit(0);
        story->storyCharacterKey = cv::Str(c.storyKey);
        SceneObjectController::SetProgress(c.progress);
        SceneObjectController::SetStoredStepId(0);
        GuideByScene(c.guided);
        scenes->sceneMode = 0;
        ClearAreas(0);
        screen = Open(1, 0);
        // Without the chapter's progress held the screen opens on the story's first area.
        ASSERT_EQ(screen->centeredNumber, 1001);
        const int32_t storedBefore = SceneObjectController::GetStoredStepId();
        screen->EnterArea();
        EXPECT_EQ(scenes->sceneMode == AreaSelectScreen::kPlayMode, c.entered) << c.what;
        EXPECT_EQ(roster->GetCurrentParty()->Contains(storyUnit->GetUnitKey()), c.storyUnitInParty) << c.what;
        EXPECT_EQ(SceneObjectController::GetStoredStepId(), c.guided && c.entered ? chapterStep : storedBefore) << c.what;
        bool found = *c.logged == '\0';
        for (const std::string& line : CapturedLog::Lines())
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": no line with \"" << c.logged << "\"";
    }
    GameLog::SetSink(nullptr);
    story->storyCharacterKey = cv::EmptyString();
    SceneObjectController::SetProgress(0);
}

// Popup 89 over the step record: a 1230 answer whose claimed count runs past the table shows the
// last step, cleared with a full progress, and is logged; the go button of a running step whose
// destination is an area closes the popup and opens popup 5 on the target area's row.
class StepMissionPanelTest : public AreaSelectScreenTest
{
protected:
    StepMissionPanel* panel = nullptr;
    StepRewardRecord* changed = nullptr;
    cv::Str changedKey;
    int32_t changedTarget = 0;

    void SetUp() override
    {
        AreaSelectScreenTest::SetUp();
        CapturedLog::Lines().clear();
        GameLog::SetSink(&CapturedLog::Capture);
        GameObject* root = Child(nullptr, "Popup89");
        root->SetActive(false);
        GameObject* parts = Child(Child(root, "Frame"), "Parts");
        Child(parts, "Text")->AddComponent<NGUI::UILabel>();
        Child(Child(parts, "Name"), "Label")->AddComponent<NGUI::UILabel>();
        GameObject* reward = Child(parts, "Reward");
        for (const char* name : {"Icon", "Frame", "Grade"})
            Child(reward, name)->AddComponent<NGUI::UISprite>();
        for (const char* name : {"Kind", "Amount"})
            Child(reward, name)->AddComponent<NGUI::UILabel>();
        GameObject* status = Child(parts, "Status");
        Child(status, "Label")->AddComponent<NGUI::UILabel>();
        Child(status, "Ready");
        Child(status, "Badge")->AddComponent<NGUI::UISprite>();
        Child(parts, "Progress")->AddComponent<NGUI::UILabel>();
        Child(root, "Step")->AddComponent<NGUI::UILabel>();
        panel = root->AddComponent<StepMissionPanel>();
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(89, 0, 1, root->get_transform(), panel, cv::EmptyString(),
                                                           cv::EmptyString(), false, 1));
    }
    void TearDown() override
    {
        if (changed != nullptr)
        {
            changed->destinationKey = changedKey;
            changed->targetValue = changedTarget;
        }
        UserListModel::get_Instance()->ClearRecord();
        GameLog::SetSink(nullptr);
        AreaSelectScreenTest::TearDown();
    }
    static void Answer1230(int32_t claimed, int32_t value, int32_t state)
    {
        auto* message = cv::New<ServerMessage>(1230, nullptr);
        message->resultBag = cv::New<ResponseBag>();
        message->resultBag->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(0));
        message->resultBag->Set(CV_LIT(u"entryNumber"), cv::BoxValue<int32_t>(714001));
        message->resultBag->Set(CV_LIT(u"entryMark"), cv::BoxValue<int32_t>(claimed));
        message->resultBag->Set(CV_LIT(u"extraA"), cv::BoxValue<int32_t>(value));
        message->resultBag->Set(CV_LIT(u"f1230a"), cv::BoxValue<int32_t>(state));
        ServerResultHandlers::OnResult1230(0, message);
    }
    std::string Label(const char16_t* name) const
    {
        return Utf8Of(UIManager::FindNamed(panel->get_transform(), name)->GetComponent<NGUI::UILabel>()->get_text());
    }
    std::string StatusText() const
    {
        return Utf8Of(UIManager::FindNamed(panel->get_transform(), StepMissionPanel::kStatusName)
                          ->GetChild(0)
                          ->GetComponent<NGUI::UILabel>()
                          ->get_text());
    }
};

TEST_F(StepMissionPanelTest, AStepPastTheTableIsBoundedAndLoggedAndAReadyStepShowsItsMark)
{
    const int32_t count = UserListModel::GetStepCount();
    ASSERT_GT(count, 1);
    Answer1230(count + 40, 0, 0);
    panel->Fill();
    EXPECT_EQ(panel->shownStep, count);
    EXPECT_EQ(CapturedLog::Count("Step missions: the answered step"), 1u);
    EXPECT_EQ(Label(StepMissionPanel::kStepName), std::to_string(count) + "/" + std::to_string(count));
    EXPECT_EQ(StatusText(), Utf8Of(Localization::Get(CV_LIT(StepMissionPanel::kClearedKey))));
    const int32_t target = UserListModel::GetStepRow(count)->targetValue;
    EXPECT_EQ(Label(StepMissionPanel::kProgressName), std::to_string(target) + "/" + std::to_string(target));

    Answer1230(0, 1, 1);
    panel->Fill();
    EXPECT_EQ(panel->shownStep, 1);
    EXPECT_EQ(Label(u"Amount"), std::to_string(UserListModel::GetStepRow(1)->rewardAmount)) << "the reward's amount";
    EXPECT_EQ(StatusText(), Utf8Of(Localization::Get(CV_LIT(StepMissionPanel::kRewardReadyKey))));
    EXPECT_TRUE(UIManager::FindNamed(panel->get_transform(), StepMissionPanel::kStatusName)
                    ->GetChild(1)
                    ->get_gameObject()
                    ->get_activeSelf());
    EXPECT_EQ(CapturedLog::Count("Step missions: the answered step"), 1u) << "a step in the table logs nothing";
}

TEST_F(StepMissionPanelTest, TheAreaDestinationOpensPopup5OnTheTargetAreasRow)
{
    ClearAreas(8);
    Make();
    changed = UserListModel::GetStepRow(1);
    ASSERT_NE(changed, nullptr);
    changedKey = changed->destinationKey;
    changedTarget = changed->targetValue;
    changed->destinationKey = CV_LIT(u"go_area");
    changed->targetValue = 6;
    Answer1230(0, 0, 0);
    PopupManager::GetInstance()->ActivatePopup(89, 0);
    panel->OnClickGo();
    SteppedFrames::Step(m_Time, 3);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf()) << "popup 89 closed";
    EXPECT_TRUE(screen->get_gameObject()->get_activeSelf());
    EXPECT_EQ(screen->centeredNumber, 6) << "row 5, area 6";
}
}  // namespace AreaSelectScreenTests
