/*
 * The pass has an empty body, so a call draws nothing.
 */
#include "Runtime/RenderLoop/Loops/MotionVectors.h"

void RenderMotionVectors(RenderLoopContext&, CullResults&)
{
}
