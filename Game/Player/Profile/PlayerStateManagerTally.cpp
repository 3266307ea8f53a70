// The player state's smaller parts: the tally of one play, the settings object, the timed entries
// and the texts of the player's tier.
#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
using System::DateTime;
using System::TimeSpan;

constexpr int32_t kSettingsKind = 1;

// The value under the key, made (all zero) and stored when missing.
TallyValue* ValueOf(cv::Dictionary<System::Object*, TallyValue*>* tally, System::Object* key)
{
    TallyValue* value = nullptr;
    if (!tally->TryGetValue(key, value))
    {
        value = cv::New<TallyValue>();
        tally->set_Item(key, value);
    }
    return value;
}

// Widens to 64 bits before adding, so the sum itself cannot overflow: 2147483647 plus 1 stays at
// 2147483647 instead of wrapping to a negative count.
int32_t AddClamped(int32_t a, int32_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The text's timed entries; an empty list for a text that is not a list of them.
cv::List<TimedEntry*>* DecodeTimedEntries(cv::Str text)
{
    if (!cv::Str::IsNullOrEmpty(text))
    {
        try
        {
            if (auto* list = JsonUtil::Deserialize<cv::List<TimedEntry*>>(text))
                return list;
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The timed entries text is not a list of entries: {0}"), e->get_Message()));
        }
    }
    return cv::New<cv::List<TimedEntry*>>();
}
}  // namespace

// --- Tally -------------------------------------------------------------------------------------

void PlayerStateManager::RecordTallyEvent(TallyEvent* event)
{
    if (event != nullptr)
        tallyEvents->Add(event);
}

void PlayerStateManager::RecordTallyPair(System::Object* first, System::Object* second)
{
    tallyPairs->Add(cv::New<TallyPair>(first, second));
}

// Adds onto whatever the tally already holds and leaves the event and pair lists as they are, so
// running it again counts the same events a second time.
void PlayerStateManager::BuildTally()
{
    for (TallyEvent* event : *tallyEvents)
    {
        TallyValue* first = ValueOf(tally, event->first);
        first->firstSum = AddClamped(first->firstSum, event->count);
        TallyValue* second = ValueOf(tally, event->second);
        second->secondSum = AddClamped(second->secondSum, event->count);
    }
    // Runs after the events because a pair counts only when its first object already has a value;
    // a pair alone creates none. If A appears in one event and is first in two pairs, A ends with
    // a pairCount of 2.
    for (TallyPair* pair : *tallyPairs)
    {
        TallyValue* value = nullptr;
        if (pair->first != nullptr && tally->TryGetValue(pair->first, value))
            value->pairCount = AddClamped(value->pairCount, 1);
    }
    // With no values the maxima keep what they held before.
    if (tally->get_Count() == 0)
        return;
    // Both maxima are taken afresh from 0, so they do not fall below 0 even when every sum is
    // negative.
    tallyMaxFirst = 0;
    tallyMaxSecond = 0;
    tally->ForEach([&](System::Object*, TallyValue* value) {
        tallyMaxFirst = std::max(tallyMaxFirst, value->firstSum);
        tallyMaxSecond = std::max(tallyMaxSecond, value->secondSum);
    });
}

TallyValue* PlayerStateManager::GetTally(System::Object* key)
{
    TallyValue* value = nullptr;
    return key != nullptr && tally->TryGetValue(key, value) ? value : nullptr;
}

// Compares object identity by walking the recorded pairs, so it works before BuildTally has run.
bool PlayerStateManager::IsPairSecond(System::Object* object)
{
    for (TallyPair* pair : *tallyPairs)
        if (pair->second == object)
            return true;
    return false;
}

// --- Settings ----------------------------------------------------------------------------------

PlayerSettings* PlayerSettings::CreateDefault()
{
    // The layout gets four positions with first value 2 and second values 1, 0, -1 and -2, in that
    // order.
    auto* made = cv::New<PlayerSettings>();
    for (int32_t column : {1, 0, -1, -2})
        made->layout->Add(cv::New<LayoutPosition>(2, column));
    made->valueA = made->valueB = made->valueC = 1;
    return made;
}

// An empty text gives the defaults silently, while a text that cannot be decoded is logged first.
// The result is not null either way.
PlayerSettings* PlayerSettings::FromJson(cv::Str text)
{
    PlayerSettings* decoded = nullptr;
    if (!cv::Str::IsNullOrEmpty(text))
    {
        // Starts as the text itself, so a decoder that returns null without raising still leaves
        // something to log; an exception replaces it with its message.
        cv::Str problem = text;
        try
        {
            decoded = JsonUtil::Deserialize<PlayerSettings>(text);
        }
        catch (System::Exception* e)
        {
            problem = e->get_Message();
        }
        if (decoded == nullptr)
            GameLog::Error(cv::Format(CV_LIT(u"The settings text is not a settings object: {0}"), problem));
    }
    // A decoded object may come without its layout; the empty list lets readers walk it without a
    // null check.
    if (decoded != nullptr && decoded->layout == nullptr)
        decoded->layout = cv::New<cv::List<LayoutPosition*>>();
    return decoded != nullptr ? decoded : CreateDefault();
}

PlayerSettings* PlayerStateManager::GetSettings()
{
    // Decoded once and then kept: a later change of the status text has no effect while this
    // object is held.
    if (settings == nullptr)
        settings = PlayerSettings::FromJson(status->settingsJson);
    return settings;
}

void PlayerStateManager::SaveSettings()
{
    // Goes through GetSettings so that a save before the first read sends the decoded stored
    // settings rather than a null object.
    ServerResultHandlers::Send1318(kSettingsKind, JsonUtil::Serialize(GetSettings()).Get());
}

// --- Timed entries -----------------------------------------------------------------------------

int32_t PlayerStateManager::GetTimedEntryCount()
{
    // An empty list is taken as not yet decoded, so a text without entries is decoded again on
    // each call.
    if (timedEntries->get_Count() == 0)
        timedEntries = DecodeTimedEntries(status->timedEntriesJson);
    return timedEntries->get_Count();
}

TimedEntry* PlayerStateManager::GetTimedEntry(int32_t index)
{
    // Asking for the count first makes sure the list is decoded before it is indexed.
    const int32_t count = GetTimedEntryCount();
    return index >= 0 && index < count ? (*timedEntries)[index] : nullptr;
}

// Sets the flag on the decoded entry only; the status text keeps its old value. An index outside
// the list does nothing.
void PlayerStateManager::MarkTimedEntry(int32_t index)
{
    if (TimedEntry* entry = GetTimedEntry(index))
        entry->flag = 1;
}

void PlayerStateManager::SetTimedEntries(cv::Str jsonText, int64_t unixSeconds)
{
    // Empties the old list object itself, so anything still holding it sees no outdated entries
    // once the new list takes its place.
    timedEntries->Clear();
    status->timedEntriesJson = jsonText;
    timedEntries = DecodeTimedEntries(jsonText);
    ExpireTimedEntriesAt(unixSeconds);
}

void PlayerStateManager::ExpireTimedEntriesAt(int64_t unixSeconds)
{
    ModelTable* table = ModelTable::get_Instance();
    // A stored number of seconds that moves the expiry; 0 when the table has no such key.
    const int32_t extra = table->Contains(TimedEntriesExtraKey()) ? table->GetInt(TimedEntriesExtraKey(), 0) : 0;
    // Seconds beyond the date range (a damaged server value) expire the entries at the range's end.
    constexpr int64_t kMaxSeconds = (DateTime::MaxTicks - 621355968000000000) / TimeSpan::TicksPerSecond;
    constexpr int64_t kMinSeconds = -621355968000000000 / TimeSpan::TicksPerSecond;
    // The range is tested before the extra is added, so a huge input cannot overflow the addition.
    // Out-of-range input becomes one second past the limit, which the clamp then alters, and that
    // difference triggers the log. With an extra of 60, 1000 gives 1060.
    const int64_t wanted = unixSeconds > kMaxSeconds ? kMaxSeconds + 1 : unixSeconds < kMinSeconds ? kMinSeconds - 1 : unixSeconds + extra;
    const int64_t at = std::clamp<int64_t>(wanted, kMinSeconds, kMaxSeconds);
    if (at != wanted)
        GameLog::Error(cv::Format(CV_LIT(u"The timed entries' expiry {0} is not a date; the nearest date is used."), unixSeconds));
    // The clamp above also keeps this product well inside 64 bits.
    timedEntriesExpiry = ServerClockState::FromUnixMillis(at * 1000);
}

// Strictly later: at the exact moment of expiry the entries still count as valid.
bool PlayerStateManager::IsTimedEntriesExpired() const { return ServerClock::Now() > timedEntriesExpiry; }

// Turns negative once the expiry has passed.
TimeSpan PlayerStateManager::GetTimedEntriesRemaining() const { return timedEntriesExpiry - ServerClock::Now(); }

// --- Tier texts --------------------------------------------------------------------------------

cv::Str PlayerStateManager::GetTierKeyOf(int32_t n)
{
    const int32_t rows = MasterDataRegistry::get_Instance()->get_ActivityTierTableA()->GetAll()->get_Count();
    // The upper bound is applied first and the lower one last, so an empty table still gives tier
    // 1. With 10 rows, 0 becomes 1 and 15 becomes 10.
    const int32_t tier = std::max(1, std::min(n, rows));
    return cv::Concat({TierKeyPrefix(), cv::DecimalText(tier)});
}

// Limits the tier as GetTierKeyOf does, but returns the localised name rather than the key.
cv::Str PlayerStateManager::GetTierNameOf(int32_t n)
{
    const int32_t rows = MasterDataRegistry::get_Instance()->get_ActivityTierTableA()->GetAll()->get_Count();
    const int32_t tier = std::max(1, std::min(n, rows));
    return Localization::Get(cv::Concat({TierNamePrefix(), cv::DecimalText(tier)}));
}
}  // namespace Game
