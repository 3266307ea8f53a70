#pragma once
// The localised list's fetcher over the engine's web request: each download is a GET of its URL
// into a memory buffer, run by a coroutine of the one fetcher behaviour (made on first use and kept
// across scene loads, so a scene change does not leave a requester waiting), and answered through
// UIManager::OnNoticeListFetched on a later frame: failed when the request failed (no peer, a
// broken transfer) or the body is larger than three bytes a character of the list's cap (no UTF-8
// text that long fits the cap; such a body is refused undecoded, logged), else the body's text.
// An answer of another status than 200 is read like any other: its text is not a list, so the
// download falls back. InstallUiHooks sets it as the UI manager's fetcher.
//
//     UIManager::SetNoticeListFetcher(&NoticeListWebFetcher::Fetch);
//
// Main thread only.
#include <cstdint>

#include "Game/Common/BehaviourSingleton.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Coroutine.h"

namespace Game
{
class NoticeListWebFetcher final : public BehaviourSingleton<NoticeListWebFetcher>
{
public:
    static constexpr int64_t kMaxBodyBytes = UIManager::kMaxNoticeListLength * 3;

    // The UI manager's fetcher: starts the download's request.
    static void Fetch(NoticeListDownload* download);
    // How many requests were started (tests).
    int32_t started = 0;

    void Awake();
    cv::Coroutine FetchRoutine(NoticeListDownload* download);

    CV_CLASS(NoticeListWebFetcher, BehaviourSingleton<NoticeListWebFetcher>, CV_NONSERIALIZED(started),
             CV_METHODS(Awake));
};
}  // namespace Game
