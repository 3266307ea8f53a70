#pragma once
// How sprite renderers' nodes draw (their SpriteNodeData, Runtime/Graphics/SpriteRenderer.h):
// through the device's dynamic vertex buffer, each node's vertices written in world space with its
// colour baked in and its flips applied (TransformVerticesStrided). A run of nodes becomes one draw
// while it keeps within 65,535 vertices and 32,000 indices; a first node of more than 300 vertices
// (or 32,000 index bytes) is drawn alone. Vertices are position, colour and texture coordinate,
// with a constant normal and tangent when the pass wants them.
#include <cstdint>

#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
class RenderNodeQueue;
struct MeshBuffers;
struct SpriteNodeData;

namespace SpriteNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passWord, uint32_t extraWord);
void DrawBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t pass, uint32_t subPass);
}  // namespace SpriteNode

// A run whose batch carries an instancing layout is drawn instanced from each node's own GPU
// buffers (SetupSpriteDrawStreams), its colour and flip per instance (QuerySpriteNodeValues);
// otherwise "_RendererColor" is set to white and "_Flip" to (1, 1, 0, 0) first, since the colour
// and flips are baked into the vertices.

// The GPU streams of a sprite node for drawing straight from its buffers: the index buffer, the
// vertex streams and device default streams for the wanted channels the mesh lacks, with the
// declaration. False (out cleared) when the node has no vertex format or no vertices.
bool SetupSpriteDrawStreams(const SpriteNodeData& data, uint32_t wantedChannels, MeshBuffers& out);
// A sprite node's colour and flips for the instanced draws.
SpriteInstanceValues QuerySpriteNodeValues(const RenderNode& node);

// The given nodes as one chunk of the device's dynamic vertex buffer; false when nothing was drawn
// (no drawable node, or the buffer refused the chunk). Nodes whose mesh is not the stored sprite
// layout (position and texture coordinate, 20 bytes) are left out. A normal or tangent among the
// wanted channels is drawn as the constant one (the normal along -z, the tangent along the
// node's x axis with w -1).
bool DrawSpriteRun(GfxDevice& device, RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count,
                   uint32_t wantedChannels = 0);

// Sets the two draw callbacks on the sprite renderers' nodes (the render loops' start-up).
void InstallSpriteNodeDrawCallbacks();
void RemoveSpriteNodeDrawCallbacks();
