// The internal-call members of VexraEngine.Screen: the size and current resolution, the DPI, the
// orientation, the sleep timeout and resolution requests.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Screen, int32_t, width)
VEXRA_STATIC_GETTER(Screen, int32_t, height)
VEXRA_STATIC_METHOD(Screen, VexraEngine::Resolution, get_currentResolution, (), "(VexraEngine.Resolution&)")
VEXRA_STATIC_GETTER(Screen, float, dpi)
VEXRA_STATIC_GETTER(Screen, int32_t, orientation)
VEXRA_STATIC_METHOD(Screen, void, set_orientation, (int32_t), "(VexraEngine.ScreenOrientation)")
VEXRA_STATIC_METHOD(Screen, void, set_sleepTimeout, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Screen, void, SetResolution, (int32_t, int32_t, bool, int32_t),
                    "(System.Int32,System.Int32,System.Boolean,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
