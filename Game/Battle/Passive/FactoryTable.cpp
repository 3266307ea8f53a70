/*
 * Turns a factory number into a SkillEffect by reading a compile-time table of rows.
 * FactoryTable::Build finds the row, gathers what the helpers need in a Context, and has
 * MakeTrigger, MakePredicate, MakeGate, MakeSelector and MakeAction translate the row's codes into
 * objects for the effect. Rows whose callbacks, predicates or selectors need more than the effect
 * share one TableCapture, which can also hold a gate made ahead of the triggers. The usual order
 * is capture, effect, prepared gate, triggers, selector, actions, attachment; the row's extra and
 * selAt codes add or move single steps.
 */
#include "Game/Battle/Passive/FactoryTable.h"

#include <iterator>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Passive/FactoryCallbacks.h"
#include "Game/Battle/Passive/FactoryFrame.h"
#include "Game/Battle/Passive/SkillTriggers.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/Passive/StrikeActions.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Units/DamageConversionComponent.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Data/Model/StatBlock.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game::Passive
{
namespace
{
// ---- The row codes ----------------------------------------------------------------------------
enum class Trig : uint8_t
{
    // None marks an unused trigger slot, and Build skips it. The other codes each stand for one
    // trigger class in NewTrigger, so a new code needs a case there as well, or building a row
    // with it ends in the assertion.
    None, RecoveryPhase, CriticalHit, Attack, BeforeHit, TurnFinished, Sequencer, Evade, HitDealt, Healed,
    DamageTaken, Notified, RateDamage, ForcedMove, SkillSignal, Defeat, AttackInState, Reset, HealedBy
};
// The callback: a target operation of the effect (H1 to H16) or a capture operation.
enum class Call : uint8_t
{
    // The H codes bind to an operation of the SkillEffect, the named ones from RearmFirstGate on
    // to the row's TableCapture, so a row using a named one must have capture set. Several H codes
    // lead to the same operation in MakeTrigger: H2 with H11, H5 with H10 and H13, H6 with H7, and
    // H9 with H16.
    H1 = 1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, H12, H13, H14, H15, H16, H17,
    RearmFirstGate, ResetHealedGateAndContinue, ResetFirstGateAndRefresh, ActivateOnAlliesInSkillCells, HolderThenOthers,
    FirstOnDefenderOfKind1, SecondOnAllies, AttachSecondToOpponents, StrikeDefenderAroundHolder, AttachDamageTakenToAllies,
    ShareDamageWithHolder, AttachSecondToEveryone, FirstOnHolderWhenOtherHealed,
};
// The predicates: the capture operation of the number the rows use.
enum class Pred : uint8_t
{
    // From HpShareOfUnit to HealOfOtherRecordOnce these bind to the row's TableCapture, so the row
    // must have capture set. The three Cached codes work without one, which is why rows 47, 63 and
    // 64 can do without a capture.
    None, HpShareOfUnit, DistanceAmount, SelfCostForValue2, ChanceNotInStateSignal, RateOfDamage, ShareOfAmountValue1,
    ShareOfDamageAtLeastOne, SpPercentAtLeast, NeighbourCount, HpPercentAtMost, StackBelowValue2, ShareOfDefenderHp,
    BothActiveShare, DefenderFar, AimAtOtherUnit, DefenderLevelBelow, AttackerNear, SplitDamage, DefenderHpRatioAtMost,
    HolderHpRatioAtMost, HolderLevelBelowAttacker, HolderHpPercentAtMostValue1, ShareOfAmountValue2, RateShareOfDamage,
    OpposedShares, DefenderSurvivesWithin, DefenderRatioAfterWithin, ChanceOfValue2, HolderWalkPending,
    SaveDefenderAtOneOnce, SurviveAtOneOnce, SurviveWhileCounted, HealOfOtherRecordOnce,
    // The registry's cached capture-free predicates.
    CachedAttackerKind1, CachedDefenderMarked, CachedDefenderDisabled
};
// Prepared: the capture's gate made with the effect (see Prep); Distinct: a DistinctGate.
enum class Gate : uint8_t { None, ChanceValue1, Chance100, SplitChanceValue1, EveryNth, Once, FirstN, Prepared, Distinct };
// The gate a capture makes with the effect, for its callbacks and its trigger to share.
enum class Prep : uint8_t { None, Once, LimitValue2 };
// Where a trigger's predicate and gate are set: before it is added, or after adding on the trigger
// fetched back by index 0 or by class (the same trigger in every row that uses them).
enum class Where : uint8_t { Before, OnTrigger0, ByClass };
// Allies and Opponents stand for the selectors the caller hands to Build and need no capture; the
// other codes except None bind to a TableCapture operation. Row 1 leaves its selector at None, and
// Build then does not touch the effect's selector.
enum class Sel : uint8_t
{
    None, Allies, Opponents, AlliesInSkillCells, OpponentsBeside, OpponentsInHolderArea, PartnerOnly,
    OtherAlliesInSkillCells, OpponentsInSkillCells, OpponentsOnSkillCellsLinked, OtherAllies, OpponentsOnSkillCellsOnce,
    AlliesInHolderArea, OpponentsAroundHolder, AlliesOfUnitInSkillCells, AlliesOnSkillCells, OpponentsAroundHolderOnce
};
// When the selector is set: right after the triggers, after the first action is built (before it
// is added), or after the triggers are attached.
enum class SelAt : uint8_t { AfterTriggers, BeforeFirstAdd, AfterAttach };
// Codes for the action classes that MakeAction builds. None marks an unused slot: rows 78 and 79
// leave both slots empty and add no action, so what they do lies in their predicates, gates and
// callbacks.
enum class Act : uint8_t
{
    None, EffectRecord, ValueChange, StatEntry, CriticalRate, Status10, StatusResistanceDefenseSet, Strike,
    EvadableStrike, Notice, TurnEndStrike, StatusResistance, StatusPower, ParticleLinkStrike, Status1, SkillStrike,
    Kind7Strike, Defense, DefenseBonus, Status13, DamageTakenOnce, AttackBonus, Status6, ExtraMove, Status9, RangedGuard,
    Status4, Status5Timed, EntryStep, GaugeShift, ClearStatus, TurnEndStrikeRecovery, Report, Barrier, Flash, AreaStrike,
    SelfEvasion, Evasion, RecoveryRate, UnitValue, DamageConversion, SceneCall, DamageTaken, StrikeThenStatus9
};
// An action's numbers: none, 0, the effect's values, the skill's slot, the priority, 1, the
// holder's attack power of kind 1, A10's growth value.
enum class Val : uint8_t { None, Zero, Value1, Value2, Slot, Priority, One, AttackPower1, GrowthValue };
// An unscoped enum, so that rows can join flags with | and pass the result as a uint8_t without a
// cast. For example, kPercent | kSecondEvent is 1 + 4 = 5. The eight flags use up the byte: a
// ninth would need a wider type in ActionRow::flags and in A.
enum Flag : uint8_t
{
    kPercent = 1,        // IsPercent on
    kDebuff = 2,         // IsDebuff on
    // This flag works in reverse: without it UseFirstEvent is on. Rows 24, 39, 40, 45, 47 and 63
    // hold two otherwise equal actions, one without the flag and one with it, so that both
    // settings are covered.
    kSecondEvent = 4,    // UseFirstEvent off
    kOncePerEffect = 8,  // OncePerEffect on
    kAddNew = 16,        // AddNew on
    kIncrease = 32,      // IsIncrease on
    kUnconditional = 64, // Unconditional on
    kPermanent = 128,    // IsPermanent on
};
// Turns taken from the effect's values.
constexpr int16_t kTurnsValue1 = -2, kTurnsValue2 = -3;
// ExtraMoveAfterAttach: the holder's extra move (Value1 moves for 200 turns) once the triggers are
// attached; AttachTrigger0First: the first trigger goes to the holder before the triggers are
// attached (so twice).
enum class Extra : uint8_t { None, SubscribeGateOfTrigger0, SubscribeSequencer0, SubscribeReset0, LowerBonus4, RaiseBonus21, RaiseBonus29,
                             AttachSecondTriggerToAllies, ExtraMoveAfterAttach, AttachTrigger0First, SubscribeSequencerAlt1 };
// Leaves the action's Turns as its class set them, or becomes 1 where MakeAction has to give a
// constructor a number. The lowest int16_t value keeps it apart from the literal counts, including
// the -1 of row 29, and from the markers -2 and -3.
constexpr int16_t kKeepTurns = -32768;

// One trigger of a row. The defaults describe an empty slot, because Build looks at trig first and
// ignores the rest when it is None.
struct TriggerRow
{
    Trig trig = Trig::None;
    Call call = Call::H1;
    Pred pred = Pred::None;
    Gate gate = Gate::None;
    // Read for EveryNth and FirstN alone: row 11 gives 3 and row 38 gives 1. The other gates take
    // their number from the effect or from a constant in MakeGate. An int8_t holds at most 127.
    int8_t gateArg = 0;
    // Before assigns predicate and gate even when the row has none, which sets them to null. The
    // two other places assign just what the row names.
    Where where = Where::Before;
};
// One action of a row. MakeAction reads just the fields that the case for act needs, so a field
// meant for another kind of action has no effect: Strike takes second and ignores amount, turns
// and flags.
struct ActionRow
{
    Act act = Act::None;
    Val amount = Val::None;
    Val second = Val::None;  // a strike's power or slot, a turn-end strike's rate
    // Holds a literal count, kTurnsValue1, kTurnsValue2 or kKeepTurns. SetTurns resolves all of
    // these, but the cases of MakeAction that pass turns straight to a constructor resolve at most
    // kKeepTurns, so rows for those need a literal.
    int16_t turns = kKeepTurns;
    uint8_t flags = 0;
};
// The recipe for one factory number. The rows in kRows give these fields in order and may stop
// early, as row 1 does after its actions. To reach a later field, a row has to spell out the
// defaults before it, as row 78 does for prep.
struct Row
{
    // The key that RowOf searches for. Numbers must rise strictly from row to row, but gaps are
    // allowed: 94 is followed by 103.
    int16_t number = 0;
    // The position counts: the first slot is read back as GetTrigger(0) by Where::OnTrigger0,
    // AttachTrigger0First and SubscribeGateOfTrigger0, and the second as GetTrigger(1) by
    // AttachSecondTriggerToAllies. Swapping two triggers in a row therefore changes what those
    // codes act on.
    TriggerRow triggers[2] = {};
    ActionRow actions[2] = {};
    Sel sel = Sel::None;
    SelAt selAt = SelAt::AfterTriggers;
    Extra extra = Extra::None;
    // Whether Build makes a TableCapture. It must be true when the row uses a named Call, a
    // predicate that is not cached, a selector other than Allies or Opponents, or a prep;
    // otherwise those would work on a null pointer.
    bool capture = false;
    // Passed on to TableCapture::Take, and so of use only with capture set. Row 23 gives 2; the
    // other rows leave it at 0.
    int8_t area = 0;
    // Goes together with Gate::Prepared on one of the row's triggers, as in rows 78 and 79.
    // Without the prep, that gate code would find nothing made for it.
    Prep prep = Prep::None;
};

// Writes a trigger entry with the plain case as default: no predicate, no gate, and both set
// before adding. A row that sets where must also give a gateArg, so row 56 passes a 0 that its
// OnceGate does not read.
constexpr TriggerRow T(Trig trig, Call call, Pred pred = Pred::None, Gate gate = Gate::None, int8_t gateArg = 0,
                       Where where = Where::Before)
{
    return TriggerRow{trig, call, pred, gate, gateArg, where};
}
// A trigger whose gate gets the effect's Value1 as its chance and is set on trigger 0 after
// adding. It belongs in the first slot: used in the second, it would put the gate on the first
// trigger.
constexpr TriggerRow Chance0(Trig trig, Call call) { return T(trig, call, Pred::None, Gate::ChanceValue1, 0, Where::OnTrigger0); }
// The parameter order differs from the field order of ActionRow: second comes last here but third
// in the struct. A(Act::Strike, Val::None, kKeepTurns, 0, Val::Slot) therefore gives no amount,
// kept turns, no flags and the skill's slot as second.
constexpr ActionRow A(Act act, Val amount = Val::None, int16_t turns = kKeepTurns, uint8_t flags = 0, Val second = Val::None)
{
    return ActionRow{act, amount, second, turns, flags};
}

// ---- The rows, in the registry's factory order ------------------------------------------------
constexpr Row kRows[] = {
    {1, {T(Trig::RecoveryPhase, Call::H1)}, {A(Act::EffectRecord, Val::Value1)}},
    {2, {T(Trig::RecoveryPhase, Call::H1, Pred::HpShareOfUnit)}, {A(Act::EffectRecord, Val::Zero)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {3, {T(Trig::RecoveryPhase, Call::H1)}, {A(Act::ValueChange, Val::Value1)}},
    {4, {T(Trig::RecoveryPhase, Call::H1)}, {A(Act::ValueChange, Val::Value1, kKeepTurns, kPercent)}},
    {5, {T(Trig::CriticalHit, Call::H1)}, {A(Act::StatEntry, Val::Value1, 2, kPercent)}},
    {6, {T(Trig::CriticalHit, Call::H1)}, {A(Act::StatEntry, Val::Value1, 2, kPercent)}},
    {7, {T(Trig::Attack, Call::H1, Pred::DistanceAmount, Gate::None, 0, Where::ByClass)},
     {A(Act::StatEntry, Val::None, 0, kPercent | kOncePerEffect)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {8, {T(Trig::Attack, Call::H1, Pred::SelfCostForValue2)}, {A(Act::CriticalRate, Val::None, 1, kPercent)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {9, {Chance0(Trig::Attack, Call::H2)}, {A(Act::Status10, Val::None, kTurnsValue2)}},
    {10, {Chance0(Trig::BeforeHit, Call::H3)}, {A(Act::StatusResistanceDefenseSet, Val::GrowthValue, 2)},
     Sel::AlliesInSkillCells, SelAt::AfterTriggers, Extra::None, true},
    {11, {T(Trig::TurnFinished, Call::H4, Pred::None, Gate::EveryNth, 3, Where::OnTrigger0)},
     {A(Act::Strike, Val::None, kKeepTurns, 0, Val::Slot)}, Sel::OpponentsBeside, SelAt::AfterAttach, Extra::None, true},
    {12, {T(Trig::TurnFinished, Call::H4, Pred::None, Gate::EveryNth, 3, Where::OnTrigger0)},
     {A(Act::Strike, Val::None, kKeepTurns, 0, Val::Slot)}, Sel::OpponentsBeside, SelAt::AfterAttach, Extra::None, true},
    {13, {T(Trig::Attack, Call::H3)}, {A(Act::EvadableStrike)}, Sel::OpponentsInHolderArea, SelAt::AfterAttach,
     Extra::LowerBonus4, true},
    {14, {T(Trig::Attack, Call::H1, Pred::ChanceNotInStateSignal, Gate::Once), T(Trig::Notified, Call::RearmFirstGate)},
     {A(Act::Notice)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {15, {T(Trig::CriticalHit, Call::H5, Pred::None, Gate::SplitChanceValue1)}, {A(Act::Notice)}, Sel::None,
     SelAt::AfterTriggers, Extra::SubscribeGateOfTrigger0},
    {16, {T(Trig::HitDealt, Call::H6, Pred::RateOfDamage)},
     {A(Act::TurnEndStrike, Val::Priority, kTurnsValue1, 0, Val::AttackPower1)}, Sel::PartnerOnly, SelAt::AfterAttach,
     Extra::None, true},
    {17, {T(Trig::HitDealt, Call::H6, Pred::RateOfDamage)}, {A(Act::TurnEndStrike, Val::Slot, 3, 0, Val::One)},
     Sel::PartnerOnly, SelAt::AfterAttach, Extra::None, true},
    {18, {T(Trig::BeforeHit, Call::H3)}, {A(Act::EffectRecord, Val::Value1)}, Sel::OtherAlliesInSkillCells,
     SelAt::AfterTriggers, Extra::None, true},
    {19, {T(Trig::Healed, Call::H7, Pred::ShareOfAmountValue1)}, {A(Act::ValueChange)}, Sel::None, SelAt::AfterTriggers,
     Extra::None, true},
    {20, {T(Trig::HitDealt, Call::H8, Pred::ShareOfDamageAtLeastOne)}, {A(Act::EffectRecord, Val::Zero)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {21, {T(Trig::Attack, Call::H1, Pred::SpPercentAtLeast)}, {A(Act::StatEntry, Val::Value2, kKeepTurns, kPercent | kOncePerEffect)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {22, {T(Trig::Sequencer, Call::H4)}, {A(Act::Strike, Val::None, kKeepTurns, 0, Val::Slot)}, Sel::OpponentsInSkillCells,
     SelAt::AfterTriggers, Extra::None, true},
    {23, {T(Trig::TurnFinished, Call::H9, Pred::NeighbourCount)}, {A(Act::StatEntry, Val::None, kKeepTurns, kPercent)},
     Sel::Allies, SelAt::BeforeFirstAdd, Extra::None, true, 2},
    {24, {T(Trig::Attack, Call::H1, Pred::HpPercentAtMost)},
     {A(Act::StatEntry, Val::Value2, kKeepTurns, kPercent), A(Act::StatEntry, Val::Value2, kKeepTurns, kPercent | kSecondEvent)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {25, {Chance0(Trig::BeforeHit, Call::H1)}, {A(Act::StatEntry, Val::Value2, 2, kPercent)}},
    {26, {T(Trig::RecoveryPhase, Call::H1)}, {A(Act::StatEntry, Val::Value1, 5, kPercent)}},
    {27, {Chance0(Trig::Attack, Call::H2)}, {A(Act::StatusResistance, Val::Value2, kKeepTurns, kPercent | kDebuff)}},
    {28, {T(Trig::RecoveryPhase, Call::H3)},
     {A(Act::EffectRecord, Val::Value1, kKeepTurns, kPercent), A(Act::ValueChange, Val::Value1, kKeepTurns, kPercent)},
     Sel::Allies},
    {29, {T(Trig::TurnFinished, Call::H9, Pred::StackBelowValue2)},
     {A(Act::StatEntry, Val::Value1, -1, kPercent | kAddNew)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {30, {Chance0(Trig::Attack, Call::H2)}, {A(Act::StatusPower, Val::Value2, 2, kPercent | kDebuff)}},
    {31, {T(Trig::Evade, Call::H4)}, {A(Act::ParticleLinkStrike, Val::None, kKeepTurns, 0, Val::Slot)},
     Sel::OpponentsOnSkillCellsLinked, SelAt::AfterAttach, Extra::None, true},
    {32, {Chance0(Trig::BeforeHit, Call::H10)}, {A(Act::Status1, Val::None, 2)}},
    {33, {T(Trig::Attack, Call::H11, Pred::ShareOfDefenderHp)}, {A(Act::SkillStrike, Val::None, kKeepTurns, 0, Val::Slot)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {34, {T(Trig::DamageTaken, Call::H12, Pred::BothActiveShare)}, {A(Act::Kind7Strike, Val::None, kKeepTurns, 0, Val::Slot)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {35, {T(Trig::BeforeHit, Call::H13)}, {A(Act::StatEntry, Val::Value1, 2, kPercent | kDebuff)}},
    {36, {T(Trig::TurnFinished, Call::H4)}, {A(Act::EffectRecord, Val::Value1)}, Sel::Allies},
    {37, {T(Trig::Attack, Call::H1, Pred::DefenderFar)}, {A(Act::StatEntry, Val::Value1, 0, kPercent)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {38, {T(Trig::RecoveryPhase, Call::H3, Pred::AimAtOtherUnit, Gate::FirstN, 1)},
     {A(Act::Strike, Val::None, kKeepTurns, 0, Val::Slot)}, Sel::None, SelAt::AfterTriggers, Extra::SubscribeSequencer0,
     true},
    {39, {T(Trig::Attack, Call::H1, Pred::DefenderLevelBelow)},
     {A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent), A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent | kSecondEvent)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {40, {T(Trig::BeforeHit, Call::H1, Pred::AttackerNear)},
     {A(Act::Defense, Val::Value1, kKeepTurns, kPercent), A(Act::Defense, Val::Value1, kKeepTurns, kPercent | kSecondEvent)},
     Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {41, {T(Trig::BeforeHit, Call::H1, Pred::AttackerNear)}, {A(Act::DefenseBonus, Val::Value1, 0)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {42, {Chance0(Trig::Attack, Call::H2)}, {A(Act::Status13)}},
    {43, {T(Trig::DamageTaken, Call::H14, Pred::SplitDamage)}, {A(Act::ValueChange), A(Act::DamageTakenOnce, Val::Value1)},
     Sel::None, SelAt::AfterTriggers, Extra::RaiseBonus29, true},
    {44, {T(Trig::BeforeHit, Call::H3)}, {A(Act::ValueChange, Val::Value1)}, Sel::OtherAllies, SelAt::AfterTriggers,
     Extra::None, true},
    {45, {T(Trig::Attack, Call::H1, Pred::DefenderHpRatioAtMost)},
     {A(Act::StatEntry, Val::Value2, 0, kPercent), A(Act::StatEntry, Val::Value2, 0, kPercent | kSecondEvent)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {46, {T(Trig::BeforeHit, Call::H1, Pred::HolderHpRatioAtMost, Gate::None, 0, Where::ByClass)},
     {A(Act::DefenseBonus, Val::Value2)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {47, {T(Trig::BeforeHit, Call::H1, Pred::CachedAttackerKind1, Gate::None, 0, Where::ByClass)},
     {A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent), A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent | kSecondEvent)}},
    {48, {T(Trig::BeforeHit, Call::H1, Pred::HolderLevelBelowAttacker, Gate::None, 0, Where::ByClass)},
     {A(Act::DefenseBonus, Val::Value1)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {49, {T(Trig::TurnFinished, Call::H4)}, {A(Act::StatusPower, Val::Value1, kKeepTurns, kPercent | kDebuff)},
     Sel::OpponentsBeside, SelAt::AfterTriggers, Extra::None, true},
    {50, {T(Trig::Healed, Call::H8, Pred::None, Gate::FirstN, 1), T(Trig::TurnFinished, Call::ResetHealedGateAndContinue)},
     {A(Act::StatEntry, Val::Value1, 2, kPercent | kAddNew)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {51, {T(Trig::Attack, Call::H3)}, {A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent)}, Sel::Allies},
    {52, {T(Trig::RecoveryPhase, Call::H1)}, {A(Act::EffectRecord, Val::Value1), A(Act::ValueChange, Val::Value1)}},
    {53, {Chance0(Trig::Attack, Call::H3)}, {A(Act::Status6, Val::None, 2)}, Sel::OpponentsOnSkillCellsOnce,
     SelAt::AfterTriggers, Extra::None, true},
    {54, {T(Trig::Attack, Call::H1, Pred::HolderWalkPending, Gate::None, 0, Where::ByClass)},
     {A(Act::StatEntry, Val::Value2, kKeepTurns, kPercent)}, Sel::None, SelAt::AfterTriggers, Extra::ExtraMoveAfterAttach, true},
    {55, {T(Trig::Sequencer, Call::H4)}, {A(Act::ExtraMove, Val::Value2, kTurnsValue1)}, Sel::Allies},
    {56, {T(Trig::Defeat, Call::H15, Pred::None, Gate::Once, 0, Where::ByClass), T(Trig::Sequencer, Call::ResetFirstGateAndRefresh)},
     {A(Act::EffectRecord, Val::Value1, kKeepTurns, kPercent | kUnconditional)}, Sel::None, SelAt::AfterTriggers,
     Extra::None, true},
    {57, {T(Trig::Sequencer, Call::H4)}, {A(Act::StrikeThenStatus9, Val::None, kTurnsValue2, 0, Val::Slot)},
     Sel::OpponentsAroundHolderOnce, SelAt::AfterTriggers, Extra::None, true},
    {58, {T(Trig::TurnFinished, Call::H4)},
     {A(Act::RangedGuard, Val::Value2), A(Act::StatusPower, Val::Value1, kKeepTurns, kPercent)}, Sel::AlliesInHolderArea,
     SelAt::AfterTriggers, Extra::None, true},
    {59, {T(Trig::DamageTaken, Call::H14, Pred::HolderHpPercentAtMostValue1, Gate::None, 0, Where::ByClass)},
     {A(Act::Status4, Val::None, 2), A(Act::CriticalRate, Val::Value2, kKeepTurns, kPercent)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {60, {T(Trig::Sequencer, Call::H9)}, {A(Act::Status5Timed, Val::Value2, kTurnsValue1)}},
    {61, {T(Trig::Sequencer, Call::H4)}, {A(Act::Status4, Val::None, kTurnsValue1)}, Sel::Allies},
    {62, {Chance0(Trig::BeforeHit, Call::H3)}, {A(Act::Status9, Val::None, kTurnsValue2)}, Sel::OpponentsAroundHolder,
     SelAt::AfterTriggers, Extra::None, true},
    {63, {T(Trig::Attack, Call::H1, Pred::CachedDefenderMarked, Gate::None, 0, Where::ByClass)},
     {A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent), A(Act::StatEntry, Val::Value1, kKeepTurns, kPercent | kSecondEvent)}},
    {64, {T(Trig::Attack, Call::H1, Pred::CachedDefenderDisabled, Gate::None, 0, Where::ByClass)},
     {A(Act::AttackBonus, Val::Value1, 0, kOncePerEffect)}},
    {65, {T(Trig::Sequencer, Call::H4)}, {A(Act::EntryStep, Val::Value1)}, Sel::Allies},
    {66, {T(Trig::Sequencer, Call::H4)},
     {A(Act::EntryStep, Val::Value1, kKeepTurns, kIncrease), A(Act::StatusResistance, Val::Value2, 3, kPercent | kDebuff)},
     Sel::Opponents},
    {67, {Chance0(Trig::BeforeHit, Call::H3)}, {A(Act::RangedGuard, Val::Value2, 2)}, Sel::AlliesOfUnitInSkillCells,
     SelAt::AfterTriggers, Extra::None, true},
    {68, {Chance0(Trig::BeforeHit, Call::H3)}, {A(Act::ClearStatus)}, Sel::OpponentsBeside, SelAt::AfterTriggers,
     Extra::None, true},
    {69, {T(Trig::Sequencer, Call::H4)}, {A(Act::EntryStep, Val::Value1), A(Act::GaugeShift, Val::Value2)}, Sel::Allies},
    {70, {T(Trig::Sequencer, Call::H9)}, {A(Act::EntryStep, Val::Value1)}},
    {71, {T(Trig::HitDealt, Call::H8, Pred::OpposedShares)}, {A(Act::ValueChange), A(Act::ValueChange)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {72, {T(Trig::BeforeHit, Call::FirstOnDefenderOfKind1), T(Trig::TurnFinished, Call::SecondOnAllies)},
     {A(Act::DefenseBonus, Val::Value1, 0, kOncePerEffect), A(Act::ValueChange, Val::Value2, kKeepTurns, kPercent)},
     Sel::None, SelAt::AfterTriggers, Extra::AttachSecondTriggerToAllies, true},
    {73, {T(Trig::RateDamage, Call::H8, Pred::ShareOfAmountValue2, Gate::Chance100, 0, Where::OnTrigger0)},
     {A(Act::ValueChange)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {74, {T(Trig::HitDealt, Call::H6, Pred::RateShareOfDamage)},
     {A(Act::TurnEndStrikeRecovery, Val::Value2, 1, 0, Val::Priority)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {75, {T(Trig::ForcedMove, Call::H2)}, {A(Act::ValueChange, Val::Value1), A(Act::Report, Val::Value2)}},
    {76, {Chance0(Trig::SkillSignal, Call::H16)}, {A(Act::Notice)}},
    {77, {T(Trig::DamageTaken, Call::H14, Pred::SaveDefenderAtOneOnce, Gate::Once, 0, Where::OnTrigger0),
          T(Trig::Sequencer, Call::ResetFirstGateAndRefresh)},
     {A(Act::DamageConversion, Val::Value1, 2)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {78, {T(Trig::Defeat, Call::H15, Pred::SurviveAtOneOnce, Gate::Prepared, 0, Where::OnTrigger0),
          T(Trig::Sequencer, Call::ResetFirstGateAndRefresh)},
     {}, Sel::None, SelAt::AfterTriggers, Extra::None, true, 0, Prep::Once},
    {79, {T(Trig::Defeat, Call::H15, Pred::SurviveWhileCounted, Gate::Prepared),
          T(Trig::Sequencer, Call::ResetFirstGateAndRefresh)},
     {}, Sel::None, SelAt::AfterTriggers, Extra::None, true, 0, Prep::LimitValue2},
    {80, {T(Trig::DamageTaken, Call::H14, Pred::DefenderSurvivesWithin, Gate::Once)},
     {A(Act::SelfEvasion, Val::Value2, kKeepTurns, 0, Val::Priority)}, Sel::None, SelAt::AfterTriggers, Extra::SubscribeReset0,
     true},
    {81, {T(Trig::Sequencer, Call::H4)}, {A(Act::Barrier, Val::Value1, 1)}, Sel::Allies},
    {82, {T(Trig::DamageTaken, Call::ActivateOnAlliesInSkillCells, Pred::DefenderRatioAfterWithin, Gate::Once, 0,
            Where::OnTrigger0),
          T(Trig::Sequencer, Call::ResetFirstGateAndRefresh)},
     {A(Act::ClearStatus), A(Act::EffectRecord, Val::Value2)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {83, {T(Trig::Sequencer, Call::AttachSecondToOpponents),
          T(Trig::BeforeHit, Call::StrikeDefenderAroundHolder, Pred::None, Gate::ChanceValue1, 0, Where::ByClass)},
     {A(Act::SceneCall)}, Sel::None, SelAt::AfterTriggers, Extra::None, true},
    {84, {T(Trig::Sequencer, Call::AttachDamageTakenToAllies), T(Trig::DamageTaken, Call::ShareDamageWithHolder)},
     {A(Act::DamageTaken)}, Sel::None, SelAt::AfterTriggers, Extra::AttachTrigger0First, true},
    {85, {T(Trig::Sequencer, Call::AttachSecondToEveryone),
          T(Trig::HealedBy, Call::FirstOnHolderWhenOtherHealed, Pred::HealOfOtherRecordOnce, Gate::Distinct)},
     {A(Act::EffectRecord, Val::Value1)}, Sel::None, SelAt::AfterTriggers, Extra::SubscribeSequencerAlt1, true},
    {86, {Chance0(Trig::Sequencer, Call::H9)}, {A(Act::Flash)}},
    {87, {Chance0(Trig::Sequencer, Call::H4)}, {A(Act::Flash)}, Sel::AlliesOnSkillCells, SelAt::AfterTriggers, Extra::None,
     true},
    {88, {T(Trig::Attack, Call::H2)}, {A(Act::AreaStrike, Val::None, kKeepTurns, 0, Val::Slot)}},
    {89, {T(Trig::Sequencer, Call::HolderThenOthers)},
     {A(Act::Defense, Val::Value1, kKeepTurns, kPercent | kPermanent | kDebuff),
      A(Act::StatEntry, Val::Value2, kKeepTurns, kPercent | kPermanent)},
     Sel::Allies, SelAt::AfterTriggers, Extra::None, true},
    {90, {T(Trig::HitDealt, Call::H8, Pred::ShareOfAmountValue1)}, {A(Act::EffectRecord, Val::Zero)}, Sel::None,
     SelAt::AfterTriggers, Extra::None, true},
    {91, {T(Trig::AttackInState, Call::H11, Pred::ChanceOfValue2)}, {A(Act::ClearStatus)}, Sel::None, SelAt::AfterTriggers,
     Extra::RaiseBonus21, true},
    {92, {T(Trig::Sequencer, Call::H17)}, {A(Act::Defense, Val::Value1, 100, kPercent | kSecondEvent | kDebuff)}},
    {93, {T(Trig::Sequencer, Call::H17)}, {A(Act::Evasion, Val::Value1, 100, kDebuff)}},
    {94, {T(Trig::Sequencer, Call::H17)}, {A(Act::RecoveryRate, Val::Value1, 100, kDebuff)}},
    {103, {T(Trig::Reset, Call::H4)}, {A(Act::UnitValue, Val::Value1), A(Act::ValueChange, Val::Value2)}, Sel::Allies},
};

// The rows stand in factory order.
constexpr bool InOrder()
{
    // Compares each row with the one before it, starting at the second. An equal number fails as
    // well as a lower one, so duplicates are caught too: 3, 4, 4 fails at the second 4.
    for (size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].number >= kRows[i].number)
            return false;
    return true;
}
// Makes a misplaced or repeated row a compile error. LastRow relies on this, as it takes the
// number of the last row for the highest one.
static_assert(InOrder());

// Searches from the front and returns a pointer into the static table, so it stays valid for the
// whole run and must not be freed. A number without a row, such as 0, 95 or a negative one, gives
// null, which HasRow and Build both build on.
const Row* RowOf(int32_t number)
{
    for (const Row& row : kRows)
        if (row.number == number)
            return &row;
    return nullptr;
}

// ---- The builder ------------------------------------------------------------------------------
struct Context
{
    // Points to a local variable of Build, so a Context must not be kept beyond that call.
    EffectBuild* build;
    // Null unless the row has capture set.
    TableCapture* capture;
    SkillRecord* record;
    // Null when Build gets no presenter. The strike, notice and scene actions are handed the
    // pointer as it is.
    IPassiveStage* stage;
    BattleUnit* holder;
    int32_t level;
    int32_t priority;
    TargetSelector* allies;
    TargetSelector* opponents;
    SkillEffect* Effect() const { return build->effect; }
};

// Picks the trigger class from trig, while D, the delegate type of the callback, comes from the
// call in MakeTrigger. The switch is compiled in full for each D, so the constructors of the
// classes listed must accept each delegate type used there, even in pairs that no row has.
template <class D>
SkillTrigger* NewTrigger(Trig trig, D* callback)
{
    switch (trig)
    {
    case Trig::RecoveryPhase: return cv::New<RecoveryPhaseTrigger>(callback);
    case Trig::CriticalHit: return cv::New<CriticalHitTrigger>(callback);
    case Trig::Attack: return cv::New<AttackTrigger>(callback);
    case Trig::BeforeHit: return cv::New<BeforeHitTrigger>(callback);
    case Trig::TurnFinished: return cv::New<TurnFinishedTrigger>(callback);
    case Trig::Sequencer: return cv::New<SequencerTrigger>(callback);
    case Trig::Evade: return cv::New<EvadeTrigger>(callback);
    case Trig::HitDealt: return cv::New<HitDealtTrigger>(callback);
    case Trig::Healed: return cv::New<HealedTrigger>(callback);
    case Trig::DamageTaken: return cv::New<DamageTakenTrigger>(callback);
    case Trig::Notified: return cv::New<NotifiedTrigger>(callback);
    case Trig::RateDamage: return cv::New<RateDamageTrigger>(callback);
    case Trig::ForcedMove: return cv::New<ForcedMoveTrigger>(callback);
    case Trig::SkillSignal: return cv::New<SkillSignalTrigger>(callback);
    case Trig::Defeat: return cv::New<DefeatTrigger>(callback);
    case Trig::AttackInState: return cv::New<AttackInStateTrigger>(callback);
    case Trig::Reset: return cv::New<ResetTrigger>(callback);
    case Trig::HealedBy: return cv::New<HealedByTrigger>(callback);
    case Trig::None: break;
    }
    // Reached for None or for a code without a case. Build drops empty slots beforehand, so the
    // rows of the table do not lead here.
    VEXRA_ASSERT(false);
    return nullptr;
}

// Binds the callback named by row.call, then lets NewTrigger wrap it in the class for row.trig.
// The two codes are looked up independently, so it is up to the row to pair a trigger with a
// callback that fits what the trigger reports. Predicate and gate are left to Build, because the
// moment for setting them differs from row to row.
SkillTrigger* MakeTrigger(const Context& c, const TriggerRow& row)
{
    SkillEffect* e = c.Effect();
    switch (row.call)
    {
    case Call::H1: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolderOfPair>(e));
    case Call::H2:
    case Call::H11: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetEventUnitSecond>(e));
    case Call::H3: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetBySelectorOfPair>(e));
    case Call::H4: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetBySelector>(e));
    case Call::H5:
    case Call::H10:
    case Call::H13: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetEventUnitOfPair>(e));
    case Call::H6:
    case Call::H7: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetEventUnitOfAmount>(e));
    case Call::H8: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolderOfAmount>(e));
    case Call::H9:
    case Call::H16: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolder>(e));
    case Call::H12: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetEventUnitOfValue>(e));
    case Call::H14: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolderOfValue>(e));
    case Call::H15: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolderOfInts>(e));
    case Call::H17: return NewTrigger(row.trig, cv::Bind<&SkillEffect::TargetHolderOpponents>(e));
    case Call::RearmFirstGate: return NewTrigger(row.trig, cv::Bind<&TableCapture::RearmFirstGate>(c.capture));
    case Call::ResetHealedGateAndContinue:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::ResetHealedGateAndContinue>(c.capture));
    case Call::ResetFirstGateAndRefresh:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::ResetFirstGateAndRefresh>(c.capture));
    case Call::ActivateOnAlliesInSkillCells:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::ActivateOnAlliesInSkillCells>(c.capture));
    case Call::HolderThenOthers: return NewTrigger(row.trig, cv::Bind<&TableCapture::HolderThenOthers>(c.capture));
    case Call::FirstOnDefenderOfKind1:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::FirstOnDefenderOfKind1>(c.capture));
    case Call::SecondOnAllies: return NewTrigger(row.trig, cv::Bind<&TableCapture::SecondOnAllies>(c.capture));
    case Call::AttachSecondToOpponents:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::AttachSecondToOpponents>(c.capture));
    case Call::StrikeDefenderAroundHolder:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::StrikeDefenderAroundHolder>(c.capture));
    case Call::AttachDamageTakenToAllies:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::AttachDamageTakenToAllies>(c.capture));
    case Call::ShareDamageWithHolder: return NewTrigger(row.trig, cv::Bind<&TableCapture::ShareDamageWithHolder>(c.capture));
    case Call::AttachSecondToEveryone: return NewTrigger(row.trig, cv::Bind<&TableCapture::AttachSecondToEveryone>(c.capture));
    case Call::FirstOnHolderWhenOtherHealed:
        return NewTrigger(row.trig, cv::Bind<&TableCapture::FirstOnHolderWhenOtherHealed>(c.capture));
    }
    VEXRA_ASSERT(false);
    return nullptr;
}

// These three bind static functions, so the delegates are tied to no unit, effect or capture, and
// one instance can serve many effects. They are separate functions because CachedPredicate is
// given the address of a maker.
cv::DelegateBase* MakeAttackerIsKind1() { return cv::BindStatic<&TableCapture::AttackerIsKind1>(); }
cv::DelegateBase* MakeDefenderIsMarked() { return cv::BindStatic<&TableCapture::DefenderIsMarked>(); }
cv::DelegateBase* MakeDefenderIsDisabled() { return cv::BindStatic<&TableCapture::DefenderIsDisabled>(); }

// Returns the trigger's condition, or null for Pred::None. The capture-bound predicates of a row
// work on the same TableCapture as its callbacks and selectors, so a value that one of them stores
// there can be read by the others.
cv::DelegateBase* MakePredicate(const Context& c, Pred pred)
{
    TableCapture* k = c.capture;
    switch (pred)
    {
    case Pred::None: return nullptr;
    case Pred::HpShareOfUnit: return cv::Bind<&TableCapture::HpShareOfUnit>(k);
    case Pred::DistanceAmount: return cv::Bind<&TableCapture::DistanceAmount>(k);
    case Pred::SelfCostForValue2: return cv::Bind<&TableCapture::SelfCostForValue2>(k);
    case Pred::ChanceNotInStateSignal: return cv::Bind<&TableCapture::ChanceNotInStateSignal>(k);
    case Pred::RateOfDamage: return cv::Bind<&TableCapture::RateOfDamage>(k);
    case Pred::ShareOfAmountValue1: return cv::Bind<&TableCapture::ShareOfAmountValue1>(k);
    case Pred::ShareOfDamageAtLeastOne: return cv::Bind<&TableCapture::ShareOfDamageAtLeastOne>(k);
    case Pred::SpPercentAtLeast: return cv::Bind<&TableCapture::SpPercentAtLeast>(k);
    case Pred::NeighbourCount: return cv::Bind<&TableCapture::NeighbourCount>(k);
    case Pred::HpPercentAtMost: return cv::Bind<&TableCapture::HpPercentAtMost>(k);
    case Pred::StackBelowValue2: return cv::Bind<&TableCapture::StackBelowValue2>(k);
    case Pred::ShareOfDefenderHp: return cv::Bind<&TableCapture::ShareOfDefenderHp>(k);
    case Pred::BothActiveShare: return cv::Bind<&TableCapture::BothActiveShare>(k);
    case Pred::DefenderFar: return cv::Bind<&TableCapture::DefenderFar>(k);
    case Pred::AimAtOtherUnit: return cv::Bind<&TableCapture::AimAtOtherUnit>(k);
    case Pred::DefenderLevelBelow: return cv::Bind<&TableCapture::DefenderLevelBelow>(k);
    case Pred::AttackerNear: return cv::Bind<&TableCapture::AttackerNear>(k);
    case Pred::SplitDamage: return cv::Bind<&TableCapture::SplitDamage>(k);
    case Pred::DefenderHpRatioAtMost: return cv::Bind<&TableCapture::DefenderHpRatioAtMost>(k);
    case Pred::HolderHpRatioAtMost: return cv::Bind<&TableCapture::HolderHpRatioAtMost>(k);
    case Pred::HolderLevelBelowAttacker: return cv::Bind<&TableCapture::HolderLevelBelowAttacker>(k);
    case Pred::HolderHpPercentAtMostValue1: return cv::Bind<&TableCapture::HolderHpPercentAtMostValue1>(k);
    case Pred::ShareOfAmountValue2: return cv::Bind<&TableCapture::ShareOfAmountValue2>(k);
    case Pred::RateShareOfDamage: return cv::Bind<&TableCapture::RateShareOfDamage>(k);
    case Pred::OpposedShares: return cv::Bind<&TableCapture::OpposedShares>(k);
    case Pred::ChanceOfValue2: return cv::Bind<&TableCapture::ChanceOfValue2>(k);
    case Pred::DefenderSurvivesWithin: return cv::Bind<&TableCapture::DefenderSurvivesWithin>(k);
    case Pred::DefenderRatioAfterWithin: return cv::Bind<&TableCapture::DefenderRatioAfterWithin>(k);
    case Pred::HolderWalkPending: return cv::Bind<&TableCapture::HolderWalkPending>(k);
    case Pred::SaveDefenderAtOneOnce: return cv::Bind<&TableCapture::SaveDefenderAtOneOnce>(k);
    case Pred::SurviveAtOneOnce: return cv::Bind<&TableCapture::SurviveAtOneOnce>(k);
    case Pred::SurviveWhileCounted: return cv::Bind<&TableCapture::SurviveWhileCounted>(k);
    case Pred::HealOfOtherRecordOnce: return cv::Bind<&TableCapture::HealOfOtherRecordOnce>(k);
    // The numbers 0, 1 and 2 tell the registry which cached predicate is meant and must stay
    // different for the three makers. If two shared a number, a row could get the predicate of the
    // other. The maker is passed by address and not called here.
    case Pred::CachedAttackerKind1: return SkillRegistry::get_Instance()->CachedPredicate(0, &MakeAttackerIsKind1);
    case Pred::CachedDefenderMarked: return SkillRegistry::get_Instance()->CachedPredicate(1, &MakeDefenderIsMarked);
    case Pred::CachedDefenderDisabled: return SkillRegistry::get_Instance()->CachedPredicate(2, &MakeDefenderIsDisabled);
    }
    return nullptr;
}

// Apart from None and Prepared, a call makes a new gate, so two triggers or two effects do not
// share a count. The chance gates take Value1 from the effect, which therefore has to exist before
// this runs.
TriggerGate* MakeGate(const Context& c, const TriggerRow& row)
{
    switch (row.gate)
    {
    case Gate::None: return nullptr;
    case Gate::ChanceValue1: return cv::New<TriggerGate>(c.Effect()->Value1, c.record);
    case Gate::Chance100: return cv::New<TriggerGate>(100, c.record);
    case Gate::SplitChanceValue1: return cv::New<SplitChanceGate>(c.Effect()->Value1, c.record);
    case Gate::EveryNth: return cv::New<EveryNthGate>(row.gateArg);
    case Gate::Once: return cv::New<OnceGate>();
    case Gate::FirstN: return cv::New<LimitedCountGate>(row.gateArg);
    // Hands out the very object that Build stored in the capture, so the trigger and the capture's
    // operations look at one count. Build must have done the row's prep step before this.
    case Gate::Prepared: return c.capture->PreparedGate;
    case Gate::Distinct: return cv::New<DistinctGate>(1);
    }
    return nullptr;
}

// Returns the caller's own allies or opponents selector unchanged, so effects built with the same
// arguments share it, or else a selector bound to this effect's capture. Build does not call this
// for rows without a selector, so the null for None does not overwrite one.
TargetSelector* MakeSelector(const Context& c, Sel sel)
{
    TableCapture* k = c.capture;
    switch (sel)
    {
    case Sel::None: return nullptr;
    case Sel::Allies: return c.allies;
    case Sel::Opponents: return c.opponents;
    case Sel::AlliesInSkillCells: return cv::Bind<&TableCapture::AlliesInSkillCells>(k);
    case Sel::OpponentsBeside: return cv::Bind<&TableCapture::OpponentsBeside>(k);
    case Sel::OpponentsInHolderArea: return cv::Bind<&TableCapture::OpponentsInHolderArea>(k);
    case Sel::PartnerOnly: return cv::Bind<&TableCapture::PartnerOnly>(k);
    case Sel::OtherAlliesInSkillCells: return cv::Bind<&TableCapture::OtherAlliesInSkillCells>(k);
    case Sel::OpponentsInSkillCells: return cv::Bind<&TableCapture::OpponentsInSkillCells>(k);
    case Sel::OpponentsOnSkillCellsLinked: return cv::Bind<&TableCapture::OpponentsOnSkillCellsLinked>(k);
    case Sel::OtherAllies: return cv::Bind<&TableCapture::OtherAllies>(k);
    case Sel::OpponentsOnSkillCellsOnce: return cv::Bind<&TableCapture::OpponentsOnSkillCellsOnce>(k);
    case Sel::AlliesInHolderArea: return cv::Bind<&TableCapture::AlliesInHolderArea>(k);
    case Sel::OpponentsAroundHolder: return cv::Bind<&TableCapture::OpponentsAroundHolder>(k);
    case Sel::AlliesOfUnitInSkillCells: return cv::Bind<&TableCapture::AlliesOfUnitInSkillCells>(k);
    case Sel::AlliesOnSkillCells: return cv::Bind<&TableCapture::AlliesOnSkillCells>(k);
    case Sel::OpponentsAroundHolderOnce: return cv::Bind<&TableCapture::OpponentsAroundHolderOnce>(k);
    }
    return nullptr;
}

// Turns a Val code into a number once, while the effect is built. The result is a float in each
// case, and callers that need an integer cut it back. A float holds whole numbers exactly up to
// 2^24, so values, slots and priorities must stay within that to come through unchanged.
float ValueOf(const Context& c, Val val)
{
    SkillEffect* e = c.Effect();
    switch (val)
    {
    case Val::None:
    case Val::Zero: return 0;
    case Val::Value1: return float(e->Value1);
    case Val::Value2: return float(e->Value2);
    case Val::Slot: return float(SkillRegistry::FindSkillSlot(c.holder, c.record->id));
    case Val::Priority: return float(c.priority);
    case Val::One: return 1.0f;
    case Val::AttackPower1:
    {
        // delta is there because GetAttackPowerOfKind asks for a second argument; its content is
        // dropped. The power is that of the holder at build time, not at the moment of a later
        // strike.
        float delta = 0;
        return c.holder->GetAttackPowerOfKind(1, delta);
    }
    // Grows in a straight line with the skill level and is cut toward zero to a whole number. With
    // subBase 10, subGrowth 0.5 and level 3 it is 10 + 1.5 = 11.5, which gives 11.
    case Val::GrowthValue: return float(int32_t(c.record->subBase + c.record->subGrowth * float(c.level)));
    }
    return 0;
}

// The turns a row gives (or the effect's Value1 or Value2).
template <class A>
void SetTurns(const Context& c, A* action, int16_t turns)
{
    // The markers must be tested before the literal case, or -2 and -3 would be stored as turns.
    // Row 9 gives kTurnsValue2, so Turns becomes the effect's Value2; row 5 stores its 2 and row
    // 29 its -1. With kKeepTurns no branch runs and the constructor's value stays.
    if (turns == kTurnsValue1)
        action->Turns = c.Effect()->Value1;
    else if (turns == kTurnsValue2)
        action->Turns = c.Effect()->Value2;
    else if (turns != kKeepTurns)
        action->Turns = turns;
}

// Lets a case make an action, set its turns and return it in one expression. A is deduced as the
// concrete class, and it is that class's Turns that is written, so this works for classes that
// have such a member.
template <class A>
A* WithTurns(const Context& c, A* action, const ActionRow& row)
{
    SetTurns(c, action, row.turns);
    return action;
}

// The status power and status resistance actions: the debuff flag, the whole amount and the turns.
template <class A>
A* StatusShare(const Context& c, A* action, const ActionRow& row, bool debuff, int32_t amount)
{
    action->IsDebuff = debuff;
    action->Amount = amount;
    SetTurns(c, action, row.turns);
    return action;
}

// Serves both action slots of a row. Flags and amount are decoded once before the switch, then the
// case hands over what its class takes, through the constructor or by setting fields afterwards.
// Flags that a case does not read are ignored without notice, so when a row gets a new flag, check
// that its case looks at it.
SkillAction* MakeAction(const Context& c, const ActionRow& row)
{
    BattleUnit* h = c.holder;
    const bool percent = (row.flags & kPercent) != 0;
    const bool debuff = (row.flags & kDebuff) != 0;
    const float amount = ValueOf(c, row.amount);
    // Cuts the fraction toward zero for classes that take an integer: 12.7 becomes 12.
    // EffectRecord, StatEntry, Defense and DefenseBonus get the float instead.
    const int32_t whole = int32_t(amount);
    switch (row.act)
    {
    case Act::None: break;
    case Act::EffectRecord:
    {
        auto* a = cv::New<EffectRecordAction>(h, percent, amount);
        // Row 56 is the one row that turns this on; for the other effect record rows it is written
        // as false.
        a->Unconditional = (row.flags & kUnconditional) != 0;
        return a;
    }
    // The turns go to the constructor unresolved here and for RecoveryRate, so such rows need a
    // literal count; rows 93 and 94 give 100. A marker would arrive as -2, -3 or -32768 turns.
    case Act::Evasion: return cv::New<EvasionAction>(h, nullptr, whole, row.turns, debuff);
    case Act::RecoveryRate: return cv::New<RecoveryRateAction>(h, whole, row.turns, debuff);
    case Act::UnitValue:
    {
        auto* a = cv::New<UnitValueAction>(h, whole, percent);
        a->ReportAmount = whole;
        return a;
    }
    // Row 80 uses both numbers: amount carries Value2, and second the priority.
    case Act::SelfEvasion: return cv::New<SelfEvasionAction>(h, nullptr, whole, int32_t(ValueOf(c, row.second)));
    case Act::ValueChange:
    {
        auto* a = cv::New<ValueChangeAction>(h);
        a->Amount = whole;
        a->IsPercent = percent;
        return a;
    }
    case Act::StatEntry:
    {
        // Of the actions here this one reads the most flags; kIncrease and kUnconditional alone do
        // nothing for it. For row 29, kPercent | kAddNew switches on percent and AddNew, and
        // UseFirstEvent stays on because kSecondEvent is missing.
        auto* a = cv::New<StatEntryAction>(h, percent);
        a->Amount = amount;
        a->IsDebuff = debuff;
        a->UseFirstEvent = (row.flags & kSecondEvent) == 0;
        a->OncePerEffect = (row.flags & kOncePerEffect) != 0;
        a->AddNew = (row.flags & kAddNew) != 0;
        a->IsPermanent = (row.flags & kPermanent) != 0;
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::CriticalRate:
    {
        auto* a = cv::New<CriticalRateAction>(h, percent);
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::Status10: return WithTurns(c, cv::New<Status10Action>(h), row);
    case Act::Status6: return WithTurns(c, cv::New<Status6Action>(h), row);
    case Act::Status9: return WithTurns(c, cv::New<Status9Action>(h), row);
    case Act::Status4: return WithTurns(c, cv::New<Status4Action>(h), row);
    case Act::AttackBonus:
    {
        // The constructor needs a number of turns, so kKeepTurns becomes 1. Row 64 gives 0, which
        // is passed as it is. kTurnsValue1 and kTurnsValue2 are not resolved in this case.
        auto* a = cv::New<AttackBonusAction>(h, whole, false, false, row.turns == kKeepTurns ? 1 : row.turns);
        a->OncePerEffect = (row.flags & kOncePerEffect) != 0;
        return a;
    }
    case Act::ExtraMove:
    {
        auto* a = cv::New<ExtraMoveAction>(h, c.record->id, 0);
        // The number of moves comes from amount and their duration from turns, so row 55 gives
        // Value2 moves for Value1 turns.
        a->Count = whole;
        return WithTurns(c, a, row);
    }
    case Act::RangedGuard:
    {
        auto* a = cv::New<RangedGuardAction>(h);
        a->Amount = whole;
        return WithTurns(c, a, row);
    }
    case Act::Status5Timed: return WithTurns(c, cv::New<Status5TimedAction>(h, whole, nullptr), row);
    case Act::EntryStep:
    {
        auto* a = cv::New<EntryStepAction>(h);
        a->Amount = whole;
        a->IsIncrease = (row.flags & kIncrease) != 0;
        return a;
    }
    case Act::GaugeShift:
    {
        auto* a = cv::New<GaugeShiftAction>(h);
        a->Amount = whole;
        a->IsIncrease = (row.flags & kIncrease) != 0;
        return a;
    }
    case Act::ClearStatus: return cv::New<ClearStatusAction>(h);
    case Act::TurnEndStrikeRecovery:
        // In row 74 second holds the priority and amount the effect's Value2. The turns are
        // handled as for AttackBonus: a literal goes through, and kKeepTurns becomes 1.
        return cv::New<TurnEndStrikeRecoveryAction>(h, c.stage, int32_t(ValueOf(c, row.second)), 0, whole,
                                                    row.turns == kKeepTurns ? 1 : row.turns);
    case Act::Report: return cv::New<ReportAction>(h, static_cast<System::Object*>(nullptr), whole);
    case Act::Barrier: return WithTurns(c, cv::New<BarrierAction>(h, nullptr, whole), row);
    case Act::Flash: return cv::New<FlashAction>(h);
    case Act::AreaStrike:
        return cv::New<AreaStrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second)), 3, c.record->areaCode);
    case Act::StatusResistanceDefenseSet:
    {
        // The status resistance share, then the defence share of either defence event.
        auto* components = cv::New<cv::List<EffectComponent*>>();
        // The three components sit in one action and so share its Turns, which row 10 sets to 2.
        // As three separate actions they would not fit into the two slots of a row.
        components->Add(cv::New<StatusResistanceModifierComponent>(whole, false, true));
        // This modifier and the next differ in the third argument alone, 1 and then 0, which is
        // how the share reaches both defence events. Both must stay, or one of the events would go
        // without it.
        components->Add(cv::New<PercentRateModifier>(0, 1, 1, float(whole)));
        components->Add(cv::New<PercentRateModifier>(0, 1, 0, float(whole)));
        auto* a = cv::New<MultiComponentAction>(h, components, false);
        a->Amount = whole;
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::Strike: return cv::New<StrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second)));
    case Act::EvadableStrike: return cv::New<EvadableStrikeAction>(h, c.stage);
    case Act::Notice: return cv::New<NoticeAction>(h, c.stage, c.record);
    case Act::TurnEndStrike:
    {
        // Unlike the other strikes, this one takes second as a float, so the fraction of an attack
        // power is not lost. Row 16 passes the priority and the holder's attack power, row 17 the
        // skill's slot and 1.
        auto* a = cv::New<TurnEndStrikeAction>(h, c.stage, whole, ValueOf(c, row.second));
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::StatusResistance: return StatusShare(c, cv::New<StatusResistanceAction>(h, percent), row, debuff, whole);
    case Act::StatusPower: return StatusShare(c, cv::New<StatusPowerAction>(h, percent), row, debuff, whole);
    case Act::ParticleLinkStrike:
        // The strike is nested inside the link action, so Build adds one action to the effect and
        // not two.
        return cv::New<ParticleLinkAction>(h, c.stage, cv::New<StrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second))));
    case Act::Status1:
    {
        auto* a = cv::New<Status1Action>(h);
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::SkillStrike: return cv::New<SkillStrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second)));
    case Act::Kind7Strike: return cv::New<Kind7StrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second)));
    case Act::Defense:
    {
        // Takes the same settings as StatEntry except OncePerEffect and AddNew, so kOncePerEffect
        // and kAddNew would be ignored in a row that uses it.
        auto* a = cv::New<DefenseAction>(h, percent);
        a->Amount = amount;
        a->IsDebuff = debuff;
        a->IsPermanent = (row.flags & kPermanent) != 0;
        a->UseFirstEvent = (row.flags & kSecondEvent) == 0;
        SetTurns(c, a, row.turns);
        return a;
    }
    case Act::DefenseBonus:
    {
        // As with AttackBonus, kKeepTurns becomes 1 and the two value markers are not resolved.
        // Rows 41 and 72 pass 0 turns, while rows 46 and 48 name none and get 1.
        auto* a = cv::New<DefenseBonusAction>(h, false, debuff, row.turns == kKeepTurns ? 1 : row.turns, amount);
        a->OncePerEffect = (row.flags & kOncePerEffect) != 0;
        return a;
    }
    case Act::Status13: return cv::New<Status13Action>(h);
    case Act::DamageTakenOnce: return cv::New<DamageTakenOnceAction>(h, whole);
    case Act::DamageConversion: return WithTurns(c, cv::New<DamageConversionAction>(h, 0, whole), row);
    case Act::SceneCall: return cv::New<SceneCallAction>(h, c.stage, c.record);
    case Act::DamageTaken: return cv::New<DamageTakenAction>(h);
    case Act::StrikeThenStatus9:
    {
        // The strike, then the status with the record's id, the effect's announce and the turns
        // (its value stays 0): the inner actions are not added to the effect, so they are set here.
        auto* status = cv::New<Status9Action>(h);
        status->Id = c.record->id;
        status->Reporter = c.Effect()->Reporter;
        SetTurns(c, status, row.turns);
        auto* actions = cv::New<cv::List<SkillAction*>>();
        actions->Add(cv::New<StrikeAction>(h, c.stage, int32_t(ValueOf(c, row.second))));
        actions->Add(status);
        return cv::New<CompositeAction>(h, actions);
    }
    }
    // None breaks out of the switch and ends here, as does a code without a case. Build skips
    // empty slots, so the rows of the table do not lead here.
    VEXRA_ASSERT(false);
    return nullptr;
}

// Adds to one entry of the holder's bonus block at once. The change is not tied to a trigger or an
// action of the effect, so building the same row twice for one holder adds it twice. The holder
// must have a Controller with a bonus block. A negative amount lowers the entry.
void ChangeBonus(BattleUnit* holder, int32_t entry, float by)
{
    StatBlock* bonuses = holder->Controller->GetBonuses();
    (*bonuses->values)[entry] += by;
}
}  // namespace

// Holds because InOrder guarantees that the last row has the highest number, 103 here. It is not
// the count of rows, as there is a gap.
int32_t FactoryTable::LastRow() { return kRows[std::size(kRows) - 1].number; }

// A number up to LastRow can still lack a row, as 95 to 102 do, so comparing with LastRow is no
// substitute for this test.
bool FactoryTable::HasRow(int32_t number) { return RowOf(number) != nullptr; }

// Several steps depend on their order: the capture comes first because EffectBuild takes it, the
// prepared gate before the triggers that read it, the triggers before the subscriptions that refer
// to them, and the attachment near the end. Moving a step means checking which codes of the rows
// rely on its place.
SkillEffect* FactoryTable::Build(int32_t number, SkillRecord* record, ISkillPresenter* presenter, BattleUnit* holder,
                                 int32_t level, int32_t priority, TargetSelector* allies, TargetSelector* opponents)
{
    // A null holder is treated like a number without a row, because the steps further down read
    // the holder's stats, slots and Controller.
    const Row* row = holder != nullptr ? RowOf(number) : nullptr;
    TableCapture* capture = nullptr;
    if (row != nullptr && row->capture)
    {
        // Made anew for each build, so two effects of the same row do not mix what their
        // predicates, callbacks and selectors keep.
        capture = cv::New<TableCapture>();
        capture->Take(record, holder, presenter, priority, row->area);
        capture->Allies = allies;
        capture->Opponents = opponents;
    }
    // Created even without a row, so an unknown number or a null holder still gives the caller
    // what EffectBuild makes by itself, with no trigger or action from the table.
    EffectBuild build(record, presenter, holder, level, priority, number, capture);
    if (row == nullptr)
        return build.Finish();
    // The stage is the presenter's object seen through the IPassiveStage interface. Without a
    // presenter it stays null and the building goes on.
    IPassiveStage* stage =
        presenter != nullptr ? cv::As<IPassiveStage>(static_cast<System::Object*>(presenter->CvObject())) : nullptr;
    // The values must follow the field order of Context. Level and priority have the same type, as
    // do allies and opponents, so a swap between them would compile without complaint.
    const Context c{&build, capture, record, stage, holder, level, priority, allies, opponents};
    SkillEffect* effect = build.effect;
    // Has to come after EffectBuild, because LimitValue2 reads the effect's Value2, and before the
    // trigger loop, because MakeGate hands out PreparedGate. With a Value2 of 3, row 79 gets a
    // LimitedCountGate of 3.
    if (row->prep == Prep::Once)
        capture->PreparedGate = cv::New<OnceGate>();
    else if (row->prep == Prep::LimitValue2)
        capture->PreparedGate = cv::New<LimitedCountGate>(effect->Value2);

    // The bonus changes happen while building and do not wait for a trigger: row 91 raises entry
    // 21, and row 43 entry 29 below. With a Value1 of 15, an entry of 10 becomes 25.
    if (row->extra == Extra::RaiseBonus21)
        ChangeBonus(holder, 21, float(effect->Value1));
    if (row->extra == Extra::RaiseBonus29)
        ChangeBonus(holder, 29, float(effect->Value1));
    // Adds the triggers in slot order, which is what makes the first slot trigger 0 for the steps
    // below.
    for (const TriggerRow& t : row->triggers)
    {
        if (t.trig == Trig::None)
            continue;
        SkillTrigger* trigger = MakeTrigger(c, t);
        if (t.where == Where::Before)
        {
            // Both are assigned even when the row names none, so null replaces what the trigger
            // held before. The trigger is then complete when the effect receives it.
            trigger->Predicate = MakePredicate(c, t.pred);
            trigger->Gate = MakeGate(c, t);
        }
        build.Trigger(trigger);
        if (t.where != Where::Before)
        {
            // OnTrigger0 means the first trigger whichever slot is being handled, so it belongs in
            // a row's first slot. ByClass uses the trigger just added, which the second slot of
            // row 83 needs to get its own chance gate.
            SkillTrigger* back = t.where == Where::OnTrigger0 ? effect->GetTrigger(0) : trigger;
            // None is skipped here, unlike above, so a row with just a gate leaves the predicate
            // as it was after adding.
            if (t.pred != Pred::None)
                back->Predicate = MakePredicate(c, t.pred);
            if (t.gate != Gate::None)
                back->Gate = MakeGate(c, t);
        }
    }
    // The number passed matches the position of the gated trigger: 0 in rows 38 and 80, whose
    // single trigger has a gate, and 1 in row 85, where the second one has it. Moving the triggers
    // in these rows means changing the extra as well.
    if (row->extra == Extra::SubscribeSequencer0)
        effect->SubscribeSequencer(holder, 0);
    else if (row->extra == Extra::SubscribeReset0)
        effect->SubscribeReset(holder, 0);
    else if (row->extra == Extra::SubscribeSequencerAlt1)
        effect->SubscribeSequencerAlt(holder, 1);
    // The usual moment: the selector is in place before the actions are added and before the
    // triggers are attached.
    if (row->sel != Sel::None && row->selAt == SelAt::AfterTriggers)
        effect->Selector = MakeSelector(c, row->sel);
    if (row->extra == Extra::LowerBonus4)
    {
        // The minus sign makes Value1 a cost: in row 13 a Value1 of 20 lowers entry 4 by 20. The
        // refresh has to come after this, so that the stats are worked out with the lowered entry.
        ChangeBonus(holder, 4, -float(effect->Value1));
        holder->stats.RefreshStats();
    }
    // Tells the first action actually built from a later one, as empty slots are skipped before it
    // is cleared. It matters for SelAt::BeforeFirstAdd alone.
    bool first = true;
    for (const ActionRow& a : row->actions)
    {
        if (a.act == Act::None)
            continue;
        SkillAction* action = MakeAction(c, a);
        // Row 23 sets its selector between making its action and adding it. A row with this
        // setting needs at least one action, or its selector would not be set.
        if (first && row->sel != Sel::None && row->selAt == SelAt::BeforeFirstAdd)
            effect->Selector = MakeSelector(c, row->sel);
        first = false;
        build.Action(action);
    }
    if (row->extra == Extra::SubscribeGateOfTrigger0)
    {
        // Row 15 attaches its triggers here and returns early, so Finish and the steps after it do
        // not run. A row with this extra therefore cannot use SelAt::AfterAttach, and its first
        // trigger needs a gate, since that gate is what the holder's subscription is made for.
        effect->AttachTriggers(nullptr);
        effect->SubscribeGate(holder, effect->GetTrigger(0)->Gate);
        return effect;
    }
    if (row->extra == Extra::AttachTrigger0First)
        effect->GetTrigger(0)->Attach(holder);
    build.Finish();
    // These moves go straight to the holder and do not depend on the row's trigger. The action of
    // row 54 is a separate part, which has to wait for the HolderWalkPending predicate.
    if (row->extra == Extra::ExtraMoveAfterAttach)
        StatusApplier::ApplyExtraMove(record->id, priority, holder, effect->Reporter, 200, effect->Value1);
    // Row 72 puts its second trigger on the other allies as well. The holder is left out because
    // its triggers are already attached at this point. The allies selector is asked once, while
    // building, so it must not be null here, and units that join the side later are not reached by
    // this loop.
    if (row->extra == Extra::AttachSecondTriggerToAllies)
        for (BattleUnit* ally : *allies->Invoke(holder))
            if (ally != holder)
                effect->AttachTrigger(effect->GetTrigger(1), ally);
    // Rows 11, 12, 13, 16, 17 and 31 get their selector this late, so the table has not yet given
    // the effect one while its triggers are being attached.
    if (row->sel != Sel::None && row->selAt == SelAt::AfterAttach)
        effect->Selector = MakeSelector(c, row->sel);
    return effect;
}
}  // namespace Game::Passive
