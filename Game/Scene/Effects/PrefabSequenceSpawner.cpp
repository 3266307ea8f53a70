/*
 * Spawns a list of prefabs on timers and can read the spawned children's poses back into that
 * list. Start queues the timers, and each firing of SpawnNext takes the entry at the shared
 * `nextIndex` and advances it. The child's name is the link between the two: the restore methods
 * and component getters find a child by its index as text, and Record parses that text back.
 * Renaming a spawned child therefore cuts it off from its entry.
 */
#include "Game/Scene/Effects/PrefabSequenceSpawner.h"

#include <string>

namespace Game
{
namespace
{
// The entry index a child's name gives: its whole name in decimal digits; -1 otherwise.
int32_t SpawnedChildIndex(cv::Str name)
{
    const int32_t length = name.Length();
    // Nine digits reach at most 999999999, which fits the 32-bit result, while ten could overflow
    // it. The loop builds "42" as 4, then 4 * 10 + 2.
    if (length == 0 || length > 9)
        return -1;
    int32_t index = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = name[i];
        if (unit < u'0' || unit > u'9')
            return -1;
        index = index * 10 + static_cast<int32_t>(unit - u'0');
    }
    return index;
}

cv::Str IndexName(int32_t index) { return cv::Str(std::to_string(index).c_str()); }
}  // namespace

void PrefabSequenceSpawner::Start()
{
    if (entries == nullptr)
        entries = cv::New<cv::List<UiRecord02*>>();
    // The timers carry no index, so whichever fires first spawns the next entry in list order:
    // delays of 2 and 1 put entry 0 at 1 s and entry 1 at 2 s.
    for (UiRecord02* entry : *entries)
        Invoke(cv::Str(kSpawnMethod), entry != nullptr ? entry->delay : 0.0f);
    // Added after the loop, so the list does not change while it is walked and the blank entry
    // gets no timer.
    entries->Add(cv::New<UiRecord02>());
}

void PrefabSequenceSpawner::SpawnNext()
{
    if (entries == nullptr || nextIndex < 0 || nextIndex >= entries->get_Count())
        return;
    UiRecord02* entry = (*entries)[nextIndex];
    if (entry == nullptr)
        return;
    if (!VexraEngine::Object::op_Implicit(entry->prefab))
    {
        VexraEngine::Debug::LogWarning(
            cv::Str(("PrefabSequenceSpawner: entry " + std::to_string(nextIndex) + " names no prefab").c_str()), this);
        // Advancing here keeps later entries matched to their own index and lets the next timer go
        // on.
        ++nextIndex;
        return;
    }
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(entry->prefab));
    if (made != nullptr)
    {
        // Parenting and naming come before the restores: these look the child up by name under
        // this object, and the local rotation and scale are relative to the new parent.
        made->get_transform()->SetParent(get_transform());
        made->set_name(IndexName(nextIndex));
        RestoreTransform(nextIndex);
        RestoreSorting(nextIndex);
    }
    ++nextIndex;
}

VexraEngine::Transform* PrefabSequenceSpawner::ChildAt(int32_t index)
{
    VexraEngine::Transform* child = get_transform()->Find(IndexName(index));
    // A destroyed object is turned into a plain null, so callers need just a pointer test.
    return VexraEngine::Object::op_Implicit(child) ? child : nullptr;
}

void PrefabSequenceSpawner::RestoreTransform(int32_t index)
{
    VexraEngine::Transform* child = ChildAt(index);
    if (child == nullptr || entries == nullptr || index < 0 || index >= entries->get_Count() || (*entries)[index] == nullptr)
        return;
    const UiRecord02* entry = (*entries)[index];
    // The position is in world space while rotation and scale are local, the same mix Record
    // stores, so a recorded pose comes back unchanged if the spawner has not moved.
    child->set_position(entry->position);
    child->set_localRotation(VexraEngine::Quaternion::Euler(entry->rotation));
    child->set_localScale(entry->scale);
}

void PrefabSequenceSpawner::RestoreSorting(int32_t index)
{
    // The renderer is looked up on the child itself, so a prefab with its renderer on a nested
    // object keeps its own sorting.
    VexraEngine::Renderer* renderer = GetRendererAt(index);
    if (renderer == nullptr || index < 0 || index >= entries->get_Count() || (*entries)[index] == nullptr)
        return;
    renderer->set_sortingLayerID((*entries)[index]->sortingLayerId);
    renderer->set_sortingOrder((*entries)[index]->sortingOrder);
}

void PrefabSequenceSpawner::Record()
{
    if (entries == nullptr)
        return;
    VexraEngine::Transform* own = get_transform();
    for (int32_t i = 0; i < own->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = own->GetChild(i);
        const int32_t index = SpawnedChildIndex(child->get_name());
        if (index < 0 || index >= entries->get_Count())
        {
            VexraEngine::Debug::LogError(
                cv::Concat({cv::Str("PrefabSequenceSpawner: the child "), child->get_name(), cv::Str(" names no entry")}),
                this);
            // One foreign child does not stop the walk; those after it are still recorded.
            continue;
        }
        UiRecord02* entry = (*entries)[index];
        if (entry == nullptr)
            return;
        // Delay, prefab and sorting are left alone, so recording changes where things appear but
        // not when or in which layer.
        const Vector3f position = child->get_position();
        const Vector3f rotation = child->get_localEulerAngles();
        const Vector3f scale = child->get_localScale();
        if (!(position == entry->position))
            entry->position = position;
        if (!(rotation == entry->rotation))
            entry->rotation = rotation;
        if (!(scale == entry->scale))
            entry->scale = scale;
    }
}

VexraEngine::Renderer* PrefabSequenceSpawner::GetRendererAt(int32_t index)
{
    VexraEngine::Transform* child = ChildAt(index);
    return child != nullptr ? child->get_gameObject()->GetComponent<VexraEngine::Renderer>() : nullptr;
}

VexraEngine::ParticleSystem* PrefabSequenceSpawner::GetParticlesAt(int32_t index)
{
    VexraEngine::Transform* child = ChildAt(index);
    return child != nullptr ? child->get_gameObject()->GetComponent<VexraEngine::ParticleSystem>() : nullptr;
}
}  // namespace Game
