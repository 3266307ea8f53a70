#pragma once
// The deferred rendering paths: deferred shading and legacy deferred lighting. Neither is built
// yet: each hands back the whole opaque list as the entries it did not render deferred and no
// depth textures, so the forward objects after the deferred pass draw it.
#include "Runtime/RenderLoops/RenderLoopStages.h"

void RenderDeferredShading(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                           DeferredPathOutput& out);
void RenderLegacyDeferred(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                          DeferredPathOutput& out);
