// The internal-call members of VexraEngine.SystemInfo (the operating system's text and the device model).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, operatingSystem)
VEXRA_STATIC_GETTER(SystemInfo, cv::Str, deviceModel)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
