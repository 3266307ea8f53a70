#pragma once
// The stage a skill's use plays on, as the battle's skills see it: the field's play controller
// (Game/Flow/PlayController.h, above the battle) implements it. A trigger effect asks it to use
// its skill (UseSkill, which calls onDone once the use ends); a started action hands itself to it
// (StartAction). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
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
    CV_INTERFACE(ISkillStage);

protected:
    ~ISkillStage() = default;
};
}  // namespace Game
