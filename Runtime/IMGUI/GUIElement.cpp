/*
 * Keeps a process-wide sorted list of element instance ids and walks it for two purposes: drawing
 * from a camera's GUI pass, and finding the element under a screen point. Enabling and disabling
 * only append to a pending list; Render folds that list in before it draws, so HitTest sees the
 * ids as the last Apply left them. The list holds ids, not pointers, and each walk resolves them
 * afresh, which lets an entry outlive its object. The class start-up creates the list and hooks
 * the camera pass, and clean-up undoes both.
 */
#include "Runtime/IMGUI/GUIElement.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
struct ElementSet
{
    struct Operation
    {
        int32_t add;  // 1 add, 0 remove
        int32_t instanceID;
    };
    // Ascending and free of duplicates; the binary search in Apply depends on both.
    dynamic_array<int32_t> elements = dynamic_array<int32_t>(MemLabel::Default);
    dynamic_array<Operation> pending = dynamic_array<Operation>(MemLabel::Default);
};
constinit ElementSet* s_Set = nullptr;
// Returned while the set is down, so Apply and Current can give a reference without a null case.
const dynamic_array<int32_t> s_None(MemLabel::Default);

// An element without a game object or transform counts as z 0, so sorting and hit testing need no
// special case.
float LocalZ(GUIElement& element)
{
    GameObject* go = element.GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->GetTransform()) : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}
}  // namespace

namespace GUIElementSet
{
void Startup()
{
    if (s_Set == nullptr)
        s_Set = VEXRA_NEW(ElementSet, MemLabel::Default)();
}

void Cleanup()
{
    VEXRA_DELETE(s_Set, MemLabel::Default);
    s_Set = nullptr;
}

void Queue(int32_t instanceID, bool add)
{
    if (s_Set != nullptr)
        s_Set->pending.push_back({add ? 1 : 0, instanceID});
}

// Replays the queue in order, so the last operation on an id decides. With ids {3, 9}, add 7 finds
// the slot of 9 and gives {3, 7, 9}; a second add of 7, or a remove of an absent id, changes
// nothing.
const dynamic_array<int32_t>& Apply()
{
    if (s_Set == nullptr)
        return s_None;
    dynamic_array<int32_t>& ids = s_Set->elements;
    for (const ElementSet::Operation& op : s_Set->pending)
    {
        auto at = std::lower_bound(ids.begin(), ids.end(), op.instanceID);
        const bool present = at != ids.end() && *at == op.instanceID;
        if (op.add != 0 && !present)
            ids.insert(at, op.instanceID);
        else if (op.add == 0 && present)
            ids.erase(at);
    }
    s_Set->pending.clear();
    return ids;
}

const dynamic_array<int32_t>& Current() { return s_Set != nullptr ? s_Set->elements : s_None; }
}  // namespace GUIElementSet

VEXRA_IMPLEMENT_OBJECT_CLASS(GUIElement)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GUIElement)

void GUIElement::AddToManager() { GUIElementSet::Queue(GetInstanceID(), true); }
void GUIElement::RemoveFromManager() { GUIElementSet::Queue(GetInstanceID(), false); }

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GUILayer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GUILayer)

namespace
{
// The camera's GUI pass: the enabled GUI layer of the camera's game object draws the elements with
// the camera's culling mask and pixel rectangle.
void RenderCameraGUILayer(Camera& camera, PassApplyContext& renderContext)
{
    GameObject* go = camera.GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? go->QueryComponent<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->Render(camera.GetCullingMask(), renderContext, camera.GetScreenViewportRect());
}
}  // namespace

void GUILayer::InitializeClass()
{
    GUIElementSet::Startup();
    SetCameraGUILayerHook(&RenderCameraGUILayer);
}

void GUILayer::CleanupClass()
{
    // The hook goes first, so no camera pass reaches the layer once the set is deleted.
    SetCameraGUILayerHook(nullptr);
    GUIElementSet::Cleanup();
}

void GUILayer::Render(uint32_t cullingMask, PassApplyContext& renderContext, const Rectf& cameraPixelRect)
{
    const dynamic_array<int32_t>& ids = GUIElementSet::Apply();
    if (ids.empty())
        return;
    dynamic_array<GUIElement*> elements(MemLabel::TempAlloc);
    elements.reserve(ids.size());
    // Ids that do not resolve to an object are skipped here but stay in the set until a remove is
    // queued.
    for (int32_t id : ids)
        if (GUIElement* element = PPtr<GUIElement>::FromInstanceID(id).Get())
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(), [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });
    GfxDevice& device = GetGfxDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
    {
        GameObject* go = element->GetGameObjectPtr();
        if (go != nullptr && (cullingMask & (1u << go->GetLayer())) != 0)
            element->RenderGUIElement(cameraPixelRect, renderContext);
    }
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    GameObject* go = GetGameObjectPtr();
    Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written so that a degenerate viewport's NaN misses too.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf cameraPixelRect = camera->GetScreenViewportRect();
    const ScreenManager& screen = GetScreenManager();
    // Viewport fractions are scaled by the whole screen, not by the camera's rectangle: 0.25
    // across on an 800 pixel wide screen gives x = 200.
    const float x = v.x * static_cast<float>(screen.GetWidth());
    const float y = v.y * static_cast<float>(screen.GetHeight());
    // Layer 2 ("Ignore Raycast") is never hit.
    const uint32_t mask = camera->GetCullingMask() & ~4u;
    GUIElement* best = nullptr;
    // Compared only once best is set, so an element with negative z can still win.
    float bestZ = 0.0f;
    for (int32_t id : GUIElementSet::Current())
    {
        GUIElement* element = PPtr<GUIElement>::FromInstanceID(id).Get();
        GameObject* owner = element != nullptr ? element->GetGameObjectPtr() : nullptr;
        if (owner == nullptr || (mask & (1u << owner->GetLayer())) == 0)
            continue;
        const Rectf r = element->GetScreenRect(cameraPixelRect);
        if (!(r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height))
            continue;
        const float z = LocalZ(*element);
        // Strictly greater, and the ids ascend: with ids 4 and 9 both at z 1, 4 is kept.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
