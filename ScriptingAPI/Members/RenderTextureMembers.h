// The internal-call members of VexraEngine.RenderTexture: creation of a script's own texture, the
// temporary pool, the description's size, depth buffer, format and sRGB mode, the device surfaces
// (created, released, discarded, their contents expected to be restored), the colour and depth
// buffers, and the active target.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RenderTextureBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(RenderTexture, void, Internal_CreateRenderTexture, (VexraEngine::RenderTexture*), "(VexraEngine.RenderTexture)")
VEXRA_STATIC_METHOD(RenderTexture, VexraEngine::RenderTexture*, GetTemporary, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), "(System.Int32,System.Int32,System.Int32,VexraEngine.RenderTextureFormat,VexraEngine.RenderTextureReadWrite,System.Int32,VexraEngine.VRTextureUsage)")
VEXRA_STATIC_METHOD(RenderTexture, void, ReleaseTemporary, (VexraEngine::RenderTexture*), "(VexraEngine.RenderTexture)")
VEXRA_METHOD(RenderTexture, int32_t, Internal_GetWidth, (), "()")
VEXRA_METHOD(RenderTexture, void, Internal_SetWidth, (int32_t), "(System.Int32)")
VEXRA_METHOD(RenderTexture, int32_t, Internal_GetHeight, (), "()")
VEXRA_METHOD(RenderTexture, void, Internal_SetHeight, (int32_t), "(System.Int32)")
VEXRA_METHOD(RenderTexture, void, Internal_SetSRGBReadWrite, (bool), "(System.Boolean)")
VEXRA_PROPERTY(RenderTexture, int32_t, depth, "System.Int32")
VEXRA_PROPERTY(RenderTexture, int32_t, format, "VexraEngine.RenderTextureFormat")
VEXRA_INTERNAL_CALL(RenderTexture, bool, Create, (), "(VexraEngine.RenderTexture)")
VEXRA_INTERNAL_CALL(RenderTexture, void, Release, (), "(VexraEngine.RenderTexture)")
VEXRA_INTERNAL_CALL(RenderTexture, void, DiscardContents, (), "(VexraEngine.RenderTexture)")
VEXRA_METHOD(RenderTexture, VexraEngine::RenderBuffer, GetColorBuffer, (), "(VexraEngine.RenderBuffer&)")
VEXRA_METHOD(RenderTexture, VexraEngine::RenderBuffer, GetDepthBuffer, (), "(VexraEngine.RenderBuffer&)")
VEXRA_INTERNAL_CALL(RenderTexture, void, MarkRestoreExpected, (), "(VexraEngine.RenderTexture)")
VEXRA_STATIC_GETTER(RenderTexture, VexraEngine::RenderTexture*, active)
VEXRA_STATIC_METHOD(RenderTexture, void, set_active, (VexraEngine::RenderTexture*), "(VexraEngine.RenderTexture)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
