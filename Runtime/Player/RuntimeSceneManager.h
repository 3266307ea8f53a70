#pragma once
// The run-time scenes as the object model sees them: each scene keeps a list of its root
// transforms, and the scene manager keeps the loaded scenes in order and names the active one.
// The manager also creates scenes of its own and drops the loaded ones before a single load;
// loading scenes from files and their level managers come with the scene-loading code.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"

class LoadSceneOperation;
class Object;
class Transform;

// Membership of a transform in a scene's root list: a doubly linked list whose previous link
// points at the previous node's next field, so that unlinking needs no list head.
struct SceneRootNode
{
    SceneRootNode* next = nullptr;
    SceneRootNode** previousLink = nullptr;
    Transform* owner = nullptr;
    bool IsLinked() const { return previousLink != nullptr; }
};

enum SceneLoadState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

class VexraScene
{
public:
    // A fresh handle from the instance-id counter, state not loaded.
    VexraScene();
    ~VexraScene();
    VexraScene(const VexraScene&) = delete;
    VexraScene& operator=(const VexraScene&) = delete;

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

private:
    friend class RuntimeSceneManager;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsName;
    int32_t m_BuildIndex = -1;
    SceneRootNode* m_First;
    int32_t m_Handle;
    SceneLoadState m_LoadState;
    bool m_OwnedByManager;   // created by CreateScene: the manager deletes it when it releases it
};

class RuntimeSceneManager
{
public:
    // The active scene when set, else the last scene of the list, else null.
    VexraScene* GetActiveScene() const;
    void SetActiveScene(VexraScene* scene) { m_ActiveScene = scene; }
    dynamic_array<VexraScene*>& GetScenes() { return m_Scenes; }
    const dynamic_array<VexraScene*>& GetScenes() const { return m_Scenes; }
    // Forgets the scene (list and active scene); the scene itself is the caller's.
    void RemoveScene(VexraScene* scene);
    // A new empty scene that is loaded at once, appended to the list and owned by the manager.
    VexraScene* CreateScene();
    // Before a single load: the scene-unloaded callbacks for every loaded scene, then every scene
    // that is not loading is released (its root links cut; deleted when the manager owns it);
    // the list keeps only the loading scenes and the active scene is cleared.
    void UnloadAllScenes();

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
    VexraScene* GetSceneByHandle(int32_t handle);
    VexraScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }
    // Moves the root game object of the object (a game object or a component) into the
    // DontDestroyOnLoad scene; false for other objects and for objects below a parent.
    bool DontDestroyOnLoad(Object& object);
    // The instance ids of every object under the DontDestroyOnLoad scene's roots.
    void CollectDontDestroyOnLoadObjects(dynamic_array<int32_t>& instanceIDs) const;
    // Every scene whose state is not "not loaded".
    void GetLoadedScenes(dynamic_array<VexraScene*>& scenes) const;

    // The scene load's bookkeeping, called by its operation on the main thread.
    void FinishSceneLoad(VexraScene& scene, int32_t mode);
    // A load that failed: the scene is forgotten and deleted, the current world stays.
    void AbandonSceneLoad(VexraScene& scene);
    // At shutdown: the scenes still loading are forgotten and deleted.
    void UnloadLoadingScenes();

    RuntimeSceneManager();
    ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

private:
    dynamic_array<VexraScene*> m_Scenes;
    VexraScene* m_ActiveScene = nullptr;
    VexraScene m_DontDestroyOnLoadScene;
};

RuntimeSceneManager& GetRuntimeSceneManager();
