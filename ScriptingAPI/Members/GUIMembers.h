// The internal-call members of VexraEngine.GUI: the label, button, toggle and window controls of
// the current display's GUI state, named controls, the tooltip, and the GUI's enabled
// and changed flags, the colour, the two GUI materials and the calls that do nothing here.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// The C++ list and the string need not have the same length. A struct result is a return type in
// C++ but a trailing by-reference entry in the string: DoWindow has five C++ parameters and six
// string entries, the last VexraEngine.Rect& being the returned Rectf. INTERNAL_get_color likewise
// has an empty C++ list against one Color&. The slash in VexraEngine.GUI/WindowFunction marks a
// type nested in GUI, where a dot would name a namespace member.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// DoWindow and DoModalWindow end their inputs with an IntPtr, while the Internal_ forms take the
// GUIStyle object itself. In C++ the window function, style and skin are all plain
// System::Object*, so swapping them still compiles and only the string records which is which.
// Internal_DoModalWindow takes three such pointers, in the order function, style, skin, with the
// GUIContent after the function. It also starts with two integers where Internal_DoWindow has one,
// so the two argument lists are not interchangeable.
VEXRA_STATIC_INTERNAL_CALL(GUI, void, DoLabel, (Rectf, VexraEngine::GUIContent*, intptr_t), "(VexraEngine.Rect&,VexraEngine.GUIContent,System.IntPtr)")
VEXRA_STATIC_INTERNAL_CALL(GUI, bool, DoButton, (Rectf, VexraEngine::GUIContent*, intptr_t), "(VexraEngine.Rect&,VexraEngine.GUIContent,System.IntPtr)")
VEXRA_STATIC_INTERNAL_CALL(GUI, bool, DoToggle, (Rectf, bool, VexraEngine::GUIContent*, intptr_t), "(VexraEngine.Rect&,System.Boolean,VexraEngine.GUIContent,System.IntPtr)")
VEXRA_STATIC_INTERNAL_CALL(GUI, Rectf, DoWindow, (int32_t, Rectf, System::Object*, VexraEngine::GUIContent*, intptr_t), "(System.Int32,VexraEngine.Rect&,VexraEngine.GUI/WindowFunction,VexraEngine.GUIContent,System.IntPtr,VexraEngine.Rect&)")
VEXRA_STATIC_INTERNAL_CALL(GUI, Rectf, DoModalWindow, (int32_t, Rectf, System::Object*, VexraEngine::GUIContent*, intptr_t), "(System.Int32,VexraEngine.Rect&,VexraEngine.GUI/WindowFunction,VexraEngine.GUIContent,System.IntPtr,VexraEngine.Rect&)")
VEXRA_STATIC_INTERNAL_CALL(GUI, Rectf, Internal_DoModalWindow, (int32_t, int32_t, Rectf, System::Object*, VexraEngine::GUIContent*, System::Object*, System::Object*), "(System.Int32,System.Int32,VexraEngine.Rect&,VexraEngine.GUI/WindowFunction,VexraEngine.GUIContent,VexraEngine.GUIStyle,VexraEngine.GUISkin,VexraEngine.Rect&)")
VEXRA_STATIC_INTERNAL_CALL(GUI, Rectf, Internal_DoWindow, (int32_t, Rectf, System::Object*, VexraEngine::GUIContent*, System::Object*, bool), "(System.Int32,VexraEngine.Rect&,VexraEngine.GUI/WindowFunction,VexraEngine.GUIContent,VexraEngine.GUIStyle,System.Boolean,VexraEngine.Rect&)")
VEXRA_STATIC_INTERNAL_CALL(GUI, void, DragWindow, (Rectf), "(VexraEngine.Rect&)")
VEXRA_STATIC_METHOD(GUI, void, SetNextControlName, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(GUI, cv::Str, GetNameOfFocusedControl, (), "()")
VEXRA_STATIC_METHOD(GUI, void, FocusControl, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(GUI, cv::Str, Internal_GetTooltip, (), "()")
VEXRA_STATIC_METHOD(GUI, void, Internal_SetTooltip, (cv::Str), "(System.String)")
VEXRA_STATIC_GETTER(GUI, bool, enabled)
VEXRA_STATIC_METHOD(GUI, void, set_enabled, (bool), "(System.Boolean)")
VEXRA_STATIC_GETTER(GUI, bool, changed)
VEXRA_STATIC_METHOD(GUI, void, set_changed, (bool), "(System.Boolean)")
VEXRA_STATIC_METHOD(GUI, ColorRGBAf, INTERNAL_get_color, (), "(VexraEngine.Color&)")
VEXRA_STATIC_METHOD(GUI, void, INTERNAL_set_color, (ColorRGBAf), "(VexraEngine.Color&)")
VEXRA_STATIC_GETTER(GUI, VexraEngine::Material*, blendMaterial)
VEXRA_STATIC_GETTER(GUI, VexraEngine::Material*, blitMaterial)
VEXRA_STATIC_GETTER(GUI, bool, usePageScrollbars)
VEXRA_STATIC_METHOD(GUI, void, InternalRepaintEditorWindow, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
