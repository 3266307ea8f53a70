// The internal-call members of VexraEngine.CanvasRenderer: what one UI element draws (colour, clip
// rectangle, materials and pop materials, textures, mesh, cull) and the depth and move state the
// UI framework reads back; the conversions between a vertex list and attribute streams.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/UIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// This prefix does not reach the signature strings below. They spell every parameter type in full,
// such as VexraEngine.Material, so a renamed type has to be changed in each string that mentions
// it.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// SetColor, GetColor and EnableRectClipping list the renderer as the first managed parameter and
// pass their struct by reference. GetColor therefore has an empty C++ list and returns the colour,
// while its managed string still shows Color&. The stream conversions at the end take only
// System::Object pointers, seven to split vertices, two for indices and eight to create a stream.
// Their signatures cannot tell one list from another, so swapped arguments would still match, and
// the order must agree between the managed caller and the native body.
VEXRA_INTERNAL_CALL(CanvasRenderer, void, SetColor, (ColorRGBAf), "(VexraEngine.CanvasRenderer,VexraEngine.Color&)")
VEXRA_INTERNAL_CALL(CanvasRenderer, ColorRGBAf, GetColor, (), "(VexraEngine.CanvasRenderer,VexraEngine.Color&)")
VEXRA_INTERNAL_CALL(CanvasRenderer, void, EnableRectClipping, (Rectf), "(VexraEngine.CanvasRenderer,VexraEngine.Rect&)")
VEXRA_METHOD(CanvasRenderer, void, DisableRectClipping, (), "()")
VEXRA_SETTER(CanvasRenderer, bool, hasPopInstruction, "System.Boolean")
VEXRA_PROPERTY(CanvasRenderer, int32_t, materialCount, "System.Int32")
VEXRA_METHOD(CanvasRenderer, void, SetMaterial, (VexraEngine::Material*, int32_t), "(VexraEngine.Material,System.Int32)")
VEXRA_SETTER(CanvasRenderer, int32_t, popMaterialCount, "System.Int32")
VEXRA_METHOD(CanvasRenderer, void, SetPopMaterial, (VexraEngine::Material*, int32_t), "(VexraEngine.Material,System.Int32)")
VEXRA_METHOD(CanvasRenderer, void, SetTexture, (VexraEngine::Texture*), "(VexraEngine.Texture)")
VEXRA_METHOD(CanvasRenderer, void, SetAlphaTexture, (VexraEngine::Texture*), "(VexraEngine.Texture)")
VEXRA_METHOD(CanvasRenderer, void, SetMesh, (VexraEngine::Mesh*), "(VexraEngine.Mesh)")
VEXRA_METHOD(CanvasRenderer, void, Clear, (), "()")
VEXRA_PROPERTY(CanvasRenderer, bool, cull, "System.Boolean")
VEXRA_GETTER(CanvasRenderer, int32_t, absoluteDepth)
VEXRA_GETTER(CanvasRenderer, bool, hasMoved)
VEXRA_STATIC_METHOD(CanvasRenderer, void, SplitUIVertexStreamsInternal, (System::Object*, System::Object*, System::Object*, System::Object*, System::Object*, System::Object*, System::Object*), "(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)")
VEXRA_STATIC_METHOD(CanvasRenderer, void, SplitIndiciesStreamsInternal, (System::Object*, System::Object*), "(System.Object,System.Object)")
VEXRA_STATIC_METHOD(CanvasRenderer, void, CreateUIVertexStreamInternal, (System::Object*, System::Object*, System::Object*, System::Object*, System::Object*, System::Object*, System::Object*, System::Object*), "(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
