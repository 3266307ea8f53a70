#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/BuiltinMessages.h"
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
// Script weights: a NaN would pass every clamp below (comparisons with NaN are false) and reach
// the pose, so it counts as 0.
float AnimatorScriptWeight(float weight)
{
    return std::isnan(weight) ? 0.0f : weight;
}

int32_t AnimatorNameHash(const char* name)
{
    return name != nullptr ? static_cast<int32_t>(CRC32::Compute(name, std::strlen(name))) : 0;
}
}  // namespace

Animator::Animator(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label), m_AvatarMemory(orvane::animation::CreateAvatarMemory(m_Allocator)), m_Playback(label)
{
}

Animator::~Animator()
{
    orvane::animation::DestroyAvatarMemory(m_AvatarMemory, m_Allocator);
}

void Animator::InitializeClass()
{
    auto release = [](Object* self, int32_t, MessageData&) { static_cast<Animator*>(self)->Rebind(); };
    MessageHandler& handler = MessageHandler::Get();
    for (MessageIdentifier* message : {&kOnDidModifyAnimatorController, &kOnDidModifyMotion, &kOnDidDeleteMotion, &kOnDidModifyAvatar})
        handler.RegisterMessageCallback(GetClassTypeStatic(), *message, release, nullptr);
    // New override clips: the playing states take them again, the bindings follow; the state
    // machines go on.
    handler.RegisterMessageCallback(
        GetClassTypeStatic(), kOnDidModifyOverrideClip,
        [](Object* object, int32_t, MessageData&) {
            Animator& self = *static_cast<Animator*>(object);
            if (self.m_ControllerPlayable == nullptr || self.m_Reentrancy != 0)
            {
                self.Rebind();
                return;
            }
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
    Super::AwakeFromLoad(mode);
    CheckStoredInput();
    Rebind();
}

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
    if (refused != nullptr && !m_StoredInputRefused)
        ErrorStringObject(Format("Animator '%s' plays nothing: %s.", GetName(), refused).c_str(), GetInstanceID());
    m_StoredInputRefused = refused != nullptr;
}

void Animator::MainThreadCleanup()
{
    UntrackRenderers();
    ReleaseRuntimeData();
    // Outputs of other graphs that still target this animator forget it.
    const std::vector<AnimationPlayableOutput*> outputs = m_BoundOutputs;
    for (AnimationPlayableOutput* output : outputs)
        output->DetachAnimator(this);
    m_BoundOutputs.clear();
    m_ControllerPlayables.clear();
    Super::MainThreadCleanup();
}

void Animator::AddToManager()
{
    if (PlayableGraph* graph = GetGraph(); graph != nullptr && m_ControllerPlayable != nullptr)
        graph->Play();
}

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
    Rebind();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.Get();
}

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
    const bool sameBase = controller != nullptr && current != nullptr &&
                          ResolveUnderlyingController(controller) == ResolveUnderlyingController(current) &&
                          ResolveUnderlyingController(controller) != nullptr;
    m_Controller = controller;
    if (sameBase && m_ControllerPlayable != nullptr && m_Reentrancy == 0)
    {
        // An override of the same base: the state machines go on, the clips are taken again.
        m_ControllerPlayable->SetControllerKeepState(controller);
        return;
    }
    Rebind();
}

void Animator::SetUpdateMode(int32_t mode)
{
    m_UpdateMode = mode;
    if (PlayableGraph* graph = GetGraph())
        graph->SetUpdateStage(mode == kAnimatorUpdateAnimatePhysics ? 0 : 3);
}

void Animator::SetSpeed(float speed)
{
    if (m_RecorderMode == kAnimatorRecorderNone)
        m_Speed = speed > 0.0f ? speed : 0.0f;
    else
        m_Speed = speed;
    if (m_ControllerPlayable != nullptr)
    {
        if (orvane::animation::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
            memory->m_InPlayback = m_RecorderMode == kAnimatorRecorderRecord && m_Speed < 0.0f;
        m_ControllerPlayable->SetSpeed(m_Speed);
    }
}

PlayableGraph* Animator::GetGraph() const
{
    return m_Graph.IsValid() ? PlayableGraph::FromHandle(m_Graph) : nullptr;
}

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
        CollectControllerPlayables();
        if (RuntimeAnimatorController* controller = m_Controller.Get())
        {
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
        if (IsAddedToManager() && m_ControllerPlayable != nullptr)
            graph->Play();
    }
    return m_ControllerPlayable != nullptr && m_ControllerPlayable->IsInitialized();
}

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
    if (RuntimeAnimatorController* controller = PPtr<RuntimeAnimatorController>::FromInstanceID(m_UsedController).GetIfLoaded())
        controller->RemoveUser(*this);
    if (Avatar* avatar = PPtr<Avatar>::FromInstanceID(m_UsedAvatar).GetIfLoaded())
        avatar->RemoveUser(*this);
    m_UsedController = m_UsedAvatar = 0;
    ReleaseBindings();
    PlayableGraph* graph = GetGraph();
    if (m_Output != nullptr)
        m_Output->SetTarget(nullptr);
    m_Output = nullptr;
    m_ControllerPlayable = nullptr;
    if (graph != nullptr)
        PlayableGraph::Destroy(m_Graph);
    m_Graph = HandleOfGraph{};
    CollectControllerPlayables();
}

void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    for (AnimationPlayableOutput* output : m_BoundOutputs)
    {
        // Through pass-through playables to the first real one.
        Playable* source = output->GetLiveSourcePlayable();
        for (int guard = 0; source != nullptr && guard < 256; ++guard)
        {
            if (AnimatorControllerPlayable* controller = dynamic_cast<AnimatorControllerPlayable*>(source))
            {
                m_ControllerPlayables.push_back(controller);
                m_LayerCountMaximum = std::max(m_LayerCountMaximum, controller->IsInitialized() ? controller->GetLayerCount() : 0);
                break;
            }
            if (dynamic_cast<AnimationPlayable*>(source) != nullptr || source->GetInputCount() == 0)
                break;
            source = source->GetInput(0);
        }
    }
}

void Animator::AddOutput(AnimationPlayableOutput* output)
{
    if (output == nullptr || std::find(m_BoundOutputs.begin(), m_BoundOutputs.end(), output) != m_BoundOutputs.end())
        return;
    m_BoundOutputs.push_back(output);
    CollectControllerPlayables();
}

void Animator::RemoveOutput(AnimationPlayableOutput* output)
{
    std::erase(m_BoundOutputs, output);
    if (output == m_Output)
        m_ControllerPlayable = nullptr;
    CollectControllerPlayables();
}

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
        if (std::none_of(paths.begin(), paths.end(), [&](const auto& p) { return p.first == hash; }))
            paths.emplace_back(hash, node.transform);
        for (size_t i = node.transform->GetChildrenCount(); i-- > 0;)
        {
            Transform& child = node.transform->GetChild(i);
            const char* name = child.GetGameObject().GetName();
            pending.push_back({&child, node.path.empty() ? std::string(name) : node.path + "/" + name});
        }
    }
}

// Value type of a transform binding's attribute: 1 position, 2 and 4 rotation, 3 scale; 0 none.
int32_t TransformValueType(uint32_t attribute)
{
    return attribute == 1 ? 1 : (attribute == 2 || attribute == 4) ? 2 : attribute == 3 ? 3 : 0;
}
}  // namespace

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

size_t Animator::GetBoundTransformCount() const
{
    return static_cast<size_t>(std::count_if(m_BoundTransforms.begin(), m_BoundTransforms.end(), [](int32_t id) { return id != 0; }));
}

void Animator::BindController()
{
    ReleaseBindings();
    PlayableGraph* graph = GetGraph();
    if (m_ControllerPlayable == nullptr || !m_ControllerPlayable->IsInitialized() || graph == nullptr)
        return;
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
    uint32_t counters[4] = {};
    m_BoundTransforms.assign(m_Bindings->transformBindingCount, 0);
    for (uint64_t i = 0; i < m_Bindings->transformBindingCount; ++i)
    {
        const TransformBinding& b = m_Bindings->transformBindings[i];
        const int32_t type = TransformValueType(b.attribute);
        if (type == 0)
            continue;
        const uint32_t index = counters[type]++;
        auto at = std::find_if(paths.begin(), paths.end(), [&](const auto& p) { return p.first == b.pathHash; });
        if (at == paths.end())
            continue;  // a path nothing in the hierarchy has binds nothing
        Transform& t = *at->second;
        m_BoundTransforms[i] = t.GetInstanceID();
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

    m_EvaluationConstant = AnimationEvaluationConstant{};
    m_EvaluationConstant.valueConstant = bindings.valueConstant;
    m_EvaluationConstant.defaultValues = m_Defaults;
    m_EvaluationConstant.clipBindingSet = &bindings;
    m_EvaluationConstant.floatBindings = m_Bindings->floatBindings;
    m_EvaluationConstant.floatBindingCount = m_Bindings->floatBindingCount;
    m_EvaluationConstant.curveCountsFromBindingSet = bindings.curveCountSource == 4;
    m_EvaluationConstant.isGenericWithRootMotion = (bindings.flags & kClipBindingSetRootMotion) != 0;
    m_EvaluationConstant.valid = true;
    m_EvaluationOutput = orvane::animation::CreateEvaluationOutput(
        *bindings.valueConstant, m_EvaluationConstant.isGenericWithRootMotion ? 1u : 0u, false, 0u, m_Allocator);
    for (Playable* p : graph->GetPlayables())
        if (AnimationPlayable* a = dynamic_cast<AnimationPlayable*>(p))
        {
            a->DeallocateMemory();
            a->Allocate(m_EvaluationConstant);
        }
}

void Animator::ReleaseBindings()
{
    if (PlayableGraph* graph = GetGraph())
        for (Playable* p : graph->GetPlayables())
            if (AnimationPlayable* a = dynamic_cast<AnimationPlayable*>(p))
                a->DeallocateMemory();
    orvane::animation::DestroyEvaluationOutput(m_EvaluationOutput, m_Allocator);
    orvane::animation::DestroyValueArray(m_Defaults, m_Allocator);
    DestroyAnimationSetBindings(m_Bindings, m_Allocator);
    m_EvaluationOutput = nullptr;
    m_Defaults = nullptr;
    m_Bindings = nullptr;
    m_BoundTransforms.clear();
    m_EvaluationConstant = AnimationEvaluationConstant{};
}

void Animator::EvaluatePass(AnimationPlayableOutput* output)
{
    // Skipping everything while invisible, the first evaluation still happens.
    if (m_CullingMode == kAnimatorSkipAllWhenInvisible && !m_Visible && (m_AvatarMemory == nullptr || !m_AvatarMemory->m_FirstEval))
        return;
    ++m_EvaluationCount;
    AnimationPlayable* root = output != nullptr ? dynamic_cast<AnimationPlayable*>(output->GetLiveSourcePlayable()) : nullptr;
    if (root == nullptr)
        return;
    if (m_EvaluationOutput == nullptr || root->NeedsRebind())
        BindController();
    if (m_EvaluationOutput == nullptr)
        return;
    orvane::animation::AvatarInput input;
    input.deltaTime = GetGraph() != nullptr ? static_cast<float>(GetGraph()->GetLastDelta()) : 0.0f;
    AnimationEvaluationResult result{m_EvaluationOutput, false};
    root->PreEvaluate(m_EvaluationConstant, result);
    AnimationPlayable::PrepareEvaluationOutput(m_EvaluationConstant, *m_EvaluationOutput);
    AnimationEvaluationInput evaluationInput;
    evaluationInput.avatarInput = &input;
    root->Evaluate(m_EvaluationConstant, evaluationInput, result);
    AnimationPlayable::FinishEvaluation(m_EvaluationConstant, input, *m_EvaluationOutput);
}

void Animator::WritePass(AnimationPlayableOutput*)
{
    if (m_CullingMode != kAnimatorAnimateAlways && !m_Visible)
        return;
    ++m_WriteCount;
    if (m_EvaluationOutput == nullptr || m_Bindings == nullptr)
        return;
    PassScope scope(*this, kInWrites);
    const orvane::animation::ValueArray& values = *m_EvaluationOutput->values;
    uint32_t counters[4] = {};
    for (size_t i = 0; i < m_BoundTransforms.size(); ++i)
    {
        const int32_t type = TransformValueType(m_Bindings->transformBindings[i].attribute);
        if (type == 0)
            continue;
        const uint32_t index = counters[type]++;
        // A transform destroyed since the binding is skipped (its id no longer resolves).
        Transform* t = m_BoundTransforms[i] != 0 ? dynamic_cast<Transform*>(Object::IDToPointer(m_BoundTransforms[i])) : nullptr;
        if (t == nullptr)
            continue;
        if (type == 1 && index < values.m_PositionCount)
        {
            const auto& p = values.m_PositionValues[index];
            t->SetLocalPosition(Vector3f(p.x, p.y, p.z));
        }
        else if (type == 2 && index < values.m_QuaternionCount)
        {
            const auto& q = values.m_QuaternionValues[index];
            t->SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
        }
        else if (type == 3 && index < values.m_ScaleCount)
        {
            const auto& v = values.m_ScaleValues[index];
            t->SetLocalScale(Vector3f(v.x, v.y, v.z));
        }
    }
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    RefreshVisibilityTracking();
}

void Animator::UntrackRenderers()
{
    for (int32_t id : m_TrackedRenderers)
        if (Object* renderer = Object::IDToPointer(id))
            Object::RemoveEvent(renderer, &Animator::OnRendererEvent, this);
    m_TrackedRenderers.clear();
}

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

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (becameVisible && m_Output != nullptr && m_ControllerPlayable != nullptr && m_Reentrancy == 0)
    {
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
    const bool culled = m_CullingMode == kAnimatorSkipAllWhenInvisible && !m_Visible;
    for (AnimationPlayableOutput* output : m_BoundOutputs)
        if (Playable* source = output->GetLiveSourcePlayable())
            source->SetPlayState(culled ? 0 : 1);
}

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
        if (avatar == nullptr)
        {
            m_RecorderMode = kAnimatorRecorderNone;
            return;
        }
        if (m_AvatarMemory != nullptr)
            *m_AvatarMemory = *avatar;
        if (controller != nullptr)
            m_ControllerPlayable->RestoreMemory(*controller);
        // The restored state is evaluated as it stands: no time passes.
        graph->Evaluate(0.0);
        return;
    }
    // The speed scales the state machines' steps (the controller playable's input), not the graph.
    const float delta = deltaTime;
    graph->Evaluate(delta);
    if (m_ControllerPlayable == nullptr)
        return;
    m_ControllerPlayable->FirstUpdateComplete();
    if (m_AvatarMemory != nullptr)
    {
        orvane::animation::UpdateFirstEval(*m_AvatarMemory, delta);
        if (m_RecorderMode == kAnimatorRecorderRecord &&
            !m_Playback.RecordFrame(*m_AvatarMemory, m_ControllerPlayable->GetControllerMemory(), delta))
            m_RecorderMode = kAnimatorRecorderNone;
    }
}

void Animator::StartRecording(int32_t frameCount)
{
    m_Playback.SetCapacity(frameCount);
    m_RecorderMode = kAnimatorRecorderRecord;
}

void Animator::StopRecording()
{
    if (m_RecorderMode == kAnimatorRecorderRecord)
        m_RecorderMode = kAnimatorRecorderNone;
}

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

int32_t Animator::GetBool(int32_t id, bool& value) const
{
    value = false;
    if (m_ControllerPlayables.empty())
        return kAnimatorHasNoOutput;
    return m_ControllerPlayables.front()->GetBool(static_cast<uint32_t>(id), value);
}

void Animator::ReportParameterError(int32_t code, const char* name) const
{
    const char* format = code == kParameterIsControlledByCurve ? "Parameter '%s' is controlled by a curve."
                         : code == kParameterDoesNotExist     ? "Parameter '%s' does not exist."
                         : code == kParameterTypeMismatch     ? "Parameter type '%s' does not match."
                                                              : nullptr;
    if (format != nullptr)
        WarningStringObject(Format(format, name != nullptr ? name : "").c_str(), GetInstanceID());
}

void Animator::ReportParameterErrorByID(int32_t code, int32_t id) const
{
    ReportParameterError(code, Format("Hash %d", id).c_str());
}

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

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp)
{
    weight = AnimatorScriptWeight(weight);
    m_LookAtWeight[1] = std::clamp(weight * AnimatorScriptWeight(body), 0.0f, 1.0f);
    m_LookAtWeight[2] = std::clamp(weight * AnimatorScriptWeight(head), 0.0f, 1.0f);
    m_LookAtWeight[3] = std::clamp(weight * AnimatorScriptWeight(eyes), 0.0f, 1.0f);
    m_LookAtWeight[0] = std::clamp(AnimatorScriptWeight(clamp), 0.0f, 1.0f);
}

void Animator::SetIKPositionWeight(int32_t goal, float weight)
{
    if (goal >= 0 && goal < 4)
        m_IKPositionWeight[goal] = std::clamp(AnimatorScriptWeight(weight), 0.0f, 1.0f);
}

void Animator::SetIKRotationWeight(int32_t goal, float weight)
{
    if (goal >= 0 && goal < 4)
        m_IKRotationWeight[goal] = std::clamp(AnimatorScriptWeight(weight), 0.0f, 1.0f);
}

float Animator::GetIKPositionWeight(int32_t goal) const
{
    return goal >= 0 && goal < 4 ? m_IKPositionWeight[goal] : 0.0f;
}

float Animator::GetIKRotationWeight(int32_t goal) const
{
    return goal >= 0 && goal < 4 ? m_IKRotationWeight[goal] : 0.0f;
}

void Animator::SetLayerWeight(int32_t layer, float weight)
{
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        controller->SetLayerWeight(layer, AnimatorScriptWeight(weight));
}

float Animator::GetLayerWeight(int32_t layer) const
{
    return m_ControllerPlayables.empty() ? 0.0f : m_ControllerPlayables.front()->GetLayerWeight(layer);
}

void Animator::GotoState(int32_t layer, int32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime)
{
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return;
    for (AnimatorControllerPlayable* controller : m_ControllerPlayables)
        controller->GotoState(layer, static_cast<uint32_t>(stateHash), false, normalizedTime, transitionDuration, transitionTime);
}

bool Animator::IsInTransition(int32_t layer) const
{
    return !m_ControllerPlayables.empty() && m_ControllerPlayables.front()->IsInTransition(layer);
}
