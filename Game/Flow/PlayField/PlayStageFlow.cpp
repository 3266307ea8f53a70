// The play controller's stage flow: the stage's start and the hand-over of control, the input
// lock, suspending, the goal's unlock, the result by play mode, automatic play and the party's
// order.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/TimedEffectManager.h"
#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stages/EncounterRoller.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/StageField.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"

#include <vector>

namespace Game
{
namespace
{
// Set at start-up by the registrations above the flow: plain static storage.
PlayStageLink stageLink;

}  // namespace

// Replaces the whole link, so entries left null in the new one are lost from the old. The stage
// flow tests each entry before calling it, so a partly filled link skips those steps.
void PlayStageLink::Set(const PlayStageLink& link) { stageLink = link; }
const PlayStageLink& PlayStageLink::Get() { return stageLink; }

// Needs the party in the unit list first: without a unit 0 that has a live root it returns after
// resetting the goal and darkness flags, and no intro routine is started.
void PlayStage::BeginStage()
{
    play.goalUnlocked = false;
    play.darknessEnabled = DataRecordSet::get_Instance()->IsDarkStage();
    BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0);
    if (first == nullptr || !PlayController::IsLive(first->root))
        return;
    GameSceneManager* field = GameSceneManager::GetInstance();
    play.walk.UpdateDarknessForTile(field->GetObjectByIndex(first->GetCell()), true);
    const Vector3f at = first->root->get_position();
    if (PlayController::IsLive(play.rigTransform))
        play.rigTransform->set_position(at);
    if (PlayController::IsLive(play.cameraRig))
        play.cameraRig->PlaceAt(at + Vector3f(0.0f, 10.0f, 0.0f));
    // Input stays locked until the intro hands control over.
    SetInputLocked(true);
    play.StartCoroutine(CreateIntroRoutine());
    if (stageLink.messageLabel != nullptr)
        stageLink.messageLabel(0);
    // Play runs from here while walkHalted and inputLocked are still set by SetInputLocked, so the
    // player gets control only when the intro routine calls BeginControl.
    play.playPaused = false;
    field->SetFieldLocked(false);
    play.effects.RefreshLeader(false);
    if (stageLink.startStageUi != nullptr)
        stageLink.startStageUi();
    // Only modes 1 and 4 get an encounter roller and a minimap. When the link gives no material,
    // the one already held is kept.
    const int32_t mode = PlayWalk::PlayMode();
    if (mode == 1 || mode == 4)
    {
        play.encounterRoller = cv::New<EncounterRoller>();
        play.encounterRoller->Load();
        if (stageLink.createMinimap != nullptr)
            if (VexraEngine::Material* minimap = stageLink.createMinimap(play.stageField))
                play.minimapMaterial = minimap;
        play.walk.UpdateMinimap();
    }
    // The collection's mount carries the leader when it is switched on and charged (MountLeader
    // checks the collection features themselves).
    if (UserCollectionModel::get_Instance()->IsEntryActive(1))
        play.effects.MountLeader(first);
    UserOptions::get_Instance()->Init(&play, play.targetSearch);
    play.arrivalCallback = nullptr;
    ClearTrackedMarkers();
}

// The end of the intro. The lock is lifted before automatic play is started again, since
// StartAutoPlay may set the leader moving at once.
void PlayStage::BeginControl()
{
    SetInputLocked(false);
    if (UserOptions::get_Instance()->IsAutoActive())
        StartAutoPlay();
    if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        if (PlayController::IsLive(first->root))
            play.FocusCamera(first->root, 5.0f);
    if (PlayWalk::PlayMode() != 3 && PlayController::IsLive(play.lightFlicker))
        play.lightFlicker->SetTarget(play.rigTransform);
}

// Sets both flags to the same value. They can differ later: StartAutoPlay clears walkHalted alone
// and MoveUnitToSlot sets it alone, while inputLocked changes only here in the stage flow.
void PlayStage::SetInputLocked(bool flag)
{
    play.walkHalted = flag;
    play.inputLocked = flag;
    if (stageLink.setUiLocked != nullptr)
        stageLink.setUiLocked(flag);
}

void PlayStage::ResumePlay()
{
    play.playPaused = false;
    GameSceneManager::GetInstance()->SetFieldLocked(false);
    if (stageLink.messageRefresh != nullptr)
        stageLink.messageRefresh(true);
    if (stageLink.messageStart != nullptr)
        stageLink.messageStart();
}

// Differs from SuspendForExit only in the flag passed to ReturnHome. Both stop play first, so the
// scene is not left with input, field or timed effects still running.
void PlayStage::Suspend()
{
    StopForSuspend();
    GameSceneManager::ReturnHome(true);
}

void PlayStage::SuspendForExit()
{
    StopForSuspend();
    GameSceneManager::ReturnHome(false);
}

// Input, play and field are stopped first, then the message parts, the camera effect and the timed
// effects, and the battle link is cleared last.
void PlayStage::StopForSuspend()
{
    SetInputLocked(true);
    play.playPaused = true;
    GameSceneManager::GetInstance()->SetFieldLocked(true);
    if (stageLink.messageRefresh != nullptr)
        stageLink.messageRefresh(false);
    if (stageLink.messagePart5 != nullptr)
        stageLink.messagePart5(false);
    PlayWalk::OnSceneManager([](GameSceneManager* manager) { manager->SetCameraEffect(true); });
    TimedEffectManager::get_Instance()->Pause();
    const PlayBattleLink& battle = PlayBattleLink::Get();
    if (battle.clear != nullptr)
        battle.clear();
    if (battle.clearFinished != nullptr)
        battle.clearFinished();
}

void PlayStage::UnlockGoal()
{
    play.goalUnlocked = true;
    if (play.stageField != nullptr)
        play.stageField->CreateGoalOpenRoutine();
}

// Runs once: resultRequested is set before anything is sent, so a second call while an answer is
// pending does nothing. Without a ready session the stage finishes locally in whatever mode it is.
void PlayStage::RequestResult()
{
    if (play.resultRequested)
        return;
    play.resultRequested = true;
    if (!ServerSession::get_Instance()->IsReady())
    {
        FinishStage(true);
        return;
    }
    switch (PlayWalk::PlayMode())
    {
        case 1:
            // A local only stage sends nothing and finishes without its number, so its popup gets
            // -1.
            if (stageLink.isLocalOnly != nullptr && stageLink.isLocalOnly())
            {
                FinishStage(false);
                return;
            }
            break;
        // Modes 1 and 4 leave the switch to share the send below it. Modes 3 and 6 have their own
        // ending, and the default, mode 2 included, returns with nothing sent.
        case 4:
            break;
        case 3:
            if (stageLink.sendStageRecord != nullptr)
                stageLink.sendStageRecord(0);
            return;
        case 6:
            FinishStage(true);
            return;
        default:
            return;
    }
    if (stageLink.sendStageResult != nullptr)
        stageLink.sendStageResult(2, &play);
}

// The notice, the camera effect and the clearing happen in every mode; only modes 1, 4 and 6 add a
// step. showNumber matters in mode 1 alone, where false passes -1 instead of profileNumber.
void PlayStage::FinishStage(bool showNumber)
{
    if (stageLink.showNotice != nullptr)
        stageLink.showNotice(CV_LIT(u"notice_stage_closing"), cv::EmptyString());
    PlayWalk::OnSceneManager([](GameSceneManager* manager) { manager->SetCameraEffect(true); });
    if (stageLink.clearStage != nullptr)
        stageLink.clearStage();
    switch (PlayWalk::PlayMode())
    {
        case 4:
            // The stored index is that of the last unit: a list of four units stores 3.
            if (stageLink.storeIndex != nullptr)
                stageLink.storeIndex(BattleUnitList::get_Instance()->get_Count() - 1);
            break;
        case 1:
            if (stageLink.showResultPopup != nullptr)
                stageLink.showResultPopup(32, showNumber ? play.profileNumber : -1, &play);
            break;
        case 6:
            if (stageLink.showResultPopup != nullptr)
                stageLink.showResultPopup(77, 0, &play);
            break;
        default:
            break;
    }
}

void PlayStage::ToggleAutoPlay()
{
    UserOptions* options = UserOptions::get_Instance();
    if (options->IsAutoActive())
    {
        options->StopAuto();
        return;
    }
    StartAutoPlay();
}

// Also called by BeginControl and ToggleAutoPlay. The halt is lifted before SetAuto is asked, so
// it is gone even when automatic play is refused.
void PlayStage::StartAutoPlay()
{
    play.walkHalted = false;
    UserOptions* options = UserOptions::get_Instance();
    const int32_t code = options->SetAuto(PlayWalk::PlayMode() == 3);
    if (code != UserOptions::kDone)
    {
        GameLog::Info(CV_LIT(u"Play controller: automatic play refused"));
        return;
    }
    // In battle or while paused, automatic play is switched on and displayed, but no move across
    // the field is planned.
    if (play.battleMode || play.playPaused)
    {
        play.UpdateAutoDisplay(true);
        return;
    }
    // The display follows the planned move, so it is given false when no move could be planned
    // although SetAuto succeeded.
    const bool planned = options->StartAutoMove();
    if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        first->set_Flag2(true);
    play.UpdateAutoDisplay(planned);
}

// Moves the unit within the player's list while the occupied cells stay the same. With A, B, C in
// slots 0 to 2, moving C to slot 0 gives C, A, B: C stands where A stood, A where B stood and B
// where C stood.
void PlayStage::MoveUnitToSlot(BattleUnit* unit, int32_t slot)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    if (unit == nullptr || units->PlayerUnits == nullptr)
        return;
    // A unit outside the list gives a negative index. That, its own slot or a slot out of range
    // leaves before anything is stopped.
    const int32_t index = units->PlayerUnits->IndexOf(unit);
    if (index < 0 || index == slot || slot < 0 || slot >= units->PlayerUnits->get_Count())
        return;
    // The running walk was planned for the old order and places, so automatic play, the path and
    // its guide line are dropped before any unit is moved.
    UserOptions::get_Instance()->StopAuto();
    play.pathProgress = 0;
    play.pathLength = 0;
    play.walkHalted = true;
    play.ClearGuideLine();
    // Every unit keeps the cell and place of its slot: the moved units swap theirs.
    const int32_t count = units->PlayerUnits->get_Count();
    std::vector<GridPoint> cells(static_cast<size_t>(count));
    std::vector<Vector3f> places(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // All cells and places are read before the list changes, because the second loop
        // overwrites them unit by unit.
        BattleUnit* each = (*units->PlayerUnits)[i];
        cells[static_cast<size_t>(i)] = each->GetCell();
        places[static_cast<size_t>(i)] =
            PlayController::IsLive(each->root) ? each->root->get_position() : Vector3f::zero;
        each->set_Flag2(false);
    }
    units->PlayerUnits->RemoveAt(index);
    // The slot counts in the finished list, so it needs no correction after the removal in either
    // direction. With three units, slot 2 inserts at the end of the remaining two.
    units->PlayerUnits->Insert(slot, unit);
    for (int32_t i = 0; i < count; ++i)
    {
        BattleUnit* each = (*units->PlayerUnits)[i];
        each->SetCell(cells[static_cast<size_t>(i)]);
        if (PlayController::IsLive(each->root))
            each->root->set_position(places[static_cast<size_t>(i)]);
    }
    // Slot 0 may hold another unit now, so the leader is refreshed, except in battle.
    if (!play.battleMode)
        play.effects.RefreshLeader(false);
    if (play.leader != nullptr)
        play.leader->walkAnimation = false;
}
}  // namespace Game
