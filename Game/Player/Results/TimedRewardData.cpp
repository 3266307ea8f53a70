/*
 * Turns a server record into reward data in stages: the value count, the active period, the step
 * and slot values, then the checks on what was read. The first stage that fails ends the read with
 * null, so a caller gets either fully checked data or none.
 */
#include "Game/Player/Results/TimedRewardData.h"

#include "Game/Data/UiNameCode.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
TimedRewardData* TimedRewardData::Read(ServerRecord* record, int64_t nowMillis, cv::Str& why)
{
    // Reset first because a record outside its period also returns null but sets no reason; that
    // is how a caller tells it from a faulty record.
    why = cv::Str();
    if (record == nullptr)
    {
        why = CV_LIT(u"the record is missing");
        return nullptr;
    }
    if (record->ValueCount() < kValueCount)
    {
        why = cv::Format(CV_LIT(u"it holds {0} values, not {1}"), record->ValueCount(), kValueCount);
        return nullptr;
    }
    auto* data = cv::New<TimedRewardData>();
    try
    {
        if (!GameUi::IsActiveNow(ServerRecords::Text(record, kStartValue), ServerRecords::Text(record, kEndValue),
                                 nowMillis))
            return nullptr;
        data->step = ServerRecords::Int(record, kStepValue);
        for (int32_t k = 0; k < kSlotCount; ++k)
        {
            // Each slot takes three values in a row, kind name, item and amount, so the second
            // slot starts at kFirstSlotValue + 3.
            const int32_t at = kFirstSlotValue + 3 * k;
            const cv::Str item = ServerRecords::Text(record, at + 1);
            data->slots->Add(cv::New<TimedRewardSlot>(ServerRecords::Text(record, at),
                                                      cv::Str::IsNullOrEmpty(item) ? nullptr : item.Get(),
                                                      ServerRecords::Int(record, at + 2)));
        }
    }
    catch (System::Exception*)
    {
        why = CV_LIT(u"a value is missing or of another kind");
        return nullptr;
    }
    if (data->step < 1)
    {
        why = cv::Format(CV_LIT(u"its step {0} is below 1"), data->step);
        return nullptr;
    }
    // Counts from 1, unlike the reading loop, because k goes to SlotAt and into the messages as
    // the reward's number.
    for (int32_t k = 1; k <= kSlotCount; ++k)
    {
        TimedRewardSlot* slot = data->SlotAt(k);
        if (UiNameCode::FromName(slot->kindName) == 0)
        {
            why = cv::Format(CV_LIT(u"reward {0} has the kind \"{1}\", which is no reward kind"), k,
                             slot->kindName.IsNull() ? cv::Str(cv::EmptyString()) : slot->kindName);
            return nullptr;
        }
        if (slot->amount < 1)
        {
            why = cv::Format(CV_LIT(u"reward {0} has the amount {1}, below 1"), k, slot->amount);
            return nullptr;
        }
    }
    return data;
}
}  // namespace Game
