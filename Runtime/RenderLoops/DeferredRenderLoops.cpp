#include "Runtime/RenderLoops/DeferredRenderLoops.h"

#include <cmath>

#include "Runtime/BatchRendering/ImmediateGraphics.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/RenderLoops/DeferredPasses.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/DrawMergeTest.h"
#include "Runtime/RenderLoops/ForwardShadows.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/PerDrawState.h"
#include "Runtime/RenderLoops/RenderLoopShaderValues.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/RenderLoops/ShadowMaps.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/ActiveRenderTarget.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
enum : uint32_t { kDeferredClearColor = 1, kDeferredClearDepth = 2, kDeferredClearStencil = 4 };
enum : int32_t { kDeferredFormatARGB32 = 0, kDeferredFormatARGB2101010 = 8 };
enum : int32_t { kDeferredReadWriteDefault = 0, kDeferredReadWriteLinear = 1 };
enum : int32_t { kDeferredFilterPoint = 0 };
constexpr int32_t kDeferredGBufferTypes[5] = {10, 11, 12, 13, 16};
constexpr uint32_t kDeferredNotInstancedFlag = 1u << 1;   // batchFlags bit 1: lightmapped and probe-lit nodes never instance

int32_t g_DeferredMaterial = 0;
DeferredLightMeshLookup g_LightMeshLookup = nullptr;

int32_t DeferredPropertyID(FastPropertyName& name, const char* text)
{
    if (!name.IsValid())
        name.Init(text);
    return name.index;
}

void SetDeferredBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    int32_t slot = -1;
    if (GetBuiltinVectorParamIndex(name, slot))
        device.GetBuiltinParamValues().SetVector(slot, value);
}

const dynamic_array<ActiveLight>& LightsOf(const RenderLoopContext& context, const CullResults& cullResults)
{
    return context.scene != nullptr ? context.scene->GetActiveLights() : cullResults.activeLights;
}

const ActiveLightSummary& LightSummaryOf(const RenderLoopContext& context, const CullResults& cullResults)
{
    return context.scene != nullptr ? context.scene->GetActiveLightSummary() : cullResults.activeLightSummary;
}

// What every G-buffer job reads: the sorted entries, their filter bytes and the layer table.
class DeferredRenderLoop final : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DeferredRenderLoop(RenderLoopContext& owner)
        : Arg(MemLabel::TempJobAlloc), context(owner), entries(MemLabel::TempJobAlloc), order(MemLabel::TempJobAlloc),
          proxyVolumes(MemLabel::TempJobAlloc)
    {
        context.Retain();
    }
    ~DeferredRenderLoop() override { context.Release(); }

    RenderLoopContext& context;
    RenderObjectList entries;
    dynamic_array<uint32_t> order;
    DeferredFilterResult filter;
    DeferredFilterSettings filterSettings;
    LightLayerTable layers;
    bool dynamicBatching = false;
    // What the object jobs draw: the passes of this light mode, with the stencil reference of each
    // node (the G-buffer and base passes) or without (the legacy final pass).
    int32_t lightMode = kLightModeDeferred;
    bool writesStencil = true;
    // The probes each node draws with, taken when the loop is made (as the forward loop takes
    // them): its ambient coefficients, its proxy volume while volumes are supported, and its two
    // reflection probes unless the reflections pass provides reflections (deferredReflections:
    // every node then draws with the black cube).
    ReflectionProbeSnapshot reflectionProbes;
    LightProbeContext lightProbes;
    dynamic_array<LightProbeProxyVolumeRecord> proxyVolumes;
    bool proxyVolumesOn = false;
    bool deferredReflections = false;
};

class GBufferScratch final : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    GBufferScratch(const PassApplyContext& pass, RenderLoopContext& owner)
        : ArgScratch(MemLabel::TempJobAlloc), passContext(pass), context(owner)
    {
        context.Retain();
    }
    ~GBufferScratch() override { context.Release(); }

    PassApplyContext passContext;
    RenderLoopContext& context;
    DeviceStencilState* stencil = nullptr;
    uint32_t first = 0;
    uint32_t end = 0;
};

bool PassDisabled(const SharedMaterialData& material, int32_t lightMode)
{
    const ShaderTagID tag = kLightModeTagValueIDs[lightMode];
    for (const ShaderTagID& disabled : material.m_DisabledPassTags)
        if (disabled == tag)
            return true;
    return false;
}

// One job of the G-buffer pass (and of the legacy base and final passes): the loop's entries of
// its range with the passes of the loop's light mode.
void DeferredObjectJob(GfxDeviceAsyncCommand::ArgScratch* base, const GfxDeviceAsyncCommand::Arg* arg)
{
    auto& scratch = *static_cast<GBufferScratch*>(base);
    const auto& loop = *static_cast<const DeferredRenderLoop*>(arg);
    GfxDevice& device = *scratch.device;
    RenderNodeQueue& queue = *loop.context.renderNodes;
    NodeBatchContext batch(scratch.passContext, queue, loop.dynamicBatching, true,
                           scratch.passContext.m_RenderingIsJobified, device);
    LightmapSTTracker lightmapST;
    LODFadeTracker lodFade;
    AmbientProbeTracker ambient;
    ReflectionProbeTracker reflections;
    ProbeVolumeTracker volumeTracker;
    device.SetViewMatrix(loop.context.worldToCamera);
    SetDeferredBuiltinVector(device, "vexra_LightmapST", Vector4f(1, 1, 0, 0));
    SetDeferredBuiltinVector(device, "vexra_DynamicLightmapST", Vector4f(1, 1, 0, 0));
    SetDeferredBuiltinVector(device, "vexra_LODFade", Vector4f(0, 0, 0, 0));
    SetDeferredBuiltinVector(device, "vexra_ProbesOcclusion", Vector4f(0, 0, 0, 0));
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    NodeReflectionProbeData probeRecord;
    uint32_t probeNode = UINT32_MAX;
    SetProbeValuesOnDevice(probeRecord, builtins);
    if (loop.deferredReflections)
    {
        // One record for every node: the black cube in both slots.
        for (NodeReflectionProbeData::Probe& probe : probeRecord.probes)
        {
            probe.texture = static_cast<int32_t>(GetBlackCubeTextureID());
            probe.decode[0] = probe.decode[1] = 1.0f;
        }
        reflections.Apply(batch, probeRecord);
    }
    const LightProbeProxyVolumeRecord volumeDefaults = MakeDefaultProxyVolumeRecord(builtins);
    if (loop.proxyVolumesOn)
        volumeTracker.ResetOnDevice(batch, volumeDefaults);
    const int32_t extraBits = device.GetExtraStencilRefBits();

    DrawState applied;
    bool haveApplied = false;
    for (uint32_t i = scratch.first; i < scratch.end; ++i)
    {
        const uint8_t filter = loop.filter.filterBytes[i];
        if ((filter & kDeferredFilterToForward) != 0)
            continue;
        const RenderObjectEntry& entry = loop.entries[loop.order[i]];
        const int32_t subShaderIndex = DeferredSubShaderOf(entry, loop.filterSettings.renderPath);
        const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(entry.shader);
        if (subShaderIndex < 0 || runtime == nullptr || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const SharedMaterialData* material = node.materials[entry.materialIndex].sharedMaterialData;
        if (material == nullptr || PassDisabled(*material, loop.lightMode))
            continue;
        const bool probeLit = RenderNode::UsesLightProbes(node, loop.filterSettings.sceneHasTetrahedra,
                                                          loop.filterSettings.sceneProbeFlags);
        const uint32_t reference = DeferredStencilReference(
            node, probeLit, (filter & kDeferredFilterInShadowRange) != 0, loop.layers);
        const uint32_t batchFlags =
            IsStaticLightmapped(node) || probeLit ? node.batchFlags & ~kDeferredNotInstancedFlag : node.batchFlags;
        lightmapST.Apply(batch, node);
        lodFade.Apply(batch, node.lodFade);
        ambient.Apply(batch, node, loop.lightProbes.data);
        if (loop.proxyVolumesOn)
            volumeTracker.Apply(batch, node, loop.proxyVolumes.data(), static_cast<int32_t>(loop.proxyVolumes.size()),
                                volumeDefaults);
        if (!loop.deferredReflections)
        {
            if (entry.nodeIndex != probeNode)
            {
                probeNode = entry.nodeIndex;
                loop.reflectionProbes.GetNodeData(node, probeRecord);
            }
            reflections.Apply(batch, probeRecord);
        }

        Lumaform::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            Lumaform::Pass* pass = subShader.GetPass(p);
            if (pass == nullptr || pass->m_State.m_LightMode != loop.lightMode)
                continue;
            DrawState next;
            next.material = material;
            next.pass = pass;
            next.stateWord = MakeDrawStateWord(subShaderIndex, node);
            next.lightmapIndices = MakeLightmapWord(node);
            next.stencilRef = loop.writesStencil ? reference : 0u;
            if (!haveApplied || CompareDrawStateDeferred(applied, next) || !CanMergeIntoBatch(batch, node, batchFlags))
            {
                batch.Flush();
                batch.SetLODFadeKeywordsForSign(node.lodFade > 0.0f ? 1.0f : node.lodFade < 0.0f ? -1.0f : 0.0f);
                batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
                batch.ApplyPass(*material, entry.shader, *pass, p, batchFlags, false);
                if (loop.writesStencil)
                    device.SetStencilState(scratch.stencil, static_cast<int32_t>(reference) | extraBits);
                applied = next;
                haveApplied = true;
            }
            batch.AddNode(MaterialSlotReference(node, entry.nodeIndex, entry.materialIndex));
        }
    }
    batch.Flush();
    scratch.passContext.m_EnabledKeywords.Disable(kKeywordInstancingOn);
    device.SetUserBackfaceMode(false);
}

// The object jobs over the loop's order: at least 128 nodes each, at least one job even for no
// node; each with its own copy of the pass context. The scene's ambient values are set first, as
// the forward loop sets them: the passes read them, and otherwise would draw with what an earlier
// draw left (nothing in the first frame).
void RunDeferredObjectJobs(DeferredRenderLoop& loop, DeviceStencilState* stencil, const PassApplyContext& passTemplate)
{
    GfxDevice& device = CurrentGraphicsDevice();
    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient(device.GetBuiltinParamValues());
    const int32_t n = static_cast<int32_t>(loop.order.size());
    const int32_t limit = GfxDeviceAsyncCommand::GetRenderJobLimit(device);
    const int32_t perJob = std::max(n / std::max(limit, 1) + 1, static_cast<int32_t>(GfxDeviceAsyncCommand::kMinItemsPerRenderJob));
    PassApplyContext copy = passTemplate;
    copy.m_RenderingIsJobified = GfxDeviceAsyncCommand::RunsOnJobQueue(device);
    dynamic_array<GBufferScratch*> scratches(MemLabel::TempJobAlloc);
    for (int32_t first = 0; first < n || scratches.empty(); first += perJob)
    {
        auto* scratch = VEXRA_NEW(GBufferScratch, MemLabel::TempJobAlloc)(copy, loop.context);
        scratch->stencil = stencil;
        scratch->first = static_cast<uint32_t>(first);
        scratch->end = static_cast<uint32_t>(std::min(first + perJob, n));
        scratches.push_back(scratch);
    }
    GfxDeviceAsyncCommand::Execute(device, static_cast<int32_t>(scratches.size()), &DeferredObjectJob,
                                   reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch* const*>(scratches.data()), &loop,
                                   JobFence());
    for (GBufferScratch* scratch : scratches)
        scratch->Release();
}

// A built-in temporary texture of the current camera stack, named, point filtered and created;
// null (the stack has warned) when there is no stack or the texture cannot be made.
RenderTexture* AcquireDeferredTexture(int32_t type, int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                                      uint32_t flags, int32_t readWrite, const char* name)
{
    CameraStackState* stack = GetCurrentCameraStackState();
    RenderTexture* texture = stack != nullptr ? GetTemporaryBuiltinRenderTexture(*stack, type, width, height, depthFormat,
                                                                                  format, flags, readWrite, 0)
                                              : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(kDeferredFilterPoint);
    if (!texture->IsCreated() && !texture->Create())
        return nullptr;
    return texture;
}

// The target's width or height, -1 (the screen's) for the back buffer.
int32_t TargetWidth(const RenderTexture* target)
{
    return target != nullptr ? target->GetWidth() : -1;
}
int32_t TargetHeight(const RenderTexture* target)
{
    return target != nullptr ? target->GetHeight() : -1;
}

// The G-buffer slots of one camera render, from the camera stack's built-in textures.
struct GBuffer
{
    RenderTexture* slots[5] = {};
    int32_t count = 4;
    bool hdr = false;
};

// Takes the slots in order; false (and the camera stack has warned) when one cannot be made.
bool AcquireGBuffer(CameraStackState* stack, RenderTexture* target, bool hdr, int32_t shadowMaskMode, GBuffer& out)
{
    out.hdr = hdr;
    out.count = shadowMaskMode == 1 ? 5 : 4;
    if (stack == nullptr)
        return false;
    const int32_t width = TargetWidth(target);
    const int32_t height = TargetHeight(target);
    const bool packed = GetGraphicsCaps().supportsRenderTextureFormat[kDeferredFormatARGB2101010];
    for (int32_t slot = 0; slot < 5; ++slot)
    {
        if (slot == 3 && hdr)
        {
            out.slots[3] = target;
            continue;
        }
        if (slot == 4 && shadowMaskMode != 1)
            continue;
        const int32_t format = (slot == 2 || slot == 3) && packed ? kDeferredFormatARGB2101010 : kDeferredFormatARGB32;
        const int32_t readWrite = slot >= 2 ? kDeferredReadWriteLinear : kDeferredReadWriteDefault;
        RenderTexture* texture =
            AcquireDeferredTexture(kDeferredGBufferTypes[slot], width, height, 0, format, 0, readWrite, "Deferred GBuffer");
        if (texture == nullptr)
            return false;
        out.slots[slot] = texture;
    }
    return true;
}

RenderSurfaceHandle DeferredDepthSurfaceOf(RenderTexture* target)
{
    return target != nullptr ? target->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
}

void BindGBufferSlots(const GBuffer& gbuffer, int32_t count, RenderTexture* target, uint32_t flags)
{
    RenderSurfaceHandle colors[5] = {};
    RenderTexture* textures[5] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        textures[i] = gbuffer.slots[i];
        colors[i] = gbuffer.slots[i] != nullptr ? gbuffer.slots[i]->GetColorSurface()
                                                : GetGfxDevice().GetBackBufferColorSurface();
    }
    RenderTexture::SetActiveSurfaces(count, colors, DeferredDepthSurfaceOf(target), textures, 0, -1, 0, flags);
}

void RenderGBuffer(DeferredRenderLoop& loop, Camera& camera, RenderTexture* target, GBuffer& gbuffer,
                   const PassApplyContext& passTemplate)
{
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetUserBackfaceMode(false);
    DeviceStencilState* stencil = device.CreateStencilState(GBufferStencilState());

    // 4.-8. The HDR camera's own target first, then the slots.
    if (gbuffer.hdr)
    {
        RenderTexture::SetActive(target, 0, -1, 0, kActiveKeepViewport);
        camera.Clear(false);
    }
    const bool keep = camera.GetClearFlags() == Camera::kDontClear;
    const uint32_t clearMask = keep ? kDeferredClearColor : kDeferredClearColor | kDeferredClearDepth | kDeferredClearStencil;
    const uint32_t surfaceFlags = keep ? kActiveKeepViewport | kActiveColorDontCare
                                       : kActiveKeepViewport | kActiveColorDontCare | kActiveDepthDontCare;
    if (gbuffer.count == 5)
    {
        RenderTexture::SetActive(gbuffer.slots[4], 0, -1, 0, 0);
        device.Clear(kDeferredClearColor | kDeferredClearDepth | kDeferredClearStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    BindGBufferSlots(gbuffer, gbuffer.hdr ? 3 : 4, target, surfaceFlags);
    device.Clear(clearMask, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    if (gbuffer.hdr || gbuffer.count == 5)
        BindGBufferSlots(gbuffer, gbuffer.count, target, surfaceFlags & ~(kActiveColorDontCare | kActiveDepthDontCare));

    // 9.-10. The camera's view, then the before-G-buffer command buffers.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    ExecuteCameraEvent(camera, kCameraEventBeforeGBuffer, GetDefaultPassContext(), *loop.context.renderNodes);

    // 12.-13. The jobs.
    RunDeferredObjectJobs(loop, stencil, passTemplate);

    ExecuteCameraEvent(camera, kCameraEventAfterGBuffer, GetDefaultPassContext(), *loop.context.renderNodes);
}

void BindGBufferTextures(const GBuffer& gbuffer)
{
    static FastPropertyName names[5];
    static constexpr const char* kNames[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                              "_CameraGBufferTexture2", "_CameraGBufferTexture3",
                                              "_CameraGBufferTexture4"};
    ShaderPropertySheet* globals = GetGlobalShaderProperties();
    if (globals == nullptr)
        return;
    for (int32_t i = 0; i < gbuffer.count; ++i)
        if (gbuffer.slots[i] != nullptr)
            SetTextureProperty(*globals, DeferredPropertyID(names[i], kNames[i]), gbuffer.slots[i]);
}

// Pass 1 of the deferred material over the whole target, on deferred pixels (the pass tests
// "_StencilNonBackground"), between camera events 8 and 9.
void RenderDeferredFinalPass(DeferredRenderLoop& loop, Camera& camera, Material& material, RenderTexture* target,
                             RenderTexture* lightBuffer)
{
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetUserBackfaceMode(false);
    const RenderSurfaceHandle color =
        target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderTexture* textures[1] = {target};
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), textures, 0, -1, 0, 0);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    static FastPropertyName stencilName, lightBufferName;
    PassApplyContext& passContext = GetDefaultPassContext();
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        globals->SetFloat(DeferredPropertyID(stencilName, "_StencilNonBackground"), 128.0f);
        if (lightBuffer != nullptr)
            SetTextureProperty(*globals, DeferredPropertyID(lightBufferName, "_LightBuffer"), lightBuffer);
    }
    // Colour only: the depth and stencil of the G-buffer pass stay for the forward objects and
    // the skybox that follow.
    camera.Clear(true);
    ExecuteCameraEvent(camera, kCameraEventBeforeFinalPass, passContext, *loop.context.renderNodes);
    Graphics::BlitMaterial(passContext, nullptr, target, 0, &material, 1, 0, -1, Vector2f(1, 1), Vector2f(0, 0));
    ExecuteCameraEvent(camera, kCameraEventAfterFinalPass, passContext, *loop.context.renderNodes);
    device.SetWireframe(wireframe);
}

// ---- Lights -----------------------------------------------------------------------------------

enum : int32_t { kDeferredLightSpot = 0, kDeferredLightDirectional = 1, kDeferredLightPoint = 2 };
enum : uint8_t { kDeferredCullOff = 0, kDeferredCullFront = 1, kDeferredCullBack = 2 };
enum : uint8_t { kDeferredDepthLessEqual = 4, kDeferredDepthGreater = 5 };

int32_t g_StencilWriteMaterial = 0;

struct LightMeshes
{
    Mesh* lowSphere = nullptr;    // "icosahedron.fbx"
    Mesh* highSphere = nullptr;   // "icosphere.fbx"
    Mesh* pyramid = nullptr;      // "pyramid.fbx"
};

LightMeshes GetDeferredLightMeshes()
{
    LightMeshes meshes;
    if (g_LightMeshLookup != nullptr)
    {
        meshes.lowSphere = g_LightMeshLookup("icosahedron.fbx");
        meshes.highSphere = g_LightMeshLookup("icosphere.fbx");
        meshes.pyramid = g_LightMeshLookup("pyramid.fbx");
    }
    return meshes;
}

// The shadows of one light pass: the camera's cache (null: nothing kept), each light's prepared
// map (by light index, null for none) and what the quality level asks.
struct DeferredLightShadows
{
    ShadowMapCache* cache = nullptr;
    dynamic_array<PreparedShadowMap*> prepared{MemLabel::TempJobAlloc};
    ForwardShadowSettings settings;
    int32_t qualityMode = 0;          // 0 off, 1 hard only, 2 hard and soft
    bool forwardReceivers = false;    // the forward list holds receivers: maps are kept for it
    float farClip = 0.0f, shadowDistance = 0.0f, fadeEnd = 0.0f;
};

struct DeferredLightContext
{
    Camera& camera;
    Material& material;
    GfxDevice& device;
    const LightMeshes& meshes;
    const LightLayerTable& layers;
    const Vector4f& fade;
    RenderTexture* target;
    RenderTexture* lightingBuffer;
    bool hdr;
    int32_t lightPass;   // the material's pass that lights: 0; the legacy material's HDR pass is 1
    bool setsBlend;      // "_SrcBlend" / "_DstBlend" on the material by the camera's HDR flag
    DeferredLightShadows* shadows = nullptr;   // null: every light unshadowed
};

bool IsVolumeLight(const ActiveLight& light)
{
    return light.lightType == kDeferredLightPoint || light.lightType == kDeferredLightSpot;
}

// The light's volume or quad; a volume whose mesh is missing draws nothing.
void DrawLightGeometry(const DeferredLightContext& c, const ActiveLight& light, bool asQuad)
{
    const SharedLightData& data = *light.light;
    if (asQuad || !IsVolumeLight(light))
    {
        DrawViewportQuad(c.device, c.camera, light.screenRects[0], c.camera.GetNear() * 1.001f);
        return;
    }
    const float range = data.range;
    if (light.lightType == kDeferredLightSpot)
    {
        if (c.meshes.pyramid == nullptr)
            return;
        const float cot = data.cotanHalfSpotAngle > 0.0f ? data.cotanHalfSpotAngle : 1.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range / cot, range / cot, range));
        DrawMesh(~0u, *c.meshes.pyramid, -1, data.lightToWorld * scale, 0);
        return;
    }
    Mesh* sphere = light.screenRects[0].height > 0.25f ? c.meshes.highSphere : c.meshes.lowSphere;
    if (sphere == nullptr)
        return;
    Matrix4x4f matrix;
    matrix.SetTranslate(data.GetWorldPosition());
    Matrix4x4f scale;
    scale.SetScale(Vector3f(range, range, range));
    DrawMesh(~0u, *sphere, -1, matrix * scale, 0);
}

void SetLightKeywords(ShaderKeywordSet& keywords, const ActiveLight& light)
{
    for (int32_t k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    for (int32_t k = kKeywordShadowsDepth; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Disable(k);
    switch (light.lightType)
    {
        case kDeferredLightSpot: keywords.Enable(kKeywordSpot); break;
        case kDeferredLightDirectional: keywords.Enable(light.hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional); break;
        case kDeferredLightPoint: keywords.Enable(light.hasCookie ? kKeywordPointCookie : kKeywordPoint); break;
        default: break;
    }
}

void SetGlobalVector(const char* name, FastPropertyName& id, const Vector4f& value)
{
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
        globals->SetVector(DeferredPropertyID(id, name), value);
}

// "vexra_WorldToLight" and "_LightTexture0" on the material: the light's cookie, else a spot
// light's default cookie (the render settings' spot cookie), else the white texture.
void SetDeferredCookie(const DeferredLightContext& c, const ActiveLight& light)
{
    const SharedLightData& data = *light.light;
    Matrix4x4f worldToLight;
    int32_t slot = -1;
    if (CalculateDeferredWorldToLight(light.lightType, data.worldToLight, data.cotanHalfSpotAngle, data.cookieSize,
                                      worldToLight) &&
        GetBuiltinMatrixParamIndex("vexra_WorldToLight", slot))
        c.device.GetBuiltinParamValues().SetMatrix(slot, worldToLight);
    Texture* cookie = light.hasCookie ? Texture::FindTextureByID(light.cookie.textureID) : nullptr;
    if (cookie == nullptr && light.lightType == kDeferredLightSpot)
        if (const RenderSettings* settings = GetRenderSettings())
            cookie = settings->GetSpotCookie();
    if (cookie == nullptr && light.lightType != kDeferredLightPoint)
        cookie = GetWhiteTexture();
    static FastPropertyName cookieName;
    if (cookie != nullptr)
        c.material.SetTexture(DeferredPropertyID(cookieName, "_LightTexture0"), cookie);
}

// The light's shadow when it has one this frame (the camera's cached map, else its prepared map
// rendered now): keywords, values and "_ShadowMapTexture" on the material; the shadow keywords
// cleared otherwise. A map rendered now is kept in the camera's cache when the forward objects
// receive shadows (a directional light's only when collected on the screen), else returned to be
// released after the light. The device's view, projection and viewport are put back.
RenderTexture* SetDeferredShadow(const DeferredLightContext& c, const ActiveLight& light, size_t index,
                                 PassApplyContext& passContext, float& shadowStrength)
{
    ShaderKeywordSet& keywords = passContext.m_EnabledKeywords;
    shadowStrength = 0.0f;
    DeferredLightShadows* shadows = c.shadows;
    if (shadows == nullptr || shadows->qualityMode == 0 || light.shadowType == 0 || light.light == nullptr)
    {
        ClearShadowKeywords(keywords);
        return nullptr;
    }
    const ForwardShadowLight values = ForwardShadowLightOf(light);
    PreparedShadowMap* prepared = index < shadows->prepared.size() ? shadows->prepared[index] : nullptr;
    const ShadowMapCacheEntry* cached = shadows->cache != nullptr ? shadows->cache->Find(values.instanceID) : nullptr;
    if (cached == nullptr && prepared == nullptr)
    {
        ClearShadowKeywords(keywords);
        return nullptr;
    }
    const Vector4f fade = CalculateShadowFadeParams(values.strength, shadows->farClip, shadows->shadowDistance, shadows->fadeEnd);
    ShadowMapCacheEntry entry;
    RenderTexture* release = nullptr;
    if (cached != nullptr)
        entry = *cached;
    else
    {
        const Matrix4x4f savedView = c.device.GetViewMatrix();
        const Matrix4x4f savedProjection = c.device.GetProjectionMatrix();
        const RectInt savedViewport = c.device.GetViewport();
        c.device.SetViewMatrix(c.camera.GetWorldToCameraMatrix());
        c.device.SetStencilState(c.device.CreateStencilState(NoStencilState()), 0);
        const bool rendered = RenderPreparedShadowMap(*prepared, values, fade, passContext, &c.camera, shadows->settings, entry);
        c.device.SetViewMatrix(savedView);
        c.device.SetProjectionMatrix(savedProjection);
        c.device.SetViewport(savedViewport);
        c.device.SetUserBackfaceMode(false);
        c.device.SetWorldMatrix(Matrix4x4f::identity);
        // The quad lights find their pixels through the G-buffer's view again.
        SetCameraBuiltinMatricesFromDevice(c.device);
        if (!rendered)
        {
            ClearShadowKeywords(keywords);
            return nullptr;
        }
        const bool directional = light.lightType == kDeferredLightDirectional;
        if (shadows->cache != nullptr && shadows->forwardReceivers && (!directional || entry.screenSpace))
            shadows->cache->Store(entry);
        else
            release = entry.texture;
    }
    const int32_t shadowType = shadows->qualityMode == 1 ? 1 : values.shadowType;
    SetShadowKeywords(keywords, values.type, shadowType, shadows->settings.stableFit, entry.screenSpace,
                      shadows->settings.softAllowed);
    BuiltinShaderParamValues& builtins = c.device.GetBuiltinParamValues();
    SetForwardShadowValues(builtins, values, entry.texture->GetWidth(), entry.texture->GetHeight(), entry.worldToShadow[0], fade);
    if (values.type == kShadowLightDirectional)
        SetShadowCascadeShaderParams(builtins, entry.worldToShadow, entry.cascadeCount, entry.splitDistances,
                                     entry.splitSpheres, keywords);
    c.material.SetTexture(GetLightShaderPropertyID(kLightPropShadowMapTexture), entry.texture);
    shadowStrength = values.strength;
    return release;
}

void RenderDeferredLight(const DeferredLightContext& c, const ActiveLight& light, size_t index, PassApplyContext& passContext)
{
    const SharedLightData& data = *light.light;
    static FastPropertyName posName, dirName, colorName, asQuadName, srcName, dstName;
    SetLightKeywords(passContext.m_EnabledKeywords, light);
    SetDeferredCookie(c, light);
    float shadowStrength = 0.0f;
    RenderTexture* ownedShadowMap = SetDeferredShadow(c, light, index, passContext, shadowStrength);

    const bool asQuad = (light.reachesNear && light.reachesFar) || light.lightType == kDeferredLightDirectional;
    const Vector3f position = data.GetWorldPosition();
    const Vector3f direction = data.GetForward();
    const float range = light.range > 0.0f ? light.range : data.range;
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
        globals->SetFloat(DeferredPropertyID(asQuadName, "_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    SetGlobalVector("_LightPos", posName, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / (range * range) : 0.0f));
    SetGlobalVector("_LightDir", dirName, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    // The light's colour as the forward passes get it: the final colour, back in gamma space when
    // the project renders in gamma.
    const ColorRGBAf& colour = data.shaderRecord.color;
    SetGlobalVector("_LightColor", colorName, Vector4f(colour.r, colour.g, colour.b, colour.a));

    // 8. The lighting buffer with the camera's depth.
    const RenderSurfaceHandle color =
        c.lightingBuffer != nullptr ? c.lightingBuffer->GetColorSurface() : c.device.GetBackBufferColorSurface();
    RenderTexture* textures[1] = {c.lightingBuffer};
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(c.target), textures, 0, -1, 0, kActiveKeepViewport);

    // 9. A quad light under the unit-square projection.
    const Matrix4x4f savedView = c.device.GetViewMatrix();
    const Matrix4x4f savedProjection = c.device.GetProjectionMatrix();
    if (asQuad)
    {
        LoadUnitOrthoMatrix(c.device, 0.0f, c.camera.GetFar());
        c.device.SetViewMatrix(Matrix4x4f::identity);
    }

    // 10.-11. The passes and the volume marking.
    const uint32_t layerBits = ExcludedLayerStencilBits(c.layers, light.cullingMask);
    const bool marks = IsVolumeLight(light) && !light.reachesNear && !light.reachesFar;
    const DeferredLightStencilPlan plan = PlanDeferredLightStencil(light.bakeType, layerBits, marks);
    Lumaform::SubShader* sub = nullptr;
    if (const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(c.material.GetShader());
        runtime != nullptr && runtime->GetSubShaderCount() > 0)
        sub = &runtime->GetActiveSubShader();
    if (sub == nullptr || sub->GetPassCount() <= c.lightPass)
    {
        c.device.SetViewMatrix(savedView);
        c.device.SetProjectionMatrix(savedProjection);
        if (ownedShadowMap != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(ownedShadowMap);
        return;
    }
    Lumaform::Pass& lightPass = *sub->GetPass(c.lightPass);
    if (plan.marks)
    {
        Material* stencilWrite = Graphics::GetBuiltinBlitMaterial(g_StencilWriteMaterial, "Hidden/Internal-StencilWrite", nullptr);
        if (stencilWrite == nullptr)
            stencilWrite = Material::GetDefaultMaterial();
        const Lumaform::RuntimeShader* writeRuntime = stencilWrite != nullptr ? GetDrawnRuntimeShader(stencilWrite->GetShader()) : nullptr;
        if (writeRuntime != nullptr && writeRuntime->GetSubShaderCount() > 0 && writeRuntime->GetActiveSubShader().GetPassCount() > 0)
        {
            stencilWrite->SetPassWithShader(*writeRuntime->GetActiveSubShader().GetPass(0), passContext, stencilWrite->GetShader(), 0);
            GfxBlendState blend{};
            for (GfxBlendTarget& t : blend.renderTarget)
                t = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0, 0};
            blend.renderTarget[0].writeMask = 0;
            blend.flags = 2;
            c.device.SetBlendState(c.device.CreateBlendState(blend));
            c.device.SetRasterState(c.device.CreateRasterState(GfxRasterState{kDeferredCullOff, 0, 0.0f}));
            c.device.SetDepthState(c.device.CreateDepthState(GfxDepthState{0, kDeferredDepthLessEqual}));
            c.device.SetStencilState(c.device.CreateStencilState(plan.marking), static_cast<int32_t>(plan.markingReference));
            DrawLightGeometry(c, light, false);
            GfxBlendState restore{};
            for (GfxBlendTarget& t : restore.renderTarget)
                t = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0, 0};
            c.device.SetBlendState(c.device.CreateBlendState(restore));
        }
    }
    const bool insideVolume = IsVolumeLight(light) && light.reachesNear && !light.reachesFar;
    DeviceStencilState* drawing = c.device.CreateStencilState(plan.drawing);
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        const bool first = i == 0 || light.bakeType == 0;
        SetDeferredBuiltinVector(c.device, "vexra_LightmapFade",
                                 first ? Vector4f(c.fade.x, c.fade.y, 0, 0) : c.fade);
        SetDeferredBuiltinVector(c.device, "_LightShadowData",
                                 first ? Vector4f(1.0f - shadowStrength, c.fade.y, c.fade.z, c.fade.w)
                                       : Vector4f(1.0f - shadowStrength, c.fade.y, 0, 0));
        if (c.setsBlend)
        {
            c.material.SetFloat(DeferredPropertyID(srcName, "_SrcBlend"), c.hdr ? 1.0f : 2.0f);
            c.material.SetFloat(DeferredPropertyID(dstName, "_DstBlend"), c.hdr ? 1.0f : 0.0f);
        }
        if (c.material.SetPassWithShader(lightPass, passContext, c.material.GetShader(), c.lightPass) == -1)
            continue;
        c.device.SetStencilState(drawing, static_cast<int32_t>(plan.references[i]));
        c.device.SetRasterState(c.device.CreateRasterState(GfxRasterState{insideVolume ? kDeferredCullFront : kDeferredCullBack, 0, 0.0f}));
        c.device.SetDepthState(c.device.CreateDepthState(GfxDepthState{0, insideVolume ? kDeferredDepthGreater : kDeferredDepthLessEqual}));
        DrawLightGeometry(c, light, asQuad);
    }
    c.device.SetForceCullMode(-1);
    c.device.SetViewMatrix(savedView);
    c.device.SetProjectionMatrix(savedProjection);
    if (ownedShadowMap != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(ownedShadowMap);
}

// The shadow maps of the frame's shadowed lights prepared (their setup jobs scheduled, running
// while the path goes on) over the receivers' box, unless the camera's cache holds the light's
// map already; nothing while the quality level or the culling has shadows off.
void PrepareDeferredShadows(DeferredLightShadows& shadows, RenderLoopContext& context, CullResults& cullResults,
                            const DeferredFilterResult& filter, const dynamic_array<ActiveLight>& lights)
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    shadows.qualityMode = quality != nullptr && cullResults.shadowsEnabled ? quality->GetCurrent().shadows : 0;
    if (shadows.qualityMode == 0 || context.camera == nullptr)
        return;
    Camera& camera = *context.camera;
    shadows.cache = context.shadowCache;
    shadows.settings.softAllowed = quality->GetCurrent().shadows >= 2 && quality->GetShadowDistance() > 0.0f;
    shadows.settings.stableFit = quality->GetCurrent().shadowProjection == kShadowProjectionStableFit;
    shadows.forwardReceivers = filter.forwardReceivers;
    Vector4f centre;
    GetShadowFadeCenterAndType(cullResults.shadowCullData.range, centre, shadows.shadowDistance, shadows.fadeEnd);
    shadows.farClip = camera.GetFar();
    shadows.prepared.resize_initialized(lights.size(), nullptr);
    const MinMaxAABB receivers(filter.receiverMin, filter.receiverMax);
    const ShadowMapCameraValues values =
        ShadowMapCameraValuesOf(camera, context.pixelViewport.width, context.pixelViewport.height);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const ActiveLight& light = lights[i];
        if (light.light == nullptr || light.offScreen || light.shadowType == 0 || light.shadowSlot < 0)
            continue;
        const int32_t id = light.light->ownerInstanceID;
        if (id == 0 || (shadows.cache != nullptr && shadows.cache->Find(id) != nullptr))
            continue;
        const int32_t shadowed = FindShadowedLightIndex(cullResults, id);
        if (shadowed >= 0)
            shadows.prepared[i] = PrepareShadowMapJob(cullResults, shadowed, receivers, values);
    }
}

// The prepared maps' jobs synced and freed (the maps themselves are the lights' to release).
void ReleaseDeferredShadows(DeferredLightShadows& shadows)
{
    for (PreparedShadowMap* prepared : shadows.prepared)
        if (prepared != nullptr)
            ReleaseShadowMapJob(prepared);
    shadows.prepared.clear();
}

// Every visible light (the main light last) into the lighting buffer with pass 0 of the deferred
// material, between camera events 6 and 7.
bool IsDrawableLight(const ActiveLight& light)
{
    return light.light != nullptr && !light.offScreen;
}

bool HasDrawableLight(const dynamic_array<ActiveLight>& lights)
{
    for (const ActiveLight& light : lights)
        if (IsDrawableLight(light))
            return true;
    return false;
}

void RenderDeferredLights(const DeferredLightContext& c, const dynamic_array<ActiveLight>& lights,
                          const ActiveLightSummary& summary, RenderTexture* normals, RenderNodeQueue& queue)
{
    PassApplyContext& passContext = GetDefaultPassContext();
    static FastPropertyName normalsName, lastNormalsName;
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties(); globals != nullptr && normals != nullptr)
    {
        SetTextureProperty(*globals, DeferredPropertyID(normalsName, "_CameraNormalsTexture"), normals);
        SetTextureProperty(*globals, DeferredPropertyID(lastNormalsName, "_LastCameraNormalsTexture"), normals);
    }
    const bool wireframe = c.device.GetWireframe();
    c.device.SetWireframe(false);
    c.device.SetUserBackfaceMode(false);
    DeviceStencilState* noStencil = c.device.CreateStencilState(NoStencilState());
    const Matrix4x4f savedWorld = c.device.GetWorldMatrix();
    const Matrix4x4f savedView = c.device.GetViewMatrix();
    const Matrix4x4f savedProjection = c.device.GetProjectionMatrix();
    c.device.SetWorldMatrix(Matrix4x4f::identity);
    // The lights find their pixels' positions from the depth copy through the camera's inverse
    // view and projection: the ones of the view the G-buffer was drawn with (quad lights replace
    // the device's own matrices).
    SetCameraBuiltinMatricesFromDevice(c.device);
    ExecuteCameraEvent(c.camera, kCameraEventBeforeLighting, passContext, queue);

    const size_t mainIndex = summary.hasMainLight && !lights.empty() ? 0 : lights.size();
    for (size_t i = 0; i < lights.size(); ++i)
        if (i != mainIndex && IsDrawableLight(lights[i]))
            RenderDeferredLight(c, lights[i], i, passContext);
    if (mainIndex < lights.size() && IsDrawableLight(lights[mainIndex]))
        RenderDeferredLight(c, lights[mainIndex], mainIndex, passContext);

    for (int32_t k = kKeywordShadowsDepth; k <= kKeywordShadowsSingleCascade; ++k)
        passContext.m_EnabledKeywords.Disable(k);
    c.device.SetStencilState(noStencil, 0);
    ExecuteCameraEvent(c.camera, kCameraEventAfterLighting, passContext, queue);
    c.device.SetWorldMatrix(savedWorld);
    c.device.SetViewMatrix(savedView);
    c.device.SetProjectionMatrix(savedProjection);
    c.device.SetWireframe(wireframe);
}

// ---- Legacy deferred lighting ------------------------------------------------------------------

int32_t g_LegacyDeferredMaterial = 0;
enum : int32_t { kDeferredNormalsSpecType = 7, kDeferredLightBufferType = 8, kDeferredLightBufferHDRFormat = 2 };

// The base pass: every object's "PREPASSBASE" passes into "Deferred NormalsSpec" over the camera
// target's depth, stencil-marked as the G-buffer is; null (the stack has warned) when the texture
// cannot be made.
RenderTexture* RenderLegacyDeferredBasePass(DeferredRenderLoop& loop, Camera& camera, RenderTexture* target,
                                            const PassApplyContext& passTemplate)
{
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture* normals = AcquireDeferredTexture(kDeferredNormalsSpecType, TargetWidth(target), TargetHeight(target), 0,
                                                    kDeferredFormatARGB32, 0, kDeferredReadWriteDefault,
                                                    "Deferred NormalsSpec");
    if (normals == nullptr)
        return nullptr;
    const RenderSurfaceHandle color = normals->GetColorSurface();
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), &normals, 0, -1, 0, 0);
    const bool keep = camera.GetClearFlags() == Camera::kDontClear;
    device.Clear(keep ? kDeferredClearColor : kDeferredClearColor | kDeferredClearDepth | kDeferredClearStencil,
                 ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    ExecuteCameraEvent(camera, kCameraEventBeforeGBuffer, GetDefaultPassContext(), *loop.context.renderNodes);
    loop.lightMode = kLightModePrePassBase;
    loop.writesStencil = true;
    RunDeferredObjectJobs(loop, device.CreateStencilState(GBufferStencilState()), passTemplate);
    ExecuteCameraEvent(camera, kCameraEventAfterGBuffer, GetDefaultPassContext(), *loop.context.renderNodes);
    return normals;
}

// The light buffer the lights add into, cleared to white (black for an HDR camera); without a
// drawable light the 16 x 16 "Fake Light Buffer" the final pass reads instead.
RenderTexture* MakeLegacyLightBuffer(RenderTexture* target, bool hdr, bool anyLight)
{
    RenderTexture* buffer = AcquireDeferredTexture(
        kDeferredLightBufferType, anyLight ? TargetWidth(target) : 16, anyLight ? TargetHeight(target) : 16, 0,
        hdr ? int32_t{kDeferredLightBufferHDRFormat} : int32_t{kDeferredFormatARGB32}, 0, kDeferredReadWriteDefault,
        anyLight ? "Light Buffer" : "Fake Light Buffer");
    if (buffer == nullptr)
        return nullptr;
    if (anyLight)
    {
        const RenderSurfaceHandle color = buffer->GetColorSurface();
        RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), &buffer, 0, -1, 0, 0);
    }
    else
        RenderTexture::SetActive(buffer, 0, -1, 0, 0);
    const float c = hdr ? 0.0f : 1.0f;
    CurrentGraphicsDevice().Clear(kDeferredClearColor, ColorRGBAf(c, c, c, c), 1.0f, 0);
    return buffer;
}

// Every object again with its "PREPASSFINAL" passes over the light buffer ("_LightBuffer"; without
// one the built-in black texture for an HDR camera, white otherwise), keeping depth and stencil.
void RenderLegacyDeferredFinalPass(DeferredRenderLoop& loop, Camera& camera, RenderTexture* target,
                                   RenderTexture* lightBuffer, bool hdr, const PassApplyContext& passTemplate)
{
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetUserBackfaceMode(false);
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    camera.Clear(true);
    static FastPropertyName lightBufferName;
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        const Texture* texture = lightBuffer;
        if (texture == nullptr)
            texture = FindBuiltinTexture(hdr ? "VexraBlack" : "VexraWhite");
        if (texture != nullptr)
            SetTextureProperty(*globals, DeferredPropertyID(lightBufferName, "_LightBuffer"), texture);
    }
    ExecuteCameraEvent(camera, kCameraEventBeforeFinalPass, GetDefaultPassContext(), *loop.context.renderNodes);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    loop.lightMode = kLightModePrePassFinal;
    loop.writesStencil = false;
    RunDeferredObjectJobs(loop, nullptr, passTemplate);
    ExecuteCameraEvent(camera, kCameraEventAfterFinalPass, GetDefaultPassContext(), *loop.context.renderNodes);
}

// ---- Depth copy and depth-normals ------------------------------------------------------------

enum : int32_t { kDeferredDepthCopyType = 5, kDeferredDepthNormalsType = 4, kDeferredDepthFormat = 1 };
int32_t g_CombineDepthNormalsMaterial = 0;

// The OpenGL-family devices (kinds 11 and 17) sample depth only from a copy: "Deferred Depth", the
// target's depth resolved into it. Null when the device needs none (copied stays false) or when
// the copy cannot be made (copied true: the caller must not go on without it).
RenderTexture* CopyDeferredDepth(RenderTexture* target, bool& needed)
{
    GfxDevice& device = CurrentGraphicsDevice();
    const int32_t kind = device.GetRendererType();
    needed = kind == kGfxRendererOpenGLES3x || kind == kGfxRendererOpenGLCore;
    if (!needed || GetCurrentCameraStackState() == nullptr)
        return nullptr;
    RenderTexture* copy =
        AcquireDeferredTexture(kDeferredDepthCopyType, -1, -1, target != nullptr ? target->GetDepthFormat() : 2,
                               kDeferredDepthFormat, 4, kDeferredReadWriteLinear, "Deferred Depth");
    if (copy == nullptr)
        return nullptr;
    device.ResolveDepthIntoTexture(DeferredDepthSurfaceOf(target), copy->GetDepthSurface());
    return copy;
}

void BindCameraDepthTexture(RenderTexture* depth)
{
    static FastPropertyName depthName, lastDepthName;
    ShaderPropertySheet* globals = GetGlobalShaderProperties();
    if (globals == nullptr || depth == nullptr)
        return;
    SetTextureProperty(*globals, DeferredPropertyID(depthName, "_CameraDepthTexture"), depth);
    SetTextureProperty(*globals, DeferredPropertyID(lastDepthName, "_LastCameraDepthTexture"), depth);
}

// "Camera DepthNormals" from the G-buffer with pass 0 of "Hidden/Internal-CombineDepthNormals".
// Null without the shader (no texture this frame); failed set when the texture cannot be made.
RenderTexture* RenderCameraDepthNormals(bool& failed)
{
    failed = false;
    Material* combine =
        Graphics::GetBuiltinBlitMaterial(g_CombineDepthNormalsMaterial, "Hidden/Internal-CombineDepthNormals", nullptr);
    if (combine == nullptr || GetCurrentCameraStackState() == nullptr)
        return nullptr;
    RenderTexture* texture = AcquireDeferredTexture(kDeferredDepthNormalsType, -1, -1, 0, kDeferredFormatARGB32, 0,
                                                    kDeferredReadWriteLinear, "Camera DepthNormals");
    if (texture == nullptr)
    {
        failed = true;
        return nullptr;
    }
    RenderTexture::SetActive(texture, 0, -1, 0, 0);
    CurrentGraphicsDevice().Clear(kDeferredClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    Graphics::BlitMaterial(GetDefaultPassContext(), nullptr, texture, 0, combine, 0, 0, -1, Vector2f(1, 1), Vector2f(0, 0));
    static FastPropertyName name, lastName;
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        SetTextureProperty(*globals, DeferredPropertyID(name, "_CameraDepthNormalsTexture"), texture);
        SetTextureProperty(*globals, DeferredPropertyID(lastName, "_LastCameraDepthNormalsTexture"), texture);
    }
    return texture;
}

// ---- Deferred reflections -----------------------------------------------------------------------

enum : int32_t { kDeferredReflectionsType = 14 };
int32_t g_DeferredReflectionsMaterial = 0;

void SetSpecCubeValues(GfxDevice& device, int32_t textureID, const Vector4f& decode, const Vector4f& boxMin,
                       const Vector4f& boxMax, const Vector4f& position, const Vector4f& blend)
{
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const int32_t slot = FindBuiltinTextureSlot("vexra_SpecCube0");
    if (slot >= 0)
        SetBuiltinTexture(builtins, slot, static_cast<uint32_t>(textureID), kTexDimCube);
    SetDeferredBuiltinVector(device, "vexra_SpecCube0_HDR", decode);
    SetDeferredBuiltinVector(device, "vexra_SpecCube0_BoxMin", boxMin);
    SetDeferredBuiltinVector(device, "vexra_SpecCube0_BoxMax", boxMax);
    SetDeferredBuiltinVector(device, "vexra_SpecCube0_ProbePosition", position);
    SetDeferredBuiltinVector(device, "vexra_SpecCube1_ProbePosition", blend);
}

// The scene's default reflection and every probe of the probe set into "Deferred Reflections",
// blended over each other, on deferred pixels (stencil bit 7); null (nothing drawn, not even camera
// events 21 and 22) when the texture cannot be made.
RenderTexture* RenderDeferredReflections(Camera& camera, Material& material, RenderTexture* target, bool hdr,
                                         RenderNodeQueue& queue)
{
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture* reflections = AcquireDeferredTexture(
        kDeferredReflectionsType, TargetWidth(target), TargetHeight(target), 0,
        hdr && target != nullptr ? target->GetColorFormat() : int32_t{kDeferredFormatARGB32}, 0, kDeferredReadWriteDefault,
        "Deferred Reflections");
    if (reflections == nullptr)
        return nullptr;
    const RenderSurfaceHandle color = reflections->GetColorSurface();
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), &reflections, 0, -1, 0, 0);
    device.Clear(kDeferredClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetUserBackfaceMode(false);
    PassApplyContext& passContext = GetDefaultPassContext();
    ExecuteCameraEvent(camera, kCameraEventBeforeReflections, passContext, queue);

    const float nearPlane = camera.GetNear() * 1.001f, farPlane = camera.GetFar() * 0.999f;
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f axis(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float axisLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis = axisLength > 1e-5f ? Vector3f(axis.x / axisLength, axis.y / axisLength, axis.z / axisLength) : Vector3f(0, 0, 0);
    const Vector3f eye = camera.GetPosition();
    DeviceStencilState* noStencil = device.CreateStencilState(NoStencilState());
    device.SetStencilState(noStencil, 0);
    DeviceStencilState* deferredOnly = device.CreateStencilState(MakeStencilState(true, 128, 255, 3, 0, 0, 0));
    DeviceStencilState* insideMark = device.CreateStencilState(MakeStencilState(true, 144, 16, 3, 1, 1, 1));
    Mesh* cube = g_LightMeshLookup != nullptr ? g_LightMeshLookup("Cube.fbx") : nullptr;
    const float inf = __builtin_huge_valf();
    static FastPropertyName asQuadName, srcName, dstName;
    ShaderPropertySheet* globals = GetGlobalShaderProperties();
    const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(material.GetShader());
    Lumaform::Pass* pass0 = runtime != nullptr && runtime->GetSubShaderCount() > 0 &&
                                    runtime->GetActiveSubShader().GetPassCount() > 0
                                ? runtime->GetActiveSubShader().GetPass(0)
                                : nullptr;
    const ReflectionProbes* manager = GetReflectionProbes();
    const ReflectionProbeSet set = manager != nullptr ? manager->GetProbeSet() : ReflectionProbeSet{};
    if (globals != nullptr)
        globals->SetFloat(DeferredPropertyID(asQuadName, "_LightAsQuad"), 1.0f);
    material.SetFloat(DeferredPropertyID(srcName, "_SrcBlend"), 1.0f);
    material.SetFloat(DeferredPropertyID(dstName, "_DstBlend"), 0.0f);

    auto drawQuad = [&] {
        const Matrix4x4f savedView = device.GetViewMatrix();
        const Matrix4x4f savedProjection = device.GetProjectionMatrix();
        LoadUnitOrthoMatrix(device, 0.0f, camera.GetFar());
        device.SetViewMatrix(Matrix4x4f::identity);
        DrawViewportQuad(device, camera, Rectf(0, 0, 1, 1), nearPlane);
        device.SetViewMatrix(savedView);
        device.SetProjectionMatrix(savedProjection);
    };
    // 7. The default reflection, when the scene has one of its own.
    const ReflectionProbeSlot& sky = set.defaults.slots[0];
    if (pass0 != nullptr && sky.textureID != 0 && sky.textureID != static_cast<int32_t>(GetBlackCubeTextureID()))
    {
        SetSpecCubeValues(device, sky.textureID, sky.decode, Vector4f(-inf, -inf, -inf, 1), Vector4f(inf, inf, inf, 1),
                          Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1));
        if (material.SetPassWithShader(*pass0, passContext, material.GetShader(), 0) != -1)
        {
            device.SetDepthState(device.CreateDepthState(GfxDepthState{0, 8}));
            device.SetStencilState(deferredOnly, 128);
            drawQuad();
        }
    }

    // 8.-9. The probes whose grown boxes the camera sees, by importance, larger boxes first among
    // equals, alpha blended.
    dynamic_array<int32_t> order(MemLabel::TempJobAlloc);
    dynamic_array<int32_t> importance(MemLabel::TempJobAlloc);
    dynamic_array<Vector3f> extents(MemLabel::TempJobAlloc);
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    for (int32_t i = 0; i < set.count; ++i)
    {
        importance.push_back(set.rows[i].importance);
        extents.push_back(set.boxes[i].extents);
        const float b = set.rows[i].blendDistance;
        const Vector3f& e = set.boxes[i].extents;
        if (IsReflectionBoxVisible(set.boxes[i].centre, Vector3f(e.x + b, e.y + b, e.z + b), worldToClip))
            order.push_back(i);
    }
    SortReflectionProbeOrder(importance.data(), extents.data(), order.data(), order.size());
    material.SetFloat(DeferredPropertyID(srcName, "_SrcBlend"), 5.0f);
    material.SetFloat(DeferredPropertyID(dstName, "_DstBlend"), 10.0f);
    for (int32_t i : order)
    {
        if (pass0 == nullptr)
            break;
        const ReflectionProbeBox& box = set.boxes[i];
        const ReflectionProbeRow& row = set.rows[i];
        const float b = row.blendDistance;
        const Vector3f grown(box.extents.x + b, box.extents.y + b, box.extents.z + b);
        const Vector3f position = row.localToWorld.GetPosition();
        SetSpecCubeValues(device, row.textureID, row.decode,
                          Vector4f(box.centre.x - box.extents.x, box.centre.y - box.extents.y, box.centre.z - box.extents.z, 1),
                          Vector4f(box.centre.x + box.extents.x, box.centre.y + box.extents.y, box.centre.z + box.extents.z, 1),
                          Vector4f(position.x, position.y, position.z, row.boxProjection ? 1.0f : 0.0f),
                          Vector4f(0, 0, 0, std::max(b, 0.001f)));
        const ReflectionBoxCrossing crossing = ClassifyReflectionBox(box.centre, grown, eye, axis, nearPlane, farPlane);
        const bool crossesNear = crossing.crossesNear, crossesFar = crossing.crossesFar;
        const bool asQuad = crossesNear && crossesFar;
        if (globals != nullptr)
            globals->SetFloat(DeferredPropertyID(asQuadName, "_LightAsQuad"), asQuad ? 1.0f : 0.0f);
        Matrix4x4f matrix;
        matrix.SetTranslate(box.centre);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2 * grown.x, 2 * grown.y, 2 * grown.z));
        matrix = matrix * scale;
        const bool marks = !crossesNear && !crossesFar && cube != nullptr;
        if (marks)
        {
            const DeferredLightStencilPlan plan = PlanDeferredLightStencil(0, 0, true);
            GfxStencilState marking = plan.marking;
            marking.front.comp = marking.back.comp = 8;
            device.SetStencilState(device.CreateStencilState(marking), 128);
            DrawMesh(~0u, *cube, -1, matrix, 0);
        }
        if (material.SetPassWithShader(*pass0, passContext, material.GetShader(), 0) == -1)
            continue;
        if (asQuad)
        {
            device.SetStencilState(deferredOnly, 128);
            drawQuad();
            continue;
        }
        if (crossesNear)
        {
            device.SetRasterState(device.CreateRasterState(GfxRasterState{kDeferredCullFront, 0, 0.0f}));
            device.SetDepthState(device.CreateDepthState(GfxDepthState{0, kDeferredDepthGreater}));
        }
        device.SetStencilState(marks ? insideMark : deferredOnly, marks ? 144 : 128);
        if (cube != nullptr)
            DrawMesh(~0u, *cube, -1, matrix, 0);
    }
    device.SetStencilState(noStencil, 0);
    ExecuteCameraEvent(camera, kCameraEventAfterReflections, passContext, queue);
    return reflections;
}

// Pass 1 of the reflections material adds them into the lighting buffer (multiplies for LDR).
void AddReflectionsToLighting(Camera& camera, Material& material, RenderTexture* reflections,
                              RenderTexture* lightingBuffer, RenderTexture* target, bool hdr)
{
    const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(material.GetShader());
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() <= 1)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    static FastPropertyName srcName, dstName, texName, asQuadName;
    material.SetFloat(DeferredPropertyID(srcName, "_SrcBlend"), hdr ? 1.0f : 2.0f);
    material.SetFloat(DeferredPropertyID(dstName, "_DstBlend"), hdr ? 1.0f : 0.0f);
    if (ShaderPropertySheet* globals = GetGlobalShaderProperties())
    {
        if (reflections != nullptr)
            SetTextureProperty(*globals, DeferredPropertyID(texName, "_CameraReflectionsTexture"), reflections);
        globals->SetFloat(DeferredPropertyID(asQuadName, "_LightAsQuad"), 1.0f);
    }
    const RenderSurfaceHandle color =
        lightingBuffer != nullptr ? lightingBuffer->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderTexture* textures[1] = {lightingBuffer};
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), textures, 0, -1, 0, 0);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    LoadUnitOrthoMatrix(device, 0.0f, camera.GetFar());
    device.SetViewMatrix(Matrix4x4f::identity);
    if (material.SetPassWithShader(*runtime->GetSubShader(0).GetPass(1), GetDefaultPassContext(), material.GetShader(), 1) != -1)
        DrawViewportQuad(device, camera, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

// Hands the whole list back for the forward objects, over a cleared camera target.
void FallBackToForwardPath(Camera& camera, RenderTexture* target, RenderObjectList& opaque, DeferredPathOutput& out)
{
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    camera.Clear(false);
    out.forwardList.assign(opaque.begin(), opaque.end());
}

// The loop record of one path: the entries in draw order (the deferred order over positions, or
// the legacy order of the list itself), the light-layer table and the filter over them.
DeferredRenderLoop* MakeDeferredLoop(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                                     int32_t renderPath)
{
    Camera& camera = *context.camera;
    auto* loop = VEXRA_NEW(DeferredRenderLoop, MemLabel::TempJobAlloc)(context);
    loop->dynamicBatching = IsBuildDynamicBatchingEnabled() && !GetDefaultPassContext().m_RenderingIsJobified;
    RenderNodeQueue& queue = *context.renderNodes;
    if (renderPath == Lumaform::kRenderPathPrepass)
        SortLegacyDeferredEntries(queue.GetNodes(), true, opaque.data(), opaque.size());
    loop->entries.assign(opaque.begin(), opaque.end());
    loop->order.resize_uninitialized(loop->entries.size());
    for (uint32_t i = 0; i < loop->order.size(); ++i)
        loop->order[i] = i;
    const DeferredSortInput input{loop->entries.data(), queue.GetNodes(), true};
    if (renderPath != Lumaform::kRenderPathPrepass)
        SortDeferredOrder(input, loop->order.data(), loop->order.size());

    const dynamic_array<ActiveLight>& lights = LightsOf(context, cullResults);
    const ActiveLightSummary& summary = LightSummaryOf(context, cullResults);
    loop->layers = BuildLightLayerTable(lights.data(), lights.size());
    DeferredFilterSettings& filter = loop->filterSettings;
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    filter.viewRow2 = Vector3f(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    filter.shadowDistance = cullResults.shadowCullData.range.shadowDistance;
    filter.renderPath = renderPath;
    // Only deferred shading moves lightmapped nodes under a mixed main light forward.
    filter.mainLightMixed = renderPath != Lumaform::kRenderPathPrepass && summary.hasMainLight && !lights.empty() &&
                            lights[0].bakeType == 1;
    filter.shadowMaskMode = 0;
    RunDeferredNodeFilter(input, loop->order.data(), loop->order.size(), filter, loop->filter);
    loop->reflectionProbes.Capture();
    loop->lightProbes = BuildLightProbeContext();
    loop->proxyVolumesOn = CaptureProxyVolumeRecords(loop->proxyVolumes);
    return loop;
}

// "vexra_ShadowFadeCenterAndType" and "vexra_Ambient" (gamma to linear in a linear project); the
// fade vector for strength 1.
Vector4f SetFadeAndAmbient(GfxDevice& device, Camera& camera, CullResults& cullResults)
{
    Vector4f fadeCentre;
    float shadowDistance = 0.0f, fadeEnd = 0.0f;
    GetShadowFadeCenterAndType(cullResults.shadowCullData.range, fadeCentre, shadowDistance, fadeEnd);
    SetDeferredBuiltinVector(device, "vexra_ShadowFadeCenterAndType", fadeCentre);
    if (const RenderSettings* settings = GetRenderSettings())
    {
        ColorRGBAf ambient = settings->GetAmbientSkyColor();
        if (GetActiveColorSpace() == kLinearColorSpace)
            ambient = GammaToLinearSpace(ambient);
        SetDeferredBuiltinVector(device, "vexra_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }
    return CalculateShadowFadeParams(1.0f, camera.GetFar(), shadowDistance, fadeEnd);
}

// The depth of the entries handed back to the forward objects, drawn into the camera's depth
// before it is copied or sampled: all of them when the camera asks for depth, else only the
// shadow receivers with a forward sub-shader (what a shadowed main light's screen-space shadows
// read); nothing without such entries or when the device cannot sample its depth buffer.
void RenderForwardListDepth(RenderLoopContext& context, Camera& camera, RenderTexture* target, RenderTexture* colour,
                            const RenderObjectList& forward, const dynamic_array<ActiveLight>& lights,
                            const ActiveLightSummary& summary)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasNativeDepthTexture || !caps.hasStencilInDepthTexture || forward.empty() || context.renderNodes == nullptr)
        return;
    const bool requested = (camera.GetDepthTextureMode() & Camera::kDepthTexDepth) != 0;
    const bool shadowedSun = summary.hasMainLight && !lights.empty() && lights[0].lightType == kDeferredLightDirectional &&
                             lights[0].shadowType != 0;
    if (!requested && !shadowedSun)
        return;
    RenderObjectList list(MemLabel::TempJobAlloc);
    for (const RenderObjectEntry& entry : forward)
    {
        const RenderNode& node = context.renderNodes->GetNode(entry.nodeIndex);
        const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(entry.shader);
        const bool receiver = (node.rendererFlags & (1u << 8)) != 0 && runtime != nullptr &&
                              runtime->m_SubShaderForPath[Lumaform::kRenderPathForward] >= 0;
        if (requested || receiver)
            list.push_back(entry);
    }
    if (list.empty())
        return;
    const RenderSurfaceHandle color =
        colour != nullptr ? colour->GetColorSurface() : CurrentGraphicsDevice().GetBackBufferColorSurface();
    RenderTexture* textures[1] = {colour};
    RenderTexture::SetActiveSurfaces(1, &color, DeferredDepthSurfaceOf(target), textures, 0, -1, 0, 0);
    context.stages->depthPassForList(context, list);
}

// A texture the path needs cannot be made: the camera is cleared and the whole opaque list goes to
// the forward objects for this frame, with no depth textures; the loop is released.
void AbandonDeferredPath(DeferredRenderLoop* loop, Camera& camera, RenderTexture* target, RenderObjectList& opaque,
                         DeferredPathOutput& out)
{
    FallBackToForwardPath(camera, target, opaque, out);
    out.depthTexture = nullptr;
    out.depthNormalsTexture = nullptr;
    out.depthTexturesWanted = false;
    loop->Release();
}

// The depth-normals texture into out when the camera asks for one; false when it cannot be made.
bool TakeDepthNormals(Camera& camera, DeferredPathOutput& out)
{
    if ((camera.GetDepthTextureMode() & Camera::kDepthTexDepthNormals) == 0)
        return true;
    bool failed = false;
    out.depthNormalsTexture = RenderCameraDepthNormals(failed);
    return !failed;
}

// Clears the outputs; false when there is nothing to draw with (no camera, queue or device).
bool BeginDeferredPath(const RenderLoopContext& context, DeferredPathOutput& out)
{
    out.depthTexture = nullptr;
    out.depthNormalsTexture = nullptr;
    out.depthTexturesWanted = false;
    VEXRA_ASSERT(context.camera != nullptr && context.renderNodes != nullptr);
    return context.camera != nullptr && context.renderNodes != nullptr && IsGfxDevice();
}

// An HDR camera: it allows HDR and draws into a floating-point target.
bool IsHDRCamera(Camera& camera, const RenderTexture* target)
{
    return camera.GetAllowHDR() && target != nullptr && IsHDRRenderTextureFormat(target->GetColorFormat());
}

// The end of both paths: the camera target again, the device state back, the forward list.
void FinishDeferredPath(DeferredRenderLoop* loop, Camera& camera, RenderTexture* target, DeferredPathOutput& out)
{
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetUserBackfaceMode(false);
    SetDeferredBuiltinVector(device, "vexra_WorldTransformParams", Vector4f(0, 0, 0, 1));
    out.forwardList.assign(loop->filter.forwardList.begin(), loop->filter.forwardList.end());
    loop->Release();
}

}  // namespace

void SetDeferredLightMeshLookup(DeferredLightMeshLookup lookup)
{
    g_LightMeshLookup = lookup;
}

void ForgetDeferredMaterials()
{
    g_DeferredMaterial = 0;
    g_StencilWriteMaterial = 0;
    g_LegacyDeferredMaterial = 0;
    g_CombineDepthNormalsMaterial = 0;
    g_DeferredReflectionsMaterial = 0;
}

void DrawViewportQuad(GfxDevice& device, Camera& camera, const Rectf& rect, float d)
{
    const float xs[4] = {rect.x, rect.x, rect.x + rect.width, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + rect.height, rect.y + rect.height, rect.y};
    device.ImmediateBegin(kPrimitiveQuads, -1);
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3f ray = camera.ViewportToWorldPoint(Vector3f(xs[i], ys[i], d));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(xs[i], ys[i], 0.0f);
    }
    device.ImmediateEnd();
}

void RenderDeferredShading(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                           DeferredPathOutput& out)
{
    if (!BeginDeferredPath(context, out))
        return;
    Camera& camera = *context.camera;
    Material* material = GetBuiltinShaderMaterial(kBuiltinShaderDeferred, g_DeferredMaterial, 2);
    if (material == nullptr)
        return;
    PassApplyContext& global = GetDefaultPassContext();
    const ShaderKeywordSet savedKeywords = global.m_EnabledKeywords;
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    RenderNodeQueue& queue = *context.renderNodes;

    // 3.-7. The loop record: entries, their order, the layer table and the filter.
    DeferredRenderLoop* loop = MakeDeferredLoop(context, opaque, cullResults, Lumaform::kRenderPathDeferred);

    // The G-buffer, or the forward path for this frame when a slot cannot be made.
    GBuffer gbuffer;
    const bool hdr = IsHDRCamera(camera, target);
    if (!AcquireGBuffer(GetCurrentCameraStackState(), target, hdr, loop->filterSettings.shadowMaskMode, gbuffer))
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        return;
    }

    // 11. Deferred reflections (off without their material or when the setting is off): then the
    // G-buffer passes draw with the black cube rather than each node's probes.
    const GraphicsSettings* graphics = GetGraphicsSettingsIfExists();
    Material* reflections = GetBuiltinShaderMaterial(kBuiltinShaderDeferredReflections, g_DeferredReflectionsMaterial, 1);
    loop->deferredReflections = reflections != nullptr && graphics != nullptr &&
                                graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).IsEnabled();

    // 8.-9. Shadow fade and ambient; 12. the G-buffer.
    const Vector4f fade = SetFadeAndAmbient(device, camera, cullResults);
    SetDeferredBuiltinVector(device, "vexra_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));
    RenderGBuffer(*loop, camera, target, gbuffer, global);
    GrowReceiverBounds(loop->filter.receiverMin, loop->filter.receiverMax);
    out.depthTexture = gbuffer.slots[0];

    // 15. The forward entries' depth, then (an HDR camera) its target bound again.
    RenderForwardListDepth(context, camera, target, gbuffer.slots[0], loop->filter.forwardList,
                           LightsOf(context, cullResults), LightSummaryOf(context, cullResults));
    if (gbuffer.hdr)
        RenderTexture::SetActive(target, 0, -1, 0, kActiveKeepViewport);

    // 16.-17. The depth copy where the device needs one (a copy that cannot be made sends the
    // frame forward rather than binding none), then the G-buffer textures.
    bool copyNeeded = false;
    if (RenderTexture* depthCopy = CopyDeferredDepth(target, copyNeeded))
    {
        out.depthTexture = depthCopy;
        BindCameraDepthTexture(depthCopy);
    }
    else if (copyNeeded && GetCurrentCameraStackState() != nullptr)
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        global.m_EnabledKeywords = savedKeywords;
        return;
    }
    BindGBufferTextures(gbuffer);

    // 18. Deferred reflections added into the lighting buffer.
    if (loop->deferredReflections)
    {
        RenderTexture* reflectionsTexture = RenderDeferredReflections(camera, *reflections, target, gbuffer.hdr, queue);
        AddReflectionsToLighting(camera, *reflections, reflectionsTexture, gbuffer.slots[3], target, gbuffer.hdr);
    }

    // 19. The lights into slot 3.
    SetDeferredBuiltinVector(device, "vexra_LightmapFade", fade);
    const LightMeshes meshes = GetDeferredLightMeshes();
    DeferredLightShadows shadows;
    PrepareDeferredShadows(shadows, context, cullResults, loop->filter, LightsOf(context, cullResults));
    const DeferredLightContext lightContext{camera, *material, device, meshes, loop->layers, fade,
                                            target, gbuffer.slots[3], gbuffer.hdr, 0, true, &shadows};
    RenderDeferredLights(lightContext, LightsOf(context, cullResults), LightSummaryOf(context, cullResults),
                         gbuffer.slots[2], queue);
    ReleaseDeferredShadows(shadows);

    // 20. Composing: an HDR camera's slot 3 is its target already.
    if (gbuffer.hdr)
    {
        ExecuteCameraEvent(camera, kCameraEventBeforeFinalPass, global, queue);
        ExecuteCameraEvent(camera, kCameraEventAfterFinalPass, global, queue);
    }
    else
        RenderDeferredFinalPass(*loop, camera, *material, target, gbuffer.slots[3]);

    // 21. The depth-normals texture when the camera asks for one; one that cannot be made sends
    // the frame forward.
    if (!TakeDepthNormals(camera, out))
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        global.m_EnabledKeywords = savedKeywords;
        return;
    }

    // 22.-23.
    FinishDeferredPath(loop, camera, target, out);
    global.m_EnabledKeywords = savedKeywords;
}

void RenderLegacyDeferred(RenderLoopContext& context, RenderObjectList& opaque, CullResults& cullResults,
                          DeferredPathOutput& out)
{
    if (!BeginDeferredPath(context, out))
        return;
    Camera& camera = *context.camera;
    PassApplyContext& global = GetDefaultPassContext();
    const ShaderKeywordSet savedKeywords = global.m_EnabledKeywords;
    GfxDevice& device = CurrentGraphicsDevice();
    RenderTexture* target = camera.GetCurrentTargetTexture();
    RenderNodeQueue& queue = *context.renderNodes;
    const bool hdr = IsHDRCamera(camera, target);

    // 1.-8. The sorted list, the filter, fade and ambient, then the base pass; a camera whose
    // normals texture cannot be made renders forward for the frame.
    DeferredRenderLoop* loop = MakeDeferredLoop(context, opaque, cullResults, Lumaform::kRenderPathPrepass);
    const Vector4f fade = SetFadeAndAmbient(device, camera, cullResults);
    SetDeferredBuiltinVector(device, "vexra_LightmapFade", fade);
    RenderTexture* normals = RenderLegacyDeferredBasePass(*loop, camera, target, global);
    if (normals == nullptr)
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        return;
    }
    GrowReceiverBounds(loop->filter.receiverMin, loop->filter.receiverMax);

    // 10. The forward entries' depth into the camera's, then its depth texture: on OpenGL-family
    // devices the depth copy (one that cannot be made sends the frame forward), bound for the
    // lights and handed on.
    RenderForwardListDepth(context, camera, target, normals, loop->filter.forwardList, LightsOf(context, cullResults),
                           LightSummaryOf(context, cullResults));
    bool copyNeeded = false;
    if (RenderTexture* depthCopy = CopyDeferredDepth(target, copyNeeded))
    {
        out.depthTexture = depthCopy;
        out.depthTexturesWanted = true;
        BindCameraDepthTexture(depthCopy);
    }
    else if (copyNeeded)
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        global.m_EnabledKeywords = savedKeywords;
        return;
    }

    // 11. The lighting step into the light buffer.
    RenderTexture* lightBuffer = nullptr;
    if (Material* lighting = GetBuiltinShaderMaterial(kBuiltinShaderLegacyDeferred, g_LegacyDeferredMaterial, 2))
    {
        const LightMeshes meshes = GetDeferredLightMeshes();
        const dynamic_array<ActiveLight>& lights = LightsOf(context, cullResults);
        lightBuffer = MakeLegacyLightBuffer(target, hdr, HasDrawableLight(lights));
        if (lightBuffer != nullptr)
        {
            DeferredLightShadows shadows;
            PrepareDeferredShadows(shadows, context, cullResults, loop->filter, lights);
            const DeferredLightContext lightContext{camera, *lighting, device, meshes, loop->layers, fade,
                                                    target, lightBuffer, hdr, hdr ? 1 : 0, false, &shadows};
            RenderDeferredLights(lightContext, lights, LightSummaryOf(context, cullResults), normals, queue);
            ReleaseDeferredShadows(shadows);
        }
    }
    SetDeferredBuiltinVector(device, "vexra_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));

    // 13. The final pass: every object again with its own material over the light buffer.
    RenderLegacyDeferredFinalPass(*loop, camera, target, lightBuffer, hdr, global);

    // 14. The depth-normals texture when the camera asks for one (as for deferred shading).
    if (!TakeDepthNormals(camera, out))
    {
        AbandonDeferredPath(loop, camera, target, opaque, out);
        global.m_EnabledKeywords = savedKeywords;
        return;
    }
    FinishDeferredPath(loop, camera, target, out);
    global.m_EnabledKeywords = savedKeywords;
}
