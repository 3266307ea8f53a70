// The native side of VexraEngine.Input: the touches and the acceleration over the shell's touch
// source, the compass and the location service over the engine's heading and location records
// and requests, the rest over the input manager.
#include "Bindings/InputBindings.h"

#include "Bindings/BindingsCalls.h"
#include "Runtime/Platform/InputState.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
// The three callbacks start null, and constant initialization means no other static initializer
// can see this before it is set up. Each reader below tests its own callback for null, so a source
// may supply some and leave others unset.
constinit ScriptTouchSource s_Source = {nullptr, nullptr, nullptr};
}

// Copies the three pointers, so the caller's struct need not outlive the call. Passing a struct of
// nulls clears the source.
void SetScriptTouchSource(const ScriptTouchSource& source) { s_Source = source; }

// Asks the source anew on each call and keeps no count here. Without a count callback the answer
// is 0, which also makes every index out of range in the touch query below.
int32_t Input_get_touchCount() { return s_Source.count != nullptr ? s_Source.count() : 0; }
int32_t Input_get_touchSupported() { return 1; }
int32_t Input_get_mousePresent() { return 0; }

void Input_INTERNAL_CALL_GetTouch(int32_t index, VexraEngine::Touch* out)
{
    // Valid indices run from 0 to count - 1: with two touches, 0 and 1 pass while 2 and -1 raise.
    if (index < 0 || index >= Input_get_touchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    // An index within the count can still have no record, and that is reported separately from a
    // bad index. The source writes straight into the script's struct, so the layout of Touch has
    // to agree with the record the source copies.
    if (s_Source.get == nullptr || !s_Source.get(index, out))
        Scripting::RaiseVexraException("Internal error.");
}

void Input_INTERNAL_get_acceleration(Vector3f* out)
{
    // Zeroed first, so that with no acceleration callback the script receives a zero vector rather
    // than uninitialized stack values.
    float value[3] = {0, 0, 0};
    if (s_Source.acceleration != nullptr)
        s_Source.acceleration(value);
    *out = Vector3f(value[0], value[1], value[2]);
}

float Compass_get_magneticHeading(ScriptingObject*) { return GetHeadingState().magneticHeading; }
float Compass_get_trueHeading(ScriptingObject*) { return GetHeadingState().trueHeading; }
void Compass_INTERNAL_get_rawVector(ScriptingObject*, Vector3f* out)
{
    const HeadingState& heading = GetHeadingState();
    *out = Vector3f(heading.rawX, heading.rawY, heading.rawZ);
}
double Compass_get_timestamp(ScriptingObject*) { return GetHeadingState().timestamp; }
// Reports whether heading updates have been requested, not whether a reading has arrived. The flag
// lives in the same request record as the location settings.
int32_t Compass_get_enabled(ScriptingObject*) { return GetLocationRequest().heading ? 1 : 0; }
void Compass_set_enabled(ScriptingObject*, int32_t enabled) { RequestHeadingUpdates(enabled != 0); }

int32_t LocationService_get_isEnabledByUser(ScriptingObject*) { return 1; }
int32_t LocationService_get_status(ScriptingObject*) { return GetLocationStatus(); }
void LocationService_INTERNAL_get_lastData(ScriptingObject*, VexraEngine::LocationInfo* out)
{
    // The values are passed by position, so their order has to follow LocationInfo. Two swapped
    // doubles or floats would still compile.
    const LocationState& l = GetLocationState();
    *out = VexraEngine::LocationInfo{l.timestamp, l.latitude, l.longitude, l.altitude, l.horizontalAccuracy,
                                     l.verticalAccuracy};
}
void LocationService_Start(ScriptingObject*, float desiredAccuracy, float distanceFilter)
{
    RequestLocationUpdates(true, desiredAccuracy, distanceFilter);
}
void LocationService_Stop(ScriptingObject*)
{
    const LocationRequest& request = GetLocationRequest();
    // Hands back the accuracy and distance filter already on record, so stopping changes only the
    // on/off flag and keeps the last settings.
    RequestLocationUpdates(false, request.desiredAccuracy, request.distanceFilter);
}

// ---------------------------------------------------------------------------------------------
// Keys, axes, buttons and the mouse, over the input manager

namespace
{
// The conversion takes a pointer to the string reference, hence the address of the by-value
// parameter.
core::string InputName(ScriptingStringPtr value) { return ScriptingStringToCoreString(&value); }

// Key code 0 reads as not pressed; codes outside the table are the script's error.
bool CheckKeyCode(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        Scripting::RaiseArgumentException("Invalid KeyCode enum.");
    // False for code 0 short-circuits the && in the three callers, so the input manager isn't
    // consulted and the script gets 0.
    return code != 0;
}

// Mouse buttons are read as keys: buttons 0 to 6 map to consecutive codes, so button 2 becomes
// kMouseButtonKeyCode0 + 2. The key code table must keep those seven codes adjacent and in order.
int32_t MouseButtonKeyCode(int32_t button)
{
    if (button < 0 || button > 6)
        Scripting::RaiseArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyCode0 + button;
}

}  // namespace

int32_t Input_GetKeyInt(int32_t code) { return CheckKeyCode(code) && GetInputManager().GetKey(code) ? 1 : 0; }
int32_t Input_GetKeyDownInt(int32_t code) { return CheckKeyCode(code) && GetInputManager().GetKeyDown(code) ? 1 : 0; }
int32_t Input_GetKeyUpInt(int32_t code) { return CheckKeyCode(code) && GetInputManager().GetKeyUp(code) ? 1 : 0; }
int32_t Input_GetKeyString(ScriptingStringPtr name)
{
    const core::string text = InputName(name);
    const int32_t code = KeyNameToCode(text);
    // Here 0 means the name matched no key, so it raises, whereas the integer queries quietly read
    // code 0 as not pressed.
    if (code == 0)
        Scripting::RaiseArgumentException("Input Key named: %s is unknown", text.c_str());
    return GetInputManager().GetKey(code) ? 1 : 0;
}
float Input_GetAxis(ScriptingStringPtr name) { return GetInputManager().GetAxis(InputName(name)); }
float Input_GetAxisRaw(ScriptingStringPtr name) { return GetInputManager().GetAxisRaw(InputName(name)); }
int32_t Input_GetButton(ScriptingStringPtr name) { return GetInputManager().GetButton(InputName(name)) ? 1 : 0; }
int32_t Input_GetButtonDown(ScriptingStringPtr name) { return GetInputManager().GetButtonDown(InputName(name)) ? 1 : 0; }
int32_t Input_GetButtonUp(ScriptingStringPtr name) { return GetInputManager().GetButtonUp(InputName(name)) ? 1 : 0; }
int32_t Input_GetMouseButton(int32_t button) { return GetInputManager().GetKey(MouseButtonKeyCode(button)) ? 1 : 0; }
int32_t Input_GetMouseButtonDown(int32_t button)
{
    return GetInputManager().GetKeyDown(MouseButtonKeyCode(button)) ? 1 : 0;
}
int32_t Input_GetMouseButtonUp(int32_t button) { return GetInputManager().GetKeyUp(MouseButtonKeyCode(button)) ? 1 : 0; }
void Input_INTERNAL_get_mousePosition(Vector3f* out)
{
    // The manager's position is two-dimensional; z is filled with 0 because the script side takes
    // a three-component vector.
    const Vector2f& position = GetInputManager().GetMousePosition();
    *out = Vector3f(position.x, position.y, 0.0f);
}
void Input_INTERNAL_get_mouseScrollDelta(Vector2f* out) { *out = GetInputManager().GetScrollDelta(); }
int32_t Input_get_anyKey() { return GetInputManager().GetAnyKey() ? 1 : 0; }
int32_t Input_get_anyKeyDown() { return GetInputManager().GetAnyKeyDown() ? 1 : 0; }
ScriptingStringPtr Input_get_inputString() { return NewStringOf(GetInputManager().GetInputString()); }
// The focused text field reads and places the composition on every repaint: without an input
// manager there is none.
ScriptingStringPtr Input_get_compositionString()
{
    InputManager* input = GetInputManagerIfExists();
    return input != nullptr ? NewStringOf(input->GetCompositionString()) : Scripting::NewString("");
}
void Input_INTERNAL_get_compositionCursorPos(Vector2f* out)
{
    InputManager* input = GetInputManagerIfExists();
    *out = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
}
void Input_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    // Without an input manager the new position is dropped, and the getter above keeps answering
    // (0, 0).
    if (InputManager* input = GetInputManagerIfExists())
        input->SetCompositionCursorPos(*value);
}
int32_t Input_get_imeCompositionMode() { return GetInputManager().GetIMECompositionMode(); }
void Input_set_imeCompositionMode(int32_t mode) { GetInputManager().SetIMECompositionMode(mode); }
