/*
 * Turns skill hits into damage, timed unit effects and one-off actions. Prepare must run first,
 * since it stores the caster, the level values and the turns that the hits read later. A damaging
 * skill then strikes through DamageSkill::Execute and, on the first hit only, goes on to a virtual
 * step: EffectValue and AttachParts for a lasting effect, or Act for an immediate one. The grant
 * skills mainly supply MakeComponent to their base class. Work that needs the play goes through
 * the trigger stage, which may be absent.
 */
#include "Game/Battle/Skills/SceneSkills.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/HookedTriggers.h"
#include "Game/Battle/Descriptors/StrikeTriggers.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Battle/Descriptors/QueryModifiers.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/MasterTable.h"
#include "Game/Common/RandomUtil.h"

namespace Game
{
namespace
{
// The one label of the skill text skill's text effect.
GAME_ROW_TEXT(kSkillTextLabel, u"skill_text_effect");

ITriggerStage* TriggerStageOf(ISkillStage* stage)
{
    return stage == nullptr ? nullptr : cv::As<ITriggerStage>(stage->CvObject());
}

// The DamageSkill's preparation with the caster remembered; answers the second level value (the
// first is not kept).
int32_t PrepareSecondValue(DamageSkill* self, SkillRecord* skill, BattleUnit* caster)
{
    // The qualified call keeps this from dispatching back to the override that called it, which
    // would recurse without end.
    self->DamageSkill::Prepare(skill, caster);
    self->Caster = caster;
    int32_t value1 = 0, value2 = 0;
    ActiveSkillFactory::GetLevelValues(skill, caster, value1, value2);
    return value2;
}
}  // namespace

EffectComponent* GuardedStrikeSkill::MakeComponent(ISkillStage* stage)
{
    // Without a record the amount counts as flat.
    const bool percent = Record != nullptr && Record->id == kPercentSkill;
    return cv::New<GuardedStrikeTrigger>(SkillId, TriggerStageOf(stage), Caster, Amount, percent, Caster->CurrentSlot);
}

EffectComponent* SceneLogic17::MakeComponent(ISkillStage* stage)
{
    // The side number follows the caster: 2 for an enemy, 1 otherwise.
    return cv::New<BarrierGrantDescriptor>(Amount, TriggerStageOf(stage), Caster, Caster->IsEnemy ? 2 : 1, SkillId);
}

void ChanceLinkSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Record = skill;
    Resolve(skill, caster);
    Caster = caster;
    // MaxUses still holds the value of the previous preparation here, 1 on a new object, because
    // the level values are read only at the end.
    if (MaxUses != 0 && caster != nullptr && resetHooked != caster)
    {
        // A skill prepared for another caster leaves the former one first, so one object listens
        // to one unit at a time.
        if (resetHooked != nullptr)
            resetHooked->RemoveKind3Handler(cv::Bind<&ChanceLinkSkill::OnTurnStarted>(this));
        caster->AddKind3Handler(cv::Bind<&ChanceLinkSkill::OnTurnStarted>(this));
        resetHooked = caster;
    }
    ActiveSkillFactory::GetLevelValues(skill, caster, Chance, MaxUses);
}

void ChanceLinkSkill::OnTurnStarted(BattleUnit* unit, bool)
{
    if (unit == nullptr)
        return;
    // The reset goes to whatever skill the unit holds now, which need not be the object that
    // hooked the handler; a skill of another class is left alone.
    if (auto* current = cv::As<ChanceLinkSkill>(unit->ActiveSkill != nullptr ? unit->ActiveSkill->CvObject() : nullptr))
        current->ResetUses();
}

int32_t ChanceLinkSkill::Execute(int32_t, int32_t, GridCell, BattleUnit* attacker, BattleUnit* target, System::Object*,
                                 ISkillStage*, bool)
{
    // Counts calls, not successes: a use of three hits adds 3 even if the chance fails each time.
    // The limit itself is answered by CanUse.
    ++UseCount;
    if (RandomUtil::ChancePercent(Chance))
        TimedEffectManager::get_Instance()->SetPair(Caster != nullptr ? Caster : attacker, target);
    return 0;
}

void StatusDownSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    Value = PrepareSecondValue(this, skill, caster);
    Turns = TurnsOfClass();
}

int32_t StatusDownSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker,
                                 BattleUnit* target, System::Object* ignored, ISkillStage* stage, bool minimal)
{
    // The damage comes first because its amount feeds EffectValue, and it is dealt on later hits
    // too, which stop at the check below.
    const int32_t amount = DamageSkill::Execute(hitCount, hitIndex, cell, attacker, target, ignored, stage, minimal);
    if (target == nullptr || !IsFirstHit(hitCount, hitIndex))
        return amount;
    if (Renews() && HasEffectOfKind(target))
    {
        // Renewal changes the turns alone. A share of 100 taken from an earlier hit stays 100,
        // even if this hit would have given 150.
        target->SetTurnsOfEffects(SkillId, Turns);
        return amount;
    }
    BattleUnit* source = RemembersCaster() && Caster != nullptr ? Caster : attacker;
    const int32_t value = EffectValue(amount, target);
    // The slot and source come from the giver, but the removal handler is bound to the target, the
    // unit that bears the effect.
    auto* effect = cv::New<UnitEffect>(SkillId, source->CurrentSlot, source, cv::Bind<&BattleUnit::OnEffectRemoved>(target),
                                       DamageSkill::ReporterOf(stage), Turns, float(value));
    // The parts go in before the target receives the effect, so it is complete when added.
    AttachParts(effect, target, source, stage, value);
    target->AddEffect(effect);
    return amount;
}

void PrimaryRateDownSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*, int32_t value)
{
    effect->Attach(target, cv::New<PercentRateModifier>(1, 1, 1, float(value)));
}

void EntryRateDownSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*, int32_t value)
{
    effect->Attach(target, cv::New<StatModifierComponent>(true, true, true, float(value)));
}

void DoubleRateDownSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*, int32_t value)
{
    // Both parts sit in one effect and so share its turns.
    effect->Attach(target, cv::New<StatModifierComponent>(true, true, true, float(value)));
    effect->Attach(target, cv::New<PercentRateModifier>(1, 1, 1, float(value)));
}

void SignedDownSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit*, ISkillStage*, int32_t value)
{
    // The value goes in unnegated; the lowering is marked by IsDebuff, set before the part is
    // attached.
    auto* lower = cv::New<SignedModifierA>(value);
    lower->IsDebuff = true;
    effect->Attach(target, lower);
}

int32_t DamageShareTriggerSkill::EffectValue(int32_t amount, BattleUnit*)
{
    // Truncated toward zero: Value 25 and a hit of 130 give 32.5, so 32.
    return TruncToInt32(float(Value) / 100.0f * float(amount));
}

void DamageShareTriggerSkill::AttachParts(UnitEffect* effect, BattleUnit* target, BattleUnit* source, ISkillStage* stage,
                                          int32_t value)
{
    effect->Attach(target, cv::New<HookedActionTrigger>(TriggerStageOf(stage), source, source->IsEnemy ? 2 : 1, float(value)));
}

int32_t QuantityShareTriggerSkill::EffectValue(int32_t, BattleUnit* target)
{
    // The hit's amount plays no part here. A target without a controller yields 0, and the effect
    // is still made with that value.
    IUnitController* controller = target->get_Controller();
    return TruncToInt32(float(Value) / 100.0f * float(controller != nullptr ? controller->GetMaxHp() : 0));
}

void OnceStatusSkill::Prepare(SkillRecord* skill, BattleUnit* caster) { Value = PrepareSecondValue(this, skill, caster); }

int32_t OnceStatusSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker,
                                 BattleUnit* target, System::Object* ignored, ISkillStage* stage, bool minimal)
{
    const int32_t amount = DamageSkill::Execute(hitCount, hitIndex, cell, attacker, target, ignored, stage, minimal);
    if (target == nullptr || !IsFirstHit(hitCount, hitIndex))
        return amount;
    Act(amount, target, stage);
    return amount;
}

void SelfCostSkill::Act(int32_t, BattleUnit*, ISkillStage* stage)
{
    if (Caster == nullptr)
        cv::ThrowNullReference();
    IUnitController* controller = Caster->get_Controller();
    // Based on full, not current, hit points: Value 50 with 333 full hit points costs 166.
    const int32_t cost = TruncToInt32(float(Value) / 100.0f * float(controller != nullptr ? controller->GetMaxHp() : 0));
    Caster->ChangeHpAndRefresh(true, -float(cost));
    Caster->ChangeSpRaw(-cost, false);
    // The cost is already paid at this point, so a stage that cannot show it changes only the
    // display.
    if (ITriggerStage* shown = TriggerStageOf(stage))
        shown->ShowUnitNumber(Caster, cost, 0);
}

void SkillTextSkill::Act(int32_t, BattleUnit* target, ISkillStage* stage)
{
    ITriggerStage* shown = TriggerStageOf(stage);
    if (shown == nullptr)
        return;
    auto* labels = cv::New<cv::List<cv::Str>>();
    labels->Add(RowText(&kSkillTextLabel));
    shown->ApplySkillTextEffect(target, Record != nullptr ? Record->id : SkillId, labels, Record != nullptr ? Record->no : 0,
                                Value);
}

void SelfEffectFromDamageSkill::Prepare(SkillRecord* skill, BattleUnit* caster)
{
    OnceStatusSkill::Prepare(skill, caster);
    // Made once per preparation with value 0 as a placeholder; Act fills in the real value before
    // handing it over.
    Params = TriggerParams::Make(0.0f, caster, 0, skill != nullptr ? skill->id : 0);
}

void SelfEffectFromDamageSkill::Act(int32_t amount, BattleUnit*, ISkillStage*)
{
    if (Caster == nullptr || Params == nullptr)
        cv::ThrowNullReference();
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart. A hit of -40 becomes 40. The shared object is overwritten on each use, so a
    // holder of the pointer sees the newest value.
    Params->value = float(amount < 0 ? -int64_t(amount) : int64_t(amount));
    Caster->ApplyEffect(Params);
}

int32_t SweepTriggerGrantSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell cell, BattleUnit* attacker,
                                        BattleUnit* target, System::Object* ignored, ISkillStage* stage, bool minimal)
{
    if (Caster == nullptr)
        cv::ThrowNullReference();
    // Looks through all the caster's effects, whatever skill gave them, and must precede the base
    // call, which would otherwise grant or renew.
    for (UnitEffect* held : *Caster->effects)
        if (held != nullptr && held->GetComponent<HookedSweepTrigger>() != nullptr)
            return 0;
    return TimedGrantSkill::Execute(hitCount, hitIndex, cell, attacker, target, ignored, stage, minimal);
}

EffectComponent* SweepTriggerGrantSkill::MakeComponent(ISkillStage* stage)
{
    return cv::New<HookedSweepTrigger>(TriggerStageOf(stage), Caster, SkillId, Caster->IsEnemy ? 2 : 1, Amount);
}
int32_t RateDownWithFollowUpSkill::Execute(int32_t hitCount, int32_t hitIndex, GridCell, BattleUnit* attacker,
                                           BattleUnit* target, System::Object*, ISkillStage* stage, bool)
{
    // No damage is dealt by this skill, so later hits do nothing at all.
    if (target == nullptr || !IsFirstHit(hitCount, hitIndex))
        return 0;
    BattleUnit* source = Caster != nullptr ? Caster : attacker;
    Grant(target, source, stage);
    // The lowering effect carries the same skill id, so finding an effect by id is not enough;
    // only the marker component tells that the target is already marked.
    for (UnitEffect* held : *target->GetEffectsById(SkillId))
        if (held->GetComponent<FollowUpMarker>() != nullptr)
            return 0;
    // The marker gets an effect of its own, with value 0 and the same turns as the lowering.
    auto* marked = cv::New<UnitEffect>(SkillId, source->CurrentSlot, source, cv::Bind<&BattleUnit::OnEffectRemoved>(target),
                                       DamageSkill::ReporterOf(stage), Turns, 0.0f);
    auto* marker = cv::New<FollowUpMarker>();
    marker->SkillId = SkillId;
    marked->Attach(target, marker);
    target->AddEffect(marked);
    return 0;
}

EffectComponent* RateDownWithFollowUpSkill::MakeComponent(ISkillStage*)
{
    return cv::New<PercentRateModifier>(1, 1, 1, float(Amount));
}
}  // namespace Game
