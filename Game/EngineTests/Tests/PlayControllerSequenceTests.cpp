// The play controller's unit action sequences in the engine, on frames of 0.1 s: the unit action
// (its range, a unit without its shown flag, the turn without an attack), the routine held in its
// field, the event approach (at once with no motion, two approaches one after the other), the walk
// to the target point, and the play lost when the last player unit falls.
#include <string>

#include "Game/Battle/BattleHit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/PlayControllerTypes.h"
#include "Game/Flow/PlayRoutine.h"
#include "Game/Player/UserProfile.h"
#include "Game/Scene/StageCamera.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
using Game::BattleUnit;
using Game::GridCell;
using Game::PlayController;

class PlayControllerSequenceTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(0.0);
        s_Frames = 0;
        SetDelayedCallClockSource(&SequenceClock);
        Game::BattleUnitList::get_Instance()->Clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
        Game::BattleHitCalculator::Set({});
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // A unit with a body and its model (the body's first child) at a world point, on a cell.
    BattleUnit* Unit(const char* name, GridCell cell, Vector3f at, bool enemy = false)
    {
        GameObject* body = MakeGameObject(name);
        MakeGameObject("Model", &TransformOf(body));
        TransformOf(body).SetPosition(at);
        BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, enemy ? BattleUnit::kOpposingSide : 0, cell);
        auto* model = GameTests::TestUnitController::Make(enemy ? 2 : 1, ++m_Keys, 100, 100);
        model->team = enemy;
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body)));
        unit->NameText = cv::Str(name);
        return unit;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            TestTimeAndInputManagers::now += 0.1;
            m_Time.time->Update();
            ++s_Frames;
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }
    static DelayedCallClock SequenceClock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    static inline int32_t s_Frames = 0;
    int64_t m_Keys = 0;
    TestTimeAndInputManagers m_Time;
    PlayController* m_Controller = nullptr;
};

TEST_F(PlayControllerSequenceTest, AUnitNotShownDrawsItsRangeAndEndsWithItsDoneMark)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    unit->AreaCode = 2;
    unit->onField = false;
    m_Controller->StartUnitAction(unit, nullptr);
    ASSERT_NE(m_Controller->unitActionRoutine, nullptr);
    Step();
    ASSERT_NE(m_Controller->highlightedCells, nullptr);
    EXPECT_EQ(m_Controller->highlightedCells->get_Count(), 5) << "pattern 2: the cell and its four neighbours";
    EXPECT_EQ(m_Controller->highlightColour, PlayController::kRangeColour);
    EXPECT_TRUE(unit->doneMark);
    EXPECT_EQ(m_Controller->unitActionRoutine, nullptr);
}

TEST_F(PlayControllerSequenceTest, AUnitWithoutALegacyAnimationTurnsToItsPartnerAndEndsWithoutAttacking)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* partner = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    unit->propObject = m_Controller;  // a prop: no done mark
    m_Controller->StartUnitAction(unit, partner);
    Step(2);
    EXPECT_NE(m_Controller->unitActionRoutine, nullptr) << "still turning: 0.3 s";
    Step(5);
    EXPECT_EQ(m_Controller->unitActionRoutine, nullptr);
    EXPECT_EQ(m_Controller->unitAttacks, 0);
    EXPECT_FALSE(unit->doneMark);
    // Facing +x now (towards the partner): the model's forward.
    const Vector3f forward = unit->GetModel()->get_forward();
    EXPECT_GT(forward.x, 0.9f);

    // Without a prop the same end sets the done mark.
    unit->propObject = nullptr;
    m_Controller->StartUnitAction(unit, partner);
    Step(8);
    EXPECT_TRUE(unit->doneMark);
}

TEST_F(PlayControllerSequenceTest, ANewStartDisposesTheRoutineHeldInTheField)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* partner = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    m_Controller->StartUnitAction(unit, partner);
    Game::PlayRoutine* first = m_Controller->unitActionRoutine;
    m_Controller->StartUnitAction(unit, partner);
    EXPECT_NE(m_Controller->unitActionRoutine, first);
    EXPECT_TRUE(first->disposing);
    EXPECT_TRUE(first->IsFinished());
    Step(8);
    EXPECT_TRUE(m_Controller->unitActionRoutine == nullptr);
    // The turn routine of the cancelled aim likewise.
    m_Controller->actingUnit = unit;
    unit->set_Partner(partner);
    m_Controller->CancelAim();
    Game::PlayRoutine* turn = m_Controller->turnToRoutine;
    m_Controller->CancelAim();
    EXPECT_TRUE(turn->disposing);
    EXPECT_NE(m_Controller->turnToRoutine, turn);

    // An aim highlights with the scene light until it ends; a skill's area shows in the rig's
    // close view.
    m_Controller->lightFlicker = AddScript<Game::LightFlicker>(MakeGameObject("AimLight"));
    m_Controller->cameraRig = AddScript<Game::CameraFollowOffset>(MakeGameObject("AimRig"));
    auto* action = cv::New<Game::SkillAction>();
    action->unit = unit;
    m_Controller->BeginAim(action);
    EXPECT_TRUE(m_Controller->lightFlicker->highlighted);
    m_Controller->ShowSkillArea(action);
    EXPECT_TRUE(m_Controller->cameraRig->closeMode);
    m_Controller->CancelAim();
    EXPECT_FALSE(m_Controller->lightFlicker->highlighted);
}

TEST_F(PlayControllerSequenceTest, ApproachesEnterTheEventOneAfterTheOther)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    GameObject* chest = MakeGameObject("Chest");
    TransformOf(chest).SetPosition(Vector3f(-18, 0.5f, -20));
    m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(chest))));
    // No motion driver and no clips: both times 0, the event is entered in the first advance.
    m_Controller->StartCoroutine(m_Controller->CreateEventApproach(unit));
    EXPECT_EQ(m_Controller->fieldEventsEntered, 1);
    EXPECT_FALSE(m_Controller->eventApproachRunning);
    EXPECT_TRUE(m_Controller->inputLocked) << "the field event's steps unlock it";
    EXPECT_TRUE(unit->walking);

    // A second approach waits while the first runs.
    m_Controller->eventApproachRunning = true;
    m_Controller->StartCoroutine(m_Controller->CreateEventApproach(unit));
    Step(3);
    EXPECT_EQ(m_Controller->fieldEventsEntered, 1);
    m_Controller->eventApproachRunning = false;
    Step();
    EXPECT_EQ(m_Controller->fieldEventsEntered, 2);

    // An instant event (kind 2) zooms the rig in; each approach hides the event's pointer, and a
    // unit that walks on refreshes the field objects around its cell.
    auto* display = AddScript<Game::FieldMessageDisplay>(MakeGameObject("EventMessages"));
    m_Controller->fieldMessages = display;
    m_Controller->cameraRig = AddScript<Game::CameraFollowOffset>(MakeGameObject("EventRig"));
    m_Controller->stageField = AddScript<Game::SceneBehaviour07>(MakeGameObject("EventField"));
    m_Controller->SetFieldEvent(PlayController::kInstantEventKind, 400001, 9, {12, 10},
                                static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(chest))));
    m_Controller->StartCoroutine(m_Controller->CreateEventApproach(unit));
    Step();
    EXPECT_EQ(m_Controller->fieldEventsEntered, 3);
    EXPECT_TRUE(m_Controller->cameraRig->zoomedIn);
    EXPECT_EQ(display->eventPointerHides, 1);
    EXPECT_EQ(m_Controller->stageField->refreshes, 1);
    EXPECT_TRUE(m_Controller->stageField->refreshedCell == unit->GetCell());

    // No anchor: nothing.
    m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, nullptr);
    m_Controller->StartCoroutine(m_Controller->CreateEventApproach(unit));
    EXPECT_EQ(m_Controller->fieldEventsEntered, 3);
    EXPECT_EQ(display->eventPointerHides, 1);
    m_Controller->fieldMessages = nullptr;
}

TEST_F(PlayControllerSequenceTest, TheWalkStopsWithinAStepOfItsPointThenReportsItsStep)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    static int reports;
    reports = 0;
    auto* report = cv::Delegate<void()>::FromLambda([] { ++reports; });
    // Already there: it stands and finishes in the first advance.
    unit->moveTarget = Vector3f(-20, 0.5f, -20);
    m_Controller->StartCoroutine(m_Controller->CreateWalkToTarget(unit, 0, report));
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(unit->walking);
    EXPECT_TRUE(unit->doneMark);

    // One cell away at 5 a second: the step that would land on the point is not taken, so the unit
    // stops within one step (0.5 at the frames' 0.1 s) of it.
    unit->moveTarget = Vector3f(-19, 0.5f, -20);
    m_Controller->StartCoroutine(m_Controller->CreateWalkToTarget(unit, 0, report));
    EXPECT_TRUE(unit->walking);
    int frames = 0;
    while (reports < 2 && frames < 20)
    {
        Step();
        ++frames;
    }
    EXPECT_EQ(reports, 2);
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(unit->walking);
    EXPECT_LT(unit->root->get_position().x, -19.0f);
    EXPECT_GE(unit->root->get_position().x, -19.5f);
}

TEST_F(PlayControllerSequenceTest, TheLastPlayerUnitsFallLosesThePlay)
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->SetModeCode(6);
    BattleUnit* enemy = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    BattleUnit* last = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    Game::BattleUnitList::get_Instance()->PlayerUnits->Clear();
    m_Controller->ApplyDamage(1, 200, false, enemy, last, false, false, 0);
    EXPECT_EQ(last->GetHp(), 0);
    EXPECT_TRUE(m_Controller->playLostPending) << "stage kind 6";
    EXPECT_TRUE(last->lost);
    EXPECT_EQ(m_Controller->playLosses, 1);
    // The target turned to face its attacker (+x).
    EXPECT_GT(last->GetModel()->get_forward().x, 0.99f);
}
}  // namespace
