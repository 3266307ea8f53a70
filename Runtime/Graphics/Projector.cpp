/*
 * Turns a projector's settings into a frustum and the matrices its material reads, then draws the
 * touched renderers again with that material. CheckProjectorConsistency has to run on loaded
 * settings first, because the matrix code divides by the clip range. While nodes are prepared,
 * AddRenderNode builds the matrices, picks receivers among the queue's renderer nodes and packs
 * both into one buffer block that the new node points to. DrawProjectorNode and
 * CleanupProjectorNode are reached later through that node's function pointers. Receivers are kept
 * as indices into the same queue, so its nodes must hold their places until the draw.
 */
#include "Runtime/Graphics/Projector.h"

#include <cmath>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Math/Vector4.h"

namespace
{
// Infinities are replaced as well as NaN. The result says whether the value changed, which
// CheckProjectorConsistency collects for the error report.
bool ReplaceIfNotFinite(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}

// Keeps the sign of a tiny value: -1e-9 becomes -1e-8, while 0 and negative zero become 1e-8
// because neither compares below 0.
void KeepAwayFromZero(float& value)
{
    if (std::fabs(value) < 1e-8f)
        value = value < 0.0f ? -1e-8f : 1e-8f;
}
}  // namespace

bool CheckProjectorConsistency(ProjectorSettings& s)
{
    const ProjectorSettings defaults;
    // Fields that are not finite are dealt with first: the less-than tests below are false for NaN
    // and would let it through.
    bool replaced = ReplaceIfNotFinite(s.nearClipPlane, defaults.nearClipPlane);
    // The |= form runs the replacement even when an earlier field has already set the flag.
    replaced |= ReplaceIfNotFinite(s.farClipPlane, defaults.farClipPlane);
    replaced |= ReplaceIfNotFinite(s.fieldOfView, defaults.fieldOfView);
    replaced |= ReplaceIfNotFinite(s.aspectRatio, defaults.aspectRatio);
    replaced |= ReplaceIfNotFinite(s.orthographicSize, defaults.orthographicSize);
    if (s.orthographic)
    {
        // Near 5 with far 5.001 gives far 5.01, and far 4.995 gives 4.99, so a range that runs
        // backwards keeps its direction. Equal planes count as forward. The gap keeps 1 / (far -
        // near) finite later on.
        if (std::fabs(s.farClipPlane - s.nearClipPlane) < 0.01f)
            s.farClipPlane = s.farClipPlane - s.nearClipPlane >= 0.0f ? s.nearClipPlane + 0.01f : s.nearClipPlane - 0.01f;
    }
    else
    {
        // Near is settled before far, since far is measured from it: near -1 and far 0 become 0.01
        // and 0.02.
        if (s.nearClipPlane < 0.01f)
            s.nearClipPlane = 0.01f;
        if (s.farClipPlane < s.nearClipPlane + 0.01f)
            s.farClipPlane = s.nearClipPlane + 0.01f;
    }
    KeepAwayFromZero(s.fieldOfView);
    KeepAwayFromZero(s.aspectRatio);
    KeepAwayFromZero(s.orthographicSize);
    return replaced;
}

int32_t GetProjectorQueueKey(bool hasMaterial, int32_t materialRenderQueue)
{
    // A queue of 3000 stays 3000. Without a material the second argument has no influence.
    return !hasMaterial || materialRenderQueue == 2000 ? 2501 : materialRenderQueue;
}

Matrix4x4f GetProjectorProjectionMatrix(const ProjectorSettings& s)
{
    Matrix4x4f m;
    // Size is half the height and the aspect widens it: size 10 with aspect 2 spans -20 to 20
    // across and -10 to 10 upwards.
    if (s.orthographic)
        m.SetOrtho(-s.orthographicSize * s.aspectRatio, s.orthographicSize * s.aspectRatio, -s.orthographicSize,
                   s.orthographicSize, s.nearClipPlane, s.farClipPlane);
    else
        m.SetPerspective(s.fieldOfView, s.aspectRatio, s.nearClipPlane, s.farClipPlane);
    return m;
}

// The products apply from right to left, so worldToLocal acts first in each of the four results.
void ComputeProjectorMatrices(const ProjectorSettings& s, const Matrix4x4f& worldToLocal, ProjectorMatrices& out)
{
    const Matrix4x4f projection = GetProjectorProjectionMatrix(s);
    Matrix4x4f flip, halfScale, half, depthFirst, scaleByFar, scaleByRange, moveByNear;
    // Local depth runs along +z here, while the projection expects it along -z, hence the mirrored
    // axis.
    flip.SetScale(Vector3f(1, 1, -1));
    // Halving x and y before the projection and adding 0.5 after it maps the frustum to 0..1 once
    // divided by w. At the right edge clip x equals w, so 0.5w + 0.5w gives 1; at the left edge
    // -0.5w + 0.5w gives 0.
    halfScale.SetScale(Vector3f(0.5f, 0.5f, 1));
    half.SetTranslate(Vector3f(0.5f, 0.5f, 0));
    depthFirst.SetIdentity();
    // Row 0 becomes (0, 0, 1, 0), which copies depth into the first component.
    depthFirst.Get(0, 0) = 0.0f;
    depthFirst.Get(0, 2) = 1.0f;
    const float inverseFar = 1.0f / s.farClipPlane;
    scaleByFar.SetScale(Vector3f(inverseFar, inverseFar, inverseFar));
    const float inverseRange = 1.0f / (s.farClipPlane - s.nearClipPlane);
    scaleByRange.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    // The translation acts before the scale, so near maps to 0 and far to 1: with near 10 and far
    // 110, depth 60 gives (60 - 10) / 100 = 0.5.
    moveByNear.SetTranslate(Vector3f(-s.nearClipPlane, -s.nearClipPlane, -s.nearClipPlane));

    out.projector = half * projection * flip * halfScale * worldToLocal;
    out.distance = depthFirst * scaleByFar * worldToLocal;
    out.clip = depthFirst * scaleByRange * moveByNear * worldToLocal;
    // This one stays in clip space without the halving steps, because the frustum planes are
    // extracted from it.
    out.worldToClip = projection * flip * worldToLocal;
}

void CollectProjectorReceivers(const Matrix4x4f& worldToClip, const AABB* bounds, const int32_t* layers, size_t count,
                               uint32_t ignoreLayers, dynamic_array<int32_t>& receivers)
{
    receivers.clear();
    Vector4f raw[6];
    ExtractProjectionPlanes(worldToClip, raw);
    Plane planes[6];
    for (int32_t i = 0; i < 6; ++i)
        planes[i] = Plane(raw[i].xyz(), raw[i].w);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t layer = layers[i];
        // The range test guards the shift, which is undefined for negative amounts and for 32 or
        // more. A layer outside 0 to 31 therefore cannot be ignored. With ignoreLayers 0x20, boxes
        // on layer 5 are skipped.
        if (layer >= 0 && layer < 32 && (ignoreLayers >> layer & 1u) != 0)
            continue;
        if (IntersectAABBFrustum(bounds[i], planes))
            receivers.push_back(int32_t(i));
    }
}

// --- the component ---

namespace
{
// What a projector node draws with: one reference on the material's shared data (dropped by the
// node's clean-up), the base matrices and the receivers' node indices.
struct ProjectorNodeData
{
    SharedMaterialData* material;
    Shader* shader;
    Matrix4x4f projector, distance, clip;
    int32_t receiverCount;
    int32_t receivers[1];   // receiverCount of them
};

void SetBuiltinMatrix(BuiltinShaderParamValues& values, const char* name, const Matrix4x4f& matrix)
{
    int32_t index = -1;
    // A name that has no built-in matrix index is passed over and leaves the values unchanged.
    if (GetBuiltinMatrixParamIndex(name, index))
        values.SetMatrix(index, matrix);
}

// Draws per receiver, then per pass, then per material slot. The receiver's own drawOne issues the
// geometry, while the pass comes from the projector's material.
void DrawProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t, uint32_t)
{
    const RenderNode& self = queue.GetNode(nodeIndex);
    const ProjectorNodeData* data = static_cast<const ProjectorNodeData*>(self.typeData);
    if (data == nullptr || data->material == nullptr || data->shader == nullptr)
        return;
    const Lumaform::RuntimeShader* runtime = data->shader->GetRuntimeShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const Lumaform::SubShader& subShader = runtime->GetActiveSubShader();
    GfxDevice& device = CurrentGraphicsDevice();
    // The loop sets a world matrix per receiver, so both matrices are put back at the end for
    // whatever is drawn next.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    PassApplyContext& context = GetDefaultPassContext();
    for (int32_t r = 0; r < data->receiverCount; ++r)
    {
        const uint32_t receiverIndex = static_cast<uint32_t>(data->receivers[r]);
        const RenderNode& receiver = queue.GetNode(receiverIndex);
        if (receiver.drawOne == nullptr)
            continue;
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        // Combined with the receiver's world matrix, the projector matrices take its local
        // positions directly. They are set before ApplyPass, so this receiver's passes are applied
        // with them in place.
        SetBuiltinMatrix(values, "_Projector", data->projector * receiver.worldMatrix);
        SetBuiltinMatrix(values, "_ProjectorDistance", data->distance * receiver.worldMatrix);
        SetBuiltinMatrix(values, "_ProjectorClip", data->clip * receiver.worldMatrix);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            Lumaform::Pass* pass = subShader.GetPass(p);
            const int32_t word = SharedMaterialData::ApplyPass(*data->material, context, data->shader, *pass, p);
            // A negative word is treated as a pass that cannot be used, and the remaining passes
            // still get their turn.
            if (word < 0)
                continue;
            device.SetWorldMatrixAndType(receiver.worldMatrix, receiver.transformType);
            for (int32_t slot = 0; slot < receiver.materialCount; ++slot)
            {
                const SharedMaterialData* own = receiver.materials[slot].sharedMaterialData;
                const Lumaform::RuntimeShader* ownShader =
                    own != nullptr && own->m_SourceShader != nullptr ? own->m_SourceShader->GetRuntimeShader() : nullptr;
                // A slot whose own shader opts out of projectors is left out; the receiver's other
                // slots are still considered.
                if (ownShader != nullptr && ownShader->m_IgnoreProjector)
                    continue;
                int32_t subMesh = slot;
                // Slots beyond the batch's sub-meshes reuse the last one: with 2 sub-meshes
                // starting at 5, slots 0, 1 and 2 draw 5, 6 and 6. A count of 0 leaves the slot
                // number unclamped.
                if (receiver.staticBatchSubMeshCount != 0 && subMesh > receiver.staticBatchSubMeshCount - 1)
                    subMesh = receiver.staticBatchSubMeshCount - 1;
                receiver.drawOne(queue, receiverIndex, static_cast<uint32_t>(word),
                                 receiver.staticBatchFirstSubMesh + static_cast<uint32_t>(subMesh));
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Gives back the reference AddRenderNode took. Clearing the pointer keeps a second run from
// releasing it twice.
void CleanupProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (auto* data = static_cast<ProjectorNodeData*>(node.typeData); data != nullptr && data->material != nullptr)
    {
        data->material->Release();
        data->material = nullptr;
    }
}
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Projector)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Projector)

Projector::Projector(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// A projector destroyed while still listed takes itself out, so the list does not keep a pointer
// to a dead object.
Projector::~Projector()
{
    if (m_InList)
        RemoveRenderNodeProjector(this);
}

void Projector::InitializeClass()
{
    RegisterFieldNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

// The ignored layers live both in m_Settings and in the m_IgnoreLayers bit field, so the two are
// reset together.
void Projector::Reset()
{
    Super::Reset();
    m_Settings = ProjectorSettings();
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    // Clamped values are corrected silently; the message needs a field that was not finite.
    if (CheckProjectorConsistency(m_Settings))
        ErrorStringObject("Projector has a clip plane, field of view, aspect ratio or size that is not a number; the "
                          "default was used",
                          GetInstanceID());
}

// Writes both copies of the ignored layers so that they agree.
void Projector::SetSettings(const ProjectorSettings& settings)
{
    m_Settings = settings;
    m_IgnoreLayers.m_Bits = settings.ignoreLayers;
}

void Projector::AddToManager()
{
    AddRenderNodeProjector(this);
    m_InList = true;
}

void Projector::RemoveFromManager()
{
    RemoveRenderNodeProjector(this);
    m_InList = false;
}

Material* Projector::GetMaterial() const
{
    return m_Material;
}

void Projector::SetMaterial(Material* material)
{
    // The list is sorted by queue each time nodes are prepared: nothing to re-sort here.
    m_Material = PPtr<Material>(material);
}

int32_t Projector::GetRenderQueue() const
{
    Material* material = m_Material;
    return GetProjectorQueueKey(material != nullptr, material != nullptr ? material->GetRenderQueue() : 0);
}

// Answers the number of nodes written, 0 or 1. The early returns leave the node at outputIndex
// untouched.
int32_t Projector::AddRenderNode(int32_t renderQueue, uint32_t outputIndex, RenderNodeQueue& queue, PageBuffer& buffer)
{
    Material* material = m_Material;
    if (material == nullptr || material->GetShader() == nullptr)
        return 0;
    RenderManager* manager = GetRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || (camera->GetCullingMask() & GetGameObject().GetLayerMask()) == 0 ||
        camera->GetReplacementShader() != nullptr)
        return 0;
    ProjectorMatrices matrices;
    // Leaving scale out keeps depths in world units, so the clip planes mean the same distances
    // however the object is scaled.
    ComputeProjectorMatrices(m_Settings, static_cast<Transform*>(GetGameObject().GetTransform())->GetWorldToLocalMatrixNoScale(), matrices);

    const int32_t count = queue.GetRendererNodeCount();
    dynamic_array<AABB> bounds(MemLabel::TempAlloc);
    dynamic_array<int32_t> layers(MemLabel::TempAlloc);
    bounds.reserve(static_cast<size_t>(count));
    layers.reserve(static_cast<size_t>(count));
    // Copied in queue order, so a position in these arrays is also the node index that the
    // receivers list stores.
    for (int32_t i = 0; i < count; ++i)
    {
        bounds.push_back(queue.GetNode(static_cast<size_t>(i)).worldBounds);
        layers.push_back(queue.GetNode(static_cast<size_t>(i)).layer);
    }
    dynamic_array<int32_t> receivers(MemLabel::TempAlloc);
    CollectProjectorReceivers(matrices.worldToClip, bounds.data(), layers.data(), bounds.size(), m_Settings.ignoreLayers,
                              receivers);
    if (receivers.empty())
        return 0;
    // The struct already contains one receiver, so this reserves one slot more than is used, and
    // Append gets the sum rounded up to a multiple of 8: 220 would become 224.
    const uint32_t size = static_cast<uint32_t>(sizeof(ProjectorNodeData) + sizeof(int32_t) * receivers.size());
    auto* data = static_cast<ProjectorNodeData*>(buffer.Append((size + 7u) & ~7u));
    if (data == nullptr)
        return 0;
    // Taken after the other checks that can fail, so no early return has to release it.
    SharedMaterialData* shared = material->GetSharedMaterialDataIfReady();   // one reference, ours
    if (shared == nullptr)
        return 0;
    data->material = shared;
    data->shader = material->GetShader();
    data->projector = matrices.projector;
    data->distance = matrices.distance;
    data->clip = matrices.clip;
    data->receiverCount = static_cast<int32_t>(receivers.size());
    std::copy(receivers.begin(), receivers.end(), data->receivers);
    RenderNode& node = queue.GetNode(outputIndex);
    ResetRenderNode(node);
    node.nodeKind = kRenderNodeKindProjector;
    // On a projector node the layer field carries the render queue, not a game object layer.
    node.layer = renderQueue;
    node.typeData = data;
    node.drawCustom = &DrawProjectorNode;
    node.cleanup = &CleanupProjectorNode;
    return 1;
}
