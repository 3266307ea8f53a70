#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/RenderLoop/SharedLightData.h"

namespace
{
// Clip-space direction of each frustum plane, in plane order.
const Vector3f kPlaneClipDirection[kShadowCullPlaneCount] = {
    Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1),
};
// The side planes in order around the frustum.
const int32_t kSideCycle[4] = {kShadowPlaneLeft, kShadowPlaneBottom, kShadowPlaneRight, kShadowPlaneTop};

Vector3f ClipToWorld(const ShadowCasterPlaneInput& in, const Vector3f& clip)
{
    Vector3f world;
    if (!in.inverseViewProjection.PerspectiveMultiplyPoint3(clip, world))
        return Vector3f(0, 0, 0);
    if (!in.orthographic)
        world = in.cameraPosition + (world - in.cameraPosition) * (clip.z < 0.0f ? in.nearFactor : in.farFactor);
    return world;
}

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
    if (Dot(normal, in.cameraPlanes[a].normal + in.cameraPlanes[b].normal) < 0.0f)
        plane = Plane(-plane.normal, -plane.distance);
    out.planes[out.count++] = plane;
}
}  // namespace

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
            facing[i] = Dot(plane.normal, in.lightVector) < 0.0f;
            keep = facing[i];
        }
        else
        {
            const float s = Dot(plane.normal, in.lightVector) + plane.distance;
            if (s > -0.01f)
            {
                facing[i] = true;
                usable[i] = s >= 0.01f;
                if (s < 0.0f)
                    plane.distance -= s;   // the light lies on the plane
                keep = true;
            }
        }
        if (keep && !in.planeDisabled[i] && out.count < kMaxShadowCasterPlanes)
            out.planes[out.count++] = plane;
    }
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t a = kSideCycle[k], b = kSideCycle[(k + 1) & 3];
        if (!in.planeDisabled[a] && facing[a] != facing[b] && usable[a] && usable[b])
            AddEdgePlane(in, a, b, kShadowPlaneFar, out);
    }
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
        const float h = ShadowSphereCentreFraction(orthographic, fieldOfView);
        data.fadeCentre = cameraPosition + viewDirection * (h * shadowDistance);
        data.sphereRadius = (1.0f - h) * shadowDistance;
        data.useSphere = true;
    }
    return data;
}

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
    return !realtimeOnly || (shadowMaskMode == 1 && shadowMaskChannel != -1);
}

bool IsShadowCaster(const ShadowCasterFilter& filter, const SceneNode& node, int32_t lightmapIndex, const AABB& bounds)
{
    if ((node.flags & SceneNodeFlags::kShadowCastingMask) == 0)
        return false;
    if (filter.excludeLightmapped && lightmapIndex != -1)
        return false;
    if (node.layer < 0 || node.layer > 31 || (filter.layerMask & (1u << node.layer)) == 0)
        return false;
    const float distance = filter.layerCullDistances != nullptr ? filter.layerCullDistances[node.layer] : 0.0f;
    if (distance != 0.0f)
    {
        if (filter.sphericalLayerCulling)
            return SqrMagnitude(bounds.GetCenter() - filter.cameraPosition) <= distance * distance;
        Plane limit;
        limit.SetNormalAndPosition(-filter.viewDirection, filter.cameraPosition + filter.viewDirection * distance);
        return IntersectAABBPlanes(bounds, &limit, 1);
    }
    return true;
}
