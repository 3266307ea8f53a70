/*
 * Both presenters rework the acting unit's model in OnTargets, then leave the hit, the waits and
 * the end of the effect to a coroutine. OnTargets asks the effect manager for the actor on each
 * use and ends at once, before any sound, when it has no part to work on. ReplacedPart, ActorUnit
 * and SavedTexture outlive the effect, because Restore reads them to undo the change.
 */
#include "Game/Scene/SkillFx/SkillFxActorParts.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace
{

// Looks for the renderer on the part itself, not on its children; null covers a missing part and a
// missing renderer alike.
VexraEngine::Material* PartMaterial(VexraEngine::Transform* part)
{
    if (!IsLiveObject(part))
        return nullptr;
    auto* renderer = part->GetComponent<VexraEngine::Renderer>();
    return IsLiveObject(renderer) ? renderer->get_material() : nullptr;
}
}  // namespace

VexraEngine::Transform* FindAttachPoint(VexraEngine::Transform* actor)
{
    // GetChild(0) needs a child to exist, so the count is tested first.
    if (!IsLiveObject(actor) || actor->get_childCount() == 0)
        return nullptr;
    VexraEngine::Transform* found = actor->GetChild(0)->Find(cv::Str(SkillFxAttachProp::kAttachPointName));
    return IsLiveObject(found) ? found : nullptr;
}

// --- the prop ---------------------------------------------------------------------------------------

void SkillFxAttachProp::OnAwake()
{
    attachWait = MakeWait(AttachDelay);
    endWait = MakeWait(EndDelay);
}

void SkillFxAttachProp::OnTargets(cv::List<GridCell>* cells)
{
    Targets = cells;
    EffectManager* effects = EffectManager::GetInstance();
    if (UseEffectPoint)
    {
        VexraEngine::Transform* point = effects->GetActorEffectPoint();
        if (point == nullptr || !Live(Prop))
        {
            EndEffect();
            return;
        }
        // The prop becomes a sibling of the point, not its child: RunAttach deactivates the point,
        // and a child would vanish with it.
        Prop->set_parent(point->get_parent());
        Prop->get_gameObject()->SetActive(false);
        ReplacedPart = point;
    }
    else
    {
        ActorUnit = effects->GetActorUnit();
        // Control is claimed before the part is looked up, so the failure path below has to give
        // it back before it ends the effect.
        effects->SetEffectControlsAnimation(ActorUnit, true);
        VexraEngine::Transform* actor = effects->GetActorTransform();
        if (actor != nullptr)
            ReplacedPart = FindAttachPoint(actor);
        // Without an actor a part known from an earlier use cannot take the prop: end at once.
        if (!Live(ReplacedPart) || actor == nullptr || actor->get_childCount() == 0 || !Live(Prop))
        {
            effects->SetEffectControlsAnimation(ActorUnit, false);
            EndEffect();
            return;
        }
        Prop->set_parent(actor->GetChild(0));
        Prop->get_gameObject()->SetActive(false);
    }
    // Both values are measured from the new parent, so they must follow set_parent, which by
    // itself keeps the world pose.
    Prop->set_localPosition(Vector3f::zero);
    Prop->set_localRotation(VexraEngine::Quaternion::get_identity());
    effects->PlaySound(CastSound());
    StartCoroutine(RunAttach(cells->get_Count() > 0 ? (*cells)[0] : GridCell{}));
}

cv::Coroutine SkillFxAttachProp::RunAttach(GridCell cell)
{
    EffectManager* effects = EffectManager::GetInstance();
    if (Live(StartFx))
        PlayChildParticles(StartFx);
    if (AttachDelay > 0.0f)
        co_yield attachWait;
    // The prop may have been destroyed during the wait, hence the new test. It appears and the old
    // part disappears in the same resume, so no frame shows the gap between them.
    if (Live(Prop))
    {
        Prop->get_gameObject()->SetActive(true);
        if (Live(ReplacedPart))
            ReplacedPart->get_gameObject()->SetActive(false);
        PropAnimation = Prop->GetComponent<VexraEngine::Animation>();
        if (Live(PropAnimation))
        {
            SetClipSpeed(PropAnimation, "MotionClipA", 0.8f);
            SetClipSpeed(PropAnimation, "MotionClipD", 0.8f);
            SetClipSpeed(PropAnimation, "MotionClipE", 0.4f);
            SetClipSpeed(PropAnimation, "MotionClipC", 0.4f);
            effects->SetUnitAnimation(ActorUnit, PropAnimation);
        }
    }
    if (Live(ShowFx))
    {
        ShowFx->get_gameObject()->SetActive(true);
        PlayChildParticles(ShowFx);
    }
    effects->PlayEffectOnCell(HitEffectIndex(), cell, HitSound(), 1, 1, SelfTransform->get_position());
    // A zero delay skips the yield, and the effect ends in the same resume as the hit.
    if (EndDelay > 0.0f)
        co_yield endWait;
    EndEffect();
}

void SkillFxAttachProp::ShowThen(System::Object* a, System::Object* b, cv::Delegate<void()>* callback)
{
    (void)a;
    (void)b;
    if (!Live(Prop))
        return;
    get_gameObject()->SetActive(true);
    if (callback != nullptr)
        callback->Invoke();
}

void SkillFxAttachProp::Restore()
{
    if (!Live(Prop))
        return;
    Prop->get_gameObject()->SetActive(false);
    if (Live(ReplacedPart))
        ReplacedPart->get_gameObject()->SetActive(true);
    // Control of the unit's animation was claimed only in this mode, so only here is it handed
    // back.
    if (!UseEffectPoint)
    {
        EffectManager* effects = EffectManager::GetInstance();
        effects->SetEffectControlsAnimation(ActorUnit, false);
        effects->SetUnitAnimation(ActorUnit, nullptr);
    }
}

void SkillFxAttachProp::DisposeParts()
{
    // The replaced part belongs to the actor and stays in the scene, so it is shown again. The
    // prop now hangs under the actor, and destroying the presenter's object alone would leave it
    // behind.
    if (Live(ReplacedPart))
        ReplacedPart->get_gameObject()->SetActive(true);
    DestroyPart(Prop, false);
    DestroyPart(StartFx, true);
}

// --- the texture swap -------------------------------------------------------------------------------

void SkillFxTextureSwap::OnTargets(cv::List<GridCell>* cells)
{
    Targets = cells;
    EffectManager* effects = EffectManager::GetInstance();
    ActorUnit = effects->GetActorUnit();
    if (VexraEngine::Transform* actor = effects->GetActorTransform())
        ReplacedPart = FindAttachPoint(actor);
    // With no actor this time, a part kept from an earlier use still serves; an actor that lacks
    // the part has overwritten it with null.
    if (!Live(ReplacedPart))
    {
        EndEffect();
        return;
    }
    // A missing material or texture skips only the swap; the sound and the hit still follow.
    if (VexraEngine::Material* material = PartMaterial(ReplacedPart); material != nullptr && Live(SwapTexture))
    {
        SavedTexture = material->get_mainTexture();
        material->set_mainTexture(SwapTexture);
    }
    effects->PlaySound(CastSound());
    StartCoroutine(RunSwap(cells->get_Count() > 0 ? (*cells)[0] : GridCell{}));
}

cv::Coroutine SkillFxTextureSwap::RunSwap(GridCell cell)
{
    co_yield MakeWait(kStepWait);
    EffectManager::GetInstance()->PlayEffectOnCell(kHitEffect, cell, nullptr, 1, 0, SelfTransform->get_position());
    co_yield MakeWait(kStepWait);
    EndEffect();
}

void SkillFxTextureSwap::Restore()
{
    // The material is fetched afresh, so a part destroyed since the swap is passed over.
    if (VexraEngine::Material* material = PartMaterial(ReplacedPart))
        material->set_mainTexture(SavedTexture);
}

void SkillFxTextureSwap::DisposeParts() { DestroyPart(StartFx, true); }
}  // namespace Game
