// The internal-call members of VexraEngine.Cursor: its visibility and lock mode.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Cursor, void, set_visible, (bool), "(System.Boolean)")
VEXRA_STATIC_GETTER(Cursor, VexraEngine::CursorLockMode, lockState)
VEXRA_STATIC_METHOD(Cursor, void, set_lockState, (VexraEngine::CursorLockMode), "(VexraEngine.CursorLockMode)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
