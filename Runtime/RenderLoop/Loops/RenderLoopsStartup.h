#pragma once
// The render loops' start-up: enters the record that installs the camera's render-loop hooks
// (create and destroy a camera's CameraRenderLoop, run RunCameraRenderLoop) and removes them at
// clean-up. The player's ordered start-up list calls the registration.
void RegisterRenderLoopsStatic();

// What the record does (tests call them directly).
void InstallCameraRenderLoopHooks();
void RemoveCameraRenderLoopHooks();
