/*
 * Searches a transform tree by name, and runs two behaviours that wait for a condition frame by
 * frame: one for the scene to be ready, the other for its object to reach a local position. Both
 * reach the rest of the scene through EffectManager.
 */
#include "Game/Scene/Effects/TransformPathHelper.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SceneObjects.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
VexraEngine::Transform* TransformPathHelper::FindChild(VexraEngine::Transform* root, cv::Str name)
{
    VEXRA_ASSERT(root != nullptr);
    // A transform without children finds no name (its Find neither): the leaves, most of a tree,
    // cost one call.
    const int32_t count = root->get_childCount();
    // An empty name skips this shortcut and is left to Find to answer.
    if (count == 0 && !cv::Str::IsNullOrEmpty(name))
        return nullptr;
    // Asked before going deeper, so a direct child wins over a deeper namesake under an earlier
    // sibling.
    if (VexraEngine::Transform* found = root->Find(name); IsLiveObject(found))
        return found;
    for (int32_t i = 0; i < count; ++i)
        if (VexraEngine::Transform* found = FindChild(root->GetChild(i), name); IsLiveObject(found))
            return found;
    return nullptr;
}

cv::Coroutine DeferredChildActivator::ActivateWhenReady()
{
    while (!EffectManager::Link().IsSceneReady())
        co_yield nullptr;
    VexraEngine::Transform* own = get_transform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        own->GetChild(i)->get_gameObject()->SetActive(true);
}

void SlideToTarget::Start()
{
    cachedTransform = get_transform();
    startLocalPosition = cachedTransform->get_localPosition();
}

// Needs Start to have run, since that records the position restored here. Clearing the flag lets
// the effect show again after the next slide.
void SlideToTarget::ResetSlide()
{
    effectShown = false;
    get_transform()->set_localPosition(startLocalPosition);
}

void SlideToTarget::Update()
{
    VexraEngine::Transform* own = get_transform();
    const Vector3f at = own->get_localPosition();
    if (VexraEngine::Vector3::op_Inequality(at, targetLocalPosition))
    {
        own->set_localPosition(VexraEngine::Vector3::MoveTowards(at, targetLocalPosition,
                                                                 VexraEngine::Time::get_deltaTime() * static_cast<float>(slideSpeed)));
        // Arrival is noticed on the frame after the last step, so the effect plays with the object
        // already in place.
        return;
    }
    // Update keeps running at the target; without the flag the effect would play again every
    // frame.
    if (effectShown)
        return;
    VexraEngine::Transform* parent = own->get_parent();
    EffectManager::GetInstance()->PlayEffect(0, parent != nullptr ? parent->get_position() : own->get_position());
    effectShown = true;
}
}  // namespace Game
