/*
 * A strike effect is built once in Execute and then lives on the caster, where turn-end handlers
 * do the work. Prepare has to come first, because Execute reads the record, caster and level
 * values it stores. The component passes apply and remove on to its children, so the extras last
 * as long as the strike itself. Turn-end handlers form a chain, and each Run must pass control on
 * or the bearer's turn end stops there.
 */
#include "Game/Battle/Units/RepeatStrikeSkill.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Skills/DamageSkill.h"

namespace Game
{
void TurnEndRecoveryComponent::Run(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    if (TryCount())
        unit->ApplyRecoveryRecord(cv::New<EffectRecordAction>(unit, IsPercent, Amount), false);
    // This stands outside the gate: a refused count skips the recovery but still lets the turn end
    // go on.
    Continue(unit);
}

cv::Str TurnEndRecoveryComponent::DisplayText() { return CV_LIT(u"HP recovered at turn end"); }

RepeatStrikeComponent::RepeatStrikeComponent() : Children(cv::New<cv::List<EffectComponent*>>()) {}

RepeatStrikeComponent::RepeatStrikeComponent(ITriggerStage* presenter, BattleUnit* caster, int32_t skillId, int32_t slot)
    : Presenter(presenter), Slot(slot), Caster(caster), Children(cv::New<cv::List<EffectComponent*>>())
{
    SkillId = skillId;
}

void RepeatStrikeComponent::Apply(BattleUnit* bearer)
{
    HookedTrigger::Apply(bearer);
    for (EffectComponent* child : *Children)
        child->Apply(bearer);
}

void RepeatStrikeComponent::Remove(BattleUnit* bearer)
{
    HookedTrigger::Remove(bearer);
    for (EffectComponent* child : *Children)
        child->Remove(bearer);
}

void RepeatStrikeComponent::Reattach()
{
    BattleUnit* bearer = SavedBearer();
    if (bearer == nullptr)
        return;
    // The component only hooks itself here, while its children go through their full Apply, since
    // they are attached through this list.
    Hook(bearer, true);
    for (EffectComponent* child : *Children)
        child->Apply(bearer);
}

void RepeatStrikeComponent::Run(BattleUnit* bearer)
{
    if (bearer == nullptr)
        return;
    auto* targets = cv::New<cv::List<BattleUnit*>>();
    targets->Add(bearer->Partner);
    // Without a presenter no strike is queued, and OnStrikeDone is not bound for this turn end.
    if (Presenter != nullptr)
        Presenter->QueueSkillAction(Caster, targets, SkillId, Slot, cv::Bind<&RepeatStrikeComponent::OnStrikeDone>(this));
    bearer->ContinueTurnEnd();
}

void RepeatStrikeComponent::OnStrikeDone()
{
    // The continuation runs the bearer's turn end again: whatever is queued after this handler,
    // or its end, is reached once more when the strike is over.
    Continue(nullptr);
    // The count rises after the continuation returns, so handlers reached through it still see the
    // previous number.
    ++CompletedCount;
}

void RepeatStrikeSkill::Prepare(SkillRecord* record, BattleUnit* caster)
{
    Resolve(record, caster);
    Caster = caster;
    // A null record leaves the caster set but the record, text and values as they were.
    if (record == nullptr)
        return;
    SkillText = record->assetName;
    Record = record;
    ActiveSkillFactory::GetLevelValues(record, caster, Value1, Value2);
}

int32_t RepeatStrikeSkill::Execute(int32_t, int32_t, GridCell, BattleUnit*, BattleUnit*, System::Object*,
                                   ISkillStage* stage, bool)
{
    if (Caster == nullptr || Record == nullptr)
        cv::ThrowNullReference();
    // The stage is asked for its trigger interface through its object; a stage that lacks it gives
    // null, which Run accepts.
    ITriggerStage* presenter = stage == nullptr ? nullptr : cv::As<ITriggerStage>(stage->CvObject());
    auto* component = cv::New<RepeatStrikeComponent>(presenter, Caster, Record->id, Caster->CurrentSlot);
    if (cv::Str::Equals(Record->logicKey, cv::Str(kExtrasClassKey)))
    {
        // Children join before the component is attached, so the list is complete by the time it
        // can be applied.
        component->AddChild(cv::New<PercentRateModifier>(0, 1, 1, float(Value1)));
        component->AddChild(cv::New<TurnEndRecoveryComponent>(false, float(Value2)));
    }
    // The effect and its component share the skill id and the slot the caster has at this moment;
    // a later change of CurrentSlot does not reach them.
    auto* effect = cv::New<UnitEffect>(Record->id, Caster->CurrentSlot, Caster, cv::Bind<&BattleUnit::OnEffectRemoved>(Caster),
                                       DamageSkill::ReporterOf(stage), kTurns, float(Value1));
    effect->Attach(Caster, component);
    Caster->AddEffect(effect);
    return 0;
}
}  // namespace Game

#include "Game/Battle/Support/SkillVariants.h"
#include "Game/Battle/Support/VariantEffects.h"
#include "Game/Battle/Units/DamageConversionComponent.h"

namespace Game
{
// The classes named here go in first, then the two support registrars add theirs to the same
// image.
void RegisterRepeatStrikeAndVariantClasses(cv::Image* image)
{
    cv::RegisterClass<TurnEndRecoveryComponent>(image);
    cv::RegisterClass<RepeatStrikeComponent>(image);
    cv::RegisterClass<RepeatStrikeSkill>(image);
    cv::RegisterClass<DamageConversionComponent>(image);
    cv::RegisterClass<Passive::DamageConversionAction>(image);
    RegisterVariantEffectClasses(image);
    RegisterSkillVariantClasses(image);
}
}  // namespace Game
