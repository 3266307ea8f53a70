// The internal-call members of VexraEngine.Ping: the ping record's creation (queued with the
// network manager), its release and its result.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Ping, void, Internal_Create, (cv::Str), "(System.String)")
VEXRA_METHOD(Ping, void, DestroyPing, (), "()")
VEXRA_GETTER(Ping, bool, isDone)
VEXRA_GETTER(Ping, int32_t, time)
VEXRA_GETTER(Ping, cv::Str, ip)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
