// The internal-call members of VexraEngine.Matrix4x4 (declared in the class of its static members,
// VexraEngine::Matrix4x4; the value is the math library's Matrix4x4f).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MathBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(Matrix4x4, Matrix4x4f, Inverse, (Matrix4x4f), "(VexraEngine.Matrix4x4&,VexraEngine.Matrix4x4&)")
VEXRA_STATIC_INTERNAL_CALL(Matrix4x4, Matrix4x4f, TRS, (Vector3f, Quaternionf, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Quaternion&,VexraEngine.Vector3&,VexraEngine.Matrix4x4&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
