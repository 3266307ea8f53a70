#pragma once
// The camera's motion-vector pass (not built yet: it draws nothing).
#include "Runtime/RenderLoop/Loops/RenderLoop.h"

void RenderMotionVectors(RenderLoopContext& context, CullResults& cullResults);
