#pragma once
// Scene tests' helpers: finding a loaded game object by name, running a load to its end,
// destroying what the loads gave so that the next test's persistent manager starts clean,
// loading the first scene of a written bundle and letting go of it again, and playing a sample's
// scenes with one player module on a clock the test moves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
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
// A sample's two scene sources (level0.scene, level1.scene of sampleFolder) copied into a
// temporary folder, the player loop's slots cleared, the named player module started, the time
// stage in slot 0 and a time manager on the clock below. Stop undoes it.
struct PlayedSample
{
    static inline double clock = 0.0;
    static double Clock() { return clock; }
    static void TimeStage() { TimeManagerServices::Update(); }

    core::string sources;
    ModuleCallbacks modules;
    TimeManager* time = nullptr;

    void Start(const core::string& sampleFolder, const char* module, const char* tempPattern)
    {
        std::string pattern = tempPattern;
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        sources = pattern.c_str();
        for (const char* file : {"level0.scene", "level1.scene"})
        {
            core::string scene;
            ASSERT_TRUE(ReadStringFromFile(&scene, sampleFolder + "/" + file));
            ASSERT_TRUE(WriteBytesToFile(scene.data(), scene.size(), sources + "/" + file));
        }
        PlayerLoopStages::ClearAllSlots();
        const PlayerModuleEntry* entries = GetPlayerModuleEntries();
        for (int32_t i = 0; i < kPlayerModuleCount; ++i)
            if (std::strcmp(entries[i].name, module) == 0)
                entries[i].registration(modules);
        modules.moduleInitialize.Invoke();
        PlayerLoopSlots[0] = &TimeStage;
        TimeManager::SetClock(&Clock);
        time = Object::Produce<TimeManager>();
        time->Reset();
        SetGameManager(kTimeManager, time);
    }
    void Stop()
    {
        DeleteFileOrDirectory(sources);
        modules.moduleCleanup.Invoke();
        PlayerLoopStages::ClearAllSlots();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(time);
        time = nullptr;
        TimeManager::SetClock(nullptr);
    }
};
}  // namespace scenetest
