#pragma once
// The paths and stages RunCameraRenderLoop dispatches to, as one table of entry points. Every
// context starts with the default table (GetDefaultRenderLoopStages: the forward loop, the deferred
// paths, skybox, motion vectors, depth and replacement passes); a test may point one context at its
// own table to see the dispatch. The table is read on the main thread only.
#include <cstdint>

#include "Runtime/RenderLoops/RenderLoop.h"

// How the forward loop draws one list.
struct ForwardListFlags
{
    bool opaque;
    bool afterDeferred;
    bool clearCamera;
    uint32_t eventMarker;   // 0, or 128 after a deferred path (no stereo eye hook)
};

// What a deferred path hands back: the entries it did not render deferred, the camera's depth and
// depth-normals textures and whether depth textures are wanted.
struct DeferredPathOutput
{
    RenderObjectList forwardList{MemLabel::TempJobAlloc};
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthTexturesWanted = false;
};

struct RenderLoopStages
{
    void (*forwardList)(RenderLoopContext& context, RenderObjectList& list, CullResults& cullResults,
                        const ForwardListFlags& flags);
    void (*deferredShading)(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                            DeferredPathOutput& out);
    void (*legacyDeferred)(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                           DeferredPathOutput& out);
    // The skybox material of the camera (its skybox component, else the render settings'), or null.
    Material* (*skyboxMaterial)(Camera& camera);
    void (*skybox)(Material* material, Camera& camera);
    void (*motionVectors)(RenderLoopContext& context, CullResults& cullResults);
    void (*depthPassForList)(RenderLoopContext& context, RenderObjectList& list);
    void (*replacementPassForList)(RenderLoopContext& context, RenderObjectList& list, Shader* shader,
                                   ShaderTagID tag);
};

const RenderLoopStages& GetDefaultRenderLoopStages();
