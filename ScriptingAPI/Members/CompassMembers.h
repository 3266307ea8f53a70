// The internal-call members of VexraEngine.Compass: the latest heading the device reported, and
// whether its updates run.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/InputBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(Compass, float, magneticHeading)
VEXRA_GETTER(Compass, float, trueHeading)
VEXRA_STRUCT_GETTER(Compass, Vector3f, rawVector, "VexraEngine.Vector3")
VEXRA_GETTER(Compass, double, timestamp)
VEXRA_PROPERTY(Compass, bool, enabled, "System.Boolean")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
