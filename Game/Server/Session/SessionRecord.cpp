/*
 * Derives an event's used count from two numbers read as texts from ParameterStore. The class
 * keeps no copy, so each getter reads the store afresh through StoredCount, and the two writers
 * put boxed integers back under the same keys.
 */
#include "Game/Server/Session/SessionRecord.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The server's text under the key as a count; one that is no number is logged and reads 0.
int32_t StoredCount(cv::Str key)
{
    const cv::Str text = ParameterStore::Get(key, cv::BoxValue<int32_t>(0));
    try
    {
        return ValueConvert::ToInt(text.Get());
    }
    catch (System::Exception*)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Event count: the parameter {0} is no number (\"{1}\"); it reads 0"), key, text));
        return 0;
    }
}
}  // namespace

int32_t SessionRecord::GetCounter() const { return StoredCount(CV_LIT(kCounterKey)); }
int32_t SessionRecord::GetBaseline() const { return StoredCount(CV_LIT(kBaselineKey)); }

int32_t SessionRecord::GetUsedCount() const
{
    // Subtracted in 64 bits because either value may be any int: counter 2147483647 with baseline
    // -1 gives 2147483648, which is capped at INT32_MAX.
    const int64_t used = int64_t{GetCounter()} - GetBaseline();
    return used > 0 ? static_cast<int32_t>(used > INT32_MAX ? INT32_MAX : used) : 0;
}

// With counter 12 and baseline 9 the used count is 3; afterwards both are 12 and it is 0.
void SessionRecord::ResetUsedCount() { ParameterStore::Set(CV_LIT(kBaselineKey), cv::BoxValue<int32_t>(GetCounter())); }

void SessionRecord::SetCounts(int32_t counter, int32_t baseline)
{
    ParameterStore::Set(CV_LIT(kCounterKey), cv::BoxValue<int32_t>(counter));
    ParameterStore::Set(CV_LIT(kBaselineKey), cv::BoxValue<int32_t>(baseline));
}
}  // namespace Game
