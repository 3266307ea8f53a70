#pragma once
// Small steps of a camera's culling that run as jobs: the filter that picks, from one renderer
// list's visible entries, those that need per-renderer callbacks, and the completion of light
// culling, which gives every shadow-casting visible light a shadow slot.
//
//     CullingFilterJobData filter;          // one per renderer list of the culling
//     filter.nodes = source.nodes; filter.visible = list.indices;
//     filter.rangeCount = SplitJobRanges(filter.ranges, list.count, 256) ...
//     ScheduleJobForEach(fence, &CullingFilterJob, &filter, filter.rangeCount, &combine);
//
// Each sub-job writes only its own output array; the culling's combine step merges them in order.
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Threads/JobRanges.h"

// Renderer types that have per-camera visibility callbacks.
enum { kVisibilityCallbackTypeCount = 10 };

struct CullingFilterJobData
{
    const SceneNode* nodes = nullptr;    // the list's renderer source
    const int32_t* visible = nullptr;    // the list's visible indices
    uint8_t typeWantsCallbacks[kVisibilityCallbackTypeCount] = {};
    int32_t rangeCount = 0;
    JobRange ranges[kMaxJobRanges] = {};   // positions in the visible index array
    dynamic_array<int32_t> outputs[kMaxJobRanges];   // positions kept, per sub-job (temporary job memory)

    CullingFilterJobData();
};

// For each position of sub-job index's range in order: kept when the entry asked for
// "OnWillRenderObject" or its renderer's type wants visibility callbacks.
void CullingFilterJob(void* jobData, unsigned index);

struct ShadowCasterCulling;

// One light that renders a shadow map.
struct ShadowedLight
{
    int32_t activeLightIndex = 0;
    Vector3f casterBoundsMin;
    Vector3f casterBoundsMax;
    int32_t casterCount = 0;
    void* shadowMap = nullptr;
    ShadowCasterCulling* casterCulling = nullptr;   // the light's caster culling (CullResults owns it)
};

// Appends a record: caster bounds empty (min +inf, max -inf), the rest 0.
ShadowedLight& AddShadowedLight(dynamic_array<ShadowedLight>& shadowedLights);
// For lights [first, end): a visible, shadow-casting light with a shadow type gets the next slot
// and a shadowed-light record; every other light slot -1. Answers the last record touched (null
// for an empty range).
ActiveLight* AssignShadowSlots(dynamic_array<ActiveLight>& activeLights, dynamic_array<ShadowedLight>& shadowedLights,
                               int32_t first, int32_t end);

struct LightCullingCompletionJobData;
using BuildLocalActiveLightsFunction = void (*)(LightCullingCompletionJobData& data);
using ScheduleShadowCasterCullingFunction = void (*)(LightCullingCompletionJobData& data, int32_t firstNewShadowedLight);

// Made by the camera's light culling (temporary job memory); the completion job frees it.
struct LightCullingCompletionJobData
{
    BuildLocalActiveLightsFunction buildLocalActiveLights = nullptr;   // null: the lights are built
    ScheduleShadowCasterCullingFunction scheduleShadowCasterCulling = nullptr;
    void* temporaryArrays[2] = {};   // temporary job memory, freed after the lights are built
    dynamic_array<ActiveLight>* activeLights = nullptr;
    dynamic_array<ShadowedLight>* shadowedLights = nullptr;
    bool wantsShadowSlots = false;
    bool shadowsEnabled = false;
    int32_t firstLocalLight = 0;
    int32_t visibleSpotLights = 0;
    int32_t visiblePointLights = 0;
    void* userData = nullptr;
};

// Builds the local lights, frees the temporary arrays, assigns the shadow slots of the local spot
// and point lights when asked and shadows are on (scheduling caster culling for new shadowed
// lights), then frees the job data.
void LightCullingCompletionJob(void* jobData);
