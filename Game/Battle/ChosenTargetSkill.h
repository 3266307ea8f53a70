#pragma once
// The chosen-target skill (class key "chara_logic_42" of ActiveSkillFactory): its activation resolves the skill for the unit (owner, chosen
// target) and keeps the low 16 bits of the skill's first value; every unit event then runs the
// skill's effect on the chosen target (whichever unit raised the event) with that value widened
// without sign, and answers 0.
//
//     Game::SkillBase* skill = cv::New<Game::ChosenTargetSkill>();
//     int32_t second = skill->Activate(record, unit);   // the record's second value on the unit
//     skill->OnUnitEvent(raiser, kind, target);          // the effect on the chosen target
//
// An event before the first activation (no owner) raises NullReferenceException; a failed
// activation (the resolution, the value computation) leaves the kept value as it was. Main thread
// only.
#include "Game/Battle/SkillRegistry.h"

namespace Game
{
class ChosenTargetSkill final : public SkillBase
{
public:
    uint16_t storedValue = 0;

    int32_t Activate(SkillRecord* skill, BattleUnit* unit) override;
    int32_t OnUnitEvent(BattleUnit* raiser, int32_t eventKind, BattleUnit* target) override;
    CV_CLASS(ChosenTargetSkill, SkillBase, CV_NONSERIALIZED(storedValue));
};
}  // namespace Game
