/*
 * Keeps the player's held item and material stacks in step with server records and rewards.
 * Records pass through AddRecord into AddItem or AddMaterial, which check the id against the
 * master tables, list the stack and index it by unique id; items also go into one of two slot
 * lists. Rewards enter through GrantById, which changes a stack when the entry key is a unique id
 * and otherwise stores a count in the OwnedCountList beside the stacks. Lookup, consumption and
 * slot moves run through shared templates, so both inventories follow the same rules. The stack
 * list, the unique id index and the slot lists have to change together, which is why removals go
 * through Remove.
 */
#include "Game/Player/Stores/ItemInventory.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
MasterDataRegistry* InventoryTables() { return MasterDataRegistry::get_Instance(); }

// Walks the rows in table order, so the first of several rows with the same name key wins. The
// result 0 means no match, and HasId refuses 0, so callers can pass the result on unchecked.
template <class Table>
int32_t IdOfNameKey(Table* table, cv::Str nameKey)
{
    if (cv::Str::IsNullOrEmpty(nameKey))
        return 0;
    for (auto* row : *table->GetAll())
        if (row->nameKey == nameKey)
            return row->id;
    return 0;
}

// What the box holds of the id: the valid stacks of the id (in that slot, when the stacks are split
// by slot), and the count granted under entry keys that name no stack. At most the int range.
template <class Stack>
int32_t HeldCount(cv::List<Stack*>* stacks, bool bySlot, OwnedCountList* owned, int32_t box, int32_t id)
{
    // The sum runs in 64 bits so that many large stacks cannot wrap before the cap is applied. Two
    // valid stacks of 1 in slot 1 plus an owned count of 3 in box 1 give 5.
    int64_t held = owned->GetCount(box, id);
    for (Stack* stack : *stacks)
        if (stack->IsValid() && stack->get_Id() == id && (!bySlot || stack->get_SlotCode() == box))
            held += stack->get_Count();
    return held > INT32_MAX ? INT32_MAX : static_cast<int32_t>(held);
}

bool CanChangeCount(int32_t held, bool known, int32_t amount, cv::Str shortageKey)
{
    // An unknown id is refused silently; the message is only for a known id with a shortage or an
    // amount of 0.
    if (!known)
        return false;
    // Widened to 64 bits so a large held count plus a positive amount cannot overflow. With 2
    // held, -2 gives 0 and passes, while -3 gives -1 and falls through to the message.
    if (amount != 0 && int64_t{held} + amount >= 0)
        return true;
    ShowMessageBoxKey(shortageKey);
    return false;
}

// --- The stack lists both inventories share ------------------------------------------------------

template <class Stack, class Pred>
Stack* FirstOf(cv::List<Stack*>* list, Pred pred)
{
    for (Stack* stack : *list)
        if (pred(stack))
            return stack;
    return nullptr;
}

template <class Stack, class Pred>
cv::List<Stack*>* AllOf(cv::List<Stack*>* list, Pred pred)
{
    // The result is a new list, so a caller may add or remove stacks in the inventory while
    // walking it.
    auto* found = cv::New<cv::List<Stack*>>();
    for (Stack* stack : *list)
        if (pred(stack))
            found->Add(stack);
    return found;
}

// Picks one stack that accepts the whole count; an amount is not spread over several stacks. A
// negative count asks for a stack that can give that much up, which is how consumption uses it.
template <class Stack>
Stack* StackTaking(cv::List<Stack*>* stacks, int32_t id, int32_t count)
{
    if (count == 0)
        return nullptr;
    return FirstOf(stacks, [&](Stack* s) { return s->get_Id() == id && s->CanAdd(count); });
}

// CanReceive: a count of 0, and a negative count no stack covers, show the message.
template <class Stack>
bool CanReceiveCount(cv::List<Stack*>* stacks, bool known, int32_t id, int32_t count, cv::Str messageKey)
{
    // The count is tested before the id, so a count of 0 shows the message even for an unknown id,
    // while any other count for an unknown id fails silently.
    if (count != 0)
    {
        if (!known)
            return false;
        // A positive count for a known id passes whether or not a stack can take it, since the
        // total starts at the count itself. For -3, a stack of 5 gives a total of 2 and passes;
        // with no stack the total stays at -3 and the message is shown.
        int64_t total = count;
        if (Stack* stack = StackTaking(stacks, id, count))
            total += stack->get_Count();
        if (total >= 0)
            return true;
    }
    ShowMessageBoxKey(messageKey);
    return false;
}

// Runs before the callers clear anything, so a refused answer leaves the held stacks in place. A
// null or empty list is refused without a log line, and a list of exactly the limit is accepted.
template <class Stack>
bool CheckWholeLoad(cv::List<Stack>* records, int32_t limit, const char* what)
{
    if (records == nullptr || records->get_Count() == 0)
        return false;
    if (records->get_Count() <= limit)
        return true;
    GameLog::Error(cv::Format(CV_LIT(u"The server listed {0} {1} stacks, more than the {2} a storage may hold; the "
                                     u"answer was not loaded."),
                              records->get_Count(), cv::Str(what), limit));
    return false;
}

// The stored log's records as stacks; a damaged text is logged and gives none.
template <class Stack, class Record>
bool ReadReceivedLog(cv::List<Stack*>* log, cv::Str key)
{
    // Cleared before the text is read, so a missing or damaged text leaves an empty log and not
    // the previous entries. Only a text that fails to parse returns false; a missing one counts as
    // intact.
    log->Clear();
    cv::Str text = SecurePrefs::GetString(key, cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return true;
    cv::List<Record*>* records = nullptr;
    try
    {
        records = JsonUtil::Deserialize<cv::List<Record*>>(text);
    }
    catch (JsonException* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The stored received log \"{0}\" is damaged and was read as empty: {1}"), key,
                                  e->get_Message()));
        return false;
    }
    if (records != nullptr)
        for (Record* record : *records)
            if (record != nullptr)
                log->Add(cv::New<Stack>(record));
    return true;
}

// Only the stacks' data records are serialized; ReadReceivedLog builds new stacks from them. Both
// sides must therefore use the same record type for a key.
template <class Stack, class Record>
void WriteReceivedLog(cv::List<Stack*>* log, cv::Str key)
{
    auto* records = cv::New<cv::List<Record*>>();
    for (Stack* stack : *log)
        records->Add(stack->get_Data());
    SecurePrefs::SetString(key, JsonUtil::Serialize(records));
}

cv::Str UidText(int64_t uniqueId) { return cv::DecimalText(uniqueId); }

// The unique id a reward's entry key names: its decimal digits (1 to 18 of them, so it fits 63
// bits); 0 for any other key.
int64_t UidOfEntryKey(cv::Str entryKey)
{
    if (entryKey.IsNull() || entryKey.Length() == 0 || entryKey.Length() > 18)
        return 0;
    // Each digit shifts the value by ten: "1208" goes 1, 12, 120, 1208. Leading zeros are
    // accepted, so "007" gives 7, and a key of zeros alone gives 0, which callers treat as naming
    // no stack.
    int64_t uid = 0;
    for (int32_t i = 0; i < entryKey.Length(); ++i)
    {
        const char16_t c = entryKey.Chars()[i];
        if (c < u'0' || c > u'9')
            return 0;
        uid = uid * 10 + (c - u'0');
    }
    return uid;
}

// Drops rows of weight 0 or less, so a pool made only of such rows counts as empty for opening and
// picking.
template <class PoolRecord>
cv::List<PoolRecord*>* PositiveRows(cv::List<PoolRecord*>* pool)
{
    return AllOf(pool, [](PoolRecord* row) { return row->weight > 0; });
}

template <class PoolRecord, class IdOf>
int32_t PickRowId(cv::List<PoolRecord*>* rows, cv::Str poolKey, IdOf idOf)
{
    if (rows->get_Count() == 0)
        return 0;
    // Weights are collected in row order, so the index picked from them is also the position of
    // the row.
    auto* weights = cv::New<cv::List<int32_t>>();
    for (PoolRecord* row : *rows)
        weights->Add(row->weight);
    const int32_t index = PickWeightedIndex(weights, poolKey);
    // An index outside the rows means nothing was picked. The row's id can still become 0 in idOf,
    // when the picked row names an id outside the master table; no second pick is made.
    if (index < 0 || index >= rows->get_Count())
        return 0;
    return idOf((*rows)[index]);
}
// The index of the first stack of each unique id, kept beside the stack list: a whole answer's
// merge looks every record up.
template <class Stack>
void IndexStack(cv::Dictionary<int64_t, Stack*>* index, Stack* stack)
{
    // An indexed unique id keeps its stack, so with duplicates the index points to the one added
    // first.
    if (!index->ContainsKey(stack->get_UniqueId()))
        index->set_Item(stack->get_UniqueId(), stack);
}

// Call it after the stack has left the list; otherwise the search for a successor could find the
// same stack and index it again. If two stacks carry id 7 and the indexed one goes, the other
// takes its place in the index.
template <class Stack>
void UnindexStack(cv::Dictionary<int64_t, Stack*>* index, cv::List<Stack*>* stacks, Stack* stack)
{
    const int64_t uid = stack->get_UniqueId();
    Stack* indexed = nullptr;
    // A stack that was not the indexed one of its unique id leaves the index as it is.
    if (!index->TryGetValue(uid, indexed) || indexed != stack)
        return;
    index->Remove(uid);
    if (Stack* next = FirstOf(stacks, [&](Stack* s) { return s->get_UniqueId() == uid; }))
        index->set_Item(uid, next);
}

// The first stack of the unique id in list order; the list is walked only when the indexed stack
// no longer carries the id (a stack a failed count change cleared).
template <class Stack>
Stack* FindIndexed(cv::Dictionary<int64_t, Stack*>* index, cv::List<Stack*>* stacks, int64_t uid)
{
    Stack* indexed = nullptr;
    // A unique id missing from the index is reported as not held without walking the list, so
    // every stack put in the list must also be passed to IndexStack.
    if (!index->TryGetValue(uid, indexed))
        return nullptr;
    if (indexed->get_UniqueId() == uid)
        return indexed;
    // The entry is stale: it is dropped, and another listed stack with the id is indexed in its
    // place if there is one.
    index->Remove(uid);
    Stack* found = FirstOf(stacks, [&](Stack* s) { return s->get_UniqueId() == uid; });
    if (found != nullptr)
        index->set_Item(uid, found);
    return found;
}

// The consumption and slot rules both inventories share (over the inventory's own Remove,
// FindStack and AddRecord).
template <class Inventory, class Stack>
bool ConsumeFromStack(Inventory* inventory, Stack* stack, int32_t count)
{
    // Taking 3 from a stack of 5 leaves 2. Taking 5 or more removes the stack, so a count above
    // what it holds is not refused here; ConsumeCount gets its stack from FindConsumable, which
    // looks for one that covers the count.
    const int64_t left = int64_t{stack->get_Count()} - count;
    if (left <= 0)
        return inventory->Remove(stack);
    stack->SetCount(static_cast<int32_t>(left));
    return true;
}

// The whole count has to come from one stack: two stacks of 2 do not serve a count of 3. When no
// stack serves it, nothing changes and the result is false.
template <class Inventory>
bool ConsumeCount(Inventory* inventory, int32_t id, int32_t count)
{
    auto* stack = inventory->FindConsumable(id, count);
    return stack != nullptr && inventory->ConsumeFrom(stack, count);
}

template <class Inventory, class Stack, class SlotOf>
bool MoveToSlot(Inventory* inventory, Stack* stack, int32_t slotCode, SlotOf slotOf)
{
    // Contains guards against a pointer to a stack that was removed earlier, which would otherwise
    // be added back as a new possession.
    if (stack == nullptr || !stack->IsValid() || stack->get_SlotCode() == slotCode ||
        !inventory->stacks->Contains(stack))
        return false;
    // The stack leaves the lists before its record is added again. If it were still listed, the
    // index would keep pointing to it and AddMaterial could join the record to its own stack. The
    // old pointer is no longer held after a move, so callers must look the stack up again. The
    // move is not logged, because nothing was received.
    inventory->Remove(stack);
    slotOf(stack->get_Data()) = slotCode;
    return inventory->AddRecord(stack->get_Data(), false);
}
}  // namespace

OwnedCountList::OwnedCountList()
    : box1(cv::New<cv::Dictionary<int32_t, OwnedCount*>>()), box2(cv::New<cv::Dictionary<int32_t, OwnedCount*>>())
{
}

cv::Dictionary<int32_t, OwnedCount*>* OwnedCountList::Box(int32_t box)
{
    // Boxes are numbered 1 and 2. The null for any other number is what makes the methods below
    // read 0 or do nothing instead of failing.
    return box == 1 ? box1 : box == 2 ? box2 : nullptr;
}

int32_t OwnedCountList::GetCount(int32_t box, int32_t id)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    OwnedCount* stack = nullptr;
    return stacks != nullptr && stacks->TryGetValue(id, stack) ? stack->count : 0;
}

int32_t OwnedCountList::EntryCount(int32_t box)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    return stacks != nullptr ? stacks->get_Count() : 0;
}

// The count replaces the stored one and is not added to it: 5 followed by 3 leaves 3. Since 0 or
// less removes the entry, every stored count is above 0 and EntryCount counts only ids really
// held.
void OwnedCountList::SetCount(int32_t box, int32_t id, cv::Str entryKey, int32_t count)
{
    cv::Dictionary<int32_t, OwnedCount*>* stacks = Box(box);
    if (stacks == nullptr)
        return;
    if (count <= 0)
    {
        stacks->Remove(id);
        return;
    }
    OwnedCount* stack = nullptr;
    if (!stacks->TryGetValue(id, stack))
    {
        stack = cv::New<OwnedCount>();
        stack->id = id;
        stacks->set_Item(id, stack);
    }
    // An empty entry key keeps the one stored earlier, so a count can be updated without losing
    // it.
    if (!cv::Str::IsNullOrEmpty(entryKey))
        stack->entryKey = entryKey;
    stack->count = count;
}

void OwnedCountList::Clear()
{
    box1->Clear();
    box2->Clear();
}

// --- Items --------------------------------------------------------------------------------------

int32_t ItemInventory::FindIdByKey(cv::Str nameKey) { return IdOfNameKey(InventoryTables()->get_ItemTable(), nameKey); }

bool ItemInventory::HasId(int32_t id) { return id != 0 && InventoryTables()->get_ItemTable()->Get(id) != nullptr; }

int32_t ItemInventory::GetCount(int32_t box, int32_t id) { return HeldCount(stacks, true, owned, box, id); }

// The id is checked first, so the stacks are walked only for an id that exists in the table.
bool ItemInventory::CanChange(int32_t box, int32_t id, int32_t amount)
{
    const bool known = HasId(id);
    return CanChangeCount(known ? GetCount(box, id) : 0, known, amount, ShortageKey());
}

void ItemInventory::GrantById(cv::Str entryKey, int32_t id, int32_t count)
{
    if (!HasId(id))
        return;
    // A stack's unique id: the stacks take the server's count; another key: the box's count.
    if (const int64_t uid = UidOfEntryKey(entryKey))
        SetCountByUid(uid, id, count);
    else
        owned->SetCount(1, id, entryKey, count);
}

// An unknown name key resolves to 0, which GrantById drops without a message.
void ItemInventory::GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count)
{
    GrantById(entryKey, FindIdByKey(nameKey), count);
}

// Lists every row of the pool whatever its weight, unlike FindBundleRows, which leaves out rows
// that cannot be picked.
cv::List<int32_t>* ItemInventory::GetBundle(cv::Str bundleKey)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    for (ItemPoolRecord* row : *InventoryTables()->get_ItemPoolTable()->GetPool(bundleKey))
        ids->Add(row->itemId);
    return ids;
}

bool ItemInventory::IsValidBundle(cv::Str bundleKey)
{
    return InventoryTables()->get_ItemPoolTable()->IsValidPool(bundleKey);
}

// --- Materials ----------------------------------------------------------------------------------

int32_t MaterialInventory::FindIdByKey(cv::Str nameKey)
{
    return IdOfNameKey(InventoryTables()->get_MaterialTable(), nameKey);
}

bool MaterialInventory::HasId(int32_t id)
{
    return id != 0 && InventoryTables()->get_MaterialTable()->Get(id) != nullptr;
}

// The material stacks are not split by slot: every stack of the id counts in the box.
int32_t MaterialInventory::GetCount(int32_t box, int32_t id) { return HeldCount(stacks, false, owned, box, id); }

bool MaterialInventory::CanChange(int32_t box, int32_t id, int32_t amount)
{
    const bool known = HasId(id);
    return CanChangeCount(known ? GetCount(box, id) : 0, known, amount, ShortageKey());
}

void MaterialInventory::GrantById(cv::Str entryKey, int32_t id, int32_t count)
{
    if (!HasId(id))
        return;
    // A stack's unique id: the stacks take the server's count; another key: the box's count.
    if (const int64_t uid = UidOfEntryKey(entryKey))
        SetCountByUid(uid, id, count);
    else
        owned->SetCount(1, id, entryKey, count);
}

void MaterialInventory::GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count)
{
    GrantById(entryKey, FindIdByKey(nameKey), count);
}

cv::List<int32_t>* MaterialInventory::GetBundle(cv::Str bundleKey)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    for (MaterialPoolRecord* row : *InventoryTables()->get_MaterialPoolTable()->GetPool(bundleKey))
        ids->Add(row->materialId);
    return ids;
}

bool MaterialInventory::IsValidBundle(cv::Str bundleKey)
{
    return InventoryTables()->get_MaterialPoolTable()->IsValidPool(bundleKey);
}

// --- Item stacks ---------------------------------------------------------------------------------

ItemInventory::ItemInventory()
    : stacks(cv::New<cv::List<ListEntry*>>()), slotCodes(cv::New<cv::List<int32_t>>()),
      receivedLog(cv::New<cv::List<ListEntry*>>()), slot1Entries(cv::New<cv::List<ListEntry*>>()),
      slot2Entries(cv::New<cv::List<ListEntry*>>()), byUniqueId(cv::New<cv::Dictionary<int64_t, ListEntry*>>()),
      owned(cv::New<OwnedCountList>())
{
    // The two slot codes that have a list of their own; AddItem, GetListBySlot and WouldOverflow
    // name the same codes and have to change with them.
    slotCodes->Add(1);
    slotCodes->Add(2);
}

bool ItemInventory::LoadFromRecords(cv::List<UserItemData*>* records)
{
    if (!CheckWholeLoad(records, kMaxStacks, "item"))
        return false;
    // Only the stacks, the index and the lists are emptied. The counts in owned survive a whole
    // load, so GetCount still includes them afterwards.
    ClearLists();
    // A null record or one with an unknown id is skipped by AddRecord, and the load still succeeds
    // with the rest.
    for (UserItemData* record : *records)
        AddRecord(record, false);
    loaded = true;
    return true;
}

bool ItemInventory::MergeRecords(cv::List<UserItemData*>* records)
{
    if (records == nullptr || records->get_Count() == 0)
        return false;
    for (UserItemData* record : *records)
    {
        if (record == nullptr)
            continue;
        // The stack is found by the record's own key, so replacing its data keeps its unique id
        // and the index stays right. The stack object also stays the same, so pointers to it
        // remain usable.
        if (ListEntry* stack = FindEntry(record->key))
            stack->SetData(UserItemData::Copy(record));
        else
            AddRecord(record, false);
    }
    return true;
}

// The lists are emptied in place and not replaced, so references handed out earlier, such as those
// from GetListBySlot, see the change. These five hold the same stacks and must be emptied
// together.
void ItemInventory::ClearLists()
{
    stacks->Clear();
    byUniqueId->Clear();
    receivedLog->Clear();
    slot1Entries->Clear();
    slot2Entries->Clear();
}

void ItemInventory::ResetSaved()
{
    ClearLists();
    SecurePrefs::SetString(ResetKey(), ResetText());
    loaded = true;
}

bool ItemInventory::LoadReceivedLog()
{
    const bool intact = ReadReceivedLog<ListEntry, UserItemData>(receivedLog, LogKey());
    // The marks are loaded even when the log was damaged; the result speaks only for the log.
    Load();
    return intact;
}

void ItemInventory::SaveReceivedLog() { WriteReceivedLog<ListEntry, UserItemData>(receivedLog, LogKey()); }

void ItemInventory::ClearReceivedLog()
{
    receivedLog->Clear();
    // Saving the emptied log overwrites the stored text, so the old entries do not come back with
    // the next LoadReceivedLog.
    SaveReceivedLog();
}

bool ItemInventory::AddRecord(UserItemData* record, bool log)
{
    if (record == nullptr || !HasId(record->itemId))
        return false;
    return AddItem(record->kind, record->key, record->itemId, record->count, log);
}

// Adds a separate stack for each call and never joins an existing one. The id is tested before
// CanReceive so an unknown id fails without a message. Slot capacity is not checked here; callers
// that care ask IsFull or WouldOverflow first.
bool ItemInventory::AddItem(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count, bool log)
{
    if (!HasId(id) || !CanReceive(id, count))
        return false;
    auto* stack = cv::New<ListEntry>(slotCode, uniqueId, id, count);
    if (!stack->IsValid())
        return false;
    stacks->Add(stack);
    IndexStack(byUniqueId, stack);
    // A slot code other than 1 or 2 puts the stack in the main list and the index only.
    if (cv::List<ListEntry*>* slot = slotCode == 1 ? slot1Entries : slotCode == 2 ? slot2Entries : nullptr)
        slot->Add(stack);
    if (stack->get_Count() == 0)
        return Remove(stack);
    if (log)
    {
        auto* copy = cv::New<ListEntry>(stack->get_Data());
        copy->get_Data()->count = count;
        receivedLog->Add(copy);
    }
    return true;
}

bool ItemInventory::CanReceive(int32_t id, int32_t count)
{
    return CanReceiveCount(stacks, HasId(id), id, count, CannotReceiveKey());
}

// Works on one unique id and does not call CanReceive, so no message box appears. An existing
// stack with a count other than 0 is returned without a log entry or a mark.
ListEntry* ItemInventory::SetCountByUid(int64_t uniqueId, int32_t id, int32_t count)
{
    if (!HasId(id))
        return nullptr;
    ListEntry* stack = FindEntry(uniqueId);
    if (stack != nullptr)
    {
        if (count != 0)
            return stack;
        // The removed stack is still returned and logged with count 0, so a non-null result does
        // not mean that the stack is held.
        Remove(stack);
    }
    else
    {
        if (uniqueId == 0 || count == 0)
            return nullptr;
        stack = cv::New<ListEntry>(1, uniqueId, id, count);
        if (!stack->IsValid())
            return nullptr;
        stacks->Add(stack);
        IndexStack(byUniqueId, stack);
        slot1Entries->Add(stack);
        // Only a newly created stack marks its unique id; a removal adds a log entry but no mark.
        Register(UidText(uniqueId));
    }
    auto* copy = cv::New<ListEntry>(stack->get_Data());
    copy->get_Data()->count = count;
    receivedLog->Add(copy);
    return stack;
}

ListEntry* ItemInventory::SetCountByKey(int64_t uniqueId, cv::Str nameKey, int32_t count)
{
    ItemRecord* row = FindItemRowByKey(nameKey);
    return row != nullptr ? SetCountByUid(uniqueId, row->id, count) : nullptr;
}

// The main list decides: a stack not in it is refused before the index or the slot lists are
// touched. A stack sits in at most one slot list, so slot 2 is tried only when slot 1 did not have
// it.
bool ItemInventory::Remove(ListEntry* stack)
{
    if (!stacks->Remove(stack))
        return false;
    UnindexStack(byUniqueId, stacks, stack);
    if (!slot1Entries->Remove(stack))
        slot2Entries->Remove(stack);
    return true;
}

// The count is negated to ask for a stack that can give it up. The check for a count above 0 comes
// first because a negative count would turn into a request to add.
bool ItemInventory::CanConsume(int32_t id, int32_t count) { return count > 0 && FindStack(id, -count) != nullptr; }
ListEntry* ItemInventory::FindConsumable(int32_t id, int32_t count) { return count > 0 ? FindStack(id, -count) : nullptr; }

bool ItemInventory::Consume(int32_t id, int32_t count) { return ConsumeCount(this, id, count); }
bool ItemInventory::ConsumeFrom(ListEntry* stack, int32_t count) { return ConsumeFromStack(this, stack, count); }

ListEntry* ItemInventory::FindEntry(int64_t uniqueId) { return FindIndexed(byUniqueId, stacks, uniqueId); }

// Walks the list and does not use the index, because the index knows only the first stack of a
// unique id and that one may lie in another slot.
ListEntry* ItemInventory::FindByUidAndSlot(int32_t slotCode, int64_t uniqueId)
{
    return FirstOf(stacks, [&](ListEntry* s) { return s->get_UniqueId() == uniqueId && s->get_SlotCode() == slotCode; });
}

ListEntry* ItemInventory::FindByIdAndSlot(int32_t slotCode, int32_t id)
{
    // A stack without a master row has no id or key to compare, so it is skipped here and in the
    // similar searches below.
    return FirstOf(stacks, [&](ListEntry* s) { return s->row != nullptr && s->row->id == id && s->get_SlotCode() == slotCode; });
}

ListEntry* ItemInventory::FindByKeyAndSlot(int32_t slotCode, cv::Str nameKey)
{
    return FirstOf(stacks,
                   [&](ListEntry* s) { return s->row != nullptr && s->row->nameKey == nameKey && s->get_SlotCode() == slotCode; });
}

cv::List<ListEntry*>* ItemInventory::FindAllMatching(int32_t slotCode, cv::Str categoryKey)
{
    return AllOf(stacks, [&](ListEntry* s) {
        return s->row != nullptr && s->row->categoryKey == categoryKey && s->get_SlotCode() == slotCode;
    });
}

ListEntry* ItemInventory::FindStack(int32_t id, int32_t count) { return StackTaking(stacks, id, count); }

// Counts stacks and not their contents; GetCount adds up the counts and includes the owned ones.
int32_t ItemInventory::CountByIdAndSlot(int32_t slotCode, int32_t id)
{
    return AllOf(stacks, [&](ListEntry* s) { return s->row != nullptr && s->row->id == id && s->get_SlotCode() == slotCode; })
        ->get_Count();
}

int32_t ItemInventory::CountByKeyAndSlot(int32_t slotCode, cv::Str nameKey)
{
    return AllOf(stacks, [&](ListEntry* s) {
               return s->row != nullptr && s->row->nameKey == nameKey && s->get_SlotCode() == slotCode;
           })->get_Count();
}

int32_t ItemInventory::CountByCategory(int32_t slotCode, cv::Str categoryKey)
{
    return FindAllMatching(slotCode, categoryKey)->get_Count();
}

// For slots 1 and 2 this is the live list, so adding to or removing from it directly would leave
// the main list and the index out of step.
cv::List<ListEntry*>* ItemInventory::GetListBySlot(int32_t slotCode)
{
    return slotCode == 2 ? slot2Entries : slotCode == 1 ? slot1Entries : cv::New<cv::List<ListEntry*>>();
}

ItemRecord* ItemInventory::FindItemRowByKey(cv::Str nameKey)
{
    const int32_t id = FindIdByKey(nameKey);
    return id != 0 ? InventoryTables()->get_ItemTable()->Get(id) : nullptr;
}

int32_t ItemInventory::GetItemIdByKey(cv::Str nameKey) { return FindIdByKey(nameKey); }

cv::List<ItemPoolRecord*>* ItemInventory::FindBundleRows(cv::Str bundleKey)
{
    return PositiveRows(InventoryTables()->get_ItemPoolTable()->GetPool(bundleKey));
}

// IsFull is false for a slot code other than 1 and 2, so for such a code only the rows decide.
bool ItemInventory::CanOpenBundle(cv::Str bundleKey, int32_t slotCode)
{
    return FindBundleRows(bundleKey)->get_Count() > 0 && !IsFull(slotCode);
}

int32_t ItemInventory::PickFromBundle(cv::Str bundleKey)
{
    return PickRowId(FindBundleRows(bundleKey), bundleKey,
                     [](ItemPoolRecord* row) { return HasId(row->itemId) ? row->itemId : 0; });
}

bool ItemInventory::WouldOverflow(int32_t slotCode, int32_t extra)
{
    // The sum is 64-bit so a large extra cannot wrap. IsFull passes an extra of 0: with a capacity
    // of 10, 10 stacks give 10 >= 10 and the slot is full, while 9 are not.
    if (slotCode == 1)
        return int64_t{slot1Entries->get_Count()} + extra >= UserProfile::get_Instance()->GetCapacityB();
    if (slotCode == 2)
        return int64_t{slot2Entries->get_Count()} + extra >= UserProfile::GetTierCapacityB();
    return false;
}

bool ItemInventory::ChangeSlot(ListEntry* stack, int32_t slotCode)
{
    return MoveToSlot(this, stack, slotCode, [](UserItemData* record) -> int32_t& { return record->kind; });
}

// Orders only the slot's own list; the main list keeps insertion order, so the first-match lookups
// give the same stacks as before.
void ItemInventory::SortSlot1()
{
    if (slot1Entries->get_Count() > 0)
        slot1Entries->Sort([](ListEntry* a, ListEntry* b) { return Compare(a, b) < 0; });
}

void ItemInventory::SortSlot2()
{
    if (slot2Entries->get_Count() > 0)
        slot2Entries->Sort([](ListEntry* a, ListEntry* b) { return Compare(a, b) < 0; });
}

// --- Material stacks ------------------------------------------------------------------------------

MaterialInventory::MaterialInventory()
    : stacks(cv::New<cv::List<ServerDataEntry*>>()), receivedLog(cv::New<cv::List<ServerDataEntry*>>()),
      byUniqueId(cv::New<cv::Dictionary<int64_t, ServerDataEntry*>>()), owned(cv::New<OwnedCountList>())
{
}

bool MaterialInventory::LoadFromRecords(cv::List<UserMaterialData*>* records)
{
    if (!CheckWholeLoad(records, kMaxStacks, "material"))
        return false;
    ClearLists();
    // The stored log is always the empty list (only ClearReceivedLog writes it), so reading it back
    // here would give what ClearLists left: the load stays off the preference store.
    for (UserMaterialData* record : *records)
        AddRecord(record, false);
    loaded = true;
    return true;
}

bool MaterialInventory::MergeRecords(cv::List<UserMaterialData*>* records)
{
    if (records == nullptr || records->get_Count() == 0)
        return false;
    for (UserMaterialData* record : *records)
    {
        if (record == nullptr)
            continue;
        // The stack gets a new record object, so it does not hold on to the one in the answer. A
        // record without a matching stack goes through AddMaterial and may join a stack of the
        // same material.
        if (ServerDataEntry* stack = FindEntry(record->UniqueId))
            stack->SetData(cv::New<UserMaterialData>(record));
        else
            AddRecord(record, true);
    }
    return true;
}

void MaterialInventory::ClearLists()
{
    stacks->Clear();
    byUniqueId->Clear();
    receivedLog->Clear();
}

void MaterialInventory::ResetSaved()
{
    ClearLists();
    // Both inventories write the same reset text under the same key, so resetting either one
    // leaves the same stored entry.
    SecurePrefs::SetString(ItemInventory::ResetKey(), ItemInventory::ResetText());
    loaded = true;
}

bool MaterialInventory::LoadReceivedLog()
{
    const bool intact = ReadReceivedLog<ServerDataEntry, UserMaterialData>(receivedLog, LogKey());
    Load();
    return intact;
}

void MaterialInventory::SaveReceivedLog() { WriteReceivedLog<ServerDataEntry, UserMaterialData>(receivedLog, LogKey()); }

void MaterialInventory::ClearReceivedLog()
{
    receivedLog->Clear();
    SaveReceivedLog();
}

bool MaterialInventory::AddRecord(UserMaterialData* record, bool log)
{
    if (record == nullptr || !HasId(record->MaterialId))
        return false;
    return AddMaterial(record->SlotCode, record->UniqueId, record->MaterialId, record->Count, log);
}

// A record that joins an existing stack gives up its own slot code and unique id: the stack keeps
// the ones it had, and FindEntry will not find the record's unique id. A negative count lowers the
// stack that covers it.
bool MaterialInventory::AddMaterial(int32_t slotCode, int64_t uniqueId, int32_t id, int32_t count, bool log)
{
    if (!HasId(id) || !CanReceive(id, count))
        return false;
    ServerDataEntry* stack = FindStack(id, count);
    if (stack != nullptr)
    {
        const int64_t total = int64_t{stack->get_Count()} + count;
        // The total is capped at the row's maxStack before it is narrowed to 32 bits: 95 plus 4
        // with a maxStack of 99 gives 99.
        stack->SetCount(static_cast<int32_t>(std::min<int64_t>(total, stack->row->maxStack)));
    }
    else
    {
        stack = cv::New<ServerDataEntry>(slotCode, uniqueId, id, count);
        if (!stack->IsValid())
            return false;
        stacks->Add(stack);
        IndexStack(byUniqueId, stack);
    }
    // Reached when a negative count uses up a stack, for example -5 on a stack of 5. The emptied
    // stack is removed, and this path writes no log entry.
    if (stack->get_Count() == 0)
        return Remove(stack);
    if (log)
    {
        auto* copy = cv::New<ServerDataEntry>(stack->get_Data());
        // The log entry carries the amount received and not the stack's total: 3 joining a stack
        // of 5 is logged as 3.
        copy->get_Data()->Count = count;
        receivedLog->Add(copy);
    }
    return true;
}

bool MaterialInventory::CanReceive(int32_t id, int32_t count)
{
    return CanReceiveCount(stacks, HasId(id), id, count, ItemInventory::CannotReceiveKey());
}

ServerDataEntry* MaterialInventory::SetCountByUid(int64_t uniqueId, int32_t id, int32_t count)
{
    if (!HasId(id))
        return nullptr;
    ServerDataEntry* stack = FindEntry(uniqueId);
    if (stack != nullptr)
    {
        if (count != 0)
            stack->SetCount(count);
        else
            Remove(stack);
    }
    else
    {
        if (uniqueId == 0 || count == 0)
            return nullptr;
        // A new unique id gets its own stack even when another stack of the material has room,
        // unlike AddMaterial, so the server can address it by that id later.
        stack = cv::New<ServerDataEntry>(1, uniqueId, id, count);
        if (!stack->IsValid())
            return nullptr;
        stacks->Add(stack);
        IndexStack(byUniqueId, stack);
    }
    auto* copy = cv::New<ServerDataEntry>(stack->get_Data());
    copy->get_Data()->Count = count;
    receivedLog->Add(copy);
    // Every accepted change marks the unique id, removals included; the item inventory marks only
    // new stacks.
    Register(UidText(uniqueId));
    return stack;
}

ServerDataEntry* MaterialInventory::SetCountByKey(int64_t uniqueId, cv::Str nameKey, int32_t count)
{
    MaterialRecord* row = FindMaterialRowByKey(nameKey);
    return row != nullptr ? SetCountByUid(uniqueId, row->id, count) : nullptr;
}

bool MaterialInventory::Remove(ServerDataEntry* stack)
{
    if (!stacks->Remove(stack))
        return false;
    UnindexStack(byUniqueId, stacks, stack);
    return true;
}

ServerDataEntry* MaterialInventory::FindEntry(int64_t uniqueId) { return FindIndexed(byUniqueId, stacks, uniqueId); }

ServerDataEntry* MaterialInventory::FindStack(int32_t id, int32_t count) { return StackTaking(stacks, id, count); }
bool MaterialInventory::CanConsume(int32_t id, int32_t count) { return count > 0 && FindStack(id, -count) != nullptr; }
ServerDataEntry* MaterialInventory::FindConsumable(int32_t id, int32_t count)
{
    return count > 0 ? FindStack(id, -count) : nullptr;
}

bool MaterialInventory::Consume(int32_t id, int32_t count) { return ConsumeCount(this, id, count); }
bool MaterialInventory::ConsumeFrom(ServerDataEntry* stack, int32_t count) { return ConsumeFromStack(this, stack, count); }

// The record is added again through AddMaterial, so the moved amount may join another stack of the
// material that takes it whole.
bool MaterialInventory::ChangeSlot(ServerDataEntry* stack, int32_t slotCode)
{
    return MoveToSlot(this, stack, slotCode, [](UserMaterialData* record) -> int32_t& { return record->SlotCode; });
}

MaterialRecord* MaterialInventory::FindMaterialRowByKey(cv::Str nameKey)
{
    const int32_t id = FindIdByKey(nameKey);
    return id != 0 ? InventoryTables()->get_MaterialTable()->Get(id) : nullptr;
}

int32_t MaterialInventory::GetMaterialIdByKey(cv::Str nameKey) { return FindIdByKey(nameKey); }

cv::List<MaterialPoolRecord*>* MaterialInventory::FindPoolRows(cv::Str poolKey)
{
    return PositiveRows(InventoryTables()->get_MaterialPoolTable()->GetPool(poolKey));
}

int32_t MaterialInventory::PickFromPool(cv::Str poolKey)
{
    return PickRowId(FindPoolRows(poolKey), poolKey,
                     [](MaterialPoolRecord* row) { return HasId(row->materialId) ? row->materialId : 0; });
}

ServerDataEntry* MaterialInventory::FindById(int32_t id)
{
    return FirstOf(stacks, [&](ServerDataEntry* s) { return s->row != nullptr && s->row->id == id; });
}

// Reads the first stack of the id only. GetCount adds up all valid stacks and the owned count, so
// the two differ when a material is spread over several stacks.
int32_t MaterialInventory::GetCountById(int32_t id)
{
    ServerDataEntry* stack = FindById(id);
    return stack != nullptr ? stack->GetValueIfValid() : 0;
}

ServerDataEntry* MaterialInventory::FindByKey(cv::Str nameKey)
{
    return FirstOf(stacks, [&](ServerDataEntry* s) { return s->row != nullptr && s->row->nameKey == nameKey; });
}

int32_t MaterialInventory::GetValueByKey(cv::Str nameKey)
{
    ServerDataEntry* stack = FindByKey(nameKey);
    return stack != nullptr ? stack->GetValueIfValid() : 0;
}

int32_t MaterialInventory::GetCountByUid(int64_t uniqueId)
{
    ServerDataEntry* stack = FindEntry(uniqueId);
    return stack != nullptr ? stack->GetValueIfValid() : 0;
}

cv::List<ServerDataEntry*>* MaterialInventory::FindAllByCategory(cv::Str categoryKey)
{
    return AllOf(stacks, [&](ServerDataEntry* s) { return s->row != nullptr && s->row->categoryKey == categoryKey; });
}

int32_t MaterialInventory::ConsumeSpecialOne()
{
    ServerDataEntry* stack = FindByKey(SpecialKey());
    if (stack == nullptr)
        return 0;
    // With 3 held the result is 2. With 1 held the count reaches 0, the stack is removed and the
    // result is 1, so a result of 1 stands for either one left or the last one used.
    const int32_t left = std::max(0, stack->get_Count() - 1);
    stack->SetCount(left);
    if (left != 0)
        return left;
    return Remove(stack) ? 1 : 0;
}

int32_t MaterialInventory::CategoryRank(MaterialRecord* row)
{
    if (row == nullptr || row->categoryKey.IsNull())
        return 10;
    const cv::Str key = row->categoryKey;
    if (key == cv::Str(CV_LIT(u"material_cat_01")))
        return 100;
    if (key == cv::Str(CV_LIT(u"material_cat_04")))
        return 0;
    if (key == cv::Str(CV_LIT(u"material_cat_07")))
        return 99;
    return 10;
}

int32_t MaterialInventory::Compare(ServerDataEntry* a, ServerDataEntry* b)
{
    MaterialRecord* rowA = a == nullptr ? nullptr : a->row;
    MaterialRecord* rowB = b == nullptr ? nullptr : b->row;
    // A missing stack or row counts as id 0 with no category, so null entries can be compared
    // without a special case.
    const int32_t idA = rowA == nullptr ? 0 : rowA->id, idB = rowB == nullptr ? 0 : rowB->id;
    const int32_t byId = idA < idB ? -1 : (idA > idB ? 1 : 0);
    const cv::Str categoryA = rowA == nullptr ? cv::Str() : rowA->categoryKey;
    const cv::Str categoryB = rowB == nullptr ? cv::Str() : rowB->categoryKey;
    if (categoryA == categoryB)
        return byId;
    const int32_t rankA = CategoryRank(rowA), rankB = CategoryRank(rowB);
    // The subtraction is reversed to put higher ranks first: ranks 100 and 99 give -1, so the
    // material ranked 100 comes first. Different categories that share rank 10 are mixed together
    // by id.
    return rankA != rankB ? rankB - rankA : byId;
}

// Sorts the main list itself, as materials have no separate slot lists. Lookups that take the
// first match, such as FindStack and FindById, follow the new order afterwards.
void MaterialInventory::SortEntries()
{
    if (stacks->get_Count() > 0)
        stacks->Sort([](ServerDataEntry* a, ServerDataEntry* b) { return Compare(a, b) < 0; });
}
}  // namespace Game
