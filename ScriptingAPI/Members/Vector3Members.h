// The internal-call members of VexraEngine.Vector3 (declared in the class of its static members,
// VexraEngine::Vector3; the value is the math library's Vector3f).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MathBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(Vector3, Vector3f, Slerp, (Vector3f, Vector3f, float), "(VexraEngine.Vector3&,VexraEngine.Vector3&,System.Single,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(Vector3, Vector3f, SlerpUnclamped, (Vector3f, Vector3f, float), "(VexraEngine.Vector3&,VexraEngine.Vector3&,System.Single,VexraEngine.Vector3&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
