/*
 * Keeps renderers in dense parallel arrays that jobs can read while the main thread goes on adding
 * and removing. Unlocked changes act at once; locked ones go into two queues, which
 * ApplyPendingChanges empties. NotifyVisible marks visibility bytes from the culling results, and
 * EndFrame compares and ages them, so both must run in that order within a frame. Messages are
 * sent under the lock, because a renderer that reacts by leaving the scene would otherwise move
 * the nodes being walked.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
constinit RendererScene* s_Scene = nullptr;
constinit VisibleRendererCallbacks s_VisibleCallbacks;

void NotifySceneVisible(const VisibleRendererList& staticList, const VisibleRendererList& dynamicList)
{
    if (s_Scene != nullptr)
        s_Scene->NotifyVisible(staticList, dynamicList);
}

// A node marked as removed stays in the arrays until the queue is applied, so loops that call into
// renderers must test for it as well as for an empty slot.
bool IsLiveNode(const SceneNode& node)
{
    return node.renderer != nullptr && (node.flags & SceneNodeFlags::kRemoved) == 0;
}
}  // namespace

RendererScene::RendererScene()
    : m_PendingAdditions(MemLabel::DynamicArray),
      m_PendingRemovals(MemLabel::DynamicArray),
      m_Nodes(MemLabel::DynamicArray),
      m_Bounds(MemLabel::DynamicArray),
      m_Visibility(MemLabel::DynamicArray)
{
}

RendererScene::~RendererScene()
{
    // Clearing the count lets the truncation below pass its assertion that the scene is unlocked.
    m_LockCount = 0;
    TruncateIntermediateRenderers(0);
}

SceneHandle RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_LockCount == 0)
        return AddNode(&renderer, renderer.GetLayer());

    // A renderer removed earlier in this locked period still has its node queued for removal: it
    // is re-evaluated after the removals, so that it ends up registered once.
    bool removalQueued = false;
    for (int32_t handle : m_PendingRemovals)
        if (m_Nodes[handle].renderer == &renderer)
            removalQueued = true;
    for (PendingAddition& pending : m_PendingAdditions)
    {
        if (pending.renderer == &renderer)
        {
            // A renderer queued earlier may have had its node removed since, so its entry is
            // brought up to date instead of being added twice. reAdd true means it is re-evaluated
            // before the queued removals, false means after them.
            pending.reAdd = !removalQueued;
            return kInvalidSceneHandle;
        }
    }
    m_PendingAdditions.push_back(PendingAddition{&renderer, !removalQueued});
    return kInvalidSceneHandle;
}

SceneHandle RendererScene::AddNode(BaseRenderer* renderer, int32_t layer)
{
    VEXRA_ASSERT(m_LockCount == 0);
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    // The three arrays grow together, so one handle indexes all of them.
    m_Bounds.push_back(AABB::zero);
    m_Visibility.push_back(0);
    return static_cast<SceneHandle>(m_Nodes.size()) - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    if (m_LockCount == 0)
    {
        RemoveNow(handle);
        return renderer;
    }
    // A queued addition of the renderer in this slot is dropped, so the later removal takes
    // precedence over it. The entry is only set to null, which leaves the list's order and size
    // alone.
    for (PendingAddition& pending : m_PendingAdditions)
        if (pending.renderer != nullptr && pending.renderer->GetSceneHandle() == handle)
            pending.renderer = nullptr;
    m_Nodes[handle].flags |= SceneNodeFlags::kRemoved;
    if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
        m_PendingRemovals.push_back(handle);
    return renderer;
}

// Fills the hole with the last node, so the cost does not depend on the scene's size. With nodes 0
// to 4, removing 1 moves node 4 into slot 1 and its renderer is told handle 1. Handles other than
// the removed one and the last stay valid.
void RendererScene::RemoveNow(SceneHandle handle)
{
    const SceneHandle last = static_cast<SceneHandle>(m_Nodes.size()) - 1;
    if (handle != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        if (m_Nodes[handle].renderer != nullptr)
            m_Nodes[handle].renderer->SetSceneHandleInternal(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::CancelPendingAddition(const BaseRenderer& renderer)
{
    for (PendingAddition& pending : m_PendingAdditions)
        if (pending.renderer == &renderer)
            pending.renderer = nullptr;
}

bool RendererScene::HasPendingAddition(const BaseRenderer& renderer) const
{
    for (const PendingAddition& pending : m_PendingAdditions)
        if (pending.renderer == &renderer)
            return true;
    return false;
}

void RendererScene::Lock(bool lock)
{
    if (lock)
    {
        ++m_LockCount;
        return;
    }
    VEXRA_ASSERT_MSG(m_LockCount > 0, "the renderer scene is unlocked more often than it was locked");
    if (m_LockCount > 0)
        --m_LockCount;
}

void RendererScene::ReevaluatePendingAdditions(bool reAdd)
{
    // A re-evaluation may add or remove (the scene is unlocked), never queue: index the list, whose
    // entries stay where they are.
    for (size_t i = 0; i < m_PendingAdditions.size(); ++i)
    {
        // Copied rather than referenced, since the call below runs renderer code that can come
        // back into the scene.
        const PendingAddition pending = m_PendingAdditions[i];
        if (pending.reAdd == reAdd && pending.renderer != nullptr)
            pending.renderer->RefreshSceneState();
    }
}

void RendererScene::ApplyPendingChanges()
{
    VEXRA_ASSERT_MSG(m_LockCount == 0, "pending renderer changes are applied while the scene is locked");
    if (m_LockCount != 0)
        return;
    ReevaluatePendingAdditions(true);
    if (!m_PendingRemovals.empty())
    {
        std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
        // Highest first, because a removal only disturbs its own slot and the last one. With 5
        // nodes and handles 1 and 4 queued, 4 is popped, then node 3 moves into slot 1. In the
        // other order node 4 would already sit in slot 1 and handle 4 would lie past the end.
        for (size_t i = m_PendingRemovals.size(); i-- > 0;)
            RemoveNow(m_PendingRemovals[i]);
        m_PendingRemovals.clear();
    }
    ReevaluatePendingAdditions(false);
    m_PendingAdditions.clear();
}

void RendererScene::NotifyVisible(const VisibleRendererList& staticList, const VisibleRendererList& dynamicList)
{
    const uint32_t nodeCount = static_cast<uint32_t>(m_Nodes.size());
    const auto mark = [&](const VisibleRendererList& list, uint32_t offset) {
        for (uint32_t i = 0; i < list.count; ++i)
        {
            // The list holds indices into its source; the offset turns them into scene handles.
            const uint32_t index = static_cast<uint32_t>(list.indices[i]) + offset;
            VEXRA_ASSERT(index < nodeCount);
            if (index < nodeCount)
                m_Visibility[index] |= RendererVisibility::kVisibleThisFrame;
        }
    };
    mark(staticList, 0);
    mark(dynamicList, GetStaticCount());

    // The messages may disable or destroy renderers: the scene stays fixed meanwhile.
    Lock(true);
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only the exact value 1 qualifies: bit 1 would mean visible last frame too, and bit 2
        // that the message already went out for an earlier camera. The live test is repeated per
        // node because a previous message in this loop may have removed it.
        if (m_Visibility[i] != RendererVisibility::kVisibleThisFrame || !IsLiveNode(m_Nodes[i]))
            continue;
        m_Visibility[i] |= RendererVisibility::kBecameVisibleSent;
        m_Nodes[i].renderer->RendererBecameVisible();
    }
    Lock(false);
}

void RendererScene::EndFrame()
{
    Lock(true);
    for (uint32_t i = 0; i < m_Nodes.size(); ++i)
    {
        // The exact value 2 means visible last frame and not marked since.
        if (m_Visibility[i] == RendererVisibility::kVisibleLastFrame && IsLiveNode(m_Nodes[i]))
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
    // Moves this frame's bit to last frame's place and drops the rest: 5 (visible, message sent)
    // and 3 both become 2, while 2 becomes 0.
    for (uint8_t& flags : m_Visibility)
        flags = static_cast<uint8_t>((flags & RendererVisibility::kVisibleThisFrame) << 1);
    Lock(false);
    // A caller may still hold its own lock; the queues then wait for a later unlocked call.
    if (m_LockCount == 0)
        ApplyPendingChanges();
}

void RendererScene::SavePreviousMatrices(int32_t stamp)
{
    for (const SceneNode& node : m_Nodes)
        if (IsLiveNode(node) && node.renderer->GetFrameStamp() == stamp)
            node.renderer->CopyTransformMatrix();
}

RendererCullingSource RendererScene::GetStaticSource() const
{
    return RendererCullingSource{m_Bounds.data(), m_Nodes.data(), GetStaticCount()};
}

RendererCullingSource RendererScene::GetDynamicSource() const
{
    return RendererCullingSource{GetDynamicBounds(), GetDynamicNodes(), GetDynamicCount()};
}

RendererCullingSource RendererScene::GetIntermediateSource() const { return m_Intermediate.GetSource(); }

int32_t RendererScene::AddIntermediateRenderer(BaseRenderer* renderer, int32_t layer, const AABB& bounds)
{
    VEXRA_ASSERT(renderer != nullptr && m_LockCount == 0);
    return m_Intermediate.Add(renderer, layer, bounds);
}

void RendererScene::TruncateIntermediateRenderers(size_t count)
{
    VEXRA_ASSERT(m_LockCount == 0);
    m_Intermediate.Clear(count);
}

// --- The scene of the running program ---

void CreateRendererScene()
{
    if (s_Scene != nullptr)
        return;
    s_Scene = VEXRA_NEW(RendererScene, MemLabel::Renderer)();
    s_VisibleCallbacks.Register(&NotifySceneVisible);
}

void DestroyRendererScene()
{
    if (s_Scene == nullptr)
        return;
    // Unregistered before the scene is deleted, so that a culling callback cannot reach it any
    // more.
    s_VisibleCallbacks.Unregister(&NotifySceneVisible);
    VEXRA_DELETE(s_Scene, MemLabel::Renderer);
    s_Scene = nullptr;
}

RendererScene& GetRendererScene()
{
    CreateRendererScene();
    return *s_Scene;
}

RendererScene* GetRendererSceneIfExists() { return s_Scene; }

void RegisterRendererSceneInitCleanup()
{
    RegisterInitCleanupCallbacks([](void*) { CreateRendererScene(); }, [](void*) { DestroyRendererScene(); }, 0);
}

VisibleRendererCallbacks& GetVisibleRendererCallbacks() { return s_VisibleCallbacks; }
