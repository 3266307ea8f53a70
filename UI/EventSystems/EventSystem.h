#pragma once
// The event system: the component (menu "Event/Event System") that runs the framework's input
// once a frame. The first enabled one is the active system; only it acts in "Update": every
// module ticks, the first supported module that wants activation becomes the active one (else,
// with none active, the first supported one), and the active module processes, except in the
// frame in which it changed. It owns the selection, changed only by SelectObject (Deselect to the
// old object, then Select to the new one; a change asked for while one runs is refused with an
// error), and CastAll asks every registered raycaster for the objects under a pointer and sorts
// all hits front to back with CompareResults.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/InputModules.h"

namespace VexraEngine::EventSystems
{
class EventSystem final : public UIComponentBase
{
public:
    cv::List<InputModuleBase*>* modules = nullptr;
    InputModuleBase* m_ActiveModule = nullptr;
    GameObject* initialSelection = nullptr;
    bool navigationEnabled = true;
    int32_t dragThresholdPixels = 5;
    GameObject* m_SelectedObject = nullptr;
    bool m_FocusLost = false;
    bool m_Selecting = false;
    SystemEventData* scratchData = nullptr;

    static EventSystem* get_ActiveSystem();
    static void set_ActiveSystem(EventSystem* system);

    InputModuleBase* get_activeModule() const { return m_ActiveModule; }
    GameObject* get_selectedObject() const { return m_SelectedObject; }
    bool get_focusLost() const { return m_FocusLost; }
    bool get_selecting() const { return m_Selecting; }
    bool get_navigationEnabled() const { return navigationEnabled; }
    void set_navigationEnabled(bool value) { navigationEnabled = value; }
    int32_t get_dragThresholdPixels() const { return dragThresholdPixels; }
    void set_dragThresholdPixels(int32_t value) { dragThresholdPixels = value; }
    GameObject* get_initialSelection() const { return initialSelection; }
    void set_initialSelection(GameObject* value) { initialSelection = value; }
    // Deprecated: "lastSelectedGameObject is no longer supported".
    GameObject* get_lastSelectedGameObject() const { return nullptr; }

    // Refills the module list from the object's input modules, dropping destroyed and inactive ones.
    void RefreshModules();
    void SelectObject(GameObject* object, SystemEventData* data);
    void SelectObject(GameObject* object);
    // Clears the list and fills it with every active raycaster's hits, sorted.
    void CastAll(PointerData* data, cv::List<RaycastResult>* results);
    // Negative when lhs is nearer the viewer: across raycasters the deeper camera, then the sort
    // and render priorities; then sorting layer, rank, draw depth (greater first), distance
    // (smaller first) and the append order.
    static int32_t CompareResults(const RaycastResult& lhs, const RaycastResult& rhs);
    bool IsPointerOverObject(int32_t pointerNumber = -1);
    cv::Str Describe();

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) { m_FocusLost = !hasFocus; }
    void Update();

    CV_CLASS(EventSystem, UIComponentBase, CV_NONSERIALIZED(modules, m_ActiveModule),
             CV_FIELD(initialSelection, {cv::kFieldAttrPublic, "m_Selected"}),
             CV_SERIALIZED(navigationEnabled, dragThresholdPixels),
             CV_NONSERIALIZED(m_SelectedObject, m_FocusLost, m_Selecting, scratchData),
             VEXRA_COMPONENT_MENU("Event/Event System", 0));

private:
    void TickModules();
    void ChangeModule(InputModuleBase* module);
};
}  // namespace VexraEngine::EventSystems
