// The native side of VexraEngine.GL: clearing the active render target (the engine-wide clear,
// by drawing where the device's clear would ignore the viewport), the three matrix stacks, the
// projection, and the immediate primitives, which take the vertex channels of the script's last
// Material.SetPass. GL.Begin knows lines (1), line strips (2), triangles (4), triangle strips (5)
// and quads (7); any other mode raises before anything reaches the device. A camera's skybox
// clears through the skybox drawing of the render loops.
#include "Bindings/BindingsCalls.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/RenderLoops/Skybox.h"

void GL_INTERNAL_CALL_Internal_Clear(int32_t clearDepth, int32_t clearColor, const ColorRGBAf* color, float depth)
{
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= 1u;
    if (clearDepth != 0)
        flags |= 6u;   // depth and stencil
    if (flags != 0 && IsGfxDevice())
        GL::Clear(flags, *color, 0, GetDefaultPassContext().m_GlobalProperties, depth);
}

// With a camera that has a skybox material: the camera's skybox projection and view on the device,
// depth and stencil cleared to 1 and 0 when asked, then the skybox drawn. A null or destroyed camera,
// or one without a skybox, does nothing.
void GL_ClearWithSkybox(int32_t clearDepth, ScriptingObject* cameraWrapper)
{
    Camera* camera = NativeOrNull<Camera>(cameraWrapper);
    if (camera == nullptr || !IsGfxDevice())
        return;
    Material* skybox = camera->GetSkyboxMaterial();
    if (skybox == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetProjectionMatrix(camera->GetSkyboxProjectionMatrix(camera->GetNear()));
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    UpdateCameraClipPlanes(device);
    if (clearDepth != 0)
        GL::Clear(6u, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 0, GetDefaultPassContext().m_GlobalProperties, 1.0f);
    RenderSkybox(skybox, *camera);
}

void GL_PushMatrix()
{
    if (IsGfxDevice())
        GL::PushMatrix();
}

void GL_PopMatrix()
{
    if (IsGfxDevice())
        GL::PopMatrix();
}

void GL_LoadOrtho()
{
    if (IsGfxDevice())
        GL::LoadOrtho();
}

void GL_LoadIdentity()
{
    if (IsGfxDevice())
        GL::LoadIdentity();
}

void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetProjectionMatrix(*matrix);
    device.UpdateViewProjectionMatrix();
}

// The device form of a projection: the device executing the draws converts a copy for its clip
// depth (the capabilities' flag) and, where that flag is clear, flips it for a texture target.
void GL_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* matrix, int32_t renderIntoTexture, Matrix4x4f* out)
{
    *out = *matrix;
    if (!IsGfxDevice())
        return;
    const bool minusOneToOne = GetGraphicsCaps().usesMinusOneToOneClipDepth;
    GetRealGfxDevice().CalculateDeviceProjectionMatrix(*out, minusOneToOne, !minusOneToOne && renderIntoTexture != 0);
}

void GL_Vertex3(float x, float y, float z)
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().ImmediateVertex(x, y, z);
}

void GL_TexCoord2(float x, float y)
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_MultiTexCoord2(int32_t unit, float x, float y)
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_BeginInternal(int32_t mode)
{
    int32_t primitive = 0;
    switch (mode)
    {
        case 1: primitive = kPrimitiveLines; break;
        case 2: primitive = kPrimitiveLineStrip; break;
        case 4: primitive = kPrimitiveTriangles; break;
        case 5: primitive = kPrimitiveTriangleStrip; break;
        case 7: primitive = kPrimitiveQuads; break;
        default: Scripting::RaiseVexraException("Invalid mode for GL.Begin");
    }
    if (IsGfxDevice())
        CurrentGraphicsDevice().ImmediateBegin(primitive, ShaderScripting::GetLastScriptedPassResult());
}

void GL_End()
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().ImmediateEnd();
}
