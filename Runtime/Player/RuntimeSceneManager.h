#pragma once
// The run-time scenes as the object model sees them: each scene keeps a list of its root
// transforms, and the scene manager keeps the loaded scenes in order and names the active one.
// Loading, unloading and the scene's other lists come with the scene-loading code.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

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

class VexraScene
{
public:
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

private:
    SceneRootNode* m_First;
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

private:
    dynamic_array<VexraScene*> m_Scenes;
    VexraScene* m_ActiveScene = nullptr;
};

RuntimeSceneManager& GetRuntimeSceneManager();
