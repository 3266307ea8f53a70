// Passive skills: the gates, the triggers' Fire rule, the concrete triggers on a unit's table and
// the sequencer, the skill effect's activations and hand-backs, its subscriptions and Dispose, and
// the heal-on-heal fixture whose action raises the event its trigger listens to.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/TriggerGate.h"
#include "Game/Battle/Tests/PassiveTestClasses.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Tests/MasterDataFixture.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::FixedDraw;
using GameTests::PresenterProbe;
using GameTests::ProbeAction;
using GameTests::TestUnitController;

std::vector<std::string>* infoLines = nullptr;
std::vector<std::pair<int32_t, std::string>>* gateFailures = nullptr;

class PassiveSkillTest : public GameTests::MasterDataTest
{
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        infoLines = &lines;
        gateFailures = &failures;
        GameLog::SetSink([](bool error, cv::Str line) {
            if (!error)
                infoLines->push_back(GameTests::Utf8(line));
        });
        TriggerGate::FailureNotice = [](int32_t id, cv::Str key) { gateFailures->emplace_back(id, GameTests::Utf8(key)); };
        SkillTrigger::ResetReentryNotice();
    }
    void TearDown() override
    {
        GameLog::SetSink(nullptr);
        TriggerGate::FailureNotice = nullptr;
        RandomUtil::SetSource(nullptr);
        ActionSequencer::get_Instance()->BeforeEntryRuns = nullptr;
    }

    BattleUnit* Unit(int32_t number, int32_t hp = 100)
    {
        auto* unit = cv::New<BattleUnit>();
        unit->SetController(TestUnitController::Make(2, 700 + number, hp, 1000));
        unit->IsEnemy = true;
        unit->UnitNumber = number;
        unit->RecoveryListener = BattleUnit::RecoveryHandler::FromLambda([](BattleUnit*, bool, float) {});
        return unit;
    }
    SkillRecord* Record(int32_t id, const char* asset = "skill_asset")
    {
        auto* record = cv::New<SkillRecord>();
        record->id = id;
        record->logicKey = cv::Str("effect_logic_test");
        record->assetName = cv::Str(asset);
        return record;
    }
    // An effect of the holder with one probe action, without a presenter.
    SkillEffect* Effect(BattleUnit* holder, ISkillPresenter* presenter = nullptr, int32_t id = 9001)
    {
        SkillEffect* effect = SkillEffect::Create(Record(id), presenter, holder, 1, 3);
        effect->AddAction(Action("act"));
        return effect;
    }
    ProbeAction* Action(const char* name)
    {
        auto* action = cv::New<ProbeAction>();
        action->log = &log;
        action->name = cv::Str(name);
        return action;
    }
    PresenterProbe* Presenter()
    {
        auto* presenter = cv::New<PresenterProbe>();
        presenter->log = &log;
        return presenter;
    }

    // Every subscribed method of every entry of the unit's table, and the sequencer's
    // BeforeEntryRuns: (entry, target, method key) in order.
    using Snapshot = cv::ScannedVector<std::tuple<int32_t, const void*, const void*>>;
    static void Add(Snapshot& out, int32_t entry, cv::DelegateBase* handler)
    {
        if (handler == nullptr)
            return;
        for (int32_t i = 0; i < handler->EntryCount(); ++i)
            out.emplace_back(entry, handler->Entry(i)->BoundTarget(), handler->Entry(i)->m_MethodKey);
    }
    static Snapshot Subscriptions(BattleUnit* unit)
    {
        Snapshot out;
        for (int32_t kind = 0; kind < kUnitEventKindCount; ++kind)
            Add(out, kind, unit->GetHandler(UnitEventKind(kind)));
        Add(out, -1, ActionSequencer::get_Instance()->BeforeEntryRuns);
        for (CycleCall* call : *ActionSequencer::get_Instance()->CycleCalls)
            Add(out, -2, call->Callback);
        return out;
    }

    std::vector<std::string> log;
    std::vector<std::string> lines;
    std::vector<std::pair<int32_t, std::string>> failures;
};

TEST_F(PassiveSkillTest, GatesCountTheirOwnTestsAndStartAgainOnReset)
{
    auto tests = [](TriggerGate* gate, int32_t count) {
        std::string out;
        for (int32_t i = 0; i < count; ++i)
            out += gate->Test() ? 'T' : 'F';
        return out;
    };
    auto* nth = cv::New<EveryNthGate>(2);
    EXPECT_EQ(tests(nth, 4), "FTFT");
    auto* third = cv::New<EveryNthGate>(3);
    EXPECT_EQ(tests(third, 2), "FF");
    third->Reset();
    EXPECT_EQ(tests(third, 3), "FFT") << "a reset counts from the first again";
    EXPECT_EQ(tests(cv::New<EveryNthGate>(1), 3), "TTT");

    auto* limited = cv::New<LimitedCountGate>(2);
    EXPECT_EQ(tests(limited, 3), "TTF");
    limited->OnUnitReset(nullptr);
    EXPECT_EQ(tests(limited, 3), "TTF");
    EXPECT_EQ(tests(cv::New<LimitedCountGate>(0), 2), "FF");

    auto* once = cv::New<OnceGate>();
    EXPECT_EQ(tests(once, 2), "TF");
    once->Rearm(nullptr);
    EXPECT_EQ(tests(once, 2), "TF");

    auto* distinct = cv::New<DistinctGate>(5);
    BattleUnit* unit = Unit(1);
    EXPECT_EQ(tests(distinct, 2), "TT");
    EXPECT_TRUE(distinct->Admit(unit));
    EXPECT_FALSE(distinct->Admit(unit));
    distinct->Reset();
    EXPECT_TRUE(distinct->Admit(unit));

    // The split chance rolls 50, 25, 16, 12, 10 percent: a draw of 0.155 passes the first three.
    FixedDraw draw(0.155);
    RandomUtil::SetSource(&draw);
    auto* split = cv::New<SplitChanceGate>(50, Record(42));
    EXPECT_EQ(tests(split, 5), "TTTFF");
    EXPECT_EQ(split->Attempts, 6);
    split->Reset();
    EXPECT_EQ(tests(split, 1), "T");
    // A failed roll tells the notice the skill's id and key; the chance 0 always fails, 100 passes.
    EXPECT_EQ(failures, (std::vector<std::pair<int32_t, std::string>>{{42, "effect_logic_test"}, {42, "effect_logic_test"}}));
    failures.clear();
    EXPECT_EQ(tests(cv::New<TriggerGate>(0, Record(43)), 2), "FF");
    EXPECT_EQ(tests(cv::New<TriggerGate>(100, Record(44)), 2), "TT");
    EXPECT_EQ(failures, (std::vector<std::pair<int32_t, std::string>>{{43, "effect_logic_test"}, {43, "effect_logic_test"}}));
}

TEST_F(PassiveSkillTest, FireAsksThePredicateThenTheGateThenCallsItsOwnCallbackType)
{
    BattleUnit* holder = Unit(1);
    BattleUnit* attacker = Unit(2);
    SkillEffect* effect = Effect(holder);

    // A limited gate of 2 behind a predicate that refuses every other event admits the 2nd and 4th.
    auto* trigger = cv::New<DamageTakenTrigger>(cv::Bind<&SkillEffect::TargetEventUnitOfValue>(effect));
    int32_t seen = 0;
    trigger->Predicate =
        UnitPairValueTriggerPredicate::FromLambda([&seen](BattleUnit*, BattleUnit*, int32_t) { return ++seen % 2 == 0; });
    trigger->Gate = cv::New<LimitedCountGate>(2);
    effect->AddTrigger(trigger);
    EXPECT_EQ(trigger->Priority, 3) << "the effect's priority";
    // TurnClose runs actions without a presenter; a DamageTaken activation would do nothing, so the
    // target operation is watched through the log of a TurnClose trigger instead below.
    std::vector<int32_t> admitted;
    trigger->Callback = nullptr;
    auto* watched = cv::New<DamageTakenTrigger>(PairValueTriggerCallback::FromLambda(
        [&admitted](TriggerKind, BattleUnit*, BattleUnit*, int32_t amount) { admitted.push_back(amount); }));
    watched->Predicate = trigger->Predicate;
    watched->Gate = trigger->Gate;
    watched->Attach(holder);
    for (int32_t hit = 1; hit <= 6; ++hit)
        holder->RaiseKind10(attacker, holder, hit);
    EXPECT_EQ(admitted, (std::vector<int32_t>{2, 4}));

    // A callback of another signature's type is ignored; a reference trigger hands its predicate's
    // change on to the callback and the raiser.
    auto* wrong = cv::New<HitDealtTrigger>(cv::Bind<&SkillEffect::TargetEventUnit>(effect));
    std::vector<int32_t> amounts;
    auto* incoming = cv::New<IncomingDamageTrigger>(AmountTriggerCallback::FromLambda(
        [&amounts](TriggerKind kind, BattleUnit*, int32_t amount) { amounts.push_back(int32_t(kind) * 100 + amount); }));
    incoming->Predicate = UnitAmountRefTriggerPredicate::FromLambda([](BattleUnit*, int32_t& amount) {
        amount += 5;
        return true;
    });
    wrong->Attach(holder);
    incoming->Attach(holder);
    holder->RaiseKind8(attacker, 7);
    int32_t damage = 10;
    holder->RaiseKind19(attacker, damage);
    EXPECT_EQ(damage, 15);
    EXPECT_EQ(amounts, std::vector<int32_t>{815});
    EXPECT_TRUE(log.empty()) << "the wrongly typed callback ran nothing";

    // A checked trigger fired with go false asks nothing; with true it fires (TurnClose runs the
    // actions without a presenter).
    auto* close = cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect));
    int32_t asked = 0;
    close->Predicate = CheckedUnitTriggerPredicate::FromLambda([&asked](BattleUnit*) { return ++asked > 0; });
    close->Attach(holder);
    EXPECT_EQ(close->Holder, holder);
    holder->RaiseKind3(false);
    EXPECT_EQ(asked, 0);
    holder->RaiseKind3(true);
    EXPECT_EQ(log, std::vector<std::string>{"act 1"});
    close->Detach(attacker);
    EXPECT_EQ(close->Holder, nullptr) << "cleared whatever unit it is given";
}

TEST_F(PassiveSkillTest, TurnFlowTriggersHandControlBackExactlyOnce)
{
    BattleUnit* holder = Unit(1);
    int32_t doneCount = 0;
    holder->TurnEndDone = UnitHandler::FromLambda([&doneCount](BattleUnit*) { ++doneCount; });

    // The turn-end chain: a unit in TurnMode 2 skips the callback but the chain goes on; in mode 0
    // the effect's activation (no presenter: TurnEnd continues) goes on once.
    SkillEffect* effect = Effect(holder);
    auto* finished = cv::New<TurnFinishedTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect));
    effect->AddTrigger(finished);
    effect->AttachTriggers(nullptr);
    struct Case
    {
        int32_t mode;
        bool presenter;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {2, false, {}},
        {0, false, {}},
        {0, true, {"play 9001 on 1", "act 1"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        doneCount = 0;
        holder->TurnMode = c.mode;
        if (c.presenter)
            effect->Presentation = SkillEffect::Create(Record(9001), Presenter(), holder, 1, 3)->Presentation;
        holder->QueueTurnEndHandlers();
        holder->ContinueTurnEnd();
        EXPECT_EQ(doneCount, 1) << c.mode << c.presenter;
        EXPECT_EQ(log, c.log) << c.mode << c.presenter;
    }

    // The sequencer's cycle call: a refusing gate or a callback of another type hands the call state
    // back; a fire that calls the effect hands it back through the RoundCall activation.
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    SkillEffect* round = Effect(holder);
    auto* cycle = cv::New<SequencerTrigger>(cv::Bind<&SkillEffect::TargetHolder>(round));
    round->AddTrigger(cycle);
    round->AttachTriggers(nullptr);
    ASSERT_EQ(sequencer->CycleCalls->get_Count(), 1);
    for (TriggerGate* gate : {static_cast<TriggerGate*>(cv::New<LimitedCountGate>(0)), static_cast<TriggerGate*>(nullptr)})
    {
        cycle->Gate = gate;
        sequencer->CallState = 2;
        (*sequencer->CycleCalls)[0]->Callback->Invoke(holder);
        EXPECT_EQ(sequencer->CallState, 0);
    }
    round->Dispose();
    EXPECT_EQ(sequencer->CycleCalls->get_Count(), 0);
    effect->Dispose();
}

TEST_F(PassiveSkillTest, ActivationsPresentThenRunTheActionsOrHandBack)
{
    BattleUnit* holder = Unit(1);
    BattleUnit* other = Unit(2);
    PresenterProbe* presenter = Presenter();
    SkillEffect* effect = Effect(holder, presenter);
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(holder);
    targets->Add(other);

    // With a presentation the actions wait for done, then run on every target in order.
    presenter->doneAtOnce = false;
    effect->Activate(TriggerKind::HitDealt, targets);
    EXPECT_EQ(log, std::vector<std::string>{"play 9001 on 2"});
    presenter->pending->Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"play 9001 on 2", "act 1", "act 2"}));

    // An empty list tells the idle notice; without a presentation HitDealt does nothing, TurnClose
    // runs the actions, and an empty list with one action still goes to the presenter.
    log.clear();
    effect->Activate(TriggerKind::HitDealt, cv::New<cv::List<BattleUnit*>>());
    EXPECT_EQ(presenter->idle, 1);
    effect->ActivateWithAction(int32_t(TriggerKind::HitDealt) | 0x10000, cv::New<cv::List<BattleUnit*>>(), Action("one"));
    EXPECT_EQ(presenter->idle, 2);
    EXPECT_EQ(log, std::vector<std::string>{"play 9001 on 0"});
    log.clear();
    effect->Presentation = nullptr;
    effect->Activate(TriggerKind::HitDealt, targets);
    EXPECT_TRUE(log.empty());
    effect->Activate(TriggerKind::TurnClose, targets);
    EXPECT_EQ(log, (std::vector<std::string>{"act 1", "act 2"}));
    EXPECT_THROW(effect->Activate(TriggerKind::TurnClose, nullptr), System::NullReferenceException*);

    // A record whose asset name is one character is never presented through the flagged form.
    EXPECT_EQ(SkillEffect::CreateWithFlag(Record(7, "x"), presenter, holder, 1, 0, true)->Presentation, nullptr);
    EXPECT_NE(SkillEffect::CreateWithFlag(Record(7, "xy"), presenter, holder, 1, 0, true)->Presentation, nullptr);
    EXPECT_EQ(SkillEffect::CreateWithFlag(Record(7, "xy"), presenter, holder, 1, 0, false)->Presentation, nullptr);

    // Two triggers naming TargetHolder activate twice for one event; after Dispose nothing.
    log.clear();
    SkillEffect* twice = Effect(holder);
    twice->AddTrigger(cv::New<EvadeTrigger>(cv::Bind<&SkillEffect::TargetHolder>(twice)));
    twice->AddTrigger(cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(twice)));
    twice->AttachTriggers(nullptr);
    twice->AttachTriggers(nullptr);
    EXPECT_EQ(twice->AffectedUnits->get_Count(), 2) << "the holder is listed twice";
    holder->RaiseKind3(true);
    EXPECT_EQ(log, (std::vector<std::string>{"act 1", "act 1"}));
    twice->DetachFromHolder(twice->GetTrigger(0));
    EXPECT_EQ(twice->AffectedUnits->get_Count(), 1);
    EXPECT_EQ(twice->GetTrigger(2), nullptr);
    EXPECT_EQ(twice->GetTrigger<TurnEndTrigger>(), twice->GetTrigger(1));
    twice->Dispose();
    log.clear();
    holder->RaiseKind3(true);
    twice->TargetHolder(TriggerKind::TurnClose, holder);
    EXPECT_TRUE(log.empty());
}

TEST_F(PassiveSkillTest, DisposeLeavesTheTableAndTheSequencerAsTheyWere)
{
    BattleUnit* holder = Unit(1);
    auto* outside = UnitHandler::FromLambda([](BattleUnit*) {});
    holder->AddKind1Handler(outside);
    holder->AddKind24Handler(outside);
    ActionSequencer::get_Instance()->BeforeEntryRuns = SequencerCallback::FromLambda([] {});
    const Snapshot before = Subscriptions(holder);

    // Every concrete trigger and every subscription of two effects.
    cv::ScannedVector<SkillEffect*> effects;
    for (int32_t kindOfSubscription : {3, 4, 5})
    {
        SkillEffect* effect = Effect(holder);
        effect->AddTrigger(cv::New<AttackTrigger>(cv::Bind<&SkillEffect::TargetEventUnitOfPair>(effect)));
        effect->AddTrigger(cv::New<AttackInStateTrigger>(cv::Bind<&SkillEffect::TargetEventUnitSecond>(effect)));
        effect->AddTrigger(cv::New<NotifiedTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<HitDealtTrigger>(cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect)));
        effect->AddTrigger(cv::New<SequencerTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<RecoveryPhaseTrigger>(cv::Bind<&SkillEffect::TargetHolderOfPair>(effect)));
        effect->AddTrigger(cv::New<CriticalHitTrigger>(cv::Bind<&SkillEffect::TargetHolderOfPair>(effect)));
        effect->AddTrigger(cv::New<BeforeHitTrigger>(cv::Bind<&SkillEffect::TargetHolderOfPair>(effect)));
        effect->AddTrigger(cv::New<IncomingDamageTrigger>(cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect)));
        effect->AddTrigger(cv::New<DamageTakenTrigger>(cv::Bind<&SkillEffect::TargetHolderOfValue>(effect)));
        effect->AddTrigger(cv::New<TurnFinishedTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<ResetTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<HealedTrigger>(cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect)));
        effect->AddTrigger(cv::New<EvadeTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<RateDamageTrigger>(cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect)));
        effect->AddTrigger(cv::New<ForcedMoveTrigger>(cv::Bind<&SkillEffect::TargetHolderOfPair>(effect)));
        effect->AddTrigger(cv::New<DefeatTrigger>(cv::Bind<&SkillEffect::TargetHolderOfInts>(effect)));
        effect->AddTrigger(cv::New<SkillSignalTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<ActionEntryTrigger>(cv::Bind<&SkillEffect::TargetEventUnitOfEntry>(effect)));
        effect->AddTrigger(cv::New<TurnEndTrigger>(cv::Bind<&SkillEffect::TargetHolder>(effect)));
        effect->AddTrigger(cv::New<HealedByTrigger>(cv::Bind<&SkillEffect::TargetHolderOfRecord>(effect)));
        effect->GetTrigger(0)->Gate = cv::New<OnceGate>();
        effect->AttachTriggers(nullptr);
        if (kindOfSubscription == 3)
            effect->SubscribeSequencer(holder, 0);
        else if (kindOfSubscription == 4)
            effect->SubscribeSequencerAlt(holder, 0);
        else
            effect->SubscribeReset(holder, 0);
        effect->SubscribeGate(holder, effect->GetTrigger(0)->Gate);
        effects.push_back(effect);
    }
    ASSERT_EQ(effects[0]->TriggerCount(), kTriggerKindCount);
    EXPECT_NE(Subscriptions(holder), before);

    // The subscriptions re-arm the gate of trigger 0: before an entry runs, on the unit's reset.
    for (SkillEffect* effect : effects)
        EXPECT_TRUE(effect->GetTrigger(0)->Gate->Test());
    ActionSequencer::get_Instance()->BeforeEntryRuns->Invoke();
    EXPECT_TRUE(effects[0]->GetTrigger(0)->Gate->Test());
    EXPECT_TRUE(effects[1]->GetTrigger(0)->Gate->Test());
    EXPECT_FALSE(effects[2]->GetTrigger(0)->Gate->Test());
    holder->Raise<1>(holder);
    EXPECT_TRUE(effects[2]->GetTrigger(0)->Gate->Test());

    for (SkillEffect* effect : effects)
        effect->Dispose();
    EXPECT_EQ(Subscriptions(holder), before);

    // Nothing of a disposed effect runs for any of the moments.
    BattleUnit* other = Unit(2);
    int32_t amount = 4;
    holder->RaiseKind9(other, holder);
    holder->RaiseKind10(other, holder, 5);
    holder->RaiseKind19(other, amount);
    holder->RaiseKind24(holder);
    holder->RaiseKind3(true);
    holder->Raise<1>(holder);
    EXPECT_TRUE(log.empty());
}

TEST_F(PassiveSkillTest, AHealOnBeingHealedEndsAfterOneNestedFireIsDropped)
{
    // The trigger listens to the holder's recoveries and its action heals the holder again: every
    // heal raises the moment once more, so unguarded it never ends.
    BattleUnit* holder = Unit(1, 50);
    BattleUnit* ally = Unit(2);
    SkillEffect* effect = Effect(holder, nullptr, 9100);
    auto* heal = cv::New<EffectRecordAction>();
    heal->Amount = 10;
    cv::As<ProbeAction>((*effect->Actions)[0])->heal = heal;
    auto* healed = cv::New<HealedTrigger>(cv::Bind<&SkillEffect::TargetHolderOfAmount>(effect));
    effect->AddTrigger(healed);
    effect->AttachTriggers(nullptr);
    // TargetHolder does nothing for kind Healed without a presenter: the fixture presents at once.
    effect->Presentation = SkillEffect::Create(Record(9100), Presenter(), holder, 1, 0)->Presentation;
    int32_t others = 0;
    holder->AddKind16Handler(UnitAmountHandler::FromLambda([&others](BattleUnit*, int32_t) { ++others; }));
    const int32_t dropped = SkillTrigger::DroppedFires();

    auto* first = cv::New<EffectRecordAction>();
    first->Amount = 30;
    holder->ApplyRecoveryRecord(first, false);
    holder->ApplyRecoveryRecord(first, false);
    // Each outside heal: the trigger's one heal of the holder; its nested fire dropped, the other
    // listener told of both heals.
    EXPECT_EQ(log, (std::vector<std::string>{"play 9100 on 1", "act 1", "play 9100 on 1", "act 1"}));
    EXPECT_EQ(others, 4);
    EXPECT_EQ(SkillTrigger::DroppedFires() - dropped, 2);
    auto* model = cv::As<TestUnitController>(holder->Controller->CvObject());
    std::vector<float> changes;
    for (float change : *model->hpChanges)
        changes.push_back(change);
    EXPECT_EQ(changes, (std::vector<float>{10, 30, 10, 30}));
    EXPECT_EQ(lines.size(), 1u) << "one line per battle";
    // Another unit's trigger of the same skill still fires for its own heals.
    ally->ApplyRecoveryRecord(first, false);
    EXPECT_EQ(log.size(), 4u);
    effect->Dispose();
}

// An option status's effect: the flagged creation (a one-character name or a false flag gives no
// presentation), the record's values at the level, the option mode 0 until a factory writes it.
TEST_F(PassiveSkillTest, CreatePassiveMakesAnOptionStatusEffectOfTheFlaggedForm)
{
    BattleUnit* holder = Unit(1);
    PresenterProbe* presenter = Presenter();
    PassiveSkillEffect* shown = SkillEffect::CreatePassive(Record(9301), presenter, holder, 2, 5, true);
    EXPECT_NE(cv::As<PassiveSkillEffect>(static_cast<System::Object*>(shown)), nullptr);
    EXPECT_TRUE(shown->IsPassive());
    EXPECT_EQ(shown->OptionMode, 0);
    EXPECT_EQ(shown->Holder, holder);
    EXPECT_EQ(shown->Priority, 5);
    EXPECT_EQ(shown->SkillId, 9301);
    EXPECT_NE(shown->Presentation, nullptr);
    EXPECT_EQ(SkillEffect::CreatePassive(Record(9302), presenter, holder, 1, 0, false)->Presentation, nullptr);
    EXPECT_EQ(SkillEffect::CreatePassive(Record(9303, "x"), presenter, holder, 1, 0, true)->Presentation, nullptr);
    EXPECT_THROW(SkillEffect::CreatePassive(nullptr, presenter, holder, 1, 0, true), System::NullReferenceException*);
}
}  // namespace
