#pragma once
// The player's owned items and materials as counts per storage box (1 and 2), each under the
// server's entry key. The server is the authority: a grant stores the count the server reports
// (GrantById / GrantByKey), a count of 0 or less removes the entry. The change check compares the
// owned count plus the amount with zero; the bundles are the pools that rewards name by key.
//
//     Game::ItemInventory* items = Game::ItemInventory::get_Instance();
//     if (items->CanChange(1, itemId, -2)) ...           // a cost of two
//     items->GrantById(entryKey, itemId, 5);             // the server's new count
//
// Ids outside the item (material) table are never held. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// One owned stack: its master id, the server's entry key and the count.
class OwnedCount final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str entryKey;
    int32_t count = 0;
    CV_CLASS(OwnedCount, System::Object, CV_NONSERIALIZED(id, entryKey, count));
};

// The two boxes of owned stacks, by master id; what the item and material inventories share.
class OwnedCountList final : public System::Object
{
public:
    static constexpr int32_t kBoxCount = 2;
    cv::Dictionary<int32_t, OwnedCount*>* box1 = nullptr;
    cv::Dictionary<int32_t, OwnedCount*>* box2 = nullptr;

    OwnedCountList();
    // Null for a box other than 1 and 2.
    cv::Dictionary<int32_t, OwnedCount*>* Box(int32_t box);
    int32_t GetCount(int32_t box, int32_t id);
    int32_t EntryCount(int32_t box);
    // Stores the count under the id in the box (0 or less removes the stack).
    void SetCount(int32_t box, int32_t id, cv::Str entryKey, int32_t count);
    void Clear();
    CV_CLASS(OwnedCountList, System::Object, CV_NONSERIALIZED(box1, box2));
};

class ItemInventory final : public LazySingleton<ItemInventory>
{
public:
    OwnedCountList* owned = nullptr;

    ItemInventory() : owned(cv::New<OwnedCountList>()) {}
    static cv::Str ShortageKey() { return CV_LIT(u"msg_item_insufficient"); }
    // The id of the item table's first row whose name key equals the key; 0 when none.
    static int32_t FindIdByKey(cv::Str nameKey);
    static bool HasId(int32_t id);
    // False without a message for an id outside the item table; true when the amount is not 0 and
    // the owned count plus the amount is at least 0; otherwise shows the shortage message.
    bool CanChange(int32_t box, int32_t id, int32_t amount);
    // The server's count of the item into box 1; nothing for an id (or key) outside the table.
    void GrantById(cv::Str entryKey, int32_t id, int32_t count);
    void GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count);
    int32_t GetCount(int32_t box, int32_t id) { return owned->GetCount(box, id); }
    // The item ids of the bundle's pool rows, in row order (empty for an unknown key).
    static cv::List<int32_t>* GetBundle(cv::Str bundleKey);
    // A bundle a reward may name: it has rows and every row's item exists.
    static bool IsValidBundle(cv::Str bundleKey);
    // True when the box holds at least as many stacks as its limit (the profile's second-storage
    // limits); false for a box other than 1 and 2.
    bool IsFull(int32_t box);
    void Clear() { owned->Clear(); }
    CV_CLASS(ItemInventory, LazySingleton<ItemInventory>, CV_NONSERIALIZED(owned));
};

class MaterialInventory final : public LazySingleton<MaterialInventory>
{
public:
    OwnedCountList* owned = nullptr;

    MaterialInventory() : owned(cv::New<OwnedCountList>()) {}
    static cv::Str ShortageKey() { return CV_LIT(u"msg_material_insufficient"); }
    // As the item inventory's operations, over the material table and the material pools.
    static int32_t FindIdByKey(cv::Str nameKey);
    static bool HasId(int32_t id);
    bool CanChange(int32_t box, int32_t id, int32_t amount);
    void GrantById(cv::Str entryKey, int32_t id, int32_t count);
    void GrantByKey(cv::Str entryKey, cv::Str nameKey, int32_t count);
    int32_t GetCount(int32_t box, int32_t id) { return owned->GetCount(box, id); }
    static cv::List<int32_t>* GetBundle(cv::Str bundleKey);
    static bool IsValidBundle(cv::Str bundleKey);
    void Clear() { owned->Clear(); }
    CV_CLASS(MaterialInventory, LazySingleton<MaterialInventory>, CV_NONSERIALIZED(owned));
};
}  // namespace Game
