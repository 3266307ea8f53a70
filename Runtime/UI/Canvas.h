#pragma once
// UI::Canvas (class 223): turns the canvas renderers below it into batched geometry and draws it,
// on a display (mode 0, screen-space overlay), in front of one camera (mode 1, screen-space camera)
// or in the scene (mode 2, world space). A canvas below another one is nested: it shares its
// root's render mode, scale factor and camera, and draws inside its parent's batches unless it
// overrides sorting (it then sorts and draws as a unit of its own, in the root list) or pixel
// perfection. A root canvas in a screen-space mode drives its rect transform to the display or
// the camera's view each frame.
//
//     canvas->SetScaleFactor(2.0f);            // on the root: resizes the rect transform
//     canvas->GetRenderMode();                 // effective mode: 1 without a camera counts as 0
//     CanvasManager::Get().WillRenderCanvases();   // the per-frame update of every canvas
//
// Persistent layout (version 3, after the Behaviour fields): "m_RenderMode" (int32), "m_Camera"
// (PPtr<Camera>), "m_PlaneDistance" (float), "m_PixelPerfect", "m_ReceivesEvents",
// "m_OverrideSorting", "m_OverridePixelPerfect" (bool each), "m_SortingBucketNormalizedSize"
// (float), "m_AdditionalShaderChannelsFlag" (int32), alignment to 4, "m_SortingLayerID" (int32),
// "m_SortingOrder" (SInt16), "m_TargetDisplay" (SInt8). Data of version 2 or older reads with
// additional shader channels 25. Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/CanvasInstructions.h"

class Camera;
class Material;
class RectTransform;

namespace UI
{
enum CanvasRenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

class Canvas : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(Canvas, Vexra::Behaviour)
public:
    Canvas(MemoryLabel label, ObjectCreationMode mode);
    ~Canvas() override;

    // Registers the message handlers, creates the CanvasManager and installs the canvas's answers
    // to pixel snapping (CanvasPixelSnapQueries); the clean-up removes both.
    static void InitializeClass();
    static void CleanupClass();
    static ClassID GetClassIDStatic() { return 223; }

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Releases the batch data (the device's buffers and sheets) and marks both rebuilds.
    virtual void ReleaseResources();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Persistent values ---
    int32_t m_RenderMode = kRenderModeWorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    float m_SortingBucketNormalizedSize = 0.0f;
    int32_t m_AdditionalShaderChannelsFlag = 0;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    // --- Hierarchy and effective values ---
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    Canvas& GetSortingRoot();
    Canvas& GetPixelPerfectRoot();
    // The root's mode; mode 1 whose camera does not resolve counts as 0.
    int32_t GetRenderMode();
    Camera* GetCamera();   // the root's camera
    bool GetPixelPerfect() { return GetPixelPerfectRoot().m_PixelPerfect; }
    int32_t GetSortingLayerID() { return GetSortingRoot().m_SortingLayerID; }
    int16_t GetSortingOrder() { return GetSortingRoot().m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    int32_t GetTargetDisplay() { return GetRootCanvas().m_TargetDisplay; }
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    float GetNestedOrder() const { return m_NestedOrder; }
    void SetNestedOrder(float order) { m_NestedOrder = order; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    // Index in the root list, or the list's length when the canvas is not in it.
    int32_t GetRenderOrder() const;
    bool IsDisabled() const { return m_Disabled != 0; }

    // --- Script setters ---
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetOverrideSorting(bool value);
    void SetSortingLayerID(int32_t id);
    void SetSortingOrder(int32_t order);
    void SetPlaneDistance(float distance);

    // --- Frame work ---
    // Drives a root canvas's rect transform to the display or the camera (nested canvases recurse
    // only); `placeCamera` also places a camera canvas in front of its camera.
    void UpdateCanvasRectTransform(bool placeCamera);
    // A root camera canvas moves in front of its camera.
    void PlaceCameraCanvas();
    // The will-render-canvases work of this canvas and then of its nested canvases.
    void UpdateCanvas();
    // The product of the canvas groups up to the parent canvas, times the parent's alpha.
    float ComputeCanvasAlpha();
    // Rebuilds the instruction list from the transform subtree and renumbers the depths.
    void RebuildInstructionList();
    // Numbers the slots of this canvas and of its nested canvases, from `counter` on.
    void NumberDepths(int32_t& counter);
    void RecomputeWorldToRoot();
    // Bounds of the batches united with those of every nested canvas, in root space.
    const MinMaxAABB& GetCachedBounds();
    void SetBoundsDirtyUpwards();
    void SetDirty(uint16_t bits) { m_Data.dirty |= bits; }
    // Sets the list bit here and on the ancestors, climbing on past marked ancestors without records.
    void MarkListDirtyUpwards();
    // Re-finds the parent canvas and moves the canvas between the lists on a change.
    void UpdateParentCanvas();
    // The nested list sorted (comparator of the nested canvases).
    void SortNestedCanvases();
    void AddNestedCanvas(Canvas& nested);
    void RemoveNestedCanvas(Canvas& nested);
    // Called for every canvas: "OnCanvasHierarchyChanged".
    void OnCanvasHierarchyChanged();
    void OnTransformChanged(uint32_t changeFlags);

    CanvasData& GetCanvasData() { return m_Data; }
    CanvasBatchData& GetBatchData() { return m_Batches; }
    float GetAlpha() const { return m_Alpha; }
    RectTransform* GetRectTransform() const;
    Transform* GetTransformPtr() const;
    // Waits for the batch jobs of this canvas.
    void SyncJobs();

    // The default materials, made on first use.
    static Material* GetDefaultCanvasMaterial();
    static Material* GetETC1SupportedCanvasMaterial();

    // Screen-space modes snap moving renderers to pixels.
    bool IsPixelPerfectScreenSpace() { return GetRenderMode() != kRenderModeWorldSpace && GetPixelPerfect(); }

    // The batch renderers made from this canvas for the cameras (they link themselves in).
    CanvasBatchRendererList& GetBatchRenderers() { return m_BatchRenderers; }

private:
    void RecomputeSortingLayerValue();
    void SendDimensionsChangedToHierarchy();
    void OverrideSortingChanged();
    void ReleaseInstructionData();

    CanvasData m_Data;
    CanvasBatchData m_Batches;
    Canvas* m_ParentCanvas = nullptr;
    float m_NestedOrder = -1.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_Alpha = 1.0f;
    MinMaxAABB m_CachedBounds;
    uint8_t m_BoundsDirty = 1;
    uint8_t m_Disabled = 0;
    float m_PreviousPlaneDistance = 100.0f;
    bool m_PreviousPixelPerfect = false;
    bool m_PreviousOverrideSorting = false;
    float m_PreviousBucketSize = 0.0f;
    int16_t m_SortingLayerValue = 0;
    dynamic_array<Canvas*> m_NestedCanvases;
    CanvasBatchRendererList m_BatchRenderers;
};

// Comparators of the root list and the nested lists: true when a draws before b.
bool CanvasRootListLess(Canvas* a, Canvas* b);
bool CanvasNestedListLess(Canvas* a, Canvas* b);
}  // namespace UI
