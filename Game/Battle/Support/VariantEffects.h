#pragma once
// The small effect variants battle units carry for the skills: each is an effect component on the
// one effect base (BattleEffects.h: IsDebuff is its negative flag, ApplyOnce its once flag,
// ApplyCount its count, TryCount its once gate), hooks one event of its unit while applied, and
// saves its state as the JSON text of an EventSubscriptionState so that a resumed battle can load
// it and hook it onto the same unit again by the unit's 64-bit key.
//
//     auto* rate = cv::New<Game::RateModifierEffect>(5.0f);
//     rate->Apply(unit);                             // the unit's rate event: value + 5
//     cv::Str saved = rate->Save();                  // {"unitId":..,"amount":5,..}
//     auto* again = cv::New<Game::RateModifierEffect>(0.0f);
//     again->Load(saved);
//     again->Reattach();                             // hooked on the unit of that key again
//
//     variant                  event (UnitVariantEvents, or the unit's handler table)   change
//     ChanceModifier           ChanceBonus (accumulator)              acc + value (negated when negative)
//     StatModifierA            StatBonusA (accumulator, base)         v = +-value; percent: trunc(v / 100 * base)
//     StatModifierB            StatBonusB (accumulator, base)         v = +-value; percent: +-max(1, trunc(|value / 100 * base|))
//     RateModifierEffect       RateModifier (value)                   value +- amount
//     PercentModifierEffect    PercentModifier (value)                value +- amount
//     StatBonusEffect          StatBonus (value)                      value + amount
//     PairTriggerEffect        kind 9 (before a hit on the unit)      the target is handed the trigger (target, amount)
//     Kind4TriggerEffect       the turn-end chain                     the unit is handed a trigger (unit, flag, amount),
//                                                                      then the chain goes on
//     UnitKeyOverrideEffect    the unit's key property                set to the amount while applied
//     UnitIdEffect             none                                   keeps the unit's key (saved as decimal text)
//     PeriodicActionEffect     OnEvent, called by its owner's code    every period-th event the owner acts on the
//                                                                      units inside its pattern's area
// Every change but the key override's and the periodic action's passes the once gate: a
// once-flagged variant changes its first value only, and every change counts. Every variant records
// its unit's key when applied (the key override, the turn-end trigger and the percent modifier
// included, so that their saved state reattaches after a resume too) and clears it when removed.
//
// Saved state is outside input when a battle is resumed: a text that is not such a record (not
// JSON, a member of the wrong type or range, the JSON null) is logged once, naming the variant,
// and the variant starts from its defaults: its constructor's amount, no flags, count 0 and no
// unit, so Reattach hooks it nowhere. Reattach does nothing when no unit of the battle
// (BattleUnitList::FindUnitByKey) has the saved key. The labels are fixed English texts until the
// metadata's resources hold them. Nothing in the battle raises the chance, stat, rate and percent
// events yet: the code that computes those values raises them (RaiseValue, RaiseStat). Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;

// The events of a unit the variants hook (BattleUnit::GetVariantEvents), and the unit's key
// property. Add and remove combine or take out a handler by compare-and-exchange.
class UnitVariantEvents final : public System::Object
{
public:
    ValueModifierHook* ChanceBonus = nullptr;
    StatModifierHook* StatBonusA = nullptr;
    StatModifierHook* StatBonusB = nullptr;
    ValueModifierHook* RateModifier = nullptr;
    ValueModifierHook* PercentModifier = nullptr;
    ValueModifierHook* StatBonus = nullptr;
    int32_t Key = 0;
    // The unit's chosen target (null when none), the descriptor and the linked record the kind
    // effects store in it: least forms until the unit's own fields for them are built.
    BattleUnit* Target = nullptr;
    System::Object* Descriptor = nullptr;
    System::Object* LinkedRecord = nullptr;

    static void Join(ValueModifierHook*& event, ValueModifierHook* handler, bool on);
    static void Join(StatModifierHook*& event, StatModifierHook* handler, bool on);
    // The accumulator after every handler of a value event (from 0 for the bonus events).
    static float RaiseValue(ValueModifierHook* event, float value);
    // The accumulator (from 0) after every handler of a stat event for the base.
    static float RaiseStat(StatModifierHook* event, float base);
    CV_CLASS(UnitVariantEvents, System::Object,
             CV_NONSERIALIZED(ChanceBonus, StatBonusA, StatBonusB, RateModifier, PercentModifier, StatBonus, Key,
                              Target, Descriptor, LinkedRecord));
};

// The saved form of a variant: its unit's key (0 when not applied), its amount, its three flags
// and its count; the periodic action's event counter as well (0 for the others), so that a resumed
// battle acts on the same event as the uninterrupted one.
class EventSubscriptionState final : public System::Object
{
public:
    int64_t unitId = 0;
    float amount = 0;
    bool negative = false;
    bool flag = false;
    bool once = false;
    uint16_t count = 0;
    int32_t counter = 0;
    CV_CLASS(EventSubscriptionState, System::Object, CV_SERIALIZED(unitId, amount, negative, flag, once, count, counter));
};

// The shared save, load and reattach of the variants: Save writes Amount, the flags and the count
// (and the flag of SavedFlag) into the state and answers its JSON text; Load reads one back; Apply
// records the unit's key and hooks the variant (Hook), Remove unhooks it and clears the key;
// Reattach hooks it onto the unit of the saved key.
class VariantEffect : public EffectComponent
{
public:
    EventSubscriptionState* state = nullptr;

    VariantEffect();
    void Apply(BattleUnit* unit) override;
    void Remove(BattleUnit* unit) override;
    cv::Str Save() override;
    void Load(cv::Str json) override;
    void Reattach() override;
    // The unit of the saved key (null when there is no key or no unit has it).
    BattleUnit* SavedUnit() const;
    virtual void Hook(BattleUnit*, bool) {}
    // The variant's own saved flag (percent, the trigger flag); false for the others.
    virtual bool GetSavedFlag() { return false; }
    virtual void SetSavedFlag(bool) {}
    CV_CLASS(VariantEffect, EffectComponent, CV_NONSERIALIZED(state));

protected:
    // Load's work: false when the text was refused and the variant is at its defaults.
    bool LoadRecord(cv::Str json);
    // Passes the once gate.
    bool Counted() { return TryCount(); }
    float Signed(float value) const { return IsDebuff ? -value : value; }
};

class ChanceModifier : public VariantEffect
{
public:
    ChanceModifier() = default;
    explicit ChanceModifier(float value) { Amount = value; }
    // What the modifier adds to the chance (the signed value).
    virtual float ComputeValue() { return Signed(Amount); }
    void OnChance(float& accumulator);
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(ChanceModifier, VariantEffect, CV_METHODS(OnChance));
};

class StatModifierA final : public VariantEffect
{
public:
    bool IsPercent = false;
    StatModifierA() = default;
    StatModifierA(int32_t value, bool negative, bool percent);
    void OnStat(float& accumulator, float& base);
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str DisplayText() override;
    bool GetSavedFlag() override { return IsPercent; }
    void SetSavedFlag(bool on) override { IsPercent = on; }
    CV_CLASS(StatModifierA, VariantEffect, CV_NONSERIALIZED(IsPercent), CV_METHODS(OnStat));
};

class StatModifierB final : public VariantEffect
{
public:
    bool IsPercent = false;
    StatModifierB() = default;
    StatModifierB(int32_t value, bool negative, bool percent);
    void OnStat(float& accumulator, float& base);
    void Hook(BattleUnit* unit, bool on) override;
    bool GetSavedFlag() override { return IsPercent; }
    void SetSavedFlag(bool on) override { IsPercent = on; }
    CV_CLASS(StatModifierB, VariantEffect, CV_NONSERIALIZED(IsPercent), CV_METHODS(OnStat));
};

class UnitIdEffect final : public EffectComponent
{
public:
    int64_t unitId = 0;
    void Apply(BattleUnit* unit) override;
    void Remove(BattleUnit*) override { unitId = 0; }
    // The key as decimal text.
    cv::Str Save() override;
    // A text that is not a decimal 64-bit number is logged and leaves the key 0.
    void Load(cv::Str text) override;
    CV_CLASS(UnitIdEffect, EffectComponent, CV_NONSERIALIZED(unitId));
};

class UnitKeyOverrideEffect final : public VariantEffect
{
public:
    int32_t savedKey = 0;
    UnitKeyOverrideEffect() = default;
    UnitKeyOverrideEffect(int32_t amount, bool negative)
    {
        Amount = float(amount);
        IsDebuff = negative;
    }
    void Hook(BattleUnit* unit, bool on) override;
    // Puts the unit's own key back, then the amount and the kept key are 0.
    void Remove(BattleUnit* unit) override;
    CV_CLASS(UnitKeyOverrideEffect, VariantEffect, CV_NONSERIALIZED(savedKey));
};

// The handler of the rate and percent modifiers: value + amount, or - amount when negative.
class SignedValueEffect : public VariantEffect
{
public:
    void OnValue(float& value);
    CV_CLASS(SignedValueEffect, VariantEffect, CV_METHODS(OnValue));
};

class RateModifierEffect final : public SignedValueEffect
{
public:
    RateModifierEffect() = default;
    explicit RateModifierEffect(float amount) { Amount = amount; }
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(RateModifierEffect, SignedValueEffect);
};

class PercentModifierEffect final : public SignedValueEffect
{
public:
    PercentModifierEffect() = default;
    PercentModifierEffect(bool negative, float amount)
    {
        IsDebuff = negative;
        Amount = amount;
    }
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(PercentModifierEffect, SignedValueEffect);
};

class StatBonusEffect final : public VariantEffect
{
public:
    StatBonusEffect() = default;
    explicit StatBonusEffect(float amount) { Amount = amount; }
    void OnValue(float& value);
    void Hook(BattleUnit* unit, bool on) override;
    cv::Str DisplayText() override;
    CV_CLASS(StatBonusEffect, VariantEffect, CV_METHODS(OnValue));
};

class PairTriggerEffect final : public VariantEffect
{
public:
    int64_t id = 0;
    BattleUnit* target = nullptr;
    TriggerParams* trigger = nullptr;
    PairTriggerEffect() = default;
    PairTriggerEffect(int64_t pairId, BattleUnit* pairTarget, float amount);
    void OnBeforeHit(BattleUnit* acting, BattleUnit* struck);
    void Hook(BattleUnit* unit, bool on) override;
    CV_CLASS(PairTriggerEffect, VariantEffect, CV_NONSERIALIZED(id, target, trigger), CV_METHODS(OnBeforeHit));
};

class Kind4TriggerEffect final : public VariantEffect
{
public:
    bool TriggerFlag = false;
    TriggerParams* lastTrigger = nullptr;
    UnitHandler* unitCallback = nullptr;
    Kind4TriggerEffect() = default;
    Kind4TriggerEffect(bool flag, float amount) : TriggerFlag(flag) { Amount = amount; }
    void OnTurnEnd(BattleUnit* unit);
    void Hook(BattleUnit* unit, bool on) override;
    bool GetSavedFlag() override { return TriggerFlag; }
    void SetSavedFlag(bool on) override { TriggerFlag = on; }
    CV_CLASS(Kind4TriggerEffect, VariantEffect, CV_NONSERIALIZED(TriggerFlag, lastTrigger, unitCallback),
             CV_METHODS(OnTurnEnd));
};

// Acts on every period-th event: the counter starts at 1 and is counted up first, so with period
// 3 the events 2, 5, 8, ... act (period 1 never acts). Acting: the owner's opponents standing on
// the cells of the pattern's area around the subject (BattleCalc::GetTargetCells from the
// subject's cell for the owner) are marked (MarkCells with display mode 4) and each, in list
// order, takes the owner's action of kind 2 with the power (ResolveAction). Apply and Remove hook
// nothing.
class PeriodicActionEffect final : public VariantEffect
{
public:
    static constexpr int32_t kDisplayMode = 4;
    static constexpr int32_t kActionKind = 2;
    ITriggerStage* controller = nullptr;
    int32_t power = 0;
    BattleUnit* owner = nullptr;
    int32_t counter = 1;
    int32_t period = 0;
    int32_t pattern = 0;
    // Actions resolved so far.
    int32_t actions = 0;

    PeriodicActionEffect() = default;
    PeriodicActionEffect(ITriggerStage* stage, BattleUnit* actor, int32_t actionPower, int32_t eventsPerAction,
                         int32_t areaPattern)
        : controller(stage), power(actionPower), owner(actor), period(eventsPerAction), pattern(areaPattern)
    {
    }
    void Apply(BattleUnit*) override {}
    void Remove(BattleUnit*) override {}
    void Reattach() override {}
    cv::Str Save() override;
    void Load(cv::Str json) override;
    // True when the event acted.
    bool OnEvent(BattleUnit* subject);
    void Act(BattleUnit* subject);
    float GetCounter() const { return float(counter); }
    CV_CLASS(PeriodicActionEffect, VariantEffect,
             CV_NONSERIALIZED(controller, power, owner, counter, period, pattern, actions));
};

// The kind-carrying effects: a kind number and a flag byte (the base sets kind 0), and the unit
// they belong to. ApplyTo (unit) stores a new plain kind effect (kind 0) in the unit's descriptor
// slot and answers it.
//
//     TargetDropEffect     kind 1, flag 1   Check: the owner's target is dropped when it stands on
//                                           the other side (GetTeam differs); false always.
//                                           ApplyTo: the base's, then the unit's target is dropped
//     MarkerEffect         kind 2, flag 0
//     Kind5Effect          kind 5, flag 0
//     Kind5TriggerEffect   kind 5, flag 0   ApplyTo: the unit's linked record becomes a new plain
//                                           kind effect, then the unit is handed a trigger (the
//                                           unit, its flag, its amount)
class KindEffect : public EffectComponent
{
public:
    int32_t Kind = 0;
    uint8_t KindFlag = 0;
    BattleUnit* Owner = nullptr;
    virtual KindEffect* ApplyTo(BattleUnit* unit);
    cv::Str DisplayText() override { return cv::EmptyString(); }
    CV_CLASS(KindEffect, EffectComponent, CV_NONSERIALIZED(Kind, KindFlag, Owner));
};

class TargetDropEffect final : public KindEffect
{
public:
    TargetDropEffect()
    {
        Kind = 1;
        KindFlag = 1;
    }
    bool Check();
    KindEffect* ApplyTo(BattleUnit* unit) override;
    CV_CLASS(TargetDropEffect, KindEffect);
};

class MarkerEffect final : public KindEffect
{
public:
    MarkerEffect() { Kind = 2; }
    CV_CLASS(MarkerEffect, KindEffect);
};

class Kind5Effect final : public KindEffect
{
public:
    Kind5Effect() { Kind = 5; }
    CV_CLASS(Kind5Effect, KindEffect);
};

class Kind5TriggerEffect final : public KindEffect
{
public:
    bool TriggerFlag = false;
    Kind5TriggerEffect() { Kind = 5; }
    Kind5TriggerEffect(bool flag, float amount) : TriggerFlag(flag)
    {
        Kind = 5;
        Amount = amount;
    }
    KindEffect* ApplyTo(BattleUnit* unit) override;
    CV_CLASS(Kind5TriggerEffect, KindEffect, CV_NONSERIALIZED(TriggerFlag));
};

// The variants' classes, bases first.
void RegisterVariantEffectClasses(cv::Image* image);
}  // namespace Game
