#pragma once
// Renderer: the component base of every renderer on a game object. It joins the component with
// the rendering half (BaseRenderer) and keeps the renderer's presence in the renderer scene in
// step with its enabled flag and its game object's activity, keeps the scene node's copies of
// layer, shadow mode and level-of-detail data current, sorts by sorting layer and order, and turns
// the culling results into the scripts' "OnBecameVisible" and "OnBecameInvisible".
//
// Persistent layout (after the Component's "m_GameObject"): "m_Enabled", "m_CastShadows",
// "m_ReceiveShadows", "m_MotionVectors", "m_LightProbeUsage", "m_ReflectionProbeUsage" (one byte
// each), align, "m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset",
// "m_LightmapTilingOffsetDynamic", "m_Materials", "m_StaticBatchInfo", "m_StaticBatchRoot",
// "m_ProbeAnchor", "m_LightProbeVolumeOverride", align, "m_SortingLayerID", "m_SortingLayer",
// "m_SortingOrder", align. The sort key is rebuilt on load.
//
// Main thread only; render and transform jobs read the property block and the transform cache.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Materials/Material.h"

class ShaderPropertySheet;
struct MessageIdentifier;

// The members a renderer takes from its level-of-detail group.
struct RendererLODGroupInfo
{
    uint32_t groupIndex = 0;   // 28 bits
    uint8_t levelMask = 0;     // one bit per level that lists the renderer
};

// The static batch range as stored ("StaticBatchInfo").
struct StaticBatchInfo
{
    static const char* GetTypeString() { return "StaticBatchInfo"; }
    static constexpr bool kMightContainPPtr = false;
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

class Renderer : public Component, public BaseRenderer
{
    VEXRA_DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode, int32_t rendererType);
    ~Renderer() override;

    static ClassID GetClassIDStatic() { return 25; }

    // --- Component operations ---
    void MainThreadCleanup() override;
    // The component's awake, then RefreshSceneState.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The component check, then the static batch count is clamped to the material count.
    void CheckConsistency() override;
    // One material slot.
    void SmartReset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    // Leaves the scene (or the pending list).
    void Deactivate(int32_t deactivateMode) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool value) override;

    // --- BaseRenderer operations ---
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    PPtr<Material> GetMaterial(int32_t index) const override { return m_Materials[index]; }
    int32_t GetSubMeshIndex(int32_t materialIndex) const override;
    // UpdatePresence, UpdateSortKey, and the node's shadow bits when in the scene.
    void RefreshSceneState() override;
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }
    void GetProxyVolumeObjects(const GameObject*& own, const GameObject*& override) const override;

    // Hooks of the subclasses around entering and leaving the scene.
    virtual void OnEnteredScene() {}
    virtual void OnLeftScene() {}

    // --- Materials ---
    // New slots are null; the static batch count is clamped; the node learns of new bounds.
    void SetMaterialCount(int32_t count);
    // index < GetMaterialCount().
    void SetMaterial(PPtr<Material> material, int32_t index);
    const dynamic_array<PPtr<Material> >& GetMaterialArray() const { return m_Materials; }
    // This renderer's own copy of the material at index (loading the shared one when needed): the
    // material itself when this renderer already owns it, else a new " (Instance)" copy owned by
    // this renderer that replaces the list entry, growing the list to index + 1 when needed (an
    // index past the list gets a copy of the default material). flags: kInstantiateMaterialQuiet.
    // Null for a negative index.
    Material* GetMaterialInstance(int32_t index, int32_t flags);

    // --- Transforms and static batching ---
    // The game object's transform, or for a statically batched renderer its loaded batch root, or
    // the internal identity transform.
    Transform& GetTransform() const;
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);
    void ClearStaticBatchInfo();
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    // The next transform update recomputes this renderer's caches.
    void BoundsChanged();
    void SetLocalAABB(const AABB& box);

    // --- Visibility and settings ---
    bool IsVisibleInScene() const { return IsVisibleFlagSet() && IsInScene(); }
    void SetShadowCastingMode(int32_t mode);
    void SetReceiveShadows(bool value);
    // 0 off, 1 blend probes, 2 use a proxy volume, 3 custom (flag bits 16-17).
    int32_t GetLightProbeUsage() const
    {
        return int32_t((m_RendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift);
    }
    void SetLightProbeUsage(int32_t usage)
    {
        m_RendererFlags = (m_RendererFlags & ~RendererFlags::kLightProbeUsageMask) |
                          ((uint32_t(usage) & 3u) << RendererFlags::kLightProbeUsageShift);
    }
    // The transform whose reflection probe or position picks and interpolates this renderer's
    // probes ("m_ProbeAnchor"; null: the world bounds).
    Transform* GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(Transform* anchor)
    {
        m_ProbeAnchor = anchor;
        SetProbeAnchorID(m_ProbeAnchor.GetInstanceID());
    }
    // The object whose proxy volume this renderer draws with when its own object has none
    // ("m_LightProbeVolumeOverride"; null: none).
    void SetLightProbeVolumeOverride(GameObject* object) { m_LightProbeVolumeOverride = object; }
    void SetLODGroupInfo(const RendererLODGroupInfo* info);

    // --- Sorting ---
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const;
    const char* GetSortingLayerName() const;
    void SetSortingLayerName(const char* name);
    void SetSortingOrder(int32_t order);
    int32_t GetSortingOrder() const { return m_SortingOrder; }
    int32_t GetSortingLayerValue() const { return m_SortingLayer; }
    // The sort key from layer and order, then the renderer's sort group looked up again.
    void UpdateSortKey();
    // Bits 12..31 of the sorting word: the index of the renderer's sort group, kNoRenderGroup
    // (0xFFFFF) outside every group; bits 0..11 are kept.
    uint32_t GetSortGroupIndex() const { return m_OrderGroupWord >> 12; }
    void SetSortGroupIndex(uint32_t index) { m_OrderGroupWord = (m_OrderGroupWord & 0xFFFu) | (index << 12); }

    // --- Property block ---
    // The renderer's own sheet, made on first use and copied when shared.
    ShaderPropertySheet& GetWritablePropertyBlock();
    void SetPropertyBlockFrom(const ShaderPropertySheet& sheet);
    void ClearPropertyBlock();
    // The realtime lightmap's scale and offset of the renderer's lightmap UVs (its rectangle in
    // the GI atlas of its dynamic lightmap index).
    void SetLightmapTilingOffsetDynamic(const Vector4f& st) { m_LightmapTilingOffsetDynamic = st; }
    const Vector4f& GetLightmapTilingOffsetDynamic() const { return m_LightmapTilingOffsetDynamic; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The class's identity transform (made by the class's post-initialisation).
    static Transform* GetIdentityTransform();
    // The number of a game object's renderers in the scene (0 when none).
    static int32_t GetRendererCountInScene(int32_t gameObjectInstanceID);
    // The hierarchy-change system that renderer transforms take part in, or -1.
    static int32_t GetHierarchyChangeSystem();

    static void InitializeClass();
    // The two lightmap indices of the renderer with that instance id (false: no live renderer).
    static bool GetLightmapIndicesOf(int32_t instanceID, uint16_t& lightmapIndex, uint16_t& dynamicIndex);
    static void SetLightmapIndicesOf(int32_t instanceID, uint16_t lightmapIndex, uint16_t dynamicIndex);
    static void PostInitializeClass();
    static void CleanupClass();

private:
    void UpdatePresence();
    void AddToScene();
    void RemoveFromScene();
    uint32_t WillRenderObjectBit() const;

    dynamic_array<PPtr<Material> > m_Materials;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_StaticBatchRoot;
    const RendererLODGroupInfo* m_LODGroup = nullptr;
    bool m_Enabled = true;
    // Set by the main-thread clean-up, after which the scene holds nothing of this renderer.
    bool m_SceneReleased = false;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

namespace RendererTransfer
{
// A packed setting widened to a byte for the stream and narrowed back into its bits.
template <class TransferFunction>
void TransferFlagBits(TransferFunction& transfer, uint32_t& flags, uint32_t shift, uint32_t mask, const char* name,
                      TransferMetaFlags metaFlags = kNoTransferFlags)
{
    uint8_t value = static_cast<uint8_t>((flags & mask) >> shift);
    transfer.Transfer(value, name, metaFlags);
    if (transfer.IsReading())
        flags = (flags & ~mask) | ((static_cast<uint32_t>(value) << shift) & mask);
}
}  // namespace RendererTransfer

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr TransferMetaFlags kStatic = static_cast<TransferMetaFlags>(0x800001);
    if (!transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
        RendererTransfer::TransferFlagBits(transfer, m_RendererFlags, RendererFlags::kShadowCastingShift,
                                           RendererFlags::kShadowCastingMask, "m_CastShadows");
        RendererTransfer::TransferFlagBits(transfer, m_RendererFlags, 8, RendererFlags::kReceiveShadows, "m_ReceiveShadows",
                                           kTreatIntegerValueAsBoolean);
        RendererTransfer::TransferFlagBits(transfer, m_RendererFlags, RendererFlags::kMotionVectorsShift,
                                           RendererFlags::kMotionVectorsMask, "m_MotionVectors");
        RendererTransfer::TransferFlagBits(transfer, m_RendererFlags, RendererFlags::kLightProbeUsageShift,
                                           RendererFlags::kLightProbeUsageMask, "m_LightProbeUsage");
        RendererTransfer::TransferFlagBits(transfer, m_RendererFlags, RendererFlags::kReflectionProbeShift,
                                           RendererFlags::kReflectionProbeMask, "m_ReflectionProbeUsage");
        transfer.Align();
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kStatic);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kStatic);
        transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kStatic);
        transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kStatic);
    }
    transfer.Transfer(m_Materials, "m_Materials");
    if (!transfer.IsRemapPPtrTransfer())
    {
        StaticBatchInfo info{m_FirstSubMesh, m_SubMeshCount};
        transfer.Transfer(info, "m_StaticBatchInfo", kHideInEditorMask);
        if (transfer.IsReading())
        {
            m_FirstSubMesh = info.firstSubMesh;
            m_SubMeshCount = info.subMeshCount;
        }
    }
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kStatic);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
}
