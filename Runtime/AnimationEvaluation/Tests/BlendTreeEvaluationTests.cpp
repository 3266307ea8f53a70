// Blend-tree evaluation: the walk, the duration, and the weights of the five blend types, with
// degenerate stored data (coincident children, NaN parameters).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/AnimationEvaluation/BlendTreeEvaluation.h"
#include "Runtime/AnimationEvaluation/Tests/ControllerTestSupport.h"

using namespace orvane;
using namespace orvane::animation;
using orvane::memory::ChainedAllocator;

namespace
{
// Clip lengths by clip id; the expected durations below are weighted sums of these.
constexpr float kClipLengths[] = {2.0f, 1.0f, 0.5f, 4.0f};

// A tree, its parameters and the records of one evaluation.
struct TreeRun
{
    // Declared before the builder, which is constructed from it: members are initialized in
    // declaration order.
    ChainedAllocator allocator{MemLabel::Test};
    ControllerBuilder b{allocator};
    ControllerConstant controller;
    BlendTreeConstant* tree = nullptr;
    BlendTreeInput input;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;

    // X and Y are the first two floats and so take float values 0 and 1, the slots Run writes.
    // Count is an int and lies in another array.
    TreeRun() { b.Parameters(controller, {{"X", kFloatType}, {"Y", kFloatType}, {"Count", kInt32Type}}); }

    // Children are given as node positions in the list handed to Tree, where the root is 0 and the
    // leaves follow from 1. Both parameter ids are set whatever the blend type.
    BlendTreeNodeConstant* Inner(uint32_t type, std::vector<uint32_t> children)
    {
        auto* node = b.New<BlendTreeNodeConstant>();
        node->m_BlendType = type;
        node->m_BlendEventID = NameId("X");
        node->m_BlendEventYID = NameId("Y");
        b.Array(node->m_ChildIndices, node->m_ChildCount, children);
        return node;
    }

    // Must be called before Run, which dereferences the tree, output and workspace set here. The
    // output is sized by leaves and the workspace by nodes. A failed check returns from this
    // method only, not from the test.
    void Use(BlendTreeConstant* t)
    {
        tree = t;
        ASSERT_EQ(CheckBlendTreeConstant(*tree, 4), nullptr);
        output = CreateBlendTreeOutput(CountBlendTreeLeaves(*tree), allocator);
        workspace = CreateBlendTreeWorkspace(tree->m_NodeCount, allocator);
        // Points at the controller's own arrays, so values that Run writes later are seen without
        // another call to Use.
        input.parameters = controller.m_Values.Get();
        input.values = controller.m_DefaultValues.Get();
    }

    // The leaf weights by leaf index (0 for leaves without a slot).
    std::vector<float> Run(float x, float y = 0.0f)
    {
        controller.m_DefaultValues->m_FloatValues[0] = x;
        controller.m_DefaultValues->m_FloatValues[1] = y;
        EvaluateBlendTree(*tree, input, *output, *workspace, kClipLengths, 4);
        std::vector<float> weights(output->leafCount, 0.0f);
        // Slots are filled from the front and the first one without a clip ends them. A slot's
        // position is not its leaf's, so weights are put back by leafIndex.
        for (uint32_t s = 0; s < output->leafCount && output->leaves[s].clipId != kNoClip; ++s)
            weights[output->leaves[s].leafIndex] = output->leaves[s].weight;
        return weights;
    }

    Blend2dDataConstant* Positions(std::vector<Vector2f> positions)
    {
        auto* data = b.New<Blend2dDataConstant>();
        b.Array(data->m_ChildPositionArray, data->m_ChildCount, positions);
        return data;
    }

    // Precomputed data of the freeform blends: every child a neighbour of every other; pair
    // vectors (signed angle, magnitude difference) for the directional blend, position
    // differences with their inverse squared lengths for the cartesian one.
    void Precompute(Blend2dDataConstant& data, bool polar)
    {
        // Everything here is derived from the positions, so it must be run again after a test
        // moves a child.
        const uint32_t n = data.m_ChildCount;
        std::vector<float> magnitudes, inverses;
        std::vector<Vector2f> pairs;
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector2f& p = data.m_ChildPositionArray[i];
            magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
        }
        // The child index i runs fastest, so the pair from child i to child j is entry j * n + i:
        // with 4 children, the pair from 1 to 2 is entry 9.
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t i = 0; i < n; ++i)
            {
                const Vector2f& a = data.m_ChildPositionArray[i];
                const Vector2f& c = data.m_ChildPositionArray[j];
                if (polar)
                {
                    // The arguments are the cross and the dot product, which give the angle from a
                    // to c with its sign: from (1, 0) to (0, 1) they are 1 and 0, a quarter turn
                    // counterclockwise.
                    const float angle = std::atan2(a.x * c.y - a.y * c.x, a.x * c.x + a.y * c.y);
                    pairs.push_back(Vector2f(angle, magnitudes[j] - magnitudes[i]));
                    // 1 is the inverse of the average magnitude when both children have magnitude
                    // 1, as in the directional cases of these tests.
                    inverses.push_back(1.0f);
                }
                else
                {
                    // Points from child i to child j: from (-1, 0) to (1, 0) it is (2, 0), with an
                    // inverse squared length of 0.25.
                    const Vector2f d(c.x - a.x, c.y - a.y);
                    pairs.push_back(d);
                    inverses.push_back(1.0f / (d.x * d.x + d.y * d.y));
                }
            }
        b.Array(data.m_ChildMagnitudeArray, data.m_ChildMagnitudeCount, magnitudes);
        b.Array(data.m_ChildPairVectorArray, data.m_ChildPairVectorCount, pairs);
        b.Array(data.m_ChildPairAvgMagInvArray, data.m_ChildPairAvgMagInvCount, inverses);
        // The allocator returns raw memory, so each list is constructed in place before its array
        // is set.
        auto* lists = static_cast<MotionNeighborList*>(allocator.Allocate(n * sizeof(MotionNeighborList), 8));
        for (uint32_t i = 0; i < n; ++i)
        {
            new (lists + i) MotionNeighborList();
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                    others.push_back(j);
            b.Array(lists[i].m_NeighborArray, lists[i].m_Count, others);
        }
        data.m_ChildNeighborListArray.Set(lists);
        data.m_ChildNeighborListCount = n;
    }
};

void ExpectWeights(const std::vector<float>& actual, std::initializer_list<float> expected, const char* what)
{
    // Fatal, since the loop below indexes actual by the expected values.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    size_t i = 0;
    for (float e : expected)
    {
        EXPECT_NEAR(actual[i], e, 1e-5f) << what << " leaf " << i;
        ++i;
    }
}
}  // namespace

// Clip 0 lasts 2 s, and scaled by -1.5 it gives a duration of 3: the sign is dropped from the
// duration but kept in the time scale.
TEST(BlendTreeEvaluation, ALoneLeafHasWeightOneAndItsScaledClipLength)
{
    TreeRun run;
    run.Use(run.b.Tree({run.b.Leaf(0, -1.5f)}));
    ExpectWeights(run.Run(0.0f), {1.0f}, "leaf");
    EXPECT_FLOAT_EQ(run.output->duration, 3.0f);
    EXPECT_FLOAT_EQ(run.output->leaves[0].timeScale, 1.0f / -1.5f);
    // The tree keeps pointing at this node, so the edit reaches the next run. A scale of 0 gives a
    // time scale of 1 and not a division by 0.
    run.tree->m_NodeArray[0]->m_Duration = 0.0f;
    run.Run(0.0f);
    EXPECT_EQ(run.output->leaves[0].timeScale, 1.0f);
}

// Between thresholds 0 and 1 the weight moves linearly, so 0.25 gives 0.75 and 0.25 and a duration
// of 1.75. Inputs outside the range give the nearest end child the whole weight.
TEST(BlendTreeEvaluation, OneDimensionalBlendsFollowTheirThresholds)
{
    TreeRun run;
    BlendTreeNodeConstant* root = run.Inner(kBlendSimple1D, {1, 2});
    auto* data = run.b.New<Blend1dDataConstant>();
    run.b.Array(data->m_ChildThresholdArray, data->m_ChildCount, {0.0f, 1.0f});
    root->m_Blend1dData.Set(data);
    run.Use(run.b.Tree({root, run.b.Leaf(0), run.b.Leaf(1)}));
    ExpectWeights(run.Run(0.25f), {0.75f, 0.25f}, "0.25");
    EXPECT_FLOAT_EQ(run.output->duration, 0.75f * 2.0f + 0.25f * 1.0f);
    ExpectWeights(run.Run(-3.0f), {1.0f, 0.0f}, "-3");
    // A weight-0 leaf leaves no slot but keeps its leaf index.
    EXPECT_EQ(run.output->leaves[1].clipId, kNoClip);
    ExpectWeights(run.Run(7.0f), {0.0f, 1.0f}, "7");
    // Leaf 0 has weight 0 at this input, so leaf 1 moves up into slot 0.
    EXPECT_EQ(run.output->leaves[0].leafIndex, 1u);
    // Equal thresholds both take weight 1; a NaN parameter gives nothing and duration 1.
    data->m_ChildThresholdArray[1] = 0.0f;
    ExpectWeights(run.Run(0.0f), {1.0f, 1.0f}, "equal");
    ExpectWeights(run.Run(std::numeric_limits<float>::quiet_NaN()), {0.0f, 0.0f}, "NaN");
    EXPECT_EQ(run.output->duration, 1.0f);
    // A parameter of another type is not read as a float.
    root->m_BlendEventID = NameId("Count");
    ExpectWeights(run.Run(0.0f), {0.0f, 0.0f}, "int parameter");
}

// Child 0 sits at the origin with four children around it on the axes. (0.5, 0.5) lies on the line
// between (1, 0) and (0, 1), which leaves the centre nothing; (0.25, 0) is a quarter of the way to
// (1, 0), which leaves the centre 0.75.
TEST(BlendTreeEvaluation, SimpleDirectionalBlendsSplitBetweenNeighbours)
{
    TreeRun run;
    BlendTreeNodeConstant* root = run.Inner(kBlendSimpleDirectional2D, {1, 2, 3, 4, 5});
    root->m_Blend2dData.Set(run.Positions({{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}}));
    run.Use(run.b.Tree({root, run.b.Leaf(0), run.b.Leaf(1), run.b.Leaf(1), run.b.Leaf(1), run.b.Leaf(1)}));
    ExpectWeights(run.Run(0.5f, 0.5f), {0.0f, 0.5f, 0.5f, 0.0f, 0.0f}, "(0.5, 0.5)");
    ExpectWeights(run.Run(0.25f, 0.0f), {0.75f, 0.25f, 0.0f, 0.0f, 0.0f}, "(0.25, 0)");
    ExpectWeights(run.Run(0.0f, 0.0f), {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "origin");
    // Coincident and opposite children span no triangle: finite weights, the centre's.
    root->m_Blend2dData->m_ChildPositionArray[2] = Vector2f(1, 0);
    // Children 1, 2 and 4 now share (1, 0), opposite child 3 at (-1, 0).
    root->m_Blend2dData->m_ChildPositionArray[4] = Vector2f(1, 0);
    for (float w : run.Run(0.3f, 0.0f))
        EXPECT_TRUE(std::isfinite(w));
}

TEST(BlendTreeEvaluation, FreeformBlendsGiveAChildAtTheInputItsWholeWeight)
{
    for (uint32_t type : {kBlendFreeformDirectional2D, kBlendFreeformCartesian2D})
    {
        TreeRun run;
        BlendTreeNodeConstant* root = run.Inner(type, {1, 2, 3, 4});
        Blend2dDataConstant* data = run.Positions({{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
        // Done before Use, so that its check sees the complete blend data.
        run.Precompute(*data, type == kBlendFreeformDirectional2D);
        root->m_Blend2dData.Set(data);
        run.Use(run.b.Tree({root, run.b.Leaf(0), run.b.Leaf(1), run.b.Leaf(2), run.b.Leaf(3)}));
        ExpectWeights(run.Run(0.0f, 1.0f), {0.0f, 1.0f, 0.0f, 0.0f}, "at a child");
        // The input lies midway between the directions of children 0 and 1, so their weights must
        // match by symmetry.
        const std::vector<float> between = run.Run(0.7f, 0.7f);
        float sum = 0.0f;
        for (float w : between)
            sum += w;
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << type;
        EXPECT_NEAR(between[0], between[1], 1e-5f) << type;
        EXPECT_GT(between[0], 0.3f) << type;
        // Coincident children: zero pair vectors give finite weights that still add up to 1.
        data->m_ChildPositionArray[1] = Vector2f(1, 0);
        // Child 1 now lies on child 0, so the pair vectors between them become zero. The tree
        // still points at this data, so Use need not be called again.
        run.Precompute(*data, type == kBlendFreeformDirectional2D);
        sum = 0.0f;
        for (float w : run.Run(0.5f, 0.2f))
        {
            EXPECT_TRUE(std::isfinite(w)) << type;
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << type;
    }
}

// Each child takes its weight from its own parameter, and normalizing divides by the sum: 0.5 and
// 1.5 add up to 2 and give 0.25 and 0.75.
TEST(BlendTreeEvaluation, DirectBlendsNormaliseWhenTheFlagSays)
{
    TreeRun run;
    // Replaces X and Y before Use takes the pointers. A and B now hold float values 0 and 1, so
    // the arguments of Run set them.
    run.b.Parameters(run.controller, {{"A", kFloatType}, {"B", kFloatType}});
    BlendTreeNodeConstant* root = run.Inner(kBlendDirect, {1, 2, 3});
    auto* data = run.b.New<BlendDirectDataConstant>();
    // The third id is not made from a parameter name, and its child is expected to stay at weight
    // 0.
    run.b.Array(data->m_ChildBlendEventIDArray, data->m_ChildCount, {NameId("A"), NameId("B"), 0xFFFFFFFFu});
    root->m_BlendDirectData.Set(data);
    run.Use(run.b.Tree({root, run.b.Leaf(0), run.b.Leaf(1), run.b.Leaf(2)}));
    struct Case
    {
        float a, b;
        bool normalized;
        float wa, wb;
    };
    // In the second case the expected 2 and 0 fit a sum of 2 - 1 = 1, with the negative weight
    // ending at 0. The unnormalized case must stay last, because the duration checked after the
    // loop is the one it leaves in the output.
    for (const Case& c : {Case{0.6f, 0.6f, true, 0.5f, 0.5f}, Case{2.0f, -1.0f, true, 2.0f, 0.0f}, Case{0.5f, 1.5f, true, 0.25f, 0.75f},
                          Case{0.5f, 1.5f, false, 0.5f, 1.5f}})
    {
        data->m_NormalizedBlendValues = c.normalized;
        const std::vector<float> w = run.Run(c.a, c.b);
        EXPECT_NEAR(w[0], c.wa, 1e-6f) << c.a << " " << c.b;
        EXPECT_NEAR(w[1], c.wb, 1e-6f) << c.a << " " << c.b;
        EXPECT_EQ(w[2], 0.0f);
    }
    // Weight sum 2 (above 1): the duration stays the weighted sum.
    EXPECT_FLOAT_EQ(run.output->duration, 0.5f * 2.0f + 1.5f * 1.0f);
    // All weights 0: no slot and duration 1.
    run.Run(0.0f, 0.0f);
    EXPECT_EQ(run.output->leaves[0].clipId, kNoClip);
    EXPECT_EQ(run.output->duration, 1.0f);
}

// With the input at 0, projecting it onto the pair vectors puts it halfway from child 0 to child 1
// but only a quarter of the way to child 2, so child 1 limits child 0 most. From child 2 it lies
// 1.5 times the distance to child 1 away, which is past that child.
TEST(BlendTreeEvaluation, PrecomputingRecordsEachChildsClosestNeighbour)
{
    TreeRun run;
    Blend2dDataConstant* data = run.Positions({{-1, 0}, {1, 0}, {3, 0}});
    run.Precompute(*data, false);
    // The starting values 7 and 9 are none the function should produce, so an entry it left alone
    // can be told from one it wrote.
    float weights[3] = {7.0f, 7.0f, 7.0f};
    int32_t closest[3] = {9, 9, 9};
    Vector2f points[3];
    ComputeFreeformCartesianWeights(*data, weights, closest, points, true, 0.0f, 0.0f);
    // Child 0 is limited most by child 1 and child 1 by child 0; child 2's scan ends at a pair
    // weight below 0 (child 1 lies between it and the input).
    EXPECT_EQ(closest[0], 1);
    EXPECT_EQ(closest[1], 0);
    EXPECT_EQ(closest[2], -1);
    EXPECT_EQ(weights[0], 7.0f);  // not written
    // The same call with the flag off writes the weights: the input lies midway between children 0
    // and 1, which share the whole weight.
    ComputeFreeformCartesianWeights(*data, weights, closest, points, false, 0.0f, 0.0f);
    EXPECT_NEAR(weights[0] + weights[1], 1.0f, 1e-6f);
    EXPECT_EQ(weights[2], 0.0f);
    // The directional form on children at one magnitude: at a child's direction the others'
    // scans end at once.
    Blend2dDataConstant* ring = run.Positions({{1, 0}, {0, 1}, {-1, 0}});
    run.Precompute(*ring, true);
    ComputeFreeformDirectionalWeights(*ring, weights, closest, points, true, 0.0f, 1.0f);
    EXPECT_EQ(closest[0], -1);
    EXPECT_EQ(closest[2], -1);
}
