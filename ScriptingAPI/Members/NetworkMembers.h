// The internal-call members of VexraEngine.Network: the session's role, own player, clock and send
// rate, starting a server, connecting and disconnecting, over the network manager.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Network, VexraEngine::NetworkPeerType, peerType)
VEXRA_STATIC_METHOD(Network, int32_t, Internal_GetPlayer, (), "()")
VEXRA_STATIC_GETTER(Network, double, time)
VEXRA_STATIC_GETTER(Network, float, sendRate)
VEXRA_STATIC_METHOD(Network, void, set_sendRate, (float), "(System.Single)")
VEXRA_STATIC_METHOD(Network, int32_t, Internal_GetConnectionCount, (), "()")
VEXRA_STATIC_METHOD(Network, int32_t, Internal_GetConnectionPlayer, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Network, bool, InitializeServer, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(Network, int32_t, Connect, (cv::Str, int32_t, cv::Str), "(System.String,System.Int32,System.String)")
VEXRA_STATIC_METHOD(Network, void, Disconnect, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(Network, void, UseProxy, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_STATIC_METHOD(Network, void, SetFacilitator, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_STATIC_METHOD(Network, bool, Internal_InitializeServerWithNat, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(Network, int32_t, Internal_ConnectToGuid, (cv::Str, cv::Str), "(System.String,System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
