/*
 * Turns a sequence of render nodes into draw callbacks: nodes collect in two parallel index
 * arrays, and Flush hands them to the first node's batch callback or to single-node callbacks.
 * Per-node built-in values travel separately. A tracker that sees a change ends the pending run
 * and stages the new value in the pending sheet, and a later AddNode, Flush or pass application
 * copies it into the device's table. That order matters, because a value applied while older nodes
 * are still queued would be used for them too. The applied pass record decides whether a node is
 * dropped, drawn alone or queued.
 */
#include "Runtime/RenderLoops/NodeBatchContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/BatchRendering/GpuInstancing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
// The single-probe flag changes the meaning of lightProbeSample.index in the probe trackers: a
// probe index when the bit is set, a tetrahedron index when it is clear.
enum : uint32_t
{
    kInitialRunCapacity = 128,
    kRendererFlagSingleProbe = 1u << 13,
};
// The two values are equal but unrelated: one is passed as a texture's dimension, the other is a
// slot in the built-in texture table.
enum : int32_t
{
    kTextureDimension3D = 3,
    kBuiltinTextureGray = 3,
};

// The built-in property ids the context and its trackers write.
struct BatchValueNames
{
    int32_t worldTransformParams, lightmapST, dynamicLightmapST, lodFade, probesOcclusion, probeVolumeMin,
        probeVolumeSizeInv, probeVolumeWorldToObject, probeVolumeParams, probeVolumeSH, lightmapMatrix;
};

// The ids are looked up once, on the first call, and shared from then on. The initializers are
// positional, so their order has to match the member order of BatchValueNames; swapping two would
// compile and write the wrong properties.
const BatchValueNames& Names()
{
    static const BatchValueNames s_Names = {
        ShaderPropertyName::Find("vexra_WorldTransformParams"),
        ShaderPropertyName::Find("vexra_LightmapST"),
        ShaderPropertyName::Find("vexra_DynamicLightmapST"),
        ShaderPropertyName::Find("vexra_LODFade"),
        ShaderPropertyName::Find("vexra_ProbesOcclusion"),
        ShaderPropertyName::Find("vexra_ProbeVolumeMin"),
        ShaderPropertyName::Find("vexra_ProbeVolumeSizeInv"),
        ShaderPropertyName::Find("vexra_ProbeVolumeWorldToObject"),
        ShaderPropertyName::Find("vexra_ProbeVolumeParams"),
        ShaderPropertyName::Find("vexra_ProbeVolumeSH"),
        ShaderPropertyName::Find("vexra_LightmapMatrix"),
    };
    return s_Names;
}

// A built-in property id packs a kind and a table slot into one integer. This takes the slot and
// BuiltinKind takes the kind; the slot means nothing until the kind is known, since vectors,
// matrices and textures have separate tables.
uint32_t BuiltinIndex(int32_t id)
{
    return static_cast<uint32_t>(id) & FastPropertyNameBits::kIndexMask;
}

uint32_t BuiltinKind(int32_t id)
{
    return static_cast<uint32_t>(id) & FastPropertyNameBits::kKindMask;
}

// Unlike a bare Flush, this leaves staged values alone when no run is queued. Several trackers can
// therefore stage values for the same coming node, and they reach the device together.
void FlushIfPending(NodeBatchContext& context)
{
    if (context.HasPendingRun())
        context.Flush();
}

// x is the fade's magnitude and y the same rounded down to sixteenths, capped at 15/16. For 0.53,
// 16 * 0.53 = 8.48 truncates to 8, giving y = 0.5; for 1.0 the cap turns 16 into 15, giving
// 0.9375. The sign is lost here.
Vector4f LODFadeValue(float x)
{
    const float a = std::fabs(x);
    return Vector4f(a, std::min(std::trunc(16.0f * a), 15.0f) / 16.0f, 0.0f, 0.0f);
}

// Zero of either sign, and NaN, fall into class 0.
int32_t SignClass(float x)
{
    return x < 0.0f ? -1 : (x > 0.0f ? 1 : 0);
}
}  // namespace

NodeBatchContext::NodeBatchContext(PassApplyContext& passContext, RenderNodeQueue& queue, bool dynamicBatching,
                                   bool instancingWanted, bool graphicsJobs, GfxDevice& device)
    : m_PassContext(passContext),
      m_Queue(queue),
      m_Device(device),
      m_PendingValues(MemLabel::TempJobAlloc),
      m_RunNodes(MemLabel::TempJobAlloc),
      m_RunSubMeshes(MemLabel::TempJobAlloc),
      m_DynamicBatching(dynamicBatching),
      m_InstancingAllowed(instancingWanted && GetGraphicsCaps().hasInstancing),
      m_GraphicsJobs(graphicsJobs)
{
    m_RunNodes.reserve(kInitialRunCapacity);
    m_RunSubMeshes.reserve(kInitialRunCapacity);
}

// Nothing is drawn here: nodes still queued at this point never reach a callback.
NodeBatchContext::~NodeBatchContext()
{
    VEXRA_ASSERT_MSG(!HasPendingRun(), "a node batch context was destroyed with a pending run: call Flush first");
}

// Clearing the remembered programs makes the next instanced pass ask the new query instead of
// reusing a layout from the old one. A pass whose program slots are all null matches the cleared
// cache and gets the null layout without a query.
void NodeBatchContext::SetInstancingLayoutQuery(InstancingLayoutQuery query, void* userData)
{
    m_LayoutQuery = query;
    m_LayoutQueryData = userData;
    std::fill(std::begin(m_LayoutPrograms), std::end(m_LayoutPrograms), nullptr);
    m_CachedLayout = nullptr;
}

// Instancing needs four things at once: the node's flag, the context's permission, the material's
// setting and a pass variant. The answer stays in m_InstancingAsked, so that ApplyPass looks for a
// layout only when the keyword was enabled for this pass.
void NodeBatchContext::UpdateKeywordsForInstancing(const SharedMaterialData& material, const Lumaform::Pass& pass,
                                                   uint32_t batchFlags)
{
    ShaderKeywordSet& keywords = m_PassContext.m_EnabledKeywords;
    m_InstancingAsked = (batchFlags & kRenderNodeInstancing) != 0 && m_InstancingAllowed &&
                        material.m_EnableInstancingVariants && pass.m_HasInstancingVariant;
    if (m_InstancingAsked)
    {
        keywords.Enable(kKeywordInstancingOn);
        return;
    }
    keywords.Disable(kKeywordInstancingOn);
    if ((batchFlags & kRenderNodeProceduralInstancing) != 0)
        keywords.Enable(kKeywordProceduralInstancingOn);
}

int32_t NodeBatchContext::ApplyPass(const SharedMaterialData& material, Shader* shader, Lumaform::Pass& pass,
                                    int32_t passIndex, uint32_t batchFlags, bool entryNoDynamicBatching)
{
    // The queued nodes were collected under the previous pass, so they have to be drawn before the
    // keywords and the applied pass change.
    FlushIfPending(*this);
    ApplyPendingValues();
    UpdateKeywordsForInstancing(material, pass, batchFlags);
    Lumaform::SubProgram* programs[Lumaform::kStageCount] = {};
    AppliedPassInfo info;
    info.passWord = SharedMaterialData::ApplyPass(material, m_PassContext, shader, pass, passIndex, nullptr, programs);
    info.batchable = info.passWord >= 0;
    const Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    info.disableBatching = runtime != nullptr ? runtime->m_DisableBatching : 0;
    info.entryNoDynamicBatching = entryNoDynamicBatching;
    info.batchFlags = batchFlags;
    // Asking for instancing is not enough to get it: info.instancing stays null if the pass
    // failed, no query is set, or the layout holds no instances. Nodes then follow the
    // non-instanced rules in AddNode.
    if (m_InstancingAsked && info.passWord >= 0)
    {
        // The layout depends on the chosen programs, so consecutive passes that pick the same set
        // reuse the cached answer. A null answer is cached as well.
        if (!std::equal(std::begin(programs), std::end(programs), std::begin(m_LayoutPrograms)))
        {
            std::copy(std::begin(programs), std::end(programs), std::begin(m_LayoutPrograms));
            m_CachedLayout = m_LayoutQuery != nullptr ? m_LayoutQuery(programs, m_LayoutQueryData) : nullptr;
        }
        if (m_CachedLayout != nullptr && m_CachedLayout->maxInstances > 0)
            info.instancing = m_CachedLayout;
    }
    SetAppliedPass(info);
    return info.passWord;
}

void NodeBatchContext::SetAppliedPass(const AppliedPassInfo& info)
{
    // Has to come before m_Applied is replaced, because Flush draws the run with the pass word and
    // instancing layout stored there.
    FlushIfPending(*this);
    m_Applied = info;
    m_PropertyBlockInstanceable = true;
    m_RunInstancePropertyWord = 0;
    ApplyPendingValues();
}

void NodeBatchContext::AddNode(const RenderNodeReference& reference)
{
    if (m_Applied.passWord < 0)
    {
        m_PendingValues.Clear(true);
        return;
    }
    // Values staged by the trackers belong to this node. Whichever tracker staged them has already
    // ended the earlier run, so they can go to the device now.
    ApplyPendingValues();
    const RenderNode& node = m_Queue.GetNode(reference.nodeIndex);
    const BatchKey key{node.drawOne, node.drawBatch, node.batchFlags, node.batchWord};
    // Flush calls the first node's batch callback for the whole run, so a node with other
    // callbacks, batch flags or batch word must start a new one. The key outlives a flush, and
    // comparing against an old key with no run queued costs nothing.
    if (!(key == m_Key))
    {
        FlushIfPending(*this);
        m_Key = key;
    }
    if (!InstancingOn())
    {
        const int32_t mode = m_Applied.disableBatching;
        // Without instancing, a node joins a run only if the pass is batchable, the node allows
        // dynamic batching and the shader does not disable it. In mode 2, a node with lodFade 0.3
        // is drawn alone while one with 0 may be queued. The earlier run is drawn first to keep
        // submission order.
        if (!m_Applied.batchable || (node.batchFlags & kRenderNodeDynamicBatching) == 0 || mode == 1 ||
            (mode == 2 && node.lodFade != 0.0f))
        {
            FlushIfPending(*this);
            DrawAlone(node, reference.nodeIndex, reference.subMeshIndex);
            return;
        }
    }
    // The first node fixes the property-block words that later nodes are tested against when
    // merging.
    if (m_RunNodes.empty())
    {
        m_RunPropertyBlockWord = node.propertyBlockWords[0];
        if (InstancingOn())
        {
            m_RunInstancePropertyWord = node.propertyBlockWords[1];
            m_PropertyBlockInstanceable = true;
            if (m_RunInstancePropertyWord != 0 && node.propertyBlock != nullptr)
            {
                // A block that the layout cannot carry per instance is set on the device once, as
                // shared properties for the whole run. The result is kept for the merge test of
                // the following nodes.
                m_PropertyBlockInstanceable = CanInstancePropertyBlock(*m_Applied.instancing, *node.propertyBlock);
                if (!m_PropertyBlockInstanceable)
                    m_Device.SetShaderPropertiesShared(*node.propertyBlock);
            }
        }
    }
    // Both arrays grow together: entry i of one belongs to entry i of the other.
    m_RunNodes.push_back(static_cast<int32_t>(reference.nodeIndex));
    m_RunSubMeshes.push_back(static_cast<int32_t>(reference.subMeshIndex));
}

// Staged values are applied even when the run is empty, so a caller can also use this to push them
// to the device.
void NodeBatchContext::Flush()
{
    ApplyPendingValues();
    const size_t count = m_RunNodes.size();
    if (count == 0)
        return;
    const RenderNode& first = m_Queue.GetNode(static_cast<size_t>(m_RunNodes[0]));
    // A lone node gains nothing from batching, except under instancing: only the batch callback
    // receives the layout, so a run of one still goes there. Without a batch callback the nodes
    // are drawn one by one in the order they were added.
    if ((count == 1 && !InstancingOn()) || first.drawBatch == nullptr)
    {
        for (size_t i = 0; i < count; ++i)
            DrawAlone(m_Queue.GetNode(static_cast<size_t>(m_RunNodes[i])), static_cast<uint32_t>(m_RunNodes[i]),
                      static_cast<uint32_t>(m_RunSubMeshes[i]));
    }
    else
    {
        // The batch borrows the run's arrays, which is why they are cleared only after the
        // callback returns.
        RenderNodeBatch batch{m_RunNodes.data(), m_RunSubMeshes.data(), static_cast<int32_t>(count)};
        if (m_DynamicBatching && !m_Applied.entryNoDynamicBatching)
            batch.flags |= kRenderNodeBatchDynamicBatching;
        if (!m_GraphicsJobs && !m_Applied.entryNoDynamicBatching)
            batch.flags |= kRenderNodeBatchSharedDynamicVBO;
        batch.instancing = m_Applied.instancing;
        first.drawBatch(m_Queue, batch, static_cast<uint32_t>(m_Applied.passWord), 0);
    }
    m_RunNodes.clear();
    m_RunSubMeshes.clear();
}

// The world matrix is set before the callback runs. In the batch path this is not done here, so
// the batch callback has to handle its nodes' matrices.
void NodeBatchContext::DrawAlone(const RenderNode& node, uint32_t nodeIndex, uint32_t subMeshIndex)
{
    SetWorldMatrixAndType(m_Device, node.worldMatrix, node.transformType);
    if (node.drawOne != nullptr)
        node.drawOne(m_Queue, nodeIndex, static_cast<uint32_t>(m_Applied.passWord), subMeshIndex);
}

// Leaves the context with no applied pass: the record is reset to pass word -1 even on success, so
// AddNode drops nodes until ApplyPass or SetAppliedPass is called again.
void NodeBatchContext::DrawSingle(const SharedMaterialData& material, Shader* shader, Lumaform::Pass& pass,
                                  int32_t passIndex, const RenderNodeReference& reference, bool customDraw)
{
    FlushIfPending(*this);
    m_PassContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
    const int32_t word = SharedMaterialData::ApplyPass(material, m_PassContext, shader, pass, passIndex);
    ApplyPendingValues();
    // The pass applied here is not one nodes are added under.
    m_Applied = AppliedPassInfo{};
    if (word < 0)
        return;
    const RenderNode& node = m_Queue.GetNode(reference.nodeIndex);
    SetWorldMatrixAndType(m_Device, node.worldMatrix, node.transformType);
    // A custom draw requested for a node without a custom callback falls back to its single
    // callback.
    if (customDraw && node.drawCustom != nullptr)
        node.drawCustom(m_Queue, reference.nodeIndex, static_cast<uint32_t>(word), 0, 0);
    else if (node.drawOne != nullptr)
        node.drawOne(m_Queue, reference.nodeIndex, static_cast<uint32_t>(word), reference.subMeshIndex);
}

// Changes only w and keeps x, y and z as they stand in the device's table. It does not flush, so
// the caller must have no run pending; otherwise Flush would apply the new sign before drawing the
// older nodes.
void NodeBatchContext::SetNegativeScaleSign(bool negative)
{
    const int32_t id = Names().worldTransformParams;
    Vector4f value = m_Device.GetBuiltinParamValues().vectors[BuiltinIndex(id)];
    value.w = negative ? -1.0f : 1.0f;
    SetDynamicVector(m_PendingValues, id, value, 0);
}

// The sign is compared exactly, so a fade such as 0.5 clears both keywords; pass -1, 0 or 1. The
// keywords matter from the next pass application on, so call this before ApplyPass.
void NodeBatchContext::SetLODFadeKeywordsForSign(float sign)
{
    ShaderKeywordSet& keywords = m_PassContext.m_EnabledKeywords;
    keywords.Disable(kKeywordLodFadePercentage);
    keywords.Disable(kKeywordLodFadeCrossfade);
    if (sign == -1.0f)
        keywords.Enable(kKeywordLodFadePercentage);
    else if (sign == 1.0f)
        keywords.Enable(kKeywordLodFadeCrossfade);
}

void NodeBatchContext::ApplyPendingValues()
{
    if (m_PendingValues.GetPropertyCount() != 0)
        ApplySheetToDevice(m_PendingValues, m_Device.GetBuiltinParamValues());
}

// Entries are grouped by type, so each loop runs from the start of its type to the start of the
// next. An id is accepted only if its kind fits the loop and its slot lies inside the table, which
// keeps ordinary material properties from overwriting built-in slots.
void ApplySheetToDevice(DynamicPropertySheet& sheet, BuiltinShaderParamValues& builtins)
{
    for (int32_t i = sheet.GetTypeStart(kShaderPropertyVector); i < sheet.GetTypeStart(kShaderPropertyMatrix); ++i)
    {
        const int32_t id = sheet.GetPropertyID(i);
        if (BuiltinKind(id) == FastPropertyNameBits::kVector && BuiltinIndex(id) < kShaderVecCount)
            std::memcpy(&builtins.vectors[BuiltinIndex(id)], sheet.GetValueData(sheet.GetValueOffset(i)), sizeof(Vector4f));
    }
    for (int32_t i = sheet.GetTypeStart(kShaderPropertyMatrix); i < sheet.GetTypeStart(kShaderPropertyTexture); ++i)
    {
        const int32_t id = sheet.GetPropertyID(i);
        if (BuiltinKind(id) == FastPropertyNameBits::kMatrix && BuiltinIndex(id) < kShaderMatCount)
            std::memcpy(&builtins.matrices[BuiltinIndex(id)], sheet.GetValueData(sheet.GetValueOffset(i)),
                        sizeof(Matrix4x4f));
    }
    for (int32_t i = sheet.GetTypeStart(kShaderPropertyTexture); i < sheet.GetTypeStart(kShaderPropertyBuffer); ++i)
    {
        const int32_t id = sheet.GetPropertyID(i);
        if (BuiltinKind(id) != FastPropertyNameBits::kTexture || BuiltinIndex(id) >= kShaderTexEnvCount)
            continue;
        const ShaderTextureValue value = sheet.GetTextureValue(sheet.GetValueOffset(i));
        ShaderPropertySheet::CheckTextureDimension(builtins.textures[BuiltinIndex(id)], id, value.textureID,
                                                   value.dimension, value.extraValue);
    }
    sheet.Clear(true);
}

void LightmapSTTracker::Apply(NodeBatchContext& context, const RenderNode& node)
{
    const BatchValueNames& names = Names();
    // Indices from 0xFFFE up mean no lightmap. A node with only a dynamic lightmap still counts as
    // lightmapped and gets both of its own scale/offset values.
    const bool unlightmapped = node.lightmapIndex >= 0xFFFE && node.dynamicLightmapIndex >= 0xFFFE;
    if (unlightmapped || node.IsStaticallyBatched())
    {
        if (m_DefaultsSet)
            return;
        FlushIfPending(context);
        SetDynamicVector(context.GetPendingValues(), names.lightmapST, Vector4f(1, 1, 0, 0), 0);
        SetDynamicVector(context.GetPendingValues(), names.dynamicLightmapST, Vector4f(1, 1, 0, 0), 0);
        m_DefaultsSet = true;
        return;
    }
    FlushIfPending(context);
    SetDynamicVector(context.GetPendingValues(), names.lightmapST, node.lightmapScaleOffset, 0);
    SetDynamicVector(context.GetPendingValues(), names.dynamicLightmapST, node.dynamicLightmapScaleOffset, 0);
    // The table now holds one node's own values, so the next node without lightmaps has to write
    // the defaults again.
    m_DefaultsSet = false;
}

void LODFadeTracker::Apply(NodeBatchContext& context, float lodFade)
{
    const int32_t id = Names().lodFade;
    const InstancingSetup* layout = context.GetInstancingLayout();
    if (layout != nullptr && layout->lodFade)
    {
        context.GetDevice().GetBuiltinParamValues().vectors[BuiltinIndex(id)] = LODFadeValue(lodFade);
        return;
    }
    const int32_t sign = SignClass(lodFade);
    // Comparisons are against the value last staged, not the last one seen, so slow drift cannot
    // go unnoticed. With 0.51 staged, 0.55 is skipped, as both truncate to 8 sixteenths, but 0.57
    // gives 9 and ends the run. Nodes skipped this way share the first one's exact fade.
    if (m_HasLast && sign == SignClass(m_Last))
    {
        if (sign == 0)
            return;
        if (sign < 0 && std::fabs(lodFade - m_Last) <= 1e-6f)
            return;
        if (sign > 0 && std::trunc(16.0f * lodFade) == std::trunc(16.0f * m_Last))
            return;
    }
    FlushIfPending(context);
    SetDynamicVector(context.GetPendingValues(), id, LODFadeValue(lodFade), 0);
    m_Last = lodFade;
    m_HasLast = true;
}

// Nodes that are not probe-lit get the scene's ambient, or zeros if there is none. A probe-lit
// node starts from zeros and adds its probes, so a tetrahedron index out of range leaves zeros,
// not the scene's ambient.
void AmbientProbeTracker::Compute(const RenderNode& node, const LightProbeDrawData& probes, float (&out)[27])
{
    std::fill(std::begin(out), std::end(out), 0.0f);
    if (!probes.IsProbeLit(node))
    {
        if (probes.ambient != nullptr)
            std::copy(probes.ambient, probes.ambient + 27, out);
        return;
    }
    const RenderNodeLightProbeSample& sample = node.lightProbeSample;
    if ((node.rendererFlags & kRendererFlagSingleProbe) != 0)
    {
        AddProbeCoefficients(probes, sample.index, 1.0f, out);
        return;
    }
    if (sample.index < 0 || sample.index >= probes.tetrahedronCount)
        return;
    const LightProbeTetrahedron& tetrahedron = probes.tetrahedra[sample.index];
    for (int32_t v = 0; v < tetrahedron.GetProbeCount(); ++v)
        AddProbeCoefficients(probes, tetrahedron.probes[v], sample.weights[v], out);
}

void AmbientProbeTracker::Apply(NodeBatchContext& context, const RenderNode& node, const LightProbeDrawData& probes)
{
    float values[27];
    Compute(node, probes, values);
    // The comparison is on raw bytes, so 0.0 and -0.0 count as different; that costs an extra
    // update but never misses a change.
    if (m_HasLast && std::memcmp(values, m_Last, sizeof(values)) == 0)
        return;
    std::memcpy(m_Last, values, sizeof(values));
    m_HasLast = true;
    SetAmbientValuesForDraw(context, values);
}

// All ones is the answer whenever there is no occlusion data to use. Otherwise each probe entry
// names the output channel for each of its four values, and values naming a channel outside 0 to 3
// are ignored.
Vector4f ProbeOcclusionTracker::Compute(const RenderNode& node, const LightProbeDrawData& probes)
{
    const Vector4f none(1.0f, 1.0f, 1.0f, 1.0f);
    if (!probes.IsProbeLit(node) || probes.occlusion == nullptr || probes.occlusionCount == 0)
        return none;
    const RenderNodeLightProbeSample& sample = node.lightProbeSample;
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if ((node.rendererFlags & kRendererFlagSingleProbe) != 0)
    {
        if (sample.index < 0 || sample.index >= probes.occlusionCount)
            return none;
        const ProbeOcclusionEntry& entry = probes.occlusion[sample.index];
        for (int32_t k = 0; k < 4; ++k)
            if (entry.channels[k] >= 0 && entry.channels[k] < 4)
                sum[entry.channels[k]] += entry.occlusion[k];
        return Vector4f(sum[0], sum[1], sum[2], sum[3]);
    }
    if (sample.index < 0 || sample.index >= probes.tetrahedronCount)
        return none;
    // Separates a channel that summed to zero from one no probe wrote to; the latter becomes 1.
    // With weights 0.25 and 0.75 and values 1.0 and 0.4, both on channel 2, the sum is 0.25 + 0.3
    // = 0.55 and the result (1, 1, 0.55, 1).
    bool received[4] = {false, false, false, false};
    const LightProbeTetrahedron& tetrahedron = probes.tetrahedra[sample.index];
    for (int32_t v = 0; v < tetrahedron.GetProbeCount(); ++v)
    {
        const int32_t probe = tetrahedron.probes[v];
        if (probe < 0 || probe >= probes.occlusionCount)
            continue;
        const ProbeOcclusionEntry& entry = probes.occlusion[probe];
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t channel = entry.channels[k];
            if (channel < 0 || channel >= 4)
                continue;
            sum[channel] += sample.weights[v] * entry.occlusion[k];
            received[channel] = true;
        }
    }
    for (int32_t c = 0; c < 4; ++c)
        if (!received[c])
            sum[c] = 1.0f;
    return Vector4f(sum[0], sum[1], sum[2], sum[3]);
}

void ProbeOcclusionTracker::Apply(NodeBatchContext& context, const RenderNode& node, const LightProbeDrawData& probes)
{
    const Vector4f value = Compute(node, probes);
    // The limit is on the squared distance, so 1e-10 means values closer than about 1e-5 share a
    // run. m_Last starts as ones, but m_HasLast makes the first node write regardless.
    const float dx = value.x - m_Last.x, dy = value.y - m_Last.y, dz = value.z - m_Last.z, dw = value.w - m_Last.w;
    if (m_HasLast && dx * dx + dy * dy + dz * dz + dw * dw <= 1e-10f)
        return;
    FlushIfPending(context);
    SetDynamicVector(context.GetPendingValues(), Names().probesOcclusion, value, 0);
    m_Last = value;
    m_HasLast = true;
}

// Extents are half sizes, so 0.5 / extent is one over the full size. With centre x 10 and extent
// 2, the minimum is 8 and the inverse 0.25, and x = 11 maps to (11 - 8) * 0.25 = 0.75 of the box.
// Callers flush first, since this only stages values.
void ProbeVolumeTracker::Set(NodeBatchContext& context, const LightProbeProxyVolumeRecord& record, bool present)
{
    const BatchValueNames& names = Names();
    DynamicPropertySheet& sheet = context.GetPendingValues();
    const Vector3f& c = record.centre;
    const Vector3f& e = record.extents;
    SetDynamicVector(sheet, names.probeVolumeMin, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 0.0f), 0);
    // The default record's infinite extents would pass the length test, so it is the present flag
    // that gives it an inverse size of ones.
    const bool sized = present && e.x * e.x + e.y * e.y + e.z * e.z > 1e-10f;
    SetDynamicVector(sheet, names.probeVolumeSizeInv,
                     sized ? Vector4f(0.5f / e.x, 0.5f / e.y, 0.5f / e.z, 0.0f) : Vector4f(1.0f, 1.0f, 1.0f, 0.0f), 0);
    sheet.SetMatrix(names.probeVolumeWorldToObject, record.worldToObject);
    SetDynamicVector(sheet, names.probeVolumeParams,
                     Vector4f(present ? 1.0f : 0.0f, record.localSpace ? 1.0f : 0.0f, record.texelSize, 0.0f), 0);
    sheet.SetTextureBinding(names.probeVolumeSH, record.texture, kTextureDimension3D);
}

void ProbeVolumeTracker::ResetOnDevice(NodeBatchContext& context, const LightProbeProxyVolumeRecord& defaults)
{
    FlushIfPending(context);
    Set(context, defaults, false);
    context.ApplyPendingValues();
    // Nodes with index -1 now match what the device holds and do not end a run just to set the
    // defaults again.
    m_Last = -1;
}

void ProbeVolumeTracker::Apply(NodeBatchContext& context, const RenderNode& node,
                               const LightProbeProxyVolumeRecord* volumes, int32_t volumeCount,
                               const LightProbeProxyVolumeRecord& defaults)
{
    const int32_t index = node.lightProbeProxyVolumeIndex;
    // Only the index is compared, not the record behind it. If the volume array or its contents
    // change, call ResetOnDevice before adding more nodes.
    if (index == m_Last)
        return;
    const bool present = index >= 0 && index < volumeCount && volumes != nullptr;
    FlushIfPending(context);
    Set(context, present ? volumes[index] : defaults, present);
    m_Last = index;
}

// The texture id is copied when this is called, so the table's built-in textures must be set by
// then. The other fields keep their initializers.
LightProbeProxyVolumeRecord MakeDefaultProxyVolumeRecord(const BuiltinShaderParamValues& builtins)
{
    LightProbeProxyVolumeRecord record;
    record.texture = builtins.textures[kBuiltinTextureGray].textureID;
    return record;
}

void SetLegacyLightmapMatrix(NodeBatchContext& context, const RenderNode& node)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Only the baked lightmap index counts here; a dynamic lightmap alone gives the identity
    // matrix.
    const bool lightmapped = node.lightmapIndex < 0xFFFE && !node.IsStaticallyBatched();
    if (lightmapped)
    {
        // Elements 0 and 5 are the diagonal, 12 and 13 the translation. With (0.5, 0.25, 0.1,
        // 0.2), the coordinate (1, 1) becomes (0.6, 0.45).
        const Vector4f& st = node.lightmapScaleOffset;
        matrix.m_Data[0] = st.x;
        matrix.m_Data[5] = st.y;
        matrix.m_Data[12] = st.z;
        matrix.m_Data[13] = st.w;
    }
    // There is no check for an unchanged matrix, so every call ends the pending run; calling this
    // per node means runs of one.
    FlushIfPending(context);
    context.GetPendingValues().SetMatrix(Names().lightmapMatrix, matrix);
}
