#pragma once
// What a passive skill does to a unit when it fires. A factory builds the actions of a skill effect
// once, sets their fields and hands each to the effect (SkillEffect::AddAction stamps the skill id
// into Id, the effect's priority into Value and its announce callback into Reporter); every time
// the effect runs its actions it calls Apply (target) on each.
//
//     auto* action = cv::New<Game::Passive::CriticalRateAction>(holder, 20, false, 3, false);
//     action->Id = 1001;                  // AddAction writes Id, Value and Reporter
//     action->Apply(target);              // a unit effect of 3 turns, or the target's renewed
//
// A modifier action puts one effect component on its holder H (the target unless said otherwise)
// inside a unit effect. Before building a new effect it tries its policy on H's effects (the
// first whose SkillId is Id counts, in list order):
//
//     M  merge    (AddNew false) found: a component of the class there has its effect's Turns
//                 set; else a new component is attached to that effect. Nothing new.
//     R  refresh  (AddNew false) found: its Turns set.          S  skip (AddNew false) found: stop.
//     W  refresh with component: the first effect of Id holding the class (whatever AddNew) gets
//                 its Turns and is announced (once only, as ever).
//     D  debuff guard: a debuff (IsDebuff) on a status-immune unit stops.   B: the same for any.
//
// A new effect: the component, a removal callback bound to H's OnEffectRemoved, the unit effect
// (Id, Value, Source, the callback, Reporter, the low 16 bits of Turns, Amount), IsPermanent where
// the action has it, Attach (H, component), then H's AddEffect (announce, then list).
//
//     action                   policy  component (arguments)                       new effect
//     StatusPowerAction        M D     StatusPowerModifier (Amount, IsDebuff, %)   permanent
//     StatEntryAction          M D     StatModifier (IsDebuff, %, hook, Amount)    amount, permanent
//     EvasionAction            S D     EvasionModifier (Amount, IsDebuff, flat)     source H
//     StatusResistanceAction   M D     StatusResistanceModifier (Amount, IsDebuff, %) permanent
//     RangedGuardAction        M       RangedGuardModifier (Amount)                permanent
//     SelfEvasionAction        S       EvasionModifier (Amount)                    on Source
//
// StatEntryAction's merge renews an effect that has the component by clearing its announced mark,
// setting its Turns and announcing it again. MultiComponentAction puts its own shared components
// on every target in one new effect (policy R, a found effect is re-announced before its Turns are
// set); CompositeAction applies each of its actions in list order. A null target, a null list or
// a missing unit raises NullReferenceException; a missing Reporter only leaves the announce out.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Passive/SkillEffect.h"
#include "Game/Battle/SkillStage.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class BattleUnit;
class IPassiveStage;
}

namespace Game::Passive
{
CV_NAMESPACE("Game.Passive");

// The value itself; NullReferenceException for null (the actions' checks of what they read).
template <class T>
T* Require(T* value)
{
    if (value == nullptr)
        cv::ThrowNullReference();
    return value;
}

// The base of every passive skill action.
class SkillAction : public System::Object
{
public:
    // The skill id and the effect's priority (AddAction writes both).
    int32_t Id = 0;
    int32_t Value = 0;
    // The battle unit the action comes from.
    System::Object* Source = nullptr;
    SkillReporter* Reporter = nullptr;
    // False: a modifier action merges into a unit effect the target has for Id; true: always new.
    bool AddNew = false;
    cv::List<BattleUnit*>* Targets = nullptr;

    SkillAction() = default;
    explicit SkillAction(BattleUnit* source);

    BattleUnit* get_Source() const;
    void set_Source(BattleUnit* source);
    cv::List<BattleUnit*>* get_Targets() const { return Targets; }
    void set_Targets(cv::List<BattleUnit*>* targets) { Targets = targets; }

    virtual void Apply(BattleUnit* target) = 0;
    // The action's display text (the empty text for an action that announces none).
    virtual cv::Str ToString();
    // Apply on each of Targets, reading the list's length anew before every step.
    void ApplyToTargets();

    // The first of the unit's effects whose SkillId is Id; null when none.
    UnitEffect* FindOwnEffect(BattleUnit* holder) const;
    // A new unit effect of this action for the holder (steps 2 and 3: removal callback bound to the
    // holder, the low 16 bits of the turns), not yet attached or added.
    UnitEffect* MakeEffect(BattleUnit* holder, System::Object* effectSource, int32_t turns, float amount) const;
    // Attach (holder, component), then the holder's AddEffect.
    static void AttachAndAdd(BattleUnit* holder, UnitEffect* effect, EffectComponent* component);
    // With a Reporter: (unit, Id, a new list of texts, Value, amount), the list empty or holding
    // ToString (withText). Nothing without one.
    void ReportTo(BattleUnit* unit, int32_t amount, bool withText);

    CV_CLASS(SkillAction, System::Object, CV_NONSERIALIZED(Id, Value, Source, Reporter, AddNew, Targets));
};

class StatusPowerAction final : public SkillAction
{
public:
    bool IsPercent = false;
    int32_t Turns = 1;
    bool IsPermanent = false;
    int32_t Amount = 0;
    bool IsDebuff = false;

    StatusPowerAction() = default;
    StatusPowerAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(StatusPowerAction, SkillAction, CV_NONSERIALIZED(IsPercent, Turns, IsPermanent, Amount, IsDebuff));
};

class StatEntryAction final : public SkillAction
{
public:
    bool IsPercent = false;
    float Amount = 0;
    int32_t Turns = 1;
    bool IsPermanent = false;
    bool IsDebuff = false;
    bool UseFirstEvent = true;
    bool OncePerEffect = false;

    StatEntryAction() = default;
    StatEntryAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    StatEntryAction(BattleUnit* source, int32_t amount, bool isPercent, int32_t turns, bool isDebuff, bool useFirstEvent)
        : SkillAction(source), IsPercent(isPercent), Amount(float(amount)), Turns(turns), IsDebuff(isDebuff),
          UseFirstEvent(useFirstEvent)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(StatEntryAction, SkillAction,
             CV_NONSERIALIZED(IsPercent, Amount, Turns, IsPermanent, IsDebuff, UseFirstEvent, OncePerEffect));
};

class EvasionAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 0;
    bool IsDebuff = false;

    EvasionAction() = default;
    // `other` is not kept.
    EvasionAction(BattleUnit* source, BattleUnit* other, int32_t amount, int32_t turns, bool isDebuff)
        : SkillAction(source), Amount(amount), Turns(turns), IsDebuff(isDebuff)
    {
        (void)other;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(EvasionAction, SkillAction, CV_NONSERIALIZED(Amount, Turns, IsDebuff));
};

class StatusResistanceAction final : public SkillAction
{
public:
    bool IsPercent = false;
    int32_t Turns = 1;
    bool IsPermanent = false;
    int32_t Amount = 0;
    bool IsDebuff = false;
    bool OncePerEffect = false;

    StatusResistanceAction() = default;
    StatusResistanceAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(StatusResistanceAction, SkillAction,
             CV_NONSERIALIZED(IsPercent, Turns, IsPermanent, Amount, IsDebuff, OncePerEffect));
};

class RangedGuardAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Amount = 0;
    bool IsPermanent = false;

    RangedGuardAction() = default;
    explicit RangedGuardAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(RangedGuardAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, IsPermanent));
};

// An evasion raise on the source itself, skipped when the target already carries an effect of Id.
class SelfEvasionAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 2;

    SelfEvasionAction() = default;
    // `other` is not kept; the value survives only when the action is not handed to an effect.
    SelfEvasionAction(BattleUnit* source, BattleUnit* other, int32_t amount, int32_t value)
        : SkillAction(source), Amount(amount)
    {
        (void)other;
        Value = value;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(SelfEvasionAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};

// The modifier actions over the battle's query modifiers (Descriptors/QueryModifiers.h) and its
// barrier component:
//
//     action                   policy  component (arguments)                          new effect
//     DefenseAction            M D     PercentRateModifier (IsDebuff, %, event, Amount) amount, permanent
//     PenetrationAction        M       ValueOverrideModifier (Amount)                   not permanent
//     DefenseBonusAction       M       FlatQueryModifier (Amount, less for a debuff)    amount
//     AttackBonusAction        M       FlatBonusModifier (Amount, less for a debuff)
//     BarrierAction            R       Barrier (Id, Amount)
//     DamageTakenAction        S       SignedModifierB (Amount)
//     DamageTakenOnceAction    R       SignedModifierB (Amount), once per effect
//
// The components are the battle's: the defence one changes nothing without its percent flag, the
// penetration one replaces the armour penetration added (it has no once gate), and the two flat
// bonuses have no sign of their own, so a debuff hands them the amount negated. Each sets its
// OncePerEffect where it has one.
class DefenseAction final : public SkillAction
{
public:
    bool IsPercent = false;
    int32_t Turns = 1;
    bool IsPermanent = false;
    float Amount = 0;
    bool IsDebuff = false;
    bool UseFirstEvent = true;
    bool OncePerEffect = false;

    DefenseAction() = default;
    DefenseAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    DefenseAction(BattleUnit* source, int32_t amount, bool useFirstEvent, bool isPercent, int32_t turns)
        : SkillAction(source), IsPercent(isPercent), Turns(turns), Amount(float(amount)), UseFirstEvent(useFirstEvent)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(DefenseAction, SkillAction,
             CV_NONSERIALIZED(IsPercent, Turns, IsPermanent, Amount, IsDebuff, UseFirstEvent, OncePerEffect));
};

class PenetrationAction final : public SkillAction
{
public:
    int32_t Turns = 0;
    int32_t Amount = 0;
    bool OncePerEffect = false;
    // Kept from the constructor; no operation reads them.
    bool FlagA = false, FlagB = false, FlagC = false;

    PenetrationAction() = default;
    PenetrationAction(BattleUnit* source, bool flag) : SkillAction(source), FlagA(flag) {}
    PenetrationAction(BattleUnit* source, int32_t amount, bool flagA, bool flagB, bool flagC, bool oncePerEffect)
        : SkillAction(source), Amount(amount), OncePerEffect(oncePerEffect), FlagA(flagA), FlagB(flagB), FlagC(flagC)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(PenetrationAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, OncePerEffect, FlagA, FlagB, FlagC));
};

class DefenseBonusAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    float Amount = 0;
    bool OncePerEffect = false;
    bool IsDebuff = false;

    DefenseBonusAction() = default;
    explicit DefenseBonusAction(BattleUnit* source) : SkillAction(source) {}
    // The flag is not used.
    DefenseBonusAction(BattleUnit* source, bool flag, bool isDebuff, int32_t turns, float amount)
        : SkillAction(source), Turns(turns), Amount(amount), IsDebuff(isDebuff)
    {
        (void)flag;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(DefenseBonusAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, OncePerEffect, IsDebuff));
};

class AttackBonusAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Amount = 0;
    bool OncePerEffect = false;
    bool IsDebuff = false;

    AttackBonusAction() = default;
    explicit AttackBonusAction(BattleUnit* source) : SkillAction(source) {}
    // The flag is not used.
    AttackBonusAction(BattleUnit* source, int32_t amount, bool flag, bool isDebuff, int32_t turns)
        : SkillAction(source), Turns(turns), Amount(amount), IsDebuff(isDebuff)
    {
        (void)flag;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(AttackBonusAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, OncePerEffect, IsDebuff));
};

class BarrierAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 1;

    BarrierAction() = default;
    // `other` is not kept.
    BarrierAction(BattleUnit* source, BattleUnit* other, int32_t amount) : SkillAction(source), Amount(amount)
    {
        (void)other;
        AddNew = false;
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(BarrierAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};

class DamageTakenAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 0;

    DamageTakenAction() = default;
    explicit DamageTakenAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(DamageTakenAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};

class DamageTakenOnceAction final : public SkillAction
{
public:
    int32_t Amount = 0;
    int32_t Turns = 0;

    DamageTakenOnceAction() = default;
    DamageTakenOnceAction(BattleUnit* source, int32_t amount) : SkillAction(source), Amount(amount) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(DamageTakenOnceAction, SkillAction, CV_NONSERIALIZED(Amount, Turns));
};

// The modifier actions over the hook modifiers (Descriptors/HookModifiers.h):
//
//     action                   policy  component (arguments)
//     CriticalRateAction       R D     CriticalRateModifier (Amount, IsDebuff, %), once per effect
//     CriticalDamageAction     R       CriticalDamageModifier (Amount, no debuff, %)
//     RecoveryRateAction       W D     RecoveryModifier (true, Amount), then IsDebuff
//     MeleeGuardAction         M       MeleeGuardModifier (Amount)
class CriticalRateAction final : public SkillAction
{
public:
    bool IsPercent = false;
    int32_t Turns = 1;
    int32_t Amount = 0;
    bool IsDebuff = false;
    bool OncePerEffect = false;

    CriticalRateAction() = default;
    CriticalRateAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    CriticalRateAction(BattleUnit* source, int32_t amount, bool isPercent, int32_t turns, bool isDebuff)
        : SkillAction(source), IsPercent(isPercent), Turns(turns), Amount(amount), IsDebuff(isDebuff)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(CriticalRateAction, SkillAction, CV_NONSERIALIZED(IsPercent, Turns, Amount, IsDebuff, OncePerEffect));
};

class CriticalDamageAction final : public SkillAction
{
public:
    bool IsPercent = false;
    int32_t Turns = 1;
    int32_t Amount = 0;

    CriticalDamageAction() = default;
    CriticalDamageAction(BattleUnit* source, bool isPercent) : SkillAction(source), IsPercent(isPercent) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(CriticalDamageAction, SkillAction, CV_NONSERIALIZED(IsPercent, Turns, Amount));
};

class RecoveryRateAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Amount = 0;
    bool IsDebuff = false;

    RecoveryRateAction() = default;
    RecoveryRateAction(BattleUnit* source, int32_t amount, int32_t turns, bool isDebuff)
        : SkillAction(source), Turns(turns), Amount(amount), IsDebuff(isDebuff)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(RecoveryRateAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, IsDebuff));
};

class MeleeGuardAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Amount = 0;

    MeleeGuardAction() = default;
    explicit MeleeGuardAction(BattleUnit* source) : SkillAction(source) {}
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(MeleeGuardAction, SkillAction, CV_NONSERIALIZED(Turns, Amount));
};

// The modifier actions that strike through the play controller (Controller, the passive skills'
// stage), over the turn-end strike components (Descriptors/TurnEndStrikes.h):
//
//     action                        policy  component (arguments)                      new effect
//     TurnEndStrikeRecoveryAction   W B     TurnEndStrike (Controller, Source, Power,  amount
//                                           Rate), then RecoveryModifier (true, Amount)
//     TurnEndStrikeAction           B       TurnEndStrike (Controller, Source, Power,  amount Turns
//                                           Rate), always a new effect
//     AreaStrikeAction              W B     AreaStrike (Controller, Source, A, B, C)   amount Turns,
//                                                                                       permanent
//
// W looks for the first effect of Id holding the recovery (or area strike) component, and B spares
// a status-immune target whether or not the action lowers anything. The turn-end strike is the
// source's kind-7 action on the bearer at each of its turn ends, Power the skill slot its power
// comes from and Rate a fixed power taking its place when above 0 (a factory writes a share of
// the hit that set it off into Rate). The area strike is the source's action of kind B at slot A on
// each of its opponents on the skill cells of area code C around the cell the target stood on,
// at each of the target's turn ends; a found zone is moved to the target's cell, its turns kept.
class TurnEndStrikeRecoveryAction final : public SkillAction
{
public:
    int32_t Power = 0;
    IPassiveStage* Controller = nullptr;
    int32_t Turns = 1;
    int32_t Amount = 0;
    int32_t Rate = 0;

    TurnEndStrikeRecoveryAction() = default;
    TurnEndStrikeRecoveryAction(BattleUnit* source, IPassiveStage* controller, int32_t power, int32_t amount)
        : SkillAction(source), Power(power), Controller(controller), Amount(amount)
    {
    }
    TurnEndStrikeRecoveryAction(BattleUnit* source, IPassiveStage* controller, int32_t power, int32_t rate,
                                int32_t amount, int32_t turns)
        : SkillAction(source), Power(power), Controller(controller), Turns(turns), Amount(amount), Rate(rate)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(TurnEndStrikeRecoveryAction, SkillAction, CV_NONSERIALIZED(Power, Controller, Turns, Amount, Rate));
};

class TurnEndStrikeAction final : public SkillAction
{
public:
    int32_t Power = 0;
    IPassiveStage* Controller = nullptr;
    int32_t Turns = 1;
    float Rate = 0;

    TurnEndStrikeAction() = default;
    TurnEndStrikeAction(BattleUnit* source, IPassiveStage* controller, int32_t power, float rate)
        : SkillAction(source), Power(power), Controller(controller), Rate(rate)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(TurnEndStrikeAction, SkillAction, CV_NONSERIALIZED(Power, Controller, Turns, Rate));
};

class AreaStrikeAction final : public SkillAction
{
public:
    // Set by the factory.
    int32_t Turns = 0;
    IPassiveStage* Controller = nullptr;
    // The skill slot, the attack kind and the area code of the zone's strikes.
    int32_t A = 0, B = 0, C = 0;

    AreaStrikeAction() = default;
    AreaStrikeAction(BattleUnit* source, IPassiveStage* controller, int32_t a, int32_t b, int32_t c)
        : SkillAction(source), Controller(controller), A(a), B(b), C(c)
    {
    }
    void Apply(BattleUnit* target) override;
    cv::Str ToString() override;
    CV_CLASS(AreaStrikeAction, SkillAction, CV_NONSERIALIZED(Turns, Controller, A, B, C));
};

// One new effect holding the same component objects on every target.
class MultiComponentAction final : public SkillAction
{
public:
    int32_t Turns = 1;
    int32_t Amount = 0;
    cv::List<EffectComponent*>* Components = nullptr;

    MultiComponentAction() = default;
    // The flag is not used.
    MultiComponentAction(BattleUnit* source, cv::List<EffectComponent*>* components, bool flag)
        : SkillAction(source), Components(components)
    {
        (void)flag;
    }
    MultiComponentAction(BattleUnit* source, cv::List<EffectComponent*>* components, int32_t amount, bool flag,
                         int32_t turns)
        : SkillAction(source), Turns(turns), Amount(amount), Components(components)
    {
        (void)flag;
    }
    void Apply(BattleUnit* target) override;
    CV_CLASS(MultiComponentAction, SkillAction, CV_NONSERIALIZED(Turns, Amount, Components));
};

class CompositeAction final : public SkillAction
{
public:
    cv::List<SkillAction*>* Actions = nullptr;

    CompositeAction() = default;
    CompositeAction(BattleUnit* source, cv::List<SkillAction*>* actions) : SkillAction(source), Actions(actions) {}
    void Apply(BattleUnit* target) override;
    CV_CLASS(CompositeAction, SkillAction, CV_NONSERIALIZED(Actions));
};
}  // namespace Game::Passive

// The recovery record, which the unit and its handlers name, comes with the action base.
#include "Game/Battle/Passive/StatusActions.h"
