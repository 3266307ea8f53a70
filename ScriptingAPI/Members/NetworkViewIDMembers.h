// The internal-call members of VexraEngine.NetworkViewID: its owner by the network manager's batch
// owners, and its text.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(NetworkViewID, bool, Internal_IsMine, (VexraEngine::NetworkViewID*), "(VexraEngine.NetworkViewID&)")
VEXRA_STATIC_INTERNAL_CALL(NetworkViewID, int32_t, Internal_GetOwner, (VexraEngine::NetworkViewID*), "(VexraEngine.NetworkViewID&)")
VEXRA_STATIC_INTERNAL_CALL(NetworkViewID, cv::Str, Internal_GetString, (VexraEngine::NetworkViewID*), "(VexraEngine.NetworkViewID&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
