/*
 * Keeps the server's item stacks, answers questions about the boxes and applies answer 1208 to
 * items and materials. The answer's lists are cast to typed stacks first, then go both to a
 * storage and to the matching inventory, so the two must be updated together. FindEntry searches
 * box 1 here, while the slot lookups of ServerApiCall are passed on to ItemInventory.
 */
#include "Game/Player/Stores/ServerStorage.h"

#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Player/Stores/ServerStorageB.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
ServerStorage::ServerStorage()
    : box1(cv::New<cv::List<ListEntry*>>()), box2(cv::New<cv::List<ListEntry*>>()), sellable(cv::New<cv::List<ListEntry*>>()),
      items(cv::New<cv::List<UserItemData*>>())
{
}

void ServerStorage::ClearAll()
{
    // The inventory is loaded from the same records as items, so emptying the lists alone would
    // leave its stacks behind. The materials are not touched here.
    ItemInventory::get_Instance()->Clear();
    box1->Clear();
    box2->Clear();
    sellable->Clear();
    items->Clear();
}

bool ServerStorage::IsFull(int32_t box)
{
    // Box 1 takes its limit from the profile instance, box 2 from a static tier limit. A box
    // exactly at its limit is already full: 50 stacks with a limit of 50 give true.
    if (box == 1)
        return box1->get_Count() >= UserProfile::get_Instance()->GetCapacityB();
    if (box == 2)
        return box2->get_Count() >= UserProfile::GetTierCapacityB();
    return false;
}

cv::List<ListEntry*>* ServerStorage::FindAll(int32_t id, cv::Str itemKey)
{
    // The list is new on each call and may be empty, but never null. Its entries are the ones in
    // box 1, so changing an entry changes the box too.
    auto* found = cv::New<cv::List<ListEntry*>>();
    for (ListEntry* entry : *box1)
        if (entry != nullptr && entry->get_Id() == id && entry->GetItemKey() == itemKey)
            found->Add(entry);
    return found;
}

ListEntry* ServerApiCall::FindEntry(cv::Str itemKey)
{
    // Without this a null key would be compared with the entries' keys and could match an entry
    // that has none.
    if (itemKey.IsNull())
        return nullptr;
    for (ListEntry* entry : *ServerStorage::get_Instance()->box1)
        if (entry != nullptr && entry->GetItemKey() == itemKey)
            return entry;
    return nullptr;
}

namespace
{
// The stacks of an answer's list (the reader made each one of the list's record class).
template <class T>
cv::List<T*>* StacksOf(cv::List<System::Object*>* list)
{
    // Both lists of answer 1208 pass through here, so a missing one fails the answer even when the
    // merge kind would use only the other.
    if (list == nullptr)
        cv::ThrowNullReference();
    auto* stacks = cv::New<cv::List<T*>>();
    for (System::Object* entry : *list)
        stacks->Add(cv::Cast<T>(entry));
    return stacks;
}

// Each stack replaces the held one of its unique id, or joins the list.
template <class T>
void MergeByUniqueId(cv::List<T*>* held, cv::List<T*>* records, int64_t T::*uniqueId)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    for (T* record : *records)
    {
        // Stops at the first match and keeps its place in the list. Records added earlier in the
        // same run are searched too: held ids 1, 2 and incoming 2, 3, 3 end as 1, 2, 3, with the
        // later 3 in place.
        bool replaced = false;
        for (int32_t i = 0; i < held->get_Count() && !replaced; ++i)
            if (held->get_Item(i)->*uniqueId == record->*uniqueId)
            {
                held->set_Item(i, record);
                replaced = true;
            }
        if (!replaced)
            held->Add(record);
    }
}

// Copies the list but not the stacks: adding to the caller's list later does not change the copy,
// while a change to a stack shows in both.
template <class T>
cv::List<T*>* CopyOf(cv::List<T*>* records)
{
    if (records == nullptr)
        cv::ThrowNullReference();
    auto* copy = cv::New<cv::List<T*>>();
    for (T* record : *records)
        copy->Add(record);
    return copy;
}
}  // namespace

// Installs a new list instead of refilling the old one, so a pointer to items taken earlier keeps
// showing the old stacks.
void ServerStorage::ReplaceAll(cv::List<UserItemData*>* records) { items = CopyOf(records); }
// The member pointer tells the shared merge which field is the unique id, since items call it key
// and materials UniqueId.
void ServerStorage::MergeAll(cv::List<UserItemData*>* records) { MergeByUniqueId(items, records, &UserItemData::key); }
void ServerStorageB::ReplaceAll(cv::List<UserMaterialData*>* records) { materials = CopyOf(records); }
void ServerStorageB::MergeAll(cv::List<UserMaterialData*>* records)
{
    MergeByUniqueId(materials, records, &UserMaterialData::UniqueId);
}

// Items and materials: with neither merge value both are replaced (items first); merge kind 3
// merges the materials only; any other merge merges the items only. Another player's answer
// changes nothing. Both lists are read before the first write.
void ServerResultHandlers::OnResult1208(int32_t, RequestCallbacks* request)
{
    GuardedResult(1208, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        const int64_t ownerId = ResultReader::Long(answer, CV_LIT(u"mainLongArg"));
        const int32_t mergeKind = ResultReader::Int(answer, CV_LIT(u"modeNumber"));
        const int64_t mergeStamp = ResultReader::Long(answer, CV_LIT(u"secondLongArg"));
        cv::List<UserItemData*>* items = StacksOf<UserItemData>(ResultReader::List(answer, CV_LIT(u"f1208a")));
        cv::List<UserMaterialData*>* materials = StacksOf<UserMaterialData>(ResultReader::List(answer, CV_LIT(u"f1208b")));
        if (ownerId != 0)
            return;
        // Both values must be 0 for a replacement. Kind 0 with stamp 50 merges the items, and so
        // does kind 1 with stamp 0; kind 3 merges the materials whatever the stamp.
        if (mergeStamp == 0 && mergeKind == 0)
        {
            ServerStorage::get_Instance()->ReplaceAll(items);
            ServerStorageB::get_Instance()->ReplaceAll(materials);
            // The inventories get the converted lists, not the storages' copies, so storage and
            // inventory do not share a list.
            ItemInventory::get_Instance()->LoadFromRecords(items);
            MaterialInventory::get_Instance()->LoadFromRecords(materials);
        }
        else if (mergeKind == 3)
        {
            ServerStorageB::get_Instance()->MergeAll(materials);
            MaterialInventory::get_Instance()->MergeRecords(materials);
        }
        else
        {
            ServerStorage::get_Instance()->MergeAll(items);
            ItemInventory::get_Instance()->MergeRecords(items);
        }
    });
}
cv::List<ListEntry*>* ServerApiCall::FindAllMatching(int32_t slotCode, cv::Str categoryKey)
{
    return ItemInventory::get_Instance()->FindAllMatching(slotCode, categoryKey);
}

int32_t ServerApiCall::CountEntries(int32_t slotCode, cv::Str itemKey)
{
    return ItemInventory::get_Instance()->CountByKeyAndSlot(slotCode, itemKey);
}

ListEntry* ServerApiCall::FindAt(int32_t slotCode, cv::Str itemKey)
{
    return ItemInventory::get_Instance()->FindByKeyAndSlot(slotCode, itemKey);
}

void ServerApiCall::ShowEntryMessage(ListEntry* entry, int32_t, System::Object*)
{
    if (entry != nullptr)
        ++entryMessagesShown;
}
}  // namespace Game
