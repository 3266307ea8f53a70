// The VR device's stereo camera services: eye viewports, aspects, per-eye matrices and the
// hidden-area (occlusion) mesh.
#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/VR/VRTrackedNodes.h"
#include "Runtime/VR/EyeTextures.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
// -0.5 for the left eye, +0.5 for the right, mirrored when the device swaps the eye offsets; the
// centre eye has none.
float EyeOffsetSign(int32_t eye, bool swap)
{
    if (eye != 0 && eye != 1)
        return 0.0f;
    const float sign = eye == 0 ? -0.5f : 0.5f;
    return swap ? -sign : sign;
}
}  // namespace

Rectf VRDevice::GetEyeViewport(const Rectf& rect, int32_t eye, int32_t mode) const
{
    Rectf v = m_State.providesEyeViewport != 0
                  ? Rectf(m_State.eyeViewport[0], m_State.eyeViewport[1], m_State.eyeViewport[2], m_State.eyeViewport[3])
                  : Rectf(rect.x * m_RenderViewportScale, rect.y * m_RenderViewportScale,
                          rect.width * m_RenderViewportScale, rect.height * m_RenderViewportScale);
    const int32_t layout = m_EyeTextures ? m_EyeTextures->GetCurrentLayout() : 0;
    const bool sideBySide =
        layout == kVREyeLayoutDoubleWide || (m_State.eyeTextureCount == 0 && !UsesStereoBackBuffer());
    if (sideBySide && mode != 1)
    {
        v.x = 0.5f * static_cast<float>(eye) + 0.5f * v.x;
        v.width *= 0.5f;
    }
    return v;
}

float VRDevice::GetEyeAspect(const Rectf& rect, int32_t eye, int32_t mode) const
{
    if (m_Active && m_State.providesAspect != 0)
        return m_State.aspect;
    const Rectf v = GetEyeViewport(rect, eye, mode);
    const float height = v.height * static_cast<float>(GetEyeTextureHeight());
    return height != 0.0f ? v.width * static_cast<float>(GetEyeTextureWidth()) / height : 1.0f;
}

Matrix4x4f VRDevice::GetStereoViewMatrix(const Camera& camera, int32_t eye) const
{
    Matrix4x4f view = camera.CalculateWorldToCameraMatrix();
    const float s = EyeOffsetSign(eye, m_State.swapEyeOffsets != 0);
    if (s != 0.0f)
        view.Translate(Vector3f(-camera.GetStereoSeparation() * s, 0.0f, 0.0f));
    return view;
}

namespace
{
// A perspective frustum's left and right sides moved out by `widen` x near at the near plane (so by
// `widen` per unit of depth); any other matrix is left as it is.
void WidenFrustumSides(Matrix4x4f& projection, float nearPlane, float widen)
{
    const float m00 = projection.Get(0, 0);
    if (widen == 0.0f || m00 == 0.0f || projection.Get(3, 2) != -1.0f || projection.Get(3, 0) != 0.0f ||
        projection.Get(3, 1) != 0.0f || projection.Get(3, 3) != 0.0f)
        return;
    const float width = 2.0f * nearPlane / m00;                // right - left
    const float centre = projection.Get(0, 2) * width * 0.5f;  // (right + left) / 2
    const float wider = width + 2.0f * widen * nearPlane;
    if (!(wider > 0.0f) || !std::isfinite(wider))
        return;
    projection.Get(0, 0) = 2.0f * nearPlane / wider;
    projection.Get(0, 2) = 2.0f * centre / wider;
}
}  // namespace

Matrix4x4f VRDevice::GetStereoProjectionMatrix(const Camera& camera, int32_t eye) const
{
    return GetStereoProjectionMatrix(camera, eye, 0.0f);
}

Matrix4x4f VRDevice::GetStereoProjectionMatrix(const Camera& camera, int32_t eye, float clipOffset,
                                               float widen) const
{
    const float nearPlane = camera.GetNear() + clipOffset;
    const float farPlane = camera.GetFar() + clipOffset;
    Matrix4x4f projection;
    if (m_State.getProjection != nullptr && m_State.getProjection(eye, projection.GetPtr(), nearPlane, farPlane))
    {
        WidenFrustumSides(projection, nearPlane, widen);
        return projection;
    }
    const float fov = ProvidesFieldOfView() ? GetFieldOfView() : camera.GetFieldOfView();
    const float aspect = GetEyeAspect(camera.GetNormalizedViewportRect(), eye, 0);
    const double pi = 3.14159265358979323846;
    const float t = static_cast<float>(nearPlane * std::tan(static_cast<double>(fov) * 0.5 / 360.0 * 2.0 * pi));
    float left = -aspect * t - widen * nearPlane;
    float right = aspect * t + widen * nearPlane;
    const float s = eye == 0 ? -0.5f : (eye == 1 ? 0.5f : 0.0f);
    const float convergence = camera.GetStereoConvergence();
    if (s != 0.0f && convergence != 0.0f)
    {
        const float shift = nearPlane * (s * camera.GetStereoSeparation()) / convergence;
        left -= shift;
        right -= shift;
    }
    projection.SetFrustum(left, right, -t, t, nearPlane, farPlane);
    return projection;
}

VRStereoCulling VRDevice::GetStereoCullingParameters(const Camera& camera) const
{
    VRStereoCulling culling;
    culling.view = GetStereoViewMatrix(camera, 2);
    culling.separation = m_TrackedNodes ? m_TrackedNodes->GetInterEyeDistance() : camera.GetStereoSeparation();
    // Pulled back along its viewing axis until the centre frustum holds both eyes' frustums: by half
    // the separation over the tangent of half the field of view, or of the horizontal half angle
    // when that is the narrower one (a frustum taller than wide would not hold the eyes otherwise).
    const double pi = 3.14159265358979323846;
    const double halfFov = static_cast<double>(camera.GetFieldOfView()) * 0.5 / 180.0 * pi;
    const double aspect = GetEyeAspect(camera.GetNormalizedViewportRect(), 2, 0);
    const double halfTangent = std::tan(halfFov) * std::min(1.0, aspect > 0.0 ? aspect : 1.0);
    const float distance = static_cast<float>(culling.separation * 0.5 / halfTangent);
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = GetTransformOfObject(const_cast<Camera*>(&camera)))
        scale = transform->GetLossyScale();
    const Vector3f offset(distance * scale.x, distance * scale.y, distance * scale.z);
    const Vector3f move(-culling.view.Get(2, 0) * offset.x, -culling.view.Get(2, 1) * offset.y,
                        -culling.view.Get(2, 2) * offset.z);
    Matrix4x4f pullBack;
    pullBack.SetTranslate(move);
    culling.view *= pullBack;
    // The clip planes move by the distance the view moved, so the near plane stays where the eyes'
    // is (the length of the per-axis offset itself would be sqrt(3) times that for a unit scale).
    const float length = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    // Each eye's frustum is skewed toward the convergence plane, its sides opening by half the
    // separation over the convergence distance per unit of depth: the shared frustum's sides open
    // by that much more, so far beyond the convergence plane the eyes still stay inside it.
    const float convergence = camera.GetStereoConvergence();
    const float skew = convergence > 0.0f ? 0.5f * culling.separation / convergence : 0.0f;
    culling.projection = GetStereoProjectionMatrix(camera, 2, length, skew);
    return culling;
}

void VRDevice::DrawOcclusionMesh(const Rectf& rect)
{
    if (!m_Active || m_CurrentEye < 0)
        return;
    const Rectf expected = m_State.providesEyeViewport != 0
                               ? Rectf(m_State.eyeViewport[0], m_State.eyeViewport[1], m_State.eyeViewport[2],
                                       m_State.eyeViewport[3])
                               : Rectf(0.0f, 0.0f, m_RenderViewportScale, m_RenderViewportScale);
    const float tolerance = 1e-6f;
    if (std::fabs(rect.x - expected.x) > tolerance || std::fabs(rect.y - expected.y) > tolerance ||
        std::fabs(rect.width - expected.width) > tolerance || std::fabs(rect.height - expected.height) > tolerance)
        return;
    if (m_State.beforeOcclusionMesh != nullptr)
        m_State.beforeOcclusionMesh(m_CurrentEye);
    if (m_State.getOcclusionMesh == nullptr || !IsGfxDevice())
        return;
    const float* vertices = nullptr;
    const uint16_t* indices = nullptr;
    int32_t count = 0;
    m_State.getOcclusionMesh(m_CurrentEye, &vertices, &indices, &count);
    if (count <= 0 || vertices == nullptr || indices == nullptr)
        return;
    // The clear shader's depth-and-stencil pass (clear bits 2 | 4): the mesh writes the near plane's
    // depth, so nothing the eye renders behind it passes the depth test.
    GfxDevice& device = CurrentGraphicsDevice();
    DeviceMatricesState savedMatrices(device);
    LoadUnitOrthoMatrix(device, -1.0f, 100.0f);
    int32_t mask = 0;
    if (!ApplyClearShaderPass(6u, nullptr, mask))
        return;
    // The triangles go whole: a count that is not a multiple of 3 drops the last partial one.
    device.ImmediateBegin(kPrimitiveTriangles, mask);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i + 2 < count; i += 3)
        for (int32_t corner = 0; corner < 3; ++corner)
        {
            const uint16_t index = indices[i + corner];
            device.ImmediateVertex(vertices[index * 2], vertices[index * 2 + 1], 1.0f);
        }
    device.ImmediateEnd();
}
