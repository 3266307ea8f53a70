#pragma once
// Shadow caster culling for one camera: the planes that bound the region from which a renderer can
// throw a shadow into the visible part of the world, the caster filter, the culling sphere of the
// stable fit, the shadow fade values and the shadow-range test of the render loops.
//
//     ShadowCasterPlanes planes;
//     CalculateShadowCasterCullPlanes(input, planes);       // per shadowed light
//     if (IsShadowCaster(filter, node, bounds) && IntersectAABBPlanes(bounds, planes.planes, planes.count)) ...
//
// Everything here is a pure function of its arguments; the culling jobs call it from workers.
#include <cstdint>

#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/JobTypes.h"

enum { kMaxShadowCasterPlanes = 10, kShadowCullPlaneCount = 6 };

// Frustum plane order: left, right, bottom, top, near, far (normals inwards).
enum ShadowCullPlane : int32_t
{
    kShadowPlaneLeft = 0,
    kShadowPlaneRight,
    kShadowPlaneBottom,
    kShadowPlaneTop,
    kShadowPlaneNear,
    kShadowPlaneFar,
};

struct ShadowCasterPlaneInput
{
    bool orthographic = false;
    Plane cameraPlanes[kShadowCullPlaneCount] = {};
    Matrix4x4f inverseViewProjection = Matrix4x4f::identity;   // of the shadow view-projection
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    bool directional = true;
    Vector3f lightVector = Vector3f(0, 0, 1);   // directional: the direction light travels; else the position
    bool planeDisabled[kShadowCullPlaneCount] = {};
    float nearFactor = 1.0f;                    // edge ends on the near side move towards the camera by it
    float farFactor = 1.0f;                     // ... and those on the far side by this
};

struct ShadowCasterPlanes
{
    Plane planes[kMaxShadowCasterPlanes] = {};
    int32_t count = 0;
};

// The camera planes that face the light (moved out to a local light's position when it lies just
// outside one) and the planes through the silhouette edges of the frustum as the light sees it; at
// most ten. A directional light parallel to an edge adds no plane for it.
int32_t CalculateShadowCasterCullPlanes(const ShadowCasterPlaneInput& input, ShadowCasterPlanes& out);

// h of the stable fit's culling sphere: 0.4 for an orthographic camera, else 0.4 x clamp(1 - fov/180).
float ShadowSphereCentreFraction(bool orthographic, float fieldOfView);

// What the fade and range tests read of a camera's shadow cull data.
struct ShadowRangeData
{
    Vector3f fadeCentre = Vector3f(0, 0, 0);
    float sphereRadius = 1e15f;
    bool useSphere = false;
    float shadowDistance = 0.0f;
    Plane farPlane = Plane(Vector3f(0, 0, -1), 0);   // the plane at the shadow distance, normal inwards
};

// Projection mode 1 (stable fit): centre = camera + view x h x distance, radius (1 - h) x distance,
// sphere on; mode 0: centre 0, radius 1e15, sphere off. The far plane lies at the shadow distance
// along the view direction.
ShadowRangeData CalculateShadowRangeData(int32_t projectionMode, bool orthographic, float fieldOfView,
                                         const Vector3f& cameraPosition, const Vector3f& viewDirection,
                                         float shadowDistance);

// What the shadow culling reads of a camera.
struct ShadowCullCamera
{
    Matrix4x4f worldToClip = Matrix4x4f::identity;     // the camera's
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float nearClip = 0.3f, farClip = 1000.0f;
    float fieldOfView = 60.0f, aspect = 1.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float shadowDistance = 0.0f;                       // min(far clip, quality shadow distance)
};

// The camera's shadow cull data as far as the caster culling needs it.
struct ShadowCullData
{
    Matrix4x4f shadowViewProjection = Matrix4x4f::identity;
    Matrix4x4f inverseShadowViewProjection = Matrix4x4f::identity;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, -1);
    // Left, right, bottom, top, near (at the near clip), far (at the shadow distance); inwards.
    Plane planes[kShadowCullPlaneCount] = {};
    ShadowRangeData range;
    bool orthographic = false;
};

// The shadow view-projection is the camera's own unless its frustum edges do not meet at the eye
// (an oblique or otherwise changed projection: any far corner more than 10% of its edge away from
// the near corner extended from the eye), in which case it is rebuilt from near, far, field of view
// and aspect (orthographic size and aspect). The planes and the range data follow from it.
void PrepareShadowCullData(const ShadowCullCamera& camera, int32_t projectionMode, ShadowCullData& out);

// "_LightShadowData": (1 - strength, far clip / distance, 5 / distance, -(fadeEnd - 0.2 distance) x 5 / distance)
// when fadeEnd > 0, else (1 - strength, +inf, 0, 1).
Vector4f CalculateShadowFadeParams(float strength, float farClip, float shadowDistance, float fadeEnd);
// "vexra_ShadowFadeCenterAndType" (the centre and 1 with the sphere, else 0) and the fade end (the
// sphere radius with the sphere, else the shadow distance).
void GetShadowFadeCenterAndType(const ShadowRangeData& data, Vector4f& centreAndType, float& shadowDistance,
                                float& fadeEnd);

// With the sphere: the box's centre within the radius or the box touching the sphere; without it:
// the box not wholly beyond the shadow distance plane.
bool IsInShadowRange(const ShadowRangeData& data, const AABB& bounds);

struct ShadowCasterFilter
{
    uint32_t layerMask = 0xFFFFFFFFu;           // camera culling mask AND light culling mask
    bool excludeLightmapped = false;
    const float* layerCullDistances = nullptr;  // 32 entries, 0 = no limit; null = none
    bool sphericalLayerCulling = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f viewDirection = Vector3f(0, 0, -1);
};

// Lightmapped casters are left out unless the light is realtime-only, or when the shadow mask mode
// is 1 and the light has a shadow-mask channel. bakeType is the light's LightmappingMode; area
// lights count as baked.
bool ExcludesLightmappedCasters(int32_t lightType, int32_t bakeType, int32_t shadowMaskMode, int32_t shadowMaskChannel);

// Off casting mode, a lightmapped renderer when they are excluded, a layer outside the mask or a
// box beyond its layer's cull distance: not a caster.
bool IsShadowCaster(const ShadowCasterFilter& filter, const SceneNode& node, int32_t lightmapIndex, const AABB& bounds);

// One light's caster culling over the five renderer sources, as jobs: each source is split into
// ranges of at least 4096 renderers; every range job tests its renderers against the light's
// planes, the caster filter and (second wave) the light's own volume, writes its survivors to its
// part of the source's list and grows its own box; the combine step compacts the lists in source
// order and merges the boxes, so the result does not depend on the number of workers.
struct ShadowCasterCullLight
{
    ShadowCasterPlanes planes;
    ShadowCasterFilter filter;
    bool secondWave = false;          // lights found by light culling get the volume test
    int32_t lightType = 1;            // 0 spot, 1 directional, 2 point, 3 area
    Plane spotPlanes[6] = {};         // second-wave spot lights: the light's frustum
    Matrix4x4f spotWorldToClip = Matrix4x4f::identity;   // and its world-to-clip matrix
    Sphere pointSphere = Sphere(Vector3f(0, 0, 0), 0);   // second-wave point lights
    bool wantsBounds = true;
};

// Makes light a second-wave spot light: its frustum (perspective of cotanHalfSpotAngle, near 1e-4,
// far range, the world-to-light view with z negated) as world planes and world-to-clip matrix. A
// caster then needs its world box inside the frustum and its local box inside the frustum taken
// into its own space.
void SetSpotShadowCullVolume(ShadowCasterCullLight& light, const Matrix4x4f& worldToLight, float cotanHalfSpotAngle,
                             float range);
// Whether a renderer passes a second-wave light's volume (every renderer for first-wave lights).
bool PassesShadowCasterLightVolume(const ShadowCasterCullLight& light, const AABB& worldBounds,
                                   const Matrix4x4f& rendererWorldMatrix, const AABB& localBounds);

struct ShadowCasterCullResult
{
    dynamic_array<int32_t> casters[kRendererSourceCount];   // indices into each source, in order
    MinMaxAABB bounds;                                       // of every caster, when asked for

    ShadowCasterCullResult();
};

// The caster culling of one light from the camera's shadow cull data: its caster planes (every
// plane on, near factor 1, far factor = shadow distance / projection far), the light direction for
// directional lights and the position otherwise.
ShadowCasterCullLight MakeShadowCasterCullLight(const ShadowCullData& data, float shadowDistance, float projectionFar,
                                                int32_t lightType, const Vector3f& lightDirection,
                                                const Vector3f& lightPosition, const ShadowCasterFilter& filter);

struct ShadowCasterCullJobData;
// Schedules the jobs behind dependsOn; the result (and the light, sources and job data) must stay
// untouched until the fence is synced, after which the job data is freed by the combine step.
void ScheduleShadowCasterCulling(JobFence& fence, const ShadowCasterCullLight& light,
                                 const RendererCullingSource sources[kRendererSourceCount],
                                 ShadowCasterCullResult& result, const JobFence& dependsOn = JobFence());

// One shadowed light's caster culling as a camera's culling runs it: the input, the lists and the
// fence of its jobs (temporary job memory; the cull results own it).
struct ShadowCasterCulling
{
    ShadowCasterCullLight light;
    ShadowCasterCullResult result;
    JobFence fence;
};

// The device supports shadow maps (native shadow-map sampling, cube-map and non-power-of-two
// render textures), the quality level's "shadows" is not 0 and its shadow distance is above 0.
bool ShadowsEnabledForCulling();
