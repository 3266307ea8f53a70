#pragma once
// The concrete triggers of passive skills: each fixes its kind, the shape of its Fire and the
// moment it listens to, an entry of the unit's handler table or a cycle call of the sequencer.
//
//     auto* trigger = cv::New<Game::HitDealtTrigger>(cv::Bind<&Game::SkillEffect::TargetHolderOfAmount>(effect));
//     trigger->Attach(unit);    // unit->AddKind8Handler(Fire of this trigger)
//     trigger->Detach(unit);    // an equal handler (same trigger, same method) is removed
//
// The triggers (class, kind, the entry it listens to):
//     AttackTrigger            Attack          6       ResetTrigger       Reset          1 (OnReset)
//     AttackInStateTrigger     Attack          7       HealedTrigger      Healed         16
//     NotifiedTrigger          Notified        24      EvadeTrigger       Evaded         14
//     HitDealtTrigger          HitDealt        8       RateDamageTrigger  RateDamage     20
//     SequencerTrigger         RoundCall       cycle   ForcedMoveTrigger  ForcedMove     21
//     RecoveryPhaseTrigger     RecoveryPhase   2       DefeatTrigger      Defeated       22
//     CriticalHitTrigger       CriticalHit     13      SkillSignalTrigger SkillSignal    25
//     BeforeHitTrigger         BeforeHit       9       ActionEntryTrigger MarkedEntry    26
//     IncomingDamageTrigger    IncomingDamage  19      TurnEndTrigger     TurnClose      3
//     DamageTakenTrigger       DamageTaken     10      HealedByTrigger    HealedBy       17
//     TurnFinishedTrigger      TurnEnd         4 (the turn-end chain)
// ResetTrigger, TurnEndTrigger, HealedTrigger and HealedByTrigger remember the unit of their last
// Attach (Holder); Detach clears it whatever unit it is given.
//
// The two triggers of the turn's flow hand control back exactly once per fire:
//   - TurnFinishedTrigger: a unit whose TurnMode is 1 to 9, or a fire that does not reach the
//     callback, continues the unit's turn-end chain here; a fire that calls the callback leaves
//     the continuation to it (the skill effect's activation continues the chain);
//   - SequencerTrigger (a cycle call ordered by Priority): with hit points left, the predicate and
//     the gate passed and a UnitTriggerCallback it calls it and the effect refreshes the sequencer;
//     otherwise it refreshes the sequencer's call state itself.
// ResetTrigger fires only for a unit with 1 or more hit points. Null targets raise
// NullReferenceException; detaching from a unit never attached changes nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/Passive/SkillTrigger.h"

namespace Game
{
#define GAME_DETAIL_TRIGGER(Name, Base)                                              \
    class Name final : public Base                                                   \
    {                                                                                \
    public:                                                                          \
        template <class D>                                                           \
        explicit Name(D* callback);                                                  \
        void Attach(BattleUnit* target) override;                                    \
        void Detach(BattleUnit* target) override;                                    \
        CV_CLASS(Name, Base);                                                        \
    };
#define GAME_DETAIL_HOLDING_TRIGGER(Name, Base)                                      \
    class Name final : public Base                                                   \
    {                                                                                \
    public:                                                                          \
        BattleUnit* Holder = nullptr;                                                \
        template <class D>                                                           \
        explicit Name(D* callback);                                                  \
        void Attach(BattleUnit* target) override;                                    \
        void Detach(BattleUnit* target) override;                                    \
        CV_CLASS(Name, Base, CV_NONSERIALIZED(Holder));                              \
    };

GAME_DETAIL_TRIGGER(AttackTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(AttackInStateTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(NotifiedTrigger, UnitTrigger)
GAME_DETAIL_TRIGGER(HitDealtTrigger, UnitAmountTrigger)
GAME_DETAIL_TRIGGER(RecoveryPhaseTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(CriticalHitTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(BeforeHitTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(IncomingDamageTrigger, UnitAmountRefTrigger)
GAME_DETAIL_TRIGGER(DamageTakenTrigger, UnitPairValueTrigger)
GAME_DETAIL_TRIGGER(EvadeTrigger, UnitTrigger)
GAME_DETAIL_TRIGGER(RateDamageTrigger, UnitAmountTrigger)
GAME_DETAIL_TRIGGER(ForcedMoveTrigger, UnitPairTrigger)
GAME_DETAIL_TRIGGER(DefeatTrigger, AmountPairTrigger)
GAME_DETAIL_TRIGGER(SkillSignalTrigger, UnitTrigger)
GAME_DETAIL_HOLDING_TRIGGER(TurnEndTrigger, CheckedUnitTrigger)
GAME_DETAIL_HOLDING_TRIGGER(HealedTrigger, UnitAmountTrigger)
GAME_DETAIL_HOLDING_TRIGGER(HealedByTrigger, UnitPairAmountTrigger)
#undef GAME_DETAIL_TRIGGER
#undef GAME_DETAIL_HOLDING_TRIGGER

class SequencerTrigger final : public UnitTrigger
{
public:
    template <class D>
    explicit SequencerTrigger(D* callback) : UnitTrigger(callback)
    {
        Kind = TriggerKind::RoundCall;
    }
    void Attach(BattleUnit* target) override;
    void Detach(BattleUnit* target) override;
    void Fire(BattleUnit* unit) override;
    CV_CLASS(SequencerTrigger, UnitTrigger);
};

class TurnFinishedTrigger final : public UnitTrigger
{
public:
    template <class D>
    explicit TurnFinishedTrigger(D* callback) : UnitTrigger(callback)
    {
        Kind = TriggerKind::TurnEnd;
    }
    void Attach(BattleUnit* target) override;
    void Detach(BattleUnit* target) override;
    void Fire(BattleUnit* unit) override;
    CV_CLASS(TurnFinishedTrigger, UnitTrigger);
};

class ResetTrigger final : public UnitTrigger
{
public:
    BattleUnit* Holder = nullptr;
    template <class D>
    explicit ResetTrigger(D* callback) : UnitTrigger(callback)
    {
        Kind = TriggerKind::Reset;
    }
    void Attach(BattleUnit* target) override;
    void Detach(BattleUnit* target) override;
    // The entry-1 handler: Fire for a unit with 1 or more hit points.
    void OnReset(BattleUnit* unit);
    CV_CLASS(ResetTrigger, UnitTrigger, CV_NONSERIALIZED(Holder));
};

// Listens to entry 26 (the unit's marker event); the object list action fires it directly too.
class ActionEntryTrigger final : public SkillTrigger
{
public:
    template <class D>
    explicit ActionEntryTrigger(D* callback) : SkillTrigger(callback)
    {
        Kind = TriggerKind::MarkedEntry;
    }
    void Attach(BattleUnit* target) override;
    void Detach(BattleUnit* target) override;
    // The predicate (ActionEntryTriggerPredicate) gets the unit only; the callback an EntryTriggerCallback.
    virtual void Fire(BattleUnit* unit, System::Object* entry);
    CV_CLASS(ActionEntryTrigger, SkillTrigger);
};

#define GAME_DETAIL_TRIGGER_KIND(Name, Base, KindName)                        \
    template <class D>                                                        \
    Name::Name(D* callback) : Base(callback)                                  \
    {                                                                         \
        Kind = TriggerKind::KindName;                                         \
    }
GAME_DETAIL_TRIGGER_KIND(AttackTrigger, UnitPairTrigger, Attack)
GAME_DETAIL_TRIGGER_KIND(AttackInStateTrigger, UnitPairTrigger, Attack)
GAME_DETAIL_TRIGGER_KIND(NotifiedTrigger, UnitTrigger, Notified)
GAME_DETAIL_TRIGGER_KIND(HitDealtTrigger, UnitAmountTrigger, HitDealt)
GAME_DETAIL_TRIGGER_KIND(RecoveryPhaseTrigger, UnitPairTrigger, RecoveryPhase)
GAME_DETAIL_TRIGGER_KIND(CriticalHitTrigger, UnitPairTrigger, CriticalHit)
GAME_DETAIL_TRIGGER_KIND(BeforeHitTrigger, UnitPairTrigger, BeforeHit)
GAME_DETAIL_TRIGGER_KIND(IncomingDamageTrigger, UnitAmountRefTrigger, IncomingDamage)
GAME_DETAIL_TRIGGER_KIND(DamageTakenTrigger, UnitPairValueTrigger, DamageTaken)
GAME_DETAIL_TRIGGER_KIND(EvadeTrigger, UnitTrigger, Evaded)
GAME_DETAIL_TRIGGER_KIND(RateDamageTrigger, UnitAmountTrigger, RateDamage)
GAME_DETAIL_TRIGGER_KIND(ForcedMoveTrigger, UnitPairTrigger, ForcedMove)
GAME_DETAIL_TRIGGER_KIND(DefeatTrigger, AmountPairTrigger, Defeated)
GAME_DETAIL_TRIGGER_KIND(SkillSignalTrigger, UnitTrigger, SkillSignal)
GAME_DETAIL_TRIGGER_KIND(TurnEndTrigger, CheckedUnitTrigger, TurnClose)
GAME_DETAIL_TRIGGER_KIND(HealedTrigger, UnitAmountTrigger, Healed)
GAME_DETAIL_TRIGGER_KIND(HealedByTrigger, UnitPairAmountTrigger, HealedBy)
#undef GAME_DETAIL_TRIGGER_KIND
}  // namespace Game
