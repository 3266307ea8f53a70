/*
 * Decides whether the next node can join the current run or needs the pass applied again. Node
 * state is packed into words, and the compare functions return true when something differs, the
 * forward and deferred forms adding lights or the stencil reference. Once they find no difference,
 * CanMergeIntoBatch checks instancing flags and property blocks; it also updates the run's state,
 * so ask it once per node, in draw order.
 */
#include "Runtime/RenderLoops/DrawMergeTest.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BatchRendering/GpuInstancing.h"

namespace
{
bool WithinFade(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f;
}

bool SameLights(const DrawStateLights& a, const DrawStateLights& b)
{
    // The counts must match before the loop, since one count indexes the arrays of both blocks.
    if (a.mainLight != b.mainLight || !WithinFade(a.mainFade, b.mainFade) || a.vertexCount != b.vertexCount ||
        a.pixelCount != b.pixelCount)
        return false;
    const int32_t count = a.pixelCount + a.vertexCount;
    for (int32_t i = 0; i < count; ++i)
        if (a.lights[i] != b.lights[i] || !WithinFade(a.fades[i], b.fades[i]))
            return false;
    return WithinFade(a.boundaryFades[0], b.boundaryFades[0]) && WithinFade(a.boundaryFades[1], b.boundaryFades[1]);
}
}  // namespace

uint32_t MakeDrawStateWord(int32_t subShaderIndex, const RenderNode& node, bool inShadowRange)
{
    // Sub-shader 2 with negative scale, a fade of -0.5 and shadow range gives 0x78002. Only the
    // fade's sign is stored, so nodes with different fade amounts of one sign can still merge.
    uint32_t word = static_cast<uint32_t>(subShaderIndex) & kDrawStateSubShaderMask;
    if ((node.transformType & 4u) != 0)
        word |= kDrawStateNegativeScale;
    if (node.lodFade > 0.0f)
        word |= 1u << kDrawStateLODFadeShift;
    else if (node.lodFade < 0.0f)
        word |= 3u << kDrawStateLODFadeShift;
    if (inShadowRange)
        word |= kDrawStateShadowRange;
    return word;
}

uint32_t MakeLightmapWord(const RenderNode& node)
{
    return static_cast<uint32_t>(node.lightmapIndex) | static_cast<uint32_t>(node.dynamicLightmapIndex) << 16;
}

bool CompareDrawState(const DrawState& applied, const DrawState& next)
{
    if (applied.material != next.material || applied.pass != next.pass)
        return true;
    return applied.stateWord != next.stateWord || applied.lightmapIndices != next.lightmapIndices;
}

bool CompareDrawStateForward(const DrawState& applied, const DrawState& next)
{
    if (CompareDrawState(applied, next))
        return true;
    // Two null light blocks also count as different, so nodes without one never share a pass
    // application here.
    return applied.lights == nullptr || next.lights == nullptr || !SameLights(*applied.lights, *next.lights);
}

bool CompareDrawStateDeferred(const DrawState& applied, const DrawState& next)
{
    return CompareDrawState(applied, next) || applied.stencilRef != next.stencilRef;
}

bool NodeBatchContext::CanMergeIntoBatch(const RenderNode& node, uint32_t batchFlags)
{
    const uint32_t kEntryInstancingBits = kRenderNodeInstancing | kRenderNodeProceduralInstancing;
    if (InstancingOn() && (batchFlags & kEntryInstancingBits) != (m_Applied.batchFlags & kEntryInstancingBits))
        return false;
    if (node.propertyBlockWords[0] == m_RunPropertyBlockWord)
        return true;
    if (!InstancingOn())
        return false;
    // The same instance property word reuses the last verdict instead of walking the block again.
    if (node.propertyBlockWords[1] == m_RunInstancePropertyWord)
        return m_PropertyBlockInstanceable;
    const bool before = m_PropertyBlockInstanceable;
    m_RunInstancePropertyWord = node.propertyBlockWords[1];
    m_PropertyBlockInstanceable = m_RunInstancePropertyWord == 0 || node.propertyBlock == nullptr ||
                                  CanInstancePropertyBlock(*m_Applied.instancing, *node.propertyBlock);
    // Both layouts must be instanceable: after a block that was not, the first node with a new
    // word is refused even if its own block qualifies.
    return before && m_PropertyBlockInstanceable;
}

bool CanInstancePropertyBlock(const InstancingSetup& layout, const ShaderPropertySheet& block)
{
    for (int32_t i = 0; i < block.GetPropertyCount(); ++i)
    {
        const int32_t kind = block.GetPropertyKind(i);
        if (kind == kShaderPropertyTexture || block.GetPropertyCount(i) != 1)
            return false;
        const int32_t id = block.GetPropertyID(i);
        // The binary search relies on the layout's properties being sorted by ascending nameID;
        // otherwise a kind mismatch could go unnoticed.
        const auto listed = std::lower_bound(layout.properties.begin(), layout.properties.end(), id,
                                             [](const InstancedProperty& p, int32_t name) { return p.nameID < name; });
        if (listed != layout.properties.end() && listed->nameID == id && listed->kind != kind)
            return false;
    }
    return true;
}
