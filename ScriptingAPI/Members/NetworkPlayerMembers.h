// The internal-call members of VexraEngine.NetworkPlayer: a player's address, port and GUID from
// the network manager's player table.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(NetworkPlayer, cv::Str, Internal_GetIPAddress, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(NetworkPlayer, int32_t, Internal_GetPort, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(NetworkPlayer, cv::Str, Internal_GetGUID, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
