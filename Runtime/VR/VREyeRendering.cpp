#include "Runtime/VR/VREyeRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/VR/VRDevice.h"

bool RenderCameraEyes(Camera& camera)
{
    VRDevice* device = GetVRDevice();
    if (device == nullptr || !device->IsActive() || device->GetEyeTexture(0) == nullptr ||
        device->GetEyeTexture(1) == nullptr)
        return false;
    RenderTexture* target = camera.GetTargetTexture();
    // Shared culling: one cull, with the one frustum that holds both eyes (unless a script gave the
    // camera a culling matrix), whose results both eyes render from. The plug-in is told which.
    const bool shared = camera.UseSharedStereoCulling();
    device->SetSharedStereoCulling(shared);
    const bool sharedFrustum = shared && camera.IsCullingMatrixImplicit();
    if (sharedFrustum)
    {
        const VRStereoCulling culling = device->GetStereoCullingParameters(camera);
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(culling.projection, culling.view, worldToClip);
        camera.SetCullingMatrix(worldToClip);
    }
    {
        CullResults sharedResults;
        // In mirror mode only the left eye renders; the device copies it into the right one.
        const int32_t eyes = camera.GetStereoMirrorMode() ? 1 : 2;
        for (int32_t eye = 0; eye < eyes; ++eye)
        {
            const Matrix4x4f view = device->GetStereoViewMatrix(camera, eye);
            const Matrix4x4f projection = device->GetStereoProjectionMatrix(camera, eye);
            device->BeginEye(&camera, eye);
            camera.SetTargetTexture(device->GetEyeTexture(eye));
            camera.SetWorldToCameraMatrix(view);
            camera.SetProjectionMatrix(projection);
            if (shared)
                camera.StandaloneRenderSharedCull(Camera::kRenderFlagSetViewport, sharedResults);
            else
                camera.StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, "");
            camera.ResetWorldToCameraMatrix();
            camera.ResetProjectionMatrix();
            camera.SetTargetTexture(target);
            device->EndEye(&camera, eye);
        }
        if (shared)
            camera.GetIntermediateRenderers().Clear(0);
    }
    if (sharedFrustum)
        camera.ResetCullingMatrix();
    device->OnStereoCameraRendered(&camera);
    return true;
}
