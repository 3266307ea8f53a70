#pragma once
// The run-time scenes: each scene is a reference-counted record with its names, build index, load
// state, the ids of its four level managers and the list of its root transforms. The scene manager
// keeps every scene in creation order, the scenes whose load has not finished, the active scene,
// the integration stack (the scenes whose objects are being woken; newly woken root transforms
// attach to the top) and the DontDestroyOnLoad scene. It turns load requests into load operations
// on the preload manager, activates, unloads and merges scenes, and tells the engine's callback
// arrays and the scripts about it.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Objects/Transform/SceneRootNode.h"

class LoadSceneOperation;
class Object;
class Transform;


enum SceneLoadState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

// The number of level managers a scene carries (game-manager slots 25 to 28, in slot order).
inline constexpr int32_t kLevelManagerCount = 4;

class VexraScene : public ThreadSharedObject
{
public:
    // A fresh handle from the instance-id counter, state not loaded, reference count 1.
    explicit VexraScene(MemoryLabel label = MemLabel::SceneManager);
    ~VexraScene() override;

    // Nothing when the transform is linked already; otherwise links it at the front of the list
    // and stores this scene in the transform.
    static void AddRootTransform(VexraScene* scene, Transform& transform);
    // Unlinks a linked transform; always clears the transform's scene. The option is kept for
    // callers that pass it and changes nothing.
    static void RemoveRootTransform(Transform& transform, int32_t option = 0);

    // The first root transform (the last one added), then each following one; null at the end.
    Transform* GetFirstRootTransform() const;
    static Transform* GetNextRootTransform(const Transform& transform);
    size_t GetRootCount() const;

    // Scripts identify a scene by its handle.
    int32_t GetHandle() const { return m_Handle; }
    SceneLoadState GetLoadState() const { return m_LoadState; }
    void SetLoadState(SceneLoadState state) { m_LoadState = state; }
    bool IsLoaded() const { return m_LoadState == kSceneLoaded; }

    // The build-settings path (empty for scenes made at run time), its last component without
    // the extension, the shared-assets file and the build index (-1 outside the build list).
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsName() const { return m_SharedAssetsName; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    void SetPath(const core::string& path);
    // Zero for the scenes of the build list.
    const uint32_t* GetGUID() const { return m_GUID; }

    // The instance id of the level manager of a slot (0 to 3: slots 25 to 28), 0 when absent.
    int32_t GetLevelManagerID(int32_t index) const;
    void SetLevelManagerID(int32_t index, int32_t instanceID);
    // The level manager of a slot, loaded when it is not in memory; null when absent.
    Object* GetLevelManager(int32_t index) const;

private:
    friend class RuntimeSceneManager;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsName;
    uint32_t m_GUID[4] = {};
    int32_t m_BuildIndex = -1;
    int32_t m_LevelManagers[kLevelManagerCount] = {};
    SceneRootNode* m_First;
    int32_t m_Handle;
    SceneLoadState m_LoadState;
};

// After each scene load: the scene handle, the four load times in milliseconds (reading on the
// loading thread, main-thread integration, time-sliced integration, total since reading started)
// and the scene name.
using SceneLoadTimesCallbacks =
    CallbackArray<void(int32_t sceneHandle, float performMs, float integrateMs, float timeSlicedMs, float totalMs,
                       const core::string& sceneName)>;

class RuntimeSceneManager
{
public:
    // The active scene when set, else the scene being woken (top of the integration stack), else null.
    VexraScene* GetActiveScene() const;
    // The scene whose objects are being woken right now, or null.
    VexraScene* GetIntegratingScene() const;
    // Makes a loaded scene active and installs its level managers; false (nothing changes) for a
    // scene that is not loaded or already active. Tells the active-scene-changed callbacks.
    bool SetActiveScene(VexraScene* scene);
    dynamic_array<VexraScene*>& GetScenes() { return m_Scenes; }
    const dynamic_array<VexraScene*>& GetScenes() const { return m_Scenes; }
    size_t GetSceneCount() const { return m_Scenes.size(); }
    // Forgets the scene (list and active scene) without releasing it: the scene is the caller's.
    void RemoveScene(VexraScene* scene);
    // A new empty scene that is loaded at once, appended to the list.
    VexraScene* CreateScene();
    // Before a single load: the scene-unloaded callbacks for every loaded scene, then every scene
    // that is not loading is released (a loaded one loses its level managers and root links first);
    // the list keeps only the loading scenes and the active scene is cleared.
    void UnloadAllScenes();
    // Unloads one loaded scene: its root game objects and level managers are destroyed and it is
    // released. False when it cannot be unloaded (see CanUnloadScene).
    bool UnloadScene(VexraScene* scene);
    // Whether UnloadScene would go ahead; warns when the scene is the only loaded one.
    bool CanUnloadScene(VexraScene* scene) const;
    // Moves every root of the source into the destination, then unloads the source.
    virtual void MergeScenes(VexraScene* source, VexraScene* destination);

    // A load request by name or path (build index -1) or by build index: resolves it through the
    // build settings and queues the load; null after an error. The caller owns one reference.
    LoadSceneOperation* LoadSceneAsyncByNameOrIndex(const core::string& name, int32_t buildIndex, bool additive,
                                                    bool mustCompleteNextFrame);
    // Creates the scene and queues its load (mode: 0 single, 1 additive, 2 the player's first
    // scene); a single load also queues an unused-asset collection after it.
    LoadSceneOperation* LoadSceneAsync(const core::string& path, const core::string& fileName,
                                       const core::string& sharedAssetsName, int32_t buildIndex, int32_t mode,
                                       bool mustCompleteNextFrame);
    // The same, waiting until it is done; the scene (null when the request failed).
    VexraScene* LoadScene(const core::string& path, const core::string& fileName, const core::string& sharedAssetsName,
                          int32_t buildIndex, int32_t mode);

    // The scene with the handle among the scenes, the DontDestroyOnLoad scene for its handle, or null.
    virtual VexraScene* GetSceneByHandle(int32_t handle);
    VexraScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }
    // Moves the root game object of the object (a game object or a component) into the
    // DontDestroyOnLoad scene; false for other objects and for objects below a parent.
    bool DontDestroyOnLoad(Object& object);
    // Links a root transform into the scene's root list (unlinking it from its current one first),
    // or only unlinks it.
    static void MoveRootTransformToScene(Transform& transform, VexraScene& scene);
    static void RemoveRootTransformFromScene(Transform& transform);
    // The instance ids of every object under the DontDestroyOnLoad scene's roots.
    void CollectDontDestroyOnLoadObjects(dynamic_array<int32_t>& instanceIDs) const;
    // Every scene whose state is not "not loaded".
    void GetLoadedScenes(dynamic_array<VexraScene*>& scenes) const;

    // The scene load's bookkeeping, called by its operation on the main thread: the scene's
    // objects are woken between the two calls.
    void BeginSceneIntegration(VexraScene& scene);
    void FinishSceneLoad(VexraScene& scene, int32_t mode);
    // A load that failed: the scene is forgotten and released, the current world stays.
    void AbandonSceneLoad(VexraScene& scene);
    // At shutdown: the scenes still loading are forgotten and released.
    void UnloadLoadingScenes();

    // The callbacks told after every scene load (performance reporting).
    static SceneLoadTimesCallbacks& GetSceneLoadTimesCallbacks();

    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

private:
    // Destroys the scene's level managers and clears their ids.
    static void DestroyLevelManagers(VexraScene& scene);
    void RemoveFromLoading(VexraScene& scene);
    void RemoveFromIntegrationStack(VexraScene& scene);

    dynamic_array<VexraScene*> m_Scenes;          // holds each scene's first reference
    dynamic_array<VexraScene*> m_LoadingScenes;   // each holds a reference
    dynamic_array<VexraScene*> m_IntegrationStack;
    VexraScene* m_ActiveScene = nullptr;
    VexraScene m_DontDestroyOnLoadScene;
};

RuntimeSceneManager& GetRuntimeSceneManager();

// Scenes inside loaded asset bundles, a layer above the player: installed at start-up, none in
// the player alone. A scene requested by name or path that the build settings do not list is
// looked for in the bundles; its preload objects pull in the bundles' preload runs.
struct AssetBundleSceneHooks
{
    // The scene path and the serialized file that holds the scene; false when no bundle has it.
    bool (*resolveSceneFile)(const core::string& nameOrPath, core::string& scenePath, core::string& filePath);
    // Adds to ids the objects the bundle of the scene path (and the bundles it depends on) list
    // to load with them, in load order. Called on the loading thread.
    void (*collectPreloadData)(const core::string& scenePath, dynamic_array<int32_t>& ids);
};
void SetAssetBundleSceneHooks(const AssetBundleSceneHooks* hooks);
const AssetBundleSceneHooks* GetAssetBundleSceneHooks();

// Installs the scene's four level managers in game-manager slots 25 to 28 (empty ids empty the slot).
void InstallLevelManagers(const VexraScene& scene);
