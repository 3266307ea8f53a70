#pragma once
// The render loops' start-up: enters the record that registers the render-loop shader values,
// installs the mesh renderers' node draw callbacks (MeshNodeDrawing.h) and the camera's
// render-loop hooks (create and destroy a camera's CameraRenderLoop, run RunCameraRenderLoop)
// with the camera-stack hooks (a camera's image filters and command buffers),
// and removes the callbacks and hooks at clean-up. The player's ordered start-up list calls the registration.
void RegisterRenderLoopsStatic();

// What the record does (tests call them directly).
void InstallCameraRenderLoopHooks();
void RemoveCameraRenderLoopHooks();
