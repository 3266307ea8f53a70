/*
 * Drives one scenario from a scene behaviour and writes what happens to the game log. Update polls
 * until a play controller and a party exist, then calls Start once to seed the profile and start
 * the scenario. After that it compares the stored step, party size, tap guide and finish count
 * with the values it last saw and logs the changes. SceneObjectController advances the scenario
 * itself; the last seen values here must be set before it starts.
 */
#include "Game/UI/Scenario/ScenarioRun.h"

#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/GameLog.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/UI/BattleTalk/BattleTalk.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
#include "Kits/Corvic/Convert.h"

namespace Game
{
namespace
{
cv::Str ScenarioRunNumber(int32_t value) { return cv::ToText(cv::BoxValue<int32_t>(value)); }

cv::Str ScenarioRunCell(Vector3f at)
{
    const GridPoint cell = GameSceneManager::CellOfWorld(at);
    return ScenarioRunNumber(cell.x) + cv::Str(",") + ScenarioRunNumber(cell.y);
}

// The keyword of a row ("line" for dialogue).
cv::Str ScenarioRunCommandOf(int32_t stepId)
{
    ScenarioStepRecord* row = MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->Find(
        [stepId](ScenarioStepRecord* r) { return r->id == stepId; });
    if (row == nullptr)
        return cv::Str("(no row)");
    // A null keyword and one the step table does not know both count as dialogue, much as
    // BuildCommands puts such rows into a talk.
    return row->command.IsNull() || ScenarioStepTable::CommandIndex(row->command) < 0 ? cv::Str("line") : row->command;
}
}  // namespace

void ScenarioRun::Awake()
{
    // The session's grant reads the saved player data in the game; the scripted session does not.
    if (readProfile && UserProfile::HasSavedProfile() && UserProfile::get_Instance()->Refresh(false))
        GameLog::Info(CV_LIT(u"ScenarioRun: the saved profile is read"));
}

void ScenarioRun::Update()
{
    if (readProfile)
        return;
    PlayController* play = PlayController::FindTagged();
    if (!started)
    {
        // An empty party waits for the next frame: Start records the party's size, so starting
        // early would log the stage's own units as joining.
        BattleUnitList* units = BattleUnitList::get_Instance();
        if (play == nullptr || units->PlayerUnits == nullptr || units->get_Count() == 0)
            return;
        Start(play);
        return;
    }
    SceneObjectController* player = SceneObjectController::get_Instance();
    const int32_t step = SceneObjectController::GetStoredStepId();
    // Only the step stored at this moment is seen. A batch that starts rows 5, 6 and 7 in one call
    // stores all three in turn, and just 7 is logged.
    if (step != lastStep)
    {
        lastStep = step;
        waitedFrames = 0;
        GameLog::Info(cv::Str("ScenarioRun: step ") + ScenarioRunNumber(step) + cv::Str(" ") + ScenarioRunCommandOf(step) +
                      cv::Str(" (frame ") + ScenarioRunNumber(VexraEngine::Time::get_frameCount()) + cv::Str(")"));
    }
    // The count rises only while the scenario runs, and the equality allows one try per step. With
    // itemFrames 30 it comes on the 30th running frame, the frame of the step change included;
    // with 0 nothing is given, as the count is at least 1 here.
    if (player->IsScenarioRunning() && ++waitedFrames == itemFrames)
        GiveAwaitedItem();
    LogGuide();
    if (BattleUnitList* units = BattleUnitList::get_Instance();
        play != nullptr && units->PlayerUnits != nullptr && units->get_Count() != partySize)
    {
        partySize = units->get_Count();
        GameLog::Info(cv::Str("ScenarioRun: the party changes; ") + State(play));
    }
    if (play != nullptr && play->scenarioFinishes != finishes)
    {
        finishes = play->scenarioFinishes;
        GameLog::Info(cv::Str("ScenarioRun: finished at step ") + ScenarioRunNumber(step) + cv::Str(", progress ") +
                      ScenarioRunNumber(SceneObjectController::GetProgress()) + cv::Str("; ") + State(play));
    }
}

// The order matters. The last seen values are taken first, so a scenario that finishes within
// RunStageStep is still noticed by the next Update. Damage comes before the first read of the
// stored step, and progress is set before FindStageStep, which derives the chapter from it.
void ScenarioRun::Start(PlayController* play)
{
    started = true;
    finishes = play->scenarioFinishes;
    partySize = BattleUnitList::get_Instance()->get_Count();
    // A player whose first steps are still to play (a stored step below the first chapter's last
    // row would read as that row otherwise).
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo != nullptr && profile->levelInfo->record != nullptr)
        profile->SetProgressStep(0);
    if (damage)
    {
        SecurePrefs::SetString(UserProfile::StoredStepKey(), CV_LIT(u"step six"));
        SecurePrefs::SetString(cv::Str(BattleTalkManager::kPendingKey), CV_LIT(u"[611,"));
        GameLog::Info(CV_LIT(u"ScenarioRun: the stored step and one-time talks are damaged"));
    }
    const int32_t stored = SceneObjectController::GetStoredStepId();
    SceneObjectController::SetProgress(progress);
    if (startStep != 0)
        SceneObjectController::SetStoredStepId(startStep);
    // Gives 0 for an odd progress or one outside 0..5, and then no scenario is started. A
    // startStep of a chapter other than the progress's is passed over for that chapter's first
    // row.
    const int32_t step = SceneObjectController::FindStageStep();
    lastStep = step;
    ScenarioStepRecord* row = MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->Find(
        [step](ScenarioStepRecord* r) { return r->id == step; });
    GameLog::Info(cv::Str("ScenarioRun: stored step ") + ScenarioRunNumber(stored) + cv::Str(", start at step ") + ScenarioRunNumber(step) + cv::Str(" of ") +
                  (row != nullptr ? row->sceneKey : cv::Str("(none)")) + cv::Str("; ") + State(play));
    if (step != 0)
        SceneObjectController::RunStageStep(step);
    UserProfile::get_Instance()->Save();
}

void ScenarioRun::LogGuide()
{
    SceneObjectController* player = SceneObjectController::get_Instance();
    TapGuideCommand* guide = nullptr;
    // Commands below nextIndex are the ones already started; among several matching guides the
    // latest wins.
    for (int32_t i = 0; i < player->nextIndex && i < player->CommandCount(); ++i)
        if (auto* command = cv::As<TapGuideCommand>(player->CommandAt(i)); command != nullptr && command->handler != nullptr)
            guide = command;
    const bool waiting = guide != nullptr && IsLiveObject(guide->tapped);
    if (waiting == guideShown)
        return;
    guideShown = waiting;
    if (waiting)
        GameLog::Info(cv::Str("ScenarioRun: the guide points at ") + guide->tapped->get_gameObject()->get_name() + cv::Str(" (frame ") +
                      ScenarioRunNumber(VexraEngine::Time::get_frameCount()) + cv::Str(")"));
    else
        GameLog::Info(cv::Str("ScenarioRun: the guided tap is taken (frame ") + ScenarioRunNumber(VexraEngine::Time::get_frameCount()) +
                      cv::Str(")"));
}

void ScenarioRun::GiveAwaitedItem()
{
    SceneObjectController* player = SceneObjectController::get_Instance();
    // nextIndex is one past the last started command, so the command a batch waits for sits at
    // nextIndex - 1: with nextIndex 4 it is index 3. At 0 nothing has been started.
    if (player->nextIndex < 1 || player->nextIndex > player->CommandCount())
        return;
    auto* wait = cv::As<WaitForItemCommand>(player->CommandAt(player->nextIndex - 1));
    if (wait == nullptr || WaitForItemCommand::Owns(wait->itemKind, wait->itemId))
        return;
    // Kind 2 goes to the item store and kind 3 to the material store; any other kind returns
    // before the log line, so that line is written only after an add.
    if (wait->itemKind == 2)
        ItemInventory::get_Instance()->AddItem(1, 9000001, wait->itemId, 1, false);
    else if (wait->itemKind == 3)
        MaterialInventory::get_Instance()->AddMaterial(1, 9000001, wait->itemId, 1, false);
    else
        return;
    GameLog::Info(cv::Str("ScenarioRun: the item ") + ScenarioRunNumber(wait->itemId) + cv::Str(" is taken"));
}

cv::Str ScenarioRun::State(PlayController* play)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    cv::Str text = cv::Str("the lead on ");
    BattleUnit* lead = units->get_Count() > 0 ? units->GetAt(0) : nullptr;
    text = text + (lead != nullptr && IsLiveObject(lead->root) ? ScenarioRunCell(lead->GetPosition()) : cv::Str("-"));
    text = text + cv::Str(", the camera over ") + ScenarioRunCell(play->get_transform()->get_position()) + cv::Str(", party");
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        BattleUnit* unit = units->GetAt(i);
        const bool shown = IsLiveObject(unit->root) && unit->root->get_gameObject()->get_activeSelf();
        const cv::Str id = ScenarioRunNumber(unit->model != nullptr ? unit->model->GetMasterId() : unit->actorId);
        // A hidden unit with id 12 on cell 3,4 gives " (12)@3,4"; a unit without a live root
        // counts as hidden and gives " (12)@-".
        text = text + cv::Str(" ") + (shown ? id : cv::Str("(") + id + cv::Str(")")) + cv::Str("@") +
               (IsLiveObject(unit->root) ? ScenarioRunCell(unit->GetPosition()) : cv::Str("-"));
    }
    return text;
}
}  // namespace Game
