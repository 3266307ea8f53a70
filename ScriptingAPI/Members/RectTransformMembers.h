// The internal-call members of VexraEngine.RectTransform.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TransformBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_GETTER(RectTransform, Rectf, rect, "VexraEngine.Rect")
VEXRA_STRUCT_PROPERTY(RectTransform, Vector2f, anchorMin, "VexraEngine.Vector2")
VEXRA_STRUCT_PROPERTY(RectTransform, Vector2f, anchorMax, "VexraEngine.Vector2")
VEXRA_STRUCT_PROPERTY(RectTransform, Vector2f, anchoredPosition, "VexraEngine.Vector2")
VEXRA_STRUCT_PROPERTY(RectTransform, Vector2f, sizeDelta, "VexraEngine.Vector2")
VEXRA_STRUCT_PROPERTY(RectTransform, Vector2f, pivot, "VexraEngine.Vector2")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
