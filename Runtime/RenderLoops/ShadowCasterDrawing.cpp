/*
 * Draws a light's shadow casters into its shadow map, split over draw jobs. RenderShadowMap waits
 * for the set-up job, acquires the texture and sets the light's position values;
 * RenderShadowCasters then walks the light's views: cascades, cube faces or the single spot view.
 * For each view the caster ranges are cut into slices, and each slice becomes a job that filters,
 * sorts and batches its own draws. The jobs read one shared header, while each has its own copy of
 * the pass context. Device state changed on the way is saved first and put back at the end.
 */
#include "Runtime/RenderLoops/ShadowCasterDrawing.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Sets how many jobs are worth starting, not a hard limit per job: when fewer jobs are allowed,
// each takes more ranges.
constexpr int32_t kRangesPerDrawJob = 128;
constexpr uint32_t kCasterModeMask = 0xC0u;   // renderer flags bits 6-7
constexpr uint32_t kCasterTwoSided = 0x80u;   // mode 2
// Keeps bits 40 to 63 of a sort key. Two draws that differ there need a new pass; differences in
// depth, sub-mesh or type word alone do not force one.
constexpr uint64_t kStateBits = ~((uint64_t(1) << 40) - 1);   // shader and two-sidedness
constexpr int32_t kCullOff = 0;

// One draw to sort: range leads to the render node, entry to its material, shader and sub-mesh.
// Only this small record moves during the sort.
struct ShadowDrawRecord
{
    uint64_t key;
    uint32_t range;
    uint32_t entry;
};

// What every draw job of one light reads.
class ShadowDrawPass final : public GfxDeviceAsyncCommand::Arg
{
public:
    // Holds the header by reference, so the header must outlive the jobs that read it.
    explicit ShadowDrawPass(const ShadowMapJobHeader& owner) : Arg(MemLabel::TempJobAlloc), header(owner) {}
    const ShadowMapJobHeader& header;
    bool dynamicBatching = false;
};

// The state of one job. The context is copied because a job changes keywords while it draws, and
// those changes must not reach the other slices.
class ShadowDrawScratch final : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShadowDrawScratch(const PassApplyContext& context, const ShadowDrawJobSlice& s)
        : ArgScratch(MemLabel::TempJobAlloc), passContext(context), slice(s)
    {
    }
    PassApplyContext passContext;
    ShadowDrawJobSlice slice;
};

int32_t BiasSlot()
{
    // Looked up once, on first use. A negative slot means the parameter was not found, and each
    // use tests for that before indexing the vectors.
    static const int32_t slot = FindBuiltinVectorSlot("vexra_LightShadowBias");
    return slot;
}

void SetBias(GfxDevice& device, const Vector4f& bias)
{
    if (BiasSlot() >= 0)
        device.GetBuiltinParamValues().SetVector(BiasSlot(), bias);
}

// Multiplies only rows 2 and 3 of the column-major matrix by the point, which is enough for z / w.
// With w equal to 0 the result is 0 instead of a division by zero.
float ClipDepth(const Matrix4x4f& viewProjection, const Vector3f& p)
{
    const float z = p.x * viewProjection[2] + p.y * viewProjection[6] + p.z * viewProjection[10] + viewProjection[14];
    const float w = p.x * viewProjection[3] + p.y * viewProjection[7] + p.z * viewProjection[11] + viewProjection[15];
    return w != 0.0f ? z / w : 0.0f;
}

// The draws of one view: the slice's ranges visible in the view, sorted, drawn with their
// shadow-caster passes.
void DrawShadowCasters(GfxDevice& device, ShadowDrawScratch& scratch, const ShadowDrawPass& pass,
                       const uint8_t* rangeVisible)
{
    const ShadowMapJobHeader& header = pass.header;
    RenderNodeQueue& queue = *header.casterNodes;
    const ShadowDrawJobSlice& slice = scratch.slice;
    // Selects the cascade-mask bit when no visibility array is given: the cascade number for
    // directional lights and bit 0 for the spot view. Point lights pass their own array instead.
    const int32_t viewBit = header.values.type == kShadowLightPoint ? 0 : slice.view;

    dynamic_array<ShadowDrawRecord> draws(MemLabel::TempJobAlloc);
    // Reserves for the whole slice before filtering, so it is an upper bound. It relies on the
    // ranges' entries following one another: with the first range starting at entry 10 and the
    // last ending at 25, 15 records fit.
    if (slice.rangeCount != 0)
        draws.reserve(header.casterRanges[slice.firstRange + slice.rangeCount - 1].endEntry -
                      header.casterRanges[slice.firstRange].firstEntry);
    for (uint32_t j = slice.firstRange; j < slice.firstRange + slice.rangeCount; ++j)
    {
        const ShadowCasterRange& range = header.casterRanges[j];
        const bool takesPart = rangeVisible != nullptr ? rangeVisible[j - slice.firstRange] != 0
                                                       : ((range.cascadeMask >> viewBit) & 1) != 0;
        if (!takesPart)
            continue;
        const RenderNode& node = queue.GetNode(range.nodeIndex);
        // Depth is measured in the camera's projection, not the light's, at the centre of the
        // bounds. All entries of a range share it.
        const float depth = ClipDepth(header.cameraViewProjection, node.worldBounds.GetCenter());
        for (uint32_t e = range.firstEntry; e < range.endEntry; ++e)
        {
            const ShadowCasterEntry& entry = header.casterEntries[e];
            draws.push_back(ShadowDrawRecord{MakeShadowCasterSortKey(node, entry.subMeshIndex,
                                                                     entry.shader->GetInstanceID(), depth),
                                             j, e});
        }
    }
    SortRenderLoopList(draws.begin(), draws.end(),
                       [](const ShadowDrawRecord& a, const ShadowDrawRecord& b) { return a.key < b.key; });
    // Nothing on the device has been changed up to here, so this exit needs no clean-up.
    if (draws.empty())
        return;

    device.SetGlobalDepthBias(1.0f, 1.0f);
    NodeBatchContext batch(scratch.passContext, queue, pass.dynamicBatching, true,
                           scratch.passContext.m_RenderingIsJobified, device);
    LODFadeTracker lodFade;
    Vector4f fullBias(0, 0, 0, 0);
    if (BiasSlot() >= 0)
        fullBias = device.GetBuiltinParamValues().vectors[BiasSlot()];
    // The z component holds the normal bias, as DirectionalShadowBias builds it; the rest of the
    // bias stays in force for renderers that go without it.
    const Vector4f noNormalBias(fullBias.x, fullBias.y, 0.0f, fullBias.w);
    bool zeroNormalBias = false;
    bool first = true;
    bool lastTwoSided = false;
    uint64_t lastState = 0;
    float lastFadeSign = 0.0f;
    Lumaform::Pass* casterPass = nullptr;
    for (const ShadowDrawRecord& draw : draws)
    {
        const RenderNode& node = queue.GetNode(header.casterRanges[draw.range].nodeIndex);
        const ShadowCasterEntry& entry = header.casterEntries[draw.entry];
        const uint32_t type = node.rendererFlags & 0x3Fu;
        // Renderer types 4 to 7 are drawn without normal bias; the type is the low six bits of the
        // flags.
        const bool wantsZeroNormalBias = type >= 4 && type <= 7;
        if (wantsZeroNormalBias != zeroNormalBias)
        {
            // The nodes already collected must be drawn with the bias they were added under, so
            // the batch is emptied before the value changes.
            batch.Flush();
            SetBias(device, wantsZeroNormalBias ? noNormalBias : fullBias);
            zeroNormalBias = wantsZeroNormalBias;
        }
        lodFade.Apply(batch, node.lodFade);
        const float fadeSign = node.lodFade > 0.0f ? 1.0f : node.lodFade < 0.0f ? -1.0f : 0.0f;
        const uint64_t state = draw.key & kStateBits;
        // Starts a new batch when the shader or two-sidedness, the sign of the LOD fade or the
        // merge test demands it. Comparing only the sign lets nodes with fades of 0.3 and 0.6 pass
        // this part of the test.
        const bool change = first || state != lastState || fadeSign != lastFadeSign || !CanMergeIntoBatch(batch, node, node.batchFlags);
        if (change)
        {
            batch.Flush();
            batch.SetLODFadeKeywordsForSign(fadeSign);
            const bool twoSided = (draw.key >> 63) != 0;
            // Forces culling off for two-sided casters; -1 ends the override. Bit 63 is the top of
            // the sort key, so all one-sided draws come first and this switches at most once after
            // the first draw.
            if (first || twoSided != lastTwoSided)
                device.SetForceCullMode(twoSided ? kCullOff : -1);
            // The caster pass is looked up again only when the shader part of the key moved. A new
            // fade sign or a failed merge keeps the pass but still applies it with the new entry's
            // material.
            if (first || state != lastState)
            {
                int32_t passIndex = 0;
                casterPass = entry.shader->GetShadowCasterPassForSubShader(entry.subShaderIndex, passIndex);
            }
            batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
            if (casterPass != nullptr)
                batch.ApplyPass(*entry.material, entry.shader, *casterPass, entry.passIndex, node.batchFlags, false);
            lastTwoSided = twoSided;
            lastState = state;
            lastFadeSign = fadeSign;
            first = false;
        }
        // A shader without a shadow-caster pass adds no nodes, so its draws are skipped without
        // disturbing the others.
        if (casterPass != nullptr)
            batch.AddNode(RenderNodeReference{header.casterRanges[draw.range].nodeIndex, entry.subMeshIndex});
    }
    // The last batch is still pending here and must be drawn before the bias and cull mode go back
    // to their former values.
    batch.Flush();
    SetBias(device, fullBias);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
    scratch.passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
}

// The entry point of one job. Point lights build a visibility array for the face first; the other
// types rely on the cascade masks already in the ranges.
void ShadowMapDrawJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    auto& scratch = *static_cast<ShadowDrawScratch*>(base);
    const auto& pass = *static_cast<const ShadowDrawPass*>(arg);
    GfxDevice& device = *scratch.device;
    const bool wireframe = device.GetWireframe();
    // Casters must fill the map with solid triangles, so wireframe is off while they are drawn and
    // put back for whatever follows.
    if (wireframe)
        device.SetWireframe(false);
    const ShadowMapJobHeader& header = pass.header;
    if (header.values.type == kShadowLightPoint)
    {
        // The face's side planes only: a caster before the near plane or beyond the range may
        // still throw a shadow into the face.
        const ShadowCubeFace& face = header.faces[scratch.slice.view];
        Vector4f raw[6];
        ExtractProjectionPlanes(face.projection * face.view, raw);
        Plane sides[4];
        // Six planes are extracted, but only the first four, the sides, are kept for the test.
        for (int32_t i = 0; i < 4; ++i)
            sides[i] = Plane(raw[i].xyz(), raw[i].w);
        dynamic_array<uint8_t> visible(MemLabel::TempJobAlloc);
        visible.resize_uninitialized(scratch.slice.rangeCount);
        const RenderNodeQueue& queue = *header.casterNodes;
        for (uint32_t j = 0; j < scratch.slice.rangeCount; ++j)
        {
            const ShadowCasterRange& range = header.casterRanges[scratch.slice.firstRange + j];
            // Indexed from the start of the slice, which is how DrawShadowCasters reads it. Each
            // element is written here, so the uninitialized resize is sound.
            visible[j] = IntersectAABBPlanes(queue.GetNode(range.nodeIndex).worldBounds, sides, 4) ? 1 : 0;
        }
        DrawShadowCasters(device, scratch, pass, visible.data());
    }
    else
    {
        DrawShadowCasters(device, scratch, pass, nullptr);
    }
    if (wireframe)
        device.SetWireframe(true);
}

// Runs the jobs of one view. The slices of all views share one list, so the matching ones are
// picked by view number; a view without slices passes a count of 0.
void RunViewJobs(GfxDevice& device, ShadowDrawPass& pass, const PassApplyContext& passContext,
                 const dynamic_array<ShadowDrawJobSlice>& slices, int32_t view)
{
    dynamic_array<ShadowDrawScratch*> scratches(MemLabel::TempJobAlloc);
    PassApplyContext copy = passContext;
    // Set on the copy before the scratches are made, because each scratch copies the context, and
    // NodeBatchContext is later given this flag.
    copy.m_RenderingIsJobified = GfxDeviceAsyncCommand::RunsOnJobQueue(device);
    for (const ShadowDrawJobSlice& slice : slices)
        if (slice.view == view)
            scratches.push_back(VEXRA_NEW(ShadowDrawScratch, MemLabel::TempJobAlloc)(copy, slice));
    GfxDeviceAsyncCommand::Execute(device, static_cast<int32_t>(scratches.size()), &ShadowMapDrawJob,
                                   reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch* const*>(scratches.data()), &pass,
                                   JobFence());
    // Balances the creation above; the scratches are not used here after this.
    for (ShadowDrawScratch* scratch : scratches)
        scratch->Release();
}

void ClearTarget(GfxDevice& device)
{
    device.Clear(7, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
}

// The light's buffers of the event whose mask shares a bit with mask (each restores the state it
// changed).
void RunLightEvent(const ShadowMapJobHeader& header, LightEvent event, uint32_t mask, GfxDevice& device,
                   PassApplyContext& context)
{
    if (header.lightCommandBuffers != nullptr)
        header.lightCommandBuffers->ExecuteEvent(event, mask, device, context);
}

// The pass masks of the light's events: a directional light's cascade k is 64 << k (all four:
// 960), a point light's face f is 1 << f (all six: 63), a spot light's view 1024.
constexpr uint32_t kDirectionalShadowPassMask = 960u;
constexpr uint32_t kPointShadowPassMask = 63u;
constexpr uint32_t kSpotShadowPassMask = 1024u;
}  // namespace

// Packs the sort order into 64 bits, from the low end: 16 bits of depth or static sub-mesh, 8 of
// sub-mesh, 16 of type word, 23 of shader id, and the two-sided flag on top. Sorting therefore
// groups by two-sidedness and shader first and uses depth last. A change of layout must be matched
// in kStateBits and in the test of bit 63.
uint64_t MakeShadowCasterSortKey(const RenderNode& node, uint32_t subMeshIndex, int32_t shaderInstanceID, float clipDepth)
{
    uint64_t depthBits;
    uint64_t subMesh;
    if (node.staticBatchSubMeshCount != 0)
    {
        // Static batches sort by their first sub-mesh instead of by depth, so neighbours in the
        // combined mesh come out next to each other.
        depthBits = node.staticBatchFirstSubMesh & 0xFFFFu;
        subMesh = 0;
    }
    else
    {
        // Negative depth and NaN, the one value unequal to itself, become 0, and depth above 1 is
        // clamped, so the result fits 14 bits. A depth of 0.5 gives 8191.
        depthBits = clipDepth < 0.0f || !(clipDepth == clipDepth) ? 0 : static_cast<uint64_t>(std::min(clipDepth, 1.0f) * 16383.0f);
        subMesh = subMeshIndex & 0xFFu;
    }
    const bool twoSided = (node.rendererFlags & kCasterModeMask) == kCasterTwoSided;
    return depthBits | (subMesh << 16) | (static_cast<uint64_t>(node.typeWord & 0xFFFFu) << 24) |
           (static_cast<uint64_t>(static_cast<uint32_t>(shaderInstanceID) & 0x7FFFFFu) << 40) |
           (twoSided ? uint64_t(1) << 63 : 0);
}

int32_t GetShadowDrawJobsPerView(int32_t preferredJobs, int32_t rangeCount)
{
    if (rangeCount <= 0)
        return 0;
    // Rounds up: 300 ranges give (300 + 127) / 128 = 3 jobs. With a preferred count of 2 the
    // answer is 2, and a preferred count of 0 still gives 1.
    const int32_t byRanges = (rangeCount + kRangesPerDrawJob - 1) / kRangesPerDrawJob;
    return std::max(1, std::min(preferredJobs, byRanges));
}

// Gives each view the same cut of the ranges; which of them are visible is decided later, in the
// job. Ten ranges over three jobs make slices of 3, 3 and 4.
void SplitShadowDrawJobs(int32_t viewCount, int32_t jobsPerView, uint32_t rangeCount, dynamic_array<ShadowDrawJobSlice>& out)
{
    out.clear();
    if (jobsPerView <= 0 || rangeCount == 0)
        return;
    const uint32_t jobs = static_cast<uint32_t>(jobsPerView);
    const uint32_t each = rangeCount / jobs;
    for (int32_t view = 0; view < viewCount; ++view)
        for (uint32_t i = 0; i < jobs; ++i)
        {
            ShadowDrawJobSlice slice;
            slice.view = view;
            slice.firstRange = i * each;
            // The last job takes the remainder of the division, so no range is lost.
            slice.rangeCount = i == jobs - 1 ? rangeCount - i * each : each;
            out.push_back(slice);
        }
}

Vector4f DirectionalShadowBias(float bias, float normalBias, float normalBiasScale, float deviceProjection22,
                               float texelSizeX, float texelSizeY)
{
    // With bias 0.05 and a projection entry of -0.02, x becomes 0.001. With normal bias 0.4, scale
    // 2.5 and a larger texel side of 0.01, z becomes 0.01. LocalShadowBias leaves both y and z at
    // 0.
    return Vector4f(-bias * deviceProjection22, 1.0f, normalBias * normalBiasScale * std::max(texelSizeX, texelSizeY), 0.0f);
}

Vector4f LocalShadowBias(float bias, bool minusOneToOneClipDepth, bool negate)
{
    // A clip range from -1 to 1 is twice as long as one from 0 to 1, so the same bias needs twice
    // the value: 0.05 becomes 0.1, or -0.1 when negated.
    float b = minusOneToOneClipDepth ? bias * 2.0f : bias;
    if (negate)
        b = -b;
    return Vector4f(b, 0.0f, 0.0f, 0.0f);
}

float SoftShadowNormalBiasScale(int32_t shadowType, int32_t shaderLevel, bool gles20Class, bool tierUsesCascades,
                                int32_t qualityShadows, float qualityShadowDistance)
{
    // The scale of 2.5 applies only if soft shadows can really be drawn. The device-class and
    // quality tests match those of SoftShadowsAvailable, so the two should change together.
    const bool soft = shadowType == 2 && shaderLevel >= 30 && tierUsesCascades && !gles20Class && qualityShadows > 1 &&
                      qualityShadowDistance > 0.0f;
    return soft ? 2.5f : 1.0f;
}

// Draws all views of the light into target and then runs the after-map buffers. The set-up job
// must be finished, since the caster ranges and view matrices are read straight from the header.
void RenderShadowCasters(ShadowMapJobHeader& header, RenderTexture& target, const PassApplyContext& passContext)
{
    VEXRA_ASSERT(header.casterNodes != nullptr);
    if (header.casterNodes == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const RectInt savedViewport = device.GetViewport();
    RenderTexture* savedTarget = RenderTexture::GetActive(0);
    Vector4f savedBias(0, 0, 0, 0);
    // The bias must be saved here because each view below overwrites the one shared device value.
    if (BiasSlot() >= 0)
        savedBias = device.GetBuiltinParamValues().vectors[BiasSlot()];

    // The light's buffers may set globals and keywords for the casters drawn after them.
    PassApplyContext context = passContext;
    ShadowDrawPass* pass = VEXRA_NEW(ShadowDrawPass, MemLabel::TempJobAlloc)(header);
    // Dynamic batching is left out when the caller's context already runs in jobs.
    pass->dynamicBatching = IsBuildDynamicBatchingEnabled() && !context.m_RenderingIsJobified;
    const ShadowLightValues& light = header.values;
    const uint32_t ranges = static_cast<uint32_t>(header.casterRanges.size());
    const int32_t jobsPerView =
        GetShadowDrawJobsPerView(GfxDeviceAsyncCommand::GetRenderJobLimit(device), static_cast<int32_t>(ranges));
    dynamic_array<ShadowDrawJobSlice> slices(MemLabel::TempJobAlloc);
    // A point light's views go into the faces of its cube.
    const bool savedCubeFaceRendering = device.IsCubeFaceRendering();
    device.SetCubeFaceRendering(light.type == kShadowLightPoint);

    if (light.type == kShadowLightDirectional)
    {
        const int32_t views = header.shape.columns * header.shape.rows;
        SplitShadowDrawJobs(views, jobsPerView, ranges, slices);
        // The cascades share one texture, so it is bound and cleared once, before the loop. A
        // clear inside the loop would wipe the tiles already drawn.
        RenderTexture::SetActive(&target, 0, -1, 0, 0);
        ClearTarget(device);
        RunLightEvent(header, kLightEventBeforeShadowMap, kDirectionalShadowPassMask, device, context);
        const float normalScale =
            SoftShadowNormalBiasScale(light.shadowType, caps.graphicsShaderLevel,
                                      device.GetRendererType() == kGfxRendererOpenGLES20, header.tierUsesCascades,
                                      header.qualityShadows, header.qualityShadowDistance);
        const int32_t width = header.shape.ViewportWidth(), height = header.shape.ViewportHeight();
        for (int32_t k = 0; k < views && k < kMaxShadowCascades; ++k)
        {
            const ShadowCascadeInfo& cascade = header.cascades.cascades[k];
            // A disabled cascade keeps its cleared tile, and its per-pass command buffers do not
            // run either.
            if (!cascade.enabled)
                continue;
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.worldToView);
            // Must follow SetProjectionMatrix: the bias uses the device's form of the projection
            // just set, and each cascade has its own texel size.
            SetBias(device, DirectionalShadowBias(light.bias, light.normalBias, normalScale,
                                                  device.GetDeviceProjectionMatrix().Get(2, 2), cascade.texelSizeX,
                                                  cascade.texelSizeY));
            // Cascades fill the map row by row. With two columns and tiles of 1024, cascade 1
            // starts at (1024, 0), cascade 2 at (0, 1024) and cascade 3 at (1024, 1024).
            const int32_t column = k % header.shape.columns, row = k / header.shape.columns;
            const RectInt viewport{column * width, row * height, width, height};
            device.SetViewport(viewport);
            const bool single = views == 1;
            // With a single cascade the outermost pixel on each side is kept out of the caster
            // draws and stays at the clear value: a 1024 map is drawn from 1 to 1022.
            if (single)
                device.SetScissorRect(RectInt{viewport.x + 1, viewport.y + 1, width - 2, height - 2});
            const uint32_t cascadeMask = 64u << k;
            RunLightEvent(header, kLightEventBeforeShadowMapPass, cascadeMask, device, context);
            RunViewJobs(device, *pass, context, slices, k);
            RunLightEvent(header, kLightEventAfterShadowMapPass, cascadeMask, device, context);
            if (single)
                device.DisableScissor();
        }
        // The after-map buffers see the whole map, not the last cascade.
        device.SetViewport(RectInt{0, 0, header.shape.width, header.shape.height});
    }
    else if (light.type == kShadowLightPoint)
    {
        SplitShadowDrawJobs(kShadowCubeFaceCount, jobsPerView, ranges, slices);
        // One bias serves all six faces, as it does not depend on the face's matrices.
        SetBias(device, LocalShadowBias(light.bias, caps.usesMinusOneToOneClipDepth, false));
        for (int32_t face = 0; face < kShadowCubeFaceCount; ++face)
        {
            // Each face is a target of its own, so unlike the cascades it is bound and cleared
            // inside the loop.
            RenderTexture::SetActive(&target, 0, face, 0, 0);
            ClearTarget(device);
            // The before-map buffers run once for the whole cube, with the first face bound and
            // cleared.
            if (face == 0)
                RunLightEvent(header, kLightEventBeforeShadowMap, kPointShadowPassMask, device, context);
            device.SetProjectionMatrix(header.faces[face].projection);
            device.SetViewMatrix(header.faces[face].view);
            const uint32_t faceMask = 1u << face;
            RunLightEvent(header, kLightEventBeforeShadowMapPass, faceMask, device, context);
            RunViewJobs(device, *pass, context, slices, face);
            RunLightEvent(header, kLightEventAfterShadowMapPass, faceMask, device, context);
        }
    }
    else
    {
        SplitShadowDrawJobs(1, jobsPerView, ranges, slices);
        RenderTexture::SetActive(&target, 0, -1, 0, 0);
        ClearTarget(device);
        RunLightEvent(header, kLightEventBeforeShadowMap, kSpotShadowPassMask, device, context);
        device.SetProjectionMatrix(header.spot.projection);
        device.SetViewMatrix(header.spot.view);
        // Only the spot view passes the reversed-depth flag on, which flips the sign of the bias.
        SetBias(device, LocalShadowBias(light.bias, caps.usesMinusOneToOneClipDepth, header.reversedDepth));
        RunLightEvent(header, kLightEventBeforeShadowMapPass, kSpotShadowPassMask, device, context);
        RunViewJobs(device, *pass, context, slices, 0);
        RunLightEvent(header, kLightEventAfterShadowMapPass, kSpotShadowPassMask, device, context);
    }
    // Put back before the after-map buffers run, so they draw under the caller's setting.
    device.SetCubeFaceRendering(savedCubeFaceRendering);
    // The whole map is drawn: the after-map buffers still see it as the target.
    const uint32_t mapMask = light.type == kShadowLightDirectional ? kDirectionalShadowPassMask
                             : light.type == kShadowLightPoint     ? kPointShadowPassMask
                                                                   : kSpotShadowPassMask;
    RunLightEvent(header, kLightEventAfterShadowMap, mapMask, device, context);
    pass->Release();
    // The caller's target is bound again first, then the matrices and viewport that go with it.
    RenderTexture::SetActive(savedTarget, 0, -1, 0, 0);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewport(savedViewport);
    SetBias(device, savedBias);
}

// Returns the finished map, or null when there is nothing to draw or no texture could be acquired.
// Passing the map on, and in the end releasing it, is the caller's part.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, const PassApplyContext& passContext)
{
    // Comes first because the tests and shapes below read what the set-up job prepares.
    SyncShadowMapSetupJob(header);
    // Tested before the texture is acquired, so a light without casters costs no map.
    if (header.casterNodes == nullptr || header.casterRanges.empty())
        return nullptr;
    const bool bilinear =
        ShadowMapUsesBilinearFilter(header.format, false, header.tierUsesCascades, header.values.shadowType);
    RenderTexture* map = AcquireShadowMapTexture(header.shape, header.format, bilinear);
    if (map == nullptr)
        return nullptr;
    GfxDevice& device = CurrentGraphicsDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const ShadowLightValues& light = header.values;
    static const int32_t lightPosSlot = FindBuiltinVectorSlot("_WorldSpaceLightPos0");
    static const int32_t positionRangeSlot = FindBuiltinVectorSlot("_LightPositionRange");
    // The w component tells the two kinds apart: 0 marks a direction, 1 a position.
    if (lightPosSlot >= 0)
        values.SetVector(lightPosSlot, light.type == kShadowLightDirectional ? Vector4f(light.direction, 0.0f)
                                                                              : Vector4f(light.position, 1.0f));
    // Stores the inverse range, so a range of 10 gives 0.1. A range of 0 or less gives 0 instead
    // of a division by zero.
    if (light.type == kShadowLightPoint && positionRangeSlot >= 0)
        values.SetVector(positionRangeSlot, Vector4f(light.position, light.range > 0.0f ? 1.0f / light.range : 0.0f));
    RenderShadowCasters(header, *map, passContext);
    return map;
}
