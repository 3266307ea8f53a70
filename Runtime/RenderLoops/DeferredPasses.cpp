/*
 * Decides in which order objects are drawn in the deferred and motion passes, which of them go to
 * forward rendering instead, and which stencil values objects write and lights test. The orders
 * work on entries that refer to nodes by index, and the filter then walks such an order. The
 * stencil part hangs on one LightLayerTable built from the active lights: objects mark their layer
 * with its bits and lights reject those same bits, so both sides must use the same table. The
 * remaining functions are plain geometry for reflection boxes and light matrices and keep no
 * state.
 */
#include "Runtime/RenderLoops/DeferredPasses.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"

namespace
{
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kCompareEqual = 3;
constexpr uint8_t kCompareNotEqual = 6;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
constexpr uint8_t kStencilReplace = 2;
constexpr uint8_t kStencilInvert = 5;
// Tested against rendererFlags in RunDeferredNodeFilter. Only nodes with this bit widen the
// receiver bounds.
constexpr uint32_t kReceiveShadowsFlag = 1u << 8;

// The dynamic index sits in the upper half, so it decides first when pairs are compared. Lightmap
// 3 with dynamic lightmap 1 gives 0x00010003, which comes after every pair with dynamic lightmap
// 0.
uint32_t LightmapPair(const RenderNode& node)
{
    return static_cast<uint32_t>(node.lightmapIndex) | (static_cast<uint32_t>(node.dynamicLightmapIndex) << 16);
}

// Rules 1 to 3 of both deferred orders and the start of rule 4; answers -1 (a first), 1 (b first)
// or 0 (undecided: both unbatched with the same distance).
int32_t CompareDeferredEntries(const DeferredSortInput& input, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    // Compared as unsigned, so a value with its top bit set goes after all the others.
    const uint32_t sa = static_cast<uint32_t>(a.sortingValue), sb = static_cast<uint32_t>(b.sortingValue);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue ? -1 : 1;
    const RenderNode& na = input.nodes[a.nodeIndex];
    const RenderNode& nb = input.nodes[b.nodeIndex];
    const bool batchedA = na.staticBatchSubMeshCount != 0, batchedB = nb.staticBatchSubMeshCount != 0;
    // Two batched entries are decided completely inside this block. Distance and lightmaps do not
    // count for them, which keeps the submeshes of one batch next to each other in ascending
    // order.
    if (batchedA && batchedB)
    {
        if (a.batchingKey != b.batchingKey)
            return a.batchingKey < b.batchingKey ? -1 : 1;
        const int32_t ta = static_cast<int32_t>(na.typeWord), tb = static_cast<int32_t>(nb.typeWord);
        if (ta != tb)
            return ta < tb ? -1 : 1;
        if (na.staticBatchFirstSubMesh != nb.staticBatchFirstSubMesh)
            return na.staticBatchFirstSubMesh < nb.staticBatchFirstSubMesh ? -1 : 1;
        return 2;   // equal: neither is less, whatever follows
    }
    // Batched entries go before unbatched ones. From here on both entries are unbatched.
    if (batchedA != batchedB)
        return batchedA ? -1 : 1;
    if (input.distanceBucketFirst)
    {
        // The coarse bucket goes before the lightmap and batching keys, so grouping by state
        // happens within a bucket. The exact distance only decides further down.
        const uint32_t ba = DistanceBucket(a.sortDistance), bb = DistanceBucket(b.sortDistance);
        if (ba != bb)
            return ba < bb ? -1 : 1;
    }
    const uint32_t la = LightmapPair(na), lb = LightmapPair(nb);
    if (la != lb)
        return la < lb ? -1 : 1;
    if (a.batchingKey != b.batchingKey)
        return a.batchingKey < b.batchingKey ? -1 : 1;
    // The greater word goes first, unlike the keys above, where the smaller does. The distance
    // below is also ordered greater first.
    if (a.staticBatchWord != b.staticBatchWord)
        return a.staticBatchWord > b.staticBatchWord ? -1 : 1;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance ? -1 : 1;
    return 0;
}
}  // namespace

// Keeps the top byte of the float: the sign and the upper seven exponent bits, so one bucket spans
// a factor of four. -0.5 and -1 give 191, -2 and -4 give 192, -8 gives 193. For negative values a
// smaller bucket thus means a smaller magnitude, in line with the rule that the greater distance
// goes first. All positive values have smaller buckets than negative ones.
uint32_t DistanceBucket(float sortDistance)
{
    uint32_t bits;
    std::memcpy(&bits, &sortDistance, sizeof bits);
    return bits >> 24;
}

bool DeferredEntryLess(const DeferredSortInput& input, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    // Both 0 and 2 mean "not less" here, so entries that tie stay equal for the sort.
    return CompareDeferredEntries(input, a, b) == -1;
}

// Adds one rule to the deferred order: unbatched entries that are still undecided go by canvas
// order, the higher first. Equal batched entries answer 2 and not 0, so they never reach that
// rule.
bool LegacyDeferredEntryLess(const DeferredSortInput& input, const RenderObjectEntry& a, const RenderObjectEntry& b)
{
    const int32_t order = CompareDeferredEntries(input, a, b);
    if (order != 0)
        return order == -1;
    return input.nodes[a.nodeIndex].canvasOrder > input.nodes[b.nodeIndex].canvasOrder;
}

// The motion order has no batch, lightmap or batching key rules, and it uses the distance bucket
// whatever distanceBucketFirst says. The entry index comes last, so two different entries with
// ordinary distances are never equal and the result does not depend on how the sort treats ties.
bool MotionRecordLess(const DeferredSortInput& input, uint32_t ia, uint32_t ib)
{
    const RenderObjectEntry& a = input.entries[ia];
    const RenderObjectEntry& b = input.entries[ib];
    const uint32_t sa = static_cast<uint32_t>(a.sortingValue), sb = static_cast<uint32_t>(b.sortingValue);
    if (sa != sb)
        return sa < sb;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue;
    const uint32_t ba = DistanceBucket(a.sortDistance), bb = DistanceBucket(b.sortDistance);
    if (ba != bb)
        return ba < bb;
    if (a.staticBatchWord != b.staticBatchWord)
        return a.staticBatchWord > b.staticBatchWord;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    const uint16_t ca = input.nodes[a.nodeIndex].canvasOrder, cb = input.nodes[b.nodeIndex].canvasOrder;
    if (ca != cb)
        return ca > cb;
    return ia < ib;
}

// Rearranges only the indices, and the entries stay where they are. Each index in the order has to
// be valid for input.entries.
void SortDeferredOrder(const DeferredSortInput& input, uint32_t* order, size_t count)
{
    SortRenderLoopList(order, order + count, [&input](uint32_t a, uint32_t b) {
        return DeferredEntryLess(input, input.entries[a], input.entries[b]);
    });
}

// Moves the entries themselves. The comparison gets the two entries as arguments and reads only
// the nodes and the bucket flag from the input, so it does not matter that input.entries is the
// array being rearranged.
void SortLegacyDeferredEntries(const RenderNode* nodes, bool distanceBucketFirst, RenderObjectEntry* entries,
                               size_t count)
{
    const DeferredSortInput input{entries, nodes, distanceBucketFirst};
    SortRenderLoopList(entries, entries + count, [&input](const RenderObjectEntry& a, const RenderObjectEntry& b) {
        return LegacyDeferredEntryLess(input, a, b);
    });
}

void SortMotionRecordOrder(const DeferredSortInput& input, uint32_t* entryIndices, size_t count)
{
    SortRenderLoopList(entryIndices, entryIndices + count,
                       [&input](uint32_t a, uint32_t b) { return MotionRecordLess(input, a, b); });
}

// -1 stands for a layer without a stencil bit. LayerStencilBits relies on it, and 0 would not do
// because it is a valid bit number.
LightLayerTable::LightLayerTable()
{
    for (int32_t& bit : stencilBit)
        bit = -1;
}

// Finds the layers that at least one light leaves out and gives the first four of them a stencil
// bit. With the masks 0xFFFFFFFF and 0xFFFFFFDF the common part is 0xFFFFFFDF, so layer 5 alone is
// excluded and gets bit 3.
LightLayerTable BuildLightLayerTable(const ActiveLight* lights, size_t count)
{
    LightLayerTable table;
    uint32_t all = 0xFFFFFFFFu;
    bool any = false;
    // A light with an empty mask is passed over. Counting it would exclude all 32 layers and use
    // up the bits on layers that no other light leaves out.
    for (size_t i = 0; i < count; ++i)
        if (lights[i].cullingMask != 0)
        {
            all &= lights[i].cullingMask;
            any = true;
        }
    table.excludedMask = any ? ~all : 0u;
    // Bits are handed out from 3 down to 0, lowest layer first. After the fourth, nextBit is -1
    // and further layers keep their -1, but excludedCount still counts them, so a count above 4
    // tells that the bits did not suffice.
    int32_t nextBit = 3;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((table.excludedMask & (1u << layer)) == 0)
            continue;
        if (nextBit >= 0)
            table.stencilBit[layer] = nextBit--;
        ++table.excludedCount;
    }
    return table;
}

// Gives 0 for a layer outside 0 to 31 and for one without a bit, so the result can be combined
// into a reference without a check.
uint32_t LayerStencilBits(const LightLayerTable& table, int32_t layer)
{
    if (layer < 0 || layer >= 32 || table.stencilBit[layer] < 0)
        return 0;
    return 1u << table.stencilBit[layer];
}

// Collects the bits of the layers that this light does not reach. With layer 5 on bit 3, a mask of
// 0xFFFFFFDF gives 8 and a full mask gives 0. Excluded layers that got no bit add nothing.
uint32_t ExcludedLayerStencilBits(const LightLayerTable& table, uint32_t cullingMask)
{
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0)
            bits |= LayerStencilBits(table, layer);
    return bits;
}

// The two highest values, 0xFFFE and 0xFFFF, do not count as a baked lightmap.
// RunDeferredNodeFilter also compares with 0xFFFF alone, so the two values must be kept apart.
bool IsStaticLightmapped(const RenderNode& node)
{
    return node.lightmapIndex < 0xFFFE;
}

// Builds the value an object writes for its pixels. The flag for "not lightmapped" needs both
// conditions: a node with light probes goes without it even when it has no lightmap.
uint32_t DeferredStencilReference(const RenderNode& node, bool usesLightProbes, bool withinShadowDistance,
                                  const LightLayerTable& layers)
{
    uint32_t reference = kDeferredStencilObject;
    if (!IsStaticLightmapped(node) && !usesLightProbes)
        reference |= kDeferredStencilNotLightmapped;
    if (!withinShadowDistance)
        reference |= kDeferredStencilBeyondShadows;
    return reference | LayerStencilBits(layers, node.layer);
}

GfxStencilState MakeStencilState(bool enabled, uint8_t readMask, uint8_t writeMask, uint8_t compare, uint8_t pass,
                                 uint8_t fail, uint8_t zFail)
{
    GfxStencilState state{};
    state.stencilEnable = enabled ? 1 : 0;
    state.readMask = readMask;
    state.writeMask = writeMask;
    // Both faces get the same operations, so the result does not depend on the winding of what is
    // drawn.
    state.front = GfxStencilFace{compare, pass, fail, zFail};
    state.back = state.front;
    return state;
}

GfxStencilState GBufferStencilState()
{
    // The write mask 239 is 0xEF, so the bit with the value 16 keeps what it held while the
    // reference replaces all the others.
    return MakeStencilState(true, 255, 239, kCompareAlways, kStencilReplace, kStencilKeep, kStencilKeep);
}

GfxStencilState NoStencilState()
{
    return MakeStencilState(false, 255, 255, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep);
}

// Works out the stencil states and references for drawing one light. With marks, a first draw
// flips the volume bit and the second draws only where that bit is set. Without marks, one state
// compares the object bits directly.
DeferredLightStencilPlan PlanDeferredLightStencil(int32_t lightingMode, uint32_t excludedLayerBits, bool marks)
{
    DeferredLightStencilPlan plan;
    const bool mixed = lightingMode == 1;
    const uint32_t base = mixed ? 192u : 128u;
    // The layer bits go into the read mask but not into the drawing references, so an equal result
    // requires them to be 0. With the layer bit 8 in lighting mode 0 the mask is 136 and the
    // reference 128: a pixel with 128 is lit, and one with 136 is rejected.
    const uint8_t readMask = static_cast<uint8_t>((mixed ? 192u : 128u) | excludedLayerBits);
    // Marks are used in lighting mode 0 only, whatever the caller asks for.
    plan.marks = marks && lightingMode == 0;
    if (plan.marks)
    {
        // Writes nothing but the volume bit, and inverts it where the stencil test passes and the
        // depth test fails. Two such faces over one pixel cancel out, so the bit stays set only
        // where their number is odd.
        plan.marking = MakeStencilState(true, 255, kDeferredStencilVolume,
                                        excludedLayerBits != 0 ? kCompareNotEqual : kCompareAlways, kStencilKeep,
                                        kStencilKeep, kStencilInvert);
        plan.markingReference = excludedLayerBits | 192u;
    }
    if (lightingMode == 2)
    {
        plan.passCount = 2;
        plan.references[0] = 192u;
        plan.references[1] = 128u;
    }
    else
        plan.references[0] = base;
    if (plan.marks)
    {
        // Requires the volume bit as well and sets it to 0 in all three outcomes, with a write
        // mask that covers this bit alone. The marks are used up by the draw, so the next light
        // finds no leftovers in the pixels it covered.
        plan.drawing = MakeStencilState(true, static_cast<uint8_t>(readMask | kDeferredStencilVolume),
                                        kDeferredStencilVolume, kCompareEqual, kStencilZero, kStencilZero, kStencilZero);
        for (uint32_t& reference : plan.references)
            reference |= kDeferredStencilVolume;
    }
    else
        plan.drawing = MakeStencilState(true, readMask, 255, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep);
    // The loop above adds the volume bit to both references, so the unused second one is set back
    // to 0 here.
    if (plan.passCount == 1)
        plan.references[1] = 0;
    return plan;
}

// An index stored in the entry wins. Otherwise the shader's table for the render path answers, and
// -1 means there is no subshader: the shader has no runtime form, or the path is out of range.
// RunDeferredNodeFilter takes a negative answer as the sign to draw forward.
int32_t DeferredSubShaderOf(const RenderObjectEntry& entry, int32_t renderPath)
{
    if (entry.subShaderIndex >= 0)
        return entry.subShaderIndex;
    const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(entry.shader);
    if (runtime == nullptr || renderPath < 0 || renderPath >= Lumaform::kRenderPathCount)
        return -1;
    return runtime->m_SubShaderForPath[renderPath];
}

bool IsWithinShadowDistance(const RenderObjectEntry& entry, const RenderNode& node, const DeferredFilterSettings& s)
{
    const float d = entry.viewDepth;
    if (d <= s.shadowDistance)
        return true;
    const Vector3f& e = node.worldBounds.GetExtent();
    // Half the size of the box along the view axis. With the axis (0, 0, 1), the extents (1, 1, 2)
    // and a depth of 51, the reach is 2 and the nearest point lies at 49, so the object is still
    // within a shadow distance of 50.
    const float reach = std::fabs(s.viewRow2.x) * e.x + std::fabs(s.viewRow2.y) * e.y + std::fabs(s.viewRow2.z) * e.z;
    return d - reach <= s.shadowDistance;
}

namespace
{
// Widens the bounds already in the result. They have to start empty, with the minimum at plus
// infinity and the maximum at minus infinity, which is also the state GrowReceiverBounds
// recognises.
void GrowBy(DeferredFilterResult& out, const RenderNode& node)
{
    const Vector3f lo = node.worldBounds.GetMin(), hi = node.worldBounds.GetMax();
    out.receiverMin = Vector3f(std::fmin(out.receiverMin.x, lo.x), std::fmin(out.receiverMin.y, lo.y),
                               std::fmin(out.receiverMin.z, lo.z));
    out.receiverMax = Vector3f(std::fmax(out.receiverMax.x, hi.x), std::fmax(out.receiverMax.y, hi.y),
                               std::fmax(out.receiverMax.z, hi.z));
}
}  // namespace

// Sorts the entries into those drawn deferred and those passed to forward, and gathers the bounds
// of shadow receivers from both. The bytes and forwardReceivers are reset here, but forwardList
// and the receiver bounds are added to, so the caller has to prepare them.
void RunDeferredNodeFilter(const DeferredSortInput& input, const uint32_t* order, size_t count,
                           const DeferredFilterSettings& settings, DeferredFilterResult& out)
{
    // The bytes are indexed by position in the order and not by entry index.
    out.filterBytes.assign(count, 0);
    out.forwardReceivers = false;
    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectEntry& entry = input.entries[order[i]];
        const RenderNode& node = input.nodes[entry.nodeIndex];
        const bool receives = (node.rendererFlags & kReceiveShadowsFlag) != 0;
        bool grew = false;
        if (IsWithinShadowDistance(entry, node, settings))
        {
            out.filterBytes[i] |= kDeferredFilterInShadowRange;
            if (receives)
            {
                // Done before the choice between deferred and forward, because receivers of both
                // kinds count for the bounds. The flag remembers it for forwardReceivers.
                GrowBy(out, node);
                grew = true;
            }
        }
        if (DeferredSubShaderOf(entry, settings.renderPath) < 0)
        {
            // This entry goes to the forward list without the kDeferredFilterToForward bit, which
            // marks only entries that do have a deferred subshader.
            out.forwardList.push_back(entry);
            out.forwardReceivers |= grew;
            continue;
        }
        const bool probeLit =
            RenderNode::UsesLightProbes(node, settings.sceneHasTetrahedra, settings.sceneProbeFlags);
        const bool bakedOrProbes = IsStaticLightmapped(node) || probeLit;
        // Two separate reasons to draw forward: baked light or probes together with a mixed main
        // light, or shadow mask mode 2 with a lightmap index other than 0xFFFF. An index of 0xFFFE
        // meets the second condition although IsStaticLightmapped answers false for it.
        if ((bakedOrProbes && settings.mainLightMixed) ||
            (node.lightmapIndex != 0xFFFF && settings.shadowMaskMode == 2))
        {
            out.filterBytes[i] |= kDeferredFilterToForward;
            out.forwardList.push_back(entry);
            out.forwardReceivers |= grew;
        }
    }
}

void GrowReceiverBounds(Vector3f& min, Vector3f& max)
{
    const float inf = __builtin_huge_valf();
    // Bounds that no receiver has widened are still empty and are left as they are.
    if (min.x == inf && min.y == inf && min.z == inf && max.x == -inf && max.y == -inf && max.z == -inf)
        return;
    // The margin gives flat receivers some thickness: a floor at height 0 gets the range -0.01 to
    // 0.01.
    min = Vector3f(min.x - 0.01f, min.y - 0.01f, min.z - 0.01f);
    max = Vector3f(max.x + 0.01f, max.y + 0.01f, max.z + 0.01f);
}

// Tests the sphere around the box and not the box itself, so a crossing may be reported where only
// the sphere touches the plane. With the extents (1, 2, 2) the radius is 3. At a depth of 5 the
// sphere covers 2 to 8, so a near plane at 0.3 is not crossed and a far plane at 6 is.
ReflectionBoxCrossing ClassifyReflectionBox(const Vector3f& centre, const Vector3f& grownExtents, const Vector3f& eye,
                                            const Vector3f& backwardAxis, float nearPlane, float farPlane)
{
    const float r = std::sqrt(grownExtents.x * grownExtents.x + grownExtents.y * grownExtents.y +
                              grownExtents.z * grownExtents.z);
    const Vector3f toEye(eye.x - centre.x, eye.y - centre.y, eye.z - centre.z);
    // The eye minus the centre along the backward axis, which is positive for a box in front of
    // the camera.
    const float d = toEye.x * backwardAxis.x + toEye.y * backwardAxis.y + toEye.z * backwardAxis.z;
    return ReflectionBoxCrossing{nearPlane >= d - r, farPlane <= d + r};
}

// Takes the six planes from the matrix, so they are in world space like the box, and no corner has
// to be transformed.
bool IsReflectionBoxVisible(const Vector3f& centre, const Vector3f& grownExtents, const Matrix4x4f& worldToClip)
{
    Vector4f raw[6];
    ExtractProjectionPlanes(worldToClip, raw);
    Plane planes[6];
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = Plane(raw[i].xyz(), raw[i].w);
    return IntersectAABBFrustum(AABB(centre, grownExtents), planes);
}

// Lower importance goes first, and among equals the larger box. The index decides last, so probes
// with equal values keep one fixed order in every frame.
void SortReflectionProbeOrder(const int32_t* importance, const Vector3f* extents, int32_t* order, size_t count)
{
    auto volume = [extents](int32_t i) { return extents[i].x * extents[i].y * extents[i].z; };
    SortRenderLoopList(order, order + count, [&](int32_t a, int32_t b) {
        if (importance[a] != importance[b])
            return importance[a] < importance[b];
        if (volume(a) != volume(b))
            return volume(a) > volume(b);
        return a < b;
    });
}

// Builds the matrix from world space to the light's own space, with x and y moved to cookie
// coordinates for directional and spot lights. For any other type it answers false and leaves out
// untouched, so the result may be used only after a true answer.
bool CalculateDeferredWorldToLight(int32_t lightType, const Matrix4x4f& worldToLocal, float cotanHalfSpotAngle,
                                   float cookieSize, Matrix4x4f& out)
{
    enum : int32_t { kSpot = 0, kDirectional = 1, kPoint = 2 };
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (lightType)
    {
        case kPoint:
            out = worldToLocal;
            return true;
        case kDirectional:
        {
            // A cookie size of 0 gives the scale 0 and not a division by zero, and each position
            // then maps to the centre (0.5, 0.5). With a size of 10, positions from -5 to 5 cover
            // the range 0 to 1.
            const float inv = cookieSize != 0.0f ? 1.0f / cookieSize : 0.0f;
            Matrix4x4f scale;
            scale.SetScale(Vector3f(inv, inv, 0.0f));
            out = translate * scale * worldToLocal;
            return true;
        }
        case kSpot:
        {
            Matrix4x4f scale;
            // The perspective below makes w equal to -z, so x and y are scaled by a negative half
            // to make up for the sign in the later division by w. With a cotangent of 1 and x = z,
            // x becomes -0.5z - 0.5z = -z, and divided by -z this is 1, the edge of the cookie.
            scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
            // The cone's perspective with near 0 (far the range): (n + f) / (n - f) = -1, 2nf / (n - f) = 0,
            // whatever the range.
            Matrix4x4f perspective = Matrix4x4f::identity;
            perspective.Get(0, 0) = cotanHalfSpotAngle;
            perspective.Get(1, 1) = cotanHalfSpotAngle;
            perspective.Get(2, 2) = -1.0f;
            perspective.Get(2, 3) = 0.0f;
            // Puts -z into w, and with the 0 below w depends on nothing else. The shift by 0.5 is
            // applied after this matrix, so it is multiplied by w and comes out as 0.5 again after
            // the division.
            perspective.Get(3, 2) = -1.0f;
            perspective.Get(3, 3) = 0.0f;
            out = translate * scale * perspective * worldToLocal;
            return true;
        }
        default:
            return false;
    }
}
