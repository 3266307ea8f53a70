// The play controller's battle side: the link to the battle's sequencer and state machine, the
// encounters of the walk, the battle's share of touches, the party
// taken from the stage scene and the automatic-play indicators.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Skills/ISkill.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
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

// Copies the whole link, so a second call replaces all the hooks of the first. A hook may stay
// null; the callers here test each one before they use it.
void PlayBattleLink::Set(const PlayBattleLink& link) { battleLink = link; }
const PlayBattleLink& PlayBattleLink::Get() { return battleLink; }

void PlayController::UpdateAutoDisplay(bool on)
{
    autoDisplay = on;
    if (PlayStageLink::Get().setAutoIndicators != nullptr)
        PlayStageLink::Get().setAutoIndicators(on);
}

// The tests run left to right, so the roller is asked to roll only in play mode 1; in other modes
// no roll is spent.
void PlayStage::RollEncounter()
{
    if (play.encounterRoller == nullptr || PlayWalk::PlayMode() != 1 || !play.encounterRoller->Roll(1))
        return;
    // The routine can call back after this method has returned, so the lambda holds a reference to
    // the controller and tests it before touching the stage.
    cv::Ref<PlayController> self(&play);
    play.StartCoroutine(play.encounterRoller->CreateEncounterRoutine(cv::Delegate<void()>::FromLambda([self] {
        if (self != nullptr)
            self->stage.OnEncounter();
    })));
}

void PlayStage::OnEncounter()
{
    ++play.encounterStarts;
    GameLog::Info(CV_LIT(u"Play controller: an encounter"));
}

// Previews a touched tile without commanding anything. A touch off the tiles, or on a cell for
// which the acting unit has no record, clears the guide line and the marker; a cell with a record
// gets a searched path and its info shown.
void PlayStage::SelectInBattle(VexraEngine::Transform* tile, bool isTile)
{
    if (!isTile)
    {
        play.ClearGuideLine();
        if (PlayController::IsLive(play.destinationMarker))
            play.destinationMarker->get_gameObject()->SetActive(false);
        return;
    }
    if (play.actingUnit == nullptr || !PlayController::IsLive(play.actingUnit->root))
        return;
    const GridPoint cell = GameSceneManager::GetCellTag(tile);
    CellAction* record = play.actingUnit->FindTargetEntry(cell);
    if (record == nullptr)
    {
        if (PlayController::IsLive(play.destinationMarker))
            play.destinationMarker->get_gameObject()->SetActive(false);
        play.ClearGuideLine();
        HideMessage();
        return;
    }
    play.walk.SearchPathTo(play.actingUnit->GetCell(), cell);
    play.walk.ShowSearchedPath();
    // Cleared for each new cell, so that only a standing unit whose controllerState is above 0
    // sets it again. With state 0 the record becomes kind 5 and the flag stays false; with state 2
    // the kind is kept and the flag turns true. A cell without a unit changes only kind 6, to 5.
    play.destinationActionable = false;
    BattleUnit* standing = record->FirstUnit();
    if (standing != nullptr)
    {
        if (standing->controllerState <= 0)
            record->kind = 5;
        else
            play.destinationActionable = true;
    }
    else if (record->kind == 6)
        record->kind = 5;
    ShowDestinationInfo(record);
}

// Tells whether a held touch may go on selecting. The acting unit's own running action refuses it,
// its action in another state is left in place, and an action left by another unit is dropped
// first.
bool PlayStage::HoldInBattle()
{
    if (!play.walk.CanSelect())
        return false;
    if (play.currentAction != nullptr)
    {
        if (play.currentAction->unit == play.actingUnit && play.currentAction->finished == SkillAction::kRunning)
            return false;
        if (play.currentAction->unit != play.actingUnit)
            EndCurrentAction();
    }
    return true;
}

// Turns the lifted touch into a command. False means the touch was not taken, because the battle
// logic is busy or the cell offers neither a move nor a target; true also covers a release with no
// tile or no acting unit.
bool PlayStage::ReleaseInBattle()
{
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (battle.logicBusy != nullptr && battle.logicBusy())
        return false;
    // Has to come before StrikeTappedUnit, since TappedTarget accepts only an action that belongs
    // to the acting unit.
    if (play.currentAction != nullptr && play.currentAction->unit != play.actingUnit)
        EndCurrentAction();
    play.ClearGuideLine();
    if (play.stageField != nullptr)
        play.stageField->HideUnitRanges();
    if (play.destinationTile == nullptr || play.actingUnit == nullptr)
        return true;
    const GridPoint cell = GameSceneManager::GetCellTag(play.destinationTile);
    CellAction* record = play.actingUnit->FindTargetEntry(cell);
    if (record == nullptr)
    {
        if (PlayController::IsLive(play.destinationMarker))
            play.destinationMarker->get_gameObject()->SetActive(false);
        // An opponent's cell is no move of the unit's, but with its skill aimed it names the
        // skill's target.
        if (!StrikeTappedUnit(cell))
            return false;
        HideMessage();
        play.walk.HideMarkers();
        return true;
    }
    // The unit's own cell is its skill slot's button: the first tap aims the skill, the next
    // cancels the aim and keeps the unit where it stands.
    if (battle.confirmTarget == nullptr && cell == play.actingUnit->GetCell() && play.actions.ChooseSkillSlot(play.actingUnit))
    {
        HideMessage();
        play.walk.HideMarkers();
        return true;
    }
    // A set confirmTarget hook takes the command over entirely; the controller's own turn handling
    // runs only without it.
    if (battle.confirmTarget != nullptr)
        battle.confirmTarget(play.actingUnit, cell);
    else
        play.turns.CommandActingUnit(cell);
    // Resets the records of the cells not chosen and leaves the chosen one as it is, since the
    // command just given was for that cell.
    if (play.actingUnit->Actions != nullptr)
        for (int32_t i = 0; i < play.actingUnit->Actions->get_Count(); ++i)
            if (CellAction* other = (*play.actingUnit->Actions)[i]; other != nullptr && other != record)
                other->Reset();
    HideMessage();
    play.walk.HideMarkers();
    return true;
}

// Finds a living unit on the cell, but only while the acting unit has a current action that is
// neither running nor finished. Otherwise the result is null, which StrikeCellFor passes on as no
// record.
BattleUnit* PlayStage::TappedTarget(GridPoint cell)
{
    BattleUnit* unit = play.actingUnit;
    if (unit == nullptr || unit->Actions == nullptr || play.currentAction == nullptr || play.currentAction->unit != unit ||
        play.currentAction->IsRunning() || play.currentAction->IsFinished())
        return nullptr;
    // The aimed skill's own target on the cell first, else an opponent there a strike cell reaches.
    if (unit->ActiveSkill != nullptr)
        if (BattleUnit* target = unit->ActiveSkill->FindTargetAtCell(cell); target != nullptr && target->GetHp() > 0)
            return target;
    for (CellAction* record : *unit->Actions)
        if (record != nullptr && record->kind == CellAction::kStrike)
            for (System::Object* standing : *record->units)
                if (auto* other = cv::As<BattleUnit>(standing); other != nullptr && other->GetCell() == cell &&
                                                                other->GetHp() > 0)
                    return other;
    return nullptr;
}

// Picks the strike cell nearest the unit from which the target can be reached. For a unit at 2,2
// with records at 4,2, then 2,3, then 3,2, the distances are 2, 1 and 1, and 2,3 wins because a
// tie keeps the earlier record.
CellAction* PlayStage::StrikeCellFor(BattleUnit* unit, BattleUnit* target)
{
    if (unit == nullptr || target == nullptr || unit->Actions == nullptr)
        return nullptr;
    CellAction* best = nullptr;
    int32_t bestDistance = INT32_MAX;
    for (CellAction* record : *unit->Actions)
    {
        if (record == nullptr || record->kind != CellAction::kStrike || !record->units->Contains(target))
            continue;
        // Distance 0 cannot be beaten, so the search ends and the unit strikes from where it
        // stands.
        if (record->cell == unit->GetCell())
            return record;
        if (const int32_t distance = GridCell::ManhattanDistance(record->cell, unit->GetCell()); distance < bestDistance)
        {
            best = record;
            bestDistance = distance;
        }
    }
    return best;
}

bool PlayStage::StrikeTappedUnit(GridPoint cell)
{
    BattleUnit* target = TappedTarget(cell);
    CellAction* record = StrikeCellFor(play.actingUnit, target);
    if (record == nullptr)
        return false;
    // The unit acts on the first unit its strike cell lists on arrival: the tapped one.
    record->units->Remove(target);
    // Together with the removal this moves the target instead of listing it once more: with B
    // tapped, A, B becomes B, A.
    record->units->Insert(0, target);
    for (CellAction* other : *play.actingUnit->Actions)
        if (other != nullptr && other != record)
            other->Reset();
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} takes {1} on {2},{3} from {4},{5}"),
                             play.actingUnit->GetDisplayName(), target->GetDisplayName(), target->GetCell().x,
                             target->GetCell().y, record->cell.x, record->cell.y));
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (battle.confirmTarget != nullptr)
        battle.confirmTarget(play.actingUnit, record->cell);
    else if (play.commandStateMachine != nullptr)
    {
        play.HideCommandMenus();
        play.commandStateMachine->CommandUnit(play.actingUnit, target, record);
    }
    return true;
}

// Only lets go of the reference; the action's completion is not run from here.
void PlayStage::EndCurrentAction() { play.currentAction = nullptr; }

void PlayStage::RegisterUnit(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    if (battleLink.registerUnit != nullptr)
        battleLink.registerUnit(unit);
    // Every unit the controller registers hears its four listeners (a player unit's recovery shows
    // its number as an enemy's does).
    play.turns.AttachUnitCallbacks(unit);
}

// Makes a battle unit for a body already standing in the scene, with the cell taken from its world
// position. The model may be null, as it is for units taken from the scene.
BattleUnit* PlayStage::AddPartyUnit(VexraEngine::Transform* body, CharacterUnitModel* model)
{
    if (!PlayController::IsLive(body))
        return nullptr;
    const Vector3f at = body->get_position();
    BattleUnit* unit = BattleUnitList::get_Instance()->Add(model, 0, GameSceneManager::CellOfWorld(at));
    // Root, move target and follow flag are filled in before RegisterUnit, because the
    // registration hook receives the unit there. The move target equals the current position, so
    // the unit starts with nowhere to go.
    unit->root = body;
    unit->moveTarget = at;
    unit->follows = true;
    RegisterUnit(unit);
    return unit;
}

// Registers the direct children of the tagged party object and returns how many became units. A
// child that is not live is skipped and not counted, so four children with one such give 3.
int32_t PlayStage::FillPartyFromScene()
{
    VexraEngine::GameObject* root = nullptr;
    // A tag look-up that throws is treated like one that finds nothing: both end in the logged
    // error and a count of 0.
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
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (AddPartyUnit(parent->GetChild(i), nullptr) != nullptr)
            ++added;
    return added;
}

// A player list that was not created yet counts as empty.
bool PlayStage::IsPartyEmpty()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    return units->PlayerUnits == nullptr || units->PlayerUnits->get_Count() <= 0;
}
}  // namespace Game
