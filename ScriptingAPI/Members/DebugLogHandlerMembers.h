// The internal-call members of VexraEngine.DebugLogHandler.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/DebugBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(DebugLogHandler, void, Internal_Log, (VexraEngine::LogType, cv::Str, System::Object*), "(VexraEngine.LogType,System.String,VexraEngine.Object)")
VEXRA_STATIC_METHOD(DebugLogHandler, void, Internal_LogException, (System::Exception*, System::Object*), "(System.Exception,VexraEngine.Object)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
