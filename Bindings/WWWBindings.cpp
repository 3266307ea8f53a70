// The native side of VexraEngine.WWW: the managed object holds one reference of its download in
// its first field; DestroyWWW (Dispose, or the finalizer without cancelling) gives it up once (a
// cancelling one through a delayed call on the main thread, WWW::Dispose).
// The body and its text are there once the download is done (empty before); GetTexture makes a
// new texture of the body through the image decoders.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Networking/WebRequestErrors.h"
#include "Runtime/Platform/WebConnection/WWWConnection.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
void*& WWWField(ScriptingObject* self)
{
    return static_cast<VexraEngine::WWW*>(self)->m_Ptr;
}

WWW& GetWWW(ScriptingObject* self)
{
    WWW* www = self != nullptr ? static_cast<WWW*>(WWWField(self)) : nullptr;
    if (www == nullptr)
        Scripting::RaiseNullReferenceException("WWW class has already been disposed.");
    return *www;
}
}  // namespace

namespace
{
// The header pairs (a trailing name without its value is dropped; a name given twice keeps the
// last value) into the map; 0, or the error code of the first pair refused: 32 for a name that is
// not a token, 33 for a value with a bare CR or LF (a header line of its own) or another byte
// that may not appear there.
int32_t CollectHeaders(System::Array* headers, HeaderMap& map)
{
    cv::Array<System::String*>* pairs = cv::ArrayCast<System::String*>(headers);
    if (pairs == nullptr)
        return 0;
    for (int32_t i = 0; i + 1 < pairs->Length(); i += 2)
    {
        const core::string name = Scripting::StringToCoreString((*pairs)[i]);
        const core::string value = Scripting::StringToCoreString((*pairs)[i + 1]);
        if (!HeaderHelper::IsValidHeaderName(name.c_str()))
            return kWebErrorHeaderNameContainsInvalidCharacters;
        if (!HeaderHelper::IsValidHeaderValue(value.c_str(), false))
            return kWebErrorHeaderValueContainsInvalidCharacters;
        HeaderHelper::AddHeader(map, name.c_str(), value.c_str(), true);
    }
    return 0;
}
}  // namespace

// A refused header fails the download before anything is sent: the error is the code's text,
// logged once.
void WWW_InitWWW(ScriptingObject* self, System::String* url, System::Array* postData, System::Array* headers)
{
    HeaderMap map;
    const int32_t refused = CollectHeaders(headers, map);
    const core::string text = Scripting::StringToCoreString(url);
    if (refused != 0)
    {
        const char* reason = GetWebErrorString(refused);
        ErrorString(Format("WWW: %s (%s)", reason, WWWURLWithoutUserInfo(text.c_str()).c_str()).c_str());
        WWWField(self) = WWW::CreateFailed(text.c_str(), reason);
        return;
    }
    const void* body = postData != nullptr ? postData->Data() : nullptr;
    const int32_t length = postData != nullptr ? postData->Length() : -1;
    WWWField(self) = WWW::Create(text.c_str(), body, length, map, false, 0, 0, 0);
}

void WWW_DestroyWWW(ScriptingObject* self, int32_t cancel)
{
    WWW* www = self != nullptr ? static_cast<WWW*>(WWWField(self)) : nullptr;
    if (www == nullptr)
        return;
    WWWField(self) = nullptr;
    WWW::Dispose(www, cancel != 0);
}

int32_t WWW_get_isDone(ScriptingObject* self) { return GetWWW(self).IsDone() ? 1 : 0; }

System::String* WWW_get_error(ScriptingObject* self)
{
    const char* error = GetWWW(self).GetError();
    return error != nullptr ? Scripting::NewString(error) : nullptr;
}

System::Array* WWW_get_bytes(ScriptingObject* self)
{
    WWW& www = GetWWW(self);
    const size_t size = www.GetData() != nullptr ? www.GetSize() : 0;
    const int32_t length = size < 0x7FFFFFFFu ? static_cast<int32_t>(size) : 0;
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(length);
    if (length != 0)
        std::memcpy(bytes->Elements(), www.GetData(), static_cast<size_t>(length));
    return bytes;
}

System::String* WWW_get_text(ScriptingObject* self)
{
    WWW& www = GetWWW(self);
    const uint8_t* data = www.GetData();
    return Scripting::NewStringWithLength(data != nullptr ? reinterpret_cast<const char*>(data) : "",
                                          data != nullptr ? www.GetSize() : 0);
}

System::String* WWW_get_responseHeadersString(ScriptingObject* self)
{
    return Scripting::NewString(GetWWW(self).GetResponseHeaders().c_str());
}

float WWW_get_progress(ScriptingObject* self) { return GetWWW(self).GetProgress(); }
float WWW_get_uploadProgress(ScriptingObject* self) { return GetWWW(self).GetUploadProgress(); }

int32_t WWW_get_bytesDownloaded(ScriptingObject* self)
{
    const size_t size = GetWWW(self).GetPartialSize();
    return size < 0x7FFFFFFFu ? static_cast<int32_t>(size) : 0x7FFFFFFF;
}

System::String* WWW_get_url(ScriptingObject* self) { return Scripting::NewString(GetWWW(self).GetUrl()); }

ScriptingObject* WWW_GetTexture(ScriptingObject* self, int32_t markNonReadable)
{
    return Scripting::WrapperForObject(GetWWW(self).GetTexture(markNonReadable != 0));
}
