#include "Runtime/RenderLoops/DeferredRenderLoops.h"

namespace
{
void HandBackEverything(RenderObjectList& opaque, DeferredPathOutput& out)
{
    out.forwardList.assign(opaque.begin(), opaque.end());
    out.depthTexture = nullptr;
    out.depthNormalsTexture = nullptr;
    out.depthTexturesWanted = false;
}
}  // namespace

void RenderDeferredShading(RenderLoopContext&, RenderObjectList& opaque, CullResults&, DeferredPathOutput& out)
{
    HandBackEverything(opaque, out);
}

void RenderLegacyDeferred(RenderLoopContext&, RenderObjectList& opaque, CullResults&, DeferredPathOutput& out)
{
    HandBackEverything(opaque, out);
}
