#pragma once
// Scene membership of root transforms. A scene keeps its root transforms in a doubly linked list
// whose nodes live in the transforms; a node's previous link points at the previous node's next
// field (or at the list head), so that unlinking needs no list head.
//
// The scenes belong to the run-time scene manager (Runtime/Player): it sets the hooks below when
// it is made and clears them when it goes. While they are unset, a new root transform joins no
// scene.
class Transform;
class VexraScene;

struct SceneRootNode
{
    SceneRootNode* next = nullptr;
    SceneRootNode** previousLink = nullptr;
    Transform* owner = nullptr;
    bool IsLinked() const { return previousLink != nullptr; }
};

// Nothing when the transform is linked already; otherwise links it at the front of the list that
// first heads and stores scene in the transform.
void LinkSceneRoot(SceneRootNode*& first, VexraScene* scene, Transform& transform);
// Unlinks a linked transform; always clears the transform's scene.
void UnlinkSceneRoot(Transform& transform);

struct SceneRootHooks
{
    // The scene a new root transform joins when no transform names one; null for none.
    VexraScene* (*sceneForNewRoot)();
    // Links the transform into the scene's root list (nothing when it is linked already).
    void (*addRootTransform)(VexraScene* scene, Transform& transform);
};
// The hooks (null to clear them); the caller keeps them alive while set.
void SetSceneRootHooks(const SceneRootHooks* hooks);
const SceneRootHooks* GetSceneRootHooks();
