#pragma once
// The play controller's skill uses: a unit's use of a skill, started at once, queued behind the
// running one or ignored as a repeat, and the flash of a unit's body when a triggered use ends.
//
//     controller->UseSkill(unit, skillId, unit->actionArg, onDone);
//
// UseSkill (unit, skillId, actionArg, onDone), inside one guard: any failure in it (a skill id the
// skill table lacks, a null collaborator) ends in onDone instead, and with no onDone the
// NullReferenceException reaches the caller. The completion runs once, after the guard.
//  1. No unit: the material-effect manager's busy flag is refreshed; nothing else.
//  2. The skill record is searched by id; special = its kindKey is "special".
//  3. The current use of the same unit with the same argument: a repeat, ignored (a special skill
//     refreshes the busy flag).
//  4. A skill whose logicKey is "no_action" makes no use: the busy flag is refreshed when the
//     skill (or its record found again by id) is special, then onDone runs.
//  5. Otherwise a use is made (SkillLogic05 for special skills, SkillLogic06 for others); the
//     camera turns to a unit that is not the focused one while the follow switch is on (factor 1);
//     while an unfinished use runs, a use of mode 1 or 2 starts at once and one of mode 0 waits in
//     the queue; with none running, a mode-0 use becomes the current one and joins the started
//     list, and the use starts.
//
// FlashUnit starts material effect 3 on the unit's body renderer. StartAction and FocusCamera are
// the scene's side of a use (the battle view and the camera rig); here they keep what they were
// given, in order, for the battle flow and the tests to read. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class BattleUnit;
class SkillAction;

class PlayController final : public System::Object
{
public:
    SkillAction* currentAction = nullptr;
    cv::List<SkillAction*>* startedActions = nullptr;
    cv::List<SkillAction*>* waitingActions = nullptr;
    BattleUnit* focusedUnit = nullptr;
    bool cameraFollow = false;
    // What the scene was asked: the started uses in order, the camera's targets and factors.
    cv::List<SkillAction*>* actionStarts = nullptr;
    cv::List<System::Object*>* cameraTargets = nullptr;
    float cameraFactor = 0;

    PlayController();
    void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone);
    static void FlashUnit(BattleUnit* unit);
    void FocusCamera(System::Object* target, float factor);
    void StartAction(SkillAction* action);

    CV_CLASS(PlayController, System::Object,
             CV_NONSERIALIZED(currentAction, startedActions, waitingActions, focusedUnit, cameraFollow, actionStarts,
                              cameraTargets, cameraFactor));

private:
    // The use's steps; true when the completion is due now (no use made).
    bool UseSkillGuarded(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone);
};
}  // namespace Game
