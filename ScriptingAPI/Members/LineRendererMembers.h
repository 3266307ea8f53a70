// The internal-call members of VexraEngine.LineRenderer: the start and end widths, the point
// count (under its current and its older name), one point and the points from an array.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LineRendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(LineRenderer, float, startWidth, "System.Single")
VEXRA_SETTER(LineRenderer, float, endWidth, "System.Single")
VEXRA_SETTER(LineRenderer, int32_t, positionCount, "System.Int32")
VEXRA_SETTER(LineRenderer, int32_t, numPositions, "System.Int32")
VEXRA_INTERNAL_CALL(LineRenderer, void, SetPosition, (int32_t, Vector3f), "(VexraEngine.LineRenderer,System.Int32,VexraEngine.Vector3&)")
VEXRA_METHOD(LineRenderer, void, SetPositions, (cv::Array<Vector3f>*), "(VexraEngine.Vector3[])")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
