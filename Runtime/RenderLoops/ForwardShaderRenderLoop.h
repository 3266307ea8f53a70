#pragma once
// The forward shader render loop: draws one entry list (a forward camera's opaque list, every
// camera's transparent list, what a deferred path leaves) with per-object lights, pass records,
// projector nodes at their queue and draw jobs through the device's asynchronous interface.
//
//     RenderForwardList(context, list, cullResults, flags);                 // the loop's stage
//     // or, step by step (what the stage does):
//     ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(context, list, settings);
//     RunForwardShaderRenderLoop(*loop, settings);                          // draws, releases loop
//
// Preparation (main thread): per entry the sub-shader (pixel-lit forward, else vertex-lit, else
// none), the node's light block (graded forward lights of its per-object light list) and one pass
// record per usable pass; then the records are sorted (opaque or transparent order). Drawing: the
// records are cut into jobs of at least 128; each job has its own copy of the pass context, its own
// NodeBatchContext and trackers, and draws the projector nodes whose queue it reaches. With graphics
// jobs off the jobs run in order on the calling thread.
//
// Ownership: the loop is reference counted (temporary-job memory) and holds one reference on the
// render loop context; Run hands it to the jobs and drops the caller's reference. The light blocks,
// entries and pass records are read-only while the jobs run; each job writes only its scratch.
#include <cstdint>

#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/ForwardPassSort.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/RenderLoopStages.h"
#include "Runtime/Lumaform/PassApplication.h"

class SharedMaterialData;
struct SharedLightmapSettingsData;
namespace Lumaform
{
class RuntimeShader;
}

// Bits of ForwardShaderRenderLoop::flags.
enum : uint8_t
{
    kForwardLoopAnyShadows = 1u << 0,
    kForwardLoopDynamicBatching = 1u << 1,
    kForwardLoopInstancing = 1u << 2,
    kForwardLoopSoftShadows = 1u << 3,
    kForwardLoopSingleJob = 1u << 4,
};

// What one list is drawn with: the quality level's values, the device's RGBM lightmap support, the
// list's kind and the loop's flags (ForwardListFlags).
struct ForwardLoopSettings
{
    ForwardListFlags list{true, false, false, 0u};
    int32_t pixelLightCount = 4;
    bool softVegetation = false;
    bool rgbmLightmapsAllowed = false;
    bool vertexLitList = false;   // rendering path 0: no pixel lights, vertex-lit sub-shaders
    bool dynamicBatching = true;  // the build's dynamic batching setting
    bool shadows = false;         // the culling's shadows are on: shadowed lights note their receivers
    float shadowDistance = 0.0f;
    ForwardShadowSettings shadowSettings;
};

class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    // One reference on context; the entry list is copied.
    ForwardShaderRenderLoop(RenderLoopContext& context, const RenderObjectList& entries);
    ~ForwardShaderRenderLoop() override;

    RenderLoopContext& context;
    RenderObjectList entries;
    dynamic_array<uint32_t> lightOffsets;   // per entry, into lightBlocks
    dynamic_array<uint8_t> lightBlocks;     // one ForwardLightsBlock per entry
    dynamic_array<ForwardPassEntry> passes;
    // The lightmap settings' snapshot, retained at preparation and released with the loop (null
    // without settings).
    SharedLightmapSettingsData* lightmaps = nullptr;
    // The lightmaps' decode values ("vexra_Lightmap_HDR", "vexra_DynamicLightmap_HDR"), taken at
    // preparation with the snapshot and put on the sheet the jobs draw with; without settings an
    // unencoded baked lightmap and the realtime values of the colour space.
    Vector4f bakedLightmapDecode{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f realtimeLightmapDecode{0.0f, 0.0f, 0.0f, 0.0f};
    LightCookieTexture spotCookie;
    LightCookieTexture attenuation;
    // The reflection probes at preparation; each node draws with its two probes from it.
    ReflectionProbeSnapshot reflectionProbes;
    // The scene's light probes and ambient at preparation: each entry's light block starts from
    // its node's coefficients (the ambient, or its probes' interpolation when probes light it).
    LightProbeContext lightProbes;
    // The frame's light-probe proxy volumes at preparation, by volume index; proxyVolumesOn only
    // while the volumes are supported: then every node draws with its volume's values, or the
    // default record's without one.
    dynamic_array<LightProbeProxyVolumeRecord> proxyVolumes;
    bool proxyVolumesOn = false;
    uint8_t flags = 0;
    bool opaque = true;
    // The shadowed lights of the entries with their receivers and, once rendered, their maps.
    ForwardShadowRecords shadows;
    ForwardShadowSettings shadowSettings;

    const ForwardLightsBlock& GetLights(uint32_t entryIndex) const
    {
        return GetForwardLightsBlock(lightBlocks, lightOffsets[entryIndex]);
    }
};

// Draws list (the stage of RunCameraRenderLoop): the settings come from the current quality level,
// the device and the rendering path in cullResults; nothing for an empty list.
void RenderForwardList(RenderLoopContext& context, RenderObjectList& list, CullResults& cullResults,
                       const ForwardListFlags& flags);

// The frame's light-probe proxy volumes as the manager updated them (texel size 1 / the texture's
// width), by volume index; false (and none) while volumes are not supported. Main thread.
bool CaptureProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& out);

// Steps 1-5 of RenderForwardList on the main thread: light blocks, sub-shaders written back into the
// loop's entries, pass records sorted. Waits for the scene's per-object light lists.
ForwardShaderRenderLoop* PrepareForwardShaderRenderLoop(RenderLoopContext& context, const RenderObjectList& list,
                                                        const ForwardLoopSettings& settings);
// The records of one entry whose light block is already in the loop: its sub-shader (written back
// into the entry; none: no records) and one record per usable pass. Answers the records added.
int32_t AppendForwardPassRecords(ForwardShaderRenderLoop& loop, uint32_t entryIndex, const Lumaform::RuntimeShader& shader,
                                 const RenderNode& node, const SharedMaterialData* material,
                                 const ForwardLoopSettings& settings);
// Sets the view, clears or notifies the target, applies the ambient values and camera events, cuts
// the records into jobs and runs ForwardJob for each through the device; releases loop.
void RunForwardShaderRenderLoop(ForwardShaderRenderLoop* loop, const ForwardLoopSettings& settings);

// The job body (GfxDeviceAsyncCommand::JobFunction).
void ForwardJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg);

// The pass filter. requiredOptions: the pass's flags (bit 0 soft vegetation).
bool IsForwardPassUsable(bool softVegetation, int32_t requiredOptions, int32_t lightMode, bool lightmapped,
                         bool rgbmAllowed, bool vertexLitList, bool hasAdditionalPixelLights,
                         const SharedMaterialData* material);

// The sub-shader an entry draws with: its own index when set (not -1); else, for a vertex-lit list
// or a shader without a pixel-lit forward sub-shader, the vertex-lit one for lightmapped or
// non-lightmapped nodes (vertexLit answers true); else the forward one. -1: the entry draws nothing.
int32_t SelectForwardSubShader(const Lumaform::RuntimeShader& shader, int32_t entrySubShader, bool lightmapped,
                               bool vertexLitList, bool& vertexLit);

// The runtime form a shader draws with: its own, else (missing or unloaded) the default runtime
// shader; null while there is none.
const Lumaform::RuntimeShader* GetDrawnRuntimeShader(const Shader* shader);

// The build's dynamic batching setting lies above this area: the player installs the query at
// start-up (none: on).
using DynamicBatchingQuery = bool (*)();
void SetBuildDynamicBatchingQuery(DynamicBatchingQuery query);
bool IsBuildDynamicBatchingEnabled();
