// The scenario player on engine objects: a scenario of the test's own rows (added to the compiled-in
// table) run frame by frame on the hand-moved clock, with the hub scene's component or the play controller as the host.
// The chapter arithmetic, the grouping of lines into talks, the start row, the batches and their
// waits, and the content faults that would stop a story for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/PlayHud/PressScaleButton.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIEventTrigger.h"
#include "Kits/NGUI/UITweener.h"
#include "Game/UI/Guide/HighlightPointer.h"
#include "Game/Scene/IntTag.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Player/ResourceManager.h"

namespace ScenarioPlayerTests
{
using Game::SceneObjectController;

// A row of the test's scenario: its keyword index (-1: a line of dialogue), its delay in
// hundredths, its actor and first argument.
struct StepRow
{
    int32_t kind;
    int32_t wait;
    const char* actor = "";
    const char* param = "";
    const char* param2 = "";
};

class ScenarioPlayerTest : public FieldSceneTest
{
protected:
    static constexpr int32_t kFirstId = 900001;
    static constexpr const char* kScene = "scene_test";

    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        CapturedLog::Lines().clear();
        Game::GameLog::SetSink(&CapturedLog::Capture);
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        // Chapter 1 not started (at progress 1 the stored step reads as the chapter's last).
        SceneObjectController::SetProgress(0);
        m_Hub = AddScript<Game::SceneAnimLogic03>(MakeGameObject("Hub"));
        m_Player = SceneObjectController::get_Instance();
        m_Player->Stop();
        m_Player->SetHost(m_Hub);
    }
    void TearDown() override
    {
        m_Player->Stop();
        m_Player->SetHost(nullptr);
        Game::GameLog::SetSink(nullptr);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    // The rows as one scenario from kFirstId on, in episode 1.
    static void AddScenario(const std::vector<StepRow>& rows, int32_t episode = 1)
    {
        auto* steps = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
        const cv::Str none = cv::EmptyString();
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const int32_t id = kFirstId + static_cast<int32_t>(i);
            const StepRow& r = rows[i];
            const cv::Str command = r.kind >= 0
                                        ? cv::Str(const_cast<System::String*>(Game::MasterTexts::kScenarioCommands[r.kind]))
                                        : cv::Str("narration");
            ASSERT_TRUE(steps->AddRow(id, id, episode, id, id + 1, r.wait, cv::Str(kScene), command, none, cv::Str(r.actor),
                                      cv::Str(r.param), cv::Str(r.param2), none, none, none, 0));
        }
    }
    // The compiled-in rows again (the tables and the singletons made anew) and a new player.
    void Fresh()
    {
        m_Player->Stop();
        VexraEngine::Object::DestroyImmediate(m_Player->get_gameObject());
        Game::ResetSingletonsForTests();
        Game::UserProfile::get_Instance()->CreateNew(CV_LIT(u""), 0, false);
        SceneObjectController::SetProgress(0);
        m_Player = SceneObjectController::get_Instance();
        m_Player->SetHost(m_Hub);
    }
    void Frames(int count) { SteppedFrames::Step(m_Time, count); }
    // A play controller on an object with its tag (the commands' field host).
    Game::PlayController* TaggedController()
    {
        GameObject* rig = MakeGameObject("Rig");
        Tag(rig, Game::PlayController::kTag);
        return AddScript<Game::PlayController>(rig);
    }
    // The test's scenario from its first row on the host, frames until it ends (at most maxFrames).
    void RunOn(Game::IScenarioHost* host, int maxFrames)
    {
        m_Player->LoadScenario(kFirstId);
        m_Player->SetHost(host);
        m_Player->Run();
        for (int frames = 0; m_Player->IsScenarioRunning() && frames < maxFrames; ++frames)
            Frames(1);
    }
    // The class of each command, a talk as "talk:<lines>".
    std::vector<std::string> Shape()
    {
        std::vector<std::string> shape;
        for (int32_t i = 0; i < m_Player->CommandCount(); ++i)
        {
            Game::ScenarioCommand* command = m_Player->CommandAt(i);
            if (auto* talk = cv::As<Game::ScenarioTalkCommand>(command))
                shape.push_back("talk:" + std::to_string(talk->StepCount()));
            else
                shape.push_back(command->GetClass()->name);
        }
        return shape;
    }
    static size_t FaultLines(int32_t id)
    {
        return CapturedLog::Count(std::string("scenario ") + kScene + " row " + std::to_string(id) + ":");
    }

    TestTimeAndInputManagers m_Time;
    Game::SceneAnimLogic03* m_Hub = nullptr;
    SceneObjectController* m_Player = nullptr;
};

// Keyword indices of the command table (MasterTexts::kScenarioCommands order).
constexpr int32_t kRelease = 0, kWalk = 1, kMotion = 2, kFocus = 5, kItem = 7, kChapterEnd = 6, kFocusLead = 8, kJoin = 11, kPlace = 12,
                  kSummon = 13, kLock = 14, kLine = -1;

TEST_F(ScenarioPlayerTest, ProgressGivesTheChapterItsFinishedValueAndTheNextStart)
{
    const struct
    {
        int32_t progress, chapter, finished, nextStart, lastFinished;
    } cases[] = {{0, 1, 1, 2, 0}, {1, 1, 1, 2, 1}, {2, 2, 3, 4, 1},  {3, 2, 3, 4, 2},
                 {4, 3, 5, 0, 2}, {5, 3, 5, 0, 3}, {6, 0, 0, 0, -1}, {-1, 0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.progress);
        SceneObjectController::SetProgress(c.progress);
        EXPECT_EQ(SceneObjectController::GetCurrentChapter(), c.chapter);
        EXPECT_EQ(SceneObjectController::GetChapterFinishedProgress(), c.finished);
        EXPECT_EQ(SceneObjectController::GetNextChapterStartProgress(), c.nextStart);
        EXPECT_EQ(SceneObjectController::GetLastFinishedChapter(), c.lastFinished);
    }
}

// Guided play is a rule over the session, the linked party value and the scene, in that order: a
// session that holds the player's progress (signed in, a loaded profile, progress above 0) ends
// it; a linked value of 2 or 3 ends it; in the home scene it lasts while the stored step is before
// the prologue's last row, on the field while the play is the guided one (state 4), elsewhere always.
TEST_F(ScenarioPlayerTest, GuidedPlayFollowsTheSessionTheLinkedValueAndTheScene)
{
    const int32_t lastOpening = SceneObjectController::LastOpeningStepId();
    ASSERT_GT(lastOpening, 0) << "the shipped rows hold the opening scenario";
    const struct
    {
        const char* what;
        bool signedIn;
        int32_t progress, linked, scene, state, step;
        bool guided;
    } cases[] = {
        {"a new player before any scene", false, 0, 0, 0, 0, 0, true},
        {"signed in at progress 0", true, 0, 0, 0, 0, 0, true},
        {"progress 1 signed out", false, 1, 0, 0, 0, 0, true},
        {"signed in at progress 1", true, 1, 0, 0, 0, 0, false},
        {"signed in at progress 1, home before the prologue's end", true, 1, 0, 2, 0, 0, false},
        {"linked value 2", false, 0, 2, 0, 0, 0, false},
        {"linked value 3", false, 0, 3, 0, 0, 0, false},
        {"linked value 1", false, 0, 1, 0, 0, 0, true},
        {"linked value 4", false, 0, 4, 0, 0, 0, true},
        {"home before the prologue's last row", false, 0, 0, 2, 0, lastOpening - 1, true},
        {"home at the prologue's last row", false, 0, 0, 2, 0, lastOpening, false},
        {"home past the prologue", false, 0, 0, 2, 0, lastOpening + 1, false},
        {"the field in the guided play", false, 0, 0, 3, 4, 0, true},
        {"the field in a served play", false, 0, 0, 3, 1, 0, false},
        {"the title", false, 0, 0, 1, 1, lastOpening, true},
        {"the battle scene", false, 0, 0, 4, 1, lastOpening, true},
    };
    Game::ServerSession* session = Game::ServerSession::get_Instance();
    const int64_t playerId = session->GetPlayerId();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        session->SetPlayerId(c.signedIn ? 7 : 0);
        SceneObjectController::SetProgress(c.progress);
        records->linkedValue = c.linked;
        profile->SetCurrentScene(c.scene);
        profile->SetStateCode(c.state, false);
        SceneObjectController::SetStoredStepId(c.step);
        EXPECT_EQ(SceneObjectController::IsGuidedPlay(), c.guided);
    }
    session->SetPlayerId(playerId);
    records->linkedValue = 0;
    profile->SetCurrentScene(0);
    profile->SetStateCode(0, false);
    SceneObjectController::SetProgress(0);
}

TEST_F(ScenarioPlayerTest, LinesNextToEachOtherAreOneTalkAndACommandSplitsThem)
{
    const struct
    {
        const char* name;
        std::vector<StepRow> rows;
        int32_t start;  // offset from kFirstId
        std::vector<std::string> shape;
    } cases[] = {
        {"all dialogue", {{kLine, 50}, {kLine, 50}, {kLine, -1}}, 0, {"talk:3"}},
        {"lines, command, lines",
         {{kLine, 50}, {kLine, 50}, {kLock, 0}, {kLine, 50}, {kLine, 50}},
         0,
         {"talk:2", "InputLockCommand", "talk:2"}},
        {"from a row inside", {{kLine, 50}, {kRelease, 0}, {kLine, 50}}, 1, {"InputLockCommand", "talk:1"}},
        {"two commands", {{kSummon, 0}, {kItem, -1}}, 0, {"UnitSummonCommand", "WaitForItemCommand"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        AddScenario(c.rows);
        m_Player->LoadScenario(kFirstId + c.start);
        EXPECT_EQ(Shape(), c.shape);
        EXPECT_EQ(m_Player->GetLastStepId(), kFirstId + static_cast<int32_t>(c.rows.size()) - 1);
        EXPECT_EQ(SceneObjectController::GetStoredStepId(), kFirstId + c.start);
    }
    // A talk takes its delay and callback from its first line.
    Fresh();
    AddScenario({{kLine, -1}, {kLine, 50}});
    m_Player->LoadScenario(kFirstId);
    EXPECT_FLOAT_EQ(m_Player->CommandAt(0)->GetDelay(), -0.01f);
    EXPECT_FALSE(m_Player->CommandAt(0)->IsWaitedFor());
}

TEST_F(ScenarioPlayerTest, TheStartRowIsTheStoredStepOrTheFirstRowWithOneLineForAnIdNoRowHas)
{
    auto* steps = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
    const int32_t first = steps->GetAt(0)->id;
    const cv::Str firstScene = steps->GetAt(0)->sceneKey;
    Game::SecurePrefs::SetInt(CV_LIT(u"scenario_test_other"), 42);
    const struct
    {
        const char* name;
        const char* stored;  // the stored text of the step id
        size_t errorLines;
    } cases[] = {{"0", "0", 0},
                 {"an id no row has", "424242", 1},
                 // The preferences log their own line for it and read 0.
                 {"text that is no number", "x1y", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog::Lines().clear();
        Game::SecurePrefs::SetString(Game::UserProfile::StoredStepKey(), cv::Str(c.stored));
        m_Player->LoadScenario(SceneObjectController::GetStoredStepId());
        EXPECT_EQ(SceneObjectController::GetStoredStepId(), first);
        ASSERT_GT(m_Player->CommandCount(), 0);
        EXPECT_EQ(Utf8Of(m_Player->scenario), Utf8Of(firstScene));
        EXPECT_EQ(CapturedLog::Lines().size(), c.errorLines);
        EXPECT_EQ(Game::SecurePrefs::GetInt(CV_LIT(u"scenario_test_other"), 0), 42) << "nothing else stored is lost";
    }
}

TEST_F(ScenarioPlayerTest, ABatchStartsUpToItsWaitedForCommandInOneFrameAndOnlyThatOneStartsTheNext)
{
    // A lock not waited for (-0.01 s), a release waited for 0.5 s, then a lock and a release.
    AddScenario({{kLock, -1}, {kRelease, 50}, {kLock, 0}, {kRelease, 0}});
    m_Player->LoadScenario(kFirstId);
    m_Player->Run();
    EXPECT_TRUE(m_Hub->inputLocked) << "the first command ran in the frame of Run";
    EXPECT_EQ(m_Player->nextIndex, 2) << "both started";
    EXPECT_EQ(SceneObjectController::GetStoredStepId(), kFirstId + 1);
    const int32_t scanned = m_Player->scannedCount;
    m_Player->Run();
    EXPECT_EQ(m_Player->nextIndex, 2) << "Run while a batch waits does nothing";
    EXPECT_EQ(m_Player->scannedCount, scanned);
    Frames(4);
    EXPECT_TRUE(m_Hub->inputLocked) << "0.4 s: the release still waits";
    EXPECT_EQ(m_Player->nextIndex, 2);
    // The release at 0.5 s continues the story: the lock (delay 0) at its next frame.
    for (int frames = 0; m_Player->IsScenarioRunning() && frames < 10; ++frames)
        Frames(1);
    EXPECT_FALSE(m_Player->IsScenarioRunning());
    EXPECT_EQ(m_Player->nextIndex, 4);
    EXPECT_FALSE(m_Hub->inputLocked) << "the finished scenario releases the input";
    EXPECT_TRUE(CapturedLog::Lines().empty());
}

// A talk reaches popup 4 as its script: the presenter reads script lines, and rows handed to it as
// they are would show nothing and close the talk at once.
TEST_F(ScenarioPlayerTest, ATalksLinesBecomeThePresentersScriptLines)
{
    namespace Texts = Game::MasterTexts;
    using Presenter = Game::DialoguePresenter;
    auto text = [](const System::String& literal) { return cv::Str(const_cast<System::String*>(&literal)); };
    const struct
    {
        const System::String* command;
        const System::String* box;
        const System::String* actor;
        const char16_t* expectedCommand;
        const char16_t* expectedStyle;
        const char16_t* expectedPortrait;
    } cases[] = {
        {&Texts::kMessageSpeaker, &Texts::kBoxLeft, &Texts::kPlayerActor, Presenter::kDialogueCommand, Presenter::kLeftStyle,
         Presenter::kNameMarker},
        {&Texts::kMessageSpeaker, &Texts::kBoxRight, nullptr, Presenter::kDialogueCommand, Presenter::kRightStyle, u"hero"},
        {&Texts::kMessageNarration, &Texts::kBoxPlain, nullptr, Presenter::kNarrationCommand, u"", u"hero"},
        {&Texts::kMessageStaged, &Texts::kAbsent, nullptr, Presenter::kPlainCommand, u"", u"hero"},
    };
    auto* steps = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
    const cv::Str none = cv::EmptyString();
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const int32_t id = kFirstId + static_cast<int32_t>(i);
        ASSERT_TRUE(steps->AddRow(id, id, 1, id, id + 1, 50, cv::Str(kScene), text(*c.command), none,
                                  c.actor != nullptr ? text(*c.actor) : cv::Str("hero"), cv::Str("second"), none,
                                  text(*c.box), none, none, 22));
    }
    m_Player->LoadScenario(kFirstId);
    ASSERT_EQ(Shape(), (std::vector<std::string>{"talk:4"}));
    auto* talk = cv::As<Game::ScenarioTalkCommand>(m_Player->CommandAt(0));
    cv::List<Game::DialogueScriptLine*>* lines = talk->ScriptLines();
    auto Is = [](cv::Str value, const char16_t* expected) {
        const std::u16string want(expected);
        if (value.IsNull() || value.Length() != static_cast<int32_t>(want.size()))
            return false;
        for (int32_t k = 0; k < value.Length(); ++k)
            if (value[k] != want[static_cast<size_t>(k)])
                return false;
        return true;
    };
    ASSERT_EQ(lines->get_Count(), 4);
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        const auto& c = cases[i];
        Game::DialogueScriptLine* line = lines->get_Item(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(line->lineId, kFirstId + i);
        EXPECT_TRUE(Is(line->command, c.expectedCommand));
        EXPECT_TRUE(Is(line->style, c.expectedStyle));
        EXPECT_TRUE(Is(line->portrait, c.expectedPortrait));
        EXPECT_EQ(Utf8Of(line->secondText), "second");
        EXPECT_EQ(line->textSize, 22);
    }
}

// Each fault would keep the story waiting for good: it ends, with one line naming the row.
TEST_F(ScenarioPlayerTest, ContentThatWouldStopTheStoryEndsWithALineNamingTheRow)
{
    const struct
    {
        const char* name;
        std::vector<StepRow> rows;
        int32_t faultRow;  // offset from kFirstId
    } cases[] = {
        {"nothing waited for after the current command", {{kRelease, 0}, {kLock, -1}, {kLock, -1}}, 1},
        {"a motion whose character is not in the scene", {{kMotion, 0, "nobody", "pose"}}, 0},
        {"an item no table names", {{kItem, 0, "", "no_such_item"}}, 0},
        {"a summon over a missing ground point", {{kSummon, 0, "hero", "77"}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        CapturedLog::Lines().clear();
        AddScenario(c.rows);
        m_Player->LoadScenario(kFirstId);
        m_Hub->inputLocked = false;
        m_Player->Run();
        for (int frames = 0; m_Player->IsScenarioRunning() && frames < 10; ++frames)
            Frames(1);
        EXPECT_FALSE(m_Player->IsScenarioRunning());
        EXPECT_EQ(m_Player->nextIndex, static_cast<int32_t>(c.rows.size()));
        EXPECT_FALSE(m_Hub->inputLocked) << "the input is released";
        EXPECT_EQ(FaultLines(kFirstId + c.faultRow), 1u);
        EXPECT_EQ(CapturedLog::Lines().size(), 1u);
    }
}
// On the field the play controller hosts the commands: the actors are the battle units (the player
// actor the lead, others by actor key or number) and the points are named objects.
TEST_F(ScenarioPlayerTest, OnTheFieldTheCommandsMoveFocusAndPlaceTheBattleUnits)
{
    Game::PlayController* controller = TaggedController();
    auto point = [this](const char* name, Vector3f at) { TransformOf(MakeGameObject(name)).SetPosition(at); };
    point("PointA", Vector3f(2, 0, 0));
    point("PointB", Vector3f(2, 0, 3));
    struct Expected
    {
        Vector3f lead, second;
        bool secondShown;
        const char* focused;  // the object the camera was asked to follow ("" none)
    };
    const struct
    {
        const char* name;
        std::vector<StepRow> rows;
        Expected expected;
    } cases[] = {
        {"the player actor walks between two points", {{kWalk, 0, "", "PointA", "PointB"}}, {{2, 0, 3}, {5, 0, 0}, true, ""}},
        {"an actor key walks", {{kWalk, 0, "mira", "PointB", "PointA"}}, {{0, 0, 0}, {2, 0, 0}, true, ""}},
        {"the camera on the lead unit", {{kFocusLead, 0}}, {{0, 0, 0}, {5, 0, 0}, true, "Lead"}},
        {"the camera on a named point", {{kFocus, 0, "PointB"}}, {{0, 0, 0}, {5, 0, 0}, true, "PointB"}},
        {"unit 1 placed on a point", {{kPlace, 0, "1", "PointB"}}, {{0, 0, 0}, {2, 0, 3}, true, ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        CapturedLog::Lines().clear();
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        Game::BattleUnit* lead = units->Add(nullptr, 0, {0, 0});
        lead->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Lead"))));
        Game::BattleUnit* second = units->Add(nullptr, 0, {5, 0});
        second->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Mira"))));
        second->root->set_position(Vector3f(5, 0, 0));
        second->actorKey = cv::Str("mira");
        second->actorId = 1201;
        controller->cameraTargets->Clear();
        AddScenario(c.rows);
        RunOn(controller, 40);
        EXPECT_FALSE(m_Player->IsScenarioRunning());
        EXPECT_EQ(lead->GetPosition(), c.expected.lead);
        EXPECT_EQ(second->GetPosition(), c.expected.second);
        EXPECT_EQ(second->root->get_gameObject()->get_activeSelf(), c.expected.secondShown);
        std::string focused;
        for (System::Object* target : *controller->cameraTargets)
            if (auto* transform = cv::As<VexraEngine::Transform>(target))
                focused += Utf8Of(transform->get_name());
        EXPECT_EQ(focused, c.expected.focused);
        EXPECT_EQ(CapturedLog::Count("scenario"), 0u) << "no content fault";
        VexraEngine::Object::DestroyImmediate(lead->root->get_gameObject());
        VexraEngine::Object::DestroyImmediate(second->root->get_gameObject());
    }
}
// The join and the summon make new units through the play controller: a joining character takes its
// figure's place in the party (or the cell beside the party's last unit) and the roster's party
// list, a summoned one stands on the enemy side on the cell under its point at its level. An id no
// row has, a cell a unit stands on and one outside the field are refused with one line each and
// leave the lists and the figure as they were.
TEST_F(ScenarioPlayerTest, TheJoinAndTheSummonAddUnitModelsOnTheirCellsOrAreRefusedWithALine)
{
    Game::PlayController* controller = TaggedController();
    Frames(1);  // its start (and the lines of the parts this scene lacks)
    // The stage's views the new units' bodies are made from.
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    for (const char* view : {"party0", "party1", "party2", "party3", "enemy0"})
        resources->AddEntry((std::string("stage/") + view).c_str(), MakeGameObject(view)->GetInstanceID());
    auto point = [this](const char* name, Vector3f at) { TransformOf(MakeGameObject(name)).SetPosition(at); };
    // Cells 32,30, 30,30 (the lead's) and 70,30.
    point("PointA", Vector3f(2, 0, 0));
    point("OnLead", Vector3f(0, 0, 0));
    point("Outside", Vector3f(40, 0, 0));
    struct Expected
    {
        const char* party;    // the party's units: character@cell
        const char* enemies;  // the engaged enemies: character@cell level
        int32_t rosterAdds;
        bool figureShown;
        size_t lines;
    };
    const struct
    {
        const char* name;
        StepRow row;
        Expected expected;
    } cases[] = {
        {"an ally joins in place of its figure", {kJoin, 0, "100003"}, {"0@30,30 100003@31,30", "", 1, false, 0}},
        {"an ally without a figure joins beside the party's last unit",
         {kJoin, 0, "100004"},
         {"0@30,30 100003@31,30 100004@32,30", "", 1, true, 0}},
        {"an enemy is summoned under a point at its level",
         {kSummon, 0, "100005", "PointA", "7"},
         {"0@30,30 100003@31,30", "100005@32,30 7", 0, true, 0}},
        {"a join of an id no row has", {kJoin, 0, "999"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
        {"a join of an actor's name", {kJoin, 0, "elder"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
        {"a summon of an actor's name without a point", {kSummon, 0, "hero"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
        {"a summon of an id no row has", {kSummon, 0, "999", "PointA"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
        {"a summon onto a unit's cell", {kSummon, 0, "100005", "OnLead"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
        {"a summon off the field", {kSummon, 0, "100005", "Outside"}, {"0@30,30 100003@31,30", "", 0, true, 1}},
    };
    auto cells = [](cv::List<Game::BattleUnit*>* list, bool level) {
        std::string text;
        for (Game::BattleUnit* unit : *list)
        {
            const Vector3f at = unit->GetPosition();
            const Vector3f standing = Game::GameSceneManager::WorldOfCell(unit->GetCell());
            EXPECT_EQ(at, standing) << "the unit stands on its cell";
            text += (text.empty() ? "" : " ") + std::to_string(unit->actorId) + "@" + std::to_string(unit->GetCell().x) + "," +
                    std::to_string(unit->GetCell().y) + (level ? " " + std::to_string(unit->Level) : "");
        }
        return text;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        CapturedLog::Lines().clear();
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        Game::BattleUnit* lead = units->Add(nullptr, 0, {30, 30});
        lead->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Lead"))));
        Game::BattleUnit* figure = units->Add(nullptr, 0, {31, 30});
        figure->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Figure"))));
        figure->root->set_position(Vector3f(1, 0, 0));
        figure->actorId = 100003;
        auto* party = Game::UnitRosterManager::get_Instance()->GetPartyUnitList();
        const int32_t partyBefore = party->get_Count();
        AddScenario({c.row});
        RunOn(controller, 40);
        EXPECT_FALSE(m_Player->IsScenarioRunning());
        EXPECT_EQ(cells(units->PlayerUnits, false), c.expected.party);
        EXPECT_EQ(cells(units->EngagedEnemies, true), c.expected.enemies);
        for (Game::BattleUnit* enemy : *units->EngagedEnemies)
            EXPECT_TRUE(enemy->IsOpposing() && enemy->GetTeam()) << "on the enemy side";
        EXPECT_EQ(party->get_Count() - partyBefore, c.expected.rosterAdds);
        EXPECT_EQ(figure->root->get_gameObject()->get_activeSelf(), c.expected.figureShown);
        EXPECT_EQ(CapturedLog::Lines().size(), c.expected.lines);
        for (cv::List<Game::BattleUnit*>* list : {units->PlayerUnits, units->EngagedEnemies})
            for (Game::BattleUnit* unit : *list)
                VexraEngine::Object::DestroyImmediate(unit->root->get_gameObject());
        if (Game::IsLiveObject(figure->root))
            VexraEngine::Object::DestroyImmediate(figure->root->get_gameObject());
    }
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}
// A stage entered from the area select (its states 1 and 4) or in the story's state 3 serves its
// scenario through the field's play controller, so that the commands' input locks and look-ups
// reach the field; the hub's state 2 takes only the hub scene's component (none here).
TEST_F(ScenarioPlayerTest, AFieldsScenarioReachesThePlayControllerInTheStatesAStageIsEnteredIn)
{
    // The scene's own hosts only: a hub or play controller another suite of the process left
    // would be found instead.
    VexraEngine::Object::DestroyImmediate(m_Hub->get_gameObject());
    m_Hub = nullptr;
    while (auto* left = VexraEngine::Object::FindObjectOfType<Game::SceneAnimLogic03>())
        VexraEngine::Object::DestroyImmediate(left->get_gameObject());
    while (auto* left = VexraEngine::Object::FindObjectOfType<Game::PlayController>())
        VexraEngine::Object::DestroyImmediate(left->get_gameObject());
    Game::PlayController* controller = TaggedController();
    const struct
    {
        int32_t state;
        bool reached;
    } cases[] = {{1, true}, {4, true}, {3, true}, {2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        Fresh();
        controller->inputLocked = false;
        Game::UserProfile::get_Instance()->SetStateCode(c.state, false);
        m_Player->SetHost(nullptr);
        m_Player->SetInputLock(true);
        EXPECT_EQ(controller->inputLocked, c.reached);
        EXPECT_EQ(m_Player->HasHost(), c.reached);
    }
}
// Every shipped join and summon either builds its unit or ends its step with one line that names its
// scenario and row: the rows whose actor is a name (no character id) and the summons without a
// point cannot be resolved from the tables, and must not hold the story.
TEST_F(ScenarioPlayerTest, EveryShippedJoinAndSummonBuildsItsUnitOrEndsWithALineNamingItsRow)
{
    Game::PlayController* controller = TaggedController();
    Frames(1);
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    for (const char* view : {"party0", "party1", "party2", "party3", "enemy0"})
        resources->AddEntry((std::string("stage/") + view).c_str(), MakeGameObject(view)->GetInstanceID());
    const cv::Str join(const_cast<System::String*>(Game::MasterTexts::kScenarioCommands[kJoin]));
    const cv::Str summon(const_cast<System::String*>(Game::MasterTexts::kScenarioCommands[kSummon]));
    auto* table = Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable();
    int32_t checked = 0;
    for (Game::ScenarioStepRecord* row : *table->GetAll())
    {
        const bool isJoin = row->command == join;
        if (!isJoin && row->command != summon)
            continue;
        ++checked;
        SCOPED_TRACE(row->id);
        Fresh();
        CapturedLog::Lines().clear();
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        Game::BattleUnit* lead = units->Add(nullptr, 0, {30, 30});
        lead->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("Lead"))));
        const int32_t before = units->PlayerUnits->get_Count() + units->EngagedEnemies->get_Count();
        Game::ScenarioCommand* command = Game::ScenarioCommandTable::Make(isJoin ? kJoin : kSummon);
        command->Init(row, cv::Bind<&SceneObjectController::OnCommandFinished>(m_Player));
        m_Player->SetHost(controller);
        m_Player->LoadCommand(command);
        m_Player->Run();
        for (int frames = 0; m_Player->IsScenarioRunning() && frames < 40; ++frames)
            Frames(1);
        EXPECT_FALSE(m_Player->IsScenarioRunning()) << "the step ends";
        const int32_t built = units->PlayerUnits->get_Count() + units->EngagedEnemies->get_Count() - before;
        if (built == 0)
        {
            ASSERT_EQ(CapturedLog::Lines().size(), 1u);
            // (The command runs alone here, outside its scenario: the line's scene key is empty.)
            const std::string names = " row " + std::to_string(row->id) + ": ";
            EXPECT_EQ(CapturedLog::Lines()[0].rfind("scenario ", 0), 0u) << CapturedLog::Lines()[0];
            EXPECT_NE(CapturedLog::Lines()[0].find(names), std::string::npos) << CapturedLog::Lines()[0];
        }
        for (cv::List<Game::BattleUnit*>* list : {units->PlayerUnits, units->EngagedEnemies})
            for (Game::BattleUnit* unit : *list)
                if (Game::IsLiveObject(unit->root))
                    VexraEngine::Object::DestroyImmediate(unit->root->get_gameObject());
    }
    EXPECT_GT(checked, 0) << "the shipped rows hold joins and summons";
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}
// The chapter's last step on the field completes it: the progress is set and sent as request 1309
// (action 3, the value 1 and the new progress), pending while it cannot go out; its answer or its
// failure (a line) marks the first record and suspends the play (whose return home fails here,
// without a scene manager, with its own line).
TEST_F(ScenarioPlayerTest, TheChapterEndOnTheFieldSetsAndSendsTheProgress)
{
    Game::PlayController* controller = TaggedController();
    for (bool answered : {true, false})
    {
        SCOPED_TRACE(answered ? "answered" : "failed");
        Fresh();
        CapturedLog::Lines().clear();
        AddScenario({{kRelease, 0}, {kChapterEnd, 0}});
        Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
        Game::ServerClient::SetInstance(nullptr);
        Game::ServerSession::get_Instance()->SetPlayerId(77);
        RunOn(controller, 10);
        EXPECT_FALSE(m_Player->IsScenarioRunning());
        EXPECT_EQ(SceneObjectController::GetProgress(), 1);
        EXPECT_EQ(m_Player->progressRequests, 1);
        auto* sent = Game::ServerClient::Instance()->FindPendingByCode(1309);
        ASSERT_EQ(sent->get_Count(), 1);
        Game::ParamBag* params = (*sent)[0]->get_Params();
        auto text = [params](const char* key) { return Utf8Of(Game::CommonUtil::ToText(params->Get(cv::Str(key)))); };
        EXPECT_EQ(text("leadNumber"), "3");
        EXPECT_EQ(text("firstText"), "1");
        EXPECT_EQ(text("secondText"), "1") << "the new progress";
        EXPECT_EQ(CapturedLog::Count("Return home"), 0u) << "the play goes on until the answer";
        Game::RequestListener* settle = answered ? (*sent)[0]->message->Completed : (*sent)[0]->message->Failed;
        ASSERT_NE(settle, nullptr);
        settle->Invoke((*sent)[0]);
        EXPECT_EQ(CapturedLog::Count("scenario: the chapter's progress was not delivered"), answered ? 0u : 1u);
        EXPECT_EQ(CapturedLog::Count("Return home"), 1u) << "the play is suspended: it returns home";
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerSession::get_Instance()->SetPlayerId(0);
        Game::ServerClient::SetInstance(nullptr);
    }
}

// The field builder asks which step a stage's scenario starts at: the stored step inside the current
// chapter, else the chapter's first row; none once the chapter's story is done.
TEST_F(ScenarioPlayerTest, AStagesScenarioStartsAtTheStoredStepOfTheChapterOrItsFirstRow)
{
    const int32_t first1 = m_Player->GetFirstStepIdOfChapter(1);
    const int32_t first2 = m_Player->GetFirstStepIdOfChapter(2);
    ASSERT_NE(first1, 0);
    ASSERT_NE(first2, 0);
    int32_t inside1 = 0;
    for (Game::ScenarioStepRecord* row : *Game::MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (row->episode == 1 && row->id != first1 && inside1 == 0)
            inside1 = row->id;
    ASSERT_NE(inside1, 0);
    const struct
    {
        int32_t progress, stored, step;
    } cases[] = {{0, 0, first1}, {0, inside1, inside1}, {2, inside1, first2}, {2, first2, first2}, {1, inside1, 0},
                 {6, first1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " stored " << c.stored);
        SceneObjectController::SetProgress(c.progress);
        SceneObjectController::SetStoredStepId(c.stored);
        EXPECT_EQ(SceneObjectController::FindStageStep(), c.step);
    }
    // Its run loads the scenario of the step and starts it.
    SceneObjectController::SetProgress(0);
    SceneObjectController::RunStageStep(inside1);
    EXPECT_GT(m_Player->nextIndex, 0);
    EXPECT_GE(SceneObjectController::GetStoredStepId(), inside1);
    Fresh();
}
// The field builder asks for the scenario of a stage's map: the first row whose scene key is the
// map's name in the current chapter, else that scenario's first row in any chapter; a map no row
// names has none.
TEST_F(ScenarioPlayerTest, AStagesMapNamesItsScenarioFirstInTheCurrentChapter)
{
    const struct
    {
        int32_t progress;
        const char16_t* map;
        int32_t step;
    } cases[] = {
        {0, u"scene_prologue", 611001}, {0, u"scene_forest", 611081},  {2, u"scene_harbor", 611178},
        {0, u"scene_harbor", 611178},   {3, u"scene_prologue", 611001}, {0, u"map_field_01", 0},
        {0, u"", 0},
    };
    for (const auto& c : cases)
    {
        const cv::Str map(cv::NewString(c.map, static_cast<int32_t>(std::char_traits<char16_t>::length(c.map))));
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << " map " << Utf8Of(map));
        SceneObjectController::SetProgress(c.progress);
        EXPECT_EQ(SceneObjectController::FindMapStep(map), c.step);
    }
    EXPECT_EQ(SceneObjectController::FindMapStep(cv::Str()), 0) << "no map name";
    SceneObjectController::SetProgress(0);
}
// The story placements' tests over the shipped rows: scenario n (the n-th of the table: prologue,
// village, forest, ruins, castle, harbor, summit) is passed once the stored step is past its last row,
// so a stage of the village (its first row stored as its scenario starts) has passed the prologue
// only; a number no scenario has is passed. The scenario's material is the ore of the first
// scenario's marker, held once either list of the material store counts it.
TEST_F(ScenarioPlayerTest, AStoryStagesPlacementsPassTheScenariosBeforeTheStoredStepsAndFindTheirMaterial)
{
    const struct
    {
        int32_t stored;
        const char* passed;  // scenarios 1..8: 1 passed, 0 not
    } cases[] = {
        {0, "00000001"},      {611001, "00000001"}, {611071, "00000001"}, {611072, "10000001"},
        {611081, "11000001"}, {611106, "11100001"}, {611121, "11110001"}, {611177, "11110001"},
        {611178, "11111001"}, {611277, "11111101"}, {611278, "11111111"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored step " << c.stored);
        SceneObjectController::SetStoredStepId(c.stored);
        std::string passed;
        for (int32_t n = 1; n <= 8; ++n)
            passed += SceneObjectController::IsNumberedScenarioPassed(n) ? '1' : '0';
        EXPECT_EQ(passed, c.passed);
    }
    EXPECT_TRUE(SceneObjectController::IsNumberedScenarioPassed(0)) << "no scenario is numbered 0";

    EXPECT_FALSE(SceneObjectController::IsScenarioMaterialHeld());
    Game::MaterialInventory::get_Instance()->AddMaterial(1, 9000001, 220100, 1, false);
    EXPECT_FALSE(SceneObjectController::IsScenarioMaterialHeld()) << "another material";
    Game::MaterialInventory::get_Instance()->AddMaterial(2, 9000002, 220107, 1, false);
    EXPECT_TRUE(SceneObjectController::IsScenarioMaterialHeld()) << "the ore, in the second list";
    Fresh();
    Game::MaterialInventory::get_Instance()->AddMaterial(1, 9000003, 220107, 1, false);
    EXPECT_TRUE(SceneObjectController::IsScenarioMaterialHeld()) << "the ore, in the first list";
    SceneObjectController::SetStoredStepId(0);
}
// The stored step is the device's: a text that is no number reads as 0 and an id no row has as the
// chapter's first row, each with one error line however often it is read; the store is mended.
TEST_F(ScenarioPlayerTest, AStoredStepThatDoesNotParseOrNamesNoRowStartsTheChaptersFirstRowWithOneLine)
{
    const int32_t first1 = m_Player->GetFirstStepIdOfChapter(1);
    const struct
    {
        const char* name;
        const char16_t* stored;
    } cases[] = {{"a text that is no number", u"step six"}, {"an id no row has", u"999999"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog::Lines().clear();
        // The store's own complaint goes to the engine's log, the player's to the game's.
        LogCapture engineLog;
        SceneObjectController::SetProgress(0);
        Game::SecurePrefs::SetString(Game::UserProfile::StoredStepKey(),
                                     cv::Str(cv::NewString(c.stored, static_cast<int32_t>(std::char_traits<char16_t>::length(c.stored)))));
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(SceneObjectController::FindStageStep(), first1);
        EXPECT_EQ(CapturedLog::Lines().size() + engineLog.Count(), 1u);
        const int32_t stored = SceneObjectController::GetStoredStepId();
        EXPECT_TRUE(stored == 0 || stored == first1) << stored;
    }
}
// Guided play: the tap guide points its finger (the highlight pointer, the widget lifted above its
// blocker) at the widget its keyword names under the interface root and waits for that widget's tap:
// a tap on another button does not continue; the guided one hides the finger, puts the widget back
// and continues once (its handler removes itself, a second tap does nothing). A widget without a
// button takes its event trigger's click; the unit keyword points at the lead's panel's button, a
// kit button or the game's press button (whose press continues, as on the field's panels). A
// keyword the table does not have or without a path hides the finger and continues; a widget not
// found, one nothing can tap (with a line) and a unit panel without its button continue at once.
TEST_F(ScenarioPlayerTest, TheGuidedTapPointsItsFingerAtItsWidgetAndOnlyThatWidgetsTapContinues)
{
    constexpr int32_t kTapGuide = 10;
    GameObject* root = MakeGameObject("UI Root");
    Tag(root, "UIRoot");
    GameObject* top = MakeGameObject("HudTop", &TransformOf(root));
    GameObject* gaugeObject = MakeGameObject("GaugeButton", &TransformOf(top));
    auto* gauge = AddScript<NGUI::UIButton>(gaugeObject);
    auto* other = AddScript<NGUI::UIButton>(MakeGameObject("Other", &TransformOf(top)));
    GameObject* bottom = MakeGameObject("HudBottom", &TransformOf(root));
    GameObject* stopObject = MakeGameObject("StopButton", &TransformOf(bottom));
    auto* stop = AddScript<NGUI::UIEventTrigger>(stopObject);
    // The unit panels: the lead's (tagged with its data id) holds the action button.
    GameObject* hud = MakeGameObject("FieldHud", &TransformOf(root));
    GameObject* slots = MakeGameObject("FieldSlots", &TransformOf(hud));
    GameObject* otherPanel = MakeGameObject("Panel0", &TransformOf(slots));
    AddScript<NGUI::UIButton>(MakeGameObject("ActionButton", &TransformOf(otherPanel)));
    GameObject* leadPanel = MakeGameObject("Panel1", &TransformOf(slots));
    auto* action = AddScript<NGUI::UIButton>(MakeGameObject("ActionButton", &TransformOf(leadPanel)));
    auto* lead = cv::New<Game::BattleUnit>();
    lead->SetController(GameTests::TestUnitController::Make(1, 7001, 60, 60));
    ASSERT_EQ(lead->GetControllerData(), 7001);
    Game::BattleUnitList::get_Instance()->PlayerUnits->Add(lead);
    AddScript<Game::LongTag>(leadPanel)->set_Value(lead->GetControllerData());
    // Another lead's panel whose action button is the game's press button, as the field's are.
    GameObject* pressPanel = MakeGameObject("Panel2", &TransformOf(slots));
    auto* press = AddScript<Game::UIPressScaleButton>(MakeGameObject("ActionButton", &TransformOf(pressPanel)));
    auto* pressLead = cv::New<Game::BattleUnit>();
    pressLead->SetController(GameTests::TestUnitController::Make(1, 7002, 60, 60));
    AddScript<Game::LongTag>(pressPanel)->set_Value(pressLead->GetControllerData());
    // The finger: the pointer with the container its prefab gives (the hand its fourth child).
    Game::HighlightPointer* pointer = Game::HighlightPointer::GetInstance();
    auto child = [](const char* name, VexraEngine::Transform* parent) {
        auto* object = cv::New<VexraEngine::GameObject>();
        object->Construct(cv::Str(name));
        object->get_transform()->SetParent(parent, false);
        return object->get_transform();
    };
    VexraEngine::Transform* container = child("Container", pointer->get_transform());
    for (const char* name : {"Dim", "Frame", "Glow", "Hand"})
        child(name, container);
    container->GetChild(3)->get_gameObject()->AddComponent<NGUI::TweenPosition>();
    pointer->container = container;
    pointer->pointer = container->GetChild(3);
    pointer->get_gameObject()->SetActive(false);
    auto parentOf = [](GameObject* widget) {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(widget)))->get_parent();
    };
    auto runUntilEnd = [this] {
        for (int frames = 0; m_Player->IsScenarioRunning() && frames < 5; ++frames)
            Frames(1);
    };
    const int32_t handlers = gauge->onClick->get_Count();
    AddScenario({{kTapGuide, 0, "", "guide_gauge"}, {kRelease, 0}});
    m_Player->LoadScenario(kFirstId);
    m_Player->Run();
    Frames(5);
    EXPECT_TRUE(m_Player->IsScenarioRunning()) << "the guide waits for its widget";
    EXPECT_TRUE(pointer->IsShown()) << "the finger shows";
    EXPECT_EQ(parentOf(gaugeObject), container) << "the widget is lifted";
    NGUI::EventDelegate::Execute(other->onClick);
    Frames(2);
    EXPECT_TRUE(m_Player->IsScenarioRunning()) << "a tap off the guided widget does not continue";
    EXPECT_TRUE(pointer->IsShown());
    NGUI::EventDelegate::Execute(gauge->onClick);
    runUntilEnd();
    EXPECT_FALSE(m_Player->IsScenarioRunning());
    EXPECT_FALSE(pointer->IsShown()) << "the tap hides the finger";
    EXPECT_EQ(parentOf(gaugeObject), static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(top))))
        << "the widget is back in its place";
    EXPECT_EQ(gauge->onClick->get_Count(), handlers) << "the handler removed itself";

    const struct
    {
        const char* keyword;
        Game::BattleUnit* lead;
        GameObject* lifted;  // the widget the finger lifts (null: it ends at once)
        cv::List<NGUI::EventDelegate*>* tap;
        size_t lines;
    } cases[] = {
        {"guide_stop", lead, stopObject, stop->onClick, 0},
        {"guide_left", lead, leadPanel, action->onClick, 0},
        {"guide_left", pressLead, pressPanel, press->onPress, 0},
        {"guide_nothing", lead, nullptr, nullptr, 0},
        {"guide_none", lead, nullptr, nullptr, 0},
        {"guide_menu", lead, nullptr, nullptr, 0},
        {"guide_top", lead, nullptr, nullptr, 1},
        {"guide_left", nullptr, nullptr, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keyword << ", lead " << (c.lead != nullptr ? c.lead->GetControllerData() : 0));
        Fresh();
        CapturedLog::Lines().clear();
        // Without the lead no panel is its: the button is looked for in the column itself.
        if (c.lead != nullptr)
            Game::BattleUnitList::get_Instance()->PlayerUnits->Add(c.lead);
        ASSERT_EQ(Game::HighlightPointer::GetInstance(), pointer);
        pointer->get_gameObject()->SetActive(true);  // left showing by an earlier guide
        AddScenario({{kTapGuide, 0, "", c.keyword}, {kRelease, 0}});
        m_Player->LoadScenario(kFirstId);
        m_Player->Run();
        if (c.lifted != nullptr)
        {
            Frames(3);
            EXPECT_TRUE(m_Player->IsScenarioRunning());
            EXPECT_EQ(parentOf(c.lifted), container);
            NGUI::EventDelegate::Execute(c.tap);
        }
        runUntilEnd();
        EXPECT_FALSE(m_Player->IsScenarioRunning());
        if (c.lifted != nullptr || std::string(c.keyword) == "guide_none" || std::string(c.keyword) == "guide_nothing")
        {
            EXPECT_FALSE(pointer->IsShown()) << "the finger is hidden";
        }
        EXPECT_EQ(CapturedLog::Lines().size(), c.lines);
    }
    EXPECT_EQ(Game::TapGuideCommand::GuidePath(cv::Str("guide_party")), Game::TapGuideCommand::GuidePath(cv::Str("guide_member")))
        << "keywords 5 and 10 share their widget";
}

// The area select's guided tap: the event trigger's tap of the area-select keyword gives the open
// area select's record (popup 5) its scene-effect flag back; a closed area select, another
// keyword's trigger and a button's tap leave the record as it was.
TEST_F(ScenarioPlayerTest, TheAreaSelectsGuidedTapMarksTheOpenAreaSelectsRecord)
{
    constexpr int32_t kTapGuide = 10;
    const struct
    {
        const char* what;
        const char* keyword;
        bool button, areaSelectOpen, marked;
    } cases[] = {
        {"the area select's trigger, the area select open", Game::TapGuideCommand::kAreaSelectKeyword, false, true, true},
        {"the area select closed", Game::TapGuideCommand::kAreaSelectKeyword, false, false, false},
        {"another keyword's trigger", "guide_stop", false, true, false},
        {"the area select's widget with a button", Game::TapGuideCommand::kAreaSelectKeyword, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fresh();
        GameObject* root = MakeGameObject("UI Root");
        Tag(root, "UIRoot");
        GameObject* bottom = MakeGameObject("HudBottom", &TransformOf(root));
        cv::List<NGUI::EventDelegate*>* tap = nullptr;
        for (const char* name : {"Row", "StopButton"})
        {
            GameObject* widget = MakeGameObject(name, &TransformOf(bottom));
            const bool guided = std::string(name) == (std::string(c.keyword) == "guide_stop" ? "StopButton" : "Row");
            if (c.button)
            {
                auto* button = AddScript<NGUI::UIButton>(widget);
                tap = guided ? button->onClick : tap;
            }
            else
            {
                auto* trigger = AddScript<NGUI::UIEventTrigger>(widget);
                tap = guided ? trigger->onClick : tap;
            }
        }
        ASSERT_NE(tap, nullptr);
        Game::PopupManager* popups = Game::PopupManager::GetInstance();
        auto* screen = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("AreaSelect"))));
        ASSERT_TRUE(popups->OpenPopup(Game::TapGuideCommand::kAreaSelectPopup, 0, 11, screen, screen, cv::EmptyString(),
                                      cv::EmptyString(), false, 1));
        Game::PopupRecord* record = popups->FindPopup(Game::TapGuideCommand::kAreaSelectPopup);
        ASSERT_NE(record, nullptr);
        record->isOpen = c.areaSelectOpen;
        AddScenario({{kTapGuide, 0, "", c.keyword}, {kRelease, 0}});
        m_Player->LoadScenario(kFirstId);
        m_Player->Run();
        Frames(3);
        ASSERT_TRUE(m_Player->IsScenarioRunning()) << "the guide waits for its tap";
        NGUI::EventDelegate::Execute(tap);
        for (int frames = 0; m_Player->IsScenarioRunning() && frames < 5; ++frames)
            Frames(1);
        EXPECT_FALSE(m_Player->IsScenarioRunning()) << "the tap continues the story";
        EXPECT_EQ(record->sceneEffect, c.marked);
        record->isOpen = false;
        popups->RemovePopup(Game::TapGuideCommand::kAreaSelectPopup);
        VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(root)))->get_gameObject());
    }
}
}  // namespace ScenarioPlayerTests
