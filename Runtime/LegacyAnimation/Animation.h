#pragma once
// Animation: the legacy animation component (class 111, sealed). It keeps one AnimationState per
// clip of its list and plays, cross-fades, blends and queues them by name on the transforms,
// active flags, materials and script fields below its game object; the animation module advances
// every linked component once per frame (or per fixed step when it animates physics).
//
//     Animation& a = *gameObject.QueryComponent<Animation>();
//     a.Play("Walk", kPlayStopSameLayer);
//     a.CrossFade("Run", 0.3f, kPlayStopSameLayer);
//     a.PlayQueued("Wave", kQueueCompleteOthers, kPlayStopSameLayer);
//     a.Sample();                              // write the current pose without advancing
//
// States are built lazily from the clip list by the first lookup; curves bind lazily at the
// next sample after the state set, a clip or a target changed. With culling type 1 the component
// advances only while one of the renderers below it is visible; renderers reach it through the
// object model's events (kind 0 visible, 1 recompute, 2 going away) and the renderer services.
//
// Stored form ("Animation", version 3): the behaviour fields, "m_Animation", "m_Animations",
// "m_WrapMode", "m_PlayAutomatically", "m_AnimatePhysics", align, "m_CullingType" (2 and 3 read
// as 1; version 2 took it from "m_AnimateOnlyIfVisible").
//
// The renderer callbacks are removed by the main-thread clean-up, never by the destructor: a
// destroyed component is freed on the "BatchDeleteObjects" thread. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Animation;
class AnimationClip;
class AnimationState;
class IAnimationBinding;
class MonoScript;
class Transform;
struct BoundCurve;

enum AnimationPlayMode : int32_t
{
    kPlayStopSameLayer = 0,
    kPlayQueued = 1,
    kPlayStopAll = 4,
};

enum AnimationQueueMode : int32_t
{
    kQueueCompleteOthers = 0,
    kQueuePlayNow = 2,
};

enum AnimationCullingType : int32_t
{
    kCullAlwaysAnimate = 0,
    kCullBasedOnRenderers = 1,
};

// One animated property (Transform channel, active flag, material property, field), bound once
// per rebind. Kinds: 0 unbound, 1 position, 2 rotation, 3 scale, 4 Euler rotation, 5 float
// field, 6 bool field, 7 active flag, 8/9 object-reference fields (generic binder), 10..12
// material float / colour-or-vector component / texture scale-and-offset component, in the low
// four bits of a kind word that carries the property id (bits 4..27) and the component (28..31).
struct AnimationBoundCurve
{
    void* value = nullptr;   // the field's address; the material slot index for materials
    uint32_t kind = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* target = nullptr;
    int32_t targetInstanceID = 0;
    uint32_t stateMask = 0;
};

// What the component needs of renderers and materials, which come with the rendering area; set
// by that area (or a test) at start-up. Without them no renderer is watched and material curves
// write nothing.
struct AnimationRendererServices
{
    // The game object's renderer component, or null.
    Object* (*findRenderer)(GameObject& gameObject);
    // The renderer is in the render scene and visible.
    bool (*isVisible)(Object& renderer);
    int32_t (*getMaterialCount)(Object& renderer);
    // Writes into the renderer's own copy of the material at slot (made on first use).
    void (*setMaterialFloat)(Object& renderer, int32_t slot, int32_t propertyID, float value);
    void (*setMaterialVectorComponent)(Object& renderer, int32_t slot, int32_t propertyID, int32_t component, float value);
    void (*setMaterialScaleOffsetComponent)(Object& renderer, int32_t slot, int32_t propertyID, int32_t component,
                                            float value);
    // The root-bone name hash ("m_RootBoneNameHash") of the mesh of the game object's skinned mesh
    // renderer; false when the game object has no skinned mesh renderer or it has no mesh. Null:
    // no renderer answers (an animator's exposed transforms then take their own nodes' poses).
    bool (*getSkinnedRootBoneHash)(GameObject& gameObject, uint32_t& hash);
};
void SetAnimationRendererServices(const AnimationRendererServices* services);
const AnimationRendererServices* GetAnimationRendererServices();
// The renderers of the game object and of every game object below it, depth first (a transform
// before its children), found through the renderer services; none without them.
void CollectRenderersBelow(GameObject& root, std::vector<Object*>& renderers);

// Binds a curve of a class other than Transform, GameObject and Renderer (script fields, other
// components) on the transform its path found: fills the bound curve and answers whether it bound.
// Set by the generic binding layer (null: such curves bind nothing).
using AnimationGenericCurveBinder = bool (*)(Transform& transform, const ClassType* type, const core::string& attribute,
                                             MonoScript* script, AnimationBoundCurve& bound);
void SetAnimationGenericCurveBinder(AnimationGenericCurveBinder binder);

// The hooks through which the component reaches the animation module's update lists and the time
// manager's clock (the module sets them at start-up).
struct AnimationModuleHooks
{
    // Links the component at the front of the frame (fixed: false) or fixed list.
    void (*link)(Animation& animation, bool fixed);
    void (*unlink)(Animation& animation);
    bool (*isLinked)(const Animation& animation);
    // The player's playing flag.
    bool (*isPlaying)();
};
void SetAnimationModuleHooks(const AnimationModuleHooks* hooks);
// The time manager's current time (0 without one).
double GetAnimationCurrentTime();

class Animation : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Animation, Behaviour)
public:
    Animation(MemoryLabel label, ObjectCreationMode mode);
    ~Animation() override;

    static constexpr int32_t kMaxActiveStates = 32;
    // Bits of the dirty flags: the curves must be bound again; the state list changed.
    static constexpr uint32_t kBindingDirty = 1;
    static constexpr uint32_t kStatesDirty = 2;

    // Removes the renderer callbacks and frees the bound curves and the states.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int32_t deactivateMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Playing ---
    bool Play(const char* name, int32_t playMode);
    void CrossFade(const char* name, float fadeLength, int32_t playMode);
    AnimationState* PlayQueued(const char* name, int32_t queueMode, int32_t playMode, float fadeLength = 0.0f);
    bool PlayDefaultAnimation(int32_t playMode);
    void PlayState(AnimationState& state, int32_t playMode);
    void CrossFadeState(AnimationState& target, int32_t playMode, bool clearQueue, float fadeLength);
    AnimationState* QueueState(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength);
    // Blends the state toward weight over fadeLength without touching the others.
    void Blend(const char* name, float targetWeight, float fadeLength);
    void Stop();
    void Stop(const char* name);
    void Sample();
    bool IsPlayingAny() const;
    bool IsPlaying(const char* name);
    void SyncLayer(int32_t layer);

    // --- States ---
    AnimationState* GetState(const char* name);
    AnimationState* GetStateByClip(const AnimationClip* clip);
    // The states in list order, built first.
    const std::vector<AnimationState*, stl_allocator<AnimationState*>>& GetStates();
    void EnsureStatesBuilt();
    size_t GetStateCount() const { return m_States.size(); }

    // --- Clips ---
    void AddClip(AnimationClip& clip);
    void SetDefaultClip(AnimationClip* clip);
    AnimationClip* GetDefaultClip() const;
    size_t GetClipCount() const { return m_Animations.size(); }

    // --- Frame ---
    // Advances every enabled state to time, runs the queue and writes the blended pose.
    void UpdateAnimation(double time);
    void SampleAndApply();

    // --- Culling ---
    void RegisterRenderers();
    void UnregisterRenderers();
    void RecomputeVisibility();
    void SetVisible(bool visible);
    // Registers the visibility callback on the renderer and appends it to the watched list.
    void AddCullingRenderer(Object& renderer);
    // Each watched renderer loses this component's callback; the list is emptied.
    void ClearCullingRenderers();
    // ClearCullingRenderers; bound curves freed and the binding marked dirty.
    void ReleaseCullingAndBoundCurves();
    static void OnRendererEvent(void* userData, void* sender, int32_t eventKind);

    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value);
    bool IsVisible() const { return m_Visible; }
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    int32_t GetActiveStateCount() const { return m_ActiveStateCount; }
    const dynamic_array<AnimationBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*, stl_allocator<Transform*>>& GetAnimatedTransforms() const
    {
        return m_AnimatedTransforms;
    }
    uint32_t GetAnimatedChannels() const { return m_AnimatedChannels; }
    const std::vector<Object*, stl_allocator<Object*>>& GetCullingRenderers() const { return m_CullingRenderers; }
    bool IsInUpdateList() const;

    // The module's update-list link.
    struct UpdateListNode
    {
        UpdateListNode* previous = nullptr;
        UpdateListNode* next = nullptr;
        Animation* owner = nullptr;
    };
    UpdateListNode& GetUpdateNode() { return m_UpdateNode; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };
    template <class T>
    using AnimationVector = std::vector<T, stl_allocator<T>>;   // label Animation
    template <class T>
    static stl_allocator<T> AnimationLabel()
    {
        return stl_allocator<T>(MemLabel::Animation);
    }

    void DestroyStates();
    void SortStates();
    void ProcessQueue(bool& needsSample);
    void RemainingPlayTime(int32_t layer, float& all, float& inLayer) const;
    AnimationState* CloneForQueue(AnimationState& state);
    AnimationClip* CheckLegacyClip(AnimationClip* clip);
    void ReportNotFound(const char* name, int32_t line);
    void ReportNotAttached(const AnimationState& state, int32_t line);
    // Binding and blending (AnimationBinding.cpp).
    void ValidateBindings();
    void Rebind();
    void BindCurveIDs(void* curveSet);
    bool BuildActiveCache();
    void BlendCached();
    void BlendPerCurve();
    void BlendAdditive();
    void NotifyAnimatedTransforms();
    void WriteBlended(AnimationBoundCurve& bound, const float* weights, AnimationState* const* states, int32_t count,
                      size_t curveIndex, Object*& lastNotified);
    void ClearBoundCurves();

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    AnimationVector<Transform*> m_AnimatedTransforms;
    uint32_t m_AnimatedChannels;
    AnimationVector<Object*> m_CullingRenderers;
    dynamic_array<AnimationBoundCurve> m_BoundCurves;
    // The object model's unmap count when every bound target was last found alive (all ones:
    // not checked since the curves were bound): while the count stays, the check is skipped.
    uint64_t m_CheckedUnmapCount;
    AnimationVector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates];
    int32_t m_ActiveStateCount;
    uint32_t m_DirtyFlags;
    UpdateListNode m_UpdateNode;
    AnimationVector<int32_t> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;   // the default clip
    AnimationVector<PPtr<AnimationClip>> m_Animations;
    AnimationVector<QueuedAnimation> m_Queue;
};

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if (transfer.IsStoredVersion(2))
    {
        bool onlyIfVisible = false;
        transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = onlyIfVisible ? kCullBasedOnRenderers : kCullAlwaysAnimate;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = kCullBasedOnRenderers;
}
