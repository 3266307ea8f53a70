/*
 * Prepares and applies small battle skills on the shared skill base, and ends the kind-6 unit
 * state. Prepare has to run first: it keeps the record, the caster and, for some skills, counts
 * that ApplyTo reads back later. The SimpleSkill variants run the record's own effect through
 * FinishApply, and two of them also attach a UnitEffect they build themselves. SkillType37 extends
 * a scene skill instead and treats its caster differently from its other targets.
 */
#include "Game/Battle/Support/SkillVariants.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Passive/StatusActions.h"
#include "Game/Battle/StatusApplier.h"
#include "Game/Battle/Support/VariantEffects.h"

namespace Game
{
void SimpleSkill::Prepare(SkillRecord* data, BattleUnit* user)
{
    hasSkillData = true;
    skillData = data;
    Resolve(data, user);
    Caster = user;
}

// Without a caster the side is 0, the same answer as for a caster whose GetTeam is 0.
int32_t SimpleSkill::UserSide() const { return Caster != nullptr && Caster->GetTeam() ? 1 : 0; }

void SimpleSkill::FinishApply(BattleUnit* target, SkillCallback* done, int32_t count)
{
    RunEffect(this, target, skillData, done, UserSide(), count);
}

void CountingSkill::Prepare(SkillRecord* data, BattleUnit* user)
{
    SimpleSkill::Prepare(data, user);
    int32_t first = 0, second = 0;
    CountTargets(BattleCalc::get_Instance(), data, user, first, second);
    // ApplyTo passes this on as the count; the second one is dropped. The field has 16 bits, so a
    // count above 65535 would wrap.
    targetCount = static_cast<uint16_t>(first);
}

void CountingSkill::ApplyTo(SkillCallback* done) { FinishApply(MainTarget, done, targetCount); }

void LinkedEffectSkill::ApplyTo(BattleUnit* user, BattleUnit* target, SkillCallback* done)
{
    if (user == nullptr || target == nullptr || skillData == nullptr)
        cv::ThrowNullReference();
    skillState = kState;
    FinishApply(target, done, kTurns);
    int32_t count = 0, second = 0;
    CountTargets(BattleCalc::get_Instance(), skillData, user, count, second);
    // With a count of 2 the effect lasts 3 turns, has amount 2.0 and carries EffectCounter(2, 1).
    // Its side comes from the prepared Caster, its source from the user argument.
    auto* effect = cv::New<UnitEffect>(skillData->id, UserSide(), user, cv::Bind<&BattleUnit::OnEffectRemoved>(target),
                                       nullptr, kTurns, float(count));
    effect->Attach(target, cv::New<EffectCounter>(count, 1));
    target->AddEffect(effect);
}

void SkillType41::Prepare(SkillRecord* data, BattleUnit* user)
{
    SimpleSkill::Prepare(data, user);
    CountTargets(BattleCalc::get_Instance(), data, user, effectCount, effectAmount);
}

void SkillType41::ApplyTo(BattleUnit* target, SkillCallback* done)
{
    if (target == nullptr || skillData == nullptr)
        cv::ThrowNullReference();
    // With count 3 and amount 20, a target without the effect gets one of 20 for 3 turns. If it
    // has one, none is stacked: carriers on its side are set to 3 turns, and the amount is not
    // passed on.
    if (HasEffectOfKind(target))
    {
        BattleUnitList* list = BattleUnitList::get_Instance();
        cv::List<BattleUnit*>* side = list->GetAllies(target);
        for (int32_t i = 0; i < side->get_Count(); ++i)
            if ((*side)[i] != nullptr && HasEffectOfKind((*side)[i]))
                (*side)[i]->SetTurnsOfEffects(skillData->id, static_cast<uint16_t>(effectCount));
    }
    else
    {
        auto* entry = cv::New<KindEffect>();
        entry->Kind = 1;
        entry->KindFlag = 1;
        entry->Amount = float(effectAmount);
        auto* effect = cv::New<UnitEffect>(skillData->id, UserSide(), Caster, cv::Bind<&BattleUnit::OnEffectRemoved>(target),
                                           nullptr, static_cast<uint16_t>(effectCount), float(effectAmount));
        effect->Attach(target, entry);
        target->AddEffect(effect);
    }
    FinishApply(target, done, effectCount);
}

void SkillType37::Prepare(SkillRecord* data, BattleUnit* user)
{
    if (data == nullptr)
        cv::ThrowNullReference();
    dataId = data->id;
    SceneLogic17::Prepare(data, user);
}

void SkillType37::CollectTargets(cv::List<BattleUnit*>* allies, cv::List<BattleUnit*>* opponents)
{
    // The caster skips the area and marker tests; the loop below passes over it so that it is not
    // listed twice.
    if (Caster != nullptr && !Targets->Contains(Caster))
        Targets->Add(Caster);
    for (BattleUnit* unit : *(TargetsOwnSide ? allies : opponents))
        if (unit != nullptr && unit != Caster && AreaCells->Contains(unit->get_View()) && !unit->HasComponentFlag())
            Targets->Add(unit);
}

void SkillType37::ApplyTo(BattleUnit* target, SkillCallback*)
{
    if (target == nullptr)
        cv::ThrowNullReference();
    if (target == Caster)
    {
        auto* record = cv::New<EffectRecordAction>(Caster, false, float(Amount));
        record->Id = dataId;
        record->Apply(Caster);
        return;
    }
    StatusApplier::InstallStateKind6(SkillId, Caster != nullptr && Caster->GetTeam() ? 1 : 0, target, Caster, nullptr,
                                     static_cast<uint16_t>(modeValue));
}

void UnitStateKind6::End(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    // Kind5TriggerEffect::ApplyTo fills this same slot, so its record goes too when the state
    // ends.
    unit->GetVariantEvents()->LinkedRecord = nullptr;
    StatusApplier::ResetStatus(unit);
}

void RegisterSkillVariantClasses(cv::Image* image)
{
    // SimpleSkill stands before the three skills derived from it; keep a new class below its base.
    cv::RegisterClass<EffectCounter>(image);
    cv::RegisterClass<SimpleSkill>(image);
    cv::RegisterClass<CountingSkill>(image);
    cv::RegisterClass<LinkedEffectSkill>(image);
    cv::RegisterClass<SkillType41>(image);
    cv::RegisterClass<SkillType37>(image);
    cv::RegisterClass<UnitStateKind6>(image);
    cv::RegisterClass<SetStatusKindSkill>(image);
    cv::RegisterClass<AttackModifierStatusSkill>(image);
    cv::RegisterClass<AnnounceEffectSkillVariant>(image);
}
}  // namespace Game
