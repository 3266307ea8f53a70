#pragma once
// BaseRenderer: the rendering half of every renderer, the part the renderer scene, culling and the
// render loop see. It holds the renderer data block (transform cache, static batch range, sort key,
// order group, property block, lightmap settings, flags word, scene handle) and the operations the
// scene and the render loop call; the component half (Renderer) fills them in.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/PPtr.h"

class BaseRenderer;
class GameObject;
class Material;
class Object;
class RenderNodeQueue;
class ShaderPropertySheet;
class SharedMaterialData;
struct LightProbeContext;
struct PageBuffer;
struct RenderNode;
struct RenderNodeJobReferences;
class ThreadSharedReferenceTally;

// Renderer types: the low six bits of the flags word.
enum RendererType : int32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererLegacyParticle = 8,   // the older emitters' particle renderer
    kRendererIntermediate = 9,   // renderers without a component
    kRendererTypeCount = 10,
};

// The flags word (24 bits).
namespace RendererFlags
{
enum : uint32_t
{
    kTypeMask = 0x3F,
    kShadowCastingShift = 6,
    kShadowCastingMask = 3u << 6,
    kReceiveShadows = 1u << 8,
    kMotionVectorsShift = 10,
    kMotionVectorsMask = 3u << 10,
    kVisible = 1u << 12,
    kLightProbeFlag = 1u << 13,
    kReflectionProbeShift = 14,
    kReflectionProbeMask = 3u << 14,
    kLightProbeUsageShift = 16,
    kLightProbeUsageMask = 3u << 16,
};
}

// Sort key of layer value 0, order 0; order-group word of "no group".
inline constexpr uint32_t kDefaultSortKey = 0x80008000u;
inline constexpr uint32_t kNoOrderGroup = 0xFFFFF000u;
inline constexpr uint16_t kNoLightmap = 0xFFFF;

// What the transform synchronisation keeps current for each renderer.
struct RendererTransformCache
{
    Matrix4x4f worldMatrix = Matrix4x4f::identity;
    Matrix4x4f previousWorldMatrix = Matrix4x4f::identity;
    AABB worldAABB = AABB::zero;
    AABB localAABB = AABB::zero;
    int32_t transformType = 0;
};

// The object of the id in the instance-id map, or null (0, unknown, or not loaded): never loads,
// so jobs may call it while the main thread creates and destroys no objects.
Object* FindObjectInMap(int32_t instanceID);

// What node preparation hands a renderer's AddAsRenderNode: where to write and with what.
struct RenderNodeAddRequest
{
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    uint32_t outputIndex = 0;
    PageBuffer* pageBuffer = nullptr;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(int32_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Writes this renderer's node at request.outputIndex of the queue's array (FillRenderNode,
    // FillRenderNodeProbes with a fresh light-probe context, FillRenderNodeMaterials; type data,
    // callbacks and batching words cleared) and answers the index written, or -1. Main thread:
    // materials may load. Renderer classes override it, call it first and then set their own
    // type data and callbacks on the node.
    virtual int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeAddRequest& request);
    // Culling: seen again after not being seen; a frame ended in which it was not seen.
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    virtual int32_t GetLayer() const = 0;
    virtual int32_t GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int32_t index) const = 0;
    virtual int32_t GetSubMeshIndex(int32_t materialIndex) const = 0;
    // Renderer-specific data for the render loop; none here.
    virtual const void* GetCustomData() const { return nullptr; }
    // The scene calls this for a renderer whose add was deferred while it was iterated.
    virtual void RefreshSceneState() {}
    // The component's instance id (component renderers), else 0.
    virtual int32_t GetRendererInstanceID() const { return 0; }
    // Where a renderer that uses a proxy volume looks for its volume component: its own game
    // object (component renderers) first, then its override object; null for none. Read by
    // node preparation jobs: only loaded objects are answered.
    virtual void GetProxyVolumeObjects(const GameObject*& own, const GameObject*& override) const
    {
        own = nullptr;
        override = nullptr;
    }

    // --- Render nodes ---
    // The node's common part: matrices, bounds, transform type and the renderer data block
    // copied; one reference taken on the property block (its two words read); node kind 0, the
    // LOD fade, the layer, the instance id (renderer types up to 8) and the renderer. The type
    // word, canvas order, sorting bias and batching words are 0, the proxy-volume and first
    // reflection-probe indices -1, materials, type data and callbacks null.
    static void FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade);
    // The same with the layer the renderer's scene entry carries (kept current with the game
    // object's layer, and the one culling tested), sparing the walk to the game object.
    static void FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, int32_t layer);
    // Probe bounds and reflection-probe anchors, the proxy-volume index (usage 2 only, while the
    // frame's volumes are supported: the index of the first registered volume of
    // GetProxyVolumeObjects that has a written texture; none: usage 2 falls back to 1), then for
    // usage 1 or 2 the light-probe sample (flag bit 13: the renderer's one probe with weights 0;
    // otherwise the tetrahedron search, whose index is written back as the hint).
    static void FillRenderNodeProbes(BaseRenderer& renderer, const LightProbeContext& probes, RenderNode& node);
    // The proxy-volume index FillRenderNodeProbes gives a node of a renderer that uses one, -1 for
    // none.
    static int32_t FindProxyVolumeIndex(const BaseRenderer& renderer);
    // Main thread: the material slots from the page buffer (16 bytes each; a renderer without
    // materials gets a null pointer), each holding the material's shared data (loading and
    // building it when needed; the default material's for an empty or missing slot, with -1) and
    // its custom render queue. False only when the page buffer has no room.
    static bool FillRenderNodeMaterials(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node);
    // Any thread: the same without loading or building anything. A slot whose material is not in
    // the instance-id map, or whose shared data is not built and current, releases the references
    // taken for the earlier slots and answers false (the caller defers the renderer).
    static bool FillMaterialsForJob(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node);
    // The same in a render-node job: a slot naming the material the job's previous slot named
    // reuses that lookup, and the references are counted in the job's tally.
    static bool FillMaterialsForJob(const BaseRenderer& renderer, PageBuffer& buffer, RenderNode& node,
                                    RenderNodeJobReferences& references);
    // Releases the node's material references and forgets its slots.
    static void ReleaseRenderNodeMaterials(RenderNode& node);
    // The same through a job's tally (cancelling references it has not applied yet).
    static void ReleaseRenderNodeMaterials(RenderNode& node, ThreadSharedReferenceTally& tally);

    // Previous world matrix = world matrix.
    void CopyTransformMatrix() { m_TransformCache.previousWorldMatrix = m_TransformCache.worldMatrix; }

    int32_t GetRendererType() const { return static_cast<int32_t>(m_RendererFlags & RendererFlags::kTypeMask); }
    uint32_t GetFlags() const { return m_RendererFlags; }
    int32_t GetShadowCastingMode() const { return static_cast<int32_t>((m_RendererFlags >> RendererFlags::kShadowCastingShift) & 3u); }
    bool IsVisibleFlagSet() const { return (m_RendererFlags & RendererFlags::kVisible) != 0; }

    int32_t GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // Only the renderer scene moves handles.
    void SetSceneHandleInternal(int32_t handle) { m_SceneHandle = handle; }

    int32_t GetFrameStamp() const { return m_FrameStamp; }
    void SetFrameStamp(int32_t stamp) { m_FrameStamp = stamp; }
    RendererTransformCache& GetTransformCache() { return m_TransformCache; }
    const RendererTransformCache& GetTransformCache() const { return m_TransformCache; }
    uint32_t GetSortKey() const { return m_SortKey; }
    uint32_t GetOrderGroupWord() const { return m_OrderGroupWord; }
    const ShaderPropertySheet* GetPropertyBlock() const { return m_PropertyBlock; }
    uint16_t GetFirstSubMesh() const { return m_FirstSubMesh; }
    uint16_t GetStaticSubMeshCount() const { return m_SubMeshCount; }
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }   // kNoLightmap when none
    // The probe anchor (a transform's instance id, 0 for none): its reflection probe, else its
    // position, stands for the renderer's bounds when probes are picked and interpolated.
    int32_t GetProbeAnchorID() const { return m_ProbeAnchorID; }
    void SetProbeAnchorID(int32_t transformID) { m_ProbeAnchorID = transformID; }
    // The cell the last light-probe search ended in (-1: none yet), where the next one starts.
    int32_t GetLightProbeHint() const { return m_LightProbeHint; }

protected:
    int32_t m_FrameStamp = -1;
    RendererTransformCache m_TransformCache;
    uint16_t m_FirstSubMesh = 0;
    uint16_t m_SubMeshCount = 0;
    uint32_t m_SortKey = kDefaultSortKey;
    uint32_t m_OrderGroupWord = kNoOrderGroup;
    ShaderPropertySheet* m_PropertyBlock = nullptr;
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_LightmapTilingOffsetDynamic{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = kNoLightmap;
    uint16_t m_LightmapIndexDynamic = kNoLightmap;
    int32_t m_LightProbeHint = -1;
    int32_t m_ProbeAnchorID = 0;
    uint32_t m_RendererFlags;
    int32_t m_SceneHandle = -1;
};
