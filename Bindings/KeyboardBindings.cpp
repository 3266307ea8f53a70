// The native side of VexraEngine.TouchScreenKeyboard: the glue between a script's keyboard object
// and the platform keyboard (Runtime/Platform/Keyboard.h). Opening one records its parameters in
// the object's native record, hands them to the keyboard and asks the shell to show it at its
// next repaint. Unlike the other handle classes, a null `this` or a keyboard whose record is gone
// (destroyed) raises nothing: its getters answer empty values and its setters do nothing.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Platform/Keyboard.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
struct KeyboardRecord
{
    int32_t keyboardType = 0;
    core::string placeholder;
    uint8_t autocorrection = 0, multiline = 0, secure = 0, alert = 0;
};

VexraEngine::TouchScreenKeyboard* Keyboard(ScriptingObject* self)
{
    return static_cast<VexraEngine::TouchScreenKeyboard*>(self);
}

// Whether the object still holds its record.
bool IsOpen(ScriptingObject* self) { return self != nullptr && Keyboard(self)->m_Ptr != nullptr; }

void FreeRecord(VexraEngine::TouchScreenKeyboard* keyboard)
{
    if (auto* record = static_cast<KeyboardRecord*>(keyboard->m_Ptr))
        VEXRA_DELETE(record, MemLabel::Input);
    keyboard->m_Ptr = nullptr;
}
}  // namespace

void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObject* self, int32_t keyboardType,
                                                                       int32_t autocorrection, int32_t multiline,
                                                                       int32_t secure, int32_t alert, System::String* text,
                                                                       System::String* placeholder)
{
    VexraEngine::TouchScreenKeyboard* keyboard = Keyboard(self);
    FreeRecord(keyboard);
    KeyboardRecord* record = VEXRA_NEW(KeyboardRecord, MemLabel::Input)();
    // A type outside the platform's table opens the default keyboard.
    record->keyboardType = keyboardType >= 0 && keyboardType <= 7 ? keyboardType : 0;
    record->placeholder = Scripting::StringToCoreString(placeholder);
    record->autocorrection = autocorrection != 0;
    record->multiline = multiline != 0;
    record->secure = secure != 0;
    record->alert = alert != 0;
    keyboard->m_Ptr = record;
    const core::string initial = Scripting::StringToCoreString(text);
    IOSKeyboardSetParams(record->keyboardType, record->autocorrection, record->multiline, record->secure, record->alert,
                         initial.c_str(), record->placeholder.c_str());
    RequestKeyboardShow();
}

void TouchScreenKeyboard_Destroy(ScriptingObject* self)
{
    if (self != nullptr)
        FreeRecord(Keyboard(self));
}

System::String* TouchScreenKeyboard_get_text(ScriptingObject* self)
{
    return Scripting::NewString(IsOpen(self) ? IOSKeyboardGetText().c_str() : "");
}

void TouchScreenKeyboard_set_text(ScriptingObject* self, System::String* text)
{
    if (IsOpen(self))
        IOSKeyboardSetText(Scripting::StringToCoreString(text).c_str());
}

void TouchScreenKeyboard_set_hideInput(int32_t hidden) { IOSKeyboardSetInputHidden(hidden != 0); }

int32_t TouchScreenKeyboard_get_active(ScriptingObject* self) { return IsOpen(self) && IOSKeyboardIsActive() ? 1 : 0; }

void TouchScreenKeyboard_set_active(ScriptingObject* self, int32_t active)
{
    if (!IsOpen(self) || !IOSKeyboardIsInitialized())
        return;
    if (active != 0)
        IOSKeyboardShow();
    else
        IOSKeyboardHide();
}

int32_t TouchScreenKeyboard_get_done(ScriptingObject* self) { return IsOpen(self) && IOSKeyboardIsDone() ? 1 : 0; }
int32_t TouchScreenKeyboard_get_wasCanceled(ScriptingObject* self)
{
    return IsOpen(self) && IOSKeyboardWasCanceled() ? 1 : 0;
}
int32_t TouchScreenKeyboard_get_canGetSelection(ScriptingObject*) { return IOSKeyboardIsInitialized() ? 1 : 0; }
int32_t TouchScreenKeyboard_get_isAvailable() { return IOSKeyboardIsAvailable() ? 1 : 0; }

void TouchScreenKeyboard_INTERNAL_get_area(Rectf* out)
{
    const KeyboardArea area = IOSKeyboardGetArea();
    *out = Rectf(area.x, area.y, area.width, area.height);
}

void TouchScreenKeyboard_GetSelectionInternal(ScriptingObject*, int32_t* start, int32_t* length)
{
    IOSKeyboardGetSelection(start, length);
}
