// The internal-call members of VexraEngine.Behaviour.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Behaviour, bool, enabled, "System.Boolean")
VEXRA_GETTER(Behaviour, bool, isActiveAndEnabled)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
