#pragma once
// Skybox drawing: the skybox material drawn around a camera that clears with its skybox (the render
// loop calls RenderSkybox after the opaque objects). A material whose shader's active subshader has
// exactly six passes draws six quads of a cube, pass f on face f (one texture per face); any other
// draws a sphere tessellated finer near the horizon once per pass of light mode always, vertex or
// forward base. Before drawing, the scene's sun is set up as the directional light, so that
// procedural skies can read its direction and colour.
//
//     RenderSkybox(GetRenderSettings()->GetSkyboxMaterial(), camera);   // nothing for null
//     ...
//     ReleaseSkyboxBuffers();                                          // graphics shutdown
//
// The device's world, view and projection matrices are the same after the call as before it. The
// two static vertex buffers are made on first use on the main thread and live until
// ReleaseSkyboxBuffers. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

class Camera;
class GfxBuffer;
class Material;
struct BuiltinShaderParamValues;
struct PassApplyContext;
namespace Lumaform
{
class SubShader;
class Pass;
}  // namespace Lumaform

// Vertex layouts: the cube's 24 bytes (position, colour bytes, uv), the sphere's 28 (position,
// colour bytes, a three-component texture coordinate equal to the position).
enum : uint32_t
{
    kSkyboxCubeVertexCount = 36,
    kSkyboxCubeStride = 24,
    kSkyboxSphereStride = 28,
};

void RenderSkybox(Material* material, Camera& camera);
// The camera's skybox material: the render settings' (no camera carries a skybox of its own);
// null without render settings or a skybox material.
Material* GetCameraSkyboxMaterial(Camera& camera);

// The skybox drawn around the origin with the device's view and projection as they are (for
// renders into cube faces that are not a camera's): the geometry scaled by scale, the sun set up,
// only pass onlyPass when it is 0 or more, else every pass RenderSkybox draws. The world matrix
// comes back. False, with nothing drawn, when the material's shader has no runtime form.
bool DrawSkyboxAroundOrigin(Material& material, int32_t onlyPass, float scale);

// Applies pass index of the subshader for a skybox draw; false: the pass is skipped.
using SkyboxPassApply = std::function<bool(Lumaform::Pass& pass, int32_t index)>;
// The draws of RenderSkybox once the matrices and the sun are set: the six faces or the sphere
// passes of the subshader, each pass applied through apply. onePass: the shader forbids six faces.
void DrawSkyboxPasses(const Lumaform::SubShader& subShader, bool onePass, const SkyboxPassApply& apply);

// The sun (the render settings' sun, else the main directional light) as the sky's directional
// light: "_WorldSpaceLightPos0" = (direction towards the sun, 0) and "_LightColor0" = its colour;
// without one (0, 0, -1, 0) and black. The light-type keywords of context are cleared and the
// spherical-harmonics built-ins zeroed.
void SetupSkyboxSun(BuiltinShaderParamValues& values, PassApplyContext& context);

// The sphere's vertices as triangles (position only), as GetSkyboxSphereBuffer fills its buffer.
void BuildSkyboxSphere(std::vector<Vector3f>& triangles);
GfxBuffer* GetSkyboxCubeBuffer();
// The sphere buffer and its vertex count.
GfxBuffer* GetSkyboxSphereBuffer(uint32_t& vertexCount);
void ReleaseSkyboxBuffers();
