// The play's special-stage field events, the cell commands of a skill run, the deployment of a
// unit from the roster and leaving the play.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace FieldPlayDetail
{
// Grants the rewards of special stage objects on the spot, chosen by the object's row id. For a
// skill run in a running turn it applies commands to cells: an object on the cell is taken first,
// and only without one is the owner's target handler asked. Deployment puts a roster unit behind
// the present ones and registers it, and leaving clears saved state before it ends in LeaveStep.
// The functions in playLink are optional: some replace a default shown here, while others, such as
// those that place units, have none.
PlayController::FieldPlayLink playLink;

// Grants an amount of 1 under a new record id. The link function gets the id as a number, the
// reward manager as text.
void GrantLocal(int32_t kind, cv::Str key, int32_t idKind, cv::Str value)
{
    const int64_t recordId = GameIds::NewId(idKind);
    if (playLink.grantReward != nullptr)
    {
        playLink.grantReward(kind, key, 1, recordId, value, cv::EmptyString());
        return;
    }
    RewardManager::get_Instance()->Grant(kind, key.Get(), 1, cv::DecimalText(recordId), value, cv::EmptyString());
}

// The set-flag text of the requests (the auto-play flag's "1").
cv::Str SetFlagText() { return CV_LIT(u"1"); }
}  // namespace FieldPlayDetail
using namespace FieldPlayDetail;

// A linked answer replaces the profile's check. ResolveFieldEvent asks this to choose between a
// local grant and a request.
bool PlayFieldEvents::IsSpecialStage()
{
    if (playLink.specialStage != nullptr)
        return playLink.specialStage();
    return DataRecordSet::get_Instance()->CheckFirstValueLimit();
}

// Replaces all entries at once; those left null fall back to their defaults or switch their step
// off.
void PlayFieldEvents::SetFieldPlayLink(const FieldPlayLink& link) { playLink = link; }
const PlayController::FieldPlayLink& PlayFieldEvents::GetFieldPlayLink() { return playLink; }

// 0 picks the first bonus row, any other number the second. Table values below 1 are raised to 1:
// a row of 0 gives 1, a row of 5 stays 5. A linked number is returned as it is.
int32_t PlayFieldEvents::OfferBonusNumber(int32_t which)
{
    if (playLink.bonusNumber != nullptr)
        return playLink.bonusNumber(which);
    const int32_t value = ModelTable::get_Instance()->GetInt(PlayText(kEventBonusRows[which == 0 ? 0 : 1]), 1);
    return value > 1 ? value : 1;
}

// Must run before CloseFieldEvent, which hides the object and resets the record.
void PlayFieldEvents::ResolveSpecialEvent(StageObjectRecord* row)
{
    const int32_t id = row->id;
    // An event number of 0 means that the grant has no view to show and nothing to wait for.
    int32_t view = 0, event = 0;
    switch (id)
    {
    case kSpecialMaterialEvent:
        GrantLocal(kMaterialRewardKind, PlayText(kSpecialMaterialKeyA), kMaterialIdKind, SetFlagText());
        break;
    // Unlike the material keys, this reward key is the text that Localization returns.
    case kSpecialEquipmentEvent:
        GrantLocal(kEquipmentRewardKind, Localization::Get(PlayText(kSpecialEquipmentKey)), kEquipmentIdKind,
                   cv::EmptyString());
        break;
    case kEventOneViewEvent:
        // The empty value reads as an amount of 0, for which the material store makes no record:
        // the event's point is its view, as the content sets it.
        GrantLocal(kMaterialRewardKind, PlayText(kSpecialMaterialKeyB), kMaterialIdKind, cv::EmptyString());
        event = 1;
        view = kEventOneView;
        break;
    case kEventTwoViewEvent:
        GrantLocal(kMaterialRewardKind, PlayText(kSpecialMaterialKeyC), kMaterialIdKind, SetFlagText());
        event = 2;
        view = kEventTwoView;
        break;
    default:
        // An unknown id grants nothing and is not counted; the caller still closes the event.
        return;
    }
    ++play.specialRewards;
    GameLog::Info(cv::Format(CV_LIT(u"PlayController: special field event {0} granted locally"), id));
    // The plain material and equipment grants end here; only the two view events suspend the
    // stage.
    if (event == 0)
        return;
    if (playLink.showEventView != nullptr)
        playLink.showEventView(event, view);
    ++play.specialSuspends;
    // The stage is suspended even when no view function is linked, so the timing does not depend
    // on the link.
    play.StartCoroutine(play.stage.CreateSuspendRoutine(kSpecialSuspendDelay));
}

// Applies one command of the current skill run to one cell. Without a run or outside a turn it
// does nothing and is not counted.
void PlayFieldEvents::ApplyCellCommand(int32_t a, GridCell cell, int32_t b)
{
    SkillRun* run = play.currentSkillRun;
    if (run == nullptr || !play.turnRunning)
        return;
    ++play.cellCommands;
    // A run that does not target cells takes one step instead and the cell is ignored, so a list
    // of three cells can step it three times.
    if (run->targetingKind != SkillRun::kCellTargeting)
    {
        run->Step();
        return;
    }
    BattleUnit* owner = run->owner;
    VexraEngine::Transform* object = nullptr;
    // The stage object row of the field's marker at the cell (0: none).
    int32_t objectId = 0;
    // A linked take supplies no marker id, so objectId stays 0 and a treasure is recognised mainly
    // by its name.
    if (playLink.takeObjectAt != nullptr)
        object = playLink.takeObjectAt(cell);
    else if (PlayController::IsLive(play.stageField))
    {
        // The id is read before TakeObjectAt, which takes the marker off the field.
        if (FieldMarkerRecord* marker = play.stageField->GetMarkerAt(cell))
            objectId = marker->id;
        object = play.stageField->TakeObjectAt(cell);
    }
    // An object uses up the command for this cell: the owner's handler is not asked, even when the
    // object is no treasure.
    if (PlayController::IsLive(object))
    {
        const FieldEventLink& events = GetFieldEventLink();
        if (events.highlight != nullptr)
            events.highlight(object, kCellHighlightAmount);
        if (events.playFieldObjectSound != nullptr)
            events.playFieldObjectSound();
        if (IsTreasureObject(objectId, object))
            OpenTreasure();
        return;
    }
    // Tested only now, because objects on the cell are handled without an owner.
    if (owner == nullptr)
        return;
    if (ICellTargetHandler* handler = cv::As<ICellTargetHandler>(owner))
    {
        System::Object* target = handler->NameTarget(cell);
        // A refused target ends the command here, without the enemy look-up below.
        if (handler->AcceptsTarget(target))
            handler->PerformCommand(a, b, cell, owner, target, play.fieldMessages != nullptr ? play.fieldMessages->CvObject() : nullptr, &play, play.oneDamageMode);
        return;
    }
    // Without a handler the enemy at the cell is only looked up.
    if (playLink.findEnemyAt != nullptr)
        playLink.findEnemyAt(cell);
    else
        BattleUnitList::get_Instance()->FindEngagedEnemyAt(cell);
}

// Runs the cells in list order with the same a and b. The count is read again on each pass, so a
// list that changes meanwhile stays within its bounds.
void PlayFieldEvents::ApplyCellCommandToCells(int32_t a, cv::List<GridCell>* cells, int32_t b)
{
    if (cells == nullptr)
        return;
    for (int32_t i = 0; i < cells->get_Count(); ++i)
        ApplyCellCommand(a, cells->get_Item(i), b);
}

// Without a canDeploy function no unit can be deployed; the link is required here, not an
// override.
void PlayFieldEvents::DeployUnit(CharacterUnitModel* data)
{
    if (data == nullptr || playLink.canDeploy == nullptr || !playLink.canDeploy(data))
        return;
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The count before placing is the next free index: with three units, the new one gets slot 3.
    const int32_t slot = units->PlayerUnits != nullptr ? units->PlayerUnits->get_Count() : 0;
    if (playLink.placeUnit != nullptr && playLink.placeUnit(data, slot))
    {
        // placeUnit reports only success, so the new unit is found again through its model.
        BattleUnit* unit = units->FindByModel(data);
        if (unit == nullptr)
            return;
        if (playLink.addUnitEntry != nullptr)
            playLink.addUnitEntry(unit);
        // The stats are computed before the unit is registered, so the stage gets it with current
        // values.
        unit->stats.RecomputeStats();
        play.stage.RegisterUnit(unit);
        ++play.deployedUnits;
    }
    // The panels are also laid out after a refused placement.
    if (playLink.layoutUnitPanels != nullptr)
        playLink.layoutUnitPanels();
}

// Clears the saved entry and resets the managers before the fade begins. LeaveStep runs as the
// fade's callback, or at once when no fade is linked.
void PlayFieldEvents::LeavePlay()
{
    ++play.playLeaves;
    if (playLink.clearSavedEntry != nullptr)
        playLink.clearSavedEntry();
    else
        DataRecordSet::get_Instance()->ClearSavedEntry();
    if (playLink.resetManagers != nullptr)
        playLink.resetManagers();
    else
        UserProfile::get_Instance()->ResetManagers();
    if (playLink.fadeOutThen != nullptr)
        playLink.fadeOutThen(cv::Bind<&PlayController::LeaveStep>(&play));
    else
        play.LeaveStep();
}

void PlayController::LeaveStep() { stage.SuspendForExit(); }
}  // namespace Game
