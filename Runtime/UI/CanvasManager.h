#pragma once
// CanvasManager: the process-wide registry of canvases. It keeps the root list (the canvases that
// draw as units of their own, in draw order: overlays by sorting order, then camera canvases
// farthest first, then world canvases, instance ids breaking ties) and, per canvas, the set of its
// renderers whose state changed since the canvas last updated.
//
//     CanvasManager::Get().UpdateRootRectTransforms(false);   // the two rect-transform stages
//     CanvasManager::Get().PlaceCameraCanvases();
//     CanvasManager::Get().WillRenderCanvases();   // "SendWillRenderCanvases", then every canvas
//
// Created by the canvas class's start-up, destroyed by its clean-up. Main thread only.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    static CanvasManager& Get();
    static CanvasManager* GetIfExists();
    static void Create();
    static void Destroy();

    // --- Root list ---
    // Overlay canvases go before the first canvas of greater sorting order; others at the end.
    void AddCanvas(Canvas& canvas);
    // Also forgets the canvas's queued renderers.
    void RemoveCanvas(Canvas& canvas);
    bool Contains(const Canvas& canvas) const;
    void SortRootList();
    const dynamic_array<Canvas*>& GetRootList() const { return m_RootList; }

    // --- Queued renderer changes ---
    // Only while the renderer's canvas's game object is active in the hierarchy.
    void MarkRendererDirty(CanvasRenderer& renderer);
    void UnmarkRendererDirty(CanvasRenderer& renderer);
    void ForgetCanvas(const Canvas& canvas) { EraseDirtyRenderers(const_cast<Canvas*>(&canvas)); }
    // Applies and empties the canvas's set.
    void ApplyDirtyRenderers(Canvas& canvas);
    bool IsRendererQueued(const CanvasRenderer& renderer) const;

    // --- Frame work ---
    void UpdateRootRectTransforms(bool placeCamera);
    void PlaceCameraCanvases();
    // Calls the managed "SendWillRenderCanvases" (through the hook) and updates every root canvas.
    void WillRenderCanvases();
    // Draws the overlay canvases of one display (after its cameras): the first qualifying canvas
    // clears the stencil, sets the viewport and screen values of the display and the GUI z-test
    // mode 8; a batch whose material does not resolve, a pass that cannot be set and items without
    // buffers are skipped.
    void RenderOverlays(int32_t display);
    // Hands the camera and world canvases to the render manager's cameras as batch renderers
    // (lists bit 2: the off-screen cameras, bit 1: the on-screen ones): a world canvas to every
    // camera, a camera canvas to its own; cameras that are not active and enabled get none.
    void AddCanvasesToCameras(uint32_t lists);
    // The same for one camera that renders explicitly (active or not).
    void AddCanvasesToCamera(Camera& camera);

private:
    dynamic_array<Canvas*> m_RootList;
    // Per canvas, the renderers marked since its last update, in marking order. A renderer marked
    // again right after itself is kept once; other repeats stay (applying a renderer twice does
    // nothing the second time), which keeps marking free of lookups.
    std::map<Canvas*, std::vector<CanvasRenderer*>> m_DirtyRenderers;
    // The list marked last and its canvas (neighbouring renderers mostly share a canvas), until
    // that canvas's entry goes.
    Canvas* m_LastMarkedCanvas = nullptr;
    std::vector<CanvasRenderer*>* m_LastMarkedList = nullptr;
    void EraseDirtyRenderers(Canvas* canvas);
};

// The managed "SendWillRenderCanvases" of VexraEngine.Canvas; the scripting side sets it at
// start-up (null: no call).
using WillRenderCanvasesCallback = void (*)();
void SetWillRenderCanvasesCallback(WillRenderCanvasesCallback callback);

// The player's canvas stages (main thread), to install into the player loop's canvas slots.
void CanvasUpdateRectTransformsEarly();
void CanvasUpdateRectTransformsLate();
void CanvasWillRenderCanvases();
// The render stage's per-display hook: the overlay canvases of the display.
void CanvasRenderOverlays(int32_t display);
// The stage just before rendering: the canvases go to the off-screen, then the on-screen cameras.
void CanvasAddToOffscreenCameras();
void CanvasAddToOnscreenCameras();
// A camera rendered explicitly (Camera.Render), before it culls: its camera and world canvases.
void CanvasAddToExplicitCamera(Camera& camera);
// Every canvas releases its batch data and rebuilds it at the next will-render-canvases step (for
// the graphics device's resource events).
void ReleaseAllCanvasResources();
}  // namespace UI
