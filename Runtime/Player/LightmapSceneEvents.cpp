#include "Runtime/Player/LightmapSceneEvents.h"

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
// Slot 27 is the third of the four level-manager slots (25 to 28).
constexpr int32_t kLightmapSettingsLevelIndex = 2;

void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& queue, int32_t loadMode)
{
    LightmapSettings* current = GetLightmapSettingsIfExists();
    if (current == nullptr)
        return;
    dynamic_array<int32_t> objects(MemLabel::TempAlloc);
    for (int queueIndex = 0; queueIndex < kAwakeQueueCount; ++queueIndex)
        for (const AwakeQueue::Item& item : queue.Get(queueIndex))
            objects.push_back(item.instanceID);
    current->OnSceneLoaded(sceneHandle, objects.data(), objects.size(), loadMode);
}

void OnSceneUnloaded(int32_t sceneHandle)
{
    if (LightmapSettings* current = GetLightmapSettingsIfExists())
        current->OnSceneUnloaded(sceneHandle);
}

LightmapSettings* SettingsOf(const VexraScene* scene)
{
    Object* object = scene != nullptr ? scene->GetLevelManager(kLightmapSettingsLevelIndex) : nullptr;
    return object != nullptr && object->Is<LightmapSettings>() ? static_cast<LightmapSettings*>(object) : nullptr;
}

void OnActiveSceneChanged(VexraScene* previous, VexraScene* next)
{
    LightmapSettings* from = SettingsOf(previous);
    LightmapSettings* to = SettingsOf(next);
    if (from != nullptr && to != nullptr)
        to->TakeOverFrom(*from);
}
}  // namespace

void RegisterLightmapSceneEventsInitCleanup()
{
    RegisterInitCleanupCallbacks(
        [](void*) {
            GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
            callbacks.afterSceneAwake.Register(&OnSceneLoaded);
            callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
            callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
        },
        [](void*) {
            GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
            callbacks.afterSceneAwake.Unregister(&OnSceneLoaded);
            callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
            callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
        },
        0);
}
