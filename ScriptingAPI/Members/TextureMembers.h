// The internal-call members of VexraEngine.Texture: the data size, the sampling settings and the
// texel size, common to every texture.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Texture2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Texture, int32_t, Internal_GetWidth, (VexraEngine::Texture*), "(VexraEngine.Texture)")
VEXRA_STATIC_METHOD(Texture, int32_t, Internal_GetHeight, (VexraEngine::Texture*), "(VexraEngine.Texture)")
VEXRA_SETTER(Texture, int32_t, filterMode, "VexraEngine.FilterMode")
VEXRA_SETTER(Texture, int32_t, anisoLevel, "System.Int32")
VEXRA_PROPERTY(Texture, int32_t, wrapMode, "VexraEngine.TextureWrapMode")
VEXRA_STRUCT_GETTER(Texture, Vector2f, texelSize, "VexraEngine.Vector2")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
