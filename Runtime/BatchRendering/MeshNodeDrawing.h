#pragma once
// The draw callbacks of mesh renderers' render nodes (renderer type 1), which the render loops
// install at start-up (SetMeshRenderNodeDrawCallbacks, MeshRenderer.h); the node's clean-up, which
// releases its MeshNodeData, comes with the node itself.
//
//     node.drawOne(queue, nodeIndex, passChannels, subMeshIndex);      // NodeBatchContext, alone
//     node.drawBatch(queue, batch, passChannels, 0);                    // a run of the context
//
// The pass word both get is what the pass application answered: the vertex channels its programs
// read. Both draw on the current device and read the nodes in place; the node batch context has
// set the node's world matrix before a single draw.
#include <cstdint>

#include "Runtime/RenderLoop/RenderNode.h"

namespace MeshNode
{
// One node: its sub-mesh's range with one DrawBuffers call, its property block first.
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passChannels, uint32_t subMeshIndex);
// A run of nodes (node indices into the queue): RenderMultipleMeshes.
void DrawBatched(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t passChannels, uint32_t subPass);
}  // namespace MeshNode

// Sets the two callbacks on the mesh renderers' nodes from now on; Remove clears them again.
void InstallMeshNodeDrawCallbacks();
void RemoveMeshNodeDrawCallbacks();
