#pragma once
// CullScene: the renderers that cameras cull. Each renderer in the scene has a node (its handle is
// the node's index) with the copies of its layer, level-of-detail data and node flags that culling
// reads, and a world box in a parallel array that the transform synchronisation writes.
//
// While the scene is being iterated (culling walks it), nothing moves: an add is deferred (the
// renderer waits on the pending list and its handle stays -1) and a remove only marks the node
// (flag bit 29). When the last iteration ends the marked nodes are removed and every pending
// renderer is asked to refresh its scene state, which adds it then.
//
// Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Camera/RendererCullingTypes.h"

class BaseRenderer;

class CullScene
{
public:
    CullScene();
    ~CullScene();
    CullScene(const CullScene&) = delete;
    CullScene& operator=(const CullScene&) = delete;

    // The renderer's new handle; -1 while the scene is iterated (the renderer is then pending).
    int32_t Add(BaseRenderer& renderer);
    // "Invalid SceneHandle" for a handle that names no node; while iterated the node is marked.
    void Remove(int32_t handle);
    // Forgets a deferred add.
    void RemovePending(BaseRenderer& renderer);
    bool IsPending(const BaseRenderer& renderer) const;
    size_t GetPendingCount() const { return m_Pending.size(); }

    void BeginIteration() { ++m_Iterating; }
    // The last end removes the marked nodes and refreshes the pending renderers.
    void EndIteration();
    bool IsIterating() const { return m_Iterating != 0; }

    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode& GetNode(int32_t handle) { return m_Nodes[handle]; }
    const SceneNode& GetNode(int32_t handle) const { return m_Nodes[handle]; }
    // One box per handle: centre then extents.
    AABB* GetWorldBounds() { return m_WorldBounds.data(); }
    const AABB& GetWorldBounds(int32_t handle) const { return m_WorldBounds[handle]; }

    // Every renderer whose frame stamp equals the frame copies its world matrix into its previous
    // world matrix.
    void CopyPreviousMatricesOfFrame(int32_t frame);

private:
    void RemoveNow(int32_t handle);

    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_WorldBounds;
    dynamic_array<BaseRenderer*> m_Pending;
    int32_t m_Iterating = 0;
    bool m_HasMarked = false;
};

// The scene of the running program (made on first use).
CullScene& GetCullScene();
