// The native side of VexraEngine.GL: clearing the active render target (the engine-wide clear,
// by drawing where the device's clear would ignore the viewport), the three matrix stacks, the
// projection, and the immediate primitives, which take the vertex channels of the script's last
// Material.SetPass. GL.Begin knows lines (1), line strips (2), triangles (4), triangle strips (5)
// and quads (7); any other mode raises before anything reaches the device.
#include "Bindings/BindingsCalls.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingAPI.h"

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
