#pragma once
// Blend-tree evaluation: a state's tree turned, from the current parameter values, into weighted
// clips (BlendTreeOutput: one slot per weighted leaf, in node order) and the tree's blended
// duration, which the state advances its normalized time by.
//
// The walk visits nodes in array order (children come after their parent: CheckBlendTreeConstant);
// an inner node's child weights follow its blend type, times its own weight. Parameters are found
// by id among the float parameters; a node whose parameter is missing, not a float or NaN gives
// its children weight 0. 2D blends with coincident children give finite weights.
//
// No allocation while evaluating: input, output and workspace are made once (the Create functions,
// through the caller's allocator) and reused.
#include <cstdint>

#include "Runtime/AnimationEvaluation/BlendTreeConstant.h"
#include "Runtime/AnimationEvaluation/ValueArray.h"

namespace orvane::memory
{
class Allocator;
}

namespace orvane::animation
{
struct BlendTreeInput
{
    const ValueArrayConstant* parameters = nullptr;
    const ValueArray* values = nullptr;
};

struct BlendTreeLeaf
{
    float weight = 0.0f;
    uint32_t clipId = 0;
    float timeScale = 1.0f;
    bool mirror = false;
    float cycleOffset = 0.0f;
    uint32_t leafIndex = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* leaves = nullptr;
    uint32_t leafCount = 0;
    float duration = 0.0f;
};

struct BlendTreeWorkspace
{
    uint32_t capacity = 0;  // nodes, and children of one node
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    int32_t* closestNeighbours = nullptr;
    Vector2f* childPoints = nullptr;
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// The number of leaves of a tree (the slots its output needs).
uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree);

// Fills output from the tree (checked) and the input's parameters; clipLengths[clip] is each clip's
// length in seconds (a clip at or past clipCount has length 0). The workspace holds at least the
// tree's node count, the output one slot per leaf.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const float* clipLengths, uint32_t clipCount);

// The child weights of one inner node by its blend type (4, direct, zeroes them: the walk
// computes direct weights itself).
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, float x);
void ComputeSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y);
// The freeform blends limit each child's weight by its pair weights against its neighbours. With
// precompute set they scan every other child instead and record, per child, the one that last
// lowered its limit (-1 when none did or a pair weight of 0 or less ended the scan) in closest;
// weights are then not written.
void ComputeFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, int32_t* closest, Vector2f* points,
                                       bool precompute, float x, float y);
void ComputeFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, int32_t* closest, Vector2f* points,
                                     bool precompute, float x, float y);
}  // namespace orvane::animation
