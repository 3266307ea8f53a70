// The play controller's unit events and knock-back in the engine, on a ground of 20 x 20 tiles
// (tops at 0.5) and frames of 0.1 s unless a case says otherwise: a defeat handled once under many
// hits of one frame, with its hand-over of the actions and its push; the marks and a shot; the
// knock-back into a blocked cell, to the field's edge, diagonally and without moving the cell; a
// knock-back whose unit is destroyed, fails or is disposed, after which the next one still starts.
#include <functional>
#include <string>
#include <vector>

#include "Game/Battle/BattleHit.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
using Game::BattleUnit;
using Game::GridCell;
using Game::PlayController;

class PlayControllerUnitEventTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(0.0);
        s_Frames = 0;
        SetDelayedCallClockSource(&UnitEventClock);
        Game::BattleUnitList::get_Instance()->Clear();
        MakeGroundAndScan(0, 0, 19, 19);
        m_Rig = MakeGameObject("CameraRig");
        m_Controller = AddScript<PlayController>(m_Rig);
        // A controller without its stage objects names each missing one once.
        LogCapture capture;
        NativeOf(m_Controller).CallStart();
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
        Game::BattleHitCalculator::Set({});
        Game::PlayActionLink::Set({});
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // A unit standing on the tile top of its cell, with a body and its model; an enemy is of the
    // second kind.
    BattleUnit* Unit(const char* name, GridCell cell, bool enemy = false, int32_t hp = 100)
    {
        GameObject* body = MakeGameObject(name);
        MakeGameObject("Model", &TransformOf(body));
        TransformOf(body).SetPosition(Top(cell));
        BattleUnit* unit =
            Game::BattleUnitList::get_Instance()->Add(nullptr, enemy ? BattleUnit::kOpposingSide : 0, cell);
        auto* model = GameTests::TestUnitController::Make(enemy ? 2 : 1, ++m_Keys, hp, 100);
        model->team = enemy;
        unit->SetController(model);
        unit->IsEnemy = enemy;
        unit->kind = enemy ? 2 : 1;
        unit->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body)));
        unit->NameText = cv::Str(name);
        return unit;
    }
    static Vector3f Top(GridCell cell) { return Vector3f(float(cell.x) - 30.0f, 0.5f, float(cell.y) - 30.0f); }
    static Vector3f At(BattleUnit* unit) { return unit->root->get_position(); }
    // The unit's body is destroyed or hidden (a vanish's end).
    static bool Vanished(BattleUnit* unit)
    {
        return !Game::PlayController::IsLive(unit->root) || !unit->root->get_gameObject()->get_activeSelf();
    }

    void Step(int count = 1, double seconds = 0.1)
    {
        for (int i = 0; i < count; ++i)
        {
            TestTimeAndInputManagers::now += seconds;
            m_Time.time->Update();
            ++s_Frames;
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }
    // Frames until the running knock-back ends (at most the limit).
    int StepUntilPushed(int limit = 50, double seconds = 0.1)
    {
        int frames = 0;
        while (m_Controller->knockbackRoutine != nullptr && frames < limit)
        {
            Step(1, seconds);
            ++frames;
        }
        return frames;
    }
    static DelayedCallClock UnitEventClock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    Game::SkillAction* Action(BattleUnit* unit)
    {
        auto* action = cv::New<Game::SkillAction>();
        action->unit = unit;
        action->controller = m_Controller;
        return action;
    }
    static inline int32_t s_Frames = 0;
    int64_t m_Keys = 0;
    TestTimeAndInputManagers m_Time;
    GameObject* m_Rig = nullptr;
    PlayController* m_Controller = nullptr;
};

// The controller's lines of the log, without their prefix.
std::string Trace(LogCapture& capture)
{
    std::string lines;
    for (const CapturedMessage& message : capture.Messages())
        if (message.message.rfind("Play controller: ", 0) == 0)
        {
            const std::string text = message.message.substr(17);
            lines += text.substr(0, text.find('\n')) + "\n";
        }
    return lines;
}

void ExpectNear(Vector3f actual, Vector3f expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(PlayControllerUnitEventTest, ADefeatUnderManyHitsInOneFrameIsHandledOnceAndPushesTheUnitOnce)
{
    BattleUnit* hero = Unit("Hero", {10, 10});
    BattleUnit* ally = Unit("Ally", {9, 10});
    BattleUnit* enemy = Unit("Enemy", {11, 10}, true, 10);
    BattleUnit* other = Unit("Other", {14, 10}, true);
    Game::BattleUnitList::get_Instance()->FieldEnemies->Add(enemy);
    GameObject* particles = MakeGameObject("DefeatParticles");
    m_Controller->defeatParticles = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(particles)));
    // The enemy's action is current; the queue holds another of its own, then the ally's.
    m_Controller->currentAction = Action(enemy);
    m_Controller->waitingActions->Add(Action(enemy));
    Game::SkillAction* allyAction = Action(ally);
    m_Controller->waitingActions->Add(allyAction);

    for (int hit = 0; hit < 4; ++hit)
        m_Controller->attacks.ApplyDamage(1, 6, false, hero, enemy, false, false, 0);

    ASSERT_NE(m_Controller->defeatedUnits, nullptr);
    EXPECT_EQ(m_Controller->defeatedUnits->get_Count(), 1) << "four hits, one defeat";
    EXPECT_EQ(hero->kills, 1) << "and one kill";
    EXPECT_TRUE(enemy->defeated);
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    EXPECT_FALSE(units->EngagedEnemies->Contains(enemy));
    EXPECT_FALSE(units->FieldEnemies->Contains(enemy)) << "out of both enemy lists";
    EXPECT_EQ(units->FindAt({11, 10}), nullptr) << "its cell is free";
    EXPECT_TRUE(units->EngagedEnemies->Contains(other));
    EXPECT_EQ(m_Controller->currentAction, allyAction) << "the standing unit's action takes over";
    EXPECT_EQ(m_Controller->waitingActions->get_Count(), 0) << "the enemy's own pending action left the queue";
    ASSERT_EQ(m_Controller->actionStarts->get_Count(), 1);
    EXPECT_EQ((*m_Controller->actionStarts)[0], allyAction);
    ExpectNear(TransformOf(particles).GetPosition(), Top({11, 10}) + Vector3f(0, 0.5f, 0), "the particles over it");
    EXPECT_TRUE(enemy->root->get_gameObject()->get_activeSelf()) << "vanishing: flashed, then dissolved";
    EXPECT_EQ(m_Controller->knockbackStarts, 1) << "pushed once, away from its attacker";
    EXPECT_EQ(enemy->get_Partner(), hero) << "the pusher is its target while it is pushed";

    // The push: one cell along +x over the tile tops, the logical cell kept.
    StepUntilPushed();
    ExpectNear(At(enemy), Top({12, 10}), "one cell away from the attacker");
    EXPECT_EQ(enemy->GetCell(), (GridCell{11, 10})) << "a push without commit keeps the cell";
    EXPECT_EQ(enemy->get_Partner(), nullptr) << "the target cleared at the end";
    EXPECT_EQ(m_Controller->knockbackSteps, 1);
    Step(35);
    EXPECT_TRUE(Vanished(enemy)) << "the vanish ends with the body hidden";

    // A defeat reported again later changes nothing.
    m_Controller->attacks.OnUnitDefeated(hero, enemy, 0, false);
    EXPECT_EQ(m_Controller->defeatedUnits->get_Count(), 1);
    EXPECT_EQ(m_Controller->knockbackStarts, 1);
}

TEST_F(PlayControllerUnitEventTest, ADefeatedPlayerUnitLeavesTheRenumberedPartyAndAnOverkillIsDestroyedAtOnce)
{
    BattleUnit* first = Unit("First", {5, 5});
    BattleUnit* second = Unit("Second", {6, 5});
    BattleUnit* third = Unit("Third", {7, 5});
    BattleUnit* enemy = Unit("Enemy", {8, 5}, true);
    third->set_PartyIndex(2);
    m_Controller->attacks.OnUnitDefeated(enemy, second, 0, false);
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    EXPECT_EQ(units->get_Count(), 2);
    EXPECT_TRUE(units->FallenUnits->Contains(second));
    EXPECT_EQ(first->PartyIndex, 0);
    EXPECT_EQ(third->PartyIndex, 1) << "renumbered";
    EXPECT_EQ(m_Controller->knockbackStarts, 0) << "a player unit is not pushed";
    EXPECT_EQ(m_Controller->leader, first) << "the leader refreshed: the party's first";
    m_Controller->attacks.OnUnitDefeated(enemy, first, 0, false);
    EXPECT_EQ(m_Controller->leader, third) << "the next one leads";
    EXPECT_EQ(third->PartyIndex, 0);
    m_Controller->attacks.OnUnitDefeated(enemy, third, 0, false);
    EXPECT_EQ(units->get_Count(), 0);
    EXPECT_EQ(m_Controller->leader, third) << "the last member's fall refreshes no leader";

    Step(35);
    EXPECT_TRUE(Vanished(second)) << "the fallen member vanished";
    m_Controller->attacks.OnUnitDefeated(first, enemy, 0, true);
    Step(2);
    EXPECT_TRUE(enemy->field.IsGone()) << "destroyed at once";
    EXPECT_EQ(m_Controller->knockbackStarts, 0);

    // A revived unit can fall again.
    second->ReviveAt({6, 5});
    EXPECT_FALSE(second->defeated);
}

// The pushes of one table: from a pusher beside the unit, so many cells, committed or not, with a
// blocking unit or none; where the unit ends, its cell and the cells pushed.
TEST_F(PlayControllerUnitEventTest, TheKnockbackMovesCellByCellOverTheTileTopsAndStopsWhereItMust)
{
    struct Case
    {
        const char* name;
        GridCell pusher, unit;
        int32_t steps, commit;
        bool blocker;
        GridCell blockerCell;
        GridCell endsOver, endsOn;
        int32_t pushed;
    };
    const Case cases[] = {
        {"straight, committed", {10, 10}, {11, 10}, 2, 1, false, {}, {13, 10}, {13, 10}, 2},
        {"into a blocked cell", {10, 10}, {11, 10}, 3, 1, true, {13, 10}, {12, 10}, {12, 10}, 1},
        {"blocked at once", {10, 10}, {11, 10}, 2, 1, true, {12, 10}, {11, 10}, {11, 10}, 0},
        {"an exact diagonal", {10, 10}, {11, 11}, 2, 1, false, {}, {13, 13}, {13, 13}, 2},
        {"to the field's edge", {1, 5}, {0, 5}, 2, 1, false, {}, {0, 5}, {0, 5}, 0},
        {"not committed: the same cell probed again", {17, 4}, {18, 4}, 3, 0, false, {}, {19, 4}, {18, 4}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::BattleUnitList::get_Instance()->Clear();
        BattleUnit* pusher = Unit("Pusher", c.pusher);
        BattleUnit* unit = Unit("Pushed", c.unit, true);
        if (c.blocker)
            Unit("Blocker", c.blockerCell, true);
        const int32_t before = m_Controller->knockbackSteps;
        LogCapture capture;
        m_Controller->attacks.StartKnockback(unit, pusher, c.steps, c.commit);
        ASSERT_NE(m_Controller->knockbackRoutine, nullptr);
        // A second push while one runs is ignored.
        m_Controller->attacks.StartKnockback(pusher, unit, 1, 1);
        StepUntilPushed();
        if (std::string(c.name) == "into a blocked cell")
        {
            EXPECT_EQ(Trace(capture), "Pushed is pushed from 11,10 by Pusher, 3 cells, committed\n"
                                      "Pushed pushed over 12,10\n"
                                      "the push of Pushed ends on 12,10\n");
        }
        EXPECT_EQ(m_Controller->knockbackRoutine, nullptr);
        ExpectNear(At(unit), Top(c.endsOver), "over the tile top");
        EXPECT_EQ(unit->GetCell(), c.endsOn);
        EXPECT_EQ(m_Controller->knockbackSteps - before, c.pushed);
        ExpectNear(At(pusher), Top(c.pusher), "the ignored push moved nothing");
    }
}

// A status-13 hit on the field: the status applier reaches the tagged play controller, which
// raises the target's forced-move event (the source first) and moves it away from its source cell
// by cell up to the distance; a second hit while it moves starts nothing, and the battle's state
// machine is not resumed at the end.
TEST_F(PlayControllerUnitEventTest, AStatus13HitMovesItsTarget)
{
    Tag(m_Rig, PlayController::kTag);
    BattleUnit* source = Unit("Source", {10, 10});
    BattleUnit* target = Unit("Target", {11, 10}, true);
    std::vector<std::string> events;
    target->AddKind21Handler(Game::UnitPairHandler::FromLambda([&events](BattleUnit* first, BattleUnit* second) {
        events.push_back(Utf8Of(first->GetDisplayName()) + " moves " + Utf8Of(second->GetDisplayName()));
    }));
    LogCapture capture;
    Game::StatusApplier::ApplyStatus13(990013, 0, source, target, nullptr, 2);
    ASSERT_NE(m_Controller->knockbackRoutine, nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"Source moves Target"});
    Game::StatusApplier::ApplyStatus13(990013, 0, source, target, nullptr, 2);
    Game::StatusApplier::ApplyStatus13(990013, 0, target, source, nullptr, 1);
    EXPECT_EQ(events.size(), 1u) << "nothing while a move runs";
    EXPECT_EQ(m_Controller->forcedMoveStarts, 1);
    StepUntilPushed();
    EXPECT_EQ(m_Controller->knockbackRoutine, nullptr);
    ExpectNear(At(target), Top({13, 10}), "two cells on, over the tile top");
    EXPECT_EQ(target->GetCell(), (GridCell{13, 10}));
    ExpectNear(At(source), Top({10, 10}), "the ignored moves moved nothing");
    EXPECT_EQ(Trace(capture), "Target is moved away from Source from 11,10, 2 cells\n"
                              "Target pushed over 12,10\n"
                              "Target pushed over 13,10\n"
                              "the push of Target ends on 13,10\n");
}

TEST_F(PlayControllerUnitEventTest, APushTakesItsTimeAtSixtyFramesASecondAndAtUnevenFrames)
{
    BattleUnit* pusher = Unit("Pusher", {10, 10});
    BattleUnit* unit = Unit("Pushed", {11, 10}, true);
    m_Controller->attacks.StartKnockback(unit, pusher, 1, 1);
    const int frames = StepUntilPushed(100, 1.0 / 60.0);
    EXPECT_GE(frames, 10) << "a frame's wait and a cell at 6 a second";
    EXPECT_LE(frames, 12);
    ExpectNear(At(unit), Top({12, 10}), "one cell on");
    m_Controller->attacks.StartKnockback(unit, pusher, 1, 1);
    for (double seconds : {0.05, 0.3, 0.01, 0.5})
        Step(1, seconds);
    EXPECT_EQ(m_Controller->knockbackRoutine, nullptr);
    ExpectNear(At(unit), Top({13, 10}), "the next cell, never past it");
    EXPECT_EQ(unit->GetCell(), (GridCell{13, 10}));
}

// However a push ends before its last cell (its unit destroyed, a failure, its disposal), the
// controller's field is cleared and the next push starts.
TEST_F(PlayControllerUnitEventTest, APushThatEndsEarlyLetsTheNextOneStart)
{
    BattleUnit* pusher = Unit("Pusher", {10, 10});
    BattleUnit* doomed = Unit("Doomed", {11, 10}, true);
    BattleUnit* next = Unit("Next", {10, 12}, true);

    // Destroyed during the push.
    m_Controller->attacks.StartKnockback(doomed, pusher, 3, 1);
    Step(2);
    VexraEngine::Object::DestroyImmediate(doomed->root->get_gameObject());
    Step();
    EXPECT_EQ(m_Controller->knockbackRoutine, nullptr) << "ended with its unit";
    m_Controller->attacks.StartKnockback(next, pusher, 1, 1);
    ASSERT_NE(m_Controller->knockbackRoutine, nullptr) << "the next push starts";
    StepUntilPushed();
    EXPECT_EQ(next->GetCell(), (GridCell{10, 13}));

    // Disposed by its holder.
    m_Controller->attacks.StartKnockback(next, pusher, 2, 1);
    Step();
    m_Controller->knockbackRoutine->Dispose();
    EXPECT_EQ(m_Controller->knockbackRoutine, nullptr);
    EXPECT_EQ(next->get_Partner(), nullptr);

    // Failing: a tile without a collider has no top (the engine logs the exception).
    GameObject* bare = MakeGameObject("Bare");
    Game::GameSceneManager::GetInstance()->PlaceObject(
        {10, 14}, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(bare))));
    m_Controller->attacks.StartKnockback(next, pusher, 1, 1);
    {
        LogCapture capture;
        Step(2);
        EXPECT_NE(capture.Console().find("NullReferenceException"), std::string::npos) << capture.Console();
    }
    EXPECT_EQ(m_Controller->knockbackRoutine, nullptr) << "cleared by the failure";
    EXPECT_EQ(next->GetCell(), (GridCell{10, 13}));
    m_Controller->attacks.StartKnockback(pusher, next, 1, 1);
    EXPECT_NE(m_Controller->knockbackRoutine, nullptr) << "and the next push starts";
}

// The battle's logic a committed push holds (the unit action machine's current state, paused by
// what pushes) is resumed at the push's end, by any path; a push without commit leaves it alone.
TEST_F(PlayControllerUnitEventTest, ACommittedPushResumesTheBattlesStateHoweverItEnds)
{
    Game::UnitActionMachine* machine = Game::UnitActionMachine::Make(m_Controller);
    m_Controller->commandStateMachine = machine;
    machine->Current = machine->Settle;
    BattleUnit* pusher = Unit("Pusher", {10, 10});
    BattleUnit* unit = Unit("Pushed", {11, 10}, true);
    Unit("Blocker", {12, 10}, true);
    struct Case
    {
        const char* name;
        int32_t commit;
        bool dispose;
        bool resumed;
    };
    for (const Case& c : {Case{"blocked, committed", 1, false, true}, Case{"disposed, committed", 1, true, true},
                          Case{"not committed", 0, false, false}})
    {
        SCOPED_TRACE(c.name);
        machine->PauseCurrent();
        ASSERT_TRUE(machine->Settle->Paused);
        m_Controller->attacks.StartKnockback(unit, pusher, 1, c.commit);
        if (c.dispose)
            m_Controller->knockbackRoutine->Dispose();
        StepUntilPushed();
        EXPECT_EQ(m_Controller->knockbackRoutine, nullptr);
        EXPECT_EQ(machine->Settle->Paused, !c.resumed);
        machine->ResumeCurrent();
    }
}

std::vector<int32_t>& Sounds()
{
    static std::vector<int32_t> sounds;
    return sounds;
}

TEST_F(PlayControllerUnitEventTest, TheMarksAndAShotWithoutAProjectileThatStrikesAtOnce)
{
    BattleUnit* archer = Unit("Archer", {10, 10});
    BattleUnit* near = Unit("Near", {11, 10}, true);
    BattleUnit* far = Unit("Far", {14, 10}, true);
    Game::MaterialEffectManager* effects = Game::MaterialEffectManager::get_Instance();

    // Move type 2 reaches the unit's cell and its four neighbours.
    archer->moveType = 2;
    m_Controller->attacks.TryMarkTarget(archer, far);
    EXPECT_EQ(archer->get_Partner(), nullptr) << "out of its reach";
    EXPECT_EQ(effects->types->get_Count(), 0);
    m_Controller->attacks.TryMarkTarget(archer, near);
    EXPECT_EQ(archer->get_Partner(), near);
    ASSERT_EQ(effects->types->get_Count(), 1);
    EXPECT_EQ((*effects->types)[0], Game::PlayAttacks::kMarkMaterialEffect);
    m_Controller->attacks.SetUnitLink(archer, far);
    EXPECT_EQ(archer->linkedObject, far);
    EXPECT_EQ((*effects->types)[1], Game::PlayAttacks::kLinkMaterialEffect);

    // A shot without a projectile object strikes its target at once, from the shot's slot.
    Game::BattleHitCalculator scripted;
    scripted.compute = [](BattleUnit*, Game::AttackInfo*, Game::DefenseInfo*) {
        return Game::HitResult{.damage = 7, .critical = false, .floatDamage = 7.0f};
    };
    scripted.checkHit = [](BattleUnit*, Game::AttackInfo*, Game::DefenseInfo*) { return 0; };
    Game::BattleHitCalculator::Set(scripted);
    Sounds().clear();
    Game::PlayActionLink link;
    link.playSound = [](int32_t kind, System::Object*) { Sounds().push_back(kind); };
    Game::PlayActionLink::Set(link);
    archer->shotSound = archer;
    m_Controller->attacks.OnShot(archer->GetControllerData(), 1);
    EXPECT_EQ(archer->shotSlot, 1);
    const int32_t struck = near->GetHp();
    EXPECT_LT(struck, 100) << "struck in the same call";
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds()[0], Game::PlayActionLink::kShotSound);
    m_Controller->attacks.OnShot(-5, 0);
    EXPECT_EQ(near->GetHp(), struck) << "no unit of the data: nothing";

    // A landed shot strikes from the acting unit by default.
    m_Controller->actingUnit = archer;
    m_Controller->attacks.AttackWithActive(nullptr, near);
    EXPECT_LT(near->GetHp(), struck);
}
}  // namespace

// The panels the unit events reach through the stage link: a fallen player unit's badge and the
// party panel's refresh, the message panel entry of a fallen or removed opponent cleared, and a
// duel of two units shown unless one is of the second kind.
TEST_F(PlayControllerUnitEventTest, TheUnitEventsClearTheMessagePanelsEntriesShowTheBadgeAndTheDuel)
{
    static std::vector<std::string> calls;
    calls.clear();
    Game::PlayStageLink link;
    link.clearUnitEntry = [](BattleUnit* unit) { calls.push_back("clear " + Utf8Of(unit->NameText)); };
    link.writeUnitLabels = [](BattleUnit* unit) { calls.push_back("labels " + Utf8Of(unit->NameText)); };
    link.showDuel = [](BattleUnit* unit, BattleUnit* target) {
        calls.push_back("duel " + Utf8Of(unit->NameText) + " " + Utf8Of(target->NameText));
    };
    link.showUnitBadge = [](BattleUnit* unit) { calls.push_back("badge " + Utf8Of(unit->NameText)); };
    link.refreshPartyPanel = []() { calls.push_back("party panel"); };
    Game::PlayStageLink::Set(link);
    BattleUnit* hero = Unit("Hero", {10, 10});
    BattleUnit* ally = Unit("Ally", {9, 10});
    BattleUnit* scout = Unit("Scout", {12, 10}, true);
    scout->kind = 1;  // an opponent of the first kind falls as a fallen unit
    BattleUnit* brute = Unit("Brute", {14, 10}, true);
    BattleUnit* imp = Unit("Imp", {14, 12}, true);

    struct Case
    {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a player unit falls", [&] { m_Controller->attacks.OnUnitDefeated(brute, ally, 0, false); }, {"badge Ally", "party panel"}},
        {"an opponent of the first kind falls", [&] { m_Controller->attacks.OnUnitDefeated(hero, scout, 0, false); }, {"clear Scout"}},
        {"a second-kind opponent is removed", [&] { m_Controller->attacks.OnUnitDefeated(hero, brute, 0, true); }, {"clear Brute"}},
        {"a duel of two first-kind units", [&] { m_Controller->attacks.StartDuel(hero, ally, scout, nullptr); }, {"duel Hero Ally"}},
        {"a duel with a second-kind unit", [&] { m_Controller->attacks.StartDuel(hero, imp, imp, nullptr); }, {}},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        c.run();
        EXPECT_EQ(calls, c.expected) << c.what;
    }
    Game::PlayStageLink::Set({});
}
