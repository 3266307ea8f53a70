// The internal-call members of VexraEngine.Time.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TimeBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Getter rows carry no signature text, as they take no arguments. The setter of timeScale is
// spelled out as a static method under its accessor name, set_timeScale, and so has to give its
// own signature.
VEXRA_STATIC_GETTER(Time, float, time)
VEXRA_STATIC_GETTER(Time, float, deltaTime)
VEXRA_STATIC_GETTER(Time, float, unscaledTime)
VEXRA_STATIC_GETTER(Time, float, unscaledDeltaTime)
VEXRA_STATIC_GETTER(Time, float, timeScale)
VEXRA_STATIC_METHOD(Time, void, set_timeScale, (float), "(System.Single)")
VEXRA_STATIC_GETTER(Time, int32_t, frameCount)
VEXRA_STATIC_GETTER(Time, float, realtimeSinceStartup)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
