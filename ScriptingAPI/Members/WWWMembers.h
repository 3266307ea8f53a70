// The internal-call members of VexraEngine.WWW.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/WWWBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// WWW::Create calls InitWWW straight after allocating the object, and the finalizer calls
// DestroyWWW with false. The string from responseHeadersString is one block of text, which
// get_responseHeaders splits into a dictionary, and only once isDone is true.
VEXRA_METHOD(WWW, void, InitWWW, (cv::Str, cv::Array<uint8_t>*, cv::Array<System::String*>*), "(System.String,System.Byte[],System.String[])")
VEXRA_METHOD(WWW, void, DestroyWWW, (bool), "(System.Boolean)")
VEXRA_GETTER(WWW, bool, isDone)
VEXRA_GETTER(WWW, cv::Str, error)
VEXRA_GETTER(WWW, cv::Array<uint8_t>*, bytes)
VEXRA_GETTER(WWW, cv::Str, text)
VEXRA_GETTER(WWW, cv::Str, responseHeadersString)
VEXRA_GETTER(WWW, float, progress)
VEXRA_GETTER(WWW, float, uploadProgress)
VEXRA_GETTER(WWW, int32_t, bytesDownloaded)
VEXRA_GETTER(WWW, cv::Str, url)
VEXRA_METHOD(WWW, VexraEngine::Texture2D*, GetTexture, (bool), "(System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
