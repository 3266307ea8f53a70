#pragma once
// The depth and replacement passes over an entry list (not built yet: they draw nothing).
#include "Runtime/RenderLoop/Loops/RenderLoop.h"

// Draws the opaque entries (queues up to 2500) of list with their depth passes.
void RenderDepthPassForList(RenderLoopContext& context, RenderObjectList& list);
// Draws list with shader as replacement shader, its sub-shaders picked by tag.
void RenderReplacementPassForList(RenderLoopContext& context, RenderObjectList& list, Shader* shader, ShaderTagID tag);
