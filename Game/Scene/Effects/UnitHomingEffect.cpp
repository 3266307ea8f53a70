/*
 * Flies an effect object to a unit in two chained coroutines. Launch fixes the target point and
 * starts FlyRoutine, which on arrival starts FadeRoutine and then calls the link's continuation.
 * The link's hooks may be unset, so each is tested before its call.
 */
#include "Game/Scene/Effects/UnitHomingEffect.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
void ForEachChildParticles(VexraEngine::Transform* parent, bool play)
{
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        if (auto* particles = parent->GetChild(i)->GetComponent<VexraEngine::ParticleSystem>(); IsLiveObject(particles))
        {
            if (play)
                particles->Play();
            else
                particles->Stop();
        }
}
}  // namespace

void UnitHomingEffect::Launch(System::Object* unit)
{
    const EffectLink& link = EffectManager::Link();
    if (usePartner && link.unitPartner != nullptr)
        unit = link.unitPartner(unit);
    // Without a unit or a position hook the target is the object's own place, and it drops back to
    // where it stood from `height` above.
    const Vector3f target = unit != nullptr && link.unitPosition != nullptr ? link.unitPosition(unit) : get_transform()->get_position();
    // The object has to be active before StartCoroutine below, as an inactive one cannot run
    // coroutines.
    get_gameObject()->SetActive(true);
    if (cachedTransform == nullptr)
        cachedTransform = get_transform();
    cachedTransform->set_position(target + Vector3f(0.0f, height, 0.0f));
    StartCoroutine(FlyRoutine(target));
}

cv::Coroutine UnitHomingEffect::FlyRoutine(Vector3f target)
{
    if (lingerTime > 0.0f)
    {
        cachedTransform->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        ForEachChildParticles(cachedTransform, true);
    }
    // At height 0 the object already stands on the target, and the difference would be a zero
    // vector with no direction to face.
    if (height > 0.0f)
        cachedTransform->set_forward(target - cachedTransform->get_position());
    // The target was fixed at launch, so a unit that moves later is not followed. At speed 10 a
    // height of 5 takes half a second.
    while (VexraEngine::Vector3::op_Inequality(cachedTransform->get_position(), target))
    {
        cachedTransform->set_position(VexraEngine::Vector3::MoveTowards(
            cachedTransform->get_position(), target, static_cast<float>(speed) * VexraEngine::Time::get_deltaTime()));
        co_yield nullptr;
    }
    StartCoroutine(FadeRoutine());
    if (EffectManager::Link().continueActor != nullptr)
        EffectManager::Link().continueActor();
}

cv::Coroutine UnitHomingEffect::FadeRoutine()
{
    if (lingerTime > 0.0f)
    {
        ForEachChildParticles(cachedTransform, false);
        // Hides what is left while the object stays active for the wait; the next FlyRoutine sets
        // the scale back to 1.
        cachedTransform->set_localScale(Vector3f(0.0f, 0.0f, 0.0f));
        co_yield cv::New<VexraEngine::WaitForSeconds>(lingerTime);
    }
    get_gameObject()->SetActive(false);
}
}  // namespace Game
