#pragma once
// How line and trail renderers' nodes draw (their LineNodeData, Runtime/Graphics/LineGeometryJobs.h):
// the renderer's slice of the chunk its camera's geometry jobs filled, as one triangle strip of
// world-space vertices (position, colour, texture coordinate; 24 bytes). The jobs are waited for
// and the chunk released before the first draw; a node whose chunk is not valid draws nothing.
#include <cstdint>

#include "Runtime/RenderLoop/RenderNode.h"

class GfxDevice;
class RenderNodeQueue;

namespace LineNode
{
void Draw(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t passWord, uint32_t extraWord);
// Each node of the run in turn (a strip each).
void DrawBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t pass, uint32_t subPass);
}  // namespace LineNode

// One node's strip; false when nothing was drawn.
bool DrawLineNode(GfxDevice& device, const RenderNode& node);

// Sets the two draw callbacks on the line and trail renderers' nodes (the render loops' start-up).
void InstallLineNodeDrawCallbacks();
void RemoveLineNodeDrawCallbacks();
