// The internal-call members of VexraEngine.GL: clearing the active render target and the matrix
// stacks of the immediate drawing calls.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GLBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(GL, void, Internal_Clear, (bool, bool, ColorRGBAf, float), "(System.Boolean,System.Boolean,VexraEngine.Color&,System.Single)")
VEXRA_STATIC_METHOD(GL, void, PushMatrix, (), "()")
VEXRA_STATIC_METHOD(GL, void, PopMatrix, (), "()")
VEXRA_STATIC_METHOD(GL, void, LoadOrtho, (), "()")
VEXRA_STATIC_METHOD(GL, void, LoadIdentity, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
