/*
 * Fetches the notice list for the current language and keeps it in the panel. LoadNoticeList
 * answers at once from a kept list of that language; otherwise a download object goes to the
 * installed fetcher, and its result is handled in OnNoticeListFetched. An unusable result starts
 * another download with the default language's path, and the caller hears false only when that
 * path fails as well. noticeListRoutine holds the newest download; starting another marks the
 * earlier one stopped, and its callback is then not run.
 */
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Server/Session/LoginController.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Notices/PagedListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
NoticeListFetcher gFetcher = nullptr;
// The last refused setting, logged once.
std::u16string gRefusedAddress;

// Two digits of a date field (four for the year), as the URL's time text gives them.
void AppendDigits(std::u16string& out, int32_t value, int width)
{
    // Digits are taken from the low end and put in front, and the fixed width pads with zeros: 7
    // at width 2 gives "07".
    std::u16string digits;
    for (int i = 0; i < width; ++i, value /= 10)
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    out += digits;
}
}  // namespace

cv::Str PagedListPanel::PathFor(cv::Str language)
{
    return cv::Format(CV_LIT(u"notices/notices_{0}.json"), language);
}

void UIManager::SetNoticeListFetcher(NoticeListFetcher fetcher)
{
    gFetcher = fetcher;
}

bool PagedListPanel::IsContentAddress(cv::Str value) { return LoginController::IsServerAddress(value); }

cv::Str PagedListPanel::ContentAddress(bool restricted)
{
    // The environment picks only the built-in address; a usable setting overrides either one.
    const cv::Str fixed = restricted ? BaseAddressA() : BaseAddressB();
    const cv::Str setting = VexraEngine::PlayerPrefs::GetString(CV_LIT(kContentAddressKey), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(setting))
        return fixed;
    if (!IsContentAddress(setting))
    {
        const std::u16string refused(setting.Chars(), static_cast<size_t>(setting.Length()));
        if (refused != gRefusedAddress)
        {
            gRefusedAddress = refused;
            GameLog::Error(cv::Format(
                CV_LIT(u"UIManager: the content address setting \"{0}\" is no http or https address; the lists come from {1}"),
                setting, fixed));
        }
        return fixed;
    }
    int32_t length = setting.Length();
    // NoticeListUrl puts its own slash between base and path, so all slashes at the end are cut
    // here; the length test stops a text made of slashes only.
    while (length > 0 && setting[length - 1] == u'/')
        --length;
    return length == setting.Length() ? setting : cv::Str(cv::NewString(setting.Chars(), length));
}

cv::Str UIManager::NoticeListUrl(cv::Str path, System::DateTime now)
{
    ServerRequestManager* manager = ServerRequestManager::GetInstance();
    // Without a request manager the environment counts as not restricted.
    const cv::Str base = PagedListPanel::ContentAddress(manager != nullptr && manager->IsRestrictedEnvironment());
    // The time as yyyyMMddHHmmss: it keeps caches between the player and the server from
    // answering an old copy.
    std::u16string time;
    AppendDigits(time, now.get_Year(), 4);
    AppendDigits(time, now.get_Month(), 2);
    AppendDigits(time, now.get_Day(), 2);
    AppendDigits(time, now.get_Hour(), 2);
    AppendDigits(time, now.get_Minute(), 2);
    AppendDigits(time, now.get_Second(), 2);
    return cv::Format(CV_LIT(u"{0}/{1}?t={2}"), base, path, cv::Str(cv::NewString(time.data(), static_cast<int32_t>(time.size()))));
}

void UIManager::LoadNoticeList(cv::Delegate<void(bool)>* callback)
{
    const cv::Str language = Localization::GetLanguage();
    PagedListPanel* panel = PagedListPanel::get_Instance();
    // After a fallback the kept list carries the default language, so it is dropped here while
    // another language is current, and that language's own list is tried again.
    if (panel->listLanguage != language)
        panel->list = nullptr;
    if (panel->list != nullptr)
    {
        if (callback != nullptr)
            callback->Invoke(true);
        return;
    }
    const cv::Str path = PagedListPanel::PathFor(language);
    NoticeListRoutine(path, callback);
}

void UIManager::NoticeListRoutine(cv::Str path, cv::Delegate<void(bool)>* callback)
{
    // The older download is only marked: its answer may still come, and OnNoticeListFetched then
    // drops it.
    if (noticeListRoutine != nullptr)
        noticeListRoutine->stopped = true;
    auto* download = cv::New<NoticeListDownload>();
    download->path = path;
    download->url = NoticeListUrl(path, ServerClock::Now());
    download->callback = callback;
    // Stored before the fetch starts, because an answer can come within that call, as it does
    // without a fetcher. Stored afterwards, a finished download would stay registered.
    noticeListRoutine = download;
    StartNoticeListFetch(download);
}

void UIManager::StartNoticeListFetch(NoticeListDownload* download)
{
    VEXRA_ASSERT(download != nullptr);
    if (gFetcher == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"UIManager: no list fetcher to download \"{0}\""), download->url));
        // Reporting a failure keeps to the usual path, so the default language is still tried and
        // the caller still gets its answer.
        OnNoticeListFetched(download, true, cv::Str());
        return;
    }
    gFetcher(download);
}

void UIManager::RetryNoticeListWithDefault(cv::Str path, cv::Delegate<void(bool)>* callback)
{
    const cv::Str defaultPath = PagedListPanel::PathFor(Localization::DefaultLanguage());
    // This test ends the chain: when the default language's own path has failed, it is not
    // requested again.
    if (path != defaultPath)
    {
        NoticeListRoutine(defaultPath, callback);
        return;
    }
    if (callback != nullptr)
        callback->Invoke(false);
}

void UIManager::OnNoticeListFetched(NoticeListDownload* download, bool failed, cv::Str text)
{
    // A download answers once; a stopped one (a newer download replaced it) is dropped.
    if (download == nullptr || download->answered)
        return;
    download->answered = true;
    if (download->stopped)
        return;
    // A download with its own answer delegate gets the raw result, and neither the kept list nor
    // noticeListRoutine is touched.
    if (download->answer != nullptr)
    {
        download->answer->Invoke(failed, text);
        return;
    }
    // Cleared before the callbacks below, which may start a new download; that one must not find
    // this finished one registered.
    if (noticeListRoutine == download)
        noticeListRoutine = nullptr;
    cv::List<PagedListEntry*>* list = nullptr;
    // The empty test comes before the first character is read. A list must open with a bracket, so
    // an error page or a single JSON object counts as a failure.
    const bool usable = !failed && !cv::Str::IsNullOrEmpty(text) && text[0] == u'[';
    // The length is tested before parsing; a text that is too long leaves the list null and takes
    // the fallback, as a parse error does.
    if (usable && text.Length() > kMaxNoticeListLength)
        GameLog::Error(cv::Format(CV_LIT(u"UIManager: the list \"{0}\" is longer than {1} characters"), download->path,
                                  kMaxNoticeListLength));
    else if (usable)
    {
        try
        {
            list = JsonUtil::Deserialize<cv::List<PagedListEntry*>>(text);
        }
        catch (System::Exception* error)
        {
            GameLog::Error(cv::Format(CV_LIT(u"UIManager: the list \"{0}\" is not a list of entries: {1}"), download->path,
                                      error->get_Message()));
        }
    }
    if (list == nullptr)
    {
        RetryNoticeListWithDefault(download->path, download->callback);
        return;
    }
    // The language is the one the path was built from (the default language's after a fallback).
    PagedListPanel* panel = PagedListPanel::get_Instance();
    panel->list = list;
    panel->listLanguage = Localization::DefaultLanguage();
    // The current language is tried first, so it wins when both give the same path. A list fetched
    // by the fallback matches the second entry and is kept as the default language's.
    for (cv::Str language : {Localization::GetLanguage(), Localization::DefaultLanguage()})
        if (PagedListPanel::PathFor(language) == download->path)
        {
            panel->listLanguage = language;
            break;
        }
    if (download->callback != nullptr)
        download->callback->Invoke(true);
}
}  // namespace Game
