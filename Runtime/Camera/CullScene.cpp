/*
 * Stores culling nodes and world boxes in two parallel dense arrays, where a renderer's handle is
 * its index in both. Add appends to both and Remove fills the gap with the last entry, so a handle
 * can change whenever another renderer leaves. Between BeginIteration and the matching
 * EndIteration neither array changes size: adds wait on the pending list and removals leave a
 * marked node. The last EndIteration carries out both, removals first.
 */
#include "Runtime/Camera/CullScene.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Startup/Log.h"

CullScene::CullScene() : m_Nodes(MemLabel::Renderer), m_WorldBounds(MemLabel::Renderer), m_Pending(MemLabel::Renderer)
{
}

CullScene::~CullScene() = default;

int32_t CullScene::Add(BaseRenderer& renderer)
{
    if (m_Iterating != 0)
    {
        if (!IsPending(renderer))
            m_Pending.push_back(&renderer);
        return -1;
    }
    SceneNode node;
    node.renderer = &renderer;
    m_Nodes.push_back(node);
    m_WorldBounds.push_back(AABB::zero);
    const int32_t handle = static_cast<int32_t>(m_Nodes.size()) - 1;
    renderer.SetSceneHandleInternal(handle);
    return handle;
}

void CullScene::Remove(int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size() || m_Nodes[handle].renderer == nullptr)
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    if (m_Iterating != 0)
    {
        // The marked node drops its renderer pointer at once, since the renderer may be gone
        // before the iteration ends. Code that walks the nodes must expect null here, and a second
        // Remove of the handle reports an error.
        m_Nodes[handle].flags |= SceneNodeFlags::kRemoved;
        m_Nodes[handle].renderer = nullptr;
        m_HasMarked = true;
        return;
    }
    RemoveNow(handle);
}

void CullScene::RemoveNow(int32_t handle)
{
    const int32_t last = static_cast<int32_t>(m_Nodes.size()) - 1;
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_WorldBounds[handle] = m_WorldBounds[last];
        if (m_Nodes[handle].renderer != nullptr)
            m_Nodes[handle].renderer->SetSceneHandleInternal(handle);
    }
    m_Nodes.pop_back();
    m_WorldBounds.pop_back();
}

void CullScene::RemovePending(BaseRenderer& renderer)
{
    auto it = std::find(m_Pending.begin(), m_Pending.end(), &renderer);
    if (it != m_Pending.end())
        m_Pending.erase(it);
}

bool CullScene::IsPending(const BaseRenderer& renderer) const
{
    return std::find(m_Pending.begin(), m_Pending.end(), &renderer) != m_Pending.end();
}

void CullScene::EndIteration()
{
    if (m_Iterating == 0 || --m_Iterating != 0)
        return;
    if (m_HasMarked)
    {
        m_HasMarked = false;
        // Going downwards, every node above handle is already unmarked, so the one RemoveNow moves
        // into the gap needs no second look. With 1 and 3 of nodes 0 to 3 marked, 3 is popped,
        // then 2 moves to 1.
        for (int32_t handle = static_cast<int32_t>(m_Nodes.size()) - 1; handle >= 0; --handle)
            if ((m_Nodes[handle].flags & SceneNodeFlags::kRemoved) != 0)
                RemoveNow(handle);
    }
    // A refresh may defer again only when it starts another iteration; take the list first.
    dynamic_array<BaseRenderer*> pending(MemLabel::Renderer);
    pending.swap(m_Pending);
    for (BaseRenderer* renderer : pending)
        renderer->RefreshSceneState();
}

void CullScene::CopyPreviousMatricesOfFrame(int32_t frame)
{
    for (SceneNode& node : m_Nodes)
        if (node.renderer != nullptr && node.renderer->GetFrameStamp() == frame)
            node.renderer->CopyTransformMatrix();
}

CullScene& GetCullScene()
{
    static CullScene* scene = VEXRA_NEW(CullScene, MemLabel::Renderer)();
    return *scene;
}
