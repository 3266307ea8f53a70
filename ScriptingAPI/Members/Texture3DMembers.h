// The internal-call members of VexraEngine.Texture3D: creation, the CPU pixels of a level and the
// upload.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Texture2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Texture3D, void, SetPixels, (cv::Array<ColorRGBAf>*, int32_t), "(VexraEngine.Color[],System.Int32)")
VEXRA_METHOD(Texture3D, void, Apply, (bool, bool), "(System.Boolean,System.Boolean)")
VEXRA_STATIC_METHOD(Texture3D, void, Internal_Create, (VexraEngine::Texture3D*, int32_t, int32_t, int32_t, int32_t, bool), "(VexraEngine.Texture3D,System.Int32,System.Int32,System.Int32,VexraEngine.TextureFormat,System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
