// The play controller on a small stage scene: 20 x 20 ground tiles (a goal tile and a dark tile
// among them), a party of three, the tagged stage field and message panel, the input through the
// controller's input source and the stage's screens and server through recording links.
#include <gc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Effects/DamageCalculator.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/Effects/RandomFieldEffect.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/UI/UiHooks.h"
#include "Game/Battle/SlotMotion.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Flow/Scene/ScreenEffects.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Kits/Corvic/Scanned.h"

namespace StageProbe
{
CV_NAMESPACE("StageProbe");
// The field's target search for automatic play: the one target it was given, once.
class OneTargetSearch final : public System::Object, public Game::IFieldTargetSearch
{
public:
    Game::FieldTarget* target = nullptr;
    int32_t searches = 0;
    Vector3f GetLeaderPosition() override { return Vector3f::zero; }
    System::Object* GetLeaderAnchor() override { return nullptr; }
    Game::FieldTarget* FindNextTarget(Game::GridCell, Vector3f) override
    {
        ++searches;
        Game::FieldTarget* found = target;
        target = nullptr;
        return found;
    }
    void FallbackAt(Vector3f) override {}
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(OneTargetSearch, System::Object, CV_INTERFACES(Game::IFieldTargetSearch), CV_NONSERIALIZED(target, searches));
};
}  // namespace StageProbe

namespace
{
using Game::BattleUnit;
using Game::GameSceneManager;
using Game::GridPoint;
using Game::PlayController;

struct Recorded
{
    bool down = false, escape = false, ui = false;
    VexraEngine::Transform* tile = nullptr;
    int reads = 0;
    std::vector<std::string> calls;
};
Recorded& Rec()
{
    static Recorded recorded;
    return recorded;
}
std::string Joined()
{
    std::string all;
    for (const std::string& c : Rec().calls)
        all += (all.empty() ? "" : " ") + c;
    return all;
}

const Game::PlayInputSource kInput = {
    [] {
        ++Rec().reads;
        return Rec().down;
    },
    [] { return Rec().escape; },
    [] { return Rec().tile; },
    [] { return Rec().ui; },
};

Game::PlayStageLink RecordingLink()
{
    Game::PlayStageLink link;
    link.openLeavePopup = [] { Rec().calls.push_back("leave"); };
    link.showNotice = [](cv::Str title, cv::Str) { Rec().calls.push_back("notice:" + Utf8Of(title)); };
    link.sendStageResult = [](int32_t kind, PlayController*) { Rec().calls.push_back("result:" + std::to_string(kind)); };
    link.sendStageRecord = [](int32_t flag) { Rec().calls.push_back("record:" + std::to_string(flag)); };
    link.showResultPopup = [](int32_t popup, int32_t number, PlayController*) {
        Rec().calls.push_back("popup" + std::to_string(popup) + ":" + std::to_string(number));
    };
    link.storeIndex = [](int32_t index) { Rec().calls.push_back("store:" + std::to_string(index)); };
    link.clearStage = [] { Rec().calls.push_back("clear"); };
    return link;
}

std::string Cells(cv::List<GridPoint>* cells)
{
    std::string text;
    for (int32_t i = 0; i < cells->get_Count(); ++i)
        text += (i ? " " : "") + std::to_string((*cells)[i].x) + "," + std::to_string((*cells)[i].y);
    return text;
}

class PlayControllerStageTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 4, "StageField");
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 5, "DarkTile");
        m_Tags->RegisterLayer(9, "FieldGround");
        m_Tags->RegisterLayer(GameSceneManager::kGroundLayer, "FieldObject");
        m_Time.Make(0.0);
        Rec() = Recorded();
        Game::PlayInputSource::Set(kInput);
        Game::PlayStageLink::Set(RecordingLink());
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->SetModeCode(2);
        Game::ServerSession::get_Instance()->SetPlayerId(7);
        // The routines the controller starts wait on the frames' clock.
        s_Frames = 0;
        SetDelayedCallClockSource(&StageClock);
    }
    void TearDown() override
    {
        Game::PlayInputSource::Set({});
        Game::PlayStageLink::Set({});
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }

    // The stage: ground over (0..19, 0..19) with the goal at (15, 10) and a dark tile at (12, 10);
    // the party on (10, 10), (9, 10), (8, 10) facing +x; the controller's Start.
    void BuildStage(bool withStageObjects = true)
    {
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
            {
                if (x == 15 && y == 10)
                    m_Goal = MakeTile(x, y, GameSceneManager::kBaseLayer, "Goal");
                else
                {
                    GameObject* tile = MakeTile(x, y);
                    if (x == 12 && y == 10)
                        Tag(tile, "DarkTile");
                }
            }
        GameSceneManager::GetInstance()->ScanField(nullptr);
        m_Rig = MakeGameObject("CameraRig");
        m_Controller = AddScript<PlayController>(m_Rig);
        if (withStageObjects)
        {
            GameObject* field = MakeGameObject("StageField");
            Tag(field, "StageField");
            m_Field = AddScript<Game::SceneBehaviour07>(field);
            Tag(MakeGameObject("Messages"), "FieldMessage");
            m_Controller->pickupEffectTransform = Script(MakeGameObject("Pickup"));
        }
        m_Controller->pathLine = nullptr;
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        for (int i = 0; i < 3; ++i)
        {
            GameObject* body = MakeGameObject(("Unit" + std::to_string(i)).c_str());
            GameObject* model = MakeGameObject("Model", &TransformOf(body));
            TransformOf(model).SetLocalRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));  // facing +x
            TransformOf(body).SetPosition(Vector3f(10 - i - 30.0f, 0.5f, 10 - 30.0f));
            BattleUnit* unit = units->Add(nullptr, 0, {10 - i, 10});
            unit->hitPoints = unit->maxHitPoints = 100;
            unit->root = Script(body);
            unit->moveTarget = TransformOf(body).GetPosition();
        }
        LogCapture capture;
        NativeOf(m_Controller).CallStart();
        m_StartLog = capture.Console();
        m_StartMessages = 0;
        for (const CapturedMessage& message : capture.Messages())
            m_StartMessages += message.message.find("the stage scene lacks") != std::string::npos ? 1 : 0;
    }
    VexraEngine::Transform* Script(GameObject* object)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
    }
    VexraEngine::Transform* TileAt(int x, int y) { return GameSceneManager::GetInstance()->GetObjectAt(x, y); }
    // One frame: the time, the controller's update, then its routines.
    void Frame(double seconds = 0.1)
    {
        TestTimeAndInputManagers::now += seconds;
        m_Time.time->Update();
        NativeOf(m_Controller).Update();
        ++s_Frames;
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    }
    static DelayedCallClock StageClock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    static inline int32_t s_Frames = 0;
    // A tap: a press, a hold over the tile, the release.
    void Tap(VexraEngine::Transform* tile)
    {
        Rec().down = true;
        Frame();
        Rec().tile = tile;
        Frame();
        Rec().down = false;
        Rec().tile = nullptr;
        Frame();
    }
    BattleUnit* Unit(int i) { return Game::BattleUnitList::get_Instance()->GetAt(i); }
    // Frames until the intro routine hands control over (half a second after the stage began).
    void RunIntro()
    {
        for (int i = 0; i < 20 && m_Controller->inputLocked; ++i)
            Frame();
        ASSERT_FALSE(m_Controller->inputLocked) << "the intro hands control over";
    }

    TestTimeAndInputManagers m_Time;
    GameObject* m_Rig = nullptr;
    PlayController* m_Controller = nullptr;
    Game::SceneBehaviour07* m_Field = nullptr;
    GameObject* m_Goal = nullptr;
    std::string m_StartLog;
    size_t m_StartMessages = 0;
};

TEST_F(PlayControllerStageTest, StartNamesEveryMissingStageObjectOnceAndPlayWaitsForTheStage)
{
    BuildStage(false);
    EXPECT_EQ(m_Controller->missingObjects, 4) << m_StartLog;
    for (const char* role : {"the stage field (tag \"StageField\")", "the message panel (tag \"FieldMessage\")",
                             "the main camera", "the pick-up effect"})
        EXPECT_NE(m_StartLog.find(std::string("Play controller: the stage scene lacks ") + role), std::string::npos)
            << role << "\n" << m_StartLog;
    EXPECT_EQ(m_StartMessages, 4u) << m_StartLog;

    // Paused until the stage begins: no input is read.
    Rec().down = true;
    Frame();
    EXPECT_EQ(Rec().reads, 0);
}

// A stage started before any profile exists (no level record) registers the options all the same.
TEST_F(PlayControllerStageTest, StartWithoutAProfileRegistersTheOptions)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->loaded = false;
    profile->levelInfo = nullptr;
    BuildStage();
    EXPECT_EQ(Game::UserOptions::get_Instance()->playController, static_cast<Game::IPlayController*>(m_Controller));
}

TEST_F(PlayControllerStageTest, PressHoldAndReleasePickATileAndStartTheWalk)
{
    BuildStage();
    EXPECT_EQ(m_Controller->missingObjects, 1) << "no main camera in the test scene: " << m_StartLog;
    m_Controller->stage.BeginStage();
    EXPECT_TRUE(m_Controller->inputLocked) << "until the intro hands control over";
    Rec().down = true;
    Frame();
    EXPECT_FALSE(m_Controller->pointerHeld) << "a locked press is not recorded";
    RunIntro();

    // The press: recorded, the unit ranges shown; the hold picks the tile three cells east.
    Frame();
    EXPECT_TRUE(m_Controller->pointerHeld);
    EXPECT_TRUE(m_Field->unitRangesShown);
    Rec().tile = TileAt(13, 10);
    Frame();
    EXPECT_EQ(m_Controller->pathLength, 3);
    EXPECT_TRUE((*m_Controller->pathCells)[0] == (GridPoint{12, 10}));
    EXPECT_TRUE(m_Controller->walkHalted) << "a picked destination holds the walk until the release";
    EXPECT_FALSE(Unit(0)->get_Flag2());

    // The release: the route from the leader's cell, the destination appended, the first step.
    Rec().down = false;
    Frame();
    EXPECT_FALSE(m_Controller->pointerHeld);
    EXPECT_FALSE(m_Field->unitRangesShown);
    EXPECT_EQ(m_Controller->pathLength, 4);
    EXPECT_EQ(Cells(m_Controller->visitedCells), "11,10");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE((*m_Controller->pathCells)[i] == (GridPoint{10 + i, 10})) << i;
    EXPECT_EQ(m_Controller->pathProgress, 1);
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{11, 10}));
    EXPECT_TRUE(Unit(0)->get_Flag2() && Unit(1)->get_Flag2() && Unit(2)->get_Flag2());

    // Frames walk the party cell by cell to (13, 10); the followers keep behind it.
    for (int i = 0; i < 60 && Unit(0)->get_Flag2(); ++i)
        Frame();
    EXPECT_FALSE(Unit(0)->get_Flag2());
    EXPECT_EQ(Cells(m_Controller->visitedCells), "11,10 12,10 13,10");
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{13, 10}));
    EXPECT_LT(Unit(1)->root->get_position().x, Unit(0)->root->get_position().x);
    EXPECT_LT(Unit(2)->root->get_position().x, Unit(1)->root->get_position().x);
    EXPECT_EQ(Unit(1)->GetCell().y, 10);
    EXPECT_EQ(m_Controller->pathLength, 0);
}

TEST_F(PlayControllerStageTest, APressOverTheInterfaceNeverPicksATileAndAutoPlayReadsNoInput)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Rec().ui = true;
    Rec().down = true;
    Frame();
    EXPECT_TRUE(m_Controller->pointerOverUi);
    Rec().ui = false;
    Rec().tile = TileAt(13, 10);
    Frame();
    Frame();
    EXPECT_EQ(m_Controller->destinationTile, nullptr);
    EXPECT_EQ(m_Controller->pathLength, 0);
    Rec().down = false;
    Frame();
    EXPECT_FALSE(m_Controller->pointerOverUi) << "cleared at the release";
    EXPECT_FALSE(Unit(0)->get_Flag2());

    // Escape opens the leave popup and swallows the press.
    Rec().down = true;
    Rec().escape = true;
    Frame();
    EXPECT_EQ(Joined(), "leave");
    Rec().down = false;
    Rec().escape = false;
    Frame();

    // While automatic play runs the pointer is not read at all.
    EXPECT_EQ(Game::UserOptions::get_Instance()->SetAuto(true), Game::UserOptions::kDone);
    const int reads = Rec().reads;
    Rec().down = true;
    Frame();
    Frame();
    EXPECT_EQ(Rec().reads, reads);
}

TEST_F(PlayControllerStageTest, TheGoalEndsTheStageAndTheDarkTileSwitchesDarkness)
{
    BuildStage();
    Game::DataRecordSet::get_Instance()->darkStage = true;
    m_Controller->stage.BeginStage();
    EXPECT_TRUE(m_Controller->darknessEnabled) << "the stage data's darkness flag";
    RunIntro();
    EXPECT_FALSE(m_Controller->isDark);

    // Locked, the goal only shows its notice.
    EXPECT_FALSE(m_Controller->walk.IsGoalTile(Script(m_Goal)));
    EXPECT_EQ(Joined(), "notice:notice_goal_locked_title");
    Rec().calls.clear();
    m_Controller->stage.UnlockGoal();
    EXPECT_EQ(m_Field->goalOpenings, 1);

    Tap(Script(m_Goal));
    EXPECT_EQ(m_Controller->pathLength, 6) << "(10, 10) to (14, 10), the goal appended";
    bool wasDark = false;
    for (int i = 0; i < 100 && m_Controller->goalStarts == 0; ++i)
    {
        Frame();
        wasDark |= m_Controller->isDark;
        if (Unit(0)->GetCell() == (GridPoint{12, 10}))
        {
            EXPECT_TRUE(m_Controller->isDark);
            EXPECT_TRUE(m_Field->dark);
        }
    }
    EXPECT_TRUE(wasDark);
    EXPECT_FALSE(m_Controller->isDark) << "light again past the dark tile";
    EXPECT_EQ(m_Controller->goalStarts, 1);
    // The goal routine: play stops, the party closes up for half a second, then the result.
    EXPECT_TRUE(m_Controller->playPaused);
    EXPECT_TRUE(m_Controller->inputLocked);
    for (int i = 0; i < 10 && !m_Controller->resultRequested; ++i)
        Frame();
    EXPECT_EQ(Cells(m_Controller->visitedCells), "11,10 12,10 13,10 14,10 15,10");
    EXPECT_TRUE(m_Controller->resultRequested);
    EXPECT_EQ(Joined(), "") << "play mode 2 sends nothing";
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(m_Controller->goalStarts, 1) << "the goal starts once";
}

// The walk meets the field's event markers: a marker on a cell the leader enters is a pass event
// (kind 1, no data), a marker at the walk's destination (its cell out of the grid, so the walk ends
// beside it) an arrival event (kind 2, the marker's row id as its data). Either becomes the play's
// field event and the leader's approach enters it; a marker whose stage object row is a chest opens
// as a treasure whatever its object's name; an entered or closed marker leaves the field and hides.
struct WalkEventRequest
{
    int32_t kind;
    std::u16string b;
    uint32_t done;
};
std::vector<WalkEventRequest> s_WalkEventRequests;

class PlayControllerWalkEventTest : public PlayControllerStageTest
{
protected:
    void SetUp() override
    {
        PlayControllerStageTest::SetUp();
        s_WalkEventRequests.clear();
        PlayController::FieldEventLink link;
        link.sendAction = [](Game::UserValueRecord* record, Game::RequestListener* done, Game::RequestListener*) {
            const cv::Str b = record->GetB();
            s_WalkEventRequests.push_back(
                {record->GetA(), b == nullptr ? std::u16string() : std::u16string(b.Chars(), static_cast<size_t>(b.Length())),
                 cv::NewStrongHandle(done)});
            return true;
        };
        Game::PlayFieldEvents::SetFieldEventLink(link);
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(0));
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
    }
    void TearDown() override
    {
        for (const WalkEventRequest& request : s_WalkEventRequests)
            cv::FreeHandle(request.done);
        s_WalkEventRequests.clear();
        Game::PlayFieldEvents::SetFieldEventLink({});
        PlayControllerStageTest::TearDown();
    }
    // A marker of a stage object row on a cell, its object named as no treasure.
    Game::FieldMarkerRecord* AddMarker(int32_t id, GridPoint cell)
    {
        GameObject* object = MakeGameObject("Marker");
        TransformOf(object).SetPosition(Vector3f(cell.x - 30.0f, 0.5f, cell.y - 30.0f));
        auto* marker = cv::New<Game::FieldMarkerRecord>();
        marker->id = id;
        marker->cell = cell;
        marker->transform = Script(object);
        m_Field->eventMarkers->Add(marker);
        return marker;
    }
    // Taps the tile and runs frames until the walk's event is entered.
    void WalkUntilEntered(VexraEngine::Transform* tile)
    {
        Tap(tile);
        for (int i = 0; i < 80 && m_Controller->fieldEventsEntered == 0; ++i)
            Frame();
        ASSERT_EQ(m_Controller->fieldEventsEntered, 1);
    }
};

TEST_F(PlayControllerWalkEventTest, AChestOnTheWayIsAPassEventThatOpensAsATreasureAndLeavesTheField)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::FieldMarkerRecord* chest = AddMarker(403001, {12, 10});
    WalkUntilEntered(TileAt(14, 10));
    Game::FieldEventRecord* event = m_Controller->currentFieldEvent;
    EXPECT_EQ(event->eventKind, Game::PlayWalk::kPassEventKind);
    EXPECT_EQ(event->eventId, 403001);
    EXPECT_EQ(event->value, 0) << "a pass event has no data";
    EXPECT_TRUE(event->cell == (GridPoint{12, 10}));
    ASSERT_EQ(s_WalkEventRequests.size(), 1u);
    EXPECT_EQ(s_WalkEventRequests[0].kind, Game::PlayFieldEvents::kTreasureRequestKind) << "the chest row opens a treasure";
    EXPECT_EQ(m_Field->GetPassEvent({12, 10}), nullptr) << "the opened chest is no event any more";
    EXPECT_EQ(m_Field->eventMarkers->IndexOf(chest), -1);
    EXPECT_FALSE(chest->transform->get_gameObject()->get_activeSelf()) << "the chest is gone";
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(m_Controller->fieldEventsEntered, 1) << "the chest is entered once";
}

TEST_F(PlayControllerWalkEventTest, AMarkerAtTheDestinationIsAnArrivalEventResolvedByItsRowAndClosedOffTheField)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::FieldMarkerRecord* altar = AddMarker(403041, {10, 14});
    VexraEngine::Transform* tile = GameSceneManager::GetInstance()->RemoveObject({10, 14});
    ASSERT_NE(tile, nullptr);
    WalkUntilEntered(tile);
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{10, 13})) << "the walk ends beside the marker";
    Game::FieldEventRecord* event = m_Controller->currentFieldEvent;
    EXPECT_EQ(event->eventKind, Game::PlayAttacks::kInstantEventKind);
    EXPECT_EQ(event->eventId, 403041);
    ASSERT_EQ(s_WalkEventRequests.size(), 1u);
    EXPECT_EQ(s_WalkEventRequests[0].kind, Game::PlayFieldEvents::kFieldEventRequestKind);
    EXPECT_EQ(s_WalkEventRequests[0].b, u"403041") << "the arrival's data";
    EXPECT_EQ(m_Field->GetArrivalEvent({10, 14}), altar) << "the marker stays until the answer";
    static_cast<Game::RequestListener*>(cv::HandleTarget(s_WalkEventRequests[0].done))->Invoke(nullptr);
    EXPECT_EQ(m_Controller->fieldEventsClosed, 1);
    EXPECT_EQ(m_Field->GetArrivalEvent({10, 14}), nullptr);
    EXPECT_FALSE(altar->transform->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Controller->inputLocked);
}

TEST_F(PlayControllerStageTest, TheResultByPlayMode)
{
    BuildStage();
    const struct
    {
        int32_t mode;
        bool connected;
        std::string calls;
    } cases[] = {
        {1, true, "result:2"},
        {2, true, ""},
        {3, true, "record:0"},
        {4, true, "result:2"},
        {6, true, "notice:notice_stage_closing clear popup77:0"},
        {1, false, "notice:notice_stage_closing clear popup32:9"},
        {4, false, "notice:notice_stage_closing clear store:2"},
    };
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        Game::ServerSession::get_Instance()->SetPlayerId(c.connected ? 7 : 0);
        m_Controller->resultRequested = false;
        m_Controller->profileNumber = 9;
        Rec().calls.clear();
        m_Controller->stage.RequestResult();
        m_Controller->stage.RequestResult();
        EXPECT_EQ(Joined(), c.calls) << "mode " << c.mode << (c.connected ? "" : " without a connection");
    }
}

TEST_F(PlayControllerStageTest, StoredAutomaticPlayWalksTheStageWithNoTouches)
{
    BuildStage();
    auto* search = cv::New<StageProbe::OneTargetSearch>();
    search->target = cv::New<Game::FieldTarget>();
    search->target->cell = {14, 10};
    search->target->position = Vector3f(14 - 30.0f, 0.0f, 10 - 30.0f);
    m_Controller->targetSearch = search;
    m_Controller->stage.BeginStage();
    // The stored option is on (an auto-play item left, the party well).
    Game::ServerDataList::get_Instance()->SetValue(Game::UserOptions::AutoItemKey(), 2);
    ASSERT_EQ(Game::UserOptions::get_Instance()->SetAuto(false), Game::UserOptions::kDone);
    RunIntro();
    EXPECT_EQ(search->searches, 1);
    EXPECT_TRUE(m_Controller->autoDisplay);
    EXPECT_TRUE(Unit(0)->get_Flag2()) << "the walk started from the planned move";
    Rec().down = true;  // touches are not read while automatic play runs
    for (int i = 0; i < 100 && Unit(0)->get_Flag2(); ++i)
        Frame();
    EXPECT_EQ(Rec().reads, 0);
    EXPECT_EQ(Cells(m_Controller->visitedCells), "11,10 12,10 13,10 14,10");
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{14, 10}));
}

TEST_F(PlayControllerStageTest, TheSteadyWalkAllocatesNoManagedMemory)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Tap(TileAt(18, 10));
    ASSERT_TRUE(Unit(0)->get_Flag2());
    Frame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 10; ++i)
        Frame(0.05);
    EXPECT_EQ(GC_get_total_bytes(), before);
    EXPECT_TRUE(Unit(0)->get_Flag2()) << "still walking";
}
}  // namespace

namespace
{
TEST_F(PlayControllerStageTest, TheCompanionsParticlesPlayOnceWhileTheLeaderWalksAndStopWhenItStands)
{
    BuildStage();
    GameObject* companion = MakeGameObject("Companion");
    GameObject* body = MakeGameObject("Body", &TransformOf(companion));
    auto* native = static_cast<::ParticleSystem*>(AddComponent(*body, ::ParticleSystem::GetClassTypeStatic()));
    native->SetPlayOnAwakeRecursive(false);
    m_Controller->companionTransform = Script(companion);
    m_Controller->companionParticles =
        static_cast<VexraEngine::ParticleSystem*>(Wrap(native));
    BattleUnit* leader = Unit(0);
    m_Controller->leader = leader;
    leader->set_Flag2(true);
    m_Controller->walk.UpdateCompanion(leader->root);
    EXPECT_TRUE(m_Controller->companionEffectsOn);
    EXPECT_TRUE(native->IsPlaying());
    native->Stop();
    m_Controller->walk.UpdateCompanion(leader->root);
    EXPECT_FALSE(native->IsPlaying()) << "started once a walk, not at every step";
    native->Play(true);
    leader->set_Flag2(false);
    m_Controller->walk.UpdateCompanion(leader->root);
    EXPECT_FALSE(m_Controller->companionEffectsOn);
    EXPECT_FALSE(native->IsPlaying());
    // A battle's turn change stops them as well.
    leader->set_Flag2(true);
    m_Controller->walk.UpdateCompanion(leader->root);
    ASSERT_TRUE(native->IsPlaying());
    m_Controller->turns.StartTurnChange(true, 0.0f);
    Frame();
    EXPECT_FALSE(m_Controller->companionEffectsOn);
    EXPECT_FALSE(native->IsPlaying());
}

TEST_F(PlayControllerStageTest, TheTurnStateAccessorsAndTheFieldLightingSwitch)
{
    BuildStage();
    // The field event record is one record, rewritten.
    Game::FieldEventRecord* record = m_Controller->currentFieldEvent.Get();
    ASSERT_NE(record, nullptr);
    m_Controller->SetFieldEvent(2, 41, 9000000000000001, {3, 4}, Script(m_Goal));
    EXPECT_EQ(m_Controller->currentFieldEvent.Get(), record);
    EXPECT_EQ(record->eventKind, 2);
    EXPECT_EQ(record->eventId, 41);
    EXPECT_EQ(record->value, 9000000000000001);
    EXPECT_TRUE(record->cell == (GridPoint{3, 4}));

    // The acting unit, unless a skill action is current; the lead unit's transform.
    EXPECT_FALSE(m_Controller->IsActingUnit(nullptr));
    m_Controller->actingUnit = Unit(1);
    EXPECT_TRUE(m_Controller->IsActingUnit(Unit(1)));
    EXPECT_EQ(m_Controller->GetActingUnit(), Unit(1));
    EXPECT_EQ(PlayController::GetLeadUnitTransform(), Unit(0)->root);

    // The focus: the controller's own transform without a record; the record's first child.
    EXPECT_EQ(Native(m_Controller->GetFocusTransform()), Native(m_Controller->get_transform()));
    EXPECT_EQ(m_Controller->GetFocusPoint(), nullptr);
    m_Controller->focusTarget = Unit(0)->root;
    m_Controller->focusTransform = Unit(0)->root;
    EXPECT_EQ(Native(m_Controller->GetFocusTransform()), Native(Unit(0)->root));
    EXPECT_EQ(Native(static_cast<VexraEngine::Transform*>(m_Controller->GetFocusPoint())), Native(Unit(0)->field.GetModel()));

    // The lighting switch: nothing while a turn runs; the spot light ignores requests while locked.
    m_Controller->turnRunning = true;
    m_Controller->SetFieldLit(false);
    EXPECT_TRUE(m_Controller->lanternLit);
    m_Controller->turnRunning = false;
    m_Controller->SetFieldLit(false);
    EXPECT_FALSE(m_Controller->lanternLit);
    EXPECT_FLOAT_EQ(m_Field->lightRadius, 0.2f);
    EXPECT_FALSE(m_Controller->spotLightOn);
    m_Controller->spotLightLocked = true;
    m_Controller->SetFieldLit(true);
    EXPECT_TRUE(m_Controller->lanternLit);
    EXPECT_FLOAT_EQ(m_Field->lightRadius, 0.7f);
    EXPECT_FALSE(m_Controller->spotLightOn) << "locked";
}

// The controller takes the effects over when it starts: play mode, its acting unit as the stage's
// actor and its focus as the stage's focus, read at call time.
TEST_F(PlayControllerStageTest, StartTakesTheEffectsOverInPlayMode)
{
    Game::EffectManager* effects = Game::EffectManager::GetInstance();
    ASSERT_NE(effects, nullptr);
    effects->SetFieldMode(true);
    BuildStage();
    Tag(m_Rig, PlayController::kTag);
    EXPECT_FALSE(effects->fieldMode);
    EXPECT_EQ(effects->GetStageActor(), nullptr) << "no acting unit yet";
    m_Controller->actingUnit = Unit(1);
    EXPECT_EQ(Native(effects->GetStageActor()), Native(Unit(1)->root->get_gameObject()));
    EXPECT_EQ(Native(effects->GetStageFocus()), Native(m_Controller->get_transform()));
    effects->SetFieldMode(true);
    EXPECT_EQ(effects->GetStageFocus(), nullptr) << "the field's focus is the field screen's";
    Game::EffectManager::SetLink({});
}
}  // namespace

// The stage's routines, the continue dialog, the destination's information and the leader's
// presentation.
namespace
{
struct RoutineRecord
{
    std::vector<std::string> dialogs;
    cv::Delegate<void()>* second = nullptr;
    int busy = 0;
    std::vector<std::string> infos;
};
RoutineRecord& Routines()
{
    static RoutineRecord record;
    return record;
}

System::Object* RecordContinueDialog(int32_t type, cv::Str text, cv::Delegate<void()>*, cv::Delegate<void()>* second,
                                     cv::Str, cv::Str, cv::Str, cv::Str)
{
    Routines().dialogs.push_back(std::to_string(type) + ":" + Utf8Of(text));
    Routines().second = second;
    return nullptr;
}

class PlayControllerRoutineTest : public PlayControllerStageTest
{
protected:
    void SetUp() override
    {
        PlayControllerStageTest::SetUp();
        Routines() = RoutineRecord();
        Game::SetMessageDialogShower(&RecordContinueDialog);
        Game::PlayBattleLink battle;
        battle.beginBusy = [] { ++Routines().busy; };
        battle.endBusy = [] { --Routines().busy; };
        Game::PlayBattleLink::Set(battle);
        Game::PlayStageLink link = RecordingLink();
        link.isLocalOnly = [] { return Routines().busy < 0; };  // set per case below
        link.showUnitInfo = [](BattleUnit*, cv::Str title, cv::Str body, bool) {
            Routines().infos.push_back(Utf8Of(title) + "|" + Utf8Of(body));
        };
        Game::PlayStageLink::Set(link);
    }
    void TearDown() override
    {
        Game::PlayBattleLink::Set({});
        Game::InstallUiHooks();
        PlayControllerStageTest::TearDown();
    }
    // The rig's camera follow and scene light (the test scene has no main camera to carry them).
    void AddRigParts()
    {
        m_Controller->cameraRig = AddScript<Game::CameraFollowOffset>(MakeGameObject("Camera"));
        m_Controller->lightFlicker = AddScript<Game::LightFlicker>(MakeGameObject("Light"));
    }
    Game::GameFieldManager* AddGuides()
    {
        auto* guides = AddScript<Game::GameFieldManager>(MakeGameObject("Guides"));
        guides->Awake();
        return guides;
    }
    int FramesUntilControl()
    {
        int frames = 0;
        for (; frames < 40 && m_Controller->inputLocked; ++frames)
            Frame();
        return frames;
    }
};

TEST_F(PlayControllerRoutineTest, TheIntroHandsControlOverAfterTheCameraIntroWhenTheFieldHasAFocus)
{
    for (const bool withFocus : {false, true})
    {
        SCOPED_TRACE(withFocus ? "an intro focus" : "no intro focus");
        BuildStage();
        AddRigParts();
        Game::GameFieldManager* guides = AddGuides();
        VexraEngine::Transform* focus = TileAt(15, 10);
        m_Field->introFocus = withFocus ? focus : nullptr;
        m_Controller->destinationTile = TileAt(3, 3);
        m_Controller->stage.BeginStage();
        EXPECT_EQ(m_Controller->introStarts, 1);
        EXPECT_EQ(m_Controller->cameraRig->placements, 1);
        EXPECT_TRUE(m_Controller->cameraRig->point == Unit(0)->root->get_position() + Vector3f(0, 10, 0));
        EXPECT_TRUE(m_Controller->inputLocked);

        // Half a second of intro, then the camera intro's 1.5 s on the focus when there is one.
        for (int i = 0; i < 7; ++i)
            Frame();
        EXPECT_EQ(m_Controller->destinationTile, nullptr);
        EXPECT_EQ(m_Controller->cameraIntroStarts, withFocus ? 1 : 0);
        if (withFocus)
        {
            EXPECT_TRUE(m_Controller->inputLocked);
            EXPECT_EQ(Native(m_Controller->cameraRig->target), Native(focus));
            EXPECT_EQ(Native(m_Controller->lightFlicker->target), Native(focus));
            EXPECT_EQ(guides->shownGuides, 0) << "guide 11 comes at the camera intro's end";
            EXPECT_GE(FramesUntilControl(), 12);
            EXPECT_EQ(guides->lastGuide, Game::PlayStage::kIntroGuide);
        }
        EXPECT_FALSE(m_Controller->inputLocked);
        // Control: the rig follows the leader, the scene light the rig.
        EXPECT_EQ(Native(m_Controller->cameraRig->target), Native(Unit(0)->root));
        EXPECT_FLOAT_EQ(m_Controller->cameraRig->speed, 5.0f);
        EXPECT_EQ(Native(m_Controller->lightFlicker->target), Native(m_Controller->get_transform()));
        TearDown();
        SetUp();
    }
}

TEST_F(PlayControllerRoutineTest, TheSuspendRoutineWaitsItsSecondsAndADisposedOneNeverSuspends)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::PlayRoutine* disposed = m_Controller->stage.CreateSuspendRoutine(0.5f);
    m_Controller->StartCoroutine(disposed);
    disposed->Dispose();
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_FALSE(m_Controller->playPaused);

    m_Controller->StartCoroutine(m_Controller->stage.CreateSuspendRoutine(0.5f));
    Frame();
    Frame();
    EXPECT_FALSE(m_Controller->playPaused) << "still waiting";
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_TRUE(m_Controller->playPaused);
    EXPECT_TRUE(m_Controller->inputLocked);
    EXPECT_TRUE(m_Controller->walkHalted);
}

TEST_F(PlayControllerRoutineTest, TheContinueDialogByRequestConnectionModeAndDataSet)
{
    BuildStage();
    const struct
    {
        bool requested, connected;
        int32_t mode;
        bool localOnly;
        std::string calls;
        int dialogs;
    } cases[] = {
        {true, true, 1, false, "", 0},
        {false, false, 1, false, "notice:notice_stage_closing clear popup32:9", 0},
        {false, true, 2, false, "", 0},
        {false, true, 1, true, "notice:notice_stage_closing clear popup32:-1", 0},
        {false, true, 1, false, "", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.connected ? "" : " unconnected") +
                     (c.localOnly ? " local only" : "") + (c.requested ? " requested" : ""));
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        Game::ServerSession::get_Instance()->SetPlayerId(c.connected ? 7 : 0);
        m_Controller->resultRequested = c.requested;
        m_Controller->profileNumber = 9;
        Routines() = RoutineRecord();
        Routines().busy = c.localOnly ? -100 : 0;
        Rec().calls.clear();
        m_Controller->stage.ShowContinueDialog();
        EXPECT_EQ(Joined(), c.calls);
        ASSERT_EQ(Routines().dialogs.size(), static_cast<size_t>(c.dialogs));
        if (c.dialogs == 0)
            continue;
        EXPECT_EQ(Routines().dialogs[0], "2:" + Utf8Of(Game::Localization::Get(CV_LIT(Game::PlayStage::kContinueTextKey))));
        EXPECT_EQ(Routines().busy, 1) << "the battle waits on the dialog";
        // The second button ends the wait and declines the offer for later stages.
        ASSERT_NE(Routines().second, nullptr);
        Routines().second->Invoke();
        EXPECT_EQ(Routines().busy, 0);
        EXPECT_EQ(Game::CommonUtil::ToInt(Game::ParameterStore::GetChecked(CV_LIT(Game::PlayStage::kContinueDeclinedKey),
                                                                          cv::BoxValue<int32_t>(0))),
                  1);
    }
}

TEST_F(PlayControllerRoutineTest, TheContinueOfferNeedsTheModelValueTheGuideAndNoCountOrDecline)
{
    BuildStage();
    const struct
    {
        int32_t model, counted, declined;
        bool guides, guideShown, allowed;
    } cases[] = {
        {1, 0, 0, true, false, true},  {0, 0, 0, true, false, false}, {1, 1, 0, true, false, false},
        {1, 0, 1, true, false, false}, {1, 0, 0, false, false, false}, {1, 0, 0, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " counted " << c.counted << " declined "
                                          << c.declined << (c.guides ? "" : " no guides")
                                          << (c.guideShown ? " guide shown" : ""));
        Game::ModelTable::get_Instance()->Set(CV_LIT(Game::PlayStage::kContinueModelKey), cv::Format(CV_LIT(u"{0}"), c.model));
        Game::ParameterStore::Set(CV_LIT(Game::PlayStage::kContinueCountKey), cv::BoxValue<int32_t>(c.counted));
        Game::ParameterStore::SetChecked(CV_LIT(Game::PlayStage::kContinueDeclinedKey), cv::BoxValue<int32_t>(c.declined));
        Game::GameFieldManager* guides = nullptr;
        if (c.guides)
        {
            guides = AddScript<Game::GameFieldManager>(MakeGameObject("Guides"));
            guides->Awake();
            // The guide's bit as the server keeps it.
            Game::ParameterStore::Set(CV_LIT(Game::GameFieldManager::kShownGuidesKey),
                                      cv::BoxValue<int32_t>(c.guideShown ? 1 << Game::PlayStage::kContinueGuide : 0));
        }
        m_Controller->stage.ComputeContinueOffer();
        EXPECT_EQ(m_Controller->continueOfferAllowed, c.allowed);
        if (guides != nullptr)
            guides->OnDestroy();
    }
}

TEST_F(PlayControllerRoutineTest, TheDestinationInfoByTheRecordsKind)
{
    BuildStage();
    m_Controller->actingUnit = Unit(0);
    auto text = [](cv::Str key) { return Utf8Of(Game::Localization::Get(key)); };
    const struct
    {
        int32_t kind;
        std::string shown;
    } cases[] = {
        {5, text(CV_LIT(u"field_target_out_title")) + "|" + text(CV_LIT(u"field_target_out"))},
        {6, text(CV_LIT(u"field_target_empty_title")) + "|" +
                Utf8Of(Game::Localization::Format(CV_LIT(u"field_target_empty"), int64_t{100}))},
        {7, text(CV_LIT(u"field_target_move_title")) + "|" + text(CV_LIT(u"field_target_move"))},
        {12, "|"},  // a skill's target cell of a unit without skills
        {3, "|"},
    };
    for (const auto& c : cases)
    {
        Routines().infos.clear();
        m_Controller->stage.ShowDestinationInfo(Game::CellAction::Make({4, 4}, c.kind));
        ASSERT_EQ(Routines().infos.size(), 1u) << c.kind;
        EXPECT_EQ(Routines().infos[0], c.shown) << c.kind;
    }
    Routines().infos.clear();
    m_Controller->stage.ShowDestinationInfo(nullptr);
    EXPECT_TRUE(Routines().infos.empty());
}

TEST_F(PlayControllerRoutineTest, TheGoalClosesThePartyUpRemovesTheTrackedMarkersThenAsksTheResult)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    // The followers stand apart; two markers are tracked.
    Unit(1)->root->set_position(Vector3f(10 - 3 - 30.0f, 0.5f, 10 - 30.0f));
    GameObject* marker = MakeGameObject("Marker");
    m_Controller->trackedMarkers->Add(Wrap(marker));
    const float gapBefore = (Unit(0)->root->get_position() - Unit(1)->root->get_position()).x;
    m_Controller->walk.StartGoal();
    EXPECT_TRUE(m_Controller->playPaused);
    EXPECT_TRUE(m_Controller->inputLocked);
    EXPECT_EQ(m_Controller->pathLinePoints, 0);
    Frame();
    Frame();
    const float gapAfter = (Unit(0)->root->get_position() - Unit(1)->root->get_position()).x;
    EXPECT_LT(gapAfter, gapBefore) << "the follower closes up on the one before it";
    EXPECT_FALSE(m_Controller->resultRequested) << "half a second of closing up first";
    for (int i = 0; i < 8 && !m_Controller->resultRequested; ++i)
        Frame();
    EXPECT_TRUE(m_Controller->resultRequested);
    EXPECT_EQ(m_Controller->trackedMarkers->get_Count(), 0);
    m_Controller->walk.StartGoal();
    EXPECT_EQ(m_Controller->goalStarts, 1) << "once a stage";
}

TEST_F(PlayControllerRoutineTest, ThePartyExitHidesTheUnitsOneByOneThenLeaves)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    m_Controller->StartPartyExit();
    EXPECT_TRUE(m_Controller->inputLocked);
    std::vector<int> hiddenAt;
    for (int frame = 1; frame <= 20 && !m_Controller->playPaused; ++frame)
    {
        Frame();
        for (int i = static_cast<int>(hiddenAt.size()); i < 3; ++i)
            if (!Unit(i)->root->get_gameObject()->get_activeSelf())
                hiddenAt.push_back(frame);
    }
    ASSERT_EQ(hiddenAt.size(), 3u);
    EXPECT_LT(hiddenAt[0], hiddenAt[1]);
    EXPECT_LT(hiddenAt[1], hiddenAt[2]);
    EXPECT_TRUE(m_Controller->playPaused) << "left for home a second after the last";
    EXPECT_GE(m_Controller->partyExits, 1);
}
}  // namespace

// The leader's presentation: the clip prefixes, the mount moving with the lead, the lantern on its
// attach point or beside the leader in battle, darkness and the lantern's light, the camera rig.
namespace
{
using PlayControllerPresentationTest = PlayControllerRoutineTest;

TEST_F(PlayControllerPresentationTest, TheClipPrefixOfAModelKind)
{
    const struct
    {
        const char* kind;
        const char* prefix;
    } cases[] = {{"human_a", "Human"}, {"dwarf", "Human"}, {"beast_b", "Beast"}, {"small_a", "Small"},
                 {"golem", ""},        {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Of(Game::PlayEffects::GetClipPrefix(cv::Str(c.kind))), c.prefix) << c.kind;
    EXPECT_EQ(Utf8Of(Game::PlayEffects::GetClipPrefix(cv::Str())), "");
}

TEST_F(PlayControllerPresentationTest, AMountedLeadersMountGoesToTheNewLeaderAndSetsTheWalkSpeed)
{
    Game::UserProfile::get_Instance()->SetModeCode(1);
    BuildStage();
    GameObject* prefab = MakeGameObject("Mount");
    MakeGameObject("Seat", &TransformOf(prefab));
    m_Controller->mountPrefab = cv::As<VexraEngine::GameObject>(Wrap(prefab));
    m_Controller->stage.BeginStage();
    m_Controller->effects.MountLeader(Unit(0));
    EXPECT_TRUE(Unit(0)->mounted);
    EXPECT_EQ(m_Controller->mountsMade, 1);
    EXPECT_FLOAT_EQ(m_Controller->walkSpeed, 3.3f) << "no level row for the mount";
    EXPECT_FLOAT_EQ(m_Controller->mountStepScale, 0.8f);
    ASSERT_TRUE(PlayController::IsLive(Unit(0)->mount));
    EXPECT_EQ(Native(Unit(0)->mount->get_transform()->get_parent()), Native(Unit(0)->root));

    // The second unit takes the lead: the first gets off, the new leader rides a mount of its own.
    BattleUnit* old = Unit(0);
    BattleUnit* next = Unit(1);
    m_Controller->stage.MoveUnitToSlot(next, 0);
    EXPECT_EQ(m_Controller->leader, next);
    EXPECT_FALSE(old->mounted);
    EXPECT_FALSE(old->mount->get_activeSelf());
    EXPECT_TRUE(next->mounted);
    EXPECT_EQ(m_Controller->mountsMade, 2);
    EXPECT_FLOAT_EQ(m_Controller->walkSpeed, 3.3f);

    // A stage begins with the leader mounted when the collection's mount is on and charged; its
    // level's curve row sets the speed.
    auto* tracks = Game::UserCollectionModel::get_Instance();
    tracks->entries = cv::New<cv::Dictionary<int32_t, Game::UserCollectionEntry*>>();
    auto* mount = cv::New<Game::UserCollectionEntry>();
    mount->kind = 1;
    mount->level = 3;
    mount->charge = 5;
    mount->switchFlag = 1;
    tracks->entries->set_Item(1, mount);
    m_Controller->stage.BeginStage();
    EXPECT_TRUE(Unit(0)->mounted);
    Game::LevelCurveRecordA* row = Game::MasterDataRegistry::get_Instance()->get_LevelCurveTableA()->Find(
        [](Game::LevelCurveRecordA* r) { return r->level == 3; });
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(m_Controller->walkSpeed, 3.0f * (1.0f + static_cast<float>(row->bonus) / 100.0f));
    m_Controller->effects.DismountLeader(Unit(0));
    tracks->entries = nullptr;

    // Outside play mode 1 the collection features are off: no mount.
    m_Controller->effects.DismountLeader(next);
    EXPECT_FALSE(next->mounted);
    EXPECT_FLOAT_EQ(m_Controller->walkSpeed, 3.0f);
    EXPECT_FLOAT_EQ(m_Controller->mountStepScale, 1.0f);
    Game::UserProfile::get_Instance()->SetModeCode(2);
    m_Controller->effects.MountLeader(Unit(2));
    EXPECT_FALSE(Unit(2)->mounted);
    EXPECT_FLOAT_EQ(m_Controller->walkSpeed, 3.0f);
}

TEST_F(PlayControllerPresentationTest, TheLanternSitsOnTheAttachPointInTheFieldAndBesideTheLeaderInBattle)
{
    BuildStage();
    GameObject* lantern = MakeGameObject("Lantern");
    for (const char* child : {"Glow", "Light", "Flame"})
        MakeGameObject(child, &TransformOf(lantern));
    GameObject* hand = MakeGameObject("Hand", static_cast<Transform*>(Native(Unit(0)->root)));
    MakeGameObject("LanternPoint", &TransformOf(hand));
    m_Controller->lanternTransform = Script(lantern);
    m_Controller->stage.BeginStage();
    EXPECT_TRUE(m_Controller->lanternAttached);
    VexraEngine::Transform* parent = m_Controller->lanternTransform->get_parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Utf8Of(parent->get_name()), "LanternPoint");
    EXPECT_TRUE(m_Controller->lanternTransform->get_localPosition() == Vector3f(-0.1f, 0.05f, 0.0f));
    EXPECT_FALSE(m_Controller->lanternTransform->GetChild(2)->get_gameObject()->get_activeSelf());

    m_Controller->battleMode = true;
    m_Controller->effects.AttachLantern();
    EXPECT_EQ(m_Controller->lanternTransform->get_parent(), nullptr);
    EXPECT_FLOAT_EQ(m_Controller->lanternTransform->get_position().y, Unit(0)->root->get_position().y + 0.3f);
    EXPECT_TRUE(m_Controller->lanternTransform->GetChild(2)->get_gameObject()->get_activeSelf());
}

TEST_F(PlayControllerPresentationTest, DarknessSwitchesTheSceneLightAndTheLightedTileAsksTheLantern)
{
    BuildStage();
    AddRigParts();
    MakeGameObject("RigLight", &TransformOf(m_Rig));
    m_Controller->stage.BeginStage();
    const int switches = m_Controller->darkSwitches;
    m_Controller->effects.SetDark(false, false);
    EXPECT_EQ(m_Controller->darkSwitches, switches) << "unchanged and not forced: nothing";

    m_Controller->effects.SetDark(true, false);
    EXPECT_TRUE(m_Controller->isDark);
    EXPECT_EQ(m_Controller->lightFlicker->mode, Game::LightFlicker::kDarkMode);
    EXPECT_FALSE(m_Controller->rigTransform->GetChild(0)->get_gameObject()->get_activeSelf());

    // Light again: the lantern is lit when the stage's count passes the tuning value, always in
    // play mode 3.
    const struct
    {
        int32_t mode, count, needed;
        bool lit;
    } cases[] = {{2, 0, 0, false}, {2, 3, 2, true}, {2, 2, 2, false}, {3, 0, 5, true}};
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        Game::DataRecordSet::get_Instance()->currentCount = c.count;
        Game::ModelTable::get_Instance()->Set(CV_LIT(Game::PlayEffects::kLanternParameter), cv::Format(CV_LIT(u"{0}"), c.needed));
        m_Controller->effects.SetDark(false, true);
        EXPECT_EQ(m_Controller->lanternLit, c.lit) << "mode " << c.mode << " count " << c.count << " needed " << c.needed;
        EXPECT_EQ(m_Controller->lightFlicker->mode, Game::LightFlicker::kNormalMode);
        EXPECT_EQ(m_Controller->lightFlicker->lit, c.lit);
        EXPECT_FLOAT_EQ(m_Field->lightRadius, c.lit ? 0.7f : 0.2f);
    }
    EXPECT_TRUE(m_Controller->rigTransform->GetChild(0)->get_gameObject()->get_activeSelf());
}

TEST_F(PlayControllerPresentationTest, TheCameraRigAndTheSceneLightFollowTheFocus)
{
    BuildStage();
    AddRigParts();
    m_Controller->FocusCamera(Unit(2), 4.0f);
    EXPECT_EQ(Native(m_Controller->cameraRig->target), Native(Unit(2)->root)) << "a unit: its transform";
    EXPECT_FLOAT_EQ(m_Controller->cameraRig->speed, 4.0f);
    EXPECT_EQ(Native(m_Controller->lightFlicker->target), Native(Unit(2)->root));
    m_Controller->effects.MoveCameraTo(Vector3f(1, 2, 3), 6.0f);
    EXPECT_EQ(m_Controller->cameraRig->target, nullptr);
    EXPECT_TRUE(m_Controller->cameraRig->point == Vector3f(1, 2, 3));
    m_Controller->effects.SetLightMode(7);
    EXPECT_EQ(m_Controller->lightFlicker->mode, 7);
}
}  // namespace

// The battle on the field: the sequencer's step, the active unit's touches and reachable cells,
// the turn change's formation and the battle's start and end, the walk's encounters, the party
// from the stage scene.
namespace
{
struct BattleRecord
{
    int ticks = 0;
    bool busy = false;
    std::vector<std::string> calls;
};
BattleRecord& Battle()
{
    static BattleRecord record;
    return record;
}

class PlayControllerBattleTest : public PlayControllerRoutineTest
{
protected:
    void SetUp() override
    {
        PlayControllerRoutineTest::SetUp();
        Battle() = BattleRecord();
        Game::PlayBattleLink battle;
        battle.tick = [] { ++Battle().ticks; };
        battle.logicBusy = [] { return Battle().busy; };
        battle.confirmTarget = [](BattleUnit*, GridPoint cell) {
            Battle().calls.push_back("confirm:" + std::to_string(cell.x) + "," + std::to_string(cell.y));
        };
        battle.startBattle = [](int32_t limit, PlayController* controller) {
            Battle().calls.push_back("start:" + std::to_string(limit) + (controller != nullptr ? ":controller" : ""));
        };
        battle.registerUnit = [](BattleUnit*) { Battle().calls.push_back("register"); };
        Game::PlayBattleLink::Set(battle);
        m_Tags->RegisterTag(TagManager::kFirstUserTag + 6, Game::PlayStage::kPartyTag);
    }
    Game::CellAction* Reach(BattleUnit* unit, GridPoint cell, int32_t kind)
    {
        if (unit->Actions == nullptr)
            unit->Actions = cv::New<cv::List<Game::CellAction*>>();
        Game::CellAction* entry = Game::CellAction::Make(cell, kind);
        unit->Actions->Add(entry);
        return entry;
    }
};

TEST_F(PlayControllerBattleTest, InBattleTheUpdateStepsTheSequencerAndOnlyTheActiveUnitsTouchesCount)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    m_Controller->battleMode = true;
    const Vector3f before = Unit(0)->root->get_position();
    Frame();
    EXPECT_EQ(Battle().ticks, 1);
    EXPECT_TRUE(Unit(0)->root->get_position() == before) << "the leader does not walk in battle";

    // No active unit, or one of the other side: the press is not recorded.
    Rec().down = true;
    for (BattleUnit* active : {static_cast<BattleUnit*>(nullptr), Game::BattleUnitList::get_Instance()->Add(nullptr, 2, {14, 14})})
    {
        m_Controller->actingUnit = active;
        EXPECT_FALSE(m_Controller->walk.CanSelect());
        Frame();
        EXPECT_FALSE(m_Controller->pointerHeld);
    }

    // The player's active unit: the press counts; a hold over a reachable cell shows its
    // information, one over another cell hides the marker; the release confirms the reachable cell.
    m_Controller->actingUnit = Unit(0);
    Game::CellAction* reach = Reach(Unit(0), {12, 10}, 7);
    Game::CellAction* other = Reach(Unit(0), {10, 12}, 7);
    other->kind = 9;
    Frame();
    EXPECT_TRUE(m_Controller->pointerHeld);
    Rec().tile = TileAt(12, 10);
    Frame();
    EXPECT_EQ(m_Controller->pathLength, 2) << "from the unit's cell to the one next to the target";
    ASSERT_EQ(Routines().infos.size(), 1u);
    Rec().tile = TileAt(3, 3);
    Frame();
    EXPECT_EQ(Routines().infos.size(), 1u) << "no reachable record there";
    Rec().tile = TileAt(12, 10);
    Frame();

    // A busy state machine keeps the release from confirming.
    Battle().busy = true;
    Rec().down = false;
    Rec().tile = nullptr;
    Frame();
    EXPECT_TRUE(Battle().calls.empty());
    Battle().busy = false;
    Rec().down = true;
    Frame();
    Rec().tile = TileAt(12, 10);
    Frame();
    Rec().down = false;
    Frame();
    ASSERT_EQ(Battle().calls.size(), 1u);
    EXPECT_EQ(Battle().calls[0], "confirm:12,10");
    EXPECT_EQ(other->kind, 7) << "the other records are reset";
    EXPECT_EQ(reach->kind, 7);
}

TEST_F(PlayControllerBattleTest, TheTurnChangeFormsThePartyStartsTheBattleAndEndsItByPlayMode)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    // The scene's sound manager takes the battle's start and end cues.
    m_Tags->RegisterTag(TagManager::kFirstUserTag + 7, Game::SoundNames::kSoundTag);
    GameObject* sound = MakeGameObject("Sound");
    Tag(sound, Game::SoundNames::kSoundTag);
    Game::SoundManager* sounds = AddScript<Game::SoundManager>(sound);
    // The field's message display enters its battle state.
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(m_Controller->messageDisplay)));
    m_Controller->fieldMessages = display;
    // The last unit stands far off, on the second one's cell.
    Unit(2)->SetCell({9, 10});
    Unit(2)->root->set_position(Vector3f(5 - 30.0f, 0.5f, 5 - 30.0f));
    m_Controller->turns.StartTurnChange(true, 0.0f);
    EXPECT_TRUE(m_Controller->battleMode);
    for (int i = 0; i < 40 && Battle().calls.empty(); ++i)
        Frame();
    ASSERT_EQ(Battle().calls.size(), 1u);
    EXPECT_EQ(Battle().calls[0], "start:-1:controller");
    ASSERT_NE(m_Controller->turnRoutine, nullptr) << "the first turn's sequence";
    EXPECT_TRUE(m_Controller->turnRoutine->IsFinished());
    EXPECT_TRUE(m_Controller->turnRunning);
    EXPECT_EQ(m_Controller->turnCount, 1);
    EXPECT_EQ(m_Controller->partySize, 3);
    // Three cells, each next to the one before, every unit on its cell's top.
    std::vector<GridPoint> cells;
    for (int i = 0; i < 3; ++i)
    {
        const GridPoint cell = Unit(i)->GetCell();
        for (const GridPoint& seen : cells)
            EXPECT_FALSE(seen == cell) << i;
        if (i > 0)
        {
            EXPECT_LE(std::max(std::abs(cell.x - cells.back().x), std::abs(cell.y - cells.back().y)), 1) << i;
        }
        cells.push_back(cell);
        EXPECT_TRUE(Unit(i)->root->get_position() == GameSceneManager::GetInstance()->GetCellTopPosition(cell)) << i;
    }
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{10, 10})) << "the first unit keeps its cell";
    EXPECT_TRUE(display->battleState);
    ASSERT_NE(sounds->battleCues, nullptr);
    EXPECT_EQ(sounds->battleCues->get_Count(), 1);
    EXPECT_EQ((*sounds->battleCues)[0], Game::SoundManager::kBattleStartCue);

    // Leaving the battle: mode 2 with no enemy asks the result, mode 3 sends the record; a second
    // leave of the same battle reports nothing (a new battle clears the mark).
    const struct
    {
        int32_t mode;
        bool newBattle;
        std::string calls;
    } cases[] = {{2, true, "result:1"}, {2, false, ""}, {3, true, "record:1"}, {4, true, ""}};
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        if (c.newBattle)
            m_Controller->battleEndReported = false;
        Rec().calls.clear();
        m_Controller->turns.StartTurnChange(false, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_FALSE(m_Controller->battleMode);
        EXPECT_EQ(Joined(), c.calls) << "mode " << c.mode;
        EXPECT_EQ((*sounds->battleCues)[sounds->battleCues->get_Count() - 1], Game::SoundManager::kBattleEndCue)
            << "every leave ends with the battle's end cue";
    }
    EXPECT_EQ(sounds->battleCues->get_Count(), 1 + int32_t(std::size(cases)));

    // A stage run with a further entry plays it on instead of asking the result.
    Game::StageRunManager* run = Game::StageRunManager::get_Instance();
    run->EntryIds->Add(1);
    Game::UserProfile::get_Instance()->SetModeCode(6);
    m_Controller->battleEndReported = false;
    Rec().calls.clear();
    m_Controller->turns.StartTurnChange(false, 0.0f);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Joined(), "") << "no result while the run has an entry";
    EXPECT_EQ(m_Controller->runEntryRestarts, 1);
    run->EntryIds->Clear();
}

TEST_F(PlayControllerBattleTest, ABattleWithoutAReadySessionMakesTheTurnBannerOnceAndShowsIt)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::ServerSession::get_Instance()->SetPlayerId(0);
    static GameObject* made = nullptr;
    static int makes = 0;
    made = MakeGameObject("TurnBanner");
    made->Deactivate();
    makes = 0;
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::PlayStageLink link = saved;
    link.makeTurnBanner = []() -> VexraEngine::GameObject* {
        ++makes;
        return static_cast<VexraEngine::GameObject*>(Wrap(made));
    };
    Game::PlayStageLink::Set(link);
    for (int battle = 0; battle < 2; ++battle)
    {
        Battle().calls.clear();
        m_Controller->turns.StartTurnChange(true, 0.0f);
        for (int i = 0; i < 40 && Battle().calls.empty(); ++i)
            Frame();
        ASSERT_EQ(Battle().calls.size(), 1u) << battle;
        EXPECT_EQ(Battle().calls[0], "start:-1") << "no session: no limit and no controller";
        EXPECT_EQ(Native(m_Controller->turnBanner), made) << battle;
        EXPECT_TRUE(made->IsActive()) << battle;
        EXPECT_EQ(makes, 1) << "made once, then kept";
        made->Deactivate();
    }
    Game::PlayStageLink::Set(saved);
    Game::ServerSession::get_Instance()->SetPlayerId(7);
}

// Entering a battle resets the UI manager's field press once; every leave clears the unit list's
// battle flag, and a leave in play mode 1 while automatic play runs with no scripted event waiting
// tells the player in a message box.
TEST_F(PlayControllerBattleTest, TheTurnChangeResetsTheFieldPressAndItsLeaveClearsTheBattleFlag)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    static int resets = 0;
    resets = 0;
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::PlayStageLink link = saved;
    link.resetFieldPress = [] { ++resets; };
    Game::PlayStageLink::Set(link);
    m_Controller->turns.StartTurnChange(true, 0.0f);
    for (int i = 0; i < 40 && Battle().calls.empty(); ++i)
        Frame();
    EXPECT_EQ(resets, 1);

    Game::UserOptions* options = Game::UserOptions::get_Instance();
    ASSERT_EQ(options->SetAuto(true), Game::UserOptions::kDone);
    const struct
    {
        int32_t mode;
        bool autoOn;
        int32_t waiting;
        int messages;
    } cases[] = {{1, true, 0, 1}, {1, true, 1, 0}, {1, false, 0, 0}, {2, true, 0, 0}};
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        options->data->autoActive = c.autoOn;
        options->waitingEvents = c.waiting;
        Game::BattleUnitList::get_Instance()->set_BattleFlag(true);
        Routines().dialogs.clear();
        const int before = m_Controller->eventMessages;
        m_Controller->turns.StartTurnChange(false, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(m_Controller->eventMessages - before, c.messages) << "mode " << c.mode << " waiting " << c.waiting;
        EXPECT_EQ(Routines().dialogs.size(), size_t(c.messages));
        if (c.messages == 1)
        {
            EXPECT_EQ(Routines().dialogs[0], "1:battle_auto_play_goes_on");
        }
        EXPECT_FALSE(Game::BattleUnitList::get_Instance()->get_BattleFlag());
    }
    options->data->autoActive = false;
    options->waitingEvents = 0;
    Game::PlayStageLink::Set(saved);
}

// Leaving a battle hands control back once the party's snapshot is taken: input unlocked, and
// automatic play, when it runs, plans the party's next move (its walk starts) while a manual play
// forgets the picked tile.
TEST_F(PlayControllerBattleTest, LeavingABattleUnlocksInputAndAutomaticPlayPlansTheNextMove)
{
    BuildStage();
    auto* search = cv::New<StageProbe::OneTargetSearch>();
    m_Controller->targetSearch = search;
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::ServerDataList::get_Instance()->SetValue(Game::UserOptions::AutoItemKey(), 2);
    Game::UserOptions* options = Game::UserOptions::get_Instance();
    const struct
    {
        bool autoOn;
        int32_t searches;  // the target searches the leave makes
        bool walking;
    } cases[] = {{true, 1, true}, {false, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.autoOn ? "automatic play" : "manual play");
        m_Controller->turns.StartTurnChange(true, 0.0f);
        for (int i = 0; i < 40 && !m_Controller->battleMode; ++i)
            Frame();
        ASSERT_TRUE(m_Controller->battleMode);
        if (c.autoOn)
            ASSERT_EQ(options->SetAuto(false), Game::UserOptions::kDone);
        else
            options->StopAuto();
        search->target = cv::New<Game::FieldTarget>();
        search->target->cell = {14, 10};
        search->target->position = Vector3f(14 - 30.0f, 0.0f, 10 - 30.0f);
        const int32_t before = search->searches;
        Unit(0)->set_Flag2(false);
        m_Controller->destinationTile = TileAt(12, 10);
        m_Controller->stage.SetInputLocked(true);
        m_Controller->turns.StartTurnChange(false, 0.0f);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_FALSE(m_Controller->battleMode);
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_EQ(search->searches - before, c.searches);
        EXPECT_EQ(Unit(0)->get_Flag2(), c.walking);
        if (!c.autoOn)
        {
            EXPECT_EQ(m_Controller->destinationTile, nullptr);
        }
    }
    options->StopAuto();
}

// The stage result's outcome: a won battle's delivered result opens the closing popup 77, a failed
// one finishes the stage, and so does the goal's result either way; the popups' close leaves the
// stage for home.
TEST_F(PlayControllerBattleTest, TheStageResultsOutcomeOpensTheClosingPopupOrFinishesTheStage)
{
    BuildStage();
    Game::UserProfile::get_Instance()->SetModeCode(6);
    const struct
    {
        int32_t kind;
        bool delivered;
        std::string calls;
    } cases[] = {
        {1, true, "popup77:1"},
        {1, false, "notice:notice_stage_closing clear popup77:0"},
        {2, true, "notice:notice_stage_closing clear popup77:0"},
        {2, false, "notice:notice_stage_closing clear popup77:0"},
    };
    for (const auto& c : cases)
    {
        Rec().calls.clear();
        m_Controller->turns.OnStageResultAnswered(c.kind, c.delivered);
        EXPECT_EQ(Joined(), c.calls) << "kind " << c.kind << (c.delivered ? " delivered" : " failed");
    }
}

TEST_F(PlayControllerBattleTest, TheWalkRollsForEncountersInPlayModeOne)
{
    BuildStage();
    const struct
    {
        int32_t mode, chance;
        int encounters;
    } cases[] = {{1, 100, 1}, {1, 0, 0}, {2, 100, 0}};
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        m_Controller->encounterRoller = cv::New<Game::EncounterRoller>();
        m_Controller->encounterRoller->chancePercent = c.chance;
        m_Controller->encounterStarts = 0;
        m_Controller->stage.RollEncounter();
        m_Controller->stage.RollEncounter();  // fails while the first encounter runs
        EXPECT_EQ(m_Controller->encounterRoller->encounters, c.encounters) << "mode " << c.mode << " chance " << c.chance;
        Frame();
        Frame();
        EXPECT_EQ(m_Controller->encounterStarts, c.encounters);
        EXPECT_FALSE(m_Controller->encounterRoller->running);
    }
    // The stage's start makes and loads the roller in play modes 1 and 4 only.
    Game::ModelTable::get_Instance()->Set(CV_LIT(Game::EncounterRoller::kChanceKey), CV_LIT(u"250"));
    for (const int32_t mode : {1, 4, 2})
    {
        Game::UserProfile::get_Instance()->SetModeCode(mode);
        m_Controller->encounterRoller = nullptr;
        m_Controller->stage.BeginStage();
        ASSERT_EQ(m_Controller->encounterRoller != nullptr, mode != 2) << mode;
        if (m_Controller->encounterRoller != nullptr)
        {
            EXPECT_EQ(m_Controller->encounterRoller->chancePercent, 100) << "at most every step";
        }
    }
}

TEST_F(PlayControllerBattleTest, ThePartyComesFromTheChildrenOfTheTaggedObject)
{
    BuildStage();
    Game::BattleUnitList::get_Instance()->Clear();
    LogCapture none;
    EXPECT_EQ(m_Controller->stage.FillPartyFromScene(), 0);
    EXPECT_NE(none.Console().find("Play controller: the stage scene has no party (tag \"PartyUnits\")"), std::string::npos);
    GameObject* party = MakeGameObject("Party");
    Tag(party, Game::PlayStage::kPartyTag);
    for (int i = 0; i < 2; ++i)
    {
        GameObject* body = MakeGameObject(("Member" + std::to_string(i)).c_str(), &TransformOf(party));
        TransformOf(body).SetPosition(Vector3f(4.4f - i, 0.5f, -2.6f));
    }
    EXPECT_TRUE(Game::PlayStage::IsPartyEmpty());
    EXPECT_EQ(m_Controller->stage.FillPartyFromScene(), 2);
    EXPECT_FALSE(Game::PlayStage::IsPartyEmpty());
    EXPECT_TRUE(Unit(0)->GetCell() == (GridPoint{34, 27}));
    EXPECT_TRUE(Unit(1)->GetCell() == (GridPoint{33, 27}));
    EXPECT_TRUE(Unit(1)->follows);
    EXPECT_EQ(Battle().calls, (std::vector<std::string>{"register", "register"}));
}
}  // namespace

namespace
{
// A step that brings hidden units to light starts the battle once; an enemy on the cell stops the
// walk there.
TEST_F(PlayControllerBattleTest, AStepThatRevealsHiddenUnitsStartsTheBattleOnce)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    m_Field->revealCells = cv::New<cv::List<GridPoint>>();
    m_Field->revealCells->Add({12, 10});
    m_Field->revealCells->Add({13, 10});
    Game::BattleUnitList::get_Instance()->Add(nullptr, 2, {13, 10});
    Tap(TileAt(16, 10));
    for (int i = 0; i < 40 && !m_Controller->battleMode; ++i)
        Frame();
    EXPECT_TRUE(m_Controller->battleMode);
    EXPECT_EQ(m_Controller->turnChanges, 1);
    for (int i = 0; i < 40 && Battle().calls.empty(); ++i)
        Frame();
    EXPECT_EQ(m_Controller->turnChanges, 1) << "one battle for the steps that reveal";
    EXPECT_FALSE(Unit(0)->GetCell() == (GridPoint{13, 10})) << "the enemy's cell is not entered";
    EXPECT_EQ(Battle().calls, (std::vector<std::string>{"start:-1:controller"}));
}
}  // namespace

namespace
{
// The turns of a battle on the stage: a unit's turn with its lifetime and end-of-play checks, the
// end of a turn by play mode, the progress report and its stall and limit, and the settling of
// fallen units.
class PlayControllerTurnTest : public PlayControllerBattleTest
{
protected:
    void SetUp() override
    {
        PlayControllerBattleTest::SetUp();
        Game::SetMessageDialogShower(&RecordDialog);
        s_Confirm = nullptr;
        s_Dialogs.clear();
    }
    void TearDown() override
    {
        Game::SetMessageDialogShower(nullptr);
        s_Confirm = nullptr;
        PlayControllerBattleTest::TearDown();
    }
    static System::Object* RecordDialog(int32_t, cv::Str text, cv::Delegate<void()>* onConfirm, cv::Delegate<void()>*,
                                        cv::Str, cv::Str, cv::Str, cv::Str)
    {
        s_Dialogs.push_back(Utf8Of(text));
        s_Confirm = onConfirm;
        return nullptr;
    }
    // The stage in battle with one engaged enemy, a turn running.
    BattleUnit* InBattle()
    {
        BuildStage();
        m_Controller->stage.BeginStage();
        RunIntro();
        BattleUnit* enemy = Game::BattleUnitList::get_Instance()->Add(nullptr, 2, {14, 10});
        m_Controller->battleMode = true;
        m_Controller->turnRunning = true;
        return enemy;
    }
    static void Auto(bool on) { Game::UserOptions::get_Instance()->data->autoActive = on; }
    // In battle: a character at (11, 12) and an engaged enemy beside it at (12, 12), both with
    // scene objects; every hit the calculator computes is a critical 7.
    std::pair<BattleUnit*, BattleUnit*> Duel()
    {
        InBattle();
        Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        EXPECT_NE(model, nullptr);
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        BattleUnit* attacker = units->Add(model, 0, {11, 12});
        attacker->root = Script(MakeGameObject("Logger"));
        attacker->stats.RefreshStats();
        auto* target = cv::New<BattleUnit>();
        auto* enemyModel = cv::New<Game::EnemyUnitModel>(int64_t{702}, 420513);
        Game::StageEnemyManager::get_Instance()->enemies->Add(enemyModel);
        target->SetController(enemyModel);
        target->IsEnemy = true;
        target->set_CellRaw({12, 12});
        target->root = Script(MakeGameObject("Logged"));
        units->EngageEnemy(target);
        target->stats.RefreshStats();
        Game::BattleHitCalculator scripted;
        scripted.compute = [](BattleUnit*, Game::AttackInfo*, Game::DefenseInfo*) {
            return Game::HitResult{.damage = 7, .critical = true, .floatDamage = 7.5f};
        };
        scripted.checkHit = [](BattleUnit*, Game::AttackInfo*, Game::DefenseInfo*) { return 0; };
        Game::BattleHitCalculator::Set(scripted);
        return {attacker, target};
    }
    static inline cv::Delegate<void()>* s_Confirm = nullptr;
    static inline std::vector<std::string> s_Dialogs;
};

TEST_F(PlayControllerTurnTest, AHitFlashesAnEnemysBodyAndTheCameraAnswersIt)
{
    BattleUnit* enemy = InBattle();
    GameObject* body = MakeGameObject("EnemyBody");
    auto* renderer = static_cast<VexraEngine::Renderer*>(Wrap(AddComponent(*body, MeshRenderer::GetClassTypeStatic())));
    renderer->set_sharedMaterial(NewMaterial("EnemyBody"));
    enemy->bodyRenderer = renderer;
    auto* rig = AddScript<Game::CameraFollowOffset>(MakeGameObject("HitRig"));
    m_Controller->cameraRig = rig;
    const int32_t fade = Game::HashedNames::Get(Game::HashedNames::kFade);
    const int32_t emission = Game::HashedNames::Get(Game::HashedNames::kEmission);

    m_Controller->attacks.ApplyDamage(1, 5, false, Unit(0), enemy, false, false, 0);
    EXPECT_EQ(rig->hits, 1) << "the camera's hit response";
    VexraEngine::Material* material = renderer->get_material();
    EXPECT_FLOAT_EQ(material->GetFloat(fade), 8.0f) << "lit at once";
    EXPECT_FLOAT_EQ(material->GetFloat(emission), 3.0f);
    Frame(0.1);
    EXPECT_FLOAT_EQ(material->GetFloat(fade), 8.0f) << "still lit after 0.1 s";
    Frame(0.1);
    EXPECT_FLOAT_EQ(material->GetFloat(fade), 1.0f) << "back after 0.14 s";
    EXPECT_FLOAT_EQ(material->GetFloat(emission), 0.0f);

    // A body destroyed during its flash ends the flash quietly.
    m_Controller->attacks.ApplyDamage(1, 5, false, Unit(0), enemy, false, false, 0);
    EXPECT_EQ(rig->hits, 2);
    VexraEngine::Object::DestroyImmediate(renderer->get_gameObject());
    Frame(0.2);
    Frame(0.2);
}

TEST_F(PlayControllerTurnTest, ATurnShowsItsLayoutBannerAndUnitOnTheFieldMessages)
{
    BattleUnit* enemy = InBattle();
    // The display on the message panel's object is found by its interface; an object without one
    // has none.
    EXPECT_EQ(m_Controller->fieldMessages, nullptr) << "the test stage's panel has no display";
    EXPECT_EQ(Game::FindFieldMessages(nullptr), nullptr);
    cv::Ref<VexraEngine::GameObject> panel(m_Controller->messageDisplay);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Game::FindFieldMessages(panel.Get()), nullptr);
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(panel.Get())));
    m_Controller->fieldMessages = Game::FindFieldMessages(panel.Get());
    ASSERT_EQ(m_Controller->fieldMessages, static_cast<Game::IFieldMessages*>(display));

    m_Controller->turns.BeginTurn();
    EXPECT_TRUE(display->turnHud) << "a turn's layout while it runs";
    EXPECT_EQ(display->gaugeRequests, 4) << "the three player units and the enemy without a gauge ask for one";
    ASSERT_NE(m_Field->enemyRoster, nullptr);
    EXPECT_EQ(m_Field->enemyRoster->get_Count(), 1) << "the stage field has the turn's roster";
    EXPECT_TRUE(m_Field->enemyRosterActive);
    m_Controller->turns.ReportProgress(2, 6);
    EXPECT_EQ(display->progressNumber, 3);
    EXPECT_FLOAT_EQ(display->progressWarning, 2.0f / 6.0f) << "four steps left of six";
    m_Controller->turns.BeginUnitTurn(Unit(0), 1);
    EXPECT_EQ(display->infoUnit, Unit(0));
    EXPECT_EQ(display->iconRefreshes, 1);
    EXPECT_TRUE(display->bannerShown);
    EXPECT_EQ(display->bannerUnit, Unit(0)->GetControllerData());
    EXPECT_EQ(Utf8Of(display->bannerName), Utf8Of(Unit(0)->GetDisplayName()));
    EXPECT_NE(Utf8Of(display->bannerMessage).find("battle_turn_message_1"), std::string::npos);
    // A turn without a message hides the banner and shows none.
    m_Controller->turns.BeginUnitTurn(enemy, 0);
    EXPECT_FALSE(display->bannerShown);
    EXPECT_EQ(display->infoUnit, enemy);
    // The end leaves the layout (no enemy left: no next turn begins).
    Game::BattleUnitList::get_Instance()->ClearEngagedEnemies();
    Game::UserProfile::get_Instance()->SetModeCode(6);
    m_Controller->turns.EndTurn();
    EXPECT_FALSE(display->turnHud);
    EXPECT_FALSE(m_Field->enemyRosterActive);
    Game::UserProfile::get_Instance()->SetModeCode(3);
    m_Controller->turnRunning = false;
    display->turnHud = true;
    m_Controller->turns.EndTurn();
    EXPECT_TRUE(display->turnHud) << "stage kind 3: the end does nothing";
}

// Stage kind 3 logs every resolved action's result and every defeat's pair; other kinds log none.
TEST_F(PlayControllerTurnTest, StageKindThreeLogsTheResultsAndTheDefeats)
{
    const std::pair<BattleUnit*, BattleUnit*> duel = Duel();
    BattleUnit* attacker = duel.first;
    BattleUnit* target = duel.second;
    Game::BattleLog* log = Game::BattleLog::get_Instance();
    log->Reset();
    const int32_t mode = Game::UserProfile::get_Instance()->GetModeCode();

    Game::UserProfile::get_Instance()->SetModeCode(1);
    m_Controller->ResolveAction(attacker, target, 1, 0, 0);
    EXPECT_EQ(log->get_Hits()->get_Count(), 0) << "stage kind 1 keeps no log";
    Game::UserProfile::get_Instance()->SetModeCode(3);
    m_Controller->ResolveAction(attacker, target, 1, 0, 0);
    m_Controller->attacks.PerformBasicAction(attacker, target, false, 0);
    ASSERT_EQ(log->get_Hits()->get_Count(), 2);
    auto* first = cv::As<Game::DamageResult>((*log->get_Hits())[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->attackerKey, attacker->GetControllerData());
    EXPECT_EQ(first->defenderKey, target->GetControllerData());
    EXPECT_EQ(first->amount, 7);
    EXPECT_TRUE(first->critical);
    // A fall with an attacker logs the pair.
    target->SetHp(3);
    m_Controller->attacks.ApplyDamage(1, 10, false, attacker, target, false, false, 0);
    ASSERT_EQ(log->outs->get_Count(), 1);
    EXPECT_EQ((*log->outs)[0]->firstKey, attacker->GetControllerData());
    EXPECT_EQ((*log->outs)[0]->secondKey, target->GetControllerData());
    Game::BattleHitCalculator::Set({});
    Game::UserProfile::get_Instance()->SetModeCode(mode);
    log->Reset();
}

// The controller is the passive skills' stage: a passive strike lands through its hit, the turn
// order requests reach the action sequencer, and a place exchange walks both units over.
TEST_F(PlayControllerTurnTest, PassiveActionsPlayOnTheController)
{
    const std::pair<BattleUnit*, BattleUnit*> duel = Duel();
    BattleUnit* attacker = duel.first;
    BattleUnit* target = duel.second;
    Game::IPassiveStage* stage = cv::As<Game::IPassiveStage>(static_cast<System::Object*>(m_Controller));
    ASSERT_NE(stage, nullptr) << "the controller answers as the passive stage";
    ASSERT_NE(Game::BattleUnit::ScenePresenter, nullptr);
    Tag(m_Rig, PlayController::kTag);
    EXPECT_EQ(Game::BattleUnit::ScenePresenter(), static_cast<Game::ISkillPresenter*>(m_Controller))
        << "the units build their passive effects with the scene's controller";
    // A unit's passive effect presents and reports through it (its presentation is done at once).
    auto* record = cv::New<Game::SkillRecord>();
    record->id = 990001;
    record->logicKey = cv::Str("enemy_logic_05");
    Game::SkillEffect* effect = attacker->skills.AddPassiveSkill(record, 1, 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->Presentation, nullptr);
    ASSERT_NE(effect->Reporter, nullptr);
    bool presented = false;
    effect->Presentation->Invoke(attacker, cv::New<cv::List<BattleUnit*>>(), record->id, 0,
                                 cv::Delegate<void()>::FromLambda([&presented] { presented = true; }));
    EXPECT_TRUE(presented);
    EXPECT_EQ(m_Controller->passivePlays, 1);
    effect->Reporter->Invoke(target, record->id, cv::New<cv::List<cv::Str>>(), 0, 0);
    ASSERT_GT(m_Controller->reportedEffects->get_Count(), 0);
    EXPECT_EQ((*m_Controller->reportedEffects)[m_Controller->reportedEffects->get_Count() - 1], 990001);
    Game::ActionSequencer* sequencer = Game::ActionSequencer::get_Instance();
    sequencer->RegisterUnit(attacker, 2);
    sequencer->RegisterUnit(target, 1);

    // A counter strike: the controller's hit, 7 off the target's hit points.
    const int32_t hp = target->GetHp();
    cv::New<Game::Passive::StrikeAction>(attacker, stage, 0)->Apply(target);
    EXPECT_EQ(target->GetHp(), hp - 7);

    // A pending action: kept for the source's coming turn, whose entry is queued with kind 7.
    auto* pending = cv::New<Game::Passive::StrikeAction>(attacker, stage, 0);
    stage->QueuePendingAction(attacker, pending);
    EXPECT_EQ(attacker->PendingAction, pending);
    ASSERT_NE(sequencer->Interrupt, nullptr);
    EXPECT_EQ(sequencer->Interrupt->Kind, 7);
    EXPECT_EQ(sequencer->Interrupt->UnitKey, attacker->get_SequenceEntry()->UnitKey);

    // A second target inside the source's area (the cross of pattern 2) is taken and queued as an
    // interrupt; one outside it is not.
    attacker->AreaCode = 2;
    sequencer->Interrupt = nullptr;
    auto* far = Game::BattleUnitList::get_Instance()->Add(nullptr, 2, {18, 18});
    EXPECT_FALSE(m_Controller->attacks.TryQueueSecondTarget(attacker, far));
    EXPECT_EQ(attacker->SecondTarget, nullptr);
    EXPECT_EQ(sequencer->Interrupt, nullptr);
    EXPECT_TRUE(m_Controller->attacks.TryQueueSecondTarget(attacker, target));
    EXPECT_EQ(attacker->SecondTarget, target);
    ASSERT_NE(sequencer->Interrupt, nullptr);
    EXPECT_EQ(sequencer->Interrupt->Kind, 1);

    // A follow-up needs an acting unit; with one the source takes the target and the count, and
    // its entry is queued with kind 4.
    auto followUps = [&] {
        int32_t count = 0;
        for (Game::SequenceNode* node = sequencer->First; node != nullptr; node = node->Next)
            count += node->Value->Kind == 4 && node->Value->UnitKey == attacker->get_SequenceEntry()->UnitKey;
        return count;
    };
    m_Controller->actingUnit = nullptr;
    stage->QueueFollowUp(attacker, far, 3);
    EXPECT_EQ(attacker->PendingCount, 0);
    EXPECT_EQ(followUps(), 0);
    m_Controller->actingUnit = target;
    stage->QueueFollowUp(attacker, far, 3);
    EXPECT_EQ(attacker->get_Partner(), far);
    EXPECT_EQ(attacker->PendingCount, 3);
    EXPECT_EQ(followUps(), 1);

    // A place exchange: the field messages show the one of the two that is a player unit in the
    // sequence with its slot ready (the enemy is left out); both walk to their destinations; the
    // ally's arrival finishes the entry.
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(m_Controller->messageDisplay)));
    m_Controller->fieldMessages = display;
    for (BattleUnit* unit : {attacker, target})
    {
        unit->KeepSequenceEntry = true;
        unit->CurrentSlot = 0;
        unit->SetSkillCountdown(0);
    }
    const Vector3f ownerAt = attacker->root->get_position(), allyAt = target->root->get_position();
    attacker->WalkDestination = allyAt;
    target->WalkDestination = ownerAt;
    auto* entry = cv::New<Game::SequenceEntry>();
    const int32_t refreshes = m_Controller->unitPanelRefreshes;
    stage->StartSwapWalks(attacker, target, 0, entry);
    EXPECT_EQ(m_Controller->unitPanelRefreshes, refreshes + 1);
    EXPECT_EQ(display->infoUnit, attacker);
    for (int32_t frame = 0; frame < 100 && !entry->get_IsDone(); ++frame)
        Frame();
    EXPECT_TRUE(entry->get_IsDone());
    EXPECT_TRUE(attacker->root->get_position() == allyAt);
    EXPECT_TRUE(target->root->get_position() == ownerAt);
    EXPECT_EQ(m_Controller->passiveWalks, 2);
    // A unit counting down, or one out of the sequence, is not shown.
    display->infoUnit = nullptr;
    attacker->SetSkillCountdown(2);
    m_Controller->UpdateUnitPanel(attacker);
    attacker->SetSkillCountdown(0);
    attacker->KeepSequenceEntry = false;
    m_Controller->UpdateUnitPanel(attacker);
    EXPECT_EQ(display->infoUnit, nullptr);
    m_Controller->fieldMessages = nullptr;

    // A sweep locks the sequencer until the source has turned to each listed unit.
    auto* swept = cv::New<cv::List<BattleUnit*>>();
    swept->Add(target);
    stage->StartOpponentSweep(attacker, swept);
    EXPECT_TRUE(sequencer->IsLocked);
    for (int32_t frame = 0; frame < 100 && sequencer->IsLocked; ++frame)
        Frame();
    EXPECT_FALSE(sequencer->IsLocked);
    EXPECT_EQ(swept->get_Count(), 0) << "the list is emptied as the sweep goes";
    EXPECT_EQ(attacker->get_Partner(), target);

    // A controller destroyed in the middle of a sweep lets the sequencer go: its routine stops
    // and would never unlock it.
    swept->Add(target);
    stage->StartOpponentSweep(attacker, swept);
    ASSERT_TRUE(sequencer->IsLocked);
    DestroyObject(Native(m_Controller));
    m_Controller = nullptr;
    for (int32_t frame = 0; frame < 5; ++frame)
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
    EXPECT_FALSE(sequencer->IsLocked) << "the destroyed controller's sweep still holds the sequencer";
    Game::BattleHitCalculator::Set({});
}

TEST_F(PlayControllerTurnTest, ADarkFieldsRollStartsTheEnemiesTimedMaterialEffectAtATurnsBegin)
{
    BattleUnit* enemy = InBattle();
    enemy->root = Script(MakeGameObject("DarkEnemy"));
    BattleUnit* second = Game::BattleUnitList::get_Instance()->Add(nullptr, 2, {14, 12});
    second->root = Script(MakeGameObject("DarkEnemy2"));
    Game::MaterialEffectManager* effects = Game::MaterialEffectManager::get_Instance();
    auto started = [&] {
        int32_t count = 0;
        for (int32_t i = 0; effects->types != nullptr && i < effects->types->get_Count(); ++i)
            count += (*effects->types)[i] == Game::PlayTurns::kDarkFieldMaterialEffect ? 1 : 0;
        return count;
    };
    const struct
    {
        bool dark;
        const char* rate;
        int32_t effects;
    } cases[] = {{true, "100", 2}, {true, "0", 0}, {false, "100", 0}};
    for (const auto& c : cases)
    {
        const int32_t before = started();
        m_Controller->isDark = c.dark;
        Game::ModelTable::get_Instance()->Set(CV_LIT(Game::PlayTurns::kDarkChanceKey), cv::Str(c.rate));
        m_Controller->turns.BeginTurn();
        EXPECT_EQ(started() - before, c.effects) << "dark " << c.dark << " rate " << c.rate;
    }
    m_Controller->isDark = false;
}

TEST_F(PlayControllerTurnTest, ARandomFieldEffectRunsAtATurnsBeginOnlyOnStageKindOneWhenItsChancePasses)
{
    InBattle();
    auto* effect = AddScript<Game::RandomFieldEffect>(MakeGameObject("FieldEffect"));
    m_Controller->randomFieldEffect = effect;
    const struct
    {
        int32_t mode, chance, runs;
    } cases[] = {{1, 100, 1}, {1, 0, 0}, {2, 100, 0}};
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        effect->chancePercent = c.chance;
        effect->runs = effect->checks = 0;
        m_Controller->turns.BeginTurn();
        Frame();
        EXPECT_EQ(effect->checks, 1) << "mode " << c.mode << " chance " << c.chance;
        EXPECT_EQ(effect->runs, c.runs) << "mode " << c.mode << " chance " << c.chance;
    }
}

TEST_F(PlayControllerTurnTest, ATurnOfTypeSevenShowsTheUnitsAuraEffectAndNoBanner)
{
    InBattle();
    static int kicks = 0;
    kicks = 0;
    const Game::EffectLink saved = Game::EffectManager::Link();
    Game::EffectLink link = saved;
    link.kickStage = [](bool) { ++kicks; };
    Game::EffectManager::SetLink(link);
    m_Controller->turnBannerText = cv::Str();
    // Without an aura: nothing; with one, the aura's effect (3, which kicks the stage).
    m_Controller->turns.BeginUnitTurn(Unit(0), 7);
    EXPECT_EQ(kicks, 0);
    Unit(1)->auraObject = Script(MakeGameObject("Aura"));
    m_Controller->turns.BeginUnitTurn(Unit(1), 7);
    EXPECT_EQ(kicks, 1);
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(m_Controller->turnBannerText)) << "no banner";
    Game::EffectManager::SetLink(saved);
}

TEST_F(PlayControllerTurnTest, ABlowsShakeMovesTheMainCameraAndPutsItBack)
{
    InBattle();
    GameObject* cameraObject = MakeGameObject("ShakenCamera");
    m_Controller->mainCamera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*cameraObject, Camera::GetClassTypeStatic())));
    const Vector3f origin = TransformOf(cameraObject).GetLocalPosition();
    const int32_t shakes = m_Controller->cameraShakes;
    m_Controller->attacks.ShakeCamera(Game::PlayAttacks::kShakeStrong);
    EXPECT_EQ(m_Controller->cameraShakes, shakes + 1);
    Frame(0.01);
    EXPECT_GT(TransformOf(cameraObject).GetLocalPosition().x, origin.x) << "the first swing is along +x";
    for (int i = 0; i < 20; ++i)
        Frame(0.02);
    EXPECT_TRUE(TransformOf(cameraObject).GetLocalPosition() == origin) << "back where it was";
    // Without a main camera nothing shakes (and nothing fails).
    m_Controller->mainCamera = nullptr;
    m_Controller->attacks.ShakeCamera(Game::PlayAttacks::kShakeLight);
    EXPECT_EQ(m_Controller->cameraShakes, shakes + 2);
}

TEST_F(PlayControllerTurnTest, AHitStopFreezesTheAttackersAnimatorUnderTheImpactEffect)
{
    InBattle();
    BattleUnit* attacker = Unit(0);
    GameObject* model = static_cast<GameObject*>(Native(attacker->field.GetModel()->get_gameObject()));
    attacker->animator = static_cast<VexraEngine::Animator*>(Wrap(AddComponent(*model, Animator::GetClassTypeStatic())));
    GameObject* cameraObject = MakeGameObject("StopCamera");
    m_Controller->mainCamera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*cameraObject, Camera::GetClassTypeStatic())));
    Game::ScreenEffect* screen = AddScript<Game::ScreenEffect>(cameraObject);
    screen->set_enabled(false);
    auto* rig = AddScript<Game::CameraFollowOffset>(MakeGameObject("StopRig"));
    m_Controller->cameraRig = rig;
    GameObject* impact = MakeGameObject("Impact");
    m_Controller->impactEffectObject = Script(impact);
    const Vector3f point(1, 2, 3);

    m_Controller->StartCoroutine(m_Controller->attacks.CreateHitStop(attacker, point));
    EXPECT_FLOAT_EQ(attacker->GetAnimatorSpeed(), 0.0f) << "frozen at once";
    EXPECT_TRUE(screen->get_enabled());
    EXPECT_TRUE(TransformOf(impact).GetPosition() == point) << "the impact effect at the point";
    Frame(0.1);
    EXPECT_FLOAT_EQ(attacker->GetAnimatorSpeed(), 0.0f) << "still frozen after 0.1 s";
    Frame(0.15);
    EXPECT_FLOAT_EQ(attacker->GetAnimatorSpeed(), 1.0f) << "running again after 0.2 s";
    EXPECT_FALSE(screen->get_enabled());
    EXPECT_EQ(rig->narrowings, 1) << "the view narrows by a degree";

    // An attacker without an animator stops nothing.
    m_Controller->StartCoroutine(m_Controller->attacks.CreateHitStop(Unit(1), point));
    Frame(0.3);
    EXPECT_EQ(rig->narrowings, 1);
    m_Controller->impactEffectObject = nullptr;
    m_Controller->mainCamera = nullptr;
}

static cv::Coroutine WaitForever()
{
    for (;;)
        co_yield nullptr;
}

// A plain action runs its animation at 1.4 (an immediate one has none and keeps its speed); a new
// clip restore disposes the one held in clipRestoreRoutine before its own starts, and a unit
// without an override controller only plays the strike state.
TEST_F(PlayControllerTurnTest, APlainActionSpeedsItsAnimatorAndANewClipRestoreStopsTheHeldOne)
{
    InBattle();
    BattleUnit* unit = Unit(0);
    GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
    unit->animator = static_cast<VexraEngine::Animator*>(Wrap(AddComponent(*model, Animator::GetClassTypeStatic())));
    auto* action = Keep(cv::New<Game::SkillAction>());
    action->unit = unit;
    action->kind = Game::SkillAction::kPlain;
    action->immediate = true;
    m_Controller->actions.ExecuteAction(action);
    EXPECT_FLOAT_EQ(unit->GetAnimatorSpeed(), 1.0f) << "an immediate action plays no animation";
    EXPECT_EQ(m_Controller->inspectedUnit, unit);
    action->immediate = false;
    m_Controller->actions.ExecuteAction(action);
    EXPECT_FLOAT_EQ(unit->GetAnimatorSpeed(), Game::PlayActions::kPlainActionSpeed);

    Game::PlayRoutine* held = Keep(Game::PlayRoutine::Make(WaitForever()));
    m_Controller->actions.StartHeldRoutine(m_Controller->clipRestoreRoutine, held);
    Frame(0.05);
    EXPECT_FALSE(held->IsFinished());
    m_Controller->actions.StartClipRestore(unit, cv::Str("Skill01"));
    EXPECT_TRUE(held->IsFinished()) << "the held restore is stopped first";
    EXPECT_FALSE(held->completed);
    Game::PlayRoutine* restore = Keep(m_Controller->clipRestoreRoutine);
    ASSERT_NE(restore, held);
    Frame(0.05);
    EXPECT_TRUE(restore->completed) << "not damaged: the clip goes in at once";
    m_Controller->actions.RestoreInspectedClip();  // no override controller: nothing to restore
    m_Controller->actions.StartClipRestore(nullptr, cv::Str("Skill01"));
    EXPECT_EQ(m_Controller->clipRestoreRoutine, restore) << "no unit: the held one stays";
}

// The texture itself shows only on a material whose shader has the texture property (the test's
// materials have none): the flash's steps, its length and its index check are what runs here.
TEST_F(PlayControllerTurnTest, APlayerUnitsHitStartsItsTextureFlashForItsTime)
{
    InBattle();
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(model, 0, {11, 12});
    unit->root = Script(MakeGameObject("Flashed"));
    unit->stats.RefreshStats();
    ASSERT_GT(unit->GetHp(), 10);
    GameObject* body = MakeGameObject("PlayerBody");
    auto* renderer = static_cast<VexraEngine::Renderer*>(Wrap(AddComponent(*body, MeshRenderer::GetClassTypeStatic())));
    renderer->set_sharedMaterial(NewMaterial("PlayerBody"));
    unit->bodyRenderer = renderer;
    auto* textures = cv::Array<System::Object*>::New(5);
    for (int i = 0; i < 5; ++i)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0);
        m_Made.push_back(texture->GetInstanceID());
        (*textures)[i] = Wrap(texture);
    }
    m_Controller->unitTextures = textures;

    for (bool lit : {true, false})
    {
        m_Controller->lanternLit = lit;
        Game::PlayRoutine* flash = m_Controller->attacks.CreateTextureFlash(unit, Game::PlayAttacks::kHitFlashTexture);
        m_Controller->StartCoroutine(flash);
        Frame(0.1);
        EXPECT_FALSE(flash->IsFinished()) << "lit " << lit << ": still flashing after 0.1 s";
        Frame(0.15);
        EXPECT_TRUE(flash->completed) << "lit " << lit << ": back after 0.2 s";
    }
    // An index past the textures is the caller's fault.
    EXPECT_THROW(m_Controller->attacks.CreateTextureFlash(unit, 5)->MoveNext(), System::IndexOutOfRangeException*);
    // A hit on the unit flashes it; a body without a renderer, or no textures, has nothing to flash.
    const int32_t hp = unit->GetHp();
    m_Controller->attacks.ApplyDamage(1, 1, false, nullptr, unit, false, false, 0);
    EXPECT_EQ(unit->GetHp(), hp - 1);
    unit->bodyRenderer = nullptr;
    EXPECT_TRUE(m_Controller->attacks.CreateTextureFlash(unit, 2)->MoveNext() == false) << "no renderer: ends at once";
    m_Controller->unitTextures = nullptr;
    unit->bodyRenderer = renderer;
    EXPECT_FALSE(m_Controller->attacks.CreateTextureFlash(unit, 2)->MoveNext()) << "no textures: ends at once";
    m_Controller->lanternLit = true;
}

TEST_F(PlayControllerTurnTest, AChargeRunsAtItsFirstTargetWithTheTurnsPausedThenPlaysItsMotion)
{
    BattleUnit* enemy = InBattle();
    GameObject* enemyBody = MakeGameObject("ChargedEnemy");
    TransformOf(enemyBody).SetPosition(Vector3f(14 - 30.0f, 0.5f, 10 - 30.0f));
    enemy->root = Script(enemyBody);
    BattleUnit* unit = Unit(0);
    auto* motion = cv::New<Game::SlotMotion>();
    unit->slotMotions = cv::New<cv::List<System::Object*>>();
    unit->slotMotions->Add(motion);
    unit->CurrentSlot = 0;
    Game::TimedEffectManager* timed = Game::TimedEffectManager::get_Instance();
    const int32_t pauses = timed->pauses, resumes = timed->resumes;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(enemy);

    m_Controller->attacks.StartChargeSequence(unit, targets);
    EXPECT_EQ(m_Controller->chargeStarts, 1);
    EXPECT_TRUE(timed->paused);
    EXPECT_EQ(timed->pauses, pauses + 1);
    EXPECT_TRUE(unit->RepeatLastHit) << "a charging unit's blows repeat its last";
    EXPECT_EQ(motion->plays, 0) << "it runs first";
    float last = 99.0f;
    for (int i = 0; i < 10 && motion->plays == 0; ++i)
    {
        const Vector3f gap = enemy->root->get_position() - unit->root->get_position();
        const float distance = std::sqrt(gap.x * gap.x + gap.z * gap.z);
        EXPECT_LT(distance, last) << "closing in, frame " << i;
        last = distance;
        Frame(0.1);
    }
    ASSERT_EQ(motion->plays, 1) << "the charge motion plays once it is within reach";
    ASSERT_NE(motion->lastTargets, nullptr);
    EXPECT_EQ((*motion->lastTargets)[0], enemy);
    const Vector3f gap = enemy->root->get_position() - unit->root->get_position();
    EXPECT_LE(gap.x * gap.x + gap.z * gap.z, Game::PlayAttacks::kChargeReach * Game::PlayAttacks::kChargeReach + 1e-4f);
    EXPECT_FALSE(unit->RepeatLastHit);
    EXPECT_FALSE(timed->paused);
    EXPECT_EQ(timed->resumes, resumes + 1);

    // Without targets it goes straight to its motion; without a motion the charge just ends.
    m_Controller->attacks.StartChargeSequence(unit, nullptr);
    EXPECT_EQ(motion->plays, 2);
    unit->CurrentSlot = 3;
    m_Controller->attacks.StartChargeSequence(unit, targets);
    EXPECT_EQ(motion->plays, 2);
    EXPECT_FALSE(timed->paused);
    EXPECT_FALSE(unit->RepeatLastHit);
}

TEST_F(PlayControllerTurnTest, AValueLabelFloatsOverTheUnitAndABossRefreshesItsGauge)
{
    InBattle();
    auto* enemy = cv::New<BattleUnit>();
    auto* enemyModel = cv::New<Game::EnemyUnitModel>(int64_t{701}, 420513);
    Game::StageEnemyManager::get_Instance()->enemies->Add(enemyModel);
    enemy->SetController(enemyModel);
    enemy->IsEnemy = true;
    enemy->root = Script(MakeGameObject("BossBody"));
    enemy->NameText = CV_LIT(u"Boss");
    Game::BattleUnitList::get_Instance()->EngageEnemy(enemy);
    enemy->stats.RefreshStats();
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(m_Controller->messageDisplay)));
    m_Controller->attacks.ShowValueLabel(Unit(0), true, 12.5f);
    EXPECT_EQ(display->floatingTexts, 0) << "no field messages: nothing";
    m_Controller->fieldMessages = display;

    m_Controller->attacks.ShowValueLabel(Unit(0), true, 12.5f);
    EXPECT_EQ(display->floatingTexts, 1);
    EXPECT_EQ(Utf8Of(display->floatingText), "+12.5%");
    EXPECT_EQ(display->floatingFollow, Unit(0)->root);
    EXPECT_EQ(display->floatingUnit, Unit(0)->GetControllerData());
    EXPECT_TRUE(display->floatingColour == ColorRGBAf(0, 1, 1, 1)) << "cyan";
    EXPECT_FALSE(display->bossGaugeShown) << "a player unit has no boss gauge";
    m_Controller->attacks.ShowValueLabel(Unit(0), false, 3.0f);
    EXPECT_EQ(Utf8Of(display->floatingText), "-3.0%");

    // An enemy boss refreshes the gauge only with the variant set.
    ASSERT_TRUE(enemy->GetTeam());
    enemy->boss = true;
    m_Controller->attacks.ShowValueLabel(enemy, false, 1.0f);
    EXPECT_FALSE(display->bossGaugeShown);
    m_Controller->attacks.ShowValueLabel(enemy, true, 1.0f);
    EXPECT_TRUE(display->bossGaugeShown);
    EXPECT_EQ(display->bossId, enemy->Controller->GetKey());
    EXPECT_EQ(display->bossHp, enemy->GetHp());
    EXPECT_EQ(display->bossMaxHp, enemy->Controller->GetMaxHp());
    EXPECT_EQ(Utf8Of(display->bossTitle), "Boss");

    // A message at a unit passes its four flags on unchanged, with the unit's position.
    static std::string shown;
    shown.clear();
    const Game::PlayActionLink saved = Game::PlayActionLink::Get();
    Game::PlayActionLink link = saved;
    link.showMessage = [](BattleUnit*, int32_t amount, int32_t critical, int32_t missed, int32_t halved,
                          int32_t absorbed, Vector3f) {
        shown = std::to_string(amount) + ":" + std::to_string(critical) + std::to_string(missed) +
                std::to_string(halved) + std::to_string(absorbed);
    };
    Game::PlayActionLink::Set(link);
    m_Controller->attacks.ShowFieldMessageAtUnit(Unit(0), 7, 1, 0, 1, 0);
    Game::PlayActionLink::Set(saved);
    EXPECT_EQ(shown, "7:1010");
    m_Controller->fieldMessages = nullptr;
}

TEST_F(PlayControllerTurnTest, AUnitsTurnCountsItsLifetimeAndTheEndChecksComeFirst)
{
    InBattle();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    // Remaining turns: 1 expires at the start of its turn, 2 takes its turn and keeps 1, -1 (the
    // start value) never runs out.
    const struct
    {
        int32_t remaining, after;
        bool takesTurn;
    } lifetimes[] = {{1, 1, false}, {2, 1, true}, {-1, -1, true}};
    for (const auto& c : lifetimes)
    {
        BattleUnit* unit = units->Add(nullptr, 0, {5, 5});
        EXPECT_EQ(unit->RemainingTurns, -1) << "unlimited from the start";
        unit->RemainingTurns = c.remaining;
        m_Controller->actingUnit = nullptr;
        m_Controller->turns.BeginUnitTurn(unit, 0);
        EXPECT_EQ(m_Controller->actingUnit == unit, c.takesTurn) << c.remaining;
        EXPECT_EQ(units->FallenUnits->Contains(unit), !c.takesTurn) << c.remaining;
        EXPECT_EQ(unit->FallenMark, !c.takesTurn) << c.remaining;
        if (c.takesTurn)
        {
            EXPECT_EQ(unit->RemainingTurns, c.after);
        }
    }

    // A unit that has not appeared yet takes no turn: the delayed step runs instead.
    BattleUnit* hidden = units->Add(nullptr, 0, {6, 6});
    hidden->Appeared = false;
    m_Controller->turns.BeginUnitTurn(hidden, 1);
    EXPECT_NE(m_Controller->delayedStepRoutine, nullptr);
    EXPECT_TRUE(cv::Str::IsNullOrEmpty(m_Controller->turnBannerText)) << "no banner for it";
    m_Controller->turns.BeginUnitTurn(Unit(0), 1);
    EXPECT_NE(Utf8Of(m_Controller->turnBannerText).find("battle_turn_message_1"), std::string::npos)
        << Utf8Of(m_Controller->turnBannerText);

    // Stage kind 6 with a lost play pending ends the play although enemies remain.
    Game::UserProfile::get_Instance()->SetModeCode(6);
    m_Controller->playLostPending = true;
    m_Controller->actingUnit = nullptr;
    m_Controller->turns.BeginUnitTurn(Unit(0), 0);
    EXPECT_EQ(m_Controller->playLosses, 1);
    EXPECT_EQ(m_Controller->actingUnit, nullptr);
    // Without the pending loss the mark is cleared and the turn goes on.
    m_Controller->playLostPending = false;
    m_Controller->turns.BeginUnitTurn(Unit(0), 0);
    EXPECT_EQ(m_Controller->actingUnit, Unit(0));
    EXPECT_EQ(m_Controller->playLosses, 1);

    // The last enemy fell: the next unit turn ends the turn instead (mode 6: control returns at
    // once, no report) and the battle is left.
    Game::UserProfile::get_Instance()->SetModeCode(2);
    units->ClearEngagedEnemies();
    Rec().calls.clear();
    m_Controller->actingUnit = nullptr;
    const int32_t sequences = m_Controller->turnSequences;
    m_Controller->turns.BeginUnitTurn(Unit(1), 0);
    EXPECT_EQ(m_Controller->actingUnit, nullptr);
    EXPECT_EQ(m_Controller->turnSequences, sequences + 1);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FALSE(m_Controller->turnRunning);
    EXPECT_FALSE(m_Controller->battleMode);
    EXPECT_EQ(m_Controller->controlReturns, 1) << "an empty roster sends no report";
    EXPECT_EQ(m_Controller->turnReports, 0);
    EXPECT_EQ(Joined(), "result:1");

    // An empty player side loses the play outside the final state.
    units->PlayerUnits->Clear();
    m_Controller->turns.BeginUnitTurn(hidden, 0);
    EXPECT_EQ(m_Controller->playLosses, 2);
}

// Control returned in battle starts the next turn while enemies stand, also when the party fell
// in this one (that turn's first unit turn then loses the play); no enemy left, no turn.
TEST_F(PlayControllerTurnTest, ReturnedControlStartsTheNextTurnWhileEnemiesStandEvenWithThePartyGone)
{
    InBattle();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    auto* enemy = cv::New<BattleUnit>();
    enemy->IsEnemy = true;
    const struct
    {
        bool party, enemy, nextTurn;
    } cases[] = {{true, true, true}, {false, true, true}, {true, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.party ? "a party" : "no party") + (c.enemy ? ", an enemy" : ", no enemy"));
        if (c.party && units->get_Count() == 0)
            units->Add(nullptr, 0, {10, 10});
        if (!c.party)
            units->PlayerUnits->Clear();
        units->ClearEngagedEnemies();
        if (c.enemy)
            units->EngageEnemy(enemy);
        m_Controller->battleMode = true;
        const int32_t sequences = m_Controller->turnSequences;
        m_Controller->turns.ReturnControlToPlayer();
        EXPECT_EQ(m_Controller->turnSequences - sequences, c.nextTurn ? 1 : 0);
    }
}

TEST_F(PlayControllerTurnTest, ATurnBeginsAfreshAndStageKindSixReturnsControlWithoutAReport)
{
    BattleUnit* enemy = InBattle();
    // The open popups close at a turn's begin unless the chat popup (26) is open.
    static bool chatOpen = false;
    Game::PlayStageLink popups = Game::PlayStageLink::Get();
    popups.popupOpen = [](int32_t id) { return id == Game::PlayTurns::kChatPopup && chatOpen; };
    popups.closeAllPopups = [] { Rec().calls.push_back("close"); };
    Game::PlayStageLink::Set(popups);
    Rec().calls.clear();
    m_Controller->stallCount = 2;
    m_Controller->waitingActions = cv::New<cv::List<Game::SkillAction*>>();
    m_Controller->waitingActions->Add(nullptr);
    // The timed effects: each begin starts their turn step and registers the enemies (once each),
    // each end ends it.
    Game::TimedEffectManager* timed = Game::TimedEffectManager::get_Instance();
    timed->Clear();
    const int32_t begun = timed->stepsBegun, ended = timed->stepsEnded;
    for (int turn = 1; turn <= 2; ++turn)
    {
        m_Controller->turns.BeginTurn();
        EXPECT_EQ(timed->stepsBegun, begun + turn);
        EXPECT_TRUE(timed->stepRunning);
        EXPECT_EQ(m_Controller->stallCount, 0);
        EXPECT_EQ(m_Controller->waitingActions->get_Count(), 0);
        EXPECT_EQ(m_Controller->turnCount, turn);
        ASSERT_EQ(m_Controller->enemyRoster->get_Count(), 1);
        EXPECT_EQ((*m_Controller->enemyRoster)[0], enemy->GetControllerData());
        EXPECT_EQ(m_Controller->readyCells->get_Count(), 3) << "the player units' cells";
        chatOpen = true;
    }
    EXPECT_EQ(Joined(), "close") << "the second begin found the chat popup open";
    ASSERT_EQ(timed->units->get_Count(), 1);
    EXPECT_EQ((*timed->units)[0], enemy);
    EXPECT_EQ((*timed->unitData)[0], enemy->effects);
    Game::UserProfile::get_Instance()->SetModeCode(6);
    m_Controller->turnRunning = false;
    m_Controller->turns.EndTurn();
    EXPECT_EQ(timed->stepsEnded, ended + 1);
    EXPECT_EQ(m_Controller->turnReports, 0);
    EXPECT_EQ(m_Controller->controlReturns, 1);
    EXPECT_FALSE(m_Controller->inputLocked);
    EXPECT_EQ(m_Controller->enemyRoster->get_Count(), 0);
    EXPECT_EQ(m_Controller->turnCount, 3) << "the next turn began: the enemy remains";
    // Stage kind 3: the end of a turn does nothing.
    Game::UserProfile::get_Instance()->SetModeCode(3);
    m_Controller->turns.EndTurn();
    EXPECT_EQ(m_Controller->controlReturns, 1);
    EXPECT_EQ(timed->stepsEnded, ended + 1);
}

TEST_F(PlayControllerTurnTest, ThreeStalledReportsStopAutoPlayAndTheLimitDamagesTheParty)
{
    InBattle();
    m_Controller->turns.BeginTurn();
    Auto(true);
    const auto stand = [&] {
        for (int i = 0; i < 3; ++i)
            Unit(i)->MotionEnded = true;
    };
    // A unit that moved leaves the count as it is; a unit beyond the turn's cells keeps its flag.
    BattleUnit* late = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {3, 3});
    late->MotionEnded = true;
    const struct
    {
        bool moved;
        int32_t stalls;
    } reports[] = {{false, 1}, {true, 1}, {false, 2}, {false, 3}};
    for (const auto& r : reports)
    {
        stand();
        Unit(1)->SetCell(r.moved ? GridPoint{2, 2} : (*m_Controller->readyCells)[1]);
        m_Controller->turns.ReportProgress(1, 20);
        EXPECT_EQ(m_Controller->stallCount, r.stalls) << r.moved;
        EXPECT_FALSE(Unit(0)->MotionEnded) << "read and cleared";
        EXPECT_TRUE(late->MotionEnded);
    }
    EXPECT_EQ(m_Controller->stallMessages, 1);
    ASSERT_EQ(s_Dialogs.size(), 1u);
    EXPECT_EQ(s_Dialogs[0], "auto_play_stalled");
    EXPECT_FALSE(Game::UserOptions::get_Instance()->IsAutoActive());
    ASSERT_NE(s_Confirm, nullptr);
    s_Confirm->Invoke();
    EXPECT_EQ(m_Controller->stallCount, 0) << "closing the box resets the count";
    EXPECT_EQ(m_Controller->progressShown, 2);
    EXPECT_EQ(m_Controller->progressWarning, 0.0f);

    // The limit reached: automatic play stops and, with an enemy on the field, the limit takes a
    // tenth of every player unit's maximum; with none there, nothing.
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    BattleUnit* strong = Game::BattleUnitList::get_Instance()->Add(model, 0, {4, 4});
    strong->stats.RefreshStats();
    const int32_t before = strong->GetHp();
    for (const bool appeared : {false, true})
    {
        Auto(true);
        (*Game::BattleUnitList::get_Instance()->EngagedEnemies)[0]->Appeared = appeared;
        m_Controller->turns.ReportProgress(18, 18);
        EXPECT_FALSE(Game::UserOptions::get_Instance()->IsAutoActive());
        EXPECT_EQ(m_Controller->limitSequences, appeared ? 1 : 0);
        EXPECT_EQ(m_Controller->progressShown, 19);
        EXPECT_FLOAT_EQ(m_Controller->progressWarning, 1.0f);
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    EXPECT_EQ(strong->GetHp(), before - Game::TruncToInt32(0.1f * float(strong->MaxHp)));
}

TEST_F(PlayControllerTurnTest, SettlingFallenUnitsShowsTheLostUnitMessageOncePerPass)
{
    InBattle();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    cv::ScannedVector<BattleUnit*> fallen;
    for (const int32_t state : {0, 0, 1, 100})
    {
        Game::CharacterUnitModel* model = state == 100 ? nullptr : Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
        BattleUnit* unit = units->Add(model, 0, {2, 2});
        if (model != nullptr)
            model->data->state = state;
        unit->FallenMark = true;
        units->MoveToFallen(unit);
        fallen.push_back(unit);
    }
    m_Controller->turns.SettleFallenUnits();
    EXPECT_EQ(m_Controller->lostUnitMessages, 1);
    EXPECT_EQ(fallen[0]->GetRosterState(), -1);
    EXPECT_EQ(fallen[1]->GetRosterState(), -1);
    EXPECT_FALSE(fallen[0]->FallenMark || fallen[1]->FallenMark || fallen[2]->FallenMark);
    EXPECT_TRUE(fallen[3]->FallenMark) << "no roster character: left as it is";
    ASSERT_NE(m_Controller->unitRoutineStarts, nullptr);
    EXPECT_EQ(m_Controller->unitRoutineStarts->get_Count(), 1) << "the state-1 unit's countdown";
}

// A turn's begin prepares every player unit on the field (its cell recorded, its HUD gauge asked
// for once, then shown again; the UI's status step) and gives every enemy the controller's four
// listeners; a recovery then floats its amount over the unit, a pairing names its partner.
TEST_F(PlayControllerTurnTest, ATurnsBeginPreparesThePlayerUnitsAndGivesTheEnemiesTheirListeners)
{
    BattleUnit* enemy = InBattle();
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(m_Controller->messageDisplay)));
    m_Controller->fieldMessages = display;
    static cv::ScannedVector<BattleUnit*> prepared;
    prepared.clear();
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::PlayStageLink link = saved;
    link.prepareUnitTurn = [](BattleUnit* unit) { prepared.push_back(unit); };
    Game::PlayStageLink::Set(link);
    GameObject* gauge = MakeGameObject("Gauge");
    Unit(1)->HudGauge = static_cast<VexraEngine::GameObject*>(Wrap(gauge));
    gauge->Deactivate();
    m_Controller->turns.BeginTurn();
    Game::PlayStageLink::Set(saved);
    ASSERT_EQ(prepared.size(), 3u);
    EXPECT_EQ(prepared[0], Unit(0));
    EXPECT_EQ(prepared[2], Unit(2));
    ASSERT_EQ(m_Controller->readyCells->get_Count(), 3);
    EXPECT_TRUE((*m_Controller->readyCells)[1] == Unit(1)->GetCell());
    EXPECT_EQ(display->gaugeRequests, 3) << "units 0 and 2 and the enemy; unit 1 keeps its gauge";
    EXPECT_TRUE(gauge->IsActive()) << "an existing gauge is shown again";

    ASSERT_NE(enemy->RecoveryListener, nullptr);
    ASSERT_NE(enemy->ModeListener, nullptr);
    ASSERT_NE(enemy->EffectListener, nullptr);
    ASSERT_NE(enemy->PairListener, nullptr);
    enemy->root = Unit(2)->root;
    enemy->RecoveryListener->Invoke(enemy, true, 5.7f);
    EXPECT_EQ(display->floatingTexts, 1);
    EXPECT_EQ(Utf8Of(display->floatingText), "+5");
    EXPECT_FLOAT_EQ(display->floatingColour.g, 1.0f) << "hit points in green";
    enemy->RecoveryListener->Invoke(enemy, false, 2.0f);
    EXPECT_FLOAT_EQ(display->floatingColour.b, 1.0f) << "the other gauge in blue";
    enemy->PairListener->Invoke(enemy, Unit(0));
    EXPECT_EQ(enemy->Partner, Unit(0));
    const int32_t icons = display->iconRefreshes;
    m_Controller->actingUnit = enemy;
    enemy->EffectListener->Invoke(enemy, 1, 0, nullptr);
    EXPECT_EQ(display->iconRefreshes, icons + 1) << "the acting unit's icons";
    enemy->root = nullptr;
    m_Controller->fieldMessages = nullptr;
}

// The lost play ends once: play modes 1 and 4 with a ready session send the end-of-play report
// (its answer ends the play: ConnectionTest), the others, and a report that cannot go out (no
// connection here), end it at once; a second loss does nothing more.
TEST_F(PlayControllerTurnTest, ALostPlayReportsOnceByPlayModeAndEndsThePlay)
{
    InBattle();
    const struct
    {
        int32_t mode;
        bool ready;
        int reports, ends;
        std::string calls;
    } cases[] = {
        {1, true, 0, 1, "notice:notice_stage_closing clear popup32:0"},
        {4, true, 0, 1, "notice:notice_stage_closing clear store:2"},
        {1, false, 0, 1, "notice:notice_stage_closing clear popup32:0"},
        {6, true, 0, 1, "notice:notice_stage_closing clear popup77:0"},
    };
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    BattleUnit* fallen = units->Add(model, 0, {2, 2});
    units->MoveToFallen(fallen);
    for (const auto& c : cases)
    {
        Game::UserProfile::get_Instance()->SetModeCode(c.mode);
        Game::ServerSession::get_Instance()->SetPlayerId(c.ready ? 7 : 0);
        model->data->state = 0;
        m_Controller->playLost = false;
        m_Controller->lossReports = m_Controller->playEnds = 0;
        m_Controller->profileNumber = 0;
        Rec().calls.clear();
        m_Controller->turns.LosePlay();
        m_Controller->turns.LosePlay();
        EXPECT_EQ(m_Controller->lossReports, c.reports) << "mode " << c.mode;
        EXPECT_EQ(m_Controller->playEnds, c.ends) << "mode " << c.mode;
        EXPECT_EQ(Joined(), c.calls) << "mode " << c.mode;
        EXPECT_EQ(fallen->GetRosterState(), -1) << "the fallen unit's slot is released";
    }
    Game::ServerSession::get_Instance()->SetPlayerId(7);
}

// The retire question holds the battle's busy count: its confirm marks the play finishing and
// opens popup 32's second variant, whose close reports the retire; its decline ends the busy
// state and stores the prompt's answer.
TEST_F(PlayControllerTurnTest, TheRetireQuestionConfirmsThroughPopup32OrDeclinesAndResumes)
{
    InBattle();
    static int busy = 0;
    busy = 0;
    Game::PlayBattleLink battle = Game::PlayBattleLink::Get();
    battle.beginBusy = [] { ++busy; };
    battle.endBusy = [] { --busy; };
    Game::PlayBattleLink::Set(battle);
    m_Controller->turns.AskRetire();
    ASSERT_EQ(s_Dialogs.size(), 1u);
    EXPECT_EQ(s_Dialogs[0], "battle_retire_confirm");
    EXPECT_EQ(busy, 1);
    Game::PlayController::DeclineRetire();
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(Utf8Of(Game::ParameterStore::Get(CV_LIT(Game::GameSceneManager::kRetirePromptParameter),
                                               cv::BoxValue<int32_t>(0))),
              "1");

    Rec().calls.clear();
    m_Controller->turns.AskRetire();
    ASSERT_NE(s_Confirm, nullptr);
    s_Confirm->Invoke();
    EXPECT_TRUE(m_Controller->finishing);
    EXPECT_EQ(Joined(), "popup32:-1");
    m_Controller->turns.OnResultPopupClosed();
    EXPECT_EQ(Utf8Of(Game::ParameterStore::Get(CV_LIT(Game::GameSceneManager::kRetirePromptParameter),
                                               cv::BoxValue<int32_t>(0))),
              "2")
        << "the retire's report";
}

// A unit's command finished: its done mark, then the pending actions dropped when there are any,
// else the battle state machine's end of its command.
TEST_F(PlayControllerTurnTest, AFinishedCommandDropsThePendingActionsOrEndsTheUnitsCommand)
{
    InBattle();
    static cv::ScannedVector<BattleUnit*> ended;
    ended.clear();
    const Game::PlayActionLink saved = Game::PlayActionLink::Get();
    Game::PlayActionLink link = saved;
    link.endUnitTurn = [](BattleUnit* unit) { ended.push_back(unit); };
    Game::PlayActionLink::Set(link);
    m_Controller->waitingActions->Add(cv::New<Game::SkillAction>());
    Unit(0)->set_Marker(false);
    m_Controller->turns.FinishUnitCommand(Unit(0));
    EXPECT_TRUE(Unit(0)->doneMark);
    EXPECT_EQ(m_Controller->waitingActions->get_Count(), 0);
    EXPECT_TRUE(ended.empty()) << "the pending actions go instead";
    m_Controller->actingUnit = Unit(1);
    m_Controller->turns.FinishUnitCommand(nullptr);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], Unit(1)) << "no unit: the acting one";
    Game::PlayActionLink::Set(saved);
}
}  // namespace

namespace
{
// The formation: a unit near its cell walks there along the searched route at its distance + 3,
// one farther than 2 is put there at once under the effect, and a cell another unit stands on is
// never taken.
TEST_F(PlayControllerTurnTest, TheFormationWalksNearUnitsPutsFarOnesAndLeavesOccupiedCells)
{
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    // An enemy on the second unit's cell; the last unit stands 5 cells off on the first one's row.
    BattleUnit* enemy = units->Add(nullptr, 2, {9, 10});
    Unit(2)->SetCell({10, 5});
    Unit(2)->root->set_position(Vector3f(10 - 30.0f, 0.5f, 5 - 30.0f));
    m_Controller->turns.StartTurnChange(true, 0.0f);
    for (int i = 0; i < 60 && Battle().calls.empty(); ++i)
        Frame();
    ASSERT_EQ(Battle().calls.size(), 1u);
    const GridPoint first = Unit(0)->GetCell(), second = Unit(1)->GetCell(), third = Unit(2)->GetCell();
    EXPECT_TRUE(first == (GridPoint{10, 10}));
    EXPECT_FALSE(second == enemy->GetCell()) << "the enemy's cell is not free";
    EXPECT_LE(GridPoint::GridDistance(second, first), 1);
    EXPECT_LE(GridPoint::GridDistance(third, second), 1);
    EXPECT_FALSE(third == first || third == second);
    EXPECT_EQ(m_Controller->formationWalks, 1) << "the second unit walked its searched route";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Unit(i)->root->get_position() == GameSceneManager::GetInstance()->GetCellTopPosition(Unit(i)->GetCell()))
            << i;
    EXPECT_FLOAT_EQ(Unit(2)->speedValue, 3.0f) << "put there at once: its walk speed untouched";
}
}  // namespace

namespace
{
// A battle on the controller itself (no battle link): the turn change forms the party and begins
// the action sequence with the controller as its listener; the player's unit waits for its
// command, a tap next to the weak enemy walks it there and strikes it down, the other enemy acts on
// its own, and the cycle's end ends the turn with the report of the defeated enemy.
TEST_F(PlayControllerTurnTest, ATurnOnTheControllerRunsFromTheCommandToTheReport)
{
    Game::PlayBattleLink::Set({});
    BuildStage();
    m_Controller->stage.BeginStage();
    RunIntro();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    units->Clear();
    const auto body = [&](const char* name, GridPoint cell) {
        GameObject* object = MakeGameObject(name);
        MakeGameObject("Model", &TransformOf(object));
        TransformOf(object).SetPosition(GameSceneManager::GetInstance()->GetCellTopPosition(cell));
        return Script(object);
    };
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    BattleUnit* hero = units->Add(model, 0, {10, 10});
    hero->root = body("Hero", {10, 10});
    hero->NameText = CV_LIT(u"Hero");
    hero->stats.RefreshStats();
    m_Controller->leader = hero;
    cv::ScannedVector<BattleUnit*> enemies;
    const GridPoint enemyCells[] = {{12, 10}, {10, 14}};
    for (int i = 0; i < 2; ++i)
    {
        auto* unit = cv::New<BattleUnit>();
        auto* enemyModel = cv::New<Game::EnemyUnitModel>(int64_t{700 + i}, 420513);
        Game::StageEnemyManager::get_Instance()->enemies->Add(enemyModel);
        unit->SetController(enemyModel);
        unit->IsEnemy = true;
        unit->set_CellRaw(enemyCells[i]);
        unit->root = body(i == 0 ? "Weak" : "Strong", enemyCells[i]);
        unit->NameText = i == 0 ? CV_LIT(u"Weak") : CV_LIT(u"Strong");
        units->EngageEnemy(unit);
        unit->stats.RefreshStats();
        enemies.push_back(unit);
    }
    enemies[0]->SetHp(1);
    m_Controller->turns.StartTurnChange(true, 0.0f);
    for (int i = 0; i < 60 && hero != m_Controller->actingUnit; ++i)
        Frame();
    ASSERT_EQ(Game::ActionSequencer::get_Instance()->Listener, static_cast<Game::ISequencerListener*>(m_Controller));
    ASSERT_EQ(m_Controller->actingUnit, hero) << "the hero's turn comes";
    ASSERT_NE(m_Controller->commandStateMachine, nullptr);
    for (int i = 0; i < 10 && !m_Controller->commandStateMachine->IsDeciding(); ++i)
        Frame();
    ASSERT_TRUE(m_Controller->commandStateMachine->IsDeciding()) << Utf8Of(m_Controller->commandStateMachine->DescribeCurrent());
    Game::CellAction* next = hero->FindTargetEntry({11, 10});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->FirstUnit(), enemies[0]) << "the weak enemy is struck from the next cell";
    Tap(TileAt(11, 10));
    for (int i = 0; i < 200 && m_Controller->turnReports == 0; ++i)
        Frame();
    EXPECT_EQ(hero->GetCell(), (GridPoint{11, 10}));
    EXPECT_LE(enemies[0]->GetHp(), 0);
    EXPECT_TRUE(enemies[0]->FallenMark);
    EXPECT_FALSE(units->EngagedEnemies->Contains(enemies[0]));
    EXPECT_EQ(m_Controller->turnReports, 1) << "the turn ends with its report; "
        << Utf8Of(m_Controller->commandStateMachine->DescribeCurrent()) << " acting "
        << (m_Controller->actingUnit != nullptr ? Utf8Of(m_Controller->actingUnit->NameText) : "none") << " running "
        << m_Controller->turnRunning << " cycle " << Game::ActionSequencer::get_Instance()->CycleNumber << " controls "
        << m_Controller->controlReturns << " sequences " << m_Controller->turnSequences;
    EXPECT_TRUE(Game::StageEnemyManager::get_Instance()->get_RemovedEnemies()->Contains(enemies[0]->GetControllerKind2()));
    EXPECT_EQ(m_Controller->turnCount, 1);
}
}  // namespace

namespace
{
// The older turn start from a record's unit data: an unknown unit is ignored, a unit with one turn
// left is defeated, and a found unit is handed to the machine with its reach built.
TEST_F(PlayControllerTurnTest, ATurnForARecordFindsItsUnitByDataAndHandsItToTheMachine)
{
    InBattle();
    m_Controller->turns.PrepareBattle();
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    model->unitKey = 77001;
    // The stage's own units have no models (and so no data): the record's unit is the only one.
    Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
    BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(model, 0, {4, 4});
    unit->stats.RefreshStats();
    ASSERT_NE(unit->GetControllerData(), 0);
    m_Controller->turns.BeginTurnForRecord(unit->GetControllerData() + 1, 0);
    EXPECT_EQ(m_Controller->actingUnit, nullptr) << "no unit has the data";
    m_Controller->turns.BeginTurnForRecord(unit->GetControllerData(), 0);
    EXPECT_EQ(m_Controller->actingUnit, unit);
    EXPECT_TRUE(m_Controller->commandStateMachine->get_Beginning()) << "a player unit waits for its command";
    ASSERT_NE(unit->Actions, nullptr);
    EXPECT_GT(unit->Actions->get_Count(), 0) << "its reach was built";
    unit->RemainingTurns = 1;
    m_Controller->commandStateMachine->Reset();
    m_Controller->turns.BeginTurnForRecord(unit->GetControllerData(), 0);
    EXPECT_TRUE(unit->FallenMark);
    EXPECT_TRUE(Game::BattleUnitList::get_Instance()->FallenUnits->Contains(unit));
}
}  // namespace

namespace
{
// A player unit of its own test model (hit points of 100) on a cell.
BattleUnit* ModelledUnit(Game::GridCell cell, int64_t key, int32_t hp, bool enemy = false)
{
    BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, enemy ? BattleUnit::kOpposingSide : 0, cell);
    auto* model = GameTests::TestUnitController::Make(enemy ? 2 : 1, key, hp, 100);
    model->team = enemy;
    unit->SetController(model);
    unit->IsEnemy = enemy;
    unit->stats.RefreshStats();
    return unit;
}
GameTests::TestUnitController* ModelOf(BattleUnit* unit) { return static_cast<GameTests::TestUnitController*>(unit->Controller); }

// The end step of a lost play: every player unit on the field, then every one off it, takes its
// slot-9 value change and raises its slot-10 event before the play is lost; a loss outside the end
// step (an empty player side) raises none.
TEST_F(PlayControllerTurnTest, ALostPlaysEndStepRaisesEveryPlayerUnitsTurnEventFirst)
{
    InBattle();
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    BattleUnit* standing = ModelledUnit({4, 4}, 501, 50);
    BattleUnit* fallen = ModelledUnit({4, 5}, 502, 30);
    ModelOf(standing)->statSlot9 = 7, ModelOf(standing)->statSlot10 = 3;
    ModelOf(fallen)->statSlot9 = -5, ModelOf(fallen)->statSlot10 = 4;
    standing->stats.RefreshStats();
    fallen->stats.RefreshStats();
    units->MoveToFallen(fallen);
    static std::vector<int32_t> events;
    events.clear();
    auto* heard = BattleUnit::AmountHandler::FromLambda([](int32_t value) { events.push_back(value); });
    standing->AddEventHandler(heard);
    fallen->AddEventHandler(heard);

    Game::UserProfile::get_Instance()->SetModeCode(6);
    m_Controller->playLostPending = true;
    m_Controller->turns.BeginUnitTurn(standing, 0);
    EXPECT_EQ(m_Controller->playLosses, 1);
    EXPECT_EQ(events, (std::vector<int32_t>{3, 4})) << "on the field first, then off it";
    EXPECT_EQ(standing->GetHp(), 57);
    EXPECT_EQ(fallen->GetHp(), 25);
    EXPECT_EQ(standing->lastEventSecond, 1);
    EXPECT_EQ(fallen->eventsRaised, 1);

    // An empty player side outside the final state loses the play without the end step.
    Game::UserProfile::get_Instance()->SetModeCode(2);
    units->PlayerUnits->Clear();
    m_Controller->turns.BeginUnitTurn(fallen, 0);
    EXPECT_EQ(m_Controller->playLosses, 2);
    EXPECT_EQ(fallen->eventsRaised, 1);
}

// A turn's begin and end keep each player unit's entry count, which the report sends; the end
// takes the units' per-turn effects off; a unit's turn sets its action state (0 for a special slot
// without entries, else 2); the ready mark shows while the unit still has its command to give.
TEST_F(PlayControllerTurnTest, TheTurnKeepsTheUnitsEntryCountsEndsTheirPerTurnEffectsAndMarksTheReady)
{
    InBattle();
    BattleUnit* unit = ModelledUnit({4, 4}, 511, 80);
    GameObject* mark = MakeGameObject("ReadyMark");
    mark->Deactivate();
    unit->MarkerObject = static_cast<VexraEngine::GameObject*>(Wrap(mark));
    unit->Entries = cv::New<cv::List<System::Object*>>();
    unit->Entries->Add(m_Controller);
    unit->Entries->Add(m_Controller);
    m_Controller->turns.BeginTurn();
    EXPECT_EQ(unit->entryCount, 2);
    EXPECT_TRUE(mark->IsActive()) << "ready: hit points left, no done mark";
    auto* effect = cv::New<Game::UnitEffect>();
    unit->AddEffect(effect);
    unit->AddPhaseEffect(effect);
    static int removed;
    removed = 0;
    unit->EffectListener = BattleUnit::EffectRemovedHandler::FromLambda(
        [](BattleUnit*, int32_t, int32_t, Game::UnitEffect*) { ++removed; });
    unit->Entries->RemoveAt(0);
    m_Controller->turns.EndTurn();
    EXPECT_EQ(unit->entryCount, 1) << "counted again at the end";
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(unit->effects->Contains(effect));
    EXPECT_EQ(unit->PhaseEffects->get_Count(), 0);

    // The action state as the unit's turn begins.
    const struct
    {
        int32_t special, entries, state;
    } states[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 2}, {-1, 0, 2}};
    m_Controller->turnRunning = true;
    unit->CurrentSlot = 0;
    for (const auto& c : states)
    {
        ModelOf(unit)->specialSlot = c.special;
        unit->Entries->Clear();
        for (int i = 0; i < c.entries; ++i)
            unit->Entries->Add(m_Controller);
        unit->actionState = -1;
        m_Controller->turns.BeginUnitTurn(unit, 0);
        EXPECT_EQ(unit->actionState, c.state) << c.special << " " << c.entries;
    }
    // A finished command hides the mark; an enemy never shows one.
    m_Controller->turns.FinishUnitCommand(unit);
    EXPECT_FALSE(mark->IsActive());
    BattleUnit* enemy = ModelledUnit({9, 9}, 512, 80, true);
    enemy->MarkerObject = unit->MarkerObject;
    const int32_t shown = m_Controller->readyMarksShown;
    m_Controller->turns.RefreshUnitMark(enemy);
    EXPECT_EQ(m_Controller->readyMarksShown, shown);
    EXPECT_FALSE(mark->IsActive());
}

// A player unit the controller registers hears its recovery listener: healed in battle, its number
// floats over it; a unit registered nowhere is healed as well, only without the number.
TEST_F(PlayControllerTurnTest, APlayerUnitHealedInBattleShowsItsNumber)
{
    InBattle();
    auto* display = AddScript<Game::FieldMessageDisplay>(static_cast<GameObject*>(Native(m_Controller->messageDisplay)));
    m_Controller->fieldMessages = display;
    BattleUnit* healer = ModelledUnit({4, 4}, 521, 100);
    healer->actionName = cv::Str(CV_LIT(Game::PlayAttacks::kHealActionName));
    ModelOf(healer)->attack = 12;
    healer->stats.RefreshStats();
    GameObject* body = MakeGameObject("Healed");
    MakeGameObject("Model", &TransformOf(body));
    auto* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    BattleUnit* healed = m_Controller->stage.AddPartyUnit(static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body))), model);
    ASSERT_NE(healed, nullptr);
    ASSERT_NE(healed->RecoveryListener, nullptr) << "registered with the controller's listeners";
    healed->stats.RefreshStats();
    healed->SetHp(10);
    const int32_t texts = display->floatingTexts;
    m_Controller->attacks.PerformBasicAction(healer, healed, false, 0);
    const int32_t gained = healed->GetHp() - 10;
    EXPECT_GT(gained, 0);
    EXPECT_EQ(display->floatingTexts, texts + 1);
    EXPECT_EQ(Utf8Of(display->floatingText), "+" + std::to_string(gained));

    auto* unheardModel = Game::CharacterUnitModel::Create(0, 100003, 0, 0, 5, 0);
    ASSERT_NE(unheardModel, nullptr);
    BattleUnit* unheard = Game::BattleUnitList::get_Instance()->Add(unheardModel, 0, {5, 4});
    unheard->stats.RefreshStats();
    ASSERT_EQ(unheard->RecoveryListener, nullptr);
    unheard->SetHp(10);
    unheard->RecoverHp(5, false);
    EXPECT_EQ(unheard->GetHp(), 15);
    EXPECT_EQ(display->floatingTexts, texts + 1);
    m_Controller->fieldMessages = nullptr;
}
}  // namespace

// The end of a unit's turn asked by the battle's actions (a place exchange's owner): without the
// battle state machine's hook the controller's machine ends the turn it runs for that unit, and
// leaves another unit's turn running; pending actions are dropped instead.
namespace
{
TEST_F(PlayControllerTurnTest, AnEndedUnitTurnEndsTheMachinesTurnOfThatUnitWithoutTheHook)
{
    InBattle();
    m_Controller->turns.PrepareBattle();
    const Game::PlayActionLink saved = Game::PlayActionLink::Get();
    Game::PlayActionLink link = saved;
    link.endUnitTurn = nullptr;
    Game::PlayActionLink::Set(link);
    Game::CharacterUnitModel* model = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(model, nullptr);
    model->unitKey = 77002;
    Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
    BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(model, 0, {4, 4});
    unit->stats.RefreshStats();
    Game::CharacterUnitModel* otherModel = Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0);
    ASSERT_NE(otherModel, nullptr);
    otherModel->unitKey = 77003;
    BattleUnit* other = Game::BattleUnitList::get_Instance()->Add(otherModel, 0, {6, 4});
    m_Controller->turns.BeginTurnForRecord(unit->GetControllerData(), 0);
    Game::UnitActionMachine* machine = m_Controller->commandStateMachine;
    ASSERT_NE(machine->get_Current(), nullptr);
    ASSERT_EQ(machine->get_Current()->Unit, unit);

    m_Controller->EndUnitTurn(other);
    EXPECT_EQ(machine->get_Current()->Unit, unit) << "another unit's end leaves this turn running";
    m_Controller->waitingActions->Add(cv::New<Game::SkillAction>());
    m_Controller->EndUnitTurn(unit);
    EXPECT_EQ(m_Controller->waitingActions->get_Count(), 0);
    ASSERT_NE(machine->get_Current(), nullptr);
    EXPECT_EQ(machine->get_Current()->Unit, unit) << "the pending actions go instead";
    m_Controller->EndUnitTurn(unit);
    EXPECT_TRUE(machine->get_Current() == nullptr ||
                (machine->TurnUnit != unit && machine->get_Current()->Unit != unit))
        << "the machine's turn of the unit ended: " << Utf8Of(machine->DescribeCurrent());
    EXPECT_TRUE(unit->doneMark);
    Game::PlayActionLink::Set(saved);
}

// --- The controller as the skill presenter: hit-event suppression and the unit effect ---------

// A passive effect built for the holder from a row carrying the factory's key, presented by the
// controller.
Game::SkillEffect* PresentedEffect(PlayController* controller, BattleUnit* holder, const char* key, int32_t id)
{
    auto* row = cv::New<Game::SkillRecord>();
    row->id = id;
    row->logicKey = cv::Str(key);
    row->assetName = cv::Str("presented_asset");
    row->areaCode = 2;
    row->mainBase = 12, row->mainGrowth = 2, row->subBase = 6, row->subGrowth = 1;
    return Game::SkillRegistry::get_Instance()->CreateEffect(row, holder, 3, 0, controller);
}

// The defender's save-at-one skill asks for no hit events when it is hit: the rest of that attack
// raises none (on the attacker or the defender), and the next action, however it starts, raises
// them again.
TEST_F(PlayControllerTurnTest, ASuppressedAttackRaisesNoMoreHitEventsUntilTheNextActionStarts)
{
    const std::pair<BattleUnit*, BattleUnit*> duel = Duel();
    BattleUnit* attacker = duel.first;
    BattleUnit* target = duel.second;
    Game::SkillEffect* save = PresentedEffect(m_Controller, target, "effect_logic_078", 990177);
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->factory, 77);
    int32_t dealt = 0, taken = 0;
    attacker->AddKind8Handler(
        Game::UnitAmountHandler::FromLambda([&dealt](BattleUnit*, int32_t) { ++dealt; }));
    target->AddKind10Handler(
        Game::UnitPairAmountHandler::FromLambda([&taken](BattleUnit*, BattleUnit*, int32_t) { ++taken; }));
    // How the next action starts; a strike's blow is that action's first hit.
    struct NextAction
    {
        const char* name;
        std::function<void()> start;
    };
    const NextAction starts[] = {
        {"a strike", [&] {
             attacker->set_Partner(target);
             m_Controller->Strike(attacker);
         }},
        {"a unit's turn, then a hit", [&] {
             m_Controller->turns.BeginUnitTurn(attacker, 0);
             EXPECT_FALSE(m_Controller->suppressHitEvents) << "the turn's start clears the request";
             m_Controller->ResolveAction(attacker, target, 1, 0, 0);
         }},
    };
    for (const NextAction& next : starts)
    {
        SCOPED_TRACE(next.name);
        m_Controller->ClearHitSuppression();  // a fresh attack (the last row's hit asked again)
        target->SetHp(target->Controller->GetMaxHp());
        const int32_t dealtBefore = dealt, takenBefore = taken;
        m_Controller->ResolveAction(attacker, target, 1, 0, 0);
        EXPECT_EQ(dealt, dealtBefore + 1);
        EXPECT_EQ(taken, takenBefore + 1) << "the hit that asks for the suppression is raised";
        EXPECT_TRUE(m_Controller->suppressHitEvents);
        m_Controller->ResolveAction(attacker, target, 1, 0, 0);
        m_Controller->ResolveAction(attacker, target, 5, 0, 0);
        EXPECT_EQ(dealt, dealtBefore + 1) << "the rest of the attack raises none";
        EXPECT_EQ(taken, takenBefore + 1);
        target->SetHp(target->Controller->GetMaxHp());
        next.start();
        EXPECT_EQ(dealt, dealtBefore + 2) << "the next action's hit raises them again";
        EXPECT_EQ(taken, takenBefore + 2);
        EXPECT_TRUE(m_Controller->suppressHitEvents) << "and the skill asks again when hit";
    }
    Game::BattleHitCalculator::Set({});
}

// The survive-at-one skill plays the controller's unit effect (the heal effect) once at its
// holder, moved toward the main camera (the holder's own position without one); the holder
// stands at one hit point and does not fall; a second deadly hit finds the skill spent.
TEST_F(PlayControllerTurnTest, TheSurvivalSkillPlaysTheUnitEffectOnceAtTheHolder)
{
    const std::pair<BattleUnit*, BattleUnit*> duel = Duel();
    BattleUnit* attacker = duel.first;
    BattleUnit* target = duel.second;
    m_Controller->healEffect = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject("UnitEffect"))));
    GameObject* cameraObject = MakeGameObject("PresenterCamera");
    auto* camera = static_cast<VexraEngine::Camera*>(Wrap(AddComponent(*cameraObject, Camera::GetClassTypeStatic())));
    target->root->set_position(Vector3f(12, 0, 12));
    attacker->root->set_position(Vector3f(11, 0, 12));
    struct Row
    {
        const char* name;
        BattleUnit* holder;
        BattleUnit* striker;
        bool withCamera;
        Vector3f expected;
    };
    const Row rows[] = {
        {"camera 4 units in front", target, attacker, true, Vector3f(12, 0, 11.5f)},
        {"no camera", attacker, target, false, Vector3f(11, 0, 12)},
    };
    int32_t id = 990278;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Game::SkillEffect* survive = PresentedEffect(m_Controller, row.holder, "effect_logic_079", id++);
        ASSERT_NE(survive, nullptr);
        ASSERT_EQ(survive->factory, 78);
        m_Controller->mainCamera = row.withCamera ? camera : nullptr;
        if (row.withCamera)
            camera->get_transform()->set_position(Vector3f(12, 0, 8));
        const int32_t plays = m_Controller->healEffectPlays;
        const int32_t max = row.holder->Controller->GetMaxHp();
        row.holder->SetHp(max);
        m_Controller->attacks.ApplyDamage(1, max + 50, false, row.striker, row.holder, false, false, 0);
        EXPECT_EQ(row.holder->GetHp(), 1);
        EXPECT_FALSE(row.holder->defeated) << "the saved holder does not fall";
        EXPECT_EQ(m_Controller->healEffectPlays, plays + 1);
        const Vector3f at = m_Controller->healEffect->get_position();
        EXPECT_NEAR(at.x, row.expected.x, 1e-4f);
        EXPECT_NEAR(at.y, row.expected.y, 1e-4f);
        EXPECT_NEAR(at.z, row.expected.z, 1e-4f);
        Frame();
        Frame();
        m_Controller->attacks.ApplyDamage(1, max + 50, false, row.striker, row.holder, false, false, 0);
        EXPECT_EQ(m_Controller->healEffectPlays, plays + 1) << "once: the second deadly hit plays nothing";
        EXPECT_LE(row.holder->GetHp(), 0);
    }
    m_Controller->mainCamera = nullptr;
    Game::BattleHitCalculator::Set({});
}
}  // namespace
