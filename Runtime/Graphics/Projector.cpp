#include "Runtime/Graphics/Projector.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector4.h"

namespace
{
bool ReplaceIfNotFinite(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}

void KeepAwayFromZero(float& value)
{
    if (std::fabs(value) < 1e-8f)
        value = value < 0.0f ? -1e-8f : 1e-8f;
}
}  // namespace

bool CheckProjectorConsistency(ProjectorSettings& s)
{
    const ProjectorSettings defaults;
    bool replaced = ReplaceIfNotFinite(s.nearClipPlane, defaults.nearClipPlane);
    replaced |= ReplaceIfNotFinite(s.farClipPlane, defaults.farClipPlane);
    replaced |= ReplaceIfNotFinite(s.fieldOfView, defaults.fieldOfView);
    replaced |= ReplaceIfNotFinite(s.aspectRatio, defaults.aspectRatio);
    replaced |= ReplaceIfNotFinite(s.orthographicSize, defaults.orthographicSize);
    if (s.orthographic)
    {
        if (std::fabs(s.farClipPlane - s.nearClipPlane) < 0.01f)
            s.farClipPlane = s.farClipPlane - s.nearClipPlane >= 0.0f ? s.nearClipPlane + 0.01f : s.nearClipPlane - 0.01f;
    }
    else
    {
        if (s.nearClipPlane < 0.01f)
            s.nearClipPlane = 0.01f;
        if (s.farClipPlane < s.nearClipPlane + 0.01f)
            s.farClipPlane = s.nearClipPlane + 0.01f;
    }
    KeepAwayFromZero(s.fieldOfView);
    KeepAwayFromZero(s.aspectRatio);
    KeepAwayFromZero(s.orthographicSize);
    return replaced;
}

int32_t GetProjectorQueueKey(bool hasMaterial, int32_t materialRenderQueue)
{
    return !hasMaterial || materialRenderQueue == 2000 ? 2501 : materialRenderQueue;
}

Matrix4x4f GetProjectorProjectionMatrix(const ProjectorSettings& s)
{
    Matrix4x4f m;
    if (s.orthographic)
        m.SetOrtho(-s.orthographicSize * s.aspectRatio, s.orthographicSize * s.aspectRatio, -s.orthographicSize,
                   s.orthographicSize, s.nearClipPlane, s.farClipPlane);
    else
        m.SetPerspective(s.fieldOfView, s.aspectRatio, s.nearClipPlane, s.farClipPlane);
    return m;
}

void ComputeProjectorMatrices(const ProjectorSettings& s, const Matrix4x4f& worldToLocal, ProjectorMatrices& out)
{
    const Matrix4x4f projection = GetProjectorProjectionMatrix(s);
    Matrix4x4f flip, halfScale, half, depthFirst, scaleByFar, scaleByRange, moveByNear;
    flip.SetScale(Vector3f(1, 1, -1));
    halfScale.SetScale(Vector3f(0.5f, 0.5f, 1));
    half.SetTranslate(Vector3f(0.5f, 0.5f, 0));
    depthFirst.SetIdentity();
    depthFirst.Get(0, 0) = 0.0f;
    depthFirst.Get(0, 2) = 1.0f;
    const float inverseFar = 1.0f / s.farClipPlane;
    scaleByFar.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    const float inverseRange = 1.0f / (s.farClipPlane - s.nearClipPlane);
    scaleByRange.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    moveByNear.SetTranslate(Vector3f(-s.nearClipPlane, -s.nearClipPlane, -s.nearClipPlane));

    out.projector = half * projection * flip * halfScale * worldToLocal;
    out.distance = depthFirst * scaleByFar * worldToLocal;
    out.clip = depthFirst * scaleByRange * moveByNear * worldToLocal;
    out.worldToClip = projection * flip * worldToLocal;
}

void CollectProjectorReceivers(const Matrix4x4f& worldToClip, const AABB* bounds, const int32_t* layers, size_t count,
                               uint32_t ignoreLayers, dynamic_array<int32_t>& receivers)
{
    receivers.clear();
    Vector4f raw[6];
    ExtractProjectionPlanes(worldToClip, raw);
    Plane planes[6];
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = Plane(raw[i].xyz(), raw[i].w);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t layer = layers[i];
        if (layer >= 0 && layer < 32 && (ignoreLayers >> layer & 1u) != 0)
            continue;
        if (IntersectAABBFrustum(bounds[i], planes))
            receivers.push_back(int32_t(i));
    }
}
