/*
 * Binds the render loop's stage table to the concrete path, skybox, motion-vector and depth
 * functions; entries are matched by position, so they must follow the member order of
 * RenderLoopStages.
 */
#include "Runtime/RenderLoops/RenderLoopStages.h"

#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/MotionVectors.h"
#include "Runtime/RenderLoops/Skybox.h"

const RenderLoopStages& GetDefaultRenderLoopStages()
{
    static constexpr RenderLoopStages kStages = {
        &RenderForwardList,       &RenderDeferredShading,  &RenderLegacyDeferred,
        &GetCameraSkyboxMaterial, &RenderSkybox,           &RenderMotionVectors,
        &RenderDepthPassForList,  &RenderReplacementPassForList,
    };
    return kStages;
}
