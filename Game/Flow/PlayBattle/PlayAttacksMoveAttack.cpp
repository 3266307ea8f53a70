// The play controller's move-and-attack and multi-target routines (PlayController.h, "move,
// attack and hazard routines"): a unit walks up to its opponent and acts, or strikes where it
// stands with the clip of its kind, and a unit turns to one target after the other. What a routine
// holds (the sequence entry it finishes, the scene light's tint, the battle's hold and the unit's
// busy flag) is let go in OnEnd, so a destroyed unit, a Dispose or an exception never leaves the
// battle waiting.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/StageCamera.h"
#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
// The move-and-attack: the entry is finished and the light restored once, however it ends.
class MoveAttackRoutine final : public PlayRoutine
{
public:
    PlayController* owner = nullptr;
    BattleUnit* unit = nullptr;
    BattleUnit* target = nullptr;
    // The entry this routine owes a finish, or null for a plain walk; HandBack sets it to null
    // again. MoveAttackSteps also goes by it: an entry brings the tint, kWalkActSpeed and the
    // chance of the strike variant.
    SequenceEntry* endRecord = nullptr;
    bool tinted = false;
    void Tint()
    {
        // Set even when there is no live light, so the flag records that a tint was asked for;
        // RestoreLight tests the light again for itself.
        tinted = true;
        if (PlayController::IsLive(owner->lightFlicker))
            owner->lightFlicker->SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    }
    void RestoreLight()
    {
        if (!tinted)
            return;
        tinted = false;
        if (PlayController::IsLive(owner->lightFlicker))
            owner->lightFlicker->Restore();
    }
    void HandBack()
    {
        SequenceEntry* entry = endRecord;
        // The field is emptied before Finish runs, so a second call, or one made from inside
        // Finish, finds null and does nothing.
        endRecord = nullptr;
        if (entry != nullptr)
            entry->Finish();
    }
    void Trace(const char* step) { owner->attacks.TraceRoutine(CV_LIT(u"move-attack"), unit, cv::Str(step)); }
    // The light is restored before the entry finishes, so whatever Finish sets off already sees
    // the normal colour. A unit gone from the field is traced as "stopped" even if the routine
    // counts as completed, since the steps leave by a plain co_return in that case.
    void OnEnd() override
    {
        RestoreLight();
        HandBack();
        Trace(completed && !unit->field.IsGone() ? "end" : "stopped");
    }
    void Start(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(MoveAttackRoutine, PlayRoutine, CV_NONSERIALIZED(owner, unit, target, endRecord, tinted));
};

// The multi-target chain: the battle's hold and the unit's busy flag are released once, however it
// ends.
class MultiAttackRoutine final : public PlayRoutine
{
public:
    PlayController* owner = nullptr;
    BattleUnit* unit = nullptr;
    cv::List<BattleUnit*>* targets = nullptr;
    // Kept apart from unitBusy because the steps take the two at different moments: the battle's
    // hold before their first yield, the busy flag after it.
    bool held = false;
    bool unitBusy = false;
    void Hold()
    {
        // Noted before the call, so OnEnd still gives the battle back if HoldBattle throws
        // partway.
        held = true;
        owner->attacks.HoldBattle();
    }
    void Release()
    {
        // A routine that ends before it has set the busy flag leaves the unit's flag as it found
        // it, since another holder may have set it.
        if (unitBusy)
        {
            unitBusy = false;
            unit->busyFlag = false;
        }
        if (!held)
            return;
        held = false;
        owner->attacks.ReleaseBattle();
    }
    void Trace(cv::Str step) { owner->attacks.TraceRoutine(CV_LIT(u"multi-attack"), unit, step); }
    void OnEnd() override
    {
        Release();
        Trace(cv::Str(completed && !unit->field.IsGone() ? "end" : "stopped"));
    }
    void Start(cv::Coroutine steps) { Bind(steps); }
    CV_CLASS(MultiAttackRoutine, PlayRoutine, CV_NONSERIALIZED(owner, unit, targets, held, unitBusy));
};

void RegisterPlayMoveAttackClasses(cv::Image* image)
{
    cv::RegisterClass<MoveAttackRoutine>(image);
    cv::RegisterClass<MultiAttackRoutine>(image);
}

float PlayFrameTime() { return VexraEngine::Time::get_deltaTime(); }

cv::Str PlayText(const char16_t* text)
{
    // The length stops at the terminating zero and leaves it out, so the text must be terminated
    // and not null.
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

namespace
{
int32_t Entry(int32_t index) { return HashedNames::Get(index); }

// The kind keys of the strike table, their case (the clip and the animator speed of the strike).
struct StrikeKind
{
    const char16_t* key;
    // An index into kStrikeCases, so it has to stay within 0 to 6. Kinds may share a case: elf_b
    // and dwarf both take 4, the StrikeSturdy clip at speed 1.8.
    int32_t strikeCase;
};
// The row count must match kStrikeKindCount. More rows would not compile, while fewer would leave
// trailing entries with a null key, which ChooseStrikeClip would hand to PlayText.
constexpr StrikeKind kStrikeKinds[PlayAttacks::kStrikeKindCount] = {
    {u"human_a", 0}, {u"human_b", 1}, {u"human_c", 2}, {u"elf_a", 3}, {u"elf_b", 4},
    {u"dwarf", 4},   {u"beast_a", 5}, {u"small_a", 6}, {u"small_b", 6},
};
struct StrikeCase
{
    const char16_t* clip;
    float speed;
};
// The order is the meaning here: strikeCase picks a row by position, so a new case belongs at the
// end unless the kinds above are renumbered too.
constexpr StrikeCase kStrikeCases[] = {
    {u"StrikeHumanA", 1.4f}, {u"StrikeHumanB", 1.2f}, {u"StrikeHumanC", 1.4f}, {u"StrikeElf", 1.6f},
    {u"StrikeSturdy", 1.8f}, {u"StrikeBeast", 1.8f},  {u"StrikeSmall", 1.2f},
};

// Does nothing without a clip or without a linked sound function, so callers can pass a unit's
// clip untested.
void PlaySound(int32_t kind, System::Object* clip)
{
    const PlayActionLink& link = PlayActionLink::Get();
    if (clip != nullptr && link.playSound != nullptr)
        link.playSound(kind, clip);
}

// The strike clip under its name into the strike slot (a name the controller lacks empties the
// slot and is logged once), then the strike state at once.
void SwapInStrikeClip(PlayController* owner, BattleUnit* unit, cv::Str clip)
{
    VexraEngine::AnimatorOverrideController* clips = unit->field.GetOverrideController();
    // This test only decides on the warning. The swap below runs in either case, also with an
    // empty name or without live override clips.
    if (PlayController::IsLive(clips) && !cv::Str::IsNullOrEmpty(clip) && clips->get_Item(clip) == nullptr)
    {
        if (owner->missingStrikeClips == nullptr)
            owner->missingStrikeClips = cv::New<cv::List<cv::Str>>();
        // Names are remembered per controller, not per unit, so a second unit lacking the same
        // clip adds no further warning.
        if (!owner->missingStrikeClips->Contains(clip))
        {
            owner->missingStrikeClips->Add(clip);
            VexraEngine::Debug::LogWarning(cv::Str("Play controller: no strike clip \"") + clip + cv::Str("\" on ") +
                                           unit->NameText + cv::Str("; the strike plays with an empty slot"));
        }
    }
    PlayActions::SwapStrikeClip(unit, clip);
}

// Asked again before each use of the target's position or facing, because a target can leave the
// field during any yield. A null target simply does not stand.
bool TargetStands(BattleUnit* target)
{
    return target != nullptr && !target->field.IsGone() && PlayController::IsLive(target->root) &&
           target->field.GetModel() != nullptr;
}

// Runs in two parts: the strike on the spot or the walk with the skill state, then a shared
// finish. After each yield the unit is tested again and the steps leave at once if it is gone; the
// cleanup is left to the routine's OnEnd.
cv::Coroutine MoveAttackSteps(PlayController* owner, MoveAttackRoutine* routine)
{
    BattleUnit* unit = routine->unit;
    if (routine->target == nullptr)
        routine->target = PlayAttacks::CreateSubstituteTarget(unit);
    // Still null when no opponent qualifies. The partner is then set to null, and the later steps
    // skip the turn to the target or face the destination instead.
    BattleUnit* target = routine->target;
    unit->set_Partner(target);
    Vector3f position = unit->field.GetWorldPoint();
    float speed = PlayAttacks::kWalkActSpeed;
    // Copied once at the start, so a WalkDestination changed during the walk or slide has no
    // effect on this run.
    const Vector3f destination = unit->WalkDestination;
    bool strikeVariant = false;
    routine->Trace("start");
    if (routine->endRecord != nullptr)
    {
        routine->Tint();
        // The strike variant needs live override clips to swap into. Units of kind 2 and units
        // with legacy animation take the walk below, though still tinted and at kWalkActSpeed.
        strikeVariant = !unit->get_IsKind2() && !unit->HasLegacyAnimation() &&
                        PlayController::IsLive(unit->field.GetOverrideController());
    }
    else
        speed = PlayAttacks::kWalkPlainSpeed;

    if (strikeVariant)
    {
        co_yield cv::New<VexraEngine::WaitForSeconds>(PlayAttacks::kStrikeDelay);
        if (unit->field.IsGone())
            co_return;
        owner->SetMoving(unit, false, true);
        cv::Str clip;
        float animatorSpeed = 1.0f;
        // An unlisted kind leaves clip empty and the animator's speed untouched; the strike state
        // is then still entered, without a clip of its own.
        if (PlayAttacks::ChooseStrikeClip(unit->kindKey, clip, animatorSpeed))
            unit->SetAnimatorSpeed(animatorSpeed);
        // From here on speed is a rate for Lerp and no longer a distance per second as in the
        // walk.
        speed = PlayAttacks::kStrikeSlideSpeed;
        SwapInStrikeClip(owner, unit, clip);
        owner->attacks.TraceRoutine(CV_LIT(u"move-attack"), unit,
                            cv::Str("strike ") + (cv::Str::IsNullOrEmpty(clip) ? cv::Str("without a clip") : clip));
        if (EffectManager* effects = EffectManager::GetInstance())
            effects->PlayEffect(PlayAttacks::kStrikeEffect, unit->field.GetWorldPoint());
        // Fixed before the yield, so the unit keeps striking towards this point even if the target
        // moves or vanishes during the slide.
        const Vector3f strikePoint = TargetStands(target) ? target->root->get_position() : destination;
        co_yield nullptr;
        if (unit->field.IsGone())
            co_return;
        if (RandomUtil::Range(0, 2) == 1)
            PlaySound(PlayActionLink::kVoiceSound, unit->damageVoiceClip);
        PlaySound(PlayActionLink::kHitSound, unit->hitSoundClip);
        // It slides to its destination while the strike state plays, for the hold at least.
        const int32_t strike = Entry(HashedNames::kJump);
        float soundTimer = 0;
        // Both conditions must fail before the loop ends. The timer covers frames in which the
        // state hash does not report the strike, and the hash covers a clip longer than the hold.
        while (unit->GetStateHash() == strike || soundTimer < PlayAttacks::kStrikeHold)
        {
            soundTimer += PlayFrameTime();
            owner->SetUnitPosition(unit, position, PlayAttacks::kWalkLift);
            unit->field.FaceTowards(PlayAttacks::kTurnRate, strikePoint);
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
            // Each frame closes a share of the gap that is left: at a rate of 5 and a frame of
            // 0.02 s, a tenth of it. The slide therefore slows down near the destination, and the
            // loop ends by state and time, not by arrival.
            position = VexraEngine::Vector3::Lerp(position, destination, PlayFrameTime() * speed);
        }
        // The strike's own speed, 1.2 to 1.8 by kind, must not carry over into the unit's next
        // animations.
        unit->SetAnimatorSpeed(1.0f);
    }
    else
    {
        routine->Trace("walk");
        owner->SetMoving(unit, true, true);
        // MoveTowards does not overshoot and returns the destination itself once it is within one
        // step, which lets this comparison end the loop. A unit already there skips the walk and
        // goes straight to the skill.
        while (position != destination)
        {
            position = VexraEngine::Vector3::MoveTowards(position, destination, PlayFrameTime() * speed);
            owner->SetUnitPosition(unit, position, PlayAttacks::kWalkLift);
            unit->field.MoveTowards(destination, PlayAttacks::kTurnRate);
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
        owner->SetMoving(unit, false, true);
        co_yield nullptr;
        if (unit->field.IsGone())
            co_return;
        const int32_t skill = Entry(HashedNames::kSkill);
        unit->PlayStateHash(skill, true);
        routine->Trace("skill");
        float strikeTimer = 0;
        while (unit->GetStateHash() == skill || strikeTimer < PlayAttacks::kSkillHold)
        {
            strikeTimer += PlayFrameTime();
            // Tested every frame: if the target falls during the skill, the unit keeps its last
            // facing and plays the state out.
            if (TargetStands(target))
                unit->field.FaceUnit(target, PlayAttacks::kTurnRate);
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
    }

    // The finish.
    if (!unit->onField)
    {
        unit->set_Marker(true);
        co_return;
    }
    if (TargetStands(target) && unit->HasLegacyAnimation())
    {
        routine->Trace("shot");
        owner->attacks.OnShot(unit->GetControllerData(), unit->CurrentSlot);
        float finishTimer = 0;
        const cv::Str attackClip(SceneNames::kSequenceAClip);
        while (unit->IsClipPlaying(attackClip) || finishTimer < PlayAttacks::kShotHold)
        {
            finishTimer += PlayFrameTime();
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
        // With a prop object still present the marker is left unset here.
        if (unit->propObject == nullptr)
            unit->set_Marker(true);
        co_return;
    }
    unit->set_Marker(true);
    owner->supportRoutine = nullptr;
}

// Works through the target list from the front, one skill state per target. The hold is taken
// before the first yield and given back by OnEnd, so an early co_return needs no cleanup of its
// own.
cv::Coroutine MultiAttackSteps(MultiAttackRoutine* routine)
{
    BattleUnit* unit = routine->unit;
    PlayController* owner = routine->owner;
    routine->Hold();
    routine->Trace(cv::Str("start"));
    co_yield nullptr;
    unit->busyFlag = true;
    routine->unitBusy = true;
    const int32_t skill = Entry(HashedNames::kSkill);
    cv::List<BattleUnit*>* targets = routine->targets;
    while (targets != nullptr && targets->get_Count() > 0)
    {
        // A skill state still playing from before has to end first; otherwise the hold loop below
        // could take it for this target's strike.
        while (unit->GetStateHash() == skill)
        {
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
        // A support routine that is over but still sits in its slot does not block the chain,
        // because IsFinished is asked as well.
        while (owner->supportRoutine != nullptr && !owner->supportRoutine->IsFinished())
        {
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
        // A null or fallen target still uses up a turn: the facing is skipped, but the skill plays
        // and the entry is removed.
        BattleUnit* target = (*targets)[0];
        if (TargetStands(target))
            unit->field.FaceUnit(target, 1000.0f);
        unit->set_Partner(target);
        unit->PlayStateHash(skill, true);
        routine->Trace(cv::Str("target ") + (target != nullptr ? target->NameText : cv::Str("none")));
        float timer = 0;
        while (unit->GetStateHash() == skill || timer < PlayAttacks::kSkillHold)
        {
            timer += PlayFrameTime();
            co_yield nullptr;
            if (unit->field.IsGone())
                co_return;
        }
        // Removed only after its strike has played out, and from the caller's own list, so that
        // list shrinks as the chain advances and keeps the targets not reached if the unit goes.
        targets->RemoveAt(0);
    }
}
}  // namespace

// Needs a matching ReleaseBattle. The battle is marked busy even without a command state machine,
// so the pair works with or without one.
void PlayAttacks::HoldBattle()
{
    if (play.commandStateMachine != nullptr)
        play.commandStateMachine->PauseCurrent();
    BeginBattleBusy();
}

void PlayAttacks::ReleaseBattle()
{
    if (play.commandStateMachine != nullptr)
        play.commandStateMachine->ResumeCurrent();
    EndBattleBusy();
}

// Costs nothing unless a trace list is set. A line reads like "move-attack NAME: walk", or without
// the name when there is no unit.
void PlayAttacks::TraceRoutine(cv::Str routine, BattleUnit* unit, cv::Str step)
{
    if (play.routineTrace == nullptr)
        return;
    cv::Str line = routine;
    if (unit != nullptr)
        line = line + cv::Str(" ") + unit->NameText;
    play.routineTrace->Add(line + cv::Str(": ") + step);
}

// Exact match on the kind key. On false, clip and speed are left as they were, and MoveAttackSteps
// relies on this for its defaults. For example, beast_a leads to case 5 and returns StrikeBeast at
// 1.8.
bool PlayAttacks::ChooseStrikeClip(cv::Str kindKey, cv::Str& clip, float& speed)
{
    if (cv::Str::IsNullOrEmpty(kindKey))
        return false;
    for (const StrikeKind& kind : kStrikeKinds)
        if (kindKey == PlayText(kind.key))
        {
            clip = PlayText(kStrikeCases[kind.strikeCase].clip);
            speed = kStrikeCases[kind.strikeCase].speed;
            return true;
        }
    return false;
}

// Picks an existing opponent and makes no new unit. Null entries, the unit itself, those below 1
// HP and those gone from the field are passed over; null comes back if nobody is left.
BattleUnit* PlayAttacks::CreateSubstituteTarget(BattleUnit* unit)
{
    cv::List<BattleUnit*>* opponents = BattleUnitList::get_Instance()->GetOpponents(unit);
    if (opponents == nullptr)
        return nullptr;
    BattleUnit* nearest = nullptr;
    float best = 0;
    const Vector3f at = unit->field.GetWorldPoint();
    for (BattleUnit* each : *opponents)
    {
        if (each == nullptr || each == unit || each->GetHp() < 1 || each->field.IsGone())
            continue;
        const Vector3f d = each->field.GetWorldPoint() - at;
        // The squared distance is enough to compare and saves the root: an offset of 3, 0, 4
        // counts as 25. On a tie the earlier opponent in the list stays.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (nearest == nullptr || distance < best)
        {
            nearest = each;
            best = distance;
        }
    }
    return nearest;
}

// Builds the routine without starting it; that is up to the caller. The target may be null, as the
// steps then look for a substitute. The entry passed in is finished by the routine's OnEnd, so the
// caller should not finish it as well.
PlayRoutine* PlayAttacks::CreateMoveAttackRoutine(BattleUnit* unit, BattleUnit* target, SequenceEntry* endRecord)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ++play.moveAttackRoutines;
    auto* routine = cv::New<MoveAttackRoutine>();
    routine->owner = &play;
    routine->unit = unit;
    routine->target = target;
    routine->endRecord = endRecord;
    // Comes after the fields are filled, because the steps read unit, target and endRecord from
    // the routine.
    routine->Start(MoveAttackSteps(&play, routine));
    return routine;
}

// The list is used in place and not copied, so the caller must not reuse it for something else
// while the chain runs. A null or empty list ends the chain without a strike.
PlayRoutine* PlayAttacks::CreateMultiAttackRoutine(BattleUnit* unit, cv::List<BattleUnit*>* targets)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ++play.multiAttackRoutines;
    auto* routine = cv::New<MultiAttackRoutine>();
    routine->owner = &play;
    routine->unit = unit;
    routine->targets = targets;
    routine->Start(MultiAttackSteps(routine));
    return routine;
}
}  // namespace Game
