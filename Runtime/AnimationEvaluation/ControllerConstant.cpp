// The stored forms of the controller constant and its blend trees, their conversions, the checks
// of loaded constants and the look-ups by id.
#include "Runtime/AnimationEvaluation/ControllerConstant.h"

#include <algorithm>

#include "Runtime/AnimationEvaluation/BlobRecordPtrTransfer.h"
#include "Runtime/AnimationEvaluation/BlobRootTransfer.h"

namespace orvane::animation
{
using blob::TransferBlobArray;
using blob::TransferOffsetPtr;

// Holds one threshold per child. CheckBlendNodeData refuses a 1D blend whose m_ChildCount here
// differs from the child count of the node that owns the record, so the two counts are stored
// apart but must agree.
template <class TransferFunction>
void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_ChildThresholdArray, m_ChildCount, "m_ChildThresholdArray");
}

// The neighbours are child indexes of the owning blend, not node indexes of the tree;
// CheckBlendNodeData bounds each one by the node's child count.
template <class TransferFunction>
void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_NeighborArray, m_Count, "m_NeighborArray");
}

template <class TransferFunction>
void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    // m_ChildCount sizes the positions alone. The precomputed arrays below carry counts of their
    // own, because a simple directional blend is accepted without them, while a freeform blend of
    // n children needs n magnitudes, n × n pair vectors, n × n inverse magnitudes and n neighbour
    // lists.
    TransferBlobArray(transfer, m_ChildPositionArray, m_ChildCount, "m_ChildPositionArray");
    TransferBlobArray(transfer, m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray");
    TransferBlobArray(transfer, m_ChildPairVectorArray, m_ChildPairVectorCount, "m_ChildPairVectorArray");
    TransferBlobArray(transfer, m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvArray");
    TransferBlobArray(transfer, m_ChildNeighborListArray, m_ChildNeighborListCount, "m_ChildNeighborListArray");
}

template <class TransferFunction>
void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_ChildBlendEventIDArray, m_ChildCount, "m_ChildBlendEventIDArray");
    transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    // Pads after the flag, so that whatever is stored next starts on an aligned position. Every
    // kind of transfer must make the same Align calls, or reading and writing would disagree about
    // the offsets that follow.
    transfer.Align();
}

template <class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    // The version is set before the first field. It goes with the step at the end of this method
    // that converts version 1, so a further change of the stored layout needs both a new number
    // and a conversion there.
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    TransferBlobArray(transfer, m_ChildIndices, m_ChildCount, "m_ChildIndices");
    // Three optional records, one per family of blend. A node may leave those it does not use
    // null; CheckBlendNodeData looks at the one that m_BlendType selects and ignores the others.
    TransferOffsetPtr(transfer, m_Blend1dData, "m_Blend1dData");
    TransferOffsetPtr(transfer, m_Blend2dData, "m_Blend2dData");
    TransferOffsetPtr(transfer, m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    // Version 1 kept a 1D blend's thresholds on the node.
    if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
    {
        // The version question is compiled for CheckedBinaryReader alone, so the other transfer
        // kinds need not offer IsStoredVersion and treat the data as being in the current layout.
        if (transfer.IsStoredVersion(1))
        {
            // A version 1 node may arrive without a 1D record, so one is made from the allocator
            // the transfer is using, which gives it the same lifetime as the rest of the blob. The
            // second null test below covers an allocation that failed: the thresholds are then not
            // read, and CheckBlendNodeData refuses the 1D blend for its missing record.
            if (m_Blend1dData.IsNull())
                m_Blend1dData.Set(blob::NewBlobElements<Blend1dDataConstant>(blob::CurrentAllocator(transfer), 1));
            if (!m_Blend1dData.IsNull())
                TransferBlobArray(transfer, m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount,
                                  "m_ChildThresholdArray");
        }
    }
}

template <class TransferFunction>
void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    // The node order matters beyond storage: child indexes point into this array, and
    // CheckBlendTreeConstant demands that children come after their parent.
    TransferBlobArray(transfer, m_NodeArray, m_NodeCount, "m_NodeArray");
}

template <class TransferFunction>
void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    // m_IndexOffset is the clip index of the list's first id, so the id at position l stands for
    // clip m_IndexOffset + l. ConvertLeafClipIds relies on this when it loads older states.
    TransferBlobArray(transfer, m_IDArray, m_Count, "m_IDArray");
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

template <class TransferFunction>
void SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template <class TransferFunction>
void SkeletonMask::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_Data, m_Count, "m_Data");
}

template <class TransferFunction>
void HumanPoseMaskWords::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(word0, "word0");
    transfer.Transfer(word1, "word1");
    transfer.Transfer(word2, "word2");
}

template <class TransferFunction>
void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    // The mask is optional and may stay null; CheckControllerConstant tests the storage of its
    // data when there is one.
    TransferOffsetPtr(transfer, m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    // The name string, cast text included, is the field's name in the stored form and differs from
    // the member's name on purpose of matching it. Tidying it up would rename the stored field.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

template <class TransferFunction>
void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template <class TransferFunction>
void TransitionConstant::Transfer(TransferFunction& transfer)
{
    // The conditions are held through record pointers, so both the list and each of its entries
    // can be null after loading; RecordsPresent tests both before the transition is used.
    TransferBlobArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
    // The destination is an encoded value, not a plain state index: DecodeDestination splits it
    // into no destination, a state or a selector state.
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
    // This padding sits in the middle of the record, between the two flags and
    // m_InterruptionSource, and a second one closes the record. Moving a field across either of
    // them changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template <class TransferFunction>
void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    // Uses the same encoding as m_DestinationState of an ordinary transition, so a selector can
    // lead to a state or on to another selector.
    transfer.Transfer(m_Destination, "m_Destination");
    TransferBlobArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
}

template <class TransferFunction>
void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    transfer.Align();
}

namespace
{
// Version-2 states stored clip ids in their leaves and one leaf info per motion set: each leaf's id
// becomes the clip index of its last match (leaf info offset + position).
void ConvertLeafClipIds(StateConstant& state, const LeafInfoConstant* infos, uint32_t infoCount)
{
    // Runs while the state is still being loaded, before any check has seen it, which is why null
    // trees, node lists and nodes are skipped here instead of being taken as present.
    for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
    {
        const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        if (tree == nullptr || tree->m_NodeArray.IsNull())
            continue;
        for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // The id is copied first because the loops below overwrite m_ClipID without stopping.
            // Comparing with the field itself would match a freshly written clip index against the
            // remaining ids.
            const uint32_t id = node->m_ClipID;
            // With ids {7, 9} at offset 0 and {9} at offset 2, a node holding 9 first gets 0 + 1 =
            // 1 and then 2 + 0 = 2, so it ends with 2. An id found in no list stays as stored, and
            // CheckBlendTreeConstant later compares a leaf's value with the clip count like any
            // other.
            for (uint32_t i = 0; i < infoCount; ++i)
                for (uint32_t l = 0; l < infos[i].m_Count && !infos[i].m_IDArray.IsNull(); ++l)
                    if (infos[i].m_IDArray[l] == id)
                        node->m_ClipID = infos[i].m_IndexOffset + l;
        }
    }
}
}  // namespace

template <class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferBlobArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
    // One entry per motion set, each an index into m_BlendTreeConstantArray or -1 for no tree.
    // Several motion sets may therefore share one tree, and the two counts need not be equal.
    TransferBlobArray(transfer, m_BlendTreeConstantIndexArray, m_BlendTreeConstantIndexCount, "m_BlendTreeConstantIndexArray");
    TransferBlobArray(transfer, m_BlendTreeConstantArray, m_BlendTreeCount, "m_BlendTreeConstantArray");
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
    transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
    transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
    {
        // The value read above is dropped for versions up to 1, so this has to come after the
        // field's own transfer.
        if (transfer.IsStoredVersionAtMost(1))
            m_CycleOffset = 0.0f;
        // This must follow the transfer of the blend trees, since the conversion rewrites their
        // nodes in place. A version 1 state passes through both this step and the one above.
        if (transfer.IsStoredVersionAtMost(2))
        {
            // The leaf infos are read into scratch storage of their own. The state's motion-set
            // list keeps its own stored count (a longer leaf-info list cannot lengthen it).
            memory::ChainedAllocator scratch(MemLabel::TempAlloc);
            // The user data carries the allocator that array transfers draw from. It is swapped
            // for the scratch one and put back right after the read, as otherwise the records
            // loaded next would land in storage that ends with this block. The cast to the base
            // type comes before the loss of type to void*, so that the pointer is the one of the
            // Allocator base.
            void* previous = transfer.GetUserData();
            transfer.SetUserData(static_cast<memory::Allocator*>(&scratch));
            uint32_t infoCount = 0;
            OffsetPtr<LeafInfoConstant> infos;
            TransferBlobArray(transfer, infos, infoCount, "m_LeafInfoArray");
            transfer.SetUserData(previous);
            // A null list counts as empty whatever count was stored with it. The conversion copies
            // plain indexes into the nodes, so nothing points into the scratch storage once it is
            // released.
            ConvertLeafClipIds(*this, infos.Get(), infos.IsNull() ? 0 : infoCount);
        }
    }
}

template <class TransferFunction>
void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_StateConstantArray, m_StateConstantCount, "m_StateConstantArray");
    TransferBlobArray(transfer, m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount,
                      "m_AnyStateTransitionConstantArray");
    TransferBlobArray(transfer, m_SelectorStateConstantArray, m_SelectorStateConstantCount, "m_SelectorStateConstantArray");
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    // The count is stored and not derived from the states, so it is just a claim until
    // CheckStateMachine has compared it with the layer count and with each state's index list.
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}

template <class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_LayerArray, m_LayerCount, "m_LayerArray");
    TransferBlobArray(transfer, m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray");
    TransferOffsetPtr(transfer, m_Values, "m_Values");
    TransferOffsetPtr(transfer, m_DefaultValues, "m_DefaultValues");
}

// Makes the root together with its two value records, so that a new constant already has somewhere
// to put its parameters and defaults. A null result means the root itself could not be allocated;
// CheckValues refuses a constant in which either value record is null.
ControllerConstant* CreateControllerConstant(memory::Allocator& allocator)
{
    ControllerConstant* constant = blob::NewBlobElements<ControllerConstant>(&allocator, 1);
    if (constant == nullptr)
        return nullptr;
    constant->m_Values.Set(blob::NewBlobElements<ValueArrayConstant>(&allocator, 1));
    constant->m_DefaultValues.Set(blob::NewBlobElements<ValueArray>(&allocator, 1));
    return constant;
}

namespace
{
// One body for the four overloads below that move data. They differ in the transfer type alone,
// and CreateControllerConstant is handed on as the way to make a root.
template <class TransferFunction>
void TransferControllerConstantImpl(TransferFunction& transfer, ControllerConstant*& constant, uint32_t& size,
                                    memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    blob::TransferBlobRoot(transfer, constant, size, allocator, sizeRefused, "m_ControllerSize", "m_Controller",
                           &CreateControllerConstant);
}
}  // namespace

void TransferControllerConstant(StreamedBinaryRead& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferControllerConstantImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferControllerConstant(CheckedBinaryReader& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferControllerConstantImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferControllerConstant(StreamedBinaryWrite& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferControllerConstantImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferControllerConstant(TypeTreeBuilder& transfer, ControllerConstant*& constant, uint32_t& size,
                                memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferControllerConstantImpl(transfer, constant, size, allocator, sizeRefused);
}
// Leaves the constant and its size untouched, and still sets sizeRefused so that the caller reads
// a defined result as with the other overloads.
void TransferControllerConstant(RemapPPtrTransfer&, ControllerConstant*&, uint32_t&, memory::ChainedAllocator&, bool& sizeRefused)
{
    sizeRefused = false;
}

// Splits the encoded value by range. The no-destination mark is tested first so that it is never
// taken for an index. Values below kSelectorStateEncodeBase are state indexes as they stand, and
// kSelectorStateEncodeBase + 2 gives selector 2. The index is not compared with any list here;
// DestinationFits does that.
Destination DecodeDestination(uint32_t destination)
{
    if (destination == kNoDestination)
        return {Destination::kNone, 0};
    if (destination < kSelectorStateEncodeBase)
        return {Destination::kState, destination};
    return {Destination::kSelector, destination - kSelectorStateEncodeBase};
}

// Accepts a full path, path or name id in a single pass, so the state order decides and not the
// kind of id: state 0 matching by name wins over state 3 matching by full path. Returns -1 when
// nothing matches. The records are dereferenced without a test, so the machine must have passed
// CheckStateMachine.
int32_t FindStateByHash(const StateMachineConstant& stateMachine, uint32_t id)
{
    for (uint32_t i = 0; i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant& state = *stateMachine.m_StateConstantArray[i];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Returns the first layer with this binding, or -1. Like the state look-up it expects every layer
// record to be present, which CheckControllerConstant establishes.
int32_t FindLayerByBinding(const ControllerConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
        if (constant.m_LayerArray[i]->m_Binding == id)
            return static_cast<int32_t>(i);
    return -1;
}

namespace
{
// A list whose count is not 0 has storage, and every record pointer of it a record.
template <class T>
bool RecordsPresent(const OffsetPtr<BlobRecordPtr<T>>& list, uint32_t count)
{
    // An empty list passes even with a null pointer, since no loop over it will touch the storage.
    if (count == 0)
        return true;
    if (list.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (list[i].IsNull())
            return false;
    return true;
}

// The counterpart of RecordsPresent for lists whose elements lie in the array itself: there are no
// inner pointers to test, so storage is enough.
template <class T>
bool Present(const OffsetPtr<T>& list, uint32_t count)
{
    return count == 0 || !list.IsNull();
}

// Checks the data record that belongs to the node's blend type and returns null when it fits, else
// a fixed text with the reason. The caller comes here for nodes that have children, after it has
// checked the child indexes.
const char* CheckBlendNodeData(const BlendTreeNodeConstant& node)
{
    const uint32_t n = node.m_ChildCount;
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
    {
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        if (data == nullptr || data->m_ChildCount != n || !Present(data->m_ChildThresholdArray, n))
            return "a 1D blend's thresholds do not match its children";
        return nullptr;
    }
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
    {
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        if (data == nullptr || data->m_ChildCount != n || !Present(data->m_ChildPositionArray, n))
            return "a 2D blend's positions do not match its children";
        // A simple directional blend passes on its positions alone; the precomputed arrays are
        // required of the two freeform types.
        if (node.m_BlendType == kBlendSimpleDirectional2D)
            return nullptr;
        // The product is taken in 64 bits. With n = 65536 a 32-bit product would wrap to 0 and
        // agree with an empty pair array, while here it is 4294967296, which no 32-bit count can
        // equal.
        const uint64_t pairs = static_cast<uint64_t>(n) * n;
        if (data->m_ChildMagnitudeCount != n || !Present(data->m_ChildMagnitudeArray, n) || data->m_ChildPairVectorCount != pairs ||
            !Present(data->m_ChildPairVectorArray, data->m_ChildPairVectorCount) || data->m_ChildPairAvgMagInvCount != pairs ||
            !Present(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount) || data->m_ChildNeighborListCount != n ||
            !Present(data->m_ChildNeighborListArray, n))
            return "a freeform blend's precomputed data does not match its children";
        // The lists can be indexed up to n because their count has just been compared with it. For
        // three children the neighbours 0, 1 and 2 pass and 3 is refused.
        for (uint32_t i = 0; i < n; ++i)
        {
            const MotionNeighborList& list = data->m_ChildNeighborListArray[i];
            if (!Present(list.m_NeighborArray, list.m_Count))
                return "a freeform blend's precomputed data does not match its children";
            for (uint32_t k = 0; k < list.m_Count; ++k)
                if (list.m_NeighborArray[k] >= n)
                    return "a freeform blend's neighbour is not one of its children";
        }
        return nullptr;
    }
    case kBlendDirect:
    {
        const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
        if (data == nullptr || data->m_ChildCount != n || !Present(data->m_ChildBlendEventIDArray, n))
            return "a direct blend's parameters do not match its children";
        return nullptr;
    }
    default: return nullptr;  // computes nothing
    }
}

// Decodes first and then compares with the list of the decoded kind, so a selector index is never
// measured against the states. No destination fits any machine, even an empty one.
bool DestinationFits(uint32_t destination, const StateMachineConstant& stateMachine)
{
    const Destination d = DecodeDestination(destination);
    switch (d.kind)
    {
    case Destination::kNone: return true;
    case Destination::kState: return d.index < stateMachine.m_StateConstantCount;
    case Destination::kSelector: return d.index < stateMachine.m_SelectorStateConstantCount;
    }
    return false;
}

// Serves both a state's own transitions and the any-state list. RecordsPresent comes first because
// the loop dereferences every entry. Selector transitions are a different record type, so
// CheckStateMachine walks those itself.
const char* CheckTransitions(const OffsetPtr<BlobRecordPtr<TransitionConstant>>& list, uint32_t count,
                             const StateMachineConstant& stateMachine)
{
    if (!RecordsPresent(list, count))
        return "a transition list has no storage";
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant& transition = *list[t];
        if (!RecordsPresent(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
            return "a transition's conditions have no storage";
        if (!DestinationFits(transition.m_DestinationState, stateMachine))
            return "a transition's destination is past its state machine";
    }
    return nullptr;
}

const char* CheckStateMachine(const StateMachineConstant& stateMachine, uint32_t clipCount, uint32_t layerCount)
{
    // Each motion set is one layer's view of the machine, and the count sizes allocations: a
    // machine without states would leave it bounded by nothing.
    if (stateMachine.m_MotionSetCount > std::max<uint32_t>(layerCount, 1))
        return "a state machine has more motion sets than the controller has layers";
    // Both lists are tested before any transition is looked at, since destinations are compared
    // with their counts and a count means nothing without its storage.
    if (!RecordsPresent(stateMachine.m_StateConstantArray, stateMachine.m_StateConstantCount) ||
        !RecordsPresent(stateMachine.m_SelectorStateConstantArray, stateMachine.m_SelectorStateConstantCount))
        return "a state machine's lists have no storage";
    // A machine without states has no valid default, so the field is ignored there instead of
    // being refused.
    if (stateMachine.m_StateConstantCount != 0 && stateMachine.m_DefaultState >= stateMachine.m_StateConstantCount)
        return "a state machine's default state is past its states";
    if (const char* reason =
            CheckTransitions(stateMachine.m_AnyStateTransitionConstantArray, stateMachine.m_AnyStateTransitionConstantCount, stateMachine))
        return reason;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *stateMachine.m_StateConstantArray[s];
        if (const char* reason = CheckTransitions(state.m_TransitionConstantArray, state.m_TransitionConstantCount, stateMachine))
            return reason;
        if (!RecordsPresent(state.m_BlendTreeConstantArray, state.m_BlendTreeCount) ||
            !Present(state.m_BlendTreeConstantIndexArray, state.m_BlendTreeConstantIndexCount))
            return "a state's blend trees have no storage";
        // Ties every state's index list to the machine's motion sets. Together with the layer test
        // in CheckControllerConstant, this lets a layer's motion set index be used on any state of
        // its machine without a further test.
        if (state.m_BlendTreeConstantIndexCount != stateMachine.m_MotionSetCount)
            return "a state's motion sets do not match its state machine";
        for (uint32_t m = 0; m < state.m_BlendTreeConstantIndexCount; ++m)
        {
            // The index is signed, and -1 stands for no tree. With two trees, -1, 0 and 1 pass
            // while -2 and 2 are refused. The sign is tested before the cast, as -1 would
            // otherwise turn into a huge unsigned value and be refused too.
            const int32_t index = state.m_BlendTreeConstantIndexArray[m];
            if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= state.m_BlendTreeCount))
                return "a state's blend-tree index is past its blend trees";
        }
        for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
            if (const char* reason = CheckBlendTreeConstant(*state.m_BlendTreeConstantArray[b], clipCount))
                return reason;
    }
    // Selectors go through the same three tests as transitions elsewhere: records, conditions,
    // then the destination, which may be a state or a selector of this machine.
    for (uint32_t k = 0; k < stateMachine.m_SelectorStateConstantCount; ++k)
    {
        const SelectorStateConstant& selector = *stateMachine.m_SelectorStateConstantArray[k];
        if (!RecordsPresent(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount))
            return "a selector's transitions have no storage";
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (!RecordsPresent(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
                return "a transition's conditions have no storage";
            if (!DestinationFits(transition.m_Destination, stateMachine))
                return "a transition's destination is past its state machine";
        }
    }
    return nullptr;
}

// Gives the number of default values that a parameter of this type may index. Triggers have no
// section of their own and share the bools. An unknown type gives the all-ones mark, which
// CheckValues treats as no limit to test, not as a very large section.
uint32_t SectionCount(const ValueArray& values, uint32_t type)
{
    switch (type)
    {
    case kPositionType: return values.m_PositionCount;
    case kQuaternionType: return values.m_QuaternionCount;
    case kScaleType: return values.m_ScaleCount;
    case kFloatType: return values.m_FloatCount;
    case kInt32Type: return values.m_IntCount;
    case kBoolType:
    case kTriggerType: return values.m_BoolCount;
    default: return 0xFFFFFFFFu;  // no storage: never indexed
    }
}

const char* CheckValues(const ControllerConstant& constant)
{
    const ValueArrayConstant* values = constant.m_Values.Get();
    const ValueArray* defaults = constant.m_DefaultValues.Get();
    // Both records are needed together: the parameters name a type and an index, and the defaults
    // supply the sections those indexes go into.
    if (values == nullptr || defaults == nullptr)
        return "its parameters are missing";
    if (!Present(values->m_ValueArray, values->m_Count))
        return "its parameters have no storage";
    if (!Present(defaults->m_PositionValues, defaults->m_PositionCount) ||
        !Present(defaults->m_QuaternionValues, defaults->m_QuaternionCount) ||
        !Present(defaults->m_ScaleValues, defaults->m_ScaleCount) || !Present(defaults->m_FloatValues, defaults->m_FloatCount) ||
        !Present(defaults->m_IntValues, defaults->m_IntCount) || !Present(defaults->m_BoolValues, defaults->m_BoolCount))
        return "its default values have no storage";
    // The index counts within the section of the parameter's type, not within the parameter list.
    // With two float defaults, a float parameter may have index 0 or 1, and 2 is refused however
    // many parameters there are.
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& value = values->m_ValueArray[i];
        const uint32_t limit = SectionCount(*defaults, value.m_Type);
        if (limit != 0xFFFFFFFFu && value.m_Index >= limit)
            return "a parameter's index is past its default values";
    }
    return nullptr;
}
}  // namespace

// Checks one tree on its own, in node order. An empty tree passes. A null result means that each
// leaf's clip is below clipCount and that walking down from any node ends.
const char* CheckBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount)
{
    if (!RecordsPresent(tree.m_NodeArray, tree.m_NodeCount))
        return "a blend tree's nodes have no storage";
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        // A leaf is judged by its clip alone; its child list and blend data are not looked at.
        // With clipCount 0 no leaf passes.
        if (node.IsLeaf())
        {
            if (node.m_ClipID >= clipCount)
                return "a blend-tree leaf's clip is past the controller's clips";
            continue;
        }
        if (!Present(node.m_ChildIndices, node.m_ChildCount))
            return "a blend-tree node's children have no storage";
        // The index test below does not notice a child listed twice, so without this limit a small
        // tree could carry a child list of any length.
        if (node.m_ChildCount > tree.m_NodeCount)
            return "a blend-tree node has more children than its tree has nodes";
        // Children strictly after their parent: no node is reached twice along a path, so no cycle.
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
            if (node.m_ChildIndices[c] <= i || node.m_ChildIndices[c] >= tree.m_NodeCount)
                return "a blend-tree node's child does not come after it in the tree";
        // A node without children has nothing to blend, so its blend data may be missing or of any
        // shape.
        if (node.m_ChildCount != 0)
            if (const char* reason = CheckBlendNodeData(node))
                return reason;
    }
    return nullptr;
}

// Returns null when the constant can be used with clipCount clips, else the first reason found.
// The order counts: the record lists come first because everything after dereferences them, and
// the layers come last because they index the state machines already checked.
const char* CheckControllerConstant(const ControllerConstant& constant, uint32_t clipCount)
{
    if (!RecordsPresent(constant.m_LayerArray, constant.m_LayerCount) ||
        !RecordsPresent(constant.m_StateMachineArray, constant.m_StateMachineCount))
        return "its layer or state machine list has no storage";
    if (const char* reason = CheckValues(constant))
        return reason;
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        if (const char* reason = CheckStateMachine(*constant.m_StateMachineArray[m], clipCount, constant.m_LayerCount))
            return reason;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant.m_LayerArray[l];
        // Must precede the line below, which uses the index. The motion set is then compared with
        // that machine's own count, so a layer pointing at a machine with no motion sets is always
        // refused.
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return "a layer's state machine is past the state machines";
        const StateMachineConstant& stateMachine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (layer.m_StateMachineMotionSetIndex >= stateMachine.m_MotionSetCount)
            return "a layer's motion set is past its state machine's";
        if (!layer.m_SkeletonMask.IsNull() && !Present(layer.m_SkeletonMask->m_Data, layer.m_SkeletonMask->m_Count))
            return "a layer's skeleton mask has no storage";
    }
    return nullptr;
}
}  // namespace orvane::animation

// The Transfer templates are defined in this source file, so other sources can link to them just
// for the transfer kinds instantiated here. A new record type needs a line in this list, and a new
// kind a use of the macro below.
#define VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS(Kind)                                 \
    template void orvane::animation::Blend1dDataConstant::Transfer(Kind&);           \
    template void orvane::animation::MotionNeighborList::Transfer(Kind&);            \
    template void orvane::animation::Blend2dDataConstant::Transfer(Kind&);           \
    template void orvane::animation::BlendDirectDataConstant::Transfer(Kind&);       \
    template void orvane::animation::BlendTreeNodeConstant::Transfer(Kind&);         \
    template void orvane::animation::BlendTreeConstant::Transfer(Kind&);             \
    template void orvane::animation::LeafInfoConstant::Transfer(Kind&);              \
    template void orvane::animation::SkeletonMaskElement::Transfer(Kind&);           \
    template void orvane::animation::SkeletonMask::Transfer(Kind&);                  \
    template void orvane::animation::HumanPoseMaskWords::Transfer(Kind&);            \
    template void orvane::animation::LayerConstant::Transfer(Kind&);                 \
    template void orvane::animation::ConditionConstant::Transfer(Kind&);             \
    template void orvane::animation::TransitionConstant::Transfer(Kind&);            \
    template void orvane::animation::SelectorTransitionConstant::Transfer(Kind&);    \
    template void orvane::animation::SelectorStateConstant::Transfer(Kind&);         \
    template void orvane::animation::StateConstant::Transfer(Kind&);                 \
    template void orvane::animation::StateMachineConstant::Transfer(Kind&);          \
    template void orvane::animation::ControllerConstant::Transfer(Kind&);
// These stand after all the definitions, since an explicit instantiation needs the template's
// body. RemapPPtrTransfer has no entry because its overload above never walks the records.
VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS(StreamedBinaryRead)
VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS(StreamedBinaryWrite)
VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS(CheckedBinaryReader)
VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS(TypeTreeBuilder)
#undef VEXRA_INSTANTIATE_CONTROLLER_TRANSFERS
