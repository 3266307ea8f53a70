/*
 * Keeps per-frame renderers in two parallel arrays, one of scene nodes and one of world bounds,
 * where the same index means the same renderer. Add appends to both, GetSource hands culling raw
 * pointers into them, and Clear deletes renderers from the back. The renderer type itself takes
 * everything it draws with in one Initialize call, which must come before Add, since Add copies
 * the layer, shadow mode and bounds at that moment.
 */
#include "Runtime/Camera/IntermediateRenderers.h"

#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"

IntermediateRenderers::IntermediateRenderers() : m_Nodes(MemLabel::DynamicArray), m_Bounds(MemLabel::DynamicArray) {}

IntermediateRenderers::~IntermediateRenderers() { Clear(0); }

int32_t IntermediateRenderers::Add(BaseRenderer* renderer, int32_t layer, const AABB& worldBounds)
{
    VEXRA_ASSERT(renderer != nullptr);
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    node.flags = static_cast<uint32_t>(renderer->GetShadowCastingMode()) << SceneNodeFlags::kShadowCastingShift;
    m_Nodes.push_back(node);
    m_Bounds.push_back(worldBounds);
    return static_cast<int32_t>(m_Nodes.size()) - 1;
}

int32_t IntermediateRenderers::Add(BaseRenderer* renderer)
{
    VEXRA_ASSERT(renderer != nullptr);
    return Add(renderer, renderer->GetLayer(), renderer->GetTransformCache().worldAABB);
}

// Passing the count from before a batch of adds removes just that batch. A from at or above the
// current count does nothing.
void IntermediateRenderers::Clear(size_t from)
{
    // Shorten first: a renderer's destructor may look at the list it was in.
    while (m_Nodes.size() > from)
    {
        BaseRenderer* renderer = m_Nodes.back().renderer;
        m_Nodes.resize(m_Nodes.size() - 1);
        // Sized from the node array, so both lengths agree before the delete runs.
        m_Bounds.resize(m_Nodes.size());
        VEXRA_DELETE(renderer, MemLabel::Renderer);
    }
}

RendererCullingSource IntermediateRenderers::GetSource() const
{
    // The pointers go into the arrays' own storage, which a later Add may reallocate.
    return RendererCullingSource{m_Bounds.data(), m_Nodes.data(), static_cast<uint32_t>(m_Nodes.size())};
}

// --- IntermediateRenderer ---

namespace
{
// 0 no scale, 1 uniform, 2 non-uniform, from the lengths of the matrix's axes.
int32_t ScaleKindOf(const Matrix4x4f& m)
{
    // Axis lengths (1, 1, 1) give 0, (2, 2, 2) give 1 and (1, 2, 1) give 2. Lengths carry no sign,
    // so a mirrored axis counts like a plain one.
    const float tolerance = 0.00001f;
    const float x = Magnitude(m.GetAxisX()), y = Magnitude(m.GetAxisY()), z = Magnitude(m.GetAxisZ());
    if (std::fabs(x - y) > tolerance || std::fabs(y - z) > tolerance || std::fabs(z - x) > tolerance)
        return 2;
    return std::fabs(x - 1.0f) > tolerance ? 1 : 0;
}
}  // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer() { m_RendererFlags &= ~RendererFlags::kVisible; }

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material,
                                      int32_t layer, int32_t shadowCastingMode, bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer <= 31 ? layer : 0;
    m_RendererFlags &= ~(RendererFlags::kShadowCastingMask | RendererFlags::kReceiveShadows | (7u << 9));
    // Masked to two bits so that a larger mode can't spill into the receive flag above it.
    m_RendererFlags |= (static_cast<uint32_t>(shadowCastingMode) & 3u) << RendererFlags::kShadowCastingShift;
    if (receiveShadows)
        m_RendererFlags |= RendererFlags::kReceiveShadows;
    m_TransformCache.worldMatrix = matrix;
    m_TransformCache.previousWorldMatrix = matrix;
    m_TransformCache.transformType = ScaleKindOf(matrix);
    m_TransformCache.localAABB = localBounds;
    m_TransformCache.worldAABB = TransformAABB(localBounds, matrix);
    m_RendererFlags |= RendererFlags::kVisible;
}
