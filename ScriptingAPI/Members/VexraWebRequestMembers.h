// The internal-call members of VexraEngine.Networking.VexraWebRequest.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/WebRequestBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Networking
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Networking."
// VexraWebRequest::Create calls InternalCreate before it sets the URL or the method, and the
// finalizer calls InternalDestroy. InternalSetMethod takes an index from 0 to 3, which set_method
// finds in its table of GET, POST, PUT and HEAD; another method goes as text through
// InternalSetCustomMethod. InternalSetUrl is given the URL after set_url has normalized it.
VEXRA_METHOD(VexraWebRequest, void, InternalCreate, (), "()")
VEXRA_METHOD(VexraWebRequest, void, InternalDestroy, (), "()")
VEXRA_METHOD(VexraWebRequest, VexraEngine::Networking::VexraWebRequestAsyncOperation*, InternalBegin, (), "()")
VEXRA_METHOD(VexraWebRequest, void, InternalSetMethod, (int32_t), "(System.Int32)")
VEXRA_METHOD(VexraWebRequest, void, InternalSetCustomMethod, (cv::Str), "(System.String)")
VEXRA_METHOD(VexraWebRequest, void, InternalSetUrl, (cv::Str), "(System.String)")
VEXRA_GETTER(VexraWebRequest, bool, isError)
VEXRA_METHOD(VexraWebRequest, VexraEngine::Networking::UploadHandler*, GetUploadHandler, (), "()")
VEXRA_SETTER(VexraWebRequest, VexraEngine::Networking::UploadHandler*, uploadHandler, "VexraEngine.Networking.UploadHandler")
VEXRA_METHOD(VexraWebRequest, VexraEngine::Networking::DownloadHandler*, GetDownloadHandler, (), "()")
VEXRA_PROPERTY(VexraWebRequest, VexraEngine::Networking::DownloadHandler*, downloadHandler, "VexraEngine.Networking.DownloadHandler")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
