#pragma once
// How sprite renderers' nodes draw (their SpriteNodeData, Runtime/Graphics/SpriteRenderer.h):
// through the device's dynamic vertex buffer, each node's vertices written in world space with its
// colour baked in and its flips applied (TransformVerticesStrided). A run of nodes becomes one draw
// while it keeps within 65,535 vertices and 32,000 indices; a first node of more than 300 vertices
// (or 32,000 index bytes) is drawn alone. Vertices are position, colour and texture coordinate.
#include <cstdint>

#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
class RenderNodeQueue;

namespace SpriteNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passWord, uint32_t extraWord);
void DrawBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t pass, uint32_t subPass);
}  // namespace SpriteNode

// The given nodes as one chunk of the device's dynamic vertex buffer; false when nothing was drawn
// (no drawable node, or the buffer refused the chunk). Nodes whose mesh is not the stored sprite
// layout (position and texture coordinate, 20 bytes) are left out.
bool DrawSpriteRun(GfxDevice& device, RenderNodeQueue& queue, const int32_t* nodeIndices, int32_t count);

// Sets the two draw callbacks on the sprite renderers' nodes (the render loops' start-up).
void InstallSpriteNodeDrawCallbacks();
void RemoveSpriteNodeDrawCallbacks();
