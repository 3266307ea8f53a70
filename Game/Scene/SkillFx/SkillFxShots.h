#pragma once
// The presenters whose choreography is one coroutine ending in EffectManager::NotifyActionDone.
//
// SkillFxStraightShot flies its one Projectile from the actor's effect point (or a point in front
// of its model) straight to 0.5 above the first target cell at ShotSpeed, shows ImpactFx there
// and hits the cell HitCount times (HitInterval after each), then hides the projectile and ends
// EndDelay later. Only the first cell is used.
//
// SkillFxAreaBurst shows CastFx at the presenter (or on the actor), ActorFx on the actor's model,
// may hide that model while the hits land, and strikes every target cell together HitCount times
// (with several, HitInterval before each). With SweepHits the hit effect sweeps across the cells
// a frame at a time (RandomSweepCount random steps, or each cell in order).
//
// Both end at once without an acting unit, and at once (with one warning naming the object) when
// no target cell arrives, so the battle never waits on an effect that cannot hit.
#include <cstdint>

#include "Game/Scene/SkillFx/SkillFxPresenter.h"

namespace Game
{
class SkillFxStraightShot final : public SkillFxPresenter
{
public:
    VexraEngine::Transform* Projectile = nullptr;
    int32_t ShotSpeed = 10;
    int32_t HitCount = 1;
    float HitInterval = 0.12f;
    float LaunchDelay = 0.0f;
    float ImpactDelay = 0.0f;
    float AfterHitsDelay = 0.0f;
    float EndDelay = 1.0f;
    VexraEngine::Transform* CastFx = nullptr;
    VexraEngine::Transform* ImpactFx = nullptr;
    bool FromEffectPoint = true;
    bool ImpactFacesFlight = false;
    VexraEngine::WaitForSeconds* launchWait = nullptr;
    VexraEngine::WaitForSeconds* afterHitsWait = nullptr;
    VexraEngine::WaitForSeconds* endWait = nullptr;
    VexraEngine::WaitForSeconds* impactWait = nullptr;
    VexraEngine::WaitForSeconds* hitWait = nullptr;
    VexraEngine::Transform* Actor = nullptr;

    CV_CLASS(SkillFxStraightShot, SkillFxPresenter,
             CV_SERIALIZED(Projectile, ShotSpeed, HitCount, HitInterval, LaunchDelay, ImpactDelay, AfterHitsDelay, EndDelay,
                           CastFx, ImpactFx, FromEffectPoint, ImpactFacesFlight),
             CV_NONSERIALIZED(launchWait, afterHitsWait, endWait, impactWait, hitWait, Actor));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine RunShot(GridCell cell, Vector3f from, Vector3f target);
};

class SkillFxAreaBurst final : public SkillFxPresenter
{
public:
    float HitInterval = 0.12f;
    int32_t HitCount = 1;
    float HoldDelay = 0.0f;
    float EndDelay = 1.0f;
    VexraEngine::Transform* CastFx = nullptr;
    VexraEngine::Transform* HitFx = nullptr;
    VexraEngine::Transform* OverlayFx = nullptr;
    VexraEngine::Transform* ActorFx = nullptr;
    bool CastFollowsActor = false;
    bool ActorModelHidden = false;
    VexraEngine::WaitForSeconds* hitWait = nullptr;
    VexraEngine::WaitForSeconds* holdWait = nullptr;
    VexraEngine::WaitForSeconds* endWait = nullptr;
    Vector3f CastFxOffset = Vector3f::zero;
    int32_t TargetCount = 1;
    VexraEngine::Transform* Actor = nullptr;
    bool SweepHits = false;
    int32_t RandomSweepCount = 0;

    CV_CLASS(SkillFxAreaBurst, SkillFxPresenter,
             CV_SERIALIZED(HitInterval, HitCount, HoldDelay, EndDelay, CastFx, HitFx, OverlayFx, ActorFx, CastFollowsActor,
                           ActorModelHidden, SweepHits, RandomSweepCount),
             CV_NONSERIALIZED(hitWait, holdWait, endWait, CastFxOffset, TargetCount, Actor));

protected:
    void OnAwake() override;
    void OnTargets(cv::List<GridCell>* cells) override;
    void DisposeParts() override;

private:
    cv::Coroutine RunBurst(Vector3f position);
    void HitArea(int32_t hit, Vector3f position);
    cv::Coroutine SweepHitFx(cv::List<GridCell>* cells);
};

// The one warning of a presenter that got no target cell and ends at once.
void WarnNoTargets(VexraEngine::MonoBehaviour* presenter);
}  // namespace Game
