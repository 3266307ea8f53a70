// The internal-call members of VexraEngine.RectTransformUtility: the hit test of a rect transform
// against a screen point (camera may be null) and the snapping of a point and of a rect transform's
// rectangle to a canvas's pixel grid. Null or destroyed objects cross as null.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RectTransformUtilityBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(RectTransformUtility, bool, RectangleContainsScreenPoint, (VexraEngine::RectTransform*, Vector2f, VexraEngine::Camera*), "(VexraEngine.RectTransform,VexraEngine.Vector2&,VexraEngine.Camera)")
VEXRA_STATIC_INTERNAL_CALL(RectTransformUtility, Vector2f, PixelAdjustPoint, (Vector2f, VexraEngine::Transform*, VexraEngine::Canvas*), "(VexraEngine.Vector2&,VexraEngine.Transform,VexraEngine.Canvas,VexraEngine.Vector2&)")
VEXRA_STATIC_INTERNAL_CALL(RectTransformUtility, Rectf, PixelAdjustRect, (VexraEngine::RectTransform*, VexraEngine::Canvas*), "(VexraEngine.RectTransform,VexraEngine.Canvas,VexraEngine.Rect&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
