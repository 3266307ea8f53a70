#pragma once
// The ranked event's term: its rewards and its end, as the shop's term mode reads them. Least form:
// the player's progress managers' ranked event model takes these operations over; until then this
// singleton holds what the term reply (action 59) gives.
//
//     TermRewards* term = TermRewards::get_Instance();
//     term->ApplyTermReply(reply->text3, ValueConvert::ToLong(reply->text4));   // list, reply time
//     if (!term->IsTermOver()) label->set_text(...term->GetTermRemaining()...);
//
// The list text is a JSON list of rewards ({"kind", "key", "amount", "received"}); a text that does
// not read, or one longer than kMaxListText, leaves the list empty with a log line. The term ends
// at the reply time plus the model table's "shop_term_seconds" (default 30 days). Every time is on
// the server-corrected clock. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class TermReward final : public System::Object
{
public:
    int32_t kind = 0;
    cv::Str key = cv::EmptyString();
    int32_t amount = 0;
    int32_t received = 0;
    CV_CLASS(TermReward, System::Object, CV_SERIALIZED(kind, key, amount, received));
};

class TermRewards final : public Singleton<TermRewards>
{
public:
    static constexpr const char16_t kTermSecondsKey[] = u"shop_term_seconds";
    static constexpr int32_t kDefaultTermSeconds = 30 * 86400;
    static constexpr int32_t kMaxListText = 1 << 20;

    cv::Str listText = cv::EmptyString();
    cv::List<TermReward*>* rewards = nullptr;
    System::DateTime termEnd;

    TermRewards();
    // Stores the list text, re-reads the list and sets the end to the reply time (Unix
    // milliseconds) plus the term length.
    void ApplyTermReply(cv::Str text, int64_t replyMillis);
    // The reward at the index (re-read from the stored text when the list is empty); null past the
    // end.
    TermReward* GetTermReward(int32_t index);
    int32_t GetTermRewardCount();
    bool IsTermOver() const;
    System::TimeSpan GetTermRemaining() const;
    // Forgets the term (tests).
    void Clear();

    CV_CLASS(TermRewards, Singleton<TermRewards>, CV_NONSERIALIZED(listText, rewards, termEnd));

private:
    void ReadList();
};
}  // namespace Game
