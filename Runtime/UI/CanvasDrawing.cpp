// The overlay path of the canvases: after a display's cameras, its screen-space overlay canvases
// draw in root-list order with a pixel projection; a nested-canvas marker draws the next nested
// canvas in place, a canvas without batches draws its nested canvases in order.
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
// The player has one display: every index draws at the screen's size.
void DisplaySize(int32_t /*display*/, float& width, float& height)
{
    ScreenManager& screen = GetScreenManager();
    width = static_cast<float>(screen.GetWidth());
    height = static_cast<float>(screen.GetHeight());
}

// Writes the mode into the global property sheet of the default pass context, where it stays until
// something writes it again. Without a global sheet the call does nothing.
void SetGUIZTestMode(float mode)
{
    static const FastPropertyName kZTestMode("vexra_GUIZTestMode");
    if (ShaderPropertySheet* global = GetDefaultPassContext().m_GlobalProperties)
        global->SetFloat(kZTestMode.index, mode);
}

// RenderOverlays calls this once, ahead of the first overlay canvas of the display, so the
// canvases that follow share one clear and one viewport.
void PrepareDisplay(GfxDevice& device, int32_t display)
{
    device.Clear(4, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    float width = 0.0f;
    float height = 0.0f;
    DisplaySize(display, width, height);
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    // A zero size would divide by zero, so the previous screen parameters are then left alone. At
    // 1920 x 1080 the vector is about (1920, 1080, 1.00052, 1.00093).
    if (width > 0.0f && height > 0.0f)
        device.GetBuiltinParamValues().SetVector(kShaderVecScreenParams,
                                                 Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height));
    // Overlay canvases draw with 8 here, while the two camera paths write 4 for theirs. Both go
    // through the same global value, so each path has to set its own before its canvases are used.
    SetGUIZTestMode(8.0f);
}

// Runs through the whole item range once per pass: with two passes and three items, pass 0 draws
// items 0, 1, 2 and then pass 1 draws them again.
void DrawBatchItems(GfxDevice& device, const CanvasBatchData& data, const CanvasBatch& batch)
{
    // The batch holds an instance ID and not a pointer, so the material is looked up at draw time.
    // A null result or an object of another type skips the batch.
    auto* material = static_cast<Material*>(Object::IDToPointer(batch.materialID));
    if (material == nullptr || !material->Is<Material>())
        return;
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        // A result of -1 drops this pass only; the later passes are still tried.
        if (material->SetPass(pass, GetDefaultPassContext()) == -1)
            continue;
        for (int32_t i = batch.firstDrawItem; i < batch.firstDrawItem + batch.drawItemCount; ++i)
        {
            if (data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
                continue;
            const CanvasDrawItem& item = data.drawItems[i];
            if (item.sheet != nullptr)
                device.SetShaderPropertiesCopied(*item.sheet);
            // All items of a canvas share one vertex buffer and one index buffer; the item's range
            // selects its part of them.
            VertexStreamSource stream;
            stream.buffer = data.vertexBuffer;
            stream.stride = static_cast<uint32_t>(data.vertexStride);
            device.DrawBuffers(data.indexBuffer, &stream, 1, &item.range, 1, data.vertexDeclaration);
        }
    }
}

void DrawOverlayCanvas(GfxDevice& device, Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    // Has to come before the batches, draw items and buffers are read below.
    data.Sync();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    // An empty batch list also holds no markers, so the loop further down would never reach the
    // nested canvases.
    if (data.batches.empty())
    {
        for (Canvas* child : nested)
            DrawOverlayCanvas(device, *child);
        return;
    }
    size_t nextNested = 0;
    for (const CanvasBatch& batch : data.batches)
    {
        // Markers carry no reference to their canvas here; they are matched by count, so the
        // nested list must be in the same order as the markers. Batches A, marker, B, marker draw
        // A, nested[0], B, nested[1]. A marker beyond the end of the list is skipped.
        if (batch.nestedCanvas != 0)
        {
            if (nextNested < nested.size())
                DrawOverlayCanvas(device, *nested[nextNested++]);
            continue;
        }
        // The matrices are set again for each batch, because a nested canvas drawn in between
        // leaves its own on the device.
        float width = 0.0f;
        float height = 0.0f;
        DisplaySize(canvas.m_TargetDisplay, width, height);
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
        // The root canvas's transform is folded into the projection and view and world stay
        // identity, so the vertices of nested canvases are also taken to be in the root canvas's
        // space.
        if (Transform* root = canvas.GetRootCanvas().GetTransformPtr())
            projection = projection * root->GetLocalToWorldMatrix();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawBatchItems(device, data, batch);
    }
}
// Turns one batch into an intermediate renderer for one camera, registered in the canvas's own
// renderer list. Bounds and sort key come from the sorting root, but the matrix comes from the
// root canvas; the two may be different canvases.
void MakeBatchRenderer(Canvas& canvas, const CanvasBatch& batch, Camera& camera, int32_t batchNumber)
{
    Canvas& sortingRoot = canvas.GetSortingRoot();
    const MinMaxAABB& bounds = sortingRoot.GetCachedBounds();
    // Without valid bounds on the sorting root, no renderer is made for the batch.
    if (!bounds.IsValid())
        return;
    Transform* root = canvas.GetRootCanvas().GetTransformPtr();
    const CanvasBatchData& data = canvas.GetBatchData();
    const int32_t layer = static_cast<int32_t>(canvas.GetGameObject().GetLayer());
    const uint32_t sortKey =
        CanvasBatchIntermediateRenderer::MakeSortKey(sortingRoot.GetSortingLayerValue(), sortingRoot.m_SortingOrder);
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
        &canvas.GetBatchRenderers(), data.vertexBuffer, data.vertexDeclaration, data.vertexStride, data.indexBuffer,
        root != nullptr ? root->GetLocalToWorldMatrix() : Matrix4x4f::identity, batchNumber, AABB(bounds),
        batch.materialID, layer, sortKey, &camera);
    // The range is half open: first item 4 with a count of 3 adds items 4, 5 and 6, in draw order.
    for (int32_t i = batch.firstDrawItem; i < batch.firstDrawItem + batch.drawItemCount; ++i)
        renderer->AddSubBatch(data.drawItems[i].range, data.drawItems[i].sheet);
}

bool IsActiveAndEnabled(Camera& camera)
{
    const GameObject* go = camera.GetGameObjectPtr();
    return camera.GetEnabled() && go != nullptr && go->IsActiveInHierarchy();
}

// Walks batches and nested canvases as DrawOverlayCanvas does, but creates renderers instead of
// drawing. The counter is passed by reference through the recursion, so numbers follow hierarchy
// order: batch A, a nested canvas with one batch, then batch B get 1, 2 and 3 when starting from
// 0.
void AddCanvasToCamera(Canvas& canvas, Camera& camera, int32_t& counter, bool activeCheck)
{
    CanvasBatchData& data = canvas.GetBatchData();
    data.Sync();
    if (activeCheck && !IsActiveAndEnabled(camera))
        return;
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    if (data.batches.empty())
    {
        for (Canvas* child : nested)
            AddCanvasToCamera(*child, camera, counter, activeCheck);
        return;
    }
    size_t nextNested = 0;
    for (const CanvasBatch& batch : data.batches)
    {
        if (batch.nestedCanvas != 0)
        {
            if (nextNested < nested.size())
                AddCanvasToCamera(*nested[nextNested++], camera, counter, activeCheck);
            continue;
        }
        // Counted before the renderer is made, so the first number is 1, and a batch skipped for
        // invalid bounds still uses one up.
        ++counter;
        MakeBatchRenderer(canvas, batch, camera, counter);
    }
}

// Gives null for an ID that finds no object or one that is not a camera, so callers can skip stale
// entries.
Camera* CameraOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}
}  // namespace

// In lists, bit 2 selects the offscreen cameras and bit 1 the onscreen ones; with both set,
// offscreen cameras are served first for each canvas. One counter runs over all canvases and
// cameras of the call.
void CanvasManager::AddCanvasesToCameras(uint32_t lists)
{
    SetGUIZTestMode(4.0f);
    RenderManager* renderManager = GetRenderManager();
    if (renderManager == nullptr)
        return;
    int32_t counter = 0;
    for (size_t i = 0; i < m_RootList.size(); ++i)
    {
        Canvas& canvas = *m_RootList[i];
        const int32_t mode = canvas.GetRenderMode();
        if (mode == kRenderModeScreenSpaceOverlay)
            continue;
        for (uint32_t bit : {2u, 1u})
        {
            if ((lists & bit) == 0)
                continue;
            const std::vector<int32_t>& cameras =
                bit == 2u ? renderManager->GetOffscreenCameras() : renderManager->GetOnscreenCameras();
            // A world-space canvas goes to every listed camera, a camera-space canvas only to the
            // one assigned to it.
            for (int32_t id : cameras)
                if (Camera* camera = CameraOf(id))
                    if (mode == kRenderModeWorldSpace || canvas.GetCamera() == camera)
                        AddCanvasToCamera(canvas, *camera, counter, true);
        }
    }
}

// Serves one given camera without the active and enabled test, so a disabled camera still receives
// its canvases. Numbering starts from 0 again on each call.
void CanvasManager::AddCanvasesToCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    int32_t counter = 0;
    for (size_t i = 0; i < m_RootList.size(); ++i)
    {
        Canvas& canvas = *m_RootList[i];
        const int32_t mode = canvas.GetRenderMode();
        if (mode == kRenderModeWorldSpace || (mode == kRenderModeScreenSpaceCamera && canvas.GetCamera() == &camera))
            AddCanvasToCamera(canvas, camera, counter, false);
    }
}

void CanvasAddToOffscreenCameras()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->AddCanvasesToCameras(2u);
}

void CanvasAddToOnscreenCameras()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->AddCanvasesToCameras(1u);
}

void CanvasAddToExplicitCamera(Camera& camera)
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->AddCanvasesToCamera(camera);
}

void CanvasManager::RenderOverlays(int32_t display)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    bool prepared = false;
    for (size_t i = 0; i < m_RootList.size(); ++i)
    {
        Canvas& canvas = *m_RootList[i];
        if (canvas.GetTargetDisplay() != display || canvas.GetRenderMode() != kRenderModeScreenSpaceOverlay)
            continue;
        // Prepared only once a matching canvas turns up, so a display without overlay canvases is
        // neither cleared nor given a new viewport.
        if (!prepared)
        {
            PrepareDisplay(device, display);
            prepared = true;
        }
        DrawOverlayCanvas(device, canvas);
    }
}

void CanvasRenderOverlays(int32_t display)
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->RenderOverlays(display);
}

void ReleaseAllCanvasResources()
{
    // Searches the live objects and not the manager's root list, so canvases outside that list are
    // reached too, even when no manager exists.
    dynamic_array<Object*> canvases(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Canvas::GetClassTypeStatic(), canvases);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseResources();
}
}  // namespace UI
