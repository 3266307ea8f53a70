/*
 * Deforms a mesh by its bones and blend shapes, on the GPU or the CPU, and queues the result as a
 * render node. PrepareSkin collects the inputs in one info, with skin matrices from the renderer's
 * own bones or from a job behind an animator; SkinToOutput and PrepareGpuSkin use that info and
 * release it. AddAsRenderNode takes output already marked current, else skins on the spot, trying
 * the GPU first. m_SkinnedOutputCurrent and m_GpuOutputCurrent mark finished output, so a new
 * mesh, bone list, root or weight clears both. An animator binding holds only for the cached mesh
 * it was matched against.
 */
#include "Runtime/Graphics/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/SkinnedRendererRegistry.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/AnimationInterface.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/SharedMeshRenderingData.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/QualitySettings.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(SkinnedMeshRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh), m_Bones(label), m_BlendShapeWeights(label), m_SkinnedVertices(label)
{
    // UpdateCachedMesh hands this node to the mesh, so the owner is set before a mesh can hold it.
    m_MeshNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The node is a member and dies with the renderer, so a mesh must not keep it linked. After
    // MainThreadCleanup this is a second removal, which the code relies on being harmless.
    Mesh::RemoveUser(m_MeshNode);
}

void SkinnedMeshRenderer::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMesh, &OnMeshChanged, nullptr);
    handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMeshDelete, &OnMeshDeleted, nullptr);
    // World matrices and boxes follow the transforms through the standard handler.
    RendererTransformSync::RegisterStandardType(kRendererSkinnedMesh);
    // Without the animation interface no weight binding is registered, and the renderer works on
    // without it.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterPropertyBinding(*GetClassTypeStatic(), kBlendShapeWeightBindingType, GetBlendShapeWeightBinding());
}

namespace
{
// userData is the renderer given to AddEventCallback in BindAnimator; ClearAnimatorBinding passes
// the same function and pointer to take the callback off again.
void OnAnimatorEvent(void* userData, int32_t event)
{
    if (event == kAnimatorBindingsCleared)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}
}  // namespace

// Drops the animator and all that was derived from it. With no animator bound it returns before
// touching the output flags, so callers that change other inputs clear those flags themselves.
void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    if (m_CachedAnimator == nullptr)
        return;
    if (IAnimation* animation = GetIAnimation())
        animation->RemoveEventCallback(*m_CachedAnimator, &OnAnimatorEvent, this);
    m_CachedAnimator = nullptr;
    m_AnimatorBoneIndices.clear();
    m_AnimatorRootIndex = 0;
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
    m_DirtyAABB = true;
}

// Runs the animator's skinning job function directly on the calling thread, because the bounds
// need the matrices at once. The animator and the animation interface must exist, which
// SkinsFromAnimator checks.
void SkinnedMeshRenderer::ComputeAnimatorBoneMatrices(int32_t count, Matrix4x4f* out) const
{
    // The animator's global bone matrices, after its evaluation.
    JobFence evaluation = GetIAnimation()->GetAnimatorFence(*m_CachedAnimator);
    // The job reads the animator's pose, so its evaluation has to be finished first.
    JobFence::Sync(evaluation);
    // The record is on the stack and borrows the member index array, so release is not set here as
    // it is in ScheduleAnimatorSkinMatrices.
    AnimatorSkinningJobData job;
    job.animator = m_CachedAnimator;
    job.boneIndexes = m_AnimatorBoneIndices.data();
    job.rootIndex = m_AnimatorRootIndex;
    job.boneCount = count;
    job.skipRoot = 1;
    job.output = out;
    GetAnimatorSkinningJob()(&job);
}

// Queues the matrix job and returns at once. The output must stay allocated, and must not be read,
// until the fence has completed.
void SkinnedMeshRenderer::ScheduleAnimatorSkinMatrices(int32_t count, Matrix4x4f* out, JobFence& fence) const
{
    VEXRA_ASSERT(count > 0 && m_AnimatorBoneIndices.size() >= static_cast<size_t>(count));
    const JobFence evaluation = GetIAnimation()->GetAnimatorFence(*m_CachedAnimator);
    // The record and the copy of the bone indexes in one block, which the job frees with the
    // mesh data's reference it was given.
    const size_t header = (sizeof(AnimatorSkinningJobData) + 15) & ~size_t(15);
    // The header is the record size rounded up to 16: a record of 52 bytes would give (52 + 15) &
    // ~15 = 64, so 30 bones need 64 + 60 = 124 bytes, with the indexes starting on a 16-byte
    // boundary.
    uint8_t* block = static_cast<uint8_t*>(
        VEXRA_MALLOC_ALIGNED(MemLabel::TempJobAlloc, header + sizeof(uint16_t) * static_cast<size_t>(count), 16));
    AnimatorSkinningJobData* job = new (block) AnimatorSkinningJobData{};
    uint16_t* indexes = reinterpret_cast<uint16_t*>(block + header);
    // The job gets its own copy because ClearAnimatorBinding can empty the member array while the
    // job is still waiting.
    std::memcpy(indexes, m_AnimatorBoneIndices.data(), sizeof(uint16_t) * static_cast<size_t>(count));
    job->animator = m_CachedAnimator;
    job->boneIndexes = indexes;
    job->rootIndex = m_AnimatorRootIndex;
    job->boneCount = count;
    // This reference keeps the mesh data alive for the job even if the renderer turns to another
    // mesh meanwhile.
    job->sharedMeshData = m_CachedMesh->AcquireSharedMeshData();
    job->release = 1;
    job->output = out;
    ScheduleJobDepends(fence, GetAnimatorSkinningJob(), job, evaluation);
}

// The renderer's own bones win over an animator. A failed bone match leaves the index list empty,
// so it yields false here although an animator is cached.
bool SkinnedMeshRenderer::SkinsFromAnimator(size_t boneCount) const
{
    return m_Bones.empty() && m_CachedAnimator != nullptr && GetIAnimation() != nullptr && GetAnimatorSkinningJob() != nullptr &&
           boneCount > 0 && m_AnimatorBoneIndices.size() >= boneCount;
}

// Finds an animator on this object or its parents and matches the mesh's bones to its skeleton.
// The members are set only once the root is known, so an earlier return leaves the renderer
// unbound and the next PrepareSkin tries again.
void SkinnedMeshRenderer::BindAnimator()
{
    ClearAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Hash i names the bone of bind pose i, so lists of different length cannot be paired.
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    IAnimation* animation = GetIAnimation();
    const ClassType* animatorType = animation != nullptr ? animation->GetAnimatorType() : nullptr;
    if (animatorType == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Component* animator = FindComponentInParents(GetGameObject(), animatorType);
    if (animator == nullptr)
        return;
    // The skeleton is read on this thread below, so a running evaluation has to end first.
    JobFence evaluation = animation->GetAnimatorFence(*animator);
    JobFence::Sync(evaluation);
    // The root: the animator's own game object is skeleton node 0; else the node of the path from
    // the animator to the renderer.
    uint16_t root = 0;
    if (&animator->GetGameObject() != &GetGameObject())
    {
        const core::string path = CalculateTransformPath(GetTransform(), static_cast<const Transform*>(animator->GetGameObject().GetTransform()));
        // The skeleton is searched by hash, so the path from the animator is reduced to its CRC32
        // before the lookup.
        const uint32_t rootHash = CRC32::Compute(path.c_str(), path.size());
        if (!animation->MatchSkeletonBones(*animator, &rootHash, 1, &root))
            return;
    }
    m_CachedAnimator = animator;
    m_AnimatorRootIndex = root;
    m_AnimatorBoneIndices.resize_uninitialized(hashes.size());
    // On a failed match the animator stays cached with an empty list. PrepareSkin then does not
    // search again on each call, and SkinsFromAnimator stays false.
    if (!animation->MatchSkeletonBones(*animator, hashes.data(), static_cast<int32_t>(hashes.size()), m_AnimatorBoneIndices.data()))
        m_AnimatorBoneIndices.clear();
    // Registered after a failed bone match too, so that the animator's cleared event drops the
    // binding and a later PrepareSkin can match anew.
    animation->AddEventCallback(*animator, &OnAnimatorEvent, this);
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
}

// The mesh is the same object with new contents, so the cached pointer stays while the box and
// both skinned outputs are marked stale.
void SkinnedMeshRenderer::OnMeshChanged(Object* receiver, int32_t, MessageData&)
{
    SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(receiver);
    renderer.m_DirtyAABB = true;
    renderer.m_SkinnedOutputCurrent = false;
    renderer.m_GpuOutputCurrent = false;
}

void SkinnedMeshRenderer::OnEnteredScene()
{
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->Register(*this);
}

// Also called by MainThreadCleanup, so it can run for a renderer that has already left the scene.
void SkinnedMeshRenderer::OnLeftScene()
{
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->Unregister(*this);
}

void SkinnedMeshRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->SetVisible(*this, true);
}

void SkinnedMeshRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->SetVisible(*this, false);
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool value)
{
    m_UpdateWhenOffscreen = value;
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->Refresh(*this);
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
    m_RootBone = root;
    // Skin matrices are relative to the root, so vertices skinned for the old root would be drawn
    // in the wrong place.
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->Refresh(*this);
}

// Drops the raw pointer to the dying mesh. Skinning, bounds and AddAsRenderNode test it for null
// and return early; m_Mesh is left alone, and UpdateCachedMesh resolves it again.
void SkinnedMeshRenderer::OnMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(receiver);
    renderer.m_DirtyAABB = true;
    renderer.m_CachedMesh = nullptr;
    renderer.m_BlendShapeChannelCount = 0;
    renderer.m_SkinnedOutputCurrent = false;
    renderer.m_GpuOutputCurrent = false;
}

void SkinnedMeshRenderer::MainThreadCleanup()
{
    // The animator holds a raw pointer to this renderer in its callback, so the binding goes
    // first.
    ClearAnimatorBinding();
    OnLeftScene();
    Mesh::RemoveUser(m_MeshNode);
    m_CachedMesh = nullptr;
    if (m_SkinnedBuffer != nullptr)
    {
        // Nodes still drawing hold their own references; the last one deletes the buffer.
        if (IsGfxDevice())
            CurrentGraphicsDevice().ReleaseSharedObjectNow(m_SkinnedBuffer);
        else
            m_SkinnedBuffer->Release();
        m_SkinnedBuffer = nullptr;
    }
    if (m_PoseBuffer != nullptr && IsGfxDevice())
        CurrentGraphicsDevice().DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
    // The base cleanup comes last because the steps above still use the renderer as a whole.
    Super::MainThreadCleanup();
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Resolves the loaded mesh reference first, so that the registry's refresh sees the renderer
    // with its mesh.
    UpdateCachedMesh();
    if (SkinnedRendererRegistry* registry = SkinnedRendererRegistry::Get())
        registry->Refresh(*this);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // Zero means no setting of its own: PrepareSkin then takes the bones per vertex from the
    // current quality settings.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_DirtyAABB = true;
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    // Cleared here because UpdateCachedMesh does so only by dropping an animator binding, which a
    // renderer with its own bones does not have.
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh != m_CachedMesh)
    {
        // The bone indexes were matched against the old mesh's bone names, so they mean nothing
        // for the new one.
        ClearAnimatorBinding();
        m_CachedMesh = mesh;
        BoundsChanged();
        m_DirtyAABB = true;
        // The single node is taken off the old mesh before it is linked to the new one.
        Mesh::RemoveUser(m_MeshNode);
        if (mesh != nullptr)
            mesh->AddUser(m_MeshNode);
    }
    // Outside the comparison, so the count and the bounds are refreshed even when the mesh object
    // is the same but its contents changed.
    m_BlendShapeChannelCount = mesh != nullptr ? static_cast<uint32_t>(mesh->GetBlendShapes().channels.size()) : 0;
    UpdateLocalBounds();
}

// Takes the box of the posed bones, else the mesh's own box, else an empty box at the origin when
// there is no mesh. CalculateRootLocalBounds writes its result only on success, so a failure
// leaves nothing half set.
void SkinnedMeshRenderer::UpdateLocalBounds()
{
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (m_CachedMesh != nullptr && !CalculateRootLocalBounds(bounds))
        bounds = m_CachedMesh->GetBounds();
    SetLocalAABB(bounds);
}

void SkinnedMeshRenderer::SetBones(const PPtr<Transform>* bones, size_t count)
{
    // A binding made for an empty bone list must not outlive the new list. Setting an empty list
    // lets PrepareSkin look for an animator again.
    ClearAnimatorBinding();
    m_Bones.assign(bones, bones + count);
    m_DirtyAABB = true;
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
    UpdateLocalBounds();
}

// The skinned vertices and the posed box are relative to this transform: the root bone, or the
// renderer's own transform when none is set or it no longer resolves.
Transform& SkinnedMeshRenderer::GetReferenceTransform() const
{
    if (Transform* root = m_RootBone.Get())
        return *root;
    return GetTransform();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index) const
{
    // The stored list can be shorter or longer than the mesh's channels. With 2 weights and 5
    // channels, index 3 reads as 0; a negative index becomes a huge unsigned value and reads as 0
    // too.
    const uint32_t limit = std::min<uint32_t>(static_cast<uint32_t>(m_BlendShapeWeights.size()), m_BlendShapeChannelCount);
    return static_cast<uint32_t>(index) < limit ? m_BlendShapeWeights[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float weight)
{
    if (static_cast<uint32_t>(index) >= m_BlendShapeChannelCount)
    {
        ErrorStringObject(Format("Array index (%d) is out of bounds (size=%d)", index,
                                 static_cast<int32_t>(m_BlendShapeChannelCount))
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // Grows to the full channel count at once: setting index 2 of 5 on an empty list makes five
    // weights, the other four zero.
    if (m_BlendShapeWeights.size() < static_cast<size_t>(index) + 1)
        m_BlendShapeWeights.resize_initialized(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[static_cast<size_t>(index)] = weight;
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
}

// Fills one world matrix per bone, with identity for a bone that does not resolve. Returns false
// when count is zero or exceeds the bone list, or when not one bone resolves.
bool SkinnedMeshRenderer::GetBoneWorldMatrices(Matrix4x4f* out, int32_t count) const
{
    if (count == 0 || static_cast<size_t>(count) > m_Bones.size())
        return false;
    bool found = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const Transform* bone = m_Bones[static_cast<size_t>(i)].Get();
        out[i] = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        found = found || bone != nullptr;
    }
    return found;
}

bool SkinnedMeshRenderer::GetSkinMatrices(const Matrix4x4f& worldToRoot, const Matrix4x4f* bindPoses, Matrix4x4f* out,
                                          int32_t count) const
{
    if (!GetBoneWorldMatrices(out, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        Matrix4x4f skin;
        // Applied to a vertex, the product runs from right to left: mesh to bone, bone to world,
        // world to root. With translations along x only, a bind pose of -1, a bone at 5 and a root
        // at 3 take a vertex from 1.5 to 0.5, then 5.5, then 2.5.
        MultiplyMatrix(out[i], bindPoses[i], skin);
        MultiplyMatrix(worldToRoot, skin, out[i]);
    }
    return true;
}

Matrix4x4f SkinnedMeshRenderer::GetWorldToRoot() const
{
    // Position and rotation only: the reference transform's scale is applied when drawing.
    return GetReferenceTransform().GetWorldToLocalMatrixNoScale();
}

// Builds the input for one deformation, or returns null when there is nothing to skin or the data
// does not fit. The caller owns the result and must hand it to ReleaseSkinDeformInfo. With
// kPrepareAllowGpu the caller has to test gpuSkinning, since the info may still come back set up
// for the CPU.
SkinDeformInfo* SkinnedMeshRenderer::PrepareSkin(uint32_t flags)
{
    m_SkinningPending = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    const int32_t channels = static_cast<int32_t>(mesh->GetBlendShapes().channels.size());
    const int32_t active = CountActiveBlendShapes(m_BlendShapeWeights.data(), static_cast<int32_t>(m_BlendShapeWeights.size()),
                                                  channels);
    int32_t boneCount = static_cast<int32_t>(mesh->GetBindPoses().size());
    // Vertices pick their matrices by index, so an index past the bind poses would read beyond the
    // matrix array.
    if (boneCount > 0 && !mesh->VerifyBoneIndices(boneCount))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    // Without influences, or without bones of its own or an animator's, blend shapes only.
    if (!mesh->GetSkin().empty() && m_Bones.empty() && boneCount > 0 && m_CachedAnimator == nullptr)
        BindAnimator();
    // Asked after BindAnimator, which may just have made it true.
    const bool fromAnimator = SkinsFromAnimator(static_cast<size_t>(boneCount));
    if (mesh->GetSkin().empty() || (m_Bones.empty() && !fromAnimator))
        boneCount = 0;
    m_SourceChannelMask = mesh->GetChannelMask();
    // Created once boneCount is final, as the matrix array is sized by it. From here on each
    // failing return has to release the info.
    SkinDeformInfo* info = CreateSkinDeformInfo(boneCount, active);
    int32_t bonesPerVertex = m_Quality;
    if (bonesPerVertex == 0)
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        bonesPerVertex = quality != nullptr ? quality->GetCurrent().blendWeights : QualitySetting().blendWeights;
    }
    // A mesh with 30 bind poses on a renderer with 28 bones gets matrices 0 to 27 from the
    // transforms, and the loop further down sets 28 and 29 to identity. With an animator that loop
    // starts at boneCount and does nothing, so it does not write into memory the job is filling.
    if (boneCount > 0 && fromAnimator)
    {
        // On the job queue behind the animator's evaluation; the deformation (and the pose
        // buffer's upload) wait on the info's fence.
        ScheduleAnimatorSkinMatrices(boneCount, info->skinMatrices, info->fence);
    }
    else if (boneCount > 0 && !GetSkinMatrices(GetWorldToRoot(), mesh->GetBindPoses().data(), info->skinMatrices,
                                               std::min<int32_t>(boneCount, static_cast<int32_t>(m_Bones.size()))))
    {
        // The bone list is not empty here, so failure means that none of its transforms resolves
        // and there is no pose to skin to.
        ReleaseSkinDeformInfo(info);
        return nullptr;
    }
    // Bones past the renderer's bone list stay at the root.
    for (int32_t b = fromAnimator ? boneCount : static_cast<int32_t>(m_Bones.size()); b < boneCount; ++b)
        info->skinMatrices[b] = Matrix4x4f::identity;
    // The GPU path takes bones only, so a single active blend shape sends the mesh to the CPU.
    if ((flags & kPrepareAllowGpu) != 0 && boneCount > 0 && boneCount <= kMaxGPUSkinBones && active == 0 &&
        IsGfxDevice() && GetGraphicsCaps().hasGPUSkinning)
    {
        const VertexData& vertices = mesh->GetVertexData();
        const uint32_t skinned = vertices.GetChannelMask() & ((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                                               (1u << kVertexChannelTangent));
        GfxBuffer* weights = mesh->GetSkinningWeightsBuffer(bonesPerVertex);
        // Stream 0 must hold the skinned channels and nothing else. If position and normal take
        // three floats each, they make 24 bytes; a 4-byte colour in the same stream makes the
        // stride 28, and the mesh is skinned on the CPU.
        if (weights != nullptr && GPUSkinStreamStride(skinned) == vertices.GetStream(0).stride &&
            vertices.GetStream(0).offset == 0 && mesh->GetRenderingData().GetVertexBuffer(0) != nullptr)
        {
            info->gpuSkinning = true;
            info->gpuBoneWeights = weights;
            info->bonesPerVertex = bonesPerVertex;
            return info;
        }
    }
    uint8_t* destination = nullptr;
    if (flags & kPrepareCpuOutput)
    {
        const VertexData& vertices = mesh->GetVertexData();
        // Room for the whole of stream 0: 1000 vertices with a stride of 40 take 40000 bytes. The
        // info keeps a pointer into this array, so it must not be resized before the deformation
        // is done.
        m_SkinnedVertices.resize_uninitialized(static_cast<size_t>(vertices.GetVertexCount()) * vertices.GetStream(0).stride);
        destination = m_SkinnedVertices.data();
    }
    if (!FillSkinDeformInfo(*mesh, *info, bonesPerVertex, destination, m_BlendShapeWeights.data(),
                            static_cast<int32_t>(m_BlendShapeWeights.size())))
    {
        ReleaseSkinDeformInfo(info);
        return nullptr;
    }
    return info;
}

// Skins on the calling thread into m_SkinnedVertices. It sets no output flag; the caller goes by
// the return value and uploads the vertices itself.
bool SkinnedMeshRenderer::SkinToOutput()
{
    SkinDeformInfo* info = PrepareSkin(kPrepareNoGpuOutput | kPrepareCpuOutput);
    if (info == nullptr)
        return false;
    DeformSkinnedMesh(*info);
    ReleaseSkinDeformInfo(info);
    return true;
}

// Computes the box of the posed skeleton in the reference transform's space. It uses an animator
// binding that exists but makes none.
bool SkinnedMeshRenderer::CalculateRootLocalBounds(AABB& out)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return false;
    const bool fromAnimator = SkinsFromAnimator(mesh->GetBindPoses().size());
    const int32_t boneCount = static_cast<int32_t>(
        fromAnimator ? mesh->GetBindPoses().size() : std::min(mesh->GetBindPoses().size(), m_Bones.size()));
    // With no bones to pose, the mesh's own box is the answer; m_AABB and its dirty flag are left
    // as they are.
    if (boneCount == 0 || mesh->GetSkin().empty())
    {
        out = mesh->GetBounds();
        return true;
    }
    // One box per bone, in that bone's own space, which is why the bone matrices below are used
    // without the bind poses.
    const dynamic_array<MinMaxAABB>& boxes = mesh->ComputeCachedBonesBounds();
    if (boxes.size() < static_cast<size_t>(boneCount))
        return false;
    dynamic_array<Matrix4x4f> bones(MemLabel::TempAlloc);
    bones.resize_uninitialized(static_cast<size_t>(boneCount));
    if (fromAnimator)
    {
        ComputeAnimatorBoneMatrices(boneCount, bones.data());
    }
    else if (!GetBoneWorldMatrices(bones.data(), boneCount))
        return false;
    const Matrix4x4f worldToRoot = GetWorldToRoot();
    for (Matrix4x4f& bone : bones)
        MultiplyMatrix(worldToRoot, bone, bone);
    const MinMaxAABB box = CalculateSkinnedBounds(boxes.data(), bones.data(), boneCount);
    // Nothing has been written to the result yet, so UpdateLocalBounds can fall back on the mesh's
    // box.
    if (!box.IsValid())
        return false;
    out = AABB(box);
    m_AABB = out;
    m_DirtyAABB = false;
    return true;
}

bool SkinnedMeshRenderer::SkinOnGpu()
{
    GPUSkinJob job;
    if (!PrepareGpuSkin(job))
        return false;
    // Set after PrepareGpuSkin, which resets the whole job. This batch has one job, so it is also
    // the last.
    job.lastOfBatch = true;
    return IssueGpuSkin(job);
}

// Does all the work of a GPU skin except issuing it, so that a caller can prepare several jobs
// before the first one runs. On false, nothing may be issued and the CPU path is still open.
bool SkinnedMeshRenderer::PrepareGpuSkin(GPUSkinJob& job)
{
    if (!IsGfxDevice() || m_CachedMesh == nullptr || !GetGraphicsCaps().hasGPUSkinning)
        return false;
    GfxDevice& device = CurrentGraphicsDevice();
    if (m_PoseBuffer == nullptr)
        m_PoseBuffer = device.CreateGPUSkinPoseBuffer();
    if (m_PoseBuffer == nullptr)
        return false;
    Mesh& mesh = *m_CachedMesh;
    // Must come before PrepareSkin, which chooses the GPU only when the mesh already has a vertex
    // buffer.
    if (mesh.GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh.CreateGpuBuffers();
    SkinDeformInfo* info = PrepareSkin(kPrepareNoGpuOutput | kPrepareAllowGpu);
    if (info == nullptr)
        return false;
    if (!info->gpuSkinning)
    {
        ReleaseSkinDeformInfo(info);
        return false;
    }
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t stride = vertices.GetStream(0).stride;
    // A record that nodes still hold is theirs: the GPU writes into a record of our own.
    if (m_SkinnedBuffer != nullptr && m_SkinnedBuffer->GetRefCount() != 1)
    {
        device.ReleaseSharedObjectNow(m_SkinnedBuffer);
        m_SkinnedBuffer = nullptr;
    }
    if (m_SkinnedBuffer == nullptr)
        m_SkinnedBuffer = VEXRA_NEW(SharedMeshRenderingData, MemLabel::Geometry)(MemLabel::Geometry);
    GfxBufferDesc desc;
    desc.size = vertices.GetVertexCount() * stride;
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeGpuWritten;
    const GfxBuffer* current = m_SkinnedBuffer->GetVertexBuffer(0);
    // The buffer is kept while size and mode match. After a CPU upload its mode is dynamic, so
    // going back to the GPU makes a new one; no data is passed because the GPU writes the
    // contents.
    if (current == nullptr || current->desc.size != desc.size || current->desc.mode != desc.mode)
        m_SkinnedBuffer->UpdateVertexStream(device, 0, desc, stride, nullptr, 0);
    m_SkinnedBuffer->SetVertexCount(vertices.GetVertexCount());
    WaitForJobFence(info->fence);   // the animator's matrix job
    device.UpdateSkinPoseBuffer(m_PoseBuffer, info->skinMatrices, info->boneCount);
    job = GPUSkinJob{};
    job.source = mesh.GetRenderingData().GetVertexBuffer(0);
    job.boneWeights = info->gpuBoneWeights;
    job.poses = m_PoseBuffer;
    job.destination = m_SkinnedBuffer->GetVertexBuffer(0);
    job.vertexCount = static_cast<int32_t>(vertices.GetVertexCount());
    job.bonesPerVertex = info->bonesPerVertex;
    job.channelMask = vertices.GetChannelMask() &
                      ((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent));
    // A bone count that differs from the info's means the pose upload did not take, and the job
    // would run on wrong matrices.
    const bool ready = job.destination != nullptr && m_PoseBuffer->GetBoneCount() == info->boneCount;
    // The matrices are in the pose buffer by now and the job has copied what it needs, so the info
    // can go.
    ReleaseSkinDeformInfo(info);
    m_GpuOutputCurrent = false;
    return ready;
}

// The job must come from this renderer's PrepareGpuSkin, as success is read from its own pose
// buffer.
bool SkinnedMeshRenderer::IssueGpuSkin(const GPUSkinJob& job)
{
    VEXRA_ASSERT(job.poses == m_PoseBuffer && job.poses != nullptr);
    // Read before the call to compare afterwards: 30 then 30 means the job ran, 30 then 0 that it
    // was refused.
    const int32_t bones = m_PoseBuffer->GetBoneCount();
    GfxDevice& device = CurrentGraphicsDevice();
    device.SkinOnGPU(job);
    // A job the device refused leaves the pose buffer empty: the CPU skins instead.
    const bool ran = bones > 0 && m_PoseBuffer->GetBoneCount() == bones;
    if (ran)
    {
        // A skinning job counts as one draw with one primitive per vertex, so 500 vertices add 500
        // to both totals.
        GfxDeviceStats::Frame& stats = device.GetFrameStats().frame;
        const uint32_t count = static_cast<uint32_t>(job.vertexCount);
        ++stats.drawCalls;
        ++stats.gpuSkinnedMeshes;
        stats.vertices += count;
        stats.primitives += count;
        stats.gpuSkinnedVertices += count;
    }
    m_GpuOutputCurrent = ran;
    return ran;
}

// Sends m_SkinnedVertices to the GPU. SkinToOutput must have filled it for the current mesh,
// because the stride and vertex count are taken from that mesh.
bool SkinnedMeshRenderer::UploadSkinnedVertices()
{
    if (!IsGfxDevice() || m_CachedMesh == nullptr)
        return false;
    GfxDevice& device = CurrentGraphicsDevice();
    // A record that nodes still hold is theirs: the new vertices go to a record of our own.
    if (m_SkinnedBuffer != nullptr && m_SkinnedBuffer->GetRefCount() != 1)
    {
        device.ReleaseSharedObjectNow(m_SkinnedBuffer);
        m_SkinnedBuffer = nullptr;
    }
    if (m_SkinnedBuffer == nullptr)
        m_SkinnedBuffer = VEXRA_NEW(SharedMeshRenderingData, MemLabel::Geometry)(MemLabel::Geometry);
    const VertexData& vertices = m_CachedMesh->GetVertexData();
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(m_SkinnedVertices.size());
    desc.target = kGfxBufferTargetVertex;
    desc.mode = kGfxBufferModeDynamic;
    m_SkinnedBuffer->UpdateVertexStream(device, 0, desc, vertices.GetStream(0).stride, m_SkinnedVertices.data(), 0);
    m_SkinnedBuffer->SetVertexCount(vertices.GetVertexCount());
    return true;
}

// Returns the index of the new node, or -1 when there is nothing to draw or a step fails.
int32_t SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return -1;
    if (mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->CreateGpuBuffers();
    // What the skinning stage made this frame, else skinned now: on the GPU where the device
    // can, else on the CPU and uploaded.
    const bool onGpu = m_GpuOutputCurrent || (!m_SkinnedOutputCurrent && SkinOnGpu());
    const bool skinned = onGpu || m_SkinnedOutputCurrent || SkinToOutput();
    // Output is used once: with both flags cleared, the next call skins again unless new output
    // has been marked current by then.
    m_SkinnedOutputCurrent = false;
    m_GpuOutputCurrent = false;
    if (!skinned || (!onGpu && !UploadSkinnedVertices()))
        return -1;
    // The node is added only after the vertices are ready, so a failed skin or upload leaves no
    // node in the queue.
    const int32_t index = Renderer::AddAsRenderNode(queue, request);
    if (index < 0)
        return -1;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    ThreadSharedReferenceTally tally;
    if (!AttachMeshRenderNodeData(GetInstanceID(), *mesh, nullptr, m_SkinnedBuffer, node, *request.pageBuffer, tally))
    {
        // The node is already in the queue at this point, so it is abandoned together with the
        // references the tally counted.
        AbandonMeshRenderNode(node, tally);
        return -1;
    }
    return index;
}
