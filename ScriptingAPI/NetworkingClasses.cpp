// The managed logic of the web classes: their factories (the native records come from the
// internal calls), the finalizers that let a record go, and the redirect resolver over curl's URL
// interface.
#include <curl/curl.h>

#include <cstdlib>

#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine::Networking
{
void DownloadHandler::Finalize()
{
    ReleaseFromFinalizer("DownloadHandler: its handler could not be released.", [&] { InternalDestroy(); });
}

void UploadHandler::Finalize()
{
    ReleaseFromFinalizer("UploadHandler: its handler could not be released.", [&] { InternalDestroy(); });
}

void VexraWebRequest::Finalize()
{
    ReleaseFromFinalizer("VexraWebRequest: its request could not be released.", [&] { InternalDestroy(); });
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create()
{
    DownloadHandlerBuffer* handler = cv::New<DownloadHandlerBuffer>();
    handler->InternalCreateBuffer();
    return handler;
}

UploadHandlerRaw* UploadHandlerRaw::Create(cv::Array<uint8_t>* data)
{
    UploadHandlerRaw* handler = cv::New<UploadHandlerRaw>();
    handler->InternalCreateRaw(data);
    return handler;
}

VexraWebRequest* VexraWebRequest::Create(cv::Str url, cv::Str method)
{
    VexraWebRequest* request = cv::New<VexraWebRequest>();
    request->InternalCreate();
    request->InternalSetUrl(url);
    if (!method.IsNull())
        request->set_method(method);
    return request;
}

VexraWebRequest* VexraWebRequest::Post(cv::Str url, cv::Array<uint8_t>* body)
{
    VexraWebRequest* request = Create(url, cv::Str("POST"));
    request->set_uploadHandler(UploadHandlerRaw::Create(body));
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    return request;
}

void VexraWebRequest::set_method(cv::Str method)
{
    static const char* const kMethods[] = {"GET", "POST", "PUT", "HEAD"};
    for (int32_t i = 0; i < 4; ++i)
        if (method == kMethods[i])
        {
            InternalSetMethod(i);
            return;
        }
    InternalSetCustomMethod(method);
}

void RegisterNetworkingClasses(cv::Image* image)
{
    cv::RegisterClass<DownloadHandler>(image);
    cv::RegisterClass<DownloadHandlerBuffer>(image);
    cv::RegisterClass<UploadHandler>(image);
    cv::RegisterClass<UploadHandlerRaw>(image);
    cv::RegisterClass<VexraWebRequestAsyncOperation>(image);
    cv::RegisterClass<VexraWebRequest>(image);
    cv::RegisterClass<VexraEngine::WWW>(image);
    cv::RegisterClass<VexraEngineInternal::WebRequestUtils>(image);
}
}  // namespace VexraEngine::Networking

namespace VexraEngine
{
WWW* WWW::Create(cv::Str url, cv::Array<uint8_t>* postData, cv::Array<System::String*>* headers)
{
    WWW* www = cv::New<WWW>();
    www->InitWWW(url, postData, headers);
    return www;
}

void WWW::Finalize()
{
    try
    {
        DestroyWWW(false);
    }
    catch (System::Exception*)
    {
        ErrorString("WWW: its download could not be released.");
    }
}
}  // namespace VexraEngine

namespace VexraEngineInternal
{
cv::Str WebRequestUtils::RedirectTo(cv::Str baseUri, cv::Str redirectUri)
{
    char* base = cv::StringToUTF8Malloc(baseUri.Get());
    char* location = cv::StringToUTF8Malloc(redirectUri.Get());
    char* resolved = nullptr;
    CURLU* url = curl_url();
    const bool ok = url != nullptr && base != nullptr && location != nullptr &&
                    curl_url_set(url, CURLUPART_URL, base, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                    curl_url_set(url, CURLUPART_URL, location, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                    curl_url_get(url, CURLUPART_URL, &resolved, 0) == CURLUE_OK;
    cv::Str result = ok ? cv::Str(resolved) : cv::Str();
    curl_free(resolved);
    curl_url_cleanup(url);
    std::free(base);
    std::free(location);
    if (!ok)
        cv::ThrowByName("System", "ArgumentException", "The redirect location cannot be resolved against the request's URL.");
    return result;
}
}  // namespace VexraEngineInternal
