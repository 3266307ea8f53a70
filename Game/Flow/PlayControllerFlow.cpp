// The play controller's stage flow: the stage's start and the hand-over of control, the input
// lock, suspending, the goal's unlock, the result by play mode, automatic play and the party's
// order.
#include "Game/Flow/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Scene/StageField.h"
#include "Game/Player/UserProfile.h"
#include "Game/Server/ServerSession.h"

#include <vector>

namespace Game
{
namespace
{
// Set at start-up by the registrations above the flow: plain static storage.
PlayStageLink stageLink;

}  // namespace

// Takes a stage from its start to its result. BeginStage readies the field with input locked, and
// BeginControl later releases it and starts automatic play if that is active. RequestResult runs
// once per controller state and either reports through the stage link or goes to FinishStage,
// which clears the stage and shows a popup chosen by play mode. Automatic play, suspending and
// reordering the party share the walk, input and pause flags. The link's hooks are optional, and
// each is tested before its call.
void PlayStageLink::Set(const PlayStageLink& link) { stageLink = link; }
const PlayStageLink& PlayStageLink::Get() { return stageLink; }

void PlayController::BeginStage()
{
    goalUnlocked = false;
    BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0);
    // Without a live first unit the rest of the start is skipped, so the pause and input flags
    // keep their earlier values.
    if (first == nullptr || !PlayController::IsLive(first->root))
        return;
    GameSceneManager* field = GameSceneManager::GetInstance();
    UpdateDarknessForTile(field->GetObjectByIndex(first->GetCell()), true);
    if (PlayController::IsLive(rigTransform))
        rigTransform->set_position(first->root->get_position());
    playPaused = false;
    field->SetFieldLocked(false);
    RefreshLeader(false);
    const int32_t mode = PlayMode();
    if (mode == 1 || mode == 4)
        UpdateMinimap();
    // Hands over the controller and its target search before BeginControl can start automatic
    // play, which goes through these options.
    UserOptions::get_Instance()->Init(this, targetSearch);
    arrivalCallback = nullptr;
    // Input stays locked until the intro hands control over.
    SetInputLocked(true);
}

void PlayController::BeginControl()
{
    // Released before automatic play starts, since the same call also lifts the halt on walking.
    SetInputLocked(false);
    if (UserOptions::get_Instance()->IsAutoActive())
        StartAutoPlay();
}

// Moves both flags together. StartAutoPlay clears and MoveUnitToSlot sets the walk flag alone, so
// the two can differ.
void PlayController::SetInputLocked(bool flag)
{
    walkHalted = flag;
    inputLocked = flag;
}

// Lifts the pause and the field lock but not the input lock that Suspend sets; that needs its own
// SetInputLocked(false).
void PlayController::ResumePlay()
{
    playPaused = false;
    GameSceneManager::GetInstance()->SetFieldLocked(false);
}

void PlayController::Suspend()
{
    SetInputLocked(true);
    playPaused = true;
    GameSceneManager::GetInstance()->SetFieldLocked(true);
    OnSceneManager([](GameSceneManager* manager) { manager->SetCameraEffect(true); });
    GameSceneManager::ReturnHome(true);
}

// Differs from Suspend only in passing false to ReturnHome.
void PlayController::SuspendForExit()
{
    SetInputLocked(true);
    playPaused = true;
    GameSceneManager::GetInstance()->SetFieldLocked(true);
    OnSceneManager([](GameSceneManager* manager) { manager->SetCameraEffect(true); });
    GameSceneManager::ReturnHome(false);
}

void PlayController::UnlockGoal()
{
    goalUnlocked = true;
    if (stageField != nullptr)
        stageField->CreateGoalOpenRoutine();
}

void PlayController::RequestResult()
{
    if (resultRequested)
        return;
    resultRequested = true;
    // Without a ready session nothing can be sent, so the stage finishes locally, still showing
    // the number.
    if (!ServerSession::get_Instance()->IsReady())
    {
        FinishStage(true);
        return;
    }
    // Mode 4, and mode 1 unless it is local only, leave the switch and send the stage result. Mode
    // 3 sends a stage record instead, mode 6 finishes without sending, and other modes do nothing.
    switch (PlayMode())
    {
        case 1:
            if (stageLink.isLocalOnly != nullptr && stageLink.isLocalOnly())
            {
                FinishStage(false);
                return;
            }
            break;
        case 4:
            break;
        case 3:
            if (stageLink.sendStageRecord != nullptr)
                stageLink.sendStageRecord();
            return;
        case 6:
            FinishStage(true);
            return;
        default:
            return;
    }
    if (stageLink.sendStageResult != nullptr)
        stageLink.sendStageResult(2, this);
}

void PlayController::FinishStage(bool showNumber)
{
    if (stageLink.showNotice != nullptr)
        stageLink.showNotice(CV_LIT(u"notice_stage_closing"), cv::EmptyString());
    OnSceneManager([](GameSceneManager* manager) { manager->SetCameraEffect(true); });
    if (stageLink.clearStage != nullptr)
        stageLink.clearStage();
    switch (PlayMode())
    {
        case 4:
            // Stores the last index rather than the count: three units give 2.
            if (stageLink.storeIndex != nullptr)
                stageLink.storeIndex(BattleUnitList::get_Instance()->get_Count() - 1);
            break;
        case 1:
            // A local-only stage arrives with showNumber false, so the popup gets -1 in place of
            // the profile number.
            if (stageLink.showResultPopup != nullptr)
                stageLink.showResultPopup(32, showNumber ? profileNumber : -1, this);
            break;
        case 6:
            if (stageLink.showResultPopup != nullptr)
                stageLink.showResultPopup(77, 0, this);
            break;
        default:
            break;
    }
}

void PlayController::ToggleAutoPlay()
{
    UserOptions* options = UserOptions::get_Instance();
    if (options->IsAutoActive())
    {
        options->StopAuto();
        return;
    }
    StartAutoPlay();
}

void PlayController::StartAutoPlay()
{
    // Cleared before the options are asked, so walking is no longer halted even if automatic play
    // is then refused.
    walkHalted = false;
    UserOptions* options = UserOptions::get_Instance();
    const int32_t code = options->SetAuto(PlayMode() == 3);
    if (code != UserOptions::kDone)
    {
        GameLog::Info(CV_LIT(u"Play controller: automatic play refused"));
        return;
    }
    // In a battle or a pause the indicator goes on, but no move is planned yet.
    if (battleMode || playPaused)
    {
        autoDisplay = true;
        return;
    }
    const bool planned = options->StartAutoMove();
    if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        first->set_Flag2(true);
    // Outside a battle the indicator shows whether a move was really planned, not just that
    // automatic play was accepted.
    autoDisplay = planned;
}

void PlayController::MoveUnitToSlot(BattleUnit* unit, int32_t slot)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (unit == nullptr || units->PlayerUnits == nullptr)
        return;
    const int32_t index = units->PlayerUnits->IndexOf(unit);
    // Rejects a unit outside the party, its present slot and slots beyond the list; with three
    // units only 0 to 2 are valid.
    if (index < 0 || index == slot || slot < 0 || slot >= units->PlayerUnits->get_Count())
        return;
    // The current path belongs to the old order, so automatic play, path and guide line are
    // dropped before any unit changes place.
    UserOptions::get_Instance()->StopAuto();
    pathProgress = 0;
    pathLength = 0;
    walkHalted = true;
    ClearGuideLine();
    // Every unit keeps the cell and place of its slot: the moved units swap theirs.
    const int32_t count = units->PlayerUnits->get_Count();
    // Copied before the reorder, because the second loop overwrites cells and positions that later
    // units still need.
    std::vector<GridPoint> cells(static_cast<size_t>(count));
    std::vector<Vector3f> places(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        BattleUnit* each = (*units->PlayerUnits)[i];
        cells[static_cast<size_t>(i)] = each->GetCell();
        places[static_cast<size_t>(i)] =
            PlayController::IsLive(each->root) ? each->root->get_position() : Vector3f::zero;
        each->set_Flag2(false);
    }
    // Moving A to slot 2 in A, B, C gives B, C after the removal and B, C, A after the insertion.
    // B then takes A's old cell, C takes B's and A takes C's.
    units->PlayerUnits->RemoveAt(index);
    units->PlayerUnits->Insert(slot, unit);
    for (int32_t i = 0; i < count; ++i)
    {
        BattleUnit* each = (*units->PlayerUnits)[i];
        each->SetCell(cells[static_cast<size_t>(i)]);
        if (PlayController::IsLive(each->root))
            each->root->set_position(places[static_cast<size_t>(i)]);
    }
    // Runs after the list is in its new order, so the leader is refreshed from the new first
    // places; a battle keeps its leader.
    if (!battleMode)
        RefreshLeader(false);
    if (leader != nullptr)
        leader->walkAnimation = false;
}
}  // namespace Game
