// The profile's progress steps, its two-slot holder, and the collections the server answers fill:
// group lists, record lists, keyed values and event progress.
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/UserProfile.h"
#include "Game/UI/Localization.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
namespace
{
// The ScenarioStepTable columns the steps are found by: the first int (the episode) and the
// second text (the command).
int32_t StepValue(ScenarioStepRecord* row) { return row->episode; }
cv::Str StepKey(ScenarioStepRecord* row) { return row->command; }

// The event table's duration in days (0 or less: no limit) and its keep-open flag.
int32_t EventDurationDays(StageEventRecord* row) { return row->value3; }
int32_t EventKeepsOpen(StageEventRecord* row) { return row->value4; }

// A slot's int member; 0 when there is no slot.
int32_t SlotField(SlotEntryRecord* slot, int32_t SlotEntryRecord::*field) { return slot != nullptr ? slot->*field : 0; }

// Accepts a null list and skips null entries, so callers can pass a lookup result straight in.
// When an id occurs twice, the earlier entry in list order is returned.
template <class T>
T* FirstWithId(cv::List<T*>* list, int32_t id)
{
    if (list != nullptr)
        for (T* entry : *list)
            if (entry != nullptr && entry->id == id)
                return entry;
    return nullptr;
}

void AppendAll(cv::List<EventProgressRecord*>* to, cv::List<EventProgressRecord*>* from)
{
    const int32_t count = from->get_Count();  // the same list twice appends it once
    for (int32_t i = 0; i < count; ++i)
        to->Add((*from)[i]);
}

// A null list gives null, which lets IsEventOpen and GetEventInfo run before MergeEventProgress
// has created eventProgress. With several records of one event, the one nearest the front answers.
EventProgressRecord* FirstOfEvent(cv::List<EventProgressRecord*>* list, int32_t eventId)
{
    if (list != nullptr)
        for (EventProgressRecord* entry : *list)
            if (entry != nullptr && entry->eventId == eventId)
                return entry;
    return nullptr;
}
}  // namespace

// --- Steps -----------------------------------------------------------------------------------------

int32_t UserProfile::GetStoredStep()
{
    const int32_t stored = SecurePrefs::GetInt(StoredStepKey(), 0);
    // Writes the default out when the key is absent, so the preference exists after the first read
    // even if the step is never advanced.
    if (!SecurePrefs::HasKey(StoredStepKey()))
        SecurePrefs::SetInt(StoredStepKey(), 0);
    // Only a ProgressStep of exactly 1 can raise the stored step; without level info or its record
    // the stored value is returned as it is.
    if (levelInfo == nullptr || levelInfo->record == nullptr || levelInfo->record->ProgressStep != 1)
        return stored;
    const int32_t first = FindStepIdByValue(1);
    // The stored step is raised but never lowered here. If the row for episode 1 has id 12, a
    // stored 0 becomes 12 and is saved, while a stored 20 is returned untouched. With no such row,
    // first is 0 and a stored 0 stays.
    if (stored >= first)
        return stored;
    SetStoredIndex(first);
    return first;
}

void UserProfile::SetStoredIndex(int32_t value) { SecurePrefs::SetInt(StoredStepKey(), value); }

// The loop does not stop at a match, so the last row of the episode in table order gives the id.
// The result is 0 when no row matches.
int32_t UserProfile::FindStepIdByValue(int32_t value)
{
    int32_t id = 0;
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (StepValue(row) == value)
            id = row->id;
    return id;
}

int32_t UserProfile::FindStepIdByKey(cv::Str text)
{
    int32_t id = 0;
    // Rows without a command are passed over before the comparison, so they can never be the
    // match. As in FindStepIdByValue, the last matching row wins and 0 means none.
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (!StepKey(row).IsNull() && StepKey(row) == text)
            id = row->id;
    return id;
}

// --- Slots -----------------------------------------------------------------------------------------

bool UserProfile::IsSlotIndexValid(int32_t index) { return slotHolder != nullptr && index <= slotHolder->get_Count(); }

// The common way in for the slot readers below: a missing holder or a refused index becomes null
// here, which SlotField then turns into 0.
SlotEntryRecord* UserProfile::GetSlot(int32_t index)
{
    return IsSlotIndexValid(index) ? slotHolder->GetAt(index) : nullptr;
}

int32_t UserProfile::GetSlotKind(int32_t index)
{
    SlotEntryRecord* slot = GetSlot(index);
    // Kind codes 11 to 15 map to kinds 1 to 5, so 13 gives 3. Codes outside that range give 0, the
    // same answer as for a missing slot.
    return slot != nullptr && slot->kindCode >= 11 && slot->kindCode <= 15 ? slot->kindCode - 10 : 0;
}

int32_t UserProfile::GetSlotValue(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::value); }
int32_t UserProfile::GetSlotFourth(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::fourth); }
int32_t UserProfile::GetSlotCount(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::count); }
int32_t UserProfile::GetSlotSixth(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::sixth); }

// Tells two failures apart: 0 means there is no slot, while -1 means the slot exists but its kind
// code is outside 11 to 15 or the tier table has no row for the kind. Otherwise the result is the
// row's price.
int32_t UserProfile::GetSlotTierValue(int32_t index)
{
    if (GetSlot(index) == nullptr)
        return 0;
    // GetSlotKind also gives 0 for a missing slot, so the null check above has to come first to
    // keep that case from being reported as -1.
    const int32_t kind = GetSlotKind(index);
    if (kind == 0)
        return -1;
    SystemTierRecord* row = MasterDataRegistry::get_Instance()->get_SystemTierTable()->GetByNumber(kind);
    return row != nullptr ? row->price : -1;
}

bool UserProfile::IsSlotActive(int32_t index)
{
    SlotEntryRecord* slot = GetSlot(index);
    return slot != nullptr && slot->count > 0;
}

void UserProfile::SetSlotValue(int32_t index, int32_t value)
{
    if (SlotEntryRecord* slot = GetSlot(index))
        slot->value = value;
}

void UserProfile::UpdateSlot(SlotUpdateRecord* update)
{
    if (slotHolder == nullptr || update == nullptr)
        return;
    SlotEntryRecord* slot = slotHolder->GetAt(update->slotIndex);
    if (slot == nullptr)
        return;
    // Only these three members are taken from the update; the slot's value, fourth, kindCode and
    // amount keep what they held.
    slot->count = update->count;
    slot->sixth = update->sixth;
    slot->seventh = update->seventh;
}

int32_t UserProfile::CountFilledSlots()
{
    // A holder whose sourceId is 0 counts as having no filled slots, whatever its slots contain.
    if (slotHolder == nullptr || slotHolder->sourceId == 0)
        return 0;
    int32_t filled = 0;
    // A slot is filled when its amount converts to a nonzero int, so the count does not depend on
    // the count member that IsSlotActive tests.
    for (SlotEntryRecord* slot : *slotHolder->slots)
        if (slot != nullptr && ValueConvert::ToInt(slot->amount) != 0)
            ++filled;
    return filled;
}

int32_t UserProfile::FindSlotIndex(int32_t value)
{
    if (slotHolder == nullptr)
        return -1;
    for (int32_t i = 0; i < slotHolder->get_Count(); ++i)
    {
        SlotEntryRecord* slot = slotHolder->GetAt(i);
        if (slot != nullptr && ValueConvert::ToInt(slot->amount) == value)
            return i;
    }
    return 0;
}

bool UserProfile::HasSlotId(int64_t id) { return slotHolder != nullptr && slotHolder->idList->Contains(id); }

bool UserProfile::AddSlotId(int64_t id)
{
    if (slotHolder == nullptr)
        return false;
    slotHolder->idList->Add(id);
    return true;
}

// --- Collections -------------------------------------------------------------------------------------

cv::List<GroupEntryRecord*>* UserProfile::GetGroupList(int32_t key)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    // A missing key and a stored null both give a new empty list, so callers can iterate without a
    // check. That list is not put into groupLists, so adding to it does not change the profile.
    return groupLists->TryGetValue(key, list) && list != nullptr ? list : cv::New<cv::List<GroupEntryRecord*>>();
}

// Looks the list up itself instead of calling GetGroupList, which would allocate a list for each
// missing key just to count it.
int32_t UserProfile::GetGroupCount(int32_t key)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    return groupLists->TryGetValue(key, list) && list != nullptr ? list->get_Count() : 0;
}

// Orders by sortKey from high to low, then by id from low to high. Entries given as (sortKey, id)
// of (5, 9), (5, 2) and (8, 4) end up as (8, 4), (5, 2), (5, 9). Both entries must be non-null.
int32_t UserProfile::CompareGroupEntries(GroupEntryRecord* x, GroupEntryRecord* y)
{
    if (x->sortKey < y->sortKey)
        return 1;
    if (y->sortKey < x->sortKey)
        return -1;
    if (y->id < x->id)
        return 1;
    if (x->id < y->id)
        return -1;
    return 0;
}

void UserProfile::SetGroupList(int32_t key, cv::List<GroupEntryRecord*>* list)
{
    // Sorts the caller's own list in place, and that same list is then stored, so the caller sees
    // the new order too. Sort takes a less-than test, hence the three-way result is compared with
    // 0.
    if (list != nullptr && list->get_Count() > 0)
        list->Sort([](GroupEntryRecord* x, GroupEntryRecord* y) { return CompareGroupEntries(x, y) < 0; });
    // Replaces the key's earlier list rather than merging with it. A null list is stored as well;
    // the readers treat it like an absent one.
    groupLists->set_Item(key, list);
}

GroupEntryRecord* UserProfile::FindInGroup(int32_t key, int32_t id)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    return groupLists->TryGetValue(key, list) ? FirstWithId(list, id) : nullptr;
}

// Unlike GetGroupList, this gives null for an unknown key, so callers must check; FirstWithId and
// IsKeyedValueSet both do.
cv::List<ListEntryRecord*>* UserProfile::GetRecordList(int32_t key)
{
    cv::List<ListEntryRecord*>* list = nullptr;
    return recordLists->TryGetValue(key, list) ? list : nullptr;
}

void UserProfile::SetRecordList(int32_t key, cv::List<ListEntryRecord*>* list) { recordLists->set_Item(key, list); }

ListEntryRecord* UserProfile::FindInRecordList(int32_t key, int32_t id) { return FirstWithId(GetRecordList(key), id); }

void UserProfile::SetKeyedValue(int32_t key, int32_t value)
{
    bool matched = false;
    // The loop goes on after a match, so every record with the key gets the value, not just the
    // one FindKeyedValue would return.
    for (KeyedValueRecord* record : *keyedValues)
        if (record != nullptr && record->key == key)
        {
            // Clearing the mark makes IsKeyedValueSet answer false for this key until something
            // sets the mark to 1 again, even if the value written is nonzero.
            record->mark = 0;
            record->value = value;
            matched = true;
        }
    if (matched)
        return;
    auto* record = cv::New<KeyedValueRecord>();
    record->key = key;
    record->value = value;
    keyedValues->Add(record);
}

KeyedValueRecord* UserProfile::FindKeyedValue(int32_t key)
{
    if (keyedValues != nullptr)
        for (KeyedValueRecord* record : *keyedValues)
            if (record != nullptr && record->key == key)
                return record;
    return nullptr;
}

int32_t UserProfile::GetKeyedValue(int32_t key)
{
    KeyedValueRecord* record = FindKeyedValue(key);
    return record != nullptr ? record->value : 0;
}

// A keyed record decides alone by its mark. The record list of the same key is consulted only when
// no keyed record exists, so a record with mark 0 gives false even beside a filled list.
bool UserProfile::IsKeyedValueSet(int32_t key)
{
    if (KeyedValueRecord* record = FindKeyedValue(key))
        return record->mark == 1;
    cv::List<ListEntryRecord*>* list = GetRecordList(key);
    return list != nullptr && list->get_Count() > 0;
}

void UserProfile::MergeEventProgress(int32_t eventId, cv::List<EventProgressRecord*>* list)
{
    if (list == nullptr)
        return;
    if (eventProgress == nullptr)
    {
        eventProgress = cv::New<cv::List<EventProgressRecord*>>();
        // Copies the record pointers into a list of the profile's own, so later appends do not
        // grow the caller's list. The records themselves are shared.
        AppendAll(eventProgress, list);
        return;
    }
    EventProgressRecord* incoming = FirstOfEvent(list, eventId);
    // An in-place update needs the event on both sides. It touches only the records of eventId;
    // entries for other events in the incoming list are not taken over on this path.
    if (FirstOfEvent(eventProgress, eventId) != nullptr && incoming != nullptr)
    {
        // The stored objects are kept and their members overwritten, so pointers to them that are
        // held elsewhere see the new progress.
        for (EventProgressRecord* stored : *eventProgress)
            if (stored != nullptr && stored->eventId == eventId)
            {
                stored->valueA = incoming->valueA;
                stored->startTime = incoming->startTime;
                stored->valueB = incoming->valueB;
                stored->attachment = incoming->attachment;
            }
        return;
    }
    AppendAll(eventProgress, list);
}

bool UserProfile::IsEventOpen(int32_t eventId)
{
    EventProgressRecord* entry = FirstOfEvent(eventProgress, eventId);
    if (entry == nullptr)
        return false;
    StageEventRecord* row = MasterDataRegistry::get_Instance()->get_StageEventTable()->Get(eventId);
    if (row == nullptr)
        return false;
    // An event without a duration, or one whose progress has a positive valueB, is open whatever
    // the clock says, so the end time is not computed for it.
    if (EventDurationDays(row) <= 0 || entry->valueB > 0)
        return true;
    // Compared in Unix seconds; an end past what 64 bits hold (server input) never comes.
    int64_t endSeconds = 0;
    // The product is widened to 64 bits first, where an int32 day count times 86400 always fits,
    // so only the addition can overflow. A start of 1000000 with 3 days ends at 1259200; the event
    // still counts as running in that very second, because the test below is strictly greater.
    const bool endless = __builtin_add_overflow(entry->startTime, int64_t{EventDurationDays(row)} * 86400, &endSeconds);
    const bool ended = !endless && ServerClockState::ToUnixSeconds(ServerClock::Now()) > endSeconds;
    // Passing the end closes the event only when its keep-open flag is 0.
    return !(ended && EventKeepsOpen(row) == 0);
}

// On success a is the progress's valueA, b the keep-open flag, and c and d are valueB and the
// duration in days, or -1 each for an event without a limit. If the progress or the table row is
// missing, all four are -1 and limited is false, but the return value is 0 rather than a.
int32_t UserProfile::GetEventInfo(int32_t eventId, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool& limited)
{
    EventProgressRecord* entry = FirstOfEvent(eventProgress, eventId);
    StageEventRecord* row =
        entry != nullptr ? MasterDataRegistry::get_Instance()->get_StageEventTable()->Get(eventId) : nullptr;
    if (entry == nullptr || row == nullptr)
    {
        a = b = c = d = -1;
        limited = false;
        return 0;
    }
    limited = EventDurationDays(row) > 0;
    c = limited ? entry->valueB : -1;
    d = limited ? EventDurationDays(row) : -1;
    a = entry->valueA;
    b = EventKeepsOpen(row);
    return a;
}

// --- Profile-number texts ---------------------------------------------------------------------------

cv::Str UserProfile::GetNumberText(bool flag) { return flag ? CV_LIT(u"number_b") : CV_LIT(u"number_a"); }

cv::Str UserProfile::GetStoredNumberText()
{
    // With nothing stored the default 1 applies, so the text is "number_b".
    return GetNumberText(VexraEngine::PlayerPrefs::GetInt(ProfileNumberKey(), 1) != 0);
}

cv::Str UserProfile::GetNumberLabel()
{
    // Reads the same preference with the same default as GetStoredNumberText; the two must stay
    // alike, or the label and the text would disagree on a fresh install.
    const bool stored = VexraEngine::PlayerPrefs::GetInt(ProfileNumberKey(), 1) != 0;
    return Localization::Get(stored ? NumberLabelKeyB() : NumberLabelKeyA(), true);
}

cv::Str UserProfile::GetFixedNumberLabel() { return Localization::Get(NumberLabelKeyC(), true); }
}  // namespace Game
