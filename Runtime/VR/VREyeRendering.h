#pragma once
// The default eye render: a camera that renders in stereo renders the scene once per eye into the
// device's eye texture of that eye, with the device's per-eye view and projection, between the
// device's BeginEye and EndEye. The camera's own target, matrices and rectangle are restored.
//
//     if (camera.GetStereoEnabled()) RenderCameraEyes(camera);
class Camera;

// False (nothing rendered) without an active device or without eye textures.
bool RenderCameraEyes(Camera& camera);
