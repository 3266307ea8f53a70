#include "Runtime/Platform/WebConnection/CurlEntryPoints.h"

#include <mutex>
#include <string>

#include "Kits/SharedLibrary/SharedLibrary.h"
#include "Runtime/Core/Startup/Log.h"

namespace
{
// The entries of a process without libcurl: each fails as curl does for a missing handle.
namespace missing
{
CURLcode GlobalInit(long) { return CURLE_FAILED_INIT; }
curl_version_info_data* VersionInfo(CURLversion) { return nullptr; }
CURL* EasyInit() { return nullptr; }
CURLcode EasySetopt(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode EasyGetinfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }
CURLcode EasyPause(CURL*, int) { return CURLE_FAILED_INIT; }
void EasyCleanup(CURL*) {}
const char* EasyStrerror(CURLcode) { return "libcurl could not be loaded"; }
CURLM* MultiInit() { return nullptr; }
CURLMcode MultiHandle(CURLM*, CURL*) { return CURLM_BAD_HANDLE; }
CURLMcode MultiPerform(CURLM*, int* running)
{
    if (running != nullptr)
        *running = 0;
    return CURLM_BAD_HANDLE;
}
CURLMcode MultiPoll(CURLM*, struct curl_waitfd*, unsigned int, int, int* count)
{
    if (count != nullptr)
        *count = 0;
    return CURLM_BAD_HANDLE;
}
CURLMcode MultiOnly(CURLM*) { return CURLM_BAD_HANDLE; }
CURLMsg* MultiInfoRead(CURLM*, int* queued)
{
    if (queued != nullptr)
        *queued = 0;
    return nullptr;
}
CURLU* Url() { return nullptr; }
CURLUcode UrlSet(CURLU*, CURLUPart, const char*, unsigned int) { return CURLUE_BAD_HANDLE; }
CURLUcode UrlGet(const CURLU*, CURLUPart, char** content, unsigned int)
{
    if (content != nullptr)
        *content = nullptr;
    return CURLUE_BAD_HANDLE;
}
void UrlCleanup(CURLU*) {}
void Free(void*) {}
curl_slist* SlistAppend(curl_slist*, const char*) { return nullptr; }
void SlistFreeAll(curl_slist*) {}
}  // namespace missing

constexpr CurlEntryPoints kMissingCurl = {
    &missing::GlobalInit,  &missing::VersionInfo,  &missing::EasyInit,      &missing::EasySetopt,
    &missing::EasyGetinfo, &missing::EasyPause,    &missing::EasyCleanup,   &missing::EasyStrerror,
    &missing::MultiInit,   &missing::MultiHandle,  &missing::MultiHandle,   &missing::MultiPerform,
    &missing::MultiPoll,   &missing::MultiOnly,    &missing::MultiInfoRead, &missing::MultiOnly,
    &missing::Url,         &missing::UrlSet,       &missing::UrlGet,        &missing::UrlCleanup,
    &missing::Free,        &missing::SlistAppend,  &missing::SlistFreeAll,
};

CurlEntryPoints s_Curl = kMissingCurl;
bool s_CurlAvailable = false;

// Every entry by its exported name, or the missing entries with the reason in failure.
bool LookUpCurl(CurlEntryPoints& table, std::string& failure)
{
    void* library = sharedlib::Open("libcurl.so.4", failure);
    if (library == nullptr)
        return false;
    sharedlib::EntryLookup look(&library, 1, failure);
    look(table.global_init, "curl_global_init");
    look(table.version_info, "curl_version_info");
    look(table.easy_init, "curl_easy_init");
    look(table.easy_setopt, "curl_easy_setopt");
    look(table.easy_getinfo, "curl_easy_getinfo");
    look(table.easy_pause, "curl_easy_pause");
    look(table.easy_cleanup, "curl_easy_cleanup");
    look(table.easy_strerror, "curl_easy_strerror");
    look(table.multi_init, "curl_multi_init");
    look(table.multi_add_handle, "curl_multi_add_handle");
    look(table.multi_remove_handle, "curl_multi_remove_handle");
    look(table.multi_perform, "curl_multi_perform");
    look(table.multi_poll, "curl_multi_poll");
    look(table.multi_wakeup, "curl_multi_wakeup");
    look(table.multi_info_read, "curl_multi_info_read");
    look(table.multi_cleanup, "curl_multi_cleanup");
    look(table.url, "curl_url");
    look(table.url_set, "curl_url_set");
    look(table.url_get, "curl_url_get");
    look(table.url_cleanup, "curl_url_cleanup");
    look(table.free, "curl_free");
    look(table.slist_append, "curl_slist_append");
    look(table.slist_free_all, "curl_slist_free_all");
    return look.Complete();
}

void OpenCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CurlEntryPoints table = kMissingCurl;
        std::string failure;
        if (LookUpCurl(table, failure))
        {
            s_Curl = table;
            s_CurlAvailable = true;
            return;
        }
        ErrorString(("libcurl could not be loaded: " + failure).c_str());
    });
}
}  // namespace

const CurlEntryPoints& Curl()
{
    OpenCurlOnce();
    return s_Curl;
}

bool CurlAvailable()
{
    OpenCurlOnce();
    return s_CurlAvailable;
}
