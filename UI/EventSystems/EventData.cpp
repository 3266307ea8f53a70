// The event data's operations, the raycast result's and the raycaster base's.
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexraEngine::EventSystems
{
namespace
{
// Gives the name for the descriptions below. A missing or destroyed object yields "Null", so
// get_name is not called on it.
cv::Str ObjectText(VexraEngine::Object* object)
{
    if (cv::Ref<VexraEngine::Object>(object) == nullptr)
        return CV_LIT(u"Null");
    return object->get_name();
}

cv::Str VectorText(const Vector3f& v) { return cv::Format(CV_LIT(u"({0}, {1}, {2})"), v.x, v.y, v.z); }
cv::Str VectorText(const Vector2f& v) { return cv::Format(CV_LIT(u"({0}, {1})"), v.x, v.y); }
}  // namespace

EventSystem* SystemEventData::get_ownerSystem() const
{
    // The field has the base type to keep the header free of EventSystem. The downcast relies on
    // ownerSystem holding an EventSystem, which is what the Create functions store.
    return static_cast<EventSystem*>(ownerSystem);
}

SystemEventData* SystemEventData::Create(EventSystem* owner)
{
    SystemEventData* data = cv::New<SystemEventData>();
    data->ownerSystem = owner;
    return data;
}

InputModuleBase* SystemEventData::get_activeModule()
{
    // This is a plain pointer test, so it raises for a null owner but not for one whose native
    // object is gone.
    if (ownerSystem == nullptr)
        cv::ThrowNullReference();
    return get_ownerSystem()->get_activeModule();
}

GameObject* SystemEventData::get_selection()
{
    if (ownerSystem == nullptr)
        cv::ThrowNullReference();
    return get_ownerSystem()->get_selectedObject();
}

void SystemEventData::set_selection(GameObject* value)
{
    if (ownerSystem == nullptr)
        cv::ThrowNullReference();
    // Passes this data along, so the selection change is reported with the same object the caller
    // holds.
    get_ownerSystem()->SelectObject(value, this);
}

AxisData* AxisData::Create(EventSystem* owner)
{
    AxisData* data = cv::New<AxisData>();
    data->ownerSystem = owner;
    return data;
}

PointerData* PointerData::Create(EventSystem* owner)
{
    PointerData* data = cv::New<PointerData>();
    data->ownerSystem = owner;
    // The field defaults to null, so data made through Create has an empty hover chain ready to
    // use, while a bare cv::New would not.
    data->hoverChain = cv::New<cv::List<GameObject*>>();
    return data;
}

void PointerData::set_pressTarget(GameObject* value)
{
    // Both sides follow the engine-object rule, under which a destroyed target equals null.
    // Setting null over a destroyed target therefore returns here and leaves both fields as they
    // were.
    if (cv::Ref<GameObject>(m_PressTarget) == cv::Ref<GameObject>(value))
        return;
    // The old target must be saved before it is overwritten. Going from A to B and then to null
    // leaves B as the previous target.
    previousPressTarget = m_PressTarget;
    m_PressTarget = value;
}

// Takes the camera from the raycaster of the current hit. The result is null without a live
// raycaster, and may be null with one, since a raycaster need not have a camera.
Camera* PointerData::get_hoverCamera() const
{
    RaycasterBase* raycaster = pointerCurrentRaycast.raycaster;
    return cv::Ref<RaycasterBase>(raycaster) == nullptr ? nullptr : raycaster->get_viewCamera();
}

// Reads the press record instead of the current one, so the answer can differ from get_hoverCamera
// when the two records name different raycasters.
Camera* PointerData::get_pressCamera() const
{
    RaycasterBase* raycaster = pointerPressRaycast.raycaster;
    return cv::Ref<RaycasterBase>(raycaster) == nullptr ? nullptr : raycaster->get_viewCamera();
}

// Targets go through ObjectText, so destroyed ones print as "Null" instead of failing. A raycast
// record without a target adds no text under its heading.
cv::Str PointerData::Describe()
{
    return cv::Concat({cv::Format(CV_LIT(u"position: {0}\n"), VectorText(pointerPosition)),
                       cv::Format(CV_LIT(u"move delta: {0}\n"), VectorText(moveDelta)),
                       cv::Format(CV_LIT(u"click eligible: {0}\n"), clickEligible ? cv::Str(CV_LIT(u"True")) : cv::Str(CV_LIT(u"False"))),
                       cv::Format(CV_LIT(u"hover target: {0}\n"), ObjectText(hoverTarget)),
                       cv::Format(CV_LIT(u"press target: {0}\n"), ObjectText(m_PressTarget)),
                       cv::Format(CV_LIT(u"previous press target: {0}\n"), ObjectText(previousPressTarget)),
                       cv::Format(CV_LIT(u"drag target: {0}\n"), ObjectText(dragTarget)),
                       cv::Format(CV_LIT(u"drag threshold applies: {0}\n"), applyDragThreshold ? cv::Str(CV_LIT(u"True")) : cv::Str(CV_LIT(u"False"))),
                       CV_LIT(u"current raycast:\n"), pointerCurrentRaycast.Describe(),
                       CV_LIT(u"press raycast:\n"), pointerPressRaycast.Describe()});
}

bool RaycastResult::HasTarget() const
{
    // Both are checked with cv::Ref because the record holds plain pointers, and either object may
    // be destroyed after the hit was recorded. A default record fails at once.
    return cv::Ref<RaycasterBase>(raycaster) != nullptr && cv::Ref<GameObject>(m_GameObject) != nullptr;
}

void RaycastResult::Empty()
{
    *this = RaycastResult();
    // Has to follow the reset, which sets the normal to (0, 0, 0). An emptied record thus differs
    // from a newly constructed one in this field.
    worldNormal = Vector3f(0.0f, 1.0f, 0.0f);
}

cv::Str RaycastResult::Describe() const
{
    // This check also guards the priority calls below, which dereference the raycaster.
    if (!HasTarget())
        return CV_LIT(u"");
    return cv::Concat({cv::Format(CV_LIT(u"object: {0}\n"), ObjectText(m_GameObject)),
                       cv::Format(CV_LIT(u"raycaster: {0}\n"), ObjectText(raycaster)),
                       cv::Format(CV_LIT(u"hit distance: {0}\n"), hitDistance),
                       cv::Format(CV_LIT(u"result index: {0}\n"), resultIndex),
                       cv::Format(CV_LIT(u"draw depth: {0}\n"), drawDepth),
                       cv::Format(CV_LIT(u"world normal: {0}\n"), VectorText(worldNormal)),
                       cv::Format(CV_LIT(u"world position: {0}\n"), VectorText(worldPosition)),
                       cv::Format(CV_LIT(u"screen point: {0}\n"), VectorText(screenPoint)),
                       cv::Format(CV_LIT(u"raycaster sort order priority: {0}\n"), raycaster->get_sortOrderPriority()),
                       cv::Format(CV_LIT(u"raycaster render order priority: {0}\n"), raycaster->get_renderOrderPriority()),
                       cv::Format(CV_LIT(u"sort layer: {0}\n"), sortLayer),
                       cv::Format(CV_LIT(u"sort rank: {0}"), sortRank)});
}

void RaycasterBase::OnEnable()
{
    // A subclass that overrides OnEnable must call this version too, or it is not listed and the
    // event system does not find it in its walk.
    RaycasterRegistry::Register(this);
}

void RaycasterBase::OnDisable()
{
    // Counterpart of OnEnable; an override that leaves out this call keeps a disabled raycaster
    // listed.
    RaycasterRegistry::Unregister(this);
}

// The camera and priorities come from virtual getters, so the text shows the subclass's values.
// Without overrides both priorities print as -2147483648, and a missing camera prints as "Null".
cv::Str RaycasterBase::Describe()
{
    return cv::Concat({cv::Format(CV_LIT(u"object: {0}\n"), ObjectText(get_gameObject())),
                       cv::Format(CV_LIT(u"view camera: {0}\n"), ObjectText(get_viewCamera())),
                       cv::Format(CV_LIT(u"sort order priority: {0}\n"), get_sortOrderPriority()),
                       cv::Format(CV_LIT(u"render order priority: {0}"), get_renderOrderPriority())});
}
}  // namespace VexraEngine::EventSystems
