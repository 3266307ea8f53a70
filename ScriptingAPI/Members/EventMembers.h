// The internal-call members of VexraEngine.Event: the native record's allocation, its plain fields,
// marking it used, taking the next queued input event, and making a record the GUI's current one.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/EventBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Event, void, Init, (int32_t), "(System.Int32)")
VEXRA_METHOD(Event, void, Cleanup, (), "()")
VEXRA_GETTER(Event, int32_t, rawType)
VEXRA_PROPERTY(Event, int32_t, type, "VexraEngine.EventType")
VEXRA_METHOD(Event, int32_t, GetTypeForControl, (int32_t), "(System.Int32)")
VEXRA_PROPERTY(Event, int32_t, modifiers, "VexraEngine.EventModifiers")
VEXRA_GETTER(Event, int32_t, clickCount)
VEXRA_PROPERTY(Event, char16_t, character, "System.Char")
VEXRA_GETTER(Event, cv::Str, commandName)
VEXRA_PROPERTY(Event, int32_t, keyCode, "VexraEngine.KeyCode")
VEXRA_SETTER(Event, int32_t, displayIndex, "System.Int32")
VEXRA_METHOD(Event, Vector2f, Internal_GetMousePosition, (), "(VexraEngine.Vector2&)")
VEXRA_METHOD(Event, Vector2f, Internal_GetMouseDelta, (), "(VexraEngine.Vector2&)")
VEXRA_METHOD(Event, void, Internal_Use, (), "()")
VEXRA_STATIC_METHOD(Event, bool, PopEvent, (VexraEngine::Event*), "(VexraEngine.Event)")
VEXRA_STATIC_METHOD(Event, void, Internal_SetNativeEvent, (intptr_t), "(System.IntPtr)")
VEXRA_STATIC_METHOD(Event, int32_t, Internal_KeyCodeOfName, (cv::Str), "(System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
