// The internal-call members of VexraEngine.MaterialPropertyBlock: the native sheet's creation and
// release, and a texture property.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(MaterialPropertyBlock, void, InitBlock, (), "()")
VEXRA_METHOD(MaterialPropertyBlock, void, DestroyBlock, (), "()")
VEXRA_METHOD(MaterialPropertyBlock, void, SetTextureImpl, (int32_t, VexraEngine::Texture*), "(System.Int32,VexraEngine.Texture)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
