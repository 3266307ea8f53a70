// The native side of VexraEngine.GL: clearing the active render target (the engine-wide clear,
// by drawing where the device's clear would ignore the viewport) and the three matrix stacks.
#include "Bindings/BindingsCalls.h"
#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"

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
