/*
 * Pairs an item record with its master row: the lookup stands in Link alone, which overwrites the
 * old row even with null, so swapping in a record of an unknown item id leaves no row of the
 * record before.
 */
#include "Game/Data/Items/UserItemStack.h"

#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
UserItemStack::UserItemStack() : itemData(cv::New<UserItemData>()) {}

UserItemStack::UserItemStack(const UserItemData* source)
{
    if (source == nullptr)
        cv::ThrowNullReference();
    itemData = UserItemData::Copy(source);
    Link();
}

UserItemStack::UserItemStack(int32_t slotCode, int64_t uniqueId, int32_t itemId, int32_t count)
    : itemData(cv::New<UserItemData>(slotCode, uniqueId, itemId, count))
{
    Link();
}

bool UserItemStack::Link()
{
    itemRow = MasterDataRegistry::get_Instance()->get_ItemTable()->Get(itemData->itemId);
    return itemRow != nullptr;
}

ItemRecord* UserItemStack::GetItemRow()
{
    // A linked row is kept: after itemData->itemId goes from 203001 to 203002, this still gives
    // the row of 203001 until Link or SwapData runs. A missing row is looked up again at each
    // call.
    if (itemRow == nullptr)
        Link();
    return itemRow;
}

int32_t UserItemStack::GetItemId() { return GetItemRow() != nullptr ? itemData->itemId : 0; }
int64_t UserItemStack::GetKey() { return GetItemRow() != nullptr ? itemData->key : 0; }
int32_t UserItemStack::GetCount() { return GetItemRow() != nullptr ? itemData->count : 0; }

UserItemData* UserItemStack::SwapData(UserItemData* replacement)
{
    if (replacement == nullptr)
        cv::ThrowNullReference();
    UserItemData* before = itemData;
    itemData = replacement;
    Link();
    return before;
}
}  // namespace Game
