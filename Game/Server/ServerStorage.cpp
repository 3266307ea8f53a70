#include "Game/Server/ServerStorage.h"

#include "Game/Player/UserProfile.h"

namespace Game
{
ServerStorage::ServerStorage()
    : box1(cv::New<cv::List<ListEntry*>>()), box2(cv::New<cv::List<ListEntry*>>()), sellable(cv::New<cv::List<ListEntry*>>())
{
}

void ServerStorage::ClearAll()
{
    ItemInventory::get_Instance()->Clear();
    box1->Clear();
    box2->Clear();
    sellable->Clear();
}

bool ServerStorage::IsFull(int32_t box)
{
    if (box == 1)
        return box1->get_Count() >= UserProfile::get_Instance()->GetCapacityB();
    if (box == 2)
        return box2->get_Count() >= UserProfile::GetTierCapacityB();
    return false;
}

cv::List<ListEntry*>* ServerStorage::FindAll(int32_t id, cv::Str itemKey)
{
    auto* found = cv::New<cv::List<ListEntry*>>();
    for (ListEntry* entry : *box1)
        if (entry != nullptr && entry->id == id && entry->GetItemKey() == itemKey)
            found->Add(entry);
    return found;
}

ListEntry* ServerApiCall::FindEntry(cv::Str itemKey)
{
    if (itemKey.IsNull())
        return nullptr;
    for (ListEntry* entry : *ServerStorage::get_Instance()->box1)
        if (entry != nullptr && entry->GetItemKey() == itemKey)
            return entry;
    return nullptr;
}
}  // namespace Game
