/*
 * Plays two skill effects, each driven by one main coroutine. Waking prepares the parts and builds
 * the wait objects once; receiving targets checks the actor and the cell list, then either ends
 * the effect on the spot or starts the coroutine. The coroutine shows the parts, strikes through
 * EffectManager and calls EndEffect as its last step. Parts and actor are tested again after
 * waits, since they can be destroyed while the coroutine is suspended.
 */
#include "Game/Scene/SkillFx/SkillFxShots.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
using VexraEngine::Vector3;
}  // namespace

void WarnNoTargets(VexraEngine::MonoBehaviour* presenter)
{
    VexraEngine::Debug::LogWarning(
        cv::Concat({cv::Str("Skill effect "), presenter->get_gameObject()->get_name(), cv::Str(": no target cell; ended at once")}),
        presenter);
}

// --- the straight shot ------------------------------------------------------------------------------

void SkillFxStraightShot::OnAwake()
{
    Detach(CastFx, true);
    Detach(ImpactFx, true);
    if (Live(Projectile))
        Projectile->get_gameObject()->SetActive(false);
    launchWait = MakeWait(LaunchDelay);
    afterHitsWait = MakeWait(AfterHitsDelay);
    endWait = MakeWait(EndDelay);
    impactWait = MakeWait(ImpactDelay);
    hitWait = MakeWait(HitInterval);
}

void SkillFxStraightShot::OnTargets(cv::List<GridCell>* cells)
{
    EffectManager* effects = EffectManager::GetInstance();
    Actor = effects->GetActorTransform();
    // The first child is the anchor that gives position and facing below, so an actor without
    // children cannot launch a shot.
    if (Actor == nullptr || Actor->get_childCount() == 0)
    {
        EndEffect();
        return;
    }
    if (cells->get_Count() == 0)
    {
        WarnNoTargets(this);
        EndEffect();
        return;
    }
    VexraEngine::Transform* anchor = Actor->GetChild(0);
    VexraEngine::Transform* point = FromEffectPoint ? effects->GetActorEffectPoint() : nullptr;
    // Without an effect point the shot starts 0.2 in front of the anchor and 0.6 above it: an
    // anchor at (2, 0, 3) facing +z gives (2, 0.6, 3.2).
    const Vector3f from = point != nullptr ? point->get_position()
                                           : anchor->get_position() + anchor->get_forward() * 0.2f + Up() * 0.6f;
    const GridCell cell = (*cells)[0];
    const Vector3f target = effects->GetCellPosition(cell);
    if (Live(CastFx))
    {
        CastFx->set_position(from);
        CastFx->get_gameObject()->SetActive(true);
        CastFx->set_forward(anchor->get_forward());
        PlayChildParticles(CastFx);
        LaunchHoming(CastFx, anchor);
    }
    // The coroutine gets cell, start and target as copies, so an actor that moves during the
    // launch wait does not shift the shot.
    StartCoroutine(RunShot(cell, from, target));
}

void SkillFxStraightShot::DisposeParts()
{
    DestroyPart(CastFx, true);
    DestroyPart(ImpactFx, true);
}

cv::Coroutine SkillFxStraightShot::RunShot(GridCell cell, Vector3f from, Vector3f target)
{
    co_yield launchWait;
    EffectManager* effects = EffectManager::GetInstance();
    effects->PlaySound(CastSound());
    const Vector3f aim = target + Up() * 0.5f;
    const Vector3f dir = aim - from;
    if (Live(Projectile))
    {
        Projectile->get_gameObject()->SetActive(true);
        Projectile->set_position(from);
        Projectile->set_forward(dir);
        // MoveTowards does not step past its goal, so the projectile comes to rest on aim and the
        // loop ends. At ShotSpeed 10 and 0.02 s frames it moves 0.2 a frame, about 15 frames for 3
        // units.
        while (Live(Projectile) && !SamePoint(Projectile->get_position(), aim))
        {
            Projectile->set_position(Vector3::MoveTowards(Projectile->get_position(), aim,
                                                          VexraEngine::Time::get_deltaTime() * static_cast<float>(ShotSpeed)));
            co_yield nullptr;
        }
    }
    if (ImpactDelay > 0.0f)
        co_yield impactWait;
    if (Live(ImpactFx))
    {
        ImpactFx->get_gameObject()->SetActive(true);
        ImpactFx->set_position(target);
        if (ImpactFacesFlight)
            ImpactFx->set_forward(dir);
        PlayChildParticles(ImpactFx);
        LaunchHoming(ImpactFx, Live(Actor) && Actor->get_childCount() > 0 ? Actor->GetChild(0) : nullptr);
    }
    // The wait follows the last hit too. With HitCount 3 and HitInterval 0.12 the hits land at 0,
    // 0.12 and 0.24 s, and afterHitsWait begins at about 0.36 s.
    for (int32_t k = 0; k < HitCount; ++k)
    {
        effects->PlayEffectOnCell(HitEffectIndex(), cell, HitSound(), HitCount, k, target);
        co_yield hitWait;
    }
    co_yield afterHitsWait;
    if (Live(Projectile))
        Projectile->get_gameObject()->SetActive(false);
    co_yield endWait;
    EndEffect();
}

// --- the area burst ---------------------------------------------------------------------------------

void SkillFxAreaBurst::OnAwake()
{
    if (Live(CastFx))
    {
        // A local position depends on the parent, so the offset is read before Detach touches the
        // part.
        CastFxOffset = CastFx->get_localPosition();
        Detach(CastFx, true);
    }
    Detach(HitFx, true);
    if (Live(OverlayFx))
        OverlayFx->get_gameObject()->SetActive(false);
    hitWait = MakeWait(HitInterval);
    holdWait = MakeWait(HoldDelay);
    endWait = MakeWait(EndDelay);
    // Zero or a negative count would send RunBurst into its loop with no pass, and nothing would
    // be struck.
    if (HitCount < 1)
        HitCount = 1;
}

void SkillFxAreaBurst::OnTargets(cv::List<GridCell>* cells)
{
    Actor = EffectManager::GetInstance()->GetActorTransform();
    // Unlike the straight shot, an actor without children is accepted here; RunBurst then has no
    // model and leaves out the steps that need one.
    if (Actor == nullptr)
    {
        EndEffect();
        return;
    }
    TargetCount = cells->get_Count();
    if (TargetCount == 0)
    {
        // Nothing to strike: ending here keeps the battle from waiting on the effect forever.
        WarnNoTargets(this);
        EndEffect();
        return;
    }
    // HitArea and the sweep read this list in later frames, so its cells must stay as they are
    // until the effect ends.
    Targets = cells;
    if (CastFollowsActor && Live(CastFx))
    {
        CastFx->set_parent(Actor);
        CastFx->set_localPosition(CastFxOffset);
    }
    StartCoroutine(RunBurst(SelfTransform->get_position()));
}

void SkillFxAreaBurst::DisposeParts()
{
    DestroyPart(CastFx, true);
    DestroyPart(HitFx, true);
}

cv::Coroutine SkillFxAreaBurst::RunBurst(Vector3f position)
{
    EffectManager* effects = EffectManager::GetInstance();
    effects->PlaySound(CastSound());
    VexraEngine::Transform* model = Live(Actor) && Actor->get_childCount() > 0 ? Actor->GetChild(0) : nullptr;
    if (Live(CastFx))
    {
        CastFx->set_position(SelfTransform->get_position() + CastFxOffset);
        CastFx->get_gameObject()->SetActive(true);
        PlayChildParticles(CastFx);
        LaunchHoming(CastFx, model);
    }
    if (Live(ActorFx) && model != nullptr)
    {
        // The model's first child gives the place when there is one, otherwise the model's own
        // position does; the facing comes from the model either way.
        ActorFx->set_position(model->get_childCount() > 0 ? model->GetChild(0)->get_position() : model->get_position());
        ActorFx->set_forward(model->get_forward());
        PlayChildParticles(ActorFx);
    }
    if (ActorModelHidden && model != nullptr)
        model->get_gameObject()->SetActive(false);
    if (Live(OverlayFx))
        OverlayFx->get_gameObject()->SetActive(true);
    if (HoldDelay > 0.0f)
        co_yield holdWait;
    // A single hit lands right after the hold. Several hits wait first: with HitCount 3 and
    // HitInterval 0.12 they land about 0.12, 0.24 and 0.36 s after it.
    if (HitCount == 1)
        HitArea(0, position);
    else
        for (int32_t k = 0; k < HitCount; ++k)
        {
            co_yield hitWait;
            HitArea(k, position);
        }
    // The model was hidden before the waits and may be gone by now, hence the new test. It has to
    // be active again before the effect ends, or the unit would stay invisible.
    if (ActorModelHidden && Live(model))
    {
        model->get_gameObject()->SetActive(true);
        effects->RestartStageAnimation();
    }
    if (EndDelay > 0.0f)
        co_yield endWait;
    if (Live(OverlayFx))
        OverlayFx->get_gameObject()->SetActive(false);
    EndEffect();
}

void SkillFxAreaBurst::HitArea(int32_t hit, Vector3f position)
{
    if (Live(HitFx))
    {
        HitFx->get_gameObject()->SetActive(true);
        if (SweepHits)
            StartCoroutine(SweepHitFx(Targets));
        else
        {
            HitFx->set_position(position);
            PlayChildParticles(HitFx);
        }
        LaunchHoming(HitFx, Live(Actor) && Actor->get_childCount() > 0 ? Actor->GetChild(0) : nullptr);
    }
    // The strike goes to the whole list at once in both modes; a sweep only moves HitFx and does
    // not stagger the hits.
    EffectManager::GetInstance()->PlayEffectOnCells(HitEffectIndex(), Targets, HitSound(), HitCount, hit, position);
}

cv::Coroutine SkillFxAreaBurst::SweepHitFx(cv::List<GridCell>* cells)
{
    EffectManager* effects = EffectManager::GetInstance();
    auto step = [&](GridCell cell) {
        // If HitFx is destroyed during the sweep, the remaining steps do nothing and the loop
        // simply runs out.
        if (!Live(HitFx))
            return;
        HitFx->set_position(effects->GetCellPosition(cell));
        if (HitFx->get_childCount() > 0)
            if (auto* particles = HitFx->GetChild(0)->GetComponent<VexraEngine::ParticleSystem>(); Live(particles))
                particles->Play();
    };
    const int32_t count = cells->get_Count();
    if (RandomSweepCount != 0)
        for (int32_t i = 0; i < RandomSweepCount; ++i)
        {
            // The integer Range leaves out its upper bound, so the index stays below count. Cells
            // are drawn independently, so one may come up twice and another not at all.
            step((*cells)[VexraEngine::Random::Range(0, count)]);
            co_yield nullptr;
        }
    else
        for (int32_t i = 0; i < count; ++i)
        {
            step((*cells)[i]);
            co_yield nullptr;
        }
}
}  // namespace Game
