// The native side of VexraEngine.Event: each managed event owns one InputEvent record in its first
// field (Init allocates it, Cleanup frees it). The type of the event the current display's GUI
// dispatches reads filtered (GetEventType: disabled GUI, visible clip rectangle); any other reads as
// stored. PopEvent moves the front of the GUI event queue into the given event's record. The record
// holds its type in 64 bits, so the type setter and Internal_Use write that field whole and nothing
// after it; the character and key code are 16 bits (a key code is cut to them). A null event, or
// one whose record is gone, raises System.NullReferenceException "GetRef".
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/TimeAndInput/KeyNames.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
void*& EventRecordField(ScriptingObject* self) { return static_cast<VexraEngine::Event*>(self)->m_Ptr; }

// The record of a live event; a null event, or one whose record is gone, is the script's error.
InputEvent& EventRecord(ScriptingObject* self)
{
    if (self == nullptr || EventRecordField(self) == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<InputEvent*>(EventRecordField(self));
}
}  // namespace

void Event_Init(ScriptingObject* self, int32_t displayIndex)
{
    void*& field = EventRecordField(self);
    if (field != nullptr)
        VEXRA_DELETE(static_cast<InputEvent*>(field), MemLabel::Input);
    field = VEXRA_NEW(InputEvent, MemLabel::Input)(displayIndex);
}

void Event_Cleanup(ScriptingObject* self)
{
    void*& field = EventRecordField(self);
    if (field == nullptr)
        return;
    VEXRA_DELETE(static_cast<InputEvent*>(field), MemLabel::Input);
    field = nullptr;
}

int32_t Event_get_rawType(ScriptingObject* self) { return static_cast<int32_t>(EventRecord(self).type); }
int32_t Event_get_type(ScriptingObject* self)
{
    InputEvent& record = EventRecord(self);
    const GUIState* state = GetGUIStateForDisplay(GetCurrentGUIDisplayIndex());
    if (state != nullptr && state->event == &record)
        return static_cast<int32_t>(GetEventType(*state));
    return static_cast<int32_t>(record.type);
}
int32_t Event_GetTypeForControl(ScriptingObject* self, int32_t controlID)
{
    InputEvent& record = EventRecord(self);
    const GUIState* state = GetGUIStateForDisplay(GetCurrentGUIDisplayIndex());
    if (state != nullptr && state->event == &record)
        return static_cast<int32_t>(GetEventTypeForControl(*state, controlID));
    return static_cast<int32_t>(record.type);
}

void Event_set_type(ScriptingObject* self, int32_t value) { EventRecord(self).type = value; }
int32_t Event_get_modifiers(ScriptingObject* self) { return EventRecord(self).modifiers; }
void Event_set_modifiers(ScriptingObject* self, int32_t value) { EventRecord(self).modifiers = value; }
int32_t Event_get_clickCount(ScriptingObject* self) { return EventRecord(self).clickCount; }
char16_t Event_get_character(ScriptingObject* self) { return static_cast<char16_t>(EventRecord(self).character); }
void Event_set_character(ScriptingObject* self, char16_t value) { EventRecord(self).character = static_cast<uint16_t>(value); }
int32_t Event_get_keyCode(ScriptingObject* self) { return EventRecord(self).keyCode; }
void Event_set_keyCode(ScriptingObject* self, int32_t value) { EventRecord(self).keyCode = static_cast<uint16_t>(value); }
void Event_set_displayIndex(ScriptingObject* self, int32_t value) { EventRecord(self).displayIndex = value; }
void Event_Internal_Use(ScriptingObject* self) { EventRecord(self).type = kEventUsed; }

ScriptingStringPtr Event_get_commandName(ScriptingObject* self)
{
    const char* name = EventRecord(self).commandName;
    return name != nullptr ? Scripting::NewStringWithLength(name, std::strlen(name))
                           : Scripting::NewStringWithLength("", 0);
}

void Event_Internal_GetMousePosition(ScriptingObject* self, Vector2f* out) { *out = EventRecord(self).mousePosition; }
void Event_Internal_GetMouseDelta(ScriptingObject* self, Vector2f* out) { *out = EventRecord(self).delta; }

void Event_Internal_SetNativeEvent(intptr_t record)
{
    GUIState* state = GetGUIStateForDisplay(GetCurrentGUIDisplayIndex());
    if (state != nullptr && record != 0)
        state->SetEvent(*reinterpret_cast<InputEvent*>(record));
}

// The key code of a key named as the input vocabulary names it, ignoring case and spaces ("Left
// Shift", "leftshift"); 0 for a name it does not have.
int32_t Event_Internal_KeyCodeOfName(ScriptingStringPtr name)
{
    const auto squeezed = [](const core::string& text) {
        core::string out;
        for (char c : text)
            if (c != ' ')
                out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return out;
    };
    const core::string wanted = squeezed(Scripting::StringToCoreString(name));
    if (wanted.empty())
        return 0;
    for (int32_t code = 1; code < kKeyCodeCount; ++code)
        if (squeezed(KeyCodeToName(code)) == wanted)
            return code;
    return 0;
}

int32_t Event_PopEvent(ScriptingObject* event)
{
    InputEvent& record = EventRecord(event);
    return GetGUIEventManager().PopEvent(record) ? 1 : 0;
}
