// The play controller's unit action sequences in the engine, on frames of 0.1 s: the unit action
// (its range, a unit without its shown flag, the turn without an attack), the routine held in its
// field, the event approach (at once with no motion, two approaches one after the other), the walk
// to the target point, the play lost when the last player unit falls (and a unit lost in the play
// records' final state), and the skill action routines (the attack and the partner attack).
#include <string>
#include <vector>

#include "Game/Battle/BattleHit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/Field/FieldEventPart.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/SkillFx/SkillFxActorParts.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Scene/SkillFx/SkillFxPresenter.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace SkillFxProbes
{
CV_NAMESPACE("SkillFxProbes");

// A presenter that keeps what the play controller sends it and where it stood then.
class ProbePresenter final : public Game::SkillFxPresenter
{
public:
    static inline std::string s_Heard;
    void LevelMessage(int32_t level) { s_Heard += "level " + std::to_string(level) + "; "; }
    CV_CLASS(ProbePresenter, Game::SkillFxPresenter, CV_METHODS(LevelMessage));

protected:
    void OnTargets(cv::List<Game::GridCell>* cells) override
    {
        s_Heard += "targets";
        for (int32_t i = 0; i < cells->get_Count(); ++i)
            s_Heard += " " + std::to_string((*cells)[i].x) + "," + std::to_string((*cells)[i].y);
        const Vector3f at = get_transform()->get_position();
        s_Heard += std::string(get_gameObject()->get_activeInHierarchy() ? " active" : " inactive") + " at " +
                   std::to_string(int(at.x)) + "," + std::to_string(int(at.z)) + "; ";
    }
};
}  // namespace SkillFxProbes

void RegisterSkillFxProbeScripts(cv::Image* image) { cv::RegisterClass<SkillFxProbes::ProbePresenter>(image); }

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
    // The unit's slot-0 marker (inactive), with the settings and a probe presenter as asked.
    static VexraEngine::GameObject* SlotMarker(BattleUnit* unit, bool settings, bool presenter)
    {
        auto* marker = MakeSceneChild(nullptr, "SkillMarker");
        marker->SetActive(false);
        if (settings)
            marker->AddComponent<Game::SkillFxSettings>();
        if (presenter)
            marker->AddComponent<SkillFxProbes::ProbePresenter>();
        (*unit->SlotMarkers)[0] = marker;
        return marker;
    }
    // An aimed use of the probe skill of the id by the unit, on its slot 0 (kept from the collector).
    static Game::SkillAction* AimedAction(BattleUnit* unit, int32_t skillId)
    {
        auto* skill = cv::New<Game::SkillRecord>();
        skill->id = skillId;
        skill->assetName = cv::Str("probe_skill");
        auto* action = cv::New<Game::SkillAction>();
        cv::NewStrongHandle(action);
        action->unit = unit;
        action->skill = skill;
        action->kind = Game::SkillAction::kAimed;
        action->slot = 0;
        return action;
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
    m_Controller->attacks.StartUnitAction(unit, nullptr);
    ASSERT_NE(m_Controller->unitActionRoutine, nullptr);
    Step();
    ASSERT_NE(m_Controller->highlightedCells, nullptr);
    EXPECT_EQ(m_Controller->highlightedCells->get_Count(), 5) << "pattern 2: the cell and its four neighbours";
    EXPECT_EQ(m_Controller->highlightColour, Game::PlayAttacks::kRangeColour);
    EXPECT_TRUE(unit->doneMark);
    EXPECT_EQ(m_Controller->unitActionRoutine, nullptr);
}

TEST_F(PlayControllerSequenceTest, AUnitWithoutALegacyAnimationTurnsToItsPartnerAndEndsWithoutAttacking)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* partner = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    unit->propObject = m_Controller;  // a prop: no done mark
    m_Controller->attacks.StartUnitAction(unit, partner);
    Step(2);
    EXPECT_NE(m_Controller->unitActionRoutine, nullptr) << "still turning: 0.3 s";
    Step(5);
    EXPECT_EQ(m_Controller->unitActionRoutine, nullptr);
    EXPECT_EQ(m_Controller->unitAttacks, 0);
    EXPECT_FALSE(unit->doneMark);
    // Facing +x now (towards the partner): the model's forward.
    const Vector3f forward = unit->field.GetModel()->get_forward();
    EXPECT_GT(forward.x, 0.9f);

    // Without a prop the same end sets the done mark.
    unit->propObject = nullptr;
    m_Controller->attacks.StartUnitAction(unit, partner);
    Step(8);
    EXPECT_TRUE(unit->doneMark);
}

TEST_F(PlayControllerSequenceTest, ANewStartDisposesTheRoutineHeldInTheField)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* partner = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    m_Controller->attacks.StartUnitAction(unit, partner);
    Game::PlayRoutine* first = m_Controller->unitActionRoutine;
    m_Controller->attacks.StartUnitAction(unit, partner);
    EXPECT_NE(m_Controller->unitActionRoutine, first);
    EXPECT_TRUE(first->disposing);
    EXPECT_TRUE(first->IsFinished());
    Step(8);
    EXPECT_TRUE(m_Controller->unitActionRoutine == nullptr);
    // The turn routine of the cancelled aim likewise.
    m_Controller->actingUnit = unit;
    unit->set_Partner(partner);
    m_Controller->actions.CancelAim();
    Game::PlayRoutine* turn = m_Controller->turnToRoutine;
    m_Controller->actions.CancelAim();
    EXPECT_TRUE(turn->disposing);
    EXPECT_NE(m_Controller->turnToRoutine, turn);

    // An aim highlights with the scene light until it ends; a skill's area shows in the rig's
    // close view.
    m_Controller->lightFlicker = AddScript<Game::LightFlicker>(MakeGameObject("AimLight"));
    m_Controller->cameraRig = AddScript<Game::CameraFollowOffset>(MakeGameObject("AimRig"));
    auto* action = cv::New<Game::SkillAction>();
    action->unit = unit;
    m_Controller->actions.BeginAim(action);
    EXPECT_TRUE(m_Controller->lightFlicker->highlighted);
    m_Controller->actions.ShowSkillArea(action);
    EXPECT_TRUE(m_Controller->cameraRig->closeMode);
    m_Controller->actions.CancelAim();
    EXPECT_FALSE(m_Controller->lightFlicker->highlighted);
}

TEST_F(PlayControllerSequenceTest, ApproachesEnterTheEventOneAfterTheOther)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    GameObject* chest = MakeGameObject("Chest");
    TransformOf(chest).SetPosition(Vector3f(-18, 0.5f, -20));
    m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(chest))));
    // No motion driver and no clips: both times 0, the event is entered in the first advance.
    m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
    EXPECT_EQ(m_Controller->fieldEventsEntered, 1);
    EXPECT_FALSE(m_Controller->eventApproachRunning);
    EXPECT_FALSE(m_Controller->inputLocked) << "a field object that is no treasure unlocks the input";
    EXPECT_TRUE(unit->walking);

    // A second approach waits while the first runs.
    m_Controller->eventApproachRunning = true;
    m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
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
    m_Controller->SetFieldEvent(Game::PlayAttacks::kInstantEventKind, 400001, 9, {12, 10},
                                static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(chest))));
    m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
    Step();
    EXPECT_EQ(m_Controller->fieldEventsEntered, 3);
    EXPECT_TRUE(m_Controller->cameraRig->zoomedIn);
    EXPECT_EQ(display->eventPointerHides, 1);
    EXPECT_EQ(m_Controller->stageField->refreshes, 1);
    EXPECT_TRUE(m_Controller->stageField->refreshedCell == unit->GetCell());

    // No anchor: nothing.
    m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, nullptr);
    m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
    EXPECT_EQ(m_Controller->fieldEventsEntered, 3);
    EXPECT_EQ(display->eventPointerHides, 1);
    m_Controller->fieldMessages = nullptr;
}

// An instant event whose part has sub-kind 9 is only viewed: its view opens, and it is entered and
// closed in the first advance without a step or a walk on; one of sub-kind 1 is approached.
TEST_F(PlayControllerSequenceTest, AnEventOfTheViewSubKindIsEnteredAndClosedWithoutMoving)
{
    static std::vector<int32_t> views;
    views.clear();
    const Game::PlayStageLink saved = Game::PlayStageLink::Get();
    Game::PlayStageLink link = saved;
    link.showEventView = [](int32_t id) { views.push_back(id); };
    Game::PlayStageLink::Set(link);
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    GameObject* stone = MakeGameObject("Stone");
    TransformOf(stone).SetPosition(Vector3f(-18, 0.5f, -20));
    auto* part = AddScript<Game::FieldEventPart>(stone);
    const struct
    {
        int32_t subKind;
        int views, closed;
        bool walksOn;
    } cases[] = {{Game::FieldEventPart::kViewOnly, 1, 1, false}, {Game::FieldEventPart::kActionClipA, 0, 0, true}};
    for (const auto& c : cases)
    {
        part->subKind = c.subKind;
        views.clear();
        unit->set_Flag2(false);
        m_Controller->fieldEventsEntered = m_Controller->fieldEventsClosed = 0;
        m_Controller->SetFieldEvent(Game::PlayAttacks::kInstantEventKind, 2, 9, {12, 10},
                                    static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(stone))));
        const Vector3f before = unit->root->get_position();
        m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
        EXPECT_EQ(m_Controller->fieldEventsEntered, 1) << c.subKind;
        EXPECT_EQ(m_Controller->fieldEventsClosed, c.closed) << c.subKind;
        EXPECT_EQ(int(views.size()), c.views) << c.subKind;
        if (c.views == 1)
        {
            EXPECT_EQ(views[0], 2) << "the event's id";
        }
        EXPECT_FALSE(m_Controller->eventApproachRunning);
        EXPECT_EQ(unit->get_Flag2(), c.walksOn) << c.subKind;
        EXPECT_TRUE(unit->root->get_position() == before) << "no motion driver: no step";
    }
    Game::PlayStageLink::Set(saved);
}

// A unit without its own motion driver takes its clip as a one-shot and walks up for 0.4 s (the
// no-clip flag: no clip, no times, entered at once); an animator unit's mirror takes the turn of
// the model's first child while it walks up.
TEST_F(PlayControllerSequenceTest, AnApproachPlaysItsOneShotOrTurnsTheMirrorAsTheUnitMoves)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    GameObject* chest = MakeGameObject("Chest");
    TransformOf(chest).SetPosition(Vector3f(-18, 0.5f, -20));
    auto* anchor = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(chest)));
    m_Controller->actionClipNames = cv::Array<cv::Str>::New(2);
    (*m_Controller->actionClipNames)[0] = cv::Str("Touch");
    (*m_Controller->actionClipNames)[1] = cv::Str("Touch");
    for (const bool noClip : {true, false})
    {
        unit->noClip = noClip;
        m_Controller->fieldEventsEntered = 0;
        m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, anchor);
        m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
        EXPECT_EQ(m_Controller->fieldEventsEntered, noClip ? 1 : 0) << noClip;
        Step(5);
        EXPECT_EQ(m_Controller->fieldEventsEntered, 1) << noClip;
        Step(3);
        EXPECT_FALSE(m_Controller->eventApproachRunning) << noClip;
    }

    GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
    unit->animator = static_cast<VexraEngine::Animator*>(Wrap(AddComponent(*model, Animator::GetClassTypeStatic())));
    GameObject* limb = MakeGameObject("Limb", &TransformOf(model));
    GameObject* mirror = MakeGameObject("Mirror");
    unit->mirrorTransform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(mirror)));
    auto* limbTransform = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(limb)));
    limbTransform->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, 40.0f, 0.0f));
    m_Controller->SetFieldEvent(1, 400001, 9, {12, 10}, anchor);
    m_Controller->StartCoroutine(m_Controller->attacks.CreateEventApproach(unit));
    const Quaternionf copied = unit->mirrorTransform->get_localRotation();
    const Quaternionf turned = limbTransform->get_localRotation();
    EXPECT_NEAR(copied.y, turned.y, 1e-5f);
    EXPECT_NEAR(copied.w, turned.w, 1e-5f);
    EXPECT_GT(std::abs(copied.y), 0.1f) << "the limb's turn, not the identity";
    Step(3);
}

TEST_F(PlayControllerSequenceTest, TheWalkStopsWithinAStepOfItsPointThenReportsItsStep)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    static int reports;
    reports = 0;
    auto* report = cv::Delegate<void()>::FromLambda([] { ++reports; });
    // Already there: it stands and finishes in the first advance.
    unit->moveTarget = Vector3f(-20, 0.5f, -20);
    m_Controller->StartCoroutine(m_Controller->attacks.CreateWalkToTarget(unit, 0, report));
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(unit->walking);
    EXPECT_TRUE(unit->doneMark);

    // One cell away at 5 a second: the step that would land on the point is not taken, so the unit
    // stops within one step (0.5 at the frames' 0.1 s) of it.
    unit->moveTarget = Vector3f(-19, 0.5f, -20);
    m_Controller->StartCoroutine(m_Controller->attacks.CreateWalkToTarget(unit, 0, report));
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
    m_Controller->attacks.ApplyDamage(1, 200, false, enemy, last, false, false, 0);
    EXPECT_EQ(last->GetHp(), 0);
    EXPECT_TRUE(m_Controller->playLostPending) << "stage kind 6";
    EXPECT_TRUE(last->lost);
    EXPECT_EQ(m_Controller->playLosses, 1);
    // The target turned to face its attacker (+x).
    EXPECT_GT(last->field.GetModel()->get_forward().x, 0.99f);

    // Another stage kind loses the unit for good only while the play records are in their final
    // state (halved: no defeat handling).
    profile->SetModeCode(1);
    for (const bool finalState : {false, true})
    {
        Game::DataRecordSet::get_Instance()->SetStateCode(finalState ? Game::DataRecordSet::kFinalState : 0);
        BattleUnit* unit = Unit(finalState ? "Final" : "Open", {11, 11}, Vector3f(-19, 0.5f, -19));
        m_Controller->playLostPending = false;
        m_Controller->attacks.ApplyDamage(1, 400, false, enemy, unit, false, true, 1);
        EXPECT_EQ(unit->GetHp(), 0);
        EXPECT_EQ(unit->lost, finalState);
        EXPECT_EQ(m_Controller->playLostPending, finalState);
    }
    Game::DataRecordSet::get_Instance()->SetStateCode(0);
}

// An aimed action plays its slot object's skill visual and, for a unit with an animator, the attack
// with the visual's clip key and partner flag: the unit stands 1.2 from its target cell's top with
// the attack effect there, holds the battle (the sequencer busy) until it is home on its own cell,
// and shows the active marker. A disposed attack releases the hold it took.
TEST_F(PlayControllerSequenceTest, AnAimedActionsAttackHoldsTheBattleUntilTheUnitIsHome)
{
    MakeGroundAndScan(8, 8, 14, 12);
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
    unit->animator = static_cast<VexraEngine::Animator*>(Wrap(AddComponent(*model, Animator::GetClassTypeStatic())));
    unit->onField = true;
    GameObject* marker = MakeGameObject("SlotMarker");
    auto* visual = AddScript<Game::SkillVisual>(marker);
    visual->clipKey = cv::Str("Slash");
    visual->partner = true;
    unit->SlotMarkers = cv::Array<System::Object*>::New(4);
    (*unit->SlotMarkers)[0] = Wrap(marker);
    GameObject* effect = MakeGameObject("AttackEffect");
    m_Controller->attackEffect = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(effect)));
    m_Controller->actingUnit = unit;
    auto* action = cv::New<Game::SkillAction>();
    cv::NewStrongHandle(action);
    action->unit = unit;
    action->kind = Game::SkillAction::kAimed;
    action->slot = 0;
    unit->SkillTargetCell = {12, 10};
    Game::ActionSequencer* sequencer = Game::ActionSequencer::get_Instance();

    m_Controller->actions.ExecuteAction(action);
    EXPECT_EQ(m_Controller->skillVisualPlays, 1);
    EXPECT_EQ(visual->unitData, unit->GetControllerData());
    EXPECT_EQ(m_Controller->attackRoutines, 1);
    // The target cell's top is (-18, 0.5, -20): the unit stands 1.2 short of it, on the way back.
    const Vector3f at = unit->root->get_position();
    EXPECT_NEAR(at.x, -19.2f, 1e-4f);
    EXPECT_NEAR(at.z, -20.0f, 1e-4f);
    EXPECT_TRUE(TransformOf(effect).GetPosition() == at) << "the attack effect where the unit stands";
    Step();
    EXPECT_EQ(sequencer->BusyCount, 1) << "the battle is held";
    EXPECT_EQ(m_Controller->battleBusyHolds, 1);
    Step(4);
    EXPECT_EQ(sequencer->BusyCount, 0);
    EXPECT_EQ(m_Controller->battleBusyHolds, 0);
    EXPECT_NEAR(unit->root->get_position().x, -20.0f, 1e-4f) << "home on its own cell";
    EXPECT_TRUE(m_Controller->activeMarkerShown);

    // Disposed while it holds the battle: the hold is released.
    Game::PlayRoutine* attack = m_Controller->attacks.CreateAttackRoutine(unit, cv::Str("Slash"), true);
    m_Controller->StartCoroutine(attack);
    Step();
    EXPECT_EQ(sequencer->BusyCount, 1);
    attack->Dispose();
    EXPECT_EQ(sequencer->BusyCount, 0);
    EXPECT_EQ(m_Controller->battleBusyHolds, 0);

    // Without the partner flag the attack plays where the unit stands and holds nothing.
    const float stood = unit->root->get_position().x;
    m_Controller->StartCoroutine(m_Controller->attacks.CreateAttackRoutine(unit, cv::Str("Slash"), false));
    EXPECT_EQ(unit->root->get_position().x, stood);
    Step();
    EXPECT_EQ(sequencer->BusyCount, 0);
    EXPECT_EQ(m_Controller->battleBusyHolds, 0);
}

// An aimed action's use starts the skill effect of its slot marker: placed on the unit's cell,
// active, told the target cells and then the level. A marker missing, or without a presenter or
// settings, is one line naming the skill and its path, and nothing is shown.
TEST_F(PlayControllerSequenceTest, AnAimedActionStartsItsSlotMarkersSkillEffect)
{
    MakeGroundAndScan(8, 8, 14, 12);
    struct Case
    {
        const char* name;
        bool marker, presenter, settings;
        const char* heard;
        const char* logged;
    };
    const Case cases[] = {
        {"presenter and settings", true, true, true, "targets 12,10 active at -20,-20; level 0; ", nullptr},
        {"no marker", false, false, false, "", "no effect marker"},
        {"no presenter", true, false, true, "", "an effect marker without a presenter"},
        {"no settings", true, true, false, "", "an effect marker without settings"},
    };
    Game::GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog::Lines().clear();
        SkillFxProbes::ProbePresenter::s_Heard.clear();
        BattleUnit* unit = Unit(c.name, {10, 10}, Vector3f(-20, 0.5f, -20));
        unit->onField = true;
        unit->SlotMarkers = cv::Array<System::Object*>::New(4);
        if (c.marker)
            SlotMarker(unit, c.settings, c.presenter);
        Game::SkillAction* action = AimedAction(unit, 900001);
        unit->SkillTargetCell = {12, 10};
        m_Controller->actingUnit = unit;
        const int32_t started = m_Controller->skillEffectsStarted;
        m_Controller->actions.ExecuteAction(action);
        EXPECT_EQ(SkillFxProbes::ProbePresenter::s_Heard, c.heard);
        EXPECT_EQ(m_Controller->skillEffectsStarted - started, c.logged == nullptr ? 1 : 0);
        const std::string line = std::string("Play controller: skill 900001 has ") + (c.logged != nullptr ? c.logged : "") +
                                 " at Battle/SlotMarkers/probe_skill; nothing is shown";
        EXPECT_EQ(CapturedLog::Count(line), c.logged != nullptr ? 1u : 0u);
        EXPECT_EQ(CapturedLog::Count("Play controller: skill 900001 has"), c.logged != nullptr ? 1u : 0u);
    }
    Game::GameLog::SetSink(nullptr);
}

// An aimed action whose slot holds no marker loads it through the units' marker hook, at the
// markers' folder and the skill's asset name, and starts its presenter; a marker the slot holds is
// kept, and a skill without an asset name asks for none.
TEST_F(PlayControllerSequenceTest, AnAimedActionLoadsItsSlotMarkerWhenTheSlotHasNone)
{
    MakeGroundAndScan(8, 8, 14, 12);
    static std::vector<std::string> asked;
    auto* const saved = BattleUnit::SlotMarkerLoaded;
    BattleUnit::SlotMarkerLoaded = [](cv::Str path) -> VexraEngine::GameObject* {
        asked.push_back(Utf8Of(path));
        auto* made = MakeSceneChild(nullptr, "LoadedMarker");
        made->AddComponent<Game::SkillFxSettings>();
        made->AddComponent<SkillFxProbes::ProbePresenter>();
        made->SetActive(false);
        return made;
    };
    struct Case
    {
        const char* name;
        bool held;
        const char* asset;
        const char* asked;
        const char* heard;
    };
    const Case cases[] = {
        {"an empty slot", false, "probe_skill", "Battle/SlotMarkers/probe_skill", "targets 12,10 active at -20,-20; level 0; "},
        {"a held marker", true, "probe_skill", "", "targets 12,10 active at -20,-20; level 0; "},
        {"no asset name", false, "", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        asked.clear();
        SkillFxProbes::ProbePresenter::s_Heard.clear();
        BattleUnit* unit = Unit(c.name, {10, 10}, Vector3f(-20, 0.5f, -20));
        unit->onField = true;
        unit->SlotMarkers = cv::Array<System::Object*>::New(4);
        VexraEngine::GameObject* held = c.held ? SlotMarker(unit, true, true) : nullptr;
        Game::SkillAction* action = AimedAction(unit, 900003);
        action->skill->assetName = cv::Str(c.asset);
        unit->SkillTargetCell = {12, 10};
        m_Controller->actingUnit = unit;
        m_Controller->actions.ExecuteAction(action);
        EXPECT_EQ(asked.empty() ? std::string() : asked.front(), c.asked);
        EXPECT_LE(asked.size(), 1u);
        EXPECT_EQ(SkillFxProbes::ProbePresenter::s_Heard, c.heard);
        if (held != nullptr)
        {
            EXPECT_EQ((*unit->SlotMarkers)[0], held);
        }
    }
    BattleUnit::SlotMarkerLoaded = saved;
}

// An aimed skill's strike whose slot marker has a presenter waits for the effect: nothing is dealt
// at the strike, the settle state waits (the unit's animation is not settled) while the effect
// runs, each unit takes the blow on its first hit only (an empty cell takes nothing), the effect's
// end ends the action, and the aimed unit no hit reached is struck then (one line). Without a
// marker the strike deals at once and later hits strike nothing.
TEST_F(PlayControllerSequenceTest, AnAimedSkillsBlowsLandOnItsEffectsHitsOnceEach)
{
    MakeGroundAndScan(8, 8, 14, 12);
    struct Case
    {
        const char* name;
        bool marker;
        std::vector<GridCell> hits;
        bool aimedStruckAtHit, otherStruck, aimedStruckAtEnd;
    };
    const Case cases[] = {
        {"two hits on the aimed unit", true, {{12, 10}, {12, 10}}, true, false, false},
        {"an empty cell, then the other enemy", true, {{11, 10}, {13, 10}, {13, 10}}, false, true, true},
        {"no hit at all", true, {}, false, false, true},
        {"no marker", false, {{12, 10}, {13, 10}}, false, false, false},
    };
    Game::GameLog::SetSink(&CapturedLog::Capture);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::BattleUnitList::get_Instance()->Clear();
        CapturedLog::Lines().clear();
        BattleUnit* unit = Unit("Caster", {10, 10}, Vector3f(-20, 0.5f, -20));
        BattleUnit* aimed = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
        BattleUnit* other = Unit("Bat", {13, 10}, Vector3f(-17, 0.5f, -20), true);
        unit->onField = true;
        unit->SlotMarkers = cv::Array<System::Object*>::New(4);
        VexraEngine::GameObject* marker = c.marker ? SlotMarker(unit, true, true) : nullptr;
        Game::SkillAction* action = AimedAction(unit, 900002);
        action->finished = Game::SkillAction::kRunning;
        m_Controller->currentAction = action;
        m_Controller->actingUnit = unit;
        unit->set_Partner(aimed);
        const int32_t full = aimed->GetHp();
        ASSERT_EQ(other->GetHp(), full);

        m_Controller->Strike(unit);
        EXPECT_EQ(aimed->GetHp() < full, !c.marker) << "the blow waits for the effect";
        EXPECT_EQ(m_Controller->IsAnimationSettled(unit), !c.marker);
        EXPECT_EQ(action->IsFinished(), !c.marker);
        // How often each unit's hit points fall over the hits: once at most.
        int32_t hitNumber = 0, aimedFalls = 0, otherFalls = 0;
        for (const GridCell& cell : c.hits)
        {
            const int32_t aimedBefore = aimed->GetHp(), otherBefore = other->GetHp();
            m_Controller->ApplyCellAction(int32_t(c.hits.size()), cell, ++hitNumber);
            aimedFalls += aimed->GetHp() < aimedBefore ? 1 : 0;
            otherFalls += other->GetHp() < otherBefore ? 1 : 0;
        }
        EXPECT_EQ(aimedFalls, c.aimedStruckAtHit ? 1 : 0);
        EXPECT_EQ(otherFalls, c.otherStruck ? 1 : 0);
        EXPECT_EQ(m_Controller->IsAnimationSettled(unit), !c.marker) << "still waiting before the end";

        const int32_t beforeEnd = aimed->GetHp();
        m_Controller->OnActionDone(marker);
        EXPECT_EQ(aimed->GetHp() < beforeEnd, c.aimedStruckAtEnd);
        EXPECT_EQ(CapturedLog::Count("Play controller: the effect of skill 900002 ended without a hit on Wolf; struck at its end"),
                  c.aimedStruckAtEnd ? 1u : 0u);
        EXPECT_TRUE(action->IsFinished());
        EXPECT_EQ(m_Controller->currentAction, nullptr);
        EXPECT_TRUE(m_Controller->IsAnimationSettled(unit));
        // A late hit after the end strikes nothing.
        const int32_t ended = aimed->GetHp();
        m_Controller->ApplyCellAction(1, aimed->GetCell(), 1);
        EXPECT_EQ(aimed->GetHp(), ended);
    }
    Game::GameLog::SetSink(nullptr);
}

// The partner attack shares the unit action's opening and turn: its strike sound, then the turn to
// its partner for 0.3 s; a unit off the field ends before turning. No slot visual: no routine.
TEST_F(PlayControllerSequenceTest, ThePartnerAttackSoundsItsStrikeAndTurnsToItsPartner)
{
    static std::vector<int32_t> sounds;
    sounds.clear();
    Game::PlayActionLink link;
    link.playSound = [](int32_t kind, System::Object*) { sounds.push_back(kind); };
    Game::PlayActionLink::Set(link);
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* partner = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    unit->set_Partner(partner);
    unit->onField = true;
    unit->hitSoundClip = m_Controller;
    Game::PlayRoutine* attack = m_Controller->attacks.CreatePartnerAttackRoutine(unit);
    m_Controller->StartCoroutine(attack);
    Step(2);
    EXPECT_EQ(sounds, (std::vector<int32_t>{Game::PlayActionLink::kHitSound}));
    EXPECT_FALSE(attack->IsFinished()) << "turning: 0.3 s";
    Step(4);
    EXPECT_TRUE(attack->IsFinished());
    EXPECT_GT(unit->field.GetModel()->get_forward().x, 0.9f) << "facing its partner (+x)";

    unit->onField = false;
    attack = m_Controller->attacks.CreatePartnerAttackRoutine(unit);
    m_Controller->StartCoroutine(attack);
    Step(2);
    EXPECT_TRUE(attack->IsFinished());
    EXPECT_EQ(m_Controller->partnerAttackRoutines, 2);
    Game::PlayActionLink::Set({});

    // An action without its slot's visual starts no routine.
    auto* action = cv::New<Game::SkillAction>();
    cv::NewStrongHandle(action);
    action->unit = unit;
    action->kind = Game::SkillAction::kAimed;
    unit->onField = true;
    m_Controller->actions.ExecuteAction(action);
    EXPECT_EQ(m_Controller->attackRoutines, 0);
    EXPECT_EQ(m_Controller->skillVisualPlays, 0);
}

// The highlighter draws its cells with a tile (shown at once, hidden when none is left), and a
// skill's area places its slot object at the target cell's top, turned as the unit's model, shown.
TEST_F(PlayControllerSequenceTest, TheHighlighterDrawsItsCellsAndTheAreaPlacesTheSlotObject)
{
    MakeGroundAndScan(8, 8, 14, 12);
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(-20, 0.5f, -20));
    m_Controller->battleMode = true;
    auto* cells = cv::New<cv::List<GridCell>>();
    cv::NewStrongHandle(cells);
    cells->Add({10, 10});
    cells->Add({11, 10});
    cells->Add({40, 40});  // no tile: not drawn
    m_Controller->actions.HighlightCells(cells, Game::PlayActions::kAreaColour);
    ASSERT_NE(m_Controller->cellHighlighter, nullptr);
    EXPECT_EQ(m_Controller->highlightCentres->get_Count(), 2);
    EXPECT_FLOAT_EQ((*m_Controller->highlightCentres)[0].y, 0.5f + Game::PlayAttacks::kHighlightLift);
    EXPECT_TRUE((*m_Controller->highlightTints)[1] == Game::PlayActions::HighlightColour(Game::PlayActions::kAreaColour));
    EXPECT_FLOAT_EQ(m_Controller->cellHighlighter->Level, 1.0f);
    m_Controller->actions.RefreshTargetCells(false);
    EXPECT_EQ(m_Controller->highlightCentres->get_Count(), 0);
    EXPECT_FLOAT_EQ(m_Controller->cellHighlighter->Level, 0.0f);

    GameObject* marker = MakeGameObject("AreaMarker");
    marker->Deactivate();
    unit->SlotMarkers = cv::Array<System::Object*>::New(4);
    (*unit->SlotMarkers)[1] = Wrap(marker);
    auto* action = cv::New<Game::SkillAction>();
    cv::NewStrongHandle(action);
    action->unit = unit;
    action->kind = Game::SkillAction::kAimed;
    action->slot = 1;
    unit->SkillTargetCell = {12, 11};
    Game::EffectManager* effects = Game::EffectManager::GetInstance();
    ASSERT_NE(effects, nullptr);
    effects->set_Flag(true);
    m_Controller->actions.ShowSkillArea(action);
    EXPECT_EQ(m_Controller->slotAreaShows, 1);
    EXPECT_TRUE(marker->IsActive());
    EXPECT_FALSE(effects->get_Flag()) << "a shown area clears the effect manager's flag";
    EXPECT_TRUE(PositionOf(marker) == Vector3f(-18, 0.5f, -19)) << "the target cell's top";
    // A slot without its object: nothing is placed.
    action->slot = 0;
    m_Controller->actions.ShowSkillArea(action);
    EXPECT_EQ(m_Controller->slotAreaShows, 1);
}

// A skill effect that changes its unit (the prop presenter: a prop in its attach point's place, the
// unit's animation driven by the effect) has the change undone when it ends in battle: the attach
// point shows again, the prop hides, the unit's animation is its own again; the marker hides.
TEST_F(PlayControllerSequenceTest, ASkillEffectsEndUndoesThePropItsPresenterPutOnTheUnit)
{
    MakeGroundAndScan(8, 8, 14, 12);
    Tag(static_cast<GameObject*>(Native(m_Controller->get_gameObject())), PlayController::kTag);
    PlayController::LinkEffects();
    BattleUnit* unit = Unit("Caster", {10, 10}, Vector3f(-20, 0.5f, -20));
    BattleUnit* aimed = Unit("Wolf", {12, 10}, Vector3f(-18, 0.5f, -20), true);
    VexraEngine::GameObject* point = MakeSceneChild(unit->field.GetModel(), Game::SkillFxAttachProp::kAttachPointName);
    unit->onField = true;
    unit->SlotMarkers = cv::Array<System::Object*>::New(4);
    VexraEngine::GameObject* marker = SlotMarker(unit, true, false);
    auto* presenter = marker->AddComponent<Game::SkillFxAttachProp>();
    VexraEngine::Transform* prop = MakeSceneChild(nullptr, "Prop")->get_transform();
    presenter->Prop = prop;
    Game::SkillAction* action = AimedAction(unit, 900004);
    action->finished = Game::SkillAction::kRunning;
    m_Controller->currentAction = action;
    m_Controller->actingUnit = unit;
    unit->set_Partner(aimed);

    m_Controller->Strike(unit);
    Step();
    EXPECT_TRUE(prop->get_gameObject()->get_activeSelf()) << "the prop shows";
    EXPECT_FALSE(point->get_activeSelf()) << "in the attach point's place";
    EXPECT_EQ(prop->get_parent(), unit->field.GetModel());
    EXPECT_TRUE(m_Controller->IsAnimationDrivenByEffect(unit));
    Step(15);
    EXPECT_TRUE(action->IsFinished()) << "the effect ended";
    EXPECT_FALSE(prop->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(point->get_activeSelf());
    EXPECT_FALSE(m_Controller->IsAnimationDrivenByEffect(unit));
    EXPECT_FALSE(marker->get_activeSelf()) << "hidden in battle";
    Game::EffectManager::SetLink({});
    Game::SkillFxUnitLink::Set({});
}
}  // namespace
