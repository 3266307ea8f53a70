// The internal-call members of VexraEngine.Networking.UploadHandlerRaw.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/WebRequestBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Networking
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Networking."
VEXRA_METHOD(UploadHandlerRaw, void, InternalCreateRaw, (cv::Array<uint8_t>*), "(System.Byte[])")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
