/*
 * Hands out ids that carry their kind above the lowest sixteen decimal digits, and tracks one text
 * download from Begin to Complete or Fail.
 */
#include "Game/Server/Records/SmallRecords.h"

#include "Game/Common/UidGenerator.h"

namespace Game
{
int64_t UniqueIdGenerator::Next(int32_t kind) { return UidGenerator::NewUid(kind); }

int32_t UniqueIdGenerator::KindOf(int64_t id)
{
    // An id of 3 * 10^16 + 5 gives 3. Read unsigned, -1 is 2^64 - 1 and gives 1844, which still
    // fits the int32_t.
    constexpr uint64_t kKindUnit = 10000000000000000ull;
    const uint64_t bits = static_cast<uint64_t>(id);
    return bits < kKindUnit ? 0 : static_cast<int32_t>(bits / kKindUnit);
}

void RequestTracker::Reset()
{
    active = false;
    key = cv::EmptyString();
    onText = nullptr;
    onError = nullptr;
    startedAt = System::DateTime::get_MinValue();
    finishedAt = System::DateTime::get_MinValue();
    startCount = 0;
    finishCount = 0;
}

bool RequestTracker::Begin(cv::Str what, TrackerText* text, TrackerError* error)
{
    if (cv::Str::IsNullOrEmpty(what) || active)
        return false;
    key = what;
    onText = text;
    onError = error;
    active = true;
    ++startCount;
    startedAt = System::DateTime::get_Now();
    return true;
}

void RequestTracker::Complete(cv::Str text)
{
    // Cleared before the callback runs, so the callback can itself Begin the next download.
    active = false;
    ++finishCount;
    finishedAt = System::DateTime::get_Now();
    if (onText != nullptr)
        onText->Invoke(text);
}

void RequestTracker::Fail(int32_t code, cv::Str text)
{
    active = false;
    ++finishCount;
    finishedAt = System::DateTime::get_Now();
    if (onError != nullptr)
        onError->Invoke(code, text);
}
}  // namespace Game
