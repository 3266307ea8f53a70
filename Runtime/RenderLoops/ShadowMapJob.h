#pragma once
// The setup of one light's shadow map on a worker: the main thread fills a ShadowMapJobHeader with
// the light, the camera values and the casters' boxes, schedules the job and does not touch the
// header again until it has synced the job's fence. The job copies the light values, grows the
// caster box, clears the world-to-shadow matrices and, when there are casters, computes the
// matrices of the light's type: the cascades with their caster masks, the six cube faces or the
// spot light's frustum. It writes only its header.
//
//     header.light = &lightValues; header.casterBounds = ...;   // main thread
//     ScheduleShadowMapSetupJob(header);
//     ... culling and other lights proceed ...
//     SyncShadowMapSetupJob(header);                            // main thread, before rendering
//
// With a render-node queue of the light's casters (casterNodes) the job first gathers the casters:
// one range per node with at least one shadow-caster pass, one entry per drawn pass, and the
// ranges' world boxes in casterBounds. Without one, the caller hands the world boxes in directly
// (the matrices alone, nothing to draw).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Shaders/ShaderTags.h"

class RenderNodeQueue;
class Shader;
class SharedMaterialData;

// One drawn shadow-caster pass of a caster node.
struct ShadowCasterEntry
{
    uint32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    int32_t passIndex = 0;
    Shader* shader = nullptr;                    // the replacement shader when there is one
    const SharedMaterialData* material = nullptr;
};

// One caster node with its entries [firstEntry, endEntry).
struct ShadowCasterRange
{
    uint32_t nodeIndex = 0;
    int32_t cascadeMask = 1;                     // the cascades it is drawn into (directional lights)
    uint32_t firstEntry = 0;
    uint32_t endEntry = 0;
};

// The casters of the queue's renderer nodes: for every material slot the sub-shader chosen as for
// the camera (by the replacement tag when a replacement shader is given; a slot it leaves out adds
// nothing) and its shadow-caster pass (or its fallback's). A node with entries adds a range and its
// world box to bounds.
void GatherShadowCasters(const RenderNodeQueue& queue, Shader* replacement, ShaderTagID replacementTag,
                         dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterEntry>& entries,
                         dynamic_array<AABB>& bounds);

// The light values the map is built from (what the light data holds).
struct ShadowLightValues
{
    int32_t type = kShadowLightDirectional;
    float range = 10.0f;
    int32_t shadowType = 1;
    float bias = 0.05f, normalBias = 0.4f, nearPlane = 0.2f;
    float cotanHalfSpotAngle = 1.0f;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f direction = Vector3f(0, 0, 1);   // the direction the light travels (its forward axis)
    Vector3f right = Vector3f(1, 0, 0), up = Vector3f(0, 1, 0);
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
};

class CommandBufferEventLists;

struct ShadowMapJobHeader
{
    // Inputs, written by the main thread before scheduling.
    const ShadowLightValues* light = nullptr;   // must outlive the job
    ShadowMapShape shape;
    int32_t format = kShadowFormatShadowMap;    // the map's render-texture format
    bool reversedDepth = false;
    DirectionalCascadeInput cascadeInput;       // camera, splits and receivers (directional lights)
    CasterCascadeMaskInput maskInput;           // the camera's culling planes (directional lights)
    dynamic_array<AABB> casterBounds;           // one world box per caster range (given, or gathered)
    RenderNodeQueue* casterNodes = nullptr;     // the light's caster nodes (null: casterBounds given)
    Shader* replacementShader = nullptr;        // the camera's replacement shader and tag
    ShaderTagID replacementTag;
    Matrix4x4f cameraViewProjection = Matrix4x4f::identity;   // the draw order's depth
    // The light's command buffers by light event, run around the views (null: none). Main thread.
    CommandBufferEventLists* lightCommandBuffers = nullptr;
    bool tierUsesCascades = false;
    int32_t qualityShadows = 2;
    float qualityShadowDistance = 0.0f;

    // Outputs, written by the job.
    ShadowLightValues values;
    dynamic_array<ShadowCasterRange> casterRanges;    // gathered from casterNodes, with their masks
    dynamic_array<ShadowCasterEntry> casterEntries;
    MinMaxAABB casterBox;
    DirectionalCascadeResult cascades;
    dynamic_array<int32_t> cascadeMasks;        // per caster (directional lights)
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    ShadowCubeFace faces[kShadowCubeFaceCount];
    SpotShadowMatrices spot;

    JobFence fence;

    ShadowMapJobHeader();
};

class RenderTexture;

// Whether the map is sampled with bilinear filtering: native shadow maps (format 3) when the
// device always filters them, the tier uses cascades or the light's shadows are soft.
bool ShadowMapUsesBilinearFilter(int32_t format, bool deviceAlwaysFilters, bool tierUsesCascades, int32_t shadowType);
// A temporary render texture "Shadowmap" of the map's shape and format with a depth buffer,
// created; null (the texture given back to the pool) when it cannot be made. The caller releases
// it to the temporary pool after the light is drawn.
RenderTexture* AcquireShadowMapTexture(const ShadowMapShape& shape, int32_t format, bool bilinear);

class CullResults;

// One shadowed light of a camera's culling as the render loops prepare it: the header with its
// own light values and caster nodes (a render-node queue of the light's caster lists, prepared
// without projector or probe data), the setup job scheduled. Made by PrepareShadowMapJob.
struct PreparedShadowMap
{
    ShadowMapJobHeader header;
    ShadowLightValues light;
    RenderNodeQueue* casters = nullptr;
    int32_t lightInstanceID = 0;
    int32_t activeLightIndex = 0;
    float shadowStrength = 1.0f;
    float shadowDistance = 0.0f;
    float farClip = 0.0f;
    ShadowCascadeSplits splits;

    PreparedShadowMap();
    ~PreparedShadowMap();
};

// What the preparation reads of the camera besides its culling.
struct ShadowMapCameraValues
{
    float viewportWidth = 0.0f, viewportHeight = 0.0f;   // the pixel viewport
    Matrix4x4f projection = Matrix4x4f::identity;        // the camera's projection
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float nearClip = 0.3f, farClip = 1000.0f, fieldOfView = 60.0f;
    bool orthographic = false;
};

class Camera;
// The camera's values with its pixel viewport's size.
ShadowMapCameraValues ShadowMapCameraValuesOf(Camera& camera, float viewportWidth, float viewportHeight);

// The shadow map of shadowed light index of the results, its setup job scheduled; null (no map
// this frame, the light draws unshadowed) when the receivers' box is empty, the light has no
// caster or no caster node, or the device has no format for it. Main thread. The receivers' box is
// copied. ReleaseShadowMapJob syncs the job and frees it.
PreparedShadowMap* PrepareShadowMapJob(CullResults& results, int32_t shadowedLightIndex, const MinMaxAABB& receivers,
                                       const ShadowMapCameraValues& camera);
void ReleaseShadowMapJob(PreparedShadowMap* prepared);

// The job itself (userData: the header); callers use the two functions below.
void ShadowMapSetupJob(void* header);
void ScheduleShadowMapSetupJob(ShadowMapJobHeader& header);
void SyncShadowMapSetupJob(ShadowMapJobHeader& header);
