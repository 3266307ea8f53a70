#pragma once
// The camera's motion-vector pass (not built yet: it draws nothing).
#include "Runtime/RenderLoops/RenderLoop.h"

void RenderMotionVectors(RenderLoopContext& context, CullResults& cullResults);
