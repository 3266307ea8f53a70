// The internal-call members of VexraEngine.LocationService: starting and stopping the device's
// location updates, their status and the last fix.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/InputBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(LocationService, bool, isEnabledByUser)
VEXRA_GETTER(LocationService, int32_t, status)
VEXRA_STRUCT_GETTER(LocationService, VexraEngine::LocationInfo, lastData, "VexraEngine.LocationInfo")
VEXRA_METHOD(LocationService, void, Start, (float, float), "(System.Single,System.Single)")
VEXRA_METHOD(LocationService, void, Stop, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
