/*
 * Applies fades to UI subtrees in two directions. Changes travel down: NotifySubtree sends a
 * message to the hierarchy below whenever the combined alpha may differ. Values are pulled up:
 * GetGroupAlpha walks from a renderer towards the top and multiplies the stored alphas it meets,
 * so no product is cached here. The canvases reach that walk through a hook, which InitializeClass
 * has to install first.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <cmath>

#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
namespace
{
// A NaN fails both comparisons and comes back unchanged, so callers must deal with it beforehand.
float ClampAlpha(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A move in the hierarchy changes which groups lie above the renderers below.
void OnHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    CanvasGroup& group = *static_cast<CanvasGroup*>(receiver);
    // A disabled group adds nothing to the product, so moving it changes no alpha below.
    if (group.GetEnabled())
        group.NotifySubtree();
}
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(CanvasGroup)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(CanvasGroup)

CanvasGroup::CanvasGroup(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

void CanvasGroup::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformParentChanged, &OnHierarchyChanged, nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChildrenChanged, &OnHierarchyChanged, nullptr);
    // Canvas renderers and nested canvases read their group alpha through this hook.
    SetCanvasGroupAlphaFunction(&CanvasGroup::GetGroupAlpha);
}

void CanvasGroup::CleanupClass() { SetCanvasGroupAlphaFunction(nullptr); }

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only a mode with both bits set stays silent: mode 7 gives 5 and skips, mode 1 or 4 alone
    // still notifies.
    if ((mode & 5) != 5)
        NotifySubtree();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored data out of range is mended; a NaN (no alpha at all) becomes the default.
    m_Alpha = std::isnan(m_Alpha) ? 1.0f : ClampAlpha(m_Alpha);
}

void CanvasGroup::AddToManager()
{
    NotifySubtree();
}

// The products below lose this group's factor, so they have to be worked out again.
void CanvasGroup::RemoveFromManager()
{
    NotifySubtree();
}

void CanvasGroup::SetAlpha(float value)
{
    // A NaN would compare unequal every time and poison every alpha below.
    if (std::isnan(value) || value == m_Alpha)
        return;
    m_Alpha = ClampAlpha(value);
    if (GetEnabled())
        NotifySubtree();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    if (GetEnabled())
        NotifySubtree();
}

void CanvasGroup::NotifySubtree()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    Transform* transform = static_cast<Transform*>(gameObject->GetTransform());
    if (transform == nullptr)
        return;
    MessageData data;
    transform->SendMessageToHierarchy(kOnCanvasGroupChanged, data);
}

// With alphas 0.5 and 0.8 on the way and a factor of 0.5, the result is 0.2. If the 0.5 group is
// met first and ignores its parents, the result is 0.5.
float CanvasGroup::GetGroupAlpha(const Transform* start, const Transform* stop, float factor)
{
    float product = 1.0f;
    for (const Transform* transform = start; transform != nullptr && transform != stop; transform = transform->GetParent())
    {
        const GameObject* gameObject = transform->GetGameObjectPtr();
        const CanvasGroup* group = gameObject != nullptr ? gameObject->QueryComponent<CanvasGroup>() : nullptr;
        // A disabled group is passed over entirely, so its ignore flag does not end the walk
        // either.
        if (group == nullptr || !group->GetEnabled())
            continue;
        product *= group->m_Alpha;
        if (group->m_IgnoreParentGroups)
            return product;
    }
    return product * factor;
}
}  // namespace UI
