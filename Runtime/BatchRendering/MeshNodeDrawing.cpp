/*
 * Adapts the mesh renderers' node callbacks to the mesh batch drawing. One node goes straight to
 * DrawMeshNode; a batch is repackaged as a MeshBatchRun that borrows the batch's arrays for the
 * length of the call.
 */
#include "Runtime/BatchRendering/MeshNodeDrawing.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/BatchRendering/MeshBatchDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/MeshRenderer.h"

namespace MeshNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passChannels, uint32_t subMeshIndex)
{
    DrawMeshNode(CurrentGraphicsDevice(), queue.GetNode(nodeIndex), passChannels, static_cast<int32_t>(subMeshIndex), false);
}

void DrawBatched(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t passChannels, uint32_t)
{
    MeshBatchRun run;
    run.queue = &queue;
    run.nodeIndices = batch.nodeIndices;
    run.subMeshIndices = batch.subMeshIndices;
    run.count = batch.count;
    run.channelMask = passChannels;
    run.dynamicBatchingAllowed = (batch.flags & kRenderNodeBatchDynamicBatching) != 0;
    run.instancing = batch.instancing;
    // The same word serves as the channel mask and as the argument for nodes that draw themselves.
    run.passWord = passChannels;
    RenderMultipleMeshes(CurrentGraphicsDevice(), run);
}
}  // namespace MeshNode

void InstallMeshNodeDrawCallbacks()
{
    SetMeshRenderNodeDrawCallbacks(&MeshNode::Draw, &MeshNode::DrawBatched);
}

void RemoveMeshNodeDrawCallbacks()
{
    SetMeshRenderNodeDrawCallbacks(nullptr, nullptr);
}
