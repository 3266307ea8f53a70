#pragma once
// The mutable records of one state machine's evaluation: StateMachineMemory (current and next
// state, times, transition progress; persistent), StateMachineScratch (the blend-tree inputs,
// outputs and workspaces of every motion set; per frame) and StateMachineResult (what one
// evaluation reports). All allocated through the caller's allocator.
//
// The memory is a blob record (one offset pointer, to the motion sets' auto weights): it and value
// arrays are written as relocatable blobs (8-byte offsets, this platform's byte order) by
// WriteStateMachineMemoryBlob / WriteValueArrayBlob, and cloned through them.
#include <cstdint>

#include "Runtime/AnimationEvaluation/BlendTreeEvaluation.h"
#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class BlobWriter;

namespace orvane::animation
{
// m_TransitionType bits.
constexpr uint32_t kTransitionNormal = 1;
constexpr uint32_t kTransitionEntry = 2;
constexpr uint32_t kTransitionExit = 4;

// State message bits of a result: enter, exit, update, move, IK, state machine enter and exit.
constexpr uint32_t kStateMessageEnter = 1;
constexpr uint32_t kStateMessageExit = 2;
constexpr uint32_t kStateMessageUpdate = 4;
constexpr uint32_t kStateMessageMove = 8;
constexpr uint32_t kStateMessageIK = 16;
constexpr uint32_t kStateMessageMachineEnter = 32;
constexpr uint32_t kStateMessageMachineExit = 64;
constexpr uint32_t kStateMessageUndecided = 128;

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = kTransitionNormal;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_InterruptedStatePreviousTime = 0.0f;
    float m_ExitStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_NextStateBaseDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_InterruptedStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_InterruptedStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    bool m_CleanAfterTransition = false;
    bool m_ResetPlayableGraph = false;
};
static_assert(sizeof(StateMachineMemory) == 120);

struct MotionSetScratch
{
    uint32_t m_Count = 0;
    BlendTreeInput** m_Queries = nullptr;
    BlendTreeOutput** m_LeafLists = nullptr;
    BlendTreeWorkspace** m_Scratch = nullptr;
};

struct StateMachineScratch
{
    MotionSetScratch* m_MotionSets = nullptr;
    const ValueArrayConstant* m_Values = nullptr;
    uint8_t* m_TriggerConsumed = nullptr;  // one flag per bool section value
    uint32_t m_LeafCapacity = 0;
};

struct StateMachineResult
{
    uint32_t m_CurrentStateMessages = kStateMessageUndecided;
    uint32_t m_NextStateMessages = kStateMessageUndecided;
    uint32_t m_InterruptedStateMessages = kStateMessageUndecided;
    void* m_Mixers = nullptr;  // the caller's per-motion-set mixers
    bool m_IKOnFeet = false;
    bool m_PoseInputUsed = false;
    bool m_Interrupted = false;
    bool m_ClipsBound = false;
    bool m_TransitionEnded = false;
};

// The run-time memory of a whole controller: one StateMachineMemory per state machine, the layer
// weights and the parameter values. The animator owns it; cloned as one blob.
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_FirstEval = 1;
    bool m_InPlayback = false;
};
static_assert(sizeof(ControllerMemory) == 48);

// Starts in m_DefaultState with no transition (type 1, indexes −1); auto weights zero, null
// without motion sets. Null when the allocator fails.
StateMachineMemory* AllocStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void FreeStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// One query, leaf list (leafCapacity slots) and workspace (the largest node count of any tree)
// per motion set.
StateMachineScratch* AllocStateMachineScratch(const StateMachineConstant& constant, uint32_t leafCapacity, memory::Allocator& allocator);
void FreeStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator);
MotionSetScratch* AllocMotionSetScratch(uint32_t count, uint32_t nodeCount, uint32_t leafCapacity, memory::Allocator& allocator);
void FreeMotionSetScratch(MotionSetScratch* scratch, memory::Allocator& allocator);
StateMachineResult* AllocStateMachineResult(const StateMachineConstant& constant, uint32_t leafCapacity, memory::Allocator& allocator);
void FreeStateMachineResult(StateMachineResult* result, memory::Allocator& allocator);

// Every state machine's memory, the layers' default weights and the parameters' default values
// (a checked constant); null when the allocator fails. Freed by FreeControllerMemory.
ControllerMemory* AllocControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void FreeControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

// A controller playable's scratch: per state machine its workspace and output (sized for the
// largest tree of any of its states and motion sets), a zeroed byte per bool or trigger parameter
// and a zeroed index per motion set of the state machine that has the most.
struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineScratch** m_Scratch = nullptr;
    StateMachineResult** m_Results = nullptr;
    uint32_t m_BoolParameterCount = 0;
    uint8_t* m_BoolParameters = nullptr;
    uint32_t m_MotionSetCapacity = 0;
    int32_t* m_MotionSets = nullptr;
};

// For a checked constant; null when the allocator fails. Freed by DestroyControllerWorkspace.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// The largest node count of any existing tree of any state and motion set.
uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant);
// The state's tree for a motion set, null where it plays nothing (or past its motion sets).
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet);

// The blob forms (records 120 and 96 bytes, their arrays appended depth first, 8-byte offsets)
// written at the writer's end, and clones made through them into one block of the allocator (a
// clone is released as that one block: Deallocate the record, not the Free functions).
void WriteStateMachineMemoryBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const StateMachineMemory& memory);
void WriteValueArrayBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const ValueArray& values);
// The controller memory's blob: its 48-byte record, then each state machine's record tree in
// order after the block of their pointers, the layer weights and the values.
void WriteControllerMemoryBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const ControllerMemory& memory);
StateMachineMemory* CloneStateMachineMemory(const StateMachineMemory& memory, memory::Allocator& allocator);
ControllerMemory* CloneControllerMemory(const ControllerMemory& memory, memory::Allocator& allocator);
ValueArray* CloneValueArray(const ValueArray& values, memory::Allocator& allocator);
}  // namespace orvane::animation
