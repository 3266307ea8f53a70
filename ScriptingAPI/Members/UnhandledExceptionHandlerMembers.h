// The internal-call members of VexraEngine.UnhandledExceptionHandler.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/DebugBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(UnhandledExceptionHandler, void, NativeUnhandledExceptionHandler, (cv::Str, cv::Str, cv::Str), "(System.String,System.String,System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
