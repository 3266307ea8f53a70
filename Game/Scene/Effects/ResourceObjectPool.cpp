/*
 * Gives out scene instances by key, taking one of three paths in Spawn: an unknown key loads its
 * prefab, a key mapped to null ends at once, and a known list is searched for a free instance
 * before a new one is made. All successful paths meet in the same closing steps, which set target,
 * name and active flag. HideByName only switches instances off, and that alone makes them free for
 * a later Spawn. The spawned list runs beside the per-key lists so that DestroySpawned needs no
 * keys.
 */
#include "Game/Scene/Effects/ResourceObjectPool.h"

#include <string>

#include "Game/Common/Singleton.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Server/Stores/ObjectMover.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
System::Object** PoolSlot()
{
    static System::Object** const slot = detail::NewSingletonSlot();
    return slot;
}
}  // namespace

ResourceObjectPool* ResourceObjectPool::get_Instance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // it finds or makes a scene object
    return FindOrMakeComponent<ResourceObjectPool>(PoolSlot(), EffectNames::kPoolObjectName);
}

// Replaces all three tables, so running it again on a filled pool would forget every recorded
// instance; Spawn therefore calls it only while pools is null.
void ResourceObjectPool::Awake()
{
    pools = cv::New<PoolTable>();
    spawned = cv::New<InstanceList>();
    prefabs = cv::New<PrefabTable>();
}

VexraEngine::Transform* ResourceObjectPool::MakeInstance(VexraEngine::GameObject* prefab, InstanceList* list)
{
    VEXRA_ASSERT_MSG(prefab != nullptr && list != nullptr, "the callers check the prefab is live");
    auto* instance = cv::As<VexraEngine::Transform>(VexraEngine::Object::Instantiate(prefab->get_transform()));
    if (!IsLiveObject(instance))
        return nullptr;
    // A prefab that already carries its own mover keeps it; otherwise one is added, so that Spawn
    // has something to give the target to.
    if (instance->GetComponent<ObjectMover>() == nullptr)
        instance->get_gameObject()->AddComponent<ObjectMover>();
    list->Add(instance);
    Spawned()->Add(instance);
    return instance;
}

VexraEngine::Transform* ResourceObjectPool::Spawn(cv::Str key, VexraEngine::Transform* target, cv::Str name)
{
    if (pools == nullptr)
        Awake();
    VexraEngine::Transform* result = nullptr;
    InstanceList* list = nullptr;
    if (Pools()->TryGetValue(key, list))
    {
        if (list == nullptr)
            return nullptr;  // the prefab did not load
        // Destroyed instances leave the list; the first free one is handed out.
        for (int32_t i = 0; i < list->get_Count() && result == nullptr;)
        {
            VexraEngine::Transform* instance = (*list)[i];
            if (!IsLiveObject(instance))
            {
                // The next entry moves into index i, so i is not advanced. With [destroyed,
                // active, inactive], the removal leaves [active, inactive] and the scan returns
                // the entry at index 1.
                list->RemoveAt(i);
                continue;
            }
            if (!instance->get_gameObject()->get_activeSelf())
                result = instance;
            ++i;
        }
        VexraEngine::GameObject* prefab = nullptr;
        // A scan without a result has removed every dead entry, so entry 0 is live here. An
        // emptied list goes to the prefab branch instead.
        if (result == nullptr && list->get_Count() > 0)
        {
            // A clone of the first instance in its current state.
            VexraEngine::Transform* first = (*list)[0];
            result = cv::As<VexraEngine::Transform>(
                VexraEngine::Object::Instantiate(first, first->get_position(), first->get_rotation()));
            if (IsLiveObject(result))
            {
                list->Add(result);
                Spawned()->Add(result);
            }
        }
        else if (result == nullptr && Prefabs()->TryGetValue(key, prefab) && IsLiveObject(prefab))
            result = MakeInstance(prefab, list);
    }
    else
    {
        std::string path = EffectNames::kPoolResourcePrefix;
        if (!cv::Str::IsNullOrEmpty(key))
            AppendUTF8(path, key.Get()->Chars(), key.Get()->Length());
        auto* prefab = cv::As<VexraEngine::GameObject>(VexraEngine::Resources::Load(cv::Str(path.c_str())));
        if (!IsLiveObject(prefab))
        {
            // The null entry remembers the failed load: the next Spawn finds the key and returns
            // before reaching Resources::Load.
            Pools()->set_Item(key, nullptr);
            return nullptr;
        }
        list = cv::New<InstanceList>();
        Pools()->set_Item(key, list);
        Prefabs()->set_Item(key, prefab);
        result = MakeInstance(prefab, list);
    }
    if (!IsLiveObject(result))
        return nullptr;
    if (auto* mover = result->GetComponent<ObjectMover>(); IsLiveObject(mover))
        mover->SetTarget(target);
    result->set_name(name);
    result->get_gameObject()->SetActive(true);
    return result;
}

void ResourceObjectPool::HideByName(cv::Str key, cv::Str name)
{
    InstanceList* list = nullptr;
    if (pools == nullptr || !Pools()->TryGetValue(key, list) || list == nullptr)
        return;
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        VexraEngine::Transform* instance = (*list)[i];
        if (IsLiveObject(instance) && instance->get_name() == name)
            instance->get_gameObject()->SetActive(false);
    }
}

void ResourceObjectPool::DestroySpawned()
{
    if (spawned == nullptr)
        return;
    InstanceList* made = Spawned();
    for (int32_t i = 0; i < made->get_Count(); ++i)
        if (VexraEngine::Transform* instance = (*made)[i]; IsLiveObject(instance))
            VexraEngine::Object::Destroy(instance->get_gameObject());
    // The per-key lists still hold the destroyed instances; the next Spawn of a key drops them
    // while scanning and builds anew from the kept prefab.
    made->Clear();
}
}  // namespace Game
