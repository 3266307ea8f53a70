#pragma once
// The stage a skill's use plays on, as the battle's skills see it: the field's play controller
// (Game/Flow/PlayController.h, above the battle) implements it. A trigger effect asks it to use
// its skill (UseSkill, which calls onDone once the use ends); a started action hands itself to it
// (StartAction). An active skill's hit is dealt and shown by it (ApplySkillHit: the kind, the shown
// amount, a fixed part, the two units, the hit's flags, whether more hits follow and the hit's
// index from 1), and the effects and statuses a skill puts on a unit are announced through it
// (ReportEffect, the reporter's signature: bearer, skill id, one text per component, value,
// amount). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillAction;

class ISkillStage : public System::Interface
{
public:
    virtual void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone) = 0;
    virtual void StartAction(SkillAction* action) = 0;
    virtual void ApplySkillHit(int32_t kind, int32_t amount, int32_t fixedPart, BattleUnit* attacker, BattleUnit* target,
                               int32_t flags, bool moreHits, int32_t hitIndex) = 0;
    virtual void ReportEffect(BattleUnit* bearer, int32_t skillId, cv::List<cv::Str>* texts, int32_t value,
                              int32_t amount) = 0;
    CV_INTERFACE(ISkillStage);

protected:
    ~ISkillStage() = default;
};
}  // namespace Game
