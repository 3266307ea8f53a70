#pragma once
// One of the player's item records joined with the ItemTable row of its item id. A stack made
// without arguments holds a new empty record and no row, and looks nothing up: the first query
// that needs the row links it (the row of the record's item id at that moment, none when the table
// lacks it). The queries of item id, key and count answer only while a row is linked.
//
//     auto* stack = cv::New<Game::UserItemStack>();   // no item, no row
//     stack->itemData->itemId = 203001;
//     stack->GetItemId();                             // 203001: the row is linked now
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/Data/Items/UserItemData.h"
#include "Kits/Corvic/Class.h"

namespace Game
{
class ItemRecord;

class UserItemStack final : public System::Object
{
public:
    UserItemData* itemData = nullptr;
    ItemRecord* itemRow = nullptr;

    // A new record in its default state and no row.
    UserItemStack();
    // A copy of the record (null raises NullReferenceException), then Link.
    explicit UserItemStack(const UserItemData* source);
    // A new record of the four values (obtained now), then Link.
    UserItemStack(int32_t slotCode, int64_t uniqueId, int32_t itemId, int32_t count);

    // The row of the record's item id; whether there is one.
    bool Link();
    // The linked row, linking it first when none is; null when the table lacks the item id.
    ItemRecord* GetItemRow();
    // The record's item id, key (the unique id) and count while a row is linked (after linking it
    // when needed); 0 otherwise.
    int32_t GetItemId();
    int64_t GetKey();
    int32_t GetCount();
    // Puts another record in place of this one (null raises NullReferenceException) and links its
    // row; the record given before.
    UserItemData* SwapData(UserItemData* replacement);

    CV_CLASS(UserItemStack, System::Object, CV_NONSERIALIZED(itemData, itemRow));
};
}  // namespace Game
