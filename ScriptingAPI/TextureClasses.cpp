// The managed logic of the texture classes.
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
void RenderTexture::Construct(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t readWrite)
{
    Internal_CreateRenderTexture(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // Linear (1) never converts; the default (0) asks for sRGB, which the native side keeps only
    // in a linear colour space.
    Internal_SetSRGBReadWrite(readWrite != 1);
}
}  // namespace VexraEngine
