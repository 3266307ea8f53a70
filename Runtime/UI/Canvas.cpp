/*
 * Canvases form a tree through m_ParentCanvas. A canvas sits either in the manager's root list or
 * in its parent's m_NestedCanvases, and a canvas with a parent that overrides sorting goes in the
 * root list. Hierarchy and transform messages, setters and loading keep that placement right and
 * raise two dirty bits in m_Data: one for the instruction list, one for the batches. UpdateCanvas
 * consumes the bits in that order: it rebuilds the list by walking the transforms, then the
 * batches from the records, then descends into the nested canvases. Rect driving is a separate
 * path that fits a root canvas to the screen or its camera.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace UI
{
namespace
{
// The message carries the transform change flags as its integer payload. The unchecked cast holds
// because InitializeClass registers this callback for the Canvas class.
void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.GetInt()));
}
void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

// A null transform is accepted because GetTransformPtr returns null for a canvas without a game
// object. The payload is left at its default, so receivers must not expect data in it.
void SendToHierarchy(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    MessageData data;
    transform->SendMessageToHierarchy(message, data);
}

// The size of the display an overlay canvas draws on: the screen (the player has one display).
void GetDisplaySize(int32_t /*display*/, float& width, float& height)
{
    ScreenManager& screen = GetScreenManager();
    width = static_cast<float>(screen.GetWidth());
    height = static_cast<float>(screen.GetHeight());
}

// Exact comparison on purpose of reporting a change: the smallest difference counts, and a NaN
// component counts as different each time.
bool DiffersVector(const Vector3f& a, const Vector3f& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
// Compares components, not rotations: q and -q turn a vector the same way but count as different
// here.
bool DiffersQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

// The material kept in `slot`, made on first use (and again once destroyed) from the shader of
// the name, else the error shader.
Material* GetOrMakeDefaultMaterial(PPtr<Material>& slot, const char* shaderName, const char* materialName)
{
    if (Material* material = slot.Get())
        return material;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(shaderName);
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = Material::CreateMaterial(shader, 61);
    if (material != nullptr)
        material->SetName(materialName);
    // When creation fails the slot holds null, so the next call tries again.
    slot = material;
    return material;
}
// What pixel snapping reads of a canvas: its effective values. The callers hand over canvases only
// (the managed calls take a Canvas); the effective getters walk the hierarchy but change nothing.
Canvas& AsCanvas(const Vexra::Component& component)
{
    return const_cast<Canvas&>(static_cast<const Canvas&>(component));
}
// The entries are matched to the fields by position, so their order must follow the declaration of
// CanvasPixelSnapQueries.
const CanvasPixelSnapQueries kCanvasPixelSnapQueries = {
    [](const Vexra::Component& c) { return AsCanvas(c).GetRenderMode(); },
    [](const Vexra::Component& c) { return AsCanvas(c).GetScaleFactor(); },
    [](const Vexra::Component& c) { return AsCanvas(c).GetPixelPerfect(); },
    [](const Vexra::Component& c) -> Vexra::Component* { return AsCanvas(c).GetParentCanvas(); },
};
}  // namespace

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Canvas)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Canvas)

template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsRemapPPtrTransfer())
    {
        // A remap pass deals with object references alone, and the camera is the one reference
        // this class adds; the plain values are skipped.
        transfer.Transfer(m_Camera, "m_Camera");
        return;
    }
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    // Data stored at version 2 or lower gets the fixed channel set. This must come after the
    // field's own transfer above, which would otherwise overwrite it.
    if (transfer.IsStoredVersionAtMost(2))
        m_AdditionalShaderChannelsFlag = 25;
}

void Canvas::InitializeClass()
{
    // Callbacks are registered only in the window after the message system is up and before class
    // start-up has finished. The manager and the pixel snap queries below are set up regardless of
    // it.
    MessageHandler& handler = MessageHandler::Get();
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
    {
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnTransformChanged, &HandleTransformChanged, nullptr);
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged,
                                        nullptr);
    }
    CanvasManager::Create();
    SetCanvasPixelSnapQueries(&kCanvasPixelSnapQueries);
}

void Canvas::CleanupClass()
{
    // Undoes InitializeClass in reverse: the queries are withdrawn before the manager goes.
    SetCanvasPixelSnapQueries(nullptr);
    CanvasManager::Destroy();
}

Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_NestedCanvases(label) {}

Canvas::~Canvas() = default;

// --- Effective values --------------------------------------------------------------------------

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// Climbs until it meets a canvas that overrides sorting, or the root. With A as root, B inside A
// overriding, and C inside B not overriding, C's sorting root is B while its root canvas is A.
Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// Same climb as GetSortingRoot, but stopped by m_OverridePixelPerfect, so the two can end at
// different canvases.
Canvas& Canvas::GetPixelPerfectRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

int32_t Canvas::GetRenderMode()
{
    // The root's mode rules the whole tree; a nested canvas's own m_RenderMode is not read. Camera
    // mode is returned only while the camera exists, so code that has just seen that mode here may
    // use GetCamera without a null check, as the rect driving below does.
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeScreenSpaceCamera && root.m_Camera.Get() == nullptr)
        return kRenderModeScreenSpaceOverlay;
    return root.m_RenderMode;
}

Camera* Canvas::GetCamera() { return GetRootCanvas().m_Camera.Get(); }

// The position in the manager's sorted root list. A canvas that is not in it, such as a nested one
// without its own sorting, gets the list's size, one past the last valid position.
int32_t Canvas::GetRenderOrder() const
{
    const dynamic_array<Canvas*>& list = CanvasManager::Get().GetRootList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this)
            return static_cast<int32_t>(i);
    return static_cast<int32_t>(list.size());
}

Transform* Canvas::GetTransformPtr() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
}

RectTransform* Canvas::GetRectTransform() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<RectTransform>() : nullptr;
}

// --- Ordering ----------------------------------------------------------------------------------

bool CanvasRootListLess(Canvas* a, Canvas* b)
{
    // The effective mode is the first key, so a camera canvas whose camera is gone sorts among the
    // overlay canvases.
    const int32_t modeA = a->GetRenderMode();
    const int32_t modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    // Larger plane distance comes first: a canvas at 100 precedes one at 50. The distance is the
    // root's, so an overriding nested canvas ties with its root on this key.
    if (modeA == kRenderModeScreenSpaceCamera)
    {
        const float distanceA = a->GetRootCanvas().m_PlaneDistance;
        const float distanceB = b->GetRootCanvas().m_PlaneDistance;
        if (distanceA != distanceB)
            return distanceA > distanceB;
    }
    else if (modeA == kRenderModeScreenSpaceOverlay)
    {
        const int16_t orderA = a->GetSortingOrder();
        const int16_t orderB = b->GetSortingOrder();
        if (orderA != orderB)
            return orderA < orderB;
    }
    // The instance id settles ties, so the result does not depend on the order the list had
    // before. For world space canvases it is the sole key after the mode.
    return a->GetInstanceID() < b->GetInstanceID();
}

bool CanvasNestedListLess(Canvas* a, Canvas* b)
{
    // Looking at one mode is enough: the canvases compared are nested in the same parent, so they
    // share a root and with it the effective mode.
    if (a->GetRenderMode() != kRenderModeScreenSpaceOverlay)
    {
        const int16_t layerA = a->GetSortingRoot().GetSortingLayerValue();
        const int16_t layerB = b->GetSortingRoot().GetSortingLayerValue();
        if (layerA != layerB)
            return layerA < layerB;
    }
    const int16_t orderA = a->GetSortingOrder();
    const int16_t orderB = b->GetSortingOrder();
    if (orderA != orderB)
        return orderA < orderB;
    // -1 means the last walk in RebuildInstructionList met no active renderer of that canvas; such
    // canvases go last. With equal sorting orders, nested orders 2, -1, 0 sort to 0, 2, -1.
    if (a->GetNestedOrder() == -1.0f)
        return false;
    return a->GetNestedOrder() < b->GetNestedOrder() || b->GetNestedOrder() == -1.0f;
}

void Canvas::SortNestedCanvases()
{
    // Stable because two canvases with nested order -1 compare as equal; they keep the order they
    // were added in.
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CanvasNestedListLess);
}

void Canvas::AddNestedCanvas(Canvas& nested)
{
    // Adding a canvas twice keeps one entry, but the list is marked dirty in either case.
    if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested) == m_NestedCanvases.end())
        m_NestedCanvases.push_back(&nested);
    m_Data.dirty |= kCanvasDirtyList;
}

// Leaves nested.m_ParentCanvas alone. A caller that really detaches the canvas must reset it, as
// UpdateParentCanvas and RemoveFromManager do; one that only switches to overriding keeps the
// parent.
void Canvas::RemoveNestedCanvas(Canvas& nested)
{
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested);
    if (it != m_NestedCanvases.end())
        m_NestedCanvases.erase(it);
    m_Data.dirty |= kCanvasDirtyList;
    // The manager may be gone already during shutdown, hence the lookup that can return null.
    if (CanvasManager* manager = CanvasManager::GetIfExists())
        manager->ForgetCanvas(nested);
}

// --- Hierarchy ---------------------------------------------------------------------------------

void Canvas::SetBoundsDirtyUpwards()
{
    // Cached bounds include those of the nested canvases, so a change here makes each ancestor's
    // cache stale as well.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = 1;
}

void Canvas::MarkListDirtyUpwards()
{
    m_Data.dirty |= kCanvasDirtyList;
    Canvas* ancestor = m_ParentCanvas;
    if (ancestor == nullptr)
        return;
    // The parent's list can hold a placeholder record for this canvas, so it goes stale together
    // with this one. If C is nested in B and B in A, and B has no records, the loop below marks A
    // too.
    ancestor->m_Data.dirty |= kCanvasDirtyList;
    // Past a marked ancestor that has no records yet, its own parent must rebuild too.
    for (Canvas* marked = ancestor; marked->m_Data.records.empty() && marked->m_ParentCanvas != nullptr;)
    {
        marked = marked->m_ParentCanvas;
        marked->m_Data.dirty |= kCanvasDirtyList;
    }
}

void Canvas::RecomputeWorldToRoot()
{
    // The matrix takes world space into the root canvas's space, so the climb must see the current
    // m_ParentCanvas: call this after changing it. Without a root transform the old matrix stays,
    // yet both lists are still marked.
    if (Transform* root = GetRootCanvas().GetTransformPtr())
        m_Data.worldToRoot = root->GetWorldToLocalMatrix();
    m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
}

void Canvas::UpdateParentCanvas()
{
    // The search starts at the transform's parent so that the canvas does not find itself.
    Transform* transform = GetTransformPtr();
    Transform* search = transform != nullptr ? transform->GetParent() : nullptr;
    Canvas* found = nullptr;
    size_t steps = 0;
    // No chain of parents can be longer than the number of loaded objects, so the limit ends the
    // loop should the chain ever run in a circle.
    const size_t limit = Object::GetLoadedObjectCount() + 1;
    while (search != nullptr && steps++ <= limit)
    {
        auto* candidate =
            static_cast<Canvas*>(FindComponentInParents(search->GetGameObject(), Canvas::GetClassTypeStatic()));
        if (candidate == nullptr)
            break;
        // A disabled canvas, or one neither active nor added to the manager, cannot be a parent.
        // The search goes on above it, so its children attach to the next usable canvas further
        // up.
        const bool live = candidate->GetGameObject().IsActiveInHierarchy() || candidate->IsAddedToManager();
        if (live && !candidate->IsDisabled())
        {
            found = candidate;
            break;
        }
        Transform* candidateTransform = candidate->GetTransformPtr();
        search = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    // Nothing moves between lists while the parent is the same, which keeps repeated hierarchy
    // messages cheap.
    if (found == m_ParentCanvas)
        return;
    Canvas* old = m_ParentCanvas;
    if (old != nullptr)
    {
        m_BoundsDirty = 1;
        old->SetBoundsDirtyUpwards();
    }
    if (found != nullptr)
        found->SetBoundsDirtyUpwards();
    CanvasManager& manager = CanvasManager::Get();
    // The list to leave is judged by the old parent, the one to join by the new parent. A root
    // that gains a parent leaves the manager's list and enters found's nested list; with
    // m_OverrideSorting set it is removed from the manager and added to it again.
    if (old == nullptr || m_OverrideSorting)
        manager.RemoveCanvas(*this);
    else
        old->RemoveNestedCanvas(*this);
    if (found == nullptr || m_OverrideSorting)
        manager.AddCanvas(*this);
    else
        found->AddNestedCanvas(*this);
    // Assigned before the matrix is recomputed, because RecomputeWorldToRoot reaches the root
    // through this pointer.
    m_ParentCanvas = found;
    RecomputeWorldToRoot();
}

void Canvas::OnCanvasHierarchyChanged()
{
    CanvasManager& manager = CanvasManager::Get();
    dynamic_array<Canvas*> pending(MemLabel::TempAlloc);
    // Marks the lists of all canvases reachable from the root list, not just this one. Overriding
    // nested canvases are reached as well, since they stand in the root list themselves.
    for (Canvas* canvas : manager.GetRootList())
        pending.push_back(canvas);
    while (!pending.empty())
    {
        Canvas* canvas = pending.back();
        pending.pop_back();
        canvas->m_Data.dirty |= kCanvasDirtyList;
        for (Canvas* nested : canvas->m_NestedCanvases)
            pending.push_back(nested);
    }
    // A canvas outside the manager belongs to no list, so it must not be given a parent here.
    if (IsAddedToManager())
        UpdateParentCanvas();
}

void Canvas::OnTransformChanged(uint32_t changeFlags)
{
    if (!IsAddedToManager())
        return;
    // Parenting comes first because the sibling step below and the matrix update at the end both
    // use m_ParentCanvas.
    if ((changeFlags & kParentingChanged) != 0)
        UpdateParentCanvas();
    // The parent's records follow the order of the hierarchy, so a new sibling position can move
    // this canvas's placeholder among them.
    if ((changeFlags & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Data.dirty |= kCanvasDirtyList;
    // Every renderer of this canvas (not of a nested one) notes that its canvas moved.
    if (Transform* transform = GetTransformPtr())
    {
        dynamic_array<Transform*> pending(MemLabel::TempAlloc);
        pending.push_back(transform);
        size_t steps = 0;
        const size_t limit = Object::GetLoadedObjectCount() + 1;
        while (!pending.empty() && steps++ <= limit)
        {
            Transform* node = pending.back();
            pending.pop_back();
            GameObject& go = node->GetGameObject();
            // Comparing with the starting transform keeps this canvas's own object from ending the
            // walk at its first step.
            if (node != transform && go.QueryComponent<Canvas>() != nullptr)
                continue;
            if (CanvasRenderer* renderer = go.QueryComponent<CanvasRenderer>())
                renderer->SetCanvasMoved();
            for (size_t i = 0; i < node->GetChildrenCount(); ++i)
                pending.push_back(&node->GetChild(i));
        }
    }
    RecomputeWorldToRoot();
}

// --- Lifecycle ---------------------------------------------------------------------------------

void Canvas::ReleaseInstructionData()
{
    // Jobs are synced before the slots are detached, so that the records are not taken away while
    // a batch job still uses them.
    SyncJobs();
    m_Data.DetachAll();
}

void Canvas::SyncJobs() { m_Batches.Sync(); }

void Canvas::ReleaseResources()
{
    // The batch renderers hold on to the batches' buffers, so they are released before the
    // batches. Both bits are raised so that the next UpdateCanvas builds everything anew.
    CanvasBatchIntermediateRenderer::ReleaseAll(m_BatchRenderers);
    m_Batches.Release();
    m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
}

void Canvas::MainThreadCleanup()
{
    ReleaseInstructionData();
    // Renderers that still name this canvas (it may have been found while disabled) forget it.
    // Not while the whole game object goes: every renderer below has dropped its canvas already,
    // and the children, destroyed first, may be gone while this transform still lists them.
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && !go->IsBeingDestroyed())
    {
        // The search also finds renderers below nested canvases. The comparison with this canvas
        // leaves alone those that belong to another one.
        dynamic_array<Component*> renderers(MemLabel::TempAlloc);
        GetComponentsInChildren(*go, true, CanvasRenderer::GetClassTypeStatic(), renderers);
        for (Component* renderer : renderers)
            if (static_cast<CanvasRenderer*>(renderer)->GetCanvas() == this)
                static_cast<CanvasRenderer*>(renderer)->DropCanvas();
    }
    CanvasBatchIntermediateRenderer::ReleaseAll(m_BatchRenderers);
    m_Batches.Release();
    Super::MainThreadCleanup();
}

void Canvas::AddToManager()
{
    // Joins the root list first, which matches an m_ParentCanvas that is still null. The hierarchy
    // message then lets UpdateParentCanvas move canvases to the lists they belong in.
    CanvasManager::Get().AddCanvas(*this);
    // Cleared before the message goes out: UpdateParentCanvas passes over disabled canvases, so
    // the ones below could not choose this canvas as their parent otherwise.
    m_Disabled = 0;
    SendToHierarchy(GetTransformPtr(), kOnCanvasHierarchyChanged);
    RecomputeWorldToRoot();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
}

void Canvas::RemoveFromManager()
{
    if (CanvasManager* manager = CanvasManager::GetIfExists())
    {
        // The same rule as in UpdateParentCanvas decides which of the two lists holds the canvas.
        if (m_ParentCanvas == nullptr || m_OverrideSorting)
            manager->RemoveCanvas(*this);
        else
            m_ParentCanvas->RemoveNestedCanvas(*this);
    }
    // Set before the message, so that canvases below look past this one and attach to the next
    // canvas above.
    m_Disabled = 1;
    SendToHierarchy(GetTransformPtr(), kOnCanvasHierarchyChanged);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBoundsDirtyUpwards();
    // Cleared only now because the list removal and the bounds marking above still need the
    // parent.
    m_ParentCanvas = nullptr;
    ReleaseInstructionData();
}

void Canvas::RecomputeSortingLayerValue()
{
    // Sorting compares the layer's value, not its id, so this must run again whenever
    // m_SortingLayerID changes. Id 0, or a missing tag manager, gives value 0.
    TagManager* tags = GetTagManager();
    m_SortingLayerValue =
        (m_SortingLayerID == 0 || tags == nullptr)
            ? 0
            : static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)));
}

void Canvas::SendDimensionsChangedToHierarchy() { SendToHierarchy(GetTransformPtr(), kOnRectTransformDimensionsChange); }

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
    // The rect is driven only for a canvas in the manager, and before the message, so that
    // receivers already see the new size.
    if ((mode & (1 | 4)) != 0 && IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        SendDimensionsChangedToHierarchy();
    }
    if ((mode & (1 | 4 | 8)) != 0)
        RecomputeSortingLayerValue();
    // Takes the loaded values as the baseline, so that a later awake with bit 16 reacts to real
    // differences only.
    if ((mode & (1 | 2)) != 0)
    {
        m_PreviousOverrideSorting = m_OverrideSorting;
        m_PreviousPixelPerfect = m_PixelPerfect;
        m_PreviousPlaneDistance = m_PlaneDistance;
        m_PreviousBucketSize = m_SortingBucketNormalizedSize;
    }
    // Loading writes the fields without going through the setters. Comparing with the m_Previous
    // values finds what changed and does the work the setters would have done.
    if ((mode & 16) != 0)
    {
        if (m_PlaneDistance != m_PreviousPlaneDistance)
        {
            m_PreviousPlaneDistance = m_PlaneDistance;
            // CanvasRootListLess reads the plane distance of the root canvas, so a nested canvas's
            // distance cannot change the order.
            if (IsRootCanvas())
            {
                CanvasManager::Get().SortRootList();
                m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
            }
        }
        if (m_PixelPerfect != m_PreviousPixelPerfect)
        {
            m_PreviousPixelPerfect = m_PixelPerfect;
            SendDimensionsChangedToHierarchy();
        }
        if (m_OverrideSorting != m_PreviousOverrideSorting)
            OverrideSortingChanged();
        // Clamped before the comparison: with a previous size of 1, a loaded 1.5 becomes 1 and
        // causes no rebuild.
        m_SortingBucketNormalizedSize = std::clamp(m_SortingBucketNormalizedSize, 0.0f, 1.0f);
        if (m_SortingBucketNormalizedSize != m_PreviousBucketSize)
        {
            m_PreviousBucketSize = m_SortingBucketNormalizedSize;
            m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
        }
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // UpdateCanvasRectTransform divides by the scale factor, so it must stay above zero.
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    if (m_ParentCanvas != nullptr)
    {
        CanvasManager& manager = CanvasManager::Get();
        // Restores the rule that a canvas with a parent is in the root list exactly when it
        // overrides sorting. The manager is asked directly, because loading may have changed the
        // flag without moving the canvas.
        const bool inRoot = manager.Contains(*this);
        if (m_OverrideSorting && !inRoot)
        {
            m_ParentCanvas->RemoveNestedCanvas(*this);
            manager.AddCanvas(*this);
        }
        else if (!m_OverrideSorting && inRoot)
        {
            manager.RemoveCanvas(*this);
            m_ParentCanvas->AddNestedCanvas(*this);
        }
    }
    // The sorting order is a sort key in overlay mode and may just have been loaded, so the root
    // list is sorted again.
    if (GetRenderMode() == kRenderModeScreenSpaceOverlay)
        if (CanvasManager* manager = CanvasManager::GetIfExists())
            manager->SortRootList();
    GameObject* go = GetGameObjectPtr();
    // UpdateCanvasRectTransform returns early without a RectTransform, so a canvas that lacks one
    // is given one.
    if (go != nullptr && go->QueryComponent<RectTransform>() == nullptr)
        AddComponent(*go, RectTransform::GetClassTypeStatic());
    m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
}

void Canvas::OverrideSortingChanged()
{
    // Updated first, so that a later AwakeFromLoad does not take the same change for a new one and
    // move the canvas again.
    m_PreviousOverrideSorting = m_OverrideSorting;
    // A canvas without a parent is in the root list whatever the flag says, so nothing needs to
    // move.
    if (m_ParentCanvas != nullptr)
    {
        CanvasManager& manager = CanvasManager::Get();
        if (m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNestedCanvas(*this);
            manager.AddCanvas(*this);
        }
        else
        {
            manager.RemoveCanvas(*this);
            m_ParentCanvas->AddNestedCanvas(*this);
        }
    }
    SendToHierarchy(GetTransformPtr(), kOnCanvasHierarchyChanged);
    RecomputeWorldToRoot();
}

// --- Setters -----------------------------------------------------------------------------------

void Canvas::SetScaleFactor(float value)
{
    // The scale belongs to the root: setting it on a nested canvas changes the whole tree.
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    // The floor keeps the divisions by the scale in UpdateCanvasRectTransform away from zero. NaN
    // has been turned away above, so the stored value is at least 0.0001.
    value = std::max(value, 0.0001f);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // The root's rect takes its new size before the hierarchy is told, so receivers measure
    // against the final size.
    root.UpdateCanvasRectTransform(true);
    root.SendDimensionsChangedToHierarchy();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    // Kept on the root like the scale factor. It plays no part in sizing the canvas's rect, so
    // sending the message is enough.
    Canvas& root = GetRootCanvas();
    // NaN passes the raise (every comparison with it fails) and is stored.
    if (value < 0.0001f)
        value = 0.0001f;
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.SendDimensionsChangedToHierarchy();
}

void Canvas::SetOverrideSorting(bool value)
{
    // Without a parent there is nothing to override, so the call is ignored and the flag keeps its
    // value.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    OverrideSortingChanged();
}

void Canvas::SetSortingLayerID(int32_t id)
{
    // Ignored where the layer has no effect: overlay canvases are not sorted by layer, and a
    // nested canvas that does not override takes the layer of its sorting root.
    if (GetRenderMode() == kRenderModeScreenSpaceOverlay)
        return;
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    TagManager* tags = GetTagManager();
    // An id the tag manager does not know becomes 0, for which RecomputeSortingLayerValue yields
    // value 0.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

void Canvas::SetSortingOrder(int32_t order)
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    // Kept in 16 bits: values outside -32768..32767 wrap, so 40000 is stored as -25536.
    m_SortingOrder = static_cast<int16_t>(order);
    // CanvasRootListLess uses the sorting order in overlay mode alone, so the other modes need no
    // new sort.
    if (GetRenderMode() == kRenderModeScreenSpaceOverlay)
        CanvasManager::Get().SortRootList();
}

void Canvas::SetPlaneDistance(float distance)
{
    if (distance == m_PlaneDistance)
        return;
    m_PlaneDistance = distance;
    // Kept in step so that AwakeFromLoad does not handle this change a second time.
    m_PreviousPlaneDistance = distance;
    if (IsRootCanvas())
    {
        CanvasManager::Get().SortRootList();
        m_Data.dirty |= kCanvasDirtyBatches | kCanvasDirtyList;
    }
}

// --- Driving the rect transform ----------------------------------------------------------------

void Canvas::UpdateCanvasRectTransform(bool placeCamera)
{
    if (!IsRootCanvas())
        return;
    for (Canvas* nested : m_NestedCanvases)
        nested->UpdateCanvasRectTransform(placeCamera);
    const int32_t mode = GetRenderMode();
    // A world space canvas keeps the rect and transform it was given; the screen modes overwrite
    // them.
    if (mode == kRenderModeWorldSpace)
        return;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return;
    uint32_t changes = 0;
    // Tests the stored mode, not the effective one. A camera canvas without its camera skips this
    // step but still takes the overlay path below, where the centre's z of 0 is written.
    if (m_RenderMode == kRenderModeScreenSpaceOverlay)
    {
        Vector3f position = rect->GetLocalPosition();
        if (std::fabs(position.z) > 1e-6f)
        {
            position.z = 0.0f;
            rect->SetLocalPositionWithoutNotification(position);
            changes |= kPositionChanged;
        }
    }
    // With both anchors on one point, the size delta is the rect's full size, and the middle pivot
    // lets the centre of the screen serve as the canvas's position.
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));

    float width = 0.0f;
    float height = 0.0f;
    float scale = m_ScaleFactor;
    if (mode == kRenderModeScreenSpaceCamera)
    {
        // Not null here: GetRenderMode reports camera mode only while the root's camera exists.
        Camera* camera = GetCamera();
        const Rectf viewport = camera->GetScreenViewportRect();
        width = viewport.width;
        height = viewport.height;
        // World units per pixel. It stays 1 when the viewport height is 0 or NaN, which avoids
        // dividing by it.
        float pixelSize = 1.0f;
        if (height != 0.0f && !std::isnan(height))
        {
            // The height of the camera's view at the canvas plane. A perspective camera with a 60
            // degree field of view and plane distance 100 sees 2 * 100 * tan(30°) = 115.47 units;
            // over 1080 pixels that is about 0.107 units per pixel. An orthographic camera sees
            // twice its size at any distance.
            const float span = camera->GetOrthographic()
                                   ? 2.0f * camera->GetOrthographicSize()
                                   : 2.0f * m_PlaneDistance *
                                         std::tan(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f *
                                                  static_cast<float>(M_PI));
            pixelSize = span / height;
        }
        scale = pixelSize * m_ScaleFactor;
    }
    else
    {
        GetDisplaySize(m_TargetDisplay, width, height);
    }
    // The size is in canvas units, the scale brings it back to pixels: at scale factor 2 a 1920
    // pixel width gives a 960 unit rect, which again covers 1920.
    const Vector2f size(width / m_ScaleFactor, height / m_ScaleFactor);
    const Vector2f current = rect->GetSizeDelta();
    if (current.x != size.x || current.y != size.y)
        rect->SetSizeDelta(size);

    const Vector3f scaleVector(scale, scale, scale);
    if (mode == kRenderModeScreenSpaceCamera)
    {
        if (DiffersVector(rect->GetLocalScale(), scaleVector))
        {
            // Written silently, then announced in one message with the collected flags, so
            // listeners run once and not at all when nothing changed.
            rect->SetLocalScaleWithoutNotification(scaleVector);
            changes |= kScaleChanged;
        }
        if (changes != 0)
            rect->SendTransformChanged(changes);
        // Placing comes last and sends a message of its own for position and rotation.
        if (placeCamera)
            PlaceCameraCanvas();
        return;
    }
    // An overlay canvas uses pixels as world units with its lower left corner at the origin: a
    // 1920 by 1080 screen puts the centre at (960, 540, 0).
    const Vector3f center(width * 0.5f, height * 0.5f, 0.0f);
    rect->SetAnchoredPositionWithoutNotification(Vector2f(center.x, center.y));
    // Scale and rotation are compared before the writes below; afterwards the differences would be
    // gone and no one would be notified.
    if (DiffersVector(rect->GetLocalScale(), scaleVector))
        changes |= kScaleChanged;
    if (DiffersQuaternion(rect->GetRotation(), Quaternionf(0, 0, 0, 1)))
        changes |= kRotationChanged;
    if (DiffersVector(rect->GetPosition(), center))
        changes |= kPositionChanged;
    rect->SetLocalPositionWithoutNotification(center);
    rect->SetLocalRotationWithoutNotification(Quaternionf(0, 0, 0, 1));
    rect->SetLocalScaleWithoutNotification(scaleVector);
    if (changes != 0)
        rect->SendTransformChanged(changes);
}

void Canvas::PlaceCameraCanvas()
{
    // Once past this test the camera is known to exist, so GetCamera below needs no null check.
    if (!IsRootCanvas() || GetRenderMode() != kRenderModeScreenSpaceCamera)
        return;
    Camera* camera = GetCamera();
    Transform* transform = GetTransformPtr();
    GameObject* cameraObject = camera->GetGameObjectPtr();
    if (transform == nullptr || cameraObject == nullptr)
        return;
    auto* cameraTransform = static_cast<Transform*>(cameraObject->GetTransform());
    // If the camera hangs below the canvas, moving the canvas would move the camera too, and each
    // placement would push both further along.
    if (cameraTransform == nullptr || cameraTransform->IsChildOf(*transform))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // Plane distance units along the camera's forward axis: an unrotated camera at (0, 1, -10)
    // with distance 100 puts the canvas at (0, 1, 90).
    const Vector3f position =
        cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0, 0, 1)) * m_PlaneDistance;
    uint32_t changes = 0;
    if (DiffersVector(transform->GetPosition(), position))
    {
        transform->SetPositionWithoutNotification(position);
        changes |= kPositionChanged;
    }
    if (DiffersQuaternion(transform->GetRotation(), rotation))
    {
        transform->SetRotationWithoutNotification(rotation);
        changes |= kRotationChanged;
    }
    if (changes != 0)
        transform->SendTransformChanged(changes);
}

// --- The per-canvas update ---------------------------------------------------------------------

float Canvas::ComputeCanvasAlpha()
{
    Transform* transform = GetTransformPtr();
    // Uses the parent's alpha as last computed. UpdateCanvas sets its own m_Alpha before it
    // updates the nested canvases, so those read this frame's value.
    const float parentAlpha = m_ParentCanvas != nullptr ? m_ParentCanvas->m_Alpha : 1.0f;
    if (transform == nullptr)
        return parentAlpha;
    // The parent's alpha already accounts for the groups from the parent upwards, so its transform
    // and alpha are passed along to leave just the part in between.
    return GetCanvasGroupAlpha(*transform, m_ParentCanvas != nullptr ? m_ParentCanvas->GetTransformPtr() : nullptr,
                               parentAlpha);
}

void Canvas::RebuildInstructionList()
{
    m_Data.DetachAll();
    // -1 marks a nested canvas as not met yet. The walk below relies on it to write one
    // placeholder per canvas, and CanvasNestedListLess to put unmet ones last.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
    int32_t counter = 0;

    Transform* root = GetTransformPtr();
    // A node with a renderer of this canvas is stacked twice: once to be entered, and once with
    // ownRenderer set, to be closed after its children.
    struct Step
    {
        Transform* node;
        CanvasRenderer* ownRenderer;   // set once the node's children are done (pop slot)
    };
    dynamic_array<Step> pending(MemLabel::TempAlloc);
    if (root != nullptr)
        pending.push_back({root, nullptr});
    size_t steps = 0;
    // Twice the object count, because a node can take two steps.
    const size_t limit = 2 * (Object::GetLoadedObjectCount() + 1);
    while (!pending.empty() && steps++ <= limit)
    {
        const Step step = pending.back();
        pending.pop_back();
        // The closing step was pushed before the children, so it comes off the stack after them
        // and its pop record lands behind all of theirs.
        if (step.ownRenderer != nullptr)
        {
            if (step.ownRenderer->GetHasPopInstruction() && step.node->GetGameObject().IsActiveInHierarchy())
                step.ownRenderer->AttachToCanvas(step.ownRenderer->GetPopSlot(), *this);
            continue;
        }
        GameObject& go = step.node->GetGameObject();
        CanvasRenderer* renderer = go.QueryComponent<CanvasRenderer>();
        bool visitChildren = true;
        if (renderer != nullptr && go.IsActiveInHierarchy())
        {
            // The nearest canvas owns the renderer. This tells renderers to record here from those
            // below a nested canvas.
            auto* owner = static_cast<Canvas*>(FindComponentInParents(go, Canvas::GetClassTypeStatic()));
            if (owner == this)
            {
                renderer->AttachToCanvas(renderer->GetMainSlot(), *this);
                pending.push_back({step.node, renderer});
            }
            else if (owner != nullptr)
            {
                // Climbs from the owner to the canvas directly below this one, so a renderer two
                // canvases deep still counts for the direct child. The result is null when the
                // owner's chain does not lead here, as with a disabled canvas; then the children
                // are visited without a record.
                Canvas* nested = owner;
                while (nested != nullptr && nested->m_ParentCanvas != this)
                    nested = nested->m_ParentCanvas;
                // A nested canvas that overrides sorting draws as a unit of its own: no placeholder.
                if (nested != nullptr)
                {
                    // The nested canvas keeps its own instruction list, so this walk does not go
                    // below it.
                    visitChildren = false;
                    // A nested canvas may have several branches with renderers. The first one met
                    // writes the placeholder; the others find the nested order already set.
                    if (!nested->m_OverrideSorting && nested->m_NestedOrder == -1.0f)
                    {
                        const int32_t index = m_Data.AppendRecord();
                        CanvasInstruction& record = m_Data.records[index];
                        record.nestedCanvas = 1;
                        // Goes from the nested canvas's space through world space to the root
                        // canvas's space.
                        if (Transform* nestedTransform = nested->GetTransformPtr())
                            record.matrix = m_Data.worldToRoot * nestedTransform->GetLocalToWorldMatrix();
                        if (RectTransform* rect = nested->GetRectTransform())
                        {
                            const RectTransformRect r = rect->GetRect();
                            record.localBounds = MinMaxAABB(Vector3f(r.x, r.y, 0.0f),
                                                            Vector3f(r.x + r.width, r.y + r.height, 0.0f));
                        }
                        record.SetRectVectors(TransformBounds(record.matrix, record.localBounds));
                        // Numbers the nested canvases 0, 1, 2 in the order the walk meets them,
                        // which is the last sort key of CanvasNestedListLess.
                        nested->m_NestedOrder = static_cast<float>(counter++);
                    }
                }
            }
        }
        if (visitChildren)
            for (size_t i = step.node->GetChildrenCount(); i-- > 0;)
                pending.push_back({&step.node->GetChild(i), nullptr});
    }
    // Must follow the walk, which assigns the nested orders, and precede the numbering, which
    // takes the nested canvases in sorted order.
    SortNestedCanvases();
    int32_t depth = 0;
    // Depths run through everything below the sorting root, so a changed number of slots here
    // shifts those that come later; the whole range is numbered again.
    GetSortingRoot().NumberDepths(depth);
    // The list is now current, but batches built from the old records are not, so their bit is
    // raised for UpdateCanvas to act on next.
    m_Data.dirty = static_cast<uint16_t>((m_Data.dirty & ~(kCanvasDirtyList | kCanvasDirtyBatches)) |
                                         kCanvasDirtyBatches);
}

// Hands out one running depth across this canvas and its nested ones. With records renderer,
// placeholder, renderer and a nested canvas of two slots, starting at 0, the first slot gets 0,
// the nested ones 1 and 2, and the last slot 3.
void Canvas::NumberDepths(int32_t& counter)
{
    size_t nextNested = 0;
    int32_t position = 0;
    for (InstructionSlot* slot : m_Data.slots)
    {
        if (slot == nullptr)
            continue;
        // Each placeholder passed on the way to the slot's record lets the next nested canvas
        // number itself. Canvases are taken in sorted order, so a placeholder need not stand for
        // the canvas numbered at it.
        for (; position < slot->recordIndex; ++position)
            if (m_Data.records[position].nestedCanvas != 0 && nextNested < m_NestedCanvases.size())
                m_NestedCanvases[nextNested++]->NumberDepths(counter);
        slot->absoluteDepth = counter++;
        position = slot->recordIndex + 1;
    }
    // Covers nested canvases whose placeholders follow the last slot, and those that have no
    // placeholder at all.
    while (nextNested < m_NestedCanvases.size())
        m_NestedCanvases[nextNested++]->NumberDepths(counter);
}

const MinMaxAABB& Canvas::GetCachedBounds()
{
    if (m_BoundsDirty != 0)
    {
        // The batches' bounds are read next, so any build still running must finish first.
        m_Batches.Sync();
        m_CachedBounds = m_Batches.bounds;
        for (Canvas* nested : m_NestedCanvases)
        {
            const MinMaxAABB& bounds = nested->GetCachedBounds();
            // A nested canvas with no valid bounds is left out, so that it cannot distort the
            // union.
            if (bounds.IsValid())
                m_CachedBounds.Encapsulate(bounds);
        }
        m_BoundsDirty = 0;
    }
    return m_CachedBounds;
}

void Canvas::UpdateCanvas()
{
    // The steps below change records and batches, so earlier jobs must be done with them.
    SyncJobs();
    m_Alpha = ComputeCanvasAlpha();
    // Goes before the batch check because a rebuilt list always asks for new batches.
    if ((m_Data.dirty & kCanvasDirtyList) != 0)
        RebuildInstructionList();
    // Comes after the list rebuild, so that renderers are attached by then, and before the clip
    // and batch checks, which look at the state it leaves.
    CanvasManager::Get().ApplyDirtyRenderers(*this);
    if (!m_Data.clipChanges.empty())
    {
        // Clip rectangles alone moved (a scrolled panel): the draw items take them in place when
        // the batches stay as built.
        if ((m_Data.dirty & kCanvasDirtyBatches) == 0)
        {
            CanvasBatchIntermediateRenderer::ReleaseAll(m_BatchRenderers);
            const int32_t recordCount = m_Alpha > 0.0f ? static_cast<int32_t>(m_Data.records.size()) : 0;
            // When the update in place does not succeed, the bit is raised and the full build
            // below takes over in the same call.
            if (!UpdateCanvasClipsInPlace(m_Batches, m_Data.records.data(), recordCount, m_Data.clipChanges.data(),
                                          static_cast<int32_t>(m_Data.clipChanges.size())))
                m_Data.dirty |= kCanvasDirtyBatches;
        }
        // Cleared on both paths, so that these changes are not applied again next time.
        m_Data.clipChanges.clear();
    }
    if ((m_Data.dirty & kCanvasDirtyBatches) != 0)
    {
        Canvas& root = GetRootCanvas();
        CanvasBuildParams params;
        params.records = m_Data.records.data();
        // A canvas that is fully transparent builds from no records and so draws nothing.
        params.recordCount = m_Alpha > 0.0f ? static_cast<int32_t>(m_Data.records.size()) : 0;
        params.totalVertexCount = m_Data.totalVertexCount;
        params.totalIndexCount = m_Data.totalIndexCount;
        params.screenSpace = GetRenderMode() != kRenderModeWorldSpace;
        // The fraction comes from the root, so a tree shares one setting; 0 stands for the default
        // of 0.1.
        params.bucketFraction = root.m_SortingBucketNormalizedSize == 0.0f ? 0.1f : root.m_SortingBucketNormalizedSize;
        if (RectTransform* rect = GetRectTransform())
        {
            const Vector2f size = rect->GetSizeDelta();
            // (a fraction or size from a file can be anything: the bucket stays within 1 and 2^30)
            const float pixels = std::max(size.x, size.y) * params.bucketFraction;
            // A 1920 by 1080 rect with fraction 0.1 gives 192 pixels. NaN fails the comparison and
            // gives 1, and the upper limit keeps the conversion to int in range.
            params.bucketSizeInPixels = pixels >= 1.0f ? static_cast<int32_t>(std::min(pixels, 1073741824.0f)) : 1;
        }
        else
        {
            params.bucketSizeInPixels = 120;
        }
        params.channelFlags = m_AdditionalShaderChannelsFlag;
        params.alpha = m_Alpha;
        // Last frame's batch renderers let go of the buffers the build may replace.
        CanvasBatchIntermediateRenderer::ReleaseAll(m_BatchRenderers);
        BuildCanvasBatches(m_Batches, params);
        // Cleared only after the build; the bounds are then marked stale up to the root because
        // the new batches may cover another area.
        m_Data.dirty &= static_cast<uint16_t>(~kCanvasDirtyBatches);
        SetBoundsDirtyUpwards();
    }
    // Last, because nested canvases read this canvas's fresh alpha. Overriding ones are not in
    // this list; they stand in the manager's root list.
    for (Canvas* nested : m_NestedCanvases)
        nested->UpdateCanvas();
}

// --- Default materials -------------------------------------------------------------------------

Material* Canvas::GetDefaultCanvasMaterial()
{
    // One material shared by all canvases. The static slot is a PPtr, so a destroyed material
    // resolves to null and is made again on the next call.
    static PPtr<Material> s_Material;
    return GetOrMakeDefaultMaterial(s_Material, "UI/Default", "Default UI Material");
}

Material* Canvas::GetETC1SupportedCanvasMaterial()
{
    // A slot of its own, separate from the one in GetDefaultCanvasMaterial, so each shader keeps
    // its own shared material.
    static PPtr<Material> s_Material;
    return GetOrMakeDefaultMaterial(s_Material, "UI/DefaultETC1", "ETC1 Supported UI Material");
}
}  // namespace UI
