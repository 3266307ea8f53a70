// The camera's culling entry points and the culling results (CullResults.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/LODGroupManager.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
// The visible positions one filter job takes at least.
constexpr int32_t kFilterEntriesPerJob = 500;
// The filter is a flag test or two per visible entry and the culling waits for it at once: up
// to this many entries in all it costs the main thread less to run it than to wake a worker.
constexpr int32_t kFilterEntriesInline = 2048;

// One renderer type's pair of hooks into culling. Either pointer may be null, and a null one is
// skipped wherever the table is walked, so a type can register just the half it needs.
struct RendererTypeCullingRow
{
    RendererTypeSceneUpdateCallback sceneUpdate = nullptr;
    RendererTypeVisibleCallback visible = nullptr;
};
// Indexed directly by renderer type, so a type outside 0 to kVisibilityCallbackTypeCount - 1 has
// no row. A non-null visible entry also decides which types RunPerTypeFilter collects.
RendererTypeCullingRow gTypeRows[kVisibilityCallbackTypeCount];

// Cull calls this twice: before it takes the renderer sources, and again after the will-render
// handlers, so the types can bring their scene data up to date before their visible callbacks run.
void UpdateSceneForRendererTypes()
{
    for (const RendererTypeCullingRow& row : gTypeRows)
        if (row.sceneUpdate != nullptr)
            row.sceneUpdate();
}

// The xyz part becomes the plane's normal and w its distance, so (0, 0, 1, 5) gives normal (0, 0,
// 1) with distance 5.
Plane ToPlane(const Vector4f& v) { return Plane(Vector3f(v.x, v.y, v.z), v.w); }

// The order matters: the game object is asked for only once the camera is known to be attached to
// one.
bool IsActiveAndEnabled(const Camera& camera)
{
    return camera.IsAttached() && camera.GetGameObject().IsActiveInHierarchy() && camera.GetEnabled();
}
}  // namespace

// Notifies native and script listeners of a camera event. The game object gets the message first,
// then the managed event chosen by the member pointer is invoked with the camera's wrapper. With
// scripting down, no such managed method or no wrapper, only the message is sent.
void SendCameraCallback(Camera& camera, const MessageIdentifier& message, ScriptingMethodPtr CoreScriptingClasses::*event)
{
    MessageData data;
    camera.SendMessageToGameObject(message, data);
    if (!IsGameManagerSlotFilled(kMonoManager))
        return;   // scripting is not running
    // The event is a pointer to a member of the scripting class table, so one function serves
    // every camera event and the method is looked up at call time.
    ScriptingMethodPtr managedEvent = GetCoreScriptingClasses().*event;
    if (managedEvent == nullptr)
        return;
    ScriptingObject* wrapper = Scripting::WrapperForObject(&camera);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(managedEvent);
    invocation.AddObject(wrapper);
    invocation.Invoke();   // an exception is logged
}

// Replaces the whole row for the type, so a later registration drops both earlier callbacks, and
// passing two nulls switches the type off. The table has no lock of its own.
void RegisterRendererTypeCullingCallbacks(int32_t type, RendererTypeSceneUpdateCallback sceneUpdate,
                                          RendererTypeVisibleCallback visible)
{
    VEXRA_ASSERT(type >= 0 && type < kVisibilityCallbackTypeCount);
    gTypeRows[type] = RendererTypeCullingRow{sceneUpdate, visible};
}

// Builds parameters for culling against arbitrary planes while LOD choice still follows another
// view: position, projection kind, field of view, size and pixel height come from lodSource, the
// planes and mask from the caller. The other members of out, such as cullingMatrix and
// viewDirection, keep their earlier values.
void SetCullingParametersFromPlanes(CullingParameters& out, const CullingParameters& lodSource, uint32_t cullingMask,
                                    const Plane* planes, int32_t count)
{
    VEXRA_ASSERT(count >= 0 && count <= kMaxCullingPlanes);
    out.isOrthographic = lodSource.isOrthographic;
    out.position = lodSource.position;
    out.fieldOfView = lodSource.fieldOfView;
    out.orthographicSize = lodSource.orthographicSize;
    out.cameraPixelHeight = lodSource.cameraPixelHeight;
    for (int32_t i = 0; i < count; ++i)
        out.cullingPlanes[i] = planes[i];
    out.cullingPlaneCount = count;
    out.cullingMask = cullingMask;
    // Per-layer distances are not filled in here, so the layer mode is set to none rather than
    // left at whatever out held before.
    out.layerCullMode = kLayerCullingNone;
}

// --- CullResults ---

CullResults::CullResults() : activeLights(MemLabel::TempJobAlloc), extraLightStorage(MemLabel::TempJobAlloc)
{
    // These lists are members of arrays, so they cannot take their label in the initializer list
    // as the two light lists do.
    for (dynamic_array<VisibleNodeReference>& list : typeLists)
        list.set_label(MemLabel::TempJobAlloc);
    willRender.set_label(MemLabel::TempJobAlloc);
}

// Ends the jobs before it frees anything, because they read and write the members released below.
// The shared scene loses only the reference held here, so another holder can keep it alive longer.
CullResults::~CullResults()
{
    WaitForJobs();
    JobFence::Sync(perTypeFence);
    if (m_SharedScene != nullptr)
        m_SharedScene->Release();
    DestroyLightCullingJobData(lightCullingJob);
    ReleaseShadowCasterCulling();
    ReleaseActiveLights(activeLights);
    ReleaseActiveLights(extraLightStorage);
    for (VisibleRendererList& list : visible)
        if (list.indices != nullptr)
            VEXRA_FREE(MemLabel::TempJobAlloc, list.indices);
    // The lock that Cull took is given back last, once the jobs that read the scene's nodes are
    // finished. The scene may already be gone at shutdown, hence the lookup that can return null.
    if (m_SceneLocked)
        if (RendererScene* scene = GetRendererSceneIfExists())
            scene->Lock(false);
}

// Waits for the culling, light and shadow caster jobs, but not for perTypeFence, which
// RunPerTypeFilter syncs itself before it returns and the destructor syncs separately.
void CullResults::WaitForJobs()
{
    JobFence::Sync(sceneCullingFence);
    JobFence::Sync(occlusionFence);
    JobFence::Sync(shadowCasterFence);
    JobFence::Sync(activeLightsFence);
    JobFence::Sync(lightCullingFence);
    for (ShadowedLight& light : shadowedLights)
        if (light.casterCulling != nullptr)
            JobFence::Sync(light.casterCulling->fence);
}

// Drops the shadowed lights with their caster results and clears the flag, so that
// CullShadowCasters can run again for a new culling. Pointers returned by SyncShadowCasterCulling
// are invalid afterwards.
void CullResults::ReleaseShadowCasterCulling()
{
    for (ShadowedLight& light : shadowedLights)
        if (light.casterCulling != nullptr)
        {
            // The job writes into the object deleted on the next line, so it has to end first.
            JobFence::Sync(light.casterCulling->fence);
            VEXRA_DELETE(light.casterCulling, MemLabel::TempJobAlloc);
            light.casterCulling = nullptr;
        }
    shadowedLights.clear();
    shadowCastersCulled = false;
}

// Starts one caster culling per shadowed light, on demand and at most once per culling. It returns
// with those jobs still running; SyncShadowCasterCulling waits for a single light's result. Before
// Cull has finished it does nothing.
void CullResults::CullShadowCasters()
{
    if (!m_CullingDone || shadowCastersCulled)
        return;
    // Set before the shadow check, so that with shadows off later calls also return at once.
    shadowCastersCulled = true;
    if (!shadowsEnabled)
        return;
    // The local lights are added to activeLights by a job, and slots can be assigned only when
    // that list is complete.
    JobFence::Sync(activeLightsFence);
    // Only entries added by the slot assignment get a culling below; any that were there before
    // keep theirs.
    const int32_t firstNew = static_cast<int32_t>(shadowedLights.size());
    AssignShadowSlots(activeLights, shadowedLights, 0, static_cast<int32_t>(activeLights.size()));
    const float shadowDistance = shadowCullCamera.shadowDistance;
    for (size_t i = static_cast<size_t>(firstNew); i < shadowedLights.size(); ++i)
    {
        ShadowedLight& shadowed = shadowedLights[i];
        const ActiveLight& active = activeLights[shadowed.activeLightIndex];
        const SharedLightData& data = *active.light;
        ShadowCasterFilter filter;
        // A caster must be on a layer that both the camera and the light include: camera mask 0110
        // and light mask 0011 leave 0010.
        filter.layerMask = cameraParameters.cullingMask & data.cullingMask.m_Bits;
        filter.excludeLightmapped =
            ExcludesLightmappedCasters(active.lightType, active.bakeType, 0, active.occlusionMaskChannel);
        filter.cameraPosition = cameraParameters.position;
        filter.viewDirection = cameraParameters.viewDirection;
        // Fence, input and result live together in their own allocation, which stays put while the
        // job runs and is freed by ReleaseShadowCasterCulling after a sync.
        ShadowCasterCulling* culling = VEXRA_NEW(ShadowCasterCulling, MemLabel::TempJobAlloc)();
        culling->light = MakeShadowCasterCullLight(shadowCullData, shadowDistance, shadowCullCamera.farClip,
                                                   active.lightType, data.GetForward(), data.GetWorldPosition(), filter);
        // Local lights meet the light's own volume too: a spot light's cone, a point light's sphere.
        if (active.lightType == kLightSpot)
            SetSpotShadowCullVolume(culling->light, data.worldToLight, data.cotanHalfSpotAngle, data.range);
        if (active.lightType == kLightPoint)
        {
            culling->light.secondWave = true;
            culling->light.pointSphere = Sphere(data.GetWorldPosition(), data.range);
        }
        shadowed.casterCulling = culling;
        ScheduleShadowCasterCulling(culling->fence, culling->light, sceneParameters.sources, culling->result);
    }
}

// Waits for one light's caster job, copies its bounds and total caster count into the shadowed
// light, and returns the result. An index out of range or a light without a culling gives null.
// The result still belongs to this object, so callers must not free it.
const ShadowCasterCullResult* CullResults::SyncShadowCasterCulling(int32_t shadowedLightIndex)
{
    if (shadowedLightIndex < 0 || static_cast<size_t>(shadowedLightIndex) >= shadowedLights.size())
        return nullptr;
    ShadowedLight& light = shadowedLights[shadowedLightIndex];
    if (light.casterCulling == nullptr)
        return nullptr;
    JobFence::Sync(light.casterCulling->fence);
    const ShadowCasterCullResult& result = light.casterCulling->result;
    light.casterBoundsMin = result.bounds.m_Min;
    light.casterBoundsMax = result.bounds.m_Max;
    // The casters are held in several lists, and the count is their sum: sizes 3, 0 and 5 give 8.
    int32_t count = 0;
    for (const dynamic_array<int32_t>& list : result.casters)
        count += static_cast<int32_t>(list.size());
    light.casterCount = count;
    return &result;
}

// Sizes each list for the worst case, where every node of its source is visible, so the culling
// never needs to grow it: 1000 nodes take 4000 bytes. Counts start at zero for the jobs to fill
// in. An empty source gets a null pointer, and the destructor frees the rest.
void CullResults::AllocateVisibleLists()
{
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        const uint32_t count = sceneParameters.sources[i].count;
        visible[i].count = 0;
        visible[i].secondCount = 0;
        visible[i].indices = count == 0 ? nullptr
                                        : static_cast<int32_t*>(VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc,
                                                                                     count * sizeof(int32_t), 16));
    }
}

// After scene culling: the per-list filter jobs pick the entries that asked for
// "OnWillRenderObject" or whose type wants visibility callbacks; the combine (main thread, after
// the jobs) sorts them into the will-render list and the per-type lists, in list order.
void CullResults::RunPerTypeFilter()
{
    // The jobs hold pointers into this stack array, which is why the function must sync
    // perTypeFence before it leaves.
    CullingFilterJobData filters[kRendererSourceCount];
    // A snapshot of which types have a visible callback. Each filter gets its own copy, and the
    // combine step tests the same values the filter used.
    uint8_t wants[kVisibilityCallbackTypeCount];
    for (int32_t t = 0; t < kVisibilityCallbackTypeCount; ++t)
        wants[t] = gTypeRows[t].visible != nullptr ? 1 : 0;
    int32_t scheduled = 0;
    // Summed in 64 bits because the single counts are 32-bit and unsigned.
    int64_t entries = 0;
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        scheduled += visible[i].count != 0 ? 1 : 0;
        entries += visible[i].count;
    }
    if (scheduled == 0)
        return;
    // The total over all lists decides, not the largest list. Lists of 1500 and 600 give 2100,
    // above 2048, so they go to jobs as a batch of two; 1500 and 500 give 2000 and run here.
    const bool runHere = entries <= kFilterEntriesInline;
    // One list needs no batch (and no job waiting for the batch): its group's fence is the filter's.
    const bool batch = !runHere && scheduled > 1;
    // The batch is opened with the number of non-empty lists, so the loop below must schedule
    // exactly one group for each of them, and skips empty lists by the same test.
    if (batch)
        BeginFenceBatch(perTypeFence, scheduled);
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        if (visible[i].count == 0)
            continue;
        CullingFilterJobData& filter = filters[i];
        filter.nodes = sceneParameters.sources[i].nodes;
        filter.visible = visible[i].indices;
        std::memcpy(filter.typeWantsCallbacks, wants, sizeof(wants));
        filter.rangeCount = SplitJobRanges(filter.ranges, static_cast<int32_t>(visible[i].count), kFilterEntriesPerJob);
        if (runHere)
        {
            // After the scene culling, as the jobs would be (Cull has waited for it already).
            JobFence::Sync(sceneCullingFence);
            for (int32_t r = 0; r < filter.rangeCount; ++r)
                CullingFilterJob(&filter, static_cast<unsigned>(r));
        }
        else if (batch)
            ScheduleJobForEachIntoBatch(perTypeFence, &CullingFilterJob, &filter, filter.rangeCount, sceneCullingFence, nullptr);
        else
            ScheduleJobForEachDepends(perTypeFence, &CullingFilterJob, &filter, filter.rangeCount, sceneCullingFence, nullptr);
    }
    if (batch)
        EndFenceBatch(perTypeFence);
    // After this the outputs are complete and can be read. When the filters ran inline there is
    // nothing to wait for.
    JobFence::Sync(perTypeFence);

    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        if (visible[i].count == 0)
            continue;
        const CullingFilterJobData& filter = filters[i];
        for (int32_t r = 0; r < filter.rangeCount; ++r)
            for (int32_t position : filter.outputs[r])
            {
                // A filter output is a position in the visible list, not a node index; the visible
                // list turns it into the node index the reference needs.
                const VisibleNodeReference ref{i, visible[i].indices[position]};
                const SceneNode& node = GetNode(ref);
                if ((node.flags & SceneNodeFlags::kReceivesWillRenderObject) != 0)
                    willRender.push_back(ref);
                // An entry passes the filter for either reason, so both are tested again here and
                // one node can land in both lists. A node without a renderer gets type -1, which
                // matches no type list.
                const int32_t type = node.renderer != nullptr ? node.renderer->GetRendererType() : -1;
                if (type >= 0 && type < kVisibilityCallbackTypeCount && wants[type] != 0)
                    typeLists[type].push_back(ref);
            }
    }
}

// Builds the shared scene on the first call and returns the same one afterwards. It yields null
// until Cull has completed. The pointer is covered by this object's own reference, released in the
// destructor, so a caller that needs it longer must hold its own.
SharedRendererScene* CullResults::GetOrCreateSharedRendererScene()
{
    if (!m_CullingDone)
        return nullptr;
    if (m_SharedScene != nullptr)
        return m_SharedScene;
    // The light list is handed to the shared scene below, so the job that appends local lights
    // must be done.
    JobFence::Sync(activeLightsFence);
    CullShadowCasters();   // its jobs run while the nodes are prepared
    m_SharedScene = VEXRA_NEW(SharedRendererScene, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
    RenderNodePrepareInput input;
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
    {
        input.sources[i] = sceneParameters.sources[i];
        input.lists[i] = visible[i];
    }
    input.lodData = sceneParameters.lodData;
    input.lodDataCount = sceneParameters.lodDataCount;
    RenderNodeQueue::PrepareFromCullResults(input, kRenderNodePrepareProjectors | kRenderNodePrepareLightProbes,
                                            m_SharedScene->GetRenderNodeQueue());
    m_SharedScene->SetActiveLights(activeLights, activeLightSummary);
    m_SharedScene->PrepareLightLists(sceneParameters.renderingPath);
    // The render groups as this frame's registry update left them.
    size_t groupCount = 0;
    if (const RenderGroupRecord* groups = GetRenderGroupRecords(groupCount); groups != nullptr && groupCount != 0)
        m_SharedScene->CopyPlayerRecords(groups, groupCount);
    return m_SharedScene;
}

namespace
{
// Runs after the light culling and turns its output into active lights. It gets the whole results
// object by pointer, so that object must neither move nor go away before activeLightsFence is
// synced.
void BuildLocalActiveLightsJob(void* userData)
{
    CullResults& results = *static_cast<CullResults*>(userData);
    BuildLocalActiveLights(*results.lightCullingJob, results.lightParameters, results.extraLights, results.activeLights,
                           results.activeLightSummary);
}
}  // namespace

// Prepares the light side of a culling. Directional lights become active at once on the main
// thread; local ones go through the light culling job and then BuildLocalActiveLightsJob. Until
// activeLightsFence is synced, activeLights may still change, so readers must sync it first.
void CullResults::CullLights(Camera& camera)
{
    // A second culling into the same results: the first one's light jobs end first.
    JobFence::Sync(activeLightsFence);
    JobFence::Sync(lightCullingFence);
    // Everything from an earlier culling is emptied here, since the steps below append to these
    // lists.
    ReleaseActiveLights(activeLights);
    ReleaseActiveLights(extraLightStorage);
    ReleaseShadowCasterCulling();
    activeLightSummary = ActiveLightSummary();
    dynamic_array<Light*> lights(MemLabel::TempAlloc);
    for (Light* light = Light::GetFirstLight(); light != nullptr; light = Light::GetNextLight(light))
        lights.push_back(light);
    if (lights.empty())
        return;

    LightCullingParameters& params = lightParameters;
    params = LightCullingParameters();
    params.planeCount = cameraParameters.cullingPlaneCount;
    for (int32_t i = 0; i < params.planeCount; ++i)
        params.planes[i] = cameraParameters.cullingPlanes[i];
    params.cullingMask = cameraParameters.cullingMask;
    params.cameraPosition = cameraParameters.position;
    params.cameraForward = cameraParameters.viewDirection;
    params.nearDistance = camera.GetNear();
    params.farDistance = camera.GetFar();
    const QualitySettings* quality = GetQualitySettingsIfExists();
    // Shadows never reach past the far plane: far 1000 with a quality distance of 150 gives 150,
    // and far 100 gives 100. Without quality settings the quality distance counts as 0.
    params.shadowDistance = std::min(camera.GetFar(), quality != nullptr ? quality->GetShadowDistance() : 0.0f);
    params.stereo = sceneParameters.sharedStereo;
    // In stereo each eye has its own matrix, with the view applied before the projection;
    // otherwise only slot 0 is filled.
    if (params.stereo)
        for (int32_t eye = 0; eye < 2; ++eye)
            params.worldToClip[eye] = camera.GetStereoProjectionMatrix(eye) * camera.GetStereoViewMatrix(eye);
    else
        params.worldToClip[0] = camera.GetWorldToClipMatrix();

    // The candidates are a member reused between cullings, so they are cleared before collecting.
    lightCandidates.directional.clear();
    lightCandidates.local.clear();
    lightCandidates.spheres.clear();
    lightCandidates.shadowFlags.clear();
    CollectCandidateLights(lights.data(), static_cast<int32_t>(lights.size()), params, lightCandidates);
    InvokeLightCullingCallbacks(params, extraLightStorage, extraLights);
    // Makes room for one entry per scene light and per extra light up front, before the
    // directional lights are added here and the local ones from the job.
    activeLights.reserve(lights.size() + extraLightStorage.size());
    AddDirectionalActiveLights(lightCandidates, activeLights, activeLightSummary);
    // The camera's shadow cull data; the lights' shadow slots and caster culling follow when the
    // shadowed lights are asked for (CullShadowCasters), once the local lights are built.
    shadowsEnabled = ShadowsEnabledForCulling();
    if (shadowsEnabled)
    {
        // The camera values are copied because CullShadowCasters needs them later, when it works
        // without a camera at hand.
        ShadowCullCamera& cull = shadowCullCamera;
        cull.worldToClip = camera.GetWorldToClipMatrix();
        cull.cameraToWorld = camera.GetCameraToWorldMatrix();
        cull.nearClip = camera.GetNear();
        cull.farClip = camera.GetFar();
        cull.fieldOfView = camera.GetFieldOfView();
        cull.aspect = camera.GetAspect();
        cull.orthographic = camera.GetOrthographic();
        cull.orthographicSize = camera.GetOrthographicSize();
        cull.shadowDistance = params.shadowDistance;
        shadowProjectionMode = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
        PrepareShadowCullData(cull, shadowProjectionMode, shadowCullData);
    }
    // Frees the previous culling's job data, which is unused by now because its fences were synced
    // at the top.
    DestroyLightCullingJobData(lightCullingJob);
    lightCullingJob = ScheduleLightCulling(lightCullingFence, occlusionFence, params, lightCandidates);
    // Depends on the light culling, so waiting for activeLightsFence covers both jobs.
    ScheduleJobDepends(activeLightsFence, &BuildLocalActiveLightsJob, this, lightCullingFence);
}

// --- Camera ---

void Camera::CullForStandaloneRender(CullResults& results, Shader* replacementShader, const core::string& replacementTag)
{
    CullingRequest request;
    request.camera = this;
    request.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                    (GetUseOcclusionCulling() ? kCullFlagOcclusionCull : 0u);
    if (replacementShader != nullptr)
    {
        request.replacementShader = replacementShader;
        request.replacementTag = GetShaderTagID(replacementTag);
    }
    Cull(request, results);
}

// Unlike the standalone version this does not force the culling: a disabled camera is skipped
// unless the caller passes the force flag itself. Lighting is requested in any case.
void Camera::CullWithFlags(CullResults& results, uint32_t extraFlags)
{
    CullingRequest request;
    request.camera = this;
    request.flags = extraFlags | kCullFlagNeedsLighting | (GetUseOcclusionCulling() ? kCullFlagOcclusionCull : 0u);
    Cull(request, results);
}

// Resolves the path the camera will really use. A tier setting is looked up first, then paths 2
// and 3 are kept only if the device supports them and the projection is neither orthographic nor
// oblique; otherwise the result is 1. Other values pass through unchecked.
int32_t Camera::CalculateRenderingPath()
{
    int32_t path = m_RenderingPath;
    if (path == kRenderingPathUseTier)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
        int32_t tier = GetGraphicsCaps().shaderHardwareTier;
        // Clamps the tier to a valid settings index: -1 becomes 0, and kTierCount becomes
        // kTierCount - 1.
        tier = tier < 0 ? 0 : (tier >= GraphicsSettings::kTierCount ? GraphicsSettings::kTierCount - 1 : tier);
        path = settings != nullptr ? settings->GetTierSettings(tier).renderingPath : 1;
    }
    if (path != 2 && path != 3)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool supported = path == 2 ? caps.hasPrePassRendering : caps.hasDeferredPasses;
    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool oblique = projection.Get(2, 0) != 0.0f || projection.Get(2, 1) != 0.0f;
    return supported && !m_Orthographic && !oblique ? path : 1;
}

// Extracts six planes from the matrix and, unless the view matrix was set explicitly, rebuilds
// near and far from the camera transform. baseTerm is chosen so that baseTerm plus a view distance
// is the distance term of a far plane at that range, which FillCullingParameters uses for the
// per-layer distances.
void Camera::CalculateCullingPlanes(Plane planes[6], const Matrix4x4f& matrix, float& baseTerm, bool forceExact,
                                    float farDistance)
{
    Vector4f raw[6];
    ExtractProjectionPlanes(matrix, raw);
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = ToPlane(raw[i]);
    // With an explicit view matrix the transform need not match it, so the extracted planes stay
    // as they are and baseTerm is worked back from the far plane, unless the caller forces the
    // exact form.
    if (!m_ImplicitWorldToCamera && !forceExact)
    {
        baseTerm = planes[kCullingPlaneFar].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f z = cameraToWorld.GetAxisZ();
    const float length = Magnitude(z);
    // The axis is normalized so that plane distances are in world units. A nearly zero axis
    // becomes a zero vector instead of being divided by its tiny length.
    z = length > 0.00001f ? z / length : Vector3f(0, 0, 0);
    const Vector3f p = cameraToWorld.GetPosition();
    const float pz = Dot(p, z);
    // The camera looks along -z, so the near normal points forward and the far normal back. At z =
    // 10 with axis (0, 0, 1), near 0.3 and far 1000, the near distance is 9.7, the far distance
    // 990 and baseTerm -10.
    planes[kCullingPlaneNear] = Plane(-z, pz - m_NearClip);
    planes[kCullingPlaneFar] = Plane(z, -pz + farDistance);
    baseTerm = -pz;
}

// Fills the culling parameters from the camera's current state, except for the LOD data, which
// Cull adds afterwards. Cull calls it after the pre-cull callbacks, so changes they make to the
// camera are included.
void Camera::FillCullingParameters(CullingParameters& params)
{
    params.cullingMatrix = GetCullingMatrix();
    params.position = GetPosition();
    params.viewDirection = -GetCameraToWorldMatrix().GetAxisZ();
    params.isOrthographic = m_Orthographic;
    params.fieldOfView = GetFieldOfView();
    params.orthographicSize = m_OrthographicSize;
    params.cameraPixelHeight = static_cast<int32_t>(GetScreenViewportRect().height);

    float baseTerm = 0.0f;
    CalculateCullingPlanes(params.cullingPlanes, params.cullingMatrix, baseTerm, false, m_FarClip);
    params.cullingPlaneCount = 6;
    params.cullingMask = GetCullingMask();
    if (m_LayerCullSpherical)
    {
        // Spherical mode keeps the layer distances as plain radii, copied unchanged, zeros
        // included.
        params.layerCullMode = kLayerCullingSpherical;
        std::memcpy(params.layerCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
    }
    else
    {
        params.layerCullMode = kLayerCullingPlanar;
        // Planar mode stores far plane distance terms instead, with 0 meaning the camera's far
        // distance. With baseTerm -10 and far 1000, a layer distance of 50 is stored as 40 and a 0
        // as 990.
        for (int32_t i = 0; i < kNumLayers; ++i)
            params.layerCullDistances[i] = baseTerm + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
    }
}

// Runs a whole culling on the main thread: pre-cull callbacks, parameters, lights, renderer jobs,
// then the visibility callbacks. When it returns, the renderer lists are final but light jobs may
// still run. A refused or abandoned culling returns without setting m_CullingDone, so callers
// cannot assume the results were filled.
void Camera::Cull(const CullingRequest& request, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorString("Recursive culling with the same camera is not possible.");
        return;
    }
    if (!IsValidToRender())
        return;
    // The guard is up before "OnPreCull", so that a handler culling this camera again is refused
    // instead of recursing without end.
    m_IsCulling = true;
    const CameraManagerHooks* hooks = GetCameraManagerHooks();
    // Remembered so that a pre-cull handler that renders with another camera does not leave that
    // one current.
    Camera* previousCamera = hooks != nullptr && hooks->getCurrentCamera != nullptr ? hooks->getCurrentCamera() : nullptr;
    SendCameraCallback(*this, kOnPreCull, &CoreScriptingClasses::camera_FireOnPreCull);
    if (hooks != nullptr && hooks->getCurrentCamera != nullptr && hooks->setCurrentCamera != nullptr &&
        hooks->getCurrentCamera() != previousCamera)
        hooks->setCurrentCamera(previousCamera);
    // A pre-cull callback may have disabled the camera or made it unusable.
    if ((!IsActiveAndEnabled(*this) && (request.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0) || !IsValidToRender())
    {
        // Every return after the guard goes up has to lower it again, or this camera could never
        // be culled again.
        m_IsCulling = false;
        return;
    }

    RendererScene& scene = GetRendererScene();
    // The results hold at most one scene lock, and their destructor releases it. The scene
    // therefore stays locked after Cull returns, for as long as the results live.
    if (!results.m_SceneLocked)
    {
        scene.Lock(true);
        results.m_SceneLocked = true;
    }

    // The parameters.
    SceneCullingParameters& sceneParams = results.sceneParameters;
    sceneParams.renderingPath = CalculateRenderingPath();
    sceneParams.occlusionEnabled = false;   // no occlusion data exists
    sceneParams.cullLights = (request.flags & kCullFlagNeedsLighting) != 0;
    sceneParams.sharedStereo = (request.flags & kCullFlagStereo) != 0;
    FillCullingParameters(results.cameraParameters);
    // Cleared first because both a missing LOD manager and an empty culling mask leave the block
    // below unused.
    sceneParams.lodData = nullptr;
    sceneParams.lodDataCount = 0;
    if (LODGroupManager* manager = GetLODGroupManager(); manager != nullptr && results.cameraParameters.cullingMask != 0)
    {
        const CullingParameters& p = results.cameraParameters;
        LODCameraParameters lod{p.isOrthographic, {p.position.x, p.position.y, p.position.z}, p.fieldOfView, p.orthographicSize};
        results.lodData = GetCameraLODData(*manager, lod, this, 0.0f);
        // These pointers lead into the results object itself, so it has to stay at the same
        // address while they are in use.
        sceneParams.lodData = &results.lodData;
        sceneParams.lodDataCount = 1;
        results.cameraParameters.lodDataArrays = &results.lodData;
        results.cameraParameters.lodDataArrayCount = 1;
    }
    UpdateSceneForRendererTypes();

    // The renderer lists: the scene's static and dynamic parts and its intermediate renderers
    // (cameras have no intermediate renderers of their own, and no providers exist).
    sceneParams.sources[kRendererSourceStatic] = scene.GetStaticSource();
    sceneParams.sources[kRendererSourceDynamic] = scene.GetDynamicSource();
    sceneParams.sources[kRendererSourceSceneIntermediate] = scene.GetIntermediateSource();
    sceneParams.sources[kRendererSourceCameraIntermediate] = m_IntermediateRenderers.GetSource();
    sceneParams.sources[kRendererSourceProvider] = RendererCullingSource();
    results.AllocateVisibleLists();

    // Replacement shader: the request's, else the camera's own.
    if (request.replacementShader != nullptr)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTag = request.replacementTag;
    }
    else if (Shader* own = GetReplacementShader())
    {
        // The camera's own shader is paired with the camera's own tag; the request's tag is not
        // used with it.
        results.replacementShader = own;
        results.replacementTag = GetShaderTagID(m_ReplacementTag);
    }

    // The lights (their jobs run beside the renderer culling), or none.
    if (sceneParams.cullLights)
        results.CullLights(*this);
    else
    {
        // A culling without lighting must not show lights or shadow casters left from an earlier
        // one in the same results.
        ReleaseActiveLights(results.activeLights);
        results.activeLightSummary = ActiveLightSummary();
        results.ReleaseShadowCasterCulling();
        results.shadowsEnabled = false;
    }

    // The jobs: scene culling, then the per-type filter after it.
    BeginObjectMapReadingJobs();
    CullingInput input;
    input.parameters = &results.cameraParameters;
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
        input.sources[i] = sceneParams.sources[i];
    input.customCull = request.customCull;
    input.customCullUserData = request.customCullUserData;
    ScheduleRendererCullingJobs(results.sceneCullingFence, results.occlusionFence, input, results.visible);
    // The filter sizes its work by the visible counts, which are final only after this wait. The
    // light jobs are not waited for here.
    JobFence::Sync(results.sceneCullingFence);
    results.RunPerTypeFilter();
    // Can close here because RunPerTypeFilter has already waited for its own jobs, so the renderer
    // culling and filter jobs are both done.
    EndObjectMapReadingJobs();

    // Main thread callbacks, the scene still locked: became visible, the culling groups (whose
    // handlers may create objects), "OnWillRenderObject", the per-type callbacks.
    GetVisibleRendererCallbacks().Invoke(results.visible[kRendererSourceStatic], results.visible[kRendererSourceDynamic]);
    CullCullingGroups(CullingGroupCullParams{results.cameraParameters.cullingPlanes, results.cameraParameters.cullingPlaneCount,
                                             GetInstanceID()});
    if (!results.willRender.empty())
    {
        RendererScene& callbackScene = GetRendererScene();
        // Marks the scene as being inside callbacks while handlers run; the matching -1 after the
        // loop must be reached on every path, so the loop body uses continue and not return.
        callbackScene.ChangeCallbackDepth(1);
        MessageData data;
        for (const VisibleNodeReference& ref : results.willRender)
        {
            // Read the node again: an earlier handler may have removed its renderer.
            const SceneNode& node = results.GetNode(ref);
            if (node.renderer == nullptr || (node.flags & SceneNodeFlags::kRemoved) != 0)
                continue;
            // Looks the renderer up by instance ID, so an object that no longer exists gives null
            // and is passed over. The cast skips objects that are not components.
            if (Object* object = Object::IDToPointer(node.renderer->GetRendererInstanceID()))
                if (Component* component = dynamic_cast<Component*>(object); component != nullptr && component->IsAttached())
                    component->SendMessageToGameObject(kOnWillRenderObject, data);
        }
        callbackScene.ChangeCallbackDepth(-1);
    }
    UpdateSceneForRendererTypes();
    for (int32_t type = 0; type < kVisibilityCallbackTypeCount; ++type)
        if (gTypeRows[type].visible != nullptr && !results.typeLists[type].empty())
            gTypeRows[type].visible(results, results.typeLists[type].data(), static_cast<int32_t>(results.typeLists[type].size()),
                                    *this, GetWorldToCameraMatrix());

    // From here on CullShadowCasters and GetOrCreateSharedRendererScene do their work; on a first
    // culling, calls to them from the callbacks above do nothing.
    results.m_CullingDone = true;
    m_IsCulling = false;
}
