// The play controller's skill action routines: the attack of a unit with an animator (its action
// clip, and with a partner flag its move up to the target cell and back) and the partner attack of
// a unit with a legacy animation, with the opening and the turn they share with the unit action
// (PlayController.h, "Skill action routines").
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Battle/Flow/ActionSequencer.h"
#include "Game/Battle/Flow/BattleCommand.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Server/Stores/HashedNames.h"
#include "ScriptingAPI/YieldInstructions.h"

#include <cmath>

namespace Game
{
// The attack routine: the hold of the battle it took (the state machine's current state paused, the
// sequencer busy) is released when it ends by any path, so a disposed or failed attack never
// leaves the battle stopped.
class AttackRoutine final : public PlayRoutine
{
public:
    PlayController* owner = nullptr;
    bool held = false;
    void Hold();
    void Release();
    void OnEnd() override { Release(); }
    static AttackRoutine* Make(PlayController* owner, BattleUnit* unit, cv::Str clipKey, bool moveToTarget);
    CV_CLASS(AttackRoutine, PlayRoutine, CV_NONSERIALIZED(owner, held));
};

void RegisterPlayAttackClasses(cv::Image* image) { cv::RegisterClass<AttackRoutine>(image); }

namespace
{
float AttackFrameTime() { return VexraEngine::Time::get_deltaTime(); }

int32_t AttackHash(int32_t entry) { return HashedNames::Get(entry); }

// The top of a cell's tile (the scene manager's field); the unit's own point without a manager.
Vector3f AttackCellTop(BattleUnit* unit, GridCell cell)
{
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        return manager->GetCellTopPosition(cell);
    return unit->field.GetWorldPoint();
}

// The clip of the unit's override controller under the action slot: the key's clip (none found,
// or no key: the slot emptied). A unit without an override controller keeps its clips.
void SetActionClip(BattleUnit* unit, cv::Str clipKey)
{
    VexraEngine::AnimatorOverrideController* clips = unit->field.GetOverrideController();
    if (!PlayController::IsLive(clips))
        return;
    clips->set_Item(cv::Str(CV_LIT(PlayAttacks::kActionClipSlot)),
                    cv::Str::IsNullOrEmpty(clipKey) ? nullptr : clips->get_Item(clipKey));
}

// The attack: a legacy unit plays its default clip, then the key's clip; an animator unit waits out
// its action and fallen states, with the partner flag moves up to 1.2 from the target cell's top
// (the attack effect there, facing back along the way), plays the action state with the key's clip
// and, with the flag, holds the battle (the state machine's current state paused, the sequencer
// busy) until it has played, walked home and shown the active marker.
cv::Coroutine AttackSteps(PlayController* owner, AttackRoutine* routine, BattleUnit* unit, cv::Str clipKey,
                          bool moveToTarget)
{
    const int32_t action = AttackHash(HashedNames::kHitAgain);
    if (unit->HasLegacyAnimation() && !unit->HasAnimator())
    {
        if (VexraEngine::GameObject* object = unit->GetGameObject();
            PlayController::IsLive(object) && !object->get_activeInHierarchy())
            object->SetActive(true);
        unit->PlayRest();
        co_yield nullptr;
        unit->PlayClip(clipKey);
    }
    else
    {
        while (unit->GetStateHash() == action)
            co_yield nullptr;
        while (unit->GetStateHash() == AttackHash(HashedNames::kDead))
            co_yield nullptr;
        if (moveToTarget && unit->root != nullptr)
        {
            const Vector3f point = AttackCellTop(unit, unit->SkillTargetCell);
            Vector3f dir = unit->root->get_position() - point;
            const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            dir = length < 0.00001f ? Vector3f::zero : dir * (1.0f / length);
            const Vector3f at = point + dir * PlayAttacks::kAttackStandOff;
            unit->root->set_position(at);
            if (PlayController::IsLive(owner->attackEffect))
            {
                owner->attackEffect->set_position(at);
                if (length >= 0.00001f)
                    owner->attackEffect->set_rotation(
                        VexraEngine::Quaternion::LookRotation(dir * -1.0f, Vector3f(0.0f, 1.0f, 0.0f)));
                PlayStage::PlayParticles(owner->attackEffect);
            }
        }
        SetActionClip(unit, clipKey);
        unit->PlayStateHash(action, false);
        while (unit->GetStateHash() == action)
            co_yield nullptr;
    }
    if (!moveToTarget)
        co_return;
    routine->Hold();
    co_yield nullptr;

    while (unit->GetStateHash() == action)
        co_yield nullptr;
    SetActionClip(unit, cv::Str(CV_LIT(PlayAttacks::kDefaultActionClip)));
    unit->PlayStateHash(action, false);
    const Vector3f home = AttackCellTop(unit, unit->GetCell());
    co_yield cv::New<VexraEngine::WaitForSeconds>(PlayAttacks::kAttackReturnDelay);
    while (unit->GetStateHash() == action && unit->root != nullptr)
    {
        unit->root->set_position(VexraEngine::Vector3::Lerp(unit->root->get_position(), home,
                                                            AttackFrameTime() * PlayAttacks::kAttackReturnRate));
        co_yield nullptr;
    }
    // It stands on its own cell again, however short the action state was.
    if (unit->root != nullptr && !unit->field.IsGone())
        unit->root->set_position(home);
    owner->actions.ShowActiveMarker();
    routine->Release();
}

// The partner attack of a unit with a legacy animation: the shared opening on the partner action
// state, its strike sound, the shared turn to its partner, then (legacy only) the skill's area
// between its two skill clips.
cv::Coroutine PartnerAttackSteps(PlayController* owner, BattleUnit* unit)
{
    // The shared steps run nested, one yield for each of theirs.
    for (auto* steps = owner->attacks.ActionOpening(unit, AttackHash(HashedNames::kHit), true).AsEnumerator(); steps->MoveNext();)
        co_yield steps->get_Current();
    if (unit->hitSoundClip != nullptr)
    {
        const PlayActionLink& link = PlayActionLink::Get();
        if (link.playSound != nullptr)
            link.playSound(PlayActionLink::kHitSound, unit->hitSoundClip);
    }
    if (!unit->onField)
        co_return;
    const cv::Str name(CV_LIT(u"partner-attack"));
    if (unit->IsClipPlaying(cv::Str(SceneNames::kSequenceBClip)))
        owner->attacks.TraceRoutine(name, unit, cv::Str(SceneNames::kSequenceBClip));
    for (auto* steps = owner->attacks.TurnToPartner(unit, unit->get_Partner(), AttackHash(HashedNames::kHit)).AsEnumerator();
         steps->MoveNext();)
        co_yield steps->get_Current();
    owner->attacks.TraceRoutine(name, unit, CV_LIT(u"turned"));
    if (!unit->HasLegacyAnimation())
        co_return;
    SkillAction* use = nullptr;
    for (SkillAction* active : *owner->startedActions)
        if (active != nullptr && active->unit == unit)
        {
            use = active;
            break;
        }
    while (unit->IsClipPlaying(cv::Str(SceneNames::kSequenceAClip)))
        co_yield nullptr;
    if (use != nullptr)
    {
        owner->actions.ShowSkillArea(use);
        owner->attacks.TraceRoutine(name, unit, CV_LIT(u"area"));
    }
    while (unit->IsClipPlaying(cv::Str(SceneNames::kSequenceBClip)))
        co_yield nullptr;
}
}  // namespace

void AttackRoutine::Hold()
{
    if (held)
        return;
    held = true;
    owner->attacks.HoldBattle();
}

void AttackRoutine::Release()
{
    if (!held)
        return;
    held = false;
    owner->attacks.ReleaseBattle();
}

AttackRoutine* AttackRoutine::Make(PlayController* owner, BattleUnit* unit, cv::Str clipKey, bool moveToTarget)
{
    auto* routine = cv::New<AttackRoutine>();
    routine->owner = owner;
    routine->Bind(AttackSteps(owner, routine, unit, clipKey, moveToTarget));
    return routine;
}

cv::Coroutine PlayAttacks::ActionOpening(BattleUnit* unit, int32_t stateHash, bool playAction)
{
    // While the unit plays its one-shot state (a hit reaction) it waits; then the action state's
    // cross-fade (as an action also a legacy unit's clips for it) and, one time in two, its voice.
    while (play.oneShotStateId != 0 && unit->GetStateHash() == play.oneShotStateId)
        co_yield nullptr;
    if (playAction)
        unit->PlayState(stateHash);
    else
        unit->PlayStateHash(stateHash, true);
    if (RandomUtil::Range(0, 2) == 1 && unit->damageVoiceClip != nullptr)
    {
        const PlayActionLink& link = PlayActionLink::Get();
        if (link.playSound != nullptr)
            link.playSound(PlayActionLink::kVoiceSound, unit->damageVoiceClip);
    }
    co_yield nullptr;
}

cv::Coroutine PlayAttacks::TurnToPartner(BattleUnit* unit, BattleUnit* partner, int32_t stateHash)
{
    float timer = 0;
    while (unit->GetStateHash() == stateHash || timer < kTurnHold)
    {
        timer += AttackFrameTime();
        if (partner != nullptr && partner->field.GetModel() != nullptr)
            unit->field.FaceUnit(partner, 10.0f);
        co_yield nullptr;
    }
}

PlayRoutine* PlayAttacks::CreateAttackRoutine(BattleUnit* unit, cv::Str clipKey, bool moveToTarget)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ++play.attackRoutines;
    return AttackRoutine::Make(&play, unit, clipKey, moveToTarget);
}

PlayRoutine* PlayAttacks::CreatePartnerAttackRoutine(BattleUnit* unit)
{
    if (unit == nullptr)
        cv::ThrowNullReference();
    ++play.partnerAttackRoutines;
    return PlayRoutine::Make(PartnerAttackSteps(&play, unit));
}

void PlayAttacks::BeginBattleBusy()
{
    ++play.battleBusyHolds;
    if (PlayBattleLink::Get().beginBusy != nullptr)
        PlayBattleLink::Get().beginBusy();
    else
        ActionSequencer::get_Instance()->BeginBusy();
}

void PlayAttacks::EndBattleBusy()
{
    --play.battleBusyHolds;
    if (PlayBattleLink::Get().endBusy != nullptr)
        PlayBattleLink::Get().endBusy();
    else
        ActionSequencer::get_Instance()->EndBusy();
}

// The skill visual's look of an action (ExecuteAction): its sound (not for a second-kind unit) and
// its effect on the unit's model.
void PlayAttacks::PlaySkillVisual(BattleUnit* unit, SkillVisual* visual)
{
    if (visual == nullptr)
        return;
    visual->unitData = unit->GetControllerData();
    const PlayActionLink& link = PlayActionLink::Get();
    if (visual->sound != nullptr && !unit->get_IsKind2() && link.playSound != nullptr)
        link.playSound(PlayActionLink::kSkillSound, visual->sound);
    if (visual->effectId >= 0)
        if (VexraEngine::Transform* model = unit->field.GetModel())
            if (EffectManager* effects = EffectManager::GetInstance())
                effects->PlayEffectAtTarget(model, visual->effectId);
    ++play.skillVisualPlays;
}

SkillVisual* PlayAttacks::SlotVisual(BattleUnit* unit, int32_t slot)
{
    if (unit == nullptr || unit->SlotMarkers == nullptr || slot < 0 || slot >= unit->SlotMarkers->Length())
        return nullptr;
    auto* marker = cv::As<VexraEngine::GameObject>((*unit->SlotMarkers)[slot]);
    if (!PlayController::IsLive(marker))
        return nullptr;
    SkillVisual* visual = marker->GetComponent<SkillVisual>();
    return PlayController::IsLive(visual) ? visual : nullptr;
}

// The action's routine (not for an immediate one): an animator unit's attack with the visual's clip
// key and partner flag, a legacy unit's partner attack; none without the slot's visual.
void PlayAttacks::StartActionRoutine(SkillAction* action, SkillVisual* visual)
{
    if (action->immediate || visual == nullptr || !PlayController::IsLive(&play))
        return;
    BattleUnit* unit = action->unit;
    if (unit->HasAnimator())
        play.StartCoroutine(CreateAttackRoutine(unit, visual->clipKey, visual->partner));
    else if (unit->HasLegacyAnimation())
        play.StartCoroutine(CreatePartnerAttackRoutine(unit));
}
}  // namespace Game
