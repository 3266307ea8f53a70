/*
 * Activation fixes the record, the units and one number, and later unit events replay the effect
 * from that kept state.
 */
#include "Game/Battle/ChosenTargetSkill.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Battle/SkillRegistry.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleCalc.h"

namespace Game
{
int32_t ChosenTargetSkill::Activate(SkillRecord* skill, BattleUnit* unit)
{
    active = 1;
    record = skill;
    Resolve(skill, unit);
    int32_t first = 0, second = 0;
    SkillBase::CountTargets(BattleCalc::get_Instance(), skill, unit, first, second);
    // The cast drops the sign and the high bits: -1 is kept as 65535, 65537 as 1.
    storedValue = static_cast<uint16_t>(static_cast<uint32_t>(first));
    return second;
}

int32_t ChosenTargetSkill::OnUnitEvent(BattleUnit*, int32_t, BattleUnit* target)
{
    // The event's target only feeds the callback; the effect itself lands on MainTarget.
    SkillCallback* callback = SkillCallback::Make(target);
    if (Caster == nullptr)
        cv::ThrowNullReference();
    SkillBase::RunEffect(this, MainTarget, record, callback, Caster->actionArg, static_cast<int32_t>(storedValue));
    return 0;
}
}  // namespace Game
