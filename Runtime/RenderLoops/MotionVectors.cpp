/*
 * Draws per-pixel motion into a temporary texture and publishes it as a global shader property.
 * RenderMotionVectors first checks the camera mode, shader and device, then draws the camera's own
 * motion over the whole target, and after it the objects that BuildMotionRecords selected from the
 * opaque list. The order matters: an object without a record keeps the camera motion already
 * written at its pixels. Per-object values travel through global shader properties, so each draw
 * is flushed before the next object's values are set.
 */
#include "Runtime/RenderLoops/MotionVectors.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/RenderLoops/DeferredPasses.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/DepthPass.h"
#include "Runtime/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/NodeBatchContext.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureShaderProperties.h"

namespace
{
constexpr int32_t kMotionVectorTextureType = 15;
constexpr int32_t kMotionVectorFormat = 13;
constexpr int32_t kMotionVectorOwnDepth = 2;
// The motion mode is a two-bit field at bits 10 and 11 of the renderer flags, just above the
// last-position bit 9. Flags of 0x600 read as mode 1 with last-position data, 0x800 as mode 2
// without.
constexpr uint32_t kMotionModeShift = 10;
constexpr uint32_t kLastPositionData = 1u << 9;
// Passed to GetBuiltinShaderMaterial as the slot of the shared material; 0 means none is held.
int32_t g_MotionVectorMaterial = 0;

// Initialises the name on first use and ignores the text from then on, so one FastPropertyName
// must always be paired with the same text.
int32_t MotionPropertyID(FastPropertyName& name, const char* text)
{
    if (!name.IsValid())
        name.Init(text);
    return name.index;
}

// The first pass of light mode "MOTIONVECTORS" of the sub-shader, or null.
Lumaform::Pass* FindMotionPass(const Lumaform::SubShader& subShader, int32_t& index)
{
    // Null passes are skipped, and index is written only when a pass is found, so callers keep
    // their -1 otherwise.
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        if (Lumaform::Pass* pass = subShader.GetPass(i); pass != nullptr && pass->m_State.m_LightMode == kLightModeMotionVectors)
        {
            index = i;
            return pass;
        }
    return nullptr;
}

// Compares element by element with an absolute tolerance: a translation change of 0.001 counts as
// movement, one of 0.000005 does not.
bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int32_t i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-5f)
            return false;
    return true;
}

// Leaves the projection jitter out, so a sub-pixel shift of the projection does not show up as
// motion. The projection is converted to the device's form before it is multiplied with the view.
Matrix4x4f NonJitteredViewProjection(Camera& camera)
{
    Matrix4x4f projection = camera.GetNonJitteredProjectionMatrix();
    CurrentGraphicsDevice().CalculateDeviceProjectionMatrix(projection, true, false);
    return projection * camera.GetWorldToCameraMatrix();
}
}  // namespace

// Chooses, per opaque entry, whether it draws motion and with which material and pass. The output
// is rebuilt from empty on each call, and its records hold plain pointers and an index into the
// opaque list, so that list and the materials must outlive them.
void BuildMotionRecords(const RenderObjectList& opaque, RenderNodeQueue& queue,
                        const SharedMaterialData* fallbackMaterial, Shader* fallbackShader,
                        Lumaform::Pass* fallbackPass, int32_t fallbackPassIndex, const Matrix4x4f& previousVP,
                        const Matrix4x4f& currentVP, dynamic_array<MotionRecord>& out)
{
    out.clear();
    for (uint32_t i = 0; i < opaque.size(); ++i)
    {
        const RenderObjectEntry& entry = opaque[i];
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const uint32_t mode = (node.rendererFlags >> kMotionModeShift) & 3u;
        if (mode == 0)
            continue;
        const SharedMaterialData* material = node.materials[entry.materialIndex].sharedMaterialData;
        const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(entry.shader);
        int32_t ownIndex = -1;
        Lumaform::Pass* own = nullptr;
        if (material != nullptr && runtime != nullptr && runtime->GetSubShaderCount() > 0)
        {
            // A negative index on the entry means the shader's active sub-shader; the range check
            // then guards against an index beyond the sub-shaders present.
            const int32_t sub = entry.subShaderIndex >= 0 ? entry.subShaderIndex : runtime->m_ActiveSubShader;
            if (sub < runtime->GetSubShaderCount())
                own = FindMotionPass(runtime->GetSubShader(sub), ownIndex);
        }
        const bool lastPosition = (node.rendererFlags & kLastPositionData) != 0;
        // Skips an object only when nothing sets it apart from the camera motion: no deformation
        // data, no pass of its own, an unchanged matrix and a mode other than 2. A still object in
        // mode 2 must be drawn, because its draw is what hands _ForceNoMotion to the shader.
        if (!lastPosition && own == nullptr && MatricesClose(node.worldMatrix, node.prevWorldMatrix) && mode != 2)
            continue;
        MotionRecord record;
        // Material, shader, pass and pass index switch together, since the index is only
        // meaningful within the shader it was found in.
        record.material = own != nullptr ? material : fallbackMaterial;
        record.shader = own != nullptr ? entry.shader : fallbackShader;
        record.pass = own != nullptr ? own : fallbackPass;
        record.passIndex = own != nullptr ? ownIndex : fallbackPassIndex;
        record.entryIndex = i;
        record.previousViewProjection = previousVP;
        record.previousWorld = node.prevWorldMatrix;
        record.nonJitteredViewProjection = currentVP;
        // Without a usable fallback, objects lacking their own pass are dropped here, while those
        // with one still draw.
        if (record.material == nullptr || record.pass == nullptr)
            continue;
        out.push_back(record);
    }
    // The records in the motion order of their entries.
    const DeferredSortInput input{opaque.data(), queue.GetNodes(), false};
    SortRenderLoopList(out.begin(), out.end(), [&input](const MotionRecord& a, const MotionRecord& b) {
        return MotionRecordLess(input, a.entryIndex, b.entryIndex);
    });
}

// The null tests run left to right, so the shader is asked for support only once the setting is
// known to be enabled and filled.
bool MotionVectorsSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    const Shader* shader = setting.IsEnabled() ? static_cast<Shader*>(setting.m_Shader) : nullptr;
    return shader != nullptr && shader->GetIsSupported() &&
           GetGraphicsCaps().supportsRenderTextureFormat[kMotionVectorFormat];
}

void ForgetMotionVectorMaterial()
{
    g_MotionVectorMaterial = 0;
}

void RenderMotionVectors(RenderLoopContext& context, CullResults&)
{
    if (context.camera == nullptr || context.renderNodes == nullptr || !IsGfxDevice())
        return;
    Camera& camera = *context.camera;
    // Both bits are required: depth alone or motion vectors alone draws nothing.
    const int32_t wanted = Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors;
    if ((camera.GetDepthTextureMode() & wanted) != wanted || !MotionVectorsSupported())
        return;
    Material* material = GetBuiltinShaderMaterial(kBuiltinShaderMotionVectors, g_MotionVectorMaterial, 3);
    if (material == nullptr)
        return;
    const Lumaform::RuntimeShader* runtime = GetDrawnRuntimeShader(material->GetShader());
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const Lumaform::SubShader& subShader = runtime->GetActiveSubShader();
    int32_t motionPassIndex = -1;
    Lumaform::Pass* motionPass = FindMotionPass(subShader, motionPassIndex);
    CameraStackState* stack = GetCurrentCameraStackState();
    // The camera pass below is fetched by index 1 or 2, hence the minimum of three passes. Up to
    // here no render target has been changed, so these early returns need no clean-up.
    if (motionPass == nullptr || stack == nullptr || subShader.GetPassCount() < 3)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const Matrix4x4f previousVP = camera.GetPreviousViewProjectionMatrix();
    const Matrix4x4f currentVP = NonJitteredViewProjection(camera);

    // 4. The texture: the target's size and depth when it has one sample, else its own depth.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    // The target's depth can be shared only if the sample counts agree, and the motion texture is
    // single-sampled. A null target or one with 4 samples therefore gets a motion texture with
    // depth of its own.
    const bool ownDepth = target == nullptr || target->GetAntiAliasing() > 1;
    RenderTexture* texture = GetTemporaryBuiltinRenderTexture(
        *stack, kMotionVectorTextureType, ownDepth ? -1 : target->GetWidth(), ownDepth ? -1 : target->GetHeight(),
        ownDepth ? kMotionVectorOwnDepth : 0, kMotionVectorFormat, 0, 0, 0);
    if (texture == nullptr || (!texture->IsCreated() && !texture->Create()))
        return;
    const RenderSurfaceHandle color = texture->GetColorSurface();
    const RenderSurfaceHandle depth = ownDepth ? texture->GetDepthSurface() : target->GetDepthSurface();
    RenderTexture::SetActiveSurfaces(1, &color, depth, &texture, 0, -1, 0, 0);

    // 5. The camera's motion over the whole target.
    static FastPropertyName previousName, currentName, hasLastName, forceName, biasName, previousMName, textureName;
    PassApplyContext& passContext = GetDefaultPassContext();
    {
        // The full-screen quad needs its own matrices. Both are put back even if the pass cannot
        // be set, and the object draws below rely on it: they set the view again but not the
        // projection.
        const Matrix4x4f savedView = device.GetViewMatrix();
        const Matrix4x4f savedProjection = device.GetProjectionMatrix();
        LoadUnitOrthoMatrix(device, -1.0f, camera.GetFar());
        material->SetMatrix(MotionPropertyID(previousName, "_PreviousVP"), previousVP);
        material->SetMatrix(MotionPropertyID(currentName, "_NonJitteredVP"), currentVP);
        // The pass goes with the depth in use: 2 when the motion texture has its own depth, 1 when
        // it draws against the target's.
        const int32_t cameraPass = ownDepth ? 2 : 1;
        if (material->SetPassWithShader(*subShader.GetPass(cameraPass), passContext, material->GetShader(), cameraPass) != -1)
            DrawViewportQuad(device, camera,
                             Rectf(0, 0, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight())),
                             camera.GetNear());
        device.SetViewMatrix(savedView);
        device.SetProjectionMatrix(savedProjection);
    }

    // 6.-7. The objects that moved or deform, in the motion order.
    SharedMaterialData* fallback = material->GetSharedMaterialData();
    dynamic_array<MotionRecord> records(MemLabel::TempJobAlloc);
    BuildMotionRecords(context.opaqueList, *context.renderNodes, fallback, material->GetShader(), motionPass,
                       motionPassIndex, previousVP, currentVP, records);
    // The pass context's sheet is preferred, so the values set per object land where its draws
    // read them; the process-wide sheet is the substitute.
    ShaderPropertySheet* globals = passContext.m_GlobalProperties != nullptr ? passContext.m_GlobalProperties
                                                                             : GetGlobalShaderProperties();
    if (globals != nullptr && !records.empty())
    {
        RenderNodeQueue& queue = *context.renderNodes;
        NodeBatchContext batch(passContext, queue, false, false, false, device);
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        for (const MotionRecord& record : records)
        {
            const RenderObjectEntry& entry = context.opaqueList[record.entryIndex];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            // Submits whatever is pending before keywords and global values change, or an earlier
            // draw could pick up this object's matrices.
            batch.Flush();
            // Only the sign of the fade matters here: 0.4 gives 1, -0.4 gives -1 and 0 stays 0.
            batch.SetLODFadeKeywordsForSign(node.lodFade > 0.0f ? 1.0f : node.lodFade < 0.0f ? -1.0f : 0.0f);
            batch.SetNegativeScaleSign((node.transformType & 4u) != 0);
            const bool lastPosition = (node.rendererFlags & kLastPositionData) != 0;
            const bool forceNoMotion = ((node.rendererFlags >> kMotionModeShift) & 3u) == 2u;
            globals->SetFloat(MotionPropertyID(hasLastName, "_HasLastPositionData"), lastPosition ? 1.0f : 0.0f);
            globals->SetFloat(MotionPropertyID(forceName, "_ForceNoMotion"), forceNoMotion ? 1.0f : 0.0f);
            globals->SetFloat(MotionPropertyID(biasName, "_MotionVectorDepthBias"), -0.001f);
            globals->SetMatrix(MotionPropertyID(currentName, "_NonJitteredVP"), record.nonJitteredViewProjection);
            globals->SetMatrix(MotionPropertyID(previousName, "_PreviousVP"), record.previousViewProjection);
            // The previous world matrix differs from object to object, and this is what separates
            // an object's motion from the camera's.
            globals->SetMatrix(MotionPropertyID(previousMName, "_PreviousM"), record.previousWorld);
            batch.DrawSingle(*record.material, record.shader, *record.pass, record.passIndex,
                             MaterialSlotReference(node, entry.nodeIndex, entry.materialIndex), lastPosition);
        }
        // The last object has no following iteration to flush it, and its draw must go out before
        // the target is switched.
        batch.Flush();
    }
    // Released only after the last draw, because records using the fallback hold this pointer
    // without a reference of their own.
    fallback->Release();

    // 8. The camera target again; the texture for what follows.
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    if (ShaderPropertySheet* global = GetGlobalShaderProperties())
        SetTextureProperty(*global, MotionPropertyID(textureName, "_CameraMotionVectorsTexture"), texture);
}
