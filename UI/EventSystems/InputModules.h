#pragma once
// Input modules: components on the event system's object that turn input into UI events. The
// event system lets each one Tick every frame, keeps one active and lets only that one Process.
//
// - InputModuleBase: membership in the system's module list (refreshed as it is enabled and
//   disabled), the input source (an override, else the object's plain InputSource, added when
//   there is none), reusable event data, ClassifyMove and the hover update that sends PointerEnter
//   and PointerExit along the hierarchy (objects both hovered before and after get neither).
// - PointerInputModuleBase: one PointerData per pointer (mouse buttons -1, -2, -3; touches their
//   finger), read with the raycast under it each frame, the drag threshold and drag delivery.
// - StandaloneInputModule (menu "Event/Standalone Input Module"): touches, the three mouse buttons
//   with hover, drag and scroll, and Move, Submit, Cancel and UpdateSelected for the selection.
//   Touches take precedence: in a frame with a touch the mouse is not processed.
// - TouchInputModule (menu "Event/Touch Input Module", deprecated: "TouchInputModule is no longer
//   required as Touch input is now handled in StandaloneInputModule."): touches only, the left
//   mouse button as a touch on a device without touch.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/InputClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/InputSource.h"

namespace VexraEngine::EventSystems
{
enum class ButtonFrameState : int32_t
{
    Down = 0,
    Up = 1,
    DownAndUp = 2,
    Unchanged = 3,
};
CV_ENUM(ButtonFrameState)

class InputModuleBase : public UIComponentBase
{
public:
    cv::List<RaycastResult>* resultCache = nullptr;
    AxisData* axisData = nullptr;
    UIComponentBase* m_HostSystem = nullptr;  // the event system (by its base class)
    SystemEventData* systemData = nullptr;
    InputSource* inputOverride = nullptr;
    InputSource* defaultInput = nullptr;

    virtual void Process() = 0;
    virtual AxisData* MakeAxisData(float x, float y, float deadZone);
    virtual SystemEventData* MakeSystemData();
    virtual bool IsPointerOverObject(int32_t) { return false; }
    virtual bool WantsActivation() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
    virtual void Deactivate() {}
    virtual void Activate() {}
    virtual void Tick() {}
    virtual bool IsSupported() { return true; }
    virtual cv::Str Describe();
    void OnEnable() override;
    void OnDisable() override;

    EventSystem* get_hostSystem() const;
    InputSource* get_inputSource();
    cv::List<RaycastResult>* ResultCache();
    static RaycastResult FirstHit(cv::List<RaycastResult>* results);
    static NavDirection ClassifyMove(float x, float y) { return ClassifyMove(x, y, 0.6f); }
    static NavDirection ClassifyMove(float x, float y, float deadZone);
    static GameObject* SharedAncestor(GameObject* a, GameObject* b);
    void UpdateHover(PointerData* data, GameObject* newTarget);

    CV_CLASS(InputModuleBase, UIComponentBase, CV_NONSERIALIZED(resultCache, axisData, m_HostSystem, systemData),
             CV_NONSERIALIZED(inputOverride, defaultInput),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

class MouseButtonFrameData final : public System::Object
{
public:
    ButtonFrameState state = ButtonFrameState::Unchanged;
    PointerData* pointer = nullptr;
    bool DownThisFrame() const { return state == ButtonFrameState::Down || state == ButtonFrameState::DownAndUp; }
    bool UpThisFrame() const { return state == ButtonFrameState::Up || state == ButtonFrameState::DownAndUp; }
    CV_CLASS(MouseButtonFrameData, System::Object, CV_NONSERIALIZED(state, pointer));
};

class MouseButtonEntry final : public System::Object
{
public:
    PointerButton button = PointerButton::Left;
    MouseButtonFrameData* frameData = nullptr;
    CV_CLASS(MouseButtonEntry, System::Object, CV_NONSERIALIZED(button, frameData));
};

class MouseFrame final : public System::Object
{
public:
    cv::List<MouseButtonEntry*>* entries = nullptr;
    static MouseFrame* Create();
    // The entry of the button, appended on first request.
    MouseButtonEntry* EntryFor(PointerButton button);
    void SetEntry(PointerButton button, ButtonFrameState state, PointerData* pointer);
    bool AnyDownThisFrame();
    bool AnyUpThisFrame();
    CV_CLASS(MouseFrame, System::Object, CV_NONSERIALIZED(entries));
};

class PointerInputModuleBase : public InputModuleBase
{
public:
    static constexpr int32_t kMouseLeft = -1;
    static constexpr int32_t kMouseRight = -2;
    static constexpr int32_t kMouseMiddle = -3;

    cv::Dictionary<int32_t, PointerData*>* pointers = nullptr;
    MouseFrame* mouseFrame = nullptr;

    virtual MouseFrame* ReadMouse() { return ReadMouse(0); }
    virtual MouseFrame* ReadMouse(int32_t id);
    virtual void HandleMove(PointerData* data);
    virtual void HandleDrag(PointerData* data);
    bool IsPointerOverObject(int32_t pointerNumber) override;
    cv::Str Describe() override;

    // The tracked data of the pointer (false); a new one when absent and create is set (true).
    bool FetchPointer(int32_t number, PointerData*& data, bool create);
    PointerData* LastPointer(int32_t number);
    void DropPointer(PointerData* data);
    PointerData* ReadTouch(const Touch& touch, bool& pressed, bool& released);
    static void CopyPointerState(PointerData* from, PointerData* to);
    ButtonFrameState MouseButtonChange(int32_t buttonIndex);
    static bool PastDragThreshold(Vector2f pressOrigin, Vector2f position, float threshold, bool applyThreshold);
    void ClearAllPointers();
    void DeselectOnPress(GameObject* over, SystemEventData* data);
    // The press and release of a touch (also the touch module's mouse fallback).
    void HandleTouchPress(PointerData* data, bool pressed, bool released);
    // Whether a lost focus silences the module (the desktop families only).
    bool IgnoresInputWithoutFocus();
    // The touches of this frame (type 1 skipped); true when there was any.
    bool ProcessTouches();

    CV_CLASS(PointerInputModuleBase, InputModuleBase, CV_NONSERIALIZED(pointers, mouseFrame),
             cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));

protected:
    cv::Dictionary<int32_t, PointerData*>* Pointers();
    MouseFrame* Frame();
    // The press steps of HandleTouchPress (withHover: the hover step too).
    void PressSteps(PointerData* data, GameObject* over, bool withHover);
    // The release steps 1 to 5 (PointerUp, click or drop, EndDrag).
    void ReleaseSteps(PointerData* data, GameObject* over);
};

class StandaloneInputModule final : public PointerInputModuleBase
{
public:
    float lastMoveTime = 0.0f;
    Vector2f lastMoveInput{0.0f, 0.0f};
    int32_t moveRepeatCount = 0;
    Vector2f previousMousePosition{0.0f, 0.0f};
    Vector2f currentMousePosition{0.0f, 0.0f};
    GameObject* m_FocusedObject = nullptr;
    // The input settings' entries.
    cv::Str horizontalAxisName = CV_LIT(u"Horizontal");
    cv::Str verticalAxisName = CV_LIT(u"Vertical");
    cv::Str submitButtonName = CV_LIT(u"Submit");
    cv::Str cancelButtonName = CV_LIT(u"Cancel");
    float movesPerSecond = 10.0f;
    float firstRepeatDelay = 0.5f;
    bool forceModuleActive = false;

    void Tick() override;
    bool IsSupported() override;
    bool WantsActivation() override;
    void Activate() override;
    void Deactivate() override { ClearAllPointers(); }
    void Process() override;

    bool SendUpdateToSelection();
    bool SendMoveToSelection();
    bool SendSubmitToSelection();
    Vector2f RawMoveInput();
    void ProcessMouse() { ProcessMouse(0); }
    void ProcessMouse(int32_t id);
    void HandleMousePress(MouseButtonFrameData* frameData);
    GameObject* get_focusedObject() const { return m_FocusedObject; }
    bool get_forceModuleActive() const { return forceModuleActive; }
    void set_forceModuleActive(bool value) { forceModuleActive = value; }
    // Deprecated: "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead
    // (VexraUpgradable) -> forceModuleActive".
    bool get_allowActivationOnMobileDevice() const { return forceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { forceModuleActive = value; }
    // Deprecated: "Mode is no longer needed on input module as it handles both mouse and keyboard
    // simultaneously.".
    int32_t get_legacyInputMode() const { return 0; }
    // Deprecated: "This method is no longer checked, overriding it with return true does nothing!".
    bool legacyAutoSelect() { return false; }

    CV_CLASS(StandaloneInputModule, PointerInputModuleBase,
             CV_NONSERIALIZED(lastMoveTime, lastMoveInput, moveRepeatCount, previousMousePosition,
                              currentMousePosition, m_FocusedObject),
             CV_SERIALIZED(horizontalAxisName, verticalAxisName, submitButtonName, cancelButtonName, movesPerSecond,
                           firstRepeatDelay),
             CV_FIELD(forceModuleActive, {cv::kFieldAttrPublic, "m_AllowActivationOnMobileDevice"}),
             VEXRA_COMPONENT_MENU("Event/Standalone Input Module", 0));
};

class TouchInputModule final : public PointerInputModuleBase
{
public:
    Vector2f previousMousePosition{0.0f, 0.0f};
    Vector2f currentMousePosition{0.0f, 0.0f};
    bool forceModuleActive = false;

    void Tick() override;
    bool IsSupported() override;
    bool WantsActivation() override;
    void Process() override;
    void Deactivate() override { ClearAllPointers(); }
    cv::Str Describe() override;
    bool UsesMouseFallback();
    void MouseAsTouch();
    // Deprecated: "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead
    // (VexraUpgradable) -> forceModuleActive".
    bool get_allowActivationOnStandalone() const { return forceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { forceModuleActive = value; }

    CV_CLASS(TouchInputModule, PointerInputModuleBase, CV_NONSERIALIZED(previousMousePosition, currentMousePosition),
             CV_FIELD(forceModuleActive, {cv::kFieldAttrPublic, "m_AllowActivationOnStandalone"}),
             VEXRA_COMPONENT_MENU("Event/Touch Input Module", 0));
};
}  // namespace VexraEngine::EventSystems
