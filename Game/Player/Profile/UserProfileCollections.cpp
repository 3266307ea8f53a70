// The profile's progress steps, its two-slot holder, and the collections the server answers fill:
// group lists, record lists, keyed values and event progress.
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Common/Localization.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Results/TimedRewardData.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The ScenarioStepTable columns the steps are found by: the first int (the episode) and the
// second text (the command).
int32_t StepValue(ScenarioStepRecord* row) { return row->episode; }
cv::Str StepKey(ScenarioStepRecord* row) { return row->command; }

// The event table's duration in days (0 or less: no limit) and its keep-open flag.
int32_t EventDurationDays(EventRecord* row) { return row->value3; }
int32_t EventKeepsOpen(EventRecord* row) { return row->value6; }

// A slot's int member; 0 when there is no slot.
int32_t SlotField(SlotEntryRecord* slot, int32_t SlotEntryRecord::*field) { return slot != nullptr ? slot->*field : 0; }

// The character a slot names (its amount as an int); 0 for none and, logged, for an amount the
// server sent that is no number.
int32_t SlotCharacterOf(SlotEntryRecord* slot)
{
    if (slot == nullptr)
        return 0;
    try
    {
        return ValueConvert::ToInt(slot->amount);
    }
    catch (System::Exception*)
    {
        GameLog::Error(CV_LIT(u"A recruitment slot names no character; it counts as empty"));
        return 0;
    }
}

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
    // A stored text that is no number (its read logged the error) is replaced by the 0 it read as,
    // so that the error is logged once.
    if (!SecurePrefs::HasKey(StoredStepKey()) || (stored == 0 && !(SecurePrefs::GetString(StoredStepKey()) == cv::Str("0"))))
        SecurePrefs::SetInt(StoredStepKey(), 0);
    if (levelInfo == nullptr || levelInfo->record == nullptr || levelInfo->record->ProgressStep != 1)
        return stored;
    const int32_t first = FindStepIdByValue(1);
    if (stored >= first)
        return stored;
    SetStoredIndex(first);
    return first;
}

void UserProfile::SetStoredIndex(int32_t value) { SecurePrefs::SetInt(StoredStepKey(), value); }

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
    for (ScenarioStepRecord* row : *MasterDataRegistry::get_Instance()->get_ScenarioStepTable()->GetAll())
        if (!StepKey(row).IsNull() && StepKey(row) == text)
            id = row->id;
    return id;
}

// --- Slots -----------------------------------------------------------------------------------------

bool UserProfile::IsSlotIndexValid(int32_t index) { return slotHolder != nullptr && index <= slotHolder->get_Count(); }

SlotEntryRecord* UserProfile::GetSlot(int32_t index)
{
    return IsSlotIndexValid(index) ? slotHolder->GetAt(index) : nullptr;
}

int32_t UserProfile::GetSlotKind(int32_t index)
{
    SlotEntryRecord* slot = GetSlot(index);
    return slot != nullptr && slot->kindCode >= 11 && slot->kindCode <= 15 ? slot->kindCode - 10 : 0;
}

int32_t UserProfile::GetSlotValue(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::value); }
int32_t UserProfile::GetSlotFourth(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::fourth); }
int32_t UserProfile::GetSlotCount(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::count); }
int32_t UserProfile::GetSlotSixth(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::sixth); }

int32_t UserProfile::GetSlotTierValue(int32_t index)
{
    if (GetSlot(index) == nullptr)
        return 0;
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
    slot->count = update->count;
    slot->sixth = update->sixth;
    slot->seventh = update->seventh;
}

int32_t UserProfile::CountFilledSlots()
{
    if (slotHolder == nullptr || slotHolder->sourceId == 0)
        return 0;
    int32_t filled = 0;
    for (SlotEntryRecord* slot : *slotHolder->slots)
        if (SlotCharacterOf(slot) != 0)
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

int32_t UserProfile::GetSlotCharacterId(int32_t index) { return SlotCharacterOf(GetSlot(index)); }

int32_t UserProfile::GetSlotThirdValue(int32_t index) { return SlotField(GetSlot(index), &SlotEntryRecord::seventh); }

// --- Collections -------------------------------------------------------------------------------------

cv::List<GroupEntryRecord*>* UserProfile::GetGroupList(int32_t key)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    return groupLists->TryGetValue(key, list) && list != nullptr ? list : cv::New<cv::List<GroupEntryRecord*>>();
}

int32_t UserProfile::GetGroupCount(int32_t key)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    return groupLists->TryGetValue(key, list) && list != nullptr ? list->get_Count() : 0;
}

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
    if (list != nullptr && list->get_Count() > 0)
        list->Sort([](GroupEntryRecord* x, GroupEntryRecord* y) { return CompareGroupEntries(x, y) < 0; });
    groupLists->set_Item(key, list);
}

GroupEntryRecord* UserProfile::FindInGroup(int32_t key, int32_t id)
{
    cv::List<GroupEntryRecord*>* list = nullptr;
    return groupLists->TryGetValue(key, list) ? FirstWithId(list, id) : nullptr;
}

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
    for (KeyedValueRecord* record : *keyedValues)
        if (record != nullptr && record->key == key)
        {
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
        AppendAll(eventProgress, list);
        return;
    }
    EventProgressRecord* incoming = FirstOfEvent(list, eventId);
    if (FirstOfEvent(eventProgress, eventId) != nullptr && incoming != nullptr)
    {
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
    EventRecord* row = MasterDataRegistry::get_Instance()->get_EventTable()->Get(eventId);
    if (row == nullptr)
        return false;
    if (EventDurationDays(row) <= 0 || entry->valueB > 0)
        return true;
    // Compared in Unix seconds; an end past what 64 bits hold (server input) never comes.
    int64_t endSeconds = 0;
    const bool endless = __builtin_add_overflow(entry->startTime, int64_t{EventDurationDays(row)} * 86400, &endSeconds);
    const bool ended = !endless && ServerClockState::ToUnixSeconds(ServerClock::Now()) > endSeconds;
    return !(ended && EventKeepsOpen(row) == 0);
}

int32_t UserProfile::GetEventInfo(int32_t eventId, int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool& limited)
{
    EventProgressRecord* entry = FirstOfEvent(eventProgress, eventId);
    EventRecord* row = entry != nullptr ? MasterDataRegistry::get_Instance()->get_EventTable()->Get(eventId) : nullptr;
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
    return GetNumberText(VexraEngine::PlayerPrefs::GetInt(ProfileNumberKey(), 1) != 0);
}

cv::Str UserProfile::GetNumberLabel()
{
    const bool stored = VexraEngine::PlayerPrefs::GetInt(ProfileNumberKey(), 1) != 0;
    return Localization::Get(stored ? NumberLabelKeyB() : NumberLabelKeyA(), true);
}

cv::Str UserProfile::GetFixedNumberLabel() { return Localization::Get(NumberLabelKeyC(), true); }
namespace
{
constexpr int32_t kTimedRewardPopup = 61;
constexpr int32_t kBannerLimit = 4;

cv::Str BannerLimitKey() { return CV_LIT(u"banner_limit"); }
cv::Str EventUpdatedMessageKey() { return CV_LIT(u"msg_event_updated"); }
cv::Str EventRefreshMessage() { return CV_LIT(u"event_refresh"); }
cv::Str GiftRefreshMessage() { return CV_LIT(u"gift_refresh"); }

// The event kinds (the event table's key1) that grant level bonuses or set a profile flag.
cv::Str EventKindBonusFirst() { return CV_LIT(u"event_bonus_first"); }
cv::Str EventKindBonusSecond() { return CV_LIT(u"event_bonus_second"); }
cv::Str EventKindFlag1() { return CV_LIT(u"event_flag_1"); }
cv::Str EventKindFlag2() { return CV_LIT(u"event_flag_2"); }

// The bonuses those kinds grant: server tunables with their defaults.
struct EventBonuses
{
    int32_t c1, b1, c2, b2, a;
    static EventBonuses Read()
    {
        ModelTable* tunables = ModelTable::get_Instance();
        return {tunables->GetInt(CV_LIT(u"event_bonus_c1"), 5), tunables->GetInt(CV_LIT(u"event_bonus_b1"), 5),
                tunables->GetInt(CV_LIT(u"event_bonus_c2"), 5), tunables->GetInt(CV_LIT(u"event_bonus_b2"), 5),
                tunables->GetInt(CV_LIT(u"event_bonus_a"), 10)};
    }
};

// Applies what the event's kind grants; true when it granted level bonuses (the capacities then
// need recomputing). An event the table does not hold, or of another kind, changes nothing.
bool ApplyEventKind(UserProfile* profile, EventProgressRecord* progress, const EventBonuses& bonuses)
{
    EventRecord* row = MasterDataRegistry::get_Instance()->get_EventTable()->Get(progress->eventId);
    if (row == nullptr || row->key1.IsNull())
        return false;
    if (row->key1 == EventKindBonusFirst())
    {
        profile->SetBonusesFirst(bonuses.c1, bonuses.b1);
        return true;
    }
    if (row->key1 == EventKindBonusSecond())
    {
        profile->SetBonusesSecond(bonuses.c2, bonuses.b2, bonuses.a);
        return true;
    }
    if (row->key1 == EventKindFlag1())
        profile->set_Flag1(true);
    else if (row->key1 == EventKindFlag2())
        profile->set_Flag2(true);
    return false;
}

// A JSON text as the record it names; null for a null or empty text.
template <class T>
T* FromJsonText(cv::Str text)
{
    return cv::Str::IsNullOrEmpty(text) ? nullptr : JsonUtil::Deserialize<T>(text);
}

KeyedEntry* KeyedEntryOf(ServerRecord* record)
{
    auto* entry = cv::New<KeyedEntry>();
    entry->key = ServerRecords::Long(record, 0);
    entry->text = ServerRecords::Text(record, 2);
    entry->value = ServerRecords::Int(record, 4);
    return entry;
}

// A posted entry of the 1216 lists: key, posting player, the two texts, the number and the time.
GroupEntry* GroupEntryOf(ServerRecord* record)
{
    auto* entry = cv::New<GroupEntry>();
    entry->key = ServerRecords::Long(record, 0);
    entry->userId = ServerRecords::Long(record, 1);
    entry->text1 = ServerRecords::Text(record, 2);
    entry->text2 = ServerRecords::Text(record, 3);
    entry->number = ServerRecords::Int(record, 4);
    entry->postedAt = ServerRecords::Long(record, 6);
    return entry;
}

cv::List<GroupEntry*>* GroupEntriesOf(cv::List<ServerRecord*>* records)
{
    auto* entries = cv::New<cv::List<GroupEntry*>>();
    for (ServerRecord* r : *records)
        entries->Add(GroupEntryOf(r));
    return entries;
}
}  // namespace

// The slot holder from the answer's id and its three JSON texts: the two slots and the id list.
void ServerResultHandlers::OnResult1212(int32_t, RequestCallbacks* request)
{
    GuardedResult(1212, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int64_t id = ResultReader::Long(answer, CV_LIT(u"entryId"));
        auto* source = cv::New<ServerRecord>();
        source->values->Add(cv::BoxValue<int64_t>(id));
        source->values->Add(FromJsonText<SlotEntryRecord>(ResultReader::Text(answer, CV_LIT(u"f1212a"))));
        source->values->Add(FromJsonText<SlotEntryRecord>(ResultReader::Text(answer, CV_LIT(u"f1212b"))));
        cv::List<System::Object*>* ids = nullptr;
        if (auto* numbers = FromJsonText<cv::List<int64_t>>(ResultReader::Text(answer, CV_LIT(u"f1212c"))))
        {
            ids = cv::New<cv::List<System::Object*>>();
            for (int64_t n : *numbers)
                ids->Add(cv::BoxValue<int64_t>(n));
        }
        source->values->Add(ids);
        UserProfile::get_Instance()->SetSlotHelper(source);
    });
}

// The group lists: mode 1 and 2 store the list as group list 1 or 2, mode 5 its size as the group
// entry count. Modes 3 and 4 (one entry named by the subject id) change nothing: the server sends
// them for entries the client already holds.
void ServerResultHandlers::OnResult1213(int32_t, RequestCallbacks* request)
{
    GuardedResult(1213, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        ResultReader::Int(answer, CV_LIT(u"selectB"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1213f"));
        if (mode != 1 && mode != 2 && mode != 5)
            return;
        if (list == nullptr)
            cv::ThrowNullReference();
        auto* entries = cv::New<cv::List<GroupEntryRecord*>>();
        for (System::Object* element : *list)
            entries->Add(GroupEntryRecord::From(ServerRecords::One(element)));
        UserProfile* profile = UserProfile::get_Instance();
        // The daily task lists: modes 1 and 2 are the task kinds, kept whole in the answer's order.
        if (mode != 5)
        {
            auto* tasks = cv::New<cv::List<TaskEntryRecord*>>();
            for (System::Object* element : *list)
                tasks->Add(TaskEntryRecord::From(ServerRecords::One(element)));
            profile->SetTaskList(mode, tasks);
        }
        if (mode == 5)
            profile->groupEntryCount = entries->get_Count();
        else
            profile->SetGroupList(mode, entries);
    });
}

// The timed rewards and the record lists of the schedules. The first record of the third list
// whose period holds now (server clock) and that reads as timed rewards (TimedRewardData.h) is the
// current one, unless the banner limit parameter is 4 or more: the HUD's event count runs on its
// step and popup 61, while open, shows it; a record inside its period that does not read is
// logged and passed over. With none the event count stops. Mode 0 then stores, per schedule, the
// entries of that schedule in list order.
void ServerResultHandlers::OnResult1214(int32_t, RequestCallbacks* request)
{
    GuardedResult(1214, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        cv::List<ServerRecord*>* schedules = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1214a")));
        cv::List<ServerRecord*>* entries = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1214b")));
        cv::List<ServerRecord*>* periods = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1214c")));
        TimedRewardData* current = nullptr;
        if (periods != nullptr && periods->get_Count() > 0 &&
            ValueConvert::ToInt(ParameterStore::Get(BannerLimitKey(), cv::BoxValue<int32_t>(0)).Get()) < kBannerLimit)
        {
            const int64_t now = ServerClock::NowUnixMillis();
            for (int32_t i = 0; i < periods->get_Count() && current == nullptr; ++i)
            {
                cv::Str why;
                current = TimedRewardData::Read((*periods)[i], now, why);
                if (current == nullptr && !why.IsNull())
                    GameLog::Error(cv::Format(
                        CV_LIT(u"Timed rewards: record {0} of the answer to request 1214 is refused: {1}"), i + 1, why));
            }
        }
        if (current != nullptr)
        {
            GameUi::StartBanner(current->step);
            GameUi::SetPanelLabel(kTimedRewardPopup, current);
        }
        else
            GameUi::StopBanner();
        if (mode != 0)
            return;
        if (schedules == nullptr || entries == nullptr)
            cv::ThrowNullReference();
        UserProfile* profile = UserProfile::get_Instance();
        for (ServerRecord* schedule : *schedules)
        {
            const int32_t scheduleId = ServerRecords::Int(schedule, 0);
            auto* list = cv::New<cv::List<ListEntryRecord*>>();
            for (ServerRecord* entry : *entries)
                if (ServerRecords::Int(entry, 1) == scheduleId)
                    list->Add(ListEntryRecord::From(entry));
            profile->SetRecordList(scheduleId, list);
        }
    });
}

// The keyed values (mode 0; an absent list stores null). Each record: its id, value, a text and
// its mark.
void ServerResultHandlers::OnResult1215(int32_t, RequestCallbacks* request)
{
    GuardedResult(1215, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        cv::List<ServerRecord*>* records = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1215e")));
        if (mode != 0)
            return;
        cv::List<KeyedValueRecord*>* values = nullptr;
        if (records != nullptr)
        {
            values = cv::New<cv::List<KeyedValueRecord*>>();
            for (ServerRecord* record : *records)
            {
                auto* value = cv::New<KeyedValueRecord>();
                value->key = ValueConvert::ToInt(cv::BoxValue<int64_t>(ServerRecords::Long(record, 0)));
                value->value = ServerRecords::Int(record, 1);
                value->mark = ServerRecords::Int(record, 3);
                values->Add(value);
            }
        }
        UserProfile::get_Instance()->set_KeyedValues(values);
    });
}

// The current record and the two keyed lists (mode 0): list D replaces spare list B (its first
// entry's text cached for the record id), then list C replaces spare list A; the same answer
// replaces the profile's character entry lists (the summary, list C as list A, list D as list B).
void ServerResultHandlers::OnResult1216(int32_t, RequestCallbacks* request)
{
    GuardedResult(1216, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t mode = ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t recordId = ResultReader::Int(answer, CV_LIT(u"selectC"));
        ResultReader::Int(answer, CV_LIT(u"f1216a"));
        ResultReader::Int(answer, CV_LIT(u"f1216b"));
        ServerRecord* current = answer->GetObject<ServerRecord>(CV_LIT(u"f1216c"));
        cv::List<ServerRecord*>* listC = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1216d")));
        cv::List<ServerRecord*>* listD = ServerRecords::Of(ResultReader::List(answer, CV_LIT(u"f1216e")));
        if (mode != 0)
            return;
        if (listC == nullptr || listD == nullptr)
            cv::ThrowNullReference();
        CurrentRecord* record = nullptr;
        if (current != nullptr)
        {
            record = cv::New<CurrentRecord>();
            record->id = ServerRecords::Int(current, 0);
            record->value = ServerRecords::Float(current, 3);
        }
        auto* entriesD = cv::New<cv::List<KeyedEntry*>>();
        for (ServerRecord* r : *listD)
            entriesD->Add(KeyedEntryOf(r));
        auto* entriesC = cv::New<cv::List<KeyedEntry*>>();
        for (ServerRecord* r : *listC)
            entriesC->Add(KeyedEntryOf(r));
        // The character entry lists: the summary (its id is the character the answer is for) and
        // the posted entries of both lists, read whole before the profile takes anything.
        GroupEntrySummary* summary = nullptr;
        if (current != nullptr)
        {
            summary = cv::New<GroupEntrySummary>();
            summary->id = ServerRecords::Int(current, 0);
            summary->limitCount = ServerRecords::Int(current, 2);
            summary->score = ServerRecords::Float(current, 3);
        }
        cv::List<GroupEntry*>* groupA = GroupEntriesOf(listC);
        cv::List<GroupEntry*>* groupB = GroupEntriesOf(listD);
        UserProfile* profile = UserProfile::get_Instance();
        profile->spareRecord = record;
        profile->spareListB->Clear();
        for (KeyedEntry* entry : *entriesD)
        {
            profile->spareListB->Add(entry);
            if (profile->spareListB->get_Count() == 1)
                UnitRosterManager::get_Instance()->SetCachedText(recordId, entry->text);
        }
        profile->spareListA->Clear();
        for (KeyedEntry* entry : *entriesC)
            profile->spareListA->Add(entry);
        profile->SetGroupEntries(summary, groupA, groupB);
    });
}

// One change to the current record or the keyed lists: kind 1 the current record's value (the
// record must exist), kind 3 a keyed entry appended to spare list A (JSON), kind 2 the value of
// every entry of the key in both lists.
void ServerResultHandlers::OnResult1316(int32_t, RequestCallbacks* request)
{
    GuardedResult(1316, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t kind = ResultReader::Int(answer, CV_LIT(u"leadNumber"));
        const int32_t recordId = ResultReader::Int(answer, CV_LIT(u"selectC"));
        const cv::Str a = ResultReader::Text(answer, CV_LIT(u"firstText"));
        const cv::Str b = ResultReader::Text(answer, CV_LIT(u"secondText"));
        ResultReader::Text(answer, CV_LIT(u"thirdText"));
        UserProfile* profile = UserProfile::get_Instance();
        if (kind == 1)
        {
            CurrentRecord* current = cv::As<CurrentRecord>(profile->spareRecord);
            if (current == nullptr)
                cv::ThrowNullReference();
            if (current->id == recordId)
                current->value = ValueConvert::ToFloat(b.Get());
        }
        else if (kind == 3)
        {
            if (KeyedEntry* entry = FromJsonText<KeyedEntry>(b))
                profile->spareListA->Add(entry);
        }
        else if (kind == 2)
        {
            const int64_t key = ValueConvert::ToLong(a.Get());
            const int32_t value = ValueConvert::ToInt(b.Get());
            for (cv::List<System::Object*>* list : {profile->spareListA, profile->spareListB})
                for (System::Object* item : *list)
                    if (auto* entry = cv::As<KeyedEntry>(item); entry != nullptr && entry->key == key)
                        entry->value = value;
        }
    });
}

// Event progress: for a subject the progress is merged, the player told and the gifts fetched
// again (the list popup hears of both); without one it replaces the progress. Then each reported
// event grants what its kind in the event table says, and granted bonuses recompute the
// capacities.
void ServerResultHandlers::OnResult1220(int32_t, RequestCallbacks* request)
{
    GuardedResult(1220, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int32_t subjectId = ResultReader::Int(answer, CV_LIT(u"selectB"));
        cv::List<System::Object*>* list = ResultReader::List(answer, CV_LIT(u"f1220a"));
        if (list == nullptr)
            return;
        auto* progress = cv::New<cv::List<EventProgressRecord*>>();
        for (System::Object* element : *list)
            progress->Add(EventProgressRecord::From(ServerRecords::One(element)));
        UserProfile* profile = UserProfile::get_Instance();
        if (subjectId != 0)
        {
            profile->MergeEventProgress(subjectId, progress);
            ShowMessageBoxKey(EventUpdatedMessageKey());
            GiftBox::get_Instance()->RequestGifts(
                1, RequestListener::FromLambda([](ServerRequest*) { GameUi::SendToPopup11(GiftRefreshMessage()); }));
            GameUi::SendToPopup11(EventRefreshMessage());
        }
        else
            profile->set_EventProgress(progress);
        const EventBonuses bonuses = EventBonuses::Read();
        bool granted = false;
        for (EventProgressRecord* record : *progress)
            granted = ApplyEventKind(profile, record, bonuses) || granted;
        if (granted)
            profile->levelInfo->Recompute();
    });
}
}  // namespace Game
