/*
 * Builds one-line notice texts and appends them to the singleton's list. AddTypedNotice sorts
 * incoming lines into plain and coded ones; both kinds end in Publish, which queues the text,
 * tells the listeners and then shows the banner. SetCount writes to the list itself, which is how
 * its line stays out of the banner. Missing texts become empty strings before they are formatted.
 */
#include "Game/UI/Notices/NoticeQueue.h"

#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Held apart from the queue instance, so the lookup can be installed without creating the queue.
struct NoticeQueueStatics
{
    NoticeQueue::RarityLookup rarity = nullptr;
};
NoticeQueueStatics& NoticeQueueState() { return cv::Statics<NoticeQueueStatics>(); }

// Looks up the name by key: id 2001 gives "2001_name".
cv::Str NameOf(int32_t id) { return Localization::Get(cv::Concat({cv::DecimalText(id), NoticeQueue::NameKeySuffix()})); }
cv::Str FormatKey(int32_t code) { return cv::Concat({cv::Str(UiContentNames::kNoticeFormatPrefix), cv::DecimalText(code)}); }
cv::Str Text(cv::Str text) { return text.IsNull() ? cv::Str(cv::EmptyString()) : text; }

// A format whose placeholders do not fit its values (a damaged translation) shows unformatted.
template <class... A>
cv::Str FormatNotice(cv::Str format, const A&... values)
{
    try
    {
        return cv::Format(format, values...);
    }
    catch (System::FormatException*)
    {
        return format;
    }
}
}  // namespace

void NoticeQueue::SetRarityLookup(RarityLookup lookup) { NoticeQueueState().rarity = lookup; }

cv::Str NoticeQueue::TakeNext()
{
    const cv::Str next = notices->get_Item(0);
    notices->RemoveAt(0);
    return next;
}

void NoticeQueue::Publish(cv::Str notice)
{
    // Queued before the listeners run, so a handler of onNotice that reads the queue already finds
    // this notice.
    notices->Add(notice);
    if (onNotice != nullptr)
        onNotice->Invoke();
    UIManager::GetInstance()->ShowBannerText(notice);
}

void NoticeQueue::AddNotice(cv::Str sender, cv::Str text)
{
    // A notice of no sender (the server's fixed notices) is its text alone.
    get_Instance()->Publish(cv::Str::IsNullOrEmpty(sender) ? Text(text) : cv::Format(CV_LIT(u"{0}: {1}"), sender, Text(text)));
}

// Codes outside 101 to 104 return without queueing or showing anything.
void NoticeQueue::AddCodedNotice(cv::Str sender, System::Object* payload, int32_t code)
{
    cv::Str notice;
    if (code >= 101 && code <= 103)
        notice = FormatNotice(Text(Localization::Get(FormatKey(code))), Text(sender), Text(NameOf(ValueConvert::ToInt(payload))));
    else if (code == 104)
    {
        // "itemId,count".
        const cv::Str text = payload == nullptr ? cv::Str(cv::EmptyString()) : ValueConvert::ToText(payload);
        // Stays -1 when there is no comma; the loop ends at the first one found.
        int32_t comma = -1;
        for (int32_t i = 0; i < text.Length() && comma < 0; ++i)
            if (text.Chars()[i] == u',')
                comma = i;
        // For "1205,3" the comma is at index 4: the first four characters give item 1205, and the
        // 6 - 4 - 1 = 1 character after it gives the amount 3. Without a comma the whole text is
        // the id and the amount is 0.
        const int32_t itemId = ValueConvert::ToInt(cv::Str(cv::NewString(text.Chars(), comma < 0 ? text.Length() : comma)).Get());
        const int32_t amount = comma < 0 ? 0
                                         : ValueConvert::ToInt(cv::Str(cv::NewString(text.Chars() + comma + 1, text.Length() - comma - 1)).Get());
        const int32_t rarity = NoticeQueueState().rarity != nullptr ? NoticeQueueState().rarity(itemId) : 1;
        const cv::Str rarityText =
            Localization::Get(cv::Concat({cv::Str(UiContentNames::kNoticeRarityPrefix), cv::DecimalText(rarity >= 2 && rarity <= 5 ? rarity : 1)}));
        notice = FormatNotice(Text(Localization::Get(FormatKey(104))), Text(sender), Text(NameOf(itemId)), Text(rarityText),
                              amount);
    }
    else
        return;
    get_Instance()->Publish(notice);
}

// Any channel but 0 is passed on as the notice code, with the text itself as the payload.
void NoticeQueue::AddTypedNotice(cv::Str sender, cv::Str text, int32_t channel)
{
    if (channel == 0)
        AddNotice(sender, text);
    else
        AddCodedNotice(sender, text.Get(), channel);
}

void NoticeQueue::SetCount(int32_t value)
{
    NoticeQueue* queue = get_Instance();
    // Set before the delegates run, so both kinds of listener read the new count. Each call queues
    // another line, even for an unchanged value; set_Count changes the number alone.
    queue->count = value;
    queue->notices->Add(Localization::Format(CountKey(), value));
    if (queue->onNotice != nullptr)
        queue->onNotice->Invoke();
    if (queue->onCountChanged != nullptr)
        queue->onCountChanged->Invoke();
}
}  // namespace Game
