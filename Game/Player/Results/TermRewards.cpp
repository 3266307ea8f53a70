/*
 * Keeps the text of the last term reply, the rewards parsed from it and the moment the term ends.
 * ApplyTermReply sets all three; the two reward getters parse the stored text again whenever the
 * list is empty, and the time queries compare the end with the server clock.
 */
#include "Game/Player/Results/TermRewards.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
TermRewards::TermRewards() : rewards(cv::New<cv::List<TermReward*>>()) {}

void TermRewards::ApplyTermReply(cv::Str text, int64_t replyMillis)
{
    listText = text.IsNull() ? cv::Str(cv::EmptyString()) : text;
    ReadList();
    const int32_t seconds = ModelTable::get_Instance()->GetInt(CV_LIT(kTermSecondsKey), kDefaultTermSeconds);
    termEnd = ServerClockState::FromUnixMillis(replyMillis).AddSeconds(seconds);
}

void TermRewards::ReadList()
{
    // Cleared before any check, so a text that is empty, too long or unreadable can't leave the
    // previous term's rewards in place.
    rewards->Clear();
    if (cv::Str::IsNullOrEmpty(listText))
        return;
    if (listText.Length() > kMaxListText)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A term reward list of {0} characters is not read"), listText.Length()));
        return;
    }
    try
    {
        if (auto* list = JsonUtil::Deserialize<cv::List<TermReward*>>(listText))
            for (TermReward* reward : *list)
                if (reward != nullptr)
                    rewards->Add(reward);
    }
    catch (System::Exception* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The term reward list does not read: {0}"), error->get_Message()));
    }
}

TermReward* TermRewards::GetTermReward(int32_t index)
{
    if (rewards->get_Count() == 0)
        ReadList();
    return index >= 0 && index < rewards->get_Count() ? rewards->get_Item(index) : nullptr;
}

int32_t TermRewards::GetTermRewardCount()
{
    if (rewards->get_Count() == 0)
        ReadList();
    return rewards->get_Count();
}

// At exactly termEnd the term still runs with zero time remaining; after it GetTermRemaining turns
// negative.
bool TermRewards::IsTermOver() const { return ServerClock::Now() > termEnd; }

System::TimeSpan TermRewards::GetTermRemaining() const { return termEnd - ServerClock::Now(); }

void TermRewards::Clear()
{
    listText = cv::EmptyString();
    rewards->Clear();
    termEnd = System::DateTime();
}
}  // namespace Game
