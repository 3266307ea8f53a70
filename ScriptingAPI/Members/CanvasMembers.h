// The internal-call members of VexraEngine.Canvas: the effective render mode, root, camera, scale,
// pixel perfection, order and sorting values, and the default UI materials.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/UIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(Canvas, int32_t, renderMode)
VEXRA_GETTER(Canvas, bool, isRootCanvas)
VEXRA_GETTER(Canvas, VexraEngine::Camera*, worldCamera)
VEXRA_PROPERTY(Canvas, float, scaleFactor, "System.Single")
VEXRA_PROPERTY(Canvas, float, referencePixelsPerUnit, "System.Single")
VEXRA_GETTER(Canvas, bool, pixelPerfect)
VEXRA_GETTER(Canvas, int32_t, renderOrder)
VEXRA_PROPERTY(Canvas, bool, overrideSorting, "System.Boolean")
VEXRA_PROPERTY(Canvas, int32_t, sortingOrder, "System.Int32")
VEXRA_PROPERTY(Canvas, int32_t, sortingLayerID, "System.Int32")
VEXRA_GETTER(Canvas, int32_t, targetDisplay)
VEXRA_GETTER(Canvas, VexraEngine::Canvas*, rootCanvas)
VEXRA_STATIC_METHOD(Canvas, VexraEngine::Material*, GetDefaultCanvasMaterial, (), "()")
VEXRA_STATIC_METHOD(Canvas, VexraEngine::Material*, GetETC1SupportedCanvasMaterial, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
