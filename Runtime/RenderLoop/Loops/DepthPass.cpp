/*
 * Both list passes have empty bodies, so a call draws nothing.
 */
#include "Runtime/RenderLoop/Loops/DepthPass.h"

void RenderDepthPassForList(RenderLoopContext&, RenderObjectList&)
{
}

void RenderReplacementPassForList(RenderLoopContext&, RenderObjectList&, Shader*, ShaderTagID)
{
}
