#pragma once
// The compiled form of an animator controller: layers, the state machines they play, states with
// their outgoing transitions and blend trees, the conditions gating transitions, the entry and exit
// selectors of sub-state machines, and the parameters' description ("m_Values") and defaults
// ("m_DefaultValues"). One blob in the owning asset's allocator, read-only once loaded.
//
// Lists of records are blob arrays of BlobRecordPtr (an offset pointer, stored as its target
// record: "vector" of "OffsetPtr" with child "data"). Ids are CRC-32 of names. A destination is a
// state index below 30000, 30000 + k for selector state k, 0xFFFFFFFF for none.
//
// Stored forms: "ControllerConstant", "LayerConstant", "SkeletonMask", "StateMachineConstant",
// "StateConstant" (version 3; version 1 reads its cycle offset as 0, version 2 and lower turn the
// leaves' clip ids into clip indexes through "m_LeafInfoArray"), "TransitionConstant",
// "ConditionConstant", "SelectorStateConstant", "SelectorTransitionConstant", and the blend-tree
// records (BlendTreeConstant.h). Every transfer kind fills a null record pointer with a new default
// record before transferring into it, so written data holds every record.
//
// The format trusts its producer; controllers come from bundles, so CheckControllerConstant says
// whether every index and count fits the records it indexes before anything walks the constant.
#include <cstdint>

#include "Runtime/AnimationEvaluation/BlendTreeConstant.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"

class CheckedBinaryReader;
class RemapPPtrTransfer;
class StreamedBinaryRead;
class StreamedBinaryWrite;
class TypeTreeBuilder;

namespace orvane::memory
{
class Allocator;
class ChainedAllocator;
}

namespace orvane::animation
{
constexpr uint32_t kSelectorStateEncodeBase = 30000;
constexpr uint32_t kNoDestination = 0xFFFFFFFFu;

// A destination's meaning: a state, a selector, or none.
struct Destination
{
    enum Kind
    {
        kState,
        kSelector,
        kNone
    } kind;
    uint32_t index;
};
Destination DecodeDestination(uint32_t destination);

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

enum InterruptionSource : int32_t
{
    kInterruptNone = 0,
    kInterruptSource = 1,
    kInterruptDestination = 2,
    kInterruptSourceThenDestination = 3,
    kInterruptDestinationThenSource = 4,
};

struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HumanPoseMaskWords
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "HumanPoseMask"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMaskWords m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;  // 0 override, 1 additive
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<BlobRecordPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = kInterruptNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<BlobRecordPtr<ConditionConstant>> m_ConditionConstantArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SelectorStateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<BlobRecordPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<BlobRecordPtr<TransitionConstant>> m_TransitionConstantArray;
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<BlobRecordPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<BlobRecordPtr<StateConstant>> m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<BlobRecordPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    uint32_t m_SelectorStateConstantCount = 0;
    OffsetPtr<BlobRecordPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlobRecordPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<BlobRecordPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A default constant (no layers or state machines, empty parameter records); null when the
// allocator fails.
ControllerConstant* CreateControllerConstant(memory::Allocator& allocator);

// "m_ControllerSize" and "m_Controller" in each kind, with the transfer's current allocator set to
// the owner's: a read into an owner without a constant reserves the stored size for it when the
// size is plausible for the object's bytes (sizeRefused tells when not); the write makes a default
// constant where there is none (BlobRootTransfer.h). The constant holds no object references.
void TransferControllerConstant(StreamedBinaryRead& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferControllerConstant(CheckedBinaryReader& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferControllerConstant(StreamedBinaryWrite& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferControllerConstant(TypeTreeBuilder& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferControllerConstant(RemapPPtrTransfer& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused);

// Null when the constant may be walked by the kernels: every record present; every state machine,
// motion set, state, selector, blend-tree, node, child and clip index inside what it indexes
// (clipCount: the length of the controller's clip list); every parameter's index inside its
// section of the default values; blend-tree children after their parent (no cycle, no backward
// link); 1D and 2D data and direct ids one per child. Otherwise the reason, for the owner's one
// error. Parameter ids named by conditions and blend nodes are looked up at run time: a missing
// one only fails its test.
const char* CheckControllerConstant(const ControllerConstant& constant, uint32_t clipCount);

// The first state (in index order) whose full path, path or name id equals id; -1 when none.
int32_t FindStateByHash(const StateMachineConstant& stateMachine, uint32_t id);
// The first layer whose name id equals id; -1 when none.
int32_t FindLayerByBinding(const ControllerConstant& constant, uint32_t id);
}  // namespace orvane::animation
