// The play controller's move-and-attack, multi-target and party hazard routines in the engine, at
// 60 frames a second and at uneven frame times: the order of their effects, the strike clip of a
// unit's kind (a missing one logged once), the duel's shared target and its one finished entry, the
// hazard's share and position, and what each routine lets go when its unit is destroyed, when it
// is disposed and when one of its steps raises.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/EngineTests/Tests/LegacyClips.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/UnitHomingEffect.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace
{
using Game::BattleUnit;
using Game::GridCell;
using Game::HashedNames;
using Game::PlayController;

// The frame times of a run: a steady 60 a second, or an uneven cycle.
const std::vector<double> kSteady = {1.0 / 60.0};
const std::vector<double> kUneven = {0.05, 0.004, 0.031, 0.09, 0.012, 0.067};

class PlayControllerMoveAttackTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        InitializeAnimationModule();
        m_Time.Make(0.0);
        s_Frames = 0;
        SetDelayedCallClockSource(&Clock);
        Game::BattleUnitList::get_Instance()->Clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        m_Light = AddScript<Game::LightFlicker>(MakeGameObject("Light"));
        m_Controller->lightFlicker = m_Light;
        m_Controller->routineTrace = cv::New<cv::List<cv::Str>>();
    }
    // The routine trace so far, one line each, emptied.
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> lines;
        for (const cv::Str& line : *m_Controller->routineTrace)
            lines.push_back(Utf8Of(line));
        m_Controller->routineTrace->Clear();
        return lines;
    }
    void TearDown() override
    {
        Game::BattleUnitList::get_Instance()->Clear();
        Game::PlayActionLink::Set({});
        for (Animator* animator : m_Animators)
            animator->Rebind();
        DirectorManager::Shutdown();
        FieldSceneTest::TearDown();
        for (Object* object : m_Owned)
            Object::Delete(object);
        CleanupAnimationModule();
        m_Time.Destroy();
    }
    // A unit with a body and its model (the body's first child) at a world point, on a cell.
    BattleUnit* Unit(const char* name, GridCell cell, Vector3f at, bool enemy = false)
    {
        GameObject* body = MakeGameObject(name);
        GameObject* model = MakeGameObject("Model", &TransformOf(body));
        AddComponent(*MakeGameObject(Game::SceneNames::kModelPartName, &TransformOf(model)),
                     MeshRenderer::GetClassTypeStatic());
        TransformOf(body).SetPosition(at);
        BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, enemy ? BattleUnit::kOpposingSide : 0, cell);
        auto* data = GameTests::TestUnitController::Make(enemy ? 2 : 1, ++m_Keys, 100, 100);
        data->team = enemy;
        unit->SetController(data);
        unit->IsEnemy = enemy;
        unit->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body)));
        unit->NameText = cv::Str(name);
        unit->WalkDestination = at;
        return unit;
    }
    // The unit's model gets an animator over an override controller whose states play one pose;
    // the clips named are the controller's further clips (its override slots).
    VexraEngine::AnimatorOverrideController* WithStrikeClips(BattleUnit* unit, std::vector<const char*> clips)
    {
        GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
        auto* animator = static_cast<Animator*>(AddComponent(*model, Animator::GetClassTypeStatic()));
        m_Animators.push_back(animator);
        auto clipNamed = [this](const char* name) {
            AnimationClip* made = ProduceClipFromSource(
                Format("name %s\nmuscle 0 1\nloop 1\ndense 2 3 1 0  0 0 0  1 0 0\ndelta 0 1\ndelta 0 0\ndelta 0 0\nbinding %u 1 4 0 0\n",
                       name, CRC32::Compute(Game::SceneNames::kModelPartName, std::strlen(Game::SceneNames::kModelPartName)))
                    .c_str());
            m_Owned.push_back(made);
            return made;
        };
        std::string text = "machine Base\n";
        for (int32_t entry : {HashedNames::kReset, HashedNames::kSkill, HashedNames::kJump})
            text += std::string("  state ") + HashedNames::NameOf(entry) + " loop\n    tree\n      leaf 0\n";
        text += "layer Base machine 0 weight 1\n";
        AnimatorController* controller = Object::Produce<AnimatorController>();
        m_Owned.push_back(controller);
        std::string error;
        auto* constant = orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(text),
                                                                 controller->GetAllocator(), error);
        EXPECT_NE(constant, nullptr) << error;
        controller->SetControllerConstant(constant, 4096);
        controller->GetClipList().push_back(PPtr<AnimationClip>(clipNamed("pose")));
        for (const char* name : clips)
            controller->GetClipList().push_back(PPtr<AnimationClip>(clipNamed(name)));
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        auto* managed = static_cast<VexraEngine::Animator*>(Wrap(animator));
        managed->set_runtimeAnimatorController(static_cast<VexraEngine::RuntimeAnimatorController*>(Wrap(controller)));
        auto* overrides = cv::New<VexraEngine::AnimatorOverrideController>();
        cv::NewStrongHandle(overrides);
        overrides->Construct(managed->get_runtimeAnimatorController());
        managed->set_runtimeAnimatorController(overrides);
        unit->animator = managed;
        managed->Update(0.0f);
        return overrides;
    }
    // One frame of the next time in the cycle (its animators advanced by it).
    void Step(const std::vector<double>& times, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            const double dt = times[m_Frame++ % times.size()];
            TestTimeAndInputManagers::now += dt;
            m_Time.time->Update();
            ++s_Frames;
            for (Animator* animator : m_Animators)
                static_cast<VexraEngine::Animator*>(Wrap(animator))->Update(float(dt));
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }
    // Frames until the routine ends (at most the limit); the seconds they took.
    double RunToEnd(Game::PlayRoutine* routine, const std::vector<double>& times, int limit = 600)
    {
        const double start = TestTimeAndInputManagers::now;
        for (int i = 0; i < limit && !routine->IsFinished(); ++i)
            Step(times);
        return TestTimeAndInputManagers::now - start;
    }
    Game::SequenceEntry* Entry()
    {
        auto* entry = cv::New<Game::SequenceEntry>();
        cv::NewStrongHandle(entry);
        return entry;
    }
    Game::PlayRoutine* Start(Game::PlayRoutine* routine)
    {
        cv::NewStrongHandle(routine);
        m_Controller->StartCoroutine(routine);
        return routine;
    }
    static DelayedCallClock Clock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    static inline int32_t s_Frames = 0;
    int64_t m_Keys = 0;
    size_t m_Frame = 0;
    std::vector<Animator*> m_Animators;
    std::vector<Object*> m_Owned;
    TestTimeAndInputManagers m_Time;
    PlayController* m_Controller = nullptr;
    Game::LightFlicker* m_Light = nullptr;
};

// The walk-and-act at 60 frames a second and at uneven frame times: the unit walks at 5 a second
// (6 with an entry) straight to its destination, facing it, stops, then holds the skill state for
// 0.2 s facing its target, and is marked done; the support routine is cleared.
TEST_F(PlayControllerMoveAttackTest, TheWalkAndActWalksToItsDestinationStopsThenHoldsTheSkill)
{
    for (const std::vector<double>* times : {&kSteady, &kUneven})
        for (const bool withEntry : {false, true})
        {
            Game::BattleUnitList::get_Instance()->Clear();
            BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
            BattleUnit* target = Unit("Wolf", {14, 10}, Vector3f(5, 0.5f, 1), true);
            unit->WalkDestination = Vector3f(3, 0.5f, 0);
            m_Controller->supportRoutine = Start(Game::PlayRoutine::Make([]() -> cv::Coroutine { co_return; }()));
            Game::SequenceEntry* entry = withEntry ? Entry() : nullptr;
            Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, entry));
            EXPECT_EQ(unit->get_Partner(), target);
            EXPECT_EQ(m_Light->tinted, withEntry) << "the light turns blue with an entry";
            EXPECT_TRUE(unit->walkAnimation) << "walking from the start";
            // Walking: the unit is on the way, its model turned along it.
            double walked = 0;
            while (unit->walkAnimation && walked < 5)
            {
                const double before = TestTimeAndInputManagers::now;
                Step(*times);
                walked += TestTimeAndInputManagers::now - before;
            }
            const double expected = 3.0 / (withEntry ? 6.0 : 5.0);
            EXPECT_NEAR(walked, expected, 0.12) << "3 units at the walk's speed";
            const Vector3f at = unit->root->get_position();
            EXPECT_NEAR(at.x, 3.0f, 1e-4f);
            EXPECT_NEAR(at.y, 0.51f, 1e-4f) << "0.01 over its destination";
            EXPECT_TRUE(unit->MotionEnded);
            EXPECT_FALSE(routine->IsFinished());
            // The skill state's hold, then the end.
            const double held = RunToEnd(routine, *times);
            EXPECT_GE(held, 0.2 - 1e-6);
            EXPECT_LT(held, 0.2 + 0.2);
            EXPECT_TRUE(routine->completed);
            EXPECT_TRUE(unit->doneMark);
            EXPECT_EQ(m_Controller->supportRoutine, nullptr);
            EXPECT_GT(unit->field.GetModel()->get_forward().x, 0.5f) << "it faced its way and its target";
            if (entry != nullptr)
            {
                EXPECT_TRUE(entry->IsDone) << "the entry is finished";
            }
            EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"move-attack Knight: start", "move-attack Knight: walk",
                                                             "move-attack Knight: skill", "move-attack Knight: end"}));
            EXPECT_FALSE(m_Light->tinted) << "the light restored";
        }
}

// A unit with a legacy animation whose target still stands fires its shot at the end (its basic
// blow on its partner), holds 0.3 s, and is marked done unless it carries a prop; a unit off the
// field only takes its done mark.
TEST_F(PlayControllerMoveAttackTest, ALegacyUnitFiresItsShotAtTheEndAndAUnitOffTheFieldIsOnlyMarkedDone)
{
    for (const bool prop : {false, true})
    {
        Game::BattleUnitList::get_Instance()->Clear();
        BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(0, 0.5f, 0));
        BattleUnit* target = Unit("Wolf", {11, 10}, Vector3f(1, 0.5f, 0), true);
        GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
        unit->SetLegacyAnimation(
            static_cast<VexraEngine::Animation*>(Wrap(AddComponent(*model, Animation::GetClassTypeStatic()))));
        unit->propObject = prop ? m_Controller : nullptr;
        const int32_t before = target->GetHp();
        Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, nullptr));
        // The skill state's hold (0.2 s), then the shot.
        Step(kSteady, 14);
        EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"move-attack Archer: start", "move-attack Archer: walk",
                                                         "move-attack Archer: skill", "move-attack Archer: shot"}));
        EXPECT_LT(target->GetHp(), before) << "the shot's blow";
        EXPECT_FALSE(routine->IsFinished()) << "it holds 0.3 s after the shot";
        RunToEnd(routine, kSteady);
        EXPECT_TRUE(routine->completed);
        EXPECT_EQ(unit->doneMark, !prop) << "a unit with a prop is marked done by its prop";
        TakeTrace();
    }
    BattleUnit* unit = Unit("Knight", {10, 12}, Vector3f(0, 0.5f, 2));
    unit->onField = false;
    m_Controller->supportRoutine = Start(Game::PlayRoutine::Make([]() -> cv::Coroutine { co_return; }()));
    RunToEnd(Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, nullptr, nullptr)), kSteady);
    EXPECT_TRUE(unit->doneMark);
    EXPECT_NE(m_Controller->supportRoutine, nullptr) << "only the field's own end clears the support routine";
}

// A unit already on its destination does not walk: it stops and plays the skill state at once.
// With no target the nearest living opponent is its target.
TEST_F(PlayControllerMoveAttackTest, AUnitOnItsDestinationActsAtOnceAndANullTargetIsTheNearestOpponent)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
    BattleUnit* far = Unit("Wolf", {20, 10}, Vector3f(10, 0.5f, 0), true);
    BattleUnit* near = Unit("Bat", {12, 10}, Vector3f(2, 0.5f, 0), true);
    BattleUnit* fallen = Unit("Rat", {11, 10}, Vector3f(1, 0.5f, 0), true);
    fallen->Controller->SetHp(0);
    Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, nullptr, nullptr));
    EXPECT_EQ(unit->get_Partner(), near) << "the nearest opponent with hit points";
    Step(kSteady);
    EXPECT_FALSE(unit->walkAnimation) << "stopped at once";
    EXPECT_EQ(unit->root->get_position().x, 0.0f);
    const double held = RunToEnd(routine, kSteady);
    EXPECT_NEAR(held, 0.2 + 1.0 / 60.0, 1.0 / 60.0 + 1e-6);
    EXPECT_TRUE(unit->doneMark);
    (void)far;
}

// A duel: the two routines share the target; only the second, with the entry, finishes it, once,
// and restores the light at its end.
TEST_F(PlayControllerMoveAttackTest, TheDuelsTwoRoutinesShareTheTargetAndTheSecondFinishesTheEntry)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
    BattleUnit* other = Unit("Wolf", {12, 10}, Vector3f(2, 0.5f, 0), true);
    BattleUnit* target = Unit("Bat", {11, 11}, Vector3f(1, 0.5f, 1), true);
    other->WalkDestination = Vector3f(1.5f, 0.5f, 0);
    Game::SequenceEntry* entry = Entry();
    Game::PlayRoutine* first = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, nullptr));
    Game::PlayRoutine* second = Start(m_Controller->attacks.CreateMoveAttackRoutine(other, target, entry));
    EXPECT_EQ(unit->get_Partner(), target);
    EXPECT_EQ(other->get_Partner(), target);
    RunToEnd(first, kSteady);
    EXPECT_FALSE(entry->IsDone);
    RunToEnd(second, kSteady);
    EXPECT_TRUE(entry->IsDone);
    EXPECT_FALSE(m_Light->tinted);
    EXPECT_EQ(m_Controller->moveAttackRoutines, 2);
}

// The strike variant: a first-kind unit with an override controller and no legacy animation
// strikes where it stands after 0.1 s: its kind's clip in the strike slot at its animator speed,
// the strike state at once, its sounds, a slide towards its destination while the strike state
// plays, and its animator back at speed 1. A clip the controller lacks empties the slot, is logged
// once by name, and the strike still plays.
TEST_F(PlayControllerMoveAttackTest, TheStrikeVariantPlaysTheKindsClipAndSlidesWhileTheStrikePlays)
{
    static std::vector<int32_t> sounds;
    sounds.clear();
    Game::PlayActionLink link;
    link.playSound = [](int32_t kind, System::Object*) { sounds.push_back(kind); };
    Game::PlayActionLink::Set(link);
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
    BattleUnit* target = Unit("Wolf", {12, 10}, Vector3f(2, 0.5f, 0), true);
    unit->WalkDestination = Vector3f(1, 0.5f, 0);
    unit->kindKey = cv::Str("human_b");
    unit->hitSoundClip = m_Controller;
    VexraEngine::AnimatorOverrideController* clips = WithStrikeClips(unit, {"Strike", "StrikeHumanB"});
    Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, Entry()));
    Step(kSteady, 3);
    EXPECT_FALSE(unit->animator->get_speed() > 1.1f) << "it waits 0.1 s first";
    Step(kSteady, 5);
    EXPECT_FLOAT_EQ(unit->animator->get_speed(), 1.2f);
    EXPECT_EQ(clips->get_Item(cv::Str("Strike")), clips->get_Item(cv::Str("StrikeHumanB")));
    EXPECT_EQ(unit->GetStateHash(), HashedNames::Get(HashedNames::kJump));
    Step(kSteady, 2);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), Game::PlayActionLink::kHitSound), sounds.end());
    // The strike state loops here: the unit slides on until another state plays.
    Step(kSteady, 60);
    EXPECT_FALSE(routine->IsFinished());
    EXPECT_GT(unit->root->get_position().x, 0.9f) << "slid to its destination";
    unit->PlayStateHash(HashedNames::Get(HashedNames::kReset), false);
    RunToEnd(routine, kSteady);
    EXPECT_TRUE(routine->completed);
    EXPECT_FLOAT_EQ(unit->animator->get_speed(), 1.0f);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"move-attack Knight: start", "move-attack Knight: strike StrikeHumanB",
                                                     "move-attack Knight: end"}));

    // A kind whose clip the controller lacks: logged once, the slot emptied, the strike played.
    unit->kindKey = cv::Str("beast_a");
    LogCapture log;
    for (int run = 0; run < 2; ++run)
    {
        routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, Entry()));
        Step(kSteady, 8);
        EXPECT_EQ(unit->GetStateHash(), HashedNames::Get(HashedNames::kJump));
        EXPECT_NE(clips->get_Item(cv::Str("Strike")), clips->get_Item(cv::Str("StrikeHumanB"))) << "the slot emptied";
        unit->PlayStateHash(HashedNames::Get(HashedNames::kReset), false);
        RunToEnd(routine, kSteady);
    }
    size_t logged = 0;
    for (const CapturedMessage& message : log.Messages())
        logged += message.message.find("StrikeBeast") != std::string::npos;
    EXPECT_EQ(logged, 1u) << "the missing clip is logged once";
}

TEST_F(PlayControllerMoveAttackTest, TheStrikeTableGivesEachKindItsClipAndSpeed)
{
    struct Row
    {
        const char* key;
        const char* clip;
        float speed;
    };
    const Row rows[] = {{"human_a", "StrikeHumanA", 1.4f}, {"human_b", "StrikeHumanB", 1.2f},
                        {"human_c", "StrikeHumanC", 1.4f}, {"elf_a", "StrikeElf", 1.6f},
                        {"elf_b", "StrikeSturdy", 1.8f},   {"dwarf", "StrikeSturdy", 1.8f},
                        {"beast_a", "StrikeBeast", 1.8f},  {"small_a", "StrikeSmall", 1.2f},
                        {"small_b", "StrikeSmall", 1.2f}};
    for (const Row& row : rows)
    {
        cv::Str clip;
        float speed = 0;
        ASSERT_TRUE(Game::PlayAttacks::ChooseStrikeClip(cv::Str(row.key), clip, speed)) << row.key;
        EXPECT_EQ(Utf8Of(clip), row.clip);
        EXPECT_FLOAT_EQ(speed, row.speed);
    }
    for (const char* outside : {"beast_b", "", "HUMAN_A"})
    {
        cv::Str clip;
        float speed = 7;
        EXPECT_FALSE(Game::PlayAttacks::ChooseStrikeClip(cv::Str(outside), clip, speed)) << outside;
        EXPECT_EQ(speed, 7.0f);
        EXPECT_TRUE(cv::Str::IsNullOrEmpty(clip));
    }
    cv::Str clip;
    float speed = 7;
    EXPECT_FALSE(Game::PlayAttacks::ChooseStrikeClip(cv::Str(), clip, speed));
}

// What a move-and-attack holds is let go when its unit is destroyed mid-walk, when it is disposed,
// and when a step raises (the engine logs the exception and the next frame runs).
TEST_F(PlayControllerMoveAttackTest, ADestroyedDisposedOrFailedMoveAttackFinishesItsEntryAndRestoresTheLight)
{
    for (int end = 0; end < 3; ++end)
    {
        Game::BattleUnitList::get_Instance()->Clear();
        BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
        BattleUnit* target = Unit("Wolf", {12, 10}, Vector3f(4, 0.5f, 0), true);
        unit->WalkDestination = Vector3f(3, 0.5f, 0);
        Game::SequenceEntry* entry = Entry();
        if (end == 2)
        {
            // The strike's sound raises.
            Game::PlayActionLink link;
            link.playSound = [](int32_t, System::Object*) { cv::ThrowNullReference(); };
            Game::PlayActionLink::Set(link);
            unit->hitSoundClip = m_Controller;
            WithStrikeClips(unit, {"Strike"});
        }
        Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, target, entry));
        Step(kSteady, 3);
        EXPECT_TRUE(m_Light->tinted);
        EXPECT_FALSE(entry->IsDone);
        LogCapture log;
        if (end == 0)
            VexraEngine::Object::DestroyImmediate(unit->GetGameObject());
        else if (end == 1)
            routine->Dispose();
        Step(kSteady, 10);
        EXPECT_TRUE(routine->IsFinished()) << end;
        EXPECT_EQ(TakeTrace().back(), "move-attack Knight: stopped") << end;
        EXPECT_EQ(routine->completed, end == 0) << "a destroyed unit ends the routine quietly";
        EXPECT_TRUE(entry->IsDone) << end;
        EXPECT_FALSE(m_Light->tinted) << end;
        if (end == 2)
        {
            EXPECT_GE(log.Count(), 1u) << "the exception is logged";
        }
        Game::PlayActionLink::Set({});
    }
    // The controller's next routine runs.
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(0, 0.5f, 0));
    Game::PlayRoutine* next = Start(m_Controller->attacks.CreateMoveAttackRoutine(unit, nullptr, nullptr));
    RunToEnd(next, kSteady);
    EXPECT_TRUE(next->completed);
}

// The multi-target chain holds the battle (the sequencer busy) and the unit busy while it turns to
// each target at once and holds the skill state 0.2 s for it; it lets both go at its end, after one
// frame with no targets, and when its unit is destroyed or it is disposed in between.
TEST_F(PlayControllerMoveAttackTest, TheMultiAttackHoldsTheBattleThroughEachTargetAndReleasesItOnEveryEnd)
{
    Game::ActionSequencer* sequencer = Game::ActionSequencer::get_Instance();
    for (const std::vector<double>* times : {&kSteady, &kUneven})
    {
        BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
        BattleUnit* east = Unit("Wolf", {12, 10}, Vector3f(2, 0.5f, 0), true);
        BattleUnit* north = Unit("Bat", {10, 12}, Vector3f(0, 0.5f, 2), true);
        auto* targets = cv::New<cv::List<BattleUnit*>>();
        cv::NewStrongHandle(targets);
        targets->Add(east);
        targets->Add(north);
        Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMultiAttackRoutine(unit, targets));
        EXPECT_EQ(sequencer->BusyCount, 1);
        Step(*times, 2);
        EXPECT_TRUE(unit->busyFlag);
        EXPECT_EQ(unit->get_Partner(), east);
        EXPECT_GT(unit->field.GetModel()->get_forward().x, 0.99f) << "turned to the first at once";
        const double took = RunToEnd(routine, *times);
        EXPECT_GE(took, 0.4 - 0.2);
        EXPECT_EQ(unit->get_Partner(), north);
        EXPECT_GT(unit->field.GetModel()->get_forward().z, 0.99f);
        EXPECT_EQ(targets->get_Count(), 0);
        EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"multi-attack Knight: start", "multi-attack Knight: target Wolf",
                                                         "multi-attack Knight: target Bat", "multi-attack Knight: end"}));
        EXPECT_FALSE(unit->busyFlag);
        EXPECT_EQ(sequencer->BusyCount, 0);
        EXPECT_EQ(m_Controller->battleBusyHolds, 0);
    }

    // No targets: released after one frame.
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(0, 0.5f, 0));
    Game::PlayRoutine* empty = Start(m_Controller->attacks.CreateMultiAttackRoutine(unit, cv::New<cv::List<BattleUnit*>>()));
    EXPECT_EQ(sequencer->BusyCount, 1);
    Step(kSteady);
    EXPECT_TRUE(empty->completed);
    EXPECT_EQ(sequencer->BusyCount, 0);

    // Destroyed and disposed in between.
    for (const bool destroy : {true, false})
    {
        BattleUnit* striker = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
        auto* targets = cv::New<cv::List<BattleUnit*>>();
        cv::NewStrongHandle(targets);
        targets->Add(Unit("Wolf", {12, 10}, Vector3f(2, 0.5f, 0), true));
        Game::PlayRoutine* routine = Start(m_Controller->attacks.CreateMultiAttackRoutine(striker, targets));
        Step(kSteady, 4);
        EXPECT_EQ(sequencer->BusyCount, 1);
        if (destroy)
            VexraEngine::Object::DestroyImmediate(striker->GetGameObject());
        else
            routine->Dispose();
        Step(kSteady, 2);
        EXPECT_TRUE(routine->IsFinished());
        EXPECT_EQ(sequencer->BusyCount, 0) << destroy;
        EXPECT_FALSE(striker->busyFlag) << destroy;
    }
}

// The party hazard: the event object floats over the party's average position at its highest
// unit's height, the share shows as a whole percent and is taken from each unit's maximum hit
// points, the sequencer is busy throughout and the light red; at its end the object is hidden
// (and reused by the next hazard), the light restored and the sequencer free. A destroyed event
// object mid-hazard lets all go too.
TEST_F(PlayControllerMoveAttackTest, ThePartyHazardTakesItsShareFromEveryUnitAndReleasesTheBattleOnEveryEnd)
{
    Game::Localization::SetOverride(cv::Str("party_hazard_title"), cv::Str("Hazard"));
    Game::Localization::SetOverride(cv::Str("party_hazard_share"), cv::Str("{0}%"));
    Game::ActionSequencer* sequencer = Game::ActionSequencer::get_Instance();
    GameObject* hazard = MakeGameObject("PartyHazard");
    MakeGameObject("Base", &TransformOf(hazard));
    MakeGameObject("Glow", &TransformOf(hazard));
    MakeGameObject("Burst", &TransformOf(hazard));
    m_Controller->eventObject = static_cast<VexraEngine::GameObject*>(Wrap(hazard));

    struct Case
    {
        const char* shareText;  // the stored share (null: no stage record)
        const char* shown;
        int32_t lost;           // of a maximum of 10 hit points
    };
    const Case cases[] = {{nullptr, "25%", 2}, {"0.333", "33%", 3}};
    for (const std::vector<double>* times : {&kSteady, &kUneven})
    {
        for (const Case& c : cases)
        {
            Game::BattleUnitList::get_Instance()->Clear();
            Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
            if (c.shareText != nullptr)
            {
                records->currentStage = cv::New<Game::UserRouteData>();
                cv::NewStrongHandle(records->currentStage);
                records->currentStage->Text1 = cv::Str("ember_keep");
                Game::ModelTable::get_Instance()->Set(cv::Str("party_hazard_share_b"), cv::Str(c.shareText));
            }
            else
                records->currentStage = nullptr;
            BattleUnit* low = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
            BattleUnit* high = Unit("Archer", {12, 10}, Vector3f(4, 2.5f, 2));
            for (BattleUnit* unit : {low, high})
            {
                unit->MaxHp = 10;
                unit->Controller->SetHp(10);
            }
            Game::PlayRoutine* routine = Start(m_Controller->attacks.CreatePartyHazardRoutine());
            EXPECT_EQ(sequencer->BusyCount, 1);
            EXPECT_TRUE(m_Light->tinted) << "the light red";
            EXPECT_TRUE(static_cast<VexraEngine::GameObject*>(Wrap(hazard))->get_activeSelf());
            const Vector3f at = TransformOf(hazard).GetPosition();
            EXPECT_NEAR(at.x, 2.0f, 1e-5f);
            EXPECT_NEAR(at.y, 2.5f, 1e-5f) << "the highest unit's height";
            EXPECT_NEAR(at.z, 1.0f, 1e-5f);
            EXPECT_EQ(Utf8Of(m_Controller->hazardShareText), c.shown);
            EXPECT_EQ(Utf8Of(m_Controller->hazardTitle), "Hazard");
            Step(*times);
            EXPECT_EQ(low->GetHp(), 10 - c.lost);
            EXPECT_EQ(high->GetHp(), 10 - c.lost);
            const double faded = RunToEnd(routine, *times);
            EXPECT_NEAR(faded, 1.0, 0.1) << "the glow fades from 2 at 2 a second";
            EXPECT_TRUE(routine->completed);
            EXPECT_EQ(sequencer->BusyCount, 0);
            EXPECT_FALSE(m_Light->tinted);
            EXPECT_FALSE(static_cast<VexraEngine::GameObject*>(Wrap(hazard))->get_activeSelf());
            EXPECT_EQ(m_Controller->eventObject, static_cast<VexraEngine::GameObject*>(Wrap(hazard))) << "kept for the next";
            EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"hazard: start", std::string("hazard: charge ") + c.shown,
                                                             "hazard: burst", "hazard: fade", "hazard: end"}));
        }
    }
    Game::DataRecordSet::get_Instance()->currentStage = nullptr;

    // Its event object destroyed mid-hazard.
    Game::PlayRoutine* routine = Start(m_Controller->attacks.CreatePartyHazardRoutine());
    Step(kSteady, 5);
    EXPECT_EQ(sequencer->BusyCount, 1);
    VexraEngine::Object::DestroyImmediate(static_cast<VexraEngine::GameObject*>(Wrap(hazard)));
    Step(kSteady, 3);
    EXPECT_TRUE(routine->IsFinished());
    EXPECT_EQ(sequencer->BusyCount, 0);
    EXPECT_FALSE(m_Light->tinted);
    EXPECT_EQ(TakeTrace().back(), "hazard: stopped");
}
}  // namespace

// The partner attack of a legacy unit plays its state as an action: the "Hit" clip starts, the unit
// turns to its partner, then its running aimed action's area is shown, and it holds while the clip
// plays.
TEST_F(PlayControllerMoveAttackTest, ALegacyUnitsPartnerAttackPlaysItsHitClipTurnsShowsItsAreaAndWaitsForTheClip)
{
    BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(0, 0.5f, 0));
    BattleUnit* partner = Unit("Wolf", {11, 10}, Vector3f(1, 0.5f, 0), true);
    GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
    VexraEngine::Animation* animation = AddLegacyClips(
        *model, {Game::SceneNames::kSequenceBClip, Game::SceneNames::kSequenceBFollowClip, Game::SceneNames::kIdleClip}, m_Owned);
    unit->SetLegacyAnimation(animation);
    unit->onField = true;
    unit->set_Partner(partner);
    auto* action = cv::New<Game::SkillAction>();
    m_Controller->startedActions->Add(action);
    action->unit = unit;
    action->kind = Game::SkillAction::kAimed;

    Game::PlayRoutine* routine = Start(m_Controller->attacks.CreatePartnerAttackRoutine(unit));
    Step(kSteady, 2);
    EXPECT_TRUE(unit->IsClipPlaying(cv::Str(Game::SceneNames::kSequenceBClip))) << "the action's legacy clip";
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"partner-attack Archer: Hit"}));
    Step(kSteady, 20);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"partner-attack Archer: turned", "partner-attack Archer: area"}));
    EXPECT_GT(unit->field.GetModel()->get_forward().x, 0.9f) << "facing its partner (+x)";
    Step(kSteady, 5);
    EXPECT_FALSE(routine->IsFinished()) << "it waits while the clip plays";
    animation->Stop();
    Step(kSteady);
    EXPECT_TRUE(routine->IsFinished());
}

// Support strikes: the first runs at once and its end clears the field; a second waits for it,
// then runs in its place; one that never ends is stopped after 2 s; with the active unit off the
// field no support starts.
TEST_F(PlayControllerMoveAttackTest, ASupportStrikeRunsAloneASecondIsChainedBehindItAndAStaleOneIsStopped)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(0, 0.5f, 0));
    BattleUnit* other = Unit("Archer", {10, 12}, Vector3f(0, 0.5f, 2));
    BattleUnit* wolf = Unit("Wolf", {11, 10}, Vector3f(1, 0.5f, 0), true);
    unit->set_Partner(wolf);
    other->set_Partner(wolf);

    m_Controller->attacks.StartSupport(unit);
    Game::PlayRoutine* first = m_Controller->supportRoutine;
    ASSERT_NE(first, nullptr);
    cv::NewStrongHandle(first);
    m_Controller->attacks.StartSupport(other);
    EXPECT_EQ(m_Controller->supportRoutines, 1) << "the second waits";
    RunToEnd(first, kSteady);
    Step(kSteady);
    EXPECT_EQ(m_Controller->supportRoutines, 2) << "the chain started the second when the first ended";
    Game::PlayRoutine* second = m_Controller->supportRoutine;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    cv::NewStrongHandle(second);
    RunToEnd(second, kSteady);
    EXPECT_EQ(m_Controller->supportRoutine, nullptr) << "the strike's end clears the field";

    // A support routine that never ends: the chain stops it after 2 s and runs its own.
    Game::PlayRoutine* stale = Start(Game::PlayRoutine::Make([]() -> cv::Coroutine {
        for (;;)
            co_yield nullptr;
    }()));
    m_Controller->supportRoutine = stale;
    m_Controller->attacks.StartSupport(unit);
    Step(kSteady, 60);
    EXPECT_FALSE(stale->IsFinished()) << "still waiting at 1 s";
    Step(kSteady, 70);
    EXPECT_TRUE(stale->IsFinished());
    EXPECT_EQ(m_Controller->supportRoutines, 3);
    EXPECT_NE(m_Controller->supportRoutine, stale);

    // The active unit has left the field: the unit's turn ends, no support starts.
    RunToEnd(m_Controller->supportRoutine, kSteady);
    m_Controller->actingUnit = other;
    other->onField = false;
    m_Controller->attacks.StartSupport(unit);
    EXPECT_EQ(m_Controller->supportRoutine, nullptr);
    EXPECT_EQ(m_Controller->supportRoutines, 3);
    m_Controller->actingUnit = nullptr;
}

// A skill effect that drives its unit's legacy animation (the prop's, handed once or twice) holds
// it until it hands control back, by its end in battle or by the unit homing effect's arrival: then
// the unit has its own animation again and goes on (a legacy unit plays its rest clip, an animator
// unit its reset state). While the effect drives it, a restart of the actor's animation plays nothing.
TEST_F(PlayControllerMoveAttackTest, AnEffectsHoldOnAUnitsAnimationEndsWhenItHandsControlBack)
{
    struct Case
    {
        const char* name;
        bool animator, handTwice, byHoming;
    };
    const Case cases[] = {
        {"a legacy unit, the effect's end", false, false, false},
        {"a legacy unit, two animations handed, the homing arrival", false, true, true},
        {"an animator unit, the effect's end", true, false, false},
        {"an animator unit, the homing arrival", true, false, true},
    };
    Tag(static_cast<GameObject*>(Native(m_Controller->get_gameObject())), PlayController::kTag);
    PlayController::LinkEffects();
    const Game::EffectLink& link = Game::EffectManager::Link();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::BattleUnitList::get_Instance()->Clear();
        BattleUnit* unit = Unit("Archer", {10, 10}, Vector3f(0, 0.5f, 0));
        GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
        VexraEngine::Animation* own = nullptr;
        if (c.animator)
        {
            WithStrikeClips(unit, {"StrikeDefault"});
            unit->PlayStateHash(HashedNames::Get(HashedNames::kJump), false);
            Step(kSteady);
            ASSERT_EQ(unit->GetStateHash(), HashedNames::Get(HashedNames::kJump));
        }
        else
        {
            own = AddLegacyClips(*model, {Game::SceneNames::kRestClip, Game::SceneNames::kIdleClip}, m_Owned);
            unit->SetLegacyAnimation(own);
        }
        m_Controller->actingUnit = unit;
        const int32_t continues = m_Controller->actorContinues, restarts = m_Controller->actorAnimationRestarts;

        VexraEngine::Animation* prop = AddLegacyClips(*MakeGameObject("Prop"), {"Swing"}, m_Owned);
        link.setEffectControlsAnimation(unit, true);
        link.setUnitAnimation(unit, prop);
        if (c.handTwice)
        {
            prop = AddLegacyClips(*MakeGameObject("SecondProp"), {"Swing"}, m_Owned);
            link.setUnitAnimation(unit, prop);
        }
        EXPECT_EQ(unit->legacyAnimation, prop);
        EXPECT_TRUE(m_Controller->IsAnimationDrivenByEffect(unit));
        Game::EffectManager::GetInstance()->RestartStageAnimation();
        EXPECT_EQ(m_Controller->actorAnimationRestarts, restarts) << "the effect drives the animation";

        LogCapture log;
        if (c.byHoming)
        {
            VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Homing");
            object->SetActive(false);
            object->AddComponent<Game::UnitHomingEffect>()->Launch(unit);
        }
        else
        {
            auto* action = cv::New<Game::SkillAction>();
            cv::NewStrongHandle(action);
            action->unit = unit;
            action->kind = Game::SkillAction::kAimed;
            action->finished = Game::SkillAction::kRunning;
            VexraEngine::GameObject* marker = MakeSceneChild(nullptr, "SkillMarker");
            m_Controller->currentAction = action;
            m_Controller->skillEffectAction = action;
            m_Controller->skillEffectMarker = marker;
            m_Controller->skillEffectStruck = cv::New<cv::List<BattleUnit*>>();
            link.actionDone(false, marker);
            EXPECT_TRUE(action->IsFinished());
        }
        Step(kSteady, 2);
        EXPECT_EQ(unit->legacyAnimation, own) << "its own animation back";
        EXPECT_FALSE(m_Controller->IsAnimationDrivenByEffect(unit));
        EXPECT_EQ(m_Controller->actorContinues - continues, 1);
        EXPECT_EQ(m_Controller->actorAnimationRestarts - restarts, 1);
        EXPECT_EQ(log.CountOf("Play controller: Archer goes on after its effect"), 1u);
        if (c.animator)
        {
            EXPECT_EQ(unit->GetStateHash(), HashedNames::Get(HashedNames::kReset));
        }
        else
        {
            EXPECT_TRUE(own->IsPlaying(cv::Str(Game::SceneNames::kRestClip)));
        }
    }
    m_Controller->actingUnit = nullptr;
    Game::EffectManager::SetLink({});
    Game::SkillFxUnitLink::Set({});
}
