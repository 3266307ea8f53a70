/*
 * Turns a download record into a web request and hands its outcome back to the UI manager. Fetch
 * starts one coroutine per download on the shared instance; the coroutine sends the request, waits
 * a frame at a time and then judges the answer. Refusal at sending, a transfer error, an oversized
 * body and success all run on to the one OnNoticeListFetched call at the end, which tells them
 * apart by the failed flag.
 */
#include "Game/UI/Notices/NoticeListWebFetcher.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
void NoticeListWebFetcher::Fetch(NoticeListDownload* download)
{
    VEXRA_ASSERT(download != nullptr);
    NoticeListWebFetcher* fetcher = get_Instance();
    ++fetcher->started;
    fetcher->StartCoroutine(fetcher->FetchRoutine(download));
}

void NoticeListWebFetcher::Awake() { DontDestroyOnLoad(get_gameObject()); }

cv::Coroutine NoticeListWebFetcher::FetchRoutine(NoticeListDownload* download)
{
    using VexraEngine::Networking::DownloadHandlerBuffer;
    using VexraEngine::Networking::VexraWebRequest;
    // Stays true until a body is accepted, so the other routes report failure with an unset text.
    bool failed = true;
    cv::Str text;
    VexraWebRequest* request = nullptr;
    VexraEngine::Networking::VexraWebRequestAsyncOperation* operation = nullptr;
    try
    {
        request = VexraWebRequest::Get(download->url);
        request->set_downloadHandler(DownloadHandlerBuffer::Create());
        operation = request->SendWebRequest();
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"UIManager: the list \"{0}\" could not be requested: {1}"), download->path,
                                  error->get_Message()));
        // A coroutine cannot suspend inside a catch handler, so the null request carries the
        // failure past the block: the wait and the reading are skipped, but the yield and the
        // final answer still happen.
        request = nullptr;
    }
    // The answer goes out on a later frame, never inside the requester's own call.
    co_yield nullptr;
    if (request != nullptr)
    {
        while (operation != nullptr && !operation->get_isDone())
            co_yield nullptr;
        if (!request->get_isError())
        {
            auto* buffer = cv::Cast<DownloadHandlerBuffer>(request->get_downloadHandler());
            cv::Array<uint8_t>* data = buffer != nullptr ? buffer->get_data() : nullptr;
            const int64_t size = data != nullptr ? data->Length() : 0;
            if (size > kMaxBodyBytes)
                GameLog::Error(cv::Format(CV_LIT(u"UIManager: the list \"{0}\" is {1} bytes, more than {2}"),
                                          download->path, size, kMaxBodyBytes));
            else
            {
                failed = false;
                // An empty body is an answer too, not a failure. The buffer may be null when size
                // is 0, so it is asked for its text only above that.
                text = size > 0 ? buffer->get_text() : cv::Str();
            }
        }
        request->Dispose();
    }
    UIManager::GetInstance()->OnNoticeListFetched(download, failed, text);
}
}  // namespace Game
