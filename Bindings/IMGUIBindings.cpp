// The native side of VexraEngine.GUIUtility: control ids and the hot and keyboard controls of the
// current display's GUI state (display 0 outside a GUI dispatch). Before the GUI module started
// there is no state: ids come from nothing and read 0.
#include "Bindings/BindingsCalls.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
GUIState* CurrentState() { return GetGUIStateForDisplay(GetCurrentGUIDisplayIndex()); }
}  // namespace

int32_t GUIUtility_GetControlID(int32_t hint, int32_t focusType)
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->GetControlID(hint, focusType) : 0;
}

int32_t GUIUtility_Internal_GetHotControl() { return GetGUIControlState().hotControl; }

void GUIUtility_Internal_SetHotControl(int32_t value) { GetGUIControlState().hotControl = value; }

int32_t GUIUtility_Internal_GetKeyboardControl()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->keyboardControl : 0;
}

void GUIUtility_Internal_SetKeyboardControl(int32_t value)
{
    if (GUIState* state = CurrentState())
        state->keyboardControl = value;
}

int32_t GUIUtility_Internal_GetGUIDepth()
{
    GUIState* state = CurrentState();
    return state != nullptr ? state->guiNesting : 0;
}
