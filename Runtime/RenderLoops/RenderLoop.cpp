/*
 * Draws one camera's view of a scene's render nodes. A CameraRenderLoop holds a RenderLoopContext,
 * which carries the scene reference, sort settings and entry lists from step to step.
 * RunCameraRenderLoop records the camera state, fixes the sort settings, turns node materials into
 * opaque and transparent entries, then runs the stages in order. The context must exist before the
 * run, and sorting must be set up before the lists are built, because each entry stores its
 * distance. Object lists are drawn through the context's stages table, while camera events go to
 * the camera's command buffers.
 */
#include "Runtime/RenderLoops/RenderLoop.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/RenderLoops/RenderLoopStages.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/SharedMaterialData.h"

namespace
{
constexpr uint32_t kCastShadowsMask = 0xC0u;   // renderer flags bits 6-7: 3 is shadows only
constexpr uint32_t kNoSortingGroup = 0xFFFFFu;

constexpr int32_t kDefaultShaderQueue = 2000;   // "Geometry"

// The runtime form a material's shader draws with (a missing or unloaded shader: the default
// runtime shader, null while there is none).
const Lumaform::RuntimeShader* RuntimeOf(const Shader* shader)
{
    const Lumaform::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime : Shader::GetDefaultRuntimeShader();
}

// A negative sub-shader means the active one, which is how AppendEntries asks when no replacement
// is in use. With no runtime shader at all the entry still gets the geometry queue.
int32_t QueueOf(const Shader* shader, int32_t subShader)
{
    const Lumaform::RuntimeShader* runtime = RuntimeOf(shader);
    if (runtime == nullptr)
        return kDefaultShaderQueue;
    return runtime->GetQueue(subShader >= 0 ? subShader : runtime->m_ActiveSubShader);
}

// The replacement sub-shader of a material: the first of the replacement shader's sub-shaders whose
// tag has the material's value (the material's override, else its shader's active sub-shader's);
// 0 for no tag; -1 when the material's shader lacks the tag or no sub-shader matches.
int32_t ReplacementSubShader(const Shader& replacement, ShaderTagID tag, const SharedMaterialData& material)
{
    if (tag.id <= 0)
        return 0;
    int32_t wanted = 0;
    const auto overridden = material.m_TagMap.find(tag);
    // An override of 0 or less counts as none, and the material's own shader is asked instead.
    // GetReplacementSubShaderIndex resolves the value in the same order, so a change to one
    // affects whether the two agree.
    if (overridden != material.m_TagMap.end() && overridden->second.id > 0)
        wanted = overridden->second.id;
    else if (const Lumaform::RuntimeShader* own = RuntimeOf(material.m_SourceShader);
             own != nullptr && own->GetSubShaderCount() > 0)
        wanted = own->GetActiveSubShader().GetTag(tag).id;
    if (wanted <= 0)
        return -1;
    return replacement.GetSubShaderWithTagValue(tag.id, wanted);
}

// The group record of a node, or null (no group, or an index past the scene's table).
const SharedRendererSceneRecord* GroupOf(const RenderNode& node, const SharedRendererScene* scene)
{
    // Shifting out the low 12 bits leaves the group index: 0x00003005 gives group 3.
    const uint32_t group = node.sortingGroupWord >> 12;
    if (group == kNoSortingGroup || scene == nullptr || group >= scene->GetPlayerRecords().size())
        return nullptr;
    return &scene->GetPlayerRecords()[group];
}

// Adds an entry for each drawable material slot of a node to the opaque or transparent list.
// Distance and sorting value are computed once, so the node's slots share them. Entries refer to
// the node by index, which ties the lists to the queue they were built from.
void AppendEntries(RenderLoopContext& context, const RenderNode& node, uint32_t nodeIndex, Shader* replacement,
                   ShaderTagID replacementTag)
{
    Vector3f position = node.worldBounds.GetCenter();
    int32_t sortingValue = static_cast<int32_t>(node.sortingValue);
    // Nodes in a group take the group's position and key instead of their own, so they share one
    // distance unless their biases differ.
    if (const SharedRendererSceneRecord* group = GroupOf(node, context.scene))
    {
        position = group->position;
        sortingValue = static_cast<int32_t>(group->sortKey);
    }
    const SortDistance distance = ComputeSortDistance(context, position, node.sortingBias);
    const uint32_t propertyWord = node.propertyBlock != nullptr ? (node.propertyBlockWords[0] & 0xFFFFFu) : 0u;

    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        const RenderNodeMaterial& material = node.materials[slot];
        const SharedMaterialData* data = material.sharedMaterialData;
        Shader* shader = data != nullptr ? data->m_SourceShader : nullptr;
        int32_t subShader = -1;
        int32_t queue;
        if (replacement != nullptr)
        {
            // Under a replacement shader, a slot without material data or a matching sub-shader is
            // left out. Without a replacement, even a slot lacking data gets an entry, with a null
            // shader and the default queue.
            if (data == nullptr || (subShader = ReplacementSubShader(*replacement, replacementTag, *data)) < 0)
                continue;
            shader = replacement;
            queue = QueueOf(replacement, subShader);
        }
        else
            queue = QueueOf(shader, -1);
        // A material queue of 0 or more wins over the shader's, also under a replacement, and so
        // can move the entry to the other list.
        if (material.customRenderQueue >= 0)
            queue = material.customRenderQueue;

        // When a static batch has fewer sub-meshes than the node has materials, the extra slots
        // use its last one. With first sub-mesh 10 and a count of 2, slots 0, 1 and 2 map to 10,
        // 11 and 11. A count of 0 means no clamping.
        int32_t clampedSlot = slot;
        if (node.staticBatchSubMeshCount != 0 && clampedSlot > node.staticBatchSubMeshCount - 1)
            clampedSlot = node.staticBatchSubMeshCount - 1;
        const uint32_t subMesh = node.staticBatchFirstSubMesh + static_cast<uint32_t>(clampedSlot);
        // The material's sort id: the low 12 bits of its owner's instance id (one value per material).
        const uint32_t sortID = data != nullptr ? static_cast<uint32_t>(data->m_OwnerInstanceID) & 0xFFFu : 0u;

        RenderObjectEntry entry;
        entry.shader = shader;
        // Twelve bits of material id sit above twenty bits of property-block word: id 0x123 with
        // word 0x45 gives 0x12300045. Both were masked above, so neither spills into the other.
        entry.batchingKey = (sortID << 20) | propertyWord;
        entry.nodeIndex = nodeIndex;
        entry.renderQueue = static_cast<int16_t>(queue);
        entry.subMeshIndex = static_cast<uint16_t>(subMesh);
        entry.subShaderIndex = static_cast<int16_t>(subShader);
        entry.materialIndex = static_cast<uint16_t>(slot);
        entry.sortDistance = distance.sortDistance;
        entry.viewDepth = distance.viewDepth;
        entry.staticBatchWord = (subMesh & 0xFFFFu) | ((node.typeWord & 0xFFFFu) << 16);
        entry.sortingValue = sortingValue;
        entry.groupWord = node.sortingGroupWord;
        (queue <= kLastOpaqueRenderQueue ? context.opaqueList : context.transparentList).push_back(entry);
    }
}

// Restores the device's wireframe flag when the loop leaves, whatever happened in between.
class WireframeRestore
{
public:
    explicit WireframeRestore(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe()) {}
    ~WireframeRestore() { m_Device.SetWireframe(m_Wireframe); }
    WireframeRestore(const WireframeRestore&) = delete;
    WireframeRestore& operator=(const WireframeRestore&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};
}  // namespace

RenderLoopContext::RenderLoopContext()
    : ThreadSharedObject(MemLabel::TempJobAlloc),
      worldToCamera(Matrix4x4f::identity),
      opaqueList(MemLabel::TempJobAlloc),
      transparentList(MemLabel::TempJobAlloc),
      stages(&GetDefaultRenderLoopStages())
{
}

RenderLoopContext::~RenderLoopContext()
{
    if (scene != nullptr)
        scene->Release();
}

CameraRenderLoop* CreateCameraRenderLoop()
{
    return VEXRA_NEW(CameraRenderLoop, MemLabel::Renderer)();
}

void DestroyCameraRenderLoop(CameraRenderLoop* loop)
{
    if (loop == nullptr)
        return;
    ReleaseRenderLoopContext(*loop);
    VEXRA_DELETE(loop, MemLabel::Renderer);
}

// Replaces the loop's context with a fresh one. The scene is retained because the context's
// destructor releases it. The camera is held as a plain pointer without a reference, so it must
// stay alive while the context is in use.
void CreateRenderLoopContext(Camera& camera, SharedRendererScene& scene, CameraRenderLoop& loop)
{
    ReleaseRenderLoopContext(loop);
    RenderLoopContext* context = VEXRA_NEW(RenderLoopContext, MemLabel::TempJobAlloc)();
    context->camera = &camera;
    scene.Retain();
    context->scene = &scene;
    context->renderNodes = &scene.GetRenderNodeQueue();
    context->secondRenderNodes = &scene.GetSecondRenderNodeQueue();
    // The render manager's current target state is not kept yet: every camera targets mode 0.
    context->cameraTargetMode = 0;
    context->owner = &loop;
    loop.context = context;
}

void ReleaseRenderLoopContext(CameraRenderLoop& loop)
{
    if (loop.context == nullptr)
        return;
    loop.context->Release();
    // Clearing the pointer makes a second release do nothing, which lets CreateRenderLoopContext
    // and DestroyCameraRenderLoop call this without checking first.
    loop.context = nullptr;
}

// Records what ComputeSortDistance reads: matrix, position, mode and axis. A camera that defers to
// the graphics settings takes both mode and axis from them, or keeps its own when no settings
// exist.
void SetupTransparencySorting(RenderLoopContext& context, bool projectorsSuppressed, bool hasReplacementShader)
{
    Camera& camera = *context.camera;
    context.projectorsSuppressed = projectorsSuppressed;
    context.hasReplacementShader = hasReplacementShader;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    context.pixelViewport = camera.GetScreenViewportRect();
    int32_t mode = camera.GetTransparencySortMode();
    Vector3f axis = camera.GetTransparencySortAxis();
    if (camera.GetSortSettingsFromGraphicsSettings())
        if (const GraphicsSettings* settings = GetGraphicsSettingsIfExists())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
        }
    // Default and out-of-range modes are resolved here from the camera's projection, so
    // ComputeSortDistance afterwards meets only concrete modes.
    if (mode == kTransparencySortDefault || mode < 0 || mode > kTransparencySortCustomAxis)
        mode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context.transparencySortMode = mode;
    context.transparencySortAxis = axis;
}

// In each mode a farther point gets a smaller key, so ascending order is back to front, and a
// positive bias counts as extra distance.
SortDistance ComputeSortDistance(const RenderLoopContext& context, const Vector3f& p, float bias)
{
    const Matrix4x4f& m = context.worldToCamera;
    // Only the z row of the column-major matrix is needed. The view looks down negative z, so a
    // point 10 units ahead has z = -10, a view depth of 10 and, in orthographic mode with no bias,
    // a key of -10.
    const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    SortDistance out{0.0f, -z};
    switch (context.transparencySortMode)
    {
        case kTransparencySortOrthographic:
            out.sortDistance = z - bias;
            break;
        case kTransparencySortCustomAxis:
        {
            const Vector3f& a = context.transparencySortAxis;
            // Distance is measured along the axis from the world origin, not from the camera. The
            // axis is not normalised here, so its length scales the position against the bias.
            out.sortDistance = -(p.x * a.x + p.y * a.y + p.z * a.z + bias);
            break;
        }
        default:
        {
            const Vector3f d = p - context.cameraPosition;
            const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
            // Without a bias the squared distance orders points just as well and saves the square
            // root: an offset of (3, 0, 4) gives -25.
            if (bias == 0.0f)
                out.sortDistance = -squared;
            else
            {
                const float h = std::sqrt(squared) + bias;
                // The bias is added to the true distance, and the sum is squared with its sign
                // kept, so biased and unbiased keys stay comparable. Distance 5 with bias 2 gives
                // -49; with bias -7 it gives 4, which sorts nearer than the camera itself.
                out.sortDistance = -(h * std::fabs(h));
            }
            break;
        }
    }
    return out;
}

void BuildRenderObjectLists(RenderLoopContext& context, Shader* replacementShader, ShaderTagID replacementTag)
{
    // Emptied before the queue check, so a context without nodes ends with empty lists instead of
    // earlier entries.
    context.opaqueList.clear();
    context.transparentList.clear();
    if (context.renderNodes == nullptr)
        return;
    RenderNodeQueue& queue = *context.renderNodes;
    const int32_t count = queue.GetRendererNodeCount();
    // Most nodes give one opaque entry: the list is sized for that once instead of growing (and
    // copying) from empty for every camera.
    context.opaqueList.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.GetNode(static_cast<size_t>(i));
        // Both bits must be set to skip a node; with only one of them set it still draws.
        if ((node.rendererFlags & kCastShadowsMask) == kCastShadowsMask)
            continue;
        AppendEntries(context, node, static_cast<uint32_t>(i), replacementShader, replacementTag);
    }
}

void SetCameraViewProjection(Camera& camera, bool useProjection)
{
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(useProjection ? camera.GetProjectionMatrix() : camera.GetNonJitteredProjectionMatrix());
}

void ExecuteCameraEvent(Camera& camera, CameraEvent event, PassApplyContext& passContext, RenderNodeQueue&)
{
    // Camera events use every mask bit. No native render callbacks exist yet.
    camera.GetCommandBufferLists().ExecuteEvent(event, 0xFFFFFFFFu, CurrentGraphicsDevice(), passContext);
}

// Wraps the camera's image filters in their before and after events, choosing the opaque pair or
// the other pair by the flag. A loop without a context or camera is skipped.
void RenderCameraImageFilters(CameraRenderLoop& loop, bool afterOpaque)
{
    RenderLoopContext* context = loop.context;
    if (context == nullptr || context->camera == nullptr)
        return;
    Camera& camera = *context->camera;
    RenderNodeQueue emptyQueue(MemLabel::Renderer);
    PassApplyContext& passContext = GetDefaultPassContext();
    ExecuteCameraEvent(camera, afterOpaque ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects,
                       passContext, emptyQueue);
    camera.ApplyImageFilters(afterOpaque);
    ExecuteCameraEvent(camera, afterOpaque ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects,
                       passContext, emptyQueue);
}

void RenderForwardObjectsAfterDeferred(int32_t renderingPath, RenderLoopContext& context, CullResults& cullResults,
                                       bool, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                       RenderObjectList& list)
{
    if (list.empty())
        return;
    // Path 3 draws these with fog off (the lighting buffer was composed without fog) and puts the
    // render settings' fog flag back afterwards.
    RenderSettings* settings = renderingPath == kRenderingPathDeferredShading ? GetRenderSettings() : nullptr;
    // On the legacy deferred path settings is null, so fog is left as it is. Fog that is already
    // off is not written at all, and the depth passes below also run before it is restored.
    const bool fog = settings != nullptr && settings->GetUseFog();
    if (fog)
        settings->SetUseFog(false);
    context.stages->forwardList(context, list, cullResults, ForwardListFlags{true, true, false, 128u});
    RenderDepthTexturesForForwardObjects(context, depthTexture, depthNormalsTexture, list, false, true, true,
                                         GetDefaultPassContext());
    if (fog)
        settings->SetUseFog(true);
}

void RenderDepthTexturesForForwardObjects(RenderLoopContext& context, RenderTexture* depthTexture,
                                          RenderTexture* depthNormalsTexture, RenderObjectList& list, bool,
                                          bool calledAfterDeferred, bool, PassApplyContext&)
{
    if (depthTexture == nullptr || list.empty() || context.camera == nullptr)
        return;
    const int32_t mode = context.camera->GetDepthTextureMode();
    // After a deferred path the depth pass is left out and only depth-normals can be added. The
    // transparent call in RunCameraRenderLoop passes false and can get both.
    if (!calledAfterDeferred && (mode & Camera::kDepthTexDepth) != 0)
        context.stages->depthPassForList(context, list);
    if (depthNormalsTexture != nullptr && (mode & Camera::kDepthTexDepthNormals) != 0)
    {
        // The depth-normals pass needs the built-in shader: with no graphics settings, a disabled
        // setting or no shader assigned, it is omitted.
        const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
        const BuiltinShaderSettings* setting =
            settings != nullptr ? &settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals) : nullptr;
        if (Shader* shader = setting != nullptr && setting->IsEnabled() ? static_cast<Shader*>(setting->m_Shader) : nullptr)
            context.stages->replacementPassForList(context, list, shader, GetShaderTagID("RenderType"));
    }
}

void RunCameraRenderLoop(CameraRenderLoop& loop, int32_t renderingPath, CullResults& cullResults,
                         ShadowMapCache* shadowCache, bool projectorsSuppressed)
{
    RenderLoopContext* context = loop.context;
    VEXRA_ASSERT(context != nullptr && context->camera != nullptr);
    if (context == nullptr || context->camera == nullptr)
        return;
    Camera& camera = *context->camera;
    const RenderLoopStages& stages = *context->stages;

    // 1. The camera as culling saw it, and the shadow-map cache.
    const CullingParameters& parameters = cullResults.GetCameraParameters();
    CameraRenderState& state = context->renderState;
    state.worldToCamera = camera.GetWorldToCameraMatrix();
    state.projection = camera.GetProjectionMatrix();
    // These values come from the culling parameters, so the stages see the view that culling used;
    // the separate view and projection matrices and the clip planes are read from the camera now.
    state.viewProjection = parameters.cullingMatrix;
    state.position = parameters.position;
    state.viewDirection = parameters.viewDirection;
    state.nearClip = camera.GetNear();
    state.farClip = camera.GetFar();
    state.orthographic = parameters.isOrthographic;
    context->shadowCache = shadowCache;

    // 2. The wireframe flag goes back as it was, whatever the paths do.
    GfxDevice& device = CurrentGraphicsDevice();
    // A named local, so its destructor runs when the function ends; a temporary would restore the
    // flag at once.
    WireframeRestore wireframe(device);

    // 3.-4. Sorting set-up and the entry lists.
    Shader* replacement = cullResults.replacementShader;
    // Must come first: building the lists computes each entry's distance from the matrix, position
    // and mode stored here.
    SetupTransparencySorting(*context, projectorsSuppressed, replacement != nullptr);
    BuildRenderObjectLists(*context, replacement, cullResults.replacementTag);

    // 5. sRGB writes exactly in linear colour space.
    device.SetSRGBWrite(GetActiveColorSpace() == kLinearColorSpace);

    // 6. The path on the opaque list.
    DeferredPathOutput deferred;
    if (renderingPath == kRenderingPathDeferredShading || renderingPath == kRenderingPathLegacyDeferred)
    {
        (renderingPath == kRenderingPathDeferredShading ? stages.deferredShading : stages.legacyDeferred)(
            *context, context->opaqueList, cullResults, deferred);
        RenderForwardObjectsAfterDeferred(renderingPath, *context, cullResults, deferred.depthTexturesWanted,
                                          deferred.depthTexture, deferred.depthNormalsTexture, deferred.forwardList);
        deferred.forwardList.clear();
    }
    else
        stages.forwardList(*context, context->opaqueList, cullResults, ForwardListFlags{true, false, true, 0u});

    // 7. Skybox.
    if (camera.GetClearFlags() == Camera::kSkybox)
        if (Material* skybox = stages.skyboxMaterial(camera))
        {
            RenderNodeQueue emptyQueue(MemLabel::Renderer);
            ExecuteCameraEvent(camera, kCameraEventBeforeSkybox, GetDefaultPassContext(), emptyQueue);
            stages.skybox(skybox, camera);
            ExecuteCameraEvent(camera, kCameraEventAfterSkybox, GetDefaultPassContext(), emptyQueue);
        }

    // 8. Motion vectors.
    stages.motionVectors(*context, cullResults);

    // 9.-11. Opaque image filters (this player has no stereo: the stereo mode value stays 0).
    RenderCameraImageFilters(loop, true);

    // 12.-13. Transparent objects, with the camera's projection (transparent objects keep it).
    SetCameraViewProjection(camera, true);
    stages.forwardList(*context, context->transparentList, cullResults, ForwardListFlags{false, false, false, 0u});

    // 14. Depth textures for the forward objects (only after a deferred path made them).
    RenderDepthTexturesForForwardObjects(*context, deferred.depthTexture, deferred.depthNormalsTexture,
                                         context->transparentList, deferred.depthTexturesWanted, false, false,
                                         GetDefaultPassContext());

    // 15. The camera's matrices again; the wireframe flag on leaving.
    SetCameraViewProjection(camera, true);
}
