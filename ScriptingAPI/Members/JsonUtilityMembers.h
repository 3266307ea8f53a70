// The internal-call members of VexraEngine.JsonUtility.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/JsonUtilityBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(JsonUtility, System::Object*, FromJson, (cv::Str, System::Type*), "(System.String,System.Type)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
