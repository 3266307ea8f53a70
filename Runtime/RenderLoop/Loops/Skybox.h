#pragma once
// Skybox drawing for cameras that clear to the skybox. The geometry and the sun come with the
// skybox's own work; until then the camera has no skybox material and nothing is drawn.
class Camera;
class Material;

// Draws the skybox for the camera with material (nothing for null).
void RenderSkybox(Material* material, Camera& camera);
// The camera's skybox material: its skybox component's, else the render settings'; null when none.
Material* GetCameraSkyboxMaterial(Camera& camera);
