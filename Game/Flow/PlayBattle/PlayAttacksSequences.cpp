// The play controller's unit action sequences: a unit's range, turn and attack, the approach to a
// field event, and the walk to a unit's target point (PlayController.h, "Unit action sequences").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Battle/BattleCalc.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Scene/Field/FieldEventPart.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
float SequenceFrameTime() { return VexraEngine::Time::get_deltaTime(); }

// A linear search that expects a list; null is not handled here.
bool SameCell(cv::List<GridCell>* cells, GridCell cell)
{
    for (const GridCell& each : *cells)
        if (each == cell)
            return true;
    return false;
}

void PlaySequenceSound(System::Object* clip)
{
    const PlayActionLink& link = PlayActionLink::Get();
    if (clip != nullptr && link.playSound != nullptr)
        link.playSound(PlayActionLink::kVoiceSound, clip);
}

// Plays the opening, shows the range, turns to the partner and, for units with legacy animation,
// performs the attack. Both ways out clear owner->unitActionRoutine, which marks the action as
// over.
cv::Coroutine UnitActionSteps(PlayController* owner, BattleUnit* unit, BattleUnit* partner)
{
    // The opening the partner attack shares (PlayAttacks.cpp): the one-shot state waited
    // out, the attack state's cross-fade and, one time in two, the voice.
    const int32_t attackState = HashedNames::Get(HashedNames::kSkill);
    // The nested steps are driven by hand and each of their values is yielded on, so a wait inside
    // the opening holds up this routine just as long.
    for (auto* steps = owner->attacks.ActionOpening(unit, attackState).AsEnumerator(); steps->MoveNext();)
        co_yield steps->get_Current();

    // The range: the cells of its pattern, a boss on the enemy side without those of pattern 2.
    BattleCalc* calc = BattleCalc::get_Instance();
    cv::List<GridCell>* cells = calc->GetAreaCells(unit->AreaCode, unit->GetCell(), true);
    if ((unit->IsOpposing() || unit->get_IsKind2()) && unit->IsBoss())
    {
        cv::List<GridCell>* inner = calc->GetAreaCells(2, unit->GetCell(), true);
        // Runs from the back because RemoveAt moves later cells down: after removing index 3,
        // index 2 is still the next one to test. Running forwards would skip a cell after each
        // removal.
        for (int32_t i = cells->get_Count() - 1; i >= 0; --i)
            if (SameCell(inner, (*cells)[i]))
                cells->RemoveAt(i);
    }
    owner->actions.SetHighlight(cells, PlayAttacks::kRangeColour);
    if (unit->hitSoundClip != nullptr)
        PlaySequenceSound(unit->hitSoundClip);
    // Tested after the highlight, so the range is shown even when there is no partner to attack.
    if (!unit->onField || partner == nullptr || partner->field.GetModel() == nullptr)
    {
        unit->set_Marker(true);
        owner->unitActionRoutine = nullptr;
        co_return;
    }

    // The turn to the partner while the attack state plays, or for 0.3 s (shared as well).
    for (auto* steps = owner->attacks.TurnToPartner(unit, partner, attackState).AsEnumerator(); steps->MoveNext();)
        co_yield steps->get_Current();
    float timer = 0;
    if (unit->HasLegacyAnimation())
    {
        ++owner->unitAttacks;
        owner->attacks.PerformBasicAction(unit, partner, false, 0);
        // Lasts for kTurnHold at least, so a clip that has not begun in the first frame does not
        // end the wait early.
        while (timer < PlayAttacks::kTurnHold || unit->IsClipPlaying(cv::Str(SceneNames::kSequenceAClip)))
        {
            timer += SequenceFrameTime();
            co_yield nullptr;
        }
    }
    owner->unitActionRoutine = nullptr;
    if (unit->propObject == nullptr)
        unit->set_Marker(true);
}

// Brings the unit up to the current field event, enters the event and then returns the unit to its
// walking pose. The time spent moving and holding depends on the event's kind and on how the unit
// is animated.
cv::Coroutine EventApproachSteps(PlayController* owner, BattleUnit* unit)
{
    FieldEventRecord* event = owner->currentFieldEvent;
    if (event == nullptr || !PlayController::IsLive(event->anchor))
        co_return;
    if (owner->fieldMessages != nullptr)
        owner->fieldMessages->HideEventPointer();
    // One approach at a time: the flag set below makes a later one wait here until the running one
    // clears it.
    while (owner->eventApproachRunning)
        co_yield nullptr;
    owner->stage.SetInputLocked(true);
    owner->eventApproachRunning = true;
    // Read again because the current event may have changed or lost its anchor during the wait.
    // The flag is already set by now, so it has to be cleared before leaving.
    event = owner->currentFieldEvent;
    if (event == nullptr || !PlayController::IsLive(event->anchor))
    {
        owner->eventApproachRunning = false;
        co_return;
    }
    const bool instant = event->eventKind == PlayAttacks::kInstantEventKind;
    Vector3f point = event->anchor->get_position();
    cv::Str clip;
    cv::Str state = CV_LIT(PlayAttacks::kEventTouchState);
    FieldEventPart* part = nullptr;
    if (instant)
    {
        if (PlayController::IsLive(owner->cameraRig))
            owner->cameraRig->SetZoomLevel(true);
        point = point - Vector3f(0.0f, 0.5f, 0.0f);
        state = CV_LIT(PlayAttacks::kEventActionState);
        part = event->anchor->GetComponent<FieldEventPart>();
        if (part != nullptr && part->subKind == FieldEventPart::kViewOnly)
        {
            // An event that is only viewed: its view opens, and it is entered and closed unmoved.
            if (PlayStageLink::Get().showEventView != nullptr)
                PlayStageLink::Get().showEventView(event->eventId);
            owner->fieldEvents.EnterFieldEvent();
            owner->fieldEvents.CloseFieldEvent(nullptr);
            owner->eventApproachRunning = false;
            co_return;
        }
    }
    if (part != nullptr && part->UsesEventClip())
        clip = owner->eventActionClip;
    else if (cv::Array<cv::Str>* clips = owner->actionClipNames; clips != nullptr && clips->Length() > 0)
        clip = (*clips)[std::min(RandomUtil::Range(0, 2), clips->Length() - 1)];

    // Both stay zero for a unit that fits neither branch below; the two loops are then skipped and
    // the event is entered at once.
    float moveTime = 0, holdTime = 0;
    if (unit->HasAnimator())
    {
        unit->PlayClip(state);
        unit->PlayAnimation(HashedNames::Get(HashedNames::kSpeed), false);
        // An animator unit moves for 0.6 s and holds for 0.1 s at an instant event, against 0.1 s
        // and no hold at others.
        moveTime = instant ? 0.6f : 0.1f;
        holdTime = instant ? 0.1f : 0.0f;
    }
    else if (!unit->noClip && !unit->HasLegacyAnimation() && !cv::Str::IsNullOrEmpty(clip))
    {
        // The clip plays once: it takes the override slot named by the first action clip name.
        cv::Array<cv::Str>* slots = owner->actionClipNames;
        const cv::Str slot = slots != nullptr && slots->Length() > 0 ? (*slots)[0] : cv::Str(cv::EmptyString());
        unit->PlayOneShot(slot, clip, owner->actionStateId, cv::EmptyString());
        moveTime = instant ? 0.5f : 0.4f;
        holdTime = 0.3f;
    }
    VexraEngine::Transform* model = unit->field.GetModel();
    Vector3f approach = point;
    if (model != nullptr)
    {
        Vector3f d = model->get_position() - point;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The stop lies on the line from the event to the model, kApproachDistance from the event:
        // with a gap of 4 and a distance of 1, d is scaled by 1/4. A model standing closer than
        // that is moved outwards. The length test avoids dividing by zero when both share one
        // point.
        if (length > 1e-6f)
            approach = point + d * (PlayAttacks::kApproachDistance / length);
    }
    float timer = 0;
    while (timer < moveTime)
    {
        timer += SequenceFrameTime();
        unit->field.FaceTowards(10.0f, point);
        if (model != nullptr)
            model->set_position(VexraEngine::Vector3::MoveTowards(model->get_position(), approach,
                                                                  PlayAttacks::kApproachSpeed * SequenceFrameTime()));
        // An animator unit's mirror takes the turn of the model's first child.
        if (unit->HasAnimator() && model != nullptr && model->get_childCount() > 0 &&
            PlayController::IsLive(unit->mirrorTransform))
            unit->mirrorTransform->set_localRotation(model->GetChild(0)->get_localRotation());
        co_yield nullptr;
    }
    timer = 0;
    // Entered between the two loops, so the event starts once the movement time is over while the
    // unit still holds its pose.
    owner->fieldEvents.EnterFieldEvent();
    while (timer < holdTime)
    {
        timer += SequenceFrameTime();
        unit->field.FaceTowards(10.0f, point);
        // Puts the model on the stop point if the movement time was too short to reach it.
        if (model != nullptr)
            model->set_position(approach);
        co_yield nullptr;
    }
    owner->eventApproachRunning = false;
    // While a turn is running, the walking pose and the refresh of the field are left out.
    if (owner->turnRunning)
        co_return;
    unit->set_Flag2(true);
    unit->walkAnimation = true;
    // Does nothing for a unit with an animator, which is why the animator's own calls follow.
    owner->attacks.SetWalkPose(unit, true);
    if (unit->HasAnimator())
    {
        unit->PlayAnimation(HashedNames::Get(HashedNames::kSpeed), true);
        unit->PlayStateHash(HashedNames::Get(HashedNames::kIdle), false);
    }
    if (owner->stageField != nullptr)
        owner->stageField->RefreshAround(unit->GetCell());
}

// Walks until the next step would reach moveTarget, then holds, sets the marker and calls
// onStepDone. The target is read afresh each frame, so it can be moved during the walk. A unit
// without a root or gone at the start ends the routine without the callback.
cv::Coroutine WalkToTargetSteps(BattleUnit* unit, float hold, cv::Delegate<void()>* onStepDone)
{
    if (unit->root == nullptr || unit->field.IsGone())
        co_return;
    bool first = true;
    for (;;)
    {
        const Vector3f at = unit->root->get_position();
        const Vector3f next =
            VexraEngine::Vector3::MoveTowards(at, unit->moveTarget, PlayAttacks::kWalkSpeed * SequenceFrameTime());
        if (first)
        {
            unit->walking = true;
            unit->walkAnimation = true;
            first = false;
        }
        if (next == unit->moveTarget)
            break;
        unit->field.SetWorldPosition(next.x, next.y, next.z, 0.01f);
        unit->field.FaceTowards(10.0f, unit->moveTarget);
        co_yield nullptr;
    }
    unit->walking = false;
    unit->walkAnimation = false;
    if (hold > 0)
        co_yield cv::New<VexraEngine::WaitForSeconds>(hold);
    if (unit->propObject == nullptr)
        unit->set_Marker(true);
    // Comes last, so the callback finds the walking flags cleared and the hold already over.
    if (onStepDone != nullptr)
        onStepDone->Invoke();
}
}  // namespace

PlayRoutine* PlayAttacks::CreateUnitActionRoutine(BattleUnit* unit, BattleUnit* partner)
{
    return PlayRoutine::Make(UnitActionSteps(&play, unit, partner));
}

// Uses the slot that UnitActionSteps empties itself when it is done, so the two must keep naming
// the same field.
void PlayAttacks::StartUnitAction(BattleUnit* unit, BattleUnit* partner)
{
    play.actions.StartHeldRoutine(play.unitActionRoutine, CreateUnitActionRoutine(unit, partner));
}

PlayRoutine* PlayAttacks::CreateEventApproach(BattleUnit* unit) { return PlayRoutine::Make(EventApproachSteps(&play, unit)); }

PlayRoutine* PlayAttacks::CreateWalkToTarget(BattleUnit* unit, float hold, cv::Delegate<void()>* onStepDone)
{
    return PlayRoutine::Make(WalkToTargetSteps(unit, hold, onStepDone));
}


void PlayAttacks::SetWalkPose(BattleUnit* unit, bool walking)
{
    // The null test has to come before HasAnimator. Animator units are left out because their pose
    // is driven by state and parameter calls instead.
    if (play.playPaused || unit == nullptr || unit->HasAnimator())
        return;
    unit->SetActionFlag(walking, play.turnRunning);
}
}  // namespace Game
