// The internal-call members of VexraEngine.Gizmos: the editor's scene-view drawing, which draws
// nothing in the player.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// Both struct setters quote the bare type, VexraEngine.Color and VexraEngine.Matrix4x4, while the
// drawing rows write the by-reference & out in full.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// DrawLine, DrawWireCube and DrawCube share one signature of two Vector3&, so only the name
// separates them. The spheres pass their second value as a plain System.Single. Colour and matrix
// have setters but no getters here.
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawLine, (Vector3f, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawWireSphere, (Vector3f, float), "(VexraEngine.Vector3&,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawSphere, (Vector3f, float), "(VexraEngine.Vector3&,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawWireCube, (Vector3f, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawCube, (Vector3f, Vector3f), "(VexraEngine.Vector3&,VexraEngine.Vector3&)")
VEXRA_STATIC_INTERNAL_CALL(Gizmos, void, DrawIcon, (Vector3f, cv::Str, bool), "(VexraEngine.Vector3&,System.String,System.Boolean)")
VEXRA_STATIC_STRUCT_SETTER(Gizmos, ColorRGBAf, color, "VexraEngine.Color")
VEXRA_STATIC_STRUCT_SETTER(Gizmos, Matrix4x4f, matrix, "VexraEngine.Matrix4x4")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
