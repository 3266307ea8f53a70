#pragma once
// RendererScene: the one registry of every renderer that can be drawn. Each registered renderer
// owns one slot, its SceneHandle, in three parallel arrays: the scene node that culling reads
// (renderer, layer, level-of-detail data, flag word), the world box (written by the transform
// synchronisation) and a visibility byte. The scene also owns the frame's intermediate renderers
// (renderers without a component) with their boxes.
//
//     RendererScene& scene = GetRendererScene();
//     scene.Lock(true);                         // the camera brackets culling and drawing
//     ... culling jobs read GetDynamicSource(); the main thread may add and remove meanwhile ...
//     scene.NotifyVisible(lists);               // after a culling: became-visible messages
//     scene.Lock(false);
//     scene.EndFrame();                         // once a frame: became-invisible, then the queue
//
// Locking: while the lock count is above zero the arrays neither move nor shrink. AddRenderer then
// queues the renderer (one entry per renderer) and returns -1; RemoveRenderer marks the node
// (SceneNodeFlags::kRemoved, which every reader skips) and queues the handle once.
// ApplyPendingChanges, unlocked, removes the queued handles and lets each queued renderer
// re-evaluate its membership (BaseRenderer::RefreshSceneState).
//
// Removal swaps the last node into the freed slot and tells the moved renderer its new handle.
//
// Visibility byte: bit 0 visible this frame, bit 1 visible last frame, bit 2 became-visible sent
// this frame; each renderer gets one became-visible and one became-invisible per transition.
//
// Main thread only, except that culling and node jobs read the node, bounds and visibility arrays
// while the scene is locked. Created and destroyed by the start-up and clean-up list
// (RegisterRendererSceneInitCleanup); code that runs without that list gets one on first use.
#include <cstdint>

#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/CallbackArray.h"

class BaseRenderer;

// A renderer's slot in the renderer scene; -1 when it is not registered.
using SceneHandle = int32_t;
inline constexpr SceneHandle kInvalidSceneHandle = -1;

namespace RendererVisibility
{
enum : uint8_t
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};
}

class RendererScene
{
public:
    RendererScene();
    // Destroys the intermediate renderers.
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // Unlocked: a new node with the renderer's layer; returns its handle (the renderer stores it).
    // Locked: queues the renderer (once) and returns -1.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // Appends a node {renderer, layer}, a zero box and visibility 0; returns the new handle.
    SceneHandle AddNode(BaseRenderer* renderer, int32_t layer);
    // The renderer that was in the slot. "Invalid SceneHandle" and null for a handle outside the
    // nodes. Locked: the node is marked and queued (once).
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // Drops the renderer's queued addition (a renderer destroyed while the scene is locked).
    void CancelPendingAddition(const BaseRenderer& renderer);
    bool HasPendingAddition(const BaseRenderer& renderer) const;
    size_t GetPendingAdditionCount() const { return m_PendingAdditions.size(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    // true: lock count + 1; false: - 1.
    void Lock(bool lock);
    bool IsLocked() const { return m_LockCount > 0; }
    // Unlocked only: the queued removals (highest handle first), then the queued renderers'
    // re-evaluation.
    void ApplyPendingChanges();
    // How deeply render callbacks ("OnPreRender", "OnWillRenderObject") are nested right now:
    // +1 before they are sent, -1 after.
    void ChangeCallbackDepth(int32_t change) { m_CallbackDepth += change; }
    int32_t GetCallbackDepth() const { return m_CallbackDepth; }

    // After a camera's or light's culling, with the visible lists of the static and the dynamic
    // source: marks them visible this frame and sends became-visible to those not visible last
    // frame (once per frame).
    void NotifyVisible(const VisibleRendererList& staticList, const VisibleRendererList& dynamicList);
    // Once a frame: became-invisible to the renderers visible last frame and not this one, the
    // visibility bytes age by a frame, then the queued changes are applied.
    void EndFrame();
    // Every registered renderer whose frame stamp equals stamp copies its world matrix into its
    // previous world matrix.
    void SavePreviousMatrices(int32_t stamp);

    // --- Culling's view: the static part (always empty: there is no occlusion data) and the
    // dynamic part, which is every node. ---
    uint32_t GetStaticCount() const { return 0; }
    uint32_t GetDynamicCount() const { return static_cast<uint32_t>(m_Nodes.size()) - GetStaticCount(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticCount(); }
    RendererCullingSource GetStaticSource() const;
    RendererCullingSource GetDynamicSource() const;
    RendererCullingSource GetIntermediateSource() const;

    // --- Nodes (main thread) ---
    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[handle]; }
    const SceneNode& GetNode(SceneHandle handle) const { return m_Nodes[handle]; }
    // One box per handle: centre then extents.
    AABB* GetWorldBounds() { return m_Bounds.data(); }
    const AABB& GetWorldBounds(SceneHandle handle) const { return m_Bounds[handle]; }
    void SetWorldBounds(SceneHandle handle, const AABB& box) { m_Bounds[handle] = box; }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[handle]; }

    // --- Intermediate renderers: made with VEXRA_NEW under MemLabel::Renderer; the scene owns
    // them from here on. ---
    int32_t AddIntermediateRenderer(BaseRenderer* renderer, int32_t layer, const AABB& bounds);
    size_t GetIntermediateCount() const { return m_Intermediate.GetCount(); }
    // The global list of intermediate renderers (drawn by every camera).
    IntermediateRenderers& GetIntermediateRenderers() { return m_Intermediate; }
    // Destroys the entries from count on (the render manager empties the list after a frame's
    // cameras). Unlocked only.
    void TruncateIntermediateRenderers(size_t count);

private:
    struct PendingAddition
    {
        BaseRenderer* renderer;
        bool reAdd;
    };

    void RemoveNow(SceneHandle handle);
    void ReevaluatePendingAdditions(bool reAdd);

    IntermediateRenderers m_Intermediate;
    dynamic_array<PendingAddition> m_PendingAdditions;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    int32_t m_LockCount = 0;
    int32_t m_CallbackDepth = 0;
};

// The scene of the running program: made on first use when the start-up list has not made it.
RendererScene& GetRendererScene();
RendererScene* GetRendererSceneIfExists();
// Creation registers NotifyVisible in the visible-renderer callbacks; destruction unregisters it.
void CreateRendererScene();
void DestroyRendererScene();
// Enters the scene's creation and destruction into the start-up and clean-up list.
void RegisterRendererSceneInitCleanup();

// The callbacks that a camera's or light's culling invokes, after its culling jobs, with the
// visible lists of the static and the dynamic source of the renderer scene.
using VisibleRendererCallbacks = CallbackArray<void(const VisibleRendererList& staticList, const VisibleRendererList& dynamicList)>;
VisibleRendererCallbacks& GetVisibleRendererCallbacks();
