// The play controller's goal and party exit in the engine: the goal routine over play modes, the
// server account's state and a pending stage record (the result, the record, the record kept for
// the next connection, nothing in mode 2), the units that leave the party and the rebuilt order,
// the recovery of the gauges, the result's and the record's answers with their popups, and the
// party's exit. The server and the popups are recording links.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace GoalTests
{
using Game::BattleUnit;
using Game::PlayController;

std::vector<std::string> s_Calls;
// The unit keys whose gauges were reported after a recovery, in order.
std::vector<int64_t> s_Recovered;
std::vector<uint32_t> s_Handles;
Game::RequestListener* s_Answered = nullptr;
Game::RequestListener* s_Failed = nullptr;
std::string Calls()
{
    std::string all;
    for (const std::string& c : s_Calls)
        all += (all.empty() ? "" : " ") + c;
    return all;
}
void KeepListeners(Game::RequestListener* answered, Game::RequestListener* failed)
{
    s_Answered = answered;
    s_Failed = failed;
    s_Handles.push_back(cv::NewStrongHandle(answered));
    s_Handles.push_back(cv::NewStrongHandle(failed));
}

// An answer whose bag holds the texts.
Game::ServerRequest* Answer(std::initializer_list<std::pair<const char*, const char*>> texts, int32_t mainArg = 0)
{
    auto* message = cv::New<Game::ServerMessage>();
    message->resultBag = cv::New<Game::ResponseBag>();
    for (const auto& [key, value] : texts)
        message->resultBag->Set(cv::Str(key), cv::Str(value).Get());
    message->resultBag->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(mainArg));
    auto* request = cv::New<Game::ServerRequest>();
    request->message = message;
    return request;
}

class PlayControllerGoalTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(0.0);
        s_Frames = 0;
        SetDelayedCallClockSource(&Clock);
        s_Calls.clear();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->SetModeCode(1);
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        Game::PlayStageLink stage;
        stage.sendStageResult = [](int32_t kind, PlayController*) {
            s_Calls.push_back("stage-result:" + std::to_string(kind));
        };
        stage.sendStageRecord = [](int32_t flag) { s_Calls.push_back("stage-record:" + std::to_string(flag)); };
        stage.showResultPopup = [](int32_t popup, int32_t number, PlayController*) {
            s_Calls.push_back("popup" + std::to_string(popup) + ":" + std::to_string(number));
        };
        Game::PlayStageLink::Set(stage);
        PlayController::GoalLink goal;
        goal.sendResult = [](Game::RequestListener* answered, Game::RequestListener* failed) {
            s_Calls.push_back("result");
            KeepListeners(answered, failed);
            return true;
        };
        goal.sendRecord = [](int32_t kind, Game::RequestListener* answered, Game::RequestListener* failed) {
            s_Calls.push_back("record:" + std::to_string(kind));
            KeepListeners(answered, failed);
            return true;
        };
        goal.showResultPopup = [](int32_t number, int32_t badge, PlayController*) {
            s_Calls.push_back("popup32:" + std::to_string(number) + ":" + std::to_string(badge));
        };
        goal.showRecordPopup = [](bool, int32_t a, int32_t b, int32_t c) {
            s_Calls.push_back("popup66:" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        };
        goal.reportFirstClear = [](int32_t areaId) { s_Calls.push_back("first:" + std::to_string(areaId)); };
        goal.reportRecovery = [](Game::CharacterUnitModel* unit) { s_Recovered.push_back(unit->GetUnitKey()); };
        Game::PlayStage::SetGoalLink(goal);
        s_Recovered.clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    void TearDown() override
    {
        Game::PlayStage::SetGoalLink({});
        Game::PlayStageLink::Set({});
        for (uint32_t handle : s_Handles)
            cv::FreeHandle(handle);
        s_Handles.clear();
        s_Answered = s_Failed = nullptr;
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    static DelayedCallClock Clock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    void Frame(double seconds = 0.1)
    {
        TestTimeAndInputManagers::now += seconds;
        m_Time.time->Update();
        ++s_Frames;
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    // A party in a row along x (unit 0 leads at x = 0, the others 2 apart behind it); the units
    // with a true leave flag carry the leave mark.
    void MakeParty(std::vector<bool> leaves)
    {
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        for (size_t i = 0; i < leaves.size(); ++i)
        {
            GameObject* body = MakeGameObject(("Unit" + std::to_string(i)).c_str());
            MakeGameObject("Model", &TransformOf(body));
            TransformOf(body).SetPosition(Vector3f(-2.0f * static_cast<float>(i), 0.0f, 0.0f));
            auto* model = Game::CharacterUnitModel::Create(static_cast<int64_t>(i) + 1, 100002,
                                                           leaves[i] ? Game::PlayStage::kLeaveMark : 0, 0, 1, 0);
            ASSERT_NE(model, nullptr);
            BattleUnit* unit = units->Add(model, 0, {10 - static_cast<int32_t>(i), 10});
            unit->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body)));
            m_Bodies.push_back(body);
        }
    }
    VexraEngine::Transform* Root(size_t i)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(m_Bodies[i])));
    }
    BattleUnit* Unit(int i) { return Game::BattleUnitList::get_Instance()->GetAt(i); }
    int32_t Count() { return Game::BattleUnitList::get_Instance()->get_Count(); }
    // Starts the goal and runs it to its report.
    void RunGoal()
    {
        m_Controller->walk.StartGoal();
        for (int i = 0; i < 10; ++i)
            Frame();
    }

    static inline int32_t s_Frames = 0;
    TestTimeAndInputManagers m_Time;
    PlayController* m_Controller = nullptr;
    std::vector<GameObject*> m_Bodies;
};

// The report by play mode, the account's state and a pending record: the result goes out in mode
// 1 with a ready account and its answer opens the popup; mode 2 sends nothing; a pending record
// goes out instead, and without a ready account it goes to the request layer and the stage is left.
TEST_F(PlayControllerGoalTest, TheGoalReportsTheResultOrThePendingRecordByModeAndAccount)
{
    const struct
    {
        const char* name;
        int32_t mode;
        bool ready;
        int32_t pending;
        std::string calls;
        int32_t kept, exits;
    } cases[] = {
        {"mode 1", 1, true, 0, "result", 0, 0},
        {"mode 2 sends nothing", 2, true, 0, "", 0, 0},
        {"mode 4 as the stage flow's result", 4, true, 0, "stage-result:2", 0, 0},
        {"no account: the stage finishes", 1, false, 0, "popup32:0", 0, 0},
        {"a pending record", 1, true, 6, "record:6", 0, 0},
        {"a pending record without an account", 1, false, 6, "record:6", 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::BattleUnitList::get_Instance()->Clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        MakeParty({false, false});
        s_Calls.clear();
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        Game::ServerSession::get_Instance()->SetPlayerId(c.ready ? 7 : 0);
        Game::DataRecordSet::get_Instance()->SetPendingRecord(c.pending);
        RunGoal();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_Controller->goalRecordsKept, c.kept);
        EXPECT_EQ(m_Controller->goalExits, c.exits);
        EXPECT_TRUE(m_Controller->playPaused);
        EXPECT_TRUE(m_Controller->inputLocked);
        if (c.kept > 0)
        {
            EXPECT_FALSE(Game::DataRecordSet::get_Instance()->HasPendingRecord()) << "the request layer holds it";
            EXPECT_EQ(m_Controller->goalRoutine, nullptr);
        }
        Game::DataRecordSet::get_Instance()->DropRecord();
    }
}

// Units with the leave mark hide and leave the list, a unit behind one does not follow it, and
// the order is rebuilt from those that stay.
TEST_F(PlayControllerGoalTest, UnitsWithTheLeaveMarkHideAndTheOrderIsRebuiltFromTheRest)
{
    const struct
    {
        std::vector<bool> leaves;
        std::vector<int64_t> stay;
    } cases[] = {
        {{false}, {1}},
        {{false, true, false}, {1, 3}},
        {{false, true, true, true}, {1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.leaves.size());
        Game::BattleUnitList::get_Instance()->Clear();
        m_Bodies.clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        MakeParty(c.leaves);
        // The roster's party list holds the same units: the leavers are its guests.
        Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
        auto* party = cv::New<cv::List<Game::CharacterUnitModel*>>();
        for (int i = 0; i < Count(); ++i)
            party->Add(Unit(i)->GetControllerKind1());
        roster->set_PartyUnitList(party);
        const Vector3f leaderAt = TransformOf(m_Bodies[0]).GetPosition();
        const Vector3f lastAt = TransformOf(m_Bodies.back()).GetPosition();
        RunGoal();
        ASSERT_EQ(Count(), static_cast<int32_t>(c.stay.size()));
        for (size_t i = 0; i < c.stay.size(); ++i)
        {
            EXPECT_EQ(Unit(static_cast<int>(i))->GetControllerKind1()->data->unitKey, c.stay[i]);
            EXPECT_FALSE(Unit(static_cast<int>(i))->get_Flag2());
        }
        for (size_t i = 0; i < c.leaves.size(); ++i)
            EXPECT_EQ(Root(i)->get_gameObject()->get_activeSelf(), !c.leaves[i]) << "unit " << i;
        EXPECT_EQ(m_Controller->leaversRemoved,
                  static_cast<int32_t>(std::count(c.leaves.begin(), c.leaves.end(), true)));
        std::vector<int64_t> listed;
        for (Game::CharacterUnitModel* unit : *roster->get_PartyUnitList())
            listed.push_back(unit->GetUnitKey());
        EXPECT_EQ(listed, c.stay) << "the roster's party list loses the leavers";
        roster->set_PartyUnitList(cv::New<cv::List<Game::CharacterUnitModel*>>());
        EXPECT_EQ(TransformOf(m_Bodies[0]).GetPosition(), leaderAt) << "the leader stays";
        if (c.leaves.size() == 3)
        {
            // The last unit stood behind a leaver: it has nobody to close up on.
            EXPECT_EQ(TransformOf(m_Bodies[2]).GetPosition(), lastAt);
        }
    }
}

// The recovery percentage raises both gauges of each deployed unit to its share of their maxima
// (truncated); a gauge above it and a unit that is not deployed keep their values.
TEST_F(PlayControllerGoalTest, TheRecoveryPercentageRaisesTheGaugesOfTheDeployedUnits)
{
    MakeParty({false, false, false});
    Unit(2)->GetControllerKind1()->data->state = -1;
    Game::CharacterUnitModel* first = Unit(0)->GetControllerKind1();
    Game::CharacterUnitModel* second = Unit(1)->GetControllerKind1();
    Game::CharacterUnitModel* away = Unit(2)->GetControllerKind1();
    const int32_t maxHp = first->GetMaxHp(), maxSp = first->GetMaxSp();
    ASSERT_GT(maxHp, 0);
    for (const int32_t percent : {0, 35})
    {
        SCOPED_TRACE(percent);
        first->SetHp(0);
        first->SetSp(0);
        second->SetHp(maxHp);
        second->SetSp(maxSp);
        away->SetHp(0);
        Game::ModelTable::get_Instance()->Set(CV_LIT(Game::PlayStage::kRecoveryKey),
                                              cv::Format(CV_LIT(u"{0}"), percent));
        EXPECT_EQ(Game::PlayStage::RecoveryPercent(), percent);
        s_Recovered.clear();
        Game::PlayStage::RestoreByPercent(Game::PlayStage::RecoveryPercent());
        EXPECT_EQ(s_Recovered, (std::vector<int64_t>{1, 2})) << "each deployed unit is reported";
        EXPECT_EQ(first->GetHp(), maxHp * percent / 100);
        EXPECT_EQ(first->GetSp(), maxSp * percent / 100);
        EXPECT_EQ(second->GetHp(), maxHp);
        EXPECT_EQ(second->GetSp(), maxSp);
        EXPECT_EQ(away->GetHp(), 0);
    }
}

// The result's answer in mode 1 counts the area's claim, reports a first clear and gives the
// area's badge; an unknown area and another mode give badge 0; a failure opens the popup too.
TEST_F(PlayControllerGoalTest, TheResultsAnswerGivesTheAreasBadgeAndCountsItsClaim)
{
    Game::AreaRewardProgress* progress = Game::AreaRewardProgress::get_Instance();
    progress->Build(cv::New<cv::List<Game::Response1211Entry*>>());
    const struct
    {
        int32_t mode;
        const char* area;
        std::string calls;
        int32_t claims;
    } cases[] = {
        {1, "490011", "first:490011 popup32:0:2", 1},
        {1, "490011", "popup32:0:2", 2},
        {1, "123", "popup32:0:0", 0},
        {4, "490003", "popup32:0:0", 0},
        {1, "", "popup32:0:0", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area);
        s_Calls.clear();
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        m_Controller->stage.OnGoalResultReceived(Answer({{"firstText", c.area}, {"secondText", "40"}}));
        EXPECT_EQ(Calls(), c.calls);
        if (c.claims > 0)
        {
            EXPECT_EQ(progress->GetRecordCount(490011), c.claims);
        }
    }
    s_Calls.clear();
    Game::DataRecordSet::get_Instance()->current = cv::New<Game::DataRecord>();
    m_Controller->stage.OnGoalResultFailed();
    EXPECT_EQ(Calls(), "popup32:0:0");
    EXPECT_TRUE(Game::DataRecordSet::get_Instance()->firstActive);
}

// Without a link of its own the first clear goes out as the numbered event of the area's number
// (area 490011 is number 11); numbers outside 1 to 20 report nothing.
TEST_F(PlayControllerGoalTest, TheFirstClearOfAnAreaReportsTheNumberedEventOfItsNumber)
{
    static std::vector<std::string> s_Events;
    s_Events.clear();
    const Game::FlowScreenLink saved = Game::FlowScreenLink::Get();
    Game::FlowScreenLink screens = saved;
    screens.reportSavedEvent = [](cv::Str text) {
        s_Events.push_back(Utf8Of(text));
        return true;
    };
    Game::FlowScreenLink::Set(screens);
    PlayController::GoalLink goal = Game::PlayStage::GetGoalLink();
    goal.reportFirstClear = nullptr;
    Game::PlayStage::SetGoalLink(goal);
    Game::AreaRewardProgress::get_Instance()->Build(cv::New<cv::List<Game::Response1211Entry*>>());
    m_Controller->stage.OnGoalResultReceived(Answer({{"firstText", "490011"}, {"secondText", "40"}}));
    m_Controller->stage.OnGoalResultReceived(Answer({{"firstText", "490011"}, {"secondText", "40"}}));
    EXPECT_EQ(s_Events, (std::vector<std::string>{"area_clear_11"})) << "the first clear only";
    for (const int32_t number : {0, 21})
        EXPECT_FALSE(Game::GameSceneManager::ReportNumberedEvent(number)) << number;
    EXPECT_TRUE(Game::GameSceneManager::ReportNumberedEvent(20));
    EXPECT_EQ(s_Events.back(), "area_clear_20");
    Game::FlowScreenLink::Set(saved);
    EXPECT_FALSE(Game::GameSceneManager::ReportNumberedEvent(1)) << "no link: false";
}

// The record's answer: a first record of kind 5 takes its value and the stage is left (whatever
// the text); a popup text of three numbers opens popup 66 and stays; an empty, marker or broken
// text leaves.
TEST_F(PlayControllerGoalTest, TheRecordsAnswerAppliesItsValueOpensItsPopupOrLeaves)
{
    const struct
    {
        const char* name;
        int32_t firstKind;
        const char* text;
        std::string calls;
        int32_t exits;
    } cases[] = {
        {"kind 5: the value, not the popup", 5, R"({"popupText":"[1,2,3]"})", "", 1},
        {"a popup", 0, R"({"popupText":"[4,5,6]","entryA":"3"})", "popup66:4,5,6", 0},
        {"the marker", 0, R"({"popupText":"none"})", "", 1},
        {"no text", 0, "", "", 1},
        {"not JSON", 0, "{oops", "", 1},
        {"a popup text that is not numbers", 0, R"({"popupText":"[x]"})", "", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Calls.clear();
        m_Controller->goalExits = 0;
        Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
        records->firstKind = c.firstKind;
        m_Controller->stage.OnGoalRecordReceived(Answer({{"f1400a", c.text}}, 44));
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_Controller->goalExits, c.exits);
    }
    // The reward presenter's end (popup 66's last step) leaves the stage the popup held.
    m_Controller->goalExits = 0;
    m_Controller->stage.EndPresentation();
    EXPECT_EQ(m_Controller->goalExits, 1);
}

// The party's exit: with no units it waits its second and suspends; with units it hides them in
// turn, restores their gauges by the recovery percentage and then leaves.
TEST_F(PlayControllerGoalTest, ThePartyExitHidesTheUnitsRestoresTheGaugesAndSuspends)
{
    for (const size_t size : {0u, 2u})
    {
        SCOPED_TRACE(size);
        Game::BattleUnitList::get_Instance()->Clear();
        m_Bodies.clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        MakeParty(std::vector<bool>(size, false));
        Game::ModelTable::get_Instance()->Set(CV_LIT(Game::PlayStage::kRecoveryKey), CV_LIT(u"50"));
        for (size_t i = 0; i < size; ++i)
            Unit(static_cast<int>(i))->GetControllerKind1()->SetHp(0);
        m_Controller->playPaused = false;
        m_Controller->StartCoroutine(m_Controller->stage.CreatePartyExitRoutine());
        EXPECT_TRUE(m_Controller->inputLocked);
        int frames = 0;
        for (; frames < 30 && !m_Controller->playPaused; ++frames)
        {
            Frame();
            if (size > 0 && frames == 1)
            {
                EXPECT_TRUE(Root(size - 1)->get_gameObject()->get_activeSelf()) << "one unit at a time";
            }
        }
        EXPECT_TRUE(m_Controller->playPaused);
        // 0.2 s a unit, then a second.
        EXPECT_GE(frames, 10 + 2 * static_cast<int>(size));
        EXPECT_LE(frames, 12 + 2 * static_cast<int>(size));
        for (size_t i = 0; i < size; ++i)
        {
            EXPECT_FALSE(Root(i)->get_gameObject()->get_activeSelf());
            Game::CharacterUnitModel* model = Unit(static_cast<int>(i))->GetControllerKind1();
            EXPECT_EQ(model->GetHp(), model->GetMaxHp() * 50 / 100);
        }
    }
}
}  // namespace GoalTests
