#include "Runtime/Player/RuntimeSceneManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/GlobalCallbacks.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/UnloadUnusedAssets.h"

VexraScene::VexraScene()
    : m_First(nullptr), m_Handle(Object::GenerateInstanceID()), m_LoadState(kSceneNotLoaded), m_OwnedByManager(false)
{
}

VexraScene::~VexraScene()
{
    // Transforms still listed forget the scene, so none keeps a pointer into this list.
    while (m_First != nullptr)
        RemoveRootTransform(*m_First->owner);
}

void VexraScene::AddRootTransform(VexraScene* scene, Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (scene == nullptr || node.IsLinked())
        return;
    node.owner = &transform;
    node.next = scene->m_First;
    if (scene->m_First != nullptr)
        scene->m_First->previousLink = &node.next;
    node.previousLink = &scene->m_First;
    scene->m_First = &node;
    transform.SetSceneInternal(scene);
}

void VexraScene::RemoveRootTransform(Transform& transform, int32_t)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (node.IsLinked())
    {
        *node.previousLink = node.next;
        if (node.next != nullptr)
            node.next->previousLink = node.previousLink;
        node.next = nullptr;
        node.previousLink = nullptr;
    }
    transform.SetSceneInternal(nullptr);
}

Transform* VexraScene::GetFirstRootTransform() const
{
    return m_First != nullptr ? m_First->owner : nullptr;
}

Transform* VexraScene::GetNextRootTransform(const Transform& transform)
{
    const SceneRootNode* next = const_cast<Transform&>(transform).GetSceneRootNode().next;
    return next != nullptr ? next->owner : nullptr;
}

size_t VexraScene::GetRootCount() const
{
    size_t count = 0;
    for (const SceneRootNode* node = m_First; node != nullptr; node = node->next)
        ++count;
    return count;
}

VexraScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_Scenes.empty() ? nullptr : m_Scenes[m_Scenes.size() - 1];
}

void RuntimeSceneManager::RemoveScene(VexraScene* scene)
{
    for (size_t i = 0; i < m_Scenes.size();)
    {
        if (m_Scenes[i] == scene)
            m_Scenes.erase(m_Scenes.begin() + i);
        else
            ++i;
    }
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
}

VexraScene* RuntimeSceneManager::CreateScene()
{
    VexraScene* scene = VEXRA_NEW(VexraScene, MemLabel::SceneManager)();
    scene->m_OwnedByManager = true;
    scene->m_LoadState = kSceneLoaded;
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::UnloadAllScenes()
{
    // The callbacks may look at the scenes, so every one is told before any is released.
    const size_t count = m_Scenes.size();
    for (size_t i = 0; i < count && i < m_Scenes.size(); ++i)
        if (m_Scenes[i] != nullptr && m_Scenes[i]->IsLoaded())
            GetGlobalCallbackArrays().sceneUnloaded.Invoke(m_Scenes[i]->GetHandle());

    dynamic_array<VexraScene*> kept(MemLabel::SceneManager);
    for (VexraScene* scene : m_Scenes)
    {
        if (scene == nullptr)
            continue;
        if (scene->GetLoadState() == kSceneLoading)
        {
            kept.push_back(scene);
            continue;
        }
        while (scene->m_First != nullptr)
            VexraScene::RemoveRootTransform(*scene->m_First->owner);
        scene->m_LoadState = kSceneNotLoaded;
        if (scene->m_OwnedByManager)
            VEXRA_DELETE(scene, MemLabel::SceneManager);
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void VexraScene::SetPath(const core::string& path)
{
    m_Path = path;
    m_Name = DeletePathNameExtension(GetLastPathNameComponent(path));
}

RuntimeSceneManager::RuntimeSceneManager() : m_Scenes(MemLabel::SceneManager)
{
    m_DontDestroyOnLoadScene.m_LoadState = kSceneLoaded;
}

RuntimeSceneManager::~RuntimeSceneManager() = default;

namespace
{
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

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncByNameOrIndex(const core::string& name, int32_t buildIndex,
                                                                      bool additive, bool mustCompleteNextFrame)
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    int32_t index = buildIndex;
    if (index < 0 && !name.empty() && settings != nullptr)
        index = settings->GetSceneIndex(name);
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
    return LoadSceneAsync(path, fileName, Format("sharedassets%d.assets", index), index,
                          additive ? kSceneLoadAdditive : kSceneLoadSingle, mustCompleteNextFrame);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& fileName,
                                                        const core::string& sharedAssetsName, int32_t buildIndex,
                                                        int32_t mode, bool mustCompleteNextFrame)
{
    VexraScene* scene = VEXRA_NEW(VexraScene, MemLabel::SceneManager)();
    scene->m_OwnedByManager = true;
    scene->SetPath(path.empty() ? fileName : path);
    scene->m_SharedAssetsName = sharedAssetsName;
    scene->m_BuildIndex = buildIndex;
    scene->m_LoadState = kSceneLoading;
    m_Scenes.push_back(scene);

    // The files are named as the persistent manager knows them: inside the player's data folder.
    const core::string folder = GetPlayerDataFolder();
    auto inData = [&folder](const core::string& file) { return folder.empty() ? file : AppendPathName(folder, file); };
    const core::string sharedAssets = sharedAssetsName.empty() ? core::string() : inData(sharedAssetsName);
    LoadSceneOperation* operation = VEXRA_NEW(LoadSceneOperation, MemLabel::Manager)(
        *scene, inData(fileName.empty() ? path : fileName), sharedAssets, mode, mustCompleteNextFrame);
    PreloadManager& preload = GetPreloadManager();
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
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    VexraScene* scene = operation->GetScene();
    operation->Release();
    return scene;
}

void RuntimeSceneManager::FinishSceneLoad(VexraScene& scene, int32_t mode)
{
    scene.m_LoadState = kSceneLoaded;
    if (m_ActiveScene == nullptr)
        m_ActiveScene = &scene;
    if (mode == kSceneLoadFirstScene)
        if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerIfExists())
            manager->ExecuteInitializeOnLoad(false);
}

void RuntimeSceneManager::AbandonSceneLoad(VexraScene& scene)
{
    RemoveScene(&scene);
    if (scene.m_OwnedByManager)
        VEXRA_DELETE(&scene, MemLabel::SceneManager);
}

void RuntimeSceneManager::UnloadLoadingScenes()
{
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
    return m_DontDestroyOnLoadScene.GetHandle() == handle ? &m_DontDestroyOnLoadScene : nullptr;
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Component>())
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Transform* transform = static_cast<Transform*>(gameObject->GetTransform());
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    VexraScene::RemoveRootTransform(*transform);
    VexraScene::AddRootTransform(&m_DontDestroyOnLoadScene, *transform);
    return true;
}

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
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            stack.push_back(&transform->GetChild(i));
    }
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<VexraScene*>& scenes) const
{
    for (VexraScene* scene : m_Scenes)
        if (scene != nullptr && scene->GetLoadState() != kSceneNotLoaded)
            scenes.push_back(scene);
}

RuntimeSceneManager& GetRuntimeSceneManager()
{
    static RuntimeSceneManager manager;
    return manager;
}
