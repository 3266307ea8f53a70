// The internal-call members of VexraEngine.Input: keys, axes, buttons, the simulated mouse, text
// and composition state, the touches and the accelerometer's latest reading.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/InputBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Input, int32_t, touchCount)
VEXRA_STATIC_GETTER(Input, bool, touchSupported)
VEXRA_STATIC_GETTER(Input, bool, mousePresent)
VEXRA_STATIC_INTERNAL_CALL(Input, VexraEngine::Touch, GetTouch, (int32_t), "(System.Int32,VexraEngine.Touch&)")
VEXRA_STATIC_METHOD(Input, bool, GetKeyInt, (int32_t), "(VexraEngine.KeyCode)")
VEXRA_STATIC_METHOD(Input, bool, GetKeyDownInt, (int32_t), "(VexraEngine.KeyCode)")
VEXRA_STATIC_METHOD(Input, bool, GetKeyUpInt, (int32_t), "(VexraEngine.KeyCode)")
VEXRA_STATIC_METHOD(Input, bool, GetKeyString, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, float, GetAxis, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, float, GetAxisRaw, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, bool, GetButton, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, bool, GetButtonDown, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, bool, GetButtonUp, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Input, bool, GetMouseButton, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Input, bool, GetMouseButtonDown, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Input, bool, GetMouseButtonUp, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Input, Vector3f, INTERNAL_get_mousePosition, (), "(VexraEngine.Vector3&)")
VEXRA_STATIC_METHOD(Input, Vector3f, INTERNAL_get_acceleration, (), "(VexraEngine.Vector3&)")
VEXRA_STATIC_METHOD(Input, Vector2f, INTERNAL_get_mouseScrollDelta, (), "(VexraEngine.Vector2&)")
VEXRA_STATIC_GETTER(Input, bool, anyKey)
VEXRA_STATIC_GETTER(Input, bool, anyKeyDown)
VEXRA_STATIC_GETTER(Input, cv::Str, inputString)
VEXRA_STATIC_GETTER(Input, cv::Str, compositionString)
VEXRA_STATIC_METHOD(Input, Vector2f, INTERNAL_get_compositionCursorPos, (), "(VexraEngine.Vector2&)")
VEXRA_STATIC_METHOD(Input, void, INTERNAL_set_compositionCursorPos, (Vector2f), "(VexraEngine.Vector2&)")
VEXRA_STATIC_GETTER(Input, int32_t, imeCompositionMode)
VEXRA_STATIC_METHOD(Input, void, set_imeCompositionMode, (int32_t), "(VexraEngine.IMECompositionMode)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
