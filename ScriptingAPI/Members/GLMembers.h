// The internal-call members of VexraEngine.GL: clearing the active render target (also with a
// camera's skybox), the matrix stacks and the projection (and its device form) of the immediate
// drawing calls, and the immediate primitives (begin, vertices and texture coordinates, end).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GLBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(GL, void, Internal_Clear, (bool, bool, ColorRGBAf, float), "(System.Boolean,System.Boolean,VexraEngine.Color&,System.Single)")
VEXRA_STATIC_METHOD(GL, void, ClearWithSkybox, (bool, VexraEngine::Camera*), "(System.Boolean,VexraEngine.Camera)")
VEXRA_STATIC_METHOD(GL, void, PushMatrix, (), "()")
VEXRA_STATIC_METHOD(GL, void, PopMatrix, (), "()")
VEXRA_STATIC_METHOD(GL, void, LoadOrtho, (), "()")
VEXRA_STATIC_METHOD(GL, void, LoadIdentity, (), "()")
VEXRA_STATIC_INTERNAL_CALL(GL, void, LoadProjectionMatrix, (Matrix4x4f), "(VexraEngine.Matrix4x4&)")
VEXRA_STATIC_INTERNAL_CALL(GL, Matrix4x4f, GetGPUProjectionMatrix, (Matrix4x4f, bool), "(VexraEngine.Matrix4x4&,System.Boolean,VexraEngine.Matrix4x4&)")
VEXRA_STATIC_METHOD(GL, void, Vertex3, (float, float, float), "(System.Single,System.Single,System.Single)")
VEXRA_STATIC_METHOD(GL, void, TexCoord2, (float, float), "(System.Single,System.Single)")
VEXRA_STATIC_METHOD(GL, void, MultiTexCoord2, (int32_t, float, float), "(System.Int32,System.Single,System.Single)")
VEXRA_STATIC_METHOD(GL, void, BeginInternal, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(GL, void, End, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
