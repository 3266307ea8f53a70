/*
 * Threads root transforms into a scene's list through the node inside each transform, keeps the
 * transform's scene pointer in step with it, and holds the hooks through which root transforms
 * find a scene.
 */
#include "Runtime/Objects/Transform/SceneRootNode.h"

#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constinit const SceneRootHooks* gHooks = nullptr;
}

void LinkSceneRoot(SceneRootNode*& first, VexraScene* scene, Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (node.IsLinked())
        return;
    node.owner = &transform;
    node.next = first;
    if (first != nullptr)
        first->previousLink = &node.next;
    node.previousLink = &first;
    first = &node;
    transform.SetSceneInternal(scene);
}

void UnlinkSceneRoot(Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    // For the front node the previous link is the list head itself, so the head moves on to the
    // next node.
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

void SetSceneRootHooks(const SceneRootHooks* hooks)
{
    gHooks = hooks;
}

const SceneRootHooks* GetSceneRootHooks()
{
    return gHooks;
}
