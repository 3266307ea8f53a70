#pragma once
// One camera's culling: the request a render hands Camera::Cull, and CullResults, which carries
// everything from culling to rendering (the parameters, the five visible lists, the per-type and
// will-render lists, the lights and the shared renderer scene made from them).
//
//     CullResults results;                                  // on the caller's stack, one per render
//     camera.CullWithFlags(results, 0);                     // or CullForStandaloneRender
//     if (!results.IsCullingDone()) return;                 // refused, invalid or disabled
//     SharedRendererScene& scene = *results.GetOrCreateSharedRendererScene();   // render nodes
//     ... draw from scene.GetRenderNodeQueue() ...
//     // the destructor waits for the jobs, releases the scene and frees the lists
//
// Camera::Cull runs on the main thread: "OnPreCull" (and the managed Camera.FireOnPreCull) to the
// camera, then the camera's parameters, then the renderer-culling jobs over the renderer scene's
// sources, then the per-type filter jobs (which pick the visible renderers that asked for
// "OnWillRenderObject" or whose renderer type wants visibility callbacks), then on the main thread
// the visible-renderer callbacks (became visible), the culling groups, "OnWillRenderObject" and
// the per-type visibility callbacks. The renderer scene is locked from the start of culling until
// the results are destroyed: the results' sources and lists point into its arrays, and additions
// and removals made meanwhile are queued. While the jobs run the main thread creates and destroys
// no objects (BeginObjectMapReadingJobs). With lights asked for (kCullFlagNeedsLighting) the lights
// of the global light list are culled as well (LightCulling.h): the directional lights on the main
// thread, the local lights by a job after which a second job builds their active records
// (activeLightsFence); the shared renderer scene waits for it and copies the records.
#include <cstdint>

#include "Runtime/Camera/CullingJobSteps.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererCulling.h"
#include "Runtime/Camera/RendererCullingTypes.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/JobTypes.h"
#include "Runtime/Shaders/ShaderTags.h"

class Camera;
class CullResults;
class Shader;
class SharedRendererScene;
struct MessageIdentifier;
namespace cv { struct Method; }
struct CoreScriptingClasses;

// Sends message to the camera's game object, then, while scripting runs, calls the managed camera
// event (that member of the core scripting classes; none when null) with the camera; an exception
// is logged.
void SendCameraCallback(Camera& camera, const MessageIdentifier& message, cv::Method* CoreScriptingClasses::*managedEvent);

// Request bits.
enum : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1u << 0,   // explicit render requests
    kCullFlagOcclusionCull = 1u << 1,
    kCullFlagNeedsLighting = 1u << 2,                  // also cull lights and shadow casters
    kCullFlagStereo = 1u << 3,                         // one cull for both eyes
};

// May drop entries of a visible list (cube-map renders); null by default.
struct CullingRequest
{
    Camera* camera = nullptr;
    uint32_t flags = 0;
    Shader* replacementShader = nullptr;
    ShaderTagID replacementTag;
    CustomCullingCallback customCull = nullptr;
    void* customCullUserData = nullptr;
};

// CullingParameters::SetFromPlanes: the LOD values of lodSource, count of the planes, the mask,
// no per-layer distances (the shadow culling's parameters).
void SetCullingParametersFromPlanes(CullingParameters& out, const CullingParameters& lodSource, uint32_t cullingMask,
                                    const Plane* planes, int32_t count);

// What a culling reads of the scene besides the camera's parameters.
struct SceneCullingParameters
{
    RendererCullingSource sources[kRendererSourceCount];
    const LODDataArray* lodData = nullptr;
    uint32_t lodDataCount = 0;
    bool occlusionEnabled = false;   // there is no occlusion data: always false
    int32_t renderingPath = 1;
    bool cullLights = false;
    bool sharedStereo = false;
    bool directionalLightmaps = false;
};

// A visible entry: its source and its index there.
struct VisibleNodeReference
{
    int32_t source;
    int32_t index;
};

// Per renderer type: a scene update run before culling reads the scene (types whose renderers
// move on their own), and the per-camera visibility callback with the type's visible entries.
using RendererTypeSceneUpdateCallback = void (*)();
using RendererTypeVisibleCallback = void (*)(const CullResults& results, const VisibleNodeReference* visible,
                                             int32_t count, Camera& camera, const Matrix4x4f& worldToCamera);
// Start-up only (types 0..kVisibilityCallbackTypeCount - 1; null empties).
void RegisterRendererTypeCullingCallbacks(int32_t type, RendererTypeSceneUpdateCallback sceneUpdate,
                                          RendererTypeVisibleCallback visible);

class CullResults
{
public:
    CullResults();
    // WaitForJobs, then the shared scene is released, the lists freed and the scene unlocked.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Scene culling, occlusion query, shadow casters, active lights, light culling (in that order).
    void WaitForJobs();

    // Main thread, after culling: gives the visible shadow-casting lights their shadow slots and
    // shadowed-light records (directional lights first) when shadows are on, and schedules each
    // one's caster culling on the job queue (first wave for directional lights, second wave with
    // the light's own volume for point lights). A light's lists are ready after its fence
    // (SyncShadowCasterCulling). Called once per culling; the shared renderer scene calls it.
    void CullShadowCasters();
    // Waits for the caster culling of shadowed light index; its lists stay until the results go.
    const ShadowCasterCullResult* SyncShadowCasterCulling(int32_t shadowedLightIndex);

    // The render nodes of the visible renderers, in the shared scene's first queue (made on first
    // use in temporary job memory and prepared then); null before culling is done.
    SharedRendererScene* GetOrCreateSharedRendererScene();

    bool IsCullingDone() const { return m_CullingDone; }
    const CullingParameters& GetCameraParameters() const { return cameraParameters; }
    const VisibleRendererList& GetVisibleList(int32_t source) const { return visible[source]; }
    const dynamic_array<VisibleNodeReference>& GetTypeList(int32_t type) const { return typeLists[type]; }
    const dynamic_array<VisibleNodeReference>& GetWillRenderList() const { return willRender; }
    const SceneNode& GetNode(const VisibleNodeReference& ref) const { return sceneParameters.sources[ref.source].nodes[ref.index]; }

    // Filled by Camera::Cull.
    JobFence occlusionFence, sceneCullingFence, activeLightsFence, lightCullingFence, perTypeFence, shadowCasterFence;
    SceneCullingParameters sceneParameters;
    CullingParameters cameraParameters;
    VisibleRendererList visible[kRendererSourceCount];   // indices in temporary job memory
    dynamic_array<VisibleNodeReference> typeLists[kVisibilityCallbackTypeCount];
    dynamic_array<VisibleNodeReference> willRender;
    dynamic_array<ActiveLight> activeLights;   // each holds a reference on its light data
    ActiveLightSummary activeLightSummary;
    dynamic_array<ShadowedLight> shadowedLights;
    // The light culling's inputs and job data (alive until the results go).
    LightCullingParameters lightParameters;
    LightCandidates lightCandidates;
    dynamic_array<ActiveLight> extraLightStorage;
    ExtraActiveLights extraLights;
    LightCullingJobData* lightCullingJob = nullptr;
    Shader* replacementShader = nullptr;
    ShaderTagID replacementTag;
    LODDataArray lodData;   // this camera's level-of-detail state, when a LOD manager exists
    ShadowCullData shadowCullData;       // the camera's, when shadows are on
    ShadowCullCamera shadowCullCamera;
    int32_t shadowProjectionMode = 0;    // quality "shadowProjection"
    bool shadowsEnabled = false;
    bool shadowCastersCulled = false;

private:
    friend class Camera;

    // The culling's own steps (CameraCulling.cpp).
    void AllocateVisibleLists();
    void RunPerTypeFilter();
    // The lights of the global light list for the camera: directional records now, the local
    // lights' culling and record building as jobs.
    void CullLights(Camera& camera);
    void ReleaseShadowCasterCulling();

    SharedRendererScene* m_SharedScene = nullptr;
    bool m_SceneLocked = false;
    bool m_CullingDone = false;
};
