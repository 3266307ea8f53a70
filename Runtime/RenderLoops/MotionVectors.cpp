#include "Runtime/RenderLoops/MotionVectors.h"

void RenderMotionVectors(RenderLoopContext&, CullResults&)
{
}
