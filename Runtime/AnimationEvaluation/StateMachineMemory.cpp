/*
 * Allocates, frees and clones the records a controller needs while it runs. One family of
 * functions builds persistent memory and per-frame workspaces from the controller's constants,
 * sizing the blend-tree buffers by the largest tree found, and each has a counterpart that
 * releases the inner blocks before the records pointing to them. The other family writes
 * persistent memory as a relocatable blob: a record is pushed on the writer, its fields are
 * written in declaration order, and each array or child record is pushed and popped right after
 * its pointer. Clones are made by copying such a blob into one block.
 */
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializationConstants.h"

namespace orvane::animation
{
namespace
{
// Accepts null, so callers can pass arrays that were never allocated, such as the weights of a
// state machine without motion sets.
template <class T>
void ReleaseBlock(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
}  // namespace

StateMachineMemory* AllocStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = blob::NewBlobElements<StateMachineMemory>(&allocator, 1);
    if (memory == nullptr)
        return nullptr;
    float* weights = blob::NewBlobElements<float>(&allocator, constant.m_MotionSetCount);
    // Null weights count as a failure only if there are motion sets. At this point nothing else
    // hangs on the record, so deallocating it alone undoes the work.
    if (constant.m_MotionSetCount != 0 && weights == nullptr)
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_MotionSetAutoWeightArray.Set(weights);
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    return memory;
}

void FreeStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    ReleaseBlock(allocator, memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

ControllerMemory* AllocControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = blob::NewBlobElements<ControllerMemory>(&allocator, 1);
    if (memory == nullptr)
        return nullptr;
    memory->m_StateMachineCount = constant.m_StateMachineCount;
    OffsetPtr<StateMachineMemory>* machines = blob::NewBlobElements<OffsetPtr<StateMachineMemory>>(&allocator, constant.m_StateMachineCount);
    memory->m_StateMachineMemory.Set(machines);
    // Slot m belongs to entry m of the constant's state machine array, so the same index addresses
    // both the constant and its memory.
    for (uint32_t m = 0; machines != nullptr && m < constant.m_StateMachineCount; ++m)
        machines[m].Set(AllocStateMachineMemory(*constant.m_StateMachineArray[m], allocator));
    memory->m_LayerCount = constant.m_LayerCount;
    float* weights = blob::NewBlobElements<float>(&allocator, constant.m_LayerCount);
    memory->m_LayerWeights.Set(weights);
    for (uint32_t l = 0; weights != nullptr && l < constant.m_LayerCount; ++l)
        weights[l] = constant.m_LayerArray[l]->m_DefaultWeight;
    // The parameter declarations decide the shape of the value array, and the defaults are then
    // copied over it. A controller without parameters keeps a null m_Values, and one without
    // defaults keeps the values CreateValueArray gave.
    if (const ValueArrayConstant* parameters = constant.m_Values.Get())
    {
        memory->m_Values.Set(CreateValueArray(*parameters, allocator));
        if (!memory->m_Values.IsNull() && !constant.m_DefaultValues.IsNull())
            ValueArrayCopy(*constant.m_DefaultValues, *memory->m_Values);
    }
    return memory;
}

// Meant for memory from AllocControllerMemory, where each part is a separate allocation. In a
// clone the inner pointers lead into the clone's own block, so passing them to Deallocate one by
// one would hand over addresses the allocator never returned.
void FreeControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The state machines go first, because their addresses are held in the array released next.
    for (uint32_t m = 0; !memory->m_StateMachineMemory.IsNull() && m < memory->m_StateMachineCount; ++m)
        FreeStateMachineMemory(memory->m_StateMachineMemory[m].Get(), allocator);
    ReleaseBlock(allocator, memory->m_StateMachineMemory.Get());
    ReleaseBlock(allocator, memory->m_LayerWeights.Get());
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory);
}

// Looks at every pair of state and motion set and skips pairs without a tree. Trees of 3 and 7
// nodes give 7; no tree at all gives 0.
uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
    {
        const StateConstant& state = *constant.m_StateConstantArray[s];
        for (uint32_t m = 0; m < constant.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = GetStateBlendTree(state, m))
                largest = std::max(largest, tree->m_NodeCount);
    }
    return largest;
}

// Resolves the tree in two steps, from motion set to tree index and from index to tree. With an
// index array of {0, -1} and one tree, motion set 0 yields that tree, while motion sets 1 and 2
// yield null: the first for its negative index, the second for lying past the array.
const BlendTreeConstant* GetStateBlendTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexCount)
        return nullptr;
    const int32_t index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeCount)
        return nullptr;
    return state.m_BlendTreeConstantArray[static_cast<uint32_t>(index)].Get();
}

MotionSetScratch* AllocMotionSetScratch(uint32_t count, uint32_t nodeCount, uint32_t leafCapacity, memory::Allocator& allocator)
{
    MotionSetScratch* scratch = blob::NewBlobElements<MotionSetScratch>(&allocator, 1);
    // Without motion sets the bare record is the complete result, with null arrays and a count of
    // 0 that FreeMotionSetScratch accepts.
    if (scratch == nullptr || count == 0)
        return scratch;
    scratch->m_Queries = blob::NewBlobElements<BlendTreeInput*>(&allocator, count);
    scratch->m_LeafLists = blob::NewBlobElements<BlendTreeOutput*>(&allocator, count);
    scratch->m_Scratch = blob::NewBlobElements<BlendTreeWorkspace*>(&allocator, count);
    if (scratch->m_Queries == nullptr || scratch->m_LeafLists == nullptr || scratch->m_Scratch == nullptr)
    {
        // m_Count is still 0 here, so the free function skips its loop over the entries and
        // releases only those arrays that were allocated.
        FreeMotionSetScratch(scratch, allocator);
        return nullptr;
    }
    // Set only once all three arrays exist, since FreeMotionSetScratch indexes each of them up to
    // this count without testing them for null.
    scratch->m_Count = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        scratch->m_Queries[i] = CreateBlendTreeInput(allocator);
        scratch->m_LeafLists[i] = CreateBlendTreeOutput(leafCapacity, allocator);
        scratch->m_Scratch[i] = CreateBlendTreeWorkspace(nodeCount, allocator);
    }
    return scratch;
}

void FreeMotionSetScratch(MotionSetScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    for (uint32_t i = 0; i < scratch->m_Count; ++i)
    {
        DestroyBlendTreeInput(scratch->m_Queries[i], allocator);
        DestroyBlendTreeOutput(scratch->m_LeafLists[i], allocator);
        DestroyBlendTreeWorkspace(scratch->m_Scratch[i], allocator);
    }
    ReleaseBlock(allocator, scratch->m_Queries);
    ReleaseBlock(allocator, scratch->m_LeafLists);
    ReleaseBlock(allocator, scratch->m_Scratch);
    allocator.Deallocate(scratch);
}

// One pass over the state machines allocates their scratch and result records and finds the
// highest motion set count; the parameter flags are sized afterwards.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = blob::NewBlobElements<ControllerWorkspace>(&allocator, 1);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    workspace->m_StateMachineCount = machines;
    workspace->m_Scratch = blob::NewBlobElements<StateMachineScratch*>(&allocator, machines);
    workspace->m_Results = blob::NewBlobElements<StateMachineResult*>(&allocator, machines);
    uint32_t motionSets = 0;
    for (uint32_t m = 0; m < machines; ++m)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        // The node count also serves as the leaf capacity, because a tree cannot have more leaves
        // than nodes.
        const uint32_t capacity = LargestBlendTreeNodeCount(machine);
        if (workspace->m_Scratch != nullptr)
            workspace->m_Scratch[m] = AllocStateMachineScratch(machine, capacity, allocator);
        if (workspace->m_Results != nullptr)
            workspace->m_Results[m] = AllocStateMachineResult(machine, capacity, allocator);
        // The maximum is taken, not the sum: state machines with 2 and 5 motion sets give a buffer
        // of 5 indexes, enough for either one at a time.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
    }
    uint32_t bools = 0;
    // Bools and triggers are counted together. Parameters of type float, bool, trigger and int
    // give 2 flags, and a controller without parameters gives 0.
    if (const ValueArrayConstant* parameters = constant.m_Values.Get())
        for (uint32_t i = 0; i < parameters->m_Count; ++i)
            if (parameters->m_ValueArray[i].m_Type == kBoolType || parameters->m_ValueArray[i].m_Type == kTriggerType)
                ++bools;
    workspace->m_BoolParameterCount = bools;
    workspace->m_BoolParameters = blob::NewBlobElements<uint8_t>(&allocator, bools);
    workspace->m_MotionSetCapacity = motionSets;
    workspace->m_MotionSets = blob::NewBlobElements<int32_t>(&allocator, motionSets);
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The records of each state machine are released while the arrays holding their addresses are
    // still there to read.
    for (uint32_t m = 0; m < workspace->m_StateMachineCount; ++m)
    {
        if (workspace->m_Scratch != nullptr)
            FreeStateMachineScratch(workspace->m_Scratch[m], allocator);
        if (workspace->m_Results != nullptr)
            FreeStateMachineResult(workspace->m_Results[m], allocator);
    }
    ReleaseBlock(allocator, workspace->m_Scratch);
    ReleaseBlock(allocator, workspace->m_Results);
    ReleaseBlock(allocator, workspace->m_BoolParameters);
    ReleaseBlock(allocator, workspace->m_MotionSets);
    ReleaseBlock(allocator, workspace);
}

StateMachineScratch* AllocStateMachineScratch(const StateMachineConstant& constant, uint32_t leafCapacity, memory::Allocator& allocator)
{
    StateMachineScratch* scratch = blob::NewBlobElements<StateMachineScratch>(&allocator, 1);
    if (scratch == nullptr)
        return nullptr;
    scratch->m_LeafCapacity = leafCapacity;
    // Two sizes are passed on: the node count, measured again from this constant, sizes the
    // workspaces, and the caller's leafCapacity sizes the leaf lists.
    scratch->m_MotionSets = AllocMotionSetScratch(constant.m_MotionSetCount, LargestBlendTreeNodeCount(constant), leafCapacity, allocator);
    return scratch;
}

// Releases the motion set scratch and the record itself. m_Values and m_TriggerConsumed are not
// touched, so whoever sets them keeps ownership of what they point to.
void FreeStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    FreeMotionSetScratch(scratch->m_MotionSets, allocator);
    allocator.Deallocate(scratch);
}

// The result has a fixed size, so neither the constant nor the leaf capacity matters. m_Mixers
// belongs to the caller and is not released with the record.
StateMachineResult* AllocStateMachineResult(const StateMachineConstant&, uint32_t, memory::Allocator& allocator)
{
    return blob::NewBlobElements<StateMachineResult>(&allocator, 1);
}

void FreeStateMachineResult(StateMachineResult* result, memory::Allocator& allocator) { ReleaseBlock(allocator, result); }

namespace
{
// Appends count elements of size bytes each at alignment as the target of the pointer field at the
// current position of the writer's block, or a null pointer for none.
void WriteArrayField(BlobWriter& writer, dynamic_array<uint8_t>& output, const void* elements, uint32_t count, uint64_t size,
                     uint64_t alignment)
{
    // The argument is a mask, so 7 rounds up to a multiple of 8: after a count in bytes 0 to 3,
    // the pointer lands at 8, as in the record's own layout.
    writer.AlignCurrent(7);
    const bool present = count != 0 && elements != nullptr;
    writer.WritePointer(present, alignment);
    if (!present)
        return;
    // The 64-bit size makes this a 64-bit product: 300,000,000 elements of 16 bytes are
    // 4,800,000,000 bytes, which would wrap in 32 bits.
    const uint64_t bytes = count * size;
    writer.Push(bytes, elements, alignment);
    // The data pointer is fetched after Push, as adding a block can grow the output and move its
    // storage.
    std::memcpy(output.data() + writer.Top().start, elements, bytes);
    // Returns to the block holding the pointer, so the caller's next field follows directly after
    // it.
    writer.Pop();
}

// A 32-bit value at the current position of the writer's block.
void WriteWord(BlobWriter& writer, dynamic_array<uint8_t>& output, uint32_t value)
{
    writer.AlignCurrent(3);
    std::memcpy(output.data() + writer.Top().start + writer.Top().current, &value, 4);
    // The copy above goes straight into the output and does not move the writer, so the position
    // has to be advanced by hand.
    writer.Advance(4);
}

// Makes a deep copy by writing the record and everything it points to into a temporary buffer,
// then copying that buffer whole. This works because the blob's pointers are offsets within it and
// stay valid wherever the block lands.
template <class T>
T* CloneThroughBlob(const T& record, memory::Allocator& allocator,
                    void (*write)(BlobWriter&, dynamic_array<uint8_t>&, const T&))
{
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    BlobWriter writer(bytes, kNoTransferOptions, kRunningBuildTarget);
    write(writer, bytes, record);
    // Value arrays are placed at multiples of 16 within the blob, and those offsets give aligned
    // addresses only if the block itself starts on a multiple of 16.
    void* block = allocator.Allocate(bytes.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    // The root record is the first block pushed, so it sits at the start of the allocation.
    // Deallocating this pointer releases the whole clone.
    return static_cast<T*>(block);
}
}  // namespace

void WriteStateMachineMemoryBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const StateMachineMemory& memory)
{
    writer.Push(sizeof(StateMachineMemory), &memory, 8);
    // The record's own layout is its blob layout: the values after the pointer are copied as they
    // are (no padding among them but the last byte, which stays zero).
    constexpr size_t kValuesStart = offsetof(StateMachineMemory, m_CurrentStateIndex);
    // The range runs from byte 16 to byte 119: 24 four-byte values, then 7 bools, 103 bytes in
    // all. A field added after m_ResetPlayableGraph falls outside the copy unless this end is
    // moved.
    constexpr size_t kValuesEnd = offsetof(StateMachineMemory, m_ResetPlayableGraph) + 1;
    std::memcpy(output.data() + writer.Top().start + kValuesStart, reinterpret_cast<const uint8_t*>(&memory) + kValuesStart,
                kValuesEnd - kValuesStart);
    // The bulk copy left the writer's position at 0, so the count and the pointer now fill the
    // first 16 bytes, ahead of the values already in place.
    WriteWord(writer, output, memory.m_MotionSetCount);
    WriteArrayField(writer, output, memory.m_MotionSetAutoWeightArray.Get(), memory.m_MotionSetCount, 4, 4);
    writer.Pop();
}

// Each section takes 16 bytes in the record: a 4-byte count, 4 bytes of padding and an 8-byte
// pointer. Six sections make 96 bytes, and their order here has to match the members of
// ValueArray, since a clone is read back as that struct.
void WriteValueArrayBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const ValueArray& values)
{
    writer.Push(sizeof(ValueArray), &values, 8);
    WriteWord(writer, output, values.m_PositionCount);
    WriteArrayField(writer, output, values.m_PositionValues.Get(), values.m_PositionCount, 16, 16);
    WriteWord(writer, output, values.m_QuaternionCount);
    WriteArrayField(writer, output, values.m_QuaternionValues.Get(), values.m_QuaternionCount, 16, 16);
    WriteWord(writer, output, values.m_ScaleCount);
    WriteArrayField(writer, output, values.m_ScaleValues.Get(), values.m_ScaleCount, 16, 16);
    WriteWord(writer, output, values.m_FloatCount);
    WriteArrayField(writer, output, values.m_FloatValues.Get(), values.m_FloatCount, 4, 4);
    WriteWord(writer, output, values.m_IntCount);
    WriteArrayField(writer, output, values.m_IntValues.Get(), values.m_IntCount, 4, 4);
    WriteWord(writer, output, values.m_BoolCount);
    WriteArrayField(writer, output, values.m_BoolValues.Get(), values.m_BoolCount, 1, 1);
    writer.Pop();
}

// The fields land where the struct has them: counts at 0 and 16, pointers at 8, 24 and 32,
// m_FirstEval at 40 and m_InPlayback at 44. Moving a member means moving its write as well.
void WriteControllerMemoryBlob(BlobWriter& writer, dynamic_array<uint8_t>& output, const ControllerMemory& memory)
{
    writer.Push(sizeof(ControllerMemory), &memory, 8);
    WriteWord(writer, output, memory.m_StateMachineCount);
    writer.AlignCurrent(7);
    const OffsetPtr<StateMachineMemory>* machines = memory.m_StateMachineMemory.Get();
    const bool present = memory.m_StateMachineCount != 0 && machines != nullptr;
    writer.WritePointer(present, 8);
    if (present)
    {
        // The block of pointers, each followed by its record tree.
        writer.Push(8ull * memory.m_StateMachineCount, machines, 8);
        for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
        {
            const StateMachineMemory* machine = machines[m].Get();
            // A missing state machine still takes up its 8-byte slot, so later ones keep their
            // index. Writing a record pushes and pops its own block, which leaves the writer at
            // the next slot: 0, 8, 16 and so on.
            writer.WritePointer(machine != nullptr, 8);
            if (machine != nullptr)
                WriteStateMachineMemoryBlob(writer, output, *machine);
        }
        // Closes the pointer block, so the layer count below goes into the controller record
        // again.
        writer.Pop();
    }
    WriteWord(writer, output, memory.m_LayerCount);
    WriteArrayField(writer, output, memory.m_LayerWeights.Get(), memory.m_LayerCount, 4, 4);
    writer.AlignCurrent(7);
    writer.WritePointer(!memory.m_Values.IsNull(), 8);
    if (!memory.m_Values.IsNull())
        WriteValueArrayBlob(writer, output, *memory.m_Values);
    WriteWord(writer, output, static_cast<uint32_t>(memory.m_FirstEval));
    // A bool takes a single byte, so it is stored directly; WriteWord would write four.
    output[writer.Top().start + writer.Top().current] = memory.m_InPlayback ? 1 : 0;
    writer.Advance(1);
    writer.Pop();
}

// The clone shares no storage with the source: state machines, layer weights and parameter values
// are all copied into its block.
ControllerMemory* CloneControllerMemory(const ControllerMemory& memory, memory::Allocator& allocator)
{
    return CloneThroughBlob(memory, allocator, &WriteControllerMemoryBlob);
}

StateMachineMemory* CloneStateMachineMemory(const StateMachineMemory& memory, memory::Allocator& allocator)
{
    return CloneThroughBlob(memory, allocator, &WriteStateMachineMemoryBlob);
}

ValueArray* CloneValueArray(const ValueArray& values, memory::Allocator& allocator)
{
    return CloneThroughBlob(values, allocator, &WriteValueArrayBlob);
}
}  // namespace orvane::animation
