#include "Runtime/Player/LoadSceneOperation.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/UnloadLoadedScenes.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

namespace
{
constexpr int32_t kHideFlagDontSaveInEditor = 4;

// The instance ids of the objects stored in a file; the caller holds the persistent manager's lock.
// True when one of them is stored as a game object.
bool ListObjectsOfFile(PathNamePersistentManager& manager, const core::string& path, dynamic_array<int32_t>& ids)
{
    dynamic_array<int64_t> pathIDs(MemLabel::TempAlloc);
    dynamic_array<const ClassType*> types(MemLabel::TempAlloc);
    manager.GetObjectIDsAndTypesInFile(path, pathIDs, types);
    ids.reserve(ids.size() + pathIDs.size());
    for (int64_t pathID : pathIDs)
        ids.push_back(manager.GetInstanceIDInFile(path, pathID));
    const ClassType* gameObject = FindTypeByName("GameObject");
    for (const ClassType* type : types)
        if (gameObject != nullptr && type != nullptr && type->IsDerivedFrom(gameObject))
            return true;
    return false;
}
}  // namespace

LoadSceneOperation::LoadSceneOperation(VexraScene& scene, const core::string& scenePath,
                                       const core::string& sharedAssetsPath, int32_t mode, bool mustCompleteNextFrame)
    : LoadOperation(nullptr, 0),
      m_Scene(&scene),
      m_ScenePath(scenePath),
      m_SharedAssetsPath(sharedAssetsPath),
      m_Mode(mode),
      m_MustCompleteNextFrame(mustCompleteNextFrame),
      m_PreloadIDs(MemLabel::Manager),
      m_SceneIDs(MemLabel::Manager),
      m_AwakeQueue(MemLabel::Manager)
{
    m_PerformedProgress = 0.9f;
    SetName(scene.GetName().c_str());
    scene.Retain();
}

LoadSceneOperation::~LoadSceneOperation()
{
    if (m_Scene != nullptr)
        m_Scene->Release();
}

void LoadSceneOperation::ReportLoadTimes(float performMs, float integrateMs, float timeSlicedMs, float totalMs)
{
    if (m_Scene != nullptr)
        RuntimeSceneManager::GetSceneLoadTimesCallbacks().Invoke(m_Scene->GetHandle(), performMs, integrateMs,
                                                                 timeSlicedMs, totalMs, m_Scene->GetName());
}

void LoadSceneOperation::Perform()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
    {
        m_Failed.store(true, std::memory_order_release);
        SetProgress(0.9f);
        return;
    }

    // A scene file that cannot be read leaves the world as it is: the load fails as a whole
    // rather than replacing the running scene with an empty one.
    core::string error = manager->GetLoadErrorMessage(m_ScenePath);
    if (error.empty() && !IsFileCreated(m_ScenePath))
        error = Format("Unknown error occurred while loading '%s'.", m_ScenePath.c_str());
    if (!error.empty())
    {
        ErrorString(error.c_str());
        m_Failed.store(true, std::memory_order_release);
        SetProgress(0.9f);
        return;
    }

    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    manager->Lock();
    if (!m_SharedAssetsPath.empty() && IsFileCreated(m_SharedAssetsPath))
        ListObjectsOfFile(*manager, m_SharedAssetsPath, m_PreloadIDs);
    const bool holdsGameObjects = ListObjectsOfFile(*manager, m_ScenePath, m_SceneIDs);
    manager->Unlock();
    // A first scene that yields no game object (every object refused, or none a scene is made of)
    // fails as an unreadable one does, before anything of it loads: the player would run an
    // empty world.
    if (m_Mode == kSceneLoadFirstScene && !holdsGameObjects)
    {
        ErrorString(Format("The first scene '%s' holds no game object.", m_ScenePath.c_str()).c_str());
        m_PreloadIDs.clear();
        m_SceneIDs.clear();
        m_Failed.store(true, std::memory_order_release);
        SetProgress(0.9f);
        return;
    }
    const AssetBundleSceneHooks* bundles = GetAssetBundleSceneHooks();
    if (bundles != nullptr && m_Scene != nullptr && BeginsWith(m_ScenePath, "archive:/"))
        bundles->collectPreloadData(m_Scene->GetPath(), m_PreloadIDs);

    ids.reserve(m_PreloadIDs.size() + m_SceneIDs.size());
    ids.insert(ids.end(), m_PreloadIDs.begin(), m_PreloadIDs.end());
    ids.insert(ids.end(), m_SceneIDs.begin(), m_SceneIDs.end());
    SetInstanceIDs(ids.data(), ids.size());
    SetUnordered(false);
    LoadOperation::Perform();   // ends at the 0.9 progress
}

bool LoadSceneOperation::IntegrateTimeSliced(int32_t milliseconds)
{
    if (!LoadOperation::IntegrateTimeSliced(milliseconds))
        return false;
    // The scene is activated one frame after its last object was integrated.
    if (!m_IntegrationFinished)
    {
        m_IntegrationFinished = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::IntegrateMainThread()
{
    LoadOperation::IntegrateMainThread();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    if (HasFailed() || m_Scene == nullptr)
    {
        if (m_Scene != nullptr)
        {
            scenes.AbandonSceneLoad(*m_Scene);
            m_Scene->Release();
        }
        // Done, and failed: the progress stays where the read stopped (below 1), which is what
        // a script that waited for the operation sees; the current scene keeps running.
        m_Scene = nullptr;
        return;
    }
    // Root transforms woken from here on belong to this scene, whatever else is loading.
    scenes.BeginSceneIntegration(*m_Scene);

    // The scene's objects wait in this operation's queue until the scene is woken; everything
    // else the read produced (the shared assets and what they reference) is woken first.
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
    {
        manager->ExtractPendingObjects(m_SceneIDs.data(), static_cast<int>(m_SceneIDs.size()), m_AwakeQueue);
        manager->IntegrateAllPending();
        // Scene objects belong to the world from now on, not to the file: the next single load
        // destroys them, the unused-asset collection leaves them alone, and loading the scene
        // again makes new ones.
        manager->ForgetFileInstanceIDs(m_ScenePath);
    }
    for (int queue = 0; queue < kAwakeQueueCount; ++queue)
        for (const AwakeQueue::Item& item : m_AwakeQueue.Get(queue))
            if (item.object != nullptr)
                item.object->SetIsPersistent(false);

    if (m_Mode == kSceneLoadAdditive)
        WakeScene();
    else
        ActivateSingle();
    // The first scene's post-load step of game-manager slot 9 comes with that manager's class.

    scenes.FinishSceneLoad(*m_Scene, m_Mode);

    m_AwakeQueue.Clear();
    m_PreloadIDs.clear();
    m_SceneIDs.clear();
    SetProgress(1.0f);
}

void LoadSceneOperation::ActivateSingle()
{
    // What was marked DontDestroyOnLoad carries the flag the previous-world unload skips, for
    // the length of the unload only.
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    dynamic_array<int32_t> survivors(MemLabel::TempAlloc);
    scenes.CollectDontDestroyOnLoadObjects(survivors);
    dynamic_array<int32_t> flagged(MemLabel::TempAlloc);
    for (int32_t id : survivors)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && (object->GetHideFlags() & kHideFlagDontSaveInEditor) == 0)
        {
            object->SetHideFlags(object->GetHideFlags() | kHideFlagDontSaveInEditor);
            flagged.push_back(id);
        }
    }
    // The audio module stops the old world's sounds here; without one there is nothing to stop.
    if (GetIAudio() != nullptr)
    {
    }
    UnloadLoadedScenes();
    for (int32_t id : flagged)
        if (Object* object = Object::IDToPointer(id))
            object->SetHideFlags(object->GetHideFlags() & ~kHideFlagDontSaveInEditor);

    WakeScene();
    OnSingleSceneLoaded();
    // Scripts hear of the new level with its build index; the player's first scene is not announced.
    if (m_Mode != kSceneLoadFirstScene)
    {
        MessageData data;
        data.SetInt(m_Scene->GetBuildIndex(), FindTypeByClassID(100000));
        BroadcastMessageToActiveGameObjects(kOnLevelWasLoaded, data);
    }
    GetGlobalCallbackArrays().sceneActivatedSingle.Invoke();
    TimeManagerServices::NotifyLevelLoaded();
}

void LoadSceneOperation::RegisterLevelManagers()
{
    for (int32_t index = 0; index < kLevelManagerCount; ++index)
    {
        const int32_t slot = kOcclusionCullingSettings + index;
        const char* className = GetManagerSlotClassName(slot);
        const ClassType* type = FindTypeByName(className);
        // A level manager whose class this player does not have keeps its slot empty.
        if (type == nullptr)
            continue;
        Object* chosen = nullptr;
        for (int queue = 0; queue < kAwakeQueueCount; ++queue)
        {
            for (const AwakeQueue::Item& item : m_AwakeQueue.Get(queue))
            {
                if (item.object == nullptr || !item.object->IsDerivedFrom(type))
                    continue;
                if (chosen == nullptr)
                    chosen = item.object;
                else
                    ErrorStringObject(Format("Multiple managers are loaded of type: %s", className).c_str(),
                                      item.object->GetInstanceID());
            }
        }
        if (chosen == nullptr && type->factory != nullptr)
        {
            chosen = Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault);
            if (chosen != nullptr)
            {
                chosen->Reset();
                chosen->AwakeFromLoad(kDefaultAwakeFromLoad);
            }
        }
        m_Scene->SetLevelManagerID(index, chosen != nullptr ? chosen->GetInstanceID() : 0);
        // Installed by pointer: the file's objects are not registered by their ids until the
        // scene wakes, and the listeners of the awake read the slots.
        if (m_Mode != kSceneLoadAdditive)
            SetGameManager(slot, chosen);
    }
}

void LoadSceneOperation::WakeScene()
{
    RegisterLevelManagers();
    const int32_t handle = m_Scene->GetHandle();
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.beforeSceneAwake.Invoke(handle, m_AwakeQueue, m_Mode);
    m_AwakeQueue.RegisterObjectInstanceIDs();
    // Damaged files are repaired before anything wakes: a component its game object's stored
    // list does not hold is bound to it, so that it goes when the game object is destroyed.
    m_AwakeQueue.CheckConsistency();
    m_AwakeQueue.AwakeAll(kDidLoadFromDisk);
    callbacks.afterSceneAwake.Invoke(handle, m_AwakeQueue, m_Mode);
}
