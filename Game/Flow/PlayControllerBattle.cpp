// The play controller's battle side: the link to the battle's sequencer and state machine, the
// encounters of the walk, the battle's share of touches, the party
// taken from the stage scene and the automatic-play indicators.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/PlayBattleLink.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Session/ServerSession.h"
#include "ScriptingAPI/YieldInstructions.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace Game
{
namespace
{
// Set at start-up by the battle's registration: plain static storage.
PlayBattleLink battleLink;

}  // namespace

// Turns touches during a battle into orders for the acting unit. SelectInBattle previews a cell
// with its path and information, and ReleaseInBattle then commands the unit to a listed cell, aims
// its skill, or strikes the opponent on a cell the unit has no entry for. Orders go to the battle
// link's confirmTarget hook when it is set, and otherwise through the controller's own command
// path. The rest starts encounters on the walk and registers units with the battle, among them the
// party found in the stage scene.
void PlayBattleLink::Set(const PlayBattleLink& link) { battleLink = link; }
const PlayBattleLink& PlayBattleLink::Get() { return battleLink; }

void PlayController::UpdateAutoDisplay(bool on)
{
    autoDisplay = on;
    if (PlayStageLink::Get().setAutoIndicators != nullptr)
        PlayStageLink::Get().setAutoIndicators(on);
}

void PlayController::RollEncounter()
{
    // The order of the tests matters: Roll is reached only with a roller set and in mode 1, so the
    // other modes never use up a roll.
    if (encounterRoller == nullptr || PlayMode() != 1 || !encounterRoller->Roll(1))
        return;
    // The routine calls back in its own time, so the lambda holds its own reference to the
    // controller and tests it before use.
    cv::Ref<PlayController> self(this);
    StartCoroutine(encounterRoller->CreateEncounterRoutine(cv::Delegate<void()>::FromLambda([self] {
        if (self != nullptr)
            self->OnEncounter();
    })));
}

void PlayController::OnEncounter()
{
    ++encounterStarts;
    GameLog::Info(CV_LIT(u"Play controller: an encounter"));
}

// Previews a tile without giving an order. A non-tile touch or a cell without an entry clears the
// preview; a listed cell gets its path, its marker state and its information.
void PlayController::SelectInBattle(VexraEngine::Transform* tile, bool isTile)
{
    if (!isTile)
    {
        ClearGuideLine();
        if (PlayController::IsLive(destinationMarker))
            destinationMarker->get_gameObject()->SetActive(false);
        return;
    }
    if (actingUnit == nullptr || !PlayController::IsLive(actingUnit->root))
        return;
    const GridPoint cell = GameSceneManager::GetCellTag(tile);
    CellAction* record = actingUnit->FindTargetEntry(cell);
    if (record == nullptr)
    {
        if (PlayController::IsLive(destinationMarker))
            destinationMarker->get_gameObject()->SetActive(false);
        ClearGuideLine();
        HideMessage();
        return;
    }
    SearchPathTo(actingUnit->GetCell(), cell);
    ShowSearchedPath();
    // Reset before the cases below, since only one of them sets it and a value left from the
    // previous cell would otherwise survive.
    destinationActionable = false;
    BattleUnit* standing = record->FirstUnit();
    if (standing != nullptr)
    {
        // A standing unit with controllerState 0 turns the entry to kind 5 and leaves the cell not
        // actionable; with state 1 the entry keeps its kind and the cell becomes actionable. An
        // empty cell only has kind 6 turned to 5.
        if (standing->controllerState <= 0)
            record->kind = 5;
        else
            destinationActionable = true;
    }
    else if (record->kind == 6)
        record->kind = 5;
    // Comes last because the cases above may have rewritten the entry's kind.
    ShowDestinationInfo(record);
}

// Tells whether a hold may go on. The acting unit's own action blocks it while still running,
// whereas an action left over from another unit is dropped and does not block.
bool PlayController::HoldInBattle()
{
    if (!CanSelect())
        return false;
    if (currentAction != nullptr)
    {
        if (currentAction->unit == actingUnit && currentAction->finished == SkillAction::kRunning)
            return false;
        if (currentAction->unit != actingUnit)
            EndCurrentAction();
    }
    return true;
}

// Returns false when the logic is busy or when the tapped cell gives neither an entry nor a
// strike; a release with no destination or no acting unit still counts as handled.
bool PlayController::ReleaseInBattle()
{
    const PlayBattleLink& battle = PlayBattleLink::Get();
    // Tested before anything is cleared, so a release during busy logic leaves the guide line, the
    // ranges and the current action as they were.
    if (battle.logicBusy != nullptr && battle.logicBusy())
        return false;
    // TappedTarget needs a current action of the acting unit, so one left from another unit is
    // dropped before the tap is read.
    if (currentAction != nullptr && currentAction->unit != actingUnit)
        EndCurrentAction();
    ClearGuideLine();
    if (stageField != nullptr)
        stageField->HideUnitRanges();
    if (destinationTile == nullptr || actingUnit == nullptr)
        return true;
    const GridPoint cell = GameSceneManager::GetCellTag(destinationTile);
    CellAction* record = actingUnit->FindTargetEntry(cell);
    if (record == nullptr)
    {
        if (PlayController::IsLive(destinationMarker))
            destinationMarker->get_gameObject()->SetActive(false);
        // An opponent's cell is no move of the unit's, but with its skill aimed it names the
        // skill's target.
        if (!StrikeTappedUnit(cell))
            return false;
        HideMessage();
        HideMarkers();
        return true;
    }
    // The unit's own cell is its skill slot's button: the first tap aims the skill, the next
    // cancels the aim and keeps the unit where it stands.
    if (battle.confirmTarget == nullptr && cell == actingUnit->GetCell() && ChooseSkillSlot(actingUnit))
    {
        // Returning here skips the reset of the other entries further down, so the unit's cell
        // list stays intact while its skill is aimed or the aim is cancelled.
        HideMessage();
        HideMarkers();
        return true;
    }
    if (battle.confirmTarget != nullptr)
        battle.confirmTarget(actingUnit, cell);
    else
        CommandActingUnit(cell);
    // Only the chosen entry keeps its data once the order is given; the others are told apart by
    // pointer, not by cell.
    if (actingUnit->Actions != nullptr)
        for (int32_t i = 0; i < actingUnit->Actions->get_Count(); ++i)
            if (CellAction* other = (*actingUnit->Actions)[i]; other != nullptr && other != record)
                other->Reset();
    HideMessage();
    HideMarkers();
    return true;
}

// Finds the living unit that a tap on this cell names as a target, or null when the acting unit
// has no action waiting.
BattleUnit* PlayController::TappedTarget(GridPoint cell)
{
    BattleUnit* unit = actingUnit;
    // The action must belong to the acting unit and be neither running nor finished, so a tap
    // cannot pick a new target in the middle of a strike.
    if (unit == nullptr || unit->Actions == nullptr || currentAction == nullptr || currentAction->unit != unit ||
        currentAction->IsRunning() || currentAction->IsFinished())
        return nullptr;
    // The aimed skill's own target on the cell first, else an opponent there a strike cell reaches.
    if (unit->ActiveSkill != nullptr)
        if (BattleUnit* target = unit->ActiveSkill->FindTargetAtCell(cell); target != nullptr && target->GetHp() > 0)
            return target;
    // Also reached when the aimed skill's target on the cell has no HP left, so another living
    // unit there can still be found.
    for (CellAction* record : *unit->Actions)
        if (record != nullptr && record->kind == CellAction::kStrike)
            for (System::Object* standing : *record->units)
                if (auto* other = cv::As<BattleUnit>(standing); other != nullptr && other->GetCell() == cell &&
                                                                other->GetHp() > 0)
                    return other;
    return nullptr;
}

// Picks the cell from which the unit strikes the target with the shortest way to go. From (2,2),
// with strike cells (2,5) and (3,3) both listing the target, the distances are 3 and 2, so (3,3)
// wins.
CellAction* PlayController::StrikeCellFor(BattleUnit* unit, BattleUnit* target)
{
    if (unit == nullptr || target == nullptr || unit->Actions == nullptr)
        return nullptr;
    CellAction* best = nullptr;
    int32_t bestDistance = INT32_MAX;
    for (CellAction* record : *unit->Actions)
    {
        if (record == nullptr || record->kind != CellAction::kStrike || !record->units->Contains(target))
            continue;
        // Striking from where the unit stands needs no move, so no other entry can be better and
        // the search ends.
        if (record->cell == unit->GetCell())
            return record;
        // The strict comparison keeps the earlier entry when two are equally far.
        if (const int32_t distance = GridCell::ManhattanDistance(record->cell, unit->GetCell()); distance < bestDistance)
        {
            best = record;
            bestDistance = distance;
        }
    }
    return best;
}

bool PlayController::StrikeTappedUnit(GridPoint cell)
{
    BattleUnit* target = TappedTarget(cell);
    CellAction* record = StrikeCellFor(actingUnit, target);
    // Covers a tap without a target too, since StrikeCellFor returns null for a null target.
    if (record == nullptr)
        return false;
    // The unit acts on the first unit its strike cell lists on arrival: the tapped one.
    record->units->Remove(target);
    // Removing the target first keeps it listed once: A, T, B becomes T, A, B.
    record->units->Insert(0, target);
    for (CellAction* other : *actingUnit->Actions)
        if (other != nullptr && other != record)
            other->Reset();
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} takes {1} on {2},{3} from {4},{5}"),
                             actingUnit->GetDisplayName(), target->GetDisplayName(), target->GetCell().x,
                             target->GetCell().y, record->cell.x, record->cell.y));
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (battle.confirmTarget != nullptr)
        battle.confirmTarget(actingUnit, record->cell);
    else if (commandStateMachine != nullptr)
    {
        HideCommandMenus();
        commandStateMachine->CommandUnit(actingUnit, target, record);
    }
    return true;
}

// Only lets go of the action; nothing here stops it or tells it that it has ended.
void PlayController::EndCurrentAction() { currentAction = nullptr; }

void PlayController::RegisterUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    if (battleLink.registerUnit != nullptr)
        battleLink.registerUnit(unit);
    // Every unit the controller registers hears its four listeners (a player unit's recovery shows
    // its number as an enemy's does).
    AttachUnitCallbacks(unit);
}

// Makes a unit for a body already standing in the scene, taking its cell from the body's world
// position. The model may be null, as it is for units filled from the scene.
BattleUnit* PlayController::AddPartyUnit(VexraEngine::Transform* body, CharacterUnitModel* model)
{
    if (!PlayController::IsLive(body))
        return nullptr;
    const Vector3f at = body->get_position();
    BattleUnit* unit = BattleUnitList::get_Instance()->Add(model, 0, GameSceneManager::CellOfWorld(at));
    unit->root = body;
    // The move target starts at the body's own position, so the unit has no distance to cover.
    // These fields are set before RegisterUnit, so the hook and the listeners get a unit already
    // in place.
    unit->moveTarget = at;
    unit->follows = true;
    RegisterUnit(unit);
    return unit;
}

int32_t PlayController::FillPartyFromScene()
{
    VexraEngine::GameObject* root = nullptr;
    // A lookup that throws is treated like one that finds nothing: both end in the error below and
    // a count of 0.
    try
    {
        cv::Ref<VexraEngine::GameObject> found(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(kPartyTag)));
        root = found != nullptr ? found.Get() : nullptr;
    }
    catch (System::Exception*)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        GameLog::Error(CV_LIT(u"Play controller: the stage scene has no party (tag \"PartyUnits\")"));
        return 0;
    }
    VexraEngine::Transform* parent = root->get_transform();
    int32_t added = 0;
    // Children are added in their scene order, and one without a live body is skipped and not
    // counted.
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (AddPartyUnit(parent->GetChild(i), nullptr) != nullptr)
            ++added;
    return added;
}

bool PlayController::IsPartyEmpty()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    return units->PlayerUnits == nullptr || units->PlayerUnits->get_Count() <= 0;
}
}  // namespace Game
