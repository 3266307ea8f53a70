/*
 * Spreads a weight of 1 from the root of a blend tree down to its leaves and collects the leaves
 * that receive some. One forward pass does it: an inner node reads its float parameters, the rule
 * of its blend type fills the childWeights scratch, and those shares times the node's own weight
 * go to nodeWeights, where the children find them later in the pass. The freeform blends also use
 * childPoints as scratch, so a workspace serves one evaluation at a time. Small helpers replace
 * NaN weights and unusable sums, which would otherwise spread down the tree.
 */
#include "Runtime/AnimationEvaluation/BlendTreeEvaluation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/Core/Startup/Assert.h"

namespace orvane::animation
{
namespace
{
constexpr float kInversePi = 0.31830987f;

template <class T>
T* NewZeroed(memory::Allocator& allocator, uint32_t count)
{
    return blob::NewBlobElements<T>(&allocator, count);
}

template <class T>
void Release(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

// The value of a float parameter by id; false when it is absent, not a float, or NaN.
bool FloatParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    // The lookup has two stages: the id gives a position in the parameter list, and the entry
    // there gives the slot in the array of float values.
    const int32_t index = FindValueIndex(input.parameters, id);
    if (index < 0 || input.values == nullptr)
        return false;
    const ValueConstant& entry = input.parameters->m_ValueArray[static_cast<uint32_t>(index)];
    if (entry.m_Type != kFloatType || entry.m_Index >= input.values->m_FloatCount)
        return false;
    // The value is written before the NaN test, so after a false return it may hold NaN; callers
    // must discard or reset it.
    value = input.values->m_FloatValues[entry.m_Index];
    return !std::isnan(value);
}

float Dot2(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
float Length(const Vector2f& a) { return std::sqrt(Dot2(a, a)); }
bool IsZero(const Vector2f& a) { return a.x == 0.0f && a.y == 0.0f; }

// Weights that are not numbers (degenerate stored data) count as 0.
void ZeroNonFinite(float* weights, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(weights[i]))
            weights[i] = 0.0f;
}

// Scales the weights to a sum of 1, so 1 and 3 become 0.25 and 0.75. When the sum is zero or not
// finite there is nothing to scale by, and each weight becomes 1/n. Callers return early for n ==
// 0.
void NormalizeOrEven(float* weights, uint32_t n)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    if (sum > 0.0f && std::isfinite(sum))
    {
        const float inverse = 1.0f / sum;
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= inverse;
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / static_cast<float>(n);
    }
}

// A pair weight that is not a number (coincident children: a zero pair vector) sets no limit.
float LimitOrNone(float h) { return std::isnan(h) ? 1.0f : h; }
}  // namespace

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator) { return NewZeroed<BlendTreeInput>(allocator, 1); }
// Frees only the struct; the parameter list and values it points to stay with their owner.
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator) { Release(allocator, input); }

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, memory::Allocator& allocator)
{
    BlendTreeOutput* output = NewZeroed<BlendTreeOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    output->leaves = NewZeroed<BlendTreeLeaf>(allocator, leafCount);
    // A failed leaf array leaves a count of 0, so EvaluateBlendTree, which bounds its writes by
    // leafCount, never touches the null pointer.
    output->leafCount = output->leaves != nullptr ? leafCount : 0;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    Release(allocator, output->leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = NewZeroed<BlendTreeWorkspace>(allocator, 1);
    if (workspace == nullptr || nodeCount == 0)
        return workspace;
    workspace->nodeWeights = NewZeroed<float>(allocator, nodeCount);
    workspace->childWeights = NewZeroed<float>(allocator, nodeCount);
    workspace->closestNeighbours = NewZeroed<int32_t>(allocator, nodeCount);
    workspace->childPoints = NewZeroed<Vector2f>(allocator, nodeCount);
    // The capacity is set only when all four arrays exist. EvaluateBlendTree compares its node
    // count with it before using any of them, so a partly built workspace is turned away there and
    // can still be destroyed normally.
    if (workspace->nodeWeights != nullptr && workspace->childWeights != nullptr && workspace->closestNeighbours != nullptr &&
        workspace->childPoints != nullptr)
        workspace->capacity = nodeCount;
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    Release(allocator, workspace->nodeWeights);
    Release(allocator, workspace->childWeights);
    Release(allocator, workspace->closestNeighbours);
    Release(allocator, workspace->childPoints);
    allocator.Deallocate(workspace);
}

uint32_t CountBlendTreeLeaves(const BlendTreeConstant& tree)
{
    uint32_t leaves = 0;
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        leaves += tree.m_NodeArray[i]->IsLeaf() ? 1 : 0;
    return leaves;
}

// Linear blend between the two thresholds around x; the thresholds must be in ascending order.
// With thresholds 0, 1, 3 and x = 1.5, child 0 gets 0 because x is past its upper neighbour, child
// 1 gets (1.5 - 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildCount;
    const float* t = data.m_ChildThresholdArray.Get();
    if (n == 0)
        return;
    // Clamping gives the end child full weight when x lies outside the thresholds, instead of
    // extrapolating.
    x = std::max(std::min(x, t[n - 1]), t[0]);
    for (uint32_t i = 0; i < n; ++i)
    {
        float b;
        if (x >= t[i])
        {
            if (i == n - 1)
            {
                weights[i] = 1.0f;
                continue;
            }
            // Here b is the neighbour on the side of x: the next threshold when x is at or above
            // this child's, the previous one otherwise. Beyond b the child has no share.
            b = t[i + 1];
            if (x > b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1.0f;
                continue;
            }
            b = t[i - 1];
            if (x < b)
            {
                weights[i] = 0.0f;
                continue;
            }
        }
        // Equal neighbouring thresholds would divide by zero, so the child takes full weight.
        weights[i] = t[i] == b ? 1.0f : (x - b) / (t[i] - b);
    }
}

// Blends the centre child with the two children whose directions enclose the sample, using the
// sample's coordinates in the triangle they form. Only one child is expected per direction;
// magnitudes play no part in choosing the pair.
void ComputeSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0.0f;
    if (n == 0)
        return;
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f p(x, y);
    // At the origin the sample has no direction to search by, so a child stored there takes
    // everything, or all children share evenly.
    if (IsZero(p))
    {
        for (uint32_t i = 0; i < n; ++i)
            if (IsZero(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / static_cast<float>(n);
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    // The best dot product so far on each side. As p is the same for all children and d has unit
    // length, the largest dot means the smallest angle to the sample.
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& position = positions[i];
        if (IsZero(position))
        {
            if (centre >= 0)
                return;  // two centres: all weights 0
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float length = Length(position);
        const Vector2f d(position.x / length, position.y / length);
        const float dot = Dot2(d, p);
        const float cross = d.x * y - d.y * x;
        // A positive cross product puts the child clockwise of the sample, making it a candidate
        // for a; counterclockwise or exactly aligned children compete for b. Keeping the sides
        // apart makes the chosen pair enclose the sample.
        if (cross > 0.0f)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = static_cast<int32_t>(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = static_cast<int32_t>(i);
        }
    }
    float c = 1.0f;
    if (a >= 0 && b >= 0)
    {
        const Vector2f& pa = positions[a];
        const Vector2f& pb = positions[b];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // Parallel neighbours (coincident or opposite stored directions) span no triangle: the
        // centre takes the weight.
        if (det != 0.0f && std::isfinite(det))
        {
            // Solves p = u * pa + v * pb by Cramer's rule, and the centre gets what is left of 1.
            // For pa = (1, 0), pb = (0, 1) and p = (0.25, 0.5), det is 1, u is 0.25, v is 0.5 and
            // c is 0.25.
            float u = (pb.y * x - pb.x * y) / det;
            float v = (pa.x * y - pa.y * x) / det;
            c = 1.0f - u - v;
            // The sample lies beyond the line from pa to pb, so the centre drops out and the two
            // are scaled to sum to 1: p = (1, 1) in the example above gives u = v = 1, then 0.5
            // each.
            if (c < 0.0f)
            {
                c = 0.0f;
                const float sum = u + v;
                u /= sum;
                v /= sum;
            }
            else if (c > 1.0f)
            {
                // Here u + v is negative: the sample points away from the pair, which happens when
                // they are more than half a turn apart, and only the centre remains.
                c = 1.0f;
                u = v = 0.0f;
            }
            weights[a] = u;
            weights[b] = v;
        }
    }
    // Without a centre child its share is spread over all children, added to what a and b already
    // have, so the total stays the same.
    if (centre >= 0)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += c / static_cast<float>(n);
    ZeroNonFinite(weights, n);
}

namespace
{
// Measures how far the sample has moved from child i towards child j, in angle and magnitude, as 1
// minus a projection onto the pair vector: 1 at i, falling as the sample nears j. The arrays hold
// the pair (i, j) at i + j * n. The points of both children must be filled in beforehand.
float PolarPairWeight(const Blend2dDataConstant& data, const Vector2f* points, uint32_t i, uint32_t j, const Vector2f& p)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f& v = data.m_ChildPairVectorArray[i + j * n];
    float c = v.x;
    const float d = v.y;
    float a = points[i].x;
    const float e = points[i].y;
    // A child at the origin has no direction, so no stored angle between the pair is usable. The
    // angle measured from the other child to the sample stands in for it.
    if (IsZero(data.m_ChildPositionArray[i]))
        c = points[j].x;
    else if (IsZero(data.m_ChildPositionArray[j]))
        c = a;
    else if (c == 0.0f || IsZero(p))
        a = c;
    // Only the radial product is scaled by the stored inverse magnitude. Two coincident children
    // can make this 0 / 0; LimitOrNone turns that NaN into no limit.
    return 1.0f - (d * e * data.m_ChildPairAvgMagInvArray[i + j * n] + c * a) / (d * d + c * c);
}
}  // namespace

namespace
{
// The limit of child i by its pair weights (pair(j) for neighbour j): the neighbour list, or every
// other child when precomputing, which records the child that last lowered the limit instead.
template <class PairWeight>
float LimitByPairs(const Blend2dDataConstant& data, uint32_t i, float start, bool precompute, int32_t* closest,
                   bool endAtZero, PairWeight&& pair)
{
    const uint32_t n = data.m_ChildCount;
    float weight = start;
    // Tracks which child set the current minimum. With start 1 and pair weights 0.8, 0.3, 0.5 from
    // children 1, 2, 3, the weight ends at 0.3 and lowered at 2, since 0.5 no longer lowers it.
    int32_t lowered = -1;
    const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
    const uint32_t count = precompute ? n : neighbours.m_Count;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint32_t j = precompute ? k : neighbours.m_NeighborArray[k];
        if (j == i)
            continue;
        const float h = LimitOrNone(pair(j));
        // No later pair can raise a minimum of zero, so the scan stops. No child is recorded then,
        // because child i has no influence at this sample.
        if ((endAtZero || precompute) ? h <= 0.0f : h < 0.0f)
        {
            weight = 0.0f;
            lowered = -1;
            break;
        }
        // This comparison must come before the minimum is updated, or it could never be true.
        if (h < weight)
            lowered = static_cast<int32_t>(j);
        weight = std::min(weight, h);
    }
    if (precompute)
        closest[i] = lowered;
    return weight;
}
}  // namespace

void ComputeFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, int32_t* closest, Vector2f* points,
                                       bool precompute, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f p(x, y);
    // The first loop must finish for all children before any pair is weighed, because
    // PolarPairWeight also reads the point of child j.
    const float g = Length(p);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector2f& position = data.m_ChildPositionArray[i];
        const float radial = g - data.m_ChildMagnitudeArray[i];
        // Without a direction on either side there is no angle to measure, and the division by
        // both lengths below would fail.
        if (IsZero(p) || IsZero(position))
        {
            points[i] = Vector2f(0.0f, radial);
            continue;
        }
        // Rounding can push the cosine of nearly parallel vectors just past 1, where acos returns
        // NaN; the clamp prevents that.
        float angle = std::acos(std::clamp(Dot2(position, p) / (g * Length(position)), -1.0f, 1.0f));
        // acos gives only the size of the angle. The cross product supplies the sign, positive
        // when the sample is counterclockwise of the child.
        if (position.x * y - position.y * x < 0.0f)
            angle = -angle;
        points[i] = Vector2f(angle, radial);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // The starting limit falls with the angle: 1 for a child in line with the sample, 0.5 at a
        // quarter turn and 0 when opposite, so an opposite child gets nothing even without
        // neighbours.
        const float weight = LimitByPairs(data, i, 1.0f - std::fabs(points[i].x) * kInversePi, precompute, closest, true,
                                          [&](uint32_t j) { return PolarPairWeight(data, points, i, j, p); });
        if (!precompute)
            weights[i] = weight;
    }
    if (precompute)
        return;
    ZeroNonFinite(weights, n);
    NormalizeOrEven(weights, n);
}

void ComputeFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, int32_t* closest, Vector2f* points,
                                     bool precompute, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    // Each point is the offset from the child to the sample, computed once here and reused for all
    // of its pairs.
    for (uint32_t i = 0; i < n; ++i)
        points[i] = Vector2f(x - data.m_ChildPositionArray[i].x, y - data.m_ChildPositionArray[i].y);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Projects the offset onto the pair vector. An offset of (1, 0), a pair vector of (2, 0)
        // and a stored factor of 0.25 give 1 - 2 * 0.25 = 0.5, halfway between the children.
        const float weight = LimitByPairs(data, i, 1.0f, precompute, closest, false, [&](uint32_t j) {
            return 1.0f - Dot2(points[i], data.m_ChildPairVectorArray[i + j * n]) * data.m_ChildPairAvgMagInvArray[i + j * n];
        });
        if (!precompute)
            weights[i] = weight;
    }
    if (precompute)
        return;
    ZeroNonFinite(weights, n);
    NormalizeOrEven(weights, n);
}

void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlendSimple1D: ComputeBlend1dWeights(*node.m_Blend1dData, weights, x); break;
    case kBlendSimpleDirectional2D: ComputeSimpleDirectionalWeights(*node.m_Blend2dData, weights, x, y); break;
    case kBlendFreeformDirectional2D:
        ComputeFreeformDirectionalWeights(*node.m_Blend2dData, weights, workspace.closestNeighbours, workspace.childPoints, false, x, y);
        break;
    case kBlendFreeformCartesian2D:
        ComputeFreeformCartesianWeights(*node.m_Blend2dData, weights, workspace.closestNeighbours, workspace.childPoints, false, x, y);
        break;
    default:
        for (uint32_t i = 0; i < node.m_ChildCount; ++i)
            weights[i] = 0.0f;
        break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const float* clipLengths, uint32_t clipCount)
{
    // Every slot is reset because fewer leaves may be written than last time, and stale clips must
    // not survive in the slots behind them.
    for (uint32_t s = 0; s < output.leafCount; ++s)
        output.leaves[s] = BlendTreeLeaf{0.0f, kNoClip, 1.0f, false, 0.0f, 0};
    output.duration = 0.0f;
    const uint32_t nodes = tree.m_NodeCount;
    VEXRA_ASSERT(nodes <= workspace.capacity);
    // The check is repeated at run time so that the arrays are never overrun; the caller then gets
    // no leaves and a duration of 1.
    if (nodes == 0 || nodes > workspace.capacity)
    {
        output.duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace.nodeWeights;
    float* childWeights = workspace.childWeights;
    for (uint32_t i = 0; i < nodes; ++i)
        nodeWeights[i] = 0.0f;
    // The root, at index 0, owns the whole weight. Other nodes stay at 0 until their parent is
    // visited.
    nodeWeights[0] = 1.0f;
    float sum = 0.0f;
    uint32_t emitted = 0;
    uint32_t leafIndex = 0;
    for (uint32_t i = 0; i < nodes; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        if (node.IsLeaf())
        {
            const float weight = nodeWeights[i];
            if (weight > 0.0f && emitted < output.leafCount)
            {
                // The time scale is the inverse of the node's duration factor, with a factor of 0
                // read as 1 to avoid dividing by zero. leafIndex counts skipped leaves too, so it
                // identifies the leaf in the tree whatever slot it lands in.
                output.leaves[emitted] = BlendTreeLeaf{weight, node.m_ClipID, node.m_Duration == 0.0f ? 1.0f : 1.0f / node.m_Duration,
                                                       node.m_Mirror, node.m_CycleOffset, leafIndex};
                const float length = node.m_ClipID < clipCount ? clipLengths[node.m_ClipID] : 0.0f;
                // The duration gathers as a weighted sum: lengths 1 and 2 with weights 0.25 and
                // 0.75 give 1.75. The absolute value keeps a negative duration factor, meaning
                // reversed play, from shortening it.
                output.duration += std::fabs(length * node.m_Duration) * weight;
                sum += weight;
                ++emitted;
            }
            ++leafIndex;
            continue;
        }
        const uint32_t children = node.m_ChildCount;
        if (children == 0)
            continue;
        VEXRA_ASSERT(children <= workspace.capacity);
        // childWeights still holds the previous inner node's shares. Clearing it is what gives
        // weight 0 to the children when a parameter is missing or the blend type is not handled.
        for (uint32_t c = 0; c < children; ++c)
            childWeights[c] = 0.0f;
        float x = 0.0f, y = 0.0f;
        switch (node.m_BlendType)
        {
        case kBlendSimple1D:
            if (FloatParameter(input, node.m_BlendEventID, x))
                ComputeBlendNodeWeights(node, workspace, childWeights, x, 0.0f);
            break;
        case kBlendSimpleDirectional2D:
        case kBlendFreeformDirectional2D:
        case kBlendFreeformCartesian2D:
            if (FloatParameter(input, node.m_BlendEventID, x) && FloatParameter(input, node.m_BlendEventYID, y))
                ComputeBlendNodeWeights(node, workspace, childWeights, x, y);
            break;
        case kBlendDirect:
        {
            const BlendDirectDataConstant& data = *node.m_BlendDirectData;
            float total = 0.0f;
            for (uint32_t c = 0; c < children; ++c)
            {
                float v = 0.0f;
                const uint32_t id = data.m_ChildBlendEventIDArray[c];
                // An id of 0xFFFFFFFF is not looked up. The reset to 0 also discards a NaN that
                // FloatParameter may have left in v.
                if (id == 0xFFFFFFFFu || !FloatParameter(input, id, v))
                    v = 0.0f;
                childWeights[c] = std::max(v, 0.0f);
                total += v;
            }
            // Only totals above 1 are scaled down, and only when the node asks for it: 1 and 3
            // become 0.25 and 0.75, while 0.2 and 0.3 stay as they are.
            if (total > 1.0f && data.m_NormalizedBlendValues)
                for (uint32_t c = 0; c < children; ++c)
                    childWeights[c] /= total;
            break;
        }
        default: break;  // computes nothing
        }
        // Children come later in the array, so their weights are in place before the walk reaches
        // them. This is an assignment, not a sum: a node is expected to have one parent.
        for (uint32_t c = 0; c < children; ++c)
            nodeWeights[node.m_ChildIndices[c]] = childWeights[c] * nodeWeights[i];
    }
    // The negated test sends a NaN sum to the fallback as well. A sum below 1 is divided out, so a
    // single clip of length 2 at weight 0.5 still gives 2; a sum above 1 leaves the weighted total
    // as it is.
    if (!(sum > 0.0f))
        output.duration = 1.0f;
    else if (sum < 1.0f)
        output.duration /= sum;
}
}  // namespace orvane::animation
