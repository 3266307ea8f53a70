/*
 * Keeps a renderer's presence in the renderer scene in step with its enabled state, its game
 * object and its life cycle, and holds its materials, sorting, batching and property block.
 * UpdatePresence compares the wished state with the actual one and runs AddToScene or
 * RemoveFromScene on a difference. Those two maintain the scene node, the transform watch and a
 * count of renderers per game object, which turns hierarchy notifications on and off. Setters
 * store their value here and, where the scene node holds a copy, update that too. The class-level
 * functions install the shared callbacks and the identity transform, and take them down again.
 */
#include "Runtime/Graphics/Renderer.h"

#include <algorithm>

#include "Runtime/Camera/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/RendererSortGroup.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
using RendererCountMap = core::dense_hash_map<int32_t, int32_t, core::IntHashFunction>;

// Keyed by game object instance id, the value being how many of its renderers are in the scene. An
// entry is erased when its count falls to 0.
RendererCountMap* gRendererCounts = nullptr;
// Stays -1 while no system is registered, which turns SetHierarchyChangeInterest into a no-op.
int32_t gHierarchyChangeSystem = -1;
// Stands in for the batch root in GetTransform when that root is not loaded.
Transform* gIdentityTransform = nullptr;
// Its instance id: the player's shut-down may destroy the object before the class is cleaned up.
int32_t gIdentityTransformID = 0;

// Hide flags of the identity transform's game object while the program runs, and at shut-down.
constexpr uint32_t kIdentityTransformHideFlags = 125;
// 125 - 61 = 64: the two values differ in that single bit, the one that forbids destruction.
constexpr uint32_t kIdentityTransformShutdownHideFlags = 61;

// Structure changes of renderer hierarchies: the renderers of every entry look for their sort
// group again.
void OnRendererHierarchyChanged(const TransformAccess* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* transform = records[i].hierarchy->mainTransforms[records[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // Interest is registered per transform, so one notification has to serve each renderer on
        // the object.
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component& component = gameObject->GetComponentAtIndex(c);
            if (component.Is<Renderer>())
                RendererSortGroup::RefreshForRenderer(static_cast<Renderer&>(component));
        }
    }
}

void OnLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    // Outside the scene there is no node to update; AddToScene reads the layer afresh.
    if (renderer.IsInScene())
        GetRendererScene().GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

// Before the player's objects are destroyed the identity transform's game object loses the
// destroy-not-allowed flag: shutdown takes it with the rest, while a script still may not.
void AllowIdentityTransformDestruction()
{
    // The pointer may already dangle, so it is compared with what the id resolves to before it is
    // dereferenced.
    if (gIdentityTransform != nullptr && Object::IDToPointer(gIdentityTransformID) == gIdentityTransform)
        gIdentityTransform->GetGameObject().SetHideFlags(kIdentityTransformShutdownHideFlags);
}

// Null for a renderer without a game object, so callers can ask at any stage of its life.
Transform* TransformOf(const Renderer& renderer)
{
    if (!renderer.IsAttached())
        return nullptr;
    Component* transform = renderer.GetGameObject().GetTransform();
    return transform != nullptr ? static_cast<Transform*>(transform) : nullptr;
}

// Does nothing without a registered system or a transform hierarchy. Interest belongs to the
// transform, not to one renderer, which is why callers act on the first and last renderer of an
// object.
void SetHierarchyChangeInterest(Renderer& renderer, bool interested)
{
    Transform* transform = TransformOf(renderer);
    if (gHierarchyChangeSystem < 0 || transform == nullptr || transform->GetHierarchy() == nullptr)
        return;
    TransformHierarchyChangeDispatch::Get()->SetSystemInterested(*transform->GetHierarchy(),
                                                                 static_cast<uint32_t>(transform->GetIndex()),
                                                                 gHierarchyChangeSystem, interested);
}
}  // namespace

constinit ClassType Renderer::ms_ClassType;

// Abstract: no factory, whatever the class list says.
ClassRegistration Renderer::MakeRegistration(ClassID classID, bool, const char* classNamespace)
{
    ClassRegistration r;
    r.base = Super::GetClassTypeStatic();
    r.factory = nullptr;
    r.className = "Renderer";
    r.classNamespace = classNamespace;
    r.classID = classID;
    r.size = static_cast<int32_t>(sizeof(Renderer));
    r.isAbstract = true;
    r.destination = &ms_ClassType;
    r.initializeClass = &Renderer::InitializeClass;
    r.postInitializeClass = &Renderer::PostInitializeClass;
    r.cleanupClass = &Renderer::CleanupClass;
    return r;
}

VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Renderer)

Renderer::Renderer(MemoryLabel label, ObjectCreationMode mode, int32_t rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label)
{
    // The three fields are cleared before 1 is written into each: OR alone would mix with bits
    // already there, so an old 2 would become 3.
    m_RendererFlags &= ~(RendererFlags::kMotionVectorsMask | RendererFlags::kReflectionProbeMask |
                 RendererFlags::kLightProbeUsageMask);
    m_RendererFlags |= (1u << RendererFlags::kMotionVectorsShift) | (1u << RendererFlags::kReflectionProbeShift) |
               (1u << RendererFlags::kLightProbeUsageShift);
}

Renderer::~Renderer()
{
    // Destroyed without its main-thread clean-up (a reader's scratch object): the scene must not
    // keep the node. After the clean-up the scene is not touched again: a batch deletion runs this
    // on its own thread while the main thread changes the scene's lists.
    if (m_SceneReleased)
    {
        ClearPropertyBlock();
        return;
    }
    // Asks for an existing scene, so that destruction does not depend on one being there.
    if (RendererScene* scene = GetRendererSceneIfExists())
    {
        if (IsInScene())
            scene->RemoveRenderer(m_SceneHandle);
        // A queued addition refers to this object, so it has to go even though no node exists yet.
        scene->CancelPendingAddition(*this);
    }
    ClearPropertyBlock();
}

// The lightmap settings reach the renderers' lightmap indices through these (LightmapSettings.h).
bool Renderer::GetLightmapIndicesOf(int32_t instanceID, uint16_t& lightmapIndex, uint16_t& dynamicIndex)
{
    Object* object = Object::IDToPointer(instanceID);
    // The id may be stale or name another type. The answer is then false and the outputs keep
    // their values.
    if (object == nullptr || !object->Is<Renderer>())
        return false;
    const Renderer& renderer = *static_cast<Renderer*>(object);
    lightmapIndex = renderer.m_LightmapIndex;
    dynamicIndex = renderer.m_LightmapIndexDynamic;
    return true;
}

void Renderer::SetLightmapIndicesOf(int32_t instanceID, uint16_t lightmapIndex, uint16_t dynamicIndex)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !object->Is<Renderer>())
        return;
    Renderer& renderer = *static_cast<Renderer*>(object);
    renderer.m_LightmapIndex = lightmapIndex;
    renderer.m_LightmapIndexDynamic = dynamicIndex;
}

namespace
{
// Appends the ids of renderers that are not persistent, leaving persistent objects out. Earlier
// contents of out are kept.
void CollectSceneRendererIDs(dynamic_array<int32_t>& out)
{
    dynamic_array<Object*> renderers(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(Renderer::GetClassTypeStatic(), renderers);
    for (Object* renderer : renderers)
        if (!renderer->IsPersistent())
            out.push_back(renderer->GetInstanceID());
}
// The proxy-volume renderers of a hierarchy: every enabled renderer with the proxy-volume
// light-probe usage on an active game object, the owner's and its children's, recursively; their
// world boxes, or their local boxes carried into the owner's space through their eight corners.
void CollectProxyVolumeBoxes(Transform& transform, const Matrix4x4f& ownerWorldToLocal, bool world,
                             dynamic_array<AABB>& boxes)
{
    GameObject* go = transform.GetGameObjectPtr();
    // Ends the whole branch: children of an object that is inactive in the hierarchy are inactive
    // too.
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Component& component = go->GetComponentAtIndex(i);
        if (!component.Is<Renderer>())
            continue;
        Renderer& renderer = static_cast<Renderer&>(component);
        if (!renderer.GetEnabled() || renderer.GetLightProbeUsage() != 2)
            continue;
        RendererTransformSync* sync = RendererTransformSync::Get();
        if (world)
        {
            // Synced first, because the cached box can lag behind a transform that has moved.
            // Without a sync object the cache is the best there is.
            boxes.push_back(sync != nullptr ? sync->SyncAndGetWorldAABB(renderer, GetRendererScene())
                                            : renderer.GetTransformCache().worldAABB);
            continue;
        }
        const AABB local = sync != nullptr ? sync->SyncAndGetLocalAABB(renderer, GetRendererScene())
                                           : renderer.GetTransformCache().localAABB;
        // Read from right to left: the renderer's local space to world, then world to the owner's
        // local space.
        boxes.push_back(TransformAABBByCorners(local, ownerWorldToLocal * transform.GetLocalToWorldMatrix()));
    }
    // The owner's matrix is handed down unchanged, so boxes from any depth end up in the same
    // space.
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
        CollectProxyVolumeBoxes(transform.GetChild(c), ownerWorldToLocal, world, boxes);
}

// Appends to boxes and adds nothing for an owner without a transform.
void GetProxyVolumeRendererBoxes(GameObject& owner, bool world, dynamic_array<AABB>& boxes)
{
    Transform* transform = static_cast<Transform*>(owner.GetTransform());
    if (transform != nullptr)
        CollectProxyVolumeBoxes(*transform, transform->GetWorldToLocalMatrix(), world, boxes);
}
}  // namespace

void Renderer::GetProxyVolumeObjects(const GameObject*& own, const GameObject*& override) const
{
    own = GetGameObjectPtr();
    const int32_t id = m_LightProbeVolumeOverride.GetInstanceID();
    // Id 0 means no override. An override that is not loaded also gives null instead of being
    // loaded here.
    override = id != 0 ? PPtr<GameObject>::FromInstanceID(id).GetIfLoaded() : nullptr;
}

// Installs the hooks through which other systems reach renderers, and creates the count map and
// the transform sync that AddToScene uses. CleanupClass takes them down again.
void Renderer::InitializeClass()
{
    SetProxyVolumeRendererBoxesQuery(&GetProxyVolumeRendererBoxes);
    LightmapRendererAccess lightmaps;
    lightmaps.getIndices = &GetLightmapIndicesOf;
    lightmaps.setIndices = &SetLightmapIndicesOf;
    lightmaps.collectSceneRenderers = &CollectSceneRendererIDs;
    SetLightmapRendererAccess(lightmaps);
    GetGlobalCallbackArrays().beforeShutdown.Register(&AllowIdentityTransformDestruction);
    MessageHandler::Get().RegisterMessageCallback(GetClassTypeStatic(), kOnLayersChanged, &OnLayersChanged, nullptr);
    gRendererCounts = VEXRA_NEW(RendererCountMap, MemLabel::Renderer)(0, -1, MemLabel::Renderer);
    RendererTransformSync::Create();
    // Without a dispatch the system id stays -1, and renderers enter the scene without following
    // hierarchy changes.
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
        gHierarchyChangeSystem = dispatch->RegisterSystem(kHierarchyParentChangedSameHierarchy, &OnRendererHierarchyChanged);
}

// The instance id is stored beside the pointer, because later code has to find out whether the
// object still exists before touching it.
void Renderer::PostInitializeClass()
{
    GameObject* gameObject = CreateGameObjectWithComponents("InternalIdentityTransform", {"Transform"});
    gameObject->SetHideFlags(kIdentityTransformHideFlags);
    gIdentityTransform = static_cast<Transform*>(gameObject->GetTransform());
    gIdentityTransformID = gIdentityTransform->GetInstanceID();
}

void Renderer::CleanupClass()
{
    SetProxyVolumeRendererBoxesQuery(nullptr);
    ClearLightmapRendererAccess();
    GetGlobalCallbackArrays().beforeShutdown.Unregister(&AllowIdentityTransformDestruction);
    // Skipped when shut-down has already destroyed the object, since the id then no longer leads
    // to this pointer.
    if (gIdentityTransform != nullptr && Object::IDToPointer(gIdentityTransformID) == gIdentityTransform)
    {
        GameObject& gameObject = gIdentityTransform->GetGameObject();
        gameObject.SetHideFlags(kIdentityTransformShutdownHideFlags);
        // Cleared before the destruction, so GetIdentityTransform does not hand out an object that
        // is being torn down.
        gIdentityTransform = nullptr;
        DestroyGameObjectHierarchy(gameObject);
    }
    gIdentityTransform = nullptr;
    gIdentityTransformID = 0;
    RendererTransformSync::Destroy();
    if (gRendererCounts != nullptr)
    {
        // The destructor call and the free together undo the VEXRA_NEW of InitializeClass. The
        // null afterwards lets later count queries answer 0.
        gRendererCounts->~RendererCountMap();
        VEXRA_FREE(MemLabel::Renderer, gRendererCounts);
        gRendererCounts = nullptr;
    }
    // The -1 keeps later interest changes from using the old system id.
    gHierarchyChangeSystem = -1;
}

Transform* Renderer::GetIdentityTransform()
{
    return gIdentityTransform;
}

// Answers 0 for an object that has no entry and also before the map exists.
int32_t Renderer::GetRendererCountInScene(int32_t gameObjectInstanceID)
{
    if (gRendererCounts == nullptr)
        return 0;
    auto it = gRendererCounts->find(gameObjectInstanceID);
    return it != gRendererCounts->end() ? it->second : 0;
}

int32_t Renderer::GetHierarchyChangeSystem()
{
    return gHierarchyChangeSystem;
}

// --- Presence in the scene ---

void Renderer::UpdatePresence()
{
    // Three conditions must hold together. Because nothing happens when the wish matches the
    // present state, repeated calls do not count a renderer twice.
    const bool wanted = m_Enabled && IsAttached() && GetGameObject().IsActiveInHierarchy();
    if (wanted == IsInScene())
        return;
    if (wanted)
        AddToScene();
    else
        RemoveFromScene();
}

uint32_t Renderer::WillRenderObjectBit() const
{
    // A supported message: every game object's mask has its bit, set while some component of the
    // object receives it.
    const int32_t index = kOnWillRenderObject.index;
    // Checked before the shift, which is defined for indices 0 to 31.
    if (!IsAttached() || index < 0 || index >= 32)
        return 0;
    return (GetGameObject().GetSupportedMessages() & (1u << index)) != 0
               ? static_cast<uint32_t>(SceneNodeFlags::kReceivesWillRenderObject)
               : 0u;
}

// Expects a renderer that is wanted and not yet in the scene, as UpdatePresence ensures. The node
// is filled from the renderer's current state, so changes made while it was outside are picked up
// here.
void Renderer::AddToScene()
{
    RendererScene& scene = GetRendererScene();
    const SceneHandle handle = scene.AddRenderer(*this);
    if (handle < 0)
        return;   // queued: the scene re-evaluates this renderer when it applies its changes
    m_SceneHandle = handle;
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.layer = GetLayer();
    node.lodDataSelector = 0;
    // Assigned as a whole, so no flag from an earlier use of the node survives; the LOD group
    // index is added to it below.
    node.flags = WillRenderObjectBit() |
                 (static_cast<uint32_t>(GetShadowCastingMode()) << SceneNodeFlags::kShadowCastingShift);
    if (m_LODGroup != nullptr)
    {
        node.flags |= m_LODGroup->groupIndex & SceneNodeFlags::kLODGroupIndexMask;
        node.lodMask = m_LODGroup->levelMask;
    }
    else
    {
        // Without a LOD group the mask is written as 0 rather than left as it was.
        node.lodMask = 0;
    }

    m_FrameStamp = -1;
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->Watch(*this);

    if (gRendererCounts != nullptr)
    {
        // The first renderer of an object turns hierarchy notifications on. With two renderers the
        // count goes 1, 2 on entry and 1, 0 on leaving, so they are turned off with the last one.
        int32_t& count = (*gRendererCounts)[GetGameObjectInstanceID()];
        if (++count == 1)
            SetHierarchyChangeInterest(*this, true);
    }
    // Hierarchy changes are not followed outside the scene: the sort group is looked up again.
    RendererSortGroup::RefreshForRenderer(*this);
    // Runs last, when the handle, the node and the count are all in place.
    OnEnteredScene();
}

// Undoes AddToScene and needs a valid scene handle, so callers test IsInScene first.
void Renderer::RemoveFromScene()
{
    // Unwatched while the handle still names this renderer's node.
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->Unwatch(*this);
    GetRendererScene().RemoveRenderer(m_SceneHandle);
    // Dropped before the invisible message goes out, so code run by that message does not find the
    // handle of a removed node.
    m_SceneHandle = -1;
    // A renderer that was visible gets its invisible notification here, which keeps the two
    // notifications paired.
    if (IsVisibleFlagSet())
        RendererBecameInvisible();

    if (gRendererCounts != nullptr)
    {
        auto it = gRendererCounts->find(GetGameObjectInstanceID());
        // The decrement happens inside the test. Interest ends before the entry is erased.
        if (it != gRendererCounts->end() && --it->second <= 0)
        {
            SetHierarchyChangeInterest(*this, false);
            gRendererCounts->erase(it);
        }
    }
    OnLeftScene();
}

void Renderer::RefreshSceneState()
{
    // Presence comes first: it may create or remove the node that the last step writes to.
    UpdatePresence();
    UpdateSortKey();
    if (IsInScene())
    {
        SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
        // Needed for a renderer that was in the scene already, since AddToScene does not run for
        // it.
        node.flags = (node.flags & ~SceneNodeFlags::kShadowCastingMask) |
                     (static_cast<uint32_t>(GetShadowCastingMode()) << SceneNodeFlags::kShadowCastingShift);
    }
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Hands the loaded anchor's id on before the scene state is refreshed.
    SetProbeAnchorID(m_ProbeAnchor.GetInstanceID());
    // The stored layer value is what was saved; an id the tag manager knows names it anew.
    RefreshSceneState();
}

// Setting the same value again is harmless, because UpdatePresence finds no difference.
void Renderer::SetEnabled(bool value)
{
    m_Enabled = value;
    UpdatePresence();
}

void Renderer::Deactivate(int32_t deactivateMode)
{
    Super::Deactivate(deactivateMode);
    if (IsInScene())
        RemoveFromScene();
    else
        GetRendererScene().CancelPendingAddition(*this);
}

void Renderer::MainThreadCleanup()
{
    if (IsInScene())
        RemoveFromScene();
    else
        GetRendererScene().CancelPendingAddition(*this);
    // Tells the destructor to leave the scene alone from here on, so it must come after the
    // removal.
    m_SceneReleased = true;
    // The LOD information is borrowed from elsewhere, so the pointer is dropped and not freed.
    m_LODGroup = nullptr;
    Super::MainThreadCleanup();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may claim more batched sub-meshes than there are materials: 3 sub-meshes with 1
    // material become 1.
    m_SubMeshCount = static_cast<uint16_t>(std::min<int32_t>(GetMaterialCount(), m_SubMeshCount));
}

void Renderer::SmartReset()
{
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(uint32_t mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    // The old bit is cleared first, so a message that is no longer received also disappears from
    // the node.
    node.flags = (node.flags & ~SceneNodeFlags::kReceivesWillRenderObject) | WillRenderObjectBit();
}

// --- Visibility ---

void Renderer::RendererBecameVisible()
{
    // Set before the event and the message, so a handler that asks already sees the new state.
    m_RendererFlags |= RendererFlags::kVisible;
    Object::InvokeEvent(this, 0);
    MessageData data;
    SendMessageToGameObject(kOnBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    // The flag changes first here too, but the message precedes the event, the reverse of becoming
    // visible.
    m_RendererFlags &= ~RendererFlags::kVisible;
    MessageData data;
    SendMessageToGameObject(kOnBecameInvisible, data);
    Object::InvokeEvent(this, 1);
}

// Falls back to layer 0 for a renderer without a game object.
int32_t Renderer::GetLayer() const
{
    return IsAttached() ? static_cast<int32_t>(GetGameObject().GetLayer()) : 0;
}

// --- Materials ---

void Renderer::SetMaterialCount(int32_t count)
{
    // A negative count is ignored, and an unchanged one avoids a needless bounds update.
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize_initialized(static_cast<size_t>(count), PPtr<Material>());
    // Shrinking the list also shrinks the batched sub-mesh count, the same limit that
    // CheckConsistency applies.
    m_SubMeshCount = static_cast<uint16_t>(std::min<int32_t>(count, m_SubMeshCount));
    if (IsInScene())
        BoundsChanged();
}

// The index is not checked, so it must lie below GetMaterialCount.
void Renderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    m_Materials[index] = material;
}

Material* Renderer::GetMaterialInstance(int32_t index, int32_t flags)
{
    if (index < 0)
        return nullptr;
    // A slot past the list gets an instance of the default material.
    Material* shared = index < GetMaterialCount() ? m_Materials[index].Get() : nullptr;
    Material* instance = Material::GetInstantiatedMaterial(shared, GetInstanceID(), flags);
    // The slot already holds the returned material, or there is none, so nothing has to be stored.
    if (instance == nullptr || instance == shared)
        return instance;
    // Grows the list just far enough: with 1 slot, index 3 makes it 4 and leaves slots 1 and 2
    // empty.
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[index] = PPtr<Material>(instance);
    return instance;
}

// With first sub-mesh 4 and count 2, materials 0, 1 and 2 give 4, 5 and 5: surplus materials draw
// the last sub-mesh again. A count of 0 means not batched, and the index is then not limited.
int32_t Renderer::GetSubMeshIndex(int32_t materialIndex) const
{
    if (m_SubMeshCount != 0 && materialIndex >= m_SubMeshCount)
        return m_FirstSubMesh + m_SubMeshCount - 1;
    return m_FirstSubMesh + materialIndex;
}

// --- Transforms ---

Transform& Renderer::GetTransform() const
{
    // A renderer that is not batched uses its own transform and must be attached to a game object
    // here. A batched one uses the batch root, or the identity transform while no root is loaded.
    if (m_SubMeshCount == 0)
        return *TransformOf(*this);
    if (Transform* root = m_StaticBatchRoot.GetIfLoaded())
        return *root;
    return *gIdentityTransform;
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    m_FirstSubMesh = firstSubMesh;
    m_SubMeshCount = subMeshCount;
}

// With the count back at 0, GetTransform answers the renderer's own transform again, so a renderer
// in the scene needs its bounds worked out anew.
void Renderer::ClearStaticBatchInfo()
{
    m_FirstSubMesh = 0;
    m_SubMeshCount = 0;
    if (IsInScene())
        BoundsChanged();
}

// Marks the change with the transform sync and computes no box itself.
void Renderer::BoundsChanged()
{
    if (!IsInScene())
        return;
    if (RendererTransformSync* sync = RendererTransformSync::Get())
        sync->MarkChanged(*this);
}

// The world box is not touched here; it follows through the sync, or on a later request to it.
void Renderer::SetLocalAABB(const AABB& box)
{
    m_TransformCache.localAABB = box;
    BoundsChanged();
}

void Renderer::SetShadowCastingMode(int32_t mode)
{
    // Keeps the lowest two bits, so 5 is stored as 1. The mask stops a larger value from spilling
    // into neighbouring flags.
    const uint32_t bits = static_cast<uint32_t>(mode) & 3u;
    m_RendererFlags = (m_RendererFlags & ~RendererFlags::kShadowCastingMask) | (bits << RendererFlags::kShadowCastingShift);
    if (IsInScene())
    {
        // The scene node holds its own copy of the mode, which has to change together with the
        // renderer's.
        SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
        node.flags = (node.flags & ~SceneNodeFlags::kShadowCastingMask) | (bits << SceneNodeFlags::kShadowCastingShift);
    }
}

void Renderer::SetReceiveShadows(bool value)
{
    m_RendererFlags = value ? (m_RendererFlags | RendererFlags::kReceiveShadows) : (m_RendererFlags & ~RendererFlags::kReceiveShadows);
}

// The pointer is kept, not the contents, so the information must stay alive until it is replaced
// or the clean-up drops it. AddToScene reads the group index and level mask through it.
void Renderer::SetLODGroupInfo(const RendererLODGroupInfo* info)
{
    m_LODGroup = info;
}

// --- Sorting ---

void Renderer::SetSortingLayerID(int32_t id)
{
    TagManager* tags = GetTagManager();
    // An unknown id leaves the current layer and sort key as they are.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
    {
        VEXRA_REPORT("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).",
                     kLogModeError, 0);
        return;
    }
    // Both forms are kept: the unique id names the layer, while the value is its place in the
    // order and feeds the sort key.
    m_SortingLayerID = id;
    m_SortingLayer = static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)));
    UpdateSortKey();
}

// Derived from the stored value and not from m_SortingLayerID; without a tag manager it is 0.
int32_t Renderer::GetSortingLayerID() const
{
    TagManager* tags = GetTagManager();
    return tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

const char* Renderer::GetSortingLayerName() const
{
    TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->GetSortingLayerNameFromValue(m_SortingLayer) : "<unknown layer>";
}

void Renderer::SetSortingLayerName(const char* name)
{
    TagManager* tags = GetTagManager();
    // A null name or a missing tag manager leads to id 0, which then passes through the same
    // validation as any other id.
    const uint32_t id = tags != nullptr && name != nullptr ? tags->GetSortingLayerUniqueIDFromName(core::string(name)) : 0;
    SetSortingLayerID(static_cast<int32_t>(id));
}

void Renderer::SetSortingOrder(int32_t order)
{
    // Narrowed before the comparison: 40000 wraps to -25536, and passing 40000 again counts as no
    // change.
    const int16_t value = static_cast<int16_t>(order);
    if (value == m_SortingOrder)
        return;
    m_SortingOrder = value;
    UpdateSortKey();
}

void Renderer::UpdateSortKey()
{
    // Shifts both signed 16-bit values so that unsigned comparison follows their order, with the
    // layer outweighing the order. Layer 0 with order 0 gives 0x80008000, order -1 gives
    // 0x80007FFF, and layer -1 with order 0 gives 0x7FFF8000.
    const uint32_t layer = static_cast<uint16_t>(m_SortingLayer) ^ 0x8000u;
    const uint32_t order = static_cast<uint16_t>(static_cast<uint16_t>(m_SortingOrder) + 0x8000u);
    m_SortKey = (layer << 16) | order;
    // The sort group is told even when the key came out the same.
    RendererSortGroup::RefreshForRenderer(*this);
}

// --- Property block ---

ShaderPropertySheet& Renderer::GetWritablePropertyBlock()
{
    // Copy on write: a block that others also reference is duplicated first, so writing through
    // the result cannot change what they hold.
    if (m_PropertyBlock == nullptr)
    {
        m_PropertyBlock = VEXRA_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    }
    else if (m_PropertyBlock->GetRefCount() != 1)
    {
        ShaderPropertySheet* copy = VEXRA_NEW(ShaderPropertySheet, MemLabel::Renderer)(*m_PropertyBlock, MemLabel::Renderer);
        // Released after the copy, which still reads from the old block.
        m_PropertyBlock->Release();
        m_PropertyBlock = copy;
    }
    return *m_PropertyBlock;
}

void Renderer::SetPropertyBlockFrom(const ShaderPropertySheet& sheet)
{
    // Equal hashes are taken to mean equal contents, which spares the copy. Passing the renderer's
    // own block also ends here.
    if (m_PropertyBlock != nullptr && m_PropertyBlock->GetHash() == sheet.GetHash())
        return;
    GetWritablePropertyBlock().CopyFrom(sheet);
}

// Gives up this renderer's reference; other holders keep the block alive. Calling it again does
// nothing, because the pointer is cleared.
void Renderer::ClearPropertyBlock()
{
    if (m_PropertyBlock != nullptr)
    {
        m_PropertyBlock->Release();
        m_PropertyBlock = nullptr;
    }
}
