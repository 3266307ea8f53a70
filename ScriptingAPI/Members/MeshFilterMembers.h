// The internal-call members of VexraEngine.MeshFilter: the filter's own mesh and the shared one.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(MeshFilter, VexraEngine::Mesh*, mesh, "VexraEngine.Mesh")
VEXRA_PROPERTY(MeshFilter, VexraEngine::Mesh*, sharedMesh, "VexraEngine.Mesh")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
