/*
 * Finds the renderers that can throw shadows into a camera's view and supplies the matching range
 * and fade values. PrepareShadowCullData turns a camera into planes, matrices and range data,
 * which MakeShadowCasterCullLight combines with a light into a small set of caster planes.
 * SetSpotShadowCullVolume can add the light's own frustum, and has to do so before scheduling
 * because the jobs read the light through a pointer. ScheduleShadowCasterCulling splits the
 * sources into ranges that jobs filter independently, and a combine job joins the survivors.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/FrustumClipping.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/RenderLoop/SharedLightData.h"

namespace
{
// Clip-space direction of each frustum plane, in plane order.
const Vector3f kPlaneClipDirection[kShadowCullPlaneCount] = {
    Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1),
};
// The side planes in order around the frustum.
const int32_t kSideCycle[4] = {kShadowPlaneLeft, kShadowPlaneBottom, kShadowPlaneRight, kShadowPlaneTop};

// Unprojects a clip-space corner and, for a perspective camera, slides it towards the eye by the
// near or far factor. With a far factor of 0.15, a corner 1000 deep ends up 150 deep. It stays on
// its frustum edge only if the side edges meet at the eye, which PrepareShadowCullData checks.
Vector3f ClipToWorld(const ShadowCasterPlaneInput& in, const Vector3f& clip)
{
    Vector3f world;
    if (!in.inverseViewProjection.PerspectiveMultiplyPoint3(clip, world))
        return Vector3f(0, 0, 0);
    if (!in.orthographic)
        world = in.cameraPosition + (world - in.cameraPosition) * (clip.z < 0.0f ? in.nearFactor : in.farFactor);
    return world;
}

// Adds the plane that holds the edge between planes a and b and runs along the light. The
// direction of c is parallel to that edge, so subtracting and adding it gives the two ends: left,
// bottom and far give (-1, -1, -1) and (-1, -1, 1).
void AddEdgePlane(const ShadowCasterPlaneInput& in, int32_t a, int32_t b, int32_t c, ShadowCasterPlanes& out)
{
    if (out.count >= kMaxShadowCasterPlanes)
        return;
    const Vector3f side = kPlaneClipDirection[a] + kPlaneClipDirection[b];
    const Vector3f nearEnd = ClipToWorld(in, side - kPlaneClipDirection[c]);
    const Vector3f farEnd = ClipToWorld(in, side + kPlaneClipDirection[c]);
    const Vector3f edge = farEnd - nearEnd;
    const float edgeLength = Magnitude(edge);
    const Vector3f direction = edgeLength > 1e-5f ? edge / edgeLength : Vector3f(0, 0, 0);
    Vector3f normal;
    if (in.directional)
    {
        normal = Cross(direction, in.lightVector);
        const float length = Magnitude(normal);
        if (length < 0.001f)
            return;   // the light runs along the edge
        normal /= length;
    }
    else
    {
        normal = NormalizeSafe(Cross(direction, in.lightVector - nearEnd));
    }
    Plane plane(normal, -Dot(normal, nearEnd));
    // Both camera normals point inwards, so their sum points into the frustum; flipping against it
    // keeps the frustum on the positive side, as with the camera planes.
    if (Dot(normal, in.cameraPlanes[a].normal + in.cameraPlanes[b].normal) < 0.0f)
        plane = Plane(-plane.normal, -plane.distance);
    out.planes[out.count++] = plane;
}
}  // namespace

// Keeps the planes through which light leaves the frustum, then adds planes along the silhouette.
// A renderer outside a kept plane has its shadow carried further away, while one outside a dropped
// plane may stand between light and view.
int32_t CalculateShadowCasterCullPlanes(const ShadowCasterPlaneInput& in, ShadowCasterPlanes& out)
{
    out.count = 0;
    bool facing[kShadowCullPlaneCount] = {};
    bool usable[kShadowCullPlaneCount] = {};
    for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
    {
        Plane plane = in.cameraPlanes[i];
        bool keep = false;
        usable[i] = true;
        if (in.directional)
        {
            // For light straight down, a bottom plane with normal (0, 1, 0) gives -1 and is kept;
            // a top plane with (0, -1, 0) gives 1 and is dropped, so casters above the view
            // survive.
            facing[i] = Dot(plane.normal, in.lightVector) < 0.0f;
            keep = facing[i];
        }
        else
        {
            // Signed distance of the light from the plane, positive inside. At 5 the plane is
            // kept, at -5 it is dropped, and at -0.004 it is kept but shifted by 0.004 so that it
            // passes through the light.
            const float s = Dot(plane.normal, in.lightVector) + plane.distance;
            if (s > -0.01f)
            {
                facing[i] = true;
                // Within 0.01 of the plane, a plane through the light and one of its edges would
                // nearly coincide with the plane itself, so its edges are skipped.
                usable[i] = s >= 0.01f;
                if (s < 0.0f)
                    plane.distance -= s;   // the light lies on the plane
                keep = true;
            }
        }
        if (keep && !in.planeDisabled[i] && out.count < kMaxShadowCasterPlanes)
            out.planes[out.count++] = plane;
    }
    // An edge is on the silhouette when just one of its two planes faces. The mask wraps the
    // cycle, so k = 3 pairs top with left.
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t a = kSideCycle[k], b = kSideCycle[(k + 1) & 3];
        if (!in.planeDisabled[a] && facing[a] != facing[b] && usable[a] && usable[b])
            AddEdgePlane(in, a, b, kShadowPlaneFar, out);
    }
    // The near and far planes each meet all four sides. The next side in the cycle gives the
    // direction along the shared edge: near with left uses bottom, which is vertical.
    for (const int32_t a : {kShadowPlaneNear, kShadowPlaneFar})
    {
        if (in.planeDisabled[a])
            continue;
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t b = kSideCycle[k];
            if (facing[a] != facing[b] && usable[a] && usable[b])
                AddEdgePlane(in, a, b, kSideCycle[(k + 1) & 3], out);
        }
    }
    return out.count;
}

void PrepareShadowCullData(const ShadowCullCamera& camera, int32_t projectionMode, ShadowCullData& out)
{
    out = ShadowCullData();
    out.orthographic = camera.orthographic;
    out.cameraPosition = camera.cameraToWorld.GetPosition();
    const Vector3f back = camera.cameraToWorld.GetAxisZ();
    const float backLength = Magnitude(back);
    out.viewDirection = backLength > 1e-5f ? -back / backLength : Vector3f(0, 0, 0);

    // Does every side edge of the frustum run through the eye?
    Matrix4x4f inverse;
    bool rebuild = !Matrix4x4f::Invert(camera.worldToClip, inverse);
    if (!rebuild && !camera.orthographic && camera.nearClip > 0.0f)
    {
        Vector3f corners[8];
        ExtractFrustumCorners(inverse, corners);
        const float scale = camera.farClip / camera.nearClip;
        for (int32_t i = 0; i < 4 && !rebuild; ++i)
        {
            // Stretching the near corner away from the eye by far / near lands on the far corner
            // if the edge passes through the eye.
            const Vector3f extended = out.cameraPosition + (corners[i] - out.cameraPosition) * scale;
            const float edge = SqrMagnitude(corners[i + 4] - corners[i]);
            rebuild = SqrMagnitude(corners[i + 4] - extended) > 0.01f * edge;
        }
    }
    out.shadowViewProjection = camera.worldToClip;
    if (rebuild)
    {
        Matrix4x4f projection, worldToCamera;
        if (camera.orthographic)
            projection.SetOrtho(-camera.orthographicSize * camera.aspect, camera.orthographicSize * camera.aspect,
                                -camera.orthographicSize, camera.orthographicSize, camera.nearClip, camera.farClip);
        else
            projection.SetPerspective(camera.fieldOfView, camera.aspect, camera.nearClip, camera.farClip);
        if (!Matrix4x4f::InvertAffine(camera.cameraToWorld, worldToCamera))
            worldToCamera.SetIdentity();
        out.shadowViewProjection = projection * worldToCamera;
    }
    if (!Matrix4x4f::Invert(out.shadowViewProjection, out.inverseShadowViewProjection))
        out.inverseShadowViewProjection.SetIdentity();

    Vector4f raw[kShadowCullPlaneCount];
    ExtractProjectionPlanes(out.shadowViewProjection, raw);
    for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
        out.planes[i] = Plane(raw[i].xyz(), raw[i].w);
    // The extracted far plane lies at the projection's far clip, so it is replaced by one at the
    // shadow distance. The matrices keep the projection's depth; for perspective cameras the far
    // factor in MakeShadowCasterCullLight makes up the difference.
    out.planes[kShadowPlaneNear].SetNormalAndPosition(out.viewDirection,
                                                      out.cameraPosition + out.viewDirection * camera.nearClip);
    out.planes[kShadowPlaneFar].SetNormalAndPosition(-out.viewDirection,
                                                     out.cameraPosition + out.viewDirection * camera.shadowDistance);
    out.range = CalculateShadowRangeData(projectionMode, camera.orthographic, camera.fieldOfView, out.cameraPosition,
                                         out.viewDirection, camera.shadowDistance);
}

float ShadowSphereCentreFraction(bool orthographic, float fieldOfView)
{
    return orthographic ? 0.4f : 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

ShadowRangeData CalculateShadowRangeData(int32_t projectionMode, bool orthographic, float fieldOfView,
                                         const Vector3f& cameraPosition, const Vector3f& viewDirection,
                                         float shadowDistance)
{
    ShadowRangeData data;
    data.shadowDistance = shadowDistance;
    data.farPlane.SetNormalAndPosition(-viewDirection, cameraPosition + viewDirection * shadowDistance);
    if (projectionMode == 1)
    {
        // Centre offset plus radius equals the shadow distance along the view. A 60 degree field
        // of view gives h of about 0.267, so a distance of 150 puts the centre about 40 ahead with
        // a radius of about 110.
        const float h = ShadowSphereCentreFraction(orthographic, fieldOfView);
        data.fadeCentre = cameraPosition + viewDirection * (h * shadowDistance);
        data.sphereRadius = (1.0f - h) * shadowDistance;
        data.useSphere = true;
    }
    return data;
}

// Distance times the third value plus the fourth is a ramp that reaches 1 at fadeEnd and 0 a fifth
// of the shadow distance earlier. With both at 150, 120 / 30 - 4 = 0 and 150 / 30 - 4 = 1.
Vector4f CalculateShadowFadeParams(float strength, float farClip, float shadowDistance, float fadeEnd)
{
    if (fadeEnd > 0.0f && shadowDistance > 0.0f)
        return Vector4f(1.0f - strength, farClip / shadowDistance, 5.0f / shadowDistance,
                        -(fadeEnd - 0.2f * shadowDistance) * 5.0f / shadowDistance);
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}

void GetShadowFadeCenterAndType(const ShadowRangeData& data, Vector4f& centreAndType, float& shadowDistance,
                                float& fadeEnd)
{
    centreAndType = data.useSphere ? Vector4f(data.fadeCentre, 1.0f) : Vector4f(0, 0, 0, 0);
    shadowDistance = data.shadowDistance;
    fadeEnd = data.useSphere ? data.sphereRadius : data.shadowDistance;
}

bool IsInShadowRange(const ShadowRangeData& data, const AABB& bounds)
{
    if (data.useSphere)
    {
        if (SqrMagnitude(bounds.GetCenter() - data.fadeCentre) <= data.sphereRadius * data.sphereRadius)
            return true;
        return IntersectAABBSphere(bounds, Sphere(data.fadeCentre, data.sphereRadius));
    }
    return IntersectAABBPlanes(bounds, &data.farPlane, 1);
}

bool ExcludesLightmappedCasters(int32_t lightType, int32_t bakeType, int32_t shadowMaskMode, int32_t shadowMaskChannel)
{
    const bool realtimeOnly = lightType != kLightArea && bakeType == kLightmappingRealtime;
    // A realtime spot light without a mask channel returns false and keeps lightmapped casters;
    // with mode 1 and channel 2 it returns true. An area light returns true whatever its bake
    // type.
    return !realtimeOnly || (shadowMaskMode == 1 && shadowMaskChannel != -1);
}

bool IsShadowCaster(const ShadowCasterFilter& filter, const SceneNode& node, int32_t lightmapIndex, const AABB& bounds)
{
    if ((node.flags & SceneNodeFlags::kShadowCastingMask) == 0)
        return false;
    if (filter.excludeLightmapped && lightmapIndex != -1)
        return false;
    // The range check has to precede both the shift, which is undefined for 32 or more, and the
    // lookup in the 32-entry distance table.
    if (node.layer < 0 || node.layer > 31 || (filter.layerMask & (1u << node.layer)) == 0)
        return false;
    const float distance = filter.layerCullDistances != nullptr ? filter.layerCullDistances[node.layer] : 0.0f;
    if (distance != 0.0f)
    {
        // The spherical limit looks at the box centre alone, the planar one at the whole box.
        // Straight ahead with a limit of 50, a box centred at 52 with half size 5 fails the first
        // and passes the second.
        if (filter.sphericalLayerCulling)
            return SqrMagnitude(bounds.GetCenter() - filter.cameraPosition) <= distance * distance;
        Plane limit;
        limit.SetNormalAndPosition(-filter.viewDirection, filter.cameraPosition + filter.viewDirection * distance);
        return IntersectAABBPlanes(bounds, &limit, 1);
    }
    return true;
}

// The copied filter still points at the caller's layer distances, which must live until the jobs
// finish. The returned light is first-wave, so its volume test passes everything until a volume is
// set.
ShadowCasterCullLight MakeShadowCasterCullLight(const ShadowCullData& data, float shadowDistance, float projectionFar,
                                                int32_t lightType, const Vector3f& lightDirection,
                                                const Vector3f& lightPosition, const ShadowCasterFilter& filter)
{
    ShadowCasterPlaneInput in;
    in.orthographic = data.orthographic;
    for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
        in.cameraPlanes[i] = data.planes[i];
    in.inverseViewProjection = data.inverseShadowViewProjection;
    in.cameraPosition = data.cameraPosition;
    in.directional = lightType == kLightDirectional;
    in.lightVector = in.directional ? lightDirection : lightPosition;
    in.nearFactor = 1.0f;
    // With a shadow distance of 150 and a projection far of 1000 this is 0.15, which brings
    // perspective far corners to the depth of the far plane in data.
    in.farFactor = projectionFar > 0.0f ? shadowDistance / projectionFar : 1.0f;
    ShadowCasterCullLight light;
    CalculateShadowCasterCullPlanes(in, light.planes);
    light.filter = filter;
    light.lightType = lightType;
    return light;
}

ShadowCasterCullResult::ShadowCasterCullResult()
    : casters{dynamic_array<int32_t>(MemLabel::TempJobAlloc), dynamic_array<int32_t>(MemLabel::TempJobAlloc),
              dynamic_array<int32_t>(MemLabel::TempJobAlloc), dynamic_array<int32_t>(MemLabel::TempJobAlloc),
              dynamic_array<int32_t>(MemLabel::TempJobAlloc)}
{
}

enum { kShadowCasterCullMinimumPerJob = 4096 };

// Shared by all jobs of one light. Range jobs write only to their own range, box and stretch of a
// list, so they need no locks.
struct ShadowCasterCullJobData
{
    const ShadowCasterCullLight* light = nullptr;
    RendererCullingSource sources[kRendererSourceCount] = {};
    ShadowCasterCullResult* result = nullptr;
    int32_t rangeCount[kRendererSourceCount] = {};
    JobRange ranges[kRendererSourceCount][kMaxJobRanges] = {};
    // Job item i: source and range.
    int32_t itemSource[kRendererSourceCount * static_cast<int32_t>(kMaxJobRanges)] = {};
    int32_t itemRange[kRendererSourceCount * static_cast<int32_t>(kMaxJobRanges)] = {};
    MinMaxAABB boxes[kRendererSourceCount * static_cast<int32_t>(kMaxJobRanges)];
};

namespace
{
void ClipPlanesOf(const Matrix4x4f& worldToClip, Plane planes[6])
{
    Vector4f raw[6];
    ExtractProjectionPlanes(worldToClip, raw);
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = Plane(raw[i].xyz(), raw[i].w);
}
}  // namespace

void SetSpotShadowCullVolume(ShadowCasterCullLight& light, const Matrix4x4f& worldToLight, float cotanHalfSpotAngle,
                             float range)
{
    const float nearPlane = 1e-4f;
    Matrix4x4f projection;
    // The lower bound keeps far above near: a range of 0 gives a far plane at 0.0002.
    projection.SetPerspectiveCotan(cotanHalfSpotAngle, nearPlane, std::max(range, nearPlane + 1e-4f));
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1, 1, -1));
    light.secondWave = true;
    // The projection looks down negative z while lit points have positive z in light space, hence
    // the flip between the two.
    light.spotWorldToClip = projection * flipZ * worldToLight;
    ClipPlanesOf(light.spotWorldToClip, light.spotPlanes);
}

bool PassesShadowCasterLightVolume(const ShadowCasterCullLight& light, const AABB& worldBounds,
                                   const Matrix4x4f& rendererWorldMatrix, const AABB& localBounds)
{
    if (!light.secondWave)
        return true;
    if (light.lightType == kLightSpot)
    {
        if (!IntersectAABBFrustum(worldBounds, light.spotPlanes))
            return false;
        // For a turned renderer the world box has empty corners that may touch the frustum when
        // the renderer does not. Taking the planes into renderer space lets the tighter local box
        // decide.
        Plane local[6];
        ClipPlanesOf(light.spotWorldToClip * rendererWorldMatrix, local);
        return IntersectAABBFrustum(localBounds, local);
    }
    if (light.lightType == kLightPoint)
        return IntersectAABBSphere(worldBounds, light.pointSphere);
    return true;
}

namespace
{

void ShadowCasterCullRangeJob(void* userData, unsigned item)
{
    ShadowCasterCullJobData& data = *static_cast<ShadowCasterCullJobData*>(userData);
    const ShadowCasterCullLight& light = *data.light;
    const int32_t source = data.itemSource[item];
    JobRange& range = data.ranges[source][data.itemRange[item]];
    const RendererCullingSource& renderers = data.sources[source];
    int32_t* out = data.result->casters[source].data() + range.startIndex;
    MinMaxAABB& box = data.boxes[item];
    int64_t kept = 0;
    for (int64_t i = range.startIndex, end = range.startIndex + range.itemCount; i < end; ++i)
    {
        const SceneNode& node = renderers.nodes[i];
        if (node.renderer == nullptr || (node.flags & SceneNodeFlags::kRemoved) != 0)
            continue;
        const AABB& bounds = renderers.bounds[i];
        if (!IntersectAABBPlanes(bounds, light.planes.planes, light.planes.count))
            continue;
        const uint16_t lightmap = node.renderer->GetLightmapIndex();
        if (!IsShadowCaster(light.filter, node, lightmap == kNoLightmap ? -1 : int32_t(lightmap), bounds))
            continue;
        const RendererTransformCache& transform = node.renderer->GetTransformCache();
        if (!PassesShadowCasterLightVolume(light, bounds, transform.worldMatrix, transform.localAABB))
            continue;
        // Writes the index within the whole source. Survivors never outnumber the renderers
        // tested, so this stays inside the range's own stretch.
        out[kept++] = int32_t(i);
        if (light.wantsBounds)
            box.Encapsulate(MinMaxAABB(bounds));
    }
    // From here on itemCount is the number of survivors, which the combine job reads.
    range.itemCount = kept;
}

void ShadowCasterCullCombineJob(void* userData)
{
    ShadowCasterCullJobData* data = static_cast<ShadowCasterCullJobData*>(userData);
    ShadowCasterCullResult& result = *data->result;
    for (int32_t source = 0; source < kRendererSourceCount; ++source)
    {
        dynamic_array<int32_t>& list = result.casters[source];
        size_t end = 0;
        for (int32_t r = 0; r < data->rangeCount[source]; ++r)
        {
            const JobRange& range = data->ranges[source][r];
            // Copying forwards in place works because end never passes the read position. If two
            // ranges of 4096 keep 10 and 7, the second's entries move from 4096 to 10 and the list
            // ends at 17.
            for (int64_t i = 0; i < range.itemCount; ++i)
                list[end++] = list[range.startIndex + i];
        }
        list.resize_uninitialized(end);
    }
    for (const MinMaxAABB& box : data->boxes)
        result.bounds.Encapsulate(box);
    VEXRA_DELETE(data, MemLabel::TempJobAlloc);
}
}  // namespace

void ScheduleShadowCasterCulling(JobFence& fence, const ShadowCasterCullLight& light,
                                 const RendererCullingSource sources[kRendererSourceCount],
                                 ShadowCasterCullResult& result, const JobFence& dependsOn)
{
    ShadowCasterCullJobData* data = VEXRA_NEW(ShadowCasterCullJobData, MemLabel::TempJobAlloc)();
    data->light = &light;
    data->result = &result;
    result.bounds.Init();
    int32_t items = 0;
    for (int32_t source = 0; source < kRendererSourceCount; ++source)
    {
        data->sources[source] = sources[source];
        // Room for every renderer is made up front because the jobs write through raw pointers and
        // cannot grow a list. The counts are read here, so they must be final at this call.
        result.casters[source].resize_uninitialized(sources[source].count);
        data->rangeCount[source] =
            sources[source].count == 0 ? 0 : SplitJobRanges(data->ranges[source], int32_t(sources[source].count), kShadowCasterCullMinimumPerJob);
        for (int32_t r = 0; r < data->rangeCount[source]; ++r)
        {
            data->itemSource[items] = source;
            data->itemRange[items] = r;
            ++items;
        }
    }
    ScheduleJobForEachDepends(fence, &ShadowCasterCullRangeJob, data, items, dependsOn, &ShadowCasterCullCombineJob);
}

bool ShadowsEnabledForCulling()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasNativeShadowMap || !caps.hasRenderToCubemap || caps.npotRenderTextureSupport <= 0)
        return false;
    // Missing quality settings count as shadows off.
    const QualitySettings* quality = GetQualitySettingsIfExists();
    return quality != nullptr && quality->GetCurrent().shadows != 0 && quality->GetShadowDistance() > 0.0f;
}
