// Fuzz target of the animator controller reader: any bytes read as a ControllerConstant in the
// plain, the byte-swapped and the type-tree-checked kind (against the constant's own layout); a
// constant that CheckControllerConstant accepts is walked by the state machine kernels (memory and
// scratch, transition searches over a few frames with every parameter set, every blend tree
// evaluated) and written again. Seeds: the fixture controllers of --sources DIR
// (Runtime/AnimationEvaluation/Tests/Controllers), in both byte orders.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Tools/Fuzz/FuzzSupport.h"

using namespace orvane;
using namespace orvane::animation;

namespace
{
constexpr uint32_t kClipCount = 8;
constexpr float kClipLengths[kClipCount] = {2.0f, 1.0f, 0.5f, 1.2f, 0.8f, 1.5f, 1.0f, 0.0f};
constexpr const char* kFixtures[] = {"locomotion", "layered", "substate", "freeform", "direct"};

TypeTree& Layout()
{
    static TypeTree tree;
    return tree;
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ControllerConstant description;
    BlobTypeTree(description, Layout());
}

// Everything the kernels do with a state machine, on a constant that passed the check.
void Walk(const ControllerConstant& controller, memory::Allocator& allocator)
{
    ValueArray* values = CloneValueArray(*controller.m_DefaultValues, allocator);
    std::vector<uint8_t> consumed(values->m_BoolCount + 1, 0);
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        values->m_FloatValues[i] = 0.6f;
    for (uint32_t i = 0; i < values->m_IntCount; ++i)
        values->m_IntValues[i] = 3;
    for (uint32_t i = 0; i < values->m_BoolCount; ++i)
        values->m_BoolValues[i] = true;
    for (uint32_t m = 0; m < controller.m_StateMachineCount; ++m)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        const uint32_t nodes = LargestBlendTreeNodeCount(machine);
        StateMachineMemory* memory = AllocStateMachineMemory(machine, allocator);
        StateMachineScratch* scratch = AllocStateMachineScratch(machine, nodes, allocator);
        StateMachineResult result;
        StateMachineFrame frame;
        scratch->m_Values = controller.m_Values.Get();
        scratch->m_TriggerConsumed = consumed.data();
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
            for (uint32_t set = 0; set < machine.m_MotionSetCount; ++set)
                if (const BlendTreeConstant* tree = GetStateBlendTree(*machine.m_StateConstantArray[s], set))
                {
                    BlendTreeInput& query = *scratch->m_MotionSets->m_Queries[set];
                    query.parameters = controller.m_Values.Get();
                    query.values = values;
                    EvaluateBlendTree(*tree, query, *scratch->m_MotionSets->m_LeafLists[set], *scratch->m_MotionSets->m_Scratch[set],
                                      kClipLengths, kClipCount);
                }
        for (int f = 0; f < 8; ++f)
        {
            const float previous = memory->m_CurrentStatePreviousTime;
            memory->m_CurrentStatePreviousTime += 0.3f;
            memory->m_NextStatePreviousTime += 0.3f;
            if (SearchTransitions(machine, controller.m_Values.Get(), *values, previous, 0.3f, frame, result, *memory, *scratch))
                CurrentTransitionConstant(machine, *memory);
            if (f == 4 && memory->m_InTransition)
            {
                memory->m_CurrentStateIndex = memory->m_NextStateIndex;
                memory->m_InTransition = false;
            }
        }
        FindStateByHash(machine, 0);
    }
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    // What the reader reports about bad input is expected here; it is kept off the console.
    LogCapture quiet;
    BlobBytes bytes(MemLabel::Test);
    bytes.assign(data, data + size);
    for (int kind = 0; kind < 3; ++kind)
    {
        memory::ChainedAllocator allocator(MemLabel::Test);
        ControllerConstant controller;
        if (kind == 2)
            ReadBlobChecked(controller, bytes, Layout(), &allocator);
        else
            ReadBlob(controller, bytes, &allocator, kind == 1 ? kSwapEndianess : kNoTransferOptions);
        if (CheckControllerConstant(controller, kClipCount) != nullptr)
            continue;
        Walk(controller, allocator);
        DumpControllerConstant(controller);
        WriteBlob(controller, &allocator);
    }
}

std::vector<std::string> Seeds()
{
    Start();
    std::vector<std::string> seeds;
    for (const char* name : kFixtures)
    {
        memory::ChainedAllocator allocator(MemLabel::Test);
        std::string error;
        const std::string text = ReadFuzzFile(FuzzSourcesFolder() + "/" + name + ".txt");
        ControllerConstant* controller = ReadControllerSource(SplitSourceLines(text), allocator, error);
        if (controller == nullptr)
        {
            std::fprintf(stderr, "controller seed %s: %s\n", name, error.c_str());
            continue;
        }
        const BlobBytes written = WriteBlob(*controller, &allocator);
        const BlobBytes swapped = Swapped(written, Layout());
        seeds.emplace_back(written.begin(), written.end());
        seeds.emplace_back(swapped.begin(), swapped.end());
    }
    return seeds;
}

const FuzzTarget kTarget{"controller reader", &Run, &Seeds, 1000, &MutateEdits};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
