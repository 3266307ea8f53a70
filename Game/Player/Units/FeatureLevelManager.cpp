/*
 * Holds the owned feature entries and turns their levels into bonus sums. Level changes run
 * through SetEntryLevel or AddEntry, and stored lists through AddRecord; these paths end in
 * Rebuild, which refills the bonus dictionary from the entries. The getters read only that
 * dictionary, so they depend on a Rebuild having followed the last level change. Load takes its
 * text from SecurePrefs and falls back to an empty, ready manager.
 */
#include "Game/Player/Units/FeatureLevelManager.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
FeatureUnlockTable* Table() { return MasterDataRegistry::get_Instance()->get_FeatureUnlockTable(); }

// Takes 64-bit operands so the sum of two 32-bit values cannot wrap before the clamp: 2147483647 +
// 1 stays 2147483647.
int32_t SaturatedAdd(int64_t a, int64_t b) { return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }
}  // namespace

FeatureLevelEntry::FeatureLevelEntry(FeatureLevelRecord* saved)
    : record(saved), row(saved != nullptr ? Table()->Get(saved->featureId) : nullptr)
{
}

FeatureLevelEntry* FeatureLevelEntry::Create(int64_t uid, int32_t featureId, int32_t level)
{
    FeatureUnlockRecord* row = Table()->Get(featureId);
    if (row == nullptr)
        return nullptr;
    if (uid == 0)
        uid = UidGenerator::NewUid(kUidKind);
    auto* entry = cv::New<FeatureLevelEntry>();
    // Only the upper end is capped: level 9 with maxLevel 5 is stored as 5.
    entry->record = cv::New<FeatureLevelRecord>(uid, featureId, std::min(level, row->maxLevel));
    entry->row = row;
    return entry;
}

FeatureLevelManager::FeatureLevelManager()
    : entries(cv::New<cv::List<FeatureLevelEntry*>>()), bonuses(cv::New<cv::Dictionary<cv::Str, int32_t>>())
{
}

cv::Str FeatureLevelManager::BonusKey(int32_t text)
{
    // The null string marks a number outside 4 to 32; Value tests for it before any lookup.
    if (text < 4 || text > 32)
        return cv::Str();
    // Numbers below 10 need the extra zero to match the two-digit keys: text 4 gives
    // node_bonus_01, text 13 gives node_bonus_10.
    return cv::Format(text - 3 < 10 ? CV_LIT(u"node_bonus_0{0}") : CV_LIT(u"node_bonus_{0}"), text - 3);
}

void FeatureLevelManager::Clear()
{
    if (!isReady)
        return;
    ++revision;
    isReady = false;
    entries->Clear();
    bonuses->Clear();
}

int32_t FeatureLevelManager::GetLevel(int32_t featureId)
{
    // An owned entry answers with its stored level, whatever the leader's level is.
    if (FeatureLevelEntry* entry = FindEntry(featureId))
        return entry->record->level;
    FeatureUnlockRecord* row = Table()->Get(featureId);
    // With requiredLevel 20, a leader at 19 gives -1 and one at 20 gives 0, meaning open but not
    // yet owned. An id without a row also gives -1.
    if (row == nullptr || UnitRosterManager::get_Instance()->GetLeaderLevel() < row->requiredLevel)
        return -1;
    return 0;
}

bool FeatureLevelManager::LevelUp(int32_t featureId, bool save)
{
    FeatureLevelEntry* entry = FindEntry(featureId);
    if (entry == nullptr)
        return AddEntry(featureId, 1, save);
    // At the largest 32-bit level the sum stays equal to the stored level, which SetEntryLevel
    // then refuses.
    return SetEntryLevel(entry, SaturatedAdd(entry->record->level, 1), save);
}

bool FeatureLevelManager::SetLevel(int32_t featureId, int32_t level, bool save)
{
    if (FeatureLevelEntry* entry = FindEntry(featureId))
        return SetEntryLevel(entry, level, save);
    return AddEntry(featureId, level, save);
}

bool FeatureLevelManager::SetEntryLevel(FeatureLevelEntry* entry, int32_t level, bool save)
{
    // Levels only rise here: with level 3 stored and maxLevel 5, 4 and 5 are accepted, while 3 and
    // 6 return false and change nothing.
    if (entry == nullptr || entry->record == nullptr || entry->row == nullptr || level < 0 ||
        level > entry->row->maxLevel || level <= entry->record->level)
        return false;
    entry->record->level = level;
    // Saving before Rebuild is fine because Save writes the records and not the bonuses.
    if (save)
        Save();
    Rebuild();
    return true;
}

int32_t FeatureLevelManager::GetNextUnlockNumber()
{
    FeatureLevelManager* manager = get_Instance();
    int32_t smallest = 1000;
    bool found = false;
    // The found flag lets the first locked row win even when its number is above the starting
    // 1000: a single locked row numbered 1200 gives 1200.
    for (FeatureUnlockRecord* row : *Table()->GetAll())
        if (manager->GetLevel(row->id) == -1 && (!found || row->number < smallest))
        {
            smallest = row->number;
            found = true;
        }
    return smallest;
}

bool FeatureLevelManager::AddEntry(int32_t featureId, int32_t level, bool save)
{
    // Keeps one entry per feature id on this path. An owned entry refuses a level above maxLevel,
    // whereas a new one is created with the level capped.
    if (FeatureLevelEntry* owned = FindEntry(featureId))
        return SetEntryLevel(owned, level, save);
    FeatureLevelEntry* entry = FeatureLevelEntry::Create(0, featureId, level);
    if (entry == nullptr)
        return false;
    entries->Add(entry);
    if (save)
        Save();
    Rebuild();
    return true;
}

bool FeatureLevelManager::AddRecord(FeatureLevelRecord* record)
{
    // Leaves the bonuses as they are; AdoptRecords and MergeList call Rebuild once after their
    // loops instead of once per record.
    ++revision;
    entries->Add(cv::New<FeatureLevelEntry>(record));
    return true;
}

bool FeatureLevelManager::RemoveByUid(int64_t uid, bool save)
{
    FeatureLevelEntry* entry = FindEntryByUid(uid);
    return entry != nullptr && RemoveEntry(entry, save);
}

bool FeatureLevelManager::RemoveEntry(FeatureLevelEntry* entry, bool save)
{
    if (entry == nullptr || entry->record == nullptr)
        cv::ThrowNullReference();
    const bool removed = entries->Remove(entry);
    // The stored list is rewritten only when the entry was really in the list.
    if (removed && save)
        Save();
    return removed;
}

FeatureLevelEntry* FeatureLevelManager::FindEntry(int32_t featureId)
{
    for (FeatureLevelEntry* entry : *entries)
        if (entry != nullptr && entry->record != nullptr && entry->record->featureId == featureId)
            return entry;
    return nullptr;
}

FeatureLevelEntry* FeatureLevelManager::FindEntryByUid(int64_t uid)
{
    for (FeatureLevelEntry* entry : *entries)
        if (entry != nullptr && entry->record != nullptr && entry->record->uid == uid)
            return entry;
    return nullptr;
}

bool FeatureLevelManager::StartEmpty()
{
    Clear();
    SecurePrefs::SetString(MarkerKey(), MarkerValue());
    isReady = true;
    return true;
}

bool FeatureLevelManager::Load()
{
    // This drops isReady, so the Clear inside StartEmpty returns at once on the fallback paths
    // below.
    Clear();
    if (!(SecurePrefs::GetString(MarkerKey(), cv::EmptyString()) == MarkerValue()))
        return StartEmpty();
    const cv::Str text = SecurePrefs::GetString(RecordsKey(), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return StartEmpty();
    cv::List<FeatureLevelRecord*>* records = nullptr;
    try
    {
        records = JsonUtil::Deserialize<cv::List<FeatureLevelRecord*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored feature levels are damaged and were not loaded: {0}"),
                                  e->get_Message()));
        return StartEmpty();
    }
    AdoptRecords(records);
    return true;
}

bool FeatureLevelManager::LoadFromList(cv::List<FeatureLevelRecord*>* records)
{
    // Tested before Clear, so a null or empty list leaves the present entries untouched.
    if (records == nullptr || records->get_Count() == 0)
        return false;
    Clear();
    AdoptRecords(records);
    return true;
}

void FeatureLevelManager::AdoptRecords(cv::List<FeatureLevelRecord*>* records)
{
    // A null list is accepted and still ends in a ready manager without entries from it.
    if (records != nullptr)
        for (FeatureLevelRecord* record : *records)
            if (record != nullptr)
                AddRecord(record);
    isReady = true;
    Rebuild();
}

bool FeatureLevelManager::MergeList(cv::List<FeatureLevelRecord*>* records)
{
    if (records == nullptr || records->get_Count() == 0)
        return false;
    for (FeatureLevelRecord* record : *records)
    {
        if (record == nullptr)
            continue;
        // Matches by uid, not by feature id. The incoming record replaces the held one whole, so a
        // level can also fall here, unlike in SetEntryLevel.
        if (FeatureLevelEntry* entry = FindEntryByUid(record->uid))
            entry->record = record;
        else
            AddRecord(record);
    }
    Rebuild();
    Save();
    return true;
}

void FeatureLevelManager::Save()
{
    auto* records = cv::New<cv::List<FeatureLevelRecord*>>();
    for (FeatureLevelEntry* entry : *entries)
        records->Add(entry->record);
    SecurePrefs::SetString(RecordsKey(), JsonUtil::Serialize(records));
}

void FeatureLevelManager::Rebuild()
{
    ++revision;
    // Starts from nothing because AddBonus adds to what is stored; without the clear each rebuild
    // would count every node again.
    bonuses->Clear();
    for (FeatureLevelEntry* entry : *entries)
        if (entry != nullptr && entry->record != nullptr && entry->record->level > 0 && entry->row != nullptr)
            AddBonus(entry->row, entry->record->level);
}

void FeatureLevelManager::AddBonus(FeatureUnlockRecord* row, int32_t level)
{
    if (row == nullptr || level <= 0)
        return;
    // With bonusBase 10, bonusPerLevel 3 and level 4 this is 10 + 3 * 3 = 19. The 64-bit product
    // cannot overflow before the clamp.
    const int32_t bonus = SaturatedAdd(row->bonusBase, (int64_t{level} - 1) * row->bonusPerLevel);
    int32_t stored = 0;
    // Rows may share a key: 19 already stored and 6 more give 25.
    if (bonuses->TryGetValue(row->bonusKey, stored))
        bonuses->set_Item(row->bonusKey, SaturatedAdd(stored, bonus));
    else
        bonuses->Add(row->bonusKey, bonus);
}

int32_t FeatureLevelManager::Value(int32_t text)
{
    int32_t value = 0;
    const cv::Str key = BonusKey(text);
    return !key.IsNull() && bonuses->TryGetValue(key, value) ? value : 0;
}

int32_t FeatureLevelManager::GetPrimary1Bonus(int32_t code)
{
    // Texts 15, 16 (code 3) and 17 (code 2) count in all three primary getters; 18 counts only
    // here. The 64-bit sum is clamped once, at the end.
    int64_t sum = int64_t{Value(14)} + Value(15);
    if (code == 3)
        sum += Value(16);
    else if (code == 2)
        sum += Value(17);
    else if (code == 1)
        sum += Value(18);
    return SaturatedAdd(sum, 0);
}

int32_t FeatureLevelManager::GetPrimary2Bonus(int32_t code)
{
    // Code 2 adds texts 19, 15, 17 and 20; code 1 gets only 19 and 15.
    int64_t sum = int64_t{Value(19)} + Value(15);
    if (code == 3)
        sum += Value(16);
    else if (code == 2)
        sum += int64_t{Value(17)} + Value(20);
    return SaturatedAdd(sum, 0);
}

int32_t FeatureLevelManager::GetPrimary3Bonus(int32_t code)
{
    // Text 22 counts only here, and only for code 3.
    int64_t sum = int64_t{Value(21)} + Value(15);
    if (code == 3)
        sum += int64_t{Value(22)} + Value(16);
    else if (code == 2)
        sum += Value(17);
    return SaturatedAdd(sum, 0);
}

int32_t FeatureLevelManager::GetCostReduction()
{
    int32_t value = 0;
    // This key lies outside the numbered node_bonus keys, so it is looked up directly instead of
    // through Value.
    return bonuses->TryGetValue(CostReductionKey(), value) ? value : 0;
}

int32_t FeatureLevelManager::GetScaledBonus(int32_t amount)
{
    const int32_t bonus = Value(31);
    if (bonus <= 0)
        return 0;
    // Only whole hundreds count, as the division comes first: bonus 3 with amount 250 gives 3 * 2
    // = 6, and amount 99 gives 0.
    return SaturatedAdd(int64_t{bonus} * (amount / 100), 0);
}
}  // namespace Game
