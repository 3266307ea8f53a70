#pragma once
// SkinnedMeshRenderer (class 137, renderer type 2): draws a Mesh deformed by bones and blend
// shapes. Its bones are transforms, one per bind pose of the mesh; the root bone (when set) is its
// reference frame, else its own transform. Skinned vertices are made on demand: PrepareSkin fills a
// deformation request (Runtime/Meshes/MeshSkinning.h) from the bones' world matrices and the
// blend-shape weights, and SkinToOutput runs it into the renderer's CPU output array.
//
//     renderer->SetBones(bones, 2);
//     renderer->SetBlendShapeWeight(0, 50.0f);
//     if (renderer->SkinToOutput())
//         ... renderer->GetSkinnedVertices() holds the mesh's first stream, skinned ...
//
// A mesh whose skinned stream or skin cannot be skinned ("Mesh '<name>': ...") is not skinned.
// Persistent layout (version 2, after the Renderer's): "m_Quality" (int), "m_UpdateWhenOffscreen",
// "m_SkinnedMotionVectors" (bool), align, "m_Mesh" (PPtr<Mesh>), "m_Bones" (vector of
// PPtr<Transform>), align, "m_BlendShapeWeights" (vector of float), "m_RootBone" (PPtr<Transform>),
// "m_AABB", "m_DirtyAABB" (bool), align.
//
// In the scene it holds a slot of the skinned-renderer registry (SkinnedRendererRegistry.h), whose
// skinning stage updates its bounds and deforms it each frame while it is visible or updated
// offscreen; its render node draws what the stage made, and skins on the main thread itself when
// the stage did not run (or something changed since), on the GPU where the device offers it
// (SkinOnGpu). A renderer without bones takes them from an animator (BindAnimator), else skins
// blend shapes only.
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Meshes/Mesh.h"

class Transform;
struct GPUSkinJob;
struct SkinDeformInfo;

class SkinnedMeshRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    // Flags of PrepareSkin.
    enum : uint32_t
    {
        kPrepareNoGpuOutput = 1,   // (no GPU output buffer exists yet)
        kPrepareCpuOutput = 2,     // deform into the renderer's CPU output array
        kPrepareAllowGpu = 8,      // skin on the GPU when the device can and no blend shape is active
    };

    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    static ClassID GetClassIDStatic() { return 137; }
    static void InitializeClass();
    static void CleanupClass() {}

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // The node of a visible renderer: the mesh uploaded when dirty, skinned now into the CPU output,
    // which goes to the renderer's GPU record; the node's stream 0 is that record's buffer. -1
    // without a mesh or when skinning fails (nothing is drawn).
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request) override;
    // The GPU record of the last skinned vertices (null before the first node).
    const SharedMeshRenderingData* GetSkinnedRenderingData() const { return m_SkinnedBuffer; }

    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    void SetBones(const PPtr<Transform>* bones, size_t count);
    // Without bones of its own and with a mesh of bind poses, the renderer takes its bones from an
    // animator on its game object or its parents whose transform hierarchy was optimised away
    // (through the animation module's MatchSkeletonBones): the skeleton node of the path from the
    // animator to the renderer (node 0 on the animator's own game object; no binding when it is
    // not found), then of every bone path hash (the index list emptied when one is not found:
    // no bone skinning). "Bones do not match bindpose." (the mesh's id) when the mesh's name
    // hashes are not one per bind pose. Nothing without an animation module or an animator.
    void BindAnimator();
    // Forgets the animator (its event callback, the indices); the next skin binds again.
    void ClearAnimatorBinding();
    Component* GetBoundAnimator() const { return m_CachedAnimator; }
    const dynamic_array<uint16_t>& GetAnimatorBoneIndices() const { return m_AnimatorBoneIndices; }
    int32_t GetAnimatorRootIndex() const { return m_AnimatorRootIndex; }
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(PPtr<Transform> root);
    bool HasRootBone() const { return !m_RootBone.IsNull(); }
    // The root bone's transform when it is loaded, else the renderer's own.
    Transform& GetReferenceTransform() const;
    void SetQuality(int32_t bonesPerVertex) { m_Quality = bonesPerVertex; }
    int32_t GetQuality() const { return m_Quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool value);
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // The registry's slot (-1: not registered); the registry's to set.
    int32_t GetRegistrySlot() const { return m_RegistrySlot; }
    void SetRegistrySlot(int32_t slot) { m_RegistrySlot = slot; }
    // Set by the skinning stage once it deformed into the CPU output; any change that makes that
    // output stale, and the node that draws it, clear it.
    void SetSkinnedOutputCurrent(bool current) { m_SkinnedOutputCurrent = current; }

    // The weight of a channel; 0 past the stored weights or the mesh's channels.
    float GetBlendShapeWeight(int32_t index) const;
    // Index below the mesh's channel count, else "Array index (%d) is out of bounds (size=%d)" and
    // nothing changes; the array grows to the channel count when it is shorter.
    void SetBlendShapeWeight(int32_t index, float weight);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // Each bone's world matrix (identity for a missing bone); false when count is 0 or above the
    // bone count, or no bone was found.
    bool GetBoneWorldMatrices(Matrix4x4f* out, int32_t count) const;
    // out[i] = worldToRoot x bone world i x bind pose i.
    bool GetSkinMatrices(const Matrix4x4f& worldToRoot, const Matrix4x4f* bindPoses, Matrix4x4f* out, int32_t count) const;

    // One deformation request (released by the caller), or null: no mesh, no sub-mesh or no
    // vertices; "Bone influences do not match bones." (the renderer's id) for bone indices past the
    // bind poses; a stream or skin the mesh cannot skin with its mesh error.
    SkinDeformInfo* PrepareSkin(uint32_t flags);
    // PrepareSkin into the CPU output array and the deformation at once; false when nothing was
    // skinned.
    bool SkinToOutput();
    // Skins on the GPU into the renderer's own GPU record (the device's transform-feedback path)
    // when the device offers GPU skinning (GraphicsCaps::hasGPUSkinning and a pose buffer), the
    // mesh has bones, at most kMaxGPUSkinBones of them, no blend shape is active and its first
    // stream is exactly float position, normal and tangent; false (nothing done) otherwise. The
    // next node draws what it wrote. The skinning stage issues the jobs of all its renderers as
    // one batch: PrepareGpuSkin for each, then IssueGpuSkin with the last one's job flagged
    // (GPUSkinJob::lastOfBatch); SkinOnGpu is both for one renderer alone.
    bool SkinOnGpu();
    // The pose buffer written and the job to run (its lastOfBatch clear); false, nothing
    // changed, when this renderer cannot skin on the GPU.
    bool PrepareGpuSkin(GPUSkinJob& job);
    // Runs a job PrepareGpuSkin made and counts it in the device's frame statistics (one draw of
    // a point per vertex, one GPU-skinned mesh); false when the device refused it, and the CPU
    // must skin instead.
    bool IssueGpuSkin(const GPUSkinJob& job);
    const dynamic_array<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }

    // The box of the skinned vertices in the reference transform's space (its scale not applied):
    // the per-bone boxes through the bones' matrices, or the mesh's bounds without bones.
    bool CalculateRootLocalBounds(AABB& out);
    // The renderer's local bounds from CalculateRootLocalBounds (the mesh's bounds when that
    // fails): when the mesh or the bones are set (no per-frame update yet).
    void UpdateLocalBounds();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    void OnEnteredScene() override;
    void OnLeftScene() override;

private:
    static void OnMeshChanged(Object* receiver, int32_t, MessageData&);
    static void OnMeshDeleted(Object* receiver, int32_t, MessageData&);
    Matrix4x4f GetWorldToRoot() const;

    bool UploadSkinnedVertices();
    // Whether the bones come from the bound animator (no bones of its own, an index per bone, the
    // animation module's skinning job published).
    bool SkinsFromAnimator(size_t boneCount) const;
    // Runs the animation module's skinning job at once for the bones' global matrices (skip root).
    void ComputeAnimatorBoneMatrices(int32_t count, Matrix4x4f* out) const;
    // Schedules the skinning job for the skin matrices behind the animator's fence: fence becomes
    // the job's. The job reads a copy of the bone indexes and the mesh's shared data (the bind
    // poses), whose reference and record it releases; out must live until fence is waited on.
    void ScheduleAnimatorSkinMatrices(int32_t count, Matrix4x4f* out, JobFence& fence) const;

    Mesh* m_CachedMesh = nullptr;
    SharedMeshRenderingData* m_SkinnedBuffer = nullptr;
    class GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    Component* m_CachedAnimator = nullptr;
    dynamic_array<uint16_t> m_AnimatorBoneIndices;
    int32_t m_AnimatorRootIndex = 0;
    MeshUserNode m_MeshNode;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    dynamic_array<float> m_BlendShapeWeights;
    dynamic_array<uint8_t> m_SkinnedVertices;
    uint32_t m_BlendShapeChannelCount = 0;
    uint32_t m_SourceChannelMask = 0;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinnedMotionVectors = true;
    bool m_DirtyAABB = true;
    bool m_SkinningPending = false;
    bool m_SkinnedOutputCurrent = false;
    bool m_GpuOutputCurrent = false;   // SkinOnGpu wrote the renderer's GPU record this frame
    int32_t m_RegistrySlot = -1;
};

template <class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", static_cast<TransferMetaFlags>(1));
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", static_cast<TransferMetaFlags>(1));
    transfer.Align();
}
