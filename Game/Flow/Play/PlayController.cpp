#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Flow/Play/PlayController.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/MasterTable.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Scene/StageCamera.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// The skill record texts a use looks at: the marker of a special skill (kindKey) and the action key
// of a skill that makes no use (logicKey).
GAME_ROW_TEXT(kSpecialMarkText, u"special");
GAME_ROW_TEXT(kNoActionText, u"no_action");

bool IsSpecial(SkillRecord* skill) { return skill != nullptr && skill->kindKey == RowText(&kSpecialMarkText); }
}  // namespace

PlayController::PlayController()
    : startedActions(cv::New<cv::List<SkillAction*>>()), waitingActions(cv::New<cv::List<SkillAction*>>()),
      actionStarts(cv::New<cv::List<SkillAction*>>()), cameraTargets(cv::New<cv::List<System::Object*>>()),
      reportedEffects(cv::New<cv::List<int32_t>>()),
      pathCells(cv::Array<GridPoint>::New(PlayStage::kPathCapacity)), visitedCells(cv::New<cv::List<GridPoint>>())
{
    visitedCells->EnsureCapacity(PlayStage::kPathCapacity);
    currentFieldEvent = cv::New<FieldEventRecord>();
    readyCells = cv::New<cv::List<GridPoint>>();
}

void PlayController::StartPartyExit()
{
    ++partyExits;
    GameLog::Info(CV_LIT(u"Play controller: the party's exit"));
    if (leader != nullptr)
        StartCoroutine(stage.CreatePartyExitRoutine());
}

PlayController* PlayController::FindTagged()
{
    VEXRA_ASSERT_MAIN_THREAD();  // a scene lookup
    try
    {
        cv::Ref<VexraEngine::GameObject> tagged(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(kTag)));
        if (tagged == nullptr)
            return nullptr;
        return cv::As<PlayController>(tagged->GetComponent(cv::TypeObjectForClass(PlayController::StaticClass())));
    }
    catch (System::Exception*)
    {
        return nullptr;
    }
}

void PlayController::UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone)
{
    UseSkill(unit, skillId, actionArg, onDone, false);
}

void PlayController::UseSkillFromSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg,
                                       cv::Delegate<void()>* onDone)
{
    UseSkill(unit, skillId, actionArg, onDone, true);
}

void PlayController::UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone,
                              bool fromSkill)
{
    // The completion runs once, outside the guard: a failure inside the completion itself is the
    // caller's, never a second completion.
    bool complete = false;
    try
    {
        complete = UseSkillGuarded(unit, skillId, actionArg, onDone, fromSkill);
    }
    catch (System::Exception*)
    {
        complete = true;
    }
    if (!complete)
        return;
    if (onDone == nullptr)
        cv::ThrowNullReference();
    onDone->Invoke();
}

bool PlayController::UseSkillGuarded(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone,
                                     bool fromSkill)
{
    MaterialEffectManager* effects = MaterialEffectManager::get_Instance();
    if (unit == nullptr)
    {
        effects->Tick();
        return false;
    }
    SkillTable* table = MasterDataRegistry::get_Instance()->get_SkillTable();
    SkillRecord* skill = PlayAttacks::FindByValue(skillId);
    if (skill == nullptr)
        cv::ThrowNullReference();
    const bool special = IsSpecial(skill);
    // The use's unit and argument, for the repeat test nested in it.
    auto* repeat = cv::New<SameUseMatch>();
    repeat->scope = attacks.CreateCaptureScope(unit, actionArg);
    if (repeat->Matches(currentAction))
    {
        if (special)
            effects->Tick();
        return false;
    }
    if (skill->logicKey == RowText(&kNoActionText))
    {
        if (special || IsSpecial(table->Get(skillId)))
            effects->Tick();
        return true;
    }
    // The slot the use runs from becomes the unit's active slot.
    if (unit->Controller != nullptr)
        unit->Controller->SetActiveSlot(actionArg);
    SkillAction* action = special ? SkillLogic05::Create(unit, this, actionArg, onDone)
                                  : SkillLogic06::Create(unit, this, actionArg, onDone, fromSkill);
    action->skill = skill;
    if (unit != focusedUnit && cameraFollow)
        FocusCamera(unit, 1.0f);
    if (currentAction != nullptr && !currentAction->IsFinished())
    {
        // A use that starts at once still waits while its unit runs another: one unit never runs
        // two actions at once.
        if (action->mode != 0 && !actions.UnitHasRunningAction(unit))
            action->Start();
        else
            waitingActions->Add(action);
        return false;
    }
    if (action->mode == 0)
    {
        currentAction = action;
        startedActions->Add(action);
    }
    action->Start();
    return false;
}

void PlayController::FlashUnit(BattleUnit* unit) { FlashBattleUnit(unit); }

void PlayController::FocusCamera(System::Object* target, float factor)
{
    cameraTargets->Add(target);
    cameraFactor = factor;
    // The rig follows a transform (a unit: its transform) at the factor as its speed, and so does
    // the scene light.
    VexraEngine::Transform* followed = cv::As<VexraEngine::Transform>(target);
    if (followed == nullptr)
        if (BattleUnit* unit = cv::As<BattleUnit>(target))
            followed = unit->root;
    if (cv::Ref<CameraFollowOffset>(cameraRig) != nullptr)
        cameraRig->SetTarget(followed, factor);
    if (cv::Ref<LightFlicker>(lightFlicker) != nullptr)
        lightFlicker->SetTarget(followed);
}

void PlayController::StartAction(SkillAction* action) { actionStarts->Add(action); }

void PlayController::ApplySkillHit(int32_t, int32_t amount, int32_t, BattleUnit* attacker, BattleUnit* target, int32_t,
                                   bool, int32_t)
{
    if (attacker == nullptr || target == nullptr)
        cv::ThrowNullReference();
    if (target->GetHp() <= 0)
        return;
    attacker->LastDamage = amount;
    const int32_t left = -target->AbsorbDamage(-amount);
    target->ChangeHpAndRefresh(false, -float(left));
}

void PlayController::ReportEffect(BattleUnit*, int32_t skillId, cv::List<cv::Str>*, int32_t, int32_t)
{
    reportedEffects->Add(skillId);
}
}  // namespace Game
