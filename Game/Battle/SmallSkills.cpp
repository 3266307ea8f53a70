/*
 * Both kinds activate through one helper that leaves the skill's record, its value and a trigger
 * record on the skill; unit events then draw on that state. An event either applies the trigger
 * record or runs the skill's effect from the kept record, so Activate has to come first. The
 * trigger record is built once per activation and reused by later events, while the effect path
 * asks for its value afresh each time.
 */
#include "Game/Battle/SmallSkills.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleCalc.h"
#include "Game/Player/Units/CharacterUnitModel.h"

namespace Game
{
namespace
{
// The activation both kinds share: resolution, the skill's first value on the unit, and the
// trigger record of that value, the unit and the first flag with the skill's id.
int32_t ActivateWithValue(SkillBase* skill, SkillRecord* record, BattleUnit* unit)
{
    skill->active = 1;
    // RunEffectOn reads this record again when an event arrives, so it has to stay valid after the
    // activation returns.
    skill->record = record;
    skill->Resolve(record, unit);
    int32_t first = 0, second = 0;
    SkillBase::CountTargets(BattleCalc::get_Instance(), record, unit, first, second);
    skill->skillValue = first;
    // A float holds every whole number exactly only up to 16,777,216; a larger value is rounded in
    // the trigger record but not in skillValue.
    skill->triggerParams = TriggerParams::Make(static_cast<float>(first), unit, skill->firstFlag, record->id);
    return 0;
}

void ApplyTrigger(SkillBase* skill, BattleUnit* unit)
{
    if (unit == nullptr || skill->triggerParams == nullptr)
        cv::ThrowNullReference();
    unit->ApplyEffect(skill->triggerParams);
}

// The skill's effect on the unit with the kept record's second value on it.
void RunEffectOn(SkillBase* skill, BattleUnit* unit, BattleUnit* target)
{
    // The call yields both values and only second is used. It starts at 1 here, not 0 as in the
    // activation.
    int32_t first = 0, second = 1;
    SkillBase::CountTargets(BattleCalc::get_Instance(), skill->record, unit, first, second);
    SkillCallback* callback = SkillCallback::Make(target);
    if (skill->Caster == nullptr)
        cv::ThrowNullReference();
    SkillBase::RunEffect(skill, unit, skill->record, callback, skill->Caster->actionArg, second);
}
}  // namespace

int32_t ValueTriggerSkill::Activate(SkillRecord* skill, BattleUnit* unit) { return ActivateWithValue(this, skill, unit); }

int32_t ValueTriggerSkill::OnUnitEvent(int32_t first, int32_t second, BattleUnit* unit, BattleUnit* target)
{
    // The trigger record goes first and on every event; an exception from it ends the call before
    // the effect runs.
    ApplyTrigger(this, unit);
    if (SkillBase::IsFirstHit(first, second) && secondFlag != 0)
        RunEffectOn(this, unit, target);
    return 0;
}

int32_t SplitTargetSkill::Activate(SkillRecord* skill, BattleUnit* unit) { return ActivateWithValue(this, skill, unit); }

void SplitTargetSkill::CollectTargets(cv::List<BattleUnit*>* firstUnits, cv::List<BattleUnit*>* secondUnits)
{
    // The checks stand before the Clear, so a call that throws leaves the previous choice intact.
    if (firstUnits == nullptr || secondUnits == nullptr || AreaCells == nullptr)
        cv::ThrowNullReference();
    chosenUnits->Clear();
    for (BattleUnit* unit : *firstUnits)
        if (unit != nullptr && AreaCells->Contains(unit->get_View()))
            chosenUnits->Add(unit);
    // No duplicate check is made: a unit in both lists that passes both tests is chosen twice.
    for (BattleUnit* unit : *secondUnits)
        if (unit != nullptr && AreaCells->Contains(unit->get_View()) && !unit->HasComponentFlag())
            chosenUnits->Add(unit);
}

int32_t SplitTargetSkill::OnUnitEvent(BattleUnit* unit, BattleUnit* target)
{
    if (unit == nullptr || Caster == nullptr)
        cv::ThrowNullReference();
    // Exactly one of the two happens: with an owner of category 1, a unit of category 2 gets the
    // effect and one of category 1 the trigger record.
    if (unit->GetCategory() != Caster->GetCategory())
        RunEffectOn(this, unit, target);
    else
        ApplyTrigger(this, unit);
    return 0;
}

int32_t SplitTargetSkill::OnUnitEvent(BattleUnit* raiser, int32_t, BattleUnit* target) { return OnUnitEvent(raiser, target); }
}  // namespace Game
