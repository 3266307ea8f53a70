// Value-array blending and transition choice.
//
// - BM_ValueArrayBlend: a weighted sum of 8 value arrays of 500 floats, 100 positions and 100
//   rotations (ValueArrayBlendAccumulate per input, then ValueArrayBlendFinish with defaults),
//   against BM_PlainWeightedSum, a plain loop forming the same weighted sums over the same arrays
//   (rotations summed in the first input's hemisphere and normalized). Goal: at most 1.2x.
// - BM_TransitionChoice: one frame of transition choice for 1,000 controllers of 10 states and 30
//   transitions (each state's three transitions on a float, an int and a bool parameter, plus an
//   exit time), on one core. Goal: under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

using namespace orvane;
using namespace orvane::animation;

namespace
{
// Times value-array blending against a plain loop, and transition choice on its own, over data
// built once and kept in function-local statics. Blend() supplies random but repeatable inputs
// that both blending benchmarks read; one writes its result into the shared sum arrays, the other
// into its own vectors. Choice() parses a generated controller text 1,000 times, and its benchmark
// then advances those controllers frame by frame, so their states and the frame counter carry over
// from one iteration or repetition to the next. main has to set up the main thread and the memory
// manager before the first benchmark builds this data.
constexpr int kInputs = 8;
constexpr uint32_t kFloats = 500, kPositions = 100, kRotations = 100;

// The inputs, masks and outputs of one blend. The arrays are created in the allocator member, so
// the raw pointers are valid for as long as this object lives and are not freed one by one.
struct BlendData
{
    memory::ChainedAllocator allocator{MemLabel::Test, 1 << 16};
    ValueArrayConstant* constant = nullptr;
    ValueArray* inputs[kInputs] = {};
    ValueArrayMask* masks[kInputs] = {};
    float weights[kInputs] = {};
    ValueArray* defaults = nullptr;
    ValueArray* sum = nullptr;
    ValueArrayWeight* weightSums = nullptr;
    ValueArrayMask* defined = nullptr;

    BlendData()
    {
        const uint32_t n = kFloats + kPositions + kRotations;
        // The 700 entries start out as floats. The two loops below retype entries 500-599 as
        // positions and 600-699 as rotations, each numbered from 0 within its own type. This must
        // be finished before arrays are created from the constant.
        constant = CreateValueArrayConstant(kFloatType, n, allocator);
        for (uint32_t i = 0; i < kPositions; ++i)
            constant->m_ValueArray[kFloats + i] = {0, kPositionType, i};
        for (uint32_t i = 0; i < kRotations; ++i)
            constant->m_ValueArray[kFloats + kPositions + i] = {0, kQuaternionType, i};
        // The fixed seed gives a build the same inputs on every run, so timings of different runs
        // compare like with like.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int k = 0; k < kInputs; ++k)
        {
            inputs[k] = CreateValueArray(*constant, allocator);
            masks[k] = CreateValueArrayMask(*constant, allocator);
            ValueArrayMaskFill(*masks[k], 1);
            // Eight weights of 0.125 add up to exactly 1, as 0.125 has an exact float
            // representation.
            weights[k] = 1.0f / kInputs;
            for (uint32_t i = 0; i < kFloats; ++i)
                inputs[k]->m_FloatValues[i] = value(rng);
            for (uint32_t i = 0; i < kPositions; ++i)
                inputs[k]->m_PositionValues[i] = {value(rng), value(rng), value(rng), 0.0f};
            for (uint32_t i = 0; i < kRotations; ++i)
            {
                math::float4 q{value(rng), value(rng), value(rng), value(rng)};
                // Dividing by the length makes a unit quaternion, which the hemisphere test and
                // the final normalization of the plain loop build on.
                const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                inputs[k]->m_QuaternionValues[i] = {q.x / length, q.y / length, q.z / length, q.w / length};
            }
        }
        defaults = CreateValueArray(*constant, allocator);
        sum = CreateValueArray(*constant, allocator);
        weightSums = CreateValueArrayWeight(*constant, allocator);
        defined = CreateValueArrayMask(*constant, allocator);
    }
};

BlendData& Blend()
{
    static BlendData data;
    return data;
}

void BM_ValueArrayBlend(benchmark::State& state)
{
    BlendData& d = Blend();
    for (auto _ : state)
    {
        // Only the defined mask is cleared between iterations; sum and weightSums still hold the
        // previous results when the first input is accumulated.
        ValueArrayMaskClear(*d.defined);
        for (int k = 0; k < kInputs; ++k)
            ValueArrayBlendAccumulate(*d.sum, *d.weightSums, *d.defined, *d.inputs[k], *d.masks[k], d.weights[k]);
        ValueArrayBlendFinish(*d.sum, *d.defined, *d.weightSums, d.defaults);
        benchmark::DoNotOptimize(d.sum->m_FloatValues.Get());
        // Makes the compiler treat the arrays as read here, so it cannot drop or merge the writes
        // of successive iterations.
        benchmark::ClobberMemory();
    }
}

void BM_PlainWeightedSum(benchmark::State& state)
{
    BlendData& d = Blend();
    // Allocated before the timed loop, so the peer's time is arithmetic and memory access without
    // heap calls.
    std::vector<float> floats(kFloats);
    std::vector<math::float3> positions(kPositions);
    std::vector<math::float4> rotations(kRotations);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kFloats; ++i)
        {
            float s = 0.0f;
            for (int k = 0; k < kInputs; ++k)
                s += d.weights[k] * d.inputs[k]->m_FloatValues[i];
            floats[i] = s;
        }
        for (uint32_t i = 0; i < kPositions; ++i)
        {
            math::float3 s{};
            for (int k = 0; k < kInputs; ++k)
            {
                const math::float3& p = d.inputs[k]->m_PositionValues[i];
                s = {s.x + d.weights[k] * p.x, s.y + d.weights[k] * p.y, s.z + d.weights[k] * p.z, 0.0f};
            }
            positions[i] = s;
        }
        for (uint32_t i = 0; i < kRotations; ++i)
        {
            const math::float4& first = d.inputs[0]->m_QuaternionValues[i];
            math::float4 s{};
            for (int k = 0; k < kInputs; ++k)
            {
                const math::float4& q = d.inputs[k]->m_QuaternionValues[i];
                // q and -q are the same rotation, so an input pointing away from the first one is
                // added with its sign turned. With first = (0,0,0,1) and q = (0,0,0,-1) the dot
                // product is -1, the weight becomes -0.125 and the sum gains (0,0,0,0.125) instead
                // of cancelling.
                const float w = (q.x * first.x + q.y * first.y + q.z * first.z + q.w * first.w) < 0.0f ? -d.weights[k] : d.weights[k];
                s = {s.x + w * q.x, s.y + w * q.y, s.z + w * q.z, s.w + w * q.w};
            }
            // The length cannot be zero: after the sign choice no input pulls against the first,
            // and the first adds 0.125 along its own direction.
            const float inverse = 1.0f / std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z + s.w * s.w);
            rotations[i] = {s.x * inverse, s.y * inverse, s.z * inverse, s.w * inverse};
        }
        benchmark::DoNotOptimize(floats.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(rotations.data());
        benchmark::ClobberMemory();
    }
}

// A controller of 10 looping states: state i leaves for i+1 when Speed passes its threshold, for
// i+2 when Count equals i, for i+3 on Go after its exit time.
std::string ChoiceSource()
{
    std::string text = "parameter Speed float 0\nparameter Count int 0\nparameter Go bool 0\nmachine Base\n";
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "S" + std::to_string(i);
        text += "  state " + name + " loop\n    tree\n      leaf 0\n";
        // Two conditions frame a window of Speed: for S4 it is above 0.2 and below 0.7. Target
        // numbers wrap at 10, so S9 leads to S0, S1 and S2.
        text += "    transition S" + std::to_string((i + 1) % 10) + " duration 0.1\n      when greater Speed " +
                std::to_string(0.05 * i) + "\n      when less Speed " + std::to_string(0.05 * i + 0.5) + "\n";
        text += "    transition S" + std::to_string((i + 2) % 10) + " duration 0.1\n      when equals Count " + std::to_string(i) + "\n";
        text += "    transition S" + std::to_string((i + 3) % 10) + " exit 0.75 duration 0.1\n      when if Go\n";
    }
    return text + "layer Base machine 0\n";
}

// A thousand controllers, each with its own parsed constant, memory, scratch and values, so that a
// frame walks separate data for each one. The result and frame objects are shared by the searches.
struct ChoiceData
{
    struct Controller
    {
        ControllerConstant* constant;
        StateMachineConstant* machine;
        StateMachineMemory* memory;
        StateMachineScratch* scratch;
        ValueArray* values;
        uint8_t consumed[4];
    };
    memory::ChainedAllocator allocator{MemLabel::Test, 1 << 20};
    std::vector<Controller> controllers;
    StateMachineResult result;
    StateMachineFrame frame;
    int frameIndex = 0;

    ChoiceData()
    {
        const auto lines = SplitSourceLines(ChoiceSource());
        std::string error;
        // Sized once before the loop: each scratch keeps a pointer to the consumed array inside
        // its vector element, so growing the vector later would leave those pointers dangling.
        controllers.resize(1000);
        for (Controller& c : controllers)
        {
            c.constant = ReadControllerSource(lines, allocator, error);
            c.machine = c.constant->m_StateMachineArray[0].Get();
            c.memory = AllocStateMachineMemory(*c.machine, allocator);
            c.scratch = AllocStateMachineScratch(*c.machine, 1, allocator);
            c.values = CreateValueArray(*c.constant->m_Values, allocator);
            c.scratch->m_Values = c.constant->m_Values.Get();
            c.scratch->m_TriggerConsumed = c.consumed;
            // With a duration of 1, a step of 1/30 is also 1/30 of the state, and the exit time of
            // 0.75 is first passed on step 23 (23/30 = 0.767).
            c.memory->m_CurrentStateDuration = 1.0f;
        }
    }
};

ChoiceData& Choice()
{
    static ChoiceData data;
    return data;
}

void BM_TransitionChoice(benchmark::State& state)
{
    ChoiceData& d = Choice();
    for (auto _ : state)
    {
        const int f = d.frameIndex++;
        for (size_t k = 0; k < d.controllers.size(); ++k)
        {
            ChoiceData::Controller& c = d.controllers[k];
            // Adding k puts the controllers out of phase, so they do not all choose alike in one
            // frame. Speed swings between 0 and 1. Count changes every 7 frames and runs from 0 to
            // 12, where 10 to 12 match no state; for f = 20 and k = 5 it is 2 + 5 = 7.
            c.values->m_FloatValues[0] = 0.5f + 0.5f * std::sin(0.05f * static_cast<float>(f + k));
            c.values->m_IntValues[0] = (f / 7 + static_cast<int>(k)) % 13;
            c.values->m_BoolValues[0] = ((f + k) % 3) == 0;
            StateMachineMemory& m = *c.memory;
            // Kept from before the step, because the memory handed to the search already holds the
            // advanced time.
            const float previous = m.m_CurrentStatePreviousTime;
            m.m_CurrentStatePreviousTime += 1.0f / 30.0f;
            if (SearchTransitions(*c.machine, c.constant->m_Values.Get(), *c.values, previous, 0.0f, d.frame, d.result, m, *c.scratch))
            {
                // The transition completes at once, so the next frame chooses from the new state.
                m.m_CurrentStateIndex = m.m_NextStateIndex;
                // The new state starts at time 0 and outside a transition; otherwise the next
                // search would carry over the old state's progress.
                m.m_CurrentStatePreviousTime = 0.0f;
                m.m_InTransition = false;
                m.m_TransitionIndex = -1;
            }
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ValueArrayBlend)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainWeightedSum)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
// One iteration is one frame of all 1,000 controllers, so the goal of 0.5 ms reads as 500 in this
// unit, or 0.5 microseconds a controller.
BENCHMARK(BM_TransitionChoice)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // The transition benchmark is not in this list because its goal is an absolute time, not a
    // ratio to a peer.
    const int result = RunInterleavedComparisons("ValueArrayBenchmark", argc, argv, {{"BM_ValueArrayBlend", "BM_PlainWeightedSum"}});
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return result;
}
