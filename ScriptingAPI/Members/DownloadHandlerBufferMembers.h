// The internal-call members of VexraEngine.Networking.DownloadHandlerBuffer.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/WebRequestBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Networking
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Networking."
VEXRA_METHOD(DownloadHandlerBuffer, cv::Array<uint8_t>*, InternalGetData, (), "()")
VEXRA_METHOD(DownloadHandlerBuffer, cv::Str, InternalGetText, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
