#pragma once
// A scene-wide pool of effect instances by key: the first Spawn of a key loads the prefab
// (EffectNames::kPoolResourcePrefix + key) and instantiates it; later spawns hand out the earliest
// inactive instance of the key, or clone another when all are in use. Each instance follows its
// target (ObjectMover) and bears the name the caller gives, so HideByName can free all instances
// of a key bearing one name.
//
//     VexraEngine::Transform* aura = Game::ResourceObjectPool::get_Instance()->Spawn(cv::Str("Aura"), unit, cv::Str("12"));
//     Game::ResourceObjectPool::get_Instance()->HideByName(cv::Str("Aura"), cv::Str("12"));
//
// An instance is free exactly when its own active flag is off. A key whose resource is missing (or
// not a game object) gives none from every Spawn, without loading again. Instances destroyed by
// other code (a scene load) are dropped from their key's list, and the key makes a new instance
// from its prefab; every instance Spawn makes is recorded in the spawned list, which
// DestroySpawned destroys and empties. The instance made on demand is not kept across scene loads.
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class ResourceObjectPool final : public VexraEngine::MonoBehaviour
{
public:
    using InstanceList = cv::List<VexraEngine::Transform*>;
    using PoolTable = cv::Dictionary<cv::Str, InstanceList*>;
    using PrefabTable = cv::Dictionary<cv::Str, VexraEngine::GameObject*>;
    // Per key its instances (a PoolTable), every instance Spawn made (an InstanceList) and the
    // loaded prefab of each key that has one (a PrefabTable), made at Awake. Collections of engine
    // objects are held as objects, so that the class registers in programs without the engine's
    // classes: Pools, Spawned and Prefabs give them typed.
    System::Object* pools = nullptr;
    System::Object* spawned = nullptr;
    System::Object* prefabs = nullptr;

    PoolTable* Pools() { return static_cast<PoolTable*>(pools); }
    InstanceList* Spawned() { return static_cast<InstanceList*>(spawned); }
    PrefabTable* Prefabs() { return static_cast<PrefabTable*>(prefabs); }

    static ResourceObjectPool* get_Instance();

    void Awake();
    VexraEngine::Transform* Spawn(cv::Str key, VexraEngine::Transform* target, cv::Str name);
    void HideByName(cv::Str key, cv::Str name);
    void DestroySpawned();

    CV_CLASS(ResourceObjectPool, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(pools, spawned, prefabs),
             CV_METHODS(get_Instance, Awake, Spawn, HideByName, DestroySpawned));

private:
    VexraEngine::Transform* MakeInstance(VexraEngine::GameObject* prefab, InstanceList* list);
};
}  // namespace Game
