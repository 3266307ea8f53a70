/*
 * Keeps the registry of cameras as two depth-sorted lists of instance ids and drives each frame's
 * rendering from them. Cameras enter and leave through a hook table that forwards to the one
 * global manager. A pass turns a list into camera stacks, then culls and renders camera by camera.
 * The m_Rendering flag ties the two halves together: while it is set, additions and removals go to
 * queues, which are applied once the pass has ended. A ring of script behaviours is kept beside
 * the cameras and is called back through InvokeOnRenderObject.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ScriptableRenderPipeline.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
constinit RenderManager* gRenderManager = nullptr;

// Only display 0 exists on this platform.
bool IsDisplayActive(int32_t displayIndex) { return displayIndex == 0; }

// Callers must be ready for null, which is the answer for a camera destroyed since its id was
// stored.
Camera* Resolve(int32_t instanceID) { return PPtr<Camera>::FromInstanceID(instanceID).GetIfLoaded(); }

bool IsCameraActiveAndEnabled(const Camera& camera)
{
    // Attachment is tested first, so that the game object is asked for only when the camera has
    // one.
    return camera.IsAttached() && camera.GetGameObject().IsActiveInHierarchy() && camera.GetEnabled();
}

void Erase(std::vector<int32_t>& list, int32_t id) { list.erase(std::remove(list.begin(), list.end(), id), list.end()); }

// The hooks use the manager without a null test, so they may be installed only while it exists;
// InitializeClass and CleanupClass order their steps for that.
void HookAdd(Camera& camera) { GetRenderManager()->AddCamera(camera); }
void HookRemove(Camera& camera) { GetRenderManager()->RemoveCamera(camera); }
Camera* HookGetCurrent() { return GetRenderManager()->GetCurrentCamera(); }
void HookSetCurrent(Camera* camera) { GetRenderManager()->SetCurrentCamera(camera); }
constexpr CameraManagerHooks kHooks{&HookAdd, &HookRemove, &HookGetCurrent, &HookSetCurrent};
}  // namespace

RenderManager::RenderManager()
{
    // A head linked to itself is the empty ring, the state that the loops over the receivers
    // compare against.
    m_RenderObjectReceivers.prev = m_RenderObjectReceivers.next = &m_RenderObjectReceivers;
    MonoBehaviour::SetRenderObjectReceivers(&m_RenderObjectReceivers);
}

RenderManager::~RenderManager()
{
    // The pointer is withdrawn before the nodes are unlinked, so that no behaviour is offered a
    // list that is going away.
    MonoBehaviour::SetRenderObjectReceivers(nullptr);
    // Every behaviour's node is left unlinked, so that it can join a later manager.
    while (m_RenderObjectReceivers.next != &m_RenderObjectReceivers)
        m_RenderObjectReceivers.next->RemoveFromList();
}

void RenderManager::InitializeClass()
{
    if (gRenderManager != nullptr)
        return;
    gRenderManager = VEXRA_NEW(RenderManager, MemLabel::Renderer)();
    // Set after the manager is made, because the hooks dereference it. A second call returns above
    // and changes nothing.
    SetCameraManagerHooks(&kHooks);
}

void RenderManager::CleanupClass()
{
    if (gRenderManager == nullptr)
        return;
    // The cameras lose their hooks first; a hook called after the deletion would reach a dead
    // manager.
    SetCameraManagerHooks(nullptr);
    VEXRA_DELETE(gRenderManager, MemLabel::Renderer);
    gRenderManager = nullptr;
}

RenderManager* GetRenderManager() { return gRenderManager; }

// --- Registry ---

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    // During a pass the latest request wins: adding cancels a queued removal, and RemoveCamera
    // cancels a queued addition, so an id is in at most one of the two queues. An id queued twice
    // for adding does no harm, as each addition first takes the camera out of the lists.
    if (m_Rendering)
    {
        Erase(m_ToRemove, id);
        m_ToAdd.push_back(id);
        return;
    }
    Erase(m_ToAdd, id);
    Erase(m_ToRemove, id);
    // Taken out of both lists before it is inserted, so adding a registered camera again moves it.
    // This is how a changed depth or target texture takes effect without leaving a duplicate.
    Erase(m_Onscreen, id);
    Erase(m_Offscreen, id);
    std::vector<int32_t>& list = camera.GetTargetTexture() == nullptr ? m_Onscreen : m_Offscreen;
    const float depth = camera.GetDepth();
    auto it = list.begin();
    for (; it != list.end(); ++it)
    {
        // The place is before the first camera of greater depth, so equal depths keep their order:
        // with depths 0, 1, 1, 3 a new camera of depth 1 goes to index 3, just before the 3. Ids
        // that no longer resolve are stepped over.
        const Camera* other = Resolve(*it);
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(it, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    Erase(m_ToAdd, id);
    Erase(m_ToRemove, id);
    // The lists stay as they are during a pass, since RenderList is still working from one of
    // them.
    if (m_Rendering)
        m_ToRemove.push_back(id);
    else
    {
        Erase(m_Onscreen, id);
        Erase(m_Offscreen, id);
    }
    // Outside a pass the first on-screen camera takes over from a removed current one, or 0 (none)
    // when that list is empty. During a pass the choice waits until the queued removal is applied.
    if (m_CurrentCamera == id && !m_Rendering)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
}

void RenderManager::ApplyPendingCameraChanges()
{
    // The queues are emptied into locals because AddCamera and RemoveCamera erase from the member
    // queues, which would disturb a loop over them.
    std::vector<int32_t> toRemove, toAdd;
    toRemove.swap(m_ToRemove);
    toAdd.swap(m_ToAdd);
    for (int32_t id : toRemove)
        if (Camera* camera = Resolve(id))
            RemoveCamera(*camera);
        else
        {
            // A camera destroyed since it was queued cannot go through RemoveCamera, so its id is
            // taken out of the lists directly.
            Erase(m_Onscreen, id);
            Erase(m_Offscreen, id);
        }
    for (int32_t id : toAdd)
        if (Camera* camera = Resolve(id))
            AddCamera(*camera);
}

Camera* RenderManager::GetCurrentCamera() const { return Resolve(m_CurrentCamera); }

void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }

int32_t RenderManager::GetAllCameras(Camera** out, int32_t length) const
{
    const int32_t count = GetCameraCount();
    if (length < count)
        return -1;
    int32_t i = 0;
    for (int32_t id : m_Onscreen)
        out[i++] = Resolve(id);
    for (int32_t id : m_Offscreen)
        out[i++] = Resolve(id);
    return count;
}

// --- Frame rendering ---

namespace
{
// Null means that stereo cameras take the same path as the others. A renderer that answers false
// also leaves its camera to the mono cull and render.
StereoCameraRenderer g_StereoCameraRenderer = nullptr;
}  // namespace

void SetStereoCameraRenderer(StereoCameraRenderer renderer)
{
    g_StereoCameraRenderer = renderer;
}

void RenderManager::RenderList(const std::vector<int32_t>& list, int32_t displayIndex, void (*perCameraCallback)())
{
    m_Rendering = true;
    // Cameras queued while rendering never change the list being walked: the stacks are built
    // from it first and hold instance ids, so a camera a callback destroys is skipped.
    dynamic_array<Camera*> cameras(MemLabel::Renderer);
    for (int32_t id : list)
        cameras.push_back(Resolve(id));
    std::vector<CameraStack> stacks;
    FindCameraStacks(cameras, stacks);
    CameraStackState state;
    for (const CameraStack& stack : stacks)
    {
        // One state object serves the stacks in turn, so it is reset before each. It lives in this
        // function, and its published pointer is cleared after each stack so that none outlives
        // the call.
        state.Reset();
        SetCurrentCameraStackState(&state);
        state.BeginStack(stack, true);
        for (int32_t id : stack.cameras)
        {
            Camera* camera = Resolve(id);
            if (camera == nullptr || !IsCameraActiveAndEnabled(*camera))
                continue;
            // A negative index, as the off-screen pass gives, turns the display test off.
            if (displayIndex >= 0 && (camera->GetTargetDisplay() != displayIndex || !IsDisplayActive(displayIndex)))
                continue;
            // Pending scene changes are applied before each camera and again after it, so that
            // what one camera's callbacks alter is in the scene before the next one culls.
            if (RendererScene* scene = GetRendererSceneIfExists())
                scene->ApplyPendingChanges();
            state.SetCurrentCamera(camera);
            m_CurrentCamera = id;
            // A stereo camera renders its eyes through the VR device instead.
            const bool renderedInStereo =
                g_StereoCameraRenderer != nullptr && camera->GetStereoEnabled() && g_StereoCameraRenderer(*camera);
            if (!renderedInStereo)
            {
                CullResults results;
                if (IsCameraActiveAndEnabled(*camera))
                    camera->CullWithFlags(results, 0);
                // Tested again because the cull may have left the camera inactive or disabled; its
                // velocity is then not updated and nothing is rendered.
                if (IsCameraActiveAndEnabled(*camera))
                {
                    camera->UpdateVelocity();
                    camera->Render(results, Camera::kRenderFlagSetViewport, Camera::DefaultPerformRenderFunction::Get());
                }
            }
            // The callbacks may have destroyed the camera.
            if (Camera* still = Resolve(id))
                still->GetIntermediateRenderers().Clear(0);
            if (RendererScene* scene = GetRendererSceneIfExists())
                scene->ApplyPendingChanges();
            if (perCameraCallback != nullptr)
                perCameraCallback();
        }
        state.EndStack();
        state.ReleaseTargets();
        SetCurrentCameraStackState(nullptr);
    }
    // Cleared before the queues are applied; otherwise AddCamera and RemoveCamera would just queue
    // the same requests again.
    m_Rendering = false;
    ApplyPendingCameraChanges();
}

void RenderManager::UpdateAllRenderers()
{
    if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->UpdateAll();
}

void RenderManager::RenderOffscreenCameras()
{
    // When this returns, the pass is over and its queues are applied, so cameras added or removed
    // during the probe work below change the lists at once.
    RenderList(m_Offscreen, -1, nullptr);
    // The reflection probes' frame follows the off-screen cameras: requests, data, refresh work.
    if (ReflectionProbes* probes = GetReflectionProbes())
    {
        probes->ScheduleEveryFrameProbes();
        probes->RebuildData();
        probes->Update();
    }
}

void RenderManager::RenderCameras(int32_t displayIndex, void (*perCameraCallback)())
{
    // The custom pipeline replaces the whole pass, and perCameraCallback is not called on that
    // path.
    if (TryRenderWithCustomPipeline(displayIndex))
        return;
    RenderList(m_Onscreen, displayIndex, perCameraCallback);
}

bool RenderManager::TryRenderWithCustomPipeline(int32_t displayIndex)
{
    if (!IsCustomRenderPipelineActive())
        return false;
    // The cameras are copied out in depth order, so the pipeline works from its own array and not
    // from m_Onscreen. The array may be empty, for an inactive display or one without cameras, and
    // the pipeline is called all the same.
    dynamic_array<Camera*> cameras(MemLabel::TempAlloc);
    if (IsDisplayActive(displayIndex))
        for (int32_t id : m_Onscreen)
            if (Camera* camera = Resolve(id); camera != nullptr && camera->GetTargetDisplay() == displayIndex)
                cameras.push_back(camera);
    if (RendererScene* scene = GetRendererSceneIfExists())
        scene->ApplyPendingChanges();
    RenderCamerasWithCustomPipeline(cameras);
    if (RendererScene* scene = GetRendererSceneIfExists())
        scene->ApplyPendingChanges();
    return true;
}

void RenderManager::ClearCameraIntermediateRenderers()
{
    for (const std::vector<int32_t>* list : {&m_Offscreen, &m_Onscreen})
        for (int32_t id : *list)
            if (Camera* camera = Resolve(id))
                camera->GetIntermediateRenderers().Clear(0);
}

void RenderManager::ClearAllIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererSceneIfExists())
        scene->TruncateIntermediateRenderers(0);
    ClearCameraIntermediateRenderers();
}

void RenderManager::ResetCameraAspects()
{
    for (int32_t id : m_Onscreen)
        if (Camera* camera = Resolve(id))
            if (camera->IsAspectImplicit())
                camera->ResetAspect();
}

// --- Motion vectors ---

bool RenderManager::AnyCameraNeedsMotionVectors() const
{
    for (const std::vector<int32_t>* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (const Camera* camera = Resolve(id))
                if (camera->GetEnabled() && (camera->GetDepthTextureMode() & Camera::kDepthTexMotionVectors) != 0)
                    return true;
    return false;
}

void RenderManager::UpdateCameraPreviousMatrices()
{
    for (const std::vector<int32_t>* list : {&m_Onscreen, &m_Offscreen})
        for (int32_t id : *list)
            if (Camera* camera = Resolve(id))
                camera->ResetPreviousViewProjection();
}

// --- "OnRenderObject" receivers ---

void RenderManager::InvokeOnRenderObject()
{
    ListElement& list = m_RenderObjectReceivers;
    // An empty ring must not reach the splice below: pass.next would then be the manager's head,
    // and the loop would take that head for a behaviour's node.
    if (list.next == &list)
        return;
    // The pass walks a list of its own: each node goes back to the end of the manager's list just
    // before its call, so a node that leaves either list during a call leaves both consistent,
    // and nodes that join during the pass are not in the pass's list.
    ListElement pass;
    pass.next = list.next;
    pass.prev = list.prev;
    pass.next->prev = &pass;
    pass.prev->next = &pass;
    list.prev = list.next = &list;
    // Each turn moves the front node out of the pass's ring before calling it, so the loop ends
    // even when a behaviour keeps itself enabled. The front is read afresh every time, because a
    // call may have unlinked the node that was next.
    while (pass.next != &pass)
    {
        ListElement& node = *pass.next;
        node.InsertBefore(list);
        MonoBehaviour::OwnerOf(node).CallRenderObject();
    }
}

size_t RenderManager::GetRenderObjectReceiverCount() const
{
    size_t count = 0;
    for (const ListElement* e = m_RenderObjectReceivers.next; e != &m_RenderObjectReceivers; e = e->next)
        ++count;
    return count;
}
