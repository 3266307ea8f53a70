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
// Network instantiation and destruction, the buffered calls' removal and the connection time-out.
VEXRA_STATIC_INTERNAL_CALL(Network, VexraEngine::Object*, Internal_Instantiate, (VexraEngine::Object*, Vector3f, Quaternionf, int32_t),
                           "(VexraEngine.Object,VexraEngine.Vector3&,VexraEngine.Quaternion&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(Network, void, Internal_DestroyViewID, (VexraEngine::NetworkViewID), "(VexraEngine.NetworkViewID&)")
VEXRA_STATIC_METHOD(Network, void, Internal_DestroyObject, (VexraEngine::Object*), "(VexraEngine.Object)")
VEXRA_STATIC_METHOD(Network, void, Internal_DestroyPlayerObjects, (int32_t), "(System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(Network, void, Internal_RemoveRPCs, (int32_t, VexraEngine::NetworkViewID, int32_t),
                           "(System.Int32,VexraEngine.NetworkViewID&,System.Int32)")
VEXRA_STATIC_GETTER(Network, cv::Str, proxyPassword)
VEXRA_STATIC_METHOD(Network, void, set_proxyPassword, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Network, VexraEngine::ConnectionTesterStatus, Internal_TestConnection, (bool, bool),
                    "(System.Boolean,System.Boolean)")
VEXRA_STATIC_METHOD(Network, void, SetConnectionTester, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_STATIC_GETTER(Network, int32_t, connectionTimeout)
VEXRA_STATIC_METHOD(Network, void, set_connectionTimeout, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
