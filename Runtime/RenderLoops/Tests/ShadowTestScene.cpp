/*
 * Builds the scene that the shadow map tests share: a camera two units above flat ground, a
 * slanted directional light and two cascades. GroundCascadeInput gives the input for fitting the
 * cascades, and GroundMaskInput derives the caster mask input from it, so that both stages see the
 * same camera and light. Several camera numbers are written out in both functions and have to be
 * changed together.
 */
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"

#include "Runtime/Camera/Camera.h"

DirectionalCascadeInput GroundCascadeInput(int32_t projectionMode)
{
    DirectionalCascadeInput in;
    in.projectionMode = projectionMode;
    in.cameraProjection.SetPerspective(60.0f, 1.0f, 0.3f, 50.0f);
    in.cameraToWorld.SetTranslate(Vector3f(0, 2, 10));
    in.projectionNear = 0.3f;
    in.projectionFar = 50.0f;
    in.shadowDistance = 30.0f;
    in.fieldOfView = 60.0f;
    ShadowCascadeSplitInputs split;
    split.tierUsesCascades = true;
    split.qualityCascades = 2;
    // Puts the split at 0.3 + 0.3 x 29.7 = 9.21; the tests choose their view depths around it.
    split.cascade2Split = 0.3f;
    split.nearClip = 0.3f;
    split.shadowDistance = 30.0f;
    CalculateCascadeSplits(split, in.splits);
    in.receiverBounds = MinMaxAABB(Vector3f(-30, -0.1f, -40), Vector3f(30, 0, 20));
    in.casterBounds = MinMaxAABB(Vector3f(-5, 0, -10), Vector3f(5, 3, 5));
    in.lightForward = NormalizeSafe(Vector3f(0.3f, -1.0f, -0.2f));
    in.lightRight = NormalizeSafe(Cross(Vector3f(0, 1, 0), in.lightForward));
    in.lightUp = Cross(in.lightForward, in.lightRight);
    in.shape = GetShadowMapShape(kShadowLightDirectional, 256, 2);
    return in;
}

CasterCascadeMaskInput GroundMaskInput(const DirectionalCascadeInput& fit)
{
    CasterCascadeMaskInput in;
    in.projectionMode = fit.projectionMode;
    Matrix4x4f worldToCamera, cullProjection;
    Matrix4x4f::InvertAffine(fit.cameraToWorld, worldToCamera);
    cullProjection.SetPerspective(60.0f, 1.0f, 0.3f, 30.0f);  // far plane at the shadow distance
    Vector4f raw[6];
    // The product takes world space to clip space, so the extracted planes are in world space.
    ExtractProjectionPlanes(cullProjection * worldToCamera, raw);
    for (int32_t i = 0; i < 6; ++i)
        in.camera.cameraPlanes[i] = Plane(raw[i].xyz(), raw[i].w);
    // Uses the camera's full projection with its far plane at 50, not the culling one that ends at
    // 30.
    Matrix4x4f::Invert(fit.cameraProjection * worldToCamera, in.camera.inverseViewProjection);
    in.camera.cameraPosition = fit.cameraToWorld.GetPosition();
    in.camera.lightVector = fit.lightForward;
    in.nearClip = 0.3f;
    in.shadowDistance = fit.shadowDistance;
    in.projectionNear = fit.projectionNear;
    in.projectionFar = fit.projectionFar;
    in.lightRight = fit.lightRight;
    in.lightUp = fit.lightUp;
    return in;
}
