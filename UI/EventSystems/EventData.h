#pragma once
// What every part of the event system shares: the component base of the framework's components,
// the event data handed to receivers and the raycast result record.
//
// - UIComponentBase turns the engine's behaviour and canvas messages into overridable operations
//   that do nothing here; IsActive is the behaviour's active-and-enabled state and WasDestroyed
//   whether its native object is gone.
// - UIEventData (a consumed mark), SystemEventData (bound to one EventSystem: its active module and
//   its selection), AxisData (one navigation move) and PointerData (one mouse button or touch) are
//   long-lived: modules keep one of each and reuse it, so a receiver that keeps one sees it change.
// - RaycastResult is a value record each raycaster appends per hit; the event system sorts them.
#include <cstdint>
#include <climits>

#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/CameraClasses.h"

namespace VexraEngine::EventSystems
{
CV_NAMESPACE("VexraEngine.EventSystems");

class EventSystem;
class InputModuleBase;

// The base of every component of the framework.
class UIComponentBase : public MonoBehaviour
{
public:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, and its object active in the hierarchy.
    virtual bool IsActive() { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // Its native object is gone (it equals null under the engine-object rule).
    virtual bool WasDestroyed() { return cv::Ref<UIComponentBase>(this) == nullptr; }

    CV_CLASS(UIComponentBase, MonoBehaviour, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

enum class NavDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
CV_ENUM(NavDirection)

enum class PointerButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
CV_ENUM(PointerButton)

class UIEventData : public System::Object
{
public:
    bool consumed = false;
    virtual void ClearConsumed() { consumed = false; }
    virtual void Consume() { consumed = true; }
    virtual bool IsConsumed() { return consumed; }
    CV_CLASS(UIEventData, System::Object, CV_NONSERIALIZED(consumed), CV_METHODS(Consume, IsConsumed));
};

class SystemEventData : public UIEventData
{
public:
    // The event system (held by its base class, so that this header needs no event system).
    UIComponentBase* ownerSystem = nullptr;

    static SystemEventData* Create(EventSystem* owner);
    EventSystem* get_ownerSystem() const;
    // The owner's active module; a null owner raises NullReferenceException.
    InputModuleBase* get_activeModule();
    GameObject* get_selection();
    // Changes the owner's selection with this data (the Deselect and Select receivers see it).
    void set_selection(GameObject* value);

    CV_CLASS(SystemEventData, UIEventData, CV_NONSERIALIZED(ownerSystem));
};

class AxisData final : public SystemEventData
{
public:
    Vector2f axisValue{0.0f, 0.0f};
    NavDirection navDirection = NavDirection::None;

    static AxisData* Create(EventSystem* owner);
    CV_CLASS(AxisData, SystemEventData, CV_NONSERIALIZED(axisValue, navDirection));
};

struct RaycastResult;
class PointerData;

// The base of every raycaster: while enabled it is listed in RaycasterRegistry, which the event
// system walks for every pointer (Raycasters.h has the registry and the physics raycasters).
class RaycasterBase : public UIComponentBase
{
public:
    // Appends this raycaster's hits for the pointer, never removing or reordering entries.
    virtual void CastPointer(PointerData* data, cv::List<RaycastResult>* results) = 0;
    // The camera it casts from (may be none).
    virtual Camera* get_viewCamera() = 0;
    // Deprecated: "Please use sortOrderPriority and renderOrderPriority".
    virtual int32_t get_legacyPriority() { return 0; }
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }
    void OnEnable() override;
    void OnDisable() override;
    virtual cv::Str Describe();

    CV_CLASS(RaycasterBase, UIComponentBase, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

// One hit of a raycaster.
struct RaycastResult
{
    GameObject* m_GameObject = nullptr;
    RaycasterBase* raycaster = nullptr;
    float hitDistance = 0.0f;
    float resultIndex = 0.0f;
    int32_t drawDepth = 0;
    int32_t sortLayer = 0;
    int32_t sortRank = 0;
    Vector3f worldPosition{0.0f, 0.0f, 0.0f};
    Vector3f worldNormal{0.0f, 0.0f, 0.0f};
    Vector2f screenPoint{0.0f, 0.0f};

    GameObject* get_hitObject() const { return m_GameObject; }
    void set_hitObject(GameObject* value) { m_GameObject = value; }
    // A live raycaster and a live object.
    bool HasTarget() const;
    // Every field back to zero or null, the normal to (0, 1, 0).
    void Empty();
    // One labelled line per item; empty text without a target.
    cv::Str Describe() const;

    CV_STRUCT(RaycastResult, CV_SERIALIZED(m_GameObject, raycaster, hitDistance, resultIndex, drawDepth, sortLayer,
                                           sortRank, worldPosition, worldNormal, screenPoint));
};

class PointerData final : public SystemEventData
{
public:
    GameObject* hoverTarget = nullptr;
    GameObject* m_PressTarget = nullptr;
    GameObject* previousPressTarget = nullptr;
    GameObject* rawPressTarget = nullptr;
    GameObject* dragTarget = nullptr;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    cv::List<GameObject*>* hoverChain = nullptr;
    bool clickEligible = false;
    int32_t pointerNumber = -1;
    Vector2f pointerPosition{0.0f, 0.0f};
    Vector2f moveDelta{0.0f, 0.0f};
    Vector2f pressOrigin{0.0f, 0.0f};
    // Deprecated: nothing writes them ("Use either pointerCurrentRaycast.worldPosition or
    // pointerPressRaycast.worldPosition", and the same for the normal).
    Vector3f worldPosition{0.0f, 0.0f, 0.0f};
    Vector3f worldNormal{0.0f, 0.0f, 0.0f};
    float lastClickTime = 0.0f;
    int32_t clickStreak = 0;
    Vector2f scrollAmount{0.0f, 0.0f};
    bool applyDragThreshold = true;
    bool dragActive = false;
    PointerButton buttonKind = PointerButton::Left;

    static PointerData* Create(EventSystem* owner);
    GameObject* get_pressTarget() const { return m_PressTarget; }
    // A change records the old target as the previous press target (clearing it too).
    void set_pressTarget(GameObject* value);
    bool HasMoved() const { return moveDelta.x * moveDelta.x + moveDelta.y * moveDelta.y > 0.0f; }
    bool HasScrolled() const { return scrollAmount.x * scrollAmount.x + scrollAmount.y * scrollAmount.y > 0.0f; }
    Camera* get_hoverCamera() const;
    Camera* get_pressCamera() const;
    cv::Str Describe();

    CV_CLASS(PointerData, SystemEventData,
             CV_NONSERIALIZED(hoverTarget, m_PressTarget, previousPressTarget, rawPressTarget, dragTarget,
                              pointerCurrentRaycast, pointerPressRaycast, hoverChain, clickEligible, pointerNumber,
                              pointerPosition, moveDelta, pressOrigin, worldPosition, worldNormal, lastClickTime,
                              clickStreak, scrollAmount, applyDragThreshold, dragActive, buttonKind),
             CV_METHODS(HasMoved, HasScrolled));
};
}  // namespace VexraEngine::EventSystems
