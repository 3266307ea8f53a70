/*
 * Draws one laid-out text mesh with the matrices its placement carries, once for each material
 * pass that can be set. An incomplete placement or a missing device draws nothing.
 */
#include "Runtime/Player/GUITextDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/VertexData/VertexChannelLayout.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"

void DrawPlacedGUIText(const TextRenderingPrivate::GUIText::Placement& placement, PassApplyContext& renderContext)
{
    if (!IsGfxDevice() || placement.entry == nullptr || placement.entry->mesh == nullptr || placement.material == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    // Must be constructed before the first matrix change, since it captures the state to restore
    // when the function returns.
    const DeviceMatricesState saved(device);
    if (placement.usePixelMatrix)
        LoadPixelMatrix(placement.pixelRect, device, false);
    else
        device.SetProjectionMatrix(placement.projection);
    // The view places the text; setting it makes the world matrix the identity, so the last node
    // the camera drew does not move the text.
    device.SetViewMatrix(placement.view);
    constexpr uint32_t kChannels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    Material& material = *placement.material;
    // SetPass answers -1 for a pass that cannot be used; drawing it anyway would use whatever
    // state was set before.
    const int32_t passCount = material.GetPassCount();
    for (int32_t pass = 0; pass < passCount; ++pass)
        if (material.SetPass(pass, renderContext) != -1)
            DrawMeshThroughDynamicVBO(kChannels, *placement.entry->mesh);
}
