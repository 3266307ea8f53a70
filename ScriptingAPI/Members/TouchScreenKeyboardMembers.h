// The internal-call members of VexraEngine.TouchScreenKeyboard.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/KeyboardBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// By-reference results appear in two forms here. INTERNAL_get_area has an empty C++ parameter list
// and returns a Rectf, although its managed signature has a VexraEngine.Rect& argument.
// GetSelectionInternal keeps both of its System.Int32& arguments as int32_t pointers. Using one
// form with the other's row kind would make the two sides disagree about the arguments.
VEXRA_METHOD(TouchScreenKeyboard, void, TouchScreenKeyboard_InternalConstructorHelper, (int32_t, bool, bool, bool, bool, cv::Str, cv::Str), "(System.Int32,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.String,System.String)")
VEXRA_METHOD(TouchScreenKeyboard, void, Destroy, (), "()")
VEXRA_PROPERTY(TouchScreenKeyboard, cv::Str, text, "System.String")
VEXRA_STATIC_METHOD(TouchScreenKeyboard, void, set_hideInput, (bool), "(System.Boolean)")
VEXRA_PROPERTY(TouchScreenKeyboard, bool, active, "System.Boolean")
VEXRA_GETTER(TouchScreenKeyboard, bool, done)
VEXRA_GETTER(TouchScreenKeyboard, bool, wasCanceled)
VEXRA_GETTER(TouchScreenKeyboard, bool, canGetSelection)
VEXRA_STATIC_GETTER(TouchScreenKeyboard, bool, isAvailable)
VEXRA_STATIC_METHOD(TouchScreenKeyboard, Rectf, INTERNAL_get_area, (), "(VexraEngine.Rect&)")
VEXRA_METHOD(TouchScreenKeyboard, void, GetSelectionInternal, (int32_t*, int32_t*), "(System.Int32&,System.Int32&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
