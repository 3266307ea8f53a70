/*
 * Narrows scene nodes down to index lists by plane, mask, level-of-detail and distance tests. Two
 * per-node predicates hold the rules, and the filters loop over them, either filling a list from
 * an index range or shrinking an existing one. Index i must name the same renderer in the node and
 * box arrays. A range filter has to run first because it overwrites the list; the list filters
 * after it can run in any order, which changes the cost but not the result.
 */
#include "Runtime/Camera/RendererCulling.h"

#include "Runtime/Core/Math/Intersection.h"

namespace
{
// Rounds up so a partly filled group still gets a slot: 10 planes give (10 + 3) / 4 = 3 groups.
enum { kPackedPlaneGroups = (kMaxCullingPlanes + 3) / 4 };

// The culling planes regrouped four at a time, once per filter call.
struct PackedPlanes
{
    OptimizedPlanes groups[kPackedPlaneGroups];
    int32_t count;

    explicit PackedPlanes(const CullingParameters& params)
    {
        // The clamp keeps both the read of cullingPlanes and the write to groups inside their
        // fixed arrays.
        const int32_t planes = params.cullingPlaneCount < kMaxCullingPlanes ? params.cullingPlaneCount : kMaxCullingPlanes;
        count = PrepareOptimizedPlanes(params.cullingPlanes, planes, groups);
    }
    bool Intersects(const AABB& box) const { return IntersectAABBOptimizedPlanes(box, groups, count); }
    bool Intersects(const Sphere& sphere) const { return IntersectSphereOptimizedPlanes(sphere, groups, count); }
};

// Keeps the listed entries that pass, in order.
template <class Test>
void CompactList(IndexList& list, Test test)
{
    // kept never passes i, so a write lands only on a slot already read. Indices 4, 7, 9 with 7
    // failing become 4, 9 and size 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (test(index))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

bool PassesCameraEntryTests(const SceneNode& node, const AABB& box, const CullingParameters& params)
{
    return !IsShadowsOnly(node) && IsNodeVisible(node, params) && IsWithinLayerCullDistance(node, box, params);
}
}  // namespace

bool IsNodeVisible(const SceneNode& node, const CullingParameters& params)
{
    // As unsigned, a negative layer would become huge and fail the range check, which must come
    // before the shift because shifting by 32 or more is undefined.
    const uint32_t layer = static_cast<uint32_t>(node.layer);
    if (layer >= kCullingLayerCount || (params.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr)
        return false;
    if ((node.flags & SceneNodeFlags::kRemoved) != 0)
        return false;
    // Group 0 means no level-of-detail group, so such a node needs no LOD data.
    const uint32_t group = node.flags & SceneNodeFlags::kLODGroupIndexMask;
    if (group == 0)
        return true;
    // A selector or group the LOD data does not cover has no active level.
    if (node.lodDataSelector >= params.lodDataArrayCount)
        return false;
    const LODDataArray& lods = params.lodDataArrays[node.lodDataSelector];
    // One shared bit is enough: active mask 2 passes a node with lodMask 6 and rejects one with
    // lodMask 4.
    return group < lods.count && (lods.masks[group] & node.lodMask) != 0;
}

bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& params)
{
    const uint32_t layer = static_cast<uint32_t>(node.layer);
    // An unknown layer has no distance to apply and passes here, whereas IsNodeVisible rejects it.
    if (layer >= kCullingLayerCount)
        return true;
    const float distance = params.layerCullDistances[layer];
    if (params.layerCullMode == kLayerCullingSpherical)
    {
        if (distance == 0.0f)
            return true;
        // Measures to the box centre, so a large box can fail while part of it is in range.
        // Squares avoid a root: distance 10 and offset (8, 0, 6) give 100 <= 100, a pass.
        return SqrMagnitude(bounds.GetCenter() - params.position) <= distance * distance;
    }
    if (params.layerCullMode == kLayerCullingPlanar && params.cullingPlaneCount > kCullingPlaneFar)
    {
        // Only the normal comes from the far plane, hence the check that a sixth plane exists.
        // Zero does not switch the limit off here as it does in spherical mode.
        const Plane layerFar(params.cullingPlanes[kCullingPlaneFar].normal, distance);
        return IntersectAABBPlanes(bounds, &layerFar, 1);
    }
    return true;
}

// out.indices needs room for end - first entries; the size passed in is ignored.
void CullRangeAgainstPlanes(const CullingParameters& params, const AABB* boxes, int32_t first, int32_t end, IndexList& out)
{
    const PackedPlanes planes(params);
    int32_t kept = 0;
    for (int32_t i = first; i < end; ++i)
        if (planes.Intersects(boxes[i]))
            out.indices[kept++] = i;
    out.size = kept;
}

void FilterListByPlanes(const CullingParameters& params, const AABB* boxes, IndexList& list)
{
    const PackedPlanes planes(params);
    CompactList(list, [&](int32_t i) { return planes.Intersects(boxes[i]); });
}

void FilterRangeByVisibility(const CullingParameters& params, const SceneNode* nodes, int32_t first, int32_t end,
                             IndexList& out)
{
    int32_t kept = 0;
    for (int32_t i = first; i < end; ++i)
        if (!IsShadowsOnly(nodes[i]) && IsNodeVisible(nodes[i], params))
            out.indices[kept++] = i;
    out.size = kept;
}

void FilterListByLayerDistance(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes, IndexList& list)
{
    // Without distances every entry would pass, so the walk is skipped.
    if (params.layerCullMode == kLayerCullingNone)
        return;
    CompactList(list, [&](int32_t i) { return IsWithinLayerCullDistance(nodes[i], boxes[i], params); });
}

void FilterListByVisibilityAndDistance(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes,
                                       IndexList& list)
{
    CompactList(list, [&](int32_t i) { return PassesCameraEntryTests(nodes[i], boxes[i], params); });
}

void FilterListByVisibilityAndDistanceKeepShadowsOnly(const CullingParameters& params, const SceneNode* nodes,
                                                      const AABB* boxes, IndexList& list)
{
    CompactList(list, [&](int32_t i) {
        return IsNodeVisible(nodes[i], params) && IsWithinLayerCullDistance(nodes[i], boxes[i], params);
    });
}

void CullRangeForCamera(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes, int32_t first,
                        int32_t end, IndexList& out)
{
    const PackedPlanes planes(params);
    const bool distances = params.layerCullMode != kLayerCullingNone;
    int32_t kept = 0;
    for (int32_t i = first; i < end; ++i)
    {
        // The node tests come before the plane test, so hidden nodes never cost an intersection.
        if (IsShadowsOnly(nodes[i]) || !IsNodeVisible(nodes[i], params) || !planes.Intersects(boxes[i]))
            continue;
        if (distances && !IsWithinLayerCullDistance(nodes[i], boxes[i], params))
            continue;
        out.indices[kept++] = i;
    }
    out.size = kept;
}

void MarkSpheresVisible(const CullingParameters& params, const Sphere* spheres, int32_t first, int32_t end, uint8_t* states,
                        uint8_t visibleBit, bool clearWhenHidden)
{
    const PackedPlanes planes(params);
    for (int32_t i = first; i < end; ++i)
    {
        // Only visibleBit changes, and other bits in the byte survive: state 5 with bit 4 cleared
        // becomes 1. Without clearing, repeated calls accumulate.
        if (planes.Intersects(spheres[i]))
            states[i] |= visibleBit;
        else if (clearWhenHidden)
            states[i] &= static_cast<uint8_t>(~visibleBit);
    }
}

MinMaxAABB BoundsOfList(const AABB* boxes, const IndexList& list)
{
    MinMaxAABB result;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const AABB& box = boxes[list.indices[i]];
        // The two extreme corners are enough to enclose an axis-aligned box.
        result.Encapsulate(box.GetMin());
        result.Encapsulate(box.GetMax());
    }
    return result;
}

// into is not reset, so successive calls grow one box, and a count of 0 leaves it unchanged.
void MergeBoxes(const AABB* boxes, int32_t count, MinMaxAABB& into)
{
    for (int32_t i = 0; i < count; ++i)
    {
        into.Encapsulate(boxes[i].GetMin());
        into.Encapsulate(boxes[i].GetMax());
    }
}
