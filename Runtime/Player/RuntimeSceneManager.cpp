/*
 * Keeps the list of scenes, the active scene and the scenes being loaded, and moves root
 * transforms between them. LoadSceneAsyncByNameOrIndex turns a name or index into files, and
 * LoadSceneAsync lists a new scene and queues the operation that reads it. BeginSceneIntegration
 * then marks the scene as being woken, and FinishSceneLoad or AbandonSceneLoad ends the load.
 * Scenes are reference counted: m_Scenes owns one reference and m_LoadingScenes another, so code
 * that takes a scene out of either must release it once. Scripts are told of scene events through
 * callbacks registered in the constructor.
 */
#include "Runtime/Player/RuntimeSceneManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

// The handle is drawn from the generator of object instance ids, so a scene's handle does not
// coincide with the id of a generated object.
VexraScene::VexraScene(MemoryLabel label)
    : ThreadSharedObject(label), m_First(nullptr), m_Handle(Object::GenerateInstanceID()), m_LoadState(kSceneNotLoaded)
{
}

VexraScene::~VexraScene()
{
    // Transforms still listed forget the scene, so none keeps a pointer into this list.
    while (m_First != nullptr)
        RemoveRootTransform(*m_First->owner);
}

// With a null scene the transform simply stays unlisted, which happens when SceneForNewRoot finds
// no scene. Also used as a hook, so the parameters must fit SceneRootHooks.
void VexraScene::AddRootTransform(VexraScene* scene, Transform& transform)
{
    if (scene != nullptr)
        LinkSceneRoot(scene->m_First, scene, transform);
}

// Needs no scene argument, because the transform carries its own list node and is unlinked through
// it.
void VexraScene::RemoveRootTransform(Transform& transform, int32_t)
{
    UnlinkSceneRoot(transform);
}

Transform* VexraScene::GetFirstRootTransform() const
{
    return m_First != nullptr ? m_First->owner : nullptr;
}

Transform* VexraScene::GetNextRootTransform(const Transform& transform)
{
    // The cast is there because the accessor is not const; the node is merely read. When removing
    // roots during a walk, fetch the next one first, as unlinking changes the node.
    const SceneRootNode* next = const_cast<Transform&>(transform).GetSceneRootNode().next;
    return next != nullptr ? next->owner : nullptr;
}

// Counts by walking the list, so the cost grows with the number of roots; avoid calling it in a
// loop condition.
size_t VexraScene::GetRootCount() const
{
    size_t count = 0;
    for (const SceneRootNode* node = m_First; node != nullptr; node = node->next)
        ++count;
    return count;
}

// An index outside the table gives 0, the id that stands for no object, and the setter below
// ignores such an index.
int32_t VexraScene::GetLevelManagerID(int32_t index) const
{
    return index >= 0 && index < kLevelManagerCount ? m_LevelManagers[index] : 0;
}

void VexraScene::SetLevelManagerID(int32_t index, int32_t instanceID)
{
    if (index >= 0 && index < kLevelManagerCount)
        m_LevelManagers[index] = instanceID;
}

Object* VexraScene::GetLevelManager(int32_t index) const
{
    return ResolveInstanceID(GetLevelManagerID(index));
}

// Entry i goes to the slot i places after kOcclusionCullingSettings, so those slots must stay
// consecutive and in the order of the scene's table. Slots are set even where the scene has no
// manager, which keeps the previous scene's manager from staying installed.
void InstallLevelManagers(const VexraScene& scene)
{
    for (int32_t i = 0; i < kLevelManagerCount; ++i)
        SetGameManager(kOcclusionCullingSettings + i, scene.GetLevelManager(i));
}

// While nothing is active, as during the first load, the scene being woken stands in for the
// active one. The result can still be null.
VexraScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetIntegratingScene();
}

// The top of the stack is the scene whose integration began last, so when loads nest the inner one
// wins.
VexraScene* RuntimeSceneManager::GetIntegratingScene() const
{
    return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack[m_IntegrationStack.size() - 1];
}

bool RuntimeSceneManager::SetActiveScene(VexraScene* scene)
{
    // False does not have to mean an error: making the active scene active again also returns
    // false and sends no callback.
    if (scene == nullptr || !scene->IsLoaded() || scene == m_ActiveScene)
        return false;
    VexraScene* previous = m_ActiveScene;
    // The new scene and its managers are in place before the callbacks run, so a listener that
    // asks for the active scene gets the new one.
    m_ActiveScene = scene;
    InstallLevelManagers(*scene);
    GetGlobalCallbackArrays().activeSceneChanged.Invoke(previous, scene);
    return true;
}

// Takes the scene out of the list but does not release the list's reference; that is left to the
// caller. Afterwards there may be no active scene.
void RuntimeSceneManager::RemoveScene(VexraScene* scene)
{
    for (size_t i = 0; i < m_Scenes.size();)
    {
        // The index stays put after an erase, because the next element has moved into this
        // position.
        if (m_Scenes[i] == scene)
            m_Scenes.erase(m_Scenes.begin() + i);
        else
            ++i;
    }
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
}

// The reference from creation belongs to m_Scenes, so the caller gets a borrowed pointer and must
// not release it. The scene counts as loaded at once but does not become active here.
VexraScene* RuntimeSceneManager::CreateScene()
{
    VexraScene* scene = VEXRA_NEW(VexraScene, MemLabel::SceneManager)(MemLabel::SceneManager);
    scene->m_LoadState = kSceneLoaded;
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::DestroyLevelManagers(VexraScene& scene)
{
    for (int32_t i = 0; i < kLevelManagerCount; ++i)
    {
        const int32_t id = scene.m_LevelManagers[i];
        // The id is cleared before the object is destroyed, so code running during the destruction
        // does not find it in the scene any more.
        scene.m_LevelManagers[i] = 0;
        // Destroying a manager also empties every slot that holds it.
        if (Object* manager = Object::IDToPointer(id))
            DestroyObject(manager);
    }
}

void RuntimeSceneManager::UnloadAllScenes()
{
    // The callbacks may look at the scenes, so every one is told before any is released.
    const size_t count = m_Scenes.size();
    // The count is taken once, so scenes added by a callback are not announced, and the size is
    // compared again because a callback may also remove some.
    for (size_t i = 0; i < count && i < m_Scenes.size(); ++i)
        if (m_Scenes[i] != nullptr && m_Scenes[i]->IsLoaded())
            GetGlobalCallbackArrays().sceneUnloaded.Invoke(m_Scenes[i]->GetHandle());

    // Splits the list in two: scenes still loading stay listed, the others are given up. A single
    // load depends on this, since its own new scene may already be in the list.
    dynamic_array<VexraScene*> kept(MemLabel::SceneManager);
    dynamic_array<VexraScene*> released(MemLabel::TempAlloc);
    for (VexraScene* scene : m_Scenes)
    {
        if (scene == nullptr)
            continue;
        if (scene->GetLoadState() == kSceneLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded())
        {
            DestroyLevelManagers(*scene);
            // The roots are unlinked and not destroyed, unlike in UnloadScene. Their game objects
            // no longer belong to a scene, and whoever calls this has to deal with them.
            while (scene->m_First != nullptr)
                VexraScene::RemoveRootTransform(*scene->m_First->owner);
        }
        scene->m_LoadState = kSceneNotLoaded;
        released.push_back(scene);
    }
    // The list and the active scene are updated before the releases below, which may free the
    // scenes they would still point to.
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
    for (VexraScene* scene : released)
        scene->Release();
}

bool RuntimeSceneManager::CanUnloadScene(VexraScene* scene) const
{
    // Compares pointers without following them, so a scene that has left the list is turned away
    // before its state is read.
    bool listed = false;
    for (VexraScene* candidate : m_Scenes)
        listed |= candidate == scene;
    if (!listed || scene->GetLoadState() == kSceneLoading || scene->GetLoadState() == kSceneUnloading)
        return false;
    // A scene that is not loaded cannot be the last loaded one, so the count below does not
    // concern it.
    if (scene->GetLoadState() == kSceneNotLoaded)
        return true;
    size_t loaded = 0;
    for (VexraScene* candidate : m_Scenes)
        loaded += candidate != nullptr && candidate->IsLoaded() ? 1 : 0;
    // The scene itself is part of the count when loaded: with 2 loaded it may go, with 1 it is the
    // last and the request is refused with a warning.
    if (loaded <= 1)
    {
        WarningString(Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                             "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                             scene->GetPath().c_str(), scene->GetBuildIndex())
                          .c_str());
        return false;
    }
    return true;
}

bool RuntimeSceneManager::UnloadScene(VexraScene* scene)
{
    if (scene == nullptr || !CanUnloadScene(scene))
        return false;
    // Set before callbacks run, so a listener that tries to unload the same scene again is refused
    // by CanUnloadScene.
    scene->m_LoadState = kSceneUnloading;
    // A successor is chosen before anything is destroyed: the first other loaded scene in list
    // order. Its level managers then fill the slots, so destroying the old ones further down does
    // not empty those.
    if (scene == m_ActiveScene)
    {
        for (VexraScene* other : m_Scenes)
            if (other != scene && other->IsLoaded() && SetActiveScene(other))
                break;
    }

    // Destroying a root unlinks it; a root whose game object is already gone is only unlinked, so
    // the loop always ends.
    while (Transform* root = scene->GetFirstRootTransform())
    {
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject != nullptr)
            DestroyObject(gameObject);
        // If destroying the game object already unlinked the root, another root or none is first
        // now and nothing more is needed.
        if (scene->GetFirstRootTransform() == root)
            VexraScene::RemoveRootTransform(*root);
    }
    // Listeners are told when the objects are gone but the scene is still listed and its level
    // managers still exist.
    GetGlobalCallbackArrays().sceneUnloaded.Invoke(scene->GetHandle());
    DestroyLevelManagers(*scene);
    scene->m_LoadState = kSceneNotLoaded;

    // Removed from the list before the release, since the release may free the scene and a listed
    // pointer would dangle.
    RemoveScene(scene);
    scene->Release();
    return true;
}

void RuntimeSceneManager::MergeScenes(VexraScene* source, VexraScene* destination)
{
    // Merging a scene into itself would keep moving the same roots without end, so it is refused
    // along with null scenes.
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    // Moving a root unlinks it from the source, so the first root is a different one on each turn
    // and the loop ends when the source is empty.
    while (Transform* root = source->GetFirstRootTransform())
        MoveRootTransformToScene(*root, *destination);
    GetGlobalCallbackArrays().scenesMerged.Invoke(source, destination);
    // The source has no roots left, so the moved objects survive this. Its level managers are not
    // carried over and go with it. If CanUnloadScene refuses, the source stays listed without
    // roots.
    UnloadScene(source);
}

void VexraScene::SetPath(const core::string& path)
{
    m_Path = path;
    // The name is the last part of the path without its extension: "Levels/Intro.scene" gives
    // "Intro". A path without folder or extension is its own name.
    m_Name = DeletePathNameExtension(GetLastPathNameComponent(path));
}

namespace
{
// The scripts hear of scene events through the engine assembly's SceneManager, once the scripting
// manager exists (without it there is no runtime to call).
ScriptingMethodPtr SceneManagerMethod(ScriptingMethodPtr CoreScriptingClasses::*method)
{
    // The method is passed as a pointer to a member, so the table of core classes is not touched
    // until the scripting manager is known to exist.
    if (GetMonoManagerIfExists() == nullptr)
        return nullptr;
    return GetCoreScriptingClasses().*method;
}

void CallSceneManager(ScriptingMethodPtr method, int32_t first, int32_t second, int32_t count)
{
    if (method == nullptr)
        return;
    // The number of arguments has to fit the script method: the unloaded event takes the handle
    // alone, the other two events take two integers.
    ScriptingInvocation invocation(method);
    invocation.AddInt(first);
    if (count > 1)
        invocation.AddInt(second);
    invocation.Invoke();
}

void OnSceneUnloaded(int32_t handle)
{
    CallSceneManager(SceneManagerMethod(&CoreScriptingClasses::sceneManager_Internal_SceneUnloaded), handle, 0, 1);
}

void OnActiveSceneChanged(VexraScene* previous, VexraScene* next)
{
    // Handle 0 stands for "no scene" on either side, as when the first scene becomes active and
    // there is no previous one.
    CallSceneManager(SceneManagerMethod(&CoreScriptingClasses::sceneManager_Internal_ActiveSceneChanged),
                     previous != nullptr ? previous->GetHandle() : 0, next != nullptr ? next->GetHandle() : 0, 2);
}

// Every scene's level managers stay loaded while the scene does.
void MarkLevelManagersAsRoots(const void* userData, GarbageCollectorState& collector)
{
    // The pointer is the manager given at registration in the constructor. Scenes that are listed
    // but not active are covered too, though their managers sit in no slot and might otherwise
    // count as unused.
    const RuntimeSceneManager& manager = *static_cast<const RuntimeSceneManager*>(userData);
    for (const VexraScene* scene : manager.GetScenes())
        if (scene != nullptr)
            for (int32_t i = 0; i < kLevelManagerCount; ++i)
                MarkInstanceIDAsRoot(scene->GetLevelManagerID(i), collector);
}

constinit SceneLoadTimesCallbacks s_SceneLoadTimesCallbacks;
}  // namespace

SceneLoadTimesCallbacks& RuntimeSceneManager::GetSceneLoadTimesCallbacks()
{
    return s_SceneLoadTimesCallbacks;
}

namespace
{
// The scene being woken takes the roots its load wakes (and those its scripts create meanwhile);
// otherwise the active scene; before any scene is active, the newest one.
VexraScene* SceneForNewRoot()
{
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    // With scene A active and B being woken by an additive load, new roots go to B. Once B leaves
    // the integration stack they go to A again.
    VexraScene* scene = manager.GetIntegratingScene();
    if (scene == nullptr)
        scene = manager.GetActiveScene();
    const dynamic_array<VexraScene*>& scenes = manager.GetScenes();
    if (scene == nullptr && !scenes.empty())
        scene = scenes[scenes.size() - 1];
    return scene;
}

// Lives in static storage, because the constructor hands out its address and the hooks are used
// long after it returns.
constexpr SceneRootHooks kSceneRootHooks = {&SceneForNewRoot, &VexraScene::AddRootTransform};
}  // namespace

// The DontDestroyOnLoad scene is a member and is not put into m_Scenes, so unloading all scenes
// passes it by and its roots survive. It is marked as loaded from the start and has no load
// operation.
RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(MemLabel::SceneManager),
      m_LoadingScenes(MemLabel::SceneManager),
      m_IntegrationStack(MemLabel::SceneManager),
      m_DontDestroyOnLoadScene(MemLabel::SceneManager)
{
    m_DontDestroyOnLoadScene.SetPath(core::string("DontDestroyOnLoad"));
    m_DontDestroyOnLoadScene.m_LoadState = kSceneLoaded;
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.collectGarbageRoots.Register(&MarkLevelManagersAsRoots, this);
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
    // SceneForNewRoot reaches the manager through GetRuntimeSceneManager, whose static object is
    // still under construction here. No root may be created before the constructor is done, so the
    // hooks come last.
    SetSceneRootHooks(&kSceneRootHooks);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    // The hooks are withdrawn first, so that a root created during the teardown is not sent to a
    // manager that is going away. The callbacks are then removed with the same function and user
    // data they were registered with.
    SetSceneRootHooks(nullptr);
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    callbacks.collectGarbageRoots.Unregister(&MarkLevelManagersAsRoots, this);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
}

namespace
{
// An index takes precedence over the name in the message, and the last form covers a call that
// gave neither.
void ReportUnknownScene(const core::string& name, int32_t buildIndex)
{
    if (buildIndex >= 0)
        ErrorString(Format("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                           buildIndex)
                        .c_str());
    else if (!name.empty())
        ErrorString(Format("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                           "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str())
                        .c_str());
    else
        ErrorString(Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex)
                        .c_str());
}
}  // namespace

namespace
{
constinit const AssetBundleSceneHooks* gAssetBundleSceneHooks = nullptr;
const char kArchivePrefix[] = "archive:/";
}  // namespace

// Stores the pointer and not a copy, so the hooks object must outlive its use; passing null
// switches the lookup in bundles off.
void SetAssetBundleSceneHooks(const AssetBundleSceneHooks* hooks) { gAssetBundleSceneHooks = hooks; }
const AssetBundleSceneHooks* GetAssetBundleSceneHooks() { return gAssetBundleSceneHooks; }

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncByNameOrIndex(const core::string& name, int32_t buildIndex,
                                                                      bool additive, bool mustCompleteNextFrame)
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    int32_t index = buildIndex;
    // The name matters only when no index was given. A scene in the build settings is found here
    // first and so hides a bundle's scene of the same name.
    if (index < 0 && !name.empty() && settings != nullptr)
        index = settings->GetSceneIndex(name);
    if (index < 0 && buildIndex < 0 && !name.empty() && gAssetBundleSceneHooks != nullptr)
    {
        // A scene of a loaded bundle: its file is one of the bundle's mounted serialized files,
        // with the bundle's shared assets beside it when the bundle has them.
        core::string scenePath, filePath;
        PathNamePersistentManager* manager = GetPathNamePersistentManager();
        if (gAssetBundleSceneHooks->resolveSceneFile(name, scenePath, filePath) && manager != nullptr &&
            manager->IsExternalStream(filePath))
        {
            // The shared assets are optional: the name is passed on if that file is mounted too,
            // otherwise an empty one. Such a scene has build index -1, as it is not part of the
            // build settings.
            const core::string sharedAssets = filePath + ".sharedAssets";
            return LoadSceneAsync(scenePath, filePath, manager->IsExternalStream(sharedAssets) ? sharedAssets : core::string(),
                                  -1, additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame);
        }
    }
    // With 3 scenes the indices 0 to 2 pass. A name that was not found arrives here as -1 and is
    // reported by name, an index of 3 by its number.
    if (index < 0 || settings == nullptr || index >= settings->GetSceneCount())
    {
        ReportUnknownScene(name, index >= 0 ? index : buildIndex);
        return nullptr;
    }
    const core::string path = settings->GetScenePath(index);
    const core::string fileName = settings->GetLevelName(index);
    if (path.empty() && fileName.empty())
    {
        ReportUnknownScene(name, index);
        return nullptr;
    }
    // The shared assets are found by number: scene 2 uses "sharedassets2.assets".
    return LoadSceneAsync(path, fileName, Format("sharedassets%d.assets", index), index,
                          additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame);
}

// Returns the queued operation with a reference that the caller has to release, as LoadScene does.
// The scene is listed immediately, in the loading state, long before its contents exist.
LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& fileName,
                                                        const core::string& sharedAssetsName, int32_t buildIndex,
                                                        int32_t mode, bool mustCompleteNextFrame)
{
    // A keyboard a script of the old world opened would outlive its owner.
    IOSKeyboardHide();
    VexraScene* scene = VEXRA_NEW(VexraScene, MemLabel::SceneManager)(MemLabel::SceneManager);
    // A scene known by its file alone still gets a path and a name this way.
    scene->SetPath(path.empty() ? fileName : path);
    scene->m_SharedAssetsName = sharedAssetsName;
    scene->m_BuildIndex = buildIndex;
    m_Scenes.push_back(scene);

    // The files are named as the persistent manager knows them: inside the player's data folder.
    const core::string folder = GetPlayerDataFolder();
    // Files of loaded bundles are named by their "archive:/" paths.
    auto inData = [&folder](const core::string& file) {
        // A bare file name is placed inside the data folder, while a path such as
        // "archive:/x/level0" stays unchanged, because prefixing it would give a name that no
        // mounted file has.
        return folder.empty() || BeginsWith(file, kArchivePrefix) ? file : AppendPathName(folder, file);
    };
    const core::string sharedAssets = sharedAssetsName.empty() ? core::string() : inData(sharedAssetsName);
    LoadSceneOperation* operation = VEXRA_NEW(LoadSceneOperation, MemLabel::Manager)(
        *scene, inData(fileName.empty() ? path : fileName), sharedAssets, mode, mustCompleteNextFrame);
    // Set before the operation is queued. From here on UnloadAllScenes keeps the scene and
    // CanUnloadScene refuses it.
    scene->m_LoadState = kSceneLoading;
    // This reference belongs to m_LoadingScenes and is given back in RemoveFromLoading.
    scene->Retain();
    m_LoadingScenes.push_back(scene);
    PreloadManager& preload = GetPreloadManager();
    // Queued before the collection of unused assets below, since the order in the queue is what
    // puts the collection behind the load.
    preload.AddToQueue(operation);
    // A single load queues the unused-asset collection behind itself: it runs once the new scene
    // is in place, so that what only the old world used is freed.
    if (mode == kSceneLoadSingle)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

VexraScene* RuntimeSceneManager::LoadScene(const core::string& path, const core::string& fileName,
                                           const core::string& sharedAssetsName, int32_t buildIndex, int32_t mode)
{
    LoadSceneOperation* operation = LoadSceneAsync(path, fileName, sharedAssetsName, buildIndex, mode, false);
    // Waits for the whole queue, including operations that others queued earlier, so the call can
    // take longer than this one load.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Read before the operation is released, which may free it. The scene is returned without a
    // reference for the caller.
    VexraScene* scene = operation->GetScene();
    operation->Release();
    return scene;
}

// From here until FinishSceneLoad or AbandonSceneLoad new roots go to this scene. The stack takes
// no reference, so one of those two must be called before the scene is freed.
void RuntimeSceneManager::BeginSceneIntegration(VexraScene& scene)
{
    m_IntegrationStack.push_back(&scene);
}

// Gives back the reference of the loading list, which may be the last one. Callers that go on
// using the scene hold a reference of their own. A scene that is not listed is left alone.
void RuntimeSceneManager::RemoveFromLoading(VexraScene& scene)
{
    for (size_t i = 0; i < m_LoadingScenes.size(); ++i)
    {
        if (m_LoadingScenes[i] == &scene)
        {
            m_LoadingScenes.erase(m_LoadingScenes.begin() + i);
            scene.Release();
            return;
        }
    }
}

void RuntimeSceneManager::RemoveFromIntegrationStack(VexraScene& scene)
{
    // Runs from the top down, so erasing does not move entries still to be visited. The scene need
    // not be on top when loads have nested.
    for (size_t i = m_IntegrationStack.size(); i-- > 0;)
        if (m_IntegrationStack[i] == &scene)
            m_IntegrationStack.erase(m_IntegrationStack.begin() + i);
}

void RuntimeSceneManager::FinishSceneLoad(VexraScene& scene, int32_t mode)
{
    scene.Retain();   // until the scripts have been told
    // Comes before SetActiveScene, which refuses a scene that is not loaded.
    scene.m_LoadState = kSceneLoaded;
    RemoveFromLoading(scene);
    RemoveFromIntegrationStack(scene);
    // An additive load thus leaves the active scene alone; a load after UnloadAllScenes finds none
    // and its scene becomes active.
    if (m_ActiveScene == nullptr)
        SetActiveScene(&scene);
    // The scripts' LoadSceneMode knows single and additive loads; the first scene is a single one.
    CallSceneManager(SceneManagerMethod(&CoreScriptingClasses::sceneManager_Internal_SceneLoaded), scene.GetHandle(),
                     mode == kSceneLoadAdditive ? kSceneLoadAdditive : kSceneLoadSingle, 2);
    // Runs after the scripts have heard of the loaded scene, and for the first scene alone. It is
    // the counterpart of the "before" lists run ahead of waking.
    if (mode == kSceneLoadFirstScene)
        if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerIfExists())
            manager->ExecuteInitializeOnLoad(false);
    scene.Release();
}

void RuntimeSceneManager::AbandonSceneLoad(VexraScene& scene)
{
    RemoveFromIntegrationStack(scene);
    // Noted before RemoveScene, because afterwards nothing tells whether the list held a reference
    // that must be released.
    bool listed = false;
    for (VexraScene* candidate : m_Scenes)
        listed |= candidate == &scene;
    RemoveScene(&scene);
    // Keeps the scene alive through the steps below. Counting just the references of the two
    // lists, there are 2 at the start, 3 after this, 2 after RemoveFromLoading, 1 after the list's
    // release and 0 after the last.
    scene.Retain();
    RemoveFromLoading(scene);
    scene.m_LoadState = kSceneNotLoaded;
    if (listed)
        scene.Release();   // the scenes array's reference
    scene.Release();
}

void RuntimeSceneManager::UnloadLoadingScenes()
{
    // Collected first, because AbandonSceneLoad erases from m_Scenes and would disturb a loop over
    // it.
    dynamic_array<VexraScene*> loading(MemLabel::TempAlloc);
    for (VexraScene* scene : m_Scenes)
        if (scene != nullptr && scene->GetLoadState() == kSceneLoading)
            loading.push_back(scene);
    for (VexraScene* scene : loading)
        AbandonSceneLoad(*scene);
}

VexraScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle)
{
    for (VexraScene* scene : m_Scenes)
        if (scene != nullptr && scene->GetHandle() == handle)
            return scene;
    // The DontDestroyOnLoad scene is not in the list, so its handle is checked separately;
    // otherwise scripts could not look up the scene of a kept object.
    return m_DontDestroyOnLoadScene.GetHandle() == handle ? &m_DontDestroyOnLoadScene : nullptr;
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Component>())
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    // An object that is neither a game object nor a component on one is refused without a message;
    // a game object with a parent gets the warning below.
    if (gameObject == nullptr)
        return false;
    Transform* transform = static_cast<Transform*>(gameObject->GetTransform());
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    // Moving the root is enough, since its children hang from it and are not in a scene's list
    // themselves.
    MoveRootTransformToScene(*transform, m_DontDestroyOnLoadScene);
    return true;
}

void RuntimeSceneManager::MoveRootTransformToScene(Transform& transform, VexraScene& scene)
{
    // Unlinked first: a transform has a single list node, so it can be in one scene's list at a
    // time.
    VexraScene::RemoveRootTransform(transform);
    VexraScene::AddRootTransform(&scene, transform);
}

void RuntimeSceneManager::RemoveRootTransformFromScene(Transform& transform)
{
    VexraScene::RemoveRootTransform(transform);
}

// Appends to the array without clearing it, so ids gathered earlier by the caller are kept.
void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(dynamic_array<int32_t>& instanceIDs) const
{
    // Walks each root's hierarchy with an explicit stack; every object is listed once.
    dynamic_array<Transform*> stack(MemLabel::TempAlloc);
    for (Transform* root = m_DontDestroyOnLoadScene.GetFirstRootTransform(); root != nullptr;
         root = VexraScene::GetNextRootTransform(*root))
        stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            instanceIDs.push_back(gameObject->GetInstanceID());
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
                instanceIDs.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
        }
        // Children are pushed even when the transform has no game object, so objects further down
        // are still found.
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            stack.push_back(&transform->GetChild(i));
    }
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<VexraScene*>& scenes) const
{
    // Takes in scenes that are loading or unloading as well, leaving out just those marked as not
    // loaded. A caller that needs finished scenes has to test IsLoaded.
    for (VexraScene* scene : m_Scenes)
        if (scene != nullptr && scene->GetLoadState() != kSceneNotLoaded)
            scenes.push_back(scene);
}

RuntimeSceneManager& GetRuntimeSceneManager()
{
    // Built on the first call, which also registers its callbacks and hooks, so something must
    // call this before the first root transform is to be assigned to a scene.
    static RuntimeSceneManager manager;
    return manager;
}
