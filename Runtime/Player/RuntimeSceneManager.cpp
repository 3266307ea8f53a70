#include "Runtime/Player/RuntimeSceneManager.h"

#include "Runtime/Objects/Transform/Transform.h"

VexraScene::VexraScene() : m_First(nullptr)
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

RuntimeSceneManager& GetRuntimeSceneManager()
{
    static RuntimeSceneManager manager;
    return manager;
}
