#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/Properties/ShaderPropertySheet.h"

BaseRenderer::BaseRenderer(int32_t rendererType)
    : m_RendererFlags((static_cast<uint32_t>(rendererType) & RendererFlags::kTypeMask) | (1u << RendererFlags::kShadowCastingShift) |
              RendererFlags::kReceiveShadows | (1u << RendererFlags::kMotionVectorsShift))
{
}

BaseRenderer::~BaseRenderer() = default;

int32_t BaseRenderer::AddAsRenderNode(RenderNodeQueue& queue)
{
    RenderNode& node = queue.AddNode();
    node.rendererType = GetRendererType();
    node.rendererFlags = m_RendererFlags;
    node.transform = m_TransformCache.worldMatrix;
    node.transformType = static_cast<uint32_t>(m_TransformCache.transformType);
    node.propertyBlock = m_PropertyBlock;
    node.propertyHash = m_PropertyBlock != nullptr ? m_PropertyBlock->GetHash() : 0;
    node.staticallyBatched = m_SubMeshCount != 0;
    return static_cast<int32_t>(queue.GetNodeCount()) - 1;
}
