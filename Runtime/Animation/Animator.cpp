/*
 * Plays animator controllers on a game object by building a playable graph, binding the clips'
 * curves to transforms, fields or skeleton nodes, and running evaluation and write passes. Binding
 * yields one evaluation constant with its defaults and output, which the playables are allocated
 * against, so all of it is released and rebuilt together. Evaluation runs on jobs, then events,
 * state machine messages and the move pass run on the main thread; the write pass retargets human
 * poses, calls IK handlers and writes transforms on jobs grouped by hierarchy. Callbacks may
 * destroy or reset an animator, so later steps look it up again by instance id, and a rebind asked
 * for inside a pass waits for the next use.
 */
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarSteps.h"
#include "Runtime/Animation/OrvaneAnimation.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/Objects/RootMotionData.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Animator)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Animator)

namespace
{
AnimationPlayable* ResolveSourcePlayable(Playable* source);
// Both are needed by members that come before their definitions. The default depth stands on this
// declaration only, because C++ does not allow a default argument to be given a second time at the
// definition.
void DeallocateTree(AnimationPlayable& playable, int depth = 0);

// Script weights: a NaN would pass every clamp below (comparisons with NaN are false) and reach
// the pose, so it counts as 0.
float AnimatorScriptWeight(float weight)
{
    return std::isnan(weight) ? 0.0f : weight;
}

// The hash covers the bytes without the terminator and is kept as a signed number; the id setters
// cast it back to unsigned, so no bit is lost on the way to the controllers. A null name gives 0
// instead of being read.
int32_t AnimatorNameHash(const char* name)
{
    return name != nullptr ? static_cast<int32_t>(CRC32::Compute(name, std::strlen(name))) : 0;
}
}  // namespace

Animator::Animator(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label), m_AvatarMemory(orvane::animation::CreateAvatarMemory(m_Allocator)), m_Playback(label)
{
    // Declared before the allocator: made here, once the allocator is.
    m_AvatarInput = orvane::animation::CreateAvatarInput(m_Allocator);
}

Animator::~Animator()
{
    // Both releases come before the avatar memory is destroyed, because ReleaseSkeletonPose still
    // clears a flag in it, and both free through m_Allocator. The graph and the curve bindings are
    // not let go here but by MainThreadCleanup.
    ReleaseAvatarBindings();
    ReleaseSkeletonPose();
    orvane::animation::DestroyAvatarInput(m_AvatarInput, m_Allocator);
    orvane::animation::DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
}

void Animator::InitializeClass()
{
    // The callbacks belong to the class, not to one animator, so they capture nothing and take the
    // animator from their first argument. A changed controller, motion or avatar goes through
    // Rebind, which puts the release off when the message arrives during a pass.
    auto release = [](Object* self, int32_t, MessageData&) { static_cast<Animator*>(self)->Rebind(); };
    MessageHandler& handler = MessageHandler::Get();
    for (MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        handler.RegisterMessageCallback(GetClassTypeStatic(), *message, release, nullptr);
    // m_MoveReceiver remembers whether the game object handles the move message. The component
    // that went may have been the one that did, so -1 makes HasMoveReceiver ask again.
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnDidRemoveComponent,
        [](Object* self, int32_t, MessageData&) { static_cast<Animator*>(self)->m_MoveReceiver = -1; }, nullptr);
    // An added component may receive "OnAnimatorMove"; an added renderer is tracked from then on
    // by an animator that culls.
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnDidAddComponent,
        [](Object* object, int32_t, MessageData& data) {
            Animator& self = *static_cast<Animator*>(object);
            self.m_MoveReceiver = -1;
            const AnimationRendererServices* services = GetAnimationRendererServices();
            GameObject* go = self.GetGameObjectPtr();
            // An animator that always animates tracks no renderers, so it has nothing to refresh.
            // Comparing with what findRenderer returns keeps the walk over the whole hierarchy to
            // the case where the added component is itself that renderer.
            if (self.m_CullingMode != kAnimatorAnimateAlways && go != nullptr && data.GetObject() != nullptr &&
                services != nullptr && services->findRenderer != nullptr && services->findRenderer(*go) == data.GetObject())
                self.RefreshVisibilityTracking();
        },
        nullptr);
    // New override clips: the playing states take them again, the bindings follow; the state
    // machines go on.
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnDidModifyOverrideClip,
        [](Object* object, int32_t, MessageData&) {
            Animator& self = *static_cast<Animator*>(object);
            // Keeping the running states needs a live controller playable and no pass in progress.
            // Otherwise Rebind takes over, which releases the data now or, inside a pass, marks
            // the release as pending.
            if (self.m_ControllerPlayable == nullptr || self.m_Reentrancy != 0)
            {
                self.Rebind();
                return;
            }
            // The clips are taken before binding, because BindController asks the controller
            // playable for its clips and must be given the new ones.
            for (AnimatorControllerPlayable* controller : self.m_ControllerPlayables)
                controller->RetakeClips();
            self.BindController();
        },
        nullptr);
}

void Animator::CleanupClass() {}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAnimatorAnimateAlways;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The stored input is checked and the old runtime data let go before the behaviour joins the
    // update, which builds the graph of what was loaded; one awoken again while it already plays
    // builds it here.
    CheckStoredInput();
    Rebind();
    Super::AwakeFromLoad(mode);
    // RebuildAfterChange does nothing when joining the update has already built the graph, so the
    // two routes do not build it twice.
    if (!m_Controller.IsNull())
        RebuildAfterChange();
}

// Tests the loaded fields in order and keeps the first complaint. A null avatar or controller is
// accepted; a reference that is set but resolves to nothing is refused. The flag set at the end
// makes IsInitialized return false, so neither graph nor bindings are built from refused input.
void Animator::CheckStoredInput()
{
    const char* refused = nullptr;
    if (!m_Avatar.IsNull() && m_Avatar.Get() == nullptr)
        refused = "its avatar is missing or not an Avatar";
    else if (!m_Controller.IsNull() && m_Controller.Get() == nullptr)
        refused = "its controller is missing or not a RuntimeAnimatorController";
    else if (m_CullingMode < kAnimatorAnimateAlways || m_CullingMode > kAnimatorSkipAllWhenInvisible)
        refused = "its culling mode is not 0, 1 or 2";
    else if (m_UpdateMode < kAnimatorUpdateNormal || m_UpdateMode > kAnimatorUpdateUnscaledDelta)
        refused = "its update mode is not 0, 1 or 2";
    // The error is logged only on the change from accepted to refused: an animator awoken three
    // times with the same bad input reports it once, and reports again only after a check in
    // between has passed.
    if (refused != nullptr && !m_StoredInputRefused)
        ErrorStringObject(Format("Animator '%s' plays nothing: %s.", GetName(), refused).c_str(), GetInstanceID());
    m_StoredInputRefused = refused != nullptr;
}

void Animator::MainThreadCleanup()
{
    // The renderer listeners carry a raw pointer to this animator, so they come off before it goes
    // away. The runtime data is released next, while the base class has not yet cleaned up.
    UntrackRenderers();
    ReleaseRuntimeData();
    // Outputs of other graphs that still target this animator forget it.
    const std::vector<AnimationPlayableOutput*> outputs = m_BoundOutputs;
    // The loop walks a copy, so a detach that comes back through RemoveOutput and erases from
    // m_BoundOutputs does not invalidate the iteration. What is left in the member is cleared
    // afterwards.
    for (AnimationPlayableOutput* output : outputs)
        output->DetachAnimator(this);
    m_BoundOutputs.clear();
    m_ControllerPlayables.clear();
    Super::MainThreadCleanup();
}

void Animator::AddToManager()
{
    // An animator loaded with its controller has no graph until something uses it: joining the
    // update builds it, or nothing would ever evaluate it.
    if (GetGraph() == nullptr && m_Reentrancy == 0 && !m_Controller.IsNull())
        IsInitialized();
    // Without a controller playable the animator has nothing of its own to play, so a graph that
    // exists is left stopped.
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && m_ControllerPlayable != nullptr)
        graph->Play();
}

// The graph is stopped but kept, so the state machines and the bindings survive while the animator
// is out of the update, and AddToManager starts the same graph again.
void Animator::RemoveFromManager()
{
    if (PlayableGraph* graph = GetGraph())
        graph->Stop();
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Get();
}

void Animator::SetAvatar(Avatar* avatar)
{
    m_Avatar = avatar;
    // Bindings, node triples and human workspace all derive from the avatar, so everything goes.
    // The call after it builds at once for an enabled animator on an active object; any other is
    // built at its next use.
    Rebind();
    RebuildAfterChange();
}

void Animator::RebuildAfterChange()
{
    // Released data is rebuilt only by a use, and the director's frames reach an animator only
    // through its graph, which went with the data: outside a pass it is built again at once
    // (inside one the pending rebind is taken at the next use, which the next frame makes).
    if (m_Reentrancy == 0 && GetGraph() == nullptr && GetEnabled() && GetGameObjectPtr() != nullptr &&
        GetGameObjectPtr()->IsActiveInHierarchy())
        IsInitialized();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.Get();
}

// Takes the cheapest route that is still right. The same controller again does nothing, an
// override with no controller data is refused and the present controller stays, one with the same
// underlying controller keeps the state machines, and anything else releases and rebuilds.
// Swapping one override for another of the same base therefore leaves states and times running.
void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const int32_t id = controller != nullptr ? controller->GetInstanceID() : 0;
    if (id == m_Controller.GetInstanceID())
        return;
    if (controller != nullptr && controller->Is<AnimatorOverrideController>() && controller->GetControllerConstant() == nullptr)
    {
        ErrorString(Format(kOverrideWithoutControllerError, controller->GetName()).c_str());
        return;
    }
    RuntimeAnimatorController* current = m_Controller.Get();
    // Worked out from the old controller before m_Controller is overwritten. Two controllers that
    // both resolve to nothing would compare equal, so the last test demands a real underlying
    // controller.
    const bool sameBase = controller != nullptr && current != nullptr &&
                          ResolveUnderlyingController(controller) == ResolveUnderlyingController(current) &&
                          ResolveUnderlyingController(controller) != nullptr;
    m_Controller = controller;
    // Inside a pass the playable is in use, so even a change that could keep the state goes
    // through Rebind, which waits.
    if (sameBase && m_ControllerPlayable != nullptr && m_Reentrancy == 0)
    {
        // An override of the same base: the state machines go on, the clips are taken again.
        m_ControllerPlayable->SetControllerKeepState(controller);
        return;
    }
    Rebind();
    RebuildAfterChange();
}

// The stage must agree with the one IsInitialized gives a new graph: 0 for the physics mode and 3
// for the others. While there is no graph the mode is only stored and read when one is built.
void Animator::SetUpdateMode(int32_t mode)
{
    m_UpdateMode = mode;
    if (PlayableGraph* graph = GetGraph())
        graph->SetUpdateStage(mode == kAnimatorUpdateAnimatePhysics ? 0 : 3);
}

// With the recorder off a negative speed is raised to 0, and a NaN becomes 0 too, since NaN > 0 is
// false. While recording or playing back the value is taken as it is: -1 gives 0 in the first case
// and -1 in the second.
void Animator::SetSpeed(float speed)
{
    if (m_RecorderMode == kAnimatorRecorderNone)
        m_Speed = speed > 0.0f ? speed : 0.0f;
    else
        m_Speed = speed;
    if (m_ControllerPlayable != nullptr)
    {
        // The flag is worked out on each call, not only set, so going back from -1 to 1 while
        // recording clears it again.
        if (orvane::animation::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
            memory->m_InPlayback = m_RecorderMode == kAnimatorRecorderRecord && m_Speed < 0.0f;
        m_ControllerPlayable->SetSpeed(m_Speed);
    }
}

// Callers must cope with null: there is no graph before the first use, nor after
// ReleaseRuntimeData has reset the handle.
PlayableGraph* Animator::GetGraph() const
{
    return m_Graph.IsValid() ? PlayableGraph::FromHandle(m_Graph) : nullptr;
}

// More than a query: it first takes a pending rebind and then, if there is no graph, builds graph,
// output, controller playable and bindings. The passes and Update call it before they touch
// runtime data. While m_Reentrancy is not 0 it does neither, because callers further up the stack
// still work with the present data.
bool Animator::IsInitialized()
{
    if (m_RebindPending && m_Reentrancy == 0)
    {
        ReleaseRuntimeData();
        m_RebindPending = false;
    }
    if (m_StoredInputRefused)
        return false;
    if (GetGraph() == nullptr && m_Reentrancy == 0)
    {
        PlayableGraph* graph = PlayableGraph::Create();
        m_Graph = graph->GetHandle();
        graph->SetTimeUpdateMode(m_UpdateMode == kAnimatorUpdateUnscaledDelta ? kUpdateRealTime : kUpdateGameTime);
        graph->SetUpdateStage(m_UpdateMode == kAnimatorUpdateAnimatePhysics ? 0 : 3);
        m_Output = AnimationPlayableOutput::Create(graph, "AnimatorOuput");
        if (RuntimeAnimatorController* controller = m_Controller.Get())
        {
            m_ControllerPlayable = AnimatorControllerPlayable::Create(graph);
            m_ControllerPlayable->SetController(controller);
            m_ControllerPlayable->SetSpeed(m_Speed);
            m_Output->SetSourcePlayable(m_ControllerPlayable);
        }
        m_Output->SetTarget(this);
        // Controllers are found by walking from the bound outputs, so this has to follow the calls
        // that give the output its source and its target.
        CollectControllerPlayables();
        if (RuntimeAnimatorController* controller = m_Controller.Get())
        {
            // The ids noted beside the registrations let ReleaseRuntimeData sign off from the very
            // controller and avatar signed on with here, even when m_Controller or m_Avatar has
            // been given another value in between.
            controller->AddUser(*this);
            m_UsedController = controller->GetInstanceID();
        }
        if (Avatar* avatar = m_Avatar.Get())
        {
            avatar->AddUser(*this);
            m_UsedAvatar = avatar->GetInstanceID();
        }
        BindController();
        RefreshVisibilityTracking();
        // An animator that is built before it joins the update keeps its graph stopped;
        // AddToManager starts it later.
        if (IsAddedToManager() && m_ControllerPlayable != nullptr)
            graph->Play();
    }
    // Without a transform hierarchy the animator plays only over a bound skeleton.
    return m_ControllerPlayable != nullptr && m_ControllerPlayable->IsInitialized() &&
           (m_HasTransformHierarchy || m_SkeletonLocal != nullptr);
}

// The flag decides whether transform curves bind to transforms or to skeleton nodes, so bindings
// made under the old value cannot be used under the new one. Setting the value it already has
// keeps them.
void Animator::SetHasTransformHierarchy(bool on)
{
    if (m_HasTransformHierarchy == on)
        return;
    m_HasTransformHierarchy = on;
    Rebind();
}

// Drops the runtime data and builds nothing; IsInitialized does that at the next use. During a
// pass the data is still being read by the pass itself or by code that called out to a handler, so
// only m_RebindPending is set.
void Animator::Rebind()
{
    if (m_Reentrancy != 0)
    {
        m_RebindPending = true;
        return;
    }
    ReleaseRuntimeData();
}

void Animator::ReleaseRuntimeData()
{
    // The users bound to its skeleton bind again.
    if (GetGraph() != nullptr)
        NotifyAnimatorBindingsCleared(*this);
    // GetIfLoaded leaves an asset that has already been unloaded alone, instead of loading it
    // again just to remove a user from it.
    if (RuntimeAnimatorController* controller = PPtr<RuntimeAnimatorController>::FromInstanceID(m_UsedController).GetIfLoaded())
        controller->RemoveUser(*this);
    if (Avatar* avatar = PPtr<Avatar>::FromInstanceID(m_UsedAvatar).GetIfLoaded())
        avatar->RemoveUser(*this);
    m_UsedController = m_UsedAvatar = 0;
    // The bindings go while the graph still exists, because ReleaseBindings walks the graph's
    // playables to free the memory they hold for this animator's constant.
    ReleaseBindings();
    PlayableGraph* graph = GetGraph();
    // m_Output is still set while its target is cleared, so that a RemoveOutput brought about by
    // this call can recognise the animator's own output and not treat it as one of another graph.
    if (m_Output != nullptr)
        m_Output->SetTarget(nullptr);
    m_Output = nullptr;
    m_ControllerPlayable = nullptr;
    if (graph != nullptr)
        PlayableGraph::Destroy(m_Graph);
    m_Graph = HandleOfGraph{};
    // Outputs of other graphs may still target the animator after its own graph is gone, so the
    // list is collected anew from them and not just emptied.
    CollectControllerPlayables();
}

// Rebuilds the list that parameters, layer calls and behaviour messages go through, in the order
// of m_BoundOutputs. From each output it follows input 0 past playables that are not animation
// playables. A controller is taken; any other animation playable ends the walk, so a controller
// beneath it is not listed.
void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    for (AnimationPlayableOutput* output : m_BoundOutputs)
    {
        // Through pass-through playables to the first real one.
        Playable* source = output->GetLiveSourcePlayable();
        // The count bounds the walk on a chain that leads back to itself; after 256 steps the
        // output contributes no controller.
        for (int guard = 0; source != nullptr && guard < 256; ++guard)
        {
            if (AnimatorControllerPlayable* controller = dynamic_cast<AnimatorControllerPlayable*>(source))
            {
                // Its behaviours' messages name this animator.
                controller->SetAnimator(GetInstanceID());
                m_ControllerPlayables.push_back(controller);
                // A running maximum: it is not lowered here when a controller with more layers
                // leaves the list. A controller that is not yet initialised counts as 0 layers.
                m_LayerCountMaximum = std::max(m_LayerCountMaximum, controller->IsInitialized() ? controller->GetLayerCount() : 0);
                break;
            }
            if (dynamic_cast<AnimationPlayable*>(source) != nullptr || source->GetInputCount() == 0)
                break;
            source = source->GetInput(0);
        }
    }
}

// Null and repeated outputs are ignored, so each output is listed once. That matters because the
// passes take a list longer than one as the sign that an animator may have several sources to
// blend.
void Animator::AddOutput(AnimationPlayableOutput* output)
{
    if (output == nullptr || std::find(m_BoundOutputs.begin(), m_BoundOutputs.end(), output) != m_BoundOutputs.end())
        return;
    m_BoundOutputs.push_back(output);
    CollectControllerPlayables();
}

void Animator::RemoveOutput(AnimationPlayableOutput* output)
{
    // Another graph's tree leaves this animator's constant behind.
    if (output != nullptr && output != m_Output)
        if (AnimationPlayable* source = ResolveSourcePlayable(output->GetLiveSourcePlayable()); source != nullptr && source->GetGraph() != GetGraph())
            DeallocateTree(*source);
    std::erase(m_BoundOutputs, output);
    // The controller playable hangs on the animator's own output. Once that output no longer
    // targets the animator the pointer is dropped, and callers such as Update test it for null
    // after evaluating.
    if (output == m_Output)
        m_ControllerPlayable = nullptr;
    CollectControllerPlayables();
}

// A new source can bring a controller in or take one away anywhere along the chain, so the whole
// list is collected again and the arguments are not needed.
void Animator::OnOutputSourceChanged(Playable*, int32_t)
{
    CollectControllerPlayables();
}

namespace
{
// Path hash -> transform for the hierarchy below root: the first transform of a path in walk order
// (depth first, children in order) keeps it.
void CollectTransformPaths(Transform& root, std::vector<std::pair<uint32_t, Transform*>>& paths)
{
    struct Pending
    {
        Transform* transform;
        std::string path;
    };
    std::vector<Pending> pending{{&root, std::string()}};
    while (!pending.empty())
    {
        Pending node = std::move(pending.back());
        pending.pop_back();
        const uint32_t hash = CRC32::Compute(node.path.data(), node.path.size());
        // Searching all earlier paths makes the walk quadratic in the number of transforms. The
        // callers here run it when binding or when a path is asked for, not once per frame.
        if (std::none_of(paths.begin(), paths.end(), [&](const auto& p) { return p.first == hash; }))
            paths.emplace_back(hash, node.transform);
        // The children are pushed from last to first because the stack hands back the latest
        // entry. For children A and B it receives B, then A, so A and everything below it are
        // walked before B.
        for (size_t i = node.transform->GetChildrenCount(); i-- > 0;)
        {
            Transform& child = node.transform->GetChild(i);
            const char* name = child.GetGameObject().GetName();
            // The root's own path is empty and its children carry their bare names, without a
            // leading slash. A transform Spine below a child Hips is therefore hashed as
            // "Hips/Spine".
            pending.push_back({&child, node.path.empty() ? std::string(name) : node.path + "/" + name});
        }
    }
}

// Value type of a transform binding's attribute: 1 position, 2 and 4 rotation, 3 scale; 0 none.
int32_t TransformValueType(uint32_t attribute)
{
    // Attributes 2 and 4 return the same type, so Euler and quaternion rotations share one running
    // counter and one value array wherever bindings are counted.
    return attribute == 1 ? 1 : (attribute == 2 || attribute == 4) ? 2 : attribute == 3 ? 3 : 0;
}

// Without a transform hierarchy a transform stands for the first skeleton node whose name id is
// the CRC-32 of id text (the node ids, paths below the root, for an avatar without names); -1 none.
int32_t SkeletonNodeOfId(const orvane::animation::AvatarConstant& constant, uint32_t id)
{
    const orvane::skeleton::Skeleton& skeleton = *constant.m_AvatarSkeleton;
    const bool named = constant.m_SkeletonNameIDCount == skeleton.m_Count && !constant.m_SkeletonNameIDArray.IsNull();
    const uint32_t* ids = named ? constant.m_SkeletonNameIDArray.Get() : skeleton.m_ID.Get();
    const uint32_t* at = std::find(ids, ids + skeleton.m_Count, id);
    return at == ids + skeleton.m_Count ? -1 : static_cast<int32_t>(at - ids);
}

int32_t SkeletonNodeOfWalkEntry(const orvane::animation::AvatarConstant& constant, const char* name)
{
    return SkeletonNodeOfId(constant, CRC32::Compute(name, std::strlen(name)));
}
}  // namespace

// Walks the hierarchy anew on each call and does not consult the bindings, so it also finds a
// transform no curve drives. It returns null without a game object, without a transform or for an
// unknown path.
Transform* Animator::FindBoundTransform(uint32_t pathHash) const
{
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    if (root == nullptr)
        return nullptr;
    std::vector<std::pair<uint32_t, Transform*>> paths;
    CollectTransformPaths(*root, paths);
    for (const auto& [hash, transform] : paths)
        if (hash == pathHash)
            return transform;
    return nullptr;
}

// Counts bindings, not distinct transforms: one with a position and a rotation curve counts as 2.
// An id of 0 marks a binding whose path found nothing or which was dropped as constant.
size_t Animator::GetBoundTransformCount() const
{
    return static_cast<size_t>(std::count_if(m_BoundTransforms.begin(), m_BoundTransforms.end(), [](int32_t id) { return id != 0; }));
}

// Builds everything the passes need from the controller's clips and ends by allocating the graph's
// playables against it. The old bindings go first, even when a test below then returns early, so a
// failed bind leaves nothing half made. m_EvaluationOutput stays null in that case, which makes
// EvaluateOutputs try again in its next pass.
void Animator::BindController()
{
    ReleaseBindings();
    PlayableGraph* graph = GetGraph();
    if (m_ControllerPlayable == nullptr || !m_ControllerPlayable->IsInitialized() || graph == nullptr)
        return;
    // Without a transform hierarchy the transform curves need the avatar's skeleton.
    const orvane::animation::AvatarConstant* avatarConstant = nullptr;
    if (!m_HasTransformHierarchy)
    {
        const Avatar* avatar = m_Avatar.Get();
        avatarConstant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
        if (avatarConstant == nullptr || avatarConstant->m_AvatarSkeleton.IsNull() || avatarConstant->m_AvatarSkeleton->m_Count == 0)
            return;
    }
    std::vector<AnimationClip*> clips;
    m_ControllerPlayable->CollectAnimationClips(clips);
    std::vector<const AnimationClip*> set(clips.begin(), clips.end());
    m_Bindings = CreateAnimationSetBindings(set.data(), static_cast<uint32_t>(set.size()), m_Allocator, "Animator");
    if (m_Bindings == nullptr)
        return;
    const ClipBindingSet& bindings = *m_Bindings->clipBindingSet;
    m_Defaults = orvane::animation::CreateValueArray(*bindings.valueConstant, m_Allocator);

    // Each transform binding finds its transform and takes its value of the moment as the default.
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    std::vector<std::pair<uint32_t, Transform*>> paths;
    if (root != nullptr)
        CollectTransformPaths(*root, paths);
    // Each kind of value has its own array in binding order, so a binding's slot is the number of
    // bindings of its kind before it. For position, rotation, position, scale the slots are 0, 0,
    // 1, 0. The counter moves on even when no transform is found, or later bindings would read
    // their neighbour's value.
    uint32_t counters[4] = {};
    m_BoundTransforms.assign(m_Bindings->transformBindingCount, 0);
    m_BoundTransformPointers.assign(m_Bindings->transformBindingCount, nullptr);
    m_OwnTransformBound = false;
    const orvane::skeleton::Skeleton* skeleton = avatarConstant != nullptr ? avatarConstant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton != nullptr)
    {
        m_BindingNodes.assign(m_Bindings->transformBindingCount, -1);
        m_NodeScaleAnimated.assign(skeleton->m_Count, 0);
    }
    for (uint64_t i = 0; i < m_Bindings->transformBindingCount; ++i)
    {
        const TransformBinding& b = m_Bindings->transformBindings[i];
        const int32_t type = TransformValueType(b.attribute);
        if (type == 0)
            continue;
        const uint32_t index = counters[type]++;
        if (skeleton != nullptr)
        {
            // The skeleton node of the path (its default comes from the avatar's skeleton pose
            // through the node triples, below).
            const int32_t node = orvane::skeleton::FindSkeletonNodeIndex(*skeleton, b.pathHash);
            m_BindingNodes[i] = node;
            // Only scale curves are noted. BindSkeletonPose passes the mark on to descendants, and
            // WriteSkeletonPose writes an exposed transform's scale only where its node is marked.
            if (node >= 0 && type == 3)
                m_NodeScaleAnimated[static_cast<size_t>(node)] = 1;
            continue;
        }
        auto at = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == b.pathHash; });
        if (at == paths.end())
            continue;  // a path nothing in the hierarchy has binds nothing
        Transform& t = *at->second;
        m_BoundTransforms[i] = t.GetInstanceID();
        m_BoundTransformPointers[i] = &t;
        m_OwnTransformBound = m_OwnTransformBound || &t == root;
        // Several bindings may share one transform. One listener is enough, because its handler
        // clears every pointer to the sender, and it keeps the matching removal in ReleaseBindings
        // simple.
        if (!Object::HasEvent(&t, &Animator::OnBoundTransformEvent, this))
            Object::AddEvent(&t, &Animator::OnBoundTransformEvent, this);
        if (type == 1 && index < m_Defaults->m_PositionCount)
        {
            const Vector3f p = t.GetLocalPosition();
            m_Defaults->m_PositionValues[index] = {p.x, p.y, p.z};
        }
        else if (type == 2 && index < m_Defaults->m_QuaternionCount)
        {
            const Quaternionf q = t.GetLocalRotation();
            m_Defaults->m_QuaternionValues[index] = {q.x, q.y, q.z, q.w};
        }
        else if (type == 3 && index < m_Defaults->m_ScaleCount)
        {
            const Vector3f v = t.GetLocalScale();
            m_Defaults->m_ScaleValues[index] = {v.x, v.y, v.z};
        }
    }
    // This has to run once all bindings have their transform or node, because it compares the
    // clips' constant values with them, and before the node triples, which are built from the
    // bindings it keeps.
    KeepVaryingTransformBindings(avatarConstant, root);
    // avatarConstant is set only without a transform hierarchy. avatarData is the avatar's data in
    // either case, because human poses and generic root motion need it with a hierarchy as well.
    Avatar* avatar = m_Avatar.Get();
    const orvane::animation::AvatarConstant* avatarData = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    BuildNodeValueIndexes(avatarData);
    // Without a hierarchy the transform values' defaults are the avatar's skeleton pose.
    if (skeleton != nullptr)
        if (const orvane::skeleton::SkeletonPose* pose = avatarConstant->m_AvatarSkeletonPose.Get())
        {
            orvane::animation::TransformValues defaults{m_Defaults->m_PositionValues.Get(), m_Defaults->m_QuaternionValues.Get(),
                                                        m_Defaults->m_ScaleValues.Get()};
            orvane::animation::SkeletonPoseToValues(std::min<uint32_t>(pose->m_Count, static_cast<uint32_t>(m_NodeValueIndexes.size())),
                                                    *pose, m_NodeValueIndexes.data(), defaults);
        }

    // The transform a float or object-reference curve binds on: the one at its path; without a
    // transform hierarchy the first in walk order that stands for the skeleton node of its path
    // (the game object itself for node 0, the others by the skeleton's name ids), so a curve of a
    // bone binds on the exposed transform of that bone.
    std::vector<int32_t> entryNodes;
    if (skeleton != nullptr)
        for (const auto& [hash, transform] : paths)
            entryNodes.push_back(transform == root ? 0 : SkeletonNodeOfId(*avatarConstant, hash));
    auto curveTarget = [&](uint32_t path) -> Transform* {
        if (skeleton == nullptr)
        {
            auto at = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == path; });
            return at == paths.end() ? nullptr : at->second;
        }
        const int32_t node = orvane::skeleton::FindSkeletonNodeIndex(*skeleton, path);
        if (node < 0)
            return nullptr;
        auto at = std::find(entryNodes.begin(), entryNodes.end(), node);
        return at == entryNodes.end() ? nullptr : paths[static_cast<size_t>(at - entryNodes.begin())].second;
    };
    // Float curves through the binding cache, their targets' values of the moment the defaults;
    // curves of the animator's own class are its values, not bound here.
    m_FloatCurves.assign(m_Bindings->floatBindingCount, BoundCurve{});
    AnimationBindingRegistry& registry = GetAnimationBindingRegistry();
    for (uint64_t i = 0; i < m_Bindings->floatBindingCount; ++i)
    {
        const GenericBinding& b = m_Bindings->floatBindings[i];
        // A skipped curve keeps its empty entry and is not removed, so index i still matches the
        // value arrays. FinishWrite passes over entries whose bindType is 0.
        if (b.typeID == GetClassTypeStatic()->classID || b.isPPtrCurve != 0)
            continue;
        Transform* target = curveTarget(b.path);
        if (target == nullptr || registry.BindFloatCurve(b, *target, m_FloatCurves[i]) == nullptr)
        {
            // Reset, so that nothing a failed bind may have left in the entry is written through
            // later.
            m_FloatCurves[i] = BoundCurve{};
            continue;
        }
        if (i < m_Defaults->m_FloatCount)
            m_Defaults->m_FloatValues[i] = GetBoundFloatValue(m_FloatCurves[i]);
    }
    // The watched array must stay as it is from here on: ReleaseBindings hands the same curves to
    // UnwatchBoundTargets before it clears them.
    WatchBoundTargets(m_FloatCurves.data(), m_FloatCurves.size(), *this);
    // Object-reference curves the same way: their values are the instance ids the clips' reference
    // tables hold, each field's object of the moment its default.
    m_ObjectCurves.assign(m_Bindings->objectBindingCount, BoundCurve{});
    m_ObjectCurveTypes.assign(m_Bindings->objectBindingCount, nullptr);
    for (uint64_t i = 0; i < m_Bindings->objectBindingCount; ++i)
    {
        const GenericBinding& b = m_Bindings->objectBindings[i];
        Transform* target = curveTarget(b.path);
        if (target == nullptr)
            continue;
        m_ObjectCurveTypes[i] = registry.BindObjectCurve(b, *target, m_ObjectCurves[i]);
        if (m_ObjectCurves[i].bindType != 0 && i < m_Defaults->m_IntCount)
            m_Defaults->m_IntValues[i] = GetBoundReferenceValue(m_ObjectCurves[i]);
    }
    WatchBoundTargets(m_ObjectCurves.data(), m_ObjectCurves.size(), *this);

    // The constant owns nothing. It points into m_Bindings, m_Defaults and m_NodeValueIndexes, so
    // none of these may be replaced or resized while a playable is allocated against it;
    // ReleaseBindings frees the playables' memory before it lets them go.
    m_EvaluationConstant = AnimationEvaluationConstant{};
    m_EvaluationConstant.valueConstant = bindings.valueConstant;
    m_EvaluationConstant.defaultValues = m_Defaults;
    m_EvaluationConstant.clipBindingSet = &bindings;
    m_EvaluationConstant.floatBindings = m_Bindings->floatBindings;
    m_EvaluationConstant.floatBindingCount = m_Bindings->floatBindingCount;
    m_EvaluationConstant.curveCountsFromBindingSet = bindings.curveCountSource == 4;
    // A human avatar's clips evaluate into a human pose, which the write pass retargets; a generic
    // one's root-motion bone gives its root motion back through the node triples.
    const bool human = avatar != nullptr && avatar->IsHuman();
    m_EvaluationConstant.avatar = avatarData;
    m_EvaluationConstant.avatarValueIndexes = m_NodeValueIndexes.empty() ? nullptr : m_NodeValueIndexes.data();
    m_EvaluationConstant.isHuman = human;
    // The two flags exclude each other: with a human avatar the generic one stays false, even when
    // the clips' binding set is marked as having root motion.
    m_EvaluationConstant.isGenericWithRootMotion = !human && (bindings.flags & kClipBindingSetRootMotion) != 0;
    m_EvaluationConstant.valid = true;
    m_EvaluationOutput = orvane::animation::CreateEvaluationOutput(
        *bindings.valueConstant, m_EvaluationConstant.isGenericWithRootMotion ? 1u : 0u, human, 0u, m_Allocator);
    // This follows the creation of the evaluation output, because BindAvatar borrows that output's
    // motion and gives up when motion or pose is missing.
    if (human)
        BindAvatar(paths);
    if (skeleton != nullptr)
        BindSkeletonPose(*avatarConstant);
    // Takes each animation playable in the animator's own graph, whether or not it is connected to
    // the output. Trees of other graphs get their memory in AllocateForeignSources.
    for (Playable* p : graph->GetPlayables())
        if (AnimationPlayable* a = dynamic_cast<AnimationPlayable*>(p))
        {
            a->DeallocateMemory();
            a->Allocate(m_EvaluationConstant);
        }
}

// Cuts a tail off the transform bindings when the scene already holds its values. It scans from
// the split to the end and keeps everything up to the last binding that differs, so one that
// agrees is kept if a later one does not. With 10 bindings, split 6 and a difference at binding 7
// alone, 8 are kept and bindings 8 and 9 are dropped.
void Animator::KeepVaryingTransformBindings(const orvane::animation::AvatarConstant* avatarConstant, const Transform* root)
{
    const uint64_t count = m_Bindings->transformBindingCount;
    m_KeptTransformBindings = count;
    m_ConstantCurvesSkipped = false;
    if (!m_AllowConstantClipSamplingOptimization)
        return;
    // The bindings from the split on have one value in every clip: those past the last whose value
    // differs from the scene's (the transform's, or without a hierarchy the node's in the avatar's
    // skeleton pose) by more than 0.00001 need no writing. Euler rotations compare in degrees.
    const uint64_t split = std::min<uint64_t>(static_cast<uint64_t>(std::max(m_Bindings->constantSplit, 0)), count);
    const orvane::skeleton::SkeletonPose* pose = avatarConstant != nullptr ? avatarConstant->m_AvatarSkeletonPose.Get() : nullptr;
    uint64_t kept = split, offset = 0;
    for (uint64_t i = split; i < count; ++i)
    {
        const uint32_t attribute = m_Bindings->transformBindings[i].attribute;
        // The constants lie packed, binding after binding: four floats for a quaternion, three for
        // position, scale or Euler angles, one for anything else. The offset advances by this
        // number for bindings without a target too. After a position and a quaternion the next
        // binding therefore starts at float 7.
        const uint64_t floats = attribute == 2 ? 4 : (attribute == 1 || attribute == 3 || attribute == 4) ? 3 : 1;
        float scene[4] = {};
        // A binding whose transform or node was not found has nothing to be compared with, so it
        // never extends the kept range by itself.
        bool target = false;
        if (avatarConstant != nullptr)
        {
            const int32_t node = m_BindingNodes[i];
            if (node >= 0 && pose != nullptr && static_cast<uint32_t>(node) < pose->m_Count)
            {
                target = true;
                const orvane::math::xform& x = pose->m_X[node];
                const orvane::math::float4 q = x.q;
                if (attribute == 1)
                    scene[0] = x.t.x, scene[1] = x.t.y, scene[2] = x.t.z;
                else if (attribute == 3)
                    scene[0] = x.s.x, scene[1] = x.s.y, scene[2] = x.s.z;
                else if (attribute == 2)
                    scene[0] = q.x, scene[1] = q.y, scene[2] = q.z, scene[3] = q.w;
                else if (attribute == 4)
                {
                    QuaternionToEuler(q.x, q.y, q.z, q.w, scene);
                    for (int c = 0; c < 3; ++c)
                        scene[c] *= 57.295776f;
                }
            }
        }
        else if (const Transform* t = m_BoundTransformPointers[i])
        {
            target = true;
            const Vector3f p = t->GetLocalPosition(), sc = t->GetLocalScale();
            const Quaternionf q = t->GetLocalRotation();
            if (attribute == 1)
                scene[0] = p.x, scene[1] = p.y, scene[2] = p.z;
            else if (attribute == 3)
                scene[0] = sc.x, scene[1] = sc.y, scene[2] = sc.z;
            else if (attribute == 2)
                scene[0] = q.x, scene[1] = q.y, scene[2] = q.z, scene[3] = q.w;
            else if (attribute == 4)
            {
                const Vector3f e = QuaternionToEuler(q, kOrderZXY);
                scene[0] = e.x * 57.295776f, scene[1] = e.y * 57.295776f, scene[2] = e.z * 57.295776f;
            }
        }
        if (target && offset + floats <= m_Bindings->constantValueCount)
            for (uint64_t c = 0; c < floats && c < 4; ++c)
                if (std::fabs(m_Bindings->constantValues[offset + c] - scene[c]) > 0.00001f)
                {
                    kept = i + 1;
                    break;
                }
        offset += floats;
    }
    m_KeptTransformBindings = kept;
    // True when nothing from the split on had to be kept, which includes a set whose split lies at
    // the very end.
    m_ConstantCurvesSkipped = kept == split;
    // The dropped bindings write nothing: their transforms are let go unless a kept one has them.
    for (uint64_t i = kept; i < count; ++i)
    {
        if (avatarConstant != nullptr)
            m_BindingNodes[i] = -1;
        Transform* t = m_BoundTransformPointers[i];
        if (t == nullptr)
            continue;
        // Cleared before the search below, so that the search sees only the other bindings of the
        // same transform. When two dropped bindings share one, the listener goes with the second
        // of them.
        m_BoundTransformPointers[i] = nullptr;
        m_BoundTransforms[i] = 0;
        if (std::find(m_BoundTransformPointers.begin(), m_BoundTransformPointers.end(), t) == m_BoundTransformPointers.end() &&
            Object::HasEvent(t, &Animator::OnBoundTransformEvent, this))
            Object::RemoveEvent(t, &Animator::OnBoundTransformEvent, this);
    }
    // The dropped bindings may have been the only ones on the animator's own transform, so the
    // flag set while binding is worked out again from what is left.
    m_OwnTransformBound = std::find(m_BoundTransformPointers.begin(), m_BoundTransformPointers.end(), root) != m_BoundTransformPointers.end();
}

void Animator::BuildNodeValueIndexes(const orvane::animation::AvatarConstant* avatarConstant)
{
    m_NodeValueIndexes.clear();
    if (avatarConstant == nullptr || avatarConstant->m_AvatarSkeleton.IsNull())
        return;
    const orvane::skeleton::Skeleton& skeleton = *avatarConstant->m_AvatarSkeleton;
    m_NodeValueIndexes.assign(skeleton.m_Count, orvane::animation::SkeletonTQSMap{});
    // The kept bindings in order, with one running index per kind (positions; rotations, Euler
    // ones too; scales): each stores its index in the triple of its node, which is the node of
    // the transform found at its path (with a hierarchy) or the node of its path itself (without).
    const bool optimised = !m_BindingNodes.empty();
    const uint32_t counts[4] = {0, m_Defaults->m_PositionCount, m_Defaults->m_QuaternionCount, m_Defaults->m_ScaleCount};
    uint32_t running[4] = {};
    for (uint64_t i = 0; i < m_KeptTransformBindings; ++i)
    {
        const TransformBinding& b = m_Bindings->transformBindings[i];
        const int32_t type = TransformValueType(b.attribute);
        if (type == 0)
            continue;
        // Counted before the tests below, so a binding without a node still uses up its slot, just
        // as in BindController. If a node's position has slot 3 and its rotation slot 1, its
        // triple gets m_TIndex 3 and m_QIndex 1.
        const uint32_t index = running[type]++;
        const int32_t node = optimised                               ? m_BindingNodes[i]
                             : m_BoundTransformPointers[i] != nullptr ? orvane::skeleton::FindSkeletonNodeIndex(skeleton, b.pathHash)
                                                                      : -1;
        if (node < 0 || index >= counts[type])
            continue;
        orvane::animation::SkeletonTQSMap& triple = m_NodeValueIndexes[static_cast<size_t>(node)];
        (type == 1 ? triple.m_TIndex : type == 2 ? triple.m_QIndex : triple.m_SIndex) = static_cast<int32_t>(index);
    }
}

// Prepares retargeting for a human avatar: a workspace, an output and one transform pointer for
// each skeleton node. It expects m_EvaluationConstant and m_EvaluationOutput to be filled in. When
// something it needs is missing it returns before creating anything.
void Animator::BindAvatar(const std::vector<std::pair<uint32_t, Transform*>>& paths)
{
    const orvane::animation::AvatarConstant* constant = m_EvaluationConstant.avatar;
    if (constant == nullptr || m_EvaluationOutput == nullptr || m_EvaluationOutput->motion == nullptr || m_EvaluationOutput->pose == nullptr)
        return;
    m_AvatarWorkspace = orvane::animation::CreateAvatarWorkspace(*constant, false, m_Allocator);
    m_AvatarOutput = orvane::animation::CreateAvatarOutput(*constant, m_Allocator);
    // The workspace reads the evaluation's motion (not its own; dropped before the workspace goes).
    m_AvatarWorkspace->motion = m_EvaluationOutput->motion;
    // An avatar without the data for the human steps is let go at once, so the later passes meet
    // either a complete workspace or none at all.
    if (!orvane::animation::HasHumanSteps(*constant, *m_AvatarWorkspace, *m_AvatarOutput))
    {
        ReleaseAvatarBindings();
        return;
    }
    // Each avatar skeleton node binds the transform at its path (its id is the path's CRC-32).
    const orvane::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    m_AvatarTransforms.assign(skeleton.m_Count, nullptr);
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
    {
        auto at = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == skeleton.m_ID[n]; });
        if (at == paths.end())
            continue;
        m_AvatarTransforms[n] = at->second;
        // The transform may already have the listener from a curve binding. Nodes without a
        // transform keep a null entry, so the array index stays the node index.
        if (!Object::HasEvent(at->second, &Animator::OnBoundTransformEvent, this))
            Object::AddEvent(at->second, &Animator::OnBoundTransformEvent, this);
    }
}

void Animator::ReleaseAvatarBindings()
{
    for (Transform* t : m_AvatarTransforms)
        if (t != nullptr && Object::HasEvent(t, &Animator::OnBoundTransformEvent, this))
            Object::RemoveEvent(t, &Animator::OnBoundTransformEvent, this);
    m_AvatarTransforms.clear();
    // The motion belongs to m_EvaluationOutput, which ReleaseBindings destroys by itself; the
    // workspace only points at it.
    if (m_AvatarWorkspace != nullptr)
        m_AvatarWorkspace->motion = nullptr;
    orvane::animation::DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    orvane::animation::DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    m_AvatarWorkspace = nullptr;
    m_AvatarOutput = nullptr;
}

size_t Animator::GetBoundAvatarTransformCount() const
{
    return static_cast<size_t>(std::count_if(m_AvatarTransforms.begin(), m_AvatarTransforms.end(), [](Transform* t) { return t != nullptr; }));
}

// Allocates the buffers for playing without a transform hierarchy, one element per skeleton node.
// A non-null m_SkeletonLocal is afterwards the sign of this mode for IsInitialized, WriteEntry and
// GetSkeletonGlobalPose. The constant is kept beside them, so that later reads use the skeleton
// the buffers were sized for.
void Animator::BindSkeletonPose(const orvane::animation::AvatarConstant& constant)
{
    using namespace orvane::skeleton;
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    m_SkeletonConstant = &constant;
    m_SkeletonLocal = AllocXformPose(skeleton, m_Allocator);
    m_SkeletonGlobal = AllocXformPose(skeleton, m_Allocator);
    m_SkeletonAffine[0] = AllocAffinePose(skeleton, m_Allocator);
    m_SkeletonAffine[1] = AllocAffinePose(skeleton, m_Allocator);
    m_SkeletonMatrices.assign(skeleton.m_Count, Matrix4x4f::identity);
    // A node's scale is written where it or an ancestor has an animated scale (parents come
    // first); a human avatar's bones never take one (the human pose drives them).
    const int32_t* reverse = constant.m_HumanSkeletonReverseIndexCount == skeleton.m_Count ? constant.m_HumanSkeletonReverseIndexArray.Get() : nullptr;
    const Avatar* avatar = m_Avatar.Get();
    const bool human = avatar != nullptr && avatar->IsHuman() && reverse != nullptr;
    // One pass is enough because parents precede their children. If only node 1 has a scale curve,
    // node 2 hangs on 1 and node 3 on 2, then 2 and 3 are marked in turn. A human bone is cleared,
    // so the mark does not pass through it to its children either.
    for (uint32_t n = 1; n < skeleton.m_Count; ++n)
    {
        const int32_t parent = skeleton.m_Node[n].m_ParentId;
        if (human && reverse[n] != -1)
            m_NodeScaleAnimated[n] = 0;
        else if (parent >= 0 && m_NodeScaleAnimated[static_cast<size_t>(parent)] != 0)
            m_NodeScaleAnimated[n] = 1;
    }
    // The exposed transforms: the game object's children, each standing for the first node whose
    // name id is its name's (the node ids, paths below the root, for an avatar without names), and
    // taking the pose of its skinned mesh's root bone when the skeleton has that bone.
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
    const AnimationRendererServices* services = GetAnimationRendererServices();
    for (size_t c = 0; root != nullptr && c < root->GetChildrenCount(); ++c)
    {
        Transform& child = root->GetChild(c);
        const int32_t node = SkeletonNodeOfWalkEntry(constant, child.GetGameObject().GetName());
        // The two nodes do different work: poseNode supplies position and rotation, while node,
        // found by name, decides whether scale is written. node may stay -1 when only the root
        // bone was found, and then no scale is written.
        int32_t poseNode = node;
        uint32_t rootBone = 0;
        if (services != nullptr && services->getSkinnedRootBoneHash != nullptr &&
            services->getSkinnedRootBoneHash(child.GetGameObject(), rootBone))
            if (const int32_t bone = orvane::skeleton::FindSkeletonNodeIndex(skeleton, rootBone); bone > 0)
                poseNode = bone;
        // Node 0 stands for the animator's own place, so a child that matches only node 0, or no
        // node at all, is not exposed.
        if (poseNode <= 0)
            continue;
        m_ExposedTransforms.push_back({&child, node, poseNode});
        if (!Object::HasEvent(&child, &Animator::OnBoundTransformEvent, this))
            Object::AddEvent(&child, &Animator::OnBoundTransformEvent, this);
    }
}

// Exposed pose nodes are greater than 0, so -1 cannot be mistaken for one. It means that this
// animator does not pose the transform.
int32_t Animator::GetExposedPoseNode(const Transform& transform) const
{
    for (const ExposedTransform& exposed : m_ExposedTransforms)
        if (exposed.transform == &transform)
            return exposed.poseNode;
    return -1;
}

// Can run again on an animator that is already released, which happens because ReleaseBindings and
// the destructor both call it: the lists are emptied and the pointers set to null.
void Animator::ReleaseSkeletonPose()
{
    for (const ExposedTransform& exposed : m_ExposedTransforms)
        if (exposed.transform != nullptr && Object::HasEvent(exposed.transform, &Animator::OnBoundTransformEvent, this))
            Object::RemoveEvent(exposed.transform, &Animator::OnBoundTransformEvent, this);
    m_ExposedTransforms.clear();
    orvane::skeleton::FreeXformPose(m_SkeletonLocal, m_Allocator);
    orvane::skeleton::FreeXformPose(m_SkeletonGlobal, m_Allocator);
    orvane::skeleton::FreeAffinePose(m_SkeletonAffine[0], m_Allocator);
    orvane::skeleton::FreeAffinePose(m_SkeletonAffine[1], m_Allocator);
    m_SkeletonLocal = m_SkeletonGlobal = nullptr;
    m_SkeletonAffine[0] = m_SkeletonAffine[1] = nullptr;
    m_SkeletonMatrices.clear();
    m_SkeletonConstant = nullptr;
    m_BindingNodes.clear();
    m_NodeScaleAnimated.clear();
    // The matrices are gone, so the flag must not go on telling GetSkeletonGlobalPose that it may
    // hand them out.
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_SkeletonPoseOutputReady = false;
}

// Undoes BindController from the users down to the data. The playables of the own graph and the
// trees of other graphs free their memory first, because it was allocated against a constant that
// points into the bindings and defaults destroyed after them. Listeners come off before the lists
// that name their transforms are cleared.
void Animator::ReleaseBindings()
{
    ReleaseAvatarBindings();
    ReleaseSkeletonPose();
    PlayableGraph* own = GetGraph();
    if (own != nullptr)
        for (Playable* p : own->GetPlayables())
            if (AnimationPlayable* a = dynamic_cast<AnimationPlayable*>(p))
                a->DeallocateMemory();
    // Trees of other graphs were bound to this constant too.
    for (AnimationPlayableOutput* output : m_BoundOutputs)
        if (AnimationPlayable* source = ResolveSourcePlayable(output->GetLiveSourcePlayable()); source != nullptr && source->GetGraph() != own)
            DeallocateTree(*source);
    orvane::animation::DestroyEvaluationOutput(m_EvaluationOutput, m_Allocator);
    orvane::animation::DestroyEvaluationOutput(m_ExtraOutput, m_Allocator);
    orvane::animation::DestroyValueArrayMask(m_ExtraUnwritten, m_Allocator);
    m_ExtraOutput = nullptr;
    m_ExtraUnwritten = nullptr;
    orvane::animation::DestroyValueArray(m_Defaults, m_Allocator);
    DestroyAnimationSetBindings(m_Bindings, m_Allocator);
    m_EvaluationOutput = nullptr;
    m_Defaults = nullptr;
    m_Bindings = nullptr;
    for (Transform* t : m_BoundTransformPointers)
        if (t != nullptr && Object::HasEvent(t, &Animator::OnBoundTransformEvent, this))
            Object::RemoveEvent(t, &Animator::OnBoundTransformEvent, this);
    m_BoundTransformPointers.clear();
    m_BoundTransforms.clear();
    UnwatchBoundTargets(m_FloatCurves.data(), m_FloatCurves.size(), *this);
    m_FloatCurves.clear();
    UnwatchBoundTargets(m_ObjectCurves.data(), m_ObjectCurves.size(), *this);
    m_ObjectCurves.clear();
    m_ObjectCurveTypes.clear();
    // Emptied with the rest, so that no pointer into the data freed above stays behind.
    m_EvaluationConstant = AnimationEvaluationConstant{};
    m_NodeValueIndexes.clear();
}

// One handler serves curve bindings, avatar nodes and exposed transforms, and acts only on event
// kind 2, after which the sender must not be touched again. Entries are set to null and not
// erased, because their positions correspond to bindings and nodes. The write code skips null.
void Animator::OnBoundTransformEvent(void* userData, void* sender, int32_t eventKind)
{
    if (eventKind != 2)
        return;
    Animator& self = *static_cast<Animator*>(userData);
    const Object* gone = static_cast<const Object*>(sender);
    for (Transform*& t : self.m_BoundTransformPointers)
        if (t != nullptr && static_cast<const Object*>(t) == gone)
            t = nullptr;
    for (Transform*& t : self.m_AvatarTransforms)
        if (t != nullptr && static_cast<const Object*>(t) == gone)
            t = nullptr;
    for (ExposedTransform& exposed : self.m_ExposedTransforms)
        if (exposed.transform != nullptr && static_cast<const Object*>(exposed.transform) == gone)
            exposed.transform = nullptr;
}

// The curves are unbound in place. Erasing them would shift the later ones against the value
// arrays, which FinishWrite matches by index.
void Animator::OnBoundTargetGone(Object& target)
{
    UnbindCurvesOf(target, m_FloatCurves.data(), m_FloatCurves.size());
    UnbindCurvesOf(target, m_ObjectCurves.data(), m_ObjectCurves.size());
}

// --- Passes ---

// One animator's share of a pass, made on the main thread and run by one job item.
struct AnimatorJobEntry
{
    uintptr_t hierarchy = 0;  // grouping key: the transform hierarchy of the animator's transform
    // A plain pointer for the jobs and for the steps before the first callback. Once handlers have
    // run it may dangle, and LiveAnimator has to be asked instead.
    Animator* animator = nullptr;
    int32_t animatorID = 0;  // the main-thread steps after a callback resolve the animator again
    // (output weight, source playable), the animator's controller playable first.
    std::vector<std::pair<float, AnimationPlayable*>> sources;
    // Filled by EvaluateEntry on the job, then fired and cleared by FireAnimationEvents on the
    // main thread.
    std::vector<AnimationClipState> clipStates;
    // The animator's own transform. The write jobs pass over it, because its values are set in the
    // move pass; it stays null when the game object has no transform.
    Transform* own = nullptr;
    float delta = 0.0f;
    bool needsRebind = false;  // set by the job: the main thread binds and evaluates it
    // Write pass: a human animator whose pose is retargeted and solved; the write job writes the
    // entry while writePending is set (and clears it); ikNeeded asks the IK job to solve again;
    // ikCalled: an IK callback pass ran for it.
    bool human = false;
    bool writePending = false;
    bool ikNeeded = false;
    bool ikCalled = false;
};

struct AnimatorPassBatch
{
    std::vector<AnimatorJobEntry> entries;
    // [begin, end) into entries, one per transform hierarchy, entries sorted by hierarchy.
    std::vector<std::pair<uint32_t, uint32_t>> groups;
    std::atomic<int32_t> writeOrder{0};
    bool ikFirst = false;  // the IK job's first pass (hints from the skeleton)
};

namespace
{
// The behaviour messages of the evaluation (enter, exit, update), of the move pass and of the IK pass.
constexpr uint32_t kStateMachineMessagesOfEvaluation = 7;
// The three values are bit masks that do not overlap: 7 covers the lowest three bits, then come 8
// and 16, so each pass sends only its own messages.
constexpr uint32_t kStateMachineMessageMove = 8;
constexpr uint32_t kStateMachineMessageIK = 16;

// Through pass-through playables to the first animation playable.
AnimationPlayable* ResolveSourcePlayable(Playable* source)
{
    // Follows input 0 and stops at the first animation playable of whatever kind. The result is
    // null when the chain ends without one or after 256 steps, which also ends a chain that runs
    // in a circle.
    for (int guard = 0; source != nullptr && guard < 256; ++guard)
    {
        if (AnimationPlayable* animation = dynamic_cast<AnimationPlayable*>(source))
            return animation;
        if (source->GetInputCount() == 0)
            return nullptr;
        source = source->GetInput(0);
    }
    return nullptr;
}

void DeallocateTree(AnimationPlayable& playable, int depth)
{
    // Bounds the recursion, which follows the inputs and would not come to an end by itself on a
    // tree that leads back into itself.
    if (depth > 256)
        return;
    playable.DeallocateMemory();
    for (int32_t port = 0; port < playable.GetInputCount(); ++port)
        if (AnimationPlayable* input = playable.ResolveInput(port))
            DeallocateTree(*input, depth + 1);
}

// A tree of another graph bound to the animator's evaluation constant, depth first.
void AllocateTree(AnimationPlayable& playable, const AnimationEvaluationConstant& constant, int depth = 0)
{
    if (depth > 256)
        return;
    // Freed before it is allocated, so that memory made for an earlier constant is not kept under
    // the new one.
    playable.DeallocateMemory();
    playable.Allocate(constant);
    for (int32_t port = 0; port < playable.GetInputCount(); ++port)
        if (AnimationPlayable* input = playable.ResolveInput(port))
            AllocateTree(*input, constant, depth + 1);
}

// Resolves the animator by its id after callbacks have run, when the pointer in the entry may
// refer to a destroyed object. Checking the type as well means that a result other than null
// really is an Animator.
Animator* LiveAnimator(const AnimatorJobEntry& entry)
{
    Object* object = Object::IDToPointer(entry.animatorID);
    return object != nullptr && object->Is<Animator>() ? static_cast<Animator*>(object) : nullptr;
}

Vector3f ToVector(const orvane::math::float3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const orvane::math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
}  // namespace

// Runs the evaluation for a single output. m_InManualUpdate is handed on so that an animator
// updated by hand is taken even while it is disabled.
void Animator::EvaluatePass(AnimationPlayableOutput* output)
{
    ProcessOutputs(&output, 1, true, false, m_InManualUpdate);
}

void Animator::WritePass(AnimationPlayableOutput* output)
{
    ProcessOutputs(&output, 1, false, true, m_InManualUpdate);
}

// When both steps are asked for, the whole batch is evaluated, with its callbacks, before the
// first transform of the write step is written.
void Animator::ProcessOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool evaluate, bool write, bool manual)
{
    if (evaluate)
        EvaluateOutputs(outputs, count, manual);
    if (write)
        WriteOutputs(outputs, count, manual);
}

// Turns outputs into one entry per animator, on the main thread, because IsInitialized may build a
// graph here. Outputs without an animator or a source are left out, as are disabled animators
// outside a manual update, ones that cannot be initialised and ones the culling excludes. Several
// outputs of one animator become several sources of its entry.
void Animator::CollectJobs(AnimationPlayableOutput* const* outputs, int32_t count, bool evaluating, bool manual,
                           AnimatorPassBatch& batch)
{
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationPlayableOutput* output = outputs[i];
        AnimationOutputTarget* target = output != nullptr ? output->GetTarget() : nullptr;
        Animator* animator = target != nullptr ? target->AsAnimator() : nullptr;
        if (animator == nullptr || output->GetLiveSourcePlayable() == nullptr)
            continue;
        if (!manual && !animator->m_InManualUpdate && !animator->GetEnabled())
            continue;
        if (!animator->IsInitialized())
            continue;
        // The mode that skips everything leaves an unseen animator out of evaluation, except while
        // m_FirstEval is set, so that it gets its first evaluation even if it has not been seen.
        if (evaluating && animator->m_CullingMode == kAnimatorSkipAllWhenInvisible && !animator->m_Visible &&
            (animator->m_AvatarMemory == nullptr || !animator->m_AvatarMemory->m_FirstEval))
            continue;
        // No unseen animator is written, whatever its mode. With the middle mode the state
        // machines and root motion therefore go on while the transforms keep their last pose; one
        // that always animates counts as visible.
        if (!evaluating && !animator->m_Visible)
            continue;
        AnimationPlayable* source = ResolveSourcePlayable(output->GetLiveSourcePlayable());
        if (source == nullptr)
            continue;
        const bool controller = source == animator->m_ControllerPlayable;
        // Only an animator of several outputs can have an entry already.
        auto at = batch.entries.end();
        if (animator->m_BoundOutputs.size() > 1)
            at = std::find_if(batch.entries.begin(), batch.entries.end(), [&](const AnimatorJobEntry& e) { return e.animator == animator; });
        if (at != batch.entries.end())
        {
            // The animator's own controller goes to the front, because EvaluateEntry takes the
            // first source as the base, without looking at its weight, and lays the others over
            // it.
            if (controller)
                at->sources.insert(at->sources.begin(), {output->GetWeight(), source});
            else
                at->sources.emplace_back(output->GetWeight(), source);
            continue;
        }
        AnimatorJobEntry& entry = batch.entries.emplace_back();
        entry.animator = animator;
        entry.animatorID = animator->GetInstanceID();
        entry.sources.emplace_back(output->GetWeight(), source);
        if (GameObject* go = animator->GetGameObjectPtr())
            if (Transform* transform = go->QueryComponent<Transform>())
            {
                // Makes sure that there is a hierarchy whose address can serve as the grouping
                // key. Animators without a transform keep key 0 and end up in one group together.
                transform->EnsureHierarchy();
                entry.hierarchy = reinterpret_cast<uintptr_t>(transform->GetHierarchy());
                entry.own = transform;
            }
        PlayableGraph* graph = output->GetGraph();
        entry.delta = graph != nullptr ? static_cast<float>(graph->GetLastDelta()) : 0.0f;
    }
}

// Binds on the main thread, evaluates on jobs, then calls out in two rounds. Events and state
// machine messages of all animators come first, the move passes follow, so a move handler finds
// the whole batch evaluated. Each round looks the animators up again, because an earlier handler
// may have destroyed or reset any of them.
void Animator::EvaluateOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool manual)
{
    AnimatorPassBatch batch;
    CollectJobs(outputs, count, true, manual, batch);
    if (batch.entries.empty())
        return;
    for (AnimatorJobEntry& entry : batch.entries)
    {
        Animator& animator = *entry.animator;
        if (animator.m_AvatarMemory != nullptr)
            animator.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
        // Binding reads the hierarchy and allocates: done on the main thread. A tree that asks
        // for a rebind is found by the job, which leaves it for the main thread (below).
        const bool bound = animator.m_EvaluationOutput == nullptr;
        if (bound)
            animator.BindController();
        // A fresh bind has replaced the constant that the trees of other graphs were allocated
        // against, so it forces them to be allocated again; otherwise only new ones are.
        animator.AllocateForeignSources(entry, bound);
        animator.EnsureExtraOutput(entry);
        ++animator.m_EvaluationCount;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &Animator::EvaluateJobItem, &batch, static_cast<int32_t>(batch.entries.size()));
    WaitForJobFence(fence);
    for (AnimatorJobEntry& entry : batch.entries)
        if (entry.needsRebind)
        {
            entry.animator->BindController();
            entry.animator->AllocateForeignSources(entry, true);
            entry.animator->EnsureExtraOutput(entry);
            entry.animator->EvaluateEntry(entry);
        }

    {
        // Handlers may ask for objects to be destroyed at once. The scope holds that back while
        // the loop and the code that called the handlers are still using them.
        DisallowImmediateDestroyScope noImmediateDestruction(1);
        for (AnimatorJobEntry& entry : batch.entries)
        {
            Animator* animator = LiveAnimator(entry);
            if (animator == nullptr || !animator->HasLiveRuntimeData())
                continue;
            animator->FireAnimationEvents(entry);
            if (!animator->HasLiveRuntimeData())
                continue;
            // A copy, because a handler may cause m_ControllerPlayables to be collected again. Its
            // pointers are good only as long as the graph exists, hence the question before each
            // call.
            const std::vector<AnimatorControllerPlayable*> controllers = animator->m_ControllerPlayables;
            for (AnimatorControllerPlayable* controller : controllers)
                if (animator->HasLiveRuntimeData())
                    controller->SendStateMachineMessages(kStateMachineMessagesOfEvaluation);
        }
    }
    for (AnimatorJobEntry& entry : batch.entries)
    {
        Animator* animator = LiveAnimator(entry);
        if (animator == nullptr || !animator->HasLiveRuntimeData())
            continue;
        animator->MovePass();
        for (AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
            controller->FirstUpdateComplete();
        // A visible animator gets this call from FinishWrite. An unseen one never gets there,
        // because CollectJobs leaves it out of the write pass.
        if (!animator->m_Visible && animator->m_AvatarMemory != nullptr)
            orvane::animation::UpdateFirstEval(*animator->m_AvatarMemory, entry.delta);
    }
}

void Animator::AllocateForeignSources(AnimatorJobEntry& entry, bool force)
{
    // The own graph's playables are bound by BindController; the trees of other graphs' outputs
    // are bound here, when new or after a rebind.
    PlayableGraph* own = GetGraph();
    if (!m_EvaluationConstant.valid)
        return;
    for (const auto& source : entry.sources)
        if (source.second->GetGraph() != own && (force || !source.second->IsAllocated()))
            AllocateTree(*source.second, m_EvaluationConstant);
}

void Animator::EnsureExtraOutput(const AnimatorJobEntry& entry)
{
    // The output further outputs evaluate into before they are laid over the first (released
    // with the bindings).
    if (entry.sources.size() > 1 && m_ExtraOutput == nullptr && m_Bindings != nullptr)
    {
        const orvane::animation::ValueArrayConstant& values = *m_Bindings->clipBindingSet->valueConstant;
        m_ExtraOutput = orvane::animation::CreateEvaluationOutput(values, 0u, false, 0u, m_Allocator);
        m_ExtraUnwritten = orvane::animation::CreateValueArrayMask(values, m_Allocator);
    }
}

// Runs on a job thread, where nothing may be bound. One source that asks for a rebind holds back
// the whole entry, because all sources of an animator share the same constant; EvaluateOutputs
// then binds and evaluates it after the jobs.
void Animator::EvaluateJobItem(void* batch, unsigned index)
{
    AnimatorJobEntry& entry = static_cast<AnimatorPassBatch*>(batch)->entries[index];
    for (const auto& source : entry.sources)
        if (source.second->NeedsRebind())
        {
            entry.needsRebind = true;
            return;
        }
    entry.animator->EvaluateEntry(entry);
}

// Evaluates one animator without touching a transform, so that entries can run side by side. The
// first source fills the output and further ones are laid over it. A human pose then has its root
// evaluated, the root motion is turned into world space and added to m_AvatarX, and the clip
// states are gathered for the events.
void Animator::EvaluateEntry(AnimatorJobEntry& entry)
{
    // Set to zero first, so that an animator without bindings or without root motion leaves no
    // movement of the previous frame for the move pass to apply.
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f(0, 0, 0);
    if (m_EvaluationOutput == nullptr)
        return;
    orvane::animation::AvatarInput& input = *m_AvatarInput;
    input.deltaTime = entry.delta;
    input.linearVelocityBlending = m_LinearVelocityBlending;
    input.stabilizeFeet = m_StabilizeFeet;
    input.pivotFactor = m_FeetPivotActive;
    AnimationEvaluationInput evaluationInput;
    evaluationInput.avatarInput = &input;
    AnimationEvaluationResult result{m_EvaluationOutput, false};
    bool first = true;
    for (const auto& [weight, playable] : entry.sources)
    {
        if (first)
        {
            playable->PreEvaluate(m_EvaluationConstant, result);
            AnimationPlayable::PrepareEvaluationOutput(m_EvaluationConstant, *m_EvaluationOutput);
            playable->Evaluate(m_EvaluationConstant, evaluationInput, result);
            first = false;
            continue;
        }
        // A further output is laid over what is there by its weight, where it wrote. Its tree is
        // prepared even when it adds nothing, which takes its changed connections as bound.
        AnimationEvaluationResult extra{m_ExtraOutput, false};
        playable->PreEvaluate(m_EvaluationConstant, extra);
        if (m_ExtraOutput == nullptr || weight <= 0.0f)
            continue;
        AnimationPlayable::PrepareEvaluationOutput(m_EvaluationConstant, *m_ExtraOutput);
        playable->Evaluate(m_EvaluationConstant, evaluationInput, extra);
        orvane::animation::ValueArrayMaskFill(*m_ExtraUnwritten, 1);
        // Base and result are the same array, so further outputs stack in list order, each over
        // the outcome of those before it. A weight above 1 counts as 1: 1.5 blends like 1, while
        // 0.25 is used as it is.
        orvane::animation::ValueArrayLayerBlend(*m_EvaluationOutput->values, *m_ExtraOutput->values, *m_ExtraOutput->mask, false,
                                                *m_EvaluationOutput->values, *m_ExtraUnwritten, std::min(weight, 1.0f));
    }
    AnimationPlayable::FinishEvaluation(m_EvaluationConstant, input, *m_EvaluationOutput);
    // Taken from the first source alone. The further ones report into a result of their own, so
    // they cannot switch foot stabilisation on or off.
    input.runFootStabilization = result.applyFootIK;
    float humanScale = 1.0f;
    if (IsHumanBound() && m_EvaluationConstant.avatar != nullptr && m_EvaluationOutput->pose != nullptr && m_AvatarMemory != nullptr)
    {
        const orvane::animation::AvatarConstant& avatar = *m_EvaluationConstant.avatar;
        humanScale = avatar.m_Human->m_Scale;
        // The evaluated pose is the one the write pass retargets; the root turns around the feet.
        orvane::human::HumanPose& pose = *m_AvatarWorkspace->humanPoses[1];
        pose = *m_EvaluationOutput->pose;
        // The clips place the pose on their motion transform, which the root motion moves the
        // avatar by: the pose is taken relative to it on the ground (its height and tilt kept),
        // or the body would travel twice (and the feet, planted in the clip, would pull the pivot
        // back by the whole motion).
        orvane::math::xform ground = m_EvaluationOutput->motion->motionX;
        // Only the height is taken out of the motion transform before it is removed from the pose.
        // With an unturned motionX at (2, 1, 3), ground is (2, 0, 3), and a root at (2, 1, 3.5)
        // becomes (0, 1, 0.5): the travel is gone and the height of 1 remains. The goals get the
        // same treatment, so feet and body stay together.
        ground.t.y = 0.0f;
        ground.s = {1.0f, 1.0f, 1.0f, 0.0f};
        pose.m_RootX = orvane::math::InverseCompose(ground, pose.m_RootX);
        for (orvane::human::HumanGoal& goal : pose.m_GoalArray)
            goal.m_X = orvane::math::InverseCompose(ground, goal.m_X);
        orvane::animation::EvaluateAvatarRoot(avatar, input, *m_AvatarMemory, *m_AvatarOutput, *m_AvatarWorkspace);
        orvane::math::float3& target = m_EvaluationOutput->motion->targetX.t;
        // Brings the target to the size of this avatar: with a human scale of 0.9 a target at (0,
        // 0, 2) becomes (0, 0, 1.8).
        target = {target.x * humanScale, target.y * humanScale, target.z * humanScale, 0.0f};
    }

    // Root motion of a human or of a generic rig with a root-motion bone, in world space.
    if ((m_EvaluationConstant.isGenericWithRootMotion || m_EvaluationConstant.isHuman) && m_EvaluationOutput->motion != nullptr &&
        m_AvatarMemory != nullptr)
    {
        orvane::math::xform& avatarX = m_AvatarMemory->m_AvatarX;
        const orvane::animation::MotionOutput& motion = *m_EvaluationOutput->motion;
        const Quaternionf q = NormalizeSafe(ToQuaternion(avatarX.q));
        // Motion is first scaled by the avatar and the human scale, then turned into world space.
        // With avatar scale 2, human scale 1 and a half turn about y, a step of (0, 0, 0.1)
        // becomes (0, 0, -0.2). Angular velocity is only turned, because a turning rate does not
        // depend on size.
        const Vector3f s = ToVector(avatarX.s) * humanScale;
        auto scaled = [&](const Vector3f& v) { return Vector3f(v.x * s.x, v.y * s.y, v.z * s.z); };
        m_DeltaPosition = RotateVectorByQuat(q, scaled(ToVector(orvane::animation::GetMotionDeltaPosition(motion))));
        m_Velocity = RotateVectorByQuat(q, scaled(ToVector(motion.velocity)));
        m_AngularVelocity = RotateVectorByQuat(q, ToVector(motion.angularVelocity));
        // The avatar moves by the frame's motion.
        avatarX.t.x += m_DeltaPosition.x;
        avatarX.t.y += m_DeltaPosition.y;
        avatarX.t.z += m_DeltaPosition.z;
        // The frame's turn is multiplied on the right, which applies it in the avatar's own frame.
        // Normalising each time keeps rounding errors from building up over many frames.
        const Quaternionf turned = NormalizeSafe(q * ToQuaternion(orvane::animation::GetMotionDeltaRotation(motion)));
        avatarX.q = {turned.x, turned.y, turned.z, turned.w};
    }
    if (m_FireEvents)
        for (const auto& source : entry.sources)
            source.second->CollectClipStates(entry.clipStates, 1.0f);
}

void Animator::FireAnimationEvents(AnimatorJobEntry& entry)
{
    // A handler may evaluate the animator again and come back here. That nested call fires
    // nothing, so events cannot call themselves without end.
    if ((m_Reentrancy & kInEvents) != 0)
        return;
    PassScope scope(*this, kInEvents);
    const int32_t self = GetInstanceID();
    if (m_FireEvents)
        for (const AnimationClipState& state : entry.clipStates)
        {
            if (state.clip == nullptr || !state.fire)
                continue;
            FireClipEvents(*state.clip, state.previousTime, state.currentTime, state.speed, true, *this);
            // A handler may have destroyed or reset the animator.
            if (Object::IDToPointer(self) != this || !HasLiveRuntimeData())
                break;
        }
    entry.clipStates.clear();
}

// Settles who moves the animator. A component that receives the move message or a state machine
// behaviour takes the movement over; only when neither did, and root motion is on, is it applied
// here. Afterwards the curves of the animator's own transform are written and m_AvatarX is read
// back from the scene.
void Animator::MovePass()
{
    PassScope scope(*this, kInMovePass);
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    bool moved = false;
    {
        // A receiver may destroy objects: they go once the pass is over.
        DisallowImmediateDestroyScope noImmediateDestruction(1);
        if (HasMoveReceiver(*go))
        {
            MessageData none;
            go->SendMessage(kOnAnimatorMove, none);
            moved = true;
        }
        // A receiver may change the list: the behaviours of the controllers as the pass began (kept
        // on the stack for the usual one or few, without an allocation a frame).
        constexpr size_t kInline = 4;
        AnimatorControllerPlayable* inlineControllers[kInline];
        std::vector<AnimatorControllerPlayable*> manyControllers;
        AnimatorControllerPlayable* const* controllers = inlineControllers;
        const size_t controllerCount = m_ControllerPlayables.size();
        if (controllerCount <= kInline)
            std::copy(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), inlineControllers);
        else
        {
            manyControllers = m_ControllerPlayables;
            controllers = manyControllers.data();
        }
        for (size_t i = 0; i < controllerCount; ++i)
            if (HasLiveRuntimeData() && controllers[i]->SendStateMachineMessages(kStateMachineMessageMove))
                moved = true;
    }
    // A receiver may have reset the animator, in which case the bindings and the output used below
    // no longer exist.
    if (!HasLiveRuntimeData())
        return;
    if (!moved && m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    Transform* transform = go->QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // The curves of the animator's own transform (path ""): its scale always, its position and
    // rotation unless root motion moves it.
    if (m_OwnTransformBound && m_Bindings != nullptr && m_EvaluationOutput != nullptr)
    {
        const orvane::animation::ValueArray& values = *m_EvaluationOutput->values;
        const int32_t self = transform->GetInstanceID();
        // Counted over all bindings and not only those of the own transform, because the slots
        // number all values of a kind. If the second position binding is the animator's own, its
        // value is at index 1.
        uint32_t counters[4] = {};
        bool changed = false;
        for (size_t i = 0; i < m_BoundTransforms.size(); ++i)
        {
            const int32_t type = TransformValueType(m_Bindings->transformBindings[i].attribute);
            if (type == 0)
                continue;
            const uint32_t index = counters[type]++;
            if (m_BoundTransforms[i] != self)
                continue;
            if (type == 1 && !m_ApplyRootMotion && index < values.m_PositionCount)
                transform->SetLocalPositionWithoutNotification(ToVector(values.m_PositionValues[index]));
            else if (type == 2 && !m_ApplyRootMotion && index < values.m_QuaternionCount)
                transform->SetLocalRotationWithoutNotification(ToQuaternion(values.m_QuaternionValues[index]));
            else if (type == 3 && index < values.m_ScaleCount)
                transform->SetLocalScaleWithoutNotification(ToVector(values.m_ScaleValues[index]));
            else
                continue;
            changed = true;
        }
        // The setters above keep their changes pending. One flush here tells listeners once,
        // however many of position, rotation and scale were written.
        if (changed)
            transform->FlushPendingChanges(0);
    }
    // The scene has the last word. If root motion was not applied, or a receiver placed the object
    // elsewhere, the position EvaluateEntry worked out is dropped and the next frame starts from
    // where the object really stands.
    if (m_AvatarMemory != nullptr)
    {
        const Vector3f p = transform->GetPosition();
        const Quaternionf q = transform->GetRotation();
        m_AvatarMemory->m_AvatarX.t = {p.x, p.y, p.z, 0.0f};
        m_AvatarMemory->m_AvatarX.q = {q.x, q.y, q.z, q.w};
    }
}

// The answer is remembered only when no MonoBehaviour sits on the object; with one present it is
// asked for again every time. The callbacks for added and removed components put the remembered
// value back to -1.
bool Animator::HasMoveReceiver(GameObject& go)
{
    if (m_MoveReceiver >= 0)
        return m_MoveReceiver != 0;
    const bool receives = go.WillHandleMessage(kOnAnimatorMove);
    bool scripted = false;
    for (size_t i = 0; i < go.GetComponentCount() && !scripted; ++i)
        scripted = go.GetComponentAtIndex(i).Is<MonoBehaviour>();
    if (!scripted)
        m_MoveReceiver = receives ? 1 : 0;
    return receives;
}

// Offers the frame's motion to the object's other components first and moves the transform itself
// only if none of them took it. Outside the move pass it does nothing, which the kInMovePass flag
// set by MovePass controls.
void Animator::ApplyBuiltinRootMotion()
{
    if ((m_Reentrancy & kInMovePass) == 0 || m_AvatarMemory == nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    RootMotionData data;
    // The two parts are of different kinds: the position is this frame's step, while the rotation
    // is the full orientation after the frame's turn.
    data.positionDelta = m_DeltaPosition;
    data.rotation = NormalizeSafe(ToQuaternion(m_AvatarMemory->m_AvatarX.q));
    data.gravityWeight = m_EvaluationOutput != nullptr && m_EvaluationOutput->motion != nullptr ? m_EvaluationOutput->motion->gravityWeight : 0.0f;
    MessageData message;
    message.SetPointer(&data, kOnAnimatorMoveBuiltin.parameterType);
    go->SendMessage(kOnAnimatorMoveBuiltin, message);
    // A component that took the motion sets data.applied. With both velocities exactly zero the
    // transform is not written either, so an animator standing still causes no transform change.
    if (data.applied || !HasLiveRuntimeData() || (IsZero(m_Velocity) && IsZero(m_AngularVelocity)))
        return;
    if (Transform* transform = go->QueryComponent<Transform>())
        transform->SetPositionAndRotation(ToVector(m_AvatarMemory->m_AvatarX.t), data.rotation);
}

// Writes the batch in up to three rounds: human animators after their first IK solve, those whose
// IK callbacks ran once more, and all others last. Every round goes over all groups, and
// writePending picks the entries that belong to it. FinishWrite then does the remaining work of
// each animator on the main thread.
void Animator::WriteOutputs(AnimationPlayableOutput* const* outputs, int32_t count, bool manual)
{
    AnimatorPassBatch batch;
    CollectJobs(outputs, count, false, manual, batch);
    if (batch.entries.empty())
        return;
    for (AnimatorJobEntry& entry : batch.entries)
        ++entry.animator->m_WriteCount;
    // Grouped by hierarchy; within a group the animators keep their collected order.
    std::stable_sort(batch.entries.begin(), batch.entries.end(),
                     [](const AnimatorJobEntry& a, const AnimatorJobEntry& b) { return a.hierarchy < b.hierarchy; });
    // Cuts the sorted entries into runs with the same key: keys 7, 7, 9 give the groups [0, 2) and
    // [2, 3). Each group becomes one job item, so two threads never write into the same hierarchy.
    for (uint32_t begin = 0; begin < batch.entries.size();)
    {
        uint32_t end = begin + 1;
        while (end < batch.entries.size() && batch.entries[end].hierarchy == batch.entries[begin].hierarchy)
            ++end;
        batch.groups.emplace_back(begin, end);
        begin = end;
    }
    // Human animators: retargeting and the first IK solve on the jobs, their writes; then the IK
    // callbacks on the main thread, and the solve and writes again for those whose callbacks ran.
    bool anyHuman = false;
    for (AnimatorJobEntry& entry : batch.entries)
    {
        entry.human = entry.animator->HumanPoseSolvable();
        entry.writePending = entry.ikNeeded = entry.human;
        anyHuman = anyHuman || entry.human;
    }
    const int32_t entryCount = static_cast<int32_t>(batch.entries.size());
    if (anyHuman)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &Animator::HumanPoseJobItem, &batch, entryCount);
        WaitForJobFence(fence);
        // Changed only between jobs, after the wait, because every IK job reads it. The wait also
        // makes sure that retargeting is finished before the solve begins on its result.
        batch.ikFirst = true;
        ScheduleJobForEach(fence, &Animator::IKJobItem, &batch, entryCount);
        WaitForJobFence(fence);
        // The transforms are written before the IK callbacks, so that a handler which reads bone
        // positions sees this frame's pose and not the last one.
        RunWriteJobs(batch);
    }
    if (RunIKCallbackPasses(batch))
    {
        bool solve = false;
        for (AnimatorJobEntry& entry : batch.entries)
        {
            // A callback may have released the animator's data: it is left alone then.
            Animator* animator = LiveAnimator(entry);
            entry.human = entry.human && animator != nullptr && animator->HumanPoseSolvable();
            entry.writePending = entry.ikNeeded = entry.human && entry.ikCalled;
            solve = solve || entry.ikNeeded;
        }
        if (solve)
        {
            batch.ikFirst = false;
            JobFence fence;
            ScheduleJobForEach(fence, &Animator::IKJobItem, &batch, entryCount);
            WaitForJobFence(fence);
            RunWriteJobs(batch);
        }
    }
    // The other animators' writes.
    bool others = false;
    for (AnimatorJobEntry& entry : batch.entries)
    {
        // Animators that are gone are left out here, and WriteEntry returns at once for one whose
        // output a callback has released.
        entry.writePending = !entry.human && LiveAnimator(entry) != nullptr;
        others = others || entry.writePending;
    }
    if (others)
        RunWriteJobs(batch);

    DisallowImmediateDestroyScope noImmediateDestruction(1);
    for (AnimatorJobEntry& entry : batch.entries)
        if (Animator* animator = LiveAnimator(entry))
            animator->FinishWrite(entry.delta);
}

void Animator::RunWriteJobs(AnimatorPassBatch& batch)
{
    JobFence fence;
    ScheduleJobForEach(fence, &Animator::WriteJobItem, &batch, static_cast<int32_t>(batch.groups.size()));
    WaitForJobFence(fence);
}

// The pose and IK jobs dereference all of these without asking again, so entry.human may be set
// only from this answer and has to be renewed after callbacks.
bool Animator::HumanPoseSolvable() const
{
    return HasLiveRuntimeData() && IsHumanBound() && m_EvaluationConstant.avatar != nullptr && m_EvaluationOutput->pose != nullptr &&
           m_AvatarMemory != nullptr && m_AvatarInput != nullptr;
}

void Animator::HumanPoseJobItem(void* context, unsigned index)
{
    AnimatorJobEntry& entry = static_cast<AnimatorPassBatch*>(context)->entries[index];
    if (!entry.human)
        return;
    Animator& self = *entry.animator;
    // The base pose is kept unless a controller blends several layers.
    bool keepBase = true;
    for (const AnimatorControllerPlayable* controller : self.m_ControllerPlayables)
        keepBase = keepBase && (controller == nullptr || !controller->IsInitialized() || controller->GetLayerCount() <= 1);
    orvane::animation::RetargetHumanPose(*self.m_EvaluationConstant.avatar, *self.m_AvatarInput, *self.m_AvatarWorkspace,
                                         *self.m_AvatarMemory, *self.m_AvatarOutput, keepBase);
}

void Animator::IKJobItem(void* context, unsigned index)
{
    AnimatorPassBatch& batch = *static_cast<AnimatorPassBatch*>(context);
    AnimatorJobEntry& entry = batch.entries[index];
    if (!entry.human || !entry.ikNeeded)
        return;
    // Cleared when the work is taken, so a second round solves only the entries that WriteOutputs
    // has marked anew.
    entry.ikNeeded = false;
    Animator& self = *entry.animator;
    const orvane::animation::AvatarConstant& avatar = *self.m_EvaluationConstant.avatar;
    orvane::animation::EvaluateHumanIK(avatar, *self.m_AvatarInput, *self.m_AvatarWorkspace, *self.m_AvatarMemory, *self.m_AvatarOutput,
                                       batch.ikFirst);
    // Repeated after each solve, because WriteEntry and WriteSkeletonPose read the skeleton pose
    // of the workspace and would otherwise write the bones as they were before IK.
    orvane::animation::WriteHumanSkeletonPose(avatar, *self.m_AvatarInput, *self.m_AvatarWorkspace, *self.m_AvatarMemory,
                                              *self.m_AvatarOutput);
}

// The layers form the outer loop, so layer 0 of all animators is called before layer 1 of any. The
// number of layers is the largest found among the human animators, and LayerHasIKPass rejects
// those a controller does not have. The result tells whether a callback pass ran at all, which
// decides on the second solve.
bool Animator::RunIKCallbackPasses(AnimatorPassBatch& batch)
{
    const auto humanAnimator = [](const AnimatorJobEntry& entry) -> Animator* {
        Animator* animator = LiveAnimator(entry);
        if (animator == nullptr || !animator->HasLiveRuntimeData())
            return nullptr;
        const Avatar* avatar = animator->GetAvatar();
        return avatar != nullptr && avatar->IsHuman() ? animator : nullptr;
    };
    int32_t layers = 0;
    for (const AnimatorJobEntry& entry : batch.entries)
        if (Animator* animator = humanAnimator(entry))
            for (const AnimatorControllerPlayable* controller : animator->m_ControllerPlayables)
                layers = std::max(layers, controller != nullptr ? controller->GetLayerCount() : 0);
    bool ran = false;
    for (int32_t layer = 0; layer < layers; ++layer)
        for (AnimatorJobEntry& entry : batch.entries)
            // A callback may have destroyed or reset any animator of the batch.
            if (Animator* animator = humanAnimator(entry); animator != nullptr && animator->LayerHasIKPass(layer))
            {
                animator->IKCallbackPass(layer);
                entry.ikCalled = ran = true;
            }
    return ran;
}

bool Animator::LayerHasIKPass(int32_t layer) const
{
    for (const AnimatorControllerPlayable* controller : m_ControllerPlayables)
    {
        const orvane::animation::ControllerConstant* constant = controller != nullptr ? controller->GetControllerConstant() : nullptr;
        if (constant != nullptr && controller->IsInitialized() && layer >= 0 && layer < controller->GetLayerCount() &&
            constant->m_LayerArray[layer]->m_IKPass)
            return true;
    }
    return false;
}

// Components get a message carrying the layer, then the state machine behaviours get theirs. What
// handlers set through the IK setters goes into the workspace's pose, ahead of the second solve.
// The controllers are copied because a handler may change the list.
void Animator::IKCallbackPass(int32_t layer)
{
    PassScope scope(*this, kInIKPass);
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    DisallowImmediateDestroyScope noImmediateDestruction(1);
    if (go->WillHandleMessage(kOnAnimatorIK))
    {
        MessageData data;
        data.SetInt(layer, kOnAnimatorIK.parameterType);
        go->SendMessage(kOnAnimatorIK, data);
    }
    const std::vector<AnimatorControllerPlayable*> controllers = m_ControllerPlayables;
    for (AnimatorControllerPlayable* controller : controllers)
        if (HasLiveRuntimeData())
            controller->SendStateMachineMessages(kStateMachineMessageIK);
}

void Animator::WriteJobItem(void* context, unsigned index)
{
    AnimatorPassBatch& batch = *static_cast<AnimatorPassBatch*>(context);
    // One item handles a whole hierarchy, its entries one after another in collected order. The
    // shared order counter only has to give each write a different number and publishes no other
    // data, so relaxed ordering is enough.
    const auto [begin, end] = batch.groups[index];
    for (uint32_t i = begin; i < end; ++i)
        if (batch.entries[i].writePending)
            batch.entries[i].animator->WriteEntry(batch.entries[i], batch.writeOrder.fetch_add(1, std::memory_order_relaxed));
}

// Takes one of two routes. With a bound skeleton pose only the exposed transforms are written;
// otherwise a human animator's bones come first and the curve values after them, so a curve on a
// bone's transform has the last word. The setters send no notification here; FinishWrite flushes
// the changes on the main thread.
void Animator::WriteEntry(AnimatorJobEntry& entry, int32_t order)
{
    entry.writePending = false;
    m_LastWriteThread = static_cast<uint64_t>(Thread::CurrentThreadID());
    m_LastWriteOrder = order;
    if (m_EvaluationOutput == nullptr || m_Bindings == nullptr)
        return;
    if (m_SkeletonLocal != nullptr)
    {
        WriteSkeletonPose(entry);
        return;
    }
    // A human animator's skeleton: the avatar pose's local transforms from the second node on
    // (the first, the root, is the move pass's).
    if (entry.human && m_AvatarWorkspace != nullptr && m_AvatarWorkspace->skeletonPose != nullptr)
    {
        const orvane::skeleton::SkeletonPose& pose = *m_AvatarWorkspace->skeletonPose;
        const size_t nodes = std::min<size_t>(m_AvatarTransforms.size(), pose.m_Count);
        for (size_t n = 1; n < nodes; ++n)
        {
            Transform* t = m_AvatarTransforms[n];
            if (t == nullptr || t == entry.own)
                continue;
            // Only position and rotation come from the human skeleton. The scale of a bone changes
            // here only if a scale curve is bound to its transform.
            t->SetLocalPositionWithoutNotification(ToVector(pose.m_X[n].t));
            t->SetLocalRotationWithoutNotification(NormalizeSafe(ToQuaternion(pose.m_X[n].q)));
        }
    }
    const orvane::animation::ValueArray& values = *m_EvaluationOutput->values;
    // The same running slots as in BindController. Dropped and destroyed transforms are null but
    // still counted, so the values after them stay in place.
    uint32_t counters[4] = {};
    const size_t count = m_BoundTransformPointers.size();
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t type = TransformValueType(m_Bindings->transformBindings[i].attribute);
        if (type == 0)
            continue;
        const uint32_t index = counters[type]++;
        // A transform destroyed since the binding is null here.
        Transform* t = m_BoundTransformPointers[i];
        // The animator's own transform is the move pass's.
        if (t == nullptr || t == entry.own)
            continue;
        if (type == 1 && index < values.m_PositionCount)
            t->SetLocalPositionWithoutNotification(ToVector(values.m_PositionValues[index]));
        else if (type == 2 && index < values.m_QuaternionCount)
            t->SetLocalRotationWithoutNotification(ToQuaternion(values.m_QuaternionValues[index]));
        else if (type == 3 && index < values.m_ScaleCount)
            t->SetLocalScaleWithoutNotification(ToVector(values.m_ScaleValues[index]));
    }
}

namespace
{
// The affine columns carry no usable fourth component, so the matrix's bottom row is set here: 0
// for the three axes and 1 for the translation.
void AffineToMatrix(const orvane::skeleton::AffineTransform& a, Matrix4x4f& m)
{
    const orvane::math::float4* columns[4] = {&a.c0, &a.c1, &a.c2, &a.c3};
    for (int c = 0; c < 4; ++c)
        m.SetColumn(c, Vector4f(columns[c]->x, columns[c]->y, columns[c]->z, c == 3 ? 1.0f : 0.0f));
}

// The reverse step drops the bottom row, which is 0, 0, 0, 1 in an affine matrix and so carries no
// information.
void MatrixToAffine(const Matrix4x4f& m, orvane::skeleton::AffineTransform& a)
{
    orvane::math::float4* columns[4] = {&a.c0, &a.c1, &a.c2, &a.c3};
    for (int c = 0; c < 4; ++c)
        *columns[c] = {m.Get(0, c), m.Get(1, c), m.Get(2, c), 0.0f};
}

// The global poses of a local pose: transforms (for rotations) and matrices (node 0's taken as
// given, the rest composed as transforms compose).
void SkeletonPoseToGlobal(const orvane::skeleton::Skeleton& skeleton, const orvane::skeleton::SkeletonPose& local,
                          const Matrix4x4f& rootMatrix, orvane::skeleton::SkeletonPose& global, orvane::skeleton::AffinePose& affineLocal,
                          orvane::skeleton::AffinePose& affineGlobal, Matrix4x4f* matrices)
{
    // The pose is carried to global space twice because each form has its use. A scaled parent
    // over a rotated child can give a shear, which a matrix can hold but a position, rotation and
    // scale cannot, while the transform form yields a clean rotation directly.
    orvane::skeleton::LocalToGlobalXformPose(skeleton, local, global);
    orvane::skeleton::XformPoseToAffinePose(local, affineLocal);
    // Placed between the two steps on purpose: the conversion above has just filled node 0 from
    // the local pose, and the composition below has to start from the given matrix, which may hold
    // a shear from the parents of the root.
    MatrixToAffine(rootMatrix, affineLocal.m_X[0]);
    orvane::skeleton::LocalToGlobalAffinePose(skeleton, affineLocal, affineGlobal);
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
        AffineToMatrix(affineGlobal.m_X[n], matrices[n]);
}
}  // namespace

// Plays the animator over the avatar's skeleton: it builds the local pose, carries it to global
// space and writes only the exposed transforms. It relies on entry.own having been placed by the
// move pass already.
void Animator::WriteSkeletonPose(AnimatorJobEntry& entry)
{
    // The constant bound with the pose (a change of the avatar releases both first).
    const orvane::animation::AvatarConstant* constant = m_SkeletonConstant;
    const orvane::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    orvane::skeleton::SkeletonPose& local = *m_SkeletonLocal;
    // The evaluated values into their nodes through the node triples, the avatar's skeleton pose
    // where no value drives a part; a human animator's retargeted skeleton below the root.
    VEXRA_ASSERT(m_NodeValueIndexes.size() == skeleton.m_Count);
    const orvane::skeleton::SkeletonPose* rest = constant->m_AvatarSkeletonPose.Get();
    if (rest != nullptr && rest->m_Count == local.m_Count)
        orvane::skeleton::CopyXformPose(*rest, local);
    orvane::animation::ValueArray& values = *m_EvaluationOutput->values;
    const orvane::animation::TransformValues evaluated{values.m_PositionValues.Get(), values.m_QuaternionValues.Get(), values.m_ScaleValues.Get()};
    orvane::animation::ValuesToSkeletonPose(skeleton, local, evaluated, m_NodeValueIndexes.data(), local, nullptr, 0);
    if (entry.human && m_AvatarWorkspace != nullptr && m_AvatarWorkspace->skeletonPose != nullptr &&
        m_AvatarWorkspace->skeletonPose->m_Count == local.m_Count)
        for (uint32_t n = 1; n < local.m_Count; ++n)
            local.m_X[n] = m_AvatarWorkspace->skeletonPose->m_X[n];
    // Node 0 stands where the animator's transform is (which the move pass has moved).
    Matrix4x4f rootMatrix = Matrix4x4f::identity;
    if (entry.own != nullptr && m_AvatarMemory != nullptr)
    {
        // These reads depend on the parents of entry.own as well. They belong to the same
        // hierarchy, which no other job item writes during this round.
        const Vector3f p = entry.own->GetPosition();
        const Quaternionf q = entry.own->GetRotation();
        const Vector3f sc = entry.own->GetLossyScale();
        m_AvatarMemory->m_AvatarX = {{p.x, p.y, p.z, 0.0f}, {q.x, q.y, q.z, q.w}, {sc.x, sc.y, sc.z, 0.0f}};
        rootMatrix = entry.own->GetLocalToWorldMatrix();
    }
    if (m_AvatarMemory != nullptr)
        local.m_X[0] = m_AvatarMemory->m_AvatarX;
    SkeletonPoseToGlobal(skeleton, local, rootMatrix, *m_SkeletonGlobal, *m_SkeletonAffine[0], *m_SkeletonAffine[1],
                         m_SkeletonMatrices.data());
    // The exposed transforms, relative to the root.
    const orvane::skeleton::SkeletonPose& global = *m_SkeletonGlobal;
    for (const ExposedTransform& exposed : m_ExposedTransforms)
    {
        Transform* t = exposed.transform;
        if (t == nullptr || t == entry.own)
            continue;
        // An exposed transform is a direct child of the game object, while its node may lie deep
        // in the skeleton. Its local pose is therefore the node's global pose seen from node 0,
        // not the node's own local one.
        const orvane::math::xform x = orvane::math::InverseCompose(global.m_X[0], global.m_X[exposed.poseNode]);
        t->SetLocalPositionWithoutNotification(ToVector(x.t));
        t->SetLocalRotationWithoutNotification(NormalizeSafe(ToQuaternion(x.q)));
        if (exposed.node >= 0 && m_NodeScaleAnimated[static_cast<size_t>(exposed.node)] != 0)
            t->SetLocalScaleWithoutNotification(ToVector(x.s));
    }
    // Set last, when matrices and global poses are complete, because from then on
    // GetSkeletonGlobalPose hands them out directly.
    if (m_AvatarMemory != nullptr)
        m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// Gives the global matrices of all nodes and the rotation of one. After a write they point into
// the animator's own buffer, which the next write changes and a release empties. Otherwise they
// are a private copy that the caller must return through ReleaseSkeletonPoseCopy. On false the
// result stays empty.
bool Animator::GetSkeletonGlobalPose(int32_t node, SkeletonGlobalPose& pose) const
{
    pose = SkeletonGlobalPose{};
    if (m_HasTransformHierarchy || m_SkeletonLocal == nullptr || m_AvatarMemory == nullptr || node < 0 ||
        static_cast<uint32_t>(node) >= m_SkeletonLocal->m_Count)
        return false;
    const orvane::animation::AvatarConstant* constant = m_SkeletonConstant;
    const orvane::skeleton::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    pose.count = static_cast<int32_t>(skeleton.m_Count);
    if (m_AvatarMemory->m_SkeletonPoseOutputReady)
    {
        pose.matrices = m_SkeletonMatrices.data();
        pose.nodeRotation = NormalizeSafe(ToQuaternion(m_SkeletonGlobal->m_X[node].q));
        return true;
    }
    // Not written this frame: the default pose at "m_AvatarX", in temporary job memory.
    orvane::memory::OrvaneAllocator scratch(MemLabel::TempJobAlloc);
    orvane::skeleton::SkeletonPose* local = orvane::skeleton::AllocXformPose(skeleton, scratch);
    orvane::skeleton::SkeletonPose* global = orvane::skeleton::AllocXformPose(skeleton, scratch);
    orvane::skeleton::AffinePose* affineLocal = orvane::skeleton::AllocAffinePose(skeleton, scratch);
    orvane::skeleton::AffinePose* affineGlobal = orvane::skeleton::AllocAffinePose(skeleton, scratch);
    if (const orvane::skeleton::SkeletonPose* defaults = constant->m_DefaultPose.Get())
        orvane::skeleton::CopyXformPose(*defaults, *local);
    const orvane::math::xform& root = m_AvatarMemory->m_AvatarX;
    local->m_X[0] = root;
    Matrix4x4f rootMatrix;
    rootMatrix.SetTRS(ToVector(root.t), NormalizeSafe(ToQuaternion(root.q)), ToVector(root.s));
    // The matrices have an allocation of their own because they outlive this call, unlike the
    // scratch poses freed below.
    pose.privateCopy = static_cast<Matrix4x4f*>(
        VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, sizeof(Matrix4x4f) * skeleton.m_Count, alignof(Matrix4x4f)));
    SkeletonPoseToGlobal(skeleton, *local, rootMatrix, *global, *affineLocal, *affineGlobal, pose.privateCopy);
    pose.matrices = pose.privateCopy;
    pose.nodeRotation = NormalizeSafe(ToQuaternion(global->m_X[node].q));
    orvane::skeleton::FreeAffinePose(affineGlobal, scratch);
    orvane::skeleton::FreeAffinePose(affineLocal, scratch);
    orvane::skeleton::FreeXformPose(global, scratch);
    orvane::skeleton::FreeXformPose(local, scratch);
    return true;
}

// Fits both kinds of result: only a private copy is freed, while matrices that belong to the
// animator are left alone. Resetting the struct means that a second call frees nothing.
void Animator::ReleaseSkeletonPoseCopy(SkeletonGlobalPose& pose)
{
    if (pose.privateCopy != nullptr)
        VEXRA_FREE(MemLabel::TempJobAlloc, pose.privateCopy);
    pose = SkeletonGlobalPose{};
}

// Does the main-thread part of writing that the jobs leave over: curves on fields of components,
// which may call AwakeFromLoad on their objects, and the notification for the transforms. An
// inactive object or one whose data was released by a callback is left as it is.
void Animator::FinishWrite(float delta)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy() || !HasLiveRuntimeData())
        return;
    PassScope scope(*this, kInWrites);
    // The float and object-reference curves' values into their targets (an unbound curve, or one
    // whose target went away, is skipped).
    if (m_EvaluationOutput != nullptr)
    {
        const orvane::animation::ValueArray& values = *m_EvaluationOutput->values;
        const size_t count = std::min<size_t>(m_FloatCurves.size(), values.m_FloatCount);
        const size_t objectCount = std::min<size_t>(m_ObjectCurves.size(), values.m_IntCount);
        // Each object whose fields changed is told once after a run of its curves, as a load of
        // mode 16 (the telling may destroy nothing: immediate destruction is disallowed).
        Object* changed = nullptr;
        // Tells the previous object when the next changed one is a different object. For changes
        // on A, A, B, A the calls go to A, B and A: the first when B arrives, the second when A
        // returns, and the third from the closing call with null.
        auto tell = [&](Object* next) {
            if (changed != nullptr && changed != next)
                changed->AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
            changed = next;
        };
        DisallowImmediateDestroyScope noImmediateDestruction(1);
        for (size_t i = 0; i < count; ++i)
        {
            const BoundCurve& curve = m_FloatCurves[i];
            if (curve.bindType != 0 && SetBoundFloatValue(curve, values.m_FloatValues[i]))
                tell(curve.targetObject);
        }
        for (size_t i = 0; i < objectCount; ++i)
        {
            const BoundCurve& curve = m_ObjectCurves[i];
            if (curve.bindType != 0 && SetBoundReferenceValue(curve, values.m_IntValues[i], m_ObjectCurveTypes[i]))
                tell(curve.targetObject);
        }
        tell(nullptr);
    }
    // The changes the write jobs kept pending are told once, for the whole hierarchy.
    if (Transform* transform = go->QueryComponent<Transform>())
        transform->FlushPendingChanges(0);
    if (m_AvatarMemory != nullptr)
        orvane::animation::UpdateFirstEval(*m_AvatarMemory, delta);
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    RefreshVisibilityTracking();
}

// Renderers are remembered by id, so one that has been destroyed resolves to null and is skipped.
void Animator::UntrackRenderers()
{
    for (int32_t id : m_TrackedRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            Object::RemoveEvent(renderer, &Animator::OnRendererEvent, this);
    m_TrackedRenderers.clear();
}

// Without renderer services or without tracked renderers the answer is false, so a culling
// animator with nothing to draw counts as unseen.
bool Animator::AnyTrackedRendererVisible() const
{
    const AnimationRendererServices* services = GetAnimationRendererServices();
    if (services == nullptr || services->isVisible == nullptr)
        return false;
    for (int32_t id : m_TrackedRenderers)
        if (Object* renderer = Object::IDToPointer(id); renderer != nullptr && services->isVisible(*renderer))
            return true;
    return false;
}

// The old listeners are removed first, so refreshing twice does not register a renderer twice. An
// animator that always animates tracks nothing and is simply taken as visible.
void Animator::RefreshVisibilityTracking()
{
    UntrackRenderers();
    if (m_CullingMode == kAnimatorAnimateAlways)
    {
        SetVisible(true);
        return;
    }
    if (GameObject* go = GetGameObjectPtr())
    {
        std::vector<Object*> renderers;
        CollectRenderersBelow(*go, renderers);
        for (Object* renderer : renderers)
        {
            Object::AddEvent(renderer, &Animator::OnRendererEvent, this);
            m_TrackedRenderers.push_back(renderer->GetInstanceID());
        }
    }
    SetVisible(AnyTrackedRendererVisible());
}

// Kind 0 makes the animator visible without asking further. Kind 1 has to ask the remaining
// renderers, because another one may still be seen. Kind 2 takes the sender out of the list for
// good.
void Animator::OnRendererEvent(void* userData, void* sender, int32_t eventKind)
{
    Animator& self = *static_cast<Animator*>(userData);
    switch (eventKind)
    {
        case 0:
            self.SetVisible(true);
            break;
        case 1:
            self.SetVisible(self.AnyTrackedRendererVisible());
            break;
        case 2:
        {
            // The sender is removed before visibility is asked for, so that a renderer on its way
            // out is not counted. The last id fills its place, as the order of the list has no
            // meaning.
            const int32_t id = static_cast<Object*>(sender)->GetInstanceID();
            auto at = std::find(self.m_TrackedRenderers.begin(), self.m_TrackedRenderers.end(), id);
            if (at != self.m_TrackedRenderers.end())
            {
                *at = self.m_TrackedRenderers.back();
                self.m_TrackedRenderers.pop_back();
            }
            self.SetVisible(self.AnyTrackedRendererVisible());
            break;
        }
        default:
            break;
    }
}

// An unseen animator writes no transforms, so when it comes into view its pose is brought up to
// date at once and not in the next frame. m_Visible is set before the passes because CollectJobs
// tests it. During another pass, or without its own output and controller, only the flag and the
// culling state change.
void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (becameVisible && m_Output != nullptr && m_ControllerPlayable != nullptr && m_Reentrancy == 0)
    {
        // Read before m_FirstEval is set below, or it would always be true. When evaluation went
        // on while unseen, the last result is still current and a write is enough.
        const bool force = m_CullingMode == kAnimatorSkipAllWhenInvisible || (m_AvatarMemory != nullptr && m_AvatarMemory->m_FirstEval);
        if (m_AvatarMemory != nullptr)
        {
            m_AvatarMemory->m_FirstEval = true;
            m_AvatarMemory->m_SkeletonPoseOutputReady = false;
        }
        if (force)
            EvaluatePass(m_Output);
        WritePass(m_Output);
    }
    SendCullingState();
}

void Animator::SendCullingState()
{
    // Only the mode that skips evaluation culls its sources. In the other modes they keep the
    // state 1, because they are evaluated whether seen or not.
    const bool culled = m_CullingMode == kAnimatorSkipAllWhenInvisible && !m_Visible;
    for (AnimationPlayableOutput* output : m_BoundOutputs)
        if (Playable* source = output->GetLiveSourcePlayable())
            source->SetPlayState(culled ? 0 : 1);
}

// Steps the animator outside the director's frames. In playback it restores the recorded state for
// m_PlaybackTime and evaluates it; otherwise it evaluates the given time and, while recording,
// stores the frame that results.
void Animator::Update(float deltaTime)
{
    if (!IsInitialized())
        return;
    PlayableGraph* graph = GetGraph();
    if (graph == nullptr || m_ControllerPlayable == nullptr)
        return;
    if (m_RecorderMode == kAnimatorRecorderPlayback)
    {
        orvane::animation::AvatarMemory* avatar = nullptr;
        orvane::animation::ControllerMemory* controller = nullptr;
        m_Playback.PlaybackFrame(m_PlaybackTime, avatar, controller);
        // When the playback has no frame to give, the mode falls back to none and nothing is
        // evaluated, so the next call steps normally.
        if (avatar == nullptr)
        {
            m_RecorderMode = kAnimatorRecorderNone;
            return;
        }
        if (m_AvatarMemory != nullptr)
            *m_AvatarMemory = *avatar;
        if (controller != nullptr && m_ControllerPlayable->RestoreMemory(*controller))
            m_ControllerPlayable->PoseRestoredMemory();
        // The restored state is evaluated as it stands: no time passes.
        const bool was = m_InManualUpdate;
        // The earlier value is put back afterwards, not plain false, so that an update made from
        // within another leaves the outer one's flag standing.
        m_InManualUpdate = true;
        graph->Evaluate(0.0);
        m_InManualUpdate = was;
        return;
    }
    // The speed scales the state machines' steps (the controller playable's input), not the graph.
    const float delta = deltaTime;
    {
        // The passes of the graph's output take a disabled animator too.
        const bool was = m_InManualUpdate;
        m_InManualUpdate = true;
        graph->Evaluate(delta);
        m_InManualUpdate = was;
    }
    // Evaluating runs handlers, which may have released the runtime data or detached the output;
    // either of these clears the pointer.
    if (m_ControllerPlayable == nullptr)
        return;
    m_ControllerPlayable->FirstUpdateComplete();
    if (m_AvatarMemory != nullptr)
    {
        orvane::animation::UpdateFirstEval(*m_AvatarMemory, delta);
        // Recorded last, so that the stored frame holds the state after this step. A frame the
        // recorder refuses ends the recording.
        if (m_RecorderMode == kAnimatorRecorderRecord &&
            !m_Playback.RecordFrame(*m_AvatarMemory, m_ControllerPlayable->GetControllerMemory(), delta))
            m_RecorderMode = kAnimatorRecorderNone;
    }
}

void Animator::StartRecording(int32_t frameCount)
{
    // 0 or less records unbounded; the playback's own -1 means no frame storage, which would
    // refuse every frame.
    m_Playback.SetCapacity(frameCount > 0 ? frameCount : 0);
    m_RecorderMode = kAnimatorRecorderRecord;
}

// Ends a recording only; a playback in progress is not touched. The frames stay in m_Playback,
// which StartPlayback then reads.
void Animator::StopRecording()
{
    if (m_RecorderMode == kAnimatorRecorderRecord)
        m_RecorderMode = kAnimatorRecorderNone;
}

// Refused when the playback's start is -1. Called during a recording it also ends that, because
// both share m_RecorderMode.
void Animator::StartPlayback()
{
    if (m_Playback.GetStart() == -1)
        return;
    m_RecorderMode = kAnimatorRecorderPlayback;
    m_PlaybackTime = 0.0f;
}

void Animator::StopPlayback()
{
    if (m_RecorderMode != kAnimatorRecorderPlayback)
        return;
    m_RecorderMode = kAnimatorRecorderNone;
    // The controller steps again from the state it was left in.
    if (m_ControllerPlayable != nullptr)
        if (orvane::animation::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
            memory->m_InPlayback = false;
}

// --- Parameters ---

template <class Call>
int32_t Animator::ForEachControllerPlayable(Call call) const
{
    // Reports the missing output only when there is neither an own output nor one of another
    // graph. Below, all controllers are called even after one has failed, and their codes are
    // combined with OR; an empty list gives 0.
    if (m_Output == nullptr && m_BoundOutputs.empty())
        return kAnimatorHasNoOutput;
    int32_t code = 0;
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        code |= call(*controller);
    return code;
}

int32_t Animator::SetFloat(int32_t id, float value)
{
    return ForEachControllerPlayable([&](AnimatorControllerPlayable& c) { return c.SetFloat(static_cast<uint32_t>(id), value); });
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    return ForEachControllerPlayable([&](AnimatorControllerPlayable& c) { return c.SetBool(static_cast<uint32_t>(id), value); });
}

// Setters reach all controllers, but a value can be read from only one, the first in the order of
// the bound outputs. value is set to false beforehand, so it is defined even when the call fails.
int32_t Animator::GetBool(int32_t id, bool& value) const
{
    value = false;
    if (m_ControllerPlayables.empty())
        return kAnimatorHasNoOutput;
    return m_ControllerPlayables.front()->GetBool(static_cast<uint32_t>(id), value);
}

// Only the three parameter codes have a text; for any other code nothing is logged. Each text
// holds exactly one %s, which the single argument of the Format call relies on.
void Animator::ReportParameterError(int32_t code, const char* name) const
{
    const char* format = code == kParameterIsControlledByCurve ? "Parameter '%s' is controlled by a curve."
                         : code == kParameterDoesNotExist     ? "Parameter '%s' does not exist."
                         : code == kParameterTypeMismatch     ? "Parameter type '%s' does not match."
                                                              : nullptr;
    if (format != nullptr)
        WarningStringObject(Format(format, name != nullptr ? name : "").c_str(), GetInstanceID());
}

// A hash cannot be turned back into its name, so the warning shows the number itself, for example
// "Parameter 'Hash 123' does not exist."
void Animator::ReportParameterErrorByID(int32_t code, int32_t id) const
{
    ReportParameterError(code, Format("Hash %d", id).c_str());
}

// The calls by name hash the name and use the same route as the calls by id. They differ in the
// warning, which can quote the name the caller gave.
void Animator::SetFloatByName(const char* name, float value)
{
    if (const int32_t code = SetFloat(AnimatorNameHash(name), value); code != kParameterOK)
        ReportParameterError(code, name);
}

void Animator::SetBoolByName(const char* name, bool value)
{
    if (const int32_t code = SetBool(AnimatorNameHash(name), value); code != kParameterOK)
        ReportParameterError(code, name);
}

void Animator::SetTriggerByName(const char* name)
{
    if (const int32_t code = SetTrigger(AnimatorNameHash(name)); code != kParameterOK)
        ReportParameterError(code, name);
}

void Animator::ResetTriggerByName(const char* name)
{
    if (const int32_t code = ResetTrigger(AnimatorNameHash(name)); code != kParameterOK)
        ReportParameterError(code, name);
}

// A parameter that is false and one that cannot be read both return false; only the logged warning
// tells them apart.
bool Animator::GetBoolByName(const char* name)
{
    bool value = false;
    if (const int32_t code = GetBool(AnimatorNameHash(name), value); code != kParameterOK)
        ReportParameterError(code, name);
    return value;
}

void Animator::SetFloatByID(int32_t id, float value)
{
    if (const int32_t code = SetFloat(id, value); code != kParameterOK)
        ReportParameterErrorByID(code, id);
}

void Animator::SetBoolByID(int32_t id, bool value)
{
    if (const int32_t code = SetBool(id, value); code != kParameterOK)
        ReportParameterErrorByID(code, id);
}

bool Animator::GetBoolByID(int32_t id)
{
    bool value = false;
    if (const int32_t code = GetBool(id, value); code != kParameterOK)
        ReportParameterErrorByID(code, id);
    return value;
}

// --- Look-at, IK and layers ---

namespace
{
bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// This is the workspace pose that EvaluateEntry overwrites with the evaluated one, so goals and
// weights set through it last only until the next evaluation. It is null while no human avatar is
// bound, which the callers test for.
orvane::human::HumanPose* Animator::IKPose() const
{
    return IsHumanBound() ? m_AvatarWorkspace->humanPoses[1] : nullptr;
}

// Slot 0 holds the clamp and slots 1 to 3 body, head and eyes, each already multiplied by the
// overall weight. Weight 0.5, body 0.8, head 1, eyes 0 and clamp 0.3 give {0.3, 0.4, 0.5, 0}. The
// product is limited and not its factors, so weight 2 with body 0.4 still gives 0.8.
void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp)
{
    weight = AnimatorScriptWeight(weight);
    m_LookAtWeight[1] = std::clamp(weight * AnimatorScriptWeight(body), 0.0f, 1.0f);
    m_LookAtWeight[2] = std::clamp(weight * AnimatorScriptWeight(head), 0.0f, 1.0f);
    m_LookAtWeight[3] = std::clamp(weight * AnimatorScriptWeight(eyes), 0.0f, 1.0f);
    m_LookAtWeight[0] = std::clamp(AnimatorScriptWeight(clamp), 0.0f, 1.0f);
    if (orvane::human::HumanPose* pose = IKPose())
        pose->m_LookAtWeight = {m_LookAtWeight[0], m_LookAtWeight[1], m_LookAtWeight[2], m_LookAtWeight[3]};
}

void Animator::SetLookAtPosition(const Vector3f& position)
{
    // A position that is not finite would reach the pose through the solve: it is refused.
    if (orvane::human::HumanPose* pose = IKPose(); pose != nullptr && IsFiniteVector(position))
        pose->m_LookAtPosition = {position.x, position.y, position.z, 0.0f};
}

// There are four goals, 0 to 3, and other indexes are ignored. The weight is also kept in the
// animator, so that it can be read back while no human pose is bound.
void Animator::SetIKPositionWeight(int32_t goal, float weight)
{
    if (goal < 0 || goal >= 4)
        return;
    m_IKPositionWeight[goal] = std::clamp(AnimatorScriptWeight(weight), 0.0f, 1.0f);
    if (orvane::human::HumanPose* pose = IKPose())
        pose->m_GoalArray[goal].m_WeightT = m_IKPositionWeight[goal];
}

void Animator::SetIKRotationWeight(int32_t goal, float weight)
{
    if (goal < 0 || goal >= 4)
        return;
    m_IKRotationWeight[goal] = std::clamp(AnimatorScriptWeight(weight), 0.0f, 1.0f);
    if (orvane::human::HumanPose* pose = IKPose())
        pose->m_GoalArray[goal].m_WeightR = m_IKRotationWeight[goal];
}

// The pose comes first when there is one. Since evaluation refills it, the result can differ from
// the weight last set, and the stored weight answers only without a pose.
float Animator::GetIKPositionWeight(int32_t goal) const
{
    if (goal < 0 || goal >= 4)
        return 0.0f;
    const orvane::human::HumanPose* pose = IKPose();
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightT : m_IKPositionWeight[goal];
}

float Animator::GetIKRotationWeight(int32_t goal) const
{
    if (goal < 0 || goal >= 4)
        return 0.0f;
    const orvane::human::HumanPose* pose = IKPose();
    return pose != nullptr ? pose->m_GoalArray[goal].m_WeightR : m_IKRotationWeight[goal];
}

void Animator::SetIKPosition(int32_t goal, const Vector3f& position)
{
    if (orvane::human::HumanPose* pose = IKPose(); pose != nullptr && goal >= 0 && goal < 4 && IsFiniteVector(position))
        pose->m_GoalArray[goal].m_X.t = {position.x, position.y, position.z, 0.0f};
}

// The rotation is normalised before it is stored, so a caller may pass one of another length: (0,
// 0, 0, 2) is stored as (0, 0, 0, 1). A component that is not finite refuses the whole rotation
// and the goal keeps its old one.
void Animator::SetIKRotation(int32_t goal, const Quaternionf& rotation)
{
    const bool finite = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w);
    if (orvane::human::HumanPose* pose = IKPose(); pose != nullptr && goal >= 0 && goal < 4 && finite)
    {
        const Quaternionf q = NormalizeSafe(rotation);
        pose->m_GoalArray[goal].m_X.q = {q.x, q.y, q.z, q.w};
    }
}

// Returns the origin without a human pose or for a goal outside 0 to 3, so a caller cannot tell
// that case from a goal that really lies there.
Vector3f Animator::GetIKPosition(int32_t goal) const
{
    const orvane::human::HumanPose* pose = IKPose();
    return pose != nullptr && goal >= 0 && goal < 4 ? ToVector(pose->m_GoalArray[goal].m_X.t) : Vector3f(0, 0, 0);
}

// The fallback is the identity and not all zeros, so that the caller always gets a rotation it can
// use.
Quaternionf Animator::GetIKRotation(int32_t goal) const
{
    const orvane::human::HumanPose* pose = IKPose();
    return pose != nullptr && goal >= 0 && goal < 4 ? ToQuaternion(pose->m_GoalArray[goal].m_X.q) : Quaternionf(0, 0, 0, 1);
}

void Animator::SetIKHintPosition(int32_t goal, const Vector3f& position)
{
    if (orvane::human::HumanPose* pose = IKPose(); pose != nullptr && goal >= 0 && goal < 4 && IsFiniteVector(position))
        pose->m_GoalArray[goal].m_HintT = {position.x, position.y, position.z, 0.0f};
}

// Unlike the goal weights, a hint weight lives only in the pose. Set while no human pose is bound,
// it is not remembered.
void Animator::SetIKHintPositionWeight(int32_t goal, float weight)
{
    if (orvane::human::HumanPose* pose = IKPose(); pose != nullptr && goal >= 0 && goal < 4)
        pose->m_GoalArray[goal].m_HintWeightT = std::clamp(AnimatorScriptWeight(weight), 0.0f, 1.0f);
}

// Goes to every listed controller, those of other graphs' outputs included. Only NaN is replaced
// here; the range of the weight and the layer index are left to the controllers.
void Animator::SetLayerWeight(int32_t layer, float weight)
{
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        controller->SetLayerWeight(layer, AnimatorScriptWeight(weight));
}

// Answers for the first controller alone, although the setter reaches all of them, and gives 0
// when there is none.
float Animator::GetLayerWeight(int32_t layer) const
{
    return m_ControllerPlayables.empty() ? 0.0f : m_ControllerPlayables.front()->GetLayerWeight(layer);
}

// Needs the animator's own controller to be set and built, but then sends the request to all
// listed controllers, so outputs of other graphs change state along with it.
void Animator::GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime)
{
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        controller->GotoState(layer, static_cast<uint32_t>(stateHash), false, normalizedTime, transitionDuration, transitionTime);
}

// Like the other getters this asks only the first controller; with none in the list there is no
// transition.
bool Animator::IsInTransition(int32_t layer) const
{
    return !m_ControllerPlayables.empty() && m_ControllerPlayables.front()->IsInTransition(layer);
}
