/*
 * Turns fired passive skills into effects on battle units. An Apply first looks among the target's
 * effects for one with the action's Id to renew, extend or leave alone, and otherwise builds a
 * unit effect, attaches its components and adds it to the unit. Actions that test status immunity
 * do so after that lookup, so immunity bars a new effect but not the renewal of one already
 * carried. Id, Value and Reporter must be set before Apply runs, because the lookup and each new
 * effect read them.
 */
#include "Game/Battle/Passive/SkillActions.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookModifiers.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/TurnEndStrikes.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/Units/RangedGuardSkill.h"
#include "Kits/Corvic/Delegate.h"

namespace Game::Passive
{
namespace
{
// The first effect of the id holding a component of the class (effects of the id without one are
// passed over); null when none.
template <class C>
UnitEffect* FindActionEffectWith(BattleUnit* holder, int32_t id)
{
    // The holder is dereferenced unchecked, so callers pass it through RequireUnit first.
    for (UnitEffect* effect : *holder->effects)
        if (effect->SkillId == id && effect->GetComponent<C>() != nullptr)
            return effect;
    return nullptr;
}

// Merge: a matching effect renews its turns when it has a component of the class, else takes a
// new one. True when a matching effect was found (nothing new is built then).
template <class C, class Make>
bool MergeIntoActionEffect(const SkillAction& action, BattleUnit* holder, int32_t turns, Make make)
{
    // With AddNew set the lookup is skipped altogether, so repeated applications put several
    // effects of one Id side by side.
    if (action.AddNew)
        return false;
    UnitEffect* found = action.FindOwnEffect(holder);
    if (found == nullptr)
        return false;
    // Only the first effect of the Id is examined. If it lacks the component, it gains one but
    // keeps its present turns, even when a later effect of the same Id holds the class.
    if (found->GetComponent<C>() != nullptr)
        found->set_Turns(uint16_t(turns));
    else
        found->Attach(holder, make());
    return true;
}

// Returns the unit it checked, so the test can sit inside a larger expression, as in
// FindOwnEffect.
BattleUnit* RequireUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    return unit;
}
}  // namespace

SkillAction::SkillAction(BattleUnit* source) : Source(source) {}

// Source is stored as a plain object, so the typed pointer is cast anew at each read.
// SelfEvasionAction checks the result for null before using it.
BattleUnit* SkillAction::get_Source() const { return cv::As<BattleUnit>(Source); }
void SkillAction::set_Source(BattleUnit* source) { Source = source; }

cv::Str SkillAction::ToString() { return cv::EmptyString(); }

void SkillAction::ApplyToTargets()
{
    if (Targets == nullptr)
        cv::ThrowNullReference();
    // Since the count is read again at each step, a target appended to the list while Apply runs
    // is visited in the same pass.
    for (int32_t i = 0; i < Targets->get_Count(); ++i)
        Apply((*Targets)[i]);
}

UnitEffect* SkillAction::FindOwnEffect(BattleUnit* holder) const
{
    for (UnitEffect* effect : *RequireUnit(holder)->effects)
        if (effect->SkillId == Id)
            return effect;
    return nullptr;
}

// The removal callback is bound to the holder, so the result must be added to that same unit, not
// to another.
UnitEffect* SkillAction::MakeEffect(BattleUnit* holder, System::Object* effectSource, int32_t turns, float amount) const
{
    // The mask keeps the turns within 16 bits: 3 stays 3, 65537 becomes 1 and -1 becomes 65535.
    return cv::New<UnitEffect>(Id, Value, effectSource, cv::Bind<&BattleUnit::OnEffectRemoved>(holder), Reporter,
                               uint16_t(uint32_t(turns) & 0xFFFFu), amount);
}

void SkillAction::ReportTo(BattleUnit* unit, int32_t amount, bool withText)
{
    if (Reporter == nullptr)
        return;
    auto* texts = cv::New<cv::List<cv::Str>>();
    if (withText)
        texts->Add(ToString());
    Reporter->Invoke(unit, Id, texts, Value, amount);
}

// Attaching comes first because AddEffect announces and lists the effect, which must already hold
// its component by then.
void SkillAction::AttachAndAdd(BattleUnit* holder, UnitEffect* effect, EffectComponent* component)
{
    effect->Attach(holder, component);
    holder->AddEffect(effect);
}

// --- the modifier actions ------------------------------------------------------------------------

void StatusPowerAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // One builder serves both the merge and the new effect, so the two get the same arguments, and
    // no component is created when only the turns are renewed.
    auto make = [this] { return cv::New<StatusPowerModifierComponent>(Amount, IsDebuff, IsPercent); };
    if (MergeIntoActionEffect<StatusPowerModifierComponent>(*this, target, Turns, make))
        return;
    if (IsDebuff && target->IsStatusImmune())
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    // Set before AttachAndAdd, so the flag is in place when the effect is announced and listed.
    effect->IsPermanent = IsPermanent;
    AttachAndAdd(target, effect, make());
}

void StatEntryAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // Written out instead of using MergeIntoActionEffect because renewal here also has to announce
    // the effect again.
    if (!AddNew)
        if (UnitEffect* found = FindOwnEffect(target))
        {
            if (found->GetComponent<StatModifierComponent>() != nullptr)
            {
                // An effect announces itself only once, so the mark has to be cleared or the
                // Announce below would do nothing. The turns are set in between, so the new count
                // is in place when it runs.
                found->ClearAnnounced();
                found->set_Turns(uint16_t(Turns));
                found->Announce();
            }
            else
            {
                // The found effect gains the component without a change to its turns and without
                // another announcement.
                auto* component = cv::New<StatModifierComponent>(IsDebuff, IsPercent, UseFirstEvent, Amount);
                component->ApplyOnce = OncePerEffect;
                found->Attach(target, component);
            }
            return;
        }
    if (IsDebuff && target->IsStatusImmune())
        return;
    auto* component = cv::New<StatModifierComponent>(IsDebuff, IsPercent, UseFirstEvent, Amount);
    component->ApplyOnce = OncePerEffect;
    UnitEffect* effect = MakeEffect(target, Source, Turns, Amount);
    effect->IsPermanent = IsPermanent;
    AttachAndAdd(target, effect, component);
}

void EvasionAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // An effect already there ends the call untouched: neither its turns nor its amount is
    // renewed, whatever component it holds.
    if (!AddNew && FindOwnEffect(target) != nullptr)
        return;
    if (IsDebuff && target->IsStatusImmune())
        return;
    auto* component = cv::New<EvasionModifierComponent>(Amount, IsDebuff, false);
    // The target is passed twice, as holder and as effect source, so the effect does not name the
    // action's Source.
    AttachAndAdd(target, MakeEffect(target, target, Turns, float(Amount)), component);
}

void StatusResistanceAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] {
        auto* component = cv::New<StatusResistanceModifierComponent>(Amount, IsDebuff, IsPercent);
        // The gate is set inside the builder so that a component merged into an existing effect
        // carries it as well.
        component->ApplyOnce = OncePerEffect;
        return component;
    };
    if (MergeIntoActionEffect<StatusResistanceModifierComponent>(*this, target, Turns, make))
        return;
    if (IsDebuff && target->IsStatusImmune())
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    effect->IsPermanent = IsPermanent;
    AttachAndAdd(target, effect, make());
}

void RangedGuardAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] { return cv::New<RangedGuardModifierComponent>(Amount); };
    if (MergeIntoActionEffect<RangedGuardModifierComponent>(*this, target, Turns, make))
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    effect->IsPermanent = IsPermanent;
    AttachAndAdd(target, effect, make());
}

void SelfEvasionAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (!AddNew && FindOwnEffect(target) != nullptr)
        return;
    // The lookup was on the target, but from here on the source is the holder, so the removal
    // callback and AddEffect concern the source. A missing source raises only once the skip test
    // has passed.
    BattleUnit* holder = RequireUnit(get_Source());
    AttachAndAdd(holder, MakeEffect(holder, Source, Turns, float(Amount)),
                 cv::New<EvasionModifierComponent>(Amount, false, false));
}

// --- the modifier actions over the query modifiers and the barrier ----------------------------------

namespace
{
// Refresh: a matching effect (AddNew false) takes the turns; true when one was found.
bool RefreshActionEffect(const SkillAction& action, BattleUnit* holder, int32_t turns)
{
    if (action.AddNew)
        return false;
    // Matches on the Id alone, without asking which component the effect holds; that component
    // stays exactly as it was built.
    UnitEffect* found = action.FindOwnEffect(holder);
    if (found == nullptr)
        return false;
    found->set_Turns(uint16_t(turns));
    return true;
}

// The component with its once gate and its debuff mark.
template <class C>
C* Gated(C* component, bool once, bool debuff)
{
    // Returns the component in its own type, so a call can wrap cv::New and still be passed on as
    // an argument.
    component->ApplyOnce = once;
    component->IsDebuff = debuff;
    return component;
}
}  // namespace

void DefenseAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] {
        // The flags go in as integers: a percent debuff on the second event passes 1, 1, 0 and
        // then Amount, unsigned by the debuff.
        return Gated(cv::New<PercentRateModifier>(IsDebuff ? 1 : 0, IsPercent ? 1 : 0, UseFirstEvent ? 1 : 0, Amount),
                     OncePerEffect, IsDebuff);
    };
    if (MergeIntoActionEffect<PercentRateModifier>(*this, target, Turns, make))
        return;
    if (IsDebuff && target->IsStatusImmune())
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, Amount);
    effect->IsPermanent = IsPermanent;
    AttachAndAdd(target, effect, make());
}

void PenetrationAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] { return Gated(cv::New<ValueOverrideModifier>(float(Amount)), OncePerEffect, false); };
    if (MergeIntoActionEffect<ValueOverrideModifier>(*this, target, Turns, make))
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    // There is no field to make this effect permanent; its length rests on Turns, which starts at
    // 0 and which no constructor here sets.
    effect->IsPermanent = false;
    AttachAndAdd(target, effect, make());
}

void DefenseBonusAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] {
        auto* component = Gated(cv::New<FlatQueryModifier>(0), OncePerEffect, IsDebuff);
        // The sign is put in here: Amount 5 gives the component 5, or -5 for a debuff.
        component->Amount = IsDebuff ? -Amount : Amount;
        return component;
    };
    if (MergeIntoActionEffect<FlatQueryModifier>(*this, target, Turns, make))
        return;
    // The effect records Amount without the sign change, so a debuff of 5 has 5 on the effect and
    // -5 in its component.
    AttachAndAdd(target, MakeEffect(target, Source, Turns, Amount), make());
}

void AttackBonusAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] {
        // IsDebuff decides only the sign and the mark here; status immunity is not consulted. An
        // Amount of 10 as a debuff gives the component -10 while the effect keeps 10.
        return Gated(cv::New<FlatBonusModifier>(IsDebuff ? -Amount : Amount), OncePerEffect, IsDebuff);
    };
    if (MergeIntoActionEffect<FlatBonusModifier>(*this, target, Turns, make))
        return;
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)), make());
}

void BarrierAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // A second application only sets the turns. The barrier component in place is not rebuilt, so
    // it is not filled up to Amount again.
    if (RefreshActionEffect(*this, target, Turns))
        return;
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)), cv::New<Barrier>(Id, float(Amount)));
}

void DamageTakenAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (!AddNew && FindOwnEffect(target) != nullptr)
        return;
    // Amount goes to the component with the sign it has; the action neither negates it nor marks
    // it as a debuff.
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)), cv::New<SignedModifierB>(float(Amount)));
}

void DamageTakenOnceAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (RefreshActionEffect(*this, target, Turns))
        return;
    // The once gate is fixed to true here, where other actions take it from their OncePerEffect
    // field.
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)),
                 Gated(cv::New<SignedModifierB>(float(Amount)), true, false));
}

// --- the modifier actions over the hook modifiers ------------------------------------------------

void CriticalRateAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // Renewal changes the turns alone: if Amount went from 20 to 30 between two applications, the
    // component would still hold 20.
    if (RefreshActionEffect(*this, target, Turns))
        return;
    if (IsDebuff && target->IsStatusImmune())
        return;
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)),
                 Gated(cv::New<CriticalRateModifierComponent>(Amount, IsDebuff, IsPercent), OncePerEffect, IsDebuff));
}

void CriticalDamageAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (RefreshActionEffect(*this, target, Turns))
        return;
    // The debuff argument is fixed to false, and so there is no immunity test before this.
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)),
                 cv::New<CriticalDamageModifierComponent>(Amount, false, IsPercent));
}

void RecoveryRateAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // An effect of the same Id without a recovery component does not count, so a new effect is
    // then added beside it. AddNew is not read, so it cannot force a second one.
    if (UnitEffect* found = FindActionEffectWith<RecoveryModifierComponent>(target, Id))
    {
        found->set_Turns(uint16_t(Turns));
        // The announced mark is not cleared first, unlike in StatEntryAction, so an effect that
        // has already been announced stays quiet.
        found->Announce();
        return;
    }
    if (IsDebuff && target->IsStatusImmune())
        return;
    auto* component = cv::New<RecoveryModifierComponent>(true, float(Amount));
    component->IsDebuff = IsDebuff;
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)), component);
}

void MeleeGuardAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    auto make = [this] { return cv::New<MeleeGuardModifierComponent>(Amount); };
    // An effect of this Id that lacks the guard component receives one here, and no second effect
    // is added.
    if (MergeIntoActionEffect<MeleeGuardModifierComponent>(*this, target, Turns, make))
        return;
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Amount)), make());
}

// --- the modifier actions that strike through the play controller ---------------------------------

void TurnEndStrikeRecoveryAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    // The recovery component stands for the pair: finding it means the strike was attached with
    // it, so renewing the one effect's turns prolongs both.
    if (UnitEffect* found = FindActionEffectWith<RecoveryModifierComponent>(target, Id))
    {
        found->set_Turns(uint16_t(Turns));
        found->Announce();
        return;
    }
    // No IsDebuff is involved: an immune target is spared the strike and the recovery change
    // together.
    if (target->IsStatusImmune())
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    // The strike is attached by hand because AttachAndAdd takes a single component. Both must be
    // on the effect before AddEffect, so the recovery component goes last, through that helper.
    effect->Attach(target, cv::New<TurnEndStrikeComponent>(Controller, get_Source(), Power, float(Rate)));
    AttachAndAdd(target, effect, cv::New<RecoveryModifierComponent>(true, float(Amount)));
}

// There is no lookup, so each application adds another effect and several strikes can run on one
// unit side by side.
void TurnEndStrikeAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (target->IsStatusImmune())
        return;
    // Having no Amount, the action records its turns as the effect's amount: Turns 3 gives 3 turns
    // and an amount of 3.
    AttachAndAdd(target, MakeEffect(target, Source, Turns, float(Turns)),
                 cv::New<TurnEndStrikeComponent>(Controller, get_Source(), Power, Rate));
}

void AreaStrikeAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (UnitEffect* found = FindActionEffectWith<AreaStrikeComponent>(target, Id))
    {
        // The existing zone moves to where the target stands now. Its turns, and the source and
        // strike settings it was built with, stay unchanged.
        found->GetComponent<AreaStrikeComponent>()->MoveTo(target->get_Cell());
        found->Announce();
        return;
    }
    if (target->IsStatusImmune())
        return;
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Turns));
    effect->IsPermanent = true;
    AttachAndAdd(target, effect, cv::New<AreaStrikeComponent>(Controller, get_Source(), A, B, C));
}

void MultiComponentAction::Apply(BattleUnit* target)
{
    RequireUnit(target);
    if (!AddNew)
        if (UnitEffect* found = FindOwnEffect(target))
        {
            // The effect is announced before its turns are set, the reverse of StatEntryAction, so
            // Announce runs while the old count is still in place.
            found->ClearAnnounced();
            found->Announce();
            found->set_Turns(uint16_t(Turns));
            return;
        }
    // Checked only when a new effect is needed; renewing a found one works without the list.
    if (Components == nullptr)
        cv::ThrowNullReference();
    UnitEffect* effect = MakeEffect(target, Source, Turns, float(Amount));
    // Each target gets its own effect but the same component objects, so any state a component
    // keeps is common to all of them. An empty list still adds an effect, with no components.
    for (int32_t i = 0; i < Components->get_Count(); ++i)
        effect->Attach(target, (*Components)[i]);
    target->AddEffect(effect);
}

void CompositeAction::Apply(BattleUnit* target)
{
    if (Actions == nullptr)
        cv::ThrowNullReference();
    // Each action works with its own Id, Source and Reporter; only the target is handed down. If
    // one raises, the effects of those before it remain. With an empty list nothing happens, even
    // for a null target.
    for (int32_t i = 0; i < Actions->get_Count(); ++i)
        (*Actions)[i]->Apply(target);
}

// --- display texts ---------------------------------------------------------------------------------

cv::Str StatusPowerAction::ToString() { return CV_LIT(u"Status power"); }
cv::Str StatEntryAction::ToString() { return CV_LIT(u"Attack power"); }
cv::Str EvasionAction::ToString() { return CV_LIT(u"Evasion"); }
cv::Str StatusResistanceAction::ToString() { return CV_LIT(u"Status resistance"); }
cv::Str RangedGuardAction::ToString() { return CV_LIT(u"Ranged guard"); }
cv::Str SelfEvasionAction::ToString() { return CV_LIT(u"Evasion"); }
// The only text here that depends on a field: UseFirstEvent, also passed to the rate modifier,
// chooses between the two defences.
cv::Str DefenseAction::ToString() { return UseFirstEvent ? CV_LIT(u"Defence") : CV_LIT(u"Magic defence"); }
cv::Str PenetrationAction::ToString() { return CV_LIT(u"Penetration"); }
cv::Str DefenseBonusAction::ToString() { return CV_LIT(u"Defence bonus"); }
cv::Str AttackBonusAction::ToString() { return CV_LIT(u"Damage bonus"); }
cv::Str BarrierAction::ToString() { return CV_LIT(u"Barrier"); }
cv::Str DamageTakenAction::ToString() { return CV_LIT(u"Damage taken"); }
cv::Str DamageTakenOnceAction::ToString() { return CV_LIT(u"Damage taken"); }
cv::Str CriticalRateAction::ToString() { return CV_LIT(u"Critical rate"); }
cv::Str CriticalDamageAction::ToString() { return CV_LIT(u"Critical damage"); }
cv::Str RecoveryRateAction::ToString() { return CV_LIT(u"Recovery"); }
cv::Str MeleeGuardAction::ToString() { return CV_LIT(u"Melee guard"); }
cv::Str TurnEndStrikeRecoveryAction::ToString() { return CV_LIT(u"Lingering strike"); }
cv::Str TurnEndStrikeAction::ToString() { return CV_LIT(u"Lingering strike"); }
cv::Str AreaStrikeAction::ToString() { return CV_LIT(u"Area strike"); }
}  // namespace Game::Passive
