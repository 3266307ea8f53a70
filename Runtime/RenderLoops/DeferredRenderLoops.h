#pragma once
// The deferred rendering paths. Deferred shading sorts the opaque entries, moves those it cannot
// defer to the forward list, fills the G-buffer (up to five targets, stencil-marked per draw on
// device jobs), lights the lighting buffer (G-buffer slot 3, or the camera target of an HDR camera)
// and composes it into the camera target; the caller draws the forward list after it.
//
//     DeferredPathOutput out;
//     RenderDeferredShading(context, context.opaqueList, cullResults, out);
//     RenderForwardObjectsAfterDeferred(path, context, cullResults, ..., out.forwardList);
//
// Failures stay quiet as the graphics settings ask: without a usable "m_Deferred" shader (at least
// two passes) the path draws nothing and hands nothing back. When a G-buffer target cannot be
// made (the camera stack has warned), the camera clears and hands the whole opaque list back, so
// that frame renders forward instead of binding missing targets. Main thread; the G-buffer jobs
// read the loop record and the node queue only.
#include "Runtime/RenderLoops/RenderLoopStages.h"

class GfxDevice;
class Mesh;
struct Rectf;

void RenderDeferredShading(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                           DeferredPathOutput& out);
// Not built yet: hands back the whole opaque list, so the forward objects after it draw it.
void RenderLegacyDeferred(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                          DeferredPathOutput& out);

// The light volume meshes by built-in resource name ("icosahedron.fbx", "icosphere.fbx",
// "pyramid.fbx"); whoever owns the built-in resources installs it. Without one (or when it answers
// null) the lights that need a volume draw nothing.
using DeferredLightMeshLookup = Mesh* (*)(const char* name);
void SetDeferredLightMeshLookup(DeferredLightMeshLookup lookup);

// The process-wide deferred material's slot (GetBuiltinShaderMaterial), forgotten at clean-up.
void ForgetDeferredMaterials();

// One quad over rect (viewport units, under the unit-square projection the caller loads); each
// corner's normal is the camera's world point of that corner at distance d, from which the light,
// reflection and motion shaders rebuild the view ray.
void DrawViewportQuad(GfxDevice& device, Camera& camera, const Rectf& rect, float d);
