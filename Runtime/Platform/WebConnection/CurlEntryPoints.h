#pragma once
// libcurl's entry points, opened when first asked for rather than linked: the library and the many
// it needs (TLS, Kerberos, LDAP, SSH, IDN) cost a process start several milliseconds of loading
// and initialisers, and the player starts without a web request. The first call to Curl() opens
// "libcurl.so.4" and looks every entry up; from then on the table stays (the library is never
// closed). Any thread.
//
//     CURL* easy = Curl().easy_init();
//     Curl().easy_setopt(easy, CURLOPT_URL, url);
//
// When the library or an entry is missing, CurlAvailable() is false, one error names what failed
// ("libcurl could not be loaded: <reason>", through the engine's log), and every entry is one
// that fails as curl does for a missing handle (null handles, CURLE_FAILED_INIT, CURLM_BAD_HANDLE,
// CURLUE_BAD_HANDLE; the cleanups do nothing), so callers fail their request cleanly.
#include <curl/curl.h>

struct CurlEntryPoints
{
    CURLcode (*global_init)(long flags);
    curl_version_info_data* (*version_info)(CURLversion age);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    CURLcode (*easy_pause)(CURL* easy, int bitmask);
    void (*easy_cleanup)(CURL* easy);
    const char* (*easy_strerror)(CURLcode code);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd* extra, unsigned int extraCount, int timeoutMs, int* count);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLU* (*url)();
    CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags);
    CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** content, unsigned int flags);
    void (*url_cleanup)(CURLU* url);
    void (*free)(void* pointer);
    struct curl_slist* (*slist_append)(struct curl_slist* list, const char* text);
    void (*slist_free_all)(struct curl_slist* list);
};

const CurlEntryPoints& Curl();
bool CurlAvailable();
