#pragma once
// The notices the server pushes, as ready localised one-line texts: each is kept in arrival order
// for the log screen (HasNotices, TakeNext) and, but for the count's, shown at once in the UI
// manager's notice banner. A player's notice is "{sender}: {text}" (no sender: the text alone); the typed notices 101 to 103
// are their code's format ("notice_format_<code>") with {0} the sender and {1} the localised name
// ("<id>_name") of the id the payload holds; 104 is the item format ("notice_format_104") with the
// sender, the item's name, its rarity's text ("notice_rarity_<1..5>"; rarities outside 2 to 5 read
// as 1) and the count, from a payload "itemId,count" (text or boxed). The count notice
// ("notice_count", {0} the count) is queued but not shown. Main thread only.
//
//     Game::NoticeQueue::AddNotice(CV_LIT(u"Ayla"), CV_LIT(u"See you at noon"));
//     while (queue->HasNotices()) Show(queue->TakeNext());
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/UI/Manager/UiContentNames.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class NoticeQueue final : public LazySingleton<NoticeQueue>
{
public:
    cv::List<cv::Str>* notices = nullptr;
    int32_t count = 0;
    cv::Delegate<void()>* onNotice = nullptr;
    cv::Delegate<void()>* onCountChanged = nullptr;

    // An equipment item's rarity by item id (the game's data installs it; none: every item 1).
    using RarityLookup = int32_t (*)(int32_t itemId);
    static void SetRarityLookup(RarityLookup lookup);

    NoticeQueue() : notices(cv::New<cv::List<cv::Str>>()) {}
    bool HasNotices() const { return notices->get_Count() > 0; }
    // The oldest notice, removed (the queue must not be empty).
    cv::Str TakeNext();
    static void AddNotice(cv::Str sender, cv::Str text);
    static void AddCodedNotice(cv::Str sender, System::Object* payload, int32_t code);
    // The server's notice line hook: a plain notice (channel 0) or a typed one (101 to 104).
    static void AddTypedNotice(cv::Str sender, cv::Str text, int32_t channel);
    static void SetCount(int32_t value);
    int32_t get_Count() const { return count; }
    void set_Count(int32_t value) { count = value; }

    static cv::Str NameKeySuffix() { return CV_LIT(u"_name"); }
    static cv::Str CountKey() { return cv::Str(UiContentNames::kNoticeCountKey); }
    CV_CLASS(NoticeQueue, LazySingleton<NoticeQueue>, CV_NONSERIALIZED(notices, count, onNotice, onCountChanged));

private:
    void Publish(cv::Str notice);
};
}  // namespace Game
