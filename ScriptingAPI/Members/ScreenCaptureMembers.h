// The internal-call members of VexraEngine.ScreenCapture: a screenshot of the frame being drawn.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ScreenCaptureBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(ScreenCapture, void, CaptureScreenshot, (cv::Str, int32_t), "(System.String,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
