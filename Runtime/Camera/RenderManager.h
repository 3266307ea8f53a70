#pragma once
// The render manager: the process-wide registry of the cameras that take part in frame rendering
// and the driver that renders them every frame. Cameras that render into a texture (off-screen)
// and those that render to a display (on-screen) are kept in two lists, each in ascending depth
// (equal depths keep registration order). A frame renders the off-screen cameras first, then each
// active display's cameras:
//
//     RenderManager& manager = *GetRenderManager();   // null before start-up, after shut-down
//     manager.RenderOffscreenCameras();
//     manager.RenderCameras(0, nullptr);               // display 0, no per-camera callback
//     GetRendererScene().TruncateIntermediateRenderers(0);   // the player loop, after the frame
//
// The graphics settings' class record starts it (InitializeClass, which also sets the cameras'
// CameraManagerHooks) and stops it (CleanupClass). While a pass renders, camera additions and
// removals are queued and applied (removals first) when the pass ends, so a camera whose depth a
// callback changes keeps its place for the rest of the pass. Cameras are held as instance ids and
// resolved on use; one that no longer resolves is skipped. Main thread only; it takes no locks.
//
// With a custom render pipeline (IsCustomRenderPipelineActive), RenderCameras hands the display's
// cameras to the managed pipeline (ScriptableRenderPipeline.h) instead of rendering them.
//
// The manager also keeps the script behaviours whose script has "OnRenderObject" (they link
// themselves in while enabled, MonoBehaviour::SetRenderObjectReceivers); every camera render
// calls InvokeOnRenderObject after its render loop, with the camera current.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/BehaviourManager.h"

class Camera;

class RenderManager
{
public:
    static void InitializeClass();
    static void CleanupClass();
    // Made and destroyed by the class hooks above; destruction unlinks every listed behaviour.
    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // --- Registry ---
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    // The lists in order (instance ids).
    const std::vector<int32_t>& GetOnscreenCameras() const { return m_Onscreen; }
    const std::vector<int32_t>& GetOffscreenCameras() const { return m_Offscreen; }
    // On-screen then off-screen count (Camera.allCamerasCount).
    int32_t GetCameraCount() const { return static_cast<int32_t>(m_Onscreen.size() + m_Offscreen.size()); }
    // Camera.GetAllCameras: fills out with the on-screen cameras, then the off-screen ones
    // (unresolved ones as null), leaves further elements as they were and answers the count. An
    // array shorter than GetCameraCount answers -1 and is left untouched (the binding raises
    // kGetAllCamerasArrayTooSmall).
    int32_t GetAllCameras(Camera** out, int32_t length) const;
    static constexpr const char* kGetAllCamerasArrayTooSmall =
        "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to "
        "get the needed size.";
    bool IsRendering() const { return m_Rendering; }

    // --- Frame rendering ---
    // Cameras with a target texture, in depth order.
    // Once a frame after the scripts' late update: the light-probe proxy volumes and their
    // render records (the renderers' own updates and transform syncs run in their own stages).
    static void UpdateAllRenderers();
    void RenderOffscreenCameras();
    // The on-screen cameras of the display, in depth order; perCameraCallback (may be null) runs
    // after each camera not skipped.
    void RenderCameras(int32_t displayIndex, void (*perCameraCallback)());
    // Clears every registered camera's intermediate renderers (off-screen, then on-screen).
    void ClearCameraIntermediateRenderers();
    // The global intermediate renderers, then every camera's.
    void ClearAllIntermediateRenderers();
    // ResetAspect on every on-screen camera with an implicit aspect.
    void ResetCameraAspects();

    // --- Motion vectors ---
    // True when some registered, enabled camera (on-screen first, then off-screen) asks for
    // motion vectors in its depth-texture mode.
    bool AnyCameraNeedsMotionVectors() const;
    // Every registered camera keeps the view-projection it had at the start of the frame as the
    // "previous" one its motion pass compares against (on-screen, then off-screen). The player
    // loop's first stage calls it while some camera needs motion vectors.
    void UpdateCameraPreviousMatrices();

    // --- "OnRenderObject" receivers ---
    // Calls "OnRenderObject" on every listed behaviour, in list order. A behaviour that leaves
    // the list during a call (disabled, destroyed) or takes others out does not disturb the
    // calls of the rest; behaviours that join during the pass are first called by the next one.
    void InvokeOnRenderObject();
    size_t GetRenderObjectReceiverCount() const;

private:
    void RenderList(const std::vector<int32_t>& list, int32_t displayIndex, void (*perCameraCallback)());
    void ApplyPendingCameraChanges();
    // With a custom render pipeline: hands the display's on-screen cameras to it; false otherwise.
    bool TryRenderWithCustomPipeline(int32_t displayIndex);

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_Onscreen;
    std::vector<int32_t> m_Offscreen;
    std::vector<int32_t> m_ToAdd;
    std::vector<int32_t> m_ToRemove;
    bool m_Rendering = false;
    Vexra::ListElement m_RenderObjectReceivers;
};

RenderManager* GetRenderManager();

// Renders a camera that renders in stereo in place of its mono cull and render in the render
// manager's frame (the VR device's eye render sets it); true when it rendered the camera.
using StereoCameraRenderer = bool (*)(Camera& camera);
void SetStereoCameraRenderer(StereoCameraRenderer renderer);

