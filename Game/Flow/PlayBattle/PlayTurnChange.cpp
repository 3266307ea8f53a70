// The turn change between walking the field and battle, with the party's formation: entering
// battle the leader dismounts, the first turn begins, every unit takes a free cell around the one
// before it and walks there along the field's route (or is put there at once from afar), and the
// battle starts; leaving it the leader mounts again and the battle's end is reported once.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayClosures.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Stages/StageRunManager.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Session/ServerSession.h"
#include "ScriptingAPI/YieldInstructions.h"
#include "Kits/Corvic/Scanned.h"

#include <cmath>
#include <vector>

namespace Game
{
namespace
{
// The effect played where a unit too far from its formation cell is put at once.
constexpr int32_t kFormationTeleportEffect = 3;
// The area pattern of the cells around the one before (the eight neighbours, in the pattern's order).
constexpr int32_t kFormationPattern = 3;
// The longest route a formation walk takes (cells); a unit is never more than 2 away.
constexpr int32_t kFormationRouteSteps = 8;
constexpr float kFormationTeleportDistance = 2.0f;
constexpr float kFormationTurnRate = 12.0f;

float FormationGap(Vector3f a, Vector3f b)
{
    const Vector3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The party's formation as the battle begins (in list order, the first unit keeping its cell):
// each unit keeps its cell when it is free, next to the one before and on a tile, else takes the
// free tile around the one before nearest to it (the first of equal ones); a cell is free when no
// earlier unit took it and no other unit stands on it. A unit more than 2 away is put on its cell
// at once under the effect; a nearer one walks there at its distance + 3, along the field's route
// when the route search finds one.
struct FormationPlan
{
    struct Walk
    {
        BattleUnit* unit = nullptr;
        std::vector<Vector3f> points;
        size_t next = 0;
    };
    std::vector<GridCell> cells;
    // Scanned: the plan lives across the frames of the walk, and a unit dropped from the party
    // meanwhile must not be collected while its walk is still matched by its address.
    cv::ScannedVector<Walk> walks;
    GridCell lastCell;
    Vector3f focus = Vector3f::zero;
    bool moving = false;
    int32_t routed = 0;

    bool Taken(GridCell cell) const
    {
        for (const GridCell& each : cells)
            if (each == cell)
                return true;
        return false;
    }
    static bool Free(BattleUnit* unit, GridCell cell)
    {
        BattleUnitList* units = BattleUnitList::get_Instance();
        BattleUnit* ally = units->FindPlayerAt(cell);
        return (ally == nullptr || ally == unit) && units->FindEngagedEnemyAt(cell) == nullptr;
    }

    void Place(BattleUnit* unit, GameSceneManager* field)
    {
        if (!cells.empty())
        {
            const GridCell own = unit->GetCell();
            const bool keeps = !Taken(own) && Free(unit, own) && GridCell::GridDistance(own, lastCell) <= 1 &&
                               field->GetObjectByIndex(own) != nullptr;
            if (!keeps)
            {
                float best = 10000.0f;
                bool found = false;
                GridCell chosen;
                for (GridCell cell : *BattleCalc::get_Instance()->GetArea(kFormationPattern, lastCell))
                {
                    if (Taken(cell) || !Free(unit, cell) || field->GetObjectByIndex(cell) == nullptr)
                        continue;
                    const float distance = FormationGap(unit->root->get_position(), field->GetCellTopPosition(cell));
                    if (distance < best)
                    {
                        best = distance;
                        chosen = cell;
                        found = true;
                    }
                }
                if (found)
                    unit->SetCell(chosen);
            }
        }
        cells.push_back(unit->GetCell());
        lastCell = unit->GetCell();
        unit->moveTarget = field->GetCellTopPosition(lastCell);
        const Vector3f at = unit->root->get_position();
        const float distance = FormationGap(at, unit->moveTarget);
        if (distance > kFormationTeleportDistance)
        {
            unit->root->set_position(unit->moveTarget);
            if (EffectManager* effects = EffectManager::GetInstance())
                effects->PlayEffect(kFormationTeleportEffect, unit->moveTarget);
            return;
        }
        unit->speedValue = distance + 3.0f;
        Walk walk;
        walk.unit = unit;
        // The route is written backwards (path[0] the goal, the last entry the start): its cells
        // between the start and the goal are the walk's points, then the goal's top.
        cv::Array<GridCell>* path = nullptr;
        const int32_t length = RouteSearch::FindPath(path, GameSceneManager::CellOfWorld(at), lastCell, true, false,
                                                     nullptr, kFormationRouteSteps, true);
        for (int32_t i = length - 2; i >= 1; --i)
            walk.points.push_back(field->GetCellTopPosition((*path)[i]));
        if (length > 1)
            ++routed;
        walk.points.push_back(unit->moveTarget);
        walks.push_back(walk);
    }

    Walk* WalkOf(BattleUnit* unit)
    {
        for (Walk& walk : walks)
            if (walk.unit == unit)
                return &walk;
        return nullptr;
    }

    void Step(BattleUnit* unit, PlayController* owner)
    {
        if (unit == owner->leader && unit->HasAnimator() &&
            unit->GetStateHash() == HashedNames::Get(HashedNames::kWin))
        {
            moving = true;
            return;
        }
        const Vector3f at = unit->root->get_position();
        if (at == unit->moveTarget)
        {
            if (unit->get_Flag2())
            {
                unit->set_Flag2(false);
                PlayWalk::SetWalkBlend(unit, 1.0f);
                unit->walkAnimation = false;
            }
            unit->field.MoveTowards(focus, kFormationTurnRate);
            return;
        }
        moving = true;
        Walk* walk = WalkOf(unit);
        Vector3f point = unit->moveTarget;
        if (walk != nullptr && walk->next < walk->points.size())
            point = walk->points[walk->next];
        const float dt = VexraEngine::Time::get_deltaTime();
        const Vector3f next = VexraEngine::Vector3::MoveTowards(at, point, dt * unit->speedValue);
        if (walk != nullptr && next == point && walk->next + 1 < walk->points.size())
            ++walk->next;
        unit->root->set_position(next);
        unit->field.MoveTowards(point, kFormationTurnRate);
    }
};

// The party's units (the player's side) that have a live body, in list order.
cv::ScannedVector<BattleUnit*> FormationParty()
{
    cv::ScannedVector<BattleUnit*> party;
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (units->PlayerUnits == nullptr)
        return party;
    for (int32_t i = 0; i < units->PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*units->PlayerUnits)[i]; unit != nullptr && PlayController::IsLive(unit->root))
            party.push_back(unit);
    return party;
}

bool EnemiesEngaged()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    return units->EngagedEnemies != nullptr && units->EngagedEnemies->get_Count() > 0;
}

cv::Coroutine TurnChangeSteps(PlayController* owner, bool toBattle, float delay)
{
    owner->set_BattleMode(toBattle);
    co_yield nullptr;
    owner->turns.ShowTurnLabel();
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    owner->destinationTile = nullptr;
    owner->pointerHeld = false;
    if (PlayController::IsLive(owner->cameraRig))
    {
        owner->cameraRig->SetBattleView(owner->battleMode);
        owner->cameraRig->SetBattleZoom(owner->battleMode);
    }
    owner->turnRoutine = nullptr;
    VexraEngine::Time::set_timeScale(1.0f);
    owner->walk.StopCompanionEffects();
    GameSceneManager* field = GameSceneManager::GetInstance();
    BattleUnitList* units = BattleUnitList::get_Instance();
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (toBattle)
    {
        owner->battleEndReported = false;
        owner->effects.DismountLeader(owner->leader);
        owner->partySize = units->PlayerUnits != nullptr ? units->PlayerUnits->get_Count() : 0;
        owner->lanternAttached = false;
        owner->turns.StartTurn(0.0f);
        if (owner->stageField != nullptr)
            owner->stageField->HideUnitRanges();
        if (PlayStageLink::Get().resetFieldPress != nullptr)
            PlayStageLink::Get().resetFieldPress();
        FormationPlan formation;
        BattleUnit* enemy = units->GetEngagedEnemyAt(0);
        formation.focus = enemy != nullptr && PlayController::IsLive(enemy->root) ? enemy->root->get_position()
                                                                                      : Vector3f::zero;
        formation.moving = true;
        for (BattleUnit* unit : FormationParty())
            formation.Place(unit, field);
        owner->formationWalks += formation.routed;
        while (formation.moving)
        {
            formation.moving = false;
            for (BattleUnit* unit : FormationParty())
                formation.Step(unit, owner);
            co_yield nullptr;
        }
        for (BattleUnit* unit : FormationParty())
            unit->walkAnimation = false;
        owner->effects.AttachLanternForBattle();
        if (owner->leader == nullptr)
            owner->leader = units->GetAt(0);
        // The carry animation's event attaches the lantern; the battle does not wait for it for
        // ever (a leader without the animation would stall the battle's start).
        if (PlayWalk::PlayMode() != 3)
        {
            float waited = 0.0f;
            while (waited < PlayStage::kLanternWait &&
                   (!owner->lanternAttached || (owner->leader != nullptr && owner->leader->field.IsInAnimatorState25())))
            {
                waited += VexraEngine::Time::get_deltaTime();
                co_yield nullptr;
            }
            if (!owner->lanternAttached)
                owner->effects.AttachLantern();
        }
        const bool ready = ServerSession::get_Instance()->IsReady();
        int32_t limit = -1;
        if (ready)
        {
            const bool trial = PlayWalk::PlayMode() == 3;
            if (trial)
                owner->lanternAttached = true;
            limit = ModelTable::get_Instance()->GetIntValue(
                trial ? CV_LIT(PlayStage::kTrialLimitKey) : CV_LIT(PlayStage::kBattleLimitKey),
                cv::BoxValue<int32_t>(-1));
        }
        else
        {
            const PlayStageLink& stage = PlayStageLink::Get();
            if (!PlayController::IsLive(owner->turnBanner) && stage.makeTurnBanner != nullptr)
                owner->turnBanner = stage.makeTurnBanner();
            if (PlayController::IsLive(owner->turnBanner))
                owner->turnBanner->SetActive(true);
        }
        if (battle.startBattle != nullptr)
            battle.startBattle(limit, ready ? owner : nullptr);
        else
        {
            owner->turns.PrepareBattle();
            ActionSequencer::get_Instance()->Begin(0, owner, true);
        }
        if (owner->fieldMessages != nullptr)
            owner->fieldMessages->ShowBattleState();
        owner->turns.PlayBattleCueA();
        if (SoundManager* sounds = SoundManager::FindInScene())
            sounds->PlayBattleStartCue();
        co_return;
    }
    owner->effects.MountLeader(owner->leader);
    owner->effects.AttachLanternForBattle();
    if (battle.clearFinished != nullptr)
        battle.clearFinished();
    if (battle.resetLogic != nullptr)
        battle.resetLogic();
    if (owner->commandStateMachine != nullptr)
        owner->commandStateMachine->Reset();
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    if (sequencer->Listener == owner)
    {
        sequencer->IsRunning = false;
        sequencer->Gate = nullptr;
    }
    co_yield nullptr;
    if (PlayController::IsLive(owner->destinationMarker))
        owner->destinationMarker->get_gameObject()->SetActive(false);
    const PlayStageLink& link = PlayStageLink::Get();
    const int32_t mode = PlayWalk::PlayMode();
    if (!owner->battleEndReported)
    {
        if ((mode == 2 || mode == 6) && !EnemiesEngaged())
        {
            // The stage run's next entry plays on; after the last the stage result is asked.
            owner->battleEndReported = true;
            StageRunManager* run = StageRunManager::get_Instance();
            if (run->HasNextEntry())
            {
                ++owner->runEntryRestarts;
                run->RestartEntry();
            }
            else if (link.sendStageResult != nullptr)
                link.sendStageResult(1, owner);
        }
        else if (mode == 3)
        {
            owner->battleEndReported = true;
            if (link.sendStageRecord != nullptr)
                link.sendStageRecord(1);
        }
    }
    owner->attacks.TakeUnitSnapshot();
    if (mode == 1)
    {
        const UserOptions* dispatcher = UserOptions::get_Instance();
        if (dispatcher->IsEventDispatcherReady() && !dispatcher->HasEventToHandOut())
            owner->turns.ShowEventMessage();
    }
    owner->turns.PlayBattleCueB();
    if (SoundManager* sounds = SoundManager::FindInScene())
        sounds->PlayBattleEndCue();
    if (PlayController::IsLive(owner->turnBanner))
        owner->turnBanner->SetActive(false);
    units->set_BattleFlag(false);
}
}  // namespace

PlayRoutine* PlayTurns::CreateTurnChangeRoutine(bool toBattle, float delay)
{
    ++play.turnChanges;
    return PlayRoutine::Make(TurnChangeSteps(&play, toBattle, delay));
}

void PlayTurns::StartTurnChange(bool toBattle, float delay)
{
    if (play.turnRoutine != nullptr)
        play.turnRoutine->Dispose();
    play.turnRoutine = CreateTurnChangeRoutine(toBattle, delay);
    play.StartCoroutine(play.turnRoutine);
    if (toBattle)
        play.AskBattleTalk(false);
}

namespace
{
void PlayBattleCue(VexraEngine::AudioClip* clip)
{
    if (!PlayController::IsLive(clip))
        return;
    if (SoundManager* sounds = SoundManager::FindInScene())
        sounds->PlayEffect(clip, false, false);
}
}  // namespace

void PlayTurns::PlayBattleCueA() { PlayBattleCue(play.cueClipA); }
void PlayTurns::PlayBattleCueB() { PlayBattleCue(play.cueClipB); }

void PlayTurns::OnStageResultAnswered(int32_t kind, bool delivered)
{
    if (kind == 1 && delivered)
    {
        if (PlayStageLink::Get().showResultPopup != nullptr)
            PlayStageLink::Get().showResultPopup(77, 1, &play);
        return;
    }
    play.stage.FinishStage(true);
}

void PlayTurns::OnResultPopupClosed()
{
    ++play.resultPopupsClosed;
    // The retire's popup reports the retire, whose answer goes home; the others leave at once.
    if (play.retireConfirmed)
    {
        PlayTurns::ReportRetire();
        return;
    }
    play.stage.SuspendForExit();
}

void PlayTurns::ShowEventMessage()
{
    ++play.eventMessages;
    ShowMessageDialog(1, Localization::Get(CV_LIT(PlayStage::kEventMessageKey)), nullptr, nullptr, cv::EmptyString(),
                      cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void PlayTurns::ShowTurnLabel()
{
    ++play.turnLabels;
    if (PlayStageLink::Get().messageLabel != nullptr)
        PlayStageLink::Get().messageLabel(play.turnCount + 1);
}
}  // namespace Game
