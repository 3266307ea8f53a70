#pragma once
// The forward shader render loop: draws one entry list (a forward camera's opaque list, every
// camera's transparent list, what a deferred path leaves) with per-object lights, pass records,
// projector nodes at their queue and draw jobs through the device's asynchronous interface.
//
// So far the sub-shader choice is here; the drawing of the list comes with the forward loop's own
// work (RenderForwardList draws nothing yet).
#include <cstdint>

#include "Runtime/RenderLoop/Loops/RenderLoopStages.h"

namespace Lumaform
{
class RuntimeShader;
}

void RenderForwardList(RenderLoopContext& context, RenderObjectList& list, CullResults& cullResults,
                       const ForwardListFlags& flags);

// The sub-shader an entry draws with: its own index when set (not -1); else, for a vertex-lit list
// or a shader without a pixel-lit forward sub-shader, the vertex-lit one for lightmapped or
// non-lightmapped nodes (vertexLit answers true); else the forward one. -1: the entry draws nothing.
int32_t SelectForwardSubShader(const Lumaform::RuntimeShader& shader, int32_t entrySubShader, bool lightmapped,
                               bool vertexLitList, bool& vertexLit);
