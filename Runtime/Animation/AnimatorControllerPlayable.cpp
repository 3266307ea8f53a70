#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/BlendTreeConstant.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>
#include <limits>

using namespace orvane::animation;

uint32_t LargestStateClipCount(const StateMachineConstant& stateMachine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
        for (uint32_t m = 0; m < stateMachine.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = GetStateBlendTree(*stateMachine.m_StateConstantArray[s], m))
            {
                uint32_t clips = 0;
                for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                    clips += tree->m_NodeArray[n]->m_ClipID != kNoClip ? 1u : 0u;
                largest = std::max(largest, clips);
            }
    return largest;
}

AnimatorControllerPlayable* AnimatorControllerPlayable::Create(PlayableGraph* graph)
{
    AnimatorControllerPlayable* playable = VEXRA_NEW(AnimatorControllerPlayable, MemLabel::Director)();
    if (graph != nullptr)
        graph->AddPlayable(playable);
    return playable;
}

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    // The director stops here: the internal tree is advanced by the state machine step.
    SetFlag(kPlayableTraverseInputs, false);
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    ReleaseControllerData();
}

RuntimeAnimatorController* AnimatorControllerPlayable::GetController() const
{
    Object* object = m_Controller != 0 ? Object::IDToPointer(m_Controller) : nullptr;
    return object != nullptr && object->Is<RuntimeAnimatorController>() ? static_cast<RuntimeAnimatorController*>(object)
                                                                           : nullptr;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    const int32_t id = controller != nullptr ? controller->GetInstanceID() : 0;
    if (id == m_Controller)
        return;
    m_Controller = id;
    BindController();
    BuildGraph();
    m_RebindNeeded = true;
    m_JobSafe = controller != nullptr && controller->IsMultiThreadedStateMachine();
}

void AnimatorControllerPlayable::BindController()
{
    ReleaseControllerData();
    RuntimeAnimatorController* controller = GetController();
    if (controller == nullptr)
        return;
    const ControllerConstant* constant = controller->GetControllerConstant();
    // The records are laid out from the constant: only one that fits its own counts and the
    // controller's clips is used.
    if (constant != nullptr &&
        CheckControllerConstant(*constant, static_cast<uint32_t>(controller->GetAnimationClips().size())) != nullptr)
        constant = nullptr;
    if (constant == nullptr)
    {
        WarningStringObject(
            Format("The Animator Controller (%s) you have used is not valid. Animations will not play", controller->GetName()).c_str(),
            controller->GetInstanceID());
        return;
    }
    m_Input = CreateControllerInput(constant->m_LayerCount, m_Allocator);
    m_Memory = AllocControllerMemory(*constant, m_Allocator);
    m_Workspace = CreateControllerWorkspace(*constant, m_Allocator);
    if (m_Input == nullptr || m_Memory == nullptr || m_Workspace == nullptr)
    {
        ReleaseControllerData();
        return;
    }
    m_Constant = constant;
}

void AnimatorControllerPlayable::ReleaseControllerData()
{
    if (m_Input != nullptr)
        DestroyControllerInput(m_Input, m_Allocator);
    if (m_Memory != nullptr)
        FreeControllerMemory(m_Memory, m_Allocator);
    if (m_Workspace != nullptr)
        DestroyControllerWorkspace(m_Workspace, m_Allocator);
    m_Input = nullptr;
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
    m_CurveDriven.clear();
}

void AnimatorControllerPlayable::DestroyGraph()
{
    if (m_LayerMixer != nullptr && GetGraph() != nullptr)
        GetGraph()->DestroyPlayable(m_LayerMixer->GetHandle());
    m_LayerMixer = nullptr;
    m_Mixers.clear();
}

void AnimatorControllerPlayable::BuildGraph()
{
    DestroyGraph();
    PlayableGraph* graph = GetGraph();
    if (m_Constant == nullptr || graph == nullptr)
        return;
    m_LayerMixer = AnimationLayerMixerPlayable::Create(graph);
    if (GetInputCount() == 0)
        Playable::Connect(m_LayerMixer, this, 0, -1);
    else
    {
        Playable::DisconnectInput(this, 0);
        Playable::Connect(m_LayerMixer, this, 0, 0);
    }
    m_Mixers.assign(m_Constant->m_StateMachineCount, {});
    for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        m_Mixers[i].assign(m_Constant->m_StateMachineArray[i]->m_MotionSetCount, nullptr);

    for (uint32_t layerIndex = 0; layerIndex < m_Constant->m_LayerCount; ++layerIndex)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[layerIndex];
        const uint32_t machine = layer.m_StateMachineIndex;
        StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machine];
        memory.m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(graph);
        Playable::Connect(mixer, m_LayerMixer, 0, -1);
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(layerIndex), layerIndex == 0 ? 1.0f : m_Memory->m_LayerWeights[layerIndex]);
        AnimationMixerPlayable* current = AnimationMixerPlayable::Create(graph);
        AnimationMixerPlayable* next = AnimationMixerPlayable::Create(graph);
        Playable::Connect(current, mixer, 0, -1);
        Playable::Connect(next, mixer, 0, -1);
        Playable::Connect(AnimationPosePlayable::Create(graph), mixer, 0, -1);
        mixer->SetLayout(2);
        mixer->SetInputWeight(0, 1.0f);
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
        const uint32_t clips = LargestStateClipCount(*m_Constant->m_StateMachineArray[machine]);
        for (AnimationMixerPlayable* state : {current, next})
        {
            for (uint32_t k = 0; k < clips; ++k)
                Playable::Connect(AnimationClipPlayable::Create(graph, nullptr), state, 0, -1);
            Playable::Connect(AnimationPosePlayable::Create(graph), state, 0, -1);
            for (int32_t port = 0; port < state->GetInputCount(); ++port)
                state->SetInputWeight(port, 0.0f);
        }
        if (layer.m_StateMachineMotionSetIndex < m_Mixers[machine].size())
            m_Mixers[machine][layer.m_StateMachineMotionSetIndex] = mixer;
    }
    // Internal wiring never asks the animator to rebind.
    m_BindingsChanged = false;
    ApplyLayerWeights();
}

AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const
{
    if (stateMachine >= m_Mixers.size() || motionSet >= m_Mixers[stateMachine].size())
        return nullptr;
    return m_Mixers[stateMachine][motionSet];
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    if (m_Constant == nullptr || m_LayerMixer == nullptr)
        return;
    for (uint32_t i = 0; i < m_Constant->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[i];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[layer.m_StateMachineIndex];
        const float w = m_Memory->m_LayerWeights[i];
        const float a = memory.m_MotionSetAutoWeightArray.IsNull() ? 0.0f
                                                                   : memory.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(i), i == 0 ? 1.0f : w * a);
        if (AnimationLayerMixerPlayable::Layer* record = m_LayerMixer->GetLayer(static_cast<int32_t>(i)))
        {
            record->weight = i == 0 ? 1.0f : w;
            record->additive = layer.m_LayerBlendingMode == 1;
        }
    }
}

int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t type, bool setting, uint32_t& index) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return kAnimatorNotInitialized;
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    const int32_t found = FindValueIndex(parameters, id);
    if (found < 0 || parameters == nullptr || uint32_t(found) >= parameters->m_Count)
        return kParameterDoesNotExist;
    if (setting && uint32_t(found) < m_CurveDriven.size() && m_CurveDriven[found] != -1)
        return kParameterIsControlledByCurve;
    const ValueConstant& description = parameters->m_ValueArray[found];
    const bool boolean = type == 4;
    if (boolean ? (description.m_Type != 4 && description.m_Type != 9) : description.m_Type != type)
        return kParameterTypeMismatch;
    // The value's place in its section of the parameters (checked with the constant, checked
    // again: callers' ids reach here).
    const ValueArray& values = *m_Memory->m_Values;
    const uint32_t count = type == 1 ? values.m_FloatCount : type == 3 ? values.m_IntCount : values.m_BoolCount;
    if (description.m_Index >= count)
        return kParameterDoesNotExist;
    index = description.m_Index;
    return kParameterOK;
}

void* AnimatorControllerPlayable::ParameterSlot(uint32_t id, uint32_t type, bool setting, int32_t& result) const
{
    uint32_t index = 0;
    result = FindParameter(id, type, setting, index);
    if (result != kParameterOK)
        return nullptr;
    ValueArray& values = *m_Memory->m_Values;
    if (type == 1)
        return &values.m_FloatValues[index];
    if (type == 3)
        return &values.m_IntValues[index];
    return &values.m_BoolValues[index];
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    int32_t result = 0;
    if (float* slot = static_cast<float*>(ParameterSlot(id, 1, true, result)))
        *slot = value;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    int32_t result = 0;
    if (int32_t* slot = static_cast<int32_t*>(ParameterSlot(id, 3, true, result)))
        *slot = value;
    return result;
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    int32_t result = 0;
    if (bool* slot = static_cast<bool*>(ParameterSlot(id, 4, true, result)))
        *slot = value;
    return result;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    int32_t result = 0;
    const float* slot = static_cast<const float*>(ParameterSlot(id, 1, false, result));
    value = slot != nullptr ? *slot : 0.0f;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    int32_t result = 0;
    const int32_t* slot = static_cast<const int32_t*>(ParameterSlot(id, 3, false, result));
    value = slot != nullptr ? *slot : 0;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    int32_t result = 0;
    const bool* slot = static_cast<const bool*>(ParameterSlot(id, 4, false, result));
    value = slot != nullptr && *slot;
    return result;
}

int32_t AnimatorControllerPlayable::IsParameterControlledByCurve(uint32_t id) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return kAnimatorNotInitialized;
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    const int32_t found = FindValueIndex(parameters, id);
    if (found < 0)
        return kParameterDoesNotExist;
    return uint32_t(found) < m_CurveDriven.size() && m_CurveDriven[found] != -1 ? kParameterIsControlledByCurve : kParameterOK;
}

void AnimatorControllerPlayable::ReportParameterResult(int32_t result, const char* name) const
{
    const int32_t controller = m_Controller;
    if (result & kParameterTypeMismatch)
        WarningStringObject(Format("Parameter type '%s' does not match.", name).c_str(), controller);
    if (result & kParameterDoesNotExist)
        WarningStringObject(Format("Parameter '%s' does not exist.", name).c_str(), controller);
    if (result & kAnimatorNotInitialized)
        WarningStringObject("Animator has not been initialized.", controller);
    if (result & kParameterIsControlledByCurve)
        WarningStringObject(Format("Parameter '%s' is controlled by a curve.", name).c_str(), controller);
}

void AnimatorControllerPlayable::ReportParameterResultByID(int32_t result, uint32_t id) const
{
    ReportParameterResult(result, Format("Hash %d", static_cast<int32_t>(id)).c_str());
}

bool AnimatorControllerPlayable::ValidateLayer(int32_t layer) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return false;
    if (layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
    {
        WarningStringObject(Format("Invalid Layer Index '%d'", layer).c_str(), m_Controller);
        return false;
    }
    return true;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsInitialized() && m_Constant != nullptr ? static_cast<int32_t>(m_Constant->m_LayerCount) : 0;
}

core::string AnimatorControllerPlayable::GetLayerName(int32_t layer) const
{
    RuntimeAnimatorController* controller = GetController();
    if (controller == nullptr || !ValidateLayer(layer))
        return core::string();
    return controller->GetStringFromHash(m_Constant->m_LayerArray[layer]->m_Binding);
}

int32_t AnimatorControllerPlayable::GetLayerIndex(const char* name) const
{
    if (!IsInitialized() || m_Constant == nullptr || name == nullptr)
        return -1;
    return FindLayerByBinding(*m_Constant, CRC32::Compute(name, std::strlen(name)));
}

float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    if (!IsInitialized() || m_Constant == nullptr || layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
        return layer == 0 ? 1.0f : 0.0f;
    return m_Memory->m_LayerWeights[layer];
}

void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    if (!IsInitialized() || m_Constant == nullptr || layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
        return;
    m_Memory->m_LayerWeights[layer] = weight;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    if (!ValidateLayer(layer))
        return false;
    return m_Memory->m_StateMachineMemory[m_Constant->m_LayerArray[layer]->m_StateMachineIndex]->m_InTransition;
}

bool AnimatorControllerPlayable::HasState(int32_t layer, uint32_t stateID) const
{
    if (!ValidateLayer(layer))
        return false;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return FindStateByHash(*m_Constant->m_StateMachineArray[machine], stateID) >= 0;
}

bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateID, bool fixedTime, float time,
                                           float transitionDuration, float transitionOffset)
{
    if (!IsInitialized() || m_Constant == nullptr)
        return false;
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        for (uint32_t i = 0; layer == -1 && i < m_Constant->m_LayerCount; ++i)
        {
            const LayerConstant& candidate = *m_Constant->m_LayerArray[i];
            if (candidate.m_StateMachineMotionSetIndex == 0 &&
                FindStateByHash(*m_Constant->m_StateMachineArray[candidate.m_StateMachineIndex], stateID) >= 0)
                layer = static_cast<int32_t>(i);
        }
        if (layer == -1)
            WarningStringObject("Animator.GotoState: State could not be found", m_Controller);
    }
    if (!ValidateLayer(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    if (target.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
    {
        WarningStringObject("Animator.GotoState: Cannot find statemachine", m_Controller);
        return false;
    }
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        WarningStringObject("Calling Animator.GotoState on Synchronize layer", m_Controller);
        return false;
    }
    const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[target.m_StateMachineIndex];
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    if (time == -std::numeric_limits<float>::infinity())
    {
        if (!memory.m_InTransition && memory.m_CurrentStateIndex < machine.m_StateConstantCount)
        {
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (current.m_NameID == stateID || current.m_PathID == stateID || current.m_FullPathID == stateID)
                return true;
        }
        time = 0.0f;
    }
    memory.m_ActiveGotoState = true;
    GotoStateRequest& request = m_Input->gotoStates[layer];
    request.stateID = static_cast<int32_t>(stateID);
    request.normalizedTime = fixedTime ? 0.0f : time;
    request.fixedTime = fixedTime ? time : 0.0f;
    request.transitionDuration = transitionDuration;
    request.transitionOffset = transitionOffset;
    request.fixedTimeFlag = fixedTime;
    return true;
}

void AnimatorControllerPlayable::OnDestroy()
{
    DestroyGraph();
    ReleaseControllerData();
    AnimationPlayable::DeallocateMemory();
    AnimationPlayable::OnDestroy();
}
