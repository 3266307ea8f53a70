#pragma once
// Animator (class 95, on Behaviour): animates its game object's hierarchy from a runtime animator
// controller and an avatar. It owns one playable graph with one animation output ("AnimatorOuput")
// whose source is the controller's playable; other animation outputs may target it too.
//
// Stored form (version 3): "m_Avatar", "m_Controller", "m_CullingMode", "m_UpdateMode",
// "m_ApplyRootMotion", "m_LinearVelocityBlending", align, "m_HasTransformHierarchy",
// "m_AllowConstantClipSamplingOptimization", align; the four bools carry kDontAnimate. Data of
// version 2 or lower has "m_AnimatePhysics" after "m_LinearVelocityBlending" (true: update mode 1).
// A stored avatar or controller that does not resolve, or a culling or update mode out of range,
// makes the animator play nothing, with one error naming it.
//
// The run-time data (graph, output, controller playable) is built on demand (IsInitialized) and
// released by Rebind; a rebind asked for while a pass or callback runs is done at the next use.
// Parameters by id answer the result codes of AnimatorControllerPlayable.h, combined over the
// controller playables of the bound outputs: 64 before any output is bound, 0 with outputs but no
// controller playable. Weights from scripts that are NaN count as 0.
//
// Passes: all animators of a stage go through ProcessOutputs at once. The evaluation of every
// animator is one job item; the writes are grouped by transform hierarchy (one job item per
// hierarchy, its animators in their collected order), so two workers never write one hierarchy.
// Everything else, and every script callback ("OnAnimatorMove", animation events, behaviour
// messages), runs on the main thread between the jobs, with immediate destruction disallowed.
// Entered on the main thread only.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/AnimationEvaluation/AnimationValues.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Director/PlayableHandle.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Avatar;
class AnimatorControllerPlayable;
struct AnimationSetBindings;
class Transform;
struct AnimatorJobEntry;
struct AnimatorPassBatch;
namespace orvane::animation
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct EvaluationOutput;
struct ValueArray;
struct ValueArrayMask;
}
namespace orvane::human
{
struct HumanPose;
}
namespace orvane::skeleton
{
struct AffinePose;
struct Skeleton;
struct SkeletonPose;
}
class RuntimeAnimatorController;

enum AnimatorCullingMode : int32_t
{
    kAnimatorAnimateAlways = 0,
    kAnimatorSkipWritesWhenInvisible = 1,
    kAnimatorSkipAllWhenInvisible = 2,
};

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,
    kAnimatorUpdateUnscaledDelta = 2,
};

enum AnimatorRecorderMode : int32_t
{
    kAnimatorRecorderNone = 0,
    kAnimatorRecorderPlayback = 1,
    kAnimatorRecorderRecord = 2,
};

// The animator's own parameter answer: no output bound yet (nothing initialized).
inline constexpr int32_t kAnimatorHasNoOutput = 64;

inline constexpr const char* kOverrideWithoutControllerError =
    "Could not set Runtime Animator Controller. The controller %s is an AnimatorOverrideController with no AnimatorController to "
    "override.";

class Animator : public Behaviour, public AnimationOutputTarget, public IBoundCurveOwner
{
    VEXRA_DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;

    // Re-entrancy flags: the move pass, the IK callbacks, events, the finish step's writes, the
    // module's re-preparation of every animator.
    static constexpr uint8_t kInMovePass = 0x02;
    static constexpr uint8_t kInIKPass = 0x04;
    static constexpr uint8_t kInEvents = 0x08;
    static constexpr uint8_t kInWrites = 0x10;
    static constexpr uint8_t kInRepreparation = 0x40;

    // Marks a pass or a script callback running for its lifetime (flags nest): rebinds asked for
    // meanwhile wait for the next use.
    class PassScope
    {
    public:
        PassScope(Animator& animator, uint8_t flag) : m_Animator(animator), m_Flag(flag), m_Was(animator.m_Reentrancy & flag)
        {
            animator.m_Reentrancy |= flag;
        }
        ~PassScope() { m_Animator.m_Reentrancy = static_cast<uint8_t>((m_Animator.m_Reentrancy & ~m_Flag) | m_Was); }
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        Animator& m_Animator;
        uint8_t m_Flag;
        uint8_t m_Was;
    };

    // The messages of the controller, its clips and the avatar the animator is a user of while
    // its run-time data exists: a change releases the data (rebuilt at the next use).
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Settings ---
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const override { return m_UpdateMode; }
    Animator* AsAnimator() override { return this; }
    void SetUpdateMode(int32_t mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool on) { m_ApplyRootMotion = on; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    // Without its transform hierarchy the animator evaluates into its avatar skeleton's pose: its
    // transform curves bind the skeleton nodes of their paths (their defaults the avatar's
    // skeleton pose), float and object curves bind as ever, and only the exposed transforms (the
    // game object's children whose names stand for skeleton nodes) are written, from their nodes'
    // poses. Without an avatar skeleton nothing is bound and the animator never plays. The run-time
    // data is built again.
    void SetHasTransformHierarchy(bool on);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    // False when the stored avatar, controller or modes did not resolve (the animator plays nothing).
    bool IsStoredInputValid() const { return !m_StoredInputRefused; }

    float GetSpeed() const { return m_Speed; }
    // Without a recorder negative speeds and NaN give 0.
    void SetSpeed(float speed);
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int32_t mode) { m_RecorderMode = mode; }
    AvatarPlayback& GetPlayback() { return m_Playback; }
    // Recording: from the next update each frame's avatar and controller memory is kept, in a ring
    // of frameCount frames (0 or less: unbounded); the frames of an earlier recording are cleared.
    // A frame that cannot be allocated stops the recording (the frames kept stay playable).
    void StartRecording(int32_t frameCount);
    void StopRecording();
    // Playback of the recorded frames: each update restores the frame playing at the playback time
    // instead of stepping the state machines. Nothing recorded: nothing happens.
    void StartPlayback();
    void StopPlayback();
    float GetPlaybackTime() const { return m_PlaybackTime; }
    void SetPlaybackTime(float time) { m_PlaybackTime = time; }
    float GetRecorderStartTime() const { return m_Playback.GetStart() == -1 ? -1.0f : 0.0f; }
    float GetRecorderStopTime() const { return m_Playback.GetStopTime(); }
    const orvane::animation::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }

    // --- Run-time data ---
    // Builds the graph, the output and (with a controller) the controller playable when missing or
    // after a release; answers whether the animator can play.
    bool IsInitialized();
    // Releases the run-time data (rebuilt at the next use); while a pass runs, at the next use.
    void Rebind();
    bool IsRebindPending() const { return m_RebindPending; }
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    AnimationPlayableOutput* GetOwnOutput() const { return m_Output; }
    PlayableGraph* GetGraph() const;
    bool HasBoundPlayables() const { return !m_BoundOutputs.empty(); }
    const std::vector<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    uint8_t GetReentrancyFlags() const { return m_Reentrancy; }
    bool CheckIfInIKPass() const { return (m_Reentrancy & kInIKPass) != 0; }
    // Manual update: one evaluation of the graph by the delta time with the passes (also while
    // the animator is disabled). The update lists' Update() stays the behaviour's.
    using Behaviour::Update;
    void Update(float deltaTime);
    // The evaluate and write passes of every animator targeted by the outputs (the director's
    // stage callbacks, the manual update, the forced pass on becoming visible). Outputs whose
    // target is no animator are left to the caller.
    static void ProcessOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool evaluate, bool write, bool manual);
    // Whether clip events fire (on by default).
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool on) { m_FireEvents = on; }
    // Whether the managed side logs its advisory warnings for this animator (on; nothing turns it
    // off). The parameter warnings are logged whatever it says.
    bool GetLogWarnings() const { return m_LogWarnings; }
    // The root motion of the last evaluation in world space (generic rigs with a root-motion bone).
    Vector3f GetDeltaPosition() const { return m_DeltaPosition; }
    Vector3f GetVelocity() const { return m_Velocity; }
    Vector3f GetAngularVelocity() const { return m_AngularVelocity; }
    // Diagnostics of the last write: the thread that wrote the animator's transforms and the
    // write's place among all writes of its pass (0 first).
    uint64_t GetLastWriteThread() const { return m_LastWriteThread; }
    int32_t GetLastWriteOrder() const { return m_LastWriteOrder; }

    // --- Parameters (by name hash) ---
    int32_t SetFloat(int32_t id, float value);
    int32_t SetBool(int32_t id, bool value);
    int32_t SetTrigger(int32_t id) { return SetBool(id, true); }
    int32_t ResetTrigger(int32_t id) { return SetBool(id, false); }
    int32_t GetBool(int32_t id, bool& value) const;
    // The script calls by name: the name's hash, then the warning of a single failing code.
    void SetFloatByName(const char* name, float value);
    void SetBoolByName(const char* name, bool value);
    void SetTriggerByName(const char* name);
    void ResetTriggerByName(const char* name);
    bool GetBoolByName(const char* name);
    void SetFloatByID(int32_t id, float value);
    void SetBoolByID(int32_t id, bool value);
    bool GetBoolByID(int32_t id);
    // "Parameter '%s' is controlled by a curve." (16), "... does not exist." (4), "Parameter type
    // '%s' does not match." (2); no message for other codes.
    void ReportParameterError(int32_t code, const char* name) const;
    void ReportParameterErrorByID(int32_t code, int32_t id) const;

    // --- Look-at, IK and layers (scripts) ---
    void SetLookAtWeight(float weight, float body, float head, float eyes, float clamp);
    // x clamp, y body, z head, w eyes.
    const float* GetLookAtWeights() const { return m_LookAtWeight; }
    void SetIKPositionWeight(int32_t goal, float weight);
    void SetIKRotationWeight(int32_t goal, float weight);
    float GetIKPositionWeight(int32_t goal) const;
    float GetIKRotationWeight(int32_t goal) const;
    void SetLayerWeight(int32_t layer, float weight);
    float GetLayerWeight(int32_t layer) const;
    // IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand), their hints and the look-at
    // target, in world space, for a human animator; scripts set them in "OnAnimatorIK" (the
    // retargeting clears the weights each frame and the solve after each IK pass clears them
    // again). Without a human avatar the weights are only kept and nothing is solved.
    void SetIKPosition(int32_t goal, const Vector3f& position);
    void SetIKRotation(int32_t goal, const Quaternionf& rotation);
    Vector3f GetIKPosition(int32_t goal) const;
    Quaternionf GetIKRotation(int32_t goal) const;
    void SetIKHintPosition(int32_t goal, const Vector3f& position);
    void SetIKHintPositionWeight(int32_t goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    // Foot stabilization (the feet move from where they were only as fast as the body and the
    // feet move) and the pivot factor between the feet (0 none, 1 whole).
    bool GetStabilizeFeet() const { return m_StabilizeFeet; }
    void SetStabilizeFeet(bool on) { m_StabilizeFeet = on; }
    float GetFeetPivotActive() const { return m_FeetPivotActive; }
    void SetFeetPivotActive(float factor) { m_FeetPivotActive = std::isnan(factor) ? 0.0f : factor < 0 ? 0.0f : factor > 1 ? 1.0f : factor; }
    // A human avatar bound with its retargeting records (workspace, output, skeleton transforms).
    bool IsHumanBound() const { return m_AvatarWorkspace != nullptr && m_AvatarOutput != nullptr; }
    const orvane::animation::AvatarWorkspace* GetAvatarWorkspace() const { return m_AvatarWorkspace; }
    const orvane::animation::AvatarOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    // How many avatar skeleton nodes found their transform (tests).
    size_t GetBoundAvatarTransformCount() const;

    // The global skeleton pose of an animator without its transform hierarchy, one matrix per
    // avatar skeleton node (node 0 stands where the animator's transform is), and the global
    // rotation of one node. After this frame's write, the written pose; before it (or before any
    // write), the avatar's default pose placed at the animator's last known root ("m_AvatarX"), made
    // in temporary job memory as the private copy that ReleaseSkeletonPoseCopy frees. False (and
    // nothing to release) with a transform hierarchy, without a bound skeleton or for a node out of
    // range. Reads only: safe on a worker while no pass of the animator runs.
    struct SkeletonGlobalPose
    {
        const Matrix4x4f* matrices = nullptr;
        int32_t count = 0;
        Quaternionf nodeRotation = Quaternionf::identity;
        Matrix4x4f* privateCopy = nullptr;
    };
    bool GetSkeletonGlobalPose(int32_t node, SkeletonGlobalPose& pose) const;
    static void ReleaseSkeletonPoseCopy(SkeletonGlobalPose& pose);
    // The transform bindings the write pass writes, and whether the constant-curve optimisation
    // dropped every constant one (tests).
    uint64_t GetKeptTransformBindingCount() const { return m_KeptTransformBindings; }
    bool AreConstantCurvesSkipped() const { return m_ConstantCurvesSkipped; }
    // Per avatar skeleton node the value indexes of the kept transform bindings that drive its
    // position, rotation and scale (-1: none), in both forms; empty without an avatar skeleton.
    // The root-motion bone's compensation and the skeleton pose of an animator without its
    // hierarchy read the values through them.
    const std::vector<orvane::animation::SkeletonTQSMap>& GetNodeValueIndexes() const { return m_NodeValueIndexes; }
    // The default values read at bind time (null while unbound; tests).
    const orvane::animation::ValueArray* GetDefaultValues() const { return m_Defaults; }
    // The exposed transforms written from the skeleton pose (tests).
    size_t GetExposedTransformCount() const { return m_ExposedTransforms.size(); }
    // The node whose pose the exposed transform takes, -1 when it is not exposed (tests).
    int32_t GetExposedPoseNode(const Transform& transform) const;
    void GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime);
    bool IsInTransition(int32_t layer) const;

    // The transform a path hash binds: the CRC-32 of the path below the animator's game object
    // ("Hips", "Hips/Spine"; the empty path is the game object's own), the first in walk order
    // (depth first, children in order) among same-named siblings; null when none.
    Transform* FindBoundTransform(uint32_t pathHash) const;
    // How many of the layout's transform values found their transform (tests).
    size_t GetBoundTransformCount() const;
    // The float curves bound through the binding cache, one per float value (bind type 0:
    // unbound, or its target went away).
    const std::vector<BoundCurve>& GetBoundFloatCurves() const { return m_FloatCurves; }
    const std::vector<BoundCurve>& GetBoundObjectCurves() const { return m_ObjectCurves; }
    void OnBoundTargetGone(Object& target) override;

    // --- Culling ---
    // Always true with kAnimatorAnimateAlways; otherwise whether a tracked renderer is visible.
    bool IsVisible() const { return m_Visible; }
    // The renderers of the hierarchy tracked again (nothing tracked with kAnimatorAnimateAlways).
    void RefreshVisibilityTracking();
    // A visibility change: on becoming visible an initialized animator writes at once (and
    // evaluates first when it skipped its evaluations or never evaluated); the sources of its
    // outputs are paused while it skips everything.
    void SetVisible(bool visible);
    size_t GetTrackedRendererCount() const { return m_TrackedRenderers.size(); }
    int32_t GetWriteCount() const { return m_WriteCount; }

    // --- Output target ---
    void AddOutput(AnimationPlayableOutput* output) override;
    void RemoveOutput(AnimationPlayableOutput* output) override;
    void OnOutputSourceChanged(Playable* source, int32_t sourcePort) override;
    void EvaluatePass(AnimationPlayableOutput* output) override;
    void WritePass(AnimationPlayableOutput* output) override;
    int32_t GetEvaluationCount() const { return m_EvaluationCount; }
    // Whether a controller playable of the animator has the layer with its IK pass on.
    bool LayerHasIKPass(int32_t layer) const;
    // The IK callbacks of a layer (main thread): "OnAnimatorIK" with the layer index to the game
    // object's receivers, then the behaviours' IK message; immediate destruction disallowed.
    void IKCallbackPass(int32_t layer);

private:
    static void CollectJobs(AnimationPlayableOutput* const* outputs, int32_t count, bool evaluating, bool manual,
                            AnimatorPassBatch& batch);
    static void EvaluateOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool manual);
    static void WriteOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool manual);
    // The IK callback passes of the human animators of a write pass, layer by layer; marks the
    // entries whose callbacks ran. Answers whether any ran.
    static bool RunIKCallbackPasses(AnimatorPassBatch& batch);
    static void EvaluateJobItem(void* batch, unsigned index);
    static void WriteJobItem(void* batch, unsigned index);
    // The human animators' retargeting and IK solve (one item per entry; others are skipped).
    static void HumanPoseJobItem(void* batch, unsigned index);
    static void IKJobItem(void* batch, unsigned index);
    static void RunWriteJobs(AnimatorPassBatch& batch);
    void BindAvatar(const std::vector<std::pair<uint32_t, Transform*>>& paths);
    void ReleaseAvatarBindings();
    // Whether the write pass retargets and solves this animator's human pose.
    bool HumanPoseSolvable() const;
    // The pose scripts' IK goals and look-at go to (the workspace's evaluated pose); null unless
    // a human avatar is bound.
    orvane::human::HumanPose* IKPose() const;
    // The worker's share: one animator's evaluation, one animator's transform writes.
    void EvaluateEntry(AnimatorJobEntry& entry);
    void AllocateForeignSources(AnimatorJobEntry& entry, bool force);
    void EnsureExtraOutput(const AnimatorJobEntry& entry);
    void WriteEntry(AnimatorJobEntry& entry, int32_t order);
    // Main thread, between the jobs.
    void FireAnimationEvents(AnimatorJobEntry& entry);
    void MovePass();
    bool HasMoveReceiver(GameObject& go);
    void ApplyBuiltinRootMotion();
    void FinishWrite(float delta);
    bool HasLiveRuntimeData() const { return m_ControllerPlayable != nullptr && m_EvaluationOutput != nullptr; }
    void ReleaseRuntimeData();
    // After an avatar or controller change: the data built again unless a pass runs.
    void RebuildAfterChange();
    void CollectControllerPlayables();
    void CheckStoredInput();
    template <class Call>
    int32_t ForEachControllerPlayable(Call call) const;
    static void OnRendererEvent(void* userData, void* sender, int32_t eventKind);
    static void OnBoundTransformEvent(void* userData, void* sender, int32_t eventKind);
    void UntrackRenderers();
    bool AnyTrackedRendererVisible() const;
    void SendCullingState();
    void BindController();
    void KeepVaryingTransformBindings(const orvane::animation::AvatarConstant* avatarConstant, const Transform* root);
    // The node triples of the kept transform bindings over the avatar's skeleton (none without one).
    void BuildNodeValueIndexes(const orvane::animation::AvatarConstant* avatarConstant);
    void ReleaseBindings();
    // Without a transform hierarchy: the skeleton pose records and the exposed transforms.
    void BindSkeletonPose(const orvane::animation::AvatarConstant& constant);
    void ReleaseSkeletonPose();
    void WriteSkeletonPose(AnimatorJobEntry& entry);

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kAnimatorAnimateAlways;
    int32_t m_UpdateMode = kAnimatorUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    float m_Speed = 1.0f;
    int32_t m_RecorderMode = kAnimatorRecorderNone;
    uint8_t m_Reentrancy = 0;
    // Whether a component of the game object receives "OnAnimatorMove": -1 not known (again after
    // a component is added or removed), 0 none, 1 some. Not kept while a script behaviour is on
    // the game object (its answer follows its script).
    int8_t m_MoveReceiver = -1;
    bool m_RebindPending = false;
    bool m_StoredInputRefused = false;
    float m_LookAtWeight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_IKPositionWeight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_IKRotationWeight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_EvaluationCount = 0;
    int32_t m_WriteCount = 0;
    bool m_Visible = false;
    bool m_FireEvents = true;
    bool m_LogWarnings = true;
    bool m_InManualUpdate = false;
    std::vector<int32_t> m_TrackedRenderers;  // instance ids
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_AngularVelocity = Vector3f(0, 0, 0);
    uint64_t m_LastWriteThread = 0;
    int32_t m_LastWriteOrder = -1;

    HandleOfGraph m_Graph;
    AnimationPlayableOutput* m_Output = nullptr;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    std::vector<AnimationPlayableOutput*> m_BoundOutputs;
    std::vector<AnimatorControllerPlayable*> m_ControllerPlayables;
    int32_t m_LayerCountMaximum = 0;
    // The controller bindings: the value layout of the controller's clips, the defaults read from
    // the bound transforms, the evaluation constant and output, one transform id per transform
    // binding (0 unbound).
    AnimationSetBindings* m_Bindings = nullptr;
    orvane::animation::ValueArray* m_Defaults = nullptr;
    orvane::animation::EvaluationOutput* m_EvaluationOutput = nullptr;
    // The result of a further bound output, laid over the controller's by its weight; made when
    // an animator first has more than one source.
    orvane::animation::EvaluationOutput* m_ExtraOutput = nullptr;
    orvane::animation::ValueArrayMask* m_ExtraUnwritten = nullptr;
    AnimationEvaluationConstant m_EvaluationConstant;
    std::vector<int32_t> m_BoundTransforms;
    // The same transforms for the write jobs; a transform's destruction nulls its entries (object
    // event 2), so a job never meets a freed one.
    std::vector<Transform*> m_BoundTransformPointers;
    bool m_OwnTransformBound = false;  // a transform binding names the animator's own transform
    // With the constant clip sampling optimisation: the transform bindings written (those past
    // them have one value in every clip, the scene's), and whether none of the constant ones is.
    uint64_t m_KeptTransformBindings = 0;
    bool m_ConstantCurvesSkipped = false;
    // One triple per avatar skeleton node (GetNodeValueIndexes): the evaluation constant's
    // avatarValueIndexes.
    std::vector<orvane::animation::SkeletonTQSMap> m_NodeValueIndexes;
    std::vector<BoundCurve> m_FloatCurves;
    // The object-reference curves (the set's object bindings) and the class each field refers to.
    std::vector<BoundCurve> m_ObjectCurves;
    std::vector<const ClassType*> m_ObjectCurveTypes;
    // A human avatar's records: the retargeting workspace and output, the input of the frame,
    // and one transform per avatar skeleton node (null: nothing at its path, or destroyed since).
    orvane::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    orvane::animation::AvatarOutput* m_AvatarOutput = nullptr;
    orvane::animation::AvatarInput* m_AvatarInput = nullptr;
    std::vector<Transform*> m_AvatarTransforms;
    // Without a transform hierarchy: the avatar skeleton node of each transform binding (-1 none),
    // whether a node's scale is animated (its own or a non-root ancestor's), the pose the write
    // fills (local, global, and the global matrices the skinning reads) and the exposed transforms
    // with their nodes (a transform's destruction nulls its entry).
    const orvane::animation::AvatarConstant* m_SkeletonConstant = nullptr;
    std::vector<int32_t> m_BindingNodes;
    std::vector<uint8_t> m_NodeScaleAnimated;
    orvane::skeleton::SkeletonPose* m_SkeletonLocal = nullptr;
    orvane::skeleton::SkeletonPose* m_SkeletonGlobal = nullptr;
    orvane::skeleton::AffinePose* m_SkeletonAffine[2] = {nullptr, nullptr};
    std::vector<Matrix4x4f> m_SkeletonMatrices;
    struct ExposedTransform
    {
        Transform* transform = nullptr;
        int32_t node = -1;      // the node of the transform's name, -1 none (its scale flag)
        int32_t poseNode = -1;  // the node whose pose it takes: its skinned mesh's root bone, else node
    };
    std::vector<ExposedTransform> m_ExposedTransforms;
    bool m_StabilizeFeet = false;
    float m_FeetPivotActive = 1.0f;
    int32_t m_UsedController = 0;  // instance ids of the controller and avatar whose user it is
    int32_t m_UsedAvatar = 0;
    float m_PlaybackTime = 0.0f;
    orvane::memory::OrvaneAllocator m_Allocator;
    orvane::animation::AvatarMemory* m_AvatarMemory = nullptr;
    AvatarPlayback m_Playback;
};

template <class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kDontAnimate);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kDontAnimate);
    if (transfer.IsStoredVersionAtMost(2))
    {
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        m_UpdateMode = animatePhysics ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kDontAnimate);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kDontAnimate);
    transfer.Align();
}
