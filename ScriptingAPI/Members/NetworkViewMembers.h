// The internal-call members of VexraEngine.NetworkView: its view id, state synchronisation, group
// and observed component, and the RPC a script sends through it.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_GETTER(NetworkView, VexraEngine::NetworkViewID, viewID, "VexraEngine.NetworkViewID")
VEXRA_PROPERTY(NetworkView, int32_t, stateSynchronization, "System.Int32")
VEXRA_PROPERTY(NetworkView, int32_t, group, "System.Int32")
VEXRA_PROPERTY(NetworkView, VexraEngine::Component*, observed, "VexraEngine.Component")
VEXRA_METHOD(NetworkView, void, Internal_RPC, (cv::Str, int32_t, cv::Array<System::Object*>*),
             "(System.String,System.Int32,System.Object[])")
VEXRA_METHOD(NetworkView, bool, SetScope, (VexraEngine::NetworkPlayer, bool), "(VexraEngine.NetworkPlayer,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(NetworkView, VexraEngine::NetworkView*, Internal_Find, (VexraEngine::NetworkViewID),
                           "(VexraEngine.NetworkViewID&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
