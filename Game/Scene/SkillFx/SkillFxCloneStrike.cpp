/*
 * Runs two separate routines on one clone: a timed strike on a cell, started by OnTargets, and a
 * walk up to a unit, started by Approach. OnAwake prepares both by setting clip speeds, hiding the
 * clone and detaching the effects that RunStrike later places and shows. The walk keeps its
 * callback in PendingCallback; its own end and Finish both go through CallPending, so whichever
 * comes first runs it.
 */
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/SkillFx/SkillFxShots.h"

namespace Game
{
namespace
{
using VexraEngine::Vector3;

// One link serves every clone presenter. It is built on first use with null entries, which is why
// RunApproach tests each entry before calling it.
SkillFxUnitLink& CurrentUnitLink()
{
    static SkillFxUnitLink link;
    return link;
}

Vector3f Flat(Vector3f v) { return Vector3f(v.x, 0.0f, v.z); }

// The clip names of the clone's legacy animation.
constexpr const char kStrikeClip[] = "MotionClipA";
constexpr const char kFollowClip[] = "MotionClipB";
constexpr const char kTurnClip[] = "MotionClipC";
constexpr const char kRecoverClip[] = "MotionClipE";

}  // namespace

const SkillFxUnitLink& SkillFxUnitLink::Get() { return CurrentUnitLink(); }
void SkillFxUnitLink::Set(const SkillFxUnitLink& link) { CurrentUnitLink() = link; }

void SkillFxCloneStrike::OnAwake()
{
    if (Live(Clone))
    {
        if (auto* animation = Clone->GetComponent<VexraEngine::Animation>(); Live(animation))
        {
            SetClipSpeed(animation, kRecoverClip, 0.3f);
            SetClipSpeed(animation, kTurnClip, 0.3f);
            SetClipSpeed(animation, kStrikeClip, 0.5f);
        }
        Clone->get_gameObject()->SetActive(false);
    }
    if (Live(CastFx))
    {
        // Read before Detach, after which the local position would be the world position.
        // RunStrike adds it to the presenter's position: an offset of (0, 1, 0) with the presenter
        // at (2, 0, 3) puts the effect at (2, 1, 3).
        CastFxOffset = CastFx->get_localPosition();
        Detach(CastFx, true);
    }
    Detach(AfterFx, true);
    hitWait = MakeWait(HitDelay);
    endWait = MakeWait(EndDelay);
}

void SkillFxCloneStrike::OnTargets(cv::List<GridCell>* cells)
{
    Targets = cells;
    EffectManager* effects = EffectManager::GetInstance();
    // The count is tested first, so the first cell is not read from an empty list.
    if (cells->get_Count() == 0 || !effects->HasCellObject((*cells)[0]))
    {
        // Nothing stands where the clone would strike: end now rather than leave the battle waiting.
        WarnNoTargets(this);
        EndEffect();
        return;
    }
    const GridCell cell = (*cells)[0];
    const Vector3f position = effects->GetCellPosition(cell);
    if (Live(Clone))
    {
        if (AttachToActor)
        {
            Clone->set_parent(effects->GetActorTransform());
            Clone->set_localPosition(Vector3f::zero);
        }
        else
        {
            Clone->set_parent(nullptr);
            Clone->set_position(position);
        }
    }
    StartCoroutine(RunStrike(cell));
}

// OnAwake and OnTargets moved these parts out from under the presenter, so destroying its object
// would not take them along.
void SkillFxCloneStrike::DisposeParts()
{
    DestroyPart(Clone, false);
    DestroyPart(CastFx, true);
    DestroyPart(AfterFx, true);
}

cv::Coroutine SkillFxCloneStrike::RunStrike(GridCell cell)
{
    EffectManager* effects = EffectManager::GetInstance();
    effects->PlaySound(CastSound());
    if (Live(CastFx))
    {
        CastFx->set_position(SelfTransform->get_position() + CastFxOffset);
        CastFx->get_gameObject()->SetActive(true);
        PlayChildParticles(CastFx);
    }
    if (Live(Clone))
        Clone->get_gameObject()->SetActive(true);
    if (HitDelay > 0.0f)
        co_yield hitWait;
    effects->PlayEffectOnCell(HitEffectIndex(), cell, HitSound(), 1, 1, SelfTransform->get_position());
    if (Live(AfterFx))
    {
        AfterFx->get_gameObject()->SetActive(true);
        AfterFx->set_position(SelfTransform->get_position());
        PlayChildParticles(AfterFx);
    }
    co_yield endWait;
    EndEffect();
}

void SkillFxCloneStrike::CallPending()
{
    // Cleared before the call, so a Finish that follows cannot run the same callback again.
    cv::Delegate<void()>* callback = PendingCallback;
    PendingCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

void SkillFxCloneStrike::Finish()
{
    // The callback runs while the clone is still shown; hiding comes after it.
    CallPending();
    if (Live(Clone))
        Clone->get_gameObject()->SetActive(false);
    get_gameObject()->SetActive(false);
}

void SkillFxCloneStrike::Approach(System::Object* ignored, cv::List<System::Object*>* units, cv::Delegate<void()>* callback)
{
    (void)ignored;
    if (!Live(Clone))
    {
        if (callback != nullptr)
            callback->Invoke();
        return;
    }
    // A coroutine needs an active object to run on, so this comes before StartCoroutine.
    get_gameObject()->SetActive(true);
    StartCoroutine(RunApproach(units, callback));
}

// Eases the clone round by a share of the remaining turn each frame: at 0.02 s the share is 0.02 *
// 5 = 0.1. The clone must be live. A direction shorter than 1e-5 gives no usable heading and
// leaves the rotation as it is.
void SkillFxCloneStrike::TurnToward(Vector3f direction)
{
    if (VexraEngine::Vector3::get_sqrMagnitude(direction) < 1e-10f)
        return;
    const Quaternionf look = VexraEngine::Quaternion::LookRotation(direction, Vector3f(0.0f, 1.0f, 0.0f));
    Clone->set_rotation(VexraEngine::Quaternion::Lerp(Clone->get_rotation(), look, VexraEngine::Time::get_deltaTime() * kTurnRate));
}

cv::Coroutine SkillFxCloneStrike::RunApproach(cv::List<System::Object*>* units, cv::Delegate<void()>* callback)
{
    PendingCallback = callback;
    const SkillFxUnitLink& link = SkillFxUnitLink::Get();
    if (units == nullptr || units->get_Count() == 0)
    {
        CallPending();
        co_return;
    }
    Clone->get_gameObject()->SetActive(true);
    System::Object* unit = (*units)[0];
    VexraEngine::Transform* unitTransform = link.transform != nullptr ? link.transform(unit) : nullptr;
    if (link.alive == nullptr || !link.alive(unit) || !Live(unitTransform))
    {
        CallPending();
        co_return;
    }
    const Vector3f unitAt = unitTransform->get_position();
    Vector3f d = Flat(unitAt - Clone->get_position());
    // The unit's position is sampled once, so a unit that moves is not followed. With the clone at
    // (0, 0, 0) and the unit at (4, 0, 0), the normalized d is (1, 0, 0) and the destination (3,
    // 0, 0), reached in 3 / 5 = 0.6 s.
    const Vector3f destination = unitAt - Vector3::Normalize(d);
    d = Flat(destination - Clone->get_position());
    // An attached clone stays on the actor. MoveTowards does not overshoot, so the loop can end on
    // SamePoint; the life test covers a clone destroyed between frames.
    if (!AttachToActor)
        while (Live(Clone) && !SamePoint(Clone->get_position(), destination))
        {
            Clone->set_position(
                Vector3::MoveTowards(Clone->get_position(), destination, VexraEngine::Time::get_deltaTime() * kWalkSpeed));
            TurnToward(d);
            co_yield nullptr;
        }
    auto* animation = Live(Clone) ? Clone->GetComponent<VexraEngine::Animation>() : nullptr;
    // Without an animation a pause of 0.15 s takes the place of the strike, and the callback still
    // comes.
    if (!Live(animation))
        co_yield MakeWait(0.15f);
    else
    {
        animation->Play(cv::Str(kStrikeClip));
        if (VexraEngine::AnimationState* follow = animation->PlayQueued(cv::Str(kFollowClip), 0, 0); Live(follow))
            follow->set_speed(0.5f);
        if (VexraEngine::AnimationState* recover = animation->PlayQueued(cv::Str(kRecoverClip), 0, 0); Live(recover))
            recover->set_speed(0.3f);
        const Vector3f face = link.facePoint != nullptr ? link.facePoint(unit) : unitAt;
        const Vector3f toFace = Flat(face - Clone->get_position());
        // Waits for the strike clip only, so the callback does not wait for the two clips queued
        // behind it.
        while (Live(animation) && animation->IsPlaying(cv::Str(kStrikeClip)))
        {
            TurnToward(toFace);
            co_yield nullptr;
        }
    }
    CallPending();
}
}  // namespace Game
