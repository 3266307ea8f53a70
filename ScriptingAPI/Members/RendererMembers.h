// The internal-call members of VexraEngine.Renderer: enabled, the shadow settings, the renderer's
// own and shared materials (one or all slots), the world bounds, the property block and the
// sorting layer and order.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Renderer, bool, enabled, "System.Boolean")
VEXRA_SETTER(Renderer, int32_t, shadowCastingMode, "VexraEngine.Rendering.ShadowCastingMode")
VEXRA_SETTER(Renderer, bool, receiveShadows, "System.Boolean")
VEXRA_PROPERTY(Renderer, VexraEngine::Material*, material, "VexraEngine.Material")
VEXRA_PROPERTY(Renderer, VexraEngine::Material*, sharedMaterial, "VexraEngine.Material")
VEXRA_PROPERTY(Renderer, cv::Array<VexraEngine::Material*>*, materials, "VexraEngine.Material[]")
VEXRA_PROPERTY(Renderer, cv::Array<VexraEngine::Material*>*, sharedMaterials, "VexraEngine.Material[]")
VEXRA_STRUCT_GETTER(Renderer, AABB, bounds, "VexraEngine.Bounds")
VEXRA_METHOD(Renderer, void, SetPropertyBlock, (VexraEngine::MaterialPropertyBlock*), "(VexraEngine.MaterialPropertyBlock)")
VEXRA_PROPERTY(Renderer, cv::Str, sortingLayerName, "System.String")
VEXRA_PROPERTY(Renderer, int32_t, sortingLayerID, "System.Int32")
VEXRA_PROPERTY(Renderer, int32_t, sortingOrder, "System.Int32")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
