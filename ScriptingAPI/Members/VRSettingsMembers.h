// The internal-call members of VexraEngine.VR.VRSettings.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/VRBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::VR
#define VEXRA_ROWS_NAMESPACE "VexraEngine.VR."
VEXRA_STATIC_GETTER(VRSettings, bool, enabled)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
