// The internal-call members of VexraEngine.MasterServer: the master server's address, the
// registration's update rate and dedicated flag, registering and unregistering a host, the host
// list query and the rows of its last reply.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(MasterServer, cv::Str, ipAddress)
VEXRA_STATIC_METHOD(MasterServer, void, set_ipAddress, (cv::Str), "(System.String)")
VEXRA_STATIC_GETTER(MasterServer, int32_t, port)
VEXRA_STATIC_METHOD(MasterServer, void, set_port, (int32_t), "(System.Int32)")
VEXRA_STATIC_GETTER(MasterServer, int32_t, updateRate)
VEXRA_STATIC_METHOD(MasterServer, void, set_updateRate, (int32_t), "(System.Int32)")
VEXRA_STATIC_GETTER(MasterServer, bool, dedicatedServer)
VEXRA_STATIC_METHOD(MasterServer, void, set_dedicatedServer, (bool), "(System.Boolean)")
VEXRA_STATIC_METHOD(MasterServer, void, RegisterHost, (cv::Str, cv::Str, cv::Str), "(System.String,System.String,System.String)")
VEXRA_STATIC_METHOD(MasterServer, void, UnregisterHost, (), "()")
VEXRA_STATIC_METHOD(MasterServer, void, RequestHostList, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(MasterServer, void, ClearHostList, (), "()")
VEXRA_STATIC_METHOD(MasterServer, int32_t, Internal_GetHostCount, (), "()")
VEXRA_STATIC_METHOD(MasterServer, cv::Str, Internal_GetHostText, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(MasterServer, int32_t, Internal_GetHostNumber, (int32_t, int32_t), "(System.Int32,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
