// The overlay path of the canvases: after a display's cameras, its screen-space overlay canvases
// draw in root-list order with a pixel projection; a nested-canvas marker draws the next nested
// canvas in place, a canvas without batches draws its nested canvases in order.
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParams.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"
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

void SetGUIZTestMode(float mode)
{
    static const FastPropertyName kZTestMode("vexra_GUIZTestMode");
    if (ShaderPropertySheet* global = GetDefaultPassContext().m_GlobalProperties)
        global->SetFloat(kZTestMode.index, mode);
}

void PrepareDisplay(GfxDevice& device, int32_t display)
{
    device.Clear(4, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    float width = 0.0f;
    float height = 0.0f;
    DisplaySize(display, width, height);
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    if (width > 0.0f && height > 0.0f)
        device.GetBuiltinParamValues().SetVector(kShaderVecScreenParams,
                                                 Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height));
    SetGUIZTestMode(8.0f);
}

void DrawBatchItems(GfxDevice& device, const CanvasBatchData& data, const CanvasBatch& batch)
{
    auto* material = static_cast<Material*>(Object::IDToPointer(batch.materialID));
    if (material == nullptr || !material->Is<Material>())
        return;
    const int32_t passes = material->GetPassCount();
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        if (material->SetPass(pass, GetDefaultPassContext()) == -1)
            continue;
        for (int32_t i = batch.firstDrawItem; i < batch.firstDrawItem + batch.drawItemCount; ++i)
        {
            if (data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
                continue;
            const CanvasDrawItem& item = data.drawItems[i];
            if (item.sheet != nullptr)
                device.SetShaderPropertiesCopied(*item.sheet);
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
    data.Sync();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    if (data.batches.empty())
    {
        for (Canvas* child : nested)
            DrawOverlayCanvas(device, *child);
        return;
    }
    size_t nextNested = 0;
    for (const CanvasBatch& batch : data.batches)
    {
        if (batch.nestedCanvas != 0)
        {
            if (nextNested < nested.size())
                DrawOverlayCanvas(device, *nested[nextNested++]);
            continue;
        }
        float width = 0.0f;
        float height = 0.0f;
        DisplaySize(canvas.m_TargetDisplay, width, height);
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
        if (Transform* root = canvas.GetRootCanvas().GetTransformPtr())
            projection = projection * root->GetLocalToWorldMatrix();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawBatchItems(device, data, batch);
    }
}
}  // namespace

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
    dynamic_array<Object*> canvases(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Canvas::GetClassTypeStatic(), canvases);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseResources();
}
}  // namespace UI
