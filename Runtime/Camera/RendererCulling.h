#pragma once
// The renderer culling tests: the per-entry tests and list filters that camera culling and shadow
// caster culling build their visible lists from, and the culling parameters they read.
//
//     CullingParameters params;                  // the camera fills planes, mask, distances, LOD
//     int32_t scratch[count];
//     IndexList visible{scratch, 0};
//     FilterRangeByVisibility(params, nodes, 0, count, visible);   // layer, exclusion, LOD
//     FilterListByPlanes(params, boxes, visible);                  // the culling planes
//     FilterListByLayerDistance(params, nodes, boxes, visible);    // per-layer distances
//
// Range filters write the indices in [first, end) that pass into the output list (from its
// start); list filters compact a list in place, keeping its order. Planes count a box as inside
// when it touches them. Every test is a pure function of its arguments, so jobs filter disjoint
// ranges in parallel.
#include <cstdint>

#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Textures/LODGroupManager.h"

enum : int32_t
{
    kMaxCullingPlanes = 10,
    kCullingLayerCount = 32,
    // The order of the six camera planes.
    kCullingPlaneLeft = 0,
    kCullingPlaneRight,
    kCullingPlaneBottom,
    kCullingPlaneTop,
    kCullingPlaneNear,
    kCullingPlaneFar,
};

// How the per-layer distances apply.
enum LayerCullingMode : int32_t
{
    kLayerCullingNone = 0,
    // Per layer, the distance term of a far plane with the far culling plane's normal.
    kLayerCullingPlanar = 1,
    // Per layer, a distance from the culling position (0: none).
    kLayerCullingSpherical = 2,
};

// What a camera's or a light's culling hands the tests.
struct CullingParameters
{
    bool isOrthographic = false;
    Vector3f position = Vector3f(0, 0, 0);       // the point distances are measured from
    Vector3f viewDirection = Vector3f(0, 0, -1);
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t cameraPixelHeight = 0;
    Matrix4x4f cullingMatrix = Matrix4x4f::identity;
    // Left, right, bottom, top, near, far for a camera; any set for other cullings.
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullingNone;
    // Per level-of-detail selector (a node's lodDataSelector), the active level bits of each group.
    const LODDataArray* lodDataArrays = nullptr;
    uint32_t lodDataArrayCount = 0;
};

// Indices into a source, compacted in place by the filters.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
};

// May drop entries of the list (keeping the order of the rest).
using CustomCullingCallback = void (*)(const SceneNode* nodes, const AABB* bounds, IndexList& visible, void* userData);

// The layer is in the culling mask, there is a renderer, the node is not excluded (removed while
// the scene was locked) and, in a level-of-detail group, one of its levels is active.
bool IsNodeVisible(const SceneNode& node, const CullingParameters& params);
// The box is within its layer's cull distance (always, without per-layer distances).
bool IsWithinLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& params);
// The cast-shadows mode is "shadows only": such a renderer is in no camera list.
inline bool IsShadowsOnly(const SceneNode& node)
{
    return (node.flags & SceneNodeFlags::kShadowCastingMask) == SceneNodeFlags::kShadowCastingMask;
}

void CullRangeAgainstPlanes(const CullingParameters& params, const AABB* boxes, int32_t first, int32_t end, IndexList& out);
void FilterListByPlanes(const CullingParameters& params, const AABB* boxes, IndexList& list);
// Also drops shadows-only nodes.
void FilterRangeByVisibility(const CullingParameters& params, const SceneNode* nodes, int32_t first, int32_t end,
                             IndexList& out);
void FilterListByLayerDistance(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes, IndexList& list);
// Also drops shadows-only nodes.
void FilterListByVisibilityAndDistance(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes,
                                       IndexList& list);
// The shadow casters' variant: keeps shadows-only nodes.
void FilterListByVisibilityAndDistanceKeepShadowsOnly(const CullingParameters& params, const SceneNode* nodes,
                                                      const AABB* boxes, IndexList& list);
// For each sphere in [first, end): inside the planes sets visibleBit in its state byte; outside
// clears it when clearWhenHidden is set, else leaves it.
void MarkSpheresVisible(const CullingParameters& params, const Sphere* spheres, int32_t first, int32_t end, uint8_t* states,
                        uint8_t visibleBit, bool clearWhenHidden);

// The camera culling's range filter in one pass: FilterRangeByVisibility, then the planes, then
// the layer distance, with the same result as the three in turn.
void CullRangeForCamera(const CullingParameters& params, const SceneNode* nodes, const AABB* boxes, int32_t first,
                        int32_t end, IndexList& out);

// The box around the listed boxes (empty: minima +inf, maxima -inf).
MinMaxAABB BoundsOfList(const AABB* boxes, const IndexList& list);
void MergeBoxes(const AABB* boxes, int32_t count, MinMaxAABB& into);
