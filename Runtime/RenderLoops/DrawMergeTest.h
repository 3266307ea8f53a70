#pragma once
// The decision every drawing job makes for each entry: re-apply the pass (flushing the pending run
// of its NodeBatchContext) or add the node to the run under the pass already applied. The job
// keeps the DrawState of the pass it applied last and builds one for the next entry; callers ask
// CanMergeIntoBatch only when the state comparison says same.
//
//     DrawState next{material, pass, MakeDrawStateWord(subShader, node), MakeLightmapWord(node)};
//     if (CompareDrawState(applied, next) || !CanMergeIntoBatch(batch, node, node.batchFlags))
//         { batch.Flush(); batch.ApplyPass(...); applied = next; }
//     batch.AddNode(...);
#include <cstdint>

#include "Runtime/RenderLoops/NodeBatchContext.h"

struct InstancingSetup;

// The part of a node's per-object forward lights block the forward comparison reads (the block's
// own layout belongs to the forward lights): main light, its fade, the counts, the two boundary
// fades, then one light pointer and one fade per light (pixel lights first).
struct DrawStateLights
{
    const void* mainLight = nullptr;
    float mainFade = 1.0f;
    int32_t pixelCount = 0;
    int32_t vertexCount = 0;
    float boundaryFades[2] = {1.0f, 1.0f};
    const void* const* lights = nullptr;   // pixelCount + vertexCount
    const float* fades = nullptr;          // pixelCount + vertexCount
};

// Bits of the state word.
enum : uint32_t
{
    kDrawStateSubShaderMask = 0x7FFFu,
    kDrawStateNegativeScale = 1u << 15,
    kDrawStateLODFadeShift = 16,   // 2 bits: 0 none, 1 positive, 3 negative
    kDrawStateShadowRange = 1u << 18,
};

struct DrawState
{
    const void* material = nullptr;
    const void* pass = nullptr;
    uint32_t stateWord = 0;
    uint32_t lightmapIndices = 0;               // lightmapIndex | dynamicLightmapIndex << 16
    const DrawStateLights* lights = nullptr;    // forward loop
    uint32_t stencilRef = 0;                    // deferred loops
};

// The state word of a node: sub-shader index, negative scale (transform bit 2), LOD fade mode.
uint32_t MakeDrawStateWord(int32_t subShaderIndex, const RenderNode& node, bool inShadowRange = false);
uint32_t MakeLightmapWord(const RenderNode& node);

// True when different: material, pass, state word or (with equal words) the lightmap indices.
bool CompareDrawState(const DrawState& applied, const DrawState& next);
// CompareDrawState, then the two light blocks must both exist and be equal (fades within 1e-6).
bool CompareDrawStateForward(const DrawState& applied, const DrawState& next);
// CompareDrawState, then the stencil references must be equal.
bool CompareDrawStateDeferred(const DrawState& applied, const DrawState& next);

inline bool CanMergeIntoBatch(NodeBatchContext& context, const RenderNode& node, uint32_t batchFlags)
{
    return context.CanMergeIntoBatch(node, batchFlags);
}

// A property block can go into an instanced run: no textures, one value per property, and each
// property the layout lists with the layout's kind (properties it does not list are accepted).
bool CanInstancePropertyBlock(const InstancingSetup& layout, const ShaderPropertySheet& block);
