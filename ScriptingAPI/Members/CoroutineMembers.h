// The internal-call members of VexraEngine.Coroutine.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MonoBehaviourBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Coroutine, void, ReleaseCoroutine, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
