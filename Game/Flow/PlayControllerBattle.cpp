// The play controller's battle side: the link to the battle's sequencer and state machine, the turn
// change with its formation, the encounters of the walk, the battle's share of touches, the party
// taken from the stage scene and the automatic-play indicators.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/PlayBattleLink.h"
#include "Game/Player/UserProfile.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ServerSession.h"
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

// The effect played where a unit too far from its formation cell is put at once.
constexpr int32_t kTeleportEffect = 3;

float FormationDistance(Vector3f a, Vector3f b)
{
    const Vector3f d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

int32_t CellsApart(GridCell a, GridCell b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The party's formation around its first unit as the battle begins: each unit keeps its cell when
// it is free, next to the one before and on a tile, else takes the free tile next to the one before
// nearest to it; then it walks there (or is put there at once from more than 2 away).
struct Formation
{
    std::vector<GridCell> cells;
    GridCell lastCell;
    Vector3f focus = Vector3f::zero;
    bool moving = false;

    bool Taken(GridCell cell) const
    {
        for (const GridCell& each : cells)
            if (each == cell)
                return true;
        return false;
    }

    void Place(BattleUnit* unit, GameSceneManager* field)
    {
        if (!cells.empty())
        {
            const GridCell own = unit->GetCell();
            const bool keeps = !Taken(own) && CellsApart(own, lastCell) <= 1 && field->GetObjectByIndex(own) != nullptr;
            if (!keeps)
            {
                float best = 10000.0f;
                bool found = false;
                GridCell chosen;
                for (int32_t dx = -1; dx <= 1; ++dx)
                    for (int32_t dy = -1; dy <= 1; ++dy)
                    {
                        const GridCell cell{lastCell.x + dx, lastCell.y + dy};
                        if ((dx == 0 && dy == 0) || Taken(cell) || field->GetObjectByIndex(cell) == nullptr)
                            continue;
                        const float distance = FormationDistance(unit->root->get_position(), field->GetCellTopPosition(cell));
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
        const float distance = FormationDistance(unit->root->get_position(), unit->moveTarget);
        if (distance > 2.0f)
        {
            unit->root->set_position(unit->moveTarget);
            if (EffectManager* effects = EffectManager::GetInstance())
                effects->PlayEffect(kTeleportEffect, unit->moveTarget);
        }
        else
            unit->speedValue = distance + 3.0f;
    }

    void Step(BattleUnit* unit)
    {
        const Vector3f at = unit->root->get_position();
        if (at == unit->moveTarget)
        {
            if (unit->get_Flag2())
            {
                unit->set_Flag2(false);
                PlayController::SetWalkBlend(unit, 1.0f);
                unit->walkAnimation = false;
            }
            unit->MoveTowards(focus, 12.0f);
            return;
        }
        moving = true;
        const float dt = VexraEngine::Time::get_deltaTime();
        unit->root->set_position(VexraEngine::Vector3::MoveTowards(at, unit->moveTarget, dt * unit->speedValue));
        unit->MoveTowards(unit->moveTarget, 12.0f);
    }
};

// The party's units (the player's side) that have a live body.
std::vector<BattleUnit*> PartyUnits()
{
    std::vector<BattleUnit*> party;
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (units->PlayerUnits == nullptr)
        return party;
    for (int32_t i = 0; i < units->PlayerUnits->get_Count(); ++i)
        if (BattleUnit* unit = (*units->PlayerUnits)[i]; unit != nullptr && PlayController::IsLive(unit->root))
            party.push_back(unit);
    return party;
}

cv::Coroutine TurnChangeSteps(PlayController* owner, bool toBattle, float delay)
{
    owner->set_BattleMode(toBattle);
    co_yield nullptr;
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
    GameSceneManager* field = GameSceneManager::GetInstance();
    BattleUnitList* units = BattleUnitList::get_Instance();
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (toBattle)
    {
        owner->DismountLeader(owner->leader);
        owner->partySize = units->PlayerUnits != nullptr ? units->PlayerUnits->get_Count() : 0;
        owner->lanternAttached = false;
        ++owner->turnCount;
        if (owner->stageField != nullptr)
            owner->stageField->HideUnitRanges();
        Formation formation;
        BattleUnit* enemy = units->EngagedEnemies != nullptr && units->EngagedEnemies->get_Count() > 0 ? (*units->EngagedEnemies)[0] : nullptr;
        formation.focus = enemy != nullptr && PlayController::IsLive(enemy->root) ? enemy->root->get_position()
                                                                                      : Vector3f::zero;
        for (BattleUnit* unit : PartyUnits())
            formation.Place(unit, field);
        formation.moving = true;
        while (formation.moving)
        {
            formation.moving = false;
            for (BattleUnit* unit : PartyUnits())
                formation.Step(unit);
            co_yield nullptr;
        }
        for (BattleUnit* unit : PartyUnits())
            unit->walkAnimation = false;
        owner->AttachLanternForBattle();
        if (owner->leader == nullptr)
            owner->leader = units->GetAt(0);
        // The carry animation's event attaches the lantern; the battle does not wait for it for
        // ever (a leader without the animation would stall the battle's start).
        if (PlayController::PlayMode() != 3)
        {
            float waited = 0.0f;
            while (!owner->lanternAttached && waited < PlayController::kLanternWait)
            {
                waited += VexraEngine::Time::get_deltaTime();
                co_yield nullptr;
            }
            if (!owner->lanternAttached)
                owner->AttachLantern();
        }
        if (battle.startBattle != nullptr)
        {
            if (ServerSession::get_Instance()->IsReady())
            {
                const bool trial = PlayController::PlayMode() == 3;
                if (trial)
                    owner->lanternAttached = true;
                const int32_t limit = ModelTable::get_Instance()->GetIntValue(
                    trial ? CV_LIT(PlayController::kTrialLimitKey) : CV_LIT(PlayController::kBattleLimitKey),
                    cv::BoxValue<int32_t>(-1));
                battle.startBattle(limit, owner);
            }
            else
                battle.startBattle(-1, nullptr);
        }
        co_return;
    }
    owner->MountLeader(owner->leader);
    owner->AttachLanternForBattle();
    if (battle.clearFinished != nullptr)
        battle.clearFinished();
    if (battle.resetLogic != nullptr)
        battle.resetLogic();
    co_yield nullptr;
    if (PlayController::IsLive(owner->destinationMarker))
        owner->destinationMarker->get_gameObject()->SetActive(false);
    const PlayStageLink& link = PlayStageLink::Get();
    const int32_t mode = PlayController::PlayMode();
    const bool enemiesLeft = units->EngagedEnemies != nullptr && units->EngagedEnemies->get_Count() > 0;
    if ((mode == 2 || mode == 6) && !enemiesLeft)
    {
        if (link.sendStageResult != nullptr)
            link.sendStageResult(1, owner);
    }
    else if (mode == 3 && link.sendStageRecord != nullptr)
        link.sendStageRecord();
}
}  // namespace

void PlayBattleLink::Set(const PlayBattleLink& link) { battleLink = link; }
const PlayBattleLink& PlayBattleLink::Get() { return battleLink; }

void PlayController::UpdateAutoDisplay(bool on)
{
    autoDisplay = on;
    if (PlayStageLink::Get().setAutoIndicators != nullptr)
        PlayStageLink::Get().setAutoIndicators(on);
}

PlayRoutine* PlayController::CreateTurnChangeRoutine(bool toBattle, float delay)
{
    ++turnChanges;
    return PlayRoutine::Make(TurnChangeSteps(this, toBattle, delay));
}

void PlayController::StartTurnChange(bool toBattle, float delay)
{
    if (turnRoutine != nullptr)
        turnRoutine->Dispose();
    turnRoutine = CreateTurnChangeRoutine(toBattle, delay);
    StartCoroutine(turnRoutine);
}

void PlayController::RollEncounter()
{
    if (encounterRoller == nullptr || PlayMode() != 1 || !encounterRoller->Roll(1))
        return;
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
    TargetEntry* record = actingUnit->FindTargetEntry(cell);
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
    destinationActionable = false;
    BattleUnit* standing = record->FirstUnit();
    if (standing != nullptr)
    {
        if (standing->controllerState <= 0)
            record->kind = 5;
        else
            destinationActionable = true;
    }
    else if (record->kind == 6)
        record->kind = 5;
    ShowDestinationInfo(record);
}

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

bool PlayController::ReleaseInBattle()
{
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (battle.logicBusy != nullptr && battle.logicBusy())
        return false;
    if (currentAction != nullptr && currentAction->unit != actingUnit)
        EndCurrentAction();
    ClearGuideLine();
    if (stageField != nullptr)
        stageField->HideUnitRanges();
    if (destinationTile == nullptr || actingUnit == nullptr)
        return true;
    const GridPoint cell = GameSceneManager::GetCellTag(destinationTile);
    TargetEntry* record = actingUnit->FindTargetEntry(cell);
    if (record == nullptr)
    {
        if (PlayController::IsLive(destinationMarker))
            destinationMarker->get_gameObject()->SetActive(false);
        return false;
    }
    if (battle.confirmTarget != nullptr)
        battle.confirmTarget(actingUnit, cell);
    if (actingUnit->Actions != nullptr)
        for (int32_t i = 0; i < actingUnit->Actions->get_Count(); ++i)
            if (TargetEntry* other = (*actingUnit->Actions)[i]; other != nullptr && other != record)
                other->Reset();
    HideMessage();
    HideMarkers();
    return true;
}

void PlayController::EndCurrentAction() { currentAction = nullptr; }

void PlayController::RegisterUnit(BattleUnit* unit)
{
    if (unit != nullptr && battleLink.registerUnit != nullptr)
        battleLink.registerUnit(unit);
}

BattleUnit* PlayController::AddPartyUnit(VexraEngine::Transform* body, CharacterUnitModel* model)
{
    if (!PlayController::IsLive(body))
        return nullptr;
    const Vector3f at = body->get_position();
    BattleUnit* unit = BattleUnitList::get_Instance()->Add(model, 0, GameSceneManager::CellOfWorld(at));
    unit->root = body;
    unit->moveTarget = at;
    unit->follows = true;
    RegisterUnit(unit);
    return unit;
}

int32_t PlayController::FillPartyFromScene()
{
    VexraEngine::GameObject* root = nullptr;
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

bool PlayController::IsPartyEmpty()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    return units->PlayerUnits == nullptr || units->PlayerUnits->get_Count() <= 0;
}
}  // namespace Game
