#pragma once
// The server-kept item storage: the stacks of box 1 and box 2 as the server listed them, and the
// stacks the server lets the player sell. The owned item counts go with its set-up and clears.
//
//     Game::ListEntry* stack = Game::ServerApiCall::FindEntry(CV_LIT(u"item_potion"));
//     if (Game::ServerStorage::get_Instance()->IsFull(1)) ...
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Data/Items/UserItemData.h"
#include "Game/Data/Master/ExternalTables.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Records/ListEntry.h"
#include "Kits/Corvic/Collections.h"
#include "Game/Server/Messages/MessageTable.h"

namespace Game
{
class ServerStorage final : public LazySingleton<ServerStorage>
{
public:
    cv::List<ListEntry*>* box1 = nullptr;
    cv::List<ListEntry*>* box2 = nullptr;
    cv::List<ListEntry*>* sellable = nullptr;

    ServerStorage();
    void SetUp() { ClearAll(); }
    void ClearAll();
    void ClearAndSave() { ClearAll(); }
    // Null for a box other than 1 and 2.
    cv::List<ListEntry*>* Box(int32_t box) const { return box == 1 ? box1 : box == 2 ? box2 : nullptr; }
    // True when box 1 or 2 holds at least as many stacks as its limit (the profile's second-storage
    // limits); false for other boxes.
    bool IsFull(int32_t box);
    // The stacks of box 1 whose id and item key are the given ones, in list order.
    cv::List<ListEntry*>* FindAll(int32_t id, cv::Str itemKey);
    // The item stacks the server keeps, replaced whole or merged by unique id.
    cv::List<UserItemData*>* items = nullptr;
    void ReplaceAll(cv::List<UserItemData*>* records);
    void MergeAll(cv::List<UserItemData*>* records);
    CV_CLASS(ServerStorage, LazySingleton<ServerStorage>, CV_NONSERIALIZED(box1, box2, sellable, items));
};

class ServerApiCall final : public System::Object
{
public:
    // The first stack of box 1 whose item key is the key; null when none.
    static ListEntry* FindEntry(cv::Str itemKey);
    // The item collection's stacks of the slot and category (ItemInventory::FindAllMatching).
    static cv::List<ListEntry*>* FindAllMatching(int32_t slotCode, cv::Str categoryKey);
    // The item collection's stacks of the slot whose item row has the name key: their number, and
    // the first of them (null when none).
    static int32_t CountEntries(int32_t slotCode, cv::Str itemKey);
    static ListEntry* FindAt(int32_t slotCode, cv::Str itemKey);
    // The use confirmation of an entry on a unit (null: none). Least form: it counts the entries
    // handed to it (entryMessagesShown) until the item use's confirmation is built.
    static void ShowEntryMessage(ListEntry* entry, int32_t amount, System::Object* target);
    static inline int32_t entryMessagesShown = 0;
    CV_CLASS(ServerApiCall, System::Object);
};
}  // namespace Game
