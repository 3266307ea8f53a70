#pragma once
// Animation: the legacy animation component (class 111, sealed). It plays clips on the transforms
// below its game object through one state per clip; playing, binding, sampling and the update
// lists come with the legacy animation system. This is the component as an engine object: its
// fields with their defaults, and what its clean-up and destructor release.
//
// The component registers one event callback on each renderer that decides its visibility
// (culling). Those renderers are live objects of the main thread, so the callbacks are removed by
// the main-thread clean-up, never by the destructor: a destroyed component is freed on the
// "BatchDeleteObjects" thread, where touching a renderer's event list would race the main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class AnimationState;
class Transform;

class Animation : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Animation, Behaviour)
public:
    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;

    static constexpr int32_t kMaxActiveStates = 32;
    // Bit of the dirty flags: the curves must be bound again.
    static constexpr uint32_t kBindingDirty = 1;

    // Removes the renderer callbacks (ClearCullingRenderers) and frees the bound curves; the
    // states themselves are destroyed here once they exist.
    void MainThreadCleanup() override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Registers the visibility callback on the renderer and appends it to the culling list (what
    // collecting the culling renderers does for each of them).
    void AddCullingRenderer(Object& renderer);
    // Each culling renderer loses this component's callback; the list is emptied, not freed.
    void ClearCullingRenderers();
    // ClearCullingRenderers; then, when curves are bound, their storage is freed and the binding
    // marked dirty.
    void ReleaseCullingAndBoundCurves();

    // The renderer-event callback: kind 0 visible, 1 recompute, 2 the renderer is being destroyed.
    static void OnRendererEvent(void* userData, void* sender, int32_t eventKind);

    int32_t GetWrapMode() const { return m_WrapMode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    bool IsVisible() const { return m_Visible; }
    int32_t GetCullingType() const { return m_CullingType; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    int32_t GetActiveStateCount() const { return m_ActiveStateCount; }
    size_t GetStateCount() const { return m_States.size(); }
    size_t GetClipCount() const { return m_Animations.size(); }
    const std::vector<Object*, stl_allocator<Object*>>& GetCullingRenderers() const
    {
        return m_CullingRenderers;
    }
    bool IsInUpdateList() const { return m_UpdateNode.previous != nullptr || m_UpdateNode.next != nullptr; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void RecomputeVisible();

    struct BoundCurve
    {
        void* target;
        uint32_t stateMask;   // the active states that animate the curve
    };
    struct QueuedPlay
    {
        int32_t playMode;
        int32_t reserved;
        float fadeLength;
        AnimationState* state;
    };
    struct UpdateListNode
    {
        UpdateListNode* previous = nullptr;
        UpdateListNode* next = nullptr;
        Animation* owner = nullptr;
    };
    template <class T>
    using AnimationVector = std::vector<T, stl_allocator<T>>;   // label Animation

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    AnimationVector<Transform*> m_AnimatedTransforms;
    uint32_t m_AnimatedChannels;
    // Renderers (the renderer class comes with the rendering area).
    AnimationVector<Object*> m_CullingRenderers;
    dynamic_array<BoundCurve> m_BoundCurves;
    AnimationVector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int32_t m_ActiveStateCount;
    uint32_t m_DirtyFlags;
    UpdateListNode m_UpdateNode;
    std::vector<int32_t> m_SyncedLayers;
    PPtr<Object> m_Animation;   // the default clip
    AnimationVector<PPtr<Object>> m_Animations;
    AnimationVector<int32_t> m_OwnedClipCopies;
    AnimationVector<QueuedPlay> m_QueuedPlays;
};

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
