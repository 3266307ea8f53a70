/*
 * Destroys the game objects that are neither persistent nor marked kDontSaveInEditor, then has the
 * scene manager drop its scenes, announces the unloaded world and prints the time taken. Objects
 * go before scenes, and the callback comes last, when both are gone.
 */
#include "Runtime/Player/UnloadLoadedScenes.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/RuntimeSceneManager.h"

void UnloadLoadedScenes()
{
    // Done before the clock starts, so this wait is not part of the printed time.
    if (IsGfxDevice())
        CurrentGraphicsDevice().FinishRendering();
    const int64_t start = GetMonotonicNanoseconds();

    // IDs are kept instead of pointers because destroying one object can take others on the list
    // with it; their IDs then resolve to null and are skipped.
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    {
        dynamic_array<Object*, alignof(Object*)> gameObjects(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), gameObjects);
        ids.reserve(gameObjects.size());
        for (Object* object : gameObjects)
            if (!object->IsPersistent() && (object->GetHideFlags() & kDontSaveInEditor) == 0)
                ids.push_back(object->GetInstanceID());
    }

    // Roots first: destroying a root takes its children and components with it.
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        Transform* transform = static_cast<GameObject*>(object)->QueryComponent<Transform>();
        // A game object without a transform has no parent to go with, so it counts as a root.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObject(object);
    }
    // Then whatever is left: game objects below a surviving root.
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            DestroyObject(object);

    GetRuntimeSceneManager().UnloadAllScenes();
    GetGlobalCallbackArrays().previousWorldUnloaded.Invoke();

    // The monotonic clock counts nanoseconds already (a timebase of 1/1).
    const double seconds = static_cast<double>(GetMonotonicNanoseconds() - start) * 1e-9;
    // For example, 2,500,000 ns is 0.0025 s, which gives 2.5 ms.
    const float milliseconds = static_cast<float>(seconds) * 1000.0f;
    PrintConsole("UnloadTime: %f ms\n", static_cast<double>(milliseconds));
}
