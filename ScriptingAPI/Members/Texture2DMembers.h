// The internal-call members of VexraEngine.Texture2D: creation, the CPU pixels (single pixels,
// rectangles of colours, bilinear samples, whole levels as Color32), loading an encoded image,
// the upload, reading the render target back, PNG encoding and the built-in white texture.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Texture2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Texture2D, void, Internal_Create, (VexraEngine::Texture2D*, int32_t, int32_t, int32_t, bool, bool, void*), "(VexraEngine.Texture2D,System.Int32,System.Int32,VexraEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)")
VEXRA_INTERNAL_CALL(Texture2D, void, SetPixel, (int32_t, int32_t, ColorRGBAf), "(VexraEngine.Texture2D,System.Int32,System.Int32,VexraEngine.Color&)")
VEXRA_INTERNAL_CALL(Texture2D, ColorRGBAf, GetPixelBilinear, (float, float), "(VexraEngine.Texture2D,System.Single,System.Single,VexraEngine.Color&)")
VEXRA_METHOD(Texture2D, void, SetPixels, (int32_t, int32_t, int32_t, int32_t, cv::Array<ColorRGBAf>*, int32_t), "(System.Int32,System.Int32,System.Int32,System.Int32,VexraEngine.Color[],System.Int32)")
VEXRA_METHOD(Texture2D, cv::Array<ColorRGBAf>*, GetPixels, (int32_t, int32_t, int32_t, int32_t, int32_t), "(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)")
VEXRA_METHOD(Texture2D, cv::Array<ColorRGBA32>*, GetPixels32, (int32_t), "(System.Int32)")
VEXRA_METHOD(Texture2D, void, SetPixels32, (cv::Array<ColorRGBA32>*, int32_t), "(VexraEngine.Color32[],System.Int32)")
VEXRA_METHOD(Texture2D, bool, LoadImage, (cv::Array<uint8_t>*, bool), "(System.Byte[],System.Boolean)")
VEXRA_METHOD(Texture2D, void, Apply, (bool, bool), "(System.Boolean,System.Boolean)")
VEXRA_INTERNAL_CALL(Texture2D, void, ReadPixels, (Rectf, int32_t, int32_t, bool), "(VexraEngine.Texture2D,VexraEngine.Rect&,System.Int32,System.Int32,System.Boolean)")
VEXRA_METHOD(Texture2D, cv::Array<uint8_t>*, EncodeToPNG, (), "()")
VEXRA_STATIC_GETTER(Texture2D, VexraEngine::Texture2D*, whiteTexture)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
