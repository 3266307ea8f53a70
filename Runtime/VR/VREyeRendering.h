#pragma once
// The default eye render: a camera that renders in stereo renders the scene once per eye into the
// device's eye texture of that eye, with the device's per-eye view and projection, between the
// device's BeginEye and EndEye. Both eyes cull with the device's shared stereo frustum (unless a
// script set the camera's culling matrix). The camera's own target, matrices, culling matrix and
// rectangle are restored.
//
//     if (camera.GetStereoEnabled()) RenderCameraEyes(camera);
class Camera;

// False (nothing rendered) without an active device or without eye textures.
bool RenderCameraEyes(Camera& camera);
