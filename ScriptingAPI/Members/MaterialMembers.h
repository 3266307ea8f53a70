// The internal-call members of VexraEngine.Material.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MaterialBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Material, VexraEngine::Shader*, shader, "VexraEngine.Shader")
VEXRA_METHOD(Material, void, SetFloatImpl, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_METHOD(Material, void, SetIntImpl, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_INTERNAL_CALL(Material, void, SetColorImpl, (int32_t, ColorRGBAf), "(VexraEngine.Material,System.Int32,VexraEngine.Color&)")
VEXRA_INTERNAL_CALL(Material, void, SetVectorImpl, (int32_t, Vector4f), "(VexraEngine.Material,System.Int32,VexraEngine.Vector4&)")
VEXRA_INTERNAL_CALL(Material, void, SetMatrixImpl, (int32_t, Matrix4x4f), "(VexraEngine.Material,System.Int32,VexraEngine.Matrix4x4&)")
VEXRA_METHOD(Material, void, SetTextureImpl, (int32_t, VexraEngine::Texture*), "(System.Int32,VexraEngine.Texture)")
VEXRA_METHOD(Material, float, GetFloatImpl, (int32_t), "(System.Int32)")
VEXRA_INTERNAL_CALL(Material, ColorRGBAf, GetColorImpl, (int32_t), "(VexraEngine.Material,System.Int32,VexraEngine.Color&)")
VEXRA_METHOD(Material, VexraEngine::Texture*, GetTextureImpl, (int32_t), "(System.Int32)")
VEXRA_INTERNAL_CALL(Material, Vector4f, GetTextureScaleAndOffsetImpl, (int32_t), "(VexraEngine.Material,System.Int32,VexraEngine.Vector4&)")
VEXRA_INTERNAL_CALL(Material, void, SetTextureOffsetImpl, (int32_t, Vector2f), "(VexraEngine.Material,System.Int32,VexraEngine.Vector2&)")
VEXRA_INTERNAL_CALL(Material, void, SetTextureScaleImpl, (int32_t, Vector2f), "(VexraEngine.Material,System.Int32,VexraEngine.Vector2&)")
VEXRA_METHOD(Material, bool, HasProperty, (int32_t), "(System.Int32)")
VEXRA_GETTER(Material, int32_t, passCount)
VEXRA_METHOD(Material, bool, SetPass, (int32_t), "(System.Int32)")
VEXRA_PROPERTY(Material, int32_t, renderQueue, "System.Int32")
VEXRA_STATIC_METHOD(Material, void, Internal_CreateWithShader, (VexraEngine::Material*, VexraEngine::Shader*), "(VexraEngine.Material,VexraEngine.Shader)")
VEXRA_STATIC_METHOD(Material, void, Internal_CreateWithMaterial, (VexraEngine::Material*, VexraEngine::Material*), "(VexraEngine.Material,VexraEngine.Material)")
VEXRA_METHOD(Material, void, CopyPropertiesFromMaterial, (VexraEngine::Material*), "(VexraEngine.Material)")
VEXRA_METHOD(Material, void, EnableKeyword, (cv::Str), "(System.String)")
VEXRA_METHOD(Material, void, DisableKeyword, (cv::Str), "(System.String)")
VEXRA_GETTER(Material, cv::Array<System::String*>*, shaderKeywords)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
