/*
 * Draws one forward list: object entries become pass records, and sorted records become batched
 * draws, with projectors slotted in by render queue. RenderForwardList gathers the settings,
 * PrepareForwardShaderRenderLoop builds a light block and the pass records for the entries and
 * sorts them, and RunForwardShaderRenderLoop cuts the sorted records into ranges that ForwardJob
 * draws. The jobs share the loop object as const, so its flags, textures and records must be final
 * before they start; what a job changes sits in its scratch. Light blocks come before records,
 * because additive passes depend on them. Shadow maps are rendered between preparing and running,
 * and released after the run.
 */
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"

#include "Runtime/Textures/LightmapSettings.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/SharedLightmapSettingsData.h"

namespace
{
// Index values from 0xFFFE up count as no lightmap, so 0xFFFD is the highest index that
// IsLightmapped accepts.
constexpr uint16_t kFirstNoLightmap = 0xFFFE;
constexpr int32_t kLightTypeDirectional = 1;
constexpr int32_t kCameraTargetNoViewportOffset = 3;
constexpr uint32_t kClearColor = 1u, kClearDepth = 2u;

// Null means no query was installed, which IsBuildDynamicBatchingEnabled reads as batching
// allowed.
DynamicBatchingQuery s_DynamicBatchingQuery = nullptr;

// ForwardJob binds its lightmap reference to this when the loop captured no settings, so the calls
// that take the reference need no null case.
const SharedLightmapSettingsData kNoLightmaps{};

// lightmapIndex alone decides: a node that has just a dynamicLightmapIndex goes through pass
// selection as not lightmapped.
bool IsLightmapped(const RenderNode& node)
{
    return node.lightmapIndex < kFirstNoLightmap;
}

// Undoes the packing in AppendForwardPassRecords: mode 4 is stored as 0x400 and read back as 4.
// The stored byte is unsigned, so a mode of -1 would come back as 255.
int32_t LightModeOf(uint32_t recordFlags)
{
    return static_cast<int32_t>((recordFlags >> kForwardPassLightModeShift) & 0xFFu);
}

ShadowMaskLightInfo ShadowMaskInfoOf(const ActiveLight& light)
{
    ShadowMaskLightInfo info;
    info.occlusionMaskChannel = light.occlusionMaskChannel;
    info.lightmappingMask = static_cast<uint32_t>(light.lightmappingMask);
    info.lightmapBakeType = light.bakeType;
    return info;
}

// One job's own state: its copy of the pass context, its range of pass records and where it starts
// among the projector nodes.
class ForwardShaderRenderLoopScratch final : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit ForwardShaderRenderLoopScratch(const PassApplyContext& context)
        : ArgScratch(MemLabel::TempJobAlloc), passContext(context)
    {
    }

    // When m_GlobalProperties is null, ForwardJob points it at a sheet of its own, which changes
    // just this copy. A sheet that is already set stays shared between the jobs.
    PassApplyContext passContext;
    // Start of a half-open range in loop.passes: with 251 records per job, the second job starts
    // at 251 and ends before 502.
    uint32_t firstRecord = 0;
    uint32_t recordCount = 0;
    // An index into the whole node queue, not an offset from the first projector.
    uint32_t projectorStart = 0;
    // The highest render queue the walk had reached before this range, or the start of the list's
    // queue window for the first job.
    int32_t startQueue = 0;
    // Excluded upper bound of the queue window; it limits the projectors drawn after the last
    // record.
    int32_t windowEnd = 0;
    bool shadowMixing = false;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    // Set on one job alone, so that the projectors left after the final record are drawn once.
    bool last = false;
};

// Projector nodes follow the renderer nodes of the queue, sorted by render queue (their layer).
struct ProjectorRange
{
    uint32_t begin;
    uint32_t end;
};
ProjectorRange ProjectorsOf(const RenderNodeQueue& queue)
{
    // With 300 renderer nodes and 4 projector nodes the range is 300 to 304, end excluded. Without
    // projectors begin equals end, and the loops that walk the range stop at once.
    const uint32_t begin = static_cast<uint32_t>(queue.GetRendererNodeCount());
    return ProjectorRange{begin, begin + static_cast<uint32_t>(queue.GetProjectorNodeCount())};
}

void DrawProjectorNode(RenderNodeQueue& queue, uint32_t index, PassApplyContext& passContext)
{
    // An instanced batch may have left this keyword on, and the projector is drawn through its own
    // callback instead of the batch.
    passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
    const RenderNode& node = queue.GetNode(index);
    // drawCustom wins when both callbacks are set; a node with neither draws nothing.
    if (node.drawCustom != nullptr)
        node.drawCustom(queue, index, 0, 0, 0);
    else if (node.drawOne != nullptr)
        node.drawOne(queue, index, 0, 0);
}

void RestoreScissor(GfxDevice& device, bool enabled, const RectInt& rect)
{
    // Puts back the state ForwardJob found at its start. Switching the scissor off in both cases
    // would lose a rectangle set before the job.
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

// The forward comparison's view of a light block.
DrawStateLights DrawStateLightsOf(const ForwardLightsBlock& block)
{
    // The lights and fades are handed on as pointers, so the view holds only while the block stays
    // in place. ForwardJob builds it after lightBlocks has stopped growing.
    DrawStateLights lights;
    lights.mainLight = block.mainLight;
    lights.mainFade = block.mainLightFade;
    lights.pixelCount = block.pixelLightCount;
    lights.vertexCount = block.vertexLightCount;
    lights.boundaryFades[0] = block.firstVertexLightBlend;
    lights.boundaryFades[1] = block.lastVertexLightBlend;
    lights.lights = reinterpret_cast<const void* const*>(block.GetLights());
    lights.fades = block.GetFades();
    return lights;
}

// The ambient coefficients a base pass gets from its light block, handed on only when they change.
class BlockAmbientTracker
{
public:
    // Works for a run of base-pass records: neighbours with identical coefficients cost one
    // comparison and leave the batch untouched.
    void Apply(NodeBatchContext& batch, const SphericalHarmonicsL2& sh)
    {
        static_assert(sizeof(sh.sh) == sizeof(m_Last), "27 coefficients");
        // m_Last starts as zeros, so without m_HasLast a first object whose coefficients are all
        // zero would look unchanged and its values would not be sent. The comparison is bitwise:
        // 0.0 against -0.0 counts as a change and costs one extra set.
        if (m_HasLast && std::memcmp(m_Last, sh.sh, sizeof(m_Last)) == 0)
            return;
        std::memcpy(m_Last, sh.sh, sizeof(m_Last));
        m_HasLast = true;
        SetAmbientValuesForDraw(batch, m_Last);
    }

private:
    float m_Last[kSphericalHarmonicsFloats] = {};
    bool m_HasLast = false;
};

// What the light constants bind of a default light texture (all zero without one).
LightCookieTexture LightTextureOf(const Texture* texture)
{
    if (texture == nullptr)
        return LightCookieTexture();
    return LightCookieTexture{texture->GetTextureID(), texture->GetDataWidth(), texture->GetDataHeight(),
                              texture->GetDimension(), texture->GetFilterMode(), texture->GetWrapMode()};
}

// A name without a built-in slot gives a negative index, and the value is then dropped without an
// error.
void SetBuiltinVector(BuiltinShaderParamValues& builtins, const char* name, const Vector4f& value)
{
    const int32_t slot = FindBuiltinVectorSlot(name);
    if (slot >= 0)
        builtins.SetVector(slot, value);
}

// A list's entries cycle through a few shaders with the same inputs: the records the last entry of
// a shader (with its entry sub-shader, lightmapping and need of additive passes) got are kept, one
// slot per shader by its address, and copied for the next such entry instead of choosing the
// sub-shader and filtering every pass again. Entries whose material disables pass tags, and
// shaders with more usable passes than a slot holds, always take the full path.
class PassRecordCache
{
public:
    // Returns the number of records added, zero included. It leaves loop.passes and the entry's
    // sub-shader as AppendForwardPassRecords would, whether or not the slot matched.
    int32_t Append(ForwardShaderRenderLoop& loop, uint32_t entryIndex, const Lumaform::RuntimeShader& shader,
                   const RenderNode& node, const SharedMaterialData* material, const ForwardLoopSettings& settings)
    {
        RenderObjectEntry& entry = loop.entries[entryIndex];
        // The material is not part of a slot's key, so records filtered by its disabled tags must
        // neither be stored for other materials nor be taken from them.
        if (material != nullptr && !material->m_DisabledPassTags.empty())
            return AppendForwardPassRecords(loop, entryIndex, shader, node, material, settings);
        const bool lightmapped = IsLightmapped(node);
        const bool additional = HasAdditivePasses(loop.GetLights(entryIndex));
        // Dropping the low six bits spreads aligned addresses: 0x1240 becomes 73, and 73 % 16 is
        // slot 9. Two shaders that share a slot push each other out, which costs time but not
        // correctness, since the full address is compared next.
        Slot& slot = m_Slots[(reinterpret_cast<uintptr_t>(&shader) >> 6) % kSlots];
        // The loop settings also steer the choice of passes but are not compared: a cache lives
        // for one PrepareForwardShaderRenderLoop call, where they do not change.
        if (slot.shader == &shader && slot.entrySubShader == entry.subShaderIndex && slot.lightmapped == lightmapped &&
            slot.additional == additional)
        {
            // A hit has to store the chosen sub-shader too, because ForwardJob builds the draw
            // state word from the entry. The single-job flag needs no such copy: the full path
            // that filled the slot already set it on the loop.
            entry.subShaderIndex = slot.subShader;
            for (int32_t i = 0; i < slot.count; ++i)
                loop.passes.push_back(ForwardPassEntry{slot.passes[i], entryIndex, slot.flags[i]});
            return slot.count;
        }
        // Read before the call below overwrites it. Keyed by the chosen index instead, the slot
        // would not match the next entry that arrives with -1.
        const int16_t entrySubShader = entry.subShaderIndex;
        // Kept as an index, since appending can move the array.
        const size_t first = loop.passes.size();
        const int32_t added = AppendForwardPassRecords(loop, entryIndex, shader, node, material, settings);
        // Emptied before the size test, so a shader with five usable passes leaves a free slot
        // behind and takes the full path again next time.
        slot.shader = nullptr;
        if (added > kSlotPasses)
            return added;
        slot.shader = &shader;
        slot.entrySubShader = entrySubShader;
        slot.lightmapped = lightmapped;
        slot.additional = additional;
        slot.subShader = entry.subShaderIndex;   // the entry's own again when none was chosen
        // Zero is stored as well: the next matching entry then learns without any filtering that
        // it has nothing to draw.
        slot.count = added;
        for (int32_t i = 0; i < added; ++i)
        {
            slot.passes[i] = loop.passes[first + i].pass;
            slot.flags[i] = loop.passes[first + i].flags;
        }
        return added;
    }

private:
    static constexpr int32_t kSlots = 16, kSlotPasses = 4;
    struct Slot
    {
        // Null marks an empty slot; it cannot equal the address of a shader passed in by
        // reference.
        const Lumaform::RuntimeShader* shader = nullptr;
        int16_t entrySubShader = 0;
        int16_t subShader = 0;
        bool lightmapped = false;
        bool additional = false;
        int32_t count = 0;
        // Only the first count elements of both arrays are written; the rest stay uninitialised
        // and must not be read.
        Lumaform::Pass* passes[kSlotPasses];
        uint32_t flags[kSlotPasses];
    };
    Slot m_Slots[kSlots];
};

// The records visit entries, nodes, light blocks and material slots in sort order: scattered
// memory, the nodes written by the preparation jobs on other processors. A record's loads start a
// few records ahead, one dependent step per distance (its entry; then its node, whole, and light
// offset; then its light block, material slot and mesh data), so that each step reads what the
// step before brought in and the record itself finds all of it in the cache. Inlined always (see
// PrefetchRenderNode).
constexpr uint32_t kFetchEntryAhead = 6, kFetchNodeAhead = 4, kFetchSlotsAhead = 2;

[[gnu::always_inline]] inline void PrefetchRecord(const ForwardShaderRenderLoop& loop, const RenderNodeQueue& queue,
                                                  uint32_t r, uint32_t end)
{
    // At record 10 this fetches the entry of record 16, the node of record 14 and the light block
    // of record 12. The tests against end keep the look-ahead inside the job's own range, and so
    // inside the pass list for the last job.
    if (r + kFetchEntryAhead < end)
        __builtin_prefetch(&loop.entries[loop.passes[r + kFetchEntryAhead].entryIndex]);
    if (r + kFetchNodeAhead < end)
    {
        const uint32_t entryIndex = loop.passes[r + kFetchNodeAhead].entryIndex;
        PrefetchRenderNode(queue.GetNode(loop.entries[entryIndex].nodeIndex));
        __builtin_prefetch(&loop.lightOffsets[entryIndex]);
    }
    if (r + kFetchSlotsAhead < end)
    {
        const uint32_t entryIndex = loop.passes[r + kFetchSlotsAhead].entryIndex;
        const RenderObjectEntry& entry = loop.entries[entryIndex];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        // The block's header: its harmonics and, past them, the light counts and the first lights.
        const uint8_t* block = loop.lightBlocks.data() + loop.lightOffsets[entryIndex];
        // Steps by 64 bytes, one cache line on common processors, over the header and the first
        // two pointers after it.
        for (size_t offset = 0; offset < sizeof(ForwardLightsBlock) + 2 * sizeof(void*); offset += 64)
            __builtin_prefetch(block + offset);
        // The same bound ForwardJob tests before it reads the material, so no address past the
        // node's material array is formed.
        if (entry.materialIndex < node.materialCount)
            __builtin_prefetch(&node.materials[entry.materialIndex]);
        if (node.typeData != nullptr)
            __builtin_prefetch(node.typeData);
    }
}
}  // namespace

// A null shader and one without a runtime shader both fall back to the default. The default is not
// checked here, so callers test the result, as PrepareForwardShaderRenderLoop does.
const Lumaform::RuntimeShader* GetDrawnRuntimeShader(const Shader* shader)
{
    const Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime : Shader::GetDefaultRuntimeShader();
}

// Null is accepted and brings back the default. The pointer is a plain static read without a lock,
// so it should not be changed while another thread renders a list.
void SetBuildDynamicBatchingQuery(DynamicBatchingQuery query)
{
    s_DynamicBatchingQuery = query;
}

bool IsBuildDynamicBatchingEnabled()
{
    return s_DynamicBatchingQuery == nullptr || s_DynamicBatchingQuery();
}

// The entries are copied because choosing a sub-shader writes into them; the caller's list keeps
// its own indices.
ForwardShaderRenderLoop::ForwardShaderRenderLoop(RenderLoopContext& loopContext, const RenderObjectList& list)
    : Arg(MemLabel::TempJobAlloc),
      context(loopContext),
      entries(list, MemLabel::TempJobAlloc),
      lightOffsets(MemLabel::TempJobAlloc),
      lightBlocks(MemLabel::TempJobAlloc),
      passes(MemLabel::TempJobAlloc),
      proxyVolumes(MemLabel::TempJobAlloc)
{
    // Paired with the release in the destructor, so the context reference held here lasts as long
    // as the loop itself.
    context.Retain();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    // Gives back the reference PrepareForwardShaderRenderLoop got from GetSharedData; the pointer
    // stays null when there were no lightmap settings.
    if (lightmaps != nullptr)
        lightmaps->Release();
    context.Release();
}

// An index already chosen for the entry wins, then the forward path, then the vertex path. With no
// forward sub-shader and a vertex one at 2, an entry of -1 yields 2 and vertexLit true. The result
// can be -1, so the caller must check it.
int32_t SelectForwardSubShader(const Lumaform::RuntimeShader& shader, int32_t entrySubShader, bool lightmapped,
                               bool vertexLitList, bool& vertexLit)
{
    // Stays false for an index the entry brought along, even in a vertex-lit list;
    // AppendForwardPassRecords therefore combines it with the list's own setting.
    vertexLit = false;
    if (entrySubShader != -1)
        return entrySubShader;
    const int32_t forward = shader.m_SubShaderForPath[Lumaform::kRenderPathForward];
    if (!vertexLitList && forward != -1)
        return forward;
    // There is no second fallback: a lightmapped node whose shader lacks the VertexLM path gets
    // -1, even where the plain vertex path exists.
    const int32_t vertex = shader.m_SubShaderForPath[lightmapped ? Lumaform::kRenderPathVertexLM : Lumaform::kRenderPathVertex];
    vertexLit = vertex != -1;
    return vertex;
}

bool IsForwardPassUsable(bool softVegetation, int32_t requiredOptions, int32_t lightMode, bool lightmapped,
                         bool rgbmAllowed, bool vertexLitList, bool hasAdditionalPixelLights,
                         const SharedMaterialData* material)
{
    if ((requiredOptions & Lumaform::kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    // A node fits one of the three vertex modes: Vertex without a lightmap, VertexLMRGBM with a
    // lightmap where RGBM is allowed, and VertexLM with one where it is not. This keeps a shader
    // that offers several variants from being lit twice.
    if (vertexLitList)
    {
        switch (lightMode)
        {
            case kLightModeAlways:
                break;
            case kLightModeVertex:
                if (lightmapped)
                    return false;
                break;
            case kLightModeVertexLM:
                if (!lightmapped || rgbmAllowed)
                    return false;
                break;
            case kLightModeVertexLMRGBM:
                if (!lightmapped || !rgbmAllowed)
                    return false;
                break;
            default:
                return false;
        }
    }
    else if (lightMode != kLightModeAlways && lightMode != kLightModeForwardBase &&
             !(lightMode == kLightModeForwardAdd && hasAdditionalPixelLights))
        return false;
    // The range test guards the table lookup. A mode outside the table has no tag value to
    // compare, so a material cannot disable it here.
    if (material != nullptr && lightMode >= 0 && lightMode < kLightModeCount)
    {
        const ShaderTagID tag = kLightModeTagValueIDs[lightMode];
        for (const ShaderTagID& disabled : material->m_DisabledPassTags)
            if (disabled == tag)
                return false;
    }
    return true;
}

// Needs the entry's light block in place, because the number of pixel lights decides whether
// additive passes count. Returns how many records were added; with no fitting sub-shader it
// returns 0 and leaves the entry as it was.
int32_t AppendForwardPassRecords(ForwardShaderRenderLoop& loop, uint32_t entryIndex, const Lumaform::RuntimeShader& shader,
                                 const RenderNode& node, const SharedMaterialData* material,
                                 const ForwardLoopSettings& settings)
{
    RenderObjectEntry& entry = loop.entries[entryIndex];
    const bool lightmapped = IsLightmapped(node);
    bool vertexLit = false;
    const int32_t subShader = SelectForwardSubShader(shader, entry.subShaderIndex, lightmapped, settings.vertexLitList, vertexLit);
    if (subShader < 0 || subShader >= shader.GetSubShaderCount())
        return 0;
    // Stored in the loop's copy of the entry, where ForwardJob and PassRecordCache read it back.
    entry.subShaderIndex = static_cast<int16_t>(subShader);
    const bool vertexLitEntry = settings.vertexLitList || vertexLit;
    // An additive pass is drawn once per pixel light, so with no such light it would be a record
    // that draws nothing and would still mark the object as having several passes.
    const bool additional = !vertexLitEntry && HasAdditivePasses(loop.GetLights(entryIndex));
    const Lumaform::SubShader& passes = shader.GetSubShader(subShader);

    auto usable = [&](const Lumaform::Pass& pass) {
        return IsForwardPassUsable(settings.softVegetation, pass.m_Flags, pass.m_State.m_LightMode, lightmapped,
                                   settings.rgbmLightmapsAllowed, vertexLitEntry, additional, material);
    };
    // Counted ahead of the main loop because the first record already carries the "multiple" flag.
    // Counting stops at two, as more makes no difference to the flag.
    int32_t drawn = 0;
    for (int32_t i = 0; i < passes.GetPassCount() && drawn < 2; ++i)
        drawn += usable(*passes.GetPass(i)) ? 1 : 0;

    const uint32_t common = (drawn > 1 ? kForwardPassMultiple : 0u) | (lightmapped ? kForwardPassLightmapOrProbes : 0u);
    int32_t added = 0;
    // The index has eight bits in the flags, so passes beyond index 255 get no record.
    for (int32_t i = 0; i < passes.GetPassCount() && i <= static_cast<int32_t>(kForwardPassIndexMask); ++i)
    {
        Lumaform::Pass& pass = *passes.GetPass(i);
        if (!usable(pass))
            continue;
        // Pass 2 with light mode 4, as the first record of an unlightmapped object with one usable
        // pass, packs to 0x01000402. "First" means the first usable pass, which need not be pass
        // 0.
        uint32_t flags = static_cast<uint32_t>(i) | (static_cast<uint32_t>(pass.m_State.m_LightMode & 0xFF) << kForwardPassLightModeShift) |
                         common | (added == 0 ? kForwardPassFirst : 0u);
        if (pass.m_Kind == Lumaform::kPassGrab)
        {
            // One grab pass anywhere in the list sets the loop's flag, and
            // RunForwardShaderRenderLoop then keeps all records in one job.
            flags |= kForwardPassGrab;
            loop.flags |= kForwardLoopSingleJob;
        }
        loop.passes.push_back(ForwardPassEntry{&pass, entryIndex, flags});
        ++added;
    }
    return added;
}

// Copies the volume data so that the jobs read the loop's records and not the manager. A true
// result can come with an empty array; ForwardJob then still applies the default volume values.
bool CaptureProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& out)
{
    // Cleared before the early return, so a false result leaves no records from an earlier
    // capture.
    out.clear();
    const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager();
    if (volumes == nullptr || !volumes->AreVolumesSupported())
        return false;
    const dynamic_array<LightProbeProxyVolumeRenderData>& data = volumes->GetRenderData();
    out.resize_uninitialized(data.size());
    for (size_t i = 0; i < data.size(); ++i)
    {
        LightProbeProxyVolumeRecord& record = out[i];
        // The array was resized without initialising, so the whole record is reset before the
        // fields below are filled in.
        record = LightProbeProxyVolumeRecord{};
        record.texture = static_cast<uint32_t>(data[i].textureID);
        record.texelSize = data[i].texelSize;
        record.centre = data[i].gridCentre;
        record.extents = data[i].gridExtents;
        record.worldToObject = data[i].worldToVolume;
        record.localSpace = data[i].usesLocalSpace;
    }
    return true;
}

// Runs before the jobs start and returns a loop whose reference the caller owns;
// RunForwardShaderRenderLoop takes that reference over and releases it.
ForwardShaderRenderLoop* PrepareForwardShaderRenderLoop(RenderLoopContext& context, const RenderObjectList& list,
                                                        const ForwardLoopSettings& settings)
{
    ForwardShaderRenderLoop* loop = VEXRA_NEW(ForwardShaderRenderLoop, MemLabel::TempJobAlloc)(context, list);
    loop->opaque = settings.list.opaque;
    // The lightmaps as they are now, held until the loop ends: a change on the main thread while
    // the loop draws works on a copy.
    if (LightmapSettings* lightmapSettings = GetLightmapSettingsIfExists())
    {
        loop->lightmaps = lightmapSettings->GetSharedData();
        loop->bakedLightmapDecode = lightmapSettings->GetBakedLightmapDecodeValues();
    }
    loop->realtimeLightmapDecode = LightmapSettings::GetRealtimeLightmapDecodeValues();
    loop->reflectionProbes.Capture();
    loop->lightProbes = BuildLightProbeContext();
    loop->proxyVolumesOn = CaptureProxyVolumeRecords(loop->proxyVolumes);
    const size_t count = loop->entries.size();
    // Left uninitialised because the entry loop below writes each offset before using it. On the
    // early return the offsets stay unset, but there are no records to lead to them.
    loop->lightOffsets.resize_uninitialized(count);
    // A starting guess of eight lights per object, each with a pointer and a fade: 96 extra bytes
    // per entry with 8-byte pointers. Objects with more lights just make the buffer grow.
    loop->lightBlocks.reserve(count * (sizeof(ForwardLightsBlock) + 8 * (sizeof(void*) + sizeof(float))));
    loop->passes.reserve(count * 2);
    if (context.renderNodes == nullptr || count == 0)
        return loop;

    // The scene's per-object light lists are made by the preparation jobs.
    static const dynamic_array<ActiveLight> kNoLights(MemLabel::TempJobAlloc);
    static const PerObjectLightLists kNoLists(MemLabel::TempJobAlloc);
    SharedRendererScene* scene = context.scene;
    // The wait must come before the first read of the lights, the light lists and the nodes, since
    // the preparation jobs write them.
    if (scene != nullptr)
        JobFence::Sync(scene->GetPreparationFence());
    const dynamic_array<ActiveLight>& lights = scene != nullptr ? scene->GetActiveLights() : kNoLights;
    const ActiveLightSummary summary = scene != nullptr ? scene->GetActiveLightSummary() : ActiveLightSummary{};
    const PerObjectLightLists& lists = scene != nullptr ? scene->GetLightLists() : kNoLists;

    ForwardLightsSettings lightSettings;
    // A limit of 0 leaves a vertex-lit list without per-pixel lights, whatever pixelLightCount the
    // caller passed.
    lightSettings.pixelLightLimit = settings.vertexLitList ? 0 : settings.pixelLightCount;
    lightSettings.flags = settings.vertexLitList ? kForwardLightsVertexLit : 0u;

    RenderNodeQueue& queue = *context.renderNodes;
    // Lives for this call only, which is what allows its slots to ignore the settings.
    PassRecordCache records;
    loop->shadowSettings = settings.shadowSettings;
    // Lights that are null, have a negative shadow slot or have no owner are passed over. If that
    // leaves nothing to note, loop->shadows stays empty and RenderForwardList takes its path
    // without shadow maps.
    auto noteReceiver = [&](const ActiveLight* light, const RenderNode& node) {
        // Records are keyed by the owning light: a light record without an owner casts no shadow here.
        if (light == nullptr || light->shadowSlot < 0 || light->light == nullptr || light->light->ownerInstanceID == 0)
            return;
        AddShadowReceiver(loop->shadows, ForwardShadowLightOf(*light), node.worldBounds, context.worldToCamera,
                          settings.shadowDistance);
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderObjectEntry& entry = loop->entries[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        ForwardLightsObject object;
        object.layer = node.layer;
        object.bounds = node.worldBounds;
        object.rendererFlags = node.rendererFlags;
        // object.sh points at this local, so the pointer is good only for the SelectForwardLights
        // call in the same iteration.
        SphericalHarmonicsL2 nodeCoefficients;
        AmbientProbeTracker::Compute(node, loop->lightProbes.data, nodeCoefficients.sh);
        object.sh = &nodeCoefficients;
        const PerObjectLightLists::Run run = lists.GetNodeLights(entry.nodeIndex);
        // Stored as a byte offset and not as a pointer, because lightBlocks can move while later
        // entries are added.
        loop->lightOffsets[i] = static_cast<uint32_t>(
            SelectForwardLights(loop->lightBlocks, run.first, run.count, lights, summary, object, lightSettings));
        if (settings.shadows && (node.rendererFlags & RendererFlags::kReceiveShadows) != 0)
        {
            // This reference is valid until the next SelectForwardLights call, which may move the
            // buffer. The main light and the per-pixel lights are noted; vertex lights receive no
            // shadow.
            const ForwardLightsBlock& block = loop->GetLights(i);
            noteReceiver(block.mainLight, node);
            for (int32_t l = 0; l < block.pixelLightCount; ++l)
                noteReceiver(block.GetLights()[l], node);
        }
        const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(entry.shader);
        // The entry keeps its light block but gets no record, so the jobs do not visit it.
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        // An index past the node's materials gives null. Records are still made for such an entry,
        // and ForwardJob passes over them.
        const SharedMaterialData* material =
            entry.materialIndex < node.materialCount ? node.materials[entry.materialIndex].sharedMaterialData : nullptr;
        records.Append(*loop, i, *runtime, node, material, settings);
    }

    // The sort starts after the last record is appended, because it works in place on the array
    // and reads the entries through raw pointers. It runs here directly, not as a scheduled job,
    // so the order is final on return.
    const ForwardPassSortInput input{loop->entries.data(), queue.GetNodes(), settings.list.opaque};
    // The camera's main opaque list is much the same from frame to frame: its last order is tried
    // first (the list drawn after a deferred path has its own order, and keeps none).
    if (settings.list.opaque && context.owner != nullptr && !settings.list.afterDeferred)
        SortForwardOpaquePassesFromLastOrder(input, loop->passes.data(), loop->passes.size(),
                                             context.owner->lastOpaqueOrder);
    else if (settings.list.opaque)
        SortForwardOpaquePasses(input, loop->passes.data(), loop->passes.size());
    else
        SortForwardTransparentPasses(input, loop->passes.data(), loop->passes.size());
    return loop;
}

// Takes over the caller's reference and drops it at the end. A caller that needs the loop
// afterwards must retain it first, as RenderForwardList does for the shadows.
void RunForwardShaderRenderLoop(ForwardShaderRenderLoop* loop, const ForwardLoopSettings& settings)
{
    RenderLoopContext& context = loop->context;
    GfxDevice& device = CurrentGraphicsDevice();
    RenderNodeQueue* queue = context.renderNodes;

    // 1.-3. The view, the target, the ambient values and the camera's callbacks before the list.
    device.SetViewMatrix(context.worldToCamera);
    if (context.camera != nullptr && settings.list.clearCamera)
    {
        context.camera->Clear(false);
        context.camera->DrawStereoOcclusionMesh();
    }
    const RenderSettings* renderSettings = GetRenderSettings();
    if (renderSettings != nullptr)
        renderSettings->SetupAmbient(device.GetBuiltinParamValues());
    if (context.camera != nullptr && queue != nullptr)
        ExecuteCameraEvent(*context.camera, loop->opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha,
                           GetDefaultPassContext(), *queue);

    // 4. Batching.
    const bool onJobQueue = GfxDeviceAsyncCommand::RunsOnJobQueue(device);
    // Dynamic batching is left off where the device runs the work on the job queue. The flag has
    // to be set before Execute, because the jobs see the loop as const.
    if (settings.dynamicBatching && !settings.list.afterDeferred && !onJobQueue)
        loop->flags |= kForwardLoopDynamicBatching;
    loop->flags |= kForwardLoopInstancing;
    // Looked up once here and stored as plain values, so the jobs do not have to ask the settings
    // or the texture table.
    loop->spotCookie = LightTextureOf(renderSettings != nullptr ? renderSettings->GetSpotCookie() : nullptr);
    loop->attenuation = LightTextureOf(FindBuiltinTexture("VexraAttenuation"));

    // 5. The jobs: at least 128 records each, one when a pass must see the whole list.
    const int32_t records = static_cast<int32_t>(loop->passes.size());
    const int32_t limit = (loop->flags & kForwardLoopSingleJob) != 0 ? 1 : GfxDeviceAsyncCommand::GetRenderJobLimit(device);
    // With 1000 records and a limit of 4 this gives 1000 / 4 + 1 = 251 per job, hence 4 jobs, the
    // last with 247 records. The added 1 keeps the division below from exceeding the limit. With
    // 100 records the minimum of 128 takes over and one job results.
    const int32_t perJob = std::max(records / std::max(limit, 1) + 1, int32_t(GfxDeviceAsyncCommand::kMinItemsPerRenderJob));
    // Zero records still make one job; it has an empty range and draws the window's projectors.
    const int32_t jobs = std::max(1, (records + perJob - 1) / perJob);
    // The opaque and transparent windows meet without overlapping, so a projector's layer falls in
    // one of them and the two lists do not both draw it.
    const int32_t windowStart = loop->opaque ? 0 : kLastOpaqueRenderQueue + 1;
    const int32_t windowEnd = loop->opaque ? kLastOpaqueRenderQueue + 1 : kRenderQueueEnd;
    const ProjectorRange projectors = queue != nullptr ? ProjectorsOf(*queue) : ProjectorRange{0, 0};

    PassApplyContext passContext = GetDefaultPassContext();
    passContext.m_RenderingIsJobified = onJobQueue;
    // The lightmap decode values go on the shared sheet here, before the jobs read it (a job without
    // one sets them on its own).
    if (passContext.m_GlobalProperties != nullptr)
        SetLightmapHDRDecodeValues(loop->bakedLightmapDecode, loop->realtimeLightmapDecode,
                                   *passContext.m_GlobalProperties);
    dynamic_array<ForwardShaderRenderLoopScratch*> scratches(MemLabel::TempJobAlloc);
    scratches.reserve(static_cast<size_t>(jobs));
    // The first job of a transparent list also starts at the first projector; ForwardJob then
    // skips those whose layer lies below its start queue.
    uint32_t projector = projectors.begin;
    int32_t queueReached = windowStart;
    for (int32_t j = 0; j < jobs; ++j)
    {
        auto* scratch = VEXRA_NEW(ForwardShaderRenderLoopScratch, MemLabel::TempJobAlloc)(passContext);
        scratch->firstRecord = static_cast<uint32_t>(j * perJob);
        // The last job takes what is left, which may be less than perJob.
        scratch->recordCount = static_cast<uint32_t>(std::min(perJob, records - j * perJob));
        // Where the job begins among the projector nodes: where one job walking every record would
        // be after the previous job's last record, so that the projectors before this job's first
        // queue are drawn by this job, once.
        if (j > 0 && !context.projectorsSuppressed && queue != nullptr)
        {
            const RenderObjectEntry& previous = loop->entries[loop->passes[scratch->firstRecord - 1].entryIndex];
            if (previous.renderQueue > queueReached)
            {
                queueReached = previous.renderQueue;
                // With projectors at layers 2000, 2450 and 3000 and a previous record in queue
                // 2450, the first two are passed and this job starts at the third. The comparison
                // must stay the same as in ForwardJob's record loop, or a projector at a job
                // boundary would be drawn twice or not at all.
                while (projector < projectors.end && queue->GetNode(projector).layer <= queueReached)
                    ++projector;
            }
        }
        scratch->projectorStart = projector;
        scratch->startQueue = queueReached;
        scratch->windowEnd = windowEnd;
        scratch->shadowMixing = false;   // no lightmap settings record a shadow-mask mode yet
        scratch->targetWidth = static_cast<int32_t>(context.pixelViewport.width);
        scratch->targetHeight = static_cast<int32_t>(context.pixelViewport.height);
        scratch->last = j == jobs - 1;
        scratches.push_back(scratch);
    }
    GfxDeviceAsyncCommand::Execute(device, jobs, &ForwardJob,
                                   reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch* const*>(scratches.data()), loop,
                                   JobFence());
    for (ForwardShaderRenderLoopScratch* scratch : scratches)
        scratch->Release();

    // 6. The view again and the callbacks after the list.
    device.SetViewMatrix(context.worldToCamera);
    if (context.camera != nullptr && queue != nullptr)
        ExecuteCameraEvent(*context.camera, loop->opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha,
                           GetDefaultPassContext(), *queue);
    // Drops the reference handed over by the caller. The loop may be destroyed here, so nothing
    // below may touch it.
    loop->Release();
}

// Draws one range of records. A record either joins the open batch, or flushes it and applies new
// state; additive records draw at once, light by light. The order is flush, then state, then node,
// since a batch holds nodes that belong to the state applied before.
void ForwardJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    auto& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(base);
    const auto& loop = *static_cast<const ForwardShaderRenderLoop*>(arg);
    GfxDevice& device = *scratch.device;
    RenderLoopContext& context = loop.context;
    // A queue is required here; RenderForwardList returns before building a loop when there is
    // none.
    RenderNodeQueue& queue = *context.renderNodes;
    PassApplyContext& passContext = scratch.passContext;

    // 1. Scissor state, batching context, trackers and the job's defaults.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    // Declared ahead of the batch on purpose: the pass context may point at this sheet, so it has
    // to be destroyed after the batch that uses that context.
    ShaderPropertySheet jobProperties(MemLabel::TempJobAlloc);
    if (passContext.m_GlobalProperties == nullptr)
    {
        passContext.m_GlobalProperties = &jobProperties;
        SetLightmapHDRDecodeValues(loop.bakedLightmapDecode, loop.realtimeLightmapDecode, jobProperties);
    }
    NodeBatchContext batch(passContext, queue, (loop.flags & kForwardLoopDynamicBatching) != 0,
                           (loop.flags & kForwardLoopInstancing) != 0, passContext.m_RenderingIsJobified, device);
    LightmapSTTracker lightmapST;
    LODFadeTracker lodFade;
    BlockAmbientTracker ambient;
    ReflectionProbeTracker reflections;
    NodeReflectionProbeData probeRecord;
    // No real node is expected at this index, so the first record fetches its reflection probe
    // data.
    uint32_t probeNode = UINT32_MAX;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    // The job puts known defaults on the device first, since it cannot count on the values an
    // earlier job or list left there.
    SetProbeValuesOnDevice(probeRecord, builtins);
    ProbeVolumeTracker volumeTracker;
    const LightProbeProxyVolumeRecord volumeDefaults = MakeDefaultProxyVolumeRecord(builtins);
    if (loop.proxyVolumesOn)
        volumeTracker.ResetOnDevice(batch, volumeDefaults);
    // Scale 1 and offset 0 leave lightmap coordinates as they are until a node brings its own.
    SetBuiltinVector(builtins, "vexra_LightmapST", Vector4f(1, 1, 0, 0));
    SetBuiltinVector(builtins, "vexra_DynamicLightmapST", Vector4f(1, 1, 0, 0));
    SetBuiltinVector(builtins, "vexra_LODFade", Vector4f(0, 0, 0, 0));
    // Dereferences m_GlobalProperties, so it must come after the step that supplies a sheet when
    // the pointer was null.
    LightShaderState lightState{builtins, passContext.m_EnabledKeywords, *passContext.m_GlobalProperties};
    DrawPassState drawState{passContext, builtins};
    const SharedLightmapSettingsData& lightmaps = loop.lightmaps != nullptr ? *loop.lightmaps : kNoLightmaps;

    // 2. The projector nodes this job may draw.
    const ProjectorRange projectors = ProjectorsOf(queue);
    uint32_t projector = std::max(scratch.projectorStart, projectors.begin);
    int32_t currentQueue = scratch.startQueue;
    // Skips projectors below the window, such as opaque ones at the start of a transparent list.
    // The test is strict, so a projector exactly at the start queue is kept.
    while (projector < projectors.end && queue.GetNode(projector).layer < currentQueue)
        ++projector;

    // 3. The records.
    DrawState applied;
    DrawStateLights appliedLights;
    bool haveApplied = false;
    bool previousWasAdd = false;
    const uint32_t end = scratch.firstRecord + scratch.recordCount;
    for (uint32_t r = scratch.firstRecord; r < end; ++r)
    {
        PrefetchRecord(loop, queue, r, end);
        const ForwardPassEntry& record = loop.passes[r];
        const RenderObjectEntry& entry = loop.entries[record.entryIndex];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        SharedMaterialData* material =
            entry.materialIndex < node.materialCount ? node.materials[entry.materialIndex].sharedMaterialData : nullptr;
        if (material == nullptr)
            continue;

        // Entering a higher queue first draws the batched nodes, then the projectors up to and
        // including that queue. A projector at layer 2450 thus comes after records of queue 2000
        // and before those of 2450.
        if (entry.renderQueue > currentQueue)
        {
            batch.Flush();
            if (!context.projectorsSuppressed)
                while (projector < projectors.end && queue.GetNode(projector).layer <= entry.renderQueue)
                {
                    DrawProjectorNode(queue, projector++, passContext);
                    // The projector's callback may have changed passes and constants, so the next
                    // record has to apply its state from scratch.
                    haveApplied = false;
                }
            currentQueue = entry.renderQueue;
        }

        const ForwardLightsBlock& block = loop.GetLights(record.entryIndex);
        const DrawStateLights lights = DrawStateLightsOf(block);
        DrawState next;
        next.material = material;
        next.pass = record.pass;
        next.stateWord = MakeDrawStateWord(entry.subShaderIndex, node);
        next.lightmapIndices = MakeLightmapWord(node);
        next.lights = &lights;
        const int32_t lightMode = LightModeOf(record.flags);
        const bool isAdd = lightMode == kLightModeForwardAdd;
        // An additive record changes light constants for each of its draws, so neither it nor the
        // record after it can reuse applied state. Otherwise a record merges when its state
        // compares equal and the batch accepts the node.
        const bool changed = !haveApplied || isAdd || previousWasAdd || CompareDrawStateForward(applied, next) ||
                             !CanMergeIntoBatch(batch, node, node.batchFlags);
        previousWasAdd = isAdd;
        if (changed)
        {
            // The waiting nodes must be drawn before any state below changes, or they would be
            // drawn with this record's state.
            batch.Flush();
            applied = next;
            // The lights view is local to this iteration, so it is copied and the kept state is
            // pointed at the copy; otherwise the next comparison would read a dead local.
            appliedLights = lights;
            applied.lights = &appliedLights;
            haveApplied = true;
            // Just the sign picks the keywords: a fade of 0.4 gives 1, -0.3 gives -1 and 0 gives
            // 0. The exact value follows per node through lodFade.
            batch.SetLODFadeKeywordsForSign(node.lodFade > 0.0f ? 1.0f : node.lodFade < 0.0f ? -1.0f : 0.0f);
            batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
        }

        // From here to the volume tracker, values are applied for merged records too, because
        // nodes sharing a batch can differ in them.
        lightmapST.Apply(batch, node);
        if (lightMode == kLightModeVertexLM || lightMode == kLightModeVertexLMRGBM)
            SetLegacyLightmapMatrix(batch, node);
        lodFade.Apply(batch, node.lodFade);
        if (lightMode == kLightModeForwardBase)
            ambient.Apply(batch, block.sh);
        // Neighbouring records of one node, such as its several passes, reuse the probe data
        // fetched for the first.
        if (entry.nodeIndex != probeNode)
        {
            probeNode = entry.nodeIndex;
            loop.reflectionProbes.GetNodeData(node, probeRecord);
        }
        reflections.Apply(batch, probeRecord);
        if (loop.proxyVolumesOn)
            volumeTracker.Apply(batch, node, loop.proxyVolumes.data(), static_cast<int32_t>(loop.proxyVolumes.size()),
                                volumeDefaults);

        const int32_t passIndex = static_cast<int32_t>(record.flags & kForwardPassIndexMask);
        const RenderNodeReference reference{entry.nodeIndex, entry.subMeshIndex};
        // An additive record is drawn on its own once per pixel light and does not enter the
        // batch.
        if (isAdd)
        {
            SetRenderNodeLightmaps(lightmaps, node.lightmapIndex, node.dynamicLightmapIndex, drawState);
            const ActiveLight* const* pixelLights = block.GetLights();
            const float* fades = block.GetFades();
            // With fades of 1, 1 and 1 and a blend of 0.25, the third light is drawn at 0.25. A
            // lone light is also the last one and gets the blend as well.
            for (int32_t i = 0; i < block.pixelLightCount; ++i)
            {
                const ActiveLight& light = *pixelLights[i];
                // The last per-pixel light is the transition light: faded by its blend.
                const float fade = fades[i] * (i == block.pixelLightCount - 1 ? block.firstVertexLightBlend : 1.0f);
                SetupAdditiveLightConstants(light, lightState, loop.spotCookie, loop.attenuation, fade);
                // Also called for lights without an owner, with id 0, which noteReceiver does not
                // record.
                if (!loop.shadows.empty())
                    ApplyForwardShadow(loop.shadows, light.light != nullptr ? light.light->ownerInstanceID : 0,
                                       loop.shadowSettings, builtins, passContext.m_EnabledKeywords,
                                       *passContext.m_GlobalProperties);
                SetLightShadowMask(scratch.shadowMixing, ShadowMaskInfoOf(light), lightmaps, node.lightmapIndex, drawState);
                // A directional light is not bounded in space, so only the other types are limited
                // to a screen rectangle.
                const bool local = light.lightType != kLightTypeDirectional;
                if (local)
                    SetLightScissorRect(light, 0, context.pixelViewport,
                                        context.cameraTargetMode != kCameraTargetNoViewportOffset, device);
                batch.DrawSingle(*material, entry.shader, *record.pass, passIndex, reference, false);
                // Restored after each local light, so that a following directional light or record
                // is not clipped to its rectangle.
                if (local)
                    RestoreScissor(device, scissorWasOn, savedScissor);
            }
            continue;
        }
        // A merged record skips all of this: its lights, lightmaps and pass compared equal to
        // those already applied.
        if (changed)
        {
            switch (lightMode)
            {
                case kLightModeForwardBase:
                    SetupBaseLightConstants(block, lightState, loop.spotCookie, loop.attenuation);
                    if (!loop.shadows.empty())
                        ApplyForwardShadow(loop.shadows,
                                           block.mainLight != nullptr && block.mainLight->light != nullptr
                                               ? block.mainLight->light->ownerInstanceID
                                               : 0,
                                           loop.shadowSettings, builtins, passContext.m_EnabledKeywords,
                                           *passContext.m_GlobalProperties);
                    // Without a main light the keyword is turned off explicitly, since an earlier
                    // record may have left it on.
                    if (block.mainLight != nullptr)
                        SetLightShadowMask(scratch.shadowMixing, ShadowMaskInfoOf(*block.mainLight), lightmaps,
                                           node.lightmapIndex, drawState);
                    else
                        passContext.m_EnabledKeywords.Disable(kKeywordShadowsShadowmask);
                    break;
                case kLightModeVertex:
                case kLightModeVertexLM:
                case kLightModeVertexLMRGBM:
                    // The vertex lights are set up with an identity world matrix in place, not
                    // with whatever matrix the last draw left.
                    device.SetWorldMatrix(Matrix4x4f::identity);
                    SetupVertexLitLights(block, lightState);
                    break;
                default:
                    break;
            }
            SetRenderNodeLightmaps(lightmaps, node.lightmapIndex, node.dynamicLightmapIndex, drawState);
            uint32_t batchFlags = node.batchFlags;
            // Takes instancing away from lightmapped nodes for this pass. The change is made on a
            // local copy, so the node's own flags stay as they are for other passes and jobs.
            if ((record.flags & kForwardPassLightmapOrProbes) != 0)
                batchFlags &= ~kRenderNodeInstancing;
            batch.ApplyPass(*material, entry.shader, *record.pass, passIndex, batchFlags,
                            (record.flags & kForwardPassMultiple) != 0);
        }
        // Reached by merged and newly applied records alike. The last nodes added are drawn by the
        // flush after the loop.
        batch.AddNode(reference);
    }

    // 4. The end of the job; the last one draws the projector nodes left in the window.
    batch.Flush();
    passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
    batch.SetNegativeScaleSign(false);
    RestoreScissor(device, scissorWasOn, savedScissor);
    // Projectors between two jobs' ranges belong to the later job, so only the last job draws what
    // remains up to the window's end. With no records at all, currentQueue is still the start
    // queue and the whole window is drawn here.
    if (scratch.last && !context.projectorsSuppressed)
    {
        while (projector < projectors.end && queue.GetNode(projector).layer < currentQueue)
            ++projector;
        while (projector < projectors.end && queue.GetNode(projector).layer < scratch.windowEnd)
            DrawProjectorNode(queue, projector++, passContext);
    }
}

// Entry point for one list: settings, preparation, optional shadow maps, then the draw.
void RenderForwardList(RenderLoopContext& context, RenderObjectList& list, CullResults& cullResults,
                       const ForwardListFlags& flags)
{
    if (context.renderNodes == nullptr)
        return;
    // An empty list still clears the camera when asked to and draws the projectors of its window.
    if (list.empty() && context.renderNodes->GetProjectorNodeCount() == 0 && !flags.clearCamera)
        return;
    ForwardLoopSettings settings;
    settings.list = flags;
    // Without quality settings the defaults of ForwardLoopSettings stay in force.
    if (const QualitySettings* quality = GetQualitySettingsIfExists())
    {
        settings.pixelLightCount = quality->GetCurrent().pixelLightCount;
        settings.softVegetation = quality->GetCurrent().softVegetation;
    }
    // The device reports no RGBM lightmap pass support: "VERTEXLM" passes serve lightmapped nodes.
    settings.rgbmLightmapsAllowed = false;
    settings.vertexLitList = cullResults.sceneParameters.renderingPath == kRenderingPathVertexLit;
    if (settings.vertexLitList)
        settings.pixelLightCount = 0;
    settings.dynamicBatching = IsBuildDynamicBatchingEnabled();
    // The camera test also protects the shadow path further down, which dereferences
    // context.camera: with shadows off no receiver is noted, and the function returns before
    // reaching it.
    settings.shadows = cullResults.shadowsEnabled && !settings.vertexLitList && context.camera != nullptr;
    settings.shadowDistance = cullResults.shadowCullCamera.shadowDistance;
    if (const QualitySettings* quality = GetQualitySettingsIfExists())
    {
        // Soft shadows need a quality level of at least 2 and a shadow distance above zero.
        settings.shadowSettings.softAllowed = quality->GetCurrent().shadows >= 2 && quality->GetShadowDistance() > 0.0f;
        settings.shadowSettings.stableFit = quality->GetCurrent().shadowProjection == kShadowProjectionStableFit;
    }
    ForwardShaderRenderLoop* loop = PrepareForwardShaderRenderLoop(context, list, settings);
    // No light noted a receiver, so there are no maps to render. RunForwardShaderRenderLoop uses
    // up the loop's reference, and nothing is left to release.
    if (loop->shadows.empty())
    {
        RunForwardShaderRenderLoop(loop, settings);
        return;
    }
    // The shadow maps before the list's jobs; the ones no cache keeps go back after them.
    const ShadowMapCameraValues values =
        ShadowMapCameraValuesOf(*context.camera, context.pixelViewport.width, context.pixelViewport.height);
    // Must finish setting up the maps before the run, because the jobs look up each light's shadow
    // in loop->shadows.
    RenderForwardShadows(loop->shadows, cullResults, context.shadowCache, values, GetDefaultPassContext(), context.camera,
                         settings.shadowSettings);
    // RunForwardShaderRenderLoop releases one reference; this second one keeps the shadow records
    // alive until they are given back below.
    loop->Retain();
    RunForwardShaderRenderLoop(loop, settings);
    ReleaseForwardShadows(loop->shadows);
    // Cleared on the default context, so that whatever is drawn next with it does not start with
    // this list's shadow keywords.
    ClearShadowKeywords(GetDefaultPassContext().m_EnabledKeywords);
    loop->Release();
}
