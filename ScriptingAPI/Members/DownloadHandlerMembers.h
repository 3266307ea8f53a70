// The internal-call members of VexraEngine.Networking.DownloadHandler.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/WebRequestBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Networking
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Networking."
VEXRA_METHOD(DownloadHandler, void, InternalCreateBuffer, (), "()")
VEXRA_METHOD(DownloadHandler, void, InternalDestroy, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
