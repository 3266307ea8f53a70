#pragma once
// The paged list panel's class-wide state, in its least form until the panel itself is built: the
// list of entries downloaded for one language, that language, the two content addresses and the
// path of a language's list file. UIManager::LoadNoticeList fills it. Main thread only.
//
//     cv::Str path = Game::PagedListPanel::PathFor(CV_LIT(u"ja"));   // "notices/notices_ja.json"
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// One entry of a downloaded list, as the list file's JSON object gives it (absent members keep
// these defaults).
class PagedListEntry final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str title;
    cv::Str body;
    cv::Str start;
    cv::Str end;
    CV_CLASS(PagedListEntry, System::Object, CV_SERIALIZED(id, title, body, start, end));
};

class PagedListPanel final : public LazySingleton<PagedListPanel>
{
public:
    // The content server's address in the restricted environments (501, 502) and in every other.
    static cv::Str BaseAddressA() { return CV_LIT(u"http://127.0.0.1:8089/content"); }
    static cv::Str BaseAddressB() { return CV_LIT(u"http://127.0.0.1:8088/content"); }
    // The path of the list file of a language code.
    static cv::Str PathFor(cv::Str language);

    // The downloaded list (null before one is), and the language whose path it came from.
    cv::List<PagedListEntry*>* list = nullptr;
    cv::Str listLanguage;
    CV_CLASS(PagedListPanel, LazySingleton<PagedListPanel>, CV_NONSERIALIZED(list, listLanguage));
};
}  // namespace Game
