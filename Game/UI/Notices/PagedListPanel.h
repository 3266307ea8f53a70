#pragma once
// The paged list panel's class-wide state, in its least form until the panel itself is built: the
// list of entries downloaded for one language, that language, the content server's address and the
// path of a language's list file. UIManager::LoadNoticeList fills it. Main thread only.
//
//     cv::Str path = Game::PagedListPanel::PathFor(CV_LIT(u"ja"));   // "notices/notices_ja.json"
//
// The content server's address is the player preference kContentAddressKey when it holds an
// "http://" or "https://" address with a host (its trailing '/' dropped; the player's command line
// sets it as "-content_address URL"), else the fixed address of the environment: A in the
// restricted environments (501, 502), B in every other. A value of another form is logged once and
// the fixed address is used: the downloaded lists are never fetched from a file or another scheme.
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
    static constexpr char16_t kContentAddressKey[] = u"content_address";
    // The content server's address the lists are downloaded from (see above).
    static cv::Str ContentAddress(bool restricted);
    // The setting's value as an address: false for anything but "http://" or "https://" and a host.
    static bool IsContentAddress(cv::Str value);
    // The path of the list file of a language code.
    static cv::Str PathFor(cv::Str language);

    // The downloaded list (null before one is), and the language whose path it came from.
    cv::List<PagedListEntry*>* list = nullptr;
    cv::Str listLanguage;
    CV_CLASS(PagedListPanel, LazySingleton<PagedListPanel>, CV_NONSERIALIZED(list, listLanguage));
};
}  // namespace Game
