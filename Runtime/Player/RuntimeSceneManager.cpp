#include "Runtime/Player/RuntimeSceneManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/GlobalCallbacks.h"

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

RuntimeSceneManager& GetRuntimeSceneManager()
{
    static RuntimeSceneManager manager;
    return manager;
}
