#pragma once
// Scene tests' helpers: finding a loaded game object by name, running a load to its end,
// destroying what the loads gave so that the next test's persistent manager starts clean, and
// loading the first scene of a written bundle and letting go of it again.
#include <cstring>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerDataFixture.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"

namespace scenetest
{
inline GameObject* FindByName(const char* name)
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        if (std::strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}

// Frames until the operation is done; the number of frames it took.
inline int RunUntilDone(AsyncOperation& operation, int limit = 3000)
{
    int frames = 0;
    for (; frames < limit && !operation.IsDone(); ++frames)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    return frames;
}

inline void DestroyAllObjectsForTest()
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(GameObject::GetClassTypeStatic(), objects);
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    for (Object* object : objects)
        ids.push_back(object->GetInstanceID());
    // The engine's own objects that refuse destruction while it runs (the renderers' identity
    // transform) go with the engine's shutdown.
    for (int32_t id : ids)
        if (Object* object = Object::IDToPointer(id))
            if ((object->GetHideFlags() & kHideFlagDestroyNotAllowed) == 0)
                DestroyObject(object);
    // What the files gave besides game objects (preload data, level managers) goes with the
    // persistent manager: the next test's manager hands out the same instance ids again.
    objects.clear();
    Object::FindAllObjectsOfType(GetObjectClassType(), objects);
    for (Object* object : objects)
        if (object->IsPersistent() || object->Is<LevelGameManager>())
            Object::Delete(object);
}

// Loads "level0" of a written bundle (with "sharedassets0.assets") as the only scene, to its end;
// false when the load did not finish.
inline bool LoadFirstScene(const SampleBundleFolder& bundle)
{
    LoadSceneOperation* load = GetRuntimeSceneManager().LoadSceneAsync(
        core::string("level0"), bundle.Data("level0"), bundle.Data("sharedassets0.assets"), 0, kSceneLoadSingle, false);
    RunUntilDone(*load);
    const bool done = load->IsDone();
    load->Release();
    return done;
}

// Everything the loads from a written bundle made goes, then the bundle.
inline void UnloadWrittenBundle(SampleBundleFolder& bundle)
{
    ReleasePreloadManager();
    GetRuntimeSceneManager().UnloadAllScenes();
    DestroyAllObjectsForTest();
    bundle.Remove();
}
}  // namespace scenetest
