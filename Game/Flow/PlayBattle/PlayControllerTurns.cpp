// The play controller's turns: the turn sequence, the begin and end of a turn with its report to the
// server, a unit's turn with its lifetime, end-of-play checks, camera and banner, the settling of
// fallen units, the progress report that stops a stalled automatic play, the three automatic-play
// stops, and the battle on the controller: each unit's actor, the sequence's gate and listener,
// and the unit action machine's stage (IActionStage).
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Skills/DamageSkill.h"
#include "Game/Battle/TimedEffectManager.h"
#include "Game/Common/Conversions.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayClosures.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Stages/StageEnemyManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "ScriptingAPI/YieldInstructions.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
// One player unit of the turn report: its data (the model's key), hit points, second value (its
// team code) and entry count.
class TurnReportUnit final : public System::Object
{
public:
    int64_t data = 0;
    int32_t hp = 0;
    int32_t value = 0;
    // Taken from the unit's stored entryCount, which ResetUnitAtTurnEnd has just renewed for the
    // units on the field when EndTurn builds the report.
    int32_t count = 0;
    CV_CLASS(TurnReportUnit, System::Object, CV_SERIALIZED(data, hp, value, count));
};

// A unit's actor in the action sequence: its turn is the controller's unit turn.
class PlayUnitActor final : public System::Object, public ISequenceActor
{
public:
    BattleUnit* unit = nullptr;
    PlayController* owner = nullptr;
    // The entry last offered to CanAct. OnCannotAct receives no entry of its own, so CanAct has to
    // run first for it to have one to finish.
    SequenceEntry* running = nullptr;
    void Execute(int32_t kind, int64_t) override { owner->turns.BeginUnitTurn(unit, kind); }
    void OnCycleReset() override {}
    bool CanAct(SequenceEntry* entry) override
    {
        running = entry;
        // A unit without hit points, or one whose KeepSequenceEntry is off, is refused its turn.
        // PrepareBattle turns the flag on for the units it enters.
        return unit->GetHp() > 0 && unit->KeepSequenceEntry;
    }
    void OnCannotAct() override { running->Finish(); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(PlayUnitActor, System::Object, CV_INTERFACES(ISequenceActor), CV_NONSERIALIZED(unit, owner, running));
};

void RegisterPlayTurnClasses(cv::Image* image)
{
    cv::RegisterClass<TurnReportUnit>(image);
    cv::RegisterClass<PlayUnitActor>(image);
}

namespace
{
bool AutoActive() { return UserOptions::get_Instance()->IsAutoActive(); }

// The unit's side without a view to ask (the skill rows' units) is its side value.
bool OnEnemySide(BattleUnit* unit)
{
    // With a controller the team answer decides alone. Without one, either the IsEnemy flag or the
    // opposing side value is enough to count as an enemy.
    return unit->Controller != nullptr ? unit->GetTeam() : unit->IsEnemy || unit->side == BattleUnit::kOpposingSide;
}
int32_t TeamCodeOf(BattleUnit* unit)
{
    return unit->Controller != nullptr ? unit->GetTeamCode() : OnEnemySide(unit) ? BattleUnit::TeamEnemy : BattleUnit::TeamPlayer;
}

cv::List<BattleUnit*>* PlayerSide() { return BattleUnitList::get_Instance()->PlayerUnits; }
cv::List<BattleUnit*>* EnemySide() { return BattleUnitList::get_Instance()->EngagedEnemies; }
// A missing list counts as an empty side, so the end checks treat a side that was not set up like
// one that has fallen.
bool IsEmpty(cv::List<BattleUnit*>* list) { return list == nullptr || list->get_Count() == 0; }

void Hide(VexraEngine::Transform* object)
{
    if (PlayController::IsLive(object))
        object->get_gameObject()->SetActive(false);
}

// The one routine behind both ends of a turn. With begin set it opens the turn and stops there;
// otherwise it closes the running turn. A delay of zero or less adds no wait of its own.
cv::Coroutine TurnSequenceSteps(PlayController* owner, bool begin, float delay)
{
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    if (begin)
    {
        // The flag goes up before BeginTurn because PrepareUnitForTurn hands it to the units'
        // animation and PresentUnitTurn refuses to go on without it.
        owner->turnRunning = true;
        owner->turns.BeginTurn();
        co_return;
    }
    // Lowered before EndTurn, so ResetUnitAtTurnEnd passes false to the animations and
    // OnCycleStarted does not start another end sequence.
    owner->turnRunning = false;
    // The stage-clear check: a battle without enemies is left (its end reported there).
    if (owner->battleMode && IsEmpty(EnemySide()))
        owner->turns.StartTurnChange(false, 0.0f);
    owner->turns.EndTurn();
}

cv::Coroutine DelayedStepSteps(PlayController* owner, float delay)
{
    // The wait is counted in frames, with the frame time taken off after the yield. A delay of 0.5
    // with frames of 0.2 goes 0.3, 0.1, -0.1 and so lasts three frames.
    while (delay > 0.0f)
    {
        co_yield nullptr;
        delay -= VexraEngine::Time::get_deltaTime();
    }
    // The acting unit is read after the wait, so the mark refreshed is that of whoever acts by
    // then. RefreshUnitMark accepts null.
    owner->turns.RefreshUnitMark(owner->actingUnit);
}

cv::Coroutine LimitSteps(PlayController* owner, float ratio)
{
    // The ratio is shown as a whole percentage: 0.25 is logged as 25.
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: the progress limit deals {0}%"),
                             TruncToInt32(ratio * 100.0f)));
    // One yield separates the log line from the damage, which therefore falls when the routine is
    // next advanced.
    co_yield nullptr;
    owner->turns.DamagePlayerUnitsByRatio(ratio);
    owner->SetSpotLight(true);
    Hide(owner->turnObjectA);
}

// Finds the opponent with the smallest grid distance, or null when the list is missing or holds no
// unit. The comparison is strict, so the earlier one in the list wins a tie: distances 3, 2, 2
// give the second unit.
BattleUnit* NearestOpponentOf(BattleUnit* unit)
{
    BattleUnit* nearest = nullptr;
    int32_t best = INT32_MAX;
    cv::List<BattleUnit*>* opponents = BattleUnitList::get_Instance()->GetOpponents(unit);
    if (opponents != nullptr)
        for (BattleUnit* other : *opponents)
        {
            if (other == nullptr)
                continue;
            const int32_t distance = GridCell::GridDistance(unit->get_Cell(), other->get_Cell());
            if (distance < best)
                nearest = other, best = distance;
        }
    return nearest;
}
}  // namespace

// --- the turn sequence -------------------------------------------------------------------------------

PlayRoutine* PlayTurns::CreateTurnSequence(bool begin, float delay)
{
    // Counted when the routine is made, not when it runs.
    ++play.turnSequences;
    return PlayRoutine::Make(TurnSequenceSteps(&play, begin, delay));
}

void PlayTurns::StartTurn(float delay)
{
    play.turnRoutine = CreateTurnSequence(true, delay);
    play.StartCoroutine(play.turnRoutine);
}

PlayRoutine* PlayTurns::CreateDelayedStep(float delay) { return PlayRoutine::Make(DelayedStepSteps(&play, delay)); }

void PlayTurns::StartDelayedStep(float delay)
{
    // A delayed step still waiting is disposed of first, so two of them do not both refresh the
    // mark.
    if (play.delayedStepRoutine != nullptr)
        play.delayedStepRoutine->Dispose();
    play.delayedStepRoutine = CreateDelayedStep(delay);
    play.StartCoroutine(play.delayedStepRoutine);
}

PlayRoutine* PlayTurns::CreateLimitSequence(float ratio)
{
    ++play.limitSequences;
    return PlayRoutine::Make(LimitSteps(&play, ratio));
}

// --- a unit's turn -----------------------------------------------------------------------------------

void PlayTurns::BeginUnitTurn(BattleUnit* unit, int32_t type)
{
    play.ClearHitSuppression();
    UserOptions* options = UserOptions::get_Instance();
    if (options->IsAutoActive())
    {
        // A party that fails the check stops automatic play, but the unit's turn still goes on,
        // now under the player's command.
        int32_t count = 0;
        if (!options->CheckParty(count))
            StopAutoPlayWithRate();
    }
    if (PlayController::IsLive(play.turnBanner))
        play.turnBanner->SetActive(false);
    if (play.fieldMessages != nullptr)
        play.fieldMessages->HideTurnBanner();
    // Lifetime: -1 never runs out; a unit whose turn begins with 1 left expires.
    if (unit->RemainingTurns > 0)
    {
        // The count goes down at the start of a turn, so the last one is not played. A unit with 3
        // acts at 3 and at 2, which leaves 1, and expires as its third turn begins. Zero and
        // negative values skip this block.
        if (unit->RemainingTurns == 1)
        {
            // The command is closed before the unit is reported as defeated, and the return keeps
            // the expired unit from being presented.
            FinishUnitCommand(unit);
            play.attacks.OnUnitDefeated(nullptr, unit, 0, false);
            return;
        }
        --unit->RemainingTurns;
    }
    const bool finalState = DataRecordSet::get_Instance()->IsFinalState();
    // The end step: every player unit's turn event, on the field and then off it; then the play
    // is lost.
    const auto endStep = [this] {
        // The loops go by index and ask for the count again on each pass, so a turn event that
        // shortens a list does not lead to a read past its end.
        BattleUnitList* units = BattleUnitList::get_Instance();
        for (cv::List<BattleUnit*>* side : {units->PlayerUnits, units->FallenUnits})
            if (side != nullptr)
                for (int32_t i = 0; i < side->get_Count(); ++i)
                    if (BattleUnit* each = (*side)[i])
                        RaiseUnitTurnEvent(each);
        LosePlay();
    };
    // The player's side is tested before the enemies', so when both sides are empty the play is
    // lost and not merely the turn ended.
    if (IsEmpty(PlayerSide()))
    {
        if (!finalState)
        {
            LosePlay();
            return;
        }
        // In the final state an empty side is not enough by itself: the end step also needs
        // playLostPending. Without it the unit's turn goes on.
        if (play.playLostPending)
        {
            endStep();
            return;
        }
        play.playLostPending = false;
    }
    else if (IsEmpty(EnemySide()))
    {
        // No enemy is left to fight, so the end sequence is started in place of this unit's turn.
        // It lowers turnRunning and runs EndTurn.
        play.StartCoroutine(CreateTurnSequence(false, 0.0f));
        return;
    }
    else if (play.guideActive && play.playLostPending)
    {
        // The question is put once, since guideActive is cleared straight after it. There is no
        // return here: the unit's turn goes on behind the dialog.
        AskRetire();
        play.guideActive = false;
    }
    else if (PlayWalk::PlayMode() == 6 || finalState)
    {
        // With both sides standing, mode 6 and the final state still lose the play when
        // playLostPending is set.
        if (play.playLostPending)
        {
            endStep();
            return;
        }
        play.playLostPending = false;
    }
    if (!PresentUnitTurn(unit, type, true))
        return;
    // Cleared before the machine starts, so that an end of motion left from an earlier walk is not
    // taken for this turn's. SetMoving raises it again when the unit stops.
    unit->MotionEnded = false;
    if (play.commandStateMachine != nullptr)
    {
        // The machine gets the cells of this unit's allies and opponents before it starts the
        // turn, because the two sides depend on whose turn it is.
        RefreshCommandSides(unit);
        play.commandStateMachine->StartTurn(unit, type, true);
    }
}

// A unit's turn as the player sees it (the steps the two turn starts share): an enemy's object shown,
// the acting unit, the camera and the turn banner; false when nothing more happens (no turn
// running, a unit not appeared yet, a kind-4 turn without its partner).
bool PlayTurns::PresentUnitTurn(BattleUnit* unit, int32_t type, bool withActionState)
{
    // A skill another unit aimed and never used (its walk stopped short of the strike cell it was
    // sent to, so no strike ran the skill) ends with that unit's turn: else its texts stayed over
    // the field and took the next unit's taps.
    play.actions.DropUnusedAim(unit);
    if (OnEnemySide(unit) && PlayController::IsLive(unit->root))
        unit->root->get_gameObject()->SetActive(true);
    // The acting unit is set before the checks that may return, so FinishUnitCommand and the
    // delayed step can fall back on it even when the turn is not presented.
    play.actingUnit = unit;
    unit->set_Marker(false);
    unit->DamageFactor = 1.0f;
    if (!play.turnRunning)
        return false;
    // A unit that has not appeared gets no camera, banner or command. Its mark is refreshed after
    // a short wait, and false tells the caller to stop.
    if (!unit->Appeared)
    {
        StartDelayedStep(kDelayedStepSeconds);
        return false;
    }
    if (play.fieldMessages != nullptr)
    {
        play.fieldMessages->ShowUnitInfo(unit);
        play.fieldMessages->RefreshEffectIcons();
    }
    // The camera: it follows a unit of the player's while automatic play is off; otherwise it
    // frames the unit with its nearest opponent.
    if (!AutoActive() && !OnEnemySide(unit))
    {
        // The camera follows the unit's transform here, while the other branch moves it to a fixed
        // point. The marker is set on the unit before it is switched on.
        if (PlayController::IsLive(unit->root))
            play.FocusCamera(unit->root, 6.0f);
        if (PlayController::IsLive(play.actingUnitMarker) && PlayController::IsLive(unit->root))
        {
            play.actingUnitMarker->set_position(unit->root->get_position());
            play.actingUnitMarker->get_gameObject()->SetActive(true);
        }
    }
    else
    {
        play.nearestOpponent = NearestOpponentOf(unit);
        Vector3f point = PlayController::IsLive(unit->root) ? unit->root->get_position() : Vector3f::zero;
        // The point halfway between the two units: (2, 0, 0) and (6, 0, 4) give (4, 0, 2). Without
        // a live opponent the camera goes to the unit itself.
        if (play.nearestOpponent != nullptr && PlayController::IsLive(play.nearestOpponent->root))
            point = (point + play.nearestOpponent->root->get_position()) * 0.5f;
        play.effects.MoveCameraTo(point, 1.0f);
    }
    // A unit whose current slot is special and holds no entries has nothing to act with.
    if (withActionState)
        unit->SetActionState(unit->Controller != nullptr && unit->Controller->IsSpecialSlot(unit->CurrentSlot) &&
                                     unit->GetEntryCount() <= 0
                                 ? 0
                                 : 2);
    const cv::Str name = unit->GetDisplayName();
    cv::Str message;
    // Kinds 1, 4 and 8 choose a banner text. The other kinds leave the message unset, which is
    // what skips the banner below.
    switch (type)
    {
    case 1:
        message = CV_LIT(kTurnMessageKey1);
        break;
    case 4:
        // A kind-4 turn needs a living partner. Without one the command is finished here, so the
        // caller must not hand the unit to the machine, and false sees to that.
        if (unit->Partner == nullptr || unit->Partner->GetHp() <= 0)
        {
            unit->set_Marker(true);
            FinishUnitCommand(unit);
            return false;
        }
        message = CV_LIT(kTurnMessageKey2);
        break;
    case 7:
        // A unit with an aura shows its effect there; no banner.
        if (PlayController::IsLive(unit->auraObject))
            if (EffectManager* effects = EffectManager::GetInstance())
                effects->PlayEffect(kAuraEffect, unit->auraObject->get_position());
        break;
    case 8:
        message = CV_LIT(kTurnMessageKey3);
        break;
    default:
        break;
    }
    if (!cv::Str::IsNullOrEmpty(message))
    {
        const cv::Str localised = Localization::Get(message);
        // The controller's own text joins name and message with a space, while the field messages
        // receive the two parts separately.
        play.turnBannerText = cv::Concat({name, CV_LIT(u" "), localised});
        if (PlayController::IsLive(play.turnBanner))
            play.turnBanner->SetActive(true);
        if (play.fieldMessages != nullptr)
            play.fieldMessages->ShowTurnBanner(unit->GetControllerData(), localised, name);
    }
    return true;
}

// Opens a turn for a unit known by its data key. It runs the lifetime and empty-side checks of
// BeginUnitTurn in shorter form, then prepares the unit itself and enters the machine through
// BeginUnit instead of StartTurn.
void PlayTurns::BeginTurnForRecord(int64_t unitData, int32_t type)
{
    play.stage.SetInputLocked(false);
    if (PlayController::IsLive(play.turnBanner))
        play.turnBanner->SetActive(false);
    if (play.fieldMessages != nullptr)
        play.fieldMessages->HideTurnBanner();
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The player's units, on the field or fallen, are searched first and the wider search follows.
    // With no match nothing is begun, though the input is already unlocked and the banner hidden.
    BattleUnit* unit = units->FindPlayerOrFallen(unitData);
    if (unit == nullptr)
        unit = units->FindAnyByData(unitData);
    if (unit == nullptr)
        return;
    // Only the expiry is handled on this path. The countdown itself belongs to BeginUnitTurn.
    if (unit->RemainingTurns == 1)
    {
        FinishUnitCommand(unit);
        play.attacks.OnUnitDefeated(nullptr, unit, 0, false);
        return;
    }
    if (IsEmpty(PlayerSide()))
    {
        LosePlay();
        return;
    }
    if (IsEmpty(EnemySide()))
    {
        play.StartCoroutine(CreateTurnSequence(false, 0.0f));
        return;
    }
    // The action state is left untouched here, unlike in BeginUnitTurn, which passes true.
    if (!PresentUnitTurn(unit, type, false))
        return;
    // The unit's turn start: its traps, the machine's sides, its move points and its reach, then
    // the machine takes it (an enemy-side unit decides alone, a player's waits for its command).
    play.attacks.TriggerCellTraps(unit);
    RefreshCommandSides(unit);
    unit->ResetMovePoints();
    play.actions.BuildMoveTargets(unit, true);
    RefreshUnitMark(unit);
    unit->MotionEnded = false;
    if (play.commandStateMachine != nullptr)
        play.commandStateMachine->BeginUnit(unit);
}

void PlayTurns::RefreshCommandSides(BattleUnit* unit)
{
    // RefreshBlockedCells uses the machine without testing it, so the test has to be made here.
    if (play.commandStateMachine != nullptr)
        play.RefreshBlockedCells(unit);
}

// Ends a unit's command, taking the acting unit when given null. One of three ways is used:
// waiting actions are cleared, or the linked battle machine ends the turn, or the controller's own
// machine does. The mark is refreshed whichever applied.
void PlayTurns::FinishUnitCommand(BattleUnit* unit)
{
    if (unit == nullptr)
        unit = play.actingUnit;
    if (unit == nullptr)
        return;
    unit->set_Marker(true);
    // While actions wait, clearing them is all that happens and neither machine is told to end the
    // turn.
    if (play.waitingActions != nullptr && play.waitingActions->get_Count() > 0)
        play.waitingActions->Clear();
    else if (PlayActionLink::Get().endUnitTurn != nullptr)
        PlayActionLink::Get().endUnitTurn(unit);
    // Without the battle state machine (the actions' link) the controller's machine ends the unit's
    // command.
    else if (play.commandStateMachine != nullptr && play.commandStateMachine->TurnUnit == unit &&
             play.commandStateMachine->get_Current() != nullptr)
        play.commandStateMachine->EndTurn(unit);
    RefreshUnitMark(unit);
}

// OnUnitDefeated: with the unit events (PlayAttacksUnitEvents.cpp).

void PlayTurns::RefreshUnitMark(BattleUnit* unit)
{
    if (unit == nullptr)
        return;
    // The marker object follows ReportsReady in both directions, so this can be called after a
    // change of state without knowing what the mark showed before.
    const bool ready = unit->ReportsReady();
    if (ready)
        ++play.readyMarksShown;
    if (PlayController::IsLive(unit->MarkerObject))
        unit->MarkerObject->SetActive(ready);
}

// Expects a unit that is not null; the end step filters its lists before calling. The change of
// hit points comes before the event.
void PlayTurns::RaiseUnitTurnEvent(BattleUnit* unit)
{
    unit->ApplyValueChange(BattleUnit::kHpValue, unit->TurnValueStat);
    unit->OnEvent(unit->TurnEventStat, 1);
}

// Ends a lost play once, though it may be called again by later turns. In modes 1 and 4, with the
// session ready, the loss is reported to the server; otherwise the play ends on the spot.
void PlayTurns::LosePlay()
{
    // This counter takes in repeated calls too, whereas the steps after the playLost test run a
    // single time for a controller whose flag stays set.
    ++play.playLosses;
    // Every later unit turn of a lost play finds the player's side empty again: the play ends once.
    if (play.playLost)
        return;
    // Set before the units are released and the report is sent, so a call that comes back here
    // meanwhile returns at the test above.
    play.playLost = true;
    GameLog::Info(CV_LIT(u"Play controller: the play is lost"));
    if (BattleUnitList::get_Instance()->FallenUnits != nullptr)
        BattleUnitList::get_Instance()->ForEachFallenUnit(PlayTurns::ReleaseFallenUnitSlotHandler());
    const int32_t mode = PlayWalk::PlayMode();
    if ((mode == 1 || mode == 4) && ServerSession::get_Instance()->IsReady())
    {
        // Mode 1 and mode 4 have their own pair of listeners, so the answer reaches the handler of
        // the mode that asked.
        RequestListener* sent = mode == 1 ? cv::Bind<&PlayController::OnLossReportSent>(&play)
                                          : cv::Bind<&PlayController::OnLossReportSentB>(&play);
        RequestListener* failed = mode == 1 ? cv::Bind<&PlayController::OnLossReportFailed>(&play)
                                            : cv::Bind<&PlayController::OnLossReportFailedB>(&play);
        // Once the report is on its way this method leaves without ending the play, and the answer
        // goes to the listeners. If it could not be sent, control falls through to EndPlay.
        if (DataRecordSet::get_Instance()->SendPlayEnd(kLossReport, sent, failed, false))
        {
            ++play.lossReports;
            return;
        }
    }
    EndPlay(true);
}

void PlayTurns::EndPlay(bool flag)
{
    ++play.playEnds;
    // Input is locked before the stage is finished, so the player cannot give a command during the
    // close.
    play.stage.SetInputLocked(true);
    play.stage.FinishStage(flag);
}

// Puts the retire question to the player. The optional busy hook is called before the dialog
// opens, and its counterpart endBusy is called in DeclineRetire.
void PlayTurns::AskRetire()
{
    ++play.retireQuestions;
    if (PlayBattleLink::Get().beginBusy != nullptr)
        PlayBattleLink::Get().beginBusy();
    ShowMessageDialog(2, Localization::Get(CV_LIT(kRetireKey)), cv::Bind<&PlayController::ConfirmRetire>(&play),
                      play.DeclineRetireHandler(), cv::EmptyString(),
                      cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void PlayController::ConfirmRetire()
{
    finishing = true;
    retireConfirmed = true;
    // This has to come before the roster loop: settling writes the state -1 into the models of
    // fallen units, and -1 is what the loop looks for.
    turns.SettleFallenUnits();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    if (cv::List<CharacterUnitModel*>* owned = roster->GetList(0))
        for (CharacterUnitModel* character : *owned)
        {
            if (character == nullptr || character->data == nullptr || character->data->state != -1)
                continue;
            // A new list is made for each character, so no two requests share one.
            auto* names = cv::New<cv::List<cv::Str>>();
            names->Add(CV_LIT(PlayTurns::kRetireEntryA));
            names->Add(CV_LIT(PlayTurns::kRetireEntryB));
            ++retireItemRequests;
            roster->SendUnitItemsRequest(character->GetUnitKey(), 0, names);
        }
    // The popup hook may be unset; the flags and the item requests above do not depend on it.
    if (PlayStageLink::Get().showResultPopup != nullptr)
        PlayStageLink::Get().showResultPopup(32, -1, this);
}

void PlayController::DeclineRetire()
{
    if (PlayBattleLink::Get().endBusy != nullptr)
        PlayBattleLink::Get().endBusy();
    ParameterStore::SetChecked(CV_LIT(GameSceneManager::kRetirePromptParameter), cv::BoxValue<int32_t>(1));
}

// --- the player units' turn steps and the units' callbacks ---------------------------------------------

void PlayTurns::PrepareUnitForTurn(BattleUnit* unit)
{
    // The entry count is stored at the start of the turn and again at its end, and the turn report
    // reads the stored value.
    unit->entryCount = unit->GetEntryCount();
    RefreshUnitMark(unit);
    unit->PlayAnimation(HashedNames::Get(HashedNames::kMoving), play.turnRunning);
    // A live gauge is used again. A new one is made only when the unit has a live root to attach
    // it to.
    if (PlayController::IsLive(unit->HudGauge))
        unit->HudGauge->SetActive(true);
    else if (play.fieldMessages != nullptr && PlayController::IsLive(unit->root))
        unit->HudGauge = play.fieldMessages->CreateGauge(unit->root, ColorRGBAf(0.2f, 0.85f, 0.3f, 1.0f));
    if (PlayStageLink::Get().prepareUnitTurn != nullptr)
        PlayStageLink::Get().prepareUnitTurn(unit);
    // Cells are added in the order of the player list, and ReportProgress later pairs the cell at
    // an index with the player unit at the same index.
    play.readyCells->Add(unit->GetCell());
}

void PlayTurns::ResetUnitAtTurnEnd(BattleUnit* unit)
{
    unit->ResetPhaseEffects(false);
    unit->entryCount = unit->GetEntryCount();
    unit->SetAnimatorSpeed(1.0f);
    unit->PlayAnimation(HashedNames::Get(HashedNames::kMoving), play.turnRunning);
}

// Binds the unit's four notices to the controller. BeginTurn calls this for the enemies at the
// start of each turn, which sets the listeners anew.
void PlayTurns::AttachUnitCallbacks(BattleUnit* unit)
{
    unit->SetListeners(cv::Bind<&PlayController::OnUnitModeChanged>(&play),
                       cv::Bind<&PlayController::OnUnitRecovered>(&play),
                       cv::Bind<&PlayController::OnUnitEffectRemoved>(&play), cv::Bind<&PlayController::OnUnitPaired>(&play));
}

void PlayController::OnUnitModeChanged(BattleUnit* unit, int32_t) { turns.RefreshUnitMark(unit); }

void PlayController::OnUnitRecovered(BattleUnit* unit, bool isHp, float amount)
{
    if (fieldMessages == nullptr || unit == nullptr || !PlayController::IsLive(unit->root))
        return;
    // Green stands for restored hit points and blue for the other value. The amount loses its
    // fraction: 12.9 is shown as +12.
    const ColorRGBAf colour = isHp ? ColorRGBAf(0.3f, 1.0f, 0.4f, 1.0f) : ColorRGBAf(0.35f, 0.6f, 1.0f, 1.0f);
    fieldMessages->ShowFloatingText(unit->GetControllerData(), unit->root,
                                    cv::Format(CV_LIT(u"+{0}"), TruncToInt32(amount)), colour);
}

void PlayController::OnUnitEffectRemoved(BattleUnit* unit, int32_t, int32_t, UnitEffect*)
{
    // Only the acting unit's effects matter to the icons, so a removal on another unit leaves them
    // alone.
    if (fieldMessages != nullptr && unit == actingUnit)
        fieldMessages->RefreshEffectIcons();
}

void PlayController::OnUnitPaired(BattleUnit* unit, BattleUnit* other)
{
    if (unit != nullptr)
        unit->set_Partner(other);
}

void PlayTurns::FocusCameraOn(VexraEngine::Transform* target, float zoom)
{
    if (PlayController::IsLive(target))
        play.FocusCamera(target, zoom);
}

void PlayTurns::ContinueAutoPlay() {}

// Tells the caller whether the player's side still has units. A false answer means that LosePlay
// has already run, so the caller need not end the play itself.
bool PlayTurns::CheckPlayerSide()
{
    if (!IsEmpty(PlayerSide()))
        return true;
    LosePlay();
    return false;
}

// --- the begin and end of a turn ----------------------------------------------------------------------

void PlayTurns::BeginTurn()
{
    // The stall limit applies within one turn, so its count starts again here.
    play.stallCount = 0;
    if (play.waitingActions != nullptr)
        play.waitingActions->Clear();
    ++play.turnCount;
    TimedEffectManager* timed = TimedEffectManager::get_Instance();
    timed->BeginTurnStep();
    if (play.commandStateMachine != nullptr)
        play.commandStateMachine->Reset();
    // Every open popup closes, unless the chat popup (26) is open.
    const PlayStageLink& popups = PlayStageLink::Get();
    // If the hook that asks about an open popup is missing, no chat popup is assumed and the
    // popups are closed.
    if (popups.closeAllPopups != nullptr && !(popups.popupOpen != nullptr && popups.popupOpen(kChatPopup)))
        popups.closeAllPopups();
    if (play.fieldMessages != nullptr)
        play.fieldMessages->SetTurnHud(true);
    play.walk.SetPathLinePoints(0);
    Hide(play.destinationMarker);
    // PrepareUnitForTurn adds to this list without testing it, so it must exist and be empty
    // before the loop over the players.
    if (play.readyCells == nullptr)
        play.readyCells = cv::New<cv::List<GridPoint>>();
    play.readyCells->Clear();
    if (cv::List<BattleUnit*>* players = PlayerSide())
        for (BattleUnit* unit : *players)
            if (unit != nullptr)
                PrepareUnitForTurn(unit);
    // The list was emptied above and got one cell per prepared unit, so its length is the number
    // of player units the turn started with.
    play.playerUnitsAtTurnStart = play.readyCells->get_Count();
    play.enemyRoster = cv::New<cv::List<int64_t>>();
    bool roll = false;
    // One roll is made for the whole field and not one per enemy, so either the enemies with a
    // live root all get the effect or none does. When it is not dark there is no roll.
    if (play.isDark)
        roll = RandomUtil::ChancePercent(
            ModelTable::get_Instance()->GetIntValue(CV_LIT(kDarkChanceKey), cv::BoxValue<int32_t>(0)));
    if (cv::List<BattleUnit*>* enemies = EnemySide())
        for (BattleUnit* unit : *enemies)
        {
            if (unit == nullptr)
                continue;
            // The roster keeps the enemies' data keys and not the units, so EndTurn can still
            // report an enemy that has left the engaged list by then.
            play.enemyRoster->Add(unit->GetControllerData());
            timed->RegisterUnit(unit, unit->effects);
            AttachUnitCallbacks(unit);
            if (roll && PlayController::IsLive(unit->root))
                MaterialEffectManager::get_Instance()->Start(unit->get_BodyRenderer(), kDarkFieldMaterialEffect);
            if (unit->HudGauge != nullptr && PlayController::IsLive(unit->HudGauge))
                unit->HudGauge->SetActive(true);
            else if (play.fieldMessages != nullptr)
                unit->HudGauge = play.fieldMessages->CreateGauge(unit->root, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
        }
    // The stage field receives the same roster with true here and with false in EndTurn.
    if (play.stageField != nullptr)
        play.stageField->SetEnemyRoster(play.enemyRoster, true);
    if (PlayController::IsLive(play.randomFieldEffect) && play.randomFieldEffect->CheckChance() && PlayWalk::PlayMode() == 1)
        play.StartCoroutine(play.randomFieldEffect->CreateRoutine());
    Hide(play.turnObjectA);
}

// Closes the turn: units are reset, input is locked and the result is reported. Control comes back
// through ReturnControlToPlayer, either at once or when the server answers.
void PlayTurns::EndTurn()
{
    const int32_t mode = PlayWalk::PlayMode();
    // Mode 3 leaves before anything is touched, so in that mode nothing is reset, reported or
    // handed back here.
    if (mode == 3)
        return;
    // The path length is kept while automatic play is on.
    if (!AutoActive())
        play.pathLength = 0;
    Hide(play.actingUnitMarker);
    Hide(play.turnObjectC);
    if (cv::List<BattleUnit*>* players = PlayerSide())
        for (BattleUnit* unit : *players)
            if (unit != nullptr)
                ResetUnitAtTurnEnd(unit);
    if (play.fieldMessages != nullptr)
        play.fieldMessages->SetTurnHud(false);
    if (play.stageField != nullptr)
        play.stageField->SetEnemyRoster(play.enemyRoster, false);
    // Input stays locked while the report is under way. ReturnControlToPlayer opens it again.
    play.stage.SetInputLocked(true);
    TimedEffectManager::get_Instance()->EndTurnStep();
    if (mode == 6)
        ReturnControlToPlayer();
    else
    {
        // The report: every player unit on the field, then every one off it.
        auto* report = cv::New<cv::List<TurnReportUnit*>>();
        BattleUnitList* units = BattleUnitList::get_Instance();
        for (cv::List<BattleUnit*>* side : {units->PlayerUnits, units->FallenUnits})
            if (side != nullptr)
                for (BattleUnit* unit : *side)
                {
                    if (unit == nullptr)
                        continue;
                    // The values are read now, after the player units on the field were reset and
                    // the timed effects took their end step, so the report shows the state after
                    // both.
                    auto* entry = cv::New<TurnReportUnit>();
                    entry->data = unit->GetControllerData();
                    entry->hp = unit->GetHp();
                    entry->value = TeamCodeOf(unit);
                    entry->count = unit->entryCount;
                    report->Add(entry);
                }
        // The answer may come after the controller is gone, so the callback holds it through a Ref
        // and tests that before use.
        cv::Ref<PlayController> self(&play);
        auto* answered = cv::Delegate<void()>::FromLambda([self] {
            if (self != nullptr)
                self->turns.ReturnControlToPlayer();
        });
        // The same callback is passed for both outcomes, so a failed request also gives control
        // back and the battle does not hang on it.
        const bool sent = StageEnemyManager::get_Instance()->ReportRemovedEnemies(
            play.enemyRoster != nullptr ? play.enemyRoster : cv::New<cv::List<int64_t>>(), JsonUtil::Serialize(report),
            AutoActive() ? 1 : 0, answered, answered);
        // A report that was not sent brings no answer, so control is returned directly.
        if (sent)
            ++play.turnReports;
        else
            ReturnControlToPlayer();
    }
    if (play.enemyRoster != nullptr)
        play.enemyRoster->Clear();
    if (play.waitingActions != nullptr)
        play.waitingActions->Clear();
    // Strike passes over a finished action, so a skill aimed in this turn does not run in the
    // next.
    if (play.currentAction != nullptr)
        play.currentAction->finished = SkillAction::kFinished;
}

// Goes on after a turn: the fallen are settled, the camera returns to the first unit and input
// opens. In a battle with enemies left it also starts the next turn, which makes it the link that
// closes the turn cycle.
void PlayTurns::ReturnControlToPlayer()
{
    ++play.controlReturns;
    SettleFallenUnits();
    if (BattleUnit* first = BattleUnitList::get_Instance()->GetAt(0))
        FocusCameraOn(first->root, 5.0f);
    play.stage.SetInputLocked(false);
    // A player in command loses the old destination tile and has to choose afresh; under automatic
    // play it is kept.
    if (AutoActive())
        ContinueAutoPlay();
    else
        play.destinationTile = nullptr;
    // The battle goes on with its next turn while enemies remain; a party that fell in this one
    // loses the play as that turn's first unit turn begins (BeginUnitTurn's end checks).
    if (play.battleMode && !IsEmpty(EnemySide()))
        StartTurn(0.0f);
}

// Writes the outcome for each fallen unit according to its roster state. State 100 is passed over
// with its mark untouched, states 1 and 2 start the stage's unit routine, and state 0 becomes -1
// in the unit's models. FallenMark limits the visible reactions to units not settled before.
void PlayTurns::SettleFallenUnits()
{
    // One message serves the whole pass: three newly fallen units in state 0 bring one message and
    // one stop of automatic play.
    bool messageShown = false;
    cv::List<BattleUnit*>* fallen = BattleUnitList::get_Instance()->FallenUnits;
    if (fallen == nullptr)
        return;
    for (int32_t i = 0; i < fallen->get_Count(); ++i)
    {
        BattleUnit* unit = (*fallen)[i];
        if (unit == nullptr)
            continue;
        const int32_t state = unit->GetRosterState();
        if (state == 100)
            continue;
        if (state == 1 || state == 2)
        {
            if (unit->FallenMark)
                play.stage.StartUnitRoutine(unit);
        }
        else if (state == 0)
        {
            // The state is written to the unit's own model and, below, to the one found in the
            // roster, since the two lookups need not give the same object. Either may be missing.
            if (CharacterUnitModel* character = unit->GetControllerKind1(); character != nullptr && character->data != nullptr)
                character->data->state = -1;
            if (CharacterUnitModel* rostered = UnitRosterManager::get_Instance()->TryGet(unit->GetControllerData());
                rostered != nullptr && rostered->data != nullptr)
                rostered->data->state = -1;
            if (unit->FallenMark && !messageShown)
            {
                messageShown = true;
                StopAutoPlayForLoss();
            }
        }
        // With the mark cleared, a second pass, such as the one in ConfirmRetire, repeats neither
        // the routine nor the message.
        unit->FallenMark = false;
    }
}

// --- progress and the automatic-play stops --------------------------------------------------------------

void PlayTurns::ReportProgress(int32_t current, int32_t limit)
{
    if (current >= limit)
        CheckEnemiesAfterProgress();
    const int32_t remaining = limit - current;
    // The display counts from one, so a current of 0 is shown as 1.
    play.progressShown = current + 1;
    // The warning is 0 outside the warning span and grows as the limit nears. With a span of 10, 4
    // remaining would give 0.6 and none remaining gives 1.
    play.progressWarning = remaining < kProgressWarning ? float(kProgressWarning - remaining) / float(kProgressWarning) : 0.0f;
    if (play.fieldMessages != nullptr)
        play.fieldMessages->SetProgress(play.progressShown, play.progressWarning);
    // Tested after the limit step, because that step stops automatic play, and then there is
    // nothing left to watch for a stall.
    if (!AutoActive())
        return;
    auto* check = cv::New<ReservedCellsCheck>();
    check->owner = &play;
    cv::List<BattleUnit*>* players = PlayerSide();
    // The index must lie within readyCells as well: a unit that joined after the turn began has no
    // stored cell and is left out of the check.
    if (players != nullptr)
        for (int32_t i = players->get_Count() - 1; i >= 0; --i)
            if (BattleUnit* unit = (*players)[i]; unit != nullptr && play.readyCells != nullptr && i < play.readyCells->get_Count())
                check->Check(unit, i);
    // A unit out of place ends the check before the count goes up. The count is not set back here;
    // BeginTurn does that.
    if (!check->allInPlace)
        return;
    ++play.stallCount;
    if (play.stallCount >= kStallLimit)
    {
        ++play.stallMessages;
        // The dialog's button is bound to the check object made for this report, so the object is
        // still needed after this method returns.
        ShowMessageDialog(1, Localization::Get(CV_LIT(kStalledKey)), cv::Bind<&ReservedCellsCheck::ResetWait>(check),
                          nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        StopAutoPlay();
    }
}

void PlayTurns::CheckEnemiesAfterProgress()
{
    // Reaching the limit stops automatic play even if no enemy turns out to be on the field.
    if (AutoActive())
        StopAutoPlay();
    // Stays true for a missing or empty list, and also when no listed enemy has appeared yet. In
    // those cases the players take no limit damage.
    bool none = true;
    if (cv::List<BattleUnit*>* enemies = EnemySide())
        for (BattleUnit* unit : *enemies)
            if (unit != nullptr && unit->Appeared)
                none = false;
    if (none)
        return;
    // If the table gives no value the ratio is 0.1, a tenth of each unit's maximum hit points.
    const float ratio = ModelTable::get_Instance()->GetFloat(CV_LIT(kLimitRatioKey), 0.1f);
    play.StartCoroutine(CreateLimitSequence(ratio));
}

// Deals each player unit that has a controller a share of its maximum hit points, without an
// attacker. The share is cut to a whole number: at 0.1, a maximum of 255 gives 25 and a maximum of
// 9 gives 0.
void PlayTurns::DamagePlayerUnitsByRatio(float ratio)
{
    // The loop runs from the end, so a unit that falls and leaves the list does not shift those
    // still to come.
    if (cv::List<BattleUnit*>* players = PlayerSide())
        for (int32_t i = players->get_Count() - 1; i >= 0; --i)
            if (BattleUnit* unit = (*players)[i]; unit != nullptr && unit->Controller != nullptr)
                play.attacks.ApplyDamage(4, TruncToInt32(ratio * float(unit->MaxHp)), false, nullptr, unit, false, false, 0);
}

void PlayTurns::TurnPlayerUnitsTowards(float x, float y, float z)
{
    // The visitor receives a unit and nothing more, so the point to face travels in this object.
    auto* face = cv::New<FaceAll>();
    face->point = Vector3f(x, y, z);
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&FaceAll::Visit>(face));
}

void PlayTurns::StopAutoPlay()
{
    ++play.autoStops;
    // Input is opened along with the stop, because from here on the player has to give the
    // commands.
    play.stage.SetInputLocked(false);
    UserOptions::get_Instance()->StopAuto();
}

void PlayTurns::StopAutoPlayWithRate()
{
    // The ratio is turned into a whole percentage for the text: 0.25 is shown as 25.
    const float rate = UserOptions::get_Instance()->GetStopRatio() * 100.0f;
    const cv::Str text = cv::Format(Localization::Get(CV_LIT(kStopRateKey)), TruncToInt32(rate));
    ShowMessageBoxKey(text);
    play.stage.SetInputLocked(false);
    ++play.autoStops;
    UserOptions::get_Instance()->StopAuto();
}

// The message comes first, and the stop itself is left to StopAutoPlay, which also counts it.
void PlayTurns::StopAutoPlayForLoss()
{
    ++play.lostUnitMessages;
    ShowMessageBoxKey(CV_LIT(kLostUnitKey));
    StopAutoPlay();
}

// --- the battle on the controller -----------------------------------------------------------------------

void PlayTurns::PrepareBattle()
{
    if (play.commandStateMachine == nullptr)
        play.commandStateMachine = UnitActionMachine::Make(&play);
    ActionSequencer* sequencer = ActionSequencer::get_Instance();
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (cv::List<BattleUnit*>* side : {units->PlayerUnits, units->EngagedEnemies})
        if (side != nullptr)
            for (BattleUnit* unit : *side)
            {
                if (unit == nullptr)
                    continue;
                // A unit whose entry is already in the sequencer is not registered a second time,
                // which would give it two places in the order. A unit without a controller enters
                // with speed 0.
                if (unit->sequenceEntry == nullptr || !sequencer->Entries->Contains(unit->sequenceEntry))
                    sequencer->RegisterUnit(unit, unit->Controller != nullptr ? unit->GetSpeed() : 0);
                auto* actor = cv::New<PlayUnitActor>();
                actor->unit = unit;
                actor->owner = &play;
                // Relies on the unit having an entry by now, either its earlier one or the one
                // from the registration above.
                unit->sequenceEntry->Actor = actor;
                // CanAct refuses a unit without this flag, so it must be set before the unit's
                // first turn comes up.
                unit->KeepSequenceEntry = true;
                if (unit->Actions == nullptr)
                    unit->Actions = cv::New<cv::List<CellAction*>>();
                if (PlayController::IsLive(unit->root))
                    unit->WalkDestination = unit->root->get_position();
            }
    cv::Ref<PlayController> self(&play);
    // The sequencer can outlast the controller, so the gate tests the reference and stays shut
    // once the controller is gone.
    sequencer->Gate = SequencerGate::FromLambda([self] { return self != nullptr && self->TurnGateOpen(); });
    // The blows' hit effect, once per controller (the bundle's prefab, played where a blow lands).
    if (play.hitEffect == nullptr)
        if (GameSceneManager* manager = GameSceneManager::GetExisting())
        {
            // If loading fails the field stays null, so the next PrepareBattle tries again.
            play.hitEffect = manager->InstantiateResourceAtRoot(CV_LIT(PlayAttacks::kHitEffectPath));
            if (play.hitEffect == nullptr)
                GameLog::Error(CV_LIT(u"Play controller: the hit effect \"Effects/BattleHit\" cannot be loaded; blows land without it"));
        }
}

// Turns a chosen cell into a command for the acting unit. The cell must match one of the unit's
// target entries; a tap elsewhere is ignored and the shown cells stay.
void PlayTurns::CommandActingUnit(GridPoint cell)
{
    if (play.commandStateMachine == nullptr || play.actingUnit == nullptr)
        return;
    CellAction* entry = play.actingUnit->FindTargetEntry(cell);
    if (entry == nullptr)
        return;
    // The command is taken: the unit's cells fade out while it goes.
    play.HideCommandMenus();
    play.commandStateMachine->CommandUnit(play.actingUnit, entry->FirstUnit(), entry);
}

void PlayController::StartRoutine(System::Collections::IEnumerator* routine) { StartCoroutine(routine); }
void PlayController::StopRoutine(System::Collections::IEnumerator* routine) { StopCoroutine(routine); }
float PlayController::GetFrameTime() { return VexraEngine::Time::get_deltaTime(); }
// Under automatic play this is true, and DrawActionEntries uses it to leave the cells undrawn.
bool PlayController::IsEventReady() { return AutoActive(); }

void PlayController::RefreshBlockedCells(BattleUnit* unit)
{
    // Allies and opponents are seen from the given unit, so an enemy's turn swaps the two lists.
    // The machine must exist, which RefreshCommandSides checks.
    BattleUnitList* units = BattleUnitList::get_Instance();
    commandStateMachine->SetBlockedCells(units->GetAllies(unit), units->GetOpponents(unit), nullptr);
}

// The unit's reach and strike cells (the battle actions' BuildMoveTargets).
void PlayController::BuildActionEntries(BattleUnit* unit, bool) { actions.BuildMoveTargets(unit, true); }

// --- the tile overlay -----------------------------------------------------------------------------

TileOverlay* PlayTurns::GetTileOverlay()
{
    if (play.tileOverlay != nullptr)
        return play.tileOverlay;
    // The object is stored before its resource is loaded. If that fails, later calls return this
    // bare overlay, so the error is logged once and callers still get an object that is not null.
    play.tileOverlay = cv::New<TileOverlay>();
    GameSceneManager* manager = GameSceneManager::GetExisting();
    VexraEngine::Transform* made = manager == nullptr ? nullptr : manager->InstantiateResourceAtRoot(CV_LIT(kTileOverlayPath));
    if (made == nullptr)
    {
        GameLog::Error(CV_LIT(u"Play controller: the tile overlay \"Effects/TileOverlay\" cannot be loaded; no cells are shown"));
        return play.tileOverlay;
    }
    play.tileOverlay->Filter = made->GetComponent<VexraEngine::MeshFilter>();
    if (auto* renderer = made->GetComponent<VexraEngine::MeshRenderer>())
        play.tileOverlay->OverlayMaterial = renderer->get_material();
    // The overlay starts at level 0, and Show is called once there are quads to display.
    play.tileOverlay->WriteLevel(0.0f);
    return play.tileOverlay;
}

void PlayController::DrawActionEntries(BattleUnit* unit)
{
    // Only a turn that waits for the player's command shows its cells.
    if (unit == nullptr || unit->GetTeam() || unit->IsEnemy || unit->GetTeamCode() == BattleUnit::TeamExtraAlly ||
        IsEventReady() || unit->HasDisablingStatus() || unit->Actions == nullptr)
        return;
    // Move cells a pale blue, strike cells a warm red, both half covering the tile.
    static constexpr ColorRGBAf kMoveColour(0.55f, 0.75f, 1.0f, 0.5f), kStrikeColour(1.0f, 0.35f, 0.25f, 0.55f);
    // A little above the tile tops, so the quads do not fight with them for depth.
    constexpr float kLift = 0.02f;
    // The two lists run in parallel: the colour at an index belongs to the quad at the same index,
    // so both are added to together or not at all.
    auto* centres = cv::New<cv::List<Vector3f>>();
    auto* colours = cv::New<cv::List<ColorRGBAf>>();
    for (CellAction* entry : *unit->Actions)
    {
        // Strike cells get their own colour, the two kinds of move cell share the other, and
        // entries of further kinds are not drawn.
        const bool strike = entry->kind == CellAction::kStrike;
        if (!strike && entry->kind != CellAction::kReachable && entry->kind != CellAction::kNear)
            continue;
        // A cell without a tile would come back from GetTileTop as the zero point, and its quad
        // would lie in the wrong place.
        if (!HasTile(entry->cell))
            continue;
        Vector3f top = GetTileTop(entry->cell);
        top.y += kLift;
        centres->Add(top);
        colours->Add(strike ? kStrikeColour : kMoveColour);
    }
    TileOverlay* overlay = turns.GetTileOverlay();
    overlay->SetQuads(centres, colours);
    overlay->Show(this);
    tileOverlayShown = true;
}

void PlayController::HideCommandMenus()
{
    // Without this test, hiding cells that were not shown would make GetTileOverlay create the
    // overlay just to hide it.
    if (!tileOverlayShown)
        return;
    tileOverlayShown = false;
    turns.GetTileOverlay()->Hide(this);
}

// The unit's strike on its partner, traced with the target's hit points before and after: the
// skill the player aimed for it (its current action, chosen through its slot) runs and resolves
// as the skill's action, on its skill effect's hits when its slot marker's presenter started; else
// the basic action (PerformBasicAction) on the two units' prepared records.
void PlayController::Strike(BattleUnit* unit)
{
    ClearHitSuppression();
    // A partner that is missing or already without hit points ends the strike here, and the aimed
    // skill stays unused.
    BattleUnit* target = unit->Partner;
    if (target == nullptr || target->GetHp() <= 0)
        return;
    const int32_t before = target->GetHp();
    // The aimed action counts only if it belongs to this unit, has a skill and is not finished.
    // Otherwise the unit makes its basic strike.
    if (SkillAction* use = currentAction; use != nullptr && use->unit == unit && use->skill != nullptr &&
                                          !use->IsFinished())
    {
        // The tapped target is the skill's target cell (the aim took the nearest opponent's).
        unit->SkillTargetCell = target->GetCell();
        // The outcome of ExecuteAction is read from two counters noted beforehand. A changed
        // skillEffectsArmed means the effect will strike, a changed refusedActions means a
        // refusal, and if neither moved the skill is resolved here. With armed at 4 before and 5
        // after, for instance, the method leaves the rest to the effect.
        const int32_t refusals = refusedActions;
        const int32_t armed = skillEffectsArmed;
        actions.ExecuteAction(use);
        if (skillEffectsArmed != armed)
        {
            // The skill effect's hits strike (ApplyCellAction) and its end ends the action.
            GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} uses the skill {1} on {2}; its effect strikes"),
                                     unit->GetDisplayName(), use->skill->id, target->GetDisplayName()));
            return;
        }
        if (refusedActions == refusals)
        {
            // Both records must be prepared before ResolveAction, and the action is ended only
            // after it, once the log has read the skill's id.
            unit->stats.PrepareAttackRecord(PlayActions::kSkillStrikeKind);
            target->stats.PrepareDefenseRecord();
            ResolveAction(unit, target, PlayActions::kSkillStrikeKind, use->slot, 0.0f);
            GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} uses the skill {1} on {2}: {3} to {4} hit points"),
                                     unit->GetDisplayName(), use->skill->id, target->GetDisplayName(), before,
                                     target->GetHp()));
            actions.EndAction(use);
        }
        // A refused skill ends the strike as well; it is not replaced by the basic action.
        return;
    }
    // The blow's records start from the two units' stats (the basic action only fills them).
    unit->stats.PrepareAttackRecord(1);
    target->stats.PrepareDefenseRecord();
    attacks.PerformBasicAction(unit, target, false, 0);
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: {0} strikes {1}: {2} to {3} hit points"), unit->GetDisplayName(),
                             target->GetDisplayName(), before, target->GetHp()));
}

bool PlayController::HasTile(GridCell cell) { return GameSceneManager::GetInstance()->GetObjectByIndex(cell) != nullptr; }
Vector3f PlayController::GetTileTop(GridCell cell)
{
    // A cell without a tile gives the zero point, so a caller to whom that matters asks HasTile
    // first, as DrawActionEntries does.
    return HasTile(cell) ? GameSceneManager::GetInstance()->GetCellTopPosition(cell) : Vector3f::zero;
}
Vector3f PlayController::GetCellPosition(GridCell cell) { return GameSceneManager::GetInstance()->GetCellTopPosition(cell); }
Vector3f PlayController::GetUnitPosition(BattleUnit* unit)
{
    // Without a live root the unit's walk destination stands in for its position.
    return PlayController::IsLive(unit->root) ? unit->root->get_position() : unit->WalkDestination;
}
void PlayController::SetUnitPosition(BattleUnit* unit, Vector3f position, float offset)
{
    // The offset raises the point along y alone, and a unit without a live root is left as it is.
    position.y += offset;
    if (PlayController::IsLive(unit->root))
        unit->root->set_position(position);
}
void PlayController::FaceTowards(BattleUnit* unit, Vector3f point) { unit->field.MoveTowards(point, 10.0f); }
void PlayController::SetMoving(BattleUnit* unit, bool moving, bool)
{
    unit->walkAnimation = moving;
    // Stopping marks the motion as ended. Starting does not clear the mark; the two turn starts do
    // that.
    if (!moving)
        unit->MotionEnded = true;
}

void PlayController::OnCycleStarted(int32_t, int32_t)
{

    // A new cycle of the sequence while a turn is running closes that turn. The end sequence
    // lowers turnRunning, after which a further cycle start does nothing here.
    if (turnRunning)
        StartCoroutine(turns.CreateTurnSequence(false, 0.0f));
}
void PlayController::ResumeEntry(SequenceEntry* entry, int32_t) { entry->Finish(); }
cv::Str PlayController::GetStateName()
{
    if (commandStateMachine == nullptr || commandStateMachine->get_Current() == nullptr)
        return cv::EmptyString();
    // The sequencer's advance name is given only while the machine is in its target action.
    // Another state, or no machine, gives an empty name.
    if (commandStateMachine->get_Current() == commandStateMachine->TargetAction)
        return ActionSequencer::AdvanceStateName();
    return cv::EmptyString();
}
}  // namespace Game
