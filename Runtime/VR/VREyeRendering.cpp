#include "Runtime/VR/VREyeRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/VR/VRDevice.h"

bool RenderCameraEyes(Camera& camera)
{
    VRDevice* device = GetVRDevice();
    if (device == nullptr || !device->IsActive() || device->GetEyeTexture(0) == nullptr ||
        device->GetEyeTexture(1) == nullptr)
        return false;
    RenderTexture* target = camera.GetTargetTexture();
    // Both eyes cull with the one frustum that holds them both (a culling matrix the camera was
    // given by a script is kept).
    const bool sharedCulling = camera.IsCullingMatrixImplicit();
    if (sharedCulling)
    {
        const VRStereoCulling culling = device->GetStereoCullingParameters(camera);
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(culling.projection, culling.view, worldToClip);
        camera.SetCullingMatrix(worldToClip);
    }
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
        camera.StandaloneRender(Camera::kRenderFlagSetViewport, nullptr, "");
        camera.ResetWorldToCameraMatrix();
        camera.ResetProjectionMatrix();
        camera.SetTargetTexture(target);
        device->EndEye(&camera, eye);
    }
    if (sharedCulling)
        camera.ResetCullingMatrix();
    device->OnStereoCameraRendered(&camera);
    return true;
}
