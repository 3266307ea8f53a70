/*
 * Draws the nodes of a scene, or the entries of an already gathered list, in one of two ways:
 * depth only, through each slot's shadow caster pass, or with all passes of a sub-shader chosen
 * under a replacement spec. Either way the material slots are walked into flat entries, sorted by
 * a packed key, split into contiguous ranges and drawn by jobs. The jobs share one
 * reference-counted pass object holding the entries and the view matrix, while each has a scratch
 * with its own range and pass context. Sorting must come before the split, since the depth job
 * merges only neighbouring entries.
 */
#include "Runtime/RenderLoops/DepthPass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
constexpr uint32_t kShadowCastingModeMask = 0xC0u;   // renderer flags bits 6-7: 3 is shadows only
constexpr int32_t kEntriesPerJob = 256;

const Lumaform::RuntimeShader* DrawnRuntimeOf(const Shader* shader)
{
    return GetDrawnRuntimeShader(shader);
}

// The material's sort id, as the render loop's entries take it: the low 12 bits of its owner.
uint32_t MaterialSortID(const SharedMaterialData& material)
{
    return static_cast<uint32_t>(material.m_OwnerInstanceID) & 0xFFFu;
}

// Computes just the z component of the transformed point. The matrix is stored column by column,
// so its z row sits at elements 2, 6, 10 and 14; with the identity, the point (1, 2, 5) gives 5.
float ViewDepth(const Matrix4x4f& m, const Vector3f& p)
{
    return p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
}

// What both entry kinds are built from: one (node, material slot) pair with its sub-shader.
struct SlotChoice
{
    uint32_t nodeIndex;
    int32_t slot;
    const SharedMaterialData* material;
    Shader* shader;   // the shader that draws (the replacement, else the material's)
    int32_t subShader;
    // On a scene walk this is the view depth of the node's bounds centre; on a list walk it is the
    // entry's stored sortDistance.
    float depth;
};

// Walks the scene's nodes (every slot) or the list's entries (their slot), calling visit for every
// slot whose material has a sub-shader under spec.
template <class Visit>
void WalkSlots(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
               const Matrix4x4f& worldToCamera, bool skipShadowsOnly, Visit visit)
{
    RenderNodeQueue& queue = scene.GetRenderNodeQueue();
    const ReplacementShaderSpec lookup{spec.shader != nullptr ? DrawnRuntimeOf(spec.shader) : nullptr, spec.tag};
    auto one = [&](uint32_t nodeIndex, int32_t slot, float depth) {
        const RenderNode& node = queue.GetNode(nodeIndex);
        // A list entry brings its own slot number, which may lie past the materials the node has
        // now; such a slot is skipped before the array is indexed.
        if (slot >= node.materialCount)
            return;
        const SharedMaterialData* material = node.materials[slot].sharedMaterialData;
        Shader* shader = nullptr;
        const int32_t subShader = ChooseSlotSubShader(material, lookup, spec.shader, shader);
        // The shader pointer is written only when a sub-shader is found, so a negative index has
        // to leave before the choice is handed on.
        if (subShader < 0)
            return;
        visit(SlotChoice{nodeIndex, slot, material, shader, subShader, depth}, node);
    };
    if (list == nullptr)
    {
        const int32_t count = queue.GetRendererNodeCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
            // Both bits must be set for the skip: a masked value of 0x40 or 0x80 alone is still
            // drawn. The list walk below doesn't make this test and takes its entries as they
            // come.
            if (skipShadowsOnly && (node.rendererFlags & kShadowCastingModeMask) == kShadowCastingModeMask)
                continue;
            const float depth = ViewDepth(worldToCamera, node.worldBounds.GetCenter());
            for (int32_t slot = 0; slot < node.materialCount; ++slot)
                one(static_cast<uint32_t>(i), slot, depth);
        }
        return;
    }
    for (const RenderObjectEntry& entry : *list)
        one(entry.nodeIndex, entry.materialIndex, entry.sortDistance);
}

// The slot's custom queue wins when it is zero or more. Otherwise the queue comes from the
// material's own shader, even when a replacement draws. That runtime shader can be used without a
// null test because ChooseSlotSubShader has already refused materials that lack one.
int32_t SlotQueue(const RenderNode& node, const SlotChoice& choice)
{
    const int32_t custom = node.materials[choice.slot].customRenderQueue;
    if (custom >= 0)
        return custom;
    const Lumaform::RuntimeShader* own = DrawnRuntimeOf(choice.material->m_SourceShader);
    return own->GetQueue(own->m_ActiveSubShader);
}

// Keeps only the sign of the fade: 0.25 gives 1, -0.25 gives 3 and 0 gives 0.
uint32_t LODFadeMode(float lodFade)
{
    return lodFade > 0.0f ? 1u : lodFade < 0.0f ? 3u : 0u;
}

// The pass object of both passes: the entries and what every job reads.
template <class Entry>
class DepthOrReplacementPass final : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DepthOrReplacementPass(SharedRendererScene& owner)
        : Arg(MemLabel::TempJobAlloc), scene(owner), entries(MemLabel::TempJobAlloc)
    {
        // The pass holds the scene by reference and the jobs read its node queue through it, so
        // the scene is retained here and released only when the pass object is destroyed.
        scene.Retain();
    }
    ~DepthOrReplacementPass() override { scene.Release(); }

    SharedRendererScene& scene;
    dynamic_array<Entry> entries;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    bool dynamicBatching = false;
    bool instancing = true;   // the depth pass's second batching flag, always on
};
using DepthPass = DepthOrReplacementPass<DepthPassEntry>;
using ReplacementPass = DepthOrReplacementPass<ReplacementPassEntry>;

// What one job owns: a copy of the pass context, whose keywords the job changes while it draws,
// and the half-open range from first to first + count in the shared entries.
class DepthOrReplacementPassScratch final : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit DepthOrReplacementPassScratch(const PassApplyContext& context)
        : ArgScratch(MemLabel::TempJobAlloc), passContext(context)
    {
    }
    PassApplyContext passContext;
    uint32_t first = 0;
    uint32_t count = 0;
};

void DepthJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    auto& scratch = *static_cast<DepthOrReplacementPassScratch*>(base);
    const auto& pass = *static_cast<const DepthPass*>(arg);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = pass.scene.GetRenderNodeQueue();
    NodeBatchContext batch(scratch.passContext, queue, pass.dynamicBatching, pass.instancing,
                           scratch.passContext.m_RenderingIsJobified, device);
    LODFadeTracker lodFade;
    device.SetViewMatrix(pass.worldToCamera);
    // Depth is drawn here with shadow caster passes, so the bias vector is zeroed to keep a value
    // set for shadow rendering from shifting it. A negative slot means there is no such vector to
    // write.
    const int32_t biasSlot = FindBuiltinVectorSlot("vexra_LightShadowBias");
    if (biasSlot >= 0)
        device.GetBuiltinParamValues().SetVector(biasSlot, Vector4f(0, 0, 0, 0));

    DrawState applied;
    // Until a first pass has been applied there is nothing valid to compare with, so the first
    // drawn entry always takes the apply branch.
    bool haveApplied = false;
    for (uint32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const DepthPassEntry& entry = pass.entries[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const SharedMaterialData& material = *node.materials[entry.materialIndex].sharedMaterialData;
        int32_t passIndex = 0;
        // The entry doesn't store the pass or its index, so both are looked up again from the
        // shader and sub-shader.
        Lumaform::Pass* caster = entry.shader->GetShadowCasterPassForSubShader(entry.subShaderIndex, passIndex);
        if (caster == nullptr)
            continue;
        DrawState next;
        next.material = &material;
        next.pass = caster;
        next.stateWord = MakeDrawStateWord(entry.subShaderIndex, node);
        next.lightmapIndices = MakeLightmapWord(node);
        lodFade.Apply(batch, node.lodFade);
        if (!haveApplied || CompareDrawState(applied, next) || !CanMergeIntoBatch(batch, node, node.batchFlags))
        {
            // The nodes gathered so far belong to the state applied before, so they are drawn
            // before keywords, scale sign or pass change. Flushing later would draw them with the
            // next entry's state.
            batch.Flush();
            const uint32_t mode = LODFadeMode(node.lodFade);
            // Turns the mode back into a bare sign: a fade of -0.4 becomes mode 3 and then -1.0,
            // so the size of the fade plays no part in the keyword choice.
            batch.SetLODFadeKeywordsForSign(mode == 1 ? 1.0f : mode == 3 ? -1.0f : 0.0f);
            batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
            batch.ApplyPass(material, entry.shader, *caster, passIndex, node.batchFlags, false);
            applied = next;
            haveApplied = true;
        }
        batch.AddNode(MaterialSlotReference(node, entry.nodeIndex, entry.materialIndex));
    }
    // The loop flushes only when the state changes, so the last run of nodes is still waiting
    // here.
    batch.Flush();
    scratch.passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
}

// Draws entry by entry in sorted order, without merging: each entry runs through all passes of its
// sub-shader before the next begins. Unlike the depth job, it reads the fade copied into the entry
// at build time, not the node's.
void ReplacementJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    auto& scratch = *static_cast<DepthOrReplacementPassScratch*>(base);
    const auto& pass = *static_cast<const ReplacementPass*>(arg);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = pass.scene.GetRenderNodeQueue();
    NodeBatchContext batch(scratch.passContext, queue, pass.dynamicBatching, false,
                           scratch.passContext.m_RenderingIsJobified, device);
    LODFadeTracker lodFade;
    device.SetViewMatrix(pass.worldToCamera);
    for (uint32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const ReplacementPassEntry& entry = pass.entries[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const SharedMaterialData& material = *node.materials[entry.materialIndex].sharedMaterialData;
        // A null shader in the entry means that no replacement was given, and the material's own
        // shader draws.
        Shader* shader = entry.shader != nullptr ? entry.shader : material.m_SourceShader;
        const Lumaform::RuntimeShader* runtime = DrawnRuntimeOf(shader);
        // The index is checked against the shader that actually draws, so one past its last
        // sub-shader skips the entry instead of reading out of range.
        if (runtime == nullptr || entry.subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        lodFade.Apply(batch, entry.lodFade);
        batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
        const Lumaform::SubShader& subShader = runtime->GetSubShader(entry.subShaderIndex);
        const RenderNodeReference reference = MaterialSlotReference(node, entry.nodeIndex, entry.materialIndex);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            batch.DrawSingle(material, shader, *subShader.GetPass(p), p, reference, false);
    }
    scratch.passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
}

// Steps 2-5 of running either pass: the jobs over the sorted entries, then the references dropped.
template <class Pass>
void RunPassJobs(Pass* pass, GfxDeviceAsyncCommand::JobFunction job, const PassApplyContext& passContext)
{
    GfxDevice& device = CurrentGraphicsDevice();
    const int32_t n = static_cast<int32_t>(pass->entries.size());
    const int32_t jobs = GetDepthPassJobCount(GfxDeviceAsyncCommand::GetRenderJobLimit(device), n);
    dynamic_array<DepthOrReplacementPassScratch*> scratches(MemLabel::TempJobAlloc);
    PassApplyContext copy = passContext;
    copy.m_RenderingIsJobified = GfxDeviceAsyncCommand::RunsOnJobQueue(device);
    // The division rounds down and the last job takes the remainder. With 700 entries and 3 jobs
    // each is 233: the ranges start at 0, 233 and 466, and the last one holds 234. An empty pass
    // has no jobs, hence the guard against dividing by zero.
    const int32_t each = jobs > 0 ? n / jobs : 0;
    for (int32_t i = 0; i < jobs; ++i)
    {
        auto* scratch = VEXRA_NEW(DepthOrReplacementPassScratch, MemLabel::TempJobAlloc)(copy);
        scratch->first = static_cast<uint32_t>(i * each);
        scratch->count = static_cast<uint32_t>(i == jobs - 1 ? n - i * each : each);
        scratches.push_back(scratch);
    }
    GfxDeviceAsyncCommand::Execute(device, jobs, job,
                                   reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch* const*>(scratches.data()), pass,
                                   JobFence());
    // Drops the references this function holds on the scratches and on the pass it was given.
    // Neither it nor its caller may touch them afterwards.
    for (DepthOrReplacementPassScratch* scratch : scratches)
        scratch->Release();
    pass->Release();
}

bool PassDynamicBatching(const PassApplyContext& passContext)
{
    // Reads the caller's context as it stands, before RunPassJobs sets the jobified flag in its
    // own copy.
    return IsBuildDynamicBatchingEnabled() && !passContext.m_RenderingIsJobified;
}

void RenderDepthPass(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                     bool noBatching, PassApplyContext& passContext, const Matrix4x4f& worldToCamera)
{
    auto* pass = VEXRA_NEW(DepthPass, MemLabel::TempJobAlloc)(scene);
    pass->worldToCamera = worldToCamera;
    pass->dynamicBatching = PassDynamicBatching(passContext) && !noBatching;
    BuildDepthPassEntries(scene, list, spec, worldToCamera, pass->entries);
    // Brings entries with like state together, which the depth job needs because it compares each
    // entry only with the state last applied.
    SortDepthPassEntries(pass->entries);
    RunPassJobs(pass, &DepthJob, passContext);
}

void RenderReplacementPass(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                           PassApplyContext& passContext, const Matrix4x4f& worldToCamera)
{
    auto* pass = VEXRA_NEW(ReplacementPass, MemLabel::TempJobAlloc)(scene);
    pass->worldToCamera = worldToCamera;
    pass->dynamicBatching = PassDynamicBatching(passContext);
    BuildReplacementPassEntries(scene, list, spec, worldToCamera, pass->entries);
    SortReplacementPassEntries(pass->entries);
    RunPassJobs(pass, &ReplacementJob, passContext);
}

// The world-to-camera matrix of the current camera: the device's view matrix.
const Matrix4x4f& CurrentWorldToCamera()
{
    return CurrentGraphicsDevice().GetViewMatrix();
}
}  // namespace

RenderNodeReference MaterialSlotReference(const RenderNode& node, uint32_t nodeIndex, int32_t slot)
{
    // For a statically batched node, slots beyond its last sub-mesh draw that last one again: with
    // 2 sub-meshes starting at 10, slot 5 becomes 1 and refers to sub-mesh 11. A count of zero
    // leaves the slot unclamped.
    if (node.staticBatchSubMeshCount != 0 && slot > node.staticBatchSubMeshCount - 1)
        slot = node.staticBatchSubMeshCount - 1;
    return RenderNodeReference{nodeIndex, node.staticBatchFirstSubMesh + static_cast<uint32_t>(slot)};
}

int32_t ChooseSlotSubShader(const SharedMaterialData* material, const ReplacementShaderSpec& lookup, Shader* replacement,
                            Shader*& shader)
{
    if (material == nullptr)
        return -1;
    // The material's own shader must be usable even when a replacement will draw, because the
    // sub-shader lookup starts from it. On each -1 return the shader argument is left untouched.
    const Lumaform::RuntimeShader* own = DrawnRuntimeOf(material->m_SourceShader);
    if (own == nullptr || own->GetSubShaderCount() == 0)
        return -1;
    const int32_t subShader = GetReplacementSubShaderIndex(*own, lookup, material);
    if (subShader >= 0)
        shader = replacement != nullptr ? replacement : material->m_SourceShader;
    return subShader;
}

uint64_t MakeDepthPassSortKey(const RenderNode& node, uint32_t materialSortID, float depth, int32_t subShader)
{
    uint32_t depthBits;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    // Statically batched nodes sort by the low 14 bits of their type word. Other nodes share the
    // largest value, 0x3FFF, and so come after them within a sub-shader, ordered next by depth.
    const uint64_t batch = node.staticBatchSubMeshCount != 0 ? (node.typeWord & 0x3FFFu) : 0x3FFFu;
    // From the top down the key holds sub-shader (bits 56-63), batch (42-55), depth (32-41),
    // material (24-31), first sub-mesh (16-23) and type word (0-15). Depth keeps the float's top
    // 10 bits: sign, exponent and one mantissa bit. So 1.0 and 1.25 both give 254, 1.5 gives 255
    // and 2.0 gives 256, while negative depths sort after positive ones. The material loses its
    // lowest bit, so ids 6 and 7 compare equal.
    return static_cast<uint64_t>(node.typeWord & 0xFFFFu) |
           (static_cast<uint64_t>(node.staticBatchFirstSubMesh & 0xFFu) << 16) |
           (static_cast<uint64_t>((materialSortID >> 1) & 0xFFu) << 24) |
           (static_cast<uint64_t>(depthBits >> 22) << 32) | (batch << 42) |
           (static_cast<uint64_t>(static_cast<uint32_t>(subShader) & 0xFFu) << 56);
}

void BuildDepthPassEntries(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                           const Matrix4x4f& worldToCamera, dynamic_array<DepthPassEntry>& out)
{
    WalkSlots(scene, list, spec, worldToCamera, true, [&](const SlotChoice& choice, const RenderNode& node) {
        // Slots queued after the opaque range are left out of the depth pass; the replacement
        // builder has no such limit.
        if (SlotQueue(node, choice) > kLastOpaqueRenderQueue)
            return;
        int32_t passIndex = 0;
        if (choice.shader == nullptr || choice.shader->GetShadowCasterPassForSubShader(choice.subShader, passIndex) == nullptr)
            return;
        out.push_back(DepthPassEntry{MakeDepthPassSortKey(node, MaterialSortID(*choice.material), choice.depth, choice.subShader),
                                     choice.nodeIndex, choice.subShader, choice.shader, choice.slot});
    });
}

void BuildReplacementPassEntries(SharedRendererScene& scene, const RenderObjectList* list, const ReplacementPassSpec& spec,
                                 const Matrix4x4f& worldToCamera, dynamic_array<ReplacementPassEntry>& out)
{
    WalkSlots(scene, list, spec, worldToCamera, false, [&](const SlotChoice& choice, const RenderNode& node) {
        ReplacementPassEntry entry;
        entry.sortKey = MakeDepthPassSortKey(node, MaterialSortID(*choice.material), choice.depth, choice.subShader);
        entry.nodeIndex = choice.nodeIndex;
        entry.subShaderIndex = choice.subShader;
        // Stores the spec's shader, which may be null, rather than the resolved one;
        // ReplacementJob falls back to the material's shader.
        entry.shader = spec.shader;
        entry.materialIndex = choice.slot;
        entry.lodFade = node.lodFade;
        entry.sortingValue = static_cast<int32_t>(node.sortingValue);
        entry.groupWord = node.sortingGroupWord;
        entry.canvasOrder = node.canvasOrder;
        out.push_back(entry);
    });
}

void SortDepthPassEntries(dynamic_array<DepthPassEntry>& entries)
{
    SortRenderLoopList(entries.begin(), entries.end(), [](const DepthPassEntry& a, const DepthPassEntry& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        // Slots of one node can share a key, so the slot number settles their order.
        return a.materialIndex < b.materialIndex;
    });
}

void SortReplacementPassEntries(dynamic_array<ReplacementPassEntry>& entries)
{
    SortRenderLoopList(entries.begin(), entries.end(), [](const ReplacementPassEntry& a, const ReplacementPassEntry& b) {
        // The sorting value outranks the whole key and is compared as unsigned, so -1 becomes
        // 0xFFFFFFFF and sorts last. On a full tie of value and key, the higher canvas order goes
        // first.
        const uint32_t sa = static_cast<uint32_t>(a.sortingValue), sb = static_cast<uint32_t>(b.sortingValue);
        if (sa != sb)
            return sa < sb;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.canvasOrder > b.canvasOrder;
    });
}

int32_t GetDepthPassJobCount(int32_t renderJobLimit, int32_t count)
{
    if (count <= 0)
        return 0;
    // Adds one job for each full 256 entries, up to the limit: 255 entries give 1, 256 give 2, and
    // 1000 give 4, or 2 under a limit of 2. Even a limit of zero leaves one job for a non-empty
    // pass.
    return std::max(1, std::min(renderJobLimit, count / kEntriesPerJob + 1));
}

void RenderDepthPassForScene(SharedRendererScene& scene, const ReplacementPassSpec& spec, bool noBatching,
                             PassApplyContext& passContext)
{
    if (scene.GetRenderNodeQueue().GetRendererNodeCount() == 0)
        return;
    // The null list selects the walk over the whole scene. The view matrix is the one set on the
    // device at the time of the call, so the caller must have set the camera's first.
    RenderDepthPass(scene, nullptr, spec, noBatching, passContext, CurrentWorldToCamera());
}

void RenderDepthPassForList(const RenderObjectList& list, SharedRendererScene& scene, const ReplacementPassSpec& spec,
                            bool noBatching, PassApplyContext& passContext)
{
    if (list.empty())
        return;
    RenderDepthPass(scene, &list, spec, noBatching, passContext, CurrentWorldToCamera());
}

void RenderReplacementPassForScene(SharedRendererScene& scene, Shader* shader, const char* tagName,
                                   PassApplyContext& passContext)
{
    if (scene.GetRenderNodeQueue().GetRendererNodeCount() == 0)
        return;
    // A null tag name gives a default tag id instead of a lookup.
    const ReplacementPassSpec spec{shader, tagName != nullptr ? GetShaderTagID(tagName) : ShaderTagID{}};
    RenderReplacementPass(scene, nullptr, spec, passContext, CurrentWorldToCamera());
}

void RenderReplacementPassForList(const RenderObjectList& list, SharedRendererScene& scene,
                                  const ReplacementPassSpec& spec, PassApplyContext& passContext)
{
    if (list.empty())
        return;
    RenderReplacementPass(scene, &list, spec, passContext, CurrentWorldToCamera());
}

void RenderDepthPassForList(RenderLoopContext& context, RenderObjectList& list)
{
    if (context.scene == nullptr || list.empty())
        return;
    // Unlike the overloads above, this one takes the view matrix from the loop context, not the
    // device, and draws with the default pass context. The empty spec means that no replacement
    // shader is used.
    RenderDepthPass(*context.scene, &list, ReplacementPassSpec{}, false, GetDefaultPassContext(), context.worldToCamera);
}

void RenderReplacementPassForList(RenderLoopContext& context, RenderObjectList& list, Shader* shader, ShaderTagID tag)
{
    if (context.scene == nullptr || list.empty())
        return;
    RenderReplacementPass(*context.scene, &list, ReplacementPassSpec{shader, tag}, GetDefaultPassContext(),
                          context.worldToCamera);
}
