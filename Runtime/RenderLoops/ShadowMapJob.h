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
// The caster gathering from the light's render-node queue and the rendering of the map are not
// built yet; callers hand the casters' world boxes in directly.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/RenderLoops/ShadowMaps.h"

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

struct ShadowMapJobHeader
{
    // Inputs, written by the main thread before scheduling.
    const ShadowLightValues* light = nullptr;   // must outlive the job
    ShadowMapShape shape;
    bool reversedDepth = false;
    DirectionalCascadeInput cascadeInput;       // camera, splits and receivers (directional lights)
    CasterCascadeMaskInput maskInput;           // the camera's culling planes (directional lights)
    dynamic_array<AABB> casterBounds;           // one world box per caster range

    // Outputs, written by the job.
    ShadowLightValues values;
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

// The job itself (userData: the header); callers use the two functions below.
void ShadowMapSetupJob(void* header);
void ScheduleShadowMapSetupJob(ShadowMapJobHeader& header);
void SyncShadowMapSetupJob(ShadowMapJobHeader& header);
