/*
 * Collects what happens in a battle and sums it up per owner. LogValue, LogOut and ReadResults
 * only append raw entries; Recount then rebuilds the stats and the highest total from them.
 * GetUnitStats and maxValue therefore reflect the last Recount, while IsUnitOut searches the raw
 * outs directly. Reset empties the log for reuse.
 */
#include "Game/Player/Results/BattleLog.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
BattleLog::BattleLog()
    : opponentUnits(cv::New<cv::List<CharacterUnitModel*>>()),
      entries(cv::New<cv::List<BattleLogEntry*>>()),
      outs(cv::New<cv::List<BattleOutEntry*>>()),
      stats(cv::New<cv::Dictionary<int64_t, BattleStats*>>()),
      hits(cv::New<cv::List<System::Object*>>())
{
}

void BattleLog::SetOpponent(cv::Str name, cv::Str code)
{
    hasOpponent = true;
    opponentName = name;
    opponentCode = code;
}

void BattleLog::LogValue(int64_t owner, int32_t value, int32_t secondValue)
{
    auto* entry = cv::New<BattleLogEntry>();
    entry->owner = owner;
    entry->value = value;
    entry->secondValue = secondValue;
    entries->Add(entry);
}

// The first key is credited in Recount's count; the second is the one IsUnitOut looks for.
void BattleLog::LogOut(int64_t byOwner, int64_t outOwner)
{
    auto* entry = cv::New<BattleOutEntry>();
    entry->firstKey = byOwner;
    entry->secondKey = outOwner;
    outs->Add(entry);
}

bool BattleLog::ReadResults(ResponseReader* reader)
{
    VEXRA_ASSERT(reader != nullptr);
    const int32_t length = reader->Payload()->Length();
    const int32_t count = reader->ReadInt32();
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause, and a
    // bad count is refused before anything is allocated.
    if (count < 0 || count > (length - reader->cursor) / kEntryBytes)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Battle log: {0} result entries do not fit the {1} bytes left; refused."),
                                  count, length - reader->cursor));
        return false;
    }
    // Held apart until the out count is checked too, so a refused answer adds nothing to the log.
    // The reader's cursor has moved by then all the same.
    auto* read = cv::New<cv::List<BattleLogEntry*>>();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* entry = cv::New<BattleLogEntry>();
        entry->owner = reader->ReadInt64();
        entry->value = reader->ReadInt32();
        entry->secondValue = reader->ReadInt32();
        read->Add(entry);
    }
    const int32_t outCount = reader->ReadInt32();
    if (outCount < 0 || outCount > (length - reader->cursor) / kOutBytes)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Battle log: {0} out entries do not fit the {1} bytes left; refused."),
                                  outCount, length - reader->cursor));
        return false;
    }
    for (BattleLogEntry* entry : *read)
        entries->Add(entry);
    for (int32_t i = 0; i < outCount; ++i)
    {
        // Read into a local first because C++ does not fix the order in which arguments are
        // evaluated; two reads inside the call could swap the keys.
        const int64_t by = reader->ReadInt64();
        LogOut(by, reader->ReadInt64());
    }
    return true;
}

// Starts from empty stats, so repeated calls do not count twice. Entries of 10 and 5 for one owner
// give a value of 15.
void BattleLog::Recount()
{
    stats->Clear();
    maxValue = 0;
    for (BattleLogEntry* entry : *entries)
    {
        BattleStats* record = nullptr;
        if (!stats->TryGetValue(entry->owner, record))
        {
            record = cv::New<BattleStats>();
            stats->set_Item(entry->owner, record);
        }
        record->value += entry->value;
        record->secondValue += entry->secondValue;
    }
    for (BattleOutEntry* out : *outs)
    {
        BattleStats* record = nullptr;
        // An owner without a value entry has no stats, so its outs are not counted.
        if (stats->TryGetValue(out->firstKey, record))
            ++record->count;
    }
    // Needs the finished sums: with entries 10 and -4 the maximum is 6, not the passing 10. It
    // never falls below 0.
    for (BattleLogEntry* entry : *entries)
    {
        BattleStats* record = nullptr;
        if (stats->TryGetValue(entry->owner, record) && record->value > maxValue)
            maxValue = record->value;
    }
}

void BattleLog::Reset()
{
    hasOpponent = false;
    opponentName = cv::Str();
    opponentCode = cv::Str();
    opponentUnits->Clear();
    entries->Clear();
    outs->Clear();
    stats->Clear();
    hits->Clear();
    maxValue = 0;
}

// Lower-cased on reading only; the stored code keeps its case.
cv::Str BattleLog::GetOpponentCode() const
{
    return hasOpponent && !opponentCode.IsNull() ? CommonUtil::ToLowerInvariant(opponentCode) : cv::Str(cv::EmptyString());
}

cv::Str BattleLog::GetOpponentName() const
{
    return hasOpponent && !opponentName.IsNull() ? opponentName : cv::Str(cv::EmptyString());
}

// Null when the owner had no value entry at the last Recount.
BattleStats* BattleLog::GetUnitStats(int64_t owner) const
{
    BattleStats* record = nullptr;
    return stats->TryGetValue(owner, record) ? record : nullptr;
}

int32_t BattleLog::IsUnitOut(int64_t owner) const
{
    for (BattleOutEntry* out : *outs)
        if (out->secondKey == owner)
            return 1;
    return 0;
}

void RegisterBattleLogClasses(cv::Image* image)
{
    cv::RegisterClass<BattleStats>(image);
    cv::RegisterClass<BattleLogEntry>(image);
    cv::RegisterClass<BattleOutEntry>(image);
    cv::RegisterClass<LazySingleton<BattleLog>>(image);
    cv::RegisterClass<BattleLog>(image);
}
}  // namespace Game
