// The internal-call members of VexraEngine.Shader.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ShaderBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// The C++ parameter list and the quoted managed signature describe one call from two sides and
// have to be changed together. They are not always spelled alike: SetGlobalVectorImpl takes a
// Vector4f value in C++ where the text has VexraEngine.Vector4&, and the colour and matrix rows do
// the same, while SetGlobalFloatImpl has a plain float for System.Single.
VEXRA_STATIC_METHOD(Shader, VexraEngine::Shader*, Find, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Shader, void, EnableKeyword, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Shader, void, DisableKeyword, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(Shader, int32_t, PropertyToID, (cv::Str), "(System.String)")
VEXRA_GETTER(Shader, bool, isSupported)
VEXRA_STATIC_METHOD(Shader, void, SetGlobalFloatImpl, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_STATIC_METHOD(Shader, void, SetGlobalTextureImpl, (int32_t, VexraEngine::Texture*), "(System.Int32,VexraEngine.Texture)")
VEXRA_STATIC_INTERNAL_CALL(Shader, void, SetGlobalVectorImpl, (int32_t, Vector4f), "(System.Int32,VexraEngine.Vector4&)")
VEXRA_STATIC_INTERNAL_CALL(Shader, void, SetGlobalColorImpl, (int32_t, ColorRGBAf), "(System.Int32,VexraEngine.Color&)")
VEXRA_STATIC_INTERNAL_CALL(Shader, void, SetGlobalMatrixImpl, (int32_t, Matrix4x4f), "(System.Int32,VexraEngine.Matrix4x4&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
