/*
 * Lets effects change a battle unit's values or fire triggers while applied, and carries them
 * across a save. Apply records the unit's key and calls the variant's Hook, which for most
 * variants joins a handler to the unit's UnitVariantEvents table or its own handler chains; Remove
 * undoes this. The joined handlers then adjust one shared value or accumulator by reference. After
 * a resume, Load must come before Reattach, which looks the unit up by the loaded key. The kind
 * effects work apart from this: their ApplyTo writes straight into slots of the same table.
 */
#include "Game/Battle/Support/VariantEffects.h"

#include <atomic>
#include <cmath>

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// The table is made on first use, so the result is never null and even a caller that only reads
// creates it. The cast is unchecked: nothing but a UnitVariantEvents may be stored in the field.
UnitVariantEvents* BattleUnit::GetVariantEvents()
{
    if (VariantEvents == nullptr)
        VariantEvents = cv::New<UnitVariantEvents>();
    return static_cast<UnitVariantEvents*>(VariantEvents);
}

namespace
{
// Adds or removes a handler without a lock. A failed exchange reloads seen with the current chain,
// and the new chain is built from it again on the next pass, so a change made in between is kept.
// The weak form may also fail without cause, which costs just another pass.
template <class D>
void JoinEvent(D*& event, D* handler, bool on)
{
    std::atomic_ref<D*> slot(event);
    D* seen = slot.load();
    while (!slot.compare_exchange_weak(seen, on ? D::Combine(seen, handler) : D::Remove(seen, handler)))
    {
    }
}
}  // namespace

void UnitVariantEvents::Join(ValueModifierHook*& event, ValueModifierHook* handler, bool on) { JoinEvent(event, handler, on); }
void UnitVariantEvents::Join(StatModifierHook*& event, StatModifierHook* handler, bool on) { JoinEvent(event, handler, on); }

float UnitVariantEvents::RaiseValue(ValueModifierHook* event, float value) { return BattleUnit::RunHook(event, value); }
float UnitVariantEvents::RaiseStat(StatModifierHook* event, float base) { return BattleUnit::HookDelta(event, base); }

// --- the shared state --------------------------------------------------------------------------

VariantEffect::VariantEffect() : state(cv::New<EventSubscriptionState>()) {}

void VariantEffect::Apply(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // Recorded before hooking, so a Save made at any time while the variant is hooked names its
    // unit.
    state->unitId = unit->GetControllerData();
    Hook(unit, true);
}

void VariantEffect::Remove(BattleUnit* unit)
{
    if (unit != nullptr)
        Hook(unit, false);
    // Cleared even for a null unit, so that a state saved after removal is not hooked again by
    // Reattach.
    state->unitId = 0;
}

cv::Str VariantEffect::Save()
{
    // The live values sit in the effect's own fields and are copied into the state only here. The
    // unit key is not copied, since Apply and Remove keep it current in the state itself.
    state->amount = Amount;
    state->negative = IsDebuff;
    state->flag = GetSavedFlag();
    state->once = ApplyOnce;
    state->count = ApplyCount;
    return JsonUtil::Serialize(state);
}

void VariantEffect::Load(cv::Str json) { LoadRecord(json); }

bool VariantEffect::LoadRecord(cv::Str json)
{
    auto* loaded = static_cast<EventSubscriptionState*>(
        ReadSavedState(json, EventSubscriptionState::StaticClass(), cv::Str(GetClass()->name)));
    // Infinity or NaN would spread through every sum the handler adds to, so such a record is
    // refused as a whole rather than in part.
    if (loaded != nullptr && !std::isfinite(loaded->amount))
    {
        GameLog::Error(cv::Format(CV_LIT(u"{0}: the saved amount is not a number; the effect starts from its defaults."),
                                  cv::Str(GetClass()->name)));
        loaded = nullptr;
    }
    if (loaded == nullptr)
    {
        // The defaults: the constructor's amount, no flags, no count and no unit to reattach to.
        state = cv::New<EventSubscriptionState>();
        IsDebuff = false;
        ApplyOnce = false;
        ApplyCount = 0;
        SetSavedFlag(false);
        return false;
    }
    state = loaded;
    Amount = loaded->amount;
    IsDebuff = loaded->negative;
    SetSavedFlag(loaded->flag);
    ApplyOnce = loaded->once;
    ApplyCount = loaded->count;
    return true;
}

BattleUnit* VariantEffect::SavedUnit() const
{
    if (state->unitId == 0)
        return nullptr;
    return BattleUnitList::get_Instance()->FindUnitByKey(state->unitId);
}

void VariantEffect::Reattach()
{
    // Hooks directly instead of going through Apply: the loaded state already holds the key.
    // Calling it on a variant that is still hooked would join the handler a second time.
    if (BattleUnit* unit = SavedUnit())
        Hook(unit, true);
}

// --- the bonus modifiers -----------------------------------------------------------------------

void ChanceModifier::OnChance(float& accumulator)
{
    if (Counted())
        accumulator += ComputeValue();
}

void ChanceModifier::Hook(BattleUnit* unit, bool on)
{
    // The delegate is bound anew for removal too, so taking it out relies on D::Remove matching it
    // with the one joined earlier.
    UnitVariantEvents::Join(unit->GetVariantEvents()->ChanceBonus, cv::Bind<&ChanceModifier::OnChance>(this), on);
}

cv::Str ChanceModifier::DisplayText() { return IsDebuff ? CV_LIT(u"Chance down") : CV_LIT(u"Chance up"); }

StatModifierA::StatModifierA(int32_t value, bool negative, bool percent) : IsPercent(percent)
{
    Amount = float(value);
    IsDebuff = negative;
}

void StatModifierA::OnStat(float& accumulator, float& base)
{
    if (!Counted())
        return;
    // The share is taken from base, not from the accumulator, so percentages do not compound: two
    // +10% modifiers on base 200 add 20 each, 40 in all. The sign goes in before truncation toward
    // zero, so 15% of 90 gives 13 or -13.
    float v = Signed(Amount);
    if (IsPercent)
        v = float(TruncToInt32(v / 100.0f * base));
    accumulator += v;
}

void StatModifierA::Hook(BattleUnit* unit, bool on)
{
    UnitVariantEvents::Join(unit->GetVariantEvents()->StatBonusA, cv::Bind<&StatModifierA::OnStat>(this), on);
}

cv::Str StatModifierA::DisplayText()
{
    if (IsPercent)
        return IsDebuff ? CV_LIT(u"Stat down (%)") : CV_LIT(u"Stat up");
    return IsDebuff ? CV_LIT(u"Stat up") : CV_LIT(u"Stat up (flat)");
}

StatModifierB::StatModifierB(int32_t value, bool negative, bool percent) : IsPercent(percent)
{
    Amount = float(value);
    IsDebuff = negative;
}

void StatModifierB::OnStat(float& accumulator, float& base)
{
    if (!Counted())
        return;
    if (!IsPercent)
    {
        accumulator += Signed(Amount);
        return;
    }
    // At least one point of the base's share, with the sign of the negative flag.
    const int32_t share = TruncToInt32(std::fabs(Amount / 100.0f * base));
    // For 5% of base 10 the share 0.5 truncates to 0 and is raised to 1, or to -1 with the
    // negative flag. Because of the absolute value, the sign of Amount itself has no effect in
    // percent mode.
    accumulator += Signed(float(share > 1 ? share : 1));
}

void StatModifierB::Hook(BattleUnit* unit, bool on)
{
    UnitVariantEvents::Join(unit->GetVariantEvents()->StatBonusB, cv::Bind<&StatModifierB::OnStat>(this), on);
}

// --- the unit id and key -------------------------------------------------------------------------

void UnitIdEffect::Apply(BattleUnit* unit)
{
    if (unit != nullptr)
        unitId = unit->GetControllerData();
}

cv::Str UnitIdEffect::Save() { return cv::Format(CV_LIT(u"{0}"), unitId); }

void UnitIdEffect::Load(cv::Str text)
{
    unitId = 0;
    const int32_t length = text.IsNull() ? 0 : text.Length();
    const char16_t* chars = text.IsNull() ? nullptr : text.Chars();
    int32_t i = length > 0 && chars[0] == u'-' ? 1 : 0;
    // Refuses null, empty text and a lone minus sign, none of which leaves a digit to read.
    bool valid = i < length;
    uint64_t magnitude = 0;
    // The negative range reaches one further than the positive one, so the smallest 64-bit key can
    // be read back as well.
    const uint64_t limit = i == 1 ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; valid && i < length; ++i)
    {
        const char16_t c = chars[i];
        // Tests for overflow before multiplying. At magnitude 922337203685477580 a final 7 still
        // fits a positive key; an 8 is accepted only after a minus sign.
        if (c < u'0' || c > u'9' || magnitude > (limit - uint64_t(c - u'0')) / 10)
            valid = false;
        else
            magnitude = magnitude * 10 + uint64_t(c - u'0');
    }
    if (!valid)
    {
        GameLog::Error(CV_LIT(u"UnitIdEffect: the saved state is not a unit key; the effect starts without a unit."));
        return;
    }
    const bool negative = length > 0 && chars[0] == u'-';
    // Negated while unsigned, because the magnitude of the smallest key has no positive int64_t
    // form.
    unitId = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

void UnitKeyOverrideEffect::Hook(BattleUnit* unit, bool on)
{
    // Unhooking does nothing here, since Remove is overridden and restores the key itself.
    if (!on)
        return;
    UnitVariantEvents* events = unit->GetVariantEvents();
    // Overlapping overrides must be removed last first. With key 7, A sets 20 and keeps 7, then B
    // sets 30 and keeps 20; removing B and then A brings back 20 and then 7.
    savedKey = events->Key;
    events->Key = TruncToInt32(Amount);
}

void UnitKeyOverrideEffect::Remove(BattleUnit* unit)
{
    if (unit != nullptr)
        unit->GetVariantEvents()->Key = savedKey;
    state->unitId = 0;
    Amount = 0;
    savedKey = 0;
}

// --- the value modifiers -----------------------------------------------------------------------

void SignedValueEffect::OnValue(float& value)
{
    if (Counted())
        value += Signed(Amount);
}

void RateModifierEffect::Hook(BattleUnit* unit, bool on)
{
    UnitVariantEvents::Join(unit->GetVariantEvents()->RateModifier, cv::Bind<&SignedValueEffect::OnValue>(this), on);
}

cv::Str RateModifierEffect::DisplayText() { return IsDebuff ? CV_LIT(u"Rate down") : CV_LIT(u"Rate up"); }

void PercentModifierEffect::Hook(BattleUnit* unit, bool on)
{
    UnitVariantEvents::Join(unit->GetVariantEvents()->PercentModifier, cv::Bind<&SignedValueEffect::OnValue>(this), on);
}

cv::Str PercentModifierEffect::DisplayText() { return IsDebuff ? CV_LIT(u"Percent down") : cv::EmptyString(); }

void StatBonusEffect::OnValue(float& value)
{
    // The negative flag is not applied here, it only selects the label: a reduction needs a
    // negative Amount.
    if (Counted())
        value += Amount;
}

void StatBonusEffect::Hook(BattleUnit* unit, bool on)
{
    UnitVariantEvents::Join(unit->GetVariantEvents()->StatBonus, cv::Bind<&StatBonusEffect::OnValue>(this), on);
}

cv::Str StatBonusEffect::DisplayText() { return IsDebuff ? CV_LIT(u"Stat bonus down") : CV_LIT(u"Stat bonus up"); }

// --- the triggers --------------------------------------------------------------------------------

PairTriggerEffect::PairTriggerEffect(int64_t pairId, BattleUnit* pairTarget, float amount)
    : id(pairId), target(pairTarget), trigger(TriggerParams::Make(amount, pairTarget, 0, 0))
{
    Amount = amount;
}

// One trigger, built in the constructor, is handed over on each hit without asking the once gate.
// Neither it nor the target is part of the saved record.
void PairTriggerEffect::OnBeforeHit(BattleUnit*, BattleUnit*)
{
    if (target != nullptr)
        target->ApplyEffect(trigger);
}

void PairTriggerEffect::Hook(BattleUnit* unit, bool on)
{
    UnitPairHandler* handler = cv::Bind<&PairTriggerEffect::OnBeforeHit>(this);
    if (on)
        unit->AddKind9Handler(handler);
    else
        unit->RemoveKind9Handler(handler);
}

void Kind4TriggerEffect::OnTurnEnd(BattleUnit* unit)
{
    if (unit != nullptr && Counted())
    {
        lastTrigger = TriggerParams::Make(Amount, unit, TriggerFlag ? 1 : 0, 0);
        unit->ApplyEffect(lastTrigger);
    }
    // The chain goes on whether or not the gate let the trigger through.
    if (unitCallback != nullptr)
        unitCallback->Invoke(unit);
}

void Kind4TriggerEffect::Hook(BattleUnit* unit, bool on)
{
    UnitHandler* handler = cv::Bind<&Kind4TriggerEffect::OnTurnEnd>(this);
    if (on)
    {
        // unitCallback goes along with the handler; whatever it holds afterwards is what OnTurnEnd
        // invokes to continue the chain.
        unit->AddTurnEndHandler(handler, unitCallback);
        return;
    }
    unit->RemoveKind4Handler(handler);
    // Dropped on removal so that a later turn end cannot run a chain this effect has left.
    unitCallback = nullptr;
}

// --- the periodic action ----------------------------------------------------------------------

bool PeriodicActionEffect::OnEvent(BattleUnit* subject)
{
    ++counter;
    if (counter != period)
        return false;
    Act(subject);
    // Back to 0, not to the starting 1, so later gaps are a full period while the first is one
    // event shorter.
    counter = 0;
    return true;
}

void PeriodicActionEffect::Act(BattleUnit* subject)
{
    if (owner == nullptr || subject == nullptr)
        return;
    cv::List<BattleUnit*>* units = BattleUnitList::get_Instance()->GetOpponents(owner);
    cv::List<GridCell>* area = BattleCalc::get_Instance()->GetTargetCells(pattern, subject->get_Cell(), owner);
    if (controller != nullptr)
        controller->MarkCells(area, kDisplayMode);
    // Walked by index with the count read again on each pass, so an action that shortens the list
    // cannot push the index past its end.
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        BattleUnit* unit = (*units)[i];
        if (unit == nullptr || !area->Contains(unit->get_View()))
            continue;
        // Counts the units reached, also when there is no controller to resolve the action.
        ++actions;
        if (controller != nullptr)
            controller->ResolveAction(owner, unit, kActionKind, power, 0, 0.0f);
    }
}

cv::Str PeriodicActionEffect::Save()
{
    // Must precede the base's Save, which turns the state into text.
    state->counter = counter;
    return VariantEffect::Save();
}

void PeriodicActionEffect::Load(cv::Str json)
{
    // A refused text starts the period afresh (the counter's first value).
    counter = LoadRecord(json) ? state->counter : 1;
}

// --- the kind effects -----------------------------------------------------------------------------

KindEffect* KindEffect::ApplyTo(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    // Kind, flag and amount of this effect are not copied, and Owner is set on the stored object
    // rather than on this one.
    auto* stored = cv::New<KindEffect>();
    stored->Owner = unit;
    unit->GetVariantEvents()->Descriptor = stored;
    return stored;
}

bool TargetDropEffect::Check()
{
    if (Owner == nullptr)
        return false;
    UnitVariantEvents* events = Owner->GetVariantEvents();
    // Teams are compared at the time of the call, so a target that has changed sides since it was
    // chosen is noticed at the next check.
    if (events->Target != nullptr && events->Target->GetTeam() != Owner->GetTeam())
        events->Target = nullptr;
    return false;
}

KindEffect* TargetDropEffect::ApplyTo(BattleUnit* unit)
{
    // Runs first because it throws on a null unit, before the unit is used below.
    KindEffect* stored = KindEffect::ApplyTo(unit);
    unit->GetVariantEvents()->Target = nullptr;
    return stored;
}

KindEffect* Kind5TriggerEffect::ApplyTo(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    // Stored before the trigger is handed over, so code run by ApplyEffect already finds the
    // record on the unit.
    unit->GetVariantEvents()->LinkedRecord = cv::New<KindEffect>();
    unit->ApplyEffect(TriggerParams::Make(Amount, unit, TriggerFlag ? 1 : 0, 0));
    // Nothing goes into the descriptor slot here, so callers of ApplyTo must be ready for null
    // from this kind.
    return nullptr;
}

void RegisterVariantEffectClasses(cv::Image* image)
{
    // A new variant belongs below its base, as RateModifierEffect follows SignedValueEffect and
    // the kind variants follow KindEffect.
    cv::RegisterClass<UnitVariantEvents>(image);
    cv::RegisterClass<EventSubscriptionState>(image);
    cv::RegisterClass<VariantEffect>(image);
    cv::RegisterClass<ChanceModifier>(image);
    cv::RegisterClass<StatModifierA>(image);
    cv::RegisterClass<StatModifierB>(image);
    cv::RegisterClass<UnitIdEffect>(image);
    cv::RegisterClass<UnitKeyOverrideEffect>(image);
    cv::RegisterClass<SignedValueEffect>(image);
    cv::RegisterClass<RateModifierEffect>(image);
    cv::RegisterClass<PercentModifierEffect>(image);
    cv::RegisterClass<StatBonusEffect>(image);
    cv::RegisterClass<PairTriggerEffect>(image);
    cv::RegisterClass<Kind4TriggerEffect>(image);
    cv::RegisterClass<PeriodicActionEffect>(image);
    cv::RegisterClass<KindEffect>(image);
    cv::RegisterClass<TargetDropEffect>(image);
    cv::RegisterClass<MarkerEffect>(image);
    cv::RegisterClass<Kind5Effect>(image);
    cv::RegisterClass<Kind5TriggerEffect>(image);
}
}  // namespace Game
