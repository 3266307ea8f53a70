/*
 * Gathers the stage functions into one constant table. The initializers are positional, so their
 * order must follow the member order of RenderLoopStages.
 */
#include "Runtime/RenderLoop/Loops/RenderLoopStages.h"

#include "Runtime/RenderLoop/Loops/DeferredRenderLoops.h"
#include "Runtime/RenderLoop/Loops/DepthPass.h"
#include "Runtime/RenderLoop/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoop/Loops/MotionVectors.h"
#include "Runtime/RenderLoop/Loops/Skybox.h"

const RenderLoopStages& GetDefaultRenderLoopStages()
{
    // Static storage keeps the returned reference valid after the call.
    static constexpr RenderLoopStages kStages = {
        &RenderForwardList,       &RenderDeferredShading,  &RenderLegacyDeferred,
        &GetCameraSkyboxMaterial, &RenderSkybox,           &RenderMotionVectors,
        &RenderDepthPassForList,  &RenderReplacementPassForList,
    };
    return kStages;
}
