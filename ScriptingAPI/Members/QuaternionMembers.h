// The internal-call members of VexraEngine.Quaternion (declared in the class of its static
// members, VexraEngine::Quaternion; the value is the math library's Quaternionf).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MathBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, AngleAxis, (float, Vector3f), "(System.Single,VexraEngine.Vector3&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, FromToRotation, (Vector3f, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, LookRotation, (Vector3f, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Vector3&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, Slerp, (Quaternionf, Quaternionf, float), "(VexraEngine.Quaternion&,VexraEngine.Quaternion&,System.Single,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, SlerpUnclamped, (Quaternionf, Quaternionf, float), "(VexraEngine.Quaternion&,VexraEngine.Quaternion&,System.Single,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, Lerp, (Quaternionf, Quaternionf, float), "(VexraEngine.Quaternion&,VexraEngine.Quaternion&,System.Single,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, Inverse, (Quaternionf), "(VexraEngine.Quaternion&,VexraEngine.Quaternion&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Vector3f, Internal_ToEulerRad, (Quaternionf), "(VexraEngine.Quaternion&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(Quaternion, Quaternionf, Internal_FromEulerRad, (Vector3f), "(VexraEngine.Vector3&,VexraEngine.Quaternion&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
