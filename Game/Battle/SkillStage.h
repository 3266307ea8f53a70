#pragma once
// The stage a skill's use plays on, as the battle's skills see it: the field's play controller
// (Game/Flow/Play/PlayController.h, above the battle) implements it. A trigger effect asks it to use
// its skill (UseSkill, which calls onDone once the use ends; a skill that starts another's use
// calls UseSkillFromSkill); a started action hands itself to it
// (StartAction). An active skill's hit is dealt and shown by it (ApplySkillHit: the kind, the shown
// amount, a fixed part, the two units, the hit's flags, whether more hits follow and the hit's
// index from 1), and the effects and statuses a skill puts on a unit are announced through it
// (ReportEffect, the reporter's signature: bearer, skill id, one text per component, value,
// amount). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class BattleUnit;
class SkillAction;

class ISkillStage : public System::Interface
{
public:
    virtual void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone) = 0;
    // The same use started by another skill (its use is marked so); a stage that does not tell
    // the two apart runs UseSkill.
    virtual void UseSkillFromSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone)
    {
        UseSkill(unit, skillId, actionArg, onDone);
    }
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

namespace Game
{
class SequenceEntry;
namespace Passive
{
class SkillAction;
}

// The play controller's operations the passive skill actions call (Passive/StrikeActions.h,
// Passive/SwapActions.h): the field's play controller implements it (Game/Flow's
// PlayControllerPassiveStage.cpp); the battle's tests stand in for it.
//   ResolveAction       a hit of the attack kind at the slot (a fixed power when above 0)
//   QueueSecondTarget   the target, when it stands in the source's area, becomes its second target
//                       and the source's entry is queued as an interrupt
//   QueuePendingAction  the action becomes the source's pending action for its coming turn
//   QueueFollowUp       with a current actor: the source's partner takes the target, the count
//                       and an entry right after the actor's; nothing without one
//   StartOpponentSweep  the source strikes the listed units in turn (the list is handed over)
//   EndUnitTurn         ends the unit's turn
//   GetTileTop          the top of the cell's tile (NullReferenceException without a tile or collider)
//   StartSwapWalks      both units walk to their WalkDestination; the entry finishes when the
//                       ally's walk ends
//   StartDisplaceWalk   the ally's walk routine, which finishes the entry
class IPassiveStage : public System::Interface
{
public:
    virtual void ResolveAction(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t slot,
                               float fixedPower) = 0;
    virtual void QueueSecondTarget(BattleUnit* source, BattleUnit* target) = 0;
    virtual void QueuePendingAction(BattleUnit* source, Passive::SkillAction* action) = 0;
    virtual void QueueFollowUp(BattleUnit* source, BattleUnit* target, int32_t count) = 0;
    virtual void StartOpponentSweep(BattleUnit* source, cv::List<BattleUnit*>* units) = 0;
    virtual void EndUnitTurn(BattleUnit* unit) = 0;
    virtual Vector3f GetTileTop(GridCell cell) = 0;
    virtual void StartSwapWalks(BattleUnit* owner, BattleUnit* ally, int32_t mode, SequenceEntry* entry) = 0;
    virtual void StartDisplaceWalk(BattleUnit* owner, BattleUnit* ally, SequenceEntry* entry) = 0;
    CV_INTERFACE(IPassiveStage);

protected:
    ~IPassiveStage() = default;
};
}  // namespace Game
