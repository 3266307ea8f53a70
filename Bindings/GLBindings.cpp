// The native side of VexraEngine.GL: clearing the active render target through the device.
#include "Bindings/BindingsCalls.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void GL_INTERNAL_CALL_Internal_Clear(int32_t clearDepth, int32_t clearColor, const ColorRGBAf* color, float depth)
{
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= 1u;
    if (clearDepth != 0)
        flags |= 6u;   // depth and stencil
    if (flags != 0 && IsGfxDevice())
        CurrentGraphicsDevice().Clear(flags, *color, depth, 0);
}
