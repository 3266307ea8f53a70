#pragma once
// The timed rewards of the current period: the step (the used count each reward needs since the
// last claim) and four rewards, each a reward kind name, an item reference and an amount. The
// server sends them in the third list of its answer to request 1214, one record a period
// (Game/Server/Records/DataResponseRecords.h, TimedInfoEntry: the period's start and end date
// texts are values 2 and 3, the step value 4, then per slot its kind name, item text and amount);
// the answer's handler hands the current one to popup 61 (Game/UI/Rewards/TimedRewardPanel.h).
//
//     cv::Str why;
//     Game::TimedRewardData* data = Game::TimedRewardData::Read(record, now, why);
//     if (data == nullptr && !why.IsNull()) ...   // refused: why says which value
//
// Read takes a record only inside its period (the dates as the dated entries' rule reads them,
// Game/Player/Links/GameUi.h IsActiveNow) and refuses, with the reason, one whose values are of other
// kinds, whose step is below 1 (the panel divides by it), or one of whose rewards has a kind
// name that names no reward kind (Game/Data/UiNameCode.h) or an amount below 1. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// One reward of the timed rewards: its kind name, item reference (a text, null for the
// currencies' empty one) and amount.
class TimedRewardSlot final : public System::Object
{
public:
    cv::Str kindName;
    System::Object* item = nullptr;
    int32_t amount = 0;

    TimedRewardSlot() = default;
    TimedRewardSlot(cv::Str kindName_, System::Object* item_, int32_t amount_)
        : kindName(kindName_), item(item_), amount(amount_)
    {
    }
    CV_CLASS(TimedRewardSlot, System::Object, CV_SERIALIZED(kindName, item, amount));
};

// The record of the current period: the step and the four rewards (slots 1 to 4).
class TimedRewardData final : public System::Object
{
public:
    static constexpr int32_t kSlotCount = 4;
    // The record's values: the period's two dates, the step, then three a slot.
    static constexpr int32_t kStartValue = 2;
    static constexpr int32_t kEndValue = 3;
    static constexpr int32_t kStepValue = 4;
    static constexpr int32_t kFirstSlotValue = 5;
    static constexpr int32_t kValueCount = kFirstSlotValue + 3 * kSlotCount;

    int32_t step = 0;
    cv::List<TimedRewardSlot*>* slots = nullptr;

    TimedRewardData() : slots(cv::New<cv::List<TimedRewardSlot*>>()) {}
    // Slot k (1 to 4); null when the record holds none.
    TimedRewardSlot* SlotAt(int32_t k) const
    {
        return slots != nullptr && k >= 1 && k <= slots->get_Count() ? (*slots)[k - 1] : nullptr;
    }
    // The record's rewards when its period holds the time (Unix milliseconds of the server clock);
    // null outside it (why stays null) or when refused (why gives the reason).
    static TimedRewardData* Read(ServerRecord* record, int64_t nowMillis, cv::Str& why);
    CV_CLASS(TimedRewardData, System::Object, CV_SERIALIZED(step, slots));
};
}  // namespace Game
