// The internal-call members of VexraEngine.RectOffset: the native offset's creation and release,
// its four edges and sums, and a rectangle grown or shrunk by it.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GradientRectOffsetBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(RectOffset, void, Init, (), "()")
VEXRA_METHOD(RectOffset, void, Cleanup, (), "()")
VEXRA_PROPERTY(RectOffset, int32_t, left, "System.Int32")
VEXRA_PROPERTY(RectOffset, int32_t, right, "System.Int32")
VEXRA_PROPERTY(RectOffset, int32_t, top, "System.Int32")
VEXRA_PROPERTY(RectOffset, int32_t, bottom, "System.Int32")
VEXRA_GETTER(RectOffset, int32_t, horizontal)
VEXRA_GETTER(RectOffset, int32_t, vertical)
VEXRA_INTERNAL_CALL(RectOffset, Rectf, Add, (Rectf), "(VexraEngine.RectOffset,VexraEngine.Rect&,VexraEngine.Rect&)")
VEXRA_INTERNAL_CALL(RectOffset, Rectf, Remove, (Rectf), "(VexraEngine.RectOffset,VexraEngine.Rect&,VexraEngine.Rect&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
