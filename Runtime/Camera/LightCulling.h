#pragma once
// Light culling for one camera render: which lights can affect what the camera sees, their screen
// rectangles, the main directional light and whether each light may cast shadows in view. The
// camera's culling (Camera::Cull) drives it, in this order:
//
//     LightCandidates candidates;                       // temporary job memory
//     CollectCandidateLights(lights, lightCount, params, candidates);     // the global list, in order
//     AddDirectionalActiveLights(candidates, activeLights, summary);      // main light first
//     LightCullingJobData* job = ScheduleLightCulling(fence, dependsOn, params, candidates);
//     ... a job after fence, or the main thread after Sync(fence):
//     BuildLocalActiveLights(*job, params, extraLights, activeLights, summary);
//     DestroyLightCullingJobData(job);
//
// The culling job runs over ranges of at least 16 local lights on the job queue; each range writes
// only its own slice of the outputs and the combine step concatenates them in range order, so the
// result does not depend on the number of workers. Records take a reference on the light data, so
// the lights may change on the main thread while the records are in use (the light copies its data
// before writing a record somebody else holds).
#include <cstdint>

#include "Runtime/Camera/ActiveLight.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Sphere.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/Core/Threads/JobTypes.h"

class Light;
class SharedLightData;

// The shadow-caster test of the render loop for a light's box (null: every box passes).
using LightShadowCasterTest = bool (*)(const AABB& lightBox, const void* shadowCullingData);

// What light culling reads of the camera.
struct LightCullingParameters
{
    Plane planes[10] = {};                   // the camera's culling planes
    int32_t planeCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f cameraForward = Vector3f(0, 0, -1);
    float nearDistance = 0.3f;               // near and far culling distances along the forward axis
    float farDistance = 1000.0f;
    float shadowDistance = 0.0f;             // min(far clip, the quality level's shadow distance)
    bool useShadowCullingSphere = false;
    Sphere shadowCullingSphere = Sphere(Vector3f(0, 0, 0), 0);
    bool stereo = false;
    Matrix4x4f worldToClip[2] = {Matrix4x4f::identity, Matrix4x4f::identity};   // per eye
    LightShadowCasterTest shadowCasterTest = nullptr;
    const void* shadowCullingData = nullptr;
};

// The camera's forward plane and what the local lights' shadow test needs (GetCullingPlaneInfo).
struct LightCullingPlaneInfo
{
    Plane forwardPlane = Plane(Vector3f(0, 0, -1), 0);   // normal = forward, distance = -(forward . position)
    float farDistance = 0.0f;
    bool shadowDistanceBeyondNear = false;
    const void* shadowCullingData = nullptr;
};
LightCullingPlaneInfo GetCullingPlaneInfo(const LightCullingParameters& params);

// The lights one camera may see, in the global list's order.
struct LightCandidates
{
    dynamic_array<Light*> directional;
    dynamic_array<SharedLightData*> local;   // spot and point lights; parallel to spheres
    dynamic_array<Sphere> spheres;
    dynamic_array<uint8_t> shadowFlags;      // 1 when the local light's shadow type is not 0

    LightCandidates();
};

// Per light of lights[0, count): a light that is lit for the camera's culling mask goes to the
// directional list or gets the next sphere (centre the position, radius the range, times the
// inverse cosine of the half spot angle for a spot light, the area range for an area light);
// any other type logs "Unsupported light type" against the light and is skipped.
void CollectCandidateLights(Light* const* lights, int32_t count, const LightCullingParameters& params,
                            LightCandidates& candidates);

// The main light (the brightest directional light, PickBrightest) first, then the other
// directional lights in order; sets the summary's main-light, directional and shadowed fields.
void AddDirectionalActiveLights(const LightCandidates& candidates, dynamic_array<ActiveLight>& activeLights,
                                ActiveLightSummary& summary);
void FillDirectionalActiveLight(SharedLightData& light, ActiveLight& record);
// rects: one rectangle, or two in stereo (null: none, the record's stay zero).
void FillLocalActiveLight(const LightCullingPlaneInfo& planeInfo, const LightCullingParameters& params, SharedLightData& light,
                          const Sphere& sphere, const Rectf* rects, bool stereo, bool visible, float weight, ActiveLight& record);

// The light's screen rectangle per eye (one, two in stereo) and the eye mask (bit 0 left or mono,
// bit 1 right) of the eyes where it covers any area; a point or spot light only.
void ComputeLightScreenRect(const LightCullingParameters& params, const SharedLightData& light, Rectf rects[2], int32_t& eyeMask);

// The culling job's data: inputs and outputs of one camera's local lights (temporary job memory).
struct LightCullingJobData
{
    const LightCullingParameters* params = nullptr;
    const LightCandidates* candidates = nullptr;
    int32_t rangeCount = 0;
    JobRange ranges[kMaxJobRanges] = {};
    // Per range: the visible and off-screen light indices it found (in its own slice).
    int32_t visibleCounts[kMaxJobRanges] = {};
    int32_t offScreenCounts[kMaxJobRanges] = {};
    // Slices per range (sized for every light); the combine step compacts them.
    dynamic_array<int32_t> visible;
    dynamic_array<int32_t> offScreen;
    dynamic_array<float> offScreenWeights;
    dynamic_array<Rectf> rects;        // two per light
    dynamic_array<int32_t> eyeMasks;   // one per light
    int32_t visibleCount = 0;          // after the combine step
    int32_t offScreenCount = 0;

    LightCullingJobData();
};

// Minimum local lights per culling job.
inline constexpr int32_t kLightCullingMinimumPerJob = 16;

// Makes the job data and schedules the range jobs with their combine step behind dependsOn; with
// no local lights no job is scheduled (the data answers empty lists). params and candidates must
// outlive the jobs.
LightCullingJobData* ScheduleLightCulling(JobFence& fence, const JobFence& dependsOn, const LightCullingParameters& params,
                                          const LightCandidates& candidates);
void DestroyLightCullingJobData(LightCullingJobData* data);
// The range job and the combine step (exposed for tests that run them in place).
void LightCullingRangeJob(void* jobData, unsigned index);
void LightCullingCombineJob(void* jobData);

// Lights the light-culling callbacks report per type: spot (0) and point (2).
struct ExtraActiveLights
{
    const ActiveLight* spot = nullptr;
    int32_t spotCount = 0;
    const ActiveLight* point = nullptr;
    int32_t pointCount = 0;
};

// 0 realtime, 1 mixed, 2 baked, from the record's lightmapping mask (an area light is baked).
int32_t GetLightBakeType(const SharedLightData& light);

// After the culling job: the visible spot lights, then the callbacks' spot lights, the visible
// point lights, the callbacks' point lights; a visible light with an empty eye mask moves to the
// off-screen list with weight 1. Then the off-screen spot and point lights. Sets the summary's
// counts and the local-lights mask bits.
void BuildLocalActiveLights(const LightCullingJobData& job, const LightCullingParameters& params,
                            const ExtraActiveLights& extra, dynamic_array<ActiveLight>& activeLights,
                            ActiveLightSummary& summary);

// Light-culling callbacks (start-up registration, in order): asked per light type (spot, then
// point) for the additional active lights of that type; the records they answer are copied with a
// reference taken.
using LightCullingCallback = void (*)(int32_t lightType, const LightCullingParameters& params, void* userData,
                                      const ActiveLight*& lights, int32_t& count);
void RegisterLightCullingCallback(LightCullingCallback callback, void* userData);
void UnregisterLightCullingCallback(LightCullingCallback callback, void* userData);
// Copies every callback's lights of the two types into storage and points extra at them.
void InvokeLightCullingCallbacks(const LightCullingParameters& params, dynamic_array<ActiveLight>& storage,
                                 ExtraActiveLights& extra);
