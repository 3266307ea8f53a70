/*
 * Keeps lightmap settings and realtime GI in step with scenes as they load, unload and become
 * active. Three listeners are registered on the global callback arrays at start-up and removed at
 * clean-up. Loading and unloading act on the currently installed settings first and on GI second,
 * because GI follows the mapping those settings hold; a change of active scene works on the two
 * scenes' own settings objects.
 */
#include "Runtime/Player/LightmapSceneEvents.h"

#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
// Slot 27 is the third of the four level-manager slots (25 to 28).
constexpr int32_t kLightmapSettingsLevelIndex = 2;

void LightmapsOnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t loadMode)
{
    // Without installed settings there is no mapping to follow, so the GI step is skipped too.
    LightmapSettings* current = GetLightmapSettingsIfExists();
    if (current == nullptr)
        return;
    dynamic_array<int32_t> objects(MemLabel::TempAlloc);
    // The awake has already run, but the loading operation clears its queue only later, so the ids
    // of the scene's objects can still be gathered here.
    for (int queueIndex = 0; queueIndex < kAwakeQueueCount; ++queueIndex)
        for (const AwakeQueue::Item& item : queue.Get(queueIndex))
            objects.push_back(item.instanceID);
    current->OnSceneLoaded(sceneHandle, objects.data(), objects.size(), loadMode);
    // Realtime GI follows the mapping the scene's lightmap data brought: its data folder is named
    // by the build settings' path of the scene when it has a build index.
    IEnlighten* gi = GetIEnlighten();
    const VexraScene* scene = GetRuntimeSceneManager().GetSceneByHandle(sceneHandle);
    if (gi == nullptr || scene == nullptr)
        return;
    core::string path = scene->GetPath();
    const BuildSettings* build = GetBuildSettingsIfExists();
    // The range test protects GetScenePath, which does not check its index. A scene outside the
    // build list keeps its own path.
    if (build != nullptr && scene->GetBuildIndex() >= 0 && scene->GetBuildIndex() < build->GetSceneCount())
        path = build->GetScenePath(scene->GetBuildIndex());
    gi->LoadSceneGI(path);
}

void LightmapsOnSceneUnloaded(int32_t sceneHandle)
{
    if (LightmapSettings* current = GetLightmapSettingsIfExists())
        current->OnSceneUnloaded(sceneHandle);
    // What the remaining mapping no longer names leaves realtime GI.
    if (IEnlighten* gi = GetIEnlighten())
        gi->SyncSceneSystems(core::string());
}

LightmapSettings* LightmapSettingsOfScene(const VexraScene* scene)
{
    // Reads the scene's own slot rather than the installed manager, so the previous scene's
    // settings are still reachable during the change.
    Object* object = scene != nullptr ? scene->GetLevelManager(kLightmapSettingsLevelIndex) : nullptr;
    return object != nullptr && object->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(object) : nullptr;
}

void LightmapsOnActiveSceneChanged(VexraScene* previous, VexraScene* next)
{
    LightmapSettings* from = LightmapSettingsOfScene(previous);
    LightmapSettings* to = LightmapSettingsOfScene(next);
    // The lists move only when both scenes have settings; otherwise the new scene's stay
    // untouched.
    if (from != nullptr && to != nullptr)
        to->TakeOverFrom(*from);
}
}  // namespace

void RegisterLightmapSceneEventsInitCleanup()
{
    RegisterInitCleanupCallbacks(
        [](void*) {
            GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
            callbacks.afterSceneAwake.Register(&LightmapsOnSceneLoaded);
            callbacks.sceneUnloaded.Register(&LightmapsOnSceneUnloaded);
            callbacks.activeSceneChanged.Register(&LightmapsOnActiveSceneChanged);
        },
        [](void*) {
            GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
            callbacks.afterSceneAwake.Unregister(&LightmapsOnSceneLoaded);
            callbacks.sceneUnloaded.Unregister(&LightmapsOnSceneUnloaded);
            callbacks.activeSceneChanged.Unregister(&LightmapsOnActiveSceneChanged);
        },
        0);
}
