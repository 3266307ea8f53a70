#pragma once
// Drawing one light's shadow casters into its shadow map. After the setup job (ShadowMapJob.h)
// has gathered the casters and computed the matrices, the main thread renders the map: it binds
// the "Shadowmap" texture, and per view (each enabled cascade of a directional light, the six cube
// faces of a point light, the spot light's one view) sets the view's matrices, depth bias
// ("vexra_LightShadowBias") and viewport and hands the view's draw jobs to the device.
//
//     SyncShadowMapSetupJob(header) is done inside:
//     RenderTexture* map = RenderShadowMap(header, GetDefaultPassContext());
//     if (map == nullptr) { ClearShadowKeywords(keywords); ... draw the light unshadowed ... }
//     ... bind map as "_ShadowMapTexture", draw the light ..., then
//     GetRenderBufferManager().ReleaseTempBuffer(map);
//
// Draw jobs: the light's caster ranges are split into min(device jobs, ceil(ranges / 128)) jobs per
// view, each a contiguous slice. A job sorts the draws of its slice (shader, then two-sidedness
// last, mesh, sub-mesh, depth) and draws them with the shadow-caster passes through its own
// NodeBatchContext and its own copy of the pass context, with the device's global depth bias at
// (1, 1). Jobs read the header and the caster nodes and write only their scratch, so running them
// on workers draws the same as running them in job order.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class RenderTexture;
struct RenderNode;
struct ShadowMapJobHeader;
struct PassApplyContext;

// The draw order of one caster draw, least significant first: 16 bits of clip depth (z/w of the
// box centre, clamped to 0..1, times 16383; the first static-batch sub-mesh for statically batched
// nodes), 8 bits of sub-mesh (0 when statically batched), 16 bits of the node's type word, 23
// bits of the shader's instance id, and the top bit for two-sided casters.
uint64_t MakeShadowCasterSortKey(const RenderNode& node, uint32_t subMeshIndex, int32_t shaderInstanceID,
                                 float clipDepth);

// Draw jobs of one view for rangeCount caster ranges: min(preferredJobs, ceil(rangeCount / 128)),
// at least 1 when there is a range.
int32_t GetShadowDrawJobsPerView(int32_t preferredJobs, int32_t rangeCount);

// One draw job: the view it draws (cascade, face or 0) and its slice of the ranges.
struct ShadowDrawJobSlice
{
    int32_t view = 0;
    uint32_t firstRange = 0;
    uint32_t rangeCount = 0;
};

// jobsPerView jobs for every view in order; in each view the first jobs get rangeCount / jobs
// ranges and the last the rest, so every view's jobs cover all the ranges.
void SplitShadowDrawJobs(int32_t viewCount, int32_t jobsPerView, uint32_t rangeCount,
                         dynamic_array<ShadowDrawJobSlice>& out);

// "vexra_LightShadowBias" of a directional cascade: (-bias x P22, 1, normalBias x scale x the
// larger texel size, 0) with P22 the device projection's (2, 2).
Vector4f DirectionalShadowBias(float bias, float normalBias, float normalBiasScale, float deviceProjection22,
                               float texelSizeX, float texelSizeY);
// Of spot and point lights: (bias, 0, 0, 0), doubled on devices whose clip depth spans -1..1,
// negated on reversed-depth devices (spot lights).
Vector4f LocalShadowBias(float bias, bool minusOneToOneClipDepth, bool negate);
// 2.5 for soft shadows (type 2) on a device of shader level 30 or more that is not of the OpenGL
// ES 2.0 class, with the tier's cascades on and quality shadows above 1 with a distance above 0;
// else 1.
float SoftShadowNormalBiasScale(int32_t shadowType, int32_t shaderLevel, bool gles20Class, bool tierUsesCascades,
                                int32_t qualityShadows, float qualityShadowDistance);

// Draws every view of the header's light into target (already created; the device's target is
// bound to it here, each view cleared to colour 1 and depth 1). The setup job must have been
// synced. Puts back the view and projection matrices, viewport and wireframe flag it found.
void RenderShadowCasters(ShadowMapJobHeader& header, RenderTexture& target, const PassApplyContext& passContext);

// Takes the "Shadowmap" texture of the header's shape and format from the temporary pool, syncs
// the setup job, sets the light's position values and draws the casters. Null (nothing drawn,
// the texture given back) when the texture cannot be made or there is no caster to draw. The
// caller releases the texture to the pool after drawing the light.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, const PassApplyContext& passContext);
